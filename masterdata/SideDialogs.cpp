/*
 * Runs three windows that edit a medicine's side tables: its locations by warehouse, its stock
 * limits by department and the medicines sold along with it. RegisterSideDialogs ties each window
 * name to a factory, which builds the medicine from its arguments or reads it from BM_YP. A window
 * opens its rows into rows_, lets the grid edit them and writes them in Save. Save first closes an
 * open cell editor, then calls SaveLocations, SaveStockLimits or SaveBundle, which check or tidy
 * the rows and hand the writing to SaveRows; tell passes the result on. These three functions need
 * no window.
 */
#include "SideDialogs.h"

#include "StockPosting.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/WindowRegistry.h"
#include "base/IniFile.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "db/SearchIndex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace masterdata {

namespace {

const QString kHint = QStringLiteral("提示：");

// Checks every row for the column; the first row without it fails with the message.
CodeTable::SaveResult requireColumn(const RowSet& rows, const QString& column, const QString& label)
{
    // Callers take row >= 0 as failure, so a check that passes must return the result with row
    // untouched. Rows count from 0 and the scan stops at the first gap: with the second and third
    // of three rows empty, row is 1.
    CodeTable::SaveResult r;
    for (int row = 0; row < rows.count(); ++row)
        if (rows.value(row, column).toString().isEmpty()) {
            r.row = row;
            r.message = QStringLiteral("当前行[%1]还没有填呢！").arg(label);
            return r;
        }
    return r;
}

QStringList codesOf(const RowSet& lookup, const QString& column = QStringLiteral("BM"))
{
    // One entry for each row, in row order, with empty texts and duplicates kept. offerCodes
    // depends on this: it calls the function twice, and entry i of the codes and entry i of the
    // names must come from the same row.
    QStringList out;
    for (int r = 0; r < lookup.count(); ++r)
        out << lookup.value(r, column).toString();
    return out;
}

// A key column's drop-down: the lookup's codes, each shown with its name.
void offerCodes(DataGrid& grid, const QString& field, const RowSet& lookup, const QString& nameColumn)
{
    if (const int i = grid.columnOf(field); i >= 0) {
        grid.columns()[i].pickList = codesOf(lookup);
        grid.columns()[i].pickNames = codesOf(lookup, nameColumn);
        grid.applyColumns();
    }
}

}  // namespace

SideMedicine SideMedicineOf(const RowSet& medicines, int row)
{
    SideMedicine m;
    // A row outside the set gives a blank medicine. StoredSideMedicine uses this for an unknown
    // code: its query finds nothing, so row 0 is already out of range.
    if (row < 0 || row >= medicines.count())
        return m;
    // The row set may lack some of these columns, so each is looked up before it is read; a
    // missing one gives an empty text.
    const auto text = [&](const char* c) {
        return medicines.columnIndex(QLatin1String(c)) >= 0 ? medicines.value(row, QLatin1String(c)).toString() : QString();
    };
    m.BM = text("BM");
    m.MC = text("MC");
    m.JLDW = text("JLDW");
    m.HWBH = text("HWBH");
    // The limits stay variants, so that a null limit remains different from a limit of 0.
    if (medicines.columnIndex(QStringLiteral("MIN_KC")) >= 0)
        m.MIN_KC = medicines.value(row, QStringLiteral("MIN_KC"));
    if (medicines.columnIndex(QStringLiteral("MAX_KC")) >= 0)
        m.MAX_KC = medicines.value(row, QStringLiteral("MAX_KC"));
    return m;
}

SideMedicine StoredSideMedicine(db::Connection& c, const QString& code)
{
    RowSet rows(c);
    rows.Open(QStringLiteral("SELECT BM, MC, JLDW, HWBH, MIN_KC, MAX_KC FROM BM_YP WHERE BM=:bm"), {{QStringLiteral("bm"), code}});
    return SideMedicineOf(rows, 0);
}

CodeTable::SaveResult SaveLocations(db::Connection& c, RowSet& rows, const QString& dept, bool pushToStock)
{
    // Checked before SaveRows is entered, so a line without a warehouse stops the save before the
    // first lock or statement.
    CodeTable::SaveResult check = requireColumn(rows, QStringLiteral("CKBM"), QStringLiteral("仓库"));
    if (check.row >= 0)
        return check;
    return SaveRows(c, [&] {
        if (pushToStock) {
            // The stock rows in the order every posting takes them, before any is written.
            documents::RowLocks locks;
            for (int r = 0; r < rows.count(); ++r)
                locks.addStockRowsOf(dept, rows.value(r, QStringLiteral("CKBM")).toString(),
                                     rows.value(r, QStringLiteral("YPBM")).toString());
            // All stock rows are collected first and locked in one call. Locking them one by one
            // in the update loop would follow the order of the grid, and two savers could end up
            // waiting for each other.
            locks.lock(c);
            // Each line still in the grid is pushed, changed or not. Lines deleted there are no
            // longer in the loop, so their stock rows keep the HWBH they have. Where the warehouse
            // has no stock row for the medicine, the update matches nothing and adds nothing.
            for (int r = rows.count() - 1; r >= 0; --r)
                db::exec(c, QStringLiteral("UPDATE KC_KCDTB SET HWBH=:hw WHERE BMBM=:bm AND CKBM=:ck AND YPBM=:yp"),
                         {{QStringLiteral("hw"), rows.value(r, QStringLiteral("HWBH"))},
                          {QStringLiteral("bm"), dept},
                          {QStringLiteral("ck"), rows.value(r, QStringLiteral("CKBM"))},
                          {QStringLiteral("yp"), rows.value(r, QStringLiteral("YPBM"))}});
        }
        rows.ApplyUpdates();
    });
}

CodeTable::SaveResult SaveStockLimits(db::Connection& c, RowSet& rows)
{
    // Only the department is required; an empty MIN_KC or MAX_KC passes this check.
    CodeTable::SaveResult check = requireColumn(rows, QStringLiteral("BMBM"), QStringLiteral("部门"));
    if (check.row >= 0)
        return check;
    return SaveRows(c, [&] { rows.ApplyUpdates(); });
}

CodeTable::SaveResult SaveBundle(db::Connection& c, RowSet& rows, const QString& medicine)
{
    // Runs from the end because Remove moves the later rows down. A line without a component is
    // dropped without a message, for example one added for a picker that was then cancelled.
    for (int r = rows.count() - 1; r >= 0; --r)
        if (rows.value(r, QStringLiteral("KBBM")).toString().isEmpty())
            rows.Remove(r);
    // Renumbering moves keys: stored lines are written again as new ones after the old ones go,
    // so no line ever takes a number another still holds.
    const int n = rows.count();
    QList<QVector<QVariant>> lines;
    for (int r = 0; r < n; ++r) {
        // The values are copied by column position before any line is removed, and go back into
        // the same positions below, nulls included.
        QVector<QVariant> values;
        for (int col = 0; col < rows.columns().size(); ++col)
            values << rows.value(r, col);
        lines << values;
    }
    // Only stored lines can force a rewrite, since a new line holds no key in the table yet.
    // Stored numbers 1, 2, 3 with the second line deleted leave 1, 3: the line at r = 1 holds 3
    // where 2 is due, so all lines are written again. Stored 1, 2 plus a new line needs no
    // rewrite.
    const bool renumbered = [&] {
        for (int r = 0; r < n; ++r)
            if (rows.state(r) != RowSet::State::Inserted && rows.value(r, QStringLiteral("XH")).toInt() != r + 1)
                return true;
        return false;
    }();
    if (renumbered) {
        for (int r = n - 1; r >= 0; --r)
            rows.Remove(r);
        for (const QVector<QVariant>& values : lines) {
            const int row = rows.Append();
            for (int col = 0; col < values.size(); ++col)
                rows.setValue(row, col, values[col]);
        }
    }
    // XH follows the position in the grid, from 1 without gaps. Values are set only where they
    // differ, so lines that are already right are not touched.
    for (int r = 0; r < rows.count(); ++r) {
        if (rows.value(r, QStringLiteral("YPBM")).toString() != medicine)
            rows.setValue(r, QStringLiteral("YPBM"), medicine);
        if (rows.value(r, QStringLiteral("XH")).toInt() != r + 1 || rows.value(r, QStringLiteral("XH")).isNull())
            rows.setValue(r, QStringLiteral("XH"), r + 1);
    }
    // The medicine's flag follows the number of lines left, so saving an emptied set writes F. It
    // goes out in the same SaveRows call as the lines, after the empty ones have been dropped.
    const QString flag = rows.count() > 0 ? QStringLiteral("T") : QStringLiteral("F");
    return SaveRows(c, [&] {
        rows.ApplyUpdates();
        db::exec(c, QStringLiteral("UPDATE BM_YP SET KB_FLAG=:f WHERE BM=:bm"),
                 {{QStringLiteral("f"), flag}, {QStringLiteral("bm"), medicine}});
    });
}

void OpenDrugMatches(db::Connection& c, RowSet& matches, const QString& text, bool byCodeOnly)
{
    // The wider search replaces the whole statement but keeps the parameter name bm, so the value
    // already in the list serves both forms and only the condition's own parameters are appended.
    QString sql = QStringLiteral("SELECT BM,MC,GG,JXMC,CDMC,SCCJ,JLDW,TM,JP,LB FROM BM_YP WHERE BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), text}};
    if (!byCodeOnly) {
        const db::SearchCondition jp = db::CodeOrColumnsContain(c.dialect(), db::Name("BM_YP"), {db::Name("BM")}, QStringLiteral("bm"),
                                                                {db::Name("JP")}, {}, QStringLiteral("jp"), text);
        sql = QStringLiteral("SELECT BM,MC,GG,JXMC,CDMC,SCCJ,JLDW,TM,JP,LB FROM BM_YP WHERE ") + jp.sql;
        params.append(jp.params);
    }
    matches.Open(sql + QStringLiteral(" ORDER BY LB,BM"), params);
}

void RunModalWindow(QWidget* w)
{
    WindowRegistry::ShowModal(w);
}

void RegisterSideDialogs()
{
    const auto medicineOf = [](const QStringList& args) {
        // An empty text becomes null and not 0, while "5" becomes 5.0; a limit nobody entered is
        // therefore not taken for a limit of zero.
        const auto number = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text.toDouble()); };
        // Six or more arguments are the medicine's fields in the order of SideMedicine, and the
        // database is not asked. With fewer, the first is taken as the code; with none, value(0)
        // gives an empty text.
        if (args.size() >= 6)
            return SideMedicine{args[0], args[1], args[2], args[3], number(args[4]), number(args[5])};
        return StoredSideMedicine(FormDM->MainConnection, args.value(0));
    };
    // medicineOf is captured by value because the factories outlive this function. FormDM is read
    // when a window is opened, not when it is registered.
    WindowRegistry::Register(QStringLiteral("TFormZL_InputHWBH"), [medicineOf](QWidget* owner, const QStringList& args) {
        return TFormZL_InputHWBH::CreateFor(owner, *FormDM, medicineOf(args));
    });
    WindowRegistry::Register(QStringLiteral("TFormZL_InputKCYJ"), [medicineOf](QWidget* owner, const QStringList& args) {
        return TFormZL_InputKCYJ::CreateFor(owner, *FormDM, medicineOf(args));
    });
    WindowRegistry::Register(QStringLiteral("TFormZL_InputKbxs"), [medicineOf](QWidget* owner, const QStringList& args) {
        return TFormZL_InputKbxs::CreateFor(owner, *FormDM, medicineOf(args));
    });
}

}  // namespace masterdata

using namespace masterdata;

// ---- locations

TFormZL_InputHWBH::TFormZL_InputHWBH(QWidget* owner, TFormDM& dm, const SideMedicine& medicine)
    : TRowSetDialog(owner, dm, QStringLiteral("FormZL_InputHWBH"), QStringLiteral("分仓库货位编号设置 - 品名:") + medicine.MC),
      medicine_(medicine),
      depts_(dm.MainConnection), warehouses_(dm.MainConnection)
{
    btAddAll = new QPushButton(QStringLiteral("添加全部仓库(&A)"), this);
    btDeleteAll = new QPushButton(QStringLiteral("删除全部仓库(&D)"), this);
    btSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    buttons_->addWidget(new QLabel(QStringLiteral("部门："), this));
    buttons_->addWidget(DBLookupComboboxEh_BM, 1);
    for (auto* b : {btAddAll, btDeleteAll, btSave, btExit}) {
        b->setAutoDefault(false);
        buttons_->addWidget(b);
    }
    CheckBox1 = new QCheckBox(QStringLiteral("在点击【保存】按钮的同时更新【库存动态表】中的货位编号"), this);
    layout_->addWidget(CheckBox1);
    // The tick is remembered between openings; without a settings file it starts off.
    CheckBox1->setChecked(dm.IniDefault && dm.IniDefault->ReadBool(objectName(), QStringLiteral("UpdateKCDTB"), false));
    connect(btAddAll, &QPushButton::clicked, this, &TFormZL_InputHWBH::AddAll);
    connect(btDeleteAll, &QPushButton::clicked, this, &TRowSetDialog::DeleteAll);
    connect(btSave, &QPushButton::clicked, this, &TFormZL_InputHWBH::Save);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    LoadDepartmentLookup(dm, depts_, true, true, QString());
    for (int r = 0; r < depts_.count(); ++r)
        DBLookupComboboxEh_BM->addItem(depts_.value(r, QStringLiteral("MC")).toString(), depts_.value(r, QStringLiteral("BM")));
    // Connected only after the box is filled: the first addItem moves the index from -1 to 0,
    // which would load that department before the operator's own has been looked for.
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this,
            [this] { ChooseDepartment(DBLookupComboboxEh_BM->currentData().toString()); });
    // When the operator's department is not in the list, no department is chosen, and AddRow and
    // AddAll refuse until one is.
    const int mine = DBLookupComboboxEh_BM->findData(dm.OperatorDept);
    ChooseDepartment(mine >= 0 ? dm.OperatorDept : QString());
}

TFormZL_InputHWBH* TFormZL_InputHWBH::CreateFor(QWidget* owner, TFormDM& dm, const SideMedicine& medicine)
{
    return new TFormZL_InputHWBH(owner, dm, medicine);
}

void TFormZL_InputHWBH::ChooseDepartment(const QString& code)
{
    dept_ = code;
    {
        // Setting the index emits currentIndexChanged, which would call this method again, so the
        // box's signals are blocked meanwhile. A code that is not in the list gives index -1 and
        // clears the box.
        const QSignalBlocker block(DBLookupComboboxEh_BM);
        DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(code));
    }
    // The warehouses belong to the department, so the lookup, its key names and the drop-down are
    // built again at each change. offerCodes has to follow showColumns, because it does nothing
    // when the grid has no CKBM column.
    LoadWarehouseLookup(warehouses_, code, QString());
    keyBy(warehouses_, QStringLiteral("CKBM"), QStringLiteral("CKMC"), QStringLiteral("MC"));
    rows_.Open(QStringLiteral("SELECT * FROM YP_HWBH WHERE BMBM=:bm AND YPBM=:yp ORDER BY CKBM"),
               {{QStringLiteral("bm"), code}, {QStringLiteral("yp"), medicine_.BM}}, db::Name("YP_HWBH"));
    showColumns({{"CKBM", QStringLiteral("仓库|编码")}, {"CKMC", QStringLiteral("仓库|名称")}, {"HWBH", QStringLiteral("货位编号")}},
                {"CKBM", "HWBH"});
    offerCodes(*DBGridEh1, QStringLiteral("CKBM"), warehouses_, QStringLiteral("MC"));
    // A department of one warehouse gets its row at once.
    if (!code.isEmpty() && rows_.count() == 0 && warehouses_.count() == 1) {
        // dept_ is already set, so AddRow does not refuse, and the set was empty, so the new row
        // is row 0. It exists in rows_ only until Save.
        AddRow();
        SetKey(0, warehouses_.value(0, QStringLiteral("BM")).toString());
    }
    refresh();
}

void TFormZL_InputHWBH::AddRow()
{
    if (dept_.isEmpty()) {
        MsgBox(this, QStringLiteral("请先选择[部门]！"), kHint, mb::Ok);
        return;
    }
    const int row = rows_.Append();
    rows_.setValue(row, QStringLiteral("BMBM"), dept_);
    rows_.setValue(row, QStringLiteral("YPBM"), medicine_.BM);
    // The medicine's own HWBH is the starting value. CKBM stays empty, and SaveLocations refuses
    // the row until it is filled.
    rows_.setValue(row, QStringLiteral("HWBH"), medicine_.HWBH);
    refresh();
    setCurrentRow(row);
}

void TFormZL_InputHWBH::AddAll()
{
    // Asked once here, before the base class adds anything; a location row cannot be keyed without
    // its department.
    if (dept_.isEmpty()) {
        MsgBox(this, QStringLiteral("请先选择[部门]！"), kHint, mb::Ok);
        return;
    }
    TRowSetDialog::AddAll();
}

bool TFormZL_InputHWBH::Save()
{
    DBGridEh1->view()->setFocus();  // an open editor writes its text first
    // dept_ is the department rows_ was opened for, as ChooseDepartment sets both together. The
    // tick is read at each save, so it can be changed between two saves.
    return tell(SaveLocations(dm_.MainConnection, rows_, dept_, CheckBox1->isChecked()));
}

void TFormZL_InputHWBH::done(int result)
{
    // A refusal leaves the window open, since QDialog's done is not reached. The test comes first
    // so that the setting and the pending edits are untouched in that case.
    if (!mayClose())
        return;
    if (dm_.IniDefault)
        dm_.IniDefault->WriteBool(objectName(), QStringLiteral("UpdateKCDTB"), CheckBox1->isChecked());
    // Edits that were not saved are dropped here, before the window goes.
    rows_.CancelUpdates();
    TRowSetDialog::done(result);
}

// ---- stock limits

TFormZL_InputKCYJ::TFormZL_InputKCYJ(QWidget* owner, TFormDM& dm, const SideMedicine& medicine)
    : TRowSetDialog(owner, dm, QStringLiteral("FormZL_InputKCYJ"), QStringLiteral("分部门库存预警设置 - 品名:") + medicine.MC),
      medicine_(medicine),
      depts_(dm.MainConnection)
{
    btAddAll = new QPushButton(QStringLiteral("添加全部部门(&A)"), this);
    btDeleteAll = new QPushButton(QStringLiteral("删除全部部门(&D)"), this);
    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    for (auto* b : {btAddAll, btDeleteAll, btSave, btExit}) {
        b->setAutoDefault(false);
        buttons_->addWidget(b);
    }
    buttons_->addStretch();
    connect(btAddAll, &QPushButton::clicked, this, &TRowSetDialog::AddAll);
    connect(btDeleteAll, &QPushButton::clicked, this, &TRowSetDialog::DeleteAll);
    connect(btSave, &QPushButton::clicked, this, &TFormZL_InputKCYJ::Save);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    LoadDepartmentLookup(dm, depts_, true, true, QString());
    // The lookup's names are indented by level; the stored name is the plain one (MZ).
    keyBy(depts_, QStringLiteral("BMBM"), QStringLiteral("BMMC"), QStringLiteral("MZ"));
    // The department condition comes as text with its parameters, and both have to go into the
    // query. It stands after the YPBM condition, which its AND joins, and before ORDER BY.
    const SqlFilter mine = GetDepartmentFilterSql(dm, db::Name("BMBM"), QStringLiteral("AND"), QStringLiteral("kcyj"));
    QList<QPair<QString, QVariant>> params{{QStringLiteral("yp"), medicine_.BM}};
    params += mine.params;
    rows_.Open(QStringLiteral("SELECT * FROM YP_KCYJ WHERE YPBM=:yp") + mine.sql + QStringLiteral(" ORDER BY BMBM"), params,
               db::Name("YP_KCYJ"));
    showColumns({{"BMBM", QStringLiteral("部门|编码")},
                 {"BMMC", QStringLiteral("部门|名称")},
                 {"MIN_KC", QStringLiteral("最低库存数量")},
                 {"MAX_KC", QStringLiteral("最高库存数量")}},
                {"BMBM", "MIN_KC", "MAX_KC"});
    // The names offered are the plain ones too, so the drop-down and the BMMC column show the same
    // text.
    offerCodes(*DBGridEh1, QStringLiteral("BMBM"), depts_, QStringLiteral("MZ"));
    SetBcdFieldsOnSetText(*DBGridEh1, this);
    refresh();
}

TFormZL_InputKCYJ* TFormZL_InputKCYJ::CreateFor(QWidget* owner, TFormDM& dm, const SideMedicine& medicine)
{
    return new TFormZL_InputKCYJ(owner, dm, medicine);
}

void TFormZL_InputKCYJ::AddRow()
{
    // A new row starts from the medicine's own limits, null where it has none. BMBM is left for
    // the user, and SaveStockLimits refuses the row until it is filled.
    const int row = rows_.Append();
    rows_.setValue(row, QStringLiteral("YPBM"), medicine_.BM);
    rows_.setValue(row, QStringLiteral("MIN_KC"), medicine_.MIN_KC);
    rows_.setValue(row, QStringLiteral("MAX_KC"), medicine_.MAX_KC);
    refresh();
    setCurrentRow(row);
}

bool TFormZL_InputKCYJ::Save()
{
    // Text in an open editor has to reach rows_ before the rows are checked and written, as in the
    // locations window.
    DBGridEh1->view()->setFocus();
    return tell(SaveStockLimits(dm_.MainConnection, rows_));
}

// ---- bundles

TFormZL_InputKbxs::TFormZL_InputKbxs(QWidget* owner, TFormDM& dm, const SideMedicine& medicine)
    : TRowSetDialog(owner, dm, QStringLiteral("FormZL_InputKbxs"), QStringLiteral("捆绑销售设置 - 品名：") + medicine.MC),
      medicine_(medicine),
      matches_(dm.MainConnection)
{
    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    btDelete = new QPushButton(QStringLiteral("删除[&D]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    auto* btPick = new QPushButton(QStringLiteral("选择药品..."), this);
    btPick->setObjectName(QStringLiteral("btPick"));
    for (auto* b : {btSave, btDelete, btExit, btPick}) {
        b->setAutoDefault(false);
        buttons_->addWidget(b);
    }
    buttons_->addStretch();
    connect(btSave, &QPushButton::clicked, this, &TFormZL_InputKbxs::Save);
    connect(btDelete, &QPushButton::clicked, this, &TFormZL_InputKbxs::DeleteAll);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // A negative row makes PickComponent add a line of its own.
    connect(btPick, &QPushButton::clicked, this, [this] { PickComponent(currentRow()); });
    lbHint = new QLabel(QStringLiteral(" 提示：捆绑销售是指每销售[1]") + medicine.JLDW + QStringLiteral("[") + medicine.MC +
                            QStringLiteral("]的同时附带销售上表所列药品。"),
                        this);
    lbHint->setWordWrap(true);
    layout_->addWidget(lbHint);

    // Texts copied from BM_YP are cut to these narrower columns.
    db::Query q(dm.MainConnection, QStringLiteral("SELECT MC, KD FROM GG_TB_MX WHERE upper(TableName)=upper(:t) AND LX=:lx"));
    // The names are kept in upper case because EnterComponent looks them up by upper-case names. A
    // column without an entry here gets width 0 there and is not cut.
    q.bind(QStringLiteral("t"), QStringLiteral("YP_KB")).bind(QStringLiteral("lx"), QStringLiteral("varchar")).exec();
    while (q.next())
        widths_.insert(q.value(0).toString().toUpper(), q.value(1).toInt());

    rows_.Open(QStringLiteral("SELECT * FROM YP_KB WHERE YPBM=:yp ORDER BY XH"), {{QStringLiteral("yp"), medicine_.BM}},
               db::Name("YP_KB"));
    showColumns({{"XH", QStringLiteral("序号")},
                 {"KBBM", QStringLiteral("捆绑药品|编码")},
                 {"KBMC", QStringLiteral("捆绑药品|名称")},
                 {"KBGG", QStringLiteral("规格")},
                 {"JXMC", QStringLiteral("剂型")},
                 {"SCCJ", QStringLiteral("厂家产地")},
                 {"JLDW", QStringLiteral("单位")},
                 {"KBSL", QStringLiteral("捆绑数量")},
                 {"KBJG", QStringLiteral("捆绑价格")}},
                {"KBBM", "KBSL", "KBJG"});
    SetBcdFieldsOnSetText(*DBGridEh1, this);
    // The component's "..." opens the medicine picker.
    if (const int kbbm = DBGridEh1->columnOf(QStringLiteral("KBBM")); kbbm >= 0) {
        DBGridEh1->columns()[kbbm].ellipsis = true;
        DBGridEh1->applyColumns();
    }
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int row, const QString& field) {
        if (field.compare(QLatin1String("KBBM"), Qt::CaseInsensitive) == 0)
            PickComponent(row);
    });
    // A typed component is looked up, never stored as typed.
    model_->beforeEdit = [this, numbers = model_->beforeEdit](int row, int column, const QVariant& value) {
        // numbers is the handler that was in place when this one was set, and it still decides for
        // the other columns; if there was none, the edit is accepted. A handler assigned later
        // would replace this one, so others have to be set up before it.
        if (rows_.columns()[column].name.compare(QLatin1String("KBBM"), Qt::CaseInsensitive) != 0)
            return !numbers || numbers(row, column, value);
        // EnterComponent fills the whole line itself, so false is returned even after a match:
        // with true, the typed text could be stored over the code just written.
        EnterComponent(row, value.toString());
        return false;
    };
    // Lets eventFilter see Enter before the grid view acts on it.
    DBGridEh1->view()->installEventFilter(this);
    refresh();
}

bool TFormZL_InputKbxs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both Enter keys are taken, the main one and the keypad's. Returning true ends the event,
        // so the view does not handle the key a second time.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGridEh1->moveToNextCell();  // as Tab: from the last column on to the next line
            return true;
        }
    }
    return TRowSetDialog::eventFilter(watched, event);
}

void TFormZL_InputKbxs::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on between the other controls. Once it has been handled it must not reach the
    // base class as well; presses consumed by eventFilter do not come here.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TRowSetDialog::keyPressEvent(event);
}

TFormZL_InputKbxs* TFormZL_InputKbxs::CreateFor(QWidget* owner, TFormDM& dm, const SideMedicine& medicine)
{
    return new TFormZL_InputKbxs(owner, dm, medicine);
}

void TFormZL_InputKbxs::AddRow()
{
    const int row = rows_.Append();
    // The count already includes the new row: with two lines present the new one gets 3. The
    // number is provisional, since SaveBundle numbers the lines by position.
    rows_.setValue(row, QStringLiteral("XH"), rows_.count());
    rows_.setValue(row, QStringLiteral("YPBM"), medicine_.BM);
    refresh();
    setCurrentRow(row);
}

// Fills a line from one medicine and tells whether it did. Empty text, a row out of range, no
// match or an abandoned choice leaves the line as it was, so emptying the cell keeps the former
// component.
bool TFormZL_InputKbxs::EnterComponent(int row, const QString& text, bool byCodeOnly)
{
    if (text.isEmpty() || row < 0 || row >= rows_.count())
        return false;
    OpenDrugMatches(dm_.MainConnection, matches_, text, byCodeOnly);
    if (matches_.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::Ok | mb::IconWarning);
        return false;
    }
    int chosen = 0;
    // A true result means no choice was made; otherwise chosen is the row in matches_ that the
    // copies below read.
    if (PickFromDrugMatches(dm_, matches_, QString(), chosen) || chosen < 0)
        return false;
    const auto copy = [&](const char* to, const char* from) {
        QString v = matches_.value(chosen, QLatin1String(from)).toString();
        const int w = widths_.value(QString::fromLatin1(to), 0);
        // With a width of 20, a name of 25 characters is cut to its first 20; a width of 0 means
        // none is known and the text goes in whole.
        if (w > 0 && v.size() > w)
            v = v.left(w);
        rows_.setValue(row, QLatin1String(to), v);
    };
    copy("KBBM", "BM");
    copy("KBMC", "MC");
    copy("KBGG", "GG");
    copy("JXMC", "JXMC");
    copy("SCCJ", "SCCJ");
    copy("JLDW", "JLDW");
    // A component starts at quantity 1, and this also replaces a quantity entered earlier for the
    // line.
    rows_.setValue(row, QStringLiteral("KBSL"), 1);
    // The values went straight into rows_ and not through the model, so the view has to be told
    // that the whole line changed.
    Q_EMIT model_->dataChanged(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
    return true;
}

void TFormZL_InputKbxs::PickComponent(int row)
{
    if (row < 0) {
        // AddRow appends, so the new line is the last one. If the picker is then cancelled, the
        // empty line stays in the grid and SaveBundle drops it.
        AddRow();
        row = rows_.count() - 1;
    }
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty() || params.first().isEmpty())
        return;
    // The picker gives back a code, so only BM is compared; the wider search could also find
    // medicines whose JP contains the same text.
    EnterComponent(row, params.first(), true);
}

void TFormZL_InputKbxs::DeleteAll()
{
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    if (MsgBox(this, QStringLiteral("您确信要删除捆绑销售设置吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    TRowSetDialog::DeleteAll();
}

bool TFormZL_InputKbxs::Save()
{
    DBGridEh1->view()->setFocus();
    // SaveBundle may remove lines from rows_ and append them anew, so a row number taken before
    // the save must not be used after it.
    return tell(SaveBundle(dm_.MainConnection, rows_, medicine_.BM));
}
