#include "SalesDiscountStep.h"
#include "SalesDiscounts.h"
#include "SalesFrame.h"
#include "XS_DHDForm.h"
#include "XS_THDForm.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"

#include <QLineEdit>
#include <QTableView>

namespace {

using namespace sales;

// The discounts of the note, the return and the order over three lines of 2 each at 10.00 (13 %
// tax): one that may be discounted, one that may not (ZK 80), one with ZK 0 and no DZ.
class SalesDiscountsTest : public testkit::DataModuleTest {
public:
    // The line grid shown again after the lines were written behind it.
    struct Grid : TSalesDocumentForm {
        static void reset(TSalesDocumentForm& w) { (w.*(&Grid::linesReset))(); }
    };
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->Settings.DiscountDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
    }
    std::unique_ptr<TSalesDocumentForm> window(const QString& kind)
    {
        std::unique_ptr<TSalesDocumentForm> w;
        if (kind == "XSD")
            w = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
        else if (kind == "XTD")
            w = std::make_unique<TFormXS_THD>(nullptr, *dm, false);
        else
            w = std::make_unique<TFormXS_DHD>(nullptr, *dm, false);
        w->Edit_ID->setText("D1");
        w->Edit_IDExit();
        return w;
    }
    static void addLines(TSalesDocumentForm& w)
    {
        RowSet& lines = w.document().lines();
        const struct {
            const char* medicine;
            const char* dz;
            double zk;
            double dj, djHs;
        } rows[] = {{"Y1", "T", 100, 10, 11.3}, {"Y2", "F", 80, 7, 7.91}, {"Y3", "", 0, 5, 5.65}};
        while (lines.count() < 3)
            lines.Append();
        for (int r = 0; r < 3; ++r) {
            lines.setValue(r, "YPBM", rows[r].medicine);
            lines.setValue(r, "DZ", rows[r].dz);
            lines.setValue(r, "YJ", 10);
            lines.setValue(r, "YJ_HS", 11.3);
            lines.setValue(r, "RT", 13);
            lines.setValue(r, "ZK", rows[r].zk);
            lines.setValue(r, "DJ", rows[r].dj);
            lines.setValue(r, "DJ_HS", rows[r].djHs);
            lines.setValue(r, "SL", 2);
            if (lines.columnIndex("XS") >= 0)
                lines.setValue(r, "XS", 2);
        }
    }
    static void answer(const QString& typed)
    {
        testkit::onNextModal([typed](QWidget* dialog) {
            auto* q = qobject_cast<TFormInputQuery*>(dialog);
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->windowTitle(), "整单折扣");
            q->Edit1->setText(typed);
            q->accept();
        });
    }
    static QString cells(TSalesDocumentForm& w, int row)
    {
        const RowSet& lines = w.document().lines();
        QStringList out;
        for (const char* c : {"ZK", "DJ", "DJ_HS", "JE", "SE", "HJ"})
            out << QString::number(lines.value(row, c).toDouble());
        return out.join(' ');
    }
    static void type(TSalesDocumentForm& w, int row, const char* field, const QString& text)
    {
        QAbstractItemModel* m = w.grid().view()->model();
        m->setData(m->index(row, w.document().lines().columnIndex(field)), text);
    }
};

}  // namespace

// The document discount reaches the lines of every kind: DZ "T" takes it, every line is
// recomputed from its own discount (ZK 0 keeps its price), and the totals run once; a document
// without lines keeps only the level discount; a text that is no number gives 100.
TEST_P(SalesDiscountsTest, DocumentDiscountReachesTheLines)
{
    for (const QString kind : {"XSD", "XTD", "XDD"}) {
        SCOPED_TRACE(kind.toStdString());
        auto w = window(kind);
        addLines(*w);
        answer("90");
        w->RunCommand(406);
        EXPECT_EQ(w->document().headerValue("ZDZK").toDouble(), 90);
        EXPECT_EQ(w->DocDiscount, 90);
        EXPECT_EQ(cells(*w, 0), "90 9 10.17 18 2.34 20.34") << "discounted";
        EXPECT_EQ(cells(*w, 1), "80 8 9.04 16 2.08 18.08") << "may not be discounted: its own 80";
        EXPECT_EQ(cells(*w, 2), "0 5 5.65 10 1.3 11.3") << "ZK 0 keeps its price";
        EXPECT_EQ(w->document().headerValue("ZJE").toDouble(), 44) << "the totals follow";
        EXPECT_TRUE(w->document().calcEnabled);

        answer("abc");
        w->RunCommand(406);
        EXPECT_EQ(w->document().headerValue("ZDZK").toDouble(), 100);
        EXPECT_EQ(cells(*w, 0), "100 10 11.3 20 2.6 22.6") << "back to full price";

        answer("87.456");
        w->RunCommand(406);
        EXPECT_EQ(w->document().headerValue("ZDZK").toDouble(), 87.46) << "rounded to cents";

        // No lines: only the level discount; the totals are not run.
        auto empty = window(kind);
        RowSet& lines = empty->document().lines();
        while (lines.count() > 0)
            lines.Remove(0);
        empty->document().setHeaderValue("ZJE", 7);
        answer("90");
        empty->RunCommand(406);
        EXPECT_EQ(empty->DocDiscount, 90);
        EXPECT_EQ(empty->document().headerValue("ZJE").toDouble(), 7);
    }
}

// A typed line discount is taken only with DZ "T"; "F" and an empty DZ keep theirs with the
// message, a text that is no number with the check's own message.
TEST_P(SalesDiscountsTest, TypedLineDiscountNeedsTheFlag)
{
    const struct {
        const char* name;
        int row;
        const char* typed;
        const char* shownZkDj;
        QString message;
    } cases[] = {
        {"allowed", 0, "80", "80 8", {}},
        {"not allowed", 1, "90", "80 7", "该药品不允许打折！"},
        {"no flag", 2, "90", "0 5", "该药品不允许打折！"},
        {"not a number", 0, "8x", "100 10", "[折扣(%)]的值[8x]不是合法的数字！"},
    };
    for (const QString kind : {"XSD", "XTD", "XDD"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(kind.toStdString() + " " + c.name);
            auto w = window(kind);
            addLines(*w);
            prompter.clear();
            type(*w, c.row, "ZK", c.typed);
            const RowSet& lines = w->document().lines();
            EXPECT_EQ(QString::number(lines.value(c.row, "ZK").toDouble()) + " " +
                          QString::number(lines.value(c.row, "DJ").toDouble()),
                      c.shownZkDj);
            if (c.message.isEmpty())
                EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
            else
                EXPECT_EQ(prompter.texts(), QStringList({c.message}));
        }
    }
    // The button's rule differs: only "F" refuses a step.
    EXPECT_TRUE(DiscountSteppable(""));
    EXPECT_TRUE(DiscountSteppable("T"));
    EXPECT_FALSE(DiscountSteppable("F"));
}

// Without SJTZ the hot key is inert on the note and the return (no prompt, no message); the
// order asks no right.
TEST_P(SalesDiscountsTest, HotKeyRightOnNoteAndReturnOnly)
{
    dm->LoginName = "zs";
    dm->BillRights = "'XSD1','XSD2','XTD1','XTD2','XDD1','XDD2'";
    dm->OtherRights = "";
    for (const QString kind : {"XSD", "XTD", "XDD"}) {
        SCOPED_TRACE(kind.toStdString());
        auto w = window(kind);
        addLines(*w);
        prompter.clear();
        const bool asks = kind == "XDD";
        // Only the order's prompt is answered: the note's and the return's never opens.
        if (asks)
            answer("90");
        w->RunCommand(406);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(w->document().headerValue("ZDZK").toDouble(), asks ? 90 : 100);
        EXPECT_EQ(w->document().lines().value(0, "ZK").toDouble(), asks ? 90 : 100);
    }
}

// The discount column's up/down buttons stand on the current discount cell of an open document:
// a step on a line with DZ "F" is refused without a word, any other line (an empty DZ too) steps
// its discount and is recomputed with the totals; an approved document shows no buttons.
TEST_P(SalesDiscountsTest, TheStepButtonRefusesOnlyAnF)
{
    for (const QString kind : {"XSD", "XTD", "XDD"}) {
        SCOPED_TRACE(kind.toStdString());
        auto w = window(kind);
        addLines(*w);
        Grid::reset(*w);
        QTableView* view = w->grid().view();
        const int zk = w->document().lines().columnIndex("ZK");
        ASSERT_NE(w->discountButtons, nullptr);
        view->setCurrentIndex(view->model()->index(1, zk - 1));
        w->discountButtons->follow();
        EXPECT_TRUE(w->discountButtons->isHidden()) << "another column";
        prompter.clear();
        const struct {
            int row;
            bool up;
            QString line;  // ZK DJ DJ_HS JE SE HJ afterwards
        } presses[] = {
            {0, false, "99 9.9 11.19 19.8 2.58 22.38"},
            {1, true, "80 7 7.91 0 0 0"},   // refused: as it was
            {2, true, "1 0.1 0.11 0.2 0.02 0.22"},
        };
        for (const auto& p : presses) {
            SCOPED_TRACE(p.row);
            view->setCurrentIndex(view->model()->index(p.row, zk));
            w->discountButtons->follow();
            ASSERT_FALSE(w->discountButtons->isHidden());
            (p.up ? w->discountButtons->up() : w->discountButtons->down())->click();
            EXPECT_EQ(cells(*w, p.row), p.line);
        }
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(w->document().headerValue("ZJE").toDouble(), 20) << "the totals follow the stepped lines";

        w->document().header().setValue(0, "SH", "T");
        w->discountButtons->follow();
        EXPECT_TRUE(w->discountButtons->isHidden()) << "approved";
    }
}

INSTANTIATE_BOTH_KINDS(SalesDiscountsTest);
