/*
 * Carries a year's stock, account balances, open items and member values into opening documents
 * dated 1 January of the next year, moves the books to that year, and clears the old rows
 * afterwards. CarryForward asks CarryRefusal and then runs the chosen sections in one transaction,
 * each document going out through NewDocument. PlanClearing counts what would go and sets a
 * refusal unless the carry is complete and a backup followed; ClearCarriedYear makes that plan
 * again before it deletes. The two halves meet in carriedSections: a section is recognised by
 * table, date and ZY text, so what the sections write must agree with that list.
 */
#include "YearEnd.h"

#include "docs/Balances.h"
#include "lists/Pickers.h"

#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "db/SqlText.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <memory>
#include <stdexcept>

namespace yearend {

namespace {

using Params = QList<QPair<QString, QVariant>>;

// Kept as a function-local static so that it exists before its first use; it starts empty, which
// afterSection tests before calling it.
std::function<void(const QString&)>& sectionHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

QDateTime dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }
// Two neighbouring values bound a year as a half-open range: yearStart(2024) <= RQ <
// yearStart(2025) still takes in a document made at 18:30 on 31 December, which a comparison with
// the date of 31 December at midnight would lose.
QDateTime yearStart(int year) { return dayStart(QDate(year, 1, 1)); }

// A section runs under its own mode or under kAll, so CarryRefusal and CarryForward pick the same
// sections when both ask here.
bool runs(const QString& mode, const QString& section) { return mode == kAll || mode == section; }

// Reads a flag column whatever form it is stored in: the first character after trimming decides,
// so "T", "true", "Y" and "1" are set, while null, blanks, "F" and "0" are not.
bool isSet(const QVariant& v)
{
    const QString s = v.toString().trimmed();
    return !s.isEmpty() && QStringLiteral("TtYy1").contains(s.front());
}

int count(db::Connection& c, const QString& sql, const Params& params)
{
    return db::scalar(c, sql, params).toInt();
}

// Compares without regard to case, since the spelling of column names can differ between
// databases. Callers use it before naming a column in SQL, where a missing one would fail the
// whole statement.
bool hasColumns(db::Connection& c, const QString& table, const QStringList& wanted)
{
    const QStringList columns = c.columnsOf(table);
    for (const QString& w : wanted)
        if (!columns.contains(w, Qt::CaseInsensitive))
            return false;
    return true;
}

// The catalogued table of that name when the set has it built.
std::optional<db::Name> builtTable(db::Connection& c, const QStringList& built, const QString& name)
{
    // The list comes from the caller, which reads it once for a whole loop of names. A name listed
    // in GG_TB_ZB or GG_PZ without a table in this set ends here as nullopt, and the callers skip
    // it.
    if (!built.contains(name, Qt::CaseInsensitive))
        return std::nullopt;
    try {
        return db::Name::table(c, name);
    } catch (const db::DbError&) {
        // A name that db::Name refuses counts as not built, so one odd catalogue entry does not
        // stop the check or the plan.
        return std::nullopt;
    }
}

// The documents of the year a carry cannot stand on, as lines "kind：n张".
QStringList unapprovedDocuments(db::Connection& c, int year)
{
    const QStringList built = c.tables();
    QList<QPair<QString, QString>> kinds;
    {
        db::Query q(c, QStringLiteral("select TableName, BillName from GG_TB_ZB where BillName is not null and BillName<>:none "
                                      "order by ID"));
        q.bind(QStringLiteral("none"), QStringLiteral("")).exec();
        while (q.next())
            kinds.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    }
    QStringList out;
    for (const auto& [name, bill] : kinds) {
        const auto table = builtTable(c, built, name);
        // Tables without an approval flag or a date cannot be judged by this rule and are passed
        // over.
        if (!table || !hasColumns(c, table->text(), {QStringLiteral("SH"), QStringLiteral("RQ")}))
            continue;
        // A null SH counts as unapproved; the separate test is needed because SH<>:t is not true
        // for null in SQL.
        const int n = count(c,
                            QStringLiteral("select count(*) from ") + table->sql(c.dialect()) +
                                QStringLiteral(" where RQ>=:from and RQ<:to and (SH is null or SH<>:t)"),
                            {{"from", yearStart(year)}, {"to", yearStart(year + 1)}, {"t", QStringLiteral("T")}});
        if (n > 0)
            out << QStringLiteral("%1：%2张").arg(bill).arg(n);
    }
    return out;
}

// Approved documents of the kinds the voucher run books (GG_PZ IsVoucher) that have no voucher.
QStringList unbookedDocuments(db::Connection& c, int year)
{
    const QStringList built = c.tables();
    QList<QPair<QString, QString>> kinds;
    {
        db::Query q(c, QStringLiteral("select ShortName, FullName from GG_PZ where IsVoucher=:t order by ID"));
        q.bind(QStringLiteral("t"), QStringLiteral("T")).exec();
        while (q.next())
            kinds.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    }
    QStringList out;
    for (const auto& [code, name] : kinds) {
        // The header table is derived from the short code: "RKD" gives "RKD_ZB". A kind without
        // PZH has nowhere to keep a voucher number and is skipped below.
        const auto table = builtTable(c, built, code + QStringLiteral("_ZB"));
        if (!table || !hasColumns(c, table->text(), {QStringLiteral("SH"), QStringLiteral("RQ"), QStringLiteral("PZH")}))
            continue;
        // Looks at approved documents alone. CarryRefusal reports the unapproved ones first and
        // gets here only when there are none.
        const int n = count(c,
                            QStringLiteral("select count(*) from ") + table->sql(c.dialect()) +
                                QStringLiteral(" where RQ>=:from and RQ<:to and SH=:t and (PZH is null or PZH=:none)"),
                            {{"from", yearStart(year)},
                             {"to", yearStart(year + 1)},
                             {"t", QStringLiteral("T")},
                             {"none", QStringLiteral("")}});
        if (n > 0)
            out << QStringLiteral("%1：%2张").arg(name).arg(n);
    }
    return out;
}

// The carry documents of the section already written for the year (dated 1 January of Y + 1).
struct CarriedSection {
    QString section;
    db::Name table;
    // The ZY texts the section's documents bear, one per document kind. They also tell the open
    // items from the member values, which share QCWLD_ZB.
    QStringList summaries;
    // The name shown to the user in the refusals of the carry and of the clearing.
    QString caption;
};
const QList<CarriedSection>& carriedSections()
{
    // The summaries have to equal what the sections write into ZY. For members that is
    // kCarrySummary, a hyphen and the kind, as carryMembers builds it; if one side changes alone,
    // a finished carry is no longer recognised, can be run a second time and blocks the clearing.
    static const QList<CarriedSection> sections{
        {kStock, db::Name("QCKCD_ZB"), {kCarrySummary}, QStringLiteral("库存结存")},
        {kAccounts, db::Name("QCKMD_ZB"), {kCarrySummary}, QStringLiteral("科目余额结转")},
        {kOpenItems, db::Name("QCWLD_ZB"), {kOpenItemsSummary}, QStringLiteral("应收应付结转")},
        {kMembers,
         db::Name("QCWLD_ZB"),
         {QStringLiteral("年初结转-累计消费"), QStringLiteral("年初结转-会员充值"), QStringLiteral("年初结转-会员积分")},
         QStringLiteral("往来余额结转")},
    };
    return sections;
}

// Adds up the documents of all the section's summaries within the single day 1 January of year +
// 1. For 2024 the range is 1 January 2025 up to, but not including, 2 January 2025, so openings of
// other years do not count.
int carriedDocuments(db::Connection& c, const CarriedSection& s, int year)
{
    int n = 0;
    for (const QString& summary : s.summaries)
        n += count(c,
                   QStringLiteral("select count(*) from ") + s.table.sql(c.dialect()) +
                       QStringLiteral(" where RQ>=:from and RQ<:to and ZY=:zy"),
                   {{"from", yearStart(year + 1)}, {"to", dayStart(QDate(year + 1, 1, 2))}, {"zy", summary}});
    return n;
}

// The stock rows the stock section carries (clinic departments hold none).
const QString kCarriedStock = QStringLiteral(
    " from KC_KCDTB K,BM_YP Y where K.YPBM=Y.BM and (K.KCJE<>:zero or K.KYSL<>:zero)");
const QString kClinic = QStringLiteral("科室");

// The sections of the year's carry not yet run, by caption: the clearing removes the year's
// openings, so each must have been written anew. The stock section writes nothing when no
// department holds stock; the period section leaves the books in the following year.
QStringList uncarriedSections(db::Connection& c, int year)
{
    QStringList missing;
    for (const CarriedSection& s : carriedSections()) {
        bool done = true;
        // Asks for each summary by itself, by way of a copy of the section with one text. A member
        // carry with two of its three documents is therefore incomplete here, although the sum in
        // carriedDocuments is above zero and CarryRefusal already treats it as carried.
        for (const QString& summary : s.summaries)
            done = done && carriedDocuments(c, {s.section, s.table, {summary}, s.caption}, year) > 0;
        // With no stock document, the section still counts as done if there is nothing to carry.
        // The condition matches the rows and departments that carryStock reads and has to change
        // together with it.
        if (!done && s.section == kStock)
            done = count(c,
                         QStringLiteral("select count(*)") + kCarriedStock +
                             QStringLiteral(" and K.BMBM in (select BM from BM_BM where LX is null or LX<>:clinic)"),
                         {{"zero", 0}, {"clinic", kClinic}}) == 0;
        if (!done)
            missing << s.caption;
    }
    // resetPeriod leaves QYND at year + 1, so after carrying 2024 the value 2025 passes, while
    // 2024 or less means that the period was not moved.
    if (db::scalar(c, QStringLiteral("select QYND from GG_XTBL")).toInt() <= year)
        missing << QStringLiteral("重置会计期间");
    return missing;
}

// ---- writing ----------------------------------------------------------------------------------

int& linesPerWrite()
{
    // The number of lines NewDocument collects before it sends them; changeable so that the
    // splitting can be exercised with few lines.
    static int n = 2000;
    return n;
}

// A document being written: its header row, sent at once, and its lines. The lines go out in
// pieces as they are built, so that no section holds more than a piece in memory; all inside the
// carry's transaction.
class NewDocument {
public:
    NewDocument(CarryContext& ctx, const QString& kind, const db::Name& header, const db::Name& lines, int year,
                const QString& summary, const Params& more = {})
        : c_(ctx.numbering.connection), headerTable_(header), linesTable_(lines)
    {
        const db::Dialect& d = c_.dialect();
        RowSet head(c_);
        // The condition 1=0 returns no rows, just the columns of the table, so the row set serves
        // purely for appending.
        head.Open(QStringLiteral("select * from ") + header.sql(d) + QStringLiteral(" where 1=0"), {}, header);
        openLines();
        // The number is saved straight after it is drawn, because one run may create several
        // documents of the same kind: carryStock one per department, carryMembers three.
        id_ = Numbering::NewBillNumber(ctx.numbering, kind);
        Numbering::SaveBillNumber(ctx.numbering, kind, id_);
        const int row = head.Append();
        head.setValue(row, "ID", id_);
        head.setValue(row, "RQ", yearStart(year + 1));
        head.setValue(row, "ZDR", ctx.numbering.operatorCode);
        head.setValue(row, "SHR", ctx.operatorName);
        head.setValue(row, "ZY", summary);
        // Written as approved already. The next year's carry depends on it: carryOpenItems reads
        // opening items only from headers with SH "T".
        head.setValue(row, "SH", QStringLiteral("T"));
        for (const auto& [column, value] : more)
            head.setValue(row, column, value);
        // The header reaches the database before any line, so lines may follow in pieces and
        // finishHeader finds a row to update.
        head.SendAndDrop();
    }
    const QString& id() const { return id_; }
    // Sets header columns known only once the lines are built (names from code constants).
    void finishHeader(const Params& values)
    {
        QStringList sets;
        // Each column name doubles as the name of its parameter: ZSL and ZJE give
        // "ZSL=:ZSL,ZJE=:ZJE".
        for (const auto& [column, value] : values)
            sets << column + QStringLiteral("=:") + column;
        db::exec(c_,
                 QStringLiteral("update ") + headerTable_.sql(c_.dialect()) + QStringLiteral(" set ") + sets.join(u',') +
                     QStringLiteral(" where ID=:id"),
                 values + Params{{"id", id_}});
    }
    // The piece of lines being built; valid until the next addLine.
    RowSet& lines() { return *lines_; }
    // A new line with its key and number XH (1, 2, 3 …; NB too where the lines have it), its
    // index in lines().
    int addLine()
    {
        // Sends a full piece before the new line is appended. With a limit of 2000, the 2001st
        // call sends the first 2000 lines, so the index returned belongs to the current piece and
        // must not be kept across calls.
        if (lines_->count() >= linesPerWrite())
            lines_->SendAndDrop();
        const int row = lines_->Append();
        // Counts over the whole document, not the piece, so XH runs on from 2000 to 2001 when a
        // piece has been sent.
        ++numbered_;
        lines_->setValue(row, "ID", id_);
        // The line tables differ in their columns; each number is set only where the table has a
        // place for it.
        if (lines_->columnIndex(QStringLiteral("XH")) >= 0)
            lines_->setValue(row, "XH", numbered_);
        if (lines_->columnIndex(QStringLiteral("NB")) >= 0)
            lines_->setValue(row, "NB", numbered_);
        return row;
    }
    // Sends the last, usually partial, piece and reports the document's number. It has to follow
    // the last addLine, or the lines still held are lost.
    void write(CarryOutcome& outcome)
    {
        lines_->SendAndDrop();
        outcome.documents << id_;
    }

private:
    void openLines()
    {
        lines_ = std::make_unique<RowSet>(c_);
        lines_->Open(QStringLiteral("select * from ") + linesTable_.sql(c_.dialect()) + QStringLiteral(" where 1=0"), {},
                     linesTable_);
    }
    db::Connection& c_;
    db::Name headerTable_;
    db::Name linesTable_;
    // The current piece, opened by the constructor and emptied by each send.
    std::unique_ptr<RowSet> lines_;
    QString id_;
    int numbered_ = 0;
};

void carryStock(CarryContext& ctx, int year, CarryOutcome& outcome)
{
    db::Connection& c = ctx.numbering.connection;
    // Every department of the set, whatever the operator may see; clinic departments hold none.
    QList<QPair<QString, QString>> departments;
    {
        // Disabled departments too: their stock is still owned.
        db::Query q(c, QStringLiteral("select BM, MC from BM_BM where LX is null or LX<>:clinic order by BM"));
        q.bind(QStringLiteral("clinic"), kClinic).exec();
        while (q.next())
            departments.append({q.value(0).toString(), q.value(1).toString().trimmed()});
    }
    // Pairs of target column in QCKCD_MX and source column in the query below. The names differ in
    // places: the stock's KCSL becomes SL, its CBJJ becomes DJ and its KCJE becomes JE.
    static const char* const kCopied[][2] = {
        {"YPBM", "BM"},     {"YPMC", "MC"},     {"YPGG", "GG"},     {"JXMC", "JXMC"}, {"SCCJ", "SCCJ"},
        {"JLDW", "JLDW"},   {"CB", "CB_FLAG"},  {"RKPH", "RKPH"},   {"SCPH", "SCPH"}, {"SCRQ", "SCRQ"},
        {"YXQX", "YXQX"},   {"YXQZ", "YXQZ"},   {"CKBM", "CKBM"},   {"CKMC", "CKMC"}, {"SL", "KCSL"},
        {"DJ", "CBJJ"},     {"JE", "KCJE"},     {"JCSL", "JCSL"},   {"JRSL", "JRSL"},
    };
    for (const auto& [code, name] : departments) {
        db::Query q(c, QStringLiteral("select K.RKPH,K.SCPH,K.SCRQ,K.YXQX,K.YXQZ,K.CKBM,K.CKMC,K.KCSL,K.CBJJ,K.KCJE,K.JCSL,"
                                      "K.JRSL,Y.BM,Y.MC,Y.GG,Y.JXMC,Y.SCCJ,Y.JLDW,Y.CB_FLAG") +
                           kCarriedStock + QStringLiteral(" and K.BMBM=:bm order by K.YPBM,K.RKPH,K.CKBM"));
        q.bind(QStringLiteral("bm"), code).bind(QStringLiteral("zero"), 0).exec();
        std::unique_ptr<NewDocument> doc;
        // The totals are summed in fixed decimals, two for the quantity and kAmountScale for the
        // value, so that adding many doubles does not leave stray fractions in the header.
        FixedSum quantity(2), value(kAmountScale);
        while (q.next()) {
            // The document is created at the first row, so a department without stock gets none
            // and uses up no number. This is why uncarriedSections treats the stock section apart.
            if (!doc) {
                doc = std::make_unique<NewDocument>(ctx, QStringLiteral("QCKCD"), db::Name("QCKCD_ZB"), db::Name("QCKCD_MX"),
                                                    year, kCarrySummary, Params{{"BMBM", code}, {"BMMC", name}});
            }
            const int row = doc->addLine();
            for (const auto& pair : kCopied)
                doc->lines().setValue(row, QLatin1String(pair[0]), q.value(QLatin1String(pair[1])));
            quantity.add(q.value(QStringLiteral("KCSL")).toDouble());
            value.add(q.value(QStringLiteral("KCJE")).toDouble());
        }
        if (!doc)
            continue;
        doc->write(outcome);
        // ZSL and ZJE are known only after the last row, while the header was sent by the
        // constructor; hence an update instead of values passed at creation.
        doc->finishHeader({{"ZSL", quantity.value()}, {"ZJE", value.value()}});
    }
}

// A line of the opening account-balance document as it is built.
struct AccountLine {
    // Account ID, code, name, balance side and class, as copied from BM_KM or, for a new auxiliary
    // line, made from its parent.
    QString kmid, kmbm, kmmc, fx, fl;
    QString auxiliary;  // the column of the account's auxiliary item (DWBM, BMBM, YGBM) or empty
    // Both sides start at zero, take the opening balance on the account's own side and then the
    // year's movements; the closing balance is their difference.
    FixedSum debit{kAmountScale}, credit{kAmountScale};
    QHash<QString, QString> items;  // DWBM, BMBM, YGBM
};

// An auxiliary line's KMID is its parent's KMID, a comma and the item's code.
bool isAuxiliary(const QString& kmid) { return kmid.contains(QLatin1Char(',')); }

// The lines in the order they will be written, with two indexes that keep positions. Positions
// stay valid because lines are only ever appended; a reference from operator[] may not survive an
// append.
class AccountLines {
public:
    // The account line of the code (never an auxiliary line, whose code is a partner's, a
    // department's or an employee's and may be any account's too).
    int find(const QString& code) const { return code.isEmpty() ? -1 : accounts_.value(code.toUpper(), -1); }
    // The line of that KMID: an auxiliary line is its parent's KMID + "," + the item's code.
    int findId(const QString& kmid) const { return ids_.value(kmid.toUpper(), -1); }
    int append(AccountLine line)
    {
        lines_.append(std::move(line));
        const int i = int(lines_.size()) - 1;
        ids_.insert(lines_[i].kmid.toUpper(), i);
        // The first account with a code keeps it; a later duplicate is still written out, but
        // movements found by code go to the first. Keys are upper case, as find and findId expect.
        if (!isAuxiliary(lines_[i].kmid) && !accounts_.contains(lines_[i].kmbm.toUpper()))
            accounts_.insert(lines_[i].kmbm.toUpper(), i);
        return i;
    }
    AccountLine& operator[](int i) { return lines_[i]; }
    QList<AccountLine>& all() { return lines_; }

private:
    QList<AccountLine> lines_;
    QHash<QString, int> accounts_;  // by KMBM
    QHash<QString, int> ids_;       // by KMID
};

void carryAccounts(CarryContext& ctx, int year, CarryOutcome& outcome)
{
    db::Connection& c = ctx.numbering.connection;
    AccountLines lines;
    {
        RowSet accounts(c);
        // The order by ID matters: a parent such as "12" sorts ahead of its own "12,0003", and the
        // search for the parent below sees only lines already appended.
        LoadAccountOpeningBalances(accounts, QStringLiteral("select * from BM_KM order by ID"), QStringLiteral("fc"),
                                   QString::number(year));
        for (int i = 0; i < accounts.count(); ++i) {
            AccountLine line;
            line.kmid = accounts.value(i, "ID").toString();
            line.kmbm = accounts.value(i, "BM").toString();
            line.kmmc = accounts.value(i, "MC").toString();
            line.fx = accounts.value(i, "FX").toString();
            line.fl = accounts.value(i, "FL").toString();
            // The three flags are tested in turn and a later one replaces an earlier: an account
            // with both FZ_DW and FZ_YG set ends with YGBM.
            if (isSet(accounts.value(i, "FZ_DW")))
                line.auxiliary = QStringLiteral("DWBM");
            if (isSet(accounts.value(i, "FZ_BM")))
                line.auxiliary = QStringLiteral("BMBM");
            if (isSet(accounts.value(i, "FZ_YG")))
                line.auxiliary = QStringLiteral("YGBM");
            // For KMID "12,0003" the comma is at position 2, so the parent is "12" and the item
            // "0003". If the line has no flag of its own and the parent has DWBM, "0003" is stored
            // in DWBM.
            if (const qsizetype comma = line.kmid.indexOf(QLatin1Char(',')); comma >= 0) {
                // An auxiliary opening line: its item is the code after the comma, in the column
                // of its own flag, else of its parent's.
                QString column = line.auxiliary;
                if (column.isEmpty())
                    if (const int parent = lines.findId(line.kmid.left(comma)); parent >= 0)
                        column = lines[parent].auxiliary;
                if (!column.isEmpty())
                    line.items.insert(column, line.kmid.mid(comma + 1));
                // Once the item is stored, the line must not itself ask for further auxiliary
                // lines.
                line.auxiliary.clear();
            }
            // The opening balance goes to the account's normal side: 500 on a "借" account starts
            // as debit 500, on any other as credit 500.
            const double balance = accounts.value(i, "YE").toDouble();
            (line.fx == QStringLiteral("借") ? line.debit : line.credit).add(balance);
            lines.append(std::move(line));
        }
    }
    // An empty chart still gets its (empty) document: the clearing looks for it.

    db::Query q(c, QStringLiteral("select M.KM1BM,M.KM2BM,M.KM3BM,M.KMQC,M.DWBM,M.BMBM,M.YGBM,sum(M.JFJE) as JFJE,"
                                  "sum(M.DFJE) as DFJE from JZPZ_ZB Z,JZPZ_MX M,BM_KM B "
                                  "where Z.ID=M.ID and M.KM1BM=B.BM and Z.RQ>=:from and Z.RQ<:to and Z.SH=:t "
                                  "group by M.KM1BM,M.KM2BM,M.KM3BM,M.KMQC,M.DWBM,M.BMBM,M.YGBM "
                                  "order by M.KM1BM,M.KM2BM,M.KM3BM,M.KMQC,M.DWBM,M.BMBM,M.YGBM"));
    // Approved vouchers of the year are read as sums per combination of codes and name. The same
    // account comes back in many rows, so the loop has to add to its line and never set it.
    q.bind(QStringLiteral("from"), yearStart(year))
        .bind(QStringLiteral("to"), yearStart(year + 1))
        .bind(QStringLiteral("t"), QStringLiteral("T"))
        .exec();
    const auto text = [&](const QString& column) { return q.value(column).toString().trimmed(); };
    while (q.next()) {
        const double jf = q.value(QStringLiteral("JFJE")).toDouble();
        const double df = q.value(QStringLiteral("DFJE")).toDouble();
        // Posts the current row to one line, on both sides; the net is formed at writing time.
        const auto add = [&](int i) {
            lines[i].debit.add(jf);
            lines[i].credit.add(df);
        };
        // An auxiliary line under the remembered parent: parent KMID + "," + the code.
        const auto auxiliaryLine = [&](int parent, const QString& code, const QString& indent, const QString& column) {
            // Everything needed from the parent is copied into a separate line before the append,
            // which may move the list's storage.
            AccountLine line;
            line.fx = lines[parent].fx;
            line.fl = lines[parent].fl;
            line.kmid = lines[parent].kmid + QLatin1Char(',') + code;
            line.kmbm = code;
            // The indent counts towards the 50 characters: with two spaces, 48 of KMQC remain,
            // with four spaces 46.
            line.kmmc = (indent + text(QStringLiteral("KMQC"))).left(50);  // KMMC's width
            line.debit.add(jf);
            line.credit.add(df);
            line.items.insert(column, text(column));
            return lines.append(std::move(line));
        };
        // The auxiliary line of the code under the parent, made when the account list has none.
        const auto addAuxiliary = [&](int parent, const QString& code, const QString& indent, const QString& column) {
            // Rows that differ only in KMQC lead to the same KMID and so to one line, which keeps
            // the name of the first. Without this search the document would hold the item twice.
            if (const int i = lines.findId(lines[parent].kmid + QLatin1Char(',') + code); i >= 0)
                add(i);
            else
                auxiliaryLine(parent, code, indent, column);
        };
        const QString km1 = text(QStringLiteral("KM1BM"));
        const QString km2 = text(QStringLiteral("KM2BM"));
        const QString km3 = text(QStringLiteral("KM3BM"));
        // a1 and a2 hold the auxiliary column of the first and second account, and parent the last
        // account found. Together they decide whether the next code is an item under that account
        // or an account of its own.
        QString a1, a2;
        int parent = -1;
        // The account class (a one-character line), unless the account is that line itself.
        if (km1.size() > 1)
            if (const int i = lines.find(km1.left(1)); i >= 0)
                add(i);
        if (const int i = lines.find(km1); i >= 0) {
            add(i);
            a1 = lines[i].auxiliary;
            parent = i;
        }
        if (!km2.isEmpty()) {
            // If the first account has an auxiliary item, the second code is that item: account
            // "1122" with KMID "12" and DWBM set, and KM2BM "0003", posts to "12,0003". Otherwise
            // KM2BM is looked up as an account and becomes the parent for the third code.
            if (!a1.isEmpty() && parent >= 0) {
                addAuxiliary(parent, km2, QStringLiteral("  "), a1);
            } else if (const int i = lines.find(km2); i >= 0) {
                add(i);
                a2 = lines[i].auxiliary;
                parent = i;
            }
        }
        if (!km3.isEmpty()) {
            // The third code follows the same rule one level down. When the first account had the
            // auxiliary item, a1 is set and a2 empty, so neither branch applies and KM3BM is left
            // unposted.
            if (!a2.isEmpty() && parent >= 0) {
                addAuxiliary(parent, km3, QStringLiteral("    "), a2);
            } else if (a1.isEmpty()) {
                if (const int i = lines.find(km3); i >= 0)
                    add(i);
            }
        }
    }

    NewDocument doc(ctx, QStringLiteral("QCKMD"), db::Name("QCKMD_ZB"), db::Name("QCKMD_MX"), year, kCarrySummary);
    for (AccountLine& line : lines.all()) {
        const int row = doc.addLine();
        RowSet& out = doc.lines();
        out.setValue(row, "KMID", line.kmid);
        out.setValue(row, "KMBM", line.kmbm);
        out.setValue(row, "KMMC", line.kmmc);
        out.setValue(row, "FX", line.fx);
        out.setValue(row, "FL", line.fl);
        for (auto it = line.items.cbegin(); it != line.items.cend(); ++it)
            out.setValue(row, it.key(), it.value());
        FixedSum n(kAmountScale);
        // For a "借" account, debit 1000 and credit 300 give a balance of 700 in NC_JF and YE_JF.
        // For the others the sign is turned: debit 300 and credit 1000 give -700 here and 700 in
        // NC_DF and YE_DF.
        n.add(line.debit.value()).subtract(line.credit.value());
        if (line.fx == QStringLiteral("借")) {
            out.setValue(row, "NC_JF", n.value());
            out.setValue(row, "YE_JF", n.value());
        } else {
            out.setValue(row, "NC_DF", RoundToScale(kAmountScale, -n.value()));
            out.setValue(row, "YE_DF", RoundToScale(kAmountScale, -n.value()));
        }
    }
    doc.write(outcome);
}

// The document headers whose open amounts the receivables and payables document carries.
struct OpenItemSource {
    const char* kind;
    db::Name table;
    // Written to DJLX, the document type of the carried line.
    const char* djlx;
    // Written to KXLX, the kind of money owed. Returns take the side opposite to their original: a
    // purchase receipt is a payable, a purchase return a receivable.
    const char* kxlx;
    db::Name dueDate;  // empty: JSQZ stays empty
    bool advancesOnly;  // only documents with BJ "T"
};
const OpenItemSource kOpenItemSources[] = {
    {"DHD", db::Name("DHD_ZB"), "采购订单", "预付账款", {}, false},
    {"RKD", db::Name("RKD_ZB"), "采购入库单", "应付账款", db::Name("FKQZ"), false},
    {"THD", db::Name("THD_ZB"), "采购退货单", "应收账款", db::Name("SKQZ"), false},
    {"XDD", db::Name("XDD_ZB"), "销售订货单", "预收账款", {}, false},
    {"XSD", db::Name("XSD_ZB"), "销售出库单", "应收账款", db::Name("SKQZ"), false},
    {"XTD", db::Name("XTD_ZB"), "销售退货单", "应付账款", db::Name("FKQZ"), false},
    {"SKD", db::Name("SKD_ZB"), "收款单", "预收账款", {}, true},
    {"FKD", db::Name("FKD_ZB"), "付款单", "预付账款", {}, true},
    {"SRD", db::Name("SRD_ZB"), "收入单", "应收账款", {}, false},
    {"ZCD", db::Name("ZCD_ZB"), "支出单", "应付账款", {}, false},
};

// The order is part of the contract, as carryOpenItems binds the entries by position. The texts
// have to match the kinds in carryMembers, or member values would be carried twice, here and
// there.
const QStringList& memberKinds()
{
    static const QStringList kinds{QStringLiteral("累计消费"), QStringLiteral("会员充值"), QStringLiteral("会员积分")};
    return kinds;
}

void carryOpenItems(CarryContext& ctx, int year, CarryOutcome& outcome)
{
    db::Connection& c = ctx.numbering.connection;
    const db::Dialect& d = c.dialect();
    // Created before anything is read, so the section leaves a document even when nothing is open.
    // uncarriedSections relies on that.
    NewDocument doc(ctx, QStringLiteral("QCWLD"), db::Name("QCWLD_ZB"), db::Name("QCWLD_MX"), year, kOpenItemsSummary);
    for (const OpenItemSource& s : kOpenItemSources) {
        // The due date has a different name in each table, FKQZ or SKQZ, and is given the alias
        // JSQZ so that the loop can read it alike; sources without one leave the column out of the
        // query.
        db::Query q(c, QStringLiteral("select ID,RQ,DWBM,DWMC,BMBM,BMMC,JBRMC,ZDR,SHR,ZY,BZ,WJS") +
                           (s.dueDate.isEmpty() ? QString() : QStringLiteral(",") + s.dueDate.sql(d) + QStringLiteral(" as JSQZ")) +
                           QStringLiteral(" from ") + s.table.sql(d) +
                           QStringLiteral(" where RQ>=:from and RQ<:to and WJS<>:zero") +
                           (s.advancesOnly ? QStringLiteral(" and BJ=:t") : QString()) +
                           QStringLiteral(" and SH=:t order by ID"));
        q.bind(QStringLiteral("from"), yearStart(year))
            .bind(QStringLiteral("to"), yearStart(year + 1))
            .bind(QStringLiteral("zero"), 0)
            .bind(QStringLiteral("t"), QStringLiteral("T"))
            .exec();
        while (q.next()) {
            const int row = doc.addLine();
            RowSet& out = doc.lines();
            out.setValue(row, "DJLX", QString::fromUtf8(s.djlx));
            out.setValue(row, "DJID", q.value(QStringLiteral("ID")));
            out.setValue(row, "DJRQ", q.value(QStringLiteral("RQ")));
            out.setValue(row, "KXLX", QString::fromUtf8(s.kxlx));
            if (!s.dueDate.isEmpty())
                out.setValue(row, "JSQZ", q.value(QStringLiteral("JSQZ")));
            // The amount still open becomes the original amount of the new item: with 400 of 1000
            // unsettled, the new year starts with YJS 400 and WJS 400.
            out.setValue(row, "YJS", q.value(QStringLiteral("WJS")));
            out.setValue(row, "WJS", q.value(QStringLiteral("WJS")));
            for (const char* column : {"DWBM", "DWMC", "BMBM", "BMMC", "JBRMC", "ZDR", "SHR", "ZY", "BZ"})
                out.setValue(row, QLatin1String(column), q.value(QLatin1String(column)));
        }
    }
    // The year's own opening items still open, except the member values the member section carries.
    db::Query q(c, QStringLiteral("select * from QCWLD_MX where WJS<>:zero and KXLX<>:k1 and KXLX<>:k2 and KXLX<>:k3 "
                                  "and ID in (select ID from QCWLD_ZB where RQ>=:from and RQ<:to and SH=:t) "
                                  "order by ID, XH"));
    // The upper date limit also keeps out the document being written: its header, dated 1 January
    // of the next year, is already in QCWLD_ZB and some of its lines may be in QCWLD_MX.
    q.bind(QStringLiteral("zero"), 0)
        .bind(QStringLiteral("k1"), memberKinds()[0])
        .bind(QStringLiteral("k2"), memberKinds()[1])
        .bind(QStringLiteral("k3"), memberKinds()[2])
        .bind(QStringLiteral("from"), yearStart(year))
        .bind(QStringLiteral("to"), yearStart(year + 1))
        .bind(QStringLiteral("t"), QStringLiteral("T"))
        .exec();
    // Columns that are not taken over from the old line: ID, XH and NB come from addLine, YJS is
    // set anew below, and the settled amount EJS belongs to the old year.
    static const QSet<QString> kOwn{QStringLiteral("ID"), QStringLiteral("XH"), QStringLiteral("NB"), QStringLiteral("YJS"),
                                    QStringLiteral("EJS")};
    while (q.next()) {
        const int row = doc.addLine();
        RowSet& out = doc.lines();
        const db::Record r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            const QString column = r.fieldName(i).toUpper();
            // Copies by name whatever both sides have, so a column added to QCWLD_MX is carried
            // without a change here.
            if (!kOwn.contains(column) && out.columnIndex(column) >= 0)
                out.setValue(row, column, r.value(i));
        }
        // An opening item of 1000 with 400 still open goes on as YJS 400; its WJS of 400 came over
        // with the copied columns.
        out.setValue(row, "YJS", r.value(QStringLiteral("WJS")));
    }
    doc.write(outcome);
}

void carryMembers(CarryContext& ctx, int year, CarryOutcome& outcome)
{
    db::Connection& c = ctx.numbering.connection;
    struct MemberDocument {
        const char* kind;
        const char* balance;  // above 0: the partner is listed
        // Source columns for the original and the settled amount; null where the kind has none,
        // and the target column is then not set.
        const char* yjs;
        const char* ejs;
    };
    // A partner with CARD_CZ 500, CARD_XF 120 and CARD_YE 380 gets a "会员充值" line with YJS 500, EJS
    // 120 and WJS 380. The LJXF kind has a balance alone.
    static const MemberDocument kDocuments[] = {
        {"累计消费", "LJXF", nullptr, nullptr},
        {"会员充值", "CARD_YE", "CARD_CZ", "CARD_XF"},
        {"会员积分", "SYJF", "LJJF", "DXJF"},
    };
    for (const MemberDocument& m : kDocuments) {
        const QString kind = QString::fromUtf8(m.kind);
        // One document per kind, created before its partners are read: even a kind without any
        // partner leaves its document, and the clearing asks for all three.
        NewDocument doc(ctx, QStringLiteral("QCWLD"), db::Name("QCWLD_ZB"), db::Name("QCWLD_MX"), year,
                        kCarrySummary + QLatin1Char('-') + kind);
        // Column names from the table above only.
        db::Query q(c, QStringLiteral("select BM,MC,LJXF,CARD_CZ,CARD_XF,CARD_YE,LJJF,DXJF,SYJF from BM_WLDW where ") +
                           QLatin1String(m.balance) + QStringLiteral(">:zero and QY_FLAG=:t order by BM"));
        q.bind(QStringLiteral("zero"), 0).bind(QStringLiteral("t"), QStringLiteral("T")).exec();
        while (q.next()) {
            const int row = doc.addLine();
            RowSet& out = doc.lines();
            out.setValue(row, "DWBM", q.value(QStringLiteral("BM")));
            out.setValue(row, "DWMC", q.value(QStringLiteral("MC")));
            out.setValue(row, "KXLX", kind);
            if (m.yjs)
                out.setValue(row, "YJS", q.value(QLatin1String(m.yjs)));
            if (m.ejs)
                out.setValue(row, "EJS", q.value(QLatin1String(m.ejs)));
            out.setValue(row, "WJS", q.value(QLatin1String(m.balance)));
        }
        doc.write(outcome);
    }
}

// Carrying 2024 sets QYND to 2025 and both month columns to 1. The values are fixed by the year
// and not counted up, so running the period section twice gives the same result.
void resetPeriod(db::Connection& c, int year)
{
    const int changed = db::exec(c, QStringLiteral("update GG_XTBL set QYND=:year, QYYF=:month, DQYF=:month"),
                                 {{"year", year + 1}, {"month", 1}});
    // Without an options row there is no period to move. The exception leaves CarryForward before
    // its commit, so the sections run before it do not take effect either.
    if (changed < 1)
        throw PostingError(QStringLiteral("帐套选项不存在，不能重置会计期间！"));
}

void afterSection(const QString& section)
{
    if (sectionHook())
        sectionHook()(section);
}

// Header and line table of each kind of opening document. PlanClearing and ClearCarriedYear both
// walk this list, and isOpeningTable keeps the same tables out of the general rule.
const QList<QPair<QString, QString>>& openingTables()
{
    static const QList<QPair<QString, QString>> tables{
        {QStringLiteral("QCKCD_ZB"), QStringLiteral("QCKCD_MX")},
        {QStringLiteral("QCKMD_ZB"), QStringLiteral("QCKMD_MX")},
        {QStringLiteral("QCWLD_ZB"), QStringLiteral("QCWLD_MX")},
    };
    return tables;
}

bool isPrepaid(const QString& table)
{
    return table.compare(QLatin1String("FSD_ZB"), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String("FSD_MX"), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String("FSD_JS"), Qt::CaseInsensitive) == 0;
}

bool isOpeningTable(const QString& table)
{
    for (const auto& [header, lines] : openingTables())
        if (table.compare(header, Qt::CaseInsensitive) == 0 || table.compare(lines, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The condition of the rows the clearing removes from an IsEnd table: prepaid expenses with a line
// still to amortise stay.
QString clearedRows(const QString& table)
{
    // The test is per document: an expense with one line at WTX 0 and one at 300 stays whole in
    // all three FSD tables. Deleting by it never removes a line with WTX above 0, so the tables
    // can be cleared in any order. An empty result means every row goes.
    return isPrepaid(table) ? QStringLiteral(" where ID not in (select ID from FSD_MX where WTX>:zero)") : QString();
}

}  // namespace

// Returns an empty text and sets the year when the input is good; otherwise returns the message to
// show and leaves the year at 0. The pointer must not be null.
QString ReadYear(const QString& text, int* year)
{
    *year = 0;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("请先填写[结转数据所属年度]!");
    bool ok = false;
    const int y = t.toInt(&ok);
    // The upper limit is 9998 because the carry and the clearing also work with year + 1, which
    // then stays within four digits.
    if (!ok || y < 1900 || y > 9998)
        return QStringLiteral("[结转数据所属年度]不是有效的年度!");
    *year = y;
    return {};
}

// Returns the first reason against the carry, or an empty text. The checks go from unapproved to
// unbooked to already carried, so a user who approves the documents may next be told of missing
// vouchers.
QString CarryRefusal(db::Connection& c, int year, const QString& mode, bool booksEnabled)
{
    // Moving the period writes no documents, so it neither needs approved ones nor can it be
    // doubled.
    if (mode == kPeriod)
        return {};
    const QStringList unapproved = unapprovedDocuments(c, year);
    if (!unapproved.isEmpty())
        return QStringLiteral("%1年还有未审核的单据，不能结转：\n").arg(year) + unapproved.join(u'\n');
    if (booksEnabled) {
        const QStringList unbooked = unbookedDocuments(c, year);
        if (!unbooked.isEmpty())
            return QStringLiteral("%1年还有未记帐的单据，不能结转：\n").arg(year) + unbooked.join(u'\n');
    }
    QStringList carried;
    // A single document of a section that would run is enough to refuse. After the stock was
    // carried alone, kAll is refused for that year, while the accounts can still be carried by
    // themselves.
    for (const CarriedSection& s : carriedSections())
        if (runs(mode, s.section) && carriedDocuments(c, s, year) > 0)
            carried << s.caption;
    if (!carried.isEmpty())
        return QStringLiteral("%1年已经结转过(%2)，不能再次结转！").arg(year).arg(carried.join(QStringLiteral("、")));
    return {};
}

CarryOutcome CarryForward(CarryContext& ctx, int year, const QString& mode)
{
    // An unknown mode would match no section and end as a carry that did nothing, so it is
    // rejected before the transaction opens.
    if (!QStringList{kAll, kStock, kAccounts, kOpenItems, kMembers, kPeriod}.contains(mode))
        throw std::invalid_argument("unknown carry mode: " + mode.toStdString());
    db::Connection& c = ctx.numbering.connection;
    CarryOutcome outcome;
    // Opened ahead of the checks so that they and the writing belong to one transaction. Any
    // exception, also one from the section hook, skips the commit at the end.
    db::Transaction t(c);
    const QString refusal = CarryRefusal(c, year, mode, ctx.booksEnabled);
    if (!refusal.isEmpty())
        throw Refused(refusal);
    if (runs(mode, kStock)) {
        carryStock(ctx, year, outcome);
        afterSection(kStock);
    }
    if (runs(mode, kAccounts)) {
        carryAccounts(ctx, year, outcome);
        afterSection(kAccounts);
    }
    if (runs(mode, kOpenItems)) {
        carryOpenItems(ctx, year, outcome);
        afterSection(kOpenItems);
    }
    if (runs(mode, kMembers)) {
        carryMembers(ctx, year, outcome);
        afterSection(kMembers);
    }
    // Runs last, after the opening documents have been written for the new year.
    if (runs(mode, kPeriod)) {
        resetPeriod(c, year);
        afterSection(kPeriod);
    }
    t.commit();
    return outcome;
}

void SetSectionHookForTests(std::function<void(const QString& section)> hook) { sectionHook() = std::move(hook); }

// Zero or a negative number restores the normal 2000.
void SetLinesPerWriteForTests(int lines) { linesPerWrite() = lines > 0 ? lines : 2000; }

// Changes nothing: it counts the rows a clearing would delete and states in refusal why it may not
// run. The counts are filled even when it is refused.
ClearingPlan PlanClearing(db::Connection& c, int year)
{
    ClearingPlan plan;
    plan.year = year;
    const db::Dialect& d = c.dialect();
    const QDateTime cutOff = yearStart(year + 1);
    const QStringList built = c.tables();

    QList<std::pair<QString, QString>> listed;
    {
        db::Query q(c, QStringLiteral("select TableName, DisplayName from GG_TB_ZB where IsEnd=:t order by ID"));
        q.bind(QStringLiteral("t"), QStringLiteral("T")).exec();
        while (q.next())
            listed.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    }
    for (const auto& [name, caption] : listed) {
        // The openings have their own rule below: the new year's stay.
        if (isOpeningTable(name))
            continue;
        const auto table = builtTable(c, built, name);
        if (!table)
            continue;
        // Carries the catalogued table name, which ClearCarriedYear resolves again before
        // deleting.
        ClearedTable t{table->text(), caption};
        const QString where = clearedRows(t.table);
        // The parameter is bound only when the condition mentions it; for the other tables the
        // statement has no :zero.
        const Params zero = where.isEmpty() ? Params{} : Params{{"zero", 0}};
        t.rows = count(c, QStringLiteral("select count(*) from ") + table->sql(d) + where, zero);
        // newYear is the part of rows dated from 1 January of the next year on. The clearing
        // removes these too, and ClearingQuestion tells the user so. A table without RQ cannot be
        // split this way.
        if (t.rows > 0 && hasColumns(c, t.table, {QStringLiteral("RQ")}))
            t.newYear = count(c,
                              QStringLiteral("select count(*) from ") + table->sql(d) +
                                  (where.isEmpty() ? QStringLiteral(" where ") : where + QStringLiteral(" and ")) +
                                  QStringLiteral("RQ>=:cut"),
                              zero + Params{{"cut", cutOff}});
        plan.tables.append(t);
    }
    for (const auto& [header, lines] : openingTables()) {
        // Unlike the listed tables, the opening tables are resolved without builtTable, so a
        // failed lookup stops the plan with an exception and is not skipped.
        const db::Name h = db::Name::table(c, header);
        const db::Name l = db::Name::table(c, lines);
        const int documents = count(c, QStringLiteral("select count(*) from ") + h.sql(d) + QStringLiteral(" where RQ<:cut"),
                                    {{"cut", cutOff}});
        const int rows = count(c,
                               QStringLiteral("select count(*) from ") + l.sql(d) + QStringLiteral(" where ID in (select ID from ") +
                                   h.sql(d) + QStringLiteral(" where RQ<:cut)"),
                               {{"cut", cutOff}});
        // Lines are listed before their header, in the order in which they are deleted.
        plan.openings.append({l.text(), {}, rows, 0});
        plan.openings.append({h.text(), {}, documents, 0});
    }

    bool carried = false;
    // Separates a year never carried from one carried in part, so that the message can name the
    // captions still missing.
    for (const CarriedSection& s : carriedSections())
        carried = carried || carriedDocuments(c, s, year) > 0;
    const QStringList missing = uncarriedSections(c, year);
    if (!carried)
        plan.refusal = QStringLiteral("%1年还没有结转，不能清理帐套！").arg(year);
    else if (!missing.isEmpty())
        plan.refusal = QStringLiteral("%1年还没有结转完(%2)，不能清理帐套！").arg(year).arg(missing.join(QStringLiteral("、")));
    else if (count(c, QStringLiteral("select count(*) from GG_LOG_BF where BF_TIME>=:cut"), {{"cut", cutOff}}) == 0)
        plan.refusal = QStringLiteral("清理前请先备份帐套：%1年1月1日以后还没有备份记录！").arg(year + 1);
    return plan;
}

// Builds the text the user confirms. Tables with nothing to delete are left out, and with nothing
// at all to delete just the question remains.
QString ClearingQuestion(const ClearingPlan& plan)
{
    QString text = QStringLiteral("为确保数据安全，在清理%1年数据前，请您确认已经结转成功，继续吗？").arg(plan.year);
    QStringList going;
    for (const ClearedTable& t : plan.tables) {
        if (t.rows == 0)
            continue;
        QString line = QStringLiteral("%1 %2：%3行").arg(t.table, t.caption).arg(t.rows);
        if (t.newYear > 0)
            line += QStringLiteral("(其中%1行是%2年的)").arg(t.newYear).arg(plan.year + 1);
        going << line;
    }
    for (const ClearedTable& t : plan.openings)
        if (t.rows > 0)
            going << QStringLiteral("%1 %2年以前的期初单据：%3行").arg(t.table).arg(plan.year + 1).arg(t.rows);
    if (!going.isEmpty())
        text += QStringLiteral("\n\n将删除：\n") + going.join(u'\n');
    return text;
}

void ClearCarriedYear(db::Connection& c, int year)
{
    const db::Dialect& d = c.dialect();
    db::Transaction t(c);
    // Planned anew inside the transaction, since documents or backups may have changed after the
    // user saw the question. A refusal throws before the first delete.
    const ClearingPlan plan = PlanClearing(c, year);
    if (!plan.refusal.isEmpty())
        throw Refused(plan.refusal);
    for (const ClearedTable& table : plan.tables) {
        const db::Name name = db::Name::table(c, table.table);
        // The same condition as in the plan, so what is deleted is what was counted.
        const QString where = clearedRows(table.table);
        db::exec(c, QStringLiteral("delete from ") + name.sql(d) + where, where.isEmpty() ? Params{} : Params{{"zero", 0}});
    }
    const QDateTime cutOff = yearStart(year + 1);
    for (const auto& [header, lines] : openingTables()) {
        const db::Name h = db::Name::table(c, header);
        const db::Name l = db::Name::table(c, lines);
        // Lines go first because their condition looks up the headers; with the headers deleted,
        // the lines of the old openings would no longer be found and would stay behind. The
        // openings dated 1 January of the new year fail RQ<:cut and remain.
        db::exec(c,
                 QStringLiteral("delete from ") + l.sql(d) + QStringLiteral(" where ID in (select ID from ") + h.sql(d) +
                     QStringLiteral(" where RQ<:cut)"),
                 {{"cut", cutOff}});
        db::exec(c, QStringLiteral("delete from ") + h.sql(d) + QStringLiteral(" where RQ<:cut"), {{"cut", cutOff}});
    }
    t.commit();
}

}  // namespace yearend
