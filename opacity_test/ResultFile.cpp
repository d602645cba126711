/*
 * Writes the opacity test's result as the "AnalisiOpacita" section of an INI file in the program
 * folder, hands a copy to the line software's output folder, and then removes the booking.
 * resultValues() turns an OpaResult into ordered key/value pairs. CREA_FILE_OPA() first blanks the
 * 29 carried-over keys, then writes those pairs and saves. saveResult() and handOverResult() build
 * on it in that order: the protocol is checked, the file is saved, the copy is written aside and
 * renamed into place, and the booking is deleted only after that. logResultError() sends a failure
 * to both the log category and the error log.
 */
#include "ResultFile.h"

#include "ErrorGuard.h"
#include "FileLookup.h"
#include "IniFile.h"
#include "LibUnit.h"
#include "MctcNetParse.h"
#include "NumberText.h"
#include "Prompter.h"
#include "StationState.h"
#include "TestLogCategories.h"
#include "Timebase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPair>
#include <QSaveFile>
#include <QVector>
#include <algorithm>
#include <exception>

namespace {

// A value never spans lines: an operator's name cannot add a key.
QString oneLine(QString text)
{
    // Both characters are removed, not replaced. For example, an operator typed as
    // "Rossi\nEsito=R" is written as the single value "RossiEsito=R".
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString hhmmss(const QDateTime& when)
{
    // A null time gives "000000", while 14:05:09 gives "140509".
    return (when.isValid() ? when.time() : QTime(0, 0)).toString(QStringLiteral("HHmmss"));
}

QString manualMark(bool typed)
{
    // A typed value is written with a "#" in front, for example "#850"; a measured one is written
    // bare.
    return typed ? QStringLiteral("#") : QString();
}

QString valueKey(int i)
{
    // valueKey(3) is "ValoreK3".
    return QStringLiteral("ValoreK") + QString::number(i);
}

// Keys 1 to 29, cleared before every write so that nothing of an earlier
// test survives in them.
const QStringList& clearedKeys()
{
    // The list is built once by the lambda: 17 named keys, ValoreK1 to ValoreK8, then 4 more, for
    // 29 in all. Clearing matters most for the ValoreK keys. A test with 3 accelerations writes
    // only ValoreK1 to ValoreK3, so ValoreK4 to ValoreK8 end up blank instead of keeping an
    // earlier test's values.
    static const QStringList keys = [] {
        QStringList k{QStringLiteral("MarcaOpacimetro"),
                      QStringLiteral("TipoOpacimetro"),
                      QStringLiteral("NumOmologaOpacimetro"),
                      QStringLiteral("NumSerieOpacimetro"),
                      QStringLiteral("NumVersSoftwareOpacimetro"),
                      QStringLiteral("DataScadenzaOpacimetro"),
                      QStringLiteral("MarcaContagiri"),
                      QStringLiteral("TipoContagiri"),
                      QStringLiteral("NumOmologaContagiri"),
                      QStringLiteral("NumSerieContagiri"),
                      QStringLiteral("NumVersSoftwareContagiri"),
                      QStringLiteral("DataScadenzaCont"),
                      QStringLiteral("LimiteK"),
                      QStringLiteral("NumGiriMotoreMin"),
                      QStringLiteral("NumGiriMotoreMax"),
                      QStringLiteral("TempOlioMotore"),
                      QStringLiteral("TempMinOlioMotore")};
        for (int i = 1; i <= 8; ++i)
            k << valueKey(i);
        k << QStringLiteral("OpacitaMedia") << QStringLiteral("PressAtmosferica")
          << QStringLiteral("TempAmbiente") << QStringLiteral("UmiditaRelativa");
        return k;
    }();
    return keys;
}

// Copies source to target through a file written aside and renamed into place.
bool copyWhole(const QString& source, const QString& target, QString* error)
{
    // The whole source is read into memory before the target is opened. error must point to a
    // string, because each failure writes its reason there.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    // QSaveFile writes into a temporary file and renames it over the target only on commit(). A
    // failed open or a short write skips commit(), so an existing target is left as it was.
    QSaveFile out(target);
    // Unbuffered: a full disk fails the write, where commit() would not see it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(bytes) != bytes.size()
        || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}


// The keys and values of section "AnalisiOpacita" in the order they are
// written. today dates a file when no test ended.
QVector<QPair<QString, QString>> resultValues(const OpaResult& r, const QDate& today)
{
    // The order of appends here is the order in which the keys are written.
    QVector<QPair<QString, QString>> v;
    // Every value except the ValoreK numbers passes through oneLine(). The ValoreK numbers are
    // appended directly because formatted numbers hold no line breaks.
    auto put = [&v](const char* key, const QString& value) {
        v.append({QString::fromLatin1(key), oneLine(value)});
    };
    // Make, model, approval, serial, the program's version label, expiry.
    auto instrument = [&](const ResultInstrument& d, const std::array<const char*, 6>& keys) {
        // This order follows the keys (make, model, approval, serial), not the field order of
        // ResultInstrument. Both instruments carry the same program version label.
        const QString values[] = {d.MARCA, d.MODELLO, d.NUMOMOLOG, d.NUMSERIE, r.LABELVERSIONE,
                                  STRINGA_DA_DATA(d.DATASCADENZA)};
        for (int i = 0; i < 6; ++i)
            put(keys[i], values[i]);
    };
    instrument(r.DATIOPACIMENTRO, {"MarcaOpacimetro", "TipoOpacimetro", "NumOmologaOpacimetro", "NumSerieOpacimetro",
                                   "NumVersSoftwareOpacimetro", "DataScadenzaOpacimetro"});
    instrument(r.DATICONTAGIRI, {"MarcaContagiri", "TipoContagiri", "NumOmologaContagiri", "NumSerieContagiri",
                                 "NumVersSoftwareContagiri", "DataScadenzaCont"});
    put("LimiteK", formatFixed(r.LIMITEK, 1));
    put("NumGiriMotoreMin", QString::number(r.NumGiriMotoreMinMis));
    put("NumGiriMotoreMax", manualMark(r.maxPiccoGiriTyped) + QString::number(r.maxPiccoGiri));
    // NumGiriPotMax is not in the cleared list, but it is written on every call.
    put("NumGiriPotMax", formatFixed(r.numeroGiriMax, 0));
    put("TempOlioMotore", manualMark(r.TEMPERATURAOLIOTyped) + formatFixed(r.TEMPERATURAOLIO, 1));
    put("TempMinOlioMotore", r.LIMITETOLIO);
    // For example, numAccelerate 10 writes 8 values, and 0 or a negative count writes none.
    const int measured = qMin(r.numAccelerate, int(r.valoriopa.size()));
    for (int i = 1; i <= measured; ++i)
        v.append({valueKey(i), formatFixed(r.valoriopa[i - 1], 2)});
    put("OpacitaMedia", formatFixed(r.OPACITAMEDIA, 2));
    put("PressAtmosferica", r.DATIAMBIENTALIINS.PRESSIONE);
    put("TempAmbiente", r.DATIAMBIENTALIINS.TEMPERATURA);
    put("UmiditaRelativa", r.DATIAMBIENTALIINS.UMIDITA);
    // "R" is written for a positive result and "I" otherwise. CodErrore is always written empty.
    put("Esito", r.ESITOPOSITIVO ? QStringLiteral("R") : QStringLiteral("I"));
    put("CodErrore", QString());
    // The date of the test's own end, so a file written after midnight keeps it.
    put("DataMisura", STRINGA_DA_DATA(dateValue(r.fineMisura.isValid() ? r.fineMisura.date() : today)));
    put("InizioMisura", hhmmss(r.inizioMisura));
    put("FineMisura", hhmmss(r.fineMisura));
    put("Operatore", r.OPERATORE);
    return v;
}

} // namespace

void OpaResult::takeFromMainForm(const TStationState& state)
{
    // For example, VERSIONE "2", RELEASE "1" and BUILD "7" give "Versione:2.1.7".
    LABELVERSIONE = QLatin1String("Versione:") + state.VERSIONE + QLatin1Char('.') + state.RELEASE
        + QLatin1Char('.') + state.BUILD;
    DATIAMBIENTALIINS = state.DATIAMBIENTALIINS;
    OPERATORE = state.VEICOLOINESAME.OPERATORE;
}

QString formatFixed(double value, int decimals)
{
    // For example, decimals 2 builds the mask "#0.00", and 0 or a negative count builds "#0".
    return FormatFloat(decimals > 0 ? QStringLiteral("#0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("#0"),
                       value);
}

bool isPlainStem(const QString& protocol)
{
    // Rejects "", ".ACC", "ABC." and "ABC ", so the name cannot be hidden or turn into a different
    // file once ".opa" or ".ACC" is appended.
    if (protocol.isEmpty() || protocol.startsWith(QLatin1Char('.')) || protocol.endsWith(QLatin1Char('.'))
        || protocol.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : protocol) {
        // Control characters, DEL, separators, drive colons and wildcards are all refused. "A/B"
        // and "C:X" fail, while "AB123" passes.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

QString bookingFolder(const TStationState& state, const QString& DIR_ACC, const QString& TIPOVEICOLO)
{
    // A non-empty DIR_ACC always wins. Otherwise "M" selects the motorcycle folder, and any other
    // kind, empty included, selects the MCTC-Net folder.
    if (!DIR_ACC.isEmpty())
        return DIR_ACC;
    return TIPOVEICOLO == QLatin1String("M") ? state.MOTO_DIR_IN_OPA : state.MCTC_DIR_IN_OPA;
}

bool CREA_FILE_OPA(const QString& exeDir, const OpaResult& result)
{
    const QString path = QDir(exeDir).filePath(QString::fromLatin1(kResultFileName));
    const QString section = QString::fromLatin1(kResultSection);
    try {
        // Anything IniFile throws while opening, setting or saving ends up in the catch below as a
        // logged false.
        IniFile ini(path);
        // Blanking comes first, so a key that is both cleared and written keeps its new value.
        for (const QString& key : clearedKeys())
            ini.setValue(section, key, QString());
        for (const auto& [key, value] : resultValues(result, timebase().localNow().date()))
            ini.setValue(section, key, value);
        if (!ini.save()) {
            qCWarning(lcResult).noquote() << "cannot write" << path;
            return false;
        }
    } catch (const std::exception& e) {
        qCWarning(lcResult).noquote() << "cannot write" << path << ':' << e.what();
        return false;
    }
    // The result counts as success only if the file is there once the save reports success.
    if (!QFileInfo::exists(path))
        return false;
    qCInfo(lcResult).noquote() << QStringLiteral("result file written: %1 (Esito %2, mean %3 1/m, accelerations %4)")
                                      .arg(QDir::toNativeSeparators(path),
                                           result.ESITOPOSITIVO ? QStringLiteral("R") : QStringLiteral("I"),
                                           formatFixed(result.OPACITAMEDIA, 2))
                                      .arg(result.numAccelerate);
    return true;
}

bool saveResult(const QString& exeDir, const OpaResult& result, QWidget* parent)
{
    if (CREA_FILE_OPA(exeDir, result))
        return true;
    showMessage(QString::fromLatin1(kResultFileError), parent);
    return false;
}

bool handOverResult(const TStationState& state, const QString& PROTOCOLLO, const QString& DIR_ACC,
                    const QString& TIPOVEICOLO, const OpaResult& result, QWidget* parent)
{
    // A free test returns true so the screen can close, without writing or removing anything.
    if (PROTOCOLLO.isEmpty()) {
        qCInfo(lcResult) << "free test: no result to hand over";
        return true;
    }
    // The protocol becomes a file name in two folders, so it is checked before anything is
    // written.
    if (!isPlainStem(PROTOCOLLO)) {
        qCWarning(lcResult) << "protocol is no plain file name:" << PROTOCOLLO;
        showMessage(QString::fromLatin1(kResultFileError), parent);
        return false;
    }
    if (!saveResult(state.EXE_DIR, result, parent))
        return false;
    const QString source = QDir(state.EXE_DIR).filePath(QString::fromLatin1(kResultFileName));
    const QString target = resolveCi(state.MCTC_DIR_OUT_OPA, PROTOCOLLO + QLatin1String(".opa"));
    // The reason is preset because a missing folder short-circuits before copyWhole() could fill
    // it in.
    QString error = QStringLiteral("no such folder");
    if (!QFileInfo(state.MCTC_DIR_OUT_OPA).isDir() || !copyWhole(source, target, &error)) {
        qCWarning(lcResult).noquote() << "cannot write" << target << ':' << error;
        showMessage(QString::fromLatin1(kResultFileError), parent);
        return false;
    }
    qCInfo(lcResult).noquote() << "result handed over as" << QDir::toNativeSeparators(target);
    // Only now that the result is in place may the booking go.
    const QString folder = bookingFolder(state, DIR_ACC, TIPOVEICOLO);
    // At this point the result has already been handed over, so the screen still closes and the
    // booking stays.
    if (folder.isEmpty()) {
        // An empty folder would name the current one: nothing is removed.
        logResultError(QStringLiteral("Impossibile cancellare la prenotazione ") + PROTOCOLLO
                       + QStringLiteral(": cartella non configurata"));
        return true;
    }
    const QString booking = resolveCi(folder, PROTOCOLLO + QLatin1String(".ACC"));
    QFile file(booking);
    // A failed removal is only logged. Returning true still closes the screen, because the result
    // is already in place.
    if (file.remove())
        qCInfo(lcResult).noquote() << "booking removed:" << QDir::toNativeSeparators(booking);
    else
        logResultError(QStringLiteral("Impossibile cancellare la prenotazione ") + QDir::toNativeSeparators(booking)
                       + QStringLiteral(": ") + file.errorString());
    return true;
}

void logResultError(const QString& message)
{
    qCWarning(lcResult).noquote() << message;
    // The warning goes to the log category first. If appending to the error log throws, its text
    // goes to the general error report instead, so the failure is not lost.
    try {
        appendErrorLog(message);
    } catch (const std::exception&) {
        reportGeneralError(errorText(std::current_exception()));
    }
}
