/*
 * Turns a payroll month's header totals into accounting vouchers and takes them back again. Making
 * and deleting share one pattern: open a transaction, claim the month by its flags, read or write
 * the voucher, commit. A refusal found on the way is thrown as Refused, which leaves the block
 * before the commit and becomes the message of the outcome, as a database error does. The voucher
 * number stored in the month header is the link between the two sides, so flags and voucher have
 * to change together.
 */
#include "PayrollVouchers.h"

#include "db/Db.h"
#include "lists/Pickers.h"
#include "vouchers/VoucherRecord.h"

namespace payroll {

namespace {

const QString T = QStringLiteral("T");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
qint64 cents(const QVariant& v) { return v.isNull() ? 0 : vouchers::ToCents(v.toDouble()); }
// Empty text becomes a typed null, so an account level that is not used is stored as NULL and not
// as "".
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

// Carries a refusal's text from any depth, such as the account lookup in role, to the catch of the
// calling operation. Thrown before the commit, it also keeps the claim from being committed.
struct Refused {
    QString message;
};

// One voucher line with its amounts in cents. The fields are filled by position, so their order
// matters to every initialiser below; a side left at 0 is written as NULL.
struct Line {
    QString km1, km2, km3, kmbm, kmqc;
    qint64 debit = 0, credit = 0;
};

struct Header {
    qint64 glfy = 0, yyfy = 0, zje = 0, sds = 0;
    QString pzhJt, pzhZf;
    bool found = false;
};

// A month without a header gives zero amounts and empty voucher numbers. NULL and blank numbers
// both come out empty, which the deletion code reads as "no voucher".
Header readHeader(db::Connection& c, const QString& year, const QString& month)
{
    Header h;
    db::Query q(c, QStringLiteral("select GLFY, YYFY, ZJE, SDS, PZH_JT, PZH_ZF from GZ_ZB where ND=:nd and YF=:yf"));
    q.bind(QStringLiteral("nd"), year).bind(QStringLiteral("yf"), month).exec();
    if (q.next()) {
        h.found = true;
        h.glfy = cents(q.value(0));
        h.yyfy = cents(q.value(1));
        h.zje = cents(q.value(2));
        h.sds = cents(q.value(3));
        h.pzhJt = text(q.value(4));
        h.pzhZf = text(q.value(5));
    }
    return h;
}

// The code of an account role; a role the mapping lacks refuses the voucher naming it.
QString role(db::Connection& c, const QString& name)
{
    const QString code = GetAccountCodeByName(c, name).trimmed();
    if (code.isEmpty())
        throw Refused{QStringLiteral("科目[") + name + QStringLiteral("]没有对应的科目编码，不能生成凭证！")};
    return code;
}

void writeVoucher(db::Connection& c, const QString& id, const QDate& date, const QString& kind, const QString& name,
                  const QString& summary, const QString& operatorName, const QList<Line>& lines)
{
    // The voucher's ID and its PZH are the same number. The operator is entered both as maker and
    // as approver, with SH already "T", so the voucher needs no separate approval.
    db::exec(c,
             QStringLiteral("insert into JZPZ_ZB (ID, PZH, RQ, PZZ, FJS, ZDR, SHR, SH, DJLX, DJMC) values "
                            "(:id, :id, :rq, :pzz, 1, :op, :op, :sh, :lx, :mc)"),
             {{QStringLiteral("id"), id},
              {QStringLiteral("rq"), date.startOfDay()},
              {QStringLiteral("pzz"), QStringLiteral("记帐")},
              {QStringLiteral("op"), operatorName},
              {QStringLiteral("sh"), T},
              {QStringLiteral("lx"), kind},
              {QStringLiteral("mc"), name}});
    int xh = 0;
    for (const Line& l : lines)
        db::exec(c,
                 QStringLiteral("insert into JZPZ_MX (ID, XH, ZY, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE) values "
                                "(:id, :xh, :zy, :k1, :k2, :k3, :km, :qc, :jf, :df)"),
                 {{QStringLiteral("id"), id},
                  {QStringLiteral("xh"), ++xh},
                  {QStringLiteral("zy"), summary},
                  {QStringLiteral("k1"), textOrNull(l.km1)},
                  {QStringLiteral("k2"), textOrNull(l.km2)},
                  {QStringLiteral("k3"), textOrNull(l.km3)},
                  {QStringLiteral("km"), textOrNull(l.kmbm)},
                  {QStringLiteral("qc"), l.kmqc},
                  {QStringLiteral("jf"), l.debit ? QVariant(vouchers::FromCents(l.debit)) : QVariant(QMetaType(QMetaType::Double))},
                  {QStringLiteral("df"), l.credit ? QVariant(vouchers::FromCents(l.credit)) : QVariant(QMetaType(QMetaType::Double))}});
}

QString monthText(const VoucherRequest& r) { return r.year + QStringLiteral("年") + r.month + QStringLiteral("月工资"); }

VoucherOutcome failed(const QString& message)
{
    VoucherOutcome out;
    out.message = message;
    return out;
}

}  // namespace

QDate AccrualDate(const QString& year, const QString& month, const QDate& today)
{
    const int y = year.trimmed().toInt(), m = month.trimmed().toInt();
    // A year or month that is no number reads as 0 and makes an invalid date, for which today is
    // used.
    const QDate first = QDate(y, m, 1);
    if (!first.isValid())
        return today;
    // One month on and one day back finds the month's end without a table of lengths. With today
    // at 2026-03-15, month 2 gives 2026-02-28, while month 3 ends on the 31st, still ahead, and
    // gives the 15th.
    const QDate last = first.addMonths(1).addDays(-1);
    return last > today ? today : last;
}

VoucherOutcome MakeAccrual(db::Connection& c, const VoucherRequest& r)
{
    VoucherOutcome out;
    const QDate date = AccrualDate(r.year, r.month, r.today);
    const QString summary = QStringLiteral("计提") + monthText(r);
    try {
        db::Transaction tx(c);
        // The number is needed before the claim, because the claim itself writes it into the month
        // header.
        const QString number = vouchers::NextMachineNumber(c, date, r.operatorCode, QLatin1Char('3'));
        // The update matches only an approved month that has no accrual yet, so of two
        // workstations the later one changes 0 rows and is refused. The coalesce calls matter: a
        // flag that is still NULL would otherwise compare as unknown and the month could not be
        // accrued.
        if (ClaimMonth(c, r.year, r.month, QStringLiteral("JT=:t, PZH_JT=:n"),
                       QStringLiteral("SH=:t and coalesce(JT,:f)<>:t and coalesce(PZH_JT,:e)=:e"),
                       {{QStringLiteral("n"), number}}) != 1)
            throw Refused{StateChangedText()};
        // Read after the claim, so the amounts are those of the month as claimed.
        const Header h = readHeader(c, r.year, r.month);
        QList<Line> lines;
        // A zero amount gets no line, and its accounts are not looked up either, so a missing
        // mapping blocks only the vouchers that need it.
        if (h.glfy != 0)
            lines << Line{role(c, QStringLiteral("管理费用")), role(c, QStringLiteral("管理人员工资")), {},
                          role(c, QStringLiteral("管理人员工资")), QStringLiteral("管理费用 - 管理人员工资"), h.glfy, 0};
        if (h.yyfy != 0)
            lines << Line{role(c, QStringLiteral("营业费用")), role(c, QStringLiteral("销售人员工资")), {},
                          role(c, QStringLiteral("销售人员工资")), QStringLiteral("营业费用 - 销售人员工资"), h.yyfy, 0};
        const QString payable = role(c, QStringLiteral("应付工资"));
        // The voucher balances as long as the two wage expenses add up to ZJE. With 6000.00 and
        // 4000.00 of expense, net pay 10000.00 and tax 300.00, both sides come to 10300.00, the
        // tax being debited and credited by the same amount.
        lines << Line{payable, {}, {}, payable, QStringLiteral("应付工资"), 0, h.zje};
        if (h.sds != 0) {
            const QString expense = role(c, QStringLiteral("主营业务税金及附加"));
            lines << Line{expense, {}, {}, expense, QStringLiteral("主营业务税金及附加"), h.sds, 0};
            lines << Line{role(c, QStringLiteral("应交税金")), role(c, QStringLiteral("个人所得税")), {},
                          role(c, QStringLiteral("个人所得税")), QStringLiteral("应交税金 - 个人所得税"), 0, h.sds};
        }
        writeVoucher(c, number, date, QStringLiteral("JTGZ"), QStringLiteral("计提工资"), summary, r.operatorName, lines);
        tx.commit();
        out.number = number;
    } catch (const Refused& e) {
        return failed(e.message);
    } catch (const db::DbError& e) {
        return failed(e.message());
    }
    out.ok = true;
    return out;
}

VoucherOutcome MakePayment(db::Connection& c, const VoucherRequest& r, const PaymentAccount& account)
{
    // Checked before the transaction opens, so a missing account takes no voucher number.
    if (account.code.trimmed().isEmpty())
        return failed(QStringLiteral("还没有选择[支付帐户]呢！"));
    VoucherOutcome out;
    const QString summary = QStringLiteral("支付") + monthText(r);
    try {
        db::Transaction tx(c);
        const QString number = vouchers::NextMachineNumber(c, r.today, r.operatorCode, QLatin1Char('3'));
        // Payment needs an accrual that carries a number and no payment so far. This fixes the
        // order of the two vouchers, and the deletion enforces it in reverse.
        if (ClaimMonth(c, r.year, r.month, QStringLiteral("ZF=:t, PZH_ZF=:n"),
                       QStringLiteral("JT=:t and coalesce(PZH_JT,:e)<>:e and coalesce(ZF,:f)<>:t and coalesce(PZH_ZF,:e)=:e"),
                       {{QStringLiteral("n"), number}}) != 1)
            throw Refused{StateChangedText()};
        const Header h = readHeader(c, r.year, r.month);
        const QString payable = role(c, QStringLiteral("应付工资"));
        // A path of two codes, such as "1002,01", fills the first two levels; value(2) is then
        // empty and ends up as NULL.
        const QStringList levels = account.path.split(u',');
        QList<Line> lines{
            Line{payable, {}, {}, payable, QStringLiteral("应付工资"), h.zje, 0},
            Line{levels.value(0).trimmed(), levels.value(1).trimmed(), levels.value(2).trimmed(), account.code.trimmed(),
                 account.fullName.trimmed(), 0, h.zje}};
        writeVoucher(c, number, r.today, QStringLiteral("ZFGZ"), QStringLiteral("支付工资"), summary, r.operatorName, lines);
        tx.commit();
        out.number = number;
    } catch (const Refused& e) {
        return failed(e.message);
    } catch (const db::DbError& e) {
        return failed(e.message());
    }
    out.ok = true;
    return out;
}

namespace {

bool voucherExists(db::Connection& c, const QString& id)
{
    // A month without a voucher number has no voucher, so no query is made.
    if (id.isEmpty())
        return false;
    db::Query q(c, QStringLiteral("select count(*) from JZPZ_ZB where ID=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    return q.next() && q.value(0).toLongLong() > 0;
}

QString missingText() { return QStringLiteral("该凭证不存在，删除失败！"); }

// Shared by both deletions; payment selects the pair of columns to clear. The month's state is
// read again here, since the refusal functions answer earlier and outside this transaction.
Outcome deleteVoucher(db::Connection& c, const QString& year, const QString& month, bool payment)
{
    Outcome out;
    try {
        db::Transaction tx(c);
        const Header h = readHeader(c, year, month);
        const QString number = payment ? h.pzhZf : h.pzhJt;
        if (number.isEmpty())
            throw Refused{StateChangedText()};
        if (!payment && !h.pzhZf.isEmpty())
            throw Refused{QStringLiteral("本月工资数据已生成支付工资凭证，删除前，请先删除支付工资凭证！")};
        // The claim names the number just read, so a voucher deleted or made anew in between makes
        // it fail. For the accrual it also demands that no payment has appeared.
        const int claimed =
            payment ? ClaimMonth(c, year, month, QStringLiteral("ZF=:f, PZH_ZF=:e"), QStringLiteral("ZF=:t and PZH_ZF=:n"),
                                 {{QStringLiteral("n"), number}})
                    : ClaimMonth(c, year, month, QStringLiteral("JT=:f, PZH_JT=:e"),
                                 QStringLiteral("JT=:t and PZH_JT=:n and coalesce(PZH_ZF,:e)=:e"),
                                 {{QStringLiteral("n"), number}});
        if (claimed != 1)
            throw Refused{StateChangedText()};
        // When the voucher row is gone the deletion is refused, and the flags cleared by the claim
        // are not committed.
        if (!voucherExists(c, number))
            throw Refused{missingText()};
        db::exec(c, QStringLiteral("delete from JZPZ_MX where ID=:id"), {{QStringLiteral("id"), number}});
        db::exec(c, QStringLiteral("delete from JZPZ_ZB where ID=:id"), {{QStringLiteral("id"), number}});
        tx.commit();
    } catch (const Refused& e) {
        out.message = e.message;
        return out;
    } catch (const db::DbError& e) {
        out.message = e.message();
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace

QString AccrualDeletionRefusal(db::Connection& c, const QString& year, const QString& month)
{
    const Header h = readHeader(c, year, month);
    // The payment is tested first: while one exists, the user is told to delete it, whatever the
    // state of the accrual voucher.
    if (!h.pzhZf.isEmpty())
        return QStringLiteral("本月工资数据已生成支付工资凭证，删除前，请先删除支付工资凭证！");
    if (!voucherExists(c, h.pzhJt))
        return missingText();
    return {};
}

QString PaymentDeletionRefusal(db::Connection& c, const QString& year, const QString& month)
{
    const Header h = readHeader(c, year, month);
    if (!voucherExists(c, h.pzhZf))
        return missingText();
    return {};
}

Outcome DeleteAccrual(db::Connection& c, const QString& year, const QString& month)
{
    return deleteVoucher(c, year, month, false);
}

Outcome DeletePayment(db::Connection& c, const QString& year, const QString& month)
{
    return deleteVoucher(c, year, month, true);
}

QString PaidFromAccount(db::Connection& c, const QString& paymentNumber)
{
    if (paymentNumber.isEmpty())
        return {};
    db::Query q(c, QStringLiteral("select KMBM from JZPZ_MX where ID=:id and XH=2"));
    q.bind(QStringLiteral("id"), paymentNumber).exec();
    return q.next() ? text(q.value(0)) : QString();
}

}  // namespace payroll
