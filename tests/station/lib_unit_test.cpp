/*
 * Tests the number readers and the log writer. VALORE_NUMERICO takes the leading number of a text
 * and gives 0 when there is none. plainDecimal accepts only a text that is one whole decimal
 * number. SCRIVI_FILE_LOG writes timestamped CR LF lines, stamped by whatever timebase is in use.
 */
#include "LibUnit.h"
#include "Preconditions.h"
#include "Timebase.h"

#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

namespace {

struct NumberCase { const char* text; double value; };

// Either a comma or a point is the decimal mark, and only the first counts, so 1.2.3 gives 1.2.
// Trailing text is ignored. An exponent is read only when complete, so 1e and 1e+ give 1. A
// leading hash, inf, nan and the overflowing 1e999 all give 0.
const NumberCase kNumbers[] = {
    {"", 0},       {"2,5", 2.5},   {"-1,25", -1.25}, {"  7", 7},    {".5", 0.5},
    {"5.", 5},     {"1e2", 100},   {"+3", 3},        {"abc", 0},    {"#5", 0},
    {"-", 0},      {"   ", 0},     {"inf", 0},       {"nan", 0},    {"1e999", 0},
    {"2.5 ", 2.5}, {"-3x", -3},    {"12x", 12},      {"1.2.3", 1.2}, {"1,5,2", 1.5},
    {"1e", 1},     {"1e+", 1},     {"2E-1", 0.2},    {".", 0},      {"-.5", -0.5},
};

} // namespace

TEST(ValoreNumerico, ReadsTheLeadingNumber)
{
    for (const NumberCase& c : kNumbers)
        EXPECT_DOUBLE_EQ(VALORE_NUMERICO(c.text), c.value) << c.text;
}

TEST(ValoreNumerico, IgnoresTheLocale)
{
    // setlocale changes the whole process, so the current locale is saved and put back at the end.
    // The comma-decimal locale makes the same table a test that parsing does not follow the
    // locale's decimal mark.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP_UNLESS_REQUIRED("no locale with a decimal comma installed (scripts/install-deps makes it_IT.UTF-8)");
    for (const NumberCase& c : kNumbers)
        EXPECT_DOUBLE_EQ(VALORE_NUMERICO(c.text), c.value) << c.text;
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(PlainDecimal, TakesOnlyAWholeNumber)
{
    const struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"80", 80},         {" 3 ", 3},         {"2,5", 2.5},        {"2.5", 2.5},          {"-1,25", -1.25},
        {"+3", 3},          {".5", 0.5},        {"5.", 5},           {"\t7\t", 7},          {"0", 0},
        {"3abc", {}},       {"8O", {}},         {"2.5.1", {}},       {"1,5,2", {}},         {"1e2", {}},
        {"1e400", {}},      {"nan", {}},        {"inf", {}},         {"", {}},              {"   ", {}},
        {"-", {}},          {".", {}},          {"#5", {}},          {"3 4", {}},           {"1" + std::string(400, '0'), {}},
    };
    // Unlike VALORE_NUMERICO, trailing text, an exponent, a second separator or an inner blank
    // makes it fail. Blanks and tabs around the number are allowed. The 401-digit value is
    // refused, like 1e400.
    for (const auto& c : cases) {
        const std::optional<double> read = plainDecimal(QString::fromStdString(c.text));
        EXPECT_EQ(read.has_value(), c.value.has_value()) << c.text;
        // The values are compared only when both sides hold one, so a has_value mismatch is
        // reported only once, by the line above.
        if (read && c.value) {
            EXPECT_DOUBLE_EQ(*read, *c.value) << c.text;
        }
    }
}

TEST(ScriviFileLog, FirstCallCreatesSecondAppends)
{
    QTemporaryDir dir;
    FakeTimebase clock;
    ScopedTimebase use(clock);
    SCRIVI_FILE_LOG(dir.path(), "KESTROVA.LOG", "primo");
    clock.advance(1000);
    SCRIVI_FILE_LOG(dir.path(), "KESTROVA.LOG", "secondo");
    QFile file(dir.filePath("KESTROVA.LOG"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("05/03/2013 14.07.09.5; primo\r\n"
                                         "05/03/2013 14.07.10.5; secondo\r\n"));
}

TEST(ScriviFileLog, AFailureKeepsTheMessageBeingLogged)
{
    QTemporaryDir dir;
    try {
        // Logging into a folder that does not exist raises EInOutError. The error keeps the
        // message being logged, starts what() with it, and carries the I/O error text separately.
        SCRIVI_FILE_LOG(dir.filePath("manca"), "KESTROVA.LOG", "Accesso negato al file");
        FAIL() << "no error raised";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.loggedMessage(), "Accesso negato al file");
        EXPECT_TRUE(QString::fromStdString(e.what()).startsWith("Accesso negato al file"));
        EXPECT_FALSE(e.ioError().isEmpty());
    }
}
