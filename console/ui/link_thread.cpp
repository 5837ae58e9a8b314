/*
 * Runs posted jobs one at a time on a single thread that alone uses the DriveLink. Post and
 * PostWhenLineFree go through Queue, which keeps a job's key in keys_ until run() has finished it;
 * PostUrgent pushes to the front and asks the link to cancel. run() waits on wake_, takes the
 * first job of the earliest turn, runs its work outside the lock, sends its done to the context's
 * thread, then releases the key and signals idle_. The destructor calls Stop, so the thread has
 * ended before the link may go.
 */
#include "console/ui/link_thread.h"

#include <QMetaObject>

#include <algorithm>

namespace qlx::ui {

LinkThread::LinkThread(DriveLink& link, QObject* parent) : QThread(parent), link_(link) {
  setObjectName(QStringLiteral("link"));
  // run() starts at once; every member it uses is already built by this point.
  start();
}

LinkThread::~LinkThread() { Stop(); }

void LinkThread::Stop() {
  {
    std::lock_guard hold(mutex_);
    // A second Stop after the thread has ended returns here; while stopping_ is set but the thread
    // still runs, it goes through the steps again.
    if (stopping_ && isFinished()) return;
    stopping_ = true;
    // Queued jobs are dropped without running, and their done callbacks never run.
    queue_.clear();
  }
  // Cancel makes the job in progress give up at its next request so that wait() below returns;
  // ClearCancel afterwards leaves the link usable again.
  link_.RequestCancel();
  wake_.notify_all();
  wait();
  link_.ClearCancel();
}

bool LinkThread::Post(QObject* context, const QString& key, Work work, Done done) {
  return Queue(LineTurn::InOrder, context, key, std::move(work), std::move(done));
}

bool LinkThread::PostWhenLineFree(LineTurn turn, QObject* context, const QString& key, Work work,
                                  Done done) {
  return Queue(turn, context, key, std::move(work), std::move(done));
}

bool LinkThread::Queue(LineTurn turn, QObject* context, const QString& key, Work work, Done done) {
  std::lock_guard hold(mutex_);
  if (stopping_) return false;
  // A key already present refuses the job, e.g. a feed tick while the last tick of that key still
  // waits or runs; an empty key is never refused.
  if (!key.isEmpty() && keys_.count(key) > 0) return false;
  if (!key.isEmpty()) keys_.insert(key);
  queue_.push_back(Job{false, turn, key, std::move(work), context, std::move(done)});
  wake_.notify_one();
  return true;
}

void LinkThread::PostUrgent(QObject* context, Work work, Done done) {
  {
    std::lock_guard hold(mutex_);
    if (stopping_) return;
    // Unkeyed, so never refused as a duplicate; being first and InOrder, the earliest turn, run()
    // picks it next.
    queue_.push_front(
        Job{true, LineTurn::InOrder, QString(), std::move(work), context, std::move(done)});
  }
  // A burst, flash download or save in progress gives up the line at its next request.
  link_.RequestCancel();
  wake_.notify_one();
}

bool LinkThread::Pending(const QString& key) const {
  std::lock_guard hold(mutex_);
  return keys_.count(key) > 0;
}

bool LinkThread::Waiting(LineTurn turn) const {
  std::lock_guard hold(mutex_);
  return std::any_of(queue_.begin(), queue_.end(), [turn](const Job& j) { return j.turn == turn; });
}

void LinkThread::WaitIdle() {
  std::unique_lock hold(mutex_);
  // Also returns once stopping, so no waiter hangs after Stop.
  idle_.wait(hold, [this] { return (queue_.empty() && !running_) || stopping_; });
}

void LinkThread::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock hold(mutex_);
      wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      // The first job of the earliest turn that waits.
      auto next = std::min_element(queue_.begin(), queue_.end(),
                                   [](const Job& a, const Job& b) { return a.turn < b.turn; });
      job = std::move(*next);
      queue_.erase(next);
      running_ = true;
    }
    // The job that asked for the line to be given up has it now; what follows runs normally.
    if (job.urgent) link_.ClearCancel();
    // Runs without the lock, so posts, Pending and Waiting from other threads go on while the line
    // is busy.
    job.work(link_);
    if (job.done && job.context) {
      // done goes through the context's event loop; the QPointer is checked again there, since the
      // context may be destroyed before the queued call runs.
      QMetaObject::invokeMethod(
          job.context.data(),
          [context = job.context, done = std::move(job.done)] {
            if (context) done();
          },
          Qt::QueuedConnection);
    }
    {
      std::lock_guard hold(mutex_);
      // The key is released only after the work, so Pending stays true for the whole run; one
      // multiset entry is erased per job.
      if (!job.key.isEmpty()) {
        const auto found = keys_.find(job.key);
        if (found != keys_.end()) keys_.erase(found);
      }
      running_ = false;
    }
    idle_.notify_all();
  }
  {
    std::lock_guard hold(mutex_);
    running_ = false;
  }
  idle_.notify_all();
}

}  // namespace qlx::ui
