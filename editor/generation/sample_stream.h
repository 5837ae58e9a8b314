// A draw made one sample at a time, so a run without a window can write each sample as it is
// made instead of holding the whole trajectory.
#pragma once

#include <string>

namespace qlx {

// What a draw keeps of sample c, at t = c * T.
struct Sample {
  float position = 0.0f;
  float velocity = 0.0f;
  float acceleration = 0.0f;
};

class SampleStream {
 public:
  virtual ~SampleStream() = default;

  // The next sample (c = 0, 1, ... in turn, at most the count the stream was made for). Throws
  // the TrajectoryError the whole draw reports when this sample cannot be made, in the order the
  // draw has always reported its failures (a failure of a later pass, or of a later sample, may
  // come first).
  virtual Sample Next() = 0;

  // Throws the TrajectoryError of the draw's first failure, where one comes at any sample; returns
  // when there is none. A writer calls it before it reports a failure of its own, which comes
  // after every failure of the draw.
  virtual void ThrowDrawFailure() = 0;
};

// "the <what> at t = <t> ms is not a finite number (<value>)", the message of a sample the draw
// cannot keep.
std::string NonFiniteSampleMessage(const char* what, double t, double value);

}  // namespace qlx
