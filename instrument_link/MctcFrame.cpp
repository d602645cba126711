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
    const quint32 low = sum & 0xFF;
    const char text[2] = {digits[low >> 4], digits[low & 0x0F]};
    return QByteArray(text, 2);
}

QByteArray frame(const QByteArrayList& fields, bool lower)
{
    const QByteArray body = fields.join(ETB);
    return STX + body + checksum(body, lower) + ETX;
}

QByteArrayList splitFields(const QByteArray& body)
{
    QByteArrayList fields;
    QByteArray current;
    for (char c : body) {
        if (c == ETB || c == CR) {
            fields.append(current);
            current.clear();
        } else if (c != LF) {
            current.append(c);
        }
    }
    fields.append(current);
    return fields;
}

} // namespace mctc
