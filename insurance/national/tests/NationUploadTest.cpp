#include "NationFixture.h"

#include "base/IniFile.h"
#include "db/Db.h"

#include <QDate>
#include <QJsonArray>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

const QString kRkph40 = QStringLiteral("RK0123456789ABCDEFGHIJ0123456789ABCDEFGH");

nation::StockLine sampleLine(const QString& id, int xh)
{
    nation::StockLine l;
    l.ID = id;
    l.XH = xh;
    l.UID = QStringLiteral("u%1").arg(xh);
    l.RQ = QDateTime(QDate(2026, 12, 1), QTime(8, 30, 0));
    l.YBBM = QStringLiteral("XA01");
    l.CL_FLAG = QStringLiteral("T");
    l.YPBM = QStringLiteral("YP01");
    l.YPMC = QStringLiteral("阿莫西林");
    l.YPLX = QStringLiteral("非处方药");
    l.BZGG = QStringLiteral("10");
    l.SL = 2;
    l.SCPH = QStringLiteral("B1");
    l.RKPH = kRkph40;
    l.SCRQ = QDate(2026, 1, 5);
    l.DJ = 35;
    l.BMBM = QStringLiteral("01");
    l.BMMC = QStringLiteral("门店");
    l.CKMC = QStringLiteral("主库");
    l.JBRMC = QStringLiteral("张三");
    return l;
}

class NationStockLines : public NationOnBothKinds {
protected:
    void prepare() override
    {
        NationOnBothKinds::prepare();
        db::Connection& c = dm->MainConnection;
        db::exec(c, "INSERT INTO JG_JGDTB (DJLX, DJID, UID, CODE, NB) VALUES ('QCKCD', 'QC''1', 'u2', 'C2', 2), "
                    "('QCKCD', 'QC''1', 'u2', 'C1', 1), ('DBD', 'QC''1', 'u2', 'D1', 1)");
        db::Query(c, "INSERT INTO YB_YPXX (ID, YbCode, YbType) VALUES ('1', 'XA01', :type)")
            .bind("type", QStringLiteral("甲类"))
            .exec();
        for (const char* table : {"QCKCD_MX", "DBD_MX"})
            for (int xh = 1; xh <= 3; ++xh)
                db::Query(c, QStringLiteral("INSERT INTO %1 (ID, NB, XH, yb_upload) VALUES ('QC''1', :xh, :xh, 0)")
                                 .arg(QLatin1String(table)))
                    .bind("xh", xh)
                    .exec();
    }
    QList<nation::StockLine> lines()
    {
        return {sampleLine("QC'1", 1), sampleLine("QC'1", 2), sampleLine("QC'1", 3)};
    }
    // The flags of the three lines of a table.
    QList<int> flags(const char* table)
    {
        db::Query q(dm->MainConnection,
                    QStringLiteral("select yb_upload from %1 where ID=:id order by XH").arg(QLatin1String(table)));
        q.bind("id", "QC'1").exec();
        QList<int> out;
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
    void resetFlags()
    {
        for (const char* table : {"QCKCD_MX", "DBD_MX"})
            db::exec(dm->MainConnection, QStringLiteral("update %1 set yb_upload=0").arg(QLatin1String(table)));
    }
    // The flag of line XH 2 cannot be set: the database refuses it.
    void refuseFlagOfLine2(const char* table)
    {
        db::Connection& c = dm->MainConnection;
        const QString t = QString::fromLatin1(table);
        if (GetParam() == db::Kind::SQLite) {
            db::exec(c, QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE UPDATE ON %1 WHEN NEW.XH=2 AND NEW.yb_upload=1 "
                                       "BEGIN SELECT RAISE(ABORT, 'line locked'); END")
                            .arg(t));
        } else {
            db::exec(c, QStringLiteral("CREATE FUNCTION refuse_%1() RETURNS trigger AS $$ BEGIN IF NEW.xh=2 AND NEW.yb_upload=1 THEN "
                                       "RAISE EXCEPTION 'line locked'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                            .arg(t));
            db::exec(c, QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION "
                                       "refuse_%1()")
                            .arg(t));
        }
    }
};

TEST_P(NationStockLines, TheLineObjectOfEachDistrict)
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    nation::StockLine line = sampleLine("QC'1", 2);
    const QJsonArray codes{QJsonObject{{"drug_trac_codg", "C1"}}, QJsonObject{{"drug_trac_codg", "C2"}}};
    const QJsonObject count{{"fixmedins_hilist_id", "YP01"}, {"fixmedins_hilist_name", QStringLiteral("阿莫西林")},
                            {"invdate", "2026-12-01"},      {"inv_cnt", 2},
                            {"manu_lotnum", "B1"},           {"manu_date", "2026-01-05"},
                            {"expy_end", today},             {"memo", ""},
                            {"med_list_codg", "XA01"},       {"rx_flag", "0"},
                            {"fixmedins_bchno", "QC'1-2"},   {"drugtracinfo", codes}};
    QJsonObject change = count;
    change.remove("invdate");
    change.insert("inv_chg_type", "101");
    change.insert("cnt", 2);
    change.insert("pric", 35);
    change.insert("inv_chg_time", "2026-12-01 08:30:00");
    change.insert("inv_chg_opter_name", QStringLiteral("张三"));
    change.insert("trdn_flag", "1");
    change.insert("trac_codg_pac_hery", "1");
    change.insert("drugtracinfo", QJsonArray{QJsonObject{{"drug_trac_codg", "D1"}}});
    const QString last30 = kRkph40.right(30);

    struct Case {
        const char* district;
        QJsonObject count, change;
    };
    QList<Case> cases;
    cases.append({"浙江", count, change});
    {
        Case c{"山东", count, change};
        for (QJsonObject* o : {&c.count, &c.change}) {
            o->insert("prod_stoin_id", "RKDYP01-B1");
            o->insert("fixmedins_bchno", last30);
        }
        c.count.insert("prod_type", "1");
        c.count.insert("ord_no", "");
        c.count.insert("pric", 35);
        c.count.insert("batch_number", "B1");
        c.count.insert("spler_code", "01");
        c.count.insert("spler_name", QStringLiteral("门店"));
        c.count.insert("storageroomname", QStringLiteral("主库"));
        c.count.insert("stockstatus", "1");
        cases.append(c);
    }
    {
        Case c{"山西", count, change};
        for (QJsonObject* o : {&c.count, &c.change}) {
            o->insert("inv_cnt", 20);
            o->insert("pric", 3.5);
            o->insert("list_type", QStringLiteral("甲类"));
            o->insert("cnt_pric_type", "2");
            o->insert("min_pac_cnt", 10);
            o->insert("fixmedins_bchno", last30);
        }
        c.count.insert("purc_pric", 3.5);
        c.change.insert("cnt", 20);
        cases.append(c);
    }
    {
        Case c{"湖南", count, change};
        c.count.insert("fixmedins_bchno", last30);
        c.change.insert("fixmedins_bchno", last30);
        cases.append(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.district);
        dm->Settings.YB_District = QString::fromUtf8(c.district);
        EXPECT_EQ(api->StockLineObject(line, false, {}, {}, {}, nullptr), c.count);
        EXPECT_EQ(api->StockLineObject(line, true, "101", "DBD", "3", nullptr), c.change);
    }

    // 山西: no usable factor is 1; without an inbound batch the batch is made of code and lot.
    dm->Settings.YB_District = QStringLiteral("山西");
    for (const char* bzgg : {"", "abc", "0"}) {
        SCOPED_TRACE(bzgg);
        line.BZGG = QString::fromLatin1(bzgg);
        line.RKPH.clear();
        const QJsonObject o = api->StockLineObject(line, false, {}, {}, {}, nullptr);
        EXPECT_EQ(o.value("inv_cnt").toDouble(), 2);
        EXPECT_EQ(o.value("min_pac_cnt").toDouble(), 1);
        EXPECT_EQ(o.value("fixmedins_bchno").toString(), QStringLiteral("YP01-B1"));
    }
    // A prescription medicine, a whole pack, mode "1" without codes, and the codes given.
    dm->Settings.YB_District = QStringLiteral("浙江");
    line.YPLX = QStringLiteral("处方药");
    line.CL_FLAG.clear();
    QJsonObject o = api->StockLineObject(line, true, "101", "DBD", "1", nullptr);
    EXPECT_EQ(o.value("rx_flag").toString(), QStringLiteral("1"));
    EXPECT_EQ(o.value("trdn_flag").toString(), QStringLiteral("0"));
    EXPECT_EQ(o.value("drugtracinfo").toArray(), QJsonArray());
    const QJsonArray given{QJsonObject{{"drug_trac_codg", "G1"}}};
    EXPECT_EQ(api->StockLineObject(line, false, {}, {}, {}, &given).value("drugtracinfo").toArray(), given);
    line.UID = QStringLiteral("none");
    EXPECT_EQ(api->StockLineObject(line, false, {}, {}, {}, nullptr).value("drugtracinfo").toArray(), QJsonArray());
}

TEST_P(NationStockLines, AcceptedLinesAreFlaggedAndOnlyThose)
{
    QString error;
    // One message per line, each flagged once accepted.
    ASSERT_TRUE(api->UploadInventoryCount(lines(), nullptr, error)) << error.toStdString();
    EXPECT_EQ(peer.requestsFor("3501").size(), 3);
    EXPECT_EQ(flags("QCKCD_MX"), (QList<int>{1, 1, 1}));
    EXPECT_EQ(peer.requestsFor("3501").first().message.value("input").toObject().value("invinfo").toObject()
                  .value("fixmedins_bchno").toString(),
              QStringLiteral("QC'1-1"));
    resetFlags();
    peer.answer("3501", NationReply::refused(QStringLiteral("目录未对照")));
    EXPECT_FALSE(api->UploadInventoryCount(lines(), nullptr, error));
    EXPECT_EQ(error, QStringLiteral("目录未对照"));
    EXPECT_EQ(flags("QCKCD_MX"), (QList<int>{0, 0, 0}));
    peer.forget("3501");
    // With trace codes given: the first line only, nothing flagged.
    peer.clear();
    const QJsonArray given{QJsonObject{{"drug_trac_codg", "G1"}}};
    ASSERT_TRUE(api->UploadInventoryCount(lines(), &given, error));
    EXPECT_EQ(peer.requestsFor("3501").size(), 1);
    EXPECT_EQ(flags("QCKCD_MX"), (QList<int>{0, 0, 0}));

    // Batch districts: one message, every line flagged after it was accepted, none after a refusal.
    dm->Settings.YB_District = QStringLiteral("湖南");
    peer.clear();
    ASSERT_TRUE(api->UploadInventoryCount(lines(), nullptr, error)) << error.toStdString();
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.last().name, QStringLiteral("3501A"));
    EXPECT_EQ(peer.last().message.value("input").toObject().value("invinfoDetail").toArray().size(), 3);
    EXPECT_EQ(flags("QCKCD_MX"), (QList<int>{1, 1, 1}));
    resetFlags();
    peer.answer("3501A", NationReply::refused(QStringLiteral("批量拒收")));
    EXPECT_FALSE(api->UploadInventoryCount(lines(), nullptr, error));
    EXPECT_EQ(error, QStringLiteral("批量拒收"));
    EXPECT_EQ(flags("QCKCD_MX"), (QList<int>{0, 0, 0}));

    // 3502 by mode, on the kind's own line table.
    dm->Settings.YB_District = QStringLiteral("浙江");
    peer.clear();
    ASSERT_TRUE(api->UploadStockChange(lines(), "101", "DBD", "1", error)) << error.toStdString();
    EXPECT_EQ(peer.requestsFor("3502").size(), 3);
    EXPECT_EQ(flags("DBD_MX"), (QList<int>{1, 1, 1}));
    EXPECT_EQ(flags("QCKCD_MX"), (QList<int>{0, 0, 0}));
    resetFlags();
    peer.clear();
    ASSERT_TRUE(api->UploadStockChange(lines(), "101", "DBD", "2", error));
    EXPECT_EQ(peer.requestsFor("3502").size(), 1);
    EXPECT_EQ(flags("DBD_MX"), (QList<int>{0, 0, 0}));
    dm->Settings.YB_District = QStringLiteral("内蒙古");
    peer.clear();
    ASSERT_TRUE(api->UploadStockChange(lines(), "101", "DBD", "1", error));
    EXPECT_EQ(peer.last().name, QStringLiteral("3502A"));
    EXPECT_EQ(flags("DBD_MX"), (QList<int>{1, 1, 1}));
    resetFlags();
    ASSERT_TRUE(api->UploadStockChange(lines(), "101", "DBD", "3", error));
    EXPECT_EQ(flags("DBD_MX"), (QList<int>{0, 0, 0}));
    // A kind outside the fixed map is refused before anything is sent.
    peer.clear();
    EXPECT_FALSE(api->UploadStockChange(lines(), "101", "XSD", "1", error));
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_FALSE(api->FlagLineUploaded("GG_XTBL", "QC'1", 1, 1, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_P(NationStockLines, AFlagThatCannotBeWrittenStopsTheUpload)
{
    refuseFlagOfLine2("QCKCD_MX");
    QString error;
    // Per line: the first flagged, the second accepted but refused by the database, the third unsent.
    EXPECT_FALSE(api->UploadInventoryCount(lines(), nullptr, error));
    EXPECT_TRUE(error.contains(QStringLiteral("line locked"))) << error.toStdString();
    EXPECT_EQ(peer.requestsFor("3501").size(), 2);
    EXPECT_EQ(flags("QCKCD_MX"), (QList<int>{1, 0, 0}));
    // A batch flags from the last line back, and stops at the same line.
    resetFlags();
    dm->Settings.YB_District = QStringLiteral("陕西");
    error.clear();
    EXPECT_FALSE(api->UploadInventoryCount(lines(), nullptr, error));
    EXPECT_TRUE(error.contains(QStringLiteral("line locked")));
    EXPECT_EQ(flags("QCKCD_MX"), (QList<int>{0, 0, 1}));
}

TEST_P(NationStockLines, TraceCodeReadersWithNoneOneAndThreeCodes)
{
    db::exec(dm->MainConnection, "INSERT INTO JG_JGDTB (DJLX, DJID, UID, CODE, NB) VALUES ('XSD', 'XS1', 'a', 'A1', 1), "
                                 "('XSD', 'XS1', 'c', 'C3', 3), ('XSD', 'XS1', 'c', 'C1', 1), ('XSD', 'XS1', 'c', 'C2', 2)");
    const struct {
        const char* uid;
        const char* text;
        int count;
    } cases[] = {{"none", "", 0}, {"a", "A1", 1}, {"c", "C1,C2,C3", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        EXPECT_EQ(api->GetTraceCodeText("XSD", "XS1", c.uid), QString::fromLatin1(c.text));
        const QJsonArray codes = api->GetTraceCodes("XSD", "XS1", c.uid);
        ASSERT_EQ(codes.size(), c.count);
        if (c.count) {
            EXPECT_EQ(codes.last().toObject(), (QJsonObject{{"drug_trac_codg", QString::fromLatin1(c.text).right(2)}}));
        }
        // The fee details' form: a dismantled sale counts nothing, a whole one each code.
        nation::SaleLineCodes line{"XS1", QString::fromLatin1(c.uid), "PH1", 4, 2};
        double count = 10;
        const QJsonArray fee = api->GetSaleLineTraceCodes("XSD", "0", 0.5, line, count);
        EXPECT_EQ(count, 10 + c.count);
        api->GetSaleLineTraceCodes("XSD", "1", 0.5, line, count);
        EXPECT_EQ(count, 10 + c.count);
        if (c.count) {
            EXPECT_EQ(fee.first().toObject(), (QJsonObject{{"feedetl_sn", "4"}, {"drug_trac_codg", QString::fromLatin1(c.text).left(2)},
                                                           {"trdn_flag", "0"}, {"min_prcunt_type", "2"}}));
        }
    }
    // 山西: batch|quantity|code.
    dm->Settings.YB_District = QStringLiteral("山西");
    double count = 0;
    const QJsonArray fee = api->GetSaleLineTraceCodes("XSD", "0", 0.5, nation::SaleLineCodes{"XS1", "a", "PH1", 4, 2}, count);
    EXPECT_EQ(fee.first().toObject().value("drug_trac_codg").toString(), QStringLiteral("PH1|1|A1"));
    const QJsonArray third =
        api->GetSaleLineTraceCodes("XSD", "1", 1.0 / 3, nation::SaleLineCodes{"XS1", "a", "PH1", 4, 1}, count);
    EXPECT_EQ(third.first().toObject().value("drug_trac_codg").toString(), QStringLiteral("PH1|0.3333|A1"));
}

INSTANTIATE_BOTH_KINDS(NationStockLines);

class NationOtherUploads : public NationTest {};

TEST_F(NationOtherUploads, DeletionNestsTheRecordByDistrict)
{
    const QJsonObject record{{"fixmedins_bchno", "QC1-2"}, {"inv_data_type", "1"}};
    const struct {
        const char* district;
        const char* infno;
        QJsonObject input;
    } cases[] = {
        {"内蒙古", "3507A", {{"goodDetail", QJsonArray{record}}}},
        {"陕西", "3507A", {{"goodDetail", QJsonArray{record}}}},
        {"山东", "3507", {{"data", QJsonArray{record}}}},
        {"浙江", "3507", {{"data", record}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.district);
        settings().YB_District = QString::fromUtf8(c.district);
        QString error = QStringLiteral("before");
        api->DeleteInvoicingData("QC1-2", "1", error);
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(peer.last().name, QString::fromLatin1(c.infno));
        EXPECT_EQ(peer.last().message.value("input").toObject(), c.input);
    }
    peer.answer("3507", NationReply::refused(QStringLiteral("无此批次")));
    QString error;
    api->DeleteInvoicingData("QC1-2", "1", error);
    EXPECT_EQ(error, QStringLiteral("无此批次"));
}

TEST_F(NationOtherUploads, TheCatalogueSyncSendsAThousandRowsAMessage)
{
    QList<nation::StockListRow> rows;
    // Most codes are not sent (the stand-in takes no body beyond 8 KiB), but all count.
    for (int i = 0; i < 2500; ++i)
        rows.append({(i % 100 == 0 ? QStringLiteral("X") : i % 100 == 50 ? QStringLiteral("Z") : i % 7 ? QStringLiteral("A") : QString()) +
                         QString::number(i),
                     "YP", "药", 12.5, double(i)});
    int sent = 0;
    for (const auto& r : rows)
        sent += QStringLiteral("XTZ").contains(r.YBBM.left(1)) ? 1 : 0;
    peer.answer("drugListBatchSync", NationReply::output(QJsonObject{{"flag", true}}));
    int position = 0;
    QList<int> sizes;
    QString error;
    while (position < rows.size()) {
        const int before = position;
        ASSERT_TRUE(api->SyncDrugListBatch(rows, position, error)) << error.toStdString();
        EXPECT_EQ(position - before, std::min(1000, int(rows.size()) - before));
        sizes << int(peer.last().message.value("input").toObject().value("fixMedinsDrugUpdateDTOList").toArray().size());
    }
    EXPECT_EQ(sizes.size(), 3);
    EXPECT_EQ(sizes.at(0) + sizes.at(1) + sizes.at(2), sent);
    EXPECT_EQ(sizes, (QList<int>{20, 20, 10}));
    const QJsonObject first = peer.requestsFor("drugListBatchSync").first().message.value("input").toObject()
                                  .value("fixMedinsDrugUpdateDTOList").toArray().first().toObject();
    EXPECT_EQ(first, (QJsonObject{{"fixmedinsCode", "H42010500001"}, {"fixmedinsHilistId", "X0"}, {"medListCodg", "X0"},
                                  {"stasCodg", "1"}, {"stasName", QStringLiteral("上架")}, {"selPric", 12.5}, {"inv", 0}}));
    // The platform's mismatches come back cut, with its flag.
    peer.answer("drugListBatchSync", NationReply::output(QJsonObject{{"flag", "false"}, {"disMatchErrorMsgs", QString(300, u'错')}}));
    position = 0;
    EXPECT_FALSE(api->SyncDrugListBatch(rows, position, error));
    EXPECT_EQ(error, QString(255, u'错'));
}

TEST_F(NationOtherUploads, SettlementListAndFeeDetailOfASettledSale)
{
    nation::SettlementListRow s{"P1", "MD1", "SETL1", "XSD", "XS1", "01", QStringLiteral("感冒"), "J00",
                                QDateTime(QDate(2026, 12, 30), QTime(10, 15, 30))};
    QString error;
    ASSERT_TRUE(api->UploadSettlementList(nullptr, s, error));
    const QJsonObject list = peer.last().message.value("input").toObject();
    EXPECT_EQ(peer.last().name, QStringLiteral("4101a"));
    EXPECT_EQ(list.value("setlinfo").toObject(),
              (QJsonObject{{"psn_no", "P1"}, {"mdtrt_id", "MD1"}, {"setl_id", "SETL1"}, {"ntly", "*"}, {"prfs", "*"},
                           {"dscg_caty", "*"}, {"bill_code", "XSD"}, {"bill_no", "XS1"}, {"biz_sn", "XS1"},
                           {"setl_begn_date", "2026-12-30 10:15:30"}, {"setl_end_date", "2026-12-30 10:15:30"},
                           {"medins_fill_dept", "01"}, {"medins_fill_psn", "*"}, {"diag_name", QStringLiteral("感冒")},
                           {"diag_code", "J00"}}));
    for (const char* key : {"opspdiseinfo", "diseinfo", "oprninfo", "icuinfo", "bldinfo"})
        EXPECT_EQ(list.value(key), QJsonArray()) << key;
    EXPECT_EQ(list.size(), 6);

    nation::FeeDetailRow f;
    f.VisitNumber = "MD1";
    f.ID = "XS1";
    f.MedicalType = "41";
    f.PersonNumber = "420105199001011234";
    f.PersonName = QStringLiteral("王小明");
    f.XH = 3;
    f.RQ = QDateTime(QDate(2026, 12, 30), QTime(9, 0, 0));
    f.SL = 2;
    f.DJ = 12.5;
    f.HJ = 25;
    f.YBBM = "XA01";
    f.YPBM = "YP01";
    f.YPMC = QStringLiteral("阿莫西林");
    f.TYMC = QStringLiteral("阿莫西林胶囊");
    f.BMBM = "01";
    f.BMMC = QStringLiteral("门店");
    f.doctor_certno = "D1";
    f.doctor_name = QStringLiteral("刘医生");
    ASSERT_TRUE(api->UploadFeeDetail(nullptr, f, error));
    const QJsonObject fee = peer.last().message.value("input").toObject().value("feedetail").toObject();
    EXPECT_EQ(fee.value("feedetl_sn"), "3");
    EXPECT_EQ(fee.value("fee_ocur_time"), "2026-12-30 09:00:00");
    EXPECT_EQ(fee.value("det_item_fee_sumamt"), 25);
    EXPECT_EQ(fee.value("acord_dept_name"), QStringLiteral("门店"));
    EXPECT_EQ(fee.value("orders_dr_code"), "D1");
    EXPECT_EQ(fee.value("chrg_bchno"), "0000");
    EXPECT_EQ(fee.size(), 30);
    peer.answer("4201", NationReply::refused(QStringLiteral("明细重复")));
    EXPECT_FALSE(api->UploadFeeDetail(nullptr, f, error));
    EXPECT_EQ(error, QStringLiteral("明细重复"));
}

TEST_F(NationOtherUploads, StockSupplierAndInstitutionUploads)
{
    QString error;
    ASSERT_TRUE(api->UploadDrugStock({"XA01", "YP01", QStringLiteral("阿莫西林"), 12.5, 7}, error));
    EXPECT_EQ(peer.last().message.value("input").toObject().value("invinfo").toObject(),
              (QJsonObject{{"prod_type", "1"}, {"med_list_codg", "XA01"}, {"fixmedins_hilist_id", "YP01"},
                           {"fixmedins_hilist_name", QStringLiteral("阿莫西林")}, {"inv_cnt", 7}, {"pric", 12.5},
                           {"stockstatus", "1"}, {"vali_flag", "0"}, {"memo", ""}}));
    ASSERT_TRUE(api->UploadDrugStockList({{"XA01", "YP01", "A", 1, 2}, {"XA02", "YP02", "B", 3, 4}}, error));
    const QJsonObject data = peer.last().message.value("input").toObject().value("data").toObject();
    EXPECT_EQ(data.value("fixmedinsCode"), "H42010500001");
    EXPECT_EQ(data.value("list").toArray().size(), 2);
    EXPECT_EQ(data.value("list").toArray().last().toObject(),
              (QJsonObject{{"drugProdname", "B"}, {"invCnt", 4}, {"medListCodg", "XA02"}, {"rtalPric", 3}}));
    ASSERT_TRUE(api->UploadSupplierInfo("GYS1", QStringLiteral("供应商甲"), error));
    EXPECT_EQ(peer.last().message.value("input").toObject().value("entpbaseinfo").toObject(),
              (QJsonObject{{"fixmedins_hilist_id", "GYS1"}, {"entp_code", "GYS1"}, {"entp_name", QStringLiteral("供应商甲")},
                           {"entp_type", "1"}, {"forg_flag", "0"}, {"city_flag", "1"}, {"isreceipttype", "1"}}));
    peer.answer("3569", NationReply::refused(QStringLiteral("已存在")));
    EXPECT_FALSE(api->UploadSupplierInfo("GYS1", "x", error));
    EXPECT_EQ(error, QStringLiteral("已存在"));
}

class NationInstitutionUpload : public NationOnBothKinds {};

TEST_P(NationInstitutionUpload, TheShopsOwnValuesComeFromTheSettings)
{
    db::exec(dm->MainConnection, "DELETE FROM GG_XTBL");
    db::Query(dm->MainConnection, "INSERT INTO GG_XTBL (ID, DZ, DH) VALUES (1, :dz, '027-1234')")
        .bind("dz", QStringLiteral("武汉市一路1号"))
        .exec();
    QWidget owner;
    api->UploadInstitutionInfo(&owner);
    QJsonObject info = peer.last().message.value("input").toObject().value("baseinfo").toObject();
    EXPECT_EQ(info.value("phac_addr"), QStringLiteral("武汉市一路1号"));
    EXPECT_EQ(info.value("phac_tel"), "027-1234");
    EXPECT_EQ(info.value("system_phone"), "027-1234");
    EXPECT_EQ(info.value("phac_time"), "7:30-21:00");
    EXPECT_EQ(info.value("del_cost"), QStringLiteral("市区8元"));
    EXPECT_EQ(info.value("system_name"), "");
    EXPECT_EQ(info.value("longitude"), "");
    EXPECT_EQ(info.size(), 13);
    EXPECT_EQ(prompter.last().text, QStringLiteral("上传医疗机构基本信息成功"));

    dm->IniDefault->WriteString("YB", "PhacTime", "8:00-22:00");
    dm->IniDefault->WriteString("YB", "ContactName", QStringLiteral("李店长"));
    dm->IniDefault->WriteString("YB", "Longitude", "114.305393");
    peer.answer("3500", NationReply::refused(QStringLiteral("地址为空")));
    api->UploadInstitutionInfo(&owner);
    info = peer.last().message.value("input").toObject().value("baseinfo").toObject();
    EXPECT_EQ(info.value("phac_time"), "8:00-22:00");
    EXPECT_EQ(info.value("system_name"), QStringLiteral("李店长"));
    EXPECT_EQ(info.value("longitude"), "114.305393");
    EXPECT_EQ(prompter.last().text, QStringLiteral("上传医疗机构基本信息失败，地址为空"));
}

INSTANTIATE_BOTH_KINDS(NationInstitutionUpload);

}  // namespace
