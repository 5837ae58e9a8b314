// A trajectory loaded into the main window is checked against the drive before it streams: what
// it asks beyond the drive's period and the queue write's 16 bits is named in a message, and the
// stream can still be started.
#include <gtest/gtest.h>

#include <QPushButton>

#include "console/main/main_window.h"
#include "tests/console/app/window_fixture.h"

namespace qlx::test {
namespace {

TEST(LoadLimitsTest, ViolationsAreNamedBeforeStartAndStreamingStaysPossible) {
  ConsoleEnvironment environment;
  ConsoleOnBus session(environment);
  MainWindow& window = session.Window();
  auto* stream = window.findChild<QPushButton*>(QStringLiteral("streamButton"));
  // The file is made for 10 ms; its third point does not fit a 0x7A request.
  const auto file =
      environment.WriteFile("wide.txt", TrajectoryText(3, 10, {{100, 1}, {200, 1}, {40000, 1}}));

  // Not connected: the file's own period, so only the 16 bits are wrong.
  environment.messages.clear();
  session.Load(file);
  ASSERT_TRUE(RunUntil([&] { return !environment.messages.isEmpty(); }));
  QString message = environment.messages.join('\n');
  EXPECT_TRUE(message.contains("第4行（点2）：位置40000超出0x7A的16位范围"))
      << message.toStdString();
  EXPECT_TRUE(message.contains("未读到驱动器的QLX周期")) << message.toStdString();
  EXPECT_FALSE(message.contains("文件按10 ms制作")) << message.toStdString();
  EXPECT_TRUE(stream->isEnabled());

  // Connected to a drive that runs a point every 5 ms: the period is named too.
  ASSERT_TRUE(session.Connect());
  session.Bus().WriteRegister(1, 313, 5);
  environment.messages.clear();
  session.Load(file);
  ASSERT_TRUE(RunUntil([&] { return !environment.messages.isEmpty(); }));
  message = environment.messages.join('\n');
  EXPECT_TRUE(message.contains("驱动器的QLX周期为5 ms，文件按10 ms制作")) << message.toStdString();
  EXPECT_TRUE(message.contains("位置40000超出0x7A的16位范围")) << message.toStdString();
  EXPECT_TRUE(message.contains("仍可开始发送")) << message.toStdString();
  EXPECT_TRUE(stream->isEnabled());

  // A file within every limit says nothing.
  session.Bus().WriteRegister(1, 313, 10);
  environment.messages.clear();
  session.Load(environment.WriteFile("fine.txt", TrajectoryText(2, 10, {{100, 1}, {200, 1}})));
  session.Settle();
  EXPECT_TRUE(environment.messages.isEmpty()) << environment.messages.join('\n').toStdString();
}

}  // namespace
}  // namespace qlx::test
