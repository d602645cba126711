#pragma once

#include <QByteArray>
#include <memory>

// An RSA key pair made for a test, with its public half as an instrument gives
// it (modulus and exponent in base64) and a PKCS #1 v1.5 decryption.
class RsaTestKey {
public:
    explicit RsaTestKey(int bits = 1024);
    ~RsaTestKey();
    RsaTestKey(const RsaTestKey&) = delete;
    RsaTestKey& operator=(const RsaTestKey&) = delete;

    QByteArray modulusBase64() const;
    QByteArray exponentBase64() const;
    // Empty when base64Cipher does not decrypt.
    QByteArray decrypt(const QByteArray& base64Cipher) const;

private:
    struct Pair;
    std::unique_ptr<Pair> m_pair;
};

// A modulus of two 64-bit primes: a well-formed key too small to carry a session key.
QByteArray tooSmallModulusBase64();
