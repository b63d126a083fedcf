/*
 * Encodes the text as GBK, hashes those bytes and returns upper-case hex, quoted on request.
 */
#include "base/MD5.h"

#include <QCryptographicHash>
#include <QStringEncoder>
#include <stdexcept>

QString StrToMD5Hex(const QString& text, const QString& mode)
{
    QStringEncoder gbk("GBK");
    if (!gbk.isValid())
        throw std::runtime_error("MD5: the GBK codec is not available");
    const QByteArray bytes = gbk.encode(text);
    const QString hex = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
    // Hex digits never contain a quote, so nothing needs escaping.
    return mode == QLatin1String("Q") ? u'\'' + hex + u'\'' : hex;
}
