// Helper for the exclusive-open test: opens the device given as argument through the library
// from a separate process. Exit status 0 when the open worked, 1 when it failed.
#include "kolvane.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  InitLib();
  const int opened = OpenComPath(argv[1], 115200, 8, 0, 0);
  CloseCom();
  ExitLib();
  return opened == 1 ? 0 : 1;
}
