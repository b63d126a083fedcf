// The staging browsers: empty until "汇总[&H]", then the table's rows in its order; the filter,
// the title sort, and a delete that changes the list shown and never the table.
#include "StagingForms.h"

#include "Modal.h"
#include "WindowTest.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Fixture for the three staging windows. Its rows go in out of order on purpose, so a window that
// showed insertion order would fail the order checks. The tests rely on the exact values below, so
// a changed name, initial or stock figure shifts the expected filter and sort results.
class StagingFormsTest : public testkit::WindowTest {
protected:
    void prepare() override
    {
        WindowTest::prepare();
        // The stock figures 5, 2.5 and 0 rank the products differently from their codes, so a
        // stock sort can't be mistaken for the code order. P20 and Q30 share a manufacturer, which
        // lets one filter text find two rows.
        db::exec(conn(), "insert into sp_info_erp (dspid, dspcode, dspname, sp_mmemo, sp_stock, manu_name) values "
                         "('3', 'P20', :a, 'AMXL', 5, :f1), ('1', 'P10', :b, 'ASPL', 2.5, :f2), ('2', 'Q30', :c, 'GC', 0, :f1)",
                         {{"a", QStringLiteral("阿莫西林")}, {"b", QStringLiteral("阿司匹林")}, {"c", QStringLiteral("甘草")},
                          {"f1", QStringLiteral("甲厂")}, {"f2", QStringLiteral("乙厂")}});
        db::exec(conn(), "insert into dw_info_erp (ddwid, ddwcode, ddwname, dw_mmemo) values "
                         "('9', 'S2', :a, 'JYY'), ('8', 'S1', :b, 'YYY')",
                         {{"a", QStringLiteral("甲医药")}, {"b", QStringLiteral("乙药业")}});
        // Two batches of different products, dspid 2 first, so the expected "1,2" needs the
        // window's own ordering.
        db::exec(conn(), "insert into sp_inv_batch_erp (dspid, batch_no, sp_stock, ddwid) values "
                         "('2', 'B7', 1, '9'), ('1', 'B5', 3, '8')");
    }
    // Joins a column in the order of rows(), so one comparison checks both which rows are shown
    // and their sequence. An empty list gives an empty string.
    static QString listed(TStagingForm& w, const char* column)
    {
        QStringList out;
        for (int r = 0; r < w.rows().count(); ++r)
            out << w.rows().value(r, column).toString();
        return out.join(",");
    }
};

}  // namespace

TEST_P(StagingFormsTest, EachWindowLoadsItsTableInItsOrderOnlyWhenAsked)
{
    TFormTemp_Product products(nullptr, *dm);
    TFormTemp_Supplier suppliers(nullptr, *dm);
    TFormTemp_Batch batches(nullptr, *dm);
    const struct {
        TStagingForm* w;
        const char* caption;
        const char* orderColumn;
        const char* order;
        const char* hidden;
        const char* shown;
        const char* title;
    } cases[] = {
        {&products, "商品信息", "dspcode", "P10,P20,Q30", "dspname", "manu_name", "生产厂家"},
        {&suppliers, "供货商信息", "ddwcode", "S1,S2", "dw_mmemo", "ddwname", "单位名称"},
        {&batches, "批次信息", "dspid", "1,2", "dspid", "batch_no", "批号"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.w->rows().count(), 0);
        EXPECT_FALSE(c.w->loaded());
        // Print and export of the empty list do nothing (no dialog comes).
        int dialogs = 0;
        // The handler must be waiting before the clicks, because a modal dialog would block them.
        // It is cancelled afterwards since it refers to the loop's own counter and would otherwise
        // catch a later dialog.
        testkit::onNextModal([&](QWidget* d) {
            ++dialogs;
            static_cast<QDialog*>(d)->reject();
        }, 500);
        c.w->tbDCClick();
        c.w->tbPrintClick();
        testkit::cancelPendingModals();
        EXPECT_EQ(dialogs, 0);
        c.w->tbHZClick();
        EXPECT_TRUE(c.w->loaded());
        EXPECT_EQ(listed(*c.w, c.orderColumn), QString::fromUtf8(c.order));
        DataGrid& g = *c.w->DBGridEh1;
        EXPECT_FALSE(g.columns()[g.columnOf(c.hidden)].visible);
        EXPECT_TRUE(g.columns()[g.columnOf(c.shown)].visible);
        EXPECT_EQ(g.columns()[g.columnOf(c.shown)].title, QString::fromUtf8(c.title));
    }
}

TEST_P(StagingFormsTest, TheFilterAndTheSortWorkOnTheLoadedList)
{
    TFormTemp_Product w(nullptr, *dm);
    // The first case below sets the same "P" again, which emits no textChanged, so its result
    // shows that the load itself applied the text typed beforehand.
    w.Edit_FilterContent->setText("P");
    EXPECT_EQ(w.rows().count(), 0) << "typed before loading";
    w.tbHZClick();
    const struct {
        const char* text;
        const char* codes;
    } cases[] = {
        {"P", "P10,P20"},                  // the code from its start
        {"20", ""},                        // not inside the code
        {"阿莫", "P20"},                   // the name anywhere
        {"SP", "P10"},                     // the initials anywhere
        {"甲", "P20,Q30"},                 // the manufacturer
        {"", "P10,P20,Q30"},
    };
    // Each text is matched against the whole loaded list, not the previous result: "20" leaves
    // nothing, yet the next text finds P20.
    for (const auto& c : cases) {
        w.Edit_FilterContent->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(listed(w, "dspcode"), QString::fromUtf8(c.codes)) << c.text;
    }
    const int stock = w.DBGridEh1->columnOf("sp_stock");
    // The last filter text was empty, so all three rows take part. The first sort is ascending by
    // stock, 0, 2.5, 5, and the second call on the same column reverses it.
    w.DBGridEh1->sortByColumn(stock);
    EXPECT_EQ(listed(w, "dspcode"), "Q30,P10,P20");
    w.DBGridEh1->sortByColumn(stock);
    EXPECT_EQ(listed(w, "dspcode"), "P20,P10,Q30");

    TFormTemp_Supplier s(nullptr, *dm);
    s.tbHZClick();
    // "YY" occurs in both initials, JYY and YYY, while "JY" occurs only in the first.
    const struct {
        const char* text;
        const char* codes;
    } supplierCases[] = {{"S2", "S2"}, {"JY", "S2"}, {"YY", "S1,S2"}, {"药业", "S1"}};
    for (const auto& c : supplierCases) {
        s.Edit_FilterContent->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(listed(s, "ddwcode"), QString::fromUtf8(c.codes)) << c.text;
    }
}

TEST_P(StagingFormsTest, ADeletedLineLeavesTheTableAndComesBackWithTheNextLoad)
{
    TFormTemp_Batch w(nullptr, *dm);
    w.show();
    w.tbHZClick();
    // DeleteRow works on the grid's current row, here dspid 1. The answer is prepared before each
    // call because the question is asked inside it.
    w.DBGridEh1->view()->setCurrentIndex(w.DBGridEh1->model()->index(0, 0));
    prompter.answerNo();
    w.DeleteRow();
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要删除当前行吗?"));
    EXPECT_EQ(w.rows().count(), 2);
    prompter.answerYes();
    w.DeleteRow();
    EXPECT_EQ(listed(w, "dspid"), "2");
    w.AddRow();
    // One row was left after the delete, so the second is the added one. It stays in the list
    // only: nothing is pending and the table still has its own two rows.
    EXPECT_EQ(w.rows().count(), 2);
    EXPECT_FALSE(w.rows().HasPendingUpdates());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from sp_inv_batch_erp").toInt(), 2);
    // Loading again drops the added line as well as restoring the deleted one.
    w.tbHZClick();
    EXPECT_EQ(listed(w, "dspid"), "1,2");
    // Esc leaves the window open.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
}

// TEST_P bodies run only for instantiated parameters, so without this line none of the tests above
// would run.
INSTANTIATE_BOTH_KINDS(StagingFormsTest);
