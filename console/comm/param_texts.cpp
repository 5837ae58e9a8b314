#include "console/comm/param_texts.h"

#include <array>
#include <mutex>

#include "console/comm/param_rows.h"

namespace qlx {

namespace {

struct Store {
  std::mutex lock;
  std::array<std::string, kParamTableRows> texts;
};

Store& TheStore() {
  static Store store;
  return store;
}

bool ValidRow(int row) { return row >= kFirstParamRow && row <= kLastParamRow; }

}  // namespace

std::string ParamText(int row) {
  if (!ValidRow(row)) return {};
  Store& store = TheStore();
  std::lock_guard<std::mutex> hold(store.lock);
  return store.texts[static_cast<std::size_t>(row)];
}

void SetParamText(int row, std::string text) {
  if (!ValidRow(row)) return;
  Store& store = TheStore();
  std::lock_guard<std::mutex> hold(store.lock);
  store.texts[static_cast<std::size_t>(row)] = std::move(text);
}

}  // namespace qlx
