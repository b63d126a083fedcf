// The prescription window's doctor's medicine lists ("药品信息："): the category tree, the list of
// the chosen category for the operator, its edits and save, copying rows, and the rows added to the
// prescription. Unsaved list edits go without a question when another category is chosen or the
// window closes.
#include "XS_CF_AddForm.h"

#include "DoctorMedicineList.h"
#include "PrescriptionPictures.h"

#include "db/RowSet.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace clinic {

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kRoot = QStringLiteral("*");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QPushButton* listButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The list's columns in their order: field, title, editable.
struct ListColumn {
    const char* field;
    const char* title;
    bool editable;
};
const ListColumn kListColumns[] = {
    {"NB", "序号", false},       {"XZ", "选择", true},      {"YPBM", "药品编码", true}, {"YPMC", "药品名称", false},
    {"YPGG", "规格", false},     {"JXMC", "剂型", false},   {"CDMC", "产地", false},    {"SCCJ", "生产厂家", false},
    {"JLDW", "单位", false},     {"YL", "一次用量", true},  {"DW", "用量单位", true},   {"YF", "用法", true},
    {"PL", "频率", true},        {"TS", "天数", true},      {"JL", "计量", true},       {"ZL", "总量", true},
    {"BZ", "备注", true},
};

}  // namespace

void TFormXS_CF_Add::buildMedicineList(QVBoxLayout* top)
{
    SQL_YPXX = std::make_unique<RowSet>(dm_.MainConnection);
    auto* box = new QGroupBox(QStringLiteral("药品信息："), this);
    auto* row = new QHBoxLayout(box);
    tv_lb = new QTreeWidget(box);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    tv_lb->setMaximumWidth(200);
    row->addWidget(tv_lb);
    auto* right = new QVBoxLayout;
    row->addLayout(right, 1);
    auto* tools = new QHBoxLayout;
    const char* navNames[] = {"navListFirst", "navListPrior", "navListNext", "navListLast", "navListInsert", "navListDelete"};
    const char* navCaptions[] = {"|<", "<", ">", ">|", "+", "-"};
    for (int i = 0; i < 6; ++i) {
        navList[i] = listButton(box, navNames[i], QString::fromLatin1(navCaptions[i]));
        tools->addWidget(navList[i]);
    }
    btSave2 = listButton(box, "btSave2", QStringLiteral("保存"));
    btCopy = listButton(box, "btCopy", QStringLiteral("整行复制"));
    btPase = listButton(box, "btPase", QStringLiteral("整行粘贴"));
    BitBtn3 = listButton(box, "BitBtn3", QStringLiteral("全选"));
    btNone = listButton(box, "btNone", QStringLiteral("全撤"));
    btChoice = listButton(box, "btChoice", QStringLiteral("选中"));
    for (QPushButton* b : {btSave2, btCopy, btPase, BitBtn3, btNone, btChoice})
        tools->addWidget(b);
    tools->addStretch(1);
    tools->addWidget(new QLabel(QStringLiteral("过滤："), box));
    ComboBox_FilterItems = new QComboBox(box);
    ComboBox_FilterItems->addItems({QStringLiteral("全部"), QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("简拼"),
                                    QStringLiteral("规格"), QStringLiteral("剂型"), QStringLiteral("产地"), QStringLiteral("厂家")});
    tools->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(box);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    tools->addWidget(Edit_FilterContent);
    right->addLayout(tools);
    DBGridEh2 = new DataGrid(box);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    right->addWidget(DBGridEh2, 1);
    top->insertWidget(top->indexOf(Pictures), box, 1);
    btPase->setEnabled(false);

    BuildCategoryTree(dm_.MainConnection, tv_lb, kRoot, QStringLiteral("处方类别"), kRoot, false, false, db::Name("BM_CFLB"));
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, &TFormXS_CF_Add::tv_lbChange);
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        if (node && node == tv_lb->currentItem())
            LoadSubCategories(dm_.MainConnection, false, tv_lb, node->data(0, Qt::UserRole).toString(), false,
                              db::Name("BM_CFLB"));
    });
    connect(navList[0], &QPushButton::clicked, this, [this] { setListRow(0); });
    connect(navList[1], &QPushButton::clicked, this, [this] { setListRow(std::max(0, listRow() - 1)); });
    connect(navList[2], &QPushButton::clicked, this, [this] { setListRow(listRow() + 1); });
    connect(navList[3], &QPushButton::clicked, this, [this] { setListRow(SQL_YPXX->count() - 1); });
    connect(navList[4], &QPushButton::clicked, this, &TFormXS_CF_Add::listInsertClick);
    connect(navList[5], &QPushButton::clicked, this, [this] {
        const int r = listRow();
        if (!listOpen() || r < 0)
            return;
        SQL_YPXX->Remove(r);
        listModel_->refresh();
        setListRow(std::min(r, SQL_YPXX->count() - 1));
    });
    connect(btSave2, &QPushButton::clicked, this, &TFormXS_CF_Add::btSave2Click);
    connect(btCopy, &QPushButton::clicked, this, &TFormXS_CF_Add::btCopyClick);
    connect(btPase, &QPushButton::clicked, this, &TFormXS_CF_Add::btPaseClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormXS_CF_Add::BitBtn3Click);
    connect(btNone, &QPushButton::clicked, this, &TFormXS_CF_Add::btNoneClick);
    connect(btChoice, &QPushButton::clicked, this, &TFormXS_CF_Add::btChoiceClick);
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, &TFormXS_CF_Add::DBGridEh2DblClick);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TFormXS_CF_Add::Edit_FilterContentChange);
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, &TFormXS_CF_Add::Edit_FilterContentChange);
    connect(DBGridEh2, &DataGrid::ellipsisClicked, this, [this](int r, const QString& field) {
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
            listPickMedicines(r);
    });
}

bool TFormXS_CF_Add::listOpen() const { return SQL_YPXX && !SQL_YPXX->columns().isEmpty() && CurrentCategory != kRoot; }

int TFormXS_CF_Add::listRow() const
{
    const QModelIndex i = DBGridEh2->view()->currentIndex();
    return i.isValid() && SQL_YPXX && i.row() < SQL_YPXX->count() ? i.row() : -1;
}

void TFormXS_CF_Add::setListRow(int row)
{
    if (!listModel_ || row < 0 || row >= SQL_YPXX->count())
        return;
    const int column = std::max(0, DBGridEh2->view()->currentIndex().column());
    DBGridEh2->view()->setCurrentIndex(listModel_->index(row, column));
}

void TFormXS_CF_Add::tv_lbChange()
{
    QTreeWidgetItem* node = tv_lb->currentItem();
    CurrentCategory = node ? node->data(0, Qt::UserRole).toString() : kRoot;
    // What was not saved goes.
    SQL_YPXX->Close();
    {
        const QSignalBlocker hold(Edit_FilterContent);
        Edit_FilterContent->clear();
    }
    if (CurrentCategory != kRoot && !CurrentCategory.isEmpty())
        OpenDoctorList(*SQL_YPXX, CurrentCategory, dm_.OperatorCode);
    showMedicineList();
}

void TFormXS_CF_Add::showMedicineList()
{
    if (!listModel_ && !SQL_YPXX->columns().isEmpty()) {
        listModel_ = new RowSetModel(*SQL_YPXX, this);
        DBGridEh2->setModel(listModel_);
        listModel_->beforeEdit = [this](int row, int column, const QVariant& value) {
            const QString field = SQL_YPXX->columns()[column].name;
            if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) != 0)
                return true;
            listCodeTyped(row, value.toString().trimmed());
            return false;
        };
        connect(listModel_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex&) {
            if (!from.isValid() || listFilling_)
                return;
            const QString field = SQL_YPXX->columns()[from.column()].name.toUpper();
            if (QStringList{"YL", "PL", "TS", "JL", "XZ"}.contains(field))
                listTotal(from.row());
        });
        QList<GridColumn>& columns = DBGridEh2->columns();
        for (GridColumn& c : columns) {
            c.visible = false;
            c.readOnly = true;
        }
        int place = 0;
        for (const ListColumn& lc : kListColumns) {
            const int i = DBGridEh2->columnOf(QString::fromLatin1(lc.field));
            if (i < 0)
                continue;
            GridColumn& c = columns[i];
            c.title = QString::fromUtf8(lc.title);
            c.visible = true;
            c.readOnly = !lc.editable;
            if (c.field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
                c.ellipsis = true;
            if (c.field.compare(QLatin1String("XZ"), Qt::CaseInsensitive) == 0) {
                c.tick = true;
                c.checkedValue = QStringLiteral("1");
                c.uncheckedValue = QStringLiteral("0");
            }
            DBGridEh2->view()->horizontalHeader()->moveSection(DBGridEh2->view()->horizontalHeader()->visualIndex(i),
                                                                place++);
        }
        DBGridEh2->applyColumns();
    } else if (listModel_) {
        listModel_->refresh();
    }
    const bool open = listOpen();
    for (QWidget* w : std::initializer_list<QWidget*>{btSave2, btCopy, BitBtn3, btNone, btChoice, navList[4], navList[5]})
        w->setEnabled(open);
    btPase->setEnabled(open && !RowBuffer.isEmpty());
    DBGridEh2->setEnabled(open);
    if (open && SQL_YPXX->count() > 0)
        setListRow(0);
}

void TFormXS_CF_Add::listInsertClick()
{
    if (!listOpen())
        return;
    listFilling_ = true;
    const int r = SQL_YPXX->Append();
    FillNewListRow(*SQL_YPXX, r, CurrentCategory, dm_.OperatorCode);
    listFilling_ = false;
    listModel_->refresh();
    setListRow(r);
}

void TFormXS_CF_Add::listCodeTyped(int row, const QString& typed)
{
    if (typed.isEmpty() || !listOpen())
        return;
    RowSet found(dm_.MainConnection);
    FindListMedicines(dm_.MainConnection, found, typed, lines_->context().stockDept);
    if (found.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kNotice, mb::Ok);
        stepBack(*DBGridEh2, row);
        return;
    }
    int chosen = 0;
    if (PickFromDrugMatches(dm_, found, QStringLiteral("LSJ"), chosen) || chosen < 0) {
        stepBack(*DBGridEh2, row);
        return;
    }
    listFilling_ = true;
    FillListRowFromMedicine(*SQL_YPXX, row, found, chosen);
    listFilling_ = false;
    listModel_->refresh();
}

void TFormXS_CF_Add::listPickMedicines(int row)
{
    if (!listOpen())
        return;
    QStringList codes{QString(), QStringLiteral("1")};
    if (!PickDrug(codes))
        return;
    int at = row < 0 ? listRow() : row;
    bool first = true;
    for (const QString& code : std::as_const(codes)) {
        if (code.trimmed().isEmpty())
            continue;
        if (!first || at < 0) {
            listFilling_ = true;
            at = SQL_YPXX->Append();
            FillNewListRow(*SQL_YPXX, at, CurrentCategory, dm_.OperatorCode);
            listFilling_ = false;
        }
        first = false;
        listCodeTyped(at, code.trimmed());
    }
    listModel_->refresh();
}

void TFormXS_CF_Add::listTotal(int row)
{
    if (!lines_ || !rx_.document().calcEnabled || row < 0 || row >= SQL_YPXX->count())
        return;
    const std::optional<double> total = PrescriptionLines::TotalQuantity(
        SQL_YPXX->value(row, QStringLiteral("YL")), text(SQL_YPXX->value(row, QStringLiteral("PL"))),
        SQL_YPXX->value(row, QStringLiteral("TS")), SQL_YPXX->value(row, QStringLiteral("JL")));
    if (!total)
        return;
    listFilling_ = true;
    SQL_YPXX->setValue(row, QStringLiteral("ZL"), *total);
    listFilling_ = false;
    listModel_->refresh();
}

void TFormXS_CF_Add::btSave2Click()
{
    if (!listOpen())
        return;
    DBGridEh2->commitEdit();
    const QString failure = SaveDoctorList(*SQL_YPXX);
    listModel_->refresh();
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kNotice, mb::Ok);
}

void TFormXS_CF_Add::btCopyClick()
{
    const int r = listRow();
    if (!listOpen() || r < 0)
        return;
    RowBuffer.clear();
    for (const RowSet::Column& c : SQL_YPXX->columns())
        if (c.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0 &&
            c.name.compare(QLatin1String("NB"), Qt::CaseInsensitive) != 0)
            RowBuffer.insert(c.name, SQL_YPXX->value(r, c.name));
    btPase->setEnabled(true);
}

void TFormXS_CF_Add::btPaseClick()
{
    const int r = listRow();
    if (!listOpen() || r < 0 || RowBuffer.isEmpty())
        return;
    listFilling_ = true;
    for (auto it = RowBuffer.begin(); it != RowBuffer.end(); ++it)
        SQL_YPXX->setValue(r, it.key(), it.value());
    listFilling_ = false;
    listModel_->refresh();
}

void TFormXS_CF_Add::SetAllChosen(int mark)
{
    if (!listOpen())
        return;
    listFilling_ = true;
    for (int r = 0; r < SQL_YPXX->count(); ++r)
        SQL_YPXX->setValue(r, QStringLiteral("XZ"), mark);
    listFilling_ = false;
    listModel_->refresh();
}

void TFormXS_CF_Add::BitBtn3Click() { SetAllChosen(1); }

void TFormXS_CF_Add::btNoneClick() { SetAllChosen(0); }

void TFormXS_CF_Add::btChoiceClick()
{
    if (!listOpen())
        return;
    DBGridEh2->commitEdit();
    const int current = listRow();
    for (int r = 0; r < SQL_YPXX->count(); ++r)
        if (SQL_YPXX->value(r, QStringLiteral("XZ")).toInt() == 1)
            AddListRowToPrescription(r);
    setListRow(current);
}

void TFormXS_CF_Add::DBGridEh2DblClick()
{
    const int r = listRow();
    if (listOpen() && r >= 0)
        AddListRowToPrescription(r);
}

void TFormXS_CF_Add::AddListRowToPrescription(int row)
{
    if (!rx_.isOpen() || rx_.locked())
        return;
    GoodsDocument& d = rx_.document();
    RowSet& lines = d.lines();
    int target = currentLine();
    if (target < 0 || !text(lines.value(target, QStringLiteral("YPBM"))).trimmed().isEmpty())
        target = d.AppendLine();
    if (target < 0)
        return;
    // Copied as listed: no total rule, no incompatibility warning.
    d.calcEnabled = false;
    showing_ = true;
    for (const QString& column : ListLineColumns()) {
        const int c = lines.columnIndex(column);
        if (c >= 0)
            lines.TrySetValue(target, c, SQL_YPXX->value(row, column));
    }
    showing_ = false;
    d.calcEnabled = true;
    d.Totals(this);
    showLines();
    setCurrentLine(target);
}

void TFormXS_CF_Add::Edit_FilterContentChange()
{
    if (!listOpen())
        return;
    const QString typed = Edit_FilterContent->text();
    const QString column = ComboBox_FilterItems->currentText();
    if (typed.isEmpty())
        SQL_YPXX->ClearFilter();
    else
        SQL_YPXX->SetFilter(
            [typed, column](const RowSet& rows, int r) { return ListRowMatches(rows, r, column, typed); });
    listModel_->refresh();
}

}  // namespace clinic
