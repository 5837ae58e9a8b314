// What the parameter window says, beside the status bar's written text, when the port would not
// open and the library told why.
#pragma once

#include <QString>

#include "console/comm/port_name.h"

namespace qlx::ui {

// One sentence for `problem` on the port `port` at `baud`; empty where there is nothing to add
// to the written text.
QString OpenProblemText(PortOpenProblem problem, const QString& port, const QString& baud);

}  // namespace qlx::ui
