// The control panel: one-shot commissioning commands. The upper group talks to the drive at
// DriveAddress, the lower group broadcasts to every drive; it also holds the switch between the
// two ways of queueing a point that every feed step follows.
#pragma once

#include <QWidget>
#include <cstdint>

class QLineEdit;
class QRadioButton;

class CScopeSetDlg : public QWidget {
  Q_OBJECT

 public:
  explicit CScopeSetDlg(QWidget* parent);

  // The edit's text as a signed 32-bit decimal number; anything else gives 0.
  std::int32_t DistanceValue() const;

 private:
  void BuildLayout();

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

  QLineEdit* distance_ = nullptr;
};
