#pragma once

// Marks the calling worker thread as one whose boxes (MsgBox) the GUI thread shows while the
// worker waits for the answer. Only for workers whose GUI thread keeps its event loop running
// meanwhile (the background runner); any other worker's box is answered where it stands, as a
// thread that waits on a blocked GUI thread would never get its answer.
void SendBoxesToGuiThread(bool on);
