/*
 * Describes the bookkeeping voucher to the shared document code and supplies the line arithmetic
 * and account lookups that go with it. The declaration is registered on first use, and its checks
 * call back into the line functions below: each line is tested alone, then the two column sums are
 * compared. Amounts are converted to whole cents before they are tested or added, so equality is
 * exact. Accounts arrive either by typed code or from the picker, both ending in the same Account
 * structure, while a separate function writes account columns into a line.
 */
#include "VoucherEntry.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"

namespace vouchers {

namespace {

// NULL and blank-padded text both come out as an empty string, so callers can test emptiness and
// compare codes without caring which one the database held.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

bool flag(const QVariant& v) { return text(v).compare(QLatin1String("T"), Qt::CaseInsensitive) == 0; }

DocumentKindDecl declaration()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("JZPZ");
    k.caption = QStringLiteral("登记记账凭证");
    k.headerTable = db::Name("JZPZ_ZB");
    k.linesTable = db::Name("JZPZ_MX");
    k.partnerLabel.clear();
    k.departmentLabel.clear();
    k.lineKey = db::Name("KMBM");
    k.lineNumber = db::Name("XH");
    k.noLinesMessage = QStringLiteral("还没有填写记帐凭证明细呢！");
    k.positiveQuantity = false;
    k.saveBeforeApproveRight = true;
    k.postMessagesGated = false;
    k.printTotal = QString();
    // A machine voucher is the run's: only its undo takes it back.
    k.unapprovalRules = {{QStringLiteral("DJLX='SG'"), QStringLiteral("该凭证是机制凭证,不能在此取消审核！")}};
    k.defaults = [](GoodsDocument& d) {
        d.setHeaderValue(QStringLiteral("PZZ"), QStringLiteral("记帐"));
        d.setHeaderValue(QStringLiteral("FJS"), 1);
        d.setHeaderValue(QStringLiteral("DJLX"), QStringLiteral("SG"));
    };
    // No purchase calculators and no header totals: the window shows the two sums.
    k.lineCalculation = [](GoodsDocument&, int, const QString&, QWidget*) {};
    k.totals = [](GoodsDocument&, int, QWidget*) {};
    // An empty message means the check passed; on refusal, focus names the header field at fault.
    k.headerCheck = [](GoodsDocument& d, QString& focus) -> PendingMessage {
        if (!text(d.headerValue(QStringLiteral("PZZ"))).isEmpty())
            return {};
        focus = QStringLiteral("PZZ");
        return {QStringLiteral("请先填写[凭证字]！"), QStringLiteral("提示："), mb::IconWarning};
    };
    k.lineCheck = [](GoodsDocument& d, int row) -> PendingMessage {
        const QString refusal = LineRefusal(d.lines(), row);
        if (refusal.isEmpty())
            return {};
        return {refusal, QStringLiteral("提示："), mb::IconWarning};
    };
    // Compares cents, not doubles, so sums such as 0.10 + 0.20 against 0.30 agree. With no lines
    // both sums are 0 and this check passes.
    k.closingCheck = [](GoodsDocument& d, QString&) -> PendingMessage {
        const Totals t = LineTotals(d.lines());
        if (t.debit == t.credit)
            return {};
        return {QStringLiteral("借方和贷方金额合计不相等！"), QStringLiteral("提示："), mb::IconWarning};
    };
    k.columns = {
        {"ZY", "摘要", true, true},
        {"KMBM", "科目编码", true, true},
        {"KMQC", "科目全称", true, false},
        {"JFJE", "借方金额", true, true},
        {"DFJE", "贷方金额", true, true},
    };
    k.ellipsisFields = {QStringLiteral("ZY"), QStringLiteral("KMBM")};
    k.costColumns.clear();
    k.billEntry = QStringLiteral("JZPZ_ZB,记账凭证");
    k.windowClass = QStringLiteral("TFormZW_Jzpz");
    return k;
}

}  // namespace

const DocumentKindDecl& VoucherKind()
{
    // The function-local static makes the registration run once, at the first call; later calls
    // return the same reference.
    static const DocumentKindDecl& k = DocumentKinds::Register(declaration());
    return k;
}

// The tests run in order and a later one overwrites the earlier text, so a line lacking both its
// amount and its summary is refused for the summary. Empty means the line is accepted. Negative
// amounts pass, because only zero and non-zero are told apart.
QString LineRefusal(const RowSet& lines, int row)
{
    const qint64 debit = ToCents(lines.value(row, QStringLiteral("JFJE")).toDouble());
    const qint64 credit = ToCents(lines.value(row, QStringLiteral("DFJE")).toDouble());
    QString refusal;
    if (debit == 0 && credit == 0)
        refusal = QStringLiteral("当前行的借方或贷方金额还没有填写呢！");
    if (debit != 0 && credit != 0)
        refusal = QStringLiteral("当前行的借方和贷方金额同时不为零是错误的！");
    if (text(lines.value(row, QStringLiteral("ZY"))).isEmpty())
        refusal = QStringLiteral("当前行[摘要]还没有填写呢！");
    return refusal;
}

Totals LineTotals(const RowSet& lines)
{
    Totals t;
    for (int r = 0; r < lines.count(); ++r) {
        t.debit += ToCents(lines.value(r, QStringLiteral("JFJE")).toDouble());
        t.credit += ToCents(lines.value(r, QStringLiteral("DFJE")).toDouble());
    }
    return t;
}

// Succeeds only when exactly one row has the code. With duplicates the account already holds the
// first row's values although false is returned, so callers must go by the result and not by the
// contents.
bool AccountByCode(db::Connection& c, const QString& code, Account& account)
{
    db::Query q(c, QStringLiteral("select BM, ID, QC, FZ_DW, FZ_BM, FZ_YG from BM_KM where BM=:bm"));
    q.bind(QStringLiteral("bm"), code).exec();
    int found = 0;
    while (q.next()) {
        if (++found > 1)
            break;
        account.code = text(q.value(0));
        account.path = text(q.value(1));
        account.fullName = text(q.value(2));
        account.partner = flag(q.value(3));
        account.department = flag(q.value(4));
        account.employee = flag(q.value(5));
    }
    return found == 1;
}

// Every listed column is brought into line with the given values, including the empty ones, so
// nothing from a previously chosen account stays behind on the row.
void WriteAccount(RowSet& lines, int row, const AccountColumns& a)
{
    const std::pair<const char*, const QString*> columns[] = {
        {"KM1BM", &a.km1}, {"KM2BM", &a.km2}, {"KM3BM", &a.km3}, {"KMBM", &a.kmbm},
        {"KMQC", &a.kmqc}, {"DWBM", &a.dwbm}, {"BMBM", &a.bmbm}, {"YGBM", &a.ygbm},
    };
    for (const auto& [column, value] : columns) {
        const QString c = QString::fromLatin1(column);
        // An empty value is stored as NULL, not as an empty string.
        const QVariant v = value->isEmpty() ? QVariant() : QVariant(*value);
        // Cells that already hold the value are not set again; NULL and empty count as equal here
        // because text() maps both to an empty string.
        if (text(lines.value(row, c)) != *value)
            lines.setValue(row, c, v);
    }
}

QString ItemColumn(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Partner:
        return QStringLiteral("DWBM");
    case ItemKind::Department:
        return QStringLiteral("BMBM");
    case ItemKind::Employee:
        return QStringLiteral("YGBM");
    case ItemKind::None:
        break;
    }
    return {};
}

QString ItemPickerKind(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Partner:
        return QStringLiteral("DW");
    case ItemKind::Department:
        return QStringLiteral("BM");
    case ItemKind::Employee:
        return QStringLiteral("YG");
    case ItemKind::None:
        break;
    }
    return {};
}

// Reverse of ItemPickerKind; an unknown or empty kind becomes None. The match is exact, including
// case.
ItemKind ItemKindOfPicker(const QString& kind)
{
    if (kind == QLatin1String("DW"))
        return ItemKind::Partner;
    if (kind == QLatin1String("BM"))
        return ItemKind::Department;
    if (kind == QLatin1String("YG"))
        return ItemKind::Employee;
    return ItemKind::None;
}

QString ResolveTypedSummary(db::Connection& c, const QString& typed, const QString& current)
{
    // The callback lets the user choose from a filtered list. Only the chosen name is passed on,
    // the code is dropped, and nullopt reports that nothing was picked.
    return ResolveSummary(c, typed, current, [](const QString& filter) -> std::optional<QString> {
        QString code, name;
        if (!PickCode(code, name, QStringLiteral("摘要"), QStringLiteral("BM_ZY"), filter))
            return std::nullopt;
        return name;
    });
}

// The account is touched only after a successful pick, so a cancelled or empty choice leaves the
// caller's values as they were.
bool PickListedAccount(Account& account)
{
    QStringList levels;
    QString fullName, kind;
    if (!PickAccountFromList(QStringLiteral("1"), levels, fullName, kind) || levels.isEmpty())
        return false;
    account = Account{};
    // The last level is the account itself and the path joins all levels: 1001 and 100101 give
    // code 100101 and path "1001,100101".
    account.code = levels.constLast().trimmed();
    account.path = levels.join(u',');
    account.fullName = fullName;
    const ItemKind item = ItemKindOfPicker(kind);
    account.partner = item == ItemKind::Partner;
    account.department = item == ItemKind::Department;
    account.employee = item == ItemKind::Employee;
    return true;
}

// Puts the difference between the two sums on one line and returns that line's row, or -1 when the
// sums already agree or no row could be had.
int Balance(RowSet& lines, const std::function<int()>& append)
{
    const Totals t = LineTotals(lines);
    const qint64 d = t.debit - t.credit;
    if (d == 0)
        return -1;
    int row = -1;
    // The first line with neither amount is reused before a new one is requested. Because both its
    // amounts are zero, filling one side cannot produce a line with debit and credit together.
    for (int r = 0; r < lines.count() && row < 0; ++r)
        if (ToCents(lines.value(r, QStringLiteral("JFJE")).toDouble()) == 0 &&
            ToCents(lines.value(r, QStringLiteral("DFJE")).toDouble()) == 0)
            row = r;
    // The append callback may be empty or may itself return a negative row; either way nothing is
    // written.
    if (row < 0)
        row = append ? append() : -1;
    if (row < 0)
        return -1;
    // The smaller side receives the difference as a positive amount: debits of 100.00 and credits
    // of 60.00 give d = 4000, so 40.00 goes to the credit column.
    if (d > 0)
        lines.setValue(row, QStringLiteral("DFJE"), FromCents(d));
    else
        lines.setValue(row, QStringLiteral("JFJE"), FromCents(-d));
    return row;
}

}  // namespace vouchers
