#pragma once
// DelayWithEvents: waits while the window keeps handling its events.
namespace platform {

// Returns at once for 0 or less. Otherwise returns once the millisecond tick
// count has passed its value at the call plus ms; meanwhile pending window
// events are taken and their handlers run to their end (nested). Handlers
// cannot cut the wait short; one that blocks (a message box) lengthens it.
// When the program is asked to quit (its window closed), the wait ends at
// once and the request stays for the main loop.
void DelayWithEvents(int ms);

// True once the program has been asked to quit; a handler that waited must
// then leave without touching the window.
bool QuitRequested();

} // namespace platform
