// The main window's 5 x 4 value grid: labels in columns 0 and 2, values in columns 1 and 3.
#pragma once

#include <QColor>
#include <QTableWidget>

namespace qlx::ui {

inline const QColor kValueLabelColour{200, 200, 240};
inline const QColor kStaleValueColour{150, 150, 150};

// Cells the monitor and the feed step write.
namespace value_cell {
struct Cell {
  int row;
  int column;
};
inline constexpr Cell kSetPosition{0, 1};
inline constexpr Cell kActualPosition{1, 1};
inline constexpr Cell kSetSpeed{2, 1};
inline constexpr Cell kActualSpeed{3, 1};
inline constexpr Cell kSentPosition{4, 1};
inline constexpr Cell kQueueHead{0, 3};
inline constexpr Cell kQueueTail{1, 3};
inline constexpr Cell kPointsWaiting{2, 3};
inline constexpr Cell kQueueStatus{3, 3};
inline constexpr Cell kSentSpeed{4, 3};
}  // namespace value_cell

class ValueGrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit ValueGrid(QWidget* parent = nullptr);

  void SetValue(value_cell::Cell cell, const QString& text);
  QString Value(value_cell::Cell cell) const;

  // Values no longer kept up to date are shown grey, live ones in the usual colour.
  void SetStale(bool stale);
  bool Stale() const { return stale_; }

 private:
  bool stale_ = false;
};

}  // namespace qlx::ui
