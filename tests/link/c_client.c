/*
 * A plain C client of libkolvane: sends a probe frame to a drive played by a thread on the
 * master side of a pseudo-terminal and reads the drive's answer back, and reads why a call
 * failed.
 */
#define _DEFAULT_SOURCE

#include <pthread.h>
#include <pty.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "kolvane.h"

static const uint8_t kProbe[8] = {0x01, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x68, 0x0B};
static const uint8_t kAnswer[8] = {0x01, 0x95, 0x01, 0x39, 0x01, 0x3A, 0x5D, 0xA5};

static int master_fd = -1;
static int drive_saw_probe = 0;

static void* drive(void* unused) {
  uint8_t request[8];
  size_t got = 0;
  (void)unused;
  while (got < sizeof request) {
    ssize_t n = read(master_fd, request + got, sizeof request - got);
    if (n <= 0) return NULL;
    got += (size_t)n;
  }
  drive_saw_probe = memcmp(request, kProbe, sizeof kProbe) == 0;
  if (write(master_fd, kAnswer, sizeof kAnswer) != (ssize_t)sizeof kAnswer) return NULL;
  return NULL;
}

#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      return 1;                                                               \
    }                                                                         \
  } while (0)

int main(void) {
  int slave_fd = -1;
  char slave_path[256];
  struct termios raw;
  pthread_t drive_thread;
  uint16_t word1 = 0, word2 = 0;

  CHECK(openpty(&master_fd, &slave_fd, slave_path, NULL, NULL) == 0);
  CHECK(tcgetattr(master_fd, &raw) == 0);
  cfmakeraw(&raw);
  CHECK(tcsetattr(master_fd, TCSANOW, &raw) == 0);

  InitLib();
  /* A failed open says why, in a code and a line of text. */
  CHECK(OpenComPath("/nonexistent/ttyX", 115200, 8, 0, 0) == 0);
  CHECK(LastComError() == KOLVANE_ERR_NO_DEVICE);
  CHECK(strcmp(LastComErrorMessage(),
               "/nonexistent/ttyX: no such device (No such file or directory)") == 0);
  CHECK(OpenComPath(slave_path, 115200, 8, 0, 0) == 1);
  CHECK(LastComError() == KOLVANE_OK && LastComErrorMessage()[0] == '\0');
  CHECK(IsOpenCom() == 1);
  /* The answer is certain to come; generous time-outs leave its moment to the scheduler. */
  CHECK(SetTimeCont(1000, 5, 2000, 5, 20) == 1);

  CHECK(pthread_create(&drive_thread, NULL, drive, NULL) == 0);
  CHECK(SendData(1, 0x0E, 0, 0, 0) == 1);
  CHECK(RecivedData(1, 0x0E, &word1, &word2, 0) == 1);
  pthread_join(drive_thread, NULL);

  CHECK(drive_saw_probe);
  CHECK(word1 == 0x0139 && word2 == 0x013A);
  CHECK(ParityCheck() == 1);

  /* The drive end goes away: the next read fails, and the reason says the port is lost. */
  close(master_fd);
  CHECK(SendData(1, 0x0E, 0, 0, 0) == 0 || RecivedData(1, 0x0E, &word1, &word2, 0) == 0);
  CHECK(LastComError() == KOLVANE_ERR_PORT_LOST);

  CloseCom();
  CHECK(IsOpenCom() == 0);
  CHECK(LastComError() == KOLVANE_ERR_PORT_LOST); /* closing leaves the record alone */
  ExitLib();
  close(slave_fd);
  printf("C client exchanged a frame with the drive on %s\n", slave_path);
  return 0;
}
