// A report host that keeps what a run reports, for the analysis tests.
#pragma once

#include <string>
#include <vector>

#include "common/report.h"

namespace analysis::testing {

struct RecordingHost : common::ReportHost {
  struct Event {
    bool nuts = false;  // a PlayNutsSound call rather than a row
    common::ResultRow row;
  };
  std::vector<Event> events;

  void AddResultRow(common::ResultRow row) override { events.push_back({false, std::move(row)}); }
  void PlayNutsSound() override { events.push_back({true, {}}); }

  std::vector<common::ResultRow> rows() const {
    std::vector<common::ResultRow> out;
    for (const auto& e : events)
      if (!e.nuts) out.push_back(e.row);
    return out;
  }
  int nutsCalls() const {
    int n = 0;
    for (const auto& e : events) n += e.nuts ? 1 : 0;
    return n;
  }
};

// "col0|col1|col2|col3" of a row, for compact expectations.
inline std::string columns(const common::ResultRow& row) {
  return row.column0 + "|" + row.column1 + "|" + row.column2 + "|" + row.column3;
}

}  // namespace analysis::testing
