/*
 * Builds the payroll window for one month at a time and drives that month from typing through
 * approval to its accrual and payment vouchers. ShowGZ loads a header row and its lines into two
 * RowSets, puts a fresh model over the lines and calls SetState, which opens just the buttons that
 * the header's flags allow. Edits, computing, pasting and clearing the shown month work on the
 * loaded lines and reach the database through Save, while approval and voucher steps work on the
 * database and then reload. ShowDBGrid has to read the payroll items before ShowGZ, because the
 * column list is made from them.
 */
#include "GZ_MainForm.h"

#include "GZ_HZBForm.h"
#include "GZ_XMForm.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"
#include "vouchers/VoucherRecord.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace payroll;

namespace {

const QString kHint = QStringLiteral("提示：");
// Settings section shared by the constructor, taxRule, miTQClick and closeEvent; changing it here
// cuts the window off from the options already stored.
const QString kSection = QStringLiteral("GZ");
// The value that stands for yes in flag columns. Header flags are compared with it and it is bound
// to QY_FLAG in queries, so other values, null included, count as no.
const QString T = QStringLiteral("T");
// Expense type given to lines added by hand or taken from the employee list. It is also the first
// choice in the FYLX pick list.
const QString kManagement = QStringLiteral("管理费用");

// Turns null into an empty string and trims the rest, so a flag or code that comes back padded
// with blanks still compares equal.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QAction* action(QToolBar* bar, const char* name, const QString& caption)
{
    QAction* a = bar->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog an auto-default button reacts to Enter, a key this window uses to move between
    // controls and cells.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* readOnlyBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

}  // namespace

// Builds the controls by hand, restores the stored options and loads the session's month. The
// signals of the year and month boxes are connected last, so filling the boxes here doesn't start
// a load of its own.
TFormGZ_Main::TFormGZ_Main(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormGZ_Main"), QStringLiteral("工资管理")), dm_(dm),
      header_(std::make_unique<RowSet>(dm.MainConnection)), lines_(std::make_unique<RowSet>(dm.MainConnection))
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbSave = action(ToolBar1, "tbSave", QStringLiteral("保存[&S]"));
    tbJS = action(ToolBar1, "tbJS", QStringLiteral("计算[&J]"));
    tbDC = action(ToolBar1, "tbDC", QStringLiteral("导出[&O]"));
    tbPrint = action(ToolBar1, "tbPrint", QStringLiteral("打印[&P]"));
    tbPrintFormat = action(ToolBar1, "tbPrintFormat", QStringLiteral("格式[&G]"));
    tbReport = action(ToolBar1, "tbReport", QStringLiteral("报表[&B]"));
    tbXM = action(ToolBar1, "tbXM", QStringLiteral("项目[&X]"));
    tbSL = action(ToolBar1, "tbSL", QStringLiteral("税率[&L]"));
    tbExit = action(ToolBar1, "tbExit", QStringLiteral("退出[&E]"));
    // The payroll summary window is not built yet.
    tbReport->setEnabled(WindowRegistry::Has(QStringLiteral("TFormGZ_HZB")));

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* p = new QHBoxLayout(panel);
    p->addWidget(new QLabel(QStringLiteral("年度："), panel));
    Edit1 = new QLineEdit(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(4);
    Edit1->setFixedWidth(60);
    p->addWidget(Edit1);
    p->addWidget(new QLabel(QStringLiteral("月份："), panel));
    Edit2 = new QSpinBox(panel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setRange(1, 12);
    Edit2->setWrapping(false);
    p->addWidget(Edit2);
    // Navigator buttons as a table of caption, tooltip and action. The actions look up the grid
    // and lines when clicked, which is why they may name DBGridEh1 before it is created further
    // down.
    const struct {
        const char* text;
        const char* hint;
        std::function<void()> act;
    } nav[] = {{"|<", "首行", [this] { goToRow(0); }},
               {"<", "上行", [this] { goToRow(DBGridEh1->view()->currentIndex().row() - 1); }},
               {">", "下行", [this] { goToRow(DBGridEh1->view()->currentIndex().row() + 1); }},
               {">|", "尾行", [this] { goToRow(lines_->count() - 1); }},
               {"+", "插入", [this] { InsertLine(); }},
               {"-", "删除", [this] { DeleteLine(); }}};
    for (const auto& n : nav) {
        auto* b = new QPushButton(QString::fromUtf8(n.text), panel);
        b->setObjectName(QStringLiteral("DBNavigator1_") + QString::fromUtf8(n.hint));
        b->setToolTip(QString::fromUtf8(n.hint));
        b->setFixedWidth(32);
        b->setAutoDefault(false);
        // A click must not take the focus from the grid, or the user would have to go back to it
        // before typing on.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, n.act);
        p->addWidget(b);
    }
    CheckBox1 = new QCheckBox(QStringLiteral("显示增强功能"), panel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    p->addWidget(CheckBox1);
    p->addStretch(1);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // Remembers the grid's normal ways of starting an edit. SetState takes them away for an
    // approved month and needs this value to give them back for an open one.
    editTriggers_ = int(DBGridEh1->view()->editTriggers());
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridEh1->view()->installEventFilter(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    miCopy = item("miCopy", QStringLiteral("复制数据(&C)"));
    miPaste = item("miPaste", QStringLiteral("粘贴数据(&P)"));
    // Stays off until miCopyClick has remembered a month to paste from.
    miPaste->setEnabled(false);
    PopupMenu1->addSeparator();
    miQC1 = item("miQC1", QStringLiteral("清除本月数据(&B)"));
    miQC2 = item("miQC2", QStringLiteral("清除本月所有数据(&S)"));
    miQC3 = item("miQC3", QStringLiteral("清除所有未审核数据(&A)"));
    PopupMenu1->addSeparator();
    miTQ = item("miTQ", QStringLiteral("从[基础资料->员工资料]中提取员工(&T)"));

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* bottom = new QHBoxLayout(Panel2);
    auto group = [&](const char* name, const QString& title) {
        auto* g = new QGroupBox(title, Panel2);
        g->setObjectName(QLatin1String(name));
        bottom->addWidget(g);
        return g;
    };
    QGroupBox* g1 = group("GroupBox1", QStringLiteral("审核工资"));
    auto* l1 = new QVBoxLayout(g1);
    btOK = button(g1, "btOK", QStringLiteral("审核通过(&T)"));
    btNotOK = button(g1, "btNotOK", QStringLiteral("取消审核(&Q)"));
    l1->addWidget(btOK);
    l1->addWidget(btNotOK);
    QGroupBox* g2 = group("GroupBox2", QStringLiteral("计提工资"));
    auto* l2 = new QVBoxLayout(g2);
    btJT = button(g2, "btJT", QStringLiteral("生成计提工资凭证"));
    btNotJT = button(g2, "btNotJT", QStringLiteral("删除计提工资凭证"));
    btDYJT = button(g2, "btDYJT", QStringLiteral("调阅计提工资凭证"));
    l2->addWidget(btJT);
    l2->addWidget(btNotJT);
    l2->addWidget(btDYJT);
    QGroupBox* g3 = group("GroupBox3", QStringLiteral("支付工资"));
    auto* l3 = new QGridLayout(g3);
    btZF = button(g3, "btZF", QStringLiteral("生成支付工资凭证"));
    btNotZF = button(g3, "btNotZF", QStringLiteral("删除支付工资凭证"));
    btDYZF = button(g3, "btDYZF", QStringLiteral("调阅支付工资凭证"));
    DBLookupComboboxEh_ZH = new QComboBox(g3);
    DBLookupComboboxEh_ZH->setObjectName(QStringLiteral("DBLookupComboboxEh_ZH"));
    DBLookupComboboxEh_ZH->setMaxVisibleItems(12);
    l3->addWidget(new QLabel(QStringLiteral("支付帐户："), g3), 0, 0);
    l3->addWidget(DBLookupComboboxEh_ZH, 0, 1);
    l3->addWidget(btZF, 1, 0);
    l3->addWidget(btNotZF, 1, 1);
    l3->addWidget(btDYZF, 2, 0);
    QGroupBox* g4 = group("GroupBox4", QStringLiteral("其它"));
    auto* l4 = new QGridLayout(g4);
    ZBR = readOnlyBox(g4, "ZBR");
    SHR = readOnlyBox(g4, "SHR");
    PZH_JT = readOnlyBox(g4, "PZH_JT");
    PZH_ZF = readOnlyBox(g4, "PZH_ZF");
    l4->addWidget(new QLabel(QStringLiteral("制表人："), g4), 0, 0);
    l4->addWidget(ZBR, 0, 1);
    l4->addWidget(new QLabel(QStringLiteral("审核人："), g4), 0, 2);
    l4->addWidget(SHR, 0, 3);
    l4->addWidget(new QLabel(QStringLiteral("计提工资凭证号："), g4), 1, 0);
    l4->addWidget(PZH_JT, 1, 1);
    l4->addWidget(new QLabel(QStringLiteral("支付工资凭证号："), g4), 1, 2);
    l4->addWidget(PZH_ZF, 1, 3);
    CheckBox2 = new QCheckBox(QStringLiteral("计提个人所得税"), g4);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    l4->addWidget(CheckBox2, 2, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addWidget(panel);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(Panel2);
    mnemonics()->addToolBar(ToolBar1);

    CheckBox1->setChecked(dm_.IniDefault->ReadBool(kSection, QStringLiteral("More"), false));
    CheckBox2->setChecked(dm_.IniDefault->ReadBool(kSection, QStringLiteral("SDS"), false));
    // The toggled signal is connected only after this, so the stored state has to be applied to
    // the panel by hand once.
    Panel2->setVisible(CheckBox1->isChecked());

    connect(CheckBox1, &QCheckBox::toggled, Panel2, &QWidget::setVisible);
    connect(tbSave, &QAction::triggered, this, [this] { Save(false); });
    connect(tbJS, &QAction::triggered, this, &TFormGZ_Main::tbJSClick);
    connect(tbDC, &QAction::triggered, this, &TFormGZ_Main::tbDCClick);
    connect(tbPrint, &QAction::triggered, this, &TFormGZ_Main::tbPrintClick);
    connect(tbPrintFormat, &QAction::triggered, this, &TFormGZ_Main::tbPrintFormatClick);
    connect(tbReport, &QAction::triggered, this, [this] {
        // One summary at a time: an open one is brought forward.
        for (QWidget* w : dm_.ChildWindows())
            if (qobject_cast<TFormGZ_HZB*>(w)) {
                w->show();
                dm_.ActivateChildTab(w);
                return;
            }
        // Require gets the caption and this window as well as the class name, and Create runs only
        // when it agrees. Create may still give null, so the result is tested before it is shown.
        if (WindowRegistry::Require(QStringLiteral("TFormGZ_HZB"), QStringLiteral("工资汇总表"), this))
            if (QWidget* w = WindowRegistry::Create(QStringLiteral("TFormGZ_HZB"), window())) {
                w->show();
                dm_.ActivateChildTab(w);
            }
    });
    connect(tbXM, &QAction::triggered, this, &TFormGZ_Main::tbXMClick);
    connect(tbSL, &QAction::triggered, this, &TFormGZ_Main::tbSLClick);
    connect(tbExit, &QAction::triggered, this, &QWidget::close);
    connect(miCopy, &QAction::triggered, this, &TFormGZ_Main::miCopyClick);
    connect(miPaste, &QAction::triggered, this, &TFormGZ_Main::miPasteClick);
    connect(miQC1, &QAction::triggered, this, &TFormGZ_Main::miQC1Click);
    connect(miQC2, &QAction::triggered, this, &TFormGZ_Main::miQC2Click);
    connect(miQC3, &QAction::triggered, this, &TFormGZ_Main::miQC3Click);
    connect(miTQ, &QAction::triggered, this, &TFormGZ_Main::miTQClick);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(at)); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(true); });
    connect(btNotOK, &QPushButton::clicked, this, [this] { btOKClick(false); });
    connect(btJT, &QPushButton::clicked, this, &TFormGZ_Main::btJTClick);
    connect(btNotJT, &QPushButton::clicked, this, &TFormGZ_Main::btNotJTClick);
    connect(btDYJT, &QPushButton::clicked, this, &TFormGZ_Main::btDYJTClick);
    connect(btZF, &QPushButton::clicked, this, &TFormGZ_Main::btZFClick);
    connect(btNotZF, &QPushButton::clicked, this, &TFormGZ_Main::btNotZFClick);
    connect(btDYZF, &QPushButton::clicked, this, &TFormGZ_Main::btDYZFClick);

    // Order matters from here on: ShowDBGrid reads the items and any refusal, then the boxes get
    // their values, and only then can ShowGZ build a sheet from both.
    fillAccounts();
    ShowDBGrid();
    // Falls back to the computer's date when the session has no valid one; request() uses the same
    // rule for the voucher date.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    Edit1->setText(QString::number(today.year()));
    Edit2->setValue(today.month());
    ShowGZ();
    connect(Edit2, &QSpinBox::valueChanged, this, &TFormGZ_Main::monthBoxChanged);
    // editingFinished also comes when the box merely loses the focus. Comparing with the year on
    // screen avoids reloading the sheet, and asking about unsaved edits, when nothing was changed.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        if (Edit1->text().trimmed() != shownYear_)
            monthBoxChanged();
    });
}

// Defined here, where RowSet is a complete type, as the unique_ptr members need in order to delete
// their sets.
TFormGZ_Main::~TFormGZ_Main() = default;

// yearText and monthText read the boxes, which may already differ from the sheet on screen. Use
// them only to choose what to load; code acting on the loaded month takes shownYearText and
// shownMonthText.
QString TFormGZ_Main::yearText() const { return Edit1->text().trimmed(); }
// The month has no leading zero: March is "3", not "03". This text is what the queries compare
// with YF.
QString TFormGZ_Main::monthText() const { return QString::number(Edit2->value()); }

// Judged from the loaded header, so it tells the state as of the last load. Without a header row
// the month counts as not approved.
bool TFormGZ_Main::approved() const { return header_->count() > 0 && text(header_->value(0, QStringLiteral("SH"))) == T; }

// Year and month come from the loaded header row, so they stay with the lines on screen while the
// user is typing in the boxes.
QString TFormGZ_Main::shownYearText() const { return headerText("ND"); }
QString TFormGZ_Main::shownMonthText() const { return headerText("YF"); }

void TFormGZ_Main::goToRow(int row)
{
    if (model_)
        DBGridEh1->view()->setCurrentIndex(model_->index(row, 0));
}

// Gives an empty string when no header is loaded, which lets callers compare flags and fill boxes
// without testing for a row first.
QString TFormGZ_Main::headerText(const char* column) const
{
    return header_->count() > 0 ? text(header_->value(0, QLatin1String(column))) : QString();
}

void TFormGZ_Main::tell(const QString& message) { MsgBox(this, message, kHint, mb::Ok); }
void TFormGZ_Main::warn(const QString& message) { MsgBox(this, message, kHint, mb::Ok | mb::IconWarning); }
bool TFormGZ_Main::ask(const QString& question)
{
    // No is the default button, so pressing Enter by reflex doesn't discard or delete anything.
    // Closing the box in another way than Yes counts as no.
    return MsgBox(this, question, kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

// Fills the payment account list with the cash and bank accounts and the accounts under them. The
// combo box and accounts_ are filled in step and must keep the same order, because btZFClick uses
// the combo's index to pick from accounts_.
void TFormGZ_Main::fillAccounts()
{
    accounts_.clear();
    DBLookupComboboxEh_ZH->clear();
    for (const QString& role : {QStringLiteral("现金"), QStringLiteral("银行存款")}) {
        const QString code = GetAccountCodeByName(dm_.MainConnection, role).trimmed();
        // With an empty code the query below would look for IDs beginning with a comma instead of
        // a real account's children, so a role without an account is passed over.
        if (code.isEmpty())
            continue;
        db::Query q(dm_.MainConnection, QStringLiteral("select ID, BM, QC, MC, CC from BM_KM where QY_FLAG=:t and "
                                                       "(ID=:id or ID like :under) order by ID"));
        // Children are recognised by an ID that begins with the parent's ID and a comma. The comma
        // keeps out an unrelated ID that merely starts with the same characters.
        q.bind(QStringLiteral("t"), T).bind(QStringLiteral("id"), code).bind(QStringLiteral("under"), code + QStringLiteral(",%")).exec();
        while (q.next()) {
            accounts_ << PaymentAccount{text(q.value(0)), text(q.value(1)), text(q.value(2))};
            // Indents by two blanks per unit of CC, so a CC of 2 puts four blanks before the name.
            // The account's BM is stored as item data, and SetState finds the paying account by
            // it.
            DBLookupComboboxEh_ZH->addItem(QString(q.value(4).toInt() * 2, u' ') + text(q.value(3)) + QStringLiteral("  ") +
                                               text(q.value(1)),
                                           text(q.value(1)));
        }
    }
    DBLookupComboboxEh_ZH->setCurrentIndex(-1);
}

// Reads the payroll items and the reason, if any, why they can't be used; the grid itself is not
// touched. The result waits in latestItems_ until ShowGZ succeeds and moves it to items_.
void TFormGZ_Main::ShowDBGrid()
{
    // The sheet shown keeps the items it was built over until the next load takes these.
    latestItems_ = LoadItems(dm_.MainConnection, &itemsRefusal_);
}

// Gathers the brackets, the tax switch and the threshold anew for each computation, so a changed
// rate counts from the next 计算. The switch is taken from the check box as it stands, not from the
// stored option, which is written only on closing.
payroll::TaxRule TFormGZ_Main::taxRule() const
{
    TaxRule rule;
    rule.brackets = LoadBrackets(dm_.MainConnection);
    rule.withTax = CheckBox2->isChecked();
    // The threshold is 3500 unless the settings hold another value, and it goes through ToCents
    // before it enters the rule.
    rule.threshold = vouchers::ToCents(dm_.IniDefault->ReadFloat(kSection, QStringLiteral("Threshold"), 3500));
    return rule;
}

// To be called after code changes the lines directly, since the model and footer are told of such
// changes here. The footer under MC carries the line count, so adding or removing a line needs
// this too.
void TFormGZ_Main::refreshGrid()
{
    if (model_)
        model_->refresh();
    DBGridEh1->refreshFooter();
    for (GridColumn& g : DBGridEh1->columns())
        if (g.field.compare(QStringLiteral("MC"), Qt::CaseInsensitive) == 0)
            g.footer = QStringLiteral("合计(记录:%1)").arg(lines_->count());
    DBGridEh1->applyColumns();
}

// Loads the month named in the boxes and rebuilds the grid over it. It returns false, with the
// previous sheet and its edits still in place, when the user keeps unsaved edits, the year is
// empty or the items were refused. With askFirst false, pending edits are dropped without a
// question.
bool TFormGZ_Main::ShowGZ(bool askFirst)
{
    if (askFirst && pendingEdits() &&
        !ask(QStringLiteral("本月工资数据没有保存，您确信要放弃修改吗?")))
        return false;
    const QString year = yearText(), month = monthText();
    if (year.isEmpty()) {
        warn(QStringLiteral("请输入年度！"));
        return false;
    }
    if (!itemsRefusal_.isEmpty()) {
        // The sheet shown (if any) stays over the items it was built from; none: nothing to act on.
        if (!model_)
            for (QPushButton* b : {btOK, btNotOK, btJT, btNotJT, btDYJT, btZF, btNotZF, btDYZF})
                b->setEnabled(false);
        warn(itemsRefusal_);
        return false;
    }
    // Both sets are opened in local variables first. If a query throws, the members still hold the
    // old month and the grid goes on showing it.
    auto header = std::make_unique<RowSet>(dm_.MainConnection);
    header->Open(QStringLiteral("select * from GZ_ZB where ND=:nd and YF=:yf"),
                 {{QStringLiteral("nd"), year}, {QStringLiteral("yf"), month}}, db::Name("GZ_ZB"));
    // A month with no stored header gets one in memory, already carrying its year, month and
    // preparer. pendingEdits leaves such a row out, so merely looking through empty months raises
    // no question.
    if (header->count() == 0)
        StartHeader(*header, year, month, dm_.OperatorName);
    // The select list depends on the items, so lines_ and items_ must change together; computing,
    // clearing and pasting take their columns from items_ and expect them in lines_.
    const QStringList columns = SheetColumns(latestItems_);
    auto lines = std::make_unique<RowSet>(dm_.MainConnection);
    lines->Open(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                    QStringLiteral(" from GZ_MX where ND=:nd and YF=:yf order by BM"),
                {{QStringLiteral("nd"), year}, {QStringLiteral("yf"), month}}, db::Name("GZ_MX"));
    // Swapping keeps the old sets alive in the locals until the function returns. The old model
    // still refers to the old lines until the grid has the new model and it is deleted below.
    header_.swap(header);
    lines_.swap(lines);
    items_ = latestItems_;
    shownYear_ = year;
    shownMonth_ = Edit2->value();

    RowSetModel* old = model_;
    model_ = new RowSetModel(*lines_, this);
    // An approved month's lines are read-only from every view of the grid (the frozen code and
    // name too).
    model_->beforeEdit = [this](int, int, const QVariant&) { return !approved(); };
    DBGridEh1->setModel(model_);
    delete old;
    // Titles: code, name and the items typed (blue), the totals computed.
    QHash<QString, QString> titles{{QStringLiteral("BM"), QStringLiteral("员工编码")},
                                   {QStringLiteral("MC"), QStringLiteral("员工姓名")},
                                   {QStringLiteral("YFXMHJ"), QStringLiteral("应发项目|合计")},
                                   {QStringLiteral("SDS"), QStringLiteral("扣除项目|个所税")},
                                   {QStringLiteral("KCXMHJ"), QStringLiteral("扣除项目|合计")},
                                   {QStringLiteral("SFGZ"), QStringLiteral("实发工资")},
                                   {QStringLiteral("FYLX"), QStringLiteral("费用类型")},
                                   {QStringLiteral("ND"), QStringLiteral("年度")},
                                   {QStringLiteral("YF"), QStringLiteral("月份")}};
    // Look-ups further down use the upper-case field name, so the names in these sets, in the
    // titles and in the items' columns have to be upper case to match.
    QSet<QString> input{QStringLiteral("BM"), QStringLiteral("MC")}, hidden{QStringLiteral("ND"), QStringLiteral("YF"),
                                                                          QStringLiteral("NB")};
    for (const Item& i : items_) {
        titles.insert(i.column, (i.deduction ? QStringLiteral("扣除项目|") : QStringLiteral("应发项目|")) + i.name);
        input << i.column;
        if (!i.shown)
            hidden << i.column;
    }
    // Columns that are summed get two decimals and a sum in the footer. miQC1Click takes the same
    // list as the amounts to clear.
    const QStringList sums = SumColumns(items_);
    for (GridColumn& g : DBGridEh1->columns()) {
        const QString f = g.field.toUpper();
        g.title = titles.value(f, g.field);
        g.visible = !hidden.contains(f);
        g.width = f == QStringLiteral("MC") ? 90 : f == QStringLiteral("FYLX") ? 70 : 60;
        g.titleColor = input.contains(f) ? QColor(Qt::blue) : QColor();
        if (sums.contains(f)) {
            g.decimals = 2;
            g.footer = QStringLiteral("sum");
        }
        if (f == QStringLiteral("FYLX"))
            g.pickList = {kManagement, QStringLiteral("营业费用")};
    }
    // The captions are stored in the line set as well, because the export reads the set's fields
    // and not the grid's columns.
    for (int i = 0; i < lines_->columns().size(); ++i) {
        RowSet::Column::Display d = lines_->columns()[i].display;
        d.caption = titles.value(lines_->columns()[i].name.toUpper(), lines_->columns()[i].name);
        lines_->SetDisplay(i, d);
    }
    DBGridEh1->setFrozenColumns(2);
    // The frozen code and name are a view of their own: the same keys there.
    if (auto* frozen = DBGridEh1->findChild<QTableView*>(QStringLiteral("GridFrozen")))
        frozen->installEventFilter(this);
    refreshGrid();
    DBGridEh1->setFooterVisible(true);
    // Comes after the swap, since the buttons and boxes are set from the header just loaded.
    SetState();
    return true;
}

// True when the lines have changes not yet saved, or when a header that came from the database was
// changed. Edits still open in a cell are not seen, so closeEvent commits the grid before asking.
bool TFormGZ_Main::pendingEdits() const
{
    // A new month's header alone is no edit of the user's.
    return lines_->HasPendingUpdates() ||
           (header_->HasPendingUpdates() && header_->count() > 0 && header_->state(0) != RowSet::State::Inserted);
}

// Reads the month on screen again, which is how approval, voucher and clearing steps show what
// they changed in the database. Pending edits must be settled by the caller, as a successful load
// replaces both sets.
bool TFormGZ_Main::reloadShown()
{
    // An unfinished edit of the boxes gives way to the month on screen.
    {
        // Without the blockers, setting the month box would start monthBoxChanged and load the
        // sheet once more in the middle of this one.
        const QSignalBlocker month(Edit2), year(Edit1);
        Edit1->setText(shownYear_);
        Edit2->setValue(shownMonth_);
    }
    return ShowGZ();
}

// When the load is refused, the boxes go back to the month still on screen. Only Edit2 needs
// blocking, because setting a line edit's text from code doesn't emit editingFinished.
void TFormGZ_Main::monthBoxChanged()
{
    if (!ShowGZ(true)) {
        const QSignalBlocker block(Edit2);
        Edit2->setValue(shownMonth_);
        Edit1->setText(shownYear_);
    }
}

// Turns the header's flags into the allowed steps, in the order approve, accrue, pay. The steps
// are undone in reverse: with SH, JT and ZF all set, the accrual can be viewed but not deleted
// until the payment voucher is gone and ZF with it.
void TFormGZ_Main::SetState()
{
    for (QPushButton* b : {btOK, btNotOK, btJT, btNotJT, btDYJT, btZF, btNotZF, btDYZF})
        b->setEnabled(false);
    DBLookupComboboxEh_ZH->setEnabled(true);
    DBLookupComboboxEh_ZH->setCurrentIndex(-1);
    const bool sh = headerText("SH") == T, jt = headerText("JT") == T, zf = headerText("ZF") == T;
    if (!sh)
        btOK->setEnabled(true);
    else if (!jt) {
        btNotOK->setEnabled(true);
        btJT->setEnabled(true);
    } else if (!zf) {
        btDYJT->setEnabled(true);
        btNotJT->setEnabled(true);
        btZF->setEnabled(true);
    } else {
        btDYJT->setEnabled(true);
        btNotZF->setEnabled(true);
        btDYZF->setEnabled(true);
        DBLookupComboboxEh_ZH->setEnabled(false);
        // A paid month shows the account its voucher was paid from. If that account is not in the
        // list, findData gives -1 and the box stays blank.
        DBLookupComboboxEh_ZH->setCurrentIndex(
            DBLookupComboboxEh_ZH->findData(PaidFromAccount(dm_.MainConnection, headerText("PZH_ZF"))));
    }
    const auto triggers = sh ? QAbstractItemView::NoEditTriggers : QAbstractItemView::EditTriggers(editTriggers_);
    DBGridEh1->view()->setEditTriggers(triggers);
    // The frozen columns are a separate view with edit triggers of their own, so locking the main
    // view alone would leave code and name open to editing.
    if (auto* frozen = DBGridEh1->findChild<QTableView*>(QStringLiteral("GridFrozen")))
        frozen->setEditTriggers(triggers);
    ZBR->setText(headerText("ZBR"));
    SHR->setText(headerText("SHR"));
    PZH_JT->setText(headerText("PZH_JT"));
    PZH_ZF->setText(headerText("PZH_ZF"));
}

void TFormGZ_Main::InsertLine()
{
    if (!model_ || approved())
        return;
    // The open editor's text must reach its own row before a new row is added and the current cell
    // moves.
    DBGridEh1->commitEdit();
    const int row = lines_->Append();
    // The new line takes its month from the loaded header, not from the boxes, so it belongs to
    // the sheet it appears in.
    lines_->setValue(row, QStringLiteral("ND"), shownYearText());
    lines_->setValue(row, QStringLiteral("YF"), shownMonthText());
    lines_->setValue(row, QStringLiteral("FYLX"), kManagement);
    refreshGrid();
    // columnOf can give -1 when the grid has no such column; max then starts at the first one.
    DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, DBGridEh1->columnOf(QStringLiteral("BM")))));
}

void TFormGZ_Main::DeleteLine()
{
    if (!model_ || approved())
        return;
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    if (!at.isValid())
        return;
    lines_->Remove(at.row());
    refreshGrid();
}

// Handles keys for the main grid view and its frozen part, and returns true for those it uses so
// that the view doesn't act on them again. Other keys and other objects go on to the base class.
bool TFormGZ_Main::eventFilter(QObject* watched, QEvent* event)
{
    const bool grid = watched == DBGridEh1->view() || (watched && watched->objectName() == QLatin1String("GridFrozen") &&
                                                        DBGridEh1->isAncestorOf(qobject_cast<QWidget*>(watched)));
    if (grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter takes an open editor's text (its key climbs here too) and moves to the next cell.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            DBGridEh1->commitEdit();
            DBGridEh1->moveToNextCell();
            return true;
        }
        // The menu key opens the pop-up menu at the current cell on every platform.
        if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && (key->modifiers() & Qt::ShiftModifier))) {
            QTableView* view = DBGridEh1->view();
            // With no current cell the rectangle is invalid, and the menu opens at the top left
            // corner of the grid.
            const QRect cell = view->visualRect(view->currentIndex());
            PopupMenu1->popup(view->viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(0, 0)));
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            InsertLine();
            return true;
        }
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            DeleteLine();
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TFormGZ_Main::keyPressEvent(QKeyEvent* event)
{
    // Enter moves to the next control, and in the grid to the next cell.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TChildForm::keyPressEvent(event);
}

void TFormGZ_Main::tbJSClick()
{
    // A value still being typed has to be in the lines before they are computed, or the totals
    // would be based on the old one.
    DBGridEh1->commitEdit();
    if (approved()) {
        warn(QStringLiteral("本月工资数据已审核，不能重新计算！"));
        return;
    }
    {
        WaitCursor busy;
        // Works on the loaded lines with the items they were loaded with, not with newer ones
        // waiting in latestItems_. The results still have to be saved.
        ComputeSheet(*lines_, items_, taxRule());
    }
    refreshGrid();
}

// Checks the lines, writes header and lines together through SaveMonth and tells whether that
// worked. The silent flag drops only the success message; refusals and failures are still shown,
// as approval relies on this to explain why it stopped.
bool TFormGZ_Main::Save(bool silent)
{
    DBGridEh1->commitEdit();
    if (!model_)
        return false;
    if (approved()) {
        warn(QStringLiteral("本月工资数据已审核，不能保存！"));
        return false;
    }
    // Stops at the first line without code or name and puts the cursor on it. Nothing has been
    // written at that point.
    for (int r = 0; r < lines_->count(); ++r) {
        QString label;
        if (text(lines_->value(r, QStringLiteral("BM"))).isEmpty())
            label = QStringLiteral("编码");
        if (text(lines_->value(r, QStringLiteral("MC"))).isEmpty())
            label = QStringLiteral("姓名");
        if (!label.isEmpty()) {
            DBGridEh1->view()->setCurrentIndex(model_->index(r, std::max(0, DBGridEh1->columnOf(QStringLiteral("BM")))));
            warn(QStringLiteral("当前行[") + label + QStringLiteral("]还没有填呢！"));
            return false;
        }
    }
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    const Outcome out = SaveMonth(dm_.MainConnection, *header_, *lines_);
    refreshGrid();
    // Puts the cursor back where it was, but no lower than the last line: from row 5 of a sheet
    // that now has five lines it goes to row 4.
    if (at.isValid())
        DBGridEh1->view()->setCurrentIndex(model_->index(std::min(at.row(), lines_->count() - 1), at.column()));
    if (!out.ok) {
        // The message about a changed state is complete in itself and is shown alone; other
        // failures appear as the reason under a general heading.
        if (out.message == StateChangedText())
            warn(out.message);
        else
            MsgBoxWithReason(this, QStringLiteral("保存失败！"), out.message, kHint, mb::Ok | mb::IconWarning);
        return false;
    }
    if (!silent)
        tell(QStringLiteral("保存成功！"));
    return true;
}

// Approving first saves the sheet, because ApproveMonth is given only the connection and the month
// and so can't see edits held in memory. Cancelling an approval needs no save, since an approved
// sheet can't be edited.
void TFormGZ_Main::btOKClick(bool approve)
{
    // The month on screen (the one saved), whatever the boxes hold meanwhile.
    if (!model_ || (approve && !Save(true)))
        return;
    const QString year = shownYearText(), month = shownMonthText();
    const Outcome out = approve ? ApproveMonth(dm_.MainConnection, year, month, dm_.OperatorName)
                                : UnapproveMonth(dm_.MainConnection, year, month, dm_.OperatorName);
    if (!out.ok) {
        warn(out.message);
        return;
    }
    reloadShown();
    tell((approve ? QStringLiteral("审核通过") : QStringLiteral("取消审核")) + QStringLiteral("成功！"));
}

// Remembers only which month to copy, not its lines. A later paste reads that month from the
// database, so it brings what was saved by then and not edits still on screen.
void TFormGZ_Main::miCopyClick()
{
    if (!model_)
        return;
    copiedYear_ = shownYearText();
    copiedMonth_ = shownMonthText();
    miPaste->setEnabled(true);
}

void TFormGZ_Main::miPasteClick()
{
    if (!model_ || copiedYear_.isEmpty())
        return;
    if (lines_->count() > 0 && !ask(QStringLiteral("本月数据已存在，您确信要粘贴吗?")))
        return;
    if (approved())
        return;
    {
        WaitCursor busy;
        QStringList columns;
        // Year, month and line number belong to the source month and are left out; the target's
        // year and month are set instead. The remaining names serve both as select list and as
        // target fields, so value i goes to columns[i].
        for (const QString& c : SheetColumns(items_))
            if (c != QStringLiteral("ND") && c != QStringLiteral("YF") && c != QStringLiteral("NB"))
                columns << c;
        db::Query q(dm_.MainConnection, QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                                            QStringLiteral(" from GZ_MX where ND=:nd and YF=:yf"));
        q.bind(QStringLiteral("nd"), copiedYear_).bind(QStringLiteral("yf"), copiedMonth_).exec();
        while (q.next()) {
            // Pasted lines are added after those already on the sheet, which stay as they are.
            const int row = lines_->Append();
            lines_->setValue(row, QStringLiteral("ND"), shownYearText());
            lines_->setValue(row, QStringLiteral("YF"), shownMonthText());
            for (int i = 0; i < columns.size(); ++i)
                lines_->setValue(row, columns[i], q.value(i));
        }
    }
    refreshGrid();
    if (lines_->count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
}

void TFormGZ_Main::miQC1Click()
{
    if (approved()) {
        warn(QStringLiteral("本月工资数据已审核，不能清除！"));
        return;
    }
    if (!ask(QStringLiteral("您确信要清除本月工资数据吗?")))
        return;
    {
        WaitCursor busy;
        const QStringList amounts = SumColumns(items_);
        // Sets the amounts to null instead of zero and keeps the lines with their code, name and
        // expense type. The change is only in memory until it is saved.
        for (int r = 0; r < lines_->count(); ++r)
            for (const QString& c : amounts)
                lines_->setValue(r, c, QVariant(QMetaType(QMetaType::Double)));
    }
    refreshGrid();
}

void TFormGZ_Main::miQC2Click()
{
    if (approved()) {
        warn(QStringLiteral("本月工资数据已审核，不能清除！"));
        return;
    }
    if (!ask(QStringLiteral("您确信要清除本月所有数据吗?")))
        return;
    // Takes out the lines but keeps the header. Like other edits this waits for Save, and
    // reloading the month brings the stored lines back.
    lines_->RemoveFrom(0);
    refreshGrid();
}

// Unlike the two other clearing commands this one works on the database at once and reaches beyond
// the month on screen, so saving plays no part in it.
void TFormGZ_Main::miQC3Click()
{
    if (!ask(QStringLiteral("清除所有未审核数据后将不能再恢复，您确信要继续吗?")))
        return;
    QString failure;
    try {
        ClearUnapproved(dm_.MainConnection);
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("清除失败！"), failure, kHint, mb::Ok | mb::IconWarning);
        return;
    }
    // The shown month may be among those cleared, so it is read again; edits pending on screen are
    // dropped with it.
    reloadShown();
}

void TFormGZ_Main::miTQClick()
{
    if (!model_ || approved())
        return;
    {
        WaitCursor busy;
        const QString excluded = dm_.IniDefault->ReadString(kSection, QStringLiteral("ExcludedLogin"), QStringLiteral("sa"));
        // coalesce is needed for employees whose DLMC is null: in SQL a comparison of null with <>
        // is neither true nor false, and the where clause would leave them out.
        db::Query q(dm_.MainConnection, QStringLiteral("select BM, MC from BM_YG where QY_FLAG=:t and "
                                                       "coalesce(DLMC,:e)<>:sa order by BM"));
        q.bind(QStringLiteral("t"), T).bind(QStringLiteral("e"), QStringLiteral("")).bind(QStringLiteral("sa"), excluded).exec();
        while (q.next()) {
            // Lines are added without amounts, with the default expense type, and become part of
            // the month when it is saved.
            const int row = lines_->Append();
            lines_->setValue(row, QStringLiteral("ND"), shownYearText());
            lines_->setValue(row, QStringLiteral("YF"), shownMonthText());
            lines_->setValue(row, QStringLiteral("BM"), q.value(0));
            lines_->setValue(row, QStringLiteral("MC"), q.value(1));
            lines_->setValue(row, QStringLiteral("FYLX"), kManagement);
        }
    }
    refreshGrid();
}

void TFormGZ_Main::tbPrintClick()
{
    if (!model_)
        return;
    DBGridEh1->commitEdit();
    // The columns are taken from the grid, so the template and the data set are built from the
    // same list and fit each other.
    const QList<TablePrintColumn> columns = TablePrintColumns(*DBGridEh1);
    TablePrintOptions options;
    options.Title = dm_.Settings.DWMC + QStringLiteral("《工资花名册》");
    options.PaperSize = 9;
    options.Orientation = 1;
    report::ReportData data;
    data.datasets.insert(QStringLiteral("DATA"), TablePrintDataset(*model_, columns));
    const QString title = options.Title, year = shownYearText(), month = shownMonthText();
    // Captures copies, since the function is kept in data and called while the report runs. Names
    // other than these three give nullopt, meaning no value from here.
    data.variables = [title, year, month](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name.compare(QStringLiteral("title"), Qt::CaseInsensitive) == 0)
            return title;
        if (r.name == QStringLiteral("年度"))
            return year;
        if (r.name == QStringLiteral("月份"))
            return month;
        return std::nullopt;
    };
    // The message appears only when PrintWithFormat returns true. The format name GZ001 must stay
    // the same as in tbPrintFormatClick, or the user would be setting up a format this print
    // doesn't use.
    if (PrintWithFormat(dm_, PrintFormats::Family::Report, QStringLiteral("GZ001"), TablePrintTemplate(options, columns), data))
        tell(QStringLiteral("打印完成！"));
}

void TFormGZ_Main::tbDCClick()
{
    if (!model_)
        return;
    DBGridEh1->commitEdit();
    ExcelExportOptions options;
    options.Title = dm_.Settings.DWMC + QStringLiteral("工资花名册(") + shownYearText() + QStringLiteral("年") +
                    shownMonthText() + QStringLiteral("月)");
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    // Every field of the lines under its caption, hidden items and the month included; only our
    // line number stays out.
    QList<int> fields;
    // Collects field positions in the line set, not grid columns, so hiding a column in the grid
    // doesn't remove it from the export.
    for (int i = 0; i < lines_->columns().size(); ++i)
        if (lines_->columns()[i].name.compare(QStringLiteral("NB"), Qt::CaseInsensitive) != 0)
            fields << i;
    options.Columns = fields;
    ExportDataSetToExcel(this, *model_, options);
}

void TFormGZ_Main::tbPrintFormatClick() { OpenPrintFormatSetup(dm_, QStringLiteral("BB"), QStringLiteral("GZ001")); }

void TFormGZ_Main::tbXMClick()
{
    {
        // The inner block destroys the dialog before the items are read again.
        TFormGZ_XM dialog(window(), dm_);
        dialog.exec();
    }
    // The items are always read again; the sheet is rebuilt over them unless that would drop
    // pending edits the user keeps (then the next load takes them). Unchanged items with pending
    // edits leave the sheet as it is.
    ShowDBGrid();
    // A refusal counts as a change, so that the reload gets as far as ShowGZ, which reports it.
    // With no pending edits the sheet is reloaded in any case; with pending edits and unchanged
    // items the user isn't even asked.
    const bool changed = latestItems_ != items_ || !itemsRefusal_.isEmpty();
    if (pendingEdits() && (!changed || !ask(QStringLiteral("本月工资数据没有保存，您确信要放弃修改吗?"))))
        return;
    reloadShown();
}

// Nothing is reloaded afterwards. Lines already computed keep their tax until 计算 is pressed again.
void TFormGZ_Main::tbSLClick()
{
    TFormGZ_SL dialog(window(), dm_);
    dialog.exec();
}

// Names the month, the voucher date and the operator for both kinds of voucher. The month is the
// loaded one, even if the boxes have been changed since.
payroll::VoucherRequest TFormGZ_Main::request() const
{
    return {shownYearText(), shownMonthText(), dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate(), dm_.OperatorCode,
            dm_.OperatorName};
}

// The voucher is made from the connection and the request alone. The reload afterwards brings in
// the new voucher number and flags, which open the next buttons.
void TFormGZ_Main::btJTClick()
{
    const VoucherOutcome out = MakeAccrual(dm_.MainConnection, request());
    if (!out.ok) {
        warn(out.message);
        return;
    }
    reloadShown();
    tell(QStringLiteral("生成计提工资凭证成功！"));
}

void TFormGZ_Main::btZFClick()
{
    const int i = DBLookupComboboxEh_ZH->currentIndex();
    // -1 means nothing is selected, which is how SetState leaves the box for a month not yet paid.
    // The upper bound protects the access to accounts_ below.
    if (i < 0 || i >= accounts_.size()) {
        warn(QStringLiteral("还没有选择[支付帐户]呢！"));
        DBLookupComboboxEh_ZH->setFocus();
        return;
    }
    const VoucherOutcome out = MakePayment(dm_.MainConnection, request(), accounts_[i]);
    if (!out.ok) {
        warn(out.message);
        return;
    }
    reloadShown();
    tell(QStringLiteral("生成支付工资凭证成功！"));
}

void TFormGZ_Main::btNotJTClick()
{
    // The reasons against deletion are checked before the question, so the user isn't asked to
    // confirm something that can't be done. DeleteAccrual still reports an outcome of its own,
    // which has to be checked as well.
    const QString refusal = AccrualDeletionRefusal(dm_.MainConnection, shownYearText(), shownMonthText());
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    if (!ask(QStringLiteral("您确信要删除该计提工资凭证吗?")))
        return;
    const Outcome out = DeleteAccrual(dm_.MainConnection, shownYearText(), shownMonthText());
    if (!out.ok) {
        warn(out.message);
        return;
    }
    reloadShown();
    tell(QStringLiteral("删除计提工资凭证成功！"));
}

void TFormGZ_Main::btNotZFClick()
{
    // Same order as for the accrual: refusal, question, deletion, and a reload only after success,
    // since a failed deletion leaves the sheet as it is.
    const QString refusal = PaymentDeletionRefusal(dm_.MainConnection, shownYearText(), shownMonthText());
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    if (!ask(QStringLiteral("您确信要删除该支付工资凭证吗?")))
        return;
    const Outcome out = DeletePayment(dm_.MainConnection, shownYearText(), shownMonthText());
    if (!out.ok) {
        warn(out.message);
        return;
    }
    reloadShown();
    tell(QStringLiteral("删除支付工资凭证成功！"));
}

// Opens the voucher by the number in the loaded header. SetState enables the two viewing buttons
// only once the header's JT or ZF flag says there is a voucher.
void TFormGZ_Main::btDYJTClick() { WindowRegistry::OpenBillForm(QStringLiteral("JZPZ_ZB"), headerText("PZH_JT"), 0); }
void TFormGZ_Main::btDYZFClick() { WindowRegistry::OpenBillForm(QStringLiteral("JZPZ_ZB"), headerText("PZH_ZF"), 0); }

void TFormGZ_Main::closeEvent(QCloseEvent* event)
{
    // Brings a half-typed cell into the lines, so that it counts as a pending edit in the check
    // that follows.
    DBGridEh1->commitEdit();
    if (pendingEdits() &&
        MsgBox(this, QStringLiteral("数据没有保存，您确信要退出吗"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        // Refusing the event keeps the window open, and the options aren't stored either.
        event->ignore();
        return;
    }
    try {
        // Both check boxes are stored in one call, as "1" or "0", under the keys the constructor
        // reads.
        dm_.IniDefault->Apply({{kSection, QStringLiteral("More"), CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
                               {kSection, QStringLiteral("SDS"), CheckBox2->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}});
    } catch (const std::exception&) {
        // The window closes all the same; the options keep their stored values.
    }
    TChildForm::closeEvent(event);
}

// Must run before these windows are asked for by name. The payroll window looks up TFormGZ_HZB
// while it is being built, to decide whether its report button is enabled.
void RegisterPayrollWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormGZ_Main"), [](QWidget* owner, const QStringList&) -> QWidget* {
        // FormDM is dereferenced when a window is created, not when it is registered, so
        // registration may come earlier but FormDM must be set before the first window opens.
        return new TFormGZ_Main(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormGZ_HZB"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGZ_HZB(owner, *FormDM);
    });
}
