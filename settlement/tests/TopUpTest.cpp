/*
 * Drives the card top-up window and the account transfer window through their controls and button
 * handlers, and compares the document, the prompts and the stored tables with what each step
 * should do. The fixture seeds methods, departments, top-up types and two members, and installs a
 * text-message sender that records its calls instead of sending. Tests fill boxes with enter() and
 * choose(), press a button handler, then read the member's balances with member(). Prompts pile up
 * across steps, so the prompter is cleared before each step whose messages are compared. Rights
 * are set before the window they should affect is created.
 */
#include "JS_CZDForm.h"
#include "JS_ZZDForm.h"
#include "TopUp.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "net/ApiService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The tests work with the base fixture's login until they set LoginName and the rights strings
// themselves. M1 starts with "100/20/10/-5" in the order member() prints, the basis of the
// balances expected later.
class TopUpTest : public testkit::DataModuleTest {
protected:
    // One recorded text message. The balance is kept as the text of the member row handed to the
    // sender, which shows whether that row was read before or after the credit.
    struct Sent {
        QString member, balance;
        double amount = 0;
    };
    void prepare() override
    {
        DataModuleTest::prepare();
        // These operator values come back as defaults in new documents: department D1, handler E1,
        // and the session date in the transfer window.
        dm->OperatorName = "张三";
        dm->OperatorCode = "E1";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        dm->Settings.JSFS = "01";
        // Emptied first, so that the lists depend on these rows alone. Method 03 is enabled but
        // has LX 2, and must be missing from the window's two choices.
        db::exec(conn(), "delete from BM_JSFS");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, KMBM, KMQC, KM1BM, QY_FLAG) values "
                         "('01', '现金', 0, '1001', '库存现金', '1001', 'T'), ('02', '银行', 1, '1002', '银行存款', '1002', 'T'), "
                         "('03', '储值卡', 2, '2203', '预收', '2203', 'T')");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '总店', '*', 0, '自营', 'T'), "
                         "('D2', '分店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E1', '王五', 'T', 'D1', '结算岗')");
        db::exec(conn(), "delete from BM_CZLX");
        // The disabled type 00 sorts before 01, so a default that ignored QY_FLAG would pick it.
        // Type 01 fixes both amounts; type 02 has zeros and leaves the amount to the user.
        db::exec(conn(), "insert into BM_CZLX (BM, MC, CZJE, ZSJE, QY_FLAG) values ('01', '充500送50', 500, 50, 'T'), "
                         "('02', '任意金额', 0, 0, 'T'), ('00', '停用', 9, 9, 'F')");
        // M1 belongs to department D1 and M2 to D2, which the test of the department limit relies
        // on. M1 has an OpenId for the WeChat notice, M2 has none.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, LLBM, SJ, OpenId, CARD_CZ, CARD_YE, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) "
                         "values ('M1', '李四', 'LS', 3, 'D1', '13800000000', 'wx-m1', 100, 20, 5, 10, 0, 0, -5), "
                         "('M2', '赵六', 'ZL', 3, 'D2', '', '', 0, 0, 0, 0, 0, 0, 0)");
        SetRechargeSmsSender([this](const DataRow& member, double amount) {
            sent.append({member.text("BM"), member.text("CARD_YE"), amount});
        });
    }
    void TearDown() override
    {
        // The installed sender captures this fixture. It is taken out before the fixture goes,
        // since a later call would otherwise reach a destroyed object.
        SetRechargeSmsSender({});
        DataModuleTest::TearDown();
    }
    // QLineEdit::setText() clears the modified flag and does not emit editingFinished, so both are
    // supplied by hand to look like a user typing and leaving the box.
    static void enter(QLineEdit* box, const QString& text)
    {
        box->setText(text);
        box->setModified(true);
        Q_EMIT box->editingFinished();
    }
    // Qt emits activated for a choice made by the user, not for setCurrentIndex(), so without the
    // explicit signal a handler connected to it would not run.
    static void choose(QComboBox* box, const QString& code)
    {
        box->setCurrentIndex(box->findData(code));
        Q_EMIT box->activated(box->currentIndex());
    }
    // Reads the table directly, past any window, as CARD_CZ/CARD_YE/YUSYE/WLYE. A deleted member
    // gives "none", which cannot be confused with zero balances.
    QString member(const char* code = "M1")
    {
        db::Query q(conn(), "select CARD_CZ, CARD_YE, YUSYE, WLYE from BM_WLDW where BM=:bm");
        q.bind("bm", QString(code)).exec();
        if (!q.next())
            return "none";
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << QString::number(q.value(i).toDouble());
        return out.join('/');
    }
    QList<Sent> sent;
};

}  // namespace

// A type with a bonus: 500 paid, 50 given, the amount locked; approval credits 550 onto the card,
// the advance received and the net balance, then texts the member with the new balance; the
// WeChat notice only under msgCz. Unapproval takes 550 off even below zero and sends nothing;
// a booked top-up is not unapproved.
TEST_P(TopUpTest, ABonusTopUpIsCreditedAndTexted)
{
    std::unique_ptr<TFormJS_CZD> d(TFormJS_CZD::CreateForMember(nullptr, *dm, "M1"));
    TTopUpForm& w = d->form();
    GoodsDocument& doc = w.document();
    ASSERT_TRUE(doc.isNew());
    EXPECT_EQ(doc.headerValue("DWBM").toString(), "M1");
    EXPECT_EQ(w.DBEdit_DWMC->text(), "李四");
    EXPECT_EQ(doc.headerValue("BMBM").toString(), "D1");
    EXPECT_EQ(doc.headerValue("JBRBM").toString(), "E1");
    EXPECT_EQ(doc.headerValue("LXBM").toString(), "01") << "the first enabled type";
    EXPECT_EQ(doc.headerValue("JSFSBM").toString(), "01") << "the workstation's method";
    EXPECT_EQ(doc.headerValue("JE").toDouble(), 500);
    EXPECT_EQ(doc.headerValue("ZS").toDouble(), 50);
    EXPECT_TRUE(w.amountLocked());
    EXPECT_TRUE(w.DBEdit_JE->isReadOnly());
    EXPECT_TRUE(w.DBEdit_ZS->isReadOnly());
    // Side 0 holds the payment. It has a single row with the 500 actually paid, while the header's
    // HJ carries the 550 to be credited.
    ASSERT_EQ(doc.side(0).count(), 1);
    EXPECT_EQ(doc.side(0).value(0, "JSJE").toDouble(), 500) << "the bonus is not paid";
    EXPECT_EQ(doc.side(0).value(0, "LX").toInt(), 0);
    EXPECT_EQ(w.DBLookupComboboxEh_JSFS->count(), 2) << "cash and deposit only";
    EXPECT_EQ(w.DBLookupComboboxEh_CZLX->count(), 2) << "enabled types only";

    prompter.clear();
    // The document has not been saved yet. Approving saves it on the way without a prompt of its
    // own, so one message is all that appears.
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    // From 100/20/10/-5 the credit of 550 gives 650, 570 and 560, while the net balance falls from
    // -5 to -555.
    EXPECT_EQ(member(), "650/570/560/-555");
    EXPECT_EQ(db::scalar(conn(), "select HJ from CZD_ZB where ID=:id", {{"id", doc.currentId()}}).toDouble(), 550);
    EXPECT_EQ(db::scalar(conn(), "select JSJE from CZD_JS where ID=:id and XH=1", {{"id", doc.currentId()}}).toDouble(), 500);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].member, "M1");
    EXPECT_EQ(sent[0].amount, 550);
    EXPECT_EQ(sent[0].balance, "570") << "the balance as the approval wrote it";

    // Unapproval: the same 550 off, below zero too, and no message.
    db::exec(conn(), "update BM_WLDW set CARD_YE=100 where BM='M1'");
    prompter.clear();
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    // The card balance was lowered to 100 to imitate spending, so 100 - 550 gives -450. The other
    // three return to their starting values of 100, 10 and -5.
    EXPECT_EQ(member(), "100/-450/10/-5");
    EXPECT_EQ(sent.size(), 1);

    // With the WeChat notice asked for it goes out after the text, with the amount and balance.
    testkit::FakeWebPeer peer;
    // The fake peer and the two settings are in place before the second approval. The first
    // approval ran without them, so exactly one request is expected.
    useFakeCloud(peer);
    dm->Settings.SMS_msgCodeId = "wid";
    dm->Settings.SMS_msgCz = true;
    peer.answerJson("/api/wx/SendTemplateMessage", R"({"retcode":1})");
    w.btOKClick();
    EXPECT_EQ(sent.size(), 2);
    ASSERT_EQ(peer.requests().size(), 1);
    const QJsonObject notice = QJsonDocument::fromJson(peer.last().body).object();
    EXPECT_EQ(notice.value("czje").toString(), "550");
    // The card stood at -450 after the unapproval, and -450 + 550 makes the 100 reported here.
    EXPECT_EQ(notice.value("czye").toString(), "100");
    EXPECT_EQ(notice.value("bmmc").toString(), "总店");

    // Booked: refused before anything moves.
    db::exec(conn(), "update CZD_ZB set PZH='V1' where ID=:id", {{"id", doc.currentId()}});
    // PZH was changed in the table behind the window's back. Entering the ID and leaving the box
    // loads the document again, so that the window knows about the booking.
    w.Edit_ID->setText(doc.currentId());
    w.Edit_IDExit();
    prompter.clear();
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"该单已记帐，取消审核前，请先反记帐(编制)！"});
    EXPECT_EQ(member(), "650/100/560/-555");
}

// A type without a bonus leaves the amount open; the settlement row follows the amount and the
// method, always XH 1; a stored top-up keeps its amounts when opened again, whatever its type says now.
TEST_P(TopUpTest, TheAmountAndTheMethodFollowTheChoices)
{
    // Kept outside the block because the window is destroyed at its end; the saved document is
    // then opened afresh by this ID.
    QString id;
    {
        std::unique_ptr<TFormJS_CZD> d(TFormJS_CZD::CreateForMember(nullptr, *dm, "M1"));
        TTopUpForm& w = d->form();
        GoodsDocument& doc = w.document();
        id = doc.currentId();
        // Finds a field's label through Qt's buddy link, so it also checks that the label is tied
        // to the field. Without such a label the text is empty.
        const auto caption = [&](QWidget* field) {
            for (QLabel* l : w.findChildren<QLabel*>())
                if (l->buddy() == field)
                    return l->text();
            return QString();
        };
        EXPECT_EQ(caption(w.cbJBR), "经 办 人：");
        EXPECT_EQ(caption(w.Edit_BZ), "备注：");
        // Leaving the bonus type must undo all it set: the bonus returns to 0 and the amount box
        // opens again.
        choose(w.DBLookupComboboxEh_CZLX, "02");
        EXPECT_FALSE(w.amountLocked());
        EXPECT_FALSE(w.DBEdit_JE->isReadOnly());
        EXPECT_EQ(doc.headerValue("ZS").toDouble(), 0);
        enter(w.DBEdit_JE, "300");
        EXPECT_EQ(doc.side(0).value(0, "JSJE").toDouble(), 300);
        choose(w.DBLookupComboboxEh_JSFS, "02");
        // Changing the method rewrites the existing payment row with the new method's kind and
        // account. A second row would count the payment twice.
        ASSERT_EQ(doc.side(0).count(), 1);
        EXPECT_EQ(doc.side(0).value(0, "XH").toInt(), 1);
        EXPECT_EQ(doc.side(0).value(0, "BM").toString(), "02");
        EXPECT_EQ(doc.side(0).value(0, "LX").toInt(), 1);
        EXPECT_EQ(doc.side(0).value(0, "KMBM").toString(), "1002");
        // Typed over and saved without leaving the box: the save takes it.
        w.DBEdit_JE->setText("320.5");
        // editingFinished is deliberately not emitted. The box is merely marked as modified, so
        // saving has to collect the pending text itself before it stores the amount.
        w.DBEdit_JE->setModified(true);
        prompter.clear();
        w.tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
        EXPECT_EQ(doc.side(0).value(0, "JSJE").toDouble(), 320.5);
    }
    db::Query q(conn(), "select JE, ZS, HJ, JSFSBM, ZY from CZD_ZB where ID=:id");
    q.bind("id", id).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 320.5);
    // HJ is amount plus bonus, here 320.5 + 0. The summary checked below is built from the
    // member's name.
    EXPECT_EQ(q.value(2).toDouble(), 320.5);
    EXPECT_EQ(q.value(3).toString(), "02");
    EXPECT_EQ(q.value(4).toString(), "充值[李四]");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CZD_JS where ID=:id", {{"id", id}}).toInt(), 1);

    // The type now says 999 with a bonus of 1. If opening applied the type again, the stored 320.5
    // would change and the document would count as edited.
    db::exec(conn(), "update BM_CZLX set CZJE=999, ZSJE=1 where BM='02'");
    std::unique_ptr<TFormJS_CZD> again(TFormJS_CZD::CreateWithID(nullptr, *dm, id));
    EXPECT_FALSE(again->form().document().isNew());
    EXPECT_EQ(again->form().document().headerValue("JE").toDouble(), 320.5);
    EXPECT_EQ(again->form().DBEdit_JE->text(), "320.50");
    EXPECT_FALSE(again->form().document().HasPendingEdits()) << "nothing to ask about at closing";
}

// The checks in their order, each naming its label.
TEST_P(TopUpTest, TheChecksComeInOrder)
{
    struct Case {
        const char* name;
        // Damages a freshly filled document just before it is saved. The first four cases also
        // break the field that is checked next, so the message proves the order and not merely
        // that a check exists.
        std::function<void(GoodsDocument&)> spoil;
        QString message;
    };
    // In the first case both the member and the amount are missing, and the member is named; the
    // second lacks amount and method, and the amount is named. The last case shows that the amount
    // check turns down zero, not negative values.
    const Case cases[] = {
        {"no member", [](GoodsDocument& d) { d.setHeaderValue("DWBM", QString()); d.setHeaderValue("JE", 0.0); }, "请先填写[会员]！"},
        {"no amount", [](GoodsDocument& d) { d.setHeaderValue("JE", 0.0); d.setHeaderValue("JSFSBM", QString()); }, "[充值金额]不能为零！"},
        {"no method", [](GoodsDocument& d) { d.setHeaderValue("JSFSBM", QString()); d.setHeaderValue("BMBM", QString()); }, "请先填写[结算方式]！"},
        {"no department", [](GoodsDocument& d) { d.setHeaderValue("BMBM", QString()); d.setHeaderValue("JBRBM", QString()); }, "请先填写[部门]！"},
        {"no handler", [](GoodsDocument& d) { d.setHeaderValue("JBRBM", QString()); }, "请先填写[经办人]！"},
        {"a negative amount passes", [](GoodsDocument& d) { d.setHeaderValue("JE", -20.0); d.setHeaderValue("ZS", 0.0); }, "保存成功！"},
    };
    for (const Case& c : cases) {
        // Each case gets a new window, so that the fields it leaves alone still have their valid
        // defaults.
        std::unique_ptr<TFormJS_CZD> d(TFormJS_CZD::CreateForMember(nullptr, *dm, "M1"));
        c.spoil(d->form().document());
        prompter.clear();
        d->form().tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{c.message}) << c.name;
        d->form().document().Close();
    }
}

// The member box: typed codes and initials, the message and an emptied member when nothing
// matches, the box closed without HY_SG (the picker's code still goes in), and under
// LimitMembersToDepts no member of another department by code or initials.
TEST_P(TopUpTest, TheMemberComesAsTheRightsAllow)
{
    std::unique_ptr<TFormJS_CZD> d(TFormJS_CZD::CreateWithID(nullptr, *dm, ""));
    TTopUpForm& w = d->form();
    EXPECT_TRUE(w.document().headerValue("DWBM").toString().isEmpty());
    // The box accepts more than codes: "ls" matches the initials LS of M1.
    enter(w.DBEdit_DW, "ls");
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "M1") << "initials in either case";
    prompter.clear();
    enter(w.DBEdit_DW, "NOBODY");
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的往来单位！"});
    EXPECT_TRUE(w.document().headerValue("DWBM").toString().isEmpty());
    EXPECT_TRUE(w.document().headerValue("DWMC").toString().isEmpty());
    EXPECT_FALSE(w.DBEdit_DW->isReadOnly()) << "the administrator holds HY_SG";
    // With false as second argument the text counts as picked rather than typed. An unknown code
    // is then passed over without the prompt that typing it raises, so the count stays at the
    // earlier 1.
    w.SQL_ZBDWBMSetText("NOBODY", false);
    EXPECT_EQ(prompter.count(), 1) << "a picked code that matches nothing changes nothing, silently";
    w.document().Close();

    dm->LoginName = "zs";
    dm->BillRights = "'CZD1','CZD2','CZD6','CZD7'";
    // HY_SG is left out, which closes the member box. These rights are set before the second
    // window is created, because its box is already expected to be closed once it exists.
    dm->OtherRights = "'HY_SEE'";
    dm->Settings.LimitMembersToDepts = true;
    dm->DeptRights = "'D1'";
    std::unique_ptr<TFormJS_CZD> limited(TFormJS_CZD::CreateWithID(nullptr, *dm, ""));
    TTopUpForm& l = limited->form();
    EXPECT_TRUE(l.DBEdit_DW->isReadOnly());
    // With click focus the Tab key passes over the closed box, though its text can still be
    // reached with the mouse.
    EXPECT_EQ(l.DBEdit_DW->focusPolicy(), Qt::ClickFocus);
    // Both entries mean M2 of department D2, once by code and once by initials. With rights for D1
    // alone, neither may bring the member in.
    for (const char* other : {"M2", "ZL"}) {
        l.SQL_ZBDWBMSetText(other, true);
        EXPECT_TRUE(l.document().headerValue("DWBM").toString().isEmpty()) << other;
    }
    // The closed box blocks typing, not the picker: M1 belongs to D1 and goes in.
    l.SQL_ZBDWBMSetText("M1", false);
    EXPECT_EQ(l.document().headerValue("DWBM").toString(), "M1");
    l.document().Close();
}

// Two windows on one top-up: one approval credits the card; the other finds it changed. A failing
// approval changes nothing and sends nothing.
TEST_P(TopUpTest, OneApprovalCountsAndAFailedOneSendsNothing)
{
    std::unique_ptr<TFormJS_CZD> first(TFormJS_CZD::CreateForMember(nullptr, *dm, "M1"));
    // Saved first, so that the second window can open the same stored top-up while it is still
    // unapproved.
    first->form().tbSaveClick();
    const QString id = first->form().document().currentId();
    std::unique_ptr<TFormJS_CZD> second(TFormJS_CZD::CreateWithID(nullptr, *dm, id));
    prompter.clear();
    first->form().btOKClick();
    // The second window still shows the unapproved state when its button is pressed. It must
    // compare with the stored document before crediting; otherwise M1 would receive 1100 instead
    // of 550.
    second->form().btOKClick();
    EXPECT_EQ(prompter.texts().value(0), "审核通过成功！");
    EXPECT_EQ(prompter.texts().size(), 2);
    EXPECT_EQ(member(), "650/570/560/-555") << "credited once";
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(second->form().document().approved()) << "the other window shows the stored state";

    // The member gone meanwhile: the approval rolls back, the top-up stays unapproved.
    std::unique_ptr<TFormJS_CZD> third(TFormJS_CZD::CreateForMember(nullptr, *dm, "M2"));
    third->form().tbSaveClick();
    // Deleted after the top-up was saved, so the save succeeds and the failure comes during
    // approval, when there is no member to credit.
    db::exec(conn(), "delete from BM_WLDW where BM='M2'");
    prompter.clear();
    third->form().btOKClick();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("审核通过失败！")) << prompter.texts()[0].toStdString();
    // Read from the table and not from the window, since the rollback has to undo the state change
    // in the database as well.
    EXPECT_EQ(db::scalar(conn(), "select SH from CZD_ZB where ID=:id", {{"id", third->form().document().currentId()}}).toString(), "F");
    EXPECT_EQ(sent.size(), 1);
}

// The transfer: cash accounts then bank accounts, enabled, indented by level; the same account on
// both sides refused, two cash accounts accepted; approving an unsaved transfer saves it first with
// its summary; approval moves nothing but the state; the date needs ChangeBillRQ.
TEST_P(TopUpTest, ATransferMovesMoneyBetweenOwnAccounts)
{
    // Both account tables are emptied, so the list below comes from these rows alone. GG_KM names
    // 1001 as the cash account and 1002 as the bank account, and the list is built from these two
    // branches.
    db::exec(conn(), "delete from GG_KM");
    db::exec(conn(), "insert into GG_KM (ID, KMMC, KMBM) values (1, '现金', '1001'), (2, '银行存款', '1002')");
    db::exec(conn(), "delete from BM_KM");
    // The bank rows are inserted ahead of the cash rows, so the expected cash-first order cannot
    // come from the insertion. 100102 is disabled and 1003 lies outside both branches; neither may
    // be listed. The full name of 100101 has spaces around it to check that they are trimmed.
    db::exec(conn(), "insert into BM_KM (ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) values "
                     "('1002', '1002', '银行存款', '银行存款', '*', '借', 0, '资产', 'T'), "
                     "('1002,100201', '100201', '工行', '银行存款-工行', '1002', '借', 1, '资产', 'T'), "
                     "('1001', '1001', '库存现金', '库存现金', '*', '借', 0, '资产', 'T'), "
                     "('1001,100101', '100101', '前台', ' 库存现金-前台 ', '1001', '借', 1, '资产', 'T'), "
                     "('1001,100102', '100102', '停用', '库存现金-停用', '1001', '借', 1, '资产', 'F'), "
                     "('1003', '1003', '其他', '其他', '*', '借', 0, '资产', 'T')");
    std::unique_ptr<TFormJS_ZZD> d(TFormJS_ZZD::CreateWithID(nullptr, *dm, ""));
    TTransferForm& w = d->form();
    GoodsDocument& doc = w.document();
    ASSERT_TRUE(doc.isNew());
    QStringList listed;
    for (int r = 0; r < w.accounts().count(); ++r)
        listed << w.accounts().value(r, "BM").toString() + ":" + w.accounts().value(r, "MC").toString();
    // Accounts of level 0 stand at the margin and those of level 1 are indented by two spaces.
    EXPECT_EQ(listed, QStringList({"1001:库存现金", "100101:  前台", "1002:银行存款", "100201:  工行"}));
    EXPECT_EQ(w.DateRQ->date(), QDate(2024, 5, 6));
    EXPECT_EQ(doc.headerValue("BMBM").toString(), "D1");

    choose(w.DBLookupComboboxEh_ZCZH, "100101");
    EXPECT_EQ(doc.headerValue("ZC_KMQC").toString(), "库存现金-前台");
    // The account's path "1001,100101" is spread over the level fields: the first level is 1001,
    // the second 100101, and the third stays empty.
    EXPECT_EQ(doc.headerValue("ZC_KM1BM").toString(), "1001");
    EXPECT_EQ(doc.headerValue("ZC_KM2BM").toString(), "100101");
    EXPECT_EQ(doc.headerValue("ZC_KM3BM").toString(), "");
    choose(w.DBLookupComboboxEh_ZRZH, "100101");
    enter(w.DBEdit_JE, "1200");
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"[付款帐户]与[收款款帐户]不能相同！"});
    EXPECT_FALSE(doc.approved());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from ZZD_ZB").toInt(), 0) << "a failed check stops the approval";

    // 1001 is the parent of 100101. The check compares the accounts themselves, so parent and
    // child count as different.
    choose(w.DBLookupComboboxEh_ZRZH, "1001");
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"}) << "two cash accounts pass";
    choose(w.DBLookupComboboxEh_ZRZH, "100201");
    // The transfer is already stored by now, yet approval runs the checks again on the edited
    // values and stops at the zero amount.
    enter(w.DBEdit_JE, "0");
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"[金额]不能为零！"});
    enter(w.DBEdit_JE, "-50");
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"}) << "saved first, silently; a negative amount passes";
    db::Query q(conn(), "select SH, SHR, ZY, JE, ZR_KMBM, ZR_KMQC from ZZD_ZB where ID=:id");
    q.bind("id", doc.currentId()).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "T");
    EXPECT_EQ(q.value(1).toString(), "张三");
    // The summary uses the trimmed full names of both accounts. The save that approval performs
    // must write it, since the receiving account was changed after the last explicit save.
    EXPECT_EQ(q.value(2).toString(), "转账[库存现金-前台=>银行存款-工行]");
    EXPECT_EQ(q.value(3).toDouble(), -50);
    EXPECT_EQ(q.value(4).toString(), "100201");
    EXPECT_FALSE(w.DBLookupComboboxEh_ZCZH->isEnabled());
    db::exec(conn(), "update ZZD_ZB set PZH='V9'");
    // As with the top-up, the document is loaded again after PZH was set directly in the table, so
    // that the refusal rests on the current state.
    w.Edit_ID->setText(doc.currentId());
    w.Edit_IDExit();
    prompter.clear();
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"该单已记帐，取消审核前，请先反记帐(编制)！"});
    w.document().Close();

    // From here on the rights strings decide. The bill rights stay the same for both windows and
    // just ChangeBillRQ differs, so the date box can depend on nothing else.
    dm->LoginName = "zs";
    dm->BillRights = "'ZZD1','ZZD2','ZZD6','ZZD7'";
    dm->OtherRights = "";
    std::unique_ptr<TFormJS_ZZD> locked(TFormJS_ZZD::CreateWithID(nullptr, *dm, ""));
    EXPECT_FALSE(locked->form().DateRQ->isEnabled());
    locked->form().document().Close();
    dm->OtherRights = "'ChangeBillRQ'";
    std::unique_ptr<TFormJS_ZZD> open(TFormJS_ZZD::CreateWithID(nullptr, *dm, ""));
    EXPECT_TRUE(open->form().DateRQ->isEnabled());
    open->form().document().Close();
}

// The test that follows is covered too: googletest expands parameterised suites when the tests are
// registered at start-up, after all definitions have been collected.
INSTANTIATE_BOTH_KINDS(TopUpTest);

// The approve button asks for the right first: without it the new top-up is not even saved.
TEST_P(TopUpTest, TheApprovalRightComesBeforeTheSave)
{
    dm->LoginName = "zs";
    // CZD6 is missing here, and adding it below is what makes approval possible. The member rights
    // and department D1 are granted, so no other refusal gets in the way.
    dm->BillRights = "'CZD1','CZD2'";
    dm->OtherRights = "'HY_SEE','HY_SG'";
    dm->DeptRights = "'D1'";
    std::unique_ptr<TFormJS_CZD> d(TFormJS_CZD::CreateForMember(nullptr, *dm, "M1"));
    TTopUpForm& w = d->form();
    // A new document has its ID before it is first saved, which lets the test look for a row that
    // must not exist.
    const QString id = w.document().currentId();
    ASSERT_TRUE(w.document().isNew());
    ASSERT_EQ(w.document().headerValue("DWBM").toString(), "M1");
    prompter.clear();
    w.btOKClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有该单据的[审核权]！")) << prompter.last().text.toStdString();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CZD_ZB where ID=:id", {{"id", id}}).toInt(), 0) << "not saved";
    EXPECT_EQ(member(), "100/20/10/-5");

    // The window stays open while the right is added. The next click succeeds, so the right is
    // looked up at each click and not remembered from creation; the same unsaved top-up is then
    // stored and credited in one go.
    dm->BillRights = "'CZD1','CZD2','CZD6'";
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(member(), "650/570/560/-555");
}
