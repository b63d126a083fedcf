/*
 * Lists the purchase, sales or reservation records of one medicine in one shared window, with
 * RecordKind choosing captions, columns and query. The constructor turns the caller's arguments
 * into request_, sets the default dates and makes the first read. Each read in tbHZClick copies
 * request_, adds the dates from the boxes and refills the frame's table, on which the partner
 * filter then works without the database. The CreateFor functions use the global FormDM, which
 * must exist before they are called.
 */
#include "CX_RKJLForm.h"

#include "session/DMForm.h"
#include "base/DateHelpers.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

// Leaves the dates unset, because tbHZClick takes them from the boxes at each run.
RecordRequest requestOf(RecordKind kind, const RecordArguments& a)
{
    RecordRequest r;
    r.department = a.deptCode;
    // Reservations have no warehouse, so "%" is used whatever the caller passed.
    r.warehouse = kind == RecordKind::Reservation ? QStringLiteral("%") : a.warehouseCode;
    r.medicine = a.medicineCode;
    r.batch = a.batch;
    return r;
}

}  // namespace

TDocumentRecordsForm::TDocumentRecordsForm(QWidget* owner, TFormDM& dm, RecordKind kind, const RecordArguments& args)
    : TReportDialog(owner, dm, LookOf(kind).objectName,
                    RecordsCaption(LookOf(kind).caption, args.deptName, args.warehouseName, args.medicineName, args.batch,
                                   kind != RecordKind::Reservation)),
      dm_(dm), kind_(kind), request_(requestOf(kind, args))
{
    resize(960, 480);
    tbHZ = frame->btRun;
    tbDC = frame->btExport;
    tbPrint = frame->btPrint;
    tbExit = frame->btExit;
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    const QDate today = RecordsDay(dm);
    // The default period starts with the year: a day of 17 May gives 1 January to 17 May.
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", QDate(today.year(), 1, 1));
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    Label_Filter = new QLabel(LookOf(kind).filterLabel, this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    frame->boxes->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    frame->boxes->addWidget(DateTimePicker1);
    frame->boxes->addWidget(new QLabel(QStringLiteral("至"), this));
    frame->boxes->addWidget(DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
    frame->boxes->addSpacing(12);
    frame->boxes->addWidget(Label_Filter);
    frame->boxes->addWidget(Edit1);
    frame->boxes->addStretch();

    frame->exportTitle = LookOf(kind).printTitle;
    frame->printOptions = RecordsPrintOptions(LookOf(kind).printTitle, today);

    // The columns have to be there before the first read fills the rows.
    frame->table().AddColumns(RecordColumns(kind));
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    // Connected only after the presets are filled: adding the first entry changes the combo's
    // current text, which would overwrite the default dates.
    connect(ComboBox_sd, &QComboBox::currentTextChanged, this, [this] { ComboBox_sdChange(); });
    // Comes after the set-up above because it reads both date boxes, the partner box and the
    // table's columns.
    tbHZClick();
    DBGridEh1->setFooterVisible(false);
}

void TDocumentRecordsForm::tbHZClick()
{
    // Works on a copy, so request_ keeps only the fixed part and request() does not tell the
    // chosen period.
    RecordRequest r = request_;
    r.from = DateTimePicker1->date();
    r.to = DateTimePicker2->date();
    frame->table().Clear();
    ReadRecords(dm_, frame->table(), kind_, r);
    // The partner filter stays on across a new read.
    FilterByPartner(frame->table(), Edit1->text());
    frame->showTable();
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 0));
}

void TDocumentRecordsForm::Edit1Change()
{
    // Filters the rows already loaded, so typing costs no new query.
    FilterByPartner(frame->table(), Edit1->text());
    frame->showTable();
}

void TDocumentRecordsForm::ComboBox_sdChange()
{
    // Counts from the same day as the constructor's defaults. Only the two boxes change; the rows
    // stay until the next run.
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), RecordsDay(dm_), DateTimePicker1, DateTimePicker2);
}

// ---- the three members

TFormCX_RKJL* TFormCX_RKJL::CreateFor(QWidget* owner, const QString& deptCode, const QString& deptName,
                                      const QString& warehouseCode, const QString& warehouseName,
                                      const QString& medicineCode, const QString& medicineName, const QString& batch)
{
    // The braces fill RecordArguments by position and the seven values are all strings, so a
    // swapped pair would compile and query the wrong thing. Keep the order in step with the
    // struct, here and in the two functions below.
    return new TFormCX_RKJL(owner, *FormDM,
                            {deptCode, deptName, warehouseCode, warehouseName, medicineCode, medicineName, batch});
}

TFormCX_XSJL* TFormCX_XSJL::CreateFor(QWidget* owner, const QString& deptCode, const QString& deptName,
                                      const QString& warehouseCode, const QString& warehouseName,
                                      const QString& medicineCode, const QString& medicineName, const QString& batch)
{
    return new TFormCX_XSJL(owner, *FormDM,
                            {deptCode, deptName, warehouseCode, warehouseName, medicineCode, medicineName, batch});
}

TFormCX_YDJL* TFormCX_YDJL::CreateFor(QWidget* owner, const QString& deptCode, const QString& deptName,
                                      const QString& medicineCode, const QString& medicineName,
                                      const QString& orderKey)
{
    // The order number travels in the batch position, and "%" with an empty name stands in for the
    // warehouse. Leaving either out would shift the medicine into the wrong field.
    return new TFormCX_YDJL(owner, *FormDM, {deptCode, deptName, QStringLiteral("%"), QString(), medicineCode,
                                             medicineName, orderKey});
}
