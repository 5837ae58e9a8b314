/*
 * Gives each multi-axis window class a constructor that only sets its title. The Qt::Window flag
 * makes each one a top-level window even when it has a parent.
 */
#include "axes_placeholders.h"

CScopeSetDlg::CScopeSetDlg(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("其他"));
}

CRegisterdLg::CRegisterdLg(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("组网"));
}

CCircleDlg::CCircleDlg(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("2D轨迹"));
}

CC3DDlg::CC3DDlg(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("3D轨迹"));
}
