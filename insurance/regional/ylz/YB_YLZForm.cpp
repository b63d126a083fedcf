#include "YB_YLZForm.h"

#include "RegionalCardholder.h"
#include "RegionalText.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

using regional::ShortNumber;

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kVendor = QStringLiteral("易联众");
const QString kTrue = QStringLiteral("TRUE");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString numberText(const QVariant& v) { return v.isNull() ? QString() : ShortNumber(v.toDouble()); }

QString quoted(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// An entity member as a number: a JSON text or number.
std::optional<double> amountOf(const QJsonObject& entity, const QString& name)
{
    const QJsonValue v = entity.value(name);
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

bool notOffered(QWidget* owner, const QString& function) { return insurance::Require(owner, kVendor, false, function); }

}  // namespace

namespace ylz {

QString Json::render(int depth) const
{
    const QString in(4 * (depth + 1), QLatin1Char(' '));
    const QString out(4 * depth, QLatin1Char(' '));
    switch (kind) {
    case Kind::Text:
        return quoted(text);
    case Kind::List: {
        if (items.isEmpty())
            return QStringLiteral("[]");
        QStringList parts;
        for (const Json& j : items)
            parts << in + j.render(depth + 1);
        return QStringLiteral("[\n") + parts.join(QStringLiteral(",\n")) + QLatin1Char('\n') + out + QLatin1Char(']');
    }
    case Kind::Object: {
        if (members.isEmpty())
            return QStringLiteral("{}");
        QStringList parts;
        for (const auto& [name, value] : members)
            parts << in + quoted(name) + QStringLiteral(": ") + value.render(depth + 1);
        return QStringLiteral("{\n") + parts.join(QStringLiteral(",\n")) + QLatin1Char('\n') + out + QLatin1Char('}');
    }
    }
    return {};
}

}  // namespace ylz

TFormYB_YLZ::TFormYB_YLZ(TFormDM& dm) : dm_(dm) {}

void TFormYB_YLZ::Init()
{
    folder_ = QDir(dm_.ProgramFolder).filePath(QStringLiteral("yddjjk"));
    requestFile_ = QDir(folder_).filePath(QStringLiteral("request.txt"));
    replyFile_ = QDir(folder_).filePath(QStringLiteral("reply.txt"));
}

bool TFormYB_YLZ::WriteRequest(const QString& body)
{
    if (requestFile_.isEmpty())
        return false;
    if (QFile::exists(replyFile_) && !QFile::remove(replyFile_))
        return false;  // a stale answer must never be taken for this request's
    QFile f(requestFile_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The request names the person: readable by the cashier's account alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = body.toUtf8();
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    return written && f.error() == QFileDevice::NoError;
}

QString TFormYB_YLZ::ReadReply() const
{
    QFile f(replyFile_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

bool TFormYB_YLZ::Exchange(const ylz::Json& request, QJsonObject& entity, QString& error, bool* lost)
{
    error.clear();
    if (lost)
        *lost = false;
    if (busy_) {
        error = QStringLiteral("上一次医保请求尚未应答");
        return false;
    }
    if (!WriteRequest(request.render())) {
        error = QStringLiteral("写入请求文件失败");
        return false;
    }
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<bool> result;
    QEventLoop loop;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        ++polls;
        const QString reply = ReadReply();
        if (!reply.isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8());
            const QJsonObject o = doc.object();
            const QString state = o.value(QStringLiteral("reply")).toString();
            if (doc.isObject() && state == kTrue) {
                if (o.value(QStringLiteral("success")).toString() == kTrue) {
                    const QString method = o.value(QStringLiteral("method")).toString();
                    if (method == QLatin1String("YPJHXX") || method == QLatin1String("YDSFSK") ||
                        method == QLatin1String("YPLSXX"))
                        entity = o.value(QStringLiteral("entity")).toObject();
                    result = true;
                } else {
                    error = o.value(QStringLiteral("error")).toString();
                    result = false;
                }
            } else if (doc.isObject() && state == QLatin1String("ERROR")) {
                error = o.value(QStringLiteral("error")).toString();
                result = false;
            }
        }
        if (result || polls >= Polls)
            loop.quit();
    });
    poll.start(PollMs);
    // Paint and timers go on; keys and clicks wait, so nothing starts a second exchange.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    poll.stop();
    QApplication::restoreOverrideCursor();
    busy_ = false;
    if (!result) {
        if (lost)
            *lost = true;
        if (error.isEmpty())
            error = QStringLiteral("读取应答文件超时");
        return false;
    }
    // The request names the person and is not needed once answered.
    QFile::remove(requestFile_);
    return *result;
}

bool TFormYB_YLZ::ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode)
{
    ylz::Json request;
    request.add(QStringLiteral("method"), QStringLiteral("YDSFSK")).add(QStringLiteral("request"), kTrue);
    QJsonObject e;
    QString error;
    if (!Exchange(request, e, error)) {
        MsgBox(owner, QStringLiteral("读卡失败,原因：") + error, kHint, mb::IconWarning);
        return false;
    }
    const std::optional<double> balance = amountOf(e, QStringLiteral("grzhye"));
    if (!balance) {
        MsgBox(owner,
               QStringLiteral("读卡失败,原因：[账户余额]不是数字(") + e.value(QStringLiteral("grzhye")).toString() +
                   QStringLiteral(")"),
               kHint, mb::IconWarning);
        return false;
    }
    InsuredPerson& p = dm_.InsuredPerson;
    p.PersonNumber = e.value(QStringLiteral("cardno")).toString();
    p.PersonCode = e.value(QStringLiteral("id0000")).toString();
    p.PersonName = e.value(QStringLiteral("xming0")).toString();
    p.PersonSex = e.value(QStringLiteral("xbie00")).toString();
    p.PersonAge = e.value(QStringLiteral("brnl00")).toString();
    p.PersonType.clear();
    p.PersonUnit = e.value(QStringLiteral("dwmc00")).toString();
    p.AreaCode.clear();
    p.InsuranceType.clear();
    p.AccountBalance = *balance;
    regional::FindMemberCard(dm_, p.PersonNumber, memberCard, cardNumber);
    if (mode == 1)
        regional::ShowCardholder(owner, p, QStringLiteral("提示"));
    return true;
}

bool TFormYB_YLZ::SyncSale(QWidget* owner, const RowSet& header, const RowSet& lines, const QString& flag,
                           InsuranceShares& shares, bool* lost)
{
    if (lost)
        *lost = false;
    if (lines.count() == 0) {
        MsgBox(owner, QStringLiteral("无上传数据！"), kHint, mb::IconWarning);
        return false;
    }
    ylz::Json list;
    list.kind = ylz::Json::Kind::List;
    for (int i = 0; i < lines.count(); ++i) {
        const QString drug = text(lines.value(i, QStringLiteral("YPBM")));
        db::Query q(dm_.MainConnection, QStringLiteral("select TYMC, YBBM from BM_YP where BM=:bm"));
        q.bind(QStringLiteral("bm"), drug);
        q.exec();
        const bool known = q.next();
        ylz::Json line;
        line.add(QStringLiteral("ypbh00"), drug)
            .add(QStringLiteral("ypmc00"), text(lines.value(i, QStringLiteral("YPMC"))))
            .add(QStringLiteral("bzmc00"), known ? text(q.value(0)) : QString())
            .add(QStringLiteral("ybbh00"), known ? text(q.value(1)) : QString())
            .add(QStringLiteral("xh0000"), text(lines.value(i, QStringLiteral("JXMC"))))
            .add(QStringLiteral("ypgg00"), text(lines.value(i, QStringLiteral("YPGG"))))
            .add(QStringLiteral("ypcjmc"), text(lines.value(i, QStringLiteral("SCCJ"))))
            .add(QStringLiteral("dwmc00"), text(lines.value(i, QStringLiteral("JLDW"))))
            .add(QStringLiteral("sjlsj0"), numberText(lines.value(i, QStringLiteral("DJ"))))
            .add(QStringLiteral("ypsl00"), numberText(lines.value(i, QStringLiteral("SL"))))
            .add(QStringLiteral("stockcode"), text(lines.value(i, QStringLiteral("SCPH"))));
        list.items.append(line);
    }
    const QDateTime when = header.value(0, QStringLiteral("RQ")).toDateTime();
    const bool insured = flag == QLatin1String("1");
    ylz::Json param;
    param.add(QStringLiteral("lsmxlb"), list)
        .add(QStringLiteral("lsdjh0"), QStringLiteral("XS-") + text(header.value(0, QStringLiteral("ID"))))
        .add(QStringLiteral("lsrq00"), when.toString(QStringLiteral("yyyyMMddhhmmss")))
        .add(QStringLiteral("sfyb00"), flag);
    const InsuredPerson& p = dm_.InsuredPerson;
    if (insured)
        param.add(QStringLiteral("id0000"), p.PersonCode)
            .add(QStringLiteral("cardno"), p.PersonNumber)
            .add(QStringLiteral("xming0"), p.PersonName);
    else
        param.add(QStringLiteral("xming0"), text(header.value(0, QStringLiteral("DWMC"))));
    const QString zero = QStringLiteral("0");
    param.add(QStringLiteral("wxzfe0"), zero)
        .add(QStringLiteral("ylzfje"), zero)
        .add(QStringLiteral("zfbzfe"), zero)
        .add(QStringLiteral("bcbxf0"), numberText(header.value(0, QStringLiteral("ZJE"))));
    ylz::Json request;
    request.add(QStringLiteral("method"), QStringLiteral("YPLSXX"))
        .add(QStringLiteral("request"), kTrue)
        .add(QStringLiteral("param"), param);
    QJsonObject e;
    QString error;
    if (!Exchange(request, e, error, lost)) {
        MsgBox(owner, QStringLiteral("同步医保销售出库单失败,原因：") + error, kHint, mb::IconWarning);
        return false;
    }
    InsuranceShares s = shares;
    s.TCZF = s.GRZF = s.GWYBZ = s.ZFZF = s.GRZHYE = 0;
    if (insured) {
        QStringList wrong;
        const auto amount = [&](const char* name, const char* caption) {
            const std::optional<double> d = amountOf(e, QLatin1String(name));
            if (!d)
                wrong << QString::fromUtf8(caption) + QLatin1Char('[') + e.value(QLatin1String(name)).toString() +
                             QLatin1Char(']');
            return d.value_or(0);
        };
        s.TCZF = amount("jjzfe0", "基金支付");
        s.GRZF = amount("zhzfe0", "账户支付");
        s.GWYBZ = amount("gwybz0", "公务员补助");
        s.ZFZF = amount("grzfe0", "个人现金支付");
        s.GRZHYE = amount("grzhye", "账户余额");
        if (!wrong.isEmpty()) {
            // The vendor settled, but what it answered cannot be booked: kept as an open answer.
            if (lost)
                *lost = true;
            MsgBox(owner,
                   QStringLiteral("同步医保销售出库单失败,原因：返回的金额不是数字：") + wrong.join(QStringLiteral("、")),
                   kHint, mb::IconWarning);
            return false;
        }
    }
    s.HJ = s.TCZF + s.GRZF + s.ZFZF;
    shares = s;
    return true;
}

bool TFormYB_YLZ::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines,
                                   const RowSet* /*traceCodes*/, InsuredPerson& person, CheckoutSettlement& result)
{
    if (header.count() < 1)
        return false;
    InsuranceShares s = result.shares;
    bool lost = false;
    if (!SyncSale(owner, header, lines, QStringLiteral("1"), s, &lost)) {
        result.unknown = lost;
        return false;
    }
    result.shares = s;
    result.VisitNumber = QStringLiteral("XS-") + text(header.value(0, QStringLiteral("ID")));
    result.SettlementNumber = result.VisitNumber;
    result.settledAtVendor = true;
    person.AccountBalance = s.GRZHYE;
    return true;
}

bool TFormYB_YLZ::CancelCheckout(QWidget* owner, const QVariantMap& /*record*/)
{
    return notOffered(owner, QStringLiteral("撤销医保结算"));
}

bool TFormYB_YLZ::SyncPurchaseReceipt(QWidget* owner, const RowSet&, const RowSet&)
{
    return notOffered(owner, QStringLiteral("同步医保入库单"));
}

bool TFormYB_YLZ::SyncOpeningStock(QWidget* owner, const RowSet&, const RowSet&)
{
    return notOffered(owner, QStringLiteral("同步医保期初库存"));
}

bool TFormYB_YLZ::SyncLoss(QWidget* owner, const RowSet&, const RowSet&)
{
    return notOffered(owner, QStringLiteral("同步报损单"));
}

bool TFormYB_YLZ::SyncOverflow(QWidget* owner, const RowSet&, const RowSet&)
{
    return notOffered(owner, QStringLiteral("同步报溢单"));
}

bool TFormYB_YLZ::SyncStocktake(QWidget* owner, const RowSet&, const RowSet&)
{
    return notOffered(owner, QStringLiteral("同步盘点单"));
}
