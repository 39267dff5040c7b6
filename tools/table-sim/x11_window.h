// The simulated client's table window on an X display: a top-level window whose outer
// rectangle (frame included) shows the table picture, and a "RICHEDIT" child that shows the
// dealer chat and holds all of it in its _RICHEDIT_TEXT property. Plain Xlib.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/table-sim/table_layout.h"

namespace tablesim {

// What the window manager adds around the client area, in pixels (all 0 without one).
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// The chat strip, in picture coordinates: along the bottom, below every card.
inline constexpr int kChatLeft = 8;
inline constexpr int kChatTop = 440;
inline constexpr int kChatRight = kWindowWidth - 8;
inline constexpr int kChatBottom = kWindowHeight - 8;

// One thread only (the one that opened it).
class TableWindow {
 public:
  // Opens the display named by DISPLAY and shows the window with the empty table, its outer
  // top-left corner at (x, y). Waits (a few seconds at most) for a window manager to map it and
  // tell its frame extents. Nothing and a message in `error` on failure.
  static std::unique_ptr<TableWindow> Open(const std::string& title, int x, int y,
                                           std::string& error);
  ~TableWindow();
  TableWindow(const TableWindow&) = delete;
  TableWindow& operator=(const TableWindow&) = delete;

  // The connection's descriptor, readable when events may be waiting.
  int fd() const;
  // Handles every event already received or waiting: redraws exposed parts, follows new
  // frame extents, notes a close request.
  void HandleEvents();
  bool closeRequested() const { return m_closeRequested; }

  // Redraws the picture with `deal`.
  void ShowDeal(const Deal& deal);
  // Appends `line` to the chat: after a "\r\n" that ends the line before, if any.
  void AppendChat(std::string_view line);
  // Returns once the server has carried out everything asked so far.
  void Sync();

  Window window() const { return m_window; }
  Window chatWindow() const { return m_chat; }
  FrameExtents extents() const { return m_extents; }
  // The outer top-left corner on the screen as the server has it now.
  Point outerPosition() const;

 private:
  TableWindow() = default;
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
