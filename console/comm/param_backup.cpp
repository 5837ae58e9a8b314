/*
 * Turns a parameter table into backup text and back, and restores a parsed backup to a drive.
 * FormatParamBackup writes a header of '#' comments and then KEY=VALUE lines for the written rows.
 * ParseParamBackup checks every line and returns only when each written row was given exactly
 * once, so a partial backup is never returned. LoadParamBackup only adds a size limit before
 * parsing. RestoreParams reads the drive through the ParamTable, puts the backup into its cells,
 * calls Update and reads again to compare, so the table's cells end up holding what the drive
 * reported.
 */
#include "console/comm/param_backup.h"

#include <algorithm>
#include <ctime>
#include <fstream>

#include "console/comm/decimal_text.h"
#include "console/comm/param_values.h"

namespace qlx {

namespace {

// Strips blanks, as IsBlank judges them, from both ends; an all-blank text becomes empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Key(int row) { return std::string(ParamRowInfoFor(row).key); }

// A header value stays on its comment line.
std::string OneLine(std::string_view text) {
  // A CR or LF in a port or time text would end the comment line early, and the rest would be
  // parsed as a KEY=VALUE line and refused.
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

// "# key=value" header comments the backup writes itself.
void ReadHeaderComment(std::string_view comment, ParamBackup& backup) {
  const auto equals = comment.find('=');
  // A comment without '=', such as the first header line, is ignored; so is any key other than
  // address, port or time.
  if (equals == std::string_view::npos) return;
  const std::string_view key = Trim(comment.substr(0, equals));
  const std::string_view value = Trim(comment.substr(equals + 1));
  if (key == "address") {
    // An address that is not a whole number, or lies outside 0 to 255, leaves backup.address empty
    // instead of failing the parse.
    if (const auto number = ParseWholeNumber(value); number && *number >= 0 && *number <= 255) {
      backup.address = static_cast<int>(*number);
    }
  } else if (key == "port") {
    backup.port = std::string(value);
  } else if (key == "time") {
    backup.time = std::string(value);
  }
}

}  // namespace

std::string FormatParamBackup(const ParamTable& model, int address, std::string_view port,
                              std::string_view time) {
  std::string text =
      "# QLX parameter backup: qlxctl restore FILE, or 导入参数… in the "
      "parameter window\n";
  text += "# address=" + std::to_string(address) + "\n";
  text += "# port=" + OneLine(port) + "\n";
  text += "# time=" + OneLine(time) + "\n";
  // Rows follow the header in WrittenParamRows order, with the model's cell texts as they are.
  for (int row : WrittenParamRows()) text += Key(row) + "=" + model.Cell(row) + "\n";
  return text;
}

ParamBackup ParseParamBackup(std::string_view text) {
  // A byte-order mark from an editor is not part of the first key.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  ParamBackup backup;
  // given and seen are indexed by row number; seen catches a key given twice and, after the loop,
  // a missing one.
  std::vector<std::string> given(kParamTableRows);
  std::vector<bool> seen(kParamTableRows, false);
  int lineNumber = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line needs no trailing newline: with npos the whole rest is consumed and the loop
    // ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    line = Trim(line);
    if (line.empty()) continue;
    if (line.front() == '#') {
      ReadHeaderComment(line.substr(1), backup);
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      throw ParamBackupError(where + "expected KEY=VALUE, not '" + std::string(line) + "'");
    }
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    // Keys that are accepted but not restored (Shown) are skipped before the duplicate check, so
    // giving one of them twice is not refused.
    switch (KindOfParamKey(key)) {
      case ParamKeyKind::Unknown:
        throw ParamBackupError(where + "unknown parameter '" + std::string(key) +
                               "' (keys: " + WritableParamKeys() + ")");
      case ParamKeyKind::Shown: continue;
      case ParamKeyKind::Writable: break;
    }
    const int row = ParamRowByKey(key);
    if (seen[static_cast<std::size_t>(row)]) {
      throw ParamBackupError(where + std::string(key) + " is given twice");
    }
    seen[static_cast<std::size_t>(row)] = true;
    try {
      // ParamCellText turns the value into the row's cell text or throws ParamValueError, whose
      // message is prefixed with the line.
      given[static_cast<std::size_t>(row)] = ParamCellText(row, value);
    } catch (const ParamValueError& error) {
      throw ParamBackupError(where + error.what());
    }
  }
  std::string missing;
  // Cells are built in WrittenParamRows order whatever order the file used. This happens only
  // after every line was checked. A file lacking baud and filter fails with "the file lacks baud,
  // filter".
  for (int row : WrittenParamRows()) {
    if (!seen[static_cast<std::size_t>(row)]) missing += (missing.empty() ? "" : ", ") + Key(row);
    backup.cells.emplace_back(row, given[static_cast<std::size_t>(row)]);
  }
  if (!missing.empty()) throw ParamBackupError("the file lacks " + missing);
  return backup;
}

ParamBackup LoadParamBackup(const std::filesystem::path& path) {
  // The limit keeps a wrong file (a device, say) from being read for ever.
  constexpr std::size_t kLargestBackup = 64 * 1024;
  std::ifstream in(path, std::ios::binary);
  // One byte past the limit is asked for, so that gcount tells a file of exactly 64 KiB from a
  // longer one.
  std::string content(kLargestBackup + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // A file shorter than the buffer sets eof and fail, which is accepted; fail without eof, as when
  // the file did not open, is refused.
  if (in.bad() || (!in && !in.eof())) throw ParamBackupError("the file cannot be read");
  content.resize(static_cast<std::size_t>(in.gcount()));
  if (content.size() > kLargestBackup)
    throw ParamBackupError("the file is too large to be a backup");
  return ParseParamBackup(content);
}

std::string BackupTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's tm instead of a shared static buffer.
  localtime_r(&now, &local);
  char text[64];
  // %z appends the UTC offset, such as +0200; the returned length keeps the unused end of the
  // buffer out of the string.
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  return std::string(text, length);
}

namespace {

// After a restore that stopped half way: which of the changes the drive holds now and which not,
// read from the drive itself.
std::string WhatTheDriveTook(ParamTable& model, const std::vector<ParamChange>& changes) {
  // With no changes there is nothing to report, and the drive is not read again.
  if (changes.empty()) return "no parameter needed changing";
  // Reading back overwrites the model's cells with the drive's values, which the loop compares
  // against.
  const ParamActionResult readBack = model.ReadOnce();
  if (!readBack.ok) return "what the drive holds now could not be read back";
  std::string taken, notTaken;
  for (const ParamChange& change : changes) {
    const std::string& now = model.Cell(change.row);
    std::string& list = now == change.after ? taken : notTaken;
    list += (list.empty() ? "" : ", ") + Key(change.row);
    // A row holding neither the old nor the new text also shows its value. Period changed from 10
    // to 20 but reading 15 is listed as "period=15" under not changed.
    if (now != change.after && now != change.before) list += "=" + now;
  }
  return "changed: " + (taken.empty() ? std::string("none") : taken) +
         "; not changed: " + (notTaken.empty() ? std::string("none") : notTaken);
}

}  // namespace

RestoreOutcome RestoreParams(ParamTable& model, const ParamBackup& backup) {
  RestoreOutcome outcome;
  // This read fills the cells with the drive's present values, which both the start-stop
  // substitution and the change list need.
  outcome.result = model.ReadOnce();
  if (!outcome.result.ok) return outcome;
  // The run state is a command, not a setting: a backup taken while the drive ran must not
  // start motion when it is restored, nor stop a drive that runs now. The drive's own state is
  // written back in its place in the order.
  ParamBackup settings = backup;
  for (auto& [row, text] : settings.cells) {
    if (row == param_row::kStartStop) text = model.Cell(row);
  }
  for (const auto& [row, text] : settings.cells) {
    // Only differing rows are recorded as changes, with before from the drive and after from the
    // backup. Every row is still set, so Update writes the whole table.
    if (model.Cell(row) != text) outcome.changes.push_back({row, model.Cell(row), text});
    model.SetCell(row, text);
  }
  // Update writes nothing when a cell is refused and stops at the first unanswered write; the
  // failure then tells which changes the drive shows.
  outcome.result = model.Update();
  if (!outcome.result.ok) {
    outcome.result.failure += "; " + WhatTheDriveTook(model, outcome.changes);
    return outcome;
  }

  // A second read confirms the writes. A row that reads back differently fails the restore, for
  // example "after the restore the drive holds filter=3 (not 0)".
  ParamActionResult readBack = model.ReadOnce();
  std::string differ;
  for (const auto& [row, text] : settings.cells) {
    if (readBack.ok && model.Cell(row) != text) {
      differ +=
          (differ.empty() ? "" : ", ") + Key(row) + "=" + model.Cell(row) + " (not " + text + ")";
    }
  }
  if (readBack.ok && !differ.empty()) {
    readBack.ok = false;
    readBack.failure = "after the restore the drive holds " + differ;
  }
  // The result is rebuilt from the read-back. runModeText and motorEnabled keep Update's values
  // when the read did not supply them.
  outcome.result.ok = readBack.ok;
  outcome.result.failure = readBack.failure;
  if (readBack.runModeText) outcome.result.runModeText = readBack.runModeText;
  if (readBack.motorEnabled) outcome.result.motorEnabled = readBack.motorEnabled;
  outcome.result.changedRows = readBack.changedRows;
  outcome.result.redrawGrid = readBack.redrawGrid;
  return outcome;
}

}  // namespace qlx
