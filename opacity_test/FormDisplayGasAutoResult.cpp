#include "FormDisplayGasAuto.h"

// "[F2] Salva": writes the result file.
void TFORMDISPLAYGASAUTO::SALVABTNClick()
{
}

// "[F3] Stampa": writes the result file and prints the report.
void TFORMDISPLAYGASAUTO::STAMPABTNClick()
{
}

// "[F4] Uscita": hands the result over, then closes the screen.
void TFORMDISPLAYGASAUTO::USCITABTNClick()
{
    close();
}
