/*
 * Converts between a parameter row's stored option values and the translated texts shown in its
 * cells. Values of rows without options, or values not among them, pass through unchanged.
 */
#include "console/params/param_value_text.h"

#include "console/comm/param_rows.h"
#include "console/ui/qt_text.h"

namespace qlx::ui {

namespace {

OptionList OptionsOf(int row) {
  // Rows outside the parameter range have no options.
  if (row < kFirstParamRow || row > kLastParamRow) return {};
  return ParamRowInfoFor(row).options;
}

}  // namespace

QString ShownParamValue(int row, std::string_view value) {
  for (std::string_view option : OptionsOf(row)) {
    if (option == value) return WindowText(option);
  }
  return FromView(value);
}

std::string ParamValueOf(int row, const QString& shown) {
  for (std::string_view option : OptionsOf(row)) {
    // A cell may hold the translated or the untranslated text, so both are matched.
    if (WindowText(option) == shown || FromView(option) == shown) return std::string(option);
  }
  return shown.toStdString();
}

QStringList ShownParamOptions(int row) {
  QStringList shown;
  for (std::string_view option : OptionsOf(row)) shown << WindowText(option);
  return shown;
}

}  // namespace qlx::ui
