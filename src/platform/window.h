#pragma once
// The main window, built from a window description: the window's own
// settings and every control with its name, kind, parent, place, size, text
// at load, focus flag and the few settings of its kind. The window applies
// what the description says and knows nothing of what the controls are for.
// Controls are found by their names.
#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

namespace platform {

class StatusBar;

enum class ControlKind {
    Button,
    Label,
    EditBox,
    ComboBox,
    GroupBox,
    PicBox,
    SuperBar,
    StatusBar,
    EGrid,
    SerialPort,
    CommonDlg,
};

// The font of every control that stores none.
QFont DefaultGuiFont();

struct FontDesc {
    QString face; // empty: the default GUI font
    int pixelHeight = 0;
    bool bold = false;
};

struct ControlDesc {
    QString name;
    ControlKind kind = ControlKind::Label;
    QString parent; // empty: the window's client area
    QRect rect;     // place and size of the outer rectangle in the parent
    QString text;   // caption or content at load
    bool focus = false;
    bool visible = true;
    FontDesc font;
    QStringList items;                  // ComboBox
    // ComboBox: the field and its dropped-down list together are this high;
    // 0 leaves the list as high as the toolkit makes it.
    int droppedHeight = 0;
    int minimum = 0, maximum = 0, position = 0; // SuperBar
    int rows = 0, columns = 0;          // EGrid, title row and column counted
    // EGrid: a plain Tab moves from cell to cell and stays in the table, and
    // Shift+Tab leaves it for the control before it (an open cell editor
    // keeps its text). Otherwise Tab and Shift+Tab both leave the table.
    bool keepsTab = false;
    QString image; // PicBox: a file or resource path; SuperBar: its part images' prefix
};

struct WindowDesc {
    QString title;
    QSize outerSize;
    QColor background = Qt::white;
    QString icon;
    QVector<ControlDesc> controls;
};

class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(const WindowDesc &description);
    ~Window() override;

    template <class T> T *Control(const QString &name) const
    {
        return findChild<T *>(name);
    }

    // Binds an event of one of the window's controls to a handler of
    // `receiver`. The handler runs only while the control is shown in the
    // window (it and every frame around it): a control that the window
    // description hides raises no event, however it is reached - a press
    // through the accessibility interface, a click or a key from code, a
    // write of its value - while it stays enabled like every other control.
    template <class Control, class Event, class Receiver>
    QMetaObject::Connection Bind(Control *control, Event event, Receiver *receiver,
                                 void (Receiver::*handler)())
    {
        return connect(control, event, receiver, [this, control, receiver, handler] {
            if (RaisesEvents(control))
                (receiver->*handler)();
        });
    }
    // Whether the control's events reach their handlers now.
    bool RaisesEvents(const QObject *control) const;

    bool IsClosed() const { return closed_; }
    // Shows the window centred on the primary screen at its outer size.
    void ShowCentred();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build(const ControlDesc &desc);
    void keepOuterSize();
    void dockStatusBar();
    // The control that keeps a plain Tab and holds `widget` (the control
    // itself or a part of it, a table's cell editor), or nullptr.
    QWidget *tabKeeperOf(QWidget *widget) const;

    const QSize outerSize_;
    QList<QPointer<QWidget>> tabKeepers_;
    StatusBar *statusBar_ = nullptr;
    QPoint placeFrameAt_;
    bool placePending_ = false;
    bool closed_ = false;
};

} // namespace platform
