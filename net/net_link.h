// The optional link to the stats and advice server, and the one-second worker that also keeps
// a table window under watch and runs the screen scan.
#pragma once

#include <wx/frame.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/runner_thread.h"
#include "net/net_pane.h"
#include "net/received_text.h"

class wxSocketClient;
class wxSocketEvent;

namespace net {

// TCP port of the stats server unless the "StatsPort" setting names another.
inline constexpr unsigned short STATS_PORT = 18528;
// Id of the link's socket events.
inline constexpr int kSocketId = 1001;

// Settings the link reads (integers and texts of the settings store) and their defaults.
inline constexpr const char* kNetWindowKey = "NetWindow";  // non-zero: advice link and pane on
inline constexpr const char* kStatsHostKey = "StatsHost";
inline constexpr const char* kDefaultStatsHost = "localhost";
inline constexpr const char* kStatsPortKey = "StatsPort";    // 1..65535, else STATS_PORT
inline constexpr const char* kStatsLoginKey = "StatsLogin";  // sent followed by "\r\n"
inline constexpr const char* kDefaultStatsLogin = "BAWLU yfh";

// Bytes of chat waiting for a server that does not read them; a text that would take the
// backlog past this is dropped whole (never in part, so the server never sees half a piece).
inline constexpr std::size_t kMaxBacklogBytes = 4 * 1024 * 1024;

// What the worker runs on each tick besides the reconnection check; the program installs the
// window picker and the screen scanner here. Each runs on the worker thread, and whatever it
// waits for must end on shutdown (runOnGuiThread does). An empty function is skipped.
struct LinkWorkerHooks {
  // True while the watched table window exists (watchedWindow set and naming a window).
  std::function<bool()> watchedWindowValid;
  // The window picker's AutoPick: called on the ticks on which watchedWindowValid is false
  // (or not installed).
  std::function<void()> autoPick;
  // One screen scan (ScanTable).
  std::function<void()> scanTable;
};

// The port of the "StatsPort" setting: its value when it lies in 1..65535, else STATS_PORT.
// Any thread.
unsigned short ReadStatsPort();

// Finds the IPv4 address of a host name: its dotted-quad text, or "" when the name does not
// resolve. May take as long as the system's resolver does; runs on a thread of its own.
using HostResolver = std::function<std::string(const std::string& host)>;

// Tests only: a shorter tick, a small socket send buffer (so that a backlog forms soon), a
// resolver they control. The program keeps the defaults.
struct LinkTestOverrides {
  std::chrono::milliseconds tick{1000};
  int sendBufferBytes = 0;   // 0: the system's
  HostResolver resolveHost;  // empty: the system's resolver
};

// The link: a hidden frame ("Thread Test", window name "frame") that is the socket's event
// handler, and the Runnable of the worker. All socket work happens on the GUI thread; Send,
// Connect and Disconnect called on other threads are handed to it in call order. The socket is
// non-blocking both ways: a read takes what has arrived, and what the server cannot take yet
// waits in a backlog that drains as the socket becomes writable, so the GUI never waits and
// the bytes of one Send are never interleaved with another's.
//
// Destroy it on the GUI thread (delete or Destroy()) after the threads that call Send have
// ended. Its destructor stops and joins the worker within milliseconds; when a hook may be
// waiting for the GUI thread, request shutdown first (the main frame's destructor does).
class NetLink : public wxFrame, public common::Runnable {
 public:
  // The hidden frame; no socket and no worker until Start. `host` (the main frame) must
  // outlive the link. GUI thread.
  explicit NetLink(NetPaneHost& host, LinkWorkerHooks hooks = {}, LinkTestOverrides overrides = {});
  ~NetLink() override;
  NetLink(const NetLink&) = delete;
  NetLink& operator=(const NetLink&) = delete;

  // Creates the socket (events with id kSocketId for input, connection and lost), starts the
  // worker and connects when "NetWindow" is on. Once, by the main frame. GUI thread.
  void Start();
  // Starts connecting to "StatsHost" (default "localhost") on ReadStatsPort() when "NetWindow"
  // is on; returns at once, the outcome arrives as a socket event. The host name is looked up
  // on a short-lived thread (one at a time per name), so no caller waits for the network; an
  // address that arrives after the link was turned off or its host changed is dropped. Does
  // nothing before Start or while connected. Any thread.
  void Connect();
  // Closes the connection and drops an address still being looked up; no lost notification
  // follows. Any thread.
  void Disconnect();
  // Writes `text` (its bytes, no terminator) to the server when the link is connected by the
  // time the GUI thread gets to it; dropped otherwise. Texts are written whole and in the
  // order of the calls. Any thread.
  void Send(const std::string& text);
  // The socket's notifications (and the connection outcomes Connect learns at once).
  // GUI thread.
  void OnSocketEvent(wxSocketEvent& event);
  // The worker: every tick (1 s), AutoPick when no valid window is watched, one scan, and on
  // ticks 0, 30, 60, ... Connect when not connected. Returns 0 on shutdown or when the link
  // stops it. Worker thread.
  int Run() override;
  // The main frame's "BETA: Get AI advice WARNING sends card data" command: flips
  // "NetWindow", creates or removes the pane, lays out again, connects or disconnects.
  // GUI thread.
  void OnToggleAdvice();

  // True from the connection (login written) until it is lost or closed. Any thread.
  bool IsConnected() const { return m_connected.load(); }

  // Ends the worker and waits for it (milliseconds; request shutdown first when a hook may be
  // waiting for the GUI thread). The destructor does it too; a test calls it to know that the
  // worker's scans have stopped. GUI thread.
  void StopWorker();

 private:
  void StartLookup(const std::string& host);
  void OnLookupDone(std::uint64_t lookup, const std::string& host, const std::string& address);
  void ConnectTo(const std::string& address);
  void PostSocketEvent(int kind);
  void ReadInput();
  void EndConnection();
  void WriteText(const std::string& text);
  // Writes what the socket takes now; returns the number of bytes written. A broken
  // connection counts as not connected from then on.
  std::size_t WriteSome(std::string_view bytes);
  void DrainBacklog();
  void* ConnectionTag() const { return reinterpret_cast<void*>(m_connectionNumber); }

  NetPaneHost& m_host;
  const LinkWorkerHooks m_hooks;
  const LinkTestOverrides m_overrides;
  // This link for the lookup threads, which may outlive it: set to null by the destructor.
  // Read and written on the GUI thread only.
  const std::shared_ptr<NetLink*> m_self;
  // Lookups started so far, the one whose address is waited for (0: none) and the name of the
  // last one while it runs. GUI thread only.
  std::uint64_t m_lookupsStarted = 0;
  std::uint64_t m_lookupWanted = 0;
  bool m_lookupRunning = false;
  std::string m_lookupHost;

  wxSocketClient* m_socket = nullptr;  // GUI thread only
  // Connection attempts made so far; events carry the number of theirs, so those of a closed
  // connection are recognised. GUI thread only.
  std::uintptr_t m_connectionNumber = 0;
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_stopWorker{false};
  std::array<char, kReceiveSize> m_receiveBuffer{};
  std::string m_carry;    // unfinished UTF-8 character of the last read
  std::string m_backlog;  // bytes not yet taken by the socket, from m_backlogStart
  std::size_t m_backlogStart = 0;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace net
