/*
 * Maps names to functions in four separate registries (window factories, document openers, review
 * factories and menu commands) and opens windows through them. A document is opened by finding its
 * kind in the fixed table kBills, then the opener registered for that kind's class, then checking
 * the operator's right. A modal kind's opener gets no window, while for the others an open child
 * window is reused or one is created through the factory registry. Lookups that find nothing yield
 * null or false, or simply return, so callers can test beforehand with the Has functions,
 * CanOpenBill or Require.
 */
#include "ui/WindowRegistry.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "base/NamedRegistry.h"
#include "base/Prompter.h"
#include "ui/BLL_2.h"

#include <QCoreApplication>
#include <QDialog>
#include <QWidget>

namespace WindowRegistry {

namespace {
// A static inside the function is built on first use, so registering works even from code that
// runs during static initialisation. The three functions below rely on the same.
NamedRegistry<Factory>& registry()
{
    static NamedRegistry<Factory> r;
    return r;
}
NamedRegistry<BillOpener>& openers()
{
    static NamedRegistry<BillOpener> r;
    return r;
}
NamedRegistry<ReviewFactory>& reviews()
{
    static NamedRegistry<ReviewFactory> r;
    return r;
}
NamedRegistry<Command>& commands()
{
    static NamedRegistry<Command> r;
    return r;
}

}  // namespace

void RegisterCommand(const QString& item, Command command) { commands().add(item, std::move(command)); }
void UnregisterCommand(const QString& item) { commands().remove(item); }
bool HasCommand(const QString& item) { return commands().find(item) != nullptr; }
bool RunCommand(const QString& item, QWidget* owner)
{
    const Command* c = commands().find(item);
    if (!c)
        return false;
    (*c)(owner);
    return true;
}

namespace {

// One document kind. The entry text is what keys are searched in, className links the kind to the
// registries, and the caption is used only in the message about a missing right, so it may be null
// where menuItem is.
struct BillEntry {
    const char* entry;
    const char* menuItem;  // null: no right tested
    const char* caption;
    const char* className;
    bool modal;
};

// Searched in this order: a key found in several entries takes the first ("THD" is the purchase
// return; the sales return is "XTD").
const BillEntry kBills[] = {
    {"QCKCD_ZB,期初库存单", "ZT_YPKC", "期初库存单", "TFormQC_KCD", false},
    {"DHD_ZB,采购订货单", "CG_DHD", "采购订货单", "TFormCG_DHD", false},
    {"SHD_ZB,采购收货单", "CG_SHD", "采购收货单", "TFormCG_SHD", false},
    {"YSD_ZB,采购验改单", "CG_YSD", "采购验改单", "TFormCG_YSD", false},
    {"RKD_ZB,采购入库单", "CG_RKD", "采购入库单", "TFormCG_RKD", false},
    {"THD_ZB,采购退货单", "CG_THD", "采购退货单", "TFormCG_THD", false},
    {"CJD_ZB,采购冲价单", "CG_CJD", "采购冲价单", "TFormCG_CJD", false},
    {"XDD_ZB,销售订货单", "XS_DHD", "销售订货单", "TFormXS_DHD", false},
    {"XSD_ZB,销售出库单", "XS_XSD", "销售出库单", "TFormXS_XSD", false},
    {"XTD_ZB,销售退货单", "XS_THD", "销售退货单", "TFormXS_THD", false},
    {"BHD_ZB,销售补货单", nullptr, nullptr, "TFormXS_BHD", true},
    {"CLD_ZB,拆零单", "KC_CLD", "拆零单", "TFormKC_CLD", false},
    {"ASS_ZB,组装单", "KC_ZZD", "组装单", "TFormKC_ZZD", false},
    {"BSD_ZB,报损单", "KC_BSD", "报损单", "TFormKC_BSD", false},
    {"BYD_ZB,报溢单", "KC_BYD", "报溢单", "TFormKC_BYD", false},
    {"DBD_ZB,DCD,DRD,调拨单", "KC_DBD", "调拨单", "TFormKC_DBD", false},
    {"PDD_ZB,盘点单", "KC_PDD", "盘点单", "TFormKC_PDD", false},
    {"TZD_ZB,库存调整单", "KC_TZD", "库存调整单", "TFormKC_TZD", false},
    {"TJD_ZB,调价单", "KC_TJD", "调价单", "TFormKC_TJD", false},
    {"CXD_ZB,促销单", "KC_CXD", "促销单", "TFormKC_CXD", false},
    {"ORD_ZB,其它入库单", "KC_ORD", "其它入库单", "TFormKC_ORD", false},
    {"OCD_ZB,其它出库单", "KC_OCD", "其它出库单", "TFormKC_OCD", false},
    {"FKD_ZB,付款单", "JS_FKD", "付款单", "TFormJS_FKD", false},
    {"SKD_ZB,收款单", "JS_SKD", "收款单", "TFormJS_SKD", false},
    {"HXD_ZB,核销单", "JS_HXD", "核销单", "TFormJS_HXD", false},
    {"CZD_ZB,充值单", nullptr, nullptr, "TFormJS_CZD", true},
    {"SRD_ZB,收入单", "JS_SRD", "收入单", "TFormJS_SRD", false},
    {"ZCD_ZB,支出单", "JS_ZCD", "支出单", "TFormJS_ZCD", false},
    {"ZZD_ZB,转账单", "JS_ZZD", "转账单", "TFormJS_ZZD", true},
    {"FSD_ZB,待摊费用发生单", "JS_FSD", "待摊费用发生单", "TFormJS_FSD", false},
    {"TXD_ZB,待摊费用摊销单", "JS_TXD", "待摊费用摊销单", "TFormJS_TXD", false},
    {"DFD_ZB,兑现积分单", nullptr, nullptr, "TFormHY_DFD", true},
    {"JBD_ZB,交接班单", nullptr, nullptr, "TFormXS204", true},
    {"JZPZ_ZB,记账凭证", "ZW_JZPZ", "登记记账凭证", "TFormZW_Jzpz", false},
};

// A case-sensitive substring search over the entry text alone: "DCD" finds the
// "DBD_ZB,DCD,DRD,调拨单" entry, and "ZZD" finds "ZZD_ZB,转账单" rather than the kind whose menu item is
// KC_ZZD. An empty key is contained in every text and would match the first entry, so callers must
// rule it out first.
const BillEntry* findEntry(const QString& key)
{
    for (const BillEntry& e : kBills)
        if (QString::fromUtf8(e.entry).contains(key))
            return &e;
    return nullptr;
}

// True when the operator's stored menu rights lack the item (after the message).
bool MenuRightMissing(TFormDM& dm, const QString& item, const QString& caption)
{
    // An administrator passes without a database query.
    if (dm.IsAdmin())
        return false;
    QString rights;
    {
        // The inner block ends the query before the message box below waits for the operator.
        db::Query q(dm.MainConnection, QStringLiteral("select QX_CD from BM_YG where BM=:bm"));
        q.bind(QStringLiteral("bm"), dm.OperatorCode).exec();
        if (q.next())
            rights = q.value(0).toString();
    }
    if (RightsContain(rights, item))
        return false;
    MsgBox(nullptr,
           QStringLiteral("对不起，您没有[") + caption + QStringLiteral("]操作权限！\r\r请在[系统维护->权限设置->菜单]中设置！"),
           QStringLiteral("提示："), mb::IconWarning);
    return true;
}
}  // namespace

void RegisterBillOpener(const QString& className, BillOpener opener) { openers().add(className, std::move(opener)); }
void UnregisterBillOpener(const QString& className) { openers().remove(className); }
bool HasBillOpener(const QString& className) { return openers().has(className); }

bool CanOpenBill(const QString& key)
{
    const BillEntry* e = key.isEmpty() ? nullptr : findEntry(key);
    if (!e)
        return false;
    const QString className = QString::fromLatin1(e->className);
    // A modal kind makes its own dialog and needs no factory. The menu right is not tested here,
    // so OpenBillForm may still refuse the same key.
    return HasBillOpener(className) && (e->modal || Has(className));
}

void OpenBillForm(const QString& key, const QString& id, int action)
{
    if (key.isEmpty() || id.isEmpty() || !FormDM)
        return;
    if (const BillEntry* found = findEntry(key)) {
        const BillEntry& e = *found;
        const QString className = QString::fromLatin1(e.className);
        // Looked up before the right is tested, so a kind without an opener ends silently instead
        // of complaining about rights.
        const BillOpener* open = openers().find(className);
        if (!open)
            return;
        if (e.menuItem && MenuRightMissing(*FormDM, QString::fromLatin1(e.menuItem), QString::fromUtf8(e.caption)))
            return;
        if (e.modal) {
            (*open)(nullptr, id, action);
            return;
        }
        QWidget* window = nullptr;
        // Looks for an open child window of this class; should there be several, the last one in
        // the list is taken.
        for (QWidget* w : FormDM->ChildWindows()) {
            // The registered name is the class's own, without the namespace it lives in.
            QString name = QString::fromLatin1(w->metaObject()->className());
            if (const int at = name.lastIndexOf(QLatin1String("::")); at >= 0)
                name = name.mid(at + 2);
            if (name == className)
                window = w;
        }
        if (!window)
            window = Create(className, FormDM->MainForm, {});
        // Null here means no window was open and the class has no factory, or its factory made
        // none.
        if (!window)
            return;
        window->show();
        FormDM->ActivateChildTab(window);
        // Lets the events queued by showing and activating the window run before the opener loads
        // the document into it.
        QCoreApplication::processEvents();
        (*open)(window, id, action);
        return;
    }
}

BillKind FindBillKind(const QString& key)
{
    // The empty key is stopped here because findEntry would match it with the first entry.
    const BillEntry* e = key.isEmpty() ? nullptr : findEntry(key);
    return e ? BillKind{QString::fromUtf8(e->entry), QString::fromLatin1(e->className)} : BillKind{};
}

void Register(const QString& className, Factory factory) { registry().add(className, std::move(factory)); }
void Unregister(const QString& className) { registry().remove(className); }
bool Has(const QString& className) { return registry().has(className); }

QWidget* Create(const QString& className, QWidget* owner, const QStringList& args)
{
    const Factory* f = registry().find(className);
    return f ? (*f)(owner, args) : nullptr;
}

void RegisterReviewWindow(const QString& className, ReviewFactory factory) { reviews().add(className, std::move(factory)); }
void UnregisterReviewWindow(const QString& className) { reviews().remove(className); }
bool HasReviewWindow(const QString& className) { return reviews().has(className); }

QWidget* CreateReviewWindow(const QString& className, QWidget* owner, const QString& number)
{
    const ReviewFactory* f = reviews().find(className);
    return f ? (*f)(owner, number) : nullptr;
}

void ShowModal(QWidget* window)
{
    if (!window)
        return;
    // exec returns only when the dialog is closed, so it can be freed at once. Any other window is
    // merely shown and this function returns while it is still open, which is why its deletion is
    // left to the close.
    if (auto* d = qobject_cast<QDialog*>(window)) {
        d->exec();
        delete d;
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
}

bool RunModal(const QString& className, QWidget* owner, const QStringList& args)
{
    QWidget* w = Create(className, owner, args);
    ShowModal(w);
    // A dialog is already freed at this point, so w may only be compared with null. For a window
    // that is no dialog, true means it was opened, not that the user has finished with it.
    return w != nullptr;
}

void SayMissing(QWidget* owner, const QString& name)
{
    MsgBox(owner, QStringLiteral("[") + name + QStringLiteral("]窗口尚未提供！"), QStringLiteral("提示："), mb::IconWarning);
}

bool Require(const QString& className, const QString& name, QWidget* owner)
{
    // Tests the factory registry only; openers, review views and commands have their own tests.
    if (Has(className))
        return true;
    SayMissing(owner, name);
    return false;
}

}  // namespace WindowRegistry
