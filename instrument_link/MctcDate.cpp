/*
 * Reads whole numbers and ddmmyyyy dates as the instruments write them, and writes a date as
 * dd/MM/yyyy; the date reader takes each part through the number reader, so both follow one set of
 * rules.
 */
#include "MctcDate.h"

namespace {
int cifra(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    // A character that is no digit, or a digit beyond the base, gives -1: 'A' in base 10 is 10,
    // not below 10.
    return v < base ? v : -1;
}
}  // namespace

std::optional<int> leggiInteroMctc(const QByteArray& testo)
{
    int i = 0;
    const int n = int(testo.size());
    while (i < n && testo.at(i) == ' ')
        ++i;
    bool negativo = false;
    if (i < n && (testo.at(i) == '-' || testo.at(i) == '+'))
        negativo = testo.at(i++) == '-';
    int base = 10;
    if (i < n && (testo.at(i) == '$' || testo.at(i) == 'x' || testo.at(i) == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && testo.at(i) == '0' && (testo.at(i + 1) == 'x' || testo.at(i + 1) == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing left after the sign or prefix, as in "-" or "$", is no number.
    if (i >= n)
        return std::nullopt;
    qint64 valore = 0;
    for (; i < n; ++i) {
        const int c = cifra(testo.at(i), base);
        if (c < 0)
            return std::nullopt;
        valore = valore * base + c;
        // Stopping once past 2^32 keeps a long text from overflowing the 64-bit sum.
        if (valore > qint64(1) << 32)
            return std::nullopt;
    }
    // A minus sign allows one more, so "-2147483648" is read and "2147483648" is not.
    if (valore > 2147483647LL + (negativo ? 1 : 0))
        return std::nullopt;
    return int(negativo ? -valore : valore);
}

std::optional<QDate> leggiDataMctc(const QByteArray& testo)
{
    if (testo.size() != 8)
        return std::nullopt;
    const auto giorno = leggiInteroMctc(testo.mid(0, 2));
    const auto mese = leggiInteroMctc(testo.mid(2, 2));
    const auto anno = leggiInteroMctc(testo.mid(4, 4));
    if (!giorno || !mese || !anno)
        return std::nullopt;
    if (*giorno < 1 || *giorno > 31 || *mese < 1 || *mese > 12 || *anno < 1 || *anno > 9999)
        return std::nullopt;
    // The ranges pass "30022024", but the calendar check refuses it.
    if (!QDate::isValid(*anno, *mese, *giorno))
        return std::nullopt;
    return QDate(*anno, *mese, *giorno);
}

QByteArray dataFormatoBreve(const QDate& data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
}
