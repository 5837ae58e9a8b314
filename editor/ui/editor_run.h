#pragma once
// Starting the editor window from the program's main.

#include <QString>

class QApplication;

// Opens the editor window (showing the speed-position file `file` unless it is empty) and runs
// until it is closed; returns the exit code.
int RunEditorWindow(QApplication& app, const QString& file = QString());

// Opens the editor window, draws what its current page holds (at start, the initial formula),
// saves a picture of the window as PNG and closes it. Returns 0, or 1 with a message on
// stderr when the draw fails or the file cannot be written.
int SaveEditorScreenshot(QApplication& app, const QString& path);
