#pragma once

#include <QString>

// Version of a program file: "major.minor", release, build; "0" each when the
// file carries none.
struct TVersioneModulo {
    QString Versione = QStringLiteral("0");
    QString Release = QStringLiteral("0");
    QString Build = QStringLiteral("0");
};

// Reads the version that the build stamps into the program file.
TVersioneModulo LEGGI_VERSIONE(const QString& programFile);

// The version stamp as it stands in a program file, for a given version
// (fixtures write it into files of their own).
QByteArray versionStamp(int major, int minor, int release, int build);

// The machine-wide registry stands in an ini file; KESTROVA_HKLM_INI moves it.
QString registroPath();

// Writes the module record under "Software/<brand>/<module>": ModExeName
// (upper-cased), ModName, ModVer, ModPath, ModDatabasePath, ModRelease, ModBuild.
// A registry that cannot be written is left alone, with a warning in "kestrova.station".
void SCRIVI_MODULO_REGISTRO(const QString& brand, const QString& module, const QString& exeName,
                            const QString& version, const QString& release, const QString& build,
                            const QString& programFolder, const QString& databaseFolder);

// Deletes the module record with everything below it; a missing key is no error.
void CANCELLA_MODULO_REGISTRO(const QString& brand, const QString& module);
