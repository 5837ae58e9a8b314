#include "console/ui/nice_range.h"

#include <QValueAxis>

namespace qlx::ui {

void SetNiceRange(QValueAxis& axis, double low, double high) {
  // Worked out on an axis outside any chart, where a change costs nothing.
  QValueAxis scratch;
  scratch.setTickCount(axis.tickCount());
  scratch.setRange(low, high);
  scratch.applyNiceNumbers();
  if (scratch.min() != axis.min() || scratch.max() != axis.max()) {
    axis.setRange(scratch.min(), scratch.max());
  }
  if (scratch.tickCount() != axis.tickCount()) axis.setTickCount(scratch.tickCount());
}

}  // namespace qlx::ui
