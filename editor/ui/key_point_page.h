#pragma once
// The key-point page: a sideways grid of key points (one per column) and the method combo.
// Object names: methodCombo, keyPointGrid, addPoint, removePoint.

#include <QWidget>
#include <vector>

class KeySwallower;
class QComboBox;
class QTableWidget;

class KeyPointPage : public QWidget {
  Q_OBJECT

 public:
  explicit KeyPointPage(QWidget* parent = nullptr);

  // Rebuilds the grid empty: titles, colours and read-only title cells.
  void BuildKeyPointGrid(int columns, int rows);
  // Reads every key-point column (empty or non-numeric cells give 0).
  void ReadKeyPoints();
  // A warning naming the cells whose text is no number (they read as the number they start
  // with, or 0: "abc" is 0), empty when every filled cell holds a number.
  QString NotNumberWarning() const;
  const std::vector<float>& Xs() const { return xs_; }
  const std::vector<float>& Ys() const { return ys_; }

  // Selected method index of the combo, -1 when none is selected.
  int MethodIndex() const;

  int ColumnCount() const { return columns_; }

  // Lets the grid's cell editors keep Enter (commit) and Escape (cancel) from the swallower.
  void ExemptCellEditors(KeySwallower& swallower) const;

 public slots:
  void AddKeyPoint();
  void RemoveKeyPoint();

 private:
  void WriteBack();
  void SetCell(int row, int column, const QString& text);

  QComboBox* combo_ = nullptr;
  QTableWidget* grid_ = nullptr;
  int columns_ = 7;
  int rows_ = 3;
  std::vector<float> xs_;
  std::vector<float> ys_;
};
