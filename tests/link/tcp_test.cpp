// A line behind a network serial server: OpenComTcp against a TCP peer on 127.0.0.1 that plays
// the server with the drive behind it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "tests/link/library_fixture.h"
#include "tests/link/pty_peer.h"

namespace {

using kolvane_test::Bytes;
using kolvane_test::Frame;

// A listening socket on a free port of 127.0.0.1 and the one connection it accepts.
class TcpPeer {
 public:
  explicit TcpPeer(int receiveBuffer = 0) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A small window fills quickly when this end stops reading.
    if (receiveBuffer > 0) {
      ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener_, 4), 0);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~TcpPeer() {
    Hangup();
    ::close(listener_);
  }

  std::uint16_t Port() const { return port_; }

  // Takes the connection the library made (it is complete once OpenComTcp returned).
  bool Accept() {
    pollfd watch{listener_, POLLIN, 0};
    if (::poll(&watch, 1, 2000) != 1) return false;
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
  }

  Bytes Read(std::size_t count) const {
    Bytes bytes;
    while (bytes.size() < count) {
      pollfd watch{connection_, POLLIN, 0};
      if (::poll(&watch, 1, 2000) != 1) break;
      std::uint8_t buffer[64];
      const ssize_t n =
          ::recv(connection_, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
  }

  void Write(const Bytes& bytes) const {
    ASSERT_EQ(::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  // True when the library's end has shut the connection: everything it sent is read, then the
  // end of the stream.
  bool SeesEndOfStream() const {
    std::uint8_t buffer[4096];
    for (;;) {
      pollfd watch{connection_, POLLIN, 0};
      if (::poll(&watch, 1, 2000) != 1) return false;
      const ssize_t n = ::recv(connection_, buffer, sizeof buffer, 0);
      if (n == 0) return true;
      if (n < 0) return errno == ECONNRESET;
    }
  }

  // Text from the server, as ser2net's messages; the library's end may be gone already.
  void Say(const std::string& text) const {
    (void)!::send(connection_, text.data(), text.size(), MSG_NOSIGNAL);
  }

  // The server goes away, as when ser2net is stopped.
  void Hangup() {
    if (connection_ >= 0) ::close(connection_);
    connection_ = -1;
  }

 private:
  int listener_ = -1;
  int connection_ = -1;
  std::uint16_t port_ = 0;
};

class TcpLineTest : public LibraryTest {};

TEST_F(TcpLineTest, FramesGoBothWaysAsOnALocalPort) {
  // A name resolves too; "localhost" may first name ::1, where nobody listens: the next address
  // is tried.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    TcpPeer peer;
    ASSERT_EQ(OpenComTcp(host, peer.Port()), 1) << host;
    EXPECT_EQ(IsOpenCom(), 1);
    ASSERT_TRUE(peer.Accept());

    ASSERT_EQ(SendData(3, 0x95, 313, 314, 0), 1);
    EXPECT_EQ(peer.Read(8), Frame(3, 0x95, 313, 314, 0));

    // An answer with two stray bytes after it: the block is taken, the rest discarded.
    Bytes answer = Frame(3, 0x95, 10, 20, 0);
    answer.insert(answer.end(), {0xAA, 0xBB});
    peer.Write(answer);
    std::uint16_t word1 = 0, word2 = 0;
    ASSERT_EQ(RecivedData(3, 0x95, &word1, &word2, 0), 1);
    EXPECT_EQ(word1, 10);
    EXPECT_EQ(word2, 20);
    std::uint8_t rest[8];
    EXPECT_EQ(ReadComWithin(rest, sizeof rest, 50), 0) << "the stray bytes went with the read";

    // ReadComWithin keeps what it did not take, and reads across writes.
    peer.Write(Frame(3, 0x0E, 0, 0, 1));
    std::uint8_t head[3];
    std::uint8_t tail[5];
    ASSERT_EQ(ReadComWithin(head, sizeof head, 1000), 3);
    ASSERT_EQ(ReadComWithin(tail, sizeof tail, 1000), 5);
    Bytes both(head, head + 3);
    both.insert(both.end(), tail, tail + 5);
    EXPECT_EQ(both, Frame(3, 0x0E, 0, 0, 1));

    // Nothing comes: a time-out, not a failure.
    std::uint32_t count = 99;
    std::uint8_t block[8];
    EXPECT_EQ(ReadCom(block, &count), 1);
    EXPECT_EQ(count, 0u);
    CloseCom();
    EXPECT_EQ(IsOpenCom(), 0);
    EXPECT_TRUE(peer.SeesEndOfStream()) << "closing ends the connection";
  }
}

TEST_F(TcpLineTest, ConnectionsThatCannotBeMadeFailWithNoPortOpen) {
  std::uint16_t unusedPort = 0;
  {
    const TcpPeer gone;  // its port is free again once it is gone
    unusedPort = gone.Port();
  }
  const TcpPeer live;
  struct Case {
    const char* host;
    std::uint16_t port;
    KolvaneError reason;
    std::string message;
  };
  const std::string refusing = "127.0.0.1:" + std::to_string(unusedPort);
  const Case cases[] = {
      {nullptr, 4000, KOLVANE_ERR_BAD_ARGUMENT, "no host given"},
      {"", 4000, KOLVANE_ERR_BAD_ARGUMENT, "no host given"},
      {"127.0.0.1", 0, KOLVANE_ERR_BAD_ARGUMENT, "127.0.0.1:0: TCP port 0 is no port"},
      // Where the machine has no resolver to ask, the resolver says that instead.
      {"no-such-host.invalid", 4000, KOLVANE_ERR_HOST_UNKNOWN,
       "no-such-host.invalid:4000: unknown host ("},
      {"127.0.0.1", unusedPort, KOLVANE_ERR_CONNECTION_REFUSED,
       refusing + ": connection refused: no server listens on that port"},
      // A host is a name, never a command.
      {"127.0.0.1 ; true", 4000, KOLVANE_ERR_HOST_UNKNOWN, "127.0.0.1 ; true:4000: unknown host"},
  };
  kolvane_test::Pty pty;
  for (const Case& c : cases) {
    ASSERT_EQ(OpenComPath(pty.Path().c_str(), 115200, 8, 0, 0), 1);
    EXPECT_EQ(OpenComTcp(c.host, c.port), 0) << (c.host ? c.host : "NULL") << ":" << c.port;
    EXPECT_EQ(IsOpenCom(), 0) << "the old port is closed, the new one did not open";
    EXPECT_EQ(LastComError(), c.reason) << LastComErrorMessage();
    EXPECT_EQ(std::string(LastComErrorMessage()).find(c.message), 0u) << LastComErrorMessage();
  }
  ExitLib();
  EXPECT_EQ(OpenComTcp("127.0.0.1", live.Port()), 0) << "before InitLib";
  EXPECT_EQ(LastComError(), KOLVANE_ERR_NOT_INITIALISED);
}

// ser2net, when its line has a client already, takes a second connection only to say so and
// close it. Such a server is busy, not a line with a drive that never answers.
TEST_F(TcpLineTest, AServerThatClosesAtOnceIsBusy) {
  TcpPeer peer;
  // The server's reply races the library's watch of the new connection; a scheduler that holds
  // the server back past that watch gets another try.
  int refused = 0;
  for (int attempt = 0; attempt < 3 && refused == 0; ++attempt) {
    std::thread server([&peer] {
      if (!peer.Accept()) return;
      peer.Say("Port already in use\r\n");
      peer.Hangup();
    });
    errno = 0;
    const int opened = OpenComTcp("127.0.0.1", peer.Port());
    const int error = errno;
    server.join();
    if (opened == 1) {
      CloseCom();
      continue;
    }
    ++refused;
    EXPECT_EQ(error, EBUSY);
    EXPECT_EQ(IsOpenCom(), 0);
    EXPECT_EQ(LastComError(), KOLVANE_ERR_SERVER_CLOSED);
    EXPECT_EQ(std::string(LastComErrorMessage()),
              "127.0.0.1:" + std::to_string(peer.Port()) +
                  ": the server closed the connection at once: its line is in use by another "
                  "client");
  }
  EXPECT_EQ(refused, 1);

  // A server that greets and stays is an ordinary line.
  std::thread greeter([&peer] {
    if (peer.Accept()) peer.Say("welcome\r\n");
  });
  EXPECT_EQ(OpenComTcp("127.0.0.1", peer.Port()), 1);
  greeter.join();
  EXPECT_EQ(IsOpenCom(), 1);
  EXPECT_EQ(LastComError(), KOLVANE_OK);
}

TEST_F(TcpLineTest, AClosedConnectionFailsEveryReadAndWrite) {
  TcpPeer peer;
  ASSERT_EQ(OpenComTcp("127.0.0.1", peer.Port()), 1);
  ASSERT_TRUE(peer.Accept());
  peer.Hangup();

  // A read that waited for its time-out would return 0 after a minute; the end of the stream
  // fails it at once.
  const std::string lost = "127.0.0.1:" + std::to_string(peer.Port()) +
                           ": the connection was closed or lost: the server stopped, or the "
                           "network failed";
  std::uint8_t buffer[8];
  EXPECT_EQ(ReadComWithin(buffer, sizeof buffer, 60000), -1);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_PORT_LOST);
  EXPECT_EQ(std::string(LastComErrorMessage()), lost);
  std::uint32_t count = 0;
  EXPECT_EQ(ReadCom(buffer, &count), 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_PORT_LOST);
  std::uint16_t word1 = 0, word2 = 0;
  EXPECT_EQ(RecivedData(1, 0x0E, &word1, &word2, 0), 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_PORT_LOST);
  // Writing into the closed connection fails (the first write may still be accepted by the
  // socket; the reset it draws fails the next) and never raises SIGPIPE.
  int failures = 0;
  for (int i = 0; i < 5; ++i) {
    if (SendData(1, 0x0E, 0, 0, 0) == 1) continue;
    ++failures;
    EXPECT_EQ(LastComError(), KOLVANE_ERR_PORT_LOST);
    EXPECT_EQ(std::string(LastComErrorMessage()).find(lost), 0u) << LastComErrorMessage();
  }
  EXPECT_GE(failures, 4);
  EXPECT_EQ(IsOpenCom(), 1) << "still open until CloseCom, as an unplugged device is";
}

TEST_F(TcpLineTest, AWriteThatCannotLeaveEndsTheConnectionInsteadOfHanging) {
  // The server stops taking bytes: its window fills. A write whose bytes cannot leave within
  // the write time-out fails, and the connection is reset, so that what it still held never
  // reaches the line later.
  TcpPeer peer(/*receiveBuffer=*/1024);
  ASSERT_EQ(OpenComTcp("127.0.0.1", peer.Port()), 1);
  ASSERT_TRUE(peer.Accept());
  int written = 0;
  while (written < 1'000'000 && SendData(1, 0x7A, 1, 2, 0) == 1) ++written;
  ASSERT_LT(written, 1'000'000) << "the writes never failed";
  EXPECT_GT(written, 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_TIMED_OUT) << LastComErrorMessage();
  EXPECT_EQ(SendData(1, 0x7A, 1, 2, 0), 0) << "the connection is gone";
  EXPECT_EQ(LastComError(), KOLVANE_ERR_PORT_LOST) << LastComErrorMessage();
  std::uint8_t buffer[8];
  EXPECT_EQ(ReadComWithin(buffer, sizeof buffer, 0), -1);
  EXPECT_TRUE(peer.SeesEndOfStream());
}

}  // namespace
