/*
 * Puts a customer on an open sales document and brings its header, balance texts, price level and
 * line prices in line with that customer. EnterCustomer runs the whole path: it searches, tests
 * and copies the partner, then shows balances, sets the level and reprices the lines; given the
 * refresh word it skips straight to the last three. The steps share customer_, the partner record
 * that followHeader keeps matched to the header's DWBM. Their order matters, because each step
 * reads what the one before it left. Notes, returns and orders take different branches throughout.
 */
#include "SalesCustomer.h"

#include "SalesWindows.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "session/SystemSettings.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/Certificates.h"
#include "docs/DocumentHelpers.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/GridSetup.h"

namespace sales {

namespace {
const QString kHint = QStringLiteral("提示：");
const QString kWholesale = QStringLiteral("批发");

// Null and blank both become an empty string, so codes and flags compare without padding.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Keys go in upper case because the lookups here spell column names that way and map keys are
// case-sensitive.
QVariantMap record(const RowSet& rows, int row)
{
    QVariantMap m;
    for (int c = 0; c < rows.columns().size(); ++c)
        m.insert(rows.columns()[c].name.toUpper(), rows.value(row, c));
    return m;
}

// Neither the enabled flag nor the department filter applies, so a customer already on a document
// loads even when disabled. An unknown code gives an empty map.
QVariantMap partnerByCode(db::Connection& c, const QString& code)
{
    RowSet rows(c);
    rows.Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{QStringLiteral("bm"), code}});
    return rows.count() > 0 ? record(rows, 0) : QVariantMap();
}

// A set without the promotion tables has no promotions.
bool hasPromotions(db::Connection& c)
{
    try {
        // The names are built only for their exception: if either table does not resolve, the
        // DbError means no.
        db::Name::table(c, QStringLiteral("CXD_ZB"));
        db::Name::table(c, QStringLiteral("CXD_MX"));
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}
}  // namespace

SalesCustomer::SalesCustomer(TFormDM& dm, GoodsDocument& doc, QWidget* owner) : dm_(dm), doc_(doc), owner_(owner) {}

QString SalesCustomer::refreshWord() const
{
    return isOrder() ? QStringLiteral("Calculate") : QStringLiteral("Recalculate");
}

QDate SalesCustomer::date() const
{
    // The documentDate callback, when set, wins over the header's RQ; an invalid date from either
    // falls back to the session date. The certificate check and the promotion price both use this
    // day.
    const QDate d = documentDate ? documentDate() : doc_.headerValue(QStringLiteral("RQ")).toDate();
    return d.isValid() ? d : dm_.SessionDate;
}

// Queries only when the header's code differs from the held record, so balances can lag until
// CustomerLoaded clears it. An unknown code leaves the record empty and is looked up again at the
// next call.
void SalesCustomer::followHeader()
{
    const QString code = text(doc_.headerValue(QStringLiteral("DWBM")));
    if (text(customer_.value(QStringLiteral("BM"))) == code)
        return;
    customer_ = code.isEmpty() ? QVariantMap() : partnerByCode(dm_.MainConnection, code);
}

SalesCustomer::Result SalesCustomer::EnterCustomer(const QString& typedText, bool typed)
{
    Result result;
    const QString t = typedText.trimmed();
    if (t.isEmpty() || !doc_.isOpen() || doc_.approved() || !(isNote() || isReturn() || isOrder()))
        return result;
    // Set before the search, so an order whose customer is not found or is refused also ends at
    // 100, not at the previous customer's level.
    if (isOrder())
        levelDiscount = 100;
    followHeader();
    // The refresh word is the program's: typed, it is a text like any other.
    if (typed || t != refreshWord()) {
        // Set as soon as a search starts, so it also stands when nothing is found or the customer
        // is refused.
        result.clearCard = !isOrder();
        const QVariantMap partner = find(t, typed, result);
        if (partner.isEmpty())
            return result;
        // Tested before customer_ and the header change, so a refusal leaves the document with its
        // previous customer.
        if (!accepted(partner)) {
            result.outcome = Outcome::Refused;
            result.focusField = QStringLiteral("DWBM");
            return result;
        }
        customer_ = partner;
        if (!isReturn())
            scope = text(partner.value(QStringLiteral("JYFW")));
        copyToHeader(partner);
    }
    // ShowBalances sets member, which ApplyPriceLevel reads on notes and returns; that in turn
    // sets levelDiscount and priceColumn, which RepriceLines needs.
    ShowBalances();
    ApplyPriceLevel();
    RepriceLines();
    result.outcome = Outcome::Entered;
    return result;
}

QVariantMap SalesCustomer::find(const QString& t, bool typed, Result& result)
{
    db::Connection& conn = dm_.MainConnection;
    QString sql = QStringLiteral("select * from BM_WLDW where (BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), t}};
    if (typed) {
        // Initials, telephone or mobile containing the text (its wildcards match themselves).
        const db::Name columns[] = {db::Name("JP"), db::Name("DH"), db::Name("SJ")};
        int i = 0;
        for (const db::Name& column : columns) {
            // Each condition gets its own parameter, t0 to t2, so all three fit in one statement
            // beside bm.
            const db::TextCondition c =
                db::MatchText(conn.dialect(), column, QStringLiteral("t%1").arg(i++), t, db::TextMatch::Contains);
            sql += QStringLiteral(" or ") + c.sql;
            params.append({c.param, c.value});
        }
    }
    // Closes the bracket opened before BM, so the enabled flag and the department filter bind
    // every alternative and not just the last one.
    sql += QStringLiteral(") and QY_FLAG=:qy");
    params.append({QStringLiteral("qy"), QStringLiteral("T")});
    if (dm_.Settings.LimitMembersToDepts) {
        const SqlFilter permitted = GetDepartmentFilterSql(dm_, db::Name("LLBM"), QStringLiteral("and"));
        sql += permitted.sql;
        params += permitted.params;
    }
    RowSet matches(conn);
    matches.Open(sql + QStringLiteral(" order by BM"), params);
    // A typed search shows no partner the operator may not list, also when it is the only one.
    if (typed)
        DropHiddenPartners(dm_, matches);
    int row = 0;
    // A single match is taken without asking. The row the picker leaves is range-checked below,
    // and one outside the list goes on as no match.
    if (matches.count() > 1 && PickFromPartnerMatches(dm_, matches, row) && typed)
        result.focusField = QStringLiteral("DWBM");
    if (matches.count() > 0 && row >= 0 && row < matches.count())
        return record(matches, row);
    if (typed) {
        MsgBox(owner_, QStringLiteral("无符合条件的客户！"), kHint, mb::IconWarning);
        result.outcome = Outcome::NotFound;
        result.focusField = QStringLiteral("DWBM");
        return {};
    }
    // Only an untyped code gets here. A note falls back to the walk-in customer; for a return or
    // an order the empty map ends EnterCustomer with nothing entered.
    return isNote() ? walkInCustomer() : QVariantMap();
}

QVariantMap MakeWalkInCustomer(db::Connection& conn, const QString& dept)
{
    const QString code = QStringLiteral("40001");
    try {
        db::Query q(conn, QStringLiteral("insert into BM_WLDW (BM, MC, JP, LLBM, DWLX, QY_FLAG) values (:bm, :mc, :jp, "
                                         ":llbm, :lx, :qy)"));
        q.bind(QStringLiteral("bm"), code)
            .bind(QStringLiteral("mc"), QStringLiteral("零散客户"))
            .bind(QStringLiteral("jp"), QStringLiteral("LSKH"))
            .bind(QStringLiteral("llbm"), dept)
            .bind(QStringLiteral("lx"), 4)
            .bind(QStringLiteral("qy"), QStringLiteral("T"))
            .exec();
    } catch (const db::DbError&) {
        // Another till made it meanwhile: its row serves this sale too.
    }
    // Read back by code whether or not the insert succeeded; if no such row exists, the map is
    // empty.
    return partnerByCode(conn, code);
}

// Takes the lowest code among partners of DWLX 4 and creates one only when there is none.
QVariantMap SalesCustomer::walkInCustomer()
{
    db::Connection& conn = dm_.MainConnection;
    {
        // Neither the enabled flag nor the department filter applies to it.
        RowSet first(conn);
        first.Open(QStringLiteral("select * from BM_WLDW where DWLX=:lx order by BM") + conn.dialect().limit(1),
                   {{QStringLiteral("lx"), 4}});
        if (first.count() > 0)
            return record(first, 0);
    }
    return MakeWalkInCustomer(conn, dm_.OperatorDept);
}

// True lets the customer on, while CheckCustomerCertificates returns true to block, hence the
// negation for orders. On a note only DWLX below 4 is tested, so walk-in customers (4) pass, and a
// null DWLX counts as 0 and is tested. Returns accept everyone.
bool SalesCustomer::accepted(const QVariantMap& partner)
{
    const QString bm = text(partner.value(QStringLiteral("BM")));
    const int lx = partner.value(QStringLiteral("DWLX")).toInt();
    const CertificateCheck check{dm_.MainConnection, dm_.Settings.GspCheck, owner_, nullptr};
    if (isNote() && lx < 4) {
        if (CheckCustomerCertificates(check, bm, lx, date()))
            return false;
        return ShowOverdueItems(owner_, bm, text(partner.value(QStringLiteral("MC"))));
    }
    // The order tests every customer in mode 1, where a missing record never blocks.
    if (isOrder())
        return !CheckCustomerCertificates(check, bm, 1, date());
    return true;
}

void SalesCustomer::putHeader(const QString& column, const QVariant& value)
{
    if (doc_.headerValue(column) != value)
        doc_.setHeaderValue(column, value);
}

void SalesCustomer::copyToHeader(const QVariantMap& partner)
{
    db::Connection& conn = dm_.MainConnection;
    putHeader(QStringLiteral("DWBM"), text(partner.value(QStringLiteral("BM"))));
    putHeader(QStringLiteral("DWMC"), text(partner.value(QStringLiteral("MC"))));
    if (isNote()) {
        putHeader(QStringLiteral("LXDH"), text(partner.value(QStringLiteral("DH"))));
        putHeader(QStringLiteral("SKQX"), partner.value(QStringLiteral("XYTS")).toInt());
    }
    // Written before the lines are repriced, because repriceLine reads BMBM back from the header
    // to find the department's prices. An empty department or handler falls back to the operator's
    // own.
    if (copiesDepartment) {
        QString dept = text(partner.value(QStringLiteral("LLBM")));
        if (dept.isEmpty())
            dept = dm_.OperatorDept;
        putHeader(QStringLiteral("BMBM"), dept);
        // The names follow their codes, so the stored header never names another department or handler.
        putHeader(QStringLiteral("BMMC"), GetFieldValue(conn, QStringLiteral("BM_BM"), QStringLiteral("MC"), QStringLiteral("BM"), dept).trimmed());
        QString handler = text(partner.value(QStringLiteral("LLR")));
        if (handler.isEmpty())
            handler = dm_.OperatorCode;
        putHeader(QStringLiteral("JBRBM"), handler);
        putHeader(QStringLiteral("JBRMC"),
                  GetFieldValue(conn, QStringLiteral("BM_YG"), QStringLiteral("MC"), QStringLiteral("BM"), handler).trimmed());
    }
    // A return gets a fixed 30, whatever the customer's XYTS says.
    if (isReturn())
        putHeader(QStringLiteral("FKQX"), 30);
}

SalesCustomer::Result SalesCustomer::PickCustomer()
{
    if (!doc_.isOpen())
        return {};
    QString code, name;
    if (!PickPartner(code, name, QStringLiteral("KH")))
        return {};
    // Passed as not typed, so only an exact code matches and initials or telephone numbers are not
    // searched.
    return EnterCustomer(code, false);
}

// Clearing the record is what forces followHeader to query, since it skips an unchanged code. The
// lines are not repriced here, so a loaded document keeps its stored prices.
void SalesCustomer::CustomerLoaded()
{
    if (!doc_.isOpen())
        return;
    // Read afresh: a posting since the last read moved the balances.
    customer_.clear();
    followHeader();
    scope = isReturn() ? QString() : text(customer_.value(QStringLiteral("JYFW")));
    ShowBalances();
    ApplyPriceLevel();
}

void SalesCustomer::ShowBalances()
{
    advanceText.clear();
    receivableText.clear();
    payableText.clear();
    const double advance = customer_.value(QStringLiteral("YUSYE")).toDouble();
    const double receivable = customer_.value(QStringLiteral("YINSYE")).toDouble();
    const double payable = customer_.value(QStringLiteral("YINFYE")).toDouble();
    // An order formats all three balances with two places, zero included, and leaves before member
    // and doublePoints are set; ApplyPriceLevel therefore works out membership itself for orders.
    if (isOrder()) {
        advanceText = FormatFloatText(12, 2, false, advance);
        receivableText = FormatFloatText(12, 2, false, receivable);
        payableText = FormatFloatText(12, 2, false, payable);
        return;
    }
    member = customer_.value(QStringLiteral("DWLX")).toInt() == 3;
    doublePoints = text(customer_.value(QStringLiteral("SB_FLAG"))) == QLatin1String("T");
    // A balance that is not 0, with the places its column shows (as a grid shows it).
    auto shown = [this](double value, const QString& column) {
        return value != 0 ? FormatFloatText(12, DecimalPlaces(dm_.MainConnection, column), false, value) : QString();
    };
    advanceText = shown(advance, QStringLiteral("YUSYE"));
    receivableText = shown(receivable, QStringLiteral("YINSYE"));
    payableText = shown(payable, QStringLiteral("YINFYE"));
    // A member with an advance balance pays from it: the stored-value card method.
    if (!isNote() || advance == 0 || !member || !doc_.isOpen() || doc_.approved())
        return;
    // The enabled method of LX 2 with the lowest code replaces the header's settlement method;
    // with none, the header keeps what it has.
    RowSet methods(dm_.MainConnection);
    methods.Open(QStringLiteral("select BM, MC from BM_JSFS where QY_FLAG=:qy and LX=:lx order by BM"),
                 {{QStringLiteral("qy"), QStringLiteral("T")}, {QStringLiteral("lx"), 2}});
    if (methods.count() == 0)
        return;
    putHeader(QStringLiteral("JSFSBM"), text(methods.value(0, QStringLiteral("BM"))));
    putHeader(QStringLiteral("JSFSMC"), text(methods.value(0, QStringLiteral("MC"))));
}

// Example on a note: a member with SYZK 95, a full discount of 90 and a store discount of 88 goes
// 95, 90, 88 and ends at 88. A non-member gets 88 too, but stays at 100 when the store discount is
// for members only.
void SalesCustomer::ApplyPriceLevel()
{
    const bool isMember = isOrder() ? customer_.value(QStringLiteral("DWLX")).toInt() == 3 : member;
    double level = 100;
    if (isMember) {
        const double syzk = customer_.value(QStringLiteral("SYZK")).toDouble();
        // A zero or missing SYZK means no discount; taken literally it would be a level of 0.
        level = syzk == 0 ? 100 : syzk;
        priceColumn = PriceNameToField(text(customer_.value(QStringLiteral("SYJG"))), QString());
    } else {
        priceColumn = text(doc_.headerValue(QStringLiteral("LX"))) == kWholesale ? QStringLiteral("PFJ") : QStringLiteral("LSJ");
    }
    // The lowest of member, level and whole-store discount wins; none raises the level.
    if (isNote() && (storeDiscount < 100 || storeDiscountMembersOnly)) {
        // The member's full discount is read only inside this block, so it has no effect while no
        // whole-store discount is set.
        if (isMember) {
            const double full = GetMemberFullDiscount(dm_, text(customer_.value(QStringLiteral("HYJB"))));
            if (full > 0 && full < level)
                level = full;
        }
        if ((!storeDiscountMembersOnly || isMember) && storeDiscount < level)
            level = storeDiscount;
    }
    levelDiscount = level;
}

void SalesCustomer::RepriceLines()
{
    if (!doc_.isOpen() || doc_.approved() || doc_.lines().count() == 0)
        return;
    {
        // The guard is on again however the loop ends.
        struct GuardOff {
            bool& guard;
            explicit GuardOff(bool& g) : guard(g) { guard = false; }
            ~GuardOff() { guard = true; }
        } off(doc_.calcEnabled);
        // Looked up once for the whole run, not for each line.
        const bool promotions = hasPromotions(dm_.MainConnection);
        for (int r = 0; r < doc_.lines().count(); ++r)
            if (!text(doc_.lines().value(r, QStringLiteral("YPBM"))).isEmpty())
                repriceLine(r, promotions);
    }
    // Runs once, after the block above has turned the guard back on. A totals callback, when set,
    // replaces the document's own totals.
    if (totals)
        totals();
    else
        doc_.Totals(owner_);
}

// The first price above 0 wins: the last sale price (not for orders), the promotion price, the
// department's price, then for a note the drug's LSJ. Expects calcEnabled to be off on entry.
void SalesCustomer::repriceLine(int row, bool promotions)
{
    RowSet& lines = doc_.lines();
    RowSetLineFields fields(lines, row);
    LineSettings settings = doc_.context().lineSettings;
    // Names the line column the price is written to; an empty setting or a column the lines lack
    // becomes DJ. The choice goes into a local copy of the settings, so the calculation starts
    // from the same column.
    QString basis = dm_.Settings.SJ_GZFS.trimmed().toUpper();
    if (basis.isEmpty() || lines.columnIndex(basis) < 0)
        basis = QStringLiteral("DJ");
    settings.SJ_GZFS = basis;
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    const QString dept = text(doc_.headerValue(QStringLiteral("BMBM")));
    // Skips columns this kind of line does not have and values that are already there.
    auto set = [&](const QString& column, const QVariant& value) {
        if (lines.columnIndex(column) >= 0 && lines.value(row, column) != value)
            lines.setValue(row, column, value);
    };
    // Called after the line's amounts are calculated, on both ways out. Lines with ZP already T
    // are left out.
    auto gifts = [&] {
        if (isNote() && applyGifts && text(lines.value(row, QStringLiteral("ZP"))) != QLatin1String("T"))
            applyGifts(row);
    };

    double price = 0;
    if (lastPrice && !isOrder()) {
        // The lookup works on a copy of the line, and the six price columns are taken back only
        // when a price was found. Otherwise the line is still untouched when the other sources are
        // tried.
        QVariantMap line = record(lines, row);
        price = LoadLastSalePrice(dm_, doc_.headerRecord(), line);
        if (price > 0) {
            for (const char* column : {"YJ", "YJ_HS", "DJ", "DJ_HS", "ZK", "RT"})
                set(QString::fromLatin1(column), line.value(QString::fromLatin1(column)));
            // CalcSaleLine takes the guard as an argument and is run with it on; it goes off again
            // for the rest of the loop.
            doc_.calcEnabled = true;
            CalcSaleLine(owner_, QStringLiteral("XS"), fields, doc_.calcEnabled, doses, settings);
            doc_.calcEnabled = false;
            gifts();
            return;
        }
    }
    if (promotions)
        price = GetPromotionPrice(dm_, dept, drug, priceColumn, date());
    // Turning DZ off here also decides the discount below: with a levelDiscount of 88, a line at a
    // promotion price gets ZK 100, so the level is not taken off a second time.
    if (price > 0 && !isOrder()) {
        set(QStringLiteral("DZ"), QStringLiteral("F"));
        set(QStringLiteral("JF"), QStringLiteral("F"));
    }
    if (price <= 0)
        price = GetDeptPrice(dm_, dept, drug, priceColumn, 0);
    if (price <= 0 && isNote())
        price = GetDrugFieldValue(dm_, QStringLiteral("LSJ"), drug);
    if (!isOrder()) {
        const double zk = text(lines.value(row, QStringLiteral("DZ"))) == QLatin1String("T") ? levelDiscount : 100;
        // Cleared before the basis price is written further down, so if the basis is itself YJ or
        // YJ_HS, the price replaces this 0.
        if (isNote()) {
            set(QStringLiteral("YJ"), 0.0);
            set(QStringLiteral("YJ_HS"), 0.0);
        }
        set(QStringLiteral("ZK"), zk);
        // Sold at no discount, the line shows the department's retail price as its list price.
        if (isNote() && zk == 100 && (basis == QLatin1String("DJ") || basis == QLatin1String("DJ_HS")))
            set(basis == QLatin1String("DJ") ? QStringLiteral("YJ") : QStringLiteral("YJ_HS"),
                GetDeptPrice(dm_, dept, drug, QStringLiteral("LSJ"), 0));
    }
    set(basis, price);
    // Needs the basis column and ZK already written, as it calculates from the line's fields.
    CalcPurchaseLine(owner_, QStringLiteral("SJ"), fields, 0, 0, 0, settings);
    gifts();
}

void SalesCustomer::ShowConsumption()
{
    if (!doc_.isOpen() || isOrder())
        return;
    const QString code = text(doc_.headerValue(QStringLiteral("DWBM")));
    if (code.isEmpty()) {
        // Only a note warns about a missing customer; a return just does nothing.
        if (isNote())
            WarnIfEmpty(owner_, code, QStringLiteral("客户"));
        return;
    }
    ShowConsumptionHistory(owner_, code);
}

}  // namespace sales
