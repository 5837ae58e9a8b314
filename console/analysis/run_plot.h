// The picture of a run analysis: commanded and actual position over time, the following error
// beneath with the threshold and the largest error marked. Drawn with QPainter into an image, so
// it needs a QGuiApplication (the offscreen platform does without a display) but no window.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

#include "console/analysis/following_analysis.h"

namespace qlx::analysis {

// The picture's words, for a caller that shows them in another language.
struct RunPlotTexts {
  QString title;  // above the plots, e.g. the file's name; none when empty
  // The line of figures under the title; empty: made from the report, in English.
  QString summary;
  QString time = QStringLiteral("time (s)");
  QString position = QStringLiteral("position (pulses)");
  QString error = QStringLiteral("following error (pulses)");
  QString commanded = QStringLiteral("commanded");
  QString actual = QStringLiteral("actual");
  QString threshold = QStringLiteral("threshold");
  QString maximum = QStringLiteral("max");
  // The largest error's label in full; empty: the word above with its value and place, in
  // English.
  QString maximumLabel;
};

struct RunPlotOptions {
  QSize size{1000, 640};
  RunPlotTexts texts;
};

QImage RenderRunPlot(const std::vector<FollowingSample>& samples, const FollowingReport& report,
                     const RunPlotOptions& options = {});

// Writes RenderRunPlot as a PNG file, replacing an existing one only once the new one is
// complete. Throws platform::FileWriteError (a std::runtime_error) when it cannot.
void SaveRunPlotPng(const std::vector<FollowingSample>& samples, const FollowingReport& report,
                    const QString& path, const RunPlotOptions& options = {});

}  // namespace qlx::analysis
