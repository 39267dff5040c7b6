#include "app/main_frame.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/about_dialog.h"
#include "app/calculation_thread.h"
#include "app/results_list.h"
#include "app/table_scan.h"
#include "common/gui_handoff.h"
#include "common/settings.h"
#include "common/shutdown.h"
#include "net/net_link.h"
#include "platform/windows.h"
#include "resources/resources.h"
#include "table/canvas.h"
#include "watch/card_learner.h"
#include "watch/chat_watcher.h"
#include "watch/watched_window.h"
#include "watch/window_picker.h"

namespace app {
namespace {

MainFrame* theMainFrame = nullptr;

// The status bar's field for the learned cards' count. The first field shows the menus' help
// texts, which would wipe it.
constexpr int kLearnedCardsField = 1;

#ifdef __WXMSW__
// The frame's icons: every size of the program's icon in its resource file.
wxIconBundle LoadProgramIcons() { return wxIconBundle("IDR_FOLDWATCH", nullptr); }
#else
// The frame's icon: the one 32 x 32 image of the "IDR_FOLDWATCH" icon file.
wxIconBundle LoadProgramIcons() {
  wxIconBundle icons;
  const auto bytes = resources::findResource("IDR_FOLDWATCH");
  if (!bytes) return icons;
  if (wxImage::FindHandler(wxBITMAP_TYPE_ICO) == nullptr) wxImage::AddHandler(new wxICOHandler);
  wxMemoryInputStream stream(bytes->data(), bytes->size());
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_ICO)) return icons;
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(image));
  icons.AddIcon(icon);
  return icons;
}
#endif

// Opens `path` of the maker's site in the user's browser; a page that cannot be opened is
// not reported.
void OpenWebPage(const char* path) {
  wxLogNull noMessages;
  wxLaunchDefaultBrowser(wxString("http://") + kWebSiteHost + path + "?source=program");
}

}  // namespace

long AlwaysOnTopStyle(long setting) {
  return setting != 0 ? (wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP) : wxDEFAULT_FRAME_STYLE;
}

MainFrame* GetMainFrame() { return theMainFrame; }

// clang-format off
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
  EVT_SIZE(MainFrame::OnSize)
  EVT_MENU(ID_QUIT, MainFrame::OnQuit)
  EVT_MENU(ID_ALWAYS_ON_TOP, MainFrame::OnAlwaysOnTop)
  EVT_MENU(ID_DEAL_RANDOM, MainFrame::OnDealRandom)
  EVT_MENU(ID_CLEAR_CARDS, MainFrame::OnClearCards)
  EVT_MENU(ID_ABOUT, MainFrame::OnAbout)
  EVT_MENU(ID_CALCULATE, MainFrame::OnCalculate)
  EVT_MENU(ID_HOME_PAGE, MainFrame::OnHomePage)
  EVT_MENU(ID_FEEDBACK, MainFrame::OnFeedback)
  EVT_MENU(ID_AI_ADVICE, MainFrame::OnAiAdvice)
  EVT_MENU(ID_FORGET_LEARNED_CARDS, MainFrame::OnForgetLearnedCards)
wxEND_EVENT_TABLE();
// clang-format on

MainFrame::MainFrame(const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE),
      m_cardLearner(std::make_unique<watch::CardLearner>()) {
  theMainFrame = this;
  SetResultsList(nullptr);
  SetIcons(LoadProgramIcons());
  CreateMenuBar();

  auto* canvas = new table::MyCanvas(this, wxDefaultPosition, wxDefaultSize);
  canvas->SetBackgroundColour(wxColour(51, 102, 51));
  wxBoxSizer* row = CreateControlRow(*canvas);
  CreateResultsList(*canvas);

  // Delivered by the event loop, after the frame is complete; until the results list exists
  // OnSize lays nothing out.
  wxPostEvent(this, wxSizeEvent(GetSize(), GetId()));
  CreateStatusBar(3, wxSTB_DEFAULT_STYLE);
  // The learned-cards count is shown whole: a third of a narrow frame cuts it off (seen with
  // Windows' status bar font).
  const int learnedWidth = GetStatusBar()->GetTextExtent("Cards learned: 52 of 52").x + 24;
  const int widths[] = {-1, learnedWidth, -1};
  SetStatusWidths(3, widths);
  canvas->SetAutoLayout(true);
  canvas->SetSizer(row);
  row->Fit(canvas);
  row->SetSizeHints(canvas);

  StartWorkers(*canvas);
  if (common::GetSettings().ReadInt("NetWindow", 0) != 0) m_netPane = net::MakeNetPane(canvas);
}

MainFrame::~MainFrame() {
  common::requestShutdown();
  // Both workers end at once on shutdown. The chat reader sends through the link, so it is
  // waited for first; then the link, whose destruction waits for its own worker. The chat
  // watcher itself is left to the process's end.
  if (watch::theChatWatcher != nullptr) watch::theChatWatcher->StopWatching();
  m_netLink.reset();
  std::_Exit(1);
}

void MainFrame::CreateMenuBar() {
  common::Settings& settings = common::GetSettings();
  auto* fileMenu = new wxMenu;
  fileMenu->Append(ID_ABOUT, "&About", "");
  fileMenu->AppendSeparator();
  fileMenu->AppendCheckItem(ID_ALWAYS_ON_TOP, "Always on &Top", "");
  fileMenu->Check(ID_ALWAYS_ON_TOP, settings.ReadInt("AlwaysOnTop", 0) != 0);
  fileMenu->AppendCheckItem(ID_AI_ADVICE, "BETA: Get AI advice WARNING sends card data", "");
  fileMenu->Check(ID_AI_ADVICE, settings.ReadInt("NetWindow", 0) != 0);
  fileMenu->AppendSeparator();
  fileMenu->Append(ID_FORGET_LEARNED_CARDS, "Forget Learned Cards", "");
  fileMenu->Append(ID_QUIT, "E&xit\tAlt-X", "");
  auto* actionsMenu = new wxMenu;
  actionsMenu->Append(ID_DEAL_RANDOM, "Deal Random Cards\tAlt-D", "");
  actionsMenu->Append(ID_CLEAR_CARDS, "Clear cards\tAlt-C", "");
  actionsMenu->AppendSeparator();
  actionsMenu->Append(ID_CALCULATE, "Calculate hands\tAlt-H", "");
  auto* helpMenu = new wxMenu;
  helpMenu->Append(ID_ABOUT, "&About", "");
  helpMenu->Append(ID_HOME_PAGE, "&Goto Chipsentinel.example", "");
  helpMenu->Append(ID_FEEDBACK, "Leave &FeedBack", "");
  auto* menuBar = new wxMenuBar;
  menuBar->Append(fileMenu, "&File");
  menuBar->Append(actionsMenu, "&Actions");
  menuBar->Append(helpMenu, "&Help");
  SetMenuBar(menuBar);
}

wxBoxSizer* MainFrame::CreateControlRow(table::MyCanvas& canvas) {
  // 25 high as designed; GTK needs 135 wide (not 100) to show "Choose Seat" whole beside
  // its drop-down arrow.
  m_seatChoice = new wxComboBox(&canvas, ID_SEAT_CHOICE, "Choose Seat", wxDefaultPosition,
                                wxSize(135, 25), 0, nullptr, 0);
  for (int seat = 1; seat <= 10; ++seat) m_seatChoice->Append(wxString::Format("Seat #%d", seat));

  // The control row sits above the card slots (y 0..24): GTK's default button height of
  // about 34 pixels would overlap them.
  auto* pickWindow =
      new wxButton(&canvas, wxID_ANY, "Pick Window", wxDefaultPosition, wxSize(-1, 25));
  Bind(wxEVT_BUTTON, &MainFrame::OnPickWindow, this, pickWindow->GetId());
  auto* dealRandom =
      new wxButton(&canvas, wxID_ANY, "Deal Random", wxDefaultPosition, wxSize(-1, 25));
  Bind(wxEVT_BUTTON, &MainFrame::OnDealRandom, this, dealRandom->GetId());

  // wxALIGN_RIGHT has no effect in a horizontal sizer (and the toolkit asserts on it).
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(m_seatChoice, 0, wxALL, 0);
  row->Add(pickWindow, 0, wxALL, 0);
  row->Add(dealRandom, 0, wxALL, 0);
  return row;
}

void MainFrame::CreateResultsList(table::MyCanvas& canvas) {
  SetResultsList(new ResultsList(&canvas));
}

void MainFrame::StartWorkers(table::MyCanvas& canvas) {
  // The placements of the chat parser and of the link worker's scan go through one sink.
  m_canvasSink = std::make_unique<table::CanvasTableSink>(canvas);

  net::LinkWorkerHooks worker;
  worker.watchedWindowValid = [] {
    const platform::WindowHandle watched = watch::watchedWindow.load();
    return watched != platform::kNoWindow && platform::isWindow(watched);
  };
  worker.autoPick = [] { watch::GetWindowPicker()->AutoPick(); };
  worker.scanTable = ScanTable;
  m_netLink = std::make_unique<net::NetLink>(*this, std::move(worker));
  m_netLink->Start();
  canvas.SetSendHook([link = m_netLink.get()](const std::string& line) { link->Send(line); });
  canvas.SetCalculationHook(StartCalculation);

  watch::theChatWatcher = new watch::ChatWatcher(
      *m_canvasSink,
      [link = m_netLink.get()](std::string_view text) { link->Send(std::string(text)); },
      m_cardLearner.get());
  canvas.SetPotFigures(watch::theChatWatcher);
  watch::theChatWatcher->StartWatching();
}

int MainFrame::GetChosenSeat() {
  // GetSelection gives wxNOT_FOUND (-1) when nothing is selected.
  const std::optional<int> seat =
      common::callOnGuiThread([this] { return m_seatChoice->GetSelection() + 1; });
  return seat.value_or(0);
}

void MainFrame::AppendNetText(const wxString& text) {
  if (m_netPane != nullptr) net::AppendToNetPane(*m_netPane, text);
}

void MainFrame::CreateNetPane() {
  if (m_netPane == nullptr) m_netPane = net::MakeNetPane(table::TheCanvas());
}

void MainFrame::DestroyNetPane() {
  if (m_netPane == nullptr) return;
  m_netPane->Destroy();
  m_netPane = nullptr;
}

void MainFrame::Relayout() {
  wxSizeEvent size(GetSize(), GetId());
  OnSize(size);
}

void MainFrame::OnSize(wxSizeEvent& event) {
  ResultsList* list = GetResultsList();
  table::MyCanvas* canvas = table::TheCanvas();
  if (list == nullptr || canvas == nullptr) return;
  const wxSize client = GetClientSize();
  const int w = client.GetWidth();
  const int h = client.GetHeight();
  canvas->SetSize(0, 0, w, h, wxSIZE_AUTO);
  if (m_netPane != nullptr) {
    m_netPane->SetSize(0, h - 100, w, 100, wxSIZE_AUTO);
    // A frame shorter than the two 100-pixel bands (while it is first laid out) leaves the
    // list no height rather than a negative one, which GTK refuses.
    list->SetSize(0, 100, w, std::max(h - 200, 0), wxSIZE_AUTO);
  } else {
    list->SetSize(0, 100, w, std::max(h - 100, 0), wxSIZE_AUTO);
  }
  // Showing a hidden frame sends a size event of its own; it must not show again.
  if (!IsShown() && !m_showingFromOnSize) {
    m_showingFromOnSize = true;
    Show(true);
    m_showingFromOnSize = false;
  }
  event.Skip();
}

void MainFrame::OnQuit(wxCommandEvent&) { Close(true); }

void MainFrame::OnAlwaysOnTop(wxCommandEvent&) {
  common::Settings& settings = common::GetSettings();
  if (settings.ReadInt("AlwaysOnTop", 1) != 0) {
    SetWindowStyle(AlwaysOnTopStyle(0));
    settings.WriteInt("AlwaysOnTop", 0);
  } else {
    SetWindowStyle(AlwaysOnTopStyle(1));
    settings.WriteInt("AlwaysOnTop", 1);
  }
}

void MainFrame::OnDealRandom(wxCommandEvent&) {
  if (table::MyCanvas* view = table::TheCanvas()) view->DealRandomCards();
}

void MainFrame::OnClearCards(wxCommandEvent&) {
  if (table::MyCanvas* view = table::TheCanvas()) view->ClearCards();
}

void MainFrame::OnAbout(wxCommandEvent&) {
  auto* about = new AboutDialog;
  about->ShowModal();
  about->Destroy();
}

void MainFrame::OnCalculate(wxCommandEvent&) {
  if (table::MyCanvas* view = table::TheCanvas()) view->CalculateHands();
}

void MainFrame::OnHomePage(wxCommandEvent&) { OpenWebPage("/"); }

void MainFrame::OnFeedback(wxCommandEvent&) { OpenWebPage("/feedback/"); }

void MainFrame::OnAiAdvice(wxCommandEvent&) {
  if (m_netLink != nullptr) m_netLink->OnToggleAdvice();
}

void MainFrame::ShowLearnedCount(int count) {
  SetStatusText(wxString::Format("Cards learned: %d of 52", count), kLearnedCardsField);
}

void MainFrame::OnForgetLearnedCards(wxCommandEvent&) { RequestForgetLearnedCards(); }

void MainFrame::OnPickWindow(wxCommandEvent&) {
  watch::WindowPicker* picker = watch::GetWindowPicker();
  picker->Show(true);
  picker->Raise();
}

}  // namespace app
