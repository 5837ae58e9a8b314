// The port exports of kolvane.h.
#include <cerrno>
#include <string>

#include "kolvane.h"
#include "link/src/com_alias.h"
#include "link/src/last_error.h"
#include "link/src/library_state.h"
#include "link/src/port_ops.h"
#include "link/src/tcp_connect.h"

using kolvane::Failed;
using kolvane::Guarded;
using kolvane::GuardedPortCall;
using kolvane::RecordOutcome;
using kolvane::State;

namespace {

// The old port goes first, even when the new one then fails to open. False, with the reason
// recorded, before InitLib.
bool ReadyToOpen() {
  kolvane::LibraryState& state = State();
  if (!state.port) {
    RecordOutcome(Failed(KOLVANE_ERR_NOT_INITIALISED, "InitLib() has not been called"));
    return false;
  }
  // The InitLib test comes before the close, so a call made before InitLib leaves the line
  // untouched.
  state.line.Close();
  return true;
}

// Opens with the given settings and records the outcome under `subject`, so the message names the
// port; returns 1 only when Open succeeded.
int OpenLine(const std::string& path, const std::string& subject, uint32_t baud, uint8_t byteSize,
             uint8_t parity, uint8_t stopBits) {
  const kolvane::PortStatus status =
      State().line.Open(path, kolvane::LineSettings{baud, byteSize, parity, stopBits});
  RecordOutcome(status, subject);
  return status.Ok() ? 1 : 0;
}

}  // namespace

extern "C" {

void InitLib(void) {
  Guarded([] {
    // Resetting first frees the old port before the new one is made, so a second InitLib puts the
    // time-outs and the check record back to their defaults.
    State().port.reset();
    State().port = std::make_unique<kolvane::ComPort>();
  });
}

// Only the port object goes; the line is not closed here.
void ExitLib(void) { State().port.reset(); }

int OpenCom(int port, uint32_t baud, uint8_t byteSize, uint8_t parity, uint8_t stopBits) {
  return GuardedPortCall(0, [&] {
    if (!ReadyToOpen()) return 0;
    // The name is built before the range test, so a bad number such as 0 still appears as COM0 in
    // the message.
    const std::string name = "COM" + std::to_string(port);
    if (port < 1) {
      RecordOutcome(Failed(KOLVANE_ERR_BAD_ARGUMENT, "port numbers start at 1"), name);
      return 0;
    }
    const std::string path = kolvane::ComAliasPath(port);
    // The subject pairs the COM name with the chosen path, e.g. "COM3 (/dev/ttyS2)".
    return OpenLine(path, name + " (" + path + ")", baud, byteSize, parity, stopBits);
  });
}

int OpenComPath(const char* path, uint32_t baud, uint8_t byteSize, uint8_t parity,
                uint8_t stopBits) {
  return GuardedPortCall(0, [&] {
    if (!ReadyToOpen()) return 0;
    if (path == nullptr || *path == '\0') {
      RecordOutcome(Failed(KOLVANE_ERR_BAD_ARGUMENT, "no device path given"));
      return 0;
    }
    // The path serves both as the device and as the message subject.
    return OpenLine(path, path, baud, byteSize, parity, stopBits);
  });
}

int OpenComTcp(const char* host, uint16_t port) {
  return GuardedPortCall(0, [&] {
    if (!ReadyToOpen()) return 0;
    if (host == nullptr || *host == '\0') {
      RecordOutcome(Failed(KOLVANE_ERR_BAD_ARGUMENT, "no host given"));
      return 0;
    }
    // The peer name is made before connecting, so it labels the message whatever the outcome.
    const std::string subject = kolvane::TcpPeerName(host, port);
    const kolvane::PortStatus status = State().line.OpenTcp(host, port);
    RecordOutcome(status, subject);
    // Callers from before LastComError() look at errno.
    if (status.reason == KOLVANE_ERR_SERVER_CLOSED) errno = EBUSY;
    return status.Ok() ? 1 : 0;
  });
}

// Works before InitLib as well, since the line belongs to the library state rather than to the
// port object.
void CloseCom(void) { State().line.Close(); }

int IsOpenCom(void) { return State().line.IsOpen() ? 1 : 0; }

int SetTimeCont(uint32_t readInterval, uint32_t readTotalMultiplier, uint32_t readTotalConstant,
                uint32_t writeTotalMultiplier, uint32_t writeTotalConstant) {
  if (!kolvane::PortReady()) return 0;
  // Stored exactly as given, with no range test on any of the five values.
  State().port->timeouts = {readInterval, readTotalMultiplier, readTotalConstant,
                            writeTotalMultiplier, writeTotalConstant};
  // Records a default status, which replaces any earlier failure in the record.
  RecordOutcome({});
  return 1;
}

int ReadCom(uint8_t* buffer, uint32_t* count) {
  // Zeroing first gives the caller a count of 0 whenever the call fails, including on a NULL
  // buffer.
  if (count != nullptr) *count = 0;
  if (buffer == nullptr || count == nullptr) {
    RecordOutcome(Failed(KOLVANE_ERR_BAD_ARGUMENT, "the buffer or the count is NULL"));
    return 0;
  }
  // ReadBlock writes the number of bytes received through `count`.
  return kolvane::ReadBlock(buffer, *count);
}

int ReadComWithin(uint8_t* buffer, uint32_t size, uint32_t timeoutMs) {
  // Returns -1 rather than 0 when memory runs out, unlike the other port exports.
  return GuardedPortCall(-1, [&] { return kolvane::ReadWithin(buffer, size, timeoutMs); });
}

int WriteCom(const uint8_t* buffer) {
  if (buffer == nullptr) {
    RecordOutcome(Failed(KOLVANE_ERR_BAD_ARGUMENT, "the buffer is NULL"));
    return 0;
  }
  // No length is passed; WriteBlock decides how many bytes to send, the same call SendData uses
  // for its frame.
  return kolvane::WriteBlock(buffer);
}

}  // extern "C"
