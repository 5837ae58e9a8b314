<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutDialog</name>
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
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>关于 QLX</source>
        <translation>About QLX</translation>
    </message>
    <message>
        <source>QLX %1 版</source>
        <translation>QLX version %1</translation>
    </message>
</context>
<context>
    <name>EquationPage</name>
    <message>
        <source>请输入函数：</source>
        <translation>Enter a function:</translation>
    </message>
    <message>
        <source>提示：支持常用的一元函数sin,cos,tan,sec,cosec,cot,sinh,cosh,tanh,sech,cosech,coth,asin,acos,atan,asec,acosec,acot<byte value="xd"/>
asinh,acosh,atanh,asech,acosech,acoth,sqrt,log10,log,ln,sign,abs<byte value="xd"/>
支持运算符：+	-	*	/	^(乘方)<byte value="xd"/>
支持的常量：e = 2.7182818284590452353602874713527  pi = 3.1415926535897932384626433832795<byte value="xd"/>
举例：10*x^3+8*x^2+5*x+11 是一个一元三次多项式，在输入框输入即可	
生成的点数越多，计算时间越长<byte value="xd"/>
</source>
        <translation>Hint: the usual functions of one variable are supported: sin,cos,tan,sec,cosec,cot,sinh,cosh,tanh,sech,cosech,coth,asin,acos,atan,asec,acosec,acot<byte value="xd"/>
asinh,acosh,atanh,asech,acosech,acoth,sqrt,log10,log,ln,sign,abs<byte value="xd"/>
Operators: +	-	*	/	^(power)<byte value="xd"/>
Constants: e = 2.7182818284590452353602874713527  pi = 3.1415926535897932384626433832795<byte value="xd"/>
Example: 10*x^3+8*x^2+5*x+11 is a cubic polynomial; type it into the box as it is	
The more points are generated, the longer the calculation takes<byte value="xd"/>
</translation>
    </message>
</context>
<context>
    <name>KeyPointPage</name>
    <message>
        <source>请选择插值类型：</source>
        <translation>Choose the interpolation:</translation>
    </message>
    <message>
        <source>线性插值</source>
        <translation>Linear</translation>
    </message>
    <message>
        <source>三次B样条插值</source>
        <translation>Cubic B-spline</translation>
    </message>
    <message>
        <source>拉格朗日插值</source>
        <translation>Lagrange</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>第%1点的%2（“%3”）</source>
        <translation>%2 of key point %1 (&quot;%3&quot;)</translation>
    </message>
    <message>
        <source>插值表中有不是数字的文本，已按其开头的数字（没有数字时为0）绘制：%1。</source>
        <translation>The key-point table holds text that is not a number, drawn as the number it starts with (0 where it starts with none): %1.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>ModeSelectDialog</name>
    <message>
        <source>运动模式选择</source>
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
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>PlotwickWindow</name>
    <message>
        <source>速度位置文件(*.txt)</source>
        <translation>Speed-position files (*.txt)</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>关于 Plotwick(&amp;A)...</source>
        <translation>&amp;About Plotwick...</translation>
    </message>
    <message>
        <source>典型函数</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>插值</source>
        <translation>Interpolation</translation>
    </message>
    <message>
        <source>请输入QLX/PT周期(ms)：</source>
        <translation>QLX/PT period (ms):</translation>
    </message>
    <message>
        <source>请输入生成曲线点数：</source>
        <translation>Number of points:</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>The formula ends in the operator &quot;%1&quot; (character %2): its missing operand counts as 0.</source>
        <translation>The formula ends in the operator &quot;%1&quot; (character %2): its missing operand counts as 0.</translation>
    </message>
    <message>
        <source>%1 - Plotwick</source>
        <translation>%1 - Plotwick</translation>
    </message>
    <message>
        <source>%1中有不是数字的文本：第%2行（共%3行）。每个值已按其开头的数字读取（没有数字时为0）。</source>
        <translation>%1 holds text that is not a number in %3 line(s): %2. Each value was read as the number it starts with (0 where it starts with none).</translation>
    </message>
    <message>
        <source>函数为空：每个位置都是0。</source>
        <translation>The formula is empty: every position is 0.</translation>
    </message>
    <message>
        <source>周期为0：所有点都在t = 0 ms，轨迹静止不动。</source>
        <translation>The period is 0: every sample falls at t = 0 ms, so the trajectory stands still.</translation>
    </message>
    <message>
        <source>周期为负（%1 ms）：点从0开始沿时间倒退，第一个点（t = -0）处为0的位置写作-0。</source>
        <translation>The period is negative (%1 ms): the samples run backwards in time from 0, and a position of 0 at the first sample (t = -0) is written -0.</translation>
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
</TS>
