// How much of a run's time each reading stands for, so that readings taken unevenly (the line
// busy with the feed, then free) weigh as the stretch of time they describe.
#pragma once

#include <vector>

namespace qlx::analysis {

// Half the time to the reading before plus half the time to the one after (the ends get their
// one half). All zero (one reading, or all at one time): every reading weighs 1. Throws
// std::invalid_argument when the times go back.
std::vector<double> TimeWeights(const std::vector<double>& times);

}  // namespace qlx::analysis
