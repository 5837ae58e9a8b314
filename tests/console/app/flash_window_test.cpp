// The flash download from the main window: on a worker thread, with a progress bar, ending
// with the status texts of the download; Escape stops it and then stops the drive.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <future>

#include "console/main/flash_download_job.h"
#include "console/main/main_window.h"
#include "console/run/flash_image.h"
#include "console/run/speed_position_file.h"
#include "console/ui/link_thread.h"
#include "tests/console/app/window_fixture.h"
#include "tests/support/window_parts.h"

namespace qlx::test {
namespace {

class FlashWindowTest : public ::testing::Test {
 protected:
  ConsoleEnvironment environment_;
};

TEST_F(FlashWindowTest, DownloadEndsWithDoneAndTheDriveHoldsTheImage) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  const auto file = environment_.WriteFile(
      "flash.txt", TrajectoryText(4, 10, {{100, 5}, {-2, 7}, {70000, 1}, {3, -4}}));
  session.Load(file);
  ASSERT_TRUE(session.Connect());

  const qsizetype messagesBefore = environment_.messages.size();
  QSignalSpy finished(&window, &MainWindow::flashDownloadFinished);
  auto* job = window.findChild<ui::FlashDownloadJob*>();
  ASSERT_NE(job, nullptr);
  QSignalSpy texts(job, &ui::FlashDownloadJob::statusChanged);
  // A job of the test's own holds the link thread, so the download is surely still to come
  // while the test looks at it and presses the button again.
  std::promise<void> release;
  window.Session().Thread().Post(
      nullptr, QString(),
      [held = release.get_future().share()](DriveLink&) { (void)held.wait_for(kHangLimit); });
  window.findChild<QPushButton*>(QStringLiteral("flashButton"))->click();
  EXPECT_TRUE(Part<QProgressBar>(window, QStringLiteral("progressBar"))->isVisible());
  EXPECT_TRUE(window.Session().Thread().Pending(QStringLiteral("flash")));
  window.findChild<QPushButton*>(QStringLiteral("flashButton"))
      ->click();  // a second press while one is under way does nothing
  release.set_value();

  ASSERT_TRUE(RunUntil([&] { return finished.count() == 1; }));
  EXPECT_TRUE(finished.at(0).at(0).toBool());
  QStringList shown;
  for (const QList<QVariant>& text : texts) shown << text.at(1).toString();
  EXPECT_TRUE(shown.contains("正在下载数据......")) << shown.join(", ").toStdString();
  EXPECT_EQ(session.Part(5), "完成");
  EXPECT_EQ(session.PartColour(5), QColor(0, 255, 0));
  EXPECT_FALSE(Part<QProgressBar>(window, QStringLiteral("progressBar"))->isVisible());
  EXPECT_EQ(environment_.messages.size(), messagesBefore);

  SpeedPositionData data;
  ASSERT_TRUE(ReadSpeedPositionFile(file, data));
  std::vector<std::uint16_t> expected;
  for (std::uint32_t word : BuildFlashImage(data)) expected.push_back(FlashWireWord(word));
  const std::vector<std::uint16_t> image = session.Bus().FlashImage(1);
  ASSERT_GE(image.size(), expected.size());
  EXPECT_EQ(std::vector<std::uint16_t>(image.begin(), image.begin() + expected.size()), expected);
  // The timers run again once the line is free, and the second press left nothing behind.
  EXPECT_TRUE(MainTimer(window, "monitorTimer")->isActive());
  session.Settle();
  EXPECT_FALSE(window.Session().Thread().Pending(QStringLiteral("flash")));
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(FlashWindowTest, EscapeStopsTheDownloadThenTheDrive) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  session.Load(environment_.WriteFile("long.txt", RampText(3000)));
  ASSERT_TRUE(session.Connect());
  window.stopMainTimers();

  QSignalSpy finished(&window, &MainWindow::flashDownloadFinished);
  auto* job = window.findChild<ui::FlashDownloadJob*>();
  ASSERT_NE(job, nullptr);
  QSignalSpy texts(job, &ui::FlashDownloadJob::statusChanged);
  window.findChild<QPushButton*>(QStringLiteral("flashButton"))->click();
  const auto* progress = Part<QProgressBar>(window, QStringLiteral("progressBar"));
  ASSERT_TRUE(RunUntil([&] { return progress->value() > 10; }));
  QTest::keyClick(window.findChild<QPushButton*>(QStringLiteral("loadButton")), Qt::Key_Escape);
  ASSERT_TRUE(RunUntil([&] { return finished.count() == 1; }));
  EXPECT_FALSE(finished.at(0).at(0).toBool());
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_EQ(texts.last().at(1).toString(), "下载已取消");
  // The stop follows the cancelled download and confirms itself last.
  EXPECT_TRUE(RunUntil([&] { return session.Part(5) == "急停已发送"; }));
  EXPECT_EQ(session.Bus().Counters(1).emergencyStops, 1u);
}

}  // namespace
}  // namespace qlx::test
