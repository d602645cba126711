/*
 * Gives a cursor over one table of an SQLite database file. A TdbTable opens a table by name,
 * keeps the rowids of its rows, optionally only those where one boolean column has one value, and
 * loads one row at a time into m_current. Edits collect in m_buffer with per-column changed flags
 * until post() writes only the changed columns and reloads the rowids. Connections are shared per
 * canonical file path through a registry of weak pointers. TdbField reads and writes through its
 * table by field name, and TdbTransaction runs on one connection, rereading its tables after a
 * rollback.
 */
#include "TdbTable.h"

#include "FileLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <map>

// The message is carried as UTF-8 bytes, since what() holds only a std::string.
TdbError::TdbError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

QString quoted(const QString& identifier)
{
    // Each embedded quote is doubled so the name stays one identifier: a"b becomes "a""b".
    QString inner = identifier;
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Maps a declared SQLite column type back to a field type. CHAR(n) or VARCHAR(n) keeps n as the
// size. Only the exact INTEGER spelling on a primary key becomes dtAutoInc, as SQLite makes only
// that spelling a rowid alias. Any type not listed, TEXT for one, reads as a string.
TdbFieldDef defFromDeclaration(const QString& name, const QString& declared, bool notNull, bool primaryKey)
{
    TdbFieldDef def;
    def.name = name;
    def.required = notNull;
    // Trimmed and upper-cased so that "varchar( 20 )" matches as well.
    const QString type = declared.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^(?:VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)$"));
    const QRegularExpressionMatch m = sized.match(type);
    if (m.hasMatch()) {
        def.type = TdbDataType::dtString;
        def.size = m.captured(1).toInt();
    } else if (type == QLatin1String("INTEGER") && primaryKey) {
        def.type = TdbDataType::dtAutoInc;
    } else if (type == QLatin1String("INTEGER") || type == QLatin1String("INT")) {
        def.type = TdbDataType::dtInteger;
    } else if (type == QLatin1String("TINYINT")) {
        def.type = TdbDataType::dtByte;
    } else if (type == QLatin1String("DOUBLE") || type == QLatin1String("REAL") || type == QLatin1String("FLOAT")) {
        def.type = TdbDataType::dtFloat;
    } else if (type == QLatin1String("BOOLEAN")) {
        def.type = TdbDataType::dtBoolean;
    } else if (type == QLatin1String("DATE")) {
        def.type = TdbDataType::dtDate;
    } else {
        def.type = TdbDataType::dtString;
    }
    return def;
}

// Runs one statement with its values bound; throws on failure.
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    // Forward-only: results are read once and in order, so the driver need not keep earlier rows.
    query.setForwardOnly(true);
    // Both a failed prepare and a failed exec become a TdbError carrying the driver's text.
    if (!query.prepare(sql))
        throw TdbError(query.lastError().text());
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw TdbError(query.lastError().text());
    return query;
}

} // namespace

QString TdbFieldDef::sqlDefinition() const
{
    QString sql = quoted(name) + QLatin1Char(' ');
    switch (type) {
    case TdbDataType::dtString:
        sql += QStringLiteral("VARCHAR(%1)").arg(size);
        break;
    case TdbDataType::dtInteger:
        sql += QLatin1String("INTEGER");
        break;
    case TdbDataType::dtByte:
        sql += QLatin1String("TINYINT");
        break;
    case TdbDataType::dtFloat:
        sql += QLatin1String("DOUBLE");
        break;
    case TdbDataType::dtBoolean:
        sql += QLatin1String("BOOLEAN");
        break;
    case TdbDataType::dtDate:
        sql += QLatin1String("DATE");
        break;
    case TdbDataType::dtAutoInc:
        // Returns at once: the autoincrement key takes none of the NOT NULL default clauses below.
        return sql + QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    // SQLite refuses ALTER TABLE ADD COLUMN for a NOT NULL column without a non-null default. The
    // default lets addFields add a required column to a table that already has rows.
    if (required)
        sql += type == TdbDataType::dtString ? QLatin1String(" NOT NULL DEFAULT ''")
                                             : QLatin1String(" NOT NULL DEFAULT 0");
    return sql;
}

// ---------------------------------------------------------------------------
// One SQLite connection per database file, shared by the tables open on it.

class TdbTable::Connection {
public:
    static std::shared_ptr<Connection> acquire(const QString& folder)
    {
        // The file name is matched without case inside folder. A missing file is refused here,
        // before SQLite is asked to open anything.
        const QString path = resolveCi(folder, QLatin1String(kTdbDatabaseFile));
        if (!QFileInfo(path).isFile())
            throw TdbError(QStringLiteral("Database non trovato: %1").arg(QDir::toNativeSeparators(path)));
        // The canonical path is the key, so two spellings of the same folder share one connection.
        const QString key = QFileInfo(path).canonicalFilePath();
        auto& open = registry();
        // The registry holds weak pointers, so it never keeps a connection open. Once the last
        // table has released one, lock() fails and a new connection is made.
        if (auto it = open.find(key); it != open.end())
            if (auto existing = it->second.lock())
                return existing;
        auto made = std::shared_ptr<Connection>(new Connection(key));
        open[key] = made;
        return made;
    }

    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        auto& open = registry();
        // Only an entry whose connection has expired is erased.
        if (auto it = open.find(m_path); it != open.end() && it->second.expired())
            open.erase(it);
    }

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    explicit Connection(const QString& path)
        : m_name(QStringLiteral("kestrova-tdb-%1").arg(++counter())), m_path(path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        // mode=rw: a missing file is an error, never a new empty database.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                           + QLatin1String("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        if (!db.open()) {
            const QString error = db.lastError().text();
            // The handle is dropped before removeDatabase for the same reason as in the
            // destructor. A constructor that throws leaves no Connection, so acquire never
            // registers it.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw TdbError(QStringLiteral("Impossibile aprire il database %1: %2")
                               .arg(QDir::toNativeSeparators(path), error));
        }
    }

    static std::map<QString, std::weak_ptr<Connection>>& registry()
    {
        static std::map<QString, std::weak_ptr<Connection>> open;
        return open;
    }
    static int& counter()
    {
        static int n = 0;
        return n;
    }

    QString m_name;
    QString m_path;
};

// ---------------------------------------------------------------------------

TdbTable::TdbTable(QObject* parent)
    : QObject(parent)
{
}

TdbTable::~TdbTable()
{
    close();
}

void TdbTable::setDatabaseName(const QString& folder)
{
    // The folder and the name are fixed while the table is open, since the connection and the
    // loaded columns belong to them.
    if (active())
        throw TdbError(QStringLiteral("Impossibile cambiare il database di una tabella aperta"));
    m_databaseName = folder;
}

void TdbTable::setTableName(const QString& name)
{
    if (active())
        throw TdbError(QStringLiteral("Impossibile cambiare il nome di una tabella aperta"));
    m_tableName = name;
}

void TdbTable::open()
{
    if (active())
        return;
    auto connection = Connection::acquire(m_databaseName);
    // The table name is looked up without case, and the stored spelling then replaces m_tableName,
    // so messages and later SQL use the database's own name.
    QSqlQuery found = run(connection->db(),
                          QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                         "AND name = ? COLLATE NOCASE"),
                          {m_tableName});
    if (!found.next())
        throw TdbError(QStringLiteral("Tabella \"%1\" non trovata in %2")
                           .arg(m_tableName, QDir::toNativeSeparators(m_databaseName)));
    const QString storedName = found.value(0).toString();
    // Ends the lookup's statement before the table's own queries run on the same connection.
    found = QSqlQuery();

    // The table takes the connection only once its table is known to exist; a failure before this
    // leaves it closed.
    m_connection = std::move(connection);
    m_tableName = storedName;
    try {
        loadColumns();
        m_state = State::Browse;
        loadRowIds();
        m_index = 0;
        m_eof = m_rowIds.isEmpty();
        loadCurrent();
    } catch (...) {
        // Any failure while loading closes the table again, releasing the connection, and
        // rethrows.
        close();
        throw;
    }
}

void TdbTable::close()
{
    m_state = State::Inactive;
    m_columns.clear();
    m_rowIds.clear();
    m_current.clear();
    m_buffer.clear();
    m_changed.clear();
    m_index = 0;
    m_eof = true;
    // Releasing the shared pointer destroys the connection when this was the last open table on
    // that file.
    m_connection.reset();
}

void TdbTable::requireActive() const
{
    if (!active())
        throw TdbError(QStringLiteral("Tabella \"%1\" non aperta").arg(m_tableName));
}

void TdbTable::requireBrowse(const char* operation) const
{
    requireActive();
    if (m_state != State::Browse)
        throw TdbError(QStringLiteral("Tabella \"%1\": %2 non possibile durante una modifica")
                           .arg(m_tableName, QLatin1String(operation)));
}

void TdbTable::checkBrowseMode()
{
    requireActive();
    // A pending edit or insert is posted, so moving, refiltering or locating saves it instead of
    // dropping it.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

QString TdbTable::quotedTable() const
{
    return quoted(m_tableName);
}

void TdbTable::loadColumns()
{
    m_columns.clear();
    QSqlQuery info = run(m_connection->db(),
                         QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid"),
                         {m_tableName});
    while (info.next()) {
        Column c;
        c.primaryKey = info.value(3).toInt() != 0;
        c.def = defFromDeclaration(info.value(0).toString(), info.value(1).toString(),
                                   info.value(2).toInt() != 0, c.primaryKey);
        m_columns.push_back(c);
    }
}

QString TdbTable::filterClause() const
{
    // The filter applies only when it has been set and turned on.
    if (!m_filtered || m_filterColumn.isEmpty())
        return QString();
    return QStringLiteral(" WHERE %1 = ?").arg(quoted(m_filterColumn));
}

void TdbTable::loadRowIds()
{
    QVariantList values;
    if (!filterClause().isEmpty())
        values << int(m_filterValue);
    QSqlQuery rows = run(m_connection->db(),
                         QStringLiteral("SELECT rowid FROM %1%2 ORDER BY rowid").arg(quotedTable(), filterClause()),
                         values);
    m_rowIds.clear();
    while (rows.next())
        m_rowIds.push_back(rows.value(0).toLongLong());
}

void TdbTable::loadCurrent()
{
    // m_current always gets one slot per column. With no rows they are all null, so value() gives
    // null instead of failing.
    m_current = QVector<QVariant>(m_columns.size());
    if (m_rowIds.isEmpty())
        return;
    // The index is clamped into range: index 5 with 3 rows reads row 2, the last.
    m_index = qBound(0, m_index, int(m_rowIds.size()) - 1);
    QSqlQuery row = run(m_connection->db(),
                        QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quotedTable()),
                        {m_rowIds[m_index]});
    // The rowid list can be older than the table; a row that is gone is reported instead of being
    // shown as empty.
    if (!row.next())
        throw TdbError(QStringLiteral("Tabella \"%1\": riga non più presente").arg(m_tableName));
    // SELECT * returns columns in declaration order, the same cid order loadColumns read them in.
    for (int i = 0; i < m_columns.size(); ++i)
        m_current[i] = row.value(i);
}

void TdbTable::first()
{
    checkBrowseMode();
    // The rowids are reloaded, so rows added or removed since the last load are seen.
    loadRowIds();
    m_index = 0;
    m_eof = m_rowIds.isEmpty();
    loadCurrent();
}

void TdbTable::next()
{
    checkBrowseMode();
    // At the last row next() only sets eof; the current row stays loaded.
    if (m_index + 1 < m_rowIds.size()) {
        ++m_index;
        loadCurrent();
    } else {
        m_eof = true;
    }
}

bool TdbTable::eof() const
{
    // A closed table is always at eof, so a loop on eof() ends without reading.
    return !active() || m_eof;
}

bool TdbTable::locate(const QString& fieldName, const QVariant& value)
{
    // The search runs in SQL instead of walking rows. A match must also pass the filter, and its
    // position then comes from the reloaded rowid list. Without a match, false is returned and the
    // position stays where it was.
    checkBrowseMode();
    const Column& c = column(fieldName);
    QVariantList values;
    QString where = QStringLiteral(" WHERE %1 = ?").arg(quoted(c.def.name));
    values << value;
    if (!filterClause().isEmpty()) {
        where += QStringLiteral(" AND %1 = ?").arg(quoted(m_filterColumn));
        values << int(m_filterValue);
    }
    QSqlQuery found = run(m_connection->db(),
                          QStringLiteral("SELECT rowid FROM %1%2 ORDER BY rowid LIMIT 1").arg(quotedTable(), where),
                          values);
    if (!found.next())
        return false;
    const qint64 rowId = found.value(0).toLongLong();
    found = QSqlQuery();
    loadRowIds();
    const int index = int(m_rowIds.indexOf(rowId));
    if (index < 0)
        return false;
    m_index = index;
    m_eof = false;
    loadCurrent();
    return true;
}

void TdbTable::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    // An empty table has no current row to copy, so edit() starts an insert instead.
    if (m_rowIds.isEmpty()) {
        append();
        return;
    }
    // The buffer starts as a copy, so value() shows the current values during an edit, while only
    // the columns set afterwards are written.
    m_buffer = m_current;
    m_changed = QVector<bool>(m_columns.size(), false);
    m_state = State::Edit;
}

void TdbTable::append()
{
    checkBrowseMode();
    // A new record starts all null; the columns left unset take their SQL defaults when it is
    // inserted.
    m_buffer = QVector<QVariant>(m_columns.size());
    m_changed = QVector<bool>(m_columns.size(), false);
    m_state = State::Insert;
}

void TdbTable::post()
{
    requireActive();
    if (m_state == State::Browse)
        return;
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_changed[i]) {
            names << quoted(m_columns[i].def.name);
            values << m_buffer[i];
        }
    }
    const QSqlDatabase db = m_connection->db();
    qint64 rowId = 0;
    if (m_state == State::Edit) {
        rowId = m_rowIds[m_index];
        // An edit without changes writes nothing but still returns to browse mode and reloads.
        if (!names.isEmpty()) {
            values << rowId;
            // For changed columns A and B this becomes UPDATE "t" SET "A" = ?, "B" = ? WHERE rowid
            // = ?, with the rowid bound after the values.
            run(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                        .arg(quotedTable(), names.join(QLatin1String(" = ?, "))),
                values);
        }
    } else if (names.isEmpty()) {
        // With nothing set, the row is inserted with every column at its default.
        rowId = run(db, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable())).lastInsertId().toLongLong();
    } else {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        rowId = run(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quotedTable(), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                    values)
                    .lastInsertId()
                    .toLongLong();
    }
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    loadRowIds();
    const int index = int(m_rowIds.indexOf(rowId));
    // The cursor moves to the written row. When the filter leaves that row out, for example after
    // its filter column was set to the other value, the cursor goes to the last row instead.
    m_index = index >= 0 ? index : int(m_rowIds.size()) - 1;
    m_eof = m_rowIds.isEmpty();
    loadCurrent();
}

void TdbTable::cancel()
{
    requireActive();
    // Only the buffer is dropped; m_current was never touched by the edit, so it still shows the
    // stored row.
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
}

void TdbTable::setFilter(const QString& filter)
{
    // Only the form "column = TRUE" or "column = FALSE" is accepted, with blanks and case ignored.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\w+)\\s*=\\s*(TRUE|FALSE)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(filter);
    if (!m.hasMatch())
        throw TdbError(QStringLiteral("Filtro non valido: %1").arg(filter));
    QString columnName = m.captured(1);
    // On an open table the column must exist and be boolean, and its stored spelling is kept; on a
    // closed table the name is kept as written.
    if (active()) {
        const Column& c = column(columnName);
        if (c.def.type != TdbDataType::dtBoolean)
            throw TdbError(QStringLiteral("Filtro non valido: %1").arg(filter));
        columnName = c.def.name;
    }
    m_filter = filter;
    m_filterColumn = columnName;
    m_filterValue = m.captured(2).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    // A new filter takes effect at once only while filtering is on; first() posts any pending edit
    // and reloads.
    if (active() && m_filtered)
        first();
}

void TdbTable::setFiltered(bool on)
{
    // Turning on a filter that was never set leaves filtering off, without an error.
    if (on && m_filterColumn.isEmpty())
        on = false;
    if (on == m_filtered)
        return;
    // A pending edit is posted before the set of rows changes.
    if (active())
        checkBrowseMode();
    m_filtered = on;
    if (active())
        first();
}

QVector<TdbFieldDef> TdbTable::fieldDefs() const
{
    QVector<TdbFieldDef> defs;
    for (const Column& c : m_columns)
        defs.push_back(c.def);
    return defs;
}

bool TdbTable::hasField(const QString& name) const
{
    // Unlike column(), this never throws: a closed table has no columns and answers false.
    for (const Column& c : m_columns)
        if (c.def.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TdbFieldDef TdbTable::fieldDef(const QString& name) const
{
    return column(name).def;
}

TdbField TdbTable::fieldByName(const QString& name)
{
    // Throws TdbError for an unknown field before any handle is given out; the handle then looks
    // its column up again by name on each use.
    column(name);
    return TdbField(this, name);
}

void TdbTable::addFields(const QVector<TdbFieldDef>& defs)
{
    // The structure changes only in browse mode, so no pending edit refers to the columns.
    requireBrowse("modifica della struttura");
    if (defs.isEmpty())
        return;
    QSqlDatabase db = m_connection->db();
    // All columns are added in one transaction, so one failing definition leaves none of them
    // added.
    if (!db.transaction())
        throw TdbError(db.lastError().text());
    try {
        for (const TdbFieldDef& def : defs)
            run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quotedTable(), def.sqlDefinition()));
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        throw TdbError(error);
    }
}

const TdbTable::Column& TdbTable::column(const QString& name) const
{
    requireActive();
    for (const Column& c : m_columns)
        if (c.def.name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    throw TdbError(QStringLiteral("%1: campo \"%2\" non trovato").arg(m_tableName, name));
}

QVariant TdbTable::value(const QString& fieldName) const
{
    const Column& c = column(fieldName);
    // The column's index is its offset within m_columns, found from the reference that column()
    // returned.
    const int i = int(&c - m_columns.constData());
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer[i];
    return m_current.value(i);
}

void TdbTable::setValue(const QString& fieldName, const QVariant& value)
{
    const Column& c = column(fieldName);
    if (m_state != State::Edit && m_state != State::Insert)
        throw TdbError(QStringLiteral("%1: la tabella non è in modifica").arg(m_tableName));
    if (c.def.type == TdbDataType::dtAutoInc)
        throw TdbError(QStringLiteral("%1: il campo \"%2\" è di sola lettura").arg(m_tableName, c.def.name));
    QVariant stored = value;
    // A null for a required column is stored as "" or 0, matching the NOT NULL default of that
    // column; for any other column null stays null.
    if (stored.isNull()) {
        if (c.def.required)
            stored = c.def.type == TdbDataType::dtString ? QVariant(QString(QLatin1String(""))) : QVariant(0);
    } else if (c.def.type == TdbDataType::dtByte) {
        const int n = stored.toInt();
        // A TINYINT holds 0 to 255: 300 throws, while 255 is stored as it is.
        if (n < 0 || n > 255)
            throw TdbError(QStringLiteral("%1: valore %2 fuori intervallo per \"%3\"")
                               .arg(m_tableName).arg(n).arg(c.def.name));
        stored = n;
    } else if (c.def.type == TdbDataType::dtBoolean) {
        // Booleans are stored as 0 or 1, the form that the filter and asBoolean expect.
        stored = int(stored.toBool());
    }
    const int i = int(&c - m_columns.constData());
    m_buffer[i] = stored;
    // Only the columns flagged here are written by post().
    m_changed[i] = true;
}

// ---------------------------------------------------------------------------

bool TdbField::isNull() const
{
    return m_table->value(m_name).isNull();
}

QString TdbField::asString() const
{
    const QVariant v = m_table->value(m_name);
    // A null reads as an empty string, never as a null QString.
    if (v.isNull())
        return QString(QLatin1String(""));
    const TdbFieldDef def = m_table->fieldDef(m_name);
    if (def.type == TdbDataType::dtBoolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (def.type == TdbDataType::dtFloat)
        return QLocale::c().toString(v.toDouble(), 'g', 15);
    return v.toString();
}

int TdbField::asInteger() const
{
    return m_table->value(m_name).toInt();
}

double TdbField::asFloat() const
{
    return m_table->value(m_name).toDouble();
}

bool TdbField::asBoolean() const
{
    return m_table->value(m_name).toInt() != 0;
}

void TdbField::setAsString(const QString& value) const
{
    // A null string is turned into an empty one, so it is stored as "" instead of taking
    // setValue's null path.
    m_table->setValue(m_name, value.isNull() ? QString(QLatin1String("")) : value);
}

void TdbField::setAsInteger(int value) const
{
    m_table->setValue(m_name, value);
}

void TdbField::setAsFloat(double value) const
{
    m_table->setValue(m_name, value);
}

void TdbField::setAsBoolean(bool value) const
{
    m_table->setValue(m_name, value);
}

void TdbField::clear() const
{
    m_table->setValue(m_name, QVariant());
}

void TdbTable::reread()
{
    // Drops any pending edit and reloads the rows, keeping the cursor on the same rowid when it
    // still exists and otherwise on the first row.
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    // With the cursor past the list, -1 is looked up, and the cursor falls back to index 0.
    const qint64 current = m_index < m_rowIds.size() ? m_rowIds[m_index] : -1;
    loadRowIds();
    const int index = int(m_rowIds.indexOf(current));
    m_index = index >= 0 ? index : 0;
    m_eof = m_rowIds.isEmpty();
    loadCurrent();
}

// ---------------------------------------------------------------------------

TdbTransaction::TdbTransaction(std::initializer_list<TdbTable*> tables)
    : m_tables(tables)
{
    // Every table must be open and on one shared connection, that is, one database file, since the
    // transaction belongs to the connection.
    for (TdbTable* table : m_tables) {
        table->requireActive();
        if (!m_connection)
            m_connection = table->m_connection;
        else if (table->m_connection != m_connection)
            throw TdbError(QStringLiteral("Le tabelle di una transazione devono stare in un solo database"));
    }
    if (!m_connection)
        throw TdbError(QStringLiteral("Transazione senza tabelle"));
    QSqlDatabase db = m_connection->db();
    if (!db.transaction())
        throw TdbError(QStringLiteral("Impossibile iniziare la transazione: %1").arg(db.lastError().text()));
    m_running = true;
}

TdbTransaction::~TdbTransaction()
{
    // A transaction neither committed nor rolled back by the time it is destroyed is rolled back,
    // so an exception thrown between the two leaves the database unchanged.
    if (m_running)
        rollback();
}

void TdbTransaction::commit()
{
    if (!m_running)
        throw TdbError(QStringLiteral("Nessuna transazione in corso"));
    QSqlDatabase db = m_connection->db();
    if (!db.commit()) {
        const QString error = db.lastError().text();
        // After a failed commit the work is rolled back and the tables reread before the error is
        // thrown.
        rollback();
        throw TdbError(QStringLiteral("Impossibile confermare la transazione: %1").arg(error));
    }
    m_running = false;
}

void TdbTransaction::rollback() noexcept
{
    // The flag is cleared first, so the destructor never rolls back a second time.
    m_running = false;
    // A failed statement may have ended the transaction already; the tables
    // read their rows again in any case.
    m_connection->db().rollback();
    for (TdbTable* table : m_tables) {
        try {
            if (table->active())
                table->reread();
        } catch (...) {
            // A table whose reread fails is closed instead of being left on rows the rollback
            // undid; noexcept keeps the error from leaving.
            table->close();
        }
    }
}
