// What the library keeps between calls: the port object, the open line, and the text helpers'
// directories and field readers. Callers serialise all calls, so there is no lock.
#pragma once

#include <memory>
#include <string>

#include "link/src/com_port.h"
#include "link/src/field_reader.h"
#include "link/src/serial_line.h"

namespace kolvane {

struct LibraryState {
  std::unique_ptr<ComPort> port;  // null before InitLib and after ExitLib
  SerialLine line;                // stays open across ExitLib
  std::string firstDirectory;
  std::string secondDirectory;
  FieldReader spaceReader{' ', false};
  FieldReader commaReader{',', true};
};

LibraryState& State();

// Runs an export's body; an exception (out of memory) must not cross the C interface.
template <typename Result, typename Body>
Result Guarded(Result onFailure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return onFailure;
  }
}

template <typename Body>
void Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace kolvane
