/*
 * Builds the motion-mode dialog: two radio buttons and an OK button that accepts. mode_ changes
 * only when a radio button is clicked. With no click it keeps its initial value or whatever
 * SetMotionMode set, while both buttons stay unchecked whatever mode_ holds. The caller reads
 * MotionMode after exec returns Accepted.
 */
#include "editor/ui/mode_select_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ModeSelectDialog::ModeSelectDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("运动模式选择"));

  auto* relative = new QRadioButton(tr("相对运动模式"), this);
  auto* absolute = new QRadioButton(tr("绝对运动模式"), this);
  relative->setObjectName(QStringLiteral("relativeMode"));
  absolute->setObjectName(QStringLiteral("absoluteMode"));
  // Neither is checked at first; "确定" alone keeps the relative mode.
  relative->setChecked(false);
  absolute->setChecked(false);
  auto* ok = new QPushButton(tr("确定"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  // As the default button, OK is pressed by Enter in the dialog.
  ok->setDefault(true);

  auto* radios = new QVBoxLayout;
  radios->setContentsMargins(40, 12, 20, 0);
  radios->addWidget(relative);
  radios->addWidget(absolute);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(radios);
  layout->addStretch(1);
  layout->addLayout(buttons);
  resize(280, 130);

  // clicked fires only on user clicks, not on setChecked, so only a click changes mode_.
  connect(relative, &QRadioButton::clicked, this, [this] { mode_ = kRelative; });
  connect(absolute, &QRadioButton::clicked, this, [this] { mode_ = kAbsolute; });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
