// A point count that is not a positive whole number still gives a file the console accepts:
// plotwick samples 1000 points and its header must say 1000, from the command line and from
// the window's save alike.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include "console/run/speed_position_file.h"
#include "editor/ui/plotwick_window.h"

namespace {

// Zero, a negative number, text, a fraction and the empty string; every test below runs once per
// entry and expects the same outcome for each of them.
const char* const kUnusableCounts[] = {"0", "-5", "abc", "2.5", ""};

// What the console's "Load" makes of the file: its reader and its count check.
void ExpectConsoleAccepts(const QString& path, std::size_t points, const std::string& what) {
  // ASSERT_TRUE in a void helper returns from the helper only: an unreadable file skips the
  // remaining checks for this case, but the caller's loop goes on to the next count.
  qlx::SpeedPositionData data;
  ASSERT_TRUE(qlx::ReadSpeedPositionFile(path.toStdString(), data)) << what;
  // On failure the message puts the header's count beside the number of points read, so a mismatch
  // between the two is visible at once.
  EXPECT_TRUE(qlx::PassesCountCheck(data))
      << what << ": header " << data.headerCount << ", " << data.positions.size() << " points";
  EXPECT_EQ(data.positions.size(), points) << what;
  // Both callers expect a period of 100: the command-line test passes it, and the window tests set
  // none, so this also pins the period the window saves when nobody edits it.
  EXPECT_EQ(data.headerPeriod, 100) << what;
}

TEST(HeaderCount, CommandLineFileWithAnUnusableCountIsAccepted) {
  QTemporaryDir dir;
  for (const char* count : kUnusableCounts) {
    // The same path serves every count, so each run overwrites the last file; the temporary
    // directory and its contents go away when `dir` leaves scope.
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QProcess plotwick;
    // PLOTWICK_PATH must be a string literal macro given at build time, since QStringLiteral takes
    // only literals.
    plotwick.start(QStringLiteral(PLOTWICK_PATH),
                   {"--formula", "10*x", "--count", count, "--period", "100", "--output", path});
    // A run that takes more than 60000 ms fails here and ends the whole test, not just this count.
    ASSERT_TRUE(plotwick.waitForFinished(60000)) << count;
    // A nonzero exit reports what plotwick wrote to standard error, labelled with the count that
    // caused it.
    EXPECT_EQ(plotwick.exitCode(), 0)
        << count << ": " << plotwick.readAllStandardError().toStdString();
    ExpectConsoleAccepts(path, 1000, std::string("--count \"") + count + "\"");
  }
}

TEST(HeaderCount, WindowSaveWithAnUnusableCountIsAccepted) {
  QTemporaryDir dir;
  for (const char* count : kUnusableCounts) {
    // Both motion modes are tried for every unusable count; the mode reaches the window only
    // through the askMotionMode hook below.
    for (int mode : {1, 2}) {
      const QString path = dir.filePath(QStringLiteral("w.txt"));
      QStringList errors;
      PlotwickHooks hooks;
      // The hooks stand in for the window's dialogs: the mode and save path are answered at once
      // and errors are collected, so no dialog waits for a user.
      hooks.askMotionMode = [mode](QWidget*) { return std::optional<int>(mode); };
      hooks.askSavePath = [&path](QWidget*) { return path; };
      hooks.showError = [&errors](QWidget*, const QString& text) { errors << text; };
      hooks.showAbout = [](QWidget*) {};
      // A fresh window per case, so nothing typed or drawn for the previous count carries over.
      PlotwickWindow window;
      window.SetHooks(hooks);
      // The test depends on the count field having the object name "countEdit"; findChild returns
      // null otherwise.
      window.findChild<QLineEdit*>(QStringLiteral("countEdit"))->setText(QString::fromUtf8(count));
      // The draw must come first: the save writes what was drawn, as the last test shows.
      window.DrawTrajectory();
      window.SaveTrajectory();
      // Any error text the window tried to show fails the case and is printed in full.
      EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
      ExpectConsoleAccepts(
          path, 1000, std::string("count edit \"") + count + "\", mode " + std::to_string(mode));
    }
  }
}

TEST(HeaderCount, WindowSaveAfterTheCountWasEditedIsAccepted) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("e.txt"));
  PlotwickHooks hooks;
  hooks.askMotionMode = [](QWidget*) { return std::optional<int>(1); };
  hooks.askSavePath = [&path](QWidget*) { return path; };
  // Here an error shown by the window fails the test on the spot instead of being collected.
  hooks.showError = [](QWidget*, const QString& text) { ADD_FAILURE() << text.toStdString(); };
  hooks.showAbout = [](QWidget*) {};
  PlotwickWindow window;
  window.SetHooks(hooks);
  window.findChild<QLineEdit*>(QStringLiteral("countEdit"))->setText(QStringLiteral("50"));
  window.DrawTrajectory();
  window.findChild<QLineEdit*>(QStringLiteral("countEdit"))
      ->setText(QStringLiteral("70"));  // not drawn again
  window.SaveTrajectory();
  // 50, the count at the time of the draw, not the 70 left in the field.
  ExpectConsoleAccepts(path, 50, "count edited after the draw");
}

}  // namespace
