/*
 * Carries out a job without a window: parses key-point lists and names, checks limits, draws the
 * trajectory and writes the console file, the CSV table or both. RunTrajectoryJob draws the whole
 * trajectory in memory, checks both outputs, then replaces each file atomically.
 * WriteTrajectoryJob instead pulls samples from a SampleStream and writes both files in pieces,
 * falling back to RunTrajectoryJob when no stream is made. Both need exactly one of a formula or
 * key points, and a failure of the draw is reported before a failure of the files themselves.
 */
#include "editor/generation/trajectory_job.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

#include "editor/generation/formula_sampling.h"
#include "editor/generation/input_limits.h"
#include "editor/generation/key_point_sampling.h"
#include "editor/generation/sample_inputs.h"
#include "editor/generation/trajectory_csv.h"
#include "editor/generation/trajectory_file.h"
#include "editor/generation/trajectory_generation.h"
#include "platform/atomic_file.h"

namespace qlx {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

enum class NumberRead { Ok, NotANumber, OutOfRange };

// One leading '+' is dropped and a second one fails, so "++1" is not a number; a '-' is left for
// from_chars.
NumberRead ParseNumber(std::string_view text, float& out) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return NumberRead::NotANumber;
  double ignored = 0;
  // from_chars only proves the whole text is one number; the value itself comes from
  // LeadingDecimalValue, which gives infinity or 0 where from_chars reports out of range.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ignored);
  if (end != text.data() + text.size()) return NumberRead::NotANumber;
  if (ec != std::errc{} && ec != std::errc::result_out_of_range) return NumberRead::NotANumber;
  // from_chars also takes "inf" and "nan"; a key point must be an ordinary number.
  if (text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
    return NumberRead::NotANumber;
  // Infinity when too large even for a double, 0 when too small.
  const double value = LeadingDecimalValue(text);
  // Key points are single precision: a larger number would turn into infinity.
  if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return NumberRead::OutOfRange;
  out = static_cast<float>(value);
  return NumberRead::Ok;
}

void RequireOneSource(const TrajectoryJob& job) {
  // Both sources given, or neither, is refused.
  if (job.formula.has_value() == job.keyPoints.has_value())
    throw TrajectoryError("give either a formula or key points");
}

}  // namespace

std::vector<KeyPoint> ParseKeyPointList(std::string_view text) {
  std::vector<KeyPoint> points;
  // Blank text is an empty list, not an error.
  if (Trim(text).empty()) return points;
  std::size_t start = 0;
  // The condition uses <= so the item after the last ';' is read too. Example: "1,2;3,4;" gives
  // two points, but "1,2;;3,4" throws for the empty item 2, and a lone ";" throws for item 1.
  while (start <= text.size()) {
    const std::size_t semi = std::min(text.find(';', start), text.size());
    const std::string_view item = text.substr(start, semi - start);
    const bool last = semi == text.size();
    start = semi + 1;
    if (last && Trim(item).empty() && !points.empty()) break;  // trailing ";"
    const std::size_t comma = item.find(',');
    KeyPoint k;
    // Points are numbered from 1 and the message quotes the item untrimmed.
    const std::string which =
        "key point " + std::to_string(points.size() + 1) + " (\"" + std::string(item) + "\")";
    // The split is at the first comma, so in "1,2,3" y is "2,3" and the item fails as not x,y.
    const NumberRead x = comma == std::string_view::npos ? NumberRead::NotANumber
                                                         : ParseNumber(item.substr(0, comma), k.x);
    const NumberRead y = comma == std::string_view::npos ? NumberRead::NotANumber
                                                         : ParseNumber(item.substr(comma + 1), k.y);
    if (x == NumberRead::NotANumber || y == NumberRead::NotANumber)
      throw TrajectoryError(which + " is not of the form x,y");
    if (x == NumberRead::OutOfRange || y == NumberRead::OutOfRange)
      throw TrajectoryError(which +
                            " holds a number beyond 3.4e38, the largest a key point can be");
    points.push_back(k);
  }
  return points;
}

InterpolationKind ParseMethodName(std::string_view text) {
  if (text == "linear") return InterpolationKind::Linear;
  if (text == "spline") return InterpolationKind::CubicSpline;
  if (text == "lagrange") return InterpolationKind::Lagrange;
  throw TrajectoryError("unknown method \"" + std::string(text) +
                        "\" (use linear, spline or lagrange)");
}

MotionMode ParseMotionModeName(std::string_view text) {
  if (text == "relative") return MotionMode::Relative;
  if (text == "absolute") return MotionMode::Absolute;
  throw TrajectoryError("unknown mode \"" + std::string(text) + "\" (use relative or absolute)");
}

void CheckJobLimits(const TrajectoryJob& job) {
  // Limits are checked on the same values the draw will use, read by the same text conversions.
  const int count = SampleCountFromText(job.countText);
  CheckSampleCount(count);
  CheckPeriod(PeriodFromText(job.periodText));
  if (job.formula) CheckFormulaLength(*job.formula);
  // The key-point limit depends on the sample count.
  if (job.keyPoints) CheckKeyPointCount(job.keyPoints->size(), count);
}

std::vector<std::string> JobWarnings(const TrajectoryJob& job) {
  std::vector<std::string> warnings;
  if (job.formula && FormulaIsEmpty(*job.formula))
    warnings.push_back("the formula is empty: every position is 0");
  // Warnings are only collected; nothing here throws.
  if (std::string period = PeriodWarning(PeriodFromText(job.periodText)); !period.empty())
    warnings.push_back(std::move(period));
  return warnings;
}

GeneratedTrajectory GenerateJobTrajectory(const TrajectoryJob& job) {
  RequireOneSource(job);
  CheckJobLimits(job);
  const double period = PeriodFromText(job.periodText);
  const int count = SampleCountFromText(job.countText);
  GeneratedTrajectory g;
  if (job.keyPoints) {
    // An empty list is refused here, where GenerateFromKeyPoints would just leave g empty.
    if (job.keyPoints->empty()) throw TrajectoryError("no key points given");
    GenerateFromKeyPoints(job.method, *job.keyPoints, period, count, g);
  } else {
    GenerateFromFormula(*job.formula, period, count, g);
  }
  return g;
}

GeneratedTrajectory RunTrajectoryJob(const TrajectoryJob& job) {
  RequireOneSource(job);
  if (job.outputPath.empty() && job.csvPath.empty())
    throw TrajectoryError("nothing to write: give an output file or a CSV file");
  GeneratedTrajectory g = GenerateJobTrajectory(job);

  // Both files are checked before either is written, so a refused save writes nothing. The
  // table goes to its file as it is made: a million lines need not be held at once.
  const std::string file =
      job.outputPath.empty()
          ? std::string()
          : TrajectoryFileText(g.samples, job.mode, job.countText, job.periodText);
  // The console file text was built and the CSV checked before this point, so a TrajectoryError
  // from either comes before any file is replaced.
  if (!job.csvPath.empty()) CheckTrajectoryCsv(g);
  if (!job.outputPath.empty()) platform::ReplaceFileAtomically(job.outputPath, file);
  if (!job.csvPath.empty()) {
    platform::ReplaceFileAtomically(
        job.csvPath, [&g](const platform::ContentWriter& write) { WriteTrajectoryCsv(g, write); });
  }
  return g;
}

void WriteTrajectoryJob(const TrajectoryJob& job) {
  RequireOneSource(job);
  if (job.outputPath.empty() && job.csvPath.empty())
    throw TrajectoryError("nothing to write: give an output file or a CSV file");
  CheckJobLimits(job);
  const double period = PeriodFromText(job.periodText);
  const int count = SampleCountFromText(job.countText);
  std::unique_ptr<SampleStream> stream;
  if (job.keyPoints) {
    if (job.keyPoints->empty()) throw TrajectoryError("no key points given");
    stream = KeyPointSampleStream(job.method, *job.keyPoints, period, count);
    if (!stream) {
      // Reruns the whole job in memory, with its own checks, and writes through it.
      RunTrajectoryJob(job);  // a method that makes no samples: nothing to stream
      return;
    }
  } else {
    stream = FormulaSampleStream(*job.formula, period, count);
  }

  // A failure of the files' own (a missing folder, a header text with a line break, a position
  // change beyond single precision) comes after every failure of the draw, as when the whole
  // draw was made first.
  const auto afterTheDraw = [&stream](auto&& step) {
    try {
      return step();
    } catch (const TrajectoryError&) {
      stream->ThrowDrawFailure();
      throw;
    } catch (const platform::FileWriteError&) {
      stream->ThrowDrawFailure();
      throw;
    }
  };
  std::optional<platform::AtomicFileWriter> output;
  std::optional<platform::AtomicFileWriter> csv;
  std::optional<TrajectoryFileLines> lines;
  // Constructing the lines before opening the output means a header line break is refused before
  // the output file is opened; either failure yields to a draw failure.
  afterTheDraw([&] {
    if (!job.outputPath.empty()) {
      // The header's point count is the requested N, since every one of the count samples is
      // written.
      lines.emplace(job.mode, job.countText, job.periodText, static_cast<std::size_t>(count));
      output.emplace(job.outputPath);
    }
    if (!job.csvPath.empty()) csv.emplace(job.csvPath);
  });

  // Lines go out in pieces of about 64 KiB: the files are never held whole.
  constexpr std::size_t kPiece = 1 << 16;
  // The header begins the first piece of the console file.
  std::string outputText = lines ? lines->Header() : std::string();
  std::string csvText(csv ? kTrajectoryCsvHeader : std::string_view());
  outputText.reserve(kPiece + 256);
  csvText.reserve(kPiece + 256);
  for (int c = 0; c < count; ++c) {
    // A failure of the draw is thrown here directly, ahead of any file failure.
    const Sample s = stream->Next();
    if (lines) {
      afterTheDraw([&] { lines->Append(outputText, s.position, s.velocity); });
      // A piece is written once it reaches 64 KiB; the extra 256 reserved bytes take the line that
      // crosses it.
      if (outputText.size() >= kPiece) output->Write(outputText), outputText.clear();
    }
    if (csv) {
      AppendTrajectoryCsvLine(csvText, static_cast<double>(c) * period, s.position, s.velocity,
                              s.acceleration);
      if (csvText.size() >= kPiece) csv->Write(csvText), csvText.clear();
    }
  }
  // Both files are committed only after every sample has been made and appended; a throw in the
  // loop leaves them uncommitted.
  if (output) output->Write(outputText), output->Commit();
  if (csv) csv->Write(csvText), csv->Commit();
}

}  // namespace qlx
