#include "console/ui/link_thread.h"

#include <QMetaObject>

#include <algorithm>

namespace qlx::ui {

LinkThread::LinkThread(DriveLink& link, QObject* parent) : QThread(parent), link_(link) {
  setObjectName(QStringLiteral("link"));
  start();
}

LinkThread::~LinkThread() { Stop(); }

void LinkThread::Stop() {
  {
    std::lock_guard hold(mutex_);
    if (stopping_ && isFinished()) return;
    stopping_ = true;
    queue_.clear();
  }
  link_.RequestCancel();
  wake_.notify_all();
  wait();
  link_.ClearCancel();
}

bool LinkThread::Post(QObject* context, const QString& key, Work work, Done done) {
  return Queue(context, key, std::move(work), std::move(done), false);
}

bool LinkThread::PostWhenLineFree(QObject* context, const QString& key, Work work, Done done) {
  return Queue(context, key, std::move(work), std::move(done), true);
}

bool LinkThread::Queue(QObject* context, const QString& key, Work work, Done done, bool spare) {
  std::lock_guard hold(mutex_);
  if (stopping_) return false;
  if (!key.isEmpty() && keys_.count(key) > 0) return false;
  if (!key.isEmpty()) keys_.insert(key);
  queue_.push_back(Job{false, spare, key, std::move(work), context, std::move(done)});
  wake_.notify_one();
  return true;
}

void LinkThread::PostUrgent(QObject* context, Work work, Done done) {
  {
    std::lock_guard hold(mutex_);
    if (stopping_) return;
    queue_.push_front(Job{true, false, QString(), std::move(work), context, std::move(done)});
  }
  // A burst, flash download or save in progress gives up the line at its next request.
  link_.RequestCancel();
  wake_.notify_one();
}

bool LinkThread::Pending(const QString& key) const {
  std::lock_guard hold(mutex_);
  return keys_.count(key) > 0;
}

void LinkThread::WaitIdle() {
  std::unique_lock hold(mutex_);
  idle_.wait(hold, [this] { return (queue_.empty() && !running_) || stopping_; });
}

void LinkThread::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock hold(mutex_);
      wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      // The first job that is not spare-time work, else the first that is.
      auto next = std::find_if(queue_.begin(), queue_.end(), [](const Job& j) { return !j.spare; });
      if (next == queue_.end()) next = queue_.begin();
      job = std::move(*next);
      queue_.erase(next);
      running_ = true;
    }
    // The job that asked for the line to be given up has it now; what follows runs normally.
    if (job.urgent) link_.ClearCancel();
    job.work(link_);
    if (job.done && job.context) {
      QMetaObject::invokeMethod(
          job.context.data(),
          [context = job.context, done = std::move(job.done)] {
            if (context) done();
          },
          Qt::QueuedConnection);
    }
    {
      std::lock_guard hold(mutex_);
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
