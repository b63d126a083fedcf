/*
 * Describes the register of key maintenance varieties (重点养护品种) to the shared register frame and
 * generates its rows from the medicine file. KeyVarieties builds the description once; both
 * windows are constructed from it, and the frame calls back into its functions to read the list
 * and refill the name boxes. tbGenerateClick checks the department, has GenerateKeyVarieties
 * insert the rows in one transaction and then reads the list again. RegisterKeyVarietyWindows
 * makes both windows available through WindowRegistry.
 */
#include "GSP_ZDYHPZForm.h"

#include "GridDoubleClick.h"

#include "db/Db.h"
#include "docs/DocumentHelpers.h"  // SqlDateRange
#include "lists/Pickers.h"  // LoadEmployeeLookup
#include "lists/QueryConditionsForm.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");
// Compared with BM_YP.BYFS to find the medicines to generate, so it must equal the stored text
// exactly.
const QString kKeyMaintenance = QStringLiteral("重点养护");

// The medicine's columns of the list, read from BM_YP.
bool fromMedicine(const QString& column)
{
    return column == QLatin1String("PZWH") || column == QLatin1String("CCTJ");
}

// The department's warehouse keepers offered as maintainer and reviewer; the names the row holds
// stay in the boxes, and any other name may still be typed.
void loadKeepers(TRegisterEditForm& form)
{
    // Reads the department from the record, not from the box, so BMBM must already be written when
    // this runs.
    RegisterRecord& record = form.record();
    RowSet keepers(record.dm().MainConnection);
    LoadEmployeeLookup(record.dm(), keepers, record.value("BMBM").toString(), QStringLiteral("库管岗"), QString());
    QStringList names;
    for (int r = 0; r < keepers.count(); ++r)
        names << keepers.value(r, "MC").toString();
    auto refill = [&](const QString& column, const QString& held) {
        auto* box = qobject_cast<QComboBox*>(form.control(column));
        if (!box)
            return;
        // Refilling the list is no entry of the user's.
        const QSignalBlocker quiet(box);
        // Clearing empties the text, and the first name added to an empty box becomes the current
        // one. The held name therefore goes back last; otherwise the box would show the first
        // keeper instead of what the row holds.
        box->clear();
        box->addItems(names);
        box->setEditText(held);
    };
    refill(QStringLiteral("YHR"), record.value("YHR").toString());
    refill(QStringLiteral("SHR"), record.value("SHR").toString());
}
}  // namespace

// The description is a function-local static: built on the first call and alive until the program
// ends, so windows and registered lambdas may keep references or pointers to it.
const RegisterDescription& KeyVarieties()
{
    static const RegisterDescription d = [] {
        // Begins with the defaults shared by period lists; what is not set below keeps its value
        // from there, conditionCode for instance.
        RegisterDescription r = PeriodListDescription();
        r.code = QStringLiteral("ZDYHPZ");
        r.caption = QStringLiteral("重点养护品种");
        r.editCaption = QStringLiteral("重点养护品种");
        r.table = "GSP_ZDYHPZ";
        r.dateColumn = "QDRQ";
        r.dateLabel = QStringLiteral("确定日期：");
        r.printShortName = QStringLiteral("ZDYHPZ");
        r.orderBy = QStringLiteral("ID");
        // These fields also form the select list in readList. A column added here must exist in
        // GSP_ZDYHPZ, or be named in fromMedicine and exist in BM_YP.
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 10},
            {"YPBM", QStringLiteral("药品编码"), 10, false, true},
            {"YPMC", QStringLiteral("药品名称"), 16},
            {"TYMC", QStringLiteral("通用名称"), 16},
            {"YPGG", QStringLiteral("规格"), 10},
            {"JXMC", QStringLiteral("剂型"), 6},
            {"CDMC", QStringLiteral("产地"), 10},
            {"SCCJ", QStringLiteral("生产企业"), 16},
            {"PZWH", QStringLiteral("批准文号"), 14},
            {"CCTJ", QStringLiteral("存储条件"), 10},
            {"YXQX", QStringLiteral("有效期限"), 8},
            {"QDRQ", QStringLiteral("确定日期"), 10, false, false, QStringLiteral("yyyy-MM-dd")},
            {"QDLY", QStringLiteral("确定理由"), 14},
            {"YHZD", QStringLiteral("养护重点"), 16},
            {"YHR", QStringLiteral("养护人"), 8},
            {"SHR", QStringLiteral("审核人"), 8},
            {"BZ", QStringLiteral("备注"), 14},
            {"CZY", QStringLiteral("操作员"), 8},
        };
        // Built apart from the others because it carries its own list of choices; its place in the
        // window is where it stands in r.controls.
        EditControl reason{QStringLiteral("确定理由："), "QDLY", ControlKind::Combo};
        reason.items = {QStringLiteral("拆零药品"), QStringLiteral("易变质药品"), QStringLiteral("近效期药品"),
                        QStringLiteral("摆放时间较长的药品"), QStringLiteral("中药饮片")};
        r.controls = {
            {QStringLiteral("药品编码："), "YPBM", ControlKind::MedicineCode},
            {QStringLiteral("药品名称："), "YPMC"},
            {QStringLiteral("通用名称："), "TYMC"},
            {QStringLiteral("规    格："), "YPGG"},
            {QStringLiteral("剂    型："), "JXMC"},
            {QStringLiteral("产    地："), "CDMC"},
            {QStringLiteral("生产企业："), "SCCJ"},
            {QStringLiteral("有效期限："), "YXQX"},
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            {QStringLiteral("确定日期："), "QDRQ", ControlKind::Date},
            reason,
            {QStringLiteral("养护重点："), "YHZD"},
            {QStringLiteral("养 护 人："), "YHR", ControlKind::Combo},
            {QStringLiteral("审 核 人："), "SHR", ControlKind::Combo},
            {QStringLiteral("备    注："), "BZ"},
        };
        using N = db::Name;
        // Pairs of register column and medicine column: YPMC takes the medicine's MC.
        // GenerateKeyVarieties has the same eight pairs in its own table; change both together, or
        // picked and generated rows will carry different data.
        r.medicineCopy = {{N("YPBM"), N("BM")},   {N("YPMC"), N("MC")},     {N("TYMC"), N("TYMC")},
                          {N("YPGG"), N("GG")},   {N("JXMC"), N("JXMC")},   {N("CDMC"), N("CDMC")},
                          {N("SCCJ"), N("SCCJ")}, {N("YXQX"), N("YXQX")}};
        // Typed text finds a medicine by its name or approval number too.
        r.medicineContains = {"JP", "MC", "PZWH"};
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen},
                    {"YPBM", QStringLiteral("药品编码"), CheckKind::Empty},
                    {"YPMC", QStringLiteral("药品名称"), CheckKind::Empty},
                    {"QDLY", QStringLiteral("确定理由"), CheckKind::Empty},
                    {"YHZD", QStringLiteral("养护重点"), CheckKind::Empty}};
        r.operatorColumns = {"CZY"};
        // Qt runs slots in the order they were connected, so this has to be connected after the
        // frame's handler. The form is the context object, so the connection ends with it and the
        // captured reference cannot outlive the window.
        r.editExtras = [](TRegisterEditForm& form) {
            // After the frame's own handler, which wrote the department.
            QObject::connect(form.DBLookupComboboxEh_BM, &QComboBox::activated, &form, [&form] { loadKeepers(form); });
        };
        // A loaded row can belong to another department than the one before it, so the keepers are
        // fetched again.
        r.afterLoad = loadKeepers;
        // Joined with the medicine: its approval number and storage condition, and only rows whose
        // medicine still exists.
        const QList<RegisterColumn> columns = r.columns;
        // Copied so that readList can capture them by value: r is local to this initializer, and a
        // reference to it would dangle once the description is returned.
        const QString conditionCode = r.conditionCode;
        r.readList = [columns, conditionCode](TFormDM& dm, const RegisterListScope& scope, RowSet& rows) {
            db::Connection& c = dm.MainConnection;
            const db::Dialect& dialect = c.dialect();
            QStringList select;
            for (const RegisterColumn& col : columns)
                select << (fromMedicine(col.field.text()) ? col.field.qualified("Y") : col.field.qualified("Z")).sql(dialect);
            // ID is not among the displayed columns, so it is added by hand to give each listed
            // row its key.
            select << QStringLiteral("Z.ID");
            report::ReportScope rs;
            rs.from = scope.from;
            rs.to = scope.to;
            // "%" stands for all departments; an empty choice is treated the same way.
            rs.department = scope.department.isEmpty() ? QStringLiteral("%") : scope.department;
            if (!scope.conditions.isEmpty())
                rs.extra = BuildConditionFilter(c, LoadConditionItems(c, conditionCode), scope.conditions);
            report::ScopeColumns sc;
            sc.date = "Z.QDRQ";
            sc.department = "Z.BMBM";
            // Gives the condition text and its parameters together; f.params must go to Open along
            // with f.sql.
            const SqlFilter f = rs.condition(dm, dialect, sc);
            // Apart from any quoting by the dialect the text reads: select
            // Z.BMMC,Z.YPBM,...,Y.PZWH,Y.CCTJ,...,Z.ID from GSP_ZDYHPZ Z, BM_YP Y where
            // Z.YPBM=Y.BM. The join condition is always present, so the filter can simply follow
            // with "and".
            QString sql = QStringLiteral("select ") + select.join(u',') +
                          QStringLiteral(" from GSP_ZDYHPZ Z, BM_YP Y where Z.YPBM=Y.BM");
            if (!f.isEmpty())
                sql += QStringLiteral(" and ") + f.sql;
            rows.Open(sql + QStringLiteral(" order by Z.ID"), f.params);
        };
        // Names the window types without creating any. No window may be built inside this
        // initializer: its constructor calls KeyVarieties() again while the static is still being
        // set up.
        UseWindowClasses<TFormGSP_ZDYHPZ_List, TFormGSP_ZDYHPZ_Add>(r);
        return r;
    }();
    return d;
}

// Adds a row for each medicine marked for key maintenance with QY_FLAG "T" that has no row yet for
// the department within the period, and returns how many were added. New rows are dated g.today,
// so a repeated run over a period that includes that day finds them and skips those medicines.
int GenerateKeyVarieties(db::Connection& c, const KeyVarietyGeneration& g)
{
    const db::Dialect& d = c.dialect();
    // Matches by code prefix, so a row held under a longer code that begins with the department's
    // counts as present too.
    const db::TextCondition held = db::MatchCodePrefix(d, db::Name("BMBM").qualified("Z"), "dept", g.department);
    const SqlFilter period = SqlDateRange(g.from, g.to, QStringLiteral("qd"));
    // The texts of held and period are spliced into the SQL below, so their parameters have to
    // join this list.
    QList<QPair<QString, QVariant>> params{{QStringLiteral("byfs"), kKeyMaintenance},
                                           {QStringLiteral("qy"), QStringLiteral("T")},
                                           {held.param, held.value}};
    params += period.params;
    // Opened before the candidates are read, so the search and the inserts share one transaction;
    // an exception on the way leaves before commit is reached.
    db::Transaction t(c);
    RowSet candidates(c);
    candidates.Open(QStringLiteral("select * from BM_YP Y where Y.BYFS=:byfs and Y.QY_FLAG=:qy and not exists("
                                   "select 1 from GSP_ZDYHPZ Z where Z.YPBM=Y.BM and ") +
                        held.sql + QStringLiteral(" and Z.QDRQ between ") + period.sql +
                        QStringLiteral(") order by Y.BM"),
                    params);
    RowSet added(c);
    // Meant to fetch no rows: it supplies the columns, while the table name and the key ID tell
    // ApplyUpdates where to write.
    added.Open(QStringLiteral("select * from GSP_ZDYHPZ where ID=:id"), {{QStringLiteral("id"), 0}}, "GSP_ZDYHPZ",
               {QStringLiteral("ID")});
    const QPair<const char*, const char*> copy[] = {{"YPBM", "BM"}, {"YPMC", "MC"},     {"TYMC", "TYMC"},
                                                    {"YPGG", "GG"}, {"JXMC", "JXMC"}, {"CDMC", "CDMC"},
                                                    {"SCCJ", "SCCJ"}, {"YXQX", "YXQX"}};
    // The new rows exist in memory alone until ApplyUpdates. QDLY, YHZD and BZ are not set here.
    for (int m = 0; m < candidates.count(); ++m) {
        const int r = added.Append();
        for (const auto& [target, source] : copy)
            added.setValue(r, QLatin1String(target), candidates.value(m, QLatin1String(source)));
        // The operator who runs the generation is entered as maintainer, reviewer and operator
        // alike.
        for (const char* who : {"YHR", "SHR", "CZY"})
            added.setValue(r, QLatin1String(who), g.operatorName);
        added.setValue(r, QStringLiteral("QDRQ"), QDateTime(g.today, QTime(0, 0)));
        added.setValue(r, QStringLiteral("BMBM"), g.department);
        added.setValue(r, QStringLiteral("BMMC"), g.departmentName);
    }
    added.ApplyUpdates();
    t.commit();
    return candidates.count();
}

TFormGSP_ZDYHPZ_List::TFormGSP_ZDYHPZ_List(QWidget* owner, TFormDM& dm) : TRegisterListForm(owner, dm, KeyVarieties())
{
    tbGenerate = new QPushButton(QStringLiteral("自动生成重点养护品种"), this);
    tbGenerate->setObjectName(QStringLiteral("tbGenerate"));
    // Keeps Enter elsewhere in the window from starting a generation.
    tbGenerate->setAutoDefault(false);
    addToPeriodBar(tbGenerate);
    connect(tbGenerate, &QPushButton::clicked, this, &TFormGSP_ZDYHPZ_List::tbGenerateClick);
    OnGridDoubleClick(*DBGridEh1, this, [this] { tbEditClick(); });
}

void TFormGSP_ZDYHPZ_List::tbGenerateClick()
{
    TFormDM& dm = this->dm();
    const QString dept = DBLookupComboboxEh_BM->currentData().toString();
    // The code is written into BMBM of every new row, so the "%" entry for all departments, or no
    // choice, cannot be used.
    if (dept.isEmpty() || dept == QLatin1String("%")) {
        MsgBox(this, QStringLiteral("请先选择具体的[部门]！"), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    // The second button, No, is the default, so a stray Enter does not generate anything.
    if (MsgBox(this, QStringLiteral("您确信要根据药品资料中设置的【养护类型】自动生成重点养护品种吗?"), kHint,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    KeyVarietyGeneration g;
    g.department = dept;
    // The list's period decides which existing rows rule a medicine out; the new rows themselves
    // are dated with the session date.
    g.from = DateTimePicker1->date();
    g.to = DateTimePicker2->date();
    g.today = dm.SessionDate;
    g.operatorName = dm.OperatorName;
    try {
        // Declared inside the try block, so the cursor object is destroyed before the handler
        // shows its message.
        WaitCursor wait;
        // The department's own name, not the box's indented text.
        g.departmentName =
            db::scalar(dm.MainConnection, QStringLiteral("select MC from BM_BM where BM=:bm"), {{QStringLiteral("bm"), dept}})
                .toString();
        GenerateKeyVarieties(dm.MainConnection, g);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("生成失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    // Reads the list again with its current settings; the new rows appear if its period includes
    // the session date.
    tbHZClick();
    MsgBox(this, QStringLiteral("生成成功！"), kHint, mb::Ok);
}

// The base constructor has already built the controls from the description, so they can be looked
// up here by column name.
TFormGSP_ZDYHPZ_Add::TFormGSP_ZDYHPZ_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, KeyVarieties(), parent)
{
    DBEdit_BM = edit(QStringLiteral("YPBM"));
    DBEdit_MC = edit(QStringLiteral("YPMC"));
    DateTimePicker1 = picker(QStringLiteral("QDRQ"));
    // The cast gives null unless the control is a combo box, and the naming loop below uses each
    // pointer untested. QDLY, YHR and SHR must therefore stay Combo controls in KeyVarieties, and
    // the other columns looked up here must keep their controls.
    DBComboBox_QDLY = qobject_cast<QComboBox*>(control(QStringLiteral("QDLY")));
    DBEdit_YHZD = edit(QStringLiteral("YHZD"));
    DBComboBox1 = qobject_cast<QComboBox*>(control(QStringLiteral("YHR")));
    DBComboBox2 = qobject_cast<QComboBox*>(control(QStringLiteral("SHR")));
    const QPair<QWidget*, const char*> names[] = {{DBEdit_BM, "DBEdit_BM"},           {DBEdit_MC, "DBEdit_MC"},
                                                  {DateTimePicker1, "DateTimePicker1"}, {DBComboBox_QDLY, "DBComboBox_QDLY"},
                                                  {DBEdit_YHZD, "DBEdit_YHZD"},         {DBComboBox1, "DBComboBox1"},
                                                  {DBComboBox2, "DBComboBox2"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QString::fromLatin1(name));
}

void RegisterKeyVarietyWindows()
{
    // The lambdas copy this pointer; it stays valid because the description is static.
    const RegisterDescription* d = &KeyVarieties();
    // FormDM is dereferenced when a window is opened, not at registration, so registering may come
    // before it is set.
    WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
        return d->makeList(owner, *FormDM);
    });
    // Opened through the registry, the edit window has no parent list, hence nullptr.
    WindowRegistry::Register(d->editClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
        return d->makeEdit(owner, *FormDM, nullptr);
    });
}

}  // namespace gsp
