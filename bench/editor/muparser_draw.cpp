// The yardstick of the whole-draw benchmark: what `plotwick --formula F --count N --csv FILE`
// does, with muParser reading the position and its two derivatives once. The derivative texts
// come from our engine (the same texts the draw evaluates); the table has the same layout.
//
// muparser_draw FORMULA COUNT PERIOD CSVFILE
#include <muParser.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/generation/formula_sampling.h"

namespace {

template <typename T>
void AppendShortest(std::string& out, T value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: muparser_draw FORMULA COUNT PERIOD CSVFILE\n");
    return 2;
  }
  const std::string position = argv[1];
  const int count = std::atoi(argv[2]);
  const double period = std::atof(argv[3]);
  const std::string velocity = qlx::VelocityFormula(position);
  const std::string acceleration = qlx::AccelerationFormula(velocity);

  double x = 0.0;
  mu::Parser parsers[3];
  const std::string* texts[3] = {&position, &velocity, &acceleration};
  std::vector<float> values[3];
  try {
    for (int k = 0; k < 3; ++k) {
      parsers[k].DefineVar("x", &x);
      parsers[k].DefineConst("pi", 3.141592653589793);
      parsers[k].DefineConst("e", 2.718281828459045);
      parsers[k].SetExpr(*texts[k]);
      values[k].reserve(static_cast<std::size_t>(count));
      for (int c = 0; c < count; ++c) {
        x = static_cast<double>(c) * period;
        values[k].push_back(static_cast<float>(parsers[k].Eval()));
      }
    }
  } catch (const mu::Parser::exception_type& e) {
    std::fprintf(stderr, "muparser_draw: %s\n", e.GetMsg().c_str());
    return 1;
  }

  std::string csv = "t,position,velocity,acceleration\n";
  csv.reserve(csv.size() + static_cast<std::size_t>(count) * 48);
  for (int c = 0; c < count; ++c) {
    AppendShortest(csv, static_cast<double>(c) * period);
    for (int k = 0; k < 3; ++k) {
      csv += ',';
      AppendShortest(csv, values[k][static_cast<std::size_t>(c)]);
    }
    csv += '\n';
  }
  std::FILE* file = std::fopen(argv[4], "wb");
  if (file == nullptr || std::fwrite(csv.data(), 1, csv.size(), file) != csv.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[4]);
    return 1;
  }
  return 0;
}
