/*
 * Lists the serial ports that Qt reports, each with its device path and a tooltip text, sorted by
 * path.
 */
#include "platform/qt/serial_ports.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace qlx::platform {

std::vector<SerialPortEntry> AvailableSerialPorts() {
  std::vector<SerialPortEntry> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    QString description = info.description();
    if (!info.manufacturer().isEmpty()) {
      // The manufacturer is appended in parentheses after a description, or stands alone without
      // one: "USB Serial" and "FTDI" give "USB Serial (FTDI)".
      description += description.isEmpty() ? info.manufacturer() : " (" + info.manufacturer() + ")";
    }
    ports.push_back({info.systemLocation().toStdString(), description.toStdString()});
  }
  std::sort(ports.begin(), ports.end(),
            [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.path < b.path; });
  return ports;
}

}  // namespace qlx::platform
