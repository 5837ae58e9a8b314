// The readings of a run analysis as CSV, one row per reading, for a spreadsheet or a plot of
// one's own. Positions in pulses, time in seconds from the first reading's clock.
#pragma once

#include <string>
#include <vector>

#include "console/analysis/contour_analysis.h"
#include "console/analysis/following_analysis.h"

namespace qlx::analysis {

// time_s,point,file_line,commanded,actual,error (file_line empty when not known).
std::string FollowingCsv(const StreamedTrajectory& trajectory,
                         const std::vector<FollowingSample>& samples);

// time_s,point,x,y[,z],contour_error: `samples` and `errors` belong together, one each.
std::string ContourCsv(int dimensions, const std::vector<ContourSample>& samples,
                       const std::vector<ContourError>& errors);

}  // namespace qlx::analysis
