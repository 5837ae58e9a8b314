/*
 * Exchanges request and answer frames with a drive through the kolvane port calls: SendData, a
 * pause chosen by code, then RecivedData, up to three times under LinkLock. Probes and check-mode
 * detection build on that exchange, and DetectCheckMode rewrites the shared CheckMode as it
 * searches.
 */
#include "drive_transact.h"

#include <kolvane.h>

#include <mutex>
#include <thread>

#include "drive_codes.h"
#include "link_state.h"

namespace qlx {

std::chrono::milliseconds TransactWait(std::uint8_t code) {
  using std::chrono::milliseconds;
  // Flash erase and save to flash wait 3000 ms, a register write 10 ms, every other code 2 ms.
  switch (code) {
    case Code::FlashErase:
    case Code::SaveToFlash:
      return milliseconds(3000);
    case Code::WriteRegister:
      return milliseconds(10);
    default:
      return milliseconds(2);
  }
}

bool IsEchoCode(std::uint8_t code) {
  return code == Code::FlashErase || code == Code::WriteRegister || code == Code::SaveToFlash;
}

bool DriveTransact(std::uint8_t code, std::uint16_t& word1, std::uint8_t address,
                   std::uint16_t& word2) {
  std::lock_guard<std::recursive_mutex> hold(LinkLock());
  // Read once, so every attempt of this exchange uses the same check mode.
  const std::int16_t mode = CheckMode.load();
  // Kept apart because an answer may overwrite word1/word2; resends and the echo comparison use
  // the original request words.
  const std::uint16_t request1 = word1;
  const std::uint16_t request2 = word2;
  const auto wait = TransactWait(code);
  const bool echo = IsEchoCode(code);

  for (int attempt = 0; attempt < kTransactAttempts; ++attempt) {
    // A failed send still waits and reads: the attempt fails, the next one sends again.
    const bool sent = SendData(address, code, request1, request2, mode) == 1;
    std::this_thread::sleep_for(wait);
    const bool accepted = RecivedData(address, code, &word1, &word2, mode) == 1;
    // A register write of 5, 7 answered 5, 8 is accepted but fails the echo test, so the next
    // attempt resends 5, 7.
    if (sent && accepted && (!echo || (word1 == request1 && word2 == request2))) {
      return true;
    }
  }
  return false;
}

bool ProbeStation(std::uint8_t station) {
  if (IsOpenCom() == 0) {
    return false;
  }
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  return DriveTransact(Code::Probe, word1, station, word2);
}

bool ProbeDrive() { return ProbeStation(DriveAddressByte()); }

bool DetectCheckMode() {
  // Held across the whole search so another thread's frames never go out in a half-found mode.
  std::lock_guard<std::recursive_mutex> hold(LinkLock());
  const std::uint8_t address = DriveAddressByte();
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  auto probe = [&] { return DriveTransact(Code::Probe, word1, address, word2); };

  if (probe()) return true;
  // The current mode failed once: CRC twice, then XOR twice, leaving CheckMode at 1 when all fail.
  CheckMode = 0;
  if (probe() || probe()) return true;
  CheckMode = 1;
  if (probe() || probe()) return true;
  return false;
}

}  // namespace qlx
