// The prescription window's aids driven as a doctor drives them: the templates of a diagnosis
// (listed, chosen, saved over, saved as new, deleted), the submission to the prescription platform
// and the platform prescription's QR text.
#include "XS_CF_AddForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/PrescriptionAssistant.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"

#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

using namespace clinic;

// Platform client with a canned answer. The registered factory hands out copies of one prototype,
// so a copy carries whatever answer the prototype held when the copy was made.
struct Assistant : PrescriptionAssistant {
    AssistantAnswer answer;
    QStringList calls;
    bool MiTrxSubmit(const QString& number, AssistantAnswer& a) override
    {
        calls << "TrxSubmit:" + number;
        // A refusal travels in the answer's code, not in the return value: the call itself
        // succeeds even when the answer says "1".
        a = answer;
        return true;
    }
    bool MiTrxCreateQrcode(const QString&, const QString&, AssistantAnswer&) override { return false; }
    bool MiTrxDownloadImage(const QString&, AssistantAnswer&) override { return false; }
};

// Doctor 0101 (张三) of store 01; the diseases J1 and J2; the medicines Y1–Y3; templates of J1 by
// this doctor (T1, with five old lines) and by another (T2), and of J2 by this doctor (T3).
class PrescriptionAidsTest : public testkit::DataModuleTest {
protected:
    // The base preparation runs first, since the connection and dm are used right after it. Each
    // test then adds its own prescriptions and, where needed, categories and medicines.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        // This code is the YSBM of T1 and T3 and of the doctor's medicine rows, so changing it
        // here alone would empty the lists the tests expect.
        dm->OperatorCode = "0101";
        dm->OperatorDept = "01";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        sql("insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T')");
        sql("insert into BM_JB (BM, MC, QY_FLAG) values ('J1', '感冒', 'T'), ('J2', '咳嗽', 'T')");
        sql("insert into CF_MBZB (ID, MC, JBBM, YSBM) values ('T1', '感冒一号', 'J1', '0101'), "
            "('T2', '别人的', 'J1', '0999'), ('T3', '止咳方', 'J2', '0101')");
        // ZL is 99 on purpose: the formula the list test checks would give 1 x 3 x 3 / 1 = 9, so a
        // recalculation on loading would show. Five lines are more than any stored prescription
        // has, so lines left over after saving over T1 would show too.
        for (int xh = 1; xh <= 5; ++xh)
            db::exec(conn(), "insert into CF_MBMX (ID, XH, YPBM, YPMC, YL, PL, TS, JL, ZL) values "
                             "('T1', :xh, 'Y9', '旧药', 1, 'tid', 3, 1, 99)",
                     {{"xh", xh}});
        sql("insert into CF_MBMX (ID, XH, YPBM, YPMC, YPGG, JLDW, YL, DW, YF, PL, TS, JL, ZL) values "
            "('T3', 1, 'Y3', '止咳糖浆', '100ml', '瓶', 10, 'ml', '口服', 'tid', 3, 100, 7)");
    }
    // The registration is not tied to the fixture object, so it is dropped after every test, also
    // after those that registered nothing. Otherwise a later test would meet a factory holding a
    // pointer to a deleted prototype.
    void TearDown() override
    {
        PrescriptionAssistants::Unregister();
        DataModuleTest::TearDown();
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // A stored prescription of the diagnosis with the lines Y1, Y2, Y3 (or the first n).
    void store(const QString& id, const QString& disease, int lines = 3, const QString& sfzt = "1")
    {
        // The status defaults to "1", which leaves the prescription editable; the template test
        // passes "4" to get a locked one. An empty disease gives a prescription without a
        // diagnosis.
        db::exec(conn(), "insert into CFD_ZB (ID, ZDR, SH, SFZT, XM, XB, DH, BMBM, RQ, JBBM, ZDJG, YJ, YY) values "
                         "(:id, '张三', 'F', :sfzt, '病人', '男', '123', '01', '2024-05-06 10:00:00', :jb, '感冒', 'F', 'F')",
                 {{"id", id}, {"sfzt", sfzt}, {"jb", disease}});
        const char* names[] = {"阿莫西林", "头孢", "维C"};
        // XH starts at 10 while NB starts at 1, so a template numbered from 1 proves that the save
        // numbers the lines itself. For i = 1 the row is XH 11, NB 2, medicine Y2, ZL 2; the
        // differing ZL values tell the lines apart.
        for (int i = 0; i < lines; ++i)
            db::exec(conn(), "insert into CFD_MX (ID, XH, NB, YPBM, YPMC, YL, PL, TS, JL, ZL) values "
                             "(:id, :xh, :nb, :bm, :mc, 2, 'tid', 7, 24, :zl)",
                     {{"id", id}, {"xh", 10 + i}, {"nb", i + 1}, {"bm", QString("Y%1").arg(i + 1)},
                      {"mc", QString::fromUtf8(names[i])}, {"zl", i + 1}});
    }
    // The caller owns the window, and several may be open at once. It has to be shown, because
    // isVisible() is false for every child of a hidden window and the visibility checks would mean
    // nothing.
    std::unique_ptr<TFormXS_CF_Add> open(const QString& id)
    {
        std::unique_ptr<TFormXS_CF_Add> w(TFormXS_CF_Add::CreateFor(nullptr, *dm, nullptr, QString(), id, 0));
        w->show();
        return w;
    }
    // The template IDs in the order of the combo box, taken from the item data rather than the
    // displayed names.
    static QStringList listed(TFormXS_CF_Add& w)
    {
        QStringList ids;
        for (int i = 0; i < w.DBLookupComboboxEh_MB->count(); ++i)
            ids << w.DBLookupComboboxEh_MB->itemData(i).toString();
        return ids;
    }
    // Chooses as a user would. QComboBox emits activated only for user interaction, so
    // setCurrentIndex alone would not announce a choice and the signal is emitted by hand. A
    // failed assertion here leaves only this helper, not the calling test.
    static void choose(TFormXS_CF_Add& w, const QString& id)
    {
        const int i = w.DBLookupComboboxEh_MB->findData(id);
        ASSERT_GE(i, 0);
        w.DBLookupComboboxEh_MB->setCurrentIndex(i);
        Q_EMIT w.DBLookupComboboxEh_MB->activated(i);
    }
    // The template as stored in the database, one "XH YPBM ZL" text per line, so one comparison
    // covers numbering, order and totals.
    QStringList templateLines(const QString& id)
    {
        QStringList lines;
        db::Query q(conn(), "select XH, YPBM, ZL from CF_MBMX where ID=:id order by XH");
        q.bind("id", id).exec();
        while (q.next())
            lines << QString("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toDouble());
        return lines;
    }
    // The lines of the open document as "YPBM ZL", including changes not yet saved; templateLines
    // reads the database instead.
    static QStringList lines(TFormXS_CF_Add& w)
    {
        QStringList out;
        RowSet& l = w.prescription().document().lines();
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2").arg(l.value(r, "YPBM").toString()).arg(l.value(r, "ZL").toDouble());
        return out;
    }
};

}  // namespace

// Only the doctor's templates of the prescription's diagnosis; another diagnosis typed lists its
// own; a locked prescription hides the row.
TEST_P(PrescriptionAidsTest, TheTemplatesOfTheDiagnosisAndDoctor)
{
    store("C1", "J1");
    auto w = open("C1");
    // T2 has the same diagnosis but another doctor, T3 the same doctor but another diagnosis; T1
    // alone meets both conditions.
    EXPECT_EQ(listed(*w), QStringList{"T1"});
    // A combo box normally makes its first inserted item current, so the window has to reset the
    // index for the doctor to start with no template.
    EXPECT_EQ(w->DBLookupComboboxEh_MB->currentIndex(), -1) << "nothing chosen";
    EXPECT_TRUE(w->DBLookupComboboxEh_MB->isVisible());
    w->Edit_JBBM->setFocus();
    // Cleared first, so that the typed code replaces the old one instead of being added to it.
    // Return then hands the code to the document, which the assertion below confirms before the
    // list is looked at.
    w->Edit_JBBM->clear();
    QTest::keyClicks(w->Edit_JBBM, "J2");
    QTest::keyClick(w->Edit_JBBM, Qt::Key_Return);
    ASSERT_EQ(w->prescription().document().headerValue("JBBM").toString(), "J2");
    EXPECT_EQ(listed(*w), QStringList{"T3"});
    EXPECT_EQ(lines(*w).size(), 3) << "a new list chooses nothing";

    // Without a diagnosis there is nothing to key a template to: the list is empty and saving as
    // new is refused before a name is asked for, which is why no modal handler is set. The count
    // stays at the three prepared templates.
    store("C0", "", 1);
    auto none = open("C0");
    EXPECT_TRUE(listed(*none).isEmpty());
    prompter.clear();
    none->btSaveTemplateAs->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[诊断结果]！")});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CF_MBZB").toInt(), 3);

    // Status "4" locks the prescription; the field for the QR text disappears together with the
    // template choice.
    store("C4", "J1", 1, "4");
    auto locked = open("C4");
    EXPECT_FALSE(locked->DBLookupComboboxEh_MB->isVisible());
    EXPECT_FALSE(locked->Edit_CFXX->isVisible());
}

// Choosing replaces every line with the template's, totals as kept; saving over a template leaves
// exactly the prescription's lines numbered from 1; saving as a new one keys it to the doctor.
TEST_P(PrescriptionAidsTest, TemplatesAreChosenSavedAndDeleted)
{
    store("C1", "J1");
    auto w = open("C1");
    // Forgets whatever was told while opening, so the comparison below sees the messages of this
    // click alone.
    prompter.clear();
    w->btSaveTemplate->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请选择模版！")});
    choose(*w, "T1");
    EXPECT_EQ(lines(*w), QStringList(5, "Y9 99")) << "ZL kept, not recalculated";
    EXPECT_EQ(w->grid().view()->currentIndex().row(), 0);

    // A second prescription is needed because the lines in the first window have just been
    // replaced by those of T1.
    store("C3", "J1");
    auto three = open("C3");
    ASSERT_EQ(lines(*three).size(), 3);
    // Deliberately not choose(): without activated, T1 becomes the current template while its
    // lines are not loaded, so the three lines of C3 are what gets saved over it.
    three->DBLookupComboboxEh_MB->setCurrentIndex(three->DBLookupComboboxEh_MB->findData("T1"));
    prompter.clear();
    three->btSaveTemplate->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(templateLines("T1"), (QStringList{"1 Y1 1", "2 Y2 2", "3 Y3 3"}));

    // Set before the click, because the click does not return until the name dialog is closed. The
    // handler types the name and confirms.
    testkit::onNextModal([](QWidget* d) {
        auto* f = qobject_cast<TFormInputQuery*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("另存模版"));
        f->Edit1->setText(QStringLiteral("三药方"));
        f->btOK->click();
    });
    prompter.clear();
    three->btSaveTemplateAs->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    // The new ID is looked up by name, diagnosis and doctor together, which also proves that all
    // three were stored.
    const QString made =
        db::scalar(conn(), "select ID from CF_MBZB where MC=:mc and JBBM='J1' and YSBM='0101'", {{"mc", QStringLiteral("三药方")}})
            .toString();
    ASSERT_EQ(made.size(), 20);
    EXPECT_EQ(templateLines(made), (QStringList{"1 Y1 1", "2 Y2 2", "3 Y3 3"}));
    EXPECT_EQ(listed(*three).size(), 2);
    // The new template becomes the current one, and the deletion below depends on that: it acts on
    // this template and not on T1.
    EXPECT_EQ(three->DBLookupComboboxEh_MB->currentData().toString(), made);

    // Answering no has to leave the template complete; the same click is then repeated with yes
    // and removes both the lines and the head row.
    prompter.answerNo();
    three->btDeleteTemplate->click();
    EXPECT_EQ(templateLines(made).size(), 3);
    prompter.clear();
    prompter.answerYes();
    three->btDeleteTemplate->click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要删除该模版吗?"), QStringLiteral("删除成功！")}));
    EXPECT_TRUE(templateLines(made).isEmpty());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CF_MBZB where ID=:id", {{"id", made}}).toInt(), 0);
    EXPECT_EQ(listed(*three), QStringList{"T1"});
}

// The platform button only with [YB] RxPlatform; a numbered platform's number is stored with the
// platform as the source, 杏联 shows its code and stores no number; refusals store nothing.
TEST_P(PrescriptionAidsTest, SubmittingToThePrescriptionPlatform)
{
    store("C1", "J1");
    {
        auto w = open("C1");
        EXPECT_FALSE(w->btSubmitPrescription->isVisible());
    }
    auto* assistant = new Assistant;
    // Each call of the factory copies the prototype, and the caller owns the copy. The test keeps
    // the prototype to change its answer between cases.
    PrescriptionAssistants::Register([assistant] { return std::unique_ptr<PrescriptionAssistant>(new Assistant(*assistant)); });
    dm->Settings.InsuranceVendor = QStringLiteral("中国医疗保障信息平台");
    const QString hi = "select hi_rxno from CFD_ZB where ID='C1'";
    const QString source = "select CFLY from CFD_ZB where ID='C1'";
    // Every case submits the same C1, so the order matters. The refusals come first, while nothing
    // is stored yet. The last case follows the one that stored R55 and expects an empty number, so
    // an earlier number must be cleared and not merely left alone. An empty message marks the case
    // that shows a dialog instead.
    const struct {
        const char* platform;
        AssistantAnswer answer;
        const char* message;
        const char* hiRxno;
        const char* source;
    } cases[] = {
        {"鹤汀云诊", {"1", QStringLiteral("医生不在线"), {}}, "提交处方失败，医生不在线", "", ""},
        {"鹤汀云诊", {"0", "", QString()}, "提交处方失败，返回的处方单号为空", "", ""},
        {"鹤汀云诊", {"0", "", QStringLiteral("R55")}, "提交处方成功", "R55", "鹤汀云诊"},
        {"杏联", {"0", "", QVariantMap{{"url", "https://qr.example/c1.png"}}}, "", "", "杏联"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        // Platform and answer are set before the window opens, so that both the button's caption
        // and the copied prototype match the case.
        dm->Settings.YB_RxPlatform = QString::fromUtf8(c.platform);
        assistant->answer = c.answer;
        auto w = open("C1");
        ASSERT_TRUE(w->btSubmitPrescription->isVisible());
        EXPECT_EQ(w->btSubmitPrescription->text(), "向[" + QString::fromUtf8(c.platform) + "]提交处方信息[&C]");
        QString shown;
        // A handler is set only where a dialog is expected; one left waiting would catch the next
        // dialog of another case. It closes the dialog, since the click would otherwise not
        // return.
        if (!*c.message) {
            testkit::onNextModal([&](QWidget* d) {
                shown = d->windowTitle();
                d->close();
            });
        }
        prompter.clear();
        w->btSubmitPrescription->click();
        // The save before the submission tells nothing of its own.
        EXPECT_EQ(prompter.texts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(shown, *c.message ? QString() : QStringLiteral("扫码开方"));
        // Read from the database, not from the window. A null converts to an empty string, so null
        // and empty both count as no number stored.
        EXPECT_EQ(db::scalar(conn(), hi).toString(), QString::fromUtf8(c.hiRxno));
        EXPECT_EQ(db::scalar(conn(), source).toString(), QString::fromUtf8(c.source));
    }
    // The windows of the loop are gone by now. The factory still refers to this object until
    // TearDown unregisters it, so no window that submits may be opened after this line.
    delete assistant;
}

// The QR text: split at "|", parts 2–6 into the header for the next save; fewer than six parts
// are refused.
TEST_P(PrescriptionAidsTest, TheQrTextFillsTheHeader)
{
    store("C1", "J1");
    auto w = open("C1");
    QTest::keyClick(w.get(), Qt::Key_F1);
    // The window's own focusWidget() is asked because, unlike the application's, it answers even
    // when the window is not active.
    EXPECT_EQ(w->focusWidget(), w->Edit_CFXX);
    // The refused text has four parts and runs first, so the header must still show the stored
    // patient. The second has seven: "x" is skipped, R001 goes to hi_rxno, 鹤汀云诊 to CFLY, 张三 to XM,
    // 35 to NL, 男 to XB, and the seventh part is ignored.
    const struct {
        const char* text;
        bool taken;
    } cases[] = {{"x|R001|平台|张三", false}, {"x|R001|鹤汀云诊|张三|35|男|多余", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        w->Edit_CFXX->setText(QString::fromUtf8(c.text));
        prompter.clear();
        QTest::keyClick(w->Edit_CFXX, Qt::Key_Return);
        GoodsDocument& d = w->prescription().document();
        if (!c.taken) {
            EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据不正确！")});
            EXPECT_EQ(d.headerValue("XM").toString(), QStringLiteral("病人"));
            continue;
        }
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_EQ(d.headerValue("hi_rxno").toString(), "R001");
        EXPECT_EQ(d.headerValue("CFLY").toString(), QStringLiteral("鹤汀云诊"));
        EXPECT_EQ(d.headerValue("XM").toString(), QStringLiteral("张三"));
        EXPECT_EQ(d.headerValue("NL").toString(), "35");
        EXPECT_EQ(d.headerValue("XB").toString(), QStringLiteral("男"));
        EXPECT_EQ(w->Edit_XM->text(), QStringLiteral("张三"));
        // An accepted text is removed from the field, which leaves it ready for the next one.
        EXPECT_TRUE(w->Edit_CFXX->text().isEmpty());
    }
    // Up to here the values were in the document only; the save is what brings the number into the
    // database.
    EXPECT_TRUE(w->btSave1Click());
    EXPECT_EQ(db::scalar(conn(), "select hi_rxno from CFD_ZB where ID='C1'").toString(), "R001");
}

// The doctor's lists: a category lists its own and its sub-categories' rows of the operator, the
// root none; unsaved edits go with a node change; a row is pasted only after a copy; ticked rows
// fill the empty current line, then new ones; the save drops codeless rows and numbers the rest.
TEST_P(PrescriptionAidsTest, TheDoctorsMedicineLists)
{
    // FL names the parent: 0101 lies under 01, while 01 and 02 lie directly under the root "*".
    sql("insert into BM_CFLB (BM, MC, FL) values ('01', '西药', '*'), ('0101', '抗生素', '01'), ('02', '中药', '*')");
    sql("insert into BM_YP (BM, MC, JP, GG, JXMC, JLDW, LB, QY_FLAG) values ('Y1', '阿莫西林', 'AMXL', '0.25g', '胶囊', '盒', "
        "'01', 'T'), ('Y2', '头孢', 'TB', '0.5g', '胶囊', '盒', '01', 'T'), ('Y3', '维C', 'WC', '0.1g', '片', '瓶', '01', 'T')");
    // Each row tests one condition for category 01: L1 is in it, L2 in its sub-category, L3 in
    // another category, L4 belongs to another doctor. L1 is stored with its mark set, so that the
    // clearing of marks on loading can be seen.
    sql("insert into CF_YPXX (ID, NB, CFLB, YSBM, XZ, YPBM, YPMC, YPJP, YL, PL, TS, JL, ZL) values "
        "('L1', 1, '01', '0101', 1, 'Y1', '阿莫西林', 'AMXL', 2, 'tid', 7, 24, 2), "
        "('L2', 2, '0101', '0101', 0, 'Y2', '头孢', 'TB', 1, 'bid', 3, 6, 1), "
        "('L3', 1, '02', '0101', 0, 'Y3', '维C', 'WC', 1, 'qd', 1, 1, 1), "
        "('L4', 1, '01', '0999', 0, 'Y3', '维C', 'WC', 1, 'qd', 1, 1, 1)");
    store("C1", "J1", 1);
    auto w = open("C1");
    // Searches the whole tree by the code kept in the item data; the result is null if no node has
    // it, hence the assertions before use.
    const auto node = [&](const QString& code) {
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItemIterator it(w->tv_lb); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == code)
                found = *it;
        return found;
    };
    // Hides the fixture's function of the same name: this one gives the IDs of the medicine list,
    // not of the templates.
    const auto listed = [&] {
        QStringList ids;
        for (int r = 0; r < w->medicineList().count(); ++r)
            ids << w->medicineList().value(r, "ID").toString();
        return ids;
    };
    ASSERT_NE(node("*"), nullptr);
    ASSERT_NE(node("01"), nullptr);
    w->tv_lb->setCurrentItem(node("01"));
    EXPECT_EQ(w->CurrentCategory, "01");
    EXPECT_EQ(listed(), (QStringList{"L1", "L2"}));
    EXPECT_EQ(w->medicineList().value(0, "XZ").toInt(), 0) << "choice marks cleared";
    EXPECT_FALSE(w->btPase->isEnabled());

    w->setListRow(0);
    w->btCopy->click();
    ASSERT_TRUE(w->btPase->isEnabled());
    // The copy of row 0 must survive the move to row 1. Pasting takes over the medicine but not
    // the ID, so L2 stays the same record with the content of L1.
    w->setListRow(1);
    w->btPase->click();
    EXPECT_EQ(w->medicineList().value(1, "YPBM").toString(), "Y1");
    EXPECT_EQ(w->medicineList().value(1, "ID").toString(), "L2") << "the key stays";
    // Going to the root and back forces a reload, so the Y2 seen afterwards comes from the
    // database and the pasted Y1 is gone.
    w->tv_lb->setCurrentItem(node("*"));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(w->btSave2->isEnabled());
    w->tv_lb->setCurrentItem(node("01"));
    EXPECT_EQ(w->medicineList().value(1, "YPBM").toString(), "Y2") << "the paste was not saved";

    // The filter by one column, and by all.
    w->ComboBox_FilterItems->setCurrentText(QStringLiteral("名称"));
    w->Edit_FilterContent->setText(QStringLiteral("头孢"));
    EXPECT_EQ(listed(), QStringList{"L2"});
    w->ComboBox_FilterItems->setCurrentText(QStringLiteral("全部"));
    // "amx" in small letters finds L1 through its initials AMXL, so the filter ignores case and
    // matches a part of the value. It is cleared afterwards because the next steps need both rows.
    w->Edit_FilterContent->setText("amx");
    EXPECT_EQ(listed(), QStringList{"L1"});
    w->Edit_FilterContent->clear();
    EXPECT_EQ(listed().size(), 2);

    // Two ticked rows: the empty current line takes the first, a new line the second.
    w->navInsertClick();
    ASSERT_EQ(w->prescription().document().lines().count(), 2);
    // With both rows ticked, L1 (Y1, ZL 2) goes into the empty line in front, the stored Y1 with
    // ZL 1 stays where it is, and L2 (Y2, ZL 1) is appended. Y1 then stands twice: a medicine
    // already prescribed is not merged.
    w->BitBtn3->click();
    w->btChoice->click();
    // The new empty line stands before the stored one.
    EXPECT_EQ(lines(*w), (QStringList{"Y1 2", "Y1 1", "Y2 1"}));
    w->btNone->click();
    EXPECT_EQ(w->medicineList().value(1, "XZ").toInt(), 0);

    // A row typed and an empty one: the save keeps the coded rows, numbered 1 to 3.
    w->navList[4]->click();
    // The new row comes last, continues the numbering after 1 and 2, and takes the category of the
    // current node.
    const int typed = w->medicineList().count() - 1;
    EXPECT_EQ(w->medicineList().value(typed, "NB").toInt(), 3);
    EXPECT_EQ(w->medicineList().value(typed, "CFLB").toString(), "01");
    // The values are set through the grid's model with the edit role, so the window's reactions to
    // an edit run as well; writing to the row set directly might not start them.
    RowSetModel* m = qobject_cast<RowSetModel*>(w->DBGridEh2->view()->model());
    ASSERT_NE(m, nullptr);
    const int code = w->medicineList().columnIndex("YPBM");
    // The initials WC are replaced by the code of the medicine they find, Y3, and the total starts
    // at 1.
    m->setData(m->index(typed, code), "WC", Qt::EditRole);
    EXPECT_EQ(w->medicineList().value(typed, "YPBM").toString(), "Y3");
    EXPECT_EQ(w->medicineList().value(typed, "ZL").toDouble(), 1);
    m->setData(m->index(typed, w->medicineList().columnIndex("YL")), 2, Qt::EditRole);
    m->setData(m->index(typed, w->medicineList().columnIndex("PL")), "tid", Qt::EditRole);
    m->setData(m->index(typed, w->medicineList().columnIndex("TS")), 5, Qt::EditRole);
    m->setData(m->index(typed, w->medicineList().columnIndex("JL")), 10, Qt::EditRole);
    EXPECT_EQ(w->medicineList().value(typed, "ZL").toDouble(), 3) << "2 x 3 x 5 / 10";
    // A second new row is left without a code, to be dropped by the save.
    w->navList[4]->click();
    prompter.clear();
    w->btSave2->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    QStringList stored;
    // The pattern covers 01 and its sub-category, leaving out L3 in 02. The numbers run through
    // both categories, and L2 keeps its own 0101 although it was saved from the node 01.
    db::Query q(conn(), "select NB, YPBM, CFLB from CF_YPXX where YSBM='0101' and CFLB like '01%' order by NB");
    q.exec();
    while (q.next())
        stored << QString("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString());
    EXPECT_EQ(stored, (QStringList{"1 Y1 01", "2 Y2 0101", "3 Y3 01"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CF_YPXX where YPBM is null").toInt(), 0);
}

// A code typed into the list by keys that finds nothing is told, and the focus goes one field
// back from the code; a code that finds its medicine fills the row.
TEST_P(PrescriptionAidsTest, AListCodeThatFindsNothingStepsBack)
{
    sql("insert into BM_CFLB (BM, MC, FL) values ('01', '西药', '*')");
    sql("insert into BM_YP (BM, MC, JP, GG, JXMC, JLDW, LB, QY_FLAG) values ('Y1', '阿莫西林', 'AMXL', '0.25g', '胶囊', '盒', "
        "'01', 'T')");
    store("C1", "J1", 1);
    auto w = open("C1");
    QTreeWidgetItem* category = nullptr;
    for (QTreeWidgetItemIterator it(w->tv_lb); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == "01")
            category = *it;
    ASSERT_NE(category, nullptr);
    w->tv_lb->setCurrentItem(category);
    // The doctor has no stored rows here, so the added one is the only row and typeCode can rely
    // on row 0.
    w->navList[4]->click();
    ASSERT_EQ(w->medicineList().count(), 1);
    QTableView* view = w->DBGridEh2->view();
    w->activateWindow();
    // Key events go to the application's focus widget, which exists only while a window is active,
    // so the test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Evaluated anew for each key: the first goes to the view, the following ones to the editor it
    // opened. The view serves as the fallback when nothing has the focus.
    const auto focused = [&]() -> QWidget* { return QApplication::focusWidget() ? QApplication::focusWidget() : view; };
    // The first key opens the cell's editor, which takes the rest; Enter gives the code.
    const auto typeCode = [&](const char* keys) {
        // Focus and cell are set anew on every call, because the failed code before has moved the
        // current cell away.
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, w->DBGridEh2->columnOf("YPBM")));
        for (const QChar c : QString::fromLatin1(keys))
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(focused(), Qt::Key_Return);
        // Runs the event loop for a moment, so that work postponed by the Enter, such as a move of
        // the focus, is done before the checks.
        QTest::qWait(50);
    };
    prompter.clear();
    typeCode("zzz");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
    EXPECT_TRUE(w->medicineList().value(0, "YPBM").toString().isEmpty());
    EXPECT_EQ(view->currentIndex().column(), w->DBGridEh2->columnOf("XZ")) << "one field back from the code";

    prompter.clear();
    // Small letters find the initials AMXL, and the row left empty by the failed attempt is filled
    // without a message.
    typeCode("amxl");
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(w->medicineList().value(0, "YPBM").toString(), "Y1");
    EXPECT_EQ(w->medicineList().value(0, "ZL").toDouble(), 1);
}

// Tests written with TEST_P run only once their suite is instantiated, so without this line none
// of the above would be executed.
INSTANTIATE_BOTH_KINDS(PrescriptionAidsTest);
