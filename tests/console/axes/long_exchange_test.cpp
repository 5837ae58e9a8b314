#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <thread>

#include "axis_network_window.h"
#include "control_panel.h"
#include "drive_codes.h"
#include "link_state.h"
#include "long_exchange.h"
#include "path2d_window.h"
#include "path3d_window.h"
#include "recording_view.h"
#include "sim_link.h"

namespace qlx {
namespace {

using test::RunUntil;
using test::SimLink;

// Sets the flag for the test's duration and clears it again whatever happens.
struct LongExchange {
  LongExchange() { LongExchangeRunning = true; }
  ~LongExchange() { LongExchangeRunning = false; }
};

TEST(AxesWindows, LeaveTheLinkAloneWhileALongExchangeRuns) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  CRegisterdLg network(nullptr);
  CCircleDlg path2d(nullptr);
  CC3DDlg path3d(std::make_unique<test::RecordingView>(std::make_shared<std::vector<test::ViewCall>>()),
                 nullptr);
  CScopeSetDlg panel(nullptr);
  network.AxisCheck(1)->setChecked(true);
  {
    LongExchange busy;
    QTest::mouseClick(network.StreamButton(), Qt::LeftButton);
    QTest::mouseClick(path2d.StreamButton(), Qt::LeftButton);
    QTest::mouseClick(path3d.StreamButton(), Qt::LeftButton);
    for (QPushButton* button : panel.findChildren<QPushButton*>()) {
      QTest::mouseClick(button, Qt::LeftButton);
    }
    QTest::keyClick(&panel, Qt::Key_Escape);
    QTest::keyClick(&network, Qt::Key_Escape);
    QTest::qWait(300);  // many ticks of the 1 ms and 5 ms feed timers
    EXPECT_TRUE(link.Requests().empty());
    EXPECT_FALSE(path3d.Streaming()) << "its button needs an answer from station 1";
  }
  ASSERT_TRUE(RunUntil([&] {
    return link.Sim().Counters(1).pointsQueued >= 4 && link.Sim().Counters(2).pointsQueued >= 2;
  }));
}

// Escape is an emergency stop in every window: during a long exchange it cancels the exchange
// and goes out as soon as the line is free, each window with its own stop.
TEST(AxesWindows, EscapeDuringALongExchangeStopsOnceTheLineIsFree) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  CRegisterdLg network(nullptr);
  CScopeSetDlg panel(nullptr);
  struct Case {
    QWidget* window;
    std::vector<test::HeardFrame> stop;
  };
  const Case cases[] = {
      {&network, {{255, Code::EmergencyStop, 0, 0}}},
      {&panel, {{1, Code::Probe, 0, 0}, {1, Code::EmergencyStop, 0, 0}}},
  };
  for (const Case& c : cases) {
    const std::size_t mark = link.Mark();
    const std::atomic<bool>* cancel = ui::LongExchangeCancelFlag();
    ASSERT_TRUE(ui::StartLongExchange(nullptr, [cancel] {
      while (!cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, {}));
    QTest::keyClick(c.window, Qt::Key_Escape);
    ui::WaitForLongExchange();
    EXPECT_EQ(link.RequestsSince(mark), c.stop) << c.window->windowTitle().toStdString();
  }
}

}  // namespace
}  // namespace qlx
