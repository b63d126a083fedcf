/*
 * Builds the registers of filling and of clearing medicine bins from one shared description,
 * binBase, whose flag chooses table, date column, controls and checks. In the edit windows a
 * chosen medicine leads to TakeBinBatch, which proposes batch and supplier from stock, and two
 * small buttons let the user choose them by hand. These steps read the department and the medicine
 * code from the record, so both must be there first. Each list is read by a query joined with the
 * medicine table. A double-click on a filling row opens a clearing record that CreateFrom has
 * prefilled from it.
 */
#include "GSP_ZYYPZDFHJLForm.h"

#include "GridDoubleClick.h"

#include "db/Db.h"
#include "lists/Pickers.h"
#include "lists/QueryConditionsForm.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>

#include <memory>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");

// Tells the two registers apart by table name, so that code shared by both edit windows writes the
// quantity ZDSL only where the table has it.
bool filling(const TRegisterEditForm& form) { return form.description().table.text() == QLatin1String("GSP_ZYYPZDFHJL"); }

// The department's warehouse keepers offered in the person boxes; the names held stay, any other
// may be typed.
void offerKeepers(TRegisterEditForm& form)
{
    RegisterRecord& record = form.record();
    RowSet keepers(record.dm().MainConnection);
    // The department is read from the record, not from its box, so the record must already hold
    // the right BMBM when this runs.
    LoadEmployeeLookup(record.dm(), keepers, record.value("BMBM").toString(), QStringLiteral("库管岗"), QString());
    QStringList names;
    for (int r = 0; r < keepers.count(); ++r)
        names << keepers.value(r, "MC").toString();
    // The person columns of both registers together: filling has ZDR and FHR, clearing has QDR and
    // FHR. The one a window lacks yields no box and is skipped.
    for (const char* column : {"ZDR", "QDR", "FHR"}) {
        auto* box = qobject_cast<QComboBox*>(form.control(QString::fromLatin1(column)));
        if (!box)
            continue;
        // Clearing and filling a combo box raises change signals; blocked, they cannot pass for an
        // edit by the user.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(names);
        // Set last, because filling the box selects its first name. With keepers A and B offered
        // and C held in the record, the box shows C.
        box->setEditText(record.value(db::Name::column(record.dm().MainConnection, form.description().table,
                                                       QString::fromLatin1(column)))
                             .toString());
    }
}

// A button beside a column's edit, in the row of the edit window's grid.
QPushButton* besideEdit(TRegisterEditForm& form, const QString& column, const QString& name)
{
    QWidget* edit = form.control(column);
    auto* button = new QPushButton(QStringLiteral("..."), &form);
    button->setObjectName(name);
    // Keeps Enter in the dialog from pressing this button.
    button->setAutoDefault(false);
    // Stays out of the tab order, and a click leaves the focus in the field where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMaximumWidth(28);
    for (QGridLayout* grid : form.findChildren<QGridLayout*>()) {
        // The window may have several grids; indexOf gives -1 for one that does not hold the edit.
        const int at = grid->indexOf(edit);
        if (at < 0)
            continue;
        int row = 0, col = 0, rows = 0, cols = 0;
        grid->getItemPosition(at, &row, &col, &rows, &cols);
        // The first column to the right of the edit, whatever its span: an edit at column 1
        // spanning 3 puts the button in column 4.
        grid->addWidget(button, row, col + cols);
        break;
    }
    return button;
}

void btChoiceSCPHClick(TRegisterEditForm& form)
{
    RegisterRecord& record = form.record();
    // The warning functions return true when the value is missing. Department and medicine code
    // are both needed because PickBatch is given the two of them; the focus moves to the field to
    // be filled.
    if (WarnIfNotChosen(&form, record.value("BMBM").toString(), QStringLiteral("部门"))) {
        form.DBLookupComboboxEh_BM->setFocus();
        return;
    }
    if (WarnIfEmpty(&form, record.value("YPBM").toString(), QStringLiteral("饮片编码"))) {
        form.control(QStringLiteral("YPBM"))->setFocus();
        return;
    }
    if (!Pickers::Require(QStringLiteral("TFormChoiceSCPH"), QStringLiteral("批号选择"), &form))
        return;
    // The day comes from ZDRQ or QDRQ, depending on the register, and is passed on as midnight of
    // that day.
    const db::Name dateColumn = form.description().dateColumn;
    BatchChoice batch;
    if (!PickBatch(batch, record.value("BMBM").toString(), record.value("YPBM").toString(), QString(),
                   QDateTime(form.picker(dateColumn.text())->date(), QTime(0, 0)), true))
        return;
    record.setValue("SCPH", batch.SCPH);
    record.setValue("GJQY", batch.DWMC);
    // Proposes the whole KYSL of the batch as the quantity filled; the user can lower it. Clearing
    // records have no quantity.
    if (filling(form))
        record.setValue("ZDSL", batch.KYSL);
    form.markChanged();
    form.showRow();
}

// Replaces the supplier that came with the batch. Unlike the batch button it needs neither
// department nor medicine, and it leaves SCPH alone.
void btChoiceGHSClick(TRegisterEditForm& form)
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceWldw"), QStringLiteral("往来单位选择"), &form))
        return;
    QString code, name;
    if (!PickPartner(code, name, QStringLiteral("GHS")))
        return;
    // The supplier's name only: the row keeps no code.
    form.record().setValue("GJQY", name);
    form.markChanged();
    form.showRow();
}

// Returns a description without window classes; the two public functions add those, since each
// register has its own pair.
RegisterDescription binBase(bool fill)
{
    RegisterDescription r;
    r.table = fill ? db::Name("GSP_ZYYPZDFHJL") : db::Name("GSP_ZYYPQDFHJL");
    r.code = fill ? QStringLiteral("ZYYPZDFHJL") : QStringLiteral("ZYYPQDFHJL");
    r.caption = fill ? QStringLiteral("中药饮片装斗复核记录") : QStringLiteral("中药饮片清斗复核记录");
    r.editCaption = r.caption;
    r.dateColumn = fill ? db::Name("ZDRQ") : db::Name("QDRQ");
    r.dateLabel = fill ? QStringLiteral("装斗日期：") : QStringLiteral("清斗日期：");
    r.printShortName = r.code;
    // For filling this gives GSP_ZYYPZDFHJL, the same text as the table name.
    r.conditionCode = QStringLiteral("GSP_") + r.code;
    const QString day = QStringLiteral("yyyy/MM/dd");
    r.columns = {
        {"BMMC", QStringLiteral("部门"), 15},       {"YPBM", QStringLiteral("饮片编码"), 15},
        {"YPMC", QStringLiteral("饮片名称"), 15},   {"TYMC", QStringLiteral("通用名称"), 15},
        {"CDMC", QStringLiteral("产地"), 10},       {"SCCJ", QStringLiteral("生产企业"), 15},
        {"CCTJ", QStringLiteral("存储条件"), 10},   {"GJQY", QStringLiteral("购进企业"), 15},
        {"SCPH", QStringLiteral("生产批号"), 15},
    };
    if (fill)
        r.columns += QList<RegisterColumn>{{"ZDSL", QStringLiteral("装斗数量"), 10},
                                           {"ZLZK", QStringLiteral("质量状况"), 15},
                                           {"ZDRQ", QStringLiteral("装斗日期"), 10, false, false, day},
                                           {"ZDR", QStringLiteral("装斗人"), 10}};
    else
        r.columns += QList<RegisterColumn>{{"QDRQ", QStringLiteral("清斗日期"), 10, false, false, day},
                                           {"QDYY", QStringLiteral("清斗原因"), 15},
                                           {"SFCD", QStringLiteral("是否彻底"), 10, true},
                                           {"QDR", QStringLiteral("清斗人"), 10}};
    r.columns += QList<RegisterColumn>{{"FHR", QStringLiteral("复核人"), 10},
                                       {"CZY", QStringLiteral("操作员"), 10},
                                       {"BZ", QStringLiteral("备注"), 15}};
    // CreateFrom reads the department code from a row of the filling list, and readList selects
    // just the columns described here plus the ID. Without this entry the clearing record would
    // get no department.
    if (fill)
        r.columns += RegisterColumn{"BMBM", QStringLiteral("部门编码"), 10, false, true};

    EditControl person{fill ? QStringLiteral("装 斗 人：") : QStringLiteral("清 斗 人："), fill ? db::Name("ZDR") : db::Name("QDR"),
                       ControlKind::Combo};
    person.items = {QString()};  // the department's keepers, offered after each load
    EditControl reviewer{QStringLiteral("复 核 人："), "FHR", ControlKind::Combo};
    reviewer.items = {QString()};
    // The controls common to both registers are named first, so that each branch below can put
    // them in its own order.
    const EditControl department{QStringLiteral("部    门："), "BMBM", ControlKind::Department};
    const EditControl code{QStringLiteral("饮片编码："), "YPBM", ControlKind::MedicineCode};
    const EditControl generic{QStringLiteral("通用名称："), "TYMC"};
    const EditControl name{QStringLiteral("饮片名称："), "YPMC"};
    const EditControl origin{QStringLiteral("产    地："), "CDMC"};
    const EditControl maker{QStringLiteral("生产厂家："), "SCCJ"};
    const EditControl supplier{QStringLiteral("购进企业："), "GJQY"};
    const EditControl batch{QStringLiteral("生产批号："), "SCPH"};
    const EditControl note{QStringLiteral("备    注："), "BZ"};
    if (fill) {
        EditControl quality{QStringLiteral("质量状况："), "ZLZK", ControlKind::Combo};
        // The two spaces inside the first item are part of its text, so a comparison with 合格
        // written without them fails.
        quality.items = {QStringLiteral("合  格"), QStringLiteral("不合格")};
        // 生产厂家 comes last in the tab order, after the buttons (editExtras).
        r.controls = {department, code, generic, name, origin, supplier, batch,
                      {QStringLiteral("装斗数量："), "ZDSL", ControlKind::Number}, quality,
                      {QStringLiteral("装斗日期："), "ZDRQ", ControlKind::Date}, person, reviewer, note, maker};
    } else {
        EditControl thorough{QStringLiteral("是否彻底："), "SFCD", ControlKind::Combo};
        thorough.items = {QStringLiteral("是"), QStringLiteral("否")};
        r.controls = {department, code, generic, name, origin, maker, supplier, batch,
                      {QStringLiteral("清斗原因："), "QDYY"}, thorough,
                      {QStringLiteral("清斗日期："), "QDRQ", ControlKind::Date}, person, reviewer, note};
        r.defaults = {{db::Name("SFCD"), QStringLiteral("是")}};
    }
    using N = db::Name;
    // Each pair names the register's column first and the medicine's second: YPBM is taken from
    // BM, YPMC from MC.
    r.medicineCopy = {{N("YPBM"), N("BM")}, {N("YPMC"), N("MC")}, {N("TYMC"), N("TYMC")},
                      {N("CDMC"), N("CDMC")}, {N("SCCJ"), N("SCCJ")}};
    // Code, barcode, pinyin, name or approval number.
    r.medicineContains = {"JP", "MC", "PZWH"};
    r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen},
                {"YPBM", QStringLiteral("饮片编码"), CheckKind::Empty},
                {"YPMC", QStringLiteral("饮片名称"), CheckKind::Empty}};
    // TakeBinBatch sets the quantity to 0 when the department has no stock, so such a filling row
    // is held back until a quantity is entered.
    r.checks += fill ? RequiredCheck{"ZDSL", QStringLiteral("装斗数量"), CheckKind::Zero}
                     : RequiredCheck{"QDYY", QStringLiteral("清斗原因"), CheckKind::Empty};
    r.operatorColumns = {"CZY"};
    if (!fill)
        r.beforeDrugLookup = [](TRegisterEditForm& form) {
            // The warning function returns true when the department is missing, so the sense is
            // turned round here: true lets the lookup go on, false stops it with the focus on the
            // department.
            if (!WarnIfNotChosen(&form, form.record().value("BMBM").toString(), QStringLiteral("部门")))
                return true;
            form.DBLookupComboboxEh_BM->setFocus();
            return false;
        };
    // Works on the YPBM in the record, so it has to run after the medicine's values have been
    // copied.
    r.afterDrug = TakeBinBatch;
    r.editExtras = [fill](TRegisterEditForm& form) {
        // Only an operator who may change document dates moves the day.
        form.picker(form.description().dateColumn.text())->setEnabled(!form.record().dm().Settings.DenyChangeBillDate);
        // The signal is raised by a choice of the user only; a department set by code needs its
        // own call of offerKeepers, as in CreateFrom.
        QObject::connect(form.DBLookupComboboxEh_BM, &QComboBox::activated, &form, [&form] { offerKeepers(form); });
        QPushButton* batchButton = besideEdit(form, QStringLiteral("SCPH"), QStringLiteral("btChoiceSCPH"));
        QPushButton* supplierButton = besideEdit(form, QStringLiteral("GJQY"), QStringLiteral("btChoiceGHS"));
        QObject::connect(batchButton, &QPushButton::clicked, &form, [&form] { btChoiceSCPHClick(form); });
        QObject::connect(supplierButton, &QPushButton::clicked, &form, [&form] { btChoiceGHSClick(form); });
        if (!fill)
            form.btChoice->setObjectName(QStringLiteral("btChoiceYPBM"));
        else
            QWidget::setTabOrder(form.btExit, form.control(QStringLiteral("SCCJ")));
    };
    // Every loaded row may belong to another department, so the names offered are read anew each
    // time.
    r.afterLoad = offerKeepers;
    // Joined with the medicine for its storage condition: a row whose medicine is gone is not listed.
    const QList<RegisterColumn> columns = r.columns;
    const QString conditionCode = r.conditionCode;
    const db::Name table = r.table;
    const db::Name date = r.dateColumn;
    // The values are captured as copies because the lambda lives on in the returned description,
    // long after the local r is gone; references would dangle.
    r.readList = [columns, conditionCode, table, date](TFormDM& dm, const RegisterListScope& scope, RowSet& rows) {
        db::Connection& c = dm.MainConnection;
        const db::Dialect& dialect = c.dialect();
        QStringList select;
        // Columns such as CDMC and SCCJ exist in both tables, so each name needs its alias. Only
        // the storage condition CCTJ is taken from the medicine Y, the rest from the register row
        // Z.
        for (const RegisterColumn& col : columns)
            select << (col.field.text() == QLatin1String("CCTJ") ? col.field.qualified("Y") : col.field.qualified("Z"))
                          .sql(dialect);
        // Not among the described columns, but selected so that each listed row carries its key.
        select << QStringLiteral("Z.ID");
        report::ReportScope rs;
        rs.from = scope.from;
        rs.to = scope.to;
        // An empty department means all of them and is passed as the wildcard.
        rs.department = scope.department.isEmpty() ? QStringLiteral("%") : scope.department;
        if (!scope.conditions.isEmpty())
            rs.extra = BuildConditionFilter(c, LoadConditionItems(c, conditionCode), scope.conditions);
        report::ScopeColumns sc;
        // The aliases here must match those in the from clause built below.
        sc.date = date.qualified("Z");
        sc.department = "Z.BMBM";
        const SqlFilter f = rs.condition(dm, dialect, sc);
        QString sql = QStringLiteral("select ") + select.join(u',') + QStringLiteral(" from ") + table.sql(dialect) +
                      QStringLiteral(" Z, BM_YP Y where Z.YPBM=Y.BM");
        // The join already supplies the where, so the filter is attached with "and", giving "where
        // Z.YPBM=Y.BM and ... order by Z.ID". Its values travel separately in f.params.
        if (!f.isEmpty())
            sql += QStringLiteral(" and ") + f.sql;
        rows.Open(sql + QStringLiteral(" order by Z.ID"), f.params);
    };
    return r;
}
}  // namespace

// Lists the stock rows with a KYSL above zero for one medicine in one department. The order
// matters: TakeBinBatch takes row 0 unless the user is asked. Lowest YXQZ comes first, then SCPH,
// and of two rows alike in both, with KCSL 5 and 20, the one with 20 leads.
void BinBatches(db::Connection& c, const QString& department, const QString& piece, RowSet& rows)
{
    rows.Open(QStringLiteral("select * from KC_KCDTB where BMBM=:bm and YPBM=:yp and KYSL>0 "
                             "order by YXQZ,SCPH,KCSL desc"),
              {{QStringLiteral("bm"), department}, {QStringLiteral("yp"), piece}});
}

// Fills batch and supplier, and for a filling record the quantity, from the stock of the chosen
// medicine. It writes the record only and, unlike the batch button, neither marks the window as
// changed nor shows the row.
void TakeBinBatch(TRegisterEditForm& form)
{
    RegisterRecord& record = form.record();
    TFormDM& dm = record.dm();
    RowSet batches(dm.MainConnection);
    BinBatches(dm.MainConnection, record.value("BMBM").toString(), record.value("YPBM").toString(), batches);
    const bool fill = filling(form);
    // With no stock the fields are emptied rather than left, so the batch of a medicine chosen
    // earlier does not stay with the new one.
    if (batches.count() == 0) {
        record.setValue("SCPH", QString());
        record.setValue("GJQY", QString());
        if (fill)
            record.setValue("ZDSL", 0);
        return;
    }
    int row = 0;
    // The user is asked only if the setting is on and there is something to choose from; a single
    // batch is taken at once.
    if (dm.Settings.PH_Auto && batches.count() >= 2) {
        const QDateTime day(form.picker(form.description().dateColumn.text())->date(), QTime(0, 0));
        if (Pickers::Require(QStringLiteral("TFormChoiceSCPH"), QStringLiteral("批号选择"), &form))
            AssignLineBatches(&form, batches, QString(), true, day, row);
        // An index outside the list falls back to the first batch: with 3 batches, a row of -1 or
        // 3 becomes 0.
        if (row < 0 || row >= batches.count())
            row = 0;
    }
    record.setValue("SCPH", batches.value(row, QStringLiteral("SCPH")));
    record.setValue("GJQY", batches.value(row, QStringLiteral("DWMC")));
    if (fill)
        record.setValue("ZDSL", batches.value(row, QStringLiteral("KYSL")));
}

// Filling and clearing each keep their own static, so binBase runs once for either and a change in
// one description cannot touch the other.
const RegisterDescription& BinFillingRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r = binBase(true);
        UseWindowClasses<TFormGSP_ZYYPZDFHJL_List, TFormGSP_ZYYPZDFHJL_Add>(r);
        return r;
    }();
    return d;
}

const RegisterDescription& BinClearingRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r = binBase(false);
        UseWindowClasses<TFormGSP_ZYYPQDFHJL_List, TFormGSP_ZYYPQDFHJL_Add>(r);
        return r;
    }();
    return d;
}

TFormGSP_ZYYPZDFHJL_List::TFormGSP_ZYYPZDFHJL_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, BinFillingRegister())
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(new QLabel(QStringLiteral("提示：双击某一行\"装斗记录\" 可快捷输入相应的\"清斗记录\"。"), StatusBar1));
    // Placed below what the base constructor has laid out, so that layout must exist by now.
    layout()->addWidget(StatusBar1);
    OnGridDoubleClick(*DBGridEh1, this, [this] { DBGridEh1DblClick(); });
}

void TFormGSP_ZYYPZDFHJL_List::DBGridEh1DblClick()
{
    // Before a query, or with an empty result, there is no row to copy from.
    if (!queried() || rows().count() == 0)
        return;
    // The pointer deletes the window as soon as exec() returns. The values are copied while it is
    // being created, so it no longer depends on the list's rows once it is shown.
    std::unique_ptr<TFormGSP_ZYYPQDFHJL_Add> clearing(
        TFormGSP_ZYYPQDFHJL_Add::CreateFrom(dm().MainForm.data(), dm(), rows(), currentRow()));
    clearing->exec();
}

TFormGSP_ZYYPQDFHJL_List::TFormGSP_ZYYPQDFHJL_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, BinClearingRegister())
{
}

TFormGSP_ZYYPZDFHJL_Add::TFormGSP_ZYYPZDFHJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, BinFillingRegister(), parent)
{
}

TFormGSP_ZYYPQDFHJL_Add::TFormGSP_ZYYPQDFHJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, BinClearingRegister(), parent)
{
}

// The caller owns the returned window and has to run it; nothing is shown or saved here.
TFormGSP_ZYYPQDFHJL_Add* TFormGSP_ZYYPQDFHJL_Add::CreateFrom(QWidget* owner, TFormDM& dm, const RowSet& source, int row)
{
    auto* w = new TFormGSP_ZYYPQDFHJL_Add(owner, dm, nullptr);
    w->setWindowTitle(BinClearingRegister().editCaption);
    // Created without a list, the window has no neighbouring rows to step to.
    w->btPrior->hide();
    w->btNext->hide();
    RegisterRecord& record = w->record();
    // These columns bear the same names in both tables. The batch is the one that was filled,
    // copied from the row and not looked up in stock again; the quantity is left out because
    // clearing records have none.
    for (const char* column : {"YPBM", "YPMC", "TYMC", "CDMC", "SCCJ", "GJQY", "SCPH"})
        record.setValue(db::Name::column(dm.MainConnection, "GSP_ZYYPQDFHJL", QString::fromLatin1(column)),
                        source.value(row, QString::fromLatin1(column)));
    record.setValue("SFCD", QStringLiteral("是"));
    // The department as chosen in the box, so that its name follows.
    const QString department = source.value(row, QStringLiteral("BMBM")).toString();
    const int index = w->DBLookupComboboxEh_BM->findData(department);
    if (index >= 0) {
        w->DBLookupComboboxEh_BM->setCurrentIndex(index);
        // Setting the index from code does not raise the signal of a user's choice, so the handler
        // is called by hand.
        w->DBLookupComboboxEh_BMKeyValueChanged();
    } else {
        // A department that the box does not offer is still kept, with code and name taken
        // straight from the filling row.
        record.setValue("BMBM", department);
        record.setValue("BMMC", source.value(row, QStringLiteral("BMMC")));
    }
    // Comes after the department has been settled, because the keepers offered depend on the BMBM
    // in the record.
    offerKeepers(*w);
    w->showRow();
    // The prefilled row counts as changed although the user has typed nothing yet.
    w->markChanged();
    return w;
}

}  // namespace gsp
