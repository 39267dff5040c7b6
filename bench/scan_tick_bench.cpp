// One tick of the screen card scanner as the program runs it: the chosen seat's capture and
// the board's, each reduced to the palette and searched for all 52 card corners, on a table
// window that shows the simulated client's picture. Needs an X display (make bench provides
// a virtual one).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/resources.h"
#include "tools/table-sim/table_layout.h"
#include "watch/board_announcement.h"
#include "watch/card_learner.h"
#include "watch/table_scanner.h"
#include "watch/watched_window.h"

namespace {

// A top-level window showing `picture` at the screen's top-left corner, on its own
// connection, kept for the whole run.
class PictureWindow {
 public:
  explicit PictureWindow(const platform::RgbImage& picture) {
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr) return;
    const int screen = DefaultScreen(m_display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    m_window = XCreateWindow(m_display, RootWindow(m_display, screen), 0, 0,
                             static_cast<unsigned>(picture.width),
                             static_cast<unsigned>(picture.height), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect, &attributes);
    // 24-bit TrueColor: pixels as 0x00RRGGBB words.
    auto* data = static_cast<char*>(std::malloc(picture.pixels.size() / 3 * 4));
    XImage* image = XCreateImage(m_display, DefaultVisual(m_display, screen), 24, ZPixmap, 0, data,
                                 static_cast<unsigned>(picture.width),
                                 static_cast<unsigned>(picture.height), 32, 0);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const std::uint8_t* p = picture.at(x, y);
        XPutPixel(image, x, y, (unsigned long)p[0] << 16 | (unsigned long)p[1] << 8 | p[2]);
      }
    }
    // The picture is the window's background, so the server redraws it whenever needed.
    const Pixmap background =
        XCreatePixmap(m_display, m_window, static_cast<unsigned>(picture.width),
                      static_cast<unsigned>(picture.height), 24);
    XPutImage(m_display, background, DefaultGC(m_display, screen), image, 0, 0, 0, 0,
              static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height));
    XSetWindowBackgroundPixmap(m_display, m_window, background);
    XFreePixmap(m_display, background);
    XClearWindow(m_display, m_window);
    XDestroyImage(image);
    XMapRaised(m_display, m_window);
    XSync(m_display, False);
  }
  ~PictureWindow() {
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  Window id() const { return m_window; }

 private:
  Display* m_display = nullptr;
  Window m_window = 0;
};

std::optional<watch::Image4> loadTemplate(const std::string& name) {
  const auto bytes = resources::findResource(name);
  if (!bytes) return std::nullopt;
  return watch::decodeBmp4(*bytes);
}

// Each benchmark shows its table in a window of its own, kept to the end of the run: a new
// window that reused a closed one's id would not be taken for a live one. With `learning` the
// tick runs as the program's does: a card learner that the chat told the board, and a look
// with no learned cards (an empty folder), as with the simulated client's default look.
void scanTick(benchmark::State& state, const tablesim::Deal& deal, bool learning = false) {
  static std::vector<std::unique_ptr<PictureWindow>> windows;
  windows.push_back(std::make_unique<PictureWindow>(tablesim::renderTable(deal)));
  const PictureWindow& table = *windows.back();
  if (table.id() == 0) {
    state.SkipWithError("no X display");
    return;
  }
  watch::watchedWindow = table.id();
  watch::TableScanner scanner(loadTemplate, [](const std::string&) {});
  int found = 0;
  watch::ScanHooks hooks{[] { return 1; }, [&](common::CanvasCard, int) { ++found; }, ""};
  watch::CardLearner learner;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("scan-tick-bench-" + std::to_string(getpid()));
  if (learning) {
    std::vector<watch::AnnouncedCard> board;
    for (std::size_t j = 0; j < deal.board.size(); ++j) {
      board.push_back({{deal.board[j].rank, deal.board[j].suit}, static_cast<int>(j)});
    }
    learner.Announce(watch::BoardAnnouncement{board});
    scanner.UseLearnedFolder(folder.string());
    hooks.learner = &learner;
  }
  scanner.ScanTable(hooks);  // loads the templates
  found = 0;
  for (auto _ : state) scanner.ScanTable(hooks);
  state.counters["cards"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  std::filesystem::remove_all(folder);
}

void BM_ScanTickSeatAndFullBoard(benchmark::State& state) {
  tablesim::Deal deal;
  deal.seats[0] = std::array<tablesim::DealtCard, 2>{{{14, 2}, {13, 1}}};
  deal.board = {{14, 3}, {7, 1}, {3, 0}, {13, 2}, {2, 0}};
  scanTick(state, deal);
}
BENCHMARK(BM_ScanTickSeatAndFullBoard)->Unit(benchmark::kMicrosecond);

// The same tick with the learner wired in as the program has it: the built-in templates find
// every announced card, so nothing is learned; the cost is the learner's bookkeeping.
void BM_ScanTickSeatAndFullBoardLearning(benchmark::State& state) {
  tablesim::Deal deal;
  deal.seats[0] = std::array<tablesim::DealtCard, 2>{{{14, 2}, {13, 1}}};
  deal.board = {{14, 3}, {7, 1}, {3, 0}, {13, 2}, {2, 0}};
  scanTick(state, deal, true);
}
BENCHMARK(BM_ScanTickSeatAndFullBoardLearning)->Unit(benchmark::kMicrosecond);

// A quiet table: no card anywhere, so each search stops after the rank-2 templates.
void BM_ScanTickBareTable(benchmark::State& state) { scanTick(state, tablesim::Deal{}); }
BENCHMARK(BM_ScanTickBareTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
