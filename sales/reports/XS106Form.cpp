/*
 * Shows who bought one medicine, with a searchable medicine list at the left and the report frame
 * at the right of a splitter. Typing in the filter reads medicines_ again and refreshes its model,
 * and a double click runs the report for the current medicine. summarise reads the flow with the
 * batch text as it stands, then refills the batch box and empties it. After the first run, moving
 * to another result row refills it too.
 */
#include "XS106Form.h"

#include "MedicineFlow.h"

#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "report/ReportForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace sales {

namespace {
const QString kCaption = QStringLiteral("药品销售流向表");
}  // namespace

TFormXS106::TFormXS106(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormXS106"), kCaption,
                        {QString(), FilterReportOptions::Period::Range, false}),
      medicines_(dm.MainConnection)
{
    // The period starts on 1 January of the end date's year, replacing the start date set by the
    // base class.
    DateTimePicker1->setDate(QDate(DateTimePicker2->date().year(), 1, 1));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    ComboBox2->setMinimumWidth(120);
    frame->addBox(QStringLiteral("生产批号："), ComboBox2);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* filter = new QHBoxLayout;
    ComboBox_FilterItems = new QComboBox(left);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    Edit_FilterContent = new QLineEdit(left);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    filter->addWidget(new QLabel(QStringLiteral("过滤："), left));
    filter->addWidget(ComboBox_FilterItems);
    filter->addWidget(Edit_FilterContent);
    leftLayout->addLayout(filter);
    DBGridEh_Left = new DataGrid(left);
    DBGridEh_Left->setObjectName(QStringLiteral("DBGridEh_Left"));
    DBGridEh_Left->view()->setToolTip(QStringLiteral("双击查询"));
    DBGridEh_Left->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh_Left->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    leftLayout->addWidget(DBGridEh_Left);
    auto* split = new QSplitter(this);
    // The frame is taken out of the form's own layout first, because the splitter becomes its
    // parent and manages its size from here on.
    layout()->removeWidget(frame);
    split->addWidget(left);
    split->addWidget(frame);
    split->setStretchFactor(1, 1);
    layout()->addWidget(split);

    FillDrugSearchFields(ComboBox_FilterItems);
    // The search fields must be in the box by now, as the search reads its current text. The rows
    // are read before the model exists, which is why refreshing the model is left to the
    // textChanged handler and not done inside Edit_FilterContentChange.
    Edit_FilterContentChange();
    medicineModel_ = std::make_unique<RowSetModel>(medicines_);
    DBGridEh_Left->setModel(medicineModel_.get());
    static const std::pair<const char*, const char*> shown[] = {{"BM", "药品编码"}, {"MC", "药品名称"}, {"GG", "规格"},
                                                                {"JXMC", "剂型"}, {"SCCJ", "生产厂家(产地)"}, {"JLDW", "单位"}};
    // Every column is hidden first and shown again if its field is in the list above; the match
    // ignores case, so the spelling of the database's field names doesn't matter.
    for (GridColumn& c : DBGridEh_Left->columns()) {
        c.visible = false;
        for (const auto& [field, title] : shown)
            if (c.field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
                c.visible = true;
                c.title = QString::fromUtf8(title);
            }
    }
    DBGridEh_Left->applyColumns();
    // Clearing a filled edit fires textChanged, so the search for the newly chosen field runs
    // through the handler below.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] { Edit_FilterContent->clear(); });
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] {
        Edit_FilterContentChange();
        medicineModel_->refresh();
    });
    connect(DBGridEh_Left->view(), &QTableView::doubleClicked, this, [this] { Run(); });

    table().AddColumns(MedicineFlowColumns());
    DBGridEh1->setTitleSorting(true);
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 1;
    frame->printOptions.HeaderAlign = 0;
    frame->printOptions.Title = kCaption;
    frame->exportTitle = kCaption;
    finishCreation();
    frame->printOptions.PageHeader.clear();
    // A move in the result lists the medicine's batches again, the box empty (the result's model
    // stays the same from run to run).
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // Until a run has finished, row changes leave the batch box alone, so a batch typed for
        // the first run is kept.
        if (ran_)
            refillBatches();
    });
}

// Members are destroyed before the QWidget base deletes its children, so a grid left to the base
// would outlive its model. medicineModel_ is declared after medicines_ and so goes before the rows
// it refers to.
TFormXS106::~TFormXS106()
{
    // The list's grid goes before its model and rows.
    delete DBGridEh_Left;
}

void TFormXS106::Edit_FilterContentChange()
{
    SearchDrugs(dm_, medicines_, ComboBox_FilterItems->currentText(), Edit_FilterContent->text(), 0);
}

QString TFormXS106::currentMedicine() const
{
    const int row = DBGridEh_Left->view()->currentIndex().row();
    // Falls back to the first row when no valid row is current: with 3 rows, a current row of -1
    // gives 0 and a row of 2 stays 2. An empty list gives -1 and thus an empty code.
    const int at = row >= 0 && row < medicines_.count() ? row : (medicines_.count() > 0 ? 0 : -1);
    return at >= 0 ? medicines_.value(at, QStringLiteral("BM")).toString() : QString();
}

void TFormXS106::summarise(const report::ReportScope& scope)
{
    // The batch text is read here, before the refill below wipes the box.
    ReadMedicineFlow(dm_, scope.from, scope.to, currentMedicine(), ComboBox2->currentText(), table());
    ran_ = true;
    refillBatches();
}

void TFormXS106::refillBatches()
{
    // The batches are those of the medicine current in the left list, also when a move in the
    // result brought the call.
    FillDistinctValues(dm_.MainConnection, db::Name("XSD_MX"), db::Name("SCPH"), ComboBox2, false, db::Name("YPBM"),
                       currentMedicine());
    // Filling may leave an entry selected; both the selection and the edit text are reset, so that
    // the next run isn't narrowed to a batch nobody chose.
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setEditText(QString());
}

}  // namespace sales
