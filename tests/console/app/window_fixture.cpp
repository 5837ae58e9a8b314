/*
 * Implements the window-test fixture. ConsoleEnvironment points QLX_CONFIG_DIR at a temporary
 * folder for its lifetime and answers the windows' dialogs from its public fields. ConsoleOnBus
 * starts a virtual drive bus, builds the console windows with those hooks, and waits until the
 * parameter window exists. ConsoleOnBus keeps a reference to its environment, so the environment
 * must outlive it. Tests drive the console through Connect and Load, then call Settle before
 * checking results.
 */
#include "tests/console/app/window_fixture.h"

#include <QCoreApplication>

#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <sstream>

#include <kolvane.h>

#include "console/app/console_windows.h"
#include "console/comm/param_rows.h"
#include "console/comm/param_texts.h"
#include "console/main/main_window.h"
#include "console/main/qlx_status_bar.h"
#include "console/params/parameter_window.h"
#include "console/ui/link_thread.h"
#include "console/ui/qt_text.h"
#include "tests/support/patient_link.h"

namespace qlx::test {

QTimer* MainTimer(const MainWindow& window, const char* name) {
  return window.findChild<QTimer*>(QLatin1String(name));
}

ConsoleEnvironment::ConsoleEnvironment() {
  // The old value is kept for the destructor; an unset variable and an empty one both read as
  // empty here.
  previousConfigDir_ = qgetenv("QLX_CONFIG_DIR");
  qputenv("QLX_CONFIG_DIR", QFile::encodeName(dir_.path()));
}

ui::DialogHooks ConsoleEnvironment::Hooks() {
  ui::DialogHooks hooks;
  hooks.showMessage = [this](QWidget*, const QString& text) { messages << text; };
  hooks.askOpenFile = [this](QWidget*, const QString& filter) {
    filters << filter;
    // std::exchange hands out the queued answer and clears it, so one answer serves exactly one
    // dialog; a second dialog gets an empty string and is cancelled.
    return std::exchange(nextOpenFile, QString());
  };
  hooks.askSaveFile = [this](QWidget*, const QString& filter, const QString&) {
    filters << filter;
    return std::exchange(nextSaveFile, QString());
  };
  return hooks;
}

ConsoleEnvironment::~ConsoleEnvironment() {
  // An empty saved value is restored as unset, not as an empty variable.
  if (previousConfigDir_.isEmpty()) {
    qunsetenv("QLX_CONFIG_DIR");
  } else {
    qputenv("QLX_CONFIG_DIR", previousConfigDir_);
  }
}

std::filesystem::path ConsoleEnvironment::Folder() const {
  return std::filesystem::path(QFile::encodeName(dir_.path()).toStdString());
}

std::filesystem::path ConsoleEnvironment::ConfigFile() const { return Folder() / "SysConfig.ini"; }

std::filesystem::path ConsoleEnvironment::WriteFile(const std::string& name,
                                                    const std::string& content) const {
  const std::filesystem::path path = Folder() / name;
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete when its path is returned; binary mode keeps "\r\n" as written.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

sim::BusOptions FastBus() {
  sim::BusOptions options;
  options.stations = {{1, sim::kCheckCrc}, {2, sim::kCheckCrc}, {3, sim::kCheckCrc}};
  options.timing.baud = 0;
  options.timing.turnaround = sim::Micros(0);
  options.eraseDelay = sim::Millis(20);
  options.saveDelay = sim::Millis(20);
  return options;
}

std::string TrajectoryText(int headerCount, int period,
                           const std::vector<std::pair<int, int>>& points) {
  std::ostringstream text;
  // For example, TrajectoryText(2, 10, {{10, 1}, {11, 1}}) gives "2;10\r\n10;1\r\n11;1\r\n".
  text << headerCount << ';' << period << "\r\n";
  for (const auto& [position, speed] : points) text << position << ';' << speed << "\r\n";
  return text.str();
}

std::string RampText(int count, int period) {
  std::vector<std::pair<int, int>> points;
  // RampText(3) gives positions 10, 11 and 12, each with speed 1, under the header "3;10".
  for (int i = 0; i < count; ++i) points.emplace_back(10 + i, 1);
  return TrajectoryText(count, period, points);
}

ConsoleOnBus::ConsoleOnBus(ConsoleEnvironment& environment, const sim::BusOptions& options)
    : environment_(environment), bus_(std::make_unique<sim::DriveSim>(options)) {
  bus_->Start();
  windows_ = std::make_unique<app::ConsoleWindows>();
  windows_->SetHooks(environment.Hooks());
  window_ = &windows_->Main();
  // The console's own timing is saved before the patient timing replaces it, so UseConsoleTiming
  // can put it back.
  consoleTiming_ = window_->Session().Link().Timing();
  window_->Session().Link().SetTiming(PatientTiming(consoleTiming_));
  // Low enough that the windows placed above its top stay on the screen: the offscreen window
  // system moves a window whose top lies above the screen down by its frame, at a moment of its
  // own choosing.
  window_->move(120, 120);
  window_->show();
  RunUntil([this] {
    return window_->findChild<ParameterWindow*>(QStringLiteral("paramWindow")) != nullptr;
  });
}

ConsoleOnBus::~ConsoleOnBus() {
  // Teardown order: the windows are closed and destroyed first, then the link is closed, then the
  // bus is stopped. bus_ is null if RemoveBus already destroyed it.
  if (windows_) window_->close();
  windows_.reset();
  CloseCom();
  if (bus_) bus_->Stop();
}

MainWindow& ConsoleOnBus::Window() { return *window_; }

void ConsoleOnBus::UseConsoleTiming() { window_->Session().Link().SetTiming(consoleTiming_); }

ParameterWindow& ConsoleOnBus::Params() {
  return *window_->findChild<ParameterWindow*>(QStringLiteral("paramWindow"));
}

void ConsoleOnBus::StartBus(const sim::BusOptions& options) {
  bus_ = std::make_unique<sim::DriveSim>(options);
  bus_->Start();
}

bool ConsoleOnBus::Connect(const std::string& port) {
  // An empty port selects the running bus's slave path.
  Params().SetCellText(param_row::kPort,
                       QString::fromStdString(port.empty() ? bus_->SlavePath() : port));
  Params().SetCellText(param_row::kBaudRate, QStringLiteral("115200"));
  Params().findChild<QPushButton*>(QStringLiteral("connectButton"))->click();
  Settle();
  // Success is judged only by the button's caption turning to the disconnect text.
  return Params().findChild<QPushButton*>(QStringLiteral("connectButton"))->text() ==
         ui::WindowText(kDisconnectCaption);
}

void ConsoleOnBus::Settle() {
  // Handling events can hand the link thread new work, so a second wait-and-process round lets
  // that work finish too.
  for (int round = 0; round < 2; ++round) {
    window_->Session().Thread().WaitIdle();
    QCoreApplication::processEvents();
  }
}

void ConsoleOnBus::Load(const std::filesystem::path& file) {
  environment_.nextOpenFile = QString::fromStdString(file.string());
  // The click consumes nextOpenFile through the askOpenFile hook. No Settle is done here.
  window_->findChild<QPushButton*>(QStringLiteral("loadButton"))->click();
}

QString ConsoleOnBus::Part(int index) const {
  return window_->findChild<ui::QlxStatusBar*>(QStringLiteral("partsBar"))->Text(index);
}

QColor ConsoleOnBus::PartColour(int index) const {
  return window_->findChild<ui::QlxStatusBar*>(QStringLiteral("partsBar"))->Colour(index);
}

}  // namespace qlx::test
