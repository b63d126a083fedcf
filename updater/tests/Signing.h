// Ed25519 key pairs and detached signatures for the tests, made with OpenSSL as a release would.
#pragma once

#include <QByteArray>
#include <openssl/evp.h>
#include <stdexcept>

namespace updater_test {

struct KeyPair {
    KeyPair()
    {
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        if (!key)
            throw std::runtime_error("no Ed25519 key");
    }
    ~KeyPair() { EVP_PKEY_free(key); }
    KeyPair(const KeyPair&) = delete;
    KeyPair& operator=(const KeyPair&) = delete;

    // [Install] UpdateKey: base64 of the 32 raw bytes.
    QByteArray publicBase64() const { return publicRaw().toBase64(); }
    QByteArray publicRaw() const
    {
        QByteArray raw(32, '\0');
        size_t n = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &n);
        return raw;
    }
    QByteArray sign(const QByteArray& data) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        QByteArray sig(64, '\0');
        size_t n = 64;
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }
    EVP_PKEY* key = nullptr;
};

}  // namespace updater_test
