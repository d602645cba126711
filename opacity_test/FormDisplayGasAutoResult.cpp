#include "FormDisplayGasAuto.h"

#include "Report.h"
#include "ResultFile.h"
#include "StationState.h"
#include "Timebase.h"

OpaResult TFORMDISPLAYGASAUTO::currentResult() const
{
    OpaResult r;
    r.DATIOPACIMENTRO = ResultInstrument::of(DATIOPACIMENTRO);
    r.DATICONTAGIRI = ResultInstrument::of(DATICONTAGIRI);
    r.LIMITEK = LIMITEK;
    r.NumGiriMotoreMinMis = NumGiriMotoreMinMis;
    r.maxPiccoGiri = maxPiccoGiri;
    // Marked as typed when the test took the value from the operator, not
    // when the panel shows one typed after.
    r.maxPiccoGiriTyped = m_topSpeedTyped;
    r.TEMPERATURAOLIO = TEMPERATURAOLIO;
    r.TEMPERATURAOLIOTyped = m_oilTakenTyped;
    r.LIMITETOLIO = LIMITETOLIO;
    for (int i = 1; i <= valoriopa.size(); ++i)
        r.valoriopa[std::size_t(i - 1)] = valoriopa[i].opacita;
    r.numAccelerate = numAccelerate;
    r.OPACITAMEDIA = OPACITAMEDIA;
    r.numeroGiriMax = numeroGiriMax;
    r.ESITOPOSITIVO = ESITOPOSITIVO;
    r.inizioMisura = inizioMisura;
    r.fineMisura = fineMisura;
    r.takeFromMainForm(m_state);
    return r;
}

bool TFORMDISPLAYGASAUTO::CREA_FILE_OPA()
{
    return ::CREA_FILE_OPA(m_state.EXE_DIR, currentResult());
}

// "[F2] Salva": writes the result file.
void TFORMDISPLAYGASAUTO::SALVABTNClick()
{
    saveResult(m_state.EXE_DIR, currentResult(), this);
}

// "[F3] Stampa": writes the result file and prints the report.
void TFORMDISPLAYGASAUTO::STAMPABTNClick()
{
    printResult(m_state, m_dm, m_bookingFolder, TIPOVEICOLO, currentResult(), this);
}

// "[F4] Uscita": hands the result over, then closes the screen; a result that
// could not be handed over keeps it open, so the operator can try again.
void TFORMDISPLAYGASAUTO::USCITABTNClick()
{
    if (handOverResult(m_state, PROTOCOLLO, m_bookingFolder, TIPOVEICOLO, currentResult(), this))
        close();
}
