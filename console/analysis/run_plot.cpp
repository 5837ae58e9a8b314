/*
 * Renders the run analysis into a QImage. Samples that are finite and in time order are split into
 * time, commanded, actual and error series. A title and summary line are laid out at the top, then
 * two panels that share one time scale, sized from their tick labels. The upper panel draws
 * commanded and actual position, and the lower one draws the error with a zero line and optional
 * dashed threshold lines, each clipped to its rectangle. Legends and the maximum's label sit in
 * the strip above each panel, and SaveRunPlotPng writes the rendered image as a PNG.
 */
#include "console/analysis/run_plot.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "console/analysis/number_text.h"
#include "console/analysis/plot_axis.h"
#include "platform/qt/image_file.h"

namespace qlx::analysis {
namespace {

const QColor kCommanded(31, 119, 180);
const QColor kActual(214, 39, 40);
const QColor kError(44, 140, 44);
const QColor kThreshold(150, 150, 150);
const QColor kGrid(225, 225, 225);

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Maps time and value into a panel's rectangle.
struct Panel {
  QRectF rect;
  AxisTicks x;
  AxisTicks y;
  // Linear map from ticks to pixels: x.low goes to the left edge and x.high to the right, with
  // NiceTicks widening an empty range.
  double X(double t) const { return rect.left() + (t - x.low) / (x.high - x.low) * rect.width(); }
  // Screen y grows downward, so larger values land nearer rect.top().
  double Y(double v) const {
    return rect.bottom() - (v - y.low) / (y.high - y.low) * rect.height();
  }
};

// The samples as a line; where they are denser than the pixels, each pixel column keeps its
// first, lowest, highest and last value, so spikes stay visible. `holdS` above zero holds each
// value until the next sample, as the drive holds a commanded point, where that sample follows
// within `holdS`: across a longer gap in the readings the points the drive ran are not known,
// and a held value would draw a standstill that never was.
QPolygonF TracePolygon(const Panel& panel, const std::vector<double>& t,
                       const std::vector<double>& v, double holdS = 0) {
  QPolygonF line;
  const std::size_t n = t.size();
  // Up to two samples per pixel column are drawn as they are; e.g. a 900 px wide panel takes 1800
  // samples before columns are collapsed.
  if (n <= static_cast<std::size_t>(panel.rect.width()) * 2) {
    for (std::size_t i = 0; i < n; ++i) {
      // A close enough sample first gets a point at its own time with the previous value, which
      // draws a step; with holdS 0 only repeated times qualify, giving a vertical segment.
      if (i > 0 && t[i] - t[i - 1] <= holdS) line << QPointF(panel.X(t[i]), panel.Y(v[i - 1]));
      line << QPointF(panel.X(t[i]), panel.Y(v[i]));
    }
    return line;
  }
  std::size_t i = 0;
  while (i < n) {
    // Times are sorted, so the samples of one column form a single run that ends at `end`.
    const int column = static_cast<int>(std::floor(panel.X(t[i])));
    std::size_t lowest = i, highest = i, end = i;
    while (end < n && static_cast<int>(std::floor(panel.X(t[end]))) == column) {
      if (v[end] < v[lowest]) lowest = end;
      if (v[end] > v[highest]) highest = end;
      ++end;
    }
    // Every point of a collapsed column sits at the column's centre.
    const double x = column + 0.5;
    line << QPointF(x, panel.Y(v[i]));
    // The extremes are emitted in time order, so the line visits them in the order they happened.
    const auto [a, b] = std::minmax(lowest, highest);
    line << QPointF(x, panel.Y(v[a])) << QPointF(x, panel.Y(v[b]));
    // The column's last value links to the next column's first, so the line stays continuous.
    line << QPointF(x, panel.Y(v[end - 1]));
    i = end;
  }
  return line;
}

// Three times the usual gap between readings: a longer one is a pause of the trace.
double HoldLimit(const std::vector<double>& t) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < t.size(); ++i) gaps.push_back(t[i] - t[i - 1]);
  // With fewer than two readings the limit is 0, which holds nothing.
  if (gaps.empty()) return 0;
  // Median gap by partial sort; e.g. gaps 1, 1, 1, 10 pick gaps[2] = 1 and give a limit of 3, so
  // the gap of 10 is drawn as a slope.
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2),
                   gaps.end());
  return 3 * gaps[gaps.size() / 2];
}

void DrawGridAndYAxis(QPainter& p, const Panel& panel, const QString& title) {
  const QFontMetrics metrics(p.font());
  p.setPen(QPen(kGrid, 1));
  // Grid lines are drawn first, so the frame and labels drawn after lie on top.
  for (const double v : panel.y.values)
    p.drawLine(QPointF(panel.rect.left(), panel.Y(v)), QPointF(panel.rect.right(), panel.Y(v)));
  for (const double t : panel.x.values)
    p.drawLine(QPointF(panel.X(t), panel.rect.top()), QPointF(panel.X(t), panel.rect.bottom()));
  p.setPen(Qt::black);
  p.drawRect(panel.rect);
  for (const double v : panel.y.values) {
    const QString label = TickText(v, panel.y.step);
    // Each label is right-aligned in a cell that ends 6 px left of the panel and is centred on its
    // tick.
    const QRectF cell(0, panel.Y(v) - metrics.height() / 2.0, panel.rect.left() - 6,
                      metrics.height());
    p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, label);
  }
  // The axis title, turned to read upwards along the left edge.
  p.save();
  // Moves the origin to the title's centre at the left edge; after rotating by -90 degrees x runs
  // up the panel, so a rect centred on the origin spans the panel's height.
  p.translate(4 + metrics.height() / 2.0, panel.rect.center().y());
  p.rotate(-90);
  p.drawText(QRectF(-panel.rect.height() / 2, -metrics.height() / 2.0, panel.rect.height(),
                    metrics.height()),
             Qt::AlignCenter, title);
  // Restores the unrotated transform for the drawing that follows.
  p.restore();
}

void DrawXAxis(QPainter& p, const Panel& panel, const QString& title) {
  const QFontMetrics metrics(p.font());
  p.setPen(Qt::black);
  for (const double t : panel.x.values) {
    const QString label = TickText(t, panel.x.step);
    // Each label's cell is centred on its tick and is 8 px wider than the text.
    const double w = metrics.horizontalAdvance(label) + 8;
    p.drawText(QRectF(panel.X(t) - w / 2, panel.rect.bottom() + 4, w, metrics.height()),
               Qt::AlignCenter, label);
  }
  // The title sits one text row below the tick labels; RenderRunPlot leaves two rows under the
  // lower panel for both.
  p.drawText(QRectF(panel.rect.left(), panel.rect.bottom() + 4 + metrics.height(),
                    panel.rect.width(), metrics.height()),
             Qt::AlignCenter, title);
}

// The curves' names in a row just above the panel at its right, where they cover nothing.
void DrawLegend(QPainter& p, const Panel& panel,
                const std::vector<std::pair<QString, QColor>>& entries) {
  const QFontMetrics metrics(p.font());
  const double y = panel.rect.top() - 3 - metrics.height() / 2.0;
  double right = panel.rect.right();
  // Entries are placed right to left from the panel's right edge, so the first entry ends up
  // leftmost; each one uses its text width plus 48 px for the swatch and spacing.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const double w = metrics.horizontalAdvance(entry->first);
    p.setPen(Qt::black);
    p.drawText(QRectF(right - w - 4, y - metrics.height() / 2.0, w + 4, metrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, entry->first);
    p.setPen(QPen(entry->second, 2));
    // A 20 px swatch in the curve's colour, ending 10 px before its text.
    p.drawLine(QPointF(right - w - 30, y), QPointF(right - w - 10, y));
    right -= w + 48;
  }
}

QString PlaceText(const RunPlace& at) {
  QString text = Text(Decimal(at.timeS, 4)) + QStringLiteral(" s");
  if (at.point >= 0) text += QStringLiteral(", point %1").arg(at.point);
  if (at.fileLine != 0) text += QStringLiteral(" (line %1)").arg(at.fileLine);
  return text;
}

QString SummaryText(const FollowingReport& r) {
  // With no readings there are no figures to show.
  if (r.readings == 0) return QStringLiteral("no reading while a point was executed");
  QString text = QStringLiteral("max |error| %1 pulses at %2    rms %3    mean %4")
                     .arg(Text(Decimal(r.maxAbs, 1)), PlaceText(r.maxAt), Text(Decimal(r.rms, 1)),
                          Text(Decimal(r.mean, 1)));
  // The share above and the settling time appear only when a threshold was set, and settling also
  // needs its own value.
  if (r.threshold) {
    text += QStringLiteral("    above %1: %2 %")
                .arg(Text(Decimal(*r.threshold, 3)), Text(Decimal(100 * r.shareAbove, 1)));
    if (r.settlingS)
      text += QStringLiteral("    settling %1 s").arg(Text(Decimal(*r.settlingS, 3)));
  }
  return text;
}

// The largest error: a ring around it, named with a ring of its own between the panels at the
// left, where the words cover nothing.
void DrawMaximum(QPainter& p, const Panel& panel, const FollowingReport& r, const QString& word,
                 const QString& fullLabel) {
  p.setPen(QPen(Qt::black, 1.5));
  // The ring sits at the maximum's time and signed error on the lower panel.
  p.drawEllipse(QPointF(panel.X(r.maxAt.timeS), panel.Y(r.maxError)), 5, 5);
  const QFontMetrics metrics(p.font());
  const double y = panel.rect.top() - 3 - metrics.height() / 2.0;
  p.drawEllipse(QPointF(panel.rect.left() + 8, y), 5, 5);
  // A caller's full label replaces the English pattern of word, value and PlaceText.
  const QString label = !fullLabel.isEmpty()
                            ? fullLabel
                            : QStringLiteral("%1 %2 at %3")
                                  .arg(word, Text(Decimal(r.maxError, 1)), PlaceText(r.maxAt));
  p.drawText(QRectF(panel.rect.left() + 18, y - metrics.height() / 2.0,
                    metrics.horizontalAdvance(label) + 4, metrics.height()),
             Qt::AlignLeft | Qt::AlignVCenter, label);
}

}  // namespace

QImage RenderRunPlot(const std::vector<FollowingSample>& samples, const FollowingReport& report,
                     const RunPlotOptions& options) {
  const RunPlotTexts& texts = options.texts;
  // RGB32 filled white, so the image has no transparent background.
  QImage image(options.size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font = p.font();
  font.setPixelSize(13);
  p.setFont(font);
  const QFontMetrics metrics(font);

  std::vector<double> t, commanded, actual, error;
  for (const FollowingSample& s : samples) {
    // Only numbers are drawn: NaN or infinity has no place on an axis.
    if (!std::isfinite(s.timeS) || !std::isfinite(s.commanded) || !std::isfinite(s.actual) ||
        !std::isfinite(s.error) || (!t.empty() && s.timeS < t.back())) {
      // A sample earlier than the last kept one is dropped too, keeping t non-decreasing as
      // TracePolygon's column grouping and HoldLimit's gaps need.
      continue;
    }
    t.push_back(s.timeS);
    commanded.push_back(s.commanded);
    actual.push_back(s.actual);
    error.push_back(s.error);
  }
  // The layout runs top down, with `top` as the y where the next band starts.
  double top = 8;
  if (!texts.title.isEmpty()) {
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(15);
    p.setFont(bold);
    p.drawText(QRectF(0, top, image.width(), QFontMetrics(bold).height()), Qt::AlignCenter,
               texts.title);
    top += QFontMetrics(bold).height() + 4;
    p.setFont(font);
  }
  const QString summary = texts.summary.isEmpty() ? SummaryText(report) : texts.summary;
  p.drawText(QRectF(0, top, image.width(), metrics.height()), Qt::AlignCenter, summary);
  top += 2.0 * metrics.height() + 10;  // and a row for the legend

  // With no usable samples the axes fall back to time 0..1, position 0..1 and error -1..1.
  const auto [tMin, tMax] = t.empty() ? std::pair(0.0, 1.0) : std::pair(t.front(), t.back());
  double pMin = 0, pMax = 1, eMin = -1, eMax = 1;
  if (!t.empty()) {
    pMin = std::min(*std::min_element(commanded.begin(), commanded.end()),
                    *std::min_element(actual.begin(), actual.end()));
    pMax = std::max(*std::max_element(commanded.begin(), commanded.end()),
                    *std::max_element(actual.begin(), actual.end()));
    // Zero is kept in the error range, so the zero line lies within the lower panel.
    eMin = std::min(0.0, *std::min_element(error.begin(), error.end()));
    eMax = std::max(0.0, *std::max_element(error.begin(), error.end()));
  }
  // The threshold lines stay in view where the error stays small.
  if (report.threshold) {
    eMin = std::min(eMin, -*report.threshold);
    eMax = std::max(eMax, *report.threshold);
  }
  // 5 % padding on each side; e.g. positions 0..200 pad by 10 and ask for ticks over -10..210,
  // while a flat series pads by 0 and is widened by NiceTicks.
  const double pPad = (pMax - pMin) * 0.05, ePad = (eMax - eMin) * 0.05;
  Panel upper{{}, NiceTicks(tMin, tMax, 10), NiceTicks(pMin - pPad, pMax + pPad, 6)};
  // The lower panel reuses the upper one's x ticks, so both share one time scale.
  Panel lower{{}, upper.x, NiceTicks(eMin - ePad, eMax + ePad, 5)};

  int labelWidth = 0;
  // The widest tick label of either panel sets a common left margin, so the two panels line up.
  for (const Panel* panel : {&upper, &lower}) {
    for (const double v : panel->y.values) {
      labelWidth = std::max(labelWidth, metrics.horizontalAdvance(TickText(v, panel->y.step)));
    }
  }
  // The left margin is 4 px, the rotated title's text height, 8 px, the widest label and its 6 px
  // gap.
  const double left = 4 + metrics.height() + 8 + labelWidth + 6;
  const double right = image.width() - 24.0;
  // Two text rows are left under the lower panel for its tick labels and the time title.
  const double bottom = image.height() - 2.0 * metrics.height() - 14;
  // The space between the panels holds one text row for the lower panel's threshold and maximum
  // labels.
  const double gap = metrics.height() + 8;
  // The upper panel takes 58 % of the remaining height; e.g. top 60, bottom 610 and gap 24 give
  // (610 - 60 - 24) * 0.58 ≈ 305 px.
  const double upperHeight = (bottom - top - gap) * 0.58;
  upper.rect = QRectF(left, top, right - left, upperHeight);
  lower.rect =
      QRectF(left, top + upperHeight + gap, right - left, bottom - top - upperHeight - gap);

  DrawGridAndYAxis(p, upper, texts.position);
  DrawGridAndYAxis(p, lower, texts.error);
  DrawXAxis(p, lower, texts.time);

  p.save();
  // Clipping keeps lines from spilling past the frame onto the labels.
  p.setClipRect(upper.rect);
  p.setPen(QPen(kCommanded, 1.6));
  // Only the commanded curve is held, up to HoldLimit; the actual and error curves join their
  // samples directly.
  p.drawPolyline(TracePolygon(upper, t, commanded, HoldLimit(t)));
  p.setPen(QPen(kActual, 1.6));
  p.drawPolyline(TracePolygon(upper, t, actual));
  p.restore();
  DrawLegend(p, upper, {{texts.commanded, kCommanded}, {texts.actual, kActual}});

  p.save();
  p.setClipRect(lower.rect);
  p.setPen(QPen(QColor(90, 90, 90), 1));
  // The error's zero line, darker than the grid.
  p.drawLine(QPointF(lower.rect.left(), lower.Y(0)), QPointF(lower.rect.right(), lower.Y(0)));
  if (report.threshold) {
    p.setPen(QPen(kThreshold, 1.2, Qt::DashLine));
    for (const double level : {*report.threshold, -*report.threshold}) {
      p.drawLine(QPointF(lower.rect.left(), lower.Y(level)),
                 QPointF(lower.rect.right(), lower.Y(level)));
    }
  }
  p.setPen(QPen(kError, 1.6));
  p.drawPolyline(TracePolygon(lower, t, error));
  p.restore();
  if (report.threshold) {
    // Named between the panels, where it covers nothing: a dashed swatch and its value.
    const QString label =
        QStringLiteral("%1 ±%2").arg(texts.threshold, Text(Decimal(*report.threshold, 3)));
    const double w = metrics.horizontalAdvance(label);
    // Shares a row with DrawMaximum's label, which starts at the left while this one ends at the
    // right.
    const double y = lower.rect.top() - 3 - metrics.height() / 2.0;
    p.setPen(QPen(kThreshold, 1.2, Qt::DashLine));
    p.drawLine(QPointF(lower.rect.right() - w - 34, y), QPointF(lower.rect.right() - w - 8, y));
    p.setPen(QColor(90, 90, 90));
    p.drawText(
        QRectF(lower.rect.right() - w - 4, y - metrics.height() / 2.0, w + 4, metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, label);
  }
  // The marker needs a finite maximum and at least one plotted sample to have a place on the axes.
  if (report.readings > 0 && !t.empty() && std::isfinite(report.maxError)) {
    DrawMaximum(p, lower, report, texts.maximum, texts.maximumLabel);
  }
  return image;
}

void SaveRunPlotPng(const std::vector<FollowingSample>& samples, const FollowingReport& report,
                    const QString& path, const RunPlotOptions& options) {
  platform::SavePngAtomically(RenderRunPlot(samples, report, options), path);
}

}  // namespace qlx::analysis
