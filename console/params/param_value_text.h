// The parameter table's option values in the window's language. The table, SysConfig.ini, the
// backups and the drive exchange keep the written texts ("网络模式"); the window shows their
// translation ("Network mode" in English) and turns a shown text back into the written one.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace qlx::ui {

// How the value cell of `row` shows `value`: an entry of the row's option list in the window's
// language, any other text as it is.
QString ShownParamValue(int row, std::string_view value);

// The written text of what the value cell of `row` shows: an entry of the row's option list in
// the window's language (or as written) is that entry, any other text stays as it is.
std::string ParamValueOf(int row, const QString& shown);

// The entries of the drop-down of an option row, in the window's language.
QStringList ShownParamOptions(int row);

}  // namespace qlx::ui
