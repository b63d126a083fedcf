// The prescription window driven as a user drives it: the lock by the review state, a new
// prescription's patient and lines, the save, the close question, the re-visit and the print.
#include "PrescriptionPictures.h"
#include "XS_CF_AddForm.h"
#include "XS_CF_Audit0Form.h"
#include "XS_CF_Audit1Form.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "PdfText.h"
#include "db/Db.h"
#include "base/IniFile.h"
#include "base/Passwords.h"
#include "devices/IdentityCards.h"
#include "devices/VendorLibrary.h"
#include "db/RowSet.h"
#include "print/CurrentPrinter.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using namespace clinic;

// 张三 of store 01 (doctor 李医生 and dispenser 赵药师 by post); member M1; medicine Y1 with 5 in
// stock and its default usage; the word lists of the prescription.
class PrescriptionWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "0101";
        dm->OperatorDept = "01";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        dm->Settings.QtyDecimals = 2;
        sql("insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T')");
        sql("insert into BM_YG (BM, MC, BMBM, GW, QY_FLAG) values ('0201', '李医生', '01', '处方开据岗', 'T'), "
            "('0202', '赵药师', '01', '处方调配岗', 'T')");
        sql("insert into BM_CF (BM, XH, MC) values ('LY', 1, '本院'), ('LY', 2, '外院'), ('LX', 1, '普通'), "
            "('PL', 1, 'tid'), ('DW', 1, '片')");
        sql("insert into BM_WLDW (BM, MC, DWLX, DZ, SR, DH, SJ, SFZ, XB) values "
            "('M1', '王芳', 3, '东街1号', '1990-03-04', '010-1', '139', '110101199003040021', '女')");
        sql("insert into BM_YP (BM, MC, JP, TM, GG, JXMC, JLDW, LB, QY_FLAG, CB_FLAG, YFYL, LSJ) values "
            "('Y1', '阿莫西林', 'AMXL', '6901', '0.25g*24', '胶囊剂', '盒', '01', 'T', 'M', '口服,tid,2,片', 10)");
        sql("insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL) values ('01', 'W1', 'Y1', 'B1', 'B1', 5, 5)");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    std::unique_ptr<TFormXS_CF_Add> open(const QString& id, const QString& member = {})
    {
        std::unique_ptr<TFormXS_CF_Add> w(TFormXS_CF_Add::CreateFor(nullptr, *dm, nullptr, member, id, 0));
        w->show();
        return w;
    }
    // A stored prescription of 张三 with one line.
    void store(const QString& id, const QString& sfzt, const QString& member = {})
    {
        db::exec(conn(), "insert into CFD_ZB (ID, ZDR, SH, SFZT, XM, XB, DH, BM, BMBM, RQ, JBBM, ZDJG, CFLY, CFLX, CFYS, TPRY) "
                         "values (:id, '张三', 'F', :sfzt, '病人', '男', '123', :bm, '01', '2024-05-01 10:00:00', 'J1', '感冒', "
                         "'本院', '普通', '李医生', '赵药师')",
                 {{"id", id}, {"sfzt", sfzt.isEmpty() ? QVariant() : QVariant(sfzt)}, {"bm", member}});
        db::exec(conn(), "insert into CFD_MX (ID, XH, NB, YPBM, YPMC, YL, DW, YF, PL, TS, JL, ZL) values "
                         "(:id, 11, 1, 'Y1', '阿莫西林', 2, '片', '口服', 'tid', 7, 24, 2)",
                 {{"id", id}});
    }
    // Types into a line cell as the grid does.
    static void type(TFormXS_CF_Add& w, int row, const char* field, const QVariant& value)
    {
        RowSetModel* m = w.grid().model();
        m->setData(m->index(row, w.grid().columnOf(QString::fromLatin1(field))), value, Qt::EditRole);
    }
    static QString line(TFormXS_CF_Add& w, int row, const char* field)
    {
        const QVariant v = w.prescription().document().lines().value(row, QString::fromLatin1(field));
        return v.isNull() ? QString() : v.toString();
    }
    QString stored(const QString& sql) { return db::scalar(conn(), sql).toString(); }
};

}  // namespace

// Submitted, accepted and approved prescriptions open read-only; the others are editable.
TEST_P(PrescriptionWindowTest, TheReviewStateLocksTheWindow)
{
    const struct {
        const char* sfzt;
        bool locked;
    } cases[] = {{"1", false}, {"2", true}, {"3", true}, {"4", true}, {"5", false}, {"", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfzt);
        const QString id = QStringLiteral("C%1").arg(++n);
        store(id, c.sfzt);
        auto w = open(id);
        ASSERT_EQ(w->CurrentID(), id);
        EXPECT_EQ(w->btSave1->isVisible(), !c.locked);
        EXPECT_EQ(w->Edit_Codebar->isVisible(), !c.locked);
        EXPECT_EQ(w->Edit_KCSL->isVisible(), !c.locked);
        EXPECT_EQ(w->Edit_XM->isEnabled(), !c.locked);
        EXPECT_EQ(w->btChoiceWLDW->isEnabled(), !c.locked);
        EXPECT_EQ(w->navInsert->isEnabled(), !c.locked);
        EXPECT_EQ(w->grid().columns()[w->grid().columnOf("ZL")].readOnly, c.locked);
        EXPECT_TRUE(w->btPrint->isEnabled()) << "a locked prescription still prints";
        // A locked one takes no line and asks nothing at closing.
        w->navInsertClick();
        EXPECT_EQ(w->prescription().document().lines().count(), c.locked ? 1 : 2);
        prompter.clear();
        if (!c.locked)
            prompter.answerYes();
        w->reject();
        EXPECT_EQ(prompter.count(), c.locked ? 0 : 1) << prompter.texts().join("|").toStdString();
    }
}

// A new prescription for a member: the patient, the identity number's birth date, age and sex,
// the doctor and dispenser of the department, a medicine typed and its total, the barcode box, the
// save, and the close question after a later edit.
TEST_P(PrescriptionWindowTest, ANewPrescriptionIsWrittenAndSaved)
{
    auto w = open(QString(), "M1");
    const QString id = w->CurrentID();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(w->Edit_ID->text(), id);
    EXPECT_EQ(w->Edit_XM->text(), QStringLiteral("王芳"));
    EXPECT_EQ(w->ComboBox_XB->currentText(), QStringLiteral("女"));
    EXPECT_EQ(w->Edit_DH->text(), QStringLiteral("010-1 139"));
    EXPECT_EQ(w->ComboBox_CFYS->currentText(), QStringLiteral("李医生")) << "the one doctor of the department";
    EXPECT_EQ(w->ComboBox_TPRY->currentText(), QStringLiteral("赵药师"));
    EXPECT_EQ(w->ComboBox_CFLY->count(), 2);
    EXPECT_EQ(w->grid().view()->currentIndex().column(), w->grid().columnOf("YPBM"));

    // The identity number as typed: 2000-12-31, an even 17th character.
    w->Edit_SFZH->setFocus();
    w->Edit_SFZH->clear();
    QTest::keyClicks(w->Edit_SFZH, "110101200012310043");
    QTest::keyClick(w->Edit_SFZH, Qt::Key_Return);
    EXPECT_EQ(w->Edit_SR->text(), "2000-12-31");
    EXPECT_EQ(w->ComboBox_NL->currentText(), "23");
    EXPECT_EQ(w->ComboBox_XB->currentText(), QStringLiteral("女"));

    // A code that finds nothing is told and leaves the line; the focus goes one field back.
    prompter.clear();
    w->setCurrentLine(0, "YPBM");
    type(*w, 0, "YPBM", "nothing");
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.texts(), QStringList({"无符合条件的药品！"}));
    EXPECT_TRUE(line(*w, 0, "YPBM").isEmpty());
    EXPECT_EQ(w->grid().view()->currentIndex().column(), w->grid().columnOf("NB"));
    // A code typed into the line: the medicine, its usage, the stock, and the total from it.
    type(*w, 0, "YPBM", "amxl");
    EXPECT_EQ(line(*w, 0, "YPBM"), "Y1");
    EXPECT_EQ(line(*w, 0, "YF"), QStringLiteral("口服"));
    EXPECT_EQ(line(*w, 0, "PL"), "tid");
    EXPECT_EQ(w->Edit_KCSL->text().trimmed(), "5.00");
    type(*w, 0, "TS", 7);
    type(*w, 0, "JL", 24);
    EXPECT_DOUBLE_EQ(w->prescription().document().lines().value(0, "ZL").toDouble(), 2) << "2 × 3 × 7 ÷ 24, raised";
    // "+3" in the barcode box sets the total; the box empties.
    w->Edit_Codebar->setText("+3");
    w->Edit_CodebarEnter();
    EXPECT_DOUBLE_EQ(w->prescription().document().lines().value(0, "ZL").toDouble(), 3);
    EXPECT_TRUE(w->Edit_Codebar->text().isEmpty());

    // The department emptied: the doctors and the stock stay as they were.
    w->DBLookupComboboxEh_BM->setCurrentIndex(-1);
    EXPECT_EQ(w->ComboBox_CFYS->count(), 1);
    EXPECT_EQ(w->lineEntry().context().stockDept, "01");
    w->DBLookupComboboxEh_BM->setCurrentIndex(w->DBLookupComboboxEh_BM->findData("01"));

    prompter.clear();
    ASSERT_TRUE(w->btSave1Click()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(stored("select XM from CFD_ZB where ID='" + id + "'"), QStringLiteral("王芳"));
    EXPECT_EQ(stored("select SR from CFD_ZB where ID='" + id + "'"), "2000-12-31");
    EXPECT_EQ(stored("select CFYS from CFD_ZB where ID='" + id + "'"), QStringLiteral("李医生"));
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select ZL from CFD_MX where ID='" + id + "'").toDouble(), 3);

    // An edit after the save: closing asks, No keeps the window.
    w->Edit_DZ->setFocus();
    QTest::keyClicks(w->Edit_DZ, "x");
    prompter.clear();
    prompter.answerNo();
    w->reject();
    EXPECT_EQ(prompter.texts(), QStringList({"数据还没有保存，您确信要退出吗？"}));
    EXPECT_TRUE(w->isVisible());
}

// A missing name stops the save on its field; a line without a total stops it on that line.
TEST_P(PrescriptionWindowTest, TheSaveStopsOnWhatIsMissing)
{
    auto w = open(QString());
    w->Edit_XM->clear();
    prompter.clear();
    EXPECT_FALSE(w->btSave1Click());
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[姓名]！"}));
    EXPECT_EQ(w->focusWidget(), w->Edit_XM);

    QTest::keyClicks(w->Edit_XM, "Li Lei");
    type(*w, 0, "YPBM", "Y1");
    type(*w, 0, "ZL", 0);
    prompter.clear();
    EXPECT_FALSE(w->btSave1Click());
    EXPECT_EQ(prompter.texts(), QStringList({"当前行的[总量]还没有填写呢！"}));
    EXPECT_EQ(stored("select count(*) from CFD_ZB"), "0");
}

// The re-visit of a shown, saved prescription starts a new one with its patient and lines.
TEST_P(PrescriptionWindowTest, TheRevisitCopiesTheShownPrescriptionUnderANewNumber)
{
    store("OLD", "1", "M1");
    auto w = open("OLD");
    w->btAgainClick();
    const QString id = w->CurrentID();
    EXPECT_NE(id, "OLD");
    EXPECT_EQ(w->Edit_ID->text(), id);
    EXPECT_EQ(w->Edit_XM->text(), QStringLiteral("病人"));
    EXPECT_EQ(w->Memo_ZDJG->toPlainText(), QStringLiteral("感冒"));
    ASSERT_EQ(w->prescription().document().lines().count(), 1);
    EXPECT_EQ(line(*w, 0, "YPBM"), "Y1");
    EXPECT_DOUBLE_EQ(w->prescription().document().lines().value(0, "ZL").toDouble(), 2);
    EXPECT_EQ(stored("select count(*) from CFD_ZB"), "1") << "nothing saved";
}

// The print saves with the name and sex only, and prints the prescription's own layout.
TEST_P(PrescriptionWindowTest, ThePrintShowsThePatientAndTheDosage)
{
    store("P1", "4");
    sql("update GG_PZ set Preview='F' where ShortName='CFD'");
    QTemporaryDir dir;
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("rx.pdf");
    auto w = open("P1");
    prompter.clear();
    w->btPrintClick();
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    const QString page = testkit::PdfPageTexts(dir.filePath("rx.pdf")).value(0);
    EXPECT_TRUE(page.contains(QStringLiteral("处方单"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("姓名：病人"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("阿莫西林"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("处方医师：李医生"))) << page.toStdString();
}

INSTANTIATE_BOTH_KINDS(PrescriptionWindowTest);

// The store's submission from the window: asked first, saved with the review's required fields,
// state "2", told and closed; refused without a change when declined, incomplete or submitted
// meanwhile elsewhere. The button shows only where the store submits.
TEST_P(PrescriptionWindowTest, TheStoreSubmitsAPrescription)
{
    const struct {
        const char* sfzt;
        int reviewMode;
        bool visible;
        bool yes;
        const char* change;  // a statement run before the click
        const char* after;
        bool closed;
    } cases[] = {
        {"1", 0, true, true, "", "2", true},
        {"5", 0, true, true, "", "2", true},
        {"1", 0, true, false, "", "1", false},
        {"1", 0, true, true, "update CFD_ZB set ZDJG=null", "1", false},
        {"1", 0, true, true, "update CFD_ZB set SFZT='2'", "2", false},
        {"2", 0, false, false, "", "2", false},
        {"4", 1, false, false, "", "4", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QString("CF%1").arg(n++);
        SCOPED_TRACE(id.toStdString());
        store(id, c.sfzt);
        dm->IniDefault->WriteInteger("CFD", "SFLX", c.reviewMode);
        auto w = open(id);
        ASSERT_EQ(w->CurrentID(), id);
        EXPECT_EQ(w->btSubmit->isVisible(), c.visible);
        EXPECT_EQ(w->btSubmit->text(), c.reviewMode == 0 ? "提交[&S]" : "审方[&A]");
        if (c.visible) {
            if (*c.change)
                sql(c.change);
            prompter.clear();
            c.yes ? prompter.answerYes() : prompter.answerNo();
            w->btSubmit->click();
            EXPECT_EQ(prompter.texts().value(0), "您确信要提交该处方吗?");
            EXPECT_EQ(prompter.texts().contains("提交成功！"), c.closed) << prompter.texts().join("|").toStdString();
        }
        EXPECT_EQ(stored("select SFZT from CFD_ZB where ID='" + id + "'"), c.after);
        EXPECT_EQ(w->result() == QDialog::Accepted && !w->isVisible(), c.closed);
        w->hide();
    }
}

// The on-site review: saved first, the pharmacist chosen and proven in the dialog, the result
// written with the reviewer and national code, SH set only on approval, and the window closed.
TEST_P(PrescriptionWindowTest, APharmacistReviewsOnSite)
{
    sql("update BM_YG set SFZH='110101', GJBM='G1', MM='" + Passwords::Hash("pw") +
        "' where BM='0202'");
    sql("update BM_YG set GW='处方审核岗' where BM='0202'");
    dm->IniDefault->WriteInteger("CFD", "SFLX", 1);
    dm->IniDefault->WriteInteger("CFD", "YZLX", 1);
    for (const bool back : {false, true}) {
        const QString id = back ? "CFB" : "CFA";
        SCOPED_TRACE(id.toStdString());
        store(id, "1");
        dm->IniDefault->WriteInteger("CFD", "YZLX", 1);
        auto w = open(id);
        // The verification mode is the window's as it opened.
        dm->IniDefault->WriteInteger("CFD", "YZLX", 0);
        ASSERT_TRUE(w->btSubmit->isVisible());
        EXPECT_EQ(w->btSubmit->text(), "审方[&A]");
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TFormXS_CF_Audit1*>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen = true;
            EXPECT_TRUE(d->Edit_Password->isVisible()) << "password mode";
            EXPECT_EQ(d->ReviewerName, "赵药师");
            d->Edit_Password->setText("pw");
            (back ? d->RadioButton2 : d->RadioButton1)->setChecked(true);
            d->btSure->click();
            if (d->isVisible())
                d->reject();
        });
        prompter.clear();
        w->btSubmit->click();
        EXPECT_TRUE(seen);
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(stored("select SFZT from CFD_ZB where ID='" + id + "'"), back ? "5" : "4");
        EXPECT_EQ(stored("select SH from CFD_ZB where ID='" + id + "'"), back ? "F" : "T");
        EXPECT_EQ(stored("select SFYS from CFD_ZB where ID='" + id + "'"), "赵药师");
        EXPECT_EQ(stored("select GJBM from CFD_ZB where ID='" + id + "'"), "G1");
        EXPECT_EQ(stored("select PZ from CFD_ZB where ID='" + id + "'"), back ? "退回" : "通过");
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_FALSE(w->isVisible());
    }
}

// The remote review of a prescription opened from the queue: read-only, yet "审批意见[&A]" shows;
// the operator proves their own password and must hold the reviewing post; a return keeps SH;
// the operator is recorded as the reviewer.
TEST_P(PrescriptionWindowTest, ThePharmacistReviewsARemotePrescription)
{
    sql("insert into BM_YG (BM, MC, BMBM, GW, GJBM, MM, QY_FLAG) values ('0101', '张三', '01', '处方审核岗', 'G9', '" +
        Passwords::Hash("pw") + "', 'T')");
    dm->IniDefault->WriteInteger("CFD", "SFLX", 0);
    dm->IniDefault->WriteInteger("CFD", "YZLX", 1);
    const struct {
        const char* id;
        const char* post;
        const char* password;
        bool back;
        const char* message;  // the dialog's refusal; empty: written
        const char* after;    // SFZT|SH|SFYS|GJBM|PZ
    } cases[] = {
        {"RA", "处方审核岗", "pw", false, "", "4|T|张三|G9|"},
        {"RB", "处方审核岗", "pw", true, "", "5|T|张三|G9|"},
        {"RC", "处方审核岗", "bad", false, "密码错,请重新填写！", "3|T|||"},
        {"RD", "处方调配岗", "pw", false, "您在[基础资料->员工资料]中的[岗位]不是[处方审核岗]，不能审方！", "3|T|||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        sql(QString("update BM_YG set GW='%1' where BM='0101'").arg(c.post));
        store(c.id, "3");
        sql(QString("update CFD_ZB set SH='T' where ID='%1'").arg(c.id));
        dm->IniDefault->WriteInteger("CFD", "YZLX", 1);
        std::unique_ptr<TFormXS_CF_Add> w(TFormXS_CF_Add::CreateFor(nullptr, *dm, nullptr, {}, c.id, 1));
        w->show();
        dm->IniDefault->WriteInteger("CFD", "YZLX", 0);  // too late for this window
        ASSERT_TRUE(w->btSubmit->isVisible());
        EXPECT_EQ(w->btSubmit->text(), "审批意见[&A]");
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TFormXS_CF_Audit0*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->Edit_Password->setText(c.password);
            (c.back ? d->RadioButton2 : d->RadioButton1)->setChecked(true);
            d->btSure->click();
            if (d->isVisible())
                d->reject();
        });
        prompter.clear();
        w->btSubmit->click();
        EXPECT_EQ(prompter.texts().join("|"), QString(c.message));
        QStringList row;
        for (const char* col : {"SFZT", "SH", "SFYS", "GJBM", "PZ"})
            row << stored(QString("select %1 from CFD_ZB where ID='%2'").arg(col, c.id));
        EXPECT_EQ(row.join("|"), QString(c.after));
        EXPECT_EQ(w->isVisible(), *c.message != 0);
        w->hide();
    }
}

// A review that loses its claim (the stored state changed while the dialog was open) is told and
// the window then shows the stored state and its lock; nothing of the review is written.
TEST_P(PrescriptionWindowTest, ALostReviewShowsTheStoredState)
{
    sql("update BM_YG set SFZH='110101', GJBM='G1', GW='处方审核岗', MM='" + Passwords::Hash("pw") + "' where BM='0202'");
    sql("insert into BM_YG (BM, MC, BMBM, GW, GJBM, MM, QY_FLAG) values ('0101', '张三', '01', '处方审核岗', 'G9', '" +
        Passwords::Hash("pw") + "', 'T')");
    dm->IniDefault->WriteInteger("CFD", "YZLX", 1);
    const QString lost = QStringLiteral("当前处方的审方状态已经发生变化，不能再执行该操作，请重新打开处方再试！");
    const struct {
        const char* id;
        int reviewMode, windowMode;
        const char* sfzt;
        const char* meanwhile;  // SFZT written by another pharmacist while the dialog is open
    } cases[] = {
        {"LA", 1, 0, "1", "4"},
        {"LB", 1, 0, "5", "3"},
        {"LC", 0, 1, "3", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        dm->IniDefault->WriteInteger("CFD", "SFLX", c.reviewMode);
        store(c.id, c.sfzt);
        std::unique_ptr<TFormXS_CF_Add> w(TFormXS_CF_Add::CreateFor(nullptr, *dm, nullptr, {}, c.id, c.windowMode));
        w->show();
        ASSERT_TRUE(w->btSubmit->isVisible());
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            const auto meanwhile = [&] {
                seen = true;
                db::exec(conn(), "update CFD_ZB set SFZT=:s, SFYS='别人' where ID=:id", {{"s", c.meanwhile}, {"id", c.id}});
            };
            if (auto* onSite = qobject_cast<TFormXS_CF_Audit1*>(d)) {
                onSite->ComboBox_SFYS->setEditText(QStringLiteral("赵药师"));
                onSite->Edit_Password->setText("pw");
                meanwhile();
                onSite->btSure->click();
            } else if (auto* remote = qobject_cast<TFormXS_CF_Audit0*>(d)) {
                remote->Edit_Password->setText("pw");
                meanwhile();
                remote->btSure->click();
            }
            if (d && d->isVisible())
                static_cast<QDialog*>(d)->reject();
        });
        prompter.clear();
        w->btSubmit->click();
        EXPECT_TRUE(seen);
        EXPECT_EQ(prompter.texts(), QStringList({lost}));
        EXPECT_EQ(stored("select SFZT from CFD_ZB where ID='" + QString(c.id) + "'"), c.meanwhile);
        EXPECT_EQ(stored("select SFYS from CFD_ZB where ID='" + QString(c.id) + "'"), QStringLiteral("别人"));
        // The window follows what is stored.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->CurrentID(), c.id);
        EXPECT_EQ(w->prescription().document().headerValue("SFZT").toString(), c.meanwhile);
        EXPECT_EQ(w->Edit_SFYS->text(), QStringLiteral("别人"));
        const bool locked = QString(c.meanwhile) != "5";
        EXPECT_EQ(w->btSave1->isVisible(), !locked);
        EXPECT_EQ(w->Edit_XM->isEnabled(), !locked);
        w->hide();
    }
}

// An on-site review of a submitted or accepted prescription keeps its stored date, whatever the
// date box shows; an editable one takes the box's date.
TEST_P(PrescriptionWindowTest, AnOnSiteReviewOfALockedPrescriptionKeepsItsDate)
{
    sql("update BM_YG set SFZH='110101', GJBM='G1', GW='处方审核岗', MM='" + Passwords::Hash("pw") + "' where BM='0202'");
    dm->IniDefault->WriteInteger("CFD", "SFLX", 1);
    dm->IniDefault->WriteInteger("CFD", "YZLX", 1);
    const QDateTime typed(QDate(2024, 6, 1), QTime(8, 0));
    const struct {
        const char* id;
        const char* sfzt;
        const char* rq;  // stored afterwards
    } cases[] = {
        {"D2", "2", "2024-05-01 10:00:00"},
        {"D3", "3", "2024-05-01 10:00:00"},
        {"D1", "1", "2024-06-01 08:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        store(c.id, c.sfzt);
        auto w = open(c.id);
        ASSERT_TRUE(w->btSubmit->isVisible());
        w->DateRQ->setDateTime(typed);
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<TFormXS_CF_Audit1*>(QApplication::activeModalWidget())) {
                d->Edit_Password->setText("pw");
                d->btSure->click();
                if (d->isVisible())
                    d->reject();
            }
        });
        prompter.clear();
        w->btSubmit->click();
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(stored("select SFZT from CFD_ZB where ID='" + QString(c.id) + "'"), "4");
        EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select RQ from CFD_ZB where ID=:id", {{"id", c.id}}))
                      .toString("yyyy-MM-dd hh:mm:ss"),
                  QString(c.rq));
    }
}

// Typing into the number box closes the prescription shown: the buttons and fields follow at
// once, before the box is left.
TEST_P(PrescriptionWindowTest, TypingANumberClosesThePrescriptionAtOnce)
{
    dm->IniDefault->WriteInteger("CFD", "SFLX", 0);
    store("N1", "1");
    auto w = open("N1");
    ASSERT_TRUE(w->btSubmit->isVisible());
    ASSERT_TRUE(w->Edit_XM->isEnabled());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->Edit_ID->setFocus();
    QTest::keyClick(w->Edit_ID, Qt::Key_End);
    QTest::keyClicks(w->Edit_ID, "9");
    EXPECT_FALSE(w->prescription().isOpen());
    EXPECT_FALSE(w->btSubmit->isVisible());
    EXPECT_FALSE(w->Edit_XM->isEnabled());
    EXPECT_FALSE(w->navInsert->isEnabled());
    EXPECT_FALSE(w->Pictures->btChoice[0]->isEnabled());
}

// A submission whose claim is lost after its save (another workstation submitted in between, here
// a trigger flipping the state as the save writes the line) is told, and the window shows the
// stored lock.
TEST_P(PrescriptionWindowTest, ASubmissionThatLosesItsClaimShowsTheStoredState)
{
    dm->IniDefault->WriteInteger("CFD", "SFLX", 0);
    store("CFT", "1");
    if (database().kind() == db::Kind::PostgreSQL) {
        sql("create function flip_cft() returns trigger language plpgsql as $$ begin "
            "update CFD_ZB set SFZT='2' where ID=new.ID; return null; end $$");
        sql("create trigger flip_cft after insert or update on CFD_MX for each row when (new.ID='CFT') "
            "execute function flip_cft()");
    } else {
        for (const char* event : {"insert", "update"})
            sql(QString("create trigger flip_cft_%1 after %1 on CFD_MX when new.ID='CFT' begin "
                        "update CFD_ZB set SFZT='2' where ID=new.ID; end").arg(event));
    }
    auto w = open("CFT");
    ASSERT_TRUE(w->btSubmit->isVisible());
    type(*w, 0, "YL", 3);  // an edit, so the save writes the line
    prompter.clear();
    prompter.answerYes();
    w->btSubmit->click();
    EXPECT_EQ(prompter.texts().value(0), "您确信要提交该处方吗?");
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("当前处方的审方状态已经发生变化，不能再执行该操作，请重新打开处方再试！"))
        << prompter.texts().join("|").toStdString();
    EXPECT_FALSE(prompter.texts().contains("提交成功！"));
    EXPECT_EQ(stored("select SFZT from CFD_ZB where ID='CFT'"), "2");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->prescription().document().headerValue("SFZT").toString(), "2");
    EXPECT_FALSE(w->btSave1->isVisible());
    EXPECT_FALSE(w->Edit_XM->isEnabled());
    EXPECT_FALSE(w->btSubmit->isVisible());
}

// "[&1] 阅读身份证" reads the card with the review station's reader ([CFD] XH, DK) into the
// patient; a card not read is the reader's to tell and leaves the patient; another model, or a
// locked prescription, reads nothing.
TEST_P(PrescriptionWindowTest, TheIdentityCardFillsThePatient)
{
    // The reader's simulator below the program folder: the card it holds is a file beside it.
    const QString library = QDir(dm->ProgramFolder).filePath(cardreaders::LibraryFile("DKQ-116D\\Syn_IDCardRead.dll"));
    QDir().mkpath(QFileInfo(library).path());
    ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("cardsim/DKQ-116D/libSyn_IDCardRead.so"),
                            library));
    QStringEncoder encoder("GBK");
    const auto gbk = [&encoder](const char* text) -> QByteArray { return encoder.encode(QString::fromUtf8(text)); };
    QByteArray record(547, '\0');
    const auto put = [&record](int offset, const QByteArray& v) { record.replace(offset, v.size(), v); };
    put(0, gbk("李四"));
    put(32, gbk("男"));
    put(58, "1985.07.09");
    put(76, gbk("北京市海淀区"));
    put(148, "110108198507090035");
    const auto insertCard = [&](bool present) {
        QFile::remove(library + ".card");
        if (present) {
            QFile f(library + ".card");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(record);
        }
    };
    dm->IniDefault->WriteString("CFD", "DK", "COM3");
    const struct {
        const char* name;
        const char* model;
        bool card;
        const char* sfzt;  // of a stored prescription; null: a new one of M1
        QStringList told;
        bool read;
    } cases[] = {
        {"read", "DKQ-116D", true, nullptr, {}, true},
        {"no card on the reader", "DKQ-116D", false, nullptr, {"读取会员身份证失败！"}, false},
        {"not a reader of identity cards", "HCE300", true, nullptr, {}, false},
        {"locked", "DKQ-116D", true, "2", {}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm->IniDefault->WriteString("CFD", "XH", c.model);
        insertCard(c.card);
        QString id;
        if (c.sfzt)
            store(id = QStringLiteral("S%1").arg(++n), c.sfzt);
        auto w = open(id, c.sfzt ? QString() : QStringLiteral("M1"));
        const QString name = w->Edit_XM->text();
        prompter.clear();
        // By its key, as the cashier presses it.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w.get(), Qt::Key_1, Qt::AltModifier);
        QTest::qWait(300);  // a mnemonic's click is animated
        EXPECT_EQ(prompter.texts(), c.told);
        if (c.read) {
            EXPECT_EQ(w->Edit_XM->text(), QStringLiteral("李四"));
            EXPECT_EQ(w->Edit_SFZH->text(), "110108198507090035");
            EXPECT_EQ(w->ComboBox_XB->currentText(), QStringLiteral("男"));
            EXPECT_EQ(w->Edit_SR->text(), "1985-07-09");
            EXPECT_EQ(w->Edit_DZ->text(), QStringLiteral("北京市海淀区"));
            const GoodsDocument& d = w->prescription().document();
            EXPECT_EQ(d.headerValue("XM").toString(), QStringLiteral("李四"));
            EXPECT_EQ(d.headerValue("SFZH").toString(), "110108198507090035");
            EXPECT_EQ(d.headerValue("DZ").toString(), QStringLiteral("北京市海淀区"));
        } else {
            EXPECT_EQ(w->Edit_XM->text(), name);
        }
        prompter.clear();
    }
    cardreaders::FreeIdentityCardLibraries();
}
