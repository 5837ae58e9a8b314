// Option values read with the shared wording: numbers in a range, positive numbers, choices.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "common/options/option_values.h"

namespace qlx::options {
namespace {

// Returns the OptionError text, or "(accepted)" so a wrongly accepted value shows up as a
// mismatch; other exceptions escape and fail the test.
std::string Refusal(const std::function<void()>& read) {
  try {
    read();
  } catch (const OptionError& error) {
    return error.what();
  }
  return "(accepted)";
}

// Signs and leading zeros are accepted, and "010" reads as decimal 10; the range -1 to 255 is
// inclusive.
TEST(OptionValues, WholeNumbersTakeTheWholeTextWithinTheRange) {
  const std::pair<const char*, std::int64_t> accepted[] = {
      {"1", 1}, {"255", 255}, {"+7", 7}, {"-0", 0}, {"010", 10}};
  for (const auto& [text, value] : accepted) {
    EXPECT_EQ(WholeNumber("--address", text, -1, 255), value) << text;
  }
  // Not a number and out of range read alike: the range and the text are named.
  for (const char* text :
       {"", "x", "1x", " 1", "1 ", "+-5", "1.0", "0x10", "256", "-2", "99999999999999999999"}) {
    // Overflow, spaces, hex and fractions all get the one out-of-range wording.
    EXPECT_EQ(Refusal([&] { WholeNumber("--address", text, -1, 255); }),
              std::string("--address must be a whole number from -1 to 255, not '") + text + "'");
  }
}

TEST(OptionValues, NumbersAndPositiveNumbers) {
  // Bounds are inclusive and exponent forms are read; nan and inf are refused like out-of-range
  // values.
  EXPECT_DOUBLE_EQ(Number("--drop", "0.25", 0, 1), 0.25);
  EXPECT_DOUBLE_EQ(Number("--drop", "1e-1", 0, 1), 0.1);
  EXPECT_DOUBLE_EQ(Number("--drop", "+1", 0, 1), 1.0);
  for (const char* text : {"1.5", "-0.1", "x", "", "nan", "inf", "0.5%"}) {
    EXPECT_EQ(Refusal([&] { Number("--drop", text, 0, 1); }),
              std::string("--drop must be a number from 0 to 1, not '") + text + "'");
  }
  // Zero is refused: positive means strictly above 0.
  EXPECT_DOUBLE_EQ(PositiveNumber("--seconds", "2.5"), 2.5);
  for (const char* text : {"0", "-1", "abc", "inf"}) {
    EXPECT_EQ(Refusal([&] { PositiveNumber("--seconds", text); }),
              std::string("--seconds must be a positive number, not '") + text + "'");
  }
}

TEST(OptionValues, ChoicesAreListedAndTheRefusedTextIsQuotedPrintably) {
  // Returns the index of the matching choice.
  EXPECT_EQ(Choice("--check", "xor", {"crc", "xor"}), 1u);
  EXPECT_EQ(Refusal([] {
              Choice("--check", "parity", {"crc", "xor"});
            }),
            "--check takes crc or xor, not 'parity'");
  // Three or more choices are joined with commas and a final "or".
  EXPECT_EQ(Refusal([] {
              Choice("--baud", "1", {"9600", "19200", "115200"});
            }),
            "--baud takes 9600, 19200 or 115200, not '1'");
  // Control characters in the refused text are escaped, here as \x1B.
  EXPECT_EQ(Refusal([] {
              Choice("--lang", "\x1b[2J", {"zh", "en"});
            }),
            "--lang takes zh or en, not '\\x1B[2J'");
  // Refuse gives the same wording with a free description in place of the range.
  EXPECT_EQ(Refusal([] { Refuse("--burst-bits", "9-3", "N or N-M bits"); }),
            "--burst-bits must be N or N-M bits, not '9-3'");
}

}  // namespace
}  // namespace qlx::options
