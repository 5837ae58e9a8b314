#include "config_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace qlx::platform {

std::filesystem::path ConfigDirectory() {
  const QString overridden = qEnvironmentVariable("QLX_CONFIG_DIR");
  if (!overridden.isEmpty()) return std::filesystem::path(overridden.toStdString());

  // access() asks the kernel, so read-only mounts and ACLs count as they will for the write.
  const QByteArray programDir = QFile::encodeName(QCoreApplication::applicationDirPath());
  if (!programDir.isEmpty() && ::access(programDir.constData(), W_OK) == 0) {
    return std::filesystem::path(programDir.toStdString());
  }
  const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(perUser);
  return std::filesystem::path(perUser.toStdString());
}

}  // namespace qlx::platform
