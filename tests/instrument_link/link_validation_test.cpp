// The command tables and the answer validation as a link uses them.

#include "FakeSerialDriver.h"
#include "FieldValidation.h"
#include "LibMctcNet.h"
#include "Timebase.h"

#include <gtest/gtest.h>

namespace {

// Read once when the test program starts, from a fresh FakeTimebase, so it holds the date that
// fake clock starts on; TodayComesFromTheClock asserts it is 5 March 2013 before it relies on it.
const QDate oggiDelBanco = FakeTimebase().localNow().date();

// The link owns the driver once it is moved in, so the raw pointer handed back through porta stays
// valid only while the returned link lives; tests use it to push answer bytes in.
std::unique_ptr<TCONNECTAPPA> nuovoLink(FakeSerialDriver** porta = nullptr)
{
    auto driver = std::make_unique<FakeSerialDriver>();
    // The pointer has to be taken here, because after the std::move below the unique_ptr is empty.
    if (porta)
        *porta = driver.get();
    auto link = std::make_unique<TCONNECTAPPA>(nullptr, std::move(driver));
    link->Setta_porta("COM3", 9600);
    link->Open();
    return link;
}

// Gives the expected table for a version and a kind. Kinds are 1-based, so the caller passes t +
// 1.
const TOTCOMANDI& tabella(int versione, int tipo)
{
    static TTOTLISTACOMANDI v100, v200, v210;
    // The comma expression runs Carica_Tabelle_Comandi inside the initialiser of a function-local
    // static, so the three lists are filled on the first call only.
    static const bool caricate = (Carica_Tabelle_Comandi(v100, v200, v210), true);
    Q_UNUSED(caricate);
    // Any version other than 100 or 200 selects the version-210 list.
    return (versione == 100 ? v100 : versione == 200 ? v200 : v210)[tipo];
}

// Every kind at every version, whichever property is written first: the count,
// and every named command reaching the last entry of its name.
TEST(LinkCommandTables, SelectionPerKindAndVersion)
{
    // The position in this array is the kind index t, and conteggi below follows the same order.
    const char* const tipi[] = {"GAS", "OPA", "RPM", "FON", "FAR", "VEL"};
    const struct { int versione; int conteggi[6]; } casi[] = {
        {100, {13, 6, 11, 11, 9, 3}},
        {200, {13, 9, 8, 15, 6, 12}},
        {210, {14, 10, 9, 16, 7, 12}},   // counted with the version-200 number of kinds
    };
    for (const auto& c : casi) {
        for (int t = 0; t < 6; ++t) {
            // Both orders of the two setters must give the same count and the same commands.
            for (bool tipoPrima : {true, false}) {
                SCOPED_TRACE(testing::Message() << c.versione << " " << tipi[t] << (tipoPrima ? " kind first" : ""));
                auto link = nuovoLink();
                if (tipoPrima) {
                    link->setStrumento(tipi[t]);
                    link->setVersioneMctc(quint8(c.versione));
                } else {
                    link->setVersioneMctc(quint8(c.versione));
                    link->setStrumento(tipi[t]);
                }
                ASSERT_EQ(link->NumComandi(), c.conteggi[t]);
                const TOTCOMANDI& attesa = tabella(c.versione, t + 1);
                // Entries are read from 1 up to NTOTCOMANDI inclusive; entries with an empty name
                // are skipped.
                for (int i = 1; i <= attesa.NTOTCOMANDI; ++i) {
                    const QByteArray nome = attesa.LISTACOMANDI[i].NOME;
                    if (nome.isEmpty())
                        continue;
                    link->Crea_Domanda({nome});
                    // Where a name occurs more than once, the request must match the entry
                    // ultimoComando finds, which is the last one with that name.
                    const COMANDI& ultimo =
                        attesa.LISTACOMANDI[ultimoComando(attesa.LISTACOMANDI, attesa.NTOTCOMANDI, nome)];
                    EXPECT_EQ(link->Comando().NOME, nome);
                    EXPECT_EQ(link->Comando().DIM, ultimo.DIM);
                    EXPECT_EQ(link->Comando().CIFRATO, ultimo.CIFRATO);
                    // FORMATO[5] is compared because that is where the two "TG" entries of version
                    // 200 "VEL" differ.
                    EXPECT_EQ(link->Comando().FORMATO[5].FORMATO, ultimo.FORMATO[5].FORMATO);
                }
            }
        }
    }
}

TEST(LinkCommandTables, KindsWithoutTableAndUnknownVersions)
{
    // A fresh link with no version gives no commands for these kinds. The lower-case "opa" shows
    // the kind is matched case-sensitively.
    for (const char* tipo : {"PFR", "PES", "SOS", "DER", "opa", "XYZ", ""}) {
        auto link = nuovoLink();
        link->setStrumento(tipo);
        EXPECT_EQ(link->NumComandi(), 0) << tipo;
    }
    auto link = nuovoLink();
    link->setStrumento("OPA");
    link->setVersioneMctc(200);
    // Once OPA at version 200 is in force with 9 commands, an unknown kind or version leaves those
    // 9 commands in force instead of clearing them.
    for (const auto& [tipo, versione] : {std::pair{"PFR", 200}, {"OPA", 150}, {"OPA", 0}}) {
        link->setStrumento(tipo);
        link->setVersioneMctc(quint8(versione));
        EXPECT_EQ(link->NumComandi(), 9) << tipo << " " << versione;
    }
}

// Version 200 "VEL" holds "TG" at entries 4 and 12, which differ in the mask of
// DATACHIAVE only: the request takes entry 12.
TEST(LinkCommandTables, RequestTakesTheLastEntryOfItsName)
{
    auto link = nuovoLink();
    link->setStrumento("VEL");
    link->setVersioneMctc(200);
    link->Crea_Domanda({"TG"});
    EXPECT_EQ(link->Comando().FORMATO[5].NOME, "DATACHIAVE");
    EXPECT_EQ(link->Comando().FORMATO[5].FORMATO, "ddmmyyyy");
}

// Each test gets a link on "OPA" with answer validation on. The fixture collects every error text
// with its type code, and every answer the link passes on.
class LinkValidation : public testing::Test {
protected:
    LinkValidation()
    {
        link = nuovoLink(&porta);
        link->setStrumento("OPA");
        link->setVerificaComando(true);
        link->onErrore = [this](TCONNECTAPPA*, const QByteArray& testo, quint8 tipo) {
            errori << testo;
            // tipi runs in step with errori, one type code per message.
            tipi.push_back(tipo);
        };
        link->OnCommandReceive = [this](TCONNECTAPPA*, const QByteArrayList& campi) { ricevute << campi; };
    }

    // Crea_Domanda makes the named entry the current command, so the framed answer pushed through
    // the fake port is counted and checked against that entry.
    void risponde(const QByteArray& comando, const QByteArrayList& campi)
    {
        link->Crea_Domanda({comando});
        porta->receive(mctc::frame(campi));
    }

    FakeTimebase tb;
    // Members are built before the constructor body runs, so the link is created while the fake
    // clock is in force. Because it is declared later, the link is also destroyed before the clock
    // is restored.
    ScopedTimebase scope{tb};
    // Not owned: the driver belongs to the link.
    FakeSerialDriver* porta = nullptr;
    std::unique_ptr<TCONNECTAPPA> link;
    QByteArrayList errori;
    std::vector<int> tipi;
    QList<QByteArrayList> ricevute;
};

TEST_F(LinkValidation, ValidAnswerIsStoredAndAnnounced)
{
    // Kind, address and command, then seven values. The date 31122013 is after the fake clock's
    // day, so the instrument is not expired.
    const QByteArrayList id{"OPA", "1", "ID", "ACME", "OP-9", "OM123", "SN42", "31122013", "1.0", "100"};
    risponde("ID", id);
    EXPECT_TRUE(errori.isEmpty()) << errori.value(0).constData();
    EXPECT_EQ(link->Listadati(), id);
    EXPECT_EQ(ricevute.size(), 1);
}

TEST_F(LinkValidation, FailingFieldsAreAllReportedAndTheAnswerIsDropped)
{
    // MISURA "02.34" and PICCOMISURA "1.5" fail, and TOLIO has a trailing space. All three are
    // reported in field order, each with type 99. LastError and MsgErrore keep the last one.
    risponde("VA", {"OPA", "1", "VA", "02.34", "950", "1.5", "1500", "85.00 "});
    EXPECT_EQ(errori, (QByteArrayList{"OPA-(VA): Campo (MISURA) non conforme (02.34)",
                                      "OPA-(VA): Campo (PICCOMISURA) non conforme (1.5)",
                                      "OPA-(VA): (TOLIO) PRESENZA SPAZIO NEL VALORE (85.00 )"}));
    EXPECT_EQ(tipi, std::vector<int>({99, 99, 99}));
    EXPECT_EQ(link->LastError(), 99);
    EXPECT_EQ(link->MsgErrore.DESCRIZIONE, errori.last());
    EXPECT_TRUE(link->FERRORE);
    EXPECT_TRUE(link->Listadati().isEmpty());
    EXPECT_TRUE(ricevute.isEmpty());
}

TEST_F(LinkValidation, RequestFailsOnAnAnswerThatFailsValidation)
{
    // The fake instrument answers 20 ms of fake time after each request. Byte 0x83 appears as 131
    // in the message.
    porta->onRequest = [this](const QByteArray&) {
        tb.after(20, [this] { porta->receive(mctc::frame({"OPA", "1", "ST", "\x83"})); });
    };
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
    EXPECT_EQ(errori.value(0), "OPA-(ST): Campo (STATO1) non conforme (131)");
    EXPECT_TRUE(ricevute.isEmpty());
}

TEST_F(LinkValidation, TodayComesFromTheClock)
{
    ASSERT_EQ(oggiDelBanco, QDate(2013, 3, 5));
    // 28022013 is before 5 March 2013, so the answer is reported as expired against the fake
    // clock's date.
    risponde("ID", {"OPA", "1", "ID", "ACME", "OP-9", "OM123", "SN42", "28022013", "1.0", "100"});
    EXPECT_EQ(errori, QByteArrayList{"OPA-(ID): Strumento scaduto (28/02/2013)"});
}

TEST_F(LinkValidation, CommandInNoTable)
{
    // "VA" becomes current first. The "@VA" request inside risponde matches no entry, so "VA"
    // stays current, and the answer naming "@VA" is rejected with "VA" in its prefix.
    link->Crea_Domanda({"VA"});
    risponde("@VA", {"OPA", "1", "@VA", "1.00", "950", "1.00", "1500", "85.00"});
    EXPECT_EQ(link->Comando().NOME, "VA");   // the previous entry stays for the count check
    EXPECT_EQ(errori, QByteArrayList{"OPA-(VA): Comando non conforme (@VA)"});
    EXPECT_EQ(tipi, std::vector<int>({99}));
    EXPECT_TRUE(ricevute.isEmpty());
}

// Entries past NumComandi keep an earlier kind's commands; only a written
// NumComandi brings them back in reach. Then "ST" is the opacimeter's entry 5
// (4 fields) for the validation and the gas analyser's entry 9 (5 fields) for
// the request: a five-field answer passes the count and fails the validation.
TEST_F(LinkValidation, ValidationTakesTheFirstEntryOfItsName)
{
    link->setStrumento("GAS");
    link->setStrumento("OPA");
    // Six is OPA's own count. Entries 7 and up still hold the gas analyser's commands, but lie out
    // of reach.
    ASSERT_EQ(link->NumComandi(), 6);
    link->Crea_Domanda({"AZ"});   // three fields, for the count check
    // "ET" is not among OPA's six entries, so the validation rejects the command itself.
    risponde("ET", {"OPA", "1", "ET"});
    EXPECT_EQ(errori, QByteArrayList{"OPA-(ET): Comando non conforme (ET)"});

    errori.clear();
    link->setNumComandi(10);
    risponde("ST", {"OPA", "1", "ST", "\x81", "\x82"});
    // A DIM of 5 shows the request took the gas analyser's "ST". The rejection of the second byte
    // comes from the opacimeter's four-field entry.
    EXPECT_EQ(link->Comando().DIM, 5);
    EXPECT_EQ(errori, QByteArrayList{"OPA-(ST): (VETTOREIV) VAL./DIM. NON VALIDA(\x81)"});
    EXPECT_TRUE(ricevute.isEmpty());
}

TEST_F(LinkValidation, UnknownKindIsReportedAndTheListInForceStillChecks)
{
    link->setStrumento("XYZ");
    link->setStrumentoRisp("XYZ");
    // The unknown kind is reported first. The OPA list still in force then checks STATO1 and
    // rejects byte 0x90, shown as 144.
    risponde("ST", {"XYZ", "1", "ST", "\x90"});
    EXPECT_EQ(errori, (QByteArrayList{"XYZ-(ST): Tipo di apparecchiatura sconosciuto",
                                      "XYZ-(ST): Campo (STATO1) non conforme (144)"}));
}

TEST_F(LinkValidation, HeadlampStateAnswerSetsTheVector)
{
    link->setStrumento("FAR");
    // The three values are a hex vector, a state and one more field. VETTOREIV keeps the decoded
    // three bytes.
    risponde("VA", {"FAR", "1", "VA", "0A1B2C", "RUN", "x"});
    EXPECT_TRUE(errori.isEmpty()) << errori.value(0).constData();
    EXPECT_EQ(link->VETTOREIV(), QByteArray::fromHex("0A1B2C"));   // the writer keeps the three bytes
    EXPECT_EQ(ricevute.size(), 1);

    risponde("VA", {"FAR", "1", "VA", "0A1B2D", "PAUSA", "x"});
    // PAUSA is not an accepted STATO value, while RUN above is.
    EXPECT_EQ(errori, QByteArrayList{"FAR-(VA): (STATO) Valore non conforme :PAUSA"});
}

TEST_F(LinkValidation, OffLeavesFieldsUnchecked)
{
    link->setVerificaComando(false);
    // With checking off, the answer is passed on even though MISURA carries "02.34", which is
    // rejected above, and the answer has five fields where the VA answer above has eight.
    risponde("VA", {"OPA", "1", "VA", "02.34", "x"});
    EXPECT_TRUE(errori.isEmpty());
    EXPECT_EQ(ricevute.size(), 1);
}

// A date the validation accepts always converts.
TEST(LinkDatesAndValidation, OneReaderForBoth)
{
    // Verifica_Data returns false for a date it accepts. Each accepted text must then convert with
    // Mctcdatetodate to the listed date, including the ones with a leading space, a plus sign or
    // other characters.
    const struct { const char* testo; QDate data; } casi[] = {
        {"31122010", QDate(2010, 12, 31)}, {" 1012010", QDate(2010, 1, 1)},
        {"+1012010", QDate(2010, 1, 1)},   {"$A$C2010", QDate(2010, 12, 10)},
    };
    for (const auto& c : casi) {
        EXPECT_FALSE(Verifica_Data(c.testo)) << c.testo;
        EXPECT_EQ(dateOf(TCONNECTAPPA::Mctcdatetodate(c.testo)), c.data) << c.testo;
    }
    // Day 32, 29 February of the non-leap year 2011, a non-digit and a minus sign are all rejected
    // by Verifica_Data, and make Mctcdatetodate throw MctcDateError.
    for (const char* cattiva : {"32122010", "29022011", "0x012010", "-1012010"}) {
        EXPECT_TRUE(Verifica_Data(cattiva)) << cattiva;
        EXPECT_THROW(TCONNECTAPPA::Mctcdatetodate(cattiva), MctcDateError) << cattiva;
    }
}

}  // namespace
