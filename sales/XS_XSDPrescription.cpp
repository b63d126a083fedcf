// The delivery note's 处方[&I]: on an approved note the linked prescription is shown; otherwise a
// prescription of the customer is chosen, its buyer registered for an ephedrine-class medicine
// and held to the class's daily cap, the note linked to it and its medicines put in place of the
// note's prescription-class lines.
// The lines without a window are SalesFill's (FillFromPrescription); nothing is saved.
#include "XS_XSDForm.h"

#include "PrescriptionRules.h"
#include "SalesFill.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>

namespace sales {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

bool TFormXS_XSD::registerPrescriptionBuyer(const QString& notice)
{
    // Without its registration window the medicine is not sold, and the clerk is told why.
    if (!WindowRegistry::Require(QStringLiteral("TFormXS_InputSFZH"), QStringLiteral("购药人实名登记"), this))
        return false;
    std::unique_ptr<QWidget> w(WindowRegistry::Create(QStringLiteral("TFormXS_InputSFZH"), this,
                                                      {text(doc_->headerValue(QStringLiteral("DWBM"))), QStringLiteral("1"), notice}));
    auto* d = qobject_cast<QDialog*>(w.get());
    if (!d || d->exec() != QDialog::Accepted)
        return false;
    // The buyer's name, number and phone go into the header at once and stay however the action
    // ends; the prescription brings the address.
    for (const char* c : {"DWMC", "SFZH", "LXDH"})
        doc_->setHeaderValue(QString::fromLatin1(c), d->property(c).toString().trimmed());
    showHeader();
    return true;
}

void TFormXS_XSD::tbCFClick()
{
    if (!doc_->isOpen())
        return;
    RowSet pairs(dm_.MainConnection);
    LoadIncompatiblePairs(dm_.MainConnection, pairs);
    if (doc_->approved()) {
        // The linked prescription (none: the window starts a new one).
        const QString window = PrescriptionWindowClass(dm_);
        if (!Pickers::Require(window, QStringLiteral("处方单"), this))
            return;
        Pickers::Request request;
        request.args = {{QStringLiteral("MemberCode"), QString()}, {QStringLiteral("ID"), PrescriptionId}, {QStringLiteral("Mode"), 0}};
        request.rows = &pairs;
        Pickers::Run(window, request);
        return;
    }
    writeHeader();
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    if (!Pickers::Require(QStringLiteral("TFormXS_CF_Choice"), QStringLiteral("处方选择"), this))
        return;
    PrescriptionChoice choice;
    // Closed without a choice: the note keeps its link and uplift.
    if (!ChoosePrescription(&pairs, text(doc_->headerValue(QStringLiteral("DWBM"))), choice) || choice.ChosenID.isEmpty())
        return;

    db::Connection& c = dm_.MainConnection;
    const QList<PrescriptionLine> items = ReadPrescriptionLines(c, choice.ChosenID);
    // The buyer is the prescription's; one without an identity number registers (not the note's
    // earlier buyer: the prescription may be someone else's).
    QString idNumber = choice.ChosenIdNumber.trimmed();
    QString name = choice.ChosenName, phone = choice.ChosenPhone;
    // The daily cap before anything of the note changes. The quantities per dose of the class add
    // up over the prescription, on top of the class's lines the note keeps.
    FixedSum held(6);
    for (int r = 0; r < doc_->lines().count(); ++r)
        if (KeptOnImport(text(doc_->lines().value(r, QStringLiteral("YPLX")))) &&
            IsEphedrineClass(text(doc_->lines().value(r, QStringLiteral("TSFL")))))
            held.add(doc_->lines().value(r, QStringLiteral("SL")).toDouble());
    for (const PrescriptionLine& item : items) {
        if (!IsEphedrineClass(text(item.medicine.value(QStringLiteral("TSFL")))))
            continue;
        const QString medicine = text(item.line.value(QStringLiteral("YPMC")));
        const QString unit = text(item.line.value(QStringLiteral("JLDW")));
        if (idNumber.isEmpty()) {
            if (!registerPrescriptionBuyer(EphedrineRegistrationNotice(medicine, unit)))
                return;
            idNumber = text(doc_->headerValue(QStringLiteral("SFZH")));
            name = text(doc_->headerValue(QStringLiteral("DWMC")));
            phone = text(doc_->headerValue(QStringLiteral("LXDH")));
        }
        const double today = idNumber.isEmpty() ? 0 : EphedrineBoughtToday(c, idNumber, doc_->currentId());
        held.add(item.line.value(QStringLiteral("ZL")).toDouble());
        if (const QString refusal = EphedrineLimitMessage(medicine, unit, held.value(), today); !refusal.isEmpty()) {
            MsgBox(this, refusal, QStringLiteral("提示："), mb::IconWarning);
            return;
        }
    }

    // Linked only now: a cancelled registration or a refusal leaves link and uplift as they were.
    PrescriptionId = choice.ChosenID;
    PrescriptionBL = choice.ChosenBL;
    doc_->setHeaderValue(QStringLiteral("DWMC"), name);
    doc_->setHeaderValue(QStringLiteral("LXDZ"), choice.ChosenAddress);
    doc_->setHeaderValue(QStringLiteral("LXDH"), phone);
    doc_->setHeaderValue(QStringLiteral("SFZH"), idNumber);
    doc_->setHeaderValue(QStringLiteral("ID_CFD"), PrescriptionId);
    showHeader();

    // The prescription's medicines stand in for the note's prescription-class lines; the
    // non-prescription ones (a type with "非") stay.
    doc_->calcEnabled = false;
    RowSet& lines = doc_->lines();
    for (int r = lines.count() - 1; r >= 0; --r) {
        if (KeptOnImport(text(lines.value(r, QStringLiteral("YPLX")))))
            continue;
        lineRemoving(r);
        doc_->RemoveLine(r, this);
    }
    removedLine_.clear();
    doc_->calcEnabled = true;
    linesReset();

    PrescriptionFillContext context;
    context.stockDept = StockDept;
    context.deptWarehouse = DefaultWarehouse;
    context.deptWarehouseName = DefaultWarehouseName;
    context.doses = Doses;
    context.documentDiscount = DocDiscount;
    context.priceColumn = PriceField;
    context.date = DateRQ->date();
    context.lastPrice = lastPriceChosen();
    context.customer = text(doc_->headerValue(QStringLiteral("DWBM")));
    context.uplift = PrescriptionBL;
    context.owner = this;
    fillLines([&](int& row) { FillFromPrescription(dm_, *doc_, items, row, context); });
}

}  // namespace sales
