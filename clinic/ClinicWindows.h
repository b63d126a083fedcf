// The clinic's windows, registered by the back office at start-up.
#pragma once

void RegisterClinicWindows();
