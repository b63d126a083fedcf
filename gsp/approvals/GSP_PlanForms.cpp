/*
 * Builds two kinds of generated stock plan, maintenance (YHJH) and inspection (JCJH), from one
 * shared document description and one shared form. RegisterPlanWindows() ties each description to
 * a list window, which opens the matching edit form. In the form, the panel's controls are read
 * into a PlanPanel, PlanConditions() turns that into stock conditions, and the stock rows read
 * with them are added to the document's lines. The kinds differ in tables, captions, the origin
 * column and whose key varieties count. The day counts are kept per kind in the session's ini file
 * between openings.
 */
#include "GSP_PlanForms.h"

#include "RegisterForms.h"

#include "base/IniFile.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace gsp {

namespace {
using N = db::Name;

// Fills in what both plans share; the caller adds printTitle afterwards. The kind also forms the
// edit window's name, so "YHJH" gives FormGSP_YHJH_Add.
GspDocumentDescription plan(const QString& kind, const QString& caption, const QString& print, bool withOrigin,
                            N header, N lines)
{
    GspDocumentDescription p;
    p.kind = kind;
    p.editCaption = caption;
    p.editName = QStringLiteral("FormGSP_") + kind + QStringLiteral("_Add");
    p.header = header;
    p.lines = lines;
    p.printShortName = print;
    p.numberLabel = QStringLiteral("计划编号：");
    p.explanationColumn = "JHSM";
    p.explanationLabel = QStringLiteral("计划说明：");
    p.columns = {{"XH", QStringLiteral("序号"), 4},         {"YPBM", QStringLiteral("药品编码"), 12, true},
                 {"YPMC", QStringLiteral("药品名称"), 16},  {"YPGG", QStringLiteral("规格"), 10},
                 {"JXMC", QStringLiteral("剂型"), 6}};
    // The origin is appended between the two halves of the list so that CDMC stands after JXMC and
    // before SCCJ.
    if (withOrigin)
        p.columns.append({"CDMC", QStringLiteral("产地"), 10, true});
    p.columns += QList<DocumentColumn>{{"SCCJ", QStringLiteral("生产厂家"), 14},
                                       {"PZWH", QStringLiteral("批准文号"), 14, true},
                                       {"SCPH", QStringLiteral("生产批号"), 10},
                                       {"SCRQ", QStringLiteral("生产日期"), 10},
                                       {"RKRQ", QStringLiteral("入库日期"), 10},
                                       {"YXQZ", QStringLiteral("有效期至"), 10},
                                       {"JLDW", QStringLiteral("单位"), 5}};
    // In each pair the plan's column comes first and the stock's second. Most names agree, but
    // YPMC is filled from MC and YPGG from GG. TYMC is copied although the columns above do not
    // show it.
    p.stockCopy = {{N("YPBM"), N("YPBM")}, {N("YPMC"), N("MC")},   {N("TYMC"), N("TYMC")}, {N("YPGG"), N("GG")},
                   {N("JXMC"), N("JXMC")}, {N("SCCJ"), N("SCCJ")}, {N("PZWH"), N("PZWH")}, {N("SCPH"), N("SCPH")},
                   {N("SCRQ"), N("SCRQ")}, {N("RKRQ"), N("RKRQ")}, {N("YXQZ"), N("YXQZ")}, {N("JLDW"), N("JLDW")}};
    // Display and copy hang on the same flag, so a plan without the origin names CDMC in neither
    // list.
    if (withOrigin)
        p.stockCopy.append({N("CDMC"), N("CDMC")});
    return p;
}

RegisterDescription planList(const GspDocumentDescription& d, const QString& code, const QString& caption)
{
    // Starts from the general list description of the document and then replaces what a plan list
    // does differently. The assignments below must come after this call, which fills the whole
    // structure.
    RegisterDescription r = DocumentListDescription(d, code, caption);
    r.dateLabel = QStringLiteral("计划日期：");
    r.conditionCode.clear();  // no 条件
    r.printShortName.clear();
    r.columns = {{"RQ", QStringLiteral("编制日期"), 10, false, false, QStringLiteral("yyyy-MM-dd")},
                 {"ID", QStringLiteral("计划编号"), 14},
                 {"BMMC", QStringLiteral("部门"), 12},
                 {"JHSM", QStringLiteral("计划说明"), 30},
                 {"ZDR", QStringLiteral("编制人"), 8},
                 {"SHR", QStringLiteral("审核人"), 8}};
    r.listExtras = [](TRegisterListForm& list) {
        // No printing, no conditions; the grid's double click edits nothing.
        list.tbPrint->hide();
        list.tbPrintFormat->hide();
        list.tbTJ->hide();
    };
    return r;
}
}  // namespace

const GspDocumentDescription& MaintenancePlan()
{
    // Built once, on the first call. Forms and lists can keep references to it because a function
    // static lives until the program ends.
    static const GspDocumentDescription d = [] {
        GspDocumentDescription p = plan(QStringLiteral("YHJH"), QStringLiteral("药品养护计划"), QStringLiteral("YPYHJH"), true,
                                         N("GSP_YHJH_ZB"), N("GSP_YHJH_MX"));
        p.printTitle = QStringLiteral("养护计划单");
        return p;
    }();
    return d;
}

const GspDocumentDescription& InspectionPlan()
{
    static const GspDocumentDescription d = [] {
        // withOrigin is false here, so neither the columns nor the stock copy of an inspection
        // plan contain CDMC.
        GspDocumentDescription p =
            plan(QStringLiteral("JCJH"), QStringLiteral("陈列药品检查计划"), QStringLiteral("YPJCJH"), false,
                 N("GSP_JCJH_ZB"), N("GSP_JCJH_MX"));
        p.printTitle = QStringLiteral("陈列药品检查计划单");
        return p;
    }();
    return d;
}

void OpenReminderSettings(QWidget* owner)
{
    // A false result is taken to mean that the dialog is not available, and the user is then told
    // its name.
    if (!WindowRegistry::RunModal(QStringLiteral("TFormGSP_Conifg"), owner))
        WindowRegistry::SayMissing(owner, QStringLiteral("GSP提醒设置"));
}

std::optional<maintenance::StockConditions> PlanConditions(const PlanPanel& panel, maintenance::KeyVarieties keys)
{
    // A day count is parsed only when its box is ticked, so leftover text beside an unticked box
    // cannot stop the generation. With nearExpiry set, "30" gives expiresWithin 30, while "abc"
    // makes the whole result nullopt.
    maintenance::StockConditions k;
    k.withoutHidden = true;
    k.category = panel.category;
    // Without the tick keyVarieties keeps its default, and the caller's choice of whose varieties
    // count has no effect.
    if (panel.keyVarieties)
        k.keyVarieties = keys;
    k.split = panel.split;
    if (panel.nearExpiry) {
        k.expiresWithin = maintenance::DayCount(panel.expiryDays);
        if (!k.expiresWithin)
            return std::nullopt;
    }
    if (panel.longInStock) {
        k.inStockOver = maintenance::DayCount(panel.stockDays);
        if (!k.inStockOver)
            return std::nullopt;
    }
    return k;
}

TPlanForm::TPlanForm(QWidget* owner, TFormDM& dm, const GspDocumentDescription& d, TRegisterListForm* list)
    : TGspDocumentForm(owner, dm, d, list), session_(dm), section_(d.kind), categories_(dm.MainConnection)
{
    // The base form must already have given Panel_Limit a QHBoxLayout, since the cast does not
    // check it.
    auto* panel = static_cast<QHBoxLayout*>(Panel_Limit->layout());
    DBLookupComboboxEh_LB = new QComboBox(Panel_Limit);
    // Only enabled categories are read, in code order. Each becomes an entry that shows MC and
    // carries BM as its data; btGetDataClick() uses that data, not the visible text, as the
    // category.
    IndentTreeLookup(categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"), QStringLiteral("ALL"));
    for (int r = 0; r < categories_.count(); ++r)
        DBLookupComboboxEh_LB->addItem(categories_.value(r, QStringLiteral("MC")).toString(),
                                       categories_.value(r, QStringLiteral("BM")).toString());
    // Starts on the "%" entry, which stands for all categories. Without such an entry findData()
    // gives -1 and nothing is selected.
    DBLookupComboboxEh_LB->setCurrentIndex(DBLookupComboboxEh_LB->findData(QStringLiteral("%")));
    CheckBox1 = new QCheckBox(QStringLiteral("重点养护药品"), Panel_Limit);
    CheckBox2 = new QCheckBox(QStringLiteral("拆零药品"), Panel_Limit);
    CheckBox3 = new QCheckBox(QStringLiteral("距离过期天数小于"), Panel_Limit);
    Edit_GQTS = new QLineEdit(Panel_Limit);
    CheckBox4 = new QCheckBox(QStringLiteral("在库时间天数大于"), Panel_Limit);
    Edit_ZKTS = new QLineEdit(Panel_Limit);
    for (QLineEdit* e : {Edit_GQTS, Edit_ZKTS})
        e->setMaximumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("00000")) + 12);
    btGetData = new QPushButton(d.kind == QLatin1String("YHJH") ? QStringLiteral("根据条件自动生成养护计划(&T)")
                                                                 : QStringLiteral("根据条件自动生成检查计划(&T)"),
                                Panel_Limit);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a day field
    // could then start a generation.
    btGetData->setAutoDefault(false);
    panel->addWidget(new QLabel(QStringLiteral("药品类别："), Panel_Limit));
    panel->addWidget(DBLookupComboboxEh_LB);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CheckBox2, CheckBox3, Edit_GQTS, CheckBox4, Edit_ZKTS, btGetData})
        panel->addWidget(w);
    panel->addStretch();
    btRemind = new QPushButton(QStringLiteral("提醒设置(&R)"), this);
    btRemind->setAutoDefault(false);
    auto* remind = new QHBoxLayout;
    remind->addStretch();
    remind->addWidget(btRemind);
    static_cast<QVBoxLayout*>(layout())->addLayout(remind);
    connect(btGetData, &QPushButton::clicked, this, &TPlanForm::btGetDataClick);
    connect(btRemind, &QPushButton::clicked, this, &TPlanForm::btRemindClick);

    // The session may have no ini file, so the defaults of 30 and 90 days appear twice: for a
    // missing file and for a missing key. The section is the plan's kind, so each kind remembers
    // its own counts.
    const IniFile* ini = dm.IniDefault.get();
    Edit_GQTS->setText(ini ? ini->ReadString(section_, QStringLiteral("GQTS"), QStringLiteral("30")) : QStringLiteral("30"));
    Edit_ZKTS->setText(ini ? ini->ReadString(section_, QStringLiteral("ZKTS"), QStringLiteral("90")) : QStringLiteral("90"));
}

void TPlanForm::btGetDataClick()
{
    // The department comes first because the stock is read for the document's BMBM.
    if (WarnIfNotChosen(this, DBLookupComboboxEh_BM->currentText(), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    GspDocument& doc = document();
    // A plan that is not open, or is already approved, gets no generated lines.
    if (!doc.isOpen() || doc.approved())
        return;
    PlanPanel p;
    p.category = DBLookupComboboxEh_LB->currentData().toString();
    p.keyVarieties = CheckBox1->isChecked();
    p.split = CheckBox2->isChecked();
    p.nearExpiry = CheckBox3->isChecked();
    p.expiryDays = Edit_GQTS->text();
    p.longInStock = CheckBox4->isChecked();
    p.stockDays = Edit_ZKTS->text();
    // The maintenance plan takes the department's key varieties, the inspection plan anyone's.
    const auto keys = doc.description().kind == QLatin1String("YHJH") ? maintenance::KeyVarieties::OfDepartment
                                                                      : maintenance::KeyVarieties::Any;
    const std::optional<maintenance::StockConditions> k = PlanConditions(p, keys);
    if (!k)
        return;  // a day count that is no whole number: nothing, silently
    RowSet stock(session_.MainConnection);
    maintenance::ReadConditionStock(session_.MainConnection, doc.value("BMBM").toString(), *k, stock);
    // Passes the index of the last existing line as the position: 3 for a plan of four lines, -1
    // for an empty one.
    doc.AddStockRows(stock, doc.lines().count() - 1);
    LinesChanged();
    // If the conditions matched nothing and the plan was empty, there is no row 0 to select.
    if (doc.lines().count() > 0)
        DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 0));
}

void TPlanForm::done(int result)
{
    // Runs for every close that goes through done(), whatever the result, and stores the texts as
    // typed, even if they are no numbers. They are written before the base class handles the
    // close.
    if (IniFile* ini = session_.IniDefault.get()) {
        ini->WriteString(section_, QStringLiteral("GQTS"), Edit_GQTS->text());
        ini->WriteString(section_, QStringLiteral("ZKTS"), Edit_ZKTS->text());
    }
    TGspDocumentForm::done(result);
}

TFormGSP_YHJH_Add::TFormGSP_YHJH_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list)
    : TPlanForm(owner, dm, MaintenancePlan(), list)
{
}

TFormGSP_JCJH_Add::TFormGSP_JCJH_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list)
    : TPlanForm(owner, dm, InspectionPlan(), list)
{
}

void RegisterPlanWindows()
{
    // Both descriptions are static because the factories registered below keep pointers to them
    // after this function has returned.
    static RegisterDescription yhjh = [] {
        RegisterDescription r = planList(MaintenancePlan(), QStringLiteral("YHJH"), QStringLiteral("药品养护计划"));
        r.makeDocumentEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> QDialog* {
            return new TFormGSP_YHJH_Add(owner, dm, parent);
        };
        return r;
    }();
    static RegisterDescription jcjh = [] {
        RegisterDescription r = planList(InspectionPlan(), QStringLiteral("JCJH"), QStringLiteral("陈列药品检查计划"));
        r.makeDocumentEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> QDialog* {
            return new TFormGSP_JCJH_Add(owner, dm, parent);
        };
        return r;
    }();
    // The pointer is captured by value, so each window class keeps its own description once the
    // loop has ended. FormDM is read only when a window is opened, not at registration.
    for (const RegisterDescription* d : {&yhjh, &jcjh})
        WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
            return new TRegisterListForm(owner, *FormDM, *d);
        });
}

}  // namespace gsp
