// Backup files of the parameter table: their text, what a restore accepts, and a restore that
// the drive does not keep.
#include <gtest/gtest.h>

#include "console/comm/param_backup.h"
#include "console/comm/param_table.h"
#include "tests/console/comm/fake_drive.h"
#include "tests/console/comm/host_link.h"

namespace qlx {
namespace {

using test::FakeDrive;
using test::Reply;

TEST(ParamBackup, TheFileReadsBackWithItsHeaderAndParamsOutputReadsToo) {
  FakeDrive drive;
  drive.Set(313, 7);
  drive.Set(315, 2);
  drive.Set(317, 0xFFFF);
  drive.Set(318, 0xFF00);
  test::HostLink host(drive.Path());
  ParamTexts texts;
  ParamTable model(host.Link(), texts, 1);
  ASSERT_TRUE(model.ReadOnce().ok);

  const std::string text =
      FormatParamBackup(model, 3, "tcp://[::1]:2000", "2025-06-01 14:03:22 +0200");
  const ParamBackup backup = ParseParamBackup(text);
  EXPECT_EQ(backup.address, 3);
  EXPECT_EQ(backup.port, "tcp://[::1]:2000");
  EXPECT_EQ(backup.time, "2025-06-01 14:03:22 +0200");
  ASSERT_EQ(backup.cells.size(), 13u);
  for (const auto& [row, cell] : backup.cells) EXPECT_EQ(cell, model.Cell(row)) << row;
  EXPECT_EQ(backup.cells[4], (std::pair<int, std::string>{param_row::kQlxPeriod, "7"}));
  EXPECT_EQ(backup.cells[6], (std::pair<int, std::string>{param_row::kRunMode, "内置正弦曲线"}));
  EXPECT_EQ(backup.cells[8], (std::pair<int, std::string>{param_row::kSineAmplitude, "-256"}));

  // What `qlxctl params` prints, with Windows line ends and blanks an editor left: the shown
  // keys are taken and left alone, list indices become their texts.
  std::string params = "\xEF\xBB\xBFport=/dev/ttyUSB0\r\n";
  for (const auto& [row, cell] : backup.cells) {
    params += std::string(ParamRowInfoFor(row).key) + " = " + cell + "\r\n";
  }
  params += "queue-tail=5\r\nqueue-state=队列空\r\naddress=1\r\nenabled=no\r\n\r\n";
  const std::size_t at = params.find("run-mode = 内置正弦曲线");
  params.replace(at, std::string("run-mode = 内置正弦曲线").size(), "run-mode=2");
  const ParamBackup fromParams = ParseParamBackup(params);
  EXPECT_EQ(fromParams.cells, backup.cells);
  EXPECT_EQ(fromParams.address, std::nullopt);
}

// The drive confirms every write but keeps its own period: the restore says so instead of
// reporting success.
TEST(ParamBackup, ARestoreTheDriveDoesNotKeepFails) {
  FakeDrive drive;
  drive.Set(313, 10);
  drive.SetHook([](const kolvane::FrameFields& request, std::size_t) {
    if (request.code == 0x96 && request.word1 == 313) return Reply::Words(313, request.word2);
    return Reply::Default();
  });
  test::HostLink host(drive.Path());
  ParamTexts texts;
  ParamTable model(host.Link(), texts, 1);
  ASSERT_TRUE(model.ReadOnce().ok);
  std::string text = FormatParamBackup(model, 1, "", "");
  text.replace(text.find("period=10"), 9, "period=7");

  const RestoreOutcome outcome = RestoreParams(model, ParseParamBackup(text));
  EXPECT_FALSE(outcome.result.ok);
  EXPECT_EQ(outcome.result.failure, "after the restore the drive holds period=10 (not 7)");
  ASSERT_EQ(outcome.changes.size(), 1u);
  EXPECT_EQ(outcome.changes[0].row, param_row::kQlxPeriod);
  EXPECT_EQ(outcome.changes[0].before, "10");
  EXPECT_EQ(outcome.changes[0].after, "7");
  EXPECT_EQ(model.Cell(param_row::kQlxPeriod), "10") << "the cells show what the drive holds";
}

// The drive takes the first writes and refuses the run mode: the restore fails and says which of
// its changes the drive holds and which it does not.
TEST(ParamBackup, ARestoreThatStopsHalfWaySaysWhatItChanged) {
  FakeDrive drive;
  drive.Set(313, 10);
  drive.Set(314, 20);
  drive.SetHook([](const kolvane::FrameFields& request, std::size_t) {
    if (request.code == 0x96 && request.word1 == 315) return Reply::Words(315, 9);
    return Reply::Default();
  });
  test::HostLink host(drive.Path());
  ParamTexts texts;
  ParamTable model(host.Link(), texts, 1);
  ASSERT_TRUE(model.ReadOnce().ok);
  std::string text = FormatParamBackup(model, 1, "", "");
  text.replace(text.find("period=10"), 9, "period=7");
  text.replace(text.find("alarm-limit=20"), 14, "alarm-limit=30");
  text.replace(text.find("run-mode=实时数据"), std::string("run-mode=实时数据").size(),
               "run-mode=内置正弦曲线");
  text.replace(text.find("filter=0"), 8, "filter=3");

  const RestoreOutcome outcome = RestoreParams(model, ParseParamBackup(text));
  EXPECT_FALSE(outcome.result.ok);
  EXPECT_EQ(outcome.result.failure,
            "register 315 not written (no answer or wrong echo); changed: period, alarm-limit; "
            "not changed: run-mode, filter");
  EXPECT_EQ(drive.Get(313), 7);
  EXPECT_EQ(drive.Get(321), 0) << "nothing after the refused write";
}

}  // namespace
}  // namespace qlx
