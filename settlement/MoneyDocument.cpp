/*
 * Turns the options of a money document into the declaration the goods document works from, and
 * checks whether a stored document has changed since it was read. MoneyDocKind copies the options,
 * sets what all money documents share, puts the booked rule ahead of the kind's own and installs
 * the step that names the summary before each write. MoneyStateChanged compares the stored
 * approval state and voucher with the header held in memory.
 */
#include "MoneyDocument.h"

#include "db/RowSet.h"
#include "db/Db.h"
#include "print/BillPrintValues.h"
#include "ui/BLL_2.h"

const QString kBookedRefusal = QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！");

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

bool MoneyStateChanged(db::Connection& c, const DocKind& kind, QWidget* owner, const QVariantMap& header)
{
    db::Query q(c, QStringLiteral("select SH, PZH from ") + kind.headerTable.sql(c.dialect()) + QStringLiteral(" where ID=:id"));
    q.bind(QStringLiteral("id"), header.value(QStringLiteral("ID"))).exec();
    if (!q.next())
        return false;
    // text() makes null and blank equal: a PZH of null in the table and "" in the header is no
    // change.
    if (text(q.value(0)) == text(header.value(QStringLiteral("SH"))) &&
        text(q.value(1)) == text(header.value(QStringLiteral("PZH"))))
        return false;
    MsgBox(owner, QStringLiteral("当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！"),
           QStringLiteral("提示："), mb::IconWarning);
    return true;
}

DocumentKindDecl MoneyDocKind(const MoneyDocOptions& o)
{
    DocumentKindDecl k;
    k.K = o.K;
    k.caption = o.caption;
    k.headerTable = o.headerTable;
    k.linesTable = o.linesTable;
    if (!o.settlementTable.isEmpty()) {
        // The settlement line follows the header's totals: no edit of its own to ask about.
        DocSideTable settlement{o.settlementTable, db::Name("XH")};
        settlement.askedOnClose = false;
        k.sides = {settlement};
    }
    k.lineKey = o.lineKey;
    k.lineNumber = o.lineNumber;
    k.noLinesMessage = o.noLinesMessage;
    k.partnerLabel = o.partnerLabel;
    k.buyerLabel = QStringLiteral("经办人");
    k.posts = QStringLiteral("结算岗");
    // Money lines have no quantity; a kind's line check judges its amounts.
    k.positiveQuantity = false;
    k.saveBeforeApproveRight = true;
    k.printTotal = o.printTotal;
    k.postMessagesGated = o.noticeOnlyWhenShown;
    // The condition describes the state in which unapproval is allowed. Both null and '' count as
    // having no voucher.
    k.unapprovalRules = {UnapprovalRule{QStringLiteral("(PZH is null or PZH='')"), kBookedRefusal}};
    k.unapprovalRules += o.unapprovalRules;
    k.posting = o.posting;
    k.columns = o.columns;
    k.costColumns.clear();
    k.billEntry = o.headerTable.text() + u',' + o.caption;
    // The summary after the lines were gathered: the bill's name and the first line's (or the
    // partner's) name.
    const QString lineColumn = o.summaryLineColumn;
    // The column name is captured by value, since the callback outlives the options. If a line
    // column is set but there are no lines, the name stays empty; returning true lets the save go
    // on in every case.
    k.beforeWrite = [lineColumn](GoodsDocument& d, DocSaveMode, QWidget*) {
        QString named;
        if (lineColumn.isEmpty())
            named = text(d.headerValue(QStringLiteral("DWMC")));
        else if (d.hasLines() && d.lines().count() > 0)
            named = text(d.lines().value(0, lineColumn));
        FillBillSummary(d.context().connection, d.kind().K, d.header(), 0, named);
        return true;
    };
    return k;
}
