// The simulated client's table window, whatever the system: a top-level window whose outer
// rectangle (frame included) shows the table picture, and a "RICHEDIT" child that shows the
// dealer chat and holds all of it. One backend per system: x11_window.cpp, win32_window.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tools/table-sim/table_layout.h"

namespace tablesim {

// What the system adds around the client area (a window manager's frame, Windows' non-client
// area), in pixels; all 0 without one.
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
  virtual ~TableWindow() = default;

  // Handles every event already received or waiting: redraws, follows a new frame, answers a
  // watcher's questions (Windows), notes a close request.
  virtual void HandleEvents() = 0;
  // Returns once events may be waiting for HandleEvents, a stop has been requested
  // (stopRequested) or `timeoutMs` milliseconds have passed; a negative timeout waits without
  // limit.
  virtual void WaitForEvents(int timeoutMs) = 0;
  // The window was closed (its close button, the system's close message).
  virtual bool closeRequested() const = 0;

  // Redraws the picture with `deal`.
  virtual void ShowDeal(const Deal& deal) = 0;
  // Appends `line` to the chat: after a "\r\n" that ends the line before, if any.
  virtual void AppendChat(std::string_view line) = 0;
  // Returns once the system has carried out everything asked so far (the picture drawn, the
  // chat text readable by another process).
  virtual void Sync() = 0;

  // The system's handles of the window and its chat child: X11 window ids or HWND values.
  virtual std::uint64_t handle() const = 0;
  virtual std::uint64_t chatHandle() const = 0;
  virtual FrameExtents extents() const = 0;
  // The outer top-left corner on the screen as the system has it now.
  virtual Point outerPosition() const = 0;
};

// Shows the window with the empty table, its outer top-left corner at (x, y), and returns once
// it is on the screen with its final frame (a few seconds at most); it draws every card in
// `look`. Nothing and a message in `error` on failure.
std::unique_ptr<TableWindow> openTableWindow(const std::string& title, int x, int y, CardLook look,
                                             std::string& error);

}  // namespace tablesim
