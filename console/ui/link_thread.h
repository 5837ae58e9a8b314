// The windows' link thread: the one thread that talks to the drives. Every exchange of the
// windows runs here, in the order asked, so the port has one user; results go back to the
// thread of the window that asked, so a drive that is slow or silent never stalls a window.
// The ConsoleSession owns it; windows reach it through the session's Call.
//
// Timers keep their intervals; each tick posts a job under a key, and a tick whose previous job
// of the same key still waits or runs is skipped, so a slow line never piles up work. The
// emergency stop goes ahead of everything queued and reaches the line after the exchange in
// progress; a long job (flash download, save to flash) stops at its next request. Work that
// may wait can be posted for the line's spare time (LineTurn), so that it never holds back a
// feed on a line that has little to spare.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>

#include "console/comm/drive_link.h"

namespace qlx::ui {

// Which job goes first when several wait for the line: a job runs only while no job of an
// earlier turn waits; jobs of one turn run in the order asked.
enum class LineTurn {
  InOrder,    // what is asked plainly: feed ticks, commands, the windows' own reads
  AfterFeed,  // bounded work that can wait: the axis network window's monitor
};

class LinkThread : public QThread {
  Q_OBJECT
 public:
  using Work = std::function<void(DriveLink&)>;
  using Done = std::function<void()>;

  // Starts the thread; `link` must outlive it.
  explicit LinkThread(DriveLink& link, QObject* parent = nullptr);
  ~LinkThread() override;

  // Runs what is queued no further, ends the job in progress at its next wait on the line, and
  // ends the thread; later posts are refused. Done again, it does nothing.
  void Stop();

  // Queues `work`; `done` then runs on the thread of `context` (dropped when it is gone by
  // then). With a non-empty `key` nothing is queued while a job of that key waits or runs:
  // false then.
  bool Post(QObject* context, const QString& key, Work work, Done done = {});
  // As Post, in `turn`: jobs of an earlier turn go ahead of it, also those posted later.
  bool PostWhenLineFree(LineTurn turn, QObject* context, const QString& key, Work work,
                        Done done = {});
  // The emergency stop: ahead of all queued work; asks a long job in progress to stop.
  void PostUrgent(QObject* context, Work work, Done done = {});
  // True while a job of `key` waits or runs.
  bool Pending(const QString& key) const;
  // True while a job of `turn` waits to run.
  bool Waiting(LineTurn turn) const;
  // Waits until nothing is queued or running (tests, shutdown).
  void WaitIdle();

 protected:
  void run() override;

 private:
  bool Queue(LineTurn turn, QObject* context, const QString& key, Work work, Done done);

  struct Job {
    bool urgent = false;
    LineTurn turn = LineTurn::InOrder;
    QString key;
    Work work;
    QPointer<QObject> context;
    Done done;
  };

  DriveLink& link_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  std::multiset<QString> keys_;  // of queued and running jobs
  bool running_ = false;
  bool stopping_ = false;
};

}  // namespace qlx::ui
