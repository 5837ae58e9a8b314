/*
 * Drives the control panel's buttons and radio buttons against a simulated bus and checks the
 * frames each one puts on the line. Each fixture case clicks one control, with the session's drive
 * address set to station 2. It then expects either one probe of that address or none, followed by
 * the listed frames. It also checks the queue write mode the session ends up with. Further tests
 * cover splitting the typed distance into a high and a low word, a drive that does not answer, and
 * the Escape and Return keys.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "common/protocol/drive_protocol.h"
#include "console/axes/control_panel.h"
#include "console/comm/drive_link.h"
#include "console/ui/dialog_hooks.h"
#include "tests/console/axes/sim_link.h"

namespace qlx {
namespace {

using test::HeardFrame;
using test::SimLink;

constexpr std::uint8_t kPanelAddress = 2;  // neither station 1 nor the broadcast address

struct CommandCase {
  const char* control;             // object name of the button or radio button
  bool probes;                     // asks DriveAddress first
  std::vector<HeardFrame> frames;  // what follows the probe
  int queueWriteMode;              // QueueWriteMode afterwards
  // Lets gtest print a failing case by its control name instead of its raw bytes.
  friend void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.control; }
};

class ControlPanelCommand : public testing::TestWithParam<CommandCase> {
 protected:
  // Messages go to messages_ instead of a dialog, so the test can assert that no control raised
  // one.
  void SetUp() override {
    ASSERT_TRUE(link_.Opened());
    link_.Session().SetDriveAddress(kPanelAddress);
    ui::DialogHooks hooks;
    hooks.showMessage = [this](QWidget*, const QString& text) { messages_ << text; };
    panel_.SetHooks(hooks);
  }

  // Declared before panel_ so that the link exists when panel_ is built from its session.
  SimLink link_;
  ControlPanel panel_{link_.Session(), nullptr};
  QStringList messages_;
};

TEST_P(ControlPanelCommand, ReachesTheDrivesWithItsWordsAndAddress) {
  const CommandCase& c = GetParam();
  auto* control = panel_.findChild<QAbstractButton*>(QString::fromLatin1(c.control));
  ASSERT_NE(control, nullptr);
  QTest::mouseClick(control, Qt::LeftButton);

  const std::vector<HeardFrame> heard = link_.AllRequests();
  const auto probes = test::WithCodes(heard, {code::kProbe});
  // Controls that address one drive ask it first, at the panel's address; the others send without
  // asking.
  if (c.probes) {
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].address, kPanelAddress);
  } else {
    EXPECT_TRUE(probes.empty());
  }
  // With the probes set aside, the frames must match the case exactly and in order, so a missing
  // or extra frame fails.
  EXPECT_EQ(test::WithoutCode(heard, code::kProbe), c.frames);
  EXPECT_EQ(link_.Session().Settings().queueWriteMode, c.queueWriteMode);
  EXPECT_TRUE(messages_.isEmpty());
}

// The name generator turns each control's object name into the test's name, so every name must be
// a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlPanelCommand,
    testing::Values(CommandCase{"moveRelative", true, {{2, 0x29, 1, 34464}, {2, 0x32, 0, 0}}, 1},
                    CommandCase{"moveAbsolute", true, {{2, 0x28, 1, 34464}, {2, 0x32, 0, 0}}, 1},
                    CommandCase{"clearEncoder", true, {{2, 0x50, 0, 0}}, 1},
                    CommandCase{"clearQueue", true, {{2, 0x96, 309, 1}}, 1},
                    CommandCase{"relativeMode", true, {{255, 0x96, 45, 0}}, 1},
                    CommandCase{"absoluteMode", true, {{255, 0x96, 45, 1}}, 1},
                    CommandCase{"queueWrite7A", false, {}, 1},
                    CommandCase{"queueWrite7C7D", false, {}, 2},
                    CommandCase{"enableAll", false, {{255, 0x15, 0, 0}}, 1},
                    CommandCase{"releaseAll", false, {{255, 0x16, 0, 0}}, 1},
                    CommandCase{"clearEncoderAll", false, {{255, 0x50, 0, 0}}, 1},
                    CommandCase{"clearFaultAll", false, {{255, 0x96, 52, 1}}, 1},
                    CommandCase{"clearQueueAll", false, {{255, 0x96, 309, 1}}, 1},
                    CommandCase{"stopAll", false, {{255, 0x3C, 1, 0}}, 1}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.control; });

TEST(ControlPanel, SplitsTheDistanceIntoTwoWords) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  ControlPanel panel(link.Session(), nullptr);
  auto* edit = panel.findChild<QLineEdit*>(QStringLiteral("distance"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("100000"));
  struct Case {
    const char* text;
    std::uint16_t high, low;
  };
  // Negative values go out as 32-bit two's complement. For example, -70000 is 0xFFFEEE90, so the
  // high word is 0xFFFE and the low word is 0xEE90. Text that is not a number, or that overflows,
  // sends zero words, and surrounding spaces and a plus sign are accepted.
  const Case cases[] = {
      {"-1", 0xFFFF, 0xFFFF},
      {"-70000", 0xFFFE, 0xEE90},
      {"-2147483648", 0x8000, 0x0001},  // the one value without a positive twin
      {"2147483647", 0x7FFF, 0xFFFF},
      {"abc", 0, 0},
      {"", 0, 0},
      {"12abc", 0, 0},
      {"99999999999", 0, 0},
      {" +42 ", 0, 42},
  };
  for (const char* control : {"moveRelative", "moveAbsolute"}) {
    const std::uint8_t code = std::string(control) == "moveRelative" ? 0x29 : 0x28;
    for (const Case& c : cases) {
      edit->setText(QString::fromUtf8(c.text));
      // Only the frames sent after this mark are checked, so each click is judged on its own. The
      // frames go to station 1, because this test never sets the drive address.
      const std::size_t mark = link.AllRequests().size();
      QTest::mouseClick(panel.findChild<QPushButton*>(QString::fromLatin1(control)),
                        Qt::LeftButton);
      const auto moves = test::WithCodes(link.AllRequestsSince(mark), {code});
      ASSERT_EQ(moves.size(), 1u) << control << " " << c.text;
      EXPECT_EQ(moves[0], (HeardFrame{1, code, c.high, c.low})) << control << " '" << c.text << "'";
    }
  }
}

TEST(ControlPanel, SilentDriveDropsSingleDriveCommandsAndAsksToConnectForTheMotionMode) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  link.Session().SetDriveAddress(7);  // no such station on the bus
  link.UseConsoleTiming();
  QStringList messages;
  ControlPanel panel(link.Session(), nullptr);
  ui::DialogHooks hooks;
  hooks.showMessage = [&](QWidget*, const QString& text) { messages << text; };
  panel.SetHooks(hooks);
  // All six clicks reach only the absent station 7, so nothing but probes may be heard, and the
  // same message shows exactly twice.
  for (const char* control : {"moveRelative", "moveAbsolute", "clearEncoder", "clearQueue",
                              "relativeMode", "absoluteMode"}) {
    QTest::mouseClick(panel.findChild<QAbstractButton*>(QString::fromLatin1(control)),
                      Qt::LeftButton);
  }
  EXPECT_TRUE(test::WithoutCode(link.AllRequests(), code::kProbe).empty());
  EXPECT_EQ(messages,
            QStringList({QString::fromUtf8("请联机后选择"), QString::fromUtf8("请联机后选择")}));
}

TEST(ControlPanel, EscapeStopsTheDriveOnlyWhenItAnswersAndEnterDoesNothing) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  ControlPanel panel(link.Session(), nullptr);
  link.Session().SetDriveAddress(3);
  // Escape pressed in the distance edit still reaches the panel and stops drive 3. Return adds no
  // frame of its own.
  QTest::keyClick(panel.findChild<QLineEdit*>(QStringLiteral("distance")), Qt::Key_Escape);
  QTest::keyClick(&panel, Qt::Key_Return);
  EXPECT_EQ(test::WithoutCode(link.AllRequests(), code::kProbe),
            (std::vector<HeardFrame>{{3, code::kEmergencyStop, 0, 0}}));

  link.Session().SetDriveAddress(7);
  link.UseConsoleTiming();
  const std::size_t mark = link.AllRequests().size();
  // Station 7 gets probed on Escape, but no stop follows without an answer.
  QTest::keyClick(&panel, Qt::Key_Escape);
  const auto heard = link.AllRequestsSince(mark);
  EXPECT_FALSE(heard.empty());
  EXPECT_TRUE(test::WithoutCode(heard, code::kProbe).empty()) << "no stop without an answer";
}

}  // namespace
}  // namespace qlx
