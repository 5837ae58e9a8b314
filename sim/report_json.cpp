/*
 * Builds the JSON report by concatenating strings. BuildReport writes the bus's line, fault,
 * motion and check counters, then one object per station from StationJson. StationJson pulls
 * counters, consumed points, following error, flash state and a fixed set of registers from the
 * station. Small helpers quote strings, format numbers and emit "name": value fields.
 * WriteReportFile replaces the target file atomically with the finished text.
 */
#include "sim/report_json.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <stdexcept>

#include "common/protocol/drive_protocol.h"
#include "platform/atomic_file.h"

namespace qlx::sim {
namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Each point becomes a [position, speed] array: [[100,5],[110,5]].
std::string Points(const std::vector<QueuedPoint>& points) {
  std::string out = "[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i != 0) out += ",";
    out += "[" + std::to_string(points[i].position) + "," + std::to_string(points[i].speed) + "]";
  }
  return out + "]";
}

// VerifyResult::None, and any other unlisted value, map to none.
const char* VerifyName(VerifyResult result) {
  switch (result) {
    case VerifyResult::Match: return "match";
    case VerifyResult::Mismatch: return "mismatch";
    default: return "none";
  }
}

// Emits an unquoted integer field such as "frames": 12.
std::string Field(const char* name, std::uint64_t value) {
  return std::string("\"") + name + "\": " + std::to_string(value);
}

std::string CheckJson(const char* name, const CheckTally& tally) {
  return std::string("\"") + name + "\": {" + Field("damaged_requests", tally.damagedRequests) +
         ", " + Field("requests_passed", tally.requestsPassed) + ", " +
         Field("damaged_answers", tally.damagedAnswers) + ", " +
         Field("answers_passed", tally.answersPassed) + "}";
}

// Three decimals at most, without trailing zeros: 20, 2.5, 0.125.
std::string Number(double value) {
  // The buffer is large enough for %.3f of any double, whose integer part can run past 300 digits.
  char text[400];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

// Fractional milliseconds, so sub-millisecond times keep their fraction.
double MsSince(TimePoint start, TimePoint at) {
  return std::chrono::duration<double, std::milli>(at - start).count();
}

// The set position of the executed point minus the actual position over every QLX period;
// "where" is empty before the first period.
std::string FollowingJson(const FollowingSummary& s, TimePoint start) {
  // Times and errors go through Number, so they carry at most three decimals.
  std::string out = "{" + Field("periods", s.periods) + ", \"time_ms\": " + Number(s.totalMs) +
                    ", \"max_abs\": " + Number(s.maxAbs) + ", \"max_time_ms\": ";
  // max_time_ms and max_point are null together before any period, since both depend on maxAt.
  out += s.maxAt ? Number(MsSince(start, *s.maxAt)) : "null";
  out += ", \"max_point\": ";
  out += s.maxAt ? std::to_string(s.maxPoint) : "null";
  return out + ", \"rms\": " + Number(s.rms) + ", \"mean\": " + Number(s.mean) + "}";
}

std::string StationJson(const Bus& bus, std::uint8_t address, TimePoint start) {
  // Find and LineCountersOf are dereferenced, so the address must be one of the bus's stations,
  // which is what BuildReport passes.
  const Station& station = *bus.Find(address);
  const StationCounters& counters = station.Counters();
  const LineCounters& line = *bus.LineCountersOf(address);
  const ConsumedLog& consumed = station.Consumed();
  const FlashMemory& flash = station.Flash();
  char hash[24];
  // Zero-padded hex: 16 digits for the 64-bit hash, 8 for the CRC.
  std::snprintf(hash, sizeof hash, "%016" PRIx64, consumed.Hash());
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08" PRIx32, flash.LastComputed());

  std::string out = "    {\n";
  out += "      " + Field("address", address) + ",\n";
  // Any check mode other than kCheckCrc is reported as xor.
  out += std::string("      \"check\": ") +
         (bus.CheckModeOf(address) == kCheckCrc ? "\"crc\"" : "\"xor\"") + ",\n";
  out += "      " + Field("frames", line.frames) + ", " +
         Field("check_mismatches", line.checkMismatches) + ", " +
         Field("requests", counters.requests) + ", " + Field("answers", line.answers) + ",\n";
  out += "      " + Field("points_queued", counters.pointsQueued) + ", " +
         Field("points_rejected_full", counters.pointsRejected) + ", " +
         Field("points_waiting", static_cast<std::uint64_t>(station.Queue().Count())) + ",\n";
  out += "      " + Field("points_consumed", consumed.Count()) + ", \"consumed_hash\": \"" + hash +
         "\", \"consumed_complete\": " + (consumed.Complete() ? "true" : "false") + ",\n";
  out += "      \"consumed_first\": " + Points(consumed.First()) + ",\n";
  out += "      \"consumed_last\": " + Points(consumed.Last()) + ",\n";
  out += "      " + Field("underruns", counters.underruns) + ",\n";
  out +=
      "      \"following_error\": " + FollowingJson(station.Following().Summary(), start) + ",\n";
  // image_words stays 0 until flash word 0 is written; last_verify is none before the first
  // Verify.
  out += "      \"flash\": {" + Field("image_words", flash.ImageWords()) + ", " +
         Field("words_written", flash.WordsWritten()) + ", " + Field("erases", flash.Erases()) +
         ", " + Field("verify_matches", flash.VerifyMatches()) + ", " +
         Field("verify_mismatches", flash.VerifyMismatches()) + ", \"last_verify\": \"" +
         VerifyName(flash.LastVerify()) + "\", \"computed_crc\": \"" + crc + "\", " +
         Field("points_played", counters.flashPointsPlayed) + "},\n";
  out += "      " + Field("saves", counters.saves) + ", " +
         Field("fault_clears", counters.faultClears) + ", " +
         Field("emergency_stops", counters.emergencyStops) + ", " +
         Field("moves", counters.movesStarted) + ",\n";
  out += "      \"registers\": {";
  // Keys are the register numbers written as strings, in this fixed order.
  const std::uint16_t shown[] = {reg::kEnableState,     reg::kMotionMode, reg::kQueueHead,
                                 reg::kQueueTail,       reg::kQueueState, reg::kQlxPeriod,
                                 reg::kQueueAlarmLimit, reg::kRunMode,    reg::kStartStop};
  for (std::size_t i = 0; i < std::size(shown); ++i) {
    out += (i == 0 ? "\"" : ", \"") + std::to_string(shown[i]) +
           "\": " + std::to_string(station.ReadRegister(shown[i]));
  }
  out += "},\n";
  char positions[128];
  // %.0f rounds both positions to whole pulses.
  std::snprintf(positions, sizeof positions, "\"set_position\": %.0f, \"actual_position\": %.0f",
                station.SetPosition(), station.ActualPosition());
  out += std::string("      ") + positions + "\n    }";
  return out;
}

}  // namespace

std::string BuildReport(const Bus& bus, const std::string& device, TimePoint start,
                        double uptimeSeconds) {
  const BusCounters& c = bus.Counters();
  char uptime[32];
  // Uptime keeps exactly three decimals, unlike Number, which trims zeros.
  std::snprintf(uptime, sizeof uptime, "%.3f", uptimeSeconds);
  std::string out = "{\n";
  out += "  \"device\": " + Quoted(device) + ",\n";
  out += std::string("  \"uptime_s\": ") + uptime + ",\n";
  out +=
      "  \"line\": {" + Field("baud", bus.Options().timing.baud) + ", " +
      Field("turnaround_us", static_cast<std::uint64_t>(bus.Options().timing.turnaround.count())) +
      ", " + Field("frames_heard", c.framesHeard) + ", " +
      Field("bytes_discarded", c.bytesDiscarded) + ", " +
      Field("check_mismatches", c.checkMismatches) + ", " +
      Field("absent_station", c.absentStation) + ", " + Field("unknown_code", c.unknownCode) +
      ", " + Field("broadcasts", c.broadcasts) + ", " + Field("answers", c.answersScheduled) +
      "},\n";
  out += "  \"faults\": {" + Field("dropped", c.answersDropped) + ", " +
         Field("corrupted", c.answersCorrupted) + ", " + Field("delayed", c.answersDelayed) + ", " +
         Field("wrong_echo", c.wrongEchoes) + ", " + Field("lost_silent", c.framesIgnoredSilent) +
         ", " + Field("requests_lost", c.requestsLost) + ", " +
         Field("requests_damaged", c.requestsDamaged) + ", " +
         Field("answers_damaged", c.answersDamaged) + ", " +
         Field("seed", bus.Options().faults.seed) + "},\n";
  const FollowModel& follow = bus.Options().follow;
  // A speed or acceleration limit of 0 means no limit and is written as null.
  out += "  \"motion\": {\"lag_ms\": " + Number(follow.lagMs) +
         ", \"max_speed\": " + (follow.maxSpeed > 0 ? Number(follow.maxSpeed) : "null") +
         ", \"max_accel\": " + (follow.maxAccel > 0 ? Number(follow.maxAccel) : "null") + "},\n";
  // Damaged frames per frame check, and how many of them each check let through.
  out += "  \"checks\": {" + CheckJson("crc", c.checks[0]) + ", " + CheckJson("xor", c.checks[1]) +
         "},\n";
  out += "  \"stations\": [\n";
  // Stations appear in the order that Addresses returns them.
  const std::vector<std::uint8_t> addresses = bus.Addresses();
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    // Every station but the last is followed by a comma.
    out += StationJson(bus, addresses[i], start) + (i + 1 < addresses.size() ? ",\n" : "\n");
  }
  out += "  ]\n}\n";
  return out;
}

void WriteReportFile(const std::string& path, const std::string& json) {
  try {
    platform::ReplaceFileAtomically(path, json);
  } catch (const platform::FileWriteError& error) {
    // Rewraps the writer's error with a report prefix, as the frame log does with its own errors.
    throw std::runtime_error(std::string("report: ") + error.what());
  }
}

}  // namespace qlx::sim
