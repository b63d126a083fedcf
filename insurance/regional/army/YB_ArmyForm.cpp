/*
 * Carries card reading, checkout, refund and catalogue exchange to the centre as numbered
 * transactions. Each operation signs in, clears the message, adds fields in a fixed order and
 * hands the transaction to Transact, whose answer is read by position. Exchange passes the text
 * through exchange_ and reports how delivery ended. The order of the AddField calls is the message
 * layout, so moving or dropping one changes what the centre reads. The settlement, visit and date
 * a checkout returns are what a later refund looks up in the sale's record.
 */
#include "YB_ArmyForm.h"

#include "RegionalText.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/ListPaging.h"
#include "session/DMForm.h"

#include <QDateTime>

#include <stdexcept>

namespace {

const QString kVendor = QStringLiteral("东软(兵团)");

}  // namespace

TFormYB_Army::TFormYB_Army(TFormDM& dm) : NeuLayer(dm), exchange_(regional::HalvynExchange::InstallFolder(dm), QStringLiteral("Army")) {}

// Lost stays apart from the other failures because checkout and refund must not treat a
// transaction with an unknown end as one that was refused.
regional::NeuLayer::Delivery TFormYB_Army::Exchange(QWidget* owner, const QString& request, QString& answer)
{
    switch (exchange_.Exchange(owner, request, answer, LimitSeconds())) {
    case regional::HalvynExchange::Outcome::Answered: return Delivery::Answered;
    case regional::HalvynExchange::Outcome::Lost: return Delivery::Lost;
    default: return Delivery::Failed;
    }
}

// Leaves the person just read in dm_.InsuredPerson, shared with the rest of the program, and looks
// the member up by the number from the card. Only mode 1 shows the holder's name and balance.
bool TFormYB_Army::ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode)
{
    if (!SignIn(owner))
        return false;
    ClearMessage();
    QString answer;
    if (!Transact(owner, QStringLiteral("2100"), answer))
        return false;
    const std::optional<QStringList> values = Values(answer);
    if (!values)
        return false;
    // The balance is read before the shared person is touched, so an unreadable one leaves the
    // previous person whole rather than half replaced.
    double balance = 0;
    if (!Amount(owner, *values, 51, balance))
        return false;
    InsuredPerson& p = dm_.InsuredPerson;
    // The person's code and card number from their own values, so that the member is found by the
    // card just read and the checkout does not read the card again.
    p.PersonCode = At(*values, 0);
    p.PersonNumber = At(*values, 7);
    p.PersonName = At(*values, 3);
    p.PersonSex = At(*values, 4);
    // Age and insurance type are not taken from this answer; they are cleared so that the previous
    // holder's values do not stay beside the new name.
    p.PersonAge.clear();
    p.PersonType = At(*values, 50);
    p.PersonUnit = At(*values, 21);
    p.AreaCode = At(*values, 11);
    p.InsuranceType.clear();
    p.AccountBalance = balance;
    FindMember(p.PersonNumber, memberCard, cardNumber);
    if (mode == 1)
        MsgBox(owner,
               QStringLiteral("持卡人姓名：") + p.PersonName + QLatin1Char('\r') + QStringLiteral("账户余额：") +
                   regional::ShortNumber(p.AccountBalance),
               QStringLiteral("提示"), mb::IconWarning);
    return true;
}

// Builds nine head fields and then one record of 28 detail fields for each sale line. Price,
// quantity and batch come from the sale line, dosage and usage from the matching prescription
// line, and the centre's code from the medicine's own record. It only fills the message;
// SettleAtCheckout sends it, and must not when this returns false.
bool TFormYB_Army::BuildSettleInput(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    const QString rx = Text(header.value(0, QStringLiteral("ID_CFD")));
    if (rx.isEmpty()) {
        Tell(owner, QStringLiteral("请先选择处方"));
        return false;
    }
    // A previous message would otherwise run into this one; the same clearing starts each
    // transaction here.
    ClearMessage();
    AddField(Text(header.value(0, QStringLiteral("ID"))));
    AddField(QString());
    AddField(QString());
    AddField(Text(header.value(0, QStringLiteral("JBRMC"))));
    db::Query head(dm_.MainConnection, QStringLiteral("select RQ,JBBM,ZDJG,CFYS,SFYS,BMMC from CFD_ZB where ID=:id"));
    head.bind(QStringLiteral("id"), rx).exec();
    QString when, pharmacist, department, diagnosisCode, diagnosis;
    // When the prescription head is not found these texts stay empty, but their fields are still
    // added, so the later positions hold.
    if (head.next()) {
        when = Compact(head.value(0));
        diagnosisCode = Text(head.value(1));
        diagnosis = Text(head.value(2));
        pharmacist = Text(head.value(4));
        department = Text(head.value(5));
    }
    AddField(diagnosisCode);
    AddField(diagnosis);
    AddField(QStringLiteral("12"));
    AddField(QString());
    AddField(QStringLiteral("1"));
    RowSet rxLines(dm_.MainConnection);
    rxLines.Open(QStringLiteral("select * from CFD_MX where ID=:id"), {{QStringLiteral("id"), rx}});
    for (int i = 0; i < lines.count(); ++i) {
        const QString code = Text(lines.value(i, QStringLiteral("YPBM")));
        int at = -1;
        // The search stops at the first match, ignoring case: a medicine prescribed twice supplies
        // its first row's dosage to each sale line that carries it.
        for (int r = 0; r < rxLines.count() && at < 0; ++r)
            if (Text(rxLines.value(r, QStringLiteral("YPBM"))).compare(code, Qt::CaseInsensitive) == 0)
                at = r;
        if (at < 0) {
            // A short record would shift every later line's fields at the centre.
            Tell(owner, QStringLiteral("药品[") + Text(lines.value(i, QStringLiteral("YPMC"))) +
                            QStringLiteral("]不在所选处方中，不能医保结算！"));
            return false;
        }
        db::Query drug(dm_.MainConnection, QStringLiteral("select YBBM,JXBM from BM_YP where BM=:bm"));
        drug.bind(QStringLiteral("bm"), code).exec();
        QString ybCode, form;
        if (drug.next()) {
            ybCode = Text(drug.value(0));
            form = Text(drug.value(1));
        }
        // The lambda reads the row in "at", which is certain to be valid here because the
        // unmatched case has returned already.
        const auto rxValue = [&](const char* column) { return Text(rxLines.value(at, QLatin1String(column))); };
        AddRecordSeparator();
        AddDetailField(QString());
        AddDetailField(QStringLiteral("1"));
        AddDetailField(QStringLiteral("02"));
        AddDetailField(rx);
        // The date is the prescription's, put in compact form above, not the sale's.
        AddDetailField(when);
        AddDetailField(code);
        AddDetailField(ybCode);
        AddDetailField(Text(lines.value(i, QStringLiteral("YPMC"))));
        AddDetailField(Text(lines.value(i, QStringLiteral("DJ"))));
        AddDetailField(Text(lines.value(i, QStringLiteral("SL"))));
        AddDetailField(form);
        AddDetailField(Text(lines.value(i, QStringLiteral("YPGG"))));
        AddDetailField(rxValue("YL"));
        AddDetailField(rxValue("PL"));
        AddDetailField(pharmacist);
        AddDetailField(pharmacist);
        AddDetailField(rxValue("YF"));
        AddDetailField(rxValue("JLDW"));
        AddDetailField(department);
        AddDetailField(rxValue("TS"));
        AddDetailField(QStringLiteral("0"));
        AddDetailField(dm_.OperatorName);
        AddDetailField(rxValue("DW"));
        AddDetailField(QStringLiteral("1"));
        AddDetailField(QStringLiteral("0"));
        AddDetailField(QStringLiteral("1"));
        AddDetailField(rx);
        AddDetailField(Text(lines.value(i, QStringLiteral("SCPH"))));
    }
    // Comes after the loop, once the records of all lines have been added.
    AddDetailAsLastField();
    return true;
}

// False with result.unknown unset means not settled; false with it set means the end is not known
// and the sale must stay pending. On true, the shares, numbers and date in result are complete.
bool TFormYB_Army::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines,
                                    const RowSet* /*traceCodes*/, InsuredPerson& person, CheckoutSettlement& result)
{
    // The header's first row is read while the input is built, so an empty header is turned away
    // before signing in.
    if (header.count() < 1 || !SignIn(owner))
        return false;
    if (!BuildSettleInput(owner, header, lines))
        return false;
    QString answer;
    bool lost = false;
    if (!Transact(owner, QStringLiteral("2610"), answer, &lost)) {
        if (lost) {
            // The centre may have settled: the journal keeps the sale pending for reconciliation.
            result.unknown = true;
            Tell(owner, QStringLiteral("调用医保接口超时！"));
        }
        return false;
    }
    const std::optional<QStringList> values = Values(answer);
    if (!values)
        return false;
    // Amounts go into a copy that is written back only when all five have been read, so a bad
    // answer never leaves result.shares partly changed.
    InsuranceShares s = result.shares;
    // The fund's share is 统筹支出 (value 11); value 8 is the part the person pays within it.
    if (!Amount(owner, *values, 11, s.TCZF) || !Amount(owner, *values, 13, s.DETC) ||
        !Amount(owner, *values, 42, s.GRZF) || !Amount(owner, *values, 12, s.ZFZF) ||
        !Amount(owner, *values, 33, s.GRZHYE)) {
        // Settled at the centre, unreadable here: kept pending rather than forgotten.
        result.unknown = true;
        return false;
    }
    result.shares = s;
    result.VisitNumber = At(*values, 0);
    result.SettlementNumber = At(*values, 20);
    // This is the till's clock, not a time from the answer; Refund reads a date of the same name
    // back from the sale's record.
    result.SettlementDate = QDateTime::currentDateTime();
    result.settledAtVendor = true;
    person.AccountBalance = s.GRZHYE;
    return true;
}

// Needs a sale whose record holds a settlement number, checked before signing in. It returns false
// when the refund did not go through, but throws when the answer was lost, so the caller has to
// handle both.
bool TFormYB_Army::Refund(QWidget* owner, const QVariantMap& /*returnRecord*/, const QString& saleId,
                          SettlementOutcome& /*out*/)
{
    const QVariantMap sale = SaleRecord(saleId);
    const QString number = Text(sale.value(QStringLiteral("SettlementNumber")));
    if (number.isEmpty()) {
        Tell(owner, QStringLiteral("销售单[") + saleId + QStringLiteral("]没有医保结算单据号，不能医保退费！"));
        return false;
    }
    if (!SignIn(owner))
        return false;
    ClearMessage();
    AddField(number);
    AddField(Text(sale.value(QStringLiteral("DJID"))));
    const QDateTime date = db::toDateTime(sale.value(QStringLiteral("SettlementDate")));
    // Without an AM/PM mark "hh" counts 0 to 23, so an afternoon time such as 15:04:05 stays
    // distinct from the morning. A missing date still occupies its field.
    AddField(date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString());
    AddField(dm_.OperatorName);
    AddField(QStringLiteral("0"));
    AddField(QStringLiteral("1"));
    AddField(Text(sale.value(QStringLiteral("VisitNumber"))));
    QString answer;
    bool lost = false;
    if (!Transact(owner, QStringLiteral("2430"), answer, &lost)) {
        if (lost)  // the till keeps the refund asked, for reconciliation
            throw std::runtime_error(regional::HalvynExchange::TimeOutText().toStdString());
        return false;
    }
    return true;
}

// Sends one page as a single "3300" message of fifteen fields per medicine. All rows share one
// time stamp, taken before the loop.
bool TFormYB_Army::MatchCataloguePage(QWidget* owner, const RowSet& page)
{
    if (!SignIn(owner))
        return false;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    ClearMessage();
    for (int i = 0; i < page.count(); ++i) {
        const auto v = [&](const char* column) { return Text(page.value(i, QLatin1String(column))); };
        AddField(QStringLiteral("1"));
        AddField(v("YBBM"));
        AddField(v("BM"));
        AddField(v("MC"));
        AddField(v("JXBM"));
        AddField(v("GG"));
        AddField(v("LSJ"));
        AddField(v("CDMC"));
        AddField(dm_.OperatorName);
        AddField(stamp);
        AddField(stamp);
        AddField(stamp);
        AddField(QStringLiteral("a"));
        AddField(QStringLiteral("b"));
        AddField(QStringLiteral("c"), true);
        // The "$" stands between medicines only: a page of 50 carries 49 of them and none at the
        // end.
        if (i + 1 < page.count())
            AddSeparator(QStringLiteral("$"));
    }
    QString answer;
    return Transact(owner, QStringLiteral("3300"), answer);
}

// Sends the medicines flagged in use that have an insurance code. With 120 of them the pages hold
// 50, 50 and 20. A failing page stops the run, but the pages before it have already been sent.
bool TFormYB_Army::MatchCatalogue(QWidget* owner)
{
    const SqlFilter where{QStringLiteral("QY_FLAG=:on and YBBM is not null and YBBM<>''"),
                          {{QStringLiteral("on"), QStringLiteral("T")}}};
    RowSet page(dm_.MainConnection);
    // Starting at 1 lets the first page be asked for before the real page count is known; the loop
    // condition reads pageCount afresh on each turn.
    int pageCount = 1, recordCount = 0;
    bool ok = true;
    for (int n = 1; n <= pageCount; ++n) {
        OpenPagedQuery(page, db::Name("BM_YP"), db::Name("BM"), QStringLiteral("*"), where, 50, n, pageCount,
                       recordCount);
        // With no matched medicine nothing is sent, and the result is still true.
        if (page.count() == 0)
            break;
        if (!MatchCataloguePage(owner, page)) {
            ok = false;
            break;
        }
    }
    MsgBox(owner, QStringLiteral("目录对照完成！"), QStringLiteral("提示"), mb::IconWarning);
    return ok;
}

bool TFormYB_Army::DownloadCentreCatalogue(QWidget* owner)
{
    if (!SignIn(owner))
        return false;
    ClearMessage();
    AddField(QStringLiteral("1"));
    AddField(QStringLiteral("20200101000000"));
    QString answer;
    if (!Transact(owner, QStringLiteral("1300"), answer))
        return false;
    // The answer is shown to the user as the place where the catalogue lies; nothing is read from
    // there or imported here.
    MsgBox(owner, QStringLiteral("医保中心目录存放位置：") + answer, QStringLiteral("提示"), mb::IconWarning);
    return true;
}

void TFormYB_Army::UploadCatalogueMatches(QWidget* owner, const QString& drugCode)
{
    // A single medicine is turned down here instead of silently sending the whole catalogue.
    if (!drugCode.isEmpty()) {
        insurance::Require(owner, kVendor, false, QStringLiteral("单个药品的目录对照"));
        return;
    }
    MatchCatalogue(owner);
}

void TFormYB_Army::DownloadCatalogue(QWidget* owner) { DownloadCentreCatalogue(owner); }

// This vendor's module has no transaction for approvals, so the request is only reported as not
// offered.
void TFormYB_Army::DownloadMatchApprovals(QWidget* owner)
{
    insurance::Require(owner, kVendor, false, QStringLiteral("下载定点目录对照审批结果"));
}
