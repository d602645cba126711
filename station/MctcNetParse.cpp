/*
 * Converts between eight-digit ddmmyyyy texts and TDateTime values. It also maps weight, type and
 * category texts to species names, short species labels and wheel counts. Category and type codes
 * are matched on their first three letters without case; species names are compared exactly.
 */
#include "MctcNetParse.h"

namespace {

QString prefix3(const QString& text)
{
    // A text shorter than three characters gives a shorter prefix, which matches no three-letter
    // code.
    return text.left(3).toUpper();
}

bool prefixIn(const QString& text, std::initializer_list<const char*> prefixes)
{
    const QString p = prefix3(text);
    for (const char* candidate : prefixes)
        if (p == QLatin1String(candidate))
            return true;
    return false;
}

int digits(const QString& text, int from, int count)
{
    // Digits are not checked here; the caller has already checked every character.
    int value = 0;
    for (int i = from; i < from + count; ++i)
        value = value * 10 + (text[i].unicode() - '0');
    return value;
}

} // namespace

TDateTime DATA_DA_STRINGA(const QString& text)
{
    if (text.size() != 8)
        return 0;
    for (QChar c : text)
        if (c < '0' || c > '9')
            return 0;
    // Characters 0-1 are the day, 2-3 the month and 4-7 the year. A day the month lacks, or month
    // 13, makes the date invalid and gives 0.
    const QDate date(digits(text, 4, 4), digits(text, 2, 2), digits(text, 0, 2));
    return date.isValid() ? dateValue(date) : 0;
}

QString STRINGA_DA_DATA(TDateTime date)
{
    const QDate d = dateOf(date);
    auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, '0'); };
    // Each part is zero-padded, which for four-digit years gives the form DATA_DA_STRINGA accepts.
    return pad(d.day(), 2) + pad(d.month(), 2) + pad(d.year(), 4);
}

QString SIGLA_SPECIE(const QString& specie)
{
    if (specie == QLatin1String("AUTOVETTURA"))
        return QStringLiteral("AUTO");
    if (specie == QLatin1String("AUTOCARRO"))
        return QStringLiteral("AUTOCARRO");
    if (specie == QLatin1String("CICLOMOTORE") || specie == QLatin1String("MOTOCICLO"))
        return QStringLiteral("MOTO");
    return QString();
}

QString SPECIE_DA_TIPO(const QString& peso, const QString& tipo)
{
    // Named types win over the L codes, and the weight is used only when neither matches.
    if (tipo == QLatin1String("QUADRICICLO") || tipo == QLatin1String("TRICICLO")
        || tipo == QLatin1String("MOTOCICLO"))
        return QStringLiteral("MOTOCICLO");
    if (prefixIn(tipo, {"L3E", "L4E", "L5E", "L7E"}))
        return QStringLiteral("MOTOCICLO");
    if (tipo == QLatin1String("CICLOMOTORE") || prefixIn(tipo, {"L1E", "L2E", "L6E"}))
        return QStringLiteral("CICLOMOTORE");
    if (peso == QLatin1String("LEGGERO"))
        return QStringLiteral("AUTOVETTURA");
    if (peso == QLatin1String("PESANTE"))
        return QStringLiteral("AUTOCARRO");
    return QString();
}

QString SPECIE_DA_CATEGORIA(const QString& peso, const QString& categoria)
{
    if (prefixIn(categoria, {"L3E", "L4E", "L5E", "L7E"}))
        return QStringLiteral("MOTOCICLO");
    if (prefixIn(categoria, {"L1E", "L2E", "L6E"}))
        return QStringLiteral("CICLOMOTORE");
    const QString first = categoria.left(1).toUpper();
    // For M categories only PESANTE gives AUTOCARRO, while for N and O only LEGGERO gives
    // AUTOVETTURA, so an empty weight splits them differently.
    if (first == QLatin1String("M"))
        return peso == QLatin1String("PESANTE") ? QStringLiteral("AUTOCARRO") : QStringLiteral("AUTOVETTURA");
    if (first == QLatin1String("N") || first == QLatin1String("O"))
        return peso == QLatin1String("LEGGERO") ? QStringLiteral("AUTOVETTURA") : QStringLiteral("AUTOCARRO");
    return QString();
}

quint8 NUMERO_RUOTE(const QString& categoria)
{
    if (prefixIn(categoria, {"L1E", "L3E"}))
        return 2;
    if (prefixIn(categoria, {"L2E", "L4E", "L5E"}))
        return 3;
    // Any other category, empty included, counts as four wheels.
    return 4;
}
