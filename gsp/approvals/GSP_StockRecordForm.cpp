/*
 * Builds the list windows and the edit dialog for two stock records, maintenance and inspection,
 * which differ by the StockRecordDescription they are given. The list reads its rows through a
 * query assembled here and passes itself to the dialog. With a list the dialog loads the record on
 * the list's current row; without one it starts a new record. The rows live in record_: typing,
 * picking, generating and saving work on that row set, and showRows then redraws the grid from it.
 * Looking up drugs, generating rows and saving first require a chosen department, since its code
 * goes into those calls.
 */
#include "GSP_StockRecordForm.h"

#include "GSP_PlanForms.h"  // OpenReminderSettings
#include "RegisterForms.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"  // MovePriorNext
#include "lists/Pickers.h"
#include "lists/QueryConditionsForm.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");
const QColor kBlue(0, 0, 255);
// These three texts are both the entries of the 养护类型 box and the values readList compares against,
// so a changed wording has to stay the same in both places.
const QString kAllKinds = QStringLiteral("全部");
const QString kRoutine = QStringLiteral("常规养护");
const QString kKey = QStringLiteral("重点养护");

// The result feeds the grid and also the select list of readList, so a field added here must be a
// column of the record's table, or be routed to BM_YP there as SSXK and CCTJ are.
QList<RegisterColumn> listColumns(const StockRecordDescription& d)
{
    const QString dateFormat = QStringLiteral("yyyy-MM-dd");
    if (d.stampsMaintenance)
        return {{"RQ", QStringLiteral("养护日期"), 10, false, false, dateFormat},
                {"BMMC", QStringLiteral("部门"), 10},
                {"YPBM", QStringLiteral("药品编码"), 10, false, true},
                {"YPMC", QStringLiteral("药品名称"), 14},
                {"TYMC", QStringLiteral("通用名称"), 14},
                {"YPGG", QStringLiteral("规格"), 10},
                {"JXMC", QStringLiteral("剂型"), 6},
                {"CDMC", QStringLiteral("产地"), 10},
                {"SCCJ", QStringLiteral("生产厂家"), 14},
                {"PZWH", QStringLiteral("批准文号"), 14},
                {"SSXK", QStringLiteral("上市许可持有人"), 14, false, true},
                {"CCTJ", QStringLiteral("存储条件"), 10},
                {"GHQY", QStringLiteral("供货企业"), 14},
                {"SCPH", QStringLiteral("产品批号"), 10},
                {"YXQZ", QStringLiteral("有效期"), 10, false, false, dateFormat},
                {"JLDW", QStringLiteral("单位"), 5},
                {"KCSL", QStringLiteral("数量"), 8},
                {"YH_WG", QStringLiteral("外观"), 6},
                {"YH_BZ", QStringLiteral("包装"), 6},
                {"YH_ZL", QStringLiteral("质量"), 6},
                {"YH_HJ", QStringLiteral("环境卫生"), 8},
                {"YH_CS", QStringLiteral("养护措施"), 8},
                {"YH_CL", QStringLiteral("处理措施"), 8},
                {"YH_HL", QStringLiteral("是否合理贮存"), 8},
                {"YH_GS", QStringLiteral("改善措施"), 10},
                {"YHR", QStringLiteral("养护人"), 8},
                {"BZ", QStringLiteral("备注"), 16}};
    return {{"RQ", QStringLiteral("检查日期"), 10, false, false, dateFormat},
            {"BMMC", QStringLiteral("部门"), 10},
            {"YPBM", QStringLiteral("药品编码"), 10},
            {"YPMC", QStringLiteral("药品名称"), 14},
            {"TYMC", QStringLiteral("通用名称"), 14},
            {"YPGG", QStringLiteral("规格"), 10},
            {"JXMC", QStringLiteral("剂型"), 6},
            {"SCCJ", QStringLiteral("生产厂家"), 14},
            {"PZWH", QStringLiteral("批准文号"), 14},
            {"GHQY", QStringLiteral("供货企业"), 14},
            {"SCPH", QStringLiteral("产品批号"), 10},
            {"YXQZ", QStringLiteral("有效期"), 10, false, false, dateFormat},
            {"JLDW", QStringLiteral("单位"), 5},
            {"KCSL", QStringLiteral("数量"), 8},
            {"CCTJ", QStringLiteral("存储条件"), 10},
            {"WGBZ", QStringLiteral("外观包装"), 8},
            {"QTZK", QStringLiteral("质量状况"), 8},
            {"HJWS", QStringLiteral("环境卫生"), 8},
            {"CLFF", QStringLiteral("养护措施"), 8},
            {"CLJG", QStringLiteral("处理措施"), 8},
            {"JCR", QStringLiteral("检查人"), 8},
            {"BZ", QStringLiteral("备注"), 16}};
}

// The 养护类型 box of a maintenance record's list, by its object name.
QString maintenanceKind(const TRegisterListForm& list)
{
    // The inspection list has no such box, and reading 全部 for it means no filter by kind.
    const auto* box = list.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    return box ? box->currentText() : kAllKinds;
}
}  // namespace

// Starts from the general period list and fills in what the record needs. The description d must
// outlive the result, because makeDocumentEdit keeps a pointer to it.
RegisterDescription StockRecordListDescription(const StockRecordDescription& d)
{
    RegisterDescription r = PeriodListDescription();
    r.code = d.code;
    r.caption = d.caption;
    r.editCaption = d.caption;
    r.table = d.table;
    r.dateColumn = "RQ";
    r.dateLabel = d.dateLabel;
    r.printShortName = d.printShortName;
    r.conditionCode = d.conditionCode;
    r.columns = listColumns(d);
    const StockRecordDescription* record = &d;
    // The parent list is passed on unchanged; the dialog takes a null parent as a new record and a
    // list as an edit of its current row.
    r.makeDocumentEdit = [record](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> QDialog* {
        if (record->stampsMaintenance)
            return new TFormGSP_YHJL_Add(owner, dm, parent);
        return new TFormGSP_JCJL_Add(owner, dm, parent);
    };
    if (d.stampsMaintenance) {
        r.listExtras = [](TRegisterListForm& list) {
            auto* label = new QLabel(QStringLiteral("养护类型："), &list);
            auto* box = new QComboBox(&list);
            // The object name is the one link between this box and maintenanceKind, which finds it
            // by that name when the list is read or printed.
            box->setObjectName(QStringLiteral("ComboBox1"));
            box->addItems({kAllKinds, kRoutine, kKey});
            list.addToPeriodBar(label);
            list.addToPeriodBar(box);
        };
        // Answers for 养护类型 alone; any other name gets nullopt, meaning this function has no value
        // for it.
        r.reportValue = [](const TRegisterListForm& list, const QString& name) -> std::optional<QVariant> {
            if (name == QStringLiteral("养护类型"))
                return maintenanceKind(list);
            return std::nullopt;
        };
    }
    // These are copies for readList to capture by value: r is a local that is returned, so the
    // lambda must not refer to it.
    const db::Name table = d.table;
    const QList<RegisterColumn> columns = r.columns;
    const QString conditionCode = r.conditionCode;
    const bool withKinds = d.stampsMaintenance;
    r.readList = [table, columns, conditionCode, withKinds](TFormDM& dm, const RegisterListScope& scope, RowSet& rows) {
        db::Connection& c = dm.MainConnection;
        const db::Dialect& dialect = c.dialect();
        QStringList select;
        // Storage condition and licence holder come from the medicine's own row in BM_YP (Y), the
        // rest from the record (Z). So YPBM is read from Z, while CCTJ shows what the medicine
        // says now and not something stored with the record.
        for (const RegisterColumn& col : columns) {
            const QString f = col.field.text();
            select << (f == QLatin1String("SSXK") || f == QLatin1String("CCTJ") ? col.field.qualified("Y")
                                                                                 : col.field.qualified("Z"))
                          .sql(dialect);
        }
        // ID is not among the displayed columns, but the dialog reads it from the list's current
        // row to know which record to load.
        select << QStringLiteral("Z.ID");
        report::ReportScope rs;
        rs.from = scope.from;
        rs.to = scope.to;
        // An empty department becomes the pattern %, and the same value is reused below for the
        // key varieties, so both filters cover the same departments.
        rs.department = scope.department.isEmpty() ? QStringLiteral("%") : scope.department;
        if (!scope.conditions.isEmpty())
            rs.extra = BuildConditionFilter(c, LoadConditionItems(c, conditionCode), scope.conditions);
        report::ScopeColumns sc;
        sc.date = "Z.RQ";
        sc.department = "Z.BMBM";
        SqlFilter f = rs.condition(dm, dialect, sc);
        // This is an inner join: a record row whose YPBM has no match in BM_YP does not appear in
        // the list. The where clause is already open here, so later conditions are added with
        // "and".
        QString sql = QStringLiteral("select ") + select.join(u',') + QStringLiteral(" from ") + table.sql(dialect) +
                      QStringLiteral(" Z, BM_YP Y where Z.YPBM=Y.BM");
        if (!f.isEmpty())
            sql += QStringLiteral(" and ") + f.sql;
        // Without a list in the scope there is no box to read, so all kinds are returned.
        const QString kind = withKinds && scope.list ? maintenanceKind(*scope.list) : kAllKinds;
        // 重点养护 keeps rows whose medicine has an entry in GSP_ZDYHPZ for the selected departments,
        // 常规养护 keeps those without one. A medicine listed in GSP_ZDYHPZ under a different
        // department thus counts as routine here. 全部 adds nothing to the query.
        if (kind == kKey || kind == kRoutine) {
            // A key variety in the departments the box selects.
            report::ReportScope keys;
            // Just the department is set: the list's period and extra conditions belong to the
            // record rows and must not narrow the search for key varieties.
            keys.department = rs.department;
            report::ScopeColumns kc;
            kc.department = "P.BMBM";
            const SqlFilter k = keys.condition(dm, dialect, kc, QStringLiteral("keys"));
            sql += (kind == kKey ? QStringLiteral(" and exists") : QStringLiteral(" and not exists")) +
                   QStringLiteral(" (select 1 from GSP_ZDYHPZ P where P.YPBM=Z.YPBM") +
                   (k.isEmpty() ? QString() : QStringLiteral(" and ") + k.sql) + u')';
            // The subquery stands after the main conditions in the text, so its parameters are
            // appended after theirs.
            f.params += k.params;
        }
        rows.Open(sql + QStringLiteral(" order by Z.ID"), f.params);
    };
    return r;
}

// ---- The edit window --------------------------------------------------------------------------

TStockRecordForm::TStockRecordForm(QWidget* owner, TFormDM& dm, const StockRecordDescription& d, TRegisterListForm* list)
    : QDialog(owner), dm_(dm), d_(d), list_(list), record_(dm, d), departments_(dm.MainConnection),
      categories_(dm.MainConnection)
{
    // The constructor works in a fixed order: widgets, signals, model, lookups and settings, and
    // LoadRecord last. LoadRecord puts the model on the grid and selects the department by code,
    // so both must exist and be filled by then.
    setObjectName(QStringLiteral("FormGSP_") + d.code + QStringLiteral("_Add"));
    setWindowTitle(d.caption + (list ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    layout->addLayout(head);
    DBLookupComboboxEh_BM = new QComboBox(this);
    DateTimePicker_RQ = new QDateEdit(this);
    DateTimePicker_RQ->setCalendarPopup(true);
    DateTimePicker_RQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_RQ->setDate(dm.SessionDate);
    head->addWidget(new QLabel(QStringLiteral("部门："), this));
    head->addWidget(DBLookupComboboxEh_BM);
    head->addWidget(new QLabel(d.dateLabel, this));
    head->addWidget(DateTimePicker_RQ);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBNavigator1 = GridNavigator(
        this, *DBGridEh1, QStringLiteral("DBNavigator1"),
        [this] {
            // The row goes straight into the row set, not through the grid, so showRows must run
            // before the new row can be focused. With three rows present the new one has index 3,
            // which is count() - 1.
            record_.rows().Append();
            showRows();
            focusCodeCell(record_.rows().count() - 1);
        },
        [this] {
            // With no current cell there is no row to remove, and the button does nothing.
            const int row = currentRow();
            if (row < 0)
                return;
            record_.rows().Remove(row);
            showRows();
        });
    head->addWidget(DBNavigator1);
    btPrior = new QPushButton(QStringLiteral("上移(&U)"), this);
    btNext = new QPushButton(QStringLiteral("下移(&D)"), this);
    btSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    for (QPushButton* b : {btPrior, btNext, btSave, btExit}) {
        // Push buttons in a QDialog otherwise react to Enter, which keyPressEvent uses to move on
        // to the next control.
        b->setAutoDefault(false);
        head->addWidget(b);
    }
    head->addStretch();

    Panel_Limit = new QWidget(this);
    auto* panel = new QGridLayout(Panel_Limit);
    DBLookupComboboxEh_LB = new QComboBox(Panel_Limit);
    IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"), QStringLiteral("ALL"));
    // The box shows the name MC and carries the code BM as its data; btGetDataClick reads the code
    // through currentData.
    for (int r = 0; r < categories_.count(); ++r)
        DBLookupComboboxEh_LB->addItem(categories_.value(r, QStringLiteral("MC")).toString(),
                                       categories_.value(r, QStringLiteral("BM")).toString());
    // The starting choice is the entry whose code is %. If there were none, findData would give -1
    // and the box would stand empty.
    DBLookupComboboxEh_LB->setCurrentIndex(DBLookupComboboxEh_LB->findData(QStringLiteral("%")));
    CheckBox1 = new QCheckBox(QStringLiteral("重点养护药品"), Panel_Limit);
    CheckBox2 = new QCheckBox(QStringLiteral("拆零药品"), Panel_Limit);
    CheckBox3 = new QCheckBox(QStringLiteral("距离过期天数小于"), Panel_Limit);
    Edit_GQTS = new QLineEdit(Panel_Limit);
    CheckBox4 = new QCheckBox(QStringLiteral("在库时间天数大于"), Panel_Limit);
    Edit_ZKTS = new QLineEdit(Panel_Limit);
    const bool maintenance = d.stampsMaintenance;
    btGetData = new QPushButton(maintenance ? QStringLiteral("根据条件自动生成养护记录(&T)")
                                            : QStringLiteral("根据条件自动生成检查记录(&T)"),
                                Panel_Limit);
    btGenerate = new QPushButton(maintenance ? QStringLiteral("根据养护计划自动生成养护记录(&T)")
                                             : QStringLiteral("根据检查计划自动生成检查记录(&T)"),
                                 Panel_Limit);
    btGenerate->setObjectName(maintenance ? QStringLiteral("btGenerate") : QStringLiteral("BitBtn1"));
    btRemind = new QPushButton(QStringLiteral("提醒设置(&R)"), Panel_Limit);
    panel->addWidget(new QLabel(QStringLiteral("药品类别："), Panel_Limit), 0, 0);
    panel->addWidget(DBLookupComboboxEh_LB, 0, 1);
    panel->addWidget(CheckBox1, 0, 2);
    panel->addWidget(CheckBox2, 0, 3);
    panel->addWidget(CheckBox3, 1, 0);
    panel->addWidget(Edit_GQTS, 1, 1);
    panel->addWidget(CheckBox4, 1, 2);
    panel->addWidget(Edit_ZKTS, 1, 3);
    // These two boxes exist just for descriptions with dueRules, which is why btGetDataClick tests
    // the pointers before asking whether they are checked.
    if (d.dueRules) {
        CheckBox5 = new QCheckBox(QStringLiteral("距上次养护日期>=30天的常规药品"), Panel_Limit);
        CheckBox6 = new QCheckBox(QStringLiteral("距上次养护日期>=15天的重点养护药品"), Panel_Limit);
        panel->addWidget(CheckBox5, 2, 0, 1, 2);
        panel->addWidget(CheckBox6, 2, 2, 1, 2);
    }
    panel->addWidget(btGetData, 0, 4);
    panel->addWidget(btGenerate, 1, 4);
    panel->addWidget(btRemind, 2, 4);
    for (QPushButton* b : {btGetData, btGenerate, btRemind})
        b->setAutoDefault(false);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(Panel_Limit);

    connect(btSave, &QPushButton::clicked, this, &TStockRecordForm::btSaveClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btPrior, &QPushButton::clicked, this, &TStockRecordForm::btPriorClick);
    connect(btNext, &QPushButton::clicked, this, &TStockRecordForm::btNextClick);
    connect(btGetData, &QPushButton::clicked, this, &TStockRecordForm::btGetDataClick);
    connect(btGenerate, &QPushButton::clicked, this, &TStockRecordForm::btGenerateClick);
    connect(btRemind, &QPushButton::clicked, this, &TStockRecordForm::btRemindClick);
    // Of the grid's cells, only the ellipsis of the drug code opens the stock picker.
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
            PickDrugs();
    });
    new WindowMnemonics(this);

    // The model works directly on record_'s row set, so rows changed elsewhere in this class need
    // showRows before the grid reflects them.
    model_ = std::make_unique<RowSetModel>(record_.rows());
    // Intercepts a typed drug code: the text is a search term, not yet a code, so it is refused as
    // a cell value and looked up instead. Typing "12" in row 2 returns false here and then runs
    // EnterTypedDrug(2, "12"). Clearing the code, or editing another column, returns true.
    model_->beforeEdit = [this](int row, int column, const QVariant& value) {
        const QString field = record_.rows().columns().value(column).name;
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) != 0 || value.toString().isEmpty())
            return true;
        const QString text = value.toString();
        // The lookup can open message boxes and change the rows, so it waits until the event loop
        // is reached again and the current edit has finished. Passing this as context drops the
        // call if the window is destroyed first.
        QTimer::singleShot(0, this, [this, row, text] { EnterTypedDrug(row, text); });
        return false;
    };

    // A new record has no place in a list, so no cursor is given; an edit passes its row and the
    // row count.
    std::optional<RowCursor> rows;
    if (list_)
        rows = RowCursor{list_->currentRow(), list_->rows().count()};
    MovePriorNext(btPrior, btNext, rows, QString());
    // Note the negation: seeAll_ becomes true when CheckOtherRight returns false. The date box
    // below follows the same pattern and is enabled on a false answer for ChangeBillRQ.
    seeAll_ = !CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP"));
    LoadDepartmentLookup(dm, departments_, true, true, QString());
    FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    const IniFile* ini = dm.IniDefault.get();
    // Without an ini file, or without a saved value, the limits start at 30 days to expiry and 90
    // days in stock. done() writes them back to the same section.
    Edit_GQTS->setText(ini ? ini->ReadString(d.settingsSection, QStringLiteral("GQTS"), QStringLiteral("30")) : QStringLiteral("30"));
    Edit_ZKTS->setText(ini ? ini->ReadString(d.settingsSection, QStringLiteral("ZKTS"), QStringLiteral("90")) : QStringLiteral("90"));
    DateTimePicker_RQ->setEnabled(!CheckOtherRight(dm, nullptr, QStringLiteral("ChangeBillRQ")));
    // The filter and generate buttons are offered for a new record only; an existing one is edited
    // row by row.
    if (list_)
        Panel_Limit->hide();
    // An id of 0 stands for a new record.
    LoadRecord(list_ ? list_->rows().value(list_->currentRow(), QStringLiteral("ID")).toLongLong() : 0);
}

TStockRecordForm::~TStockRecordForm() = default;

// Replaces the dialog's content with one record; used at opening and again by step() when moving
// through the list.
void TStockRecordForm::LoadRecord(qint64 id)
{
    record_.LoadRecord(id);
    DBGridEh1->setModel(model_.get());
    showRows();
    // Date and department are not kept apart from the rows: the date is read from the first row,
    // so a record without rows falls back to the session date, as a new one does.
    if (id != 0 && record_.rows().count() > 0)
        DateTimePicker_RQ->setDate(db::toDateTime(record_.rows().value(0, QStringLiteral("RQ"))).date());
    else
        DateTimePicker_RQ->setDate(dm_.SessionDate);
    // If the loaded department is not among the entries, findData gives -1 and the box shows no
    // department.
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(record_.loadedDepartment()));
    focusCodeCell(0);
}

// Call this after any change to the row set made outside the grid. It refreshes the model and then
// lays the columns out again from the description.
void TStockRecordForm::showRows()
{
    model_->refresh();
    const int charWidth = QFontMetrics(DBGridEh1->font()).horizontalAdvance(u'0');
    QList<GridColumn>& grid = DBGridEh1->columns();
    // Everything starts hidden and read-only, so a column of the table that the description does
    // not mention can be neither seen nor edited.
    for (GridColumn& g : grid) {
        g.visible = false;
        g.readOnly = true;
    }
    // The description's order, then the rest hidden.
    QList<GridColumn> ordered;
    // Walking the description on the outside gives its order to the grid. Names are compared
    // without regard to case, as the database may report them differently.
    for (const StockRecordDescription::Column& c : d_.columns)
        for (GridColumn& g : grid)
            if (c.field.text().compare(g.field, Qt::CaseInsensitive) == 0) {
                g.visible = true;
                g.title = c.title;
                // Widths are given in characters: a width of 10 with digits 7 pixels wide gives 10
                // * 7 + 8 = 78 pixels.
                g.width = c.width * charWidth + 8;
                g.readOnly = !c.editable;
                if (c.editable)
                    g.titleColor = kBlue;
                g.ellipsis = c.field.text() == QLatin1String("YPBM");
                // A column with a pick list offers its values and also has typed entry switched
                // on.
                for (const auto& [column, values] : d_.pickLists)
                    if (column.text().compare(g.field, Qt::CaseInsensitive) == 0) {
                        g.pickList = values;
                        g.pickTyped = true;
                    }
                if (g.field.compare(QLatin1String("KCSL"), Qt::CaseInsensitive) == 0)
                    g.decimals = 2;
                ordered << g;
            }
    // The hidden columns are kept at the end, not dropped, so the next call still finds a complete
    // set to work from.
    for (const GridColumn& g : grid)
        if (!g.visible)
            ordered << g;
    grid = ordered;
    DBGridEh1->applyColumns();
}

// Returns -1 when no cell is current; callers must check before using it as an index.
int TStockRecordForm::currentRow() const
{
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    return at.isValid() ? at.row() : -1;
}

void TStockRecordForm::focusCodeCell(int row)
{
    // The column is looked up by name in the row set because the model is indexed in that order,
    // which need not be the order the description shows.
    const int column = record_.rows().columnIndex(QStringLiteral("YPBM"));
    // Out-of-range rows are ignored, so callers may ask for row 0 even when the record turned out
    // empty.
    if (row < 0 || column < 0 || row >= record_.rows().count())
        return;
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
    DBGridEh1->view()->setFocus();
}

// Returns MZ and not the MC text shown in the box; btSaveClick stores this name with the code. An
// unknown code gives an empty string.
QString TStockRecordForm::departmentName(const QString& code) const
{
    for (int r = 0; r < departments_.count(); ++r)
        if (departments_.value(r, "BM").toString() == code)
            return departments_.value(r, "MZ").toString();
    return {};
}

bool TStockRecordForm::departmentChosen()
{
    // WarnIfNotChosen returns true when it has warned, so a false answer here means a department
    // is selected.
    if (!WarnIfNotChosen(this, DBLookupComboboxEh_BM->currentText(), QStringLiteral("部门")))
        return true;
    DBLookupComboboxEh_BM->setFocus();
    return false;
}

// Adds the stock of one drug at the current row and returns whether anything was added. Mode 3
// suppresses the message for a drug not in stock, and mode 2 puts the cursor back on the starting
// row; PickDrugs uses 1, EnterTypedDrug 2.
bool TStockRecordForm::AddYP(const QString& drugCode, int mode)
{
    // Taken before showRows, since refreshing the model can move the current cell. With no current
    // cell the last row is used, which is -1 for an empty record.
    const int at = currentRow();
    const int added = record_.AddYP(DBLookupComboboxEh_BM->currentData().toString(), drugCode, seeAll_,
                                    at >= 0 ? at : record_.rows().count() - 1);
    showRows();
    if (added == 0 && mode != 3)
        MsgBox(this, QStringLiteral("该药品在库存中不存在！"), kHint, mb::Ok | mb::IconWarning);
    if (mode == 2)
        focusCodeCell(at >= 0 ? at : 0);
    return added > 0;
}

// Resolves typed text to one drug: no match gives a message, one or more go through
// PickFromDrugMatches, and the chosen code is handed to AddYP.
void TStockRecordForm::EnterTypedDrug(int row, const QString& text)
{
    if (!departmentChosen())
        return;
    RowSet matches(dm_.MainConnection);
    FindDepartmentStockDrugs(dm_.MainConnection, DBLookupComboboxEh_BM->currentData().toString(), text, seeAll_, matches);
    if (matches.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::Ok | mb::IconWarning);
        focusCodeCell(row);
        return;
    }
    // The selection window is needed only when there is more than one match, so a single match
    // works even if that window is not available.
    if (matches.count() > 1 && !Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), this))
        return;
    int chosen = 0;
    // A true answer ends the entry without adding anything and returns the cursor to the code
    // cell.
    if (PickFromDrugMatches(dm_, matches, QString(), chosen)) {
        focusCodeCell(row);
        return;
    }
    // Must come before AddYP, which takes its target from the current row; the cursor may have
    // moved since the text was typed.
    focusCodeCell(row);
    // A negative choice is raised to 0, the first match.
    AddYP(matches.value(std::max(chosen, 0), QStringLiteral("BM")).toString(), 2);
}

void TStockRecordForm::PickDrugs()
{
    if (!departmentChosen())
        return;
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP_KC"), QStringLiteral("库存药品选择"), this))
        return;
    StockDrugOptions options;
    options.dept = DBLookupComboboxEh_BM->currentData().toString();
    QStringList codes;
    if (!PickStockDrug(options, codes))
        return;
    // The first code goes to the row where the picker was opened, and each further one gets an
    // appended row that is focused first, because AddYP works at the current row. Three codes
    // therefore append two rows.
    for (int i = 0; i < codes.size(); ++i) {
        if (i > 0) {
            record_.rows().Append();
            showRows();
            focusCodeCell(record_.rows().count() - 1);
        }
        AddYP(codes.at(i), 1);
    }
}

void TStockRecordForm::btGetDataClick()
{
    // Closes an open cell editor first, so its text reaches the row set before new rows are
    // generated.
    DBGridEh1->commitEdit();
    if (!departmentChosen())
        return;
    PlanPanel p;
    p.category = DBLookupComboboxEh_LB->currentData().toString();
    p.keyVarieties = CheckBox1->isChecked();
    p.split = CheckBox2->isChecked();
    p.nearExpiry = CheckBox3->isChecked();
    p.expiryDays = Edit_GQTS->text();
    p.longInStock = CheckBox4->isChecked();
    p.stockDays = Edit_ZKTS->text();
    // Maintenance counts key varieties per department, inspection takes them from any department.
    const auto keys = d_.stampsMaintenance ? maintenance::KeyVarieties::OfDepartment : maintenance::KeyVarieties::Any;
    std::optional<maintenance::StockConditions> k = PlanConditions(p, keys);
    if (!k)
        return;  // a day count that is no whole number: nothing, silently
    // Unlike the plans, hidden medicines follow the operator's right here.
    k->withoutHidden = false;
    // Each due rule is set only when its box is ticked, and both can apply together.
    if (CheckBox5 && CheckBox5->isChecked())
        k->routineDueAfter = maintenance::kRoutineDays;
    if (CheckBox6 && CheckBox6->isChecked())
        k->keyDueAfter = maintenance::kKeyDays;
    record_.Generate(DBLookupComboboxEh_BM->currentData().toString(), *k, seeAll_);
    showRows();
    focusCodeCell(0);
}

void TStockRecordForm::btGenerateClick()
{
    if (!departmentChosen())
        return;
    RefPickRequest request;
    // The same department code limits the plans offered and is passed to FillFromPlan, so the plan
    // and the rows drawn from it belong together.
    request.deptCode = DBLookupComboboxEh_BM->currentData().toString();
    request.source = d_.planSource;
    request.mode = RefPickMode::Plan;
    request.columns = {{QStringLiteral("ID"), QStringLiteral("计划编号")},   {QStringLiteral("RQ"), QStringLiteral("编制日期")},
                       {QStringLiteral("BMMC"), QStringLiteral("部门")},     {QStringLiteral("JHSM"), QStringLiteral("计划说明")},
                       {QStringLiteral("ZDR"), QStringLiteral("编制人")},    {QStringLiteral("SHR"), QStringLiteral("审核人")}};
    if (!Pickers::Require(QStringLiteral("TFormCX_CKDJ"), QStringLiteral("参考单据 - ") + d_.planName, this))
        return;
    const RefPickResult chosen = PickReferenceDocument(this, request);
    // An empty id means that no plan was chosen, and the rows stay as they are.
    if (chosen.chosenId.isEmpty())
        return;
    record_.FillFromPlan(request.deptCode, chosen.chosenId);
    showRows();
    focusCodeCell(0);
}

void TStockRecordForm::btRemindClick() { OpenReminderSettings(this); }

void TStockRecordForm::btSaveClick()
{
    DBGridEh1->commitEdit();
    if (!departmentChosen())
        return;
    const QString code = DBLookupComboboxEh_BM->currentData().toString();
    // On a database error the reason is shown and the window stays open with its rows, so the user
    // can correct them and save again. Both paths call showRows, so the grid shows the rows as
    // Save left them.
    try {
        record_.Save(DateTimePicker_RQ->date(), code, departmentName(code), dm_.OperatorName);
    } catch (const db::DbError& e) {
        showRows();
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    showRows();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

// Moves to the neighbouring record, "P" for the previous and "N" for the next. A new record has no
// list and ignores the call, as does a move that yields a negative row.
void TStockRecordForm::step(const QString& direction)
{
    if (!list_)
        return;
    const int row = MovePriorNext(btPrior, btNext, RowCursor{list_->currentRow(), list_->rows().count()}, direction);
    if (row < 0)
        return;
    // The list's selection moves along, because the next step starts from the list's current row.
    list_->setCurrentRow(row);
    LoadRecord(list_->rows().value(row, QStringLiteral("ID")).toLongLong());
}

void TStockRecordForm::btPriorClick() { step(QStringLiteral("P")); }

void TStockRecordForm::btNextClick() { step(QStringLiteral("N")); }

// QDialog's accept, reject and window close all end up here, so the question about unsaved data is
// asked in one place. Returning without calling QDialog::done keeps the window open.
void TStockRecordForm::done(int result)
{
    // Commits first, so that a value still in the cell editor counts as a pending change in the
    // test below.
    DBGridEh1->commitEdit();
    if (record_.rows().HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // The day limits are remembered on leaving, whether or not the record was saved.
    if (IniFile* ini = dm_.IniDefault.get()) {
        ini->WriteString(d_.settingsSection, QStringLiteral("GQTS"), Edit_GQTS->text());
        ini->WriteString(d_.settingsSection, QStringLiteral("ZKTS"), Edit_ZKTS->text());
    }
    QDialog::done(result);
}

void TStockRecordForm::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same route as the exit button, through reject to done() and its question.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

// The two dialog classes add no behaviour; the description handed to the base decides everything
// that differs.
TFormGSP_YHJL_Add::TFormGSP_YHJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list)
    : TStockRecordForm(owner, dm, MaintenanceRecord(), list)
{
}

TFormGSP_JCJL_Add::TFormGSP_JCJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list)
    : TStockRecordForm(owner, dm, InspectionRecord(), list)
{
}

void RegisterStockRecordWindows()
{
    // The descriptions are static because the registered factories keep pointers to them, and
    // windows may be opened long after this function returns.
    static const RegisterDescription yhjl = StockRecordListDescription(MaintenanceRecord());
    static const RegisterDescription jcjl = StockRecordListDescription(InspectionRecord());
    // The lambda copies the pointer d, not the loop variable by reference. FormDM is dereferenced
    // when a window is opened, so it must be set by then but not yet at registration.
    for (const RegisterDescription* d : {&yhjl, &jcjl})
        WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
            return new TRegisterListForm(owner, *FormDM, *d);
        });
}

}  // namespace gsp
