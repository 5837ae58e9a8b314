// Shows the axis network window with three virtual drives streaming and saves a picture of it:
//   axes_screenshot OUTPUT.png [SECONDS]
// Run it under an X server (scripts/screenshots/axes.sh uses xvfb-run).
#include <QApplication>
#include <QCheckBox>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "axis_network_window.h"
#include "drive_codes.h"
#include "drive_commands.h"
#include "run_state.h"
#include "sim_link.h"
#include "window_hooks.h"

namespace {

// A relative-mode trajectory whose position swings like a cosine of the given amplitude.
void SwingTrajectory(int points, double amplitude, double phase, std::vector<std::int32_t>& steps,
                     std::vector<std::int32_t>& speeds) {
  double sent = 0;
  for (int i = 1; i <= points; ++i) {
    const double target = amplitude * std::cos(2 * std::numbers::pi * i / points + phase);
    const double start = amplitude * std::cos(phase);
    const auto step = static_cast<std::int32_t>(std::lround(target - start - sent));
    sent += step;
    steps.push_back(step);
    speeds.push_back(step / 10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: axes_screenshot OUTPUT.png [SECONDS]\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 22;

  qlx::test::SimLink link({1, 2, 3});
  if (!link.Opened()) {
    std::fprintf(stderr, "axes_screenshot: cannot open the virtual bus\n");
    return 1;
  }
  const double amplitudes[3] = {40000, 25000, 12000};
  const int lengths[3] = {120, 90, 60};
  std::string paths[3];
  for (int k = 0; k < 3; ++k) {
    std::vector<std::int32_t> steps, speeds;
    SwingTrajectory(lengths[k], amplitudes[k], k * 0.8, steps, speeds);
    paths[k] = link.WriteTrajectory("axis" + std::to_string(k + 1) + ".txt", steps, speeds);
    // A slower drive period than the default keeps the queues fed at the feed rate of three axes.
    link.Sim().WriteRegister(static_cast<std::uint8_t>(k + 1), qlx::Reg::QlxPeriod, 60);
  }
  qlx::SendCommand(qlx::kBroadcastAddress, qlx::Code::MotorEnable);

  CRegisterdLg window(nullptr);
  QObject::connect(&window, &CRegisterdLg::runStateMenuRequested, &window,
                   [] { qlx::WriteRunState(qlx::RunState::Run); });
  window.show();
  for (int axis = 1; axis <= 3; ++axis) {
    qlx::axes::SetOpenFileAsker(
        [&, axis](QWidget*, const QString&) { return QString::fromStdString(paths[axis - 1]); });
    window.AxisFileButton(axis)->click();
    window.AxisCheck(axis)->setChecked(true);
  }
  qlx::axes::SetOpenFileAsker({});
  window.RunButton()->click();
  window.StreamButton()->click();
  QTest::qWait(seconds * 1000);

  if (!window.grab().save(output)) {
    std::fprintf(stderr, "axes_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
