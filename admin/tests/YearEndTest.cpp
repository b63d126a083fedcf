/*
 * These tests run the yearly carry-forward and the clearing that follows it against a real
 * database, once for each parameter the BothKinds fixture supplies. A test fills a base-data set
 * with a small year 2025, calls the yearend functions, and reads the written tables back as text
 * lists that are compared whole. The carry turns the year's closing state into opening documents
 * dated 1 January 2026 and moves the period. The clearing may then delete the old data, but only
 * after the carry and a backup record. Test hooks for piece size and for sections are global
 * state, so a test that sets one also resets it, and a test that replaces the database must fill
 * it and build its context afterwards.
 */
#include "YearEnd.h"

#include "KilledPosting.h"
#include "TestDatabase.h"

#include <QDateTime>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// The expected values below are written out for 2025 and 2026, as in the period "2026", "1", "1"
// or the refusal texts, so changing this year alone would break them.
constexpr int kYear = 2025;

// Documents are stored and looked up at midnight, so an equality test on RQ matches without
// rounding.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Values are bound as parameters, but the table and column names go into the statement as text, so
// they have to be plain identifiers. Names and placeholders are filled in the same loop and stay
// paired. A column not in the map is left out of the statement and takes whatever the table gives
// it, which several tests use to mean "not set", for example a missing PZH.
void insert(db::Connection& c, const QString& table, const QVariantMap& values)
{
    QStringList names, marks;
    QList<QPair<QString, QVariant>> params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << it.key();
        marks << QLatin1Char(':') + it.key();
        params.append({it.key(), it.value()});
    }
    db::exec(c, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(u','), marks.join(u',')), params);
}

// Every row of the table as text, in key order: what a failed carry must leave as it was.
QStringList rowsOf(db::Connection& c, const QString& table, const QString& order)
{
    // All columns are taken, IDs included, so comparing two of these lists also catches a changed
    // document number or a changed column that no test names.
    db::Query q(c, QStringLiteral("select * from %1 order by %2").arg(table, order));
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        const db::Record r = q.record();
        for (int i = 0; i < r.count(); ++i)
            cells << r.value(i).toString();
        out << cells.join(u'|');
    }
    return out;
}

int rowCount(db::Connection& c, const QString& sql, const QList<QPair<QString, QVariant>>& params = {})
{
    return db::scalar(c, sql, params).toInt();
}

// A base-data set with one small year 2025: stock in three departments (one a clinic), a chart
// with an opening balance and the year's vouchers, open documents and the year's own open
// openings, and members.
class YearEnd : public testkit::BothKinds {
protected:
    YearEnd() : BothKinds(testkit::Contents::BaseData) {}

    // The context date is 3 January 2026, yet the documents are looked up under 1 January. This
    // shows that their date comes from the carried year and not from the working date. Because it
    // takes conn(), build it only after database_ has been replaced.
    yearend::CarryContext context(bool books = false)
    {
        return yearend::CarryContext{NumberingContext{conn(), "admin", "7", "01", QDate(2026, 1, 3)}, "管理员", books};
    }

    // The figures are chosen so that a wrong rule shows in a total: next to each row that must be
    // carried there is usually one that must not be. Tests that need an empty year do not call
    // this. Changing an amount here changes the expected lists in many tests below.
    void fillYear()
    {
        db::Connection& c = conn();
        insert(c, "BM_BM", {{"BM", "D1"}, {"MC", "一店"}, {"LX", "自营"}, {"QY_FLAG", "T"}});
        insert(c, "BM_BM", {{"BM", "D2"}, {"MC", "二店"}, {"LX", "自营"}, {"QY_FLAG", "T"}});
        insert(c, "BM_BM", {{"BM", "K1"}, {"MC", "内科"}, {"LX", "科室"}, {"QY_FLAG", "T"}});
        for (const char* code : {"M1", "M2"})
            insert(c, "BM_YP",
                   {{"BM", code}, {"MC", QString("药") + code}, {"GG", "10片"}, {"JXMC", "片剂"}, {"SCCJ", "厂"},
                    {"JLDW", "盒"}, {"CB_FLAG", "1"}});
        // JCSL is derived as owned minus available quantity, so R1 with 10 owned and 0 available
        // has 10 there, and R2 with 3 and 3 has 0. The carried lines are expected to repeat these
        // values.
        const auto stock = [&](const char* dept, const char* drug, const char* batch, double kcsl, double kysl, double kcje,
                               double cbjj) {
            insert(c, "KC_KCDTB",
                   {{"BMBM", dept}, {"CKBM", "C1"}, {"CKMC", "主库"}, {"YPBM", drug}, {"SCPH", "P"}, {"RKPH", batch},
                    {"KCSL", kcsl}, {"KYSL", kysl}, {"KCJE", kcje}, {"CBJJ", cbjj}, {"JCSL", kcsl - kysl}, {"JRSL", 0},
                    {"SCRQ", at(2024, 6, 1)}, {"YXQZ", at(2027, 6, 1)}});
        };
        stock("D1", "M1", "R1", 10, 0, 50, 5);  // value but nothing available: lent out
        stock("D1", "M2", "R2", 3, 3, 9, 3);
        stock("D2", "M1", "R3", 0, 0, 0, 5);    // nothing at all: no document
        stock("K1", "M1", "R4", 1, 1, 5, 5);    // a clinic department

        // ID and BM are given the same code, so the expected KMID of a plain account line equals
        // its account code. fzDw "T" makes partners auxiliary items of the account, which is why
        // only 1122 gets a line per partner below.
        const auto account = [&](const char* bm, const char* mc, const char* fx, const char* fzDw) {
            insert(c, "BM_KM", {{"ID", bm}, {"BM", bm}, {"MC", mc}, {"FX", fx}, {"FL", "资产"}, {"CC", 1}, {"FZ_DW", fzDw},
                                {"FZ_BM", "F"}, {"FZ_YG", "F"}, {"QY_FLAG", "T"}});
        };
        account("1001", "现金", "借", "F");
        account("1122", "应收账款", "借", "T");
        account("2202", "应付账款", "贷", "F");
        account("6001", "主营业务收入", "贷", "F");
        insert(c, "QCKMD_ZB", {{"ID", "KM0"}, {"RQ", at(kYear, 1, 1)}, {"ZY", "期初"}, {"SH", "T"}});
        // This 20 is the opening part of the 120 expected for cash. The clearing tests also look
        // for KM0 to see whether the old openings were kept or removed.
        insert(c, "QCKMD_MX", {{"ID", "KM0"}, {"KMID", "1001"}, {"KMBM", "1001"}, {"KMMC", "现金"}, {"FX", "借"},
                               {"NC_JF", 20}, {"YE_JF", 20}});
        const auto voucher = [&](const char* id, const QDateTime& rq) {
            insert(c, "JZPZ_ZB", {{"ID", id}, {"RQ", rq}, {"SH", "T"}});
        };
        const auto voucherLine = [&](const char* id, int xh, const QVariantMap& more) {
            // The map is copied so that the document ID and line number can be added to it while
            // the caller lists only the columns that matter.
            QVariantMap v = more;
            v.insert("ID", id);
            v.insert("XH", xh);
            insert(c, "JZPZ_MX", v);
        };
        voucher("P1", at(kYear, 3, 1));
        // The three lines balance: 100 and 30 on the debit side against 130 on the credit side.
        // With the opening of 20, cash closes at 120, 1122 at 30 and 2202 at 130.
        voucherLine("P1", 1, {{"KM1BM", "1001"}, {"KMQC", "现金"}, {"JFJE", 100}});
        // KM2BM holds the partner code below account 1122. The carry is expected to build the line
        // "1122,C001" from the two codes, named after KMQC, besides the line for 1122 itself.
        voucherLine("P1", 2, {{"KM1BM", "1122"}, {"KM2BM", "C001"}, {"KMQC", "应收账款-客户甲"}, {"DWBM", "C001"}, {"JFJE", 30}});
        voucherLine("P1", 3, {{"KM1BM", "2202"}, {"KMQC", "应付账款"}, {"DFJE", 130}});
        // The 999 is large on purpose: if the date limit were lost, cash would close at 1119
        // instead of 120.
        voucher("P0", at(kYear - 1, 12, 31));  // the year before: not carried
        voucherLine("P0", 1, {{"KM1BM", "1001"}, {"KMQC", "现金"}, {"JFJE", 999}});

        // S1 has no PZH, so it counts as unbooked, which the refusal test relies on when the books
        // are on. Its SKQZ of 1 June is expected again as JSQZ of the carried line.
        insert(c, "XSD_ZB", {{"ID", "S1"}, {"RQ", at(kYear, 5, 1)}, {"DWBM", "C001"}, {"DWMC", "客户甲"}, {"WJS", 40},
                             {"SKQZ", at(kYear, 6, 1)}, {"ZDR", "admin"}, {"SH", "T"}});
        insert(c, "SKD_ZB", {{"ID", "K1"}, {"RQ", at(kYear, 5, 2)}, {"DWBM", "C001"}, {"DWMC", "客户甲"}, {"WJS", 10},
                             {"BJ", "T"}, {"SH", "T"}});
        insert(c, "SKD_ZB", {{"ID", "K2"}, {"RQ", at(kYear, 5, 3)}, {"DWBM", "C001"}, {"DWMC", "客户甲"}, {"WJS", 5},
                             {"BJ", "F"}, {"SH", "T"}});  // not an advance
        // This document is still open with 7 but dated one day before the year, so it must not
        // appear among the open items of 2025. It also stays as the single row of an unmarked
        // table in the clearing test.
        insert(c, "RKD_ZB", {{"ID", "R0"}, {"RQ", at(kYear - 1, 12, 31)}, {"DWBM", "G1"}, {"WJS", 7}, {"SH", "T"}});
        insert(c, "QCWLD_ZB", {{"ID", "W0"}, {"RQ", at(kYear, 1, 1)}, {"ZY", "期初"}, {"SH", "T"}});
        // Of the original 10 only 8 are still open. The new opening starts from these 8 as YJS,
        // with no EJS, instead of repeating 10 and 2.
        insert(c, "QCWLD_MX", {{"ID", "W0"}, {"XH", 1}, {"NB", 1}, {"DJLX", "期初往来余额单"}, {"DWBM", "C002"},
                               {"DWMC", "客户乙"}, {"KXLX", "应收账款"}, {"YJS", 10}, {"EJS", 2}, {"WJS", 8}, {"BZ", "旧账"}});
        // A points line in the old opening must not be carried as an open item. The 50 differs
        // from the 5 on the member's own record, so the source used shows: the member document is
        // expected to say 5.
        insert(c, "QCWLD_MX", {{"ID", "W0"}, {"XH", 2}, {"NB", 2}, {"DWBM", "C002"}, {"KXLX", "会员积分"}, {"WJS", 50}});

        // C001 has only a spending total and C002 only card and points balances, so each of the
        // three member documents gets exactly one line. A member whose balance is zero gets none.
        insert(c, "BM_WLDW", {{"BM", "C001"}, {"MC", "客户甲"}, {"QY_FLAG", "T"}, {"LJXF", 100}, {"CARD_YE", 0}, {"SYJF", 0}});
        insert(c, "BM_WLDW", {{"BM", "C002"}, {"MC", "客户乙"}, {"QY_FLAG", "T"}, {"LJXF", 0}, {"CARD_CZ", 50},
                              {"CARD_XF", 20}, {"CARD_YE", 30}, {"LJJF", 9}, {"DXJF", 4}, {"SYJF", 5}});
        // This disabled partner has a spending total of 10, yet the expected document lists only
        // C001, so disabled partners are left out here. Stock is treated differently: a disabled
        // department's stock is carried.
        insert(c, "BM_WLDW", {{"BM", "C003"}, {"MC", "停用"}, {"QY_FLAG", "F"}, {"LJXF", 10}});
    }

    // The summary and the date are both needed: the open items and the three member documents
    // share one table and one date and differ in ZY, while the old openings have another date.
    QString carried(const QString& table, const QString& summary)
    {
        return db::scalar(conn(), QStringLiteral("select ID from %1 where ZY=:zy and RQ=:rq").arg(table),
                          {{"zy", summary}, {"rq", at(kYear + 1, 1, 1)}})
            .toString();
    }
    // The lines of a document, as "column=value" texts of the columns asked, by the order given.
    QStringList lines(const QString& table, const QString& id, const QStringList& columns, const QString& order)
    {
        // The columns come back in the order asked, which fixes the order of values in the
        // expected strings. Table, column and order names are inserted as text; the ID is bound.
        db::Query q(conn(), QStringLiteral("select %1 from %2 where ID=:id order by %3").arg(columns.join(u','), table, order));
        q.bind("id", id).exec();
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant v = q.value(i);
                // Numeric cells are rewritten so that 10, 10.0 and 10.00 compare equal whatever
                // text the database returns. QString::number keeps six significant digits, which
                // the longest code, 224101, just fits; a longer number would be rounded or turned
                // into exponent form. Codes with leading zeros would lose them. Null becomes "-",
                // which keeps it apart from a stored 0.
                bool number = false;
                const double d = v.toString().toDouble(&number);
                cells << (v.isNull() ? QString("-") : number ? QString::number(d) : v.toString());
            }
            out << cells.join(u' ');
        }
        return out;
    }
    QStringList period()
    {
        db::Query q(conn(), "select QYND,QYYF,DQYF from GG_XTBL");
        q.exec();
        EXPECT_TRUE(q.next());
        return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    }
    // What a failed or killed carry must leave unchanged.
    QStringList untouched()
    {
        // The lines of the document tables are covered as well as the heads, and so are the rows
        // of GG_LSH and the period. A rollback that forgot any of them would fail the comparison
        // even if no opening document were left behind.
        QStringList all;
        for (const char* t : {"QCKCD_ZB", "QCKCD_MX", "QCKMD_ZB", "QCKMD_MX", "QCWLD_ZB", "QCWLD_MX"})
            all << QString(t) + ":" + rowsOf(conn(), t, "ID").join(u';');
        all << "GG_LSH:" + rowsOf(conn(), "GG_LSH", "YGBM,DJLX").join(u';');
        all << "GG_XTBL:" + period().join(u',');
        return all;
    }
};

TEST_P(YearEnd, CarriesStockAccountsOpenItemsMembersAndThePeriodInOneRun)
{
    fillYear();
    // The period starts at month 3 and day-to-day month 11, two different values, so the expected
    // "1" and "1" can only come from the carry resetting both columns.
    db::exec(conn(), "update GG_XTBL set QYND=:y, QYYF=:m, DQYF=:d", {{"y", kYear}, {"m", 3}, {"d", 11}});
    auto ctx = context();
    // One call with kAll runs all sections. The rest of the test checks each section's documents
    // against the figures from fillYear.
    const yearend::CarryOutcome out = yearend::CarryForward(ctx, kYear, yearend::kAll);
    EXPECT_EQ(out.documents.size(), 6);  // one stock, accounts, open items, three member documents

    // Stock: only D1 (value without available quantity is carried with its owned quantity).
    EXPECT_EQ(rowCount(conn(), "select count(*) from QCKCD_ZB where ZY=:zy", {{"zy", "年初结转"}}), 1);
    const QString stock = carried("QCKCD_ZB", "年初结转");
    ASSERT_FALSE(stock.isEmpty());
    EXPECT_EQ(db::scalar(conn(), "select BMBM from QCKCD_ZB where ID=:id", {{"id", stock}}).toString(), "D1");
    // The head totals are the sums of the two lines: 10 and 3 make 13, 50 and 9 make 59. The
    // document comes out approved at once, with the user code as ZDR and the name from the context
    // as SHR.
    EXPECT_EQ(lines("QCKCD_ZB", stock, {"SH", "ZDR", "SHR", "ZSL", "ZJE"}, "ID"), QStringList{"T admin 管理员 13 59"});
    EXPECT_EQ(lines("QCKCD_MX", stock, {"XH", "YPBM", "YPMC", "JLDW", "CB", "RKPH", "CKBM", "SL", "DJ", "JE", "JCSL", "JRSL"}, "XH"),
              (QStringList{"1 M1 药M1 盒 1 R1 C1 10 5 50 10 0", "2 M2 药M2 盒 1 R2 C1 3 3 9 0 0"}));

    // Accounts: opening 20 + 100 for cash, the auxiliary line under 1122, 6001 written with 0.
    const QString accounts = carried("QCKMD_ZB", "年初结转");
    // The gaps of three spaces are one separator from lines() plus two leading spaces that belong
    // to KMMC. Each account fills only the side of its FX: debit accounts leave NC_DF null, credit
    // accounts leave NC_JF null. Account 6001 had no movement and still gets a line, with 0 and
    // not null.
    EXPECT_EQ(lines("QCKMD_MX", accounts, {"KMID", "KMBM", "KMMC", "FX", "NC_JF", "NC_DF", "YE_JF", "YE_DF", "DWBM"}, "KMID"),
              (QStringList{"1001 1001   现金 借 120 - 120 - -", "1122 1122   应收账款 借 30 - 30 - -",
                           "1122,C001 C001   应收账款-客户甲 借 30 - 30 - C001", "2202 2202   应付账款 贷 - 130 - 130 -",
                           "6001 6001   主营业务收入 贷 - 0 - 0 -"}));

    // Open items: the sale with its due date, the advance receipt only, the year's open opening
    // line with YJS from its open amount; the member kind left to the member documents.
    const QString open = carried("QCWLD_ZB", "年初结转-应收应付");
    // XH runs on across the sources, so the line taken from the old opening is number 3. It keeps
    // its remark but has no DJID. R0, K2 and the points line of W0 would each add a line if their
    // filter were lost.
    EXPECT_EQ(lines("QCWLD_MX", open, {"XH", "DJLX", "DJID", "DWBM", "KXLX", "YJS", "EJS", "WJS", "BZ"}, "XH"),
              (QStringList{"1 销售出库单 S1 C001 应收账款 40 - 40 -", "2 收款单 K1 C001 预收账款 10 - 10 -",
                           "3 期初往来余额单 - C002 应收账款 8 - 8 旧账"}));
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select JSQZ from QCWLD_MX where ID=:id and XH=1", {{"id", open}})),
              at(kYear, 6, 1));

    EXPECT_EQ(lines("QCWLD_MX", carried("QCWLD_ZB", "年初结转-累计消费"), {"XH", "DWBM", "KXLX", "YJS", "EJS", "WJS"}, "XH"),
              QStringList{"1 C001 累计消费 - - 100"});
    EXPECT_EQ(lines("QCWLD_MX", carried("QCWLD_ZB", "年初结转-会员充值"), {"XH", "DWBM", "KXLX", "YJS", "EJS", "WJS"}, "XH"),
              QStringList{"1 C002 会员充值 50 20 30"});
    EXPECT_EQ(lines("QCWLD_MX", carried("QCWLD_ZB", "年初结转-会员积分"), {"XH", "DWBM", "KXLX", "YJS", "EJS", "WJS"}, "XH"),
              QStringList{"1 C002 会员积分 9 4 5"});

    EXPECT_EQ(period(), (QStringList{"2026", "1", "1"}));
    // Nothing of the old year changed.
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where RKPH='R1'").toDouble(), 10);
    // The carry copies open amounts; it does not settle the documents they come from, so S1 still
    // shows its 40.
    EXPECT_EQ(db::scalar(conn(), "select WJS from XSD_ZB where ID='S1'").toDouble(), 40);
}

// Lines go out in pieces as they are built; any piece size writes the same documents.
TEST_P(YearEnd, DocumentsWrittenInPiecesAreTheSame)
{
    QList<QStringList> runs;
    for (int piece : {0, 1, 2}) {
        // A fresh database is needed for each piece size, because a year that has been carried is
        // refused a second time. Starting from the same data also makes the document numbers
        // comparable.
        database_ = std::make_unique<testkit::TestDatabase>(GetParam(), testkit::Contents::BaseData);
        fillYear();
        yearend::SetLinesPerWriteForTests(piece);
        auto ctx = context();
        yearend::CarryForward(ctx, kYear, yearend::kAll);
        runs << untouched();
    }
    // The setting outlives the fixture, so it is put back to 0, the value of the first run that
    // the other two are compared with.
    yearend::SetLinesPerWriteForTests(0);
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(runs[2], runs[0]);
}

TEST_P(YearEnd, AnEmptyYearStillWritesTheAccountAndPartnerDocuments)
{
    insert(conn(), "BM_KM", {{"ID", "1001"}, {"BM", "1001"}, {"MC", "现金"}, {"FX", "借"}, {"QY_FLAG", "T"}});
    insert(conn(), "QCKMD_ZB", {{"ID", "KM0"}, {"RQ", at(kYear, 1, 1)}, {"ZY", "期初"}, {"SH", "T"}});
    // Only YE_JF is filled here, not NC_JF, and the carried NC_JF must still be 20. The new
    // opening therefore builds on the old opening's closing balance and not on its year-start
    // column.
    insert(conn(), "QCKMD_MX", {{"ID", "KM0"}, {"KMID", "1001"}, {"KMBM", "1001"}, {"FX", "借"}, {"YE_JF", 20}});
    auto ctx = context();
    yearend::CarryForward(ctx, kYear, yearend::kAll);
    EXPECT_EQ(rowCount(conn(), "select count(*) from QCKCD_ZB"), 0);
    // Without vouchers the opening balance still goes on.
    EXPECT_EQ(lines("QCKMD_MX", carried("QCKMD_ZB", "年初结转"), {"KMID", "NC_JF"}, "KMID"), QStringList{"1001 20"});
    // The partner documents are written as heads without lines. These heads matter later: the
    // clearing reports a section as not carried when one of its documents cannot be found. For
    // stock, nothing held means no document at all.
    for (const char* zy : {"年初结转-应收应付", "年初结转-累计消费", "年初结转-会员充值", "年初结转-会员积分"}) {
        const QString id = carried("QCWLD_ZB", zy);
        EXPECT_FALSE(id.isEmpty()) << zy;
        EXPECT_EQ(rowCount(conn(), "select count(*) from QCWLD_MX where ID=:id", {{"id", id}}), 0) << zy;
    }
}

// The account lines of the year's vouchers and openings: the class line, auxiliary lines under
// their own parent (one partner under two accounts, an item under a second-level account), an
// auxiliary opening line without movement.
TEST_P(YearEnd, AuxiliaryAccountLinesStayUnderTheirOwnParent)
{
    db::Connection& c = conn();
    const auto account = [&](const char* bm, const char* fx, int cc, const char* fzDw, const char* fzBm) {
        insert(c, "BM_KM", {{"ID", bm}, {"BM", bm}, {"MC", QString("科目") + bm}, {"FX", fx}, {"FL", "资产"}, {"CC", cc},
                            {"FZ_DW", fzDw}, {"FZ_BM", fzBm}, {"FZ_YG", "F"}, {"QY_FLAG", "T"}});
    };
    account("1", "借", 1, "F", "F");  // the class line
    account("1001", "借", 1, "F", "F");
    account("1122", "借", 1, "T", "F");
    account("2202", "贷", 1, "T", "F");
    account("2241", "贷", 1, "F", "F");
    account("224101", "贷", 2, "F", "T");
    insert(c, "QCKMD_ZB", {{"ID", "KM0"}, {"RQ", at(kYear, 1, 1)}, {"ZY", "期初"}, {"SH", "T"}});
    // The opening has lines for 1122 and its partner C009 but none for the class line "1". So 1122
    // closes at 37, which is 7 plus 30, while the class line is expected to hold only the year's
    // movement.
    insert(c, "QCKMD_MX", {{"ID", "KM0"}, {"KMID", "1122"}, {"KMBM", "1122"}, {"FX", "借"}, {"NC_JF", 7}, {"YE_JF", 7}});
    // C009 has no voucher line in the year. Its opening of 7 must still come through as
    // "1122,C009", although nothing in the vouchers names this partner.
    insert(c, "QCKMD_MX", {{"ID", "KM0"}, {"KMID", "1122,C009"}, {"KMBM", "C009"}, {"KMMC", "  客户丙"}, {"FX", "借"},
                           {"DWBM", "C009"}, {"NC_JF", 7}, {"YE_JF", 7}});
    insert(c, "JZPZ_ZB", {{"ID", "P1"}, {"RQ", at(kYear, 3, 1)}, {"SH", "T"}});
    // C001 appears under both 1122 and 2202, so a key made of the partner code alone would merge
    // 30 and 12. The line for D1 has its account at the second level: 224101 is the parent, giving
    // "224101,D1", and the same 40 also counts for 224101 and for 2241.
    const QVariantMap voucherLines[] = {
        {{"KM1BM", "1001"}, {"KMQC", "现金"}, {"JFJE", 100}},
        {{"KM1BM", "1122"}, {"KM2BM", "C001"}, {"KMQC", "应收-甲"}, {"DWBM", "C001"}, {"JFJE", 30}},
        {{"KM1BM", "2202"}, {"KM2BM", "C001"}, {"KMQC", "应付-甲"}, {"DWBM", "C001"}, {"DFJE", 12}},
        {{"KM1BM", "2241"}, {"KM2BM", "224101"}, {"KM3BM", "D1"}, {"KMQC", "押金-一店"}, {"BMBM", "D1"}, {"DFJE", 40}},
        {{"KM1BM", "1"}, {"KMQC", "资产"}, {"JFJE", 5}},  // booked on the class itself: counted once
    };
    int xh = 0;
    for (QVariantMap v : voucherLines) {
        v.insert("ID", "P1");
        v.insert("XH", ++xh);
        insert(c, "JZPZ_MX", v);
    }
    auto ctx = context();
    yearend::CarryForward(ctx, kYear, yearend::kAccounts);
    QStringList got = lines("QCKMD_MX", carried("QCKMD_ZB", "年初结转"), {"KMID", "DWBM", "BMBM", "NC_JF", "NC_DF"}, "KMID");
    // Sorting again in Qt makes the order independent of the database's collation, which may place
    // the comma in codes such as "1122,C001" differently.
    got.sort();
    // The class line is 100 plus 30 from the accounts below it plus the 5 booked on it directly,
    // which makes 135. Counting the 5 twice would give 140, and adding the opening of 1122 would
    // give 142.
    EXPECT_EQ(got, (QStringList{"1 - - 135 -", "1001 - - 100 -", "1122 - - 37 -", "1122,C001 C001 - 30 -",
                                "1122,C009 C009 - 7 -", "2202 - - - 12", "2202,C001 C001 - - 12", "2241 - - - 40",
                                "224101 - - - 40", "224101,D1 - D1 - 40"}));
}

// Stock of every department is carried, a disabled one's too; a clinic department's never.
TEST_P(YearEnd, StockOfADisabledDepartmentIsCarried)
{
    fillYear();
    insert(conn(), "BM_BM", {{"BM", "D3"}, {"MC", "停业店"}, {"LX", "自营"}, {"QY_FLAG", "F"}});
    insert(conn(), "KC_KCDTB", {{"BMBM", "D3"}, {"CKBM", "C1"}, {"CKMC", "主库"}, {"YPBM", "M2"}, {"SCPH", "P"}, {"RKPH", "R9"},
                                {"KCSL", 4}, {"KYSL", 4}, {"KCJE", 8}, {"CBJJ", 2}, {"JCSL", 0}, {"JRSL", 0},
                                {"SCRQ", at(2024, 6, 1)}, {"YXQZ", at(2027, 6, 1)}});
    auto ctx = context();
    yearend::CarryForward(ctx, kYear, yearend::kStock);
    // Only heads are read, one per department. D2 is missing because it holds nothing, and K1
    // because it is a clinic, so a disabled flag on D3 is the one property that must not matter.
    db::Query q(conn(), "select BMBM,ZSL,ZJE from QCKCD_ZB where ZY=:zy order by BMBM");
    q.bind("zy", "年初结转").exec();
    QStringList got;
    while (q.next())
        got << q.value(0).toString() + " " + QString::number(q.value(1).toDouble()) + " " + QString::number(q.value(2).toDouble());
    EXPECT_EQ(got, (QStringList{"D1 13 59", "D3 4 8"}));
}

TEST_P(YearEnd, EachSectionAloneWritesOnlyItsOwn)
{
    // The three numbers are document heads expected per table. Members count 3 because spending,
    // card and points are separate documents in the partner table; open items add 1 there.
    struct Case {
        QString mode;
        int stock, accounts, partners;
        bool period;
    };
    const QList<Case> cases{
        {yearend::kStock, 1, 0, 0, false},    {yearend::kAccounts, 0, 1, 0, false}, {yearend::kOpenItems, 0, 0, 1, false},
        {yearend::kMembers, 0, 0, 3, false},  {yearend::kPeriod, 0, 0, 0, true},
    };
    fillYear();
    for (const Case& k : cases) {
        // Each case starts without the documents of the case before, since a repeated section
        // would be refused and old heads would be counted. The stock lines go before their heads
        // because the subselect finds them through those heads.
        db::exec(conn(), "delete from QCKCD_MX where ID in (select ID from QCKCD_ZB where RQ=:rq)", {{"rq", at(kYear + 1, 1, 1)}});
        for (const char* t : {"QCKCD_ZB", "QCKMD_ZB", "QCWLD_ZB"})
            db::exec(conn(), QString("delete from %1 where RQ=:rq").arg(t), {{"rq", at(kYear + 1, 1, 1)}});
        // Both months are set to 5 so that a section which touches the period by mistake is
        // noticed: it would show 1 instead of 5.
        db::exec(conn(), "update GG_XTBL set QYND=:y, QYYF=:m, DQYF=:m", {{"y", kYear}, {"m", 5}});
        auto ctx = context();
        yearend::CarryForward(ctx, kYear, k.mode);
        const auto written = [&](const char* table) {
            return rowCount(conn(), QString("select count(*) from %1 where RQ=:rq").arg(table), {{"rq", at(kYear + 1, 1, 1)}});
        };
        EXPECT_EQ(written("QCKCD_ZB"), k.stock) << k.mode.toStdString();
        EXPECT_EQ(written("QCKMD_ZB"), k.accounts) << k.mode.toStdString();
        EXPECT_EQ(written("QCWLD_ZB"), k.partners) << k.mode.toStdString();
        EXPECT_EQ(period(), (k.period ? QStringList{"2026", "1", "1"} : QStringList{"2025", "5", "5"})) << k.mode.toStdString();
    }
}

TEST_P(YearEnd, RefusalsNameWhatKeepsTheYearFromBeingCarried)
{
    // Each case changes a freshly filled year in setup and gives the mode and books switch to try.
    // The setup runs before the snapshot, so its own rows are part of what must stay unchanged.
    struct Case {
        const char* name;
        std::function<void(db::Connection&)> setup;
        bool books;
        QString mode;
        QString expected;  // a part of the refusal; empty: none
    };
    const QList<Case> cases{
        {"an unapproved stock-in", [](db::Connection& c) { insert(c, "RKD_ZB", {{"ID", "U1"}, {"RQ", at(kYear, 2, 1)}, {"SH", "F"}}); },
         false, yearend::kAll, "采购入库单：1张"},
        {"an unapproved one of the year after", [](db::Connection& c) { insert(c, "RKD_ZB", {{"ID", "U2"}, {"RQ", at(kYear + 1, 1, 2)}, {"SH", "F"}}); },
         false, yearend::kAll, ""},
        {"unbooked with the books on", [](db::Connection&) {}, true, yearend::kAll, "销售出库单：1张"},
        {"unbooked with the books off", [](db::Connection&) {}, false, yearend::kAll, ""},
        {"booked with the books on",
         [](db::Connection& c) {
             // Setting PZH marks the documents as booked. Together with the two cases before it,
             // this shows that a missing PZH blocks the carry only when the books are on.
             for (const char* t : {"XSD_ZB", "SKD_ZB", "RKD_ZB"})
                 db::exec(c, QString("update %1 set PZH=:p").arg(t), {{"p", "PZ1"}});
         },
         true, yearend::kAll, ""},
        {"the period alone is never refused", [](db::Connection& c) { insert(c, "RKD_ZB", {{"ID", "U3"}, {"RQ", at(kYear, 2, 1)}, {"SH", "F"}}); },
         false, yearend::kPeriod, ""},
    };
    for (const Case& k : cases) {
        database_ = std::make_unique<testkit::TestDatabase>(GetParam(), testkit::Contents::BaseData);
        fillYear();
        k.setup(conn());
        const QString refusal = yearend::CarryRefusal(conn(), kYear, k.mode, k.books);
        if (k.expected.isEmpty()) {
            EXPECT_TRUE(refusal.isEmpty()) << k.name << ": " << refusal.toStdString();
            // Cases without a refusal stop here; what a successful carry writes is checked by
            // other tests.
            continue;
        }
        EXPECT_TRUE(refusal.contains(k.expected)) << k.name << ": " << refusal.toStdString();
        // The carry itself refuses the same way and writes nothing.
        const QStringList before = untouched();
        auto ctx = context(k.books);
        // CarryForward has to repeat the check itself, because a caller may not have asked
        // CarryRefusal first. The exception must carry the identical text, and the snapshot shows
        // that nothing was written before it was thrown.
        try {
            yearend::CarryForward(ctx, kYear, k.mode);
            ADD_FAILURE() << k.name << ": carried";
        } catch (const yearend::Refused& e) {
            EXPECT_EQ(e.text(), refusal) << k.name;
        }
        EXPECT_EQ(untouched(), before) << k.name;
    }
    int year = 0;
    // ReadYear returns a message when the text cannot be used and an empty string when it can; the
    // year comes back through the pointer. Blanks count as not filled in.
    EXPECT_EQ(yearend::ReadYear("  ", &year), "请先填写[结转数据所属年度]!");
    EXPECT_TRUE(yearend::ReadYear("2025", &year).isEmpty());
    EXPECT_EQ(year, 2025);
}

TEST_P(YearEnd, ASecondCarryOfTheYearIsRefusedSectionBySection)
{
    fillYear();
    auto ctx = context();
    yearend::CarryForward(ctx, kYear, yearend::kStock);
    EXPECT_TRUE(yearend::CarryRefusal(conn(), kYear, yearend::kStock, false).contains("已经结转过(库存结存)"));
    // Running everything is refused as soon as a single section has been carried, and the text
    // names that section. The sections not yet carried can still be run one at a time, as the
    // accounts show next.
    EXPECT_TRUE(yearend::CarryRefusal(conn(), kYear, yearend::kAll, false).contains("库存结存"));
    EXPECT_TRUE(yearend::CarryRefusal(conn(), kYear, yearend::kAccounts, false).isEmpty());
    yearend::CarryForward(ctx, kYear, yearend::kAccounts);
    yearend::CarryForward(ctx, kYear, yearend::kOpenItems);
    yearend::CarryForward(ctx, kYear, yearend::kMembers);
    for (const QString& mode : {yearend::kAll, yearend::kAccounts, yearend::kOpenItems, yearend::kMembers})
        EXPECT_FALSE(yearend::CarryRefusal(conn(), kYear, mode, false).isEmpty()) << mode.toStdString();
    // Resetting the period writes no opening document, so it is not blocked by what has already
    // been carried.
    EXPECT_TRUE(yearend::CarryRefusal(conn(), kYear, yearend::kPeriod, false).isEmpty());
    // The new year itself is carried in its turn: its openings are its own.
    EXPECT_TRUE(yearend::CarryRefusal(conn(), kYear + 1, yearend::kAll, false).isEmpty());
}

TEST_P(YearEnd, AFailureInTheLastSectionLeavesNothingAndARerunSucceeds)
{
    // Lines sent in the usual pieces, and one by one (every line already out when it fails).
    for (const int piece : {0, 1}) {
        SCOPED_TRACE(piece);
        database_ = std::make_unique<testkit::TestDatabase>(GetParam(), testkit::Contents::BaseData);
        yearend::SetLinesPerWriteForTests(piece);
        fillYear();
        const QStringList before = untouched();
        // The error is raised at the period, the last section, when the four others have already
        // done their work. Only a transaction around the whole carry can then restore the
        // snapshot; one per section would leave documents behind.
        yearend::SetSectionHookForTests([](const QString& section) {
            if (section == yearend::kPeriod)
                throw db::DbError("injected");
        });
        auto ctx = context();
        EXPECT_THROW(yearend::CarryForward(ctx, kYear, yearend::kAll), db::DbError);
        // The hook is global and would make the rerun fail as well, so it is removed before
        // anything else is carried.
        yearend::SetSectionHookForTests({});
        EXPECT_EQ(untouched(), before);
        auto again = context();
        EXPECT_EQ(yearend::CarryForward(again, kYear, yearend::kAll).documents.size(), 6);
        // The four heads are one for open items and three for members. Together with the two stock
        // lines for M1 and M2, they show that the failed run left no rows to be counted twice.
        EXPECT_EQ(rowCount(conn(), "select count(*) from QCWLD_ZB where RQ=:rq", {{"rq", at(kYear + 1, 1, 1)}}), 4);
        EXPECT_EQ(rowCount(conn(), "select count(*) from QCKCD_MX"), 2);
    }
    yearend::SetLinesPerWriteForTests(0);
}

// The child of the next test: carries the year and halts after the open items.
TEST(YearEndKilledChild, HaltsInsideTheCarry)
{
    // The test binary starts this test again in a process of its own. In an ordinary run there is
    // no order, so it is skipped; otherwise it would stay in the loop below without end.
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "run by YearEnd.AKilledCarryLeavesNothing";
    db::Connection c;
    c.open(order->params);
    yearend::SetSectionHookForTests([](const QString& section) {
        if (section != yearend::kOpenItems)
            return;
        // The flush is needed because the process never gets to a normal exit: a line left in the
        // output buffer would not reach the parent. The hook does not return or throw, so no
        // rollback code in the carry gets a chance to run, and undoing the work is left to the
        // database.
        std::fputs("halted\n", stdout);
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    yearend::CarryContext ctx{NumberingContext{c, "admin", "7", "01", QDate(2026, 1, 3)}, "管理员", false};
    // The year to carry arrives as the text of the document field, which the parent fills from
    // kYear.
    yearend::CarryForward(ctx, order->document.toInt(), yearend::kAll);
}

TEST_P(YearEnd, AKilledCarryLeavesNothingAndARerunSucceeds)
{
    fillYear();
    const QStringList before = untouched();
    // The string names the child test above and must follow any renaming of it. A failure stops
    // the test, since an unchanged database would prove nothing if no carry had been interrupted.
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), QString::number(kYear), 0,
                                           "YearEndKilledChild.HaltsInsideTheCarry"));
    EXPECT_EQ(untouched(), before);
    auto ctx = context();
    EXPECT_EQ(yearend::CarryForward(ctx, kYear, yearend::kAll).documents.size(), 6);
}

INSTANTIATE_BOTH_KINDS(YearEnd);

// Clearing: the IsEnd tables, prepaid expenses still to amortise, the openings before the new year.
class Clearing : public YearEnd {
protected:
    // This only updates rows that already exist in GG_TB_ZB; a table name without a row there
    // stays unmarked without any error.
    void markEnd(const QStringList& tables)
    {
        for (const QString& t : tables)
            db::exec(conn(), "update GG_TB_ZB set IsEnd=:t where TableName=:n", {{"t", "T"}, {"n", t}});
    }
    // Only the record of a backup is written, no file. The clearing is expected to look at its
    // time.
    void backup(const QDateTime& when)
    {
        insert(conn(), "GG_LOG_BF", {{"BF_TIME", when}, {"BF_FILE", "/tmp/b.bak"}, {"CZY", "admin"}});
    }
};

TEST_P(Clearing, EmptiesTheMarkedTablesKeepsPrepaidAndTheNewOpenings)
{
    fillYear();
    // RKD_ZB is left out on purpose, so the test can see that an unmarked table keeps its rows.
    markEnd({"XSD_ZB", "SKD_ZB", "FSD_ZB", "FSD_MX", "FSD_JS"});
    for (const char* id : {"F1", "F2"}) {
        insert(conn(), "FSD_ZB", {{"ID", id}, {"RQ", at(kYear, 4, 1)}, {"SH", "T"}});
        insert(conn(), "FSD_JS", {{"ID", id}, {"XH", 1}, {"JSJE", 12}});
    }
    insert(conn(), "FSD_MX", {{"ID", "F1"}, {"XH", 1}, {"DTX", 12}, {"ETX", 12}, {"WTX", 0}});
    insert(conn(), "FSD_MX", {{"ID", "F2"}, {"XH", 1}, {"DTX", 12}, {"ETX", 12}, {"WTX", 0}});
    // F2 has one finished line and one with 10 still open. A single open line keeps the whole
    // document: its head, both lines and its FSD_JS row. F1 has nothing open and goes completely.
    insert(conn(), "FSD_MX", {{"ID", "F2"}, {"XH", 2}, {"DTX", 12}, {"ETX", 2}, {"WTX", 10}});  // still to amortise
    insert(conn(), "XSD_ZB", {{"ID", "S2"}, {"RQ", at(kYear + 1, 1, 5)}, {"SH", "T"}});  // already the new year's

    EXPECT_EQ(yearend::PlanClearing(conn(), kYear).refusal, "2025年还没有结转，不能清理帐套！");
    auto ctx = context();
    yearend::CarryForward(ctx, kYear, yearend::kAll);
    // A backup dated 31 December 2025 does not count, while one of 4 January 2026 does. The first
    // attempt must therefore be refused although the carry is done, and both rows of XSD_ZB must
    // still be there.
    backup(at(kYear, 12, 31));
    EXPECT_TRUE(yearend::PlanClearing(conn(), kYear).refusal.contains("还没有备份记录"));
    EXPECT_THROW(yearend::ClearCarriedYear(conn(), kYear), yearend::Refused);
    EXPECT_EQ(rowCount(conn(), "select count(*) from XSD_ZB"), 2);
    backup(at(kYear + 1, 1, 4));

    const yearend::ClearingPlan plan = yearend::PlanClearing(conn(), kYear);
    EXPECT_TRUE(plan.refusal.isEmpty());
    const QString question = yearend::ClearingQuestion(plan);
    EXPECT_TRUE(question.startsWith("为确保数据安全，在清理2025年数据前，请您确认已经结转成功，继续吗？")) << question.toStdString();
    EXPECT_TRUE(question.contains("XSD_ZB")) << question.toStdString();
    // A marked table is emptied without regard to the date, so S2 of January 2026 is deleted along
    // with S1. The question has to tell the user that one of the two rows belongs to the new year.
    EXPECT_TRUE(question.contains("2行(其中1行是2026年的)")) << question.toStdString();
    EXPECT_TRUE(question.contains("FSD_MX")) << question.toStdString();

    yearend::ClearCarriedYear(conn(), kYear);
    EXPECT_EQ(rowCount(conn(), "select count(*) from XSD_ZB"), 0);
    EXPECT_EQ(rowCount(conn(), "select count(*) from SKD_ZB"), 0);
    EXPECT_EQ(rowsOf(conn(), "FSD_ZB", "ID").size(), 1);
    EXPECT_EQ(db::scalar(conn(), "select ID from FSD_ZB").toString(), "F2");
    EXPECT_EQ(rowCount(conn(), "select count(*) from FSD_MX where ID='F2'"), 2);
    EXPECT_EQ(rowCount(conn(), "select count(*) from FSD_MX"), 2);
    EXPECT_EQ(rowCount(conn(), "select count(*) from FSD_JS"), 1);
    // A table not marked is left alone; the old openings go, the new ones stay.
    EXPECT_EQ(rowCount(conn(), "select count(*) from RKD_ZB"), 1);
    EXPECT_EQ(rowCount(conn(), "select count(*) from QCWLD_ZB where ID='W0'"), 0);
    EXPECT_EQ(rowCount(conn(), "select count(*) from QCWLD_MX where ID='W0'"), 0);
    EXPECT_EQ(rowCount(conn(), "select count(*) from QCKMD_MX where ID='KM0'"), 0);
    // What remains are the new openings: four partner heads, two stock lines and five account
    // lines, the same counts the carry test expects.
    EXPECT_EQ(rowCount(conn(), "select count(*) from QCWLD_ZB"), 4);
    EXPECT_EQ(rowCount(conn(), "select count(*) from QCKCD_MX"), 2);
    EXPECT_EQ(rowCount(conn(), "select count(*) from QCKMD_MX"), 5);

    // Twice is harmless.
    const QStringList after = rowsOf(conn(), "QCWLD_MX", "ID,XH") + rowsOf(conn(), "FSD_MX", "ID,XH");
    yearend::ClearCarriedYear(conn(), kYear);
    EXPECT_EQ(rowsOf(conn(), "QCWLD_MX", "ID,XH") + rowsOf(conn(), "FSD_MX", "ID,XH"), after);
}

// The clearing removes the year's openings: every section of the carry must have written the new
// ones, and the books must have moved on to the following year.
TEST_P(Clearing, IsRefusedUntilEverySectionWasCarried)
{
    // The modes are carried in order, then after may damage the result. It is empty in most cases,
    // and since calling an empty std::function throws, it is tested before use.
    struct Case {
        const char* name;
        QStringList modes;
        std::function<void(db::Connection&)> after;
        QString missing;  // the sections named; empty: none missing
    };
    const QList<Case> cases{
        {"the stock alone", {yearend::kStock}, {}, "科目余额结转、应收应付结转、往来余额结转、重置会计期间"},
        {"all but the stock", {yearend::kAccounts, yearend::kOpenItems, yearend::kMembers, yearend::kPeriod}, {}, "库存结存"},
        {"all but the stock with no stock held",
         {yearend::kAccounts, yearend::kOpenItems, yearend::kMembers, yearend::kPeriod},
         [](db::Connection& c) { db::exec(c, "delete from KC_KCDTB where BMBM<>:k", {{"k", "K1"}}); },
         ""},
        {"all but the period", {yearend::kStock, yearend::kAccounts, yearend::kOpenItems, yearend::kMembers}, {}, "重置会计期间"},
        {"one member document gone",
         {yearend::kAll},
         [](db::Connection& c) { db::exec(c, "delete from QCWLD_ZB where ZY=:zy", {{"zy", "年初结转-会员积分"}}); },
         "往来余额结转"},
        {"everything", {yearend::kAll}, {}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        database_ = std::make_unique<testkit::TestDatabase>(GetParam(), testkit::Contents::BaseData);
        fillYear();
        // The year is set back to 2025 so that the period counts as moved only if the case runs
        // that section itself, whatever the base data holds. The backup is recorded so that it
        // cannot be the reason for a refusal.
        db::exec(conn(), "update GG_XTBL set QYND=:y", {{"y", kYear}});
        backup(at(kYear + 1, 1, 4));
        for (const QString& mode : k.modes) {
            auto ctx = context();
            yearend::CarryForward(ctx, kYear, mode);
        }
        if (k.after)
            k.after(conn());
        const QString refusal = yearend::PlanClearing(conn(), kYear).refusal;
        if (k.missing.isEmpty()) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            continue;
        }
        // The whole text is compared, so the sections must be named in this fixed order. In the
        // case without D1 and D2 stock, the missing stock document is not reported, as clinic
        // stock is never carried.
        EXPECT_EQ(refusal, QString("2025年还没有结转完(%1)，不能清理帐套！").arg(k.missing));
        EXPECT_THROW(yearend::ClearCarriedYear(conn(), kYear), yearend::Refused);
        // A refused clearing must not have removed the old openings, because for a section not yet
        // carried they may be the only record of its balances.
        EXPECT_EQ(rowCount(conn(), "select count(*) from QCKMD_MX where ID='KM0'"), 1) << "the year's openings kept";
        EXPECT_EQ(rowCount(conn(), "select count(*) from QCWLD_ZB where ID='W0'"), 1);
    }
}

// GoogleTest instantiates parameterised tests by suite. Clearing inherits the helpers of YearEnd
// but not its tests or its instantiation, so it needs this line for its own tests to run.
INSTANTIATE_BOTH_KINDS(Clearing);

}  // namespace
