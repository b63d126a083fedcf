#include "LineReviewPanel.h"
#include "SalesApproval.h"
#include "SalesWindows.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "Modal.h"
#include "SellerLogin.h"
#include "app/CheckCenterForm.h"
#include "base/Passwords.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "net/ApiService.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDateEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

namespace {

using namespace sales;

// The consumption SMS as the SMS service would get it.
struct SmsRecord {
    QString member, card;
    double amount = 0, points = 0;
    QStringList shownBefore;  // the messages shown before it went out
};

// The delivery note's approval in its window: store S1 (an online store) with 5 of Y1 in batch
// B1; the member M1 with stored value and the ordinary customer K1; cash and stored-value methods;
// the cloud is the fake peer and the SMS sender records.
class SalesApprovalTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->Settings.JSFS = "01";
        dm->Settings.EnterpriseId = "ent9";
        dm->Settings.SMS_msgCodeId = "code5";
        useFakeCloud(peer);
        peer.answerJson("/api/wx/SendTemplateMessage", R"({"retcode":1})");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW, is_store, is_sync_stock) values "
                         "('S1', '一店', '*', 0, '自营', 'T', '', 1, 1)");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T'), ('02', '储值卡', 2, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX, JYFL, gtin, TSFL, "
                         "DZ_FLAG, JF_FLAG, ZP_FLAG, LB) values "
                         "('Y1', '阿莫西林', 'AMXL', 'T', 15, 10, 0, 10, 'A', '', '', '', '', 'T', 'T', 'F', '01')");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) values "
                         "('S1', 'S101', 'Y1', 'B1', 'R1', 5, 5, 0, 50, 10, 0)");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, YUFYE, YINFYE, YINSYE, YUSYE, WLYE, "
                         "LJXF, LJJF, DXJF, SYJF, CARD_YE, OpenId) values "
                         "('M1', '王会员', 3, 'T', 'S1', 'E0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 'OPEN-1'), "
                         "('K1', '甲客户', 4, 'T', 'S1', 'E0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '')");
        SetConsumeSmsSender([this](const DataRow& member, const QString& card, double amount, double points) {
            sms << SmsRecord{member.text("BM"), card, amount, points, prompter.texts()};
        });
    }
    void TearDown() override
    {
        SetConsumeSmsSender({});
        DataModuleTest::TearDown();
    }

    std::unique_ptr<TFormXS_XSD> window(TFormDM& login, const QString& id)
    {
        auto w = std::make_unique<TFormXS_XSD>(nullptr, login, false);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        return w;
    }
    // A new note of the customer with one line of Y1, owing wjs; storedValue paid from the card.
    std::unique_ptr<TFormXS_XSD> note(const QString& id, const QString& customer, double quantity = 2,
                                      double wjs = 0, double storedValue = 0)
    {
        auto w = window(*dm, id);
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        w->Edit_DWBM->setText(customer);
        w->Edit_DWBMExit();
        EXPECT_TRUE(w->InputYP("Y1", 1));
        QAbstractItemModel* m = w->grid().view()->model();
        GoodsDocument& d = w->document();
        // Typed, a quantity beyond B1's stock is spread over the batches (the rest without one);
        // the failing approvals want it all on B1, as a fill from another document leaves it.
        if (quantity > stock()) {
            d.lines().setValue(0, "XS", quantity);
            d.LineFieldChanged(0, "XS", w.get());
        } else {
            m->setData(m->index(0, d.lines().columnIndex("XS")), QString::number(quantity));
        }
        d.setHeaderValue("WJS", wjs);
        if (storedValue > 0) {
            RowSet& s = d.side(0);
            const int r = s.Append();
            s.setValue(r, "ID", id);
            s.setValue(r, "XH", r + 1);
            s.setValue(r, "BM", "02");
            s.setValue(r, "MC", "储值卡");
            s.setValue(r, "LX", 2);
            s.setValue(r, "JSJE", storedValue);
        }
        prompter.clear();
        return w;
    }
    double stock() { return db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM='Y1' and SCPH='B1'").toDouble(); }
    double receivable(const char* customer)
    {
        return db::scalar(conn(), "select YINSYE from BM_WLDW where BM=:bm", {{"bm", customer}}).toDouble();
    }
    QString state(const QString& id) { return db::scalar(conn(), "select SH from XSD_ZB where ID=:id", {{"id", id}}).toString(); }
    int storeSyncs() const
    {
        int n = 0;
        for (const auto& r : peer.requests())
            n += r.path.contains("Sync8ProductIds") ? 1 : 0;
        return n;
    }
    int weChats() const
    {
        int n = 0;
        for (const auto& r : peer.requests())
            n += r.path == "/api/wx/SendTemplateMessage" ? 1 : 0;
        return n;
    }

    testkit::FakeWebPeer peer;
    QList<SmsRecord> sms;
};

// Types the password into the next password prompt and confirms, or cancels it (null).
void answerPassword(const char* typed)
{
    testkit::onNextModal([typed](QWidget* w) {
        auto* f = qobject_cast<TFormInputQuery*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("密码验证"));
        EXPECT_EQ(f->Edit1->echoMode(), QLineEdit::Password);
        if (!typed) {
            f->btCanel->click();
            return;
        }
        QTest::keyClicks(f->Edit1, QString::fromUtf8(typed));
        f->btOK->click();
    });
}

}  // namespace

// The buttons post and reverse: the batch's stock, the receivable, the note's state and the
// buttons follow; the notices only while the login shows posting notices.
TEST_P(SalesApprovalTest, TheButtonsPostAndReverseTheNote)
{
    auto w = note("A1", "K1", 2, 30);
    ASSERT_TRUE(w->btOK->isEnabled());
    w->btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(state("A1"), "T");
    EXPECT_DOUBLE_EQ(stock(), 3);
    EXPECT_DOUBLE_EQ(receivable("K1"), 30);
    EXPECT_TRUE(w->document().approved());
    EXPECT_FALSE(w->btOK->isEnabled());
    EXPECT_TRUE(w->btNotOK->isEnabled());
    EXPECT_EQ(w->stYINSYE->text(), "30.00") << "the balances as stored now";

    dm->ShowPostMessages = false;
    prompter.clear();
    w->btNotOK->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(state("A1"), "F");
    EXPECT_DOUBLE_EQ(stock(), 5);
    EXPECT_DOUBLE_EQ(receivable("K1"), 0);
    EXPECT_TRUE(w->btOK->isEnabled());
    EXPECT_TRUE(w->stYINSYE->text().isEmpty());
}

// The member's card before the posting: looked up by the number the member-card key gave, else
// the customer's card in use; the refusals stop the approval with the note saved and unposted.
TEST_P(SalesApprovalTest, TheCardIsCheckedBeforeThePosting)
{
    const QString hashed = Passwords::Hash("123");
    const QDate today = dm->SessionDate;
    const struct {
        const char* name;
        const char* card;        // inserted for M1 (CARD, STATE, expiry offset in days, MM); null: none
        const char* state;
        int expiresIn;
        QString password;
        double storedValue;
        const char* hotKeyCard;  // given through the member-card key; null: none
        const char* typed;       // the password typed; null: cancelled; "" no prompt expected
        QStringList messages;
        bool approved;
    } cases[] = {
        {"no card passes", nullptr, "", 0, {}, 10, nullptr, "", {"审核通过成功！"}, true},
        {"no stored value, no key: no check", "C1", "挂失", 10, {}, 0, nullptr, "", {"审核通过成功！"}, true},
        {"expired", "C1", "在用", -1, {}, 10, nullptr, "",
         {"该会员卡号已过期！\n\n有效期至：" + today.addDays(-1).toString("yyyy-MM-dd")}, false},
        {"a member's only card lost does not pay", "C1", "挂失", 10, {}, 10, nullptr, "", {"该会员卡号已挂失！"}, false},
        {"the key's card is checked by its number", "C1", "挂失", 10, {}, 0, "C1", "", {"该会员卡号已挂失！"}, false},
        {"password right", "C1", "在用", 10, hashed, 10, nullptr, "123", {"审核通过成功！"}, true},
        {"password wrong", "C1", "在用", 10, hashed, 10, nullptr, "124", {"密码错!"}, false},
        {"password cancelled", "C1", "在用", 10, hashed, 10, nullptr, nullptr, {}, false},
        {"an older set's clear password", "C1", "在用", 10, "456", 10, "C1", "456", {"审核通过成功！"}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "delete from HY_CARD");
        db::exec(conn(), "update BM_WLDW set CARD_YE=100 where BM='M1'");
        if (c.card)
            db::exec(conn(), "insert into HY_CARD (CARD, KHBM, KHMC, YXQZ, STATE, MM) values (:card, 'M1', '王会员', :until, "
                             ":state, :mm)",
                     {{"card", c.card}, {"until", QDateTime(today.addDays(c.expiresIn), QTime(0, 0))}, {"state", c.state},
                      {"mm", c.password}});
        const QString id = QString("H%1").arg(++n);
        auto w = note(id, "M1", 1, 0, c.storedValue);
        if (c.hotKeyCard) {
            testkit::PickerScript key("TFormInputCard");
            key.result = {{"MemberCode", "M1"}, {"CardNo", c.hotKeyCard}};
            w->RunCommand(408);
            ASSERT_EQ(w->CardNumber, c.hotKeyCard);
            prompter.clear();
        }
        const bool asks = !c.typed || *c.typed;
        if (asks)
            answerPassword(c.typed);
        w->btOK->click();
        EXPECT_EQ(prompter.texts(), c.messages);
        EXPECT_EQ(state(id), c.approved ? "T" : "F") << "saved either way";
        EXPECT_EQ(w->document().approved(), c.approved);
        EXPECT_DOUBLE_EQ(stock(), c.approved ? 4 : 5);
        if (c.approved) {
            // Back for the next case.
            prompter.clear();
            w->btNotOK->click();
            ASSERT_EQ(stock(), 5);
        }
    }
}

// A member's approval tells the member once: the WeChat message with [SMS] msgXf, else the SMS
// with the key's card, the amount and the points; an ordinary customer and a reversal tell nobody.
TEST_P(SalesApprovalTest, AMemberHearsOfTheApprovalOneWay)
{
    const struct {
        const char* customer;
        bool weChat;
        int weChats;
        int smses;
    } cases[] = {{"M1", true, 1, 0}, {"M1", false, 0, 1}, {"K1", true, 0, 0}, {"K1", false, 0, 0}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 msgXf=%2").arg(c.customer).arg(c.weChat).toStdString());
        dm->Settings.SMS_msgXf = c.weChat;
        peer.clear();
        sms.clear();
        auto w = note(QString("N%1").arg(++n), c.customer);
        if (QString(c.customer) == "M1") {
            testkit::PickerScript key("TFormInputCard");
            key.result = {{"MemberCode", "M1"}, {"CardNo", "C9"}};
            w->RunCommand(408);
        }
        prompter.clear();
        w->btOK->click();
        ASSERT_TRUE(w->document().approved()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(weChats(), c.weChats);
        ASSERT_EQ(sms.size(), c.smses);
        if (c.smses) {
            EXPECT_EQ(sms[0].member, "M1");
            EXPECT_EQ(sms[0].card, "C9");
            EXPECT_DOUBLE_EQ(sms[0].amount, w->document().headerValue("ZJE").toDouble());
            EXPECT_DOUBLE_EQ(sms[0].points, w->document().headerValue("BCJF").toDouble());
            EXPECT_EQ(sms[0].shownBefore, QStringList{"审核通过成功！"}) << "after the approval's message";
        }
        if (c.weChats) {
            QByteArray body;
            for (const auto& r : peer.requests())
                if (r.path == "/api/wx/SendTemplateMessage")
                    body = r.body;
            EXPECT_EQ(QJsonDocument::fromJson(body).object().value("djid").toString(), QString("N%1").arg(n));
        }
        peer.clear();
        sms.clear();
        w->btNotOK->click();
        EXPECT_EQ(weChats(), 0);
        EXPECT_TRUE(sms.isEmpty());
    }
}

// The online store hears of the note's medicines after the transaction, posted or not; a failed
// approval is told with its reason and leaves the note saved, unapproved and read again.
TEST_P(SalesApprovalTest, AFailedApprovalLeavesTheNoteSavedAndTheStoreTold)
{
    auto w = note("F1", "K1", 9, 30);
    w->btOK->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("审核通过失败！")) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("(5)")) << prompter.last().text.toStdString();
    EXPECT_EQ(storeSyncs(), 1);
    EXPECT_EQ(state("F1"), "F");
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select SL from XSD_MX where ID='F1'").toDouble(), 9) << "saved";
    EXPECT_DOUBLE_EQ(stock(), 5);
    EXPECT_DOUBLE_EQ(receivable("K1"), 0);
    EXPECT_FALSE(w->document().approved());
    EXPECT_FALSE(w->document().HasPendingUpdates());
    EXPECT_TRUE(w->btOK->isEnabled());

    // The quantity mended, the approval posts and the store is told again.
    QAbstractItemModel* m = w->grid().view()->model();
    m->setData(m->index(0, w->document().lines().columnIndex("XS")), "3");
    prompter.clear();
    peer.clear();
    w->btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(storeSyncs(), 1);
    EXPECT_DOUBLE_EQ(stock(), 2);
}

// From the approval centre: a note whose approval fails (more than the stock) stays listed, the
// one approved leaves the list.
TEST_P(SalesApprovalTest, TheCentreListsWhatItsReviewsLeftUnapproved)
{
    for (const auto& [id, quantity] : {std::pair{"F1", 9.0}, std::pair{"F2", 3.0}}) {
        auto w = note(id, "K1", quantity);
        ASSERT_TRUE(w->document().Save(GoodsDocument::SaveMode::Print, w.get()).ok) << prompter.texts().join("|").toStdString();
    }
    RegisterSalesWindows();
    TFormCheckCenter centre(nullptr, *dm, "XSD", QStringLiteral("销售出库复核"), QStringLiteral("复核[S]"));
    centre.DateTimePicker1->setDate(QDate(2000, 1, 1));
    centre.DateTimePicker2->setDate(QDate(2100, 12, 31));
    centre.btRetrieveClick();
    const auto listed = [&centre] {
        QStringList ids;
        for (int r = 0; r < centre.rows().count(); ++r)
            ids << centre.rows().value(r, "ID").toString();
        return ids;
    };
    ASSERT_EQ(listed(), QStringList({"F1", "F2"}));

    // The review of the current row, approved there and closed; the centre reads again.
    const auto reviewRow = [&](int row, const char* id) {
        centre.DBGridEh1->view()->setCurrentIndex(centre.DBGridEh1->model()->index(row, 0));
        centre.btCheck->click();
        auto* review = qobject_cast<TFormXS_XSD*>(QApplication::activeModalWidget());
        ASSERT_NE(review, nullptr);
        EXPECT_TRUE(review->windowTitle().endsWith(QString("复核 ( 单号: %1 )").arg(id)))
            << review->windowTitle().toStdString();
        prompter.clear();
        review->btOK->click();
        review->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    };
    reviewRow(0, "F1");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("审核通过失败！")) << prompter.last().text.toStdString();
    EXPECT_EQ(state("F1"), "F");
    EXPECT_EQ(listed(), QStringList({"F1", "F2"}));

    reviewRow(1, "F2");
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(listed(), QStringList({"F1"}));
}

// Two workstations approve the same note: one posts, the other is told and posts nothing.
TEST_P(SalesApprovalTest, OfTwoWorkstationsOnePosts)
{
    note("W1", "K1", 2, 30)->tbSaveClick();
    auto other = folder.makeDataModule();
    other->MainConnection.open(database().params());
    LogInAsSeller(*other);
    other->LoginName = dm->LoginName;
    other->OperatorCode = dm->OperatorCode;
    auto first = window(*dm, "W1");
    auto second = window(*other, "W1");
    ASSERT_TRUE(first->document().isOpen());
    ASSERT_TRUE(second->document().isOpen());
    prompter.clear();
    first->btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    prompter.clear();
    second->btOK->click();
    EXPECT_EQ(prompter.texts(),
              QStringList({"当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！"}));
    EXPECT_DOUBLE_EQ(stock(), 3) << "posted once";
    EXPECT_DOUBLE_EQ(receivable("K1"), 30);
    EXPECT_TRUE(second->document().approved()) << "the other window shows the stored state";

    // Both past their saves: the claim decides, and the loser is told the same.
    note("W2", "K1", 1, 0)->tbSaveClick();
    first = window(*dm, "W2");
    second = window(*other, "W2");
    ASSERT_TRUE(second->document().PrepareStateChange(true, second.get()).ok);
    first->btOK->click();
    prompter.clear();
    peer.clear();
    const DocResult lost = second->document().ChangeState(true, second.get());
    EXPECT_TRUE(lost.stateChanged);
    EXPECT_EQ(prompter.texts(),
              QStringList({"当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！"}));
    EXPECT_DOUBLE_EQ(stock(), 2) << "posted once";
    EXPECT_EQ(storeSyncs(), 1) << "after the rolled-back claim too";
    second.reset();
    other->MainConnection.close();
}

// A retail note of a prescription medicine leaves its prescription when the window was made with
// [GSP] GenerateCFD_HT on: made at the approval from the default one, named by the note, deleted
// by the reversal; a window made with the option off makes none.
TEST_P(SalesApprovalTest, TheWindowsOptionMakesThePrescription)
{
    db::exec(conn(), "update BM_YP set YPLX='单轨制处方药' where BM='Y1'");
    db::exec(conn(), "insert into CFD_ZB (ID, CFLY, CFLX, CFYS, TPRY, SFYS, SH, SFZT) values "
                     "('DEF', '院外', '普通处方', '王医生', '赵调配', '钱药师', 'T', '4')");
    dm->IniDefault->WriteString("CFD", "DefaultID", "DEF");
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        dm->IniDefault->WriteBool("GSP", "GenerateCFD_HT", on);
        const QString id = on ? "RX1" : "RX2";
        auto w = note(id, "K1", 1);
        ASSERT_EQ(w->document().headerValue("LX").toString(), "零售");
        w->btOK->click();
        ASSERT_TRUE(w->document().approved()) << prompter.texts().join("|").toStdString();
        const int made = db::scalar(conn(), "select count(*) from CFD_ZB where ID_XSD=:id", {{"id", id}}).toInt();
        EXPECT_EQ(made, on ? 1 : 0);
        if (on) {
            EXPECT_EQ(db::scalar(conn(), "select CFYS from CFD_ZB where ID=:id", {{"id", id}}).toString(), "王医生");
            EXPECT_EQ(w->document().headerValue("ID_CFD").toString(), id) << "the window shows the note as stored";
            EXPECT_TRUE(w->document().headerValue("NR").toString().startsWith("阿莫西林 1"));
        }
        w->btNotOK->click();
        EXPECT_FALSE(w->document().approved()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_ZB where ID_XSD=:id", {{"id", id}}).toInt(), 0);
    }
}

// A note whose content runs past its 250 characters: approved (the prescription made), reversed
// and opened again, it is linked to its prescription, so the next approval's save writes the
// content afresh; cut to fit, it still saves and approves.
TEST_P(SalesApprovalTest, ALongContentApprovesAgainAfterAReversal)
{
    db::exec(conn(), "update BM_YP set YPLX='单轨制处方药', MC=:mc where BM='Y1'", {{"mc", QString(250, QChar(0x836F))}});
    db::exec(conn(), "insert into CFD_ZB (ID, CFLY, CFLX, CFYS, TPRY, SFYS, SH, SFZT) values "
                     "('DEF', '院外', '普通处方', '王医生', '赵调配', '钱药师', 'T', '4')");
    dm->IniDefault->WriteString("CFD", "DefaultID", "DEF");
    dm->IniDefault->WriteBool("GSP", "GenerateCFD_HT", true);
    {
        auto w = note("RX1", "K1", 1);
        w->btOK->click();
        ASSERT_TRUE(w->document().approved()) << prompter.texts().join("|").toStdString();
        w->btNotOK->click();
        ASSERT_FALSE(w->document().approved()) << prompter.texts().join("|").toStdString();
    }
    auto w = window(*dm, "RX1");
    ASSERT_EQ(w->document().headerValue("ID_CFD").toString(), "RX1");
    prompter.clear();
    w->btOK->click();
    ASSERT_TRUE(w->document().approved()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(state("RX1"), "T");
    const QString content = db::scalar(conn(), "select NR from XSD_ZB where ID='RX1'").toString();
    EXPECT_EQ(content, QString(250, QChar(0x836F)));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_ZB where ID_XSD='RX1'").toInt(), 1);
}

// Under quality control a new line leaves its review empty, and the review window refuses the
// approval until it is filled; signed and passed on its panel, the note posts with the review.
TEST_P(SalesApprovalTest, TheReviewWindowApprovesOnceItsPanelPassedTheLines)
{
    dm->Settings.GspCheck = true;
    note("G1", "K1", 2)->tbSaveClick();
    EXPECT_EQ(db::scalar(conn(), "select FHJL from XSD_MX where ID='G1'").toString().trimmed(), "");
    WindowRegistry::Register("TFormSign", [](QWidget* owner, const QStringList&) -> QWidget* {
        auto* d = new QDialog(owner);
        d->setProperty("SignerCode", "E9");
        d->setProperty("SignerName", "王五");
        return d;
    });
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormSign"); });
    std::unique_ptr<TFormXS_XSD> review(TFormXS_XSD::CreateForCheck(nullptr, *dm, "G1"));
    ASSERT_TRUE(review->document().isOpen());
    prompter.clear();
    review->btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"当前行的[包装情况]还没有填写呢！"});
    EXPECT_FALSE(review->document().approved());

    testkit::onNextModal([](QWidget* d) { qobject_cast<QDialog*>(d)->accept(); });
    review->Panel_FH->btSign->click();
    review->Panel_FH->btAllPassed->click();
    prompter.clear();
    review->btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(db::scalar(conn(), "select SH from XSD_ZB where ID='G1'").toString(), "T");
    db::Query q(conn(), "select FHJL, ZLZK, BZQK, FHR2, FHRQ from XSD_MX where ID='G1'");
    q.exec();
    ASSERT_TRUE(q.next());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(q.value(c).toString().trimmed(), "合格") << c;
    EXPECT_EQ(q.value(3).toString().trimmed(), "王五");
    EXPECT_EQ(q.value(4).toDateTime().date(), dm->SessionDate);
    EXPECT_DOUBLE_EQ(stock(), 3);
}

INSTANTIATE_BOTH_KINDS(SalesApprovalTest);

// A failed approval reads the note again with the member card given by its hot key still held, so
// the next approval checks that card and names it to the member.
TEST_P(SalesApprovalTest, AFailedApprovalKeepsTheMemberCard)
{
    dm->Settings.SMS_msgXf = false;
    auto w = note("F2", "M1", 9, 30);
    {
        testkit::PickerScript key("TFormInputCard");
        key.result = {{"MemberCode", "M1"}, {"CardNo", "C9"}};
        w->RunCommand(408);
    }
    ASSERT_EQ(w->CardNumber, "C9");
    prompter.clear();
    w->btOK->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("审核通过失败！")) << prompter.last().text.toStdString();
    EXPECT_FALSE(w->document().approved());
    EXPECT_EQ(w->CardNumber, "C9") << "read again, the note keeps the card";

    QAbstractItemModel* m = w->grid().view()->model();
    m->setData(m->index(0, w->document().lines().columnIndex("XS")), "3");
    sms.clear();
    prompter.clear();
    w->btOK->click();
    ASSERT_TRUE(w->document().approved()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(sms.size(), 1);
    EXPECT_EQ(sms[0].card, "C9");

    // On an approved note the hot keys beside 101, 404, 409, 421, 701 and 702 do nothing, 502 too.
    prompter.clear();
    w->RunCommand(502);
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_TRUE(w->document().approved());
    w->btNotOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(state("F2"), "F");
    // Another note opened in the window has no card.
    w->Edit_ID->setText("F3");
    w->Edit_IDExit();
    EXPECT_TRUE(w->CardNumber.isEmpty());
}
