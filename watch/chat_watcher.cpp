#include "watch/chat_watcher.h"

#include "watch/chat_parser.h"
#include "watch/hand_state.h"

namespace watch {

ChatWatcher* theChatWatcher = nullptr;

ChatWatcher::ChatWatcher(common::TableSink& table)
    : wxFrame(nullptr, wxID_ANY, "Thread Test"), m_table(table) {}

void ChatWatcher::StartWatching() { m_state.Reset(); }

void ChatWatcher::StopWatching() {}

bool ChatWatcher::ParseChatLine(std::string_view line) {
  return watch::ParseChatLine(line, m_state, m_table);
}

double ChatWatcher::Pot() const { return m_state.pot.load(); }

double ChatWatcher::PotAfterRake() const { return watch::PotAfterRake(m_state); }

std::string ChatWatcher::PotOddsText() const { return watch::PotOddsText(m_state); }

}  // namespace watch
