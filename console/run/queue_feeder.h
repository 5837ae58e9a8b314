// The feed step: one tick of keeping a drive's point queue filled from a trajectory. The main
// window runs it every 5 ms for DriveAddress; the axis network, 2D and 3D windows run it per
// axis with their own FeederState. It returns what a window shows; windows without cells
// ignore the display fields.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "speed_position_file.h"

namespace qlx {

inline constexpr std::string_view kStreamStartCaption = "实时数据发送";
inline constexpr std::string_view kStreamStopCaption = "实时数据停止";

// Status texts of the queue for register 312 values 0..3.
inline constexpr std::string_view kQueueFullText = "队列满";
inline constexpr std::string_view kQueueEmptyText = "队列空";
inline constexpr std::string_view kQueueLackingText = "队列缺少数据";
inline constexpr std::string_view kQueueNormalText = "队列正常";

// Text for a queue state, nothing for a value outside 0..3.
std::optional<std::string_view> QueueStateText(std::uint16_t state);

struct FeederState {
  bool streaming = false;     // the streaming button; while false the step only watches
  std::int32_t nextIndex = 0; // next point to send; wraps to 0 past the end of the lists
  std::int32_t head = 0;      // last read of register 310
  std::int32_t tail = 0;      // last read of register 311
};

struct FeedStepResult {
  std::uint16_t queueState = 0;  // register 312 as the read left it (312 when unanswered)
  bool stateAnswered = false;    // the drive answered the state read (the step goes on anyway)
  std::optional<std::string> statusText;   // queue status cell, when it changes
  std::optional<int> pointsWaiting;        // count cell
  std::optional<std::int32_t> sentPosition;  // sent-position cell
  std::optional<std::int32_t> sentSpeed;     // sent-speed cell
  bool pointSent = false;   // a point was queued and nextIndex advanced
  bool redraw = false;      // redraw the grid
};

// Streaming toggle: flips the caption and the streaming flag; touches neither the drive nor the
// next index. Returns the new caption.
std::string_view ToggleStreaming(std::string_view caption, FeederState& state);

// Sends the point at `index` in the current QueueWriteMode: one 0x7A request (mode 1), or 0x7C
// with the full position then 0x7D with the speed (mode 2, where only the 0x7D answer counts).
bool QueuePointToDrive(std::uint8_t address, std::int32_t position, std::int32_t speed);

// One feed step for the drive at `address`: reads the queue state (a full queue ends the step),
// head and tail, and when streaming and the queue has room sends the next point.
FeedStepResult FeedStep(std::uint8_t address, std::span<const std::int32_t> positions,
                        std::span<const std::int32_t> speeds, FeederState& state);

inline FeedStepResult FeedStep(std::uint8_t address, const SpeedPositionData& data,
                               FeederState& state) {
  return FeedStep(address, data.positions, data.speeds, state);
}

}  // namespace qlx
