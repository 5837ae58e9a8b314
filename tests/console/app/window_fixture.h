// Shared set-up of the window tests: a settings folder of their own, dialogs answered by the
// test, and a main window talking to the virtual drive bus in this process.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/drivesim.h"
#include "tests/support/event_wait.h"

#include "console/comm/drive_link.h"
#include "console/ui/dialog_hooks.h"

class MainWindow;
class QTimer;
class ParameterWindow;

namespace qlx::app {
class ConsoleWindows;
}

namespace qlx::test {

// The status bar's colours: a state that holds, one that fails, and a neutral part.
inline const QColor kStatusGreen(0, 255, 0);
inline const QColor kStatusRed(255, 0, 0);
inline const QColor kStatusGrey(220, 220, 220);

// The main window's timers that run while a drive is watched, by object name: monitor, link
// state and feed (the fourth, startupTimer, runs once after start).
inline constexpr std::array<const char*, 3> kWatchTimers{"monitorTimer", "linkTimer", "feedTimer"};
// A main window timer by its object name; nullptr when there is none of that name.
QTimer* MainTimer(const MainWindow& window, const char* name);

// QLX_CONFIG_DIR names a fresh folder; message boxes and file dialogs of the windows given
// hooks() are answered here.
class ConsoleEnvironment {
 public:
  ConsoleEnvironment();
  ~ConsoleEnvironment();
  ConsoleEnvironment(const ConsoleEnvironment&) = delete;
  ConsoleEnvironment& operator=(const ConsoleEnvironment&) = delete;

  std::filesystem::path Folder() const;
  std::filesystem::path ConfigFile() const;
  std::filesystem::path WriteFile(const std::string& name, const std::string& content) const;
  // Dialogs that record what they are shown and answer from the fields below.
  ui::DialogHooks Hooks();

  QStringList messages;  // texts of the message boxes shown, in order
  QStringList filters;   // filters of the open-file dialogs shown
  QString nextOpenFile;  // answer of the next open-file dialog; empty cancels
  QString nextSaveFile;  // answer of the next save-file dialog; empty cancels

 private:
  QTemporaryDir dir_;
  QByteArray previousConfigDir_;
};

// Stations 1, 2 and 3 on a line without wire time, flash erase and save quick.
sim::BusOptions FastBus();

// A speed-position file text: header count;period, then the points.
std::string TrajectoryText(int headerCount, int period,
                           const std::vector<std::pair<int, int>>& points);
// `count` points of a slow ramp, header matching.
std::string RampText(int count, int period = 10);

// A main window against a running virtual bus, its parameter window already open. Its link
// waits for answers patiently (tests/support/patient_link.h).
class ConsoleOnBus {
 public:
  explicit ConsoleOnBus(ConsoleEnvironment& environment,
                        const sim::BusOptions& options = FastBus());
  ~ConsoleOnBus();
  ConsoleOnBus(const ConsoleOnBus&) = delete;
  ConsoleOnBus& operator=(const ConsoleOnBus&) = delete;

  sim::DriveSim& Bus() { return *bus_; }
  // Ends the bus and its pseudo-terminal: the port disappears under the console.
  void RemoveBus() { bus_.reset(); }
  // The console's own exchange timing, for a test of a drive that stops answering: each
  // unanswered request then costs what it costs the console.
  void UseConsoleTiming();
  // A new bus in place of the old one (the same path when both are made with a link path).
  void StartBus(const sim::BusOptions& options);
  MainWindow& Window();
  app::ConsoleWindows& Windows() { return *windows_; }
  ParameterWindow& Params();

  // Rows 1 and 2 set to the bus (or `port`) and 115200 baud, then the connect button; true when
  // the button then offers to disconnect.
  bool Connect(const std::string& port = {});
  // The Load button with the open-file dialog answered by `file`.
  void Load(const std::filesystem::path& file);

  // Lets the link thread finish what the windows asked of it and the windows take the results.
  void Settle();

  QString Part(int index) const;
  QColor PartColour(int index) const;

 private:
  ConsoleEnvironment& environment_;
  std::unique_ptr<sim::DriveSim> bus_;
  std::unique_ptr<app::ConsoleWindows> windows_;
  MainWindow* window_ = nullptr;
  LinkTiming consoleTiming_;
};

}  // namespace qlx::test
