/*
 * Declares the price adjustment and the promotion as document kinds and carries out their
 * approval. Both kinds share one column set and differ in tables, labels and the order of saving
 * and asking for the right. Approval and its withdrawal take the same path: claim flips the
 * header's SH state, and only the caller that flipped it goes on. For an adjustment,
 * WritePriceAdjustment then copies the lines' prices to the catalogue or to a department's list
 * within the same transaction. SalePriceKinds() gives the price order that the reading and the
 * writing both rely on.
 */
#include "PricingDocuments.h"
#include "FormHelpers.h"

#include "InventoryPosting.h"
#include "StockPosting.h"

#include "db/Db.h"
#include "docs/Balances.h"

#include <QStringList>
#include <set>

namespace inventory {

namespace {

using namespace helpers;

// The claim: the header from the other state into this one, by this operator.
bool claim(db::Connection& c, const QString& table, const QString& id, bool approve, const QString& approver)
{
    const QString to = approve ? QStringLiteral("T") : QStringLiteral("F");
    const QString from = approve ? QStringLiteral("F") : QStringLiteral("T");
    // The state is tested and changed in one statement. If two users approve the same document,
    // the first finds SH 'F' and changes one row; the second finds 'T', changes none and gets
    // false. SHR is overwritten in both directions, so it names whoever acted last.
    return db::exec(c,
                    QStringLiteral("update ") + table + QStringLiteral(" set SH=:to, SHR=:shr where ID=:id and SH=:from"),
                    {{QStringLiteral("to"), to},
                     {QStringLiteral("shr"), approver},
                     {QStringLiteral("id"), id},
                     {QStringLiteral("from"), from}}) == 1;
}

QList<DocColumn> pricingColumns()
{
    // Each old price must be named as its new one plus _OLD, because fillLine and
    // WritePriceAdjustment build that name from SalePriceKinds() instead of looking it up.
    return {
        {"NB", "序号", true, false},        {"YPBM", "药品编码", true, true},   {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false},  {"YPGG", "规格", true, false},       {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},      {"SCCJ", "生产厂家", true, false},  {"JLDW", "单位", true, false},
        {"JJ", "最近一次进货价", true, false},
        {"PFJ_OLD", "批发价|旧", true, false}, {"PFJ", "批发价|新", true, true},
        {"LSJ_OLD", "零售价|旧", true, false}, {"LSJ", "零售价|新", true, true},
        {"HYJ_OLD", "会员价|旧", true, false}, {"HYJ", "会员价|新", true, true},
        {"P1_OLD", "售价一|旧", false, false}, {"P1", "售价一|新", false, true},
        {"P2_OLD", "售价二|旧", false, false}, {"P2", "售价二|新", false, true},
        {"P3_OLD", "售价三|旧", false, false}, {"P3", "售价三|新", false, true},
        {"P4_OLD", "售价四|旧", false, false}, {"P4", "售价四|新", false, true},
        {"P5_OLD", "售价五|旧", false, false}, {"P5", "售价五|新", false, true},
    };
}

DocumentKindDecl pricingKind(bool adjustment)
{
    DocumentKindDecl k;
    k.K = adjustment ? QStringLiteral("TJD") : QStringLiteral("CXD");
    k.caption = adjustment ? QStringLiteral("调价单") : QStringLiteral("促销单");
    k.headerTable = adjustment ? db::Name("TJD_ZB") : db::Name("CXD_ZB");
    k.linesTable = adjustment ? db::Name("TJD_MX") : db::Name("CXD_MX");
    k.partnerLabel.clear();
    k.departmentLabel = QStringLiteral("部门");
    k.buyerLabel = adjustment ? QStringLiteral("调价人") : QStringLiteral("经办人");
    k.posts = QStringLiteral("定价岗");
    // Lines carry prices, no quantity.
    k.positiveQuantity = false;
    k.quantityLabel.clear();
    k.quantityName.clear();
    // No total: the print's total is 0.
    k.printTotal = QStringLiteral("ZJE");
    k.recheckState = true;
    // The promotion's approve button saves first and then asks for the right; the adjustment's
    // asks first.
    k.saveBeforeApproveRight = !adjustment;
    k.columns = pricingColumns();
    k.costColumns = QStringLiteral("[JJ]");
    // Joins the header table and the caption with a comma, as in "TJD_ZB,调价单".
    k.billEntry = (adjustment ? QStringLiteral("TJD_ZB,") : QStringLiteral("CXD_ZB,")) + k.caption;
    k.windowClass = adjustment ? QStringLiteral("TFormKC_TJD") : QStringLiteral("TFormKC_CXD");
    return k;
}

}  // namespace

const DocumentKindDecl& PriceAdjustmentKind()
{
    // The kind is registered on the first call and the same object is returned afterwards, so
    // callers may keep the reference.
    static const DocumentKindDecl& k = DocumentKinds::Register(pricingKind(true));
    return k;
}

const DocumentKindDecl& PromotionKind()
{
    static const DocumentKindDecl& k = DocumentKinds::Register(pricingKind(false));
    return k;
}

const QList<db::Name>& SalePriceKinds()
{
    // The order is a contract: prices are read and bound by index, so a new kind here also needs
    // its columns in the tables and in the select of departmentPrices.
    static const QList<db::Name> kinds{"PFJ", "LSJ", "HYJ", "P1", "P2", "P3", "P4", "P5"};
    return kinds;
}

QString PriceListDepartment(db::Connection& c, const QString& dept) { return StockDepartmentOf(c, dept); }

bool PostPriceAdjustment(db::Connection& c, const QString& id, bool approve, const QString& approver)
{
    // The claim comes first so that a second approval writes no prices. If WritePriceAdjustment
    // throws, commit is not reached, and the state change is not committed without its prices.
    db::Transaction t(c);
    if (!claim(c, QStringLiteral("TJD_ZB"), id, approve, approver))
        return false;
    WritePriceAdjustment(c, id, approve);
    t.commit();
    return true;
}

void WritePriceAdjustment(db::Connection& c, const QString& id, bool approve)
{
    QString stored, target;
    {
        db::Query header(c, QStringLiteral("select BMBM, LX from TJD_ZB where ID=:id"));
        header.bind(QStringLiteral("id"), id).exec();
        if (header.next()) {
            stored = text(header.value(0));
            target = text(header.value(1));
        }
    }
    // LX "1" sends the prices to the list of the department's stock department; any other value
    // sends them to the catalogue, where the department plays no part.
    const bool toList = target == QLatin1String("1");
    const QString dept = toList ? PriceListDepartment(c, stored) : QString();
    if (toList && dept.isEmpty())
        throw PostingError(QStringLiteral("部门(") + stored + QStringLiteral(")不存在！"));

    const QList<db::Name>& kinds = SalePriceKinds();
    QStringList columns;
    // Approving reads the new prices and withdrawing reads the old ones, both into the same target
    // columns. A line with LSJ_OLD 10 and LSJ 12 writes 12 on approval and 10 on withdrawal.
    for (const db::Name& k : kinds)
        columns << (approve ? k.text() : k.text() + QStringLiteral("_OLD"));
    struct Line {
        QString code;
        QList<double> prices;
    };
    QList<Line> lines;
    {
        // The descending order decides which line wins when a medicine appears twice: NB 5 is
        // written first and NB 2 after it, so the price of NB 2 stays.
        db::Query q(c, QStringLiteral("select YPBM, ") + columns.join(u',') +
                           QStringLiteral(" from TJD_MX where ID=:id order by NB desc"));
        q.bind(QStringLiteral("id"), id).exec();
        while (q.next()) {
            Line l{text(q.value(0)), {}};
            if (l.code.isEmpty())
                continue;
            for (int i = 0; i < kinds.size(); ++i)
                l.prices << q.value(i + 1).toDouble();  // an empty price is written as 0
            lines << l;
        }
    }
    // Each medicine is kept once and in sorted order, so repeated lines ask for one lock and one
    // list row.
    std::set<QString> codes;
    for (const Line& l : lines)
        codes.insert(l.code);

    documents::RowLocks locks;
    for (const QString& code : codes) {
        if (toList)
            locks.addDepartmentPricesOf(code);
        else
            locks.addMedicine(code);
    }
    // All locks are taken before the first write, so the rows are held while the lines are
    // applied.
    locks.lock(c);

    QStringList sets;
    // Numbers the placeholders by position, PFJ=:p0, LSJ=:p1 up to P5=:p7, matching the index used
    // when binding below.
    for (int i = 0; i < kinds.size(); ++i)
        sets << kinds[i].text() + QStringLiteral("=:p%1").arg(i);
    QString update;
    if (toList) {
        // The rows the list lacks, made under their medicine's lock; one made meanwhile gives way.
        const QString name = text(db::scalar(c, QStringLiteral("select MC from BM_BM where BM=:bm"), {{QStringLiteral("bm"), dept}}));
        // An update changes nothing where no row exists, so a medicine new to the list needs its
        // row first; the prices follow in the update.
        db::Query make(c, QStringLiteral("insert into YP_PRICE (BMBM, YPBM, BMMC) values (:bm, :yp, :mc) "
                                         "on conflict (BMBM, YPBM) do nothing"));
        for (const QString& code : codes)
            make.bind(QStringLiteral("bm"), dept).bind(QStringLiteral("yp"), code).bind(QStringLiteral("mc"), name).exec();
        update = QStringLiteral("update YP_PRICE set ") + sets.join(u',') + QStringLiteral(" where BMBM=:bm and YPBM=:yp");
    } else {
        // A medicine gone from the catalogue writes nothing.
        update = QStringLiteral("update BM_YP set ") + sets.join(u',') + QStringLiteral(" where BM=:yp");
    }
    // One statement serves all lines, with the values bound afresh before each run.
    db::Query write(c, update);
    for (const Line& l : lines) {
        if (toList)
            write.bind(QStringLiteral("bm"), dept);
        write.bind(QStringLiteral("yp"), l.code);
        for (int i = 0; i < kinds.size(); ++i)
            write.bind(QStringLiteral("p%1").arg(i), l.prices[i]);
        write.exec();
    }
}

// Only the state and the approver change; no sale price is written to the catalogue or to a
// department's list. False means the document was not in the expected state.
bool PostPromotion(db::Connection& c, const QString& id, bool approve, const QString& approver)
{
    db::Transaction t(c);
    if (!claim(c, QStringLiteral("CXD_ZB"), id, approve, approver))
        return false;
    t.commit();
    return true;
}

}  // namespace inventory
