// foldwatch-rank TOKEN...: the hand-ranking report of getTopHands on standard output, one
// row per line: the four columns, the text colour and the background colour, tab-separated.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "analysis/top_hands.h"
#include "common/report.h"

namespace {

void appendColour(std::string& text, common::Rgb colour) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  text += hex;
}

// Prints each row as it comes; the nuts alert has no place on a terminal.
class StdoutReportHost : public common::ReportHost {
 public:
  void AddResultRow(common::ResultRow row) override {
    std::string line = std::move(row.column0);
    line += '\t';
    line += row.column1;
    line += '\t';
    line += row.column2;
    line += '\t';
    line += row.column3;
    line += '\t';
    appendColour(line, row.textColour);
    line += '\t';
    appendColour(line, row.backColour);
    line += '\n';
    // One write per row into stdio's buffer; the report is flushed once at the end.
    std::fwrite(line.data(), 1, line.size(), stdout);
  }

  void PlayNutsSound() override {}
};

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Rows end in "\n" on every system, not in CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::vector<std::string> tokens(argv, argv + argc);
  StdoutReportHost host;
  // Stamp 0 with the process's latest stamp also 0: the run is never superseded.
  analysis::getTopHands(std::move(tokens), 0, host);
  std::fflush(stdout);
  return 0;
}
