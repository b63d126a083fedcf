/*
 * Searches business documents of one kind at a time and can push the listed ones through approval
 * or its reversal. Choosing a row in the kind list runs KindChosen, which sets kind_ and
 * CurrentTable, enables the filter boxes that apply and empties the grid. Run gathers the boxes
 * through request(), which goes by their enabled state, and shows the result in pages. RunBatch
 * takes its documents from that result through listed(), opens each one by WindowRegistry and then
 * searches again. Searching, printing, exporting, opening and the batch do nothing while kind_ is
 * null.
 */
#include "CX_FindDJForm.h"

#include "StockReportFilters.h"
#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/DrugCodeBox.h"
#include "lists/Pickers.h"
#include "lists/QueryConditionsForm.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>

namespace {

// Doubles as the data value of the "all" entry in the lookup boxes and as the unrestricted code in
// a request, so Run can compare departments with it directly.
const QString kAll = QStringLiteral("%");
const QString kHint = QStringLiteral("提示：");
const QString kCaption = QStringLiteral("业务单据查找");

// A box with no selection counts as "all" and not as an empty code, which would be a different
// filter.
QString code(const QComboBox* box) { return box->currentIndex() < 0 ? kAll : box->currentData().toString(); }

// If no entry carries "%", findData gives -1 and the box loses its selection; code() still reads
// that as "all".
void chooseAll(QComboBox* box) { box->setCurrentIndex(box->findData(kAll)); }

// Compares without regard to case, so the position is found whichever case the result uses for its
// field names. Callers must test for -1 before indexing a row.
int fieldIndex(const QStringList& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}  // namespace

// The order matters towards the end: the rights, dates and lookup boxes are ready and the signals
// connected before the kind list is filled, because selecting its first row already runs
// KindChosen, which touches nearly all of them.
TFormCX_FindDJ::TFormCX_FindDJ(QWidget* owner, TFormDM& dm)
    : TReportForm(owner, dm, QStringLiteral("FormCX_FindDJ"), kCaption), dm_(dm), departments_(dm.MainConnection),
      categories_(dm.MainConnection)
{
    tbHZ = frame->btRun;
    tbPrint = frame->btPrint;
    tbDC = frame->btExport;
    tbExit = frame->btExit;
    tbTJ = reports::ReportButton(this, QStringLiteral("条件[&T]"), "tbTJ");
    btAuditALL = reports::ReportButton(this, QStringLiteral("全部审核通过"), "btAuditALL");
    btCancelALL = reports::ReportButton(this, QStringLiteral("全部取消审核"), "btCancelALL");
    frame->addButton(tbTJ, tbPrint);  // 条件 right after 汇总
    for (QPushButton* b : {btAuditALL, btCancelALL})
        frame->addButton(b);
    DBGridEh2 = frame->grid;
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    DateTimePicker1 = reports::DateBox(this, "DateTimePicker1");
    DateTimePicker2 = reports::DateBox(this, "DateTimePicker2");
    ComboBox_sd = reports::NamedCombo(this, "ComboBox_sd");
    drug_ = new DrugCodeBox(this, dm, {{QStringLiteral("MC"), "stYPMC"}});
    Edit_YPBM = drug_->code;
    Edit_YPBM->setObjectName(QStringLiteral("Edit_YPBM"));
    btYPBM = drug_->picker;
    btYPBM->setObjectName(QStringLiteral("btYPBM"));
    stYPMC = drug_->box(QStringLiteral("MC"));
    Edit_WLDW = new QLineEdit(this);
    Edit_WLDW->setObjectName(QStringLiteral("Edit_WLDW"));
    btWLDW = reports::ReportButton(this, QStringLiteral("..."), "btWLDW");
    stWLDW = new QLabel(this);
    stWLDW->setObjectName(QStringLiteral("stWLDW"));
    DBLookupComboboxEh_BM1 = reports::NamedCombo(this, "DBLookupComboboxEh_BM1");
    DBLookupComboboxEh_BM2 = reports::NamedCombo(this, "DBLookupComboboxEh_BM2");
    DBLookupComboboxEh_LB = reports::NamedCombo(this, "DBLookupComboboxEh_LB");
    lbBM1 = new QLabel(QStringLiteral("部    门："), this);
    lbBM1->setObjectName(QStringLiteral("lbBM1"));
    lbBM2 = new QLabel(QStringLiteral("调入部门："), this);
    lbBM2->setObjectName(QStringLiteral("lbBM2"));
    auto* group = new QGroupBox(QStringLiteral("单据状态"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* groupLayout = new QHBoxLayout(group);
    const char16_t* states[] = {u"全部", u"已审核", u"待审核"};
    for (int i = 0; i < 3; ++i) {
        RadioGroup1[i] = new QRadioButton(QString::fromUtf16(states[i]), group);
        groupLayout->addWidget(RadioGroup1[i]);
    }
    RadioGroup1[0]->setChecked(true);

    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
    frame->addBox(QStringLiteral("药品编码："), Edit_YPBM);
    frame->boxes->addWidget(btYPBM);
    frame->boxes->addWidget(stYPMC);
    frame->addBox(QStringLiteral("往来单位："), Edit_WLDW);
    frame->boxes->addWidget(btWLDW);
    frame->boxes->addWidget(stWLDW);
    frame->boxes->addWidget(lbBM1);
    frame->boxes->addWidget(DBLookupComboboxEh_BM1);
    frame->boxes->addWidget(lbBM2);
    frame->boxes->addWidget(DBLookupComboboxEh_BM2);
    frame->addBox(QStringLiteral("药品类别："), DBLookupComboboxEh_LB);
    frame->boxes->addWidget(group);
    frame->boxes->addStretch();

    // The kinds to the left of the frame.
    DBGridEh1 = new QTableWidget(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumnCount(1);
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("单据类型")});
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* split = new QSplitter(this);
    // The frame leaves the form's own layout before the splitter adopts it, so that two owners do
    // not both manage its geometry.
    layout()->removeWidget(frame);
    split->addWidget(DBGridEh1);
    split->addWidget(frame);
    // Index 1 is the frame: extra width goes to the documents, while the kind list keeps its size.
    split->setStretchFactor(1, 1);
    layout()->addWidget(split);

    frame->printOptions.PaperSize = 9;
    frame->exportTitle = kCaption;

    // CheckOtherRight returns true when the right is refused, so the flag can take the result as
    // it is. KindChosen and Run negate it when they ask for the columns.
    HideTransferDifference = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_CE"));
    const QDate today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    LoadDepartmentLookup(dm, departments_, false, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM1, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    FillLookupBox(DBLookupComboboxEh_BM2, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    chooseAll(DBLookupComboboxEh_BM1);
    chooseAll(DBLookupComboboxEh_BM2);
    IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"),
                     QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_LB, categories_, QStringLiteral("BM"), QStringLiteral("MC"));
    chooseAll(DBLookupComboboxEh_LB);
    DateHelpers::FillDatePresets(ComboBox_sd);
    const bool admin = dm.LoginName == QLatin1String("admin");
    btAuditALL->setEnabled(admin);
    btCancelALL->setEnabled(admin);

    // Drops the frame's own connections to these two buttons before new ones are made. Otherwise a
    // click could still reach the frame's handler directly, past the right check in tbPrintClick
    // or tbDCClick.
    QObject::disconnect(tbPrint, nullptr, frame, nullptr);
    QObject::disconnect(tbDC, nullptr, frame, nullptr);
    connect(tbPrint, &QPushButton::clicked, this, &TFormCX_FindDJ::tbPrintClick);
    connect(tbDC, &QPushButton::clicked, this, &TFormCX_FindDJ::tbDCClick);
    connect(tbTJ, &QPushButton::clicked, this, &TFormCX_FindDJ::tbTJClick);
    connect(btAuditALL, &QPushButton::clicked, this, &TFormCX_FindDJ::btAuditALLClick);
    connect(btCancelALL, &QPushButton::clicked, this, &TFormCX_FindDJ::btCancelALLClick);
    connect(btWLDW, &QPushButton::clicked, this, &TFormCX_FindDJ::btWLDWClick);
    // textEdited fires for typing but not for setText. Typing therefore clears the old partner
    // name, which tells Edit_WLDWExit to look the text up again, while a code set by the picker
    // keeps its name.
    connect(Edit_WLDW, &QLineEdit::textEdited, stWLDW, &QLabel::clear);
    connect(Edit_WLDW, &QLineEdit::editingFinished, this, &TFormCX_FindDJ::Edit_WLDWExit);
    connect(ComboBox_sd, &QComboBox::activated, this, [this] {
        DateHelpers::GetPresetDateRange(ComboBox_sd->currentText(), dm_.SessionDate, DateTimePicker1, DateTimePicker2);
    });
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, &TFormCX_FindDJ::DBGridEh2DblClick);
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this](int row) { KindChosen(row); });
    // The first click of the pair has already made the row current, so Run searches the kind that
    // was double-clicked.
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this] { Run(); });

    // The kinds of the set's catalogue; the first is chosen.
    const auto kinds = finder::ListedKinds(dm.MainConnection);
    DBGridEh1->setRowCount(int(kinds.size()));
    for (int i = 0; i < kinds.size(); ++i) {
        auto* item = new QTableWidgetItem(kinds[i].second);
        // The visible text is for the user only; KindChosen finds the kind again by this key.
        item->setData(Qt::UserRole, kinds[i].first);
        DBGridEh1->setItem(i, 0, item);
    }
    // Moving the current cell from none to the first row emits currentCellChanged, and so
    // KindChosen sets up the first kind without a direct call. With an empty catalogue kind_ stays
    // null.
    if (!kinds.isEmpty())
        DBGridEh1->setCurrentCell(0, 0);
}

// Runs on each change of the current row. The extra condition is dropped first, so it does not
// carry over from one kind to the next. If the row is -1 or its key is unknown, the method stops
// there and kind_ keeps its former value.
void TFormCX_FindDJ::KindChosen(int row)
{
    ExtraCondition = {};
    const QTableWidgetItem* item = row >= 0 ? DBGridEh1->item(row, 0) : nullptr;
    const finder::FinderKind* kind = item ? finder::FindKind(item->data(Qt::UserRole).toString()) : nullptr;
    if (!kind)
        return;
    kind_ = kind;
    CurrentTable = kind->table.text();

    const bool transfer = finder::IsTransfer(*kind);
    lbBM1->setText(transfer ? QStringLiteral("调出部门：") : QStringLiteral("部    门："));
    lbBM2->setVisible(transfer);
    DBLookupComboboxEh_BM2->setVisible(transfer);
    // A transfer can be filtered by department even when it has no BMMC column. For a kind with
    // neither, the box goes back to "all" and is disabled, so the display agrees with what
    // request() sends.
    const bool department = transfer || finder::HasColumn(*kind, QStringLiteral("BMMC"));
    if (!department)
        chooseAll(DBLookupComboboxEh_BM1);
    DBLookupComboboxEh_BM1->setEnabled(department);

    // Kinds marked as money take no medicine filter. The medicine boxes are emptied below, but the
    // category box is only disabled: its choice is ignored for now and applies again when a kind
    // that allows it is chosen.
    Edit_YPBM->setEnabled(!kind->money);
    btYPBM->setEnabled(!kind->money);
    DBLookupComboboxEh_LB->setEnabled(!kind->money);
    if (kind->money) {
        Edit_YPBM->clear();
        stYPMC->clear();
    }
    const bool partner = finder::HasColumn(*kind, QStringLiteral("DWMC"));
    Edit_WLDW->setEnabled(partner);
    btWLDW->setEnabled(partner);
    if (!partner) {
        Edit_WLDW->clear();
        stWLDW->clear();
    }

    // The kind's columns and no rows until the next search; each kind keeps its own layout.
    searched_ = false;
    frame->layoutKey = objectName() + u'_' + CurrentTable;
    frame->ResetColumns(finder::KindColumns(*kind, dm_.Settings.HideCost, !HideTransferDifference));
}

// Turns the boxes into search criteria. A disabled box leaves its field at the default, except
// that the department falls back to "%" explicitly. The receiving department is tested by kind
// instead, because its box is hidden for other kinds and not disabled.
finder::FinderRequest TFormCX_FindDJ::request() const
{
    finder::FinderRequest r;
    r.from = DateTimePicker1->date();
    r.to = DateTimePicker2->date();
    r.department = DBLookupComboboxEh_BM1->isEnabled() ? code(DBLookupComboboxEh_BM1) : kAll;
    if (kind_ && finder::IsTransfer(*kind_))
        r.receiving = code(DBLookupComboboxEh_BM2);
    if (Edit_YPBM->isEnabled())
        r.medicine = Edit_YPBM->text().trimmed();
    if (DBLookupComboboxEh_LB->isEnabled())
        r.category = code(DBLookupComboboxEh_LB);
    if (Edit_WLDW->isEnabled())
        r.partner = Edit_WLDW->text().trimmed();
    r.state = RadioGroup1[1]->isChecked()   ? finder::State::Approved
              : RadioGroup1[2]->isChecked() ? finder::State::Pending
                                            : finder::State::All;
    r.extra = ExtraCondition;
    return r;
}

void TFormCX_FindDJ::Run()
{
    // CheckBillRight returns true when the right is refused, hence the return. The right is asked
    // for the kind's table, so a user may see one kind and not another.
    if (!kind_ || CheckBillRight(dm_, CurrentTable, QStringLiteral("See")))
        return;
    const finder::FinderRequest r = request();
    // The restriction concerns a transfer search with both sides open. With one side set, say the
    // sending department to a single code and the receiving one to "%", the test fails and the
    // search goes on.
    if (finder::IsTransfer(*kind_) && r.department == kAll && r.receiving == kAll) {
        // A franchise store never sees every department's transfers; others need the right, whose
        // own refusal comes first.
        const bool refused = dm_.Settings.IsFranchiseDept || CheckOtherRight(dm_, this, QStringLiteral("SEE_ALL_DJ"));
        const QString refusal = finder::TransferRefusal(*kind_, r, dm_.Settings.IsFranchiseDept, !refused);
        if (!refusal.isEmpty()) {
            MsgBox(this, refusal, kHint, mb::Ok | mb::IconWarning);
            return;
        }
    }
    // WaitCursor lives inside the try block, so unwinding destroys it before the handler shows the
    // error box.
    try {
        WaitCursor busy;
        frame->ResetColumns(finder::KindColumns(*kind_, dm_.Settings.HideCost, !HideTransferDifference));
        frame->showPaged(finder::Search(dm_, *kind_, r));
    } catch (const db::DbError& e) {
        ShowErrorBox(this, e.message());
        return;
    }
    searched_ = true;
    // The footer takes the count of the whole paged result, while table() below may hold just the
    // pages loaded so far.
    frame->setFooters({{QStringLiteral("ID"), QString::number(frame->paged()->count())}});
    if (frame->table().count() > 0)
        DBGridEh2->view()->setCurrentIndex(frame->model()->index(0, 0));
}

void TFormCX_FindDJ::tbTJClick()
{
    TFormCX_TJ d(dm_, dm_.MainConnection, this, QStringLiteral("PUBLIC"));
    // The condition is only stored here and takes effect at the next Run. Cancelling the dialog
    // keeps the previous one.
    if (d.exec() == QDialog::Accepted)
        ExtraCondition = d.Condition;
}

void TFormCX_FindDJ::tbPrintClick()
{
    if (!kind_ || CheckBillRight(dm_, CurrentTable, QStringLiteral("Print")))
        return;
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    frame->printOptions.Title = kCaption;
    frame->printOptions.FooterText = QStringLiteral("制表日期：") + DateHelpers::FormatDateDash(QDateTime(today, {}));
    frame->Print();
}

void TFormCX_FindDJ::tbDCClick()
{
    if (!kind_ || CheckBillRight(dm_, CurrentTable, QStringLiteral("Export")))
        return;
    frame->Export();
}

void TFormCX_FindDJ::DBGridEh2DblClick()
{
    const int row = DBGridEh2->view()->currentIndex().row();
    // A double click can come while no cell is current, which gives row -1, so the row is checked
    // against the table before its ID is read.
    if (!kind_ || row < 0 || row >= frame->table().count())
        return;
    const QString id = frame->table().value(row, QStringLiteral("ID")).toString();
    if (id.isEmpty())
        return;
    if (!windowProvided())
        return;
    // Mode 0 opens the document for the user; RunBatch passes 1 to approve and 2 to unapprove.
    WindowRegistry::OpenBillForm(CurrentTable, id, 0);
}

bool TFormCX_FindDJ::windowProvided()
{
    if (WindowRegistry::CanOpenBill(CurrentTable))
        return true;
    WindowRegistry::SayMissing(this, DBGridEh1->currentItem() ? DBGridEh1->currentItem()->text() : CurrentTable);
    return false;
}

QList<finder::ListedDocument> TFormCX_FindDJ::listed()
{
    QList<finder::ListedDocument> out;
    PagedResult* result = frame->paged();
    if (!result)
        return out;
    // Its own reader, from the first row: the grid may hold only the pages scrolled to.
    std::unique_ptr<PageSource> reader = result->Reader();
    reader->Restart();
    for (ResultPage page = reader->ReadNext(); !page.rows.isEmpty(); page = reader->ReadNext()) {
        // Positions are looked up in each page's own field list. A missing ID or SH column yields
        // an empty number or a null state instead of a wrong column.
        const int id = fieldIndex(page.fields, QStringLiteral("ID"));
        const int sh = fieldIndex(page.fields, QStringLiteral("SH"));
        for (const QVariantList& row : page.rows)
            out << finder::ListedDocument{id >= 0 ? row.value(id).toString() : QString(), sh >= 0 ? row.value(sh) : QVariant()};
        // Leaves after the last page without asking for a further, empty one.
        if (reader->atEnd())
            break;
    }
    return out;
}

// Puts the listed documents through their own windows one after another. The numbers are collected
// in full before the first window opens, so documents changing state during the walk do not alter
// the list being walked. The first failure ends the walk, and the closing search shows what was
// reached.
void TFormCX_FindDJ::RunBatch(bool approve)
{
    // The buttons are disabled for other users, but their click methods are public, so the login
    // is tested here as well.
    if (!kind_ || dm_.LoginName != QLatin1String("admin"))
        return;
    // For a kind the batch skips, no document window is required. The question is still asked, ids
    // stays empty and the run amounts to a fresh search.
    const bool skipped = finder::SkippedByBatch(*kind_);
    if (!skipped && !windowProvided())
        return;
    const QString question = approve ? QStringLiteral("您确信要执行全部审核通过吗?") : QStringLiteral("您确信要执行全部取消审核吗?");
    // The second button is the default, so pressing Enter by habit answers No.
    if (MsgBox(this, question, kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;

    QStringList ids;
    QString failure;
    try {
        // Without a search for the current kind there is nothing listed, and ids stays empty.
        if (searched_ && !skipped)
            ids = finder::BatchDocuments(*kind_, listed(), approve);
    } catch (const db::DbError& e) {
        // A read error leaves failure set, so the loop below does not start and the message is
        // shown after it.
        failure = e.message();
    }
    {
        // Each document window checks, posts and reports its own; the successes go unsaid. The
        // notices and the grid come back however the walk ends.
        struct Restore {
            TFormDM& dm;
            DataGrid* grid;
            ~Restore()
            {
                dm.ShowPostMessages = true;
                grid->setUpdatesEnabled(true);
            }
        } restore{dm_, DBGridEh2};
        dm_.ShowPostMessages = false;
        DBGridEh2->setUpdatesEnabled(false);
        // The message counts from one: an exception at i = 2 reports the third document, with the
        // two before it already handled and the later ones untouched.
        for (int i = 0; i < ids.size() && failure.isEmpty(); ++i) {
            try {
                WindowRegistry::OpenBillForm(CurrentTable, ids[i], approve ? 1 : 2);
                // Lets pending events through between documents, so the application keeps
                // responding during a long run.
                QCoreApplication::processEvents();
            } catch (const std::exception& e) {
                // Nothing handled it: the walk stops at this document.
                failure = QStringLiteral("第%1张单据[%2]处理出错，其后的单据未处理：\r\r%3")
                              .arg(i + 1)
                              .arg(ids[i], QString::fromUtf8(e.what()));
            }
        }
    }
    // The guard's block has ended, so the grid paints and notices are on again before the error
    // box and the new search. The document windows may have come to the front, hence the raise.
    show();
    raise();
    dm_.ActivateChildTab(this);
    if (!failure.isEmpty())
        ShowErrorBox(this, failure);
    Run();
    dm_.ActivateChildTab(this);
}

// Resolves typed text to a partner. editingFinished comes both on Enter and on loss of focus; a
// name already in stWLDW shows the text was resolved, so the second signal does not query again.
void TFormCX_FindDJ::Edit_WLDWExit()
{
    const QString text = Edit_WLDW->text().trimmed();
    if (text.isEmpty() || !stWLDW->text().isEmpty())
        return;
    const db::Dialect& d = dm_.MainConnection.dialect();
    // BM must equal the text, while JP, DH and SJ go through MatchText, which supplies both the
    // SQL for this database's dialect and the parameter to bind. One hit in any of the four is
    // enough.
    const db::TextCondition jp = db::MatchText(d, db::Name("JP"), QStringLiteral("jp"), text);
    const db::TextCondition dh = db::MatchText(d, db::Name("DH"), QStringLiteral("dh"), text);
    const db::TextCondition sj = db::MatchText(d, db::Name("SJ"), QStringLiteral("sj"), text);
    RowSet matches(dm_.MainConnection);
    matches.Open(QStringLiteral("select * from BM_WLDW where (BM=:bm or ") + jp.sql + QStringLiteral(" or ") + dh.sql +
                     QStringLiteral(" or ") + sj.sql + QStringLiteral(") and QY_FLAG='T' order by BM"),
                 {{QStringLiteral("bm"), text}, {jp.param, jp.value}, {dh.param, dh.value}, {sj.param, sj.value}});
    // Has to come before the count: when it removes every match, the user gets the same message as
    // for no match at all.
    DropHiddenPartners(dm_, matches);
    if (matches.count() == 0)
        MsgBox(this, QStringLiteral("无符合条件的往来单位！"), kHint, mb::Ok | mb::IconWarning);
    int row = 0;
    PickFromPartnerMatches(dm_, matches, row);
    // With no row left both boxes are emptied, so text that matched nothing is not used as a
    // partner filter.
    Edit_WLDW->setText(matches.count() > 0 ? matches.value(0, QStringLiteral("BM")).toString() : QString());
    stWLDW->setText(matches.count() > 0 ? matches.value(0, QStringLiteral("MC")).toString() : QString());
}

void TFormCX_FindDJ::btWLDWClick()
{
    QString c, name;
    // A cancelled picker leaves the current partner as it was.
    if (!PickPartner(c, name, QStringLiteral("GHS")))
        return;
    Edit_WLDW->setText(c);
    stWLDW->setText(name);
}

void TFormCX_FindDJ::keyPressEvent(QKeyEvent* event)
{
    // A true result means the key has been used to move the focus, so the base class must not
    // handle it again.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportForm::keyPressEvent(event);
}
