/*
 * Tests Verifica_Risposta, which checks an instrument's answer against the command table of its
 * kind and version, along with the helpers it rests on: the number mask, text-to-number
 * conversion, dates, times, integers, forbidden characters and the short date format. An answer is
 * a list of fields: the kind, "1", the command name, then the command's own fields from 4 on.
 * Verifica_Risposta returns true when the answer fails. It reports each problem through doErrore,
 * with type 99, or 21 for the NAK entry. Banco supplies the context and records what was reported.
 * Base holds one passing answer per command, and each Caso swaps a single field and names the one
 * message it expects.
 */
#include "FieldValidation.h"
#include "MctcDate.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The date taken as today is fixed, so the expiry and key-date cases do not depend on the clock.
// For example, 28022013 is already past it.
const QDate oggi(2013, 3, 5);

// One doErrore call, its text and its type. operator== and PrintTo let gtest compare and print
// vectors of these.
struct Errore {
    QByteArray testo;
    int tipo;
    bool operator==(const Errore& o) const { return testo == o.testo && tipo == o.tipo; }
};
void PrintTo(const Errore& e, std::ostream* os) { *os << "{\"" << e.testo.constData() << "\", " << e.tipo << "}"; }

// A link's working list of one kind and version, the checks' errors and the
// writes of VETTOREIV. Encrypted fields are "encrypted" as plain hexadecimal.
class Banco {
public:
    // Takes the list in slot 1 to 6 whose APPARECCHIATURA equals tipo. For a kind in no slot, such
    // as PFR, m_num stays 0.
    Banco(int versione, const QByteArray& tipo) : m_tipo(tipo)
    {
        TTOTLISTACOMANDI v100, v200, v210;
        Carica_Tabelle_Comandi(v100, v200, v210);
        const TTOTLISTACOMANDI& set = versione == 100 ? v100 : versione == 200 ? v200 : v210;
        for (int k = 1; k <= 6; ++k)
            if (set[k].APPARECCHIATURA == tipo) {
                m_lista = set[k].LISTACOMANDI;
                m_num = set[k].NTOTCOMANDI;
            }
    }

    // Points LISTACOMANDI at m_lista, so the Banco must outlive the context. doErrore and
    // scriviVettoreIV record into errori and vettori. decifraCampo undoes the hex encoding that
    // risposta applies.
    ContestoVerifica contesto(const QByteArray& comando)
    {
        ContestoVerifica c;
        c.VerificaComando = true;
        c.Strumento = m_tipo;
        c.FCOMANDO = comando;
        c.LISTACOMANDI = &m_lista;
        c.NumComandi = m_num;
        c.oggi = oggi;
        c.doErrore = [this](const QByteArray& t, quint8 tipo) { errori.push_back({t, tipo}); };
        c.scriviVettoreIV = [this](const QByteArray& v) { vettori << v; };
        c.decifraCampo = [](const QByteArray& v) { return QByteArray::fromHex(v); };
        return c;
    }

    // The answer to comando with the given fields from field 4 on, encrypting
    // the fields the table marks.
    QByteArrayList risposta(const QByteArray& comando, const QByteArrayList& dal4) const
    {
        // Fields 1 to 3 are the kind, "1" and the command.
        QByteArrayList campi{m_tipo, "1", comando};
        const int i = primoComando(m_lista, m_num, comando);
        for (int j = 0; j < dal4.size(); ++j) {
            const int k = j + 4;
            // Field k is encrypted only when the command is found and its entry has field k marked
            // CIFRATO. An encrypted "85.0" is sent as the uppercase hex "38352E30".
            const bool cifrato = i > 0 && m_lista[i].FORMATO.contains(k) && m_lista[i].FORMATO[k].CIFRATO;
            campi << (cifrato ? dal4.at(j).toHex().toUpper() : dal4.at(j));
        }
        return campi;
    }

    // Returns true when the answer fails.
    bool verifica(const QByteArray& comando, const QByteArrayList& dal4)
    {
        return Verifica_Risposta(contesto(comando), risposta(comando, dal4));
    }

    std::vector<Errore> errori;
    QByteArrayList vettori;
    TLISTACOMANDI m_lista;
    int m_num = 0;

private:
    QByteArray m_tipo;
};

// hash40 is 40 uppercase hex digits, the DIM of HASH. modulo172 is 170 'A' followed by "==", which
// makes 172 characters.
const QByteArray hash40 = "0123456789ABCDEF0123456789ABCDEF01234567";
const QByteArray modulo172 = QByteArray(170, 'A') + "==";

// Answers that pass, from field 4 on, per version, kind and command.
struct Base {
    int versione;
    const char* tipo;
    const char* comando;
    QByteArrayList dal4;
};
const std::vector<Base>& basi()
{
    // Built once and shared by all cases. For a field that accepts an empty value, these answers
    // may use one.
    static const std::vector<Base> b = {
        {100, "OPA", "ID", {"ACME", "OPA 9", "OM-123", "SN001", "31122013", "1.0", "100"}},
        {100, "OPA", "VA", {"12.34", "950", "12.34", "1500", "85.00"}},
        {100, "GAS", "ST", {"\x81", "\x82"}},
        {100, "GAS", "ET", {"R", "05032013", "1230"}},
        {100, "RPM", "VA", {"950"}},
        {100, "RPM", "TG", {"12345", "01012012", "OM-1", hash40}},
        {100, "FAR", "LX", {"1200"}},
        {200, "FON", "ID", {"ACME", "F1", "OM-9", "SN1", "31122013", "2.0", "200", "CAL", "C1", "SC1", "1", "31122013"}},
        {200, "FON", "VA", {"0A1B2C", "85.0", "R", "950", "4", "", "CRC"}},
        {200, "RPM", "VX", {"0A1B2C", "950", "85.0", "\x81", "A", "4", "4T", "CRC"}},
        {200, "GAS", "ST", {"0A1B2C", "\x81", "\x84", "CRC"}},
        {200, "VEL", "ST", {"0A1B2C", "\x81", "CRC"}},
        {210, "OPA", "TG", {"12345", "01012012", "OM-1", modulo172, "AQAB"}},
    };
    return b;
}

struct Caso {
    int versione;
    const char* tipo;
    const char* comando;
    int campo;          // 1-based field to replace; 0 to keep the answer as it is
    QByteArray valore;
    QByteArray atteso;  // the one message expected; empty when the answer passes
};

// Prints the value as hex, cut to its first 24 hex digits (12 bytes) plus its length in bytes, so
// long keys stay readable in test names.
void PrintTo(const Caso& c, std::ostream* os)
{
    // Long values are cut: the text names the test case.
    const QByteArray hex = c.valore.toHex();
    *os << c.versione << " " << c.tipo << " " << c.comando << " field " << c.campo << " = \""
        << (hex.size() > 24 ? hex.left(24) + "..(" + QByteArray::number(c.valore.size()) + " bytes)" : hex).constData()
        << "\"";
}

class FieldChecks : public testing::TestWithParam<Caso> {};

// Looks up the base answer by version, kind and command, then rebuilds the answer with the swapped
// field.
TEST_P(FieldChecks, PassOrFailWithItsMessage)
{
    const Caso& c = GetParam();
    const Base* base = nullptr;
    for (const Base& b : basi())
        if (b.versione == c.versione && QByteArray(b.tipo) == c.tipo && QByteArray(b.comando) == c.comando)
            base = &b;
    ASSERT_NE(base, nullptr);
    Banco banco(c.versione, c.tipo);
    QByteArrayList campi = banco.risposta(c.comando, base->dal4);
    if (c.campo > 0) {
        // A field from 4 on is swapped before risposta runs, so an encrypted field is sent as the
        // hex of the new value. Fields 1 to 3 are swapped afterwards and are sent exactly as
        // given.
        const QByteArrayList sostituito = banco.risposta(c.comando, [&] {
            QByteArrayList d = base->dal4;
            if (c.campo >= 4)
                d[c.campo - 4] = c.valore;
            return d;
        }());
        campi = sostituito;
        if (c.campo < 4)
            campi[c.campo - 1] = c.valore;
    }
    const bool fallita = Verifica_Risposta(banco.contesto(c.comando), campi);
    if (c.atteso.isEmpty()) {
        EXPECT_FALSE(fallita);
        // The streamed message is only evaluated when the expectation fails, which is when errori
        // holds something.
        EXPECT_TRUE(banco.errori.empty()) << banco.errori.front().testo.constData();
    } else {
        EXPECT_TRUE(fallita);
        // A failing case must report exactly one message, and its type must be 99.
        EXPECT_EQ(banco.errori, (std::vector<Errore>{{c.atteso, 99}}));
    }
}

// Each base answer must pass unchanged, since field 0 means nothing is swapped.
INSTANTIATE_TEST_SUITE_P(Valid, FieldChecks, testing::Values(
    Caso{100, "OPA", "ID", 0, "", ""},
    Caso{100, "OPA", "VA", 0, "", ""},
    Caso{100, "GAS", "ST", 0, "", ""},
    Caso{100, "GAS", "ET", 0, "", ""},
    Caso{100, "RPM", "VA", 0, "", ""},
    Caso{100, "RPM", "TG", 0, "", ""},
    Caso{100, "FAR", "LX", 0, "", ""},
    Caso{200, "FON", "ID", 0, "", ""},
    Caso{200, "FON", "VA", 0, "", ""},
    Caso{200, "RPM", "VX", 0, "", ""},
    Caso{200, "GAS", "ST", 0, "", ""},
    Caso{200, "VEL", "ST", 0, "", ""},
    Caso{210, "OPA", "TG", 0, "", ""}));

// A space or tab at either end of a value is reported with the field's name, and the header fields
// have no name, hence "()". A tab inside a value is a forbidden character, while a space inside
// one is accepted.
INSTANTIATE_TEST_SUITE_P(Blanks, FieldChecks, testing::Values(
    Caso{100, "OPA", "ID", 4, "ACME ", "(MARCA) PRESENZA SPAZIO NEL VALORE (ACME )"},
    Caso{100, "OPA", "ID", 4, "\tACME", "(MARCA) PRESENZA SPAZIO NEL VALORE (\tACME)"},
    Caso{100, "OPA", "ID", 4, "AC\tME", "PRESENZA CARATTERE NON CONSENTITO"},
    Caso{100, "OPA", "ID", 4, "AC ME", ""},
    Caso{100, "OPA", "ID", 1, "OPA ", "() PRESENZA SPAZIO NEL VALORE (OPA )"},
    Caso{100, "OPA", "ID", 2, QByteArray(51, '1'), "Campo () non conforme (" + QByteArray(51, '1') + ")"},
    Caso{100, "OPA", "VA", 4, " 12.34", "(MISURA) PRESENZA SPAZIO NEL VALORE ( 12.34)"},
    Caso{100, "GAS", "ST", 4, " ", "(STATO1) PRESENZA SPAZIO NEL VALORE ( )"},
    Caso{200, "RPM", "VX", 11, " x", ""}));   // CRC32 is never examined

// The integer part may not start with 0, and an empty value fails the "00.00" mask of OPA VA. RPM
// VA's MISURA still accepts an empty value.
INSTANTIATE_TEST_SUITE_P(Numbers, FieldChecks, testing::Values(
    Caso{100, "OPA", "VA", 4, "02.34", "Campo (MISURA) non conforme (02.34)"},
    Caso{100, "OPA", "VA", 4, "", "Campo (MISURA) non conforme ()"},
    Caso{100, "OPA", "VA", 5, "0950", "Campo (GIRIMOT) non conforme (0950)"},
    Caso{100, "RPM", "VA", 4, "", ""},
    Caso{100, "RPM", "VA", 4, "12345", "Campo (MISURA) non conforme (12345)"},
    Caso{200, "RPM", "VX", 6, "85", "Campo (TEMPOLIO) non conforme (85)"}));

// Byte fields are compared by value, and a refused value is shown in decimal: "\x90" gives 144.
// 0x88 is allowed for GAS STATO1 but not for STATO2. An empty STATO2 passes, and VEL ST accepts
// any byte, including 0xFF.
INSTANTIATE_TEST_SUITE_P(StatusBytes, FieldChecks, testing::Values(
    Caso{100, "GAS", "ST", 4, "\x88", ""},
    Caso{100, "GAS", "ST", 4, "\x90", "Campo (STATO1) non conforme (144)"},
    Caso{100, "GAS", "ST", 5, "\x88", "Campo (STATO2) non conforme (136)"},
    Caso{100, "GAS", "ST", 5, "", ""},
    Caso{100, "GAS", "ST", 4, "A", "Campo (STATO1) non conforme (65)"},
    Caso{200, "GAS", "ST", 6, "\x88", "Campo (STATO2) non conforme (136)"},
    Caso{200, "RPM", "VX", 7, "\x88", "Campo (ST) non conforme (136)"},
    Caso{200, "VEL", "ST", 5, "\xFF", ""},
    Caso{200, "VEL", "ST", 5, "", ""}));

// The comparison is case-sensitive: "D" passes as MODO, while "d" does not. Whether an empty value
// passes depends on the field: it passes for FON VA field 9 but not for ESITO or NTEMPI.
INSTANTIATE_TEST_SUITE_P(FixedTexts, FieldChecks, testing::Values(
    Caso{100, "GAS", "ET", 4, "E", ""},
    Caso{100, "GAS", "ET", 4, "X", "Campo (ESITO) non conforme (X)"},
    Caso{100, "GAS", "ET", 4, "", "Campo (ESITO) non conforme ()"},
    Caso{200, "FON", "VA", 9, "", ""},
    Caso{200, "FON", "VA", 9, "2T", ""},
    Caso{200, "RPM", "VX", 10, "", "Campo (NTEMPI) non conforme ()"},
    Caso{200, "RPM", "VX", 8, "D", ""},
    Caso{200, "RPM", "VX", 8, "d", "Campo (MODO) non conforme (d)"},
    Caso{200, "FON", "ID", 14, "2", "Campo (CLASSECAL) non conforme (2)"}));

// Dates are DDMMYYYY and must exist, so 29022012 passes (2012 is a leap year) and 32012013 does
// not. Times are HHMM with minutes up to 60: 2360 passes and 2400 fails. Extra digits are
// accepted, as in "123456".
INSTANTIATE_TEST_SUITE_P(DatesAndTimes, FieldChecks, testing::Values(
    Caso{100, "GAS", "ET", 5, "32012013", "Campo (DATA) non conforme (32012013)"},
    Caso{100, "GAS", "ET", 5, "2902201", "Campo (DATA) non conforme (2902201)"},
    Caso{100, "GAS", "ET", 5, "29022012", ""},
    Caso{100, "GAS", "ET", 5, "01011990", ""},   // only DATASCAD, DATASCACAL and DATACHIAVE look at today
    Caso{100, "GAS", "ET", 6, "2360", ""},
    Caso{100, "GAS", "ET", 6, "0000", ""},
    Caso{100, "GAS", "ET", 6, "2400", "Campo (ORA) non conforme (2400)"},
    Caso{100, "GAS", "ET", 6, "2361", "Campo (ORA) non conforme (2361)"},
    Caso{100, "GAS", "ET", 6, "12", "Campo (ORA) non conforme (12)"},
    Caso{100, "GAS", "ET", 6, "123456", ""},
    // The instrument's expiry: the end of its month counts; at most one year ahead.
    Caso{100, "OPA", "ID", 8, "01032013", ""},
    Caso{100, "OPA", "ID", 8, "28022013", "Strumento scaduto (28/02/2013)"},
    Caso{100, "OPA", "ID", 8, "05032014", ""},
    Caso{100, "OPA", "ID", 8, "06032014", "Data scadenza superiore all'anno solare."},
    Caso{100, "OPA", "ID", 8, "31022013", "Campo (DATASCAD) non conforme (31022013)"},
    Caso{200, "FON", "ID", 15, "15022013", "Calibratore Scaduto (28/02/2013)"},
    Caso{200, "FON", "ID", 15, "01042014", "Data scadenza calibratore superiore all'anno solare."},
    Caso{200, "FON", "ID", 8, "31012013", "Strumento scaduto (31/01/2013)"},
    // The key's date: from 11 August 2009 to today, both ends allowed.
    Caso{100, "RPM", "TG", 5, "11082009", ""},
    Caso{100, "RPM", "TG", 5, "10082009", "Campo (DATACHIAVE) non conforme (10082009)"},
    Caso{100, "RPM", "TG", 5, "05032013", ""},
    Caso{100, "RPM", "TG", 5, "06032013", "Campo (DATACHIAVE) non conforme (06032013)"}));

// HASH must be exactly 40 uppercase hex digits. MODULOCHIAVE must be 172 characters, and '=' is
// accepted even as the first one while '!' is not. ESPONENTECHIAVE is 4 characters. A space next
// to a hyphen in NUMOMOLOG fails, but a space between other characters does not. Text fields take
// at most 50 characters, as the LUX cases show.
INSTANTIATE_TEST_SUITE_P(Texts, FieldChecks, testing::Values(
    Caso{100, "RPM", "TG", 7, hash40.toLower(), "(HASH) Trovato carattere non consentito"},
    Caso{100, "RPM", "TG", 7, hash40.left(39), "Campo (HASH) non conforme (" + hash40.left(39) + ")"},
    Caso{210, "OPA", "TG", 7, modulo172.left(171), "Campo (MODULOCHIAVE) non conforme (" + modulo172.left(171) + ")"},
    Caso{210, "OPA", "TG", 7, "=" + modulo172.mid(1), ""},
    Caso{210, "OPA", "TG", 7, "!" + modulo172.mid(1), "(MODULOCHIAVE) Trovato carattere non valido"},
    Caso{210, "OPA", "TG", 8, "AQ#B", "(ESPONENTECHIAVE) Trovato carattere non valido"},
    Caso{210, "OPA", "TG", 8, "AQABA", "Campo (ESPONENTECHIAVE) non conforme (AQABA)"},
    Caso{100, "OPA", "ID", 10, "300", "VERSIONE MCTCNET ERRATA (300)"},
    Caso{100, "OPA", "ID", 10, "210", ""},
    Caso{100, "OPA", "ID", 6, "OM 12 -45", "Campo (NUMOMOLOG) non conforme (OM 12 -45)"},
    Caso{100, "OPA", "ID", 6, "OM12- 45", "Campo (NUMOMOLOG) non conforme (OM12- 45)"},
    Caso{100, "OPA", "ID", 6, "OM-12-45", ""},
    Caso{100, "OPA", "ID", 6, "OM 12-45 A", ""},
    Caso{100, "OPA", "ID", 6, QByteArray(51, 'N'), "Campo (NUMOMOLOG) non conforme (" + QByteArray(51, 'N') + ")"},
    Caso{100, "RPM", "TG", 4, "1234A", "Campo (IDCHIAVE) non conforme (1234A)"},
    Caso{100, "RPM", "TG", 4, "123456", "Campo (IDCHIAVE) non conforme (123456)"},
    Caso{100, "FAR", "LX", 4, QByteArray(50, '9'), ""},
    Caso{100, "FAR", "LX", 4, QByteArray(51, '9'), "Campo (LUX) non conforme (" + QByteArray(51, '9') + ")"}));

// Masks and lengths by DIM, on a made-up command.
TEST(FieldValidation, TextMaskAndLength)
{
    TLISTACOMANDI lista;
    COMANDI& c = lista[1];
    c.NOME = "XX";
    c.DIM = 5;
    for (int k = 1; k <= 3; ++k)
        c.FORMATO[k].TIPO = "S";
    // The mask rules, as traced by the cases: 'A' refuses a lowercase 'z', '0' refuses 'A', 'E'
    // accepts 'F' but not 'G', '#' accepts '?', and a value shorter than the mask fails. BREVE has
    // no mask and DIM 3, so it takes up to three characters, or none.
    c.FORMATO[4] = {"CODICE", "S", 0, "A0E#", 0, {}, false};
    c.FORMATO[5] = {"BREVE", "S", 3, "", 0, {}, false};
    const struct { QByteArray codice, breve; QByteArrayList attesi; } casi[] = {
        {"Z9F?", "abc", {}},
        {"09AZ", "", {}},
        {"z9F?", "abc", {"Campo (CODICE) non conforme (z9F?)"}},
        {"ZAF?", "abcd", {"Campo (CODICE) non conforme (ZAF?)", "Campo (BREVE) non conforme (abcd)"}},
        {"Z9G?", "ab", {"Campo (CODICE) non conforme (Z9G?)"}},
        {"Z9F", "ab", {"Campo (CODICE) non conforme (Z9F)"}},
    };
    for (const auto& caso : casi) {
        QByteArrayList errori;
        ContestoVerifica ctx;
        ctx.VerificaComando = true;
        ctx.Strumento = "OPA";
        ctx.FCOMANDO = "XX";
        ctx.LISTACOMANDI = &lista;
        ctx.NumComandi = 1;
        ctx.doErrore = [&](const QByteArray& t, quint8) { errori << t; };
        // Each failing field is reported in field order, and any report makes the call return
        // true.
        EXPECT_EQ(Verifica_Risposta(ctx, {"OPA", "1", "XX", caso.codice, caso.breve}), !caso.attesi.isEmpty());
        EXPECT_EQ(errori, caso.attesi) << caso.codice.constData();
    }
}

TEST(FieldValidation, AFailingFieldDoesNotStopTheLaterOnes)
{
    Banco b(100, "OPA");
    // The first field fails, yet the fields after it are still checked, so three messages come
    // back, in field order.
    EXPECT_TRUE(b.verifica("VA", {"02.34", "950", "1.5", "1500", "85.00 "}));
    EXPECT_EQ(b.errori, (std::vector<Errore>{{"Campo (MISURA) non conforme (02.34)", 99},
                                             {"Campo (PICCOMISURA) non conforme (1.5)", 99},
                                             {"(TOLIO) PRESENZA SPAZIO NEL VALORE (85.00 )", 99}}));
}

TEST(FieldValidation, OffChecksNothing)
{
    Banco b(100, "OPA");
    ContestoVerifica ctx = b.contesto("VA");
    // With checking off, nothing is reported and the result is just FERRORE.
    ctx.VerificaComando = false;
    const QByteArrayList cattiva{"OPA", "1", "VA", " x", "\x15", "y"};
    EXPECT_FALSE(Verifica_Risposta(ctx, cattiva));
    ctx.FERRORE = true;
    EXPECT_TRUE(Verifica_Risposta(ctx, cattiva));
    EXPECT_TRUE(b.errori.empty());
}

TEST(FieldValidation, KindWithoutTableOnlyChecksTheRefusal)
{
    // With no table for the kind, only the refusal check runs. "\x15" in field 4 with a wrong
    // field count reports two messages, the second with type 21.
    Banco b(100, "PFR");
    ASSERT_EQ(b.m_num, 0);
    EXPECT_FALSE(b.verifica("VA", {"ANY", "THING"}));
    EXPECT_TRUE(b.errori.empty());
    EXPECT_TRUE(b.verifica("VA", {"\x15", "x"}));
    EXPECT_EQ(b.errori, (std::vector<Errore>{{"Comando NAK dimensione errata", 99}, {"NAK", 21}}));
}

TEST(FieldValidation, UnknownKindIsReportedThenTheListInForceIsUsed)
{
    Banco b(100, "OPA");
    ContestoVerifica ctx = b.contesto("VA");
    // The unknown kind is reported, then the fields are still checked against the list the context
    // points to.
    ctx.Strumento = "XYZ";
    EXPECT_TRUE(Verifica_Risposta(ctx, {"XYZ", "1", "VA", "02.34", "950", "12.34", "1500", "85.00"}));
    EXPECT_EQ(b.errori, (std::vector<Errore>{{"Tipo di apparecchiatura sconosciuto", 99},
                                             {"Campo (MISURA) non conforme (02.34)", 99}}));
}

TEST(FieldValidation, CommandInNoTable)
{
    Banco b(100, "OPA");
    // A command absent from the list gives a single message, and none of its fields are checked.
    EXPECT_TRUE(b.verifica("@VA", {"1.00"}));
    EXPECT_EQ(b.errori, (std::vector<Errore>{{"Comando non conforme (@VA)", 99}}));
}

TEST(FieldValidation, FirstMatchDecidesTheFields)
{
    // Two "XX" entries: the first wants a digit, the second anything.
    TLISTACOMANDI lista;
    for (int i : {1, 2}) {
        lista[i].NOME = "XX";
        lista[i].DIM = 4;
        for (int k = 1; k <= 3; ++k)
            lista[i].FORMATO[k].TIPO = "S";
        lista[i].FORMATO[4] = {"V", "S", 0, i == 1 ? "0" : "", 0, {}, false};
    }
    QByteArrayList errori;
    ContestoVerifica ctx;
    ctx.VerificaComando = true;
    ctx.Strumento = "OPA";
    ctx.FCOMANDO = "XX";
    ctx.LISTACOMANDI = &lista;
    ctx.NumComandi = 2;
    ctx.doErrore = [&](const QByteArray& t, quint8) { errori << t; };
    // Only the first XX entry is used, so "A" fails its digit mask even though the second entry
    // would accept it.
    EXPECT_TRUE(Verifica_Risposta(ctx, {"OPA", "1", "XX", "A"}));
    EXPECT_EQ(errori, QByteArrayList{"Campo (V) non conforme (A)"});
}

TEST(FieldValidation, EncryptedAnswerSetsTheVectorAndChecksThePlainValues)
{
    Banco b(200, "OPA");
    ContestoVerifica ctx = b.contesto("ST");
    QByteArrayList decifrati;
    // Counts which fields are decrypted: every field from 5 on, CRC32 included.
    ctx.decifraCampo = [&](const QByteArray& v) {
        decifrati << v;
        return QByteArray::fromHex(v);
    };
    // STATO1 = 0x83 is not a listed state; the received text stays as it is.
    const QByteArrayList campi{"OPA", "1", "ST", "0A1B2C", "83", "DEADBEEF"};
    // The vector in field 4 is written in clear. The decrypted 0x83 is checked and reported as
    // 131, and campi is left holding the text it was given.
    EXPECT_TRUE(Verifica_Risposta(ctx, campi));
    EXPECT_EQ(b.vettori, QByteArrayList{"0A1B2C"});
    EXPECT_EQ(decifrati, (QByteArrayList{"83", "DEADBEEF"}));
    EXPECT_EQ(b.errori, (std::vector<Errore>{{"Campo (STATO1) non conforme (131)", 99}}));
    EXPECT_EQ(campi.at(4), "83");
}

TEST(FieldValidation, HeadlampStateAnswer)
{
    // For FAR VA, field 4 must be six uppercase hex digits, and a refused vector is never written.
    // In 200 the state is decrypted and reported in clear, as for "PAUSA".
    const struct { int versione; QByteArray iv, stato; std::vector<Errore> attesi; bool vettore; } casi[] = {
        {100, "0A1B2C", "RUN", {}, true},
        {100, "0A1B2C", "RESET", {}, true},
        {100, "0a1b2c", "RUN", {{"(VETTOREIV) VAL./DIM. NON VALIDA(0a1b2c)", 99}}, false},
        {100, "0A1B2", "RUN", {{"(VETTOREIV) VAL./DIM. NON VALIDA(0A1B2)", 99}}, false},
        {100, "0A1B2C", "ANAB", {{"(STATO) Valore non conforme :ANAB", 99}}, true},
        {200, "0A1B2C", QByteArray("STOP").toHex(), {}, true},
        {200, "0A1B2C", QByteArray("PAUSA").toHex(), {{"(STATO) Valore non conforme :PAUSA", 99}}, true},
    };
    for (const auto& c : casi) {
        Banco b(c.versione, "FAR");
        const bool fallita = Verifica_Risposta(b.contesto("VA"), {"FAR", "1", "VA", c.iv, c.stato, "ZZ"});
        EXPECT_EQ(fallita, !c.attesi.empty());
        EXPECT_EQ(b.errori, c.attesi) << c.stato.constData();
        EXPECT_EQ(b.vettori, c.vettore ? QByteArrayList{c.iv} : QByteArrayList{});
    }
}

// An answer whose count is not the table's goes to the state check, which reads
// only fields 4 and 5, whatever the count.
TEST(FieldValidation, AnswerLongerOrShorterThanTheTable)
{
    // With a field count unlike the table's, only fields 4 and 5 are read, so twenty extra fields
    // and a valid vector and state still pass.
    Banco lunga(100, "OPA");
    QByteArrayList campi{"OPA", "1", "VA", "0A1B2C", "STOP"};
    for (int i = 0; i < 20; ++i)
        campi << "9";
    EXPECT_FALSE(Verifica_Risposta(lunga.contesto("VA"), campi));
    EXPECT_TRUE(lunga.errori.empty());

    Banco corta(100, "OPA");
    // With no field 4, an empty vector is reported.
    EXPECT_TRUE(Verifica_Risposta(corta.contesto("VA"), {"OPA", "1", "VA"}));
    EXPECT_EQ(corta.errori, (std::vector<Errore>{{"(VETTOREIV) VAL./DIM. NON VALIDA()", 99}}));
}

TEST(FieldValidation, NumberMask)
{
    // Returns true when the value does not fit the mask. Decimal places must match the mask
    // exactly. The integer part may not have more digits than the mask, and may not start with 0
    // unless it is that single digit. For example, "0.50" passes and "02.34" fails.
    const struct { const char* maschera; const char* valore; bool nonConforme; } casi[] = {
        {"00.00", "12.34", false}, {"00.00", "2.30", false}, {"00.00", "0.50", false},
        {"00.00", "02.34", true},  {"00.00", "12.3", true},  {"00.00", "123.45", true},
        {"00.00", "12", true},     {"00.00", "1,25", true},  {"00.00", ".50", true},
        {"00.00", "-1.00", true},  {"00.00", "", true},      {"00.00", "1.2.3", true},
        {"0000", "0", false},      {"0000", "950", false},   {"0000", "1500", false},
        {"0000", "", false},       {"0000", "0950", true},   {"0000", "12345", true},
        {"0000", "1.5", true},     {"0000", "abc", true},    {"0000", "-0", true},
        // Kept as the rule has them: signs, blanks and exponents read as numbers.
        {"0000", "+12", false},    {"0000", " 12", false},   {"0000", "1E3", false},
        {"000.0", "85.0", false},  {"000.0", "100.0", false}, {"000.0", "1000.0", true},
    };
    for (const auto& c : casi)
        EXPECT_EQ(Verifica_Formato_Numero(c.valore, c.maschera), c.nonConforme) << c.maschera << " " << c.valore;
}

TEST(FieldValidation, StringToNumber)
{
    // A comma counts as a decimal point. Leading blanks, a sign and an exponent are read. Anything
    // the number leaves over or cannot be, such as a trailing blank, hex, inf, nan or an overflow,
    // gives -1.
    const struct { const char* testo; double valore; } casi[] = {
        {"12.5", 12.5}, {"12,5", 12.5}, {"  -3", -3}, {"+4", 4}, {".5", 0.5}, {"5.", 5},
        {"1E3", 1000}, {"1e-1", 0.1}, {"2E+2", 200}, {"0", 0},
        {"", -1}, {" ", -1}, {"abc", -1}, {"1 ", -1}, {"1.2.3", -1}, {"1E", -1}, {"inf", -1},
        {"nan", -1}, {"0x10", -1}, {"1,2,3", -1}, {"--1", -1}, {".", -1}, {"1e999", -1},
    };
    for (const auto& c : casi)
        EXPECT_DOUBLE_EQ(Stringa_a_Numero(c.testo), c.valore) << c.testo;
}

TEST(FieldValidation, Dates)
{
    // Day and month are read like whole numbers, so " 1", "+1" and a hex "$A" or "$C" are
    // accepted. The text must be exactly 8 characters and name a real date from year 1 on.
    // Verifica_Data is true exactly when leggiDataMctc yields nothing.
    const struct { const char* testo; QDate data; } casi[] = {
        {"31122010", QDate(2010, 12, 31)}, {"29022012", QDate(2012, 2, 29)}, {"01010001", QDate(1, 1, 1)},
        {" 1012010", QDate(2010, 1, 1)},   {"+1012010", QDate(2010, 1, 1)},  {"$A$C2010", QDate(2010, 12, 10)},
        {"x1012010", QDate(2010, 1, 1)},   {"0A012010", QDate()},           {"3112201", QDate()},
        {"311220100", QDate()},            {"29022013", QDate()},           {"00012010", QDate()},
        {"01132010", QDate()},             {"01010000", QDate()},           {"-1012010", QDate()},
        {"1 012010", QDate()},             {"0x012010", QDate()},           {"", QDate()},
    };
    for (const auto& c : casi) {
        const std::optional<QDate> letta = leggiDataMctc(c.testo);
        EXPECT_EQ(letta.value_or(QDate()), c.data) << c.testo;
        EXPECT_EQ(Verifica_Data(c.testo), !c.data.isValid()) << c.testo;
    }
}

TEST(FieldValidation, Times)
{
    // Hours and minutes are read like whole numbers, as in " 9 5". A text shorter than four
    // characters, or with a value out of range such as 2400, fails.
    const struct { const char* testo; bool nonValida; } casi[] = {
        {"2360", false}, {"0000", false}, {"123456", false}, {" 9 5", false}, {"$A00", false},
        {"2400", true},  {"2361", true},  {"12", true},      {"", true},      {"12a0", true},
        {"-100", true},  {"123", true},
    };
    for (const auto& c : casi)
        EXPECT_EQ(Verifica_Ora(c.testo), c.nonValida) << c.testo;
}

TEST(FieldValidation, WholeNumbers)
{
    // Reads decimal, or hex after "$", "x", "X" or "0x", with leading blanks and one sign. A
    // trailing blank, a missing digit, a bad digit or a value too big for int gives nothing.
    const struct { const char* testo; std::optional<int> valore; } casi[] = {
        {"12", 12}, {"  7", 7}, {"-5", -5}, {"+5", 5}, {"$1F", 31}, {"x1f", 31}, {"X10", 16},
        {"0x10", 16}, {"0X10", 16}, {"-$10", -16}, {"007", 7},
        {"", std::nullopt}, {" ", std::nullopt}, {"1 ", std::nullopt}, {"$", std::nullopt},
        {"0x", std::nullopt}, {"1A", std::nullopt}, {"$G", std::nullopt}, {"--1", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& c : casi)
        EXPECT_EQ(leggiInteroMctc(c.testo), c.valore) << c.testo;
}

TEST(FieldValidation, ForbiddenCharacters)
{
    // Blanks at either end and control bytes anywhere, tab and NUL included, are forbidden. Bytes
    // from 0x7F up and spaces inside a value are allowed.
    const struct { QByteArray testo; bool vietato; } casi[] = {
        {"", false}, {"AB", false}, {"A B", false}, {"\x81\x90", false}, {"A\x7F", false},
        {" A", true}, {"A ", true}, {"A\tB", true}, {"\x01", true}, {QByteArray("A\0B", 3), true},
    };
    for (const auto& c : casi)
        EXPECT_EQ(Carattere_Non_Consentito(c.testo), c.vietato) << c.testo.toHex().constData();
}

TEST(FieldValidation, ShortDateFormat)
{
    // Day and month are written with two digits, as in the expiry messages.
    EXPECT_EQ(dataFormatoBreve(QDate(2013, 2, 28)), "28/02/2013");
    EXPECT_EQ(dataFormatoBreve(QDate(2009, 8, 1)), "01/08/2009");
}

}  // namespace
