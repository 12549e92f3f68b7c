// The serial link: which COM port, opening and closing it, and the two mode
// commands. The status pane names the state the port really reached.
#include "panel/panel.h"

#include "platform/combobox.h"
#include "platform/serialport.h"

#include <QPushButton>

namespace panel {

void Panel::OnPortSelected()
{
    // Takes effect at the next open; the port itself is left alone.
    port_->SetPortNumber(portList_->CurrentSelection() + 1);
}

void Panel::OnOpenPortClick()
{
    const bool opened = port_->Start();
    writeStatus(opened ? edition_.statusPortOpened : edition_.statusPortClosed);
}

void Panel::OnClosePortClick()
{
    port_->Stop();
    writeStatus(edition_.statusPortClosed);
}

void Panel::OnPortToggleClick()
{
    portOpen = (portOpen & 1) ^ 1;
    if (portOpen == 1 && port_->Start()) {
        writeStatus(edition_.statusPortOpened);
        portButton_->setText(edition_.captionOpened);
        return;
    }
    // A closing click, or an opening one that failed: either way the port is
    // closed now, and the next click tries to open it again.
    port_->Stop();
    portOpen = 0;
    writeStatus(edition_.statusPortClosed);
    portButton_->setText(edition_.captionClosed);
}

void Panel::OnPotentiometerModeClick() { port_->SendText(QByteArray(1, kPotentiometerMode)); }

void Panel::OnHostModeClick() { port_->SendText(QByteArray(1, kHostMode)); }

} // namespace panel
