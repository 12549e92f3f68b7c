#pragma once
// SuperBar: a slider. A horizontal scroll bar with arrow buttons that
// keeps minimum < maximum at all times, refuses a limit that would leave it no
// range (a scroll bar itself would move the other limit instead), and raises
// positionChanged once, synchronously, for every real change of its position,
// including one caused by a new limit.
//
// The scroll bar that draws the slider and takes the operator's gestures is
// the slider's own part (see CompositeControl): limits and position are
// reached only through the operations below, so none can be set around
// these rules.
#include "platform/composite.h"

namespace platform {

class SuperBar : public CompositeControl {
    Q_OBJECT
public:
    explicit SuperBar(QWidget *parent = nullptr);
    ~SuperBar() override;

    int Position() const;
    int Minimum() const;
    int Maximum() const;
    // Both return whether the limit was accepted. An accepted limit moves a
    // position outside it onto it, which is reported before they return.
    bool SetMinimum(int v);
    bool SetMaximum(int v);
    // Only used to build the window from its description: sets the limits
    // and the position, raising nothing.
    void SetStored(int minimum, int maximum, int position);
    // Only used to build the window: the slider's own part images (see
    // SetSliderPartImages).
    void SetPartImages(const QString &prefix);

Q_SIGNALS:
    void positionChanged();

private:
    class Bar;
    Bar *bar_;
    int lastReported_ = 0;
};

} // namespace platform
