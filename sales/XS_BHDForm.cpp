/*
 * Edits a replenishment request, either on its own or made for a sales order, and wraps the form
 * in a dialog. A new request gets its department and operator in documentLoaded, and the first one
 * of a form opened for an order also takes that order's lines. Lines also come from the generator
 * dialog. After either source the same steps follow: the line view is reset, a line is made
 * current and the totals are calculated. CreateFor joins form and dialog and enters the number as
 * if the user had typed it.
 */
#include "XS_BHDForm.h"

#include "SalesFill.h"
#include "ReplenishmentProposal.h"
#include "SalesKinds.h"
#include "XS_BHDGenerateForm.h"

#include "session/DMForm.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "base/IniFile.h"
#include "docs/Numbering.h"
#include "lists/Pickers.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sales {

namespace {

// The request has no customer, sale type or settlement method, so those header parts are turned
// off. The section has the same name as the settings section used by readOptions and writeOptions.
SalesHeader requestHeader()
{
    SalesHeader h;
    h.customer = false;
    h.saleType = false;
    h.settlementMethod = false;
    h.section = QStringLiteral("BHD");
    return h;
}

}  // namespace

// start() is called here and not left to the base constructor: while a base constructor runs,
// virtual calls do not reach this class's overrides. The two boxes, the button and the order's
// department have to be in place before it.
TReplenishmentForm::TReplenishmentForm(QWidget* owner, TFormDM& dm, const QString& salesOrderId)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_BHD"), ReplenishmentKind(), requestHeader(), false),
      SalesOrderId(salesOrderId)
{
    CheckBox_KCSL = addOption("CheckBox_KCSL", QStringLiteral("库存数量从总店取值"));
    CheckBox_CGJL = addOption("CheckBox_CGJL", QStringLiteral("显示历史采购记录"));
    btGenerate = new QPushButton(QStringLiteral("生成[&G]"));
    btGenerate->setObjectName(QStringLiteral("btGenerate"));
    bottom_->addWidget(btGenerate);
    connect(btGenerate, &QPushButton::clicked, this, &TReplenishmentForm::btGenerateClick);
    // Read once and kept, because documentLoaded needs it for the header and again when the
    // order's lines are filled in.
    if (!SalesOrderId.isEmpty())
        SalesOrderDept = GetFieldValue(dm.MainConnection, QStringLiteral("XDD_ZB"), QStringLiteral("BMBM"),
                                       QStringLiteral("ID"), SalesOrderId);
    start();
    readOptions();
    // The medicine's ten latest stock-in lines from any supplier, approved or not.
    addHistoryPane(CheckBox_CGJL,
                   {{"RQ", "日期"}, {"ID", "单号"}, {"DWMC", "供货商"}, {"SL", "数量"}, {"DJ", "单价", true},
                    {"JE", "金额", true}, {"SE", "税额"}, {"HJ", "价税合计"}, {"JBRMC", "入库人"}, {"BZ", "备注"}},
                   [this](RowSet& rows, const QString& medicine) {
                       rows.Open(QStringLiteral("select Z.RQ, Z.ID, Z.DWMC, M.SL, M.DJ, M.JE, M.SE, M.HJ, Z.JBRMC, Z.BZ "
                                                "from RKD_ZB Z join RKD_MX M on Z.ID=M.ID where M.YPBM=:yp order by Z.RQ desc") +
                                     dm_.MainConnection.dialect().limit(10),
                                 {{QStringLiteral("yp"), medicine}});
                   });
    refreshControls();
}

TReplenishmentForm::~TReplenishmentForm() = default;

bool TReplenishmentForm::stockFromHeadOffice() const { return CheckBox_KCSL->isChecked(); }

// For a form opened for order A, the first new request gets A's department, ID_XDD = A and its
// lines; the next new one gets the operator's department and no order. Loading a saved request
// does not use this up, so a new one made after it is still the order's.
void TReplenishmentForm::documentLoaded(GoodsDocument::LoadResult result)
{
    // Only the first new request is the order's: 新增 afterwards makes a request of its own.
    const bool forOrder = result == GoodsDocument::LoadResult::Created && !SalesOrderId.isEmpty() && !FilledFromOrder;
    if (result == GoodsDocument::LoadResult::Created) {
        // Calculation is off while the header is filled, and the former value is put back instead
        // of a plain true, so a caller that had switched it off finds it off.
        const bool calc = doc_->calcEnabled;
        doc_->calcEnabled = false;
        const QString dept = forOrder ? SalesOrderDept : dm_.OperatorDept;
        doc_->setHeaderValue(QStringLiteral("BMBM"), dept);
        const QString name = dept.isEmpty() ? QString() : GetNameByCode(dm_.MainConnection, QStringLiteral("BM_BM"), dept);
        // An unknown or empty department gives no name, and BMMC is then left as it was.
        if (!name.isEmpty())
            doc_->setHeaderValue(QStringLiteral("BMMC"), name);
        if (forOrder)
            doc_->setHeaderValue(QStringLiteral("ID_XDD"), SalesOrderId);
        doc_->setHeaderValue(QStringLiteral("JBRBM"), dm_.OperatorCode);
        doc_->setHeaderValue(QStringLiteral("JBRMC"), dm_.OperatorName);
        doc_->calcEnabled = calc;
    }
    // The base class runs after the header values are in and before the order's lines are added.
    TSalesDocumentForm::documentLoaded(result);
    // The request is dated by the business day.
    if (result == GoodsDocument::LoadResult::Created)
        DateRQ->setDate(dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate());
    if (forOrder) {
        // Set before the filling, so a load that happened during it could not fill the lines a
        // second time.
        FilledFromOrder = true;
        FillReplenishmentFromOrder(*doc_, SalesOrderId, SalesOrderDept);
        // The lines were added directly to the document, so the view is reset before a line is
        // made current; the totals come last, when all lines are there.
        linesReset();
        if (doc_->lines().count() > 0)
            setCurrentLine(0);
        CalcTotal();
    }
}

void TReplenishmentForm::refreshControls()
{
    TSalesDocumentForm::refreshControls();
    // The pointer is tested because a refresh may come before the constructor has made the button.
    // The button needs an open, unapproved request outside review mode.
    if (btGenerate)
        btGenerate->setEnabled(doc_->isOpen() && !doc_->approved() && !ReviewMode);
}

void TReplenishmentForm::btGenerateClick()
{
    // Tested again here, as this method can also be called without the button.
    if (!doc_->isOpen() || doc_->approved())
        return;
    TFormXS_BHDGenerate generator(this, dm_, StockDept);
    if (generator.exec() != QDialog::Accepted)
        return;
    // The old count is the index of the first added line: with 3 lines (0 to 2) it is 3, and that
    // line becomes current. It must be taken before the lines are appended.
    const int first = doc_->lines().count();
    // An accepted but empty proposal ends here, with the current line and the totals untouched.
    if (AppendProposalLines(*doc_, generator.proposal()) == 0)
        return;
    linesReset();
    setCurrentLine(first);
    CalcTotal();
}

// Without a settings file both boxes keep their state. The section and key names must stay equal
// to those in writeOptions, or a saved choice is not found again.
void TReplenishmentForm::readOptions()
{
    if (!dm_.IniDefault)
        return;
    CheckBox_KCSL->setChecked(dm_.IniDefault->ReadBool(QStringLiteral("BHD"), QStringLiteral("KCSL"), false));
    CheckBox_CGJL->setChecked(dm_.IniDefault->ReadBool(QStringLiteral("BHD"), QStringLiteral("CGJL"), false));
}

void TReplenishmentForm::writeOptions()
{
    if (!dm_.IniDefault)
        return;
    dm_.IniDefault->WriteBool(QStringLiteral("BHD"), QStringLiteral("KCSL"), CheckBox_KCSL->isChecked());
    dm_.IniDefault->WriteBool(QStringLiteral("BHD"), QStringLiteral("CGJL"), CheckBox_CGJL->isChecked());
}

TFormXS_BHD::TFormXS_BHD(QWidget* owner, TReplenishmentForm* form)
    : TGoodsDocumentDialog(owner, form, QSize(1000, 640)), form_(form)
{
}

TFormXS_BHD* TFormXS_BHD::CreateFor(QWidget* owner, TFormDM& dm, const QString& id, const QString& salesOrderId)
{
    // The form is made without a parent and handed to the dialog, which keeps it in form_ as well.
    auto* d = new TFormXS_BHD(owner, new TReplenishmentForm(nullptr, dm, salesOrderId));
    QString number = id.trimmed();
    // Only offered: the request's number is drawn at its first save.
    if (number.isEmpty() && !salesOrderId.trimmed().isEmpty())
        number = d->form_->document().OfferNumber();
    // Setting the text in code does not count as leaving the box, so its exit handler is called by
    // hand. A given number such as " 12 " is entered as "12"; with neither number nor order this
    // step is skipped.
    if (!number.isEmpty()) {
        d->form_->Edit_ID->setText(number);
        d->form_->Edit_IDExit();
    }
    return d;
}

TFormXS_BHD::~TFormXS_BHD() = default;

// Asked from the document each time, because a new request may get its final number only when it
// is saved.
QString TFormXS_BHD::currentId() const { return form_->document().currentId(); }


}  // namespace sales
