// The till windows in the window registry (and their document openers).
#pragma once

void RegisterPosWindows();
