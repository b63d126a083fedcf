#include "XS_XSDForm.h"

#include "SalesApproval.h"
#include "SalesDeliveryPosting.h"
#include "SalesKinds.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "base/IniFile.h"
#include "net/ApiService.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QCheckBox>
#include <QLineEdit>

namespace sales {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

SalesHeader noteHeader()
{
    SalesHeader h;
    h.invoice = true;
    h.termColumn = QStringLiteral("SKQX");
    h.termLabel = QStringLiteral("收款期限");
    h.amounts = {{QStringLiteral("TJE"), QStringLiteral("调减")},
                 {QStringLiteral("YJS"), QStringLiteral("应收")},
                 {QStringLiteral("XJS"), QStringLiteral("本次现收")},
                 {QStringLiteral("SK"), QStringLiteral("收款")},
                 {QStringLiteral("ZL"), QStringLiteral("找零")}};
    h.section = QStringLiteral("XSD");
    return h;
}

}  // namespace

TFormXS_XSD::TFormXS_XSD(QWidget* owner, TFormDM& dm, bool asTab)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_XSD"), DeliveryNoteKind(), noteHeader(), asTab)
{
    build();
}

TFormXS_XSD::TFormXS_XSD(QWidget* owner, TFormDM& dm, const QString& reviewId)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_XSD"), DeliveryNoteKind(), noteHeader(), false, true)
{
    build();
    startReview(QStringLiteral("复核"), reviewId);
}

TFormXS_XSD* TFormXS_XSD::CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormXS_XSD(owner, dm, id);
}

TFormXS_XSD::~TFormXS_XSD() = default;

bool TFormXS_XSD::lastPriceChosen() const { return !CheckBox_DJ->isHidden() && CheckBox_DJ->isChecked(); }

void TFormXS_XSD::build()
{
    CheckBox_FL = addOption("CheckBox_FL", QStringLiteral("分类打印"));
    CheckBox_DJ = addOption("CheckBox_DJ", QStringLiteral("使用当前客户最近一次购买价格"));
    // The box reprices the lines: the header's customer entered again.
    connect(CheckBox_DJ, &QCheckBox::clicked, this, [this] {
        if (doc_->isOpen() && !doc_->approved())
            enterCustomer(doc_->headerValue(QStringLiteral("DWBM")).toString().trimmed(), false);
    });
    grid_->setTitleSorting(true);
    // New lines pass the outbound review unless quality control asks for a reviewer.
    doc_->kind().lineDefaults = [this](GoodsDocument& d, int row) {
        if (dm_.Settings.GspCheck)
            return;
        for (const char* c : {"BZQK", "ZLZK", "FHJL"})
            d.lines().setValue(row, QString::fromLatin1(c), QStringLiteral("合格"));
        const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
        d.lines().setValue(row, QStringLiteral("FHRQ"), QDateTime(today, QTime(0, 0)));
    };
    useDeliveryRules();
    start();
    auto missing = [this](const char* key) { return CheckOtherRight(dm_, nullptr, QString::fromLatin1(key)); };
    if (dm_.Settings.ALLOW_FKC)
        SetColumnsReadOnly(*grid_, QStringLiteral("SCRQ,YXQZ,CKBM"), false, Qt::blue);
    LowPriceRefused = missing("CanLowPrice");
    rules().options.mayBelowCost = !LowPriceRefused;
    applyPriceRight(CheckBox_DJ);
    if (missing("JETJ")) {
        lockControl(amountBox(QStringLiteral("TJE")));
        lockControl(amountBox(QStringLiteral("YJS")));
    }
    readOptions();
    refreshControls();
}

void TFormXS_XSD::useDeliveryRules()
{
    SalesDeliveryRules rules = MakeSalesDeliveryRules(dm_.Settings);
    rules.sessionDate = dm_.SessionDate;
    rules.stockDepartment = [this] { return StockDept; };
    rules.refresh = [this](GoodsDocument& doc, bool approve) {
        customerLoaded();
        refreshControls();
        if (approve && customer_->member)
            NotifyMember(dm_.MainConnection, doc.header(), dm_.Settings.SMS_msgXf, CardNumber);
    };
    rules.syncStore = [this](GoodsDocument& doc) {
        SyncStoreProducts(this, doc.lines(), StockDept.isEmpty() ? text(doc.headerValue(QStringLiteral("BMBM"))) : StockDept);
    };
    doc_->kind().approvalCheck = [this](GoodsDocument& doc, QWidget* owner) {
        return MemberCardAccepted(dm_.MainConnection, text(doc.headerValue(QStringLiteral("DWBM"))),
                                  doc.headerValue(QStringLiteral("CZJE")).toDouble(), CardNumber, dm_.SessionDate, owner);
    };
    UseSalesDeliveryRules(doc_->kind(), std::move(rules));
}

void TFormXS_XSD::btOKClick()
{
    useDeliveryRules();
    TSalesDocumentForm::btOKClick();
}

void TFormXS_XSD::btNotOKClick()
{
    useDeliveryRules();
    TSalesDocumentForm::btNotOKClick();
}

void TFormXS_XSD::readOptions()
{
    TSalesDocumentForm::readOptions();
    if (!dm_.IniDefault)
        return;
    CheckBox_FL->setChecked(dm_.IniDefault->ReadBool(QStringLiteral("XSD"), QStringLiteral("FL"), false));
    AutoPrescription = dm_.IniDefault->ReadBool(QStringLiteral("GSP"), QStringLiteral("GenerateCFD_HT"), false);
    if (!CheckBox_DJ->isHidden())
        CheckBox_DJ->setChecked(dm_.IniDefault->ReadBool(QStringLiteral("XSD"), QStringLiteral("DJ"), false));
}

void TFormXS_XSD::writeOptions()
{
    TSalesDocumentForm::writeOptions();
    if (!dm_.IniDefault)
        return;
    dm_.IniDefault->WriteBool(QStringLiteral("XSD"), QStringLiteral("DJ"), CheckBox_DJ->isChecked());
    dm_.IniDefault->WriteBool(QStringLiteral("XSD"), QStringLiteral("FL"), CheckBox_FL->isChecked());
}


}  // namespace sales
