// The GSP approvals' windows, registered by the back office at start-up: the first-time medicine
// approval's list and the inspection pictures' window, so that their menu items and callers find them.
#pragma once

void RegisterGspApprovalWindows();
