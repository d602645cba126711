/*
 * Checks looks::pixelFont both ways. Given a family, it returns a font of that family with the
 * asked weight. Given a base font, it resizes it while keeping its family and italic style, but
 * without a bold argument the result is not bold.
 */
#include "Looks.h"

#include <gtest/gtest.h>

namespace {

struct PixelCase {
    double asked;
    int pixels;
};

class PixelFontTest : public testing::TestWithParam<PixelCase> {};

// Qt keeps whole pixels only and refuses 0: a fractional size is rounded
// half away from zero, and nothing goes below 1 px.
TEST_P(PixelFontTest, RoundsToWholePixelsOfAtLeastOne)
{
    const PixelCase& c = GetParam();
    const QFont font = looks::pixelFont(looks::verdana, c.asked, true);
    EXPECT_EQ(font.pixelSize(), c.pixels) << c.asked;
    EXPECT_EQ(font.family(), QStringLiteral("Verdana"));
    EXPECT_TRUE(font.bold());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PixelFontTest,
                         testing::Values(PixelCase{12, 12}, PixelCase{26.5, 27}, PixelCase{26.49, 26},
                                         PixelCase{10.6, 11}, PixelCase{0.4, 1}, PixelCase{0, 1},
                                         PixelCase{-3, 1}));

TEST(PixelFont, ResizesABaseFontKeepingItsFamilyAndStyle)
{
    QFont base(QStringLiteral("Tahoma"));
    base.setPixelSize(40);
    base.setItalic(true);
    base.setBold(true);
    // No bold argument is given, so the result is not bold although the base was, while italic
    // stays.
    const QFont font = looks::pixelFont(base, 13.2);
    EXPECT_EQ(font.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(font.bold());
}

} // namespace
