// Shows one of the axes windows with virtual drives streaming and saves a picture of it:
//   axes_screenshot OUTPUT.png [SECONDS] [network|path2d|path3d|panel]
// Run it under an X server (scripts/screenshots/axes.sh uses xvfb-run).
#include <Q3DScatter>
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "common/protocol/drive_protocol.h"
#include "console/axes/axis_network_window.h"
#include "console/axes/control_panel.h"
#include "console/axes/path3d_view.h"
#include "console/axes/path_window_2d.h"
#include "console/axes/path_window_3d.h"
#include "console/run/run_state.h"
#include "console/ui/dialog_hooks.h"
#include "tests/console/axes/sim_link.h"
#include "tests/support/window_parts.h"

namespace {

// The drives' QLX period for the picture: slower than the default, so the feed keeps three
// queues filled. Each point's speed is its step spread over this period.
constexpr int kPeriodMs = 60;

// A relative-mode trajectory whose position swings like a cosine of the given amplitude.
void SwingTrajectory(int points, double amplitude, double phase, std::vector<std::int32_t>& steps,
                     std::vector<std::int32_t>& speeds) {
  // Each step is measured against the running total of steps already sent, so rounding errors do
  // not add up: with 4 points, amplitude 40000 and phase 0 the steps are -40000, -40000, 40000,
  // 40000. They sum to 0, so each pass of the file ends back at its start and the loop repeats
  // without drift.
  double sent = 0;
  for (int i = 1; i <= points; ++i) {
    const double target = amplitude * std::cos(2 * std::numbers::pi * i / points + phase);
    const double start = amplitude * std::cos(phase);
    const auto step = static_cast<std::int32_t>(std::lround(target - start - sent));
    sent += step;
    steps.push_back(step);
    // Integer division truncates toward zero: a step of -40000 over 60 ms gives a speed of -666.
    speeds.push_back(step / kPeriodMs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: axes_screenshot OUTPUT.png [SECONDS] [network|path2d|path3d|panel]\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  // A non-numeric SECONDS makes atoi give 0, so the window is grabbed with no wait.
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 22;

  // Three simulated drives, at stations 1 to 3, behind one bus.
  qlx::test::SimLink link({1, 2, 3});
  if (!link.Opened()) {
    std::fprintf(stderr, "axes_screenshot: cannot open the virtual bus\n");
    return 1;
  }
  // Each axis gets its own amplitude, length and phase (k * 0.8), so the three curves stay apart
  // in the picture.
  const double amplitudes[3] = {40000, 25000, 12000};
  const int lengths[3] = {120, 90, 60};
  std::string paths[3];
  for (int k = 0; k < 3; ++k) {
    std::vector<std::int32_t> steps, speeds;
    SwingTrajectory(lengths[k], amplitudes[k], k * 0.8, steps, speeds);
    paths[k] = link.WriteTrajectory("axis" + std::to_string(k + 1) + ".txt", steps, speeds);
    // The period is written to each drive, so the feed runs at the slower rate.
    link.Sim().WriteRegister(static_cast<std::uint8_t>(k + 1), qlx::reg::kQlxPeriod, kPeriodMs);
  }
  // The motors are enabled on every drive with a single broadcast before any window is shown.
  link.OnLink([](qlx::DriveLink& d) {
    return d.SendCommand(qlx::kBroadcastAddress, qlx::code::kMotorEnable);
  });

  const QString which = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("network");
  // The open-file hook reads fileAxis when a file button is clicked. useFile must therefore be
  // called before each click, or the axis gets another axis's file.
  int fileAxis = 1;
  qlx::ui::DialogHooks hooks;
  hooks.askOpenFile = [&](QWidget*, const QString&) {
    return QString::fromStdString(paths[fileAxis - 1]);
  };
  auto useFile = [&](int axis) { fileAxis = axis; };
  // This stands in for the main window's reply to the run-state menu: it writes Run to the drives.
  auto runFromMenu = [&link] {
    link.OnLink([](qlx::DriveLink& d) { return qlx::WriteRunState(d, qlx::RunState::Run); });
  };

  // Every branch creates its window with no parent, so this pointer is its only owner.
  std::unique_ptr<QWidget> window;
  if (which == QLatin1String("network")) {
    auto* network = new AxisNetworkWindow(link.Session(), nullptr);
    window.reset(network);
    network->SetHooks(hooks);
    QObject::connect(network, &AxisNetworkWindow::runStateMenuRequested, network, runFromMenu);
    network->show();
    // Each axis gets its file and its tick before Run and Stream are clicked, so streaming starts
    // with all three axes selected.
    for (int axis = 1; axis <= 3; ++axis) {
      useFile(axis);
      qlx::test::AxisFileButton(*network, axis)->click();
      qlx::test::AxisCheck(*network, axis)->setChecked(true);
    }
    qlx::test::RunButton(*network)->click();
    qlx::test::StreamButton(*network)->click();
  } else if (which == QLatin1String("path2d") || which == QLatin1String("path3d")) {
    const bool is3d = which == QLatin1String("path3d");
    QWidget* path = nullptr;
    if (is3d) {
      auto* window3d = new PathWindow3D(link.Session(), qlx::axes::MakePath3DView(), nullptr);
      window3d->SetHooks(hooks);
      QObject::connect(window3d, &PathWindow3D::runStateMenuRequested, window3d, runFromMenu);
      path = window3d;
    } else {
      auto* window2d = new PathWindow2D(link.Session(), nullptr);
      window2d->SetHooks(hooks);
      QObject::connect(window2d, &PathWindow2D::runStateMenuRequested, window2d, runFromMenu);
      path = window2d;
    }
    window.reset(path);
    path->show();
    const char* const loads[3] = {"loadX", "loadY", "loadZ"};
    // The 2D window loads only the X and Y files; the 3D window loads all three.
    for (int axis = 1; axis <= (is3d ? 3 : 2); ++axis) {
      useFile(axis);
      path->findChild<QPushButton*>(QString::fromLatin1(loads[axis - 1]))->click();
    }
    path->findChild<QPushButton*>(QStringLiteral("run"))->click();
    path->findChild<QPushButton*>(QStringLiteral("stream"))->click();
  } else if (which == QLatin1String("panel")) {
    // The panel is shown as it is: nothing is loaded or streamed for it.
    window = std::make_unique<ControlPanel>(link.Session(), nullptr);
    window->show();
  } else {
    std::fprintf(stderr, "axes_screenshot: unknown window %s\n", argv[3]);
    return 2;
  }
  // qWait keeps the event loop running, so the feed and monitor timers stream points and redraw
  // the window before it is grabbed.
  QTest::qWait(seconds * 1000);

  QPixmap picture = window->grab();
  if (which == QLatin1String("path3d") && qlx::axes::OpenGLAvailable()) {
    // A GL window inside a widget does not show in a widget grab: paint its own rendering in.
    const auto* container = qlx::test::Part<QWidget>(*window, QStringLiteral("view3d"));
    auto* graph = qlx::test::EmbeddedWindow<Q3DScatter>(*window, QStringLiteral("graph3d"));
    QPainter painter(&picture);
    // The graph renders itself off-screen at the container's size, with no multisampling, and is
    // drawn over the container's place in the grab.
    painter.drawImage(container->geometry().topLeft(), graph->renderToImage(0, container->size()));
  }
  // Failures to open the bus or to write the file exit with 1; usage errors exit with 2.
  if (!picture.save(output)) {
    std::fprintf(stderr, "axes_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
