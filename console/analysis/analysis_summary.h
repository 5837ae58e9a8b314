// The figures of a run analysis for people (plain lines) and for programs (JSON). Positions
// in pulses, times in seconds from the first reading's clock.
#pragma once

#include <string>

#include "console/analysis/contour_analysis.h"
#include "console/analysis/following_analysis.h"

namespace qlx::analysis {

// Lines such as "max |following error|: 123 pulses at 1.234 s, point 247 (line 249)", each
// ending in a line feed.
std::string FollowingSummaryText(const FollowingReport& report);
std::string ContourSummaryText(const ContourReport& report);

// One JSON object each; absent figures are null.
std::string FollowingSummaryJson(const FollowingReport& report);
std::string ContourSummaryJson(const ContourReport& report);

}  // namespace qlx::analysis
