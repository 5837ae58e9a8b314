/*
 * Starts a simulated drive bus in-process, with a CRC-checked station for each requested address
 * and its frame log in a temporary folder. It then opens the console's serial port on the
 * simulator's slave path under a fresh console session. Teardown runs in the opposite order: it
 * ends the link thread, closes the port, drops the session and stops the simulator. Requests reads
 * the log back, keeps only RX lines and turns them into HeardFrame values. RequestsSince and Mark
 * compare against counts taken earlier, and the free helpers poll the event loop or filter frames
 * by code.
 */
#include "tests/console/axes/sim_link.h"

#include <kolvane.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace qlx::test {

// Any stations already in the caller's options are discarded; only this list is used.
SimLink::SimLink(std::vector<std::uint8_t> stations, sim::BusOptions options) {
  options.stations.clear();
  for (std::uint8_t station : stations) options.stations.push_back({station, sim::kCheckCrc});
  logPath_ = dir_.filePath(QStringLiteral("frames.log")).toStdString();
  options.logPath = logPath_;
  sim_ = std::make_unique<sim::DriveSim>(options);
  sim_->Start();

  session_ = std::make_unique<ui::ConsoleSession>();
  // An open counts as success only when OpenComPath returns exactly 1.
  opened_ = OpenComPath(sim_->SlavePath().c_str(), 115200, 8, 0, 0) == 1;
  session_->Link().LineOpened();
}

// Ending the link thread first means ClosePort closes the port directly on this thread.
SimLink::~SimLink() {
  session_->EndLinkThread();
  ClosePort();
  session_.reset();
  sim_->Stop();
}

void SimLink::ClosePort() {
  if (!opened_) return;
  // The port belongs to the link thread while it runs; once it has ended, to this thread.
  if (Thread().isRunning()) {
    // The close runs on the link thread because that thread owns the port while it runs. WaitIdle
    // makes sure it is done before opened_ is cleared.
    Thread().Post(nullptr, QString(), [](DriveLink&) { CloseCom(); });
    Thread().WaitIdle();
  } else {
    CloseCom();
  }
  opened_ = false;
}

bool SimLink::OnLink(const std::function<bool(DriveLink&)>& work) {
  bool result = false;
  // result is read only after WaitIdle has returned, so the work has written it by then.
  Thread().Post(nullptr, QString(), [&](DriveLink& link) { result = work(link); });
  Thread().WaitIdle();
  return result;
}

// Waits, then lets the windows take their results, then waits again for any work those results
// posted.
void SimLink::Settle() {
  Thread().WaitIdle();
  QCoreApplication::processEvents();
  Thread().WaitIdle();
}

std::vector<HeardFrame> SimLink::Requests() const {
  std::vector<HeardFrame> frames;
  // The log is put in place when the bus stops; while it runs, its lines are in a file beside.
  const std::string beingWritten = sim_->FrameLogBeingWritten();
  std::ifstream log(beingWritten.empty() ? logPath_ : beingWritten);
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    std::string seconds, direction;
    // RX lines are the requests the bus heard. Other directions, and lines without two leading
    // fields, are skipped.
    if (!(fields >> seconds >> direction) || direction != "RX") continue;
    unsigned bytes[8] = {};
    bool complete = true;
    for (unsigned& byte : bytes)
      complete = complete && static_cast<bool>(fields >> std::hex >> byte);
    if (!complete) continue;
    // Bytes are read as address, code, then two big-endian words. For example, 01 2A 12 34 00 05
    // gives address 1, code 0x2A, word1 0x1234 and word2 5.
    frames.push_back({static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]),
                      static_cast<std::uint16_t>(bytes[2] << 8 | bytes[3]),
                      static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5])});
  }
  return frames;
}

std::vector<HeardFrame> SimLink::RequestsSince(std::size_t mark) const {
  std::vector<HeardFrame> all = Requests();
  // A mark past the current count gives an empty list rather than a bad range.
  if (mark >= all.size()) return {};
  return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
}

std::string SimLink::WriteTrajectory(const std::string& name,
                                     const std::vector<std::int32_t>& positions,
                                     const std::vector<std::int32_t>& speeds) const {
  const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
  std::ofstream file(path);
  // The header line holds the point count followed by a fixed second field. Each later line is
  // position;speed.
  file << positions.size() << ";10\n";
  for (std::size_t i = 0; i < positions.size(); ++i)
    file << positions[i] << ';' << speeds[i] << '\n';
  return path;
}

bool RunUntil(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even after time has run out.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qSleep(1);
  }
  return true;
}

std::vector<HeardFrame> WithCodes(const std::vector<HeardFrame>& frames,
                                  std::initializer_list<std::uint8_t> codes) {
  std::vector<HeardFrame> out;
  for (const HeardFrame& frame : frames) {
    if (std::find(codes.begin(), codes.end(), frame.code) != codes.end()) out.push_back(frame);
  }
  return out;
}

std::vector<HeardFrame> WithoutCode(const std::vector<HeardFrame>& frames, std::uint8_t code) {
  std::vector<HeardFrame> out;
  for (const HeardFrame& frame : frames) {
    if (frame.code != code) out.push_back(frame);
  }
  return out;
}

}  // namespace qlx::test
