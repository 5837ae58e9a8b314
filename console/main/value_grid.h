// The main window's 5 x 4 value grid: labels in columns 0 and 2, values in columns 1 and 3.
#pragma once

#include <QColor>
#include <QTableWidget>

namespace qlx::ui {

inline const QColor kValueLabelColour{200, 200, 240};
inline const QColor kStaleValueColour{150, 150, 150};

// Cells the monitor and the feed step write.
namespace ValueCell {
struct Cell {
  int row;
  int column;
};
inline constexpr Cell SetPosition{0, 1};
inline constexpr Cell ActualPosition{1, 1};
inline constexpr Cell SetSpeed{2, 1};
inline constexpr Cell ActualSpeed{3, 1};
inline constexpr Cell SentPosition{4, 1};
inline constexpr Cell QueueHead{0, 3};
inline constexpr Cell QueueTail{1, 3};
inline constexpr Cell PointsWaiting{2, 3};
inline constexpr Cell QueueStatus{3, 3};
inline constexpr Cell SentSpeed{4, 3};
}  // namespace ValueCell

class ValueGrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit ValueGrid(QWidget* parent = nullptr);

  void SetValue(ValueCell::Cell cell, const QString& text);
  QString Value(ValueCell::Cell cell) const;

  // Values no longer kept up to date are shown grey, live ones in the usual colour.
  void SetStale(bool stale);
  bool Stale() const { return stale_; }

 private:
  bool stale_ = false;
};

}  // namespace qlx::ui
