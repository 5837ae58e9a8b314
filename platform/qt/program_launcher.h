// Starting a companion program (the trajectory editor) without waiting for it.
#pragma once

#include <QString>
#include <QStringList>

namespace qlx::platform {

// Full path of `program`: the file of that name beside the running program when it is
// executable, else the first match on PATH; empty when there is none.
QString FindCompanionProgram(const QString& program);

// Starts `program` (found as above) detached, with `arguments` passed as they are (no shell).
// False when it is not found or cannot be started; the caller decides whether to say so.
bool StartCompanionProgram(const QString& program, const QStringList& arguments = {});

}  // namespace qlx::platform
