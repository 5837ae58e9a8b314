/*
 * Formats a FollowingReport or a ContourReport either as text lines for a person or as a one-line
 * JSON object. Seconds and Pulses fix the decimals at 4 and 3 through Decimal, which also drops
 * trailing zeros. PlaceText and PlaceJson write a RunPlace; a point below 0 or a file line of 0
 * counts as unknown and is left out or written null. The text forms stop early when there were no
 * readings or no threshold, while the JSON forms always write every key, with null where a figure
 * is absent.
 */
#include "console/analysis/analysis_summary.h"

#include "console/analysis/number_text.h"

namespace qlx::analysis {
namespace {

std::string Seconds(double s) { return Decimal(s, 4); }

std::string Pulses(double p) { return Decimal(p, 3); }

// "at 1.234 s, point 247 (line 249)"
std::string PlaceText(const RunPlace& at) {
  std::string text = "at " + Seconds(at.timeS) + " s";
  // A negative point means no point is known, so this clause is dropped.
  if (at.point >= 0) text += ", point " + std::to_string(at.point);
  if (at.fileLine != 0) text += " (line " + std::to_string(at.fileLine) + ")";
  return text;
}

std::string Null() { return "null"; }

std::string PlaceJson(const char* prefix, const RunPlace& at) {
  const std::string p = std::string("\"") + prefix;
  // Each key is the prefix plus a suffix; for example, prefix "max" gives "max_time_s",
  // "max_point" and "max_line".
  return p + "_time_s\": " + Seconds(at.timeS) + ", " + p +
         "_point\": " + (at.point >= 0 ? std::to_string(at.point) : Null()) + ", " + p +
         "_line\": " + (at.fileLine != 0 ? std::to_string(at.fileLine) : Null());
}

}  // namespace

std::string FollowingSummaryText(const FollowingReport& r) {
  if (r.readings == 0) return "following error: no reading while a point was executed\n";
  std::string out =
      "readings: " + std::to_string(r.readings) + " over " + Seconds(r.spanS) + " s\n";
  out += "max |following error|: " + Pulses(r.maxAbs) + " pulses " + PlaceText(r.maxAt) + "\n";
  out += "rms following error: " + Pulses(r.rms) + " pulses\n";
  out += "mean following error: " + Pulses(r.mean) + " pulses\n";
  // Without a threshold there is no share above it and no settling, so the text ends after the
  // mean.
  if (!r.threshold) return out;
  const std::string threshold = Pulses(*r.threshold) + " pulses";
  // shareAbove is a share from 0 to 1, shown as a percentage with one decimal; for example, 0.1234
  // gives "12.3".
  out += "above " + threshold + ": " + Decimal(100 * r.shareAbove, 1) + " % of the time\n";
  out += "settling after the last point: ";
  // settlingS is only filled once the last point was reached, so this check must come first for an
  // empty settlingS to mean "never below".
  if (!r.lastPointReached) return out + "the last point was not reached\n";
  if (!r.settlingS) return out + "not below " + threshold + " by the last reading\n";
  return out + Seconds(*r.settlingS) + " s to stay below " + threshold + "\n";
}

std::string ContourSummaryText(const ContourReport& r) {
  if (r.readings == 0) return "contour error: no reading\n";
  return "max contour error: " + Pulses(r.maxDistance) + " pulses " + PlaceText(r.maxAt) +
         "\nrms contour error: " + Pulses(r.rms) + " pulses\n";
}

std::string FollowingSummaryJson(const FollowingReport& r) {
  const bool any = r.readings > 0;
  std::string out =
      "{\"readings\": " + std::to_string(r.readings) + ", \"span_s\": " + Seconds(r.spanS);
  out += ", \"max_abs\": " + (any ? Pulses(r.maxAbs) : Null());
  out += ", \"max_error\": " + (any ? Pulses(r.maxError) : Null());
  // With no readings maxAt holds only defaults, so all three place keys are written null.
  out += ", " + (any ? PlaceJson("max", r.maxAt)
                     : "\"max_time_s\": null, \"max_point\": null, \"max_line\": null");
  out += ", \"rms\": " + (any ? Pulses(r.rms) : Null());
  out += ", \"mean\": " + (any ? Pulses(r.mean) : Null());
  out += ", \"threshold\": " + (r.threshold ? Pulses(*r.threshold) : Null());
  // Unlike the text form, this is the raw 0..1 share with six decimals, not a percentage.
  out += ", \"share_above\": " + (r.threshold && any ? Decimal(r.shareAbove, 6) : Null());
  out += std::string(", \"last_point_reached\": ") + (r.lastPointReached ? "true" : "false");
  out += ", \"settling_s\": " + (r.settlingS ? Seconds(*r.settlingS) : Null());
  return out + "}";
}

std::string ContourSummaryJson(const ContourReport& r) {
  const bool any = r.readings > 0;
  std::string out = "{\"readings\": " + std::to_string(r.readings);
  out += ", \"max\": " + (any ? Pulses(r.maxDistance) : Null());
  out += ", " + (any ? PlaceJson("max", r.maxAt)
                     : "\"max_time_s\": null, \"max_point\": null, \"max_line\": null");
  out += ", \"rms\": " + (any ? Pulses(r.rms) : Null());
  return out + "}";
}

}  // namespace qlx::analysis
