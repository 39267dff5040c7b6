#include "common/runner_thread.h"

#include <cstdint>

namespace common {

wxThread::ExitCode RunnerThread::Entry() {
  return reinterpret_cast<ExitCode>(static_cast<std::intptr_t>(m_body.Run()));
}

Runnable::~Runnable() {
  // A thread still running would use a destroyed body; owners join first, this is the net.
  JoinThread();
}

bool Runnable::StartThread() {
  JoinThread();
  auto thread = std::make_unique<RunnerThread>(*this);
  if (thread->Run() != wxTHREAD_NO_ERROR) return false;
  m_thread = std::move(thread);
  return true;
}

int Runnable::JoinThread() {
  if (!m_thread) return -1;
  const wxThread::ExitCode code = m_thread->Wait();
  m_thread.reset();
  return static_cast<int>(reinterpret_cast<std::intptr_t>(code));
}

}  // namespace common
