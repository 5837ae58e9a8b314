#include "long_exchange.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <mutex>
#include <thread>
#include <utility>

#include "link_state.h"

namespace qlx::ui {

namespace {

struct Worker {
  std::mutex mutex;  // guards thread
  std::thread thread;
  std::atomic<bool> cancel{false};
  std::atomic<EmergencyStopAction> stopAfter{nullptr};

  ~Worker() { Join(); }

  void Join() {
    std::thread finished;
    {
      std::lock_guard lock(mutex);
      finished = std::move(thread);
    }
    if (finished.joinable()) finished.join();
  }
};

Worker& TheWorker() {
  static Worker worker;
  return worker;
}

}  // namespace

bool LineBusyWithLongExchange() { return LongExchangeRunning.load(); }

bool StartLongExchange(QObject* context, std::function<void()> work, std::function<void()> done) {
  if (LongExchangeRunning.exchange(true)) return false;
  Worker& worker = TheWorker();
  worker.Join();  // the previous one has ended; reap its thread
  worker.cancel = false;
  worker.stopAfter = nullptr;
  QPointer<QObject> receiver(context);
  std::lock_guard lock(worker.mutex);
  worker.thread = std::thread([&worker, receiver, work = std::move(work),
                               done = std::move(done)]() mutable {
    work();
    LongExchangeRunning = false;
    // An emergency stop asked for meanwhile goes out now (RequestEmergencyStop sends it itself
    // when it sees the flag cleared first; the exchange decides who).
    if (const EmergencyStopAction stop = worker.stopAfter.exchange(nullptr)) stop();
    if (done && QCoreApplication::instance()) {
      // The receiver is looked at on its own thread only.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [receiver = std::move(receiver), done = std::move(done)] {
            if (receiver) done();
          },
          Qt::QueuedConnection);
    }
  });
  return true;
}

void WaitForLongExchange() { TheWorker().Join(); }

const std::atomic<bool>* LongExchangeCancelFlag() { return &TheWorker().cancel; }

void CancelLongExchange() {
  if (LongExchangeRunning) TheWorker().cancel = true;
}

void RequestEmergencyStop(EmergencyStopAction stop) {
  if (LongExchangeRunning) {
    TheWorker().cancel = true;
    TheWorker().stopAfter = stop;
    // It may have ended in between; then whichever side takes the stop first sends it.
    if (LongExchangeRunning) return;
    stop = TheWorker().stopAfter.exchange(nullptr);
    if (!stop) return;
  }
  stop();
}

}  // namespace qlx::ui
