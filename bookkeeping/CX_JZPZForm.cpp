/*
 * Shows the lines of the vouchers that share one number. The constructor queries JZPZ_ZB once for
 * the IDs under that PZH and fills ComboBox_ID; from then on the box's current text decides what
 * the table holds. Each change of it runs ComboBox_IDChange, which reloads the table from JZPZ_MX.
 * Callers reach the dialog by name through the picker registered in RegisterVoucherViewer, so that
 * function has to run before the first such request.
 */
#include "CX_JZPZForm.h"

#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

namespace {
// The text columns pass -1 for decimals and the amounts pass 2; footer is a caption, the word
// "sum", or empty for a column that needs neither.
ResultColumn column(const QString& field, const QString& type, const QString& title, int decimals, int width,
                    const QString& footer = {})
{
    ResultColumn c;
    c.field = field;
    c.type = type;
    c.title = title;
    c.decimals = decimals;
    c.width = width;
    c.footer = footer;
    return c;
}

// Fits the dialog to the Picker interface and owns it, so the dialog lives as long as the picker
// does.
class ViewerPicker : public Pickers::Picker {
public:
    explicit ViewerPicker(std::unique_ptr<TFormCX_JZPZ> dialog) : dialog_(std::move(dialog)) {}
    bool Run() override { return dialog_->exec() == QDialog::Accepted; }

private:
    std::unique_ptr<TFormCX_JZPZ> dialog_;
};
}  // namespace

TFormCX_JZPZ* TFormCX_JZPZ::CreateForVoucher(QWidget* owner, TFormDM& dm, const QString& voucherNumber)
{
    return new TFormCX_JZPZ(owner, dm, voucherNumber);
}

TFormCX_JZPZ::TFormCX_JZPZ(QWidget* owner, TFormDM& dm, const QString& voucherNumber)
    : TReportDialog(owner, dm, QStringLiteral("FormCX_JZPZ"), QStringLiteral("调阅记账凭证"))
{
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    ComboBox_ID = new QComboBox(this);
    ComboBox_ID->setObjectName(QStringLiteral("ComboBox_ID"));
    ComboBox_ID->setEditable(false);
    ComboBox_ID->setMinimumWidth(180);
    frame->addBox(QStringLiteral("凭证编号："), ComboBox_ID);
    frame->boxes->addStretch();
    frame->grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->table().AddColumns({
        column(QStringLiteral("ZY"), QStringLiteral("varchar"), QStringLiteral("摘要"), -1, 200, QStringLiteral("合  计")),
        column(QStringLiteral("KMBM"), QStringLiteral("varchar"), QStringLiteral("科目编码"), -1, 90),
        column(QStringLiteral("KMQC"), QStringLiteral("varchar"), QStringLiteral("科目全称"), -1, 220),
        column(QStringLiteral("JFJE"), QStringLiteral("numeric"), QStringLiteral("借方金额"), 2, 100, QStringLiteral("sum")),
        column(QStringLiteral("DFJE"), QStringLiteral("numeric"), QStringLiteral("贷方金额"), 2, 100, QStringLiteral("sum")),
    });
    // An empty number has no voucher: some vouchers may carry an empty PZH.
    if (!voucherNumber.trimmed().isEmpty()) {
        db::Query q(dm.MainConnection, QStringLiteral("select ID from JZPZ_ZB where PZH=:pzh order by ID"));
        q.bind(QStringLiteral("pzh"), voucherNumber.trimmed()).exec();
        while (q.next())
            ComboBox_ID->addItem(q.value(0).toString().trimmed());
    }
    frame->showTable();
    frame->grid->setFooterVisible(true);
    // Connected after the box is filled: the first addItem moves the index from -1 to 0 and would
    // load the lines early. The direct call below loads them once, also when no voucher was found.
    connect(ComboBox_ID, &QComboBox::currentIndexChanged, this, [this] { ComboBox_IDChange(); });
    ComboBox_IDChange();
    resize(760, 420);
}

void TFormCX_JZPZ::ComboBox_IDChange()
{
    ResultTable& t = frame->table();
    // Cleared before the ID is tested, so an empty box leaves an empty table and not the lines
    // shown before.
    t.Clear();
    const QString id = ComboBox_ID->currentText();
    if (!id.isEmpty()) {
        db::Query q(frame->dm().MainConnection,
                    QStringLiteral("select ZY, KMBM, KMQC, JFJE, DFJE from JZPZ_MX where ID=:id order by XH"));
        q.bind(QStringLiteral("id"), id).exec();
        t.AppendRows(q);
    }
    frame->showTable();
    frame->grid->refreshFooter();
}

void RegisterVoucherViewer()
{
    Pickers::Register(QStringLiteral("TFormCX_JZPZ"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        // The constructor takes the session by reference, so without one the request gets a null
        // picker.
        if (!FormDM)
            return nullptr;
        return std::make_unique<ViewerPicker>(std::unique_ptr<TFormCX_JZPZ>(
            TFormCX_JZPZ::CreateForVoucher(owner, *FormDM, r.args.value(QStringLiteral("VoucherNumber")).toString())));
    });
}
