/*
 * Turns SIGINT and SIGTERM into closing a window from the Qt event loop. The handler writes one
 * byte into a nonblocking pipe, a QSocketNotifier on the read end calls OnSignal, and OnSignal
 * empties the pipe and closes the window. The handler and the object share the pipe through a
 * file-level array.
 */
#include "console/app/signal_closer.h"

#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace qlx::app {

namespace {

int wakePipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signalNumber) {
  // Only write is called in the handler, and errno is restored so the interrupted code sees its
  // own value.
  const int savedErrno = errno;
  const char byte = static_cast<char>(signalNumber);
  [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

void Install(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

SignalCloser::SignalCloser(QWidget* window, QObject* parent) : QObject(parent), window_(window) {
  // If the pipe cannot be made, no handler is installed and both signals keep their default
  // action.
  if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SignalCloser::OnSignal);
  // SA_RESETHAND: a second Ctrl+C gets the default action, for a program that no longer
  // reacts.
  Install(OnTerminationSignal, SA_RESTART | SA_RESETHAND);
}

SignalCloser::~SignalCloser() {
  if (!notifier_) return;
  Install(SIG_DFL, 0);
  delete notifier_;
  ::close(wakePipe[0]);
  ::close(wakePipe[1]);
  wakePipe[0] = wakePipe[1] = -1;
}

void SignalCloser::OnSignal() {
  char bytes[16];
  // Reads until the nonblocking pipe is empty, so several queued signals lead to one close.
  while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
  if (window_) window_->close();
}

}  // namespace qlx::app
