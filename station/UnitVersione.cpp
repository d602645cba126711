/*
 * Finds a module's version inside its program file, and records or deletes that module in a
 * registry INI file. The program file carries a stamp: a tag followed by four dot-separated
 * numbers. LEGGI_VERSIONE scans the file's bytes for the first well-formed stamp. The registry
 * path comes from an environment variable when it is set, else from the generic configuration
 * folder. Each module's record lives in the group Software/brand/module.
 */
#include "UnitVersione.h"

#include "KestrovaVersion.h"
#include "LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The stamp is found by its tag; the tag is never written whole in this file's
// code, so that the search pattern cannot match itself.
QByteArray stampTag()
{
    return QByteArray("KESTROVA-") + QByteArray("VERSION:");
}

#define KESTROVA_STR2(x) #x
// The two levels make the version macros expand to their numbers before # turns them into text.
#define KESTROVA_STR(x) KESTROVA_STR2(x)

// The program file's own stamp.
[[gnu::used]] const char kOwnStamp[] =
    "KESTROVA-VERSION:" KESTROVA_STR(KESTROVA_VERSION_MAJOR) "." KESTROVA_STR(KESTROVA_VERSION_MINOR) "."
    KESTROVA_STR(KESTROVA_VERSION_PATCH) "." KESTROVA_STR(KESTROVA_VERSION_TWEAK);

// Accepts one to five digits with a value up to 65535; "70000" and "" are refused.
bool readField(const QByteArray& text, int& value)
{
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    value = text.toInt();
    return value <= 65535;
}

QString settingsGroup(const QString& brand, const QString& module)
{
    return QStringLiteral("Software/") + brand + QLatin1Char('/') + module;
}

} // namespace

QByteArray versionStamp(int major, int minor, int release, int build)
{
    return stampTag() + QByteArray::number(major) + '.' + QByteArray::number(minor) + '.'
        + QByteArray::number(release) + '.' + QByteArray::number(build);
}

TVersioneModulo LEGGI_VERSIONE(const QString& programFile)
{
    // Naming the own stamp here, together with its used attribute, keeps it in the program file so
    // the scan can find it.
    Q_UNUSED(kOwnStamp);
    TVersioneModulo result;
    QFile file(programFile);
    // A file that cannot be opened gives the result as default-constructed.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // A program file is tens of megabytes: read in place where it can be mapped.
    QByteArray read;
    QByteArrayView content;
    // An empty file is not mapped, and a failed map falls back to reading the whole file. read
    // keeps that copy alive while content points into it.
    if (const uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        content = QByteArrayView(mapped, file.size());
    } else {
        read = file.readAll();
        content = read;
    }
    const QByteArray tag = stampTag();
    // A tag not followed by a well-formed stamp is skipped and the search resumes one byte further
    // on, so the first valid stamp wins.
    for (qsizetype at = content.indexOf(tag); at >= 0; at = content.indexOf(tag, at + 1)) {
        qsizetype end = at + tag.size();
        while (end < content.size() && (content[end] == '.' || (content[end] >= '0' && content[end] <= '9')))
            ++end;
        const QList<QByteArray> parts = content.sliced(at + tag.size(), end - at - tag.size()).toByteArray().split('.');
        int v[4];
        if (parts.size() != 4 || !readField(parts[0], v[0]) || !readField(parts[1], v[1])
            || !readField(parts[2], v[2]) || !readField(parts[3], v[3]))
            continue;
        // The numbers are printed again, so a field "007" becomes "7".
        result.Versione = QString::number(v[0]) + QLatin1Char('.') + QString::number(v[1]);
        result.Release = QString::number(v[2]);
        result.Build = QString::number(v[3]);
        return result;
    }
    return result;
}

QString registroPath()
{
    // A non-empty variable names the registry file and overrides the default location.
    const QString moved = qEnvironmentVariable("KESTROVA_HKLM_INI");
    if (!moved.isEmpty())
        return moved;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Kestrova/HKEY_LOCAL_MACHINE.ini"));
}

void SCRIVI_MODULO_REGISTRO(const QString& brand, const QString& module, const QString& exeName,
                            const QString& version, const QString& release, const QString& build,
                            const QString& programFolder, const QString& databaseFolder)
{
    QSettings registry(registroPath(), QSettings::IniFormat);
    // A registry that cannot be written is only logged: nothing is written and no error reaches
    // the caller.
    if (!registry.isWritable()) {
        qCWarning(lcStation).noquote() << "the registry" << registroPath()
                                       << "cannot be written: the module record is not written";
        return;
    }
    registry.beginGroup(settingsGroup(brand, module));
    // The program name is stored upper-cased; the other values are stored as given.
    registry.setValue(QStringLiteral("ModExeName"), exeName.toUpper());
    registry.setValue(QStringLiteral("ModName"), module);
    registry.setValue(QStringLiteral("ModVer"), version);
    registry.setValue(QStringLiteral("ModPath"), programFolder);
    registry.setValue(QStringLiteral("ModDatabasePath"), databaseFolder);
    registry.setValue(QStringLiteral("ModRelease"), release);
    registry.setValue(QStringLiteral("ModBuild"), build);
    registry.endGroup();
    registry.sync();
    // The status is checked after sync, once the file has been written.
    if (registry.status() != QSettings::NoError)
        qCWarning(lcStation).noquote() << "the registry" << registroPath() << "could not be saved";
}

void CANCELLA_MODULO_REGISTRO(const QString& brand, const QString& module)
{
    // No registry file, nothing to delete; asking QSettings would create its folder.
    if (!QFileInfo::exists(registroPath()))
        return;
    QSettings registry(registroPath(), QSettings::IniFormat);
    if (!registry.isWritable()) {
        qCWarning(lcStation).noquote() << "the registry" << registroPath()
                                       << "cannot be written: the module record is not deleted";
        return;
    }
    // Removing the group deletes all of the module's keys at once.
    registry.remove(settingsGroup(brand, module));
    registry.sync();
    if (registry.status() != QSettings::NoError)
        qCWarning(lcStation).noquote() << "the registry" << registroPath() << "could not be saved";
}
