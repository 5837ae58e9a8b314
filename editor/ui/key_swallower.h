#pragma once
// Keeps Escape and Enter from doing anything in a window: Enter never presses a button and Escape
// never closes the window. A cell editor of a grid inside keeps both keys for itself.

#include <QObject>

class QWidget;

class KeySwallower : public QObject {
  Q_OBJECT

 public:
  // Watches every key press the application delivers to a widget of window.
  explicit KeySwallower(QWidget* window);
  ~KeySwallower() override;

  // Widgets under this one keep Escape and Enter (a grid's viewport, where cell editors live).
  void AddExemption(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  QList<QWidget*> exemptions_;
};
