#include "panel/edition.h"

namespace panel {

namespace {
// Ten blanks stand between the port half and the run half of a status text.
const QString kGap = QStringLiteral("          ");
} // namespace

const Edition &Edition::Chinese()
{
    static const Edition edition{
        Id::Chinese,
        QStringLiteral("armpanel"),
        /*portToggle*/ false,
        /*modeButtons*/ true,
        /*replaySends*/ true,
        /*speedFactorMs*/ 200,
        QStringLiteral("端口状态：串口关闭") + kGap + QStringLiteral("运行状态：停止"),
        QStringLiteral("端口状态：端口打开"),
        QStringLiteral("端口状态：端口关闭"),
        QStringLiteral("端口状态：串口打开") + kGap + QStringLiteral("运行状态：运行"),
        QStringLiteral("端口状态：串口关闭") + kGap + QStringLiteral("运行状态：运行"),
        QStringLiteral("端口状态：串口打开") + kGap + QStringLiteral("运行状态：停止"),
        QStringLiteral("端口状态：串口关闭") + kGap + QStringLiteral("运行状态：停止"),
        QString(),
        QString(),
        QStringLiteral("存储已满"),
        QStringLiteral("运行结束"),
        QStringLiteral("保存失败：动作没有保存。"),
        QStringLiteral("打开文件"),
        {QStringLiteral("爪舵机"), QStringLiteral("大臂舵机"), QStringLiteral("小臂舵机"),
         QStringLiteral("旋转舵机")},
        QStringLiteral("动作 "),
    };
    return edition;
}

const Edition &Edition::English()
{
    static const Edition edition{
        Id::English,
        QStringLiteral("armpanel_en"),
        /*portToggle*/ true,
        /*modeButtons*/ false,
        /*replaySends*/ false,
        /*speedFactorMs*/ 50,
        QStringLiteral("Port：Close") + kGap + QStringLiteral("Statu：Stop"),
        QStringLiteral("Port：Open"),
        QStringLiteral("Port：Close"),
        QStringLiteral("Port：open") + kGap + QStringLiteral("Statu：Run"),
        QStringLiteral("Port：Close") + kGap + QStringLiteral("Statu：Run"),
        QStringLiteral("Port：Open") + kGap + QStringLiteral("Statu：Stop"),
        QStringLiteral("Port：Close") + kGap + QStringLiteral("Statu：Stop"),
        QStringLiteral("Open"),
        QStringLiteral("Close"),
        QStringLiteral("Memory full "),
        QStringLiteral("Stop"),
        QStringLiteral("Save failed: the actions were not saved."),
        QStringLiteral("Open file"),
        {QStringLiteral("Gripper"), QStringLiteral("Shoulder"), QStringLiteral("Elbow"),
         QStringLiteral("Base")},
        QStringLiteral("Action "),
    };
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
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace panel
