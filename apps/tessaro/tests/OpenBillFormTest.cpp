// Every document window built so far, reached by kind and number as the ledgers and the document
// finder reach them: the key as table, kind code or name; the window reused; approve and unapprove
// pressed as the user would; the previous and next document by the window's keys.
#include "InventoryWindows.h"
#include "PurchasingWindows.h"
#include "SalesWindows.h"
#include "SettlementWindows.h"
#include "XS_BHDForm.h"
#include "XS_XSDForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "GoodsDocumentForm.h"
#include "ui/WindowRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

struct Kind {
    const char* code;
    const char* name;
    const char* windowClass;
    const char* caption;    // the menu item's, as the missing right names it
    const char* approving;  // what pressing approve says of a header without partner or department
    const char* unapproving;  // what pressing unapprove says of such a header stored approved
    bool unapproved;          // and whether that unapproval went through
};

// The single-window kinds in the order the opener searches them. The sales return answers
// neither button until its posting exists. The stock-in's and the purchase return's reversals need their supplier.
const Kind kWindowKinds[] = {
    {"QCKCD", "期初库存单", "TFormQC_KCD", "期初库存单", "请先填写[部门]！", "取消审核成功！", true},
    {"DHD", "采购订货单", "TFormCG_DHD", "采购订货单", "请先填写[供货商]！", "取消审核成功！", true},
    {"SHD", "采购收货单", "TFormCG_SHD", "采购收货单", "请先填写[供货商]！", "取消审核成功！", true},
    {"YSD", "采购验改单", "TFormCG_YSD", "采购验改单", "请先填写[供货商]！", "取消审核成功！", true},
    {"RKD", "采购入库单", "TFormCG_RKD", "采购入库单", "请先填写[供货商]！", "请先填写[供货商]！", false},
    {"THD", "采购退货单", "TFormCG_THD", "采购退货单", "请先填写[供货商]！", "请先填写[供货商]！", false},
    {"XDD", "销售订货单", "TFormXS_DHD", "销售订货单", "请先填写[客户]！", "取消审核成功！", true},
    {"XSD", "销售出库单", "TFormXS_XSD", "销售出库单", "请先填写[客户]！", "取消审核成功！", true},
    {"XTD", "销售退货单", "TFormXS_THD", "销售退货单", "请先填写[客户]！", "取消审核成功！", true},
    {"BSD", "报损单", "TFormKC_BSD", "报损单", "请先填写[部门]！", "取消审核成功！", true},
    {"BYD", "报溢单", "TFormKC_BYD", "报溢单", "请先填写[部门]！", "取消审核成功！", true},
    {"SRD", "收入单", "TFormJS_SRD", "收入单", "请先填写[部门]！", "取消审核成功！", true},
    {"SKD", "收款单", "TFormJS_SKD", "收款单", "请先填写[往来单位]！", "取消审核成功！", true},
    {"FKD", "付款单", "TFormJS_FKD", "付款单", "请先填写[往来单位]！", "取消审核成功！", true},
    {"HXD", "核销单", "TFormJS_HXD", "核销单", "还没有填写[本次核销金额]呢！", "取消审核成功！", true},
    {"ZCD", "支出单", "TFormJS_ZCD", "支出单", "请先填写[部门]！", "取消审核成功！", true},
    {"FSD", "待摊费用发生单", "TFormJS_FSD", "待摊费用发生单", "请先填写[结算方式]！", "取消审核成功！", true},
    {"TXD", "待摊费用摊销单", "TFormJS_TXD", "待摊费用摊销单", "请先填写[摊销帐户]！", "取消审核成功！", true},
    // An assembly always moves its product: one stored without a department has no stock to move.
    {"ASS", "组装单", "TFormKC_ZZD", "组装单", "请先填写[部门]！", "取消审核失败！原因：部门()不存在！", false},
    {"DBD", "调拨单", "TFormKC_DBD", "调拨单", "请先填写[调出部门]！", "取消审核失败！原因：部门()不存在！", false},
    {"CLD", "拆零单", "TFormKC_CLD", "拆零单", "请先填写[部门]！", "取消审核失败！原因：部门()不存在！", false},
    {"ORD", "其它入库单", "TFormKC_ORD", "其它入库单", "请先填写[往来单位]！", "取消审核成功！", true},
    {"OCD", "其它出库单", "TFormKC_OCD", "其它出库单", "请先填写[往来单位]！", "取消审核成功！", true},
};

QStringList said(const char* text) { return *text ? QStringList{QString::fromUtf8(text)} : QStringList{}; }

QString classOf(const QWidget* w)
{
    const QString name = QString::fromLatin1(w->metaObject()->className());
    const qsizetype at = name.lastIndexOf(QLatin1String("::"));
    return at < 0 ? name : name.mid(at + 2);
}

class OpenBillFormTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorId = "7";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2026, 6, 1);
        RegisterPurchasingWindows();
        RegisterSalesWindows();
        RegisterInventoryWindows();
        RegisterSettlementWindows();
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, QX_CD) values ('admin', '张三', 'T', '')");
    }
    void TearDown() override
    {
        for (const char* c : {"TFormCG_DHD", "TFormCG_SHD", "TFormCG_RKD", "TFormCG_THD", "TFormCG_YSD", "TFormQC_KCD", "TFormXS_XSD",
                              "TFormXS_THD", "TFormXS_DHD", "TFormXS_BHD", "TFormKC_BSD", "TFormKC_BYD", "TFormJS_SRD",
                              "TFormJS_SKD", "TFormJS_FKD", "TFormJS_ZCD", "TFormJS_HXD", "TFormJS_FSD", "TFormJS_TXD", "TFormKC_ZZD", "TFormYPAssemble",
                              "TFormKC_DBD", "TFormKC_CLD", "TFormYPSplit", "TFormKC_CLD_POS", "TFormKC_ORD", "TFormKC_OCD"}) {
            WindowRegistry::Unregister(c);
            WindowRegistry::UnregisterBillOpener(c);
            WindowRegistry::UnregisterReviewWindow(c);
        }
        DataModuleTest::TearDown();
    }
    void header(const QString& code, const QString& id, const char* state = "F")
    {
        db::exec(conn(), QStringLiteral("insert into %1_ZB (ID, ZDR, SH, RQ) values (:id, '张三', :sh, :rq)").arg(code),
                 {{"id", id}, {"sh", state}, {"rq", QDateTime(QDate(2026, 6, 1), QTime(0, 0))}});
    }
    QString stored(const QString& code, const char* id)
    {
        return db::scalar(conn(), QStringLiteral("select SH from %1_ZB where ID=:id").arg(code), {{"id", id}}).toString();
    }
    TGoodsDocumentForm* only()
    {
        const QList<QWidget*> open = dm->ChildWindows();
        return open.size() == 1 ? qobject_cast<TGoodsDocumentForm*>(open.first()) : nullptr;
    }
};

}  // namespace

// An operator whose stored menu rights lack the kind hears its caption and gets no window; the
// replenishment request tests no right.
TEST_P(OpenBillFormTest, EachKindAsksForItsMenuRight)
{
    testkit::ChildTabs tabs(*dm);
    dm->LoginName = "zs";
    for (const Kind& k : kWindowKinds) {
        SCOPED_TRACE(k.code);
        header(k.code, "N1");
        prompter.clear();
        WindowRegistry::OpenBillForm(k.code, "N1", 0);
        EXPECT_TRUE(dm->ChildWindows().isEmpty());
        EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("对不起，您没有[%1]操作权限！\r\r请在[系统维护->权限设置->菜单]中设置！")
                                                     .arg(QString::fromUtf8(k.caption))}));
    }
}

// Table name, kind code and name each reach the kind's one window; a second open loads the new
// number over unsaved edits without a question; action 1 and 2 do what the window's buttons do.
TEST_P(OpenBillFormTest, EachKindOpensByTableCodeAndNameAndPressesItsButtons)
{
    testkit::ChildTabs tabs(*dm);
    for (const Kind& k : kWindowKinds) {
        SCOPED_TRACE(k.code);
        const QString code = QString::fromLatin1(k.code);
        header(code, "N1");
        header(code, "N2");

        WindowRegistry::OpenBillForm(code + "_ZB", "N1", 0);
        TGoodsDocumentForm* w = only();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(classOf(w), k.windowClass);
        EXPECT_EQ(w->document().currentId(), "N1");

        w->document().setHeaderValue("BZ", "草稿");
        ASSERT_TRUE(w->document().HasPendingUpdates());
        prompter.clear();
        WindowRegistry::OpenBillForm(code, "N2", 0);
        EXPECT_EQ(only(), w);
        EXPECT_EQ(w->document().currentId(), "N2");
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
        EXPECT_TRUE(db::scalar(conn(), QStringLiteral("select BZ from %1_ZB where ID='N1'").arg(code)).toString().isEmpty());

        prompter.clear();
        WindowRegistry::OpenBillForm(QString::fromUtf8(k.name), "N1", 1);
        EXPECT_EQ(only(), w);
        EXPECT_EQ(w->document().currentId(), "N1");
        EXPECT_TRUE(w->document().headerValue("BZ").toString().isEmpty()) << "the draft was dropped";
        EXPECT_EQ(prompter.texts(), said(k.approving));
        EXPECT_EQ(stored(code, "N1"), "F");

        db::exec(conn(), QStringLiteral("update %1_ZB set SH='T' where ID='N2'").arg(code));
        prompter.clear();
        WindowRegistry::OpenBillForm(code, "N2", 2);
        EXPECT_EQ(w->document().currentId(), "N2");
        EXPECT_EQ(prompter.texts(), said(k.unapproving));
        EXPECT_EQ(stored(code, "N2"), k.unapproved ? "F" : "T");

        // Any other action only shows the document.
        prompter.clear();
        WindowRegistry::OpenBillForm(code, "N1", 3);
        EXPECT_EQ(w->document().currentId(), "N1");
        EXPECT_EQ(prompter.count(), 0);
        delete w;
    }
}

// The replenishment request is a dialog made for the number: action 0 shows it, and no menu
// right is asked (the dialog asks its own right to view); 1 and 2 press its buttons without
// showing it, and a request its own check refuses stays as it was.
TEST_P(OpenBillFormTest, TheRequestOpensAsItsDialogOrPressesItsButtonsUnseen)
{
    dm->LoginName = "zs";
    dm->BillRights = "'BHD1'";
    header("BHD", "N1");
    for (const char* key : {"BHD_ZB", "BHD", "销售补货单"}) {
        SCOPED_TRACE(key);
        QString shown;
        testkit::onNextModal([&shown](QWidget* w) {
            auto* d = qobject_cast<sales::TFormXS_BHD*>(w);
            ASSERT_NE(d, nullptr);
            shown = d->currentId();
            d->reject();
        });
        prompter.clear();
        WindowRegistry::OpenBillForm(QString::fromUtf8(key), "N1", 0);
        EXPECT_EQ(shown, "N1");
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(stored("BHD", "N1"), "F");
    }
    QStringList shown;
    std::function<void(QWidget*)> closeNext = [&](QWidget* w) {
        shown << QString::fromLatin1(w->metaObject()->className());
        w->close();
        testkit::onNextModal(closeNext);
    };
    testkit::onNextModal(closeNext);
    prompter.clear();
    WindowRegistry::OpenBillForm("BHD_ZB", "N1", 1);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(' ').toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[部门]！"}) << "the request's own check refuses, unseen";
    EXPECT_EQ(stored("BHD", "N1"), "F");
    WindowRegistry::OpenBillForm("BHD_ZB", "N1", 2);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(' ').toStdString();
    EXPECT_EQ(stored("BHD", "N1"), "F");
    testkit::cancelPendingModals();
}

// A delivery note opened by number steps to its neighbours by the window's own keys.
TEST_P(OpenBillFormTest, TheOpenedNoteStepsToItsNeighboursByItsKeys)
{
    testkit::ChildTabs tabs(*dm);
    for (const char* id : {"N1", "N2", "N3"})
        header("XSD", id);
    WindowRegistry::OpenBillForm("XSD", "N2", 0);
    auto* w = qobject_cast<sales::TFormXS_XSD*>(only());
    ASSERT_NE(w, nullptr);
    const struct {
        Qt::Key key;
        const char* to;
    } steps[] = {{Qt::Key_PageDown, "N3"}, {Qt::Key_PageUp, "N2"}, {Qt::Key_PageUp, "N1"}};
    for (const auto& s : steps) {
        w->Edit_BZ->setFocus();
        QTest::keyClick(w->Edit_BZ, s.key, Qt::ControlModifier);
        EXPECT_EQ(w->document().currentId(), s.to);
        EXPECT_EQ(w->Edit_ID->text(), s.to);
    }
    EXPECT_EQ(prompter.count(), 0);
    delete w;
}

INSTANTIATE_BOTH_KINDS(OpenBillFormTest);
