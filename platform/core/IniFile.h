#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// A name or value that would change the structure of an ini file (add a
// line, a key or a section): refused, the file's content left as it was.
// what() is the message for the operator, in UTF-8.
class IniValueError : public std::runtime_error {
public:
    explicit IniValueError(const QString& message);
};

// An ini file with the Windows rules: section and key names compared without
// case, key order kept, lines that are not touched kept byte for byte,
// CR LF line ends, Windows-1252 text.
class IniFile {
public:
    IniFile() = default;
    // Reads the file; a missing file is empty. A file that is there but cannot
    // be read is empty too, marked unreadable(), and never saved.
    explicit IniFile(const QString& path);

    static IniFile fromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    const QString& path() const { return m_path; }
    bool exists() const { return m_exists; }   // the file was there and has been read
    bool unreadable() const { return m_unreadable; }
    const QString& readError() const { return m_readError; }   // why, when unreadable()

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sections() const;
    // Keys and values are read from the first section of the name; a repeated
    // section stays in the file but is not read.
    QStringList keys(const QString& section) const;   // in file order, each once
    // The key=value lines of the section as they stand in the file, in file order.
    QByteArrayList keyLines(const QString& section) const;

    // Value of the first line of the key, blanks and then a pair of quotes
    // (" or ') around it removed; def when missing.
    QString value(const QString& section, const QString& key, const QString& def = QString()) const;

    // Changes the key's line in place, or adds it at the end of its section
    // (the section at the end of the file when missing). Throws IniValueError,
    // changing nothing, for a CR or LF anywhere, a "]" in the section name, an
    // empty key, or a key holding "=" or beginning with "[" or ";".
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    void removeSection(const QString& section);

    // Writes the whole file aside and renames it into place; false on failure,
    // and always for a file that was there but could not be read.
    bool save() const;
    bool saveAs(const QString& path) const;

private:
    struct Line {
        QByteArray raw;      // as read, without its line end
        QString section;     // section the line belongs to ("" before the first header)
        bool isHeader = false;
        QString key;         // empty unless a key=value line
    };
    std::vector<int> keyLineIndexes(const QString& section) const;
    int findKey(const QString& section, const QString& key) const;
    int findHeader(const QString& section) const;

    void checkWritable(const QString& section, const QString& key, const QString& value) const;

    QString m_path;
    bool m_exists = false;
    bool m_unreadable = false;
    QString m_readError;
    std::vector<Line> m_lines;
};
