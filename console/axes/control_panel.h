// The control panel: one-shot commissioning commands. The upper group talks to the drive at
// DriveAddress, the lower group broadcasts to every drive; it also holds the switch between the
// two ways of queueing a point that every feed step follows.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "console/comm/drive_link.h"
#include "console/ui/console_session.h"
#include "console/ui/dialog_hooks.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class ControlPanel : public QWidget {
  Q_OBJECT

 public:
  // Every command runs on the session's link thread.
  ControlPanel(qlx::ui::ConsoleSession& session, QWidget* parent);

  // The dialogs the window asks and tells through (the real ones unless replaced).
  void SetHooks(qlx::ui::DialogHooks hooks) { hooks_ = std::move(hooks); }

  // The edit's text as a signed 32-bit decimal number; anything else gives 0.
  std::int32_t DistanceValue() const;

  // The panel's written width, which it keeps in either language.
  static constexpr int kWrittenWidth = 285;

 signals:
  // "逐点送点" or "快速送点" was chosen (the session already follows it).
  void feedModeChosen(qlx::FeedMode mode);

 private:
  struct Arrangement {
    int buttonColumns;   // 4 as written, or 2
    bool groupsStacked;  // the motion-mode and queue-write groups one above the other
  };
  void BuildLayout();
  void Arrange(const Arrangement& arrangement);
  // The least width the panel's layout lets it take.
  int LeastWidth();
  // Queues `work` on the link thread with the session's drive address; a probe of that station
  // first when `probe`, and then `silent` on this window's thread when the drive did not answer.
  void Run(bool probe, std::function<void(qlx::DriveLink&, std::uint8_t)> work,
           std::function<void()> silent = {});

  // Commands to DriveAddress, each after a successful probe.
  void OnMoveRelative();
  void OnMoveAbsolute();
  void OnClearEncoder();
  void OnClearQueue();
  // Motion mode for every drive; a silent drive gets the "connect first" message.
  void OnMotionMode(std::uint16_t mode);
  // Broadcast commands, sent without a probe.
  void OnBroadcastCommand(std::uint8_t code, std::uint16_t word1);
  void OnBroadcastRegister(std::uint16_t reg, std::uint16_t value);

  qlx::ui::ConsoleSession& session_;
  QLineEdit* distance_ = nullptr;
  struct Parts {
    QGroupBox* single = nullptr;
    QLabel* distanceLabel = nullptr;
    std::array<QPushButton*, 4> singleButtons{};
    QGroupBox* broadcast = nullptr;
    QGroupBox* motionMode = nullptr;
    QGroupBox* writeMode = nullptr;
    QGroupBox* feedMode = nullptr;
    std::array<QPushButton*, 6> broadcastButtons{};
  } parts_;
  qlx::ui::DialogHooks hooks_ = qlx::ui::DialogHooks::Dialogs();
};
