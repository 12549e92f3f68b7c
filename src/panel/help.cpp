/*
 * Answers a click on the help button with a message box.
 */
#include "panel/panel.h"

#include "platform/dialogs.h"

namespace panel {

void Panel::OnHelpClick() { platform::ShowMessage(HelpText()); }

} // namespace panel
