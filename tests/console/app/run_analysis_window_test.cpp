// After a stream from the main window stops, the run analysis window shows how the virtual drive
// followed: the figures of its trace, a plot, and both saved as files.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <numbers>
#include <string>

#include "console/main/main_window.h"
#include "console/run/run_state.h"
#include "console/ui/run_analysis_window.h"
#include "tests/console/app/window_fixture.h"

namespace qlx::test {
namespace {

// A sine of 2000 pulses over `points` points, as relative increments.
std::string SineText(int points, int period) {
  std::vector<std::pair<int, int>> steps;
  int before = 0;
  for (int k = 0; k < points; ++k) {
    const int at =
        static_cast<int>(std::lround(2000 * std::sin(2 * std::numbers::pi * k / points)));
    steps.push_back({at - before, 0});
    before = at;
  }
  return TrajectoryText(points, period, steps);
}

TEST(RunAnalysisWindowTest, AStoppedStreamIsAnalysedAndSaved) {
  ConsoleEnvironment environment;
  ConsoleOnBus session(environment);
  MainWindow& window = session.Window();
  session.Load(environment.WriteFile("sine.txt", SineText(100, 10)));
  ASSERT_TRUE(session.Connect());
  // A 10 ms period leaves the trace most of the line, however slowly this machine runs.
  session.Bus().WriteRegister(1, 313, 10);
  session.Bus().WriteRegister(1, 40, 1);  // enabled: the motor follows

  auto* stream = window.findChild<QPushButton*>(QStringLiteral("streamButton"));
  stream->click();
  window.writeRunState(RunState::Run);
  ASSERT_TRUE(RunUntil([&] { return session.Bus().Consumed(1).count >= 150; }));
  stream->click();
  // The trace goes on until the drive has run what it was sent and settled.
  ui::RunAnalysisWindow* analysis = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    analysis = window.findChild<ui::RunAnalysisWindow*>(QStringLiteral("runAnalysis"));
    return analysis && analysis->isVisible();
  }));
  EXPECT_EQ(analysis->windowTitle(), "运行分析");
  ASSERT_EQ(analysis->Reports().size(), 1U);
  const analysis::FollowingReport& report = analysis->Reports()[0];
  // However few readings a busy machine leaves the trace, a few there are.
  EXPECT_GE(report.readings, 3U);
  EXPECT_GT(report.maxAbs, 0);
  EXPECT_TRUE(report.lastPointReached);
  const QString figures = analysis->findChild<QLabel*>(QStringLiteral("figures0"))->text();
  EXPECT_TRUE(figures.contains("最大跟随误差")) << figures.toStdString();
  EXPECT_FALSE(analysis->findChild<QLabel*>(QStringLiteral("plot0"))->pixmap().isNull());

  // A threshold below the largest error: part of the time lies above it, and the settling shows.
  analysis->findChild<QDoubleSpinBox*>(QStringLiteral("threshold"))->setValue(report.maxAbs / 2);
  ASSERT_TRUE(analysis->Reports()[0].threshold);
  EXPECT_GT(analysis->Reports()[0].shareAbove, 0);
  EXPECT_LT(analysis->Reports()[0].shareAbove, 1);
  // The trace went on until the drive had settled at the last point it was sent.
  EXPECT_TRUE(analysis->Reports()[0].settlingS);
  const QString withThreshold = analysis->findChild<QLabel*>(QStringLiteral("figures0"))->text();
  EXPECT_TRUE(withThreshold.contains("末点后稳定时间")) << withThreshold.toStdString();

  const std::filesystem::path png = environment.Folder() / "run.png";
  const std::filesystem::path csv = environment.Folder() / "run.csv";
  environment.messages.clear();
  environment.nextSaveFile = QString::fromStdString(png.string());
  analysis->findChild<QPushButton*>(QStringLiteral("savePng"))->click();
  environment.nextSaveFile = QString::fromStdString(csv.string());
  analysis->findChild<QPushButton*>(QStringLiteral("saveCsv"))->click();
  EXPECT_TRUE(environment.messages.isEmpty()) << environment.messages.join('\n').toStdString();
  QImage saved(QString::fromStdString(png.string()));
  EXPECT_EQ(saved.size(), QSize(1000, 640));
  QFile written(QString::fromStdString(csv.string()));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QList<QByteArray> rows = written.readAll().split('\n');
  EXPECT_EQ(rows.front(), "time_s,point,file_line,commanded,actual,error");
  // A header, one row a reading, the last line's end.
  EXPECT_EQ(rows.size(), static_cast<qsizetype>(report.readings) + 2);
}

}  // namespace
}  // namespace qlx::test
