/*
 * Builds the fixed-size About dialog. The program icon spans both text rows on the left. The
 * version line and a fixed English line sit in the middle column, the only one that stretches. The
 * default OK button on the right accepts the dialog.
 */
#include "about_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "program_icon.h"
#include "qlx_version.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("关于 QLX"));
  auto* icon = new QLabel(this);
  icon->setPixmap(qlx::ui::QlxProgramIcon().pixmap(32, 32));
  auto* version = new QLabel(tr("QLX %1 版").arg(QLatin1String(qlx::kVersion)), this);
  auto* line = new QLabel(QStringLiteral("ZEVRO QLX software"), this);
  ok_ = new QPushButton(tr("确定"), this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(version, 0, 1);
  layout->addWidget(line, 1, 1);
  layout->addWidget(ok_, 0, 2, 2, 1, Qt::AlignTop);
  layout->setColumnStretch(1, 1);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
