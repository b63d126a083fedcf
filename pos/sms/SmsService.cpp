/*
 * Fills in and sends text messages through one of two HTTP providers and tells the user each
 * outcome in a message box. The functions share one SmsState, which LoadSMSSettings has to fill
 * before an address or account field is built; the query, password and SendSmsText entry points
 * load it when needed, while the two provider senders expect it loaded. A template message passes
 * through sendTemplateSafely, sendTemplate and FillTemplate to SendSmsText, which picks the
 * provider. Both providers share sendInBatches and differ in address, batch size and reply format.
 * Provider requests go through PostSMSRequest, and an empty reply is taken as a failure already
 * told.
 */
#include "SmsService.h"

#include "SendSMS_OptionForm.h"

#include "base/IniFile.h"
#include "base/MD5.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"
#include "ui/InputQueryText.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QStringConverter>
#include <cmath>

namespace sms {

namespace {

const QString kSection = QStringLiteral("SMS");
const QString kCaption = QStringLiteral("提示：");
const QString kAuthFailed = QStringLiteral("不好意思，验证失败!可能帐号或密码填写错误。");

void notice(const QString& text, unsigned flags = mb::Ok) { MsgBox(nullptr, text, kCaption, flags); }

// Throws when the codec is missing instead of falling back, since request fields, surnames and the
// length count all depend on real GBK bytes.
QByteArray gbk(const QString& text)
{
    QStringEncoder e("GBK");
    if (!e.isValid())
        throw std::runtime_error("the GBK codec is not available");
    return e.encode(text);
}

// Unlike gbk, this falls back to Latin-1, so a provider's reply still gives some text to show when
// the codec is missing.
QString fromGbk(const QByteArray& bytes)
{
    QStringDecoder d("GBK");
    return d.isValid() ? d.decode(bytes) : QString::fromLatin1(bytes);
}

// Replies are plain ASCII codes mostly; a reason in words may come as UTF-8 or GBK.
QString replyText(const QByteArray& body)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    // Storing the result in a QString is what runs the decoder; hasError means something only
    // after that, so the two steps must keep this order.
    const QString text = utf8.decode(body);
    return utf8.hasError() ? fromGbk(body) : text;
}

// An address part: every value through the form encoding.
QString enc(const QString& v) { return GbkFormEncode(v); }

// The mobiles of a batch, each encoded on its own, joined by ",".
QString numbersField(const QStringList& batch)
{
    // The commas are added after encoding because they must stay literal separators: enc would
    // turn a comma into "%2c".
    QStringList out;
    out.reserve(batch.size());
    for (const QString& m : batch)
        out << enc(m.trimmed());
    return out.join(u',');
}

// Null while there is no data module; LoadSMSSettings then treats each setting as empty or 0.
IniFile* ini() { return FormDM ? FormDM->IniDefault.get() : nullptr; }

// The provider's base address; an empty one is told, naming its setting.
bool haveBase()
{
    if (!State().baseUrl.isEmpty())
        return true;
    notice(QStringLiteral("短信服务地址没有设置：Default.ini [Install] ") + State().baseSetting, mb::IconWarning);
    return false;
}

// The account id; with mayAsk the settings window opens when it is empty.
bool haveAccount(bool mayAsk)
{
    // ShowSMSOption reloads the state before it returns, so the second test already sees what the
    // user has just entered. The provider type may have changed as well, so callers must read it
    // after this call.
    if (State().userId.isEmpty() && mayAsk)
        ShowSMSOption();
    return !State().userId.isEmpty();
}

// The password goes in just as LoadSMSSettings left it, which for this provider is the plain text.
// The field has no leading "&", so it must come first after the "?".
QString accountA()
{
    const SmsState& s = State();
    return QStringLiteral("CORPID=") + enc(s.userId) + QStringLiteral("&USERNAME=") + enc(s.userName) +
           QStringLiteral("&PASSWORD=") + enc(s.password);
}

// This provider gets no user name, and the password here is already the MD5 digest made by
// LoadSMSSettings.
QString accountB()
{
    const SmsState& s = State();
    return QStringLiteral("uid=") + enc(s.userId) + QStringLiteral("&pwd=") + enc(s.password);
}

// A type B reply's code, or nothing when the first item is no whole number.
std::optional<int> codeB(const QStringList& items)
{
    if (items.isEmpty())
        return std::nullopt;
    // Splitting an empty reply still gives one empty item; toInt rejects it, so a failed request
    // yields no code rather than 0. "100|x" gives 100.
    bool ok = false;
    const int code = items.first().trimmed().toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

// Sends the mobiles in batches of batchSize; accepted(reply, reason) reads a reply.
bool sendInBatches(const QStringList& mobiles, int batchSize, const std::function<QString(const QStringList&)>& url,
                   const std::function<bool(const QString& reply, QString& reason)>& accepted)
{
    if (!haveBase())
        return false;
    // Counts accepted batches, not messages. With 250 mobiles and a batch size of 100 the loop
    // sends 100, 100 and 50 and shows three notices. An empty list sends nothing and returns true.
    int sent = 0;
    for (qsizetype from = 0; from < mobiles.size(); from += batchSize) {
        const QStringList batch = mobiles.mid(from, batchSize);
        QString reply;
        PostSMSRequest(url(batch), reply);
        if (reply.isEmpty())
            return false;  // the request told its failure
        QString reason;
        // A refusal stops the loop, but batches accepted before it have gone out. A false result
        // therefore does not mean that nobody got the message.
        if (!accepted(reply, reason)) {
            notice(QStringLiteral("不好意思，") + reason);
            return false;
        }
        ++sent;
        notice(QStringLiteral("恭喜你第") + QString::number(sent) + QStringLiteral("次成功发送") +
               QString::number(batch.size()) + QStringLiteral("条短信！"));
    }
    return true;
}

// An empty time leaves the whole field out instead of sending it blank. The leading "&" belongs to
// the field, so it can be placed between two others.
QString sendTimeField(const QString& name, const QString& sendTime)
{
    return sendTime.isEmpty() ? QString() : u'&' + name + u'=' + enc(sendTime);
}

void sendTemplate(bool recharge, db::Connection* connection, const DataRow& member, const QString& cardNumber,
                  double amount, double points)
{
    SmsState& s = State();
    // 0 marks templates not yet read. LoadSMSSettings(1) turns a zero into -1, so the file is not
    // read again for each message. As s is a reference, the mode read below is the fresh one.
    if ((recharge ? s.sendWay1 : s.sendWay2) == 0)
        LoadSMSSettings(1);
    const int way = recharge ? s.sendWay1 : s.sendWay2;
    if (way < 0)
        return;
    const QString mobile = member.text(QStringLiteral("SJ")).trimmed();
    // A member without a usable mobile is passed over silently, and before the question, so the
    // user is not asked about a message that cannot be sent.
    if (!MobileAccepted(mobile))
        return;
    // The second button is the default, so pressing Enter declines. Other positive modes send
    // without asking.
    if (way == 2 && MsgBox(nullptr, QStringLiteral("需要短信提示吗?"), kCaption,
                           mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    TemplateValues v;
    v.amount = amount;
    v.points = points;
    v.now = QDateTime::currentDateTime();
    v.company = FormDM ? FormDM->Settings.DWMC : QString();
    // A top-up brings no card number, so it is looked up by the member's code; the order makes the
    // choice stable when a member has several cards. An empty result makes FillTemplate fall back
    // to the code.
    if (recharge && connection) {
        v.cardNumber = db::scalar(*connection,
                                  QStringLiteral("select CARD from HY_CARD where KHBM=:bm order by CARD"),
                                  {{QStringLiteral("bm"), member.text(QStringLiteral("BM"))}})
                           .toString();
    } else {
        v.cardNumber = cardNumber;
    }
    SendSmsText({mobile}, FillTemplate(recharge ? s.content1 : s.content2, recharge, member, v));
}

void sendTemplateSafely(bool recharge, db::Connection* connection, const DataRow& member, const QString& cardNumber,
                        double amount, double points)
{
    // A message that could not go out never touches the document that asked for it.
    try {
        // The HTTP and database errors have their own handlers because they word their reason
        // through message(); the last one takes the rest, such as the missing codec thrown by gbk.
        sendTemplate(recharge, connection, member, cardNumber, amount, points);
    } catch (const net::HttpError& e) {
        notice(QStringLiteral("提交数据失败！原因：") + e.message(), mb::IconWarning);
    } catch (const db::DbError& e) {
        notice(QStringLiteral("短信发送失败！原因：") + e.message(), mb::IconWarning);
    } catch (const std::exception& e) {
        notice(QStringLiteral("短信发送失败！原因：") + QString::fromLocal8Bit(e.what()), mb::IconWarning);
    }
}

}  // namespace

// One instance, created on the first call. Callers hold it by reference, so a reload in the middle
// of an operation is visible to them at once.
SmsState& State()
{
    static SmsState state;
    return state;
}

// Mode 0 leaves the templates and their send modes as they are, so reloading the account never
// disturbs them.
void LoadSMSSettings(int mode)
{
    SmsState& s = State();
    const IniFile* f = ini();
    auto read = [f](const QString& key) { return f ? f->ReadString(kSection, key, QString()) : QString(); };
    s.userId = read(QStringLiteral("UserId")).trimmed();
    s.userName = read(QStringLiteral("UserName")).trimmed();
    // Kept in a local because its final form depends on the provider type, which is read next.
    const QString password = f ? ReadSecretKey(*f, kSection, QStringLiteral("Pwd")) : QString();
    s.providerType = f ? f->ReadInteger(kSection, QStringLiteral("ProviderType"), 0) : 0;
    if (mode == 1) {
        s.content1 = read(QStringLiteral("Content1"));
        s.content2 = read(QStringLiteral("Content2"));
        const int way1 = f ? f->ReadInteger(kSection, QStringLiteral("SendWay1"), 0) : 0;
        const int way2 = f ? f->ReadInteger(kSection, QStringLiteral("SendWay2"), 0) : 0;
        // A template of blanks counts as empty: content "  " with a setting of 2 still gives -1.
        s.sendWay1 = (s.content1.trimmed().isEmpty() || way1 == 0) ? -1 : way1;
        s.sendWay2 = (s.content2.trimmed().isEmpty() || way2 == 0) ? -1 : way2;
    }
    // This is never empty after a load, which is why other functions test baseSetting to find out
    // whether the settings have been read.
    s.baseSetting = s.providerType == 1 ? QStringLiteral("SmsAddressB") : QStringLiteral("SmsAddressA");
    QString base = f ? f->ReadString(QStringLiteral("Install"), s.baseSetting, QString()).trimmed() : QString();
    // Request paths are appended with their own leading "/", so one left here would be doubled.
    // The loop also removes several in a row.
    while (base.endsWith(u'/'))
        base.chop(1);
    s.baseUrl = base;
    s.password = s.providerType == 1 ? StrToMD5Hex(password, QString()) : password;
}

void ShowSMSOption()
{
    {
        // The inner block destroys the form before the settings are read again. The result of exec
        // is not looked at, so the reload also follows a cancelled dialog.
        TFormSendSMS_Option form(FormDM ? FormDM->MainForm.data() : nullptr);
        form.exec();
    }
    LoadSMSSettings(0);
}

QString DefaultRechargeTemplate()
{
    return QStringLiteral("尊敬的[会员姓氏][会员称谓]，您本次成功充值[充值金额]元，本次充值时间是[业务时间]，"
                          "截止本次充值时间，您的充值余额为[充值余额]元。【[公司简称]】");
}

QString DefaultConsumeTemplate()
{
    return QStringLiteral("尊敬的[会员姓氏][会员称谓]，您尾号为[卡号尾号]的会员卡于[业务时间]在[公司简称]消费[消费金额]元，"
                          "预存余额为[充值余额]，本次积分为[本次积分]，剩余积分为[剩余积分]。");
}

// Covers both kinds of message. FillTemplate leaves those of the other kind untouched: [充值金额] in a
// purchase template stays in the text as written. A new entry here also needs its put there.
QStringList TemplatePlaceholders()
{
    return {QStringLiteral("[会员姓名]"), QStringLiteral("[会员姓氏]"), QStringLiteral("[会员称谓]"),
            QStringLiteral("[会员卡号]"), QStringLiteral("[卡号尾号]"), QStringLiteral("[业务时间]"),
            QStringLiteral("[充值金额]"), QStringLiteral("[消费金额]"), QStringLiteral("[充值余额]"),
            QStringLiteral("[本次积分]"), QStringLiteral("[累计积分]"), QStringLiteral("[剩余积分]"),
            QStringLiteral("[公司简称]")};
}

bool MobileAccepted(const QString& mobile)
{
    if (mobile.size() != 11)
        return false;
    // The brackets make the two characters match as a unit. Without them "31" would be found
    // inside "1314".
    return QStringLiteral("[13][14][15][16][17][18][19]").contains(u'[' + mobile.left(2) + u']');
}

QString GbkSurname(const QString& name)
{
    const QByteArray bytes = gbk(name);
    // A Chinese character takes two GBK bytes, so the first two bytes hold one character, or two
    // Latin letters: "ab" gives "ab". For "a王" the second byte is only the first half of the next
    // character, so just "a" is returned.
    if (bytes.size() >= 2 && uchar(bytes[0]) < 0x80 && uchar(bytes[1]) >= 0x80)
        return QString(QChar(bytes[0]));  // half a character would not read
    return fromGbk(bytes.left(2));
}

QString PlainNumber(double value)
{
    // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and 100.0 as 100.
    QString s = QString::number(value, 'g', 15);
    // The 'g' format turns to an exponent for very large or small values, which a message should
    // not show. 0.00001 comes as "1e-05", is rewritten as "0.000010" and trimmed to "0.00001".
    if (s.contains(u'e') || s.contains(u'E')) {
        s = QString::number(value, 'f', 6);
        // The test for a point keeps the zeros of a whole number: 1e15 loses its decimals and then
        // the point, but none of the zeros before it.
        while (s.contains(u'.') && s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

QString FillTemplate(const QString& templ, bool recharge, const DataRow& member, const TemplateValues& v)
{
    QString card = v.cardNumber.trimmed();
    if (card.isEmpty())
        card = member.text(QStringLiteral("BM"));
    const QString name = member.text(QStringLiteral("MC"));
    QString t = templ;
    // Each call searches the text as it then stands, including values already inserted, so the
    // order of the calls is part of the result.
    auto put = [&t](const char16_t* placeholder, const QString& value) {
        t.replace(QString::fromUtf16(placeholder), value, Qt::CaseSensitive);
    };
    put(u"[会员姓名]", name);
    put(u"[会员姓氏]", GbkSurname(name));
    // Only 女 selects 女士; a blank or any other value gives 先生.
    put(u"[会员称谓]", member.text(QStringLiteral("XB")) == QStringLiteral("女") ? QStringLiteral("女士") : QStringLiteral("先生"));
    put(u"[会员卡号]", card);
    // A number shorter than four characters is given whole; "80001234" gives "1234".
    put(u"[卡号尾号]", card.right(4));
    put(u"[业务时间]", (v.now.isValid() ? v.now : QDateTime::currentDateTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (recharge)
        put(u"[充值金额]", PlainNumber(v.amount));
    else
        put(u"[消费金额]", PlainNumber(v.amount));
    // Balance and point totals are printed as the passed row holds them, without reading them
    // again, so the caller decides whether they include the current document.
    put(u"[充值余额]", member.text(QStringLiteral("CARD_YE")));
    if (!recharge) {
        put(u"[本次积分]", PlainNumber(v.points));
        put(u"[累计积分]", member.text(QStringLiteral("LJJF")));
        put(u"[剩余积分]", member.text(QStringLiteral("SYJF")));
    }
    put(u"[公司简称]", v.company);
    return t;
}

// The card number stays empty because sendTemplate looks it up over the connection, and the points
// are 0 because top-up texts do not use them.
void SendRechargeSMS(db::Connection& connection, const DataRow& member, double amount)
{
    sendTemplateSafely(true, &connection, member, {}, amount, 0);
}

// No connection is needed here, since the caller already knows which card was used.
void SendConsumeSMS(const DataRow& member, const QString& cardNumber, double amount, double points)
{
    sendTemplateSafely(false, nullptr, member, cardNumber, amount, points);
}

bool SendSmsText(const QStringList& mobiles, const QString& text, const QString& sendTime)
{
    if (State().userId.isEmpty() && State().baseSetting.isEmpty())
        LoadSMSSettings(0);
    if (!haveAccount(true))
        return false;
    QString id;
    try {
        // The returned id only decides whether sending may go on; the requests themselves carry
        // State().userId. An HTTP error is caught here so that direct callers get false instead of
        // an exception.
        id = GetSmsUserId(State().userName).trimmed();
    } catch (const net::HttpError& e) {
        notice(QStringLiteral("提交数据失败！原因：") + e.message(), mb::IconWarning);
        return false;
    }
    if (id.isEmpty()) {
        notice(QStringLiteral("该帐号资料填写不完整,请与技术支持人员联系！"));
        return false;
    }
    // Read after haveAccount, because the settings window may have switched the provider. A type
    // other than 0 or 1 returns false without a notice.
    switch (State().providerType) {
    case 0: return SendSMSByCorpId(mobiles, text, sendTime);
    case 1: return SendSMSByUid(mobiles, text, sendTime);
    default: return false;
    }
}

bool SendSMSByCorpId(const QStringList& mobiles, const QString& text, const QString& sendTime)
{
    // Text and account are encoded once and reused for each batch. The mobiles come last, so a
    // batch only has to append its own list.
    const QString fixed = QStringLiteral("/?") + accountA() + QStringLiteral("&CONTENT=") + enc(text) +
                          sendTimeField(QStringLiteral("sendtime"), sendTime) + QStringLiteral("&MOBILE=");
    return sendInBatches(
        mobiles, 100, [&](const QStringList& batch) { return State().baseUrl + fixed + numbersField(batch); },
        [](const QString& reply, QString& reason) {
            // The first item is the result and the second a reason in words: -3:"no credit" is
            // refused with the reason no credit. A missing second item gives an empty reason.
            const QStringList items = SplitReplyA(reply);
            if (items.value(0) == QLatin1String("1"))
                return true;
            reason = items.value(1);
            return false;
        });
}

bool SendSMSByUid(const QStringList& mobiles, const QString& text, const QString& sendTime)
{
    // Follows the same plan as SendSMSByCorpId, with this provider's path and field names and
    // batches of up to 200.
    const QString fixed = QStringLiteral("/tx/?") + accountB() + QStringLiteral("&content=") + enc(text) +
                          sendTimeField(QStringLiteral("sendtime"), sendTime) + QStringLiteral("&mobile=");
    return sendInBatches(
        mobiles, 200, [&](const QStringList& batch) { return State().baseUrl + fixed + numbersField(batch); },
        [](const QString& reply, QString& reason) {
            // "100" accepts the batch, while "106" is refused with the text ProviderBReason has
            // for it.
            const QStringList items = reply.split(u'|');
            const auto code = codeB(items);
            if (code && *code == 100)
                return true;
            // A first item that is no code: the reply itself is the best reason there is.
            reason = code ? ProviderBReason(*code) : reply.trimmed().left(100);
            return false;
        });
}

void PostSMSRequest(const QString& url, QString& reply)
{
    // Cleared first, so text left from an earlier request cannot be taken for this one's answer.
    reply.clear();
    WaitCursor busy;
    try {
        net::HttpRequest request;
        request.method = State().providerType == 1 ? QByteArray("POST") : QByteArray("GET");
        request.url = url;
        request.contentType = "application/x-www-form-urlencoded";
        reply = replyText(net::Send(request).body);
    } catch (const net::HttpError& e) {
        // The error names host and path only: the query holds the account and its password.
        notice(QStringLiteral("提交数据失败！原因：") + e.message(), mb::IconWarning);
        reply.clear();
    }
}

QString GbkFormEncode(const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    QString out;
    const QByteArray bytes = gbk(text);
    // Room for the worst case, in which each byte becomes "%" and two digits.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // The second byte of a GBK character can fall in the ASCII range and is then written
        // plainly, as the encoding works on bytes and not characters. "a 1" gives "a+1", "&" gives
        // "%26" and "中" gives "%d6%d0".
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                           (b < 0x80 && QByteArrayView("!$'()*-.@_").contains(char(b)));
        if (plain)
            out += QLatin1Char(char(b));
        else if (b == ' ')
            out += u'+';
        else {
            out += u'%';
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

QString ProviderBReason(int code)
{
    switch (code) {
    case 101: return QStringLiteral("验证失败");
    case 102: return QStringLiteral("短信不足");
    case 103: return QStringLiteral("操作失败");
    case 104: return QStringLiteral("非法字符");
    case 105: return QStringLiteral("内容过多");
    case 106: return QStringLiteral("号码过多");
    case 107: return QStringLiteral("频率过快");
    case 108: return QStringLiteral("号码内容空");
    case 109: return QStringLiteral("账号冻结");
    case 110: return QStringLiteral("禁止频繁单条发送");
    case 111: return QStringLiteral("系统暂定发送");
    case 112: return QStringLiteral("号码错误");
    case 113: return QStringLiteral("定时时间格式不对");
    case 114: return QStringLiteral("账号被锁，10分钟后登录");
    // An unknown code has no text, so the refusal notice then shows its opening words alone.
    default: return {};
    }
}

QStringList SplitReplyA(const QString& reply)
{
    QStringList items;
    QString item;
    // The second flag records that an item has begun, so that an empty pair of quotes still counts
    // as one. Blanks and colons inside quotes are ordinary text: 1:"a b" gives "1" and "a b". An
    // unclosed quote runs to the end of the reply.
    bool quoted = false, any = false;
    for (const QChar ch : reply) {
        if (quoted) {
            if (ch == u'"')
                quoted = false;
            else
                item += ch;
            continue;
        }
        if (ch == u'"') {
            quoted = true;
            any = true;
        } else if (ch == u':' || ch.unicode() <= 0x20) {
            // A colon always ends an item, even an empty one, while blanks end only an item that
            // has begun. "1: 20" gives "1" and "20", "a::b" keeps an empty middle item, and a
            // closing line break adds nothing.
            if (any || !item.isEmpty() || ch == u':')
                items << item;
            item.clear();
            any = false;
        } else {
            item += ch;
            any = true;
        }
    }
    if (any || !item.isEmpty())
        items << item;
    return items;
}

void QuerySMSBalance()
{
    if (State().baseSetting.isEmpty())
        LoadSMSSettings(0);
    // The account is checked before the address because the settings window it may open also
    // reloads the address.
    if (!haveAccount(true) || !haveBase())
        return;
    QString reply;
    if (State().providerType == 0) {
        PostSMSRequest(State().baseUrl + QStringLiteral("/Balance.asp?") + accountA(), reply);
        if (reply.isEmpty())
            return;
        const QStringList items = SplitReplyA(reply);
        // Exactly two items are read as a code with an explanation, and the second is shown.
        // Otherwise the first item is the balance: "25" reports 25 messages left.
        if (items.size() == 2)
            notice(items.value(1) + QStringLiteral("。"));
        else
            notice(QStringLiteral("到目前为止,您还剩余短信") + items.value(0) + QStringLiteral("条。"));
        return;
    }
    PostSMSRequest(State().baseUrl + QStringLiteral("/mm/?") + accountB(), reply);
    const QStringList items = reply.split(u'|');
    // A failed request ends here too, as its empty reply splits into a single item and its notice
    // has already been shown. "100|x|25" reports 25.
    if (items.size() < 3)
        return;
    const auto code = codeB(items);
    if (code && *code == 100)
        notice(QStringLiteral("到目前为止,您还剩余短信") + items.value(2) + QStringLiteral("条。"));
    else if (code && *code == 101)
        notice(kAuthFailed);
    else
        notice(QString());
}

void QuerySMSSentCount()
{
    if (State().baseSetting.isEmpty())
        LoadSMSSettings(0);
    if (!haveAccount(true))
        return;
    // Answered before the address check, because no request is made for this provider.
    if (State().providerType == 0) {
        notice(QStringLiteral("不好意思，暂不支持该功能!"));
        return;
    }
    if (!haveBase())
        return;
    QString reply;
    // Uses the same path as the balance query; the added cmd field is what asks for the sent
    // count, which again comes as the third item.
    PostSMSRequest(State().baseUrl + QStringLiteral("/mm/?") + accountB() + QStringLiteral("&cmd=send"), reply);
    const QStringList items = reply.split(u'|');
    if (items.size() < 3)
        return;
    const auto code = codeB(items);
    if (code && *code == 100)
        notice(QStringLiteral("到目前为止,您已发短信") + items.value(2) + QStringLiteral("条。"));
    else if (code && *code == 101)
        notice(kAuthFailed);
    else
        notice(QString());
}

void ChangeSMSPassword()
{
    if (State().baseSetting.isEmpty())
        LoadSMSSettings(0);
    // Unlike the queries, this does not open the settings window when no account is set; it just
    // ends.
    if (State().userId.isEmpty())
        return;
    QString typed;
    if (!InputQueryText(QStringLiteral("修改密码"), QStringLiteral("新密码："), true, typed))
        return;
    if (!haveBase())
        return;
    QString reply;
    if (State().providerType == 0) {
        PostSMSRequest(State().baseUrl + QStringLiteral("/Upassword.asp?") + accountA() + QStringLiteral("&NEWPASSWORD=") +
                           enc(typed),
                       reply);
        if (reply.isEmpty())
            return;  // the request told its failure
        // Compared as a whole instead of being split, since the reply is expected to be a bare
        // code.
        const QString r = reply.trimmed();
        if (r == QLatin1String("1"))
            notice(QStringLiteral("修改密码成功!"));
        else if (r == QLatin1String("-5"))
            notice(kAuthFailed);
        else
            notice(QStringLiteral("请填写新密码!"));
        return;
    }
    // The account part carries the current password as its digest, while the new one goes out as
    // typed.
    PostSMSRequest(State().baseUrl + QStringLiteral("/pw/?") + accountB() + QStringLiteral("&newpwd=") + enc(typed), reply);
    if (reply.isEmpty())
        return;
    const auto code = codeB(reply.split(u'|'));
    if (code && *code == 100)
        notice(QStringLiteral("修改密码成功!"));
    else if (code && *code == 101)
        notice(kAuthFailed);
    else if (code && *code == 103)
        notice(QStringLiteral("请填写新密码!"));
    else
        notice(QString());
}

QString SmsLengthText(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QByteArray bytes = gbk(text);
    int n = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        ++n;
        // A byte from 128 up begins a two-byte character, so its second byte is skipped and the
        // pair counts once: "a中" is three bytes but 2 characters.
        if (uchar(bytes[i]) >= 128)
            ++i;
    }
    QString t = QStringLiteral("检查结果：当前短信内容一共包含") + QString::number(n) + QStringLiteral("个字");
    // The divisions below round up: 64 characters make 1 message at 64 each, and 65 make 2, but
    // still 1 at 70 each. A text of 281 is reported as 1 too long, without message counts.
    if (n > 280)
        t += QStringLiteral("\n\n，超出规定长度") + QString::number(n - 280) + QStringLiteral("个字，需要精简。");
    else
        t += QStringLiteral("。移动手机按") + QString::number((n + 63) / 64) + QStringLiteral("条发送") +
             QStringLiteral("；电信和联通手机按") + QString::number((n + 69) / 70) + QStringLiteral("条发送。");
    t += QStringLiteral("\n\n计费标准：1.移动手机，短信内容最多280个字，每64个字1条，计费1次。") + QStringLiteral("\n\n") +
         QStringLiteral("          2.电信和联通手机，短信内容最多280个字，每70个字1条，计费1次。");
    return t;
}

void CheckSMSLength(const QString& text)
{
    const QString t = SmsLengthText(text);
    if (!t.isEmpty())
        MsgBox(nullptr, t, QStringLiteral("提示"), mb::Ok);
}

// Has to run before a document asks for a message, as it installs the senders that are called
// then.
void RegisterSmsService()
{
    SetConsumeSmsSender([](const DataRow& member, const QString& card, double amount, double points) {
        sms::SendConsumeSMS(member, card, amount, points);
    });
    SetRechargeSmsSender([](const DataRow& member, double amount) {
        // Tested when a message is due and not at registration, because the main connection
        // belongs to the data module, which has to exist at that moment.
        if (FormDM)
            sms::SendRechargeSMS(FormDM->MainConnection, member, amount);
    });
    WindowRegistry::Register(QStringLiteral("TFormSendSMS_Option"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormSendSMS_Option(owner);
    });
}

}  // namespace sms
