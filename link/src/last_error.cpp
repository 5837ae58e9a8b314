#include "link/src/last_error.h"

#include <netdb.h>

#include <algorithm>
#include <cstring>

namespace kolvane {
namespace {

constexpr std::size_t kMessageSize = 512;  // kolvane.h promises at most 511 bytes
// A longer path is cut, so that the reason after it still fits.
constexpr std::size_t kSubjectBytes = 256;

// Trivially destructible, so a thread's record needs no clean-up when the thread ends.
thread_local KolvaneError lastReason = KOLVANE_OK;
thread_local char lastMessage[kMessageSize] = "";

// Writes one line into the record, whatever the caller's texts hold.
class MessageLine {
 public:
  MessageLine() { lastMessage[0] = '\0'; }

  // Appends at most `limit` bytes of `text`, cut at a character boundary (with "..." when cut),
  // control characters replaced by '?': a path or host name must not start a line of its own in
  // whatever log the caller writes the message to.
  void Append(std::string_view text, std::size_t limit = kMessageSize) {
    const std::size_t room = kMessageSize - 1 - length_;
    std::size_t take = std::min({text.size(), limit, room});
    const bool cut = take < text.size();
    while (cut && take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80) --take;
    for (std::size_t i = 0; i < take; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      lastMessage[length_++] = c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    if (cut && limit < text.size()) Append("...");
    lastMessage[length_] = '\0';
  }

 private:
  std::size_t length_ = 0;
};

const char* SystemText(const PortStatus& status) {
  if (status.resolverError != 0) return ::gai_strerror(status.resolverError);
  if (status.systemError == 0) return nullptr;
  const char* text = ::strerrordesc_np(status.systemError);  // English, whatever the locale
  return text != nullptr ? text : "unknown system error";
}

}  // namespace

void RecordOutcome(const PortStatus& status, std::string_view subject) {
  lastReason = status.reason;
  MessageLine line;
  if (status.Ok()) return;
  if (!subject.empty()) {
    line.Append(subject, kSubjectBytes);
    line.Append(": ");
  }
  line.Append(status.what);
  if (const char* system = SystemText(status)) {
    line.Append(" (");
    line.Append(system);
    line.Append(")");
  }
}

KolvaneError LastReason() { return lastReason; }

const char* LastMessage() { return lastMessage; }

}  // namespace kolvane
