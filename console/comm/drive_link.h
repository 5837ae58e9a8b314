// The console's link to the drives on one serial line: the state every operation shares (the
// station single-drive windows talk to, the frame check, the queue write mode, connection and
// enable state) and the one exchange routine, Transact, with the operations built on it.
//
// An exchange is driven by the answer: the request goes out, and the answer is awaited until
// the written wait plus the read time-out has passed, accepted as soon as it is in. Only an
// answer of the request's station (any station for a broadcast) with the request's code is
// taken; anything else on the line is dropped. A request whose answer did not come is followed
// by a wait for its late answer, so that the line is in step again before the next request
// goes out and a late answer is never taken for a later request.
//
// The console owns one instance; tests and qlxctl build their own. libkolvane owns the port:
// one DriveLink per process talks through it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "console/comm/words.h"

namespace qlx {

// Timing of the exchanges, beyond the written wait of each code.
struct LinkTiming {
  // The port's read time-out for one frame (ReadCom's 5 x 8 + 20 ms); an answer is awaited for
  // the written wait plus this long.
  std::chrono::milliseconds readTimeout{60};
  // Least quiet time on the line after an answer before the next request. Frames have a fixed
  // length, so none is needed by default; some drives want one.
  std::chrono::microseconds quietGap{0};
  // How long after its deadline the answer of an unanswered request may still come. The line
  // waits this long (or until that answer arrives) before the next request. Longer than the
  // simulator's default lateness of 200 ms.
  std::chrono::milliseconds lateAnswerBound{300};
};

// Why the last exchange failed.
enum class LinkFailure { None, NoPort, SendFailed, PortFailed, NoAnswer, WrongEcho, Cancelled };

// What the link did, for benchmarks and reports.
struct LinkCounters {
  std::uint64_t requests = 0;     // frames sent
  std::uint64_t answered = 0;     // accepted answers, late ones included
  std::uint64_t lateAnswers = 0;  // accepted after their deadline, while the line waited
  std::uint64_t unanswered = 0;   // requests whose answer never came
  std::uint64_t wrongEchoes = 0;
  std::uint64_t framesDropped = 0;  // well-checked frames of another station or code
  std::uint64_t bytesDropped = 0;   // bytes that formed no well-checked frame
};

struct PairValues {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
};

// Pause between sending a request and the end of its written wait for the answer.
std::chrono::milliseconds TransactWait(std::uint8_t code);

// Codes whose answer must repeat both request words (erase, register write, save to flash).
bool IsEchoCode(std::uint8_t code);

// Codes that put a point into a drive's queue: never sent twice without knowing the first one
// was not taken.
bool IsQueueWriteCode(std::uint8_t code);

inline constexpr int kTransactAttempts = 3;

// How the feed keeps a queue filled: the one-point step, or as many points as there is room.
enum class FeedMode { Exact, Fast };

class DriveLink {
 public:
  DriveLink() = default;
  DriveLink(const DriveLink&) = delete;
  DriveLink& operator=(const DriveLink&) = delete;

  // Station that single-drive windows talk to; its low 8 bits go on the wire. 255 reaches all.
  std::int32_t DriveAddress() const { return driveAddress_.load(); }
  void SetDriveAddress(std::int32_t address) { driveAddress_ = address; }
  std::uint8_t DriveAddressByte() const {
    return static_cast<std::uint8_t>(driveAddress_.load() & 0xFF);
  }

  // 0 CRC-16/MODBUS, anything else the XOR pair. Changed by DetectCheckMode (and --check).
  std::int16_t CheckMode() const { return checkMode_.load(); }
  void SetCheckMode(std::int16_t mode) { checkMode_ = mode; }

  // 1 one 0x7A request per point, 2 the 0x7C + 0x7D pair.
  int QueueWriteMode() const { return queueWriteMode_.load(); }
  void SetQueueWriteMode(int mode) { queueWriteMode_ = mode; }

  // Fast feed, or the one-point step ("快速送点" / "逐点送点").
  FeedMode Feed() const { return feedMode_.load(); }
  void SetFeed(FeedMode mode) { feedMode_ = mode; }

  // The parameter table's connect succeeded.
  bool Connected() const { return connected_.load(); }
  void SetConnected(bool connected) { connected_ = connected; }

  // Last known enable state of the drive.
  bool MotorEnabled() const { return motorEnabled_.load(); }
  void SetMotorEnabled(bool enabled) { motorEnabled_ = enabled; }

  LinkTiming Timing() const;
  void SetTiming(const LinkTiming& timing);

  // Held for the whole of every exchange; a caller may hold it across a sequence of exchanges
  // (check-mode detection, a flash download) so nothing else reaches the line in between.
  std::recursive_mutex& Lock() { return lock_; }

  // Sends `code` with the two words to `address` and awaits the answer, up to three attempts
  // (one for the queue writes 0x7A and 0x7D, whose repetition could queue a point twice).
  // Every attempt sends the words as passed in; an accepted answer overwrites word1/word2.
  // True when an answer was accepted and, for echo codes, repeated both request words.
  bool Transact(std::uint8_t code, std::uint16_t& word1, std::uint8_t address,
                std::uint16_t& word2);
  // One attempt, whatever the code.
  bool TransactOnce(std::uint8_t code, std::uint16_t& word1, std::uint8_t address,
                    std::uint16_t& word2);

  // One probe (0x0E, words 0 and 0) of `station`; false without touching the line when no port
  // is open.
  bool ProbeStation(std::uint8_t station);
  bool ProbeDrive() { return ProbeStation(DriveAddressByte()); }
  // Finds the check mode the drive at DriveAddress answers a probe in and keeps it: the current
  // mode once, then CRC twice, then XOR twice (the mode stays XOR when all fail).
  bool DetectCheckMode();

  // 0x95 with registers a and b; the two register values when answered.
  std::optional<PairValues> ReadPair(std::uint8_t address, std::uint16_t registerA,
                                     std::uint16_t registerB);
  // 0x96, answered with an echo of both words.
  bool WriteRegister(std::uint8_t address, std::uint16_t reg, std::uint16_t value);
  // Any code with two words; the answer's words are not used.
  bool SendCommand(std::uint8_t address, std::uint8_t code, std::uint16_t word1 = 0,
                   std::uint16_t word2 = 0);

  // Why the last exchange failed (None after a success).
  LinkFailure LastFailure() const { return lastFailure_.load(); }
  // The port failed under the link (device unplugged, simulator gone): every later exchange
  // fails the same way until the port is opened again.
  bool PortLost() const { return LastFailure() == LinkFailure::PortFailed; }
  LinkCounters Counters() const;

  // A long job (flash download) checks this between its requests; the emergency stop sets it.
  void RequestCancel() { cancel_ = true; }
  void ClearCancel() { cancel_ = false; }
  bool CancelRequested() const { return cancel_.load(); }

 private:
  struct Answer {
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;
  };
  using Clock = std::chrono::steady_clock;

  bool Attempt(std::uint8_t code, std::uint16_t request1, std::uint16_t request2,
               std::uint8_t address, std::uint16_t& word1, std::uint16_t& word2);
  // Takes what is already on the line before a request: none of it can be its answer.
  void DropStale();
  // Reads until an answer of `address`/`code` is in or `deadline` passes. `garbled` tells
  // whether bytes came that formed no well-checked frame.
  std::optional<Answer> AwaitAnswer(std::uint8_t address, std::uint8_t code,
                                    Clock::time_point deadline, bool& garbled);
  // Cuts whole frames off the receive buffer; returns the first one that answers.
  std::optional<Answer> TakeFrames(std::uint8_t address, std::uint8_t code, bool& garbled);
  void Fail(LinkFailure failure) { lastFailure_ = failure; }

  std::atomic<std::int32_t> driveAddress_{1};
  std::atomic<std::int16_t> checkMode_{0};
  std::atomic<int> queueWriteMode_{1};
  std::atomic<FeedMode> feedMode_{FeedMode::Fast};
  std::atomic<bool> connected_{false};
  std::atomic<bool> motorEnabled_{false};
  std::atomic<LinkFailure> lastFailure_{LinkFailure::None};
  std::atomic<bool> cancel_{false};

  std::recursive_mutex lock_;
  mutable std::mutex statsLock_;  // guards timing_ and counters_
  LinkTiming timing_;
  LinkCounters counters_;
  std::vector<std::uint8_t> received_;  // bytes of the line not yet cut into frames
  Clock::time_point lastAnswerAt_{};
};

// Moves go out as two words; the one value that has no positive twin is sent one step smaller.
WordPair SplitMoveWords(std::int32_t value);

enum class MoveOutcome { DriveSilent, MoveRejected, StartRejected, Started };

// Probe DriveAddress, then 0x29 (relative) or 0x28 (absolute) with the value, then 0x32 only if
// the move request was answered.
MoveOutcome MoveRelative(DriveLink& link, std::int32_t distance);
MoveOutcome MoveAbsolute(DriveLink& link, std::int32_t target);

}  // namespace qlx
