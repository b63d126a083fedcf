#include "OpeningStock.h"

#include "DocumentPosting.h"
#include "RowWrites.h"
#include "StockInPosting.h"
#include "StockPosting.h"

#include "session/InsuranceModules.h"
#include "session/SystemSettings.h"
#include "db/Db.h"

#include <cstdlib>

namespace purchasing {

using namespace documents;


namespace {

const QString kHint = QStringLiteral("提示：");
const QString kKind = QStringLiteral("QCKCD");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QList<db::Name> kLineColumns = {"NB", "YPBM", "CKBM", "CKMC", "SCPH", "RKPH", "CB", "SL",
                                      "JE", "JCSL", "JRSL", "SCRQ", "YXQX", "YXQZ", "HWBH"};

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

// The shelf life an approval gives a batch medicine: the days between the line's two dates; -1
// when it gives none.
int shelfLifeOf(const PostingRun& run, int row)
{
    if (!run.approve || run.stockLines.at(row).CB != QLatin1String("A") ||
        run.line(row, QStringLiteral("YXQX")).toInt() <= 0)
        return -1;
    const QDate made = db::toDate(run.line(row, QStringLiteral("SCRQ")));
    const QDate expires = db::toDate(run.line(row, QStringLiteral("YXQZ")));
    // Without either date there is nothing to derive a shelf life from: the medicine keeps its own.
    if (!made.isValid() || !expires.isValid())
        return -1;
    return int(std::llabs(made.daysTo(expires)));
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
        if (shared->insuranceVendor != kRegionalVendor)
            return true;
        // Without the vendor's module nothing is saved unsent.
        InsuranceModule* regional = regionalModule(*shared);
        return insurance::RequireRunning(owner, kRegionalVendor, regional, regional && regional->OffersOpeningStockSync(),
                                         QStringLiteral("同步期初库存")) &&
               regional->SyncOpeningStock(owner, doc.header(), doc.lines());
    };
    kind.posting = [shared](GoodsDocument& doc, bool approve) {
        PostOpeningStock(doc.context().connection, *shared, doc.currentId(), approve);
    };
}

void PostOpeningStock(db::Connection& c, const OpeningStockRules& rules, const QString& id, bool approve)
{
    static const PostingDeclaration k = [] {
        PostingDeclaration d;
        d.kind = kKind;
        d.headerTable = db::Name("QCKCD_ZB");
        d.headerColumns = {db::Name("ID"), db::Name("BMBM")};
        d.linesTable = db::Name("QCKCD_MX");
        d.lineColumns = kLineColumns;
        d.stockKind = StockKind::OpeningStock;
        d.lineRowColumns = {db::Name("SCRQ"), db::Name("YXQX"), db::Name("YXQZ"), db::Name("HWBH")};
        d.stockLine = [](const PostingRun& run, int row, StockLine& s) {
            s.lentOut = run.line(row, QStringLiteral("JCSL")).toDouble();
            s.borrowedIn = run.line(row, QStringLiteral("JRSL")).toDouble();
        };
        d.locksMedicine = [](const PostingRun& run, int row) { return shelfLifeOf(run, row) >= 0; };
        // No step reads a stock row or a medicine from the table while the lines are walked.
        d.writesLinesTogether = true;
        d.beforeLine = [](PostingRun& run, int row) {
            const int days = shelfLifeOf(run, row);
            if (days < 0)
                return;
            // The medicine is locked: its new shelf life can wait for the others'.
            static const RowTarget medicines{"BM_YP", {"BM"}, {}};
            const QString& code = run.stockLines.at(row).YPBM;
            if (run.stock.writes && run.stock.writes->set(medicines, {code}, {{db::Name("YXQX"), days}}))
                return;
            // A failure here fails the posting: PostgreSQL cannot go on after a failed statement.
            db::Query q(run.connection, QStringLiteral("update BM_YP set YXQX=:days where BM=:bm"));
            q.bind(QStringLiteral("days"), days).bind(QStringLiteral("bm"), run.stockLines.at(row).YPBM).exec();
        };
        return d;
    }();
    PostDocument(c, k, rules, id, approve);
}

}  // namespace purchasing
