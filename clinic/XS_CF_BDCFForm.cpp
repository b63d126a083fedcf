/*
 * Drives a screen of two grids: 汇总 reads the notes, the current note decides which lines are read
 * below it, and the register button links a picked prescription to that note. A fresh row set is
 * opened first and swapped in with a new model once it has loaded, because model and row set have
 * to change together. currentRow is the one answer to which note is meant, and SQL_ZBAfterScroll
 * keeps the lines and the button caption in step with it. After a link the loaded row is patched,
 * and the list is not read again.
 */
#include "XS_CF_BDCFForm.h"

#include "ClinicGrid.h"
#include "PrescriptionRegister.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace clinic {

namespace {

const QString kNotice = QStringLiteral("提示：");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Auto-default is switched off, so a dialog's Enter does not land on one of these buttons.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The four row sets exist from the start, so notes() and lines() can be dereferenced before the
// first 汇总. The two models stay null until their grids are first filled.
TFormXS_CF_BDCF::TFormXS_CF_BDCF(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormXS_CF_BDCF"), QStringLiteral("处方登记")), dm_(dm),
      depts_(std::make_unique<RowSet>(dm.MainConnection)), pairs_(std::make_unique<RowSet>(dm.MainConnection)),
      notes_(std::make_unique<RowSet>(dm.MainConnection)), lines_(std::make_unique<RowSet>(dm.MainConnection))
{
    // Both date boxes start on this day, so the first 汇总 covers one day. The computer's clock
    // serves only when no session date is set.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
    top->addWidget(DateTimePicker1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    top->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    {
        const QSignalBlocker block(ComboBox_sd);
        DateHelpers::FillDatePresets(ComboBox_sd);
    }
    top->addWidget(ComboBox_sd);
    top->addWidget(new QLabel(QStringLiteral("部    门："), this));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    top->addWidget(DBLookupComboboxEh_BM, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("仅显示未登记单据"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    top->addWidget(CheckBox1);
    btSummary = button(this, "btSummary", QStringLiteral("汇总[&H]"));
    btCmd = button(this, "btCmd", QStringLiteral("登记处方[D]"));
    btExit = button(this, "btExit", QStringLiteral("退出[&E]"));
    for (QPushButton* b : {btSummary, btCmd, btExit})
        top->addWidget(b);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    for (DataGrid* g : {DBGridEh1, DBGridEh2}) {
        g->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Both grids share the handler, so a double click on a medicine line also acts on the note
        // that is current in DBGridEh1.
        connect(g->view(), &QTableView::doubleClicked, this, &TFormXS_CF_BDCF::btCmdClick);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 3);
    layout->addWidget(DBGridEh2, 2);

    // Read once per form and lent to the picker at each choice; later changes to the pairs show
    // when the form is opened anew.
    LoadIncompatiblePairs(dm_.MainConnection, *pairs_);
    LoadDepartmentLookup(dm_, *depts_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, *depts_, QStringLiteral("BM"), QStringLiteral("MC"));
    // Starts on the entry whose code is %, and that code goes into the filter as it stands.
    // Without such an entry findData gives -1 and nothing is selected.
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(QStringLiteral("%")));

    // Connected last, so filling the boxes above sets off no handler.
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormXS_CF_BDCF::ComboBox_sdChange);
    connect(btSummary, &QPushButton::clicked, this, &TFormXS_CF_BDCF::btSummaryClick);
    connect(btCmd, &QPushButton::clicked, this, &TFormXS_CF_BDCF::btCmdClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
}

// Defined here because the header only forward-declares RowSet, and unique_ptr needs the full type
// to delete it.
TFormXS_CF_BDCF::~TFormXS_CF_BDCF() = default;

// Works on the two date boxes alone; the notes are read again at the next 汇总.
void TFormXS_CF_BDCF::ComboBox_sdChange()
{
    const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), session, DateTimePicker1, DateTimePicker2);
}

// Gives -1 only when there are no notes. With 3 notes loaded, grid row 2 gives 2, while no current
// cell, or a row of 3 or more, falls back to 0.
int TFormXS_CF_BDCF::currentRow() const
{
    if (notes_->count() == 0)
        return -1;
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    return at.isValid() && at.row() < notes_->count() ? at.row() : 0;
}

void TFormXS_CF_BDCF::setCurrentRow(int row)
{
    // columnOf can be negative when the grid does not show ID; max then picks column 0, as a
    // negative column would make the index invalid.
    if (notesModel_ && row >= 0 && row < notes_->count())
        DBGridEh1->view()->setCurrentIndex(notesModel_->index(row, std::max(0, DBGridEh1->columnOf(QStringLiteral("ID")))));
    // Called by hand because making the current row current again sends no signal, and an empty
    // list has no row to move to. The lines and the caption must be renewed in both cases.
    SQL_ZBAfterScroll();
}

void TFormXS_CF_BDCF::btSummaryClick()
{
    RegisterFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.dept = DBLookupComboboxEh_BM->currentData().toString();
    f.unregisteredOnly = CheckBox1->isChecked();
    // Opened apart from notes_, so a failed query leaves the old list, its model and its lines as
    // they were.
    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    {
        const WaitCursor wait;
        DBGridEh1->setEnabled(false);
        try {
            OpenRegisterNotes(dm_, *fresh, f);
        } catch (const db::DbError& e) {
            DBGridEh1->setEnabled(true);
            MsgBox(this, e.message(), kNotice, mb::Ok | mb::IconWarning);
            return;
        }
        DBGridEh1->setEnabled(true);
    }
    // The old model works on the old row set, which the swap moves into fresh. The grid gets the
    // new model first, then the old model goes, and its row set follows when fresh ends with the
    // method. Another order would leave a model on a destroyed row set.
    RowSetModel* old = notesModel_;
    notes_.swap(fresh);
    notesModel_ = new RowSetModel(*notes_, this);
    DBGridEh1->setModel(notesModel_);
    delete old;
    ShowColumns(*DBGridEh1,
                {{"RQ", "开单日期", -1, false},
                 {"ID", "单据编号", -1, false},
                 {"BMMC", "部门", -1, false},
                 {"DWMC", "客户", -1, false},
                 {"ZSL", "总数量", 2, false},
                 {"ZJE", "总金额", 2, true},
                 {"ID_CFD", "处方单号", -1, false},
                 {"ZDR", "制单人", -1, false},
                 {"SHR", "审核人", -1, false},
                 {"BZ", "备注", -1, false}},
                dm_.Settings.HideCost);
    // A Qt view makes a new selection model when its model is set, so this connection has to be
    // made again after each 汇总.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormXS_CF_BDCF::SQL_ZBAfterScroll);
    setCurrentRow(0);
}

void TFormXS_CF_BDCF::SQL_ZBAfterScroll()
{
    const int row = currentRow();
    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    // With no current note an empty ID is passed, so the grid still goes through the same steps
    // and gets its columns.
    OpenNoteLines(dm_.MainConnection, *fresh, row < 0 ? QString() : text(notes_->value(row, QStringLiteral("ID"))));
    for (const char* date : {"SCRQ", "YXQZ"}) {
        const int c = fresh->columnIndex(QLatin1String(date));
        if (c < 0)
            continue;
        // Works on a copy of the display settings and changes the format alone, so caption and
        // width stay as loaded.
        RowSet::Column::Display d = fresh->columns()[c].display;
        d.format = QStringLiteral("yyyy/MM/dd");
        fresh->SetDisplay(c, d);
    }
    // Same order of swap, new model and delete as for the notes, for the same reason.
    RowSetModel* old = linesModel_;
    lines_.swap(fresh);
    linesModel_ = new RowSetModel(*lines_, this);
    DBGridEh2->setModel(linesModel_);
    delete old;
    ShowColumns(*DBGridEh2,
                {{"XH", "序号", -1, false},
                 {"YPBM", "药品编码", -1, false},
                 {"YPMC", "药品名称", -1, false},
                 {"YPGG", "规格", -1, false},
                 {"JXMC", "剂型", -1, false},
                 {"CDMC", "产地", -1, false},
                 {"SCCJ", "生产厂家", -1, false},
                 {"SCPH", "生产批号", -1, false},
                 {"SCRQ", "生产日期", -1, false},
                 {"YXQZ", "有效期至", -1, false},
                 {"JLDW", "单位", -1, false},
                 {"SL", "数量", 2, false},
                 {"DJ", "单价", 2, true},
                 {"JE", "金额", 2, true},
                 {"JS", "整件数", 2, false, true},
                 {"SS", "散装数", 2, false}},
                dm_.Settings.HideCost);
    // The caption depends on the link the current note already has, so it must be renewed after
    // each move and each link.
    btCmd->setText(LinkCaption(row < 0 ? QVariant() : notes_->value(row, QStringLiteral("ID_CFD"))));
}

void TFormXS_CF_BDCF::btCmdClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (!Pickers::Require(QStringLiteral("TFormXS_CF_Choice"), QStringLiteral("处方选择"), this))
        return;
    PrescriptionChoice choice;
    // A picker closed with OK but without an ID counts as cancelled.
    if (!ChoosePrescription(pairs_.get(), text(notes_->value(row, QStringLiteral("DWBM"))), choice) ||
        choice.ChosenID.isEmpty())
        return;
    const QString id = text(notes_->value(row, QStringLiteral("ID")));
    // The link as this screen last read it, passed along so that a change made meanwhile shows up
    // as lost. If the row shows no link while another user has linked A, choosing B is lost, the
    // row then shows A, and the next try starts from A.
    const QString before = text(notes_->value(row, QStringLiteral("ID_CFD")));
    // Built from lines_, which must belong to this note; SQL_ZBAfterScroll sees to that at each
    // change of row.
    const QString medicines = NoteMedicineText(*lines_);
    const ReviewOutcome r = LinkPrescription(dm_.MainConnection, id, before, choice.ChosenID, medicines);
    if (r.lost) {
        MsgBox(this, r.message, kNotice, mb::Ok | mb::IconWarning);
        // Show the link another user gave the note, so the next choice starts from it.
        QVariant storedLink, storedText;
        if (ReadNoteLink(dm_.MainConnection, id, storedLink, storedText)) {
            notes_->SetStoredValue(row, QStringLiteral("ID_CFD"), storedLink);
            notes_->SetStoredValue(row, QStringLiteral("NR"), storedText);
            notesModel_->refresh();
        }
        // The row has not moved, so the caption would keep the old link without this call.
        setCurrentRow(row);
        return;
    }
    if (!r.ok) {
        // The row is left as it was, so the same choice can be made again.
        MsgBoxWithReason(this, QStringLiteral("操作失败！"), r.message, kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    // The note stays listed until the next 汇总, now with its link.
    notes_->SetStoredValue(row, QStringLiteral("ID_CFD"), choice.ChosenID);
    // Fitted to the column XSD_ZB.NR, so the row does not carry more text than that column takes.
    notes_->SetStoredValue(row, QStringLiteral("NR"),
                           FitToColumn(dm_.MainConnection, QStringLiteral("XSD_ZB"), QStringLiteral("NR"), medicines));
    notesModel_->refresh();
    MsgBox(this, QStringLiteral("操作成功！"), kNotice, mb::Ok);
    setCurrentRow(row);
}

}  // namespace clinic
