// The vouchers of the purchase, order, stock and money documents, kind by kind: a document with
// its settlement and detail rows against the lines its voucher gets.
#include "voucherrun/VoucherRun.h"

#include "Assembly.h"
#include "GoodsDocument.h"
#include "InventoryPosting.h"
#include "MoneySettlement.h"
#include "OpenItems.h"
#include "PrepaidExpense.h"
#include "PurchaseKinds.h"
#include "PurchaseReturnPosting.h"
#include "SalesKinds.h"
#include "ScriptedPrompter.h"
#include "StockTaking.h"
#include "TestDatabase.h"
#include "TopUp.h"
#include "TransferPosting.h"
#include "WriteOff.h"
#include "db/Db.h"

#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace voucherrun;

namespace {

// Every document is stored at 10:00 of this day and every run and undo is made for it, so a stored
// document falls on the day being booked. The voucher numbers start with the same date, written
// 240506.
const QDate kDay(2024, 5, 6);
// The number expected of the first voucher of a run on empty voucher tables: the date 240506, the
// digits 0123 that also end the operator code OP0123, then 90, then a four-digit counter at 0001.
// The next voucher ends in 0002. It is compared as text, so the day and the operator used by run()
// must stay in step with it.
const QString kFirst = "2405060123900001";

// A settlement row (method, account, amount) or a detail row (name, account, amount).
struct Acct {
    // In a settlement row the name goes into both MC and KMQC; in a detail row it goes into KMQC
    // only. An empty kmbm is stored as NULL, which is how a case describes a row without account.
    QString name, kmbm;
    double amount;
};

// A document as a case describes it, not yet stored. store() turns columns into the _ZB row,
// settled into _JS rows and details into _MX rows. The empty defaults let a case stop at the last
// part it needs, so {"RKD", {}} is a document with nothing but the columns store() adds itself.
struct Doc {
    QString kind;
    QList<QPair<QString, QVariant>> columns = {};
    QList<Acct> settled = {};
    QList<Acct> details = {};
};

// "KMBM|KM1BM|KM2BM|KM3BM|KMQC|DWBM|BMBM|CKBM" of a line.
QString acct(const QString& kmbm, const QString& km1, const QString& km2, const QString& km3, const QString& kmqc,
             const QString& dwbm = {}, const QString& bmbm = "01", const QString& ckbm = {})
{
    // Empty parts keep their place between the bars, so there are always eight parts and an
    // account in the wrong column shows up as a difference. The order must match the select in
    // lines(), which joins its columns 1 to 8 the same way.
    return QStringList{kmbm, km1, km2, km3, kmqc, dwbm, bmbm, ckbm}.join('|');
}

// The account of a line kept per partner: the partner's code is appended to the role's code. For
// "2121" this gives KMBM and KM2BM "2121P01" under KM1BM "2121", and P01 again in DWBM. The name
// and the code are those store() writes into DWMC and DWBM.
QString partner(const QString& code, const QString& role, const QString& bmbm = "01")
{
    return acct(code + "P01", code, code + "P01", "", role + " - 甲公司(P01)", "P01", bmbm);
}

// The stock account of a department, its code appended to 1243: department 03 gives KMBM and KM2BM
// "124303". dept forms the account while bmbm is the department of the line itself, so a case on
// another department has to pass both.
QString stock(const QString& dept = "01", const QString& name = "门店", const QString& bmbm = "01")
{
    return acct("1243" + dept, "1243", "1243" + dept, "", "库存商品 - " + name + "(" + dept + ")", "", bmbm);
}

// An account taken over from a settlement row, a detail row or the document's header instead of
// being built from a role: KMBM equals KM1BM, there are no deeper levels, and the name is the
// row's own text. It matches store(), which writes one code into both columns.
QString copied(const QString& kmbm, const QString& name, const QString& bmbm = "01")
{
    return acct(kmbm, kmbm, "", "", name, "", bmbm);
}

// Expected and stored lines both pass through here, so they compare as text with two decimals:
// -3.2 becomes "-3.20", and a difference that vanishes in rounding to cents goes unnoticed. The
// side stays a letter, D or C, so a negative debit is not confused with a credit.
QString L(int xh, char side, const QString& account, double amount)
{
    return QString("%1 %2 %3 %4").arg(xh).arg(side).arg(account).arg(QString::number(amount, 'f', 2));
}

const QString kCash = copied("1001", "现金");
const QString kBank = copied("1002", "银行存款");
// The accounts from here to kCost come from roles, not from rows. Their names string the levels
// together with " - ", and their codes are the ones prepare() maps, so a changed mapping there has
// to be repeated here.
const QString kDiscount = acct("550301", "5503", "550301", "", "财务费用 - 现金折扣");
const QString kInputTax = acct("21710101", "2171", "217101", "21710101", "应交税金 - 增值税 - 进项税额");
const QString kPending = acct("191101", "1911", "191101", "", "待处理财产损溢 - 待处理流动资产损溢");
const QString kCost = acct("5401", "5401", "", "", "主营业务成本");

// One document with the voucher it should get. Empty lines with booked left true mean a voucher
// header without lines; booked false means the run passes the document over without failing, so no
// number, no voucher and no lines.
struct Case {
    const char* name;
    Doc doc;
    QStringList lines = {};
    bool booked = true;
};

}  // namespace

// Books stored documents through the voucher run and compares what lands in JZPZ_ZB and JZPZ_MX.
// Most tests go through check(): clear() empties the kind's tables and the vouchers, store()
// writes the document, run() books it, and pzh(), word() and lines() read the result back. Since
// the vouchers are emptied each time, numbering starts again and each case can expect kFirst.
// Tests about several kinds, failures or concurrent users call the same helpers directly, and must
// clear a kind before storing D1 in it again.
class DocumentVouchersTest : public testkit::BothKinds {
protected:
    DocumentVouchersTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        // Pairs of role name and account code. The codes of one branch extend each other, as in
        // 2171, 217101 and 21710101, and the expected accounts above spell out these same levels.
        const QList<QPair<QString, QString>> roles{
            {"应收账款", "1131"},     {"应付账款", "2121"},       {"预收账款", "2131"},         {"预付账款", "1151"},
            {"其它应付款", "2181"},   {"组装费用", "218101"},     {"主营业务收入", "5101"},     {"商品销售收入", "510101"},
            {"商品调拨收入", "510102"}, {"主营业务成本", "5401"}, {"库存商品", "1243"},         {"待处理财产损溢", "1911"},
            {"待处理流动资产损溢", "191101"}, {"应交税金", "2171"}, {"增值税", "217101"},       {"进项税额", "21710101"},
            {"销项税额", "21710105"}, {"财务费用", "5503"},       {"现金折扣", "550301"},       {"原材料", "1211"},
            {"生产成本", "4101"}};
        for (const auto& r : roles)
            mapRole(r.first, r.second);
    }
    // Sets the code of a role found by its name; an empty code is written as NULL, leaving the
    // role without account. Being an update, it changes nothing if the name has no row in GG_KM.
    // run() resolves the roles anew each time, so a change takes effect with the next run.
    void mapRole(const QString& role, const QString& code)
    {
        db::exec(conn(), "update GG_KM set KMBM=:bm where KMMC=:mc",
                 {{"bm", code.isEmpty() ? QVariant() : code}, {"mc", role}});
    }
    // The kinds no window makes: tables with the columns their vouchers read.
    void makeWindowlessTables()
    {
        // The condition 1=0 selects no row, so the new table takes the listed columns with their
        // types from BSD_ZB and starts empty. LYD and TKD get a warehouse (CKBM, CKMC) and no
        // department, which is why hasDepartment() leaves them out.
        db::exec(conn(), "create table LYD_ZB as select ID, RQ, SH, PZH, ZY, CKBM, CKMC, ZJE from BSD_ZB where 1=0");
        db::exec(conn(), "create table TKD_ZB as select ID, RQ, SH, PZH, ZY, CKBM, CKMC, ZJE from BSD_ZB where 1=0");
        // Unlike the two above, this kind has a department instead of a warehouse, so store()
        // fills BMBM and BMMC for it.
        db::exec(conn(), "create table LLD_ZB as select ID, RQ, SH, PZH, ZY, BMBM, BMMC, ZJE from BSD_ZB where 1=0");
    }
    // Decides whether store() writes DWBM and DWMC. A kind left out here is stored without
    // partner, so a new kind whose voucher has a partner line must be added or its account would
    // lack the P01.
    static bool hasPartner(const QString& kind)
    {
        return QStringList{"RKD", "THD", "DHD", "XDD", "SKD", "FKD", "HXD", "CZD", "SRD", "ZCD",
                           "GBD", "GFD", "KBD", "KFD"}
            .contains(kind);
    }
    // The partner documents settled on the spot: no window makes them, a set may have their
    // tables.
    void makePartnerSettledTables()
    {
        for (const QString k : {"GBD", "GFD", "KBD", "KFD"}) {
            // XJS is needed beside ZJE because the partner's share is their difference: 1000 with
            // 400 settled leaves 600.
            db::exec(conn(), "create table " + k +
                                 "_ZB as select ID, RQ, SH, PZH, ZY, BMBM, BMMC, DWBM, DWMC, ZJE, XJS from XSD_ZB "
                                 "where 1=0");
            db::exec(conn(), "create table " + k + "_JS as select * from XSD_JS where 1=0");
        }
        // The line's own ID, XH and JE come from XSD_MX, but the department columns are borrowed
        // from the header table XSD_ZB, as each goods line here carries its own department. The
        // join has no condition between the tables and needs none, since no row is selected.
        db::exec(conn(), "create table GBD_MX as select m.ID, m.XH, z.BMBM, z.BMMC, m.JE from XSD_MX m, XSD_ZB z "
                         "where 1=0");
    }
    // Adds one goods line to a document already stored. store() cannot do it through details,
    // because its insert names KM1BM, KMBM and KMQC, which this table does not have.
    void storeGoodsLine(const QString& id, int xh, const QString& dept, const QString& name, double je)
    {
        db::exec(conn(), "insert into GBD_MX (ID, XH, BMBM, BMMC, JE) values (:id, :xh, :bm, :mc, :je)",
                 {{"id", id}, {"xh", xh}, {"bm", dept}, {"mc", name}, {"je", je}});
    }
    // DBD names its two departments in columns of its own (DRBMBM and DCBMBM), and LYD and TKD
    // have a warehouse, so the plain BMBM and BMMC are left out for these three.
    static bool hasDepartment(const QString& kind) { return !QStringList{"DBD", "LYD", "TKD"}.contains(kind); }
    // The column of the _MX table that takes a detail row's amount; two kinds have their own and
    // the rest use JE.
    static QString detailAmount(const QString& kind)
    {
        return kind == "FSD" ? "DTX" : kind == "TXD" ? "XTX" : "JE";
    }
    // Stores the document with its rows: approved, dated the make day, with a summary, the
    // partner P01 and the department 01 where the kind has them.
    void store(const Doc& d, const QString& id = "D1")
    {
        // The values each document gets unless its case says otherwise. SH "T" marks it approved,
        // and the summary is the text lines() expects again on every voucher line.
        QList<QPair<QString, QVariant>> cols{
            {"ID", id}, {"RQ", QDateTime(kDay, QTime(10, 0))}, {"SH", "T"}, {"ZY", "摘要"}};
        if (hasPartner(d.kind))
            cols << QPair<QString, QVariant>{"DWBM", "P01"} << QPair<QString, QVariant>{"DWMC", "甲公司"};
        if (hasDepartment(d.kind))
            cols << QPair<QString, QVariant>{"BMBM", "01"} << QPair<QString, QVariant>{"BMMC", "门店"};
        // A case's column overrides the default of the same name instead of being appended,
        // because an insert may not name a column twice. New names are added at the end.
        for (const auto& c : d.columns) {
            bool replaced = false;
            for (auto& have : cols)
                if (have.first == c.first)
                    have.second = c.second, replaced = true;
            if (!replaced)
                cols << c;
        }
        QStringList names, marks;
        QList<QPair<QString, QVariant>> params;
        for (int i = 0; i < cols.size(); ++i) {
            names << cols[i].first;
            // Values are bound through numbered marks (:v0, :v1 and so on) so that dates, numbers
            // and text keep their types; only the column and table names are put into the
            // statement as text.
            marks << QString(":v%1").arg(i);
            params.append({QString("v%1").arg(i), cols[i].second});
        }
        db::exec(conn(), "insert into " + d.kind + "_ZB (" + names.join(',') + ") values (" + marks.join(',') + ")",
                 params);
        // Rows are numbered from 1 in the order the case lists them, and the numbering starts
        // again for the detail rows. The expected voucher lines follow that order.
        int xh = 0;
        for (const Acct& s : d.settled)
            db::exec(conn(),
                     "insert into " + d.kind + "_JS (ID, XH, MC, KM1BM, KMBM, KMQC, JSJE) values (:id, :xh, :mc, :km, "
                     ":km, :mc, :je)",
                     {{"id", id}, {"xh", ++xh}, {"mc", s.name}, {"km", s.kmbm.isEmpty() ? QVariant() : s.kmbm},
                      {"je", s.amount}});
        xh = 0;
        for (const Acct& m : d.details)
            db::exec(conn(),
                     "insert into " + d.kind + "_MX (ID, XH, KM1BM, KMBM, KMQC, " + detailAmount(d.kind) +
                         ") values (:id, :xh, :km, :km, :mc, :je)",
                     {{"id", id}, {"xh", ++xh}, {"mc", m.name}, {"km", m.kmbm.isEmpty() ? QVariant() : m.kmbm},
                      {"je", m.amount}});
    }
    // Empties the kind's own tables and all vouchers, including those of other kinds. Documents of
    // other kinds keep the number they were given, so a test that reuses one of them must clear
    // that kind as well.
    void clear(const QString& kind)
    {
        // Each table is tried on its own, so a missing _JS or _MX does not keep the later ones,
        // and above all the voucher tables, from being emptied. Only database errors are
        // swallowed.
        for (const QString& t : {kind + "_ZB", kind + "_JS", kind + "_MX", QString("JZPZ_ZB"), QString("JZPZ_MX")}) {
            try {
                db::exec(conn(), "delete from " + t);
            } catch (const db::DbError&) {
                // the kind has no such table
            }
        }
    }
    // Runs the given kinds in the given order, all ticked, and returns an outcome for each. The
    // kind's name becomes "单据" plus its code, which is the text the expected failure messages
    // carry in brackets.
    QList<KindOutcome> run(const QStringList& kinds)
    {
        QList<KindRow> rows;
        for (const QString& k : kinds)
            rows.append({k, "单据" + k, true});
        return RunKinds(conn(), RunSettings{kDay, "OP0123", "张三", ResolveRoles(conn())}, rows);
    }
    // The voucher's lines in XH order, each "XH side account amount".
    QStringList lines(const QString& voucher)
    {
        QStringList out;
        // The accounts sit at positions 1 to 8 in the order of acct(), the debit at 9, the credit
        // at 10 and the summary at 11; the indexes below depend on this order. The statement also
        // needs every one of these columns to exist, CKBM included.
        db::Query q(conn(), "select XH, KMBM, KM1BM, KM2BM, KM3BM, KMQC, DWBM, BMBM, CKBM, JFJE, DFJE, ZY from "
                            "JZPZ_MX where ID=:id order by XH");
        q.bind("id", voucher).exec();
        while (q.next()) {
            // The side is told by which amount is not NULL, not by which is above zero, so a line
            // of 0 still has a side and a negative amount stays where it was booked.
            const bool debit = !q.value(9).isNull();
            QStringList cols;
            for (int i = 1; i <= 8; ++i)
                cols << q.value(i).toString();
            out << L(q.value(0).toInt(), debit ? 'D' : 'C', cols.join('|'), q.value(debit ? 9 : 10).toDouble());
            // These two checks run for every line read, in every test: the document's summary is
            // carried to the line, and the other side is NULL rather than 0.
            EXPECT_EQ(q.value(11).toString(), "摘要");
            EXPECT_TRUE(q.value(debit ? 10 : 9).isNull());
        }
        return out;
    }
    // The voucher's word (PZZ), such as "记帐", "收", "付" or "转". For a number without voucher the
    // result is expected to be empty.
    QString word(const QString& voucher)
    {
        return db::scalar(conn(), "select PZZ from JZPZ_ZB where ID=:id", {{"id", voucher}}).toString();
    }
    // The voucher number written back to the document; empty means the document is not booked.
    QString pzh(const QString& kind, const QString& id = "D1")
    {
        return db::scalar(conn(), "select PZH from " + kind + "_ZB where ID=:id", {{"id", id}}).toString();
    }
    // Runs one case from empty tables to compared voucher. An ASSERT that fails in here leaves
    // only this function, so the remaining cases of the list still run.
    void check(const Case& c, const QString& expectedWord)
    {
        SCOPED_TRACE(c.name);
        // Before storing, since every case uses the ID D1 and expects the first number.
        clear(c.doc.kind);
        store(c.doc);
        const QList<KindOutcome> out = run({c.doc.kind});
        ASSERT_EQ(out.size(), 1);
        // Also asked of cases with booked false: a document that is not taken must not count as a
        // failure of its kind.
        EXPECT_FALSE(out[0].failed) << out[0].message.toStdString();
        EXPECT_EQ(pzh(c.doc.kind), c.booked ? kFirst : QString());
        EXPECT_EQ(word(kFirst), c.booked ? expectedWord : QString());
        // Compares the whole list, so a surplus line, a missing one or a different order fails as
        // well. Without a voucher both sides are empty lists.
        EXPECT_EQ(lines(kFirst), c.lines);
    }
    // Holds what an unapproval tells the user. It is cleared before each Unapprove call, so that
    // last() belongs to that call.
    testkit::ScriptedPrompter prompter;
    // Takes the expected word from the document's kind, as it is the same for all cases of a kind
    // here. A kind missing from words would be expected to have an empty word, and its booked
    // cases would fail.
    void checkAll(const QList<Case>& cases, const QHash<QString, QString>& words)
    {
        for (const Case& c : cases)
            check(c, words.value(c.doc.kind));
    }
};

// Purchases and returns mirror each other. The partner's line is YJS − XJS and is dropped at zero:
// 113 due with 50 paid leaves 63 on the payable. A deduction closes the gap between goods plus tax
// and the amount due: 100 + 13 − 3 = 110, with the 3 on the discount account. The debits come
// first on both documents, so a return starts with the money or the receivable and ends with stock
// and tax.
TEST_P(DocumentVouchersTest, PurchaseDocuments)
{
    const QString payable = partner("2121", "应付账款"), receivable = partner("1131", "应收账款");
    const QList<Case> cases{
        {"stock-in 100 + 13, 50 in cash",
         {"RKD", {{"ZJE", 100}, {"ZSE", 13}, {"YJS", 113}, {"XJS", 50}}, {{"现金", "1001", 50}}},
         {L(1, 'D', stock(), 100), L(2, 'D', kInputTax, 13), L(3, 'C', payable, 63), L(4, 'C', kCash, 50)}},
        {"stock-in with a deduction, nothing paid",
         {"RKD", {{"ZJE", 100}, {"ZSE", 13}, {"TJE", 3}, {"YJS", 110}}},
         {L(1, 'D', stock(), 100), L(2, 'D', kInputTax, 13), L(3, 'C', payable, 110), L(4, 'C', kDiscount, 3)}},
        {"stock-in paid in full: no payable line",
         {"RKD", {{"ZJE", 100}, {"ZSE", 13}, {"YJS", 113}, {"XJS", 113}}, {{"现金", "1001", 100}, {"银行存款", "1002", 13}}},
         {L(1, 'D', stock(), 100), L(2, 'D', kInputTax, 13), L(3, 'C', kCash, 100), L(4, 'C', kBank, 13)}},
        {"nothing paid on the spot: its settlement rows are not read",
         {"RKD", {{"ZJE", 100}, {"YJS", 100}}, {{"现金", "1001", 100}}},
         {L(1, 'D', stock(), 100), L(2, 'C', payable, 100)}},
        {"all amounts zero: a voucher without lines", {"RKD", {}}, {}},
        {"return received back in cash",
         {"THD", {{"ZJE", 100}, {"ZSE", 13}, {"YJS", 113}, {"XJS", 113}}, {{"现金", "1001", 113}, {"现金", "1001", 0}}},
         {L(1, 'D', kCash, 113), L(2, 'C', stock(), 100), L(3, 'C', kInputTax, 13)}},
        {"return left open: the supplier's receivable, a deduction",
         {"THD", {{"ZJE", 100}, {"ZSE", 13}, {"TJE", 3}, {"YJS", 110}}},
         {L(1, 'D', receivable, 110), L(2, 'D', kDiscount, 3), L(3, 'C', stock(), 100), L(4, 'C', kInputTax, 13)}},
    };
    // Has to come before the role is changed below, because these cases expect the tax at its
    // third level, 21710101.
    checkAll(cases, {{"RKD", "记帐"}, {"THD", "记帐"}});

    // No code for the input tax: two levels ending at the VAT.
    mapRole("进项税额", "");
    check({"input tax without its own code",
           {"RKD", {{"ZJE", 100}, {"ZSE", 13}, {"YJS", 113}}},
           {L(1, 'D', stock(), 100), L(2, 'D', acct("217101", "2171", "217101", "", "应交税金 - 增值税"), 13),
            L(3, 'C', payable, 113)}},
          "记帐");
}

// An advance order books YJS between the partner's advance account and the settlement rows. Its
// partner line is written even at 0, unlike the payable of a purchase, so an order without advance
// still gets a voucher with one line. A settlement row of 0 gives no line. The debit leads, so the
// partner line is first for DHD and last for XDD.
TEST_P(DocumentVouchersTest, OrderAdvances)
{
    const QList<Case> cases{
        {"purchase order prepaid by bank transfer",
         {"DHD", {{"YJS", 500}}, {{"银行存款", "1002", 500}}},
         {L(1, 'D', partner("1151", "预付账款"), 500), L(2, 'C', kBank, 500)}},
        {"sales order with an advance in cash, a zero row",
         {"XDD", {{"YJS", 200}}, {{"现金", "1001", 200}, {"现金", "1001", 0}}},
         {L(1, 'D', kCash, 200), L(2, 'C', partner("2131", "预收账款"), 200)}},
        {"order without advance: one line of 0", {"DHD", {}}, {L(1, 'D', partner("1151", "预付账款"), 0)}},
        {"sales order without advance", {"XDD", {}}, {L(1, 'C', partner("2131", "预收账款"), 0)}},
    };
    checkAll(cases, {{"DHD", "付"}, {"XDD", "收"}});
}

TEST_P(DocumentVouchersTest, StockDocuments)
{
    // Must come first: LYD, TKD and LLD cannot be stored until their tables exist.
    makeWindowlessTables();
    // The income of a transfer belongs to the sending department, hence the last argument "02",
    // while its account is built from roles and is the same for all departments.
    const QString income = acct("510102", "5101", "510102", "", "主营业务收入 - 商品调拨收入", "", "02");
    const QString receiving = stock("03", "二店", "03"), sending = stock("02", "一店", "02");
    // A transfer balances when ZJE = ZCB + ZCE: the receiving side gets ZJE, the sending side
    // gives ZCB and the difference ZCE is income. So 120 = 100 + 20, and 90 = 100 + (−10) with a
    // negative credit. Parts of 0 get no line, and the lines after them move up in number. QR "F"
    // leaves the transfer waiting for a later run.
    const auto transfer = [](double zje, double zcb, double zce, const char* qr = "T") {
        return Doc{"DBD",
                   {{"ZJE", zje}, {"ZCB", zcb}, {"ZCE", zce}, {"QR", qr}, {"DRBMBM", "03"}, {"DRBMMC", "二店"},
                    {"DCBMBM", "02"}, {"DCBMMC", "一店"}}};
    };
    // The name is joined with the wide dash "－" and not with " - " as in the other accounts. The
    // comparison is exact, so the two must not be made alike.
    const QString fee = acct("218101", "2181", "218101", "", "其它应付款－组装费用");
    // The warehouse kinds build the stock account from the warehouse code, 1243 plus K1, and carry
    // it in CKBM, leaving the line's department empty. lydCost is kCost without department for the
    // same reason.
    const QString warehouse = acct("1243K1", "1243", "1243K1", "", "库存商品 - 主仓(K1)", "", "", "K1");
    const QString lydCost = acct("5401", "5401", "", "", "主营业务成本", "", "");
    const QList<QPair<QString, QVariant>> inWarehouse{{"CKBM", "K1"}, {"CKMC", "主仓"}, {"ZJE", 12.5}};
    // Which kinds keep a line of 0 differs: loss reports, assemblies and stock-takings write both
    // lines, while a warehouse issue of nothing gets a header alone. For PDD the sign picks the
    // sides: 150 debits stock, −80 credits stock with 80, and 0 goes with the shortage. TZD keeps
    // its sign and books −3.20 on both sides.
    const QList<Case> cases{
        {"transfer above cost", transfer(120, 100, 20),
         {L(1, 'D', receiving, 120), L(2, 'C', sending, 100), L(3, 'C', income, 20)}},
        {"transfer at cost: two lines", transfer(100, 100, 0), {L(1, 'D', receiving, 100), L(2, 'C', sending, 100)}},
        {"transfer below cost: a negative income",
         transfer(90, 100, -10),
         {L(1, 'D', receiving, 90), L(2, 'C', sending, 100), L(3, 'C', income, -10)}},
        {"transfer at nothing: the sending line is the first", transfer(0, 5, -5),
         {L(1, 'C', sending, 5), L(2, 'C', income, -5)}},
        {"transfer whose receipt is not confirmed waits", transfer(120, 100, 20, "F"), {}, false},
        {"loss report", {"BSD", {{"ZJE", 35.5}}}, {L(1, 'D', kPending, 35.5), L(2, 'C', stock(), 35.5)}},
        {"loss report of nothing: both lines", {"BSD", {}}, {L(1, 'D', kPending, 0), L(2, 'C', stock(), 0)}},
        {"overflow report", {"BYD", {{"ZJE", 35.5}}}, {L(1, 'D', stock(), 35.5), L(2, 'C', kPending, 35.5)}},
        {"assembly: the fee's credit numbered 1", {"ASS", {{"FY", 8}}}, {L(1, 'C', fee, 8), L(2, 'D', stock(), 8)}},
        {"assembly without fee", {"ASS", {}}, {L(1, 'C', fee, 0), L(2, 'D', stock(), 0)}},
        {"stock-taking surplus", {"PDD", {{"ZJE", 150}}}, {L(1, 'D', stock(), 150), L(2, 'C', kPending, 150)}},
        {"stock-taking shortage", {"PDD", {{"ZJE", -80}}}, {L(1, 'C', stock(), 80), L(2, 'D', kPending, 80)}},
        {"stock-taking even: the shortage side", {"PDD", {}}, {L(1, 'C', stock(), 0), L(2, 'D', kPending, 0)}},
        {"cost adjustment below zero", {"TZD", {{"ZJE", -3.2}}}, {L(1, 'D', kCost, -3.2), L(2, 'C', stock(), -3.2)}},
        {"material issue", {"LLD", {{"ZJE", 7}}},
         {L(1, 'D', copied("4101", "生产成本"), 7), L(2, 'C', copied("1211", "原材料"), 7)}},
        {"warehouse issue", {"LYD", inWarehouse}, {L(1, 'D', lydCost, 12.5), L(2, 'C', warehouse, 12.5)}},
        {"warehouse return", {"TKD", inWarehouse}, {L(1, 'D', warehouse, 12.5), L(2, 'C', lydCost, 12.5)}},
        {"warehouse issue of nothing: a voucher without lines", {"LYD", {{"CKBM", "K1"}}}, {}},
    };
    checkAll(cases, {{"DBD", "记帐"}, {"BSD", "记帐"}, {"BYD", "记帐"}, {"ASS", "记帐"}, {"PDD", "记帐"},
                     {"TZD", "记帐"}, {"LLD", "记帐"}, {"LYD", "记帐"}, {"TKD", "记帐"}});

    // A set without the table: that kind fails with the database's words, the others are booked.
    db::exec(conn(), "drop table LYD_ZB");
    // The cases above left a BSD document D1 and a voucher behind; both must go before D1 is
    // stored again and kFirst expected.
    clear("BSD");
    store({"BSD", {{"ZJE", 1}}});
    // The failing kind is put first, so that the second outcome shows whether the run goes on
    // after a failure.
    const QList<KindOutcome> out = run({"LYD", "BSD"});
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out[0].failed);
    // Only the start is compared, since the rest is the database's own wording.
    EXPECT_TRUE(out[0].message.startsWith("根据[单据LYD]编制记帐凭证失败！原因：")) << out[0].message.toStdString();
    EXPECT_FALSE(out[1].failed) << out[1].message.toStdString();
    // A kind whose table is missing uses up no number: the next kind still gets 0001.
    EXPECT_EQ(pzh("BSD"), kFirst);

    // A set's table lacking a column the kind reads fails that kind naming the column; the
    // number it was handed is skipped and the next kind is booked.
    db::exec(conn(), "create table LYD_ZB as select ID, RQ, SH, PZH, ZY, CKBM, CKMC from BSD_ZB where 1=0");
    clear("BSD");
    store({"LYD", {{"CKBM", "K1"}, {"CKMC", "主仓"}}});
    store({"BSD", {{"ZJE", 1}}});
    const QList<KindOutcome> lacking = run({"LYD", "BSD"});
    ASSERT_EQ(lacking.size(), 2);
    EXPECT_TRUE(lacking[0].failed);
    EXPECT_TRUE(lacking[0].message.contains("缺少列[ZJE]")) << lacking[0].message.toStdString();
    EXPECT_EQ(pzh("LYD"), "");
    EXPECT_FALSE(lacking[1].failed) << lacking[1].message.toStdString();
    // The number ending in 0001 had gone to the LYD document and is not given out again, which
    // leaves a gap instead of shifting the numbers already assigned.
    EXPECT_EQ(pzh("BSD"), "2405060123900002");

    // Voucher lines without the warehouse column: the warehouse kinds fail alone, before any
    // number is handed to them, and the kind after them is still booked.
    clear("BSD");
    clear("TKD");
    store({"TKD", {{"CKBM", "K1"}, {"CKMC", "主仓"}, {"ZJE", 4}}});
    store({"BSD", {{"ZJE", 1}}});
    // From here on lines() cannot be used in this test, as it selects CKBM. That is why this step
    // stands last and the checks below look only at document numbers and the count of vouchers.
    db::exec(conn(), "alter table JZPZ_MX drop column CKBM");
    const QList<KindOutcome> noWarehouse = run({"TKD", "BSD"});
    ASSERT_EQ(noWarehouse.size(), 2);
    EXPECT_TRUE(noWarehouse[0].failed);
    EXPECT_EQ(pzh("TKD"), "");
    EXPECT_FALSE(noWarehouse[1].failed) << noWarehouse[1].message.toStdString();
    EXPECT_EQ(pzh("BSD"), kFirst);
    // The one voucher is that of BSD; the failed kind left no header behind.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_ZB").toInt(), 1);
}

// The partner account follows from the amounts and the flag BJ. On a receipt YSE clears the
// receivable and YFE the advances paid; on a payment YFE clears the payable and YSE the advances
// received. BJ "T" puts the whole sum on the advance account. For a write-off the type LX picks
// the pair of accounts, and the line numbered 1 is a credit for types 1 and 2.
TEST_P(DocumentVouchersTest, MoneyDocuments)
{
    const QString receivable = partner("1131", "应收账款"), payable = partner("2121", "应付账款");
    const QString advanceReceived = partner("2131", "预收账款"), advancePaid = partner("1151", "预付账款");
    // ZJE is the money that moved and TJE the reduction, so the parts cleared equal their sum: 980
    // + 20 = 1000. The money gets one cash row, and an amount of 0 gets no row at all.
    const auto receipt = [](const char* kind, double zje, double tje, double yse, double yfe, const char* bj = "F") {
        return Doc{kind,
                   {{"ZJE", zje}, {"TJE", tje}, {"YSE", yse}, {"YFE", yfe}, {"BJ", bj}},
                   zje ? QList<Acct>{{"现金", "1001", zje}} : QList<Acct>{}};
    };
    const auto writeOff = [](const char* type, double zje) { return Doc{"HXD", {{"LX", type}, {"ZJE", zje}}}; };
    // With a top-up the gift is debited to the discount account, so that the member's advance
    // holds the full sum: 100 + 20 = 120. Write-offs of types 3 and 4 stay unbooked without
    // failing their kind.
    const QList<Case> cases{
        {"receipt clearing receivables with a reduction",
         receipt("SKD", 980, 20, 1000, 0),
         {L(1, 'D', kCash, 980), L(2, 'D', kDiscount, 20), L(3, 'C', receivable, 1000)}},
        {"advance received", receipt("SKD", 500, 0, 0, 0, "T"), {L(1, 'D', kCash, 500), L(2, 'C', advanceReceived, 500)}},
        {"receipt refunding advances paid", receipt("SKD", 300, 0, 0, 300),
         {L(1, 'D', kCash, 300), L(2, 'C', advancePaid, 300)}},
        {"receipt clearing both parts: a partner line each",
         receipt("SKD", 500, 0, 350, 150),
         {L(1, 'D', kCash, 500), L(2, 'C', receivable, 350), L(3, 'C', advancePaid, 150)}},
        {"receipt of nothing: no partner line", receipt("SKD", 0, 0, 0, 0), {}},
        {"payment clearing payables with a reduction",
         receipt("FKD", 990, 10, 0, 1000),
         {L(1, 'D', payable, 1000), L(2, 'C', kCash, 990), L(3, 'C', kDiscount, 10)}},
        {"payment refunding advances received", receipt("FKD", 80, 0, 80, 0),
         {L(1, 'D', advanceReceived, 80), L(2, 'C', kCash, 80)}},
        {"advance paid", receipt("FKD", 60, 0, 0, 0, "T"), {L(1, 'D', advancePaid, 60), L(2, 'C', kCash, 60)}},
        {"payment clearing both parts",
         receipt("FKD", 100, 0, 30, 70),
         {L(1, 'D', payable, 70), L(2, 'D', advanceReceived, 30), L(3, 'C', kCash, 100)}},
        {"write-off type 0", writeOff("0", 200), {L(1, 'D', advanceReceived, 200), L(2, 'C', receivable, 200)}},
        {"write-off type 1", writeOff("1", 200), {L(1, 'C', advancePaid, 200), L(2, 'D', payable, 200)}},
        {"write-off type 2", writeOff("2", 200), {L(1, 'C', receivable, 200), L(2, 'D', payable, 200)}},
        {"write-off of nothing: both lines", writeOff("0", 0), {L(1, 'D', advanceReceived, 0), L(2, 'C', receivable, 0)}},
        {"write-off type 3 is not taken", writeOff("3", 200), {}, false},
        {"write-off type 4 is not taken", writeOff("4", 200), {}, false},
        {"top-up with a gift",
         {"CZD", {{"JE", 100}, {"ZS", 20}, {"HJ", 120}}, {{"现金", "1001", 100}}},
         {L(1, 'D', kCash, 100), L(2, 'D', kDiscount, 20), L(3, 'C', advanceReceived, 120)}},
        {"top-up without gift",
         {"CZD", {{"JE", 100}, {"HJ", 100}}, {{"现金", "1001", 100}}},
         {L(1, 'D', kCash, 100), L(2, 'C', advanceReceived, 100)}},
    };
    checkAll(cases, {{"SKD", "收"}, {"FKD", "付"}, {"HXD", "转"}, {"CZD", "收"}});
}

// Income and expense share one rule: the partner owes or is owed ZJE − XJS, so 300 with 100 paid
// leaves 200, and 90 with 40 paid leaves 50. A settlement row of 0 gives no line, but a detail row
// of 0 does. Transfers and amortisations take accounts from the header (ZR_ receives and ZC_ pays
// in ZZD, KMBM in TXD), and a prepaid expense is booked from its rows alone.
TEST_P(DocumentVouchersTest, IncomeExpenseTransferAndPrepaidExpense)
{
    const QString rent = copied("510201", "其他业务收入 - 租金"), fees = copied("510202", "其他业务收入 - 服务费");
    const QString water = copied("550201", "管理费用 - 水费"), prepaid = copied("1301", "待摊费用");
    const QList<Case> cases{
        {"income 200 + 100 with 100 in cash",
         {"SRD", {{"ZJE", 300}, {"XJS", 100}}, {{"现金", "1001", 100}}, {{"其他业务收入 - 租金", "510201", 200}, {"其他业务收入 - 服务费", "510202", 100}}},
         {L(1, 'D', partner("1131", "应收账款"), 200), L(2, 'D', kCash, 100), L(3, 'C', rent, 200), L(4, 'C', fees, 100)}},
        {"income settled in full: the settlement row first",
         {"SRD", {{"ZJE", 200}, {"XJS", 200}}, {{"现金", "1001", 200}, {"现金", "1001", 0}}, {{"其他业务收入 - 租金", "510201", 200}}},
         {L(1, 'D', kCash, 200), L(2, 'C', rent, 200)}},
        {"income with nothing at once: its settlement rows are not read, a zero line is written",
         {"SRD", {{"ZJE", 200}}, {{"现金", "1001", 200}}, {{"其他业务收入 - 租金", "510201", 200}, {"其他业务收入 - 服务费", "510202", 0}}},
         {L(1, 'D', partner("1131", "应收账款"), 200), L(2, 'C', rent, 200), L(3, 'C', fees, 0)}},
        {"expense: lines, payable, settlement",
         {"ZCD", {{"ZJE", 90}, {"XJS", 40}}, {{"现金", "1001", 40}}, {{"管理费用 - 水费", "550201", 90}}},
         {L(1, 'D', water, 90), L(2, 'C', partner("2121", "应付账款"), 50), L(3, 'C', kCash, 40)}},
        {"transfer between money accounts",
         {"ZZD",
          {{"JE", 75}, {"ZR_KMBM", "1002"}, {"ZR_KM1BM", "1002"}, {"ZR_KMQC", "银行存款"}, {"ZC_KMBM", "1001"},
           {"ZC_KM1BM", "1001"}, {"ZC_KMQC", "现金"}}},
         {L(1, 'D', kBank, 75), L(2, 'C', kCash, 75)}},
        {"transfer of nothing: both lines",
         {"ZZD", {{"ZR_KMBM", "1002"}, {"ZR_KM1BM", "1002"}, {"ZR_KMQC", "银行存款"}, {"ZC_KMBM", "1001"},
                  {"ZC_KM1BM", "1001"}, {"ZC_KMQC", "现金"}}},
         {L(1, 'D', kBank, 0), L(2, 'C', kCash, 0)}},
        {"prepaid expense: its lines, then its settlement",
         {"FSD", {}, {{"银行存款", "1002", 1200}}, {{"待摊费用", "1301", 1200}}},
         {L(1, 'D', prepaid, 1200), L(2, 'C', kBank, 1200)}},
        {"amortisation: the header's account first",
         {"TXD", {{"ZJE", 100}, {"KMBM", "550201"}, {"KM1BM", "550201"}, {"KMQC", "管理费用 - 水费"}}, {},
          {{"待摊费用", "1301", 100}, {"待摊费用", "1301", 0}}},
         {L(1, 'D', water, 100), L(2, 'C', prepaid, 100), L(3, 'C', prepaid, 0)}},
    };
    checkAll(cases, {{"SRD", "收"}, {"ZCD", "付"}, {"ZZD", "转"}, {"FSD", "付"}, {"TXD", "记帐"}});
}

// A voucher that would not balance, or a row or side without account, fails its kind by name
// and books nothing of it.
// GBD and GFD bring money or claims in against the partner ("收"), KBD and KFD the reverse ("付");
// the partner's share ZJE − XJS always on the receivable; the settlement rows only when XJS is not
// zero; GBD credits its stock per department of its lines.
TEST_P(DocumentVouchersTest, PartnerSettledDocuments)
{
    // The tables must exist before the first clear and store of these kinds.
    makePartnerSettledTables();
    const QString receivable = partner("1131", "应收账款");
    const QString revenue = acct("510101", "5101", "510101", "", "主营业务收入 - 商品销售收入");
    // Only the total and the part settled on the spot vary here; the partner is added by store(),
    // because hasPartner() lists these four kinds.
    const auto doc = [](const QString& kind, double zje, double xjs, QList<Acct> settled = {}) {
        return Doc{kind, {{"ZJE", zje}, {"XJS", xjs}}, std::move(settled)};
    };
    // Matches the 400 in XJS of the cases that use it. In the case with XJS 0 the same row is
    // present and must be ignored.
    const QList<Acct> cash{{"现金", "1001", 400}};
    const QList<Case> cases{
        {"GFD partly in cash", doc("GFD", 1000, 400, cash),
         {L(1, 'D', receivable, 600), L(2, 'D', kCash, 400), L(3, 'C', revenue, 1000)}},
        {"KFD partly in cash", doc("KFD", 1000, 400, cash),
         {L(1, 'D', revenue, 1000), L(2, 'C', receivable, 600), L(3, 'C', kCash, 400)}},
        {"KBD the same lines as KFD", doc("KBD", 1000, 400, cash),
         {L(1, 'D', revenue, 1000), L(2, 'C', receivable, 600), L(3, 'C', kCash, 400)}},
        {"GFD settled in full: no partner line", doc("GFD", 1000, 1000, {{"现金", "1001", 700}, {"银行", "1002", 300}}),
         {L(1, 'D', kCash, 700), L(2, 'D', copied("1002", "银行"), 300), L(3, 'C', revenue, 1000)}},
        {"KFD settled in full, a zero row gives no line",
         doc("KFD", 50, 50, {{"银行", "1002", 0}, {"现金", "1001", 50}}),
         {L(1, 'D', revenue, 50), L(2, 'C', kCash, 50)}},
        {"GFD without anything settled: its rows are not read", doc("GFD", 80, 0, cash),
         {L(1, 'D', receivable, 80), L(2, 'C', revenue, 80)}},
        {"GFD of nothing: the revenue line alone", doc("GFD", 0, 0), {L(1, 'C', revenue, 0)}},
    };
    // GBD is left out of this list, as its stock lines need goods rows that store() does not
    // write; it is tested on its own below.
    checkAll(cases, {{"GFD", "收"}, {"KFD", "付"}, {"KBD", "付"}});

    // GBD: one stock credit per department of its lines, in code order, zero sums included.
    clear("GBD");
    // The goods lines add up to the total of 500: 200 for department 02, 120 + 180 = 300 for 03
    // and 0 for 04. They are stored out of code order and with 03 twice, so both the grouping and
    // the sorting show in the result.
    store(doc("GBD", 500, 0));
    storeGoodsLine("D1", 1, "03", "二店", 120);
    storeGoodsLine("D1", 2, "02", "一店", 200);
    storeGoodsLine("D1", 3, "03", "二店", 180);
    storeGoodsLine("D1", 4, "04", "三店", 0);
    QList<KindOutcome> out = run({"GBD"});
    ASSERT_EQ(out.size(), 1);
    EXPECT_FALSE(out[0].failed) << out[0].message.toStdString();
    EXPECT_EQ(word(kFirst), "收");
    EXPECT_EQ(lines(kFirst), (QStringList{L(1, 'D', receivable, 500), L(2, 'C', stock("02", "一店", "02"), 200),
                                          L(3, 'C', stock("03", "二店", "03"), 300),
                                          L(4, 'C', stock("04", "三店", "04"), 0)}));
    EXPECT_EQ(pzh("GBD"), kFirst);

    // Settled partly: the rows after the partner's share, before the stock.
    clear("GBD");
    // The partner owes 10 − 4 = 6, which together with the 4 in cash balances the 10 of stock.
    store(doc("GBD", 10, 4, {{"现金", "1001", 4}}));
    storeGoodsLine("D1", 1, "02", "一店", 10);
    out = run({"GBD"});
    EXPECT_FALSE(out.value(0).failed) << out.value(0).message.toStdString();
    EXPECT_EQ(lines(kFirst),
              (QStringList{L(1, 'D', receivable, 6), L(2, 'D', kCash, 4), L(3, 'C', stock("02", "一店", "02"), 10)}));

    // Without lines, or with lines short of the total, the voucher would not balance: the kind
    // fails naming the document and both totals, and nothing of it is written.
    for (const bool withLine : {false, true}) {
        SCOPED_TRACE(withLine ? "lines short of the total" : "no lines");
        clear("GBD");
        store(doc("GBD", 500, 0));
        // A second document that does balance, 20 against 20. It has to stay unbooked too, which
        // shows that one bad document stops its whole kind.
        store(doc("GBD", 20, 0), "D2");
        storeGoodsLine("D2", 1, "02", "一店", 20);
        if (withLine)
            storeGoodsLine("D1", 1, "02", "一店", 300);
        out = run({"GBD"});
        ASSERT_EQ(out.size(), 1);
        EXPECT_TRUE(out[0].failed);
        // The debit is the 500 on the receivable; the credit is what the goods lines give, 300 or
        // nothing. The voucher is named by the number it would have had, though it is not kept.
        EXPECT_EQ(out[0].message, "根据[单据GBD]编制记帐凭证失败！原因：单据[D1]的凭证[" + kFirst +
                                      "]借贷不平衡：借方合计500.00，贷方合计" + (withLine ? "300.00" : "0.00") + "。");
        EXPECT_EQ(pzh("GBD"), "");
        EXPECT_EQ(pzh("GBD", "D2"), "");
        EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_ZB").toInt(), 0);
    }

    // A set without a kind's table: that kind fails with the database's words, the next is booked.
    clear("GBD");
    // GFD still has the D1 of the cases above, which would collide with the one stored below.
    clear("GFD");
    db::exec(conn(), "drop table KBD_JS");
    db::exec(conn(), "drop table KBD_ZB");
    store(doc("GFD", 5, 0));
    out = run({"KBD", "GFD"});
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out[0].failed);
    EXPECT_TRUE(out[0].message.startsWith("根据[单据KBD]编制记帐凭证失败！原因：")) << out[0].message.toStdString();
    // A longer text than the fixed start means that a reason does follow it, whatever its wording.
    EXPECT_GT(out[0].message.size(), QString("根据[单据KBD]编制记帐凭证失败！原因：").size());
    EXPECT_FALSE(out[1].failed) << out[1].message.toStdString();
    EXPECT_EQ(pzh("GFD"), kFirst);
}

// Needs no database: it only asks that each of the four codes has a description, since the tests
// above make the tables of these kinds themselves.
TEST(VoucherKinds, PartnerSettledKindsAreDescribed)
{
    for (const char* code : {"GBD", "GFD", "KBD", "KFD"})
        EXPECT_NE(FindKind(code), nullptr) << code;
}

// Each case has a single reason to fail, and the whole message is compared, because it has to lead
// the user to the document and the missing account. The first case lacks 10 of the 100 cleared, so
// debit and credit are named as 90.00 and 100.00. The others leave an account NULL in a row or in
// the header; the amortisation fails that way even with an amount of 0.
TEST_P(DocumentVouchersTest, UnbalancedOrAccountlessDocumentsFailTheirKind)
{
    const struct {
        const char* name;
        Doc doc;
        QString reason;
    } cases[] = {
        {"receipt whose settlement falls short",
         {"SKD", {{"ZJE", 100}, {"YSE", 100}}, {{"现金", "1001", 90}}},
         "单据[D1]的凭证[" + kFirst + "]借贷不平衡：借方合计90.00，贷方合计100.00。"},
        {"income line without account",
         {"SRD", {{"ZJE", 10}}, {}, {{"租金", "", 10}}},
         "单据[D1]的明细行没有设置科目，无法记帐。"},
        {"prepaid expense settled by a method without account",
         {"FSD", {}, {{"银行", "", 10}}, {{"房租", "1301", 10}}},
         "结算方式[银行]没有设置科目，单据[D1]无法记帐。"},
        {"transfer without its paying account",
         {"ZZD", {{"JE", 5}, {"ZR_KMBM", "1002"}, {"ZR_KM1BM", "1002"}}},
         "单据[D1]的付款帐户没有设置科目，无法记帐。"},
        {"amortisation without its account", {"TXD", {{"ZJE", 0}}}, "单据[D1]的摊销帐户没有设置科目，无法记帐。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear(c.doc.kind);
        store(c.doc);
        const QList<KindOutcome> out = run({c.doc.kind});
        ASSERT_EQ(out.size(), 1);
        EXPECT_TRUE(out[0].failed);
        EXPECT_EQ(out[0].message, "根据[单据" + c.doc.kind + "]编制记帐凭证失败！原因：" + c.reason);
        EXPECT_EQ(pzh(c.doc.kind), "");
        // Not even a header may remain from the failed kind.
        EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_ZB").toInt(), 0);
    }

    // A role without code fails the kind naming it.
    mapRole("组装费用", "");
    clear("ASS");
    store({"ASS", {{"FY", 8}}});
    const QList<KindOutcome> out = run({"ASS"});
    // value(0) returns an empty outcome if the run gave none, so the comparison fails with a
    // readable difference instead of reading past the list.
    EXPECT_EQ(out.value(0).message,
              "根据[单据ASS]编制记帐凭证失败！原因：科目[组装费用]没有对应的科目编码，单据[D1]无法记帐。");
}

// One approved document of every kind, the windowless ones included where the set has them:
// one run books them all, numbered on across the kinds in the list's order, every voucher
// balanced in cents; each kind's own unapproval refuses while booked; the undo of some kinds
// frees only theirs.
TEST_P(DocumentVouchersTest, OneRunBooksEveryKind)
{
    makeWindowlessTables();
    // Raised before each use, so the three added rows get the IDs 91 to 93.
    int id = 90;
    // The tables alone are not enough: this test takes its kinds from LoadKindList() rather than
    // naming them, so the three kinds need their rows in GG_PZ as well.
    for (const char* k : {"LYD", "TKD", "LLD"})
        db::exec(conn(), "insert into GG_PZ (ID, ShortName, FullName, IsVoucher, IsMake) values (:id, :k, :n, 'T', 'T')",
                 {{"id", ++id}, {"k", k}, {"n", QString("单据") + k}});
    const QList<Acct> cash{{"现金", "1001", 113}};
    const QList<QPair<QString, QVariant>> goods{{"ZJE", 100}, {"ZSE", 13}, {"YJS", 113}, {"XJS", 113}};
    // These documents are not only booked but later unapproved, so they carry columns the cases
    // above do without, such as EJS. It equals XJS, meaning that nothing was settled after the
    // document itself. The amounts are chosen to balance: 113 + 7 = 120 for the top-up, 113 + 2 =
    // 115 for the payment, and 200 + 113 = 313 for the income.
    const QList<Doc> docs{
        {"DHD", {{"YJS", 113}, {"WJS", 113}}, cash},
        {"RKD", goods + QList<QPair<QString, QVariant>>{{"EJS", 113}}, cash},  // nothing settled since
        {"THD", goods + QList<QPair<QString, QVariant>>{{"EJS", 113}}, cash},
        {"DBD", {{"ZJE", 120}, {"ZCB", 100}, {"ZCE", 20}, {"QR", "T"}, {"DRBMBM", "03"}, {"DRBMMC", "二店"},
                 {"DCBMBM", "02"}, {"DCBMMC", "一店"}}},
        {"XTD", {{"ZJE", 100}, {"ZSE", 13}, {"YJS", 113}, {"XJS", 113}, {"EJS", 113}, {"ZCB", 60}}, cash},
        {"XSD", {{"ZJE", 100}, {"ZSE", 13}, {"YJS", 113}, {"XJS", 113}, {"EJS", 113}, {"ZCB", 60}}, cash},
        {"BSD", {{"ZJE", 35.5}}},
        {"BYD", {{"ZJE", 35.5}}},
        {"XDD", {{"YJS", 113}, {"WJS", 113}}, cash},
        {"CZD", {{"JE", 113}, {"ZS", 7}, {"HJ", 120}}, cash},
        {"ZZD", {{"JE", 75}, {"ZR_KMBM", "1002"}, {"ZR_KM1BM", "1002"}, {"ZC_KMBM", "1001"}, {"ZC_KM1BM", "1001"}}},
        {"FSD", {{"ZJE", 113}}, cash, {{"待摊费用", "1301", 113}}},
        {"TXD", {{"ZJE", 10}, {"KMBM", "550201"}, {"KM1BM", "550201"}}, {}, {{"待摊费用", "1301", 10}}},
        {"ASS", {{"FY", 8}}},
        {"PDD", {{"ZJE", -80}}},
        {"TZD", {{"ZJE", -3.2}}},
        {"SRD", {{"ZJE", 313}, {"XJS", 113}, {"EJS", 113}}, cash, {{"租金", "510201", 200}, {"服务费", "510202", 113}}},
        {"SKD", {{"ZJE", 113}, {"YSE", 100}, {"YFE", 13}}, cash},
        {"FKD", {{"ZJE", 113}, {"TJE", 2}, {"YFE", 115}}, cash},
        {"ZCD", {{"ZJE", 113}, {"XJS", 113}, {"EJS", 113}}, cash, {{"水费", "550201", 113}}},
        {"HXD", {{"LX", "2"}, {"ZJE", 50}}},
        {"LYD", {{"CKBM", "K1"}, {"CKMC", "主仓"}, {"ZJE", 12.5}}},
        {"TKD", {{"CKBM", "K1"}, {"CKMC", "主仓"}, {"ZJE", 12.5}}},
        {"LLD", {{"ZJE", 7}}},
    };
    for (const Doc& d : docs)
        store(d);
    const QList<KindRow> kinds = LoadKindList(conn());
    // Guards the loop below, which expects exactly one document for each kind of the list. A kind
    // added to the list without a document here stops the test at this point.
    ASSERT_EQ(kinds.size(), docs.size());
    const QList<KindOutcome> out = RunKinds(conn(), RunSettings{kDay, "OP0123", "张三", ResolveRoles(conn())}, kinds);
    ASSERT_EQ(out.size(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].code.toStdString());
        EXPECT_FALSE(out[i].failed) << out[i].message.toStdString();
        EXPECT_EQ(out[i].documents, 1);
        // The counter follows the position in the list, so the third kind gets the number ending
        // in 0003. The two sales kinds have two vouchers each, as counted further down, and still
        // the documents' numbers go up by one per kind.
        EXPECT_EQ(pzh(kinds[i].code), QString("240506012390%1").arg(i + 1, 4, 10, QChar('0')));
    }
    // Amounts are compared as rounded cents, so the tiny remainders of binary fractions do not
    // count as a difference. The coalesce is needed because the unused side of a line is NULL.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from (select ID from JZPZ_MX group by ID having "
                                 "round(sum(coalesce(JFJE,0))*100) <> round(sum(coalesce(DFJE,0))*100)) t")
                  .toInt(),
              0);
    // The query above groups the lines and so cannot see a voucher that has none; this one catches
    // it.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_ZB where ID not in (select ID from JZPZ_MX)").toInt(), 0);

    // Each kind's own unapproval refuses while it is booked, and no longer once its vouchers are
    // taken back; the kinds not ticked stay booked.
    (void)purchasing::PurchaseKinds();
    (void)sales::SalesKinds();
    (void)inventory::InventoryKinds();
    (void)inventory::TransferKind();
    (void)inventory::AssemblyKind();
    (void)inventory::StockTakingKind();
    (void)settlement::IncomeKind();
    (void)settlement::ExpenseKind();
    (void)settlement::SettlementKind(settlement::ReceiptFamily());
    (void)settlement::SettlementKind(settlement::PaymentFamily());
    (void)settlement::WriteOffKind();
    (void)settlement::TopUpKind();
    (void)settlement::TransferKind();
    (void)settlement::PrepaidExpenseKind();
    (void)settlement::AmortisationKind();
    // The kind's unapproval as its window makes it: its refusal, or (unapprove) the unapproval's
    // own outcome.
    const auto refusal = [&](const QString& code, bool unapprove = false) {
        // A kind without a registered description has no unapproval to ask. The answer is a plain
        // text, so that the loops below can compare all kinds in the same way.
        const DocumentKindDecl* decl = DocumentKinds::Find(code);
        if (!decl)
            return QString("no window");
        // A copy, so that the rules added for the return do not change the registered description.
        DocKind kind = *decl;
        // The return's window takes its unapproval rules with its posting.
        if (code == "THD")
            purchasing::UsePurchaseReturnRules(kind, {});
        DocumentContext ctx{conn(), "张三", "0123", "", "01", kDay, LineSettings{}, {}, {}, {}, {}};
        GoodsDocument d(ctx, kind);
        d.Load("D1");
        // By default the document is only asked for its refusal and stays as it is. With unapprove
        // set it is really changed, so that form can succeed only once for each document.
        if (!unapprove)
            return d.UnapprovalRefusal().text;
        prompter.clear();
        const DocResult result = d.Unapprove(nullptr);
        return result.ok ? QString("unapproved") : prompter.count() ? prompter.last().text : QString("refused");
    };
    const QString booked = "该单已记帐，取消审核前，请先反记帐(编制)！";
    // No window makes these documents.
    const QStringList windowless{"TZD", "LYD", "TKD", "LLD"};
    for (const KindRow& k : kinds) {
        SCOPED_TRACE(k.code.toStdString());
        EXPECT_EQ(refusal(k.code), windowless.contains(k.code) ? QString("no window") : booked);
    }
    // Includes LYD, a kind without window, to show that the undo does not depend on one. The kinds
    // not named here must keep their vouchers.
    const QStringList undone{"RKD", "DBD", "SKD", "SRD", "HXD", "LYD"};
    // Only the copy has its ticks changed; kinds keeps the ones it was loaded with for the second
    // undo further down.
    QList<KindRow> ticked = kinds;
    for (KindRow& k : ticked)
        k.ticked = undone.contains(k.code);
    for (const KindOutcome& o : UndoKinds(conn(), kDay, ticked))
        EXPECT_FALSE(o.failed) << o.message.toStdString();
    for (const KindRow& k : kinds) {
        SCOPED_TRACE(k.code.toStdString());
        const bool freed = undone.contains(k.code);
        EXPECT_EQ(pzh(k.code).isEmpty(), freed);
        if (!windowless.contains(k.code)) {
            // The refusal has to disappear exactly where the number did: a freed kind must not
            // report the booking any more, and a kind still booked must.
            EXPECT_EQ(refusal(k.code) == booked, !freed);
            if (freed) {
                EXPECT_EQ(refusal(k.code, true), "unapproved");
            }
        }
        // The vouchers are counted by the kind they were made for, so the undo must take all of a
        // freed kind and none of another. XSD and XTD have two vouchers for their one document.
        EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_ZB where DJLX=:k", {{"k", k.code}}).toInt(),
                  freed ? 0 : k.code == "XSD" || k.code == "XTD" ? 2 : 1);
    }

    // The partner and the department whose balances the unapprovals take back.
    db::exec(conn(), "insert into BM_WLDW (BM, MC) values ('P01', '甲公司')");
    db::exec(conn(), "insert into BM_BM (BM, MC, QY_FLAG) values ('01', '门店', 'T')");
    // The rest undone, every document unapproves (but the top-up and the amortisation, whose
    // unapproval takes back a member's balance and a prepaid line this set lacks).
    UndoKinds(conn(), kDay, kinds);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_ZB").toInt(), 0);
    for (const KindRow& k : kinds) {
        SCOPED_TRACE(k.code.toStdString());
        // The kinds in undone are skipped because the loop above has already unapproved them.
        if (!windowless.contains(k.code) && !undone.contains(k.code) && k.code != "CZD" && k.code != "TXD") {
            EXPECT_EQ(refusal(k.code, true), "unapproved");
        }
    }
}

// A write-off unapproved on another workstation after the run read it and before the run wrote:
// the kind fails naming it, nothing of it is kept, the other write-off stays unbooked; once the
// run has booked the other, its unapproval is refused.
TEST_P(DocumentVouchersTest, UnapprovalBetweenTheRunsReadAndItsWrite)
{
    db::exec(conn(), "insert into BM_WLDW (BM, MC) values ('P01', '甲公司')");
    store({"HXD", {{"LX", "0"}, {"ZJE", 20}}}, "D1");
    store({"HXD", {{"LX", "1"}, {"ZJE", 30}}}, "D2");
    // A second connection to the same database stands for the other workstation; the run keeps the
    // fixture's own connection.
    auto other = database().connect();
    const DocumentContext ctx{*other, "李四", "0456", "", "01", kDay, LineSettings{}, {}, {}, {}, {}};
    const auto unapprove = [&](const QString& id) {
        GoodsDocument d(ctx, settlement::WriteOffKind());
        d.Load(id);
        prompter.clear();
        return d.Unapprove(nullptr).ok;
    };
    const KindRow writeOffs{"HXD", "核销单", true};
    // The run is taken in its separate steps instead of through RunKinds(), so that something can
    // happen between prepare(), which reads the documents, and commit(), which writes the
    // vouchers.
    VoucherRun run(conn(), RunSettings{kDay, "OP0123", "张三", ResolveRoles(conn())});
    run.start();
    ASSERT_FALSE(run.prepare(writeOffs).failed);
    // Allowed, as nothing has been written yet and the document does not count as booked. It makes
    // the state held by the run out of date.
    ASSERT_TRUE(unapprove("D1"));
    const QList<KindOutcome> out = run.commit();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].message, "根据[核销单]编制记帐凭证失败！原因：单据[D1]已被其他用户修改(取消审核或已记帐)。");
    EXPECT_EQ(pzh("HXD", "D1"), "");
    // The second write-off was not touched by anyone, but it shares the kind and so the failure.
    EXPECT_EQ(pzh("HXD", "D2"), "");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_ZB").toInt(), 0);

    // A new run reads the documents again. D1 is no longer approved and drops out, so the kind now
    // succeeds with D2 alone.
    ASSERT_FALSE(RunKinds(conn(), RunSettings{kDay, "OP0123", "张三", ResolveRoles(conn())}, {writeOffs})[0].failed);
    EXPECT_NE(pzh("HXD", "D2"), "");
    EXPECT_FALSE(unapprove("D2"));
    // The refused unapproval must not have changed the approval mark on the document.
    EXPECT_EQ(db::scalar(conn(), "select SH from HXD_ZB where ID='D2'").toString(), "T");
}

// The same operator runs one day on two workstations at once: both number from the same start,
// so the one writing second meets the other's voucher number in the key of JZPZ_ZB and fails its
// kind with the database's words, writing nothing; the other commits.
TEST_P(DocumentVouchersTest, TwoRunsOfOneOperatorMeetOnTheVoucherKey)
{
    // Two different kinds, so the runs do not compete for a document and can meet only on the
    // voucher number. Each document gives two lines: the partner with 10 and its detail row with
    // 10.
    store({"SRD", {{"ZJE", 10}}, {}, {{"租金", "510201", 10}}});
    store({"ZCD", {{"ZJE", 10}}, {}, {{"水费", "550201", 10}}});
    auto other = database().connect();
    // Two single-use gates fix the order of the threads: writing opens when the first run has its
    // transaction, prepared when the second run has its numbers.
    std::latch writing(1), prepared(1);
    // The hook is shared by all runs, so this tells it which thread it is on. It is true only in
    // the started thread; the main thread's run passes through without touching the gates.
    static thread_local bool first = false;
    SetVoucherRunHookForTests([&](const QString&) {
        if (!first)
            return;
        writing.count_down();  // the first run's transaction is open
        prepared.wait();       // until the second has read its documents and its numbers
    });
    QList<KindOutcome> firstOut;
    // The thread fills firstOut, which is read only after the join. An exception leaving the
    // thread function would end the whole program, so it is caught; the list then stays empty and
    // the size check below fails the test instead.
    std::thread a([&] {
        first = true;
        try {
            firstOut = RunKinds(*other, RunSettings{kDay, "OP0123", "张三", ResolveRoles(*other)},
                                {KindRow{"SRD", "收入单", true}});
        } catch (...) {
        }
    });
    // Without this wait the second run might read before the first has begun, and the overlap
    // would be left to chance.
    writing.wait();
    VoucherRun second(conn(), RunSettings{kDay, "OP0123", "张三", ResolveRoles(conn())});
    second.start();
    second.prepare({"ZCD", "支出单", true});
    // Must come before commit(): the first run is halted in its open transaction until this gate
    // opens, and the second could otherwise be left waiting for it.
    prepared.count_down();
    const QList<KindOutcome> secondOut = second.commit();
    a.join();
    // The hook refers to the local gates, so it has to be removed before they go out of scope, and
    // only after the join, when no run can still be inside it.
    SetVoucherRunHookForTests({});
    ASSERT_EQ(firstOut.size(), 1);
    ASSERT_EQ(secondOut.size(), 1);
    // Whichever writes first wins; the other fails whole.
    ASSERT_NE(firstOut[0].failed, secondOut[0].failed) << firstOut[0].message.toStdString();
    const KindOutcome& lost = firstOut[0].failed ? firstOut[0] : secondOut[0];
    const QString won = firstOut[0].failed ? "ZCD" : "SRD";
    EXPECT_TRUE(lost.message.startsWith("根据[" + lost.name + "]编制记帐凭证失败！原因：")) << lost.message.toStdString();
    EXPECT_EQ(pzh(won), kFirst);
    EXPECT_EQ(pzh(lost.code), "");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_ZB").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select DJLX from JZPZ_ZB").toString(), won);
    // The two lines of the winner. Any more would mean that the failed run had left some of its
    // own.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from JZPZ_MX").toInt(), 2);
}

// The TEST_P bodies above run only through this, once for each parameter it supplies. The plain
// TEST of the kinds' descriptions does not depend on it.
INSTANTIATE_BOTH_KINDS(DocumentVouchersTest);
