// Automatic scaling of a chart axis without needless layouts.
#pragma once

class QValueAxis;

namespace qlx::ui {

// Sets `axis` to span `low`..`high` rounded to nice numbers, as QValueAxis::applyNiceNumbers
// rounds them from the axis's tick count. The axis is touched only when that changes its range
// or tick count: every change lays the whole chart out again, which costs the window's thread
// milliseconds, and a monitor rescales several times a second.
void SetNiceRange(QValueAxis& axis, double low, double high);

}  // namespace qlx::ui
