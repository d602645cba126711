/*
 * Finds the entry of a folder that names a file without regard to case, refusing any name that
 * could reach outside the folder; existsCi asks resolveCi and then the file system.
 */
#include "FileLookup.h"

#include <QDir>

namespace {

bool safeName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains('/') && !name.contains('\\');
}

} // namespace

QString resolveCi(const QString& dir, const QString& name)
{
    if (!safeName(name))
        return QString();
    const QDir folder(dir);
    if (folder.exists(name))
        return folder.filePath(name);
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                 | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return folder.filePath(name);
}

bool existsCi(const QString& dir, const QString& name)
{
    const QString path = resolveCi(dir, name);
    // resolveCi returns a path even when no entry matches, so existence is checked on that path.
    return !path.isEmpty() && QFileInfo::exists(path);
}
