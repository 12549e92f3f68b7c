#pragma once
// CompositeControl: what our controls made of one toolkit widget have in
// common. The control is a plain widget that owns its toolkit widget (a
// scroll bar, a line edit, ...), keeps it over its whole area and makes it
// its focus proxy. The toolkit widget draws the control and takes the
// operator's input; the control's own class offers only the control's own
// operations, so a toolkit call that would go around the control's rules (a
// scroll bar's setMinimum, a line edit's setText) is not there to be called.
//
// What the window gives the control reaches the toolkit widget too: place
// and size (it always covers the control), visibility, font and palette (a
// child's own), and the focus policy (a focus proxy takes the policy of the
// widget it stands in for). Tab visits the toolkit widget where the control
// stands in the focus chain; a click or setFocus on the control focuses it.
//
// An operator's input lands on the toolkit widget itself: the pointer's on
// the widget under it, the keyboard's on the focus widget. Input sent to the
// control itself (code or a test aiming at the control rather than at a
// widget inside it) is handed to the toolkit widget unchanged, at the same
// place, so it runs the same handlers; what the toolkit widget leaves
// unhandled goes on to the control's parent as usual.
//
// Assistive tools see the control as a container holding the toolkit
// widget, which is the one they read and operate, with the focus, value and
// text events the toolkit raises for it.
#include <QWidget>

namespace platform {

class CompositeControl : public QWidget {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit CompositeControl(QWidget *parent);
    // Makes `inner`, a child of this control, the widget that draws the
    // control and takes its input; the control takes over its focus and
    // size policies. Called once, from the constructor of the control.
    void adopt(QWidget *inner);

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The toolkit widget covers the control. A hidden control is told of
    // its new size only when it is shown or drawn, so input handed on
    // before then fits the toolkit widget first.
    void fitInner();

    QWidget *inner_ = nullptr;
};

} // namespace platform
