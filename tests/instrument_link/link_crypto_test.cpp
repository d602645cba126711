/*
 * Drives the instrument link over a fake serial port and a fake clock to check how it decrypts and
 * verifies answers. The helpers build answers as an instrument would: the header, the IV in hex,
 * each plain field RC4-encrypted under IV plus key, and a last field holding the encrypted CRC-32
 * of the plain fields. The fixture opens one link and records each error text and type. Each
 * exchange installs a request handler that delivers the framed answer 20 ms of fake time later,
 * then sends the command and returns its outcome. The tests cover version 200 (the key comes from
 * the HASH), version 210 (the link draws a key and sends it RSA-encrypted), CRC failures,
 * validation and logging.
 */
#include "FakeLink.h"
#include "LogCapture.h"
#include "RsaTestKey.h"
#include "SessionCrypto.h"
#include "station_database.h"
#include "Timebase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// What an instrument does: each field RC4-encrypted under IV + key from the
// keystream's start, then the CRC-32 of the plain fields, most significant byte first.
QByteArray encryptField(const QByteArray& ivHex, const QByteArray& key, const QByteArray& plain)
{
    // The IV arrives as hex and becomes bytes in front of the key, so "0A1B2C" adds three bytes to
    // the RC4 key. rc4_decode serves for encryption because RC4 XORs the same keystream both ways,
    // and the result travels as hex.
    TRC4 rc4;
    const QByteArray fullKey = QByteArray::fromHex(ivHex) + key;
    rc4.RC4_init(fullKey, int(fullKey.size()));
    return Stringa_a_Hex(rc4.rc4_decode(plain));
}

QByteArrayList encryptedAnswer(const QByteArrayList& header, const QByteArray& ivHex, const QByteArray& key,
                               const QByteArrayList& plainFields)
{
    // Seven plain values give 3 header fields + 1 IV + 7 data + 1 CRC = 12 fields, the size the VA
    // test asserts.
    QByteArrayList fields = header;
    fields << ivHex;
    for (const QByteArray& plain : plainFields)
        fields << encryptField(ivHex, key, plain);
    // join() with no separator concatenates the plain fields, so the CRC covers "1.25" followed by
    // "850" and so on as one byte string. The log test expects to see that same run of text.
    const quint32 crc = Calcola_CRC32(plainFields.join());
    QByteArray crcBytes;
    // Shifts of 24, 16, 8 and 0 take the CRC's bytes most significant first, and those four bytes
    // are encrypted as the last field.
    for (int shift = 24; shift >= 0; shift -= 8)
        crcBytes.append(char((crc >> shift) & 0xFF));
    fields << encryptField(ivHex, key, crcBytes);
    return fields;
}

// kHash is a 40-digit hex HASH that version 200 takes the key from. kVaPlain holds the seven plain
// VA values in field order.
const QByteArray kHash = "0123456789ABCDEF0123456789ABCDEF01234567";
const QByteArrayList kVaPlain = {"1.25", "850", "2.40", "3900", "85.0", "4", "4T"};

class LinkCryptoTest : public testing::Test {
protected:
    // Error texts and types go to parallel lists, so a test can compare both the message and its
    // type.
    LinkCryptoTest()
    {
        link = openLinkOnFakePort("OPA", port);
        link->onErrore = [this](TCONNECTAPPA*, const QByteArray& text, quint8 type) {
            errors << text;
            errorTypes.push_back(type);
        };
    }

    // One exchange: the instrument answers the next request with fields.
    bool exchange(const QByteArray& command, const QByteArrayList& answer)
    {
        // The answer is captured by value because the delayed lambda runs later, when the fake
        // clock reaches it while Crea_Invia_Domanda waits for the reply.
        port->onRequest = [this, answer](const QByteArray&) {
            tb.after(20, [this, answer] { port->receive(mctc::frame(answer)); });
        };
        return link->Crea_Invia_Domanda({command});
    }

    // A version-210 TG answer whose last two fields carry the instrument's public key modulus and
    // exponent in base64.
    QByteArrayList tg210(const QByteArray& modulus, const QByteArray& exponent) const
    {
        return {"OPA", "1", "TG", "00001", "01012026", "OM123", modulus, exponent};
    }

    // Member order matters: tb and the scope that installs it are built before the link, and they
    // are destroyed after it.
    FakeTimebase tb;
    ScopedTimebase scope{tb};
    FakeSerialDriver* port = nullptr;
    std::unique_ptr<TCONNECTAPPA> link;
    QByteArrayList errors;
    std::vector<int> errorTypes;
};

} // namespace

TEST_F(LinkCryptoTest, Version200AnswersDecryptAndPassTheCrc32)
{
    link->setVerificaComando(true);   // field counts and the decrypted values are checked too
    // The same sequence runs for both link types, and each pass sets the version again before the
    // TG exchange.
    for (TTIPOCOLL linkType : {RSSE, RSCE}) {
        link->setTipoCollegamento(linkType);
        link->setVersioneMctc(200);
        ASSERT_TRUE(exchange("TG", {"OPA", "1", "TG", "00001", "01012012", "OM123", kHash})) << errors.join("|").constData();
        EXPECT_EQ(link->HASH(), kHash);
        // The key the test derives from the HASH must match the one the link computed, or the
        // encrypted answers below would fail their CRC.
        const QByteArray key = Hex_a_Stringa(hashKeyDigits(kHash), 13);
        EXPECT_EQ(link->CHIAVE(), key);
        EXPECT_EQ(link->HASHCALCOLATOBASE64(), "ASNFZ4mrze8BI0VniavN7wEjRWc=");

        // The single status byte 0x81 comes back decrypted only if the link applied the IV and
        // key, and the CRC check passed.
        ASSERT_TRUE(exchange("ST", encryptedAnswer({"OPA", "1", "ST"}, "0A1B2C", key, {QByteArray(1, char(0x81))})));
        EXPECT_EQ(link->LEGGIVALORE("STATO1"), QByteArray(1, char(0x81)));

        const QByteArrayList va = encryptedAnswer({"OPA", "1", "VA"}, "3C9F00", key, kVaPlain);
        ASSERT_EQ(va.size(), 12);
        ASSERT_TRUE(exchange("VA", va)) << errors.join("|").constData();
        // Listadati keeps the fields as received, still encrypted, while LEGGIVALORE returns
        // decrypted values. For LEGGICAMPO, index 7 is past 3 header fields and the IV, so it is
        // the fourth plain value, "3900", when decrypted.
        EXPECT_EQ(link->Listadati(), va);
        // VETTOREIV holds the IV as bytes, while LEGGIVALORE("VETTOREIV") gives it back as hex.
        EXPECT_EQ(link->VETTOREIV(), QByteArray::fromHex("3C9F00"));
        EXPECT_EQ(link->LEGGIVALORE("MISURA"), "1.25");
        EXPECT_EQ(link->LEGGIVALORE("GIRIMOT"), "850");
        EXPECT_EQ(link->LEGGIVALORE("TOLIO"), "85.0");
        EXPECT_EQ(link->LEGGIVALORE("NTEMPI"), "4T");
        EXPECT_EQ(link->LEGGIVALORE("VETTOREIV"), "3C9F00");
        EXPECT_EQ(link->LEGGICAMPO(7, true), "3900");
        EXPECT_EQ(link->LEGGICAMPO(7, false), va[7]);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(LinkCryptoTest, AFlippedByteFailsTheCrc32AndIsNotStored)
{
    link->setVersioneMctc(200);
    link->setHASH(kHash);
    // setHASH alone must set CHIAVE, because the answer is encrypted with the key read back here.
    const QByteArrayList va = encryptedAnswer({"OPA", "1", "VA"}, "0A1B2C", link->CHIAVE(), kVaPlain);
    // Every field from index 3 on is damaged in turn, including the IV, each data field and the
    // CRC. Each change must give the same CRC error, of type 4, and leave nothing stored.
    for (int field = 3; field < va.size(); ++field) {
        QByteArrayList bad = va;
        // Swapping '1' and '2' always changes the first digit and keeps it valid hex, so the
        // failure comes from the CRC and not from bad hex.
        bad[field][0] = bad[field][0] == '1' ? '2' : '1';
        errors.clear();
        errorTypes.clear();
        EXPECT_FALSE(exchange("VA", bad)) << "field " << field;
        ASSERT_EQ(errors.size(), 1) << "field " << field;
        EXPECT_EQ(errors[0], "OPA-(VA): CRC32 O VETTORE IV ERRATO");
        EXPECT_EQ(errorTypes, std::vector<int>{4});
        EXPECT_TRUE(link->Listadati().isEmpty());
    }
}

// Validation runs on the decrypted values: the ciphertext is well formed, yet "1,25" in MISURA is
// rejected.
TEST_F(LinkCryptoTest, ValidationSeesTheDecryptedValues)
{
    link->setVerificaComando(true);
    link->setVersioneMctc(200);
    link->setHASH(kHash);
    QByteArrayList plain = kVaPlain;
    plain[0] = "1,25";
    EXPECT_FALSE(exchange("VA", encryptedAnswer({"OPA", "1", "VA"}, "0A1B2C", link->CHIAVE(), plain)));
    EXPECT_EQ(errors, QByteArrayList{"OPA-(VA): Campo (MISURA) non conforme (1,25)"});
}

TEST_F(LinkCryptoTest, Crc32CheckIsLogged)
{
    QTemporaryDir dir;
    ScopedCurrentDir inDir(dir.path());   // where the link writes its logs
    link->setCreaLog(true);
    link->setVersioneMctc(200);
    // The key is set directly, with no HASH, and the answer fields are fixed ciphertext under it.
    // The log must show the concatenated plain fields and the computed CRC beside the received
    // one.
    link->setCHIAVE("ABCDEFGHIJKLM");
    EXPECT_TRUE(exchange("VA", {"OPA", "1", "VA", "0A1B2C", "7CCF85C8", "75D487", "7FCF83CD", "7ED887CD", "75D499CD",
                                "79", "79B5", "7ECD32A1"}));
    QFile log(dir.filePath("OPA.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("; Controllo CRC32: 1.258502.40390085.044T\r\n"));
    EXPECT_TRUE(text.contains("; Controllo CRC32: 332C855C=332C855C\r\n"));
}

TEST_F(LinkCryptoTest, Version210KeyIsDrawnAndEncryptedForTheInstrument)
{
    // The instrument helper provides the public key the link encrypts its session key under, and
    // decrypts what the link sends back.
    RsaTestKey instrument;
    for (TTIPOCOLL linkType : {RSSE, RSCE}) {
        // A fresh link for each link type, so the second pass does not start from the key drawn in
        // the first.
        link = openLinkOnFakePort("OPA", port);
        link->setTipoCollegamento(linkType);
        link->setVersioneMctc(210);

        ASSERT_TRUE(exchange("TG", tg210(instrument.modulusBase64(), instrument.exponentBase64())));
        EXPECT_EQ(link->MODULOCHIAVE(), instrument.modulusBase64());
        EXPECT_EQ(link->ESPONENTECHIAVE(), "AQAB");
        const QByteArray key = link->CHIAVE();
        ASSERT_EQ(key.size(), 13);
        // Each of the 13 drawn key bytes must lie in 60..254.
        for (char c : key) {
            EXPECT_GE(quint8(c), 60);
            EXPECT_LE(quint8(c), 254);
        }
        EXPECT_EQ(link->CHIAVESESSIONERSA().size(), 172);
        // The round trip must give back the link's own key, or the instrument could not read the
        // answers below.
        EXPECT_EQ(instrument.decrypt(link->CHIAVESESSIONERSA()), key);

        // The instrument encrypts its answers with the key it has decrypted.
        ASSERT_TRUE(exchange("ST", encryptedAnswer({"OPA", "1", "ST"}, "00FF10", key, {QByteArray(1, char(0x84))})));
        EXPECT_EQ(link->LEGGIVALORE("STATO1"), QByteArray(1, char(0x84)));
    }
}

// A modulus that is not valid base64 raises an import error of type 0. The session key and its
// RSA-encrypted form keep their previous values, and LastError stays 0.
TEST_F(LinkCryptoTest, BadModulusIsAnImportErrorOfTypeZero)
{
    RsaTestKey instrument, next;
    link->setVersioneMctc(210);
    ASSERT_TRUE(exchange("TG", tg210(instrument.modulusBase64(), "AQAB")));
    const QByteArray sent = link->CHIAVESESSIONERSA();
    const QByteArray key = link->CHIAVE();
    ASSERT_EQ(sent.size(), 172);

    // The outcome of this exchange is not asserted; only the reported error and the kept key
    // matter.
    exchange("TG", tg210("MODULO*ERRATO", "AQAB"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "OPA-(TG): RSA errore durante l'importazione della chiave pubblica");
    EXPECT_EQ(errorTypes, std::vector<int>{0});
    EXPECT_EQ(link->LastError(), 0);
    EXPECT_EQ(link->CHIAVESESSIONERSA(), sent);
    EXPECT_EQ(link->CHIAVE(), key);

    // A later good key is taken as it is, not the first one.
    errors.clear();
    // After the failure, a valid new modulus is taken up again, and the new session key decrypts
    // under that key pair.
    ASSERT_TRUE(exchange("TG", tg210(next.modulusBase64(), "AQAB")));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(next.decrypt(link->CHIAVESESSIONERSA()), link->CHIAVE());
}

// The HASH is read and the key taken from it, but no log may hold the HASH, even when it arrives
// in 7-byte pieces across several reads.
TEST_F(LinkCryptoTest, NoLogKeepsTheHashTheKeyIsTakenFrom)
{
    QTemporaryDir dir;
    ScopedCurrentDir inDir(dir.path());   // where the link writes its logs
    link->setCreaLog(true);
    link->setVersioneMctc(200);
    LogCapture diagnostics;
    // Debug output of the link category is turned on, so the diagnostics checked below include it.
    const ScopedLogRules rules(QStringLiteral("kestrova.link.debug=true"));
    // The HASH reaches the raw log in pieces.
    const QByteArray tg = mctc::frame({"OPA", "1", "TG", "00001", "01012012", "OM123", kHash});
    // Pieces are delivered 20 + at ms after the request, so they arrive in order, one per
    // fake-clock step.
    port->onRequest = [this, tg](const QByteArray&) {
        for (int at = 0; at < tg.size(); at += 7)
            tb.after(20 + at, [this, piece = tg.mid(at, 7)] { port->receive(piece); });
    };
    const bool exchanged = link->Crea_Invia_Domanda({"TG"});
    const QByteArray readHash = link->LEGGIVALORE("HASH");
    const QByteArray key = link->CHIAVE();
    const QByteArray ivHex = "0A1B2C";
    const bool next = exchange("ST", encryptedAnswer({"OPA", "1", "ST"}, ivHex, key, {QByteArray(1, char(0x81))}));
    auto read = [&](const char* name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The instrument log, the port log and the captured debug lines are searched as one text.
    const QByteArray logs = read("OPA.log") + read("COM.log")
        + diagnostics.lines("kestrova.link", QtDebugMsg).join('\n').toLatin1();

    ASSERT_TRUE(exchanged);
    ASSERT_TRUE(next);
    EXPECT_EQ(readHash, kHash);
    EXPECT_FALSE(key.isEmpty());
    EXPECT_TRUE(logs.contains("Risposta: "));
    EXPECT_TRUE(logs.contains("NOMECAMPO:HASH"));
    EXPECT_TRUE(logs.contains("OPA on COM3: answer [STX] OPA [ETB] 1 [ETB] TG"));
    // This checks every 6-character window of the HASH: 35 windows for 40 characters, so even a
    // partial leak across split pieces fails.
    for (int i = 0; i + 6 <= kHash.size(); ++i)
        EXPECT_FALSE(logs.contains(kHash.mid(i, 6))) << kHash.mid(i, 6).constData();
    // Other exchanges are logged as they come.
    EXPECT_TRUE(logs.contains(ivHex));
}
