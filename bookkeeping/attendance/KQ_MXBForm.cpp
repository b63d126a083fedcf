/*
 * Adds an employee box and a status choice to the common report dialog and reads the record list
 * with them. The employee box follows the department: DepartmentChange reloads it on each change,
 * and filter adds both choices to the base class's conditions.
 */
#include "KQ_MXBForm.h"

#include "lists/Pickers.h"
#include "session/DMForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

namespace {
const QString kAll = QStringLiteral("%");
}

TFormKQ_MXB::TFormKQ_MXB(QWidget* owner, TFormDM& dm)
    : TAttendanceReportDialog(owner, dm, QStringLiteral("FormKQ_MXB"), QStringLiteral("考勤记录"),
                              QStringLiteral("部    门："), attendance::RecordColumns()),
      staff_(dm.MainConnection)
{
    DBLookupComboBox_YG = new QComboBox(this);
    DBLookupComboBox_YG->setObjectName(QStringLiteral("DBLookupComboBox_YG"));
    DBLookupComboBox_YG->setMaxVisibleItems(20);
    frame->addBox(QStringLiteral("员    工："), DBLookupComboBox_YG);

    RadioGroup1 = new QGroupBox(QStringLiteral("签到状态"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* row = new QHBoxLayout(RadioGroup1);
    statuses = new QButtonGroup(this);
    int id = 0;
    for (const QString& s : attendance::SignStatusChoices()) {
        auto* b = new QRadioButton(s, RadioGroup1);
        b->setObjectName(QStringLiteral("rbStatus%1").arg(id));
        row->addWidget(b);
        // The id is the position in SignStatusChoices, which statusText uses to get the text back.
        statuses->addButton(b, id++);
    }
    statuses->button(0)->setChecked(true);
    frame->boxes->addWidget(RadioGroup1);
    frame->boxes->addStretch();

    connect(DBLookupComboBox_BM, &QComboBox::currentIndexChanged, this, [this] { DepartmentChange(); });
    // The box was filled before the connection, so the first staff list is loaded by hand.
    DepartmentChange();
}

void TFormKQ_MXB::DepartmentChange()
{
    LoadEmployeeLookup(dm_, staff_, departmentCode(), QString(), QStringLiteral("ALL"));
    // The box is quiet while refilled, so nobody connected to it sees the passing selections.
    const QSignalBlocker quiet(DBLookupComboBox_YG);
    FillLookupBox(DBLookupComboBox_YG, staff_, QStringLiteral("BM"), QStringLiteral("MC"));
    // findData gives -1 when there is no "%" entry; the first entry is taken then.
    DBLookupComboBox_YG->setCurrentIndex(std::max(0, DBLookupComboBox_YG->findData(kAll)));
}

QString TFormKQ_MXB::employeeCode() const
{
    // A box without a selection has no data and counts as "%", every employee.
    const QString code = DBLookupComboBox_YG->currentData().toString();
    return code.isEmpty() ? kAll : code;
}

QString TFormKQ_MXB::statusText() const
{
    // With no button checked the id is -1, which becomes 0, 全部.
    return attendance::SignStatusChoices().value(std::max(0, statuses->checkedId()));
}

attendance::ReportFilter TFormKQ_MXB::filter() const
{
    attendance::ReportFilter f = TAttendanceReportDialog::filter();
    f.employee = employeeCode();
    f.status = statusText();
    return f;
}

void TFormKQ_MXB::read(const attendance::ReportFilter& f)
{
    attendance::ReadRecords(dm_, f, frame->table());
}
