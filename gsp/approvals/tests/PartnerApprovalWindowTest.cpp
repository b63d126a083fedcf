// The supplier and purchaser approval sheets and lists driven offscreen: loading by code and by
// initials, the type list and the certificate rows each sheet offers, the empty code box, the
// pictures per kind, signing, approving and deleting with the pictures, and the lists' department
// box and category tree.
#include "GSP_CustomerForm.h"
#include "GSP_FirstEnterpriseForm.h"
#include "GspPictures.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// Fixture for the sheet and list tests: it seeds two departments and three partners, and its
// static helpers drive the windows through focus and key events as a user would. The tests read
// messages back through prompter.texts(), so a test that compares the whole list clears it just
// before the action.
class PartnerApprovalWindowTest : public testkit::DataModuleTest {
protected:
    // The base runs first, because the lines after it already use dm and conn(). The approval
    // tables get no rows here, so a sheet opened on a seeded partner starts with a new row unless
    // the test inserts one.
    void prepare() override
    {
        DataModuleTest::prepare();
        // Pinned because the approval test compares the printed SHRQ with 2026-06-01 and the
        // stored SHR with the operator's name. Change either value here and those expectations
        // must follow.
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorName = QStringLiteral("张三");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '一店', '*', 0, '自营', 'T'), "
                         "('02', '二店', '*', 0, '自营', 'T')");
        // The rows are chosen to differ where the tests look. "GHS" is contained in the initials
        // of both G1 and G2, while "JJXS" fits D1 alone. LLBM puts G1 and D1 in department 01 and
        // G2 in 02, which is what the department filter separates.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DZ, DH, LXR, JYFW, DWLX, QY_FLAG, LLBM, LB) values "
                         "('G1', '甲供货商', 'JGHS', '甲路1号', '010-1', '老甲', '中成药', 1, 'T', '01', '101'), "
                         "('G2', '乙供货商', 'YGHS', '乙路2号', '', '', '中成药', 1, 'T', '02', '102'), "
                         "('D1', '甲经销商', 'JJXS', '丙路3号', '020-3', '小丙', '化学药', 2, 'T', '01', '201')");
    }
    // Key clicks and focus need an active window, so the helper waits for activation. ASSERT_TRUE
    // leaves just this helper on failure, not the calling test, and it requires a void return
    // type.
    static void shown(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Clears the box before typing so that a code left by an earlier load isn't prefixed to the
    // new one. Return is the key that starts the lookup.
    static void typeCode(TPartnerApprovalForm& w, const QString& text)
    {
        w.Edit_BM->setFocus();
        w.Edit_BM->clear();
        QTest::keyClicks(w.Edit_BM, text);
        QTest::keyClick(w.Edit_BM, Qt::Key_Return);
    }
    // Gives null when the sheet has no control for the column or when that control isn't a
    // QLineEdit. Callers use the result unchecked, so pass a column that the sheet shows in a line
    // edit.
    static QLineEdit* edit(TPartnerApprovalForm& w, const char* column) { return qobject_cast<QLineEdit*>(w.control(column)); }
    // Text as the keyboard and the input method send it: key events carrying the text.
    static void typeInto(QLineEdit* e, const QString& text)
    {
        // QTest::keyClicks narrows characters to Latin-1 and would lose Chinese text, hence the
        // hand-made events with key code 0 and the character as their text. Selecting everything
        // first makes the first character replace the old content. Unlike setText, this route
        // makes QLineEdit emit textEdited.
        e->setFocus();
        e->selectAll();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &press);
        }
    }
};

TEST_P(PartnerApprovalWindowTest, TheCodeBoxLoadsByCodeOrInitialsAndANewRowShowsTheSheetsDefaults)
{
    // Answers for the partner chooser under its window name. With ok false it behaves as
    // cancelled, and runs goes on counting through all the cases below.
    testkit::PickerScript chooser("TFormShowWLDW");
    chooser.ok = false;
    TFormGSP_FirstEnterPrise w(nullptr, *dm);
    shown(w);
    const struct {
        const char* name;
        const char* typed;
        const char* loaded;  // empty: nothing loaded
        const char* said;
        // A running total, not a count per case: "GHS" opens the chooser once, and "ZZZ" still
        // expects 1 because it must not open it again.
        int chooserRuns;
    } cases[] = {
        {"exact code", "G2", "G2", "", 0},
        {"initials of one", "JJXS", "D1", "", 0},  // partners of every type
        {"initials of two, the chooser cancelled", "GHS", "", "", 1},
        {"nothing matches", "ZZZ", "", "无符合条件的往来单位！", 1},
    };
    // All cases share one window, so each starts from what the previous one left. A yes is set up
    // before typing in case replacing the loaded row raises a question, and the message is looked
    // up with contains so that such a question wouldn't fail the case.
    for (const auto& c : cases) {
        prompter.clear();
        prompter.answerYes();
        typeCode(w, QString::fromLatin1(c.typed));
        // Compares the first character with the terminator: "G2" expects an open sheet, "" expects
        // a closed one.
        EXPECT_EQ(w.sheet().isOpen(), *c.loaded != 0) << c.name;
        if (*c.loaded) {
            EXPECT_EQ(w.Edit_BM->text(), QString::fromLatin1(c.loaded)) << c.name;
        }
        EXPECT_EQ(chooser.runs, c.chooserRuns) << c.name;
        if (*c.said) {
            EXPECT_TRUE(prompter.texts().contains(QString::fromUtf8(c.said))) << c.name;
        }
    }
    EXPECT_TRUE(w.Edit_BM->text().isEmpty()) << "emptied after nothing matched";

    const struct {
        // A factory rather than a finished window, so that the two different form classes fit one
        // table and each sheet is built, checked and destroyed within its own turn of the loop.
        std::function<TPartnerApprovalForm*()> make;
        const char* partner;
        int types;
        const char* type;
        const char* opinion;
        const char* salesmanColumn;  // where the salesman's name is kept
    } sheets[] = {
        {[&] { return new TFormGSP_FirstEnterPrise(nullptr, *dm, "G1"); }, "G1", 5, "零售企业",
         "经审核符合规定，可以列为合格供货方", "ZD11"},
        {[&] { return new TFormGSP_Customer(nullptr, *dm, "D1"); }, "D1", 8, "零售连锁",
         "经审核符合规定，可以列为合格购货单位", "LXR"},
    };
    // No approval row is stored for G1 or D1, so the type and the opinion seen here are the
    // defaults of a new row, while MC has to come from the partner's own row.
    for (const auto& s : sheets) {
        std::unique_ptr<TPartnerApprovalForm> sheet(s.make());
        EXPECT_TRUE(sheet->sheet().isOpen()) << s.partner;
        EXPECT_EQ(sheet->ComboBox_QYLX->count(), s.types);
        EXPECT_EQ(sheet->ComboBox_QYLX->currentText(), QString::fromUtf8(s.type));
        EXPECT_EQ(edit(*sheet, "YJ1")->text(), QString::fromUtf8(s.opinion));
        EXPECT_EQ(edit(*sheet, "MC")->text().isEmpty(), false);
        EXPECT_NE(sheet->control(s.salesmanColumn), nullptr) << s.partner;
        EXPECT_EQ(sheet->stMessage->text(), QStringLiteral("未审核"));
        prompter.clear();
        prompter.answerYes();
    }
    // The purchaser's sheet has no row for the kinds 4, 5 and 10 nor the templates; the supplier's has all.
    TFormGSP_Customer customer(nullptr, *dm, "D1");
    TFormGSP_FirstEnterPrise supplier(nullptr, *dm, "G1");
    for (const char* kind : {"4", "5", "10", "80", "90"}) {
        EXPECT_EQ(customer.pictureButton(kind), nullptr) << kind;
        EXPECT_NE(supplier.pictureButton(kind), nullptr) << kind;
    }
    for (const char* column : {"ZH4", "XQ5", "ZH10", "ZD14", "NSBH"})
        EXPECT_EQ(customer.control(column), nullptr) << column;
    // The same column name serves two purposes: in the supplier's sheet ZD11 holds the salesman's
    // name, as the table above says, and here it holds the tax number.
    EXPECT_NE(customer.control("ZD11"), nullptr) << "the purchaser's tax number";

    // The business-scope picker starts from the partner's text and replaces it with its choice;
    // nothing chosen keeps it.
    testkit::PickerScript scopes("TFormChoiceJyfw");
    scopes.result = {{"text", QStringLiteral("中成药、化学药")}};
    supplier.btChoiceJyfw->click();
    EXPECT_EQ(scopes.args.value("text").toString(), QStringLiteral("中成药"));
    EXPECT_EQ(edit(supplier, "JYFW")->text(), QStringLiteral("中成药、化学药"));
    scopes.result = {{"text", QString()}};
    supplier.btChoiceJyfw->click();
    // Read from the row behind the sheet rather than from the box, so an empty choice is shown to
    // leave the data itself alone and not just the display.
    EXPECT_EQ(supplier.sheet().masterValue("JYFW").toString(), QStringLiteral("中成药、化学药"));
    prompter.answerYes();
}

TEST_P(PartnerApprovalWindowTest, AnEmptyCodeBoxIsToldAndPrintingWithoutAFormatOnlySaves)
{
    TFormGSP_Customer w(nullptr, *dm);
    shown(w);
    // Comparing with a one-element list also proves that no second message follows, such as a
    // success text after the warning.
    for (QPushButton* b : {w.btSave, w.btOK, w.BitBtn[0]}) {
        prompter.clear();
        b->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择企业编码！")}) << b->objectName().toStdString();
    }
    prompter.clear();
    // The handler is called directly because click() does nothing on a disabled button; this way
    // the check for an empty code runs whatever state the button is in.
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择企业编码！")});
    // A partner shown, printing without a configured format saves silently and prints nothing.
    TFormGSP_Customer sheet(nullptr, *dm, "D1");
    prompter.clear();
    sheet.BitBtn[0]->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    // D1 had no approval row before, so a count of 1 means that the print button stored the new
    // row. The empty message list above shows that it did so without a word.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_Customer where DWBM='D1'").toInt(), 1);
    EXPECT_FALSE(sheet.sheet().HasPendingUpdates());
}

TEST_P(PartnerApprovalWindowTest, SignedApprovedAndDeletedWithItsPictures)
{
    QStringList posts;
    // The signing dialog is replaced by a plain QDialog that carries the signer as two properties.
    // The second argument is recorded as the post, and the number in the signer's name follows the
    // count of openings, so the first signature is E1 and the third E3.
    WindowRegistry::Register("TFormSign", [&](QWidget* owner, const QStringList& args) -> QWidget* {
        posts << args.value(1);
        auto* d = new QDialog(owner);
        d->setProperty("SignerCode", "E" + QString::number(posts.size()));
        d->setProperty("SignerName", QStringLiteral("签字人%1").arg(posts.size()));
        return d;
    });
    // The factory holds a reference to the local posts and the registry outlives the test, so it
    // must be taken out again even when an ASSERT returns early. Being declared after posts, the
    // guard runs before posts is destroyed.
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormSign"); });
    TFormGSP_FirstEnterPrise w(nullptr, *dm, "G1");
    shown(w);
    // The annual report's pictures: the picture row is opened and appended for the partner.
    QString caption;
    // Set up before the click, because the modal dialog blocks in its own event loop until
    // something closes it.
    testkit::onNextModal([&](QWidget* d) {
        caption = d->windowTitle();
        static_cast<QDialog*>(d)->reject();
    });
    w.pictureButton("10")->click();
    EXPECT_EQ(caption, QStringLiteral("[企业年度报告]图片"));
    // An ASSERT, because the next lines read and write row 0 of the pictures.
    ASSERT_TRUE(w.sheet().picturesOpen());
    EXPECT_EQ(w.sheet().pictures().value(0, "ID").toString(), "G1");
    // Gives the picture row content before the approval, whose save is later expected to leave one
    // row in GSP_FirstEnterprisePic.
    w.sheet().pictures().setValue(0, "PIC101", QByteArray("\xFF\xD8\xFF\xE0", 4));

    prompter.clear();
    // No modal handler is waiting here, so the refusal has to come before the signing dialog
    // opens. The later comparison of posts with exactly three entries confirms that.
    w.btQZ[0]->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[依法经营情况]！")});
    // The texts the sheet needs before it can be signed. The XQ values cover a word, a later date,
    // a dash and the session date itself, and signing accepts all four.
    const struct {
        const char* column;
        const char* text;
    } fields[] = {{"ZD7", "依法"}, {"ZD9", "认证"}, {"ZD10", "饮片"},
                  {"XQ1", "长期"}, {"XQ3", "2027-01-01"}, {"XQ6", "-"}, {"XQ7", "2026-06-01"}};
    for (const auto& f : fields)
        typeInto(edit(w, f.column), QString::fromUtf8(f.text));
    // The type chosen in the list is the one stored.
    w.ComboBox_QYLX->setCurrentIndex(1);
    // A handler serves one dialog, so a new one is set up before each click. The slots are signed
    // in order, and posts must come out in that same order.
    for (int slot = 0; slot < 3; ++slot) {
        testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
        w.btQZ[slot]->click();
    }
    EXPECT_EQ(posts, (QStringList{QStringLiteral("采购岗"), QStringLiteral("质管岗"), QStringLiteral("负责人")}));
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核成功！")});
    EXPECT_EQ(db::scalar(conn(), "select SHR from GSP_FirstEnterprise where DWBM='G1'").toString(), QStringLiteral("张三"));
    // The stored number is the list position plus one: index 1 was chosen, so 2 is stored, and the
    // same type is printed by its name, 批发企业.
    EXPECT_EQ(db::scalar(conn(), "select QYLX from GSP_FirstEnterprise where DWBM='G1'").toInt(), 2);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_FirstEnterprisePic where ID='G1'").toInt(), 1);
    EXPECT_EQ(w.stMessage->text(), QStringLiteral("已审核"));
    // Approval locks the fields, the scope picker, the type list and deleting; the pictures can
    // still be opened.
    EXPECT_FALSE(w.control("MC")->isEnabled());
    EXPECT_FALSE(w.btChoiceJyfw->isEnabled());
    EXPECT_FALSE(w.ComboBox_QYLX->isEnabled());
    EXPECT_FALSE(w.btDelete->isEnabled());
    EXPECT_TRUE(w.pictureButton("1")->isEnabled()) << "the pictures are viewed while approved";
    const struct {
        const char* name;
        const char* value;
    } printed[] = {{"SHZT", "已审核"}, {"SHRQ", "2026-06-01"}, {"QYLX", "批发企业"}};
    // PrintValue returns an optional. Turning a missing value into an empty QVariant makes an
    // unknown name fail the comparison instead of reading an empty optional.
    for (const auto& p : printed)
        EXPECT_EQ(w.PrintValue(p.name).value_or(QVariant()).toString(), QString::fromUtf8(p.value)) << p.name;
    // The partner's filing date as text, empty when it has none.
    const QDateTime filed = db::toDateTime(db::scalar(conn(), "select DJRQ from BM_WLDW where BM='G1'"));
    // The seed sets no DJRQ, so the expected text is worked out from whatever the database holds
    // and fits both a null and a column default.
    EXPECT_EQ(w.PrintValue("DJRQ").value_or(QVariant()).toString(),
              filed.isValid() ? filed.date().toString("yyyy-MM-dd") : QString());

    prompter.clear();
    // The approval has to be withdrawn first, since the delete button is disabled while the sheet
    // is approved.
    w.btNotOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("取消审核成功！")});
    prompter.clear();
    prompter.answerYes();
    w.btDelete->click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要删除该表吗?"), QStringLiteral("删除成功！")}));
    // Counted without a condition: neither the row nor its pictures may remain under any key,
    // while the partner itself stays in BM_WLDW.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_FirstEnterprise").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_FirstEnterprisePic").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_WLDW where BM='G1'").toInt(), 1);
    prompter.answerYes();
}

TEST_P(PartnerApprovalWindowTest, SigningAStoredRowWithoutATypeTakesTheTypeChosenInTheList)
{
    // Fills the texts that signing asks for but leaves QYLX out, so the missing type is the one
    // thing the signing has to supply.
    db::exec(conn(), "insert into GSP_FirstEnterprise (DWBM, YJ1, ZD7, ZD9, ZD10, XQ1, XQ3, XQ6, XQ7) values "
                     "('G1', '同意', '依法', '认证', '饮片', '长期', '长期', '长期', '长期')");
    WindowRegistry::Register("TFormSign", [](QWidget* owner, const QStringList&) -> QWidget* {
        auto* d = new QDialog(owner);
        d->setProperty("SignerCode", "E1");
        d->setProperty("SignerName", QStringLiteral("签字人1"));
        return d;
    });
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormSign"); });
    TFormGSP_FirstEnterPrise w(nullptr, *dm, "G1");
    shown(w);
    EXPECT_EQ(w.ComboBox_QYLX->currentIndex(), 0) << "no stored type shows the first";
    w.ComboBox_QYLX->setCurrentIndex(3);
    prompter.clear();
    testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
    w.btQZ[0]->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w.Edit_QZ[0]->text(), QStringLiteral("签字人1"));
    // Index 3 in the list becomes type 4. The first entry was merely displayed before; had the
    // choice been ignored, the row would still have no type.
    EXPECT_EQ(w.sheet().approvalValue("QYLX").toInt(), 4);
    prompter.answerYes();
}

// Every partner field a sheet shows is read from the partner's row (the sheet reads only the
// columns it shows), and the department box lists code and name.
TEST_P(PartnerApprovalWindowTest, EverySheetShowsEachPartnerFieldItHasAndTheDepartmentBoxShowsCodeAndName)
{
    const struct {
        const PartnerSheetDescription& d;
        const char* partner;
    } sheets[] = {{FirstEnterpriseSheet(), "G1"}, {CustomerSheet(), "D1"}};
    for (const auto& s : sheets) {
        // The counter restarts for the second pass, and both passes walk the fields in the same
        // order, so the third master field is written as "v3" and must read "v3". Distinct values
        // expose a box bound to the wrong column.
        int n = 0;
        for (const PartnerField& f : s.d.fields) {
            if (!f.master)
                continue;
            // The column name is resolved and written in the connection's own dialect, because the
            // same loop runs on both database kinds.
            const QString sqlName = db::Name::column(conn(), "BM_WLDW", f.column).sql(conn().dialect());
            db::exec(conn(), "update BM_WLDW set " + sqlName + "=:v where BM=:k",
                     {{"v", QStringLiteral("v%1").arg(++n)}, {"k", QString::fromLatin1(s.partner)}});
        }
        // Built from the description alone, without the derived form class, and after the updates,
        // so that loading picks up the new values.
        TPartnerApprovalForm w(nullptr, *dm, s.d, QString::fromLatin1(s.partner));
        ASSERT_TRUE(w.sheet().isOpen()) << s.partner;
        n = 0;
        for (const PartnerField& f : s.d.fields) {
            if (f.master) {
                // The temporary from toLatin1() lives until the end of the full expression, so the
                // pointer stays valid for the call to edit.
                EXPECT_EQ(edit(w, f.column.toLatin1().constData())->text(), QStringLiteral("v%1").arg(++n))
                    << s.partner << " " << f.column.toStdString();
            }
        }
        EXPECT_EQ(edit(w, "JYFW")->text().isEmpty(), false) << s.partner;
        prompter.answerYes();
    }
    TFormGSP_FirstEnterPrise_List suppliers(nullptr, *dm);
    QComboBox* box = suppliers.DBLookupComboboxEh_BM;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->itemText(box->findData("02")), QStringLiteral("02 二店"));
    EXPECT_EQ(box->itemText(box->findData("%")), QStringLiteral("全部"));
}

TEST_P(PartnerApprovalWindowTest, TheListsFilterByDepartmentCategoryAndState)
{
    // G1 is signed and approved, G2 is neither, and their salesmen differ, so the state filter and
    // the text filter can each single out one row.
    db::exec(conn(), "insert into GSP_FirstEnterprise (DWBM, ZD11, QZ1, SHR) values ('G1', '小李', '李', '张三'), "
                     "('G2', '小王', '', '')");
    db::exec(conn(), "insert into GSP_Customer (DWBM, QZ1, SHR) values ('D1', '王', '')");
    TFormGSP_FirstEnterPrise_List suppliers(nullptr, *dm);
    EXPECT_EQ(suppliers.windowTitle(), QStringLiteral("首营企业审批记录"));
    auto codes = [](TApprovalListForm& list) {
        QStringList out;
        for (int r = 0; r < list.rows().count(); ++r)
            out << list.rows().value(r, "DWBM").toString();
        return out;
    };
    ASSERT_NE(suppliers.DBLookupComboboxEh_BM, nullptr);
    EXPECT_EQ(suppliers.DBLookupComboboxEh_BM->currentData().toString(), "%");
    EXPECT_EQ(suppliers.tv_lb->topLevelItem(0)->text(0), QStringLiteral("供货商类别"));
    EXPECT_EQ(codes(suppliers), (QStringList{"G1", "G2"}));
    suppliers.DBLookupComboboxEh_BM->setCurrentIndex(suppliers.DBLookupComboboxEh_BM->findData("02"));
    // The test applies a change of department through this handler, whereas the radio buttons and
    // the filter text further down take effect without it.
    suppliers.tbHZClick();
    EXPECT_EQ(codes(suppliers), QStringList{"G2"});
    suppliers.DBLookupComboboxEh_BM->setCurrentIndex(suppliers.DBLookupComboboxEh_BM->findData("%"));
    suppliers.rb1->click();
    EXPECT_EQ(codes(suppliers), QStringList{"G1"});
    suppliers.rb0->click();
    // Finding G2 here also shows that rb0 lifted the state filter, under which G2 was hidden. The
    // name matched is in ZD11 of the approval row.
    suppliers.Edit_FilterContent->setText(QStringLiteral("小王"));
    EXPECT_EQ(codes(suppliers), QStringList{"G2"});
    suppliers.Edit_FilterContent->clear();
    // "全部" is the operator's permitted departments.
    dm->LoginName = "clerk";
    // The value is a list of quoted codes. The box still stands on "%", yet G2 disappears because
    // its department 02 isn't in the list.
    dm->DeptRights = "'01'";
    suppliers.tbHZClick();
    EXPECT_EQ(codes(suppliers), QStringList{"G1"});

    TFormGSP_Customer_List customers(nullptr, *dm);
    EXPECT_EQ(customers.DBLookupComboboxEh_BM, nullptr) << "no department box";
    EXPECT_EQ(customers.tv_lb->topLevelItem(0)->text(0), QStringLiteral("经销商类别"));
    EXPECT_EQ(codes(customers), QStringList{"D1"});
    // This name is stored in LXR of BM_WLDW and not in the GSP_Customer row, so the filter has to
    // reach the joined partner data.
    customers.Edit_FilterContent->setText(QStringLiteral("小丙"));
    EXPECT_EQ(codes(customers), QStringList{"D1"}) << "the contact is filtered";
}

// Supplies the database kinds as the parameter, so every TEST_P above runs once per kind; without
// it the bodies would have no parameter to run with.
INSTANTIATE_BOTH_KINDS(PartnerApprovalWindowTest);

}  // namespace
