/*
 * Loads the three command tables for versions 100, 200 and 210 through Carica_Tabelle_Comandi and
 * checks their shape: the equipment kind in each slot, the number of entries, the order of names,
 * how fields are typed and encrypted, chosen entries field by field, that each load is
 * independent, and the first and last name lookups. Every index is 1-based: kind slots 1 to 9,
 * with only 1 to 6 filled; entries 1 to NTOTCOMANDI; fields 1 to DIM. Each test builds its own
 * Sets, so it starts from freshly loaded tables.
 */
#include "CommandTables.h"

#include <gtest/gtest.h>

namespace {

// Holds one load of all three versions for the duration of a test.
struct Sets {
    TTOTLISTACOMANDI v100, v200, v210;
    Sets() { Carica_Tabelle_Comandi(v100, v200, v210); }

    const TTOTLISTACOMANDI& set(int versione) const
    {
        // Any version other than 100 or 200 falls through to v210, so set(999) returns the 210
        // tables.
        return versione == 100 ? v100 : versione == 200 ? v200 : v210;
    }
    const COMANDI& comando(int versione, int kind, int entry) const
    {
        // Indexes by kind slot, then by entry. Both are 1-based, like the tables.
        return set(versione)[kind].LISTACOMANDI[entry];
    }
};

// kinds[k - 1] is the name expected in slot k, because this array starts at 0 and the slots start
// at 1.
const char* const kinds[] = {"GAS", "OPA", "RPM", "FON", "FAR", "VEL"};

// Returns the names of entries 1 to NTOTCOMANDI in table order. Unnamed entries are kept as empty
// names, so the count still matches NTOTCOMANDI.
QList<QByteArray> nomi(const TOTCOMANDI& tot)
{
    QList<QByteArray> out;
    for (int i = 1; i <= tot.NTOTCOMANDI; ++i)
        out << tot.LISTACOMANDI[i].NOME;
    return out;
}

// Returns the highest index from 1 to FORMATO.size() whose TIPO is set, not the number of typed
// fields. An entry with no typed field gives 0, which the empty entries rely on to match DIM 0.
int numeroCampi(const COMANDI& c)
{
    int n = 0;
    for (int k = 1; k <= c.FORMATO.size(); ++k)
        if (!c.FORMATO[k].TIPO.isEmpty())
            n = k;
    return n;
}

}  // namespace

TEST(CommandTables, KindsAndCountsPerVersion)
{
    const Sets s;
    // Counts are in slot order GAS, OPA, RPM, FON, FAR, VEL. They sum to 53 for 100, 63 for 200
    // and 68 for 210.
    const struct { int versione; int conteggi[6]; } casi[] = {
        {100, {13, 6, 11, 11, 9, 3}},
        {200, {13, 9, 8, 15, 6, 12}},
        {210, {14, 10, 9, 16, 7, 12}},
    };
    int totale = 0;
    for (const auto& c : casi) {
        for (int k = 1; k <= 6; ++k) {
            SCOPED_TRACE(testing::Message() << c.versione << " " << kinds[k - 1]);
            EXPECT_EQ(s.set(c.versione)[k].APPARECCHIATURA, kinds[k - 1]);
            EXPECT_EQ(s.set(c.versione)[k].NTOTCOMANDI, c.conteggi[k - 1]);
            totale += s.set(c.versione)[k].NTOTCOMANDI;
        }
        // Slots 7 to 9 exist in every version but must stay empty, with a count of 0.
        for (int k = 7; k <= 9; ++k) {
            EXPECT_TRUE(s.set(c.versione)[k].APPARECCHIATURA.isEmpty());
            EXPECT_EQ(s.set(c.versione)[k].NTOTCOMANDI, 0);
        }
    }
    // 53 + 63 + 68 = 184 entries over all three versions.
    EXPECT_EQ(totale, 184);
}

TEST(CommandTables, CommandOrderOfSomeKinds)
{
    const Sets s;
    // The order matters because primoComando and ultimoComando return positions.
    EXPECT_EQ(nomi(s.v200[2]), (QList<QByteArray>{"ID", "IC", "CC", "SB", "AZ", "AP", "ST", "VA", "TG"}));
    EXPECT_EQ(nomi(s.v100[2]), (QList<QByteArray>{"ID", "SB", "AZ", "AP", "ST", "VA"}));
    EXPECT_EQ(nomi(s.v100[3]), (QList<QByteArray>{"ID", "VA", "RU", "ST", "CI", "TE", "MO", "VE", "TG", "TO", "TP"}));
    // Version 100 GAS counts 13 entries, and the last three of them carry no name.
    EXPECT_EQ(nomi(s.v100[1]), (QList<QByteArray>{"ID", "SB", "AZ", "SC", "HC", "EH", "TT", "ET", "ST", "VA", "", "", ""}));
    // TG appears twice here, at 4 and at 12, which is what the lookup test counts on.
    EXPECT_EQ(nomi(s.v200[6]), (QList<QByteArray>{"ID", "VE", "SCC", "TG", "BR", "SR", "CM", "AM", "AV", "SV", "ST", "TG"}));
    EXPECT_EQ(nomi(s.v210[4]).last(), "VG");
}

// Every command describes exactly DIM fields, the header as three bare S fields;
// encrypted answers run from VETTOREIV to CRC32 with every field between encrypted.
TEST(CommandTables, EveryEntryIsConsistent)
{
    const Sets s;
    for (int versione : {100, 200, 210}) {
        for (int k = 1; k <= 6; ++k) {
            const TOTCOMANDI& tot = s.set(versione)[k];
            for (int i = 1; i <= tot.NTOTCOMANDI; ++i) {
                const COMANDI& c = tot.LISTACOMANDI[i];
                SCOPED_TRACE(testing::Message() << versione << " " << tot.APPARECCHIATURA.constData() << " "
                                                << c.NOME.constData());
                EXPECT_EQ(numeroCampi(c), c.DIM);
                // The header check is skipped for unnamed entries, which have DIM 0 and no fields.
                for (int f = 1; f <= 3 && !c.NOME.isEmpty(); ++f) {
                    EXPECT_EQ(c.FORMATO[f].TIPO, "S");
                    EXPECT_TRUE(c.FORMATO[f].NOME.isEmpty());
                    EXPECT_TRUE(c.FORMATO[f].FORMATO.isEmpty());
                }
                if (!c.CIFRATO) {
                    for (int f = 1; f <= c.DIM; ++f)
                        EXPECT_FALSE(c.FORMATO[f].CIFRATO);
                    continue;
                }
                // Encryption only appears from version 200 on. Field 4 carries the vector in
                // clear, and everything after it up to the closing CRC32 is encrypted.
                EXPECT_NE(versione, 100);
                EXPECT_EQ(c.FORMATO[4].NOME, "VETTOREIV");
                EXPECT_FALSE(c.FORMATO[4].CIFRATO);
                EXPECT_EQ(c.FORMATO[c.DIM].NOME, "CRC32");
                for (int f = 5; f <= c.DIM; ++f)
                    EXPECT_TRUE(c.FORMATO[f].CIFRATO);
            }
        }
    }
}

TEST(CommandTables, EmptyEntriesHoldNothing)
{
    const Sets s;
    // Version 100 GAS entries 11 and 13 and FAR entries 8 and 9 are the placeholder entries.
    for (const auto& [kind, entry] : {std::pair{1, 11}, {1, 13}, {5, 8}, {5, 9}}) {
        const COMANDI& c = s.comando(100, kind, entry);
        EXPECT_TRUE(c.NOME.isEmpty());
        EXPECT_EQ(c.DIM, 0);
        EXPECT_FALSE(c.CIFRATO);
        EXPECT_TRUE(c.FORMATO[1].TIPO.isEmpty());
    }
}

TEST(CommandTables, SpotEntriesAsTheProtocolGivesThem)
{
    const Sets s;

    // Besides DIM, an entry records DIM200. Here it is 11 against 15 for the same GAS VA.
    const COMANDI& gasVa = s.comando(100, 1, 10);
    EXPECT_EQ(gasVa.NOME, "VA");
    EXPECT_EQ(gasVa.DIM, 11);
    EXPECT_EQ(gasVa.DIM200, 15);
    EXPECT_EQ(gasVa.FORMATO[5].NOME, "COCORR");
    EXPECT_EQ(gasVa.FORMATO[5].TIPO, "N");
    EXPECT_EQ(gasVa.FORMATO[5].FORMATO, "0.000");
    EXPECT_EQ(s.comando(100, 3, 2).DIM200, 6);   // RPM VA
    EXPECT_EQ(s.comando(100, 3, 9).DIM200, 7);   // RPM TG

    // A byte field keeps its allowed values as Int variants. NUMVAL is 4 while three values are
    // listed.
    const DETTCOMANDO& stato2 = s.comando(100, 1, 9).FORMATO[5];
    EXPECT_EQ(stato2.NOME, "STATO2");
    EXPECT_EQ(stato2.TIPO, "B");
    EXPECT_EQ(stato2.NUMVAL, 4);
    EXPECT_EQ(stato2.VALSTR, (QVariantList{129, 130, 132}));
    EXPECT_EQ(stato2.VALSTR.first().typeId(), QMetaType::Int);

    // In 200 the NTEMPI field of OPA VA is a text field whose allowed values are QByteArray
    // variants.
    const COMANDI& opaVa200 = s.comando(200, 2, 8);
    EXPECT_TRUE(opaVa200.CIFRATO);
    EXPECT_EQ(opaVa200.DIM, 12);
    const DETTCOMANDO& ntempi = opaVa200.FORMATO[11];
    EXPECT_EQ(ntempi.NOME, "NTEMPI");
    EXPECT_EQ(ntempi.TIPO, "C");
    EXPECT_EQ(ntempi.VALSTR, (QVariantList{QByteArray("2T"), QByteArray("4T"), QByteArray("DIS")}));
    EXPECT_EQ(ntempi.VALSTR.first().typeId(), QMetaType::QByteArray);
    EXPECT_EQ(opaVa200.FORMATO[12].FORMATO, "EEEEEEEE");

    // The oddities kept as the protocol's tables hold them.
    const DETTCOMANDO& ntempiOpa210 = s.comando(210, 2, 8).FORMATO[11];
    // The same field in 210 is numeric, with NUMVAL 0, yet still lists three values.
    EXPECT_EQ(ntempiOpa210.TIPO, "N");
    EXPECT_EQ(ntempiOpa210.NUMVAL, 0);
    EXPECT_EQ(ntempiOpa210.VALSTR.size(), 3);
    const DETTCOMANDO& ntempiVx = s.comando(200, 3, 8).FORMATO[10];
    EXPECT_EQ(ntempiVx.VALSTR.last(), QVariant(QByteArray("")));
    EXPECT_EQ(ntempiVx.NUMVAL, 3);
    EXPECT_EQ(s.comando(200, 5, 2).FORMATO[5].NUMVAL, 5);   // FAR VA STATO, two values listed
    EXPECT_EQ(s.comando(210, 4, 11).FORMATO[7].NUMVAL, 3);  // FON CO TIPOPES, two values listed
    EXPECT_EQ(s.comando(210, 4, 11).FORMATO[10].TIPO, "N"); // its CRC32
    EXPECT_EQ(s.comando(200, 6, 4).FORMATO[5].FORMATO, "GGMMYYYY");
    EXPECT_EQ(s.comando(200, 6, 12).FORMATO[5].FORMATO, "ddmmyyyy");
    EXPECT_EQ(s.comando(200, 6, 11).FORMATO[5].FORMATO, "10######");

    // Fields carry their own DIM: 5 for the key id and 40 for the hash.
    const COMANDI& tg200 = s.comando(200, 1, 13);
    EXPECT_EQ(tg200.FORMATO[4].NOME, "IDCHIAVE");
    EXPECT_EQ(tg200.FORMATO[4].DIM, 5);
    EXPECT_EQ(tg200.FORMATO[7].NOME, "HASH");
    EXPECT_EQ(tg200.FORMATO[7].DIM, 40);

    const COMANDI& tg210 = s.comando(210, 2, 9);
    EXPECT_EQ(tg210.DIM, 8);
    EXPECT_EQ(tg210.FORMATO[7].NOME, "MODULOCHIAVE");
    EXPECT_EQ(tg210.FORMATO[7].DIM, 250);
    EXPECT_EQ(tg210.FORMATO[8].NOME, "ESPONENTECHIAVE");

    const COMANDI& fonId = s.comando(200, 4, 1);
    EXPECT_EQ(fonId.DIM, 15);
    EXPECT_EQ(fonId.FORMATO[15].NOME, "DATASCACAL");
    EXPECT_EQ(fonId.FORMATO[14].VALSTR, (QVariantList{QByteArray("1")}));
    EXPECT_EQ(s.comando(200, 3, 8).FORMATO[6].NOME, "TEMPOLIO");
}

TEST(CommandTables, EachCallHandsOutItsOwnCopy)
{
    // The second load must not see the change made to the first, so each call builds its own
    // tables.
    TTOTLISTACOMANDI a100, a200, a210, b100, b200, b210;
    Carica_Tabelle_Comandi(a100, a200, a210);
    a100[2].LISTACOMANDI[1].NOME = "XX";
    Carica_Tabelle_Comandi(b100, b200, b210);
    EXPECT_EQ(b100[2].LISTACOMANDI[1].NOME, "ID");
}

TEST(CommandTables, FirstAndLastMatchLookups)
{
    const Sets s;
    const TLISTACOMANDI& vel200 = s.v200[6].LISTACOMANDI;
    // Both lookups return the 1-based position of the first or last entry with exactly that name
    // among entries 1 to num, or 0 if there is none.
    EXPECT_EQ(primoComando(vel200, 12, "TG"), 4);
    EXPECT_EQ(ultimoComando(vel200, 12, "TG"), 12);
    EXPECT_EQ(primoComando(vel200, 12, "ID"), 1);
    EXPECT_EQ(ultimoComando(vel200, 12, "ID"), 1);
    // Only entries 1..num are searched; names compare exactly.
    EXPECT_EQ(ultimoComando(vel200, 11, "TG"), 4);
    EXPECT_EQ(primoComando(vel200, 3, "TG"), 0);
    EXPECT_EQ(primoComando(vel200, 12, "tg"), 0);
    EXPECT_EQ(primoComando(vel200, 12, "@VA"), 0);
    EXPECT_EQ(ultimoComando(vel200, 0, "ID"), 0);
    // A num beyond the count still gives 12, since no later entry is named TG.
    EXPECT_EQ(ultimoComando(vel200, 200, "TG"), 12);
}
