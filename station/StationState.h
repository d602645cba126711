#pragma once

#include "DatiAmbientali.h"
#include "Veicolo.h"

#include <QString>

class TDM;

// The station's shared state: the public fields of the main form FORMINIZIALE,
// read and written by the other screens through it.
// Created empty, false or 0.
struct TStationState {
    TDATIAMBIENTALI DATIAMBIENTALI;      // as read from the weather file; written back
    TDATIAMBIENTALI DATIAMBIENTALIINS;   // as accepted; "#" in front of a typed value
    VEICOLO VEICOLOINESAME;              // the card last confirmed

    QString EXE_DIR;            // program folder: the current folder at start
    QString DATA_DIR;           // EXE_DIR + "/DATABASX"
    QString SYS_DIR;            // the system folder; nothing uses it on this platform
    QString MCTC_DIR_IN_OPA;    // bookings: INPUTMCTC + "/DIR_OPA"; empty when INPUTMCTC is
    QString MCTC_DIR_OUT_OPA;   // results: OUTPUTMCTC + "/DIR_OPA"; empty when OUTPUTMCTC is
    QString DIR_METEO;          // weather-station files
    QString PROTOCOLLO;         // booking under test; empty for a free test
    QString VERSIONE;           // "major.minor" of the program file
    QString RELEASE;
    QString BUILD;
    QString MOTO_DIR_IN_OPA;    // INPUTMOTO, else MCTC_DIR_IN_OPA
    QString MOTO_DIR_OUT_OPA;   // OUTPUTMOTO, else MCTC_DIR_OUT_OPA
    bool PROVAUFFICIALE = false;
    int TEXTPERMIN = 0;         // smallest button font percentage of the main form
    int IDSTAMPANTE = 0;        // printer chosen on the data-entry screen
    int tipoContagiri = 0;      // oil-temperature device type
    double SOGLIAOPACITA = 0;
    bool programmaMIRANDEL = false;   // the alternate branding is in force

    // The working folders from the current row of "Configurazione" (open).
    void deriveWorkingFolders(const TDM& dm);
};

// The brands: the default one, and the alternate one chosen by the program folder.
inline const char* const kBrandDefault = "Torvel";
inline const char* const kBrandAlternate = "Mirandel";

// True when the upper-cased program folder path names the alternate brand.
bool isAlternateBrandFolder(const QString& programFolder);

// Appends a line to the screens' error log: the program file's name + ".LOG"
// in the current folder. Throws EInOutError (keeping message) when it cannot.
void appendErrorLog(const QString& message);
