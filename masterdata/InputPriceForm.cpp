/*
 * Edits one medicine's sale prices per department: DeptPriceList holds the rows and their rules,
 * and TFormZL_InputPrice puts them into a grid with buttons. The window's build() opens the list
 * before it makes the model, because the title, the pick list and the grid's columns come from
 * what open() loaded. Methods that add or remove rows work on the row set directly and then call
 * refresh() on the model so that the grid follows. Edits stay in the row set until Save() has the
 * list write them in one transaction, and closing asks first while some are pending.
 */
#include "InputPriceForm.h"

#include "StockPosting.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace masterdata {

// The order is a contract: open() and useShown() both pair values with these names by position.
// HYJ has index 2, so open() takes it from q.value(3), after MC at 0. A changed order here needs
// the same change in the SELECT and in the callers' price lists.
const QStringList& DeptPriceList::PriceColumns()
{
    static const QStringList columns{QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ"),
                                     QStringLiteral("P1"),  QStringLiteral("P2"),  QStringLiteral("P3"),
                                     QStringLiteral("P4"),  QStringLiteral("P5")};
    return columns;
}

DeptPriceList::DeptPriceList(TFormDM& dm, QString drugCode)
    : dm_(dm), drug_(std::move(drugCode)), rows_(dm.MainConnection), departments_(dm.MainConnection)
{
}

// Call it before open(), which then skips its query for the medicine. A price text that is empty
// or absent from a short list becomes a null value, not 0, while "12.5" becomes the number 12.5.
void DeptPriceList::useShown(const QString& name, const QStringList& prices)
{
    shown_ = true;
    drugName_ = name;
    prices_.clear();
    for (int i = 0; i < PriceColumns().size(); ++i) {
        const QString text = prices.value(i);
        prices_.insert(PriceColumns()[i], text.isEmpty() ? QVariant() : QVariant(text.toDouble()));
    }
}

void DeptPriceList::open()
{
    // If the code is not stored, prices_ stays empty and rows added later get null prices.
    if (!shown_) {
        db::Query q(dm_.MainConnection, QStringLiteral("SELECT MC, PFJ, LSJ, HYJ, P1, P2, P3, P4, P5 FROM BM_YP WHERE BM=:bm"));
        q.bind(QStringLiteral("bm"), drug_).exec();
        prices_.clear();
        if (q.next()) {
            drugName_ = q.value(0).toString();
            for (int i = 0; i < PriceColumns().size(); ++i)
                prices_.insert(PriceColumns()[i], q.value(i + 1));
        }
    }
    LoadDepartmentLookup(dm_, departments_, true, true, QString());
    // The filter continues the WHERE clause with AND and has parameters of its own, so its text
    // and its params must both go into the query.
    const SqlFilter mine = GetDepartmentFilterSql(dm_, db::Name("BMBM"), QStringLiteral("AND"));
    QList<QPair<QString, QVariant>> params{{QStringLiteral("ypbm"), drug_}};
    params += mine.params;
    rows_.Open(QStringLiteral("SELECT * FROM YP_PRICE WHERE YPBM=:ypbm") + mine.sql + QStringLiteral(" ORDER BY BMBM"),
               params, db::Name("YP_PRICE"));
}

// The new row has no department yet; save() refuses it until BMBM is filled.
int DeptPriceList::addRow()
{
    const int row = rows_.Append();
    rows_.setValue(row, QStringLiteral("YPBM"), drug_);
    for (const QString& c : PriceColumns())
        rows_.setValue(row, c, prices_.value(c));
    return row;
}

// The name is written even when no department matches, so a code outside the list clears the name
// of the previous one.
void DeptPriceList::departmentChanged(int row)
{
    const QString code = rows_.value(row, QStringLiteral("BMBM")).toString();
    QString name;
    for (int r = 0; r < departments_.count(); ++r)
        if (departments_.value(r, QStringLiteral("BM")).toString() == code)
            name = departments_.value(r, QStringLiteral("MZ")).toString();
    rows_.setValue(row, QStringLiteral("BMMC"), name);
}

// With departments 01, 02 and 03 listed and a row for 02 present, this adds 01 and 03 and returns
// 2. Each added code joins the set, so a code listed twice still gets one row.
int DeptPriceList::addAllDepartments()
{
    QSet<QString> present;
    for (int r = 0; r < rows_.count(); ++r)
        present << rows_.value(r, QStringLiteral("BMBM")).toString();
    int added = 0;
    for (int d = 0; d < departments_.count(); ++d) {
        const QString code = departments_.value(d, QStringLiteral("BM")).toString();
        if (code.isEmpty() || present.contains(code))
            continue;
        const int row = addRow();
        rows_.setValue(row, QStringLiteral("BMBM"), code);
        departmentChanged(row);
        present << code;
        ++added;
    }
    return added;
}

void DeptPriceList::deleteAll()
{
    while (rows_.count() > 0)
        rows_.Remove(0);
}

// There are three outcomes: a row index of 0 or more with a message when a department is missing,
// row -1 with message and reason when the database refuses, or saved. The check runs before the
// transaction starts, so an incomplete list writes nothing.
DeptPriceList::SaveResult DeptPriceList::save()
{
    SaveResult result;
    for (int r = 0; r < rows_.count(); ++r)
        if (rows_.value(r, QStringLiteral("BMBM")).toString().isEmpty()) {
            result.row = r;
            result.message = QStringLiteral("当前行[部门]还没有填呢！");
            return result;
        }
    try {
        db::Transaction t(dm_.MainConnection);
        // The medicine, then its prices, in the order stock-in approvals take them.
        documents::RowLocks locks;
        locks.addDepartmentPricesOf(drug_);
        locks.lock(dm_.MainConnection);
        rows_.ApplyUpdates();
        t.commit();
    } catch (const db::DbError& e) {
        result.message = QStringLiteral("保存失败！");
        result.reason = e.message();
        return result;
    }
    result.saved = true;
    return result;
}

}  // namespace masterdata

TFormZL_InputPrice::TFormZL_InputPrice(QWidget* owner, TFormDM& dm, const QString& drugCode)
    : QDialog(owner), dm_(dm), list_(dm, drugCode)
{
    build();
}

// The list holds the code, the name and then the prices: element 2 is PFJ and element 9 is P5.
// useShown() has to come before build(), since build() calls open().
TFormZL_InputPrice::TFormZL_InputPrice(QWidget* owner, TFormDM& dm, const QStringList& shownMedicine)
    : QDialog(owner), dm_(dm), list_(dm, shownMedicine.value(0))
{
    list_.useShown(shownMedicine.value(1), shownMedicine.mid(2));
    build();
}

void TFormZL_InputPrice::build()
{
    // Set before the columns are prepared: SetupGridColumns() and the column style dialog are both
    // given this name.
    setObjectName(QStringLiteral("FormZL_InputPrice"));
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbBL = new QPushButton(QStringLiteral("表栏[&B]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    nvFirst = new QPushButton(QStringLiteral("|<"), this);
    nvPrior = new QPushButton(QStringLiteral("<"), this);
    nvNext = new QPushButton(QStringLiteral(">"), this);
    nvLast = new QPushButton(QStringLiteral(">|"), this);
    nvInsert = new QPushButton(QStringLiteral("+"), this);
    nvDelete = new QPushButton(QStringLiteral("-"), this);
    btAddAll = new QPushButton(QStringLiteral("添加全部部门(&A)"), this);
    btDeleteAll = new QPushButton(QStringLiteral("删除全部部门(&D)"), this);
    auto* bar = new QHBoxLayout;
    for (auto* b : {tbSave, tbBL, tbExit, nvFirst, nvPrior, nvNext, nvLast, nvInsert, nvDelete, btAddAll, btDeleteAll}) {
        // Buttons in a QDialog are auto-default, so without this Enter could press one of them
        // while the operator works in the grid.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    DBGridEh1 = new DataGrid(this);
    auto* box = new QVBoxLayout(this);
    box->addLayout(bar);
    box->addWidget(DBGridEh1, 1);

    list_.open();
    setWindowTitle(QStringLiteral("分部门药品售价设置 - 品名:") + list_.drugName());
    model_ = new RowSetModel(list_.rows(), this);
    DBGridEh1->setModel(model_);
    QStringList departments, names;
    for (int r = 0; r < list_.departments().count(); ++r) {
        departments << list_.departments().value(r, QStringLiteral("BM")).toString();
        names << list_.departments().value(r, QStringLiteral("MC")).toString().trimmed();
    }
    // Every column is either shown or hidden here: the department's code, its name and the eight
    // prices stay, the rest of SELECT * is hidden. The name is read-only because
    // departmentChanged() fills it from the code.
    for (GridColumn& c : DBGridEh1->columns()) {
        const QString f = c.field.toUpper();
        c.visible = f == QLatin1String("BMBM") || f == QLatin1String("BMMC") ||
                    masterdata::DeptPriceList::PriceColumns().contains(f);
        if (f == QLatin1String("BMBM")) {
            c.pickList = departments;
            c.pickNames = names;
        }
        if (f == QLatin1String("BMMC"))
            c.readOnly = true;
        if (masterdata::DeptPriceList::PriceColumns().contains(f))
            c.decimals = 2;
    }
    SetupGridColumns(dm_, *DBGridEh1, objectName(), QString());
    DBGridEh1->applyColumns();
    SetBcdFieldsOnSetText(*DBGridEh1, this);
    // The department's name follows its code.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from) {
        // Only a change that starts in the BMBM column counts. copying_ keeps the handler from
        // entering itself again if writing the name reports a change too.
        if (copying_ || list_.rows().columnIndex(QStringLiteral("BMBM")) != from.column())
            return;
        copying_ = true;
        list_.departmentChanged(from.row());
        copying_ = false;
        // The name was written to the row set, not through the model, so the view is told to
        // repaint.
        DBGridEh1->view()->viewport()->update();
    });

    connect(tbSave, &QPushButton::clicked, this, &TFormZL_InputPrice::Save);
    connect(tbBL, &QPushButton::clicked, this, [this] { OpenColumnStyleDialog(*DBGridEh1, objectName(), QString()); });
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(nvFirst, &QPushButton::clicked, this, [this] { setCurrentRow(0); });
    connect(nvPrior, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() - 1); });
    connect(nvNext, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() + 1); });
    connect(nvLast, &QPushButton::clicked, this, [this] { setCurrentRow(list_.rows().count() - 1); });
    connect(nvInsert, &QPushButton::clicked, this, &TFormZL_InputPrice::AddRow);
    connect(nvDelete, &QPushButton::clicked, this, &TFormZL_InputPrice::DeleteRow);
    connect(btAddAll, &QPushButton::clicked, this, &TFormZL_InputPrice::AddAllDepartments);
    connect(btDeleteAll, &QPushButton::clicked, this, &TFormZL_InputPrice::DeleteAllDepartments);
    setCurrentRow(0);
}

// The view reports row -1 when nothing is current; the first row then stands in, and -1 is left
// for an empty list.
int TFormZL_InputPrice::currentRow() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 ? row : (list_.rows().count() > 0 ? 0 : -1);
}

// Clamping lets the navigator pass positions beyond the ends: Prior on row 0 asks for -1 and stays
// on 0. The current column is kept, or 0 when there is none.
void TFormZL_InputPrice::setCurrentRow(int row)
{
    const int n = list_.rows().count();
    if (n == 0)
        return;
    row = std::clamp(row, 0, n - 1);
    const int column = std::max(0, DBGridEh1->view()->currentIndex().column());
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
}

// The model is refreshed before the row is selected, because setCurrentRow() needs an index for
// the new row.
void TFormZL_InputPrice::AddRow()
{
    const int row = list_.addRow();
    model_->refresh();
    setCurrentRow(row);
}

void TFormZL_InputPrice::DeleteRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    list_.rows().Remove(row);
    model_->refresh();
    // Selects the row that moved up into the gap. After deleting row 2 of three, the clamp selects
    // row 1; in an emptied list nothing is selected.
    setCurrentRow(row);
}

void TFormZL_InputPrice::AddAllDepartments()
{
    list_.addAllDepartments();
    model_->refresh();
    setCurrentRow(0);
}

void TFormZL_InputPrice::DeleteAllDepartments()
{
    list_.deleteAll();
    model_->refresh();
}

bool TFormZL_InputPrice::Save()
{
    DBGridEh1->commitEdit();  // an open editor writes its text first
    const masterdata::DeptPriceList::SaveResult result = list_.save();
    model_->refresh();
    // A missing department is tested first because it also leaves saved false; it moves to the row
    // concerned instead of showing a database reason.
    if (result.row >= 0) {
        setCurrentRow(result.row);
        MsgBox(this, result.message, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return false;
    }
    if (!result.saved) {
        MsgBoxWithReason(this, result.message, result.reason, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return false;
    }
    MsgBox(this, QStringLiteral("保存成功！"), QStringLiteral("提示："), mb::Ok);
    return true;
}

// QDialog sends accept() and reject() through done(), so this one question covers them. Returning
// without the base call keeps the window open, and No is the default button.
void TFormZL_InputPrice::done(int result)
{
    if (list_.hasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据没有保存，您确信要退出吗"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QDialog::done(result);
}
