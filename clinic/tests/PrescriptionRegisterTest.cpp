// The prescription register after the sale: which delivery notes are listed, the medicine text
// of a note, and the link of a chosen prescription with its claim and the freeing of a replaced
// one; the window driven as a user drives it.
#include "PrescriptionRegister.h"
#include "XS_CF_BDCFForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "GridTitles.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>

namespace {

using namespace clinic;

class PrescriptionRegisterTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->SessionDate = QDate(2024, 5, 6);
        sql("insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T'), "
            "('02', '二店', '*', '自营', 'T')");
        sql("insert into BM_YP (BM, MC, YPLX) values ('RX', '阿莫西林', '处方药'), ('RX2', '头孢', '双轨制处方药'), "
            "('RX3', '青霉素', '单轨制处方药'), ('OTC', '维C', '甲类非处方药')");
        for (const char* id : {"C1", "C2", "C3"})
            db::exec(conn(), "insert into CFD_ZB (ID, SFZT, SH, YY, RQ) values (:id, '4', 'T', 'F', :rq)",
                     {{"id", id}, {"rq", QDateTime(QDate(2024, 5, 6), QTime(8, 0))}});
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    void note(const QString& id, const QStringList& medicines, const char* sh = "T", const char* cfd = "",
              const char* dept = "01", const QDate& day = QDate(2024, 5, 6))
    {
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, SH, BMBM, BMMC, DWBM, DWMC, ID_CFD) values (:id, :rq, :sh, :bm, '店', "
                         "'K1', '客户', :cfd)",
                 {{"id", id}, {"rq", day.startOfDay().addSecs(3600)}, {"sh", sh}, {"bm", dept},
                  {"cfd", QString(cfd).isEmpty() ? QVariant() : QVariant(QString(cfd))}});
        int n = 0;
        for (const QString& m : medicines) {
            ++n;
            db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SL, JLDW, SCPH, YXQZ) values (:id, :nb, :nb, :bm, "
                             "(select MC from BM_YP where BM=:code), :sl, '盒', :ph, :yx)",
                     {{"id", id}, {"nb", n}, {"bm", m}, {"code", m}, {"sl", n == 1 ? 2.0 : 1.5}, {"ph", QString("P%1").arg(n)},
                      {"yx", QDateTime(QDate(2026, 1, n), QTime(0, 0))}});
        }
    }
    QStringList listed(const RegisterFilter& f)
    {
        RowSet rows(conn());
        OpenRegisterNotes(*dm, rows, f);
        QStringList ids;
        for (int r = 0; r < rows.count(); ++r)
            ids << rows.value(r, "ID").toString();
        return ids;
    }
    QString value(const char* table, const char* column, const QString& id)
    {
        return db::scalar(conn(), QString("select %1 from %2 where ID=:id").arg(column, table), {{"id", id}}).toString();
    }
    RegisterFilter day() { return {QDate(2024, 5, 6), QDate(2024, 5, 6), "%", true}; }
};

// Approved notes with a prescription medicine, once each, by date; unregistered only when asked.
TEST_P(PrescriptionRegisterTest, WhichNotesAreListed)
{
    note("N1", {"RX", "RX2"});  // two prescription lines: listed once
    note("N2", {"OTC"});        // no prescription medicine
    note("N3", {"OTC", "RX3"});
    note("N4", {"RX"}, "F");  // not approved
    note("N5", {"RX"}, "T", "C1");
    note("N6", {"RX"}, "T", "", "02");
    note("N7", {"RX"}, "T", "", "01", QDate(2024, 5, 7));
    EXPECT_EQ(listed(day()), (QStringList{"N1", "N3", "N6"}));
    RegisterFilter all = day();
    all.unregisteredOnly = false;
    EXPECT_EQ(listed(all), (QStringList{"N1", "N3", "N5", "N6"}));
    all.dept = "02";
    EXPECT_EQ(listed(all), (QStringList{"N6"}));
    dm->LoginName = "zs";
    dm->DeptRights = "'01'";
    EXPECT_EQ(listed(day()), (QStringList{"N1", "N3"}));
}

TEST_P(PrescriptionRegisterTest, MedicineTextAndItsCut)
{
    note("N1", {"RX", "RX2"});
    note("N2", {"RX"});
    RowSet lines(conn());
    OpenNoteLines(conn(), lines, "N1");
    EXPECT_EQ(NoteMedicineText(lines), QString("阿莫西林 2盒 P1 2026-01-01;头孢 1.5盒 P2 2026-01-02"));
    OpenNoteLines(conn(), lines, "N2");
    EXPECT_EQ(NoteMedicineText(lines), QString("阿莫西林 2盒 P1 2026-01-01"));
    const QString longText = QString("药").repeated(300);
    EXPECT_EQ(FitToColumn(conn(), "XSD_ZB", "NR", longText), QString("药").repeated(250));
    ASSERT_TRUE(LinkPrescription(conn(), "N2", "", "C1", longText).ok);
    EXPECT_EQ(value("XSD_ZB", "NR", "N2"), QString("药").repeated(250));
}

// The link claims the note as listed; a re-choice frees the first prescription unless another
// approved sale still links it.
TEST_P(PrescriptionRegisterTest, LinkClaimsAndReChoiceFrees)
{
    note("N1", {"RX"});
    note("N2", {"RX"});
    ReviewOutcome r = LinkPrescription(conn(), "N1", QString(), "C1", "t1");  // as a null column reads
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(value("XSD_ZB", "ID_CFD", "N1"), "C1");
    EXPECT_EQ(value("CFD_ZB", "YY", "C1"), "T");
    // Another user linked N1 meanwhile: the stale link writes nothing.
    r = LinkPrescription(conn(), "N1", QString(), "C2", "t2");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.lost);
    EXPECT_EQ(r.message, QString("单据已被其他用户修改或删除。"));
    EXPECT_EQ(value("XSD_ZB", "NR", "N1"), "t1");
    EXPECT_EQ(value("CFD_ZB", "YY", "C2"), "F");
    // Re-choose: C1 is free again.
    ASSERT_TRUE(LinkPrescription(conn(), "N1", "C1", "C2", "t2").ok);
    EXPECT_EQ(value("CFD_ZB", "YY", "C1"), "F");
    EXPECT_EQ(value("CFD_ZB", "YY", "C2"), "T");
    // C2 is linked by N2 too: re-choosing N1 keeps it used.
    ASSERT_TRUE(LinkPrescription(conn(), "N2", "", "C2", "t").ok);
    ASSERT_TRUE(LinkPrescription(conn(), "N1", "C2", "C3", "t3").ok);
    EXPECT_EQ(value("CFD_ZB", "YY", "C2"), "T");
    // A prescription gone meanwhile rolls the note back too.
    r = LinkPrescription(conn(), "N1", "C3", "GONE", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(value("XSD_ZB", "ID_CFD", "N1"), "C3");
    EXPECT_EQ(value("CFD_ZB", "YY", "C3"), "T");
}

// The window: 汇总 lists, the button follows the note, a cancelled picker changes nothing, a
// choice links and the note stays listed with the new caption.
TEST_P(PrescriptionRegisterTest, WindowLinksThroughThePicker)
{
    note("N1", {"RX", "RX2"});
    testkit::PickerScript picker("TFormXS_CF_Choice");
    TFormXS_CF_BDCF w(nullptr, *dm);
    EXPECT_EQ(w.notes().count(), 0) << "nothing before the first 汇总";
    w.btSummary->click();
    ASSERT_EQ(w.notes().count(), 1);
    EXPECT_EQ(w.lines().count(), 2);
    EXPECT_EQ(w.btCmd->text(), QString("登记处方[D]"));
    picker.ok = false;
    w.btCmd->click();
    EXPECT_EQ(picker.runs, 1);
    EXPECT_EQ(picker.args.value("CustomerCode").toString(), "K1");
    EXPECT_EQ(value("XSD_ZB", "ID_CFD", "N1"), "");
    EXPECT_TRUE(prompter.texts().isEmpty());
    picker.ok = true;
    picker.result = {{"ChosenID", "C1"}};
    w.btCmd->click();
    EXPECT_EQ(prompter.texts(), QStringList{"操作成功！"});
    EXPECT_EQ(value("XSD_ZB", "ID_CFD", "N1"), "C1");
    EXPECT_EQ(value("CFD_ZB", "YY", "C1"), "T");
    EXPECT_EQ(w.notes().count(), 1);
    EXPECT_EQ(w.btCmd->text(), QString("重选处方[C]"));
    picker.result = {{"ChosenID", "C2"}};
    w.btCmd->click();
    EXPECT_EQ(value("CFD_ZB", "YY", "C1"), "F");
    EXPECT_EQ(value("XSD_ZB", "ID_CFD", "N1"), "C2");
    w.btSummary->click();
    EXPECT_EQ(w.notes().count(), 0) << "a linked note leaves the unregistered list at the next 汇总";
}

// The line grid: dates as year/month/day, quantities and amounts with two places, the whole
// packs read but hidden.
TEST_P(PrescriptionRegisterTest, LineGridShowsDatesAndAmountsAsTheRegisterDoes)
{
    note("N1", {"RX"});
    sql("update XSD_MX set SCRQ='2024-03-09 00:00:00', DJ=12.5, JE=25, JS=1, SS=0.5 where ID='N1'");
    TFormXS_CF_BDCF w(nullptr, *dm);
    w.btSummary->click();
    ASSERT_EQ(w.lines().count(), 1);
    DataGrid& grid = *w.DBGridEh2;
    auto cell = [&](const char* field) {
        const int c = grid.columnOf(field);
        EXPECT_GE(c, 0) << field;
        return grid.cellText(grid.view()->model()->index(0, c));
    };
    const std::pair<const char*, QString> shown[] = {{"SCRQ", "2024/03/09"}, {"YXQZ", "2026/01/01"}, {"SL", "2.00"},
                                                     {"DJ", "12.50"},        {"JE", "25.00"},        {"SS", "0.50"}};
    for (const auto& [field, text] : shown)
        EXPECT_EQ(cell(field), text) << field;
    const int js = grid.columnOf("JS");
    ASSERT_GE(js, 0);
    EXPECT_EQ(grid.columns()[js].title, "整件数");
    EXPECT_TRUE(grid.view()->isColumnHidden(js));
}

// Each title stands over its own field, in the register's order, whatever order the query read
// the columns in; the cost columns, and only they, hidden without the cost right.
TEST_P(PrescriptionRegisterTest, TitlesStandOverTheirOwnFields)
{
    note("N1", {"RX"});
    dm->Settings.HideCost = true;
    TFormXS_CF_BDCF w(nullptr, *dm);
    w.btSummary->click();
    ASSERT_EQ(w.notes().count(), 1);
    cliniclists::ExpectShownInOrder(*w.DBGridEh1,
                                    {{"RQ", "开单日期"}, {"ID", "单据编号"}, {"BMMC", "部门"}, {"DWMC", "客户"},
                                     {"ZSL", "总数量"}, {"ID_CFD", "处方单号"}, {"ZDR", "制单人"}, {"SHR", "审核人"},
                                     {"BZ", "备注"}},
                                    {"ZJE", "DWBM", "NR"});
    cliniclists::ExpectShownInOrder(*w.DBGridEh2,
                                    {{"XH", "序号"}, {"YPBM", "药品编码"}, {"YPMC", "药品名称"}, {"YPGG", "规格"},
                                     {"JXMC", "剂型"}, {"CDMC", "产地"}, {"SCCJ", "生产厂家"}, {"SCPH", "生产批号"},
                                     {"SCRQ", "生产日期"}, {"YXQZ", "有效期至"}, {"JLDW", "单位"}, {"SL", "数量"},
                                     {"SS", "散装数"}},
                                    {"DJ", "JE", "JS", "ID", "NB"});
}

INSTANTIATE_BOTH_KINDS(PrescriptionRegisterTest);

}  // namespace
