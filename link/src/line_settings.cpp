#include "link/src/line_settings.h"

#include <array>
#include <utility>

namespace kolvane {
namespace {

bool BaudCode(std::uint32_t baud, speed_t& code) {
  static constexpr std::array<std::pair<std::uint32_t, speed_t>, 30> kRates{{
      {50, B50},           {75, B75},           {110, B110},         {134, B134},
      {150, B150},         {200, B200},         {300, B300},         {600, B600},
      {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
      {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
      {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
      {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
      {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
      {3500000, B3500000}, {4000000, B4000000},
  }};
  for (const auto& [rate, value] : kRates) {
    if (rate == baud) {
      code = value;
      return true;
    }
  }
  return false;
}

bool ByteSizeFlag(std::uint8_t byteSize, tcflag_t& flag) {
  switch (byteSize) {
    case 5: flag = CS5; return true;
    case 6: flag = CS6; return true;
    case 7: flag = CS7; return true;
    case 8: flag = CS8; return true;
    default: return false;
  }
}

constexpr tcflag_t kFormatFlags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

}  // namespace

bool ApplyLineSettings(termios& tio, const LineSettings& s) {
  speed_t speed = B0;
  tcflag_t size = 0;
  if (!BaudCode(s.baud, speed) || !ByteSizeFlag(s.byteSize, size)) return false;

  // Raw binary: no line editing, echo, signals, character translation or software flow control
  // (XON/XOFF bytes would be taken out of or put into the frames).
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
  tio.c_iflag |= INPCK;  // parity checking on, as the line's parity setting asks
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag |= CREAD | CLOCAL;
  tio.c_cc[VMIN] = 0;  // reads return what is there; the port's own loop does the waiting
  tio.c_cc[VTIME] = 0;

  tio.c_cflag = (tio.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | size;

  switch (s.parity) {
    case 0: tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR); break;
    case 1: tio.c_cflag = (tio.c_cflag & ~static_cast<tcflag_t>(CMSPAR)) | PARENB | PARODD; break;
    case 2: tio.c_cflag = (tio.c_cflag & ~static_cast<tcflag_t>(PARODD | CMSPAR)) | PARENB; break;
    default: break;  // keeps what the device had
  }

  // A UART sends one and a half stop bits for CSTOPB with 5 data bits, two otherwise; other
  // combinations do not exist on the line.
  switch (s.stopBits) {
    case 0: tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB); break;
    case 1:
      if (s.byteSize != 5) return false;
      tio.c_cflag |= CSTOPB;
      break;
    case 2:
      if (s.byteSize == 5) return false;
      tio.c_cflag |= CSTOPB;
      break;
    default: break;  // keeps what the device had
  }

  return cfsetspeed(&tio, speed) == 0;
}

bool LineSettingsTookEffect(const termios& wanted, const termios& actual) {
  return (wanted.c_cflag & kFormatFlags) == (actual.c_cflag & kFormatFlags) &&
         cfgetispeed(&wanted) == cfgetispeed(&actual) &&
         cfgetospeed(&wanted) == cfgetospeed(&actual);
}

}  // namespace kolvane
