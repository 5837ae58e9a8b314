// "运行分析": did the drives follow? The following error of each drive of a traced run (the
// largest and where, RMS, mean, the share of time above a threshold the user sets, the settling
// after the last point) with its plot, and for two or three drives the contour error; the plot
// saved as a PNG picture, the readings as CSV.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "console/analysis/contour_analysis.h"
#include "console/analysis/following_analysis.h"
#include "console/ui/dialog_hooks.h"
#include "console/ui/stream_trace.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace qlx::ui {

class RunAnalysisWindow : public QWidget {
  Q_OBJECT
 public:
  explicit RunAnalysisWindow(QWidget* parent = nullptr);
  ~RunAnalysisWindow() override;

  void SetHooks(DialogHooks hooks) { hooks_ = std::move(hooks); }

  // Shows `run`: one page per drive, named by `axisNames` (none for a single drive), and with
  // `contour` a page of the contour error of the drives' path. `title` names the run (a file).
  // The window's widgets: threshold, pages, savePng, saveCsv; on each page the figures
  // (figures<k>) and the plot (plot<k>), on the contour page contourFigures.
  void ShowRun(std::shared_ptr<const TracedRun> run, const QStringList& axisNames,
               const QString& title, bool contour);

  // What the window shows, for tests: each drive's figures, and the contour's.
  const std::vector<analysis::FollowingReport>& Reports() const { return reports_; }
  const std::optional<analysis::ContourReport>& Contour() const { return contourReport_; }

 private:
  struct Page;

  void Analyse();
  void ShowFigures();
  QImage Plot(std::size_t axis, const QSize& size) const;
  void SavePng();
  void SaveCsv();
  std::optional<double> Threshold() const;

  DialogHooks hooks_ = DialogHooks::Dialogs();
  QDoubleSpinBox* threshold_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QPushButton* savePng_ = nullptr;
  QPushButton* saveCsv_ = nullptr;
  QLabel* contourFigures_ = nullptr;
  std::vector<std::unique_ptr<Page>> shown_;

  std::shared_ptr<const TracedRun> run_;
  QString title_;
  QStringList names_;
  std::vector<std::vector<analysis::FollowingSample>> samples_;
  std::vector<analysis::FollowingReport> reports_;
  std::optional<analysis::CommandedPath> path_;
  std::vector<analysis::ContourSample> contourRounds_;
  std::vector<analysis::ContourError> contourErrors_;
  std::optional<analysis::ContourReport> contourReport_;
};

// Shows `run` in `window` (see ShowRun), made a window of `owner` the first time, and raises it.
// A run without any drive to show leaves it as it is.
void ShowRunAnalysis(QWidget* owner, RunAnalysisWindow*& window, const DialogHooks& hooks,
                     const std::shared_ptr<const TracedRun>& run, const QStringList& axisNames,
                     const QString& title, bool contour);

}  // namespace qlx::ui
