/*
 * Reads, queries, edits and writes an ini file as a list of lines, each kept as its raw bytes
 * together with the section it falls under, whether it is a header, and its key name. fromBytes
 * sets those fields once while parsing. Lookups go through findHeader, keyLineIndexes and findKey,
 * which compare names without case. Edits replace, insert or erase whole lines, and toBytes joins
 * the raw bytes again. The constructor's unreadable flag is state that every later save checks, so
 * such a file is never written.
 */
#include "IniFile.h"

#include "Cp1252.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniValueError::IniValueError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

IniFile::IniFile(const QString& path)
    : m_path(path)
{
    QFile file(path);
    if (!file.exists())
        return;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // isOpen() covers an open that failed; error() also catches a read that failed after the open
    // succeeded. In both cases m_exists stays false and m_lines stays empty.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        // Whatever this object would write back would replace a file it never read.
        m_unreadable = true;
        m_readError = file.errorString();
        return;
    }
    m_exists = true;
    // Parsing into a temporary and moving only its lines keeps the path and flags this constructor
    // set.
    IniFile parsed = fromBytes(bytes);
    m_lines = std::move(parsed.m_lines);
}

IniFile IniFile::fromBytes(const QByteArray& bytes)
{
    IniFile ini;
    QString section;
    // A value may be megabytes long: each line is copied once, and only its
    // text up to the first "=" or "]", which decides what the line is, is decoded.
    for (qsizetype start = 0; start < bytes.size();) {
        // A line ends at LF, and a CR just before it is dropped, so CR LF and bare LF files both
        // parse; the last line needs no line end. For the bytes "a=1\r\nb" the lines are "a=1" and
        // "b".
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        if (end > start && bytes[end - 1] == '\r')
            --end;
        Line line;
        line.raw = bytes.mid(start, end - start);
        start = next;
        // The later of the first "=" and the first "]" bounds the text that decides the line's
        // kind. For "[a=b]" that is the "]" at 4, so the line is a header named "a=b"; for "k=v]"
        // it is the "]" at 3, and the line is key "k". A line with neither is neither header nor
        // key.
        const qsizetype decisive = qMax(line.raw.indexOf('='), line.raw.indexOf(']'));
        const QString text = decisive < 0
            ? QString()
            : cp1252::toUnicode(QByteArray::fromRawData(line.raw.constData(), decisive + 1)).trimmed();
        // A header's name lies between the "[" and the first "]", trimmed. Every later line takes
        // this section until the next header.
        if (text.startsWith('[') && text.contains(']')) {
            section = text.mid(1, text.indexOf(']') - 1).trimmed();
            line.isHeader = true;
        } else if (!text.startsWith(';') && text.contains('=')) {
            line.key = text.left(text.indexOf('=')).trimmed();
        }
        line.section = section;
        ini.m_lines.push_back(std::move(line));
    }
    return ini;
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    for (const Line& line : m_lines) {
        // Every line gets CR LF, the last one too, so a file read without a final line end is
        // written with one.
        out += line.raw;
        out += "\r\n";
    }
    return out;
}

int IniFile::findHeader(const QString& section) const
{
    for (int i = 0; i < int(m_lines.size()); ++i)
        if (m_lines[i].isHeader && sameName(m_lines[i].section, section))
            return i;
    return -1;
}

std::vector<int> IniFile::keyLineIndexes(const QString& section) const
{
    // Only the first section of that name is read, as Windows does.
    std::vector<int> out;
    for (int i = findHeader(section) + 1; i < int(m_lines.size()) && !m_lines[i].isHeader; ++i)
        if (!m_lines[i].key.isEmpty() && sameName(m_lines[i].section, section))
            out.push_back(i);
    return out;
}

int IniFile::findKey(const QString& section, const QString& key) const
{
    // The first matching line in file order wins; a repeat of the key later in the section is not
    // read.
    for (int i : keyLineIndexes(section))
        if (sameName(m_lines[i].key, key))
            return i;
    return -1;
}

bool IniFile::hasSection(const QString& section) const
{
    return findHeader(section) >= 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line& line : m_lines)
        if (line.isHeader && !out.contains(line.section, Qt::CaseInsensitive))
            out << line.section;
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    for (int i : keyLineIndexes(section))
        if (!out.contains(m_lines[i].key, Qt::CaseInsensitive))
            out << m_lines[i].key;
    return out;
}

QByteArrayList IniFile::keyLines(const QString& section) const
{
    QByteArrayList out;
    for (int i : keyLineIndexes(section))
        out << m_lines[i].raw;
    return out;
}

QString IniFile::value(const QString& section, const QString& key, const QString& def) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return def;
    const QByteArray& raw = m_lines[i].raw;
    // The "=" is always there: a line gets a key only when its decoded text held one, so from is
    // at least 1.
    const qsizetype from = raw.indexOf('=') + 1;
    const QString value =
        cp1252::toUnicode(QByteArray::fromRawData(raw.constData() + from, raw.size() - from)).trimmed();
    // A pair of quotes around the value is not part of it.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

void IniFile::checkWritable(const QString& section, const QString& key, const QString& value) const
{
    // Each refused case would read back differently. A line break starts a new line, and a "]"
    // ends the header early. With a key holding "=", key "a=b" with value "c" is written as
    // "a=b=c" and reads back as key "a". A key starting with "[" or ";" reads as a header or a
    // comment.
    auto breaksLine = [](const QString& text) { return text.contains('\r') || text.contains('\n'); };
    const QString inFile = m_path.isEmpty() ? QString() : QStringLiteral(" nel file ") + m_path;
    if (breaksLine(section) || section.contains(']'))
        throw IniValueError(QStringLiteral("Impossibile scrivere la sezione \"%1\"%2: il nome della sezione non è valido.")
                                .arg(section, inFile));
    const QString name = key.trimmed();
    if (breaksLine(key) || name.isEmpty() || key.contains('=') || name.startsWith('[') || name.startsWith(';'))
        throw IniValueError(
            QStringLiteral("Impossibile scrivere la chiave \"%1\" della sezione \"%2\"%3: il nome della chiave non è valido.")
                .arg(key, section, inFile));
    if (breaksLine(value))
        throw IniValueError(
            QStringLiteral("Impossibile scrivere la chiave \"%1\" della sezione \"%2\"%3: il valore contiene un a capo.")
                .arg(key, section, inFile));
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // The check throws before any line is touched, so a refused value leaves the file's lines as
    // they were.
    checkWritable(section, key, value);
    const QByteArray raw = cp1252::fromUnicode(key + '=' + value);
    const int existing = findKey(section, key);
    if (existing >= 0) {
        // The key keeps the spelling the file gave it.
        m_lines[existing].raw = cp1252::fromUnicode(m_lines[existing].key + '=' + value);
        return;
    }
    Line line;
    line.raw = raw;
    line.section = section;
    line.key = key;
    const int header = findHeader(section);
    if (header < 0) {
        // A blank line separates the new section from a non-blank last line. It takes the section
        // of the line before it, so it stays part of that section.
        if (!m_lines.empty() && !m_lines.back().raw.trimmed().isEmpty())
            m_lines.push_back(Line{QByteArray(), m_lines.back().section, false, QString()});
        Line head;
        head.raw = cp1252::fromUnicode('[' + section + ']');
        head.section = section;
        head.isHeader = true;
        m_lines.push_back(head);
        m_lines.push_back(line);
        return;
    }
    // After the last non-blank line of the section.
    int insertAt = header + 1;
    // Trailing blank lines stay after the new key, so a blank separator before the next header
    // remains. In a section of only blank lines, the key goes right after the header.
    for (int i = header + 1; i < int(m_lines.size()) && !m_lines[i].isHeader; ++i)
        if (!m_lines[i].raw.trimmed().isEmpty())
            insertAt = i + 1;
    // The header's own spelling is stored, so the line belongs to the header it follows even when
    // the caller spelled the name in another case.
    line.section = m_lines[header].section;
    m_lines.insert(m_lines.begin() + insertAt, line);
}

void IniFile::removeKey(const QString& section, const QString& key)
{
    // Each pass erases one line, so every repeat of the key in the first section of that name
    // goes. Lines of the key in a later repeat of the section stay, since findKey reads only the
    // first.
    for (int i = findKey(section, key); i >= 0; i = findKey(section, key))
        m_lines.erase(m_lines.begin() + i);
}

void IniFile::removeSection(const QString& section)
{
    // Every section of the name goes, repeats included: each pass erases one header and the lines
    // up to the next header.
    for (int h = findHeader(section); h >= 0; h = findHeader(section)) {
        int end = h + 1;
        while (end < int(m_lines.size()) && !m_lines[end].isHeader)
            ++end;
        m_lines.erase(m_lines.begin() + h, m_lines.begin() + end);
    }
}

bool IniFile::save() const
{
    return saveAs(m_path);
}

bool IniFile::saveAs(const QString& path) const
{
    if (m_unreadable)
        return false;
    // QSaveFile writes to a temporary file and renames it only in commit(). Returning before
    // commit() discards the temporary and leaves the file at path untouched.
    QSaveFile file(path);
    // Unbuffered: a write that fails (a full disk) fails here, where commit()
    // would not see it, and the file in place stays as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = toBytes();
    // A short write counts as a failure too.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}
