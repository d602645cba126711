/*
 * Helpers for a station's SQLite database and for process state in tests. installStationDatabase
 * reads the schema from the source tree, drops comment lines, splits the rest at semicolons and
 * runs each statement; execOnDatabase runs one statement with bound values on an existing file.
 * Both open a RawConnection, a uniquely named connection removed at scope end, and use run, which
 * prepares, binds by position, executes and returns the first column of the first row. TestStation
 * places a program folder, database included, in a temporary directory.
 */
#include "station_database.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <stdexcept>

namespace {

// A private connection to one file, removed when the scope ends.
class RawConnection {
public:
    explicit RawConnection(const QString& file)
        : m_name(QStringLiteral("test-raw-%1").arg(++counter()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    ~RawConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    QString m_name;
};

QVariant run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw std::runtime_error((sql + QLatin1String(": ") + query.lastError().text()).toStdString());
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw std::runtime_error((sql + QLatin1String(": ") + query.lastError().text()).toStdString());
    // Statements without rows, such as CREATE or UPDATE, give a null QVariant.
    return query.next() ? query.value(0) : QVariant();
}

} // namespace

QString stationSchemaPath()
{
    return sourceRoot() + QLatin1String("/forms/kestrova-schema.sql");
}

void installStationDatabase(const QString& programDir)
{
    QFile schema(stationSchemaPath());
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema not found: " + schema.fileName().toStdString());
    QStringList lines;
    // Whole lines whose trimmed text starts with "--" are dropped; a comment after code on the
    // same line stays.
    for (const QString& line : QString::fromUtf8(schema.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;

    QDir().mkpath(programDir + QLatin1String("/DATABASX"));
    RawConnection connection(programDir + QLatin1String("/DATABASX/kestrova.db"));
    // Each ';' ends a statement, so the schema must hold none inside a statement; blank pieces,
    // such as the one after the last ';', are skipped.
    for (const QString& statement : lines.join(QLatin1Char('\n')).split(QLatin1Char(';')))
        if (!statement.trimmed().isEmpty())
            run(connection.db(), statement, {});
}

QVariant execOnDatabase(const QString& dbFile, const QString& sql, const QVariantList& values)
{
    // Checked first because opening a missing file with SQLite would create an empty database.
    if (!QFile::exists(dbFile))
        throw std::runtime_error("no database: " + dbFile.toStdString());
    RawConnection connection(dbFile);
    return run(connection.db(), sql, values);
}

TestStation::TestStation(const QString& subPath, bool withDatabase)
{
    // An empty subPath uses the temporary directory itself; "Mirandel/app" gives
    // <tmp>/Mirandel/app.
    m_programDir = subPath.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + subPath;
    QDir().mkpath(m_programDir);
    if (withDatabase)
        installStationDatabase(m_programDir);
}

ScopedCurrentDir::ScopedCurrentDir(const QString& folder)
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(folder);
}

ScopedCurrentDir::~ScopedCurrentDir()
{
    QDir::setCurrent(m_previous);
}

ScopedEnv::ScopedEnv(const char* name, const QString& value)
    : m_name(name), m_previous(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value.toLocal8Bit());
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        qputenv(m_name, m_previous);
    else
        qunsetenv(m_name);
}
