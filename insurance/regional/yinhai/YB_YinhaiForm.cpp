/*
 * Turns sales, cancellations and report queries into requests for the vendor's interface, and the
 * answers into session and settlement records. OpenInterface loads and initialises the interface
 * on first need; the numbered businesses then pass through CallInterface, which converts to and
 * from GBK, logs both directions and hands back a sequence and a validation text. Those two texts
 * link the later steps: confirming takes both, revoking takes the sequence alone. The sub-centre
 * code is shared by the requests: in 咸宁 opening the interface fills it, elsewhere ReadCard does,
 * so there a card has to be read before a request can carry it.
 */
#include "YB_YinhaiForm.h"

#include "RegionalCardholder.h"
#include "RegionalText.h"

#include "base/IniFile.h"
#include "base/LogUtils.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"

#include <QDateTime>
#include <QDir>

using regional::ParseAnswer;
using regional::XmlAnswer;
using regional::XmlRequest;

namespace {

const QString kHint = QStringLiteral("提示");
// Sent with the name below as yka002 and yka003 for a medicine that has no matching YB_YPXX row.
const QString kUncoded = QStringLiteral("1240000000000000000");
const QString kUncodedName = QStringLiteral("自费药品");

// One factory for all module objects. Being a local static, it is built on first use and does not
// depend on the order in which globals are initialised.
yinhai::InterfaceFactory& factory()
{
    static yinhai::InterfaceFactory f;
    return f;
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A value that converts to a date-time gets the fixed 24-hour form, so 2:07 pm ends in 14:07:00; a
// value that does not convert is passed on as its trimmed text.
QString timeText(const QVariant& v)
{
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : text(v);
}

// Null and text that is no number both become 0, so the caller cannot tell them from a real zero.
double numberOf(const QVariant& v) { return v.isNull() ? 0 : v.toDouble(); }

}  // namespace

TFormYB_Yinhai::TFormYB_Yinhai(TFormDM& dm) : dm_(dm) {}

TFormYB_Yinhai::~TFormYB_Yinhai() { CloseInterface(); }

// Takes effect at the next load: a module that already holds an interface keeps it.
void TFormYB_Yinhai::SetInterfaceFactory(yinhai::InterfaceFactory f) { factory() = std::move(f); }

bool TFormYB_Yinhai::inXianning() const { return dm_.Settings.YB_District == QStringLiteral("咸宁"); }

void TFormYB_Yinhai::writeLog(const QString& title, const QString& text) const
{
    if (!dm_.Settings.YB_WriteLog)
        return;
    // Logging must not break a business. The second log entry of a call is written after the
    // vendor has carried it out, and an exception there would lose the answer.
    try {
        WriteDebugLog(title, text);
    } catch (...) {
    }
}

// Keeps the first code it finds for the life of the object. A failed read leaves the code empty,
// so the next call tries the file again.
bool TFormYB_Yinhai::LoadCentreCode(QWidget* owner)
{
    if (!centreCode_.isEmpty())
        return true;
    QString folder = dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("YB"), QStringLiteral("YinhaiIniFolder"),
                                                                 QString())
                                    : QString();
    // Without a configured folder the vendor's ini file is looked for beside the program.
    if (folder.trimmed().isEmpty())
        folder = dm_.ProgramFolder;
    if (!folder.isEmpty()) {
        IniFile ini(QDir(folder).filePath(QStringLiteral("yhinterface.ini")));
        const QString value = ini.ReadString(QStringLiteral("readcard"), QStringLiteral("ls_yab003_cb"), QString());
        // The code is the part before the first blank: "1234 abc" gives "1234". If nothing stands
        // before a blank, the code stays empty and the read counts as failed.
        const qsizetype blank = value.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            centreCode_ = value.left(blank);
    }
    if (centreCode_.isEmpty()) {
        MsgBox(owner, QStringLiteral("读取医保分中心失败!"), kHint, mb::IconWarning);
        return false;
    }
    return true;
}

// Loading and initialising are tracked separately. When loading works but init fails, the
// interface is kept and the next call repeats only the init; once both have succeeded, further
// calls return at once.
bool TFormYB_Yinhai::OpenInterface(QWidget* owner)
{
    if (inXianning() && !LoadCentreCode(owner))
        return false;
    if (!interface_) {
        // A newly loaded interface has not been initialised, whatever the previous one reported.
        initResult_ = -1;
        QString reason;
        // The first factory() tests whether a replacement is set; factory()(reason) then calls it.
        interface_ = factory() ? factory()(reason) : yinhai::LoadLibraryInterface(dm_.ProgramFolder, reason);
        if (!interface_) {
            MsgBoxWithReason(owner, QStringLiteral("打开医保接口失败！"), reason, QStringLiteral("提示："), mb::IconWarning);
            return false;
        }
    }
    if (initResult_ < 0) {
        QByteArray message;
        initResult_ = interface_->init(message);
        // Only a negative result is a failure, here as in the call, confirm and cancel results
        // below; zero and positive values pass.
        if (initResult_ < 0) {
            MsgBox(owner, QStringLiteral("医保接口初始化失败!") + regional::FromGbk(message), kHint, mb::IconWarning);
            return false;
        }
    }
    return true;
}

// Runs one business and returns its three texts. They are assigned only on success, so after a
// failure the caller's strings are as they were.
bool TFormYB_Yinhai::CallInterface(QWidget* owner, const QString& code, const QString& input, QString& sequence,
                                   QString& validate, QString& output)
{
    if (!OpenInterface(owner))
        return false;
    writeLog(QStringLiteral("银海业务") + code, input);
    QByteArray s, v, o, m;
    const int rc = interface_->call(regional::ToGbk(code), regional::ToGbk(input), s, v, o, m);
    // Logged before the result is tested, so that the output of a failed call is in the log as
    // well.
    writeLog(QStringLiteral("银海业务") + code + QStringLiteral("返回"), regional::FromGbk(o));
    if (rc < 0) {
        MsgBox(owner, QStringLiteral("业务方法调用失败!") + regional::FromGbk(m), kHint, mb::IconWarning);
        return false;
    }
    sequence = regional::FromGbk(s);
    validate = regional::FromGbk(v);
    output = regional::FromGbk(o);
    return true;
}

// May be called repeatedly, as it does nothing without an interface. initResult_ keeps its old
// value, which OpenInterface resets at the next load.
void TFormYB_Yinhai::CloseInterface()
{
    if (!interface_)
        return;
    // This also runs from the destructor, where an escaping exception would end the program.
    try {
        interface_->destroy();
    } catch (...) {
    }
    interface_.reset();
}

// Fills the session's InsuredPerson in place from the answer to business "03". A failed call
// leaves the previous person there; mode 1 also shows the cardholder to the user.
bool TFormYB_Yinhai::ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode)
{
    QString sequence, validate, output;
    if (!CallInterface(owner, QStringLiteral("03"), XmlRequest().document(), sequence, validate, output))
        return false;
    const XmlAnswer a = ParseAnswer(output);
    InsuredPerson& p = dm_.InsuredPerson;
    // A missing element clears its field instead of leaving the value of the card read before.
    p.PersonCode = a.text(QStringLiteral("aac001")).value_or(QString());
    p.PersonName = a.text(QStringLiteral("aac003")).value_or(QString());
    p.PersonNumber = a.text(QStringLiteral("yac005")).value_or(QString());
    p.PersonType = a.text(QStringLiteral("akc021")).value_or(QString());
    p.PersonUnit = a.text(QStringLiteral("aab004")).value_or(QString());
    // In 咸宁 the sub-centre comes from the ini file, so only the balance is taken here. Elsewhere
    // the answer's yab139 replaces centreCode_, which later requests send, even when it is empty.
    if (inXianning()) {
        p.AccountBalance = a.number(QStringLiteral("ykc194")).value_or(0);
    } else {
        p.AccountBalance = a.number(QStringLiteral("akc087")).value_or(0);
        p.CentreCode = a.text(QStringLiteral("yab139")).value_or(QString());
        centreCode_ = p.CentreCode;
    }
    regional::FindMemberCard(dm_, p.PersonNumber, memberCard, cardNumber);
    if (mode == 1)
        regional::ShowCardholder(owner, p, kHint);
    return true;
}

// Sends the sale as business "48", one request holding the header and a row per medicine, then
// checks the answer before anything is handed over. result and person change only at the end, once
// the answer has proved complete, so after a false return both are as the caller passed them.
bool TFormYB_Yinhai::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines,
                                      const RowSet* /*traceCodes*/, InsuredPerson& person, CheckoutSettlement& result)
{
    if (header.count() < 1)
        return false;
    // The sub-centre is known once the interface is open (咸宁 reads it first).
    if (!OpenInterface(owner))
        return false;
    const QString when = timeText(header.value(0, QStringLiteral("RQ")));
    const QString operatorName = text(header.value(0, QStringLiteral("JBRMC")));
    // Elements added by name alone are sent without a value.
    XmlRequest in;
    in.add(QStringLiteral("akc190"))
        .add(QStringLiteral("aac001"), person.PersonCode)
        .add(QStringLiteral("ykc173"))
        .add(QStringLiteral("yka026"))
        .add(QStringLiteral("hisfyze"), numberOf(header.value(0, QStringLiteral("ZHJ"))))
        .add(QStringLiteral("aka130"), QStringLiteral("10"))
        .add(QStringLiteral("yka110"))
        .add(QStringLiteral("aae013"))
        .add(QStringLiteral("aae011"), text(header.value(0, QStringLiteral("JBRBM"))))
        .add(QStringLiteral("ykc141"), operatorName)
        .add(QStringLiteral("aae036"), when)
        .add(QStringLiteral("yab003"), centreCode_);
    QString rows;
    for (int i = 0; i < lines.count(); ++i) {
        const QString code = text(lines.value(i, QStringLiteral("YPBM")));
        const QString name = text(lines.value(i, QStringLiteral("YPMC")));
        // These defaults stand unless the query finds the insurance code that the medicine's BM_YP
        // record points to in YB_YPXX.
        QString ybCode = kUncoded, ybName = kUncodedName;
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select YbCode, YbName from YB_YPXX where exists(select 1 from BM_YP where BM=:bm "
                                   "and YBBM=YB_YPXX.YbCode)"));
        q.bind(QStringLiteral("bm"), code);
        q.exec();
        if (q.next()) {
            ybCode = text(q.value(0));
            ybName = text(q.value(1));
        }
        XmlRequest row;
        // The shop's own code and name go out twice, as ykd125/ykd126 and as yka266/yka268; yka002
        // and yka003 carry the insurance code and name found above.
        row.add(QStringLiteral("yka105"), text(lines.value(i, QStringLiteral("XH"))))
            .add(QStringLiteral("ykd125"), code)
            .add(QStringLiteral("ykd126"), name)
            .add(QStringLiteral("yka266"), code)
            .add(QStringLiteral("yka268"), name)
            .add(QStringLiteral("yka002"), ybCode)
            .add(QStringLiteral("yka003"), ybName)
            .add(QStringLiteral("aka074"), text(lines.value(i, QStringLiteral("YPGG"))))
            .add(QStringLiteral("akc226"), numberOf(lines.value(i, QStringLiteral("SL"))))
            .add(QStringLiteral("akc225"), numberOf(lines.value(i, QStringLiteral("DJ_HS"))))
            .add(QStringLiteral("yka315"), numberOf(lines.value(i, QStringLiteral("HJ"))));
        for (const char* empty : {"yka097", "yka098", "ykd102", "yka099", "yka100", "yka101", "ykd106", "yka102"})
            row.add(QLatin1String(empty));
        row.add(QStringLiteral("yke123"), when)
            .add(QStringLiteral("ykc141"), operatorName)
            .add(QStringLiteral("aae036"), when)
            .add(QStringLiteral("aae013"))
            .add(QStringLiteral("ykd007"));
        rows += QStringLiteral("<row>") + row.inner() + QStringLiteral("</row>");
    }
    // rows is already XML text, one row element per sale line, hence addRaw and not add.
    in.addRaw(QStringLiteral("dataset"), rows);

    QString sequence, validate, output;
    // Once this succeeds the vendor holds a business under sequence, so a later failure has to
    // cancel it and not merely return.
    if (!CallInterface(owner, QStringLiteral("48"), in.document(), sequence, validate, output))
        return false;
    const XmlAnswer a = ParseAnswer(output);
    // Every amount the record takes must be there and a number; otherwise the business is undone.
    QStringList missing;
    // Notes an absent or non-numeric element and goes on with 0, so that one pass gathers all the
    // gaps for a single message.
    const auto need = [&](const char* name) {
        const std::optional<double> v = a.number(QLatin1String(name));
        if (!v)
            missing << QLatin1String(name);
        return v.value_or(0);
    };
    // A copy, so that an incomplete answer leaves result.shares untouched.
    InsuranceShares s = result.shares;
    if (inXianning()) {
        // 咸宁 reports these shares in parts: with ykb302 = 10, ykb305 = 5 and ykb308 = 0, JBTC is
        // 15. A part that is zero must still be present in the answer.
        s.JBTC = need("ykb302") + need("ykb305") + need("ykb308");
        s.DETC = need("ykb102") + need("ykb105") + need("ykb108") + need("ykb111");
        s.TCZF = need("ykb001");
        s.GRZF = need("ykb904");
        s.ZFZF = need("ykb902");
    } else {
        s.TCZF = need("yka248");
        s.GRZF = need("yka065");
        s.ZFZF = need("yka056");
    }
    // Required in both districts, although ReadCard takes the 咸宁 balance from ykc194.
    s.GRZHYE = need("akc087");
    const std::optional<QString> visit = a.text(QStringLiteral("akc190"));
    const std::optional<QString> settlement = a.text(QStringLiteral("yka103"));
    if (!visit)
        missing << QStringLiteral("akc190");
    if (!settlement)
        missing << QStringLiteral("yka103");
    // Outside 咸宁, an answer without yka056 and yka103 gives "yka056,yka103" here. The cancel goes
    // straight to the interface, not through RevokeBusiness, so that its own failure is added to
    // the same message instead of opening a second box.
    if (!missing.isEmpty()) {
        QByteArray message;
        const int rc = interface_->cancel(regional::ToGbk(sequence), message);
        QString told = QStringLiteral("医保结算返回的数据不完整：") + missing.join(QLatin1Char(','));
        if (rc < 0)
            told += QStringLiteral("\r撤销业务失败：") + regional::FromGbk(message);
        MsgBox(owner, told, kHint, mb::IconWarning);
        return false;
    }
    // The total is the sale's own ZHJ, the figure sent as hisfyze, not one taken from the answer.
    s.HJ = numberOf(header.value(0, QStringLiteral("ZHJ")));
    result.shares = s;
    // Both optionals hold a value here: an empty one would have put its name in missing and ended
    // the method above.
    result.VisitNumber = *visit;
    result.SettlementNumber = *settlement;
    result.BusinessSequence = sequence;
    result.BusinessValidate = validate;
    result.settledAtVendor = true;
    person.AccountBalance = s.GRZHYE;
    return true;
}

// The record's BusinessSequence is the value SettleAtCheckout returned under that name; without it
// the vendor is not contacted at all.
bool TFormYB_Yinhai::CancelCheckout(QWidget* owner, const QVariantMap& record)
{
    const QString sequence = text(record.value(QStringLiteral("BusinessSequence")));
    if (sequence.isEmpty()) {
        // Nothing to revoke by: the sale stays pending, and the cashier is told so.
        MsgBox(owner, QStringLiteral("没有医保业务流水号，无法撤销医保业务！"), kHint, mb::IconWarning);
        return false;
    }
    return RevokeBusiness(owner, sequence);
}

// First half of a return: business "42" is made at the vendor but not confirmed. Its sequence and
// validation text go into out, and Refund later needs both from the return's record.
bool TFormYB_Yinhai::CancelSettlement(QWidget* owner, const QVariantMap& saleRecord, const QString& operatorCode,
                                      const QString& operatorName, const QString& when, SettlementOutcome& out)
{
    // Opened before the request is built, because in 咸宁 opening fills centreCode_; the opening
    // inside CallInterface would come after yab003 had been written.
    if (!OpenInterface(owner))
        return false;
    XmlRequest in;
    in.add(QStringLiteral("akc190"), text(saleRecord.value(QStringLiteral("VisitNumber"))))
        .add(QStringLiteral("yab003"), centreCode_)
        .add(QStringLiteral("aka130"), QStringLiteral("31"))
        .add(QStringLiteral("aac001"), text(saleRecord.value(QStringLiteral("PersonCode"))))
        .add(QStringLiteral("yka103"), text(saleRecord.value(QStringLiteral("SettlementNumber"))))
        .add(QStringLiteral("aae011"), operatorCode)
        .add(QStringLiteral("ykc141"), operatorName)
        .add(QStringLiteral("aae036"), when)
        .add(QStringLiteral("aae013"), QStringLiteral("用户取消结算"))
        .add(QStringLiteral("ykb065"), QStringLiteral("1"))
        .add(QStringLiteral("update_flag"), QStringLiteral("update"));
    QString output;
    if (!CallInterface(owner, QStringLiteral("42"), in.document(), out.BusinessSequence, out.BusinessValidate, output))
        return false;
    return true;
}

// Second half of a return: confirms the "42" business with the two texts kept in returnRecord. out
// is written only after the confirmation. When that is refused the result is false whether or not
// the revocation works, and RevokeBusiness reports its own failure.
bool TFormYB_Yinhai::Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& /*saleId*/,
                            SettlementOutcome& out)
{
    const QString sequence = text(returnRecord.value(QStringLiteral("BusinessSequence")));
    const QString validate = text(returnRecord.value(QStringLiteral("BusinessValidate")));
    if (!ConfirmBusiness(owner, sequence, validate)) {
        // The cancellation stays pending at the server unless revoked: nothing is refunded.
        RevokeBusiness(owner, sequence);
        return false;
    }
    out.BusinessSequence = sequence;
    out.BusinessValidate = validate;
    return true;
}

// Makes a pending business final. It needs the validation text together with the sequence of the
// same business; a refusal is shown in the vendor's words.
bool TFormYB_Yinhai::ConfirmBusiness(QWidget* owner, const QString& sequence, const QString& validate)
{
    if (!OpenInterface(owner))
        return false;
    QByteArray message;
    if (interface_->confirm(regional::ToGbk(sequence), regional::ToGbk(validate), message) < 0) {
        MsgBox(owner, regional::FromGbk(message), QStringLiteral("提示："), mb::Ok);
        return false;
    }
    return true;
}

// Undoes a business by its sequence alone, which is why it also serves where no validation text
// was saved.
bool TFormYB_Yinhai::RevokeBusiness(QWidget* owner, const QString& sequence)
{
    if (!OpenInterface(owner))
        return false;
    QByteArray message;
    if (interface_->cancel(regional::ToGbk(sequence), message) < 0) {
        MsgBox(owner, regional::FromGbk(message), QStringLiteral("提示："), mb::Ok);
        return false;
    }
    return true;
}

bool TFormYB_Yinhai::QuerySettlementSummary(QWidget* owner, const QString& beginDate, const QString& endDate,
                                            QString& outputFile)
{
    // The path is set before anything can fail, so only the return value tells whether there is a
    // result to read. The request carries the same path with the platform's separators.
    outputFile = QDir(dm_.ProgramFolder).filePath(QStringLiteral("Q99A.txt"));
    if (!OpenInterface(owner))
        return false;
    XmlRequest in;
    in.add(QStringLiteral("begindate"), beginDate)
        .add(QStringLiteral("enddate"), endDate)
        .add(QStringLiteral("yab003"), centreCode_)
        .add(QStringLiteral("ykd140"))
        .add(QStringLiteral("outputfile"), QDir::toNativeSeparators(outputFile));
    QString sequence, validate, output;
    // The figures arrive in the file, so the three returned texts are dropped.
    return CallInterface(owner, QStringLiteral("Q99A"), in.document(), sequence, validate, output);
}

bool TFormYB_Yinhai::QuerySettlementDetail(QWidget* owner, const QString& beginDate, const QString& endDate,
                                           const QString& personCode, QString& outputFile)
{
    // Same course as the summary, with a file name of its own and the person code in the request;
    // the code is sent even when the user left it blank.
    outputFile = QDir(dm_.ProgramFolder).filePath(QStringLiteral("46.txt"));
    if (!OpenInterface(owner))
        return false;
    XmlRequest in;
    in.add(QStringLiteral("begindate"), beginDate)
        .add(QStringLiteral("enddate"), endDate)
        .add(QStringLiteral("yab003"), centreCode_)
        .add(QStringLiteral("aac001"), personCode)
        .add(QStringLiteral("outputfile"), QDir::toNativeSeparators(outputFile));
    QString sequence, validate, output;
    return CallInterface(owner, QStringLiteral("46"), in.document(), sequence, validate, output);
}

// Adds to list without clearing it. A failure is shown to the user and leaves list as it was, so
// the caller cannot tell it from an answer without trades.
void TFormYB_Yinhai::QueryUncertainTrades(QWidget* owner, const QString& condition, QStringList& list)
{
    if (!OpenInterface(owner))
        return;
    QByteArray output, message;
    // This request has its own interface function, so it does not pass through CallInterface and
    // is not logged.
    if (interface_->uncertainTrades(regional::ToGbk(condition), output, message) < 0) {
        MsgBox(owner, QStringLiteral("查询不确定交易失败!") + regional::FromGbk(message), kHint, mb::IconWarning);
        return;
    }
    const XmlAnswer a = ParseAnswer(regional::FromGbk(output));
    // A trade with yke014 "S001" and yke015 "J045" becomes "S001|J045". Nothing is escaped, so a
    // reader has to split at the first bar.
    for (const auto& row : a.rows)
        list << row.value(QStringLiteral("yke014")) + QLatin1Char('|') + row.value(QStringLiteral("yke015"));
}
