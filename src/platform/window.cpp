#include "platform/window.h"

#include "platform/combobox.h"
#include "platform/dialogs.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/runtime.h"
#include "platform/serialport.h"
#include "platform/statusbar.h"
#include "platform/style.h"
#include "platform/superbar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace platform {

namespace {

// Faces the window descriptions name that a system may lack, each with the
// faces that stand in for it, best first. The vertical-writing variant ("@"
// before the name) lays its text out as the plain face does here, so its
// Latin text renders in the same face.
void insertFontStandIns()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString yahei = QStringLiteral("微软雅黑");
    const QStringList yaheiStandIns = {QStringLiteral("Microsoft YaHei"),
                                       QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(yahei, yaheiStandIns);
    QFont::insertSubstitutions(QLatin1Char('@') + yahei, QStringList{yahei} + yaheiStandIns);
}

QFont fontFor(const FontDesc &desc)
{
    insertFontStandIns();
    QFont font = DefaultGuiFont();
    font.setFamily(desc.face);
    if (desc.pixelHeight > 0)
        font.setPixelSize(desc.pixelHeight);
    font.setWeight(desc.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// Assistive tools see the main window as a window (a frame named by its
// title), not as the anonymous client area Qt takes a plain QWidget for.
QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(Window::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

// Whether a key for `widget` is one for a drop-down list: the list itself or
// a widget inside it (its combo box, the focus widget, or the box's field).
bool partOfComboBox(const QWidget *widget)
{
    for (; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (qobject_cast<const ComboBox *>(widget))
            return true;
    }
    return false;
}

void installWindowAccessible()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QAccessible::installFactory(windowAccessible);
}

} // namespace

QFont DefaultGuiFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
#ifndef Q_OS_WIN
    // Windows' GUI font on a Chinese system is a CJK face at 9 points, with
    // narrow digits. Elsewhere the CJK face the program installs stands in
    // for it, at the system's own GUI size, with the system's face behind it
    // for anything it lacks.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), font.family()});
#endif
    return font;
}

Window::Window(const WindowDesc &description) : outerSize_(description.outerSize)
{
    installWindowAccessible();
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A fixed frame with the system menu and the close box only: no
    // minimize or maximize box, no "always on top", an ordinary top-level
    // window with its own taskbar entry.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(description.title);
    if (!description.icon.isEmpty())
        setWindowIcon(QIcon(description.icon));
    // The window's own white reaches every control that draws its parent's
    // background (labels, group boxes), whatever the visual style's colours.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, description.background);
    setPalette(pal);
    setAutoFillBackground(true);
    // Every control without a font of its own uses the default GUI font.
    setFont(DefaultGuiFont());
    // Until the window manager tells us its frame, the client area is the
    // outer size; keepOuterSize corrects it once the frame is known.
    setFixedSize(outerSize_);

    // No event reaches a handler while the controls are built: nothing is
    // connected yet.
    for (const ControlDesc &desc : description.controls)
        build(desc);
    dockStatusBar();

    qApp->installEventFilter(this);
    Runtime::clearQuitRequest();
}

Window::~Window()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void Window::build(const ControlDesc &desc)
{
    QWidget *parentWidget = this;
    if (!desc.parent.isEmpty()) {
        if (QWidget *named = findChild<QWidget *>(desc.parent))
            parentWidget = named;
    }

    QWidget *widget = nullptr;
    switch (desc.kind) {
    case ControlKind::Button: {
        auto *button = new QPushButton(desc.text, parentWidget);
        // No button is a default button, so Enter clicks none of them.
        button->setAutoDefault(false);
        button->setDefault(false);
        widget = button;
        break;
    }
    case ControlKind::Label: {
        auto *label = new QLabel(desc.text, parentWidget);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFrameShape(QFrame::NoFrame);
        label->setAutoFillBackground(true); // black on the window's white
        widget = label;
        break;
    }
    case ControlKind::EditBox: {
        auto *box = new EditBox(parentWidget);
        box->SetStored(desc.text);
        widget = box;
        break;
    }
    case ControlKind::ComboBox: {
        auto *combo = new ComboBox(parentWidget);
        combo->SetStored(desc.items);
        // The list drops down below the field, as high as the description
        // says field and list are together.
        if (desc.droppedHeight > 0)
            combo->SetListHeight(desc.droppedHeight - desc.rect.height());
        widget = combo;
        break;
    }
    case ControlKind::GroupBox: {
        auto *group = new QGroupBox(parentWidget);
        group->setFlat(false);
        widget = group;
        break;
    }
    case ControlKind::PicBox: {
        auto *picture = new QLabel(parentWidget);
        picture->setFrameShape(QFrame::NoFrame);
        picture->setScaledContents(true); // stretched to fill the box
        if (!desc.image.isEmpty())
            picture->setPixmap(QPixmap(desc.image));
        widget = picture;
        break;
    }
    case ControlKind::SuperBar: {
        auto *bar = new SuperBar(parentWidget);
        bar->SetStored(desc.minimum, desc.maximum, desc.position);
        if (!desc.image.isEmpty())
            bar->SetPartImages(desc.image);
        widget = bar;
        break;
    }
    case ControlKind::StatusBar: {
        auto *bar = new StatusBar(parentWidget);
        bar->setSizeGripEnabled(false);
        statusBar_ = bar;
        widget = bar;
        break;
    }
    case ControlKind::EGrid: {
        auto *grid = new EGrid(desc.rows, desc.columns, parentWidget);
        grid->SetTabMovesBetweenCells(desc.keepsTab);
        if (desc.keepsTab)
            tabKeepers_.append(grid);
        widget = grid;
        break;
    }
    case ControlKind::SerialPort: {
        auto *port = new SerialPort(this);
        port->setObjectName(desc.name);
        return;
    }
    case ControlKind::CommonDlg: {
        auto *dialog = new SaveDialog(this);
        dialog->setObjectName(desc.name);
        return;
    }
    }

    widget->setObjectName(desc.name);
    if (!desc.font.face.isEmpty())
        widget->setFont(fontFor(desc.font));
    if (desc.kind != ControlKind::StatusBar)
        widget->setGeometry(desc.rect);
    if (!desc.focus)
        widget->setFocusPolicy(Qt::NoFocus);
    else if (widget->focusPolicy() == Qt::NoFocus || widget->focusPolicy() == Qt::TabFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
    widget->setVisible(desc.visible);
}

bool Window::RaisesEvents(const QObject *control) const
{
    // A component without a visible part (the serial port, the dialog) is
    // never shown, and hides nothing.
    const auto *widget = qobject_cast<const QWidget *>(control);
    return !widget || widget->isVisibleTo(this);
}

void Window::ShowCentred()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 0, 0);
    // Integer division truncates toward zero, as the placement asks; on a
    // screen smaller than the window the place comes out negative.
    const int left = (area.width() - outerSize_.width()) / 2;
    const int top = (area.height() - outerSize_.height()) / 2;
    // move() places the frame's top-left corner, title bar included, once
    // the frame is known; keepOuterSize places it again should the frame
    // have come out elsewhere.
    placeFrameAt_ = QPoint(area.x() + left, area.y() + top);
    placePending_ = true;
    move(placeFrameAt_);
    show();
    keepOuterSize();
}

void Window::keepOuterSize()
{
    // The frame is what the window manager adds around the client area
    // (nothing without one); the client gets the rest of the outer size.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = outerSize_ - frame;
    if (client.isValid() && client != size())
        setFixedSize(client);
    if (placePending_ && !frame.isEmpty()) {
        // The first time the frame is known: the window was placed before,
        // so its outer rectangle may not stand where it was meant to.
        placePending_ = false;
        if (frameGeometry().topLeft() != placeFrameAt_)
            move(placeFrameAt_);
    }
    dockStatusBar();
}

void Window::dockStatusBar()
{
    // The status bar lies along the bottom edge, across the whole width,
    // as high as its text needs.
    if (!statusBar_)
        return;
    const int height = statusBar_->sizeHint().height();
    const QRect docked(0, this->height() - height, this->width(), height);
    if (statusBar_->geometry() != docked)
        statusBar_->setGeometry(docked);
}

bool Window::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        keepOuterSize();
        break;
    default:
        break;
    }
    return handled;
}

QWidget *Window::tabKeeperOf(QWidget *widget) const
{
    for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        if (tabKeepers_.contains(w))
            return w;
    }
    return nullptr;
}

bool Window::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == statusBar_ && event->type() == QEvent::LayoutRequest) {
        // A pane was added or its text changed the bar's height.
        QMetaObject::invokeMethod(this, &Window::dockStatusBar, Qt::QueuedConnection);
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto *target = static_cast<QWidget *>(watched);
    if (target->window() != this || closed_)
        return QWidget::eventFilter(watched, event);

    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    switch (key->key()) {
    case Qt::Key_Escape:
        // Esc closes the window from any of its controls, before the control
        // itself sees the key, exactly as the close box does.
        if (mods == Qt::NoModifier) {
            close();
            return true;
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // A control that keeps a plain Tab for itself lets Shift+Tab leave it
        // for the control before it (an open cell editor keeps its text).
        if ((key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier)) &&
            !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            if (QWidget *keeper = tabKeeperOf(target)) {
                QWidget *before = keeper->previousInFocusChain();
                while (before && before != keeper &&
                       (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible() ||
                        !before->isEnabled() || before->window() != this ||
                        tabKeeperOf(before) == keeper))
                    before = before->previousInFocusChain();
                if (before && before != keeper)
                    before->setFocus(Qt::BacktabFocusReason);
                return true;
            }
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // There is no default button, and Enter picks no item of a drop-down
        // list: typing into its field never counts as a pick.
        if (partOfComboBox(target))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Window::closeEvent(QCloseEvent *event)
{
    closed_ = true;
    Runtime::requestQuit();
    // The window's components go with it: an open serial port is released
    // now, not when the message loop has unwound and the objects are freed
    // (a replay may still be returning from its wait).
    for (SerialPort *port : findChildren<SerialPort *>())
        port->Stop();
    event->accept();
}

} // namespace platform
