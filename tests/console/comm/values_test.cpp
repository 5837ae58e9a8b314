#include <gtest/gtest.h>

#include <limits>

#include "console/comm/decimal_text.h"
#include "console/comm/drive_link.h"
#include "console/comm/port_name.h"
#include "console/comm/words.h"

namespace qlx {
namespace {

struct SplitCase {
  std::int32_t value;
  std::uint16_t high;
  std::uint16_t low;
};

TEST(Words, SplitAndJoinAreInverse) {
  // High word first, two's complement: 100000 is 0x000186A0, giving 1 and 0x86A0 (34464), and
  // -70000 is 0xFFFEEE90.
  const SplitCase cases[] = {
      {-1, 0xFFFF, 0xFFFF}, {65536, 0x0001, 0x0000},
      {100000, 1, 34464},   {-70000, 0xFFFE, 0xEE90},
      {-2, 0xFFFF, 0xFFFE}, {std::numeric_limits<std::int32_t>::min(), 0x8000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitWords(c.value), (WordPair{c.high, c.low})) << c.value;
    EXPECT_EQ(JoinWords(c.high, c.low), c.value);
  }
}

TEST(Words, MoveValuesHaveNoUnpairedMinimum) {
  // Unlike SplitWords, the minimum comes out as the words of -2147483647 (0x80000001), while -1
  // still splits as usual.
  EXPECT_EQ(SplitMoveWords(std::numeric_limits<std::int32_t>::min()), (WordPair{0x8000, 0x0001}));
  EXPECT_EQ(SplitMoveWords(-1), (WordPair{0xFFFF, 0xFFFF}));
}

struct TextCase {
  const char* text;
  std::int32_t value;
  bool saturated;
};

TEST(DecimalText, ReadsTheLeadingWholeNumber) {
  // Leading blanks and one sign are allowed, digits stop at the first other character, and no
  // digits yields 0. Values past the int32 range clamp to its ends and set saturated, while
  // -2147483648 itself fits exactly and leading zeros never count toward overflow.
  const TextCase cases[] = {
      {"12.7", 12, false},
      {"-3e2", -3, false},
      {"abc", 0, false},
      {"", 0, false},
      {" \t+5", 5, false},
      {"+-5", 0, false},
      {"- 5", 0, false},
      {"00000000000000000000012", 12, false},
      {"2147483647", 2147483647, false},
      {"2147483648", 2147483647, true},
      {"-2147483648", std::numeric_limits<std::int32_t>::min(), false},
      {"-2147483649", std::numeric_limits<std::int32_t>::min(), true},
      {"99999999999999999999999999", 2147483647, true},
  };
  for (const auto& c : cases) {
    const ParsedInt parsed = ParseLeadingIntDetailed(c.text);
    EXPECT_EQ(parsed.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(parsed.saturated, c.saturated) << '"' << c.text << '"';
  }
}

TEST(PortName, OnlyComFollowedByDigitsIsAnAlias) {
  // Only the exact prefix COM followed by nothing but digits gives a number; an empty name cannot
  // be opened.
  EXPECT_EQ(ComPortNumber("COM12"), 12);
  EXPECT_EQ(ComPortNumber("COM3"), 3);
  EXPECT_EQ(ComPortNumber("COM"), std::nullopt);
  EXPECT_EQ(ComPortNumber("COM3x"), std::nullopt);
  EXPECT_EQ(ComPortNumber("/dev/ttyUSB0"), std::nullopt);
  EXPECT_FALSE(OpenDrivePort("", 115200));
}

TEST(PortName, TcpTextsNameAHostAndANumericPort) {
  struct Case {
    const char* text;
    std::optional<std::pair<std::string, int>> address;
  };
  const Case cases[] = {
      {"tcp://127.0.0.1:2000", std::pair<std::string, int>{"127.0.0.1", 2000}},
      {"tcp://serial-server.local:4001", std::pair<std::string, int>{"serial-server.local", 4001}},
      {"tcp://[::1]:65535", std::pair<std::string, int>{"::1", 65535}},
      {"tcp://[fe80::1%eth0]:1", std::pair<std::string, int>{"fe80::1%eth0", 1}},
      {"tcp://host", std::nullopt},  // no port
      {"tcp://host:", std::nullopt},
      {"tcp://host:0", std::nullopt},
      {"tcp://host:65536", std::nullopt},
      {"tcp://host:20x", std::nullopt},  // numeric ports only, no service names
      {"tcp://host:telnet", std::nullopt},
      {"tcp://:2000", std::nullopt},
      {"tcp://::1:2000", std::nullopt},  // an IPv6 address needs its brackets
      {"tcp://[::1]2000", std::nullopt},
      {"tcp://a b:2000", std::nullopt},
      {"tcp://host/x:2000", std::nullopt},
      {"TCP://host:2000", std::nullopt},
      {"/dev/ttyUSB0", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto address = TcpPort(c.text);
    ASSERT_EQ(address.has_value(), c.address.has_value()) << c.text;
    if (!address) continue;
    EXPECT_EQ(address->host, c.address->first) << c.text;
    EXPECT_EQ(address->port, c.address->second) << c.text;
  }
  // A bare host with no port still counts as a TCP text although TcpPort rejects it, and opening
  // it fails.
  EXPECT_TRUE(IsTcpPortText("tcp://host"));
  EXPECT_FALSE(OpenDrivePort("tcp://host", 115200));
}

}  // namespace
}  // namespace qlx
