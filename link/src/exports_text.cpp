// The text and profile exports of kolvane.h.
#include <cstring>
#include <string>

#include "kolvane.h"
#include "link/src/library_state.h"
#include "platform/profile.h"

using kolvane::Guarded;
using kolvane::State;

namespace {

// Size of the caller's buffer in Translate: the section name is read within it, and the value is
// cut to 511 bytes plus the terminator.
constexpr std::size_t kTranslateBufferSize = 512;

void CopyOut(char* buffer, const std::string& text) {
  // Copies the terminator too, so the buffer must hold text.size() + 1 bytes.
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

void ReadField(kolvane::FieldReader& reader, char* text, int16_t field) {
  if (text == nullptr) return;
  // An empty text takes the next field; a non-empty one with field 0 becomes the new line;
  // otherwise the stored line is advanced by `field` fields, so 2 drops one field and returns the
  // second.
  if (text[0] == '\0') {
    CopyOut(text, reader.Next());
  } else if (field == 0) {
    CopyOut(text, reader.Store(text));
  } else {
    CopyOut(text, reader.Skip(field));
  }
}

std::string ProfilePath(int16_t selector) {
  const kolvane::LibraryState& state = State();
  switch (selector) {
    case 0: return state.firstDirectory + "Message.dai";
    case 1: return state.secondDirectory + "Monitor.dai";
    case 2: return state.secondDirectory + "IOConfig.dai";
    case 3: return state.firstDirectory + "SysConfig.dai";
    default: return {};
  }
}

// Cuts to at most `limit` bytes without splitting a UTF-8 character.
void CutUtf8(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}

}  // namespace

extern "C" {

void ReadSpaceTxt(char* text, int16_t field) {
  Guarded([&] { ReadField(State().spaceReader, text, field); });
}

void ReadCommaTxt(char* text, int16_t field) {
  Guarded([&] { ReadField(State().commaReader, text, field); });
}

void Translate(char* result, const char* key, int16_t fileSelector) {
  if (result == nullptr) return;
  // The same buffer carries the section name in and the value out, so the name is copied before
  // the buffer is cleared.
  const std::string section(result, ::strnlen(result, kTranslateBufferSize));
  result[0] = '\0';
  if (key == nullptr) return;
  Guarded([&] {
    const std::string path = ProfilePath(fileSelector);
    // Any selector other than 0 to 3 leaves the result empty.
    if (path.empty()) return;
    std::string value = qlx::platform::ReadProfileString(path, section, key, "");
    CutUtf8(value, kTranslateBufferSize - 1);
    CopyOut(result, value);
  });
}

void SetPath(const char* firstDirectory, const char* secondDirectory) {
  Guarded([&] {
    // Stored as given; ProfilePath joins the file name on with no separator in between.
    State().firstDirectory = firstDirectory != nullptr ? firstDirectory : "";
    State().secondDirectory = secondDirectory != nullptr ? secondDirectory : "";
  });
}

}  // extern "C"
