/*
 * Builds the two edition records and the help text. Each record is filled on the first call of its
 * accessor and then handed out by const reference, so a Panel can keep that reference for as long
 * as it runs. What a builder leaves unset keeps the struct's default, so the Chinese record's port
 * captions stay empty.
 */
#include "panel/edition.h"

namespace panel {

namespace {
// Ten blanks stand between the port half and the run half of a status text.
const QString kGap = QStringLiteral("          ");

// Each text is set by name, so that two of them cannot trade places unseen.
Edition makeChinese()
{
    Edition e;
    e.id = Edition::Id::Chinese;
    e.portToggle = false;
    e.modeButtons = true;
    e.replaySends = true;
    // SpeedDelayMs multiplies this by 21 minus the speed: speed 20 waits 200 ms before a row,
    // speed 1 waits 4000 ms.
    e.speedFactorMs = 200;
    e.statusStart = QStringLiteral("端口状态：串口关闭") + kGap + QStringLiteral("运行状态：停止");
    e.statusPortOpened = QStringLiteral("端口状态：端口打开");
    e.statusPortClosed = QStringLiteral("端口状态：端口关闭");
    e.statusRunOpen = QStringLiteral("端口状态：串口打开") + kGap + QStringLiteral("运行状态：运行");
    e.statusRunClosed = QStringLiteral("端口状态：串口关闭") + kGap + QStringLiteral("运行状态：运行");
    e.statusStopOpen = QStringLiteral("端口状态：串口打开") + kGap + QStringLiteral("运行状态：停止");
    e.statusStopClosed = QStringLiteral("端口状态：串口关闭") + kGap + QStringLiteral("运行状态：停止");
    // The Chinese port buttons keep their captions.
    e.memoryFull = QStringLiteral("存储已满");
    e.runEnded = QStringLiteral("运行结束");
    e.saveFailed = QStringLiteral("保存失败：动作没有保存。");
    e.importTitle = QStringLiteral("打开文件");
    // WriteActionTitles reads entries 0 to 3 into columns 1 to 4, so there must be four, in the
    // order of the panel's servo array.
    e.servoTitles = {QStringLiteral("爪舵机"), QStringLiteral("大臂舵机"), QStringLiteral("小臂舵机"),
                     QStringLiteral("旋转舵机")};
    // The row number is appended directly, so the trailing blank is what separates the two.
    e.rowTitlePrefix = QStringLiteral("动作 ");
    return e;
}

Edition makeEnglish()
{
    Edition e;
    e.id = Edition::Id::English;
    e.portToggle = true;
    e.modeButtons = false;
    // A replay still waits before each filled row and moves the focus, but its commands stay off
    // the serial line.
    e.replaySends = false;
    // A quarter of the Chinese factor: 50 ms at speed 20, 1000 ms at speed 1.
    e.speedFactorMs = 50;
    e.statusStart = QStringLiteral("Port：Close") + kGap + QStringLiteral("Statu：Stop");
    e.statusPortOpened = QStringLiteral("Port：Open");
    e.statusPortClosed = QStringLiteral("Port：Close");
    e.statusRunOpen = QStringLiteral("Port：open") + kGap + QStringLiteral("Statu：Run");
    e.statusRunClosed = QStringLiteral("Port：Close") + kGap + QStringLiteral("Statu：Run");
    e.statusStopOpen = QStringLiteral("Port：Open") + kGap + QStringLiteral("Statu：Stop");
    e.statusStopClosed = QStringLiteral("Port：Close") + kGap + QStringLiteral("Statu：Stop");
    e.captionOpened = QStringLiteral("Open");
    e.captionClosed = QStringLiteral("Close");
    e.memoryFull = QStringLiteral("Memory full ");
    e.runEnded = QStringLiteral("Stop");
    e.saveFailed = QStringLiteral("Save failed: the actions were not saved.");
    e.importTitle = QStringLiteral("Open file");
    e.servoTitles = {QStringLiteral("Gripper"), QStringLiteral("Shoulder"), QStringLiteral("Elbow"),
                     QStringLiteral("Base")};
    e.rowTitlePrefix = QStringLiteral("Action ");
    return e;
}

} // namespace

const Edition &Edition::Chinese()
{
    // A local static is built once, even if several threads make the first call.
    static const Edition edition = makeChinese();
    return edition;
}

const Edition &Edition::English()
{
    static const Edition edition = makeEnglish();
    return edition;
}

QString HelpText()
{
    static const QStringList lines = {
        QStringLiteral("1、选择与机械手对应的端口号，点击 打开串口。"),
        QStringLiteral("2、滑动四个滑动条，调整每个舵机的位置。"),
        QStringLiteral("3、点击记录按钮记录当前的位置，在右侧列表中出现。"),
        QStringLiteral("4、记录多个位置后，点击运行可以重复之前所保存的动作位置。"),
        QStringLiteral("5、点击保存动作按钮，将当前的动作组保存到文本中。"),
        QStringLiteral("6、点击导入动作按钮，可以载入之前保存的动作组文件。"),
        QStringLiteral("7、运行速度为1-20可调，数字越小运行越慢。"),
    };
    // join puts CR LF between the lines only, so the text does not end in one.
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace panel
