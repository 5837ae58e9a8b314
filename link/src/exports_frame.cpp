// The frame exports of kolvane.h.
#include "kolvane.h"
#include "link/codec/link_frame.h"
#include "link/src/last_error.h"
#include "link/src/library_state.h"
#include "link/src/port_ops.h"

using kolvane::Failed;
using kolvane::RecordOutcome;
using kolvane::State;

extern "C" {

int SendData(uint8_t address, uint8_t code, uint16_t word1, uint16_t word2, int16_t checkMode) {
  const kolvane::FrameBytes frame = kolvane::BuildFrame(address, code, word1, word2, checkMode);
  return kolvane::WriteBlock(frame.data());
}

// The address and code are not compared with the answer; only the byte count and the check bytes
// decide the result.
int RecivedData(uint8_t /*address*/, uint8_t /*code*/, uint16_t* word1, uint16_t* word2,
                int16_t checkMode) {
  kolvane::LibraryState& state = State();
  if (word1 == nullptr || word2 == nullptr) {
    RecordOutcome(Failed(KOLVANE_ERR_BAD_ARGUMENT, "a word pointer is NULL"));
    return 0;
  }
  if (!state.port) {
    RecordOutcome(Failed(KOLVANE_ERR_NOT_INITIALISED, "InitLib() has not been called"));
    return 0;
  }

  kolvane::FrameBytes frame{};
  uint32_t count = 0;
  const int readOk = kolvane::ReadBlock(frame.data(), count);
  // The record describes whatever came, also a short or failed read (missing bytes are zero).
  state.port->receivedCheck = {frame[6], frame[7]};
  // Stored before any failure check, so ParityCheck describes this read even when this call
  // returns 0.
  state.port->computedCheck = kolvane::ComputeCheck(frame.data(), checkMode);
  if (!readOk) return 0;  // ReadBlock recorded why
  // A read that succeeded but brought fewer bytes, e.g. 5, counts as a time-out; 0 bytes gets its
  // own message.
  if (count < kolvane::kFrameSize) {
    RecordOutcome(
        Failed(KOLVANE_ERR_TIMED_OUT, count == 0 ? "no answer within the read time-out"
                                                 : "an incomplete answer (fewer than 8 bytes) "
                                                   "within the read time-out"),
        state.line.Name());
    return 0;
  }
  // Tested after the length, so a short answer is reported as a time-out, never as a bad check.
  if (!kolvane::CheckMatches(frame, checkMode)) {
    RecordOutcome(Failed(KOLVANE_ERR_BAD_CHECK, "the answer's check bytes are wrong"),
                  state.line.Name());
    return 0;
  }

  // The words are written only on success; on every failure path the caller's values stay as they
  // were.
  const kolvane::FrameFields fields = kolvane::ParseFields(frame);
  *word1 = fields.word1;
  *word2 = fields.word2;
  return 1;
}

int ParityCheck(void) {
  const kolvane::LibraryState& state = State();
  if (!state.port) return 0;
  // Gives 0 before InitLib; otherwise it compares the pair stored by the latest RecivedData,
  // whatever that call returned.
  return state.port->receivedCheck == state.port->computedCheck ? 1 : 0;
}

}  // extern "C"
