#include "watch/chat_watcher.h"

#include "watch/chat_parser.h"
#include "watch/chat_reader.h"
#include "watch/hand_state.h"
#include "watch/hand_tracker.h"

namespace watch {

ChatWatcher* theChatWatcher = nullptr;

ChatWatcher::ChatWatcher(common::TableSink& table, SendHook send, CardLearner* learner)
    : wxFrame(nullptr, wxID_ANY, "Thread Test"),
      m_table(table),
      m_send(std::move(send)),
      m_learner(learner) {}

ChatWatcher::~ChatWatcher() { StopWatching(); }

void ChatWatcher::StartWatching() {
  // The old thread (if any) ends first, so the reset cannot race a parse.
  JoinThread();
  m_state.Reset();
  StartThread();
}

void ChatWatcher::StopWatching() { JoinThread(); }

int ChatWatcher::Run() {
  HandTracker hand(m_state, m_table);
  ChatReaderOutputs outputs;
  if (m_send) outputs.send = m_send;
  outputs.line = [this, &hand](const ChatLine& line) {
    hand.Take(line);
    // Only complete lines: an unfinished flop line may still lack its last card.
    if (m_learner != nullptr && line.complete) TellLearner(*m_learner, line.text);
  };
  return readChat(systemChatPlatform(), outputs);
}

bool ChatWatcher::ParseChatLine(std::string_view line) {
  return watch::ParseChatLine(line, m_state, m_table);
}

double ChatWatcher::Pot() const { return m_state.pot.load(); }

double ChatWatcher::PotAfterRake() const { return watch::PotAfterRake(m_state); }

std::string ChatWatcher::PotOddsText() const { return watch::PotOddsText(m_state); }

}  // namespace watch
