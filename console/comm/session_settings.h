// What a console session (the windows, or one qlxctl run) talks to the drives with: the station
// single-drive operations address, how points go into a queue and how the feed keeps it
// filled. The session owns them; each job on the line runs with a copy taken when it was asked.
#pragma once

#include <cstdint>

namespace qlx {

// How the feed keeps a queue filled: the one-point step, or as many points as there is room.
enum class FeedMode { Exact, Fast };

struct SessionSettings {
  // Station that single-drive windows talk to; its low 8 bits go on the wire. 255 reaches all.
  std::int32_t driveAddress = 1;
  // 1 one 0x7A request per point, 2 the 0x7C + 0x7D pair.
  int queueWriteMode = 1;
  // Fast feed, or the one-point step ("快速送点" / "逐点送点").
  FeedMode feed = FeedMode::Fast;

  std::uint8_t DriveAddressByte() const { return static_cast<std::uint8_t>(driveAddress & 0xFF); }
};

}  // namespace qlx
