// The front desk's own windows in the window registry (the launcher opens them by class name).
#pragma once

void RegisterFrontDeskWindows();
