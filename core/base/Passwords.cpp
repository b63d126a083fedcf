/*
 * Passwords turns a password into a text that carries its own iteration count and salt; Verify and
 * Proof read both back and run the same derive step, so a change of the current count does not
 * lock older hashes out. SecretBox encrypts short texts with AES-256-GCM under a key file: Seal
 * creates the key when there is none, while Open only reads it and answers a failed decryption
 * with an empty optional.
 */
#include "base/Passwords.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <openssl/evp.h>
#include <stdexcept>

namespace Passwords {

namespace {

// Written into each new hash, so raising it leaves older hashes verifiable while NeedsRehash
// starts to flag them.
constexpr int kIterations = 120000;
// Changing this would make IsHash reject the hashes already stored, and Verify would then compare
// them as clear text.
const QString kPrefix = QStringLiteral("pbkdf2-sha256");

// n must be a multiple of four: the generator fills whole 32-bit words, so 16 bytes take 4 of
// them.
QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(b.data()), n / 4);
    return b;
}

// PBKDF2-HMAC-SHA256 through OpenSSL: the same key as QPasswordDigestor's, about six times sooner,
// which every login and password check waits for.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("password key derivation failed");
    return key;
}


}  // namespace

bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences gather in diff instead of ending the loop: 0x41 against 0x43 sets bit 0x02,
    // which no later byte can clear.
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString Hash(const QString& password)
{
    const QByteArray salt = randomBytes(16);
    return kPrefix + u'$' + QString::number(kIterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(derive(password, salt, kIterations).toBase64());
}

bool IsHash(const QString& stored)
{
    const QStringList p = stored.split(u'$');
    // The size test comes first to keep the indexes in range; toInt gives 0 for a malformed count,
    // which fails the last test.
    return p.size() == 4 && p[0] == kPrefix && p[1].toInt() > 0;
}

bool Verify(const QString& password, const QString& stored)
{
    if (!IsHash(stored))
        return SameBytes(password.toUtf8(), stored.toUtf8());
    const QStringList p = stored.split(u'$');
    const QByteArray salt = QByteArray::fromBase64(p[2].toLatin1());
    const QByteArray hash = QByteArray::fromBase64(p[3].toLatin1());
    // The count comes from the stored text, not from kIterations; a stored key that does not
    // decode to 32 bytes fails on length.
    return SameBytes(derive(password, salt, p[1].toInt()), hash);
}

bool NeedsRehash(const QString& stored)
{
    return !IsHash(stored) || stored.split(u'$').value(1).toInt() < kIterations;
}

QString Form(const QString& stored)
{
    // Base64 has no dollar sign, so the last one precedes the key, and cutting there leaves the
    // three fields Proof expects.
    return IsHash(stored) ? stored.left(stored.lastIndexOf(u'$')) : QString();
}

QString Proof(const QString& password, const QString& form)
{
    const QStringList p = form.split(u'$');
    if (p.size() != 3 || p[0] != kPrefix || p[1].toInt() <= 0)
        return {};
    return QString::fromLatin1(derive(password, QByteArray::fromBase64(p[2].toLatin1()), p[1].toInt()).toBase64());
}

bool FormNeedsRehash(const QString& form)
{
    // A form without a readable count is taken as 0 iterations and so gives true.
    return form.split(u'$').value(1).toInt() < kIterations;
}

}  // namespace Passwords

namespace SecretBox {

namespace {

QString keyFileName;

QByteArray loadKey(bool create)
{
    const QString name = KeyFile();
    QFile f(name);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray key = f.readAll();
        if (key.size() == 32)
            return key;
    }
    // Open stops here when there is no usable key, since a fresh one could not decrypt anything
    // sealed earlier.
    if (!create)
        return {};
    QDir().mkpath(QFileInfo(name).absolutePath());
    QByteArray key(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), 8);
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the key file " + name.toStdString());
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(key);
    // QSaveFile replaces the target only on commit, which also fails after a failed write, so the
    // write above needs no test of its own.
    if (!out.commit())
        throw std::runtime_error("cannot write the key file " + name.toStdString());
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

}  // namespace

void SetKeyFile(const QString& fileName)
{
    keyFileName = fileName;
}

QString KeyFile()
{
    if (!keyFileName.isEmpty())
        return keyFileName;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("pharmacy/secret.key"));
}

QString Seal(const QString& plain)
{
    const QByteArray key = loadKey(true);
    // A fresh nonce for each call: GCM loses its protection when one repeats under the same key.
    QByteArray nonce(12, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(nonce.data()), 3);
    const QByteArray in = plain.toUtf8();
    QByteArray out(in.size(), Qt::Uninitialized);
    QByteArray tag(16, Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    const bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                       reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
                    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                      reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) == 1 &&
                    (total = len, EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1) &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("encryption failed");
    // Open cuts the parts by these fixed sizes: 5 bytes of text give 12 + 5 + 16 = 33 bytes, 44
    // base64 characters, 47 with the prefix.
    return QStringLiteral("v1:") + QString::fromLatin1((nonce + out + tag).toBase64());
}

bool IsSealed(const QString& text)
{
    return text.startsWith(QLatin1String("v1:"));
}

std::optional<QString> Open(const QString& sealed)
{
    if (!IsSealed(sealed))
        return std::nullopt;
    const QByteArray key = loadKey(false);
    const QByteArray raw = QByteArray::fromBase64(sealed.mid(3).toLatin1());
    // 28 is nonce plus tag, the length an empty text seals to; anything shorter would give a
    // negative ciphertext length below.
    if (key.isEmpty() || raw.size() < 28)
        return std::nullopt;
    const QByteArray nonce = raw.left(12);
    const QByteArray tag = raw.right(16);
    const QByteArray in = raw.mid(12, raw.size() - 28);
    QByteArray out(in.size(), Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The tag must be set before the final call, which checks it; until that succeeds the bytes in
    // out are unverified and must not be returned.
    const bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                       reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
                    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                      reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<char*>(tag.constData())) == 1 &&
                    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    return QString::fromUtf8(out);
}

}  // namespace SecretBox
