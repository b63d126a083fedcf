// The GSP registers' windows, registered by the back office at start-up: each register's list
// and edit classes, so that its menu item enables itself.
#pragma once

void RegisterGspRegisterWindows();
