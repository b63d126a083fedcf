// Puts the pickers of this subsystem into the picker registry, so that the Pick… wrappers open them.
#pragma once

void RegisterPickerWindows();
