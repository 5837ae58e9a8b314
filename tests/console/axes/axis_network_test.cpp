#include <gtest/gtest.h>

#include <QChart>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <map>

#include "common/protocol/drive_protocol.h"
#include "common/rgb_qcolor.h"
#include "console/axes/axis_network_window.h"
#include "console/axes/control_panel.h"
#include "console/comm/drive_link.h"
#include "console/comm/words.h"
#include "console/run/run_state.h"
#include "console/ui/dialog_hooks.h"
#include "tests/console/axes/sim_link.h"
#include "tests/support/window_parts.h"
#include "widgets/curve/colour_label.h"

namespace qlx {
namespace {

using test::HeardFrame;
using test::RunUntil;
using test::SimLink;

struct Trajectory {
  std::vector<std::int32_t> positions, speeds;
};

// Three different files, different lengths, so a mix-up between axes shows.
const std::map<int, Trajectory> kFiles = {
    {1, {{11, 12, 13, 14, 15, 16, 17}, {1, 2, 3, 4, 5, 6, 7}}},
    {2, {{-21, -22, -23, -24, -25}, {-1, -2, -3, -4, -5}}},
    {3, {{301, 302, 303, 304, 305, 306}, {31, 32, 33, 34, 35, 36}}},
};

// What the main window does when the user picks Run from the menu the window asked for.
void RunFromMenu(AxisNetworkWindow& window, SimLink& link) {
  QObject::connect(&window, &AxisNetworkWindow::runStateMenuRequested, &window, [&link] {
    link.Thread().Post(nullptr, QString(), [](DriveLink& drive) {
      WriteRunState(drive, kBroadcastAddress, RunState::Run);
    });
    link.Thread().WaitIdle();
  });
}

class AxisNetworkStreaming : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(link_.Opened());
    for (const auto& [axis, file] : kFiles) {
      paths_[axis] = link_.WriteTrajectory("axis" + std::to_string(axis) + ".txt", file.positions,
                                           file.speeds);
    }
    ui::DialogHooks hooks;
    hooks.askOpenFile = [this](QWidget*, const QString&) {
      return QString::fromStdString(paths_.at(nextFileFor_));
    };
    window_.SetHooks(hooks);
    RunFromMenu(window_, link_);
  }

  void LoadAndSelect(int axis) {
    nextFileFor_ = axis;
    QTest::mouseClick(qlx::test::AxisFileButton(window_, axis), Qt::LeftButton);
    qlx::test::AxisCheck(window_, axis)->setChecked(true);
  }

  std::uint64_t Consumed(int station) { return link_.Sim().Consumed(station).count; }
  std::uint64_t Queued(int station) { return link_.Sim().Counters(station).pointsQueued; }

  SimLink link_;
  AxisNetworkWindow window_{link_.Session(), nullptr};
  std::map<int, std::string> paths_;
  int nextFileFor_ = 1;
};

TEST_F(AxisNetworkStreaming, EachDriveConsumesItsOwnFileInOrder) {
  for (int axis = 1; axis <= 3; ++axis) LoadAndSelect(axis);
  QTest::mouseClick(qlx::test::RunButton(window_), Qt::LeftButton);
  EXPECT_EQ(link_.Session().Settings().driveAddress, 1) << "the console's drive address stays";
  for (int station = 1; station <= 3; ++station) {
    EXPECT_EQ(link_.Sim().ReadRegister(station, reg::kStartStop), 1) << "Run reached every drive";
  }

  QTest::mouseClick(qlx::test::StreamButton(window_), Qt::LeftButton);
  EXPECT_EQ(qlx::test::StreamButton(window_)->text(), QString::fromUtf8("实时数据停止"));
  // Twice round each file and one more, so the wrap to the first point is seen too.
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& [axis, file] : kFiles) {
      if (Consumed(axis) < 2 * file.positions.size() + 1) return false;
    }
    return true;
  }));
  QTest::mouseClick(qlx::test::StreamButton(window_), Qt::LeftButton);
  EXPECT_EQ(qlx::test::StreamButton(window_)->text(), QString::fromUtf8("实时数据发送"));

  for (const auto& [axis, file] : kFiles) {
    const auto consumed = link_.Sim().Consumed(axis);
    ASSERT_TRUE(consumed.complete);
    for (std::size_t i = 0; i < consumed.points.size(); ++i) {
      const std::size_t j = i % file.positions.size();
      ASSERT_EQ(consumed.points[i].position, file.positions[j])
          << "axis " << axis << " point " << i;
      ASSERT_EQ(consumed.points[i].speed, file.speeds[j]) << "axis " << axis << " point " << i;
    }
  }
  // Nothing of axes 4 to 10 went out: they were not selected.
  for (const HeardFrame& frame : link_.Requests()) {
    if (frame.code == code::kQueuePoint) {
      ASSERT_LE(frame.address, 3) << "point to a drive not selected";
    }
  }
  // The monitors keep the grid and the chart going after the stop.
  for (int axis = 1; axis <= 3; ++axis) {
    EXPECT_FALSE(window_.FeedTimerActive(axis));
    EXPECT_TRUE(window_.MonitorTimerActive(axis));
  }
  for (int axis = 4; axis <= 10; ++axis) EXPECT_FALSE(window_.MonitorTimerActive(axis));
  ASSERT_TRUE(RunUntil([&] {
    return qlx::test::AxisSeries(window_, 3)->count() == AxisNetworkWindow::kChartSamples;
  }));
  EXPECT_TRUE(qlx::test::AxisSeries(window_, 3)->isVisible());
  EXPECT_EQ(qlx::test::AxisSeries(window_, 3)->pen().color(), ToQColor(axes::AxisColour(3)));
  // Station 3 has gone through its whole file at least twice: its set position is in the grid.
  ASSERT_TRUE(RunUntil([&] {
    return qlx::test::ValueGrid(window_)
               ->item(3, AxisNetworkWindow::kColSetPosition)
               ->text()
               .toInt() > 3000;
  }));
  EXPECT_FALSE(
      qlx::test::ValueGrid(window_)->item(3, AxisNetworkWindow::kColQueueState)->text().isEmpty());
}

TEST_F(AxisNetworkStreaming, UncheckingAnAxisStopsFeedingItAndHidesItsLine) {
  for (int axis = 1; axis <= 3; ++axis) LoadAndSelect(axis);
  QTest::mouseClick(qlx::test::StreamButton(window_), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return Queued(1) >= 3 && Queued(2) >= 3 && Queued(3) >= 3; }));

  qlx::test::AxisCheck(window_, 2)->setChecked(false);
  const std::uint64_t frozen = Queued(2);
  const std::uint64_t start1 = Queued(1), start3 = Queued(3);
  ASSERT_TRUE(RunUntil([&] { return Queued(1) >= start1 + 10 && Queued(3) >= start3 + 10; }));
  EXPECT_EQ(Queued(2), frozen);
  ASSERT_TRUE(RunUntil([&] { return !qlx::test::AxisSeries(window_, 2)->isVisible(); }));
  EXPECT_TRUE(window_.MonitorTimerActive(2)) << "its monitor goes on";
  EXPECT_TRUE(qlx::test::AxisSeries(window_, 1)->isVisible());

  // Checked again, it picks up where it stopped.
  const std::int32_t lastSent =
      qlx::test::ValueGrid(window_)->item(2, AxisNetworkWindow::kColSentPosition)->text().toInt();
  qlx::test::AxisCheck(window_, 2)->setChecked(true);
  ASSERT_TRUE(RunUntil([&] { return Queued(2) > frozen; }));
  const auto& positions = kFiles.at(2).positions;
  const auto it = std::find(positions.begin(), positions.end(), lastSent);
  ASSERT_NE(it, positions.end());
  const std::size_t next =
      (static_cast<std::size_t>(it - positions.begin()) + 1) % positions.size();
  const auto points = test::WithCodes(link_.Requests(), {code::kQueuePoint});
  std::vector<HeardFrame> toTwo;
  for (const HeardFrame& frame : points) {
    if (frame.address == 2) toTwo.push_back(frame);
  }
  ASSERT_GT(toTwo.size(), frozen);
  EXPECT_EQ(static_cast<std::int16_t>(toTwo[frozen].word1), positions[next]);
}

// A ticked axis without a file of its own is not streamed (once it streamed points of 0), and
// the status bar names it while streaming is on; a file loaded later is streamed at once.
TEST_F(AxisNetworkStreaming, AnAxisWithoutAFileIsNotStreamedAndNamed) {
  LoadAndSelect(1);
  for (int axis : {2, 3}) qlx::test::AxisCheck(window_, axis)->setChecked(true);
  auto* note = window_.findChild<QLabel*>(QStringLiteral("streamNote"));
  ASSERT_NE(note, nullptr);
  window_.show();
  EXPECT_FALSE(note->isVisible());
  QTest::mouseClick(qlx::test::StreamButton(window_), Qt::LeftButton);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), QString::fromUtf8("未载入文件的轴不发送：轴2、3"));
  ASSERT_TRUE(RunUntil([&] { return Queued(1) >= 10; }));
  EXPECT_EQ(Queued(2), 0u);
  EXPECT_EQ(Queued(3), 0u);
  for (const HeardFrame& frame : test::WithCodes(link_.Requests(), {code::kQueuePoint})) {
    ASSERT_EQ(frame.address, 1) << "a point to an axis without a file";
  }

  nextFileFor_ = 2;
  QTest::mouseClick(qlx::test::AxisFileButton(window_, 2), Qt::LeftButton);
  EXPECT_EQ(note->text(), QString::fromUtf8("未载入文件的轴不发送：轴3"));
  ASSERT_TRUE(RunUntil([&] { return Queued(2) >= 3; }));
  qlx::test::AxisCheck(window_, 3)->setChecked(false);
  EXPECT_FALSE(note->isVisible());
  qlx::test::AxisCheck(window_, 3)->setChecked(true);
  EXPECT_TRUE(note->isVisible());
  QTest::mouseClick(qlx::test::StreamButton(window_), Qt::LeftButton);
  EXPECT_FALSE(note->isVisible());
  EXPECT_EQ(Queued(3), 0u);
}

// The feed and the monitor ask each axis's own drive and no other: a console addressing a drive
// that is not on the bus (once every tick probed it first and so did nothing) still streams and
// shows every axis.
TEST_F(AxisNetworkStreaming, TicksDoNotProbeTheConsolesDrive) {
  link_.Session().SetDriveAddress(7);
  for (int axis = 1; axis <= 2; ++axis) LoadAndSelect(axis);
  QTest::mouseClick(qlx::test::StreamButton(window_), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] {
    return Queued(1) >= 10 && Queued(2) >= 10 &&
           !qlx::test::ValueGrid(window_)
                ->item(2, AxisNetworkWindow::kColActualSpeed)
                ->text()
                .isEmpty();
  }));
  QTest::mouseClick(qlx::test::StreamButton(window_), Qt::LeftButton);
  for (const HeardFrame& frame : link_.Requests()) {
    ASSERT_NE(frame.address, 7) << "a tick asked the console's drive";
  }
}

// Every axis read every 100 ms would ask more of a shared line than it carries: each monitor
// tick reads one axis, the selected axes in turn.
TEST_F(AxisNetworkStreaming, TheMonitorReadsTheAxesInTurn) {
  for (int axis = 1; axis <= 3; ++axis) LoadAndSelect(axis);
  QTest::mouseClick(qlx::test::StreamButton(window_), Qt::LeftButton);
  // One read of the set speed a monitor read: its turns.
  const auto turns = [&] { return test::WithCodes(link_.Requests(), {code::kReadSetSpeed}); };
  ASSERT_TRUE(RunUntil([&] { return turns().size() >= 7; }));
  qlx::test::AxisCheck(window_, 2)->setChecked(false);
  // Every read asked until now has gone out: the turns from here on are those without axis 2.
  const std::size_t before = test::WithCodes(link_.AllRequests(), {code::kReadSetSpeed}).size();
  ASSERT_TRUE(RunUntil([&] { return turns().size() >= before + 4; }));
  QTest::mouseClick(qlx::test::StreamButton(window_), Qt::LeftButton);

  const auto read = turns();
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(read[i].address, i % 3 + 1) << "turn " << i;
  }
  std::vector<int> later;
  for (std::size_t i = before; i < read.size(); ++i) later.push_back(read[i].address);
  EXPECT_EQ(std::count(later.begin(), later.end(), 2), 0);
  EXPECT_GE(std::count(later.begin(), later.end(), 1), 2);
  EXPECT_GE(std::count(later.begin(), later.end(), 3), 2);
  EXPECT_TRUE(test::WithCodes(link_.Requests(), {code::kProbe}).empty()) << "no tick probes";
}

TEST_F(AxisNetworkStreaming, SwitchingTo7C7DChangesTheNextPointsFrames) {
  // Positions beyond 16 bits: 0x7A carries only their low word, the pair carries all of them.
  const std::vector<std::int32_t> positions{70000, 70001, 70002, 70003};
  const std::vector<std::int32_t> speeds{5, 6, 7, 8};
  paths_[1] = link_.WriteTrajectory("wide.txt", positions, speeds);
  LoadAndSelect(1);
  ControlPanel panel(link_.Session(), nullptr);
  QTest::mouseClick(qlx::test::StreamButton(window_), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return Queued(1) >= 3; }));

  // Marked before the click: a burst on its way may send a 0x7C just after the click and before a
  // later mark, which would then hear its 0x7D first.
  const std::size_t mark = link_.Mark();
  QTest::mouseClick(panel.findChild<QRadioButton*>(QStringLiteral("queueWrite7C7D")),
                    Qt::LeftButton);
  // A tick takes the mode as it is when it starts: the burst under way ends as it began.
  ASSERT_TRUE(RunUntil([&] {
    return test::WithCodes(link_.RequestsSince(mark), {code::kQueuePointSpeed}).size() >= 3;
  }));
  QTest::mouseClick(qlx::test::StreamButton(window_), Qt::LeftButton);

  const auto earlier = test::WithCodes(link_.Requests(), {code::kQueuePoint});
  ASSERT_FALSE(earlier.empty());
  const auto lastLow = earlier.back().word1;  // low word of the last point sent with 0x7A
  std::size_t last = 0;
  while (last < positions.size() && LowWord(positions[last]) != lastLow) ++last;
  ASSERT_LT(last, positions.size());

  auto after =
      test::WithCodes(link_.RequestsSince(mark),
                      {code::kQueuePoint, code::kQueuePointPosition, code::kQueuePointSpeed});
  // The points of the tick under way when the mode changed still go out as 0x7A; from the first
  // pair on, none does.
  while (!after.empty() && after.front().code == code::kQueuePoint) after.erase(after.begin());
  ASSERT_GE(after.size(), 2u);
  EXPECT_TRUE(test::WithCodes(after, {code::kQueuePoint}).empty());
  const std::int32_t next = positions[(last + 1) % positions.size()];
  const std::int32_t nextSpeed = speeds[(last + 1) % positions.size()];
  EXPECT_EQ(after[0], (HeardFrame{1, code::kQueuePointPosition, SplitWords(next).high,
                                  SplitWords(next).low}));
  EXPECT_EQ(after[1],
            (HeardFrame{1, code::kQueuePointSpeed, static_cast<std::uint16_t>(nextSpeed), 0}));
  const auto queued = link_.Sim().QueueContents(1);
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(queued.back().position / 10000, 7) << "the whole position arrived";
}

// Before a start the window says when the chosen periods need more of the line than it
// carries, with the figures: the periods as the drives have them (the files say 10 ms), against
// the rate the line's answers show. The user may still start.
TEST(AxisNetwork, SaysBeforeAStartWhenTheLineCannotCarryThePeriods) {
  const struct {
    const char* what;
    std::uint32_t baud;
    int axes;
    int drivePeriodMs;
    const char* demand;  // the note's figures for the feed and the monitor; null: no note
    const char* end;
  } cases[] = {
      {"3 x 10 ms at 9600 baud", 9600, 3, 10, "送点309次，监视60次", "驱动器队列会断流。"},
      {"1 x 50 ms at 9600 baud", 9600, 1, 50, "送点21次，监视60次", "各轴的监视值刷新会变慢。"},
      {"3 x 1000 ms at 9600 baud", 9600, 3, 1000, "送点3次，监视60次", "各轴的监视值刷新会变慢。"},
      {"1 x 100 ms at 115200 baud", 115200, 1, 100, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::BusOptions options;
    options.timing.baud = c.baud;
    SimLink link({1, 2, 3}, options);
    ASSERT_TRUE(link.Opened());
    for (std::uint8_t station = 1; station <= 3; ++station) {
      link.Sim().WriteRegister(station, reg::kQlxPeriod,
                               static_cast<std::uint16_t>(c.drivePeriodMs));
    }
    const std::string file = link.WriteTrajectory("axis.txt", {1, 2, 3}, {1, 1, 1});
    AxisNetworkWindow window(link.Session(), nullptr);
    ui::DialogHooks hooks;
    hooks.askOpenFile = [&file](QWidget*, const QString&) { return QString::fromStdString(file); };
    window.SetHooks(hooks);
    window.show();
    auto* note = window.findChild<QLabel*>(QStringLiteral("budgetNote"));
    ASSERT_NE(note, nullptr);
    for (int axis = 1; axis <= c.axes; ++axis) {
      QTest::mouseClick(qlx::test::AxisFileButton(window, axis), Qt::LeftButton);
      qlx::test::AxisCheck(window, axis)->setChecked(true);
    }
    if (c.demand) {
      ASSERT_TRUE(RunUntil([&] {
        return note->isVisible() && note->text().contains(QString::fromUtf8(c.demand));
      })) << note->text().toStdString();
      EXPECT_TRUE(note->text().endsWith(QString::fromUtf8(c.end))) << note->text().toStdString();
      // The line's rate is the one its answers showed, not the 592 of 115200 baud the session
      // would assume without them.
      const QRegularExpressionMatch rate =
          QRegularExpression(QString::fromUtf8("线路每秒约能(\\d+)次")).match(note->text());
      ASSERT_TRUE(rate.hasMatch()) << note->text().toStdString();
      EXPECT_LE(rate.captured(1).toInt(), 60);
    } else {
      link.Settle();
      // On a machine busy enough to slow the line's answers below even this need (10 points
      // and the monitor's 60 a second), the note is right to show: its figures must say so.
      if (note->isVisible()) {
        const QRegularExpressionMatch rate =
            QRegularExpression(QString::fromUtf8("线路每秒约能(\\d+)次")).match(note->text());
        ASSERT_TRUE(rate.hasMatch()) << note->text().toStdString();
        EXPECT_LE(rate.captured(1).toInt(), 71) << note->text().toStdString();
      }
    }
    QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
    EXPECT_TRUE(window.Streaming());
    QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  }
}

TEST(AxisNetwork, OffersTenAxesInTheirColoursAndTheGrid) {
  ui::ConsoleSession session;
  AxisNetworkWindow window(session, nullptr);
  window.show();
  for (int axis = 1; axis <= 10; ++axis) {
    EXPECT_EQ(qlx::test::AxisCheck(window, axis)->text(), QString::fromUtf8("轴%1").arg(axis));
    EXPECT_TRUE(qlx::test::AxisCheck(window, axis)->isVisible() &&
                qlx::test::AxisCheck(window, axis)->isEnabled());
    EXPECT_FALSE(qlx::test::AxisCheck(window, axis)->isChecked());
    EXPECT_TRUE(qlx::test::AxisFileButton(window, axis)->isVisible());
    EXPECT_EQ(qlx::test::AxisFileButton(window, axis)->text(), QStringLiteral(".."));
    EXPECT_EQ(qlx::test::AxisSwatch(window, axis)->BkColor(), ToQColor(axes::AxisColour(axis)));
    EXPECT_EQ(qlx::test::AxisSeries(window, axis)->pen().color(), ToQColor(axes::AxisColour(axis)));
    EXPECT_TRUE(window.AxisData(axis).positions.empty()) << "no file, nothing to stream";
  }
  EXPECT_EQ(axes::AxisColour(1), (Rgb{24, 72, 0}));
  EXPECT_EQ(axes::AxisColour(10), (Rgb{78, 77, 73}));

  QTableWidget* grid = qlx::test::ValueGrid(window);
  ASSERT_EQ(grid->rowCount(), 11);
  ASSERT_EQ(grid->columnCount(), 11);
  const char* headers[] = {"ID",       "设定位置", "实际位置", "设定速度", "实际速度", "发送位置",
                           "发送速度", "队列头",   "队列尾",   "队列总数", "队列状态"};
  for (int column = 0; column < 11; ++column) {
    EXPECT_EQ(grid->item(0, column)->text(), QString::fromUtf8(headers[column]));
    EXPECT_EQ(grid->item(0, column)->background().color(), QColor(160, 160, 160));
  }
  for (int row = 1; row <= 10; ++row) {
    EXPECT_EQ(grid->item(row, 0)->text(), QString::number(row));
    EXPECT_EQ(grid->item(row, 0)->background().color(), QColor(200, 200, 240));
  }
  EXPECT_EQ(qlx::test::PositionView(window)->chart()->series().size(), 10);
}

TEST(AxisNetwork, EscapeStopsEveryDriveWithoutAskingAndCloseHandsTheTimersBack) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  link.Session().SetDriveAddress(
      7);  // even a silent drive at DriveAddress does not hold the stop back
  AxisNetworkWindow window(link.Session(), nullptr);
  window.show();
  QTest::keyClick(&window, Qt::Key_Escape);
  QTest::keyClick(&window, Qt::Key_Enter);
  EXPECT_EQ(link.AllRequests(), (std::vector<HeardFrame>{{255, code::kEmergencyStop, 0, 0}}));

  link.Session().SetDriveAddress(1);
  const std::string file = link.WriteTrajectory("axis1.txt", {1, 2, 3}, {1, 1, 1});
  ui::DialogHooks hooks;
  hooks.askOpenFile = [&file](QWidget*, const QString&) { return QString::fromStdString(file); };
  window.SetHooks(hooks);
  QTest::mouseClick(qlx::test::AxisFileButton(window, 1), Qt::LeftButton);
  qlx::test::AxisCheck(window, 1)->setChecked(true);
  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  QSignalSpy restart(&window, &AxisNetworkWindow::lineHandedBack);
  window.close();
  EXPECT_EQ(restart.count(), 1);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.FeedTimerActive(1)) << "streaming goes on while hidden";
  const std::uint64_t queued = link.Sim().Counters(1).pointsQueued;
  ASSERT_TRUE(RunUntil([&] { return link.Sim().Counters(1).pointsQueued > queued + 2; }));
}

}  // namespace
}  // namespace qlx
