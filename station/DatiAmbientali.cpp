/*
 * Reads and writes the four ambient values of a test in INI-style weather files, and reads
 * numbered lists from the program folder's MCTC.INI. GET_DATIAMBIENTALI finds the file by a name
 * matched without case and picks a layout from its upper-cased name. It reads each value, using
 * "0" for a missing key, and then normalises all four texts. SET_DATIAMBIENTALI writes only the
 * DatiAmbientali section and refuses a file that exists but cannot be read. chooseWeatherFile
 * picks the file that GET_DATIAMBIENTALI should read.
 */
#include "DatiAmbientali.h"

#include "FileLookup.h"
#include "IniFile.h"
#include "LibUnit.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// "\" + name after a folder: an empty folder means the root, as on the station.
QString inFolder(const QString& dir, const QString& name)
{
    return resolveCi(dir.isEmpty() ? QStringLiteral("/") : dir, name);
}

// The file as it is on disk, its name matched without case.
QString onDisk(const QString& path)
{
    const QFileInfo info(path);
    const QString found = resolveCi(info.path(), info.fileName());
    // When no entry matches, the path comes back unchanged, so a missing file still gives a path
    // to test or to create.
    return found.isEmpty() ? path : found;
}

// A section counts as present only when it holds a key.
bool holdsSection(const IniFile& ini, const QString& section)
{
    return !ini.keys(section).isEmpty();
}

// Four section and key names, in the order temperature, humidity, pressure, wind that readKeys
// fills.
struct Keys {
    const char* section[4];
    const char* key[4];
};

void readKeys(const IniFile& ini, const Keys& keys, TDATIAMBIENTALI& dati)
{
    // An absent key leaves "0" in its field, so each call overwrites all four fields.
    QString* fields[4] = {&dati.TEMPERATURA, &dati.UMIDITA, &dati.PRESSIONE, &dati.VENTO};
    for (int i = 0; i < 4; ++i)
        *fields[i] = ini.value(QLatin1String(keys.section[i]), QLatin1String(keys.key[i]),
                               QStringLiteral("0"));
}

void readWeather(const QString& path, TDATIAMBIENTALI& dati)
{
    const QString name = QFileInfo(path).fileName().toUpper();
    const IniFile ini(path);
    // Both METEO names share one layout: the first of DatiAmbientali and ValoriAmbientali that
    // holds a key is read, else the IN and WIND sections. AMBIENTE.DAT is read only when its
    // section holds a key. Any other name reads nothing and leaves the record as the caller passed
    // it.
    if (name == QLatin1String("METEO.MET") || name == QLatin1String("METEO.INI")) {
        for (const char* section : {"DatiAmbientali", "ValoriAmbientali"}) {
            if (holdsSection(ini, QLatin1String(section))) {
                readKeys(ini,
                         {{section, section, section, section},
                          {"TempAmbiente", "UmiditaRelativa", "PressAtmosferica", "VelocitaVento"}},
                         dati);
                return;
            }
        }
        readKeys(ini, {{"IN", "IN", "IN", "WIND"}, {"Temp", "Hum", "Pressure", "AverageSpeed"}},
                 dati);
    } else if (name == QLatin1String("AMBIENTE.DAT")) {
        if (holdsSection(ini, QStringLiteral("AMBIENTE")))
            readKeys(ini,
                     {{"AMBIENTE", "AMBIENTE", "AMBIENTE", "AMBIENTE"},
                      {"Temperatura", "Umidita", "Pressione", "Vento"}},
                     dati);
    }
}

// "#0": a whole number, halves away from zero, never "-0".
QString wholeNumber(double value)
{
    // For example, 21.5 gives 22 and -21.5 gives -22. -0.3 rounds to -0.0, which equals 0 and is
    // replaced by +0, so the text is "0".
    double rounded = std::round(value);
    if (rounded == 0)
        rounded = 0;
    return QString::number(rounded, 'f', 0);
}

void normalise(TDATIAMBIENTALI& dati)
{
    for (QString* text : {&dati.TEMPERATURA, &dati.UMIDITA, &dati.PRESSIONE, &dati.VENTO}) {
        // Only the first comma becomes a point, and only one leading "#" is dropped.
        const int comma = text->indexOf(QLatin1Char(','));
        if (comma >= 0)
            (*text)[comma] = QLatin1Char('.');
        if (text->startsWith(QLatin1Char('#')))
            text->remove(0, 1);
    }
    // Only the temperature is reduced to a whole number: "#21,6" becomes "21.6" and then "22". A
    // text without a leading number becomes "0".
    dati.TEMPERATURA = wholeNumber(VALORE_NUMERICO(dati.TEMPERATURA));
}

// The i of a key "C" + i, i in decimal without leading zeros; 0 for any other key.
qint64 listIndex(const QString& key)
{
    // Allowing at most ten digits after C keeps the result inside qint64. "c7" gives 7, while
    // "C07", "C" and "C7a" give 0.
    if (key.size() < 2 || key.size() > 11 || key[0].toUpper() != QLatin1Char('C')
        || key[1] == QLatin1Char('0'))
        return 0;
    qint64 index = 0;
    for (int i = 1; i < key.size(); ++i) {
        if (key[i] < QLatin1Char('0') || key[i] > QLatin1Char('9'))
            return 0;
        index = index * 10 + (key[i].unicode() - '0');
    }
    return index;
}

} // namespace

bool TDATIAMBIENTALI::operator==(const TDATIAMBIENTALI& other) const
{
    return TEMPERATURA == other.TEMPERATURA && UMIDITA == other.UMIDITA
        && PRESSIONE == other.PRESSIONE && VENTO == other.VENTO;
}

IniWriteError::IniWriteError(const QString& path)
    : std::runtime_error(("Unable to write to " + path).toStdString())
    , m_path(path)
{
}

bool GET_DATIAMBIENTALI(const QString& FILEMETEO, TDATIAMBIENTALI& DATIAMBIENTALI)
{
    const QString path = onDisk(FILEMETEO);
    // isFile is false for a folder as well as for a missing path; normalise still runs then, on
    // the values passed in.
    const bool found = QFileInfo(path).isFile();
    if (found)
        readWeather(path, DATIAMBIENTALI);
    normalise(DATIAMBIENTALI);
    return found;
}

bool SET_DATIAMBIENTALI(const QString& FILEMETEO, TDATIAMBIENTALI DATIAMBIENTALI)
{
    const QString path = onDisk(FILEMETEO);
    IniFile ini(path);
    // A file that is there but cannot be read would lose its other sections.
    if (!ini.exists() && QFileInfo::exists(path))
        throw IniWriteError(path);
    const QString section = QStringLiteral("DatiAmbientali");
    ini.setValue(section, QStringLiteral("TempAmbiente"), DATIAMBIENTALI.TEMPERATURA);
    ini.setValue(section, QStringLiteral("UmiditaRelativa"), DATIAMBIENTALI.UMIDITA);
    ini.setValue(section, QStringLiteral("PressAtmosferica"), DATIAMBIENTALI.PRESSIONE);
    ini.setValue(section, QStringLiteral("VelocitaVento"), DATIAMBIENTALI.VENTO);
    if (!ini.save())
        throw IniWriteError(ini.path());
    return true;
}

QStringList listEntries(const QString& exeDir, const QString& value)
{
    const QString path = inFolder(exeDir, QStringLiteral("MCTC.INI"));
    if (!QFileInfo(path).isFile())
        return {};
    const IniFile ini(path);
    bool whole = false;
    // A NumeroCostanti that is missing, not a whole number, or below 1 gives an empty list.
    const int count = ini.value(value, QStringLiteral("NumeroCostanti")).toInt(&whole);
    if (!whole || count < 1)
        return {};

    // The section's keys, read once: the same entries as asking for C1..Cn in turn.
    std::vector<std::pair<qint64, QString>> entries;
    for (const QString& key : ini.keys(value)) {
        const qint64 index = listIndex(key);
        // Only keys C1..Cn are kept, and they are then sorted by index. A missing Ck is skipped:
        // with n = 3 and keys C1, C3, C7, the list holds the values of C1 and C3.
        if (index >= 1 && index <= count)
            entries.emplace_back(index, ini.value(value, key));
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    QStringList list;
    list.reserve(qsizetype(entries.size()));
    for (auto& entry : entries)
        list << std::move(entry.second);
    return list;
}

QString Get_Lista(const QString& exeDir, const QString& value)
{
    const QStringList entries = listEntries(exeDir, value);
    const QLatin1String lineEnd("\r\n");
    // Every entry, the last included, ends in CR LF; no entries give an empty string.
    return entries.isEmpty() ? QString() : entries.join(lineEnd) + lineEnd;
}

QString chooseWeatherFile(const QString& dirMeteo, const QString& exeDir)
{
    // The first of these that is a file in dirMeteo wins. The fallback is returned without
    // checking that it exists.
    for (const char* name : {"METEO.MET", "METEO.INI", "AMBIENTE.DAT"}) {
        const QString path = inFolder(dirMeteo, QLatin1String(name));
        if (QFileInfo(path).isFile())
            return path;
    }
    return programWeatherFile(exeDir);
}

QString programWeatherFile(const QString& exeDir)
{
    return inFolder(exeDir, QStringLiteral("METEO.MET"));
}
