#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

// The station's tables live in one SQLite file in the database folder.
// The installation creates it; a table never creates it.
inline const char* const kTdbDatabaseFile = "kestrova.db";

// Any failure of a table: missing file or table, bad field, wrong state, SQL error.
class TdbError : public std::runtime_error {
public:
    explicit TdbError(const QString& message);
};

// Column types, as the table engine names them.
enum class TdbDataType { dtString, dtInteger, dtByte, dtFloat, dtBoolean, dtDate, dtAutoInc };

struct TdbFieldDef {
    QString name;
    TdbDataType type = TdbDataType::dtString;
    int size = 0;            // characters, for dtString
    bool required = false;   // stored NOT NULL with a default ("" or false or 0)

    // The SQLite column definition, e.g. "\"CAP\" VARCHAR(5) NOT NULL DEFAULT ''".
    QString sqlDefinition() const;
};

class TdbTable;

// A typed view of one column of a table, read and written on the current row.
// NULL reads as "", 0 or false.
class TdbField {
public:
    TdbField(TdbTable* table, const QString& name) : m_table(table), m_name(name) {}

    QString fieldName() const { return m_name; }
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    double asFloat() const;
    bool asBoolean() const;

    // Need the table in edit or insert state.
    void setAsString(const QString& value) const;
    void setAsInteger(int value) const;
    void setAsFloat(double value) const;
    void setAsBoolean(bool value) const;
    void clear() const;

private:
    TdbTable* m_table;
    QString m_name;
};

// A navigational cursor on one table: the rows in storage order, one current
// row, an edit buffer. Every value reaches SQL bound, never pasted in.
class TdbTable : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit TdbTable(QObject* parent = nullptr);
    ~TdbTable() override;

    // The folder holding the database file, and the table's name in it.
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& folder);
    QString tableName() const { return m_tableName; }
    void setTableName(const QString& name);

    // Opens the existing table and stands on its first row. Throws TdbError
    // when the database file or the table is missing; never creates either.
    void open();
    // Discards a pending edit or append.
    void close();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Moving posts a pending edit or append first.
    void first();
    void next();
    bool eof() const;
    bool isEmpty() const { return m_rowIds.isEmpty(); }
    int recordCount() const { return int(m_rowIds.size()); }
    // Stands on the first row whose column equals value; stays put when none does.
    bool locate(const QString& fieldName, const QVariant& value);

    // Editing an empty table appends, as the engine does.
    void edit();
    void append();
    void post();
    void cancel();

    // The only filter the station uses: "<Boolean column>=TRUE" or "=FALSE".
    // Anything else throws TdbError.
    void setFilter(const QString& filter);
    QString filter() const { return m_filter; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    QVector<TdbFieldDef> fieldDefs() const;
    bool hasField(const QString& name) const;
    TdbFieldDef fieldDef(const QString& name) const;   // throws when there is no such column
    TdbField fieldByName(const QString& name);
    // Adds the columns in one alteration of the table, keeping its rows:
    // all are added or none. The table must be open and not editing; reopen it
    // afterwards to see the new columns.
    void addFields(const QVector<TdbFieldDef>& defs);

    // Used by TdbField.
    QVariant value(const QString& fieldName) const;
    void setValue(const QString& fieldName, const QVariant& value);

private:
    friend class TdbTransaction;
    struct Column { TdbFieldDef def; bool primaryKey = false; };
    class Connection;

    // After a rollback: drops a pending edit and reads the rows again,
    // staying on the current row while it is there.
    void reread();

    void requireActive() const;
    void requireBrowse(const char* operation) const;
    void checkBrowseMode();
    const Column& column(const QString& name) const;
    void loadColumns();
    void loadRowIds();
    void loadCurrent();
    QString filterClause() const;
    QString quotedTable() const;

    QString m_databaseName;
    QString m_tableName;
    std::shared_ptr<Connection> m_connection;
    State m_state = State::Inactive;
    QVector<Column> m_columns;
    QVector<qint64> m_rowIds;
    int m_index = 0;
    bool m_eof = true;
    QVector<QVariant> m_current;            // values of the current row, column order
    QVector<QVariant> m_buffer;             // edit buffer
    QVector<bool> m_changed;
    QString m_filter;
    QString m_filterColumn;
    bool m_filterValue = false;
    bool m_filtered = false;
};

// Writes of open tables on one database file, kept all or none: what they
// post is kept only by commit(). Ended without commit(), the transaction is
// rolled back and the tables read their rows again (see reread()).
class TdbTransaction {
public:
    // Throws TdbError when a table is not open, the tables lie in different
    // database files, or that database is in a transaction already.
    explicit TdbTransaction(std::initializer_list<TdbTable*> tables);
    ~TdbTransaction();
    TdbTransaction(const TdbTransaction&) = delete;
    TdbTransaction& operator=(const TdbTransaction&) = delete;

    // Throws TdbError when the database refuses; nothing is kept then.
    void commit();

private:
    void rollback() noexcept;
    std::vector<TdbTable*> m_tables;
    std::shared_ptr<TdbTable::Connection> m_connection;
    bool m_running = false;
};
