// The table window on an X display: the frame is the window manager's (_NET_FRAME_EXTENTS), and
// the "RICHEDIT" child holds the whole chat in its _RICHEDIT_TEXT property. Plain Xlib.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/table-sim/table_window.h"

namespace tablesim {

// One thread only (the one that opened it).
class X11TableWindow final : public TableWindow {
 public:
  // Opens the display named by DISPLAY and shows the window with the empty table, its outer
  // top-left corner at (x, y), its cards to be drawn in `look`. Waits (a few seconds at most)
  // for a window manager to map it and tell its frame extents. Nothing and a message in `error`
  // on failure.
  static std::unique_ptr<X11TableWindow> Open(const std::string& title, int x, int y, CardLook look,
                                              std::string& error);
  ~X11TableWindow() override;
  X11TableWindow(const X11TableWindow&) = delete;
  X11TableWindow& operator=(const X11TableWindow&) = delete;

  // Redraws exposed parts, follows new frame extents, notes WM_DELETE_WINDOW.
  void HandleEvents() override;
  // Waits on the connection's descriptor and the stop requests.
  void WaitForEvents(int timeoutMs) override;
  bool closeRequested() const override { return m_closeRequested; }

  void ShowDeal(const Deal& deal) override;
  void AppendChat(std::string_view line) override;
  // XSync: the server has carried out every request.
  void Sync() override;

  std::uint64_t handle() const override { return m_window; }
  std::uint64_t chatHandle() const override { return m_chat; }
  FrameExtents extents() const override { return m_extents; }
  // From XTranslateCoordinates and the frame extents.
  Point outerPosition() const override;

 private:
  X11TableWindow() = default;
  bool Create(const std::string& title, int x, int y, std::string& error);
  bool WaitFor(int timeoutMs, const std::function<bool(const XEvent&)>& done);
  bool HasWindowManager();
  void ReadExtents();
  void FitToExtents();
  void RenderPicture();
  void PutPicture(int x, int y, int width, int height);
  void DrawChat();
  void Handle(const XEvent& event);

  Display* m_display = nullptr;
  Window m_window = 0;
  Window m_chat = 0;
  GC m_gc = nullptr;
  XFontStruct* m_font = nullptr;
  XImage* m_image = nullptr;
  std::vector<char> m_imageBytes;
  FrameExtents m_extents;
  Deal m_deal;
  CardLook m_look = CardLook::kDefault;
  std::string m_chatText;
  std::vector<std::string> m_chatLines;  // the last few, for drawing
  bool m_closeRequested = false;
  bool m_mapped = false;

  Atom m_wmProtocols = 0;
  Atom m_wmDelete = 0;
  Atom m_frameExtents = 0;
  Atom m_utf8 = 0;
  Atom m_richText = 0;
};

}  // namespace tablesim
