/*
 * Checks the payment-method window TFormZL_JSFS through its grid, its rows and its save. A test
 * puts rows in BM_JSFS with SQL before it builds the window, edits them as a user would, and then
 * reads the row set or, after a save, the table itself. A refused save returns false and leaves
 * its text in the scripted prompter. The account test registers a fake picker and steers it
 * through static fields.
 */
#include "PaymentMethods.h"

#include "WindowTest.h"

#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTableView>

using namespace masterdata;

namespace {

// The account picker's stand-in: confirms the account it is given.
struct FakeAccountPicker : Pickers::Picker {
    // Static because the registered factory builds a new picker for each request, so a test has no
    // instance to set up. The values outlive a pick: set chosen before the pick that should use
    // it.
    static inline QVariantMap chosen;
    static inline QString askedClass;
    bool Run() override { return true; }
    QVariantMap Result() const override { return chosen; }
};

class PaymentMethodsTest : public testkit::WindowTest {
protected:
    void method(const QString& bm, int lx)
    {
        db::exec(conn(), "INSERT INTO BM_JSFS (BM, MC, LX, QY_FLAG) VALUES (:b, :m, :l, 'T')",
                 {{"b", bm}, {"m", QStringLiteral("方式") + bm}, {"l", lx}});
    }
    // Joins the five account columns of one row so that a single comparison catches a level left
    // over from an earlier choice. An empty level stays as an empty piece: 1001|现金|1001|| is an
    // account with one level.
    QString chain(TFormZL_JSFS& w, int row)
    {
        QStringList out;
        for (const char* c : {"KMBM", "KMQC", "KM1BM", "KM2BM", "KM3BM"})
            out << w.table().rows().value(row, c).toString();
        return out.join(u'|');
    }
};

}  // namespace

TEST_P(PaymentMethodsTest, CodesFollowTextOrder)
{
    {
        TFormZL_JSFS w(nullptr, *dm);
        w.AddRow();
        ASSERT_EQ(w.table().rows().count(), 1);
        EXPECT_EQ(w.table().rows().value(0, "BM").toString(), "1");
        EXPECT_EQ(w.table().rows().value(0, "LX").toInt(), 0);
        EXPECT_EQ(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("LX")].pickList.join(u','), "0,1,2,3,4,5,6,8,9")
            << "never 7";
        EXPECT_EQ(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("LX")].pickNames.value(0), PayKindName("0"))
            << "the list shows each kind's name beside its code";
        w.table().rows().setValue(0, "LX", QVariant());
        w.table().rows().setValue(0, "BM", QVariant());
        EXPECT_FALSE(w.Save());
        EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[编码]还没有填呢！")) << "the later column wins";
        w.table().rows().setValue(0, "BM", "1");
        EXPECT_FALSE(w.Save());
        EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[结算方式类型]还没有填呢！"));
        w.table().rows().CancelUpdates();
        w.close();
    }
    // With 1 to 9 stored, the text maximum is 9 and the proposal is 10. Once 10 is stored too, 9
    // still sorts above it as text, so the same proposal comes up, is found taken, and the code is
    // left empty.
    for (int i = 1; i <= 9; ++i)
        method(QString::number(i), 0);
    TFormZL_JSFS w(nullptr, *dm);
    w.AddRow();
    EXPECT_EQ(w.table().rows().value(9, "BM").toString(), "10");
    ASSERT_TRUE(w.Save());
    w.table().reopen();
    w.AddRow();
    EXPECT_EQ(w.table().rows().value(10, "BM").toString(), "") << "the text maximum 9 proposes 10 again, which is taken";
    w.table().rows().CancelUpdates();
    w.close();
}

// A save tells the program which table changed, so open documents offer the new method; a refused
// save tells nothing.
TEST_P(PaymentMethodsTest, ASaveAnnouncesTheTable)
{
    QSignalSpy saved(dm.get(), &TFormDM::TableChanged);
    TFormZL_JSFS w(nullptr, *dm);
    w.AddRow();
    w.table().rows().setValue(0, "LX", QVariant());
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(saved.count(), 0);
    w.table().rows().setValue(0, "LX", 0);
    w.table().rows().setValue(0, "MC", QStringLiteral("现金"));
    ASSERT_TRUE(w.Save());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), "BM_JSFS");
    w.close();
}

TEST_P(PaymentMethodsTest, AccountChainIsRewrittenWholeAndMultiAccountClearsIt)
{
    // Each ID is the path down to the account: 1002,1002001,1002001001 names three codes, and CC
    // is 2 for it, counted from 0. The picks below depend on this, because the level columns are
    // filled from the parts between the commas.
    db::exec(conn(), "INSERT INTO BM_KM (ID, BM, MC, QC, FL, CC) VALUES ('1001', '1001', '现金', '现金', '1', 0)");
    db::exec(conn(), "INSERT INTO BM_KM (ID, BM, MC, QC, FL, CC) VALUES ('1002', '1002', '银行存款', '银行存款', '1', 0)");
    db::exec(conn(), "INSERT INTO BM_KM (ID, BM, MC, QC, FL, CC) VALUES ('1002,1002001', '1002001', '工行', "
                     "'银行存款-工行', '1002', 1)");
    db::exec(conn(), "INSERT INTO BM_KM (ID, BM, MC, QC, FL, CC) VALUES ('1002,1002001,1002001001', '1002001001', "
                     "'基本户', '银行存款-工行-基本户', '1002,1002001', 2)");
    method("1", 0);
    method("2", 9);
    // Replaces the account window for this test and notes which class the caller asked for. The
    // entry is taken out again at the end, so that later tests do not meet the fake.
    Pickers::Register("TFormChoiceKM", [](QWidget*, Pickers::Request& r) {
        FakeAccountPicker::askedClass = r.args.value("AccountClass").toString();
        return std::make_unique<FakeAccountPicker>();
    });
    TFormZL_JSFS w(nullptr, *dm);
    ASSERT_EQ(w.accounts().count(), 4);
    EXPECT_EQ(w.accounts().value(3, "MC").toString(), QStringLiteral("    基本户")) << "two spaces a level";
    {
        // The account drop-down shows each account's name, indented by its level, beside the code.
        const int kmbm = w.table().rows().columnIndex("KMBM");
        QStyleOptionViewItem option;
        // Asks the delegate for the editor directly, so no cell has to be open. The view is its
        // parent, but the unique_ptr deletes it at the end of the block, before the view goes.
        // Entry 3 reads as the code, one space, then the name with its four spaces of indent.
        std::unique_ptr<QWidget> editor(
            w.DBGridEh1->view()->itemDelegate()->createEditor(w.DBGridEh1->view(), option, w.DBGridEh1->model()->index(0, kmbm)));
        auto* box = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->count(), 4);
        EXPECT_EQ(box->itemText(3), QStringLiteral("1002001001     基本户"));
        EXPECT_EQ(box->itemData(3).toString(), "1002001001");
    }

    w.setCurrentRow(0);
    // Three parts in the ID fill KM1BM, KM2BM and KM3BM in order, the last part also becomes KMBM,
    // and QC goes to KMQC.
    FakeAccountPicker::chosen = {{"ID", "1002,1002001,1002001001"}, {"QC", QStringLiteral("银行存款-工行-基本户")}};
    Q_EMIT w.DBGridEh1->view()->doubleClicked(w.DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(FakeAccountPicker::askedClass, "1");
    EXPECT_EQ(chain(w, 0), QStringLiteral("1002001001|银行存款-工行-基本户|1002|1002001|1002001001"));
    FakeAccountPicker::chosen = {{"ID", "1001"}, {"QC", QStringLiteral("现金")}};
    w.PickDefaultAccount();
    EXPECT_EQ(chain(w, 0), QStringLiteral("1001|现金|1001||")) << "no stale levels";

    // Chosen by code from the list.
    const int km = w.table().rows().columnIndex("KMBM");
    ASSERT_TRUE(w.DBGridEh1->model()->setData(w.DBGridEh1->model()->index(0, km), "1002001", Qt::EditRole));
    EXPECT_EQ(chain(w, 0), QStringLiteral("1002001|银行存款-工行|1002|1002001|"));

    // A multi-account method keeps no default account, whatever was chosen.
    w.setCurrentRow(1);
    w.PickDefaultAccount();
    ASSERT_TRUE(w.Save());
    // KMBM and KMQC are empty after the save while KM1BM keeps 1001. COALESCE is needed because
    // joining a NULL would make the whole text NULL.
    EXPECT_EQ(db::scalar(conn(), "SELECT COALESCE(KMBM, '') || '|' || COALESCE(KMQC, '') || '|' || KM1BM FROM BM_JSFS "
                                 "WHERE BM='2'")
                  .toString(),
              QStringLiteral("||1001"));
    EXPECT_EQ(db::scalar(conn(), "SELECT KMBM FROM BM_JSFS WHERE BM='1'").toString(), "1002001");
    w.close();
    Pickers::Unregister("TFormChoiceKM");
}

// The kind's name beside the kind follows it and never reaches BM_JSFS.
TEST_P(PaymentMethodsTest, TheKindNameIsShownAndNeverWritten)
{
    method("1", 0);
    method("2", 9);
    TFormZL_JSFS w(nullptr, *dm);
    RowSet& rows = w.table().rows();
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.value(0, "LXMC").toString(), QStringLiteral("现金"));
    EXPECT_EQ(rows.value(1, "LXMC").toString(), QStringLiteral("多帐户"));
    // Filling LXMC on load must not count as an edit, or the window would hold pending changes
    // before anyone touched it.
    EXPECT_FALSE(w.table().hasPendingUpdates());
    const int lxmc = w.DBGridEh1->columnOf("LXMC");
    ASSERT_GE(lxmc, 0);
    EXPECT_EQ(w.DBGridEh1->columns()[lxmc].title, QStringLiteral("结算方式类型|名称"));
    EXPECT_TRUE(w.DBGridEh1->columns()[lxmc].readOnly);
    EXPECT_FALSE(w.DBGridEh1->view()->isColumnHidden(lxmc));

    auto* model = w.DBGridEh1->model();
    ASSERT_TRUE(model->setData(model->index(0, rows.columnIndex("LX")), "5", Qt::EditRole));
    EXPECT_EQ(rows.value(0, "LXMC").toString(), QStringLiteral("支付宝支付"));
    w.AddRow();
    EXPECT_EQ(rows.value(2, "LXMC").toString(), QStringLiteral("现金")) << "the new row's kind 0";
    // This save carries a changed row and a new one, and the next carries a deletion, so update,
    // insert and delete are each made with LXMC present in the rows.
    ASSERT_TRUE(w.Save()) << prompter.last().text.toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT LX FROM BM_JSFS WHERE BM='1'").toInt(), 5);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_JSFS").toInt(), 3);
    w.setCurrentRow(1);
    w.DeleteRow();
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_JSFS").toInt(), 2);
    w.close();
}

INSTANTIATE_BOTH_KINDS(PaymentMethodsTest);
