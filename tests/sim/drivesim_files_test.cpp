// The files the bus writes for its user, --log and --report: each takes its place only when the
// bus stops, through a temporary file beside it that a planted link cannot redirect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/protocol/drive_protocol.h"
#include "platform/atomic_file.h"
#include "tests/sim/bus_fixture.h"

namespace qlx::sim::test {
namespace {

namespace fs = std::filesystem;

std::string Load(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(DriveSimFiles, LogAndReportReplaceTheOldOnesAtStopAndFollowNoPlantedLink) {
  std::string pattern = (fs::temp_directory_path() / "qlx-simfiles-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path victim = dir / "victim";
  std::ofstream(victim) << "precious";
  BusOptions options = FastBus();
  options.logPath = (dir / "bus.log").string();
  options.reportPath = (dir / "bus.json").string();
  std::ofstream(options.logPath) << "old log";
  std::ofstream(options.reportPath) << "old report";

  // The log's temporary file is made with the bus, the report's when it stops; the report's old
  // fixed name PATH.tmp gets a link as well.
  const fs::path logLink = platform::NextTemporaryPath(options.logPath);
  fs::create_symlink(victim, logLink);
  {
    DriveSim sim(options);
    const fs::path reportLink = platform::NextTemporaryPath(options.reportPath);
    fs::create_symlink(victim, reportLink);
    fs::create_symlink(victim, options.reportPath + ".tmp");
    sim.Start();
    {
      LinkHost host(sim.SlavePath());
      ASSERT_TRUE(host.Exchange(1, code::kProbe, 0, 0));
    }
    EXPECT_TRUE(sim.WaitFor(
        [&] { return Load(sim.FrameLogBeingWritten()).find(" TX ") != std::string::npos; },
        Millis(2000)));
    EXPECT_EQ(Load(options.logPath), "old log");
    EXPECT_EQ(Load(options.reportPath), "old report");
    sim.Stop();
    EXPECT_TRUE(fs::is_symlink(reportLink));
  }
  EXPECT_NE(Load(options.logPath).find("RX 01 0E 00 00 00 00 68 0B  station 1 probe"),
            std::string::npos);
  EXPECT_NE(Load(options.reportPath).find("\"frames_heard\": 1"), std::string::npos);
  EXPECT_FALSE(fs::is_symlink(options.logPath));
  EXPECT_TRUE(fs::is_symlink(logLink));
  EXPECT_EQ(Load(victim), "precious");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qlx::sim::test
