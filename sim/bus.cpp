/*
 * Simulates the line between host and drives. Receive cuts the host's bytes into frames with
 * sent_, lets the fault injector lose or garble each frame, and feeds what is left through
 * arriving_. Each frame that reaches the drives goes to HandleFrame, which judges its check,
 * address and code, lets the stations execute it, and asks Answer for the reply, including its
 * faults and wire time. Counters for the bus, for each station and for each check record every
 * outcome; the log, when there is one, gets one verdict per frame.
 */
#include "sim/bus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "common/protocol/drive_protocol.h"
#include "sim/drive_tables.h"

namespace qlx::sim {
namespace {

// Any mode other than kCheckCrc counts as XOR, here and in CheckIndex.
const char* CheckName(std::int16_t mode) { return mode == kCheckCrc ? "crc" : "xor"; }

// Where a check's tally stands in BusCounters::checks.
std::size_t CheckIndex(std::int16_t mode) { return mode == kCheckCrc ? 0 : 1; }

std::string Millis1(Micros duration) {
  char text[32];
  // The count is divided by 1000 to give milliseconds: 12500 gives "12.5 ms".
  std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

}  // namespace

Bus::Bus(const BusOptions& options, TimePoint now, FrameLog* log)
    : options_(options),
      log_(log),
      faults_(options.faults),
      sent_(options.frameGap),
      arriving_(options.frameGap) {
  if (options.stations.empty()) throw std::invalid_argument("a bus needs at least one station");
  for (const StationConfig& config : options.stations) {
    // Address 0 and the broadcast address cannot name a single station, so they are refused, as is
    // an address that was already given.
    if (config.address == 0 || config.address == kBroadcastAddress) {
      throw std::invalid_argument("station address " + std::to_string(config.address) +
                                  " is not allowed (1..254)");
    }
    if (members_.count(config.address) != 0) {
      throw std::invalid_argument("station " + std::to_string(config.address) + " appears twice");
    }
    // Every station is built with the bus-wide delays and settings; only the address comes from
    // its own config.
    StationSettings settings;
    settings.address = config.address;
    settings.eraseDelay = options.eraseDelay;
    settings.saveDelay = options.saveDelay;
    settings.keepConsumed = options.keepConsumed;
    settings.follow = options.follow;
    members_[config.address] = Member{config, std::make_unique<Station>(settings, now), {}};
  }
}

std::vector<Transmission> Bus::Receive(const std::uint8_t* data, std::size_t length, TimePoint at) {
  std::vector<Transmission> out;
  FrameAssembler::Result sent = sent_.Feed(data, length, at);
  if (sent.dropped != 0) NoteDiscarded(sent.dropped, at);
  for (const kolvane::FrameBytes& frame : sent.frames) {
    // A request that is lost reaches neither arriving_ nor any station, so it gets no answer and
    // adds nothing to the check tallies.
    const LineDamage damage = faults_.DecideLine(true);
    if (damage.lost) {
      ++counters_.requestsLost;
      if (log_ != nullptr)
        log_->Received(at, frame, "lost on the line before the drives heard it (fault)");
      continue;
    }
    std::vector<bool> damaged;
    // damaged holds one flag per output byte; after a slip there may be one byte more or one fewer
    // than in the frame.
    const std::vector<std::uint8_t> bytes = damage.Apply(frame.data(), &damaged);
    // In runs of equally damaged bytes, so a frame counts as damaged only when one of its own
    // bytes is: a stray byte after an intact frame belongs to whatever the drives take next.
    for (std::size_t run = 0; run < bytes.size();) {
      std::size_t end = run;
      while (end < bytes.size() && damaged[end] == damaged[run]) ++end;
      FrameAssembler::Result heard =
          arriving_.Feed(bytes.data() + run, end - run, at, damaged[run]);
      if (heard.dropped != 0) NoteDiscarded(heard.dropped, at);
      for (std::size_t i = 0; i < heard.frames.size(); ++i) {
        for (Transmission& tx : HandleFrame(heard.frames[i], at, heard.damaged[i]))
          out.push_back(std::move(tx));
      }
      run = end;
    }
  }
  return out;
}

void Bus::ExpireFrames(TimePoint now) {
  // Both assemblers expire against the same clock, and each one's dropped bytes are counted.
  for (FrameAssembler* assembler : {&sent_, &arriving_}) {
    const std::size_t dropped = assembler->Expire(now);
    if (dropped != 0) NoteDiscarded(dropped, now);
  }
}

CheckTally& Bus::TallyOf(std::int16_t checkMode) { return counters_.checks[CheckIndex(checkMode)]; }

std::vector<Transmission> Bus::HandleFrame(const kolvane::FrameBytes& frame, TimePoint receivedAt,
                                           bool damaged) {
  // framesHeard counts every frame, silenced ones included, and its new value is what Silent is
  // asked about, so silence is decided per frame number.
  ++counters_.framesHeard;
  std::string verdict = damaged ? "damaged on the line (fault); " : "";
  std::vector<Transmission> out;
  const kolvane::FrameFields request = kolvane::ParseFields(frame);
  if (damaged) ++counters_.requestsDamaged;
  // Each check that judges the damaged frame counts it once, and once more if it let it pass.
  bool judged[2] = {false, false};
  bool passed[2] = {false, false};
  auto judge = [&](std::int16_t mode) {
    const bool matches = kolvane::CheckMatches(frame, mode);
    judged[CheckIndex(mode)] = true;
    passed[CheckIndex(mode)] = passed[CheckIndex(mode)] || matches;
    return matches;
  };

  // A silenced frame is judged by no station, so its judged flags stay false and the tallies below
  // skip it.
  if (faults_.Silent(counters_.framesHeard)) {
    ++counters_.framesIgnoredSilent;
    verdict = "lost: the line went silent (fault)";
  } else if (request.address == kBroadcastAddress) {
    ++counters_.broadcasts;
    Member* answering = nullptr;
    std::string executed;
    Reply answeringReply;
    // Each station judges a broadcast, in address order. Every station whose check matches
    // executes a known code, but only the lowest such address answers, so one reply is built for
    // all of them.
    for (auto& [address, member] : members_) {
      ++member.line.frames;
      if (!judge(member.config.checkMode)) {
        ++member.line.checkMismatches;
        continue;
      }
      // With an unknown code the station's frame and check are still counted, but nothing is
      // executed.
      if (!IsKnownCode(request.code)) continue;
      const Reply reply =
          member.station->Execute({request.code, request.word1, request.word2}, receivedAt);
      executed += (executed.empty() ? "" : ",") + std::to_string(address);
      if (answering == nullptr) {
        answering = &member;
        answeringReply = reply;
      }
    }
    // With no station executing, an unknown code is reported even when some checks matched;
    // otherwise every station's check failed.
    if (answering == nullptr) {
      if (!IsKnownCode(request.code)) {
        ++counters_.unknownCode;
        verdict = std::string("no answer: unknown code ") + CodeName(request.code);
      } else {
        ++counters_.checkMismatches;
        verdict = "no answer: broadcast check matches no station";
      }
    } else {
      verdict =
          "broadcast " + std::string(CodeName(request.code)) + ", executed by " + executed + "; ";
      out = Answer(*answering, request, answeringReply, receivedAt, verdict);
    }
  } else {
    auto found = members_.find(request.address);
    if (found == members_.end()) {
      ++counters_.absentStation;
      verdict = "no answer: station " + std::to_string(request.address) + " absent";
    } else {
      Member& member = found->second;
      ++member.line.frames;
      if (!judge(member.config.checkMode)) {
        ++member.line.checkMismatches;
        ++counters_.checkMismatches;
        verdict = "no answer: check does not match, station " + std::to_string(request.address) +
                  " speaks " + CheckName(member.config.checkMode);
      } else if (!IsKnownCode(request.code)) {
        ++counters_.unknownCode;
        verdict = std::string("no answer: unknown code ") + CodeName(request.code);
      } else {
        const Reply reply =
            member.station->Execute({request.code, request.word1, request.word2}, receivedAt);
        verdict =
            "station " + std::to_string(request.address) + " " + CodeName(request.code) + "; ";
        out = Answer(member, request, reply, receivedAt, verdict);
      }
    }
  }
  // Only damaged frames are tallied, and only under the checks that judged them: a broadcast
  // judged by both CRC and XOR stations adds to both entries.
  for (std::size_t index = 0; damaged && index < counters_.checks.size(); ++index) {
    if (!judged[index]) continue;
    ++counters_.checks[index].damagedRequests;
    if (passed[index]) ++counters_.checks[index].requestsPassed;
  }
  // The verdict is logged after all counters are updated, whatever the outcome.
  if (log_ != nullptr) log_->Received(receivedAt, frame, verdict);
  return out;
}

std::vector<Transmission> Bus::Answer(Member& member, const kolvane::FrameFields& request,
                                      const Reply& reply, TimePoint receivedAt,
                                      std::string& verdict) {
  if (!reply.note.empty()) verdict += reply.note + "; ";
  // The fault is drawn only for a frame that will be answered, after the station has executed it,
  // so a dropped answer still leaves the station's state changed.
  const FaultDecision fault = faults_.Decide(IsEchoCode(request.code));
  if (fault.drop) {
    ++counters_.answersDropped;
    verdict += "answer dropped (fault)";
    return {};
  }
  std::uint16_t word1 = reply.word1;
  std::uint16_t word2 = reply.word2;
  std::string note;
  if (fault.wrongEcho) {
    ++counters_.wrongEchoes;
    // The wrong echo changes the second word before the frame is built, so the check is computed
    // over the wrong value and still matches.
    word2 = static_cast<std::uint16_t>(word2 + 1);
    note += " wrong echo (fault)";
  }
  kolvane::FrameBytes frame = kolvane::BuildFrame(member.config.address, request.code, word1, word2,
                                                  member.config.checkMode);
  if (fault.corrupt) {
    ++counters_.answersCorrupted;
    // Corruption flips one bit after the check is computed, so the check no longer covers the
    // bytes sent.
    frame[static_cast<std::size_t>(fault.corruptByte)] ^=
        static_cast<std::uint8_t>(1U << fault.corruptBit);
    note += " corrupted (fault)";
  }
  const LineDamage damage = faults_.DecideLine(false);
  Transmission tx;
  // The line may then add a burst or a slip on top, so tx.bytes can be seven or nine bytes long.
  tx.bytes = damage.Apply(frame.data());
  if (damage.burstBits > 0)
    note += " burst of " + std::to_string(damage.burstBits) + " bits (fault)";
  if (damage.slip)
    note += damage.slipInserts ? " stray byte inserted (fault)" : " byte lost (fault)";
  if (damage.burstBits > 0 || damage.slip) ++counters_.answersDamaged;
  // The host reads eight bytes: the answer is damaged for it when those are not the answer sent.
  kolvane::FrameBytes taken{};
  std::copy_n(tx.bytes.begin(), std::min(tx.bytes.size(), taken.size()), taken.begin());
  const bool complete = tx.bytes.size() >= kolvane::kFrameSize;
  // The clean frame is rebuilt from the same words, so a wrong echo alone is not counted as
  // damage; only corruption, bursts and slips are.
  const kolvane::FrameBytes clean = kolvane::BuildFrame(member.config.address, request.code, word1,
                                                        word2, member.config.checkMode);
  if (!complete || taken != clean) {
    CheckTally& tally = TallyOf(member.config.checkMode);
    ++tally.damagedAnswers;
    // A nine-byte answer is judged on its first eight bytes; a seven-byte one is damaged and never
    // passes.
    if (complete && kolvane::CheckMatches(taken, member.config.checkMode)) {
      ++tally.answersPassed;
      note += ", check still matches";
    }
  }
  const LineTiming& line = options_.timing;
  // The wait is the request's wire time, plus the turnaround, plus the station's own delay, plus
  // the answer's wire time, counted from when the request was received.
  Micros wait = line.WireTime(kolvane::kFrameSize) + line.turnaround +
                std::chrono::duration_cast<Micros>(reply.delay) +
                line.WireTime(kolvane::kFrameSize);
  if (fault.delay) {
    ++counters_.answersDelayed;
    wait += std::chrono::duration_cast<Micros>(options_.faults.delayBy);
    note += " delayed (fault)";
  }
  tx.due = receivedAt + wait;
  tx.note = "station " + std::to_string(member.config.address) + note;
  // The station and bus counters grow only for answers that are scheduled, never for dropped ones.
  ++member.line.answers;
  ++counters_.answersScheduled;
  verdict += "answer in " + Millis1(wait) + note;
  return {tx};
}

void Bus::NoteDiscarded(std::size_t bytes, TimePoint at) {
  counters_.bytesDiscarded += bytes;
  if (log_ != nullptr) {
    log_->Note(at, "discarded " + std::to_string(bytes) + " byte(s) of an incomplete frame");
  }
}

void Bus::AdvanceTo(TimePoint now) {
  for (auto& entry : members_) entry.second.station->AdvanceTo(now);
}

TimePoint Bus::NextEvent() const {
  // Takes the earliest of both assemblers' expiry deadlines and every station's next event, so
  // waking at that time serves whichever comes first.
  TimePoint next = std::min(sent_.Deadline(), arriving_.Deadline());
  for (const auto& entry : members_) next = std::min(next, entry.second.station->NextEvent());
  return next;
}

Station* Bus::Find(std::uint8_t address) {
  auto found = members_.find(address);
  return found == members_.end() ? nullptr : found->second.station.get();
}

const Station* Bus::Find(std::uint8_t address) const {
  auto found = members_.find(address);
  return found == members_.end() ? nullptr : found->second.station.get();
}

std::int16_t Bus::CheckModeOf(std::uint8_t address) const {
  auto found = members_.find(address);
  // An unknown address reports CRC rather than failing.
  return found == members_.end() ? kCheckCrc : found->second.config.checkMode;
}

const LineCounters* Bus::LineCountersOf(std::uint8_t address) const {
  auto found = members_.find(address);
  return found == members_.end() ? nullptr : &found->second.line;
}

std::vector<std::uint8_t> Bus::Addresses() const {
  std::vector<std::uint8_t> addresses;
  // members_ is an ordered map, so the addresses come out in ascending order.
  for (const auto& entry : members_) addresses.push_back(entry.first);
  return addresses;
}

}  // namespace qlx::sim
