#include "ClinicWindows.h"

#include "XS_CF_AddForm.h"
#include "XS_CF_ChoiceForm.h"

void RegisterClinicWindows()
{
    clinic::RegisterPrescriptionWindow();
    clinic::RegisterPrescriptionChoice();
}
