// Test fixture: a virtual bus of drives served in-process, the console's port opened on it,
// and the frames the bus heard, read back from its frame log.
#pragma once

#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/comm/drive_link.h"
#include "console/ui/console_session.h"
#include "sim/drivesim.h"

namespace qlx::test {

struct HeardFrame {
  std::uint8_t address = 0;
  std::uint8_t code = 0;
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  friend bool operator==(const HeardFrame&, const HeardFrame&) = default;
};

class SimLink {
 public:
  // Starts the bus with these stations (all CRC), opens the port and starts a console session of
  // the test's own (drive address 1, CRC, 7A writes, fast feed). `options` shapes the bus; its
  // stations are replaced.
  explicit SimLink(std::vector<std::uint8_t> stations = {1, 2, 3}, sim::BusOptions options = {});
  ~SimLink();
  SimLink(const SimLink&) = delete;
  SimLink& operator=(const SimLink&) = delete;

  sim::DriveSim& Sim() { return *sim_; }
  DriveLink& Link() { return session_->Link(); }
  ui::ConsoleSession& Session() { return *session_; }
  ui::LinkThread& Thread() { return session_->Thread(); }
  bool Opened() const { return opened_; }
  void ClosePort();
  // Runs `work` on the link thread and waits for it: the port is the link thread's.
  bool OnLink(const std::function<bool(DriveLink&)>& work);
  // Lets the link thread finish what the windows asked of it, and the windows take the results.
  void Settle();

  // Every request frame the bus heard so far, in order.
  std::vector<HeardFrame> Requests() const;
  // Requests heard after the first `mark` ones (a mark is Requests().size() at some moment).
  std::vector<HeardFrame> RequestsSince(std::size_t mark) const;
  std::size_t Mark() const { return Requests().size(); }

  // Writes a speed-position file into the fixture's folder and returns its path.
  std::string WriteTrajectory(const std::string& name, const std::vector<std::int32_t>& positions,
                              const std::vector<std::int32_t>& speeds) const;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<ui::ConsoleSession> session_;
  std::string logPath_;
  std::unique_ptr<sim::DriveSim> sim_;
  bool opened_ = false;
};

// Lets the windows' timers run until condition() holds; false after `timeoutMs`.
bool RunUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Requests with one of these codes, in order.
std::vector<HeardFrame> WithCodes(const std::vector<HeardFrame>& frames,
                                  std::initializer_list<std::uint8_t> codes);
std::vector<HeardFrame> WithoutCode(const std::vector<HeardFrame>& frames, std::uint8_t code);

}  // namespace qlx::test
