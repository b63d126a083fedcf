// The one MD5 digest of the programs: RFC 1321 over a text's GBK bytes, as 32 upper-case
// hexadecimal digits. Stored and sent password digests depend on exactly these bytes, so a text
// is never digested in another encoding: without the GBK codec the digest fails.
#pragma once

#include <QString>

// Mode "Q": the digits quoted as an SQL string literal (34 characters); any other mode, "q" too,
// the 32 digits bare. Throws std::runtime_error when the GBK codec is missing.
QString StrToMD5Hex(const QString& text, const QString& mode);
