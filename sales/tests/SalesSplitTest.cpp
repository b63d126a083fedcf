#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>

namespace {

using namespace sales;

// The note's 拆零 over store S1 (one warehouse S101): the package P1 (box, batches PB and, later,
// one numbered SB like the split's), its unit U1 (pieces) with an earlier batch UA and the batch SB
// that the split puts into stock, and another medicine A1.
class SalesSplitTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YXQX, JLDW, DZ_FLAG, JF_FLAG, ZP_FLAG, LB) values "
            "('P1', '阿莫西林(盒)', 'T', 20, 12, 0, 1, 'A', 365, '盒', 'T', 'T', 'F', '01'), "
            "('U1', '阿莫西林(粒)', 'T', 1, 0.5, 0, 1, 'A', 365, '粒', 'T', 'T', 'F', '01'), "
            "('A1', '棉签', 'T', 2, 1, 0, 1, 'A', 0, '包', 'T', 'T', 'F', '02')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQX, YXQZ, HWBH, ZT) values "
            "('S1', 'S101', '一号库', 'P1', 'PB', 'R1', 3, 3, 0, 12, 365, '2027-01-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'P1', 'SB', 'R5', 1, 1, 0, 12, 365, '2028-01-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'U1', 'UA', 'R2', 5, 5, 0, 0.5, 365, '2026-09-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'U1', 'SB', 'R3', 24, 24, 0, 0.5, 365, '2027-01-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'A1', 'AB', 'R4', 9, 9, 0, 1, 0, null, '', 0)");
    }
    void TearDown() override
    {
        WindowRegistry::Unregister("TFormKC_CLD_POS");
        DataModuleTest::TearDown();
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }

    // The split window's stand-in: what it was made with, and what it leaves (an approved split of
    // P1 into U1's batch SB, unless told otherwise).
    struct Split {
        QStringList args;
        int runs = 0;
        QString source = "P1", unit = "U1", batch = "SB";
        Split()
        {
            WindowRegistry::Register("TFormKC_CLD_POS", [this](QWidget* owner, const QStringList& a) -> QWidget* {
                args = a;
                auto* d = new QDialog(owner);
                d->setProperty("SourceYPBM", source);
                d->setProperty("SplitYPBM", unit);
                d->setProperty("SplitBatch", batch);
                return d;
            });
        }
        void closes()
        {
            testkit::onNextModal([this](QWidget* d) {
                ++runs;
                static_cast<QDialog*>(d)->accept();
            });
        }
    };
    std::unique_ptr<TFormXS_XSD> window(const QString& id)
    {
        auto w = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        return w;
    }
    static QString lineTexts(const RowSet& lines)
    {
        QStringList out;
        for (int r = 0; r < lines.count(); ++r)
            out << lines.value(r, "YPBM").toString() + '/' + lines.value(r, "SCPH").toString();
        return out.join(' ');
    }
};

}  // namespace

// An approved split: a package line becomes the unit line with the split's batch (not the unit's
// earlier one); a line of another medicine stays and the unit comes on a new line; an empty line
// takes it. A split closed unapproved, and a unit the entry refuses, change nothing on the note:
// the refused entry writes no batch onto the line. The focus ends on the line's fourteenth column.
TEST_P(SalesSplitTest, ApprovedSplitBecomesTheUnitLine)
{
    const struct Case {
        const char* name;
        const char* current;  // the medicine of the current line before (empty: an empty line)
        const char* source;   // what the split window leaves
        const char* refuse;   // a statement that makes the entry refuse the unit
        const char* lines;    // the note's lines afterwards: medicine/batch
        bool entered;
    } cases[] = {
        {"the package line", "P1", "P1", "", "U1/SB", true},
        {"another medicine", "A1", "P1", "", "A1/AB U1/SB", true},
        {"an empty line", "", "P1", "", "U1/SB", true},
        {"closed without approving", "P1", "", "", "P1/PB", false},
        {"the unit refused", "P1", "P1", "update BM_YP set QY_FLAG='F' where BM='U1'", "P1/PB", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("update BM_YP set QY_FLAG='T'");
        auto w = window(QString("N%1").arg(++n));
        if (*c.current) {
            ASSERT_TRUE(w->InputYP(c.current, 1));
        }
        ASSERT_EQ(w->currentLine(), 0);
        Split split;
        split.source = c.source;
        if (*c.refuse)
            sql(c.refuse);
        split.closes();
        prompter.clear();
        w->tbCL->trigger();
        EXPECT_EQ(split.runs, 1);
        EXPECT_EQ(split.args, (QStringList{QString("N%1").arg(n), "S1", c.current}));
        EXPECT_EQ(lineTexts(w->document().lines()), c.lines);
        if (c.entered) {
            const int row = w->document().lines().count() - 1;
            EXPECT_EQ(w->currentLine(), row);
            const int column = w->grid().view()->currentIndex().column();
            EXPECT_EQ(column, w->grid().view()->horizontalHeader()->logicalIndex(13));
            EXPECT_EQ(w->document().lines().value(row, "YPMC").toString(), "阿莫西林(粒)");
            EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
        }
    }
}

// No department: asked for, and no split window opens; no split window in this build: named.
TEST_P(SalesSplitTest, SplitNeedsADepartmentAndTheWindow)
{
    auto w = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
    w->Edit_ID->setText("N1");
    w->Edit_IDExit();
    Split split;
    prompter.clear();
    w->tbCL->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[部门]！"});
    EXPECT_EQ(split.args, QStringList{});

    WindowRegistry::Unregister("TFormKC_CLD_POS");
    auto note = window("N2");
    prompter.clear();
    note->tbCL->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"[拆零]窗口尚未提供！"});
    EXPECT_EQ(note->document().lines().count(), 1);
}

INSTANTIATE_BOTH_KINDS(SalesSplitTest);
