/*
 * Maps each port-open failure reason to one translated sentence in the parameter window's context.
 * The port name fills the sentence, and for an unsupported setting the baud rate does too.
 */
#include "console/params/open_problem_text.h"

#include <QCoreApplication>

namespace qlx::ui {

// The texts belong to the parameter window, which showed the first two of them itself.
QString OpenProblemText(PortOpenProblem problem, const QString& port, const QString& baud) {
  switch (problem) {
    case PortOpenProblem::Busy:
      // Translations are looked up by this context and the exact source text, so both must match
      // the translation files.
      return QCoreApplication::translate("ParameterWindow",
                                         "串口%1正被其他程序占用，请先关闭该程序。")
          .arg(port);
    case PortOpenProblem::PermissionDenied:
      return QCoreApplication::translate(
                 "ParameterWindow", "没有使用串口%1的权限：请将用户加入dialout组，然后重新登录。")
          .arg(port);
    case PortOpenProblem::NoSuchDevice:
      return QCoreApplication::translate(
                 "ParameterWindow", "串口%1不存在：请检查端口名称，以及USB串口适配器是否已插好。")
          .arg(port);
    case PortOpenProblem::NotSerialDevice:
      return QCoreApplication::translate("ParameterWindow", "%1不是串口设备：请选择一个串口。")
          .arg(port);
    case PortOpenProblem::UnsupportedSetting:
      // Only this case uses `baud`; the two arguments fill %1 and %2 in order.
      return QCoreApplication::translate("ParameterWindow", "串口%1不支持波特率%2。")
          .arg(port, baud);
    // The remaining cases are network connection failures, where `port` names the target that
    // could not be reached.
    case PortOpenProblem::UnknownHost:
      return QCoreApplication::translate("ParameterWindow",
                                         "无法连接%1：找不到该主机，请检查主机名或地址。")
          .arg(port);
    case PortOpenProblem::Unreachable:
      return QCoreApplication::translate("ParameterWindow",
                                         "无法连接%1：网络不通，无法到达该主机。")
          .arg(port);
    case PortOpenProblem::Refused:
      return QCoreApplication::translate("ParameterWindow",
                                         "无法连接%1：该端口上没有网络串口服务器在监听。")
          .arg(port);
    case PortOpenProblem::TimedOut:
      return QCoreApplication::translate("ParameterWindow",
                                         "无法连接%1：主机没有应答（已关机，或被防火墙拦截）。")
          .arg(port);
    // Other gives an empty text, so nothing is added to the status bar's written text.
    case PortOpenProblem::Other: return {};
  }
  // Reached only for a value outside the listed enumerators, which also gives an empty text.
  return {};
}

}  // namespace qlx::ui
