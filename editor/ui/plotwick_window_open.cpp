// plotwick FILE: a speed-position file shown in the editor's plots.
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <string>

#include "editor/generation/sample_inputs.h"
#include "editor/generation/trajectory_file_reader.h"
#include "editor/ui/mode_select_dialog.h"
#include "editor/ui/plot_setup.h"
#include "editor/ui/plotwick_window.h"

// Reads the file first and stops with an error message if it throws, before asking anything. Then
// it asks for the mode, shows the trajectory and takes its samples. The edits and title are
// updated, and non-numeric lines are reported last.
void PlotwickWindow::OpenTrajectoryFile(const QString& path) {
  qlx::TrajectoryFileContent content;
  try {
    content = qlx::ReadTrajectoryFile(QFile::encodeName(path).toStdString());
  } catch (const qlx::TrajectoryError& error) {
    hooks_.showError(this, tr("无法打开轨迹文件：%1").arg(QString::fromLocal8Bit(error.what())));
    return;
  }
  // The file does not say how its positions are meant; the save's question asks.
  const std::optional<int> mode = hooks_.askMotionMode(this);
  // Cancelling the mode leaves the plots, samples and edits as they were.
  if (!mode) return;
  const double period = qlx::PeriodFromText(content.periodText);
  const qlx::GeneratedTrajectory trajectory = qlx::TrajectoryFromFile(
      content,
      *mode == ModeSelectDialog::kAbsolute ? qlx::MotionMode::Absolute : qlx::MotionMode::Relative,
      period);
  ShowTrajectory(plots_, trajectory);
  samples_ = trajectory.samples;
  period_->setText(QString::fromStdString(content.periodText));
  // The count edit shows how many positions the file gave, not the count it was made with.
  count_->setText(QString::number(trajectory.samples.positions.size()));
  const QString name = QFileInfo(path).fileName();
  setWindowTitle(tr("%1 - Plotwick").arg(name));
  // No warning when every line is a number or no showWarning hook is set.
  if (content.notNumberLines == 0 || !hooks_.showWarning) return;
  QString lines;
  for (std::size_t line : content.listedNotNumberLines) {
    lines += (lines.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(line);
  }
  // When only some lines were listed, an ellipsis follows: 12 bad lines with 10 listed read "3, 5,
  // …, …" in the list part.
  if (content.notNumberLines > content.listedNotNumberLines.size()) lines += QStringLiteral(", …");
  hooks_.showWarning(
      this,
      tr("%1中有不是数字的文本：第%2行（共%3行）。每个值已按其开头的数字读取（没有数字时为0）。")
          .arg(name, lines)
          .arg(content.notNumberLines));
}
