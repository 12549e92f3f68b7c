#include "platform/window.h"

#include "platform/combobox.h"
#include "platform/dialogs.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/runtime.h"
#include "platform/serialport.h"
#include "platform/statusbar.h"
#include "platform/superbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace platform {

namespace {

QFont fontFor(const FontDesc &desc)
{
    QFont font = QApplication::font();
    if (desc.face.isEmpty())
        return font;
    font.setFamily(desc.face);
    if (desc.pixelHeight > 0)
        font.setPixelSize(desc.pixelHeight);
    font.setBold(desc.bold);
    return font;
}

} // namespace

Window::Window(const WindowDesc &description) : description_(description)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(description_.title);
    if (!description_.icon.isEmpty())
        setWindowIcon(QIcon(description_.icon));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, description_.background);
    setPalette(pal);
    setAutoFillBackground(true);
    // Until the window manager tells us its frame, the client area is the
    // outer size; keepOuterSize corrects it once the frame is known.
    setFixedSize(description_.outerSize);

    // No event reaches a handler while the controls are built: nothing is
    // connected yet.
    for (const ControlDesc &desc : description_.controls)
        build(desc);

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
        combo->addItems(desc.items);
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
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
        picture->setScaledContents(true);
        if (!desc.image.isEmpty())
            picture->setPixmap(QPixmap(desc.image));
        widget = picture;
        break;
    }
    case ControlKind::SuperBar: {
        auto *bar = new SuperBar(parentWidget);
        bar->SetStored(desc.minimum, desc.maximum, desc.position);
        widget = bar;
        break;
    }
    case ControlKind::StatusBar: {
        auto *bar = new StatusBar(parentWidget);
        widget = bar;
        break;
    }
    case ControlKind::EGrid: {
        auto *grid = new EGrid(desc.rows, desc.columns, parentWidget);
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
    widget->setFont(fontFor(desc.font));
    if (desc.kind == ControlKind::StatusBar) {
        const int height = widget->sizeHint().height();
        widget->setGeometry(0, this->height() - height, this->width(), height);
    } else {
        widget->setGeometry(desc.rect);
    }
    if (!desc.focus)
        widget->setFocusPolicy(Qt::NoFocus);
    else if (widget->focusPolicy() == Qt::NoFocus || widget->focusPolicy() == Qt::TabFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
    widget->setVisible(desc.visible);
}

void Window::ShowCentred()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 0, 0);
    // Integer division truncates toward zero, as the placement asks; on a
    // screen smaller than the window the place comes out negative.
    const int left = (area.width() - description_.outerSize.width()) / 2;
    const int top = (area.height() - description_.outerSize.height()) / 2;
    move(area.x() + left, area.y() + top);
    show();
    keepOuterSize();
}

void Window::keepOuterSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = description_.outerSize - frame;
    if (client != size() && client.isValid())
        setFixedSize(client);
    // The status bar docks along the bottom edge, across the whole width.
    if (auto *bar = findChild<StatusBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        const int height = bar->sizeHint().height();
        bar->setGeometry(0, this->height() - height, this->width(), height);
    }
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

bool Window::eventFilter(QObject *watched, QEvent *event)
{
    // Esc closes the window from any of its controls, before the control
    // itself sees the key, exactly as the close box does.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        auto *target = static_cast<QWidget *>(watched);
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && target->window() == this &&
            !closed_) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Window::closeEvent(QCloseEvent *event)
{
    closed_ = true;
    Runtime::requestQuit();
    event->accept();
}

} // namespace platform
