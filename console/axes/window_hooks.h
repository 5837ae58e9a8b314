// The file dialog and the message box the axes windows open, behind hooks so tests (and the
// screenshot tool) can answer them without a person at the screen.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qlx::axes {

// Returns the chosen path, empty when the user cancelled.
using OpenFileAsker = std::function<QString(QWidget* parent, const QString& filter)>;
using MessageShower = std::function<void(QWidget* parent, const QString& text)>;

// An empty function restores the real dialog.
void SetOpenFileAsker(OpenFileAsker asker);
void SetMessageShower(MessageShower shower);

// Filter of every speed-position file dialog of these windows.
inline constexpr const char* kSpeedPositionFilter = "速度位置文件(*.txt)";

// Asks for an existing speed-position file (default suffix "txt").
QString AskSpeedPositionFile(QWidget* parent);

// A plain message box with an OK button.
void ShowMessage(QWidget* parent, const QString& text);

}  // namespace qlx::axes
