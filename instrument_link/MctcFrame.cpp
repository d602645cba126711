/*
 * Builds and splits MCTC-Net frames: frame joins the fields with ETB and adds a two-character
 * checksum of that body, and splitFields cuts a received body back into fields.
 */
#include "MctcFrame.h"

namespace mctc {

QByteArray Int_a_Hex(quint32 value)
{
    return QByteArray::number(value, 16).toUpper();
}

QByteArray checksum(const QByteArray& body, bool lower)
{
    quint32 sum = 0;
    for (char c : body)
        sum += static_cast<unsigned char>(c);
    const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    // Only the low byte of the sum counts: a sum of 0x1A3 gives "A3".
    const quint32 low = sum & 0xFF;
    const char text[2] = {digits[low >> 4], digits[low & 0x0F]};
    return QByteArray(text, 2);
}

QByteArray frame(const QByteArrayList& fields, bool lower)
{
    const QByteArray body = fields.join(ETB);
    QByteArray out;
    // The four extra bytes are STX, the two checksum characters and ETX.
    out.reserve(body.size() + 4);
    return out.append(STX).append(body).append(checksum(body, lower)).append(ETX);
}

QByteArrayList splitFields(const QByteArray& body)
{
    QByteArrayList fields;
    QByteArray withoutLf;   // the field so far, when an LF has been dropped from it
    qsizetype start = 0;
    for (qsizetype i = 0; i <= body.size(); ++i) {
        // Past the end counts as an ETB, so the last field is always closed; an empty body gives
        // one empty field.
        const char c = i < body.size() ? body[i] : ETB;
        if (c != ETB && c != CR && c != LF)
            continue;
        const QByteArray piece(body.constData() + start, i - start);
        start = i + 1;
        // An LF only drops out, so "AB", LF, "C" gives the single field "ABC".
        if (c == LF) {
            withoutLf += piece;
            continue;
        }
        fields.append(withoutLf.isEmpty() ? piece : withoutLf + piece);
        withoutLf.clear();
    }
    return fields;
}

} // namespace mctc
