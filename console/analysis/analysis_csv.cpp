/*
 * Writes following and contour readings as CSV text: a header line, then one line per sample
 * ending in "\n". Times use Decimal at 6 and positions and errors at 3. Fields that have no value
 * are left empty rather than filled with a placeholder.
 */
#include "console/analysis/analysis_csv.h"

#include <stdexcept>

#include "console/analysis/number_text.h"

namespace qlx::analysis {

std::string FollowingCsv(const StreamedTrajectory& trajectory,
                         const std::vector<FollowingSample>& samples) {
  std::string out = "time_s,point,file_line,commanded,actual,error\n";
  for (const FollowingSample& s : samples) {
    // A FileLine of 0 is written as an empty file_line field, not as "0".
    const std::size_t line = trajectory.FileLine(static_cast<std::size_t>(s.point));
    out += Decimal(s.timeS, 6) + "," + std::to_string(s.point) + "," +
           (line != 0 ? std::to_string(line) : "") + "," + Decimal(s.commanded, 3) + "," +
           Decimal(s.actual, 3) + "," + Decimal(s.error, 3) + "\n";
  }
  return out;
}

std::string ContourCsv(int dimensions, const std::vector<ContourSample>& samples,
                       const std::vector<ContourError>& errors) {
  // Errors are paired with readings by index, so the sizes are checked before any text is built,
  // and a mismatch yields no partial output.
  if (samples.size() != errors.size()) {
    throw std::invalid_argument("a contour error is needed for every reading");
  }
  // Any dimensions value other than 3 is treated as 2, writing only the x and y columns.
  std::string out =
      dimensions == 3 ? "time_s,point,x,y,z,contour_error\n" : "time_s,point,x,y,contour_error\n";
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const ContourSample& s = samples[i];
    // A negative point leaves the point field empty while the row is still written.
    out += Decimal(s.timeS, 6) + "," + (s.point >= 0 ? std::to_string(s.point) : "");
    for (int a = 0; a < (dimensions == 3 ? 3 : 2); ++a) {
      out += "," + Decimal(s.actual[static_cast<std::size_t>(a)], 3);
    }
    out += "," + Decimal(errors[i].distance, 3) + "\n";
  }
  return out;
}

}  // namespace qlx::analysis
