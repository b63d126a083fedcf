// The administration windows that the main menu opens, registered under their class names.
#pragma once

void RegisterAdminWindows();
