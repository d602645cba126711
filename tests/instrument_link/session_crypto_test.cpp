/*
 * Pins down the session encryption of the instrument protocol: RC4 streams, CRC-32, hex
 * conversion, the 13-byte key picked out of a 40-digit hash, random session keys, and RSA wrapping
 * of the session key. SessionCipher holds the key, IV and hash. setHASH derives CHIAVE, and CHIAVE
 * with the IV drives Decifra_Campo and Verifica_CRC32. Setting both halves of a public key imports
 * it, then draws and encrypts a fresh session key. Failures are reported through the callback
 * given at construction.
 */
#include "SessionCrypto.h"

#include "RsaTestKey.h"

#include <gtest/gtest.h>

#include <set>

namespace {

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// An encrypted command as the tables mark one: field 4 VETTOREIV in clear, every
// field after it encrypted, the last one the CRC-32.
COMANDI encryptedCommand(int dim)
{
    // FORMATO is indexed by 1-based field number, while answer lists are 0-based. FORMATO[4]
    // therefore matches list index 3, where the IV sits in every answer below, and FORMATO[dim]
    // matches the last element.
    COMANDI c;
    c.DIM = quint8(dim);
    c.CIFRATO = true;
    c.FORMATO[4].NOME = "VETTOREIV";
    for (int k = 5; k <= dim; ++k)
        c.FORMATO[k].CIFRATO = true;
    c.FORMATO[dim].NOME = "CRC32";
    return c;
}

// The session of the reference answers below: IV 0A1B2C and key "ABCDEFGHIJKLM".
struct SessionCipherTest : testing::Test {
    // Every test in the fixture starts from this fixed key, so the reference answers decrypt.
    SessionCipherTest() { session.setCHIAVE("ABCDEFGHIJKLM"); }
    QList<QByteArray> errors;
    // Errors are collected instead of shown, so tests can count them and read their text.
    SessionCipher session{[this](const QByteArray& e) { errors.append(e); }};
};

} // namespace

TEST(Rc4, StandardVectors)
{
    struct Case { QByteArray key, plain, cipher; } cases[] = {
        {"Key", "Plaintext", hex("BBF316E8D940AF0AD3")},
        {"Wiki", "pedia", hex("1021BF0420")},
        {"Secret", "Attack at dawn", hex("459448701A190F4FA514250A38D4")},
        // 40-bit keys of the published keystream vectors; the second has bytes above 127.
        {hex("0102030405"), QByteArray(16, '\0'), hex("B2396305F03DC027CCC3524A0A1118A8")},
        {hex("833222772A"), QByteArray(16, '\0'), hex("80AD97BDC973DF8A2E879E92A497EFDA")},
    };
    // Each pass encodes after a fresh RC4_init to get the cipher text, then re-inits and decodes
    // that back to the plain text. rc4_decode serves both directions, and every RC4_init must
    // restart the keystream.
    for (const Case& c : cases) {
        TRC4 rc4;
        rc4.RC4_init(c.key, int(c.key.size()));
        EXPECT_EQ(rc4.rc4_decode(c.plain).toHex(), c.cipher.toHex()) << c.key.toStdString();
        rc4.RC4_init(c.key, int(c.key.size()));
        EXPECT_EQ(rc4.rc4_decode(c.cipher), c.plain);
    }
}

// With a zero-length key, rc4_decode returns its input unchanged, including bytes above 127.
TEST(Rc4, EmptyKeyLeavesTheBytesAsTheyAre)
{
    TRC4 rc4;
    rc4.RC4_init(QByteArray(), 0);
    EXPECT_EQ(rc4.rc4_decode(hex("00FF7F80")), hex("00FF7F80"));
}

// Empty input gives 0, which is why a CRC over no plain text must be 0. The byte 0x81 and "0000"
// are the plain texts of the first and third reference answers below.
TEST(Crc32, CheckValues)
{
    EXPECT_EQ(Calcola_CRC32(QByteArray()), 0u);
    EXPECT_EQ(Calcola_CRC32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Calcola_CRC32("0000"), 0x0C9BC472u);
    EXPECT_EQ(Calcola_CRC32(QByteArray(1, char(0x81))), 0x48BD5C3Bu);
}

// `length` is a minimum number of bytes: shorter results get zero bytes in front. For example,
// "0a1" keeps "0a", giving the byte 0A, padded to 00 00 0A.
TEST(Hex, ToBytes)
{
    struct Case { QByteArray digits; int length; QByteArray bytes; } cases[] = {
        {"0a1", 3, hex("00000A")},              // lone last digit ignored, padded in front
        {"0A1B2C3D", 3, hex("0A1B2C3D")},       // longer than asked: kept whole
        {"0a1B2c", 3, hex("0A1B2C")},
        {"", 2, hex("0000")},
        {"G1Z9", 2, hex("0109")},                // a non-hexadecimal digit counts as 0
        {"FF80", 0, hex("FF80")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex_a_Stringa(c.digits, c.length).toHex(), c.bytes.toHex()) << c.digits.toStdString();
}

TEST(Hex, FromBytes)
{
    EXPECT_EQ(Stringa_a_Hex(QByteArray()), QByteArray());
    EXPECT_EQ(Stringa_a_Hex(hex("0A")), "0A");
    EXPECT_EQ(Stringa_a_Hex(hex("00FF80A5")), "00FF80A5");
}

// 12000 bytes become 24000 digits. A length of 1 pads nothing, so the round trip must be exact.
TEST(Hex, FieldsLongerThanAnyFixedBufferRoundTrip)
{
    QByteArray bytes;
    for (int i = 0; i < 12000; ++i)
        bytes.append(char(i * 7));
    EXPECT_EQ(Hex_a_Stringa(Stringa_a_Hex(bytes), 1), bytes);
}

// Each entry is a 1-based position in the 40-digit hash. There are 26 distinct entries, one per
// hex digit of the 13-byte key.
TEST(HashKey, PositionTableHoldsTwentySixPlacesOfTheHash)
{
    std::set<int> seen;
    for (quint8 p : POSIZIONI_HASH) {
        EXPECT_GE(p, 1);
        EXPECT_LE(p, 40);
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), 26u);
}

TEST(HashKey, KeyTakesTheDigitsAtThePositionsInTableOrder)
{
    // One marked digit at a time: it must land in the key's nibble of that table entry.
    for (int k = 0; k < 26; ++k) {
        // The hash digit at entry k's position is set to F; the -1 turns the 1-based position into
        // an index. Only the key's k-th hex digit may then be F, which proves both the positions
        // and their order.
        QByteArray hash(40, '0');
        hash[POSIZIONI_HASH[std::size_t(k)] - 1] = 'F';
        QByteArray expected(26, '0');
        expected[k] = 'F';
        SessionCipher session;
        session.setHASH(hash);
        EXPECT_EQ(session.CHIAVE().toHex().toUpper(), expected) << "entry " << k;
    }
}

TEST(HashKey, WriterFormsKeyAndHashBytesWhateverTheVersion)
{
    SessionCipher session;
    session.setHASH("0123456789ABCDEF0123456789ABCDEF01234567");
    EXPECT_EQ(session.HASH(), "0123456789ABCDEF0123456789ABCDEF01234567");
    EXPECT_EQ(session.HASHCALCOLATO(), hex("0123456789ABCDEF0123456789ABCDEF01234567"));
    EXPECT_EQ(session.HASHCALCOLATOBASE64(), "ASNFZ4mrze8BI0VniavN7wEjRWc=");
    // HASH keeps the text as given, and HASHCALCOLATO is its 20 bytes. CHIAVE is the 26 picked
    // digits read as 13 bytes.
    EXPECT_EQ(session.CHIAVE(), Hex_a_Stringa(hashKeyDigits(session.HASH()), 13));
    EXPECT_EQ(session.CHIAVE().size(), 13);
}

TEST(HashKey, ShortOrBadHashGivesZeroDigits)
{
    SessionCipher session;
    // The key reads hash digits by position, so positions 1 to 3 give F and later ones count as 0.
    // HASHCALCOLATO follows the Hex_a_Stringa rules: the odd third digit is dropped and zeros are
    // padded in front to 20 bytes.
    session.setHASH("FFF");   // positions past 3 hold nothing
    QByteArray expected(26, '0');
    for (int k = 0; k < 26; ++k)
        expected[k] = POSIZIONI_HASH[std::size_t(k)] <= 3 ? 'F' : '0';
    EXPECT_EQ(session.CHIAVE().toHex().toUpper(), expected);
    EXPECT_EQ(session.HASHCALCOLATO(), hex("00000000000000000000000000000000000000FF"));

    // Non-hexadecimal digits count as 0, so an all-Z hash gives 13 zero bytes.
    session.setHASH(QByteArray(40, 'Z'));
    EXPECT_EQ(session.CHIAVE(), QByteArray(13, '\0'));
}

// Two hundred draws of 13 bytes each, every byte from 60 to 254. Over 2600 bytes both ends should
// come within ten of the limits, and no two keys may repeat.
TEST(SessionKey, ThirteenBytesFrom60To254)
{
    int lowest = 255, highest = 0;
    std::set<QByteArray> keys;
    for (int i = 0; i < 200; ++i) {
        const QByteArray key = drawSessionKey();
        ASSERT_EQ(key.size(), 13);
        for (char c : key) {
            lowest = std::min(lowest, int(quint8(c)));
            highest = std::max(highest, int(quint8(c)));
        }
        keys.insert(key);
    }
    EXPECT_GE(lowest, 60);
    EXPECT_LE(highest, 254);
    EXPECT_LT(lowest, 70);    // both ends of the range are reached
    EXPECT_GT(highest, 244);
    EXPECT_EQ(keys.size(), 200u);
}

TEST_F(SessionCipherTest, ReferenceAnswersPassTheCrc32Check)
{
    struct Case { QList<QByteArray> fields; QByteArray plaintext; } cases[] = {
        {{"OPA", "1", "ST", "0A1B2C", "CC", "055CEBC6"}, QByteArray(1, char(0x81))},
        {{"OPA", "1", "ST", "0a1b2c", "cc", "055cebc6"}, QByteArray(1, char(0x81))},
        {{"RPM", "1", "VA", "0A1B2C", "7DD187CD", "417A738F"}, "0000"},   // CRC 0C9BC472
        {{"OPA", "1", "VA", "0A1B2C", "7CCF85C8", "75D487", "7FCF83CD", "7ED887CD", "75D499CD", "79", "79B5",
          "7ECD32A1"},
         "1.258502.40390085.044T"},
        {{"OPA", "1", "ST", "0A1B2C", "4DE1B7FD"}, ""},   // nothing between: the CRC must be 0
    };
    for (const Case& c : cases) {
        // Verifica_CRC32 stores field 3 as the session IV and decrypts the fields from index 4 to
        // the end. The last of them holds the CRC. `plaintext` is the concatenation of the
        // decrypted fields between the IV and the CRC. Its CRC-32 must equal the decrypted last
        // field, both as eight digits and with the input digits in either case.
        const Crc32Check check = session.Verifica_CRC32(encryptedCommand(int(c.fields.size())), c.fields);
        EXPECT_TRUE(check.ok) << check.computed.toStdString() << "=" << check.received.toStdString();
        EXPECT_EQ(check.plaintext, c.plaintext);
        EXPECT_EQ(check.computed, check.received);
        EXPECT_EQ(session.VETTOREIV(), hex("0A1B2C"));
    }
}

TEST_F(SessionCipherTest, AnyFlippedByteFailsTheCheck)
{
    const QList<QByteArray> answer = {"RPM", "1", "VA", "0A1B2C", "7DD187CD", "417A738F"};
    const COMANDI command = encryptedCommand(6);
    for (int field = 3; field < answer.size(); ++field) {
        QList<QByteArray> bad = answer;
        // Changes the second hex digit of each field from the IV on, so the IV, the data and the
        // CRC field are each covered. A key differing only in its last letter must fail too.
        bad[field][1] = bad[field][1] == '0' ? '1' : '0';
        EXPECT_FALSE(session.Verifica_CRC32(command, bad).ok) << "field " << field;
    }
    session.setCHIAVE("ABCDEFGHIJKLN");
    EXPECT_FALSE(session.Verifica_CRC32(command, answer).ok);
}

TEST_F(SessionCipherTest, CrcWithLeadingZeroIsComparedAsEightDigits)
{
    const Crc32Check check =
        session.Verifica_CRC32(encryptedCommand(6), {"RPM", "1", "VA", "0A1B2C", "7DD187CD", "417A738F"});
    EXPECT_EQ(check.computed, "0C9BC472");
    EXPECT_EQ(check.received, "0C9BC472");
}

// Decifra_Campo takes a 0-based field index. It decrypts only fields that FORMATO marks as
// encrypted and returns the others as given.
TEST_F(SessionCipherTest, FieldDecryption)
{
    const COMANDI command = encryptedCommand(12);
    session.setVETTOREIV("0A1B2C");
    EXPECT_EQ(session.Decifra_Campo(command, 4, "7CCF85C8"), "1.25");
    EXPECT_EQ(session.Decifra_Campo(command, 3, "0A1B2C"), "0A1B2C");   // VETTOREIV is in clear
    EXPECT_EQ(session.Decifra_Campo(command, 0, "OPA"), "OPA");
    // Every field restarts the keystream: equal cipher texts give equal plain texts.
    EXPECT_EQ(session.Decifra_Campo(command, 5, "7CCF85C8"), "1.25");
    // An odd count of digits loses its last digit and gains a code-0 byte in front.
    TRC4 rc4;
    // The RC4 key of a field is the three IV bytes followed by the 13-byte session key, 16 bytes
    // in all.
    const QByteArray key = hex("0A1B2C") + "ABCDEFGHIJKLM";
    rc4.RC4_init(key, int(key.size()));
    EXPECT_EQ(session.Decifra_Campo(command, 4, "7CC"), rc4.rc4_decode(hex("007C")));
    // Positions past the command's 15 fields are not encrypted.
    EXPECT_EQ(session.Decifra_Campo(command, 14, "7CCF85C8"), "7CCF85C8");
    // With 15 fields, index 14 is FORMATO[15], the encrypted CRC field, so it decrypts. Index 15
    // and beyond fall outside the command and stay as text.
    EXPECT_EQ(session.Decifra_Campo(encryptedCommand(15), 14, "7CCF85C8"), "1.25");
    EXPECT_EQ(session.Decifra_Campo(encryptedCommand(15), 15, "7CCF85C8"), "7CCF85C8");
    EXPECT_EQ(session.Decifra_Campo(encryptedCommand(15), 40, "7CCF85C8"), "7CCF85C8");
}

TEST_F(SessionCipherTest, WithoutKeyOrVectorTheBytesStayUndecrypted)
{
    SessionCipher fresh;
    // Without a key or IV, Decifra_Campo still turns the digits into bytes. The result is the raw
    // bytes, not the hex text returned for fields in clear.
    EXPECT_EQ(fresh.Decifra_Campo(encryptedCommand(6), 4, "7CCF85C8"), hex("7CCF85C8"));
}

// Only setting the second half triggers the import. Until then, the encrypted session key and
// CHIAVE keep their earlier values.
TEST_F(SessionCipherTest, PublicKeyIsImportedOnceBothHalvesAreSet)
{
    RsaTestKey pair;
    session.setCHIAVESESSIONERSA("before");
    session.setMODULOCHIAVE(pair.modulusBase64());
    EXPECT_FALSE(session.publicKeyImported());
    EXPECT_EQ(session.CHIAVESESSIONERSA(), "before");
    EXPECT_EQ(session.CHIAVE(), "ABCDEFGHIJKLM");

    session.setESPONENTECHIAVE(pair.exponentBase64());
    EXPECT_TRUE(session.publicKeyImported());
    EXPECT_TRUE(errors.isEmpty());
    const QByteArray sent = session.CHIAVESESSIONERSA();
    // The result is 172 Base64 characters on one line, which is 128 bytes of RSA cipher text, the
    // length of the test key's modulus.
    EXPECT_EQ(sent.size(), 172);
    EXPECT_FALSE(sent.contains('\n'));
    const QByteArray key = session.CHIAVE();
    ASSERT_EQ(key.size(), 13);
    for (char c : key) {
        EXPECT_GE(quint8(c), 60);
        EXPECT_LE(quint8(c), 254);
    }
    // The test key's private half recovers exactly CHIAVE, so what is sent is the session key
    // itself.
    EXPECT_EQ(pair.decrypt(sent), key);

    // Writing either half again draws a new key under the current public key.
    session.setESPONENTECHIAVE(pair.exponentBase64());
    EXPECT_NE(session.CHIAVE(), key);
    EXPECT_EQ(pair.decrypt(session.CHIAVESESSIONERSA()), session.CHIAVE());
}

// Importing the second pair replaces the first, so only the second private key recovers CHIAVE.
TEST_F(SessionCipherTest, ANewInstrumentKeyReplacesTheOldOne)
{
    RsaTestKey first, second;
    session.setMODULOCHIAVE(first.modulusBase64());
    session.setESPONENTECHIAVE(first.exponentBase64());
    session.setMODULOCHIAVE(second.modulusBase64());
    session.setESPONENTECHIAVE(second.exponentBase64());
    EXPECT_EQ(second.decrypt(session.CHIAVESESSIONERSA()), session.CHIAVE());
    EXPECT_TRUE(first.decrypt(session.CHIAVESESSIONERSA()) != session.CHIAVE());
}

TEST_F(SessionCipherTest, BadPublicKeyIsAnImportFailure)
{
    RsaTestKey pair;
    const QByteArray good = pair.modulusBase64();
    QByteArray even = QByteArray::fromBase64(good);
    // Clears the lowest bit of the modulus's last byte, its least significant one, so the number
    // becomes even.
    even[even.size() - 1] = char(quint8(even.back()) & 0xFE);
    // Each case must fail the import with one fixed error. The cases are bad Base64, a second
    // modulus appended in markup, an embedded line break, a zero or even modulus, exponent 1, and
    // an unfilled placeholder.
    struct Case { QByteArray modulus, exponent; } cases[] = {
        {"not base64!", pair.exponentBase64()},
        {good + "</Modulus><Modulus>" + good, pair.exponentBase64()},
        {good.left(80) + "\r\n" + good.mid(80), pair.exponentBase64()},
        {"AAAA", pair.exponentBase64()},           // zero
        {even.toBase64(), pair.exponentBase64()},  // an even modulus
        {good, "AQ=="},                             // exponent 1
        {good, "{EXP}"},
    };
    for (const Case& c : cases) {
        errors.clear();
        // A fresh cipher for each case, so one case's failure leaves no state for the next.
        SessionCipher link([this](const QByteArray& e) { errors.append(e); });
        link.setCHIAVE("ABCDEFGHIJKLM");
        link.setCHIAVESESSIONERSA("before");
        link.setMODULOCHIAVE(c.modulus);
        link.setESPONENTECHIAVE(c.exponent);
        EXPECT_FALSE(link.publicKeyImported()) << c.modulus.toStdString();
        ASSERT_EQ(errors.size(), 1) << c.modulus.toStdString();
        EXPECT_EQ(errors[0], "RSA errore durante l'importazione della chiave pubblica");
        EXPECT_EQ(link.CHIAVESESSIONERSA(), "before");
        EXPECT_EQ(link.CHIAVE(), "ABCDEFGHIJKLM");
    }
    // A failed import after a good one leaves the session key that was sent.
    session.setMODULOCHIAVE(good);
    session.setESPONENTECHIAVE(pair.exponentBase64());
    const QByteArray sent = session.CHIAVESESSIONERSA();
    const QByteArray key = session.CHIAVE();
    errors.clear();
    // A single bad half is enough to drop the imported key, yet the sent key and CHIAVE stay as
    // they were.
    session.setMODULOCHIAVE("not base64!");
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(session.publicKeyImported());
    EXPECT_EQ(session.CHIAVESESSIONERSA(), sent);
    EXPECT_EQ(session.CHIAVE(), key);
}

// A modulus too small for the 13-byte key still imports, but the encryption fails. The sent key is
// left empty and one error is reported, and that error's text must not contain the drawn key.
TEST_F(SessionCipherTest, KeyThatCannotBeEncryptedIsReportedWithoutTheKey)
{
    session.setMODULOCHIAVE(tooSmallModulusBase64());
    session.setESPONENTECHIAVE("AQAB");
    EXPECT_TRUE(session.publicKeyImported());
    EXPECT_TRUE(session.CHIAVESESSIONERSA().isEmpty());
    ASSERT_EQ(session.CHIAVE().size(), 13);   // the last key drawn
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors[0].isEmpty());
    EXPECT_FALSE(errors[0].contains(session.CHIAVE()));
}
