#include "console/comm/drive_link.h"

#include <kolvane.h>
#include "link/codec/link_frame.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "console/comm/drive_codes.h"

namespace qlx {

std::chrono::milliseconds TransactWait(std::uint8_t code) {
  using std::chrono::milliseconds;
  switch (code) {
    case Code::FlashErase:
    case Code::SaveToFlash: return milliseconds(3000);
    case Code::WriteRegister: return milliseconds(10);
    default: return milliseconds(2);
  }
}

bool IsEchoCode(std::uint8_t code) {
  return code == Code::FlashErase || code == Code::WriteRegister || code == Code::SaveToFlash;
}

bool IsQueueWriteCode(std::uint8_t code) {
  return code == Code::QueuePoint || code == Code::QueuePointSpeed;
}

LinkTiming DriveLink::Timing() const {
  std::lock_guard hold(statsLock_);
  return timing_;
}

void DriveLink::SetTiming(const LinkTiming& timing) {
  std::lock_guard hold(statsLock_);
  timing_ = timing;
}

LinkCounters DriveLink::Counters() const {
  std::lock_guard hold(statsLock_);
  return counters_;
}

bool DriveLink::Transact(std::uint8_t code, std::uint16_t& word1, std::uint8_t address,
                         std::uint16_t& word2) {
  std::lock_guard hold(lock_);
  const std::uint16_t request1 = word1;
  const std::uint16_t request2 = word2;
  const int attempts = IsQueueWriteCode(code) ? 1 : kTransactAttempts;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (Attempt(code, request1, request2, address, word1, word2)) return true;
    const LinkFailure failure = LastFailure();
    if (failure == LinkFailure::NoPort || failure == LinkFailure::PortFailed) return false;
  }
  return false;
}

bool DriveLink::TransactOnce(std::uint8_t code, std::uint16_t& word1, std::uint8_t address,
                             std::uint16_t& word2) {
  std::lock_guard hold(lock_);
  return Attempt(code, word1, word2, address, word1, word2);
}

bool DriveLink::Attempt(std::uint8_t code, std::uint16_t request1, std::uint16_t request2,
                        std::uint8_t address, std::uint16_t& word1, std::uint16_t& word2) {
  if (IsOpenCom() == 0) {
    Fail(LinkFailure::NoPort);
    return false;
  }
  const LinkTiming timing = Timing();
  DropStale();
  if (PortLost()) return false;
  if (timing.quietGap.count() > 0) std::this_thread::sleep_until(lastAnswerAt_ + timing.quietGap);

  {
    std::lock_guard hold(statsLock_);
    ++counters_.requests;
  }
  if (SendData(address, code, request1, request2, CheckMode()) != 1) {
    // A write that fails on an open port means the device went away or cannot send (flow
    // control holding it); nothing of the frame reached the line. A device that went away
    // fails its reads too.
    if (IsOpenCom() == 0) {
      Fail(LinkFailure::NoPort);
      return false;
    }
    DropStale();
    if (!PortLost()) Fail(LinkFailure::SendFailed);
    return false;
  }
  const Clock::time_point deadline = Clock::now() + TransactWait(code) + timing.readTimeout;
  bool garbled = false;
  std::optional<Answer> answer = AwaitAnswer(address, code, deadline, garbled);
  if (!answer && !garbled && !PortLost() && code != Code::Probe) {
    // The answer may still come: wait for it rather than let it meet the next request. A probe
    // is exempt: its answer says only that the drive is there, which a late one says too.
    answer = AwaitAnswer(address, code, deadline + timing.lateAnswerBound, garbled);
    if (answer) {
      std::lock_guard hold(statsLock_);
      ++counters_.lateAnswers;
    }
  }
  if (!answer) {
    if (!PortLost()) Fail(LinkFailure::NoAnswer);
    std::lock_guard hold(statsLock_);
    ++counters_.unanswered;
    return false;
  }
  lastAnswerAt_ = Clock::now();
  word1 = answer->word1;
  word2 = answer->word2;
  {
    std::lock_guard hold(statsLock_);
    ++counters_.answered;
  }
  if (IsEchoCode(code) && (word1 != request1 || word2 != request2)) {
    std::lock_guard hold(statsLock_);
    ++counters_.wrongEchoes;
    Fail(LinkFailure::WrongEcho);
    return false;
  }
  Fail(LinkFailure::None);
  return true;
}

void DriveLink::DropStale() {
  std::uint8_t buffer[64];
  for (;;) {
    const int got = ReadComWithin(buffer, sizeof buffer, 0);
    if (got < 0) {
      Fail(LinkFailure::PortFailed);
      break;
    }
    if (got == 0) break;
    std::lock_guard hold(statsLock_);
    counters_.bytesDropped += static_cast<std::uint64_t>(got);
  }
  if (!received_.empty()) {
    std::lock_guard hold(statsLock_);
    counters_.bytesDropped += received_.size();
  }
  received_.clear();
}

std::optional<DriveLink::Answer> DriveLink::AwaitAnswer(std::uint8_t address, std::uint8_t code,
                                                        Clock::time_point deadline, bool& garbled) {
  for (;;) {
    if (auto answer = TakeFrames(address, code, garbled)) return answer;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    std::uint8_t buffer[kolvane::kFrameSize];
    // Exactly what completes a frame, so the read returns as soon as an answer can be whole.
    const std::size_t need = kolvane::kFrameSize - received_.size();
    const int got = ReadComWithin(buffer, static_cast<std::uint32_t>(need),
                                  static_cast<std::uint32_t>(std::max<long long>(left, 0)));
    if (got < 0) {
      Fail(LinkFailure::PortFailed);
      return std::nullopt;
    }
    received_.insert(received_.end(), buffer, buffer + got);
  }
}

std::optional<DriveLink::Answer> DriveLink::TakeFrames(std::uint8_t address, std::uint8_t code,
                                                       bool& garbled) {
  const std::int16_t mode = CheckMode();
  while (received_.size() >= kolvane::kFrameSize) {
    kolvane::FrameBytes frame{};
    std::copy_n(received_.begin(), kolvane::kFrameSize, frame.begin());
    if (!kolvane::CheckMatches(frame, mode)) {
      // No frame starts here: slide by one byte, so a lost or extra byte costs one frame.
      received_.erase(received_.begin());
      garbled = true;
      std::lock_guard hold(statsLock_);
      ++counters_.bytesDropped;
      continue;
    }
    received_.erase(received_.begin(), received_.begin() + kolvane::kFrameSize);
    const kolvane::FrameFields fields = kolvane::ParseFields(frame);
    // A broadcast is answered by one of the drives, whichever station that is.
    const bool fromStation = address == kBroadcastAddress || fields.address == address;
    if (fromStation && fields.code == code) return Answer{fields.word1, fields.word2};
    std::lock_guard hold(statsLock_);
    ++counters_.framesDropped;
  }
  return std::nullopt;
}

bool DriveLink::ProbeStation(std::uint8_t station) {
  if (IsOpenCom() == 0) {
    Fail(LinkFailure::NoPort);
    return false;
  }
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  return Transact(Code::Probe, word1, station, word2);
}

bool DriveLink::DetectCheckMode() {
  // Held across the whole search so no frame goes out in a half-found mode.
  std::lock_guard hold(lock_);
  const std::uint8_t address = DriveAddressByte();
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  auto probe = [&] { return Transact(Code::Probe, word1, address, word2); };

  if (probe()) return true;
  if (PortLost()) return false;
  SetCheckMode(0);
  if (probe() || probe()) return true;
  SetCheckMode(1);
  if (probe() || probe()) return true;
  return false;
}

std::optional<PairValues> DriveLink::ReadPair(std::uint8_t address, std::uint16_t registerA,
                                              std::uint16_t registerB) {
  std::uint16_t first = registerA;
  std::uint16_t second = registerB;
  if (!Transact(Code::ReadPair, first, address, second)) return std::nullopt;
  return PairValues{first, second};
}

bool DriveLink::WriteRegister(std::uint8_t address, std::uint16_t reg, std::uint16_t value) {
  return Transact(Code::WriteRegister, reg, address, value);
}

bool DriveLink::SendCommand(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                            std::uint16_t word2) {
  return Transact(code, word1, address, word2);
}

WordPair SplitMoveWords(std::int32_t value) {
  if (value == std::numeric_limits<std::int32_t>::min()) value += 1;
  return SplitWords(value);
}

namespace {

MoveOutcome Move(DriveLink& link, std::uint8_t code, std::int32_t value) {
  const WordPair words = SplitMoveWords(value);
  if (!link.ProbeDrive()) return MoveOutcome::DriveSilent;
  const std::uint8_t address = link.DriveAddressByte();
  if (!link.SendCommand(address, code, words.high, words.low)) return MoveOutcome::MoveRejected;
  if (!link.SendCommand(address, Code::MoveStart)) return MoveOutcome::StartRejected;
  return MoveOutcome::Started;
}

}  // namespace

MoveOutcome MoveRelative(DriveLink& link, std::int32_t distance) {
  return Move(link, Code::MoveRelative, distance);
}
MoveOutcome MoveAbsolute(DriveLink& link, std::int32_t target) {
  return Move(link, Code::MoveAbsolute, target);
}

}  // namespace qlx
