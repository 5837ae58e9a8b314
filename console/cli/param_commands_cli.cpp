// Commands on the parameter table: the same model the console's parameter window uses.
#include <cstdio>
#include <string>

#include "console/cli/commands.h"
#include "console/cli/session.h"
#include "console/comm/param_backup.h"
#include "console/comm/param_table.h"
#include "console/comm/param_values.h"
#include "platform/atomic_file.h"

namespace qlx::cli {

namespace {

// The table's kept texts: qlxctl keeps none between runs.
ParamTable ModelFor(Session& session, ParamTexts& texts) {
  const Invocation& inv = session.Inv();
  // ParamTable receives texts by reference. Each caller therefore keeps its texts alive beside the
  // model for as long as the model is used.
  ParamTable model(session.Link(), texts, inv.address);
  model.SetCell(param_row::kPort, inv.port);
  return model;
}

void Require(const ParamActionResult& result) {
  // Any failed table action becomes exit code 1 with the table's own failure text.
  if (!result.ok) throw CliError(result.failure);
}

// A button of the parameter window that takes no input: opens the line, presses it and says
// what it did.
int RunButton(const Invocation& inv, ParamActionResult (ParamTable::*press)(), const char* done) {
  ExpectNoArguments(inv);
  Session session(inv);
  ParamTexts texts;
  ParamTable model = ModelFor(session, texts);
  // The member pointer selects the button. The four button commands differ only in this pointer
  // and in the printed text.
  Require((model.*press)());
  std::printf("%s\n", done);
  return 0;
}

}  // namespace

int CmdParams(const Invocation& inv) {
  ExpectNoArguments(inv);
  Session session(inv);
  ParamTexts texts;
  ParamTable model = ModelFor(session, texts);
  // The result is kept, not just checked, because it carries the motor-enabled state that is
  // printed last.
  const ParamActionResult read = model.ReadOnce();
  Require(read);
  // One KEY=VALUE line is printed per row, in the form update accepts back.
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    std::printf("%s=%s\n", std::string(ParamRowInfoFor(row).key).c_str(), model.Cell(row).c_str());
  }
  // An unknown enabled state prints as "no".
  std::printf("enabled=%s\n", read.motorEnabled.value_or(false) ? "yes" : "no");
  return 0;
}

int CmdUpdate(const Invocation& inv) {
  const CommandArgs args(inv.args, {}, {});
  if (args.Positional().empty()) {
    throw UsageError("usage: qlxctl update KEY=VALUE... (keys: " + WritableParamKeys() + ")");
  }
  std::vector<std::pair<int, std::string>> changes;
  std::string leftAlone;
  // Every item is checked before the port is opened, so one bad key or value ends with exit code 2
  // and nothing is written.
  for (const std::string& item : args.Positional()) {
    const auto equals = item.find('=');
    // Only the first '=' splits the item, so a value may itself contain '='.
    if (equals == std::string::npos) throw UsageError("expected KEY=VALUE, not '" + item + "'");
    const std::string key = item.substr(0, equals);
    switch (KindOfParamKey(key)) {
      case ParamKeyKind::Unknown:
        throw UsageError("unknown parameter '" + key + "' (keys: " + WritableParamKeys() + ")");
      case ParamKeyKind::Shown:
        // What params prints besides the parameters: its output can be given back as it is.
        leftAlone += (leftAlone.empty() ? "" : ", ") + key;
        continue;
      case ParamKeyKind::Writable: break;
    }
    const int row = ParamRowByKey(key);
    try {
      // A ParamValueError from converting the value becomes a usage error with the same text.
      changes.emplace_back(row, ParamCellText(row, item.substr(equals + 1)));
    } catch (const ParamValueError& error) {
      throw UsageError(error.what());
    }
  }
  if (!leftAlone.empty()) {
    std::fprintf(stderr,
                 "qlxctl: not written (shown by params only; the address is --address): %s\n",
                 leftAlone.c_str());
  }
  // When every key was a shown-only one, the command ends with exit code 0 without opening the
  // port.
  if (changes.empty()) return 0;

  Session session(inv);
  ParamTexts texts;
  ParamTable model = ModelFor(session, texts);
  // The console writes every parameter at once: start from what the drive holds now.
  Require(model.ReadOnce());
  // Changes are applied in order, so a key given twice keeps its last value. Both values are still
  // printed below.
  for (const auto& [row, text] : changes) model.SetCell(row, text);
  Require(model.Update());
  for (const auto& [row, text] : changes) {
    std::printf("%s=%s\n", std::string(ParamRowInfoFor(row).key).c_str(), text.c_str());
  }
  return 0;
}

int CmdBackup(const Invocation& inv) {
  const CommandArgs args(inv.args, {}, {});
  args.ExpectPositional(1, 1, "backup FILE");
  const std::string& path = args.Positional()[0];
  Session session(inv);
  ParamTexts texts;
  ParamTable model = ModelFor(session, texts);
  Require(model.ReadOnce());
  // The backup text is built from the values just read, the address, the port and the current
  // time.
  const std::string text = FormatParamBackup(model, inv.address, inv.port, BackupTimeNow());
  try {
    // A write error from the file becomes exit code 1.
    platform::ReplaceFileAtomically(path, text);
  } catch (const platform::FileWriteError& error) {
    throw CliError(error.what());
  }
  // The count comes from WrittenParamRows, not from the text written.
  std::printf("backed up %zu parameters of %s to %s\n", WrittenParamRows().size(),
              session.DriveName().c_str(), path.c_str());
  return 0;
}

int CmdRestore(const Invocation& inv) {
  const CommandArgs args(inv.args, {}, {});
  args.ExpectPositional(1, 1, "restore FILE");
  const std::string& path = args.Positional()[0];
  // The whole file is judged before the port is opened: a damaged one writes nothing.
  ParamBackup backup;
  try {
    backup = LoadParamBackup(path);
  } catch (const ParamBackupError& error) {
    throw CliError(path + ": " + error.what() + "; nothing was written");
  }

  Session session(inv);
  ParamTexts texts;
  ParamTable model = ModelFor(session, texts);
  // RestoreParams does the reading and the writing. outcome.changes lists only the rows whose
  // value differed.
  const RestoreOutcome outcome = RestoreParams(model, backup);
  Require(outcome.result);
  for (const ParamChange& change : outcome.changes) {
    std::printf("%s: %s -> %s\n", std::string(ParamRowInfoFor(change.row).key).c_str(),
                change.before.c_str(), change.after.c_str());
  }
  std::string from;
  // The note is added only when the backup records an address and that address differs from
  // --address.
  if (backup.address && *backup.address != inv.address) {
    from = ", backup taken from drive " + std::to_string(*backup.address);
  }
  std::printf("restored %zu parameters of %s (%zu changed%s)\n", backup.cells.size(),
              session.DriveName().c_str(), outcome.changes.size(), from.c_str());
  return 0;
}

int CmdEnable(const Invocation& inv) { return RunButton(inv, &ParamTable::Enable, "enabled"); }

int CmdRelease(const Invocation& inv) { return RunButton(inv, &ParamTable::Release, "released"); }

int CmdClearFault(const Invocation& inv) {
  return RunButton(inv, &ParamTable::ClearFault, "fault cleared");
}

int CmdSave(const Invocation& inv) {
  return RunButton(inv, &ParamTable::SaveToFlash, "saved to flash");
}

}  // namespace qlx::cli
