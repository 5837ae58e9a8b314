/*
 * Executes the requests for one virtual drive. Execute first brings motion up to the request's
 * time with AdvanceTo, then dispatches by code. Register reads and writes, save and the speed
 * reads are handled inline. Point codes go to QueueRequest, flash codes to FlashRequest, and
 * everything else to MotionRequest. Registers live in a 65536-word vector, while the positions and
 * queue registers are computed live in ReadRegister. Each reply carries a note for the log and,
 * for erase and save, the delay before the drive answers.
 */
#include "sim/station.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/protocol/drive_protocol.h"
#include "sim/drive_tables.h"

namespace qlx::sim {
namespace {

// Clamps before rounding, so a double outside the int32 range saturates instead of overflowing the
// conversion. For example, 3e9 gives 2147483647.
std::int32_t RoundToInt32(double value) {
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(std::lround(value));
}

// Tenths of rpm from pulses per ms.
std::int32_t SpeedTenthsRpm(double pulsesPerMs) {
  // pulses/ms × 60000 ms/min × 10 ÷ pulses/rev gives tenths of rpm. For example, kMoveSpeed 500
  // gives 500 × 600000 ÷ 10000 = 30000, which is 3000 rpm.
  return RoundToInt32(pulsesPerMs * 60000.0 * 10.0 / Station::kPulsesPerRevolution);
}

// Both arguments are passed as long, so every format string uses %ld. Text longer than 95
// characters is cut off by snprintf.
std::string Format(const char* format, long a, long b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// Having 65536 registers covers every 16-bit number, so the default branches of ReadRegister and
// WriteRegister can index with any register number.
Station::Station(const StationSettings& settings, TimePoint now)
    : settings_(settings),
      registers_(65536, 0),
      consumed_(settings.keepConsumed),
      following_(settings.keepConsumed),
      lastUpdate_(now) {
  // Written as !(x > 0) so that NaN is refused as well.
  if (!(settings.follow.lagMs > 0))
    throw std::invalid_argument("the lag's time constant must be above 0 ms");
  // What a drive reports after power-up: network operation, position control, QLX planning,
  // 115200 baud, released, 10 ms QLX period with an alarm below 20 queued points.
  registers_[reg::kBaudRateIndex] = 4;
  registers_[reg::kOperationMode] = 0;
  registers_[reg::kControlMode] = 2;
  registers_[reg::kPlanningMode] = 2;
  registers_[reg::kEnableState] = 0;
  registers_[reg::kMotionMode] = 0;
  registers_[reg::kQlxPeriod] = 10;
  registers_[reg::kQueueAlarmLimit] = 20;
  registers_[reg::kRunMode] = 0;
  registers_[reg::kStartStop] = 0;
  registers_[reg::kSineAmplitudeHigh] = 0;
  registers_[reg::kSineAmplitudeLow] = 10000;
  registers_[reg::kSinePeriod] = 1000;
  registers_[reg::kRunCount] = 1;
  registers_[reg::kFilter] = 0;
  registers_[reg::kFlashRunInterval] = 1;
}

// Set and actual positions are doubles, rounded to int32 and split high word first. For example,
// 70000 gives high 1 and low 4464. Execute advances motion once before both reads of a pair, so a
// high/low pair read together comes from the same position.
std::uint16_t Station::ReadRegister(std::uint16_t number) const {
  std::uint16_t high = 0;
  std::uint16_t low = 0;
  switch (number) {
    case reg::kSetPositionHigh:
    case reg::kSetPositionLow:
      SplitWords(RoundToInt32(setPosition_), high, low);
      return number == reg::kSetPositionHigh ? high : low;
    case reg::kActualPositionHigh:
    case reg::kActualPositionLow:
      SplitWords(RoundToInt32(actualPosition_), high, low);
      return number == reg::kActualPositionHigh ? high : low;
    case reg::kQueueHead: return static_cast<std::uint16_t>(queue_.Head());
    case reg::kQueueTail: return static_cast<std::uint16_t>(queue_.Tail());
    case reg::kQueueState: {
      // The queue counts as running only while the start/stop register is 1, the run started in
      // mode 0, and its tick is active.
      const bool running = registers_[reg::kStartStop] == 1 && activeMode_ == 0 && ticking_;
      return static_cast<std::uint16_t>(queue_.State(running, registers_[reg::kQueueAlarmLimit]));
    }
    default: return registers_[number];
  }
}

// Motion is advanced first, so the write takes effect at `now` and not at the last update.
std::string Station::WriteRegister(std::uint16_t number, std::uint16_t value, TimePoint now) {
  AdvanceTo(now);
  if (IsReadOnlyRegister(number)) return Format("register %ld is read-only, unchanged", number);
  switch (number) {
    // Clearing the queue also forgets a position that is still waiting for its speed, so a later
    // speed-only point is ignored instead of pairing with a stale position.
    case reg::kClearQueue:
      if (value == 1) {
        queue_.Clear();
        positionPending_ = false;
        return "queue cleared";
      }
      return Format("register 309 := %ld ignored", value);
    case reg::kClearFault:
      if (value == 1) {
        ++counters_.faultClears;
        return "fault cleared";
      }
      return Format("register 52 := %ld ignored", value);
    case reg::kStartStop: {
      std::string note;
      OnRunStateWritten(value, now, note);
      return note;
    }
    case reg::kEnableState:
      // Only a change between zero and non-zero snaps the set position to the actual one. 0→5
      // snaps, while 1→5 only stores the value.
      if ((value != 0) != Enabled()) setPosition_ = actualPosition_;
      registers_[number] = value;
      return value != 0 ? "enabled" : "released";
    default: registers_[number] = value; return Format("register %ld := %ld", number, value);
  }
}

Reply Station::Execute(const Request& request, TimePoint now) {
  AdvanceTo(now);
  ++counters_.requests;
  Reply reply;
  switch (request.code) {
    case code::kReadPair:
      reply.word1 = ReadRegister(request.word1);
      reply.word2 = ReadRegister(request.word2);
      break;
    case code::kWriteRegister:
      // A write is answered by echoing the register and value.
      reply.note = WriteRegister(request.word1, request.word2, now);
      reply.word1 = request.word1;
      reply.word2 = request.word2;
      break;
    // Save only counts and delays the answer by saveDelay; it changes no state here.
    case code::kSaveToFlash:
      ++counters_.saves;
      reply.word1 = request.word1;
      reply.word2 = request.word2;
      reply.delay = settings_.saveDelay;
      reply.note = "parameters saved";
      break;
    case code::kReadSetSpeed:
      SplitWords(SpeedTenthsRpm(setSpeed_), reply.word1, reply.word2);
      break;
    case code::kReadActualSpeed:
      SplitWords(SpeedTenthsRpm(ActualSpeed()), reply.word1, reply.word2);
      break;
    case code::kQueuePoint:
    case code::kQueuePointPosition:
    case code::kQueuePointSpeed: reply = QueueRequest(request); break;
    case code::kFlashErase:
    case code::kFlashWriteWord:
    case code::kFlashChecksum:
    case code::kFlashVerify: reply = FlashRequest(request); break;
    // A code that none of the handlers knows gets an empty reply with no note.
    default: reply = MotionRequest(request, now); break;
  }
  return reply;
}

Reply Station::QueueRequest(const Request& request) {
  Reply reply;
  if (request.code == code::kQueuePointPosition) {
    // A second position before its speed overwrites the first one.
    pendingPosition_ = JoinWords(request.word1, request.word2);
    positionPending_ = true;
    reply.note = Format("position %ld waits for its speed", pendingPosition_);
    return reply;
  }
  QueuedPoint point;
  if (request.code == code::kQueuePoint) {
    point = {static_cast<std::int16_t>(request.word1), static_cast<std::int16_t>(request.word2)};
  } else {
    // A speed with no position waiting is dropped without queuing anything.
    if (!positionPending_) {
      reply.note = "speed without a position, ignored";
      return reply;
    }
    point = {pendingPosition_, static_cast<std::int16_t>(request.word1)};
    positionPending_ = false;
  }
  // Push fails when the queue is full. The point is then counted as rejected and lost.
  if (queue_.Push(point)) {
    ++counters_.pointsQueued;
    reply.note = Format("queued %ld;%ld", point.position, point.speed) +
                 Format(", %ld waiting", queue_.Count());
  } else {
    ++counters_.pointsRejected;
    reply.note = Format("queue full, point %ld;%ld lost", point.position, point.speed);
  }
  return reply;
}

Reply Station::FlashRequest(const Request& request) {
  Reply reply;
  switch (request.code) {
    case code::kFlashErase:
      flash_.Erase();
      // Erasing stops a run that is playing points from flash (active mode 1).
      if (registers_[reg::kStartStop] != 0 && activeMode_ == 1) StopRun();
      reply.word1 = request.word1;
      reply.word2 = request.word2;
      reply.delay = settings_.eraseDelay;
      reply.note = "flash erased";
      break;
    case code::kFlashWriteWord:
      // Write fails when the index lies beyond kFlashWords. The reply then still echoes nothing,
      // and the rejection is counted.
      if (flash_.Write(request.word1, request.word2)) {
        reply.note = Format("flash[%ld] := %ld", request.word1, request.word2);
      } else {
        ++counters_.flashWordsRejected;
        reply.note = Format("flash index %ld beyond %ld words", request.word1,
                            static_cast<long>(kFlashWords));
      }
      break;
    case code::kFlashChecksum:
      // The checksum is joined from the two words, high first.
      flash_.StoreChecksum(static_cast<std::uint32_t>(JoinWords(request.word1, request.word2)));
      reply.note = "checksum stored";
      break;
    case code::kFlashVerify:
      if (flash_.Verify() == VerifyResult::Match) {
        reply.note = "verify: match";
      } else {
        // Non-zero words tell the host the image is bad; the drive's own CRC helps debugging.
        const std::uint32_t crc = flash_.LastComputed();
        reply.word1 = static_cast<std::uint16_t>(crc >> 16);
        reply.word2 = static_cast<std::uint16_t>(crc & 0xFFFFU);
        // A computed CRC of 0 would give the same all-zero words as a match, so it is sent as
        // 0xFFFF, 0xFFFF.
        if (crc == 0) reply.word1 = reply.word2 = 0xFFFF;
        reply.note = "verify: mismatch";
      }
      break;
    default: break;
  }
  return reply;
}

Reply Station::MotionRequest(const Request& request, TimePoint now) {
  Reply reply;
  switch (request.code) {
    case code::kProbe: reply.note = "present"; break;
    // Enable and release go through WriteRegister, so they get the same set-position snap as a
    // register write.
    case code::kMotorEnable: reply.note = WriteRegister(reg::kEnableState, 1, now); break;
    case code::kMotorRelease: reply.note = WriteRegister(reg::kEnableState, 0, now); break;
    case code::kMoveAbsolute:
    case code::kMoveRelative:
      pendingMove_ =
          request.code == code::kMoveAbsolute ? PendingMove::Absolute : PendingMove::Relative;
      pendingMoveValue_ = JoinWords(request.word1, request.word2);
      reply.note = Format("move of %ld prepared", pendingMoveValue_);
      break;
    case code::kMoveStart:
      // Start needs a prepared move. When refused during a QLX run, the prepared move is kept for
      // a later start.
      if (pendingMove_ == PendingMove::None) {
        reply.note = "no move prepared";
      } else if (registers_[reg::kStartStop] == 1) {
        reply.note = "move refused: QLX motion is running";
      } else {
        // A relative move counts from the set position. For example, a set position of 1000 plus
        // 250 gives 1250.
        moveTarget_ = pendingMove_ == PendingMove::Absolute ? pendingMoveValue_
                                                            : setPosition_ + pendingMoveValue_;
        moving_ = true;
        pendingMove_ = PendingMove::None;
        ++counters_.movesStarted;
        reply.note = Format("moving to %ld", static_cast<long>(moveTarget_));
      }
      break;
    case code::kEmergencyStop:
      StopRun();
      moving_ = false;
      // An emergency stop holds the motor where it stands. Stop motion below leaves the set
      // position alone, so the actual position can still follow it.
      setPosition_ = actualPosition_;
      setSpeed_ = 0;
      ++counters_.emergencyStops;
      reply.note = "emergency stop";
      break;
    case code::kStopMotion:
      StopRun();
      moving_ = false;
      setSpeed_ = 0;
      reply.note = "stopped";
      break;
    case code::kClearEncoder:
      moving_ = false;
      setPosition_ = 0;
      actualPosition_ = 0;
      // The jump to zero is not motion, so the steps of the speed window are dropped and the jump
      // does not show as speed.
      followSteps_.clear();
      reply.note = "encoder cleared";
      break;
    default: break;
  }
  return reply;
}

}  // namespace qlx::sim
