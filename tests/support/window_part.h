#pragma once
// A window's widget as tests and benchmarks reach it: by object name, as a user's tools would.
// A missing widget is a failed lookup, not a null pointer dereferenced later.
#include <QObject>
#include <QString>

#include <stdexcept>

namespace qlx::test {

template <typename Widget>
Widget* Part(const QObject& window, const QString& name) {
  Widget* part = window.findChild<Widget*>(name);
  if (part == nullptr) {
    throw std::runtime_error("no widget named '" + name.toStdString() + "' in the window");
  }
  return part;
}

}  // namespace qlx::test
