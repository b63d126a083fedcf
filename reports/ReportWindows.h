// Registers the report windows with the window registry under their class names.
#pragma once

void RegisterReportWindows();
