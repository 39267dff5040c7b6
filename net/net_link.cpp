#include "net/net_link.h"

#include <wx/socket.h>
#include <wx/thread.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

#include "common/gui_handoff.h"
#include "common/settings.h"
#include "common/shutdown.h"
#include "platform/debug_output.h"

namespace net {
namespace {

constexpr int kNotifications = wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG;
constexpr unsigned long kReconnectTicks = 30;
// The most bytes handed to one socket write: the kernel takes less anyway, and a bound keeps
// the count inside the toolkit's 32-bit sizes.
constexpr std::size_t kMaxWriteChunk = 1024 * 1024;

std::string lookUpWithSystemResolver(const std::string& host) {
  wxIPV4address address;
  if (!address.Hostname(wxString::FromUTF8(host))) return {};
  return address.IPAddress().utf8_string();
}

}  // namespace

unsigned short ReadStatsPort() {
  const long port = common::GetSettings().ReadInt(kStatsPortKey, STATS_PORT);
  return port >= 1 && port <= 65535 ? static_cast<unsigned short>(port) : STATS_PORT;
}

NetLink::NetLink(NetPaneHost& host, LinkWorkerHooks hooks, LinkTestOverrides overrides)
    : wxFrame(nullptr, wxID_ANY, "Thread Test", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, "frame"),
      m_host(host),
      m_hooks(std::move(hooks)),
      m_overrides(std::move(overrides)),
      m_self(std::make_shared<NetLink*>(this)) {}

NetLink::~NetLink() {
  *m_self = nullptr;
  StopWorker();
  if (m_socket != nullptr) {
    // Destroy closes the socket and stops its notifications; the object itself goes once the
    // events already queued for it are gone.
    m_socket->Destroy();
    m_socket = nullptr;
  }
}

void NetLink::StopWorker() {
  m_stopWorker.store(true);
  common::wakeWaiters();
  JoinThread();
  m_stopWorker.store(false);
}

void NetLink::Start() {
  StopWorker();
  if (m_socket != nullptr) {
    m_socket->Destroy();
    m_connected.store(false);
  }
  // Not the toolkit's normal mode: there a write waits (running a nested event loop, in
  // which the next queued Send would write in the middle of this one) and may still end
  // early. Non-blocking writes with a backlog keep each text whole and the GUI free.
  m_socket = new wxSocketClient(wxSOCKET_NOWAIT);
  if (m_overrides.sendBufferBytes > 0) {
    m_socket->SetInitialSocketBuffers(-1, m_overrides.sendBufferBytes);
  }
  m_socket->SetEventHandler(*this, kSocketId);
  m_socket->SetNotify(kNotifications);
  m_socket->Notify(true);
  if (!StartThread()) platform::debugOutput("NetLink: the worker thread could not start\n");
  Connect();
}

void NetLink::Connect() {
  if (!wxThread::IsMain()) {
    CallAfter([this] { Connect(); });
    return;
  }
  if (m_socket == nullptr || m_connected.load()) return;
  common::Settings& settings = common::GetSettings();
  if (settings.ReadInt(kNetWindowKey, 0) == 0) return;
  const std::string host = settings.ReadString(kStatsHostKey, kDefaultStatsHost);
  if (m_lookupRunning && m_lookupHost == host) {
    // A slow resolver: the lookup under way serves this attempt too, so threads never pile up.
    m_lookupWanted = m_lookupsStarted;
    return;
  }
  StartLookup(host);
}

void NetLink::StartLookup(const std::string& host) {
  const std::uint64_t lookup = ++m_lookupsStarted;
  m_lookupWanted = lookup;
  m_lookupRunning = true;
  m_lookupHost = host;
  HostResolver resolve =
      m_overrides.resolveHost ? m_overrides.resolveHost : HostResolver(lookUpWithSystemResolver);
  try {
    // Detached: the resolver cannot be interrupted, and nobody waits for it, not even the
    // link's end; the address reaches the link only through the GUI thread and m_self.
    std::thread([self = m_self, resolve = std::move(resolve), host, lookup] {
      const std::string address = resolve(host);
      common::runOnGuiThread([&] {
        if (*self != nullptr) {
          (*self)->OnLookupDone(lookup, host, address);
        } else {
          platform::debugOutput("NetLink: the address of " + host + " came after the link ended\n");
        }
      });
    }).detach();
  } catch (const std::system_error&) {
    platform::debugOutput("NetLink: no thread for the host name's lookup\n");
    OnLookupDone(lookup, host, "");
  }
}

void NetLink::OnLookupDone(std::uint64_t lookup, const std::string& host,
                           const std::string& address) {
  if (lookup == m_lookupsStarted) m_lookupRunning = false;
  common::Settings& settings = common::GetSettings();
  if (lookup != m_lookupWanted || settings.ReadInt(kNetWindowKey, 0) == 0 ||
      settings.ReadString(kStatsHostKey, kDefaultStatsHost) != host) {
    platform::debugOutput("NetLink: the address of " + host +
                          " came after the link was turned off or its host changed\n");
    return;
  }
  m_lookupWanted = 0;
  // A connection may have come since: checked again.
  if (m_socket == nullptr || m_connected.load()) return;
  ConnectTo(address);
}

void NetLink::ConnectTo(const std::string& address) {
  EndConnection();
  ++m_connectionNumber;
  m_socket->SetClientData(ConnectionTag());
  // A dotted quad is parsed, never looked up, so nothing here waits for the network.
  wxIPV4address target;
  if (address.empty() || !target.Hostname(wxString::FromUTF8(address)) ||
      !target.Service(ReadStatsPort())) {
    // A name that does not resolve is reported like any other failed attempt.
    PostSocketEvent(wxSOCKET_LOST);
    return;
  }
  if (m_socket->Connect(target, false)) {
    // Connected at once: no notification follows, so make the one the handler expects.
    PostSocketEvent(wxSOCKET_CONNECTION);
  } else if (!m_socket->IsOk() || m_socket->LastError() != wxSOCKET_WOULDBLOCK) {
    PostSocketEvent(wxSOCKET_LOST);
  }
}

void NetLink::PostSocketEvent(int kind) {
  wxSocketEvent event(kSocketId);
  event.m_event = static_cast<wxSocketNotify>(kind);
  event.m_clientData = ConnectionTag();
  event.SetEventObject(m_socket);
  AddPendingEvent(event);
}

void NetLink::Disconnect() {
  if (!wxThread::IsMain()) {
    CallAfter([this] { Disconnect(); });
    return;
  }
  m_lookupWanted = 0;
  if (m_socket == nullptr) return;
  m_socket->Close();
  EndConnection();
  // Events of the closed connection still queued are recognised by their old number.
  ++m_connectionNumber;
  m_socket->SetClientData(ConnectionTag());
}

void NetLink::EndConnection() {
  m_connected.store(false);
  m_carry.clear();
  m_backlog.clear();
  m_backlogStart = 0;
  m_socket->SetNotify(kNotifications);
}

void NetLink::Send(const std::string& text) {
  if (text.empty()) return;
  // Queued even on the GUI thread, so that every text takes its turn in one order.
  CallAfter([this, text] { WriteText(text); });
}

void NetLink::WriteText(const std::string& text) {
  if (!m_connected.load()) return;
  std::string_view rest(text);
  if (m_backlogStart == m_backlog.size()) {
    rest.remove_prefix(WriteSome(rest));
    if (rest.empty() || !m_connected.load()) return;
  } else if (m_backlog.size() - m_backlogStart + rest.size() > kMaxBacklogBytes) {
    char line[96];
    std::snprintf(line, sizeof line, "Send: the server is not reading, %zu bytes dropped\n",
                  rest.size());
    platform::debugOutput(line);
    return;
  }
  m_backlog.append(rest);
  // The socket reports when it can take more; only asked for while there is a backlog.
  m_socket->SetNotify(kNotifications | wxSOCKET_OUTPUT_FLAG);
}

std::size_t NetLink::WriteSome(std::string_view bytes) {
  std::size_t total = 0;
  while (total < bytes.size()) {
    const std::size_t chunk = std::min(bytes.size() - total, kMaxWriteChunk);
    m_socket->Write(bytes.data() + total, static_cast<wxUint32>(chunk));
    const std::size_t written = m_socket->LastWriteCount();
    total += written;
    if (written < chunk) {
      // Full for now, or broken: then its lost notification follows, and nothing more is
      // written meanwhile.
      if (m_socket->Error() && m_socket->LastError() != wxSOCKET_WOULDBLOCK) {
        m_connected.store(false);
      }
      break;
    }
  }
  return total;
}

void NetLink::DrainBacklog() {
  if (!m_connected.load()) return;
  const std::size_t written = WriteSome(std::string_view(m_backlog).substr(m_backlogStart));
  m_backlogStart += written;
  if (!m_connected.load() || m_backlogStart >= m_backlog.size()) {
    m_backlog.clear();
    m_backlogStart = 0;
    m_socket->SetNotify(kNotifications);
  } else if (m_backlogStart > m_backlog.size() / 2) {
    m_backlog.erase(0, m_backlogStart);
    m_backlogStart = 0;
  }
}

void NetLink::ReadInput() {
  m_socket->Read(m_receiveBuffer.data(), static_cast<wxUint32>(m_receiveBuffer.size()));
  const std::size_t count = std::min<std::size_t>(m_socket->LastReadCount(), kReceiveSize);
  if (count == 0) return;
  ReceivedText received = decodeReceived(m_carry, std::string_view(m_receiveBuffer.data(), count));
  m_carry = std::move(received.carry);
  if (!received.text.empty()) m_host.AppendNetText(wxString::FromUTF8(received.text));
}

void NetLink::OnSocketEvent(wxSocketEvent& event) {
  // Events of an earlier connection (closed, or replaced by a newer attempt) only leave
  // their debug line.
  const bool current = m_socket != nullptr && event.GetClientData() == ConnectionTag();
  std::string line = "OnSocketEvent: ";
  switch (event.GetSocketEvent()) {
    case wxSOCKET_INPUT:
      line += "wxSOCKET_INPUT\n";
      if (current) ReadInput();
      break;
    case wxSOCKET_CONNECTION:
      if (current) {
        m_connected.store(true);
        WriteText(common::GetSettings().ReadString(kStatsLoginKey, kDefaultStatsLogin) + "\r\n");
      }
      line += "wxSOCKET_CONNECTION\n";
      if (current) m_host.AppendNetText("Connected to Chipsentinel attempting login\n");
      break;
    case wxSOCKET_LOST:
      line += "wxSOCKET_LOST\n";
      if (current) {
        const std::string rest = flushCarry(m_carry);
        EndConnection();
        if (!rest.empty()) m_host.AppendNetText(wxString::FromUTF8(rest));
        m_host.AppendNetText("Connection failed, retrying in 30 seconds.\n");
      }
      break;
    case wxSOCKET_OUTPUT:
      // Asked for only while a backlog waits: the link's own flow control, not news.
      if (current) DrainBacklog();
      return;
    default: line += "Unexpected event !\n"; break;
  }
  platform::debugOutput(line);
}

int NetLink::Run() {
  for (unsigned long tick = 0;; ++tick) {
    if (common::waitForShutdownOr(m_overrides.tick, [this] { return m_stopWorker.load(); })) {
      return 0;
    }
    if (m_hooks.autoPick && !(m_hooks.watchedWindowValid && m_hooks.watchedWindowValid())) {
      m_hooks.autoPick();
    }
    if (m_hooks.scanTable) m_hooks.scanTable();
    // A connection still being made counts as none: the attempt starts over.
    if (tick % kReconnectTicks == 0 && !m_connected.load()) Connect();
  }
}

void NetLink::OnToggleAdvice() {
  common::Settings& settings = common::GetSettings();
  long value = 0;
  if (settings.ReadInt(kNetWindowKey, 0) == 0) {
    if (!m_host.HasNetPane()) m_host.CreateNetPane();
    value = 1;
  } else {
    if (m_host.HasNetPane()) m_host.DestroyNetPane();
  }
  settings.WriteInt(kNetWindowKey, value);
  m_host.Relayout();
  if (value == 1) {
    Connect();
  } else {
    Disconnect();
  }
}

// clang-format off
wxBEGIN_EVENT_TABLE(NetLink, wxFrame)
  EVT_SOCKET(kSocketId, NetLink::OnSocketEvent)
wxEND_EVENT_TABLE()
// clang-format on

}  // namespace net
