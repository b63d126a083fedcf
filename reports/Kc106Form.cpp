/*
 * Builds one filter window that serves four transfer reports: goods sent or received, as a summary
 * or in detail. The constructor lays out the boxes and ties each department box to a reload of its
 * warehouse box; the detail windows add medicine, manufacturer and number boxes with lookups. Run
 * stores the period as text, collects the boxes through filters() and either pages a query or
 * fills the in-memory table. The two name labels carry the lookup state: an empty label means the
 * text beside it is not resolved yet. The small classes at the end only choose side, detail,
 * captions and print key.
 */
#include "Kc106Form.h"

#include "StockReportFilters.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/SearchIndex.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
// Key the constructor looks for to preselect a row in the department and category boxes.
const QString kAll = QStringLiteral("%");

QComboBox* lookupBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxVisibleItems(20);
    return box;
}

QLabel* nameDisplay(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(160);
    return l;
}

QPushButton* smallButton(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(QLatin1String(name));
    // Without this, Enter pressed in an edit of a dialog could click the button and open a picker.
    b->setAutoDefault(false);
    b->setFixedWidth(24);
    return b;
}
}  // namespace

// The row sets are bound to the main connection in the initialiser list because the body loads
// them at once. Summary windows leave the detail pointers null, so code that touches those widgets
// must test detail_ first.
TTransferReportForm::TTransferReportForm(QWidget* owner, TFormDM& dm, transfers::Side side, bool detail,
                                         const QString& objectName, const QString& caption, const QString& printKey)
    : TFilterReportForm(owner, dm, objectName, caption, {printKey, FilterReportOptions::Period::Range, false}),
      side_(side), detail_(detail), sendingDepts_(dm.MainConnection), receivingDepts_(dm.MainConnection),
      sendingStores_(dm.MainConnection), receivingStores_(dm.MainConnection), categories_(dm.MainConnection)
{
    const bool out = side == transfers::Side::Out;
    DBLookupComboboxEh_DCBM = lookupBox(this, "DBLookupComboboxEh_DCBM");
    DBLookupComboboxEh_DCCK = lookupBox(this, "DBLookupComboboxEh_DCCK");
    DBLookupComboboxEh_DRBM = lookupBox(this, "DBLookupComboboxEh_DRBM");
    DBLookupComboboxEh_DRCK = lookupBox(this, "DBLookupComboboxEh_DRCK");
    DBLookupComboboxEh_LB = lookupBox(this, "DBLookupComboboxEh_LB");
    // The window's own side lists the operator's departments; the other side every one.
    LoadDepartmentLookup(dm, sendingDepts_, false, out, QStringLiteral("ALL"));
    // Side::Out passes true for the sending list and false for the receiving one; Side::In swaps
    // them, so one constructor serves both directions.
    LoadDepartmentLookup(dm, receivingDepts_, false, !out, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_DCBM, sendingDepts_, QStringLiteral("BM"), QStringLiteral("MC"));
    FillLookupBox(DBLookupComboboxEh_DRBM, receivingDepts_, QStringLiteral("BM"), QStringLiteral("MC"));
    IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"), QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_LB, categories_, QStringLiteral("BM"), QStringLiteral("MC"));
    // findData gives -1 when the key is absent, and index -1 would leave the box without a
    // selection; max turns that into the first row.
    DBLookupComboboxEh_LB->setCurrentIndex(std::max(0, DBLookupComboboxEh_LB->findData(kAll)));
    frame->addBox(QStringLiteral("调出部门："), DBLookupComboboxEh_DCBM);
    frame->addBox(QStringLiteral("调出仓库："), DBLookupComboboxEh_DCCK);
    frame->addBox(QStringLiteral("调入部门："), DBLookupComboboxEh_DRBM);
    frame->addBox(QStringLiteral("调入仓库："), DBLookupComboboxEh_DRCK);
    frame->addBox(QStringLiteral("药品类别："), DBLookupComboboxEh_LB);
    for (QComboBox* box : {DBLookupComboboxEh_DCBM, DBLookupComboboxEh_DRBM})
        box->setCurrentIndex(std::max(0, box->findData(kAll)));
    // The departments were selected before the signals are connected, so these two calls load the
    // warehouse boxes for the starting selection. Without them the boxes would wait for the user
    // to change a department.
    DBLookupComboboxEh_DCBMKeyValueChanged();
    DBLookupComboboxEh_DRBMKeyValueChanged();
    connect(DBLookupComboboxEh_DCBM, &QComboBox::currentIndexChanged, this,
            &TTransferReportForm::DBLookupComboboxEh_DCBMKeyValueChanged);
    connect(DBLookupComboboxEh_DRBM, &QComboBox::currentIndexChanged, this,
            &TTransferReportForm::DBLookupComboboxEh_DRBMKeyValueChanged);

    if (detail) {
        Edit_YPBM = new QLineEdit(this);
        Edit_YPBM->setObjectName(QStringLiteral("Edit_YPBM"));
        btYPBM = smallButton(this, "btYPBM");
        stYPMC = nameDisplay(this, "stYPMC");
        frame->addBox(QStringLiteral("药品名称："), Edit_YPBM);
        frame->boxes->addWidget(btYPBM);
        frame->boxes->addWidget(stYPMC);
        Edit_SCCJ = new QLineEdit(this);
        Edit_SCCJ->setObjectName(QStringLiteral("Edit_SCCJ"));
        btChoiceSCCJ = smallButton(this, "btChoiceSCCJ");
        stSCCJ = nameDisplay(this, "stSCCJ");
        frame->addBox(QStringLiteral("生产厂家："), Edit_SCCJ);
        frame->boxes->addWidget(btChoiceSCCJ);
        frame->boxes->addWidget(stSCCJ);
        Edit_ID = new QLineEdit(this);
        Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
        frame->addBox(QStringLiteral("单据号码："), Edit_ID);
        // Any edit drops the name found for the earlier text. The exit handlers take an empty
        // label as the sign to search again, so an old name does not stay beside a new code.
        connect(Edit_YPBM, &QLineEdit::textChanged, stYPMC, &QLabel::clear);
        connect(Edit_SCCJ, &QLineEdit::textChanged, stSCCJ, &QLabel::clear);
        callOnEveryExit(Edit_YPBM, [this] { Edit_YPBMExit(); });
        callOnEveryExit(Edit_SCCJ, [this] { Edit_SCCJExit(); });
        connect(btYPBM, &QPushButton::clicked, this, &TTransferReportForm::btYPBMClick);
        connect(btChoiceSCCJ, &QPushButton::clicked, this, &TTransferReportForm::btChoiceSCCJClick);
        tbBL = new QPushButton(QStringLiteral("表栏[&B]"), this);
        tbBL->setObjectName(QStringLiteral("tbBL"));
        tbBL->setAutoDefault(false);
        frame->addButton(tbBL);
        connect(tbBL, &QPushButton::clicked, this, &TTransferReportForm::tbBLClick);
        table().AddColumns(transfers::DetailColumns());
        // tbBLClick hands this key to the column dialog; both the key and the button are set up
        // only in this branch.
        frame->layoutKey = objectName;
    } else {
        table().AddColumns(transfers::SummaryColumns(dm.Settings.IsFranchiseDept));
    }
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The bounds test comes first, so that neither isTotalsRow nor value is asked for a row
        // that table() does not hold. The totals row stands for no single medicine.
        if (index.row() >= table().count() || table().isTotalsRow(index.row()))
            return;
        const QString code = table().value(index.row(), QStringLiteral("YPBM")).toString();
        if (!code.isEmpty())
            ShowDrugPicture(this, code, QString());
    });
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 0;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    // Answers names while a report is printed. The dates are the strings stored by Run, not the
    // date boxes, so they describe the last run; an unknown name gives nullopt.
    frame->printVariables = [this](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("起始日期"))
            return FDateFrom;
        if (r.name == QStringLiteral("截止日期"))
            return FDateTo;
        if (r.name == QStringLiteral("调出部门"))
            return DBLookupComboboxEh_DCBM->currentText().trimmed();
        if (r.name == QStringLiteral("调入部门"))
            return DBLookupComboboxEh_DRBM->currentText().trimmed();
        if (r.name == QStringLiteral("调出仓库"))
            return DBLookupComboboxEh_DCCK->currentText();
        if (r.name == QStringLiteral("调入仓库"))
            return DBLookupComboboxEh_DRCK->currentText();
        return std::nullopt;
    };
    finishCreation();
}

void TTransferReportForm::DBLookupComboboxEh_DCBMKeyValueChanged()
{
    // Each warehouse box has its own row set, so reloading the sending side leaves the receiving
    // list untouched.
    reports::LoadWarehouseBox(DBLookupComboboxEh_DCCK, sendingStores_, boxCode(DBLookupComboboxEh_DCBM));
}

void TTransferReportForm::DBLookupComboboxEh_DRBMKeyValueChanged()
{
    reports::LoadWarehouseBox(DBLookupComboboxEh_DRCK, receivingStores_, boxCode(DBLookupComboboxEh_DRBM));
}

// Takes the box contents afresh on each call. In a summary window the number, medicine and
// manufacturer keep their defaults, because their edits do not exist there.
transfers::TransferFilters TTransferReportForm::filters() const
{
    transfers::TransferFilters f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.sendingDepartment = boxCode(DBLookupComboboxEh_DCBM);
    f.sendingWarehouse = boxCode(DBLookupComboboxEh_DCCK);
    f.receivingDepartment = boxCode(DBLookupComboboxEh_DRBM);
    f.receivingWarehouse = boxCode(DBLookupComboboxEh_DRCK);
    f.category = boxCode(DBLookupComboboxEh_LB);
    if (detail_) {
        f.number = Edit_ID->text().trimmed();
        // An unresolved medicine text still filters as an exact code; a manufacturer only by the
        // name found for it.
        f.medicine = Edit_YPBM->text().trimmed();
        f.manufacturer = stSCCJ->text();
    }
    return f;
}

void TTransferReportForm::Run()
{
    Operation op(this, kOperationFailed);
    // Both ends are widened to whole days: 2024-03-05 in both boxes gives 2024-03-05 00:00:00 to
    // 2024-03-05 23:59:59. These strings serve the heading and the print variables; the reads get
    // plain dates through filters().
    FDateFrom = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    FDateTo = DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    frame->printOptions.PageHeader = QStringLiteral("日期范围:") + FDateFrom + QStringLiteral("至") + FDateTo;
    WaitCursor wait;
    // Details are shown through a paged query and do not pass through table(); a summary is read
    // into table() completely and then shown. Either way the rows of the previous run are cleared
    // first.
    if (detail_) {
        table().Clear();
        frame->showPaged(transfers::TransferDetailQuery(dm_, side_, filters()));
        // The footer under ID is a row count, so it can be set only after showPaged has put the
        // new query in place.
        frame->setFooters({{QStringLiteral("ID"), QString::number(frame->paged()->count())}});
    } else {
        table().Clear();
        transfers::ReadTransferSummary(dm_, side_, filters(), table());
        frame->showTable();
        // The cost rule again after every run, a franchise store's too.
        table().ApplyTo(*DBGridEh1, dm_, QString());
    }
    // An empty result has no index (0, 0) to select, and before anything is shown there may be no
    // model.
    if (frame->model() && frame->model()->rowCount() > 0)
        DBGridEh1->view()->setCurrentIndex(frame->model()->index(0, 0));
}

// Adds no totals of its own; the one footer set in this class comes from Run.
void TTransferReportForm::summarise(const report::ReportScope&) {}

// Resolves the medicine box to one row of BM_YP and writes its code and name back. With 'typed'
// false only an exact BM matches, which suits a code that came from the picker. When nothing
// matches or the choice is given up, the box and its label stay as they are.
void TTransferReportForm::lookUpMedicine(bool typed)
{
    const QString text = Edit_YPBM->text().trimmed();
    db::Connection& c = dm_.MainConnection;
    QString sql = QStringLiteral("select BM, MC, GG, JXMC, SCCJ, JLDW, LB from BM_YP where BM=:t");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("t"), text}};
    if (typed) {
        // The condition is built with the same parameter name t that is already in params, so that
        // first entry serves both statements and only the additional parameters are appended.
        const db::SearchCondition contains =
            db::CodeOrColumnsContain(c.dialect(), db::Name("BM_YP"), {db::Name("BM"), db::Name("TM")}, QStringLiteral("t"),
                                     {db::Name("JP"), db::Name("MC")}, {}, QStringLiteral("jp"), text);
        sql = QStringLiteral("select BM, MC, GG, JXMC, SCCJ, JLDW, LB from BM_YP where ") + contains.sql;
        params.append(contains.params);
    }
    sql += QStringLiteral(" order by LB, BM");
    RowSet matches(c);
    matches.Open(sql, params);
    if (matches.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    int row = 0;
    // A true result ends the lookup just as a negative row does; only false with a valid row goes
    // on to fill the boxes.
    if (PickFromDrugMatches(dm_, matches, QString(), row) || row < 0)
        return;
    // Filling in the code is not typing: with signals blocked, textChanged does not clear the
    // label. Code and name are then taken from the same row.
    const QSignalBlocker quiet(Edit_YPBM);
    Edit_YPBM->setText(matches.value(row, QStringLiteral("BM")).toString().trimmed());
    stYPMC->setText(matches.value(row, QStringLiteral("MC")).toString().trimmed());
}

void TTransferReportForm::Edit_YPBMExit()
{
    // A resolved text is not searched again on leaving the box. After a failed search the label is
    // still empty, so the next exit searches and warns again.
    if (!Edit_YPBM->text().trimmed().isEmpty() && stYPMC->text().isEmpty())
        lookUpMedicine(true);
}

void TTransferReportForm::btYPBMClick()
{
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty() || params.first().isEmpty())
        return;
    // The picker's first entry is a comma-separated list whose first part is the code: "A01,x"
    // gives "A01". Signals are not blocked here, so changing the text clears the old name before
    // the exact lookup sets the new one.
    Edit_YPBM->setText(params.first().split(u',').first().trimmed());
    lookUpMedicine(false);
}

// Resolves the typed text by exact code or by a match on JP. The label matters beyond display:
// filters() takes the manufacturer from it, so a failed or cancelled search leaves that filter
// empty.
void TTransferReportForm::Edit_SCCJExit()
{
    const QString text = Edit_SCCJ->text().trimmed();
    if (text.isEmpty() || !stSCCJ->text().isEmpty())
        return;
    db::Connection& c = dm_.MainConnection;
    const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), text);
    RowSet matches(c);
    matches.Open(QStringLiteral("select BM, MC from BM_SCCJ where BM=:t or ") + jp.sql + QStringLiteral(" order by BM"),
                 {{QStringLiteral("t"), text}, {jp.param, jp.value}});
    if (matches.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的生产厂家！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    QString code, name;
    // One match is taken without asking. With two or more, the picker opens on the typed text, and
    // cancelling it leaves the box unresolved.
    if (matches.count() == 1) {
        code = matches.value(0, QStringLiteral("BM")).toString();
        name = matches.value(0, QStringLiteral("MC")).toString();
    } else if (!PickManufacturer(code, name, text)) {
        return;
    }
    const QSignalBlocker quiet(Edit_SCCJ);
    Edit_SCCJ->setText(code.trimmed());
    stSCCJ->setText(name.trimmed());
}

// Opens the picker with no search text. Cancelling keeps the present code and name, while a choice
// replaces both together.
void TTransferReportForm::btChoiceSCCJClick()
{
    QString code, name;
    if (!PickManufacturer(code, name, QString()))
        return;
    const QSignalBlocker quiet(Edit_SCCJ);
    Edit_SCCJ->setText(code.trimmed());
    stSCCJ->setText(name.trimmed());
}

void TTransferReportForm::tbBLClick() { OpenColumnStyleDialog(*DBGridEh1, frame->layoutKey, QString()); }

// The four windows differ only in these arguments. Side::Out makes the sending side the window's
// own, and false selects the summary path in the constructor, filters() and Run.
TFormKc106::TFormKc106(QWidget* owner, TFormDM& dm)
    : TTransferReportForm(owner, dm, transfers::Side::Out, false, QStringLiteral("FormKc106"),
                          QStringLiteral("调出药品汇总表"), QStringLiteral("KC106"))
{
}
TFormKc107::TFormKc107(QWidget* owner, TFormDM& dm)
    : TTransferReportForm(owner, dm, transfers::Side::Out, true, QStringLiteral("FormKc107"),
                          QStringLiteral("调出药品明细表"), QStringLiteral("KC107"))
{
}
// With Side::In the receiving box becomes the window's own side; the rest of the behaviour is
// shared with the sending windows.
TFormKc108::TFormKc108(QWidget* owner, TFormDM& dm)
    : TTransferReportForm(owner, dm, transfers::Side::In, false, QStringLiteral("FormKc108"),
                          QStringLiteral("调入药品汇总表"), QStringLiteral("KC108"))
{
}
TFormKc109::TFormKc109(QWidget* owner, TFormDM& dm)
    : TTransferReportForm(owner, dm, transfers::Side::In, true, QStringLiteral("FormKc109"),
                          QStringLiteral("调入药品明细表"), QStringLiteral("KC109"))
{
}
