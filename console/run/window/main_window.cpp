/*
 * Builds the main console window and runs its timers: monitor every 100 ms, link state every 200
 * ms and feed every 5 ms. The monitor and link ticks post exchanges to the link thread, with a
 * shared result object that a reply lambda shows. The feed tick hands the drive address to the
 * stream feed. Loading a trajectory gives it to the feed and enables the stream and flash buttons
 * only when the count check passes. Secondary windows are created on first request, placed against
 * the main window's client area, and pause monitoring while they use the link. Closing saves both
 * settings files and asks a running download to cancel.
 */
#include "main_window.h"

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

#include <kolvane.h>

#include "about_dialog.h"
#include "axes_windows.h"
#include "console_keys.h"
#include "dialog_hooks.h"
#include "drive_codes.h"
#include "flash_download_job.h"
#include "flash_downloader.h"
#include "language_menu.h"
#include "link_thread.h"
#include "stream_feed.h"
#include "trajectory_load.h"
#include "link_status.h"
#include "monitor_chart.h"
#include "monitor_values.h"
#include "param_texts.h"
#include "param_rows.h"
#include "param_window.h"
#include "program_icon.h"
#include "program_launcher.h"
#include "qlx_status_bar.h"
#include "qt_text.h"
#include "recording_control.h"
#include "run_state_menu.h"
#include "status_text.h"
#include "value_grid.h"
#include "window_placement.h"

namespace {

namespace Cells = qlx::ui::ValueCell;
using qlx::ui::WindowText;

// Status-part colours as RGB. kNeutral is the grey that parts 1 to 5 start with; kOrangeRed marks
// the emergency-stop hint in part 0.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kNeutral(220, 220, 220);
const QColor kOrangeRed(255, 69, 0);

// Translated by the window (its own context); the settings keep the index.
const char* const kChannelItems[] = {
    QT_TRANSLATE_NOOP("CQLXDlg", "位置设定值"), QT_TRANSLATE_NOOP("CQLXDlg", "位置实际值"),
    QT_TRANSLATE_NOOP("CQLXDlg", "速度设定值"), QT_TRANSLATE_NOOP("CQLXDlg", "速度实际值")};

// Connects the requests a secondary window may send to the main window: the run-state menu for
// every drive, and handing the link back to the main window's timers when it closes.
template <typename Window>
void ConnectSecondary(Window* window, CQLXDlg* mainWindow) {
  // The requires-expression checks at compile time whether the window type declares this signal.
  // Window classes without it still compile and simply stay unconnected.
  if constexpr (requires { &Window::runStateMenuRequested; }) {
    QObject::connect(window, &Window::runStateMenuRequested, mainWindow,
                     &CQLXDlg::popUpRunStateMenu);
  }
  // Only window types that declare this signal can hand the link back to the main timers. For the
  // others the branch is dropped at compile time.
  if constexpr (requires { &Window::mainTimersRestartRequested; }) {
    QObject::connect(window, &Window::mainTimersRestartRequested, mainWindow,
                     &CQLXDlg::startMainTimers);
  }
}

// The least size a window's layout lets it take, with the fonts and style it will show with.
QSize LeastSize(QWidget* window) {
  // Polishing first applies the style and font, so minimumSizeHint matches what will be shown.
  // expandedTo then keeps the larger of hint and explicit minimum in each dimension.
  window->ensurePolished();
  return window->minimumSizeHint().expandedTo(window->minimumSize());
}

}  // namespace

// First request creates and shows the window at its place; later ones toggle it. Either way
// the main window stops monitoring while the window drives the link.
template <typename Window>
void CQLXDlg::toggleSecondary(Window*& window, PlaceRule place, const QString& user) {
  // The pointer is taken by reference, so the member itself is set. The next call therefore
  // toggles the window instead of creating a second one.
  if (!window) {
    window = new Window(linkThread(), this);
    // Closing hides it; the main window keeps it (and its pointer) until the end.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Placed before show, so the window first appears where placeSecondary puts it.
    placeSecondary(window, place);
    ConnectSecondary(window, this);
    window->show();
  } else {
    window->setVisible(!window->isVisible());
  }
  // Monitoring pauses on every toggle, hiding included. It resumes only through startMainTimers,
  // for example from a window's mainTimersRestartRequested signal.
  pauseMonitoring(user);
}

// Order matters here. Settings reach link_ before the link thread takes it. Widgets, including
// statusBar_, exist before the recording control connects to it. recording_ exists before
// buildMenus adds its action.
CQLXDlg::CQLXDlg(QWidget* parent) : QMainWindow(parent) {
  // InitLib here and ExitLib in the destructor bracket the window's whole lifetime.
  InitLib();
  consoleSettings_ = qlx::LoadConsoleSettings(qlx::ConsoleSettingsPath());
  qlx::ApplyConsoleSettings(consoleSettings_, link_);
  linkThread_ = std::make_unique<qlx::ui::LinkThread>(link_);
  // The window uses feed index 0 throughout: in feeder, setData and tick. Its fed results fill the
  // value grid; a stop restores the start caption and shows the reason in red.
  feed_ = new qlx::ui::StreamFeed(*linkThread_, QStringLiteral("main"), 1, this);
  connect(feed_, &qlx::ui::StreamFeed::fed, this,
          [this](int, const qlx::FeedStepResult& step) { showFeedResult(step); });
  connect(feed_, &qlx::ui::StreamFeed::stopped, this, [this](int, const QString& reason) {
    stream_->setText(WindowText(qlx::kStreamStartCaption));
    setStatusPart(qlx::StatusPart::Message, reason, kRed);
  });
  setWindowTitle(QStringLiteral("QLX"));
  setWindowIcon(qlx::ui::QlxProgramIcon());
  buildWidgets();
  recording_ = new qlx::ui::RecordingControl(this);
  connect(recording_, &qlx::ui::RecordingControl::statusChanged, statusBar_,
          &qlx::ui::QlxStatusBar::showRecording);
  buildMenus();

  const std::filesystem::path config = qlx::SysConfigPath();
  std::string refusedAddress;
  // The two failures are exclusive: a refused address is reported only when the file was read.
  // Each gets its own message box.
  if (!qlx::LoadSysConfig(config, settings_, &refusedAddress)) {
    // Shown from the event loop, once the program can react to a close request again.
    const QString text = QString::fromStdString(qlx::SysConfigReadErrorText(config));
    QTimer::singleShot(0, this, [this, text] { qlx::ui::ShowMessageBox(this, text); });
  } else if (!refusedAddress.empty()) {
    QTimer::singleShot(0, this, [this, refusedAddress] { showRefusedAddress(refusedAddress); });
  }
  // The drive address from settings_ reaches the link whether or not the config was read.
  link_.SetDriveAddress(settings_.driveAddress);
  applyChannelSelections();

  // Parts 0 to 5 get their first captions here. showStatusPartTexts then records each caption as
  // that part's first text.
  statusBar_->setPart(0, tr("急停:ESC"), kOrangeRed);
  statusBar_->setPart(1, tr("连接"), kNeutral);
  statusBar_->setPart(2, tr("通信"), kNeutral);
  statusBar_->setPart(3, tr("使能"), kNeutral);
  statusBar_->setPart(4, tr("QLX模式"), kNeutral);
  statusBar_->setPart(5, tr("报警"), kNeutral);
  showStatusPartTexts();

  // The port list is taken once and handed to the parameter window when it is created.
  comPortList_ = qlx::platform::AvailableSerialPorts();

  monitorTimer_ = new QTimer(this);
  linkTimer_ = new QTimer(this);
  feedTimer_ = new QTimer(this);
  // A precise timer keeps the 5 ms feed ticks close to 5 ms instead of letting Qt coarsen them.
  feedTimer_->setTimerType(Qt::PreciseTimer);
  startupTimer_ = new QTimer(this);
  startupTimer_->setSingleShot(true);
  connect(monitorTimer_, &QTimer::timeout, this, &CQLXDlg::monitorTick);
  connect(linkTimer_, &QTimer::timeout, this, &CQLXDlg::linkStateTick);
  connect(feedTimer_, &QTimer::timeout, this, &CQLXDlg::feedTick);
  connect(startupTimer_, &QTimer::timeout, this, &CQLXDlg::showStartupWindows);
  // Single shot: the parameter window and control panel are shown once, 100 ms after construction,
  // from the event loop.
  startupTimer_->start(100);

  // Stream and flash stay disabled until loadTrajectoryFile sees a trajectory pass the count
  // check.
  stream_->setEnabled(false);
  flash_->setEnabled(false);

  flashJob_ = new qlx::ui::FlashDownloadJob(*linkThread_, this);
  connect(flashJob_, &qlx::ui::FlashDownloadJob::statusChanged, this, &CQLXDlg::setStatusPart);
  connect(flashJob_, &qlx::ui::FlashDownloadJob::progressChanged, statusBar_,
          &qlx::ui::QlxStatusBar::showProgress);
  connect(flashJob_, &qlx::ui::FlashDownloadJob::finished, this, &CQLXDlg::onFlashFinished);

  new qlx::ui::ConsoleKeyFilter(this, *linkThread_);
  // Emergency-stop outcomes come from one shared instance, and whatever it reports appears in this
  // window's message part.
  connect(&qlx::ui::EmergencyStopReports::instance(), &qlx::ui::EmergencyStopReports::finished,
          this, &CQLXDlg::showEmergencyStopOutcome);
}

// Timers stop first, so no tick posts new work while the link thread is being torn down.
CQLXDlg::~CQLXDlg() {
  stopMainTimers();
  startupTimer_->stop();
  // The link thread ends first: its job in progress may still report to the windows.
  linkThread_.reset();
  // ExitLib comes last, once the link thread no longer runs exchanges.
  ExitLib();
}

// The window's feeder state is feed index 0, the same index used for setData and tick.
const qlx::FeederState& CQLXDlg::feeder() const { return feed_->state(0); }

void CQLXDlg::buildWidgets() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 2);

  auto* channels = new QHBoxLayout;
  channel1_ = new QComboBox(central);
  channel2_ = new QComboBox(central);
  channel1_->setObjectName(QStringLiteral("channel1Combo"));
  channel2_->setObjectName(QStringLiteral("channel2Combo"));
  for (QComboBox* combo : {channel1_, channel2_}) {
    // Both combos list the same four items in the same order. A combo index is therefore the
    // channel number stored in settings_.
    for (const char* item : kChannelItems) combo->addItem(tr(item));
  }
  channels->addWidget(new QLabel(tr("通道1(红色)"), central));
  channels->addWidget(channel1_, 1);
  channels->addSpacing(12);
  channels->addWidget(new QLabel(tr("通道2(绿色)"), central));
  channels->addWidget(channel2_, 1);
  layout->addLayout(channels);

  chart_ = new qlx::ui::MonitorChart(central);
  chart_->setMinimumHeight(200);
  layout->addWidget(chart_, 1);

  grid_ = new qlx::ui::ValueGrid(central);
  // The height fits five rows, each one font line plus 8 px, with 2 px extra. For example, a 16 px
  // font gives 5 × 24 + 2 = 122 px.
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
    // With autoDefault off, none of these buttons becomes a default button that Enter would press.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  setCentralWidget(central);

  statusBar_ = new qlx::ui::QlxStatusBar(this);
  setStatusBar(statusBar_);

  connect(load_, &QPushButton::clicked, this, &CQLXDlg::loadTrajectory);
  connect(runState_, &QPushButton::clicked, this, &CQLXDlg::popUpRunStateMenu);
  connect(stream_, &QPushButton::clicked, this, &CQLXDlg::toggleStreaming);
  connect(flash_, &QPushButton::clicked, this, &CQLXDlg::downloadToFlash);
  connect(channel1_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An index of -1 means no selection and leaves the stored channel unchanged.
    if (index >= 0) settings_.channel1 = index;
  });
  connect(channel2_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) settings_.channel2 = index;
  });
  resize(560, 540);
}

void CQLXDlg::buildMenus() {
  fileMenu_ = menuBar()->addMenu(tr("文件"));
  fileMenu_->addAction(tr("加载轨迹文件…"), this, &CQLXDlg::loadTrajectory);
  fileMenu_->addSeparator();
  // The recent files go between the two separators.
  fileMenu_->addSeparator();
  fileMenu_->addAction(recording_->action());
  // fillRecentFiles finds its insertion point by counting separators, so it must run after both
  // are in the menu.
  fillRecentFiles();
  QMenu* params = menuBar()->addMenu(tr("参数设置"));
  params->addAction(tr("参数设置"), this, &CQLXDlg::toggleParamWindow);
  params->addAction(tr("其他"), this, &CQLXDlg::toggleControlPanel);
  QMenu* network = menuBar()->addMenu(tr("组网"));
  network->addAction(tr("组网(多轴)"), this, &CQLXDlg::toggleAxisNetworkWindow);
  network->addAction(tr("2D轨迹"), this, &CQLXDlg::togglePath2dWindow);
  network->addAction(tr("3D轨迹"), this, &CQLXDlg::togglePath3dWindow);
  QMenu* curves = menuBar()->addMenu(tr("曲线"));
  curves->addAction(QStringLiteral("Plotwick"), this, &CQLXDlg::startPlotwick);
  languageMenu_ = new qlx::ui::LanguageMenu(
      menuBar(), QStringLiteral("qlx"), qlx::ConsoleSettingsPath(),
      [this](const QString& text) { qlx::ui::ShowMessageBox(this, text); });
  // The about entry lives where a desktop user looks for it.
  QMenu* help = menuBar()->addMenu(tr("帮助"));
  help->addAction(tr("关于 QLX(&A)..."), this, &CQLXDlg::showAbout);
}

// Rebuilt from scratch on each call. The old entries are removed and deleted, then one action per
// remembered file is inserted in list order.
void CQLXDlg::fillRecentFiles() {
  for (QAction* action : std::as_const(recentActions_)) {
    fileMenu_->removeAction(action);
    delete action;
  }
  recentActions_.clear();
  QAction* before = nullptr;
  int separators = 0;
  for (QAction* action : fileMenu_->actions()) {
    // before ends on the second separator. With fewer than two separators it stays null, and
    // insertAction then appends at the menu's end.
    if (action->isSeparator() && ++separators == 2) before = action;
  }
  int number = 0;
  for (const std::string& file : consoleSettings_.recentFiles) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(file));
    QString text = QDir::toNativeSeparators(path);
    // A single & would turn the next letter into a mnemonic, so it is doubled. For example, a&b is
    // stored as a&&b and displays as a&b.
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    // Entries are numbered from 1 with a mnemonic: the first file shows as "&1 path", so Alt+1
    // picks it.
    auto* action = new QAction(QStringLiteral("&%1 %2").arg(++number).arg(text), fileMenu_);
    // The lambda keeps both the decoded path for the disk check and the stored byte string.
    // Forgetting a file needs the exact string held in consoleSettings_.
    connect(action, &QAction::triggered, this, [this, path, file] {
      // A file gone from disk is dropped from the list, the list is saved and the menu rebuilt,
      // and only then is the message shown.
      if (!QFileInfo::exists(path)) {
        qlx::ForgetRecentFile(consoleSettings_, file);
        qlx::SaveConsoleSettings(qlx::ConsoleSettingsPath(), consoleSettings_);
        fillRecentFiles();
        qlx::ui::ShowMessageBox(this, tr("文件不存在：%1").arg(QDir::toNativeSeparators(path)));
        return;
      }
      loadTrajectoryFile(path);
    });
    fileMenu_->insertAction(before, action);
    recentActions_.append(action);
  }
}

void CQLXDlg::applyChannelSelections() {
  // A selection outside the list (a damaged file) shows no entry and gets no samples.
  auto select = [](QComboBox* combo, int channel) {
    const QSignalBlocker block(combo);
    // Signals are blocked so that restoring a selection does not write back into settings_ through
    // currentIndexChanged.
    combo->setCurrentIndex(channel >= 0 && channel < combo->count() ? channel : -1);
  };
  select(channel1_, settings_.channel1);
  select(channel2_, settings_.channel2);
}

// Maps ids 1 to 4 to the monitor, link, feed and startup timers. Any other id gives null, which a
// caller must check.
QTimer* CQLXDlg::timer(int id) const {
  switch (id) {
    case 1: return monitorTimer_;
    case 2: return linkTimer_;
    case 3: return feedTimer_;
    case 4: return startupTimer_;
    default: return nullptr;
  }
}

// An empty text leaves its row alone. A non-empty one goes into the shared parameter texts, and
// into the window's cell only if the parameter window exists yet.
void CQLXDlg::presetPort(const QString& port, const QString& baud) {
  const std::pair<int, QString> rows[] = {{qlx::ParamRow::Port, port},
                                           {qlx::ParamRow::BaudRate, baud}};
  for (const auto& [row, text] : rows) {
    if (text.isEmpty()) continue;
    qlx::SetParamText(row, text.toStdString());
    if (paramWindow_) paramWindow_->setCellText(row, text);
  }
}

QRect CQLXDlg::clientRectOnScreen() const {
  // Below the menu bar, as a dialog's client area with its menu outside it.
  QRect client = geometry();
  client.setTop(client.top() + menuBar()->height());
  return client;
}

// Frame thickness per side, from frameGeometry (with decorations) against geometry (client area).
// For example, a frame top of 30 and an inner top of 61 give a 31 px top margin.
QMargins CQLXDlg::windowFrame() const {
  const QRect frame = frameGeometry();
  const QRect inner = geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                  frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

// The screen the main window is on; its available geometry leaves out areas such as taskbars.
QRect CQLXDlg::availableArea() const { return screen()->availableGeometry(); }

// Needs both secondary windows to exist, which showStartupWindows ensures before calling. Wanted
// frames come from the client area and least sizes. ArrangeStartupWindows fits all three on the
// screen, and the results are applied.
void CQLXDlg::arrangeStartupWindows() {
  const QMargins frame = windowFrame();
  const QRect client = clientRectOnScreen();
  qlx::ui::StartupFrames wanted;
  wanted.main = frameGeometry();
  wanted.panel =
      qlx::ui::ControlPanelPlace(client, LeastSize(controlPanel_)).marginsAdded(frame);
  wanted.params =
      qlx::ui::ParamWindowPlace(client, LeastSize(paramWindow_)).marginsAdded(frame);
  const QSize mainLeast = LeastSize(this).grownBy(frame);
  const qlx::ui::StartupFrames placed =
      qlx::ui::ArrangeStartupWindows(availableArea(), wanted, mainLeast);
  // The main window moves and resizes only when its frame had to change. The other two always get
  // their computed geometry.
  if (placed.main != wanted.main) {
    move(placed.main.topLeft());
    // resize takes a client size, so the frame margins come off first.
    resize(placed.main.marginsRemoved(frame).size());
  }
  controlPanel_->setGeometry(placed.panel.marginsRemoved(frame));
  paramWindow_->setGeometry(placed.params.marginsRemoved(frame));
}

void CQLXDlg::placeSecondary(QWidget* window, PlaceRule place) {
  const QMargins frame = windowFrame();
  // The place rule yields a client rectangle. The frame is added so that FitInside keeps the whole
  // window on screen, then removed again because setGeometry takes a client rectangle.
  const QRect wanted = place(clientRectOnScreen(), LeastSize(window)).marginsAdded(frame);
  window->setGeometry(qlx::ui::FitInside(wanted, availableArea()).marginsRemoved(frame));
}

void CQLXDlg::ensureParamWindow() {
  // Created once; later calls return at once. Its requests to start and stop the main timers reach
  // startMainTimers and stopMainTimers.
  if (paramWindow_) return;
  paramWindow_ = new CParamDlg(comPortList_, *linkThread_, this);
  placeSecondary(paramWindow_, &qlx::ui::ParamWindowPlace);
  connect(paramWindow_, &CParamDlg::statusChanged, this, &CQLXDlg::setStatusPart);
  connect(paramWindow_, &CParamDlg::mainTimersStartRequested, this, &CQLXDlg::startMainTimers);
  connect(paramWindow_, &CParamDlg::mainTimersStopRequested, this, &CQLXDlg::stopMainTimers);
}

void CQLXDlg::ensureControlPanel() {
  if (controlPanel_) return;
  controlPanel_ = new CScopeSetDlg(*linkThread_, this);
  // With delete-on-close off, closing only hides the panel, so controlPanel_ stays valid and
  // toggling just shows and hides it.
  controlPanel_->setAttribute(Qt::WA_DeleteOnClose, false);
  placeSecondary(controlPanel_, &qlx::ui::ControlPanelPlace);
  ConnectSecondary(controlPanel_, this);
  // A feed mode chosen in the panel reaches both link_ and the console settings through
  // setFeedMode.
  connect(controlPanel_, &CScopeSetDlg::feedModeChosen, this, &CQLXDlg::setFeedMode);
}

void CQLXDlg::showStartupWindows() {
  ensureParamWindow();
  ensureControlPanel();
  arrangeStartupWindows();
  paramWindow_->show();
  controlPanel_->show();
  // connectAtStart_ is consumed on first use, so Connect is pressed at most once.
  if (connectAtStart_) {
    connectAtStart_ = false;
    paramWindow_->pressConnect();
  }
}

void CQLXDlg::toggleParamWindow() {
  // The first call creates and shows the window; later calls flip its visibility.
  if (!paramWindow_) {
    ensureParamWindow();
    paramWindow_->show();
    return;
  }
  paramWindow_->setVisible(!paramWindow_->isVisible());
}

void CQLXDlg::toggleControlPanel() {
  if (!controlPanel_) {
    ensureControlPanel();
    controlPanel_->show();
    return;
  }
  controlPanel_->setVisible(!controlPanel_->isVisible());
}

// The multi-axis windows drive the line themselves: the main window stops monitoring and
// feeding while they are in use.
void CQLXDlg::toggleAxisNetworkWindow() {
  // Over the control panel too, as written, whatever width the panel took.
  const int panelWidth = controlPanel_ ? controlPanel_->width() : 0;
  // panelWidth is captured when the call is made. The lambda then takes only client and minimum,
  // like the other place rules.
  toggleSecondary(
      axisNetwork_,
      [panelWidth](const QRect& client, const QSize& minimum) {
        return qlx::ui::AxisNetworkPlace(client, minimum, panelWidth);
      },
      tr("组网"));
}

void CQLXDlg::togglePath2dWindow() {
  toggleSecondary(path2d_, &qlx::ui::PathWindowPlace, tr("2D轨迹"));
}

void CQLXDlg::togglePath3dWindow() {
  toggleSecondary(path3d_, &qlx::ui::PathWindowPlace, tr("3D轨迹"));
}

void CQLXDlg::startPlotwick() {
  // A missing editor is not reported.
  qlx::platform::StartCompanionProgram(QStringLiteral("plotwick"));
}

void CQLXDlg::showAbout() {
  // exec runs modally and returns when the dialog closes; the dialog lives on the stack only for
  // that time.
  CAboutDlg about(this);
  about.exec();
}

void CQLXDlg::setStatusPart(int part, const QString& text, const QColor& colour) {
  statusBar_->setPart(part, text, colour);
}

void CQLXDlg::showStatusPartTexts() {
  using qlx::ui::StatusWindowText;
  qlx::ui::StatusParts* parts = statusBar_->parts();
  // Every part first gets a list holding only its current text. The link, enable and run-mode
  // parts are then replaced with lists that add their other texts.
  for (int part = 0; part < qlx::ui::kStatusParts; ++part) {
    parts->setPartTexts(part, {statusBar_->text(part)});
  }
  parts->setPartTexts(qlx::StatusPart::Link, {statusBar_->text(qlx::StatusPart::Link),
                                              StatusWindowText(qlx::kLinkUpText),
                                              StatusWindowText(qlx::kLinkDownText)});
  parts->setPartTexts(qlx::StatusPart::Enable, {statusBar_->text(qlx::StatusPart::Enable),
                                                StatusWindowText(qlx::kEnabledText),
                                                StatusWindowText(qlx::kReleasedText)});
  QStringList runModes{statusBar_->text(qlx::StatusPart::RunMode)};
  for (std::string_view mode : qlx::kRunModeOptions) runModes << WindowText(mode);
  parts->setPartTexts(qlx::StatusPart::RunMode, runModes);
}

void CQLXDlg::showStatus(const qlx::StatusText& status) {
  setStatusPart(status.part, qlx::ui::StatusWindowText(status.text),
                qlx::ui::ToColour(status.colour));
}

void CQLXDlg::startMainTimers() {
  // Intervals: monitor 100 ms, link state 200 ms, feed 5 ms.
  monitorTimer_->start(100);
  linkTimer_->start(200);
  feedTimer_->start(5);
  setMonitorLive(true);
  // The resume message appears only after a pause set monitoringPaused_.
  if (monitoringPaused_) {
    monitoringPaused_ = false;
    setStatusPart(qlx::StatusPart::Message, tr("监控已恢复"), kNeutral);
  }
}

void CQLXDlg::stopMainTimers() {
  monitorTimer_->stop();
  linkTimer_->stop();
  feedTimer_->stop();
  // A stop of another kind (disconnect) ends a pause; the link part says why.
  monitoringPaused_ = false;
  setMonitorLive(false);
}

void CQLXDlg::pauseMonitoring(const QString& user) {
  // Liveness is read before stopMainTimers, which stops the timer and clears monitoringPaused_.
  // Timers that were already stopped get no pause mark and no message.
  const bool wasLive = monitorTimer_->isActive();
  stopMainTimers();
  if (!wasLive) return;
  // Set after stopMainTimers has cleared the flag, so that startMainTimers can announce the
  // resume.
  monitoringPaused_ = true;
  // The link part is no longer kept up to date: it keeps its text without its colour.
  setStatusPart(qlx::StatusPart::Link, statusBar_->text(qlx::StatusPart::Link), kNeutral);
  setStatusPart(qlx::StatusPart::Message, tr("监控已暂停（%1）").arg(user), kNeutral);
  chart_->setStale(true, tr("监控已暂停"));
}

void CQLXDlg::setMonitorLive(bool live) {
  grid_->setStale(!live);
  chart_->setStale(!live);
}

void CQLXDlg::setFeedMode(qlx::FeedMode mode) {
  // Only the in-memory settings change here. They are written at close, on the next load, or when
  // a missing recent file is forgotten.
  link_.SetFeed(mode);
  consoleSettings_.feed = mode;
}

void CQLXDlg::loadTrajectory() {
  // Buttons are disabled before the dialog opens, so a cancelled dialog leaves them disabled even
  // for a trajectory loaded earlier.
  stream_->setEnabled(false);
  flash_->setEnabled(false);
  const QString file = qlx::ui::AskOpenFileName(this, tr("文本文件(*.txt)"));
  if (file.isEmpty()) return;
  loadTrajectoryFile(file);
}

void CQLXDlg::loadTrajectoryFile(const QString& file) {
  stream_->setEnabled(false);
  flash_->setEnabled(false);
  // The path is made absolute and encoded with the file-name encoding. The recent list thus holds
  // full paths that QFile::decodeName turns back.
  const std::string name = QFile::encodeName(QFileInfo(file).absoluteFilePath()).toStdString();
  // trajectory_ is filled even when the count check fails; only the buttons reflect the check.
  const qlx::TrajectoryLoad load = qlx::LoadTrajectoryFile(std::filesystem::path(name), trajectory_);
  if (load.status) showStatus(*load.status);  // nothing for an unreadable file
  if (load.opened) setWindowTitle(tr("%1 - QLX").arg(QFileInfo(file).fileName()));
  stream_->setEnabled(load.enableButtons);
  flash_->setEnabled(load.enableButtons);
  // The feed's index 0 gets trajectory_ whatever the load's outcome.
  feed_->setData(0, trajectory_);
  // status is set exactly when the file opened, so a file that did not open is never remembered.
  if (!load.status) return;
  qlx::RememberRecentFile(consoleSettings_, name);
  qlx::SaveConsoleSettings(qlx::ConsoleSettingsPath(), consoleSettings_);
  fillRecentFiles();
}

void CQLXDlg::popUpRunStateMenu() {
  if (const auto state = qlx::ui::PopUpRunStateMenu(this, QCursor::pos())) writeRunState(*state);
}

void CQLXDlg::writeRunState(qlx::RunState state) {
  // The flag is shared between the exchange on the link thread and the reply lambda. It stays
  // false unless WriteRunState confirms.
  auto confirmed = std::make_shared<bool>(false);
  linkThread_->post(
      this, QString(),
      [state, confirmed](qlx::DriveLink& link) { *confirmed = qlx::WriteRunState(link, state); },
      [this, state, confirmed] { showRunStateOutcome(state, *confirmed); });
}

void CQLXDlg::showRunStateOutcome(qlx::RunState state, bool confirmed) {
  QString command;
  switch (state) {
    case qlx::RunState::Run: command = tr("运行"); break;
    case qlx::RunState::Stop: command = tr("停止"); break;
    case qlx::RunState::Pause: command = tr("暂停"); break;
  }
  if (confirmed) {
    setStatusPart(qlx::StatusPart::Message, tr("%1命令已确认").arg(command), kNeutral);
  } else {
    setStatusPart(qlx::StatusPart::Message, tr("%1命令未得到驱动器确认").arg(command), kRed);
  }
}

void CQLXDlg::showEmergencyStopOutcome(bool answered) {
  if (answered) {
    setStatusPart(qlx::StatusPart::Message, tr("急停已发送"), kNeutral);
  } else {
    setStatusPart(qlx::StatusPart::Message, tr("急停未得到驱动器应答"), kRed);
  }
}

void CQLXDlg::showRefusedAddress(const std::string& text) {
  // The address shown is read back from link_, so the message names the fallback actually in use.
  qlx::ui::ShowMessageBox(
      this, tr("SysConfig.ini中的驱动器地址“%1”无效（应为%2到%3之间的整数），已改用地址%4。")
                .arg(QString::fromStdString(text))
                .arg(qlx::kLowestDriveAddress)
                .arg(qlx::kHighestDriveAddress)
                .arg(link_.DriveAddress()));
}

void CQLXDlg::toggleStreaming() {
  // The caption follows toggle's result, the feed's new state. A stop from the feed itself resets
  // the caption through the stopped connection.
  const bool on = feed_->toggle();
  stream_->setText(WindowText(on ? qlx::kStreamStopCaption : qlx::kStreamStartCaption));
}

void CQLXDlg::downloadToFlash() {
  // While another long exchange holds the line, start refuses and nothing is shown.
  if (!flashJob_->start(trajectory_)) return;
  // Shown at once; the download reports its own word total before the erase.
  statusBar_->showProgress(0, 1);
}

void CQLXDlg::onFlashFinished(bool succeeded, const QString& messageBox) {
  // The progress bar goes before any message box, so it is gone while the box waits.
  // flashDownloadFinished then carries the outcome on.
  statusBar_->hideProgress();
  if (!messageBox.isEmpty()) qlx::ui::ShowMessageBox(this, messageBox);
  emit flashDownloadFinished(succeeded);
}

void CQLXDlg::monitorTick() {
  struct Reading {
    bool answered = false;
    qlx::MonitorValues values;
    std::optional<std::uint16_t> queueState;
    std::chrono::steady_clock::time_point takenAt;
    std::uint8_t station = 0;
  };
  // The reading is filled on the link thread and read by the reply lambda. Shared ownership keeps
  // it alive for both.
  auto reading = std::make_shared<Reading>();
  linkThread_->post(
      this, QStringLiteral("main.monitor"),
      [reading](qlx::DriveLink& link) {
        // A drive that does not answer the probe leaves answered false, and showMonitorReading
        // then changes nothing.
        if (!link.ProbeDrive()) return;
        reading->answered = true;
        // Address and time are taken once, before the values are read, so the recording carries
        // the station and moment that go with them.
        const std::uint8_t address = link.DriveAddressByte();
        reading->takenAt = std::chrono::steady_clock::now();
        reading->station = address;
        reading->values = qlx::ReadMonitorValues(link, address);
        // Fast feed leaves the queue state to the monitor.
        if (reading->values.Complete() && link.Feed() == qlx::FeedMode::Fast) {
          // The single register is read as a pair from itself to itself; only the first word is
          // used.
          if (const auto state = link.ReadPair(address, qlx::Reg::QueueState, qlx::Reg::QueueState)) {
            reading->queueState = state->first;
          }
        }
      },
      [this, reading] {
        showMonitorReading(reading->answered, reading->values, reading->queueState,
                           reading->takenAt, reading->station);
      });
}

void CQLXDlg::showMonitorReading(bool answered, const qlx::MonitorValues& values,
                                 std::optional<std::uint16_t> queueState,
                                 std::chrono::steady_clock::time_point takenAt,
                                 std::uint8_t station) {
  if (!answered) return;
  // Each answered reading drops one sample and records one, on the channels selected at that
  // moment.
  history_.DropOldest();
  history_.Record(values, settings_.channel1, settings_.channel2);
  if (values.setPosition) grid_->setValue(Cells::SetPosition, QString::number(*values.setPosition));
  if (values.actualPosition) {
    grid_->setValue(Cells::ActualPosition, QString::number(*values.actualPosition));
  }
  if (values.setSpeed) grid_->setValue(Cells::SetSpeed, QString::number(*values.setSpeed, 'f', 1));
  if (values.actualSpeed) {
    grid_->setValue(Cells::ActualSpeed, QString::number(*values.actualSpeed, 'f', 1));
  }
  // An incomplete reading still updates the cells it carries. It is not recorded, though, and does
  // not touch the queue cells or the chart.
  if (!values.Complete()) return;
  recording_->record(takenAt, station, values);
  grid_->setValue(Cells::QueueHead, QString::number(*values.queueHead));
  grid_->setValue(Cells::QueueTail, QString::number(*values.queueTail));
  // queueState is read only in fast feed, so only then does the monitor write the status and
  // waiting cells. Otherwise showFeedResult may write them.
  if (queueState) {
    if (const auto text = qlx::QueueStateText(*queueState)) {
      grid_->setValue(Cells::QueueStatus, WindowText(*text));
    }
    grid_->setValue(Cells::PointsWaiting,
                    QString::number(qlx::QueuedPoints(*values.queueHead, *values.queueTail)));
  }
  chart_->refresh(history_.Samples(0), history_.Samples(1));
}

void CQLXDlg::linkStateTick() {
  // A refresh yields any number of status texts, each shown in its own part.
  auto status = std::make_shared<std::vector<qlx::StatusText>>();
  linkThread_->post(
      this, QStringLiteral("main.link"),
      [status](qlx::DriveLink& link) { *status = qlx::RefreshLinkAndEnableState(link); },
      [this, status] {
        for (const qlx::StatusText& text : *status) showStatus(text);
      });
}

// The drive address is read at each tick, so a changed address applies from the next tick on.
void CQLXDlg::feedTick() { feed_->tick(0, link_.DriveAddressByte()); }

void CQLXDlg::showFeedResult(const qlx::FeedStepResult& step) {
  // Only the cells this step filled are written; the others keep their last value.
  const qlx::ui::FeedCellTexts cells = qlx::ui::FeedCells(step);
  if (cells.status) grid_->setValue(Cells::QueueStatus, *cells.status);
  if (cells.waiting) grid_->setValue(Cells::PointsWaiting, *cells.waiting);
  if (cells.sentPosition) grid_->setValue(Cells::SentPosition, *cells.sentPosition);
  if (cells.sentSpeed) grid_->setValue(Cells::SentSpeed, *cells.sentSpeed);
}

void CQLXDlg::closeEvent(QCloseEvent* event) {
  // settingsSaved_ makes the config write happen once even when close is handled twice. Console
  // settings are saved on every close.
  if (!settingsSaved_) {
    settingsSaved_ = true;
    const std::filesystem::path config = qlx::SysConfigPath();
    // The address comes from link_, so a change made during the session is written back.
    settings_.driveAddress = link_.DriveAddress();
    if (!qlx::SaveSysConfig(config, settings_)) {
      qWarning("qlx: could not write %s", config.string().c_str());
    }
  }
  stopMainTimers();
  recording_->stop();
  qlx::SaveConsoleSettings(qlx::ConsoleSettingsPath(), consoleSettings_);
  // A download in progress stops at its next request.
  link_.RequestCancel();
  // Accepted at once: the window does not wait for a cancelled download to end.
  event->accept();
  emit closed();
}
