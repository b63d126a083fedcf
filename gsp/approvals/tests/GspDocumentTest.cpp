// The numbered-document frame over a test-only description of the maintenance plan's tables: the
// GUI-free document (new, save, approval claims, lines, stock entry) on both kinds, and its edit
// window and the list's document delete driven offscreen.
#include "GspDocumentForm.h"
#include "RegisterForms.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace gsp;

// Built on the first call and then shared: documents and windows in these tests all get a
// reference to the same object, which lives until the program ends.
const GspDocumentDescription& Plan()
{
    static const GspDocumentDescription d = [] {
        GspDocumentDescription p;
        p.kind = QStringLiteral("YHJH");
        p.editCaption = QStringLiteral("药品养护计划");
        p.editName = QStringLiteral("FormGSP_YHJH_Add");
        p.header = "GSP_YHJH_ZB";
        p.lines = "GSP_YHJH_MX";
        p.printShortName = QStringLiteral("YPYHJH");
        p.explanationColumn = "JHSM";
        p.explanationLabel = QStringLiteral("计划说明：");
        // YPBM alone has the fourth value set. It is the column where a code is typed, and the
        // window tests expect it to turn read-only with the approval.
        p.columns = {{"YPBM", QStringLiteral("药品编码"), 12, true}, {"YPMC", QStringLiteral("药品名称"), 16},
                     {"SCPH", QStringLiteral("生产批号"), 10}, {"YXQZ", QStringLiteral("有效期至"), 10}};
        using N = db::Name;
        // Each pair names the document line's column first and the stock row's column second, so
        // the medicine's MC lands in YPMC and its GG in YPGG.
        p.stockCopy = {{N("YPBM"), N("YPBM")}, {N("YPMC"), N("MC")},   {N("TYMC"), N("TYMC")},
                       {N("YPGG"), N("GG")},   {N("SCCJ"), N("SCCJ")}, {N("PZWH"), N("PZWH")},
                       {N("SCPH"), N("SCPH")}, {N("YXQZ"), N("YXQZ")}};
        return p;
    }();
    return d;
}

class GspDocumentTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // A new document takes its department and maker from these values: BMBM becomes "01" and
        // ZDR 张三. Tests that save under another date show that RQ comes from the argument instead.
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorDept = "01";
        dm->OperatorName = QStringLiteral("张三");
        dm->MachineCode = "10";
        // 01 is the operator's own department and 02 the one changed to. No 99 exists, which a
        // later test uses for a stored department the lookup lacks.
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('02', '二店', '*', 0, '自营', 'T')");
        // Each row serves a search case: Y001 and Y002 share the pinyin AMX, Y003 is disabled by
        // QY_FLAG, Y004 is hidden by BJ '*', and Y005 carries % and _ as plain characters.
        // Changing a code or a flag here shifts the expected matches below.
        sql("insert into BM_YP (BM, MC, QY_FLAG, LB, TM, JP, GG, SCCJ, TYMC, PZWH, BJ) values "
            "('Y001', '阿莫西林胶囊', 'T', '01', '6901', 'AMXLJN', '0.25g', '甲厂', '阿莫西林', '国药准字H100', null), "
            "('Y002', '阿莫西林片', 'T', '01', '6903', 'AMXLP', '0.5g', '乙厂', '阿莫西林', '国药准字H200', null), "
            "('Y003', '停用药', 'F', '01', '6904', 'AMXTY', '1g', '丙厂', '停用', '国药准字H300', null), "
            "('Y004', '阿莫隐藏', 'T', '01', '6905', 'AMXYC', '1g', '丁厂', '隐藏', '国药准字H400', '*'), "
            "('Y005', '百分_药', 'T', '01', '6906', 'B%_', '1g', '戊厂', '百分', '国药准字H500', null)");
        // Y001: two batches in 01 and an empty one; one batch in 02.
        sql("insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YXQZ) values "
            "('01', '01', 'Y001', 'B2', 'R2', 5, 5, '2027-06-01 00:00:00'), "
            "('01', '01', 'Y001', 'B1', 'R1', 3, 3, '2027-01-01 00:00:00'), "
            "('01', '01', 'Y001', 'B0', 'R0', 0, 0, '2026-12-01 00:00:00'), "
            "('02', '02', 'Y002', 'C1', 'S1', 4, 4, '2027-03-01 00:00:00')");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    int count(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        return db::scalar(conn(), statement, params).toInt();
    }
    // The column name is joined into the statement because a parameter cannot stand for an
    // identifier; the number is bound. A NULL comes back as an empty string, which the
    // refused-approval test relies on for SHR.
    QString stored(const QString& column, const QString& number)
    {
        return db::scalar(conn(), "select " + column + " from GSP_YHJH_ZB where ID=:id", {{"id", number}}).toString();
    }
    // A stored plan of one line, approved or not.
    QString storedPlan(bool approved)
    {
        // The document object ends with this function, so a test meets the plan only as stored
        // rows and has to load it.
        GspDocument doc(*dm, Plan());
        const QString number = doc.OfferNumber();
        doc.Load(number);
        doc.lines().setValue(0, "YPBM", "Y001");
        doc.Save(dm->SessionDate);
        if (approved) {
            // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_EQ(doc.SetApproval(true, dm->OperatorName), QString());
        }
        return number;
    }
    // The navigator's action of the name, triggered.
    static void navigate(TGspDocumentForm& w, const char* action)
    {
        // Actions are found by object name, so renaming one in the navigator ends here with a null
        // pointer. The assertion leaves just this helper and the test goes on without the click.
        QAction* a = w.DBNavigator1->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    static QStringList lineCodes(GspDocument& doc)
    {
        QStringList codes;
        for (int r = 0; r < doc.lines().count(); ++r)
            codes << doc.lines().value(r, "YPBM").toString();
        return codes;
    }
    static void shown(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

TEST_P(GspDocumentTest, ANewDocumentIsSavedWholeWithNumberedLinesAndItsNumberDrawn)
{
    // The usual order for a new document: ask for a number, load it, find nothing stored, and so
    // start a fresh one under that number.
    GspDocument doc(*dm, Plan());
    const QString number = doc.OfferNumber();
    doc.Load(number);
    ASSERT_TRUE(doc.isNew());
    EXPECT_EQ(doc.value("ID").toString(), number);
    EXPECT_EQ(doc.value("BMBM").toString(), "01");
    EXPECT_EQ(doc.value("ZDR").toString(), QStringLiteral("张三"));
    EXPECT_EQ(doc.value("SH").toString(), "F");
    ASSERT_EQ(doc.lines().count(), 1);
    // A new document counts as pending before anything is typed, because its header has not been
    // stored.
    EXPECT_TRUE(doc.HasPendingUpdates());

    doc.lines().setValue(0, "YPBM", "Y001");
    // AppendLine returns the index of the line it added, so the code can be set on it directly.
    doc.lines().setValue(doc.AppendLine(), "YPBM", "Y002");
    doc.lines().setValue(doc.AppendLine(), "YPBM", "Y005");
    // Taking out the middle line leaves a gap in the numbering. Y005, the third line entered, must
    // be stored with XH 2, which shows that saving numbers the lines anew.
    ASSERT_TRUE(doc.RemoveLine(1));
    // A day other than the session date of 1 June, so the check on RQ can tell the argument from
    // the default.
    doc.Save(QDate(2026, 5, 30));
    EXPECT_FALSE(doc.isNew());
    EXPECT_FALSE(doc.HasPendingUpdates());
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select RQ from GSP_YHJH_ZB where ID=:id", {{"id", number}})).date(),
              QDate(2026, 5, 30));
    RowSet lines(conn());
    lines.Open("select XH, YPBM from GSP_YHJH_MX where ID=:id order by XH", {{"id", number}});
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.value(0, "XH").toInt(), 1);
    EXPECT_EQ(lines.value(1, "XH").toInt(), 2);
    EXPECT_EQ(lines.value(1, "YPBM").toString(), "Y005");
    // The counter moved: the next offer is another number.
    EXPECT_NE(doc.OfferNumber(), number);

    // Loaded again it is the stored one, lines in XH order.
    GspDocument again(*dm, Plan());
    // A second object reads the database, so nothing the first one still holds in memory can
    // satisfy the checks.
    again.Load(number);
    EXPECT_FALSE(again.isNew());
    EXPECT_EQ(again.lines().count(), 2);
}

TEST_P(GspDocumentTest, AFailedSaveWritesNothingAndKeepsEveryEntry)
{
    GspDocument doc(*dm, Plan());
    const QString number = doc.OfferNumber();
    doc.Load(number);
    doc.lines().setValue(0, "YPBM", "Y001");
    doc.lines().setValue(doc.AppendLine(), "YPBM", "Y002");
    // A name longer than its column refuses the whole save.
    doc.lines().setValue(1, "YPMC", QString(60, u'药'));
    // The header and the first line are valid and only the second line is refused. Zero rows in
    // both tables therefore mean that the save stands or falls as a whole.
    EXPECT_THROW(doc.Save(dm->SessionDate), db::DbError);
    EXPECT_EQ(count("select count(*) from GSP_YHJH_ZB"), 0);
    EXPECT_EQ(count("select count(*) from GSP_YHJH_MX"), 0);
    // Staying new matters for the retry: the same object, with the same number, must still insert
    // its header on the next Save.
    EXPECT_TRUE(doc.isNew());
    EXPECT_EQ(doc.lines().count(), 2);
    doc.lines().setValue(1, "YPMC", QStringLiteral("阿莫西林片"));
    doc.Save(dm->SessionDate);
    EXPECT_EQ(count("select count(*) from GSP_YHJH_MX where ID=:id", {{"id", number}}), 2);
}

TEST_P(GspDocumentTest, TheChecksNameTheDepartmentThenTheLines)
{
    GspDocument doc(*dm, Plan());
    doc.Load(doc.OfferNumber());
    // The checks return the message to show, and an empty string means passed.
    EXPECT_EQ(doc.CheckHeader(), QString());
    doc.setValue("BMBM", QString());
    EXPECT_EQ(doc.CheckHeader(), QStringLiteral("请先选择[部门]！"));
    // The one line still has no code and passes all the same: this check asks whether there is a
    // line, not what it holds.
    EXPECT_EQ(doc.CheckLines(), QString());
    doc.RemoveLine(0);
    EXPECT_EQ(doc.CheckLines(), QStringLiteral("还没有填写药品明细呢！"));
}

TEST_P(GspDocumentTest, ApprovalIsAClaimOnTheStoredFlagAndLocksTheLines)
{
    const QString number = storedPlan(false);
    // Two objects stand for two users. Both load before either acts, so b goes on holding the
    // unapproved state after a has approved.
    GspDocument a(*dm, Plan());
    GspDocument b(*dm, Plan());
    a.Load(number);
    b.Load(number);
    // Success is an empty string; a refusal is the reason as text. The claim compares with the
    // stored flag, not with what the object remembers.
    EXPECT_EQ(a.SetApproval(true, QStringLiteral("张三")), QString());
    EXPECT_TRUE(a.approved());
    EXPECT_EQ(stored("SH", number), "T");
    EXPECT_EQ(stored("SHR", number), QStringLiteral("张三"));
    // b still shows it unapproved: its claim finds nothing to change, and writes nothing.
    EXPECT_EQ(b.SetApproval(true, QStringLiteral("李四")), QStringLiteral("单据已被其他用户修改或删除。"));
    EXPECT_EQ(stored("SHR", number), QStringLiteral("张三"));
    EXPECT_FALSE(b.approved());

    // Approved: no line comes or goes, nothing counts as pending.
    EXPECT_EQ(a.AppendLine(), -1);
    // Refusals differ by return type: -1 from AppendLine and AddYP, false here. A caller must not
    // use the -1 as a line index.
    EXPECT_FALSE(a.RemoveLine(0));
    EXPECT_EQ(a.AddYP("Y001", 0), -1);
    EXPECT_EQ(a.lines().count(), 1);
    EXPECT_FALSE(a.HasPendingUpdates());

    // Taking the approval back is a claim too. The first call finds T and sets F; the second finds
    // F already there, changes no row and is refused.
    EXPECT_EQ(a.SetApproval(false, QStringLiteral("张三")), QString());
    EXPECT_EQ(stored("SH", number), "F");
    EXPECT_EQ(a.SetApproval(false, QStringLiteral("张三")), QStringLiteral("单据已被其他用户修改或删除。"));
    // A deleted document is lost to the claim as well.
    sql("delete from GSP_YHJH_ZB");
    EXPECT_EQ(a.SetApproval(true, QStringLiteral("张三")), QStringLiteral("单据已被其他用户修改或删除。"));
    // Every approved spelling counts.
    for (const char* flag : {"T", "t", "Y", "y"})
        EXPECT_TRUE(IsApprovedFlag(QString::fromLatin1(flag))) << flag;
    // An empty flag and N count as unapproved, like F in either case. The window test below stores
    // a small "y" to take another approved spelling through the form.
    for (const char* flag : {"F", "", "N", "f"})
        EXPECT_FALSE(IsApprovedFlag(QString::fromLatin1(flag))) << flag;
}

TEST_P(GspDocumentTest, ADepartmentChangeEmptiesTheLines)
{
    GspDocument doc(*dm, Plan());
    doc.Load(doc.OfferNumber());
    // Batch B1 fills the empty first line and B2 is appended, which gives the two lines the
    // department change has to remove.
    doc.AddYP("Y001", 0);
    ASSERT_EQ(doc.lines().count(), 2);
    doc.ChangeDepartment("02", QStringLiteral("二店"));
    // None is left, not even the single empty line a new document starts with, so whoever enters
    // lines next has to append.
    EXPECT_EQ(doc.lines().count(), 0);
    EXPECT_EQ(doc.value("BMBM").toString(), "02");
    EXPECT_EQ(doc.value("BMMC").toString(), QStringLiteral("二店"));
}

TEST_P(GspDocumentTest, StockEntryFillsTheEmptyLineThenAppendsOnePerBatch)
{
    GspDocument doc(*dm, Plan());
    doc.Load(doc.OfferNumber());
    // Two batches with stock (the empty one is left out), by expiry.
    EXPECT_EQ(doc.AddYP("Y001", 0), 2);
    ASSERT_EQ(doc.lines().count(), 2);
    // B2 was inserted before B1 in the stock table, so B1 coming first is due to its expiry in
    // January 2027 against June.
    EXPECT_EQ(doc.lines().value(0, "SCPH").toString(), "B1");
    EXPECT_EQ(doc.lines().value(1, "SCPH").toString(), "B2");
    EXPECT_EQ(doc.lines().value(1, "YPMC").toString(), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(doc.lines().value(1, "PZWH").toString(), QStringLiteral("国药准字H100"));
    EXPECT_EQ(doc.lines().value(1, "XH").toInt(), 2);
    // Another department's stock is not this document's.
    EXPECT_EQ(doc.AddYP("Y002", 1), 0);
    EXPECT_EQ(doc.lines().count(), 2);
}

TEST_P(GspDocumentTest, TypedTextFindsTheDepartmentsEnabledMedicinesWithTheirStock)
{
    GspDocument doc(*dm, Plan());
    doc.Load(doc.OfferNumber());
    const struct {
        const char* name;
        const char* text;
        bool seeAll;
        QStringList codes;
    } cases[] = {
        {"barcode exactly", "6903", false, {"Y002"}},
        {"code exactly", "Y001", false, {"Y001"}},
        {"a part of a code is no match", "Y00", false, {}},
        {"pinyin contained, disabled and hidden left out", "AMX", false, {"Y001", "Y002"}},
        {"hidden offered to who sees all", "AMX", true, {"Y001", "Y002", "Y004"}},
        {"approval number contained", "H20", false, {"Y002"}},
        {"wildcards are plain characters", "%", false, {"Y005"}},
        {"an underscore too", "_", false, {"Y005"}},
        {"a quote is text", "' or '1'='1", false, {}},
    };
    // "6903" equals the barcode of Y002, "H20" is found inside 国药准字H200, and "%" inside the pinyin
    // B%_ of Y005. Y002 is offered although department 01 has none of it: the search does not ask
    // for stock, and AddYP finds that out later.
    for (const auto& c : cases) {
        RowSet matches(conn());
        doc.FindStockDrugs(QString::fromUtf8(c.text), c.seeAll, matches);
        QStringList codes;
        for (int r = 0; r < matches.count(); ++r)
            codes << matches.value(r, "BM").toString();
        // Compares the order as well: matches come sorted by code here, and the chooser test
        // counts on Y001 being the first row.
        EXPECT_EQ(codes, c.codes) << c.name;
    }
    RowSet matches(conn());
    doc.FindStockDrugs("Y001", false, matches);
    ASSERT_EQ(matches.count(), 1);
    // The stock is the sum over the department's batches: 5 + 3 + 0 = 8 for Y001 in 01.
    EXPECT_DOUBLE_EQ(matches.value(0, "SL").toDouble(), 8);
}

// ---- The window ----

TEST_P(GspDocumentTest, TheWindowFollowsTheApprovalState)
{
    const QString number = storedPlan(true);
    const struct {
        const char* name;
        bool approved;
    } states[] = {{"approved", true}, {"unapproved", false}};
    for (const auto& s : states) {
        // The plan was stored approved; each round sets the flag directly, so the window meets it
        // on loading and not through its own buttons.
        db::exec(conn(), "update GSP_YHJH_ZB set SH=:sh where ID=:id", {{"sh", s.approved ? "y" : "F"}, {"id", number}});
        TGspDocumentForm w(nullptr, *dm, Plan(), nullptr);
        shown(w);
        w.Edit_ID->setText(number);
        // Setting the text does not move the focus, so the handler that loads the document on
        // leaving the field is called by hand.
        w.Edit_IDExit();
        ASSERT_TRUE(w.document().isOpen()) << s.name;
        // The panel shows for a new document, as the next test checks, and is hidden for a stored
        // one whether approved or not.
        EXPECT_FALSE(w.Panel_Limit->isVisible()) << s.name;
        EXPECT_EQ(w.btOK->isEnabled(), !s.approved) << s.name;
        EXPECT_EQ(w.btSave->isEnabled(), !s.approved) << s.name;
        EXPECT_EQ(w.btNotOK->isEnabled(), s.approved) << s.name;
        EXPECT_EQ(w.DBLookupComboboxEh_BM->isEnabled(), !s.approved) << s.name;
        EXPECT_EQ(w.DateTimePicker1->isEnabled(), !s.approved) << s.name;
        EXPECT_EQ(w.Edit_SM->isEnabled(), !s.approved) << s.name;
        EXPECT_TRUE(w.Edit_ID->isEnabled()) << s.name;
        EXPECT_TRUE(w.btPrint->isEnabled()) << s.name;
        for (const GridColumn& g : w.DBGridEh1->columns())
            if (g.field == "YPBM") {
                EXPECT_EQ(g.readOnly, s.approved) << s.name;
            }
        // Insert never adds a line; approved, nothing asks at closing.
        w.DBGridEh1->view()->setFocus();
        QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Insert);
        // Ctrl+Delete leaves the line in place in both states, so the expected count is 1 even
        // where lines may be changed. Deleting goes through the navigator.
        QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(w.document().lines().count(), 1) << s.name;
        if (s.approved) {
            // Nor does the navigator add or delete one while approved.
            navigate(w, "navInsert");
            // Makes the line current, so that the delete after it has a target and is refused for
            // the approval, not for want of a row.
            navigate(w, "navFirst");
            navigate(w, "navDelete");
            EXPECT_EQ(w.document().lines().count(), 1) << s.name;
            EXPECT_EQ(count("select count(*) from GSP_YHJH_MX where ID=:id", {{"id", number}}), 1) << s.name;
        }
        prompter.clear();
        // Loading a document and pressing keys without effect leaves nothing pending, so the
        // unapproved one closes without a question as well.
        w.btExit->click();
        EXPECT_TRUE(prompter.texts().isEmpty()) << s.name;
        EXPECT_FALSE(w.isVisible()) << s.name;
    }
}

TEST_P(GspDocumentTest, AFailingSilentSaveStopsTheApproval)
{
    TGspDocumentForm w(nullptr, *dm, Plan(), nullptr);
    shown(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("药品养护计划－新增"));
    EXPECT_TRUE(w.Panel_Limit->isVisible());
    // Without a number to open, the window starts a new document and shows the number offered; the
    // rows stored later are looked up by it.
    const QString number = w.Edit_ID->text();
    // No medicine line: the save refuses, so nothing is approved.
    w.document().RemoveLine(0);
    // Approving saves first. The message shown is the one from the line check, and the button
    // stays enabled for another try.
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("还没有填写药品明细呢！")});
    EXPECT_EQ(count("select count(*) from GSP_YHJH_ZB"), 0);
    EXPECT_TRUE(w.btOK->isEnabled());

    prompter.clear();
    w.document().lines().setValue(w.document().AppendLine(), "YPBM", "Y001");
    w.btOK->click();
    // One message only: the save before the approval does not announce itself the way the save
    // button does.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_EQ(stored("SH", number), "T");
    EXPECT_EQ(stored("SHR", number), QStringLiteral("张三"));
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());

    // Another window unapproved it meanwhile: this one's unapproval is refused with the reason.
    sql("update GSP_YHJH_ZB set SH='F'");
    prompter.clear();
    w.btNotOK->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("取消审核失败！"))) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("单据已被其他用户修改或删除。")));
    // A refused claim leaves the window as it was. It still treats the document as approved,
    // although the stored flag is F by now.
    EXPECT_TRUE(w.btNotOK->isEnabled());
}

TEST_P(GspDocumentTest, ASaveTheDatabaseOrTheDepartmentBoxRefusesStopsTheApproval)
{
    const struct {
        const char* name;
        const char* storedDepartment;  // one the lookup lacks shows a blank box
        // Runs on the open window after loading, so a spoilt value is an unsaved entry that the
        // approval's own save has to deal with.
        std::function<void(TGspDocumentForm&)> spoil;
        QString told;  // how the only message begins
    } cases[] = {
        {"a header value too long for its column", "01",
         [](TGspDocumentForm& w) { w.document().setValue("JHSM", QString(300, u'说')); }, QStringLiteral("保存失败！")},
        {"a stored department the lookup lacks", "99", [](TGspDocumentForm&) {}, QStringLiteral("请先选择[部门]！")},
    };
    for (const auto& c : cases) {
        const QString number = storedPlan(false);
        // Needs no condition on the number: both tables are emptied at the end of each round, so
        // the plan just stored is the only one.
        db::exec(conn(), "update GSP_YHJH_ZB set BMBM=:bm", {{"bm", QString::fromLatin1(c.storedDepartment)}});
        TGspDocumentForm w(nullptr, *dm, Plan(), nullptr);
        shown(w);
        w.Edit_ID->setText(number);
        w.Edit_IDExit();
        ASSERT_TRUE(w.document().isOpen()) << c.name;
        c.spoil(w);
        prompter.clear();
        w.btOK->click();
        ASSERT_EQ(prompter.count(), 1) << c.name << " " << prompter.texts().join("|").toStdString();
        // The two cases stop at different points: 300 characters pass the checks and are refused
        // by the database, while the blank department box is refused before anything is written.
        // Only the beginning is compared, as more text may follow.
        EXPECT_TRUE(prompter.last().text.startsWith(c.told)) << c.name << " " << prompter.last().text.toStdString();
        // No claim ran: the stored document is unapproved and without approver.
        EXPECT_EQ(stored("SH", number), "F") << c.name;
        // SetApproval writes flag and approver, so an SHR still empty confirms that it was not
        // reached.
        EXPECT_EQ(stored("SHR", number), QString()) << c.name;
        EXPECT_TRUE(w.btOK->isEnabled()) << c.name;
        EXPECT_FALSE(w.btNotOK->isEnabled()) << c.name;
        w.close();
        // Clears both tables for the next round, whose update reaches every stored header.
        sql("delete from GSP_YHJH_MX");
        sql("delete from GSP_YHJH_ZB");
    }
}

TEST_P(GspDocumentTest, TheNavigatorAddsAndDeletesLinesAfterADepartmentChangeEmptiedThem)
{
    TGspDocumentForm w(nullptr, *dm, Plan(), nullptr);
    shown(w);
    const QString number = w.Edit_ID->text();
    // A new document names the operator's department.
    EXPECT_EQ(w.document().value("BMMC").toString(), QStringLiteral("本店"));
    EXPECT_EQ(w.Edit_BMMC->text(), QStringLiteral("本店"));
    // The window's AddYP takes no line index here, unlike the document's: 3 enters quietly, while
    // 1 tells the user when the department has no stock, as the closing test shows.
    w.AddYP("Y001", 3);
    ASSERT_EQ(w.document().lines().count(), 2);
    QComboBox* box = w.DBLookupComboboxEh_BM;
    // The department held, chosen again, is no change.
    const int same = box->findData("01");
    box->setCurrentIndex(same);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the test has to send
    // it itself.
    Q_EMIT box->activated(same);
    // Choosing the same department must not count as a change, since a change would throw away the
    // lines entered.
    EXPECT_EQ(w.document().lines().count(), 2);
    const int other = box->findData("02");
    box->setCurrentIndex(other);
    Q_EMIT box->activated(other);
    EXPECT_EQ(w.document().lines().count(), 0);
    EXPECT_EQ(w.Edit_BMMC->text(), QStringLiteral("二店"));

    // Emptied, lines come by the navigator: each new one numbered on, the code cell current.
    navigate(w, "navInsert");
    navigate(w, "navInsert");
    navigate(w, "navInsert");
    ASSERT_EQ(w.document().lines().count(), 3);
    EXPECT_EQ(w.document().lines().value(2, "XH").toInt(), 3);
    EXPECT_EQ(w.DBGridEh1->view()->currentIndex().row(), 2);
    // The cell's column is looked up in the line set by field name, so the check holds if columns
    // are reordered.
    EXPECT_EQ(w.DBGridEh1->view()->currentIndex().column(), w.document().lines().columnIndex("YPBM"));
    for (int r = 0; r < 3; ++r)
        w.document().lines().setValue(r, "YPBM", QStringLiteral("Y00%1").arg(r + 1));
    // The line deleted is the current one, without a question.
    navigate(w, "navFirst");
    // First and then next puts the current row on index 1, so it is Y002 that goes and Y001 and
    // Y003 that stay.
    navigate(w, "navNext");
    prompter.clear();
    navigate(w, "navDelete");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(lineCodes(w.document()), (QStringList{"Y001", "Y003"}));
    navigate(w, "navLast");
    // Two lines are left, so the last is row 1 and the step back ends on row 0.
    EXPECT_EQ(w.DBGridEh1->view()->currentIndex().row(), 1);
    navigate(w, "navPrior");
    EXPECT_EQ(w.DBGridEh1->view()->currentIndex().row(), 0);

    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(stored("BMBM", number), "02");
    EXPECT_EQ(stored("BMMC", number), QStringLiteral("二店"));
    RowSet lines(conn());
    lines.Open("select XH, YPBM from GSP_YHJH_MX where ID=:id order by XH", {{"id", number}});
    ASSERT_EQ(lines.count(), 2);
    // Y003 was numbered 3 when added and is stored as 2, so a deletion by the navigator closes the
    // gap just as RemoveLine does.
    EXPECT_EQ(lines.value(1, "XH").toInt(), 2);
    EXPECT_EQ(lines.value(1, "YPBM").toString(), "Y003");
}

TEST_P(GspDocumentTest, TheWindowAsksAtClosingOnlyWithPendingChangesAndEmptiesLinesOnADepartmentChange)
{
    TGspDocumentForm w(nullptr, *dm, Plan(), nullptr);
    shown(w);
    w.AddYP("Y001", 3);
    ASSERT_EQ(w.document().lines().count(), 2);
    w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("02"));
    // Calls the change handler directly after setting the index; the navigator test takes the way
    // through the box's signal.
    w.DBLookupComboboxEh_BMKeyValueChanged();
    EXPECT_EQ(w.document().lines().count(), 0);
    EXPECT_EQ(w.Edit_BMMC->text(), QStringLiteral("二店"));
    // Nothing in 02's stock: told, except in generation.
    EXPECT_FALSE(w.AddYP("Y001", 3));
    EXPECT_TRUE(prompter.texts().isEmpty());
    // Both calls return false for nothing entered; only this one speaks.
    EXPECT_FALSE(w.AddYP("Y001", 1));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该药品在库存中不存在！")});

    prompter.clear();
    // Prepares the answer to the closing question. Escape then asks, and no keeps the window open
    // with its entries.
    prompter.answerNo();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
    EXPECT_TRUE(w.isVisible());
    // The department change left no line, and the save refuses a document without one, so a line
    // is appended first.
    w.document().lines().setValue(w.document().AppendLine(), "YPBM", "Y002");
    w.btSave->click();
    // Drops the success message of the save, so that anything seen afterwards comes from closing.
    prompter.clear();
    w.btExit->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_FALSE(w.isVisible());
}

TEST_P(GspDocumentTest, ATypedCodeFillsTheLineFromTheDepartmentsStock)
{
    // Answers in place of the medicine chooser of that name for as long as this object lives. Row
    // 0 picks the first of the matches.
    testkit::PickerScript chooser("TFormShowYP");
    chooser.result = {{"Row", 0}};
    TGspDocumentForm w(nullptr, *dm, Plan(), nullptr);
    shown(w);
    RowSetModel* m = w.DBGridEh1->model();
    const int code = w.document().lines().columnIndex("YPBM");
    // Types as the grid's editor would, through the model with the edit role; running the events
    // then lets any work posted by the edit finish before the checks.
    auto typeCode = [&](int line, const QString& text) {
        m->setData(m->index(line, code), text, Qt::EditRole);
        QCoreApplication::processEvents();
    };
    typeCode(0, "ZZZ");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
    EXPECT_EQ(w.DBGridEh1->view()->currentIndex().column(), code);
    // A text that matches nothing is not left in the cell: the line's code is empty again and the
    // cell stays current for another try.
    EXPECT_TRUE(w.document().lines().value(0, "YPBM").toString().isEmpty());
    // Two medicines match: the chooser's first, whose two batches fill the line and one more.
    prompter.clear();
    typeCode(0, "AMX");
    // AMX matches Y001 and Y002, while Y003 is disabled and Y004 hidden, so the user has to
    // choose. "ZZZ" before it had no match and opened no chooser.
    EXPECT_EQ(chooser.runs, 1);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(w.document().lines().count(), 2);
    EXPECT_EQ(w.document().lines().value(0, "YPBM").toString(), "Y001");
    EXPECT_EQ(w.document().lines().value(1, "SCPH").toString(), "B2");
    // A medicine without stock in the department is told.
    prompter.clear();
    typeCode(1, "6903");
    // The barcode finds Y002, whose one batch lies in 02, while this document belongs to 01. The
    // refusal leaves both lines standing.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该药品在库存中不存在！")});
    EXPECT_EQ(w.document().lines().count(), 2);
}

// ---- The list's document delete ----

TEST_P(GspDocumentTest, TheListDeletesHeaderAndLinesTogetherAfterTheRight)
{
    // Saving the first plan moves the counter, so the second gets another number. The kept one
    // shows that deleting is limited to the number given.
    const QString kept = storedPlan(false);
    const QString gone = storedPlan(false);
    RegisterDescription d;
    // Only the fields the deletion works with are filled in: the two tables and the code.
    d.code = QStringLiteral("YHJH");
    d.table = "GSP_YHJH_ZB";
    d.linesTable = "GSP_YHJH_MX";
    DeleteRegisterDocument(conn(), d, gone);
    EXPECT_EQ(count("select count(*) from GSP_YHJH_ZB where ID=:id", {{"id", gone}}), 0);
    EXPECT_EQ(count("select count(*) from GSP_YHJH_MX where ID=:id", {{"id", gone}}), 0);
    EXPECT_EQ(count("select count(*) from GSP_YHJH_MX where ID=:id", {{"id", kept}}), 1);

    // A header that cannot go takes its lines back with it.
    d.table = "GSP_NO_SUCH_TABLE";
    EXPECT_THROW(DeleteRegisterDocument(conn(), d, kept), db::DbError);
    EXPECT_EQ(count("select count(*) from GSP_YHJH_MX where ID=:id", {{"id", kept}}), 1);
}

TEST_P(GspDocumentTest, TheListAsksForTheDeleteAndExportRightsBeforeAnythingElse)
{
    const QString number = storedPlan(false);
    RegisterDescription d;
    d.code = QStringLiteral("YHJH");
    d.caption = QStringLiteral("药品养护计划");
    d.table = "GSP_YHJH_ZB";
    d.linesTable = "GSP_YHJH_MX";
    d.dateColumn = "RQ";
    d.orderBy = QStringLiteral("RQ,ID");
    d.deleteRightKind = QStringLiteral("TSTZD");
    d.exportRightKind = QStringLiteral("TSTZD");
    d.columns = {{"BMMC", QStringLiteral("部门"), 10}, {"ZDR", QStringLiteral("制单人"), 8}};
    TRegisterListForm list(nullptr, *dm, d);
    // Runs the list's query. The handlers are called directly, so the list need not be shown.
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 1);
    dm->LoginName = "clerk";
    // Rights are held as one text of quoted entries, each a kind followed by a digit. TSTZD1
    // allows neither action here, while TSTZD3 below is enough to delete.
    dm->BillRights = "'TSTZD1'";
    list.tbDeleteClick();
    list.tbDCClick();
    const QStringList refusals = prompter.texts();
    // Exactly two texts, in the order of the clicks: the missing right stops the deletion before
    // its question is asked.
    ASSERT_EQ(refusals.size(), 2) << refusals.join("|").toStdString();
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("[删除权]"))) << refusals[0].toStdString();
    EXPECT_TRUE(refusals[1].contains(QStringLiteral("[导出权]"))) << refusals[1].toStdString();
    EXPECT_EQ(count("select count(*) from GSP_YHJH_MX"), 1);

    // With the right: the question, then header and lines go together.
    dm->BillRights = "'TSTZD3'";
    prompter.clear();
    prompter.answerYes();
    list.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行吗?")});
    EXPECT_EQ(count("select count(*) from GSP_YHJH_ZB where ID=:id", {{"id", number}}), 0);
    EXPECT_EQ(count("select count(*) from GSP_YHJH_MX where ID=:id", {{"id", number}}), 0);
    // The list drops the row by itself, without another call to tbHZClick.
    EXPECT_EQ(list.rows().count(), 0);
}

TEST_P(GspDocumentTest, TheListOpensItsDocumentsAndLandsBackOnTheEditedOne)
{
    const QString first = storedPlan(false);
    const QString second = storedPlan(false);
    // The list's description is derived from the document's, so both use the same tables; the
    // columns are then replaced by two that these checks need.
    RegisterDescription d = DocumentListDescription(Plan(), QStringLiteral("YHJH"), QStringLiteral("药品养护计划"));
    EXPECT_EQ(d.conditionCode, QStringLiteral("GSP_BM_YP"));
    d.columns = {{"BMMC", QStringLiteral("部门"), 10}, {"ZDR", QStringLiteral("制单人"), 8}};
    TRegisterListForm list(nullptr, *dm, d);
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 2);
    list.setCurrentRow(1);
    QString title, shownNumber, steppedTo;
    // Registered before the click that opens the window, since the click returns only after it
    // closes. Texts are copied out because the window cannot be relied on afterwards.
    testkit::onNextModal([&](QWidget* modal) {
        auto* w = qobject_cast<TGspDocumentForm*>(modal);
        ASSERT_NE(w, nullptr);
        title = w->windowTitle();
        shownNumber = w->Edit_ID->text();
        // Stepping moves the list's row; the list comes back to the one it opened.
        w->btPriorClick();
        steppedTo = w->Edit_ID->text();
        // Stepping changed no value, so leaving brings no question that would hold up the test.
        w->btExit->click();
    });
    list.tbEditClick();
    EXPECT_EQ(title, QStringLiteral("药品养护计划－编辑"));
    EXPECT_EQ(shownNumber, second);
    EXPECT_EQ(steppedTo, first);
    // The step back had moved to the first plan at row 0, yet the list ends on row 1, where the
    // editing began.
    EXPECT_EQ(list.currentRow(), 1);

    // 新增 opens a new document; saved, the list ends on it.
    QString added;
    // A callback serves one modal window, so the second opening needs its own.
    testkit::onNextModal([&](QWidget* modal) {
        auto* w = qobject_cast<TGspDocumentForm*>(modal);
        ASSERT_NE(w, nullptr);
        title = w->windowTitle();
        added = w->Edit_ID->text();
        // Entered quietly, with two batches from 01's stock, so the document has the lines its
        // save demands.
        w->AddYP("Y001", 3);
        w->btSave->click();
        w->btExit->click();
    });
    list.tbAddClick();
    EXPECT_EQ(title, QStringLiteral("药品养护计划－新增"));
    ASSERT_EQ(list.rows().count(), 3);
    // Looks the row up by its number instead of assuming a position, so the check does not depend
    // on how the list is sorted.
    EXPECT_EQ(list.rows().value(list.currentRow(), "ID").toString(), added);
}

// The TEST_P bodies above run only through an instantiation, once for each parameter it supplies.
INSTANTIATE_BOTH_KINDS(GspDocumentTest);

}  // namespace
