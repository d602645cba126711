#pragma once

#include "SourceTree.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// The installation's schema, from the source tree.
QString stationSchemaPath();

// Creates folder/DATABASX/kestrova.db with the empty tables of the schema, as
// the installation does. Throws std::runtime_error on failure.
void installStationDatabase(const QString& programDir);

// Runs one statement with bound values on a database file, outside the
// program's own connections. Returns the first column of the first row, if any.
QVariant execOnDatabase(const QString& dbFile, const QString& sql, const QVariantList& values = {});

// A program folder in a temporary directory (optionally below a sub-path such
// as "Mirandel/app"), with its database installed unless asked otherwise.
class TestStation {
public:
    explicit TestStation(const QString& subPath = QString(), bool withDatabase = true);

    QString programDir() const { return m_programDir; }
    QString databaseDir() const { return m_programDir + QLatin1String("/DATABASX"); }
    QString databaseFile() const { return databaseDir() + QLatin1String("/kestrova.db"); }
    QString registryFile() const { return m_dir.path() + QLatin1String("/hklm.ini"); }

    QVariant exec(const QString& sql, const QVariantList& values = {}) const
    {
        return execOnDatabase(databaseFile(), sql, values);
    }

private:
    QTemporaryDir m_dir;
    QString m_programDir;
};

// Makes folder the current folder for the scope.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const QString& folder);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    QString m_previous;
};

// Sets an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    QByteArray m_previous;
    bool m_had;
};
