#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// Ambient data of a test, as texts: "." decimal separator, the temperature a
// whole number. No unit, nothing validated.
struct TDATIAMBIENTALI {
    QString TEMPERATURA;
    QString UMIDITA;
    QString PRESSIONE;
    QString VENTO;

    bool operator==(const TDATIAMBIENTALI& other) const;
    bool operator!=(const TDATIAMBIENTALI& other) const { return !(*this == other); }
};

// A weather file that could not be written; the old file is left as it was.
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString& path);
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Reads the weather file FILEMETEO into DATIAMBIENTALI, the layout chosen by
// the file's name ("METEO.MET", "METEO.INI", "AMBIENTE.DAT", case aside), then
// normalises the record, also when nothing was read. True when the file exists.
bool GET_DATIAMBIENTALI(const QString& FILEMETEO, TDATIAMBIENTALI& DATIAMBIENTALI);

// Writes the four values into section "DatiAmbientali" of FILEMETEO (created
// when missing), leaving the rest of the file as it was. Always true; throws
// IniWriteError when the file cannot be written.
bool SET_DATIAMBIENTALI(const QString& FILEMETEO, TDATIAMBIENTALI DATIAMBIENTALI);

// Entries "C1".."Cn" of the section value of exeDir's "MCTC.INI", n being its
// "NumeroCostanti", each followed by CR LF; "" when the file or the list is missing.
QString Get_Lista(const QString& exeDir, const QString& value);
// The same entries, one an item.
QStringList listEntries(const QString& exeDir, const QString& value);

// The weather file to read: dirMeteo's "METEO.MET", else "METEO.INI", else
// "AMBIENTE.DAT", else the program folder's "METEO.MET", whether it exists or not.
QString chooseWeatherFile(const QString& dirMeteo, const QString& exeDir);

// The program folder's "METEO.MET", which the confirmed values are written back to.
QString programWeatherFile(const QString& exeDir);
