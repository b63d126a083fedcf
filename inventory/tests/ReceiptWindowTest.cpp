/*
 * Drives the windows that confirm the receipt of a transfer and its acceptance, and compares the
 * prompts, the lists and the stored rows. A transfer goes through two flags in order: QR for
 * received, then YS for accepted, and each window lists what is ready for its step or, after the
 * second radio button, what can be taken back. Cancelling runs the other way, so an accepted
 * transfer has to lose its acceptance before its receipt. Modal dialogs block the click that opens
 * them, so the code that operates them is registered beforehand.
 */
#include "KC_DRSHForm.h"
#include "TransferReceipt.h"

#include "DataModuleTest.h"
#include "base/Passwords.h"
#include "devices/SignForm.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QScopeGuard>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace inventory;

namespace {

// Transfers into D2 (and D22, whose code begins with D2): T1 and T3 approved, T2 received, T4
// accepted. T1 has two lines.
class ReceiptWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "李四";
        dm->SessionDate = QDate(2024, 3, 10);
        // D22 begins with D2, so a filter on the prefix D2 finds both. Telling them apart is left
        // to the operator's department rights.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D2', '门店乙', '*', 0, '自营', 'T'), "
                         "('D22', '门店丙', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG, HWBH) values ('Y1', '阿莫西林', 'T', 'A', 'YP-1')");
        // Each row holds the transfer, its receiving department, then the flags QR and YS.
        // Together they cover waiting, received and accepted.
        const char* const headers[][4] = {
            {"T1", "D2", "F", "F"}, {"T2", "D2", "T", "F"}, {"T3", "D22", "F", "F"}, {"T4", "D2", "T", "T"}};
        for (const auto& h : headers)
            db::exec(conn(), "insert into DBD_ZB (ID, RQ, DRBMBM, DRCKBM, SH, QR, YS) values (:id, :rq, :to, 'K2', 'T', "
                             ":qr, :ys)",
                     {{"id", h[0]}, {"rq", QDateTime(QDate(2024, 3, 2), QTime(8, 0))}, {"to", h[1]}, {"qr", h[2]},
                      {"ys", h[3]}});
        // T1 alone gets lines here. Tests that need a line for T2 insert it themselves, and T3
        // shows that a transfer without lines can be confirmed too.
        for (int nb = 1; nb <= 2; ++nb)
            db::exec(conn(), "insert into DBD_MX (ID, NB, XH, YPBM, SCPH, SL) values ('T1', :nb, :nb, 'Y1', 'P1', 2)",
                     {{"nb", nb}});
    }
    std::unique_ptr<TFormKC_DRSH> open()
    {
        // The window is shown because focus and isVisible checks need it on the screen.
        auto w = std::make_unique<TFormKC_DRSH>(nullptr, *dm);
        w->show();
        return w;
    }
    static QStringList ids(TFormKC_DRSH& w)
    {
        QStringList out;
        for (int r = 0; r < w.list().count(); ++r)
            out << w.list().value(r, "ID").toString();
        return out;
    }
    QString stored(const char* column, const char* id = "T1")
    {
        // The column name is put into the SQL text, since a column cannot be a bound parameter;
        // the ID is bound. A null reads as empty text.
        return db::scalar(conn(), QString("select %1 from DBD_ZB where ID=:id").arg(column), {{"id", id}}).toString();
    }
};

TEST_P(ReceiptWindowTest, ListsAndDepartmentPrefixWithinRights)
{
    auto w = open();
    EXPECT_EQ(w->sbCmd->text(), "确认收货[Q]");
    // T1 is the current transfer after opening, so its two lines are shown below the list.
    EXPECT_EQ(ids(*w), (QStringList{"T1", "T3"}));
    EXPECT_EQ(w->lines().count(), 2);
    w->rb2->click();
    EXPECT_EQ(w->sbCmd->text(), "取消收货[Q]");
    EXPECT_FALSE(w->Edit_WD1->isVisibleTo(w.get()));
    // T4 is listed although it is already accepted: this list goes by the receipt alone, and the
    // refusal comes when cancelling is tried.
    EXPECT_EQ(ids(*w), (QStringList{"T2", "T4"}));

    // An operator of D2 only: the prefix D2 does not reach D22.
    w.reset();
    dm->LoginName = "u9";
    dm->DeptRights = "'D2'";
    dm->OtherRights = "'DRQR','DRQX'";
    w = open();
    const int d2 = w->DBLookupComboboxEh_BM->findData("D2");
    ASSERT_GE(d2, 0);
    w->DBLookupComboboxEh_BM->setCurrentIndex(d2);
    w->tbHZ->click();
    // T3 goes to D22 and fits the prefix, but the operator holds D2 alone.
    EXPECT_EQ(ids(*w), QStringList{"T1"});
}

TEST_P(ReceiptWindowTest, ConfirmWithTransportTemperaturesAndLocations)
{
    auto w = open();
    // A bad temperature is refused and changes nothing; a good one reaches every line.
    prompter.clear();
    // The second argument chooses the temperature: 1 is the one at departure, 2 the one at
    // arrival. They end up in QYWD and DHWD of the lines.
    w->ApplyTemperatureToLines("abc", 1);
    EXPECT_EQ(prompter.texts(), QStringList{"[起运温度]不是合法的小数！"});
    w->ApplyTemperatureToLines("3.5", 1);
    w->ApplyTemperatureToLines("7", 2);
    // The location comes from the medicine's own record, HWBH of Y1, and is written into the
    // lines. The second line is checked to show that it is not just the current one.
    w->tbGetHWBHClick();
    EXPECT_EQ(w->lines().value(1, "HWBM").toString(), "YP-1");

    // The dialog refuses a bad time and stays open, then confirms.
    QStringList seen;
    // This runs while the click on sbCmd below is still waiting for the dialog. The texts are
    // copied in the middle because the prompter goes on collecting, and by the end the success
    // message has joined them.
    testkit::onNextModal([&](QWidget* d) {
        auto* qr = qobject_cast<TFormKC_DRSH_QR*>(d);
        ASSERT_NE(qr, nullptr);
        qr->ComboBox1->setEditText("冷藏车");
        // Month 13 and day 40 make this no date. The dialog must name the field and stay open, so
        // the same dialog can then be saved with good times.
        qr->Edit1->setText("2024-13-40");
        qr->btSave->click();
        seen = prompter.texts();
        EXPECT_TRUE(qr->isVisible());
        qr->Edit1->setText("2024-03-02 08:00:00");
        qr->Edit2->setText("2024-03-02 16:30:00");
        qr->btSave->click();
    });
    prompter.clear();
    w->sbCmd->click();
    EXPECT_EQ(seen, QStringList{"[起运时间]不是合法的日期！"});
    EXPECT_EQ(prompter.texts(), (QStringList{"[起运时间]不是合法的日期！", "确认收货成功！"}));
    EXPECT_EQ(stored("QR"), "T");
    EXPECT_EQ(stored("QRR"), "李四");
    EXPECT_EQ(stored("YSGJ"), "冷藏车");
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select DHSJ from DBD_ZB where ID='T1'")),
              QDateTime(QDate(2024, 3, 2), QTime(16, 30)));
    // A count of 2 means that both lines carry the temperatures and the location, which had been
    // set in the window and are stored with the confirmation.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DBD_MX where QYWD=3.5 and DHWD=7 and HWBM='YP-1'").toInt(), 2);
    EXPECT_EQ(ids(*w), QStringList{"T3"});  // the list was read again

    // Cancelling the dialog still confirms, without transport data.
    testkit::onNextModal([](QWidget* d) { qobject_cast<TFormKC_DRSH_QR*>(d)->btExit->click(); });
    prompter.clear();
    w->sbCmd->click();
    EXPECT_EQ(prompter.texts(), QStringList{"确认收货成功！"});
    EXPECT_EQ(stored("QR", "T3"), "T");
    EXPECT_EQ(stored("YSGJ", "T3"), "");
}

TEST_P(ReceiptWindowTest, CancelRefusalsAndRights)
{
    struct Case {
        const char* name;
        const char* id;
        const char* rights;  // the operator's other rights; null: administrator
        bool answerYes;
        QStringList texts;
        const char* qr;  // stored afterwards
    };
    // The cases follow the order of the checks. An accepted transfer and a missing right are
    // refused before any question is asked, so their only text is the refusal even with a Yes
    // waiting. No stops after the question, and Yes alone turns QR to F.
    const Case cases[] = {
        {"accepted", "T4", nullptr, true, {"该单已确认验收，取消收货前，请先取消验收！"}, "T"},
        {"no right", "T2", "'DRQR'", true, {"对不起，您没有[取消调入确认权]！\r\r请在[系统维护->权限设置->其它]中设置！"}, "T"},
        {"answered no", "T2", nullptr, false, {"您确信要执行[取消收货]吗?"}, "T"},
        {"cancelled", "T2", nullptr, true, {"您确信要执行[取消收货]吗?", "取消收货成功！"}, "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with T2 received, whatever an earlier one did to it.
        db::exec(conn(), "update DBD_ZB set QR='T' where ID='T2'");
        dm->LoginName = c.rights ? "u9" : "admin";
        dm->DeptRights = "'D2'";
        // With 'DRQR' alone the operator may confirm but not cancel; cancelling needs 'DRQX' as
        // well.
        dm->OtherRights = c.rights ? c.rights : "";
        auto w = open();
        w->rb2->click();
        const int row = ids(*w).indexOf(c.id);
        ASSERT_GE(row, 0);
        // The button works on the current row, so the transfer of the case is selected in the grid
        // first.
        w->DBGridEh1->view()->setCurrentIndex(w->DBGridEh1->view()->model()->index(row, 0));
        prompter.clear();
        if (c.answerYes)
            prompter.answerYes();
        else
            prompter.answerNo();
        w->sbCmd->click();
        EXPECT_EQ(prompter.texts(), c.texts);
        EXPECT_EQ(stored("QR", c.id), c.qr);
        if (QString(c.qr) == "F") {
            // T2 was inserted without a name in QRR, so this one was written by the cancellation:
            // the column names whoever last changed the receipt.
            EXPECT_EQ(stored("QRR", c.id), "李四");
        }
    }
}

TEST_P(ReceiptWindowTest, AcceptanceWithInspectionSignatureAndItsCancellation)
{
    db::exec(conn(), "update DBD_ZB set DRCKMC='乙库' where ID='T2'");
    // The line has a batch RKPH and an amount of 20 for 2 pieces, which the acceptance books into
    // stock. The empty YSJL marks it as not yet inspected, so the panel shows its defaults.
    db::exec(conn(), "insert into DBD_MX (ID, NB, XH, YPBM, SCPH, RKPH, CB, SL, JE, YSJL) values "
                     "('T2', 1, 1, 'Y1', 'P1', 'R1', 'A', 2, 20, '')");
    // A plain dialog stands in for the signing window. It hands the signer over in two properties,
    // which the caller reads after the dialog was accepted.
    WindowRegistry::Register("TFormSign", [](QWidget* owner, const QStringList&) -> QWidget* {
        auto* d = new QDialog(owner);
        d->setProperty("SignerCode", "E9");
        d->setProperty("SignerName", "王五");
        return d;
    });
    // The guard also unregisters when a failed ASSERT leaves the test early, so the replacement
    // cannot reach the next test.
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormSign"); });
    auto w = std::make_unique<TFormKC_DRYS>(nullptr, *dm);
    w->show();
    EXPECT_EQ(w->sbCmd->text(), "确认验收[Q]");
    // T2 is the one transfer that is received but not accepted; T1 and T3 are not received, and T4
    // is accepted already.
    ASSERT_EQ(w->list().count(), 1);
    EXPECT_EQ(w->list().value(0, "ID").toString(), "T2");
    EXPECT_FALSE(w->btPicture->isEnabled());
    // The defaults of a line not yet accepted, shown in the panel.
    EXPECT_EQ(qobject_cast<QComboBox*>(w->Inspection.value("CY_WG"))->currentText(), "合格");
    EXPECT_EQ(qobject_cast<QComboBox*>(w->Inspection.value("JYBGS"))->currentText(), "有");
    qobject_cast<QComboBox*>(w->Inspection.value("YSJL"))->setEditText("不合格");
    testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
    w->btSign->click();
    EXPECT_EQ(qobject_cast<QLineEdit*>(w->Inspection.value("YSR2"))->text(), "王五");

    prompter.clear();
    prompter.answerYes();
    w->sbCmd->click();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要执行[确认验收]吗?", "确认验收成功！"}));
    EXPECT_EQ(stored("YS", "T2"), "T");
    EXPECT_EQ(stored("YSR", "T2"), "李四");
    // The stored line combines a value changed by hand, a default nobody touched and the signer.
    // Since || gives null when one part is null, a default that was shown but not saved would fail
    // here.
    EXPECT_EQ(db::scalar(conn(), "select YSJL || '/' || CY_WG || '/' || YSR2 from DBD_MX where ID='T2'").toString(),
              "不合格/合格/王五");
    // The 2 pieces of the line are now in the stock of the receiving department and warehouse
    // under their batch.
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where BMBM='D2' and CKBM='K2' and RKPH='R1'").toDouble(), 2);
    EXPECT_EQ(w->list().count(), 0);

    // Sold meanwhile: the cancellation is refused whole.
    db::exec(conn(), "update KC_KCDTB set KCSL=1, KYSL=1, KCJE=10");
    w->rb2->click();
    ASSERT_EQ(w->list().count(), 2);  // T2 and the accepted T4
    EXPECT_EQ(w->sbCmd->text(), "取消验收[Q]");
    EXPECT_FALSE(w->btSign->isEnabled());
    prompter.clear();
    prompter.answerYes();
    w->sbCmd->click();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要执行[取消验收]吗?",
                                             "取消验收失败！原因：取消验收后，调入仓库当前行药品的可用库存数量(1)将为负数！"}));
    // A refusal must leave both sides alone: the transfer stays accepted and the stock stays at 1.
    EXPECT_EQ(stored("YS", "T2"), "T");
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB").toDouble(), 1);
}

}  // namespace

// The lines are the transfer's: neither window's keys add or remove one.
TEST_P(ReceiptWindowTest, TheLinesTakeNoRowsAndLoseNone)
{
    // T2 needs a line for the acceptance window; the receipt window shows those of T1. Without
    // lines the comparison of counts would prove nothing.
    db::exec(conn(), "insert into DBD_MX (ID, NB, XH, YPBM, SCPH, SL) values ('T2', 1, 1, 'Y1', 'P1', 2)");
    auto receipt = open();
    auto acceptance = std::make_unique<TFormKC_DRYS>(nullptr, *dm);
    acceptance->show();
    // The two windows have different types, so both pointers are cast to the common base to fit in
    // one list.
    for (TReceivingListForm* w : {static_cast<TReceivingListForm*>(receipt.get()), static_cast<TReceivingListForm*>(acceptance.get())}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const int before = w->lines().count();
        ASSERT_GT(before, 0);
        QTableView* view = w->DBGridEh2->view();
        view->setFocus();
        // The last row is chosen on purpose, because that is where the Down key could append a new
        // row.
        view->setCurrentIndex(view->model()->index(before - 1, 0));
        QTest::keyClick(view, Qt::Key_Insert);
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Down);
        // The row set and the grid's model are counted separately, so a row that appears in just
        // one of them is noticed too.
        EXPECT_EQ(w->lines().count(), before);
        EXPECT_EQ(view->model()->rowCount(), before);
    }
}

// The inspection signed with the real password dialog: the only acceptor of the receiving
// department is proposed, a wrong password keeps the dialog open, the right one signs the line.
TEST_P(ReceiptWindowTest, TheInspectionIsSignedWithTheAcceptorsPassword)
{
    db::exec(conn(), "insert into DBD_MX (ID, NB, XH, YPBM, SCPH, RKPH, CB, SL, JE, YSJL) values "
                     "('T2', 1, 1, 'Y1', 'P1', 'R1', 'A', 2, 20, '')");
    // Both employees belong to D2 and share the password, and they differ in their post. The
    // dialog must therefore choose by post when it offers 赵验收 alone.
    db::exec(conn(), "insert into BM_YG (BM, ID, MC, BMBM, DLMC, MM, QY_FLAG, GW) values "
                     "('E7', '0007', '赵验收', 'D2', 'zys', :m, 'T', '验收岗'), "
                     "('E8', '0008', '钱复核', 'D2', 'qfh', :m, 'T', '复核岗')",
             {{"m", Passwords::Hash("pw7")}});
    // The global receives a plain pointer while dm keeps the ownership. It is set before the real
    // dialog is registered and opened.
    FormDM = dm.get();
    RegisterSignDialog();
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormSign"); });
    auto w = std::make_unique<TFormKC_DRYS>(nullptr, *dm);
    w->show();
    ASSERT_EQ(w->list().count(), 1);
    QStringList listed;
    testkit::onNextModal([&](QWidget* d) {
        auto* sign = qobject_cast<TFormSign*>(d);
        ASSERT_NE(sign, nullptr);
        for (int i = 0; i < sign->ComboBox_User->count(); ++i)
            listed << sign->ComboBox_User->itemText(i);
        EXPECT_EQ(sign->ComboBox_User->currentText(), "赵验收");
        // The wrong password comes first. If it closed the dialog, the ASSERT after it would stop
        // this function before the right one is typed.
        sign->Edit_Password->setText("pw8");
        sign->btSure->click();
        ASSERT_TRUE(sign->isVisible());
        sign->Edit_Password->setText("pw7");
        sign->btSure->click();
    });
    w->btSign->click();
    EXPECT_EQ(listed, QStringList{"赵验收"});
    // One text in all: the right password signs without a message.
    EXPECT_EQ(prompter.texts(), QStringList{"密码错,请重新填写！"});
    EXPECT_EQ(qobject_cast<QLineEdit*>(w->Inspection.value("YSR2"))->text(), "赵验收");
}

// googletest joins tests and instantiations when the program starts, so the test below this line
// runs for both kinds as well.
INSTANTIATE_BOTH_KINDS(ReceiptWindowTest);

// 图片 opens the inspection pictures of the batch's latest purchase acceptance through the
// registered window's contract, for viewing only.
TEST_P(ReceiptWindowTest, ThePictureButtonShowsTheLatestAcceptancesInspectionPicturesViewOnly)
{
    db::exec(conn(), "insert into DBD_MX (ID, NB, XH, YPBM, SCPH, RKPH, CB, SL, JE, YSJL) values "
                     "('T2', 1, 1, 'Y1', 'P1', 'R1', 'A', 2, 20, '')");
    // A2 is the later acceptance although its SH is F, so the date decides here and not that flag.
    db::exec(conn(), "insert into YSD_ZB (ID, RQ, SH) values ('A1', '2024-01-01 00:00:00', 'T'), "
                     "('A2', '2024-03-01 00:00:00', 'F')");
    db::exec(conn(), "insert into YSD_MX (ID, XH, YPBM, SCPH) values ('A1', 1, 'Y1', 'P1'), ('A2', 1, 'Y9', 'P1'), "
                     "('A2', 2, 'Y1', 'P1')");
    db::exec(conn(), "insert into YSD_TP (ID, SN, PIC0, PIC3) values ('A1', 1, :old, null), ('A2', 2, :a, :b)",
             {{"old", QByteArray("old")}, {"a", QByteArray("first")}, {"b", QByteArray("fourth")}});
    QStringList args;
    QVariantList handed;
    WindowRegistry::Register("TFormGSP_CheckPic", [&](QWidget* owner, const QStringList& a) -> QWidget* {
        args = a;
        return new QDialog(owner);
    });
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormGSP_CheckPic"); });
    auto w = std::make_unique<TFormKC_DRYS>(nullptr, *dm);
    w->show();
    ASSERT_TRUE(w->btPicture->isEnabled());
    testkit::onNextModal([&](QWidget* d) {
        // The pictures are handed over as a property of the dialog, so they are read while it is
        // open. Rejecting it then ends the viewing.
        handed = d->property("Pictures").toList();
        static_cast<QDialog*>(d)->reject();
    });
    w->btPicture->click();
    // The single argument "T" asks the picture window for viewing only.
    EXPECT_EQ(args, QStringList{"T"});
    // The list has ten places and a picture keeps the place of its column: PIC0 is at 0 and PIC3
    // at 3. A missing picture leaves an empty entry, so later ones do not move up.
    ASSERT_EQ(handed.size(), 10);
    EXPECT_EQ(handed[0].toByteArray(), QByteArray("first"));
    EXPECT_EQ(handed[3].toByteArray(), QByteArray("fourth"));
    EXPECT_TRUE(handed[1].toByteArray().isEmpty());
}
