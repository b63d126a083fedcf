#include "OpeningStock.h"

#include "StockInPosting.h"
#include "StockPosting.h"
#include "StoredRows.h"

#include "session/InsuranceModules.h"
#include "session/SystemSettings.h"
#include "db/Db.h"
#include "docs/Balances.h"

#include <cstdlib>
#include <set>

namespace purchasing {

using namespace documents;


namespace {

const QString kHint = QStringLiteral("提示：");
const QString kKind = QStringLiteral("QCKCD");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kLineColumns =
    QStringLiteral("NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, JE, JCSL, JRSL, SCRQ, YXQX, YXQZ, HWBH");

// The first item a kept line lacks, in the order the user is told of them.
PendingMessage checkLine(GoodsDocument& doc, int row, bool traceCodesRequired)
{
    RowSet& lines = doc.lines();
    auto value = [&](const char* column) { return lines.value(row, QString::fromLatin1(column)); };
    QString missing;
    if (text(value("CKBM")).isEmpty())
        missing = QStringLiteral("仓库");
    else if (value("SL").toDouble() == 0)  // a negative quantity is an opening correction
        missing = QStringLiteral("数量");
    else if (text(value("CB")) == QLatin1String("A") && text(value("SCPH")).isEmpty())
        missing = QStringLiteral("生产批号");
    else if (traceCodesRequired && text(value("JG")) == QLatin1String("T") && text(value("UID")).isEmpty())
        missing = QStringLiteral("电子监管码");
    else if (value("YXQX").toInt() > 0 && value("YXQZ").isNull())
        missing = QStringLiteral("有效期至");
    if (!missing.isEmpty())
        return PendingMessage{QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！"), kHint,
                              mb::IconWarning};
    if (row == 0) {
        // ZY holds 50 characters: a long name is cut rather than fail the save.
        const QString summary = (QStringLiteral("期初库存[") + text(value("YPMC")) + QStringLiteral("]")).left(50);
        if (text(doc.headerValue(QStringLiteral("ZY"))) != summary)
            doc.setHeaderValue(QStringLiteral("ZY"), summary);
    }
    return {};
}

InsuranceModule* regionalModule(const OpeningStockRules& rules)
{
    if (rules.insuranceVendor != kRegionalVendor || !rules.insurance)
        return nullptr;
    return rules.insurance();
}

}  // namespace

OpeningStockRules MakeOpeningStockRules(const SystemSettings& s)
{
    OpeningStockRules r;
    static_cast<PostingSettings&>(r) = PostingSettingsOf(s);
    return r;
}

void UseOpeningStockRules(DocKind& kind, OpeningStockRules rules)
{
    auto shared = std::make_shared<const OpeningStockRules>(std::move(rules));
    kind.lineCheck = [shared](GoodsDocument& doc, int row) { return checkLine(doc, row, shared->traceCodesRequired); };
    kind.beforeWrite = [shared](GoodsDocument& doc, DocSaveMode mode, QWidget* owner) {
        // Only the silent saves (export, approval) upload.
        if (mode == DocSaveMode::Button)
            return true;
        InsuranceModule* regional = regionalModule(*shared);
        return !regional || regional->SyncOpeningStock(owner, doc.header(), doc.lines());
    };
    kind.posting = [shared](GoodsDocument& doc, bool approve) {
        PostOpeningStock(doc.context().connection, *shared, doc.currentId(), approve);
    };
}

void PostOpeningStock(db::Connection& c, const OpeningStockRules& rules, const QString& id, bool approve)
{
    db::Query h(c, QStringLiteral("select ID, BMBM from QCKCD_ZB where ID=:id"));
    h.bind(QStringLiteral("id"), id).exec();
    const StoredRows headers(h);
    if (headers.count() == 0)
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const QString dept = text(headers.value(0, QStringLiteral("BMBM")));
    db::Query l(c, QStringLiteral("select ") + kLineColumns + QStringLiteral(" from QCKCD_MX where ID=:id order by NB"));
    l.bind(QStringLiteral("id"), id).exec();
    const StoredRows lines(l);

    StockPostingContext stock{c, rules.priceDecimals, rules.allowNegative, rules.automaticReceiptBatches};
    const StockPolicy& policy = PolicyFor(StockKind::OpeningStock);
    const StockDocument doc{kKind, id, approve};

    QList<StockLine> stockLines;
    // The shelf life an approval gives a batch medicine: the days between the line's two dates.
    QList<int> shelfLife;
    std::set<QString> medicines;
    for (int r = 0; r < lines.count(); ++r) {
        auto line = [&](const QString& column) { return lines.value(r, column); };
        StockLine s = StoredStockLine(line, dept);
        s.lentOut = line(QStringLiteral("JCSL")).toDouble();
        s.borrowedIn = line(QStringLiteral("JRSL")).toDouble();
        for (const db::Name column : {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ"), db::Name("HWBH")})
            s.columns << qMakePair(column, line(column.text()));
        int days = -1;
        const QDateTime made = db::toDateTime(line(QStringLiteral("SCRQ")));
        const QDateTime expires = db::toDateTime(line(QStringLiteral("YXQZ")));
        // Without either date there is nothing to derive a shelf life from: the medicine keeps its own.
        if (approve && s.CB == QLatin1String("A") && line(QStringLiteral("YXQX")).toInt() > 0 && made.isValid() &&
            expires.isValid()) {
            days = int(std::llabs(made.date().daysTo(expires.date())));
            medicines.insert(s.YPBM);
        }
        shelfLife << days;
        stockLines << s;
    }

    // Locks in the one order every posting takes: stock rows, then medicines.
    LockStockRows(stock, policy, doc, stockLines);
    LockMedicines(c, medicines);

    for (int i = lines.count() - 1; i >= 0; --i) {
        const StockLine& s = stockLines[i];
        if (shelfLife[i] >= 0) {
            // A failure here fails the posting: PostgreSQL cannot go on after a failed statement.
            db::Query q(c, QStringLiteral("update BM_YP set YXQX=:days where BM=:bm"));
            q.bind(QStringLiteral("days"), shelfLife[i]).bind(QStringLiteral("bm"), s.YPBM).exec();
        }
        if (s.CB == QLatin1String("N"))
            continue;
        const StockPostResult posted = PostStockLine(stock, policy, doc, s);
        KeepReceiptBatch(c, db::Name("QCKCD_MX"), id, lines.value(i, QStringLiteral("NB")).toInt(), s, posted);
    }

    SetTraceCodesState(c, kKind, id, approve);
}

}  // namespace purchasing
