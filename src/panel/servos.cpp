// The four servo sliders: every change of a position goes to the arm at once
// and shows in the slider's label.
#include "panel/panel.h"

#include "platform/serialport.h"
#include "platform/superbar.h"
#include "platform/text.h"

#include <QLabel>

namespace panel {

void Panel::servoChanged(int k)
{
    const Servo &servo = servos_[k];
    port_->SendText(ServoCommand(servo.slider->Position(), servo.letter));
    // Read again for the label; the send handles no events, so it is the
    // number the command carried.
    servo.label->setText(platform::ToText(servo.slider->Position()));
}

void Panel::OnGripperSliderChanged() { servoChanged(0); }
void Panel::OnShoulderSliderChanged() { servoChanged(1); }
void Panel::OnElbowSliderChanged() { servoChanged(2); }
void Panel::OnBaseSliderChanged() { servoChanged(3); }

} // namespace panel
