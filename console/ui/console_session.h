// The console's one session with the drives. It sets up the link library for the program's
// run, owns the link (DriveLink) and the one thread that talks on it (LinkThread), the session's
// settings (the station single-drive windows address, the queue write mode, the feed) and state
// (connected, motor enabled), and the parameter table's kept texts. Every window is handed this
// object. Jobs run on the link thread with a copy of the settings taken when they were asked;
// settings and state are read and changed on the windows' thread only.
//
// Who owns what:
//   ConsoleWindows ──creates──▶ ConsoleSession ──owns──▶ DriveLink, LinkThread (the port's
//   only user), SessionSettings, ParamTexts; ConsoleWindows then creates the windows and hands
//   each the session.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "console/comm/drive_link.h"
#include "console/comm/param_texts.h"
#include "console/comm/session_settings.h"
#include "console/ui/link_thread.h"

namespace qlx::ui {

class ConsoleSession : public QObject {
  Q_OBJECT
 public:
  explicit ConsoleSession(QObject* parent = nullptr);
  // The link thread ends first (its job in progress gives up the line at once), then the port
  // is closed and the library let go.
  ~ConsoleSession() override;
  // Ends the link thread now (the job in progress gives up the line at once); what is asked
  // after this is not run. The windows' owner calls it before the windows go.
  void EndLinkThread();

  const SessionSettings& Settings() const { return settings_; }
  void SetDriveAddress(std::int32_t address);
  void SetQueueWriteMode(int mode) { settings_.queueWriteMode = mode; }
  void SetFeed(FeedMode feed) { settings_.feed = feed; }

  // The parameter window's connect succeeded.
  bool Connected() const { return connected_; }
  void SetConnected(bool connected);
  // Last known enable state of the drive.
  bool MotorEnabled() const { return motorEnabled_; }
  void SetMotorEnabled(bool enabled);

  ParamTexts& Texts() { return texts_; }
  const ParamTexts& Texts() const { return texts_; }

  // The link: only jobs on the link thread talk through it; windows read its counters.
  DriveLink& Link() { return link_; }
  LinkThread& Thread() const { return *thread_; }

  // Runs `work(link, settings)` on the link thread, then `done(result)` on the thread of
  // `context` (dropped when `context` is gone by then). With a non-empty `key` nothing is
  // queued while a job of that key waits or runs: false then.
  template <typename Work, typename Done>
  bool Call(QObject* context, const QString& key, Work work, Done done);
  template <typename Work>
  bool Call(QObject* context, const QString& key, Work work) {
    return Call(context, key, std::move(work), [](auto&&...) {});
  }
  // As Call, in the line's spare time: jobs of an earlier `turn` go ahead of it (LineTurn), so
  // work that can wait (a monitor read) never holds back a feed.
  template <typename Work, typename Done>
  bool CallWhenLineFree(LineTurn turn, QObject* context, const QString& key, Work work, Done done);
  // The emergency stop: ahead of everything queued, and a long job in progress gives up the
  // line at its next wait.
  template <typename Work, typename Done>
  void CallUrgent(QObject* context, Work work, Done done);

 signals:
  void driveAddressChanged(int address);
  void connectedChanged(bool connected);
  void motorEnabledChanged(bool enabled);

 private:
  // Holds the library for the session's life: set up before the link, let go after it.
  struct LibraryUse {
    LibraryUse();
    ~LibraryUse();
    LibraryUse(const LibraryUse&) = delete;
    LibraryUse& operator=(const LibraryUse&) = delete;
  };

  template <typename Work, typename Done>
  std::pair<LinkThread::Work, LinkThread::Done> Job(Work work, Done done) const;

  LibraryUse library_;
  DriveLink link_;
  SessionSettings settings_;
  ParamTexts texts_;
  bool connected_ = false;
  bool motorEnabled_ = false;
  std::unique_ptr<LinkThread> thread_;  // last: it ends before anything it uses
};

template <typename Work, typename Done>
std::pair<LinkThread::Work, LinkThread::Done> ConsoleSession::Job(Work work, Done done) const {
  using Result = std::invoke_result_t<Work&, DriveLink&, const SessionSettings&>;
  if constexpr (std::is_void_v<Result>) {
    return {[work = std::move(work), settings = settings_](DriveLink& link) mutable {
              work(link, settings);
            },
            [done = std::move(done)]() mutable { done(); }};
  } else {
    // The result crosses from the link thread to the window's: the job fills it, the window's
    // part takes it once the job has ended.
    auto result = std::make_shared<std::optional<Result>>();
    return {[result, work = std::move(work), settings = settings_](DriveLink& link) mutable {
              result->emplace(work(link, settings));
            },
            [result, done = std::move(done)]() mutable {
              if (*result) done(std::move(**result));
            }};
  }
}

template <typename Work, typename Done>
bool ConsoleSession::Call(QObject* context, const QString& key, Work work, Done done) {
  auto [job, then] = Job(std::move(work), std::move(done));
  return thread_->Post(context, key, std::move(job), std::move(then));
}

template <typename Work, typename Done>
bool ConsoleSession::CallWhenLineFree(LineTurn turn, QObject* context, const QString& key,
                                      Work work, Done done) {
  auto [job, then] = Job(std::move(work), std::move(done));
  return thread_->PostWhenLineFree(turn, context, key, std::move(job), std::move(then));
}

template <typename Work, typename Done>
void ConsoleSession::CallUrgent(QObject* context, Work work, Done done) {
  auto [job, then] = Job(std::move(work), std::move(done));
  thread_->PostUrgent(context, std::move(job), std::move(then));
}

}  // namespace qlx::ui
