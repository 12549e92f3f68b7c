#pragma once
// The main window, built from a window description: the window's own
// settings and every control with its name, kind, parent, place, size, text
// at load and focus flag. Controls are found by their names.
#include <QColor>
#include <QFont>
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
    int minimum = 0, maximum = 0, position = 0; // SuperBar
    int rows = 0, columns = 0;          // EGrid, title row and column counted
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
    QObject *Component(const QString &name) const { return findChild<QObject *>(name); }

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

    const WindowDesc &Description() const { return description_; }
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
    // The action table that holds `widget` (the table itself or its editor).
    QWidget *gridOf(QWidget *widget) const;

    WindowDesc description_;
    StatusBar *statusBar_ = nullptr;
    QPoint placeFrameAt_;
    bool placePending_ = false;
    bool closed_ = false;
};

} // namespace platform
