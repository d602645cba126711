#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The MCTC-Net frame: STX, fields separated by ETB, two checksum characters, ETX.
namespace mctc {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char NAK = 0x15;
constexpr char ETB = 0x17;
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;

// Hexadecimal, upper case, no leading zeros, at least one digit.
QByteArray Int_a_Hex(quint32 value);

// The two checksum characters of the bytes between STX and the checksum:
// the low byte of their sum, upper case or, with lower, lower case.
QByteArray checksum(const QByteArray& body, bool lower);

// STX + fields joined by ETB + checksum + ETX.
QByteArray frame(const QByteArrayList& fields, bool lower = false);

// The fields of the bytes between STX and the checksum: ETB and CR end a
// field, LF is dropped. Always at least one field.
QByteArrayList splitFields(const QByteArray& body);

} // namespace mctc
