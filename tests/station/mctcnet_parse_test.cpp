/*
 * Tests the parsing helpers for vehicle data. Eight-digit date text is converted to and from
 * TDateTime day numbers. Vehicle type, category and weight class are mapped to a species name, a
 * short species code and a wheel count. The date checks are repeated under another locale to show
 * the conversions do not depend on it.
 */
#include "MctcNetParse.h"
#include "Preconditions.h"

#include <clocale>
#include <gtest/gtest.h>

TEST(MctcNetParse, DateFromText)
{
    struct Case { const char* text; TDateTime value; };
    // Only eight plain digits forming a real calendar date are read, such as 29 February 2012.
    // Anything else gives 0, including 31 February, a blank or sign in place of a digit, and year
    // 0000. Day numbers count from 30121899 as day 0.
    const Case cases[] = {
        {"31122013", 41639}, {"01032013", 41334}, {"29022012", 40968},
        {"31022013", 0},     {"3112201", 0},      {"311220133", 0},
        {"", 0},             {"abcdefgh", 0},     {"00002013", 0},
        {"31129999", 2958465}, {"01010000", 0},   {" 1122013", 0},
        {"+1122013", 0},     {"3112-013", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DATA_DA_STRINGA(c.text), c.value) << c.text;
}

TEST(MctcNetParse, DateReadingIgnoresTheLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // setlocale with a null argument only asks for the current setting. Its result is copied
    // because a later setlocale call may overwrite the string it points to.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8") && !std::setlocale(LC_ALL, "en_US.UTF-8"))
        GTEST_SKIP_UNLESS_REQUIRED("no other locale installed (scripts/install-deps makes it_IT.UTF-8)");
    EXPECT_EQ(DATA_DA_STRINGA("05032013"), 41338);
    EXPECT_EQ(STRINGA_DA_DATA(41338), "05032013");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(MctcNetParse, TextFromDate)
{
    EXPECT_EQ(STRINGA_DA_DATA(41334), "01032013");
    EXPECT_EQ(STRINGA_DA_DATA(0), "30121899");
    // The day fraction is dropped: 41334.75 is 18:00 on the same day as 41334.
    EXPECT_EQ(STRINGA_DA_DATA(41334.75), "01032013");
    // Before the zero date the time of day must not move the day.
    const TDateTime morning = dateTimeValue(QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // Before day 0 the time is added in the negative direction: 29 December 1899 at 06:00 is -1 -
    // 0.25 = -1.25. Only cutting the fraction toward zero gives day -1; rounding down would give
    // 28 December.
    EXPECT_DOUBLE_EQ(morning, -1.25);
    EXPECT_EQ(STRINGA_DA_DATA(morning), "29121899");
    EXPECT_DOUBLE_EQ(dateTimeValue(QDateTime(QDate(2013, 3, 1), QTime(18, 0))), 41334.75);
}

TEST(MctcNetParse, SpeciesCode)
{
    // Only exact upper-case names map; AUTOCARRO maps to itself, and lower case or empty gives
    // empty.
    EXPECT_EQ(SIGLA_SPECIE("AUTOVETTURA"), "AUTO");
    EXPECT_EQ(SIGLA_SPECIE("AUTOCARRO"), "AUTOCARRO");
    EXPECT_EQ(SIGLA_SPECIE("CICLOMOTORE"), "MOTO");
    EXPECT_EQ(SIGLA_SPECIE("MOTOCICLO"), "MOTO");
    EXPECT_EQ(SIGLA_SPECIE("autovettura"), "");
    EXPECT_EQ(SIGLA_SPECIE(""), "");
}

TEST(MctcNetParse, SpeciesFromDescription)
{
    struct Case { const char* peso; const char* tipo; const char* specie; };
    // L-category types, matched without case and allowing a suffix, give MOTOCICLO or CICLOMOTORE
    // whatever the weight, as do QUADRICICLO and TRICICLO. AUTOVETTURA stays AUTOVETTURA when
    // LEGGERO, becomes AUTOCARRO when PESANTE, and gives empty with no weight.
    const Case cases[] = {
        {"PESANTE", "QUADRICICLO", "MOTOCICLO"},  {"", "TRICICLO", "MOTOCICLO"},
        {"LEGGERO", "l4e-A", "MOTOCICLO"},        {"", "L7E", "MOTOCICLO"},
        {"PESANTE", "CICLOMOTORE", "CICLOMOTORE"}, {"LEGGERO", "l6eB", "CICLOMOTORE"},
        {"", "L1E", "CICLOMOTORE"},              {"LEGGERO", "AUTOVETTURA", "AUTOVETTURA"},
        {"PESANTE", "AUTOVETTURA", "AUTOCARRO"},  {"", "AUTOVETTURA", ""},
        {"leggero", "M1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SPECIE_DA_TIPO(c.peso, c.tipo), c.specie) << c.peso << " " << c.tipo;
}

TEST(MctcNetParse, SpeciesFromCategory)
{
    struct Case { const char* peso; const char* categoria; const char* specie; };
    // Categories are matched without case. L5E and L7E give MOTOCICLO and L2E gives CICLOMOTORE
    // whatever the weight. M1 gives AUTOVETTURA even with a lower-case pesante, and N1 gives
    // AUTOCARRO with no weight. An unknown or empty category gives empty.
    const Case cases[] = {
        {"PESANTE", "L5E", "MOTOCICLO"}, {"", "l7e", "MOTOCICLO"},   {"", "L2E", "CICLOMOTORE"},
        {"", "M1", "AUTOVETTURA"},       {"PESANTE", "M2", "AUTOCARRO"}, {"pesante", "m1", "AUTOVETTURA"},
        {"", "N1", "AUTOCARRO"},         {"LEGGERO", "o2", "AUTOVETTURA"}, {"PESANTE", "O4", "AUTOCARRO"},
        {"LEGGERO", "X1", ""},           {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SPECIE_DA_CATEGORIA(c.peso, c.categoria), c.specie) << c.peso << " " << c.categoria;
}

TEST(MctcNetParse, Wheels)
{
    struct Case { const char* categoria; int ruote; };
    // L1E and L3E have 2 wheels, L2E, L4E and L5E have 3, and L6E and L7E have 4, matched without
    // case. M1, N3 and even an empty category give 4.
    const Case cases[] = {{"L1E", 2}, {"l3e", 2}, {"L2E", 3}, {"L4E", 3}, {"l5e", 3},
                          {"L6E", 4}, {"L7E", 4}, {"M1", 4},  {"N3", 4},  {"", 4}};
    for (const Case& c : cases)
        EXPECT_EQ(NUMERO_RUOTE(c.categoria), c.ruote) << c.categoria;
}
