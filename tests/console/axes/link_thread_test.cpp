// The windows' link thread: the emergency stop goes ahead of everything and cuts a burst of
// points or a flash download short; a silent or vanished drive costs the windows nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "console/axes/axis_network_window.h"
#include "console/axes/control_panel.h"
#include "console/run/flash_downloader.h"
#include "console/run/queue_feeder.h"
#include "console/run/run_state.h"
#include "console/ui/link_thread.h"
#include "console/ui/stream_feed.h"
#include "tests/console/axes/sim_link.h"
#include "tests/support/window_parts.h"

namespace qlx {
namespace {

using test::HeardFrame;
using test::RunUntil;
using test::SimLink;

// The line at its real pace.
sim::BusOptions RealLine() {
  sim::BusOptions options;
  options.eraseDelay = sim::Millis(300);
  return options;
}

// A quiet time after every answer makes a burst of points or a flash download last tens of
// seconds, so the test's Escape surely comes while it runs, however late a busy machine runs
// the test's thread.
void Unhurried(SimLink& link) {
  LinkTiming timing = link.Link().Timing();
  timing.quietGap = std::chrono::milliseconds(200);
  link.Link().SetTiming(timing);
}

std::size_t IndexOf(const std::vector<HeardFrame>& frames, std::uint8_t code) {
  return static_cast<std::size_t>(
      std::find_if(frames.begin(), frames.end(),
                   [code](const HeardFrame& f) { return f.code == code; }) -
      frames.begin());
}

// Escape while a fast-feed burst fills the queue: the stop goes out after the point in
// progress, not after the burst, and the drive stops.
TEST(LinkThread, EscapeCutsABurstShort) {
  SimLink link({1}, RealLine());
  ASSERT_TRUE(link.Opened());
  Unhurried(link);
  ControlPanel panel(link.Session(), nullptr);
  SpeedPositionData data;
  for (int k = 0; k < 200; ++k) {
    data.positions.push_back(k);
    data.speeds.push_back(1);
  }
  link.Thread().Post(nullptr, QStringLiteral("burst"), [data](DriveLink& drive) {
    FeederState state;
    state.streaming = true;
    FastFeedStep(drive, 1, data.positions, data.speeds, state);
  });
  ASSERT_TRUE(RunUntil([&] { return link.Sim().Counters(1).pointsQueued >= 5; }));
  QTest::keyClick(&panel, Qt::Key_Escape);
  ASSERT_TRUE(RunUntil([&] { return link.Sim().Counters(1).emergencyStops == 1; }));
  link.Thread().WaitIdle();
  const auto frames = link.Requests();
  const std::size_t stop = IndexOf(frames, code::kEmergencyStop);
  ASSERT_LT(stop, frames.size());
  EXPECT_LT(link.Sim().Counters(1).pointsQueued, 127u) << "the burst was cut short";
  // After the stop nothing of the burst follows.
  EXPECT_EQ(IndexOf({frames.begin() + static_cast<std::ptrdiff_t>(stop), frames.end()},
                    code::kQueuePoint),
            frames.size() - stop);
}

// A feed tick whose result has not come back yet: the next tick waits for it, also once the job
// itself has run, so that no tick feeds from a queue tail the drive has left behind.
TEST(LinkThread, AFeedTickWaitsForTheResultOfTheOneBefore) {
  SimLink link({1}, RealLine());
  ASSERT_TRUE(link.Opened());
  ui::StreamFeed feed(link.Session(), QStringLiteral("test"), 1);
  SpeedPositionData data;
  for (int k = 0; k < 200; ++k) {
    data.positions.push_back(1);
    data.speeds.push_back(0);
  }
  feed.SetData(0, data);
  feed.SetBatchLimit(0, 8);
  feed.SetStreaming(true);
  ASSERT_TRUE(feed.Tick(0, 1));
  link.Thread().WaitIdle();  // the job ran; its result waits for the event loop
  EXPECT_TRUE(feed.TickPending(0));
  EXPECT_FALSE(feed.Tick(0, 1));
  ASSERT_TRUE(RunUntil([&] { return !feed.TickPending(0); }));
  EXPECT_EQ(*feed.State(0).track.tail,
            static_cast<int>(link.Sim().ReadRegister(1, reg::kQueueTail)));
  // Its result back, the feed goes on from where the drive's queue is.
  EXPECT_TRUE(feed.Tick(0, 1));
  link.Thread().WaitIdle();
  ASSERT_TRUE(RunUntil([&] { return !feed.TickPending(0); }));
  EXPECT_EQ(link.Sim().Counters(1).pointsQueued, 16U);
  EXPECT_EQ(*feed.State(0).track.tail,
            static_cast<int>(link.Sim().ReadRegister(1, reg::kQueueTail)));
}

// Escape during a flash download: the download stops at its next request, then the stop goes
// out; the axis network window's stop goes to every drive.
TEST(LinkThread, EscapeStopsAFlashDownload) {
  SimLink link({1}, RealLine());
  ASSERT_TRUE(link.Opened());
  Unhurried(link);
  AxisNetworkWindow network(link.Session(), nullptr);
  SpeedPositionData data;
  data.headerCount = 2000;
  data.headerPeriod = 10;
  data.positions.assign(2000, 5);
  data.speeds.assign(2000, 1);
  FlashOutcome outcome = FlashOutcome::Done;
  link.Thread().Post(nullptr, QStringLiteral("flash"), [&outcome, data](DriveLink& drive) {
    outcome = FlashDownloader().Download(drive, data, 1).outcome;
  });
  ASSERT_TRUE(RunUntil(
      [&] { return link.Sim().FlashImage(1).size() > 0 && link.Sim().FlashImage(1)[0] == 2000; }));
  QTest::keyClick(&network, Qt::Key_Escape);
  ASSERT_TRUE(RunUntil([&] { return link.Sim().Counters(1).emergencyStops == 1; }));
  link.Thread().WaitIdle();
  EXPECT_EQ(outcome, FlashOutcome::Cancelled);
  const auto frames = link.Requests();
  EXPECT_EQ(frames.back(), (HeardFrame{255, code::kEmergencyStop, 0, 0}));
}

// A drive that answers nothing, and then a port that disappears: the window's timers go on
// ticking (its event loop is never held up) and it shows nothing wrong as right.
TEST(LinkThread, SilentDriveAndVanishedPortLeaveTheWindowsAlive) {
  SimLink link({2});  // nothing at station 1, the link's drive address
  ASSERT_TRUE(link.Opened());
  link.UseConsoleTiming();
  AxisNetworkWindow network(link.Session(), nullptr);
  qlx::test::AxisCheck(network, 1)->setChecked(true);
  QTest::mouseClick(qlx::test::StreamButton(network), Qt::LeftButton);
  int ticks = 0;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&ticks] { ++ticks; });
  probe.start(1);
  ASSERT_TRUE(RunUntil([&] { return ticks >= 200; }));
  EXPECT_EQ(link.Sim().Counters(2).pointsQueued, 0u);
  link.Sim().Stop();
  ticks = 0;
  ASSERT_TRUE(RunUntil([&] { return ticks >= 200; }));
}

// Work posted for the line's spare time (the axis network window's monitor) waits while other
// work waits, also work posted after it: on a line that has little to spare the feed goes first.
// Alone, it runs at once.
TEST(LinkThread, SpareTimeWorkWaitsWhileOtherWorkWaits) {
  DriveLink drive;
  ui::LinkThread thread(drive);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::string> order;  // written on the link thread only
  thread.Post(nullptr, QString(), [released](DriveLink&) { released.wait(); });
  thread.PostWhenLineFree(ui::LineTurn::AfterFeed, nullptr, QStringLiteral("monitor"),
                          [&order](DriveLink&) { order.push_back("monitor"); });
  EXPECT_FALSE(thread.PostWhenLineFree(ui::LineTurn::AfterFeed, nullptr, QStringLiteral("monitor"),
                                       [](DriveLink&) {}))
      << "one monitor read waits at a time";
  thread.Post(nullptr, QStringLiteral("feed.0"),
              [&order](DriveLink&) { order.push_back("feed 0"); });
  thread.Post(nullptr, QStringLiteral("feed.1"),
              [&order](DriveLink&) { order.push_back("feed 1"); });
  EXPECT_TRUE(thread.Waiting(ui::LineTurn::AfterFeed)) << "a trace holds back its readings";
  release.set_value();
  thread.WaitIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"feed 0", "feed 1", "monitor"}));
  EXPECT_FALSE(thread.Waiting(ui::LineTurn::AfterFeed));

  thread.PostWhenLineFree(ui::LineTurn::AfterFeed, nullptr, QStringLiteral("monitor"),
                          [&order](DriveLink&) { order.push_back("monitor alone"); });
  thread.WaitIdle();
  EXPECT_EQ(order.back(), "monitor alone");
  EXPECT_FALSE(thread.Pending(QStringLiteral("monitor")));
}

}  // namespace
}  // namespace qlx
