// The main frame: the table view with its control row, the results list and the menus.
#pragma once

#include <wx/frame.h>

#include <memory>
#include <string>

#include "net/net_pane.h"
#include "table/canvas_sink.h"

namespace net {
class NetLink;
}

class wxBoxSizer;
class wxComboBox;
class wxTextCtrl;

namespace table {
class MyCanvas;
}

namespace watch {
class CardLearner;
}

namespace app {

// Command identifiers of the menus and window ids of the frame's controls. One value may
// serve a menu item and a control: the event table matches menu events only.
enum : int {
  ID_ABOUT = 0,
  ID_QUIT = 1,
  ID_SEAT_CHOICE = 1,
  ID_ALWAYS_ON_TOP = 2,
  ID_CALCULATE = 3,
  ID_DEAL_RANDOM = 4,
  ID_CLEAR_CARDS = 5,
  ID_HOME_PAGE = 7,
  ID_FEEDBACK = 8,
  ID_AI_ADVICE = 9,
  ID_FORGET_LEARNED_CARDS = 10,
  ID_RESULTS_LIST = 1000,
};

// The host of the maker's web pages, under a reserved example domain.
inline constexpr const char* kWebSiteHost = "www.chipsentinel.example";

// The window style that the "AlwaysOnTop" value `setting` asks for.
long AlwaysOnTopStyle(long setting);

// The program's only visible window at start. Its destruction ends the process with exit
// status 1 at once. GUI thread, unless said otherwise.
class MainFrame : public wxFrame, public net::NetPaneHost {
 public:
  MainFrame(const wxString& title, const wxPoint& pos, const wxSize& size);
  // Requests shutdown and ends the process with status 1; never returns.
  ~MainFrame() override;

  // The seat choice's selected index plus 1 (1..10), 0 when nothing is selected. Any thread:
  // the selection is read on the GUI thread.
  int GetChosenSeat();
  // Appends `text` to the net text pane when the pane exists (the pane keeps the last
  // net::kNetPaneMaxChars characters).
  void AppendNetText(const wxString& text) override;
  // The net text pane, nullptr while the advice feature is off.
  wxTextCtrl* NetPane() const { return m_netPane; }
  // The pane's coming and going, for the stats link's advice command.
  bool HasNetPane() const override { return m_netPane != nullptr; }
  void CreateNetPane() override;
  void DestroyNetPane() override;
  void Relayout() override;
  // Where placements from other threads go to the canvas (any thread).
  table::CanvasTableSink& CanvasSink() const { return *m_canvasSink; }
  // The stats server link; nullptr until the frame's construction has started it.
  net::NetLink* GetNetLink() const { return m_netLink.get(); }
  // The card learner: the chat reader announces the board to it, the scan learns from it. It
  // lives as long as the frame. Any thread (the learner guards itself).
  watch::CardLearner& CardLearner() const { return *m_cardLearner; }
  // Shows "Cards learned: <count> of 52" in the status bar's second field.
  void ShowLearnedCount(int count);

  // The layout rule: the table view fills the client area, the results list fills it below
  // the top 100 pixels, less the net text pane's 100 pixels at the bottom when it exists.
  void OnSize(wxSizeEvent& event);

 private:
  // The steps of the construction, in the order it takes them.
  void CreateMenuBar();
  // The seat choice and the two buttons on `canvas`, and the sizer that lines them up (given
  // to the canvas once the frame's other parts exist).
  wxBoxSizer* CreateControlRow(table::MyCanvas& canvas);
  void CreateResultsList(table::MyCanvas& canvas);
  // The stats link's worker and the chat reader, both started.
  void StartWorkers(table::MyCanvas& canvas);

  // The fixed commands (the static event table) and the buttons made at run time (bound by
  // their window ids).
  void OnQuit(wxCommandEvent& event);
  void OnAlwaysOnTop(wxCommandEvent& event);
  void OnDealRandom(wxCommandEvent& event);
  void OnClearCards(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnCalculate(wxCommandEvent& event);
  void OnHomePage(wxCommandEvent& event);
  void OnFeedback(wxCommandEvent& event);
  void OnAiAdvice(wxCommandEvent& event);
  void OnPickWindow(wxCommandEvent& event);
  void OnForgetLearnedCards(wxCommandEvent& event);

  std::unique_ptr<watch::CardLearner> m_cardLearner;
  std::unique_ptr<net::NetLink> m_netLink;
  // Carries the chat parser's placements and repaints to the canvas.
  std::unique_ptr<table::CanvasTableSink> m_canvasSink;
  wxTextCtrl* m_netPane = nullptr;
  wxComboBox* m_seatChoice = nullptr;
  bool m_showingFromOnSize = false;

  wxDECLARE_EVENT_TABLE();
};

// The process's main frame; nullptr before it is built. GUI thread.
MainFrame* GetMainFrame();

}  // namespace app
