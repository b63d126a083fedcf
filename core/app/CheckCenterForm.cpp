/*
 * Shows the approval list of one bill kind for a date range and a department, and opens the
 * selected bill in its review window. btRetrieveClick reads the rows and passes them to showRows,
 * which puts a new model on the grid and arranges the columns as the kind prescribes. btCheckClick
 * opens the review, and the end of that window triggers another read. rows_ holds the data, model_
 * presents it to the grid, and kind_ must be known before either is used.
 */
#include "app/CheckCenterForm.h"

#include "base/DateHelpers.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/ApprovalList.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Fields that showRows gives two decimals, matched without regard to case.
const char* const kAmountFields[] = {"ZJE", "ZSE", "ZHJ", "TJE", "YJS", "XJS", "EJS", "WJS", "ZZK", "ZCB", "ZML"};

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

// The class cannot be derived from the code: "THD" opens TFormCG_THD, but "XTD" opens TFormXS_THD.
// A code that is not in the table gives an empty name.
QString TFormCheckCenter::ReviewClassOf(const QString& billKind)
{
    static const QMap<QString, QString> classes{
        {QStringLiteral("DHD"), QStringLiteral("TFormCG_DHD")}, {QStringLiteral("THD"), QStringLiteral("TFormCG_THD")},
        {QStringLiteral("XDD"), QStringLiteral("TFormXS_DHD")}, {QStringLiteral("XSD"), QStringLiteral("TFormXS_XSD")},
        {QStringLiteral("DBD"), QStringLiteral("TFormKC_DBD")}, {QStringLiteral("XTD"), QStringLiteral("TFormXS_THD")},
    };
    return classes.value(billKind);
}

TFormCheckCenter::TFormCheckCenter(QWidget* owner, TFormDM& dm, const QString& billKind, const QString& title,
                                   const QString& actionCaption)
    : TChildForm(owner, QStringLiteral("FormCheckCenter"), title), BillKind(billKind), dm_(dm),
      kind_(ApprovalListKindOf(billKind)), depts_(std::make_unique<RowSet>(dm.MainConnection)),
      rows_(std::make_unique<RowSet>(dm.MainConnection))
{
    // Without a valid session date the computer's date is used. The range starts on 1 January of
    // that year and ends on that day.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* p = new QHBoxLayout(panel);
    p->addWidget(new QLabel(QStringLiteral("日期范围："), panel));
    DateTimePicker1 = DateHelpers::NewDateBox(panel, "DateTimePicker1", QDate(today.year(), 1, 1));
    p->addWidget(DateTimePicker1);
    p->addWidget(new QLabel(QStringLiteral("至"), panel));
    DateTimePicker2 = DateHelpers::NewDateBox(panel, "DateTimePicker2", today);
    p->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(panel);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    p->addWidget(ComboBox_sd);
    p->addWidget(new QLabel(QStringLiteral("部门："), panel));
    DBLookupComboboxEh_BM = new QComboBox(panel);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setMaxVisibleItems(20);
    p->addWidget(DBLookupComboboxEh_BM, 1);
    btRetrieve = button(panel, "btRetrieve", QStringLiteral("汇总[&S]"));
    btCheck = button(panel, "btCheck", actionCaption);
    btExit = button(panel, "btExit", QStringLiteral("退出[&E]"));
    p->addWidget(btRetrieve);
    p->addWidget(btCheck);
    p->addWidget(btExit);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(DBGridEh1, 1);

    // Enabled departments the operator may see, clinic sections included; "全部" first and chosen.
    LoadDepartmentLookup(dm_, *depts_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, *depts_, QStringLiteral("BM"), QStringLiteral("MC"));
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(QStringLiteral("%")));

    // Connected after the presets were filled in, because adding the first entry changes the
    // current index and would overwrite the default range set above.
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormCheckCenter::ComboBox_sdChange);
    connect(btRetrieve, &QPushButton::clicked, this, &TFormCheckCenter::btRetrieveClick);
    connect(btCheck, &QPushButton::clicked, this, &TFormCheckCenter::btCheckClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    // The lambda drops the index that the signal carries; btCheckClick takes the bill from the
    // grid's current cell.
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { btCheckClick(); });
    DBGridEh1->view()->installEventFilter(this);

    // The first read comes last, when the date boxes, the department and the grid it depends on
    // exist.
    btRetrieveClick();
}

TFormCheckCenter::~TFormCheckCenter() = default;

// Sets only the two date boxes; the list follows at the next retrieval.
void TFormCheckCenter::ComboBox_sdChange()
{
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

void TFormCheckCenter::btRetrieveClick()
{
    // A bill kind without a definition reads nothing. showRows uses kind_ without testing it and
    // counts on this check.
    if (!kind_)
        return;
    QString department = DBLookupComboboxEh_BM->currentData().toString();
    // A box without a selection has no data, so it is read like the entry for all departments.
    if (department.isEmpty())
        department = QStringLiteral("%");
    // Read into a set of its own: a failed read leaves the list as it was.
    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        LoadApprovalList(dm_, *fresh, *kind_, DateTimePicker1->date(), DateTimePicker2->date(), department);
    } catch (const db::DbError& e) {
        // The cursor is restored on both paths, here before the error box appears.
        QApplication::restoreOverrideCursor();
        ShowErrorBox(this, e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    // A swap, not an assignment: the old set lives on in fresh until this method returns, so the
    // grid's old model still has its data until showRows has replaced it.
    rows_.swap(fresh);
    showRows();
}

void TFormCheckCenter::showRows()
{
    // Deleted only after the grid has been given the new model, so the view never points to a
    // destroyed one.
    RowSetModel* old = model_;
    if (kind_->dateWithTime)
        if (const int rq = rows_->columnIndex(QStringLiteral("RQ")); rq >= 0) {
            // Works on a copy of the column's display settings and changes only the format, so the
            // rest of them are kept.
            RowSet::Column::Display d = rows_->columns()[rq].display;
            d.format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
            rows_->SetDisplay(rq, d);
        }
    model_ = new RowSetModel(*rows_, this);
    DBGridEh1->setModel(model_);
    delete old;

    // The kind's columns with their titles, in its order; every other column of the table hidden.
    QList<GridColumn>& columns = DBGridEh1->columns();
    for (GridColumn& c : columns)
        c.visible = false;
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    // Counts only the columns that were found, so a field missing from the table leaves no gap: if
    // the second of three is missing, the third takes place 1. A hidden cost column still uses up
    // a place.
    int place = 0;
    for (const ApprovalListColumn& k : kind_->columns) {
        const int i = DBGridEh1->columnOf(QString::fromLatin1(k.field));
        if (i < 0)
            continue;
        columns[i].title = QString::fromUtf8(k.title);
        // Cost columns are left out when the settings hide costs.
        columns[i].visible = !(k.cost && dm_.Settings.HideCost);
        columns[i].readOnly = true;
        for (const char* amount : kAmountFields)
            if (columns[i].field.compare(QLatin1String(amount), Qt::CaseInsensitive) == 0)
                columns[i].decimals = 2;
        // i is the column's number in the model, while moveSection expects positions on screen,
        // which shift with every move. If the kind lists columns 2 and 0, the first move gives the
        // order 2, 0, 1, and column 0 is then already at position 1.
        header->moveSection(header->visualIndex(i), place++);
    }
    DBGridEh1->applyColumns();
    // Makes the first row current, so btCheckClick has a bill to open without a click in the grid.
    if (model_->rowCount() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, DBGridEh1->columnOf(QStringLiteral("ID"))));
}

void TFormCheckCenter::btCheckClick()
{
    if (rows_->count() == 0)
        return;
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    // With no current cell the first row is used; the check above ensures that there is one. The
    // grid's row number is valid for rows_ because the model sits directly on it.
    const int row = at.isValid() ? at.row() : 0;
    const QString id = rows_->value(row, QStringLiteral("ID")).toString();
    QWidget* review = WindowRegistry::CreateReviewWindow(ReviewClassOf(BillKind), nullptr, id);
    // No window was created for this bill kind, so nothing is opened.
    if (!review)
        return;
    // Whatever happened there, the list is read again once the review view is gone.
    QPointer<TFormCheckCenter> self(this);
    // Connected before the window is shown, since it may already be gone when ShowModal returns.
    // The new read hangs on its destruction, not on that return.
    connect(review, &QObject::destroyed, this, [self] {
        if (self)
            self->btRetrieveClick();
    });
    // Qt applies a changed modality only when a window is shown anew, so one that is already
    // visible is hidden first.
    review->hide();
    WindowRegistry::ShowModal(review);
}

// Takes Return and the keypad's Enter before the table view handles them; returning true ends
// their processing. Everything else goes to the base class.
bool TFormCheckCenter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGridEh1->moveToNextCell();  // as Tab: from the last column on to the next row
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TFormCheckCenter::keyPressEvent(QKeyEvent* event)
{
    // Serves the controls outside the grid, whose own Enter is handled in eventFilter.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TChildForm::keyPressEvent(event);
}

void RegisterCheckCenterWindow()
{
    // The arguments are, in this order, the bill kind, the window title and the caption of
    // btCheck. A missing one arrives as an empty string.
    WindowRegistry::Register(QStringLiteral("TFormCheckCenter"), [](QWidget* owner, const QStringList& a) {
        return new TFormCheckCenter(owner, *FormDM, a.value(0), a.value(1), a.value(2));
    });
}
