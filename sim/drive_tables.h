// What this drive makes of the protocol's codes and registers: which codes it answers, their
// names in its log, and the registers it computes itself.
#pragma once

#include <cstdint>

#include "common/protocol/drive_protocol.h"

namespace qlx::sim {

bool IsKnownCode(std::uint8_t code);
// Short name for the log, "0x42" for codes the drive does not know.
const char* CodeName(std::uint8_t code);

// Registers the drive computes on every read; writes to them change nothing.
bool IsReadOnlyRegister(std::uint16_t number);

}  // namespace qlx::sim
