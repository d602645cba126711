/*
 * Checks FormatFloat with masks made of "#", "0" and at most one point, and the two integer
 * readers. FormatFloat rounds decimal halves away from zero, never prints "-0", writes NAN and
 * INF, refuses any other mask with std::invalid_argument, and ignores the process locale. The
 * integer readers accept leading blanks, an optional sign and digits within int range. StrToInt
 * throws EConvertError with a fixed message where tryStrToInt gives no value.
 */
#include "NumberText.h"
#include "Preconditions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

struct MaskCase {
    const char* mask;
    double value;
    const char* text;
};

class FormatFloatTest : public testing::TestWithParam<MaskCase> {};

TEST_P(FormatFloatTest, WritesTheValueThroughItsMask)
{
    const MaskCase& c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromLatin1(c.mask), c.value), QString::fromLatin1(c.text))
        << c.mask << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, FormatFloatTest,
    testing::Values(
        // One decimal, at least one integer digit.
        MaskCase{"#0.0", 3, "3.0"}, MaskCase{"#0.0", 2.5, "2.5"}, MaskCase{"#0.0", 0.04, "0.0"},
        MaskCase{"#0.0", 1234.56, "1234.6"},
        // Decimal halves go away from zero, also where the binary value lies just below.
        MaskCase{"#0.0", 1.25, "1.3"}, MaskCase{"#0.00", 0.125, "0.13"}, MaskCase{"#0.00", 0.456, "0.46"},
        MaskCase{"#0.00", 2.675, "2.68"}, MaskCase{"#0.00", 1.005, "1.01"}, MaskCase{"#0", 2.5, "3"},
        MaskCase{"#0", 0.5, "1"}, MaskCase{"#0.0", -1.25, "-1.3"},
        // Rounding carries into a new integer digit.
        MaskCase{"#0.00", 9.999, "10.00"}, MaskCase{"#0", 99.5, "100"},
        // Fixed integer digits.
        MaskCase{"0000", 853, "0853"}, MaskCase{"0000", 0, "0000"}, MaskCase{"0000", 12345, "12345"},
        MaskCase{"00.0", 5.26, "05.3"}, MaskCase{"00.0", 85.3, "85.3"}, MaskCase{"0", 104.6, "105"},
        // Optional decimals.
        MaskCase{"0.#", 2.5, "2.5"}, MaskCase{"0.#", 2, "2"}, MaskCase{"0.0#", 2.5, "2.5"},
        MaskCase{"0.0#", 2.504, "2.5"}, MaskCase{"0.0#", 2.505, "2.51"},
        // Never "-0".
        MaskCase{"#0", -0.4, "0"}, MaskCase{"#0.00", -0.001, "0.00"},
        // Far from the usual range.
        MaskCase{"#0.00", 1e-20, "0.00"}, MaskCase{"#0", 1e15, "1000000000000000"},
        MaskCase{"#0.0", std::numeric_limits<double>::quiet_NaN(), "NAN"},
        MaskCase{"#0", -std::numeric_limits<double>::infinity(), "-INF"}));

TEST(FormatFloat, RefusesOtherMasks)
{
    // An empty mask, grouping commas, a second point, a percent sign and a letter are all refused.
    for (const char* mask : {"", "#,##0.00", "0.0.0", "0%", "x0"})
        EXPECT_THROW(FormatFloat(QString::fromLatin1(mask), 1), std::invalid_argument) << mask;
}

TEST(FormatFloat, IgnoresTheProcessLocale)
{
    // The process locale of an Italian station writes "2,5" with printf.
    const char* italian = std::setlocale(LC_NUMERIC, "it_IT.UTF-8");
    EXPECT_EQ(FormatFloat(QStringLiteral("#0.0"), 2.5), QStringLiteral("2.5"));
    // The C locale is restored before a possible skip, so later tests do not run under the Italian
    // one.
    std::setlocale(LC_NUMERIC, "C");
    // setlocale returns null when it_IT.UTF-8 is missing, and the check above then ran under the C
    // locale only.
    if (!italian)
        GTEST_SKIP_UNLESS_REQUIRED(
            "no Italian locale here (scripts/install-deps makes it_IT.UTF-8); checked in the C locale only");
}

struct IntCase {
    const char* text;
    std::optional<int> value;
};

class StrToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ReadsOnlyWholeNumbers)
{
    const IntCase& c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    // Each text goes through both readers: tryStrToInt gives an optional, while StrToInt gives the
    // value or throws.
    EXPECT_EQ(tryStrToInt(text), c.value) << c.text;
    if (c.value) {
        EXPECT_EQ(StrToInt(text), *c.value);
    } else {
        try {
            StrToInt(text);
            ADD_FAILURE() << c.text << " was read";
        } catch (const EConvertError& e) {
            // The message quotes the text exactly as given, so "1500 " gives '1500 ' is not a
            // valid integer value.
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
    }
}

// Leading blanks and a plus sign are accepted. Trailing blanks, points, commas, exponents, a lone
// sign, empty text and 2147483648 are refused. -2147483648 is read because it is exactly the int
// minimum.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    testing::Values(IntCase{"1500", 1500}, IntCase{"0", 0}, IntCase{"0850", 850}, IntCase{"  12", 12},
                    IntCase{"-7", -7}, IntCase{"+7", 7}, IntCase{"2147483647", 2147483647},
                    IntCase{"-2147483648", std::numeric_limits<int>::min()}, IntCase{"2147483648", std::nullopt},
                    IntCase{"99999999999999999999", std::nullopt}, IntCase{"15x0", std::nullopt},
                    IntCase{"1500 ", std::nullopt}, IntCase{"1.5", std::nullopt}, IntCase{"85,5", std::nullopt},
                    IntCase{"", std::nullopt}, IntCase{"-", std::nullopt}, IntCase{" ", std::nullopt},
                    IntCase{"1e3", std::nullopt}));

} // namespace
