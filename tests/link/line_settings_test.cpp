// How line settings land in the termios record (a pseudo-terminal ignores parity and data bits,
// so the mapping itself is checked here).
#include "link/src/line_settings.h"

#include <gtest/gtest.h>

namespace {

using kolvane::ApplyLineSettings;
using kolvane::LineSettings;

constexpr tcflag_t kFormat = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

TEST(LineSettings, FormatAndSpeed) {
  struct Case {
    LineSettings settings;
    tcflag_t deviceHad;  // format bits before
    tcflag_t expected;   // format bits after
    speed_t speed;
  };
  const Case cases[] = {
      {{115200, 8, 0, 0}, CS7 | PARENB | CSTOPB, CS8, B115200},
      {{9600, 7, 1, 0}, CS8, CS7 | PARENB | PARODD, B9600},
      {{19200, 8, 2, 2}, CS8 | PARODD | CMSPAR, CS8 | PARENB | CSTOPB, B19200},
      {{38400, 6, 0, 2}, CS8, CS6 | CSTOPB, B38400},
      {{57600, 5, 0, 1}, CS8, CS5 | CSTOPB, B57600},  // one and a half stop bits
      // Parity and stop bits above 2 keep what the device had, mark/space parity included.
      {{4800, 8, 3, 3},
       CS7 | PARENB | PARODD | CMSPAR | CSTOPB,
       CS8 | PARENB | PARODD | CMSPAR | CSTOPB,
       B4800},
      {{4800, 8, 255, 200}, CS7, CS8, B4800},
  };
  for (const Case& c : cases) {
    termios tio{};
    tio.c_cflag = c.deviceHad | CRTSCTS;
    ASSERT_TRUE(ApplyLineSettings(tio, c.settings)) << c.settings.baud;
    EXPECT_EQ(tio.c_cflag & kFormat, c.expected) << c.settings.baud;
    EXPECT_EQ(cfgetispeed(&tio), c.speed);
    EXPECT_EQ(cfgetospeed(&tio), c.speed);
    EXPECT_NE(tio.c_cflag & CRTSCTS, 0u) << "hardware flow control stays as the device had it";
    EXPECT_NE(tio.c_iflag & INPCK, 0u);
  }
}

TEST(LineSettings, RawBinaryMode) {
  termios tio{};
  tio.c_iflag = ICRNL | IXON | IXOFF | ISTRIP | IGNCR | INLCR | BRKINT;
  tio.c_oflag = OPOST | ONLCR;
  tio.c_lflag = ICANON | ECHO | ECHOE | ISIG | IEXTEN;
  tio.c_cc[VMIN] = 1;
  ASSERT_TRUE(ApplyLineSettings(tio, {115200, 8, 0, 0}));
  EXPECT_EQ(tio.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP | IGNCR | INLCR | BRKINT), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
  EXPECT_EQ(tio.c_cc[VMIN], 0);
  EXPECT_EQ(tio.c_cc[VTIME], 0);
}

TEST(LineSettings, WhatTheLineCannotDoIsRefused) {
  const LineSettings refused[] = {
      {0, 8, 0, 0},          {12345, 8, 0, 0}, {14400, 8, 0, 0}, {4000001, 8, 0, 0},
      {0xFFFFFFFF, 8, 0, 0}, {9600, 4, 0, 0},  {9600, 9, 0, 0},  {9600, 0, 0, 0},
      {9600, 8, 0, 1},  // one and a half stop bits exist only with 5 data bits
      {9600, 5, 0, 2},  // and two stop bits only with more
  };
  for (const LineSettings& s : refused) {
    termios tio{};
    EXPECT_FALSE(ApplyLineSettings(tio, s))
        << s.baud << " " << int(s.byteSize) << " " << int(s.stopBits);
  }
}

}  // namespace
