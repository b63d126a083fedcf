// The chronic-disease filings: the editor offscreen over the Ferrox stand-in (its defaults, the
// required checks, the disease lookup, submitting and cancelling at the platform, the controls of
// a submitted filing) and the list on both kinds (period, departments, state texts, delete).
#include "NationServiceFixture.h"

#include "FakePickers.h"
#include "Modal.h"
#include "NationFilings.h"
#include "YB_MBBA_AddForm.h"
#include "YB_MBBA_ListForm.h"
#include "YB_Nation.h"

#include "ChildTabs.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

const QDate kToday(2026, 3, 5);

QJsonObject inputOf(const testkit::NationRequest& r) { return r.message.value("input").toObject(); }

// The code lists a filing reads, as the platform's dictionaries would have left them.
void codeLists(db::Connection& c)
{
    for (const char* table : {"BM_BM", "BM_JB", "BM_XZLX"})
        db::exec(c, QStringLiteral("delete from ") + QLatin1String(table));
    db::exec(c, "insert into BM_BM (BM, MC, QY_FLAG) values ('01', '一店', 'T'), ('011', '一店分店', 'T'), "
                "('02', '二店', 'T'), ('03', '三店', 'T')");
    db::exec(c, "insert into BM_JB (BM, MC, JP) values ('J01', '高血压', 'GXY'), ('J02', '糖尿病', 'TNB'), "
                "('J03', '高血脂', 'GXZ')");
    db::exec(c, "insert into BM_XZLX (BM, MC, QY_FLAG) values ('310', '职工基本医疗保险', 'T'), "
                "('390', '城乡居民基本医疗保险', 'T')");
}

// A filing row as another workstation stored it.
void storedFiling(db::Connection& c, const char* id, const char* dept, int status, const QDate& added,
                  const char* sn = "")
{
    db::exec(c,
             "insert into YB_MBBAXX (id, psn_no, psn_name, insutype, opsp_dise_code, opsp_dise_name, insu_optins, "
             "ide_fixmedins_no, ide_fixmedins_name, diag_dr_codg, diag_dr_name, dept_code, dept_name, status, "
             "add_date, begndate, enddate, hosp_ide_date, trt_dcla_detl_sn) values (:id, :psn, '李四', '310', 'J01', "
             "'高血压', '420105', 'H1', '药房', 'D1', '王医生', :dept, :dept, :status, :d, :d, :d, :d, :sn)",
             {{"id", QString::fromLatin1(id)},
              {"psn", QStringLiteral("P") + QString::fromLatin1(id)},
              {"dept", QString::fromLatin1(dept)},
              {"status", status},
              {"d", added.startOfDay()},
              {"sn", QString::fromLatin1(sn)}});
}

QString stored(db::Connection& c, const QString& id, const char* column)
{
    return db::scalar(c, QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from YB_MBBAXX where id=:id"),
                      {{"id", id}})
        .toString();
}

void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Backspace);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void press(QPushButton* b)
{
    ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
    b->click();
}

// The cancellation reason typed into the input dialog.
void answerReason(const QString& reason)
{
    testkit::onNextModal([reason](QWidget* dialog) {
        auto* q = qobject_cast<TFormInputQuery*>(dialog);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->windowTitle(), QStringLiteral("取消备案"));
        q->Edit1->setText(reason);
        q->accept();
    });
}

class FilingEditor : public NationServiceTest {
protected:
    FilingEditor() : NationServiceTest(testkit::Contents::BaseData) {}
    void SetUp() override
    {
        NationServiceTest::SetUp();
        codeLists(dm->MainConnection);
        dm->SessionDate = kToday;
        dm->DeptRights = QStringLiteral("'01','011','02'");
        settings().YB_CenterCode = QStringLiteral("420105");
    }
    std::unique_ptr<TFormYB_MBBA_Add> editor(TFormYB_MBBA_List* list = nullptr, const QString& psnNo = {},
                                             const QString& psnName = {}, const QString& insutype = {})
    {
        std::unique_ptr<TFormYB_MBBA_Add> w(TFormYB_MBBA_Add::CreateFor(nullptr, list, psnNo, psnName, insutype));
        w->setService(service.get());
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }
    // Everything a filing needs, as a user types it into a new one.
    static void fill(TFormYB_MBBA_Add& w)
    {
        typeInto(w.Edit_psn_no, "P42010001");
        typeInto(w.Edit_psn_name, QStringLiteral("张晓明"));
        w.cbInsutype->setFocus();
        QTest::keyClick(w.cbInsutype, Qt::Key_Down);
        typeInto(w.Edit_opsp_dise_code, "TNB");
        QTest::keyClick(w.Edit_opsp_dise_code, Qt::Key_Return);
        typeInto(w.Edit_diag_dr_codg, "D42001");
        typeInto(w.Edit_diag_dr_name, QStringLiteral("王医生"));
    }
};

// A new filing from the settlement dialog: the person, the operator's department with its name, the
// institution's division, code and name, today and 30 days ahead; no 上移/下移 without a list.
TEST_F(FilingEditor, ANewFilingStartsWithThePersonTheInstitutionAndTheDates)
{
    auto w = editor(nullptr, "P42", QStringLiteral("张晓明"), "310");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("慢特病备案－新增"));
    EXPECT_TRUE(w->btPrior->isHidden());
    EXPECT_TRUE(w->btNext->isHidden());
    EXPECT_EQ(w->Edit_psn_no->text(), "P42");
    EXPECT_EQ(w->Edit_psn_name->text(), QStringLiteral("张晓明"));
    EXPECT_EQ(w->cbInsutype->currentData().toString(), "310");
    EXPECT_EQ(w->Edit_insu_optins->text(), "420105");
    EXPECT_EQ(w->Edit_ide_fixmedins_no->text(), "H42010500001");
    EXPECT_EQ(w->Edit_ide_fixmedins_name->text(), QStringLiteral("测试大药房"));
    EXPECT_EQ(w->cbDept->currentData().toString(), "01");
    EXPECT_EQ(w->filing().value("dept_name").toString(), QStringLiteral("一店"));
    EXPECT_EQ(w->dtHospIdeDate->date(), kToday);
    EXPECT_EQ(w->dtBegnDate->date(), kToday);
    EXPECT_EQ(w->dtEndDate->date(), kToday.addDays(30));
    EXPECT_EQ(w->dtAddDate->date(), kToday);
    EXPECT_EQ(w->filing().id().size(), 20) << "a time key";
    EXPECT_TRUE(w->btSubmit->isEnabled());
    EXPECT_FALSE(w->btCancelFiling->isEnabled());
    EXPECT_TRUE(w->dtAddDate->isEnabled());

    // The filing date is the document date: only with ChangeBillRQ.
    settings().DenyChangeBillDate = true;
    auto denied = editor();
    EXPECT_FALSE(denied->dtAddDate->isEnabled());
    EXPECT_TRUE(denied->dtBegnDate->isEnabled());
}

// The ten checks in their order, each with its message and the focus on its control; with all of
// them met the filing is saved unsubmitted with the pickers' dates.
TEST_F(FilingEditor, TheRequiredChecksComeInOrderAndTakeTheFocus)
{
    struct Case {
        const char* left;  // what the user leaves out
        const char* message;
    };
    const Case cases[] = {
        {"psn_no", "请先填写[人员编号]！"},
        {"psn_name", "请先填写[人员姓名]！"},
        {"insutype", "请先选择[险种类型]！"},
        {"opsp_dise_code", "请先选择[慢特病种]！"},
        {"insu_optins", "请先选择[参保机构医保区划]！"},
        {"ide_fixmedins_no", "请先填写[鉴定定点医药机构编号]！"},
        {"ide_fixmedins_name", "请先填写[鉴定定点医药机构名称]！"},
        {"diag_dr_codg", "请先填写[诊断医师编码]！"},
        {"diag_dr_name", "请先填写[诊断医师姓名]！"},
        {"dept_code", "请先填写[部门]！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        const QString left = QString::fromLatin1(c.left);
        auto w = editor();
        fill(*w);
        QWidget* control = nullptr;
        if (left == "insutype") {
            w->filing().setValue("insutype", QString());
            control = w->cbInsutype;
        } else if (left == "opsp_dise_code") {
            w->filing().setValue("opsp_dise_code", QString());
            w->Edit_opsp_dise_code->clear();
            control = w->Edit_opsp_dise_code;
        } else if (left == "dept_code") {
            w->filing().setValue("dept_code", QString());
            control = w->cbDept;
        } else {
            typeInto(w->edit(left), QString());
            control = w->edit(left);
        }
        w->btExit->setFocus();
        prompter.clear();
        w->btSave->click();
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(w->focusWidget(), control);
        EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from YB_MBBAXX").toInt(), 0);
    }

    auto w = editor();
    fill(*w);
    w->dtBegnDate->setDate(QDate(2026, 3, 10));
    prompter.clear();
    w->btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    const QString id = w->filing().id();
    EXPECT_EQ(stored(dm->MainConnection, id, "status"), "0");
    EXPECT_EQ(stored(dm->MainConnection, id, "opsp_dise_name"), QStringLiteral("糖尿病"));
    EXPECT_EQ(stored(dm->MainConnection, id, "insutype"), "310");
    EXPECT_EQ(db::toDateTime(db::scalar(dm->MainConnection, "select begndate from YB_MBBAXX")).date(), QDate(2026, 3, 10));
    EXPECT_EQ(db::toDateTime(db::scalar(dm->MainConnection, "select enddate from YB_MBBAXX")).date(), kToday.addDays(30));
    prompter.clear();
    w->close();
    EXPECT_TRUE(prompter.texts().isEmpty()) << "saved: no question";
}

// A text naming one disease by code, name part or initials fills code and name; one naming none or
// several asks the picker with the text, whose cancel keeps what was there; "…" asks it unfiltered.
TEST_F(FilingEditor, ATypedDiseaseFillsOneMatchOrAsksThePicker)
{
    testkit::PickerScript picker("TFormChoiceJB");
    picker.result = {{"BM", "J03"}, {"MC", QStringLiteral("高血脂")}};
    struct Case {
        const char* typed;
        bool pickerOk;
        int pickerRuns;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {"J02", true, 0, "J02", "糖尿病"},
        {"血压", true, 0, "J01", "高血压"},
        {"tnb", true, 0, "J02", "糖尿病"},
        {"高", true, 1, "J03", "高血脂"},
        {"高", false, 1, "", ""},
        {"X99", true, 1, "J03", "高血脂"},
        {"%", false, 1, "", ""},
        {"", true, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto w = editor();
        picker.ok = c.pickerOk;
        picker.runs = 0;
        picker.args.clear();
        typeInto(w->Edit_opsp_dise_code, QString::fromUtf8(c.typed));
        QTest::keyClick(w->Edit_opsp_dise_code, Qt::Key_Return);
        EXPECT_EQ(picker.runs, c.pickerRuns);
        if (c.pickerRuns > 0) {
            EXPECT_EQ(picker.args.value("SearchText").toString(), QString::fromUtf8(c.typed));
        }
        EXPECT_EQ(w->filing().value("opsp_dise_code").toString(), QString::fromUtf8(c.code));
        EXPECT_EQ(w->filing().value("opsp_dise_name").toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(w->Edit_opsp_dise_code->text(), QString::fromUtf8(c.code)) << "the edit shows the row";
        EXPECT_EQ(w->Edit_opsp_dise_name->text(), QString::fromUtf8(c.name));
    }
    auto w = editor();
    picker.ok = true;
    picker.runs = 0;
    w->btDisease->click();
    EXPECT_EQ(picker.runs, 1);
    EXPECT_EQ(picker.args.value("SearchText").toString(), QString());
    EXPECT_EQ(w->filing().value("opsp_dise_name").toString(), QStringLiteral("高血脂"));

    // Without the picker in this build the user is told which window is missing.
    Pickers::Unregister("TFormChoiceJB");
    prompter.clear();
    typeInto(w->Edit_opsp_dise_code, QStringLiteral("高"));
    QTest::keyClick(w->Edit_opsp_dise_code, Qt::Key_Return);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[疾病选择]窗口尚未提供！")});
    EXPECT_EQ(w->filing().value("opsp_dise_code").toString(), "J03");
}

// 提交备案: the pickers' dates go out as shown, no transaction is open while 2503 is served, the
// number and state are stored; a save that fails after the platform accepted names the number
// in the box and in the log; an answer without a number leaves the filing unsubmitted.
TEST_F(FilingEditor, ASubmissionStoresItsNumberAndAFailedSaveKeepsIt)
{
    peer.probeDepth([this] { return dm->MainConnection.transactionDepth(); });
    peer.answer("2503", NationReply::output(QJsonObject{{"result", QJsonObject{{"trt_dcla_detl_sn", "BA001"}}}}));
    {
        auto w = editor();
        fill(*w);
        w->dtBegnDate->setDate(QDate(2026, 3, 12));
        w->dtHospIdeDate->setDate(QDate(2026, 2, 20));
        prompter.answerNo();
        w->btSubmit->click();
        EXPECT_TRUE(peer.requestsFor("2503").isEmpty()) << "No stops";
        prompter.clear();
        prompter.answerYes();
        w->btSubmit->click();
        EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要提交备案吗？"), QStringLiteral("提交备案成功！")}));
        ASSERT_EQ(peer.requestsFor("2503").size(), 1);
        const testkit::NationRequest sent = peer.requestsFor("2503").last();
        EXPECT_EQ(sent.depth, 0) << "no transaction open while the platform is asked";
        const QJsonObject data = inputOf(sent).value("data").toObject();
        EXPECT_EQ(data.value("begndate").toString(), "2026-03-12 00:00:00");
        EXPECT_EQ(data.value("hosp_ide_date").toString(), "2026-02-20 00:00:00");
        EXPECT_EQ(data.value("opsp_dise_code").toString(), "J02");
        EXPECT_EQ(data.value("psn_no").toString(), "P42010001");
        const QString id = w->filing().id();
        EXPECT_EQ(stored(dm->MainConnection, id, "status"), "1");
        EXPECT_EQ(stored(dm->MainConnection, id, "trt_dcla_detl_sn"), "BA001");
        EXPECT_EQ(db::toDateTime(db::scalar(dm->MainConnection, "select begndate from YB_MBBAXX where id=:id", {{"id", id}}))
                      .date(),
                  QDate(2026, 3, 12));
        EXPECT_FALSE(w->btSubmit->isEnabled());
        EXPECT_FALSE(w->btSave->isEnabled());
        EXPECT_TRUE(w->btCancelFiling->isEnabled());
        EXPECT_FALSE(w->Edit_psn_no->isEnabled());
        EXPECT_FALSE(w->filing().hasPendingChanges());
        prompter.clear();
        w->close();
        EXPECT_TRUE(prompter.texts().isEmpty());
    }

    // The store refuses the submitted state: the platform's number is told and logged.
    db::exec(dm->MainConnection, "create trigger YB_MBBAXX_full before update on YB_MBBAXX when new.status=1 "
                                 "begin select raise(abort, '磁盘已满'); end");
    peer.answer("2503", NationReply::output(QJsonObject{{"result", QJsonObject{{"trt_dcla_detl_sn", "BA002"}}}}));
    {
        auto w = editor();
        fill(*w);
        prompter.clear();
        prompter.answerYes();
        w->btSubmit->click();
        ASSERT_EQ(prompter.count(), 2);
        EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
        EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("提交备案成功,保存备案失败，备案流水号：BA002，")))
            << prompter.last().text.toStdString();
        EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("磁盘已满")));
        const QString id = w->filing().id();
        EXPECT_EQ(stored(dm->MainConnection, id, "status"), "0") << "stored before it went, unsubmitted";
        EXPECT_EQ(stored(dm->MainConnection, id, "trt_dcla_detl_sn"), "");
        EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from GG_LOG where CONTENT like '%BA002%'").toInt(), 1);
        EXPECT_TRUE(w->btSubmit->isEnabled());
    }
    db::exec(dm->MainConnection, "drop trigger YB_MBBAXX_full");

    // Accepted without a number, and refused: the filing stays unsubmitted.
    for (const NationReply& reply : {NationReply::output(QJsonObject{{"result", QJsonObject{}}}),
                                     NationReply::refused(QStringLiteral("人员不存在"))}) {
        peer.answer("2503", reply);
        auto w = editor();
        fill(*w);
        prompter.clear();
        prompter.answerYes();
        w->btSubmit->click();
        const QString id = w->filing().id();
        EXPECT_EQ(stored(dm->MainConnection, id, "status"), "0");
        EXPECT_TRUE(w->btSubmit->isEnabled());
        EXPECT_FALSE(prompter.texts().contains(QStringLiteral("提交备案成功！")));
    }
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("人员慢特病备案，人员不存在"));
}

// A submitted filing from the list allows only 取消备案, 上移/下移 and 退出; the cancellation sends
// the number, the person and the typed reason and stores state 2 and the reason; a cancelled one
// is edited and submitted again.
TEST_F(FilingEditor, ASubmittedFilingIsOnlyCancelledAndKeepsTheReason)
{
    testkit::ChildTabs tabs(*dm);
    storedFiling(dm->MainConnection, "A1", "01", 0, kToday);
    storedFiling(dm->MainConnection, "A2", "01", 1, kToday, "BA009");
    storedFiling(dm->MainConnection, "A3", "02", 0, kToday);
    auto* list = new TFormYB_MBBA_List(nullptr, *dm);
    list->setService(service.get());
    list->btQueryClick();
    ASSERT_EQ(list->rows().count(), 3);
    list->setCurrentRow(1);
    auto w = editor(list);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("慢特病备案－编辑"));
    EXPECT_EQ(w->filing().id(), "A2");
    EXPECT_TRUE(w->btPrior->isVisible() && w->btPrior->isEnabled());
    EXPECT_TRUE(w->btNext->isEnabled());
    for (QWidget* off : std::initializer_list<QWidget*>{w->btSave, w->btSubmit, w->Edit_psn_no, w->Edit_tel, w->cbInsutype,
                                                        w->Edit_opsp_dise_code, w->btDisease, w->cbDept, w->dtBegnDate,
                                                        w->dtAddDate, w->dtHospIdeDate})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_TRUE(w->btCancelFiling->isEnabled());
    EXPECT_TRUE(w->btExit->isEnabled());

    // 下移 and 上移 walk the list and load each row with its own controls.
    press(w->btNext);
    EXPECT_EQ(w->filing().id(), "A3");
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_FALSE(w->btNext->isEnabled());
    EXPECT_TRUE(w->btSubmit->isEnabled());
    press(w->btPrior);
    EXPECT_EQ(w->filing().id(), "A2");

    peer.probeDepth([this] { return dm->MainConnection.transactionDepth(); });
    answerReason(QStringLiteral("病情好转"));
    prompter.clear();
    prompter.answerYes();
    press(w->btCancelFiling);
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要取消备案吗？"), QStringLiteral("取消备案成功！")}));
    ASSERT_EQ(peer.requestsFor("2504").size(), 1);
    EXPECT_EQ(peer.requestsFor("2504").last().depth, 0);
    const QJsonObject data = inputOf(peer.requestsFor("2504").last()).value("data").toObject();
    EXPECT_EQ(data.value("trt_dcla_detl_sn").toString(), "BA009");
    EXPECT_EQ(data.value("psn_no").toString(), "PA2");
    EXPECT_EQ(data.value("memo").toString(), QStringLiteral("病情好转"));
    EXPECT_EQ(stored(dm->MainConnection, "A2", "status"), "2");
    EXPECT_EQ(stored(dm->MainConnection, "A2", "reason"), QStringLiteral("病情好转"));
    EXPECT_TRUE(w->btSubmit->isEnabled());
    EXPECT_TRUE(w->Edit_psn_no->isEnabled());
    EXPECT_FALSE(w->btCancelFiling->isEnabled());
    // Edited again after the cancellation, it is not left without the question.
    typeInto(w->Edit_tel, "13800000000");
    prompter.clear();
    prompter.answerNo();
    w->close();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
    EXPECT_TRUE(w->isVisible());

    // The platform refuses: nothing changes here.
    storedFiling(dm->MainConnection, "A4", "01", 1, kToday, "BA010");
    list->btQueryClick();
    list->setCurrentRow(3);
    peer.answer("2504", NationReply::refused(QStringLiteral("备案不存在")));
    auto again = editor(list);
    answerReason(QStringLiteral("重复"));
    prompter.clear();
    prompter.answerYes();
    press(again->btCancelFiling);
    EXPECT_EQ(prompter.last().text, QStringLiteral("人员慢特病备案撤销，备案不存在"));
    EXPECT_EQ(stored(dm->MainConnection, "A4", "status"), "1");
    EXPECT_TRUE(again->btCancelFiling->isEnabled());
    delete list;
}

// The list on both kinds: the period, "全部" as the operator's departments, a department with its
// sub-departments, by date and id, the state texts, the editor coming back to its row, and no
// submitted filing deleted.
class FilingList : public testkit::BothKinds {
protected:
    // The base data's catalogue copy types the list's columns, as in a set of the program.
    FilingList() : testkit::BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->OperatorCode = QStringLiteral("0007");
        dm->LoginName = QStringLiteral("zhangsan");
        dm->OperatorDept = QStringLiteral("01");
        dm->DeptRights = QStringLiteral("'01','011','02'");
        dm->SessionDate = kToday;
        codeLists(dm->MainConnection);
        db::Connection& c = dm->MainConnection;
        storedFiling(c, "F5", "01", 0, kToday);
        storedFiling(c, "F1", "01", 1, kToday.addDays(-1), "BA1");
        storedFiling(c, "F2", "011", 2, kToday);
        storedFiling(c, "F3", "02", 3, kToday);
        storedFiling(c, "F4", "03", 0, kToday);
        storedFiling(c, "F6", "01", 0, kToday.addDays(-40));
    }
    void TearDown() override
    {
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        testkit::BothKinds::TearDown();
    }
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
    QStringList listed(TFormYB_MBBA_List& w)
    {
        QStringList ids;
        for (int r = 0; r < w.rows().count(); ++r)
            ids << w.rows().value(r, "id").toString();
        return ids;
    }
    QString cell(TFormYB_MBBA_List& w, int row, const char* field)
    {
        const int column = w.DBGridEh1->columnOf(QLatin1String(field));
        return w.DBGridEh1->cellText(w.DBGridEh1->model()->index(row, column));
    }
};

TEST_P(FilingList, ListsThePeriodAndDepartmentsAndRefusesToDeleteASubmittedFiling)
{
    testkit::ChildTabs tabs(*dm);
    auto* w = new TFormYB_MBBA_List(nullptr, *dm);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("人员慢特病备案"));
    EXPECT_EQ(w->cbDept->currentData().toString(), "%");
    EXPECT_EQ(w->DateTimePicker1->date(), kToday);
    w->DateTimePicker1->setDate(kToday.addDays(-1));
    w->btQueryClick();
    EXPECT_EQ(listed(*w), (QStringList{"F1", "F2", "F3", "F5"})) << "by date and id, the operator's departments";
    EXPECT_EQ(cell(*w, 0, "statusName"), QStringLiteral("已提交"));
    EXPECT_EQ(cell(*w, 1, "statusName"), QStringLiteral("已取消"));
    EXPECT_EQ(cell(*w, 2, "statusName"), QString()) << "state 3 has no text";
    EXPECT_EQ(cell(*w, 3, "statusName"), QStringLiteral("待提交"));
    EXPECT_EQ(cell(*w, 0, "add_date"), kToday.addDays(-1).toString("yyyy/MM/dd"));
    EXPECT_FALSE(w->DBGridEh1->columns()[w->DBGridEh1->columnOf("id")].visible);

    w->cbDept->setCurrentIndex(w->cbDept->findData("01"));
    w->btQueryClick();
    EXPECT_EQ(listed(*w), (QStringList{"F1", "F2", "F5"})) << "the department and its sub-departments";

    // The administrator sees every department under "全部".
    dm->LoginName = QStringLiteral("admin");
    w->cbDept->setCurrentIndex(w->cbDept->findData("%"));
    w->btQueryClick();
    EXPECT_EQ(listed(*w), (QStringList{"F1", "F2", "F3", "F4", "F5"}));
    dm->LoginName = QStringLiteral("zhangsan");
    w->btQueryClick();

    // 编辑 comes back to the row it edited, whatever the list holds then.
    w->setCurrentRow(2);
    testkit::onNextModal([&](QWidget* d) {
        auto* e = qobject_cast<TFormYB_MBBA_Add*>(d);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->filing().id(), "F3");
        storedFiling(dm->MainConnection, "F0", "01", 0, kToday.addDays(-1));
        e->reject();
    });
    w->btEditClick();
    EXPECT_EQ(listed(*w), (QStringList{"F0", "F1", "F2", "F3", "F5"}));
    EXPECT_EQ(w->currentRow(), 3);

    // A submitted filing is refused before any question; another state is deleted after Yes.
    w->setCurrentRow(1);
    prompter.clear();
    w->btDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{nation::FilingDeleteRefusal()});
    EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from YB_MBBAXX where id='F1'").toInt(), 1);
    w->setCurrentRow(2);
    prompter.clear();
    prompter.answerNo();
    w->btDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行吗？")});
    EXPECT_EQ(listed(*w).size(), 5);
    prompter.answerYes();
    w->btDeleteClick();
    EXPECT_EQ(listed(*w), (QStringList{"F0", "F1", "F3", "F5"}));
    EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from YB_MBBAXX where id='F2'").toInt(), 0);

    // Submitted meanwhile at another workstation: the store refuses as well.
    db::exec(dm->MainConnection, "update YB_MBBAXX set status=1 where id='F5'");
    w->setCurrentRow(3);
    prompter.clear();
    prompter.answerYes();
    w->btDeleteClick();
    EXPECT_EQ(prompter.last().text, nation::FilingDeleteRefusal());
    EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from YB_MBBAXX where id='F5'").toInt(), 1);
    EXPECT_EQ(listed(*w).size(), 4);
    delete w;
}

INSTANTIATE_BOTH_KINDS(FilingList);

// Both windows are in the registry; the settlement dialog's editor takes the person it read.
TEST_F(FilingEditor, BothWindowsAreRegistered)
{
    RegisterChronicFilingWindows();
    EXPECT_TRUE(WindowRegistry::Has("TFormYB_MBBA_List"));
    std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormYB_MBBA_Add", nullptr, {"P7", QStringLiteral("赵六"), "390"}));
    auto* e = qobject_cast<TFormYB_MBBA_Add*>(w.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->filing().value("psn_no").toString(), "P7");
    EXPECT_EQ(e->cbInsutype->currentData().toString(), "390");
    // No national module running: submitting names it.
    EXPECT_EQ(NationInsurance(*dm), nullptr);
    e->filing().setValue("psn_name", QStringLiteral("赵六"));
    fill(*e);
    prompter.clear();
    prompter.answerYes();
    e->btSubmit->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("[中国医疗保障信息平台]医保接口尚未提供！"));
    EXPECT_TRUE(peer.requestsFor("2503").isEmpty());
    w.reset();
    WindowRegistry::Unregister("TFormYB_MBBA_List");
    WindowRegistry::Unregister("TFormYB_MBBA_Add");
}

}  // namespace
