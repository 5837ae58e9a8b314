/*
 * Tests FormulaSyntax::Scan, which splits a formula into coloured runs (numbers, keywords,
 * constants, quoted text, comments) and lists rewrites that give mis-cased words their listed
 * spelling. Each parameterised Case gives the input, the expected runs in order and the text after
 * the rewrites. The test applies the rewrites first and then cuts each run's text out of the
 * rewritten string. Two plain tests change the comment characters, the comment keyword, the
 * keyword list and case sensitivity before scanning.
 */
#include "editor/ui/formula_colouring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qlx::editor::FormulaSyntax;
using qlx::editor::MakeFormulaSyntax;
using qlx::editor::RunKind;

namespace {

// One expected run: its text as it reads in the rewritten formula, and its kind.
struct Expected {
  std::string text;
  RunKind kind;
};

struct Case {
  std::string formula;
  std::vector<Expected> runs;
  std::string rewritten;  // the formula after the listed spellings replace the words
};

// Each rewrite overwrites exactly spelling.size() characters at start, in list order, so the
// length of the text never changes and run offsets hold for both strings; a rewrite at 0 with
// "sin" turns "SIN(X)" into "sin(X)".
std::string Apply(std::string text, const qlx::editor::ScanResult& scan) {
  for (const auto& r : scan.rewrites) text.replace(r.start, r.spelling.size(), r.spelling);
  return text;
}

class FormulaScan : public ::testing::TestWithParam<Case> {};

TEST_P(FormulaScan, FindsRunsAndSpellings) {
  const Case& c = GetParam();
  const FormulaSyntax syntax = MakeFormulaSyntax();
  const auto scan = syntax.Scan(c.formula);
  const std::string rewritten = Apply(c.formula, scan);
  EXPECT_EQ(rewritten, c.rewritten);
  // An assert, so that the loop below never indexes past the runs the scan returned.
  ASSERT_EQ(scan.runs.size(), c.runs.size()) << c.formula;
  for (std::size_t i = 0; i < c.runs.size(); ++i) {
    const auto& run = scan.runs[i];
    // A run's end is exclusive: a run from 0 to 3 in "sin(X)" reads "sin".
    EXPECT_EQ(rewritten.substr(run.start, run.end - run.start), c.runs[i].text)
        << c.formula << " run " << i;
    EXPECT_EQ(run.kind, c.runs[i].kind) << c.formula << " run " << i;
  }
}

// The cases set the rules. "2.5e3" is one number, but "2e" is the number 2 followed by the
// constant e, because an exponent needs digits after it. "1.2.3" splits at its second point. A
// quote runs to its closing quote, or to the end if it is never closed. Underscores join words, so
// neither "_pi" nor "pi_" is a constant. A non-printing byte before a digit does not stop the
// digit from being read.
INSTANTIATE_TEST_SUITE_P(
    Rules, FormulaScan,
    ::testing::Values(
        Case{"30000*sin(2*pi*x/10000)",
             {{"30000", RunKind::Number},
              {"sin", RunKind::Keyword},
              {"2", RunKind::Number},
              {"pi", RunKind::Constant},
              {"10000", RunKind::Number}},
             "30000*sin(2*pi*x/10000)"},
        Case{"SIN(X)", {{"sin", RunKind::Keyword}}, "sin(X)"},
        Case{"PI*E", {{"pi", RunKind::Constant}, {"e", RunKind::Constant}}, "pi*e"},
        // Whole words only: the first and the last word of the list are found, near misses are not.
        Case{"Sin(x)+abs(x)+log10(x)+long10(x)+sinx+asinh(x)",
             {{"sin", RunKind::Keyword},
              {"abs", RunKind::Keyword},
              {"log10", RunKind::Keyword},
              {"asinh", RunKind::Keyword}},
             "sin(x)+abs(x)+log10(x)+long10(x)+sinx+asinh(x)"},
        Case{"2.5e3+x2", {{"2.5e3", RunKind::Number}}, "2.5e3+x2"},
        Case{"2e", {{"2", RunKind::Number}, {"e", RunKind::Constant}}, "2e"},
        Case{"1.2.3", {{"1.2", RunKind::Number}, {"3", RunKind::Number}}, "1.2.3"},
        Case{
            "\"sin 5\"+1", {{"\"sin 5\"", RunKind::Quoted}, {"1", RunKind::Number}}, "\"sin 5\"+1"},
        Case{"x+\"open", {{"\"open", RunKind::Quoted}}, "x+\"open"}, Case{"_pi+pi_", {}, "_pi+pi_"},
        Case{"\x7f"
             "3",
             {{"3", RunKind::Number}},
             "\x7f"
             "3"}));

// In "1//sin 2\rREM 3\n4" the // comment covers offsets 1 to 8 and stops before the \r; "sin"
// inside it is not a keyword run. The comment keyword covers 9 to 14 and stops before the \n.
TEST(FormulaSyntax, CommentRunsToLineEnd) {
  FormulaSyntax syntax = MakeFormulaSyntax();
  syntax.SetCommentChars('/', '/');
  syntax.SetCommentKeyword("rem");
  // The keyword list is given as one string with its words between spaces, and it holds the
  // comment keyword as well.
  syntax.SetKeywords(" sin rem ");
  const auto scan = syntax.Scan("1//sin 2\rREM 3\n4");
  ASSERT_EQ(scan.runs.size(), 4u);
  EXPECT_EQ(scan.runs[0].kind, RunKind::Number);
  EXPECT_EQ(scan.runs[1].kind, RunKind::Comment);
  EXPECT_EQ(scan.runs[1].start, 1);
  EXPECT_EQ(scan.runs[1].end, 8);
  EXPECT_EQ(scan.runs[2].kind, RunKind::Comment);  // the comment keyword
  EXPECT_EQ(scan.runs[2].start, 9);
  EXPECT_EQ(scan.runs[2].end, 14);
  EXPECT_EQ(scan.runs[3].kind, RunKind::Number);
  ASSERT_EQ(scan.rewrites.size(), 1u);
  // Lookup is case-insensitive here, so the only rewrite gives "REM" the spelling "rem".
  EXPECT_EQ(scan.rewrites[0].spelling, "rem");
}

// With case sensitivity on, "SIN" is plain text and gets no rewrite; only the lower-case "sin" at
// offset 7 becomes a run.
TEST(FormulaSyntax, CaseSensitiveLookupKeepsSpelling) {
  FormulaSyntax syntax = MakeFormulaSyntax();
  syntax.SetCaseSensitive(true);
  const auto scan = syntax.Scan("SIN(x)+sin(x)");
  ASSERT_EQ(scan.runs.size(), 1u);
  EXPECT_EQ(scan.runs[0].start, 7);
  EXPECT_TRUE(scan.rewrites.empty());
}

}  // namespace
