/*
 * Serves a simulated drive on a pseudo-terminal from a thread of its own. The constructor opens a
 * raw pty pair and a wake pipe, then starts Serve, which polls the master side, gathers bytes into
 * frames of kFrameSize and hands each whole frame to Answer. Answer records every frame, drops
 * those with a bad check or another station's address, asks the hook, moves the queue tail and
 * then either writes the answer at once or queues it in later_ for SendDue, which runs on every
 * poll round. The register file, hook, frame record and held-back answers are all guarded by
 * lock_, because tests read and change them while the serving thread runs. The destructor wakes
 * Serve through the pipe and joins it before any descriptor is closed.
 */
#include "tests/console/comm/fake_drive.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace qlx::test {

FakeDrive::FakeDrive(std::int16_t checkMode, std::uint8_t station)
    : checkMode_(checkMode), station_(station) {
  termios raw{};
  cfmakeraw(&raw);
  char name[128] = {};
  // Raw termios from cfmakeraw means the line discipline neither echoes nor translates the frame
  // bytes; name receives the slave's path, which the host opens.
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  path_ = name;
  // FD_CLOEXEC keeps the pty ends out of any program the test process execs.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  if (pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The thread starts only after every descriptor is valid, since Serve polls master_ and wake_[0]
  // straight away.
  thread_ = std::thread([this] { Serve(); });
}

// One byte on the wake pipe makes poll report fds[1] and Serve returns; joining before the closes
// keeps the thread from polling a descriptor that is already closed.
FakeDrive::~FakeDrive() {
  const char stop = 'x';
  (void)!write(wake_[1], &stop, 1);
  thread_.join();
  close(wake_[0]);
  close(wake_[1]);
  close(slave_);
  close(master_);
}

void FakeDrive::Set(std::uint16_t reg, std::uint16_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  registers_[reg] = value;
}

// A register that was never set reads as 0 here and is not inserted into the map.
std::uint16_t FakeDrive::Get(std::uint16_t reg) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = registers_.find(reg);
  return it == registers_.end() ? 0 : it->second;
}

void FakeDrive::SetHook(Hook hook) {
  std::lock_guard<std::mutex> hold(lock_);
  hook_ = std::move(hook);
}

// Hands back a copy taken under the lock, so the caller can walk it while the serving thread keeps
// appending.
std::vector<Received> FakeDrive::Frames() const {
  std::lock_guard<std::mutex> hold(lock_);
  return frames_;
}

// Holds every received frame, including frames whose check failed and frames for other stations,
// in arrival order.
std::vector<kolvane::FrameFields> FakeDrive::Requests() const {
  std::vector<kolvane::FrameFields> out;
  for (const Received& r : Frames()) out.push_back(r.fields);
  return out;
}

std::size_t FakeDrive::FrameCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return frames_.size();
}

void FakeDrive::ClearFrames() {
  std::lock_guard<std::mutex> hold(lock_);
  frames_.clear();
}

void FakeDrive::Serve() {
  kolvane::FrameBytes frame{};
  std::size_t have = 0;
  auto lastByte = std::chrono::steady_clock::now();
  for (;;) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // The 1 ms timeout lets SendDue run about once a millisecond even when no bytes arrive, which
    // sets the resolution of delayed answers.
    const int ready = poll(fds, 2, 1);
    SendDue();
    // A failed poll, for example one interrupted by a signal, is simply tried again.
    if (ready < 0) continue;
    if (fds[1].revents != 0) return;
    // A partial frame left alone for a while is line noise: start over.
    if (have > 0 && std::chrono::steady_clock::now() - lastByte > std::chrono::milliseconds(30)) {
      have = 0;
    }
    if ((fds[0].revents & POLLIN) == 0) continue;
    // Reads at most what the current frame still lacks, so no read spans two frames; extra bytes
    // stay queued for the next round.
    const ssize_t got = read(master_, frame.data() + have, kolvane::kFrameSize - have);
    if (got <= 0) continue;
    lastByte = std::chrono::steady_clock::now();
    have += static_cast<std::size_t>(got);
    if (have == kolvane::kFrameSize) {
      Answer(frame);
      have = 0;
    }
  }
}

// Runs under lock_ from Answer. 0x95 answers the registers named by word1 and word2, and
// operator[] creates a missing register at 0. 0x96 stores word2 into register word1 and echoes
// both words. 0x77 and 0x97 echo, and any other code answers 0, 0.
std::optional<std::pair<std::uint16_t, std::uint16_t>> FakeDrive::DefaultWords(
    const kolvane::FrameFields& request) {
  switch (request.code) {
    case 0x95: return std::make_pair(registers_[request.word1], registers_[request.word2]);
    case 0x96:
      registers_[request.word1] = request.word2;
      return std::make_pair(request.word1, request.word2);
    case 0x77:
    case 0x97: return std::make_pair(request.word1, request.word2);
    default: return std::make_pair<std::uint16_t, std::uint16_t>(0, 0);
  }
}

// Example: with register 311 at 127, a 0x7A sets it to 0. A 0x7C sets positionPending_, and only a
// following 0x7D advances the tail and clears the flag.
void FakeDrive::TakePoint(const kolvane::FrameFields& request) {
  // A drive that takes a point moves its queue's tail, answered or not; a 0x7D needs its 0x7C.
  if (request.code == 0x7C) positionPending_ = true;
  const bool speedWithPosition = request.code == 0x7D && positionPending_;
  if (request.code != 0x7A && !speedWithPosition) return;
  positionPending_ = false;
  registers_[311] = static_cast<std::uint16_t>((registers_[311] + 1) % 128);
}

void FakeDrive::Answer(const kolvane::FrameBytes& frame) {
  const std::int16_t mode = checkMode_.load();
  Received received{frame, kolvane::ParseFields(frame), kolvane::CheckMatches(frame, mode)};
  std::vector<std::uint8_t> out;
  std::chrono::milliseconds delay{0};
  {
    std::lock_guard<std::mutex> hold(lock_);
    // index is the frame count before this frame, so the hook's index also counts frames that were
    // rejected below.
    const std::size_t index = frames_.size();
    frames_.push_back(received);
    const auto& request = received.fields;
    // Frames with a bad check, or with an address that is neither this station nor 255, are
    // recorded but never reach the hook and get no answer.
    if (!received.checkOk) return;
    if (request.address != station_ && request.address != 255) return;
    Reply reply = hook_ ? hook_(request, index) : Reply::Default();
    // Unheard returns before TakePoint and Silent after it, so a silenced request still moves the
    // queue tail.
    if (reply.kind == Reply::Kind::Unheard) return;
    TakePoint(request);
    delay = reply.delay;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> words;
    switch (reply.kind) {
      case Reply::Kind::Silent:
      case Reply::Kind::Unheard: return;
      case Reply::Kind::Raw: out = reply.raw; break;
      case Reply::Kind::Words: words = std::make_pair(reply.word1, reply.word2); break;
      case Reply::Kind::Default: words = DefaultWords(request); break;
    }
    // The answer carries this drive's own station and the request's code and is built in the
    // current check mode, even for a request sent to 255.
    if (words) {
      const auto answer =
          kolvane::BuildFrame(station_, request.code, words->first, words->second, mode);
      out.assign(answer.begin(), answer.end());
    }
  }
  // A Raw reply with no bytes sends nothing.
  if (out.empty()) return;
  // A delayed answer goes out from SendDue on a later poll round; requests that arrive meanwhile
  // are answered as usual.
  if (delay.count() > 0) {
    std::lock_guard<std::mutex> hold(lock_);
    later_.push_back({std::chrono::steady_clock::now() + delay, std::move(out)});
    return;
  }
  (void)!write(master_, out.data(), out.size());
}

// Takes the due answers under the lock and writes them after releasing it, so Set or SetHook in a
// test never waits on a write; due answers go out in the order they were queued.
void FakeDrive::SendDue() {
  std::vector<std::vector<std::uint8_t>> due;
  {
    std::lock_guard<std::mutex> hold(lock_);
    const auto now = std::chrono::steady_clock::now();
    for (auto it = later_.begin(); it != later_.end();) {
      if (it->at <= now) {
        due.push_back(std::move(it->bytes));
        it = later_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const auto& bytes : due) (void)!write(master_, bytes.data(), bytes.size());
}

// Example: code 0x95 with words 313 and 314 gives "95:313/314".
std::string Describe(const kolvane::FrameFields& f) {
  char text[64];
  std::snprintf(text, sizeof text, "%02X:%d/%d", f.code, f.word1, f.word2);
  return text;
}

}  // namespace qlx::test
