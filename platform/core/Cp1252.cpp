#include "Cp1252.h"

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned codes.
const char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

namespace cp1252 {

QString toUnicode(const QByteArray& bytes)
{
    // Latin-1 but for 0x80..0x9F; unassigned codes pass through as C1 controls.
    // Never a null text, even from no bytes.
    QString out = QString::fromLatin1(bytes.constData(), bytes.size());
    QChar* chars = nullptr;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) {
            if (!chars)
                chars = out.data();
            chars[i] = QChar(kHigh[b - 0x80]);
        }
    }
    return out;
}

QByteArray fromUnicode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            if (kHigh[i] == u) {
                mapped = char(0x80 + i);
                break;
            }
        }
        if (mapped == '?' && u >= 0x80 && u <= 0x9F)
            mapped = char(u);   // the unassigned codes come back as they went
        out.append(mapped);
    }
    return out;
}

} // namespace cp1252
