/*
 * Builds a report of slow-selling medicines by packing the filter boxes into a SlowMoverFilters
 * and handing the resulting query to the frame as a paged view. Run is overridden for this, so
 * summarise stays empty and table() is not filled there. Whether a paged result exists, which
 * ran() tells, decides if printing, exporting and the double click on a row do anything. The
 * supplier can be typed or picked, and both ways end with a code in the edit and a name in the
 * label. The sales threshold is loaded from the ini file at opening and written back at closing.
 */
#include "XS105Form.h"

#include "SlowMovers.h"

#include "base/IniFile.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "report/ReportForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace sales {

namespace {
const QString kCaption = QStringLiteral("滞销药品明细表");
const QString kPublic = QStringLiteral("Public");
const QString kThreshold = QStringLiteral("Unsalable_Alert_Qunatity");
}  // namespace

TFormXS105::TFormXS105(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormXS105"), kCaption,
                        {QString(), FilterReportOptions::Period::Range, true, QStringLiteral("部    门：")}),
      categories_(dm.MainConnection)
{
    DBLookupComboboxEh_LB = new QComboBox(this);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"), QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_LB, categories_, QStringLiteral("BM"), QStringLiteral("MC"));
    // findData gives -1 when no entry carries "%"; max turns that into 0, so the first entry is
    // chosen instead of leaving the box blank.
    DBLookupComboboxEh_LB->setCurrentIndex(std::max(0, DBLookupComboboxEh_LB->findData(QStringLiteral("%"))));
    frame->addBox(QStringLiteral("药品类别："), DBLookupComboboxEh_LB);
    ComboBox_YXFL = new QComboBox(this);
    ComboBox_YXFL->setObjectName(QStringLiteral("ComboBox_YXFL"));
    FillClassComboForFilter(dm, ComboBox_YXFL, QStringLiteral("药品营销分类"));
    ComboBox_YXFL->setCurrentIndex(0);
    frame->addBox(QStringLiteral("营销分类："), ComboBox_YXFL);

    Edit_WLDW = new QLineEdit(this);
    Edit_WLDW->setObjectName(QStringLiteral("Edit_WLDW"));
    btWLDW = new QPushButton(QStringLiteral("..."), this);
    btWLDW->setObjectName(QStringLiteral("btWLDW"));
    btWLDW->setAutoDefault(false);
    btWLDW->setFixedWidth(24);
    stWLDW = new QLabel(this);
    stWLDW->setObjectName(QStringLiteral("stWLDW"));
    stWLDW->setFrameShape(QFrame::Panel);
    stWLDW->setFrameShadow(QFrame::Sunken);
    stWLDW->setMinimumWidth(160);
    frame->addBox(QStringLiteral("供 货 商："), Edit_WLDW);
    frame->boxes->addWidget(btWLDW);
    frame->boxes->addWidget(stWLDW);
    // Any change of the code blanks the name, so the label can't show the name of an earlier
    // supplier. Code that sets both must therefore set the edit first and the label second.
    connect(Edit_WLDW, &QLineEdit::textChanged, stWLDW, &QLabel::clear);
    callOnEveryExit(Edit_WLDW, [this] { Edit_WLDWExit(); });
    connect(btWLDW, &QPushButton::clicked, this, [this] { btWLDWClick(); });

    Edit_XL = new QLineEdit(QStringLiteral("0"), this);
    Edit_XL->setObjectName(QStringLiteral("Edit_XL"));
    Edit_XL->setMaximumWidth(80);
    frame->addBox(QStringLiteral("销量小于："), Edit_XL);
    if (dm.IniDefault)
        Edit_XL->setText(dm.IniDefault->ReadString(kPublic, kThreshold, QStringLiteral("0")));

    table().AddColumns(SlowMoverColumns(dm.Settings.QtyDecimals));
    // Print and export only once the query has run.
    disconnect(tbPrint, nullptr, this, nullptr);
    // The base class's connections to this form are dropped before the new ones are made;
    // otherwise one click would run the ungated handler as well as the one below.
    disconnect(tbDC, nullptr, this, nullptr);
    connect(tbPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    connect(tbDC, &QPushButton::clicked, this, [this] { tbDCClick(); });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (ran() && index.row() >= 0 && index.row() < table().count())
            ShowDrugPicture(this, table().value(index.row(), QStringLiteral("BM")).toString(), QString());
    });
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 1;
    frame->printOptions.HeaderAlign = 0;
    frame->printOptions.Title = kCaption;
    frame->exportTitle = kCaption;
    finishCreation();
}

void TFormXS105::Edit_WLDWExit()
{
    // An empty edit means no supplier filter, so nothing is looked up and no message can appear.
    const QString text = Edit_WLDW->text();
    if (text.isEmpty())
        return;
    QString code, name;
    FindPartnerByText(dm_, this, text, QStringLiteral("无符合条件的供货商！"), code, name);
    // This order matters: setText on the edit fires textChanged, which clears the label, so a name
    // written first would be lost.
    Edit_WLDW->setText(code);
    stWLDW->setText(name);
}

void TFormXS105::btWLDWClick()
{
    QString code, name;
    // A cancelled pick leaves the edit and the label as they were.
    if (!PickPartner(code, name, QStringLiteral("GHS")))
        return;
    Edit_WLDW->setText(code.trimmed());
    stWLDW->setText(name.trimmed());
}

void TFormXS105::Run()
{
    Operation op(this, kOperationFailed);
    WaitCursor wait;
    SlowMoverFilters f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    // The day bounds are spelled out as text for the page header, from 00:00:00 to 23:59:59, so a
    // range of one day reads as that whole day. The query gets the plain dates in f.
    FDateFrom = f.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    FDateTo = f.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    f.department = departmentCode();
    const QString category = DBLookupComboboxEh_LB->currentData().toString();
    f.category = category.isEmpty() ? QStringLiteral("%") : category;
    // Entry 0 stands for no choice and leaves marketingClass at its default; from entry 1 on, the
    // text itself is the filter.
    if (ComboBox_YXFL->currentIndex() > 0)
        f.marketingClass = ComboBox_YXFL->currentText();
    f.supplier = Edit_WLDW->text();
    // A text that is no number is replaced in the edit too, so the user sees the 0 that the query
    // works with.
    if (!IsNumber(Edit_XL->text()))
        Edit_XL->setText(QStringLiteral("0"));
    f.threshold = Edit_XL->text().toDouble();
    frame->printOptions.PageHeader = QStringLiteral("日期范围:") + FDateFrom + QStringLiteral("至") + FDateTo;
    frame->showPaged(SlowMoversQuery(dm_, f));
}

void TFormXS105::tbPrintClick()
{
    // Without a result the click is ignored silently; the qualified call then reaches the base
    // handler that this method hides.
    if (ran())
        TFilterReportForm::tbPrintClick();
}

void TFormXS105::tbDCClick()
{
    if (ran())
        TFilterReportForm::tbDCClick();
}

void TFormXS105::closeEvent(QCloseEvent* event)
{
    // As typed, a text that is no number too: the reminder reads it the same way.
    if (dm_.IniDefault)
        dm_.IniDefault->WriteString(kPublic, kThreshold, Edit_XL->text());
    TFilterReportForm::closeEvent(event);
}

}  // namespace sales
