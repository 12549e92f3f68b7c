/*
 * Turns the given edition into a plain description of the window: title, size, icon and a list of
 * controls. One static table holds the Chinese and English values side by side. WindowDescription
 * walks it once, drops the rows the edition lacks, resolves each remaining row to one place, text,
 * font and visibility, then adds the settings that depend on the control's kind. No widget is
 * created here. Control names tie the parts together: English fonts, slider positions and one
 * slider image are chosen by name, so renaming a control means changing those places too.
 */
#include "panel/edition.h"

namespace panel {

using platform::ControlDesc;
using platform::ControlKind;
using platform::FontDesc;

namespace {

// ChineseOnly leaves a row out of the English window altogether, whereas a false shownEn keeps the
// control in the list and only hides it.
enum class In { Both, ChineseOnly };

// One row of the window's control table. Where the editions differ in place,
// size, text or visibility, the English value is given separately.
struct Row {
    // Rows are filled by position, and the fields with defaults come last so that a row can stop
    // at focus. A field inserted in between would shift the values of the table. A row that needs
    // a late field must spell out those before it, as 按钮7 does to name its parent.
    const char *name;
    ControlKind kind;
    QRect rect;
    const char *text;
    const char *textEn; // nullptr: same as text
    bool focus;
    In in = In::Both;
    QRect rectEn = {};  // null: same as rect
    bool shownEn = true;
    const char *parent = "";
};

const FontDesc kEnglishFace{QStringLiteral("微软雅黑"), 12, true};
// On Windows a leading @ in a font name selects the face's variant for vertical writing.
const FontDesc kEnglishVerticalFace{QStringLiteral("@微软雅黑"), 12, true};

FontDesc englishFont(const QString &name)
{
    // Whole names are compared, not beginnings: 标签10 is found here, while 标签1 is not and ends up
    // with the default font.
    static const QStringList plain = {
        QStringLiteral("按钮1"),  QStringLiteral("按钮2"),  QStringLiteral("按钮3"),
        QStringLiteral("按钮4"),  QStringLiteral("按钮5"),  QStringLiteral("按钮6"),
        QStringLiteral("按钮7"),  QStringLiteral("标签5"),  QStringLiteral("标签8"),
        QStringLiteral("标签9"),  QStringLiteral("标签10"), QStringLiteral("标签11"),
    };
    if (plain.contains(name))
        return kEnglishFace;
    if (name == QStringLiteral("标签6") || name == QStringLiteral("标签7"))
        return kEnglishVerticalFace;
    // An empty description, the same as ControlDesc would get without a font of its own.
    return {};
}

} // namespace

platform::WindowDesc WindowDescription(const Edition &edition)
{
    const bool english = edition.id == Edition::Id::English;
    // Built on the first call and shared by later ones, which works because it holds both
    // editions' values and nothing computed from the argument.
    static const Row rows[] = {
        {"分组框1", ControlKind::GroupBox, {8, 16, 448, 88}, "", nullptr, false, In::Both, {8, 24, 256, 64}},
        {"标签5", ControlKind::Label, {14, 43, 42, 24}, "端口号", "Serial", false},
        {"组合框1", ControlKind::ComboBox, {56, 46, 96, 20}, "", nullptr, true},
        {"按钮1", ControlKind::Button, {168, 24, 80, 32}, "打开端口", "Open", true, In::Both, {168, 40, 80, 32}},
        {"按钮11", ControlKind::Button, {168, 64, 80, 32}, "关闭端口", nullptr, true, In::ChineseOnly},
        {"按钮10", ControlKind::Button, {272, 24, 80, 32}, "电位器模式", nullptr, true, In::ChineseOnly},
        {"按钮9", ControlKind::Button, {272, 64, 80, 32}, "上位机模式", nullptr, true, In::ChineseOnly},
        {"按钮8", ControlKind::Button, {904, 0, 80, 32}, "帮助", nullptr, true, In::Both, {280, 40, 80, 32}, false},
        {"分组框3", ControlKind::GroupBox, {8, 104, 368, 264}, "", nullptr, false},
        {"标签6", ControlKind::Label, {10, 117, 40, 24}, "爪舵机", "Gripper", false, In::Both, {10, 117, 54, 24}},
        {"标签7", ControlKind::Label, {10, 181, 62, 24}, "大臂舵机", "Shoulder", false},
        {"标签8", ControlKind::Label, {10, 245, 62, 24}, "小臂舵机", "Elbow", false},
        {"标签9", ControlKind::Label, {10, 308, 62, 24}, "旋转舵机", "Base", false},
        {"多功能条1", ControlKind::SuperBar, {77, 105, 200, 48}, "", nullptr, true},
        {"多功能条2", ControlKind::SuperBar, {77, 169, 200, 48}, "", nullptr, true},
        {"多功能条3", ControlKind::SuperBar, {77, 233, 200, 48}, "", nullptr, true},
        {"多功能条4", ControlKind::SuperBar, {77, 297, 200, 48}, "", nullptr, true},
        {"标签1", ControlKind::Label, {288, 117, 80, 24}, "标签", nullptr, false},
        {"标签2", ControlKind::Label, {287, 180, 80, 24}, "标签", nullptr, false},
        {"标签3", ControlKind::Label, {286, 245, 80, 24}, "标签", nullptr, false},
        {"标签4", ControlKind::Label, {286, 309, 80, 24}, "标签", nullptr, false},
        // The limit boxes are only 24 pixels wide and must show three digits:
        // the visual style lets an edit box's text use the whole width inside
        // its border, and the default GUI font has narrow digits.
        {"编辑框1", ControlKind::EditBox, {78, 151, 24, 16}, "", nullptr, true},
        {"编辑框2", ControlKind::EditBox, {254, 150, 24, 16}, "", nullptr, true},
        {"编辑框3", ControlKind::EditBox, {78, 214, 24, 16}, "", nullptr, true},
        {"编辑框4", ControlKind::EditBox, {255, 212, 24, 16}, "", nullptr, true},
        {"编辑框5", ControlKind::EditBox, {78, 278, 24, 16}, "", nullptr, true},
        {"编辑框6", ControlKind::EditBox, {255, 277, 24, 16}, "", nullptr, true},
        {"编辑框7", ControlKind::EditBox, {78, 341, 24, 16}, "", nullptr, true},
        {"编辑框8", ControlKind::EditBox, {256, 341, 24, 16}, "", nullptr, true},
        {"状态条1", ControlKind::StatusBar, {}, "", nullptr, false},
        {"分组框2", ControlKind::GroupBox, {8, 376, 200, 208}, "", nullptr, false},
        {"按钮2", ControlKind::Button, {20, 392, 80, 32}, "记录", "Add", true},
        {"按钮3", ControlKind::Button, {112, 392, 80, 32}, "运行", "Run", true},
        {"按钮4", ControlKind::Button, {20, 432, 80, 32}, "清空", "Clean", true},
        {"按钮5", ControlKind::Button, {112, 432, 80, 32}, "停止", "Stop", true},
        {"按钮6", ControlKind::Button, {20, 472, 80, 32}, "保存动作", "Save", true},
        {"按钮7", ControlKind::Button, {104, 96, 80, 32}, "导入动作", "load", true, In::Both, {}, true, "分组框2"},
        {"标签10", ControlKind::Label, {33, 533, 47, 24}, "运行速度", "Speed", false},
        {"编辑框9", ControlKind::EditBox, {88, 536, 80, 20}, "5", "10", true},
        {"标签11", ControlKind::Label, {33, 558, 47, 24}, "循环次数", "Cycle", false},
        {"编辑框10", ControlKind::EditBox, {88, 559, 80, 20}, "1", nullptr, true},
        {"图片框1", ControlKind::PicBox, {208, 392, 250, 184}, "", nullptr, false},
        {"高级表格1", ControlKind::EGrid, {458, 75, 520, 512}, "", nullptr, true},
        {"端口1", ControlKind::SerialPort, {}, "", nullptr, false},
        {"通用对话框1", ControlKind::CommonDlg, {}, "", nullptr, false},
    };

    platform::WindowDesc window;
    window.title = english
        ? QStringLiteral("Robotic arm controller           Designed By Korvanta         V02")
        : QStringLiteral("四自由度机械手控制软件           Designed By Korvanta         V03");
    window.outerSize = QSize(985, 665);
    window.background = Qt::white;
    window.icon = QStringLiteral(":/armpanel/icon.png");

    static const int sliderPositions[] = {80, 100, 80, 30};
    for (const Row &row : rows) {
        // Skipped before anything is built, so the English list has no 按钮9, 按钮10 or 按钮11 at all;
        // code serving both editions can't count on them.
        if (english && row.in == In::ChineseOnly)
            continue;
        // Made anew for each row, so items, images and ranges set for one control never carry over
        // to the next.
        ControlDesc desc;
        desc.name = QString::fromUtf8(row.name);
        desc.kind = row.kind;
        desc.parent = QString::fromUtf8(row.parent);
        // A null rectEn falls back to rect, also where it is written as {} only to reach a later
        // field. In English 分组框1 becomes 256 by 64 instead of 448 by 88, while 按钮7 keeps its one
        // place.
        desc.rect = english && !row.rectEn.isNull() ? row.rectEn : row.rect;
        // Only nullptr falls back to the Chinese text; an empty textEn would really give an empty
        // text. 编辑框9 starts with 10 in English and 5 in Chinese.
        desc.text = QString::fromUtf8(english && row.textEn ? row.textEn : row.text);
        desc.focus = row.focus;
        desc.visible = english ? row.shownEn : true;
        if (english)
            desc.font = englishFont(desc.name);
        switch (row.kind) {
        // Items are appended in rising order, so the 0-based index 4 stands for COM5.
        case ControlKind::ComboBox:
            // The port list offers COM1 to COM10; dropped down, field and
            // list together are 160 high.
            for (int n = 1; n <= 10; ++n)
                desc.items.append(QStringLiteral("COM%1").arg(n));
            desc.droppedHeight = 160;
            break;
        case ControlKind::SuperBar:
            desc.minimum = 0;
            desc.maximum = 179;
            // The last character of the name picks the start value: 多功能条3 gives 3 - 1 = 2, so 80.
            // Slider names must therefore end in 1 to 4; a fifth slider needs a fifth array entry,
            // and a name ending in 0 or in no digit would give index -1.
            desc.position = sliderPositions[desc.name.right(1).toInt() - 1];
            // The gripper's slider carries part images of its own.
            if (desc.name == QStringLiteral("多功能条1"))
                desc.image = QStringLiteral(":/armpanel/slider1_");
            break;
        case ControlKind::EGrid:
            // The action table: 100 actions of four servos under their
            // titles. It keeps a plain Tab for moving from cell to cell;
            // Shift+Tab leaves it for the control before it.
            desc.rows = 101;
            desc.columns = 5;
            desc.keepsTab = true;
            break;
        case ControlKind::PicBox:
            desc.image = QStringLiteral(":/armpanel/arm.bmp");
            break;
        // These kinds need nothing beyond the common fields. A newly added kind also lands here,
        // without a compiler warning about a missing case.
        default:
            break;
        }
        // The list keeps the table's order, so 分组框2 comes before 按钮7, which names it as parent.
        window.controls.append(desc);
    }
    return window;
}

} // namespace panel
