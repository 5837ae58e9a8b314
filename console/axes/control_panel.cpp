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

#include <array>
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

// Puts `widgets` into `grid` from `row` on, `columns` to a row; returns the row after them.
template <std::size_t N>
int AddInRows(QGridLayout* grid, int row, const std::array<QPushButton*, N>& widgets, int columns) {
  for (std::size_t i = 0; i < N; ++i) {
    grid->addWidget(widgets[i], row + static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  }
  return row + (static_cast<int>(N) + columns - 1) / columns;
}

}  // namespace

void ControlPanel::Arrange(const Arrangement& arrangement) {
  // Layouts made anew; the widgets stay where they are in the tree.
  for (QWidget* holder : {static_cast<QWidget*>(this), static_cast<QWidget*>(parts_.single),
                          static_cast<QWidget*>(parts_.broadcast)}) {
    delete holder->layout();
  }
  auto* singleLayout = new QGridLayout(parts_.single);
  singleLayout->addWidget(parts_.distanceLabel, 0, 0);
  singleLayout->addWidget(distance_, 0, 1, 1, arrangement.buttonColumns - 1);
  AddInRows(singleLayout, 1, parts_.singleButtons, arrangement.buttonColumns);

  auto* broadcastLayout = new QGridLayout(parts_.broadcast);
  const int columns = arrangement.buttonColumns;
  int row = 0;
  if (arrangement.groupsStacked) {
    broadcastLayout->addWidget(parts_.motionMode, row++, 0, 1, columns);
    broadcastLayout->addWidget(parts_.writeMode, row++, 0, 1, columns);
  } else {
    broadcastLayout->addWidget(parts_.motionMode, row, 0, 1, columns / 2);
    broadcastLayout->addWidget(parts_.writeMode, row++, columns / 2, 1, columns - columns / 2);
  }
  broadcastLayout->addWidget(parts_.feedMode, row++, 0, 1, columns);
  AddInRows(broadcastLayout, row, parts_.broadcastButtons, columns);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(parts_.single);
  layout->addWidget(parts_.broadcast);
  layout->addStretch(1);
}

int ControlPanel::LeastWidth() {
  ensurePolished();
  layout()->activate();
  return minimumSizeHint().expandedTo(minimumSize()).width();
}

ControlPanel::ControlPanel(qlx::ui::ConsoleSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
  setWindowTitle(tr("控制面板"));
  BuildLayout();
  new qlx::ui::ConsoleKeyFilter(this, session_);
}

void ControlPanel::BuildLayout() {
  // Commands to the drive chosen in the parameter window.
  parts_.single = new QGroupBox(tr("地址为参数界面设定值"), this);
  parts_.distanceLabel = new QLabel(tr("距离(脉冲)"), parts_.single);
  distance_ = new QLineEdit(QStringLiteral("100000"), parts_.single);
  distance_->setObjectName(QStringLiteral("distance"));
  auto* moveRelative = AddButton(parts_.single, "moveRelative", tr("相对运动"));
  auto* moveAbsolute = AddButton(parts_.single, "moveAbsolute", tr("绝对运动"));
  auto* clearEncoder = AddButton(parts_.single, "clearEncoder", tr("编码器清零"));
  auto* clearQueue = AddButton(parts_.single, "clearQueue", tr("清空队列"));
  parts_.singleButtons = {moveRelative, moveAbsolute, clearEncoder, clearQueue};

  // Commands to every drive on the bus.
  parts_.broadcast = new QGroupBox(tr("地址为255,广播"), this);
  parts_.motionMode = new QGroupBox(tr("运动模式"), parts_.broadcast);
  auto* relativeMode = AddRadio(parts_.motionMode, "relativeMode", tr("相对运动模式"));
  auto* absoluteMode = AddRadio(parts_.motionMode, "absoluteMode", tr("绝对运动模式"));
  auto* motionLayout = new QVBoxLayout(parts_.motionMode);
  motionLayout->addWidget(relativeMode);
  motionLayout->addWidget(absoluteMode);

  parts_.writeMode = new QGroupBox(tr("写QLX队列命令选择"), parts_.broadcast);
  auto* mode7A = AddRadio(parts_.writeMode, "queueWrite7A", QStringLiteral("7A"));
  auto* mode7C7D = AddRadio(parts_.writeMode, "queueWrite7C7D", QStringLiteral("7C7D"));
  auto* writeLayout = new QVBoxLayout(parts_.writeMode);
  writeLayout->addWidget(mode7A);
  writeLayout->addWidget(mode7C7D);

  // How the feed keeps a queue filled: a group of its own below the two written ones, so that
  // the panel keeps its written width.
  parts_.feedMode = new QGroupBox(tr("送点方式"), parts_.broadcast);
  parts_.feedMode->setObjectName(QStringLiteral("feedModeGroup"));
  auto* exactFeed = AddRadio(parts_.feedMode, "feedExact", tr("逐点送点"));
  auto* fastFeed = AddRadio(parts_.feedMode, "feedFast", tr("快速送点"));
  (session_.Settings().feed == qlx::FeedMode::Exact ? exactFeed : fastFeed)->setChecked(true);
  auto* feedLayout = new QHBoxLayout(parts_.feedMode);
  feedLayout->addWidget(exactFeed);
  feedLayout->addWidget(fastFeed);
  feedLayout->addStretch(1);

  auto* enable = AddButton(parts_.broadcast, "enableAll", tr("电机使能"));
  auto* clearFault = AddButton(parts_.broadcast, "clearFaultAll", tr("清除故障"));
  auto* clearEncoderAll = AddButton(parts_.broadcast, "clearEncoderAll", tr("清编码器"));
  auto* clearQueueAll = AddButton(parts_.broadcast, "clearQueueAll", tr("清除队列"));
  auto* release = AddButton(parts_.broadcast, "releaseAll", tr("电机释放"));
  auto* stop = AddButton(parts_.broadcast, "stopAll", tr("停止运动"));
  parts_.broadcastButtons = {enable, clearFault, clearEncoderAll, clearQueueAll, release, stop};

  // The written arrangement (four buttons a row, the two groups side by side) where its texts
  // fit the written width; otherwise (longer texts, as in English) two buttons a row, then the
  // groups one above the other.
  for (const Arrangement arrangement :
       {Arrangement{4, false}, Arrangement{2, false}, Arrangement{2, true}}) {
    Arrange(arrangement);
    if (LeastWidth() <= kWrittenWidth) break;
  }

  using qlx::code::kClearEncoder;
  using qlx::code::kMotorEnable;
  using qlx::code::kMotorRelease;
  using qlx::code::kStopMotion;
  connect(moveRelative, &QPushButton::clicked, this, &ControlPanel::OnMoveRelative);
  connect(moveAbsolute, &QPushButton::clicked, this, &ControlPanel::OnMoveAbsolute);
  connect(clearEncoder, &QPushButton::clicked, this, &ControlPanel::OnClearEncoder);
  connect(clearQueue, &QPushButton::clicked, this, &ControlPanel::OnClearQueue);
  connect(relativeMode, &QRadioButton::clicked, this, [this] { OnMotionMode(0); });
  connect(absoluteMode, &QRadioButton::clicked, this, [this] { OnMotionMode(1); });
  // Every feed tick takes the mode as it is then, so a change applies from the next tick.
  connect(mode7A, &QRadioButton::clicked, this, [this] { session_.SetQueueWriteMode(1); });
  connect(mode7C7D, &QRadioButton::clicked, this, [this] { session_.SetQueueWriteMode(2); });
  connect(exactFeed, &QRadioButton::clicked, this, [this] {
    session_.SetFeed(qlx::FeedMode::Exact);
    emit feedModeChosen(qlx::FeedMode::Exact);
  });
  connect(fastFeed, &QRadioButton::clicked, this, [this] {
    session_.SetFeed(qlx::FeedMode::Fast);
    emit feedModeChosen(qlx::FeedMode::Fast);
  });
  connect(enable, &QPushButton::clicked, this, [this] { OnBroadcastCommand(kMotorEnable, 0); });
  connect(release, &QPushButton::clicked, this, [this] { OnBroadcastCommand(kMotorRelease, 0); });
  connect(clearEncoderAll, &QPushButton::clicked, this,
          [this] { OnBroadcastCommand(kClearEncoder, 0); });
  connect(clearFault, &QPushButton::clicked, this,
          [this] { OnBroadcastRegister(qlx::reg::kClearFault, 1); });
  connect(clearQueueAll, &QPushButton::clicked, this,
          [this] { OnBroadcastRegister(qlx::reg::kClearQueue, 1); });
  connect(stop, &QPushButton::clicked, this, [this] { OnBroadcastCommand(kStopMotion, 1); });
}

std::int32_t ControlPanel::DistanceValue() const {
  bool ok = false;
  const int value = distance_->text().trimmed().toInt(&ok, 10);
  return ok ? value : 0;
}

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

void ControlPanel::OnClearEncoder() {
  Run(true, [](qlx::DriveLink& link, std::uint8_t station) {
    link.SendCommand(station, qlx::code::kClearEncoder);
  });
}

void ControlPanel::OnClearQueue() {
  Run(true, [](qlx::DriveLink& link, std::uint8_t station) {
    link.WriteRegister(station, qlx::reg::kClearQueue, 1);
  });
}

void ControlPanel::OnMotionMode(std::uint16_t mode) {
  Run(
      true,
      [mode](qlx::DriveLink& link, std::uint8_t) {
        link.WriteRegister(qlx::kBroadcastAddress, qlx::reg::kMotionMode, mode);
      },
      [this] { hooks_.showMessage(this, tr("请联机后选择")); });
}

void ControlPanel::OnBroadcastCommand(std::uint8_t code, std::uint16_t word1) {
  Run(false, [code, word1](qlx::DriveLink& link, std::uint8_t) {
    link.SendCommand(qlx::kBroadcastAddress, code, word1, 0);
  });
}

void ControlPanel::OnBroadcastRegister(std::uint16_t reg, std::uint16_t value) {
  Run(false, [reg, value](qlx::DriveLink& link, std::uint8_t) {
    link.WriteRegister(qlx::kBroadcastAddress, reg, value);
  });
}
