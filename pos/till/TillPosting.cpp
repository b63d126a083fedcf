#include "TillPosting.h"

#include "AutoPrescription.h"
#include "DocumentPosting.h"
#include "InsuranceJournal.h"
#include "RestrictedMedicines.h"
#include "SalesDeliveryPosting.h"

#include "base/DateHelpers.h"
#include "base/LogUtils.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/StockMark.h"
#include "docs/Balances.h"
#include "wx/WxCard.h"

#include <QDateTime>

namespace till {

using namespace documents;

namespace {

const QString kKind = QStringLiteral("XSD");
const QString kPrescriptionTypes = QStringLiteral("单轨制处方药、双轨制处方药");
const QString kChanged = QStringLiteral("单据已被其他用户修改或删除。");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
double number(const QVariant& v) { return v.isNull() ? 0 : v.toDouble(); }
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }

const QList<db::Name> kHeaderColumns = {"ID", "DWBM", "BMBM", "LX", "CZJE", "WJS", "YJS", "ZJE", "BCJF", "DXJF", "ZCB", "ZML"};
const QList<db::Name> kLineColumns = {"NB", "YPBM", "CKBM", "CKMC", "SCPH", "RKPH", "CB", "SL",
                                      "XSCB", "XSML", "YPLX", "SCRQ", "YXQZ", "TSFL"};

QString stateCode(TillLegRecord::State s)
{
    switch (s) {
    case TillLegRecord::State::Asked: return QStringLiteral("0");
    case TillLegRecord::State::Done: return QStringLiteral("1");
    case TillLegRecord::State::Unknown: return QStringLiteral("2");
    case TillLegRecord::State::Posted: return QStringLiteral("3");
    case TillLegRecord::State::None: break;
    }
    return {};
}

// The insurance record claimed by its state: only a pre-settled one is completed.
void completeSettlement(db::Connection& c, const QString& id, const SettlementOutcome& s)
{
    db::Query q(c, QStringLiteral("update YB_JSXX set Status=:settled, GRZHYE=:balance, VisitNumber=:visit, "
                                  "SettlementNumber=:number, SettlementDate=:date, SettlementData=:data, "
                                  "BusinessSequence=:sequence where DJLX=:kind and DJID=:id and Status=:pending"));
    q.bind(QStringLiteral("settled"), insurance_status::Settled)
        .bind(QStringLiteral("balance"), s.balance)
        .bind(QStringLiteral("visit"), s.VisitNumber)
        .bind(QStringLiteral("number"), s.SettlementNumber)
        .bind(QStringLiteral("date"), SettlementDateValue(s.SettlementDate))
        .bind(QStringLiteral("data"), s.SettlementData)
        .bind(QStringLiteral("sequence"), s.BusinessSequence)
        .bind(QStringLiteral("kind"), insurance_document::Sale)
        .bind(QStringLiteral("id"), id)
        .bind(QStringLiteral("pending"), insurance_status::Pending)
        .exec();
    if (q.rowsAffected() < 1)
        throw PostingError(kChanged);
}

// The sale's trace codes and its leg records to posted, and its voucher numbers read. On
// PostgreSQL the two writes go as parts of the read's statement (one exchange with the server
// where there were three): the claim already holds the sale, so no other posting waits for or
// writes these rows, and each part changes what it would change alone.
QStringList markOwnRows(db::Connection& c, const QString& id)
{
    if (c.kind() != db::Kind::PostgreSQL) {
        SetTraceCodesState(c, kKind, id, true);
        TillLegRecord::MarkPosted(c, id);
        return sales::VoucherNumbers(c, id);
    }
    static const QString sql = QStringLiteral("with codes as (") + TraceCodesStateText() +
                                QStringLiteral("), legs as (") + TillLegRecord::MarkPostedText() + QStringLiteral(") ") +
                                sales::VoucherNumbersText();
    db::Query q(c, sql);
    BindTraceCodesState(q, kKind, id, true);
    TillLegRecord::BindMarkPosted(q, id);
    sales::BindVoucherNumbers(q, id);
    q.exec();
    return sales::VoucherNumbersOf(q);
}

}  // namespace

QVariant SettlementDateValue(const QString& returned)
{
    const QString t = returned.trimmed();
    if (t.isEmpty())
        return QVariant(QMetaType(QMetaType::QDateTime));
    if (t.contains(u'-')) {
        // The date text as given; read as a date where it is one, so both kinds store it alike.
        for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
            const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
            if (d.isValid())
                return d;
        }
        return t;
    }
    bool ok = false;
    const qint64 millis = t.toLongLong(&ok);
    return ok ? QVariant(DateHelpers::UnixMillisToDateTime(millis)) : QVariant(QMetaType(QMetaType::QDateTime));
}

void GenerateCFD(db::Connection& c, const TillPostingRules& rules, const TillPostingInput& in, bool prescriptionMedicine)
{
    if (!rules.prescriptions)
        return;
    // A sale made from a prescription keeps that one and gets none of its own; the one it made
    // itself (a sale posted again after a reversal) is no source and is made anew.
    const QString source = in.prescriptionNumber.trimmed();
    if (!source.isEmpty()) {
        db::Query q(c, QStringLiteral("select ID_XSD from CFD_ZB where ID=:id"));
        q.bind(QStringLiteral("id"), source).exec();
        if (q.next() && text(q.value(0)) != in.id)
            return;
    }
    rules.prescriptions->post(c, in.id, true, rules.autoPrescription, prescriptionMedicine, in.saleType);
}

TillPostingResult PostTillSale(db::Connection& c, const TillPostingRules& rules, const TillPostingInput& in)
{
    // What the stock step reads of the tables' shapes (once a connection) is read before anything is
    // held: a till's first sale would otherwise read it with the shop's stock rows locked.
    if (c.kind() == db::Kind::PostgreSQL) {
        db::HasStockMark(c);
        for (const char* table : {"KC_KCDTB", "XSD_MX"})
            c.catalogueColumns(QLatin1String(table));
    }
    db::Transaction t(c);
    // The claim first: of two tills posting the same sale only one changes the row.
    db::Query claim(c, QStringLiteral("update XSD_ZB set SH=:to, SHR=:op where ID=:id and SH=:from"));
    claim.bind(QStringLiteral("to"), QStringLiteral("T"))
        .bind(QStringLiteral("op"), rules.operatorName)
        .bind(QStringLiteral("id"), in.id)
        .bind(QStringLiteral("from"), QStringLiteral("F"))
        .exec();
    if (claim.rowsAffected() != 1)
        return TillPostingResult::Changed;
    // The sale's own rows before the shared ones: no other till waits for them, and the stock rows
    // every till of the shop wants are then held only from their lock to the commit.
    const QStringList vouchers = markOwnRows(c, in.id);
    // On PostgreSQL the member's row is read before the stock rows are locked; with them held, one
    // statement writes the sale's changes where the row is still as read (when another posting
    // moved it meanwhile, it is read again under its lock as before).
    std::optional<PartnerRow> memberAsRead;
    if (c.kind() == db::Kind::PostgreSQL)
        memberAsRead = PartnerRow::ReadForConsumption(c, db::Name("XSD_ZB"), in.id);

    bool prescription = false;
    PostingDeclaration k;
    k.kind = kKind;
    k.headerTable = db::Name("XSD_ZB");
    k.headerColumns = kHeaderColumns;
    k.linesTable = db::Name("XSD_MX");
    k.lineColumns = kLineColumns;
    k.stockKind = StockKind::TillSale;
    const QString department = in.stockDepartment;
    k.department = [department] { return department; };
    k.writesLinesTogether = true;
    k.lineRowColumns = {db::Name("SCRQ"), db::Name("YXQZ")};
    // A line that empties its batch costs what the batch still held: the margin and the totals follow.
    k.lineCostColumns = {{db::Name("XSML"), -1}};
    k.headerCostColumns = {{db::Name("ZCB"), 1}, {db::Name("ZML"), -1}};
    k.beforeLine = [&](PostingRun& run, int i) {
        const QString type = text(run.line(i, QStringLiteral("YPLX")));
        if (!type.isEmpty() && kPrescriptionTypes.contains(type) && number(run.line(i, QStringLiteral("SL"))) > 0)
            prescription = true;
    };
    k.traceCodes = false;
    // The buyer's daily cap, read under the lock of the identity number as the delivery note does.
    k.lockRows = [&](PostingRun& run) {
        if (!sales::HoldsEphedrineLines(run))
            return;
        if (const QString refusal = sales::EphedrineCapRefusal(c, in.id); !refusal.isEmpty())
            throw PostingError(refusal);
    };
    // The member's row once, after the stock rows: its receivable and its consumption in one write.
    k.finish = [&](PostingRun& run) {
        const QVariantMap& h = run.header;
        const QString customer = text(h.value(QStringLiteral("DWBM")));
        const double owed = number(h.value(QStringLiteral("WJS")));
        const ConsumptionHeader consumption = ConsumptionOf(h);
        const auto book = [&](PartnerRow& partner) {
            AdjustPartnerBalance(partner, QStringLiteral("YINSYE"), true, owed);
            PostMemberConsumption(c, partner, consumption, true, rules.pointsDecimals, rules.sessionDate);
        };
        bool stored = false;
        if (memberAsRead && memberAsRead->text(QStringLiteral("BM")).trimmed() == customer) {
            PartnerRow changed = *memberAsRead;
            try {
                book(changed);
                stored = changed.StoreIfStill(c, *memberAsRead);
            } catch (const PostingError&) {
                // A refusal is told from the row read under its lock.
            }
        }
        if (!stored) {
            std::optional<PartnerRow> partner = PartnerRow::LoadForConsumption(c, customer);
            // A customer whose row is gone refuses a sale that owes, rather than lose the balance.
            if (!partner && owed != 0)
                throw PostingError(QStringLiteral("客户(") + customer + QStringLiteral(")不存在！"));
            if (partner) {
                book(*partner);
                partner->Store(c);
            }
        }
        GenerateCFD(c, rules, in, prescription);
        // Vouchers: only free ones are taken, each number its own bound value.
        for (const QString& hm : vouchers) {
            db::Query v(c, QStringLiteral("update DJQ_MX set ID=:id, ZT=1 where HM=:hm and (ZT is null or ZT=0)"));
            v.bind(QStringLiteral("id"), in.id).bind(QStringLiteral("hm"), hm).exec();
            if (v.rowsAffected() < 1)
                throw PostingError(QStringLiteral("代金券编号(") + hm + QStringLiteral(")不存在或已使用！"));
        }
        if (!in.prescriptionNumber.trimmed().isEmpty()) {
            db::Query p(c, QStringLiteral("update CFD_ZB set YY='T' where ID=:cfd"));
            p.bind(QStringLiteral("cfd"), in.prescriptionNumber.trimmed()).exec();
        }
        if (in.settlement)
            completeSettlement(c, in.id, *in.settlement);
    };
    PostingSettings settings = rules;
    settings.automaticReceiptBatches = false;  // the line's own receipt batch: RKPH_Auto filled it at the check
    PostDocument(c, k, settings, in.id, true);
    t.commit();
    return TillPostingResult::Posted;
}

// ---- the leg record ----

TillLegRecord::TillLegRecord(db::Connection& connection, QString saleId, QString kind)
    : c_(connection), id_(std::move(saleId)), kind_(std::move(kind))
{
}

TillLegRecord::State TillLegRecord::state() const
{
    const QVariant v = db::scalar(c_, QStringLiteral("select ZT from XSD_WBJL where DJID=:id and LX=:lx"),
                                  {{QStringLiteral("id"), id_}, {QStringLiteral("lx"), kind_}});
    if (!v.isValid())
        return State::None;
    const QString z = text(v);
    if (z == QLatin1String("1"))
        return State::Done;
    if (z == QLatin1String("2"))
        return State::Unknown;
    if (z == QLatin1String("3"))
        return State::Posted;
    return State::Asked;
}

QString TillLegRecord::number() const
{
    return text(db::scalar(c_, QStringLiteral("select HM from XSD_WBJL where DJID=:id and LX=:lx"),
                           {{QStringLiteral("id"), id_}, {QStringLiteral("lx"), kind_}}));
}

void TillLegRecord::mark(State state, const QString& number)
{
    if (db::OpenTransactions() > 0)
        throw std::logic_error("an outside leg's record is written outside any transaction");
    db::Transaction t(c_);
    const QList<QPair<QString, QVariant>> p{{QStringLiteral("id"), id_},
                                            {QStringLiteral("lx"), kind_},
                                            {QStringLiteral("hm"), number},
                                            {QStringLiteral("zt"), stateCode(state)},
                                            {QStringLiteral("rq"), QDateTime::currentDateTime()}};
    if (db::exec(c_, QStringLiteral("update XSD_WBJL set HM=:hm, ZT=:zt, RQ=:rq where DJID=:id and LX=:lx"), p) < 1)
        db::exec(c_, QStringLiteral("insert into XSD_WBJL (DJID, LX, HM, ZT, RQ) values (:id, :lx, :hm, :zt, :rq)"), p);
    t.commit();
}

void TillLegRecord::forget()
{
    if (db::OpenTransactions() > 0)
        throw std::logic_error("an outside leg's record is written outside any transaction");
    db::Transaction t(c_);
    db::exec(c_, QStringLiteral("delete from XSD_WBJL where DJID=:id and LX=:lx"),
             {{QStringLiteral("id"), id_}, {QStringLiteral("lx"), kind_}});
    t.commit();
}

const QString& TillLegRecord::MarkPostedText()
{
    static const QString text = QStringLiteral("update XSD_WBJL set ZT=:posted where DJID=:id and ZT=:done");
    return text;
}

void TillLegRecord::BindMarkPosted(db::Query& q, const QString& saleId)
{
    q.bind(QStringLiteral("posted"), stateCode(State::Posted))
        .bind(QStringLiteral("id"), saleId)
        .bind(QStringLiteral("done"), stateCode(State::Done));
}

void TillLegRecord::MarkPosted(db::Connection& c, const QString& saleId)
{
    db::Query q(c, MarkPostedText());
    BindMarkPosted(q, saleId);
    q.exec();
}

// ---- the settlement leg ----

struct TillSettlementLeg::Journal {
    Journal(RowSet& r, const QString& id, const QString& dept)
        : records(r), journal(r, insurance_document::Sale, id),
          leg(r.connection(), id, TillLegRecord::Settlement), department(dept)
    {
    }
    QVariantMap record() const { return records.count() > 0 ? insurance::RecordOf(records, 0) : QVariantMap{}; }
    RowSet& records;
    InsuranceJournal journal;
    TillLegRecord leg;
    QString department;
};

TillSettlementLeg::TillSettlementLeg(RowSet& records, QString saleId, QString department)
    : j_(std::make_unique<Journal>(records, saleId, department))
{
}

TillSettlementLeg::~TillSettlementLeg() = default;

bool TillSettlementLeg::reconcile(const SettlementCalls& calls)
{
    const TillLegRecord::State state = j_->leg.state();
    if (state != TillLegRecord::State::Done && state != TillLegRecord::State::Asked)
        return true;
    return reverse(calls);
}

std::optional<SettlementOutcome> TillSettlementLeg::settle(const SettlementCalls& calls)
{
    j_->journal.Pending(1, j_->department);
    SettlementOutcome out;
    // The id is committed before the message leaves: a crash while it is out leaves it to reverse.
    out.beforeSend = [this](const QString& messageId) {
        j_->leg.mark(TillLegRecord::State::Asked, messageId);
        return true;
    };
    const bool settled = calls.settle && calls.settle(j_->record(), out);
    out.beforeSend = nullptr;
    if (!settled && out.unknown && !out.BusinessSequence.trimmed().isEmpty()) {
        // Perhaps settled at the platform: kept as standing, so a reversal names its message.
        j_->leg.mark(TillLegRecord::State::Done, out.BusinessSequence);
        j_->journal.Completed({{QStringLiteral("Status"), insurance_status::Pending},
                               {QStringLiteral("BusinessSequence"), out.BusinessSequence}});
        return std::nullopt;
    }
    if (!settled) {
        if (j_->leg.state() == TillLegRecord::State::Asked)
            j_->leg.forget();
        j_->journal.Refused();
        return std::nullopt;
    }
    // Committed before anything else can fail, so the settlement can always be found again.
    j_->leg.mark(TillLegRecord::State::Done, out.BusinessSequence);
    j_->journal.Completed({{QStringLiteral("Status"), insurance_status::Pending},
                           {QStringLiteral("VisitNumber"), out.VisitNumber},
                           {QStringLiteral("SettlementNumber"), out.SettlementNumber},
                           {QStringLiteral("SettlementDate"), SettlementDateValue(out.SettlementDate)},
                           {QStringLiteral("SettlementData"), out.SettlementData},
                           {QStringLiteral("BusinessSequence"), out.BusinessSequence},
                           {QStringLiteral("GRZHYE"), out.balance}});
    return out;
}

bool TillSettlementLeg::reverse(const SettlementCalls& calls)
{
    const TillLegRecord::State state = j_->leg.state();
    if (state != TillLegRecord::State::Done && state != TillLegRecord::State::Asked)
        return true;
    const QString sequence = j_->leg.number();
    if (!calls.reverse || !calls.reverse(j_->record(), sequence))
        return false;  // still standing: the record says so to the next posting
    j_->leg.forget();
    // Pre-settled again: the next posting settles it anew.
    j_->journal.Completed({{QStringLiteral("Status"), insurance_status::Pending},
                           {QStringLiteral("VisitNumber"), nullText()},
                           {QStringLiteral("SettlementNumber"), nullText()},
                           {QStringLiteral("SettlementDate"), QVariant(QMetaType(QMetaType::QDateTime))},
                           {QStringLiteral("SettlementData"), nullText()}});
    return true;
}

// ---- the coupon leg ----

bool ConsumeCouponForSale(db::Connection& c, const QString& saleId, const QString& code, const CouponService& service,
                          PendingMessage* pending)
{
    TillLegRecord leg(c, saleId, TillLegRecord::Coupon);
    TillLegRecord::State state = leg.state();
    // A record of another code (the payment changed) says nothing about this one.
    if (state != TillLegRecord::State::None && leg.number() != code) {
        if (state == TillLegRecord::State::Done || state == TillLegRecord::State::Posted) {
            MsgBoxOrKeep(nullptr, pending,
                         QStringLiteral("该单已核销过卡券(") + leg.number() + QStringLiteral(")，不能再使用其他卡券！"),
                         QStringLiteral("提示"), mb::IconWarning);
            return false;
        }
        state = TillLegRecord::State::None;
    }
    if (state == TillLegRecord::State::Done || state == TillLegRecord::State::Posted)
        return true;  // consumed for this sale already
    if (state == TillLegRecord::State::Unknown || state == TillLegRecord::State::Asked) {
        bool gone = false;
        if (!service.info || !service.info(code, gone)) {
            MsgBoxOrKeep(nullptr, pending,
                         QStringLiteral("核销卡券的结果未知（卡券服务没有正常回答），请核对卡券(") + code + QStringLiteral(")的状态！"),
                         QStringLiteral("提示"), mb::IconWarning);
            return false;
        }
        if (gone) {
            leg.mark(TillLegRecord::State::Done, code);
            return true;
        }
    }
    leg.mark(TillLegRecord::State::Asked, code);
    const auto result = service.consume ? static_cast<wx::ConsumeResult>(service.consume(code, pending))
                                        : wx::ConsumeResult::Refused;
    switch (result) {
    case wx::ConsumeResult::Consumed:
        leg.mark(TillLegRecord::State::Done, code);
        return true;
    case wx::ConsumeResult::Unknown:
        leg.mark(TillLegRecord::State::Unknown, code);
        return false;
    case wx::ConsumeResult::Refused:
        break;
    }
    leg.forget();
    return false;
}

namespace {
std::function<void(const QString&)>& afterPostingObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}
}  // namespace

void SetAfterPostingObserverForTests(std::function<void(const QString& step)> observer)
{
    afterPostingObserver() = std::move(observer);
}

void RunAfterPosting(const QList<AfterPostingStep>& steps)
{
    for (const AfterPostingStep& step : steps) {
        if (afterPostingObserver())
            afterPostingObserver()(step.name);
        try {
            step.run();
        } catch (const std::exception& e) {
            // The sale is posted; what failed after it is only recorded.
            WriteDebugLog(QStringLiteral("落单后处理失败"), step.name + QStringLiteral("：") + QString::fromUtf8(e.what()));
        }
    }
}

}  // namespace till
