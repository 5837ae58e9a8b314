/*
 * Builds the control panel window. One group sends commands to the drive chosen in the parameter
 * window; the other sends broadcast commands and settings to every drive on the bus. Each button
 * runs its exchange through Run, which hands the work to the session's link thread, takes the
 * station from the settings when the work runs, can probe that station first, and calls an
 * optional fallback when the probe is not answered. The queue-write and feed-mode radio buttons
 * only change session settings, which later feed work reads.
 */
#include "console/axes/control_panel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/protocol/drive_protocol.h"
#include "console/run/run_state.h"
#include "console/ui/console_keys.h"
#include "console/ui/dialog_hooks.h"

#include <memory>

namespace {

QPushButton* AddButton(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

QRadioButton* AddRadio(QWidget* parent, const char* name, const QString& text) {
  auto* radio = new QRadioButton(text, parent);
  radio->setObjectName(QString::fromLatin1(name));
  return radio;
}

}  // namespace

// A separate top-level window even though it has a parent. Its key filter is installed without a
// handler, unlike the axis network window, where Escape is given StopEveryDrive.
ControlPanel::ControlPanel(qlx::ui::ConsoleSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
  setWindowTitle(tr("控制面板"));
  BuildLayout();
  new qlx::ui::ConsoleKeyFilter(this, session_);
}

void ControlPanel::BuildLayout() {
  // Commands to the drive chosen in the parameter window.
  auto* single = new QGroupBox(tr("地址为参数界面设定值"), this);
  auto* distanceLabel = new QLabel(tr("距离(脉冲)"), single);
  // Defaults to 100000 pulses. The same field gives the distance for a relative move and the
  // target for an absolute move.
  distance_ = new QLineEdit(QStringLiteral("100000"), single);
  distance_->setObjectName(QStringLiteral("distance"));
  auto* moveRelative = AddButton(single, "moveRelative", tr("相对运动"));
  auto* moveAbsolute = AddButton(single, "moveAbsolute", tr("绝对运动"));
  auto* clearEncoder = AddButton(single, "clearEncoder", tr("编码器清零"));
  auto* clearQueue = AddButton(single, "clearQueue", tr("清空队列"));
  auto* singleLayout = new QGridLayout(single);
  singleLayout->addWidget(distanceLabel, 0, 0);
  singleLayout->addWidget(distance_, 0, 1, 1, 3);
  singleLayout->addWidget(moveRelative, 1, 0);
  singleLayout->addWidget(moveAbsolute, 1, 1);
  singleLayout->addWidget(clearEncoder, 1, 2);
  singleLayout->addWidget(clearQueue, 1, 3);

  // Commands to every drive on the bus.
  auto* broadcast = new QGroupBox(tr("地址为255,广播"), this);
  auto* motionMode = new QGroupBox(tr("运动模式"), broadcast);
  auto* relativeMode = AddRadio(motionMode, "relativeMode", tr("相对运动模式"));
  auto* absoluteMode = AddRadio(motionMode, "absoluteMode", tr("绝对运动模式"));
  auto* motionLayout = new QVBoxLayout(motionMode);
  motionLayout->addWidget(relativeMode);
  motionLayout->addWidget(absoluteMode);

  auto* writeMode = new QGroupBox(tr("写QLX队列命令选择"), broadcast);
  auto* mode7A = AddRadio(writeMode, "queueWrite7A", QStringLiteral("7A"));
  auto* mode7C7D = AddRadio(writeMode, "queueWrite7C7D", QStringLiteral("7C7D"));
  // How the feed keeps a queue filled; a group of its own beside the write command.
  auto* feedMode = new QWidget(writeMode);
  auto* exactFeed = AddRadio(feedMode, "feedExact", tr("逐点送点"));
  auto* fastFeed = AddRadio(feedMode, "feedFast", tr("快速送点"));
  (session_.Settings().feed == qlx::FeedMode::Exact ? exactFeed : fastFeed)->setChecked(true);
  auto* feedLayout = new QVBoxLayout(feedMode);
  feedLayout->setContentsMargins(0, 0, 0, 0);
  feedLayout->addWidget(exactFeed);
  feedLayout->addWidget(fastFeed);
  auto* writeLayout = new QGridLayout(writeMode);
  writeLayout->addWidget(mode7A, 0, 0);
  writeLayout->addWidget(mode7C7D, 1, 0);
  writeLayout->addWidget(feedMode, 0, 1, 2, 1);

  auto* enable = AddButton(broadcast, "enableAll", tr("电机使能"));
  auto* clearFault = AddButton(broadcast, "clearFaultAll", tr("清除故障"));
  auto* clearEncoderAll = AddButton(broadcast, "clearEncoderAll", tr("清编码器"));
  auto* clearQueueAll = AddButton(broadcast, "clearQueueAll", tr("清除队列"));
  auto* release = AddButton(broadcast, "releaseAll", tr("电机释放"));
  auto* stop = AddButton(broadcast, "stopAll", tr("停止运动"));
  auto* broadcastLayout = new QGridLayout(broadcast);
  broadcastLayout->addWidget(motionMode, 0, 0, 1, 2);
  broadcastLayout->addWidget(writeMode, 0, 2, 1, 2);
  broadcastLayout->addWidget(enable, 1, 0);
  broadcastLayout->addWidget(clearFault, 1, 1);
  broadcastLayout->addWidget(clearEncoderAll, 1, 2);
  broadcastLayout->addWidget(clearQueueAll, 1, 3);
  broadcastLayout->addWidget(release, 2, 0);
  broadcastLayout->addWidget(stop, 2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(single);
  layout->addWidget(broadcast);
  layout->addStretch(1);

  using qlx::code::kClearEncoder;
  using qlx::code::kMotorEnable;
  using qlx::code::kMotorRelease;
  using qlx::code::kStopMotion;
  connect(moveRelative, &QPushButton::clicked, this, &ControlPanel::OnMoveRelative);
  connect(moveAbsolute, &QPushButton::clicked, this, &ControlPanel::OnMoveAbsolute);
  connect(clearEncoder, &QPushButton::clicked, this, &ControlPanel::OnClearEncoder);
  connect(clearQueue, &QPushButton::clicked, this, &ControlPanel::OnClearQueue);
  // A click broadcasts mode 0 or 1 to every drive; the chosen mode is not stored here.
  connect(relativeMode, &QRadioButton::clicked, this, [this] { OnMotionMode(0); });
  connect(absoluteMode, &QRadioButton::clicked, this, [this] { OnMotionMode(1); });
  // Every feed tick takes the mode as it is then, so a change applies from the next tick.
  connect(mode7A, &QRadioButton::clicked, this, [this] { session_.SetQueueWriteMode(1); });
  // The session stores 1 for the 7A write command and 2 for 7C7D.
  connect(mode7C7D, &QRadioButton::clicked, this, [this] { session_.SetQueueWriteMode(2); });
  // Both the session and any listener of feedModeChosen learn the new mode.
  connect(exactFeed, &QRadioButton::clicked, this, [this] {
    session_.SetFeed(qlx::FeedMode::Exact);
    emit feedModeChosen(qlx::FeedMode::Exact);
  });
  connect(fastFeed, &QRadioButton::clicked, this, [this] {
    session_.SetFeed(qlx::FeedMode::Fast);
    emit feedModeChosen(qlx::FeedMode::Fast);
  });
  // Broadcast commands carry a first word: 0 for enable, release and encoder clear, and 1 for
  // stop.
  connect(enable, &QPushButton::clicked, this, [this] { OnBroadcastCommand(kMotorEnable, 0); });
  connect(release, &QPushButton::clicked, this, [this] { OnBroadcastCommand(kMotorRelease, 0); });
  connect(clearEncoderAll, &QPushButton::clicked, this,
          [this] { OnBroadcastCommand(kClearEncoder, 0); });
  // Fault and queue clears are register writes of 1 rather than commands.
  connect(clearFault, &QPushButton::clicked, this,
          [this] { OnBroadcastRegister(qlx::reg::kClearFault, 1); });
  connect(clearQueueAll, &QPushButton::clicked, this,
          [this] { OnBroadcastRegister(qlx::reg::kClearQueue, 1); });
  connect(stop, &QPushButton::clicked, this, [this] { OnBroadcastCommand(kStopMotion, 1); });
}

// " 250 " gives 250. An empty field, "abc", "1e3" or a value beyond int range gives 0, which is a
// relative move of nothing but an absolute move to position 0.
std::int32_t ControlPanel::DistanceValue() const {
  bool ok = false;
  const int value = distance_->text().trimmed().toInt(&ok, 10);
  return ok ? value : 0;
}

// The station is read from the settings on the link thread when the work runs, so a change made in
// the parameter window before then still applies. With probe set, an unanswered probe skips the
// work and reports false, and silent then runs if it was given. Without a probe the work always
// runs and reports true, so silent never fires.
void ControlPanel::Run(bool probe, std::function<void(qlx::DriveLink&, std::uint8_t)> work,
                       std::function<void()> silent) {
  session_.Call(
      this, QString(),
      [probe, work = std::move(work)](qlx::DriveLink& link, const qlx::SessionSettings& settings) {
        const std::uint8_t station = settings.DriveAddressByte();
        if (probe && !link.ProbeStation(station)) return false;
        work(link, station);
        return true;
      },
      [silent = std::move(silent)](bool answered) {
        if (!answered && silent) silent();
      });
}

// No probe first: the move is sent even if the drive has not answered before.
void ControlPanel::OnMoveRelative() {
  const std::int32_t distance = DistanceValue();
  Run(false, [distance](qlx::DriveLink& link, std::uint8_t station) {
    qlx::MoveRelative(link, station, distance);
  });
}

void ControlPanel::OnMoveAbsolute() {
  const std::int32_t target = DistanceValue();
  Run(false, [target](qlx::DriveLink& link, std::uint8_t station) {
    qlx::MoveAbsolute(link, station, target);
  });
}

// Probed first, so the encoder clear is sent only to a drive that answers.
void ControlPanel::OnClearEncoder() {
  Run(true, [](qlx::DriveLink& link, std::uint8_t station) {
    link.SendCommand(station, qlx::code::kClearEncoder);
  });
}

// Probed first, like the encoder clear; the queue is cleared by writing 1 to its register.
void ControlPanel::OnClearQueue() {
  Run(true, [](qlx::DriveLink& link, std::uint8_t station) {
    link.WriteRegister(station, qlx::reg::kClearQueue, 1);
  });
}

// Probing the parameter window's drive serves as the online check. If that drive does not answer,
// nothing is broadcast and the user is asked to go online first.
void ControlPanel::OnMotionMode(std::uint16_t mode) {
  Run(
      true,
      [mode](qlx::DriveLink& link, std::uint8_t) {
        link.WriteRegister(qlx::kBroadcastAddress, qlx::reg::kMotionMode, mode);
      },
      [this] { hooks_.showMessage(this, tr("请联机后选择")); });
}

// Sent to the broadcast address with the given first word and 0 as the second, without a probe, so
// it goes out even when no drive answers.
void ControlPanel::OnBroadcastCommand(std::uint8_t code, std::uint16_t word1) {
  Run(false, [code, word1](qlx::DriveLink& link, std::uint8_t) {
    link.SendCommand(qlx::kBroadcastAddress, code, word1, 0);
  });
}

// A broadcast register write without a probe, so no fallback message is ever shown.
void ControlPanel::OnBroadcastRegister(std::uint16_t reg, std::uint16_t value) {
  Run(false, [reg, value](qlx::DriveLink& link, std::uint8_t) {
    link.WriteRegister(qlx::kBroadcastAddress, reg, value);
  });
}
