// The shared library's dynamic symbol table holds exactly the documented interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(Exports, ExactlyTheDocumentedFunctions) {
  // nm -D --defined-only lists only symbols the library itself defines in its dynamic table; the
  // quotes keep a path with spaces whole.
  const std::string command = std::string("nm -D --defined-only '") + KOLVANE_LIBRARY_FILE + "'";
  // pclose as the deleter closes the pipe on every way out of the test, including a failed ASSERT.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> functions;
  std::set<std::string> others;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    // Each nm line reads as address, type letter, name; only "T" (code) counts as a function, and
    // anything else the library exports lands in `others`, which must stay empty.
    fields >> address >> type >> name;
    (type == "T" ? functions : others).insert(name);
  }
  // Twenty names; the sets are compared whole, so an extra or a missing export both fail.
  const std::set<std::string> expected = {
      "InitLib",      "ExitLib",   "OpenCom",     "OpenComPath",  "OpenComTcp",
      "CloseCom",     "IsOpenCom", "SetTimeCont", "ReadCom",      "ReadComWithin",
      "WriteCom",     "SendData",  "RecivedData", "ParityCheck",  "ReadSpaceTxt",
      "ReadCommaTxt", "Translate", "SetPath",     "LastComError", "LastComErrorMessage",
  };
  EXPECT_EQ(functions, expected);
  EXPECT_EQ(others, std::set<std::string>{});
}

}  // namespace
