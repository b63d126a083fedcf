/*
 * Shows the local insurance settlements, reconciles their totals and details with the platform,
 * and files or cancels clearing applications, each on its own tab page. A query handler fills a
 * filter from its page's controls, lets the nation functions fill the page's row set, then
 * refreshes the model and sets the cursor on the first row. Platform calls go through the object
 * that service() returns, and a reversal or an application is recorded locally only after the
 * platform has accepted it. Both application grids show one shared row set, so they are built and
 * refreshed together.
 */
#include "YB_CheckLedgerForm.h"

#include "YB_Nation.h"
#include "YB_NationService.h"
#include "NationDetailLedger.h"

#include "base/DateHelpers.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/DataUtils.h"
#include "docs/Numbering.h"
#include "lists/Pickers.h"
#include "print/PreviewForm.h"
#include "print/PrintFormatForms.h"
#include "print/TablePrint.h"
#include "session/AsyncFunc.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The code of the "all" entry in the code boxes. codeOf falls back to it, fillCodes preselects it,
// and handlers that need one particular department compare with it, so it must equal the code that
// the lookup sets carry for their "all" row.
const QString kAll = QStringLiteral("%");
// Serves both as the window's object name and as the ini section of the cash option; with another
// value the remembered choice would no longer be found.
const QString kSection = QStringLiteral("FormYB_CheckLedger");
const QString kIncludeCash = QStringLiteral("IncludeCash");
// Printing and the format setup must use the same key, or a format edited with one button would
// not be offered by the other.
const QString kPrintKey = QStringLiteral("YB103");
const QString kDay = QStringLiteral("yyyy-MM-dd");

// The editor's captions and the stored columns they edit.
struct Edited {
    const char* caption;
    const char* column;
};
// The order counts: buildPage1 creates one line edit per entry and appends it to edits, and
// loading and saving pair edits[i] with kEdited[i]. The column also becomes part of the edit's
// object name, such as Edit_PayDept.
const Edited kEdited[] = {
    {"清算机构(PayDept)：", "PayDept"},         {"清算类别(PayType)：", "PayType"},
    {"结算状态(Status)：", "Status"},           {"医疗类别(MedicalType)：", "MedicalType"},
    {"险种类型(InsuranceType)：", "InsuranceType"}, {"参保地(AreaCode)：", "AreaCode"},
    {"就医地(RegionCode)：", "RegionCode"},      {"人员类别(PersonType)：", "PersonType"},
    {"标识(BS)：", "BS"},                       {"基金支付总额(TCZF)：", "TCZF"},
    {"个人账户支付(GRZF)：", "GRZF"},           {"个人共济支付(GJZF)：", "GJZF"},
    {"医保钱包支付(QBZF)：", "QBZF"},           {"现金支付(ZFZF)：", "ZFZF"},
    {"医疗费总额(HJ)：", "HJ"},
};

QPushButton* button(QWidget* parent, QHBoxLayout* bar, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // A QDialog would otherwise let Enter in a field click one of its buttons, and some of these
    // delete records or file applications. Enter is used here to move between the controls.
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items = {})
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A code list in a box that only takes its listed codes; the current code is the item's data.
void fillCodes(QComboBox* box, const RowSet& rows, const char* key, const char* name, bool showCode)
{
    box->clear();
    for (int r = 0; r < rows.count(); ++r) {
        const QString code = rows.value(r, QLatin1String(key)).toString();
        const QString caption = rows.value(r, QLatin1String(name)).toString().trimmed();
        // With showCode, a row of code 4201 and name X reads "4201 X", while the "%" row keeps its
        // bare name. The code itself always travels as the item's data, so the caption can change
        // without touching the queries.
        box->addItem(showCode && code != kAll ? code + u' ' + caption : caption, code);
    }
    // Starts on the "%" row, or on the first row where the list has none: findData then gives -1
    // and qMax turns it into 0. An empty box stays without a selection.
    box->setCurrentIndex(qMax(0, box->findData(kAll)));
}

// A box with nothing selected counts as "all", so an empty lookup list does not narrow a query to
// an empty code.
QString codeOf(const QComboBox* box) { return box->currentIndex() < 0 ? kAll : box->currentData().toString(); }

// Takes two neighbouring grid columns, one for the label and one for the control, which is why
// callers place their pairs at columns 0, 2 and 4.
void labelled(QGridLayout* grid, int row, int column, QWidget* parent, const QString& caption, QWidget* control)
{
    grid->addWidget(new QLabel(caption, parent), row, column);
    grid->addWidget(control, row, column + 1);
}

// The grid shows the in-memory set's titles, widths (in characters) and visibility.
void showFields(DataGrid& grid, const RowSet& rows)
{
    // Grid and row set are paired by position, not by name, so the grid must already have a model
    // over this very set. The loop ends at the shorter of the two lists.
    for (int i = 0; i < grid.columns().size() && i < rows.columns().size(); ++i) {
        GridColumn& g = grid.columns()[i];
        const RowSet::Column::Display& d = rows.columns()[i].display;
        g.title = d.caption.isEmpty() ? g.field : d.caption;
        // Eight pixels for a character: a width of 10 gives 80. A column of width 0 is hidden, yet
        // it still gets 8 pixels, since qMax raises it to 1.
        g.width = qMax(d.width, 1) * 8;
        g.visible = d.visible && d.width > 0;
        g.readOnly = true;
        if (rows.columns()[i].LX == QLatin1String("numeric"))
            g.decimals = 2;
    }
    grid.applyColumns();
}

// Tests the district from the settings against a list of regions. The answer decides which pages
// are shown and which platform call an application uses.
bool among(const TFormDM& dm, const QString& list) { return insurance::InRegion(dm.Settings.YB_District, list); }

}  // namespace

// Gives the item's code and not its caption; "%" when all departments are chosen or nothing is
// selected.
QString LedgerPeriod::departmentCode() const { return codeOf(department); }

// The order of the steps matters: the lookup sets are opened before the pages whose boxes are
// filled from them, and the pages with the application grids are built before showApplications
// lays those grids out. Visibility by region and by administrator right comes after that, since it
// needs the finished controls.
TFormYB_CheckLedger::TFormYB_CheckLedger(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), departments_(dm.MainConnection), divisions_(dm.MainConnection),
      clearing_(dm.MainConnection), medicalTypes_(dm.MainConnection), personTypes_(dm.MainConnection),
      insuranceTypes_(dm.MainConnection), jsmx_(dm.MainConnection), dzz_(dm.MainConnection),
      stored_(dm.MainConnection), dmxz_(dm.MainConnection), jssq_(dm.MainConnection),
      applications_(dm.MainConnection)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("对账"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    resize(999, 630);

    LoadDepartmentLookup(dm_, departments_, false, true, QStringLiteral("ALL"));
    TDataSetUtils::OpenDictList(divisions_, QStringLiteral("BM_XZQH"), QStringLiteral("all"));
    TDataSetUtils::OpenCodeList(clearing_, QStringLiteral("BM_QSJG"), QStringLiteral("all"));
    TDataSetUtils::OpenCodeList(medicalTypes_, QStringLiteral("BM_YLLB"), QStringLiteral("all"));
    TDataSetUtils::OpenCodeList(personTypes_, QStringLiteral("BM_RYLB"), QStringLiteral("all"));
    insuranceTypes_.Open(QStringLiteral("select * from BM_XZLX order by BM"));

    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    CheckBox1 = new QCheckBox(QStringLiteral("对账时医疗费总额包括个人现金支付"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    PageControl1->setCornerWidget(CheckBox1, Qt::TopRightCorner);

    buildPage1();
    buildPage2();
    buildPage3();
    buildPage4();
    showApplications();

    const bool admin = dm_.IsAdmin();
    BtnRestore->setVisible(admin);
    PanelEdit->setVisible(admin);
    // Clearing applications are handled on page 2 outside 湖北 and on page 4 in 湖北. The unused page
    // is hidden but still built, because refreshing the applications touches the grids of both
    // pages.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), !among(dm_, QStringLiteral("湖北")));
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet4), among(dm_, QStringLiteral("湖北")));
    BtnPrintBill->setEnabled(among(dm_, QStringLiteral("湖北")));
    const bool matchesHere = nation::MatchesHere(dm_.Settings.YB_District);
    // The two repair options appear only for an administrator, and only in districts where the
    // details are matched here. BtnDmxzClick tests the right again before it acts on a tick.
    CheckBox2->setVisible(admin && matchesHere);
    CheckBox3->setVisible(admin && matchesHere);
    BtnAdd->setEnabled(matchesHere);

    // The cash option goes into the filters of the totals, the details and the applications, but
    // not into the page 1 query, so it disappears there.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { CheckBox1->setVisible(index != PageControl1->indexOf(TabSheet1)); });
    PageControl1->setCurrentWidget(TabSheet1);
    // QTabWidget emits currentChanged only when the page really changes. TabSheet1 can already be
    // the current one, so the box is hidden directly as well.
    CheckBox1->setVisible(false);
    // The option is on unless the ini file says otherwise, and also when there is no ini file.
    // done() writes it back.
    CheckBox1->setChecked(dm_.IniDefault ? dm_.IniDefault->ReadBool(kSection, kIncludeCash, true) : true);
    // The list is still empty here, so this call disables saving and deleting and leaves the
    // editor blank until a query brings a row.
    CdsJsmxAfterScroll();
}

TFormYB_CheckLedger::~TFormYB_CheckLedger() = default;

// Builds the date range with its presets and the department box in columns 0 to 3 of the given
// grid row. The prefix makes the object names: "Dzz" gives DtpDzz1, DtpDzz2 and CmbDzzPeriod. The
// returned struct merely points at the widgets, so it can be copied into a member.
LedgerPeriod TFormYB_CheckLedger::periodRow(QWidget* page, QGridLayout* grid, int row, const char* prefix)
{
    // Both dates start on the session's date; the machine's date is used only when the session has
    // no valid one.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    LedgerPeriod p;
    const QByteArray name = QByteArray("Dtp") + prefix;
    p.from = DateHelpers::NewDateBox(page, (name + "1").constData(), today);
    p.to = DateHelpers::NewDateBox(page, (name + "2").constData(), today);
    p.period = combo(page, (QByteArray("Cmb") + prefix + "Period").constData());
    DateHelpers::FillDatePresets(p.period);
    p.department = combo(page, (QByteArray("DBLookupComboboxEh_BM_") + prefix).constData());
    fillCodes(p.department, departments_, "BM", "MC", false);
    // Replaces the "all" entry that fillCodes has just chosen by the operator's own department. A
    // department missing from the list falls back to the first entry, since findData then gives
    // -1.
    p.department->setCurrentIndex(qMax(0, p.department->findData(dm_.OperatorDept)));
    grid->addWidget(new QLabel(QStringLiteral("日期范围："), page), row, 0);
    auto* range = new QHBoxLayout;
    range->addWidget(p.from);
    range->addWidget(new QLabel(QStringLiteral("至"), page));
    range->addWidget(p.to);
    range->addWidget(p.period);
    grid->addLayout(range, row, 1);
    labelled(grid, row, 2, page, QStringLiteral("部    门："), p.department);
    QComboBox* box = p.period;
    QDateEdit* from = p.from;
    QDateEdit* to = p.to;
    // The widgets are captured one by one because p is a local that is gone when the signal comes.
    // activated is sent for a choice made by the user, not for one set in code, and the session's
    // date is read at that moment rather than at construction.
    connect(box, &QComboBox::activated, this, [this, box, from, to] {
        const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
        DateHelpers::GetPresetDateRange(box->currentText(), session, from, to);
    });
    return p;
}

// Lays out the filters, the settlement list and, to its right, the editor of the stored record.
// The columns of jsmx_ are set up before the model and the grid, because showFields takes
// captions, widths and visibility from the set.
void TFormYB_CheckLedger::buildPage1()
{
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("医药机构本地结算明细"));
    auto* page = new QHBoxLayout(TabSheet1);
    auto* left = new QVBoxLayout;
    page->addLayout(left, 1);

    auto* grid = new QGridLayout;
    jsmxPeriod = periodRow(TabSheet1, grid, 0, "Jsmx");
    // Replaces the name that periodRow made from the prefix; the department boxes of the other
    // pages are renamed in the same way, from BM2 to BM4.
    jsmxPeriod.department->setObjectName(QStringLiteral("DBLookupComboboxEh_BM1"));
    ComboBox_PZLX = combo(TabSheet1, "ComboBox_PZLX",
                          {QStringLiteral("全部"), QStringLiteral("电子凭证"), QStringLiteral("身份证"), QStringLiteral("社保卡")});
    labelled(grid, 0, 4, TabSheet1, QStringLiteral("就诊凭证类型："), ComboBox_PZLX);
    DBLookupComboboxEh_med_type = combo(TabSheet1, "DBLookupComboboxEh_med_type");
    fillCodes(DBLookupComboboxEh_med_type, medicalTypes_, "BM", "MC", false);
    labelled(grid, 1, 0, TabSheet1, QStringLiteral("医疗类别："), DBLookupComboboxEh_med_type);
    ComboBox_JSLX = combo(TabSheet1, "ComboBox_JSLX", {QStringLiteral("全部"), QStringLiteral("医保结算"), QStringLiteral("结算撤销")});
    labelled(grid, 1, 2, TabSheet1, QStringLiteral("结算类型："), ComboBox_JSLX);
    ComboBox_JSZT = combo(TabSheet1, "ComboBox_JSZT",
                          {QStringLiteral("全部"), QStringLiteral("成功"), QStringLiteral("失败"), QStringLiteral("冲正")});
    // The first query therefore lists successful settlements only. A failed row with a message id,
    // which BtnJsmxCzClick can also reverse, shows up only after 失败 or 全部 has been chosen here.
    ComboBox_JSZT->setCurrentText(QStringLiteral("成功"));
    labelled(grid, 1, 4, TabSheet1, QStringLiteral("结算状态："), ComboBox_JSZT);
    DBLookupComboboxEh_XZQH1 = combo(TabSheet1, "DBLookupComboboxEh_XZQH1");
    fillCodes(DBLookupComboboxEh_XZQH1, divisions_, "code", "name", true);
    labelled(grid, 2, 0, TabSheet1, QStringLiteral("参 保 地："), DBLookupComboboxEh_XZQH1);
    DBLookupComboboxEh_psn_type = combo(TabSheet1, "DBLookupComboboxEh_psn_type");
    fillCodes(DBLookupComboboxEh_psn_type, personTypes_, "BM", "MC", false);
    labelled(grid, 2, 2, TabSheet1, QStringLiteral("人员类别："), DBLookupComboboxEh_psn_type);
    DBLookupComboboxEh_QSJG = combo(TabSheet1, "DBLookupComboboxEh_QSJG");
    fillCodes(DBLookupComboboxEh_QSJG, clearing_, "BM", "MC", false);
    labelled(grid, 2, 4, TabSheet1, QStringLiteral("清算机构："), DBLookupComboboxEh_QSJG);
    Edt_QSLB = edit(TabSheet1, "Edt_QSLB");
    labelled(grid, 3, 0, TabSheet1, QStringLiteral("清算类别："), Edt_QSLB);
    Edit_JSID = edit(TabSheet1, "Edit_JSID");
    labelled(grid, 3, 2, TabSheet1, QStringLiteral("结 算 ID："), Edit_JSID);
    Edit_PersonNumber = edit(TabSheet1, "Edit_PersonNumber");
    labelled(grid, 3, 4, TabSheet1, QStringLiteral("证件号码："), Edit_PersonNumber);
    Edit_DJID = edit(TabSheet1, "Edit_DJID");
    labelled(grid, 4, 0, TabSheet1, QStringLiteral("单据编号："), Edit_DJID);
    Edit_PersonName = edit(TabSheet1, "Edit_PersonName");
    labelled(grid, 4, 2, TabSheet1, QStringLiteral("人员姓名："), Edit_PersonName);
    auto* where = new QHBoxLayout;
    jsmxLocal = new QRadioButton(QStringLiteral("本地结算"), TabSheet1);
    jsmxForeign = new QRadioButton(QStringLiteral("异地结算"), TabSheet1);
    jsmxAll = new QRadioButton(QStringLiteral("全部结算"), TabSheet1);
    jsmxLocal->setObjectName(QStringLiteral("jsmxLocal"));
    jsmxForeign->setObjectName(QStringLiteral("jsmxForeign"));
    jsmxAll->setObjectName(QStringLiteral("jsmxAll"));
    jsmxAll->setChecked(true);
    where->addWidget(jsmxLocal);
    where->addWidget(jsmxForeign);
    where->addWidget(jsmxAll);
    grid->addLayout(where, 4, 4, 1, 2);
    left->addLayout(grid);

    auto* bar = new QHBoxLayout;
    BtnJsmxCx = button(TabSheet1, bar, QStringLiteral("查询"), "BtnJsmxCx");
    BtnJsmxDc = button(TabSheet1, bar, QStringLiteral("导出"), "BtnJsmxDc");
    BtnJsmxCz = button(TabSheet1, bar, QStringLiteral("冲正"), "BtnJsmxCz");
    BtnPrintBill = button(TabSheet1, bar, QStringLiteral("补打"), "BtnPrintBill");
    BtnJsmxGS = button(TabSheet1, bar, QStringLiteral("格式"), "BtnJsmxGS");
    BtnJsmxDY = button(TabSheet1, bar, QStringLiteral("打印"), "BtnJsmxDY");
    bar->addStretch(1);
    left->addLayout(bar);

    nation::SetupLedgerColumns(jsmx_);
    // The model refers to jsmx_ itself, not to a copy. Queries exchange the rows in place and must
    // call refresh() afterwards, or the grid goes on showing the old ones.
    jsmxModel_ = std::make_unique<RowSetModel>(jsmx_);
    DBGridEh1 = new DataGrid(TabSheet1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("双击 － 打开原始单据"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setModel(jsmxModel_.get());
    showFields(*DBGridEh1, jsmx_);
    left->addWidget(DBGridEh1, 1);

    PanelEdit = new QWidget(TabSheet1);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    auto* form = new QGridLayout(PanelEdit);
    int row = 0;
    for (const Edited& e : kEdited) {
        auto* line = new QLineEdit(PanelEdit);
        line->setObjectName(QStringLiteral("Edit_") + QLatin1String(e.column));
        form->addWidget(new QLabel(QString::fromUtf8(e.caption), PanelEdit), row, 0);
        form->addWidget(line, row++, 1);
        edits << line;
    }
    form->addWidget(new QLabel(QStringLiteral("结算数据(SettlementData)："), PanelEdit), row++, 0, 1, 2);
    memoSettlementData = new QPlainTextEdit(PanelEdit);
    memoSettlementData->setObjectName(QStringLiteral("memoSettlementData"));
    // Read-only because BtnSaveClick goes through edits alone: text typed here would not be
    // stored.
    memoSettlementData->setReadOnly(true);
    form->addWidget(memoSettlementData, row++, 0, 1, 2);
    auto* editBar = new QHBoxLayout;
    BtnSave = button(PanelEdit, editBar, QStringLiteral("保存"), "BtnSave");
    BtnDelete = button(PanelEdit, editBar, QStringLiteral("删除"), "BtnDelete");
    form->addLayout(editBar, row, 0, 1, 2);
    PanelEdit->setFixedWidth(300);
    page->addWidget(PanelEdit);

    connect(BtnJsmxCx, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnJsmxCxClick);
    connect(BtnJsmxDc, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnJsmxDcClick);
    connect(BtnJsmxCz, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnJsmxCzClick);
    connect(BtnPrintBill, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnPrintBillClick);
    connect(BtnJsmxGS, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnJsmxGSClick);
    connect(BtnJsmxDY, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnJsmxDYClick);
    connect(BtnSave, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnSaveClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnDeleteClick);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { DBGridEh1DblClick(); });
    // A view has a selection model only once its model is set, and setting another model brings a
    // new one. This connection must therefore stay below setModel.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { CdsJsmxAfterScroll(); });
}

void TFormYB_CheckLedger::buildPage2()
{
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("医药机构费用结算对总账"));
    auto* v = new QVBoxLayout(TabSheet2);
    auto* grid = new QGridLayout;
    dzzPeriod = periodRow(TabSheet2, grid, 0, "Dzz");
    dzzPeriod.department->setObjectName(QStringLiteral("DBLookupComboboxEh_BM2"));
    DBLookupComboboxEh_XZQH2 = combo(TabSheet2, "DBLookupComboboxEh_XZQH2");
    fillCodes(DBLookupComboboxEh_XZQH2, divisions_, "code", "name", true);
    labelled(grid, 1, 0, TabSheet2, QStringLiteral("定点医疗机构行政区划："), DBLookupComboboxEh_XZQH2);
    auto* where = new QHBoxLayout;
    dzzLocal2 = new QRadioButton(QStringLiteral("本地结算"), TabSheet2);
    dzzForeign2 = new QRadioButton(QStringLiteral("异地结算"), TabSheet2);
    dzzAll2 = new QRadioButton(QStringLiteral("全部结算"), TabSheet2);
    dzzLocal2->setObjectName(QStringLiteral("dzzLocal2"));
    dzzForeign2->setObjectName(QStringLiteral("dzzForeign2"));
    dzzAll2->setObjectName(QStringLiteral("dzzAll2"));
    dzzAll2->setChecked(true);
    where->addWidget(dzzLocal2);
    where->addWidget(dzzForeign2);
    where->addWidget(dzzAll2);
    grid->addLayout(where, 1, 2, 1, 2);
    v->addLayout(grid);
    auto* bar = new QHBoxLayout;
    BtnDzzHd = button(TabSheet2, bar, QStringLiteral("对账"), "BtnDzzHd");
    BtnDzzCx = button(TabSheet2, bar, QStringLiteral("查询"), "BtnDzzCx");
    BtnDzzDc = button(TabSheet2, bar, QStringLiteral("导出"), "BtnDzzDc");
    BtnRestore = button(TabSheet2, bar, QStringLiteral("修复"), "BtnRestore");
    bar->addStretch(1);
    v->addLayout(bar);
    nation::SetupTotalsColumns(dzz_);
    dzzModel_ = std::make_unique<RowSetModel>(dzz_);
    DBGridEh2 = new DataGrid(TabSheet2);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->setModel(dzzModel_.get());
    showFields(*DBGridEh2, dzz_);
    v->addWidget(DBGridEh2, 1);
    // The clearing applications of the period and a new one (their lists and calls come with
    // the clearing applications); the current group proposes the new one's year, month and type.
    PageControl2 = new QTabWidget(TabSheet2);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    auto* records = new QWidget(PageControl2);
    records->setObjectName(QStringLiteral("TabSheet21"));
    DBGridEh4 = applicationGrid(records, "DBGridEh4", QStringLiteral("双击 -> 撤销申请"));
    PageControl2->addTab(records, QStringLiteral(" 结算申请记录"));
    auto* added = new QWidget(PageControl2);
    added->setObjectName(QStringLiteral("TabSheet22"));
    auto* addedGrid = new QGridLayout(added);
    edt_clr_year = edit(added, "edt_clr_year");
    cmb_clr_month = combo(added, "cmb_clr_month");
    cmb_clr_month->setEditable(true);  // a month may be typed
    // Two digits are needed because year and month are later joined as text: 2024 and 05 give
    // 202405.
    for (int m = 1; m <= 12; ++m)
        cmb_clr_month->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    edt_clr_type = edit(added, "edt_clr_type");
    labelled(addedGrid, 0, 0, added, QStringLiteral("清算年度："), edt_clr_year);
    labelled(addedGrid, 0, 2, added, QStringLiteral("清算月份："), cmb_clr_month);
    labelled(addedGrid, 0, 4, added, QStringLiteral("清算类别："), edt_clr_type);
    auto* applyBar = new QHBoxLayout;
    BtnApply1 = button(added, applyBar, QStringLiteral("结算申请"), "BtnApply1");
    addedGrid->addLayout(applyBar, 0, 6);
    addedGrid->setColumnStretch(7, 1);
    PageControl2->addTab(added, QStringLiteral(" 新增结算申请"));
    PageControl2->setCurrentWidget(added);
    v->addWidget(PageControl2);
    connect(BtnApply1, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnApply1Click);
    connect(DBGridEh4->view(), &QTableView::doubleClicked, this, [this] { DBGridEh4DblClick(); });
    connect(DBGridEh2->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { CdsDzzResultAfterScroll(); });
    connect(BtnDzzHd, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnDzzHdClick);
    connect(BtnDzzCx, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnDzzCxClick);
    connect(BtnDzzDc, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnDzzDcClick);
    connect(BtnRestore, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnRestoreClick);
}

// Hands out pointers to the form's own sets, not copies. The sets are opened once in the
// constructor and live as long as the form, so a reader may use them for the whole of its call.
nation::LedgerLookups TFormYB_CheckLedger::lookups() const
{
    nation::LedgerLookups l;
    l.personTypes = &personTypes_;
    l.medicalTypes = &medicalTypes_;
    l.insuranceTypes = &insuranceTypes_;
    l.departments = &departments_;
    l.divisions = &divisions_;
    l.clearingInstitutions = &clearing_;
    return l;
}

// A service already held in service_ is preferred; otherwise the national interface supplies its
// own. When the result is null the user has already been told, so callers simply return.
TYB_NationService* TFormYB_CheckLedger::service()
{
    if (service_)
        return service_;
    if (TYB_Nation* nation = NationInsurance(dm_))
        return &nation->Service();
    MsgBox(this, QStringLiteral("[") + insurance::kNational + QStringLiteral("]医保接口尚未提供！"),
           QStringLiteral("提示："), mb::IconWarning);
    return nullptr;
}

// -1 means that the list is empty. A list with rows but without a current index counts as standing
// on its first row, so callers need to test for a negative value only.
int TFormYB_CheckLedger::currentRow() const
{
    if (jsmx_.count() == 0)
        return -1;
    const QModelIndex i = DBGridEh1->view()->currentIndex();
    return i.isValid() ? i.row() : 0;
}

// A row outside the list is ignored, so callers may pass 0 after an empty query or -1 after the
// only row was deleted.
void TFormYB_CheckLedger::setCurrentRow(int row)
{
    if (row < 0 || row >= jsmx_.count())
        return;
    DBGridEh1->view()->setCurrentIndex(jsmxModel_->index(row, jsmx_.columnIndex(QStringLiteral("SettlementType"))));
}

// The same convention as currentRow, applied to the totals grid: -1 without rows, and the first
// group when none is current.
int TFormYB_CheckLedger::currentGroup() const
{
    if (dzz_.count() == 0)
        return -1;
    const QModelIndex i = DBGridEh2->view()->currentIndex();
    return i.isValid() ? i.row() : 0;
}

void TFormYB_CheckLedger::setCurrentGroup(int row)
{
    if (row >= 0 && row < dzz_.count())
        DBGridEh2->view()->setCurrentIndex(dzzModel_->index(row, 0));
}

// ---- Page 1 ----

void TFormYB_CheckLedger::BtnJsmxCxClick()
{
    // The three plain boxes pass their captions, the code boxes pass codes with "%" for all, and
    // the edits pass trimmed text, so a pasted blank around a number does not spoil the search.
    nation::LedgerFilter f;
    f.from = jsmxPeriod.from->date();
    f.to = jsmxPeriod.to->date();
    f.department = jsmxPeriod.departmentCode();
    f.certificate = ComboBox_PZLX->currentText();
    f.settlementType = ComboBox_JSLX->currentText();
    f.settlementStatus = ComboBox_JSZT->currentText();
    f.medicalType = codeOf(DBLookupComboboxEh_med_type);
    f.personType = codeOf(DBLookupComboboxEh_psn_type);
    f.areaCode = codeOf(DBLookupComboboxEh_XZQH1);
    f.payDept = codeOf(DBLookupComboboxEh_QSJG);
    f.payType = Edt_QSLB->text().trimmed();
    f.settlementNumber = Edit_JSID->text().trimmed();
    f.documentId = Edit_DJID->text().trimmed();
    f.personNumber = Edit_PersonNumber->text().trimmed();
    f.personName = Edit_PersonName->text().trimmed();
    // 1 stands for local, 2 for foreign and 0 for both. Pages 2 and 3 encode their radio buttons
    // in the same way, so the three filters must stay in step.
    f.local = jsmxLocal->isChecked() ? 1 : jsmxForeign->isChecked() ? 2 : 0;
    // While this flag is set, CdsJsmxAfterScroll returns at once. Without it, cursor moves caused
    // by removing and adding rows could each read a stored record from the database.
    filling_ = true;
    QString error;
    {
        WaitCursor busy;
        // Only the rows go. The columns made by SetupLedgerColumns must stay, because the model
        // and the grid are built on them.
        jsmx_.RemoveFrom(0);
        jsmx_.MergeChangeLog();
        try {
            nation::ReadLedger(dm_, f, lookups(), jsmx_);
        } catch (const db::DbError& e) {
            // What was read stays; the list is shown again and follows its rows.
            error = e.message();
        }
        jsmx_.MergeChangeLog();
        jsmxModel_->refresh();
        showFields(*DBGridEh1, jsmx_);
    }
    // The flag must be cleared before the cursor is set, or the editor would not follow. The
    // direct call after setCurrentRow covers an empty list, where no row becomes current and the
    // old record would otherwise stay in the editor.
    filling_ = false;
    setCurrentRow(0);
    CdsJsmxAfterScroll();
    // The error waits until here so that its box opens after the wait cursor is gone and with the
    // rows read so far already on show.
    if (!error.isEmpty())
        ShowErrorBox(this, QStringLiteral("查询失败！"), error);
}

// Loads the stored record of the current row into the editor, or blanks the editor. stored_ is
// closed first, so that an empty list leaves it without rows. Saving and deleting test exactly
// that, which is why a row without a stored record can be current without harm to another one.
void TFormYB_CheckLedger::CdsJsmxAfterScroll()
{
    if (filling_)
        return;
    stored_.Close();
    BtnSave->setEnabled(false);
    BtnDelete->setEnabled(false);
    const int row = currentRow();
    QString kind, id;
    if (row >= 0) {
        kind = jsmx_.value(row, QStringLiteral("DJLX")).toString();
        id = jsmx_.value(row, QStringLiteral("DJID")).toString();
    }
    if (row >= 0) {
        BtnSave->setEnabled(true);
        BtnDelete->setEnabled(true);
        try {
            stored_.Open(QStringLiteral("select * from YB_JSXX where DJLX=:DJLX and DJID=:DJID"),
                         {{QStringLiteral("DJLX"), kind}, {QStringLiteral("DJID"), id}}, db::Name("YB_JSXX"));
        } catch (const db::DbError& e) {
            ShowErrorBox(this, QStringLiteral("读取失败！"), e.message());
        }
    }
    const bool has = stored_.count() > 0;
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(has ? stored_.value(0, QLatin1String(kEdited[i].column)).toString() : QString());
    memoSettlementData->setPlainText(has ? stored_.value(0, QStringLiteral("SettlementData")).toString() : QString());
}

// Writes only the columns whose entry differs from the stored value and logs each change. Saving
// an untouched record therefore writes nothing, adds no log line and still reports success.
void TFormYB_CheckLedger::BtnSaveClick()
{
    if (stored_.count() == 0) {
        ShowSaveFailed(this, QStringLiteral("当前行没有结算记录"));
        return;
    }
    QStringList logged;
    try {
        for (int i = 0; i < edits.size(); ++i) {
            const QString column = QLatin1String(kEdited[i].column);
            const QString typed = edits[i]->text().trimmed();
            const QVariant old = stored_.value(0, column);
            const int index = stored_.columnIndex(column);
            const bool number = index >= 0 && stored_.columns()[index].LX == QLatin1String("numeric");
            // Numbers are compared by value, so a stored 5.00 and a typed 5 are equal and skipped.
            // A null also converts to 0; the extra test lets a typed 0 through in that case, and
            // the null becomes a real 0. Text columns are compared as strings.
            if (number ? (old.toDouble() == typed.toDouble() && !(old.isNull() && !typed.isEmpty())) : old.toString() == typed)
                continue;
            // An emptied field is stored as null, not as an empty text or as 0.
            stored_.setValue(0, column, typed.isEmpty() ? QVariant() : number ? QVariant(typed.toDouble()) : QVariant(typed));
            // old was copied before setValue, so the entry can show both sides: a total changed
            // from 100 to 120 is logged as HJ:100→120.
            logged << column + u':' + old.toString() + QStringLiteral("→") + typed;
        }
        if (!logged.isEmpty()) {
            // The update and its log entry are made inside one transaction: an exception from
            // either of them leaves the block before commit() is reached.
            db::Transaction t(dm_.MainConnection);
            stored_.ApplyUpdates();
            dm_.WriteSystemLog(QStringLiteral("医保结算记录修改：%1 %2 %3")
                                   .arg(stored_.value(0, QStringLiteral("DJLX")).toString(),
                                        stored_.value(0, QStringLiteral("DJID")).toString(), logged.join(u',')));
            t.commit();
        }
    } catch (const db::DbError& e) {
        // Drops the changes that the database did not take. Otherwise the next save would compare
        // the entries with values that were never stored, and would skip them as unchanged.
        stored_.CancelUpdates();
        ShowSaveFailed(this, e.message());
        return;
    }
    ShowSaveSucceeded(this);
}

// Deletes the stored record of the current row and takes the row out of the list only after the
// commit, so a failed delete leaves the list as it was.
void TFormYB_CheckLedger::BtnDeleteClick()
{
    const int row = currentRow();
    if (row < 0 || stored_.count() == 0)
        return;
    if (!ConfirmDeleteRow(this))
        return;
    // The key comes from the loaded record, the same one whose status and numbers go into the log.
    // stored_ stays open for that until the list has moved on.
    const QString kind = stored_.value(0, QStringLiteral("DJLX")).toString();
    const QString id = stored_.value(0, QStringLiteral("DJID")).toString();
    try {
        db::Transaction t(dm_.MainConnection);
        db::exec(dm_.MainConnection, QStringLiteral("delete from YB_JSXX where DJLX=:k and DJID=:id"),
                 {{QStringLiteral("k"), kind}, {QStringLiteral("id"), id}});
        dm_.WriteSystemLog(QStringLiteral("医保结算记录删除：%1 %2，状态 %3，报文ID %4，结算ID %5")
                               .arg(kind, id, stored_.value(0, QStringLiteral("Status")).toString(),
                                    stored_.value(0, QStringLiteral("BusinessSequence")).toString(),
                                    stored_.value(0, QStringLiteral("SettlementNumber")).toString()));
        t.commit();
    } catch (const db::DbError& e) {
        ShowDeleteFailed(this, e.message());
        return;
    }
    // Removing the row can move the cursor. The editor is held still until the list is whole again
    // and the new position can be set.
    filling_ = true;
    jsmx_.Remove(row);
    jsmx_.MergeChangeLog();
    jsmxModel_->refresh();
    showFields(*DBGridEh1, jsmx_);
    filling_ = false;
    // Keeps the position, or moves up when the last row went: with 5 rows and row 4 removed,
    // min(4, 3) gives 3. After the only row it gives -1, which setCurrentRow ignores, and the call
    // below then blanks the editor.
    setCurrentRow(qMin(row, jsmx_.count() - 1));
    CdsJsmxAfterScroll();
    ShowDeleteSucceeded(this);
}

// Exports from the model and with the visible columns only, so the file follows the list on screen
// and no new query is made. The export buttons of the other pages work alike on their own grids.
void TFormYB_CheckLedger::BtnJsmxDcClick()
{
    ExcelExportOptions options;
    options.Title = QStringLiteral("医药机构本地结算明细");
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh1->view());
    ExportDataSetToExcel(this, *jsmxModel_, options);
}

// Reverses the settlement at the platform first and records it locally second. When the second
// step fails, the platform has already reversed, so this is logged and told as a case of its own
// instead of as a failed reversal.
void TFormYB_CheckLedger::BtnJsmxCzClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString status = jsmx_.value(row, QStringLiteral("SettlementStatus")).toString();
    const QString msgId = jsmx_.value(row, QStringLiteral("BusinessSequence")).toString();
    // A pending row with a message id was settled at the platform and never posted here: it is
    // reversed from here too, or the money would stay moved with no document behind it.
    const bool settled = status == QStringLiteral("成功");
    // Lets two kinds of row pass: 成功, and 失败 with a message id. Any other status, such as 冲正, ends
    // here without a message, so a reversed settlement is not reversed again.
    if (!settled && !(status == QStringLiteral("失败") && !msgId.isEmpty()))
        return;
    const QString kind = jsmx_.value(row, QStringLiteral("DJLX")).toString();
    const QString id = jsmx_.value(row, QStringLiteral("DJID")).toString();
    const QString personCode = jsmx_.value(row, QStringLiteral("PersonCode")).toString();
    const QString infno = nation::ReversedTrans(kind, dm_.Settings.YB_UserType);
    // A reverser set on the form takes the place of the platform call. The steps before and after
    // it stay the same, and the national interface is then not asked for at all.
    Reverser reverse = reverser_;
    if (!reverse) {
        TYB_Nation* nation = NationInsurance(dm_);
        if (!nation) {
            MsgBox(this, QStringLiteral("[") + insurance::kNational + QStringLiteral("]医保接口尚未提供！"),
                   QStringLiteral("提示："), mb::IconWarning);
            return;
        }
        reverse = [nation](QWidget* owner, const QString& psn, const QString& msg, const QString& trans) {
            return nation->ReverseTrans(owner, psn, msg, trans);
        };
    }
    // Written before the call, so that a trace of the attempt remains even if the program stops
    // while the platform is working.
    dm_.WriteSystemLog(nation::ReversalLogText(kind, id, msgId, infno));
    if (!reverse(this, personCode, msgId, infno))
        return;
    try {
        // "1" goes with a successful row and "0" with a failed one that has a message id. The
        // value was settled before the call, from the status on which the row was let through.
        nation::ClaimReversal(dm_, kind, id, settled ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const db::DbError& e) {
        dm_.WriteSystemLog(QStringLiteral("医保冲正：%1 %2 平台已冲正，本地记录未能更新：%3").arg(kind, id, e.message()));
        MsgBox(this,
               QStringLiteral("医保平台已冲正该结算，但本地结算记录未能更新（已记入系统日志）：\n") + e.message(),
               QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    ShowMessageInfo(this, QStringLiteral("冲正成功"));
}

// Sends the reprint in the background. The row's values are copied into strings first, since the
// user may move the cursor or run another query before the work is done.
void TFormYB_CheckLedger::BtnPrintBillClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    TYB_NationService* svc = service();
    if (!svc)
        return;
    const auto v = [&](const char* c) { return jsmx_.value(row, QLatin1String(c)).toString(); };
    const QString region = v("RegionCode"), area = v("AreaCode"), visit = v("VisitNumber"),
                  setl = v("SettlementNumber"), person = v("PersonCode"), medType = v("MedicalType");
    // The two functions capture the data module and the service but not the form, because the form
    // may be closed before the answer comes. That is also why a failure goes to the system log and
    // not into a message box.
    TFormDM* dm = &dm_;
    dm_.RunAsync(
        TAsyncFuncThread::Work([svc, region, area, visit, setl, person, medType] {
            // No owner window is passed: Qt widgets may be used from the GUI thread only, and this
            // runs in the worker.
            svc->SendYH03(nullptr, region, area, visit, setl, person, medType);
        }),
        [dm, setl](TAsyncFuncThread*, const QString& error) {
            if (!error.isEmpty())
                dm->WriteSystemLog(QStringLiteral("医保补打失败：结算ID %1，%2").arg(setl, error));
        });
}

void TFormYB_CheckLedger::BtnJsmxGSClick() { OpenPrintFormatSetup(dm_, QStringLiteral("BB"), kPrintKey); }

TablePrintOptions TFormYB_CheckLedger::printOptions() const
{
    TablePrintOptions options;
    options.Title = windowTitle();
    options.PageHeader = QStringLiteral("日期范围:") + jsmxPeriod.from->date().toString(kDay) + QStringLiteral("至") +
                         jsmxPeriod.to->date().toString(kDay);
    options.FooterText = QStringLiteral("制表日期：") + QDate::currentDate().toString(kDay);
    options.PaperSize = 9;
    return options;
}

// Answers the two date variables that a print format may ask for; nullopt says that the name is
// not known here. The callback in BtnJsmxDYClick answers the same two names and should be changed
// together with this.
std::optional<QVariant> TFormYB_CheckLedger::PrintValue(const QString& name) const
{
    if (name == QStringLiteral("起始日期"))
        return jsmxPeriod.from->date().toString(kDay);
    if (name == QStringLiteral("截止日期"))
        return jsmxPeriod.to->date().toString(kDay);
    return std::nullopt;
}

// Prints the list in the format that the user chooses, with the plain table layout as the one that
// is always on offer. The dates are taken as text before the choice, so the report's variables do
// not depend on the controls any more.
void TFormYB_CheckLedger::BtnJsmxDYClick()
{
    const QString from = jsmxPeriod.from->date().toString(kDay);
    const QString to = jsmxPeriod.to->date().toString(kDay);
    const QList<TablePrintColumn> columns = TablePrintColumns(*DBGridEh1);
    const TablePrintOptions options = printOptions();
    // Keeps the editor from being reloaded while the printing code goes through the list's model;
    // it must be cleared again at the end, or the editor would stop following the cursor.
    filling_ = true;
    const report::ReportTemplate builtIn = TablePrintTemplate(options, columns);
    const ChosenFormat chosen =
        ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Report, kPrintKey, builtIn);
    // Without a format file and without a shipped format, the table itself is shown in the
    // preview. Otherwise the chosen report gets the rows as the dataset DATA and the two dates as
    // variables, the names by which a format refers to them.
    if (chosen.lookup.fileName.isEmpty() && !chosen.shipped) {
        PrintPreviewDataSet(this, options, *jsmxModel_, columns);
    } else if (!chosen.ticketLayout) {
        QHash<QString, report::Dataset> data;
        data.insert(QStringLiteral("DATA"), TablePrintDataset(*jsmxModel_, columns));
        const report::VariableCallback variables = [from, to](const report::VariableRequest& r) -> std::optional<QVariant> {
            if (r.name == QStringLiteral("起始日期"))
                return from;
            if (r.name == QStringLiteral("截止日期"))
                return to;
            return std::nullopt;
        };
        bool printed = false;
        const bool preview = chosen.lookup.preview;
        // The closing message belongs to direct printing only. It stays away after a preview, when
        // ShowReport returns false and when nothing was printed.
        if (report::ShowReport(this, chosen.report, data, variables, preview, chosen.copies(), chosen.rowsPerPage(),
                               &printed) &&
            !preview && printed)
            MsgBox(this, QStringLiteral("打印完成！"), QStringLiteral("提示："), mb::Ok);
    }
    filling_ = false;
}

void TFormYB_CheckLedger::DBGridEh1DblClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString kind = jsmx_.value(row, QStringLiteral("DJLX")).toString();
    const QString id = jsmx_.value(row, QStringLiteral("DJID")).toString();
    if (kind.isEmpty() || id.isEmpty())
        return;  // the totals row has no document
    // The registry is asked first, so that a document type without a window gets a clear message
    // naming the type.
    if (!WindowRegistry::CanOpenBill(kind)) {
        MsgBox(this, QStringLiteral("单据[") + kind + QStringLiteral("]没有可打开的窗口！"), QStringLiteral("提示："),
               mb::IconWarning);
        return;
    }
    WindowRegistry::OpenBillForm(kind, id, 0);
}

// ---- Page 2 ----

void TFormYB_CheckLedger::BtnDzzCxClick()
{
    // Builds the totals anew from page 2's controls and the shared cash option. Afterwards the
    // first group proposes the values of a new application, and the applications of the same
    // department are read.
    nation::TotalsFilter f;
    f.from = dzzPeriod.from->date();
    f.to = dzzPeriod.to->date();
    f.department = dzzPeriod.departmentCode();
    f.regionCode = codeOf(DBLookupComboboxEh_XZQH2);
    f.includeCash = CheckBox1->isChecked();
    f.local = dzzLocal2->isChecked() ? 1 : dzzForeign2->isChecked() ? 2 : 0;
    QString error;
    {
        WaitCursor busy;
        dzz_.RemoveFrom(0);
        dzz_.MergeChangeLog();
        try {
            nation::ReadTotals(dm_, f, lookups(), dzz_);
        } catch (const db::DbError& e) {
            error = e.message();
        }
        dzz_.MergeChangeLog();
        dzzModel_->refresh();
        showFields(*DBGridEh2, dzz_);
    }
    setCurrentGroup(0);
    // Called directly as well, because an empty result makes no row current and the clearing type
    // of an earlier group would stay in its box.
    CdsDzzResultAfterScroll();
    // In 湖北 the applications belong to page 4, whose own query reads them for that page's
    // department. Reading them here would replace those rows in the shared set.
    if (!among(dm_, QStringLiteral("湖北")))
        RefreshClearingApplications(dzzPeriod.departmentCode());
    if (!error.isEmpty())
        ShowErrorBox(this, QStringLiteral("查询失败！"), error);
}

// Overwrites the three boxes at each cursor move, typed values included. Year and month come from
// the start of the period and only the type from the group: 2024-05-01 gives 2024 and 05. Without
// a group the type is emptied.
void TFormYB_CheckLedger::CdsDzzResultAfterScroll()
{
    const QDate from = dzzPeriod.from->date();
    edt_clr_year->setText(from.toString(QStringLiteral("yyyy")));
    cmb_clr_month->setCurrentText(from.toString(QStringLiteral("MM")));
    const int row = currentGroup();
    edt_clr_type->setText(row < 0 ? QString() : dzz_.value(row, QStringLiteral("clr_type_")).toString());
}

// Works on the totals on show, so a query must have filled them; an empty list is passed over
// silently. ReconcileTotals gets the set itself and not a copy, hence the refresh of the model
// after it.
void TFormYB_CheckLedger::BtnDzzHdClick()
{
    if (dzz_.count() == 0)
        return;
    TYB_NationService* svc = service();
    if (!svc)
        return;
    // The callback lets the service switch the grid's repainting off and on around its work on the
    // rows, without knowing the grid.
    svc->ReconcileTotals(this, dzz_, dzzPeriod.from->date(), dzzPeriod.to->date(), dzzForeign2->isChecked(),
                         [this](bool on) { DBGridEh2->setUpdatesEnabled(on); });
    dzz_.MergeChangeLog();
    dzzModel_->refresh();
    showFields(*DBGridEh2, dzz_);
    setCurrentGroup(0);
}

void TFormYB_CheckLedger::BtnDzzDcClick()
{
    ExcelExportOptions options;
    options.Title = QStringLiteral("医药机构费用结算对总账");
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh2->view());
    ExportDataSetToExcel(this, *dzzModel_, options);
}

// Restores the settlement data of one department for the period. Three inputs are asked for one
// after the other, and cancelling any of them leaves before RepairSettlements runs.
void TFormYB_CheckLedger::BtnRestoreClick()
{
    // The button is hidden from other users; testing the right here keeps the rule even if the
    // handler is reached in another way.
    if (!dm_.IsAdmin())
        return;
    TYB_NationService* svc = service();
    if (!svc || !svc->Api->InitInterface(this, false))
        return;
    const QString dept = dzzPeriod.departmentCode();
    if (dept == kAll) {
        ShowMessageInfo(this, QStringLiteral("请选择具体的部门"));
        return;
    }
    const QString prefix = u'[' + dzzPeriod.department->currentText();
    const QString caption = QStringLiteral("恢复数据");
    nation::RepairInput in;
    in.from = dzzPeriod.from->date();
    in.to = dzzPeriod.to->date();
    in.department = dept;
    // The setting may hold further parts after a "|", and only the text before the first one is
    // proposed: "4201|x" gives "4201". A value without a "|" is taken whole.
    in.regionCode = dm_.Settings.YB_CenterCode.section(u'|', 0, 0);
    if (!InputQueryDialog(caption, prefix + QStringLiteral("]定点医疗机构行政区划编码"), in.regionCode))
        return;
    // Set after the first input, so that the proposal is the division code as the user has
    // confirmed or corrected it.
    in.payDept = in.regionCode;
    if (!InputQueryDialog(caption, prefix + QStringLiteral("]清算机构编码"), in.payDept))
        return;
    in.payType = QStringLiteral("41");
    if (!InputQueryDialog(caption, prefix + QStringLiteral("]清算类型编码"), in.payType))
        return;
    nation::RepairResult result;
    {
        WaitCursor busy;
        try {
            result = nation::RepairSettlements(dm_, in);
        } catch (const db::DbError& e) {
            ShowErrorBox(this, QStringLiteral("恢复失败！"), e.message());
            return;
        }
    }
    QString text = QStringLiteral("恢复成功");
    // Records with incomplete data do not stop the run. They are listed in the same message, so
    // the user knows which amounts still have to be looked at by hand.
    if (!result.incomplete.isEmpty())
        text += QStringLiteral("\n以下记录的结算数据不完整，金额未修改：\n") + result.incomplete.join(u'\n');
    ShowMessageInfo(this, text);
}

// ---- Clearing applications (page 2's lower pages and page 4's list) ----

DataGrid* TFormYB_CheckLedger::applicationGrid(QWidget* page, const char* name, const QString& hint)
{
    // Only the first of the two calls opens the set, with a condition that no row meets. The grids
    // need the table's columns before the first query, but not its rows.
    if (applications_.columns().isEmpty())
        applications_.Open(QStringLiteral("select * from YB_JSSQ where 1=0"), {}, db::Name("YB_JSSQ"));
    auto model = std::make_unique<RowSetModel>(applications_);
    // status_name exists in the model only, worked out from the row's status. It can be shown and
    // exported like a column, but asking applications_ for it would find nothing.
    model->addCalculatedColumn(QStringLiteral("status_name"), [this](int row) {
        return QVariant(nation::ApplicationStatusText(applications_.value(row, QStringLiteral("status")).toString()));
    });
    auto* grid = new DataGrid(page);
    grid->setObjectName(QLatin1String(name));
    grid->setToolTip(hint);
    grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid gets a plain pointer. Ownership moves at the end to one of two members, picked by
    // the grid's name, so a further application grid would need a member and a case of its own.
    grid->setModel(model.get());
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(grid);
    (qstrcmp(name, "DBGridEh4") == 0 ? applications4Model_ : applications6Model_) = std::move(model);
    return grid;
}

// Sets titles, visibility, widths and column order of both application grids. It runs again after
// each refresh, because the shared set has been closed and reopened by then and earlier settings
// cannot be relied on.
void TFormYB_CheckLedger::showApplications()
{
    // The keys are in lower case and the lookup lowers the field name, so the case in which the
    // database returns its columns does not matter. A field without an entry keeps its own name as
    // the title.
    static const QHash<QString, QString> titles{
        {QStringLiteral("id"), QStringLiteral("清算申请流水号")},   {QStringLiteral("clr_ym"), QStringLiteral("清算年月")},
        {QStringLiteral("clr_type"), QStringLiteral("清算类型")},   {QStringLiteral("clr_appy_sn"), QStringLiteral("清算申请流水号")},
        {QStringLiteral("status_name"), QStringLiteral("当前状态")}, {QStringLiteral("begin_date"), QStringLiteral("开始日期")},
        {QStringLiteral("end_date"), QStringLiteral("截止日期")},    {QStringLiteral("is_local"), QStringLiteral("是否本地")},
        {QStringLiteral("operator"), QStringLiteral("申请人")},      {QStringLiteral("create_at"), QStringLiteral("申请日期")},
    };
    if (const int i = applications_.columnIndex(QStringLiteral("create_at")); i >= 0) {
        // The display settings are copied, changed in one point and set back, so that the column's
        // other settings survive.
        RowSet::Column::Display d = applications_.columns()[i].display;
        d.format = QStringLiteral("yyyy-MM-dd");
        applications_.SetDisplay(i, d);
    }
    // Each grid's columns, in their order.
    const QStringList shown4{QStringLiteral("clr_ym"),     QStringLiteral("clr_type"), QStringLiteral("clr_appy_sn"),
                             QStringLiteral("status_name"), QStringLiteral("begin_date"), QStringLiteral("end_date"),
                             QStringLiteral("operator"),    QStringLiteral("create_at")};
    // Shows id and leaves out clr_appy_sn, the reverse of the list above. The two fields have the
    // same title, and this way they do not appear side by side in one grid.
    const QStringList shown6{QStringLiteral("id"),          QStringLiteral("is_local"),  QStringLiteral("clr_ym"),
                             QStringLiteral("status_name"), QStringLiteral("operator"),  QStringLiteral("create_at"),
                             QStringLiteral("begin_date"),  QStringLiteral("end_date")};
    for (DataGrid* grid : {DBGridEh4, DBGridEh6}) {
        const QStringList& fields = grid == DBGridEh4 ? shown4 : shown6;
        for (GridColumn& g : grid->columns()) {
            g.readOnly = true;
            g.visible = fields.contains(g.field, Qt::CaseInsensitive);
            g.title = titles.value(g.field.toLower(), g.field);
            if (g.field == QLatin1String("id"))
                g.width = 152;
            else if (g.field == QLatin1String("is_local")) {
                g.width = 58;
                g.alignment = Qt::AlignCenter;
            }
        }
        auto* header = grid->view()->horizontalHeader();
        // moveSection counts in visual places, so the present place of each column is looked up
        // anew. With A B C and C, A wanted, C moves to place 0, giving C A B, and A is then
        // already at place 1. Columns placed earlier stay put, since later ones come from their
        // right, and a field that is not found uses up no place.
        int place = 0;
        for (const QString& f : fields)
            if (const int i = grid->columnOf(f); i >= 0)
                header->moveSection(header->visualIndex(i), place++);
        grid->applyColumns();
    }
}

// Reloads the shared set for one department and brings both grids up to date, whichever page
// asked. Each caller passes its own page's department.
void TFormYB_CheckLedger::RefreshClearingApplications(const QString& department)
{
    QString error;
    applications_.Close();
    try {
        nation::ReadApplications(dm_, department, applications_);
    } catch (const db::DbError& e) {
        error = e.message();
        // After a failed read the set is opened again without rows, because the models and
        // showApplications go on to use its columns. The user then sees an empty list and the
        // error.
        applications_.Open(QStringLiteral("select * from YB_JSSQ where 1=0"), {}, db::Name("YB_JSSQ"));
    }
    applications4Model_->refresh();
    applications6Model_->refresh();
    showApplications();
    setCurrentApplication(0);
    if (!error.isEmpty())
        ShowErrorBox(this, QStringLiteral("查询失败！"), error);
}

// The rule of currentRow for a grid and set passed in: -1 without rows, otherwise the current row
// or the first one. The grid must show this very set, as the view's row number is used as the
// set's.
int TFormYB_CheckLedger::currentOf(const DataGrid* grid, const RowSet& rows) const
{
    if (rows.count() == 0)
        return -1;
    const QModelIndex i = grid->view()->currentIndex();
    return i.isValid() ? i.row() : 0;
}

// Follows the grid of the page that the region shows. Both grids list the same rows, but each has
// a cursor of its own.
int TFormYB_CheckLedger::currentApplication() const
{
    return currentOf(among(dm_, QStringLiteral("湖北")) ? DBGridEh6 : DBGridEh4, applications_);
}

void TFormYB_CheckLedger::setCurrentApplication(int row)
{
    if (row < 0 || row >= applications_.count())
        return;
    // clr_ym is visible in both grids, whereas id is hidden on page 2. Should the column be
    // missing, column 0 is used.
    const int column = qMax(0, applications_.columnIndex(QStringLiteral("clr_ym")));
    DBGridEh4->view()->setCurrentIndex(applications4Model_->index(row, column));
    DBGridEh6->view()->setCurrentIndex(applications6Model_->index(row, column));
}

// Stores an application that the platform has already accepted. The result false tells the caller
// to leave out its success message; number is used for the log and the message only and is not
// added to the stored row.
bool TFormYB_CheckLedger::keepApplication(const nation::Application& application, const QString& number)
{
    try {
        nation::StoreApplication(dm_, application);
    } catch (const db::DbError& e) {
        // The platform holds the application: its number must not be lost with the failed write.
        dm_.WriteSystemLog(QStringLiteral("医保结算申请已被平台受理，本地记录未能保存：申请号 %1，清算年月 %2，%3")
                               .arg(number, application.clrYm, e.message()));
        MsgBox(this,
               QStringLiteral("医保平台已受理结算申请（申请号 %1），但本地申请记录未能保存（已记入系统日志）：\n%2")
                   .arg(number, e.message()),
               QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    return true;
}

// Marks the local row once the platform has cancelled. An error is logged and shown but not passed
// on, since the cancellation itself stands and the caller still has to refresh the list.
void TFormYB_CheckLedger::cancelStored(const QString& id, const QString& number)
{
    try {
        nation::MarkApplicationCancelled(dm_, id);
    } catch (const db::DbError& e) {
        dm_.WriteSystemLog(QStringLiteral("医保结算申请已在平台撤销，本地记录未能更新：申请号 %1，%2").arg(number, e.message()));
        MsgBox(this,
               QStringLiteral("医保平台已撤销结算申请（申请号 %1），但本地申请记录未能更新（已记入系统日志）：\n%2")
                   .arg(number, e.message()),
               QStringLiteral("提示："), mb::IconWarning);
    }
}

// Checks the entries, asks for confirmation, applies at the platform and stores the number it
// gives. 陕西 has a call of its own, which takes the bounds of the month as dates and may go without
// a clearing type; the other regions send the type with year and month joined.
void TFormYB_CheckLedger::BtnApply1Click()
{
    const QString dept = dzzPeriod.departmentCode();
    const QString year = edt_clr_year->text().trimmed();
    const QString month = cmb_clr_month->currentText().trimmed();
    const QString clrType = edt_clr_type->text().trimmed();
    if (dept == kAll) {
        ShowMessageInfo(this, QStringLiteral("请先选择[部门]!"));
        return;
    }
    if (year.isEmpty()) {
        ShowMessageInfo(this, QStringLiteral("请先填写[清算年度]!"));
        return;
    }
    if (month.isEmpty()) {
        ShowMessageInfo(this, QStringLiteral("请先填写[清算月份]!"));
        return;
    }
    const bool shaanxi = among(dm_, QStringLiteral("陕西"));
    if (!shaanxi && clrType.isEmpty()) {
        ShowMessageInfo(this, QStringLiteral("请先填写[清算类别]!"));
        return;
    }
    QString begin, end;
    // The bounds are needed in 陕西 only, so the check runs only there. Entries that form no month,
    // such as 13 for the month, are refused before the user is asked and before anything is sent.
    if (shaanxi && !nation::MonthBounds(year, month, begin, end)) {
        ShowMessageInfo(this, QStringLiteral("[清算年度]或[清算月份]不是有效的年月!"));
        return;
    }
    if (!AskYesNo(this, QStringLiteral("您确定要申请结算吗？")))
        return;
    TYB_NationService* svc = service();
    if (!svc)
        return;
    QString number;
    {
        WaitCursor busy;
        if (shaanxi)
            svc->ApplyMonthlySettlement(this, clrType, QString(), begin, end, number);
        else
            svc->ApplyClearing(this, clrType, year + month, number);
    }
    // An empty number is the only sign that no application was made, so it ends the handler before
    // anything is stored. number must therefore start out empty.
    if (number.isEmpty())
        return;
    nation::Application a;
    a.clrType = clrType;
    a.clrYm = year + month;
    a.clrAppySn = number;
    a.department = dept;
    a.begin = dzzPeriod.from->date();
    a.end = dzzPeriod.to->date();
    const bool kept = keepApplication(a, number);
    // The list is read again whether or not the row could be stored, so it shows what the database
    // really holds. Only the success message depends on kept.
    RefreshClearingApplications(dept);
    if (kept)
        ShowMessageInfo(this, QStringLiteral("结算申请成功"));
}

// Cancels the application of the row that was double-clicked; a row with status 2 is passed over
// without a question. Two keys are at work: id finds the local row, while clr_appy_sn is the
// number sent to the platform.
void TFormYB_CheckLedger::DBGridEh4DblClick()
{
    const int row = currentOf(DBGridEh4, applications_);
    if (row < 0 || applications_.value(row, QStringLiteral("status")).toString() == QLatin1String("2"))
        return;
    if (!AskYesNo(this, QStringLiteral("您确定要撤销结算吗？")))
        return;
    TYB_NationService* svc = service();
    if (!svc)
        return;
    // Both keys are copied out of the set now, because refreshing the list at the end closes it.
    const QString id = applications_.value(row, QStringLiteral("id")).toString();
    const QString number = applications_.value(row, QStringLiteral("clr_appy_sn")).toString();
    bool cancelled = false;
    {
        WaitCursor busy;
        // The Api is called directly here, so Guard is asked first. If it refuses, cancelled stays
        // false and the local row is not touched.
        if (svc->Guard(this))
            cancelled = among(dm_, QStringLiteral("陕西")) ? svc->Api->CancelMonthlySettlement2702A(this, number)
                                                          : svc->Api->CancelClearing3262(this, number);
    }
    if (!cancelled)
        return;
    cancelStored(id, number);
    RefreshClearingApplications(dzzPeriod.departmentCode());
    ShowMessageInfo(this, QStringLiteral("撤销成功!"));
}

// ---- Page 3 ----

void TFormYB_CheckLedger::buildPage3()
{
    TabSheet3 = new QWidget(PageControl1);
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QStringLiteral("医药机构费用结算对明细账"));
    auto* v = new QVBoxLayout(TabSheet3);
    auto* grid = new QGridLayout;
    dmxzPeriod = periodRow(TabSheet3, grid, 0, "Dmxz");
    dmxzPeriod.department->setObjectName(QStringLiteral("DBLookupComboboxEh_BM3"));
    auto* flag = new QHBoxLayout;
    flag->addWidget(new QLabel(QStringLiteral("排除标识等于"), TabSheet3));
    Edit_BS = edit(TabSheet3, "Edit_BS");
    flag->addWidget(Edit_BS);
    flag->addWidget(new QLabel(QStringLiteral("的记录"), TabSheet3));
    grid->addLayout(flag, 1, 0, 1, 2);
    auto* where = new QHBoxLayout;
    dmxzLocal = new QRadioButton(QStringLiteral("本地结算"), TabSheet3);
    dmxzForeign = new QRadioButton(QStringLiteral("异地结算"), TabSheet3);
    dmxzAll = new QRadioButton(QStringLiteral("全部结算"), TabSheet3);
    dmxzLocal->setObjectName(QStringLiteral("dmxzLocal"));
    dmxzForeign->setObjectName(QStringLiteral("dmxzForeign"));
    dmxzAll->setObjectName(QStringLiteral("dmxzAll"));
    dmxzAll->setChecked(true);
    where->addWidget(dmxzLocal);
    where->addWidget(dmxzForeign);
    where->addWidget(dmxzAll);
    grid->addLayout(where, 1, 2, 1, 2);
    v->addLayout(grid);
    auto* bar = new QHBoxLayout;
    BtnDmxz = button(TabSheet3, bar, QStringLiteral("对账"), "BtnDmxz");
    BtnDmxzDc = button(TabSheet3, bar, QStringLiteral("导出"), "BtnDmxzDc");
    CheckBox2 = new QCheckBox(QStringLiteral("自动修复结算日期"), TabSheet3);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(QStringLiteral("自动修复结算ID"), TabSheet3);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    bar->addWidget(CheckBox2);
    bar->addWidget(CheckBox3);
    BtnAdd = button(TabSheet3, bar, QStringLiteral("补登医保结算信息"), "BtnAdd");
    bar->addStretch(1);
    v->addLayout(bar);

    // The columns are chosen once, by the district, and BtnDmxzClick later fills this same set.
    // Both places must therefore agree on whether the details are matched here or arrive with
    // their results.
    if (nation::MatchesHere(dm_.Settings.YB_District))
        nation::SetupDetailColumns(dmxz_);
    else
        nation::SetupDetailResultColumns(dmxz_, dm_.Settings.YB_District != QStringLiteral("山西"));
    dmxzModel_ = std::make_unique<RowSetModel>(dmxz_);
    // The model asks for the colour by row number, so the colours follow the results in dmxz_ and
    // need no column of their own.
    dmxzModel_->rowForeground = [this](int row) { return detailRowColour(row); };
    DBGridEh3 = new DataGrid(TabSheet3);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh3->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh3->setModel(dmxzModel_.get());
    showFields(*DBGridEh3, dmxz_);
    v->addWidget(DBGridEh3, 1);
    connect(BtnDmxz, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnDmxzClick);
    connect(BtnDmxzDc, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnDmxzDcClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnAddClick);
}

// Green marks the rows whose result is not the even one. An even row, or a row number outside the
// set, gives an empty QVariant, which leaves the text in its normal colour.
QVariant TFormYB_CheckLedger::detailRowColour(int row) const
{
    if (row < 0 || row >= dmxz_.count() || dmxz_.value(row, QStringLiteral("stmt_rslt")).toString() == nation::kResultEven)
        return {};
    return QColor(0, 255, 0);
}

int TFormYB_CheckLedger::currentDetail() const { return currentOf(DBGridEh3, dmxz_); }

void TFormYB_CheckLedger::setCurrentDetail(int row)
{
    if (row >= 0 && row < dmxz_.count())
        DBGridEh3->view()->setCurrentIndex(dmxzModel_->index(row, 0));
}

nation::DetailFilter TFormYB_CheckLedger::detailFilter() const
{
    nation::DetailFilter f;
    f.from = dmxzPeriod.from->date();
    f.to = dmxzPeriod.to->date();
    f.department = dmxzPeriod.departmentCode();
    f.includeCash = CheckBox1->isChecked();
    f.local = dmxzLocal->isChecked() ? 1 : dmxzForeign->isChecked() ? 2 : 0;
    f.excludedFlag = Edit_BS->text().trimmed();
    return f;
}

// Fetches the platform's details group by group and then evaluates them. Depending on the
// district, a group yields a result file, a centre list or the pages of a query; the last two are
// matched against the local settlements here. A group that brings nothing is skipped and the
// others still run.
void TFormYB_CheckLedger::BtnDmxzClick()
{
    TYB_NationService* svc = service();
    if (!svc)
        return;
    // One filter serves both for finding the groups and for the local matching, so that the two
    // cover the same period and department.
    const nation::DetailFilter f = detailFilter();
    const nation::DetailProcedure procedure = nation::DetailProcedureOf(dm_.Settings.YB_District);
    // In these two procedures the platform only lists its settlements and the comparison is made
    // here. In the others the file already carries a result for each row, and only its code is
    // turned into text.
    const bool matchHere =
        procedure == nation::DetailProcedure::CentreList || procedure == nation::DetailProcedure::Query;
    const bool admin = dm_.IsAdmin();
    QString error;
    QStringList refundFailures;
    dmxz_.RemoveFrom(0);
    dmxz_.MergeChangeLog();
    dmxzModel_->refresh();
    // Keeps the grid from repainting while rows are added. Both catch blocks fall through to the
    // line that switches it on again, so no return may be added in between.
    DBGridEh3->setUpdatesEnabled(false);
    try {
        // Held in an optional so that the wait cursor can be lifted for a message in the middle of
        // the loop. On an exception it ends with the try block, before the error box opens.
        std::optional<WaitCursor> busy(std::in_place);
        RowSet groups(dm_.MainConnection);
        nation::ReadDetailGroups(dm_, f, procedure, groups);
        // The centre's list has columns of its own. It is collected here over all groups and
        // copied into dmxz_ after the loop, where the matching expects it.
        RowSet centre(dm_.MainConnection);
        if (procedure == nation::DetailProcedure::CentreList)
            nation::SetupCentreListColumns(centre);
        // A grouping column that this procedure's groups do not have is read as empty text, so the
        // same calls can be written for each procedure.
        const auto group = [&](int r, const char* column) {
            return groups.columnIndex(QLatin1String(column)) < 0 ? QString()
                                                                 : groups.value(r, QLatin1String(column)).toString();
        };
        for (int r = 0; r < groups.count(); ++r) {
            if (procedure == nation::DetailProcedure::Query) {
                // 5262 is asked unless foreign is chosen, and 5267 unless local is chosen. "All"
                // therefore sends both, one after the other, and their rows land in the same set.
                QStringList numbers;
                if (!dmxzForeign->isChecked())
                    numbers << QStringLiteral("5262");
                if (!dmxzLocal->isChecked())
                    numbers << QStringLiteral("5267");
                for (const QString& infno : numbers) {
                    QJsonValue output;
                    if (svc->QueryDetailsPaged(this, group(r, "RegionCode"), group(r, "MedicalType"), infno, f.from,
                                               f.to, output))
                        JsonArrayToDataSet(output, dmxz_);
                }
                continue;
            }
            QString file;
            if (!svc->ReconcileDetails(this, group(r, "BMBM"), group(r, "RegionCode"), group(r, "PayDept"),
                                       group(r, "PayType"), f.from, f.to, dmxzForeign->isChecked(), file) ||
                file.isEmpty())
                continue;  // the service has told why
            if (!QFileInfo::exists(file)) {
                // The wait cursor is taken away for the message box and set up again after it,
                // since the remaining groups are still to come.
                busy.reset();
                ShowMessageInfo(this, QStringLiteral("调用接口下载到本地的文件(") + file + QStringLiteral(")不存在"));
                busy.emplace();
                continue;
            }
            if (procedure == nation::DetailProcedure::CentreList)
                nation::LoadTabFile(file, centre, false);
            else
                nation::LoadTabFile(file, dmxz_, true);
        }
        if (procedure == nation::DetailProcedure::CentreList)
            CopyDataSetRows(centre, dmxz_);
        if (matchHere) {
            // Repairing the settlement dates is part of the matching. The refund IDs are repaired
            // after it, because that step works on the rows as the matching has left them. Both
            // need the administrator right in addition to the tick.
            nation::MatchLocalSettlements(dm_, f, dmxz_, admin && CheckBox2->isChecked());
            if (admin && CheckBox3->isChecked())
                refundFailures = nation::RepairRefundSettlementIds(dm_, dmxz_).failed;
        } else {
            // The platform's file gives its results as codes, and the service supplies the text
            // for each. A code for which it sets no text ends up with an empty one, since text
            // starts empty in each call.
            nation::RewriteResults(dmxz_, [svc](const QString& code) {
                QString text;
                svc->StatementResultText(code, text);
                return text;
            });
        }
    } catch (const db::DbError& e) {
        // The error is only noted here. What dmxz_ holds by then is still shown below, and the box
        // comes after the grid has been switched on again.
        error = e.message();
    } catch (const std::runtime_error& e) {
        error = QString::fromStdString(e.what());
    }
    dmxz_.MergeChangeLog();
    dmxzModel_->refresh();
    showFields(*DBGridEh3, dmxz_);
    DBGridEh3->setUpdatesEnabled(true);
    setCurrentDetail(0);
    if (!error.isEmpty())
        ShowErrorBox(this, QStringLiteral("对账失败！"), error);
    // A refund ID that could not be repaired does not make the reconciliation fail, so these get a
    // box of their own besides a possible error.
    if (!refundFailures.isEmpty())
        MsgBox(this, QStringLiteral("以下退费结算ID未能修复（已记入系统日志）：\n") + refundFailures.join(u'\n'),
               QStringLiteral("提示："), mb::IconWarning);
}

void TFormYB_CheckLedger::BtnDmxzDcClick()
{
    ExcelExportOptions options;
    options.Title = QStringLiteral("医药机构费用结算对明细账");
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh3->view());
    ExportDataSetToExcel(this, *dmxzModel_, options);
}

// Enters the settlement of the current detail row into the local records, under the department
// chosen on this page. BackFillSettlement returns the text for each outcome; a key that is already
// taken is shown as a warning and the other outcomes as plain information.
void TFormYB_CheckLedger::BtnAddClick()
{
    nation::BackFill done;
    try {
        done = nation::BackFillSettlement(dm_, dmxz_, currentDetail(), dmxzPeriod.departmentCode());
    } catch (const db::DbError& e) {
        ShowErrorBox(this, QStringLiteral("补登失败！"), e.message());
        return;
    }
    if (done.outcome == nation::BackFillOutcome::KeyTaken)
        MsgBox(this, done.message, QStringLiteral("提示："), mb::IconWarning);
    else
        ShowMessageInfo(this, done.message);
}

// ---- Page 4 ----

void TFormYB_CheckLedger::buildPage4()
{
    TabSheet4 = new QWidget(PageControl1);
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->addTab(TabSheet4, QStringLiteral("医药机构费用结算申请"));
    auto* v = new QVBoxLayout(TabSheet4);
    auto* grid = new QGridLayout;
    jssqPeriod = periodRow(TabSheet4, grid, 0, "Jssq");
    jssqPeriod.department->setObjectName(QStringLiteral("DBLookupComboboxEh_BM4"));
    auto* where = new QHBoxLayout;
    dzzLocal4 = new QRadioButton(QStringLiteral("本地结算"), TabSheet4);
    dzzForeign4 = new QRadioButton(QStringLiteral("异地结算"), TabSheet4);
    dzzLocal4->setObjectName(QStringLiteral("dzzLocal4"));
    dzzForeign4->setObjectName(QStringLiteral("dzzForeign4"));
    dzzLocal4->setChecked(true);
    where->addWidget(dzzLocal4);
    where->addWidget(dzzForeign4);
    grid->addLayout(where, 1, 0, 1, 2);
    v->addLayout(grid);
    auto* bar = new QHBoxLayout;
    BtnJssqCx = button(TabSheet4, bar, QStringLiteral("查询"), "BtnJssqCx");
    BtnApply2 = button(TabSheet4, bar, QStringLiteral("本地结算申请"), "BtnApply2");
    BtnCancel2 = button(TabSheet4, bar, QStringLiteral("本地结算申请撤销"), "BtnCancel2");
    BtnApply3 = button(TabSheet4, bar, QStringLiteral("异地结算申请"), "BtnApply3");
    BtnSettleInfo3 = button(TabSheet4, bar, QStringLiteral("异地结算信息"), "BtnSettleInfo3");
    BtnJssqDc = button(TabSheet4, bar, QStringLiteral("导出"), "BtnJssqDc");
    // setChecked on the local button emits no clicked signal, so dzzLocal4Click has not run yet.
    // The two foreign buttons are disabled directly to agree with the initial choice.
    BtnApply3->setEnabled(false);
    BtnSettleInfo3->setEnabled(false);
    bar->addStretch(1);
    v->addLayout(bar);
    nation::SetupClearingTotalsColumns(jssq_);
    jssqModel_ = std::make_unique<RowSetModel>(jssq_);
    DBGridEh5 = new DataGrid(TabSheet4);
    DBGridEh5->setObjectName(QStringLiteral("DBGridEh5"));
    DBGridEh5->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh5->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh5->setModel(jssqModel_.get());
    showFields(*DBGridEh5, jssq_);
    v->addWidget(DBGridEh5, 1);
    auto* lower = new QTabWidget(TabSheet4);
    lower->setObjectName(QStringLiteral("PageControl3"));
    auto* records = new QWidget(lower);
    records->setObjectName(QStringLiteral("TabSheet5"));
    // By now applicationGrid finds the shared set open, because page 2 was built first; it only
    // adds a second model over the same rows.
    DBGridEh6 = applicationGrid(records, "DBGridEh6", QStringLiteral("双击 -> 撤销异地结算申请"));
    lower->addTab(records, QStringLiteral("结算申请记录"));
    v->addWidget(lower);
    connect(dzzLocal4, &QRadioButton::clicked, this, &TFormYB_CheckLedger::dzzLocal4Click);
    connect(dzzForeign4, &QRadioButton::clicked, this, &TFormYB_CheckLedger::dzzLocal4Click);
    connect(BtnJssqCx, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnJssqCxClick);
    connect(BtnApply2, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnApply2Click);
    connect(BtnCancel2, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnCancel2Click);
    connect(BtnApply3, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnApply3Click);
    connect(BtnSettleInfo3, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnSettleInfo3Click);
    connect(BtnJssqDc, &QPushButton::clicked, this, &TFormYB_CheckLedger::BtnJssqDcClick);
    connect(DBGridEh6->view(), &QTableView::doubleClicked, this, [this] { DBGridEh6DblClick(); });
}

// Serves both radio buttons. Local and foreign applications go through different platform calls,
// so only the buttons of the chosen kind can be pressed.
void TFormYB_CheckLedger::dzzLocal4Click()
{
    const bool local = dzzLocal4->isChecked();
    BtnApply2->setEnabled(local);
    BtnCancel2->setEnabled(local);
    BtnApply3->setEnabled(!local);
    BtnSettleInfo3->setEnabled(!local);
}

void TFormYB_CheckLedger::BtnJssqCxClick()
{
    // The applications are read first and report an error of their own. The totals follow in
    // either case, with their own error at the end.
    RefreshClearingApplications(jssqPeriod.departmentCode());
    nation::ClearingTotalsFilter f;
    f.from = jssqPeriod.from->date();
    f.to = jssqPeriod.to->date();
    f.department = jssqPeriod.departmentCode();
    f.includeCash = CheckBox1->isChecked();
    f.foreign = !dzzLocal4->isChecked();
    QString error;
    {
        WaitCursor busy;
        jssq_.RemoveFrom(0);
        jssq_.MergeChangeLog();
        DBGridEh5->setUpdatesEnabled(false);
        try {
            nation::ReadClearingTotals(dm_, f, lookups(), jssq_);
        } catch (const db::DbError& e) {
            error = e.message();
        }
        jssq_.MergeChangeLog();
        jssqModel_->refresh();
        showFields(*DBGridEh5, jssq_);
        DBGridEh5->setUpdatesEnabled(true);
    }
    if (jssq_.count() > 0)
        DBGridEh5->view()->setCurrentIndex(jssqModel_->index(0, 0));
    if (!error.isEmpty())
        ShowErrorBox(this, QStringLiteral("查询失败！"), error);
}

// Applies for the local settlements in the list, which a query must have filled. The call answers
// only yes or no and gives no number, so the month takes its place in the messages, and the stored
// row is later found by it.
void TFormYB_CheckLedger::BtnApply2Click()
{
    if (jssq_.count() == 0 || !AskYesNo(this, QStringLiteral("您确定要申请本地结算吗？")))
        return;
    TYB_NationService* svc = service();
    if (!svc)
        return;
    const QDate from = jssqPeriod.from->date(), to = jssqPeriod.to->date();
    bool applied;
    {
        WaitCursor busy;
        applied = svc->ApplySettlement(this, jssq_, from, to, [this](bool on) { DBGridEh5->setUpdatesEnabled(on); });
    }
    if (!applied)
        return;
    nation::Application a;
    // The month is that of the start date: a period from 2024-05-01 to 2024-05-31 gives 202405,
    // and the end date plays no part.
    a.clrYm = from.toString(QStringLiteral("yyyyMM"));
    // "全部" is no department: such a row is listed under every department.
    a.department = jssqPeriod.departmentCode() == kAll ? QString() : jssqPeriod.departmentCode();
    a.begin = from;
    a.end = to;
    a.isLocal = QStringLiteral("是");
    const bool kept = keepApplication(a, a.clrYm);
    RefreshClearingApplications(jssqPeriod.departmentCode());
    if (kept)
        ShowMessageInfo(this, QStringLiteral("申请成功！"));
}

void TFormYB_CheckLedger::BtnCancel2Click()
{
    if (jssq_.count() == 0 || !AskYesNo(this, QStringLiteral("您确定要撤销本地结算申请吗？")))
        return;
    TYB_NationService* svc = service();
    if (!svc)
        return;
    const QDate from = jssqPeriod.from->date(), to = jssqPeriod.to->date();
    bool cancelled;
    {
        WaitCursor busy;
        cancelled =
            svc->CancelSettlementApply(this, jssq_, from, to, [this](bool on) { DBGridEh5->setUpdatesEnabled(on); });
    }
    if (!cancelled)
        return;
    // Must be built exactly as BtnApply2Click builds clrYm, from the start date and in the same
    // format, or the stored applications would not be found.
    const QString month = from.toString(QStringLiteral("yyyyMM"));
    try {
        nation::CancelLocalApplicationsOfMonth(dm_, month);
    } catch (const db::DbError& e) {
        dm_.WriteSystemLog(QStringLiteral("医保本地结算申请已在平台撤销，本地记录未能更新：清算年月 %1，%2").arg(month, e.message()));
        MsgBox(this,
               QStringLiteral("医保平台已撤销本地结算申请（清算年月 %1），但本地申请记录未能更新（已记入系统日志）：\n%2")
                   .arg(month, e.message()),
               QStringLiteral("提示："), mb::IconWarning);
    }
    // Also reached when the local update failed, so that the list shows what is really stored.
    RefreshClearingApplications(jssqPeriod.departmentCode());
}

// Applies for the foreign settlements of one department. Unlike the local application, it refuses
// "%", so the stored row always names a department.
void TFormYB_CheckLedger::BtnApply3Click()
{
    const QString dept = jssqPeriod.departmentCode();
    if (dept == kAll) {
        ShowMessageInfo(this, QStringLiteral("请先选择[部门]!"));
        return;
    }
    if (jssq_.count() == 0 || !AskYesNo(this, QStringLiteral("您确定要申请异地结算吗？")))
        return;
    TYB_NationService* svc = service();
    if (!svc)
        return;
    const QDate from = jssqPeriod.from->date(), to = jssqPeriod.to->date();
    // The key is made before the call because it goes to the platform with the application and
    // then becomes the id of the local row. DBGridEh6DblClick uses that id to cancel, so the two
    // must be the same.
    const QString key = Numbering::NewTimeKey(0);
    QString month;
    {
        WaitCursor busy;
        if (!svc->ApplyMonthlySettlementXml(this, jssq_, key, from, to, month,
                                            [this](bool on) { DBGridEh5->setUpdatesEnabled(on); }))
            month.clear();
    }
    // month is filled by the call and cleared when the call fails. Only a value of six characters,
    // such as 202405, counts as an accepted application and is stored.
    if (month.size() != 6)
        return;
    nation::Application a;
    a.id = key;
    a.clrYm = month;
    a.department = dept;
    a.begin = from;
    a.end = to;
    a.isLocal = QStringLiteral("否");
    const bool kept = keepApplication(a, key);
    RefreshClearingApplications(dept);
    if (kept)
        ShowMessageInfo(this, QStringLiteral("申请成功！"));
}

// Cancels the foreign application of the row that was double-clicked. Rows marked 是 are local
// applications, which BtnCancel2Click cancels by month, and rows with status 2 are passed over as
// well.
void TFormYB_CheckLedger::DBGridEh6DblClick()
{
    const int row = currentOf(DBGridEh6, applications_);
    if (row < 0 || applications_.value(row, QStringLiteral("status")).toString() == QLatin1String("2") ||
        applications_.value(row, QStringLiteral("is_local")).toString() == QStringLiteral("是"))
        return;
    if (!AskYesNo(this, QStringLiteral("您确定要撤销异地结算申请吗？")))
        return;
    TYB_NationService* svc = service();
    if (!svc)
        return;
    const QString id = applications_.value(row, QStringLiteral("id")).toString();
    bool cancelled;
    {
        WaitCursor busy;
        cancelled = svc->CancelMonthlySettlementXml(this, id, applications_.value(row, QStringLiteral("clr_ym")).toString());
    }
    if (!cancelled)
        return;
    // id is passed twice because the key made by BtnApply3Click is also the number under which the
    // platform holds the application.
    cancelStored(id, id);
    RefreshClearingApplications(jssqPeriod.departmentCode());
    ShowMessageInfo(this, QStringLiteral("异地结算申请撤销成功!"));
}

void TFormYB_CheckLedger::BtnSettleInfo3Click()
{
    TYB_NationService* svc = service();
    if (!svc)
        return;
    QJsonValue output;
    bool answered;
    {
        WaitCursor busy;
        // The period is widened to whole days: 2024-05-01 to 2024-05-31 is asked as 2024-05-01
        // 00:00:00 to 2024-05-31 23:59:59. Without the times, settlements made during the last day
        // could be missed.
        answered = svc->QueryRemoteSettlements(
            this, QString(), jssqPeriod.from->date().toString(kDay) + QStringLiteral(" 00:00:00"),
            jssqPeriod.to->date().toString(kDay) + QStringLiteral(" 23:59:59"), QString(), 1, 10000, output);
    }
    if (!answered)
        return;
    QString text;
    // An answer without a result array gives an empty list instead of an error. toVariant is
    // needed because the ID may arrive as a JSON number, for which toString on the JSON value
    // itself returns an empty text.
    for (const QJsonValue& item : output.toObject().value(QStringLiteral("result")).toArray())
        text += item.toObject().value(QStringLiteral("setl_id")).toVariant().toString() + u'\r';
    ShowLongMessage(QStringLiteral("医保平台异地结算信息"), QStringLiteral("结算ID(setl_id)列表"), text);
}

void TFormYB_CheckLedger::BtnJssqDcClick()
{
    ExcelExportOptions options;
    options.Title = QStringLiteral("医药机构费用结算申请");
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh5->view());
    ExportDataSetToExcel(this, *jssqModel_, options);
}

// ---- The window ----

void TFormYB_CheckLedger::keyPressEvent(QKeyEvent* event)
{
    // Enter moves the focus to the next control when the helper takes the key. Other keys go on to
    // QDialog, so Esc still closes the window.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

// QDialog leads accept, reject and its close button through done(), so the cash option is
// remembered in each of these cases. The value is written before the base class closes the window.
void TFormYB_CheckLedger::done(int result)
{
    if (dm_.IniDefault)
        dm_.IniDefault->WriteBool(kSection, kIncludeCash, CheckBox1->isChecked());
    QDialog::done(result);
}

// FormDM is dereferenced when the window is opened, not when it is registered, so registration may
// run before the data module exists. The name must match the one by which callers ask the registry
// for this window.
void RegisterCheckLedgerWindow()
{
    WindowRegistry::Register(QStringLiteral("TYB_Nation.ShowCheckLedger"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_CheckLedger(owner, *FormDM);
    });
}
