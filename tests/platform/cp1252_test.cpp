/*
 * Checks the Windows-1252 conversion both ways. Every byte survives a round trip, and bytes 0x80
 * to 0x9F map to their own characters rather than to Latin-1. Empty input gives an empty but
 * non-null string.
 */
#include "Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, RoundTripsEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(cp1252::fromUnicode(cp1252::toUnicode(all)), all);
}

TEST(Cp1252, HighRangeIsNotLatin1)
{
    EXPECT_EQ(cp1252::toUnicode("\x80\x99"), QString::fromUtf8("€™"));
    EXPECT_EQ(cp1252::fromUnicode(QString::fromUtf8("€àß")), QByteArray("\x80\xE0\xDF"));
    // A character outside the code page is written as a single question mark.
    EXPECT_EQ(cp1252::fromUnicode(QString::fromUtf8("Ω")), QByteArray("?"));
}

TEST(Cp1252, NoBytesGiveAnEmptyTextNeverANullOne)
{
    EXPECT_FALSE(cp1252::toUnicode(QByteArray()).isNull());
    EXPECT_EQ(cp1252::toUnicode(QByteArray()), QString(""));
}
