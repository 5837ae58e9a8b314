// Exchanges that hold the line for seconds (flash download, save to flash) run on a worker
// thread, so the windows keep painting. LongExchangeRunning is set meanwhile; every window
// timer skips its tick while it is set instead of blocking on LinkLock.
#pragma once

#include <atomic>
#include <functional>

#include "run_state.h"

class QObject;

namespace qlx::ui {

// True while a long exchange holds the line. Window timers and buttons skip their request then:
// it would block the window on LinkLock (and a disconnect would pull the port from under it).
bool LineBusyWithLongExchange();

// Runs `work` on a worker thread, then `done` on the thread of `context` (dropped when
// `context` is gone by then). One at a time: false, and nothing started, while one runs.
bool StartLongExchange(QObject* context, std::function<void()> work, std::function<void()> done);

// Waits for the running exchange, if any, to end. Used before the link library goes away.
void WaitForLongExchange();

// Set when someone asked the running exchange to stop; cleared when the next one starts.
// The flash download checks it between requests.
const std::atomic<bool>* LongExchangeCancelFlag();

// Asks the running exchange to stop at its next request.
void CancelLongExchange();

// A window's emergency stop: sends it and says whether the drive answered.
using EmergencyStopAction = bool (*)();

// The Escape key: `stop` now, or, while a long exchange holds the line, as soon as the exchange
// has stopped at its next request. The single-drive windows probe DriveAddress first
// (EmergencyStop); the axis network window stops every drive without asking (EmergencyStopAll).
void RequestEmergencyStop(EmergencyStopAction stop = EmergencyStop);

}  // namespace qlx::ui
