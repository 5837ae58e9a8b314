/*
 * Reads and writes a session's parameter texts by row under the object's mutex; a row outside
 * kFirstParamRow..kLastParamRow reads as an empty text, and a write to it is dropped.
 */
#include "console/comm/param_texts.h"

namespace qlx {

namespace {

bool ValidRow(int row) { return row >= kFirstParamRow && row <= kLastParamRow; }

}  // namespace

std::string ParamTexts::Text(int row) const {
  if (!ValidRow(row)) return {};
  std::lock_guard hold(lock_);
  return texts_[static_cast<std::size_t>(row)];
}

void ParamTexts::Set(int row, std::string text) {
  if (!ValidRow(row)) return;
  std::lock_guard hold(lock_);
  texts_[static_cast<std::size_t>(row)] = std::move(text);
}

}  // namespace qlx
