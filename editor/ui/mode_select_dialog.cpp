#include "editor/ui/mode_select_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ModeSelectDialog::ModeSelectDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("运动模式选择"));

  relative_ = new QRadioButton(tr("相对运动模式"), this);
  absolute_ = new QRadioButton(tr("绝对运动模式"), this);
  relative_->setObjectName(QStringLiteral("relativeMode"));
  absolute_->setObjectName(QStringLiteral("absoluteMode"));
  // Neither is checked at first; "确定" alone keeps the relative mode.
  relative_->setChecked(false);
  absolute_->setChecked(false);
  ok_ = new QPushButton(tr("确定"), this);
  ok_->setDefault(true);

  auto* radios = new QVBoxLayout;
  radios->setContentsMargins(40, 12, 20, 0);
  radios->addWidget(relative_);
  radios->addWidget(absolute_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(radios);
  layout->addStretch(1);
  layout->addLayout(buttons);
  resize(280, 130);

  connect(relative_, &QRadioButton::clicked, this, [this] { mode_ = kRelative; });
  connect(absolute_, &QRadioButton::clicked, this, [this] { mode_ = kAbsolute; });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}
