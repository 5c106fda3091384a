// Leaving the program once its window has closed, without taking the window apart first.
#pragma once

namespace mde {

// Called when the event loop has returned: ends the process with this status at once. Nothing
// is pending by then: every log line and every settings write is complete on disk when its call
// returns, and the standard streams are flushed here. The document, the widgets and Qt's state
// are left to the operating system, which takes a large table's memory back in one piece.
// Returns without ending anything while this program holds the clipboard or the selection:
// only Qt's own shutdown hands their text to the desktop's clipboard manager, so the caller
// then leaves the ordinary way.
void end_process_at_once(int status);

}  // namespace mde
