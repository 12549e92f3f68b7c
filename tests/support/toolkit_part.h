#pragma once
// The toolkit widget inside one of our controls (a slider's scroll bar, an
// edit box's line edit, the grid's table view, the port list's combo box).
// The control makes it its focus proxy, which is how a test reaches it: to
// act where the operator's input really lands, or to read how it is drawn.
// The control's own rules are reached only through the control.
#include <QWidget>
#include <QtGlobal>

#include <type_traits>
#include <utility>

namespace testing {

template <class Part>
Part *ToolkitPart(const QWidget *control)
{
    Part *part = control ? qobject_cast<Part *>(control->focusProxy()) : nullptr;
    if (!part)
        qFatal("%s has no toolkit part of the kind asked for",
               control ? qPrintable(control->objectName()) : "a null control");
    return part;
}

} // namespace testing

// Declares Name<T>: whether `t.call` compiles for a T t. Used to hold that a
// control offers no toolkit call that would go around its rules.
#define ARMPANEL_CALL_DETECTOR(Name, call)                                                        \
    template <class T, class = void>                                                               \
    struct Name : std::false_type {};                                                              \
    template <class T>                                                                             \
    struct Name<T, std::void_t<decltype(std::declval<T &>().call)>> : std::true_type {}
