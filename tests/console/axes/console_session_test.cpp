// The link thread and the console session on their own: jobs run in the order asked, a keyed
// job is not queued twice, the emergency stop goes ahead of queued work, a job gets the settings
// as they were when it was asked, and stopping the thread ends a job that waits on a silent
// line at its next wait.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "console/ui/console_session.h"
#include "tests/console/axes/sim_link.h"

namespace qlx {
namespace {

using test::RunUntil;
using test::SimLink;

// Holds the link thread in a job until Release.
class Gate {
 public:
  ui::LinkThread::Work Job() {
    return [this](DriveLink&) {
      std::unique_lock hold(lock_);
      entered_ = true;
      changed_.notify_all();
      changed_.wait(hold, [this] { return open_; });
    };
  }
  void AwaitEntered() {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [this] { return entered_; });
  }
  void Release() {
    std::lock_guard hold(lock_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
};

TEST(LinkThread, RunsJobsInOrderAndAnUrgentOneAheadOfTheQueued) {
  ui::ConsoleSession session;
  QObject context;
  Gate gate;
  std::vector<char> ran;  // written by the link thread only, read once it is idle
  std::vector<char> done;
  ui::LinkThread& thread = session.Thread();
  ASSERT_TRUE(thread.Post(&context, QString(), gate.Job(), [&] { done.push_back('g'); }));
  gate.AwaitEntered();
  for (char name : {'a', 'b', 'c'}) {
    ASSERT_TRUE(thread.Post(
        &context, QString(), [&ran, name](DriveLink&) { ran.push_back(name); },
        [&done, name] { done.push_back(name); }));
  }
  thread.PostUrgent(
      &context, [&ran](DriveLink&) { ran.push_back('!'); }, [&done] { done.push_back('!'); });
  gate.Release();
  thread.WaitIdle();
  EXPECT_EQ(ran, (std::vector<char>{'!', 'a', 'b', 'c'}));
  ASSERT_TRUE(RunUntil([&] { return done.size() == 5; }));
  EXPECT_EQ(done, (std::vector<char>{'g', '!', 'a', 'b', 'c'}));
}

TEST(LinkThread, AKeyedJobIsNotQueuedTwice) {
  ui::ConsoleSession session;
  Gate gate;
  ui::LinkThread& thread = session.Thread();
  ASSERT_TRUE(thread.Post(nullptr, QStringLiteral("tick"), gate.Job()));
  gate.AwaitEntered();
  EXPECT_TRUE(thread.Pending(QStringLiteral("tick")));
  EXPECT_FALSE(thread.Post(nullptr, QStringLiteral("tick"), [](DriveLink&) {}));
  EXPECT_TRUE(thread.Post(nullptr, QStringLiteral("other"), [](DriveLink&) {}));
  gate.Release();
  thread.WaitIdle();
  EXPECT_FALSE(thread.Pending(QStringLiteral("tick")));
  EXPECT_TRUE(thread.Post(nullptr, QStringLiteral("tick"), [](DriveLink&) {}));
  thread.WaitIdle();
}

// The result comes back on the window's thread, and only while the window is there.
TEST(ConsoleSession, CallHandsTheResultBackAndDropsItWhenTheAskerIsGone) {
  ui::ConsoleSession session;
  auto asker = std::make_unique<QObject>();
  int result = 0;
  ASSERT_TRUE(session.Call(
      asker.get(), QString(), [](DriveLink&, const SessionSettings&) { return 42; },
      [&result](int value) { result = value; }));
  ASSERT_TRUE(RunUntil([&] { return result == 42; }));

  Gate gate;
  ASSERT_TRUE(session.Thread().Post(nullptr, QString(), gate.Job()));
  gate.AwaitEntered();
  bool called = false;
  session.Call(
      asker.get(), QString(), [](DriveLink&, const SessionSettings&) { return 1; },
      [&called](int) { called = true; });
  asker.reset();
  gate.Release();
  session.Thread().WaitIdle();
  QCoreApplication::processEvents();
  EXPECT_FALSE(called);
}

// A job runs with the settings of the moment it was asked, whatever the windows change after.
TEST(ConsoleSession, AJobRunsWithTheSettingsAsTheyWereWhenAsked) {
  ui::ConsoleSession session;
  session.SetDriveAddress(7);
  session.SetQueueWriteMode(2);
  Gate gate;
  ASSERT_TRUE(session.Thread().Post(nullptr, QString(), gate.Job()));
  gate.AwaitEntered();
  SessionSettings seen;
  session.Call(nullptr, QString(),
               [&seen](DriveLink&, const SessionSettings& settings) { seen = settings; });
  session.SetDriveAddress(255);
  session.SetQueueWriteMode(1);
  gate.Release();
  session.Thread().WaitIdle();
  EXPECT_EQ(seen.driveAddress, 7);
  EXPECT_EQ(seen.queueWriteMode, 2);
}

// A job that waits on a drive that answers nothing gives up the line as soon as the thread is
// stopped; nothing queued behind it runs, and nothing asked later is queued.
TEST(LinkThread, StopEndsAJobWaitingOnASilentLine) {
  SimLink link({2});  // station 1 answers nothing
  ASSERT_TRUE(link.Opened());
  bool queuedRan = false;
  LinkFailure failure = LinkFailure::None;
  std::mutex lock;
  std::condition_variable started;
  bool waiting = false;
  link.Thread().Post(nullptr, QString(), [&](DriveLink& drive) {
    {
      std::lock_guard hold(lock);
      waiting = true;
      started.notify_all();
    }
    // Reads of a silent station: without a stop, rounds of attempts for seconds.
    while (drive.ReadPair(1, reg::kQlxPeriod, reg::kQlxPeriod) == std::nullopt &&
           drive.LastFailure() != LinkFailure::Cancelled) {
    }
    failure = drive.LastFailure();
  });
  link.Thread().Post(nullptr, QString(), [&queuedRan](DriveLink&) { queuedRan = true; });
  {
    std::unique_lock hold(lock);
    started.wait(hold, [&] { return waiting; });
  }
  link.Session().EndLinkThread();
  EXPECT_EQ(failure, LinkFailure::Cancelled);
  EXPECT_FALSE(queuedRan);
  EXPECT_FALSE(link.Thread().Post(nullptr, QString(), [](DriveLink&) {}));
}

}  // namespace
}  // namespace qlx
