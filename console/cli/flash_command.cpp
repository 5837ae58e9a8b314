// flash: the console's flash download with a progress bar on a terminal.
#include <cstdio>

#include "console/cli/commands.h"
#include "console/cli/session.h"
#include "console/cli/terminal.h"
#include "console/run/flash_downloader.h"
#include "console/run/flash_image.h"

namespace qlx::cli {

int CmdFlash(const Invocation& inv) {
  const CommandArgs args(inv.args, {}, {});
  args.ExpectPositional(1, 1, "flash FILE");
  const SpeedPositionData data = LoadTrajectory(
      args.Positional()[0], inv.strict ? TrajectoryReading::Strict : TrajectoryReading::Warn);
  if (data.positions.size() > kFlashMaxPoints) {
    throw CliError(args.Positional()[0] + ": " + DescribeFlashOutcome(FlashOutcome::TooManyPoints));
  }
  Session session(inv);
  session.RequireDrive();
  InstallStopHandler();

  LiveLine line;
  FlashDownloader downloader;
  downloader.SetCancelFlag(&StopRequested);
  downloader.SetProgressCallback([&line](const FlashProgress& p) {
    switch (p.stage) {
      case FlashStage::Erasing: line.Show("erasing flash...", true); break;
      case FlashStage::WritingWords:
        line.Show(ProgressBar(p.wordsWritten, p.wordsTotal) + " " + std::to_string(p.wordsWritten) +
                      "/" + std::to_string(p.wordsTotal) + " words",
                  p.wordsWritten == p.wordsTotal);
        break;
      case FlashStage::SendingChecksum: line.Show("sending checksum...", true); break;
      case FlashStage::Verifying: line.Show("verifying...", true); break;
    }
  });
  const FlashDownloadResult result = downloader.Download(session.Link(), data, session.Station());
  session.ThrowIfPortLost();
  line.Finish();
  const std::string shown = result.status.empty() ? "" : result.status.back().text;
  if (!result.Succeeded()) {
    throw CliError("flash download failed: " + DescribeFlashOutcome(result.outcome) +
                   (shown.empty() ? "" : " (" + shown + ")"));
  }
  std::printf("%s: %zu points, checksum 0x%08X verified by %s\n", shown.c_str(),
              data.positions.size(), result.checksum, session.DriveName().c_str());
  return 0;
}

}  // namespace qlx::cli
