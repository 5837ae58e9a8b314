/*
 * A C program as a user of the installed library writes it: built with
 * `cc kolvane_user.c $(pkg-config --cflags --libs kolvane)`, it calls into libkolvane.
 */
#include <stdio.h>
#include <string.h>

#include <kolvane.h>

int main(void) {
  char line[64] = "alpha beta";
  char field[64] = "";
  int ok;

  InitLib();
  ReadSpaceTxt(line, 0);
  ReadSpaceTxt(field, 0);
  ok = IsOpenCom() == 0 && OpenComPath("/nonexistent/tty", 115200, 8, 0, 0) == 0 &&
       LastComError() == KOLVANE_ERR_NO_DEVICE &&
       strncmp(LastComErrorMessage(), "/nonexistent/tty: ", 18) == 0 && strcmp(field, "alpha") == 0;
  ExitLib();
  if (!ok) {
    fprintf(stderr, "kolvane_user: the library did not answer as documented\n");
    return 1;
  }
  puts("kolvane_user: libkolvane works");
  return 0;
}
