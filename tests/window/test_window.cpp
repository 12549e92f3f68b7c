// The main window of both editions: every control where the operator expects
// it, with the texts, fonts and look it is built with, the window's keyboard
// handling, and the help box.
#include "panel/panel.h"
#include "platform/combobox.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/statusbar.h"
#include "platform/style.h"
#include "platform/superbar.h"
#include "platform/text.h"
#include "platform/window.h"
#include "support/modal.h"
#include "support/rig.h"
#include "support/toolkit_part.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <algorithm>

using panel::Edition;
using platform::Window;
using testing::Button;
using testing::PanelRig;
using Show = PanelRig::Show;

namespace {

enum class Kind { Button, Label, EditBox, ComboBox, GroupBox, PicBox, SuperBar, StatusBar, EGrid,
                  SerialPort, CommonDlg };

// The font a control is built with: the default GUI font, or (English
// edition only) bold 12-pixel 微软雅黑, upright or in its vertical variant.
enum class Face { Standard, Plain, Vertical };

// One control as the operator sees it in one edition. x < 0: not present.
struct Expect {
    const char *name;
    Kind kind;
    int x, y, w, h;
    const char *text;
    bool focus;
    bool shown = true;
    const char *parent = "";
    Face face = Face::Standard;
};

Expect plain(Expect e)
{
    e.face = Face::Plain;
    return e;
}
Expect vertical(Expect e)
{
    e.face = Face::Vertical;
    return e;
}

// The window as built, before anything of the program has run: the control
// table of the window, edition by edition. Place and size are the outer
// rectangle in the parent's client area. This table is the reference the
// window is checked against, so it names the controls itself.
QVector<Expect> expectedControls(bool english)
{
    QVector<Expect> t;
    auto both = [&](Expect e) { t.append(e); };
    auto pick = [&](Expect zh, Expect en) { t.append(english ? en : zh); };
    auto zhOnly = [&](Expect e) {
        if (!english)
            t.append(e);
    };
    pick({"分组框1", Kind::GroupBox, 8, 16, 448, 88, "", false},
         {"分组框1", Kind::GroupBox, 8, 24, 256, 64, "", false});
    pick({"标签5", Kind::Label, 14, 43, 42, 24, "端口号", false},
         plain({"标签5", Kind::Label, 14, 43, 42, 24, "Serial", false}));
    both({"组合框1", Kind::ComboBox, 56, 46, 96, 20, "", true});
    pick({"按钮1", Kind::Button, 168, 24, 80, 32, "打开端口", true},
         plain({"按钮1", Kind::Button, 168, 40, 80, 32, "Open", true}));
    zhOnly({"按钮11", Kind::Button, 168, 64, 80, 32, "关闭端口", true});
    zhOnly({"按钮10", Kind::Button, 272, 24, 80, 32, "电位器模式", true});
    zhOnly({"按钮9", Kind::Button, 272, 64, 80, 32, "上位机模式", true});
    pick({"按钮8", Kind::Button, 904, 0, 80, 32, "帮助", true},
         {"按钮8", Kind::Button, 280, 40, 80, 32, "帮助", true, false});
    both({"分组框3", Kind::GroupBox, 8, 104, 368, 264, "", false});
    pick({"标签6", Kind::Label, 10, 117, 40, 24, "爪舵机", false},
         vertical({"标签6", Kind::Label, 10, 117, 54, 24, "Gripper", false}));
    pick({"标签7", Kind::Label, 10, 181, 62, 24, "大臂舵机", false},
         vertical({"标签7", Kind::Label, 10, 181, 62, 24, "Shoulder", false}));
    pick({"标签8", Kind::Label, 10, 245, 62, 24, "小臂舵机", false},
         plain({"标签8", Kind::Label, 10, 245, 62, 24, "Elbow", false}));
    pick({"标签9", Kind::Label, 10, 308, 62, 24, "旋转舵机", false},
         plain({"标签9", Kind::Label, 10, 308, 62, 24, "Base", false}));
    both({"多功能条1", Kind::SuperBar, 77, 105, 200, 48, "80", true});
    both({"多功能条2", Kind::SuperBar, 77, 169, 200, 48, "100", true});
    both({"多功能条3", Kind::SuperBar, 77, 233, 200, 48, "80", true});
    both({"多功能条4", Kind::SuperBar, 77, 297, 200, 48, "30", true});
    both({"标签1", Kind::Label, 288, 117, 80, 24, "标签", false});
    both({"标签2", Kind::Label, 287, 180, 80, 24, "标签", false});
    both({"标签3", Kind::Label, 286, 245, 80, 24, "标签", false});
    both({"标签4", Kind::Label, 286, 309, 80, 24, "标签", false});
    both({"编辑框1", Kind::EditBox, 78, 151, 24, 16, "", true});
    both({"编辑框2", Kind::EditBox, 254, 150, 24, 16, "", true});
    both({"编辑框3", Kind::EditBox, 78, 214, 24, 16, "", true});
    both({"编辑框4", Kind::EditBox, 255, 212, 24, 16, "", true});
    both({"编辑框5", Kind::EditBox, 78, 278, 24, 16, "", true});
    both({"编辑框6", Kind::EditBox, 255, 277, 24, 16, "", true});
    both({"编辑框7", Kind::EditBox, 78, 341, 24, 16, "", true});
    both({"编辑框8", Kind::EditBox, 256, 341, 24, 16, "", true});
    // Docked: its place and size follow the client area (checked apart).
    both({"状态条1", Kind::StatusBar, -1, -1, -1, -1, "", false});
    both({"分组框2", Kind::GroupBox, 8, 376, 200, 208, "", false});
    pick({"按钮2", Kind::Button, 20, 392, 80, 32, "记录", true},
         plain({"按钮2", Kind::Button, 20, 392, 80, 32, "Add", true}));
    pick({"按钮3", Kind::Button, 112, 392, 80, 32, "运行", true},
         plain({"按钮3", Kind::Button, 112, 392, 80, 32, "Run", true}));
    pick({"按钮4", Kind::Button, 20, 432, 80, 32, "清空", true},
         plain({"按钮4", Kind::Button, 20, 432, 80, 32, "Clean", true}));
    pick({"按钮5", Kind::Button, 112, 432, 80, 32, "停止", true},
         plain({"按钮5", Kind::Button, 112, 432, 80, 32, "Stop", true}));
    pick({"按钮6", Kind::Button, 20, 472, 80, 32, "保存动作", true},
         plain({"按钮6", Kind::Button, 20, 472, 80, 32, "Save", true}));
    pick({"按钮7", Kind::Button, 104, 96, 80, 32, "导入动作", true, true, "分组框2"},
         plain({"按钮7", Kind::Button, 104, 96, 80, 32, "load", true, true, "分组框2"}));
    pick({"标签10", Kind::Label, 33, 533, 47, 24, "运行速度", false},
         plain({"标签10", Kind::Label, 33, 533, 47, 24, "Speed", false}));
    pick({"编辑框9", Kind::EditBox, 88, 536, 80, 20, "5", true},
         {"编辑框9", Kind::EditBox, 88, 536, 80, 20, "10", true});
    pick({"标签11", Kind::Label, 33, 558, 47, 24, "循环次数", false},
         plain({"标签11", Kind::Label, 33, 558, 47, 24, "Cycle", false}));
    both({"编辑框10", Kind::EditBox, 88, 559, 80, 20, "1", true});
    both({"图片框1", Kind::PicBox, 208, 392, 250, 184, "", false});
    both({"高级表格1", Kind::EGrid, 458, 75, 520, 512, "", true});
    both({"端口1", Kind::SerialPort, -1, -1, -1, -1, "", false, false});
    both({"通用对话框1", Kind::CommonDlg, -1, -1, -1, -1, "", false, false});
    return t;
}

bool inTable(const QVector<Expect> &table, const char *name)
{
    return std::any_of(table.begin(), table.end(),
                       [name](const Expect &e) { return qstrcmp(e.name, name) == 0; });
}

// The table's one control of a kind (the port list, the action table, the
// picture).
QString onlyOf(Kind kind, bool english)
{
    QStringList names;
    for (const Expect &e : expectedControls(english))
        if (e.kind == kind)
            names.append(QString::fromUtf8(e.name));
    if (names.size() != 1)
        qWarning("the table holds %d controls of that kind", int(names.size()));
    return names.value(0);
}

QString kindOf(QObject *o)
{
    if (qobject_cast<platform::SuperBar *>(o))
        return QStringLiteral("SuperBar");
    if (qobject_cast<platform::EditBox *>(o))
        return QStringLiteral("EditBox");
    if (qobject_cast<platform::ComboBox *>(o))
        return QStringLiteral("ComboBox");
    if (qobject_cast<platform::StatusBar *>(o))
        return QStringLiteral("StatusBar");
    if (qobject_cast<platform::EGrid *>(o))
        return QStringLiteral("EGrid");
    if (qobject_cast<QPushButton *>(o))
        return QStringLiteral("Button");
    if (qobject_cast<QGroupBox *>(o))
        return QStringLiteral("GroupBox");
    if (auto *label = qobject_cast<QLabel *>(o))
        return label->hasScaledContents() ? QStringLiteral("PicBox") : QStringLiteral("Label");
    if (o && !o->isWidgetType()) {
        const QString cls = QString::fromLatin1(o->metaObject()->className());
        if (cls.endsWith(QLatin1String("SerialPort")))
            return QStringLiteral("SerialPort");
        if (cls.endsWith(QLatin1String("SaveDialog")))
            return QStringLiteral("CommonDlg");
    }
    return QStringLiteral("?");
}

QString kindName(Kind k)
{
    static const char *const names[] = {"Button",   "Label",     "EditBox", "ComboBox",
                                        "GroupBox", "PicBox",    "SuperBar", "StatusBar",
                                        "EGrid",    "SerialPort", "CommonDlg"};
    return QString::fromLatin1(names[int(k)]);
}

// What the control shows as its text when the window has been built.
QString textAtLoad(QObject *o)
{
    if (auto *bar = qobject_cast<platform::SuperBar *>(o))
        return QString::number(bar->Position());
    if (auto *box = qobject_cast<platform::EditBox *>(o))
        return box->Content();
    if (auto *combo = qobject_cast<platform::ComboBox *>(o))
        return testing::ToolkitPart<QComboBox>(combo)->currentText();
    if (auto *button = qobject_cast<QPushButton *>(o))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(o))
        return label->text();
    if (auto *group = qobject_cast<QGroupBox *>(o))
        return group->title();
    return QString();
}

// One line per control, so a mismatch names the control and what differs.
QString describe(const QString &name, const QString &kind, const QString &parent, QRect rect,
                 const QString &text, bool focus, bool shown)
{
    return QStringLiteral("%1 %2 in '%3' at %4,%5 %6x%7 text '%8' focus %9 shown %10")
        .arg(name, kind, parent)
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .arg(text)
        .arg(focus ? "yes" : "no")
        .arg(shown ? "yes" : "no");
}

// The named control that holds `w` (the port list's field belongs to the list).
QString controlName(QWidget *w, const Window *window)
{
    for (; w && w != window; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    }
    return QString();
}

QStringList focusControls(bool english)
{
    QStringList names;
    for (const Expect &e : expectedControls(english))
        if (e.focus && e.shown)
            names.append(QString::fromUtf8(e.name));
    return names;
}

QString helpLines()
{
    return QStringList{
        QStringLiteral("1、选择与机械手对应的端口号，点击 打开串口。"),
        QStringLiteral("2、滑动四个滑动条，调整每个舵机的位置。"),
        QStringLiteral("3、点击记录按钮记录当前的位置，在右侧列表中出现。"),
        QStringLiteral("4、记录多个位置后，点击运行可以重复之前所保存的动作位置。"),
        QStringLiteral("5、点击保存动作按钮，将当前的动作组保存到文本中。"),
        QStringLiteral("6、点击导入动作按钮，可以载入之前保存的动作组文件。"),
        QStringLiteral("7、运行速度为1-20可调，数字越小运行越慢。"),
    }.join(QStringLiteral("\r\n"));
}

// The rig's shown window made the active one, so that keys go where an
// operator's would.
Window *activated(const PanelRig &rig)
{
    rig.window()->activateWindow();
    return rig.window();
}

// Puts the keyboard focus on a control the way a click would.
void focusOn(QWidget *control) { control->setFocus(Qt::MouseFocusReason); }

QString focused(const Window *w) { return controlName(w->focusWidget(), w); }

// A key pressed where the keyboard focus is.
void key(Window *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = w->focusWidget() ? w->focusWidget() : w;
    QTest::keyClick(target, Qt::Key(k), mods);
}

// One control of each kind that takes the keyboard focus.
enum class FocusOn { GripperSlider, LimitBox, PortList, Table, RecordButton, SpeedBox };

QWidget *controlOf(const PanelRig &rig, FocusOn control)
{
    switch (control) {
    case FocusOn::GripperSlider: return rig.gripperSlider();
    case FocusOn::LimitBox: return rig.minimumBox(testing::Servo::Shoulder);
    case FocusOn::PortList: return rig.portList();
    case FocusOn::Table: return rig.grid();
    case FocusOn::RecordButton: return rig.button(Button::Record);
    case FocusOn::SpeedBox: return rig.speedBox();
    }
    return nullptr;
}

// The ways a button can be pressed without the operator's pointer on it:
// the accessibility interface's press action (what a screen reader or an
// automation tool of another process uses), and code or keys aimed at the
// button itself.
enum class PressBy { Accessibility, Click, AnimateClick, SpaceKey };

const char *pressName(PressBy way)
{
    switch (way) {
    case PressBy::Accessibility: return "accessibility press";
    case PressBy::Click: return "click()";
    case PressBy::AnimateClick: return "animateClick()";
    case PressBy::SpaceKey: return "space key sent to it";
    }
    return "?";
}

const PressBy kPressWays[] = {PressBy::Accessibility, PressBy::Click, PressBy::AnimateClick,
                              PressBy::SpaceKey};

void pressButton(QAbstractButton *button, PressBy way)
{
    switch (way) {
    case PressBy::Accessibility: {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
        QVERIFY(iface);
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        break;
    }
    case PressBy::Click:
        button->click();
        break;
    case PressBy::AnimateClick:
        button->animateClick();
        break;
    case PressBy::SpaceKey:
        QTest::keyClick(button, Qt::Key_Space);
        break;
    }
}

// Presses a button and returns once the press has gone all the way through
// the button (its clicked signal has come, after every handler bound before),
// with the events it posted handled too.
void pressThrough(QAbstractButton *button, PressBy way)
{
    int clicked = 0;
    QMetaObject::Connection probe =
        QObject::connect(button, &QAbstractButton::clicked, button, [&clicked] { ++clicked; });
    pressButton(button, way);
    QTRY_COMPARE(clicked, 1);
    QObject::disconnect(probe);
    QVERIFY(!button->isDown());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QStringList messageBoxesUp()
{
    QStringList boxes;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(w))
            boxes.append(w->windowTitle());
    }
    return boxes;
}

// A small window of its own, with each kind of control shown and hidden
// (hidden by itself, or inside a hidden frame), every event bound to a
// handler that notes which control raised it.
struct Bound : QObject {
    QStringList ran;
    void onShownButton() { ran.append(QStringLiteral("shownButton")); }
    void onHiddenButton() { ran.append(QStringLiteral("hiddenButton")); }
    void onButtonInHiddenFrame() { ran.append(QStringLiteral("buttonInHiddenFrame")); }
    void onShownBox() { ran.append(QStringLiteral("shownBox")); }
    void onHiddenBox() { ran.append(QStringLiteral("hiddenBox")); }
    void onShownBar() { ran.append(QStringLiteral("shownBar")); }
    void onHiddenBar() { ran.append(QStringLiteral("hiddenBar")); }
};

platform::WindowDesc boundWindowDesc()
{
    using platform::ControlDesc;
    using platform::ControlKind;
    auto control = [](const char *name, ControlKind kind, QRect rect, bool visible,
                      const char *parent = "") {
        ControlDesc d;
        d.name = QString::fromLatin1(name);
        d.kind = kind;
        d.rect = rect;
        d.visible = visible;
        d.focus = kind != ControlKind::GroupBox;
        d.parent = QString::fromLatin1(parent);
        d.text = QString::fromLatin1(name);
        if (kind == ControlKind::SuperBar) {
            d.minimum = 0;
            d.maximum = 179;
            d.position = 80;
        }
        return d;
    };
    platform::WindowDesc desc;
    desc.title = QStringLiteral("bound");
    desc.outerSize = QSize(400, 300);
    desc.controls = {
        control("shownButton", ControlKind::Button, {10, 10, 80, 32}, true),
        control("hiddenButton", ControlKind::Button, {100, 10, 80, 32}, false),
        control("hiddenFrame", ControlKind::GroupBox, {10, 50, 200, 60}, false),
        control("buttonInHiddenFrame", ControlKind::Button, {10, 10, 80, 32}, true, "hiddenFrame"),
        control("shownBox", ControlKind::EditBox, {10, 120, 80, 20}, true),
        control("hiddenBox", ControlKind::EditBox, {100, 120, 80, 20}, false),
        control("shownBar", ControlKind::SuperBar, {10, 150, 200, 48}, true),
        control("hiddenBar", ControlKind::SuperBar, {10, 200, 200, 48}, false),
    };
    return desc;
}

QImage grabbed(QWidget *w)
{
    w->ensurePolished();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void windowSettings_data();
    void windowSettings();
    void windowReadsAsAWindowToAssistiveTools_data();
    void windowReadsAsAWindowToAssistiveTools();
    void controlsAsBuilt_data();
    void controlsAsBuilt();
    void storedSettings_data();
    void storedSettings();
    void statusBarDocksAlongTheBottom();
    void portListDropsDownBelowItsField();
    void fonts_data();
    void fonts();
    void lookOfTheStyledControls();

    void tabVisitsOnlyFocusControls_data();
    void tabVisitsOnlyFocusControls();
    void enterAndF1DoNothing();
    void escClosesFromEveryKindOfControl_data();
    void escClosesFromEveryKindOfControl();
    void escWithAModifierKeepsTheWindow_data();
    void escWithAModifierKeepsTheWindow();

    void editBoxSelectionHiddenWhileWindowInactive_data();
    void editBoxSelectionHiddenWhileWindowInactive();

    void helpShowsTheSevenLines();
    void helpButtonPressedAnyWayShowsTheBoxOnlyWhereShown_data();
    void helpButtonPressedAnyWayShowsTheBoxOnlyWhereShown();
    void hiddenControlsRaiseNoEvent_data();
    void hiddenControlsRaiseNoEvent();
};

void WindowTest::init()
{
    // Each test starts from the platform's own look; the program applies
    // its visual style when its window is created.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void WindowTest::windowSettings_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("title");
    QTest::newRow("armpanel") << false
                              << QStringLiteral("四自由度机械手控制软件") + QString(11, ' ') +
                                     "Designed By Korvanta" + QString(9, ' ') + "V03";
    QTest::newRow("armpanel_en") << true
                                 << QStringLiteral("Robotic arm controller") + QString(11, ' ') +
                                        "Designed By Korvanta" + QString(9, ' ') + "V02";
}

void WindowTest::windowSettings()
{
    QFETCH(bool, english);
    QFETCH(QString, title);
    PanelRig rig(english, Show::Shown);
    Window *w = activated(rig);
    QVERIFY(QTest::qWaitForWindowExposed(w));

    QCOMPARE(w->windowTitle(), title);
    // The offscreen platform draws a frame of its own around the client
    // area, as a window manager would; the outer size counts it, and the
    // client area gets the rest. (Where a real window system puts the
    // window, and a window on a bare X server without any frame, are
    // checked on a real display.)
    const QMargins frame = w->windowHandle()->frameMargins();
    QVERIFY(!frame.isNull());
    QCOMPARE(w->frameGeometry().size(), QSize(985, 665));
    QCOMPARE(w->size(), QSize(985, 665).shrunkBy(frame));
    // Fixed: the operator cannot resize it.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    w->resize(700, 500);
    QCOMPARE(w->frameGeometry().size(), QSize(985, 665));

    const Qt::WindowFlags flags = w->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window); // own taskbar entry, not a tool window
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));

    QVERIFY(w->autoFillBackground());
    QCOMPARE(w->palette().color(QPalette::Window), QColor(255, 255, 255));
    const QImage shot = grabbed(w);
    QCOMPARE(QColor(shot.pixel(700, 620)), QColor(255, 255, 255)); // between table and status bar

    const QList<QSize> iconSizes = w->windowIcon().availableSizes();
    QVERIFY2(iconSizes.contains(QSize(128, 128)), "the window icon is 128 x 128");
}

void WindowTest::windowReadsAsAWindowToAssistiveTools_data() { windowSettings_data(); }

void WindowTest::windowReadsAsAWindowToAssistiveTools()
{
    QFETCH(bool, english);
    QFETCH(QString, title);
    PanelRig rig(english, Show::Shown);
    Window *w = activated(rig);
    QVERIFY(QTest::qWaitForWindowExposed(w));

    // What a screen reader is told about the top-level window: a frame
    // named by its title, the application's own window among its children.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), title);
    QVERIFY(iface->isValid());
    QCOMPARE(iface->object(), w);
    QVERIFY(!iface->state().invisible);
    QVERIFY(iface->childCount() > 0); // the controls are still reachable under it
    QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(app);
    QCOMPARE(app->role(), QAccessible::Application);
    bool listed = false;
    for (int i = 0; i < app->childCount(); ++i)
        listed = listed || (app->child(i) && app->child(i)->object() == w);
    QVERIFY2(listed, "the window is one of the application's windows");
    QCOMPARE(iface->parent() ? iface->parent()->object() : nullptr, qApp);
}

void WindowTest::controlsAsBuilt_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("armpanel") << false;
    QTest::newRow("armpanel_en") << true;
}

void WindowTest::controlsAsBuilt()
{
    QFETCH(bool, english);
    // Built straight from the description: what the window holds before the
    // program's creation handler writes anything.
    Window w(panel::WindowDescription(PanelRig::EditionOf(english)));

    QStringList expected, actual;
    for (const Expect &e : expectedControls(english)) {
        const QString name = QString::fromUtf8(e.name);
        const bool visual = e.x >= 0;
        expected.append(describe(name, kindName(e.kind), QString::fromUtf8(e.parent),
                                 visual ? QRect(e.x, e.y, e.w, e.h) : QRect(),
                                 QString::fromUtf8(e.text), e.focus, e.shown));

        QObject *o = w.findChild<QObject *>(name);
        if (!o) {
            actual.append(name + QStringLiteral(" missing"));
            continue;
        }
        auto *widget = qobject_cast<QWidget *>(o);
        QString parent;
        if (widget && widget->parentWidget() != &w)
            parent = widget->parentWidget()->objectName();
        const bool docked = qobject_cast<platform::StatusBar *>(o) != nullptr;
        actual.append(describe(name, kindOf(o), parent,
                               widget && !docked ? widget->geometry() : QRect(), textAtLoad(o),
                               widget && (widget->focusPolicy() & Qt::TabFocus),
                               widget && !widget->isHidden()));
    }
    QCOMPARE(actual, expected);

    // What only the Chinese edition has is not merely hidden in the other.
    if (english) {
        const QVector<Expect> english = expectedControls(true);
        for (const Expect &e : expectedControls(false))
            if (!inTable(english, e.name))
                QVERIFY2(!w.findChild<QObject *>(QString::fromUtf8(e.name)), e.name);
    }
    // The import button sits in its group box, at 112, 472 in the window.
    QCOMPARE(w.Control<QWidget>(testing::NameOf(Button::Import))->mapTo(&w, QPoint(0, 0)),
             QPoint(112, 472));
    // Every control is enabled.
    for (const Expect &e : expectedControls(english)) {
        if (auto *widget = w.Control<QWidget>(QString::fromUtf8(e.name)))
            QVERIFY2(widget->isEnabled(), e.name);
    }
}

void WindowTest::storedSettings_data() { controlsAsBuilt_data(); }

void WindowTest::storedSettings()
{
    QFETCH(bool, english);
    Window w(panel::WindowDescription(PanelRig::EditionOf(english)));

    for (QPushButton *button : w.findChildren<QPushButton *>()) {
        QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));
        QVERIFY(button->icon().isNull());
    }
    for (QLabel *label : w.findChildren<QLabel *>()) {
        if (label->hasScaledContents() || label->objectName().startsWith(QLatin1String("pane")))
            continue;
        QVERIFY2(!label->wordWrap(), qPrintable(label->objectName()));
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(label->frameShape(), QFrame::NoFrame);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->palette().color(label->foregroundRole()), QColor(Qt::black));
        QCOMPARE(label->palette().color(label->backgroundRole()), QColor(Qt::white));
    }
    QList<platform::EditBox *> boxes;
    for (const Expect &e : expectedControls(english))
        if (e.kind == Kind::EditBox)
            boxes.append(w.Control<platform::EditBox>(QString::fromUtf8(e.name)));
    QCOMPARE(boxes.size(), 10); // eight limits, the speed and the cycles
    for (platform::EditBox *box : boxes) {
        const QLineEdit *field = testing::ToolkitPart<QLineEdit>(box);
        QVERIFY(field->hasFrame());
        QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(field->cursorPosition(), 0);
        QVERIFY(!field->hasSelectedText());
        QVERIFY(field->validator() == nullptr);
        QVERIFY(field->inputMask().isEmpty());
    }
    for (QGroupBox *group : w.findChildren<QGroupBox *>()) {
        QVERIFY(group->title().isEmpty());
        QVERIFY(!group->isCheckable());
    }

    auto *portList = w.Control<platform::ComboBox>(onlyOf(Kind::ComboBox, english));
    const QComboBox *ports = testing::ToolkitPart<QComboBox>(portList);
    QVERIFY(ports->isEditable());
    QStringList items;
    for (int i = 0; i < ports->count(); ++i)
        items.append(ports->itemText(i));
    QCOMPARE(items, QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8",
                                 "COM9", "COM10"}));
    QCOMPARE(portList->CurrentSelection(), -1);
    QVERIFY(ports->currentText().isEmpty());

    const int positions[] = {80, 100, 80, 30};
    for (int k = 1; k <= 4; ++k) {
        auto *bar = w.Control<platform::SuperBar>(testing::SliderName(k));
        const QScrollBar *scroll = testing::ToolkitPart<QScrollBar>(bar);
        QCOMPARE(scroll->orientation(), Qt::Horizontal);
        QCOMPARE(bar->Minimum(), 0);
        QCOMPARE(bar->Maximum(), 179);
        QCOMPARE(bar->Position(), positions[k - 1]);
        QCOMPARE(scroll->singleStep(), 1);
        QCOMPARE(scroll->pageStep(), 10);
    }

    auto *grid = w.Control<platform::EGrid>(onlyOf(Kind::EGrid, english));
    const QTableView *table = testing::ToolkitPart<QTableView>(grid);
    // 100 action rows and 4 servo columns below and beside the titles.
    QCOMPARE(table->model()->rowCount(), 100);
    QCOMPARE(table->model()->columnCount(), 4);
    for (int row = 0; row <= 100; ++row)
        for (int column = 0; column <= 4; ++column)
            QVERIFY(grid->GetCell(row, column).isEmpty());
    QCOMPARE(table->rowHeight(0), 24);
    QCOMPARE(table->rowHeight(99), 24);
    QCOMPARE(table->horizontalHeader()->height(), 24);
    QCOMPARE(table->columnWidth(0), 100);
    QCOMPARE(table->columnWidth(3), 100);
    QCOMPARE(table->verticalHeader()->width(), 100);
    QVERIFY(table->showGrid());
    QCOMPARE(table->frameShadow(), QFrame::Sunken);

    auto *picture = w.Control<QLabel>(onlyOf(Kind::PicBox, english));
    QCOMPARE(picture->pixmap().size(), QSize(470, 339));
    QCOMPARE(picture->frameShape(), QFrame::NoFrame);
}

void WindowTest::statusBarDocksAlongTheBottom()
{
    PanelRig rig(false, Show::Shown);
    Window *w = activated(rig);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    platform::StatusBar *bar = rig.statusBar();
    QVERIFY(!bar->isSizeGripEnabled());
    QCOMPARE(bar->PaneCount(), 1);
    QTRY_COMPARE(bar->height(), bar->sizeHint().height());
    QCOMPARE(bar->geometry().bottom(), w->height() - 1);
    QCOMPARE(bar->geometry().left(), 0);
    QCOMPARE(bar->geometry().width(), w->width());
    auto *pane = bar->findChild<QLabel *>(QStringLiteral("pane0"));
    QVERIFY(pane);
    // The one pane covers the bar.
    QTRY_VERIFY(pane->width() > w->width() * 9 / 10);
}

void WindowTest::portListDropsDownBelowItsField()
{
    PanelRig rig(false, Show::Shown);
    QVERIFY(QTest::qWaitForWindowExposed(activated(rig)));
    QComboBox *ports = testing::ToolkitPart<QComboBox>(rig.portList());
    ports->showPopup();
    QWidget *list = ports->view()->window();
    QTRY_VERIFY(list->isVisible());
    const QRect field(ports->mapToGlobal(QPoint(0, 0)), ports->size());
    const QRect dropped = list->frameGeometry();
    // Field and list together are 160 high, the list right below the field.
    QCOMPARE(dropped.top(), field.bottom() + 1);
    QCOMPARE(field.height() + dropped.height(), 160);
    QCOMPARE(ports->view()->model()->rowCount(), 10);
    ports->hidePopup();
}

void WindowTest::fonts_data() { controlsAsBuilt_data(); }

void WindowTest::fonts()
{
    QFETCH(bool, english);
    Window w(panel::WindowDescription(PanelRig::EditionOf(english)));
    const QFont standard = platform::DefaultGuiFont();

    QStringList mismatches;
    QString plainButton, plainLabel, verticalLabel; // one of each, for the faces below
    for (const Expect &e : expectedControls(english)) {
        auto *widget = w.Control<QWidget>(QString::fromUtf8(e.name));
        if (!widget)
            continue;
        const QString name = widget->objectName();
        const QFont font = widget->font();
        if (e.face == Face::Standard) {
            if (font.family() != standard.family() || font.pointSizeF() != standard.pointSizeF() ||
                font.weight() != standard.weight())
                mismatches.append(name + QStringLiteral(": not the default GUI font but ") +
                                  font.toString());
            continue;
        }
        QString &example = e.face == Face::Vertical ? verticalLabel
                           : e.kind == Kind::Button ? plainButton
                                                    : plainLabel;
        if (example.isEmpty())
            example = name;
        const QString wanted = e.face == Face::Vertical ? QStringLiteral("@微软雅黑")
                                                        : QStringLiteral("微软雅黑");
        if (font.family() != wanted || font.pixelSize() != 12 || font.weight() != QFont::Bold ||
            font.italic() || font.underline() || font.strikeOut())
            mismatches.append(name + QStringLiteral(": ") + font.toString());
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join('\n')));

    if (!english)
        return;
    // Where the face itself is missing, a stand-in draws it; the vertical
    // variant draws its Latin text in that same face.
    QVERIFY(!plainButton.isEmpty() && !plainLabel.isEmpty() && !verticalLabel.isEmpty());
    const QString plain = QFontInfo(w.Control<QWidget>(plainButton)->font()).family();
    const QStringList acceptable = {"微软雅黑", "Microsoft YaHei", "WenQuanYi Micro Hei"};
    QVERIFY2(acceptable.contains(plain), qPrintable(plain));
    auto *upright = w.Control<QLabel>(plainLabel);
    auto *sideways = w.Control<QLabel>(verticalLabel);
    QCOMPARE(QFontInfo(sideways->font()).family(), plain);
    QCOMPARE(QFontInfo(sideways->font()).pixelSize(), 12);
    QCOMPARE(QFontMetrics(sideways->font()).horizontalAdvance(QStringLiteral("Gripper")),
             QFontMetrics(upright->font()).horizontalAdvance(QStringLiteral("Gripper")));
}

void WindowTest::lookOfTheStyledControls()
{
    PanelRig rig(false, Show::Shown);
    QVERIFY(QTest::qWaitForWindowExposed(activated(rig)));
    QCOMPARE(platform::CurrentVisualScheme(), 3);

    // Edit boxes are sunken: dark above and left of the white field.
    const QImage box = grabbed(rig.cyclesBox());
    QVERIFY(qGray(box.pixel(0, box.height() / 2)) < 200);
    QVERIFY(qGray(box.pixel(box.width() / 2, 1)) < 160);
    QCOMPARE(QColor(box.pixel(box.width() - 4, box.height() / 2)), QColor(Qt::white));

    // The table's grid lines are silver.
    const QTableView *grid = testing::ToolkitPart<QTableView>(rig.grid());
    const QImage cells = grabbed(grid->viewport());
    const int line = grid->columnViewportPosition(0) + grid->columnWidth(0) - 1;
    QCOMPARE(QColor(cells.pixel(line, 30)), QColor(192, 192, 192));
    QCOMPARE(QColor(cells.pixel(50, grid->rowViewportPosition(0) + 23)), QColor(192, 192, 192));

    // The gripper's slider wears its own part images; the others keep the
    // plain look, all alike.
    platform::SuperBar *gripper = rig.gripperSlider();
    platform::SuperBar *shoulder = rig.shoulderSlider();
    platform::SuperBar *elbow = rig.elbowSlider();
    const QImage thumbPart(QStringLiteral(":/armpanel/slider1_left.png"));
    QCOMPARE(thumbPart.size(), QSize(16, 16));
    const QImage g = grabbed(gripper);
    // The left arrow image is drawn at the bar's left end, its middle unscaled.
    const QColor arrowMiddle = thumbPart.pixelColor(8, 8);
    QCOMPARE(QColor(g.pixel(8, gripper->height() / 2)).rgb(), arrowMiddle.rgb());
    QVERIFY(grabbed(shoulder) != g);
    elbow->SetStored(shoulder->Minimum(), shoulder->Maximum(), shoulder->Position());
    QCOMPARE(grabbed(elbow), grabbed(shoulder));

    // Buttons are the scheme's: a light top, a silver bottom.
    const QImage button = grabbed(rig.button(Button::Record));
    const QColor top(button.pixel(40, 3)), bottom(button.pixel(40, button.height() - 3));
    QVERIFY(top.lightness() > bottom.lightness());
    QVERIFY(qAbs(bottom.red() - bottom.blue()) < 24); // grey-blue silver, not a hue
}

void WindowTest::tabVisitsOnlyFocusControls_data() { controlsAsBuilt_data(); }

void WindowTest::tabVisitsOnlyFocusControls()
{
    QFETCH(bool, english);
    PanelRig rig(english, Show::Shown);
    Window *w = activated(rig);
    QVERIFY(QTest::qWaitForWindowActive(w));
    const QStringList wanted = focusControls(english);
    platform::EGrid *grid = rig.grid();
    const QString table = grid->objectName();

    // Forwards from the port list: every focus control once, ending in the
    // table, which then keeps a plain Tab for itself.
    focusOn(rig.portList());
    QStringList forwards{focused(w)};
    for (int i = 0; i < 60 && forwards.last() != table; ++i) {
        key(w, Qt::Key_Tab);
        forwards.append(focused(w));
    }
    QStringList sortedForwards = forwards, sortedWanted = wanted;
    sortedForwards.sort();
    sortedWanted.sort();
    QCOMPARE(sortedForwards, sortedWanted);
    const platform::EGrid::Cell before = grid->FocusCell();
    for (int i = 0; i < 5; ++i) {
        key(w, Qt::Key_Tab);
        QCOMPARE(focused(w), table);
    }
    QVERIFY(!(grid->FocusCell() == before)); // Tab moved from cell to cell

    // Backwards, Shift+Tab leaves the table and visits the others in the
    // opposite order, back to the table.
    QStringList backwards;
    do {
        key(w, Qt::Key_Backtab, Qt::ShiftModifier); // what a keyboard's Shift+Tab sends
        backwards.append(focused(w));
    } while (backwards.last() != table && backwards.size() < 60);
    QStringList reversed = forwards;
    std::reverse(reversed.begin(), reversed.end());
    reversed.removeFirst();                          // the table, where we started
    reversed.append(table);                          // wrapped round
    QCOMPARE(backwards, reversed);
}

void WindowTest::enterAndF1DoNothing()
{
    PanelRig rig(false, Show::Shown);
    Window *w = activated(rig);
    QVERIFY(QTest::qWaitForWindowActive(w));
    testing::ModalCloser closer;
    QList<QSignalSpy *> clicks;
    for (QPushButton *button : w->findChildren<QPushButton *>())
        clicks.append(new QSignalSpy(button, &QPushButton::clicked));
    platform::ComboBox *ports = rig.portList();
    QSignalSpy picked(ports, &platform::ComboBox::itemSelected);

    for (const QString &name : focusControls(false)) {
        focusOn(w->Control<QWidget>(name));
        QCOMPARE(focused(w), name);
        key(w, Qt::Key_Return);
        key(w, Qt::Key_Enter, Qt::KeypadModifier);
        key(w, Qt::Key_F1);
        QCOMPARE(focused(w), name); // Enter moves no focus
    }
    // A port name typed in full and confirmed with Enter is not a pick.
    focusOn(ports);
    QTest::keyClicks(w->focusWidget(), QStringLiteral("COM3"));
    key(w, Qt::Key_Return);
    // A pick would arrive through a posted event.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(picked.count(), 0);
    QCOMPARE(ports->CurrentSelection(), -1);

    int clicked = 0;
    for (QSignalSpy *spy : clicks)
        clicked += spy->count();
    qDeleteAll(clicks);
    QCOMPARE(clicked, 0);
    QVERIFY(closer.seen().isEmpty());
    QVERIFY(w->isVisible());
    QVERIFY(!w->IsClosed());
}

void WindowTest::escClosesFromEveryKindOfControl_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("control"); // a FocusOn
    QTest::addColumn<bool>("editing"); // a table cell's editor is open
    const struct {
        FocusOn control;
        const char *name;
    } controls[] = {
        {FocusOn::GripperSlider, "gripper slider"}, {FocusOn::LimitBox, "shoulder minimum box"},
        {FocusOn::PortList, "port list"},           {FocusOn::Table, "table"},
        {FocusOn::RecordButton, "Record button"},   {FocusOn::SpeedBox, "speed box"},
    };
    for (bool english : {false, true}) {
        const char *edition = english ? "armpanel_en" : "armpanel";
        for (const auto &c : controls)
            QTest::addRow("%s %s", edition, c.name) << english << int(c.control) << false;
        QTest::addRow("%s table editing a cell", edition) << english << int(FocusOn::Table) << true;
    }
}

void WindowTest::escClosesFromEveryKindOfControl()
{
    QFETCH(bool, english);
    QFETCH(int, control);
    QFETCH(bool, editing);
    PanelRig rig(english, Show::Shown);
    Window *w = activated(rig);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QWidget *target = controlOf(rig, FocusOn(control));
    focusOn(target);
    if (editing) {
        rig.grid()->SetFocusCell(3, 2);
        key(w, Qt::Key_7); // typing opens the cell's editor
        QVERIFY(qobject_cast<QLineEdit *>(w->focusWidget()));
    }
    QCOMPARE(focused(w), target->objectName());

    key(w, Qt::Key_Escape);
    QVERIFY(w->IsClosed());
    QVERIFY(!w->isVisible());
}

void WindowTest::escWithAModifierKeepsTheWindow_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+Esc") << int(Qt::ControlModifier);
    QTest::newRow("Shift+Esc") << int(Qt::ShiftModifier);
    QTest::newRow("Alt+Esc") << int(Qt::AltModifier);
}

void WindowTest::escWithAModifierKeepsTheWindow()
{
    QFETCH(int, modifiers);
    PanelRig rig(false, Show::Shown);
    Window *w = activated(rig);
    QVERIFY(QTest::qWaitForWindowActive(w));
    focusOn(rig.limitBox(1));
    key(w, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
    QVERIFY(!w->IsClosed());
    QVERIFY(w->isVisible());
}

void WindowTest::editBoxSelectionHiddenWhileWindowInactive_data()
{
    // false: another window is activated over the panel; true: the replay's
    // end message comes up while the operator is in the box.
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("message");
    for (bool english : {false, true}) {
        const char *edition = english ? "armpanel_en" : "armpanel";
        QTest::addRow("%s, another window", edition) << english << false;
        QTest::addRow("%s, the end of a replay", edition) << english << true;
    }
}

void WindowTest::editBoxSelectionHiddenWhileWindowInactive()
{
    QFETCH(bool, english);
    QFETCH(bool, message);
    PanelRig rig(english, Show::Shown);
    Window *w = activated(rig);
    QVERIFY(QTest::qWaitForWindowActive(w));
    platform::EditBox *box = rig.speedBox();
    const QString speed = box->Content();
    focusOn(rig.button(Button::Record));
    const QImage unselected = grabbed(box);

    // The operator clicks into the box and selects its text.
    QImage selected;
    auto selectInBox = [&] {
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        selected = grabbed(box);
    };
    QImage inactive;
    bool focusedWhileInactive = true;
    auto seeInactive = [&] {
        focusedWhileInactive = box->hasFocus();
        inactive = grabbed(box);
    };

    if (message) {
        rig.program().stepDelayMs = 10;
        rig.fillRow(1, {"90"});
        testing::ModalCloser closer;
        closer.onBox = [&](QWidget *box) {
            if (QTest::qWaitForWindowActive(box))
                seeInactive();
        };
        // Inside the replay's wait, before its end message.
        QTimer::singleShot(0, w, selectInBox);
        rig.click(Button::Run);
        QCOMPARE(closer.seen().size(), 1);
    } else {
        selectInBox();
        QWidget other;
        other.resize(100, 50);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        seeInactive();
    }
    QVERIFY(!selected.isNull());
    QVERIFY(selected != unselected);
    QVERIFY(!focusedWhileInactive);
    QCOMPARE(inactive, unselected);

    // Active again (a window manager's doing; offscreen, the test's), the
    // box has the focus and its selection back.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(testing::ToolkitPart<QLineEdit>(box)->selectedText(), speed);
    QCOMPARE(box->Content(), speed);
}

void WindowTest::helpShowsTheSevenLines()
{
    const QString expected = helpLines();
    const QByteArray gbk = platform::ToGbk(panel::HelpText());
    QCOMPARE(gbk.size(), 342);
    QCOMPARE(gbk, platform::ToGbk(expected));
    QCOMPARE(gbk.count("\r\n"), 6);
    QVERIFY(!gbk.endsWith('\n'));

    PanelRig rig(false);
    testing::ModalCloser closer;
    int buttonsWithIcons = 0;
    closer.onBox = [&buttonsWithIcons](QWidget *box) {
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
            buttonsWithIcons += !button->icon().isNull();
    };
    const std::int32_t records = rig.program().recordCount;
    rig.click(Button::Help);
    rig.click(Button::Help); // shown again at once
    QCOMPARE(closer.seen().size(), 2);
    for (const testing::SeenBox &box : closer.seen()) {
        QCOMPARE(box.caption, QStringLiteral("信息："));
        QCOMPARE(box.text, expected);
        QCOMPARE(box.buttons, 1);
        QVERIFY(!box.hasIcon);
        QVERIFY(box.appModal);
        QVERIFY(!box.hasOwner);
    }
    QCOMPARE(buttonsWithIcons, 0); // the OK button shows its caption only
    QCOMPARE(rig.program().recordCount, records);
}

void WindowTest::helpButtonPressedAnyWayShowsTheBoxOnlyWhereShown_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("way");
    for (const bool english : {false, true}) {
        for (const PressBy way : kPressWays)
            QTest::addRow("%s, %s", english ? "armpanel_en (hidden)" : "armpanel (shown)",
                          pressName(way))
                << english << int(way);
    }
}

void WindowTest::helpButtonPressedAnyWayShowsTheBoxOnlyWhereShown()
{
    // armpanel_en builds its help button hidden; however it is pressed, the
    // help box never appears there. armpanel's shown button gives the box
    // each of these ways.
    QFETCH(bool, english);
    QFETCH(int, way);
    PanelRig rig(english, Show::Shown);
    Window *w = activated(rig);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QPushButton *help = rig.button(Button::Help);
    QVERIFY(help);
    QCOMPARE(help->isVisibleTo(w), !english);
    QVERIFY(help->isEnabled());

    testing::ModalCloser closer;
    pressThrough(help, PressBy(way));
    QCOMPARE(messageBoxesUp(), QStringList());
    if (english) {
        QCOMPARE(closer.texts(), QStringList());
    } else {
        QCOMPARE(closer.texts(), QStringList{helpLines()});
        QCOMPARE(closer.seen().first().caption, QStringLiteral("信息："));
    }
    QVERIFY(!w->IsClosed());
}

void WindowTest::hiddenControlsRaiseNoEvent_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("way"); // a PressBy for buttons; -1: two writes of the control's value
    QTest::addColumn<bool>("raises");
    for (const char *name : {"shownButton", "hiddenButton", "buttonInHiddenFrame"}) {
        const bool shown = qstrcmp(name, "shownButton") == 0;
        for (const PressBy way : kPressWays)
            QTest::addRow("%s, %s", name, pressName(way)) << QString::fromLatin1(name) << int(way)
                                                          << shown;
    }
    QTest::newRow("shownBox, written") << QStringLiteral("shownBox") << -1 << true;
    QTest::newRow("hiddenBox, written") << QStringLiteral("hiddenBox") << -1 << false;
    QTest::newRow("shownBar, moved") << QStringLiteral("shownBar") << -1 << true;
    QTest::newRow("hiddenBar, moved") << QStringLiteral("hiddenBar") << -1 << false;
}

void WindowTest::hiddenControlsRaiseNoEvent()
{
    QFETCH(QString, control);
    QFETCH(int, way);
    QFETCH(bool, raises);

    Window window(boundWindowDesc());
    Bound bound;
    auto button = [&](const char *name) {
        return window.Control<QPushButton>(QString::fromLatin1(name));
    };
    window.Bind(button("shownButton"), &QPushButton::clicked, &bound, &Bound::onShownButton);
    window.Bind(button("hiddenButton"), &QPushButton::clicked, &bound, &Bound::onHiddenButton);
    window.Bind(button("buttonInHiddenFrame"), &QPushButton::clicked, &bound,
                &Bound::onButtonInHiddenFrame);
    auto *shownBox = window.Control<platform::EditBox>(QStringLiteral("shownBox"));
    auto *hiddenBox = window.Control<platform::EditBox>(QStringLiteral("hiddenBox"));
    window.Bind(shownBox, &platform::EditBox::contentChanged, &bound, &Bound::onShownBox);
    window.Bind(hiddenBox, &platform::EditBox::contentChanged, &bound, &Bound::onHiddenBox);
    auto *shownBar = window.Control<platform::SuperBar>(QStringLiteral("shownBar"));
    auto *hiddenBar = window.Control<platform::SuperBar>(QStringLiteral("hiddenBar"));
    window.Bind(shownBar, &platform::SuperBar::positionChanged, &bound, &Bound::onShownBar);
    window.Bind(hiddenBar, &platform::SuperBar::positionChanged, &bound, &Bound::onHiddenBar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Every control is enabled, the hidden ones too.
    for (QWidget *w : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));

    QWidget *target = window.Control<QWidget>(control);
    QVERIFY(target);
    if (auto *b = qobject_cast<QAbstractButton *>(target)) {
        pressThrough(b, PressBy(way));
    } else if (auto *box = qobject_cast<platform::EditBox *>(target)) {
        // Written through the accessibility interface (assistive tools
        // reach the line edit inside the box), then from code.
        QAccessibleInterface *iface =
            QAccessible::queryAccessibleInterface(testing::ToolkitPart<QLineEdit>(box));
        QVERIFY(iface);
        iface->setText(QAccessible::Value, QStringLiteral("55"));
        QCOMPARE(box->Content(), QStringLiteral("55"));
        box->SetContent(QStringLiteral("66"));
        QCOMPARE(box->Content(), QStringLiteral("66"));
    } else if (auto *bar = qobject_cast<platform::SuperBar *>(target)) {
        // Moved through the accessibility interface (on the scroll bar inside
        // the slider), then by a new limit.
        QAccessibleInterface *iface =
            QAccessible::queryAccessibleInterface(testing::ToolkitPart<QScrollBar>(bar));
        QVERIFY(iface && iface->valueInterface());
        iface->valueInterface()->setCurrentValue(90);
        QCOMPARE(bar->Position(), 90);
        QVERIFY(bar->SetMinimum(100));
        QCOMPARE(bar->Position(), 100);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (way < 0 && raises)
        QCOMPARE(bound.ran, (QStringList{control, control}));
    else
    QCOMPARE(bound.ran, raises ? QStringList{control} : QStringList());
}

QTEST_MAIN(WindowTest)
#include "test_window.moc"
