/*
 * Builds the editor window: a menu, the function and key-point tabs, the period and count edits,
 * "Draw" and the three plots. Draw builds a trajectory from the current tab and shows it in the
 * plots, keeping its samples in samples_. Save asks for a motion mode, checks that those samples
 * can be written, asks for a path and writes them. Every dialog goes through hooks_, so SetHooks
 * can replace them. Warnings about doubtful input are gathered before generation and shown after
 * it, or added to the error when generation throws.
 */
#include "editor/ui/plotwick_window.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

#include "editor/generation/formula_sampling.h"
#include "editor/generation/input_limits.h"
#include "editor/generation/plot_fill.h"
#include "editor/generation/sample_inputs.h"
#include "editor/generation/trajectory_file.h"
#include "editor/generation/trajectory_generation.h"
#include "editor/math/formula_compiled.h"
#include "editor/ui/equation_page.h"
#include "editor/ui/key_point_page.h"
#include "editor/ui/key_swallower.h"
#include "editor/ui/mode_select_dialog.h"
#include "editor/ui/plot_setup.h"
#include "editor/ui/script_edit.h"
#include "platform/qt/config_location.h"
#include "widgets/curve/curve_plot.h"
#include "widgets/language/language_menu.h"
#include "widgets/program/about_dialog.h"
#include "widgets/program/program_icon.h"

namespace {

// Heights of the window's rows in the proportions of the original arrangement: the pages take
// 113 parts and each plot 72; the edit row and the button row keep their natural height.
constexpr int kPagesStretch = 113;
constexpr int kPlotStretch = 72;

// Also gives the plots' object names: each curve name followed by "Plot".
const char* const kCurveNames[3] = {qlx::kPositionCurve, qlx::kVelocityCurve,
                                    qlx::kAccelerationCurve};

}  // namespace

std::filesystem::path PlotwickSettingsPath() {
  return qlx::platform::ConfigDirectory() / "Plotwick.ini";
}

PlotwickHooks PlotwickHooks::Dialogs() {
  PlotwickHooks hooks;
  hooks.askMotionMode = [](QWidget* parent) -> std::optional<int> {
    ModeSelectDialog dialog(parent);
    // With neither radio clicked, OK alone returns relative (1); closing the dialog returns
    // nothing and the caller stops.
    dialog.SetMotionMode(ModeSelectDialog::kRelative);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.MotionMode();
  };
  hooks.askSavePath = [](QWidget* parent) -> QString {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilter(PlotwickWindow::tr("速度位置文件(*.txt)"));
    // An empty text means cancel; callers return on it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
  };
  hooks.showError = [](QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("Plotwick"), text);
  };
  // Warnings use the same message box as errors.
  hooks.showWarning = hooks.showError;
  hooks.showMessage = [](QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Plotwick"), text);
  };
  hooks.showAbout = [](QWidget* parent) {
    AboutDialog dialog(qlx::ui::Program::Plotwick, parent);
    dialog.exec();
  };
  return hooks;
}

PlotwickWindow::PlotwickWindow(QWidget* parent)
    : QMainWindow(parent), hooks_(PlotwickHooks::Dialogs()) {
  setWindowTitle(QStringLiteral("Plotwick"));
  setWindowIcon(qlx::ui::ProgramIcon(qlx::ui::Program::Plotwick));
  BuildMenu();
  setCentralWidget(BuildCentralWidget());
  resize(660, 780);

  // Made after the central widget, because the exemption needs keyPointPage_ to exist.
  keySwallower_ = new KeySwallower(this);
  // The key-point grid's cell editors keep Enter (commit) and Escape (cancel).
  keyPointPage_->ExemptCellEditors(*keySwallower_);
}

PlotwickWindow::~PlotwickWindow() = default;

void PlotwickWindow::BuildMenu() {
  QMenu* file = menuBar()->addMenu(tr("文件"));
  save_ = file->addAction(tr("save"));
  save_->setObjectName(QStringLiteral("saveAction"));
  connect(save_, &QAction::triggered, this, &PlotwickWindow::SaveTrajectory);
  languageMenu_ = new qlx::ui::LanguageMenu(menuBar(), QStringLiteral("plotwick"),
                                            PlotwickSettingsPath(), [this](const QString& text) {
                                              // showMessage may be left empty by replacement
                                              // hooks; the note is then dropped.
                                              if (hooks_.showMessage)
                                                hooks_.showMessage(this, text);
                                            });
  // The about item: a window without a system menu carries it in its menu bar.
  about_ = menuBar()->addAction(tr("关于 Plotwick(&A)..."));
  about_->setObjectName(QStringLiteral("aboutAction"));
  connect(about_, &QAction::triggered, this, &PlotwickWindow::ShowAbout);
}

QWidget* PlotwickWindow::BuildCentralWidget() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(3);

  tabs_ = new QTabWidget(central);
  tabs_->setObjectName(QStringLiteral("pageTabs"));
  equationPage_ = new EquationPage;
  keyPointPage_ = new KeyPointPage;
  equationPage_->setObjectName(QStringLiteral("equationPage"));
  keyPointPage_->setObjectName(QStringLiteral("keyPointPage"));
  tabs_->addTab(equationPage_, tr("典型函数"));
  tabs_->addTab(keyPointPage_, tr("插值"));
  tabs_->setCurrentIndex(0);
  layout->addWidget(tabs_, kPagesStretch);

  auto* edits = new QHBoxLayout;
  // Period and count both start at 100.
  period_ = new QLineEdit(QString::number(100), central);
  count_ = new QLineEdit(QString::number(100), central);
  period_->setObjectName(QStringLiteral("periodEdit"));
  count_->setObjectName(QStringLiteral("countEdit"));
  edits->addWidget(new QLabel(tr("请输入QLX/PT周期(ms)："), central));
  edits->addWidget(period_, 1);
  edits->addSpacing(8);
  edits->addWidget(new QLabel(tr("请输入生成曲线点数："), central));
  edits->addWidget(count_, 1);
  layout->addLayout(edits);

  auto* buttons = new QHBoxLayout;
  draw_ = new QPushButton(tr("Draw"), central);
  draw_->setObjectName(QStringLiteral("drawButton"));
  draw_->setAutoDefault(false);
  buttons->addWidget(draw_);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(draw_, &QPushButton::clicked, this, &PlotwickWindow::DrawTrajectory);

  for (int i = 0; i < 3; ++i) {
    plots_[i] = new CurvePlot(central);
    SetUpEditorPlot(*plots_[i]);
    plots_[i]->setObjectName(QString::fromLatin1(kCurveNames[i]) + QStringLiteral("Plot"));
    plots_[i]->setMinimumHeight(60);
    layout->addWidget(plots_[i], kPlotStretch);
  }
  return central;
}

void PlotwickWindow::DrawTrajectory() {
  draw_->setEnabled(false);
  // Warnings are computed before Generate, from the inputs as they were when Draw was pressed.
  const QString warning = InputWarnings();
  try {
    Generate();
    // showWarning may be empty; showError is called without a check, so replacement hooks must set
    // it.
    if (!warning.isEmpty() && hooks_.showWarning) hooks_.showWarning(this, warning);
  } catch (const std::exception& error) {
    QString text = QString::fromUtf8(error.what());
    if (!warning.isEmpty()) text += QStringLiteral("\n\n") + warning;
    hooks_.showError(this, text);
  }
  // Draw is enabled again after success or after a std::exception, which the catch above has
  // handled.
  draw_->setEnabled(true);
}

// Inputs that draw as written but are seldom meant; one line each.
QString PlotwickWindow::InputWarnings() const {
  QStringList warnings;
  // An empty formula is only warned of while the function tab is shown.
  if (tabs_->currentIndex() == 0 && qlx::FormulaIsEmpty(equationPage_->Formula().toStdString()))
    warnings << tr("函数为空：每个位置都是0。");
  const double period = qlx::PeriodFromText(period_->text().toStdString());
  // The period is read from its text as Generate reads it, so the warning matches what is drawn.
  if (period == 0.0) {
    warnings << tr("周期为0：所有点都在t = 0 ms，轨迹静止不动。");
  } else if (period < 0.0) {
    warnings << tr("周期为负（%1 ms）：点从0开始沿时间倒退，第一个点（t = -0）处为0的位置写作-0。")
                    .arg(QString::number(period, 'g', 15));
  }
  if (const QString formula = FormulaWarning(); !formula.isEmpty()) warnings << formula;
  return warnings.join(QLatin1Char('\n'));
}

// A formula that ends in an operator still draws (the missing operand counts as 0, as stored
// formulas may rely on), but it is seldom what was meant; so does a key point whose text is no
// number.
QString PlotwickWindow::FormulaWarning() const {
  // On the key-point tab the warning comes from its non-numeric cells instead.
  if (tabs_->currentIndex() != 0) return keyPointPage_->NotNumberWarning();
  const std::string formula = equationPage_->Formula().toStdString();
  const std::size_t at = TrailingOperator(formula);
  // npos means the formula does not end in an operator.
  if (at == std::string::npos) return {};
  return tr("The formula ends in the operator \"%1\" (character %2): its missing operand counts as "
            "0.")
      .arg(QChar::fromLatin1(formula[at]))
      .arg(CharacterNumber(formula, at));
}

void PlotwickWindow::Generate() {
  const double period = qlx::PeriodFromText(period_->text().toStdString());
  const int count = qlx::SampleCountFromText(count_->text().toStdString());
  // samples_ is emptied first, so a failure never leaves the previous draw's samples behind.
  samples_ = {};
  qlx::GeneratedTrajectory trajectory;

  // Whatever the generation produced before a failure is still shown and kept.
  struct ShowOnExit {
    PlotwickWindow* window;
    qlx::GeneratedTrajectory& trajectory;
    // Runs on return and on a throw, so a partial trajectory is still shown and stored. Declared
    // after trajectory, it is destroyed first and still sees it.
    ~ShowOnExit() {
      ShowTrajectory(window->plots_, trajectory);
      window->samples_ = trajectory.samples;
    }
  } show{this, trajectory};

  if (tabs_->currentIndex() == 0) {
    qlx::GenerateFromFormula(equationPage_->Formula().toStdString(), period, count, trajectory);
    return;
  }
  keyPointPage_->ReadKeyPoints();
  std::vector<qlx::KeyPoint> points;
  for (std::size_t k = 0; k < keyPointPage_->Xs().size(); ++k)
    points.push_back({keyPointPage_->Xs()[k], keyPointPage_->Ys()[k]});
  // With no key points an empty trajectory is shown and samples_ stays empty.
  if (points.empty()) return;
  const int method = keyPointPage_->MethodIndex();
  // Outside 0 to 2 (-1 when nothing is selected) nothing is generated; the combo's order is cast
  // straight to InterpolationKind.
  if (method < 0 || method > 2) return;
  qlx::GenerateFromKeyPoints(static_cast<qlx::InterpolationKind>(method), points, period, count,
                             trajectory);
}

void PlotwickWindow::SaveTrajectory() {
  const std::optional<int> mode = hooks_.askMotionMode(this);
  if (!mode) return;
  // Any mode other than 2 saves as relative.
  const auto motionMode =
      *mode == ModeSelectDialog::kAbsolute ? qlx::MotionMode::Absolute : qlx::MotionMode::Relative;
  try {
    // Checks the samples before asking for a file, so a save that cannot work asks nothing.
    const std::string countText = count_->text().toStdString();
    const std::string periodText = period_->text().toStdString();
    // Its result is discarded; only a throw matters here.
    qlx::TrajectoryFileText(samples_, motionMode, countText, periodText);
    const QString path = hooks_.askSavePath(this);
    if (path.isEmpty()) return;
    // encodeName turns the path into the local 8-bit file name the writer takes.
    qlx::SaveTrajectory(QFile::encodeName(path).toStdString(), samples_, motionMode, countText,
                        periodText);
  } catch (const std::exception& error) {
    hooks_.showError(this, QString::fromUtf8(error.what()));
  }
}

void PlotwickWindow::ShowAbout() { hooks_.showAbout(this); }
