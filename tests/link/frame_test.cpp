// Frames on the line: what SendData puts there and what RecivedData accepts from it.
#include <cstring>

#include "link/codec/link_frame.h"
#include "tests/link/library_fixture.h"
#include "tests/link/pty_peer.h"

namespace {

using kolvane_test::Bytes;
using kolvane_test::Hex;
using kolvane_test::Peer;
using kolvane_test::Pty;

// "123456789" is the customary check input for CRC variants; the expected value pins which CRC-16
// the frame code computes.
TEST(Crc16Modbus, CheckValue) {
  const char* text = "123456789";
  EXPECT_EQ(kolvane::Crc16Modbus(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)),
            0x4B37);
}

class FrameTest : public LibraryTest {
 protected:
  // pty_ is built with the fixture, before SetUp runs, so its path already exists; every frame
  // test starts with the port open on it.
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  }
  Pty pty_;
};

TEST_F(FrameTest, SendDataPutsExactBytesOnLine) {
  struct Case {
    std::uint8_t address, code;
    std::uint16_t word1, word2;
    std::int16_t mode;
    Bytes expected;
  };
  // Rows mostly come in pairs with the same fields, mode 0 and then a nonzero mode; only the last
  // two bytes of the frame differ between them.
  const Case cases[] = {
      {1, 0x0E, 0, 0, 0, {0x01, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x68, 0x0B}},
      {1, 0x0E, 0, 0, 1, {0x01, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0E}},
      {1, 0x95, 313, 314, 0, {0x01, 0x95, 0x01, 0x39, 0x01, 0x3A, 0x5D, 0xA5}},
      {1, 0x95, 313, 314, 1, {0x01, 0x95, 0x01, 0x39, 0x01, 0x3A, 0x01, 0x96}},
      {1, 0x96, 52, 1, 0, {0x01, 0x96, 0x00, 0x34, 0x00, 0x01, 0xC9, 0xD9}},
      {1, 0x96, 52, 1, 1, {0x01, 0x96, 0x00, 0x34, 0x00, 0x01, 0x01, 0xA3}},
      {255, 0x3B, 0, 0, 1, {0xFF, 0x3B, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x3B}},
      // Every nonzero mode is the XOR pair.
      {1, 0x96, 52, 1, 2, {0x01, 0x96, 0x00, 0x34, 0x00, 0x01, 0x01, 0xA3}},
      {1, 0x96, 52, 1, -1, {0x01, 0x96, 0x00, 0x34, 0x00, 0x01, 0x01, 0xA3}},
      {1, 0x96, 52, 1, -32768, {0x01, 0x96, 0x00, 0x34, 0x00, 0x01, 0x01, 0xA3}},
  };
  // Exactly eight bytes are read per send, so a frame of another length shows up as a mismatch in
  // this row or the next.
  for (const Case& c : cases) {
    EXPECT_EQ(SendData(c.address, c.code, c.word1, c.word2, c.mode), 1);
    EXPECT_EQ(Hex(pty_.Read(8)), Hex(c.expected)) << "mode " << c.mode;
  }
  // After the last frame nothing may remain on the line.
  EXPECT_TRUE(pty_.ReadAvailable().empty());
}

TEST_F(FrameTest, RecivedDataJudgesAnswers) {
  struct Case {
    const char* what;
    std::int16_t mode;
    Bytes answer;
    int result;
    int parity;
  };
  // `parity` is what ParityCheck reports afterwards; it can be 1 while `result` is 0, as in the
  // seven-byte rows, so the two are checked apart.
  const Case cases[] = {
      {"crc good", 0, {0x01, 0x95, 0x01, 0x39, 0x01, 0x3A, 0x5D, 0xA5}, 1, 1},
      {"crc swapped check", 0, {0x01, 0x95, 0x01, 0x39, 0x01, 0x3A, 0xA5, 0x5D}, 0, 0},
      {"crc seven bytes", 0, {0x01, 0x95, 0x01, 0x39, 0x01, 0x3A, 0x5D}, 0, 0},
      // CRC 0x00CC: the missing eighth byte would be zero, so the check looks right.
      {"crc seven bytes, check looks right", 0, {0x01, 0x95, 0x00, 0x4C, 0x00, 0x00, 0xCC}, 0, 1},
      {"crc nothing", 0, {}, 0, 0},
      {"xor good", 1, {0x01, 0x95, 0x01, 0x39, 0x01, 0x3A, 0x01, 0x96}, 1, 1},
      {"xor other nonzero mode", -1, {0x01, 0x95, 0x01, 0x39, 0x01, 0x3A, 0x01, 0x96}, 1, 1},
      {"xor swapped check", 1, {0x01, 0x95, 0x01, 0x39, 0x01, 0x3A, 0x96, 0x01}, 0, 0},
      {"xor seven bytes, check looks right", 1, {0x01, 0x0E, 0x00, 0x0E, 0x00, 0x00, 0x01}, 0, 1},
      {"xor nothing: zeros match", 1, {}, 0, 1},
      {"crc frame read as xor", 1, {0x01, 0x95, 0x01, 0x39, 0x01, 0x3A, 0x5D, 0xA5}, 0, 0},
      // Address and code are the caller's business.
      {"other station and code", 0, kolvane_test::Frame(0x07, 0x33, 0x0139, 0x013A, 0), 1, 1},
  };
  for (const Case& c : cases) {
    // Each answer is put on the line before the call, so RecivedData finds it already waiting.
    pty_.Deliver(c.answer);
    // Sentinel values show whether a call touched the outputs: a failed call must leave them as
    // they are.
    std::uint16_t word1 = 0xDEAD;
    std::uint16_t word2 = 0xBEEF;
    // Every row asks station 1 and code 0x95; the last row answers with another station and code
    // and is still accepted.
    EXPECT_EQ(RecivedData(1, 0x95, &word1, &word2, c.mode), c.result) << c.what;
    EXPECT_EQ(ParityCheck(), c.parity) << c.what;
    EXPECT_EQ(word1, c.result ? 0x0139 : 0xDEAD) << c.what;
    EXPECT_EQ(word2, c.result ? 0x013A : 0xBEEF) << c.what;
  }
}

// A fresh library reports 1 before any answer has been judged.
TEST_F(FrameTest, ParityCheckStartsTrueAndFollowsLastAnswer) {
  EXPECT_EQ(ParityCheck(), 1);
  pty_.Deliver({0x01, 0x95, 0x01, 0x39, 0x01, 0x3A, 0xA5, 0x5D});
  std::uint16_t word1 = 0, word2 = 0;
  EXPECT_EQ(RecivedData(1, 0x95, &word1, &word2, 0), 0);
  EXPECT_EQ(ParityCheck(), 0);
  // The record survives closing and reopening the port, not a new port object.
  CloseCom();
  EXPECT_EQ(ParityCheck(), 0);
  // InitLib makes a new port object, and with it the record goes back to 1.
  InitLib();
  EXPECT_EQ(ParityCheck(), 1);
}

TEST_F(FrameTest, ExtraBytesAfterAnAnswerAreDiscarded) {
  // Two complete answers sent back to back; only the first belongs to the call.
  Bytes twoAnswers = kolvane_test::Frame(1, 0x95, 1, 2, 0);
  const Bytes late = kolvane_test::Frame(1, 0x95, 3, 4, 0);
  twoAnswers.insert(twoAnswers.end(), late.begin(), late.end());
  pty_.Deliver(twoAnswers);

  std::uint16_t word1 = 0, word2 = 0;
  ASSERT_EQ(RecivedData(1, 0x95, &word1, &word2, 0), 1);
  EXPECT_EQ(word1, 1);
  EXPECT_EQ(word2, 2);
  // The second frame was thrown away with the first answer, so there is nothing left to receive,
  // and the failed call leaves word1 alone.
  EXPECT_EQ(RecivedData(1, 0x95, &word1, &word2, 0), 0);
  EXPECT_EQ(word1, 1);
}

TEST_F(FrameTest, RequestAndAnswerWithScriptedDrive) {
  // A drive that answers every register read with the register numbers plus one.
  Peer drive([this] {
    // The drive serves at most 50 requests, as many as the loop below sends, and stops early when
    // a read yields fewer than eight bytes.
    for (int i = 0; i < 50; ++i) {
      const Bytes request = pty_.Read(8);
      if (request.size() != 8) return;
      // The request is copied into a FrameBytes so ParseFields can split it into address, code and
      // the two words.
      kolvane::FrameBytes frame{};
      std::copy(request.begin(), request.end(), frame.begin());
      const auto fields = kolvane::ParseFields(frame);
      // The answer echoes address and code and always uses mode 0 framing, matching the mode 0
      // calls below.
      pty_.Write(kolvane_test::Frame(fields.address, fields.code,
                                     static_cast<std::uint16_t>(fields.word1 + 1),
                                     static_cast<std::uint16_t>(fields.word2 + 1), 0));
    }
  });
  // Time-outs that only catch a hang: the answer is certain to come, its moment is up to the
  // scheduler.
  const auto patient = static_cast<std::uint32_t>(kolvane_test::kHangLimit.count());
  ASSERT_EQ(SetTimeCont(patient, 5, patient, 5, 20), 1);
  // Each round sends word1 = i and word2 = 1000 + i; for i = 7 the drive answers 8 and 1008.
  for (std::uint16_t i = 0; i < 50; ++i) {
    ASSERT_EQ(SendData(3, 0x95, i, static_cast<std::uint16_t>(1000 + i), 0), 1);
    std::uint16_t word1 = 0, word2 = 0;
    ASSERT_EQ(RecivedData(3, 0x95, &word1, &word2, 0), 1) << i;
    EXPECT_EQ(word1, i + 1);
    EXPECT_EQ(word2, 1001 + i);
  }
}

}  // namespace
