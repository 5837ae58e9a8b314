// The one exchange routine: a request frame, a fixed wait, one answer frame, up to three times.
#pragma once

#include <chrono>
#include <cstdint>

namespace qlx {

// Pause between sending a request and reading its answer.
std::chrono::milliseconds TransactWait(std::uint8_t code);

// Codes whose answer must repeat both request words (erase, register write, save to flash).
bool IsEchoCode(std::uint8_t code);

inline constexpr int kTransactAttempts = 3;

// Sends `code` with the two words to `address` under the current CheckMode and reads the answer,
// up to three attempts, holding LinkLock throughout. Every attempt sends the words as passed in;
// every accepted answer overwrites word1/word2, a rejected one leaves them. Returns true when an
// attempt's send succeeded, its answer was accepted and (for echo codes) repeated both words.
bool DriveTransact(std::uint8_t code, std::uint16_t& word1, std::uint8_t address,
                   std::uint16_t& word2);

// One probe (0x0E, words 0 and 0) of the drive at `station`; false without touching the line
// when no port is open.
bool ProbeStation(std::uint8_t station);

// ProbeStation of the drive at DriveAddress.
bool ProbeDrive();

// Finds the check mode the drive at DriveAddress answers a probe in and leaves CheckMode set to
// it: the current mode once, then CRC twice, then XOR twice (CheckMode stays 1 when all fail).
bool DetectCheckMode();

}  // namespace qlx
