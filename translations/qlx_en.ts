<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>关于 QLX</source>
        <translation>About QLX</translation>
    </message>
    <message>
        <source>QLX %1 版</source>
        <translation>QLX version %1</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>关于 Plotwick</source>
        <translation>About Plotwick</translation>
    </message>
    <message>
        <source>Plotwick %1 版</source>
        <translation>Plotwick version %1</translation>
    </message>
    <message>
        <source>QLX 伺服驱动调试工具：轨迹编辑器</source>
        <translation>QLX servo drive tools: trajectory editor</translation>
    </message>
</context>
<context>
    <name>AxisNetworkWindow</name>
    <message>
        <source>设定位置</source>
        <translation>Set pos.</translation>
    </message>
    <message>
        <source>实际位置</source>
        <translation>Act. pos.</translation>
    </message>
    <message>
        <source>设定速度</source>
        <translation>Set speed</translation>
    </message>
    <message>
        <source>实际速度</source>
        <translation>Act. speed</translation>
    </message>
    <message>
        <source>发送位置</source>
        <translation>Sent pos.</translation>
    </message>
    <message>
        <source>发送速度</source>
        <translation>Sent speed</translation>
    </message>
    <message>
        <source>队列头</source>
        <translation>Head</translation>
    </message>
    <message>
        <source>队列尾</source>
        <translation>Tail</translation>
    </message>
    <message>
        <source>队列总数</source>
        <translation>Queued</translation>
    </message>
    <message>
        <source>队列状态</source>
        <translation>Queue state</translation>
    </message>
    <message>
        <source>组网</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>轴%1</source>
        <translation>Axis %1</translation>
    </message>
    <message>
        <source>未载入文件的轴不发送：轴%1</source>
        <translation>Axes without a file are not streamed: axis %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>所选周期每秒约需%1次通信（送点%2次，监视%3次），线路每秒约能%4次：驱动器队列会断流。</source>
        <translation>The chosen periods need about %1 exchanges a second (%2 to feed the points, %3 to monitor), and the line carries about %4 a second: the drives&apos; queues will run dry.</translation>
    </message>
    <message>
        <source>所选周期每秒约需%1次通信（送点%2次，监视%3次），线路每秒约能%4次：送点优先，各轴的监视值刷新会变慢。</source>
        <translation>The chosen periods need about %1 exchanges a second (%2 to feed the points, %3 to monitor), and the line carries about %4 a second: feeding goes first, so the axes&apos; values refresh less often.</translation>
    </message>
</context>
<context>
    <name>ConsoleText</name>
    <message>
        <source>COM口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>操作模式</source>
        <translation>Operation mode</translation>
    </message>
    <message>
        <source>控制模式</source>
        <translation>Control mode</translation>
    </message>
    <message>
        <source>轨迹规划模式</source>
        <translation>Trajectory planning</translation>
    </message>
    <message>
        <source>QLX周期(ms)</source>
        <translation>QLX period (ms)</translation>
    </message>
    <message>
        <source>QLX队列数据报警限值</source>
        <translation>QLX queue alarm limit</translation>
    </message>
    <message>
        <source>QLX运行模式</source>
        <translation>QLX run mode</translation>
    </message>
    <message>
        <source>QLX模式启动/停止</source>
        <translation>QLX start/stop</translation>
    </message>
    <message>
        <source>QLX模拟运行幅值</source>
        <translation>QLX sine amplitude</translation>
    </message>
    <message>
        <source>QLX模拟运行周期(ms)</source>
        <translation>QLX sine period (ms)</translation>
    </message>
    <message>
        <source>QLX运行次数</source>
        <translation>QLX run count</translation>
    </message>
    <message>
        <source>Flash模式运行间隔(qlx周期倍数)</source>
        <translation>Flash run interval (QLX periods)</translation>
    </message>
    <message>
        <source>QLX队列尾</source>
        <translation>QLX queue tail</translation>
    </message>
    <message>
        <source>QLX队列状态</source>
        <translation>QLX queue state</translation>
    </message>
    <message>
        <source>驱动器地址</source>
        <translation>Drive address</translation>
    </message>
    <message>
        <source>QLX滤波器</source>
        <translation>QLX filter</translation>
    </message>
    <message>
        <source>实时数据</source>
        <translation>Real-time data</translation>
    </message>
    <message>
        <source>内部FLASH</source>
        <translation>Internal flash</translation>
    </message>
    <message>
        <source>内置正弦曲线</source>
        <translation>Built-in sine</translation>
    </message>
    <message>
        <source>参数名</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>当前值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>电机使能</source>
        <translation>Enable motor</translation>
    </message>
    <message>
        <source>电机释放</source>
        <translation>Release motor</translation>
    </message>
    <message>
        <source>清除故障</source>
        <translation>Clear fault</translation>
    </message>
    <message>
        <source>更新参数</source>
        <translation>Write parameters</translation>
    </message>
    <message>
        <source>保存到flash</source>
        <translation>Save to flash</translation>
    </message>
    <message>
        <source>读一次</source>
        <translation>Read once</translation>
    </message>
    <message>
        <source>参数表</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>打开串口失败，请检查配置或接线</source>
        <translation>Cannot open the serial port; check the settings and the wiring</translation>
    </message>
    <message>
        <source>与驱动器通讯失败</source>
        <translation>No answer from the drive</translation>
    </message>
    <message>
        <source>连接到驱动器</source>
        <translation>Connected to the drive</translation>
    </message>
    <message>
        <source>下载数据到FLASH</source>
        <translation>Download to flash</translation>
    </message>
    <message>
        <source>正在下载数据......</source>
        <translation>Downloading......</translation>
    </message>
    <message>
        <source>擦除FALSH未收到回复，函数返回</source>
        <translation>The flash erase was not answered; download stopped</translation>
    </message>
    <message>
        <source>请加载数据文件，请检查</source>
        <translation>Load a trajectory file first</translation>
    </message>
    <message>
        <source>通讯错误</source>
        <translation>Communication error</translation>
    </message>
    <message>
        <source>校验错误</source>
        <translation>Verify error</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>数据点数超过4999，无法下载到FLASH</source>
        <translation>More than 4999 points: cannot download to flash</translation>
    </message>
    <message>
        <source>下载已取消</source>
        <translation>Download cancelled</translation>
    </message>
    <message>
        <source>实时数据发送</source>
        <translation>Stream data</translation>
    </message>
    <message>
        <source>实时数据停止</source>
        <translation>Stop streaming</translation>
    </message>
    <message>
        <source>队列满</source>
        <translation>Queue full</translation>
    </message>
    <message>
        <source>队列空</source>
        <translation>Queue empty</translation>
    </message>
    <message>
        <source>队列缺少数据</source>
        <translation>Queue lacking data</translation>
    </message>
    <message>
        <source>队列正常</source>
        <translation>Queue normal</translation>
    </message>
    <message>
        <source>RunState</source>
        <translation>RunState</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>成功加载QLX文件</source>
        <translation>QLX file loaded</translation>
    </message>
    <message>
        <source>加载文件长度不符，请检查文件</source>
        <translation>The file length does not match its header; check the file</translation>
    </message>
    <message>
        <source>速度位置文件(*.txt)</source>
        <translation>Speed-position files (*.txt)</translation>
    </message>
    <message>
        <source>网络模式</source>
        <translation>Network mode</translation>
    </message>
    <message>
        <source>脉冲方向模式</source>
        <translation>Pulse/direction mode</translation>
    </message>
    <message>
        <source>模拟量模式</source>
        <translation>Analogue mode</translation>
    </message>
    <message>
        <source>电流</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>T曲线</source>
        <translation>T-curve</translation>
    </message>
    <message>
        <source>S曲线</source>
        <translation>S-curve</translation>
    </message>
    <message>
        <source>QLX模式</source>
        <translation>QLX mode</translation>
    </message>
    <message>
        <source>PT模式</source>
        <translation>PT mode</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>缺少数据</source>
        <translation>Data missing</translation>
    </message>
    <message>
        <source>状态正常</source>
        <translation>Normal</translation>
    </message>
</context>
<context>
    <name>ControlPanel</name>
    <message>
        <source>控制面板</source>
        <translation>Control panel</translation>
    </message>
    <message>
        <source>地址为参数界面设定值</source>
        <translation>Address of the parameter window</translation>
    </message>
    <message>
        <source>距离(脉冲)</source>
        <translation>Distance (pulses)</translation>
    </message>
    <message>
        <source>相对运动</source>
        <translation>Move relative</translation>
    </message>
    <message>
        <source>绝对运动</source>
        <translation>Move absolute</translation>
    </message>
    <message>
        <source>编码器清零</source>
        <translation>Zero encoder</translation>
    </message>
    <message>
        <source>清空队列</source>
        <translation>Clear queue</translation>
    </message>
    <message>
        <source>地址为255,广播</source>
        <translation>Address 255, broadcast</translation>
    </message>
    <message>
        <source>运动模式</source>
        <translation>Motion mode</translation>
    </message>
    <message>
        <source>相对运动模式</source>
        <translation>Relative motion</translation>
    </message>
    <message>
        <source>绝对运动模式</source>
        <translation>Absolute motion</translation>
    </message>
    <message>
        <source>写QLX队列命令选择</source>
        <translation>QLX queue write command</translation>
    </message>
    <message>
        <source>逐点送点</source>
        <translation>Point by point</translation>
    </message>
    <message>
        <source>快速送点</source>
        <translation>Fast feed</translation>
    </message>
    <message>
        <source>电机使能</source>
        <translation>Enable motors</translation>
    </message>
    <message>
        <source>清除故障</source>
        <translation>Clear faults</translation>
    </message>
    <message>
        <source>清编码器</source>
        <translation>Zero encoders</translation>
    </message>
    <message>
        <source>清除队列</source>
        <translation>Clear queues</translation>
    </message>
    <message>
        <source>电机释放</source>
        <translation>Release motors</translation>
    </message>
    <message>
        <source>停止运动</source>
        <translation>Stop motion</translation>
    </message>
    <message>
        <source>请联机后选择</source>
        <translation>Connect first, then choose</translation>
    </message>
    <message>
        <source>送点方式</source>
        <translation>Feed</translation>
    </message>
</context>
<context>
    <name>LimitViolations</name>
    <message>
        <source>点%1</source>
        <translation>point %1</translation>
    </message>
    <message>
        <source>第%1行（点%2）</source>
        <translation>line %1 (point %2)</translation>
    </message>
    <message>
        <source>%1到%2，共%3点</source>
        <translation>%1 to %2, %3 points</translation>
    </message>
    <message>
        <source>驱动器的QLX周期为%1 ms，文件按%2 ms制作</source>
        <translation>the drive runs a point every %1 ms, the file was made for %2 ms</translation>
    </message>
    <message>
        <source>%1：由位置得出的速度达%2 脉冲/ms，超过限制%3</source>
        <translation>%1: speed from the positions up to %2 pulses/ms, above the limit %3</translation>
    </message>
    <message>
        <source>%1：速度列达%2 脉冲/ms，超过限制%3</source>
        <translation>%1: speed column up to %2 pulses/ms, above the limit %3</translation>
    </message>
    <message>
        <source>%1：加速度达%2 脉冲/ms²，超过限制%3</source>
        <translation>%1: acceleration up to %2 pulses/ms², above the limit %3</translation>
    </message>
    <message>
        <source>%1：末点后停止需要加速度%2 脉冲/ms²，超过限制%3</source>
        <translation>%1: stopping after the last point takes %2 pulses/ms², above the limit %3</translation>
    </message>
    <message>
        <source>%1：位置%2超出0x7A的16位范围（-32768到32767），0x7C/0x7D可发送全部32位</source>
        <translation>%1: position %2 beyond the 16 bits of 0x7A (-32768 to 32767); 0x7C/0x7D sends all 32</translation>
    </message>
    <message>
        <source>%1：速度%2超出队列写入的16位范围（-32768到32767）</source>
        <translation>%1: speed %2 beyond the 16 bits of a queue write (-32768 to 32767)</translation>
    </message>
    <message>
        <source>……另有%1处</source>
        <translation>... and %1 more</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>位置设定值</source>
        <translation>Set position</translation>
    </message>
    <message>
        <source>位置实际值</source>
        <translation>Actual position</translation>
    </message>
    <message>
        <source>速度设定值</source>
        <translation>Set speed</translation>
    </message>
    <message>
        <source>速度实际值</source>
        <translation>Actual speed</translation>
    </message>
    <message>
        <source>急停:ESC</source>
        <translation>E-stop: Esc</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>通信</source>
        <translation>Comms</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>QLX模式</source>
        <translation>QLX mode</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>通道1(红色)</source>
        <translation>Channel 1 (red)</translation>
    </message>
    <message>
        <source>通道2(绿色)</source>
        <translation>Channel 2 (green)</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>QLX </source>
        <translation>QLX </translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>加载轨迹文件…</source>
        <translation>Load trajectory file…</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>组网</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>组网(多轴)</source>
        <translation>Network (multi-axis)</translation>
    </message>
    <message>
        <source>2D轨迹</source>
        <translation>2D path</translation>
    </message>
    <message>
        <source>3D轨迹</source>
        <translation>3D path</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Curves</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>关于 QLX(&amp;A)...</source>
        <translation>&amp;About QLX...</translation>
    </message>
    <message>
        <source>文件不存在：%1</source>
        <translation>The file does not exist: %1</translation>
    </message>
    <message>
        <source>监控已恢复</source>
        <translation>Monitoring resumed</translation>
    </message>
    <message>
        <source>监控已暂停（%1）</source>
        <translation>Monitoring paused (%1)</translation>
    </message>
    <message>
        <source>监控已暂停</source>
        <translation>Monitoring paused</translation>
    </message>
    <message>
        <source>文本文件(*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>%1 - QLX</source>
        <translation>%1 - QLX</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>%1命令已确认</source>
        <translation>%1 command confirmed</translation>
    </message>
    <message>
        <source>%1命令未得到驱动器确认</source>
        <translation>%1 command not confirmed by the drive</translation>
    </message>
    <message>
        <source>急停已发送</source>
        <translation>Emergency stop sent</translation>
    </message>
    <message>
        <source>急停未得到驱动器应答</source>
        <translation>Emergency stop not answered by the drive</translation>
    </message>
    <message>
        <source>SysConfig.ini中的驱动器地址“%1”无效（应为%2到%3之间的整数），已改用地址%4。</source>
        <translation>The drive address &quot;%1&quot; in SysConfig.ini is not valid (it must be a whole number from %2 to %3); address %4 is used instead.</translation>
    </message>
    <message>
        <source>%1命令已广播到每台驱动器</source>
        <translation>%1 command sent to every drive</translation>
    </message>
    <message>
        <source>按驱动器的参数检查</source>
        <translation>checked against the drive&apos;s parameters</translation>
    </message>
    <message>
        <source>未读到驱动器的QLX周期，按文件头的周期检查</source>
        <translation>the drive&apos;s QLX period was not read: checked against the period in the file&apos;s header</translation>
    </message>
    <message>
        <source>%1超出驱动器的限制（%2）：
%3

仍可开始发送。</source>
        <translation>%1 asks more than the drive takes (%2):
%3

Streaming can still be started.</translation>
    </message>
    <message>
        <source>SysConfig.ini中的驱动器地址为255：写参数、运动、清除故障和保存到Flash都会发给总线上的每一台驱动器。只控制一台驱动器时，请在参数窗口中改为它的地址。</source>
        <translation>The drive address in SysConfig.ini is 255: parameter writes, moves, clearing a fault and saving to flash will reach every drive on the bus. To control one drive, set its address in the parameter window.</translation>
    </message>
</context>
<context>
    <name>ParameterWindow</name>
    <message>
        <source>导出参数…</source>
        <translation>Export parameters…</translation>
    </message>
    <message>
        <source>导入参数…</source>
        <translation>Import parameters…</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>参数“%1”不接受“%2”：请从列表中选择（%3）。未写入任何参数。</source>
        <translation>Parameter &quot;%1&quot; does not take &quot;%2&quot;: choose one of the list (%3). No parameter was written.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>参数“%1”不接受“%2”：请输入%3到%4之间的整数。未写入任何参数。</source>
        <translation>Parameter &quot;%1&quot; does not take &quot;%2&quot;: enter a whole number from %3 to %4. No parameter was written.</translation>
    </message>
    <message>
        <source>串口%1正被其他程序占用，请先关闭该程序。</source>
        <translation>The serial port %1 is in use by another program: close that program first.</translation>
    </message>
    <message>
        <source>没有使用串口%1的权限：请将用户加入dialout组，然后重新登录。</source>
        <translation>No permission to use the serial port %1: add your user to the group dialout, then log in again.</translation>
    </message>
    <message>
        <source>参数备份(*.txt)</source>
        <translation>Parameter backups (*.txt)</translation>
    </message>
    <message>
        <source>导出参数失败：%1</source>
        <translation>Exporting the parameters failed: %1</translation>
    </message>
    <message>
        <source>参数已导出：%1</source>
        <translation>Parameters exported: %1</translation>
    </message>
    <message>
        <source>导入参数失败，未写入任何参数：%1</source>
        <translation>Importing the parameters failed, no parameter was written: %1</translation>
    </message>
    <message>
        <source>导入参数未完成：%1</source>
        <translation>Importing the parameters did not finish: %1</translation>
    </message>
    <message>
        <source>已导入参数，%1 项有变化</source>
        <translation>Parameters imported, %1 changed</translation>
    </message>
    <message>
        <source>串口%1不存在：请检查端口名称，以及USB串口适配器是否已插好。</source>
        <translation>The serial port %1 does not exist: check the port name, and that the USB serial adapter is plugged in.</translation>
    </message>
    <message>
        <source>%1不是串口设备：请选择一个串口。</source>
        <translation>%1 is not a serial device: choose a serial port.</translation>
    </message>
    <message>
        <source>串口%1不支持波特率%2。</source>
        <translation>The serial port %1 does not take the baud rate %2.</translation>
    </message>
    <message>
        <source>无法连接%1：找不到该主机，请检查主机名或地址。</source>
        <translation>Cannot connect to %1: the host is unknown; check the host name or address.</translation>
    </message>
    <message>
        <source>无法连接%1：网络不通，无法到达该主机。</source>
        <translation>Cannot connect to %1: the host cannot be reached over the network.</translation>
    </message>
    <message>
        <source>无法连接%1：该端口上没有网络串口服务器在监听。</source>
        <translation>Cannot connect to %1: no network serial server listens on that port.</translation>
    </message>
    <message>
        <source>无法连接%1：主机没有应答（已关机，或被防火墙拦截）。</source>
        <translation>Cannot connect to %1: the host does not answer (switched off, or blocked by a firewall).</translation>
    </message>
</context>
<context>
    <name>PathWindow2D</name>
    <message>
        <source>2D轨迹</source>
        <translation>2D path</translation>
    </message>
    <message>
        <source>x轴数据</source>
        <translation>X axis data</translation>
    </message>
    <message>
        <source>Y轴数据</source>
        <translation>Y axis data</translation>
    </message>
    <message>
        <source>X轴</source>
        <translation>X axis</translation>
    </message>
    <message>
        <source>Y轴</source>
        <translation>Y axis</translation>
    </message>
</context>
<context>
    <name>PathWindow3D</name>
    <message>
        <source>3D轨迹</source>
        <translation>3D path</translation>
    </message>
    <message>
        <source>x轴数据</source>
        <translation>X axis data</translation>
    </message>
    <message>
        <source>Y轴数据</source>
        <translation>Y axis data</translation>
    </message>
    <message>
        <source>Z轴数据</source>
        <translation>Z axis data</translation>
    </message>
    <message>
        <source>X轴</source>
        <translation>X axis</translation>
    </message>
    <message>
        <source>Y轴</source>
        <translation>Y axis</translation>
    </message>
    <message>
        <source>Z轴</source>
        <translation>Z axis</translation>
    </message>
</context>
<context>
    <name>ScatterPath3DView</name>
    <message>
        <source>The 3D view needs OpenGL, which is not available here.</source>
        <translation>The 3D view needs OpenGL, which is not available here.</translation>
    </message>
</context>
<context>
    <name>StatusText</name>
    <message>
        <source>连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>释放</source>
        <translation>Released</translation>
    </message>
</context>
<context>
    <name>SysConfig</name>
    <message>
        <source>读取文件%1错误,请检查文件完整性。</source>
        <translation>Error reading the file %1; check that it is complete.</translation>
    </message>
    <message>
        <source>设置文件%1大于%2 MB，不是QLX的设置文件：未读取，使用默认设置，关闭时也不覆盖它。请移走或删除该文件。</source>
        <translation>The settings file %1 is larger than %2 MB, so it is no QLX settings file: it was not read, the defaults are used, and closing leaves it as it is. Move it away or delete it.</translation>
    </message>
    <message>
        <source>还没有设置文件%1，使用默认设置。关闭时将创建该文件。</source>
        <translation>There is no settings file %1 yet: the defaults are used. Closing QLX creates it.</translation>
    </message>
</context>
<context>
    <name>TrajectoryReadNote</name>
    <message>
        <source>%1大于%2 MB，不是轨迹文件，未读取。</source>
        <translation>%1 is larger than %2 MB, so it is no trajectory file: it was not read.</translation>
    </message>
    <message>
        <source>%1中有不是数字的文本：第%2行（共%3行）。每个值已按其开头的数字读取（没有数字时为0）。</source>
        <translation>%1 holds text that is not a number in %3 line(s): %2. Each value was read as the number it starts with (0 where it starts with none).</translation>
    </message>
</context>
<context>
    <name>qlx::app::ConsoleWindows</name>
    <message>
        <source>组网</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>2D轨迹</source>
        <translation>2D path</translation>
    </message>
    <message>
        <source>3D轨迹</source>
        <translation>3D path</translation>
    </message>
</context>
<context>
    <name>qlx::axes::MultiAxisWindow</name>
    <message>
        <source>QLX启动</source>
        <translation>Start QLX</translation>
    </message>
</context>
<context>
    <name>qlx::ui::ExploreChartView</name>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>复位视图</source>
        <translation>Reset view</translation>
    </message>
    <message>
        <source>保存为PNG图片…</source>
        <translation>Save as PNG picture…</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>无法生成图片</source>
        <translation>Cannot make the picture</translation>
    </message>
    <message>
        <source>PNG图片(*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>保存图片失败：%1</source>
        <translation>Saving the picture failed: %1</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>已缩放（双击复位）</source>
        <translation>Zoomed (double-click to reset)</translation>
    </message>
</context>
<context>
    <name>qlx::ui::LanguageMenu</name>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>无法保存语言设置：%1</source>
        <translation>Cannot save the language setting: %1</translation>
    </message>
    <message>
        <source>界面语言将在程序重新启动后改为英文。</source>
        <translation>The windows will be in English when the program starts again.</translation>
    </message>
    <message>
        <source>界面语言将在程序重新启动后改为中文。</source>
        <translation>The windows will be in Chinese when the program starts again.</translation>
    </message>
</context>
<context>
    <name>qlx::ui::MonitorChart</name>
    <message>
        <source>共用纵轴</source>
        <translation>Shared y-axis</translation>
    </message>
</context>
<context>
    <name>qlx::ui::RecordingControl</name>
    <message>
        <source>开始记录…</source>
        <translation>Start recording…</translation>
    </message>
    <message>
        <source>正在记录：%1</source>
        <translation>Recording: %1</translation>
    </message>
    <message>
        <source>CSV文件(*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>无法记录：%1</source>
        <translation>Cannot record: %1</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>记录已停止：%1</source>
        <translation>Recording stopped: %1</translation>
    </message>
</context>
<context>
    <name>qlx::ui::RunAnalysisWindow</name>
    <message>
        <source>运行分析</source>
        <translation>Run analysis</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source> 脉冲</source>
        <translation> pulses</translation>
    </message>
    <message>
        <source>保存为PNG图片…</source>
        <translation>Save as PNG picture…</translation>
    </message>
    <message>
        <source>保存为CSV文件…</source>
        <translation>Save as CSV file…</translation>
    </message>
    <message>
        <source>阈值：</source>
        <translation>Threshold:</translation>
    </message>
    <message>
        <source>跟随误差</source>
        <translation>Following error</translation>
    </message>
    <message>
        <source>轮廓误差</source>
        <translation>Contour error</translation>
    </message>
    <message>
        <source>于 %1 s，第 %2 点（文件第 %3 行）</source>
        <translation>at %1 s, point %2 (line %3 of the file)</translation>
    </message>
    <message>
        <source>于 %1 s，第 %2 点</source>
        <translation>at %1 s, point %2</translation>
    </message>
    <message>
        <source>执行数据点期间没有读数。</source>
        <translation>No reading while a point was executed.</translation>
    </message>
    <message>
        <source>读数：%1 次，%2 s 内（每秒 %3 次）</source>
        <translation>Readings: %1 over %2 s (%3 a second)</translation>
    </message>
    <message>
        <source>最大跟随误差：%1 脉冲，%2</source>
        <translation>Largest following error: %1 pulses, %2</translation>
    </message>
    <message>
        <source>均方根误差：%1 脉冲</source>
        <translation>RMS error: %1 pulses</translation>
    </message>
    <message>
        <source>平均误差：%1 脉冲</source>
        <translation>Mean error: %1 pulses</translation>
    </message>
    <message>
        <source>超过 ±%1 脉冲的时间：%2 %</source>
        <translation>Time above ±%1 pulses: %2 %</translation>
    </message>
    <message>
        <source>末点后稳定时间：未读到最后一点</source>
        <translation>Settling after the last point: the last point was not read</translation>
    </message>
    <message>
        <source>末点后稳定时间：最后一次读数时仍超过阈值</source>
        <translation>Settling after the last point: still above the threshold at the last reading</translation>
    </message>
    <message>
        <source>末点后稳定时间：%1 s</source>
        <translation>Settling after the last point: %1 s</translation>
    </message>
    <message>
        <source>部分读数未计入：读数间隔过长，或读到了未发送的点。</source>
        <translation>Some readings are left out: too long between readings, or a point that was not sent.</translation>
    </message>
    <message>
        <source>没有各轴同时的读数。</source>
        <translation>No readings of all axes together.</translation>
    </message>
    <message>
        <source>读数：%1 组</source>
        <translation>Readings: %1 rounds</translation>
    </message>
    <message>
        <source>最大轮廓误差：%1 脉冲，%2</source>
        <translation>Largest contour error: %1 pulses, %2</translation>
    </message>
    <message>
        <source>轮廓误差均方根：%1 脉冲</source>
        <translation>RMS contour error: %1 pulses</translation>
    </message>
    <message>
        <source>时间 (s)</source>
        <translation>time (s)</translation>
    </message>
    <message>
        <source>位置 (脉冲)</source>
        <translation>position (pulses)</translation>
    </message>
    <message>
        <source>跟随误差 (脉冲)</source>
        <translation>following error (pulses)</translation>
    </message>
    <message>
        <source>指令位置</source>
        <translation>commanded</translation>
    </message>
    <message>
        <source>实际位置</source>
        <translation>actual</translation>
    </message>
    <message>
        <source>阈值</source>
        <translation>threshold</translation>
    </message>
    <message>
        <source>最大 %1 脉冲    均方根 %2    平均 %3</source>
        <translation>max %1 pulses    rms %2    mean %3</translation>
    </message>
    <message>
        <source>最大 %1，%2</source>
        <translation>max %1, %2</translation>
    </message>
    <message>
        <source>PNG图片(*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>保存图片失败：%1</source>
        <translation>Saving the picture failed: %1</translation>
    </message>
    <message>
        <source>CSV文件(*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>保存CSV文件失败：%1</source>
        <translation>Saving the CSV file failed: %1</translation>
    </message>
</context>
<context>
    <name>qlx::ui::StatusParts</name>
    <message>
        <source>急停:ESC</source>
        <translation>E-stop: Esc</translation>
    </message>
</context>
<context>
    <name>qlx::ui::StreamFeed</name>
    <message>
        <source>串口失效，已停止发送</source>
        <translation>The serial port is gone; streaming stopped</translation>
    </message>
    <message>
        <source>无法确认驱动器是否收到数据点，已停止发送</source>
        <translation>Cannot confirm that the drive got the points; streaming stopped</translation>
    </message>
</context>
<context>
    <name>qlx::ui::ValueGrid</name>
    <message>
        <source>设定位置(脉冲)</source>
        <translation>Set position (pulses)</translation>
    </message>
    <message>
        <source>QLX队列头</source>
        <translation>QLX queue head</translation>
    </message>
    <message>
        <source>实际位置(脉冲)</source>
        <translation>Actual position (pulses)</translation>
    </message>
    <message>
        <source>QLX队列尾</source>
        <translation>QLX queue tail</translation>
    </message>
    <message>
        <source>设定速度(RPM)</source>
        <translation>Set speed (RPM)</translation>
    </message>
    <message>
        <source>QLX队列数据总数</source>
        <translation>QLX points queued</translation>
    </message>
    <message>
        <source>实际速度(RPM)</source>
        <translation>Actual speed (RPM)</translation>
    </message>
    <message>
        <source>QLX队列状态</source>
        <translation>QLX queue state</translation>
    </message>
    <message>
        <source>发送位置(脉冲)</source>
        <translation>Sent position (pulses)</translation>
    </message>
    <message>
        <source>发送速度(脉冲/毫秒)</source>
        <translation>Sent speed (pulses/ms)</translation>
    </message>
</context>
</TS>
