/*
 * Offers a dialog with a date range, a preset box and three action buttons, and hands the chosen
 * dates to the insurance module that is running when a button is clicked. The constructor builds
 * the controls and connects them; the module itself is not kept, so the upload and reconciliation
 * handlers fetch it through module() and do nothing when that gives null. Picking a preset only
 * rewrites the two date boxes, which the handlers read at the click. The function at the end makes
 * the window available by name.
 */
#include "YB_Wonders_JxcForm.h"

#include "YB_WondersForm.h"

#include "base/DateHelpers.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kVendor = QStringLiteral("万达");

QPushButton* button(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Inside a QDialog a push button is an auto-default one unless told otherwise, and Enter would
    // then click it; here Enter is wanted for moving between controls.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFormYB_Wonders_Jxc::TFormYB_Wonders_Jxc(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm)
{
    setObjectName(QStringLiteral("FormYB_Wonders_Jxc"));
    setWindowTitle(QStringLiteral("数据上报对账"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    // The session's date goes before the PC clock, which serves only when no valid session date is
    // set.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
    period->addWidget(DateTimePicker1);
    period->addWidget(new QLabel(QStringLiteral("至"), this));
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    period->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    period->addWidget(ComboBox_sd);
    layout->addLayout(period);

    auto* actions = new QVBoxLayout;
    BtPurchaseUpload = button(this, QStringLiteral("药品进药明细记录上传"), "BtPurchaseUpload");
    BtSalesUpload = button(this, QStringLiteral("药房发药明细记录上传"), "BtSalesUpload");
    Button1 = button(this, QStringLiteral("日终对账"), "Button1");
    for (QPushButton* b : {BtPurchaseUpload, BtSalesUpload, Button1})
        actions->addWidget(b);
    layout->addLayout(actions);

    // activated fires on the user's pick even if the entry is unchanged, so choosing the same
    // preset again restores its dates after a manual edit.
    connect(ComboBox_sd, &QComboBox::activated, this, &TFormYB_Wonders_Jxc::ComboBox_sdChange);
    connect(BtPurchaseUpload, &QPushButton::clicked, this, &TFormYB_Wonders_Jxc::BtPurchaseUploadClick);
    connect(BtSalesUpload, &QPushButton::clicked, this, &TFormYB_Wonders_Jxc::BtSalesUploadClick);
    connect(Button1, &QPushButton::clicked, this, &TFormYB_Wonders_Jxc::Button1Click);
    DateTimePicker1->setFocus();
}

TFormYB_Wonders_Jxc::~TFormYB_Wonders_Jxc() = default;

TFormYB_Wonders* TFormYB_Wonders_Jxc::module()
{
    // The cast also gives null for another vendor's module, so that case is handled like having no
    // module.
    auto* m = dynamic_cast<TFormYB_Wonders*>(dm_.Insurance());
    return insurance::RequireRunning(this, kVendor, m) ? m : nullptr;
}

void TFormYB_Wonders_Jxc::ComboBox_sdChange()
{
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

void TFormYB_Wonders_Jxc::BtPurchaseUploadClick()
{
    if (TFormYB_Wonders* m = module())
        m->UploadPurchases(this, DateTimePicker1->date(), DateTimePicker2->date());
}

void TFormYB_Wonders_Jxc::BtSalesUploadClick()
{
    if (TFormYB_Wonders* m = module())
        m->UploadSales(this, DateTimePicker1->date(), DateTimePicker2->date());
}

void TFormYB_Wonders_Jxc::Button1Click()
{
    if (TFormYB_Wonders* m = module())
        m->ReconcileDay(this, DateTimePicker1->date());
}

void TFormYB_Wonders_Jxc::keyPressEvent(QKeyEvent* event)
{
    // A key the helper has used stops here; others, such as Escape, keep their usual QDialog
    // effect.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

void TFormYB_Wonders_Jxc::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Opened without an owner, it still comes up over the middle of the main window.
    if (!parentWidget() && dm_.MainForm) {
        // For a main window of 1000 x 800 at (100, 50) the centre is (599, 449), so a dialog of
        // 400 x 200 moves to (399, 349).
        const QRect r = dm_.MainForm->geometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
}

void RegisterWondersJxcWindow()
{
    WindowRegistry::Register(QStringLiteral("TFormYB_Wonders_Jxc"), [](QWidget* owner, const QStringList&) -> QWidget* {
        // FormDM is dereferenced when the window is opened, not when it is registered.
        return new TFormYB_Wonders_Jxc(owner, *FormDM);
    });
}
