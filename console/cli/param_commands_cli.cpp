// Commands on the parameter table: the same model the console's parameter window uses.
#include <cstdio>
#include <string>

#include "commands.h"
#include "decimal_text.h"
#include "param_table.h"
#include "session.h"

namespace qlx::cli {

namespace {

ParamTableModel ModelFor(Session& session) {
  const Invocation& inv = session.Inv();
  ParamTableModel model(session.Link());
  model.SetCell(ParamRow::Port, inv.port);
  model.SetCell(ParamRow::DriveAddress, std::to_string(inv.address));
  return model;
}

void Require(const ParamActionResult& result) {
  if (!result.ok) throw CliError(result.failure);
}

// A button of the parameter window that takes no input: opens the line, presses it and says
// what it did.
int RunButton(const Invocation& inv, ParamActionResult (ParamTableModel::*press)(),
              const char* done) {
  ExpectNoArguments(inv);
  Session session(inv);
  ParamTableModel model = ModelFor(session);
  Require((model.*press)());
  std::printf("%s\n", done);
  return 0;
}

std::string KeyList() {
  std::string keys;
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    const ParamRowInfo& info = ParamRowInfoFor(row);
    if (info.kind == ParamCellKind::Options || info.kind == ParamCellKind::Decimal) {
      if (row == ParamRow::DriveAddress) continue;
      if (!keys.empty()) keys += ", ";
      keys += info.key;
    }
  }
  return keys;
}

// The cell text for KEY=VALUE, refusing what the drive could not take.
std::string CellText(int row, const std::string& value) {
  const ParamRowInfo& info = ParamRowInfoFor(row);
  if (info.kind == ParamCellKind::Options) {
    for (const std::string_view option : info.options) {
      if (option == value) return value;
    }
    std::string choices;
    for (const std::string_view option : info.options) {
      choices += (choices.empty() ? "" : ", ") + std::string(option);
    }
    const auto last = static_cast<std::int64_t>(info.options.size()) - 1;
    try {
      return std::string(info.options[static_cast<std::size_t>(ParseInteger(value, 0, last, info.key))]);
    } catch (const CliError&) {
      throw UsageError(std::string(info.key) + " takes one of " + choices + " (or 0.." +
                       std::to_string(last) + "), not '" + value + "'");
    }
  }
  return std::to_string(ParseInteger(value, info.low, info.high, info.key));
}

}  // namespace

int CmdParams(const Invocation& inv) {
  ExpectNoArguments(inv);
  Session session(inv);
  ParamTableModel model = ModelFor(session);
  Require(model.ReadOnce());
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    std::printf("%s=%s\n", std::string(ParamRowInfoFor(row).key).c_str(), model.Cell(row).c_str());
  }
  std::printf("enabled=%s\n", session.Link().MotorEnabled() ? "yes" : "no");
  return 0;
}

int CmdUpdate(const Invocation& inv) {
  const CommandArgs args(inv.args, {}, {});
  if (args.Positional().empty()) {
    throw UsageError("usage: qlxctl update KEY=VALUE... (keys: " + KeyList() + ")");
  }
  std::vector<std::pair<int, std::string>> changes;
  for (const std::string& item : args.Positional()) {
    const auto equals = item.find('=');
    if (equals == std::string::npos) throw UsageError("expected KEY=VALUE, not '" + item + "'");
    const std::string key = item.substr(0, equals);
    const int row = ParamRowByKey(key);
    if (row == 0) throw UsageError("unknown parameter '" + key + "' (keys: " + KeyList() + ")");
    const ParamCellKind kind = ParamRowInfoFor(row).kind;
    if (row == ParamRow::DriveAddress) throw UsageError("the drive address is set with --address");
    if (kind != ParamCellKind::Options && kind != ParamCellKind::Decimal) {
      throw UsageError("'" + key + "' is not a drive parameter that can be written");
    }
    changes.emplace_back(row, CellText(row, item.substr(equals + 1)));
  }

  Session session(inv);
  ParamTableModel model = ModelFor(session);
  // The console writes every parameter at once: start from what the drive holds now.
  Require(model.ReadOnce());
  for (const auto& [row, text] : changes) model.SetCell(row, text);
  Require(model.Update());
  for (const auto& [row, text] : changes) {
    std::printf("%s=%s\n", std::string(ParamRowInfoFor(row).key).c_str(), text.c_str());
  }
  return 0;
}

int CmdEnable(const Invocation& inv) {
  return RunButton(inv, &ParamTableModel::Enable, "enabled");
}

int CmdRelease(const Invocation& inv) {
  return RunButton(inv, &ParamTableModel::Release, "released");
}

int CmdClearFault(const Invocation& inv) {
  return RunButton(inv, &ParamTableModel::ClearFault, "fault cleared");
}

int CmdSave(const Invocation& inv) {
  return RunButton(inv, &ParamTableModel::SaveToFlash, "saved to flash");
}

}  // namespace qlx::cli
