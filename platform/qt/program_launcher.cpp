/*
 * Finds a companion program beside the running program first, then on PATH, and starts it
 * detached.
 */
#include "platform/qt/program_launcher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qlx::platform {

QString FindCompanionProgram(const QString& program) {
  // A name containing a slash or an empty name yields an empty path, so only plain names are
  // searched for.
  if (program.isEmpty() || program.contains('/')) return {};
  const QFileInfo beside(QCoreApplication::applicationDirPath() + '/' + program);
  if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
  return QStandardPaths::findExecutable(program);
}

bool StartCompanionProgram(const QString& program, const QStringList& arguments) {
  const QString path = FindCompanionProgram(program);
  if (path.isEmpty()) return false;
  return QProcess::startDetached(path, arguments);
}

}  // namespace qlx::platform
