/*
 * Picks the folder for the settings file in three steps: the QLX_CONFIG_DIR override, then the
 * program's own folder when KeepsSettingsBesideProgram accepts it, then the per-user configuration
 * folder, which is created on the way. KeepsSettingsBesideProgram resolves links first, so its
 * checks of place, owner and write access all look at the real folder.
 */
#include "platform/qt/config_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace qlx::platform {

std::filesystem::path ConfigDirectory() {
  const QString overridden = qEnvironmentVariable("QLX_CONFIG_DIR");
  if (!overridden.isEmpty()) return std::filesystem::path(overridden.toStdString());

  const QByteArray programDir = QFile::encodeName(QCoreApplication::applicationDirPath());
  if (!programDir.isEmpty() && KeepsSettingsBesideProgram(programDir.toStdString())) {
    return std::filesystem::path(programDir.toStdString());
  }
  const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  // The per-user folder is made before it is returned so that a later write of the settings file
  // finds its parent.
  QDir().mkpath(perUser);
  return std::filesystem::path(perUser.toStdString());
}

bool KeepsSettingsBesideProgram(const std::filesystem::path& programDir) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::canonical(programDir, error);
  if (error) return false;
  // An installed program: root would otherwise write its settings into /usr/bin.
  auto under = [&folder](const std::filesystem::path& top) {
    // Compares path components, not characters: /usr2/bin begins with the text /usr but its second
    // component is usr2, so it is not under /usr.
    auto part = folder.begin();
    for (const auto& name : top) {
      if (part == folder.end() || *part != name) return false;
      ++part;
    }
    return true;
  };
  if (under("/usr") || under("/opt")) return false;
  struct stat info {};
  // The owner must be the effective user, so root running a program kept in another user's folder
  // falls back to the per-user folder.
  if (::stat(folder.c_str(), &info) != 0 || info.st_uid != ::geteuid()) return false;
  // access() asks the kernel, so read-only mounts and ACLs count as they will for the write.
  return ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace qlx::platform
