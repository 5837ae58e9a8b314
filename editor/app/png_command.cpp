/*
 * Builds a trajectory and saves its three plots as a PNG without a display; the work runs inside
 * RunReportingFailure, so any thrown error becomes one "plotwick: ..." line and exit status 1.
 */
#include "editor/app/png_command.h"

#include <QApplication>
#include <QString>

#include "editor/app/trajectory_command.h"
#include "editor/generation/trajectory_job.h"
#include "editor/ui/plot_image.h"

int RunTrajectoryPngCommand(const CommandLine& command, int& argc, char** argv, std::ostream& err) {
  // The platform has to be chosen before QApplication is built; a value the user already set is
  // kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  WarnAboutTheFormula(command, err);
  return RunReportingFailure(
      [&] {
        const qlx::TrajectoryJob& job = command.trajectory;
        // The files the job names are written as well; with none, only the picture is made.
        const bool writesFiles = !job.outputPath.empty() || !job.csvPath.empty();
        const qlx::GeneratedTrajectory trajectory =
            writesFiles ? qlx::RunTrajectoryJob(job) : qlx::GenerateJobTrajectory(job);
        SaveTrajectoryPlotsPng(trajectory, QString::fromLocal8Bit(command.imagePath.c_str()));
      },
      err);
}
