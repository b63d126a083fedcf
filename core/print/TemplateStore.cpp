/*
 * Converts report templates to and from bytes, for files or any other place that keeps them. Pack
 * writes the magic header, the text length and the compressed JSON; Unpack checks these in the
 * same order and also takes plain JSON. LoadFile and SaveFile put file access around the two.
 * Failures found here are thrown as TemplateError.
 */
#include "print/TemplateStore.h"

#include "print/PrintFormat.h"

#include <QFile>
#include <QJsonDocument>
#include <QtEndian>
#include <zlib.h>

namespace report {

namespace {

constexpr qsizetype lengthBytes = 4;  // big-endian length of the uncompressed text

// Both forms end here. Valid JSON whose top level is not an object, such as an array, is refused
// as well.
ReportTemplate fromText(const QByteArray& text)
{
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw TemplateError(QStringLiteral("模板内容已损坏（%1）").arg(error.errorString()));
    return ReportTemplate::fromJson(doc.object());
}

}  // namespace

QByteArray TemplateStore::Magic()
{
    // The literal macro takes its length from the array, so the closing zero byte counts and the
    // header is 8 bytes long; a plain C string would stop before it.
    return QByteArrayLiteral("PHRPT\x1a\x01\x00");
}

QByteArray TemplateStore::Pack(const ReportTemplate& t)
{
    const QByteArray text = QJsonDocument(t.toJson()).toJson(QJsonDocument::Compact);
    if (text.size() > MaxTextSize)
        throw TemplateError(QStringLiteral("模板太大，无法保存"));
    // The worst-case size reserves the room. compress2 then replaces it with the size really used,
    // and the last resize cuts off the rest. The stream starts at byte 12, after 8 bytes of magic
    // and 4 of length.
    uLongf packedSize = compressBound(uLong(text.size()));
    QByteArray out = Magic();
    const qsizetype head = out.size() + lengthBytes;
    out.resize(head + qsizetype(packedSize));
    qToBigEndian(quint32(text.size()), out.data() + Magic().size());
    if (compress2(reinterpret_cast<Bytef*>(out.data() + head), &packedSize,
                  reinterpret_cast<const Bytef*>(text.constData()), uLong(text.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw TemplateError(QStringLiteral("模板压缩失败"));
    out.resize(head + qsizetype(packedSize));
    return out;
}

ReportTemplate TemplateStore::Unpack(const QByteArray& bytes)
{
    const QByteArray magic = Magic();
    if (bytes.startsWith(magic)) {
        const qsizetype head = magic.size() + lengthBytes;
        if (bytes.size() <= head)
            throw TemplateError(QStringLiteral("模板内容已损坏（不完整）"));
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + magic.size());
        // The length comes from the input, so it is checked before that much memory is allocated.
        if (length > MaxTextSize)
            throw TemplateError(QStringLiteral("模板太大（超过 %1 MB），拒绝读取").arg(MaxTextSize / (1024 * 1024)));
        QByteArray text(qsizetype(length), Qt::Uninitialized);
        uLongf textSize = length;
        const int rc = uncompress(reinterpret_cast<Bytef*>(text.data()), &textSize,
                                  reinterpret_cast<const Bytef*>(bytes.constData() + head), uLong(bytes.size() - head));
        // The stream must give exactly the stated length: a longer one fails in uncompress for
        // lack of room, a shorter one shows in textSize.
        if (rc != Z_OK || textSize != length)
            throw TemplateError(QStringLiteral("模板内容已损坏（解压失败）"));
        return fromText(text);
    }
    // Plain JSON, perhaps after a byte-order mark and blanks.
    QByteArray plain = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    // Trimming serves only this test; the parser gets the text with its blanks.
    if (plain.trimmed().startsWith('{')) {
        if (plain.size() > MaxTextSize)
            throw TemplateError(QStringLiteral("模板太大（超过 %1 MB），拒绝读取").arg(MaxTextSize / (1024 * 1024)));
        return fromText(plain);
    }
    throw TemplateError(QStringLiteral("不是本系统的报表模板"));
}

ReportTemplate TemplateStore::LoadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("无法打开格式文件%1（%2）").arg(fileName, file.errorString()));
    // Neither form is larger than its text with a little header.
    if (file.size() > MaxTextSize + 64)
        throw TemplateError(QStringLiteral("格式文件%1太大").arg(fileName));
    return Unpack(file.readAll());
}

void TemplateStore::SaveFile(const QString& fileName, const ReportTemplate& t)
{
    QString error;
    // Pack runs before the file function is entered, so a template that cannot be packed throws
    // with nothing written.
    if (!PrintFormats::WriteFileAtomically(fileName, Pack(t), QDateTime(), error))
        throw TemplateError(error);
}

}  // namespace report
