// The sales windows in the window registry (and their document openers).
#pragma once

void RegisterSalesWindows();
