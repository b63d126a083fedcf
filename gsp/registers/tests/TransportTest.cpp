// The carriers, drivers and vehicles and the drug transport note on both kinds: the typed filter,
// the carrier lists and their delete rule, the note's checks, times, numbers, rights, approval
// claim and delete, and the receiving-unit lookup, driven offscreen.
#include "GSP_CYDWForm.h"
#include "GSP_YSDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "PdfText.h"
#include "RegisterKeys.h"
#include "print/CurrentPrinter.h"
#include "print/ReportTemplate.h"
#include "print/TemplateStore.h"
#include "db/Db.h"
#include "docs/Numbering.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// The reason text expected when an approval finds its note already changed by someone else. The
// two-workstation test joins it to the failure prefix and compares the whole message.
const QString kLost = QStringLiteral("单据已被其他用户修改或删除。");

// Two carriers: 1 顺达物流 with two drivers and a vehicle, 2 安达快运 with one driver. Partners
// for the receiving unit: K1 and K2 share a telephone, K3 is disabled.
class TransportTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The expected number beginning 260601 and the dates of the pickers in a new note follow
        // from this date, so changing it means changing those expectations too.
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorDept = "01";
        dm->OperatorCode = "E1";
        dm->OperatorName = QStringLiteral("张三");
        dm->MachineCode = "10";
        dm->Settings.DZ = QStringLiteral("广州市天河路1号");
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('02', '二店', '*', 0, '自营', 'T')");
        sql("insert into GSP_CYDW (DWMC, FZR, DH, DZ) values ('顺达物流', '赵一', '020-111', '白云区'), "
            "('安达快运', '钱二', '020-222', '顺德区')");
        // The insert names no ID, so the keys are read back by carrier name. The driver and
        // vehicle rows below need them as DWID, and the tests compare against them.
        carrier1 = db::scalar(conn(), "select ID from GSP_CYDW where DWMC='顺达物流'").toLongLong();
        carrier2 = db::scalar(conn(), "select ID from GSP_CYDW where DWMC='安达快运'").toLongLong();
        // The rows are shaped for the filter cases: 李 begins 李明 but stands second in 王李, all three
        // id numbers contain 440, and only 周立 has a licence with J3.
        db::exec(conn(),
                 "insert into GSP_SJXX (DWID, XM, XB, SFZH, JSZH) values (:a, '李明', '男', '4401A', 'J100'), "
                 "(:a, '王李', '女', '4402B', 'J200'), (:b, '周立', '男', '4403C', 'J300')",
                 {{"a", carrier1}, {"b", carrier2}});
        // Only the first carrier gets a vehicle. The second is held by its one driver alone, so
        // removing that driver is enough to make it deletable.
        db::exec(conn(), "insert into GSP_CLXX (DWID, CLMC, CPH, CLLX) values (:a, '冷藏车', '粤A12345', '厢式')",
                 {{"a", carrier1}});
        sql("insert into BM_WLDW (BM, MC, JP, DH, SJ, DZ, DWLX, QY_FLAG) values "
            "('K1', '仁和诊所', 'RHZS', '020-555', '13800001111', '越秀区1号', 2, 'T'), "
            "('K2', '康宁药房', 'KNYF', '020-555', '13900002222', '海珠区2号', 2, 'T'), "
            "('K3', '停用诊所', 'TYZS', '020-777', '13700003333', '荔湾区3号', 2, 'F')");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // The column name is spliced into the statement because a name cannot be bound as a parameter;
    // only the number is bound. A null column reads as empty text, so this helper does not tell
    // null from ''.
    QString stored(const QString& number, const char* column)
    {
        return db::scalar(conn(), QString("select %1 from GSP_YSD where ID=:id").arg(column), {{"id", number}}).toString();
    }
    // A note window filled as far as every check passes, to the carrier's first driver and plate.
    void fill(TFormGSP_YSD_Add& w, bool withDepartment)
    {
        // The handler is called by hand after the index is set, so the result does not depend on
        // which combo box signal the window listens to. A note filled this way has no receiving
        // unit or address of its own.
        if (withDepartment) {
            w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("02"));
            w.DBLookupComboboxEh_BMKeyValueChanged();
        } else {
            // K1 brings its name 仁和诊所 and its address 越秀区1号 into the note, which satisfies the
            // unit and address checks together.
            w.SQL_ZBDWBMSetText("K1", true);
        }
        // The carrier comes before the driver and the plate: its handler fills the lists of those
        // two boxes, and setting their text last keeps that refill from replacing it.
        w.DBLookupComboboxEh_DW->setCurrentIndex(w.DBLookupComboboxEh_DW->findData(QString::number(carrier1)));
        w.DBLookupComboboxEh_DWKeyValueChanged();
        w.DBComboBox_JSY->setEditText(QStringLiteral("李明"));
        w.DBComboBox_CPH->setEditText(QStringLiteral("粤A12345"));
    }
    // Zero until prepare() has read the real keys back.
    qint64 carrier1 = 0, carrier2 = 0;
};

// ---- The carrier registers ----

TEST_P(TransportTest, TheFilterNarrowsTheFetchedRowsByTheFirstColumnsBeginningAndTheOthersContents)
{
    TFormGSP_SJXX_List list(nullptr, *dm);
    ASSERT_NE(list.Edit_FilterContent, nullptr);
    EXPECT_EQ(list.Edit_FilterContent->property("Tag").toInt(), 8);
    // isVisibleTo asks whether the control would show if the list did. The list is never shown in
    // this test, so isVisible would be false for every control and prove nothing.
    EXPECT_FALSE(list.tbTJ->isVisibleTo(&list));
    EXPECT_FALSE(list.DateTimePicker1->isVisibleTo(&list));
    EXPECT_FALSE(list.DBLookupComboboxEh_BM->isVisibleTo(&list));
    // The value % stands for all carriers; the first 汇总 below runs with it and brings the drivers
    // of both.
    EXPECT_EQ(list.DBLookupComboboxEh_DW->currentData().toString(), "%");
    // Before 汇总 there is nothing to narrow, and nothing is read.
    list.Edit_FilterContent->setText(QStringLiteral("李"));
    EXPECT_EQ(list.rows().count(), 0);
    // The filter is emptied first because it stays in force over a 汇总; with 李 still in it only one
    // of the three rows would show.
    list.Edit_FilterContent->clear();
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 3);
    // A driver row holds just the carrier's key in DWID, so a name here shows that the list looks
    // the carrier up.
    EXPECT_EQ(list.rows().value(0, "DWMC").toString(), QStringLiteral("顺达物流"));

    // The cases run one after another on the same fetched rows with no 汇总 between them. Each must
    // therefore filter the whole fetched set and not the previous result: after % has left
    // nothing, the empty text has to bring all three back. The names are compared in order as
    // well.
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"李", {QStringLiteral("李明")}},                       // 王李 holds it further on: not shown
        {"女", {QStringLiteral("王李")}},                       // the sex contains it
        {"440", {QStringLiteral("李明"), QStringLiteral("王李"), QStringLiteral("周立")}},  // the id number
        {"j3", {QStringLiteral("周立")}},                       // the licence, A-Z in either case
        {"%", {}},                                              // a typed % is itself
        {"", {QStringLiteral("李明"), QStringLiteral("王李"), QStringLiteral("周立")}},  // cleared: all again
    };
    for (const auto& c : cases) {
        list.Edit_FilterContent->setText(QString::fromUtf8(c.text));
        QStringList names;
        for (int r = 0; r < list.rows().count(); ++r)
            names << list.rows().value(r, "XM").toString();
        EXPECT_EQ(names, c.names) << c.text;
    }
    // The filter holds over the next 汇总, and a carrier chosen counts only then.
    list.Edit_FilterContent->setText(QStringLiteral("周"));
    // Choosing a carrier reads nothing by itself, so 周立 is still listed although the box now names
    // the other carrier.
    list.DBLookupComboboxEh_DW->setCurrentIndex(list.DBLookupComboboxEh_DW->findData(QString::number(carrier1)));
    EXPECT_EQ(list.rows().count(), 1);
    list.tbHZClick();
    EXPECT_EQ(list.rows().count(), 0) << "周立 drives for the other carrier";
    // The two drivers of the first carrier were fetched while the filter hid them, so clearing it
    // shows them without another 汇总.
    list.Edit_FilterContent->clear();
    EXPECT_EQ(list.rows().count(), 2);
}

TEST_P(TransportTest, ACarrierItsDriversOrVehiclesNameIsNotDeletedAndAMemberOfAGoneCarrierIsNotListed)
{
    TFormGSP_CYDW_List carriers(nullptr, *dm);
    EXPECT_EQ(carriers.tbEdit->text(), QStringLiteral("编辑[&E]"));
    carriers.tbHZClick();
    ASSERT_EQ(carriers.rows().count(), 2);
    // Row 0 is 顺达物流, which has two drivers and a vehicle. The refusal comes after the
    // confirmation, so both texts are expected in that order.
    carriers.setCurrentRow(0);
    prompter.answerYes();
    carriers.tbDeleteClick();
    EXPECT_EQ(prompter.texts(),
              (QStringList{QStringLiteral("您确信要删除当前行吗?"), QString::fromUtf8(kCarrierInUse)}));
    EXPECT_EQ(carriers.rows().count(), 2) << "the row stays in the list as in the table";
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_CYDW").toInt(), 2);

    // Without members it goes; a note naming it keeps its name.
    db::exec(conn(), "delete from GSP_SJXX where DWID=:b", {{"b", carrier2}});
    // The list is not collected again after the driver's row is gone, so the delete has to judge
    // by the tables as they are now and not by anything read at the 汇总.
    carriers.setCurrentRow(1);
    prompter.clear();
    prompter.answerYes();
    carriers.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行吗?")});
    EXPECT_EQ(carriers.rows().count(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_CYDW").toInt(), 1);

    // A driver whose carrier was removed behind the list's back is not listed.
    db::exec(conn(), "insert into GSP_SJXX (DWID, XM) values (9999, '孤儿')");
    TFormGSP_SJXX_List drivers(nullptr, *dm);
    drivers.tbHZClick();
    // Three drivers were seeded, 周立 was deleted above and the orphan with carrier 9999 is left
    // out, which leaves 李明 and 王李.
    EXPECT_EQ(drivers.rows().count(), 2);
}

TEST_P(TransportTest, AltEOpensTheEditWindowNotTheExitAndThePlainPrintHasNoDateRange)
{
    TFormGSP_CYDW_List list(nullptr, *dm);
    // This test sends real key clicks and asks for the focus, so the list has to be on screen
    // first, which the tests calling the slots directly do not need.
    registerkeys::shown(list);
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 2);
    QString title;
    // The hook is set before the key is sent because the edit window runs modally inside that key
    // click. It notes the title and rejects the window, without which the click would not return.
    testkit::onNextModal([&](QWidget* m) {
        title = m->windowTitle();
        static_cast<QDialog*>(m)->reject();
    });
    list.DBGridEh1->view()->setFocus();
    QTest::keyClick(list.DBGridEh1->view(), Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(title, QStringLiteral("承运单位－编辑"));
    // Still being visible shows that Alt+E was not taken as the exit.
    EXPECT_TRUE(list.isVisible());
    // F1 puts the focus in the filter (the list active again once the edit window went).
    registerkeys::shown(list);
    list.DBGridEh1->view()->setFocus();
    QTest::keyClick(list.DBGridEh1->view(), Qt::Key_F1);
    EXPECT_EQ(list.focusWidget(), list.Edit_FilterContent);
    EXPECT_EQ(list.reportValue(QStringLiteral("起始日期")), std::nullopt) << "a template gets no values";
    list.close();
}

TEST_P(TransportTest, TheDriverWindowStartsMaleAndNeedsItsCarrierThenItsName)
{
    // The null last argument opens the window on a new row instead of an existing one, as the
    // title confirms.
    TFormGSP_SJXX_Add w(nullptr, *dm, nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("司机信息－新增"));
    auto* sex = qobject_cast<QComboBox*>(w.control("XB"));
    ASSERT_NE(sex, nullptr);
    EXPECT_EQ(sex->currentText(), QStringLiteral("男"));
    auto* carrier = qobject_cast<QComboBox*>(w.control("DWID"));
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->count(), 2);
    // Both carriers are offered but none is preselected, which is what makes the first save below
    // fail.
    EXPECT_EQ(carrier->currentIndex(), -1);
    // setText does not emit textEdited, which Qt keeps for typing by the user. The signal is
    // emitted by hand so that the window takes the text as an entry.
    w.edit("XM")->setText(QStringLiteral("孙五"));
    Q_EMIT w.edit("XM")->textEdited(QStringLiteral("孙五"));
    w.btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[承运单位]！")});
    carrier->setCurrentIndex(carrier->findData(QString::number(carrier2)));
    // In the same way setCurrentIndex does not emit activated, so the user's choice is completed
    // by hand.
    Q_EMIT carrier->activated(carrier->currentIndex());
    w.edit("XM")->clear();
    Q_EMIT w.edit("XM")->textEdited(QString());
    prompter.clear();
    w.btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[司机姓名]！")});
    w.edit("XM")->setText(QStringLiteral("孙五"));
    Q_EMIT w.edit("XM")->textEdited(QStringLiteral("孙五"));
    prompter.clear();
    w.btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    // The box shows the carrier's name, but the row must hold its key.
    EXPECT_EQ(db::scalar(conn(), "select DWID from GSP_SJXX where XM=:x", {{"x", QStringLiteral("孙五")}}).toLongLong(),
              carrier2);
    EXPECT_EQ(db::scalar(conn(), "select CZY from GSP_SJXX where XM=:x", {{"x", QStringLiteral("孙五")}}).toString(),
              QStringLiteral("张三"));
    // The vehicle window: 保险情况 third in the tab order.
    TFormGSP_CLXX_Add v(nullptr, *dm, nullptr);
    // The focus chain also runs through labels and other widgets without a Tab stop, so the walk
    // goes on until it meets one that Tab would reach. The chain is circular, so at the latest it
    // ends at the plate field itself.
    QWidget* next = v.control("CPH")->nextInFocusChain();
    while (next && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, v.control("BXQK"));
}

// ---- The note ----

TEST_P(TransportTest, ANewNoteStartsFromTheCounterTheCompanyAddressAndTheServerDate)
{
    TFormGSP_YSD_Add w(nullptr, *dm, nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("药品运输单－新增"));
    // Only the date at the beginning and the counter at the end are checked; the part between them
    // is left open.
    EXPECT_TRUE(w.Edit_ID->text().startsWith("260601") && w.Edit_ID->text().endsWith("0001"))
        << w.Edit_ID->text().toStdString();
    EXPECT_EQ(w.Edit_FHDZ->text(), QStringLiteral("广州市天河路1号"));
    // A note without a receiving department holds % as its code and no name.
    EXPECT_EQ(w.document().value("BMBM").toString(), "%");
    EXPECT_TRUE(w.Edit_BMMC->text().isEmpty());
    EXPECT_EQ(w.Edit_CZY->text(), QStringLiteral("张三"));
    // These are the note's own date and the date halves of dispatch and arrival. The time halves,
    // checked next, start at midnight.
    for (QDateEdit* p : {w.DateTimePicker1, w.DateTimePicker11, w.DateTimePicker21})
        EXPECT_EQ(p->date(), QDate(2026, 6, 1));
    for (QTimeEdit* t : {w.DateTimePicker12, w.DateTimePicker22})
        EXPECT_EQ(t->time(), QTime(0, 0));
    // Approving is open on a note not yet saved because it saves first; there is no approval to
    // take back yet.
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_FALSE(w.btNotOK->isEnabled());
    EXPECT_EQ(w.btSave->text(), QStringLiteral("保    存(&S)"));
    EXPECT_EQ(w.Edit_ID->maxLength(), 16);
    EXPECT_TRUE(w.DateTimePicker1->isEnabled());
    // The setting is changed between the two windows: the first shows the date open for change,
    // and the second, built afterwards, shows it locked.
    dm->Settings.DenyChangeBillDate = true;
    TFormGSP_YSD_Add locked(nullptr, *dm, nullptr);
    EXPECT_FALSE(locked.DateTimePicker1->isEnabled());
}

TEST_P(TransportTest, TheNotesControlsComeInTheirTabOrderAndAreTheApprovalsToLock)
{
    TFormGSP_YSD_Add w(nullptr, *dm, nullptr);
    const QList<QWidget*> expected{w.Edit_ID, w.DateTimePicker1, w.Edit_YSSX, w.Edit_YSFS, w.DateTimePicker11,
                                   w.DateTimePicker12, w.Edit_FHDZ, w.DBLookupComboboxEh_BM, w.DBEdit_DWBM,
                                   w.Edit_SHDZ, w.DateTimePicker21, w.DateTimePicker22, w.DBLookupComboboxEh_DW,
                                   w.Edit_JBR, w.DBComboBox_JSY, w.DBComboBox_CPH, w.Edit_YPJS, w.Edit_BZ, w.btSave};
    // The walk starts at the number and ends when the chain comes round again or as many controls
    // were found as expected. A control out of place, or a foreign one with a Tab stop, makes the
    // lists differ. The inner editors of date boxes and combo boxes sit in the same chain and are
    // passed over by the type of their parent, since the outer control already counts.
    QList<QWidget*> order{w.Edit_ID};
    for (QWidget* at = w.Edit_ID->nextInFocusChain(); at && at != w.Edit_ID && order.size() < expected.size();
         at = at->nextInFocusChain())
        if (at->focusPolicy() & Qt::TabFocus && expected.contains(at) && !order.contains(at))
            order << at;
        else if (at->focusPolicy() & Qt::TabFocus && !at->parentWidget()->inherits("QAbstractSpinBox") &&
                 !qobject_cast<QComboBox*>(at->parentWidget()) && !expected.contains(at))
            order << at;  // anything else with a Tab stop is out of place
    EXPECT_EQ(order, expected);
    // mid(1, size - 2) drops the first and the last entry, the number and the save button. The
    // number stays open after approval so that another note can be loaded.
    for (QWidget* c : expected.mid(1, expected.size() - 2))
        EXPECT_EQ(c->property("Tag").toInt(), 9) << c->metaObject()->className();
    // The picker button is no Tab stop, so the loop above does not cover it, yet an approval must
    // lock it with the rest.
    EXPECT_EQ(w.btChoiceWLDW->property("Tag").toInt(), 9);
    EXPECT_FALSE(w.Edit_CZY->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(w.btChoiceWLDW->focusPolicy() & Qt::TabFocus);
}

TEST_P(TransportTest, TheChecksComeInOrderAndTheUnitAndAddressOnlyWithoutAReceivingDepartment)
{
    // Each case takes a note that would pass every check, lets undo spoil one thing and names the
    // single message expected. The department flag picks which way the note is filled.
    struct Case {
        const char* name;
        bool department;
        std::function<void(TFormGSP_YSD_Add&)> undo;
        QString said;
    };
    // The case whose undo does nothing shows the exception: with a department chosen, the save
    // passes although neither unit nor address was ever entered.
    const Case cases[] = {
        {"dispatch address", false, [](TFormGSP_YSD_Add& w) { w.Edit_FHDZ->clear(); Q_EMIT w.Edit_FHDZ->textEdited(QString()); },
         QStringLiteral("请先填写[发货地址]！")},
        {"unit", false, [](TFormGSP_YSD_Add& w) { w.SQL_ZBDWBMSetText(QString(), true); }, QStringLiteral("请先填写[收货单位]！")},
        {"address", false, [](TFormGSP_YSD_Add& w) { w.Edit_SHDZ->clear(); Q_EMIT w.Edit_SHDZ->textEdited(QString()); },
         QStringLiteral("请先填写[收货地址]！")},
        {"no unit with a department", true, [](TFormGSP_YSD_Add&) {}, QStringLiteral("保存成功！")},
        {"carrier", true, [](TFormGSP_YSD_Add& w) { w.DBLookupComboboxEh_DW->setCurrentIndex(-1); },
         QStringLiteral("请先填写[承运单位]！")},
        {"driver", false, [](TFormGSP_YSD_Add& w) { w.DBComboBox_JSY->setEditText(QString()); }, QStringLiteral("请先填写[驾驶员]！")},
        {"plate", true, [](TFormGSP_YSD_Add& w) { w.DBComboBox_CPH->setEditText(QString()); }, QStringLiteral("请先填写[车牌号]！")},
    };
    for (const Case& c : cases) {
        // A fresh window for each case keeps the entry spoiled in one from reaching the next.
        TFormGSP_YSD_Add w(nullptr, *dm, nullptr);
        fill(w, c.department);
        c.undo(w);
        prompter.clear();
        w.btSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{c.said}) << c.name;
        const bool saved = c.said == QStringLiteral("保存成功！");
        // The row is looked up by the window's own number, so a refused save is shown to have
        // written nothing under it.
        EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_YSD where ID=:id", {{"id", w.Edit_ID->text()}}).toInt(),
                  saved ? 1 : 0)
            << c.name;
        if (saved) {
            EXPECT_EQ(stored(w.Edit_ID->text(), "BMBM"), "02");
            EXPECT_EQ(stored(w.Edit_ID->text(), "BMMC"), QStringLiteral("二店"));
            // The saved note is removed so that the following cases start from an empty table. The
            // counter is not wound back, which does no harm as the numbers are read from the
            // windows.
            sql("delete from GSP_YSD");
        }
    }
}

TEST_P(TransportTest, TheTimesAreStoredAsPickedAndTheCarrierOffersItsDriversAndPlates)
{
    TFormGSP_YSD_Add w(nullptr, *dm, nullptr);
    fill(w, false);
    // The note keeps the carrier's name as text beside its key, so the name can outlive the
    // carrier's row.
    EXPECT_EQ(w.document().value("CYDW").toString(), QStringLiteral("顺达物流"));
    QStringList drivers, plates;
    for (int i = 0; i < w.DBComboBox_JSY->count(); ++i)
        drivers << w.DBComboBox_JSY->itemText(i);
    for (int i = 0; i < w.DBComboBox_CPH->count(); ++i)
        plates << w.DBComboBox_CPH->itemText(i);
    EXPECT_EQ(drivers, (QStringList{QStringLiteral("李明"), QStringLiteral("王李")}));
    EXPECT_EQ(plates, QStringList{QStringLiteral("粤A12345")});
    // A name not registered is taken as typed.
    w.DBComboBox_JSY->setEditText(QStringLiteral("临时司机"));
    // Each moment is entered in two pickers and stored as one value: 3 June and 14:30 become
    // 2026-06-03 14:30:00 in FHRQ, 4 June and 9:05 become 2026-06-04 09:05:00 in SHRQ.
    w.DateTimePicker11->setDate(QDate(2026, 6, 3));
    w.DateTimePicker12->setTime(QTime(14, 30));
    w.DateTimePicker21->setDate(QDate(2026, 6, 4));
    w.DateTimePicker22->setTime(QTime(9, 5));
    w.btSaveClick();
    ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    const QString number = w.Edit_ID->text();
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select FHRQ from GSP_YSD where ID=:id", {{"id", number}})),
              QDateTime(QDate(2026, 6, 3), QTime(14, 30, 0)));
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select SHRQ from GSP_YSD where ID=:id", {{"id", number}})),
              QDateTime(QDate(2026, 6, 4), QTime(9, 5, 0)));
    EXPECT_EQ(stored(number, "JSY"), QStringLiteral("临时司机"));
    EXPECT_EQ(stored(number, "DWID").toLongLong(), carrier1);
    // Unit name and address were copied from partner K1 when its code was set; neither was typed
    // here.
    EXPECT_EQ(stored(number, "SHDW"), QStringLiteral("仁和诊所"));
    EXPECT_EQ(stored(number, "SHDZ"), QStringLiteral("越秀区1号"));
    EXPECT_EQ(stored(number, "SH"), "F");

    // Loaded again: the pickers show the stored moments; a deleted carrier leaves the box empty and
    // the save refused until one is chosen.
    db::exec(conn(), "delete from GSP_CLXX where DWID=:a", {{"a", carrier1}});
    db::exec(conn(), "delete from GSP_SJXX where DWID=:a", {{"a", carrier1}});
    // The rows are deleted straight in the tables, past the list's own delete rule, so the note's
    // DWID now points at no carrier.
    db::exec(conn(), "delete from GSP_CYDW where ID=:a", {{"a", carrier1}});
    TFormGSP_YSD_Add again(nullptr, *dm, nullptr);
    again.Edit_ID->setText(number);
    // Setting the text does not leave the field, and it is on leaving it that the typed number is
    // looked up.
    again.Edit_IDExit();
    EXPECT_EQ(again.DateTimePicker12->time(), QTime(14, 30));
    EXPECT_EQ(again.DateTimePicker21->date(), QDate(2026, 6, 4));
    // The stored key is no longer among the box's entries, so nothing is selected, while the
    // driver, stored as plain text, comes back unchanged.
    EXPECT_EQ(again.DBLookupComboboxEh_DW->currentIndex(), -1);
    EXPECT_EQ(again.DBComboBox_JSY->currentText(), QStringLiteral("临时司机"));
    prompter.clear();
    again.btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[承运单位]！")});
}

TEST_P(TransportTest, ATypedNumberLoadsItsNoteOrStartsOneAndOnlyTheFirstSaveSetsTheCounter)
{
    TFormGSP_YSD_Add first(nullptr, *dm, nullptr);
    fill(first, true);
    first.btSaveClick();
    const QString saved = first.Edit_ID->text();
    ASSERT_EQ(stored(saved, "SH"), "F");

    TFormGSP_YSD_Add w(nullptr, *dm, nullptr);
    // The first note's save used 0001, and this window was opened after it.
    EXPECT_TRUE(w.Edit_ID->text().endsWith("0002")) << w.Edit_ID->text().toStdString();
    // An existing number: that note.
    w.Edit_ID->setText(saved);
    w.Edit_IDExit();
    // The title still says 新增 with an existing note loaded. Whether the note is new has to be read
    // from document().isNew().
    EXPECT_EQ(w.windowTitle(), QStringLiteral("药品运输单－新增"));
    EXPECT_FALSE(w.document().isNew());
    EXPECT_EQ(w.DBComboBox_JSY->currentText(), QStringLiteral("李明"));
    // An unknown one: a new note under it, whose first save sets the counter from its last digits.
    const QString typed = QStringLiteral("2606011000") + "0042";
    // The last four digits of the typed number, 0042, become the counter at the first save, so the
    // next window offers 0043.
    w.Edit_ID->setText(typed);
    w.Edit_IDExit();
    EXPECT_TRUE(w.document().isNew());
    EXPECT_EQ(w.Edit_FHDZ->text(), QStringLiteral("广州市天河路1号"));
    fill(w, true);
    prompter.clear();
    w.btSaveClick();
    ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    TFormGSP_YSD_Add next(nullptr, *dm, nullptr);
    EXPECT_TRUE(next.Edit_ID->text().endsWith("0043")) << next.Edit_ID->text().toStdString();
    // A second save of that note moves the counter no more.
    sql("update GG_LSH set LSH=50");
    w.Edit_JBR->setText(QStringLiteral("孙经办"));
    Q_EMIT w.Edit_JBR->textEdited(QStringLiteral("孙经办"));
    prompter.clear();
    w.btSaveClick();
    EXPECT_EQ(stored(typed, "JBR"), QStringLiteral("孙经办"));
    // If the second save had set the counter again from 0042, this window would offer 0043. The
    // 0051 shows that the 50 put there by hand was left alone.
    TFormGSP_YSD_Add later(nullptr, *dm, nullptr);
    EXPECT_TRUE(later.Edit_ID->text().endsWith("0051")) << later.Edit_ID->text().toStdString();
}

TEST_P(TransportTest, TwoWindowsOfOneNewNumberSaveOnceAndTheSecondKeepsItsEntries)
{
    // Both windows are opened before either saves. Opening one reserves no number, so both are
    // offered the same.
    TFormGSP_YSD_Add a(nullptr, *dm, nullptr);
    TFormGSP_YSD_Add b(nullptr, *dm, nullptr);
    ASSERT_EQ(a.Edit_ID->text(), b.Edit_ID->text());
    // One is filled with a department and the other with a unit, so the surviving row tells whose
    // save went through: BMBM 02 is the first window's.
    fill(a, true);
    fill(b, false);
    a.btSaveClick();
    prompter.clear();
    b.btSaveClick();
    ASSERT_EQ(prompter.texts().size(), 1);
    // Only the beginning is compared, as the reason that follows is not fixed by this test.
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("保存失败！原因："))) << prompter.texts()[0].toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_YSD").toInt(), 1);
    EXPECT_EQ(stored(a.Edit_ID->text(), "BMBM"), "02");
    EXPECT_EQ(b.DBEdit_DWBM->text(), "K1") << "entries kept";
    // The window has not turned into the other user's note; its entries still belong to an unsaved
    // one.
    EXPECT_TRUE(b.document().isNew());
}

TEST_P(TransportTest, TheRightsComeAsThePartSaysAndAnApprovedNoteIsReadOnly)
{
    // This login replaces the fixture's. Under it the contents of BillRights decide, as the
    // refusals below show: approving passes with YPYSD6 and taking the approval back with YPYSD7.
    dm->LoginName = "clerk";
    dm->DeptRights = "'01','02'";
    TFormGSP_YSD_Add w(nullptr, *dm, nullptr);
    fill(w, true);
    const QString number = w.Edit_ID->text();
    // No approval right: refused after the note was saved.
    dm->BillRights = "'YPYSD5'";
    w.btOKClick();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains(QStringLiteral("[审核权]"))) << prompter.texts()[0].toStdString();
    EXPECT_EQ(stored(number, "SH"), "F") << "saved, not approved";
    // No print right: refused before anything is saved.
    w.Edit_BZ->setText(QStringLiteral("改过"));
    // This leaves an unsaved change in the window. BZ still empty in the table after the refused
    // print shows that the right is asked before the save.
    Q_EMIT w.Edit_BZ->textEdited(QStringLiteral("改过"));
    dm->BillRights = "'YPYSD6'";
    prompter.clear();
    w.btPrintClick();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains(QStringLiteral("[打印权]")));
    EXPECT_EQ(stored(number, "BZ"), QString());
    // With the right the note is approved, by the operator on both ways.
    dm->BillRights = "'YPYSD6'";
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_EQ(stored(number, "SH"), "T");
    EXPECT_EQ(stored(number, "SHR"), QStringLiteral("张三"));
    // The change the refused print left unsaved reaches the table now, because approving saves the
    // note first.
    EXPECT_EQ(stored(number, "BZ"), QStringLiteral("改过"));
    EXPECT_EQ(w.Edit_SHR->text(), QStringLiteral("张三"));
    for (QWidget* c : std::initializer_list<QWidget*>{w.btSave, w.btOK, w.DateTimePicker1, w.Edit_YSSX, w.DBEdit_DWBM,
                                                      w.btChoiceWLDW, w.DBLookupComboboxEh_DW, w.DBComboBox_JSY,
                                                      w.DBLookupComboboxEh_BM, w.Edit_BZ, w.DateTimePicker12})
        EXPECT_FALSE(c->isEnabled()) << c->metaObject()->className();
    // What stays usable on an approved note: loading another number, printing and its format,
    // taking the approval back, and leaving.
    for (QWidget* c : std::initializer_list<QWidget*>{w.Edit_ID, w.btPrint, w.btFormat, w.btNotOK, w.btExit})
        EXPECT_TRUE(c->isEnabled());
    // Unapproval: the right alone, nothing saved first.
    prompter.clear();
    // The clerk holds just the right to approve here, and that does not include undoing an
    // approval.
    w.btNotOKClick();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains(QStringLiteral("[反审权(取消审核权)]")));
    dm->BillRights = "'YPYSD7'";
    // The operator changes before the approval is taken back. SHR then reads 李四: the field is not
    // emptied but names whoever last changed the approval state.
    dm->OperatorName = QStringLiteral("李四");
    prompter.clear();
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("取消审核成功！")});
    EXPECT_EQ(stored(number, "SH"), "F");
    EXPECT_EQ(stored(number, "SHR"), QStringLiteral("李四"));
    EXPECT_TRUE(w.btSave->isEnabled());
    // No close question for a saved, unchanged note.
    prompter.clear();
    w.btExit->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

TEST_P(TransportTest, OfTwoWorkstationsApprovingOneNoteTheSecondWritesNothing)
{
    TFormGSP_YSD_Add a(nullptr, *dm, nullptr);
    fill(a, true);
    a.btSaveClick();
    const QString number = a.Edit_ID->text();
    // The second workstation: a data module of its own on its own connection.
    auto dm2 = folder.makeDataModule();
    // Both data modules open the same database with the same parameters but in sessions of their
    // own, as two workstations would.
    dm2->MainConnection.open(database().params());
    dm2->LoginName = dm->LoginName;
    dm2->OperatorCode = "E2";
    // A different name makes it visible in SHR which of the two wrote.
    dm2->OperatorName = QStringLiteral("李四");
    dm2->SessionDate = dm->SessionDate;
    // The guard closes the connection on every way out, including the early return of a failed
    // ASSERT. Locals are destroyed in reverse order, so window b goes first, then the connection
    // is closed, and dm2 goes last.
    auto closeSecond = qScopeGuard([&] { dm2->MainConnection.close(); });
    TFormGSP_YSD_Add b(nullptr, *dm2, nullptr);
    // The second window loads the note while it is still unapproved. It keeps that state on screen
    // after the first has approved, so its own approval has to find the change in the table.
    b.Edit_ID->setText(number);
    b.Edit_IDExit();
    ASSERT_FALSE(b.document().isNew());
    prompter.clear();
    a.btOKClick();
    ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    prompter.clear();
    b.btOKClick();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(prompter.texts()[0], QStringLiteral("审核通过失败！原因：") + kLost);
    EXPECT_EQ(stored(number, "SHR"), QStringLiteral("张三")) << "nothing written";
    EXPECT_TRUE(b.btOK->isEnabled()) << "the window keeps its state";
}

TEST_P(TransportTest, TheListDeletesAnApprovedNoteWithItsStateRowsOrNeitherWhenTheDeleteFails)
{
    dm->LoginName = "clerk";
    dm->DeptRights = "'01','02'";
    dm->BillRights = "'YPYSD6'";
    TFormGSP_YSD_Add w(nullptr, *dm, nullptr);
    fill(w, false);
    w.btOKClick();
    const QString approved = w.Edit_ID->text();
    ASSERT_EQ(stored(approved, "SH"), "T");
    // The state row shares the note's ID, and deleting the note has to take it along.
    db::exec(conn(), "insert into GSP_YSZT (ID) values (:id)", {{"id", approved}});
    TFormGSP_YSD_Add other(nullptr, *dm, nullptr);
    fill(other, true);
    other.btSaveClick();
    // The second note is moved to the other carrier so that the carrier box can tell the two
    // apart.
    db::exec(conn(), "update GSP_YSD set DWID=:b where ID=:id", {{"b", carrier2}, {"id", other.Edit_ID->text()}});

    // Without 02 among the clerk's departments, 二店's note drops out of the list. The approved note
    // was filled with a unit and has no department, so it stays.
    dm->DeptRights = "'01'";
    TFormGSP_YSD_List list(nullptr, *dm);
    EXPECT_EQ(list.lbDepartment->text(), QStringLiteral("收货部门："));
    EXPECT_FALSE(list.tbTJ->isVisibleTo(&list));
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 1) << "the clerk sees the notes without a department under 全部, not 二店's";
    EXPECT_EQ(list.rows().value(0, "ID").toString(), approved);
    dm->DeptRights = "'01','02'";
    list.DBLookupComboboxEh_DW->setCurrentIndex(list.DBLookupComboboxEh_DW->findData(QString::number(carrier2)));
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 1);
    EXPECT_EQ(list.rows().value(0, "ID").toString(), other.Edit_ID->text());
    // Index 0 is the entry for all carriers.
    list.DBLookupComboboxEh_DW->setCurrentIndex(0);
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 2);

    // A failing delete keeps both rows, in the table and the list.
    sql("alter table GSP_YSD rename to GSP_YSD_AWAY");
    // With the note table renamed away the note cannot be deleted, while its state table is still
    // there. The state row must survive as well, so the two deletes have to stand or fall
    // together.
    list.setCurrentRow(0);
    prompter.clear();
    prompter.answerYes();
    list.tbDeleteClick();
    // The table gets its name back before anything is checked, so a failed ASSERT cannot leave it
    // renamed.
    sql("alter table GSP_YSD_AWAY rename to GSP_YSD");
    // The confirmation comes first and the failure message second.
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(prompter.texts()[1].startsWith(QStringLiteral("删除失败！")));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_YSZT").toInt(), 1);
    EXPECT_EQ(list.rows().count(), 2);
    list.setCurrentRow(0);
    prompter.clear();
    prompter.answerYes();
    list.tbDeleteClick();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_YSZT").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_YSD where ID=:id", {{"id", approved}}).toInt(), 0);
    EXPECT_EQ(list.rows().count(), 1);
}

TEST_P(TransportTest, TheReceivingUnitLookup)
{
    // Two scripted dialogs: the list shown when several partners match, and the partner picker
    // behind the button. The runs member tells how often the first was opened.
    testkit::PickerScript matches("TFormShowWLDW");
    testkit::PickerScript picker("TFormChoiceWldw");
    // The typed flag is passed on as the second argument of SQL_ZBDWBMSetText. True searches code,
    // telephone, mobile and pinyin; false accepts an exact code alone. The unit is the code
    // expected afterwards, and lists says how often the match list must open.
    struct Case {
        const char* name;
        const char* text;
        bool typed;
        bool cancel;
        const char* unit;
        QStringList said;
        int lists;
    };
    // Traced on the seed rows: 555 lies in the telephone of K1 and K2, so the list opens; 0002222
    // lies only in K2's mobile 13900002222; hzs lies only in K1's RHZS, whatever the case. One
    // match is taken without asking.
    const Case cases[] = {
        {"exact code", "K2", true, false, "K2", {}, 0},
        {"telephone contained", "555", true, false, "K1", {}, 1},  // K1 and K2: the list's first row
        {"mobile contained", "0002222", true, false, "K2", {}, 0},
        {"pinyin contained", "hzs", true, false, "K1", {}, 0},
        {"disabled partner", "K3", true, false, "K0", {QStringLiteral("无符合条件的[收货单位]！")}, 0},
        {"none from the field", "zzz", true, false, "K0", {QStringLiteral("无符合条件的[收货单位]！")}, 0},
        {"none from the button", "555", false, false, "K0", {}, 0},  // exact code only
        {"several cancelled", "555", true, true, "K0", {}, 1},
    };
    // K0 is the unit each note holds beforehand, so a lookup that fails or is cancelled can be
    // seen to restore it.
    sql("insert into BM_WLDW (BM, MC, JP, DZ, DWLX, QY_FLAG) values ('K0', '原单位', 'YDW', '原地址', 2, 'T')");
    for (const Case& c : cases) {
        TFormGSP_YSD_Add w(nullptr, *dm, nullptr);
        w.SQL_ZBDWBMSetText("K0", false);
        // The address is overwritten by hand so that it differs from K0's own. A failed lookup
        // must leave this text alone, and only a newly found unit may replace it.
        w.Edit_SHDZ->setText(QStringLiteral("手填地址"));
        Q_EMIT w.Edit_SHDZ->textEdited(QStringLiteral("手填地址"));
        matches.runs = 0;
        matches.ok = !c.cancel;
        prompter.clear();
        // The field shows the searched text, as it would after typing. When nothing is found it
        // has to go back to K0.
        w.DBEdit_DWBM->setText(QString::fromUtf8(c.text));
        w.SQL_ZBDWBMSetText(QString::fromUtf8(c.text), c.typed);
        EXPECT_EQ(w.document().value("DWBM").toString(), QString::fromUtf8(c.unit)) << c.name;
        EXPECT_EQ(w.DBEdit_DWBM->text(), QString::fromUtf8(c.unit)) << c.name;
        EXPECT_EQ(prompter.texts(), c.said) << c.name;
        EXPECT_EQ(matches.runs, c.lists) << c.name;
        // With K0 kept, the boxes must show the earlier values. Otherwise they are compared with
        // the document, to show that window and note agree on the new unit.
        const bool kept = QString::fromUtf8(c.unit) == "K0";
        EXPECT_EQ(w.Edit_SHDZ->text(), kept ? QStringLiteral("手填地址") : w.document().value("SHDZ").toString()) << c.name;
        EXPECT_EQ(w.Edit_SHDW->text(), kept ? QStringLiteral("原单位") : w.document().value("SHDW").toString()) << c.name;
    }
    // The picker button matches the picked code exactly.
    TFormGSP_YSD_Add w(nullptr, *dm, nullptr);
    picker.result = {{"BM", "K2"}, {"MC", QStringLiteral("康宁药房")}};
    w.btChoiceWLDWClick();
    EXPECT_EQ(picker.args.value("Kind").toString(), "KH");
    EXPECT_EQ(w.document().value("DWBM").toString(), "K2");
    // The scripted pick returns just code and name, so this address was read from the partner's
    // own row.
    EXPECT_EQ(w.Edit_SHDZ->text(), QStringLiteral("海珠区2号"));
}

TEST_P(TransportTest, PrintingSavesFirstAndNeedsTheNotesFormat)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("note.pdf");
    // Printing goes to a file in the temporary folder, where its text can be read back.
    report::CurrentPrinter().outputFile = pdf;
    // The printer choice is shared by the whole program, so it is reset on every way out, or later
    // prints would go to this file too.
    auto restore = qScopeGuard([] { report::CurrentPrinter() = report::PrinterChoice(); });
    TFormGSP_YSD_Add w(nullptr, *dm, nullptr);
    fill(w, true);
    const QString number = w.Edit_ID->text();
    // No format: told after the save, nothing printed.
    w.btPrintClick();
    // The missing format is the sole message: the save before printing reports no success of its
    // own.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印格式文件不存在！")});
    EXPECT_EQ(stored(number, "JSY"), QStringLiteral("李明")) << "saved first";
    EXPECT_FALSE(QFile::exists(pdf));

    // A global format, printed at once with the note's values and its title.
    report::ReportTemplate t;
    t.datasets = {QStringLiteral("SQL_ZB")};
    report::ReportObject line;
    line.rect = QRectF(0, 0, 190, 10);
    // The placeholders are filled from the form's title and the note's SQL_ZB row, so
    // 药品运输单/李明/粤A12345 is expected in the output.
    line.text = QStringLiteral("[TITLE]/[SQL_ZB.\"JSY\"]/[SQL_ZB.\"CPH\"]");
    report::Band header;
    header.kind = report::BandKind::PageHeader;
    header.height = 12;
    header.objects = {line};
    t.bands = {header};
    // The template is packed into the byte form in which the table keeps it in FileData.
    const QByteArray bytes = report::TemplateStore::Pack(t);
    db::exec(conn(),
             "insert into GSP_BB (ID, ShortName, FullName, FileName, FileData, Preview, AddDate) "
             "values (1, 'YPYSD', '药品运输单', '', :d, 'F', :t)",
             {{"d", bytes}, {"t", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
    prompter.clear();
    w.btPrintClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印完成！")});
    ASSERT_TRUE(QFile::exists(pdf));
    // The page texts are joined, so the search does not depend on the page the line lands on.
    const QString printed = testkit::PdfPageTexts(pdf).join("\f");
    EXPECT_TRUE(printed.contains(QStringLiteral("药品运输单/李明/粤A12345"))) << printed.toStdString();
}

// Each test above runs once for each of the two database kinds.
INSTANTIATE_BOTH_KINDS(TransportTest);

}  // namespace
