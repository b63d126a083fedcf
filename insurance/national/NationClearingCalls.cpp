// The reconciliation and clearing transactions: the totals and detail reconciliation, the
// settlement applications and their cancellations, the clearing and the monthly settlement. The
// province variants here test whether the district text contains the province's name, so a
// regional variant ("甘肃-兰州") takes its province's form.
#include "YB_NationApi.h"

#include "NationHttp.h"

#include "session/DMForm.h"
#include "ui/MsgUtils.h"

using namespace nation;

namespace {

// The parts of an answer that all calls here look at, plus the "data" key that wraps the requests
// built in these methods.
const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
const QString kOutput = QStringLiteral("output");
const QString kData = QStringLiteral("data");

// An answer without a code counts as failed, so an empty object is never taken for success. {} and
// {"code":"0"} fail, {"code":"1"} passes; no value other than "0" is treated as an error.
bool failed(const QJsonObject& out) { return !out.contains(kCode) || TextOf(out.value(kCode)) == QLatin1String("0"); }

QString messageOf(const QJsonObject& out) { return TextOf(out.value(kMessage)); }

// Reads one entry below "output". If "output" is missing or not an object, toObject() gives an
// empty one, so the lookup needs no check of its own.
QJsonValue outputNode(const QJsonObject& out, const QString& node)
{
    const QJsonValue v = out.value(kOutput).toObject().value(node);
    // Undefined becomes JSON null, so callers have one value to test for; an undefined value put
    // into a QJsonObject would remove the key instead of storing it.
    return v.isUndefined() ? QJsonValue() : v;
}

// The wallet amount travels as a nested object under exp_content, not beside the other sums. Both
// reconciliation calls use it for 甘肃 only.
QJsonObject wallet(double wltFeeSumamt) { return QJsonObject{{QStringLiteral("wlt_fee_sumamt"), wltFeeSumamt}}; }

}  // namespace

// True means only that the call did not fail; whether the totals agree has to be read from
// stmtinfo. On failure stmtinfo is filled as well, with a result of "-1" and the platform's
// message, so a caller can show both outcomes in the same two columns.
bool TYB_NationApi::ReconcileTotals3201(QWidget* /*owner*/, const QString& regionCode, const QString& setlOptins,
                                        const QString& clrType, const QString& insutype,
                                        const QString& stmtBegndate, const QString& stmtEnddate,
                                        double medfeeSumamt, double fundPaySumamt, double acctPay,
                                        double wltFeeSumamt, int fixmedinsSetlCnt, bool useRegional,
                                        QJsonObject& stmtinfo)
{
    const nation::District district = District();
    QJsonObject data;
    data.insert(QStringLiteral("setl_optins"), setlOptins);
    data.insert(QStringLiteral("clr_type"), clrType);
    data.insert(QStringLiteral("insutype"), insutype);
    data.insert(QStringLiteral("stmt_begndate"), stmtBegndate);
    data.insert(QStringLiteral("stmt_enddate"), stmtEnddate);
    data.insert(QStringLiteral("medfee_sumamt"), medfeeSumamt);
    data.insert(QStringLiteral("fund_pay_sumamt"), fundPaySumamt);
    data.insert(QStringLiteral("acct_pay"), acctPay);
    data.insert(QStringLiteral("fixmedins_setl_cnt"), fixmedinsSetlCnt);
    // For every other district wltFeeSumamt is not sent at all.
    if (district.Contains(QStringLiteral("甘肃")))
        data.insert(QStringLiteral("exp_content"), wallet(wltFeeSumamt));
    // Both conditions are needed for 3260: a 黑龙江 district without useRegional still sends 3201.
    // The request body is the same for both numbers.
    const QString infno = district.Contains(QStringLiteral("黑龙江")) && useRegional ? QStringLiteral("3260")
                                                                                       : QStringLiteral("3201");
    const QJsonObject out = CallTrans(infno, QJsonObject{{kData, data}}, regionCode);
    if (failed(out)) {
        // Told as a disagreeing result by the caller, not in a box.
        stmtinfo = QJsonObject{{QStringLiteral("stmt_rslt"), QStringLiteral("-1")},
                               {QStringLiteral("stmt_rslt_dscr"), messageOf(out)}};
        return false;
    }
    // A successful answer without stmtinfo gives an empty object, and the method still returns
    // true.
    stmtinfo = out.value(kOutput).toObject().value(QStringLiteral("stmtinfo")).toObject();
    return true;
}

// Three request forms share this method, and each uses only some of the arguments. The sums and
// the count go out only in the general form, ydflag matters only for 黑龙江 and medType only for 湖北.
// The shape of output differs too, so the caller has to know which district it is reading for.
bool TYB_NationApi::ReconcileDetails3202(QWidget* owner, const QString& number, const QString& regionCode,
                                         const QString& setlOptins, const QString& clrType, const QString& medType,
                                         const QString& stmtBegndate, const QString& stmtEnddate,
                                         double medfeeSumamt, double fundPaySumamt, double cashPayamt,
                                         double wltFeeSumamt, int fixmedinsSetlCnt, bool ydflag, QJsonValue& output)
{
    const nation::District district = District();
    QJsonObject data;
    QString infno;
    // Says which part of the answer to hand back. It starts without a value, so each branch below
    // must set both it and infno, including any branch added later.
    enum class Answer { Whole, Result, FileInfo } answer;
    if (district.Contains(QStringLiteral("黑龙江"))) {
        // This form spells its keys without underscores, unlike the clr_type and stmt_begndate of
        // the general form.
        data.insert(QStringLiteral("clrtype"), clrType);
        data.insert(QStringLiteral("startdate"), stmtBegndate);
        data.insert(QStringLiteral("enddate"), stmtEnddate);
        // The platform's own spelling.
        if (ydflag)
            data.insert(QStringLiteral("ydfalg"), QStringLiteral("1"));
        infno = QStringLiteral("3261");
        answer = Answer::Whole;
    } else if (district.Contains(QStringLiteral("湖北"))) {
        data.insert(QStringLiteral("q_begntime"), stmtBegndate);
        data.insert(QStringLiteral("q_endtime"), stmtEnddate);
        data.insert(QStringLiteral("med_type"), medType);
        // One page holds the whole period.
        data.insert(QStringLiteral("page_num"), 1);
        // Only page 1 is ever requested, so the size has to exceed the number of settlements in a
        // period; later pages would not be fetched.
        data.insert(QStringLiteral("page_size"), 1000000);
        // Here number is the transaction to call, whereas the general form sends it as the file
        // query number.
        infno = number;
        answer = Answer::Result;
    } else {
        data.insert(QStringLiteral("file_qury_no"), number);
        data.insert(QStringLiteral("setl_optins"), setlOptins);
        // 陕西 gets the general form without the clearing type; the other keys stay the same.
        if (!district.Contains(QStringLiteral("陕西")))
            data.insert(QStringLiteral("clr_type"), clrType);
        data.insert(QStringLiteral("stmt_begndate"), stmtBegndate);
        data.insert(QStringLiteral("stmt_enddate"), stmtEnddate);
        data.insert(QStringLiteral("medfee_sumamt"), medfeeSumamt);
        data.insert(QStringLiteral("fund_pay_sumamt"), fundPaySumamt);
        data.insert(QStringLiteral("cash_payamt"), cashPayamt);
        data.insert(QStringLiteral("fixmedins_setl_cnt"), fixmedinsSetlCnt);
        if (district.Contains(QStringLiteral("甘肃")))
            data.insert(QStringLiteral("exp_content"), wallet(wltFeeSumamt));
        infno = QStringLiteral("3202");
        answer = Answer::FileInfo;
    }
    const QJsonObject out = CallTrans(infno, QJsonObject{{kData, data}}, regionCode);
    // On failure output keeps whatever the caller had in it, so it may be read only after true.
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("医药机构费用结算对明细账失败"), messageOf(out));
        return false;
    }
    switch (answer) {
    case Answer::Whole: {
        const QJsonValue whole = out.value(kOutput);
        // The same step from undefined to null as in outputNode, which cannot be used here because
        // the whole output is wanted.
        output = whole.isUndefined() ? QJsonValue() : whole;
        break;
    }
    case Answer::Result:
        output = outputNode(out, QStringLiteral("result"));
        break;
    case Answer::FileInfo:
        output = outputNode(out, QStringLiteral("fileinfo"));
        break;
    }
    return true;
}

// The applications whose input the caller builds, told on success in an information box.
static bool application(TYB_NationApi& api, QWidget* owner, const QString& infno, const QJsonObject& input,
                        const QString& regionCode, const QString& failure, const QString& success)
{
    // The input is sent exactly as the caller built it, so any "data" wrapper has to be in it
    // already.
    const QJsonObject out = api.CallTrans(infno, input, regionCode);
    if (failed(out)) {
        ShowErrorBox(owner, failure, messageOf(out));
        return false;
    }
    // A null owner suppresses only the success box; a failure is reported either way.
    if (owner)
        ShowMessageInfo(owner, success);
    return true;
}

// Differs from its cancellation only in the transaction number and the two texts; the call and the
// boxes are handled in application().
bool TYB_NationApi::ApplySettlement3202a(QWidget* owner, const QJsonObject& input, const QString& regionCode)
{
    return application(*this, owner, QStringLiteral("3202a"), input, regionCode, QStringLiteral("结算申请失败"),
                       QStringLiteral("结算申请成功！"));
}

bool TYB_NationApi::CancelSettlementApply3204a(QWidget* owner, const QJsonObject& input, const QString& regionCode)
{
    return application(*this, owner, QStringLiteral("3204a"), input, regionCode, QStringLiteral("结算申请撤销失败"),
                       QStringLiteral("结算申请撤销成功！"));
}

// Shows no box on success but hands the output back as text. No region is passed to CallTrans,
// unlike in the 3202a pair.
bool TYB_NationApi::ApplySettlement1608(QWidget* owner, const QJsonObject& input, QString& resultText)
{
    const QJsonObject out = CallTrans(QStringLiteral("1608"), input);
    if (failed(out)) {
        // Cleared so that a result left from an earlier call cannot be mistaken for this one.
        resultText.clear();
        ShowErrorBox(owner, QStringLiteral("结算申请失败"), messageOf(out));
        return false;
    }
    resultText = TextOf(out.value(kOutput));
    return true;
}

// Success is told only by the return value, since the output of the answer is not read.
bool TYB_NationApi::CancelSettlementApply1618(QWidget* owner, const QJsonObject& input)
{
    const QJsonObject out = CallTrans(QStringLiteral("1618"), input);
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("结算申请撤销失败"), messageOf(out));
        return false;
    }
    return true;
}

// The number 3261 is also used by ReconcileDetails3202 for 黑龙江, but with other keys; this one
// sends clr_type and clr_ym and does not look at the district.
bool TYB_NationApi::ApplyClearing3261(QWidget* owner, const QString& clrType, const QString& clrYm,
                                      QString& clrAppySn)
{
    QJsonObject data;
    data.insert(QStringLiteral("clr_type"), clrType);
    data.insert(QStringLiteral("clr_ym"), clrYm);
    const QJsonObject out = CallTrans(QStringLiteral("3261"), QJsonObject{{kData, data}});
    if (failed(out)) {
        clrAppySn.clear();
        ShowErrorBox(owner, QStringLiteral("清算申请失败"), messageOf(out));
        return false;
    }
    // The caller needs to keep this number: it is the only thing CancelClearing3262 sends to name
    // the application.
    clrAppySn = TextOf(out.value(kOutput).toObject().value(QStringLiteral("clr_appy_sn")));
    return true;
}

// Takes the clr_appy_sn that ApplyClearing3261 returned; the clearing type and month are not sent
// again.
bool TYB_NationApi::CancelClearing3262(QWidget* owner, const QString& clrAppySn)
{
    const QJsonObject out =
        CallTrans(QStringLiteral("3262"), QJsonObject{{kData, QJsonObject{{QStringLiteral("clr_appy_sn"), clrAppySn}}}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("结算申请撤销失败"), messageOf(out));
        return false;
    }
    return true;
}

// Applies for a period given by its first and last date, where ApplyClearing3261 takes a month.
// The dates go out as the caller formatted them.
bool TYB_NationApi::ApplyMonthlySettlement2701A(QWidget* owner, const QString& clrType,
                                                const QString& /*insuAdmdvs*/, const QString& begndate,
                                                const QString& enddate, QString& clrAppyEvtId)
{
    QJsonObject data;
    data.insert(QStringLiteral("clr_type"), clrType);
    data.insert(QStringLiteral("clr_way"), QString());
    data.insert(QStringLiteral("clr_type_lv2"), QString());
    data.insert(QStringLiteral("begndate"), begndate);
    data.insert(QStringLiteral("enddate"), enddate);
    const QJsonObject out = CallTrans(QStringLiteral("2701_A"), QJsonObject{{kData, data}});
    if (failed(out)) {
        // Emptied on failure, so an old event ID cannot be passed on to the cancellation.
        clrAppyEvtId.clear();
        ShowErrorBox(owner, QStringLiteral("月结申请失败"), messageOf(out));
        return false;
    }
    clrAppyEvtId = TextOf(out.value(kOutput).toObject().value(QStringLiteral("clr_appy_evt_id")));
    return true;
}

// Needs the event ID from ApplyMonthlySettlement2701A, sent alone inside "data". Only a failure
// opens a box; on success the caller has to tell the user.
bool TYB_NationApi::CancelMonthlySettlement2702A(QWidget* owner, const QString& clrAppyEvtId)
{
    const QJsonObject out = CallTrans(QStringLiteral("2702_A"),
                                      QJsonObject{{kData, QJsonObject{{QStringLiteral("clr_appy_evt_id"), clrAppyEvtId}}}});
    if (failed(out)) {
        ShowErrorBox(owner, QStringLiteral("月结撤销失败"), messageOf(out));
        return false;
    }
    return true;
}
