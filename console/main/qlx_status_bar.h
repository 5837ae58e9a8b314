// The main window's six-part status bar: each part a coloured field with a text, plus a
// progress bar that appears only while a flash download runs, and the name of the file being
// recorded while a recording runs. Its children are named "statusParts", "progressBar" and
// "recordingLabel".
#pragma once

#include <QColor>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QTextOption>
#include <QWidget>

#include <array>

class QLabel;
class QProgressBar;

namespace qlx::ui {

inline constexpr int kStatusParts = 6;

// The colour-filled parts. Right edges at 60, 90, 120, 150 and 230 pixels (widened together
// when the font needs more room, and each part further to hold the texts it may show); the
// last part reaches to the end and shows its message whole: a message wider than its room
// takes as many lines as it needs, and the bar grows to hold them.
class StatusParts : public QWidget {
  Q_OBJECT
 public:
  explicit StatusParts(QWidget* parent = nullptr);

  // Stores the text and colour of `part` and repaints it.
  void SetPart(int part, const QString& text, const QColor& colour);
  QString Text(int part) const;
  QColor Colour(int part) const;
  QRect PartRect(int part) const;
  // Where the text of `part` is drawn within its part, and how it is wrapped there.
  QRect TextRect(int part) const;
  static QTextOption TextOption(int part);
  // The texts `part` may show: it is made wide enough for the widest (in the window's
  // language some are wider than the written widths allow).
  void SetPartTexts(int part, const QStringList& texts);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double Scale() const;
  int RightEdge(int part) const;
  // The height the parts need: one line, or the lines of the last part's message at `width`.
  int NeededHeight(int width) const;
  // Asks for another height when the message needs one.
  void FitHeight();

  std::array<QString, kStatusParts> texts_;
  std::array<QColor, kStatusParts> colours_;
  std::array<QStringList, kStatusParts> partTexts_;
};

class QlxStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit QlxStatusBar(QWidget* parent = nullptr);

  void SetPart(int part, const QString& text, const QColor& colour) {
    parts_->SetPart(part, text, colour);
  }
  void SetPartTexts(int part, const QStringList& texts) { parts_->SetPartTexts(part, texts); }
  QString Text(int part) const { return parts_->Text(part); }
  QColor Colour(int part) const { return parts_->Colour(part); }

  // Shows the progress bar at done / total; hideProgress removes it again.
  void ShowProgress(qint64 done, qint64 total);
  void HideProgress();

  // The recording under way ("正在记录：run.csv"), after the parts; an empty text hides it.
  void ShowRecording(const QString& text);

 private:
  StatusParts* parts_;
  QProgressBar* progress_;
  QLabel* recording_;
};

}  // namespace qlx::ui
