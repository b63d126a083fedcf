// The inventory windows in the window registry (and their document openers).
#pragma once

void RegisterInventoryWindows();
