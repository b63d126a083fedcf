// Registers the master-data windows with the window registry, under the class names the main
// menu opens.
#pragma once

void RegisterMasterDataWindows();
