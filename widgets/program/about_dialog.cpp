/*
 * Builds a fixed-size about box for either program from the drawn program icon and the build's
 * version string. The QLX variant's description line is not passed through tr.
 */
#include "widgets/program/about_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "qlx_version.h"

AboutDialog::AboutDialog(qlx::ui::Program program, QWidget* parent) : QDialog(parent) {
  const bool console = program == qlx::ui::Program::Qlx;
  const QString version = QLatin1String(qlx::kVersion);
  setWindowTitle(console ? tr("关于 QLX") : tr("关于 Plotwick"));
  auto* icon = new QLabel(this);
  icon->setPixmap(qlx::ui::ProgramIcon(program).pixmap(32, 32));
  auto* name =
      new QLabel(console ? tr("QLX %1 版").arg(version) : tr("Plotwick %1 版").arg(version), this);
  auto* line = new QLabel(
      console ? QStringLiteral("ZEVRO QLX software") : tr("QLX 伺服驱动调试工具：轨迹编辑器"),
      this);
  auto* ok = new QPushButton(tr("确定"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  // Icon and button span both rows, top-aligned, while the text column takes all the stretch.
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(name, 0, 1);
  layout->addWidget(line, 1, 1);
  layout->addWidget(ok, 0, 2, 2, 1, Qt::AlignTop);
  layout->setColumnStretch(1, 1);
  // Locks the dialog to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
