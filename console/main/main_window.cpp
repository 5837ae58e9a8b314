/*
 * The console's main window loads a trajectory file, shows the drive's monitor values in a
 * two-channel chart and a value grid, and streams the trajectory to the drive or downloads it to
 * flash. Link work goes through session_.Call: its first callback gets the DriveLink and returns a
 * result, and its second receives that result for the widgets. The monitor, link-state and feed
 * timers post such calls on their own intervals, and they run only between startMainTimers and
 * stopMainTimers. settings_ comes from SysConfig and is written once on close. consoleSettings_
 * holds recent files, feed mode and the shared axis, and it is saved as these change.
 */
#include "console/main/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

#include "common/protocol/drive_protocol.h"
#include "common/rgb_qcolor.h"
#include "console/analysis/trajectory_limits.h"
#include "console/comm/link_status.h"
#include "console/comm/param_rows.h"
#include "console/comm/param_texts.h"
#include "console/comm/status_text.h"
#include "console/main/flash_download_job.h"
#include "console/main/frame_placement.h"
#include "console/main/monitor_chart.h"
#include "console/main/qlx_status_bar.h"
#include "console/main/run_state_menu.h"
#include "console/main/value_grid.h"
#include "console/main/window_placement.h"
#include "console/run/flash_downloader.h"
#include "console/run/monitor_values.h"
#include "console/run/trajectory_load.h"
#include "console/ui/console_keys.h"
#include "console/ui/dialog_hooks.h"
#include "console/ui/limit_violations_text.h"
#include "console/ui/qt_text.h"
#include "console/ui/recording_control.h"
#include "console/ui/run_analysis_window.h"
#include "console/ui/stream_feed.h"
#include "console/ui/stream_trace.h"
#include "console/ui/trajectory_read_note.h"
#include "platform/qt/program_launcher.h"
#include "widgets/language/language_menu.h"
#include "widgets/program/about_dialog.h"
#include "widgets/program/program_icon.h"

namespace {

namespace value_cell = qlx::ui::value_cell;
using qlx::ui::WindowText;

const QColor kRed = qlx::ToQColor(qlx::kRed);
const QColor kNeutral = qlx::ToQColor(qlx::kLightGrey);
const QColor kOrangeRed = qlx::ToQColor(qlx::kOrangeRed);

// How often the timers run: the monitor readings, the link and enable state, the feed steps;
// and how long after the window is built the start-up windows open.
constexpr std::chrono::milliseconds kMonitorInterval{100};
constexpr std::chrono::milliseconds kLinkStateInterval{200};
// The feed timer is set to Qt::PreciseTimer so these 5 ms steps are not coarsened.
constexpr std::chrono::milliseconds kFeedInterval{5};
constexpr std::chrono::milliseconds kStartupWindowsDelay{100};

// Translated by the window (its own context); the settings keep the index.
const char* const kChannelItems[] = {
    QT_TRANSLATE_NOOP("MainWindow", "位置设定值"), QT_TRANSLATE_NOOP("MainWindow", "位置实际值"),
    QT_TRANSLATE_NOOP("MainWindow", "速度设定值"), QT_TRANSLATE_NOOP("MainWindow", "速度实际值")};

// The least size a window's layout lets it take, with the fonts and style it will show with.
QSize LeastSize(QWidget* window) {
  // Polishing first applies the style and fonts so the hint matches the shown window; the larger
  // of the hint and any explicit minimum is taken in each dimension.
  window->ensurePolished();
  return window->minimumSizeHint().expandedTo(window->minimumSize());
}

}  // namespace

// The order matters. The console settings reach the session before anything reads them, and the
// feed exists before the trace that watches it. The widgets exist before the recording control and
// the menus that use statusBar_ and chart_. SysConfig is read before its address is handed to the
// session and the channels are selected.
MainWindow::MainWindow(qlx::ui::ConsoleSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session) {
  bool consoleSettingsTooLarge = false;
  consoleSettings_ = qlx::LoadConsoleSettings(qlx::ConsoleSettingsPath(), &consoleSettingsTooLarge);
  qlx::ApplyConsoleSettings(consoleSettings_, session_);
  // Slot 0 of this feed is the only one the window uses: Feeder, FeedTick and loadTrajectoryFile
  // all address it.
  feed_ = new qlx::ui::StreamFeed(session_, QStringLiteral("main"), 1, this);
  connect(feed_, &qlx::ui::StreamFeed::fed, this,
          [this](int, const qlx::FeedStepResult& step) { ShowFeedResult(step); });
  // A feed that stops by itself resets the caption, shows the reason in red and ends the trace,
  // just as toggleStreaming does when the user stops it.
  connect(feed_, &qlx::ui::StreamFeed::stopped, this, [this](int, const QString& reason) {
    stream_->setText(WindowText(qlx::kStreamStartCaption));
    setStatusPart(qlx::status_part::kMessage, reason, kRed);
    trace_->End();
  });
  trace_ = new qlx::ui::StreamTrace(session_, *feed_, QStringLiteral("main"), this);
  connect(trace_, &qlx::ui::StreamTrace::finished, this, &MainWindow::ShowRunAnalysis);
  setWindowTitle(QStringLiteral("QLX"));
  setWindowIcon(qlx::ui::ProgramIcon(qlx::ui::Program::Qlx));
  BuildWidgets();
  recording_ = new qlx::ui::RecordingControl(this);
  connect(recording_, &qlx::ui::RecordingControl::statusChanged, statusBar_,
          &qlx::ui::QlxStatusBar::ShowRecording);
  BuildMenus();
  // The stored choice is applied before the signal is connected, so applying it does not write the
  // settings file again.
  chart_->SetSharedAxis(consoleSettings_.sharedYAxis);
  connect(chart_, &qlx::ui::MonitorChart::sharedAxisChanged, this, [this](bool shared) {
    consoleSettings_.sharedYAxis = shared;
    qlx::SaveConsoleSettings(qlx::ConsoleSettingsPath(), consoleSettings_);
  });

  const std::filesystem::path config = qlx::SysConfigPath();
  std::string refusedAddress;
  // refusedAddress receives the address text the file held when it was not accepted; settings_
  // then holds the address used instead.
  const qlx::SysConfigRead read =
      qlx::LoadSysConfig(config, settings_, session_.Texts(), &refusedAddress);
  // Messages are shown from the event loop, once the program can react to a close request.
  if (read != qlx::SysConfigRead::Loaded) {
    const QString text = QString::fromStdString(qlx::SysConfigReadText(config, read));
    // At most one of these three notices is queued, and a failed read takes precedence; a
    // too-large console settings file adds a separate notice.
    QTimer::singleShot(0, this, [this, text] { hooks_.showMessage(this, text); });
  } else if (!refusedAddress.empty()) {
    QTimer::singleShot(0, this, [this, refusedAddress] { ShowRefusedAddress(refusedAddress); });
  } else if (settings_.driveAddress == qlx::kBroadcastAddress) {
    QTimer::singleShot(0, this, [this] { ShowBroadcastAddress(); });
  }
  if (consoleSettingsTooLarge) {
    const QString text =
        QString::fromStdString(qlx::SettingsFileTooLargeText(qlx::ConsoleSettingsPath()));
    QTimer::singleShot(0, this, [this, text] { hooks_.showMessage(this, text); });
  }
  // The session uses this address, or the one that replaced a refused value, for every link call
  // from here on.
  session_.SetDriveAddress(settings_.driveAddress);
  ApplyChannelSelections();

  // Parts 0 to 5 get their start texts here. ShowStatusPartTexts then reads them back as the first
  // entry of each part's text list.
  statusBar_->SetPart(0, tr("急停:ESC"), kOrangeRed);
  statusBar_->SetPart(1, tr("连接"), kNeutral);
  statusBar_->SetPart(2, tr("通信"), kNeutral);
  statusBar_->SetPart(3, tr("使能"), kNeutral);
  statusBar_->SetPart(4, tr("QLX模式"), kNeutral);
  statusBar_->SetPart(5, tr("报警"), kNeutral);
  ShowStatusPartTexts();

  comPortList_ = qlx::platform::AvailableSerialPorts();

  // The timers are created stopped. Only the single-shot start-up timer runs from here, and it
  // emits startupWindowsDue 100 ms later.
  monitorTimer_ = new QTimer(this);
  monitorTimer_->setObjectName(QStringLiteral("monitorTimer"));
  linkTimer_ = new QTimer(this);
  linkTimer_->setObjectName(QStringLiteral("linkTimer"));
  feedTimer_ = new QTimer(this);
  feedTimer_->setObjectName(QStringLiteral("feedTimer"));
  feedTimer_->setTimerType(Qt::PreciseTimer);
  startupTimer_ = new QTimer(this);
  startupTimer_->setObjectName(QStringLiteral("startupTimer"));
  startupTimer_->setSingleShot(true);
  connect(monitorTimer_, &QTimer::timeout, this, &MainWindow::MonitorTick);
  connect(linkTimer_, &QTimer::timeout, this, &MainWindow::LinkStateTick);
  connect(feedTimer_, &QTimer::timeout, this, &MainWindow::FeedTick);
  connect(startupTimer_, &QTimer::timeout, this, &MainWindow::startupWindowsDue);
  startupTimer_->start(kStartupWindowsDelay);

  // Streaming and flash stay off until a load sets enableButtons.
  stream_->setEnabled(false);
  flash_->setEnabled(false);

  flashJob_ = new qlx::ui::FlashDownloadJob(session_, this);
  connect(flashJob_, &qlx::ui::FlashDownloadJob::statusChanged, this, &MainWindow::setStatusPart);
  connect(flashJob_, &qlx::ui::FlashDownloadJob::progressChanged, statusBar_,
          &qlx::ui::QlxStatusBar::ShowProgress);
  connect(flashJob_, &qlx::ui::FlashDownloadJob::finished, this, &MainWindow::OnFlashFinished);

  new qlx::ui::ConsoleKeyFilter(this, session_);
  connect(&qlx::ui::EmergencyStopReports::Instance(), &qlx::ui::EmergencyStopReports::finished,
          this, &MainWindow::ShowEmergencyStopOutcome);
}

// Stopping here also abandons a traced run, as stopMainTimers does on close.
MainWindow::~MainWindow() {
  stopMainTimers();
  startupTimer_->stop();
}

// Each call passes the new hooks on to the chart and the recording control as well.
void MainWindow::SetHooks(qlx::ui::DialogHooks hooks) {
  hooks_ = std::move(hooks);
  chart_->SetHooks(hooks_);
  recording_->SetHooks(hooks_);
}

// The state of slot 0, the only slot this window feeds.
const qlx::FeederState& MainWindow::Feeder() const { return feed_->State(0); }

void MainWindow::BuildWidgets() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 2);

  auto* channels = new QHBoxLayout;
  channel1_ = new QComboBox(central);
  channel2_ = new QComboBox(central);
  channel1_->setObjectName(QStringLiteral("channel1Combo"));
  channel2_->setObjectName(QStringLiteral("channel2Combo"));
  for (QComboBox* combo : {channel1_, channel2_}) {
    for (const char* item : kChannelItems) combo->addItem(tr(item));
  }
  channels->addWidget(new QLabel(tr("通道1(红色)"), central));
  channels->addWidget(channel1_, 1);
  channels->addSpacing(12);
  channels->addWidget(new QLabel(tr("通道2(绿色)"), central));
  channels->addWidget(channel2_, 1);
  layout->addLayout(channels);

  chart_ = new qlx::ui::MonitorChart(central);
  chart_->setObjectName(QStringLiteral("monitorChart"));
  chart_->setMinimumHeight(200);
  layout->addWidget(chart_, 1);

  grid_ = new qlx::ui::ValueGrid(central);
  grid_->setObjectName(QStringLiteral("valueGrid"));
  // Five rows, each a text line plus 8 pixels, plus 2: with a 16-pixel font the height is 5 × 24 +
  // 2 = 122 pixels.
  grid_->setFixedHeight(5 * (fontMetrics().height() + 8) + 2);
  layout->addWidget(grid_);

  auto* buttons = new QHBoxLayout;
  load_ = new QPushButton(tr("Load"), central);
  runState_ = new QPushButton(tr("QLX "), central);
  stream_ = new QPushButton(WindowText(qlx::kStreamStartCaption), central);
  flash_ = new QPushButton(WindowText(qlx::kFlashButtonCaption), central);
  load_->setObjectName(QStringLiteral("loadButton"));
  runState_->setObjectName(QStringLiteral("runStateButton"));
  stream_->setObjectName(QStringLiteral("streamButton"));
  flash_->setObjectName(QStringLiteral("flashButton"));
  for (QPushButton* button : {load_, runState_, stream_, flash_}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  setCentralWidget(central);

  statusBar_ = new qlx::ui::QlxStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("partsBar"));
  setStatusBar(statusBar_);

  connect(load_, &QPushButton::clicked, this, &MainWindow::loadTrajectory);
  connect(runState_, &QPushButton::clicked, this, &MainWindow::popUpRunStateMenu);
  connect(stream_, &QPushButton::clicked, this, &MainWindow::toggleStreaming);
  connect(flash_, &QPushButton::clicked, this, &MainWindow::downloadToFlash);
  // A negative index (no entry shown) leaves the stored channel unchanged.
  connect(channel1_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) settings_.channel1 = index;
  });
  connect(channel2_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) settings_.channel2 = index;
  });
  resize(560, 540);
}

// FillRecentFiles finds the second separator by counting. Adding another separator before the
// recording action would move where the recent entries go.
void MainWindow::BuildMenus() {
  fileMenu_ = menuBar()->addMenu(tr("文件"));
  fileMenu_->setObjectName(QStringLiteral("fileMenu"));
  fileMenu_->addAction(tr("加载轨迹文件…"), this, &MainWindow::loadTrajectory);
  fileMenu_->addSeparator();
  // The recent files go between the two separators.
  fileMenu_->addSeparator();
  fileMenu_->addAction(recording_->Action());
  FillRecentFiles();
  QMenu* params = menuBar()->addMenu(tr("参数设置"));
  params->addAction(tr("参数设置"), this, &MainWindow::paramWindowToggleRequested);
  params->addAction(tr("其他"), this, &MainWindow::controlPanelToggleRequested);
  QMenu* network = menuBar()->addMenu(tr("组网"));
  network->addAction(tr("组网(多轴)"), this, &MainWindow::axisNetworkWindowToggleRequested);
  network->addAction(tr("2D轨迹"), this, &MainWindow::path2dWindowToggleRequested);
  network->addAction(tr("3D轨迹"), this, &MainWindow::path3dWindowToggleRequested);
  QMenu* curves = menuBar()->addMenu(tr("曲线"));
  curves->addAction(QStringLiteral("Plotwick"), this, &MainWindow::startPlotwick);
  curves->addSeparator();
  curves->addAction(chart_->SharedAxisAction());
  languageMenu_ =
      new qlx::ui::LanguageMenu(menuBar(), QStringLiteral("qlx"), qlx::ConsoleSettingsPath(),
                                [this](const QString& text) { hooks_.showMessage(this, text); });
  // The about entry lives where a desktop user looks for it.
  QMenu* help = menuBar()->addMenu(tr("帮助"));
  help->addAction(tr("关于 QLX(&A)..."), this, &MainWindow::showAbout);
}

// The old recent actions are removed and deleted. Each remembered file is then inserted before the
// second separator, numbered from 1 as its mnemonic.
void MainWindow::FillRecentFiles() {
  for (QAction* action : std::as_const(recentActions_)) {
    fileMenu_->removeAction(action);
    delete action;
  }
  recentActions_.clear();
  QAction* before = nullptr;
  int separators = 0;
  for (QAction* action : fileMenu_->actions()) {
    // If no second separator exists, before stays null and insertAction appends at the menu's end.
    if (action->isSeparator() && ++separators == 2) before = action;
  }
  int number = 0;
  for (const std::string& file : consoleSettings_.recentFiles) {
    // The settings hold paths in the local 8-bit file encoding, written with encodeName in
    // loadTrajectoryFile; decodeName turns them back.
    const QString path = QFile::decodeName(QByteArray::fromStdString(file));
    QString text = QDir::toNativeSeparators(path);
    // A single & would make the next letter a mnemonic; doubled, it shows as written.
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    auto* action = new QAction(QStringLiteral("&%1 %2").arg(++number).arg(text), fileMenu_);
    // A file that is gone since it was remembered is dropped from the list, the list is saved and
    // the menu is rebuilt. path and file are captured by value so the lambda keeps its own copies.
    connect(action, &QAction::triggered, this, [this, path, file] {
      if (!QFileInfo::exists(path)) {
        qlx::ForgetRecentFile(consoleSettings_, file);
        qlx::SaveConsoleSettings(qlx::ConsoleSettingsPath(), consoleSettings_);
        FillRecentFiles();
        hooks_.showMessage(this, tr("文件不存在：%1").arg(QDir::toNativeSeparators(path)));
        return;
      }
      loadTrajectoryFile(path);
    });
    fileMenu_->insertAction(before, action);
    recentActions_.append(action);
  }
}

void MainWindow::ApplyChannelSelections() {
  // A selection outside the list (a damaged file) shows no entry and gets no samples.
  auto select = [](QComboBox* combo, int channel) {
    // The blocker keeps setCurrentIndex from running the handlers that write settings_.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(channel >= 0 && channel < combo->count() ? channel : -1);
  };
  select(channel1_, settings_.channel1);
  select(channel2_, settings_.channel2);
}

// Example: with a geometry top of 100 and a 24-pixel menu bar, the client top is 124.
QRect MainWindow::ClientRectOnScreen() const {
  // Below the menu bar, as a dialog's client area with its menu outside it.
  QRect client = geometry();
  client.setTop(client.top() + menuBar()->height());
  return client;
}

// The available area of the window's screen excludes task bars and panels; every placement keeps
// frames inside it.
QRect MainWindow::AvailableArea() const { return screen()->availableGeometry(); }

// Every window is placed by its frame: the secondary windows are not framed before they show, and
// on some starts the main window is not framed yet either, so their frames are taken as the main
// window's (or a likely one) until the window manager has drawn them; each is fitted to the
// screen again once it has.
void MainWindow::ArrangeStartupWindows(QWidget* controlPanel, QWidget* paramWindow) {
  const QMargins frame = qlx::ui::FrameMarginsOf(this);
  const QRect client = ClientRectOnScreen();
  qlx::ui::StartupFrames wanted;
  wanted.main = geometry().marginsAdded(frame);
  wanted.panel = qlx::ui::ControlPanelPlace(client, LeastSize(controlPanel)).marginsAdded(frame);
  wanted.params = qlx::ui::ParamWindowPlace(client, LeastSize(paramWindow)).marginsAdded(frame);
  // grownBy adds the frame: a 300 × 200 least client size with kLikelyFrame (4, 30, 4, 4) becomes
  // 308 × 234.
  const QSize mainLeast = LeastSize(this).grownBy(frame);
  const QRect area = AvailableArea();
  const qlx::ui::StartupFrames placed = qlx::ui::ArrangeStartupWindows(area, wanted, mainLeast);
  if (placed.main != wanted.main) qlx::ui::PlaceFrame(this, placed.main, frame);
  qlx::ui::PlaceFrame(controlPanel, placed.panel, frame);
  qlx::ui::PlaceFrame(paramWindow, placed.params, frame);
  qlx::ui::KeepFrameInside(this, area, QRect());  // already shown: kept as it is framed
  qlx::ui::KeepFrameInside(controlPanel, area, placed.panel.marginsRemoved(frame));
  qlx::ui::KeepFrameInside(paramWindow, area, placed.params.marginsRemoved(frame));
}

// Works like ArrangeStartupWindows for one window. The rule gives a client rect from the main
// client area and the window's least size, the main window's margins make it a frame, and
// FitInside moves it into the screen area.
void MainWindow::PlaceSecondary(QWidget* window, PlaceRule place) {
  const QMargins frame = qlx::ui::FrameMarginsOf(this);
  const QRect wanted = place(ClientRectOnScreen(), LeastSize(window)).marginsAdded(frame);
  const QRect area = AvailableArea();
  const QRect fitted = qlx::ui::FitInside(wanted, area);
  qlx::ui::PlaceFrame(window, fitted, frame);
  qlx::ui::KeepFrameInside(window, area, fitted.marginsRemoved(frame));
}

void MainWindow::startPlotwick() {
  // A missing editor is not reported.
  qlx::platform::StartCompanionProgram(QStringLiteral("plotwick"));
}

void MainWindow::showAbout() {
  AboutDialog about(qlx::ui::Program::Qlx, this);
  about.exec();
}

void MainWindow::setStatusPart(int part, const QString& text, const QColor& colour) {
  statusBar_->SetPart(part, text, colour);
}

// Each part's text list starts with its current text. The link, enable and run-mode parts add
// every text the logic may put there, translated the same way showStatus translates them.
void MainWindow::ShowStatusPartTexts() {
  using qlx::ui::StatusWindowText;
  for (int part = 0; part < qlx::ui::kStatusParts; ++part) {
    statusBar_->SetPartTexts(part, {statusBar_->Text(part)});
  }
  statusBar_->SetPartTexts(qlx::status_part::kLink, {statusBar_->Text(qlx::status_part::kLink),
                                                     StatusWindowText(qlx::kLinkUpText),
                                                     StatusWindowText(qlx::kLinkDownText)});
  statusBar_->SetPartTexts(qlx::status_part::kEnable, {statusBar_->Text(qlx::status_part::kEnable),
                                                       StatusWindowText(qlx::kEnabledText),
                                                       StatusWindowText(qlx::kReleasedText)});
  QStringList runModes{statusBar_->Text(qlx::status_part::kRunMode)};
  for (std::string_view mode : qlx::kRunModeOptions) runModes << WindowText(mode);
  statusBar_->SetPartTexts(qlx::status_part::kRunMode, runModes);
}

void MainWindow::showStatus(const qlx::StatusText& status) {
  setStatusPart(status.part, qlx::ui::StatusWindowText(status.text), qlx::ToQColor(status.colour));
}

// Starting also clears a pause and notes this in the message part; SetMonitorLive(true) lifts the
// stale marks from the grid and the chart.
void MainWindow::startMainTimers() {
  monitorTimer_->start(kMonitorInterval);
  linkTimer_->start(kLinkStateInterval);
  feedTimer_->start(kFeedInterval);
  SetMonitorLive(true);
  if (monitoringPaused_) {
    monitoringPaused_ = false;
    setStatusPart(qlx::status_part::kMessage, tr("监控已恢复"), kNeutral);
  }
}

void MainWindow::stopMainTimers() {
  // Without the feed's ticks the run is not this window's any more.
  trace_->Abandon();
  monitorTimer_->stop();
  linkTimer_->stop();
  feedTimer_->stop();
  // A stop of another kind (disconnect) ends a pause; the link part says why.
  monitoringPaused_ = false;
  SetMonitorLive(false);
}

// Example: while the monitor is live, a window pausing it stops the timers and marks it paused. A
// second pause from another window keeps it paused and names the new user. A pause while stopped,
// for instance disconnected, leaves it stopped without a note.
void MainWindow::pauseMonitoring(const QString& user) {
  const bool wasLive = monitorTimer_->isActive();
  const bool wasPaused = monitoringPaused_;
  stopMainTimers();
  // A second window taking the line keeps the pause; one taken from a stopped monitor is none.
  if (!wasLive && !wasPaused) return;
  monitoringPaused_ = true;
  // The link part is no longer kept up to date: it keeps its text without its colour.
  setStatusPart(qlx::status_part::kLink, statusBar_->Text(qlx::status_part::kLink), kNeutral);
  setStatusPart(qlx::status_part::kMessage, tr("监控已暂停（%1）").arg(user), kNeutral);
  chart_->SetStale(true, tr("监控已暂停"));
}

// Only a paused monitor restarts; one stopped by a disconnect stays stopped.
void MainWindow::resumeMonitoring() {
  if (monitoringPaused_) startMainTimers();
}

void MainWindow::SetMonitorLive(bool live) {
  grid_->SetStale(!live);
  chart_->SetStale(!live);
}

// The session uses the mode at once; the file gets it at the next save of consoleSettings_, on
// close at the latest.
void MainWindow::setFeedMode(qlx::FeedMode mode) {
  session_.SetFeed(mode);
  consoleSettings_.feed = mode;
}

void MainWindow::loadTrajectory() {
  stream_->setEnabled(false);
  flash_->setEnabled(false);
  const QString file = hooks_.askOpenFile(this, tr("文本文件(*.txt)"));
  // An empty name means the dialog was cancelled.
  if (file.isEmpty()) return;
  loadTrajectoryFile(file);
}

void MainWindow::loadTrajectoryFile(const QString& file) {
  stream_->setEnabled(false);
  flash_->setEnabled(false);
  // The absolute path in the local file encoding is both what is loaded and what is remembered, so
  // the same file opened through different relative paths gets one recent entry.
  const std::string name = QFile::encodeName(QFileInfo(file).absoluteFilePath()).toStdString();
  const qlx::TrajectoryLoad load =
      qlx::LoadTrajectoryFile(std::filesystem::path(name), trajectory_);
  if (load.status) showStatus(*load.status);  // nothing for an unreadable file
  // Only a file the window took names it; a refused one has replaced what was loaded before.
  if (load.enableButtons) {
    trajectoryName_ = QFileInfo(file).fileName();
    setWindowTitle(tr("%1 - QLX").arg(trajectoryName_));
  } else if (load.opened) {
    setWindowTitle(QStringLiteral("QLX"));
  }
  const QString note = qlx::ui::TrajectoryReadNote(QFileInfo(file).fileName(), load.report);
  if (!note.isEmpty()) hooks_.showMessage(this, note);
  stream_->setEnabled(load.enableButtons);
  flash_->setEnabled(load.enableButtons);
  // The feed gets whatever trajectory_ now holds, including after a refused load.
  feed_->SetData(0, trajectory_);
  if (load.enableButtons) CheckLoadedLimits();
  // Only a load that produced a status is remembered, so an unreadable file never enters the
  // recent list.
  if (!load.status) return;
  qlx::RememberRecentFile(consoleSettings_, name);
  qlx::SaveConsoleSettings(qlx::ConsoleSettingsPath(), consoleSettings_);
  FillRecentFiles();
}

// With a link, the check runs after the drive's QLX period and motion mode are read; without one,
// it runs at once and falls back to the file header's period. The shared DriveSetup lets the
// link-side callback fill what the check reads later. The check copies trajectory_, its name and
// the write mode when it is built, so a load in between does not change what is checked.
void MainWindow::CheckLoadedLimits() {
  struct DriveSetup {
    std::optional<std::uint16_t> period;
    std::optional<std::uint16_t> motion;
  };
  auto drive = std::make_shared<DriveSetup>();
  auto check = [this, data = trajectory_, name = trajectoryName_, drive,
                write = session_.Settings().queueWriteMode] {
    qlx::analysis::LimitSetup setup;
    // A drive takes a period of 0 as its shortest.
    if (drive->period) {
      // Example: a drive period of 0 is checked as 1 ms; a period of 5 stays 5.
      setup.periodMs = std::max<int>(1, *drive->period);
    } else if (data.headerPeriod > 0) {
      setup.periodMs = data.headerPeriod;
    } else {
      // With neither a drive period nor a header period there is nothing to check against, so no
      // message is shown.
      return;
    }
    // Any nonzero motion mode counts as absolute; 0 or an unread value leaves the setup's default.
    if (drive->motion && *drive->motion != 0) setup.motion = qlx::analysis::MotionMode::Absolute;
    // A queue write mode of 2 selects Long7C7D; any other value selects Short7A.
    setup.write =
        write == 2 ? qlx::analysis::QueueWrite::Long7C7D : qlx::analysis::QueueWrite::Short7A;
    const QString violations =
        qlx::ui::LimitViolationsText(qlx::analysis::CheckTrajectoryLimits(data, setup));
    if (violations.isEmpty()) return;
    const QString against =
        drive->period ? tr("按驱动器的参数检查") : tr("未读到驱动器的QLX周期，按文件头的周期检查");
    hooks_.showMessage(
        this,
        tr("%1超出驱动器的限制（%2）：\n%3\n\n仍可开始发送。").arg(name, against, violations));
  };
  if (!session_.Connected()) {
    check();
    return;
  }
  session_.Call(
      this, QString(),
      [drive](qlx::DriveLink& link, const qlx::SessionSettings& settings) {
        const std::uint8_t address = settings.DriveAddressByte();
        // A register that cannot be read leaves its field empty. Each read names the same register
        // for both words of the pair, and only the first word is used.
        if (const auto period =
                link.ReadPair(address, qlx::reg::kQlxPeriod, qlx::reg::kQlxPeriod)) {
          drive->period = period->first;
        }
        if (const auto motion =
                link.ReadPair(address, qlx::reg::kMotionMode, qlx::reg::kMotionMode)) {
          drive->motion = motion->first;
        }
      },
      check);
}

// Unlike a recent entry, a missing file here is only reported; nothing is dropped from the list.
void MainWindow::OpenFile(const QString& file) {
  if (!QFileInfo::exists(file)) {
    hooks_.showMessage(this, tr("文件不存在：%1").arg(QDir::toNativeSeparators(file)));
    return;
  }
  loadTrajectoryFile(file);
}

void MainWindow::popUpRunStateMenu() {
  if (const auto state = qlx::ui::PopUpRunStateMenu(this, QCursor::pos())) writeRunState(*state);
}

// The same menu as popUpRunStateMenu, but the state goes to the broadcast address, so every drive
// on the bus receives it.
void MainWindow::popUpBroadcastRunStateMenu() {
  if (const auto state = qlx::ui::PopUpRunStateMenu(this, QCursor::pos())) {
    writeRunStateTo(qlx::kBroadcastAddress, *state);
  }
}

void MainWindow::writeRunState(qlx::RunState state) {
  writeRunStateTo(session_.Settings().DriveAddressByte(), state);
}

// The write runs through the link; the outcome callback gets whether the drive confirmed it,
// together with the state and station for the message.
void MainWindow::writeRunStateTo(std::uint8_t station, qlx::RunState state) {
  session_.Call(
      this, QString(),
      [station, state](qlx::DriveLink& link, const qlx::SessionSettings&) {
        return qlx::WriteRunState(link, station, state);
      },
      [this, state, station](bool confirmed) { ShowRunStateOutcome(state, station, confirmed); });
}

void MainWindow::ShowRunStateOutcome(qlx::RunState state, std::uint8_t station, bool confirmed) {
  QString command;
  switch (state) {
    case qlx::RunState::Run: command = tr("运行"); break;
    case qlx::RunState::Stop: command = tr("停止"); break;
    case qlx::RunState::Pause: command = tr("暂停"); break;
  }
  if (station == qlx::kBroadcastAddress) {
    // Drives do not all confirm a broadcast; saying where it went is what the user can act on.
    setStatusPart(qlx::status_part::kMessage, tr("%1命令已广播到每台驱动器").arg(command),
                  kNeutral);
  } else if (confirmed) {
    setStatusPart(qlx::status_part::kMessage, tr("%1命令已确认").arg(command), kNeutral);
  } else {
    setStatusPart(qlx::status_part::kMessage, tr("%1命令未得到驱动器确认").arg(command), kRed);
  }
}

void MainWindow::ShowEmergencyStopOutcome(bool answered) {
  if (answered) {
    setStatusPart(qlx::status_part::kMessage, tr("急停已发送"), kNeutral);
  } else {
    setStatusPart(qlx::status_part::kMessage, tr("急停未得到驱动器应答"), kRed);
  }
}

// The address shown as %4 is the session's, which already holds the address used in place of the
// refused one.
void MainWindow::ShowRefusedAddress(const std::string& text) {
  hooks_.showMessage(
      this, tr("SysConfig.ini中的驱动器地址“%1”无效（应为%2到%3之间的整数），已改用地址%4。")
                .arg(QString::fromStdString(text))
                .arg(qlx::kLowestDriveAddress)
                .arg(qlx::kHighestDriveAddress)
                .arg(session_.Settings().driveAddress));
}

// Every single-drive action would reach the whole bus: the user hears of it before any goes out.
void MainWindow::ShowBroadcastAddress() {
  hooks_.showMessage(this, tr("SysConfig.ini中的驱动器地址为255：写参数、运动、清除故障和保存到"
                              "Flash都会发给总线上的每一台驱动器。只控制一台驱动器时，请在参数窗口"
                              "中改为它的地址。"));
}

// Toggle returns whether feeding is now on; the caption then offers the opposite action.
void MainWindow::toggleStreaming() {
  const bool on = feed_->Toggle();
  stream_->setText(WindowText(on ? qlx::kStreamStopCaption : qlx::kStreamStartCaption));
  // The trace reads where the queue stands before the feed's first tick, and goes on after
  // the stop until the drive has run the points it was sent.
  if (on) {
    // The trace watches slot 0 of the feed at the configured drive address.
    trace_->Begin({{0, session_.Settings().DriveAddressByte()}});
  } else {
    trace_->End();
  }
}

// The analysis window is kept in analysis_, which closeEvent closes.
void MainWindow::ShowRunAnalysis(const std::shared_ptr<const qlx::ui::TracedRun>& run) {
  qlx::ui::ShowRunAnalysis(this, analysis_, hooks_, run, {}, trajectoryName_, false);
}

void MainWindow::downloadToFlash() {
  // Start refuses while a download is queued or running, so a second click leaves the bar
  // untouched.
  if (!flashJob_->Start(trajectory_)) return;
  // Shown at once; the download reports its own word total before the erase.
  statusBar_->ShowProgress(0, 1);
}

// The bar is hidden whatever the outcome. A message box appears only when the download asked for
// one, and then the result is emitted.
void MainWindow::OnFlashFinished(bool succeeded, const QString& messageBox) {
  statusBar_->HideProgress();
  if (!messageBox.isEmpty()) hooks_.showMessage(this, messageBox);
  emit flashDownloadFinished(succeeded);
}

// The station travels back with the reading, so recording labels each sample with the address it
// was read from even if the address changes in between.
void MainWindow::MonitorTick() {
  struct Tick {
    std::uint8_t station = 0;
    std::optional<qlx::MonitorReading> reading;
  };
  session_.Call(
      this, QStringLiteral("main.monitor"),
      [](qlx::DriveLink& link, const qlx::SessionSettings& settings) {
        const std::uint8_t address = settings.DriveAddressByte();
        return Tick{address, qlx::ProbeAndReadMonitor(link, address, address, settings.feed)};
      },
      [this](const Tick& tick) {
        if (tick.reading) ShowMonitorReading(*tick.reading, tick.station);
      });
}

void MainWindow::ShowMonitorReading(const qlx::MonitorReading& reading, std::uint8_t station) {
  const qlx::MonitorValues& values = reading.values;
  const std::optional<std::uint16_t>& queueState = reading.queueState;
  // The history keeps a fixed length: one sample is dropped before one is recorded for the two
  // selected channels.
  history_.DropOldest();
  history_.Record(values, settings_.channel1, settings_.channel2);
  // Each grid cell shows only a value that was read. Positions are shown as integers and speeds
  // with one decimal, so 12.345 shows as 12.3.
  if (values.setPosition)
    grid_->SetValue(value_cell::kSetPosition, QString::number(*values.setPosition));
  if (values.actualPosition) {
    grid_->SetValue(value_cell::kActualPosition, QString::number(*values.actualPosition));
  }
  if (values.setSpeed)
    grid_->SetValue(value_cell::kSetSpeed, QString::number(*values.setSpeed, 'f', 1));
  if (values.actualSpeed) {
    grid_->SetValue(value_cell::kActualSpeed, QString::number(*values.actualSpeed, 'f', 1));
  }
  // Recording, the queue cells and the chart refresh need every value present.
  if (!values.Complete()) return;
  recording_->Record(reading.takenAt, station, values);
  grid_->SetValue(value_cell::kQueueHead, QString::number(*values.queueHead));
  grid_->SetValue(value_cell::kQueueTail, QString::number(*values.queueTail));
  if (queueState) {
    if (const auto text = qlx::QueueStateText(*queueState)) {
      grid_->SetValue(value_cell::kQueueStatus, WindowText(*text));
    }
    // The waiting count is derived from head and tail only when a queue state was read as well.
    grid_->SetValue(value_cell::kPointsWaiting,
                    QString::number(qlx::QueuedPoints(*values.queueHead, *values.queueTail)));
  }
  chart_->Refresh(history_.Samples(0), history_.Samples(1));
}

void MainWindow::LinkStateTick() {
  session_.Call(
      this, QStringLiteral("main.link"),
      [](qlx::DriveLink& link, const qlx::SessionSettings& settings) {
        return qlx::RefreshLinkAndEnableState(link, settings.DriveAddressByte());
      },
      [this](const qlx::LinkAndEnableState& state) {
        // Every status text returned is shown; a lost port is signalled to the owner rather than
        // handled here.
        for (const qlx::StatusText& text : state.status) showStatus(text);
        if (state.motorEnabled) session_.SetMotorEnabled(*state.motorEnabled);
        if (state.portLost) emit portLost();
      });
}

// Each 5 ms tick feeds slot 0 at the current address; the outcome arrives through the fed signal
// in ShowFeedResult.
void MainWindow::FeedTick() { feed_->Tick(0, session_.Settings().DriveAddressByte()); }

// Only the cells this step produced are overwritten; the others keep their last values.
void MainWindow::ShowFeedResult(const qlx::FeedStepResult& step) {
  const qlx::ui::FeedCellTexts cells = qlx::ui::FeedCells(step);
  if (cells.status) grid_->SetValue(value_cell::kQueueStatus, *cells.status);
  if (cells.waiting) grid_->SetValue(value_cell::kPointsWaiting, *cells.waiting);
  if (cells.sentPosition) grid_->SetValue(value_cell::kSentPosition, *cells.sentPosition);
  if (cells.sentSpeed) grid_->SetValue(value_cell::kSentSpeed, *cells.sentSpeed);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // settingsSaved_ limits the SysConfig write to the first close event. The address written is the
  // session's, which may differ from the one read at start.
  if (!settingsSaved_) {
    settingsSaved_ = true;
    const std::filesystem::path config = qlx::SysConfigPath();
    settings_.driveAddress = session_.Settings().driveAddress;
    if (!qlx::SaveSysConfig(config, settings_, session_.Texts())) {
      qWarning("qlx: could not write %s", config.string().c_str());
    }
  }
  stopMainTimers();
  recording_->stop();
  if (analysis_) analysis_->close();
  // Console settings are saved on every close, unlike SysConfig.
  qlx::SaveConsoleSettings(qlx::ConsoleSettingsPath(), consoleSettings_);
  // A download in progress stops at its next request.
  session_.Link().RequestCancel();
  event->accept();
  emit closed();
}
