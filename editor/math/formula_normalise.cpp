// NormaliseFormula: folds the constant parts of a formula that still holds symbols.
//
// Every part of the formula is looked at once and yields two results side by side: its exact
// numeric value (what EvaluateFormula would give) and its folded text. Computing both in one walk
// keeps nested calls linear instead of evaluating each argument again at every level.
#include <cmath>

#include "editor/math/formula.h"
#include "editor/math/formula_syntax.h"

using namespace formula_detail;

namespace {

struct Part {
  int exactCode = kFormulaOk;  // as EvaluateFormula on this part
  double exact = 0.0;
  int foldCode = kFormulaOk;  // as folding this part
  std::string text;
};

// A constant is folded into its six-decimal text only when that text keeps its value to a part
// in 100000 (1/3 becomes 0.333333); e^-14 or 1/3000000 would become 0 and take the slope of the
// formula with them, so such a constant keeps its text as written.
bool KeepsValue(const std::string& text, double value) {
  if (!std::isfinite(value)) return true;  // "inf" and "nan" are not numbers: they cannot mislead
  return std::fabs(TextValue(text) - value) <= 1e-5 * std::fabs(value);
}

// The text of a constant part: its number, or the part as written when the number would round
// (an operation in parentheses; a call or group is one leaf already).
int SetConstantText(std::string_view written, bool operation, Part& part) {
  part.text = FormatNumber(part.exact);
  if (KeepsValue(part.text, part.exact)) return kFormulaOk;
  part.text.clear();
  if (operation) part.text += '(';
  part.text += written;
  if (operation) part.text += ')';
  return part.text.size() > kMaxIntermediateLength ? kFormulaTooLong : kFormulaOk;
}

// Returns kFormulaOk or a limit failure (nesting, length) that ends the whole run.
int Fold(std::string_view text, Part& part, Nesting& nesting);

int FoldLeaf(std::string_view text, Part& part, Nesting& nesting) {
  const Leaf leaf = AnalyseLeaf(text);
  if (leaf.function < 0) {
    part.text = std::string(text);
    if (IsNumericText(text)) {
      part.exact = TextValue(text);
    } else {
      part.exactCode = kFormulaNotNumeric;
    }
    return kFormulaOk;
  }
  Part argument;
  if (int code = Fold(leaf.argument, argument, nesting)) return code;
  if (argument.exactCode == kFormulaOk) {
    double result = 0.0;
    if (int code = ApplyFunction(leaf.function, argument.exact, result)) {
      part.exactCode = part.foldCode = code;
      return kFormulaOk;
    }
    part.exact = leaf.sign * result;
    return SetConstantText(text, false, part);
  }
  part.exactCode = argument.exactCode;
  // An argument that cannot even be folded (sin(x+1/0)) makes the call fail too, rather than
  // leaving a call with an empty or message argument in the text.
  if (argument.foldCode != kFormulaOk) {
    part.foldCode = argument.foldCode;
    return kFormulaOk;
  }
  part.text.reserve(argument.text.size() + 10);
  if (leaf.sign < 0) part.text = "-";
  if (leaf.function == kParenthesis) {
    part.text += argument.text;
  } else {
    part.text += kFunctionPrefix[leaf.function];
    part.text += argument.text;
    part.text += ')';
  }
  return part.text.size() > kMaxIntermediateLength ? kFormulaTooLong : kFormulaOk;
}

// Constant operations are computed from the exact values of their operands, so rounding does not
// pile up from one folded level to the next.
int Fold(std::string_view text, Part& part, Nesting& nesting) {
  const NestingGuard guard(nesting);
  if (guard.TooDeep()) return kFormulaNestingTooDeep;
  const std::size_t split = FindSplit(text);
  if (split == kNoSplit) return FoldLeaf(text, part, nesting);
  const char op = text[split];
  Part left;
  Part right;
  if (int code = Fold(text.substr(0, split), left, nesting)) return code;
  if (int code = Fold(text.substr(split + 1), right, nesting)) return code;

  part.exactCode = left.exactCode ? left.exactCode : right.exactCode;
  if (part.exactCode == kFormulaOk)
    part.exactCode = ApplyOperator(op, left.exact, right.exact, part.exact);
  part.foldCode = left.foldCode ? left.foldCode : right.foldCode;
  if (part.foldCode != kFormulaOk) return kFormulaOk;
  if (part.exactCode == kFormulaOk) return SetConstantText(text, true, part);
  if (IsNumericText(left.text) && IsNumericText(right.text)) {
    part.foldCode = part.exactCode;  // two numbers whose operation fails: 1/0
    return kFormulaOk;
  }
  part.text.reserve(left.text.size() + right.text.size() + 3);
  part.text = "(";
  part.text += left.text;
  part.text += op;
  part.text += right.text;
  part.text += ')';
  return part.text.size() > kMaxIntermediateLength ? kFormulaTooLong : kFormulaOk;
}

}  // namespace

std::string NormaliseFormula(const std::string& text, int tidyFlag, int& code) {
  if (text.size() > kMaxFormulaLength) {
    code = kFormulaTooLong;
    return ErrorText(code);
  }
  const std::string prepared = PrepareFormula(text);
  Nesting nesting;
  Part root;
  code = Fold(prepared, root, nesting);
  if (code != kFormulaOk) return ErrorText(code);

  std::string result;
  if (root.exactCode == kFormulaOk) {
    result = FormatNumber(root.exact);
  } else if (root.foldCode == kFormulaOk) {
    result = std::move(root.text);
  } else {
    // The failing leaf's message when the formula is that leaf, else nothing.
    code = root.foldCode;
    return FindSplit(prepared) == kNoSplit ? ErrorText(code) : std::string();
  }
  if (tidyFlag == 1) TidyFormula(result);
  if (result.size() > kMaxFormulaLength) {
    code = kFormulaTooLong;
    return ErrorText(code);
  }
  return result;
}

std::string NormaliseFormula(const std::string& text, int tidyFlag) {
  int code = kFormulaOk;
  return NormaliseFormula(text, tidyFlag, code);
}
