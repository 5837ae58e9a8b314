#include "png_command.h"

#include <QApplication>
#include <QString>
#include <exception>
#include <new>

#include "formula_sampling.h"
#include "plot_image.h"
#include "sample_inputs.h"
#include "trajectory_generation.h"
#include "trajectory_job.h"

namespace {

// The job's trajectory; the files it names are written as well.
qlx::GeneratedTrajectory MakeTrajectory(const qlx::TrajectoryJob& job) {
  if (!job.outputPath.empty() || !job.csvPath.empty()) return qlx::RunTrajectoryJob(job);
  // Only a picture is asked for: generate without writing anything.
  const double T = qlx::PeriodFromText(job.periodText);
  const int N = qlx::SampleCountFromText(job.countText);
  qlx::GeneratedTrajectory trajectory;
  if (job.keyPoints)
    qlx::GenerateFromKeyPoints(job.method, *job.keyPoints, T, N, trajectory);
  else if (job.formula)
    qlx::GenerateFromFormula(*job.formula, T, N, trajectory);
  else
    throw qlx::TrajectoryError("give either a formula or key points");
  return trajectory;
}

}  // namespace

int RunTrajectoryPngCommand(const CommandLine& command, int& argc, char** argv, std::ostream& err) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    const qlx::GeneratedTrajectory trajectory = MakeTrajectory(command.trajectory);
    SaveTrajectoryPlotsPng(trajectory, QString::fromLocal8Bit(command.imagePath.c_str()));
    return 0;
  } catch (const std::bad_alloc&) {
    err << "plotwick: out of memory (try a smaller --count)\n";
  } catch (const std::exception& e) {
    err << "plotwick: " << e.what() << '\n';
  }
  return 1;
}
