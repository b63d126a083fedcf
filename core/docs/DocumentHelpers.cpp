/*
 * Supplies the routines that document windows share: state checks, trace code rows, prices,
 * warehouses, SQL pieces, view-only forms and a few system helpers. They are free functions that
 * keep no changing state between calls; the connection, settings and operator come in through
 * TFormDM. Headers and lines travel as QVariantMap records, read and written without regard to the
 * case of field names, and several routines write their results back into the line they are given.
 * The price and state lookups pass a caller's column or document kind through checkedName, which
 * throws db::DbError for an unlisted name, and bind the values as parameters.
 */
#include "docs/DocumentHelpers.h"
#include "db/RowSet.h"

#include <minizip/unzip.h>

#include "ui/BLL_2.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"
#include "docs/DataUtils.h"
#include "db/Db.h"
#include "db/SqlText.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QHostAddress>
#include <QHostInfo>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSysInfo>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QString kNotice = QStringLiteral("提示：");

// Throwing here, with noreturn, lets checkedName end without a return value and lets callers go on
// as if the name were valid.
[[noreturn]] void refuse(const QString& what, const QString& name)
{
    throw db::DbError(QStringLiteral("不允许的") + what + QStringLiteral("：") + name);
}

// The one of the allowed names that is name + suffix, or refused. Case does not matter (PostgreSQL
// folds names).
db::Name checkedName(const QList<db::Name>& allowed, const QString& name, const QString& what,
                     const QString& suffix = {})
{
    // The list's own entry is returned, not the caller's text. Column and table names cannot be
    // bound as parameters, so this is what keeps caller text out of the statement. Example: "rkd"
    // with the suffix "_ZB" gives RKD_ZB.
    for (const db::Name& a : allowed)
        if (a.text().compare(name + suffix, Qt::CaseInsensitive) == 0)
            return a;
    refuse(what, name);
}

// QVariantMap keys are case-sensitive, so an exact hit is tried first and wins; only then are the
// keys scanned without regard to case. A missing field gives an invalid QVariant, which reads as
// an empty text or as 0.
QVariant fieldOf(const QVariantMap& record, const QString& name)
{
    const auto exact = record.constFind(name);
    if (exact != record.constEnd())
        return exact.value();
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString textOf(const QVariantMap& record, const QString& name) { return fieldOf(record, name).toString(); }

// Writes into the record's own spelling of the field, or adds it.
void setField(QVariantMap& record, const QString& name, const QVariant& value)
{
    for (auto it = record.begin(); it != record.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            // The existing key is reused because a plain insert under another spelling would leave
            // two entries for one field.
            it.value() = value;
            return;
        }
    record.insert(name, value);
}

// The headers <kind>_ZB of the document kinds whose state the windows re-read.
const QList<db::Name>& stateHeaders()
{
    // A new kind needs an entry here, or BillStateChanged throws for it. If its table has no PZH
    // column, it also belongs in that method's withoutVoucher list.
    static const QList<db::Name> headers{"RKD_ZB", "THD_ZB", "CJD_ZB", "XSD_ZB", "XTD_ZB",   "XDD_ZB",   "DHD_ZB",
                                         "DBD_ZB", "SHD_ZB", "YSD_ZB", "CLD_ZB", "QCKCD_ZB", "QCWLD_ZB", "QCKMD_ZB", "BHD_ZB",
                                         "ASS_ZB", "TJD_ZB", "CXD_ZB", "PDD_ZB", "DFD_ZB"};
    return headers;
}

// Numeric columns of BM_YP.
const QList<db::Name>& drugNumberColumns()
{
    // This is also the full set of fields GetDrugFieldValue accepts; any other name is refused
    // before a query runs.
    static const QList<db::Name> columns{
        "JJ",     "PFJ",    "LSJ",    "HYJ",    "P1",       "P2",       "P3",       "P4",
        "P5",     "ZDJ",    "ZGJ",    "GZJ",    "MJSL",     "MIN_KC",   "MAX_KC",   "RT",
        "FD_PFJ", "FD_LSJ", "FD_HYJ", "FD1",    "FD2",      "FD3",      "FD4",      "FD5",
        "TCL_LR", "TCL_JE", "TCL_SL", "FY",     "bargain_price", "bargain_quantity", "bargain_days",
        "package_qty", "XGTS", "XGSL", "XDSL", "YXQX", "JXQX", "YWLX"};
    return columns;
}

// Sale price columns shared by BM_YP, YP_PRICE and the promotion lines.
const QList<db::Name>& salePriceColumns()
{
    // A name added here must exist in all three tables, since GetDeptPrice reads the same column
    // from YP_PRICE and then BM_YP, and GetPromotionPrice reads it from CXD_MX. CBJJ, which
    // PriceNameToField can return, is not listed and is refused.
    static const QList<db::Name> columns{"PFJ", "LSJ", "HYJ", "P1", "P2", "P3", "P4", "P5"};
    return columns;
}

// The price columns of a document line that the last-price lookups copy.
const QList<db::Name>& linePriceColumns()
{
    // The order must stay that of the SELECT list in loadLastPrice, which reads its result by
    // position in this list.
    static const QList<db::Name> columns{"YJ", "YJ_HS", "DJ", "DJ_HS", "ZK", "RT"};
    return columns;
}

// Finds the newest line for the same DWBM and YPBM, copies its six price columns into the line and
// returns the one named by basisSetting. With YJ 10, DJ 9 and the basis DJ, the line receives both
// and 9 is returned. When there is no earlier line it returns 0 and leaves the line as it was.
double loadLastPrice(TFormDM& dm, const db::Name& headers, const db::Name& lines, const QVariantMap& header,
                     QVariantMap& line, const QString& basisSetting)
{
    // An empty setting means DJ. A setting outside the six columns throws here, before the line is
    // touched.
    const db::Name basis = checkedName(linePriceColumns(), basisSetting.isEmpty() ? QStringLiteral("DJ") : basisSetting,
                                       QStringLiteral("价格依据"));
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    // Sorting by RQ and then ID, both descending, settles which document counts as last when
    // several share a date.
    db::Query q(c, QStringLiteral("SELECT M.YJ, M.YJ_HS, M.DJ, M.DJ_HS, M.ZK, M.RT FROM ") + headers.sql(d) +
                       QStringLiteral(" Z, ") + lines.sql(d) +
                       QStringLiteral(" M WHERE Z.ID=M.ID AND Z.DWBM=:dwbm AND M.YPBM=:ypbm "
                                      "ORDER BY Z.RQ DESC, Z.ID DESC") +
                       d.limit(1));
    q.bind(QStringLiteral("dwbm"), textOf(header, QStringLiteral("DWBM")))
        .bind(QStringLiteral("ypbm"), textOf(line, QStringLiteral("YPBM")))
        .exec();
    if (!q.next())
        return 0;
    double result = 0;
    for (int i = 0; i < linePriceColumns().size(); ++i) {
        const db::Name& column = linePriceColumns()[i];
        // An empty stored price becomes 0 here, and that 0 overwrites whatever the line held.
        const double value = q.value(i).toDouble();
        setField(line, column.text(), value);
        if (column == basis)
            result = value;
    }
    return result;
}

// Trims every character up to the blank (control characters too) at both ends.
QString trimControls(const QString& text)
{
    // QString::trimmed is no substitute: it leaves control characters that are not white space and
    // removes Unicode blanks such as the ideographic space, which stay here. A text made only of
    // such characters gives an empty result, as e stops at b.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

// Shared by the edit and filter variants, which differ only in the first entry. The class kind
// selects the table by exact text, and the enabled rows follow in BM order.
void fillClassCombo(TFormDM& dm, QComboBox* combo, const QString& classKind, const QString& first)
{
    struct ClassTable {
        QString kind;
        db::Name table;
    };
    static const QList<ClassTable> tables{
        {QStringLiteral("药品营销分类"), "BM_YXFL"},
        {QStringLiteral("药品功能分类"), "BM_GNFL"},
        {QStringLiteral("特殊药品分类"), "BM_TSFL"},
        {QStringLiteral("经营范围分类"), "BM_JYFW"},
    };
    // The combo is reset before the kind is checked, so after a refused kind it holds just the
    // first entry and no list from an earlier call.
    combo->clear();
    combo->addItem(first);
    combo->setCurrentIndex(0);
    db::Name table;
    for (const ClassTable& t : tables)
        if (t.kind == classKind)
            table = t.table;
    // A default-made name is empty, which is how a kind that matched no table is recognised.
    if (table.isEmpty())
        refuse(QStringLiteral("分类"), classKind);
    db::Query q(dm.MainConnection, QStringLiteral("SELECT MC FROM ") + table.sql(dm.MainConnection.dialect()) +
                                       QStringLiteral(" WHERE QY_FLAG=:flag ORDER BY BM"));
    q.bind(QStringLiteral("flag"), QStringLiteral("T")).exec();
    while (q.next())
        combo->addItem(q.value(0).toString());
}

// The walk starts at the parent, so a combo or spin box answers false for itself and is still
// handled as a control, while its inner parts are skipped.
bool insideCompound(const QWidget* w)
{
    // The line edit of a combo or spin box belongs to it; the list of a combo box is no grid.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
            return true;
    return false;
}

// A widget without the property gives 0, so untagged widgets fall under none of the tag rules.
int tagOf(const QObject* o) { return o->property("Tag").toInt(); }

bool isEditControl(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

// Works on all descendants, not just direct children. In a header panel the edits and check boxes
// are disabled, tool buttons disappear and push buttons stay. In other panels check boxes are
// hidden, and tool or push buttons are hidden only with a tag of 1 or more. The panel itself stays
// visible in both cases.
void lockPanel(QWidget* panel, bool headerPanel)
{
    const auto children = panel->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (insideCompound(w))
            continue;
        if (isEditControl(w)) {
            w->setEnabled(false);
        } else if (qobject_cast<QCheckBox*>(w)) {
            if (headerPanel)
                w->setEnabled(false);
            else
                w->hide();
        } else if (qobject_cast<QToolButton*>(w)) {
            if (headerPanel) {
                w->setEnabled(false);
                w->hide();
            } else if (tagOf(w) >= 1) {
                w->hide();
            }
        } else if (qobject_cast<QPushButton*>(w)) {
            if (!headerPanel && tagOf(w) >= 1)
                w->hide();
        }
    }
}

}  // namespace

// ---- Document state ----

bool BillStateChanged(TFormDM& dm, QWidget* owner, const QVariantMap& header, const QString& kind)
{
    // Compares the state columns of the stored header with the copy the window holds. The first
    // difference shows its message and returns true, which means the caller's operation must not
    // go on. An unlisted kind throws.
    const db::Name headers = checkedName(stateHeaders(), kind, QStringLiteral("单据类型"), QStringLiteral("_ZB"));
    // Taken from the listed name and not from the argument, so the case-sensitive comparisons
    // below hold for any spelling: "dbd" becomes DBD_ZB and then DBD.
    const QString k = headers.text().chopped(3);
    // The kinds whose PZH is not read. Any other kind has PZH in its SELECT, and the statement
    // fails if its table lacks that column.
    static const QStringList withoutVoucher{"SHD", "YSD", "CLD", "QCKCD", "QCWLD", "QCKMD", "BHD", "TJD", "CXD", "DFD"};
    const bool voucher = !withoutVoucher.contains(k);
    const bool transfer = k == QLatin1String("DBD");

    QString sql = QStringLiteral("SELECT SH");
    if (voucher)
        sql += QStringLiteral(", PZH");
    if (transfer)
        sql += QStringLiteral(", QR, YS");
    sql += QStringLiteral(" FROM ") + headers.sql(dm.MainConnection.dialect()) + QStringLiteral(" WHERE ID=:id");

    struct Check {
        const char* column;
        const char* message;
    };
    static const char* const approval =
        "当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！";
    // The checks must be appended in the order of the SELECT list, because stored values and
    // checks are paired by index. For DBD both run SH, PZH, QR, YS.
    QList<Check> checks{{"SH", approval}};
    if (voucher)
        checks.append(Check{"PZH", approval});
    if (transfer) {
        checks.append(Check{"QR", "当前单据的调入收货状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！"});
        checks.append(Check{"YS", "当前单据的调入验收状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！"});
    }

    // The values are copied out and the query ends with its block, so no result set stays open
    // while the message box waits for the user.
    QStringList stored;
    {
        db::Query q(dm.MainConnection, sql);
        q.bind(QStringLiteral("id"), textOf(header, QStringLiteral("ID"))).exec();
        if (!q.next())
            return false;  // deleted meanwhile, or never stored
        for (int i = 0; i < checks.size(); ++i)
            stored << q.value(i).toString();
    }
    for (int i = 0; i < checks.size(); ++i) {
        // Compared as texts, so a database NULL, an empty text and a field missing from the header
        // all count as equal.
        if (stored[i] != textOf(header, QString::fromLatin1(checks[i].column))) {
            MsgBox(owner ? owner : dm.MainForm.data(), QString::fromUtf8(checks[i].message), kNotice, mb::IconWarning);
            return true;
        }
    }
    return false;
}

// ---- Trace codes ----

QString TraceLineUID(int lineNo, const QTime& at)
{
    return QString::number(lineNo) + at.toString(QStringLiteral("hhmmsszzz"));
}

namespace {

// The line's UID, given when it has none.
QString lineUid(QVariantMap& line)
{
    // A new UID is written back into the line at once. Later codes of the line then share it, and
    // DeleteLineTraceCodes can find them by it.
    QString uid = textOf(line, QStringLiteral("UID"));
    if (uid.isEmpty()) {
        uid = TraceLineUID(fieldOf(line, QStringLiteral("NB")).toInt(), QTime::currentTime());
        setField(line, QStringLiteral("UID"), uid);
    }
    return uid;
}

// Builds the values common to both AddTraceCodeRow overloads, which differ only in how they number
// NB and where they store the row. The uid is passed in because the line is const here and must
// already carry it.
QVariantMap traceCodeRow(const TFormDM& dm, const QVariantMap& line, const QString& uid, int nb, const QString& djlx,
                         const QString& djid, const QString& bmbm, const QString& code, const QString& zt)
{
    QVariantMap row;
    row.insert(QStringLiteral("DJLX"), djlx);
    row.insert(QStringLiteral("DJID"), djid);
    row.insert(QStringLiteral("UID"), uid);
    row.insert(QStringLiteral("CODE"), code);
    row.insert(QStringLiteral("NB"), nb);
    row.insert(QStringLiteral("BMBM"), bmbm);
    row.insert(QStringLiteral("YPBM"), textOf(line, QStringLiteral("YPBM")));
    row.insert(QStringLiteral("RKPH"), textOf(line, QStringLiteral("RKPH")));
    row.insert(QStringLiteral("SCPH"), textOf(line, QStringLiteral("SCPH")));
    // A text that is not a whole number is stored as 0.
    row.insert(QStringLiteral("ZT"), zt.trimmed().toInt());
    row.insert(QStringLiteral("SH"), QStringLiteral("F"));
    row.insert(QStringLiteral("SJ"), QDateTime::currentDateTime());
    row.insert(QStringLiteral("CZY"), dm.OperatorName);
    row.insert(QStringLiteral("Upload"), 0);
    return row;
}

}  // namespace

bool AddTraceCodeRow(const TFormDM& dm, QVariantMap& line, QList<QVariantMap>& codes, const QString& djlx,
                     const QString& djid, const QString& bmbm, const QString& code, const QString& zt)
{
    // Tested before lineUid, so a rejected empty code does not give the line a UID.
    if (code.isEmpty())
        return false;
    const QString uid = lineUid(line);
    // The count + 1 of the rows, but never an NB that a remaining row still carries.
    int nb = int(codes.size());
    // NB runs over the whole list here, whichever line a row belongs to. With three rows numbered
    // 1, 2 and 5 the count is 3 and the highest NB 5, so the new row gets 6.
    for (const QVariantMap& r : codes)
        nb = qMax(nb, fieldOf(r, QStringLiteral("NB")).toInt());
    codes.append(traceCodeRow(dm, line, uid, nb + 1, djlx, djid, bmbm, code, zt));
    return true;
}

// The RowSet form returns the index of the new row, or -1 for an empty code. It numbers NB within
// the line's own UID, unlike the list form.
int AddTraceCodeRow(const TFormDM& dm, QVariantMap& line, RowSet& codes, const QString& djlx, const QString& djid,
                    const QString& bmbm, const QString& code, const QString& zt)
{
    if (code.isEmpty())
        return -1;
    const QString uid = lineUid(line);
    // Both the count and the highest NB of the line's rows are kept, and the larger decides. Rows
    // numbered 1 and 4 give 5, and three rows with an empty NB give 4.
    int held = 0, nb = 0;
    for (int r = 0; r < codes.count(); ++r)
        if (codes.value(r, QStringLiteral("UID")).toString() == uid) {
            ++held;
            nb = qMax(nb, codes.value(r, QStringLiteral("NB")).toInt());
        }
    const QVariantMap values = traceCodeRow(dm, line, uid, qMax(held, nb) + 1, djlx, djid, bmbm, code, zt);
    const int row = codes.Append();
    // Columns the row set does not have are skipped, so it may be opened with a shorter column
    // list.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (codes.columnIndex(it.key()) >= 0)
            codes.setValue(row, it.key(), it.value());
    return row;
}

// Takes the line's rows out of the list and hands them back in their former order, so that the
// caller still has their values.
QList<QVariantMap> DeleteLineTraceCodes(const QVariantMap& line, QList<QVariantMap>& codes)
{
    QList<QVariantMap> removed;
    const QString uid = textOf(line, QStringLiteral("UID"));
    // Without this return, a line that has no UID would match every row whose UID is empty.
    if (uid.isEmpty())
        return removed;
    // Running backwards keeps the indexes still to be visited valid after removeAt, and prepend
    // undoes the reversal in the result.
    for (qsizetype i = codes.size() - 1; i >= 0; --i) {
        if (textOf(codes[i], QStringLiteral("UID")) == uid) {
            removed.prepend(codes[i]);
            codes.removeAt(i);
        }
    }
    return removed;
}

// Looks for one row with this code, ZT 1 and SH "T". The two outputs keep their old values when no
// row is found. A row with an empty YPBM does fill them but still returns false, so they count
// only when the result is true.
bool IncomingTraceRecord(db::Connection& c, const QString& code, QString& drug, QString& batch)
{
    db::Query q(c, QStringLiteral("SELECT YPBM, SCPH FROM JG_JGDTB WHERE CODE=:code AND ZT=:zt AND SH=:sh") +
                       c.dialect().limit(1));
    q.bind(QStringLiteral("code"), code.trimmed()).bind(QStringLiteral("zt"), 1).bind(QStringLiteral("sh"), QStringLiteral("T"));
    q.exec();
    if (!q.next())
        return false;
    drug = q.value(0).toString().trimmed();
    batch = q.value(1).toString().trimmed();
    return !drug.isEmpty();
}

// ---- Prices ----

double LoadLastPurchasePrice(TFormDM& dm, const QVariantMap& header, QVariantMap& line)
{
    // JJ_GZFS only chooses which price is returned; the other columns are copied into the line all
    // the same. SJ_GZFS does this for sales below.
    return loadLastPrice(dm, "RKD_ZB", "RKD_MX", header, line, dm.Settings.JJ_GZFS);
}

double LoadLastSalePrice(TFormDM& dm, const QVariantMap& header, QVariantMap& line)
{
    return loadLastPrice(dm, "XSD_ZB", "XSD_MX", header, line, dm.Settings.SJ_GZFS);
}

double GetDrugFieldValue(TFormDM& dm, const QString& field, const QString& drug)
{
    // An empty column reads as 0, so the caller cannot tell it from a stored 0.
    const db::Name column = checkedName(drugNumberColumns(), field, QStringLiteral("列名"));
    const db::Dialect& d = dm.MainConnection.dialect();
    return db::scalar(dm.MainConnection,
                      QStringLiteral("SELECT ") + column.sql(d) + QStringLiteral(" FROM BM_YP WHERE BM=:bm"),
                      {{QStringLiteral("bm"), drug}})
        .toDouble();
}

double GetDeptPrice(TFormDM& dm, const QString& dept, const QString& drug, const QString& priceField,
                    double defaultPrice)
{
    // Three sources in order: the department's own price, a positive defaultPrice, then BM_YP. An
    // own price of 0 is returned as 0. If the own price is empty, a default of 12.5 is used, while
    // a default of 0 leads on to BM_YP.
    const db::Name column = checkedName(salePriceColumns(), priceField, QStringLiteral("列名"));
    const db::Dialect& d = dm.MainConnection.dialect();
    const QVariant own = db::scalar(dm.MainConnection,
                                    QStringLiteral("SELECT ") + column.sql(d) +
                                        QStringLiteral(" FROM YP_PRICE WHERE BMBM=:bmbm AND YPBM=:ypbm"),
                                    {{QStringLiteral("bmbm"), dept}, {QStringLiteral("ypbm"), drug}});
    // A department row that leaves this price empty has no own price for it (not a price of 0).
    if (own.isValid() && !own.isNull())
        return own.toDouble();
    // Zero or a negative default means that the caller has none to offer.
    if (defaultPrice > 0)
        return defaultPrice;
    return db::scalar(dm.MainConnection,
                      QStringLiteral("SELECT ") + column.sql(d) + QStringLiteral(" FROM BM_YP WHERE BM=:bm"),
                      {{QStringLiteral("bm"), drug}})
        .toDouble();
}

double GetPromotionPrice(TFormDM& dm, const QString& dept, const QString& drug, const QString& priceField,
                         const QDate& date)
{
    // When several promotions fit, the newest by RQ and then by ID decides, not the lowest price.
    // The department tests joined with OR must stay inside their brackets, or rows would get past
    // the drug, date and SH conditions.
    const db::Name column = checkedName(salePriceColumns(), priceField, QStringLiteral("列名"));
    db::Connection& c = dm.MainConnection;
    // A promotion of the department, of a department above it, of all ("%"), or naming it among
    // the departments it serves.
    const db::TextCondition own = db::MatchText(c.dialect(), "Z.BMBM", "dept_prefix", dept, db::TextMatch::StartsWith);
    const db::TextCondition serves = db::MatchText(c.dialect(), "Z.SYBM", "dept_any", dept);
    // The date as the day's first moment, so that it lies within a period from its first day to its
    // last, compared as timestamps (PostgreSQL) or as the stored texts (SQLite) alike.
    return db::scalar(c,
                      QStringLiteral("SELECT ") + column.qualified("M").sql(c.dialect()) +
                          QStringLiteral(" FROM CXD_ZB Z, CXD_MX M WHERE Z.ID=M.ID "
                                         "AND M.YPBM=:ypbm AND :rq BETWEEN Z.SSSJ1 AND Z.SSSJ2 AND Z.SH=:sh AND (") +
                          own.sql + QStringLiteral(" OR Z.BMBM=:all OR ") + serves.sql +
                          QStringLiteral(") ORDER BY Z.RQ DESC, Z.ID DESC") + c.dialect().limit(1),
                      {{QStringLiteral("ypbm"), drug},
                       {QStringLiteral("rq"), date.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))},
                       {QStringLiteral("sh"), QStringLiteral("T")},
                       {own.param, own.value},
                       {QStringLiteral("all"), QStringLiteral("%")},
                       {serves.param, serves.value}})
        .toDouble();
}

double GetMemberFullDiscount(TFormDM& dm, const QString& level)
{
    return db::scalar(dm.MainConnection, QStringLiteral("SELECT full_discount FROM BM_HYJB WHERE BM=:bm"),
                      {{QStringLiteral("bm"), level}})
        .toDouble();
}

double GetRecentSaleQty(TFormDM& dm, const QString& partner, const QString& drug, const QString& days)
{
    // A blank days text keeps this default of 30, and a text that is not a number is refused. The
    // comparison is strict, so with 30 a document exactly 30 days old no longer counts. A sum over
    // no rows is NULL and reads as 0.
    int n = 30;
    if (!days.trimmed().isEmpty() && !TryTextToInt(nullptr, days, QString(), n))
        refuse(QStringLiteral("天数"), days);
    db::Connection& c = dm.MainConnection;
    return db::scalar(c,
                      QStringLiteral("SELECT SUM(M.SL) FROM XSD_ZB Z, XSD_MX M WHERE Z.ID=M.ID AND Z.SH=:sh "
                                     "AND Z.DWBM=:dwbm AND M.YPBM=:ypbm AND ") +
                          c.dialect().daysSince(QStringLiteral("Z.RQ")) + QStringLiteral(" < :days"),
                      {{QStringLiteral("sh"), QStringLiteral("T")},
                       {QStringLiteral("dwbm"), partner},
                       {QStringLiteral("ypbm"), drug},
                       {QStringLiteral("days"), n}})
        .toDouble();
}

QString GetPriceNameList(bool withCost)
{
    // The order is tied to the field list in PriceNameToField, which pairs caption and column by
    // position. Changing one without the other would give prices under the wrong name.
    const QString list = QStringLiteral("批发价,零售价,会员价,售价一,售价二,售价三,售价四,售价五");
    return withCost ? QStringLiteral("成本价,") + list : list;
}

QString PriceNameToField(const QString& caption, const QString& defaultField)
{
    // The list is taken with the cost caption so that its positions line up with fields, which
    // begins with CBJJ. 会员价 is at index 3 and gives HYJ.
    const QStringList captions = GetPriceNameList(true).split(u',');
    static const QStringList fields{"CBJJ", "PFJ", "LSJ", "HYJ", "P1", "P2", "P3", "P4", "P5"};
    const qsizetype i = captions.indexOf(caption);
    if (i >= 0)
        return fields[i];
    // An unknown caption gives the caller's default as it stands, or LSJ when there is none.
    return defaultField.isEmpty() ? QStringLiteral("LSJ") : defaultField;
}

// ---- Warehouses and locations ----

void ResolveStockDepartment(TFormDM& dm, QString& deptCode, const QVariantMap* row)
{
    // A row whose LX is 科室 stands for the department named in FL; any other row stands for itself.
    auto resolve = [](const QString& bm, const QString& fl, const QString& lx) {
        return lx == QStringLiteral("科室") ? fl : bm;
    };
    // With a row at hand no query is made, and the incoming deptCode is ignored and overwritten.
    if (row) {
        deptCode = resolve(textOf(*row, QStringLiteral("BM")), textOf(*row, QStringLiteral("FL")),
                           textOf(*row, QStringLiteral("LX")));
        return;
    }
    db::Query q(dm.MainConnection, QStringLiteral("SELECT BM, FL, LX FROM BM_BM WHERE BM=:bm"));
    q.bind(QStringLiteral("bm"), deptCode).exec();
    // A code that BM_BM does not know comes back empty, so the caller must expect deptCode to be
    // cleared.
    deptCode = q.next() ? resolve(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()) : QString();
}

void GetDefaultWarehouse(TFormDM& dm, QString& whCode, QString& whName, const QString& dept,
                         const QString& storageCondition)
{
    // Both outputs stay empty when the choice is not clear: several warehouses fit, or none fits
    // the given storage condition.
    whCode.clear();
    whName.clear();
    db::Connection& c = dm.MainConnection;
    QString sql = QStringLiteral("SELECT BM, MC FROM BM_CK WHERE BMBM=:bmbm AND QY_FLAG=:flag");
    if (!storageCondition.isEmpty())
        sql += QStringLiteral(" AND CCTJ=:cctj");
    // Two rows are enough to tell a single match from several, so no more are fetched.
    db::Query q(c, sql + c.dialect().limit(2));
    q.bind(QStringLiteral("bmbm"), dept).bind(QStringLiteral("flag"), QStringLiteral("T"));
    if (!storageCondition.isEmpty())
        q.bind(QStringLiteral("cctj"), storageCondition);
    q.exec();
    QList<QPair<QString, QString>> found;
    while (q.next())
        found.append({q.value(0).toString(), q.value(1).toString()});
    if (found.size() == 1) {
        whCode = found[0].first;
        whName = found[0].second;
    } else if (found.isEmpty() && storageCondition.isEmpty()) {
        // Only a department without any enabled warehouse, asked without a condition, gets this
        // made-up code: "003" gives "00301". With a condition, finding none says nothing about its
        // other warehouses.
        whCode = dept + QStringLiteral("01");
        whName = QStringLiteral("默认仓库");
    }
}

QString GetStockLocation(TFormDM& dm, const QString& dept, const QString& warehouse, const QString& drug,
                         const QString& batch, const QString& current, int mode)
{
    db::Connection& c = dm.MainConnection;
    // The warehouse lookups need all three keys. Without them only the fallback at the end
    // applies.
    if (!dept.isEmpty() && !warehouse.isEmpty() && !drug.isEmpty()) {
        // Modes 1 and 3 first ask where this batch lies now, counting only stock with KYSL above
        // 0. Modes other than these go straight to the location kept for the drug in YP_HWBH.
        if ((mode == 1 || mode == 3) && !batch.isEmpty()) {
            const QString where = db::scalar(c,
                                             QStringLiteral("SELECT HWBH FROM KC_KCDTB WHERE BMBM=:bmbm AND CKBM=:ckbm "
                                                            "AND YPBM=:ypbm AND SCPH=:scph AND KYSL>0") +
                                                 c.dialect().limit(1),
                                             {{QStringLiteral("bmbm"), dept},
                                              {QStringLiteral("ckbm"), warehouse},
                                              {QStringLiteral("ypbm"), drug},
                                              {QStringLiteral("scph"), batch}})
                                      .toString();
            // A stock row with an empty location does not end the search.
            if (!where.isEmpty())
                return where;
        }
        const QString own = db::scalar(c,
                                       QStringLiteral("SELECT HWBH FROM YP_HWBH WHERE BMBM=:bmbm AND CKBM=:ckbm "
                                                      "AND YPBM=:ypbm") +
                                           c.dialect().limit(1),
                                       {{QStringLiteral("bmbm"), dept},
                                        {QStringLiteral("ckbm"), warehouse},
                                        {QStringLiteral("ypbm"), drug}})
                                .toString();
        if (!own.isEmpty())
            return own;
    }
    // Modes 1 and 2 fall back to the caller's current location, other modes to the one in BM_YP.
    if (mode == 1 || mode == 2)
        return current;
    return db::scalar(c, QStringLiteral("SELECT HWBH FROM BM_YP WHERE BM=:bm"), {{QStringLiteral("bm"), drug}})
        .toString();
}

void FillLinesWarehouse(TFormDM& dm, QList<QVariantMap>& lines, const QString& dept, const QString& whCode,
                        const QString& whName)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QVariantMap& line = lines[i];
        const QString drug = textOf(line, QStringLiteral("YPBM"));
        // Lines without a drug are left exactly as they are.
        if (drug.isEmpty())
            continue;
        // Fresh copies for each line, so a warehouse worked out for one drug does not carry over
        // to the next.
        QString code = whCode, name = whName, location;
        // A warehouse given by the caller applies to every line with a drug. Otherwise the drug's
        // storage condition picks one, and its HWBH is read along as a first location.
        if (code.isEmpty()) {
            QString condition;
            {
                db::Query q(dm.MainConnection, QStringLiteral("SELECT CCTJ, HWBH FROM BM_YP WHERE BM=:bm"));
                q.bind(QStringLiteral("bm"), drug).exec();
                if (q.next()) {
                    condition = q.value(0).toString();
                    location = q.value(1).toString();
                }
            }
            GetDefaultWarehouse(dm, code, name, dept, condition);
        }
        // With a location already read from BM_YP, mode 1 keeps it as the fallback without a
        // second query. With none, mode 3 lets GetStockLocation read BM_YP itself.
        if (!code.isEmpty())
            location = GetStockLocation(dm, dept, code, drug, textOf(line, QStringLiteral("SCPH")), location,
                                        location.isEmpty() ? 3 : 1);
        // All three fields are written even when empty, so a line keeps no warehouse from before
        // if none could be settled.
        setField(line, QStringLiteral("CKBM"), code);
        setField(line, QStringLiteral("CKMC"), name);
        setField(line, QStringLiteral("HWBH"), location);
    }
}

// ---- SQL ----

QString SqlNowFunction(const TFormDM& dm)
{
    // An open connection knows its own dialect. Before that the configured DBType decides, where 0
    // means SQLite and any other value PostgreSQL.
    if (dm.MainConnection.isOpen())
        return dm.MainConnection.dialect().now();
    return db::Dialect(dm.DBType == 0 ? db::Kind::SQLite : db::Kind::PostgreSQL).now();
}

SqlFilter SqlDateRange(const QDate& fromDate, const QDate& toDate, const QString& prefix)
{
    // The prefix keeps parameter names apart when one statement holds several ranges. The prefix
    // "rq" gives ":rq_from and :rq_to", so the caller must write the column and "between" in
    // front.
    const QString from = prefix + QStringLiteral("_from"), to = prefix + QStringLiteral("_to");
    SqlFilter f;
    f.sql = u':' + from + QStringLiteral(" and :") + to;
    // Both days are included in full: the first from 00:00:00, the last up to 23:59:59.
    f.params = {{from, fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")},
                {to, toDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")}};
    return f;
}

QString MakeWhereClause(const QString& condition)
{
    // Lets callers build a condition from parts that each begin with "and". " and A=1" turns into
    // a where clause on A=1, and a blank text or a lone "and" gives an empty string that can still
    // be appended to a statement.
    QString rest = trimControls(condition);
    // Only the word "and": a column that begins with those letters is left whole.
    if (rest.left(3).toLower() == QLatin1String("and") &&
        (rest.size() == 3 || rest[3].unicode() <= 0x20 || rest[3] == u'('))
        rest = rest.mid(3);
    if (trimControls(rest).isEmpty())
        return {};
    return QStringLiteral(" where ") + rest;
}

bool ExecSqlCatch(db::Connection& connection, const QString& sql, QString& errorMsg, const SqlParams& params)
{
    // Only a negative result is a failure; a statement that reports 0 still counts as done.
    return TDataSetUtils::TryExecSql(connection, sql, errorMsg, params) >= 0;
}

bool ExecSqlDirect(TFormDM& dm, const QString& sql, QString& errorMsg, const SqlParams& params)
{
    return ExecSqlCatch(dm.MainConnection, sql, errorMsg, params);
}

// ---- Lookups and lists ----

QString GetDrugCodeByBarcode(TFormDM& dm, const QString& barcode)
{
    // An empty barcode would otherwise match a row whose YPTM is empty.
    if (barcode.isEmpty())
        return {};
    db::Connection& c = dm.MainConnection;
    return db::scalar(c, QStringLiteral("SELECT YPBM FROM YP_YPDM WHERE YPTM=:tm") + c.dialect().limit(1),
                      {{QStringLiteral("tm"), barcode}})
        .toString();
}

void LoadIncompatiblePairs(db::Connection& connection, RowSet& pairs)
{
    // Closed first, so that the caller finds a closed set, not old pairs, when the table has no
    // columns and thus does not exist.
    pairs.Close();
    if (connection.columnsOf(QStringLiteral("GG_PWJJ")).isEmpty())
        return;
    const QString table = db::Name("GG_PWJJ").sql(connection.dialect());
    // Each pair is listed in both directions, so a search on BM1 alone finds it from either drug:
    // A with B gives the rows A, B and B, A.
    pairs.Open(QStringLiteral("select YPBM as BM1, JPBM as BM2, JJJB from ") + table +
               QStringLiteral(" union all select JPBM as BM1, YPBM as BM2, JJJB from ") + table +
               QStringLiteral(" order by BM1, BM2"));
}

// Splits at commas, where an item in double quotes may itself contain commas. The text a,"b,c",
// gives three items: a, then b,c and an empty one after the last comma.
QStringList SplitDelimitedItems(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        // Only leading blanks and control characters are dropped; those after an unquoted item
        // stay part of it.
        while (i < n && text[i].unicode() <= 0x20 && text[i] != u',')
            ++i;
        QString item;
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // Two quotes in a row inside a quoted item stand for one quote character. A
                    // quoted item that is never closed runs to the end of the text.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            while (i < n && text[i] != u',')  // anything after the closing quote
                ++i;
        } else {
            while (i < n && text[i] != u',')
                item += text[i++];
        }
        items << item;
        // Tested before stepping over the comma: a comma at the very end therefore starts one
        // more, empty item.
        if (i >= n)
            break;
        ++i;  // the comma
    }
    // A blank text has no items at all, while a pair of quotes with nothing between them is one
    // empty item.
    if (items.size() == 1 && items[0].isEmpty() && trimControls(text).isEmpty())
        return {};
    return items;
}

QString GetDrugCodeByCodeText(TFormDM& dm, const QString& text)
{
    QString t = text;
    // Hyphens and full-width commas are turned into plain commas, so all three work as separators.
    // A-B-C-D has the four items needed, and C is looked up as the approval number.
    t.replace(u'-', u',').replace(QStringLiteral("，"), QStringLiteral(","));
    const QStringList items = SplitDelimitedItems(t);
    // An empty approval number would match every medicine that has none.
    if (items.size() <= 3 || items[2].isEmpty())
        return {};
    db::Connection& c = dm.MainConnection;
    return db::scalar(c, QStringLiteral("SELECT BM FROM BM_YP WHERE PZWH=:pzwh") + c.dialect().limit(1),
                      {{QStringLiteral("pzwh"), items[2]}})
        .toString();
}

QString GetDeptExternalCode(TFormDM& dm, const QString& dept, int index)
{
    const QString codes = trimControls(
        db::scalar(dm.MainConnection, QStringLiteral("SELECT DWBH FROM BM_BM WHERE BM=:bm"), {{QStringLiteral("bm"), dept}})
            .toString());
    if (codes.isEmpty())
        return {};
    const QStringList items = SplitDelimitedItems(codes);
    if (items.isEmpty())
        return {};
    // An index outside the list falls back to the first code. With "A1,B2", index 1 gives B2 and
    // index 5 gives A1.
    return index >= 0 && index < items.size() ? items[index] : items[0];
}

QString GetInvoiceTypes() { return QStringLiteral("收据,普通发票,增值税发票"); }

// Must agree with the cases in PayKindName. There is no 7, and that code gets an empty name there.
QString GetPayKindCodes() { return QStringLiteral("0,1,2,3,4,5,6,8,9"); }

QString PayKindName(const QString& code)
{
    int n = 0;
    // A text that is not a number gives an empty name, just like an unknown code.
    if (!TryTextToInt(nullptr, code, QString(), n))
        return {};
    switch (n) {
    case 0: return QStringLiteral("现金");
    case 1: return QStringLiteral("存款");
    case 2: return QStringLiteral("储值卡");
    case 3: return QStringLiteral("医保卡");
    case 4: return QStringLiteral("代金券");
    case 5: return QStringLiteral("支付宝支付");
    case 6: return QStringLiteral("微信支付");
    case 8: return QStringLiteral("积分兑现金");
    case 9: return QStringLiteral("多帐户");
    default: return {};
    }
}

void FillClassComboForEdit(TFormDM& dm, QComboBox* combo, const QString& classKind)
{
    // Entry 0 here and in the filter variant is a fixed text and not a row of the class table, so
    // callers must treat it separately.
    fillClassCombo(dm, combo, classKind, QStringLiteral("待定"));
}

void FillClassComboForFilter(TFormDM& dm, QComboBox* combo, const QString& classKind)
{
    fillClassCombo(dm, combo, classKind, QStringLiteral("全部"));
}

void FillComboWithNames(const QList<QVariantMap>& rows, QComboBox* combo)
{
    combo->clear();
    for (const QVariantMap& r : rows)
        combo->addItem(textOf(r, QStringLiteral("MC")));
}

// The query must already have been executed. Reading starts at its current position and leaves it
// at the end, so the same query cannot fill a second combo unless it is run again.
void FillComboWithNames(db::Query& rows, QComboBox* combo)
{
    combo->clear();
    while (rows.next())
        combo->addItem(rows.value(QStringLiteral("MC")).toString());
}

// ---- Form routines ----

void SetFormViewOnly(const TFormDM& dm, QWidget* form)
{
    const QWidget* main = dm.MainForm.data();
    // Noted before the flags change, since setWindowFlags hides a visible window.
    const bool wasVisible = form->isVisible();
    const Qt::WindowType type = form->windowType() == Qt::Dialog ? Qt::Dialog : Qt::Window;
    // The window type is a value spread over several bits, so the old type has to be masked out
    // before the new one is added; otherwise the two would mix.
    form->setWindowFlags((form->windowFlags() & ~Qt::WindowType_Mask & ~Qt::WindowStaysOnTopHint) | type);
    // The form is centred on the main window, or on the free area of its screen when there is no
    // main window.
    const QRect area = main ? main->frameGeometry()
                            : (form->screen() ? form->screen()->availableGeometry() : QRect());
    if (area.isValid()) {
        QRect r = form->frameGeometry();
        r.moveCenter(area.center());
        form->move(r.topLeft());
    }

    const auto views = form->findChildren<QAbstractItemView*>();
    for (QAbstractItemView* v : views) {
        // The list inside a combo box is an item view too and must not be treated as a grid.
        if (insideCompound(v))
            continue;
        if (tagOf(v) >= 1) {
            v->hide();
            continue;
        }
        // Stops editing from being started by the user, while selecting and scrolling still work.
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        if (auto* table = qobject_cast<QTableView*>(v)) {
            QHeaderView* h = table->horizontalHeader();
            QPalette p = h->palette();
            const QColor text = form->palette().color(QPalette::WindowText);
            p.setColor(QPalette::ButtonText, text);
            p.setColor(QPalette::WindowText, text);
            h->setPalette(p);
        }
    }

    const auto widgets = form->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // The tags decide the rest: 111 hides the widget itself, 222 locks its contents as a
        // header panel and 333 as any other panel.
        switch (tagOf(w)) {
        case 111: w->hide(); break;
        case 222: lockPanel(w, true); break;
        case 333: lockPanel(w, false); break;
        default: break;
        }
    }
    // A form that was not yet visible stays hidden, and its caller decides when to show it.
    if (wasVisible)
        form->show();  // a change of window flags hides the widget
}

void SetEditEnabled(QWidget* edit, bool enabled)
{
    // Text fields become read-only and are not disabled, so their content can still be selected
    // and copied. Widgets without a read-only mode in this chain, such as combo boxes, are
    // disabled.
    if (auto* e = qobject_cast<QLineEdit*>(edit))
        e->setReadOnly(!enabled);
    else if (auto* t = qobject_cast<QTextEdit*>(edit))
        t->setReadOnly(!enabled);
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(edit))
        pt->setReadOnly(!enabled);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(edit))
        s->setReadOnly(!enabled);
    else if (edit)
        edit->setEnabled(enabled);
    // A null edit passes through the casts above without effect and ends here.
    if (!edit)
        return;
    // The background is taken from the application palette each time, so enabling again restores
    // the normal colour whatever was set before.
    QPalette p = edit->palette();
    const QPalette app = QApplication::palette();
    p.setColor(QPalette::Base, enabled ? app.color(QPalette::Base) : app.color(QPalette::Button));
    edit->setPalette(p);
}

// Works out the target row and sets the two buttons, either of which may be null. It does not move
// anything itself: the caller goes to the returned row, and -1 means there is none.
int MovePriorNext(QAbstractButton* btnPrior, QAbstractButton* btnNext, std::optional<RowCursor> rows,
                  const QString& direction)
{
    auto show = [&](bool prior, bool next) {
        if (btnPrior)
            btnPrior->setEnabled(prior);
        if (btnNext)
            btnNext->setEnabled(next);
    };
    // No cursor at all hides the buttons, whereas an empty set below only disables them.
    if (!rows) {
        if (btnPrior)
            btnPrior->hide();
        if (btnNext)
            btnNext->hide();
        return -1;
    }
    if (rows->count <= 0) {
        show(false, false);
        return -1;
    }
    // A row outside the range is first brought into it: row 7 of 5 becomes 4, and -1 becomes 0. A
    // direction other than P or N keeps the row and just refreshes the buttons.
    int row = qBound(0, rows->row, rows->count - 1);
    if (direction == QLatin1String("P") && row > 0)
        --row;
    else if (direction == QLatin1String("N") && row < rows->count - 1)
        ++row;
    // Judged after the move. Going N from row 1 of 3 lands on row 2, where the next button is
    // switched off.
    show(row != 0, row != rows->count - 1);
    return row;
}

bool ShowSignDialog(QString& signerCode, QString& signerName, const QString& deptCode, const QString& post,
                    QWidget* owner)
{
    // The result is false only after an accepted signature. It is true when the dialog was
    // cancelled, is not registered or is not a QDialog.
    if (!WindowRegistry::Has(QStringLiteral("TFormSign")))
        return true;
    // The owner may destroy the dialog while exec runs. QPointer then becomes null, so the
    // properties are not read and the delete does nothing.
    QPointer<QWidget> w = WindowRegistry::Create(QStringLiteral("TFormSign"), owner, {deptCode, post});
    auto* dialog = qobject_cast<QDialog*>(w.data());
    if (!dialog) {
        delete w.data();
        return true;
    }
    const bool signedOk = dialog->exec() == QDialog::Accepted;
    if (signedOk && w) {
        // The outputs change only on acceptance and keep their earlier values after a cancel.
        signerCode = dialog->property("SignerCode").toString();
        signerName = dialog->property("SignerName").toString();
    }
    delete w.data();
    return !signedOk;
}

// ---- System routines ----

bool SaveResourceToFile(const QString& resType, const QString& resName, const QString& fileName)
{
    QFile source(QStringLiteral(":/") + resType + u'/' + resName);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failure leaves
    // an existing file as it was.
    QSaveFile target(fileName);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = source.readAll();
    // A short write, as on a full disk, must not be committed.
    if (target.write(data) != data.size()) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

bool IsWindows64Bit()
{
    // A 32-bit build on a 64-bit system: the case that needs the 32-bit builds of helper programs.
    const QString build = QSysInfo::buildCpuArchitecture();
    // The build is compared with the running system, so a 64-bit build gets false even on 64-bit
    // Windows: i386 on x86_64 is true, x86_64 on x86_64 is false.
    const QString system = QSysInfo::currentCpuArchitecture();
    const bool build32 = build == QLatin1String("i386");
    return build32 && (system == QLatin1String("x86_64") || system == QLatin1String("ia64"));
}

QString GetAppDir(const TFormDM& dm)
{
    // The result always ends in a slash, so callers can append a file name directly.
    QString dir = dm.ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : dm.ProgramFolder;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString GetHostIPAddress(bool second)
{
    QStringList found;
    // This lookup blocks the calling thread until the resolver answers, which can take a while on
    // a slow network.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName().left(64));
    if (info.error() == QHostInfo::NoError) {
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                found << a.toString();
    }
    // Linux maps the host name to a loopback address in /etc/hosts; the network address is then
    // one of the interfaces'.
    if (found.isEmpty()) {
        for (const QHostAddress& a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                found << a.toString();
    }
    // The second address counts within one source only, as the interfaces are asked just when the
    // host name gave nothing. With a single address found, asking for the second gives an empty
    // string.
    const int i = second ? 1 : 0;
    return i < found.size() ? found[i] : QString();
}

QString GetComputerNameText()
{
    // A longer host name comes back cut off, so the result need not equal the full name.
    return QHostInfo::localHostName().left(15);
}

bool UnzipFile(const QString& zipFile, const QString& destDir)
{
    if (!QFileInfo::exists(zipFile))
        return false;
    // From here on the handle must be closed, so failures inside the loop set ok and break to the
    // unzClose at the end instead of returning. Files written before a failure stay on disk.
    unzFile zip = unzOpen64(QFile::encodeName(zipFile).constData());
    if (!zip)
        return false;
    const QDir dest(destDir);
    const QString root = QDir::cleanPath(dest.absolutePath());
    bool ok = unzGoToFirstFile(zip) == UNZ_OK;
    while (ok) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            ok = false;
            break;
        }
        // Entry names are UTF-8 when flagged so, else the archiver's code page (GBK here).
        const QByteArray raw(name);
        const QString entry = (info.flag & (1 << 11)) ? QString::fromUtf8(raw) : QStringDecoder("GBK").decode(raw);
        // Backslashes are made slashes first, so that cleanPath can resolve ".." steps in names
        // written on Windows too. An absolute entry name replaces the folder altogether and is
        // caught by the same test below.
        const QString target = QDir::cleanPath(dest.absoluteFilePath(QString(entry).replace(u'\\', u'/')));
        // The added slash matters: for the folder /a/b, a target /a/bc/x would pass a plain prefix
        // test, and ../x becomes /a/x and fails either way.
        if (!target.startsWith(root + u'/')) {
            ok = false;  // an entry that climbs out of the folder
            break;
        }
        // Tested on the entry name, because cleanPath has already removed the trailing slash from
        // target.
        if (entry.endsWith(u'/') || entry.endsWith(u'\\')) {
            ok = QDir().mkpath(target);
        } else {
            // An archive need not list a folder before its files, so the parent is created here.
            // The entry is opened only after that succeeds, which means a false ok leaves nothing
            // to close.
            ok = QDir().mkpath(QFileInfo(target).absolutePath()) && unzOpenCurrentFile(zip) == UNZ_OK;
            if (ok) {
                QFile out(target);
                ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
                char buffer[65536];
                int n = 0;
                while (ok && (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
                    ok = out.write(buffer, n) == n;
                // The read returns 0 at the end of the entry and a negative value on an error, so
                // only 0 means that the whole entry was read.
                ok = ok && n == 0;
                unzCloseCurrentFile(zip);
            }
        }
        if (!ok)
            break;
        const int next = unzGoToNextFile(zip);
        // The end of the list is the normal way out and leaves ok true; any other failure to
        // advance makes the result false.
        if (next == UNZ_END_OF_LIST_OF_FILE)
            break;
        ok = next == UNZ_OK;
    }
    unzClose(zip);
    return ok;
}
