/*
 * Builds the about box: the program icon spanning two rows on the left, the version line above a
 * one-line description in the middle, and a default OK button on the right.
 */
#include "about_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "program_icon.h"
#include "qlx_version.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("关于 Plotwick"));

  auto* icon = new QLabel(this);
  icon->setPixmap(PlotwickIcon().pixmap(32, 32));
  auto* version = new QLabel(tr("Plotwick %1 版").arg(QLatin1String(qlx::kVersion)), this);
  auto* notice = new QLabel(tr("QLX 伺服驱动调试工具：轨迹编辑器"), this);
  auto* ok = new QPushButton(tr("确定"), this);
  ok->setDefault(true);

  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(version, 0, 1);
  layout->addWidget(notice, 1, 1);
  layout->addWidget(ok, 0, 2, Qt::AlignTop);
  // Only the text column stretches, so widening the dialog leaves the icon and the button at their
  // own size.
  layout->setColumnStretch(1, 1);

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
