/*
 * Builds a desk of two mirrored pages, index 0 for registrations and index 1 for prescriptions,
 * each with filter boxes, buttons and a grid over its own RowSet. Every listing takes one path:
 * retrieve() turns the page's boxes into a DeskFilter, OpenDeskList() refills the RowSet, the
 * model is refreshed, and rowChanged() sets the buttons from the row that is now current. Showing
 * a tab, the query button and a closed dialog lead into that path. Handlers that open an existing
 * row read its id first and hand it to retrieve() as keep, so the same row is current again
 * afterwards.
 */
#include "MZ_JZForm.h"

#include "ClinicForms.h"
#include "ClinicGrid.h"
#include "MZ_GHForm.h"
#include "MZ_KFForm.h"

#include "base/DateHelpers.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <algorithm>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace clinic {

using namespace forms;

namespace {

// Null comes out as an empty string and surrounding blanks go, so ids and flags such as "T" can be
// compared with ==.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Both lists share these columns except the ninth, which is KFMC for registrations and YYMC for
// prescriptions.
QList<ShownColumn> deskColumns(bool registrations)
{
    return {{"ID", "单号"},
            {"RQ", "日期"},
            {"XM", "姓名"},
            {"XB", "性别"},
            {"NL", "年龄"},
            {"DZ", "住址"},
            {"DH", "电话"},
            {"SHMC", "审核状态"},
            {registrations ? "KFMC" : "YYMC", registrations ? "开方状态" : "发药状态"},
            {"BMMC", "部门"},
            {"KSMC", "科室"},
            {"YSMC", "医生"},
            {"ZDR", "制单人"},
            {"BZ", "备注"}};
}

// Modal: run and freed.
template <class Dialog>
void runDialog(Dialog* d)
{
    // The dialog is deleted when this function returns, thus before the caller queries its list
    // again; the pointer passed in must not be used after the call.
    std::unique_ptr<Dialog> hold(d);
    hold->exec();
}

}  // namespace

// The order here matters: boxes first, then the opened lists, then models and connections, and
// last the first query, which reads all of them.
TFormMZ_JZ::TFormMZ_JZ(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormMZ_JZ"), QStringLiteral("就诊")), dm_(dm),
      ghd_(std::make_unique<RowSet>(dm.MainConnection)), cfd_(std::make_unique<RowSet>(dm.MainConnection)),
      depts_(std::make_unique<RowSet>(dm.MainConnection))
{
    // Both date boxes of both pages start on this one day, so the first query covers a single day.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    // Each page has its own section list because its department box narrows it separately; the
    // departments in depts_ serve both pages.
    sections_[0] = std::make_unique<RowSet>(dm.MainConnection);
    sections_[1] = std::make_unique<RowSet>(dm.MainConnection);
    LoadDepartmentLookup(dm_, *depts_, true, true, QStringLiteral("ALL"));

    auto* top = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    top->addWidget(PageControl1);
    for (int p = 0; p < 2; ++p) {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        auto* f = new QGridLayout;
        v->addLayout(f);
        const QString n = QString::number(p + 1);
        // Appends the page number to the base: "DateTimePicker1_" becomes "DateTimePicker1_1" on
        // the first page and "DateTimePicker1_2" on the second.
        const auto named = [&](QWidget* w, const char* base) { w->setObjectName(QLatin1String(base) + n); };
        DateFrom[p] = DateHelpers::NewDateBox(page, nullptr, today);
        DateTo[p] = DateHelpers::NewDateBox(page, nullptr, today);
        named(DateFrom[p], "DateTimePicker1_");
        named(DateTo[p], "DateTimePicker2_");
        ComboBox_sd[p] = new QComboBox(page);
        named(ComboBox_sd[p], "ComboBox_sd");
        DateHelpers::FillDatePresets(ComboBox_sd[p]);
        DBLookupComboboxEh_BM[p] = ComboBox(page, "", {}, 0);
        named(DBLookupComboboxEh_BM[p], "DBLookupComboboxEh_BM");
        DBLookupComboboxEh_KS[p] = ComboBox(page, "", {}, 0);
        named(DBLookupComboboxEh_KS[p], "DBLookupComboboxEh_KS");
        Edit_BillNo[p] = LineEdit(page, "", 0);
        named(Edit_BillNo[p], "Edit_BillNo");
        Edit_CustomerName[p] = LineEdit(page, "", 0);
        named(Edit_CustomerName[p], "Edit_CustomerName");
        Edit_Addr[p] = LineEdit(page, "", 0);
        named(Edit_Addr[p], "Edit_Addr");
        Edit_Tele[p] = LineEdit(page, "", 0);
        named(Edit_Tele[p], "Edit_Tele");
        // The place of an entry is its filter value, 0 for all, 1 for not approved and 2 for
        // approved, so the entries must keep this order. The state box below works the same way.
        ComboBox_SHZT[p] = ComboBox(page, "", {QStringLiteral("全部"), QStringLiteral("未审核"), QStringLiteral("已审核")}, 0);
        named(ComboBox_SHZT[p], "ComboBox_SHZT");
        ComboBox_SHZT[p]->setCurrentIndex(0);
        QComboBox* state = ComboBox(page, "", {QStringLiteral("全部"), p == 0 ? QStringLiteral("未开方") : QStringLiteral("未发药"),
                                               p == 0 ? QStringLiteral("已开方") : QStringLiteral("已发药")}, 0);
        if (p == 0) {
            state->setObjectName(QStringLiteral("ComboBox_KFZT1"));
            // The registrations page starts with state 1, 未开方, while the prescriptions page starts
            // unfiltered.
            state->setCurrentIndex(1);
            ComboBox_KFZT1 = state;
        } else {
            state->setObjectName(QStringLiteral("ComboBox_YYZT2"));
            // Shows "全部" with no entry chosen.
            state->setCurrentIndex(-1);
            // An index of -1 reaches the filter as 0, the same as choosing 全部, because retrieve()
            // raises it.
            state->setPlaceholderText(QStringLiteral("全部"));
            ComboBox_YYZT2 = state;
        }
        // Each call takes two grid columns, the caption at c and the box at c + 1. In the first
        // row the captions stand at 0, 2, 5 and 7, which leaves column 4 for the preset box
        // without a caption.
        const auto put = [&](int r, int c, const QString& caption, QWidget* w) {
            auto* l = new QLabel(caption, page);
            l->setBuddy(w);
            f->addWidget(l, r, c);
            f->addWidget(w, r, c + 1);
        };
        put(0, 0, QStringLiteral("日期："), DateFrom[p]);
        put(0, 2, QStringLiteral("至"), DateTo[p]);
        f->addWidget(ComboBox_sd[p], 0, 4);
        put(0, 5, QStringLiteral("部门："), DBLookupComboboxEh_BM[p]);
        put(0, 7, QStringLiteral("科室："), DBLookupComboboxEh_KS[p]);
        put(1, 0, QStringLiteral("单    号："), Edit_BillNo[p]);
        put(1, 2, QStringLiteral("姓名："), Edit_CustomerName[p]);
        put(1, 4, QStringLiteral("住址："), Edit_Addr[p]);
        put(1, 6, QStringLiteral("电话："), Edit_Tele[p]);
        put(2, 0, QStringLiteral("审核状态："), ComboBox_SHZT[p]);
        put(2, 2, p == 0 ? QStringLiteral("开方状态：") : QStringLiteral("发药状态："), state);

        auto* buttons = new QHBoxLayout;
        v->addLayout(buttons);
        if (p == 0) {
            btAddGHD = Button(page, "btAddGHD", QStringLiteral("挂号[&G]"));
            btModifyGHD = Button(page, "btModifyGHD", QStringLiteral("编辑[&B]"));
            btAddCFD1 = Button(page, "btAddCFD1", QStringLiteral("开方[&K]"));
            btRetrieve1 = Button(page, "btRetrieve1", QStringLiteral("查询[&C]"));
            btExit1 = Button(page, "btExit1", QStringLiteral("退出[&E]"));
            for (QPushButton* b : {btAddGHD, btModifyGHD, btAddCFD1, btRetrieve1, btExit1})
                buttons->addWidget(b);
        } else {
            btAddCFD2 = Button(page, "btAddCFD2", QStringLiteral("开方[&K]"));
            btModifyCFD = Button(page, "btModifyCFD", QStringLiteral("编辑[&B]"));
            btSaleOut = Button(page, "btSaleOut", QStringLiteral("发药[&F]"));
            btRetrieve2 = Button(page, "btRetrieve2", QStringLiteral("查询[&C]"));
            btExit2 = Button(page, "btExit2", QStringLiteral("退出[&E]"));
            for (QPushButton* b : {btAddCFD2, btModifyCFD, btSaleOut, btRetrieve2, btExit2})
                buttons->addWidget(b);
        }
        buttons->addStretch(1);
        auto* grid = new DataGrid(page);
        named(grid, "DBGridEh");
        v->addWidget(grid, 1);
        (p == 0 ? DBGridEh1 : DBGridEh2) = grid;
        PageControl1->addTab(page, p == 0 ? QStringLiteral("挂号信息") : QStringLiteral("开方信息"));

        // Filled before the signal below is connected, so the fill can't run departmentChanged();
        // the direct call after the connection sets up the section box once.
        FillLookup(DBLookupComboboxEh_BM[p], *depts_, QStringLiteral("%"));
        connect(ComboBox_sd[p], &QComboBox::currentIndexChanged, this, [this, p] {
            DateHelpers::GetPresetDateRange(ComboBox_sd[p]->currentText(), dm_.SessionDate, DateFrom[p], DateTo[p]);
        });
        // A new department refills the section box but doesn't query the list; that waits for the
        // query button, a tab change or a closed dialog.
        connect(DBLookupComboboxEh_BM[p], &QComboBox::currentIndexChanged, this, [this, p] { departmentChanged(p); });
        departmentChanged(p);
    }
    // The lists are opened empty first, so that their grids know the columns.
    for (int p = 0; p < 2; ++p) {
        DeskFilter none;
        // The range ends the day before it starts, 1900-01-01 to 1899-12-31, so no date can lie in
        // it.
        none.from = QDate(1900, 1, 1);
        none.to = none.from.addDays(-1);
        OpenDeskList(dm_, rowsOf(p), p == 0 ? DeskList::Registrations : DeskList::Prescriptions, none);
        models_[p] = new RowSetModel(rowsOf(p), this);
        gridOf(p)->setModel(models_[p]);
        ShowColumns(*gridOf(p), deskColumns(p == 0), false);
        // Must come after setModel(): a Qt view gets a new selection model together with its
        // model, and a connection made earlier would not see the moves in this grid.
        connect(gridOf(p)->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, p] { rowChanged(p); });
    }
    connect(btRetrieve1, &QPushButton::clicked, this, [this] { btRetrieve1Click(); });
    connect(btRetrieve2, &QPushButton::clicked, this, [this] { btRetrieve2Click(); });
    connect(btAddGHD, &QPushButton::clicked, this, [this] { btAddGHDClick(); });
    connect(btModifyGHD, &QPushButton::clicked, this, [this] { btModifyGHDClick(); });
    connect(btAddCFD1, &QPushButton::clicked, this, [this] { btAddCFD1Click(); });
    connect(btAddCFD2, &QPushButton::clicked, this, [this] { btAddCFD2Click(); });
    connect(btModifyCFD, &QPushButton::clicked, this, [this] { btModifyCFDClick(); });
    connect(btSaleOut, &QPushButton::clicked, this, [this] { btSaleOutClick(); });
    connect(btExit1, &QPushButton::clicked, this, [this] { close(); });
    connect(btExit2, &QPushButton::clicked, this, [this] { close(); });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { btModifyGHDClick(); });
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, [this] { btModifyCFDClick(); });

    // The prescriptions are shown first and listed at once.
    PageControl1->setCurrentIndex(1);
    // Connected after the page is set, so the switch to index 1 doesn't query by itself and the
    // call below makes the one first query. The registrations stay empty until their tab is shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    PageControl1Change();
}

// The grids are deleted here, while the RowSets they show are still alive. Left to Qt's parent and
// child cleanup, they would go in the base destructor, after the RowSet members.
TFormMZ_JZ::~TFormMZ_JZ()
{
    delete DBGridEh1;
    delete DBGridEh2;
}

// Refills the page's section box for the chosen department. With all departments, or none chosen,
// the box holds one row and is disabled; with a real department it lists that department's
// sections and is enabled.
void TFormMZ_JZ::departmentChanged(int page)
{
    QComboBox* ks = DBLookupComboboxEh_KS[page];
    const QString dept = CodeOf(DBLookupComboboxEh_BM[page]);
    if (dept.isEmpty() || dept == QLatin1String("%")) {
        sections_[page]->Close();
        LoadClinicDeptLookup(*sections_[page], QString(), QStringLiteral("ALL"));
        // Only the "全部" row: the permitted departments' sections are all meant.
        while (sections_[page]->count() > 1)
            sections_[page]->Remove(sections_[page]->count() - 1);
        FillLookup(ks, *sections_[page], QStringLiteral("%"));
        ks->setEnabled(false);
        return;
    }
    LoadClinicDeptLookup(*sections_[page], dept, QStringLiteral("ALL"));
    const QString own = dm_.Settings.OperatorClinicDept.trimmed();
    // The operator's own section is preselected when the operator's own department is chosen and a
    // section is set for the operator; any other choice starts on "%".
    FillLookup(ks, *sections_[page], dept == dm_.OperatorDept && !own.isEmpty() ? own : QStringLiteral("%"));
    // The preselected section may be absent from the list, which leaves the box without an entry;
    // it then falls back to "%".
    if (ks->currentIndex() < 0)
        ShowCode(ks, QStringLiteral("%"));
    ks->setEnabled(true);
}

// Each change of tab queries the page again without a row to keep, so the cursor goes to the last
// row.
void TFormMZ_JZ::PageControl1Change() { retrieve(PageControl1->currentIndex()); }

void TFormMZ_JZ::btRetrieve1Click() { retrieve(0); }

void TFormMZ_JZ::btRetrieve2Click() { retrieve(1); }

// Empty when the list has no current row; the edit handlers take that as nothing to open.
QString TFormMZ_JZ::currentId(int page) const
{
    const int r = currentRow(page == 0 ? DeskList::Registrations : DeskList::Prescriptions);
    const RowSet& rows = page == 0 ? *ghd_ : *cfd_;
    return r >= 0 ? text(rows.value(r, QStringLiteral("ID"))) : QString();
}

int TFormMZ_JZ::currentRow(DeskList list) const
{
    const int page = list == DeskList::Registrations ? 0 : 1;
    const QModelIndex at = gridOf(page)->view()->currentIndex();
    const RowSet& rows = page == 0 ? *ghd_ : *cfd_;
    // The row is checked against the RowSet too, because between a refill and the model's refresh
    // the view can still point past the new end.
    return at.isValid() && at.row() < rows.count() ? at.row() : -1;
}

// Reads the page's filter boxes, refills its list and makes the row whose ID equals keep current,
// or the last row when keep is empty or no longer listed.
void TFormMZ_JZ::retrieve(int page, const QString& keep)
{
    DeskFilter f;
    f.from = DateFrom[page]->date();
    f.to = DateTo[page]->date();
    f.dept = CodeOf(DBLookupComboboxEh_BM[page]);
    // A box without a chosen entry counts as all, written "%"; the section below is treated the
    // same.
    if (f.dept.isEmpty())
        f.dept = QStringLiteral("%");
    f.section = CodeOf(DBLookupComboboxEh_KS[page]);
    if (f.section.isEmpty())
        f.section = QStringLiteral("%");
    f.number = Edit_BillNo[page]->text();
    f.name = Edit_CustomerName[page]->text();
    f.address = Edit_Addr[page]->text();
    f.phone = Edit_Tele[page]->text();
    // No chosen entry gives index -1, which becomes 0, the place of 全部; otherwise the index itself
    // is the filter value.
    f.approval = std::max(0, ComboBox_SHZT[page]->currentIndex());
    f.state = std::max(0, (page == 0 ? ComboBox_KFZT1 : ComboBox_YYZT2)->currentIndex());
    {
        WaitCursor wait;
        OpenDeskList(dm_, rowsOf(page), page == 0 ? DeskList::Registrations : DeskList::Prescriptions, f);
        // The model must learn of the refilled rows before an index is made from it below.
        models_[page]->refresh();
    }
    RowSet& rows = rowsOf(page);
    // Starts on the last row: five rows give 4, an empty list gives -1 and selects nothing. A
    // registration that no longer fits the state filter after its dialog ends up in this case too.
    int at = rows.count() - 1;
    if (!keep.isEmpty())
        for (int r = 0; r < rows.count(); ++r)
            if (text(rows.value(r, QStringLiteral("ID"))) == keep)
                at = r;
    QTableView* view = gridOf(page)->view();
    if (at >= 0)
        view->setCurrentIndex(models_[page]->index(at, gridOf(page)->columnOf(QStringLiteral("ID"))));
    // Called directly because the view sends no row change when the current row number stays the
    // same, though the row under it may now hold other data.
    rowChanged(page);
}

// Sets the edit button and the page's follow-up button from the current row. An approved row, SH
// equal to "T", turns the edit button into 调阅, but the click handler stays the same.
void TFormMZ_JZ::rowChanged(int page)
{
    RowSet& rows = rowsOf(page);
    const int r = currentRow(page == 0 ? DeskList::Registrations : DeskList::Prescriptions);
    const bool open = r >= 0;
    const bool approved = open && text(rows.value(r, QStringLiteral("SH"))) == QLatin1String("T");
    QPushButton* modify = page == 0 ? btModifyGHD : btModifyCFD;
    modify->setEnabled(open);
    modify->setText(approved ? QStringLiteral("调阅[&L]") : QStringLiteral("编辑[&M]"));
    // With no current registration the button stays enabled, since btAddCFD1Click() can start a
    // prescription without one.
    if (page == 0)
        btAddCFD1->setEnabled(open ? CanPrescribe(rows, r) : true);
    else
        btSaleOut->setEnabled(CanDispense(rows, r));
}

// The list is queried again even when the dialog was cancelled, and the cursor goes to the last
// row.
void TFormMZ_JZ::btAddGHDClick()
{
    runDialog(TFormMZ_GH::Create(this, dm_));
    retrieve(0);
}

void TFormMZ_JZ::btModifyGHDClick()
{
    const QString id = currentId(0);
    if (id.isEmpty())
        return;
    runDialog(TFormMZ_GH::CreateWithID(this, dm_, id));
    retrieve(0, id);
}

// Repeats the check behind the button's state before opening the dialog. Without a current
// registration the id is empty, the prescription starts blank, and this page isn't queried again.
void TFormMZ_JZ::btAddCFD1Click()
{
    const int r = currentRow(DeskList::Registrations);
    if (r >= 0 && !CanPrescribe(*ghd_, r))
        return;
    const QString id = currentId(0);
    runDialog(TFormMZ_KF::CreateForRegistration(this, dm_, id));
    if (!id.isEmpty())
        retrieve(0, id);
}

void TFormMZ_JZ::btAddCFD2Click()
{
    runDialog(TFormMZ_KF::Create(this, dm_));
    retrieve(1);
}

void TFormMZ_JZ::btModifyCFDClick()
{
    const QString id = currentId(1);
    if (id.isEmpty())
        return;
    runDialog(TFormMZ_KF::CreateWithID(this, dm_, id));
    retrieve(1, id);
}

void TFormMZ_JZ::btSaleOutClick()
{
    // May be -1, so CanDispense() has to answer for no row as well, as it does in rowChanged().
    const int r = currentRow(DeskList::Prescriptions);
    // Only an approved prescription that no sale has taken yet goes to the till.
    if (!CanDispense(*cfd_, r))
        return;
    const QString id = currentId(1);
    if (!WindowRegistry::Require(QStringLiteral("TFormXS_XSD_POS"), QStringLiteral("收银"), this))
        return;
    // The prescription's id is the second argument for the till window; the first is left empty.
    // The list is queried again below even if no window was created.
    if (QWidget* till = WindowRegistry::Create(QStringLiteral("TFormXS_XSD_POS"), this, {QString(), id}))
        WindowRegistry::ShowModal(till);
    retrieve(1, id);
}

}  // namespace clinic
