#include "XS_THDForm.h"

#include "SalesKinds.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "base/IniFile.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QLineEdit>

namespace sales {

namespace {

SalesHeader returnHeader()
{
    SalesHeader h;
    h.invoice = true;
    h.termColumn = QStringLiteral("FKQX");
    h.termLabel = QStringLiteral("付款期限");
    h.amounts = {{QStringLiteral("TJE"), QStringLiteral("调减")},
                 {QStringLiteral("YJS"), QStringLiteral("应付")},
                 {QStringLiteral("XJS"), QStringLiteral("本次现付")}};
    h.section = QStringLiteral("XTD");
    return h;
}

}  // namespace

TFormXS_THD::TFormXS_THD(QWidget* owner, TFormDM& dm, bool asTab)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_THD"), SalesReturnKind(), returnHeader(), asTab)
{
    build();
}

TFormXS_THD::TFormXS_THD(QWidget* owner, TFormDM& dm, const QString& reviewId)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_THD"), SalesReturnKind(), returnHeader(), false, true)
{
    build();
    startReview(QStringLiteral("验收"), reviewId);
}

TFormXS_THD* TFormXS_THD::CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormXS_THD(owner, dm, id);
}

TFormXS_THD::~TFormXS_THD() = default;

bool TFormXS_THD::lastPriceChosen() const { return !CheckBox_DJ->isHidden() && CheckBox_DJ->isChecked(); }

void TFormXS_THD::build()
{
    CheckBox_DJ = addOption("CheckBox_DJ", QStringLiteral("使用当前客户最近一次购买价格"));
    // The box reprices the lines: the header's customer entered again.
    connect(CheckBox_DJ, &QCheckBox::clicked, this, [this] {
        if (doc_->isOpen() && !doc_->approved())
            enterCustomer(doc_->headerValue(QStringLiteral("DWBM")).toString().trimmed(), false);
    });
    // Returned goods pass the acceptance unless quality control asks for an acceptor.
    doc_->kind().lineDefaults = [this](GoodsDocument& d, int row) {
        if (dm_.Settings.GspCheck)
            return;
        for (const char* c : {"BZQK", "ZLZK", "YSJL"})
            d.lines().setValue(row, QString::fromLatin1(c), QStringLiteral("合格"));
        const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
        d.lines().setValue(row, QStringLiteral("YSRQ"), QDateTime(today, QTime(0, 0)));
    };
    start();
    auto missing = [this](const char* key) { return CheckOtherRight(dm_, nullptr, QString::fromLatin1(key)); };
    applyPriceRight(CheckBox_DJ);
    if (missing("JETJ"))
        lockControl(amountBox(QStringLiteral("TJE")));
    readOptions();
    refreshControls();
}

void TFormXS_THD::readOptions()
{
    TSalesDocumentForm::readOptions();
    if (dm_.IniDefault && !CheckBox_DJ->isHidden())
        CheckBox_DJ->setChecked(dm_.IniDefault->ReadBool(QStringLiteral("XTD"), QStringLiteral("DJ"), false));
}

void TFormXS_THD::writeOptions()
{
    TSalesDocumentForm::writeOptions();
    if (dm_.IniDefault)
        dm_.IniDefault->WriteBool(QStringLiteral("XTD"), QStringLiteral("DJ"), CheckBox_DJ->isChecked());
}



}  // namespace sales
