#include "AutoPrescription.h"
#include "SalesDeliveryPosting.h"
#include "SalesKinds.h"

#include "DataModuleTest.h"
#include "db/Db.h"

using namespace sales;
using namespace documents;

namespace {

// Store PD1 with batches of Y1 and Y2; the customer C1 with its personal data; the default
// prescription DEF (source, type, doctor, dispenser, pharmacist) named by [CFD] DefaultID.
class AutoPrescriptionTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->SessionDate = QDate(2024, 5, 6);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '销售部', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y1', '阿莫西林', 'T', 360, 'A'), "
                         "('Y2', '维生素C', 'T', 0, 'A'), ('Y3', '棉签', 'T', 0, 'N')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YINSYE, YUSYE, YINFYE, YUFYE, WLYE, XB, SR, DZ, DH, SJ, SFZ) "
                         "values ('C1', '李病人', 2, 'T', 0, 0, 0, 0, 0, '女', '1980-02-03', '北京路1号', '010-1', '139', "
                         "'110101198002030000')");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) values "
                         "('PD1', 'K1', '常温库', 'Y1', 'B1', 'R1', 100, 100, 0, 500, 5, 0), "
                         "('PD1', 'K1', '常温库', 'Y2', 'B2', 'R2', 100, 100, 0, 500, 5, 0)");
        db::exec(conn(), "insert into CFD_ZB (ID, CFLY, CFLX, CFYS, TPRY, SFYS, SH, SFZT) values "
                         "('DEF', '院外', '普通处方', '王医生', '赵调配', '钱药师', 'T', '4')");
        dm->IniDefault->WriteString("CFD", "DefaultID", "DEF");
        made = std::make_shared<AutomaticPrescription>(
            [this] { return dm->IniDefault->ReadString("CFD", "DefaultID", ""); });
    }

    struct Line {
        const char* ypbm;
        const char* yplx;
        double sl;
        const char* cb = "A";
    };
    // A stored, unapproved note of the lines: Y1 from B1, Y2 from B2, Y3 not kept in stock.
    void store(const QString& id, const QList<Line>& lines, const char* saleType = "零售", const char* linked = "")
    {
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, YJS, XJS, EJS, WJS, ID_CFD, LX, PJLX, "
                         "SKQX, ZY) values (:id, '2024-05-06 09:30:00', 'C1', '李病人', 'PD1', '销售部', 'E0', '01', '张三', "
                         "'F', 0, 0, 0, 0, :cfd, :lx, '0', 0, '销售出库')",
                 {{"id", id}, {"cfd", linked}, {"lx", saleType}});
        for (int i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            const QString y = l.ypbm;
            db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, YPGG, JXMC, CDMC, SCCJ, JLDW, CB, CKBM, CKMC, SCPH, "
                             "RKPH, SL, XSCB, YPLX, YXQZ) values (:id, :nb, :xh, :yp, :mc, '0.25g*24', '胶囊', '广东', "
                             "'某药厂', '盒', :cb, 'K1', '常温库', :ph, :rk, :sl, 0, :lx, :yx)",
                     {{"id", id}, {"nb", i + 1}, {"xh", 100 + i}, {"yp", y},
                      {"mc", y == "Y1" ? "阿莫西林" : y == "Y2" ? "维生素C" : "棉签"}, {"cb", l.cb},
                      {"ph", y == "Y3" ? "" : y == "Y1" ? "B1" : "B2"}, {"rk", y == "Y1" ? "R1" : y == "Y2" ? "R2" : ""},
                      {"sl", l.sl}, {"lx", l.yplx},
                      {"yx", y == "Y3" ? QVariant(QMetaType(QMetaType::QDateTime)) : QVariant(QDateTime(QDate(2026, 1, 31), {}))}});
        }
    }
    std::unique_ptr<GoodsDocument> note(const QString& id, bool enabled = true)
    {
        SalesDeliveryRules rules = MakeSalesDeliveryRules(dm->Settings);
        rules.sessionDate = dm->SessionDate;
        rules.automaticPrescription = [m = made, enabled](db::Connection& c, const QString& id, bool approve,
                                                          bool prescription, const QString& saleType) {
            m->post(c, id, approve, enabled, prescription, saleType);
        };
        DocKind k = DeliveryNoteKind();
        UseSalesDeliveryRules(k, rules);
        auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), k);
        EXPECT_EQ(d->Load(id), GoodsDocument::LoadResult::Loaded);
        return d;
    }
    // The prescriptions other than the default one, header and lines.
    QString prescriptions()
    {
        QStringList out;
        db::Query h(conn(), "select ID, RQ, BM, XM, XB, SR, DZ, DH, SFZH, CFLY, CFLX, CFYS, SFYS, TPRY, SFRQ, SFZT, SH, YJ, "
                            "YY, BMBM, BMMC, ZDR, ID_XSD from CFD_ZB where ID<>'DEF' order by ID");
        h.exec();
        while (h.next()) {
            QStringList v;
            for (int i = 0; i < 23; ++i) {
                const QDateTime d = i == 1 || i == 14 ? db::toDateTime(h.value(i)) : QDateTime();
                v << (d.isValid() ? d.toString("yyyy-MM-dd hh:mm") : h.value(i).toString());
            }
            out << v.join('/');
        }
        db::Query l(conn(), "select ID, XH, NB, YPBM, YPMC, YPGG, JXMC, CDMC, SCCJ, JLDW, ZL from CFD_MX order by ID, NB");
        l.exec();
        while (l.next()) {
            QStringList v;
            for (int i = 0; i < 11; ++i)
                v << (i == 10 ? QString::number(l.value(i).toDouble()) : l.value(i).toString());
            out << v.join('/');
        }
        return out.join(" | ");
    }
    QString noteLink(const QString& id)
    {
        db::Query q(conn(), "select ID_CFD, NR from XSD_ZB where ID=:id");
        q.bind("id", id).exec();
        q.next();
        return q.value(0).toString() + " " + q.value(1).toString();
    }

    std::shared_ptr<AutomaticPrescription> made;
};

const char* const kMade =
    "X1/2024-05-06 09:30/C1/李病人/女/1980-02-03/北京路1号/010-1 139/110101198002030000/院外/普通处方/王医生/钱药师/"
    "赵调配/2024-05-06 09:30/4/T/F/T/PD1/销售部/张三/X1 | "
    "X1/100/1/Y1/阿莫西林/0.25g*24/胶囊/广东/某药厂/盒/2 | X1/101/2/Y2/维生素C/0.25g*24/胶囊/广东/某药厂/盒/1.5 | "
    "X1/102/3/Y3/棉签/0.25g*24/胶囊/广东/某药厂/盒/3";

// When a prescription is made: a retail note with a prescription medicine of positive quantity,
// the option on. It lists every line of the note, not only the prescription medicines.
TEST_P(AutoPrescriptionTest, MadeOnlyForARetailSaleOfPrescriptionMedicines)
{
    struct Case {
        const char* name;
        QList<Line> lines;
        const char* saleType;
        bool enabled;
        bool makes;
    };
    const Case cases[] = {
        {"a prescription medicine", {{"Y1", "双轨制处方药", 2}, {"Y2", "甲类非处方药", 1.5}, {"Y3", "", 3, "N"}}, "零售", true, true},
        {"its quantity 0", {{"Y1", "单轨制处方药", 0}, {"Y2", "甲类非处方药", 1.5}}, "零售", true, false},
        {"given back", {{"Y1", "单轨制处方药", -1}}, "零售", true, false},
        {"no prescription medicine", {{"Y2", "甲类非处方药", 1.5}}, "零售", true, false},
        {"wholesale", {{"Y1", "单轨制处方药", 2}}, "批发", true, false},
        {"the option off", {{"Y1", "单轨制处方药", 2}}, "零售", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"XSD_ZB", "XSD_MX", "CFD_MX"})
            db::exec(conn(), QString("delete from ") + t);
        db::exec(conn(), "delete from CFD_ZB where ID<>'DEF'");
        store("X1", c.lines, c.saleType);
        auto d = note("X1", c.enabled);
        prompter.clear();
        ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
        if (c.makes) {
            EXPECT_EQ(prescriptions(), kMade);
            EXPECT_EQ(noteLink("X1"), "X1 阿莫西林 2盒 B1 2026-01-31;维生素C 1.5盒 B2 2026-01-31;棉签 3盒  ");
        } else {
            EXPECT_EQ(prescriptions(), "");
            EXPECT_EQ(noteLink("X1"), " ");
        }
    }
}

// Approve, reverse, approve: one prescription with the note's number afterwards, from the
// current lines. The reversal deletes it and keeps the note's link and content; the defaults,
// once read, hold for the window's life, and the reversal needs none.
TEST_P(AutoPrescriptionTest, ApproveReverseApproveLeavesOneCurrent)
{
    store("X1", {{"Y1", "单轨制处方药", 2}, {"Y2", "", 1.5}, {"Y3", "", 3, "N"}});
    auto d = note("X1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prescriptions(), kMade);
    // The default is gone now: the window still holds what it read.
    dm->IniDefault->WriteString("CFD", "DefaultID", "");
    db::exec(conn(), "delete from CFD_ZB where ID='DEF'");
    ASSERT_TRUE(d->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prescriptions(), "");
    EXPECT_TRUE(noteLink("X1").startsWith("X1 阿莫西林 2盒")) << "kept after the reversal";
    db::exec(conn(), "update XSD_MX set SL=5 where ID='X1' and NB=1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_ZB").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select ZL from CFD_MX where ID='X1' and NB=1").toDouble(), 5);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_MX").toInt(), 3);
    EXPECT_TRUE(noteLink("X1").startsWith("X1 阿莫西林 5盒"));
}

// Without a default prescription (no entry, or one naming none) the approval fails with the
// text that says where to set it, and nothing of the approval or the prescription is stored.
TEST_P(AutoPrescriptionTest, NoDefaultRefusesTheApproval)
{
    for (const char* id : {"", "GONE"}) {
        SCOPED_TRACE(id);
        for (const char* t : {"XSD_ZB", "XSD_MX", "CFD_MX"})
            db::exec(conn(), QString("delete from ") + t);
        made = std::make_shared<AutomaticPrescription>([this] { return dm->IniDefault->ReadString("CFD", "DefaultID", ""); });
        dm->IniDefault->WriteString("CFD", "DefaultID", id);
        store("X1", {{"Y1", "单轨制处方药", 2}});
        auto d = note("X1");
        prompter.clear();
        EXPECT_FALSE(d->Approve(nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：" + kNoPrescriptionDefault});
        EXPECT_EQ(db::scalar(conn(), "select SH from XSD_ZB where ID='X1'").toString(), "F");
        EXPECT_EQ(prescriptions(), "");
        EXPECT_EQ(noteLink("X1"), " ");
        EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where SCPH='B1'").toDouble(), 100);
        EXPECT_FALSE(made->defaults().has_value());
    }
}

// Only the prescription made from the note is replaced or deleted: a hand-made one holding the
// note's number survives approval and reversal (the made one takes a number of its own, which
// the note names), and a note linked to a chosen prescription keeps it and makes none.
TEST_P(AutoPrescriptionTest, HandMadeAndChosenPrescriptionsSurvive)
{
    db::exec(conn(), "insert into CFD_ZB (ID, XM, SH, SFZT, YY) values ('X1', '手工处方', 'T', '1', 'F'), "
                     "('P7', '选中处方', 'T', '4', 'F')");
    db::exec(conn(), "insert into CFD_MX (ID, XH, NB, YPBM, ZL) values ('X1', 1, 1, 'Y9', 1)");
    store("X1", {{"Y1", "单轨制处方药", 2}});
    auto d = note("X1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select XM from CFD_ZB where ID='X1'").toString(), "手工处方");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_MX where ID='X1'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select ID_XSD from CFD_ZB where ID='X1-1'").toString(), "X1");
    EXPECT_EQ(db::scalar(conn(), "select YPBM from CFD_MX where ID='X1-1'").toString(), "Y1");
    EXPECT_TRUE(noteLink("X1").startsWith("X1-1 "));
    ASSERT_TRUE(d->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_ZB where ID like 'X1%'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_MX where ID like 'X1%'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select XM from CFD_ZB where ID='X1'").toString(), "手工处方");

    store("X2", {{"Y1", "单轨制处方药", 2}}, "零售", "P7");
    auto chosen = note("X2");
    ASSERT_TRUE(chosen->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_ZB where ID_XSD='X2'").toInt(), 0);
    EXPECT_EQ(noteLink("X2"), "P7 ");
    EXPECT_EQ(db::scalar(conn(), "select YY from CFD_ZB where ID='P7'").toString(), "T");
}

// A note whose content runs past the header's 250 characters, and a customer whose name and
// telephones run past the prescription's columns, still approve on both kinds: cut to fit.
TEST_P(AutoPrescriptionTest, LongTextsAreCutToTheirColumns)
{
    db::exec(conn(), "update BM_WLDW set MC=:mc, DH=:dh, SJ=:sj where BM='C1'",
             {{"mc", QString(60, QChar(0x540D))}, {"dh", QString(40, '1')}, {"sj", QString(40, '2')}});
    QList<Line> lines;
    for (int i = 0; i < 12; ++i)
        lines << Line{"Y1", "单轨制处方药", 1};
    store("X1", lines);
    db::exec(conn(), "update XSD_MX set YPMC=:mc where ID='X1'", {{"mc", QString(40, QChar(0x836F))}});
    auto d = note("X1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    const QString content = db::scalar(conn(), "select NR from XSD_ZB where ID='X1'").toString();
    EXPECT_EQ(content.size(), 250);
    EXPECT_TRUE(content.startsWith(QString(40, QChar(0x836F)) + " 1盒 B1 2026-01-31;"));
    EXPECT_EQ(db::scalar(conn(), "select XM from CFD_ZB where ID='X1'").toString(), QString(50, QChar(0x540D)));
    EXPECT_EQ(db::scalar(conn(), "select DH from CFD_ZB where ID='X1'").toString(),
              QString(40, '1') + " " + QString(9, '2'));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_MX where ID='X1'").toInt(), 12);
}

// A note line without its order number (XH is optional on the note, part of the key on the
// prescription) is listed by its inner number, so the approval goes through.
TEST_P(AutoPrescriptionTest, ALineWithoutItsOrderNumberTakesItsInnerOne)
{
    store("X1", {{"Y1", "单轨制处方药", 2}, {"Y2", "", 1}});
    db::exec(conn(), "update XSD_MX set XH=null where ID='X1' and NB=2");
    auto d = note("X1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    db::Query l(conn(), "select XH, NB, YPBM from CFD_MX where ID='X1' order by NB");
    l.exec();
    QStringList lines;
    while (l.next())
        lines << QString("%1/%2/%3").arg(l.value(0).toInt()).arg(l.value(1).toInt()).arg(l.value(2).toString());
    EXPECT_EQ(lines, QStringList({"100/1/Y1", "2/2/Y2"}));
}

// A default without a source is not held: the next approval reads the default again and takes
// what it says then; once read with a source, the default holds (see above).
TEST_P(AutoPrescriptionTest, ADefaultWithoutSourceIsReadAgain)
{
    db::exec(conn(), "update CFD_ZB set CFLY='', CFYS='王医生' where ID='DEF'");
    store("X1", {{"Y1", "单轨制处方药", 2}});
    auto d = note("X1");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select CFYS from CFD_ZB where ID='X1'").toString(), "王医生");
    ASSERT_TRUE(d->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    db::exec(conn(), "update CFD_ZB set CFLY='院内', CFYS='李医生' where ID='DEF'");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select CFLY from CFD_ZB where ID='X1'").toString(), "院内");
    EXPECT_EQ(db::scalar(conn(), "select CFYS from CFD_ZB where ID='X1'").toString(), "李医生");
    ASSERT_TRUE(d->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    db::exec(conn(), "update CFD_ZB set CFYS='赵医生' where ID='DEF'");
    ASSERT_TRUE(d->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(db::scalar(conn(), "select CFYS from CFD_ZB where ID='X1'").toString(), "李医生") << "held now";
}

INSTANTIATE_BOTH_KINDS(AutoPrescriptionTest);

}  // namespace
