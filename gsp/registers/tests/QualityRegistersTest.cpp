// The loss approval, handling, recall and retrieval records and the temperature and humidity
// collection on the register frame, driven offscreen: what each register adds to the frame.
#include "GSP_BHGYPBSSPBForm.h"
#include "GSP_BHGYPCLJLForm.h"
#include "GSP_WSDCJBForm.h"
#include "GSP_YPZHJLForm.h"
#include "GspRegisterWindows.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "RegisterKeys.h"
#include "RegisteredWindows.h"
#include "FakePickers.h"
#include "Modal.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

using namespace gsp;
using registerkeys::shown;
using registerkeys::typeInto;

// Checks what the loss approval, handling, recall, retrieval and temperature collection windows
// add to the shared register frame: their checks on saving, signature locks, lookups and list
// filters. Tests open the windows on seeded data, and checksInOrder() walks a save through its
// refusals until it succeeds; the table is then read directly. signWindowFor() puts a stand-alone
// dialog in the place of the password signature, and signArgs keeps what it was called with. The
// window registry is global, so what a test enters there has to be taken out again. The prompter
// is shared within a test and is cleared before messages are compared.
class QualityRegistersTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // approval() dates its rows on this same day, and the loss approval tests list them
        // without touching the period.
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorDept = "01";
        dm->OperatorName = QStringLiteral("王五");
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('02', '二店', '*', 0, '自营', 'T')");
        // The code Y001 is also the beginning of Y0011, so a search by prefix would find two
        // medicines where an exact one finds one. The extra columns, such as BZGG and GHSMC, are
        // what the handling and recall windows copy.
        sql("insert into BM_YP (BM, MC, QY_FLAG, LB, TM, JP, GG, JXMC, SCCJ, TYMC, JLDW, CDMC, BZGG, PZWH, GHSMC) values "
            "('Y001', '阿莫西林胶囊', 'T', '01', '6901', 'AMXLJN', '0.25g', '胶囊', '甲厂', '阿莫西林', '盒', '广州', "
            "'24粒/盒', '国药准字H1', '甲供货'), "
            "('Y0011', '阿莫西林片', 'T', '01', '6903', 'AMXLP', '0.5g', '片剂', '乙厂', '阿莫西林', '盒', '深圳', "
            "'12片/盒', '国药准字H2', '乙供货')");
    }
    void TearDown() override
    {
        // The factory that signWindowFor() registers holds a pointer to this fixture. Left in the
        // global registry it would outlive the object it points to, so it is removed here,
        // including after tests that registered none.
        WindowRegistry::Unregister("TFormSign");
        DataModuleTest::TearDown();
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    // Inserts a loss approval dated on the session day. An empty signer is stored as an empty
    // string and not as null; both count as unsigned in the tests below.
    void approval(const char* signer, const char* reason = "破损")
    {
        sql("insert into GSP_BHGYPBSSPB (BMBM, BMMC, BGRQ, BSZS, BSZE, BSYY, FZR) values ('01', '本店', :rq, 2, 10, :yy, :fzr)",
            {{"rq", "2026-06-01 00:00:00"}, {"yy", QString::fromUtf8(reason)}, {"fzr", QString::fromUtf8(signer)}});
    }
    // The sign dialog, signing as the given employee when accepted; the arguments it was made with.
    QStringList signArgs;
    void signWindowFor(const QString& name)
    {
        // Registering under the same name again replaces the earlier factory: the signature test
        // does so to sign first as 张三 and then as 李四.
        WindowRegistry::Register("TFormSign", [this, name](QWidget* owner, const QStringList& args) -> QWidget* {
            signArgs = args;
            auto* d = new QDialog(owner);
            // The dialog reports the signer through two dynamic properties, which have to be in
            // place before it is accepted. The name is what ends up in FZR.
            d->setProperty("SignerCode", "E1");
            d->setProperty("SignerName", name);
            return d;
        });
    }
    // Runs each check on 保存 in turn: its message, its focus, then what mends it; the last save succeeds.
    struct Step {
        // One refused save: the message expected, the widget that must receive the focus, and the
        // action that satisfies this check so that the next save gets to the one after it.
        QString message;
        QWidget* focus;
        std::function<void()> mend;
    };
    // With n steps the save is clicked n + 1 times: n refusals, each followed by its mend, and one
    // success. The steps must be listed in the order the window checks them, because a save stops
    // at its first refusal.
    void checksInOrder(TRegisterEditForm& w, const QList<Step>& steps)
    {
        for (const Step& s : steps) {
            prompter.clear();
            w.btSave->click();
            // Exactly one prompt must be there before last() is read. The assertion returns from
            // this helper alone, so the calling test goes on.
            ASSERT_EQ(prompter.count(), 1) << s.message.toStdString();
            EXPECT_EQ(prompter.last().text, s.message);
            EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
            EXPECT_EQ(w.focusWidget(), s.focus) << s.message.toStdString();
            s.mend();
        }
        prompter.clear();
        w.btSave->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    }
    // The table name is joined into the statement because a placeholder can stand for a value but
    // not for a table.
    int count(const char* table) { return db::scalar(conn(), QString("select count(*) from ") + table).toInt(); }
};

// ---- Loss approval -----------------------------------------------------------------------------

TEST_P(QualityRegistersTest, ARowSignedByAnotherIsClosedToTheOperatorAndStepsReopenTheOthers)
{
    // The order of these four rows matters: closed row 2 has open neighbours on both sides, so
    // stepping tests locking as well as unlocking. 王五 is the operator set in prepare().
    approval("");        // unsigned
    approval("王五");    // the operator's own
    approval("李四");    // another's
    approval("");
    testkit::ChildTabs tabs(*dm);
    auto* list = new TFormGSP_BHGYPBSSPB_List(nullptr, *dm);
    list->tbHZClick();
    ASSERT_EQ(list->rows().count(), 4);
    const struct {
        const char* signer;
        bool open;
    } rows[] = {{"", true}, {"王五", true}, {"李四", false}, {"", true}};
    // Opened on the locked row, then stepped through every row both ways.
    list->setCurrentRow(2);
    // Given the list, the window loads its current row, here the one signed by 李四. Saving is
    // closed, but stepping and leaving stay possible, or the user would be stuck on it.
    TFormGSP_BHGYPBSSPB_Add opened(nullptr, *dm, list);
    EXPECT_FALSE(opened.btSave->isEnabled());
    EXPECT_TRUE(opened.btPrior->isEnabled());
    EXPECT_TRUE(opened.btNext->isEnabled());
    EXPECT_TRUE(opened.btExit->isEnabled());
    opened.btNextClick();
    // The lock is worked out afresh for the row stepped to; a window that only ever disabled its
    // controls would stay closed here.
    EXPECT_TRUE(opened.btSave->isEnabled()) << "a step from a locked row to an unsigned one";
    EXPECT_TRUE(opened.btSign->isEnabled());
    list->setCurrentRow(0);
    TFormGSP_BHGYPBSSPB_Add walk(nullptr, *dm, list);
    for (int r = 0; r < 4; ++r) {
        if (r > 0)
            walk.btNextClick();
        // The fields and the sign button must follow the row's state together. The step buttons
        // are left out because they depend on the position and not on the signature.
        const QList<QWidget*> controls{walk.DBLookupComboboxEh_BM, walk.control("BSZS"), walk.control("BSZE"),
                                       walk.control("BSYY"), walk.control("BGYYJ"), walk.control("ZGYYJ"),
                                       walk.control("BGRQ"), walk.btSign};
        EXPECT_EQ(walk.record().value("FZR").toString(), QString::fromUtf8(rows[r].signer));
        EXPECT_EQ(walk.btSave->isEnabled(), rows[r].open) << rows[r].signer;
        for (QWidget* c : controls)
            EXPECT_EQ(c->isEnabled(), rows[r].open) << rows[r].signer << " " << c->metaObject()->className();
        EXPECT_TRUE(walk.btExit->isEnabled());
        // At the ends of the list there is nowhere to step: btPrior is off on row 0 and btNext on
        // row 3, whether the row is open or closed.
        EXPECT_EQ(walk.btPrior->isEnabled(), r > 0);
        EXPECT_EQ(walk.btNext->isEnabled(), r < 3);
    }
    // The walk stands on row 3 after the loop above, so the first step back lands on row 2, the
    // closed one, and the next one opens the window again.
    for (int r = 2; r >= 0; --r) {
        walk.btPriorClick();
        EXPECT_EQ(walk.btSave->isEnabled(), rows[r].open) << "back " << r;
        EXPECT_EQ(walk.btSign->isEnabled(), rows[r].open) << "back " << r;
    }
    // Tab after 报告日期: 签字, then 上移 (负责人 is no stop).
    walk.btNextClick();
    shown(walk);
    walk.picker("BGRQ")->setFocus();
    FocusNextControl(&walk, walk.picker("BGRQ"));
    EXPECT_EQ(QApplication::focusWidget(), walk.btSign);
    FocusNextControl(&walk, walk.btSign);
    EXPECT_EQ(QApplication::focusWidget(), walk.btPrior);
    prompter.answerYes();
    list->close();
}

TEST_P(QualityRegistersTest, TheSignatureNeedsADepartmentAndTheSavedSignerLocksTheRowForTheOperator)
{
    // Without a list the window starts a new row. The signer's box is read-only and takes no
    // focus, so a name gets there through the signature and not by typing.
    TFormGSP_BHGYPBSSPB_Add w(nullptr, *dm, nullptr);
    shown(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("不合格药品报损审批表－新增"));
    EXPECT_EQ(w.picker("BGRQ")->date(), dm->SessionDate);
    EXPECT_TRUE(w.edit("FZR")->isReadOnly());
    EXPECT_EQ(w.edit("FZR")->focusPolicy(), Qt::NoFocus);
    // No dialog registered: the user is told which one is missing, nothing changes.
    w.btSignClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("密码签字"))) << prompter.last().text.toStdString();
    prompter.clear();

    // A row without a department cannot be signed.
    w.record().setValue("BMBM", QVariant());
    w.btSignClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[部门]！")});
    EXPECT_EQ(w.focusWidget(), w.DBLookupComboboxEh_BM);
    // Setting the index in code is not a choice by the user, so the box's change handler is called
    // by hand to bring 01 back into the record that was emptied above.
    w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("01"));
    w.DBLookupComboboxEh_BMKeyValueChanged();

    // A cancelled dialog changes nothing; signing twice keeps the second name.
    signWindowFor(QStringLiteral("张三"));
    prompter.clear();
    testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    w.btSignClick();
    // The dialog is given the row's department and the title of the signer. The arguments are
    // recorded when it is created, so they can be checked although it was cancelled.
    EXPECT_EQ(signArgs, (QStringList{"01", QStringLiteral("负责人")}));
    EXPECT_TRUE(w.record().value("FZR").toString().isEmpty());
    testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
    // 张三 signs first; the factory is then replaced and 李四 signs over him. An unsaved signature
    // does not lock the row, otherwise the second one would be refused.
    w.btSignClick();
    signWindowFor(QStringLiteral("李四"));
    testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
    w.btSignClick();
    EXPECT_EQ(w.edit("FZR")->text(), QStringLiteral("李四"));
    EXPECT_EQ(count("GSP_BHGYPBSSPB"), 0) << "a signature is saved by 保存 only";
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    // The department was put back earlier, so the two totals are what still stands in the way of
    // the save. The messages follow the order of the totals: BSZS, then BSZE.
    checksInOrder(w, {
        {QStringLiteral("[报损总数]不能为零！"), w.control("BSZS"), [&] { typeInto(w.control("BSZS"), "3"); }},
        {QStringLiteral("[报损总额]不能为零！"), w.control("BSZE"), [&] { typeInto(w.control("BSZE"), "12.5"); }},
    });
    EXPECT_EQ(db::scalar(conn(), "select FZR from GSP_BHGYPBSSPB").toString(), QStringLiteral("李四"));
    EXPECT_EQ(db::scalar(conn(), "select CZY from GSP_BHGYPBSSPB").toString(), QStringLiteral("王五"));
    // Saved under another's name, the row closes at once.
    EXPECT_FALSE(w.btSave->isEnabled());
    EXPECT_FALSE(w.btSign->isEnabled());
    EXPECT_FALSE(w.control("BSYY")->isEnabled());
    EXPECT_TRUE(w.btExit->isEnabled());
    w.reject();
}

TEST_P(QualityRegistersTest, TheDepartmentCheckComesAfterTheTotals)
{
    TFormGSP_BHGYPBSSPB_Add w(nullptr, *dm, nullptr);
    shown(w);
    // Taking the choice out of the box is enough to have the save refused, unlike in the handling
    // record, where the record's own BMBM decides.
    w.DBLookupComboboxEh_BM->setCurrentIndex(-1);
    typeInto(w.control("BSZS"), "1");
    typeInto(w.control("BSZE"), "1");
    checksInOrder(w, {{QStringLiteral("请先选择[部门]！"), w.DBLookupComboboxEh_BM, [&] {
                           w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("02"));
                           w.DBLookupComboboxEh_BMKeyValueChanged();
                       }}});
    // The department's name is stored next to its code. It must follow the choice of 02 and not
    // stay at the operator's 本店.
    EXPECT_EQ(db::scalar(conn(), "select BMMC from GSP_BHGYPBSSPB").toString(), QStringLiteral("二店"));
    w.reject();
}

TEST_P(QualityRegistersTest, TheListFiltersBySignerAndRefusesToDeleteAnothersSignedRow)
{
    approval("");
    approval("王五");
    approval("李四");
    approval("李四光");
    // This name contains both wildcards of an SQL like, so a filter that passes them on unescaped
    // shows up in the cases below.
    approval("50%_张");
    testkit::ChildTabs tabs(*dm);
    auto* list = new TFormGSP_BHGYPBSSPB_List(nullptr, *dm);
    shown(*list);
    EXPECT_FALSE(list->tbTJ->isVisible());
    EXPECT_EQ(list->lbDate->text(), QStringLiteral("检查日期："));
    ASSERT_NE(list->Edit1, nullptr);
    EXPECT_TRUE(list->Edit1->isVisible());
    // The filter matches any part of the signer: 李四 finds 李四 and 李四光, and 四光 finds one. A typed %
    // or _ stands for itself and finds the one name containing it; as wildcards they would also
    // find the others. A single quote finds nothing and does not break the statement.
    const struct {
        const char* text;
        int rows;
    } filters[] = {{"", 5}, {"李四", 2}, {"四光", 1}, {"%", 1}, {"_", 1}, {"赵", 0}, {"'", 0}};
    for (const auto& f : filters) {
        list->Edit1->setText(QString::fromUtf8(f.text));
        list->tbHZClick();
        EXPECT_EQ(list->rows().count(), f.rows) << f.text;
    }
    list->Edit1->clear();
    list->tbHZClick();
    ASSERT_EQ(list->rows().count(), 5);
    // Another's signed row: refused before the question, nothing deleted.
    list->setCurrentRow(2);
    list->tbDeleteClick();
    // One prompt means that the refusal came in place of the question. The list's own copy of the
    // row already shows 李四 as its signer, so there is nothing to ask.
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("该记录已签字，不能删除！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(count("GSP_BHGYPBSSPB"), 5);
    // The operator's own and an unsigned one go after the question.
    for (int row : {1, 0}) {
        prompter.clear();
        prompter.answerYes();
        list->setCurrentRow(row);
        list->tbDeleteClick();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行吗?")}) << row;
    }
    EXPECT_EQ(count("GSP_BHGYPBSSPB"), 3);
    // Unsigned may be stored as null or as an empty string, so both are looked for along with the
    // operator's own name.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_BHGYPBSSPB where FZR is null or FZR='' or FZR=:me",
                         {{"me", QStringLiteral("王五")}})
                  .toInt(),
              0);

    // Signed by another after the list was read: the signature as stored refuses, after the
    // question, and the row stays in the list as in the database.
    approval("");
    list->tbHZClick();
    ASSERT_EQ(list->rows().count(), 4);
    // The new row's position is searched for and not assumed; it is the only unsigned one left, as
    // the earlier one was deleted above.
    int open = -1;
    for (int r = 0; r < list->rows().count(); ++r)
        if (list->rows().value(r, "FZR").toString().isEmpty())
            open = r;
    ASSERT_GE(open, 0);
    // Changes the table while the list still holds the row as unsigned. The list therefore asks
    // first, and the signature is found when the stored row is looked at again.
    sql("update GSP_BHGYPBSSPB set FZR=:fzr where FZR is null or FZR=''", {{"fzr", QStringLiteral("赵六")}});
    prompter.clear();
    prompter.answerYes();
    list->setCurrentRow(open);
    list->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要删除当前行吗?"), QStringLiteral("该记录已签字，不能删除！")}));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(count("GSP_BHGYPBSSPB"), 4);
    // The refused row must stay visible: taking it out of the list would suggest a deletion that
    // did not happen.
    EXPECT_EQ(list->rows().count(), 4);
    // Deleted meanwhile by someone else: nothing to refuse, the row leaves the list.
    sql("update GSP_BHGYPBSSPB set FZR=:fzr where FZR=:other", {{"fzr", QStringLiteral("王五")}, {"other", QStringLiteral("赵六")}});
    // The list is read again after the row has become the operator's own, so its copy raises no
    // objection when the row is then deleted behind its back.
    list->tbHZClick();
    for (int r = 0; r < list->rows().count(); ++r)
        if (list->rows().value(r, "FZR").toString() == QStringLiteral("王五"))
            open = r;
    sql("delete from GSP_BHGYPBSSPB where FZR=:me", {{"me", QStringLiteral("王五")}});
    prompter.clear();
    prompter.answerYes();
    list->setCurrentRow(open);
    list->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行吗?")});
    // From 4 rows to 3: the row is gone from the table already, so the list drops it without a
    // further message.
    EXPECT_EQ(list->rows().count(), 3);
    list->close();
}

// ---- Handling, recall and retrieval ---------------------------------------------------------------

TEST_P(QualityRegistersTest, TheHandlingRecordCopiesTheCatalogueAndDatesEveryPickerToday)
{
    // A new row has all four of its dates set to the session day, the expiry YXQZ included.
    TFormGSP_BHGYPCLJL_Add w(nullptr, *dm, nullptr);
    shown(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("不合格药品处理记录－新增"));
    for (const char* c : {"YXQZ", "SCRQ", "GJRQ", "CLRQ"})
        EXPECT_EQ(w.picker(c)->date(), dm->SessionDate) << c;
    // The batch number and the quantity are typed before the medicine. The lookup leaves B7 alone,
    // since the catalogue has no batch, but replaces the 5 with 1.
    typeInto(w.control("SCPH"), "B7");
    typeInto(w.control("SL"), "5");
    typeInto(w.control("YPBM"), "Y001");
    // Some columns have different names on the two sides: BZGG of the catalogue fills CPBZ here
    // and GHSMC fills GHDW, while YPMC and YPGG come from MC and GG.
    for (const auto& [column, value] :
         QList<QPair<QString, QString>>{{"YPBM", "Y001"}, {"YPMC", "阿莫西林胶囊"}, {"YPGG", "0.25g"}, {"JXMC", "胶囊"},
                                        {"CDMC", "广州"}, {"SCCJ", "甲厂"}, {"TYMC", "阿莫西林"}, {"CPBZ", "24粒/盒"},
                                        {"PZWH", "国药准字H1"}, {"GHDW", "甲供货"}, {"JLDW", "盒"}, {"SCPH", "B7"}})
        EXPECT_EQ(w.edit(column)->text(), value) << column.toStdString();
    EXPECT_EQ(w.record().value("SL").toDouble(), 1) << "the medicine sets the quantity to 1";

    // The department is the row's: a row of a department the box does not list is saved.
    w.record().setValue("BMBM", QVariant());
    // The box shows 01 while the record has no department. The refusal below proves that the check
    // reads the record, and the value 99 passes although the box has no such entry.
    w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("01"));
    // Set back to zero so that the quantity check has something to refuse once the department is
    // mended.
    typeInto(w.control("SL"), "0");
    checksInOrder(w, {
        {QStringLiteral("请先选择[部门]！"), w.DBLookupComboboxEh_BM, [&] { w.record().setValue("BMBM", "99"); }},
        {QStringLiteral("[数量]不能为零！"), w.control("SL"), [&] { typeInto(w.control("SL"), "-2"); }},
    });
    EXPECT_EQ(db::scalar(conn(), "select SL from GSP_BHGYPCLJL").toDouble(), -2) << "a negative quantity is taken";
    EXPECT_EQ(db::scalar(conn(), "select BMBM from GSP_BHGYPCLJL").toString(), "99");
    EXPECT_EQ(db::scalar(conn(), "select CPBZ from GSP_BHGYPCLJL").toString(), QStringLiteral("24粒/盒"));
    prompter.answerYes();
    w.reject();
}

TEST_P(QualityRegistersTest, RecallAndRetrievalAreOneDesignOverTwoTables)
{
    // The two registers differ in the table, the word in their texts and the column for the
    // enterprise. The field other names the counterpart's column, which must be absent, and
    // required tells whether the enterprise has to be filled in.
    const struct {
        const RegisterDescription* d;
        const char* table;
        const char* enterprise;
        const char* other;
        const char* word;
        bool required;
    } members[] = {
        {&RecallRegister(), "GSP_YPZHJL", "ZHQY", "DWMC", "召回", true},
        {&RetrievalRegister(), "GSP_YPZHJL2", "DWMC", "ZHQY", "追回", false},
    };
    for (const auto& m : members) {
        const QString word = QString::fromUtf8(m.word);
        SCOPED_TRACE(m.table);
        EXPECT_EQ(m.d->caption, QStringLiteral("药品") + word + QStringLiteral("记录"));
        EXPECT_EQ(m.d->dateLabel, word + QStringLiteral("日期："));
        EXPECT_EQ(m.d->table.text(), m.table);
        // The code ties the parts together: the conditions are kept under GSP_ plus the code, and
        // the print format under the code alone.
        EXPECT_EQ(m.d->conditionCode, QStringLiteral("GSP_") + m.d->code);
        EXPECT_EQ(m.d->printShortName, m.d->code);
        EXPECT_EQ(m.d->control(m.other), nullptr);

        std::unique_ptr<TRegisterEditForm> w(m.d->makeEdit(nullptr, *dm, nullptr));
        shown(*w);
        EXPECT_EQ(w->windowTitle(), m.d->caption + QStringLiteral("－新增"));
        auto* accident = qobject_cast<QComboBox*>(w->control("SFZCYLSG"));
        ASSERT_NE(accident, nullptr);
        // A new row starts with 否, the first of two items. The box still takes free text, which is
        // used further down with 不详.
        EXPECT_EQ(accident->currentText(), QStringLiteral("否"));
        EXPECT_EQ(accident->count(), 2);
        EXPECT_EQ(accident->itemText(1), QStringLiteral("是"));
        EXPECT_EQ(w->picker("YXQZ")->date(), dm->SessionDate);
        EXPECT_EQ(w->picker("ZHRQ")->date(), dm->SessionDate);

        // A typed quantity gives way to the medicine's 1; one typed afterwards stays.
        typeInto(w->control("SL"), "9");
        typeInto(w->control("YPBM"), "Y001");
        EXPECT_EQ(w->record().value("SL").toDouble(), 1);
        EXPECT_EQ(w->edit("BZGG")->text(), QStringLiteral("24粒/盒"));
        EXPECT_EQ(w->edit("PZWH")->text(), QStringLiteral("国药准字H1"));
        typeInto(w->control("SL"), "4");
        EXPECT_EQ(w->record().value("SL").toDouble(), 4);

        // The picker button's code is searched exactly: Y001 is not a prefix of Y0011 here, so
        // no list of matches is offered.
        {
            // The first script answers the medicine picker with a code; the second has no action
            // and is there to count. Its zero runs show that the code went straight to one
            // medicine. Both end with this block, before the save is tried.
            testkit::PickerScript picker("TFormChoiceYP");
            picker.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y001"}; };
            testkit::PickerScript matches("TFormShowYP");
            prompter.clear();
            w->btChoice->click();
            EXPECT_EQ(picker.runs, 1);
            EXPECT_EQ(matches.runs, 0);
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
            EXPECT_EQ(w->record().value("YPBM").toString(), "Y001");
            EXPECT_EQ(w->edit("YPMC")->text(), QStringLiteral("阿莫西林胶囊"));
        }

        // The steps are put together per register: quantity, enterprise where it is required, then
        // reason. That makes three refusals for the recall and two for the retrieval.
        QList<Step> steps{{QStringLiteral("[") + word + QStringLiteral("数量]不能为零！"), w->control("SL"),
                           [&] { typeInto(w->control("SL"), "-1"); }}};
        if (m.required)
            steps.append({QStringLiteral("请先填写[") + word + QStringLiteral("企业]！"), w->control(m.enterprise),
                          [&] { typeInto(w->control(m.enterprise), QStringLiteral("某企业")); }});
        steps.append({QStringLiteral("请先填写[") + word + QStringLiteral("原因]！"), w->control("ZHYY"),
                      [&] { typeInto(w->control("ZHYY"), QStringLiteral("质量问题")); }});
        // The picker has just set the quantity to 1 again, so it is put back to zero to make the
        // first check refuse.
        typeInto(w->control("SL"), "0");
        // The sales date is a text column here, so a vague entry such as 上月初 is stored word for
        // word.
        typeInto(w->control("XSRQ"), QStringLiteral("上月初"));
        auto* box = qobject_cast<QComboBox*>(w->control("SFZCYLSG"));
        box->setEditText(QStringLiteral("不详"));
        checksInOrder(*w, steps);
        EXPECT_EQ(db::scalar(conn(), QString("select XSRQ from ") + m.table).toString(), QStringLiteral("上月初"));
        EXPECT_EQ(db::scalar(conn(), QString("select SFZCYLSG from ") + m.table).toString(), QStringLiteral("不详"));
        EXPECT_EQ(db::scalar(conn(), QString("select SL from ") + m.table).toDouble(), -1);
        // Never given an expiry, the row stores the date its picker started with.
        EXPECT_EQ(db::scalar(conn(), QString("select YXQZ from ") + m.table).toDateTime().date(), dm->SessionDate);
        // For the retrieval nothing was typed into the enterprise, and the save went through all
        // the same; the column reads back as empty text.
        EXPECT_EQ(db::scalar(conn(), QString("select ") + m.enterprise + " from " + m.table).toString(),
                  m.required ? QStringLiteral("某企业") : QString());
        w->reject();
    }
}

TEST_P(QualityRegistersTest, TheRecallChecksRunInTheirOrder)
{
    TFormGSP_YPZHJL_Add w(nullptr, *dm, nullptr);
    shown(w);
    // Only the department has to be emptied: the other eight columns checked below are still
    // without a value in a new row, since no medicine has been chosen.
    w.record().setValue("BMBM", QVariant());
    // YPBM is written into the record and not typed, because typing a code starts the lookup,
    // which could fill the columns whose checks come next. A single space is enough for BZGG, so
    // that check asks for any text and does not trim it.
    checksInOrder(w, {
        {QStringLiteral("请先选择[部门]！"), w.DBLookupComboboxEh_BM, [&] { w.record().setValue("BMBM", "01"); }},
        {QStringLiteral("请先填写[药品编码]！"), w.control("YPBM"), [&] { w.record().setValue("YPBM", "X"); }},
        {QStringLiteral("请先填写[药品名称]！"), w.control("YPMC"), [&] { typeInto(w.control("YPMC"), "a"); }},
        {QStringLiteral("请先填写[通用名称]！"), w.control("TYMC"), [&] { typeInto(w.control("TYMC"), "b"); }},
        {QStringLiteral("请先填写[包装规格]！"), w.control("BZGG"), [&] { typeInto(w.control("BZGG"), " "); }},
        {QStringLiteral("请先填写[批准文号]！"), w.control("PZWH"), [&] { typeInto(w.control("PZWH"), "c"); }},
        {QStringLiteral("[召回数量]不能为零！"), w.control("SL"), [&] { typeInto(w.control("SL"), "1"); }},
        {QStringLiteral("请先填写[召回企业]！"), w.control("ZHQY"), [&] { typeInto(w.control("ZHQY"), "d"); }},
        {QStringLiteral("请先填写[召回原因]！"), w.control("ZHYY"), [&] { typeInto(w.control("ZHYY"), "e"); }},
    });
    w.reject();
}

// ---- The collection -----------------------------------------------------------------------------

TEST_P(QualityRegistersTest, ACollectionReadingTakesItsTimeFromThePickersAndItsOwnColumns)
{
    // The areas offered come from earlier readings of the chosen department: two for 01 and one
    // for 02, in different wording so that a mix would show.
    sql("insert into GSP_WSDCJB (HouseCode, HouseName, DeviceName, RecordTime) values "
        "('01', '本店', '冷库', '2026-06-01 08:00:00'), ('01', '本店', '阴凉区', '2026-06-01 09:00:00'), "
        "('02', '二店', '常温库', '2026-06-01 07:00:00')");
    // E1 is the one who fits department 01 with the post 库管岗. E2 fails on the department and E3 on
    // the post, so the box shows whether both limits are applied.
    sql("insert into BM_YG (BM, MC, BMBM, GW, QY_FLAG) values ('E1', '甲管', '01', '库管岗', 'T'), "
        "('E2', '乙管', '02', '库管岗', 'T'), ('E3', '丙营', '01', '营业员', 'T')");
    dm->Settings.Limit_YG = true;
    dm->Settings.Limit_GW = true;
    // The second pass closes the two time pickers through the setting. The reading must then keep
    // the moment the window opened with.
    for (const bool locked : {false, true}) {
        dm->Settings.DenyChangeBillDate = locked;
        TFormGSP_WSDCJB_Add w(nullptr, *dm, nullptr);
        shown(w);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("温湿度采集记录－新增"));
        EXPECT_EQ(w.picker("RecordTime")->isEnabled(), !locked);
        EXPECT_EQ(w.timePicker("RecordTime")->isEnabled(), !locked);
        EXPECT_EQ(w.timePicker("RecordTime")->displayFormat(), "HH:mm");
        // The pickers are two views of one column, so together they must show the moment already
        // in the record. It is kept to be compared with the stored time in the locked pass.
        const QDateTime at = w.record().value("RecordTime").toDateTime();
        EXPECT_EQ(w.picker("RecordTime")->date(), at.date());
        EXPECT_EQ(w.timePicker("RecordTime")->time(), at.time());
        auto* area = qobject_cast<QComboBox*>(w.control("DeviceName"));
        auto* recorder = qobject_cast<QComboBox*>(w.control("Recorder"));
        auto* measure = qobject_cast<QComboBox*>(w.control("Measure"));
        auto items = [](QComboBox* b) {
            QStringList out;
            for (int i = 0; i < b->count(); ++i)
                out << b->itemText(i);
            return out.join(',');
        };
        EXPECT_EQ(items(area), QStringLiteral("冷库,阴凉区"));
        EXPECT_EQ(items(recorder), QStringLiteral("甲管"));
        EXPECT_EQ(items(measure), QStringLiteral("无,通风,排气,吸湿,降温,升温"));
        // Another department offers its own areas and store keepers; what the boxes show stays.
        area->setEditText(QStringLiteral("自填区"));
        w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("02"));
        // The lists are exchanged on the user's choice of a department; setCurrentIndex() does not
        // emit activated, so it is sent here.
        Q_EMIT w.DBLookupComboboxEh_BM->activated(w.DBLookupComboboxEh_BM->currentIndex());
        EXPECT_EQ(items(area), QStringLiteral("常温库"));
        EXPECT_EQ(items(recorder), QStringLiteral("乙管"));
        EXPECT_EQ(area->currentText(), QStringLiteral("自填区"));
        // Emptied again, or the check on 监控区域 below would already be satisfied and the steps would
        // be out of turn.
        area->setEditText(QString());
        if (!locked) {
            w.picker("RecordTime")->setDate(QDate(2026, 6, 1));
            w.timePicker("RecordTime")->setTime(QTime(6, 30));
        }
        w.DBLookupComboboxEh_BM->setCurrentIndex(-1);
        // Zero is a valid temperature and humidity: the checks ask whether something was entered,
        // not whether it differs from 0, unlike the quantities of the other registers.
        checksInOrder(w, {
            {QStringLiteral("请先选择[部门]！"), w.DBLookupComboboxEh_BM,
             [&] { w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("02")); }},
            {QStringLiteral("请先填写[监控区域]！"), area, [&] { area->setEditText(QStringLiteral("常温库")); }},
            {QStringLiteral("请先填写[温度]！"), w.control("Temperature"), [&] { typeInto(w.control("Temperature"), "0"); }},
            {QStringLiteral("请先填写[湿度]！"), w.control("Humid"), [&] { typeInto(w.control("Humid"), "0"); }},
            {QStringLiteral("请先填写[处理措施]！"), measure, [&] { measure->setEditText(QStringLiteral("通风")); }},
            {QStringLiteral("请先填写[记录员]！"), recorder, [&] { recorder->setEditText(QStringLiteral("乙管")); }},
        });
        {
        db::Query q(conn(), "select HouseCode, HouseName, Operator, RecordTime, AddTime, Temperature from GSP_WSDCJB "
                            "where ID=:id");
        // The row is fetched by the id the record received on saving, as the table also holds the
        // three seeded readings.
        q.bind("id", w.record().id()).exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "02");
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("二店"));
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("王五"));
        // The locked pass is compared down to the minute, which leaves the seconds open. In the
        // other pass the picked 06:30 is stored exactly, with no seconds left over from the
        // opening moment.
        const QDateTime stored = q.value(3).toDateTime();
        if (locked)
            EXPECT_EQ(stored.toString("yyyy-MM-dd hh:mm"), at.toString("yyyy-MM-dd hh:mm"));
        else
            EXPECT_EQ(stored, QDateTime(QDate(2026, 6, 1), QTime(6, 30)));
        EXPECT_TRUE(q.value(4).toDateTime().isValid());
        EXPECT_EQ(q.value(5).toDouble(), 0);
        }
        // Removes the reading so that the second pass starts from the same three rows as the
        // first. The query above ends with its block before this runs.
        sql("delete from GSP_WSDCJB where ID=:id", {{"id", w.record().id()}});
    }
}

TEST_P(QualityRegistersTest, TheCollectionListsReadingsBySampleTime)
{
    // The readings go in out of order, at 18, 6 and 12 o'clock. X is kept out by the department
    // and Z by the period, which ends with the session day, leaving A, B and C in the order of
    // their time.
    sql("insert into GSP_WSDCJB (HouseCode, HouseName, DeviceName, RecordTime) values "
        "('01', '本店', 'C', '2026-06-01 18:00:00'), ('01', '本店', 'A', '2026-06-01 06:00:00'), "
        "('01', '本店', 'B', '2026-06-01 12:00:00'), ('02', '二店', 'X', '2026-06-01 07:00:00'), "
        "('01', '本店', 'Z', '2026-06-02 07:00:00')");
    testkit::ChildTabs tabs(*dm);
    auto* list = new TFormGSP_WSDCJB_List(nullptr, *dm);
    shown(*list);
    EXPECT_FALSE(list->tbTJ->isVisible());
    EXPECT_EQ(list->tbEdit->text(), QStringLiteral("编辑[&E]"));
    list->DBLookupComboboxEh_BM->setCurrentIndex(list->DBLookupComboboxEh_BM->findData("01"));
    list->tbHZClick();
    QStringList areas;
    for (int r = 0; r < list->rows().count(); ++r)
        areas << list->rows().value(r, "DeviceName").toString();
    EXPECT_EQ(areas.join(','), "A,B,C");
    list->close();
}

// After 新增 the list stands on its last row, the latest sample of the period: a new reading dated
// earlier than the others is not where the cursor lands.
TEST_P(QualityRegistersTest, AfterAddTheCursorStandsOnTheLatestSample)
{
    // The samples stand at 0, 12 and 18 o'clock, so the reading added below at 06:30 belongs
    // between the first two and not at the end.
    sql("insert into GSP_WSDCJB (HouseCode, HouseName, DeviceName, RecordTime) values "
        "('01', '本店', 'M', '2026-06-01 00:00:00'), ('01', '本店', 'A', '2026-06-01 12:00:00'), "
        "('01', '本店', 'B', '2026-06-01 18:00:00')");
    testkit::ChildTabs tabs(*dm);
    auto* list = new TFormGSP_WSDCJB_List(nullptr, *dm);
    shown(*list);
    list->DBLookupComboboxEh_BM->setCurrentIndex(list->DBLookupComboboxEh_BM->findData("01"));
    // Runs while tbAddClick() has the window open: it fills in the reading, saves it and closes
    // the window, after which the list reads its rows again.
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormGSP_WSDCJB_Add*>(m);
        ASSERT_NE(w, nullptr);
        w->picker("RecordTime")->setDate(QDate(2026, 6, 1));
        w->timePicker("RecordTime")->setTime(QTime(6, 30));
        qobject_cast<QComboBox*>(w->control("DeviceName"))->setEditText("C");
        typeInto(w->control("Temperature"), "20");
        typeInto(w->control("Humid"), "50");
        qobject_cast<QComboBox*>(w->control("Measure"))->setEditText(QStringLiteral("无"));
        qobject_cast<QComboBox*>(w->control("Recorder"))->setEditText(QStringLiteral("甲管"));
        w->btSave->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        // Set after the prompts were compared, in case closing the window asks something.
        prompter.answerYes();
        w->reject();
    });
    list->tbAddClick();
    ASSERT_EQ(list->rows().count(), 4);
    EXPECT_EQ(list->rows().value(1, "DeviceName").toString(), "C") << "the new reading is the second";
    // Row 3 is B, sampled at 18 o'clock. Someone looking for the new reading has to go to row 1,
    // so its position must not be taken from the cursor.
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(list->rows().value(list->currentRow(), "DeviceName").toString(), "B");
    // The sample time shows its seconds, at midnight too.
    const int time = list->rows().columnIndex("RecordTime");
    EXPECT_EQ(list->DBGridEh1->cellText(list->DBGridEh1->model()->index(0, time)), "2026-06-01 00:00:00");
    EXPECT_EQ(list->DBGridEh1->cellText(list->DBGridEh1->model()->index(1, time)), "2026-06-01 06:30:00");
    list->close();
}

TEST_P(QualityRegistersTest, EveryNewRegisterRegistersItsTwoWindows)
{
    RegisterGspRegisterWindows();
    // The guard takes the windows out of the global registry when the test ends, including when an
    // assertion in the loop returns early.
    const auto unregister = qScopeGuard([] { registerwindows::UnregisterGspRegisterWindows(); });
    const struct {
        const char* code;
        const char* listClass;
    } windows[] = {{"BHGYPBSSPB", "gsp::TFormGSP_BHGYPBSSPB_List"},
                   {"BHGYPCLJL", "gsp::TFormGSP_BHGYPCLJL_List"},
                   {"YPZHJL", "gsp::TFormGSP_YPZHJL_List"},
                   {"YPZHJL2", "gsp::TFormGSP_YPZHJL2_List"},
                   {"WSDCJB", "gsp::TFormGSP_WSDCJB_List"}};
    for (const auto& w : windows) {
        EXPECT_TRUE(WindowRegistry::Has(QString("TFormGSP_") + w.code + "_List")) << w.code;
        EXPECT_TRUE(WindowRegistry::Has(QString("TFormGSP_") + w.code + "_Add")) << w.code;
        testkit::ChildTabs tabs(*dm);
        QWidget* list = WindowRegistry::Create(QString("TFormGSP_") + w.code + "_List", nullptr, {});
        // Creating the window by name is the step that shows the registered factory works. An
        // assertion is needed because the pointer is used right after it.
        ASSERT_NE(list, nullptr) << w.code;
        // The class name reported by Qt includes the namespace, which is why the expected names
        // carry gsp:: while the registry's names do not.
        EXPECT_STREQ(list->metaObject()->className(), w.listClass);
        list->close();
    }
}

// Runs the cases defined above once for each parameter; without it they would be compiled but not
// run.
INSTANTIATE_BOTH_KINDS(QualityRegistersTest);

}  // namespace
