// Empty stand-ins for the multi-axis windows, with their names, constructors and signals, for
// builds that do not have console/axes yet.
#pragma once

#include <QWidget>

class CScopeSetDlg : public QWidget {
  Q_OBJECT
 public:
  explicit CScopeSetDlg(QWidget* parent = nullptr);
 signals:
  void runStateMenuRequested();
};

class CRegisterdLg : public QWidget {
  Q_OBJECT
 public:
  explicit CRegisterdLg(QWidget* parent = nullptr);
 signals:
  void runStateMenuRequested();
  void mainTimersRestartRequested();
};

class CCircleDlg : public QWidget {
  Q_OBJECT
 public:
  explicit CCircleDlg(QWidget* parent = nullptr);
 signals:
  void runStateMenuRequested();
  void mainTimersRestartRequested();
};

class CC3DDlg : public QWidget {
  Q_OBJECT
 public:
  explicit CC3DDlg(QWidget* parent = nullptr);
 signals:
  void runStateMenuRequested();
};
