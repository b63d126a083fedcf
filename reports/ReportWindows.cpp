/*
 * Makes the report, history and opening balance windows available by name, so that callers
 * elsewhere can open them without including their headers. RegisterReportWindows fills two
 * registries. Pickers gets factories for modal dialogs, each wrapped in a small class whose Run
 * shows the dialog and whose Result, where there is one, hands back the choice. WindowRegistry
 * gets factories that build a window from an owner and a list of strings read by position. The
 * factories capture nothing and read FormDM when they are called, not when they are registered.
 */
#include "ReportWindows.h"

#include "CX_CQWFKJLForm.h"
#include "CX_FindDJForm.h"
#include "CX_GHSForm.h"
#include "CX_JSLCForm.h"
#include "CX_LSZ_CGForm.h"
#include "CX_LSZ_XSForm.h"
#include "CX_RKDForm.h"
#include "CX_RKJLForm.h"
#include "CX_TCFXForm.h"
#include "CX_TXLCForm.h"
#include "CX_TZForm.h"
#include "CX_WD_XDDForm.h"
#include "CX_XFJLForm.h"
#include "Kc001Form.h"
#include "Kc002Form.h"
#include "Kc003Form.h"
#include "Kc005Form.h"
#include "Kc007Form.h"
#include "Kc008Form.h"
#include "Kc004Form.h"
#include "Kc006Form.h"
#include "Kc009Form.h"
#include "Kc101Form.h"
#include "Kc103Form.h"
#include "Kc106Form.h"
#include "QC_KMDForm.h"
#include "QC_WLDForm.h"
#include "base/Prompter.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include <memory>

namespace {

// A read-only history shown modally from a document window: nothing to confirm, so never OK.
class HistoryPicker : public Pickers::Picker {
public:
    // Takes ownership of the dialog. Deleting it with the picker is compatible with a Qt parent,
    // because a deleted child removes itself from its parent.
    explicit HistoryPicker(QDialog* dialog) : dialog_(dialog) {}
    bool Run() override
    {
        dialog_->exec();
        return false;
    }

private:
    std::unique_ptr<QDialog> dialog_;
};

// The stock-in line picker: the number chosen, its ticks saved.
class StockInLinePicker : public Pickers::Picker {
public:
    // Keeps the concrete dialog type, since Result reads a field that QDialog does not have.
    explicit StockInLinePicker(TFormCX_RKD* dialog) : dialog_(dialog) {}
    bool Run() override { return dialog_->exec() == QDialog::Accepted; }
    // Read after Run: the dialog lives as long as the picker, so the number is still there once
    // the window has closed.
    QVariantMap Result() const override { return {{QStringLiteral("ChosenID"), dialog_->ChosenID}}; }

private:
    std::unique_ptr<TFormCX_RKD> dialog_;
};

// The online-order picker: the order accepted and its platform.
class OnlineOrderPicker : public Pickers::Picker {
public:
    explicit OnlineOrderPicker(TFormCX_WD_XDD* dialog) : dialog_(dialog) {}
    // Closing or rejecting the dialog gives false, which tells the caller that there is no order
    // to take from Result.
    bool Run() override { return dialog_->exec() == QDialog::Accepted; }
    QVariantMap Result() const override
    {
        // The order number goes out together with its platform, under the keys that the caller
        // reads by name.
        return {{QStringLiteral("ChosenOrderID"), dialog_->ChosenOrderID},
                {QStringLiteral("ChosenPlatform"), dialog_->ChosenPlatform}};
    }

private:
    std::unique_ptr<TFormCX_WD_XDD> dialog_;
};

}  // namespace

void RegisterReportWindows()
{
    // Without a session module the factory returns null instead of a picker. A request without a
    // record passes an empty map on, and a missing DocKind becomes an empty string.
    Pickers::Register(QStringLiteral("TFormCX_JSLC"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        if (!FormDM)
            return nullptr;
        return std::make_unique<HistoryPicker>(TFormCX_JSLC::CreateFor(
            owner, r.args.value(QStringLiteral("DocKind")).toString(), r.record ? *r.record : QVariantMap()));
    });
    // Takes the record alone; the kind of document is not asked for here.
    Pickers::Register(QStringLiteral("TFormCX_TXLC"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        if (!FormDM)
            return nullptr;
        return std::make_unique<HistoryPicker>(TFormCX_TXLC::CreateFor(owner, r.record ? *r.record : QVariantMap()));
    });
    // The request is ignored: this picker takes no arguments and no record from the caller.
    Pickers::Register(QStringLiteral("TFormCX_RKD"), [](QWidget* owner, Pickers::Request&) -> std::unique_ptr<Pickers::Picker> {
        if (!FormDM)
            return nullptr;
        return std::make_unique<StockInLinePicker>(new TFormCX_RKD(owner, *FormDM));
    });
    Pickers::Register(QStringLiteral("TFormCX_WD_XDD"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        if (!FormDM)
            return nullptr;
        // Arguments that the caller left out arrive as empty strings, because a missing key gives
        // an invalid QVariant.
        return std::make_unique<OnlineOrderPicker>(
            TFormCX_WD_XDD::CreateFor(owner, r.args.value(QStringLiteral("DepartmentCode")).toString(),
                                      r.args.value(QStringLiteral("DepartmentName")).toString()));
    });
    // The small windows of sales and the medicine window, by CreateFor's arguments after the owner.
    WindowRegistry::Register(QStringLiteral("TFormCX_CQWFKJL"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormCX_CQWFKJL::CreateFor(owner, a.value(0), a.value(1));
    });
    WindowRegistry::Register(QStringLiteral("TFormCX_XFJL"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormCX_XFJL::CreateFor(owner, a.value(0));
    });
    WindowRegistry::Register(QStringLiteral("TFormCX_GHS"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormCX_GHS::CreateFor(owner, a.value(0), a.value(1));
    });
    // Salesperson, from and to as "yyyy-MM-dd" (a time after the date, as the commission report
    // passes " 00:00:00" and " 23:59:59", is ignored: whole days count), and the department code
    // (empty: the operator's). A date that does not read is told, and nothing opens.
    WindowRegistry::Register(QStringLiteral("TFormCX_TCFX"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        QDate days[2];
        // The two passes read arguments 1 and 2, the first and last day. Argument 0 is the
        // salesperson and argument 3 the department.
        for (int i = 0; i < 2; ++i) {
            const QString text = a.value(1 + i).trimmed();
            // The first ten characters are exactly the "yyyy-MM-dd" part, so a text with "
            // 23:59:59" behind it, 19 characters long, still reads as its day.
            days[i] = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
            // A missing argument is an empty text and so an invalid date too. The message shows
            // the whole text as passed, and the null result means that no window was made.
            if (!days[i].isValid()) {
                MsgBox(owner, QStringLiteral("提成分析的日期无效：") + text, QStringLiteral("提示"), mb::Ok | mb::IconWarning);
                return nullptr;
            }
        }
        return TFormCX_TCFX::CreateFor(owner, a.value(0), days[0], days[1], a.value(3));
    });
    // The windows registered with an unnamed list ignore their arguments. This one and the next
    // leave asTab at its default of true, so they open as tabs.
    WindowRegistry::Register(QStringLiteral("TFormQC_WLD"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormQC_WLD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormQC_KMD"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormQC_KMD(owner, *FormDM); });
    // Both opening balance windows share the frame's OpenBill, registered under the same names as
    // their factories. A renamed window must be changed in both places.
    WindowRegistry::RegisterBillOpener(QStringLiteral("TFormQC_WLD"), &TGoodsDocumentForm::OpenBill);
    WindowRegistry::RegisterBillOpener(QStringLiteral("TFormQC_KMD"), &TGoodsDocumentForm::OpenBill);
    // From here the plain windows follow one pattern: a new window for the owner on the current
    // session module, which is dereferenced at that moment and so must exist before one is opened.
    WindowRegistry::Register(QStringLiteral("TFormKc001"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc001(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKc002"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc002(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKc003"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc003(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKc005"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc005(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKc007"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc007(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCX_FindDJ"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormCX_FindDJ(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKc101"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc101(owner, *FormDM); });
    // No include carries this window's name; its class is declared through one of the other
    // headers. An include that looks unused by its name may therefore still be needed here, as
    // with TFormKc107, TFormKc108 and TFormKc109.
    WindowRegistry::Register(QStringLiteral("TFormKc102"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc102(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKc106"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc106(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKc107"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc107(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKc108"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc108(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKc109"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc109(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCX_LSZ_CG"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormCX_LSZ_CG(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormCX_LSZ_XS"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormCX_LSZ_XS(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKc008"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKc008(owner, *FormDM); });
    // The ledger is a tab of the main window, one at a time: the menu opens it bare; a report that
    // opens it on one medicine (department, warehouse, from, to as "yyyy-MM-dd", code, batch)
    // reuses the open one and runs it for that medicine.
    WindowRegistry::Register(QStringLiteral("TFormCX_TZ"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        TFormCX_TZ* ledger = nullptr;
        // Looks for a ledger among the open child windows by type. The loop has no break, so if
        // there were several the last one would be used.
        for (QWidget* w : FormDM->ChildWindows())
            if (auto* open = qobject_cast<TFormCX_TZ*>(w))
                ledger = open;
        if (!ledger)
            ledger = new TFormCX_TZ(owner, *FormDM);
        // The medicine is shown when all six arguments are there, which also makes the plain
        // indexing valid. With fewer, a new ledger opens bare and one already open is returned as
        // it stands.
        if (a.size() >= 6) {
            // The text must be the date alone: it is not cut to ten characters as for
            // TFormCX_TCFX, so a time behind it would not read.
            const auto date = [](const QString& text) { return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")); };
            ledger->ShowForMedicine(a[0], a[1], date(a[2]), date(a[3]), a[4], a[5]);
        }
        // May be a window that was already open, so the caller must not take the result for a new
        // one.
        return ledger;
    });
    // Arguments as CreateFor takes them after the owner.
    WindowRegistry::Register(QStringLiteral("TFormKc004"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormKc004::CreateFor(owner, a.value(0), a.value(1), a.value(2), a.value(3));
    });
    WindowRegistry::Register(QStringLiteral("TFormKc006"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormKc006::CreateFor(owner, a.value(0), a.value(1));
    });
    WindowRegistry::Register(QStringLiteral("TFormKc009"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormKc009::CreateFor(owner, a.value(0), a.value(1), a.value(2), a.value(3));
    });
    // Takes seven arguments, 0 to 6, as do TFormCX_XSJL, TFormKc103 and TFormKc104 below.
    WindowRegistry::Register(QStringLiteral("TFormCX_RKJL"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormCX_RKJL::CreateFor(owner, a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5),
                                       a.value(6));
    });
    WindowRegistry::Register(QStringLiteral("TFormCX_XSJL"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormCX_XSJL::CreateFor(owner, a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5),
                                       a.value(6));
    });
    // Takes five arguments, two fewer than its neighbours; further ones in the list are ignored.
    WindowRegistry::Register(QStringLiteral("TFormCX_YDJL"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormCX_YDJL::CreateFor(owner, a.value(0), a.value(1), a.value(2), a.value(3), a.value(4));
    });
    WindowRegistry::Register(QStringLiteral("TFormKc103"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormKc103::CreateFor(owner, a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5),
                                     a.value(6));
    });
    WindowRegistry::Register(QStringLiteral("TFormKc104"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormKc104::CreateFor(owner, a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5),
                                     a.value(6));
    });
}
