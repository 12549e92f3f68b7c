// One program of the arm control panel; which edition is fixed at build time.
#include "panel/panel.h"
#include "platform/runtime.h"

#ifndef ARMPANEL_EDITION
#define ARMPANEL_EDITION Chinese
#endif

int main(int argc, char **argv)
{
    // The programs take no command line: the runtime gives Qt the program's
    // name alone, whatever follows it.
    platform::Runtime runtime(argc, argv);
    panel::Panel program(panel::Edition::ARMPANEL_EDITION());
    const int code = program.ProgramStart();
    platform::Runtime::Shutdown();
    return code;
}
