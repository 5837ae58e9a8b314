// The parameter window against the virtual drive: connect, read, update, enable, clear fault,
// save, and the grid's make-up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "console/comm/param_rows.h"
#include "console/comm/param_texts.h"
#include "console/main/main_window.h"
#include "console/params/combo_delegate.h"
#include "console/params/param_grid.h"
#include "console/params/parameter_window.h"
#include "console/ui/link_thread.h"
#include "tests/console/app/window_fixture.h"
#include "tests/support/file_access.h"

namespace qlx::test {
namespace {

// Tests the console's parameter window against a simulated drive bus: connecting and
// disconnecting, reading and writing drive registers through the grid, the enable, clear-fault and
// save buttons, refused cell texts, the reasons given when a port will not open, and the grid's
// layout and drop-downs. Each test builds a ConsoleOnBus session on the fixture's environment_,
// sets registers or cells, clicks a button found by its object name, and calls Settle or RunUntil
// before checking status-bar parts, cell texts, bus registers and counters. Messages the window
// shows collect in environment_.messages, and tests compare the last one or count them.
class ParamWindowTest : public ::testing::Test {
 protected:
  ConsoleEnvironment environment_;
};

TEST_F(ParamWindowTest, ConnectShowsTheLinkReadsTheDriveAndStartsTheMainTimers) {
  ConsoleOnBus session(environment_);
  session.Bus().WriteRegister(1, 315, 2);  // built-in sine
  // Register 313 feeds the QLX period row, so the 7 written here before connecting shows as "7"
  // only if the connect reads the drive.
  session.Bus().WriteRegister(1, 313, 7);
  ASSERT_TRUE(session.Connect());

  EXPECT_EQ(session.Part(1), "连接");
  EXPECT_EQ(session.PartColour(1), kStatusGreen);
  EXPECT_EQ(session.Part(5), "连接到驱动器");
  EXPECT_EQ(session.PartColour(5), kStatusGrey);
  EXPECT_EQ(session.Part(4), "内置正弦曲线");
  EXPECT_EQ(session.Params().CellText(param_row::kRunMode), "内置正弦曲线");
  EXPECT_EQ(session.Params().CellText(param_row::kQlxPeriod), "7");
  EXPECT_TRUE(session.Window().Session().Connected());
  // Every watch timer runs while connected, and the feed timer ticks every 5 ms.
  for (const char* timer : kWatchTimers)
    EXPECT_TRUE(MainTimer(session.Window(), timer)->isActive()) << timer;
  EXPECT_EQ(MainTimer(session.Window(), "feedTimer")->interval(), 5);

  // Pressing the button while connected disconnects; afterwards it offers to connect again, part 1
  // turns red and every watch timer stops.
  session.Params().findChild<QPushButton*>(QStringLiteral("connectButton"))->click();

  session.Settle();
  EXPECT_EQ(session.Params().findChild<QPushButton*>(QStringLiteral("connectButton"))->text(),
            "连接");
  EXPECT_EQ(session.Part(1), "断开");
  EXPECT_EQ(session.PartColour(1), kStatusRed);
  EXPECT_FALSE(session.Window().Session().Connected());
  for (const char* timer : kWatchTimers)
    EXPECT_FALSE(MainTimer(session.Window(), timer)->isActive()) << timer;
}

// A port that vanishes (the adapter pulled) is closed, the window offers to connect again, and
// the first press connects once the port is back.
TEST_F(ParamWindowTest, ConnectsAgainAtTheFirstPressAfterThePortCameBack) {
  sim::BusOptions options = FastBus();
  // The bus is given a fixed path in the test folder, so that it can be removed and started again
  // where the window last connected.
  options.linkPath = (environment_.Folder() / "drive").string();
  ConsoleOnBus session(environment_, options);
  ASSERT_TRUE(session.Connect(options.linkPath));
  QPushButton* connect = session.Params().findChild<QPushButton*>(QStringLiteral("connectButton"));

  // Nothing is clicked here: the window must notice the lost port by itself, so the test waits for
  // the button text to change.
  session.RemoveBus();
  ASSERT_TRUE(RunUntil([&] { return connect->text() == "连接"; }));
  EXPECT_EQ(session.Part(1), "断开");
  EXPECT_EQ(session.PartColour(1), kStatusRed);
  EXPECT_FALSE(session.Window().Session().Connected());

  session.StartBus(options);
  // One Connect must succeed; a window that needed a second press would fail here.
  EXPECT_TRUE(session.Connect(options.linkPath));
  EXPECT_EQ(session.Part(1), "连接");
}

TEST_F(ParamWindowTest, FailedConnectsNameTheCause) {
  sim::BusOptions otherStation = FastBus();
  otherStation.stations = {{5, sim::kCheckCrc}};  // nobody answers station 1
  ConsoleOnBus session(environment_, otherStation);
  session.UseConsoleTiming();

  // With no station 1 on the bus the port opens but nobody answers, giving the
  // communication-failure text, and the monitor timer never starts.
  ASSERT_FALSE(session.Connect());
  EXPECT_EQ(session.Part(5), "与驱动器通讯失败");
  EXPECT_EQ(session.Part(1), "断开");
  EXPECT_EQ(session.PartColour(1), kStatusRed);
  EXPECT_FALSE(MainTimer(session.Window(), "monitorTimer")->isActive());

  // A path that does not exist fails earlier, at opening the port, and gives a different text,
  // still with the button offering to connect.
  session.Params().SetCellText(param_row::kPort, "/nonexistent/tty");
  session.Params().findChild<QPushButton*>(QStringLiteral("connectButton"))->click();
  session.Settle();
  EXPECT_EQ(session.Params().findChild<QPushButton*>(QStringLiteral("connectButton"))->text(),
            "连接");
  EXPECT_EQ(session.Part(5), "打开串口失败，请检查配置或接线");
  EXPECT_EQ(session.PartColour(5), kStatusGrey);
}

TEST_F(ParamWindowTest, AComNameConnectsThroughThePortFolder) {
  ConsoleOnBus session(environment_);
  const std::filesystem::path ports = environment_.Folder() / "ports";
  std::filesystem::create_directory(ports);
  // The folder holds a link named COM12 to the bus's slave device, so the COM name resolves to a
  // real port.
  std::filesystem::create_symlink(session.Bus().SlavePath(), ports / "COM12");
  // The old value is kept so the variable can be restored at the end; an empty value is restored
  // by unsetting it.
  const QByteArray previous = qgetenv("KOLVANE_PORT_DIR");
  // KOLVANE_PORT_DIR names the folder that COM names are looked up in.
  qputenv("KOLVANE_PORT_DIR", QFile::encodeName(QString::fromStdString(ports.string())));

  session.Params().SetCellText(param_row::kPort, "COM12");
  session.Params().SetCellText(param_row::kBaudRate, "115200");
  session.Params().findChild<QPushButton*>(QStringLiteral("connectButton"))->click();
  session.Settle();
  EXPECT_EQ(session.Params().findChild<QPushButton*>(QStringLiteral("connectButton"))->text(),
            "断开");
  EXPECT_EQ(session.Part(5), "连接到驱动器");

  if (previous.isEmpty())
    qunsetenv("KOLVANE_PORT_DIR");
  else
    qputenv("KOLVANE_PORT_DIR", previous);
}

TEST_F(ParamWindowTest, ReadOnceShowsTheDriveRegisters) {
  ConsoleOnBus session(environment_);
  ASSERT_TRUE(session.Connect());
  // Values are written straight into station 1 after connecting, so only the read-once press can
  // bring them into the grid. Baud word 2 is index 2 of 9600, 19200, 38400, …, giving "38400"; 317
  // and 318 are the high and low words of one signed value, 0xFFFFFFFE, shown as "-2"; 322 is
  // listed before 321 because 322 is the flash run interval and 321 the filter.
  const std::pair<std::uint16_t, std::uint16_t> registers[] = {
      {12, 2},  {36, 1},       {37, 2},       {87, 3},    {313, 9}, {314, 11}, {315, 1},
      {316, 2}, {317, 0xFFFF}, {318, 0xFFFE}, {319, 500}, {320, 4}, {322, 6},  {321, 8}};
  for (auto [reg, value] : registers) session.Bus().WriteRegister(1, reg, value);
  // The read-once button reads the drive again without reconnecting.
  session.Params().findChild<QPushButton*>(QStringLiteral("readOnceButton"))->click();
  session.Settle();

  const std::pair<int, const char*> rows[] = {
      {param_row::kBaudRate, "38400"},    {param_row::kOperationMode, "脉冲方向模式"},
      {param_row::kControlMode, "位置"},  {param_row::kPlanningMode, "PT模式"},
      {param_row::kQlxPeriod, "9"},       {param_row::kAlarmLimit, "11"},
      {param_row::kRunMode, "内部FLASH"}, {param_row::kStartStop, "暂停"},
      {param_row::kSineAmplitude, "-2"},  {param_row::kSinePeriod, "500"},
      {param_row::kRunCount, "4"},        {param_row::kFlashRunInterval, "6"},
      {param_row::kFilter, "8"}};
  for (auto [row, text] : rows) EXPECT_EQ(session.Params().CellText(row), text) << "row " << row;
  // Part 4 follows the run mode read from register 315.
  EXPECT_EQ(session.Part(4), "内部FLASH");
}

TEST_F(ParamWindowTest, UpdateWritesTheCellsAndTheAddress) {
  ConsoleOnBus session(environment_);
  ASSERT_TRUE(session.Connect());
  ParameterWindow& params = session.Params();
  const std::pair<int, const char*> rows[] = {
      {param_row::kBaudRate, "57600"},   {param_row::kOperationMode, "模拟量模式"},
      {param_row::kControlMode, "速度"}, {param_row::kPlanningMode, "S曲线"},
      {param_row::kQlxPeriod, "5"},      {param_row::kAlarmLimit, "16"},
      {param_row::kRunMode, "实时数据"}, {param_row::kStartStop, "停止"},
      {param_row::kSineAmplitude, "-1"}, {param_row::kSinePeriod, "1000"},
      {param_row::kRunCount, "2"},       {param_row::kFlashRunInterval, "3"},
      {param_row::kDriveAddress, "2"},   {param_row::kFilter, "1"}};
  // Every writable row gets a new text, the drive address among them, before the single update
  // press.
  for (auto [row, text] : rows) params.SetCellText(row, text);
  params.findChild<QPushButton*>(QStringLiteral("updateButton"))->click();
  session.Settle();

  // The typed address 2 is taken into the session settings, and the registers are then checked at
  // station 2.
  EXPECT_EQ(session.Window().Session().Settings().driveAddress, 2);
  // The reverse of the read test's mapping: "57600" is index 3, "停止" is 0, and "-1" splits into
  // 0xFFFF in both 317 and 318.
  const std::pair<std::uint16_t, std::uint16_t> registers[] = {
      {12, 3},  {36, 2},       {37, 1},       {87, 1},     {313, 5}, {314, 16}, {315, 0},
      {316, 0}, {317, 0xFFFF}, {318, 0xFFFF}, {319, 1000}, {320, 2}, {322, 3},  {321, 1}};
  for (auto [reg, value] : registers) {
    EXPECT_EQ(session.Bus().ReadRegister(2, reg), value) << "register " << reg;
  }
  EXPECT_EQ(session.Part(4), "实时数据");
}

TEST_F(ParamWindowTest, EnableClearFaultAndSaveReachTheDrive) {
  ConsoleOnBus session(environment_);
  ASSERT_TRUE(session.Connect());
  ParameterWindow& params = session.Params();
  // The button starts out offering to enable, which the first click below relies on.
  ASSERT_EQ(params.findChild<QPushButton*>(QStringLiteral("enableButton"))->text(), "电机使能");

  params.findChild<QPushButton*>(QStringLiteral("enableButton"))->click();

  session.Settle();
  EXPECT_EQ(params.findChild<QPushButton*>(QStringLiteral("enableButton"))->text(), "电机释放");
  EXPECT_EQ(session.Part(3), "使能");
  EXPECT_EQ(session.PartColour(3), kStatusGreen);
  // Enabling leaves register 40 nonzero and releasing sets it to 0; the button text, part 3 and
  // the session's enabled flag follow each click.
  EXPECT_NE(session.Bus().ReadRegister(1, 40), 0);
  EXPECT_TRUE(session.Window().Session().MotorEnabled());

  params.findChild<QPushButton*>(QStringLiteral("enableButton"))->click();

  session.Settle();
  EXPECT_EQ(params.findChild<QPushButton*>(QStringLiteral("enableButton"))->text(), "电机使能");
  EXPECT_EQ(session.Part(3), "释放");
  EXPECT_EQ(session.PartColour(3), kStatusRed);
  EXPECT_EQ(session.Bus().ReadRegister(1, 40), 0);

  params.findChild<QPushButton*>(QStringLiteral("clearFaultButton"))->click();

  session.Settle();
  EXPECT_EQ(session.Part(5), "清除故障");
  // The bus counts fault clears per station; exactly one press must give exactly one clear.
  EXPECT_EQ(session.Bus().Counters(1).faultClears, 1u);

  // The spy is made before the click so the finished signal cannot be missed; saving ends later,
  // hence the wait below.
  QSignalSpy saved(&params, &ParameterWindow::saveToFlashFinished);
  params.findChild<QPushButton*>(QStringLiteral("saveToFlashButton"))->click();
  session.Settle();
  ASSERT_TRUE(RunUntil([&] { return saved.count() == 1; }));
  // The signal's first argument must be true, and the bus must count exactly one save.
  EXPECT_TRUE(saved.at(0).at(0).toBool());
  EXPECT_EQ(session.Bus().Counters(1).saves, 1u);
}

// Frames the drive received, as its frame log shows them.
std::size_t FramesReceived(const std::filesystem::path& log) {
  // A log that does not exist yet opens as a failed stream, so the loop does not run and the count
  // is 0.
  std::ifstream in(log);
  std::size_t frames = 0;
  for (std::string line; std::getline(in, line);) {
    // Each received frame is one line containing " RX "; other lines are not counted.
    if (line.find(" RX ") != std::string::npos) ++frames;
  }
  return frames;
}

TEST_F(ParamWindowTest, UpdateRefusesATextItsRowDoesNotTakeAndSendsNothing) {
  sim::BusOptions options = FastBus();
  const std::filesystem::path log = environment_.Folder() / "frames.log";
  options.logPath = log.string();
  ConsoleOnBus session(environment_, options);
  ASSERT_TRUE(session.Connect());
  session.Window().stopMainTimers();  // only the update could reach the line now
  session.Settle();
  ParameterWindow& params = session.Params();
  // The period register is noted so the end of the loop can show no refused case changed it.
  const std::uint16_t period = session.Bus().ReadRegister(1, 313);
  // The log takes its place when the bus stops; while it runs, its lines grow beside it.
  const std::filesystem::path beingWritten = session.Bus().FrameLogBeingWritten();
  // Connecting must already have logged frames, or an unchanged count below would prove nothing.
  ASSERT_GT(FramesReceived(beingWritten), 0u) << "the connect's frames are in the log";

  // Each case pairs a row and a text it must refuse with the exact message the window shows.
  const struct {
    int row;
    const char* text;
    const char* message;
  } cases[] = {
      {param_row::kQlxPeriod, "abc",
       "参数“QLX周期(ms)”不接受“abc”：请输入0到65535之间的整数。未写入任何参数。"},
      {param_row::kQlxPeriod, "12ms",
       "参数“QLX周期(ms)”不接受“12ms”：请输入0到65535之间的整数。未写入任何参数。"},
      {param_row::kAlarmLimit, "70000",
       "参数“QLX队列数据报警限值”不接受“70000”：请输入0到65535之间的整数。未写入任何参数。"},
      {param_row::kBaudRate, "",
       "参数“波特率”不接受“”：请从列表中选择（9600、19200、38400、57600、115200）。未写入任何参数"
       "。"},
      // A typed address is one station or the broadcast 255, never what its low byte gives.
      {param_row::kDriveAddress, "0",
       "参数“驱动器地址”不接受“0”：请输入1到255之间的整数。未写入任何参数。"},
      {param_row::kDriveAddress, "256",
       "参数“驱动器地址”不接受“256”：请输入1到255之间的整数。未写入任何参数。"},
      {param_row::kDriveAddress, "99999999999999999999",
       "参数“驱动器地址”不接受“99999999999999999999”：请输入1到255之间的整数。未写入任何参数。"},
  };
  // For each refused text: nothing is sent, the address stays 1, the grid moves to the offending
  // row, and the old text is put back so the next case starts from a grid that passes.
  for (const auto& c : cases) {
    const QString kept = params.CellText(c.row);
    const std::size_t before = FramesReceived(beingWritten);
    params.SetCellText(c.row, QString::fromUtf8(c.text));
    params.findChild<QPushButton*>(QStringLiteral("updateButton"))->click();
    session.Settle();
    ASSERT_FALSE(environment_.messages.isEmpty());
    EXPECT_EQ(environment_.messages.last(), QString::fromUtf8(c.message));
    // The current row moves to the refused cell so it can be corrected.
    EXPECT_EQ(params.findChild<QTableWidget*>(QStringLiteral("paramGrid"))->currentRow(), c.row)
        << c.text;
    EXPECT_EQ(FramesReceived(beingWritten), before) << c.text << ": nothing may reach the line";
    EXPECT_EQ(session.Window().Session().Settings().driveAddress, 1) << c.text;
    params.SetCellText(c.row, kept);
  }
  EXPECT_EQ(session.Bus().ReadRegister(1, 313), period);

  // A number in range goes through.
  const qsizetype messages = environment_.messages.size();
  // Spaces around a number are accepted: " 9 " writes 9 and adds no message.
  params.SetCellText(param_row::kQlxPeriod, " 9 ");
  params.findChild<QPushButton*>(QStringLiteral("updateButton"))->click();
  session.Settle();
  EXPECT_EQ(session.Bus().ReadRegister(1, 313), 9);
  EXPECT_EQ(environment_.messages.size(), messages);
}

TEST_F(ParamWindowTest, EnterCommitsACellEdit) {
  ConsoleOnBus session(environment_);
  ParameterWindow& params = session.Params();
  QTableWidget* grid = params.findChild<QTableWidget*>(QStringLiteral("paramGrid"));
  // An editor in a window that is not active commits and closes on its own: edit in the
  // active window, whose editor keeps the focus until Enter.
  ASSERT_TRUE(RunUntil([&] {
    // Activation can take several passes of the event loop, so activation is requested again on
    // each try until it holds.
    params.activateWindow();
    QCoreApplication::processEvents();
    return params.isActiveWindow();
  }));
  grid->editItem(grid->item(param_row::kQlxPeriod, 1));
  // A QPointer is used because the editor is deleted when it closes; it then reads as null instead
  // of dangling.
  QPointer<QLineEdit> editor = grid->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == editor; }));
  editor->setText(QStringLiteral("25"));
  QCoreApplication::processEvents();
  ASSERT_FALSE(editor.isNull());
  // Setting the editor's text alone does not commit; the cell, empty when not connected, stays
  // empty until Enter.
  ASSERT_TRUE(params.CellText(param_row::kQlxPeriod).isEmpty());

  QTest::keyClick(editor, Qt::Key_Return);
  // The delegate commits on the next pass of the event loop.
  QCoreApplication::processEvents();
  EXPECT_EQ(params.CellText(param_row::kQlxPeriod), "25");
  // After committing, the editor is deleted or at least hidden.
  EXPECT_TRUE(RunUntil([&] { return editor.isNull() || !editor->isVisible(); }));
}

TEST_F(ParamWindowTest, AnEmptyBaudCellConnectsAt115200) {
  ConsoleOnBus session(environment_);  // a first run: every cell but the address is empty
  ParameterWindow& params = session.Params();
  ASSERT_TRUE(params.CellText(param_row::kBaudRate).isEmpty());
  // Only the port is filled in; the baud cell stays empty, and the connect must still succeed and
  // store "115200" as the baud text.
  params.SetCellText(param_row::kPort, QString::fromStdString(session.Bus().SlavePath()));
  params.findChild<QPushButton*>(QStringLiteral("connectButton"))->click();
  session.Settle();
  EXPECT_EQ(params.findChild<QPushButton*>(QStringLiteral("connectButton"))->text(), "断开");
  EXPECT_EQ(session.Part(5), "连接到驱动器");
  EXPECT_EQ(session.Window().Session().Texts().Text(param_row::kBaudRate), "115200");
}

// Beside the written text, which asks to check the settings or the wiring, the window names the
// cause the library found, where a person can act on it.
TEST_F(ParamWindowTest, ConnectSaysWhyThePortWouldNotOpen) {
  ConsoleOnBus session(environment_);
  const std::string path = session.Bus().SlavePath();
  const QString port = QString::fromStdString(path);
  const QString written = QStringLiteral("打开串口失败，请检查配置或接线");

  // Another program holds the port for itself, as the console does.
  const int holder = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  // An exclusive, non-blocking flock on a second descriptor makes the port busy for the console's
  // own open.
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(session.Connect());
  ::close(holder);
  EXPECT_EQ(session.Part(5), written);
  ASSERT_FALSE(environment_.messages.isEmpty());
  // The message is the written text, a newline, then the cause in words.
  EXPECT_EQ(environment_.messages.last(),
            written + "\n串口" + port + "正被其他程序占用，请先关闭该程序。");

  // A device the user may not open. The port is opened on the link thread, so that thread is the
  // one that opens files as an ordinary user.
  struct stat before {};
  // The mode is saved so that only its permission bits (07777) can be restored afterwards.
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // With mode 0 an ordinary user may not open the device, but root still can, hence the link
  // thread dropping that right below.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  bool ordinary = false;
  ui::LinkThread& link = session.Window().Session().Thread();
  // Post runs the lambda on the link thread, and WaitIdle returns only once it has run, so the
  // flag is set before it is read.
  link.Post(nullptr, QString(), [&](DriveLink&) { ordinary = OpenFilesAsOrdinaryUser(); });
  link.WaitIdle();
  EXPECT_TRUE(ordinary) << "the test could not give up root's right to open any file";
  EXPECT_FALSE(session.Connect());
  // The link thread's rights are restored before the mode is put back.
  link.Post(nullptr, QString(), [](DriveLink&) { OpenFilesAsBefore(); });
  link.WaitIdle();
  ::chmod(path.c_str(), before.st_mode & 07777);
  EXPECT_EQ(session.Part(5), written);
  EXPECT_EQ(environment_.messages.last(),
            written + "\n没有使用串口" + port + "的权限：请将用户加入dialout组，然后重新登录。");

  // The other causes the library names.
  const std::filesystem::path file = environment_.Folder() / "not-a-port.txt";
  { std::ofstream(file) << "x"; }
  const QString notAPort = QString::fromStdString(file.string());
  struct Case {
    QString port;
    QString baud;
    QString reason;  // empty: nothing beyond the written text
  };
  // Each case pairs a port and baud with the cause expected after the written text; the baud case
  // uses the real port so only the rate fails.
  const Case cases[] = {
      {"/nonexistent/tty", "115200",
       "串口/nonexistent/tty不存在：请检查端口名称，以及USB串口适配器是否已插好。"},
      {notAPort, "115200", notAPort + "不是串口设备：请选择一个串口。"},
      {port, "12345", "串口" + port + "不支持波特率12345。"},
      {"tcp://no-such-host.invalid:4000", "115200",
       "无法连接tcp://no-such-host.invalid:4000：找不到该主机，请检查主机名或地址。"},
      // The system's reason only: a name longer than any file name.
      {QString::fromStdString(environment_.Folder().string()) + "/" + QString(300, 'x'), "115200",
       QString()},
  };
  // The message count is taken per case: an empty reason must add no message, any other exactly
  // one.
  for (const Case& c : cases) {
    const qsizetype messages = environment_.messages.size();
    session.Params().SetCellText(param_row::kPort, c.port);
    session.Params().SetCellText(param_row::kBaudRate, c.baud);
    session.Params().findChild<QPushButton*>(QStringLiteral("connectButton"))->click();
    session.Settle();
    EXPECT_EQ(session.Part(5), written) << c.port.toStdString();
    if (c.reason.isEmpty()) {
      EXPECT_EQ(environment_.messages.size(), messages) << c.port.toStdString();
    } else {
      ASSERT_EQ(environment_.messages.size(), messages + 1) << c.port.toStdString();
      EXPECT_EQ(environment_.messages.last(), written + "\n" + c.reason);
    }
  }
  // After every failure the window can still connect to the bus.
  EXPECT_TRUE(session.Connect());
}

TEST_F(ParamWindowTest, GridHasNamesColoursDropDownsAndReadOnlyRows) {
  ConsoleOnBus session(environment_);
  ParameterWindow& params = session.Params();
  QTableWidget* grid = params.findChild<QTableWidget*>(QStringLiteral("paramGrid"));
  EXPECT_EQ(params.windowTitle(), "参数表");
  // 18 rows, because row 0 holds the header texts inside the grid rather than in a header view.
  ASSERT_EQ(grid->rowCount(), 18);
  ASSERT_EQ(grid->columnCount(), 2);
  EXPECT_EQ(grid->item(0, 0)->text(), "参数名");
  EXPECT_EQ(grid->item(0, 1)->text(), "当前值");
  EXPECT_EQ(grid->item(1, 0)->text(), "COM口");
  EXPECT_EQ(grid->item(13, 0)->text(), "Flash模式运行间隔(qlx周期倍数)");
  EXPECT_EQ(grid->item(17, 0)->text(), "QLX滤波器");
  EXPECT_EQ(grid->columnWidth(0), 200);

  // Colours of the name column by row; the header value cell in row 0 shares the header grey.
  const std::pair<int, QColor> colours[] = {
      {0, QColor(160, 160, 160)}, {1, QColor(80, 130, 200)},  {2, QColor(80, 130, 200)},
      {3, QColor(100, 230, 220)}, {4, QColor(100, 230, 220)}, {5, QColor(200, 200, 240)},
      {16, QColor(0, 200, 0)},    {17, QColor(200, 200, 240)}};
  for (auto [row, colour] : colours) {
    EXPECT_EQ(grid->item(row, 0)->background().color(), colour) << "row " << row;
  }
  EXPECT_EQ(grid->item(0, 1)->background().color(), QColor(160, 160, 160));

  auto editable = [&](int row, int column) {
    return (grid->item(row, column)->flags() & Qt::ItemIsEditable) != 0;
  };
  // No name cell is editable; in the value column the header row and rows 14 and 15 are read-only
  // too.
  for (int row = 0; row < 18; ++row) EXPECT_FALSE(editable(row, 0)) << "name of row " << row;
  EXPECT_FALSE(editable(0, 1));
  EXPECT_FALSE(editable(14, 1));
  EXPECT_FALSE(editable(15, 1));
  EXPECT_TRUE(editable(6, 1));
  EXPECT_TRUE(editable(16, 1));

  const ui::ComboBoxDelegate* dropDowns =
      params.findChild<ui::ComboBoxDelegate*>(QStringLiteral("paramDropDowns"));
  // Rows that return null have no drop-down and edit as plain text.
  for (int row : {1, 2, 3, 4, 5, 8, 9}) EXPECT_NE(dropDowns->RowOptions(row), nullptr) << row;
  for (int row : {6, 7, 10, 11, 12, 13, 16, 17})
    EXPECT_EQ(dropDowns->RowOptions(row), nullptr) << row;
  EXPECT_TRUE(dropDowns->RowOptions(1)->editable);
  EXPECT_EQ(dropDowns->RowOptions(2)->items,
            QStringList({"9600", "19200", "38400", "57600", "115200"}));
  EXPECT_EQ(dropDowns->RowOptions(9)->items, QStringList({"停止", "运行", "暂停"}));

  // The port cell edits in an editable combo box: a typed path is taken as it is.
  const QModelIndex portCell = grid->model()->index(1, 1);
  // The unique_ptr deletes the editor at the end of the test; it is not shown in the grid.
  std::unique_ptr<QWidget> editor(
      dropDowns->createEditor(grid->viewport(), QStyleOptionViewItem(), portCell));
  auto* combo = qobject_cast<QComboBox*>(editor.get());
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->isEditable());
  // A path in no list is written to the cell exactly as typed, because the port combo box is
  // editable.
  combo->setEditText("/dev/pts/77");
  dropDowns->setModelData(combo, grid->model(), portCell);
  EXPECT_EQ(params.CellText(1), "/dev/pts/77");

  // A fixed list takes only its entries.
  const QModelIndex modeCell = grid->model()->index(4, 1);
  std::unique_ptr<QWidget> modeEditor(
      dropDowns->createEditor(grid->viewport(), QStyleOptionViewItem(), modeCell));
  auto* modeCombo = qobject_cast<QComboBox*>(modeEditor.get());
  ASSERT_NE(modeCombo, nullptr);
  EXPECT_FALSE(modeCombo->isEditable());
  // The mode row's combo box cannot be typed into; index 2 puts "位置", the same text the read test
  // shows for register 37's value 2.
  modeCombo->setCurrentIndex(2);
  dropDowns->setModelData(modeCombo, grid->model(), modeCell);
  EXPECT_EQ(params.CellText(4), "位置");
}

}  // namespace
}  // namespace qlx::test
