/*
 * Builds the sales order window on the sales frame and adds what is particular to orders:
 * reference menus that copy lines from other documents, a customer history pane, one prepayment
 * amount and a button leading to the replenishment request. Both constructors go through build(),
 * which creates the controls before it starts the frame and reads the options. Afterwards the
 * handlers work on the open document doc_: header fields give the department, customer and
 * discount context, fill functions append lines, and refreshControls follows the approval state.
 */
#include "XS_DHDForm.h"

#include "SalesFill.h"
#include "SalesKinds.h"
#include "SalesSettlement.h"
#include "XS_BHDForm.h"
#include "session/DMForm.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "base/IniFile.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace sales {

namespace {

// The order has a single amount box, YJS. The section name is the same XDD under which readOptions
// and writeOptions keep this window's own option.
SalesHeader orderHeader()
{
    SalesHeader h;
    h.amounts = {{QStringLiteral("YJS"), QStringLiteral("预收")}};
    h.section = QStringLiteral("XDD");
    return h;
}

}  // namespace

TFormXS_DHD::TFormXS_DHD(QWidget* owner, TFormDM& dm, bool asTab)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_DHD"), SalesOrderKind(), orderHeader(), asTab)
{
    build();
}

// The review window differs in the base class flags and in startReview, which needs the controls
// and the started frame, so build() comes first.
TFormXS_DHD::TFormXS_DHD(QWidget* owner, TFormDM& dm, const QString& reviewId)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_DHD"), SalesOrderKind(), orderHeader(), false, true)
{
    build();
    startReview(QStringLiteral("审核"), reviewId);
}

TFormXS_DHD* TFormXS_DHD::CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormXS_DHD(owner, dm, id);
}

TFormXS_DHD::~TFormXS_DHD() = default;

// Called from the constructor bodies, when the base class is complete and virtual calls reach this
// class's overrides. The order inside matters: CheckBox_XSJL must exist before readOptions sets it
// and before the history pane is tied to it.
void TFormXS_DHD::build()
{
    addDiscountButtons();
    CheckBox_XSJL = addOption("CheckBox_XSJL", QStringLiteral("显示历史销售记录"));
    auto* tbCK = new QToolButton(navigator);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    PopupMenu1 = new QMenu(tbCK);
    PopupMenu1_DHD = PopupMenu1->addAction(QStringLiteral("采购订货单(&C)"));
    PopupMenu1_DHD->setObjectName(QStringLiteral("PopupMenu1_DHD"));
    PopupMenu1_XDD = PopupMenu1->addAction(QStringLiteral("销售订货单(&D)"));
    PopupMenu1_XDD->setObjectName(QStringLiteral("PopupMenu1_XDD"));
    connect(PopupMenu1_DHD, &QAction::triggered, this, &TFormXS_DHD::PopupMenu1_DHDClick);
    connect(PopupMenu1_XDD, &QAction::triggered, this, &TFormXS_DHD::PopupMenu1_XDDClick);
    tbCK->setMenu(PopupMenu1);
    tbCK->setPopupMode(QToolButton::InstantPopup);
    navigator->addWidget(tbCK);
    addImportAction();
    btGenerate = new QPushButton(QStringLiteral("生成补货单(&B)"));
    btGenerate->setObjectName(QStringLiteral("btGenerate"));
    bottom_->addWidget(btGenerate);
    connect(btGenerate, &QPushButton::clicked, this, &TFormXS_DHD::btGenerateClick);
    // After a posting the customer's advance has moved: its balances again, and the controls.
    doc_->kind().afterCommit = [this](GoodsDocument&, bool) {
        customerLoaded();
        refreshControls();
    };
    start();
    readOptions();
    // The customer's ten latest delivery lines of the current medicine, approved or not.
    addHistoryPane(CheckBox_XSJL,
                   {{"RQ", "日期"}, {"ID", "单号"}, {"SL", "数量"}, {"DJ", "单价"}, {"JE", "金额"}, {"SE", "税额"},
                    {"HJ", "价税合计"}, {"JBRMC", "业务员"}, {"BZ", "备注"}},
                   [this](RowSet& rows, const QString& medicine) {
                       // The query runs with the header's customer at that moment, so a changed
                       // customer counts from the next time the pane asks for rows.
                       const QString customer = doc_->isOpen() ? doc_->headerValue(QStringLiteral("DWBM")).toString().trimmed() : QString();
                       // The limit counts medicine lines, not notes: a delivery with the same
                       // medicine on two lines takes two of the ten places.
                       rows.Open(QStringLiteral("select Z.RQ, Z.ID, M.SL, M.DJ, M.JE, M.SE, M.HJ, Z.JBRMC, Z.BZ from XSD_ZB Z "
                                                "join XSD_MX M on Z.ID=M.ID where Z.DWBM=:dw and M.YPBM=:yp "
                                                "order by Z.RQ desc, Z.ID desc") +
                                     dm_.MainConnection.dialect().limit(10),
                                 {{QStringLiteral("dw"), medicine.isEmpty() ? QString() : customer}, {QStringLiteral("yp"), medicine}});
                   });
    refreshControls();
}

void TFormXS_DHD::refreshControls()
{
    TSalesDocumentForm::refreshControls();
    // The button is still null until build() has made it, and the refresh may come earlier than
    // that.
    if (btGenerate)
        btGenerate->setEnabled(doc_->isOpen() && doc_->approved());
}

void TFormXS_DHD::btGenerateClick()
{
    if (!doc_->isOpen() || !doc_->approved())
        return;
    const QString order = doc_->currentId();
    // min(ID) over no rows is null and becomes an empty string, which means no request exists yet.
    // If the order has several requests, the lowest number is opened.
    const QString made = db::scalar(dm_.MainConnection,
                                    QStringLiteral("select min(ID) from BHD_ZB where ID_XDD=:id"), {{QStringLiteral("id"), order}})
                             .toString()
                             .trimmed();
    // Just one of the two arguments is filled. An existing request is opened by its number without
    // the order, so it is not started anew from it; otherwise the order is given without a number,
    // which starts a new request.
    std::unique_ptr<TFormXS_BHD> request(made.isEmpty() ? TFormXS_BHD::CreateFor(this, dm_, QString(), order)
                                                        : TFormXS_BHD::CreateFor(this, dm_, made, QString()));
    request->exec();
}

QString TFormXS_DHD::pickedSource(RefSource source, const QString& partner)
{
    if (!doc_->isOpen() || doc_->approved())
        return {};
    // The department is demanded before the picker opens, because the picker and the later filling
    // work with the stock department.
    if (WarnIfEmpty(this, doc_->headerValue(QStringLiteral("BMBM")).toString().trimmed(), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return {};
    }
    return PickReferenceDocument(this, RefPickRequest{StockDept, partner, source, SalesSourceColumns(), RefPickMode::Plain})
        .chosenId;
}

// The partner is passed empty, since the order's customer is not the partner of a purchase order;
// the sales order variant below does pass the customer. The context carries the price field,
// discount and order date used to price the copied lines.
void TFormXS_DHD::PopupMenu1_DHDClick()
{
    const QString id = pickedSource(RefSource::DHD, QString());
    if (id.isEmpty())
        return;
    OrderFillContext context{StockDept, PriceField, DocDiscount, doc_->headerValue(QStringLiteral("RQ")).toDate()};
    fillLines([&](int& row) { FillOrderFromPurchaseOrder(dm_, *doc_, id, row, context); });
}

void TFormXS_DHD::PopupMenu1_XDDClick()
{
    const QString id = pickedSource(RefSource::XDD, doc_->headerValue(QStringLiteral("DWBM")).toString().trimmed());
    if (id.isEmpty())
        return;
    fillLines([&](int& row) { FillOrderFromOrder(*doc_, id, row); });
}

void TFormXS_DHD::readOptions()
{
    TSalesDocumentForm::readOptions();
    // Without an ini file, or without the entry, the history pane is shown.
    CheckBox_XSJL->setChecked(!dm_.IniDefault || dm_.IniDefault->ReadBool(QStringLiteral("XDD"), QStringLiteral("XSJL"), true));
}

void TFormXS_DHD::writeOptions()
{
    TSalesDocumentForm::writeOptions();
    if (dm_.IniDefault)
        dm_.IniDefault->WriteBool(QStringLiteral("XDD"), QStringLiteral("XSJL"), CheckBox_XSJL->isChecked());
}


// ---- Settlement fields ----

void TFormXS_DHD::settlementMethodChosen(bool)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // MethodRow gives a negative row when the header's method code is not in the list; the
    // settlement line then stays as it was.
    const int m = MethodRow(methods(), doc_->headerValue(QStringLiteral("JSFSBM")).toString());
    if (m >= 0)
        FillOrderLine(doc_->side(0), methods(), m, doc_->currentId(), doc_->headerValue(QStringLiteral("YJS")));
}

void TFormXS_DHD::amountEntered(const QString& column, const QString& typed)
{
    if (column != QLatin1String("YJS"))
        return;
    // A refused text yields no value and leaves both header and settlement line unchanged. An
    // accepted one goes to the header first and then to the settlement line, so the two carry the
    // same prepayment.
    const auto v = SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("预收"), 2}, typed, QStringLiteral("预收"));
    if (!v)
        return;
    doc_->setHeaderValue(column, *v);
    OrderPrepaymentChanged(doc_->side(0), *v);
}

void TFormXS_DHD::documentDiscountChanged() { spreadDocumentDiscount(); }

}  // namespace sales
