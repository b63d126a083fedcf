/*
 * Writes the vouchers for asset changes and for a month's depreciation into JZPZ_ZB (headers) and
 * JZPZ_MX (lines). MakeChangeVoucher can be run again for the same change: it finds the number on
 * the change row and brings an open voucher up to date. The monthly voucher takes two calls,
 * MakeDepreciationVoucher first and SettleDepreciationVoucher once approval is decided, and the
 * second one puts the number on the FA_Depreciation rows. Amounts travel as whole cents and become
 * money again when bound. The month functions take LockMonth before they look at the rows.
 */
#include "AssetVouchers.h"

#include "Depreciation.h"
#include "db/DateTimeUtils.h"
#include "vouchers/VoucherEntry.h"
#include "vouchers/VoucherRecord.h"

#include <optional>

namespace assets {

namespace {

using Params = QList<QPair<QString, QVariant>>;

// Compared with two different flags: SH of a voucher header and Audit of a depreciation row.
const QString kApproved = QStringLiteral("T");
const QString kVoucherWord = QStringLiteral("记");

// Null becomes an empty string and surrounding blanks go, so that padded codes and flags still
// compare equal.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Null counts as zero. Whole cents make the later test against zero and the two sides of a voucher
// exact.
qint64 cents(const QVariant& v)
{
    return v.isNull() ? 0 : vouchers::ToCents(v.toDouble());
}

// Accepts a date, a date with time or a text. Null or a text that cannot be parsed gives an
// invalid QDate, not an error.
QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    const std::optional<QDateTime> parsed = v.isNull() ? std::nullopt : DateTimeUtils::ParseDateTimeText(v.toString());
    return parsed ? parsed->date() : QDate();
}

// An empty text is bound as a null that still has the string type, so the column gets NULL and not
// an empty string.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// The level codes of an account from its BM_KM path; none where the chart does not know it.
vouchers::AccountColumns levelsOf(db::Connection& c, const QString& code)
{
    vouchers::Account account;
    if (!vouchers::AccountByCode(c, code, account))
        account = {};
    vouchers::AccountColumns columns = vouchers::ColumnsFor(account);
    // The code is kept even when the chart does not know it. The callers here read only km1 to km3
    // and write the line's own code themselves.
    columns.kmbm = code;
    return columns;
}

// The number serves as both ID and PZH, and the operator is written as both ZDR and SHR; SH starts
// as 'F', so the voucher is still open. Without a mark DJID stays null, which keeps change
// vouchers out of what MonthVouchered counts.
void insertHeader(db::Connection& c, const QString& id, const QDate& date, const QString& operatorName,
                  const QString& mark = QString())
{
    db::exec(c,
             QStringLiteral("INSERT INTO JZPZ_ZB (ID, PZH, RQ, PZZ, FJS, ZDR, SHR, SH, DJLX, DJID) "
                            "VALUES (:id, :id, :rq, :pzz, 1, :op, :op, 'F', 'SG', :mark)"),
             {{QStringLiteral("id"), id},
              {QStringLiteral("rq"), date.startOfDay()},
              {QStringLiteral("pzz"), QStringLiteral("记帐")},
              {QStringLiteral("op"), operatorName},
              {QStringLiteral("mark"), textOrNull(mark)}});
}

// One voucher line with its amounts in cents. debitSide, not the amounts, decides which column is
// written, so a zero amount still lands on its side as 0 while the other side gets NULL.
struct Line {
    int xh = 0;
    QString summary, code, fullName;
    qint64 debit = 0, credit = 0;
    bool debitSide = true;
};

void insertLine(db::Connection& c, const QString& id, const Line& l)
{
    const vouchers::AccountColumns a = levelsOf(c, l.code);
    // A null of type double for the side the line does not use.
    const QVariant none(QMetaType(QMetaType::Double));
    db::exec(c,
             QStringLiteral("INSERT INTO JZPZ_MX (ID, XH, ZY, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE) "
                            "VALUES (:id, :xh, :zy, :k1, :k2, :k3, :km, :qc, :jf, :df)"),
             {{QStringLiteral("id"), id},
              {QStringLiteral("xh"), l.xh},
              {QStringLiteral("zy"), l.summary},
              {QStringLiteral("k1"), textOrNull(a.km1)},
              {QStringLiteral("k2"), textOrNull(a.km2)},
              {QStringLiteral("k3"), textOrNull(a.km3)},
              {QStringLiteral("km"), textOrNull(l.code)},
              {QStringLiteral("qc"), textOrNull(l.fullName)},
              {QStringLiteral("jf"), l.debitSide ? QVariant(vouchers::FromCents(l.debit)) : none},
              {QStringLiteral("df"), l.debitSide ? none : QVariant(vouchers::FromCents(l.credit))}});
}

// The header's approval, the row held for this transaction; nullopt when there is no header.
std::optional<bool> approvedHeader(db::Connection& c, const QString& id)
{
    db::Query q(c, QStringLiteral("SELECT SH FROM JZPZ_ZB WHERE ID=:id") + c.dialect().forUpdate());
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next())
        return std::nullopt;
    // Only the first letter counts and its case does not, so "t" is approved too. A null SH reads
    // as empty and is therefore not approved.
    return text(q.value(0)).startsWith(kApproved, Qt::CaseInsensitive);
}

}  // namespace

QString MakeChangeVoucher(db::Connection& c, const QString& faCode, const QString& changeType, const VoucherMaker& maker)
{
    // The number, the change row, the header and the lines are written together: a number on the
    // change row without its voucher would otherwise be possible after an error half way.
    db::Transaction t(c);
    const Params key{{QStringLiteral("code"), faCode}, {QStringLiteral("kind"), changeType}};
    // The row is held where the dialect has a lock for it. A second caller for the same change
    // then waits and finds the number the first one stored, instead of drawing another.
    db::Query row(c, QStringLiteral("SELECT ChangeDate, OrgValueDedit, AccDepDedit, OrgValueCredit, AccDepCredit, "
                                    "FaSubCode, FaSubName, AccDepSubCode, AccDepSubName, VoucherNumber "
                                    "FROM FA_Change WHERE FaCode=:code AND ChangeType=:kind") +
                         c.dialect().forUpdate());
    row.bind(QStringLiteral("code"), faCode).bind(QStringLiteral("kind"), changeType).exec();
    if (!row.next())
        throw db::DbError(QStringLiteral("固定资产变动记录不存在！"));
    // Only the start of the type is tested, as in "增加:购入"; a type that starts otherwise is handled
    // as a reduction.
    const bool addition = changeType.startsWith(QStringLiteral("增加"));
    const QDate date = dateOf(row.value(0));
    const qint64 asset = cents(row.value(addition ? 1 : 3));
    const qint64 depreciation = cents(row.value(addition ? 2 : 4));
    const QString faSub = text(row.value(5)), faSubName = text(row.value(6));
    const QString depSub = text(row.value(7)), depSubName = text(row.value(8));
    QString number = text(row.value(9));

    // The number is stored on the change row, and this is how the next call gets back to the same
    // voucher.
    if (number.isEmpty()) {
        number = vouchers::NextMachineNumber(c, maker.sessionDate, maker.operatorCode, QLatin1Char('4'));
        db::exec(c,
                 QStringLiteral("UPDATE FA_Change SET VoucherWord=:word, VoucherNumber=:n "
                                "WHERE FaCode=:code AND ChangeType=:kind"),
                 key + Params{{QStringLiteral("word"), kVoucherWord}, {QStringLiteral("n"), number}});
    }
    // There are three outcomes: no header yet, an open one and an approved one. value_or(false)
    // lets the first join the second, so a header inserted here gets its lines, while an approved
    // voucher is left untouched.
    const std::optional<bool> approved = approvedHeader(c, number);
    if (!approved)
        insertHeader(c, number, date, maker.operatorName);
    if (!approved.value_or(false)) {
        const Params id{{QStringLiteral("id"), number}};
        db::exec(c, QStringLiteral("UPDATE JZPZ_ZB SET RQ=:rq WHERE ID=:id"),
                 id + Params{{QStringLiteral("rq"), date.startOfDay()}});
        // The fixed asset on the change's side, the accumulated depreciation (a contra account) on
        // the other.
        const QString summary = QStringLiteral("固定资产") + changeType;
        QList<Line> lines{{1, summary, faSub, faSubName, addition ? asset : 0, addition ? 0 : asset, addition}};
        if (depreciation != 0)
            lines.append({2, summary, depSub, depSubName, addition ? 0 : depreciation, addition ? depreciation : 0,
                          !addition});
        for (const Line& l : lines) {
            QList<int> numbers;
            int found = -1;
            // Read anew for each line, because the pass before may have inserted one whose number
            // is now taken.
            db::Query q(c, QStringLiteral("SELECT XH, KMBM FROM JZPZ_MX WHERE ID=:id ORDER BY XH"));
            q.bind(QStringLiteral("id"), number).exec();
            while (q.next()) {
                numbers.append(q.value(0).toInt());
                // The first line on the account wins, whatever the case of its code.
                if (found < 0 && text(q.value(1)).compare(l.code, Qt::CaseInsensitive) == 0)
                    found = q.value(0).toInt();
            }
            if (found < 0) {
                Line added = l;
                // A number the accountant's own lines have taken: the next one after the last.
                if (numbers.contains(added.xh))
                    added.xh = numbers.last() + 1;
                insertLine(c, number, added);
                continue;
            }
            // The line is on one side only: an amount the other side had goes.
            const vouchers::AccountColumns a = levelsOf(c, l.code);
            // Column names cannot be bound, so arg() puts them in: a debit line sets JFJE and
            // nulls DFJE, a credit line the reverse. ZY is not in the list, so a summary changed
            // by the accountant stays.
            db::exec(c,
                     QStringLiteral("UPDATE JZPZ_MX SET KM1BM=:k1, KM2BM=:k2, KM3BM=:k3, KMBM=:km, KMQC=:qc, %1=:amount, "
                                    "%2=NULL WHERE ID=:id AND XH=:xh")
                         .arg(l.debitSide ? QStringLiteral("JFJE") : QStringLiteral("DFJE"),
                              l.debitSide ? QStringLiteral("DFJE") : QStringLiteral("JFJE")),
                     {{QStringLiteral("k1"), textOrNull(a.km1)},
                      {QStringLiteral("k2"), textOrNull(a.km2)},
                      {QStringLiteral("k3"), textOrNull(a.km3)},
                      {QStringLiteral("km"), textOrNull(l.code)},
                      {QStringLiteral("qc"), textOrNull(l.fullName)},
                      {QStringLiteral("amount"), vouchers::FromCents(l.debitSide ? l.debit : l.credit)},
                      {QStringLiteral("id"), number},
                      {QStringLiteral("xh"), found}});
        }
    }
    t.commit();
    return number;
}

QString MakeDepreciationVoucher(db::Connection& c, const QString& period, const VoucherMaker& maker, QString& number)
{
    number.clear();
    db::Transaction t(c);
    // UnauditMonth takes the same lock, so the audit state read below holds until this transaction
    // ends.
    LockMonth(c, period);
    struct Row {
        qint64 amount;
        QString expense, expenseName, accumulated, accumulatedName;
    };
    // The rows are read completely and the query is closed by its block before the first insert on
    // the same connection.
    QList<Row> rows;
    bool audited = false;
    {
        db::Query q(c, QStringLiteral("SELECT Audit, CurDepValue, DepExpSubCode, DepExpSubName, "
                                      "AccDepSubCode, AccDepSubName FROM FA_Depreciation WHERE Period=:p "
                                      "ORDER BY UseDept, FaCode"));
        q.bind(QStringLiteral("p"), period).exec();
        while (q.next()) {
            // One audited row is enough, the same rule as in MonthAudited.
            audited = audited || text(q.value(0)) == kApproved;
            rows.append({cents(q.value(1)), text(q.value(2)), text(q.value(3)), text(q.value(4)), text(q.value(5))});
        }
    }
    // This and the next refusal return without a commit, before a number is drawn or a row
    // written.
    if (rows.isEmpty() || !audited)
        return kVoucherUnaudited;
    // Also a voucher still open in another workstation's dialog: it is the month's until settled.
    if (MonthVouchered(c, period))
        return kVoucherTwice;

    const QString id = vouchers::NextMachineNumber(c, maker.sessionDate, maker.operatorCode, QLatin1Char('5'));
    insertHeader(c, id, maker.sessionDate, maker.operatorName, MonthVoucherMark(period));
    // The numbering runs on through both loops: three rows give debits 1 to 3 and credits 4 to 6.
    // Both loops use the same cents, so the two sides are equal.
    int xh = 0;
    for (const Row& r : rows)
        insertLine(c, id, {++xh, kDepreciationSummary, r.expense, r.expenseName, r.amount, 0, true});
    for (const Row& r : rows)
        insertLine(c, id, {++xh, kDepreciationSummary, r.accumulated, r.accumulatedName, 0, r.amount, false});
    t.commit();
    // Handed out only after the commit, so the caller does not get the number of a voucher that
    // failed to be saved.
    number = id;
    return {};
}

bool SettleDepreciationVoucher(db::Connection& c, const QString& period, const QString& number, QString* refusal)
{
    if (refusal)
        refusal->clear();
    db::Transaction t(c);
    LockMonth(c, period);
    const Params id{{QStringLiteral("id"), number}};
    // A voucher that no longer exists takes this path as well; the deletes then find nothing and
    // the result is the same false.
    if (!approvedHeader(c, number).value_or(false)) {
        db::exec(c, QStringLiteral("DELETE FROM JZPZ_MX WHERE ID=:id"), id);
        // COALESCE makes a null SH count as open; a bare comparison with null would not be true
        // and the header would stay behind without its lines.
        db::exec(c, QStringLiteral("DELETE FROM JZPZ_ZB WHERE ID=:id AND COALESCE(SH,'F')<>'T'"), id);
        t.commit();
        return false;
    }
    // An approved voucher names the month only while it is audited and no other voucher of it is
    // on its rows; otherwise it is left as it is for the accountant to see to.
    const Params month{{QStringLiteral("p"), period}, {QStringLiteral("mark"), MonthVoucherMark(period)}};
    // The audit is tested first. The count then looks for rows of the month that carry another
    // voucher with the same mark; this voucher is left out, so settling it a second time is not
    // refused and writes the same number again.
    QString refused;
    if (!MonthAudited(c, period))
        refused = kVoucherUnaudited;
    else if (db::scalar(c,
                        QStringLiteral("SELECT COUNT(*) FROM FA_Depreciation d JOIN JZPZ_ZB z ON z.ID=d.VoucherNumber "
                                       "WHERE d.Period=:p AND z.DJID=:mark AND z.ID<>:id"),
                        month + id)
                 .toInt() > 0)
        refused = kVoucherTwice;
    // Nothing has been written on this path, so leaving without a commit only gives up the locks.
    // The caller may have passed no place for the message.
    if (!refused.isEmpty()) {
        if (refusal)
            *refusal = refused;
        return false;
    }
    db::exec(c, QStringLiteral("UPDATE FA_Depreciation SET VoucherWord=:word, VoucherNumber=:id WHERE Period=:p"),
             id + Params{{QStringLiteral("word"), kVoucherWord}, {QStringLiteral("p"), period}});
    t.commit();
    return true;
}

}  // namespace assets
