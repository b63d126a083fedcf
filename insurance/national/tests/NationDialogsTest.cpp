/*
 * Drives the insurance dialogs and the facade that creates them without a user: a scripted peer
 * answers the transactions, a test database supplies code names, and a prompter records the
 * message boxes. A test sets up a reply, works the widgets by click or key, then compares the
 * dialog's rows and edits, the service's fields and the recorded prompts. District settings are
 * made before the service is renewed or the dialog is built, because the results depend on them.
 * The last three tests start the insurance module from the vendor setting, and the national vendor
 * has to be registered before that.
 */
#include "NationServiceFixture.h"

#include "FakeFerrox.h"
#include "Modal.h"
#include "YB_ChangePassForm.h"
#include "YB_DyjcForm.h"
#include "YB_Nation.h"
#include "YB_PersonInfoForm.h"
#include "YB_ShowWarnsForm.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "session/InsuranceModules.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

class NationDialogs : public NationServiceTest {
protected:
    NationDialogs() : NationServiceTest(testkit::Contents::BaseData) {}
    // Adds one enabled row to a code table, from which the dialogs turn codes into names. The
    // table name is joined into the statement because a placeholder cannot stand for an
    // identifier; the two values are bound. The code passes through Latin-1, so it must stay
    // within that range, while the name may be Chinese.
    void code(const char* table, const char* bm, const QString& mc)
    {
        db::exec(dm->MainConnection,
                 QStringLiteral("insert into ") + QString::fromLatin1(table) + QStringLiteral(" (BM, MC, QY_FLAG) values (:bm, :mc, 'T')"),
                 {{"bm", QString::fromLatin1(bm)}, {"mc", mc}});
    }
};

// Builds the output part of a 1101 reply: one person with two insurance rows. The rows differ in
// form as well as in value: the first balance is the number 120.5 and the second the text "0", and
// the second row has no emp_name, so a reader has to cope with both types and with an absent
// member.
QJsonObject twoInsurances()
{
    return QJsonObject{
        {"baseinfo", QJsonObject{{"psn_no", "P42"}, {"psn_name", QStringLiteral("张晓明")}, {"psn_cert_type", "01"},
                                 {"certno", "420105199001011234"}, {"gend", "2"}, {"naty", "01"}, {"brdy", "1990-01-01"},
                                 {"age", 35}}},
        {"insuinfo", QJsonArray{QJsonObject{{"insutype", "310"}, {"balc", 120.5}, {"psn_type", "11"}, {"cvlserv_flag", "1"},
                                            {"emp_name", QStringLiteral("某单位")}, {"psn_insu_stas", "1"},
                                            {"insuplc_admdvs", "420105"}},
                                QJsonObject{{"insutype", "390"}, {"balc", "0"}, {"psn_type", "99"}, {"cvlserv_flag", "0"},
                                            {"insuplc_admdvs", "429900"}}}}};
}

TEST_F(NationDialogs, PersonDialogReadsShowsAndSelectsTheInsurance)
{
    // The names cover 310, 11 and the two 01 codes. Nothing is added for insurance 390 or person
    // type 99, which is why those two are expected back as bare codes further down.
    code("BM_XZLX", "310", QStringLiteral("职工基本医疗保险"));
    code("BM_RYLB", "11", QStringLiteral("在职"));
    code("BM_MZ", "01", QStringLiteral("汉族"));
    code("BM_ZJLX", "01", QStringLiteral("居民身份证"));
    peer.answer("1101", NationReply::output(twoInsurances()));
    TFormYB_PersonInfo dialog(nullptr, *dm, *service);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("参保人信息"));
    EXPECT_TRUE(dialog.RadioButton1->isChecked());
    EXPECT_FALSE(dialog.DBLookupComboboxEh_XZQH->isEnabled());  // only in 安徽
    EXPECT_EQ(dialog.DBLookupComboboxEh_psn_cert_type->currentData().toString(), QStringLiteral("01"));

    // The chosen button decides how the person is identified, so it is set before the read: this
    // one sends certificate type "02" and leaves CardKind at 1, while RadioButton3 in the next
    // test leaves it at 2.
    dialog.RadioButton2->setChecked(true);
    dialog.edt_mdtrt_cert_no->setText(QStringLiteral("420105199001011234"));
    dialog.show();
    dialog.edt_mdtrt_cert_no->setFocus();
    // The key goes to the dialog and not to the focused edit, and it has to start the 1101 read
    // just as BtnGetPersionInfo does.
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(peer.requestsFor("1101").last().message.value("input").toObject().value("data").toObject().value("mdtrt_cert_type").toString(),
              QStringLiteral("02"));
    EXPECT_EQ(service->Api->CardKind, 1);
    EXPECT_EQ(dialog.edt_psn_no->text(), QStringLiteral("P42"));
    EXPECT_EQ(dialog.edt_psn_name->text(), QStringLiteral("张晓明"));
    // The reply carries "2" and the edit shows the word; "9" gets its own wording further down.
    // The test adds no code rows for gender.
    EXPECT_EQ(dialog.edt_gend->text(), QStringLiteral("女"));
    EXPECT_EQ(dialog.edt_naty->text(), QStringLiteral("汉族"));
    EXPECT_EQ(dialog.edt_age->text(), QStringLiteral("35"));
    EXPECT_EQ(dialog.edt_mdtrt_cert_no->text(), QStringLiteral("420105199001011234"));
    RowSet& rows = *dialog.cds_insuinfo;
    // An assertion that stops the test, because rows 0 and 1 are read by index below.
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.value(0, "insuname").toString(), QStringLiteral("职工基本医疗保险"));
    EXPECT_EQ(rows.value(1, "insuname").toString(), QStringLiteral("390"));  // no name kept: the code
    EXPECT_EQ(rows.value(0, "psn_type_name").toString(), QStringLiteral("在职"));
    EXPECT_EQ(rows.value(0, "cvlserv_flag").toString(), QStringLiteral("是"));
    EXPECT_EQ(rows.value(1, "cvlserv_flag").toString(), QStringLiteral("否"));
    EXPECT_DOUBLE_EQ(rows.value(0, "balc").toDouble(), 120.5);
    // The first row is selected onto the service.
    EXPECT_EQ(service->Insutype, QStringLiteral("310"));
    EXPECT_EQ(service->Api->InsuplcAdmdvs, QStringLiteral("420105"));
    EXPECT_EQ(dialog.edt_psn_unit->text(), QStringLiteral("某单位"));
    // Moving in the grid selects the other insurance.
    QTableView* view = dialog.DBGridEh1->view();
    view->setFocus();
    // Changing the current row is enough, no click is needed. The service must follow from 310 and
    // 420105 to 390 and 429900, and the employer edit must be emptied, because the second row
    // brings no emp_name to overwrite the first one's.
    view->setCurrentIndex(view->model()->index(1, 1));
    EXPECT_EQ(service->Insutype, QStringLiteral("390"));
    EXPECT_EQ(service->Api->InsuplcAdmdvs, QStringLiteral("429900"));
    EXPECT_EQ(dialog.edt_psn_type->text(), QStringLiteral("99"));
    EXPECT_TRUE(dialog.edt_psn_unit->text().isEmpty());

    // A read that fails leaves neither the rows nor the insurance of the person before.
    peer.answer("1101", NationReply::refused(QStringLiteral("查无此人")));
    // The dialog still holds the second insurance here, so a refusal has to clear widgets, rows
    // and service fields alike. If Insutype stayed at 390, the next step would run under the
    // insurance of the person read before.
    dialog.BtnGetPersionInfo->click();
    EXPECT_GT(prompter.count(), 0);
    EXPECT_EQ(dialog.cds_insuinfo->count(), 0);
    EXPECT_TRUE(dialog.edt_psn_no->text().isEmpty());
    EXPECT_TRUE(service->Insutype.isEmpty());
    EXPECT_TRUE(service->Api->InsuplcAdmdvs.isEmpty());

    // A second read of a person without insurance rows: nothing of the first stays.
    peer.answer("1101", NationReply::output(QJsonObject{{"baseinfo", QJsonObject{{"psn_no", "P43"}, {"gend", "9"}}},
                                                        {"insuinfo", QJsonArray()}}));
    dialog.BtnGetPersionInfo->click();
    EXPECT_EQ(dialog.cds_insuinfo->count(), 0);
    EXPECT_EQ(dialog.edt_gend->text(), QStringLiteral("未说明性别"));
    EXPECT_TRUE(dialog.edt_naty->text().isEmpty());
    EXPECT_TRUE(service->Insutype.isEmpty());
    EXPECT_TRUE(service->Api->InsuplcAdmdvs.isEmpty());

    // F2 confirms.
    QTest::keyClick(&dialog, Qt::Key_F2);
    // Accepted is reached although no insurance is selected, so a caller cannot take it as proof
    // that Insutype is filled.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(NationDialogs, PersonDialogKeysAndTheHubeiRead)
{
    // The service is renewed after the district changes. In this district the read goes through
    // the province object instead of the peer, so the reply is placed in its answer, wrapped with
    // a code, and the request is looked for in its sent list.
    settings().YB_District = QStringLiteral("湖北");
    renewService();
    province->answer = QJsonObject{{"code", "1"}, {"output", twoInsurances()}};
    {
        TFormYB_PersonInfo dialog(nullptr, *dm, *service);
        dialog.RadioButton3->setChecked(true);
        dialog.edt_mdtrt_cert_no->setText(QStringLiteral("never sent"));
        dialog.edt_certno->setText(QStringLiteral("4201X"));
        dialog.edt_psn_name->setText(QStringLiteral("李四"));
        // The typed number and name go out as certno and psn_name. Once the reply is in, the name
        // edit shows the returned name, so what was typed is overwritten.
        dialog.BtnGetPersionInfo->click();
        ASSERT_EQ(province->sent.size(), 1);
        const QJsonObject data = province->sent.first().message.value("input").toObject().value("data").toObject();
        EXPECT_EQ(data.value("certno").toString(), QStringLiteral("4201X"));
        EXPECT_EQ(data.value("psn_name").toString(), QStringLiteral("李四"));
        EXPECT_EQ(service->Api->CardKind, 2);
        EXPECT_EQ(dialog.edt_psn_name->text(), QStringLiteral("张晓明"));
        // Enter moves on; Esc and F3 cancel.
        dialog.show();
        dialog.edt_certno->setFocus();
        QTest::keyClick(dialog.edt_certno, Qt::Key_Return);
        // The check is that the focus left the edit; which widget receives it is left open.
        EXPECT_NE(QApplication::focusWidget(), dialog.edt_certno);
        QTest::keyClick(&dialog, Qt::Key_F3);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    TFormYB_PersonInfo dialog(nullptr, *dm, *service);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // QDialog::result() is Rejected before anything has happened, so visibility is what shows that
    // Esc closed the dialog.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(NationDialogs, PersonDialogOffersThePlacesInAnhui)
{
    // The district is set before the dialog is built, since that is when the place list is filled
    // and enabled.
    settings().YB_District = QStringLiteral("安徽");
    renewService();
    db::exec(dm->MainConnection,
             QStringLiteral("insert into BM_XZQH (id, sn, code, name, pid, layer, is_use, is_local) "
                            "values ('1', 1, '340100', :n, '0', 0, 1, 1)"),
             {{"n", QStringLiteral("合肥市")}});
    TFormYB_PersonInfo dialog(nullptr, *dm, *service);
    QComboBox* places = dialog.DBLookupComboboxEh_XZQH;
    EXPECT_TRUE(places->isEnabled());
    // Two entries for one inserted row: the first has empty data and stands for no choice, so
    // index 1 is 340100.
    ASSERT_EQ(places->count(), 2);
    EXPECT_TRUE(places->currentData().toString().isEmpty());
    places->setCurrentIndex(1);
    dialog.RadioButton2->setChecked(true);
    dialog.edt_mdtrt_cert_no->setText(QStringLiteral("3401X"));
    dialog.BtnGetPersionInfo->click();
    // The chosen place travels at the top level of the message, beside the input member and not
    // inside its data.
    EXPECT_EQ(peer.requestsFor("1101").last().message.value("insuplc_admdvs").toString(), QStringLiteral("340100"));
    // The ID card without a number is refused before anything is sent.
    peer.clear();
    dialog.edt_mdtrt_cert_no->clear();
    dialog.BtnGetPersionInfo->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请填写[就诊凭证编号]!"));
    EXPECT_TRUE(peer.requestsFor("1101").isEmpty());
}

TEST_F(NationDialogs, PasswordDialogRefusesAnEmptyOrUnequalNewPassword)
{
    // The dialog receives neither the data module nor the service, so it can judge just what is
    // typed into its three edits.
    TFormYB_ChangePass dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("密码修改"));
    for (QLineEdit* e : {dialog.LabeledEdit_OLD, dialog.LabeledEdit_NEW, dialog.LabeledEdit_V}) {
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        EXPECT_EQ(e->maxLength(), 12);
    }
    struct Row {
        const char* newPassword;
        const char* verification;
        const char* refusal;
    };
    // Two empty passwords are equal, so the first row shows that emptiness is tested for itself
    // and not left to the comparison. The second row swaps the last two digits, giving equal
    // length but different text.
    const Row rows[] = {
        {"", "", "[新密码]还没有填写呢！"},
        {"123456", "123465", "[新密码]与[验证密码]不一致！，请重新填写！"},
    };
    for (const Row& r : rows) {
        // Cleared for each row, so that a count of 1 means one box from this click.
        prompter.clear();
        dialog.LabeledEdit_NEW->setText(QString::fromUtf8(r.newPassword));
        dialog.LabeledEdit_V->setText(QString::fromUtf8(r.verification));
        dialog.BitBtn1->click();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(r.refusal));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // The old password is not checked here.
    dialog.LabeledEdit_V->setText(QStringLiteral("123456"));
    prompter.clear();
    dialog.BitBtn1->click();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(NationDialogs, WarningDialogShowsBothSpellingsAndNeedsAReasonToContinue)
{
    // One row is spelled ruleName, one rule_name, and one has a name alone. Fill has to bring both
    // spellings into the same underscored columns and keep the short row with empty cells instead
    // of dropping it.
    const QJsonObject answer{{"result", QJsonArray{QJsonObject{{"ruleName", "超量"}, {"volaCont", "数量超过"}, {"volaEvid", "限量"}},
                                                   QJsonObject{{"rule_name", "重复"}, {"vola_cont", "重复开药"}, {"vola_evid", "规则2"}},
                                                   QJsonObject{{"rule_name", "只有名称"}}}}};
    TFormYB_ShowWarns dialog(nullptr, *dm);
    dialog.Fill(answer, QStringLiteral("标题"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("标题"));
    RowSet& rows = *dialog.ClientDataSet1;
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ((QStringList{rows.value(0, "rule_name").toString(), rows.value(0, "vola_cont").toString(),
                           rows.value(0, "vola_evid").toString()}),
              (QStringList{"超量", "数量超过", "限量"}));
    EXPECT_EQ((QStringList{rows.value(1, "rule_name").toString(), rows.value(1, "vola_cont").toString(),
                           rows.value(1, "vola_evid").toString()}),
              (QStringList{"重复", "重复开药", "规则2"}));
    EXPECT_TRUE(rows.value(2, "vola_cont").toString().isEmpty());
    // The column is present in the grid but hidden, so it is looked up by field name and not by
    // position.
    EXPECT_FALSE(dialog.DBGridEh1->columns()[dialog.DBGridEh1->columnOf("warn_rslt_id")].visible);

    dialog.btOK->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("请输入反馈(处理原因)"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示信息"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Blanks are a reason.
    dialog.Memo1->setPlainText(QStringLiteral("  "));
    // The text is neither trimmed before the emptiness test nor before it is kept: two blanks pass
    // and arrive in FeedbackReason as two blanks.
    dialog.btOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FeedbackReason, QStringLiteral("  "));
}

TEST_F(NationDialogs, EntitlementDialogNamesTheFundAndHidesDatesInChongqing)
{
    code("BM_JJZFLX", "310100", QStringLiteral("统筹基金"));
    // The rows take opposite sides of each translation: a check type with its own wording against
    // the general one, a fund with a name row against 999 without one, and flag 1 against 0.
    const QJsonArray info{
        QJsonObject{{"trt_chk_type", "01"}, {"fund_pay_type", "310100"}, {"trt_enjymnt_flag", "1"}, {"begndate", "2026-01-01"},
                    {"enddate", "2026-12-31"}, {"trt_chk_rslt", "通过"}},
        QJsonObject{{"trt_chk_type", "02"}, {"fund_pay_type", "999"}, {"trt_enjymnt_flag", "0"}, {"begndate", "2026-02-01"},
                    {"enddate", "2026-03-01"}, {"trt_chk_rslt", "不通过"}},
    };
    for (const char* district : {"浙江", "重庆"}) {
        SCOPED_TRACE(district);
        settings().YB_District = QString::fromUtf8(district);
        TFormYB_Dyjc dialog(nullptr, *dm);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("人员待遇享受检查"));
        dialog.FillRows(info);
        RowSet& rows = *dialog.CdsReport;
        ASSERT_EQ(rows.count(), 2);
        EXPECT_EQ(rows.value(0, "trt_chk_type").toString(), QStringLiteral("基金项检查"));
        EXPECT_EQ(rows.value(1, "trt_chk_type").toString(), QStringLiteral("其他检查"));
        EXPECT_EQ(rows.value(0, "fund_pay_type").toString(), QStringLiteral("统筹基金"));
        EXPECT_EQ(rows.value(1, "fund_pay_type").toString(), QStringLiteral("999"));
        EXPECT_EQ(rows.value(0, "trt_enjymnt_flag").toString(), QStringLiteral("是"));
        EXPECT_EQ(rows.value(1, "trt_enjymnt_flag").toString(), QStringLiteral("否"));
        EXPECT_EQ(rows.value(1, "begndate").toString(), QStringLiteral("2026-02-01"));
        // Wrapped in QByteArray so that the bytes are compared; two plain char pointers would
        // compare addresses.
        const bool chongqing = QByteArray(district) == "重庆";
        // Comparing emptiness with the flag tests both districts at once: the end date and the
        // result must be blank in 重庆 and must be filled in 浙江. The start date stays in both.
        EXPECT_EQ(rows.value(1, "enddate").toString().isEmpty(), chongqing);
        EXPECT_EQ(rows.value(1, "trt_chk_rslt").toString().isEmpty(), chongqing);
        QStringList titles;
        for (const GridColumn& c : dialog.DBGridEh1->columns())
            titles << c.title;
        // The six titles are the same in both districts, so the cells are blanked while the
        // columns remain.
        EXPECT_EQ(titles, (QStringList{"待遇检查类型", "基金支付类型", "基金款项待遇享受标志", "开始日期", "结束日期",
                                       "待遇检查结果"}));
    }
    TFormYB_Dyjc empty(nullptr, *dm);
    empty.FillRows(QJsonArray());
    EXPECT_EQ(empty.CdsReport->count(), 0);
}

TEST_F(NationDialogs, TheFacadeRegistersItselfAndItsDialogs)
{
    RegisterNationalInsurance();
    for (const char* name : {"TFormYB_PersonInfo", "TFormYB_ChangePass", "TFormYB_ShowWarns", "TFormYB_Dyjc"})
        EXPECT_TRUE(WindowRegistry::Has(QString::fromLatin1(name))) << name;
    // No facade running: the person dialog cannot be made and its class is named.
    EXPECT_EQ(NationInsurance(*dm), nullptr);
    // Without a running facade there is no service to hand to the dialog, so the result is null
    // and a caller has to check for that.
    EXPECT_EQ(TYB_NationService::CreateDialog(QStringLiteral("TFormYB_PersonInfo"), owner.get()), nullptr);
    EXPECT_EQ(prompter.last().text, QStringLiteral("[TFormYB_PersonInfo]窗口尚未提供！"));

    // The vendor text selects the module, so it has to be set before StartInsuranceModule.
    settings().InsuranceVendor = insurance::kNational;
    settings().YB_ServiceAddress = peer.address();  // Ferrox "answers": nothing is started
    dm->StartInsuranceModule();
    TYB_Nation* nation = NationInsurance(*dm);
    ASSERT_NE(nation, nullptr);
    EXPECT_TRUE(nation->FerroxStarted().isEmpty());
    // Starting the module does not build the service. The first call of Service() does, and later
    // calls return that same object, so references to it stay comparable.
    EXPECT_FALSE(nation->HasService());
    TYB_NationService& first = nation->Service();
    EXPECT_EQ(&nation->Service(), &first);
    EXPECT_TRUE(nation->OffersCheckout());
    // Created without a parent, so the unique_ptr is its one owner; a parent widget would delete
    // it as well.
    std::unique_ptr<QDialog> person(TYB_NationService::CreateDialog(QStringLiteral("TFormYB_PersonInfo"), nullptr));
    EXPECT_NE(qobject_cast<TFormYB_PersonInfo*>(person.get()), nullptr);
    // The registration is static and would outlive this fixture, so it is taken back for the tests
    // that follow.
    InsuranceModules::Unregister(insurance::kNational);
}

TEST_F(NationDialogs, LoggingInToThePlatformStartsFerrox)
{
    RegisterNationalInsurance();
    // A failed ASSERT returns from the test at once, and the guard undoes the registration on that
    // path too.
    const auto unregister = qScopeGuard([] { InsuranceModules::Unregister(insurance::kNational); });
    ASSERT_FALSE(dm->ProgramFolder.isEmpty());
    testkit::FakeFerrox ferrox(dm->ProgramFolder);
    // The expected name follows the processor: x86_64 and arm64 both contain "64" and give
    // ferrox64, i386 gives ferrox32.
    const QString bits = QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")) ? QStringLiteral("ferrox64")
                                                                                           : QStringLiteral("ferrox32");
    // The fake program has to lie under the expected name before the module starts. QFile::copy
    // does not overwrite, so a file left there would fail the assertion.
    ASSERT_TRUE(QFile::copy(ferrox.program(), ferrox.file(bits)));
    settings().InsuranceVendor = insurance::kNational;
    settings().YB_ServiceAddress = QStringLiteral("http://127.0.0.1:9");  // nothing answers there
    dm->StartInsuranceModule();
    TYB_Nation* nation = NationInsurance(*dm);
    ASSERT_NE(nation, nullptr);
    // The counterpart of the test above: there the service answered and this text was empty, here
    // nothing answers and it holds the path of the program that was started.
    EXPECT_EQ(nation->FerroxStarted(), ferrox.file(bits));
    // The program runs as a separate process and leaves its arguments some time after the start.
    // Polling every 20 ms ends as soon as they appear and gives up after 10 seconds.
    QDeadlineTimer deadline(10000);
    while (ferrox.arguments().isEmpty() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(ferrox.arguments(), QStringList{QStringLiteral("-s")});
    EXPECT_EQ(QString::fromUtf8(ferrox.read(QStringLiteral("program.txt")).trimmed()), bits);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join(u'|').toStdString();
}

TEST_F(NationDialogs, AVendorWithoutAModuleIsNamedOnce)
{
    settings().InsuranceVendor = QStringLiteral("某某医保");
    dm->StartInsuranceModule();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("[某某医保]医保接口尚未提供！"));
    // The same vendor again must add no second box, so the count stays at 1.
    dm->StartInsuranceModule();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(dm->Insurance(), nullptr);
    // These two values have no module either, but they are legitimate settings and must pass
    // without a message. The prompter is not cleared, so the count still shows the single box from
    // above.
    for (const QString& none : {QStringLiteral("无"), insurance::kQrCode}) {
        settings().InsuranceVendor = none;
        dm->StartInsuranceModule();
    }
    EXPECT_EQ(prompter.count(), 1);
}

}  // namespace
