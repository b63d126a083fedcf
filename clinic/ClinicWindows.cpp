#include "ClinicWindows.h"

#include "XS_CF_AddForm.h"

void RegisterClinicWindows()
{
    clinic::RegisterPrescriptionWindow();
}
