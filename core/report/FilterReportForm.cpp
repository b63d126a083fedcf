/*
 * Builds the filter strip of a report window and runs the report over what its boxes hold. The
 * constructor makes the date and department boxes, a derived report adds its own, and
 * finishCreation() adds the staff boxes, so the strip's order follows the order of these calls. A
 * department change reloads staff_ and refills the staff boxes from it; names are later read from
 * departments_ and staff_ by box index, so lists and boxes have to stay in step. Run() checks the
 * filters, packs period and department into a ReportScope, empties the table and leaves the
 * queries to summarise(). Printing and export go through the frame.
 */
#include "report/FilterReportForm.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "lists/Pickers.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace {
const QString kAll = QStringLiteral("%");

// Leaving a box for another control, not the window losing activation or a popup opening.
class ExitWatcher : public QObject {
public:
    ExitWatcher(QLineEdit* box, std::shared_ptr<bool> alive, std::function<void()> exit)
        : QObject(box), alive_(std::move(alive)), exit_(std::move(exit))
    {
        // The box is also the watcher's parent and deletes it, so nobody else has to keep the
        // pointer.
        box->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The flag is tested before exit_ because the boxes can still lose focus while the form is
        // being destroyed, when the objects exit_ reaches no longer exist.
        if (event->type() == QEvent::FocusOut && *alive_) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                exit_();
        }
        // The event is passed on, not swallowed, so the box still does its own focus-out work.
        return QObject::eventFilter(watched, event);
    }

private:
    // Shared, not a reference to the form's member: the form's members are destroyed before the
    // QWidget base deletes the boxes, and the watcher may read the flag in between.
    std::shared_ptr<bool> alive_;
    std::function<void()> exit_;
};
}  // namespace

TFilterReportForm::TFilterReportForm(QWidget* owner, TFormDM& dm, const QString& objectName,
                                             const QString& caption, const FilterReportOptions& options)
    : TReportForm(owner, dm, objectName, caption), dm_(dm), options_(options), departments_(dm.MainConnection),
      staff_(dm.MainConnection)
{
    tbHZ = frame->btRun;
    tbDC = frame->btExport;
    tbPrint = frame->btPrint;
    tbExit = frame->btExit;
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    frame->printKey = options.code;
    // The reports' order: 汇总, 导出, 打印, (格式,) 退出.
    if (QLayoutItem* top = frame->layout()->itemAt(0); top && top->layout()) {
        QLayout* bar = top->layout();
        // Leaves the button row as it is unless it is a box layout that holds the print button.
        if (auto* box = qobject_cast<QBoxLayout*>(bar); box && box->indexOf(tbPrint) >= 0) {
            box->removeWidget(tbDC);
            // The print button's index is looked up after the removal, which may have shifted it.
            // With print at 2 and export at 3, export goes in at 2 and print moves to 3.
            box->insertWidget(box->indexOf(tbPrint), tbDC);
        }
    }
    if (!options.code.isEmpty()) {
        tbPrintFormat = new QPushButton(QStringLiteral("格式[&G]"), this);
        tbPrintFormat->setObjectName(QStringLiteral("tbPrintFormat"));
        frame->addButton(tbPrintFormat);
        connect(tbPrintFormat, &QPushButton::clicked, this, [this] { tbPrintFormatClick(); });
    }
    // The frame's print and export buttons go through this window's handlers.
    disconnect(frame->btPrint, nullptr, frame, nullptr);
    disconnect(frame->btExport, nullptr, frame, nullptr);
    connect(tbPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    connect(tbDC, &QPushButton::clicked, this, [this] { tbDCClick(); });

    // An invalid session date falls back to the computer's own date, so the date boxes start with
    // a valid day.
    const QDate today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    if (options.period == FilterReportOptions::Period::Range) {
        DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
        DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
        ComboBox_sd = new QComboBox(this);
        ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
        DateHelpers::FillDatePresets(ComboBox_sd);
        frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
        frame->addBox(QStringLiteral("至"), DateTimePicker2);
        frame->boxes->addWidget(ComboBox_sd);
        // Picked, not changed: the same preset picked again sets its dates again.
        connect(ComboBox_sd, &QComboBox::activated, this, [this] { ComboBox_sdChange(); });
    } else if (options.period == FilterReportOptions::Period::OneDate) {
        // With one date DateTimePicker2 and ComboBox_sd stay null, and with no period
        // DateTimePicker1 does too; code that uses them has to depend on the period option.
        DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
        frame->addBox(options.dateLabel, DateTimePicker1);
    }
    if (options.department) {
        DBLookupComboboxEh_BM = new QComboBox(this);
        DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
        DBLookupComboboxEh_BM->setMaxVisibleItems(20);
        LoadDepartmentLookup(dm, departments_, false, true, QStringLiteral("ALL"));
        FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
        frame->addBox(options.departmentLabel, DBLookupComboboxEh_BM);
    }
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + today.toString(QStringLiteral("yyyy-MM-dd"));
}

TFilterReportForm::PartnerEntry TFilterReportForm::addPartnerEntry(std::function<void()> exit)
{
    PartnerEntry e{new QLineEdit(this), new QPushButton(QStringLiteral("..."), this), new QLabel(this)};
    e.code->setObjectName(QStringLiteral("Edit_WLDW"));
    e.pick->setObjectName(QStringLiteral("btWLDW"));
    // Keeps Enter from pressing this button by default when the form stands inside a dialog.
    e.pick->setAutoDefault(false);
    e.pick->setFixedWidth(24);
    e.name->setObjectName(QStringLiteral("stWLDW"));
    e.name->setFrameShape(QFrame::Panel);
    e.name->setFrameShadow(QFrame::Sunken);
    e.name->setMinimumWidth(200);
    frame->addBox(QStringLiteral("往来单位："), e.code);
    frame->boxes->addWidget(e.pick);
    frame->boxes->addWidget(e.name);
    // Any change of the code, typed or set, leaves the name to be found again.
    connect(e.code, &QLineEdit::textChanged, e.name, &QLabel::clear);
    callOnEveryExit(e.code, std::move(exit));
    // The entry is captured by value; it holds three pointers to widgets the form owns, so the
    // copy stays usable after this method returns.
    connect(e.pick, &QPushButton::clicked, this, [e] {
        QString code, name;
        if (!PickPartner(code, name, QStringLiteral("GHS")))
            return;
        // The code goes in first: its textChanged clears the name label, so a name set before it
        // would be lost at once.
        e.code->setText(code.trimmed());
        e.name->setText(name.trimmed());
    });
    return e;
}

void TFilterReportForm::callOnEveryExit(QLineEdit* box, std::function<void()> exit)
{
    new ExitWatcher(box, alive_, std::move(exit));
}

TFilterReportForm::~TFilterReportForm()
{
    // The reports' exits reach their own members, gone by now.
    *alive_ = false;
}

QComboBox* TFilterReportForm::staffBox(const char* name, const QString& label)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->setMaxVisibleItems(20);
    frame->addBox(label, box);
    return box;
}

void TFilterReportForm::finishCreation()
{
    // Made here and not in the constructor so that they stand after the boxes the derived report
    // has added meanwhile.
    if (options_.people) {
        DBLookupComboBox_JBR = staffBox("DBLookupComboBox_JBR", QStringLiteral("经办人："));
        DBLookupComboBox_ZDR = staffBox("DBLookupComboBox_ZDR", QStringLiteral("制单人："));
        DBLookupComboBox_SHR = staffBox("DBLookupComboBox_SHR", QStringLiteral("审核人："));
    }
    frame->boxes->addStretch();
    if (DBLookupComboboxEh_BM) {
        // The index is set before the signal is connected and departmentChanged() is then called
        // by hand, so the staff lists are filled once, even if the index did not move. A list
        // without "%" falls back to its first row.
        DBLookupComboboxEh_BM->setCurrentIndex(std::max(0, DBLookupComboboxEh_BM->findData(kAll)));
        departmentChanged();
        connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] { departmentChanged(); });
    }
    frame->showTable();
}

void TFilterReportForm::departmentChanged()
{
    if (!options_.people)
        return;
    // Every staff box back to 全部 over the department's staff.
    LoadEmployeeLookup(dm_, staff_, departmentCode(), QString(), QStringLiteral("ALL"));
    for (QComboBox* box : {DBLookupComboBox_JBR, DBLookupComboBox_ZDR, DBLookupComboBox_SHR}) {
        // Refilling and resetting would otherwise send index changes to whatever a report has
        // connected to the box, with the list half built.
        const QSignalBlocker quiet(box);
        FillLookupBox(box, staff_, QStringLiteral("BM"), QStringLiteral("MC"));
        box->setCurrentIndex(std::max(0, box->findData(kAll)));
    }
}

QString TFilterReportForm::departmentCode() const
{
    if (!DBLookupComboboxEh_BM)
        return kAll;
    // No selection gives an invalid QVariant and so an empty text, which counts as "%", the same
    // as having no department box.
    const QString code = DBLookupComboboxEh_BM->currentData().toString();
    return code.isEmpty() ? kAll : code;
}

QString TFilterReportForm::departmentName() const
{
    // The box index doubles as the row number in departments_, so the box must not be sorted or
    // added to separately. No box, no selection or a row past the list gives an empty name.
    const int i = DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentIndex() : -1;
    return i >= 0 && i < departments_.count() ? departments_.value(i, QStringLiteral("MC")).toString().trimmed()
                                              : QString();
}

QString TFilterReportForm::departmentShownText() const
{
    const int i = DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentIndex() : -1;
    return i >= 0 && i < departments_.count() ? departments_.value(i, QStringLiteral("MC")).toString() : QString();
}

bool TFilterReportForm::setDepartment(const QString& code)
{
    const int i = DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->findData(code) : -1;
    if (i < 0)
        return false;
    // setCurrentIndex sends no signal for an index already current, hence the direct call; on the
    // other path the connected signal does the same work.
    if (i == DBLookupComboboxEh_BM->currentIndex())
        departmentChanged();  // set again: the staff boxes go back to 全部 as for a change
    else
        DBLookupComboboxEh_BM->setCurrentIndex(i);
    return true;
}

QString TFilterReportForm::boxCode(const QComboBox* box)
{
    const QString code = box ? box->currentData().toString() : QString();
    return code.isEmpty() ? kAll : code;
}

QString TFilterReportForm::staffName(const QComboBox* box) const
{
    const int i = box ? box->currentIndex() : -1;
    // Rows past staff_ are those chooseOrAdd() appended, and their name is in kNameRole. With 5
    // staff rows, index 5 is the first added item. A null box gives -1 and never gets here.
    if (i >= staff_.count())
        return box->itemData(i, kNameRole).toString();
    return i >= 0 ? staff_.value(i, QStringLiteral("MC")).toString().trimmed() : QString();
}

bool TFilterReportForm::setStaff(QComboBox* box, const QString& code)
{
    const int i = box ? box->findData(code) : -1;
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    return true;
}

void TFilterReportForm::chooseOrAdd(QComboBox* box, const QString& code, const QString& name)
{
    static constexpr int kAddedRole = Qt::UserRole + 2;
    // Goes from the end so that a removal does not shift the rows still to be tested. An added
    // item that carries the wanted code stays and is found again below.
    for (int i = box->count() - 1; i >= 0; --i)
        if (box->itemData(i, kAddedRole).toBool() && box->itemData(i).toString() != code)
            box->removeItem(i);
    int i = box->findData(code);
    if (i < 0) {
        box->addItem(code + QLatin1Char(' ') + name, code);
        i = box->count() - 1;
        // Name and mark are kept in separate roles: staffName() reads the first, and the second
        // tells this item from the listed ones at the next call.
        box->setItemData(i, name, kNameRole);
        box->setItemData(i, true, kAddedRole);
    }
    box->setCurrentIndex(i);
}

report::StaffFilters TFilterReportForm::staffFilters() const
{
    report::StaffFilters f;
    if (!options_.people)
        return f;
    // "%" leaves the field unset. The handler filters by code, while maker and approver filter by
    // the name shown.
    if (boxCode(DBLookupComboBox_JBR) != kAll)
        f.handler = boxCode(DBLookupComboBox_JBR);
    if (boxCode(DBLookupComboBox_ZDR) != kAll)
        f.maker = staffName(DBLookupComboBox_ZDR);
    if (boxCode(DBLookupComboBox_SHR) != kAll)
        f.approver = staffName(DBLookupComboBox_SHR);
    return f;
}

void TFilterReportForm::ComboBox_sdChange()
{
    // Needs both date boxes, so it may be called only when the period is a range.
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
}

void TFilterReportForm::Run()
{
    // Tested before anything is cleared, so a refused check leaves the last result and its period
    // in place.
    if (!checkFilters())
        return;
    Operation op(this, kOperationFailed);
    report::ReportScope scope;
    if (options_.period == FilterReportOptions::Period::Range) {
        scope.from = DateTimePicker1->date();
        scope.to = DateTimePicker2->date();
        // Whole days at both ends: 2024-03-01 to 2024-03-05 gives "2024-03-01 00:00:00" and
        // "2024-03-05 23:59:59". Without a range these texts and the scope's dates are not set
        // here, and summarise() has to read a single date from its box itself.
        FDateFrom = scope.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        FDateTo = scope.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    }
    scope.department = departmentCode();
    scope.departmentMatch = report::DepartmentMatch::Prefix;
    {
        WaitCursor wait;
        table().Clear();
        summarise(scope);
    }
    frame->showTable();
    // Selects the first row, if there is one.
    if (frame->model() && frame->model()->rowCount() > 0)
        DBGridEh1->view()->setCurrentIndex(frame->model()->index(0, 0));
}

QDate TFilterReportForm::printDate() const
{
    return dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
}

void TFilterReportForm::tbPrintClick()
{
    // Set anew at each print, since printDate() can be overridden and printFooter_ can change
    // after the constructor wrote the first footer.
    frame->printOptions.FooterText =
        printFooter_ ? QStringLiteral("制表日期：") + printDate().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    if (frame->Print())
        MsgBox(this, QStringLiteral("打印完成！"), QStringLiteral("提示："), mb::Ok);
}

void TFilterReportForm::tbPrintFormatClick()
{
    // The frame looks the format up at each print, so the next print takes the one chosen here.
    OpenPrintFormatSetup(dm_, QStringLiteral("BB"), options_.code);
}

void TFilterReportForm::tbDCClick() { frame->Export(); }

void TFilterReportForm::keyPressEvent(QKeyEvent* event)
{
    // A key that moved the focus on is finished here; others go to the base form.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportForm::keyPressEvent(event);
}
