// The yardstick of the whole-draw benchmark: what `plotwick --formula F --count N --csv FILE`
// does, with muParser reading the three texts (the position and plotwick's two derivative texts,
// handed in) once and each line of the table written as soon as it is computed, so the program
// holds no more than one line: the lean reference for time and memory.
//
// muparser_draw POSITION VELOCITY ACCELERATION COUNT PERIOD CSVFILE
#include <muParser.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

template <typename T>
char* Shortest(char* at, char* end, T value) {
  return std::to_chars(at, end, value).ptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: muparser_draw POSITION VELOCITY ACCELERATION COUNT PERIOD CSV\n");
    return 2;
  }
  const int count = std::atoi(argv[4]);
  const double period = std::atof(argv[5]);
  double x = 0.0;
  mu::Parser parsers[3];
  std::FILE* file = std::fopen(argv[6], "wb");
  if (file == nullptr) {
    std::perror(argv[6]);
    return 1;
  }
  try {
    for (int k = 0; k < 3; ++k) {
      parsers[k].DefineVar("x", &x);
      parsers[k].DefineConst("pi", 3.141592653589793);
      parsers[k].DefineConst("e", 2.718281828459045);
      parsers[k].SetExpr(argv[1 + k]);
    }
    std::fputs("t,position,velocity,acceleration\n", file);
    char line[128];
    for (int c = 0; c < count; ++c) {
      x = static_cast<double>(c) * period;
      char* at = Shortest(line, line + sizeof line, x);
      for (int k = 0; k < 3; ++k) {
        *at++ = ',';
        at = Shortest(at, line + sizeof line, static_cast<float>(parsers[k].Eval()));
      }
      *at++ = '\n';
      std::fwrite(line, 1, static_cast<std::size_t>(at - line), file);
    }
  } catch (const mu::Parser::exception_type& e) {
    std::fprintf(stderr, "muparser_draw: %s\n", e.GetMsg().c_str());
    return 1;
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[6]);
    return 1;
  }
  return 0;
}
