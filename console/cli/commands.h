// The qlxctl commands. Each returns the exit status or throws CliError.
#pragma once

#include "console/cli/cli_options.h"

namespace qlx::cli {

// Looks up inv.command in a fixed table of names and calls the matching function. A name it does
// not hold throws a usage error with exit code 2, and the error names --help.
int RunCommand(const Invocation& inv);

int CmdProbe(const Invocation& inv);
int CmdDetect(const Invocation& inv);
int CmdRead(const Invocation& inv);
int CmdWrite(const Invocation& inv);
int CmdParams(const Invocation& inv);
int CmdUpdate(const Invocation& inv);
int CmdBackup(const Invocation& inv);
int CmdRestore(const Invocation& inv);
int CmdEnable(const Invocation& inv);
int CmdRelease(const Invocation& inv);
int CmdClearFault(const Invocation& inv);
int CmdSave(const Invocation& inv);
// Serves run, stop and pause, and tells them apart only by inv.command.
int CmdRunState(const Invocation& inv);
int CmdEstop(const Invocation& inv);
// Serves move-rel and move-abs, and moves relatively only when the command is move-rel.
int CmdMove(const Invocation& inv);
int CmdStream(const Invocation& inv);
int CmdFlash(const Invocation& inv);
int CmdMonitor(const Invocation& inv);
int CmdCheck(const Invocation& inv);

}  // namespace qlx::cli
