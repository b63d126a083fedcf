// The checkout's settlement dialog driven offscreen against the Ferrox stand-in: what a showing
// keeps and empties, the person read (on the GUI thread and in the background), the insurance row
// and disease choices, the pre-settlement's amounts as sent, the actions behind F5 to F8, and the
// cashier's walk by keys through the facade's one dialog.
#include "NationServiceFixture.h"

#include "Modal.h"
#include "YB_Nation.h"
#include "YB_NationSettlementForm.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// The sale number goes into both the header and the line row, which ties the two together. The
// prescription number is the key of the CFD_ZB row, and the header's ID_CFD points at it.
const QString kSale = QStringLiteral("XSD20261230001");
const QString kRx = QStringLiteral("CFD20261229001");

// Builds the answer to 1101: baseinfo for the person and insuinfo with one object per insurance.
// Apart from number, name and insurances the values are fixed. The certno here is a key the read
// insists on: the background test removes it and gets a message naming it.
QJsonObject person(const char* psnNo, const QString& name, const QJsonArray& insurances)
{
    return QJsonObject{{"baseinfo", QJsonObject{{"psn_no", psnNo}, {"psn_name", name}, {"psn_cert_type", "01"},
                                                {"certno", "420105199001011234"}, {"gend", "1"}, {"age", 36}}},
                       {"insuinfo", insurances}};
}

// One row of insuinfo. With no employer the emp_name key is left out altogether rather than sent
// blank, so a test can check that the unit's edit is emptied when the key is absent.
QJsonObject insurance(const char* insutype, const char* psnType, const char* place, const QString& employer = {})
{
    QJsonObject o{{"insutype", insutype}, {"balc", 88.5}, {"psn_type", psnType}, {"cvlserv_flag", "0"},
                  {"insuplc_admdvs", place}};
    if (!employer.isEmpty())
        o.insert("emp_name", employer);
    return o;
}

// One row of the feedetail list that answers 5301. Rows with the same code are filings of one
// disease, and the begin date decides which of them the dialog offers.
QJsonObject filing(const char* code, const QString& name, const char* begin, const char* end)
{
    return QJsonObject{{"opsp_dise_code", code}, {"opsp_dise_name", name}, {"begndate", begin}, {"enddate", end}};
}

// Sets up a sale of one line with its prescription, catalogue row and medical types, and hands the
// rows to the service. A test queues the peer's answers, drives a dialog by keys or widgets, then
// checks three sides: the edits, the service's fields and the requests the peer received.
class NationSettlementDialog : public NationServiceTest {
protected:
    // The contents can be chosen by a derived fixture that needs more tables filled; without an
    // argument the system tables are enough.
    explicit NationSettlementDialog(testkit::Contents contents = testkit::Contents::SystemTables)
        : NationServiceTest(contents)
    {
    }
    void SetUp() override
    {
        // Has to run first: the settings, data module and service used below come from the base
        // fixture.
        NationServiceTest::SetUp();
        settings().YB_UserType = QStringLiteral("0");
        db::Connection& c = dm->MainConnection;
        // Emptied first so the number of choices is known. Of the three rows inserted next, '99'
        // carries QY_FLAG 'F', and the dialog is expected to list two.
        db::exec(c, "delete from BM_YLLB");
        db::exec(c, "insert into BM_YLLB (BM, MC, QY_FLAG) values ('14', :a, 'T'), ('41', :b, 'T'), ('99', :c, 'F')",
                 {{"a", QStringLiteral("门诊慢特病")}, {"b", QStringLiteral("定点药店购药")}, {"c", QStringLiteral("停用")}});
        // The catalogue row for the sale line: its BM equals the YPBM set on the line below.
        db::exec(c, "insert into BM_YP (BM, MC, YBBM, BZGG, CL_FLAG) values ('YPT01', :mc, 'XJ01', '10', 'F')",
                 {{"mc", QStringLiteral("阿莫西林胶囊")}});
        // The prescription behind the sale, with its department, doctor and diagnosis, found
        // through the header's ID_CFD.
        db::exec(c, "insert into CFD_ZB (ID, RQ, CFYS, BMBM, BMMC, JBBM, ZDJG, CFLY, hi_rxno) values "
                    "(:id, :rq, :dr, '01', :dept, 'J06.900', :dx, 'H001', '')",
                 {{"id", kRx}, {"rq", QDateTime(QDate(2026, 12, 29), QTime(8, 0))}, {"dr", QStringLiteral("王医生")},
                  {"dept", QStringLiteral("内科门诊")}, {"dx", QStringLiteral("急性上呼吸道感染")}});
        header = std::make_unique<RowSet>(c);
        lines = std::make_unique<RowSet>(c);
        // The condition 1=0 selects nothing, so the set opens with the table's columns and no
        // rows. The row appended afterwards is therefore row 0, the index used in the setValue
        // calls.
        header->Open("select * from XSD_ZB where 1=0", {}, db::Name("XSD_ZB"));
        lines->Open("select * from XSD_MX where 1=0", {}, db::Name("XSD_MX"));
        header->Append();
        header->setValue(0, "ID", kSale);
        header->setValue(0, "RQ", QDateTime(QDate(2026, 12, 30), QTime(9, 30)));
        header->setValue(0, "ID_CFD", kRx);
        // The same 25 as the line's HJ (1 × 25), and the medfee_sumamt in most of the answers
        // below, so header, line and settlement agree.
        header->setValue(0, "YJS", 25);
        lines->Append();
        lines->setValue(0, "ID", kSale);
        lines->setValue(0, "XH", 1);
        lines->setValue(0, "YPBM", "YPT01");
        lines->setValue(0, "YPMC", QStringLiteral("阿莫西林胶囊"));
        lines->setValue(0, "SL", 1);
        lines->setValue(0, "DJ", 25);
        lines->setValue(0, "HJ", 25);
        lines->setValue(0, "SCPH", "B1");
        service->SetDataSets(header.get(), lines.get());
    }
    void TearDown() override
    {
        // The service was given plain pointers to the two row sets, so it goes before them. The
        // base's TearDown comes last because the sets were made on the data module's connection.
        service.reset();
        header.reset();
        lines.reset();
        NationServiceTest::TearDown();
    }
    // The dialog has no parent and belongs to the test body. It is destroyed when the body ends,
    // before TearDown releases the service it was built on.
    std::unique_ptr<TFormYB_NationSettlement> make()
    {
        return std::make_unique<TFormYB_NationSettlement>(nullptr, *dm, *service);
    }
    // Reads by ID card number, as typed.
    void readPerson(TFormYB_NationSettlement& dialog)
    {
        // The way of reading is chosen before the number is entered. setText replaces what is
        // there, so the helper can be called again for another person. On the background route the
        // read has merely started when this returns, and the test has to wait for it.
        dialog.RadioButton2->setChecked(true);
        dialog.edt_mdtrt_cert_no->setText(kTestCertNo);
        QTest::keyClick(dialog.edt_mdtrt_cert_no, Qt::Key_F1);
    }
    void chooseMedType(TFormYB_NationSettlement& dialog, const char* code)
    {
        // Looks the type up by its code, not by the text shown. An unknown code gives index -1 and
        // clears the choice. Qt reports a change when the index really changes, so choosing the
        // current type again sets nothing off.
        dialog.DBLookupComboboxEh_med_type->setCurrentIndex(dialog.DBLookupComboboxEh_med_type->findData(QString::fromLatin1(code)));
    }
    // Builds the answer to 2101. Without details setldetail is still sent, as an empty list.
    static QJsonObject preSettled(const QJsonObject& setlinfo, const QJsonArray& setldetail = {})
    {
        return QJsonObject{{"setlinfo", setlinfo}, {"setldetail", setldetail}};
    }
    std::unique_ptr<RowSet> header, lines;
};

// One dialog goes through the whole sequence, and later checks rely on what earlier steps left
// behind: the first person's filings and amounts have to be there for their removal to prove
// anything.
TEST_F(NationSettlementDialog, AShowingStartsEmptyAndASecondPersonReplacesTheFirst)
{
    auto dialog = make();
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("医保结算"));
    // The remembered type ("41" when none), set without asking for filings.
    EXPECT_EQ(dialog->DBLookupComboboxEh_med_type->currentData().toString(), "41");
    EXPECT_EQ(dialog->DBLookupComboboxEh_med_type->count(), 2);
    EXPECT_TRUE(peer.requestsFor("5301").isEmpty());
    // The insured area's choice belongs to the district set in the Anhui test; here it stays
    // hidden and the number's edit has this width.
    EXPECT_FALSE(dialog->Label_XZQH->isVisible());
    EXPECT_EQ(dialog->edt_mdtrt_cert_no->width(), 250);
    // Nobody has been read yet, so none of these actions has a person to work on. The button's
    // object name is added to the message because the loop would otherwise not tell which one
    // failed.
    for (QPushButton* b : {dialog->BtnPreSettlement, dialog->BtnSettlement, dialog->BtnTreatmentCheck,
                           dialog->BtnApprove, dialog->BtnLimit, dialog->BtnChangePass})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // The two insurances differ in type, person type, area and employer, so a change of row can be
    // seen in four places.
    peer.answer("1101", NationReply::output(person("P42", QStringLiteral("张晓明"),
                                                   {insurance("310", "11", "420105", QStringLiteral("某单位")),
                                                    insurance("390", "99", "429900")})));
    readPerson(*dialog);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('\n').toStdString();
    EXPECT_EQ(dialog->edt_psn_name->text(), QStringLiteral("张晓明"));
    EXPECT_EQ(dialog->edt_gend->text(), QStringLiteral("男"));
    EXPECT_EQ(dialog->cds_insuinfo->count(), 2);
    EXPECT_EQ(service->Api->CardKind, 1);
    // After a read the first insurance row is the current one, so the service already has its type
    // without a click.
    EXPECT_EQ(service->Insutype, "310");
    EXPECT_EQ(dialog->edt_psn_unit->text(), QStringLiteral("某单位"));
    EXPECT_TRUE(dialog->BtnPreSettlement->isEnabled());
    EXPECT_FALSE(dialog->BtnSettlement->isEnabled());
    // The second insurance row decides the insurance type and the insured area.
    QTableView* view = dialog->DBGridEh1->view();
    // Moves the grid's current row from code, as a click on the second row would; the dialog has
    // to follow that change and pass the row on to the service.
    view->setCurrentIndex(view->model()->index(1, 1));
    EXPECT_EQ(service->Insutype, "390");
    EXPECT_EQ(service->Api->InsuplcAdmdvs, "429900");
    EXPECT_EQ(dialog->edt_psn_type->text(), "99");
    // This insurance has no emp_name. An edit that was merely left alone would still show the
    // first row's employer.
    EXPECT_TRUE(dialog->edt_psn_unit->text().isEmpty());

    // A chronic type asks for the filings: per disease the one that starts last, in either order.
    peer.answer("5301", NationReply::output(QJsonObject{
                            {"feedetail", QJsonArray{filing("M01", QStringLiteral("高血压"), "2023-06-01", "2024-05-31"),
                                                     filing("M01", QStringLiteral("高血压"), "2022-01-01", "2022-12-31"),
                                                     filing("M02", QStringLiteral("糖尿病"), "2022-01-01", "2022-12-31"),
                                                     filing("M02", QStringLiteral("糖尿病"), "2023-03-01", "2024-02-29")}}}));
    // Choosing the type is what sends the request, so the answer was queued beforehand. M01 lists
    // its later filing first (2023-06-01 before 2022-01-01) and M02 lists it second, so taking
    // simply the first or the last row would get one of them wrong. Four filings become two
    // entries.
    chooseMedType(*dialog, "14");
    ASSERT_EQ(peer.requestsFor("5301").size(), 1);
    ASSERT_EQ(dialog->DBLookupComboboxEh_disease->count(), 2);
    EXPECT_EQ(dialog->DBLookupComboboxEh_disease->itemText(0), QStringLiteral("高血压【2023-06-01至2024-05-31】"));
    EXPECT_EQ(dialog->DBLookupComboboxEh_disease->itemText(1), QStringLiteral("糖尿病【2023-03-01至2024-02-29】"));
    // Back to a type that is not chronic: the list stays.
    chooseMedType(*dialog, "41");
    EXPECT_EQ(dialog->DBLookupComboboxEh_disease->count(), 2);
    // The answer's 5 is shown as 5.00, and a successful answer is what enables the settlement
    // button.
    peer.answer("2101", NationReply::output(preSettled(QJsonObject{{"medfee_sumamt", 25}, {"acct_mulaid_pay", 5}})));
    QTest::keyClick(dialog.get(), Qt::Key_F3);
    EXPECT_EQ(dialog->edt_acct_mulaid_pay->text(), "5.00");
    EXPECT_TRUE(dialog->BtnSettlement->isEnabled());

    // The second person: only theirs stays, the amounts go and F4 waits for their pre-settlement.
    chooseMedType(*dialog, "14");
    // Type 14 is already chosen when the second person is read. With an empty list of filings for
    // them, an entry still in the box could come from the first person alone.
    peer.answer("5301", NationReply::output(QJsonObject{{"feedetail", QJsonArray()}}));
    peer.answer("1101", NationReply::output(person("P43", QStringLiteral("李四"), {insurance("390", "21", "429900")})));
    readPerson(*dialog);
    EXPECT_EQ(dialog->edt_psn_no->text(), "P43");
    EXPECT_EQ(dialog->cds_insuinfo->count(), 1);
    EXPECT_EQ(dialog->DBLookupComboboxEh_disease->count(), 0);
    // These were filled by the first person's pre-settlement. Left in place, they would pass for
    // the second person's amounts.
    EXPECT_TRUE(dialog->edt_acct_mulaid_pay->text().isEmpty());
    EXPECT_TRUE(dialog->edt_medfee_sumamt->text().isEmpty());
    // The enabled state was earned by the first person's pre-settlement and must not carry over,
    // or F4 could confirm a settlement that was not calculated for the person now shown.
    EXPECT_FALSE(dialog->BtnSettlement->isEnabled());
    EXPECT_EQ(service->Insutype, "390");

    // A new showing empties the person and keeps the cashier's choices.
    dialog->rb_acct_used_flag2->setChecked(true);
    // The same dialog object is hidden and shown again, so the emptying cannot be the
    // constructor's work. The account choice was changed just before to give the showing something
    // to keep.
    dialog->hide();
    dialog->show();
    EXPECT_TRUE(dialog->edt_psn_no->text().isEmpty());
    EXPECT_EQ(dialog->cds_insuinfo->count(), 0);
    EXPECT_EQ(dialog->DBLookupComboboxEh_med_type->currentData().toString(), "14");
    EXPECT_TRUE(dialog->RadioButton2->isChecked());
    EXPECT_TRUE(dialog->rb_acct_used_flag2->isChecked());
    EXPECT_FALSE(dialog->BtnPreSettlement->isEnabled());
}

// Follows F3 through its stages: the check of the choices before a request goes out, the amounts
// of a first and a second answer, and a refusal. The second answer omits keys on purpose, so its
// checks depend on the values the first one left.
TEST_F(NationSettlementDialog, PreSettlementNeedsItsChoicesAndShowsTheAmountsAsSent)
{
    auto dialog = make();
    dialog->show();
    peer.answer("1101", NationReply::output(person("P42", QStringLiteral("张晓明"), {insurance("310", "11", "420105")})));
    readPerson(*dialog);

    // A chronic type without filings stops at the disease.
    peer.answer("5301", NationReply::output(QJsonObject{{"feedetail", QJsonArray()}}));
    chooseMedType(*dialog, "14");
    EXPECT_EQ(dialog->DBLookupComboboxEh_disease->count(), 0);
    // The prompter gathers messages until it is cleared. The comparisons below are with the whole
    // list, so each begins from an empty one.
    prompter.clear();
    QTest::keyClick(dialog.get(), Qt::Key_F3);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[病种]！")});
    // The missing disease is found before anything is sent, so the peer sees no 2101.
    EXPECT_TRUE(peer.requestsFor("2101").isEmpty());
    // F7 asks for the disease too.
    prompter.clear();
    QTest::keyClick(dialog.get(), Qt::Key_F7);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[病种]！")});

    // F4 before a pre-settlement does nothing.
    chooseMedType(*dialog, "41");
    // The key goes to the combo box because Qt's own handling of F4 there opens the list. The
    // dialog still being open shows that F4 was not taken as a confirmation.
    QTest::keyClick(dialog->DBLookupComboboxEh_med_type, Qt::Key_F4);
    EXPECT_TRUE(dialog->isVisible());

    prompter.clear();
    // The peer may send an amount as a number (25) or as text ("5"); both have to come out with
    // two decimals.
    peer.answer("2101", NationReply::output(preSettled(
                            QJsonObject{{"medfee_sumamt", 25}, {"fund_pay_sumamt", 0}, {"acct_mulaid_pay", "5"},
                                        {"psn_cash_pay", 0}, {"clr_type", "41"}, {"clr_optins", "420105"}})));
    QTest::keyClick(dialog.get(), Qt::Key_F3);
    EXPECT_EQ(dialog->edt_medfee_sumamt->text(), "25.00");
    EXPECT_TRUE(dialog->edt_fund_pay_sumamt->text().isEmpty());  // zero shows empty
    EXPECT_EQ(dialog->edt_acct_mulaid_pay->text(), "5.00");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('\n').toStdString();  // no cash, no box
    EXPECT_EQ(service->ClrOptins, "420105");
    // The account choice has not been touched yet and gives "1". The second round picks another
    // button and expects "0".
    EXPECT_EQ(service->AcctUsedFlag, "1");
    EXPECT_EQ(service->MedType, "41");

    // A second pre-settlement: an absent key keeps its edit, the wallet line fills its edit, cash
    // is told, and the clearing institution falls back to the treatment area.
    service->Api->MdtrtareaAdmvs = QStringLiteral("420100");
    dialog->rb_acct_used_flag0->setChecked(true);
    // The clr_optins here is the word null as text, not a JSON null, and has to count as no
    // institution. The wallet amount is missing from setlinfo and arrives as the detail line of
    // type 9999981, whose 12.5 becomes 12.50 in the edit.
    peer.answer("2101", NationReply::output(preSettled(
                            QJsonObject{{"medfee_sumamt", 42.5}, {"psn_cash_pay", 30}, {"clr_optins", "null"}},
                            QJsonArray{QJsonObject{{"fund_pay_type", "310100"}, {"fund_payamt", "0.00"},
                                                   {"fund_pay_type_name", QStringLiteral("统筹基金")}},
                                       QJsonObject{{"fund_pay_type", "9999981"}, {"fund_payamt", 12.5}}})));
    QTest::keyClick(dialog.get(), Qt::Key_F3);
    EXPECT_EQ(dialog->edt_medfee_sumamt->text(), "42.50");
    // This answer has no acct_mulaid_pay, so the 5.00 is still the first answer's.
    EXPECT_EQ(dialog->edt_acct_mulaid_pay->text(), "5.00");
    EXPECT_EQ(dialog->edt_wlt_pay->text(), "12.50");
    EXPECT_EQ(dialog->edt_psn_cash_pay->text(), "30.00");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("个人现金支出30.00元！")});
    EXPECT_EQ(service->ClrOptins, "420100");
    EXPECT_EQ(service->AcctUsedFlag, "0");
    // The wallet line stays in the details although its amount has also gone to an edit. The size
    // is asserted because row 0 is read next.
    ASSERT_EQ(dialog->cds_setldetail->count(), 2);
    // The zero-shows-empty rule is for the edits; the detail rows keep the text they came with.
    EXPECT_EQ(dialog->cds_setldetail->value(0, "fund_payamt").toString(), "0.00");  // as sent
    EXPECT_EQ(dialog->cds_setldetail->value(0, "fund_pay_type_name").toString(), QStringLiteral("统筹基金"));

    // A refused pre-settlement leaves the amounts and F4 as they were.
    peer.answer("2101", NationReply::refused(QStringLiteral("目录未对照")));
    prompter.clear();
    QTest::keyClick(dialog.get(), Qt::Key_F3);
    EXPECT_EQ(dialog->edt_medfee_sumamt->text(), "42.50");
    EXPECT_TRUE(dialog->BtnSettlement->isEnabled());

    // After the refusal F4 still works on the last pre-settlement that succeeded, the one with
    // 42.50.
    QTest::keyClick(dialog.get(), Qt::Key_F4);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// Checks F5, F6 and F7 for the person read. F5 and F6 open windows by name through WindowRegistry,
// so both are tried with the window missing, where a message names it, and with it present.
TEST_F(NationSettlementDialog, TheOtherActionsGoThroughTheServiceAndTheRegistry)
{
    auto dialog = make();
    dialog->show();
    peer.answer("1101", NationReply::output(person("P42", QStringLiteral("张晓明"), {insurance("310", "11", "420105")})));
    readPerson(*dialog);

    // F6: the filing editor is named when it is not there.
    prompter.clear();
    QTest::keyClick(dialog.get(), Qt::Key_F6);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[TFormYB_MBBA_Add]窗口尚未提供！")});

    // F6 with the editor there: it is opened for the person read, in the editor's argument order.
    QStringList opened;
    // The factory captures a local list by reference, so it is unregistered right after the key
    // press; left in the registry, it would outlive the list.
    WindowRegistry::Register(QStringLiteral("TFormYB_MBBA_Add"), [&opened](QWidget* owner, const QStringList& args) -> QWidget* {
        opened = args;
        auto* editor = new QDialog(owner);
        // Rejects the editor as soon as an event loop runs. If the dialog opens it modally, that
        // is inside the modal loop; without this the key press would not return.
        QTimer::singleShot(0, editor, &QDialog::reject);
        return editor;
    });
    prompter.clear();
    QTest::keyClick(dialog.get(), Qt::Key_F6);
    WindowRegistry::Unregister(QStringLiteral("TFormYB_MBBA_Add"));
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(opened, (QStringList{"P42", QStringLiteral("张晓明"), "310"}));

    // F7 with a filed disease: the limits.
    peer.answer("5301", NationReply::output(
                            QJsonObject{{"feedetail", QJsonArray{filing("M01", QStringLiteral("高血压"), "2023-06-01", "2024-05-31")}}}));
    // The filing was queued first. Its single entry becomes the chosen disease, which F7 needs to
    // get past the check seen in the previous test.
    chooseMedType(*dialog, "14");
    peer.answer("5261", NationReply::output(QJsonObject{{"diseLimit", "1000"}, {"spLimit", "600"}}));
    prompter.clear();
    QTest::keyClick(dialog.get(), Qt::Key_F7);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("病种总限额：1000  剩余限额：600")});
    // value(0) gives a default entry if nothing was sent, so a missing request fails the two
    // comparisons below instead of reading past the end of the list.
    const QJsonObject limit = peer.requestsFor("5261").value(0).message;
    EXPECT_EQ(limit.value("diseNo").toString(), "M01");
    EXPECT_EQ(limit.value("psn_no").toString(), "P42");

    // F3 of the chronic type takes the disease code and the name before the dates.
    peer.answer("2101", NationReply::output(preSettled(QJsonObject{{"medfee_sumamt", 25}})));
    QTest::keyClick(dialog.get(), Qt::Key_F3);
    EXPECT_EQ(service->DiseaseCode, "M01");
    // The box shows the name together with both dates in 【】; the service must receive the part in
    // front of them.
    EXPECT_EQ(service->DiseaseName, QStringLiteral("高血压"));

    // F5: the entitlement dialog, named when it is not there.
    peer.answer("2001", NationReply::output(QJsonObject{{"trtinfo", QJsonArray{QJsonObject{{"trt_chk_type", "01"}}}}}));
    prompter.clear();
    // Another test in the same process may have registered the window already. The message can be
    // checked when it is absent, and RegisterNationalInsurance then supplies it for the second
    // half.
    const bool registered = WindowRegistry::Has(QStringLiteral("TFormYB_Dyjc"));
    if (!registered) {
        QTest::keyClick(dialog.get(), Qt::Key_F5);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[TFormYB_Dyjc]窗口尚未提供！")});
        RegisterNationalInsurance();
    }
    bool shown = false;
    // Set before the key press, because the modal dialog blocks inside it. The callback notes
    // which window came up and rejects it so that the key press can return.
    testkit::onNextModal([&shown](QWidget* w) {
        shown = w->objectName() == QLatin1String("FormYB_Dyjc");
        qobject_cast<QDialog*>(w)->reject();
    });
    QTest::keyClick(dialog.get(), Qt::Key_F5);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(peer.requestsFor("2001").isEmpty());
}

// Here F1 returns while the read is still running, so the checks come after waiting for Reading()
// to turn false.
TEST_F(NationSettlementDialog, TheBackgroundReadIgnoresASecondF1AndTellsItsFailuresOnTheGuiThread)
{
    settings().YB_TradeType.clear();  // the Dispatcher's route: the read runs in the background
    // The service is renewed so that it takes up the changed setting. The new one knows nothing of
    // the sale, hence the data sets again, and the dialog is made after it so that it works with
    // the new service.
    renewService();
    service->SetDataSets(header.get(), lines.get());
    auto dialog = make();
    dialog->show();
    // qWait keeps the event loop turning, without which the result could not reach the GUI thread.
    // The 15-second limit stops a lost answer from hanging the run.
    const auto wait = [&dialog] {
        QDeadlineTimer deadline(15000);
        while (dialog->Reading() && !deadline.hasExpired())
            QTest::qWait(20);
    };
    // The delayed answer keeps the read in progress long enough for the second F1 to fall inside
    // it.
    peer.answer("1101", NationReply::output(person("P42", QStringLiteral("张晓明"), {insurance("310", "11", "420105")}))
                            .after(400));
    readPerson(*dialog);
    EXPECT_TRUE(dialog->Reading());
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    wait();
    ASSERT_FALSE(dialog->Reading());
    // One request for two key presses: the second was dropped, not queued until the first had
    // finished.
    EXPECT_EQ(peer.requestsFor("1101").size(), 1);
    EXPECT_EQ(dialog->edt_psn_no->text(), "P42");
    EXPECT_TRUE(dialog->BtnPreSettlement->isEnabled());
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('\n').toStdString();

    // A refusal is shown (by the GUI thread) and the dialog is emptied.
    peer.answer("1101", NationReply::refused(QStringLiteral("查无此人")));
    readPerson(*dialog);
    wait();
    // Asserted, since first() on an empty list is not allowed. The text is then searched, not
    // compared, so the message may put words around the peer's reason.
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().first().contains(QStringLiteral("查无此人")));
    EXPECT_TRUE(dialog->edt_psn_no->text().isEmpty());
    EXPECT_FALSE(dialog->BtnPreSettlement->isEnabled());

    // An answer without a required key is told, not swallowed.
    prompter.clear();
    QJsonObject partial = person("P44", QStringLiteral("王五"), {insurance("310", "11", "420105")});
    QJsonObject base = partial.value("baseinfo").toObject();
    // toObject() returns a copy. Removing the key from it leaves the answer unchanged until the
    // copy is inserted again.
    base.remove("certno");
    partial.insert("baseinfo", base);
    peer.answer("1101", NationReply::output(partial));
    readPerson(*dialog);
    wait();
    // The message names the missing key by its path within the answer, baseinfo.certno.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("人员信息不完整，缺少[baseinfo.certno]")});
    EXPECT_FALSE(dialog->BtnPreSettlement->isEnabled());
}

// The divisions' list reads the catalogue, which the base data carries.
class NationSettlementDialogAnhui : public NationSettlementDialog {
protected:
    // The contents are the one difference; the sale, the medical types and the helpers are the
    // parent fixture's.
    NationSettlementDialogAnhui() : NationSettlementDialog(testkit::Contents::BaseData) {}
};

TEST_F(NationSettlementDialogAnhui, AnhuiChoosesTheInsuredAreaForTheRead)
{
    db::exec(dm->MainConnection,
             "insert into BM_XZQH (id, sn, code, name, pid, layer, is_use) values ('1', 1, '340100', :n, '0', 1, 1)",
             {{"n", QStringLiteral("合肥市")}});
    // The district has to be set before the service is renewed and the dialog is made. The new
    // service needs the data sets again.
    settings().YB_District = QStringLiteral("安徽");
    renewService();
    service->SetDataSets(header.get(), lines.get());
    auto dialog = make();
    dialog->show();
    EXPECT_TRUE(dialog->Label_XZQH->isVisible());
    EXPECT_TRUE(dialog->DBLookupComboboxEh_XZQH->isVisible());
    // Asserted before index 1, the row inserted above, is chosen; with fewer entries that index
    // would select nothing.
    ASSERT_EQ(dialog->DBLookupComboboxEh_XZQH->count(), 2);
    dialog->DBLookupComboboxEh_XZQH->setCurrentIndex(1);
    peer.answer("1101", NationReply::output(person("P42", QStringLiteral("张晓明"), {insurance("310", "11", "340100")})));
    readPerson(*dialog);
    ASSERT_FALSE(peer.requestsFor("1101").isEmpty());
    // Checks the area in the request that was sent. The answer carries 340100 as well, so looking
    // at the dialog afterwards would not prove that the choice had gone out.
    EXPECT_EQ(peer.requestsFor("1101").last().message.value("insuplc_admdvs").toString(), "340100");
    EXPECT_EQ(dialog->edt_psn_no->text(), "P42");
    // A new showing keeps the chosen area.
    dialog->hide();
    dialog->show();
    EXPECT_EQ(dialog->DBLookupComboboxEh_XZQH->currentData().toString(), "340100");
}

// The cashier's walk on a new set: the facade's one dialog, the number typed, F1, F3, F4; the
// data module's close keeps the medical type for the next run.
TEST_F(NationSettlementDialog, TheCashierReadsPreSettlesAndConfirmsByKeys)
{
    // The facade brings its own service, so what the fixture prepared on its service does not
    // apply here: the sign number and the data sets are given again.
    TYB_Nation facade(*dm, province);
    facade.Service().Api->SignNo = QStringLiteral("S1");
    facade.Service().SetDataSets(header.get(), lines.get());
    TFormYB_NationSettlement& dialog = facade.SettlementForm();
    // Two calls return the same object. The facade owns the dialog, which is why the test holds a
    // reference and does not delete it.
    EXPECT_EQ(&dialog, &facade.SettlementForm());
    peer.answer("1101", NationReply::output(person("P42", QStringLiteral("张晓明"), {insurance("310", "11", "420105")})));
    // The fund's 20 and the account's 5 cover the 25. With no cash left to pay, no message may
    // interrupt the run of keys.
    peer.answer("2101", NationReply::output(preSettled(QJsonObject{{"medfee_sumamt", 25}, {"fund_pay_sumamt", 20},
                                                                   {"acct_pay", 5}, {"psn_cash_pay", 0}})));
    // Has to be set before exec(), which blocks until the dialog closes; the keys are played
    // inside its loop. The order is the cashier's own: F3 needs the person from F1, and F4 needs
    // the amounts from F3 and ends exec() as accepted.
    testkit::onNextModal([&dialog](QWidget*) {
        QTest::keyClick(dialog.RadioButton2, Qt::Key_Space);
        dialog.edt_mdtrt_cert_no->setFocus();
        QTest::keyClicks(dialog.edt_mdtrt_cert_no, kTestCertNo);
        QTest::keyClick(dialog.edt_mdtrt_cert_no, Qt::Key_F1);
        QTest::keyClick(dialog.edt_mdtrt_cert_no, Qt::Key_F3);
        QTest::keyClick(dialog.edt_mdtrt_cert_no, Qt::Key_F4);
    });
    dialog.Action = QStringLiteral("PreSettlement");
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('\n').toStdString();
    EXPECT_EQ(dialog.edt_psn_name->text(), QStringLiteral("张晓明"));
    EXPECT_EQ(dialog.edt_fund_pay_sumamt->text(), "20.00");
    EXPECT_EQ(peer.requestsFor("2101").size(), 1);

    // The type is changed after the dialog was accepted, so the value stored on closing must be
    // the one chosen last. ReadString's default is empty, which means a missing entry would not
    // pass as "14".
    chooseMedType(dialog, "14");
    facade.CloseSettlementForm();
    EXPECT_EQ(dm->IniDefault->ReadString("YB", "MedicalType", {}), "14");
}

}  // namespace
