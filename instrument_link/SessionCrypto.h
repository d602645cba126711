#pragma once

#include "CommandTables.h"
#include "Lifetime.h"

#include <QByteArray>
#include <QList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

// Session encryption of protocol versions 200 and 210. Every byte string here is
// a QByteArray, one byte a character; nothing passes through a text codec.

// RC4 (ARC4), the cipher of encrypted answer fields.
class TRC4 {
public:
    // A key of no bytes leaves the cipher unkeyed: rc4_decode then returns its text unchanged.
    void RC4_init(const QByteArray& KEY, int KEYLENGTH);
    quint8 rc4_output();
    // Encrypting and decrypting are the same operation.
    QByteArray rc4_decode(const QByteArray& text);

private:
    int FIR = 0;
    int FJR = 0;
    std::array<quint8, 256> FS{};
    bool m_keyed = false;
};

// Standard CRC-32 (IEEE 802.3, as zlib); the empty text gives 0.
quint32 Calcola_CRC32(const QByteArray& text);
// Two upper-case hexadecimal digits per byte, high half first.
QByteArray Stringa_a_Hex(const QByteArray& text);
// Digit pairs to bytes, either case; a lone last digit is ignored and any other
// character counts as 0. Fewer bytes than length are padded with code 0 in front;
// more are kept.
QByteArray Hex_a_Stringa(const QByteArray& digits, int length);

// Placeholder positions of our own, not taken from any instrument: a station with version-200 instruments must hold them against the instrument's documentation.
inline constexpr std::array<quint8, 26> POSIZIONI_HASH = {
    1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37, 40, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36};

// The 26 digits of hash at POSIZIONI_HASH, in the table's order; a position past
// the end of hash gives "0" (as a non-hexadecimal digit does when read).
QByteArray hashKeyDigits(const QByteArray& hash);

// 13 bytes, each uniform in 60..254, from the system's secure generator; empty
// when the generator fails.
QByteArray drawSessionKey();

// True when the answer field at position (the instrument field being 0) travels
// encrypted. A position past the command's field table is not encrypted.
bool isEncryptedField(const COMANDI& comando, int posizione);

// The instrument's RSA public key, built from its modulus and exponent (base64 of
// unsigned big-endian numbers), encrypting with PKCS #1 v1.5 padding.
class RsaPublicKey {
public:
    RsaPublicKey();
    ~RsaPublicKey();
    RsaPublicKey(const RsaPublicKey&) = delete;
    RsaPublicKey& operator=(const RsaPublicKey&) = delete;

    // Replaces the key; false (and no key) when a value is not strict base64 of a
    // non-zero number or the two do not form a usable public key.
    bool ImportPublicKey(const QByteArray& moduloBase64, const QByteArray& esponenteBase64);
    bool imported() const;
    // The encryption of bytes as base64 without line breaks; empty on failure.
    QByteArray EncryptStringENC(const QByteArray& bytes);
    // The last failure, for the error report. Never holds the data encrypted.
    QByteArray LastErrorText() const { return m_lastError; }

private:
    struct Key;
    std::unique_ptr<Key> m_key;
    QByteArray m_lastError;
};

// What a CRC-32 check compared, for the link's log.
struct Crc32Check {
    bool ok = false;
    QByteArray plaintext;   // the decrypted fields between VETTOREIV and the last one
    QByteArray computed;    // 8 upper-case digits
    QByteArray received;    // the decrypted last field in hexadecimal
};

// The session-encryption state of one link: the values behind its properties
// HASH, HASHCALCOLATO, HASHCALCOLATOBASE64, CHIAVE, VETTOREIV, CHIAVESESSIONERSA,
// MODULOCHIAVE and ESPONENTECHIAVE, and the operations on them.
class SessionCipher {
public:
    // Receives the text of an error of type 0 (public-key import, session key).
    using ErrorSink = std::function<void(const QByteArray& error)>;
    explicit SessionCipher(ErrorSink onError = {});
    ~SessionCipher();
    SessionCipher(const SessionCipher&) = delete;
    SessionCipher& operator=(const SessionCipher&) = delete;

    const QByteArray& HASH() const { return m_hash; }
    const QByteArray& HASHCALCOLATO() const { return m_hashCalcolato; }
    const QByteArray& HASHCALCOLATOBASE64() const { return m_hashCalcolatoBase64; }
    const QByteArray& CHIAVE() const { return m_chiave; }
    const QByteArray& VETTOREIV() const { return m_vettoreIv; }
    const QByteArray& CHIAVESESSIONERSA() const { return m_chiaveSessioneRsa; }
    const QByteArray& MODULOCHIAVE() const { return m_moduloChiave; }
    const QByteArray& ESPONENTECHIAVE() const { return m_esponenteChiave; }
    bool publicKeyImported() const { return m_chiavePubblicaImportata; }

    // Six hexadecimal digits become three bytes.
    void setVETTOREIV(const QByteArray& cifre);
    // Forms CHIAVE, HASHCALCOLATO and HASHCALCOLATOBASE64, whatever the version.
    void setHASH(const QByteArray& hash);
    void setHASHCALCOLATO(const QByteArray& valore) { m_hashCalcolato = valore; }
    void setHASHCALCOLATOBASE64(const QByteArray& valore) { m_hashCalcolatoBase64 = valore; }
    void setCHIAVE(const QByteArray& chiave) { m_chiave = chiave; }
    void setCHIAVESESSIONERSA(const QByteArray& valore) { m_chiaveSessioneRsa = valore; }
    // Once both are non-empty, each write imports the public key from the current
    // modulus and exponent and draws a new session key.
    void setMODULOCHIAVE(const QByteArray& modulo);
    void setESPONENTECHIAVE(const QByteArray& esponente);
    // Both values of one "TG" answer at once: one import, never of half an old key.
    void setPublicKey(const QByteArray& modulo, const QByteArray& esponente);

    // Draws CHIAVE and encrypts it with the imported key into CHIAVESESSIONERSA.
    // Lets waiting events run once per try; stops if they free this session.
    void Genera_Chiave_Sessione();

    // The plain value of an answer field: decrypted when the command marks its
    // position encrypted, else unchanged.
    QByteArray Decifra_Campo(const COMANDI& comando, int posizione, const QByteArray& valore);
    // Hexadecimal digits decrypted under VETTOREIV + CHIAVE, from a fresh key schedule.
    QByteArray decrypt(const QByteArray& cifre);
    // Takes VETTOREIV from field 3 and checks the answer's last field against the
    // CRC-32 of the decrypted fields between.
    Crc32Check Verifica_CRC32(const COMANDI& comando, const QList<QByteArray>& campi);

private:
    void importPublicKey();

    ErrorSink m_onError;
    Lifetime m_lifetime;
    QByteArray m_hash, m_hashCalcolato, m_hashCalcolatoBase64;
    QByteArray m_chiave, m_vettoreIv, m_chiaveSessioneRsa;
    QByteArray m_moduloChiave, m_esponenteChiave;
    bool m_chiavePubblicaImportata = false;
    TRC4 m_rc4;
    RsaPublicKey m_rsa;
};
