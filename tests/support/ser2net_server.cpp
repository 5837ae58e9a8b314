/*
 * Starts a ser2net process that serves a serial device on a free loopback TCP port. FindSer2net
 * searches PATH and then the usual sbin folders. The constructor makes a private temporary folder
 * and tries up to five ports through StartOn. StartOn writes the YAML configuration, spawns the
 * server with its output in a log, and waits until the kernel shows the port listening. Reap stops
 * the process and waits for it; Kill, the destructor and a start that never listens all use it,
 * and the destructor also removes the folder.
 */
#include "tests/support/ser2net_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/hang_limit.h"

// The current environment, passed unchanged to the spawned server.
extern char** environ;

namespace qlx::test {

namespace fs = std::filesystem;

namespace {

// A port of 127.0.0.1 nobody uses at this moment.
std::uint16_t FreePort() {
  // Binding to port 0 lets the kernel pick an unused port, which is read back before the socket
  // closes. The port is free only at that moment, which is why the constructor retries.
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(probe);
  return ntohs(address.sin_port);
}

// True once a socket listens on 127.0.0.1:port (state 0A in /proc/net/tcp). Asking the kernel
// rather than connecting: a connection would make ser2net open the device.
bool Listening(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char wanted[32];
  // Matches the local-address column as hex address and port; for port 2000 the wanted text is
  // 0100007F:07D0.
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    // The first four columns are the slot, local address, remote address and state; state 0A is
    // the listening state.
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A") return true;
  }
  return false;
}

}  // namespace

std::string FindSer2net() {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream list(path);
    for (std::string folder; std::getline(list, folder, ':');) folders.push_back(folder);
  }
  // The sbin folders come after PATH, so a ser2net found on PATH wins.
  folders.insert(folders.end(), {"/usr/sbin", "/usr/local/sbin", "/sbin"});
  for (const std::string& folder : folders) {
    const fs::path candidate = fs::path(folder) / "ser2net";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  // Empty when no folder holds an executable ser2net; the constructor treats that as not
  // installed.
  return {};
}

Ser2netServer::Ser2netServer(const std::string& device, bool charDelay) {
  const std::string program = FindSer2net();
  if (program.empty()) {
    throw std::runtime_error("ser2net is not installed (scripts/setup installs Debian's ser2net)");
  }
  // The process id plus a clock reading keep the folders of concurrent test processes, and of
  // successive servers in one process, apart.
  folder_ = fs::temp_directory_path() /
            ("qlx-ser2net-" + std::to_string(::getpid()) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(folder_);
  // Another program may take the free port before ser2net binds it: then try another.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Each attempt asks for a fresh port; the first that listens returns with pid_ and port_ set.
    if (StartOn(program, device, FreePort(), charDelay)) return;
  }
  // The log is read before the folder is removed, so the error carries what ser2net wrote.
  const std::string log = Log();
  fs::remove_all(folder_);
  throw std::runtime_error("ser2net did not start listening: " + log);
}

bool Ser2netServer::StartOn(const std::string& program, const std::string& device,
                            std::uint16_t port, bool charDelay) {
  const fs::path config = folder_ / "ser2net.yaml";
  {
    // The inner scope closes the file, so the whole configuration is on disk before ser2net reads
    // it.
    std::ofstream yaml(config);
    // One connection joins the loopback port to the device at 115200 baud, no parity, 8 data bits
    // and 1 stop bit.
    yaml << "%YAML 1.1\n---\n"
         << "connection: &qlx\n"
         << "  accepter: tcp,127.0.0.1," << port << "\n"
         << "  connector: serialdev," << device << ",115200n81,local\n"
         << "  options:\n"
         << "    kickolduser: false\n"
         << "    chardelay: " << (charDelay ? "true" : "false") << "\n";
  }
  const std::string log = (folder_ / "ser2net.log").string();
  // -n: in the foreground, so the process id is the server's; -u: no UUCP lock files in /var.
  std::vector<std::string> args{
      program, "-n", "-u", "-c", config.string(), "-P", (folder_ / "ser2net.pid").string()};
  std::vector<char*> argv;
  // argv points into args, which must outlive the spawn call; the array ends with a null pointer
  // as posix_spawn requires.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin reads from /dev/null, stdout appends to the log, and stderr is made a copy of stdout, so
  // both streams land in the same file.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn leaves no child, so pid_ is cleared and Reap will not signal a stale id.
  if (spawned != 0) {
    pid_ = -1;
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Listening(port)) {
      port_ = port;
      return true;
    }
    int status = 0;
    // A server that exits before listening, for example because the port was taken, is reaped here
    // and counts as a failed attempt.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Still not listening at the hang limit: the process is killed and the attempt fails.
  Reap(SIGKILL);
  return false;
}

// Stops the server with SIGTERM first. The error_code form of remove_all keeps a failed cleanup
// from throwing out of the destructor.
Ser2netServer::~Ser2netServer() {
  Reap(SIGTERM);
  std::error_code error;
  fs::remove_all(folder_, error);
}

// Meaningful only after a successful start, since port_ is set only then.
std::string Ser2netServer::Url() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

void Ser2netServer::Kill() { Reap(SIGKILL); }

// Does nothing when no server runs. Otherwise it sends the signal and polls for the exit every 5
// ms; after 3 seconds it sends SIGKILL and waits with no limit. pid_ is then cleared, so a second
// call does nothing.
void Ser2netServer::Reap(int signal) {
  if (pid_ <= 0) return;
  ::kill(pid_, signal);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
}

// The whole log as one string, read fresh on each call.
std::string Ser2netServer::Log() const {
  std::ifstream in(folder_ / "ser2net.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qlx::test
