// ChatWatcher: the owner of the dealer-chat hand state and of the chat reader's thread, a
// hidden frame that the main frame creates once at start-up. The canvas reads its pot figures
// when it paints.
#pragma once

#include <wx/frame.h>

#include <functional>
#include <string>
#include <string_view>

#include "common/pot_figures.h"
#include "common/runner_thread.h"
#include "common/table_sink.h"
#include "watch/card_learner.h"
#include "watch/hand_state.h"

namespace watch {

class ChatWatcher : public wxFrame, public common::Runnable, public common::PotFigures {
 public:
  // Where the new chat text goes (the stats link's Send); called on the reader's thread.
  using SendHook = std::function<void(std::string_view text)>;

  // A hidden frame titled "Thread Test"; the parser's placements and repaints go to `table`,
  // which must outlive the watcher, new chat text to `send`, and each complete line also to
  // `learner` (see TellLearner; nullptr for none, else it must outlive the watcher). GUI
  // thread.
  explicit ChatWatcher(common::TableSink& table, SendHook send = {},
                       CardLearner* learner = nullptr);
  ~ChatWatcher() override;

  // Sets the five values of the hand state to 0 and starts the chat reader's thread, which
  // runs until shutdown. Once per run (an earlier thread is waited for first, which lasts
  // until shutdown). GUI thread.
  void StartWatching();
  // Ends the chat reader's thread and waits for it (shutdown must have been requested).
  // GUI thread.
  void StopWatching();

  // Parses one line of dealer chat into the hand state (see watch::ParseChatLine), for a
  // caller that feeds lines itself. One thread at a time, and never beside a running chat
  // reader: the hand state has one writer.
  bool ParseChatLine(std::string_view line);

  // The reader's thread body (ReadChat): follows the watched window's chat until shutdown;
  // returns 0.
  int Run() override;

  // The hand state's figures, each value read whole. Any thread.
  double Pot() const override;
  double PotAfterRake() const override;
  std::string PotOddsText() const override;

  const HandState& State() const { return m_state; }

 private:
  common::TableSink& m_table;
  SendHook m_send;
  CardLearner* m_learner = nullptr;
  HandState m_state;
};

// The program's chat watcher, set by the main frame when it creates it (before any worker
// starts) and never changed afterwards; nullptr until then.
extern ChatWatcher* theChatWatcher;

}  // namespace watch
