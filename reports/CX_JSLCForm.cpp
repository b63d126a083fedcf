/*
 * Lists how one document was settled: the amount settled on the document itself, then the
 * settlement lines that refer to it, with a total on top. The constructor collects the rows in
 * memory, from the header map and from one query per entry of kSettling, sorts them and only then
 * copies them into the table. SettledOnItself decides whether the document's own amount takes
 * part.
 */
#include "CX_JSLCForm.h"

#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QTableView>
#include <algorithm>

namespace {

ResultColumn column(const char* field, const QString& title, const char* type, int width, bool shown = true)
{
    ResultColumn c;
    c.field = QLatin1String(field);
    c.title = title;
    c.type = QLatin1String(type);
    c.width = width;
    c.shown = shown;
    // Kept in memory as the day's text: the rows are ordered before they are added.
    if (c.field == QLatin1String("RQ"))
        c.dateFormat = QStringLiteral("yyyy-MM-dd");
    return c;
}

// A date as the header or a query gives it (a date, a date-time, or SQLite's text).
QDate dayOf(const QVariant& v)
{
    // A null value gives an invalid date, which the sort places before valid ones and the table
    // later shows as empty.
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Text may carry a time after the day; the first ten characters are exactly the yyyy-MM-dd
    // part. Text in another form gives an invalid date.
    return QDate::fromString(v.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

// One line of the history before it reaches the table. SORT ranks the sources within a day: 0 for
// the document's own settlement, then the ranks in kSettling.
struct Row {
    QDate RQ;
    int SORT = 0;
    QString LX, ID, JBRMC, BZ;
    double JE = 0;
};

struct SettlingKind {
    const char* table;  // header; the lines are table's _MX
    int sort;
    const char16_t* caption;
};

// The table names are spliced into the SQL, so they must stay fixed names from the code. SKD, for
// example, is read from SKD_ZB joined with SKD_MX.
const SettlingKind kSettling[] = {
    {"SKD", 1, u"收款单"},
    {"FKD", 2, u"付款单"},
    {"HXD", 3, u"核销单"},
};

}  // namespace

// The four kinds listed get no 现结算 row; any other kind does. The comparison ignores case and
// surrounding blanks.
bool TFormCX_JSLC::SettledOnItself(const QString& kind)
{
    static const QStringList never{QStringLiteral("DHD"), QStringLiteral("XDD"), QStringLiteral("SKD"),
                                   QStringLiteral("FKD")};
    return !never.contains(kind.trimmed().toUpper());
}

TFormCX_JSLC::TFormCX_JSLC(QWidget* owner, TFormDM& dm, const QString& kind, const QVariantMap& header)
    : TReportDialog(owner, dm, QStringLiteral("FormCX_JSLC"), QStringLiteral("结算历程"))
{
    resize(720, 360);
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultTable& t = frame->table();
    t.AddColumns({
        column("SORT", QString(), "int", 40, false),
        column("RQ", QStringLiteral("单据日期"), "varchar", 90),
        column("LX", QStringLiteral("单据类型"), "varchar", 80),
        column("ID", QStringLiteral("单据编号"), "varchar", 130),
        column("JE", QStringLiteral("金额"), "numeric", 90),
        column("JBRMC", QStringLiteral("经办人"), "varchar", 80),
        column("BZ", QStringLiteral("备注"), "varchar", 180),
    });

    const QString id = header.value(QStringLiteral("ID")).toString().trimmed();
    const QString docKind = kind.trimmed().toUpper();
    QList<Row> rows;
    if (SettledOnItself(docKind)) {
        Row r;
        r.SORT = 0;
        r.LX = QStringLiteral("现结算");
        r.RQ = dayOf(header.value(QStringLiteral("RQ")));
        // A header without XJS gives 0, and the 现结算 row is still listed.
        r.JE = header.value(QStringLiteral("XJS")).toDouble();
        rows << r;
    }
    for (const SettlingKind& k : kSettling) {
        const QString zb = QLatin1String(k.table) + QStringLiteral("_ZB");
        const QString mx = QLatin1String(k.table) + QStringLiteral("_MX");
        // Yields a row per settlement line, not per document: a receipt with two lines for this
        // document appears twice, each with its own amount. The kind is matched along with the
        // number, since the number alone might belong to another kind.
        db::Query q(dm.MainConnection,
                    QStringLiteral("select z.ID, z.RQ, z.JBRMC, z.BZ, m.XJS from %1 z inner join %2 m on m.ID = z.ID "
                                   "where z.SH = :sh and m.DJLX = :kind and m.DJID = :id order by z.RQ, z.ID, m.XH")
                        .arg(zb, mx));
        q.bind(QStringLiteral("sh"), QStringLiteral("T"))
            .bind(QStringLiteral("kind"), docKind)
            .bind(QStringLiteral("id"), id)
            .exec();
        while (q.next()) {
            Row r;
            r.SORT = k.sort;
            r.LX = QString::fromUtf16(k.caption);
            r.ID = q.value(0).toString().trimmed();
            r.RQ = dayOf(q.value(1));
            r.JBRMC = q.value(2).toString();
            r.BZ = q.value(3).toString();
            r.JE = q.value(4).toDouble();
            rows << r;
        }
    }
    // Orders by day, then source, then number. On one day the 现结算 row comes first, then 收款单, 付款单
    // and 核销单. Being stable, the sort keeps lines of the same document in the query's XH order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.RQ != b.RQ)
            return a.RQ < b.RQ;
        if (a.SORT != b.SORT)
            return a.SORT < b.SORT;
        return a.ID < b.ID;
    });

    // The total has no date, so it orders ahead of every dated row.
    double total = 0;
    // Sums the document's own amount too: 100 settled on the spot and receipt lines of 30 and 20
    // make 150.
    for (const Row& r : rows)
        total += r.JE;
    t.AppendTotalsRow({{QStringLiteral("LX"), QStringLiteral("合  计")}, {QStringLiteral("JE"), total}});
    for (const Row& r : rows)
        t.AppendRow({{QStringLiteral("SORT"), r.SORT},
                     {QStringLiteral("RQ"), r.RQ.isValid() ? QVariant(r.RQ) : QVariant()},
                     {QStringLiteral("LX"), r.LX},
                     {QStringLiteral("ID"), r.ID},
                     {QStringLiteral("JE"), r.JE},
                     {QStringLiteral("JBRMC"), r.JBRMC},
                     {QStringLiteral("BZ"), r.BZ}});
    frame->showTable();
    // The total is a row of its own here; the grid has no footer.
    DBGridEh1->setFooterVisible(false);
    // Row 0 is the total, which is appended even when nothing was settled, so the index exists.
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 0));
}

TFormCX_JSLC* TFormCX_JSLC::CreateFor(QWidget* owner, const QString& kind, const QVariantMap& header)
{
    return new TFormCX_JSLC(owner, *FormDM, kind, header);
}
