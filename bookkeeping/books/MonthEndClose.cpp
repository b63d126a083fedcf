/*
 * Closes an accounting month by writing vouchers that move each profit-and-loss type's net
 * movement to the current-year profit account, and undoes such a close. CloseMonth and UndoClose
 * run the same way: claimPeriod first, then the voucher rows, then the commit, and readStored
 * afterwards to report the period now in GG_XTBL. DJLX "JZ" and the SSNY text from PeriodText tie
 * the two together, because the undo finds its rows by these marks alone. Failures come back as
 * text in CloseOutcome with ok left false.
 */
#include "MonthEndClose.h"

#include "Books.h"
#include "db/Db.h"
#include "vouchers/VoucherRecord.h"

namespace books {

std::function<void(db::Connection&)> AfterCloseVouchersWritten;

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QDateTime dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// The claim found another period stored: someone closed or undid meanwhile.
struct PeriodMoved {};

// Shared by both operations, since a failed claim means the same thing in each: the caller's year
// and month are no longer the stored ones.
QString movedMessage() { return QStringLiteral("当前会计期间已被其他用户改变，请重新登录后再试！"); }

// Moves the stored period from (year, month) to (toYear, toMonth), and the start month when
// given; false when the stored one is another.
bool claimPeriod(db::Connection& c, int year, int month, int toYear, int toMonth, int startMonth)
{
    // The where clause carries the period the caller believes in, so the check and the change are
    // a single statement. Reading the period first and updating it later would leave a gap in
    // which another session could move it. A startMonth of 0 leaves QYYF untouched.
    db::Query q(c, startMonth > 0
                       ? QStringLiteral("update GG_XTBL set QYND=:ny, DQYF=:nm, QYYF=:qy where QYND=:y and DQYF=:m")
                       : QStringLiteral("update GG_XTBL set QYND=:ny, DQYF=:nm where QYND=:y and DQYF=:m"));
    q.bind(QStringLiteral("ny"), toYear).bind(QStringLiteral("nm"), toMonth);
    if (startMonth > 0)
        q.bind(QStringLiteral("qy"), startMonth);
    q.bind(QStringLiteral("y"), year).bind(QStringLiteral("m"), month).exec();
    // Exactly one changed row counts as success; zero means that the stored year and month differ
    // from the expected ones.
    return q.rowsAffected() == 1;
}

// One detail line of a close voucher: the account codes and name that the movements were grouped
// by, and the net in cents. The amount is positive when the account moved in its type's usual
// direction and negative when it moved the other way.
struct Group {
    QString km1, km2, km3, kmbm, kmqc;
    qint64 amount = 0;
};

// Reverses text(), which turns a null column into an empty string: a level code that was null or
// blank in the source lines is written as null.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

void readStored(db::Connection& c, CloseOutcome& out)
{
    db::Query q(c, QStringLiteral("select QYND, DQYF, QYYF from GG_XTBL"));
    q.exec();
    if (q.next()) {
        out.year = q.value(0).toInt();
        out.month = q.value(1).toInt();
        out.startMonth = q.value(2).toInt();
    }
}

}  // namespace

const QStringList& ProfitAndLossTypes()
{
    // The order matters to CloseMonth: it decides the voucher numbering, and the first two
    // positions are treated as income by index. Inserting or moving an entry changes the side on
    // which amounts are posted.
    static const QStringList types{QStringLiteral("营业收入"), QStringLiteral("其它收益"), QStringLiteral("成本"),
                                   QStringLiteral("营业成本及税金"), QStringLiteral("期间费用"), QStringLiteral("其它损失"),
                                   QStringLiteral("所得税")};
    return types;
}

// For example, May 2024 gives "20245" and December 2024 gives "202412". The close stores this text
// and the undo compares it, so both must build it here.
QString PeriodText(int year, int month) { return QString::number(year) + QString::number(month); }

CloseOutcome CloseMonth(db::Connection& c, const CloseRequest& r)
{
    CloseOutcome out;
    if (r.profitAccount.trimmed().isEmpty()) {
        out.error = QStringLiteral("科目[本年利润]没有对应的科目编码，不能结转损益！");
        return out;
    }
    const Period period = CurrentPeriod(r.year, r.month);
    const bool december = r.month == 12;
    try {
        db::Transaction t(c);
        // The claim comes before any voucher is written, so a stale period stops the close at
        // once. December 2024 moves to year 2025, month 1, with start month 1; any other month
        // keeps the year and passes 0 for the start month.
        if (!claimPeriod(c, r.year, r.month, december ? r.year + 1 : r.year, december ? 1 : r.month + 1, december ? 1 : 0))
            throw PeriodMoved{};
        const QString prefix = vouchers::MachinePrefix(period.last, r.operatorCode, QLatin1Char('8'));
        // Read once; the loop then counts on from it, and only for types that produce a voucher,
        // so an empty type uses up no number.
        int running = vouchers::LastRunningNumber(c, prefix);
        const QDateTime rq = dayStart(period.last);
        const QString ssny = PeriodText(r.year, r.month);
        for (int type = 0; type < ProfitAndLossTypes().size(); ++type) {
            const QString lx = ProfitAndLossTypes()[type];
            const bool income = type < 2;
            // Each line is rounded to whole cents before summing, so the totals are exact
            // integers. The upper date bound is the day after the period's last day, exclusive,
            // which keeps in vouchers with a time of day on that last day. Only approved vouchers
            // (SH "T") count, and coalesce keeps those whose DJLX is null, which a plain <> would
            // drop.
            db::Query q(c, QStringLiteral("select M.KM1BM, M.KM2BM, M.KM3BM, M.KMBM, M.KMQC, "
                                          "CAST(COALESCE(SUM(ROUND(M.JFJE*100)),0) AS bigint), "
                                          "CAST(COALESCE(SUM(ROUND(M.DFJE*100)),0) AS bigint) "
                                          "from JZPZ_MX M join JZPZ_ZB Z on Z.ID=M.ID "
                                          "where Z.SH=:sh and Z.RQ>=:d1 and Z.RQ<:d2 and coalesce(Z.DJLX,'')<>:jz "
                                          "and M.KM1BM in (select BM from BM_KM where CC=0 and QY_FLAG=:qy and LX=:lx) "
                                          "group by M.KM1BM, M.KM2BM, M.KM3BM, M.KMBM, M.KMQC "
                                          "order by M.KM1BM, M.KMBM, M.KMQC"));
            q.bind(QStringLiteral("sh"), QStringLiteral("T"))
                .bind(QStringLiteral("d1"), dayStart(period.first))
                .bind(QStringLiteral("d2"), dayStart(period.last.addDays(1)))
                .bind(QStringLiteral("jz"), QStringLiteral("JZ"))
                .bind(QStringLiteral("qy"), QStringLiteral("T"))
                .bind(QStringLiteral("lx"), lx)
                .exec();
            QList<Group> groups;
            while (q.next()) {
                Group g{text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)), text(q.value(4))};
                const qint64 debit = q.value(5).toLongLong(), credit = q.value(6).toLongLong();
                // Income is netted as credit minus debit, the other types as debit minus credit.
                // With a credit of 1000.00 and a debit of 200.00, an income group gets 80000
                // cents. Groups that net to zero need no line.
                g.amount = income ? credit - debit : debit - credit;
                if (g.amount != 0)
                    groups.append(g);
            }
            if (groups.isEmpty())
                continue;
            const QString id = vouchers::MachineNumber(prefix, ++running);
            const QString zy = r.summary + u'-' + lx;
            db::exec(c,
                     QStringLiteral("insert into JZPZ_ZB (ID, PZH, RQ, PZZ, FJS, ZDR, SHR, SH, DJLX, SSNY) values "
                                    "(:id, :id, :rq, :pzz, 1, :op, :op, :sh, :jz, :ssny)"),
                     {{QStringLiteral("id"), id},
                      {QStringLiteral("rq"), rq},
                      {QStringLiteral("pzz"), r.word},
                      {QStringLiteral("op"), r.operatorName},
                      {QStringLiteral("sh"), QStringLiteral("T")},
                      {QStringLiteral("jz"), QStringLiteral("JZ")},
                      {QStringLiteral("ssny"), ssny}});
            const QString insertLine = QStringLiteral(
                "insert into JZPZ_MX (ID, XH, ZY, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE) values "
                "(:id, :xh, :zy, :k1, :k2, :k3, :km, :qc, :jf, :df)");
            qint64 total = 0;
            int xh = 0;
            // Each line is posted opposite to the account's usual side to clear it: the 80000
            // cents of income go to JFJE as 800.00. A negative net stays on the same side with its
            // minus sign instead of switching columns.
            for (const Group& g : groups) {
                total += g.amount;
                const double amount = vouchers::FromCents(g.amount);
                db::exec(c, insertLine,
                         {{QStringLiteral("id"), id},
                          {QStringLiteral("xh"), ++xh},
                          {QStringLiteral("zy"), zy},
                          {QStringLiteral("k1"), textOrNull(g.km1)},
                          {QStringLiteral("k2"), textOrNull(g.km2)},
                          {QStringLiteral("k3"), textOrNull(g.km3)},
                          {QStringLiteral("km"), textOrNull(g.kmbm)},
                          {QStringLiteral("qc"), textOrNull(g.kmqc)},
                          {QStringLiteral("jf"), income ? amount : 0.0},
                          {QStringLiteral("df"), income ? 0.0 : amount}});
            }
            const double sum = vouchers::FromCents(total);
            // The balancing line takes the total on the other side, so debits equal credits:
            // 800.00 of income lines are matched by 800.00 in DFJE here. Summing in cents and
            // converting once keeps the two sides equal.
            db::exec(c, insertLine,
                     {{QStringLiteral("id"), id},
                      {QStringLiteral("xh"), ++xh},
                      {QStringLiteral("zy"), zy},
                      {QStringLiteral("k1"), r.profitAccount},
                      {QStringLiteral("k2"), QVariant(QMetaType(QMetaType::QString))},
                      {QStringLiteral("k3"), QVariant(QMetaType(QMetaType::QString))},
                      {QStringLiteral("km"), r.profitAccount},
                      {QStringLiteral("qc"), QStringLiteral("本年利润")},
                      {QStringLiteral("jf"), income ? 0.0 : sum},
                      {QStringLiteral("df"), income ? sum : 0.0}});
            out.vouchers << id;
        }
        if (AfterCloseVouchersWritten)
            AfterCloseVouchersWritten(c);
        t.commit();
    } catch (const PeriodMoved&) {
        out.error = movedMessage();
        // Numbers collected before the failure belong to vouchers that were not committed, so they
        // must not reach the caller.
        out.vouchers.clear();
        return out;
    } catch (const db::DbError& e) {
        out.error = QString::fromUtf8(e.what());
        out.vouchers.clear();
        return out;
    }
    readStored(c, out);
    out.ok = true;
    return out;
}

CloseOutcome UndoClose(db::Connection& c, int year, int month)
{
    CloseOutcome out;
    // The arguments name the current open period; the vouchers to remove belong to the month
    // before it. January 2025 steps back to December 2024.
    const int prevYear = month == 1 ? year - 1 : year;
    const int prevMonth = month == 1 ? 12 : month - 1;
    try {
        db::Transaction t(c);
        if (!claimPeriod(c, year, month, prevYear, prevMonth, 0))
            throw PeriodMoved{};
        const QString ssny = PeriodText(prevYear, prevMonth);
        const QList<QPair<QString, QVariant>> params{{QStringLiteral("jz"), QStringLiteral("JZ")},
                                                     {QStringLiteral("ssny"), ssny}};
        // Detail lines go first because they are found through their headers in JZPZ_ZB; with the
        // headers deleted first, the subquery would match nothing and the lines would remain.
        db::exec(c, QStringLiteral("delete from JZPZ_MX where ID in (select ID from JZPZ_ZB where DJLX=:jz and SSNY=:ssny)"),
                 params);
        db::exec(c, QStringLiteral("delete from JZPZ_ZB where DJLX=:jz and SSNY=:ssny"), params);
        t.commit();
    } catch (const PeriodMoved&) {
        out.error = movedMessage();
        return out;
    } catch (const db::DbError& e) {
        out.error = QString::fromUtf8(e.what());
        return out;
    }
    readStored(c, out);
    out.ok = true;
    return out;
}

}  // namespace books
