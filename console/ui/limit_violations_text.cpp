/*
 * Turns a limit report into one translatable line per violation, naming the place, the worst value
 * and the limit. After a given count it stops and adds one line that counts the rest.
 */
#include "console/ui/limit_violations_text.h"

#include <QCoreApplication>
#include <QStringList>
#include <QtGlobal>

#include "console/analysis/number_text.h"

namespace qlx::ui {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("LimitViolations", text); }

QString Number(double value) { return QString::fromStdString(analysis::Readable(value)); }

QString At(std::size_t line, std::size_t point) {
  // A line of 0 gives the point alone; any other line names both the line and the point.
  if (line == 0) return Tr(QT_TRANSLATE_NOOP("LimitViolations", "点%1")).arg(point);
  return Tr(QT_TRANSLATE_NOOP("LimitViolations", "第%1行（点%2）")).arg(line).arg(point);
}

QString Where(const analysis::LimitViolation& v) {
  // A single point is named alone. A run names both ends and its size, so points 5 to 8 give a
  // count of 4.
  if (v.firstPoint == v.lastPoint) return At(v.firstLine, v.firstPoint);
  return Tr(QT_TRANSLATE_NOOP("LimitViolations", "%1到%2，共%3点"))
      .arg(At(v.firstLine, v.firstPoint), At(v.lastLine, v.lastPoint))
      .arg(v.lastPoint - v.firstPoint + 1);
}

QString ViolationLine(const analysis::LimitViolation& v) {
  using analysis::LimitKind;
  const QString where = Where(v);
  const QString worst = Number(v.worst);
  const QString limit = Number(v.limit);
  switch (v.kind) {
    case LimitKind::Period:
      // This text names no place: the limit fills its first placeholder and the worst value its
      // second.
      return Tr(QT_TRANSLATE_NOOP("LimitViolations", "驱动器的QLX周期为%1 ms，文件按%2 ms制作"))
          .arg(limit, worst);
    case LimitKind::Speed:
      return Tr(QT_TRANSLATE_NOOP("LimitViolations",
                                  "%1：由位置得出的速度达%2 脉冲/ms，超过限制%3"))
          .arg(where, worst, limit);
    case LimitKind::SpeedColumn:
      return Tr(QT_TRANSLATE_NOOP("LimitViolations", "%1：速度列达%2 脉冲/ms，超过限制%3"))
          .arg(where, worst, limit);
    case LimitKind::Acceleration:
      return Tr(QT_TRANSLATE_NOOP("LimitViolations", "%1：加速度达%2 脉冲/ms²，超过限制%3"))
          .arg(where, worst, limit);
    case LimitKind::Stopping:
      return Tr(QT_TRANSLATE_NOOP("LimitViolations",
                                  "%1：末点后停止需要加速度%2 脉冲/ms²，超过限制%3"))
          .arg(where, worst, limit);
    case LimitKind::PositionRange:
      return Tr(QT_TRANSLATE_NOOP(
                    "LimitViolations",
                    "%1：位置%2超出0x7A的16位范围（-32768到32767），0x7C/0x7D可发送全部32位"))
          .arg(where, worst);
    case LimitKind::SpeedRange:
      return Tr(QT_TRANSLATE_NOOP("LimitViolations",
                                  "%1：速度%2超出队列写入的16位范围（-32768到32767）"))
          .arg(where, worst);
  }
  // Reached only for a kind outside the cases above, which gives an empty line.
  return {};
}

}  // namespace

QString LimitViolationsText(const analysis::LimitReport& report, int most) {
  QStringList lines;
  for (const analysis::LimitViolation& v : report.violations) {
    // With most 3 and 5 violations, three lines are kept and a fourth says 2 more. A most of 0
    // gives only that line, and a negative most never matches, so every violation is listed.
    if (lines.size() == most) {
      lines << Tr(QT_TRANSLATE_NOOP("LimitViolations", "……另有%1处"))
                   .arg(static_cast<qsizetype>(report.violations.size()) - most);
      break;
    }
    lines << ViolationLine(v);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace qlx::ui
