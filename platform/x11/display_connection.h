// The X11 backend's own connection to the X server, and what it knows about the windows it
// has been asked about.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/windows.h"

namespace platform::x11 {

// The atoms the backend reads, interned once per connection.
struct Atoms {
  Atom netClientList = None;
  Atom netSupportingWmCheck = None;
  Atom netWmName = None;
  Atom netFrameExtents = None;
  Atom utf8String = None;
  Atom richEditText = None;
};

// A window property as XGetWindowProperty returned it. For format 32 the items are widened
// to unsigned long by Xlib (8 bytes each on 64-bit systems); `bytes` holds them as Xlib gave
// them, `items` counts them.
struct Property {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long bytesAfter = 0;  // of the property, past what was read
  std::vector<unsigned char> bytes;

  // The items of a format-32 property (window ids, cardinals).
  std::vector<unsigned long> longs() const;
};

// State that lives as long as one Display connection: the XShm segment of the screen capture
// (defined in screen_capture.cpp).
struct CaptureState;

// The backend's connection: opened on first use from $DISPLAY, every call on it made under
// one mutex, reopened after the server was lost (at most once a second while it cannot be
// reached). One per process, reached through displayConnection(); it is never destroyed, so
// a thread still inside a call at the process's end finds it intact.
class DisplayConnection {
 public:
  // The connection, locked for as long as this object lives. Obtained from Lock().
  class Session {
   public:
    Display* display() const { return m_owner->m_display; }
    Window root() const { return m_owner->m_root; }
    const Atoms& atoms() const { return m_owner->m_atoms; }
    CaptureState& capture() const { return *m_owner->m_capture; }

    // The X window a handle names, or None when the handle was given out for a window that
    // has been destroyed since (its id may name another window now) or is kNoWindow. A
    // window not seen before is watched from now on.
    Window windowOf(WindowHandle handle) const;
    // The handle to give out for a window id: the id with its current identity. Watches it.
    WindowHandle handleOf(Window window) const;

    // The number of X errors our requests have caused so far; compare two readings around a
    // request (after XSync) to learn whether it failed.
    unsigned long errorCount() const;

    // Reads up to `maxBytes` bytes of a property (rounded up to whole 4-byte units, the
    // protocol's unit of offset and length) of `requestedType` (AnyPropertyType for any).
    // nullopt when the window has gone or has no such property. A property of another type
    // comes back with its type and no bytes.
    std::optional<Property> readProperty(Window window, Atom property, Atom requestedType,
                                         std::size_t maxBytes) const;

   private:
    friend class DisplayConnection;
    Session(DisplayConnection* owner, std::unique_lock<std::mutex> lock)
        : m_owner(owner), m_lock(std::move(lock)) {}
    DisplayConnection* m_owner;
    std::unique_lock<std::mutex> m_lock;
  };

  DisplayConnection();
  ~DisplayConnection();
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;

  // Whether Lock reads the events first: every call that takes or gives out a handle needs
  // them; a screen capture does not, and saves the round trip.
  enum class Events { kRead, kLeave };

  // Locks the connection, opening it first when needed, and (kRead) reads the events that
  // have arrived, so that windows destroyed by now are known as such. nullopt when no X
  // server can be reached.
  std::optional<Session> Lock(Events events = Events::kRead);

 private:
  // What is known of one window id that a handle has been given out for.
  struct Identity {
    std::uint32_t generation = 0;  // how many windows of this id were seen destroyed
    bool watched = false;          // our StructureNotifyMask is selected on the current one
  };

  bool Open();
  void Close();
  void ReadEvents();
  void Watch(Window window, Identity& identity);

  std::mutex m_mutex;
  Display* m_display = nullptr;
  Window m_root = None;
  Atoms m_atoms;
  std::unique_ptr<CaptureState> m_capture;
  std::optional<std::chrono::steady_clock::time_point> m_lastFailedOpen;
  std::unordered_map<Window, Identity> m_identities;
};

DisplayConnection& displayConnection();

}  // namespace platform::x11
