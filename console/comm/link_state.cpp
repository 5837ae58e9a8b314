/*
 * Link state starts at station 1, CRC checks and queue mode 1; LinkLock builds its mutex as a
 * function-local static on first use.
 */
#include "link_state.h"

namespace qlx {

std::atomic<std::int32_t> DriveAddress{1};
std::atomic<std::int16_t> CheckMode{0};
std::atomic<bool> LinkConnected{false};
std::atomic<bool> MotorEnabled{false};
std::atomic<int> QueueWriteMode{1};
std::atomic<bool> LongExchangeRunning{false};

std::recursive_mutex& LinkLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace qlx
