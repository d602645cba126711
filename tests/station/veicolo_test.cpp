/*
 * Checks the layout of the VEICOLO record through forEachField, which visits each field with its
 * name in declaration order. The static_asserts pin some field types. The tests check that there
 * are 120 distinct names with spot-checked positions, that a fresh card is empty or zero, and that
 * equality notices a change to any single field. FillEveryField supplies a non-default value for
 * each kind of field.
 */
#include "Veicolo.h"

#include <gtest/gtest.h>

#include <QSet>

#include <type_traits>

namespace {

// A change to one of these types breaks the build rather than a test run.
static_assert(std::is_same_v<decltype(VEICOLO::NSCARICHI), quint8>);
static_assert(std::is_same_v<decltype(VEICOLO::GIRIMOTOREDB), quint16>);
static_assert(std::is_same_v<decltype(VEICOLO::CILINDRATA), qint32>);
static_assert(std::is_same_v<decltype(VEICOLO::DATAPRIMAIMM), TDateTime>);

// Gives every field a value of its own, different from a fresh card's.
struct FillEveryField {
    // Numbers take the seed, strings get it as a suffix, and bools are true for an odd seed. With
    // seed 1, every kind of field differs from a fresh card.
    int seed;
    template <class T>
    void operator()(const char* name, T& field) const
    {
        if constexpr (std::is_same_v<T, QString>)
            field = QString("%1-%2").arg(name).arg(seed);
        else if constexpr (std::is_same_v<T, bool>)
            field = seed % 2 == 1;
        else
            field = T(seed);
    }
};

TEST(Veicolo, HasTheFieldsInTheirOrder)
{
    QStringList names;
    VEICOLO().forEachField([&](const char* name, const auto&) { names << name; });
    // ASSERT stops the test before names is indexed. The set size of 120 proves there are no
    // duplicate names.
    ASSERT_EQ(names.size(), 120);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 120);

    const std::pair<int, const char*> positions[] = {
        {1, "INTESTATARIO"}, {10, "TARGA"},       {21, "DATAPRIMAIMM"},
        {42, "NSCARICHI"},   {48, "LIMITEK"},     {71, "OPERATORE"},
        {80, "VEICOLOCATALITICO"}, {90, "LIMITATOREGIRIVEICOLOFERMO"},
        {97, "SogliaEffServizio"}, {120, "LimiteSpessoreBattistrada"}};
    // Positions are 1-based, hence the subtraction.
    for (const auto& [position, name] : positions)
        EXPECT_EQ(names[position - 1], name) << "field " << position;
}

TEST(Veicolo, FreshCardIsEmpty)
{
    const VEICOLO card;
    card.forEachField([](const char* name, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, QString>)
            EXPECT_TRUE(field.isEmpty()) << name;
        else if constexpr (std::is_same_v<T, bool>)
            EXPECT_FALSE(field) << name;
        else
            EXPECT_EQ(field, T(0)) << name;
    });
    // A zero date-time corresponds to 30 December 1899.
    EXPECT_EQ(dateOf(card.DATAPRIMAIMM), QDate(1899, 12, 30));
}

TEST(Veicolo, EqualityLooksAtEveryField)
{
    const VEICOLO fresh;
    int fields = 0;
    VEICOLO().forEachField([&](const char*, const auto&) { ++fields; });
    // For index i, only the i-th visited field is filled. For example, i = 0 changes INTESTATARIO
    // alone. An operator== that skipped a field would fail here, reported as "field i + 1".
    for (int i = 0; i < fields; ++i) {
        VEICOLO changed;
        int at = 0;
        changed.forEachField([&](const char* name, auto& field) {
            if (at++ == i)
                FillEveryField{1}(name, field);
        });
        EXPECT_NE(changed, fresh) << "field " << i + 1;
    }
}

} // namespace
