#pragma once

#include "DateValue.h"
#include "DatiAmbientali.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <array>

struct TStationState;
class QWidget;

// The result file "referto.opa" that the test screen writes in the program
// folder, its copy for the line software, and the removal of the booking.

inline const char* const kResultFileName = "referto.opa";
inline const char* const kResultSection = "AnalisiOpacita";
// Shown when a result file cannot be written or handed over.
inline const char* const kResultFileError = "Impossibile creare referto";

// The identity of an instrument as the result file carries it.
struct ResultInstrument {
    QString MARCA;
    QString MODELLO;
    QString NUMSERIE;
    QString NUMOMOLOG;
    TDateTime DATASCADENZA = 0;

    // From any identity record with these fields (the test screen's TDATIAPPA).
    template <class Identity>
    static ResultInstrument of(const Identity& d)
    {
        return {d.MARCA, d.MODELLO, d.NUMSERIE, d.NUMOMOLOG, d.DATASCADENZA};
    }
};

// Everything the 36 keys are made of, named after the test screen's fields
// and the main form's state they come from. The test screen fills one in one
// place before every write.
struct OpaResult {
    ResultInstrument DATIOPACIMENTRO;
    ResultInstrument DATICONTAGIRI;
    QString LABELVERSIONE;          // caption of the main form's version label
    double LIMITEK = 0;
    int NumGiriMotoreMinMis = 0;
    int maxPiccoGiri = 0;
    bool maxPiccoGiriTyped = false;      // the operator typed maxPiccoGiri: written with "#"
    double TEMPERATURAOLIO = 0;
    bool TEMPERATURAOLIOTyped = false;   // the operator typed TEMPERATURAOLIO: written with "#"
    QString LIMITETOLIO;
    std::array<double, 8> valoriopa{};   // opacity of accelerations 1 to 8
    int numAccelerate = 0;               // only 1 to numAccelerate (at most 8) are written
    double OPACITAMEDIA = 0;
    TDATIAMBIENTALI DATIAMBIENTALIINS;   // the main form's accepted ambient data
    int numeroGiriMax = 0;
    bool ESITOPOSITIVO = false;
    QDateTime inizioMisura;   // null before the first Start
    QDateTime fineMisura;     // null while no test has ended
    QString OPERATORE;        // the main form's VEICOLOINESAME.OPERATORE

    // The values kept by the main form: version label, accepted ambient data, operator.
    void takeFromMainForm(const TStationState& state);
};

// "#0.0"-style numbers: "." as separator, no grouping, at least one integer
// digit, ties rounded away from zero; a value that rounds to zero has no sign.
QString formatFixed(double value, int decimals);

// A protocol that may name files: one plain file-name stem, no folder, no
// drive, no wildcard or control character, not starting or ending in a dot.
bool isPlainStem(const QString& protocol);

// The folder of a booking: DIR_ACC, the folder it was listed from; when that
// is empty, the motorcycle input folder for a vehicle of kind "M" and the
// MCTC-Net input folder for any other.
QString bookingFolder(const TStationState& state, const QString& DIR_ACC, const QString& TIPOVEICOLO);

// Writes exeDir's "referto.opa": keys 1 to 29 cleared, then every value (CR
// and LF removed from the texts), in one write of the whole file (aside, then
// renamed); other sections untouched. Without a test that ended, the file is
// dated with the clock's day. True when the file exists afterwards.
bool CREA_FILE_OPA(const QString& exeDir, const OpaResult& result);

// "[F2] Salva": writes the result file; shows "Impossibile creare referto" when
// it cannot. True when written.
bool saveResult(const QString& exeDir, const OpaResult& result, QWidget* parent = nullptr);

// "[F4] Uscita" without the screen: for a booking, writes the result file,
// copies it as PROTOCOLLO + ".opa" into MCTC_DIR_OUT_OPA (aside, then renamed,
// over a file of that name in any case)
// and then removes the booking from its folder (bookingFolder of DIR_ACC and
// TIPOVEICOLO); a removal that fails goes to the error log. A free test (empty
// PROTOCOLLO) writes nothing. When anything before the removal fails, or the
// protocol is no plain stem, it shows "Impossibile creare referto" and keeps
// the booking. True when the screen is to close.
bool handOverResult(const TStationState& state, const QString& PROTOCOLLO, const QString& DIR_ACC,
                    const QString& TIPOVEICOLO, const OpaResult& result, QWidget* parent = nullptr);

// Appends to the screens' error log; a log that cannot be written goes to the
// general error report.
void logResultError(const QString& message);
