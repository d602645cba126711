/*
 * Implements a link's session encryption: RC4 decryption of answer fields, their CRC-32 check, an
 * OpenSSL RSA public key, and the session key that key encrypts. SessionCipher holds the state:
 * once modulus and exponent are both set, each write imports the key and draws a fresh CHIAVE,
 * whose encryption becomes CHIAVESESSIONERSA. For an answer, Verifica_CRC32 sets VETTOREIV from
 * field 3, then decrypts each marked field under VETTOREIV + CHIAVE.
 */
#include "SessionCrypto.h"

#include "Timebase.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <zlib.h>

#include <algorithm>
#include <utility>

namespace {

const QByteArray kImportError = "RSA errore durante l'importazione della chiave pubblica";
// Genera_Chiave_Sessione draws and encrypts up to this many times before it reports an error.
constexpr int kKeyTries = 15;
constexpr int kKeyBytes = 13;
constexpr int kKeyCodeMin = 60;
constexpr int kKeyCodeCount = 195;   // 60..254

// Value of a hexadecimal digit; anything else counts as 0.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// The OpenSSL error queue as one line, emptied.
QByteArray openSslErrors(const char* step)
{
    QByteArray text = step;
    // Every queued code is popped, so the next step's report starts from an empty queue.
    while (unsigned long code = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(code, buf, sizeof buf);
        text += "; ";
        text += buf;
    }
    return text;
}

struct BnFree { void operator()(BIGNUM* p) const { BN_free(p); } };
struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct CtxFree { void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); } };
struct BldFree { void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); } };
struct ParamFree { void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); } };
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// A strictly decoded base64 number; null when the text is not base64 or the number is 0.
Bn numberFromBase64(const QByteArray& text)
{
    // Any invalid character makes the decoding fail instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return nullptr;
    const QByteArray& b = decoded.decoded;
    Bn n(BN_bin2bn(reinterpret_cast<const unsigned char*>(b.constData()), b.size(), nullptr));
    if (!n || BN_is_zero(n.get()))
        return nullptr;
    return n;
}

} // namespace

// ---- RC4

void TRC4::RC4_init(const QByteArray& KEY, int KEYLENGTH)
{
    // A length larger than the key is cut down to the key's size; zero or a negative length leaves
    // the cipher unkeyed.
    const int length = std::min<int>(KEYLENGTH, KEY.size());
    for (int i = 0; i < 256; ++i)
        FS[std::size_t(i)] = quint8(i);
    FIR = 0;
    FJR = 0;
    m_keyed = length > 0;
    if (!m_keyed)
        return;
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + quint8(KEY[i % length]) + FS[std::size_t(i)]) & 0xFF;
        std::swap(FS[std::size_t(i)], FS[std::size_t(j)]);
    }
}

quint8 TRC4::rc4_output()
{
    FIR = (FIR + 1) & 0xFF;
    FJR = (FJR + FS[std::size_t(FIR)]) & 0xFF;
    std::swap(FS[std::size_t(FIR)], FS[std::size_t(FJR)]);
    // Each call moves the state on, so rc4_decode uses one keystream byte per input byte, in
    // order.
    return FS[std::size_t((FS[std::size_t(FIR)] + FS[std::size_t(FJR)]) & 0xFF)];
}

QByteArray TRC4::rc4_decode(const QByteArray& text)
{
    if (!m_keyed)
        return text;
    QByteArray out = text;
    for (char& c : out)
        c = char(quint8(c) ^ rc4_output());
    return out;
}

// ---- CRC-32 and hexadecimal

quint32 Calcola_CRC32(const QByteArray& text)
{
    // A starting value of 0 gives the standard check: "123456789" yields 0xCBF43926.
    return quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(text.constData()), std::size_t(text.size())));
}

QByteArray Stringa_a_Hex(const QByteArray& text)
{
    return text.toHex().toUpper();
}

QByteArray Hex_a_Stringa(const QByteArray& digits, int length)
{
    // Digits "0A0B" with length 3 give one code-0 byte in front, then 0A 0B.
    const int nByte = digits.size() / 2;
    QByteArray out(std::max(0, length - nByte), '\0');
    out.reserve(out.size() + nByte);
    for (int k = 0; k < nByte; ++k)
        out.append(char(digitValue(digits[2 * k]) * 16 + digitValue(digits[2 * k + 1])));
    return out;
}

QByteArray hashKeyDigits(const QByteArray& hash)
{
    QByteArray cifre;
    for (quint8 posizione : POSIZIONI_HASH)
        cifre.append(posizione <= hash.size() ? hash[posizione - 1] : '0');
    return cifre;
}

QByteArray drawSessionKey()
{
    QByteArray key;
    unsigned char batch[32];
    // Batches of 32 secure bytes are drawn until 13 are accepted; if the generator fails, an empty
    // key is returned at once.
    while (key.size() < kKeyBytes) {
        if (RAND_bytes(batch, sizeof batch) != 1)
            return {};
        // Bytes above the last whole run of 195 values are dropped, so each code is equally likely.
        for (unsigned char b : batch) {
            // A byte b below 195 becomes code 60 + b, so 0 gives 60 and 194 gives 254; the size
            // test stops mid-batch once 13 codes are taken.
            if (b < kKeyCodeCount && key.size() < kKeyBytes)
                key.append(char(kKeyCodeMin + b));
        }
    }
    return key;
}

bool isEncryptedField(const COMANDI& comando, int posizione)
{
    // The field table counts from 1: answer position 4 is looked up as entry 5.
    const int entry = posizione + 1;
    return comando.FORMATO.contains(entry) && comando.FORMATO[entry].CIFRATO;
}

// ---- RSA

struct RsaPublicKey::Key {
    Pkey pkey;
};

RsaPublicKey::RsaPublicKey() = default;
RsaPublicKey::~RsaPublicKey() = default;

bool RsaPublicKey::imported() const
{
    return m_key != nullptr;
}

bool RsaPublicKey::ImportPublicKey(const QByteArray& moduloBase64, const QByteArray& esponenteBase64)
{
    // The old key is dropped first, so a failed import leaves no key at all.
    m_key.reset();
    ERR_clear_error();
    Bn n = numberFromBase64(moduloBase64);
    Bn e = numberFromBase64(esponenteBase64);
    if (!n || !e) {
        m_lastError = n ? "the exponent is not a base64 number" : "the modulus is not a base64 number";
        return false;
    }
    std::unique_ptr<OSSL_PARAM_BLD, BldFree> bld(OSSL_PARAM_BLD_new());
    if (!bld || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get())
        || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get())) {
        m_lastError = openSslErrors("key parameters");
        return false;
    }
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(bld.get()));
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* raw = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0
        || EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) {
        m_lastError = openSslErrors("key import");
        return false;
    }
    Pkey pkey(raw);
    // An even modulus or exponent, or an exponent of 1, is no RSA public key.
    PkeyCtx check(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr));
    if (!check || EVP_PKEY_public_check(check.get()) != 1) {
        m_lastError = openSslErrors("key check");
        return false;
    }
    m_key = std::make_unique<Key>(Key{std::move(pkey)});
    m_lastError.clear();
    return true;
}

QByteArray RsaPublicKey::EncryptStringENC(const QByteArray& bytes)
{
    if (!m_key) {
        m_lastError = "no public key imported";
        return {};
    }
    ERR_clear_error();
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, m_key->pkey.get(), nullptr));
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    std::size_t outLen = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0
        || EVP_PKEY_encrypt(ctx.get(), nullptr, &outLen, in, std::size_t(bytes.size())) <= 0) {
        m_lastError = openSslErrors("encryption");
        return {};
    }
    QByteArray out(qsizetype(outLen), '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &outLen, in,
                         std::size_t(bytes.size())) <= 0) {
        m_lastError = openSslErrors("encryption");
        return {};
    }
    out.truncate(qsizetype(outLen));
    m_lastError.clear();
    return out.toBase64();
}

// ---- Session state of a link

SessionCipher::SessionCipher(ErrorSink onError)
    : m_onError(std::move(onError))
{
}

SessionCipher::~SessionCipher() = default;

void SessionCipher::setVETTOREIV(const QByteArray& cifre)
{
    // The result has at least three bytes: "0A0B0C" gives 0A 0B 0C, and an empty value gives three
    // code-0 bytes.
    m_vettoreIv = Hex_a_Stringa(cifre, 3);
}

void SessionCipher::setHASH(const QByteArray& hash)
{
    m_hash = hash;
    // The 26 digits become 13 bytes; this CHIAVE stands until Genera_Chiave_Sessione or setCHIAVE
    // replaces it.
    m_chiave = Hex_a_Stringa(hashKeyDigits(hash), kKeyBytes);
    m_hashCalcolato = Hex_a_Stringa(hash, 20);
    m_hashCalcolatoBase64 = m_hashCalcolato.left(20).toBase64();
}

void SessionCipher::setMODULOCHIAVE(const QByteArray& modulo)
{
    m_moduloChiave = modulo;
    importPublicKey();
}

void SessionCipher::setESPONENTECHIAVE(const QByteArray& esponente)
{
    m_esponenteChiave = esponente;
    importPublicKey();
}

void SessionCipher::setPublicKey(const QByteArray& modulo, const QByteArray& esponente)
{
    m_moduloChiave = modulo;
    m_esponenteChiave = esponente;
    importPublicKey();
}

void SessionCipher::importPublicKey()
{
    if (m_moduloChiave.isEmpty() || m_esponenteChiave.isEmpty())
        return;
    // On failure the sink gets only the fixed import text; the OpenSSL detail stays in m_rsa's
    // LastErrorText.
    m_chiavePubblicaImportata = m_rsa.ImportPublicKey(m_moduloChiave, m_esponenteChiave);
    if (m_chiavePubblicaImportata)
        Genera_Chiave_Sessione();
    else if (m_onError)
        m_onError(kImportError);
}

void SessionCipher::Genera_Chiave_Sessione()
{
    // processEvents can run handlers that free this object, so the guard is taken first, and alive
    // is checked after each pass before any member is touched.
    const LifetimeGuard alive(m_lifetime);
    for (int attempt = 0; attempt < kKeyTries; ++attempt) {
        timebase().processEvents();
        if (!alive)
            return;
        const QByteArray key = drawSessionKey();
        // A failed draw keeps the previous CHIAVE; a failed encryption keeps the new CHIAVE with
        // an empty CHIAVESESSIONERSA, and the loop tries again.
        if (!key.isEmpty())
            m_chiave = key;
        m_chiaveSessioneRsa = key.isEmpty() ? QByteArray() : m_rsa.EncryptStringENC(key);
        if (!m_chiaveSessioneRsa.isEmpty())
            return;
    }
    // The key itself never goes into the report.
    if (m_onError)
        m_onError(m_rsa.LastErrorText());
}

QByteArray SessionCipher::decrypt(const QByteArray& cifre)
{
    // Digits "12AB" give length 2 and the bytes 0x12 0xAB, with no padding.
    const QByteArray bytes = Hex_a_Stringa(cifre, int((cifre.size() + 1) / 2));
    const QByteArray key = m_vettoreIv + m_chiave;
    // The schedule is rebuilt for every field, so each field decrypts from keystream byte 0,
    // whatever was decrypted before it.
    m_rc4.RC4_init(key, int(key.size()));
    return m_rc4.rc4_decode(bytes);
}

QByteArray SessionCipher::Decifra_Campo(const COMANDI& comando, int posizione, const QByteArray& valore)
{
    return isEncryptedField(comando, posizione) ? decrypt(valore) : valore;
}

Crc32Check SessionCipher::Verifica_CRC32(const COMANDI& comando, const QList<QByteArray>& campi)
{
    Crc32Check check;
    const int n = int(campi.size());
    // With fewer than four fields, VETTOREIV becomes three code-0 bytes.
    setVETTOREIV(n > 3 ? campi[3] : QByteArray());
    // With 8 fields, fields 4, 5 and 6 form the plaintext; field 7 carries the CRC, and fields 0
    // to 3 are left out.
    for (int k = 4; k <= n - 2; ++k)
        check.plaintext += Decifra_Campo(comando, k, campi[k]);
    if (n > 0)
        check.received = Stringa_a_Hex(Decifra_Campo(comando, n - 1, campi[n - 1]));
    // number() drops leading zeros, so 0x00AB12CD gives "AB12CD", which is padded back to
    // "00AB12CD" to match the 8 digits received.
    check.computed = QByteArray::number(Calcola_CRC32(check.plaintext), 16).toUpper().rightJustified(8, '0');
    check.ok = check.computed == check.received;
    return check;
}
