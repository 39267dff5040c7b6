// The long-lived workers' threads: a body (Runnable) and the joinable toolkit thread that runs
// it (RunnerThread). The chat watcher and the stats link are Runnables.
#pragma once

#include <wx/thread.h>

#include <memory>

namespace common {

class Runnable;

// A joinable toolkit thread, default stack size, whose entry returns its Runnable's Run().
class RunnerThread : public wxThread {
 public:
  explicit RunnerThread(Runnable& body) : wxThread(wxTHREAD_JOINABLE), m_body(body) {}

 protected:
  ExitCode Entry() override;

 private:
  Runnable& m_body;
};

// A thread body. StartThread runs Run() on a new RunnerThread; the owner calls JoinThread
// before it destroys anything the thread uses (every wait of a worker ends on shutdown, so
// the join takes milliseconds once shutdown is requested).
class Runnable {
 public:
  virtual ~Runnable();
  // The thread's body; its result is the thread's exit code.
  virtual int Run() = 0;

  // Starts Run() on a new thread, first joining and deleting an earlier thread object.
  // Returns false when the toolkit could not start the thread. Owner's thread.
  bool StartThread();
  // Waits for the thread to end and deletes it; nothing when none was started. Returns the
  // thread's exit code (-1 without a thread). Owner's thread.
  int JoinThread();

 private:
  std::unique_ptr<RunnerThread> m_thread;
};

}  // namespace common
