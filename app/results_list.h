// The results list: the coloured report rows of the latest calculation run.
#pragma once

#include <wx/listctrl.h>

#include "common/report.h"

namespace app {

// The four-column report list under the table. It also keeps the row counter `m_rowCount`,
// the index at which the next row goes: the counter only has meaning together with these
// rows, so it lives with them rather than on the frame. GUI thread only.
class ResultsList : public wxListCtrl {
 public:
  static constexpr wxWindowID kId = 1000;
  static constexpr long kStyle = wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS | wxLC_HRULES |
                                 wxLC_VRULES | wxSUNKEN_BORDER;
  static constexpr int kColumnWidths[4] = {180, 55, 55, 80};

  // Creates the list with its columns, colours and column widths.
  explicit ResultsList(wxWindow* parent);

  // Appends one row at the row counter, with its colours, and raises the counter.
  void AddResultRow(const common::ResultRow& row);
  // Deletes every row and sets the row counter to 0.
  void Clear();

  int RowCount() const { return m_rowCount; }

 private:
  // Typing into the list does nothing (no incremental search).
  void OnChar(wxKeyEvent& event);

  int m_rowCount = 0;
};

// The process-wide results list that calculation runs write to; nullptr while there is none.
// The frame sets it when it creates the list and clears it before the list goes. GUI thread.
void SetResultsList(ResultsList* list);
ResultsList* GetResultsList();

}  // namespace app
