// Operator passwords are kept as salted PBKDF2 hashes. One routine checks them everywhere.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Passwords {
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in base64).
QString Hash(const QString& password);
bool IsHash(const QString& stored);
// True when the password matches what is stored: a hash, or a clear value an older set still
// carries (the caller then replaces it by its hash: see NeedsRehash).
bool Verify(const QString& password, const QString& stored);
// Equal bytes, compared in a time that does not tell where they differ.
bool SameBytes(const QByteArray& a, const QByteArray& b);
// True when a matching stored value should be replaced by Hash(password).
bool NeedsRehash(const QString& stored);
// A hash without its key ("pbkdf2-sha256$<iterations>$<salt>"): what a check that never sees the
// stored hash needs to derive the key. Empty for anything but a hash.
QString Form(const QString& stored);
// The key (base64) that the password derives under a form; empty when the form cannot be read.
QString Proof(const QString& password, const QString& form);
// True when a form's iterations are fewer than a new hash gets.
bool FormNeedsRehash(const QString& form);
}  // namespace Passwords

// Small secrets the program keeps for the user (a remembered login password): encrypted with a
// key that lives in a file only that user may read, so the stored text alone reveals nothing.
namespace SecretBox {
// The key file; tests point it elsewhere. Default: the user's configuration folder.
void SetKeyFile(const QString& fileName);
QString KeyFile();
// "v1:" + base64(nonce | ciphertext | tag), AES-256-GCM. Throws std::runtime_error without a key.
QString Seal(const QString& plain);
// True when the text has the form Seal writes (whether or not this user's key opens it).
bool IsSealed(const QString& text);
// The plain text, or nothing when the text was not sealed with this user's key.
std::optional<QString> Open(const QString& sealed);
}  // namespace SecretBox
