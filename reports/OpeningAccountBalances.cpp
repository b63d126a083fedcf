/*
 * Keeps the lines of an opening balance document consistent, from the chart of accounts up to the
 * balance test. Lines form a tree: KMID is a line's key and FL names its parent's key. Lines come
 * from the chart or, below an account, from the partner and stock extractions. After a typed
 * column changes, RollUp recomputes that line and carries the column up through its parents, and
 * TestBalance then reads only the three top lines. Sorting moves rows, so a row index taken before
 * SortLines must be looked up again with FindLine.
 */
#include "OpeningAccountBalances.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"

#include <QSet>

#include <cmath>
#include <map>
#include <optional>

namespace reports {

namespace {

const QString kKind = QStringLiteral("QCKMD");
// The value of FX that marks a debit account; any other value, an empty one too, is treated as
// credit.
const QString kDebit = QStringLiteral("借");

// Trimming lets keys padded with blanks compare equal. It also strips the indentation from KMMC,
// so messages name an account without leading blanks.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A zero is stored empty.
QVariant amount(double value) { return value == 0 ? QVariant() : QVariant(value); }

// Writes a cell only if it really changes. Null and 0 count as different, so a stored 0 is
// replaced by empty, while 12.5 over 12.5 is left alone.
void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    const QVariant current = lines.value(row, column);
    if (current.isNull() != value.isNull() || (!value.isNull() && current.toDouble() != value.toDouble()))
        lines.setValue(row, column, value);
}

DocumentKindDecl declaration()
{
    DocumentKindDecl k;
    k.K = kKind;
    k.caption = QStringLiteral("期初会计科目余额单");
    k.headerTable = db::Name("QCKMD_ZB");
    k.linesTable = db::Name("QCKMD_MX");
    k.partnerLabel.clear();
    k.departmentLabel.clear();
    k.lineKey = db::Name("KMID");
    k.lineNumber = db::Name("KMID");
    // KMID is an account key that FL and FindLine refer to, not a running number; renumbering
    // would cut the links between lines and parents.
    k.renumberLines = false;
    k.linesRequired = false;
    k.positiveQuantity = false;
    k.recheckState = true;
    k.unapprovalRules = {NotCarriedOpeningRule()};
    k.saveBeforeApproveRight = true;
    k.printTotal = QString();
    // The last flag is true for exactly the four columns of TypedAmountColumns. The YE pair is
    // false there, being derived by RecomputeOpeningBalance.
    k.columns = {
        {"KMBM", "科目编码", true, false},     {"KMMC", "科目名称", true, false},
        {"NC_JF", "本年年初|借方", true, true}, {"NC_DF", "本年年初|贷方", true, true},
        {"LJ_JF", "本年累计|借方", true, true}, {"LJ_DF", "本年累计|贷方", true, true},
        {"YE_JF", "期初余额|借方", true, false}, {"YE_DF", "期初余额|贷方", true, false},
    };
    k.costColumns.clear();
    k.windowClass = QStringLiteral("TFormQC_KMD");
    return k;
}

// An account of the chart as the extraction reads it.
struct Account {
    QString ID, BM, FX;
    // Depth in the chart; an added sub-line is indented one step deeper than this.
    int CC = 0;
    bool keepsItems = false;  // FZ_DW or FZ_BM "T"
};

std::optional<Account> accountOf(db::Connection& c, const QString& code, const char* flag)
{
    // A column name cannot be bound as a parameter, so the flag is put into the text; the callers
    // pass the fixed names FZ_DW and FZ_BM. The code itself is bound.
    db::Query q(c, QStringLiteral("select ID, BM, FX, CC, %1 from BM_KM where BM=:bm").arg(QLatin1String(flag)));
    q.bind(QStringLiteral("bm"), code).exec();
    // An empty code means the role named no account, so it gives nullopt whatever the query finds.
    if (code.isEmpty() || !q.next())
        return std::nullopt;
    return Account{text(q.value(0)), text(q.value(1)), text(q.value(2)), q.value(3).toInt(),
                   text(q.value(4)) == QLatin1String("T")};
}

// One figure per partner or department, exact.
struct Figure {
    QString code, name;
    FixedSum sum{kAmountScale};
};

// The sub-lines of the account for the figures: overwritten when there, added when the account
// keeps them; then the column rolled up from the last line touched. The account's line.
int takeFigures(RowSet& lines, const QString& id, const Account& account, const std::vector<Figure>& figures,
                const QString& column, const char* itemColumn, bool debitRule, int current, QWidget* owner)
{
    // Remembers the last sub-line written. One roll-up from it is enough, because RollUp sums all
    // lines with the same parent, not just the one it starts from.
    int touched = -1;
    for (const Figure& f : figures) {
        // The key puts the partner or department under the account: ID "X", BM "113" and code "07"
        // give "X,11307". A repeated extraction finds the same key and overwrites instead of
        // adding a second line.
        const QString key = account.ID + u',' + account.BM + f.code;
        int row = FindLine(lines, key);
        if (row < 0) {
            if (!account.keepsItems)
                continue;
            row = lines.Append();
            lines.setValue(row, QStringLiteral("ID"), id);
            lines.setValue(row, QStringLiteral("KMID"), key);
            lines.setValue(row, QStringLiteral("KMBM"), account.BM + f.code);
            // One level below the account: CC 1 gives eight blanks before the name.
            lines.setValue(row, QStringLiteral("KMMC"), QString(4 * (account.CC + 1), u' ') + f.name);
            lines.setValue(row, QString::fromLatin1(itemColumn), f.code);
            // RollUp later recomputes the line by its FX, without the debit rule. Storing the
            // debit mark here makes that second pass put the balance on the same side.
            lines.setValue(row, QStringLiteral("FX"), debitRule ? kDebit : account.FX);
            lines.setValue(row, QStringLiteral("FL"), account.ID);
        }
        put(lines, row, QStringLiteral("YE_JF"), QVariant());
        put(lines, row, QStringLiteral("YE_DF"), QVariant());
        put(lines, row, column, amount(RoundAmountChecked(owner, text(lines.value(row, QStringLiteral("KMMC"))) + u'-' +
                                                                  AmountLabel(column),
                                                          f.sum.value())));
        RecomputeOpeningBalance(lines, row, owner, debitRule);
        touched = row;
    }
    // With no figure taken, the line the user stood on is recomputed instead, provided its index
    // is still within the lines.
    if (touched < 0 && current >= 0 && current < lines.count())
        touched = current;
    if (touched >= 0)
        RollUp(lines, touched, column, owner);
    // Sorting waits until the roll-up is done because 'touched' is a row index that sorting would
    // invalidate. The account's line is searched for afterwards for the same reason.
    SortLines(lines);
    return FindLine(lines, account.ID);
}

// Used as a half-open range: for 2024 it runs from 2024-01-01 00:00 up to but not including
// 2025-01-01 00:00, so a document of 31 December at 15:00 still counts.
QDateTime yearStart(int year) { return QDateTime(QDate(year, 1, 1), QTime(0, 0)); }

}  // namespace

const DocumentKindDecl& OpeningAccountKind()
{
    // The static makes registration happen once, on the first call; later calls return the same
    // declaration.
    static const DocumentKindDecl& k = DocumentKinds::Register(declaration());
    return k;
}

void UseOpeningAccountRules(DocKind& kind)
{
    // The roll-up is the window's, per typed column; there are no header totals.
    kind.totals = [](GoodsDocument&, int, QWidget*) {};
    kind.lineCalculation = [](GoodsDocument&, int, const QString&, QWidget*) {};
}

const QList<AmountColumn>& TypedAmountColumns()
{
    static const QList<AmountColumn> columns = {{"NC_JF", "本年年初(借方)"},
                                                {"NC_DF", "本年年初(贷方)"},
                                                {"LJ_JF", "本年累计(借方)"},
                                                {"LJ_DF", "本年累计(贷方)"}};
    return columns;
}

QString AmountLabel(const QString& column)
{
    // Column names are compared without regard to case. The YE columns are not in the list and
    // give an empty label.
    for (const AmountColumn& a : TypedAmountColumns())
        if (column.compare(QLatin1String(a.column), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(a.label);
    return {};
}

int AppendAccountLine(RowSet& lines, const QString& id, const QVariant& accountId, const QVariant& code,
                      const QVariant& name, const QVariant& parent, const QVariant& direction, int level)
{
    const int r = lines.Append();
    lines.setValue(r, QStringLiteral("ID"), id);
    lines.setValue(r, QStringLiteral("KMID"), accountId);
    lines.setValue(r, QStringLiteral("KMBM"), code);
    // Level 2 gives eight blanks, level 0 or a negative one none. The name is trimmed first so
    // that only this indentation remains; ExtractionCaption relies on it to tell top names from
    // deeper ones.
    lines.setValue(r, QStringLiteral("KMMC"), QString(4 * std::max(level, 0), u' ') + text(name));
    lines.setValue(r, QStringLiteral("FX"), direction);
    lines.setValue(r, QStringLiteral("FL"), parent);
    return r;
}

// Appends without looking for lines already there, so a second call on the same set would add each
// account again.
void FillLinesFromChart(db::Connection& c, RowSet& lines, const QString& id)
{
    db::Query q(c, QStringLiteral("select ID, BM, MC, FL, FX, CC from BM_KM where QY_FLAG=:qy order by ID"));
    q.bind(QStringLiteral("qy"), QStringLiteral("T")).exec();
    while (q.next())
        AppendAccountLine(lines, id, q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5).toInt());
}

int AppendChartAccount(db::Connection& c, RowSet& lines, const QString& id, const QString& accountId)
{
    db::Query q(c, QStringLiteral("select ID, BM, MC, FL, FX, CC from BM_KM where ID=:id"));
    q.bind(QStringLiteral("id"), accountId).exec();
    if (!q.next())
        return -1;
    AppendAccountLine(lines, id, q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5).toInt());
    // The new line is appended last and sorted into place, which may shift other rows. The
    // returned index is therefore found after the sort.
    SortLines(lines);
    return FindLine(lines, accountId);
}

bool HasChildAccounts(db::Connection& c, const QString& kmid)
{
    // One row is enough to know. Disabled accounts count as children too, since QY_FLAG is not
    // tested.
    db::Query q(c, QStringLiteral("select 1 from BM_KM where FL=:fl") + c.dialect().limit(1));
    q.bind(QStringLiteral("fl"), kmid).exec();
    return q.next();
}

// Only the stored key is trimmed, so the caller must pass a trimmed one. If a key occurs twice,
// the first line wins.
int FindLine(const RowSet& lines, const QString& kmid)
{
    for (int r = 0; r < lines.count(); ++r)
        if (text(lines.value(r, QStringLiteral("KMID"))).compare(kmid, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

void SortLines(RowSet& lines) { lines.Sort(QStringLiteral("KMID"), Qt::AscendingOrder); }

// The balance is taken in the account's own direction, and a negative one moves to the opposite
// column as a positive amount. Debit account: NC_JF 100, LJ_JF 50, LJ_DF 170 gives -20, so YE_DF
// is 20 and YE_JF is empty. Credit account: NC_DF 30, NC_JF 10 gives 20 in YE_DF. A zero balance
// empties both.
void RecomputeOpeningBalance(RowSet& lines, int row, QWidget* owner, bool debitRule)
{
    const auto n = [&](const char* column) { return lines.value(row, QLatin1String(column)).toDouble(); };
    const bool debit = debitRule || text(lines.value(row, QStringLiteral("FX"))) == kDebit;
    FixedSum b(kAmountScale);
    if (debit)
        b.add(n("NC_JF")).add(n("LJ_JF")).subtract(n("NC_DF")).subtract(n("LJ_DF"));
    else
        b.add(n("NC_DF")).add(n("LJ_DF")).subtract(n("NC_JF")).subtract(n("LJ_JF"));
    const double balance = b.value();
    const QString name = text(lines.value(row, QStringLiteral("KMMC")));
    double jf = 0, df = 0;
    if ((balance > 0) == debit && balance != 0)
        jf = RoundAmountChecked(owner, name + QStringLiteral("-期初余额(借方)"), std::abs(balance));
    else if (balance != 0)
        df = RoundAmountChecked(owner, name + QStringLiteral("-期初余额(贷方)"), std::abs(balance));
    put(lines, row, QStringLiteral("YE_JF"), amount(jf));
    put(lines, row, QStringLiteral("YE_DF"), amount(df));
}

void RollUp(RowSet& lines, int row, const QString& column, QWidget* owner)
{
    const QString label = AmountLabel(column);
    // Each line at most once: a chart whose parents loop cannot keep the walk going.
    QSet<int> seen;
    while (row >= 0 && !seen.contains(row)) {
        seen.insert(row);
        const QString parent = text(lines.value(row, QStringLiteral("FL")));
        RecomputeOpeningBalance(lines, row, owner);
        if (parent.isEmpty() || parent == QLatin1String("*"))
            return;
        // The parent's figure is summed anew rather than adjusted by a difference: children 40 and
        // 60, the second changed to 75, give 115. Whatever the parent held before is overwritten.
        FixedSum sum(kAmountScale);
        for (int r = 0; r < lines.count(); ++r)
            if (text(lines.value(r, QStringLiteral("FL"))).compare(parent, Qt::CaseInsensitive) == 0)
                sum += lines.value(r, column).toDouble();
        const int up = FindLine(lines, parent);
        // A parent that is not among the lines ends the walk.
        if (up < 0)
            return;
        const double total = sum.value();
        put(lines, up, column,
            amount(total == 0 ? 0
                              : RoundAmountChecked(owner, text(lines.value(up, QStringLiteral("KMMC"))) + u'-' + label, total)));
        // The next pass recomputes the parent's opening balance from the column just written, then
        // goes on to its own parent.
        row = up;
    }
}

// Compares after rounding to two places, not the raw double. The null owner stands for no window
// to attach a message to.
bool BalanceTest::balanced() const { return RoundChecked(nullptr, 2, QString(), difference) == 0; }

BalanceTest BalanceOf(double assets, double liabilities, double equity)
{
    BalanceTest t;
    t.assets = assets;
    t.liabilities = liabilities;
    t.equity = equity;
    // Assets 1000, liabilities 600 and equity 350 leave a difference of 50.
    t.difference = FixedSum(kAmountScale).add(assets).subtract(liabilities).subtract(equity).value();
    return t;
}

// Reads only the lines keyed 1, 2 and 3, whose amounts already contain their sub-accounts after a
// roll-up; adding deeper lines would count them twice. Assets are debit minus credit, the other
// two credit minus debit. A class without a line counts as 0.
BalanceTest TestBalance(const RowSet& lines)
{
    double side[3] = {0, 0, 0};
    for (int r = 0; r < lines.count(); ++r) {
        const QString key = text(lines.value(r, QStringLiteral("KMID")));
        const double jf = lines.value(r, QStringLiteral("YE_JF")).toDouble();
        const double df = lines.value(r, QStringLiteral("YE_DF")).toDouble();
        if (key == QLatin1String("1"))
            side[0] = FixedSum(kAmountScale).add(jf).subtract(df).value();
        else if (key == QLatin1String("2"))
            side[1] = FixedSum(kAmountScale).add(df).subtract(jf).value();
        else if (key == QLatin1String("3"))
            side[2] = FixedSum(kAmountScale).add(df).subtract(jf).value();
    }
    return BalanceOf(side[0], side[1], side[2]);
}

QString ExtractionCaption(const QString& storedName)
{
    // The stored name with its indentation: only a level-1 account's name stands within the roles.
    if (storedName.isEmpty() || !QStringLiteral("应收账款,应付账款,预收账款,预付账款,库存商品").contains(storedName))
        return {};
    // Stock comes from a different kind of document than the partner roles, so its caption names
    // that source.
    if (storedName == QStringLiteral("库存商品"))
        return QStringLiteral("从[期初商品库存单]中提取期初[") + storedName + u']';
    return QStringLiteral("从[期初往来余额单]中提取期初[") + storedName + u']';
}

// Sums WJS per partner over the matching documents and passes the results to takeFigures.
// 'accountName' has two uses: it finds the account through its code, and it is the KXLX value the
// document lines must carry.
int ExtractPartnerBalances(db::Connection& c, RowSet& lines, const QString& id, int year, const QString& accountName,
                           const QString& column, int current, QWidget* owner)
{
    const std::optional<Account> account = accountOf(c, GetAccountCodeByName(c, accountName), "FZ_DW");
    if (!account) {
        if (current >= 0 && current < lines.count())
            RollUp(lines, current, column, owner);
        return -1;
    }
    // Only the documents of the year: a carried-forward year would otherwise count twice.
    QString kinds = QStringLiteral("M.KXLX=:k0");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("k0"), accountName},
                                           {QStringLiteral("sh"), QStringLiteral("T")},
                                           {QStringLiteral("from"), yearStart(year)},
                                           {QStringLiteral("to"), yearStart(year + 1)}};
    // Prepayments have a second source kind. The two conditions are joined by "or", which is why
    // the statement puts them in brackets: otherwise the second would escape the approval and date
    // tests.
    if (accountName == QStringLiteral("预收账款")) {
        kinds += QStringLiteral(" or M.KXLX=:k1");
        params.append({QStringLiteral("k1"), QStringLiteral("会员充值")});
    }
    std::map<std::pair<QString, QString>, Figure> byPartner;
    db::Query q(c, QStringLiteral("select M.DWBM, M.DWMC, M.WJS from QCWLD_ZB Z, QCWLD_MX M where Z.ID=M.ID and Z.SH=:sh "
                                  "and Z.RQ>=:from and Z.RQ<:to and (") +
                       kinds + QStringLiteral(")"));
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    while (q.next()) {
        const QString code = text(q.value(0));
        Figure& f = byPartner[{code, text(q.value(1))}];
        f.code = code;
        f.name = text(q.value(1));
        f.sum += q.value(2).toDouble();
    }
    std::vector<Figure> figures;
    for (auto& [key, f] : byPartner)
        figures.push_back(f);
    // False leaves the side to the account's own FX, as partner accounts may be debit or credit.
    return takeFigures(lines, id, *account, figures, column, "DWBM", false, current, owner);
}

int ExtractStockBalances(db::Connection& c, RowSet& lines, const QString& id, int year, int current, QWidget* owner)
{
    // Stock goes into the year-start debit column, which is why there is no column parameter as in
    // the partner extraction.
    const QString column = QStringLiteral("NC_JF");
    const std::optional<Account> account = accountOf(c, GetAccountCodeByName(c, QStringLiteral("库存商品")), "FZ_BM");
    if (!account) {
        if (current >= 0 && current < lines.count())
            RollUp(lines, current, column, owner);
        return -1;
    }
    std::map<std::pair<QString, QString>, Figure> byDepartment;
    // The amounts come from the document headers, so no lines are joined; several documents of one
    // department add up to one figure.
    db::Query q(c, QStringLiteral("select BMBM, BMMC, ZJE from QCKCD_ZB where SH=:sh and RQ>=:from and RQ<:to"));
    q.bind(QStringLiteral("sh"), QStringLiteral("T"))
        .bind(QStringLiteral("from"), yearStart(year))
        .bind(QStringLiteral("to"), yearStart(year + 1))
        .exec();
    while (q.next()) {
        const QString code = text(q.value(0));
        Figure& f = byDepartment[{code, text(q.value(1))}];
        f.code = code;
        f.name = text(q.value(1));
        f.sum += q.value(2).toDouble();
    }
    std::vector<Figure> figures;
    for (auto& [key, f] : byDepartment)
        figures.push_back(f);
    // The true forces debit on the sub-lines whatever the account's FX says, in keeping with the
    // NC_JF column they fill.
    return takeFigures(lines, id, *account, figures, column, "BMBM", true, current, owner);
}

}  // namespace reports
