// The port exports of kolvane.h.
#include <string>

#include "kolvane.h"
#include "link/src/com_alias.h"
#include "link/src/library_state.h"
#include "link/src/port_ops.h"

using kolvane::Guarded;
using kolvane::State;

namespace {

int OpenLine(const std::string& path, uint32_t baud, uint8_t byteSize, uint8_t parity,
             uint8_t stopBits) {
  kolvane::LibraryState& state = State();
  if (!state.port) return 0;
  state.line.Close();  // the old port goes even when the new one then fails to open
  if (path.empty()) return 0;
  return state.line.Open(path, kolvane::LineSettings{baud, byteSize, parity, stopBits}) ? 1 : 0;
}

}  // namespace

extern "C" {

void InitLib(void) {
  Guarded([] {
    State().port.reset();
    State().port = std::make_unique<kolvane::CComPort>();
  });
}

void ExitLib(void) { State().port.reset(); }

int OpenCom(int port, uint32_t baud, uint8_t byteSize, uint8_t parity, uint8_t stopBits) {
  return Guarded(
      0, [&] { return OpenLine(kolvane::ComAliasPath(port), baud, byteSize, parity, stopBits); });
}

int OpenComPath(const char* path, uint32_t baud, uint8_t byteSize, uint8_t parity,
                uint8_t stopBits) {
  return Guarded(0, [&] {
    return OpenLine(path != nullptr ? std::string(path) : std::string(), baud, byteSize, parity,
                    stopBits);
  });
}

int OpenComTcp(const char* host, uint16_t port) {
  return Guarded(0, [&] {
    kolvane::LibraryState& state = State();
    if (!state.port) return 0;
    state.line.Close();  // as OpenComPath: the old port goes even when the connect then fails
    if (host == nullptr) return 0;
    return state.line.OpenTcp(host, port) ? 1 : 0;
  });
}

void CloseCom(void) { State().line.Close(); }

int IsOpenCom(void) { return State().line.IsOpen() ? 1 : 0; }

int SetTimeCont(uint32_t readInterval, uint32_t readTotalMultiplier, uint32_t readTotalConstant,
                uint32_t writeTotalMultiplier, uint32_t writeTotalConstant) {
  kolvane::LibraryState& state = State();
  if (!state.port || !state.line.IsOpen()) return 0;
  state.port->timeouts = {readInterval, readTotalMultiplier, readTotalConstant,
                          writeTotalMultiplier, writeTotalConstant};
  return 1;
}

int ReadCom(uint8_t* buffer, uint32_t* count) {
  if (count != nullptr) *count = 0;
  if (buffer == nullptr || count == nullptr) return 0;
  return kolvane::ReadBlock(buffer, *count);
}

int ReadComWithin(uint8_t* buffer, uint32_t size, uint32_t timeoutMs) {
  return kolvane::Guarded(-1, [&] { return kolvane::ReadWithin(buffer, size, timeoutMs); });
}

int WriteCom(const uint8_t* buffer) {
  if (buffer == nullptr) return 0;
  return kolvane::WriteBlock(buffer);
}

}  // extern "C"
