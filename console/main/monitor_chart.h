// The main window's live chart: sample index 0..100 along the bottom, channel 1 in red on the
// left axis, channel 2 in green on the right axis, both axes scaled to their data while the
// view is live. With one shared axis (the context menu's "共用纵轴", "sharedAxisAction") both
// channels are drawn on the left axis, scaled to both, so set and actual values compare by eye.
// Its series and axes carry object names ("channel1", "channel2", "bottomAxis", "leftAxis",
// "rightAxis", "topAxis"). The user can zoom, pan, pause and save it (see
// explore_chart_view.h).
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

#include <deque>

#include "console/ui/explore_chart_view.h"

class QAction;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

namespace qlx::ui {

inline const QColor kChannel1Colour{255, 0, 0};
inline const QColor kChannel2Colour{0, 200, 0};

class MonitorChart : public ExploreChartView {
  Q_OBJECT
 public:
  explicit MonitorChart(QWidget* parent = nullptr);

  // Series 1 gets samples1 and series 2 samples2, the newest at x = 99; a list shorter than
  // 100 values fills only the right end. Each side axis then spans its series' values, unless
  // the user zoomed or panned. While paused the series keep what they show; the newest samples
  // appear when the live view comes back.
  void Refresh(const std::deque<double>& samples1, const std::deque<double>& samples2);

  // Both channels on the left axis (true), or each on its own side (false, as written).
  void SetSharedAxis(bool shared);
  bool SharedAxis() const { return shared_; }
  // The checkable entry that switches the shared axis (in the context menu; the main window's
  // menu carries it too).
  QAction* SharedAxisAction() const { return sharedAction_; }

  // A chart no longer kept up to date draws its lines pale and shows `note` over the plot.
  void SetStale(bool stale, const QString& note = QString());
  bool Stale() const { return stale_; }
  QString Note() const;

 signals:
  void sharedAxisChanged(bool shared);

 private:
  void Draw();
  // The side axes spanned to what the series show.
  void Rescale();
  void PlaceNote();

  QLineSeries* series1_;
  QLineSeries* series2_;
  QValueAxis* bottom_;
  QValueAxis* left_;
  QValueAxis* right_;
  QValueAxis* top_;
  QList<QPointF> latest1_;
  QList<QPointF> latest2_;
  QGraphicsSimpleTextItem* note_;
  QAction* sharedAction_;
  bool stale_ = false;
  bool shared_ = false;
};

}  // namespace qlx::ui
