/*
 * Draws the status bar as coloured parts side by side, with the last part filling the remaining
 * width and wrapping its text so the bar grows taller. Part widths start from base edges. These
 * are scaled up when the first part's label needs more room, then widened to fit every text
 * registered for a part. QlxStatusBar hosts these parts along with a recording label and a
 * progress bar on the right.
 */
#include "console/main/qlx_status_bar.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "common/rgb_qcolor.h"
#include "console/comm/status_text.h"

namespace qlx::ui {

namespace {

// Base right edges in pixels for every part except the last, before scaling; the last part always
// runs to the widget's right edge.
constexpr std::array<int, kStatusParts - 1> kRightEdges{60, 90, 120, 150, 230};
const QColor kNeutral = ToQColor(kLightGrey);
constexpr int kLastPart = kStatusParts - 1;
// Room around a part's text: 3 pixels before it, 2 after, 3 above and below the lines.
constexpr int kTextLeft = 3;
constexpr int kTextRight = 2;
constexpr int kTextMargin = 3;

// The height of `text` laid out in lines of `width` pixels, as paintEvent draws it.
int WrappedHeight(const QString& text, const QFont& font, int width, const QTextOption& option) {
  QTextLayout layout(text, font);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal height = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // A width of at least 1 lets a part narrower than its margins still lay out its lines.
    line.setLineWidth(std::max(1, width));
    height += line.height();
  }
  layout.endLayout();
  return static_cast<int>(std::ceil(height));
}

}  // namespace

StatusParts::StatusParts(QWidget* parent) : QWidget(parent) {
  colours_.fill(kNeutral);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatusParts::SetPart(int part, const QString& text, const QColor& colour) {
  if (part < 0 || part >= kStatusParts) return;
  texts_[static_cast<std::size_t>(part)] = text;
  colours_[static_cast<std::size_t>(part)] = colour;
  // Only the changed part is repainted. New text in the last part may wrap to a different number
  // of lines, so the height is checked.
  update(PartRect(part));
  if (part == kLastPart) FitHeight();
}

QString StatusParts::Text(int part) const {
  return part >= 0 && part < kStatusParts ? texts_[static_cast<std::size_t>(part)] : QString();
}

QColor StatusParts::Colour(int part) const {
  return part >= 0 && part < kStatusParts ? colours_[static_cast<std::size_t>(part)] : QColor();
}

double StatusParts::Scale() const {
  // The first part must hold "急停:ESC"; the others grow in proportion.
  const int needed = fontMetrics().horizontalAdvance(tr("急停:ESC")) + 10;
  // If the label measures 80 px, needed is 90 and the factor is 90/60 = 1.5, so the edges become
  // 90, 135 and so on. The factor is never below 1, so parts never shrink below their base widths.
  return std::max(1.0, needed / double(kRightEdges[0]));
}

void StatusParts::SetPartTexts(int part, const QStringList& texts) {
  if (part < 0 || part >= kStatusParts) return;
  partTexts_[static_cast<std::size_t>(part)] = texts;
  // Part widths depend on these texts, so the layout is asked to recompute the size.
  updateGeometry();
  update();
}

int StatusParts::RightEdge(int part) const {
  const double f = Scale();
  int edge = 0;
  for (int i = 0; i <= part; ++i) {
    int needed = 0;
    // Room for the text as paintEvent draws it: 3 pixels before, 2 after, and the divider.
    for (const QString& text : partTexts_[static_cast<std::size_t>(i)]) {
      needed = std::max(needed, fontMetrics().horizontalAdvance(text) + kTextLeft + kTextRight + 1);
    }
    // Each edge is the larger of the scaled base edge and the previous edge plus the widest
    // registered text. At scale 1 with a previous edge of 60 and a text needing 40, the edge
    // becomes max(90, 100) = 100, which also pushes every later part right.
    edge = std::max(int(kRightEdges[static_cast<std::size_t>(i)] * f), edge + needed);
  }
  return edge;
}

QRect StatusParts::PartRect(int part) const {
  const int left = part == 0 ? 0 : RightEdge(part - 1);
  // The last part takes the rest of the widget but is at least one pixel wide.
  const int right = part < kStatusParts - 1 ? RightEdge(part) : std::max(width(), left + 1);
  return QRect(left, 0, right - left, height());
}

QRect StatusParts::TextRect(int part) const {
  return PartRect(part).adjusted(kTextLeft, 0, -kTextRight, 0);
}

QTextOption StatusParts::TextOption(int part) {
  QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
  option.setWrapMode(part == kLastPart ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                       : QTextOption::NoWrap);
  return option;
}

int StatusParts::NeededHeight(int width) const {
  const int line = fontMetrics().height() + 2 * kTextMargin;
  const QString& message = texts_[kLastPart];
  if (message.isEmpty()) return line;
  // The room matches TextRect of the last part, so measuring wraps exactly as painting does.
  const int room = width - RightEdge(kLastPart - 1) - kTextLeft - kTextRight;
  const int lines = WrappedHeight(message, font(), room, TextOption(kLastPart));
  return std::max(line, lines + 2 * kTextMargin);
}

void StatusParts::FitHeight() {
  // Layout is asked only when the height really differs, so a resize that changes nothing triggers
  // no further geometry update.
  if (NeededHeight(width()) != height()) updateGeometry();
}

void StatusParts::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitHeight();
}

QSize StatusParts::sizeHint() const {
  // Leaves 200 px for the message part in the preferred size and 40 px in the minimum.
  return QSize(RightEdge(kStatusParts - 2) + 200, NeededHeight(width()));
}

QSize StatusParts::minimumSizeHint() const {
  return QSize(RightEdge(kStatusParts - 2) + 40, NeededHeight(width()));
}

void StatusParts::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int part = 0; part < kStatusParts; ++part) {
    const QRect rect = PartRect(part);
    painter.fillRect(rect, colours_[static_cast<std::size_t>(part)]);
    painter.setPen(palette().color(QPalette::Mid));
    // The divider sits on each part's right edge; RightEdge reserves one pixel for it.
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(TextRect(part)), texts_[static_cast<std::size_t>(part)],
                     TextOption(part));
  }
}

QlxStatusBar::QlxStatusBar(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(false);
  parts_ = new StatusParts(this);
  parts_->setObjectName(QStringLiteral("statusParts"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("progressBar"));
  progress_->setMaximumWidth(160);
  progress_->setTextVisible(true);
  progress_->hide();
  recording_ = new QLabel(this);
  recording_->setObjectName(QStringLiteral("recordingLabel"));
  recording_->hide();
  addWidget(parts_, 1);
  addPermanentWidget(recording_);
  addPermanentWidget(progress_);
}

void QlxStatusBar::ShowRecording(const QString& text) {
  recording_->setText(text);
  recording_->setVisible(!text.isEmpty());
}

void QlxStatusBar::ShowProgress(qint64 done, qint64 total) {
  // QProgressBar counts in int; a download has at most 10000 words.
  progress_->setRange(0, int(std::max<qint64>(total, 1)));
  progress_->setValue(int(std::clamp<qint64>(done, 0, std::max<qint64>(total, 1))));
  progress_->show();
}

void QlxStatusBar::HideProgress() { progress_->hide(); }

}  // namespace qlx::ui
