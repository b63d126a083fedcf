/*
 * Replaces one installed file with a downloaded one and holds the helpers for that: key reading,
 * signature checking, leftover cleanup and a search for running programs. An update goes in a
 * fixed order: download to a temporary file, fetch the signature, verify, back up the installed
 * file, set the mode, rename. Each step that fails before the final rename deletes the temporary
 * file and leaves the installed one under its name. The shared temporary suffix is what links an
 * interrupted update to the later cleanup.
 */
#include "FileUpdate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {

const QString kPart = QStringLiteral(".dovrin-part");

// "tessaro" becomes ".tessaro.dovrin-part" in the same folder. Being beside the target keeps both
// on one file system, which rename() needs to replace a file in one step.
QString partOf(const QString& folder, const QString& name) { return QDir(folder).filePath(u'.' + name + kPart); }

// Reads errno, so it must be called before any other call can change it.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// A rename changes the folder, not the file, so the folder itself is synced to make the new name
// last through a power cut.
bool syncFolder(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The backup as name + ".bak", replaced in one step: a hard link to the installed file (it keeps
// the old bytes when the new file is renamed over the name), or a copy where links are refused.
bool keepBackup(const QString& folder, const QString& name)
{
    const QString target = QDir(folder).filePath(name);
    const QString part = partOf(folder, name + QStringLiteral(".bak"));
    // Both link() and QFile::copy refuse an existing destination, so a part left by an earlier run
    // would block the backup.
    QFile::remove(part);
    if (::link(encoded(target).constData(), encoded(part).constData()) != 0 && !QFile::copy(target, part))
        return false;
    if (::rename(encoded(part).constData(), encoded(target + QStringLiteral(".bak")).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return true;
}

struct PkeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioDeleter {
    void operator()(BIO* b) const { BIO_free(b); }
};

// Trims first because a line end after the text would count as a decoding error. Bad input gives
// an empty array, which the callers reject by its length.
QByteArray strictBase64(const QByteArray& text)
{
    const auto r = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return r ? *r : QByteArray();
}

}  // namespace

// A NUL is refused because the path is later passed as a C string, which would end there and name
// another file.
bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

QStringList LeftoverFiles(const QString& folder)
{
    QStringList found;
    // The Hidden filter is needed since the temporary names start with a dot. The pattern also
    // finds the unfinished backups, such as ".tessaro.bak.dovrin-part".
    QDirIterator it(folder, {u'*' + kPart}, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext())
        found << it.next();
    return found;
}

void RemoveLeftovers(const QString& folder)
{
    for (const QString& f : LeftoverFiles(folder))
        QFile::remove(f);
}

bool FindRunningSoft(const QString& fileName)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        // Only folders with a numeric name are processes; others, such as /proc/sys, are passed
        // over.
        pid.toInt(&number);
        if (!number)
            continue;
        // The executable, or the first word of the command line where another user's link is closed.
        QString exe = QFileInfo(proc.filePath(pid + QStringLiteral("/exe"))).symLinkTarget();
        if (exe.isEmpty()) {
            QFile cmdline(proc.filePath(pid + QStringLiteral("/cmdline")));
            if (cmdline.open(QIODevice::ReadOnly))
                exe = QString::fromLocal8Bit(cmdline.readAll().split('\0').value(0));
        }
        // The kernel adds this ten-character suffix when the name a process was started from is
        // gone, as after a new file was renamed over it. Without the cut, such a process would not
        // match.
        if (exe.endsWith(QLatin1String(" (deleted)")))
            exe.chop(10);
        if (!exe.isEmpty() && QFileInfo(exe).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray ReadPublicKey(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return {};
    if (bytes.startsWith("-----BEGIN")) {
        std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
        std::unique_ptr<EVP_PKEY, PkeyDeleter> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
        // A PEM block can hold other key types, such as RSA; only Ed25519 is accepted.
        if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
            return {};
        QByteArray raw(32, '\0');
        size_t length = size_t(raw.size());
        if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1 ||
            length != 32)
            return {};
        return raw;
    }
    // 32 raw bytes are 44 base64 characters; text that decodes to another length gives an empty
    // key.
    const QByteArray raw = strictBase64(bytes);
    return raw.size() == 32 ? raw : QByteArray();
}

bool VerifySignature(const QByteArray& data, const QByteArray& sig, const QByteArray& publicKey)
{
    if (publicKey.size() != 32)
        return false;
    // The two forms cannot be confused: 64 raw bytes are 88 characters in base64, while 64 base64
    // characters decode to at most 48 bytes.
    const QByteArray signature = sig.size() == 64 ? sig : strictBase64(sig);
    if (signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()), 32));
    std::unique_ptr<EVP_MD_CTX, CtxDeleter> ctx(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so no digest is named, and the data must be given whole in one
    // call instead of in pieces.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                            size_t(data.size())) == 1;
}

FileOutcome UpdateFile(const QString& folder, const QString& name, const QString& url, const QByteArray& publicKey,
                       const net::DownloadProgress& progress)
{
    const QString signatureFailed = QStringLiteral("签名校验失败");
    if (!IsPlainFileName(name))
        return {FileOutcome::Failed, QStringLiteral("文件名不能含有文件夹")};
    // Without a key nothing could be checked: nothing is fetched.
    if (publicKey.size() != 32)
        return {FileOutcome::Failed, signatureFailed};

    const QString target = QDir(folder).filePath(name);
    const QString part = partOf(folder, name);
    QFile::remove(part);
    QFile file(part);
    // Created for the owner to read and write only, so the unchecked download cannot be executed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {FileOutcome::Failed, QStringLiteral("无法创建临时文件：") + file.errorString()};
    // The outcome is built before this runs, so an errno text in it is taken before close and
    // remove can change errno.
    auto discard = [&](FileOutcome outcome) {
        file.close();
        QFile::remove(part);
        return outcome;
    };
    try {
        net::DownloadToFile(url, file, progress);
    } catch (const net::HttpError& e) {
        return discard({FileOutcome::Failed, e.message()});
    }
    // Must come before close(), after which there is no handle to sync.
    if (::fsync(file.handle()) != 0)
        return discard({FileOutcome::Failed, QStringLiteral("写入文件失败：") + systemError()});
    file.close();

    QByteArray signature;
    try {
        net::HttpRequest request;
        request.url = url + QStringLiteral(".sig");
        signature = net::Send(request).body;
    } catch (const net::HttpError&) {
        return discard({FileOutcome::Failed, signatureFailed});
    }
    {
        // Verifies the bytes read back from the temporary file, the same file that is renamed
        // later. The block closes it before that.
        QFile check(part);
        if (!check.open(QIODevice::ReadOnly) || !VerifySignature(check.readAll(), signature, publicKey))
            return discard({FileOutcome::Failed, signatureFailed});
    }

    struct stat old {};
    const bool exists = ::stat(encoded(target).constData(), &old) == 0;
    // The backup waits until the signature has passed, so a bad download does not replace the last
    // good .bak.
    if (exists && !keepBackup(folder, name))
        return discard({FileOutcome::BackupFailed, target});
    // An installed file with mode 0700 passes 0700 on; a file not installed before gets 0755.
    const mode_t mode = exists ? (old.st_mode & 07777) : 0755;
    // The mode is set before the rename, so the program never appears under its name without its
    // execute bits.
    if (::chmod(encoded(part).constData(), mode) != 0 ||
        ::rename(encoded(part).constData(), encoded(target).constData()) != 0)
        return discard({FileOutcome::Failed, QStringLiteral("替换文件失败：") + systemError()});
    // The new file is already in place, so the result of this sync does not change the outcome.
    syncFolder(folder);
    return {FileOutcome::Done, {}};
}

}  // namespace updater
