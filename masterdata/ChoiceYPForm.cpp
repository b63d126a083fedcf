/*
 * Lets the user pick medicines from BM_YP and correct them in the same grid. TMedicinePicker holds
 * the shared part: ticks kept in the caller's code list, the marketing class filter and the menu
 * that opens record windows for the current medicine. TFormChoiceYP adds the query, the editing
 * and the saving. A typed cell goes from MedicineEditModel::setData to TFormChoiceYP::edit, which
 * may fill further columns or open a picker before the plain edit gets its turn. Upstream codes
 * wait in upstream_ until joinSave writes them, and Save empties it only after success.
 */
#include "ChoiceYPForm.h"

#include "MedicineFields.h"
#include "MedicineForm.h"
#include "MedicinePicking.h"
#include "SideDialogs.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/WindowRegistry.h"
#include "base/IniFile.h"
#include "docs/DocumentHelpers.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "db/SearchIndex.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace masterdata {

namespace {

const QString kHint = QStringLiteral("提示：");

// The ticks of the code column: in the caller's list, not in the rows.
class TickModel : public CodeTableModel {
public:
    // Holds references to the table's rows and to the caller's code list, so both have to outlive
    // the model.
    TickModel(CodeTable& table, QWidget* owner, QStringList& codes, bool single)
        : CodeTableModel(table, owner, true), rows_(table.rows()), codes_(codes), single_(single)
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The tick is looked up by code each time the cell is drawn. A medicine ticked on one page
        // therefore shows its tick again when its page is reopened.
        if (role == Qt::CheckStateRole && isTick(index))
            return codes_.contains(rows_.value(index.row(), QStringLiteral("BM")).toString()) ? Qt::Checked : Qt::Unchecked;
        return CodeTableModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = CodeTableModel::flags(index);
        return isTick(index) ? f | Qt::ItemIsUserCheckable : f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role == Qt::CheckStateRole && isTick(index)) {
            // The new state comes from the code list and not from value: the call flips whatever
            // the list says now.
            ToggleCode(codes_, rows_.value(index.row(), QStringLiteral("BM")).toString());
            Q_EMIT dataChanged(index, index);
            return true;
        }
        return CodeTableModel::setData(index, value, role);
    }

protected:
    // Only the code column carries ticks, and none do when a single medicine is to be chosen. The
    // model's column is compared with the row set's index, so both must keep the same column
    // order.
    bool isTick(const QModelIndex& index) const
    {
        return !single_ && index.isValid() && index.column() == rows_.columnIndex(QStringLiteral("BM"));
    }
    RowSet& rows_;

private:
    QStringList& codes_;
    bool single_;
};

// One context menu entry: the menu text, which DrillDown also uses as the key, the registry name
// of the window and the form of its arguments.
struct Drill {
    const char16_t* item;
    const char* window;
    bool byDept;  // the stock distribution takes the department and the code only
};
const Drill kDrills[] = {{u"采购记录(&J)", "TFormCX_RKJL", false},
                         {u"销售记录(&X)", "TFormCX_XSJL", false},
                         {u"借出记录(&C)", "TFormKc104", false},
                         {u"借入记录(&R)", "TFormKc103", false},
                         {u"库存分布(&F)", "TFormKc006", true}};

}  // namespace

// Finds entries of a code table whose code, name or JP fits the typed text. At most two rows are
// read, which is enough for the caller to tell a single match from none or several; the result is
// not a full list.
QList<QPair<QString, QString>> LookUpCodes(db::Connection& c, const db::Name& table, const QString& text)
{
    const db::Dialect& d = c.dialect();
    const db::SearchCondition typed = db::CodeOrColumnsContain(d, table, {db::Name("BM")}, QStringLiteral("bm"),
                                                               {db::Name("MC"), db::Name("JP")}, {}, QStringLiteral("mc"), text);
    db::Query q(c, QStringLiteral("SELECT BM, MC FROM ") + table.sql(d) + QStringLiteral(" WHERE ") + typed.sql +
                       QStringLiteral(" ORDER BY BM") + d.limit(2));
    q.bind(QStringLiteral("bm"), text);
    for (const auto& [name, value] : typed.params)
        q.bind(name, value);
    q.exec();
    QList<QPair<QString, QString>> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// ---- the shared medicine picker

TMedicinePicker::TMedicinePicker(QWidget* owner, TFormDM& dm, CodeTableDescription description, QStringList& codes,
                                 bool single)
    : TCodeTablePicker(owner, dm, std::move(description)), codes_(codes), single_(single)
{
    treeRootText = QStringLiteral("药品类别");
    FillDrugSearchFields(ComboBox_FilterItems);
    ComboBox_YXFL = new QComboBox(this);
    ComboBox_YXFL->setObjectName(QStringLiteral("ComboBox_YXFL"));
    FillClassComboForFilter(dm, ComboBox_YXFL, QStringLiteral("药品营销分类"));
    tbSelectAll = new QPushButton(QStringLiteral("全选(&C)"), this);
    tbClearAll = new QPushButton(QStringLiteral("全撤(&R)"), this);
    tbBL = new QPushButton(QStringLiteral("表栏[&B]"), this);
    tbHelp = new QPushButton(QStringLiteral("帮助[&H]"), this);
    // The four buttons take places 2 to 5, the label 6 and the class box 7.
    int at = 2;
    for (auto* b : {tbSelectAll, tbClearAll, tbBL, tbHelp}) {
        b->setAutoDefault(false);
        toolbar()->insertWidget(at++, b);
    }
    toolbar()->insertWidget(at++, new QLabel(QStringLiteral("营销分类："), this));
    toolbar()->insertWidget(at, ComboBox_YXFL);
    tbSelectAll->setEnabled(!single_);
    tbClearAll->setEnabled(!single_);
    connect(tbSelectAll, &QPushButton::clicked, this, &TMedicinePicker::SelectAll);
    connect(tbClearAll, &QPushButton::clicked, this, &TMedicinePicker::ClearAll);
    // Connected after the box has been filled, so the filling does not refresh a list that is not
    // open yet.
    connect(ComboBox_YXFL, &QComboBox::currentIndexChanged, this, [this] { RefreshList(); });
    connect(tbBL, &QPushButton::clicked, this, [this] {
        OpenColumnStyleDialog(*DBGridEh1, objectName(), hiddenColumns);
        applyColumnRules();
    });
    connect(tbHelp, &QPushButton::clicked, this, [this] {
        MsgBox(this,
               QStringLiteral("热键：[F1过滤][F2明细][F3药品类别]\n\n成本核算方式：M-移动加权；A-先进先出或批次法；N-不核算"),
               kHint, mb::Ok | mb::IconInformation);
    });

    PopupMenu1 = new QMenu(this);
    for (const Drill& d : kDrills) {
        const QString item = QString::fromUtf16(d.item);
        // item is captured by value because the loop variable is gone by the time the entry is
        // clicked.
        QAction* a = PopupMenu1->addAction(item, this, [this, item] { DrillDown(item); });
        // Until the stock ledger registers its windows their items stay disabled.
        a->setEnabled(WindowRegistry::Has(QLatin1String(d.window)));
    }
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(at)); });
}

CodeTableModel* TMedicinePicker::makeModel() { return new TickModel(table(), this, codes_, single_); }

QString TMedicinePicker::marketingClass() const
{
    // The first entry stands for no filter, so index 0 gives an empty text, as does -1 when
    // nothing is selected.
    return ComboBox_YXFL->currentIndex() > 0 ? ComboBox_YXFL->currentText() : QString();
}

// Adds the codes of the rows now loaded, not of the other pages. Empty codes, such as those of new
// rows, are skipped, and a code already in the list is not added twice.
void TMedicinePicker::SelectAll()
{
    for (int r = 0; r < table().rows().count(); ++r) {
        const QString code = table().rows().value(r, QStringLiteral("BM")).toString();
        if (!code.isEmpty() && !codes_.contains(code))
            codes_ << code;
    }
    model()->refresh();
    setCurrentRow(0);
}

// Takes out only the codes of the loaded rows. With "A1" on this page and "B7" ticked on another,
// "B7" stays in the list.
void TMedicinePicker::ClearAll()
{
    for (int r = 0; r < table().rows().count(); ++r)
        codes_.removeAll(table().rows().value(r, QStringLiteral("BM")).toString());
    model()->refresh();
}

bool TMedicinePicker::takeRow(int row)
{
    // Without a current row an empty code is passed, and ChooseCodes decides from the ticked
    // codes.
    return ChooseCodes(codes_, row >= 0 ? table().rows().value(row, QStringLiteral("BM")).toString() : QString());
}

// Opens the window that belongs to the menu text for the current medicine. A row without a code is
// ignored, since the windows are asked for by code.
void TMedicinePicker::DrillDown(const QString& item)
{
    const int row = currentRow();
    const QString code = row >= 0 ? table().rows().value(row, QStringLiteral("BM")).toString() : QString();
    if (code.isEmpty())
        return;
    const QString name = table().rows().value(row, QStringLiteral("MC")).toString();
    for (const Drill& d : kDrills) {
        if (QString::fromUtf16(d.item) != item)
            continue;
        // Purchase records are not opened while costs are hidden.
        if (QLatin1String(d.window) == QLatin1String("TFormCX_RKJL") && dm().Settings.HideCost)
            return;
        // The arguments go by position. The stock distribution gets "%" and the code; the other
        // windows get seven values, with "%" and "全部" as the pairs for no restriction, then code,
        // name and a last "%".
        const QStringList args = d.byDept ? QStringList{QStringLiteral("%"), code}
                                          : QStringList{QStringLiteral("%"), QStringLiteral("全部"), QStringLiteral("%"),
                                                        QStringLiteral("全部"), code, name, QStringLiteral("%")};
        if (WindowRegistry::Has(QLatin1String(d.window)))
            RunModalWindow(WindowRegistry::Create(QLatin1String(d.window), this, args));
        return;
    }
}

void TMedicinePicker::applyColumnRules()
{
    if (const int i = DBGridEh1->columnOf(QStringLiteral("BM")); i >= 0 && single_)
        DBGridEh1->view()->update();
    // The purchase price is hidden for a franchise department. This has to be repeated after every
    // step that sets up columns, or the price could be shown again.
    if (dm().Settings.IsFranchiseDept)
        if (const int i = DBGridEh1->columnOf(QStringLiteral("JJ")); i >= 0) {
            DBGridEh1->columns()[i].visible = false;
            DBGridEh1->applyColumns();
        }
}

// ---- the grid's edits

class MedicineEditModel : public TickModel {
public:
    MedicineEditModel(TFormChoiceYP& w, QStringList& codes, bool single)
        : TickModel(w.table(), &w, codes, single), w_(w)
    {
    }
    // Typed values are offered to the form first. When edit returns false the value goes on to the
    // plain edit; ticks arrive with another role and skip this block.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role == Qt::EditRole && index.isValid()) {
            // A refused text is told once, not again by the plain edit below.
            if (beforeEdit && !beforeEdit(index.row(), index.column(), value))
                return false;
            if (w_.edit(index.row(), rows_.columns()[index.column()].name, value)) {
                // The whole row is reported as changed because one entry can set other columns
                // too, such as JXBM with JXMC or GZJ with JJ.
                Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
                return true;
            }
        }
        return TickModel::setData(index, value, role);
    }

private:
    TFormChoiceYP& w_;
};

}  // namespace masterdata

using namespace masterdata;

namespace {

// Takes the mode as a parameter because it runs for the base class's constructor, before addMode_
// has been initialised.
CodeTableDescription pickerDescription(bool addMode)
{
    CodeTableDescription d = MedicineDescription();
    d.componentName = QStringLiteral("FormChoiceYP");
    d.paging = !addMode;
    return d;
}

// Ties a text column to the code table its entries come from. A null caption sends the choice to
// PickManufacturer instead of PickCode.
struct Lookup {
    const char* column;
    const char* table;
    const char16_t* caption;  // empty: the manufacturer picker
};
const Lookup kLookups[] = {{"JXMC", "BM_JX", u"剂型"},
                           {"CDMC", "BM_CD", u"产地"},
                           {"SCCJ", "BM_SCCJ", nullptr},
                           {"JLDW", "BM_JLDW", u"计量单位"}};

}  // namespace

// The supplier argument has two uses: the value kAddMedicineMode switches to add mode, and
// otherwise it limits the list. The hooks are set before start(), which opens the rows that the
// column setup below relies on.
TFormChoiceYP::TFormChoiceYP(QWidget* owner, TFormDM& dm, const QString& supplier, bool single, bool stoppedOnly,
                             QStringList& codes)
    : TMedicinePicker(owner, dm, pickerDescription(supplier == kAddMedicineMode), codes, single),
      addMode_(supplier == kAddMedicineMode), stoppedOnly_(stoppedOnly), supplier_(supplier)
{
    setWindowTitle(QStringLiteral("<<药品资料>>选择"));
    pagingSection = QStringLiteral("FormChoiceYP");
    pageCap = dm.Settings.PageSize2;
    CodeTableHooks& h = table().hooks();
    // YWLX is set after the general defaults so that 0 wins over whatever they put there.
    h.afterInsert = [](RowSet& rows, int row, int lastRow) {
        MedicineDefaults(rows, row, lastRow);
        rows.setValue(row, QStringLiteral("YWLX"), 0);
    };
    // Runs for every opening of the list and reads category, class and search text from the
    // controls each time, so a refresh needs no state passed in.
    h.open = [this](RowSet& rows, int pageSize, int page, int& pageCount, int& recordCount) {
        MedicineListOptions o;
        o.category = table().node();
        o.supplier = supplier_;
        o.limitSupplier = this->dm().Settings.LIMIT_GHS;
        // CheckOtherRight returns true when the right is missing, so the result fits lacksSeeAll
        // without negation.
        o.lacksSeeAll = CheckOtherRight(this->dm(), nullptr, QStringLiteral("SEE_ALL_YP"));
        o.marketingClass = marketingClass();
        o.stoppedOnly = stoppedOnly_;
        o.searchCaption = ComboBox_FilterItems->currentText();
        o.searchText = Edit_FilterContent->text();
        const db::Dialect& d = rows.connection().dialect();
        const QString select = MedicinePickerColumns().join(u',');
        // Add mode reads its rows in one query without paging. The page count still has to be
        // filled in: 1 if there are rows, 0 if there are none.
        if (addMode_) {
            const SqlFilter f = HighestMedicineCondition(d, o);
            rows.Open(QStringLiteral("SELECT ") + select + QStringLiteral(" FROM BM_YP WHERE ") + f.sql, f.params,
                      db::Name("BM_YP"));
            recordCount = rows.count();
            pageCount = recordCount > 0 ? 1 : 0;
            return;
        }
        OpenPagedQuery(rows, db::Name("BM_YP"), db::Name("BM"), select, MedicineListCondition(d, o), pageSize, page,
                       pageCount, recordCount, SearchKeysAtOnce(o.searchText));
    };
    // Runs as part of the table's save, on the connection it is given. The YP_FB rows of deleted
    // medicines go by code, then the waiting upstream links are written.
    h.joinSave = [this](db::Connection& c, const QStringList& deleted) {
        for (const QString& code : deleted)
            db::exec(c, QStringLiteral("DELETE FROM YP_FB WHERE YPBM=:c"), {{QStringLiteral("c"), code}});
        // The upstream links of saved rows, with the codes they are saved under.
        RowSet& rows = table().rows();
        // Links are found by row serial and not by row number, because row numbers shift when rows
        // are added or removed. The code is read only now, so a code changed after linking is the
        // one written.
        for (int r = 0; r < rows.count(); ++r)
            if (const auto it = upstream_.constFind(rows.rowSerial(r)); it != upstream_.constEnd())
                db::exec(c, QStringLiteral("UPDATE SK_YPXX SET ypbm=:bm WHERE spid=:spid"),
                         {{QStringLiteral("bm"), rows.value(r, QStringLiteral("BM"))}, {QStringLiteral("spid"), *it}});
    };

    sbCopy = new QPushButton(QStringLiteral("整行复制(&F)"), this);
    sbPaste = new QPushButton(QStringLiteral("整行粘贴(&N)"), this);
    // Stays disabled until CopyRow has stored a row.
    sbPaste->setEnabled(false);
    for (auto* b : {sbCopy, sbPaste}) {
        b->setAutoDefault(false);
        toolbar()->insertWidget(toolbar()->count() - 1, b);
    }
    connect(sbCopy, &QPushButton::clicked, this, &TFormChoiceYP::CopyRow);
    connect(sbPaste, &QPushButton::clicked, this, &TFormChoiceYP::PasteRow);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("时空编码(&S)"), this, [this] {
        const int row = currentRow();
        if (row < 0)
            return;
        // The picker starts with the medicine's name as its search text. Cancelling it leaves the
        // row's upstream code as it was.
        Pickers::Request request{{{QStringLiteral("InitialText"), table().rows().value(row, QStringLiteral("MC"))}}};
        QVariantMap r;
        if (Pickers::Run(QStringLiteral("TFormChoiceSkCode"), request, &r))
            SetUpstreamCode(row, r.value(QStringLiteral("spid")).toString());
    });

    start();
    // The paging controls have no use in add mode, where the list is a single page. Each pointer
    // is tested before use.
    if (addMode_)
        for (QWidget* w : std::initializer_list<QWidget*>{Edit_PageSize, btFirstPage, btPriorPage, btNextPage,
                                                          btLastPage, lbPageTotal})
            if (w)
                w->hide();

    static const QHash<QString, QString> titles{
        {"BM", QStringLiteral("药品编码")},   {"TM", QStringLiteral("药品条码")},   {"GTIN", QStringLiteral("药品监管码")},
        {"MC", QStringLiteral("药品名称")},   {"TYMC", QStringLiteral("通用名称")}, {"GG", QStringLiteral("规格")},
        {"JXMC", QStringLiteral("剂型")},     {"CDMC", QStringLiteral("产地")},     {"SCCJ", QStringLiteral("生产厂家")},
        {"PZWH", QStringLiteral("批准文号")}, {"YXQX", QStringLiteral("有效期(天)")}, {"JXQX", QStringLiteral("近效期(天)")},
        {"JLDW", QStringLiteral("单位")},     {"MJSL", QStringLiteral("每件数量")}, {"MIN_KC", QStringLiteral("最低库存")},
        {"MAX_KC", QStringLiteral("最高库存")}, {"RT", QStringLiteral("税率(%)")},  {"JJ", QStringLiteral("进价")},
        {"PFJ", QStringLiteral("批发价")},    {"LSJ", QStringLiteral("零售价")},    {"HYJ", QStringLiteral("会员价")},
        {"P1", QStringLiteral("售价一")},     {"P2", QStringLiteral("售价二")},     {"P3", QStringLiteral("售价三")},
        {"P4", QStringLiteral("售价四")},     {"P5", QStringLiteral("售价五")},     {"ZDJ", QStringLiteral("最低价")},
        {"YXFL", QStringLiteral("营销分类")}, {"YWLX", QStringLiteral("药物类型")}, {"SKBM", QStringLiteral("时空编码")},
        {"JG_FLAG", QStringLiteral("监管")},  {"YB_FLAG", QStringLiteral("医保")},  {"SY_FLAG", QStringLiteral("首营")},
        {"ZP_FLAG", QStringLiteral("赠品")},  {"DZ_FLAG", QStringLiteral("打折")},  {"JF_FLAG", QStringLiteral("积分")},
        {"CB_FLAG", QStringLiteral("成本核算方式")}, {"HWBH", QStringLiteral("货位编号")}, {"JP", QStringLiteral("简拼")},
        {"LB", QStringLiteral("类别")},       {"QY_FLAG", QStringLiteral("启用")}};
    // GZJ and JXBM are hidden although edits write them: they follow JJ and JXMC.
    static const QStringList hidden{"GTIN", "MJSL", "MIN_KC", "MAX_KC", "RT", "P1",     "P2",      "P3",  "P4",
                                    "P5",   "YWLX", "SKBM",   "YB_FLAG", "CB_FLAG", "HWBH", "GZJ", "JXBM"};
    QStringList classes;
    // Starts at 1 to leave out the entry for no filter, which is not a class a medicine can have.
    for (int i = 1; i < ComboBox_YXFL->count(); ++i)
        classes << ComboBox_YXFL->itemText(i);
    for (GridColumn& c : DBGridEh1->columns()) {
        const QString field = c.field.toUpper();
        // A column without a title in the table above shows its field name.
        c.title = titles.value(field, c.field);
        c.visible = !hidden.contains(field);
        if (field == QLatin1String("YXFL"))
            c.pickList = classes;
        if (field == QLatin1String("CB_FLAG"))
            c.pickList = {QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("N")};
    }
    // The flags become check boxes; one that the query does not select gives a negative index and
    // is passed over.
    for (const char* flag : {"JG_FLAG", "YB_FLAG", "SY_FLAG", "ZP_FLAG", "DZ_FLAG", "JF_FLAG"})
        if (const int i = table().rows().columnIndex(QLatin1String(flag)); i >= 0)
            model()->setCheckColumn(i, true);
    DBGridEh1->setFrozenColumns(5);
    DBGridEh1->applyColumns();
    SetupGridColumns(dm, *DBGridEh1, objectName(), hiddenColumns);
    SetBcdFieldsOnSetText(*DBGridEh1, this);
    SetIntegerColumnsOnSetText(*DBGridEh1, this, {QStringLiteral("YXQX")});
    // Comes after SetupGridColumns, so that the rules for price and code have the last word over
    // the stored layout.
    applyColumnRules();
    if (table().rows().count() > 0)
        setCurrentRow(0);
}

// The form passes itself to the model, so that typed values come back to edit.
CodeTableModel* TFormChoiceYP::makeModel() { return new MedicineEditModel(*this, codes(), single()); }

// Adding, changing and deleting all depend on the right YPTZ; the check returns true when it is
// missing.
bool TFormChoiceYP::mayWrite() { return !CheckOtherRight(dm(), this, QStringLiteral("YPTZ")); }

// The links are dropped only after the base class has saved. After a failed save they are still
// there for the next attempt.
bool TFormChoiceYP::Save(bool silent)
{
    if (!TCodeTablePicker::Save(silent))
        return false;
    upstream_.clear();
    return true;
}

// The shared rules run first. The right is checked again each time, since a new column setup could
// otherwise leave the code column open for typing.
void TFormChoiceYP::applyColumnRules()
{
    TMedicinePicker::applyColumnRules();
    // Without the right to change codes the code column is read-only.
    if (CheckOtherRight(dm(), nullptr, QStringLiteral("YPBMTZ")))
        SetColumnsReadOnly(*DBGridEh1, QStringLiteral("[BM]"), true, QColor());
}

// Handles the columns that need more than storing the value. True means the entry is dealt with,
// even if a picker was cancelled and nothing changed; false hands it to the plain edit.
bool TFormChoiceYP::edit(int row, const QString& column, const QVariant& value)
{
    RowSet& rows = table().rows();
    const QString c = column.toUpper();
    const QString text = value.toString();
    if (c == QLatin1String("JJ")) {
        if (!rows.TrySetValue(row, rows.columnIndex(column), value))
            return false;
        // GZJ is copied from the stored JJ and not from the typed value, so both hold the same
        // converted number.
        rows.setValue(row, QStringLiteral("GZJ"), rows.value(row, column));
        return true;
    }
    if (c == QLatin1String("TM") || c == QLatin1String("PZWH")) {
        MedicineFieldRules(dm(), table(), this).EnterBarcode(row, column, text);
        return true;
    }
    if (c == QLatin1String("GTIN")) {
        MedicineFieldRules(dm(), table(), this).EnterGtin(row, text);
        return true;
    }
    if (c == QLatin1String("SKBM")) {
        SetUpstreamCode(row, text);
        return true;
    }
    for (const Lookup& l : kLookups)
        if (c == QLatin1String(l.column)) {
            LookUp(row, column, text);
            return true;
        }
    return false;
}

// Turns typed text into an entry of the column's code table. Only the dosage form also keeps a
// code, in JXBM; for the other columns the name alone is stored. Empty text clears the column, and
// JXBM along with JXMC.
void TFormChoiceYP::LookUp(int row, const QString& column, const QString& text)
{
    RowSet& rows = table().rows();
    const bool form = column.compare(QLatin1String("JXMC"), Qt::CaseInsensitive) == 0;
    const auto take = [&](const QString& code, const QString& name) {
        if (form)
            rows.setValue(row, QStringLiteral("JXBM"), table().fit(QStringLiteral("JXBM"), code));
        rows.setValue(row, column, table().fit(column, name));
    };
    if (text.isEmpty()) {
        take(QString(), QString());
        return;
    }
    for (const Lookup& l : kLookups) {
        if (column.compare(QLatin1String(l.column), Qt::CaseInsensitive) != 0)
            continue;
        const auto matches = LookUpCodes(dm().MainConnection, db::Name::table(dm().MainConnection, QLatin1String(l.table)), text);
        // A single match is taken without asking. With none or two the picker opens on the typed
        // text, and cancelling it leaves the row unchanged.
        if (matches.size() == 1) {
            take(matches.first().first, matches.first().second);
            return;
        }
        QString code, name;
        const bool chosen = l.caption ? PickCode(code, name, QString::fromUtf16(l.caption), QLatin1String(l.table), text)
                                      : PickManufacturer(code, name, text);
        if (chosen)
            take(code, name);
        return;
    }
}

// Shows the code in the row at once and notes the link under the row's serial. Setting a second
// code before saving replaces the first; an empty one removes the waiting link.
void TFormChoiceYP::SetUpstreamCode(int row, const QString& spid)
{
    RowSet& rows = table().rows();
    rows.setValue(row, QStringLiteral("SKBM"), table().fit(QStringLiteral("SKBM"), spid));
    // Linked by the save, in its transaction, under the code the row is saved with.
    if (!spid.isEmpty())
        upstream_.insert(rows.rowSerial(row), spid);
    else
        upstream_.remove(rows.rowSerial(row));
    model()->refresh();
}

void TFormChoiceYP::CopyRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The code is left out, because a pasted copy must not take over the identity of its source.
    // The values are a copy, so later edits to the source row do not reach them.
    copied_ = RowValuesButCode(table().rows(), row);
    sbPaste->setEnabled(true);
}

// Overwrites each copied column of the current row and leaves its code alone. The copy is kept, so
// it can be pasted into several rows.
void TFormChoiceYP::PasteRow()
{
    const int row = currentRow();
    if (row < 0 || copied_.isEmpty())
        return;
    RowSet& rows = table().rows();
    for (auto it = copied_.constBegin(); it != copied_.constEnd(); ++it) {
        const QVariant& v = it.value();
        // Texts are fitted to their column before storing; numbers and other types go in as they
        // are.
        rows.setValue(row, it.key(), v.typeId() == QMetaType::QString ? QVariant(table().fit(it.key(), v.toString())) : v);
    }
    model()->refresh();
}
