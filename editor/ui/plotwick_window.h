#pragma once
// The editor window: the function and key-point pages, the period and count edits, "Draw", and
// the position, velocity and acceleration plots; "文件" / "save" writes a speed-position file.

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "trajectory_types.h"

class CCurveCtrl;
class CEquationDlg;
class CKeyPointDlg;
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

class CPlotwickDlg : public QMainWindow {
  Q_OBJECT

 public:
  explicit CPlotwickDlg(QWidget* parent = nullptr);
  ~CPlotwickDlg() override;

  void SetHooks(PlotwickHooks hooks) { hooks_ = std::move(hooks); }

  CEquationDlg* EquationPage() const { return equationPage_; }
  CKeyPointDlg* KeyPointPage() const { return keyPointPage_; }
  QTabWidget* Tabs() const { return tabs_; }
  QLineEdit* PeriodEdit() const { return period_; }
  QLineEdit* CountEdit() const { return count_; }
  QPushButton* DrawButton() const { return draw_; }
  QAction* SaveAction() const { return save_; }
  QAction* AboutAction() const { return about_; }
  qlx::ui::LanguageMenu* Languages() const { return languageMenu_; }
  // 0 position, 1 velocity, 2 acceleration.
  CCurveCtrl* Plot(int index) const { return plots_[index]; }

  const qlx::TrajectorySamples& Samples() const { return samples_; }

 public slots:
  void DrawTrajectory();
  void SaveTrajectory();
  void ShowAbout();

 private:
  void BuildMenu();
  QWidget* BuildCentralWidget();
  void Generate();
  QString FormulaWarning() const;

  CEquationDlg* equationPage_ = nullptr;
  CKeyPointDlg* keyPointPage_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QLineEdit* period_ = nullptr;
  QLineEdit* count_ = nullptr;
  QPushButton* draw_ = nullptr;
  QAction* save_ = nullptr;
  QAction* about_ = nullptr;
  qlx::ui::LanguageMenu* languageMenu_ = nullptr;
  CCurveCtrl* plots_[3] = {nullptr, nullptr, nullptr};
  KeySwallower* keySwallower_ = nullptr;
  PlotwickHooks hooks_;
  // The last draw's samples, kept for saving.
  qlx::TrajectorySamples samples_;
};
