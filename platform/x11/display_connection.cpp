#include "platform/x11/display_connection.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/x11/screen_capture.h"

namespace platform::x11 {
namespace {

// Xlib's error and I/O error handlers are process-wide, and the toolkit (GTK) opens its own
// connection and installs its own. Ours are installed once, when our first connection is
// opened, and keep whatever was installed before them for every other display: an error on
// GTK's connection still reaches GTK's handler (or Xlib's default), as if ours were not there.
// Errors on our connection only count: the request that caused one has already failed (a
// reply-carrying call returns 0), and our callers turn that into "no window", so an error
// must never end the process, which Xlib's default handler does.
//
// GTK 3 (3.24) sets its handler when it starts, before our first call in the program, and
// swaps in its own only around its error traps, restoring ours after: its traps still catch
// their errors. Should a library replace ours later without chaining (GTK started after our
// first call does), errors on our connection reach that handler instead; GTK's ignores
// displays it did not open, and our calls still see their failures in their return values.
std::atomic<Display*> ourDisplay{nullptr};
std::atomic<unsigned long> ourErrorCount{0};
std::atomic<bool> ourConnectionLost{false};
std::atomic<XErrorHandler> previousErrorHandler{nullptr};
std::atomic<XIOErrorHandler> previousIOErrorHandler{nullptr};

int onXError(Display* display, XErrorEvent* error) {
  if (display == ourDisplay.load()) {
    ourErrorCount.fetch_add(1);
    return 0;
  }
  const XErrorHandler previous = previousErrorHandler.load();
  return previous != nullptr ? previous(display, error) : 0;
}

// A lost connection (the server ended or the socket broke) calls the I/O error handler, then
// the display's exit handler; Xlib's default handler and GTK's end the process themselves.
// For our connection both of ours return: the connection is marked lost, every call on it
// fails from then on, and the next Lock closes it and opens a new one. This needs Xlib's
// per-display exit handler, XSetIOErrorExitHandler (libX11 1.7 and later). Other displays
// keep their previous handler. In the program GTK's connection goes to the same server, so a
// lost server still ends the program, through GTK; the backend alone never ends it.
int onXIOError(Display* display) {
  if (display == ourDisplay.load()) {
    ourConnectionLost.store(true);
    return 0;
  }
  const XIOErrorHandler previous = previousIOErrorHandler.load();
  return previous != nullptr ? previous(display) : 0;
}

void onOurConnectionLost(Display*, void*) { ourConnectionLost.store(true); }

void installHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    previousErrorHandler.store(XSetErrorHandler(&onXError));
    previousIOErrorHandler.store(XSetIOErrorHandler(&onXIOError));
  });
}

// How long to wait after a failed XOpenDisplay before trying again: the chat reader calls
// every 50 ms, and a missing server should not cost a connection attempt each time.
constexpr std::chrono::seconds kReopenInterval{1};

}  // namespace

std::vector<unsigned long> Property::longs() const {
  std::vector<unsigned long> values(format == 32 ? items : 0);
  if (!values.empty() && bytes.size() >= values.size() * sizeof(unsigned long)) {
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(unsigned long));
  } else {
    values.clear();
  }
  return values;
}

DisplayConnection::DisplayConnection() : m_capture(std::make_unique<CaptureState>()) {}

DisplayConnection::~DisplayConnection() { Close(); }

std::optional<DisplayConnection::Session> DisplayConnection::Lock(Events events) {
  std::unique_lock lock(m_mutex);
  if (m_display != nullptr && ourConnectionLost.load()) Close();
  if (m_display == nullptr && !Open()) return std::nullopt;
  if (events == Events::kRead) ReadEvents();
  return Session(this, std::move(lock));
}

bool DisplayConnection::Open() {
  const auto now = std::chrono::steady_clock::now();
  if (m_lastFailedOpen && now - *m_lastFailedOpen < kReopenInterval) return false;
  // Xlib (libX11 1.8 and later) makes itself thread-safe when it is loaded, so no
  // XInitThreads is needed for GTK's connection and ours to live side by side in one process;
  // our own connection is in any case used only under m_mutex.
  installHandlers();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    m_lastFailedOpen = now;
    return false;
  }
  m_lastFailedOpen.reset();
  ourConnectionLost.store(false);
  ourDisplay.store(display);
  XSetIOErrorExitHandler(display, &onOurConnectionLost, nullptr);
  m_display = display;
  m_root = DefaultRootWindow(display);

  const char* names[] = {"_NET_CLIENT_LIST", "_NET_SUPPORTING_WM_CHECK",
                         "_NET_WM_NAME",     "_NET_FRAME_EXTENTS",
                         "UTF8_STRING",      "_RICHEDIT_TEXT"};
  Atom atoms[std::size(names)] = {};
  XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)), False,
               atoms);
  m_atoms = Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5]};

  // Windows seen on a connection that has gone may have closed unseen meanwhile: none of the
  // handles given out before is trusted again, and new ones are given out for the same ids.
  for (auto& [window, identity] : m_identities) {
    ++identity.generation;
    identity.watched = false;
  }
  return true;
}

void DisplayConnection::Close() {
  if (m_display == nullptr) return;
  m_capture->Release(m_display);
  XCloseDisplay(m_display);
  ourDisplay.store(nullptr);
  m_display = nullptr;
  m_root = None;
}

// Window ids are reused: the server hands a client a range of ids, and a new client often
// gets the range of one that has gone, so a new window can take the id of a closed one. A
// handle therefore carries, above the 32-bit id, the number of windows of that id this
// connection has seen destroyed. Every window a handle is given out for (or asked about) has
// StructureNotifyMask selected on our connection, so its DestroyNotify reaches us and moves
// its id to the next generation: the old handle is dead for good, and the new window with
// that id gets a new handle. The events are read (after a round trip, so that every
// destruction that happened before this call is among them) each time the connection is
// locked. The entries are kept for as long as the process runs: one small entry per window
// id ever asked about.
void DisplayConnection::ReadEvents() {
  XSync(m_display, False);
  while (XPending(m_display) > 0) {
    XEvent event;
    XNextEvent(m_display, &event);
    if (event.type != DestroyNotify) continue;
    const auto found = m_identities.find(event.xdestroywindow.window);
    if (found == m_identities.end()) continue;
    ++found->second.generation;
    found->second.watched = false;
  }
}

void DisplayConnection::Watch(Window window, Identity& identity) {
  if (identity.watched) return;
  // Our own event mask on the window, independent of every other client's. A window that has
  // just gone answers with BadWindow, which our handler counts; its handle then reads as gone.
  XSelectInput(m_display, window, StructureNotifyMask);
  identity.watched = true;
}

Window DisplayConnection::Session::windowOf(WindowHandle handle) const {
  const auto id = static_cast<Window>(handle & 0xffffffffu);
  const auto generation = static_cast<std::uint32_t>(handle >> 32);
  if (id == None) return None;
  auto& identities = m_owner->m_identities;
  auto found = identities.find(id);
  if (found == identities.end()) {
    if (generation != 0) return None;  // never given out
    found = identities.emplace(id, Identity{}).first;
  }
  if (found->second.generation != generation) return None;
  m_owner->Watch(id, found->second);
  return id;
}

WindowHandle DisplayConnection::Session::handleOf(Window window) const {
  if (window == None) return kNoWindow;
  Identity& identity = m_owner->m_identities[window];
  m_owner->Watch(window, identity);
  return (static_cast<WindowHandle>(identity.generation) << 32) | window;
}

unsigned long DisplayConnection::Session::errorCount() const { return ourErrorCount.load(); }

std::optional<Property> DisplayConnection::Session::readProperty(Window window, Atom property,
                                                                 Atom requestedType,
                                                                 std::size_t maxBytes) const {
  // long_length counts 4-byte units whatever the property's format.
  constexpr std::size_t kMaxUnits = std::numeric_limits<long>::max() / 4;
  const std::size_t units = std::min(maxBytes / 4 + (maxBytes % 4 != 0 ? 1 : 0), kMaxUnits);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long bytesAfter = 0;
  unsigned char* data = nullptr;
  const int status =
      XGetWindowProperty(display(), window, property, 0, static_cast<long>(units), False,
                         requestedType, &type, &format, &items, &bytesAfter, &data);
  if (status != Success) return std::nullopt;
  Property result;
  result.type = type;
  result.format = format;
  result.items = items;
  result.bytesAfter = bytesAfter;
  if (data != nullptr) {
    const std::size_t itemBytes = format == 8    ? 1
                                  : format == 16 ? sizeof(short)
                                  : format == 32 ? sizeof(long)
                                                 : 0;
    result.bytes.assign(data, data + items * itemBytes);
    XFree(data);
  }
  if (type == None) return std::nullopt;  // no such property
  return result;
}

DisplayConnection& displayConnection() {
  // Never destroyed: worker threads may still call in while the process ends.
  static DisplayConnection* const connection = new DisplayConnection;
  return *connection;
}

}  // namespace platform::x11
