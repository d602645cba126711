/*
 * Wraps an OpenSSL RSA key. The constructor generates it, the base64 accessors export its modulus
 * and exponent as big-endian bytes, and decrypt undoes PKCS #1 v1.5 encryption made with the
 * public half. tooSmallModulusBase64 builds a bare modulus from two small primes, with no key
 * behind it.
 */
#include "RsaTestKey.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <stdexcept>

namespace {

QByteArray base64Of(const BIGNUM* n)
{
    // BN_num_bytes sizes the buffer exactly, so BN_bn2bin fills it with the big-endian magnitude
    // and no leading zeros.
    QByteArray bytes(BN_num_bytes(n), '\0');
    BN_bn2bin(n, reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes.toBase64();
}

QByteArray bnParam(EVP_PKEY* pkey, const char* name)
{
    BIGNUM* n = nullptr;
    // The call allocates n, which is freed once it has been encoded.
    if (EVP_PKEY_get_bn_param(pkey, name, &n) != 1)
        throw std::runtime_error("no RSA parameter");
    const QByteArray text = base64Of(n);
    BN_free(n);
    return text;
}

} // namespace

struct RsaTestKey::Pair {
    EVP_PKEY* pkey = nullptr;
    ~Pair() { EVP_PKEY_free(pkey); }
};

RsaTestKey::RsaTestKey(int bits)
    : m_pair(std::make_unique<Pair>())
{
    m_pair->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(bits));
    if (!m_pair->pkey)
        throw std::runtime_error("RSA key generation failed");
}

RsaTestKey::~RsaTestKey() = default;

QByteArray RsaTestKey::modulusBase64() const
{
    return bnParam(m_pair->pkey, "n");
}

QByteArray RsaTestKey::exponentBase64() const
{
    return bnParam(m_pair->pkey, "e");
}

QByteArray RsaTestKey::decrypt(const QByteArray& base64Cipher) const
{
    const QByteArray cipher = QByteArray::fromBase64(base64Cipher);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, m_pair->pkey, nullptr);
    // The plaintext is never longer than the ciphertext, so this size is room enough. outLen comes
    // back as the real length.
    QByteArray out(cipher.size(), '\0');
    size_t outLen = size_t(out.size());
    // Each step runs only if the earlier ones succeeded, and any failure yields an empty result.
    const bool ok = ctx && EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0
        && EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &outLen,
                            reinterpret_cast<const unsigned char*>(cipher.constData()), size_t(cipher.size())) > 0;
    EVP_PKEY_CTX_free(ctx);
    return ok ? out.left(qsizetype(outLen)) : QByteArray();
}

QByteArray tooSmallModulusBase64()
{
    BIGNUM* p = BN_new();
    BIGNUM* q = BN_new();
    BIGNUM* n = BN_new();
    BN_CTX* ctx = BN_CTX_new();
    // Two 64-bit primes give a modulus of about 128 bits.
    BN_generate_prime_ex(p, 64, 0, nullptr, nullptr, nullptr);
    BN_generate_prime_ex(q, 64, 0, nullptr, nullptr, nullptr);
    BN_mul(n, p, q, ctx);
    const QByteArray text = base64Of(n);
    BN_CTX_free(ctx);
    BN_free(n);
    BN_free(q);
    BN_free(p);
    return text;
}
