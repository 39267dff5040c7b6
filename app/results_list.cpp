/*
 * Keeps the one list control that calculation runs fill. Runs reach it through GetResultsList on
 * the GUI thread, clearing it and then appending rows. Each row is inserted at m_rowCount, so rows
 * keep their arrival order until Clear resets both the rows and the counter.
 */
#include "app/results_list.h"

namespace app {

namespace {

ResultsList* theResultsList = nullptr;

wxColour toColour(common::Rgb rgb) { return wxColour(rgb.red, rgb.green, rgb.blue); }

}  // namespace

ResultsList::ResultsList(wxWindow* parent)
    : wxListCtrl(parent, kId, wxDefaultPosition, wxDefaultSize, kStyle, wxDefaultValidator,
                 "wxListCtrl") {
  for (int column = 0; column < 4; ++column) InsertColumn(column, "", wxLIST_FORMAT_LEFT);
  SetTextColour(*wxBLACK);
  SetBackgroundColour(*wxWHITE);
  // The widths only once all four columns exist: inserting a column can resize the others.
  for (int column = 0; column < 4; ++column) SetColumnWidth(column, kColumnWidths[column]);
  Bind(wxEVT_CHAR, &ResultsList::OnChar, this);
}

void ResultsList::AddResultRow(const common::ResultRow& row) {
  // InsertItem returns the index it actually used, so the colours and the other three columns go
  // to that item rather than to m_rowCount.
  const long item = InsertItem(m_rowCount, wxString::FromUTF8(row.column0));
  SetItemTextColour(item, toColour(row.textColour));
  SetItemBackgroundColour(item, toColour(row.backColour));
  SetItem(item, 1, wxString::FromUTF8(row.column1));
  SetItem(item, 2, wxString::FromUTF8(row.column2));
  SetItem(item, 3, wxString::FromUTF8(row.column3));
  ++m_rowCount;
}

void ResultsList::Clear() {
  // Resetting the counter together with the rows makes the next run start again at index 0.
  DeleteAllItems();
  m_rowCount = 0;
}

void ResultsList::OnChar(wxKeyEvent&) {}

void SetResultsList(ResultsList* list) { theResultsList = list; }

ResultsList* GetResultsList() { return theResultsList; }

}  // namespace app
