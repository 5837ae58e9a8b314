// Finding and starting the companion program, and where settings live.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <fstream>

#include "platform/qt/config_location.h"
#include "platform/qt/program_launcher.h"
#include "platform/qt/serial_ports.h"
#include "tests/console/app/window_fixture.h"

namespace qlx::test {
namespace {

// Sets an environment variable for its own lifetime, then puts back the old value, or unsets the
// variable if it was not set before, so an empty value and an unset one stay distinct.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  // The pointer is kept as given, so the name must outlive the object; the tests pass string
  // literals.
  const char* name_;
  QByteArray old_;
  bool had_;
};

TEST(ProgramLauncherTest, FindsOnPathStartsDetachedAndToleratesAMissingProgram) {
  QTemporaryDir bin;
  const QString marker = bin.filePath("started");
  const QString script = bin.filePath("qlx-test-companion");
  {
    std::ofstream out(QFile::encodeName(script).toStdString());
    // The script writes its first argument into the marker file, so the test can read what the
    // program was given.
    out << "#!/bin/sh\necho \"$1\" > \"" << marker.toStdString() << "\"\n";
  }
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // PATH holds only the temporary folder, so the lookup can find nothing but this script.
  ScopedEnv path("PATH", QFile::encodeName(bin.path()));

  EXPECT_EQ(platform::FindCompanionProgram("qlx-test-companion"), script);
  // The argument holds shell syntax; it comes back intact only if it reached the script as one
  // argument, unsplit by a shell.
  EXPECT_TRUE(platform::StartCompanionProgram("qlx-test-companion", {"hello; rm -rf /"}));
  // The program runs detached, so the test waits for the marker to appear.
  ASSERT_TRUE(RunUntil([&] { return QFile::exists(marker); }));
  QFile written(marker);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().trimmed(), "hello; rm -rf /");  // passed as one argument

  EXPECT_TRUE(platform::FindCompanionProgram("qlx-no-such-program").isEmpty());
  EXPECT_FALSE(platform::StartCompanionProgram("qlx-no-such-program"));
  EXPECT_TRUE(platform::FindCompanionProgram("../bin/sh").isEmpty());  // names only
}

TEST(ConfigLocationTest, OverrideThenTheProgramFolder) {
  {
    // The inner scope restores the variable before the empty override below.
    ScopedEnv config("QLX_CONFIG_DIR", "/tmp/qlx-config-test");
    EXPECT_EQ(platform::ConfigDirectory(), std::filesystem::path("/tmp/qlx-config-test"));
  }
  // An empty value is expected to count as no override.
  ScopedEnv config("QLX_CONFIG_DIR", "");
  // The test program's folder is a writable build folder.
  EXPECT_EQ(platform::ConfigDirectory(),
            std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()));
}

// Settings go beside the program only in a folder of the user's own: never into a system
// folder, even for root, and not into another user's folder.
TEST(ConfigLocationTest, NotBesideAnInstalledProgram) {
  QTemporaryDir own;
  EXPECT_TRUE(platform::KeepsSettingsBesideProgram(own.path().toStdString()));
  for (const char* system : {"/usr/bin", "/usr/local/bin", "/opt", "/no/such/folder"}) {
    EXPECT_FALSE(platform::KeepsSettingsBesideProgram(system)) << system;
  }
  if (::geteuid() == 0) {
    QTemporaryDir others;
    // Only root may give a folder away; 65534 is just some other user.
    ASSERT_EQ(::chown(QFile::encodeName(others.path()).constData(), 65534, 65534), 0);
    EXPECT_FALSE(platform::KeepsSettingsBesideProgram(others.path().toStdString()));
  }
}

TEST(SerialPortsTest, ListIsOrderedByPath) {
  const auto ports = platform::AvailableSerialPorts();
  // Strictly increasing paths also mean no duplicates; lists of zero or one port pass trivially.
  for (std::size_t i = 1; i < ports.size(); ++i) EXPECT_LT(ports[i - 1].path, ports[i].path);
}

}  // namespace
}  // namespace qlx::test
