#include "AutoPrescription.h"
#include "InsuranceJournal.h"
#include "TillPosting.h"

#include "DataModuleTest.h"
#include "KilledPosting.h"
#include "LockMeeting.h"
#include "base/DateHelpers.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Balances.h"
#include "session/SystemSettings.h"
#include "wx/WxCard.h"

#include <atomic>
#include <map>
#include <latch>
#include <utility>
#include <thread>

using namespace till;

namespace {

// A stock department PD1 with warehouse K1; the member C1 (100 points, 50 on the card); Y1 a
// prescription medicine in two batches (B1 10 at 5, B2 4 at 6), Y2 an ordinary one (B3 3 at 10),
// Y3 not stocked; free vouchers V1 and V2; the default prescription D0 and the source one P1.
class TillPostingTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '一店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG) values ('Y1', '阿莫西林', 'T', 'A'), "
                         "('Y2', '维生素C', 'T', 'A'), ('Y3', '棉签', 'T', 'N')");
        db::exec(conn(), "insert into DJQ_ZB (PH, MC, MZ) values ('P', '十元券', 10)");
        seed();
        rules.operatorName = "张三";
        rules.sessionDate = QDate(2024, 5, 6);
        rules.priceDecimals = 2;
        rules.autoPrescription = true;
        made = std::make_unique<sales::AutomaticPrescription>([] { return QStringLiteral("D0"); });
        made->copyNationalCode(true);
        rules.prescriptions = made.get();
    }
    void seed()
    {
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YUFYE, YINFYE, YINSYE, YUSYE, WLYE, LJXF, LJJF, DXJF, "
                         "SYJF, CARD_CZ, CARD_XF, CARD_YE, XB, SJ) values ('C1', '王会员', 3, 'T', 0, 0, 0, 50, -50, 0, 100, "
                         "0, 100, 50, 0, 50, '男', '139')");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) values "
                         "('PD1', 'K1', '常温库', 'Y1', 'B1', 'R1', 10, 10, 0, 50, 5, 0), "
                         "('PD1', 'K1', '常温库', 'Y1', 'B2', 'R2', 4, 4, 0, 24, 6, 0), "
                         "('PD1', 'K1', '常温库', 'Y2', 'B3', 'R3', 3, 3, 0, 30, 10, 0)");
        db::exec(conn(), "insert into DJQ_MX (PH, HM, ZT) values ('P', 'V1', 0), ('P', 'V2', 0)");
        db::exec(conn(), "insert into CFD_ZB (ID, SH, YY, CFLY, CFLX, CFYS, TPRY, SFYS, GJBM) values "
                         "('D0', 'T', 'F', '外配', '普通', '李医生', '王调配', '赵药师', 'G001'), ('P1', 'T', 'F', '', '', '', '', '', '')");
    }
    void resetDatabase()
    {
        for (const char* t : {"BM_WLDW", "KC_KCDTB", "DJQ_MX", "CFD_ZB", "CFD_MX", "XSD_ZB", "XSD_MX", "XSD_JS", "JG_JGDTB",
                              "YB_JSXX", "XSD_WBJL"})
            db::exec(conn(), QString("delete from ") + t);
        seed();
    }
    struct Line {
        const char* ypbm;
        const char* scph;
        const char* rkph;
        double sl;
        double xscb;
        const char* yplx = "";
        const char* cb = "A";
    };
    struct Sale {
        QList<Line> lines;
        double wjs = 0;
        double czje = 0;     // paid from the card
        double dxjf = 0;     // points paid with
        const char* vouchers = "";
        const char* lx = "零售";
        bool insured = false;  // a pre-settled YB_JSXX row
        const char* customer = "C1";
    };
    // A saved, unapproved till sale.
    void store(const QString& id, const Sale& s)
    {
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, ZDR, SH, YJS, ZJE, XJS, EJS, WJS, BCJF, "
                         "DXJF, CZJE, LX, PJLX, ZY) values (:id, '2024-05-06 09:30:00', :dw, '王会员', 'PD1', '一店', 'E0', "
                         "'张三', 'F', 80, 80, 30, 30, :wjs, 8, :dxjf, :czje, :lx, '0', '销售出库')",
                 {{"id", id}, {"dw", s.customer}, {"wjs", s.wjs}, {"dxjf", s.dxjf}, {"czje", s.czje}, {"lx", s.lx}});
        for (int i = 0; i < s.lines.size(); ++i) {
            const Line& l = s.lines[i];
            db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, XS, DJ, JE, XSCB, "
                             "CBJJ, YPLX, JLDW, YXQZ, SCRQ) values (:id, :nb, :nb, :yp, :mc, :cb, 'K1', '常温库', :ph, :rk, :sl, "
                             ":sl, 10, :je, :cost, 5, :lx, '盒', '2026-01-31 00:00:00', '2024-01-01 00:00:00')",
                     {{"id", id}, {"nb", i + 1}, {"yp", l.ypbm}, {"mc", name(l.ypbm)}, {"cb", l.cb}, {"ph", l.scph}, {"rk", l.rkph},
                      {"sl", l.sl}, {"je", l.sl * 10}, {"cost", l.xscb}, {"lx", l.yplx}});
        }
        if (*s.vouchers)
            db::exec(conn(), "insert into XSD_JS (ID, XH, BM, MC, LX, JSJE, PH) values (:id, 1, '04', '代金券', 4, 10, :ph)",
                     {{"id", id}, {"ph", s.vouchers}});
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, SH) values ('XSD', :id, 'U1', :code, 1, 'F')",
                 {{"id", id}, {"code", "C" + id}});
        if (s.insured)
            db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, OS, BMBM, PersonCode, MedicalType, Status, "
                             "BusinessSequence) values ('XSD', :id, 1, 'PD1', 'P007', '41', '0', 'PRE1')",
                     {{"id", id}});
    }
    static QString name(const QString& code)
    {
        return code == "Y1" ? "阿莫西林" : code == "Y2" ? "维生素C" : "棉签";
    }
    TillPostingInput input(const QString& id, const QString& prescription = {})
    {
        TillPostingInput in;
        in.id = id;
        in.stockDepartment = "PD1";
        in.saleType = db::scalar(conn(), "select LX from XSD_ZB where ID=:id", {{"id", id}}).toString();
        in.prescriptionNumber = prescription;
        return in;
    }
    QString sh(const QString& id) { return db::scalar(conn(), "select SH from XSD_ZB where ID=:id", {{"id", id}}).toString(); }

    // Everything a posting moves.
    QString effects()
    {
        QStringList out;
        auto rows = [&](const QString& sql) {
            db::Query q(conn(), sql);
            q.exec();
            while (q.next()) {
                QStringList r;
                for (int i = 0; i < q.columnCount(); ++i) {
                    const QVariant v = q.value(i);
                    r << (v.isNull() ? QString("-") : v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                                                       : v.toString());
                }
                out << r.join('/');
            }
        };
        rows("select YPBM, SCPH, KCSL, KYSL, KCJE, CBJJ from KC_KCDTB order by YPBM, SCPH");
        rows("select ID, SH, SHR, NR, ID_CFD from XSD_ZB order by ID");
        rows("select YINSYE, WLYE, LJXF, LJJF, DXJF, SYJF, CARD_XF, CARD_YE, YUSYE from BM_WLDW");
        rows("select HM, ZT, ID from DJQ_MX order by HM");
        rows("select ID, YY, CFLY, CFLX, CFYS, TPRY, SFYS, GJBM, SFZT, ID_XSD, XM, DH from CFD_ZB order by ID");
        rows("select ID, YPBM, ZL from CFD_MX order by ID, NB");
        rows("select DJID, Status, SettlementNumber, BusinessSequence, GRZHYE from YB_JSXX order by DJID");
        rows("select DJID, SH from JG_JGDTB order by DJID");
        rows("select DJID, LX, HM, ZT from XSD_WBJL order by DJID, LX");
        return out.join('\n');
    }
    QString post(const TillPostingInput& in)
    {
        try {
            return PostTillSale(conn(), rules, in) == TillPostingResult::Posted ? QString() : QString("changed");
        } catch (const PostingError& e) {
            return e.text();
        } catch (const db::DbError& e) {
            return e.message();
        }
    }

    TillPostingRules rules;
    std::unique_ptr<sales::AutomaticPrescription> made;
    const QList<Line> kLines = {{"Y1", "B1", "R1", 6, 30, "单轨制处方药"}, {"Y1", "B2", "R2", 2, 12, "单轨制处方药"},
                                {"Y2", "B3", "R3", 1, 10}, {"Y3", "", "", 1, 0, "", "N"}};
};

}  // namespace

// A member's sale of two batches, trace codes, card, points and a voucher, a prescription
// medicine and a settlement: every row as it should be, in one posting.
TEST_P(TillPostingTest, OnePostingMovesEverything)
{
    store("X1", {kLines, 5, 20, 30, "V1", "零售", true});
    TillPostingInput in = input("X1");
    SettlementOutcome s;
    s.VisitNumber = "MD1";
    s.SettlementNumber = "ST1";
    s.SettlementDate = "1714959000000";  // 2024-05-06 09:30:00 at UTC+8
    s.SettlementData = R"({"setlinfo":{}})";
    s.BusinessSequence = "BS1";
    s.balance = 88.5;
    in.settlement = s;
    ASSERT_EQ(post(in), "");
    EXPECT_EQ(effects(),
              "Y1/B1/4/4/20/5\nY1/B2/2/2/12/6\nY2/B3/2/2/20/10\n"
              "X1/T/张三/阿莫西林 6盒 B1 2026-01-31;阿莫西林 2盒 B2 2026-01-31;维生素C 1盒 B3 2026-01-31;棉签 1盒  2026-01-31/X1\n"
              "5/-25/80/108/30/78/20/30/30\n"
              "V1/1/X1\nV2/0/-\n"
              "D0/F/外配/普通/李医生/王调配/赵药师/G001/-/-/-/-\nP1/F///////-/-/-/-\n"
              "X1/T/外配/普通/李医生/王调配/赵药师/G001/4/X1/王会员/ 139\n"
              "X1/Y1/6\nX1/Y1/2\nX1/Y2/1\nX1/Y3/1\n"
              "X1/1/ST1/BS1/88.5\n"
              "X1/T");
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select SettlementDate from YB_JSXX")),
              QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
}

// A till sale of the last 1.33 of a batch holding 48.26 (36.2857 each) costs what the batch held,
// not 1.33 x 36.29 = 48.27: the line's cost and margin and the sale's totals follow, and the row
// is left at no quantity and no value.
TEST_P(TillPostingTest, TheLineEmptyingABatchCostsWhatTheBatchHeld)
{
    db::exec(conn(), "update KC_KCDTB set KCSL=1.33, KYSL=1.33, KCJE=48.26, CBJJ=36.29 where SCPH='B2'");
    store("X1", {{{"Y1", "B2", "R2", 1.33, 48.27}, {"Y2", "B3", "R3", 1, 10}}});
    db::exec(conn(), "update XSD_MX set XSML=JE-XSCB where ID='X1'");
    db::exec(conn(), "update XSD_ZB set ZCB=58.27, ZML=-34.97 where ID='X1'");
    ASSERT_EQ(post(input("X1")), "");
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B2'").toDouble(), 0);
    EXPECT_EQ(db::scalar(conn(), "select KCJE from KC_KCDTB where SCPH='B2'").toDouble(), 0) << "an emptied batch holds no value";
    EXPECT_EQ(db::scalar(conn(), "select KCJE from KC_KCDTB where SCPH='B3'").toDouble(), 20) << "a partial take keeps its cost";
    db::Query q(conn(), "select M.XSCB, M.XSML, Z.ZCB, Z.ZML from XSD_MX M join XSD_ZB Z on Z.ID=M.ID where M.NB=1");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(QString("%1/%2/%3/%4").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble())
                  .arg(q.value(3).toDouble()),
              "48.26/-34.96/58.26/-34.96");
}

// Each refusal inside the transaction leaves the sale as it was saved and nothing moved.
TEST_P(TillPostingTest, RefusalsLeaveNothing)
{
    const struct Case {
        const char* name;
        Sale sale;
        const char* before;  // a statement that sets the refusal up
        const char* refusal;
    } cases[] = {
        {"stopped batch", {kLines}, "update KC_KCDTB set ZT=1 where SCPH='B2'", "当前行的药品已经停售！"},
        {"negative", {{{"Y2", "B3", "R3", 4, 40}}}, "", "落单后，当前行药品的可用库存数量(3)将为负数！"},
        {"points short", {kLines, 0, 0, 200}, "", "王会员(C1)没有足够的[剩余积分]兑现！"},
        {"card short", {kLines, 0, 60}, "", "王会员(C1)的卡中没有足够的金额支付！"},
        {"voucher used", {kLines, 0, 0, 0, "V1,V2"}, "update DJQ_MX set ZT=1, ID='Z9' where HM='V2'",
         "代金券编号(V2)不存在或已使用！"},
        {"no default prescription", {kLines}, "delete from CFD_ZB where ID='D0'", nullptr},
        {"insurance record changed", {kLines, 0, 0, 0, "", "零售", true}, "update YB_JSXX set Status='1'",
         "单据已被其他用户修改或删除。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDatabase();
        made = std::make_unique<sales::AutomaticPrescription>([] { return QStringLiteral("D0"); });
        rules.prescriptions = made.get();
        store("X1", c.sale);
        if (*c.before)
            db::exec(conn(), c.before);
        const QString before = effects();
        TillPostingInput in = input("X1");
        if (c.sale.insured)
            in.settlement = SettlementOutcome{"MD1", "ST1", "2024-05-06 10:00:00", "", "BS1", "", 1, "2102", false, {}};
        EXPECT_EQ(post(in), c.refusal ? QString(c.refusal) : sales::kNoPrescriptionDefault);
        EXPECT_EQ(effects(), before);
        EXPECT_EQ(sh("X1"), "F");
    }
}

// The automatic prescription: only a retail sale holding a prescription medicine of positive
// quantity with the option set, never for a sale made from a prescription (that one is used
// instead), and a second posting replaces only the one it made.
TEST_P(TillPostingTest, AutomaticPrescriptionCases)
{
    const struct Case {
        const char* name;
        QList<Line> lines;
        const char* lx;
        bool option;
        const char* source;
        const char* made;  // CFD_ZB rows of the sale's making, "" none
        const char* sourceUsed;
    } cases[] = {
        {"retail with a prescription medicine", {{"Y1", "B1", "R1", 1, 5, "双轨制处方药"}, {"Y2", "B3", "R3", 1, 10}}, "零售",
         true, "", "X1:2", "F"},
        {"wholesale", {{"Y1", "B1", "R1", 1, 5, "单轨制处方药"}}, "批发", true, "", "", "F"},
        {"no prescription medicine", {{"Y2", "B3", "R3", 1, 10}}, "零售", true, "", "", "F"},
        {"returned quantity only", {{"Y1", "B1", "R1", -1, -5, "单轨制处方药"}}, "零售", true, "", "", "F"},
        {"option off", {{"Y1", "B1", "R1", 1, 5, "单轨制处方药"}}, "零售", false, "", "", "F"},
        {"made from a prescription", {{"Y1", "B1", "R1", 1, 5, "单轨制处方药"}}, "零售", true, "P1", "", "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDatabase();
        Sale s{c.lines};
        s.lx = c.lx;
        store("X1", s);
        rules.autoPrescription = c.option;
        ASSERT_EQ(post(input("X1", c.source)), "");
        QStringList made;
        db::Query q(conn(), "select Z.ID, count(M.NB) from CFD_ZB Z left join CFD_MX M on M.ID=Z.ID where Z.ID_XSD='X1' "
                            "group by Z.ID");
        q.exec();
        while (q.next())
            made << q.value(0).toString() + ":" + q.value(1).toString();
        EXPECT_EQ(made.join(','), c.made);
        EXPECT_EQ(db::scalar(conn(), "select YY from CFD_ZB where ID='P1'").toString(), c.sourceUsed);
    }
    // A hand-made prescription holding the sale's number survives; the made one takes a number of its own.
    resetDatabase();
    rules.autoPrescription = true;
    db::exec(conn(), "insert into CFD_ZB (ID, SH, YY, XM) values ('X2', 'T', 'F', '手工')");
    store("X2", {{{"Y1", "B1", "R1", 1, 5, "单轨制处方药"}}});
    ASSERT_EQ(post(input("X2")), "");
    EXPECT_EQ(db::scalar(conn(), "select XM from CFD_ZB where ID='X2'").toString(), "手工");
    EXPECT_EQ(db::scalar(conn(), "select ID_CFD from XSD_ZB where ID='X2'").toString(), "X2-1");
}

// A sale posted again (its approval reversed meanwhile) comes back with its own made prescription
// as the window's prescription number: that one is replaced, or made anew when the reversal
// deleted it; it does not count as a prescription the sale was made from.
TEST_P(TillPostingTest, ARepostedSaleGetsItsPrescriptionAgain)
{
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted by the reversal" : "still there");
        resetDatabase();
        rules.autoPrescription = true;
        store("X1", {{{"Y1", "B1", "R1", 1, 5, "单轨制处方药"}, {"Y2", "B3", "R3", 1, 10}}});
        ASSERT_EQ(post(input("X1")), "");
        ASSERT_EQ(db::scalar(conn(), "select ID_CFD from XSD_ZB where ID='X1'").toString(), "X1");
        // The approval reversed elsewhere; a line went meanwhile.
        db::exec(conn(), "update XSD_ZB set SH='F' where ID='X1'");
        db::exec(conn(), "delete from XSD_MX where ID='X1' and NB=2");
        if (deleted)
            made->post(conn(), "X1", false, true, true, "零售");
        ASSERT_EQ(post(input("X1", "X1")), "");
        EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_ZB where ID_XSD='X1'").toInt(), 1);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_MX where ID='X1'").toInt(), 1);
        EXPECT_EQ(db::scalar(conn(), "select ID_CFD from XSD_ZB where ID='X1'").toString(), "X1");
    }
}

// The settlement date: a date text as given, else milliseconds since 1970 read at UTC+8.
TEST(TillSettlementDate, TextOrMilliseconds)
{
    EXPECT_EQ(SettlementDateValue("2024-05-06 10:11:12").toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12)));
    EXPECT_EQ(SettlementDateValue("2024-05-06").toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_EQ(SettlementDateValue("1714959000000").toDateTime(), DateHelpers::UnixMillisToDateTime(1714959000000LL));
    EXPECT_EQ(SettlementDateValue("2024-05-06 bad").toString(), "2024-05-06 bad");
    EXPECT_TRUE(SettlementDateValue("").isNull());
    EXPECT_TRUE(SettlementDateValue("soon").isNull());
}

// The settlement leg: a reversal that fails keeps the settlement marked; the next posting then
// reverses it before it settles, and settles nothing while it still stands.
TEST_P(TillPostingTest, FailedReversalThenRepostSettlesOnce)
{
    store("X1", {kLines, 0, 0, 0, "", "零售", true});
    RowSet records(conn());
    records.Open("select * from YB_JSXX where DJLX='XSD' and DJID='X1'", {}, db::Name("YB_JSXX"));
    QStringList calls;
    bool reverseWorks = false;
    SettlementCalls platform;
    platform.settle = [&](const QVariantMap& record, SettlementOutcome& out) {
        calls << "settle:" + record.value("Status").toString();
        out = SettlementOutcome{"MD1", "ST1", "2024-05-06 10:00:00", "{}", QString("BS%1").arg(calls.size()), "", 12, "2102", false, {}};
        return true;
    };
    platform.reverse = [&](const QVariantMap&, const QString& sequence) {
        calls << "reverse:" + sequence;
        return reverseWorks;
    };
    {
        TillSettlementLeg leg(records, "X1", "PD1");
        ASSERT_TRUE(leg.reconcile(platform));
        ASSERT_TRUE(leg.settle(platform));
        // Committed right after the call, still pre-settled until the posting.
        EXPECT_EQ(db::scalar(conn(), "select BusinessSequence from YB_JSXX").toString(), "BS1");
        EXPECT_EQ(db::scalar(conn(), "select Status from YB_JSXX").toString(), "0");
        EXPECT_FALSE(leg.reverse(platform));  // the posting failed, the reversal too
    }
    EXPECT_EQ(db::scalar(conn(), "select ZT from XSD_WBJL where LX='YB'").toString(), "1");
    {
        // The next posting: the reversal fails again, so nothing is settled.
        TillSettlementLeg leg(records, "X1", "PD1");
        EXPECT_FALSE(leg.reconcile(platform));
    }
    EXPECT_EQ(calls, QStringList({"settle:0", "reverse:BS1", "reverse:BS1"}));
    {
        reverseWorks = true;
        TillSettlementLeg leg(records, "X1", "PD1");
        ASSERT_TRUE(leg.reconcile(platform));
        EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_WBJL").toInt(), 0);
        EXPECT_TRUE(db::scalar(conn(), "select SettlementNumber from YB_JSXX").isNull());
        const auto settled = leg.settle(platform);
        ASSERT_TRUE(settled);
        TillPostingInput in = input("X1");
        in.settlement = settled;
        ASSERT_EQ(post(in), "");
    }
    EXPECT_EQ(calls, QStringList({"settle:0", "reverse:BS1", "reverse:BS1", "reverse:BS1", "settle:0"}));
    EXPECT_EQ(db::scalar(conn(), "select Status from YB_JSXX").toString(), "1");
    EXPECT_EQ(db::scalar(conn(), "select BusinessSequence from YB_JSXX").toString(), "BS5");
    EXPECT_EQ(db::scalar(conn(), "select ZT from XSD_WBJL where LX='YB'").toString(), "3");
    // A refused settlement leaves the row as it was before.
    resetDatabase();
    store("X2", {kLines, 0, 0, 0, "", "零售", true});
    records.Open("select * from YB_JSXX where DJLX='XSD' and DJID='X2'", {}, db::Name("YB_JSXX"));
    platform.settle = [](const QVariantMap&, SettlementOutcome&) { return false; };
    TillSettlementLeg refused(records, "X2", "PD1");
    EXPECT_FALSE(refused.settle(platform));
    EXPECT_EQ(db::scalar(conn(), "select BusinessSequence from YB_JSXX").toString(), "PRE1");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_WBJL").toInt(), 0);
}

// A settlement whose answer was lost is kept as standing under its message id and reversed by
// that id, now or by the next posting; one sent when the till died is found by the id committed
// before the message left. Neither is settled a second time while it stands.
TEST_P(TillPostingTest, ALostOrInterruptedSettlementIsReversedByItsMessageId)
{
    store("X1", {kLines, 0, 0, 0, "", "零售", true});
    RowSet records(conn());
    records.Open("select * from YB_JSXX where DJLX='XSD' and DJID='X1'", {}, db::Name("YB_JSXX"));
    QStringList calls;
    bool reverseWorks = false;
    SettlementCalls platform;
    platform.settle = [&](const QVariantMap&, SettlementOutcome& out) {
        calls << "settle";
        EXPECT_TRUE(out.beforeSend && out.beforeSend("M1"));
        EXPECT_EQ(db::scalar(conn(), "select ZT || '/' || HM from XSD_WBJL where LX='YB'").toString(), "0/M1");
        out.unknown = true;
        out.BusinessSequence = "M1";
        return false;
    };
    platform.reverse = [&](const QVariantMap&, const QString& sequence) {
        calls << "reverse:" + sequence;
        return reverseWorks;
    };
    {
        TillSettlementLeg leg(records, "X1", "PD1");
        EXPECT_FALSE(leg.settle(platform));
        EXPECT_EQ(db::scalar(conn(), "select ZT || '/' || HM from XSD_WBJL where LX='YB'").toString(), "1/M1");
        EXPECT_EQ(db::scalar(conn(), "select Status || '/' || BusinessSequence from YB_JSXX").toString(), "0/M1");
        EXPECT_FALSE(leg.reverse(platform));
    }
    {
        TillSettlementLeg leg(records, "X1", "PD1");
        EXPECT_FALSE(leg.reconcile(platform));  // still standing: no second settlement
        reverseWorks = true;
        EXPECT_TRUE(leg.reconcile(platform));
    }
    EXPECT_EQ(calls, QStringList({"settle", "reverse:M1", "reverse:M1", "reverse:M1"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_WBJL").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select Status from YB_JSXX").toString(), "0");

    // Sent, then the till died before any answer was kept: only the id committed before sending.
    calls.clear();
    TillLegRecord(conn(), "X1", TillLegRecord::Settlement).mark(TillLegRecord::State::Asked, "M2");
    {
        TillSettlementLeg leg(records, "X1", "PD1");
        EXPECT_TRUE(leg.reconcile(platform));
    }
    EXPECT_EQ(calls, QStringList({"reverse:M2"}));
    // A refusal after the id was drawn leaves no record behind.
    platform.settle = [&](const QVariantMap&, SettlementOutcome& out) {
        out.beforeSend("M3");
        return false;
    };
    TillSettlementLeg refused(records, "X1", "PD1");
    EXPECT_FALSE(refused.settle(platform));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_WBJL").toInt(), 0);
}

// The coupon leg: consumed once for a sale however often it posts; an unknown answer is asked
// about at the retry (still offered: consumed then; gone: taken as consumed); a refusal keeps no record.
TEST_P(TillPostingTest, CouponConsumedOnce)
{
    using R = wx::ConsumeResult;
    const struct Case {
        const char* name;
        QList<R> answers;     // of the consumptions, in turn
        QList<int> info;      // of the info calls: -1 no answer, 0 offered, 1 gone
        QList<bool> results;  // of the postings' coupon step, in turn
        int consumed;         // consumption calls made
        const char* record;   // ZT at the end, "" none
    } cases[] = {
        {"consumed, the posting fails, the retry", {R::Consumed}, {}, {true, true}, 1, "1"},
        {"refused", {R::Refused}, {}, {false}, 1, ""},
        {"unknown, still offered", {R::Unknown, R::Consumed}, {0}, {false, true}, 2, "1"},
        {"unknown, gone", {R::Unknown}, {1}, {false, true}, 1, "1"},
        {"unknown, no answer again", {R::Unknown}, {-1}, {false, false}, 1, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDatabase();
        int consumed = 0, asked = 0;
        CouponService service;
        service.consume = [&](const QString& code, PendingMessage*) {
            EXPECT_EQ(code, "WX123456789012");
            EXPECT_EQ(db::OpenTransactions(), 0);
            return int(c.answers.value(consumed++, R::Refused));
        };
        service.info = [&](const QString&, bool& gone) {
            const int a = c.info.value(asked++, -1);
            gone = a == 1;
            return a >= 0;
        };
        for (int i = 0; i < c.results.size(); ++i) {
            PendingMessage told;
            EXPECT_EQ(ConsumeCouponForSale(conn(), "X1", "WX123456789012", service, &told), c.results[i]) << i;
        }
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(db::scalar(conn(), "select ZT from XSD_WBJL where DJID='X1' and LX='WX'").toString(), c.record);
    }
    // Once the sale has posted with it, the coupon is the sale's: a posting again consumes nothing.
    resetDatabase();
    store("X1", {kLines});
    int consumed = 0;
    CouponService service;
    service.consume = [&](const QString&, PendingMessage*) { return ++consumed, int(R::Consumed); };
    ASSERT_TRUE(ConsumeCouponForSale(conn(), "X1", "WX123456789012", service, nullptr));
    ASSERT_EQ(post(input("X1")), "");
    EXPECT_EQ(db::scalar(conn(), "select ZT from XSD_WBJL").toString(), "3");
    EXPECT_TRUE(ConsumeCouponForSale(conn(), "X1", "WX123456789012", service, nullptr));
    EXPECT_EQ(consumed, 1);
}

// Two tills post the same sale: the claim lets one through, the other writes nothing.
TEST_P(TillPostingTest, ClaimPostsOnce)
{
    store("X1", {kLines, 0, 0, 0, "V1"});
    ASSERT_EQ(post(input("X1")), "");
    const QString after = effects();
    EXPECT_EQ(post(input("X1")), "changed");
    EXPECT_EQ(effects(), after);
}

// The child's half of the killed posting.
TEST(TillPostingChild, PostsUntilKilled)
{
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "only as the child of AKilledPostingLeavesNothing";
    db::Connection c;
    c.open(order->params);
    TillPostingRules r;
    r.operatorName = "张三";
    r.sessionDate = QDate(2024, 5, 6);
    testkit::HaltAtStockLine(order->haltAt);
    TillPostingInput in;
    in.id = order->document;
    in.stockDepartment = "PD1";
    in.saleType = "零售";
    PostTillSale(c, r, in);
    documents::SetStockLineHookForTests({});
    FAIL() << "the posting was not halted";
}

// A posting killed between two lines leaves nothing, and the next posting posts the sale.
TEST_P(TillPostingTest, AKilledPostingLeavesNothing)
{
    store("X1", {kLines, 0, 10, 0, "V1"});
    const QString before = effects();
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), "X1", 2, "TillPostingChild.PostsUntilKilled"));
    EXPECT_EQ(effects(), before);
    EXPECT_EQ(sh("X1"), "F");
    ASSERT_EQ(post(input("X1")), "");
    EXPECT_EQ(sh("X1"), "T");
}

// A dozen tills sell 2 each of a batch of 10 at once: five post, the stock never goes below 0,
// the others stay unapproved with the negative-stock refusal; one voucher in two sales posts once.
TEST_P(TillPostingTest, ADozenTillsOnOneBatch)
{
    for (int i = 0; i < 12; ++i)
        store(QString("W%1").arg(i, 2, 10, QChar('0')), {{{"Y1", "B1", "R1", 2, 10}}, 0, 0, 0, i < 2 ? "V2" : ""});
    std::atomic<int> posted{0};
    std::vector<QString> refusals(12);
    std::latch ready(12);
    auto work = [&](int i) {
        auto c = database().connect();
        TillPostingInput in;
        in.id = QString("W%1").arg(i, 2, 10, QChar('0'));
        in.stockDepartment = "PD1";
        in.saleType = "零售";
        TillPostingRules r = rules;
        r.prescriptions = nullptr;
        ready.arrive_and_wait();
        try {
            posted += PostTillSale(*c, r, in) == TillPostingResult::Posted;
        } catch (const PostingError& e) {
            refusals[i] = e.text();
        } catch (const db::DbError& e) {
            refusals[i] = e.message();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 12; ++i)
        threads.emplace_back(work, i);
    for (auto& t : threads)
        t.join();
    // W00 and W01 share V2: one of them is refused for it, so at most five of the others.
    EXPECT_EQ(posted.load(), 5);
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B1'").toDouble(), 10 - 2 * posted.load());
    EXPECT_GE(db::scalar(conn(), "select KYSL from KC_KCDTB where SCPH='B1'").toDouble(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_ZB where SH='T'").toInt(), posted.load());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_ZB where SH='T' and ID in ('W00', 'W01')").toInt() <= 1, true);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DJQ_MX where HM='V2' and ZT=1").toInt(),
              db::scalar(conn(), "select count(*) from XSD_ZB where SH='T' and ID in ('W00', 'W01')").toInt());
    for (int i = 0; i < 12; ++i) {
        const QString id = QString("W%1").arg(i, 2, 10, QChar('0'));
        if (sh(id) == "T")
            continue;
        EXPECT_TRUE(refusals[i].startsWith("落单后，当前行药品的可用库存数量(") || refusals[i] == "代金券编号(V2)不存在或已使用！")
            << refusals[i].toStdString();
    }
}

// Eight tills sell 2- and 3-line sales of the same three scarce batches at once, far more than
// they hold, the member's row shared by all: no batch goes below 0 or away from its stock less the
// approved lines, every sale refused is refused for its stock and leaves nothing (claim, lines,
// trace codes, the member's values), and the member has exactly the approved sales' amounts.
TEST_P(TillPostingTest, EightTillsOverScarceBatchesOversellNothing)
{
    constexpr int kTills = 8, kSales = 4;
    const Line batches[] = {{"Y1", "B1", "R1", 0, 5}, {"Y1", "B2", "R2", 0, 6}, {"Y2", "B3", "R3", 0, 10}};
    const auto id = [](int till, int sale) { return QString("T%1-%2").arg(till).arg(sale); };
    for (int t = 0; t < kTills; ++t)
        for (int s = 0; s < kSales; ++s) {
            Sale sale;
            sale.wjs = 1;
            for (int b = 0; b < ((t + s) % 2 ? 3 : 2); ++b) {
                Line l = batches[(t + s + b) % 3];
                l.sl = 1 + (t * kSales + s + b) % 2;
                l.xscb *= l.sl;
                sale.lines << l;
            }
            store(id(t, s), sale);
        }
    const QStringList linesBefore = [&] {
        QStringList out;
        db::Query q(conn(), "select ID, NB, SL, XSCB, XSML, RKPH from XSD_MX order by ID, NB");
        q.exec();
        while (q.next())
            out << QString("%1/%2/%3/%4/%5/%6").arg(q.value(0).toString()).arg(q.value(1).toInt()).arg(q.value(2).toDouble())
                       .arg(q.value(3).toDouble()).arg(q.value(4).toDouble()).arg(q.value(5).toString());
        return out;
    }();
    std::vector<QString> outcome(kTills * kSales);
    std::latch ready(kTills);
    auto work = [&](int t) {
        auto c = database().connect();
        TillPostingRules r = rules;
        r.prescriptions = nullptr;
        ready.arrive_and_wait();
        for (int s = 0; s < kSales; ++s) {
            TillPostingInput in;
            in.id = id(t, s);
            in.stockDepartment = "PD1";
            in.saleType = "零售";
            QString& told = outcome[size_t(t * kSales + s)];
            try {
                if (PostTillSale(*c, r, in) != TillPostingResult::Posted)
                    told = "changed";
            } catch (const PostingError& e) {
                told = e.text();
            } catch (const db::DbError& e) {
                told = e.message();
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kTills; ++t)
        threads.emplace_back(work, t);
    for (auto& t : threads)
        t.join();

    int posted = 0;
    for (int t = 0; t < kTills; ++t)
        for (int s = 0; s < kSales; ++s) {
            const QString& told = outcome[size_t(t * kSales + s)];
            SCOPED_TRACE(id(t, s).toStdString());
            if (told.isEmpty()) {
                ++posted;
                EXPECT_EQ(sh(id(t, s)), "T");
                continue;
            }
            EXPECT_TRUE(told.startsWith(documents::kAvailableAtTill)) << told.toStdString();
            EXPECT_EQ(sh(id(t, s)), "F");
            EXPECT_EQ(db::scalar(conn(), "select SH from JG_JGDTB where DJID=:id", {{"id", id(t, s)}}).toString(), "F");
            EXPECT_TRUE(db::scalar(conn(), "select SHR from XSD_ZB where ID=:id", {{"id", id(t, s)}}).isNull());
        }
    EXPECT_GT(posted, 0);
    EXPECT_LT(posted, kTills * kSales) << "the batches hold too little for every sale";
    // Every batch at what it held less what the approved sales took, never below 0.
    db::Query q(conn(), "select K.SCPH, K.KCSL, K.KYSL, K.KCJE, coalesce((select sum(M.SL) from XSD_MX M join XSD_ZB Z on "
                        "Z.ID=M.ID where Z.SH='T' and M.SCPH=K.SCPH), 0), coalesce((select sum(M.XSCB) from XSD_MX M join "
                        "XSD_ZB Z on Z.ID=M.ID where Z.SH='T' and M.SCPH=K.SCPH), 0) from KC_KCDTB K order by K.SCPH");
    q.exec();
    const std::map<QString, std::pair<double, double>> held = {{"B1", {10, 50}}, {"B2", {4, 24}}, {"B3", {3, 30}}};
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString batch = q.value(0).toString();
        SCOPED_TRACE(batch.toStdString());
        EXPECT_GE(q.value(2).toDouble(), 0);
        EXPECT_EQ(q.value(1).toDouble(), held.at(batch).first - q.value(4).toDouble());
        EXPECT_EQ(q.value(2).toDouble(), held.at(batch).first - q.value(4).toDouble());
        EXPECT_NEAR(q.value(3).toDouble(), held.at(batch).second - q.value(5).toDouble(), 0.005);
    }
    EXPECT_EQ(rows, 3);
    // The refused sales' lines as they were saved; the approved ones only took their emptied row's value.
    db::Query lines(conn(), "select M.ID, M.NB, M.SL, M.XSCB, M.XSML, M.RKPH, Z.SH from XSD_MX M join XSD_ZB Z on Z.ID=M.ID "
                            "order by M.ID, M.NB");
    lines.exec();
    int at = 0;
    while (lines.next()) {
        const QString now = QString("%1/%2/%3/%4/%5/%6").arg(lines.value(0).toString()).arg(lines.value(1).toInt())
                                .arg(lines.value(2).toDouble()).arg(lines.value(3).toDouble()).arg(lines.value(4).toDouble())
                                .arg(lines.value(5).toString());
        if (lines.value(6).toString() == "F") {
            EXPECT_EQ(now, linesBefore.value(at));
        }
        ++at;
    }
    // The member holds the approved sales' amounts and nothing of the refused ones.
    EXPECT_EQ(db::scalar(conn(), "select YINSYE from BM_WLDW where BM='C1'").toDouble(), posted);
    EXPECT_EQ(db::scalar(conn(), "select LJXF from BM_WLDW where BM='C1'").toDouble(), 80.0 * posted);
}

// The buyer's daily cap inside the till's posting, over every approved sale of the identity
// number today (a delivery note's too): past 2 the sale is refused with the limit's message and
// nothing is written. Two tills selling 1.5 each to one number at the same moment: the number's
// lock lets one read the buyer's day at a time (on SQLite the write transaction does), one posts,
// the other is refused.
TEST_P(TillPostingTest, TheBuyersDailyCapHoldsInsideThePosting)
{
    const QString A = "110105199001021238";
    const auto restrict = [&](const QString& id) {
        db::exec(conn(), "update XSD_MX set TSFL='含麻黄碱类复方制剂' where ID=:id", {{"id", id}});
        db::exec(conn(), "update XSD_ZB set SFZH=:sfzh, RQ=:rq where ID=:id",
                 {{"sfzh", A}, {"rq", QDateTime::currentDateTime()}, {"id", id}});
    };
    store("N1", {{{"Y2", "B3", "R3", 1, 10}}});
    restrict("N1");
    db::exec(conn(), "update XSD_ZB set SH='T' where ID='N1'");
    store("X1", {{{"Y1", "B1", "R1", 1.5, 7.5}}});
    restrict("X1");
    const QString before = effects();
    EXPECT_EQ(post(input("X1")), "[阿莫西林]属于含麻黄碱类复方制剂,每日\r限购2盒，实际购买2.5盒。\r其中：本日购买1盒，本次购买1.5盒。\r"
                                 "本次最多允许购买1盒。");
    EXPECT_EQ(effects(), before);
    EXPECT_EQ(sh("X1"), "F");

    resetDatabase();
    store("T1", {{{"Y1", "B1", "R1", 1.5, 7.5}}});
    store("T2", {{{"Y2", "B3", "R3", 1.5, 15}}});
    restrict("T1");
    restrict("T2");
    auto sale = [this](const char* id) {
        return [this, id](db::Connection& c) -> QString {
            TillPostingInput in;
            in.id = id;
            in.stockDepartment = "PD1";
            in.saleType = "零售";
            TillPostingRules r = rules;
            r.prescriptions = nullptr;
            r.autoPrescription = false;
            try {
                return PostTillSale(c, r, in) == TillPostingResult::Posted ? QString() : QStringLiteral("changed");
            } catch (const PostingError& e) {
                return e.text();
            }
        };
    };
    // Both held at their stock rows until they go on together to the cap.
    const auto hold = [](db::Connection& c) {
        if (c.dialect().kind() == db::Kind::PostgreSQL)
            db::exec(c, "lock table KC_KCDTB in exclusive mode");
    };
    const auto out = testkit::MeetAtHeldRow(database(), hold, sale("T1"), sale("T2"));
    const QStringList outcomes{out.first, out.second};
    EXPECT_EQ(outcomes.count(QString()), 1) << outcomes.join('|').toStdString();
    const QString refused = out.first.isEmpty() ? out.second : out.first;
    EXPECT_TRUE(refused.contains("其中：本日购买1.5盒，本次购买1.5盒。")) << refused.toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_ZB where SH='T'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select sum(KCSL) from KC_KCDTB where YPBM='Y2'").toDouble(), out.second.isEmpty() ? 1.5 : 3);
}

// Only the ephedrine-class lines count toward the buyer's daily cap, wherever they stand among
// the others and whether or not they are costed; a sale without one posts whatever the identity
// number bought today.
TEST_P(TillPostingTest, TheDailyCapCountsTheEphedrineClassLinesOnly)
{
    const QString A = "110105199001021238";
    const QString refusal = "[阿莫西林]属于含麻黄碱类复方制剂,每日\r限购2盒，实际购买2.5盒。\r其中：本日购买1盒，本次购买1.5盒。\r"
                            "本次最多允许购买1盒。";
    const struct {
        const char* name;
        QList<Line> lines;
        QList<int> restricted;  // the NB of the lines of the class
        QString refusal;        // empty: posted
    } cases[] = {
        {"ordinary lines before and after the class's", {{"Y2", "B3", "R3", 1, 10}, {"Y1", "B1", "R1", 1.5, 7.5}, {"Y1", "B2", "R2", 1, 6}},
         {2}, refusal},
        {"no line of the class, the number over the cap", {{"Y1", "B1", "R1", 3, 15}, {"Y2", "B3", "R3", 1, 10}}, {}, {}},
        {"a line of the class not costed", {{"Y2", "B3", "R3", 1, 10}, {"Y3", "", "", 1.5, 0, "", "N"}}, {2}, refusal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetDatabase();
        // 1 bought today already.
        store("N1", {{{"Y2", "B3", "R3", 1, 10}}});
        db::exec(conn(), "update XSD_MX set TSFL='含麻黄碱类复方制剂' where ID='N1'");
        store("X1", {c.lines});
        for (const int nb : c.restricted)
            db::exec(conn(), "update XSD_MX set TSFL='含麻黄碱类复方制剂', YPMC='阿莫西林' where ID='X1' and NB=:nb", {{"nb", nb}});
        db::exec(conn(), "update XSD_ZB set SFZH=:sfzh, RQ=:rq", {{"sfzh", A}, {"rq", QDateTime::currentDateTime()}});
        db::exec(conn(), "update XSD_ZB set SH='T' where ID='N1'");
        const QString before = effects();
        EXPECT_EQ(post(input("X1")), c.refusal);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(sh("X1"), "T");
        } else {
            EXPECT_EQ(sh("X1"), "F");
            EXPECT_EQ(effects(), before);
        }
    }
}

// A member's sale that takes them up a level and pays partly by card leaves the member's row as
// booking on the whole row leaves it: every column.
TEST_P(TillPostingTest, TheMembersRowEndsAsOnTheWholeRow)
{
    db::exec(conn(), "update BM_WLDW set SJ_FLAG='T', HYJB='01' where BM='C1'");
    db::exec(conn(), "delete from BM_HYJB");
    db::exec(conn(), "insert into BM_HYJB (BM, MC, SX, XX, JG, ZK) values ('01', '普通', 0, 105, '零售价', 100), "
                     "('02', '金卡', 105, 0, '会员价', 95)");
    store("X1", {{{"Y2", "B3", "R3", 1, 10}}, 40, 20});
    const auto row = [&] {
        QStringList out;
        db::Query q(conn(), "select * from BM_WLDW where BM='C1'");
        q.exec();
        EXPECT_TRUE(q.next());
        for (int i = 0; i < q.columnCount(); ++i) {
            const QVariant v = q.value(i);
            out << q.columnName(i).toUpper() + '=' +
                       (v.isNull() ? QString("-") : v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
        }
        return out.join(' ');
    };
    // As booked on the whole row, then taken back.
    QString whole;
    {
        db::Transaction t(conn());
        std::optional<PartnerRow> p = PartnerRow::Load(conn(), "C1");
        ASSERT_TRUE(p.has_value());
        RowSet header(conn());
        header.Open("select YJS, BCJF, DXJF, CZJE, WJS from XSD_ZB where ID='X1'");
        AdjustPartnerBalance(*p, "YINSYE", true, header.value(0, 4).toDouble());
        PostMemberConsumption(conn(), *p,
                              {header.value(0, 0).toDouble(), header.value(0, 1).toDouble(), header.value(0, 2).toDouble(),
                               header.value(0, 3).toDouble()},
                              true, rules.pointsDecimals, rules.sessionDate);
        p->Store(conn());
        whole = row();
    }
    EXPECT_TRUE(whole.contains("HYJB=02")) << whole.toStdString();
    EXPECT_TRUE(whole.contains("CARD_YE=30")) << whole.toStdString();
    EXPECT_EQ(post(input("X1")), "");
    EXPECT_EQ(row(), whole);
}

// Another posting moves the member's row after the sale read it and before the sale writes it
// (while the sale holds its stock rows): the sale books on top of that move, as it does when the
// move came first. A balance, the points, and a column read as null.
TEST_P(TillPostingTest, AMemberRowMovedMeanwhileIsBookedOnTopOfTheMove)
{
    if (GetParam() == db::Kind::SQLite)
        GTEST_SKIP() << "SQLite's write transaction keeps every other writer out";
    const char* moves[] = {"update BM_WLDW set YINSYE=YINSYE+7, WLYE=WLYE+7 where BM='C1'",
                           "update BM_WLDW set LJJF=LJJF+50, SYJF=SYJF+50 where BM='C1'",
                           "update BM_WLDW set SJ_FLAG='T' where BM='C1'"};
    const auto postOnce = [&](const char* moveFirst, const char* moveMeanwhile) {
        resetDatabase();
        made = std::make_unique<sales::AutomaticPrescription>([] { return QStringLiteral("D0"); });
        rules.prescriptions = made.get();
        store("X1", {kLines, 5, 10, 20});
        if (moveFirst)
            db::exec(conn(), moveFirst);
        auto other = database().connect();
        bool moved = false;
        documents::SetStockLineHookForTests([&](const documents::StockLine&) {
            if (moveMeanwhile && !std::exchange(moved, true))
                db::exec(*other, moveMeanwhile);
        });
        const QString posted = post(input("X1"));
        documents::SetStockLineHookForTests({});
        EXPECT_EQ(posted, "");
        EXPECT_EQ(moved, moveMeanwhile != nullptr);
        return effects();
    };
    for (const char* move : moves) {
        SCOPED_TRACE(move);
        EXPECT_EQ(postOnce(nullptr, move), postOnce(move, nullptr));
    }
}

INSTANTIATE_BOTH_KINDS(TillPostingTest);
