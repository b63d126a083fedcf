// Every regional vendor's module registered under its exact [YB] InterfaceType; both programs call
// it once at start-up.
#pragma once

void RegisterRegionalInsurance();
