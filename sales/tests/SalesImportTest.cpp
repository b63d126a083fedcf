#include "XS_DHDForm.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

namespace {

using namespace sales;

// Lines imported into a note and an order of store S1, whose one enabled warehouse is S101 (S102
// is disabled). Y1 (barcode 690001, 10 pieces a package, JJ 4.5, location G-01) has a free batch B1
// lying in S102 at A-2 and a batch B2 with nothing free; Y2 is disabled.
class SalesImportTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->Settings.RT = 13;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T'), "
            "('S102', '二号库', '阴凉', 'S1', 'F')");
        sql("insert into BM_YP (BM, TM, MC, GG, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, JG_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, "
            "YXQX, HWBH, CCTJ, JLDW) values "
            "('Y1', '690001', '阿莫西林', '0.25g', 'T', 15, 4.5, 13, 10, 'A', 'T', 'T', 'T', 'F', 365, 'G-01', '常温', '盒'), "
            "('Y2', '690002', '停用药', '1g', 'F', 9, 6, 13, 0, 'A', 'T', 'T', 'T', 'F', 0, '', '常温', '盒')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQX, SCRQ, YXQZ, HWBH, ZT) "
            "values ('S1', 'S102', '二号库', 'Y1', 'B1', 'R1', 5, 5, 0, 3, 365, '2026-01-01 00:00:00', "
            "'2027-01-01 00:00:00', 'A-2', 0), "
            "('S1', 'S101', '一号库', 'Y1', 'B2', 'R2', 4, 0, 0, 3.2, 365, null, '2027-06-01 00:00:00', '', 0)");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }

    template <typename W>
    std::unique_ptr<W> window(const QString& id)
    {
        auto w = std::make_unique<W>(nullptr, *dm, false);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        prompter.clear();
        return w;
    }
    // The import dialog's stand-in: the sheet's rows appended behind the grid it was given.
    struct Sheet {
        testkit::PickerScript dialog{"TFormImportData"};
        QList<QVariantMap> rows;
        Sheet()
        {
            dialog.act = [this](Pickers::Request& r) {
                EXPECT_EQ(r.args.value("Key").toString(), key);
                auto* grid = qobject_cast<DataGrid*>(r.args.value("Grid").value<QObject*>());
                ASSERT_NE(grid, nullptr);
                RowSet& lines = grid->model()->rowSet();
                for (const QVariantMap& values : rows) {
                    const int row = lines.Append();
                    for (auto it = values.cbegin(); it != values.cend(); ++it)
                        lines.setValue(row, it.key(), it.value());
                }
                grid->model()->refresh();
            };
        }
        QString key;
    };
    // The named cells of a line, "-" for an empty one.
    static QString cells(const RowSet& lines, int row, const QStringList& columns)
    {
        QStringList out;
        for (const QString& c : columns) {
            const QVariant v = lines.value(row, c);
            QString shown = v.typeId() == QMetaType::QDateTime ? v.toDate().toString("yyyy-MM-dd")
                            : lines.columns()[lines.columnIndex(c)].LX == "numeric" && !v.isNull()
                                ? QString::number(v.toDouble())
                                : v.toString();
            out << (shown.isEmpty() ? QString("-") : shown);
        }
        return out.join(' ');
    }
};

}  // namespace

// Each imported row of a note becomes what a typed line would be: the enabled medicine by code,
// else by barcode; packages and quantity from each other; amounts from the price basis with the
// document discount unless given; the first free batch within a typed one, with its cost, dates
// and location, else the purchase price; the department's warehouse over the batch's. A line
// typed before the import is completed again. The totals follow once.
TEST_P(SalesImportTest, NoteLinesAreCompleted)
{
    const QStringList shown{"YPBM", "YPMC", "JS", "SS", "XS", "SL", "ZK", "DJ", "JE", "HJ",
                            "SCPH", "RKPH", "YXQZ", "CBJJ", "CKBM", "HWBH", "CB", "JG"};
    const struct Case {
        const char* name;
        QVariantMap row;
        const char* line;  // the shown cells
    } cases[] = {
        {"barcode only, XS 3", {{"YPTM", "690001"}, {"XS", 3}, {"DJ", 15}},
         "Y1 阿莫西林 0 3 3 3 90 15 45 50.85 B1 R1 2027-01-01 3 S101 A-2 A T"},
        {"JS 2 of 10 pieces", {{"YPBM", "Y1"}, {"JS", 2}, {"DJ", 15}},
         "Y1 阿莫西林 2 - 20 20 90 15 300 339 B1 R1 2027-01-01 3 S101 A-2 A T"},
        {"JE and SE without HJ", {{"YPBM", "Y1"}, {"XS", 1}, {"JE", 10}, {"SE", 1.3}},
         "Y1 阿莫西林 0 1 1 1 - - 10 11.3 B1 R1 2027-01-01 3 S101 A-2 A T"},
        {"a batch without free stock", {{"YPBM", "Y1"}, {"XS", 1}, {"JE", 10}, {"SCPH", "B2"}, {"YXQZ", QDateTime(QDate(2026, 12, 31), QTime(0, 0))}},
         "Y1 阿莫西林 0 1 1 1 - - 10 10 B2 - 2026-12-31 4.5 S101 G-01 A T"},
        {"a disabled medicine", {{"YPBM", "Y2"}, {"XS", 1}, {"JE", 9}},
         "Y2 - 0 0 1 1 - - 9 9 - - - 0 S101 - - -"},
        {"an unknown code beside a valid barcode", {{"YPBM", "Y9"}, {"YPTM", "690001"}, {"XS", 1}, {"JE", 9}},
         "Y9 - 0 0 1 1 - - 9 9 - - - 0 S101 - - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = window<TFormXS_XSD>("N1");
        w->DocDiscount = 90;
        Sheet sheet;
        sheet.key = "XSD";
        sheet.rows = {c.row};
        RowSet& lines = w->document().lines();
        const int before = lines.count();
        w->tbImport->trigger();
        ASSERT_EQ(lines.count(), before + 1);
        EXPECT_EQ(cells(lines, before, shown), c.line);
        EXPECT_EQ(w->document().headerValue("ZJE").toDouble(), lines.value(before, "JE").toDouble()) << "the totals";
        EXPECT_TRUE(w->document().calcEnabled);
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
    }

    // A line entered before: completed again, onto the department's warehouse.
    auto w = window<TFormXS_XSD>("N2");
    ASSERT_TRUE(w->InputYP("Y1", 1));
    RowSet& lines = w->document().lines();
    lines.setValue(0, "CKBM", "S102");
    lines.setValue(0, "YPMC", "旧名");
    Sheet sheet;
    sheet.key = "XSD";
    sheet.rows = {{{"YPBM", "Y1"}, {"XS", 2}, {"JE", 30}}};
    w->tbImport->trigger();
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(cells(lines, 0, {"YPMC", "CKBM"}), "阿莫西林 S101");

    // Imported lines get a typed line's presets first (passed review without quality control);
    // a value the sheet brings stays over its preset.
    sheet.rows = {{{"YPBM", "Y1"}, {"XS", 1}, {"JE", 15}},
                  {{"YPBM", "Y1"}, {"XS", 1}, {"JE", 15}, {"FHJL", "不合格"}}};
    w->tbImport->trigger();
    ASSERT_EQ(lines.count(), 4);
    EXPECT_EQ(cells(lines, 2, {"BZQK", "ZLZK", "FHJL"}), "合格 合格 合格");
    EXPECT_FALSE(lines.value(2, "FHRQ").isNull());
    EXPECT_EQ(cells(lines, 3, {"BZQK", "FHJL"}), "合格 不合格");
}

// The order's lines: catalogue data without JG, packages from SL and SL from packages, WFSL the
// whole quantity; no batch and no cost.
TEST_P(SalesImportTest, OrderLinesAreCompleted)
{
    auto w = window<TFormXS_DHD>("D1");
    Sheet sheet;
    sheet.key = "XDD";
    sheet.rows = {{{"YPBM", "Y1"}, {"SL", 5}, {"DJ", 15}}, {{"YPTM", "690001"}, {"JS", 1}, {"DJ", 15}}};
    RowSet& lines = w->document().lines();
    const int before = lines.count();
    w->tbImport->trigger();
    ASSERT_EQ(lines.count(), before + 2);
    const QStringList shown{"YPBM", "YPMC", "JS", "SS", "SL", "WFSL", "ZK", "DJ", "JE"};
    EXPECT_EQ(cells(lines, before, shown), "Y1 阿莫西林 0 5 5 5 100 15 75");
    EXPECT_EQ(cells(lines, before + 1, shown), "Y1 阿莫西林 1 - 10 10 100 15 150");
    EXPECT_EQ(w->document().headerValue("ZJE").toDouble(), 225);
}

// Nothing imported (the dialog cancelled), an approved note, or no dialog at all: no line
// changes; the missing dialog is named. Line edits recompute afterwards as before.
TEST_P(SalesImportTest, NothingImportedChangesNothing)
{
    auto w = window<TFormXS_XSD>("N1");
    ASSERT_TRUE(w->InputYP("Y1", 1));
    RowSet& lines = w->document().lines();
    lines.setValue(0, "CKBM", "S102");
    {
        Sheet sheet;
        sheet.key = "XSD";
        w->tbImport->trigger();
        EXPECT_EQ(sheet.dialog.runs, 1);
    }
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.value(0, "CKBM").toString(), "S102") << "not completed";
    EXPECT_TRUE(w->document().calcEnabled);
    QAbstractItemModel* m = w->grid().view()->model();
    m->setData(m->index(0, lines.columnIndex("XS")), "2");
    EXPECT_EQ(lines.value(0, "SL").toDouble(), 2) << "edits recompute";

    prompter.clear();
    w->tbImport->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"[导入外部数据]窗口尚未提供！"});

    Sheet sheet;
    sheet.key = "XSD";
    sheet.rows = {{{"YPBM", "Y1"}, {"XS", 1}}};
    w->document().setHeaderValue("SH", "T");
    w->tbImport->trigger();
    EXPECT_EQ(sheet.dialog.runs, 0) << "an approved note imports nothing";
    EXPECT_EQ(lines.count(), 1);
}

// Imported lines passed no entry: the approval's save refuses an ephedrine line of a note
// without the buyer's ID number, and under CF_NEED a prescription medicine without a
// prescription; nothing is approved.
TEST_P(SalesImportTest, ImportedLinesMeetTheEntrysChecksAtApproval)
{
    dm->Settings.JSFS = "01";
    sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
    sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, YUFYE, YINFYE, YINSYE, YUSYE, WLYE, LJXF, LJJF, "
        "DXJF, SYJF, CARD_YE) values ('K1', '甲客户', 4, 'T', 'S1', 'E0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    sql("update KC_KCDTB set KYSL=5 where SCPH='B2'");
    const struct Case {
        const char* name;
        const char* update;
        bool prescriptionRequired;
        QString refusal;
        const char* code = "Y1";
    } cases[] = {
        {"ephedrine", "update BM_YP set TSFL='含麻黄碱类复方制剂'", false,
         "当前行的[阿莫西林]属于含麻黄碱类复方制剂，需实名登记！"},
        {"prescription", "update BM_YP set TSFL='', YPLX='处方药'", true,
         "当前行的[阿莫西林]为处方药,必须凭处方才可调配、购买和使用！"},
        {"a disabled medicine stays as imported until the approval names it", "update BM_YP set YPLX='' where BM='Y2'",
         false, "当前行的药品[Y2]不存在或已停用！", "Y2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql(c.update);
        dm->Settings.CF_NEED = c.prescriptionRequired;
        const QString id = QString("N%1").arg(++n);
        auto w = window<TFormXS_XSD>(id);
        w->Edit_DWBM->setText("K1");
        w->Edit_DWBMExit();
        Sheet sheet;
        sheet.key = "XSD";
        sheet.rows = {{{"YPBM", c.code}, {"XS", 1}, {"DJ", 15}, {"SCPH", "B2"}}};
        w->tbImport->trigger();
        prompter.clear();
        w->btOK->click();
        EXPECT_TRUE(prompter.texts().contains(c.refusal)) << prompter.texts().join("|").toStdString();
        EXPECT_NE(db::scalar(conn(), "select SH from XSD_ZB where ID=:id", {{"id", id}}).toString(), "T");
    }
}

INSTANTIATE_BOTH_KINDS(SalesImportTest);
