#include "PurchaseEntry.h"

#include "MedicineSearch.h"

#include "StockInTotals.h"

#include "session/DMForm.h"
#include "session/SystemSettings.h"
#include "db/DateTimeUtils.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/Certificates.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"

#include <QDate>

namespace purchasing {

namespace {
const QString kHint = QStringLiteral("提示：");
// Windows virtual-key codes, sent together as Shift+Tab by backToCodeCell.
constexpr int kVkShift = 16;
constexpr int kVkTab = 9;

// Null and blank text both become an empty string, so one isEmpty test covers them.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

void warn(QWidget* owner, const QString& message) { MsgBox(owner, message, kHint, mb::IconWarning); }

CertificateCheck certificateCheck(TFormDM& dm, QWidget* owner)
{
    return CertificateCheck{dm.MainConnection, dm.Settings.GspCheck, owner, nullptr};
}
}  // namespace

QString FallbackSupplier(TFormDM& dm, const QString& department)
{
    {
        // The lowest code of this type wins, so the choice is stable between calls. The enclosing
        // block ends this query before the insert starts.
        db::Query q(dm.MainConnection, QStringLiteral("select BM from BM_WLDW where DWLX=:lx order by BM"));
        q.bind(QStringLiteral("lx"), 1).exec();
        if (q.next())
            return text(q.value(0));
    }
    // A failed insert gives an empty code, which EnterSupplier answers with Nothing; an error of
    // the select above is not caught and reaches the caller.
    try {
        db::Query q(dm.MainConnection, QStringLiteral("insert into BM_WLDW (BM, MC, JP, LLBM, DWLX, QY_FLAG) values (:bm, "
                                                      ":mc, :jp, :llbm, :lx, :qy)"));
        q.bind(QStringLiteral("bm"), QStringLiteral("10001"))
            .bind(QStringLiteral("mc"), QStringLiteral("我的供货商"))
            .bind(QStringLiteral("jp"), QStringLiteral("WDGHS"))
            .bind(QStringLiteral("llbm"), department)
            .bind(QStringLiteral("lx"), 1)
            .bind(QStringLiteral("qy"), QStringLiteral("T"))
            .exec();
    } catch (const db::DbError&) {
        return {};
    }
    return QStringLiteral("10001");
}

bool ScopeAdmits(const QString& scope, const QString& category)
{
    // An empty side means no restriction. Otherwise the category must occur in the scope as
    // written: "A,B" admits "B" but not "C" or "b".
    return category.isEmpty() || scope.isEmpty() || scope.contains(category);
}

double ApplyLastPurchasePrice(TFormDM& dm, GoodsDocument& doc, int row)
{
    RowSet& lines = doc.lines();
    // LoadLastPurchasePrice works on this copy of the row, keyed by upper-case column names. Only
    // the six price fields below are taken back, so nothing else it may set in the copy reaches
    // the document.
    QVariantMap line;
    for (int c = 0; c < lines.columns().size(); ++c)
        line.insert(lines.columns()[c].name.toUpper(), lines.value(row, c));
    const double price = LoadLastPurchasePrice(dm, doc.headerRecord(), line);
    for (const char* column : {"YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "RT"}) {
        const QString c = QString::fromLatin1(column);
        // Unchanged fields are not written, which keeps a repricing without effect from touching
        // the row.
        if (lines.value(row, c) != line.value(c))
            lines.setValue(row, c, line.value(c));
    }
    return price;
}

void RepriceFromLastPurchase(TFormDM& dm, GoodsDocument& doc, double discount, QWidget* owner)
{
    // Keeps the single price writes of ApplyLastPurchasePrice from each starting the line
    // calculation.
    doc.calcEnabled = false;
    // Two price sources handed over as callbacks, so a query runs only for the one
    // RepriceLineForSupplier calls. They hold references to this function's arguments and must not
    // outlive the call.
    const SupplierPrices prices{[&](int row) { return ApplyLastPurchasePrice(dm, doc, row); },
                                [&](const QString& drug) { return GetDrugFieldValue(dm, QStringLiteral("JJ"), drug); }};
    // Lines without a medicine code have nothing to look up and are passed over.
    for (int r = 0; r < doc.lines().count(); ++r)
        if (!text(doc.lines().value(r, QStringLiteral("YPBM"))).isEmpty())
            RepriceLineForSupplier(doc, r, discount, dm.Settings.JJ_GZFS, prices, owner);
}

PurchaseEntry::Outcome PurchaseEntry::EnterSupplier(const QString& code, bool typed)
{
    const Outcome outcome = enterSupplier(code, typed);
    // Only a code that was not typed falls back; a typed text without a match has already been
    // reported to the operator.
    if (outcome != Outcome::NotFound || typed || !fallbackSupplier)
        return outcome;
    const QString fallback = fallbackSupplierCode();
    // Calls the inner routine, not EnterSupplier itself, so a fallback that is not found either
    // returns NotFound instead of looping.
    return fallback.isEmpty() ? Outcome::Nothing : enterSupplier(fallback, false);
}

QString PurchaseEntry::fallbackSupplierCode()
{
    return FallbackSupplier(dm_, madeSupplierInOperatorDept ? dm_.OperatorDept : QString());
}

PurchaseEntry::Outcome PurchaseEntry::enterSupplier(const QString& code, bool typed)
{
    const QString c = code.trimmed();
    if (c.isEmpty() || !doc_.isOpen())
        return Outcome::Nothing;
    db::Connection& conn = dm_.MainConnection;
    // The bracket stays open for the alternatives of a typed text; closed before QY_FLAG, it makes
    // that condition hold for each of them, not just the last.
    QString sql = QStringLiteral("select * from BM_WLDW where (BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), c}};
    if (typed) {
        // Initials, telephone or mobile containing the text (its wildcards match themselves).
        const db::Name columns[] = {db::Name("JP"), db::Name("DH"), db::Name("SJ")};
        int i = 0;
        for (const db::Name& column : columns) {
            // Numbered names t0, t1 and t2 keep the three bound texts apart within one statement.
            const db::TextCondition t =
                db::MatchText(conn.dialect(), column, QStringLiteral("t%1").arg(i++), c, db::TextMatch::Contains);
            sql += QStringLiteral(" or ") + t.sql;
            params.append({t.param, t.value});
        }
    }
    sql += QStringLiteral(") and QY_FLAG=:qy order by BM");
    params.append({QStringLiteral("qy"), QStringLiteral("T")});
    RowSet matches(conn);
    matches.Open(sql, params);
    // A partner the operator may not see is no match, also when it is the only one.
    DropHiddenPartners(dm_, matches);
    if (matches.count() == 0) {
        // An exact code fails without a message, since EnterSupplier may still enter the fallback.
        if (typed)
            warn(owner_, QStringLiteral("无符合条件的供货商！"));
        return Outcome::NotFound;
    }
    // A single match is taken as row 0 without asking. The picker returns true when the operator
    // cancels.
    int row = 0;
    if (matches.count() > 1 && PickFromPartnerMatches(dm_, matches, row))
        return Outcome::Cancelled;
    if (row < 0 || row >= matches.count())
        return Outcome::Cancelled;
    const QString bm = text(matches.value(row, QStringLiteral("BM")));
    const QDate date = documentDate ? documentDate() : doc_.headerValue(QStringLiteral("RQ")).toDate();
    // A true result means refusal. The check comes before the first write, so a refused supplier
    // leaves the header and supplierScope as they were. Without a valid document date the session
    // date is used.
    if (qualityChecks &&
        CheckSupplierCertificates(certificateCheck(dm_, owner_), bm, 1, date.isValid() ? date : dm_.SessionDate))
        return Outcome::Refused;
    // Kept for medicineAccepted, which tests each later medicine against it.
    supplierScope = text(matches.value(row, QStringLiteral("JYFW")));
    doc_.setHeaderValue(QStringLiteral("DWBM"), bm);
    doc_.setHeaderValue(QStringLiteral("DWMC"), text(matches.value(row, QStringLiteral("MC"))));
    doc_.setHeaderValue(QStringLiteral("LXR"), text(matches.value(row, QStringLiteral("LXR"))));
    const QString dh = text(matches.value(row, QStringLiteral("DH")));
    const QString sj = text(matches.value(row, QStringLiteral("SJ")));
    // Trimming removes the joining space when either number is missing. The result is cut to 20
    // characters: a DH of 12 and an SJ of 11 make 24 with the space, so the last 4 are lost.
    doc_.setHeaderValue(QStringLiteral("LXDH"), (dh + QLatin1Char(' ') + sj).trimmed().left(20));
    const QString dept = text(matches.value(row, QStringLiteral("LLBM")));
    const QString buyer = text(matches.value(row, QStringLiteral("LLR")));
    // The supplier's own department and buyer take precedence; the operator's stand in for
    // whichever is empty.
    doc_.setHeaderValue(QStringLiteral("BMBM"), dept.isEmpty() ? dm_.OperatorDept : dept);
    const QString employee = buyer.isEmpty() ? dm_.OperatorCode : buyer;
    doc_.setHeaderValue(QStringLiteral("JBRBM"), employee);
    doc_.setHeaderValue(QStringLiteral("JBRMC"), GetFieldValue(conn, QStringLiteral("BM_YG"), QStringLiteral("MC"),
                                                                        QStringLiteral("BM"), employee).trimmed());
    return Outcome::Entered;
}

PurchaseEntry::Outcome PurchaseEntry::PickSupplier()
{
    QString code, name;
    if (!PickPartner(code, name, QStringLiteral("GHS")))
        return Outcome::Cancelled;
    // The picked code is matched exactly, and not as typed, so the fallback applies to it as well.
    return EnterSupplier(code, false);
}

void PurchaseEntry::DepartmentChanged(RowSet* departments, RowSet* buyers, bool clearBuyer)
{
    if (!doc_.isOpen())
        return;
    QString dept = text(doc_.headerValue(QStringLiteral("BMBM")));
    // Done before the test for an empty department, so clearing the department clears the buyer
    // too.
    if (clearBuyer) {
        doc_.setHeaderValue(QStringLiteral("JBRBM"), QVariant());
        doc_.setHeaderValue(QStringLiteral("JBRMC"), QVariant());
    }
    // An approved document keeps its stored department name, but the stock department and scope
    // below are still derived for it.
    if (!doc_.approved()) {
        if (dept.isEmpty())
            return;
        QString name;
        // The loaded list is tried first, by its MZ column; the database is asked only when that
        // gives no name.
        if (departments) {
            for (int r = 0; r < departments->count(); ++r)
                if (text(departments->value(r, QStringLiteral("BM"))) == dept)
                    name = text(departments->value(r, QStringLiteral("MZ")));
        }
        if (name.isEmpty())
            name = GetFieldValue(dm_.MainConnection, QStringLiteral("BM_BM"), QStringLiteral("MC"),
                                          QStringLiteral("BM"), dept);
        doc_.setHeaderValue(QStringLiteral("BMMC"), name);
    }
    // ResolveStockDepartment may replace the code in place, hence the copy: the buyer list below
    // still needs the header's own department.
    stockDept = dept;
    ResolveStockDepartment(dm_, stockDept);
    if (buyers)
        LoadEmployeeLookup(dm_, *buyers, dept, posts, QString());
    // The scope belongs to the resolved stock department. Left empty, it admits every category.
    deptScope = stockDept.isEmpty() ? QString()
                                    : GetFieldValue(dm_.MainConnection, QStringLiteral("BM_BM"),
                                                             QStringLiteral("JYFW"), QStringLiteral("BM"), stockDept);
}

void PurchaseEntry::BuyerChosen(const QString& code, const QString& name)
{
    // An empty choice leaves the buyer already on the document.
    if (code.isEmpty() || !doc_.isOpen())
        return;
    doc_.setHeaderValue(QStringLiteral("JBRBM"), code);
    doc_.setHeaderValue(QStringLiteral("JBRMC"), name.trimmed());
}

bool PurchaseEntry::requireSupplierAndDept()
{
    // Returns true only when a required field is empty, after the warning and after moving the
    // focus there if a callback is set.
    const auto missing = [this](bool required, const QString& column, const QString& label) {
        if (!required || !WarnIfEmpty(owner_, text(doc_.headerValue(column)), label))
            return false;
        if (focusHeader)
            focusHeader(column);
        return true;
    };
    // The supplier is tested first and a failure stops there, so the operator sees one message at
    // a time.
    return !missing(supplierRequired, QStringLiteral("DWBM"), QStringLiteral("供货商")) &&
           !missing(departmentRequired, QStringLiteral("BMBM"), QStringLiteral("部门"));
}

void PurchaseEntry::backToCodeCell(Mode mode, bool fromCell)
{
    // Keys are sent only for a search typed in the grid cell; for other entries they would move
    // whatever has the focus.
    if (fromCell && mode == Mode::Search)
        SimulateKeys(kVkShift, kVkTab);
}

PurchaseEntry::Outcome PurchaseEntry::PickMedicines(int row)
{
    if (!doc_.isOpen() || doc_.approved() || !requireSupplierAndDept())
        return Outcome::Nothing;
    // The list works both ways: it goes in holding the supplier's code and comes back holding the
    // picked medicines.
    QStringList codes{text(doc_.headerValue(QStringLiteral("DWBM")))};
    if (!PickDrug(codes) || codes.isEmpty())
        return Outcome::Cancelled;
    // A negative row means a new line at the end; otherwise the first medicine goes onto the given
    // line.
    int at = row < 0 ? doc_.AppendLine() : row;
    Outcome result = Outcome::Nothing;
    for (int i = 0; i < codes.size(); ++i) {
        // Further medicines each get a line directly below the previous one: three picked at row 4
        // land on rows 4, 5 and 6.
        if (i > 0)
            at = doc_.InsertLine(at + 1);
        if (at < 0)
            break;
        // Each code passes the full checks of EnterMedicine. A refusal does not stop the loop, and
        // the outcome returned is the last code's.
        result = EnterMedicine(at, codes[i], Mode::Exact);
    }
    return result;
}

bool PurchaseEntry::medicineAccepted(const RowSet& drug, int row)
{
    const QString category = text(drug.value(row, QStringLiteral("JYFL")));
    if (!ScopeAdmits(deptScope, category)) {
        warn(owner_, QStringLiteral("该药品不属于本企业的经营范围！"));
        return false;
    }
    if (!ScopeAdmits(supplierScope, category)) {
        warn(owner_, QStringLiteral("该药品不属于当前供货商的经营范围！"));
        return false;
    }
    // A text that is no date is no expiry.
    const auto expiry = DateTimeUtils::ParseDateTimeText(text(drug.value(row, QStringLiteral("PWXQ"))));
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    // The expiry day itself still counts as valid: an approval ending on 5 March passes on the 5th
    // and is refused on the 6th.
    if (expiry && expiry->date() < today) {
        warn(owner_, QStringLiteral("该药品批准文件的效期已过！"));
        return false;
    }
    // The check returns true to refuse, hence the negation.
    return !CheckFirstMedicineApproval(certificateCheck(dm_, owner_), text(drug.value(row, QStringLiteral("BM"))),
                                       text(drug.value(row, QStringLiteral("SY_FLAG"))) == QLatin1String("T"));
}

void PurchaseEntry::fillLine(int row, const RowSet& drug, int d)
{
    RowSet& lines = doc_.lines();
    // Stays off while the columns are copied, so no amount is calculated from a mix of the old and
    // the new medicine.
    doc_.calcEnabled = false;
    // Columns this document's lines do not have are skipped, so one list serves different line
    // tables.
    auto copy = [&](const char* to, const char* from) {
        if (lines.columnIndex(QString::fromLatin1(to)) >= 0)
            lines.setValue(row, QString::fromLatin1(to), drug.value(d, QString::fromLatin1(from)));
    };
    copy("YPBM", "BM");
    copy("YPTM", "TM");
    copy("YPMC", "MC");
    copy("YPGG", "GG");
    copy("JXMC", "JXMC");
    copy("CDMC", "CDMC");
    copy("SCCJ", "SCCJ");
    copy("PZWH", "PZWH");
    copy("SSXK", "SSXK");
    copy("YXFL", "YXFL");
    copy("YBBM", "YBBM");
    copy("YXQX", "YXQX");
    copy("JLDW", "JLDW");
    copy("MJSL", "MJSL");
    copy("CB", "CB_FLAG");
    copy("JG", "JG_FLAG");
    copy("PFJ", "PFJ");
    copy("LSJ", "LSJ");
    copy("HYJ", "HYJ");
    if (lines.columnIndex(QStringLiteral("RT")) >= 0) {
        // A medicine with RT 0 takes the setting's value, if that is above 0.
        double rt = drug.value(d, QStringLiteral("RT")).toDouble();
        if (rt == 0 && dm_.Settings.RT > 0)
            rt = dm_.Settings.RT;
        lines.setValue(row, QStringLiteral("RT"), rt);
        // Emptied so that the price of a medicine previously on this line does not survive.
        lines.setValue(row, QStringLiteral("YJ"), QVariant());
        lines.setValue(row, QStringLiteral("YJ_HS"), QVariant());
    }
    // Runs after the standard columns and before pricing, so it can override the former and feed
    // the latter.
    if (fillExtra)
        fillExtra(row, drug, d);
    // A callback here replaces the default pricing entirely, including turning calcEnabled back
    // on, which PriceAtDefault would otherwise do.
    if (priceLine) {
        priceLine(row, drug, d);
        return;
    }
    PriceAtDefault(row, drug, d);
}

void PurchaseEntry::PriceAtDefault(int row, const RowSet& drug, int d)
{
    RowSet& lines = doc_.lines();
    // The purchase price goes into the field the pricing basis names; its change prices the line.
    const double gzj = drug.value(d, QStringLiteral("GZJ")).toDouble();
    // GZJ wins when it is above 0: GZJ 11 and JJ 12.5 give 11, GZJ 0 gives 12.5.
    const double price = gzj > 0 ? gzj : drug.value(d, QStringLiteral("JJ")).toDouble();
    QString field = dm_.Settings.JJ_GZFS.trimmed().toUpper();
    // An empty setting, or one naming a column the lines lack, falls back to DJ.
    if (field.isEmpty() || lines.columnIndex(field) < 0)
        field = QStringLiteral("DJ");
    // The discount is set before the price, so the calculation started below already finds 100.
    lines.setValue(row, QStringLiteral("ZK"), 100);
    lines.setValue(row, field, price);
    // Turned on only now, so that the one explicit call below derives the line's other values from
    // a complete row.
    doc_.calcEnabled = true;
    doc_.LineFieldChanged(row, field, owner_);
}

PurchaseEntry::Outcome PurchaseEntry::EnterMedicine(int row, const QString& code, Mode mode, bool fromCell)
{
    const QString c = code.trimmed();
    // Row -1 is allowed and means a line still to be added; anything lower or past the last line
    // is ignored.
    if (c.isEmpty() || !doc_.isOpen() || doc_.approved() || row < -1 || row >= doc_.lines().count())
        return Outcome::Nothing;
    addedNew = false;
    if (!requireSupplierAndDept())
        return Outcome::Refused;
    MedicineSearch search;
    search.lookup = mode;
    search.code = c;
    // Without this flag the search keeps its defaults and no stock department is passed.
    if (withAvailableStock) {
        search.stockDept = stockDept;
        search.availableOnly = inStockOnly;
        search.inStockOnly = inStockOnly;
    }
    RowSet drugs(dm_.MainConnection);
    OpenMedicineSearch(dm_.MainConnection, drugs, search);
    if (drugs.count() == 0 && !offerNewMedicine) {
        MsgBox(owner_, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        backToCodeCell(mode, fromCell);
        return Outcome::NotFound;
    }
    if (drugs.count() == 0) {
        if (MsgBox(owner_, QStringLiteral("无符合条件的药品,您打算现在添加吗?"), kHint,
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes) {
            // The marker takes the place of the supplier's code that PickMedicines passes.
            QStringList codes{QStringLiteral("@@AddNewCode@@"), QStringLiteral("0")};
            if (PickDrug(codes) && !codes.isEmpty()) {
                const Outcome inner = EnterMedicine(row, codes.first(), Mode::Exact, fromCell);
                // Set after the inner call, because that call resets addedNew to false at its
                // start.
                addedNew = true;
                return inner;
            }
            return Outcome::Cancelled;
        }
        backToCodeCell(mode, fromCell);
        return Outcome::NotFound;
    }
    int d = 0;
    // Shows the matches before the picker opens, and only when there is a choice to make.
    if (showMatches && drugs.count() > 1)
        showMatches(drugs);
    // True means cancelled; otherwise d holds the chosen match, or stays 0 for the first.
    if (PickFromDrugMatches(dm_, drugs, QString(), d) || d < 0) {
        backToCodeCell(mode, fromCell);
        return Outcome::Cancelled;
    }
    if (qualityChecks && !medicineAccepted(drugs, d)) {
        backToCodeCell(mode, fromCell);
        return Outcome::Refused;
    }
    if (beforeFill && !beforeFill(drugs, d))
        return Outcome::Cancelled;
    // The line is added only after the choice and the checks, so a cancelled or refused medicine
    // leaves no empty line behind.
    if (row < 0)
        row = doc_.AppendLine();
    if (row < 0)
        return Outcome::Nothing;
    fillLine(row, drugs, d);
    return Outcome::Entered;
}

}  // namespace purchasing
