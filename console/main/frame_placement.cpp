#include "console/main/frame_placement.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "console/main/window_placement.h"

namespace qlx::ui {

namespace {

// How long after it is placed a window may wait for its frame; a window manager that draws
// none leaves the window as it was placed.
constexpr int kFrameWaitMs = 10000;

QMargins KnownMargins(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                  frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

// Watches a window until its frame is known, then fits the frame into the area once.
class FrameKeeper : public QObject {
 public:
  FrameKeeper(QWidget* window, const QRect& area, const QRect& client)
      : QObject(window), window_(window), area_(area), client_(client) {
    window->installEventFilter(this);
    QTimer::singleShot(kFrameWaitMs, this, [this] { deleteLater(); });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                               event->type() == QEvent::Show)) {
      Check();
    }
    return false;
  }

 private:
  void Check() {
    if (!window_ || !window_->isVisible()) return;
    const QMargins margins = KnownMargins(window_);
    if (margins.isNull()) return;  // not framed yet
    const QRect frame = window_->frameGeometry();
    // The real frame around the client area as placed: a frame unlike the guess moves neither
    // the client area nor the gap between windows.
    const QRect fitted =
        FitInside(client_.isValid() ? client_.marginsAdded(margins) : frame, area_);
    window_->removeEventFilter(this);
    deleteLater();
    if (fitted != frame) PlaceFrame(window_, fitted, margins);
  }

  QPointer<QWidget> window_;
  QRect area_;
  QRect client_;
};

}  // namespace

QMargins FrameMarginsOf(const QWidget* window) {
  const QMargins known = KnownMargins(window);
  return known.isNull() ? kLikelyFrame : known;
}

void PlaceFrame(QWidget* window, const QRect& frame, const QMargins& margins) {
  // move() places the frame (frame-inclusive), setGeometry() the client area: a window whose
  // frame the window manager adds later keeps its title bar where it was placed.
  window->resize(frame.marginsRemoved(margins).size());
  window->move(frame.topLeft());
}

void KeepFrameInside(QWidget* window, const QRect& area, const QRect& client) {
  // A later placement replaces an earlier one still waiting for the frame.
  for (QObject* child : window->children()) {
    if (auto* earlier = dynamic_cast<FrameKeeper*>(child)) {
      window->removeEventFilter(earlier);
      earlier->deleteLater();
    }
  }
  new FrameKeeper(window, area, client);
}

}  // namespace qlx::ui
