/*
 * Shows one traced run as a tab per drive plus an optional contour tab, and saves the current
 * tab's plot or readings. ShowRun keeps the run, works out each drive's following samples once
 * and, for two or three drives with contour asked, the commanded path; Analyse turns them into
 * reports and runs again at each threshold change. ShowFigures writes the reports into the labels
 * and redraws the plots, which PlotLabel renders through Plot at the label's size. Tab k below
 * shown_.size() is drive k; the tab after them is the contour page.
 */
#include "console/ui/run_analysis_window.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

#include "console/analysis/analysis_csv.h"
#include "console/analysis/number_text.h"
#include "console/analysis/run_plot.h"
#include "platform/atomic_file.h"
#include "platform/qt/image_file.h"

namespace qlx::ui {

namespace {

// Contour errors look at the path within this many points of a reading's point, so a path that
// crosses itself is judged where the drives are on it.
constexpr std::size_t kContourWindow = 50;
// The size a saved picture gets, whatever the label's size on screen.
const QSize kSavedPlot(1000, 640);

// Number gives the readable form of a value, Seconds one with three decimals.
QString Number(double value) { return QString::fromStdString(analysis::Readable(value)); }
QString Seconds(double value) { return QString::fromStdString(analysis::Decimal(value, 3)); }

// A plot that is drawn again at the size it is given.
class PlotLabel : public QLabel {
 public:
  PlotLabel(std::function<QImage(const QSize&)> render, QWidget* parent)
      : QLabel(parent), render_(std::move(render)) {
    setMinimumSize(560, 360);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  // Renders anew at the label's current size; Plot gives an empty image for an empty size.
  void Redraw() { setPixmap(QPixmap::fromImage(render_(size()))); }

 protected:
  // Each resize redraws, so the picture always matches the label's size.
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Redraw();
  }

 private:
  std::function<QImage(const QSize&)> render_;
};

}  // namespace

// The widgets of one drive's tab; the tab owns them through Qt parents, the struct only points at
// them.
struct RunAnalysisWindow::Page {
  QLabel* figures = nullptr;
  PlotLabel* plot = nullptr;
};

RunAnalysisWindow::RunAnalysisWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(tr("运行分析"));
  setObjectName(QStringLiteral("runAnalysis"));
  threshold_ = new QDoubleSpinBox(this);
  threshold_->setObjectName(QStringLiteral("threshold"));
  threshold_->setRange(0, 1e9);
  threshold_->setDecimals(1);
  // A value of 0 shows as 无 and means no threshold: Threshold() then returns nullopt.
  threshold_->setSpecialValueText(tr("无"));
  threshold_->setSuffix(tr(" 脉冲"));
  threshold_->setMinimumWidth(140);
  // Re-analyses and refreshes figures and plots; before any run there is nothing to analyse.
  connect(threshold_, &QDoubleSpinBox::valueChanged, this, [this] {
    if (!run_) return;
    Analyse();
    ShowFigures();
  });
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("pages"));
  pages_->setTabBarAutoHide(true);
  savePng_ = new QPushButton(tr("保存为PNG图片…"), this);
  savePng_->setObjectName(QStringLiteral("savePng"));
  saveCsv_ = new QPushButton(tr("保存为CSV文件…"), this);
  saveCsv_->setObjectName(QStringLiteral("saveCsv"));
  for (QPushButton* button : {savePng_, saveCsv_}) button->setAutoDefault(false);
  connect(savePng_, &QPushButton::clicked, this, &RunAnalysisWindow::SavePng);
  connect(saveCsv_, &QPushButton::clicked, this, &RunAnalysisWindow::SaveCsv);
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    // The contour page has no plot of its own.
    savePng_->setEnabled(index >= 0 && static_cast<std::size_t>(index) < shown_.size());
  });

  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel(tr("阈值："), this));
  controls->addWidget(threshold_);
  controls->addStretch(1);
  controls->addWidget(savePng_);
  controls->addWidget(saveCsv_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addLayout(controls);
  resize(1000, 760);
}

RunAnalysisWindow::~RunAnalysisWindow() = default;

// Any value down to the spin box's lowest, 0, means none.
std::optional<double> RunAnalysisWindow::Threshold() const {
  if (threshold_->value() <= 0) return std::nullopt;
  return threshold_->value();
}

void RunAnalysisWindow::ShowRun(std::shared_ptr<const TracedRun> run, const QStringList& axisNames,
                                const QString& title, bool contour) {
  run_ = std::move(run);
  title_ = title;
  names_ = axisNames;
  pages_->clear();
  shown_.clear();
  // The old contour label went with the old tabs; null tells ShowFigures there is no contour page.
  contourFigures_ = nullptr;
  path_.reset();
  samples_.clear();
  for (const TracedAxisRun& axis : run_->axes) {
    // Samples depend only on the run, so they are worked out once here; only the reports depend on
    // the threshold.
    samples_.push_back(analysis::FollowingErrors(axis.trace.trajectory, axis.trace.samples));
  }
  // With contour off or any other count of drives, path_ stays empty and no contour tab is made.
  if (contour && run_->axes.size() >= 2 && run_->axes.size() <= 3) {
    std::vector<const analysis::StreamedTrajectory*> axes;
    for (const TracedAxisRun& axis : run_->axes) axes.push_back(&axis.trace.trajectory);
    path_ = analysis::PathOf(axes);
  }
  Analyse();

  for (std::size_t i = 0; i < run_->axes.size(); ++i) {
    auto* page = new QWidget(pages_);
    auto shown = std::make_unique<Page>();
    shown->figures = new QLabel(page);
    shown->figures->setObjectName(QStringLiteral("figures%1").arg(i));
    shown->figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for every line the figures can take, so that none is cut when a threshold adds two.
    shown->figures->setMinimumHeight(shown->figures->fontMetrics().lineSpacing() * 8);
    shown->figures->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Each plot draws through Plot with its own index i, so it always shows report i.
    shown->plot = new PlotLabel([this, i](const QSize& size) { return Plot(i, size); }, page);
    shown->plot->setObjectName(QStringLiteral("plot%1").arg(i));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(shown->figures);
    layout->addWidget(shown->plot, 1);
    // A drive beyond the given names, e.g. a single drive with no names, gets 跟随误差 as its tab.
    const QString name =
        i < static_cast<std::size_t>(names_.size()) ? names_[static_cast<int>(i)] : tr("跟随误差");
    pages_->addTab(page, name);
    shown_.push_back(std::move(shown));
  }
  // The contour tab comes last, at index shown_.size(), which SavePng and SaveCsv rely on.
  if (path_) {
    auto* page = new QWidget(pages_);
    contourFigures_ = new QLabel(page);
    contourFigures_->setObjectName(QStringLiteral("contourFigures"));
    contourFigures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(contourFigures_);
    layout->addStretch(1);
    pages_->addTab(page, tr("轮廓误差"));
  }
  ShowFigures();
  // PNG needs a drive tab; the currentChanged handler keeps this up to date as the tab changes.
  savePng_->setEnabled(!shown_.empty());
}

void RunAnalysisWindow::Analyse() {
  // Rebuilt in drive order, so reports_[i] matches samples_[i] and shown_[i].
  reports_.clear();
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    const analysis::CollectedTrace& trace = run_->axes[i].trace;
    reports_.push_back(
        analysis::AnalyseFollowing(trace.trajectory, samples_[i], Threshold(), trace.span));
  }
  contourErrors_.clear();
  contourReport_.reset();
  contourRounds_.clear();
  // Without a path the contour pieces stay cleared and contourReport_ empty.
  if (!path_) return;
  // The rounds while the path's points ran.
  for (const analysis::ContourSample& round : run_->rounds) {
    // A round whose point is negative or past the path's last point, e.g. point 120 on a path of
    // 100 points, is left out of both the errors and the CSV.
    if (round.point >= 0 && static_cast<std::size_t>(round.point) < path_->points.size()) {
      contourRounds_.push_back(round);
    }
  }
  contourErrors_ = analysis::ContourErrors(*path_, contourRounds_, kContourWindow);
  contourReport_ = analysis::AnalyseContour(*path_, contourErrors_);
}

namespace {

QString PlaceOf(const analysis::RunPlace& at) {
  // A file line of 0 means none, and the text leaves it out.
  if (at.fileLine != 0) {
    return RunAnalysisWindow::tr("于 %1 s，第 %2 点（文件第 %3 行）")
        .arg(Seconds(at.timeS))
        .arg(at.point)
        .arg(at.fileLine);
  }
  return RunAnalysisWindow::tr("于 %1 s，第 %2 点").arg(Seconds(at.timeS)).arg(at.point);
}

}  // namespace

void RunAnalysisWindow::ShowFigures() {
  // Bounded by both, since the threshold handler also calls this, and reports_ is only filled by
  // Analyse.
  for (std::size_t i = 0; i < shown_.size() && i < reports_.size(); ++i) {
    const analysis::FollowingReport& r = reports_[i];
    QStringList lines;
    if (r.readings == 0) {
      lines << tr("执行数据点期间没有读数。");
    } else {
      // Counts intervals, not readings: 11 readings over 2 s give 5 per second; a span of 0 gives
      // 0.
      const double rate = r.spanS > 0 ? static_cast<double>(r.readings - 1) / r.spanS : 0;
      lines << tr("读数：%1 次，%2 s 内（每秒 %3 次）")
                   .arg(r.readings)
                   .arg(Seconds(r.spanS), Number(rate));
      lines << tr("最大跟随误差：%1 脉冲，%2").arg(Number(r.maxError), PlaceOf(r.maxAt));
      lines << tr("均方根误差：%1 脉冲").arg(Number(r.rms));
      lines << tr("平均误差：%1 脉冲").arg(Number(r.mean));
      if (r.threshold) {
        lines << tr("超过 ±%1 脉冲的时间：%2 %")
                     .arg(Number(*r.threshold), Number(100 * r.shareAbove));
        // Three cases: the last point was never read, the last reading was still above the
        // threshold (no settling time), or the time it took.
        if (!r.lastPointReached) {
          lines << tr("末点后稳定时间：未读到最后一点");
        } else if (!r.settlingS) {
          lines << tr("末点后稳定时间：最后一次读数时仍超过阈值");
        } else {
          lines << tr("末点后稳定时间：%1 s").arg(Seconds(*r.settlingS));
        }
      }
    }
    if (run_->axes[i].gap) lines << tr("部分读数未计入：读数间隔过长，或读到了未发送的点。");
    shown_[i]->figures->setText(lines.join(QLatin1Char('\n')));
    shown_[i]->plot->Redraw();
  }
  if (!contourFigures_) return;
  // No report or no simultaneous readings gives one line instead of figures.
  if (!contourReport_ || contourReport_->readings == 0) {
    contourFigures_->setText(tr("没有各轴同时的读数。"));
    return;
  }
  const analysis::ContourReport& c = *contourReport_;
  contourFigures_->setText(
      QStringList{tr("读数：%1 组").arg(c.readings),
                  tr("最大轮廓误差：%1 脉冲，%2").arg(Number(c.maxDistance), PlaceOf(c.maxAt)),
                  tr("轮廓误差均方根：%1 脉冲").arg(Number(c.rms))}
          .join(QLatin1Char('\n')));
}

QImage RunAnalysisWindow::Plot(std::size_t axis, const QSize& size) const {
  // An index with no report or an empty size, e.g. before the label is laid out, gives an empty
  // image.
  if (axis >= reports_.size() || size.isEmpty()) return {};
  const analysis::FollowingReport& r = reports_[axis];
  analysis::RunPlotOptions options;
  options.size = size;
  analysis::RunPlotTexts& texts = options.texts;
  texts.title = title_;
  if (axis < static_cast<std::size_t>(names_.size())) {
    texts.title += QStringLiteral(" – ") + names_[static_cast<int>(axis)];
  }
  texts.time = tr("时间 (s)");
  texts.position = tr("位置 (脉冲)");
  texts.error = tr("跟随误差 (脉冲)");
  texts.commanded = tr("指令位置");
  texts.actual = tr("实际位置");
  texts.threshold = tr("阈值");
  // With no readings only the summary is set and maximumLabel stays empty; otherwise the summary
  // shows maxAbs and the label maxError with its place.
  if (r.readings == 0) {
    texts.summary = tr("执行数据点期间没有读数。");
  } else {
    texts.summary = tr("最大 %1 脉冲    均方根 %2    平均 %3")
                        .arg(Number(r.maxAbs), Number(r.rms), Number(r.mean));
    texts.maximumLabel = tr("最大 %1，%2").arg(Number(r.maxError), PlaceOf(r.maxAt));
  }
  return analysis::RenderRunPlot(samples_[axis], r, options);
}

void RunAnalysisWindow::SavePng() {
  const int page = pages_->currentIndex();
  // Only drive tabs have a plot; on the contour tab nothing is asked.
  if (page < 0 || static_cast<std::size_t>(page) >= shown_.size()) return;
  const QString path = hooks_.askSaveFile(this, tr("PNG图片(*.png)"), QStringLiteral("png"));
  if (path.isEmpty()) return;
  try {
    // Rendered at kSavedPlot, so every saved picture has one size, whatever the window's.
    platform::SavePngAtomically(Plot(static_cast<std::size_t>(page), kSavedPlot), path);
  } catch (const platform::FileWriteError& failure) {
    hooks_.showMessage(this, tr("保存图片失败：%1").arg(QString::fromLocal8Bit(failure.what())));
  }
}

void RunAnalysisWindow::SaveCsv() {
  const int page = pages_->currentIndex();
  if (page < 0 || !run_) return;
  const QString path = hooks_.askSaveFile(this, tr("CSV文件(*.csv)"), QStringLiteral("csv"));
  if (path.isEmpty()) return;
  std::string csv;
  const auto index = static_cast<std::size_t>(page);
  // A drive tab saves its following samples; the tab after them saves the contour rounds with
  // their errors.
  if (index < shown_.size()) {
    csv = analysis::FollowingCsv(run_->axes[index].trace.trajectory, samples_[index]);
  } else if (path_) {
    csv = analysis::ContourCsv(path_->dimensions, contourRounds_, contourErrors_);
  }
  try {
    // The file at path is replaced as a whole, or left as it was when writing fails.
    platform::ReplaceFileAtomically(QFile::encodeName(path).toStdString(), csv);
  } catch (const platform::FileWriteError& failure) {
    hooks_.showMessage(this, tr("保存CSV文件失败：%1").arg(QString::fromLocal8Bit(failure.what())));
  }
}

void ShowRunAnalysis(QWidget* owner, RunAnalysisWindow*& window, const DialogHooks& hooks,
                     const std::shared_ptr<const TracedRun>& run, const QStringList& axisNames,
                     const QString& title, bool contour) {
  // A run without drives makes and shows nothing; run must not be null, as it is read here.
  if (run->axes.empty()) return;
  // Made once and reused; later calls replace what it shows.
  if (!window) window = new RunAnalysisWindow(owner);
  window->SetHooks(hooks);
  window->ShowRun(run, axisNames, title, contour);
  window->show();
  window->raise();
}

}  // namespace qlx::ui
