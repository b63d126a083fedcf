// The facade's sale operations: the checkout's pre-settlement through the settlement dialog, the
// till save's final settlement from the sale's stored record, its reversal, the cancellation at a
// return, the card reading for the till, the institution query and the sign-in and sign-out. The
// facade routes only: the transactions and their messages are the service's.
#include "YB_Nation.h"

#include "NationHttp.h"
#include "NationSaleRows.h"
#include "YB_NationSettlementForm.h"
#include "YB_PersonInfoForm.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>

using namespace nation::rows;

namespace {

const QString kHint = QStringLiteral("提示：");
// The DJLX values that tell a sale's settlement record from a return's; they are compared with
// stored rows, so they must stay as the database holds them.
const QString kSaleKind = QStringLiteral("XSD");
const QString kReturnKind = QStringLiteral("XTD");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
double amountOf(const QLineEdit* edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// The callers hand their own editable sets; the service writes the preset prescription into them.
RowSet* editable(const RowSet& rows) { return const_cast<RowSet*>(&rows); }

// A money call refused inside an open transaction: the platform is never called from one.
bool insideTransaction(QWidget* owner)
{
    // True means the caller must give up, the user having been told already. A rollback of the
    // local transaction could not take back what the platform has done, so each money call below
    // tests this before it touches the service.
    if (db::OpenTransactions() == 0)
        return false;
    ShowErrorBox(owner, QStringLiteral("医保结算失败"), QStringLiteral("数据库事务中不能调用医保接口！"));
    return true;
}

// Copies the service's answer into the checkout's outcome, for failed calls as well as successful
// ones, because the caller needs the unknown flag and the sequence exactly when the call did not
// succeed.
void takeResult(const nation::SettleResult& r, SettlementOutcome& out)
{
    out.VisitNumber = r.VisitNumber;
    out.SettlementNumber = r.SettlementNumber;
    out.SettlementDate = r.SettlementDate;
    out.SettlementData = r.SettlementData;
    // When the outcome is unknown and the platform returned no sequence, the id of the sent
    // message takes its place, so that the settlement can still be named in a later reversal. A
    // known failure without a sequence keeps it empty.
    out.BusinessSequence = r.unknown() && r.BusinessSequence.isEmpty() ? r.sent.msgid : r.BusinessSequence;
    out.balance = r.Balance;
    out.SettledTrans = r.sent.infno;
    out.unknown = r.unknown();
}

nation::BeforeSend hookOf(const SettlementOutcome& out)
{
    // No hook set means an empty BeforeSend rather than a wrapper around an empty function, which
    // would throw when called.
    if (!out.beforeSend)
        return {};
    // The hook is copied into the lambda, so the wrapper does not depend on the outcome object
    // staying alive. It passes on just the message id and hands the hook's own answer back to the
    // service.
    const auto hook = out.beforeSend;
    return [hook](const nation::SentTrans& sending) { return hook(sending.msgid); };
}

}  // namespace

namespace nation {

// Turns a sale's stored settlement record into the arguments of the final settlement. Amounts
// become text through one formatter, and a value that does not convert to a number enters it as 0.
StoredSettlement StoredSettlement::Of(const QVariantMap& record)
{
    const auto amount = [&record](const char* column) {
        return FormatFloatText(12, 2, false, Get(record, QString::fromLatin1(column)).toDouble());
    };
    StoredSettlement s;
    // The names cross easily: PersonNumber is the certificate number and PersonCode the platform's
    // person number, the same pairing in which PreSettlement fills them.
    s.certNo = text(Get(record, QStringLiteral("PersonNumber")));
    s.psnNo = text(Get(record, QStringLiteral("PersonCode")));
    s.medfeeSumamt = amount("HJ");
    s.fundPaySumamt = amount("TCZF");
    s.acctPay = amount("GRZF");
    s.medicalType = text(Get(record, QStringLiteral("MedicalType")));
    return s;
}

}  // namespace nation

void TYB_Nation::SetDataSets(const RowSet& header, const RowSet& lines)
{
    Service().SetDataSets(editable(header), editable(lines));
}

bool TYB_Nation::OffersCheckout() const { return true; }

bool TYB_Nation::SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                                  InsuredPerson& person, CheckoutSettlement& result)
{
    // The two routes fill different things: the upload route receives the trace codes but not the
    // person, which it therefore leaves unchanged, and the pre-settlement fills the person but
    // takes no trace codes.
    if (uploadsAtCheckout())
        return uploadAtCheckout(owner, header, lines, traceCodes, result);
    return PreSettlement(owner, header, lines, person, result);
}

// Runs the settlement dialog and collects its result from two sources, the service's fields and
// the dialog's edits. Both keep their values after the dialog closes, so they are read directly
// after exec returns.
bool TYB_Nation::PreSettlement(QWidget* /*owner*/, const RowSet& header, const RowSet& lines, InsuredPerson& person,
                               CheckoutSettlement& result)
{
    TYB_NationService& service = Service();
    // The service gets the sale's rows before the dialog opens, and Action is set before exec, so
    // that the dialog runs on this sale and in this mode.
    service.SetDataSets(editable(header), editable(lines));
    TFormYB_NationSettlement& form = SettlementForm();
    form.Action = QStringLiteral("PreSettlement");
    // Leaving the dialog without accepting changes neither person nor result.
    if (form.exec() != QDialog::Accepted)
        return false;
    // The 33 values: the person and the codes from the service, the amounts as the dialog shows them.
    person.PersonCode = service.PsnNo;
    person.PersonName = form.edt_psn_name->text();
    person.PersonSex = form.edt_gend->text();
    person.PersonAge = form.edt_age->text();
    person.PersonType = form.edt_psn_type->text();
    person.PersonUnit = form.edt_psn_unit->text();
    person.PersonNumber = form.edt_certno->text();
    person.InsuranceType = service.Insutype;
    person.AreaCode = service.Api->InsuplcAdmdvs;
    // The balance is read from the same edit as the GRZHYE share below, so the two agree.
    person.AccountBalance = amountOf(form.edt_balc);
    result.DiseaseCode = service.DiseaseCode;
    result.DiseaseName = service.DiseaseName;
    result.CertificateType = service.MdtrtCertType;
    result.CertificateNo = service.MdtrtCertNo;
    result.MedicalType = service.MedType;
    result.SettlementType = service.SettlementType;
    result.PayType = service.ClrType;
    result.PayDept = service.ClrOptins;
    result.RegionCode = service.Api->MdtrtareaAdmvs;
    // A reference into result, so the assignments below write the caller's shares directly. An
    // edit left blank contributes 0 and does not stop the checkout.
    InsuranceShares& s = result.shares;
    s.HJ = amountOf(form.edt_medfee_sumamt);
    s.FHZC = amountOf(form.edt_inscp_scp_amt);
    s.TCZF = amountOf(form.edt_fund_pay_sumamt);
    s.JBTC = amountOf(form.edt_hifp_pay);
    s.BCZF = amountOf(form.edt_hifes_pay);
    s.DBZF = amountOf(form.edt_hifmi_pay);
    s.DEZF = amountOf(form.edt_hifob_pay);
    s.GWYBZ = amountOf(form.edt_cvlserv_pay);
    s.YLJZ = amountOf(form.edt_maf_pay);
    s.QTZF = amountOf(form.edt_oth_pay);
    s.GRZF = amountOf(form.edt_acct_pay);
    s.GJZF = amountOf(form.edt_acct_mulaid_pay);
    s.QBZF = amountOf(form.edt_wlt_pay);
    s.ZFZF = amountOf(form.edt_psn_cash_pay);
    s.GRZHYE = amountOf(form.edt_balc);
    result.uploadOnly = false;
    result.settledAtVendor = false;  // 2101 moves no money
    return true;
}

// Names the transaction a settlement of this medical type goes out as, without sending anything. A
// pharmacy trade gives "2102", or "2102B" where the district's pharmacySettleB holds (安徽 in the
// table); other types give "2207".
QString TYB_Nation::SettlingTrans(const QString& medicalType)
{
    TYB_NationService& service = Service();
    if (!service.IsPharmacyTrade(medicalType))
        return QStringLiteral("2207");
    return service.District().PharmacySettleB() ? QStringLiteral("2102B") : QStringLiteral("2102");
}

// Sends the final settlement. The outcome works both ways: its beforeSend hook must be set by the
// caller beforehand, and the remaining fields are filled here whether or not the call succeeds.
bool TYB_Nation::Settle(QWidget* owner, const RowSet& header, const RowSet& lines, const QVariantMap& record,
                        SettlementOutcome& out)
{
    if (insideTransaction(owner))
        return false;
    TYB_NationService& service = Service();
    service.SetDataSets(editable(header), editable(lines));
    // Person, amounts and medical type come from the stored record, not from the dialog or the
    // service's fields, so the settlement does not depend on what the dialog last showed.
    const nation::StoredSettlement stored = nation::StoredSettlement::Of(record);
    nation::SettleResult result;
    // The stored medical type picks the route, by the same test SettlingTrans uses; the two must
    // stay in step, or the fallback below would name a transaction that was not the one sent.
    const bool ok =
        service.IsPharmacyTrade(stored.medicalType)
            ? service.Settle(owner, stored.certNo, stored.psnNo, stored.medfeeSumamt, stored.fundPaySumamt,
                             stored.acctPay, result, hookOf(out))
            : service.OutpatientSettle(owner, stored.certNo, stored.psnNo, stored.medfeeSumamt,
                                       stored.fundPaySumamt, stored.acctPay, result, hookOf(out));
    // Taken over before ok is looked at: an unknown outcome comes back with its sequence even
    // though the method reports false.
    takeResult(result, out);
    // The service may leave the number empty; the one this medical type would use then fills in,
    // so that noteSent has something to keep.
    if (out.SettledTrans.isEmpty())
        out.SettledTrans = SettlingTrans(stored.medicalType);
    noteSent(out);
    return ok;
}

// Reverses a message by its sequence and must name the transaction it went out as. The sources are
// tried in order: the number kept by noteSent, then the cancellation for a return record, then the
// settlement for everything else.
bool TYB_Nation::ReverseSettlement(QWidget* owner, const QVariantMap& record, const QString& businessSequence)
{
    if (insideTransaction(owner))
        return false;
    // The transaction the message went out as: kept from this run, else by the record (the
    // settlement of a sale, the cancellation of a return).
    const QString medicalType = text(Get(record, QStringLiteral("MedicalType")));
    QString infno = sentAs_.value(businessSequence);
    // For a return the message to undo was a cancellation. An "XTD" record of a pharmacy trade
    // with nothing kept gives "2103", and of an outpatient one "2208"; a sale's record falls
    // through to SettlingTrans.
    if (infno.isEmpty() && text(Get(record, QStringLiteral("DJLX"))) == kReturnKind)
        infno = Service().IsPharmacyTrade(medicalType) ? QStringLiteral("2103") : QStringLiteral("2208");
    if (infno.isEmpty())
        infno = SettlingTrans(medicalType);
    return ReverseTrans(owner, text(Get(record, QStringLiteral("PersonCode"))), businessSequence, infno);
}

// Remembers under which transaction a sequence was sent, for ReverseSettlement. Nothing is kept
// when either part is empty, since an entry under an empty sequence would be found by any later
// reversal that has none.
void TYB_Nation::noteSent(const SettlementOutcome& out)
{
    if (!out.BusinessSequence.isEmpty() && !out.SettledTrans.isEmpty())
        sentAs_.insert(out.BusinessSequence, out.SettledTrans);
}

bool TYB_Nation::ReverseTrans(QWidget* owner, const QString& personCode, const QString& msgId, const QString& infno)
{
    // Tested here as well because this method can be called directly; on the way from
    // ReverseSettlement the test simply runs a second time.
    if (insideTransaction(owner))
        return false;
    return Service().ReverseTrans(owner, personCode, msgId, infno);
}

// Unpacks the stored record into the arguments of the overload below, which does the work. The
// operator and the time are not used.
bool TYB_Nation::CancelSettlement(QWidget* owner, const QVariantMap& saleRecord, const QString& /*operatorCode*/,
                                  const QString& /*operatorName*/, const QString& /*when*/, SettlementOutcome& out)
{
    const auto v = [&saleRecord](const char* column) { return text(Get(saleRecord, QString::fromLatin1(column))); };
    return CancelSettlement(owner, v("MedicalType"), v("PersonCode"), v("VisitNumber"), v("SettlementNumber"),
                            v("RegionCode"), v("AreaCode"), out);
}

// Cancels a settlement by its visit and settlement numbers. A pharmacy trade ends with the
// cancellation; an outpatient settlement also has its visit's registration cancelled afterwards.
bool TYB_Nation::CancelSettlement(QWidget* owner, const QString& medicalType, const QString& personCode,
                                  const QString& visitNumber, const QString& settlementNumber,
                                  const QString& regionCode, const QString& areaCode, SettlementOutcome& out)
{
    if (insideTransaction(owner))
        return false;
    TYB_NationService& service = Service();
    nation::SettleResult result;
    if (service.IsPharmacyTrade(medicalType)) {
        const bool ok = service.CancelSettlement(owner, personCode, visitNumber, settlementNumber, regionCode, areaCode,
                                                 result, hookOf(out));
        takeResult(result, out);
        noteSent(out);
        return ok;
    }
    const bool ok = service.CancelOutpatientSettle(owner, personCode, visitNumber, settlementNumber, regionCode,
                                                   areaCode, result, hookOf(out));
    // The outcome is taken and its sequence noted before the failure check, so an unknown
    // cancellation can still be reversed by its transaction number.
    takeResult(result, out);
    noteSent(out);
    // The registration is left alone unless the settlement is known to be cancelled.
    if (!ok)
        return false;
    // The visit's registration goes too; its failure (told by the service) leaves the cancellation done.
    db::Connection& c = dm_.MainConnection;
    // The way from the visit back to the sale: the settlement row with this visit number and kind
    // "XSD" leads to the sale header, which holds the prescription's id. The columns are read by
    // position below, so the order of the select list matters.
    db::Query sale(c, QStringLiteral("select Z.ID, Z.ID_CFD, J.PersonCode from YB_JSXX J, XSD_ZB Z "
                                     "where J.DJLX=:kind and J.DJID=Z.ID and J.VisitNumber=:visit"));
    sale.bind(QStringLiteral("kind"), kSaleKind).bind(QStringLiteral("visit"), visitNumber).exec();
    // Without a stored sale there is no registration to look for, and the cancellation already
    // counts as done.
    if (!sale.next())
        return true;
    const QString prescription = text(sale.value(1));
    // The person comes from the sale's stored row here, not from the personCode argument used for
    // the cancellation above.
    const QString person = text(sale.value(2));
    QString registration =
        Lookup(c, QStringLiteral("select ID_GHD from CFD_ZB where ID=:k"), prescription).trimmed();
    // A prescription without a registration document uses its own id with "T" appended:
    // prescription "1001" gives registration "1001T". The suffix must match the one used when the
    // visit was registered.
    if (registration.isEmpty())
        registration = prescription + QStringLiteral("T");
    service.CancelOutpatientRegister(owner, visitNumber, registration, person, regionCode, areaCode);
    return true;
}

// The return record is passed where a sale record is expected, so it must itself carry the medical
// type, person, visit, settlement, region and area fields of the settlement being cancelled. The
// sale's id is not used to look them up.
bool TYB_Nation::Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& /*saleId*/,
                        SettlementOutcome& out)
{
    // The platform refunds by cancelling the returned sale's settlement.
    return CancelSettlement(owner, returnRecord, QString(), QString(), QString(), out);
}

// Lets the user read a person in the dialog and turns the card number into a member. The outputs
// change only when RadioButton3 is checked and a number was entered; otherwise the method still
// returns true and the caller's values stand.
bool TYB_Nation::ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int /*mode*/)
{
    std::unique_ptr<QDialog> dialog(TYB_NationService::CreateDialog(QStringLiteral("TFormYB_PersonInfo"), owner));
    if (!dialog)
        return false;
    // The factory creates dialogs by name and returns the base type, so the class is checked
    // before its edits are used; a different class is reported as a missing window.
    auto* form = qobject_cast<TFormYB_PersonInfo*>(dialog.get());
    if (!form) {
        WindowRegistry::SayMissing(owner, QStringLiteral("TFormYB_PersonInfo"));
        return false;
    }
    if (form->exec() != QDialog::Accepted)
        return false;
    const QString number = form->edt_mdtrt_cert_no->text().trimmed();
    if (form->RadioButton3->isChecked() && !number.isEmpty()) {
        const QVariant member = db::scalar(dm_.MainConnection, QStringLiteral("select KHBM from HY_CARD where CARD=:card"),
                                           {{QStringLiteral("card"), number}});
        // An invalid value stands for a card that HY_CARD does not hold. The sale then goes to the
        // default member, and the card number is cleared so that the unknown card is not attached
        // to that member.
        if (member.isValid()) {
            memberCard = text(member);
            cardNumber = number;
        } else {
            memberCard = dm_.Settings.DEFAULT_KH;
            cardNumber.clear();
        }
    }
    return true;
}

bool TYB_Nation::ShowPersonInfo(QWidget* owner)
{
    std::unique_ptr<QDialog> dialog(TYB_NationService::CreateDialog(QStringLiteral("TFormYB_PersonInfo"), owner));
    return dialog && dialog->exec() == QDialog::Accepted;
}

bool TYB_Nation::ReadEcQrcode(QWidget* owner, QString& token)
{
    // Success is judged by the text read, not by the service's return value, and the caller's
    // token is replaced only when something was read.
    QString read;
    Service().ReadEcQrcode(owner, read);
    if (read.isEmpty())
        return false;
    token = read;
    return true;
}

void TYB_Nation::ShowInstitutionInfo(QWidget* owner, const QString& kind, const QString& code, const QString& name)
{
    QJsonObject info;
    // The service takes the name before the code, the reverse of this method's own parameters. An
    // empty answer ends quietly, with no empty window shown.
    if (!Service().QueryInstitution(owner, kind, name, code, info) || info.isEmpty())
        return;
    const auto v = [&info](const char* key) { return nation::TextOf(info.value(QString::fromLatin1(key))); };
    const QStringList lines{QStringLiteral("定点医药机构编号:") + v("fixmedins_code"),
                            QStringLiteral("定点医药机构名称:") + v("fixmedins_name"),
                            QStringLiteral("统一社会信用代码:") + v("uscc"),
                            QStringLiteral("定点医疗服务机构类型:") + v("fixmedins_type"),
                            QStringLiteral("医院等级:") + v("hosp_lv")};
    // The lines are joined by a carriage return alone, without a line feed.
    ShowLongMessage(QStringLiteral("医药机构信息"), QStringLiteral("查询结果"), lines.join(u'\r'));
}

void TYB_Nation::SignIn(QWidget* owner)
{
    TYB_NationService& service = Service();
    // The interface is opened before the question, so the user is not asked to confirm something
    // that cannot be carried out.
    if (!service.Api->InitInterface(owner, false))
        return;
    // The second button is the default, so pressing Enter at once answers no; any result but yes,
    // closing the box included, sends nothing.
    if (MsgBox(owner, QStringLiteral("您确信要签到吗?"), kHint, mb::IconQuestion | mb::YesNo | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    if (service.SignIn(owner))
        MsgBox(owner, QStringLiteral("签到成功"), kHint, mb::IconInformation);
}

void TYB_Nation::SignOut(QWidget* owner)
{
    TYB_NationService& service = Service();
    if (!service.Api->InitInterface(owner, false))
        return;
    if (MsgBox(owner, QStringLiteral("签退后，您今天将不能再使用医保相关功能，您确信要签退吗?"), kHint,
               mb::IconQuestion | mb::YesNo | mb::DefaultButton2) != mb::IdYes)
        return;
    service.SignOut(owner);
    MsgBox(owner, QStringLiteral("签退成功"), kHint, mb::IconInformation);
}

void TYB_Nation::NotifyEcSettle(QWidget* owner, const RowSet& header, const QVariantMap& /*record*/)
{
    // Without a header row there is no sale id, and nothing is sent.
    if (header.count() == 0)
        return;
    const QString id = text(header.value(0, QStringLiteral("ID")));
    db::Connection& c = dm_.MainConnection;
    // Header and settlement are read again by the sale's id instead of being taken from the
    // arguments, so both must already be stored when this is called.
    Service().Api->NotifyEcSettle(owner, TYB_NationApi::ReadSaleHeader(c, id),
                                  TYB_NationApi::ReadSettlementRow(c, kSaleKind, id));
}

void TYB_Nation::SendYH03(QWidget* owner, const QString& regionCode, const QString& areaCode,
                          const QString& visitNumber, const QString& settlementNumber, const QString& personCode,
                          const QString& medicalType)
{
    Service().SendYH03(owner, regionCode, areaCode, visitNumber, settlementNumber, personCode, medicalType);
}

namespace {

// The list of an answer: the array itself, or the first array an object holds.
QJsonArray listOf(const QJsonValue& v)
{
    // Accepts both shapes of answer. {"total":2,"data":[…]} gives the array under "data"; with
    // several arrays the first in key order wins, as QJsonObject keeps its keys sorted. A value
    // that is neither array nor object gives an empty list.
    if (v.isArray())
        return v.toArray();
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isArray())
            return it.value().toArray();
    return {};
}

}  // namespace

bool TYB_Nation::RxAuthQuery(QWidget* owner, const QString& ecToken, const QString& regSn,
                             QList<RxAuthorisation>& authorisations)
{
    QJsonValue output;
    if (!Service().RxAuthQuery(owner, ecToken, regSn, output))
        return false;
    // Cleared only after the query succeeded: a failed one keeps the caller's earlier list, while
    // a successful one without entries empties it.
    authorisations.clear();
    for (const QJsonValue& v : listOf(output)) {
        const QJsonObject o = v.toObject();
        const auto t = [&o](const char* key) { return nation::TextOf(o.value(QString::fromLatin1(key))); };
        RxAuthorisation a;
        a.prscTime = t("prscTime");
        a.fixmedinsName = t("fixmedinsName");
        a.deptName = t("deptName");
        a.diseName = t("diseName");
        a.valiEndTime = t("valiEndTime");
        a.authRxno = t("authRxno");
        a.epcToken = t("epcToken");
        // Text that is no whole number gives 0.
        a.expiresIn = t("expiresIn").toInt();
        authorisations.append(a);
    }
    return true;
}

bool TYB_Nation::RxInfoDownload(QWidget* owner, const QString& epcToken, const QString& authRxno,
                                RxDownload& prescription)
{
    QJsonValue output;
    // An answer that is not a JSON object counts as a failure, and the caller's prescription stays
    // as it was.
    if (!Service().RxInfoDownload(owner, epcToken, authRxno, output) || !output.isObject())
        return false;
    const QJsonObject o = output.toObject();
    const auto t = [&o](const char* key) { return nation::TextOf(o.value(QString::fromLatin1(key))); };
    RxDownload d;
    d.hiRxno = t("hiRxno");
    d.rxFile = t("rxFile");
    d.rxTraceCode = t("rxTraceCode");
    d.fixmedinsCode = t("fixmedinsCode");
    d.fixmedinsName = t("fixmedinsName");
    d.prscTime = t("prscTime");
    d.prscDeptName = t("prscDeptName");
    d.valiEndTime = t("valiEndTime");
    d.rxTypeName = t("rxTypeName");
    d.longRxFlag = t("longRxFlag");
    const QJsonObject p = o.value(QStringLiteral("rxOtpinfo")).toObject();
    const auto pt = [&p](const char* key) { return nation::TextOf(p.value(QString::fromLatin1(key))); };
    // Filled by position, so this order must follow the declaration of the rxOtpinfo fields; a
    // reordering there would move values silently, as they are all texts.
    d.rxOtpinfo = {pt("medType"), pt("otpIptFlag"), pt("patnName"), pt("patnAge"), pt("gend"), pt("maindiagCode"),
                   pt("maindiagName")};
    // Lines are kept as maps under the platform's own key names. A missing list reads as an empty
    // array and leaves a prescription without lines.
    for (const QJsonValue& line : o.value(QStringLiteral("rxDetlList")).toArray())
        d.rxDetlList.append(line.toObject().toVariantMap());
    // The filled copy replaces the caller's object as a whole, so no field of an earlier download
    // remains.
    prescription = d;
    return true;
}

bool TYB_Nation::GenRxFile(QWidget* owner, int width, int height, const QString& rxFile, QStringList& files)
{
    QJsonValue data;
    if (!Service().GenRxFile(owner, width, height, rxFile, data))
        return false;
    // The names replace the caller's list only after a successful call, in the order the answer
    // gives them.
    files.clear();
    for (const QJsonValue& name : listOf(data))
        files.append(nation::TextOf(name));
    return true;
}

bool TYB_Nation::RxInfoVerify(QWidget* owner, const QString& hiRxno, const QString& rxTraceCode, const QString& rxFile,
                              const QString& epcToken, bool /*showResult*/, QString& rxSignVerifySn)
{
    QString serial;
    Service().RxInfoVerify(owner, hiRxno, rxTraceCode, rxFile, epcToken, serial);
    // The serial number is the proof of success: without one the verification counts as failed and
    // the caller's value is untouched. RxCheckUpload follows the same rule, and it takes the
    // number obtained here as an input, so this call comes first.
    if (serial.isEmpty())
        return false;
    rxSignVerifySn = serial;
    return true;
}

bool TYB_Nation::RxCheckUpload(QWidget* owner, const QString& hiRxno, const QString& epcToken,
                               const QString& pharmacistEcToken, const QString& rxSignVerifySn,
                               const QString& pharmacistIdNumber, const QVariantMap& prescription,
                               QString& rxChkBizSn)
{
    QString serial;
    Service().RxCheckUpload(owner, hiRxno, epcToken, pharmacistEcToken, rxSignVerifySn, pharmacistIdNumber,
                            prescription, serial);
    if (serial.isEmpty())
        return false;
    rxChkBizSn = serial;
    return true;
}

bool TYB_Nation::RxSaleUpload(QWidget* owner, const QString& rxNumber, const QString& reviewId, const RowSet& header,
                              const RowSet& lines)
{
    // Header and lines go over as read-only arguments, without the SetDataSets call that the
    // settlement methods make first.
    return Service().RxSaleUpload(owner, rxNumber, reviewId, header, lines);
}

bool TYB_Nation::UploadPrescription(QWidget* owner, const QString& prescriptionNumber)
{
    return Service().UploadPrescription(owner, prescriptionNumber);
}
