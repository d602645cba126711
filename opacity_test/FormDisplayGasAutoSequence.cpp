#include "FormDisplayGasAuto.h"

// Start and Stop of the free-acceleration test; the sequence runs here.
void TFORMDISPLAYGASAUTO::StartStopOPAClick()
{
}
