#pragma once
// The editor window: the function and key-point pages, the period and count edits, "Draw", and
// the position, velocity and acceleration plots; "文件" / "save" writes a speed-position file.
// Object names: pageTabs, equationPage, keyPointPage, periodEdit, countEdit, drawButton,
// posPlot, velPlot, accPlot, saveAction, aboutAction.

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "editor/generation/trajectory_types.h"

class CurvePlot;
class EquationPage;
class KeyPointPage;
class KeySwallower;
class QAction;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace qlx::ui {
class LanguageMenu;
}

// The editor's own settings file (the language of its window), beside the console's settings
// when plotwick runs from a build tree, else in the user's configuration folder.
std::filesystem::path PlotwickSettingsPath();

// The windows the editor opens to ask or tell the user something. Tests replace them so nothing
// blocks; the defaults open the real dialogs.
struct PlotwickHooks {
  // The motion mode for a save (1 relative, 2 absolute), or nothing when the user cancels.
  std::function<std::optional<int>(QWidget* parent)> askMotionMode;
  // The file to save to, or an empty text when the user cancels.
  std::function<QString(QWidget* parent)> askSavePath;
  // Reports a failed command.
  std::function<void(QWidget* parent, const QString& text)> showError;
  // Points out something doubtful in a command that went through (a formula ending in an
  // operator); may be left empty.
  std::function<void(QWidget* parent, const QString& text)> showWarning;
  // Says something that needs no answer (the language menu's note).
  std::function<void(QWidget* parent, const QString& text)> showMessage;
  // Shows the about box.
  std::function<void(QWidget* parent)> showAbout;

  static PlotwickHooks Dialogs();
};

class PlotwickWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit PlotwickWindow(QWidget* parent = nullptr);
  ~PlotwickWindow() override;

  void SetHooks(PlotwickHooks hooks) { hooks_ = std::move(hooks); }

  // The last draw's samples, what "save" writes.
  const qlx::TrajectorySamples& Samples() const { return samples_; }

  // Shows a speed-position file in the plots (plotwick FILE), after asking whether its
  // positions are relative or absolute; its samples are then what "save" writes. A file that
  // cannot be shown is said so, and text in it that is not a number is pointed out.
  void OpenTrajectoryFile(const QString& path);

 public slots:
  void DrawTrajectory();
  void SaveTrajectory();
  void ShowAbout();

 private:
  void BuildMenu();
  QWidget* BuildCentralWidget();
  void Generate();
  QString FormulaWarning() const;
  QString InputWarnings() const;
  // An input beyond what a draw takes, named in the window's language; empty when none is.
  QString InputLimitProblem();

  EquationPage* equationPage_ = nullptr;
  KeyPointPage* keyPointPage_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QLineEdit* period_ = nullptr;
  QLineEdit* count_ = nullptr;
  QPushButton* draw_ = nullptr;
  QAction* save_ = nullptr;
  QAction* about_ = nullptr;
  qlx::ui::LanguageMenu* languageMenu_ = nullptr;
  CurvePlot* plots_[3] = {nullptr, nullptr, nullptr};
  KeySwallower* keySwallower_ = nullptr;
  PlotwickHooks hooks_;
  // The last draw's samples, kept for saving.
  qlx::TrajectorySamples samples_;
};
