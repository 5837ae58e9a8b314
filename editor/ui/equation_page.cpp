/*
 * Lays out the function page as a prompt label, the formula editor seeded with an example formula,
 * and a sunken, word-wrapping plain-text hint that takes the spare height. Formula() reads the
 * editor's current text back.
 */
#include "editor/ui/equation_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "editor/ui/script_edit.h"

EquationPage::EquationPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(2);

  layout->addWidget(new QLabel(tr("请输入函数："), this));

  editor_ = new ScriptEdit(this);
  editor_->setObjectName(QStringLiteral("formulaEdit"));
  layout->addWidget(editor_);

  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("formulaHint"));
  hint_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  hint_->setWordWrap(true);
  hint_->setTextFormat(Qt::PlainText);
  hint_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // A label breaks lines at line feeds; carriage returns would show as boxes.
  QString shown = HintText();
  // Only the displayed copy loses its carriage returns; HintText() itself keeps the CR LF line
  // ends.
  shown.remove(QLatin1Char('\r'));
  hint_->setText(shown);
  // Stretch 1 gives the hint all the height left over, while the editor keeps its own size.
  layout->addWidget(hint_, 1);

  editor_->SetText(InitialFormula());
}

QString EquationPage::Formula() const { return editor_->Text(); }

// The curve repeats every 10000 in x (2*pi*x/10000 reaches 2*pi at x = 10000) and swings between
// -30000 and 30000.
QString EquationPage::InitialFormula() { return QStringLiteral("30000*sin(2*pi*x/10000)"); }

QString EquationPage::HintText() {
  return tr(
      "提示：支持常用的一元函数sin,cos,tan,sec,cosec,cot,sinh,cosh,tanh,sech,cosech,coth,asin,acos,"
      "atan,asec,acosec,acot\r\n"
      "asinh,acosh,atanh,asech,acosech,acoth,sqrt,log10,log,ln,sign,abs\r\n"
      "支持运算符：+\t-\t*\t/\t^(乘方)\r\n"
      "支持的常量：e = 2.7182818284590452353602874713527  pi = "
      "3.1415926535897932384626433832795\r\n"
      "举例：10*x^3+8*x^2+5*x+11 是一个一元三次多项式，在输入框输入即可\t\n"
      "生成的点数越多，计算时间越长\r\n");
}
