/*
 * Runs the window for partners of four kinds over one row set, with detail pages under the grid
 * that edit the current row. The free functions hold the rules for defaults, conditions, removal,
 * import and kind switching; the form wires them in through hooks that read kind_ and the chosen
 * department at call time. An edit on a page goes through pageEdited into the row set, and a move
 * to another row comes back through showRow, with showing_ keeping the two from feeding each
 * other. Hooks, kind and pages are set up before start().
 */
#include "Partners.h"
#include "BusinessScopes.h"
#include "ImportDataForm.h"
#include "MedicineFields.h"
#include "MedicineForm.h"

#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "session/Rights.h"
#include "ui/WindowRegistry.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "ui/HotKeys.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace masterdata {

namespace {

const QString kSection = QStringLiteral("FormZL_WLDW");
const QStringList kBalances = {"YUSYE", "YUFYE", "YINSYE", "YINFYE", "WLYE"};

CodeTableLook partnerLook(const TFormDM& dm)
{
    CodeTableLook l;
    l.operatorLayout = true;
    l.shownColumns = {"BM",   "MC",   "DZ",   "DH",   "SJ", "EMAIL", "YUSYE", "YUFYE", "YINSYE",
                      "YINFYE", "WLYE", "XYTS", "XYJE", "DJRQ", "JP",  "LB",    "QY_FLAG"};
    // Only the administrator types balances; the net balance always follows the four.
    l.readOnlyColumns = dm.IsAdmin() ? QStringList{"WLYE"} : kBalances;
    // A pointer to member: the look names the setting that holds the page size and carries no
    // number of its own.
    l.forcedPageSize = &SystemSettings::PageSize3;
    return l;
}

double number(const RowSet& rows, int row, const char* column)
{
    // A null value converts to 0, so a new row without balances nets to 0 in
    // RecomputePartnerBalance.
    return rows.value(row, QString::fromLatin1(column)).toDouble();
}

}  // namespace

QString PartnerKindCaption(int kind)
{
    static const QStringList captions = {"供货商", "经销商", "VIP会员", "普通客户"};
    // Outside 1 to 4 the text is empty and the list is not indexed; kind 3 reads captions[2].
    return kind >= 1 && kind <= 4 ? captions[kind - 1] : QString();
}

// The choice agrees with the buttons MakePartnerKindButtons enables: 1 needs the supplier right, 2
// and 3 the member right, and 4 needs neither. The kind returned therefore has an enabled button.
// With the member right alone the window opens on 3, not on 2.
int FirstPartnerKind(bool seeSuppliers, bool seeMembers)
{
    if (seeSuppliers)
        return 1;
    return seeMembers ? 3 : 4;
}

CodeTableDescription PartnerDescription()
{
    CodeTableDescription d = ItemDescription(db::Name("BM_WLDW"), db::Name("BM_DWLB"), QString(), QStringLiteral("0001"),
                                             QStringLiteral("编码"));
    d.caption = QStringLiteral("往来单位");
    d.componentName = kSection;
    d.requiredMessage = QStringLiteral("当前行的[%1]还没有填呢！");
    d.filter = FilterKind::Chooser;
    d.paging = true;
    // Lists the name as the source of the initials in JP; MarkImportedPartner counts on this when
    // it sets MC again.
    d.pinyinColumns = {QStringLiteral("MC")};
    return d;
}

void SetPartnerDefaults(RowSet& rows, int row, const PartnerDefaults& d)
{
    // QString("") is empty but not null, unlike QString(), so both phone columns start as empty
    // text rather than as null. An empty department just below is turned into a null on purpose.
    rows.setValue(row, QStringLiteral("DH"), QString(""));
    rows.setValue(row, QStringLiteral("SJ"), QString(""));
    rows.setValue(row, QStringLiteral("LLBM"), d.dept.isEmpty() ? QVariant() : QVariant(d.dept));
    rows.setValue(row, QStringLiteral("DWLX"), d.kind);
    rows.setValue(row, QStringLiteral("XYTS"), 360);
    // Midnight of the given day: the registration date carries no time of day.
    rows.setValue(row, QStringLiteral("DJRQ"), QDateTime(d.today, QTime(0, 0)));
    // Kind 3 copies its terms from the member level passed in. An empty field of the level becomes
    // null, so a missing discount is not stored as 0. The early return keeps the "F" flags below
    // from overwriting those of the level.
    if (d.kind == 3) {
        const auto text = [](const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v); };
        rows.setValue(row, QStringLiteral("HYJB"), text(d.member.levelCode));
        rows.setValue(row, QStringLiteral("SYJG"), text(d.member.priceName));
        rows.setValue(row, QStringLiteral("SYZK"), d.member.discount.isEmpty() ? QVariant() : QVariant(d.member.discount.toDouble()));
        rows.setValue(row, QStringLiteral("SB_FLAG"), text(d.member.sbFlag));
        rows.setValue(row, QStringLiteral("SJ_FLAG"), text(d.member.sjFlag));
        return;
    }
    rows.setValue(row, QStringLiteral("SB_FLAG"), QStringLiteral("F"));
    rows.setValue(row, QStringLiteral("SJ_FLAG"), QStringLiteral("F"));
    // Kinds 1 and 2 end here with both flags "F" and no price terms; kind 4 alone gets fixed ones.
    if (d.kind == 4) {
        rows.setValue(row, QStringLiteral("SYZK"), 100.0);
        rows.setValue(row, QStringLiteral("SYJG"), QStringLiteral("零售价"));
    }
}

// Completes a row that came from an import: what the row already holds for category, enabled flag
// and initials is kept, and only gaps are filled. The kind is the exception and is overwritten
// each time.
void MarkImportedPartner(CodeTable& table, int row, const QString& category, int kind)
{
    RowSet& rows = table.rows();
    // The nodes of unclassified partners ("??", "@@") are no category to file under.
    const bool filed = category != QLatin1String("%") && category != QLatin1String("??") && category != QLatin1String("@@");
    if (filed && rows.value(row, QStringLiteral("LB")).toString().isEmpty())
        rows.setValue(row, QStringLiteral("LB"), category);
    // PartnerCondition selects on DWLX, so a row left with another kind would drop out of this
    // list on the next load.
    rows.setValue(row, QStringLiteral("DWLX"), kind);
    if (rows.value(row, QStringLiteral("QY_FLAG")).toString().isEmpty())
        rows.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    const QVariant name = rows.value(row, QStringLiteral("MC"));
    // The name is written back unchanged, and through the table rather than the row set, because
    // MC is a pinyin column and JP is derived from it. Without a name there is nothing to derive,
    // and initials brought by the import stay.
    if (rows.value(row, QStringLiteral("JP")).toString().isEmpty() && !name.toString().isEmpty())
        table.setValue(row, QStringLiteral("MC"), name);
}

int AppendImportedPartner(CodeTable& table, const QString& category, int kind)
{
    const int row = table.rows().Append();
    MarkImportedPartner(table, row, category, kind);
    return row;
}

// Receivable-side and payable-side balances are netted with their prepayments. With YINSYE 500,
// YUSYE 100, YINFYE 50 and YUFYE 20 the result is 500 - 100 - 50 + 20 = 370, rounded to 2
// decimals. A positive WLYE thus comes from the YINSYE and YUFYE side.
void RecomputePartnerBalance(RowSet& rows, int row)
{
    const double net = RoundChecked(nullptr, 2, {},
                                    number(rows, row, "YINSYE") - number(rows, row, "YUSYE") -
                                        number(rows, row, "YINFYE") + number(rows, row, "YUFYE"));
    const QVariant stored = rows.value(row, QStringLiteral("WLYE"));
    // Doubles are compared with a tolerance of half a cent, so a value that already fits is not
    // written again. A null is replaced even when the net is 0.
    if (stored.isNull() || std::abs(stored.toDouble() - net) >= 0.005)
        rows.setValue(row, QStringLiteral("WLYE"), net);
}

SqlFilter PartnerCondition(const db::Dialect& d, int kind, const QString& dept, const SqlFilter& permitted)
{
    SqlFilter f{QStringLiteral("DWLX=:dwlx"), {{QStringLiteral("dwlx"), kind}}};
    if (!dept.isEmpty() && dept != QLatin1String("%")) {
        // Departments match by the beginning of the code, so choosing 01 also takes in partners of
        // 0102. Both an empty text and "%" mean that no department was chosen.
        const db::TextCondition m = db::MatchText(d, db::Name("LLBM"), QStringLiteral("llbm"), dept, db::TextMatch::StartsWith);
        f.sql += QStringLiteral(" AND ") + m.sql;
        f.params.append({m.param, m.value});
    } else if (kind != 1 && !permitted.isEmpty()) {
        // The parentheses keep an OR within the permitted text from loosening the condition on the
        // kind. Suppliers (kind 1) are not limited this way.
        f.sql += QStringLiteral(" AND (") + permitted.sql + QLatin1Char(')');
        f.params += permitted.params;
    }
    return f;
}

// The lambdas keep their own copy of rules, so a caller may pass a temporary, but dm, owner and
// the MemberLevel behind rules.member are only referred to and must outlive the hooks. Kind,
// department and date are functions, asked at each call, so a switch of kind needs no new hooks.
void InstallPartnerHooks(CodeTableHooks& h, TFormDM& dm, QWidget* owner, const PartnerRules& rules)
{
    h.afterInsert = [&dm, rules](RowSet& rows, int row, int) {
        // Without a member level an empty one is passed, which leaves the level fields of a new
        // kind 3 row null.
        SetPartnerDefaults(rows, row, {rules.kind(), dm.OperatorDept, rules.today(), rules.member ? *rules.member : MemberLevel{}});
    };
    h.condition = [&dm, rules]() {
        const SqlFilter permitted = dm.Settings.LimitMembersToDepts ? GetDepartmentFilterSql(dm, db::Name("LLBM"), QString())
                                                                    : SqlFilter{};
        return PartnerCondition(dm.MainConnection.dialect(), rules.kind(), rules.dept(), permitted);
    };
    // True lets the row go. CheckOtherRight answers true when the right is missing, hence the
    // negation. A row still without a code cannot be referred to by others, so the search for uses
    // is skipped; for a code in use the row stays and refusal is handed on for the message.
    h.beforeRemove = [&dm, owner, rules](const RowSet& rows, int row, PendingMessage& refusal) {
        // Members go whatever uses them, with the right; other partners only while unused.
        if (IsMemberKind(rules.kind()))
            return !CheckOtherRight(dm, owner, QStringLiteral("HY_Delete"));
        const QString code = rows.value(row, QStringLiteral("BM")).toString();
        return code.isEmpty() ||
               !WarnIfCodeInUse(dm.MainConnection, db::Name("DWBM"), code, QStringLiteral("往来单位"), &refusal);
    };
}

// Appends the four buttons to the list and returns their layout without a parent, for the caller
// to insert. The list must come in empty: the lines below and SwitchPartnerKind take kind k to be
// at index k - 1.
PartnerKindButtons MakePartnerKindButtons(QWidget* parent, TFormDM& dm, QList<QRadioButton*>& buttons,
                                          const std::function<void(int)>& click)
{
    auto* layout = new QHBoxLayout;
    for (int k = 1; k <= 4; ++k) {
        auto* rb = new QRadioButton(PartnerKindCaption(k), parent);
        rb->setObjectName(QStringLiteral("RB%1").arg(k));
        buttons << rb;
        layout->addWidget(rb);
        // clicked fires for the user's click but not for setChecked, so code can set a button back
        // without starting another switch.
        QObject::connect(rb, &QRadioButton::clicked, parent, [click, k] { click(k); });
    }
    const bool seeSuppliers = !CheckOtherRight(dm, nullptr, QStringLiteral("SEE_GHS"));
    const bool seeMembers = !CheckOtherRight(dm, nullptr, QStringLiteral("HY_SEE"));
    buttons[0]->setEnabled(seeSuppliers);
    buttons[1]->setEnabled(seeMembers);
    buttons[2]->setEnabled(seeMembers);
    return {layout, seeSuppliers, seeMembers};
}

// Returns true only when kind was changed; the caller then reloads its tree and pages. When kind
// is 1, the user clicks 3 and the save fails, kind stays 1 and the first button is checked again,
// since the click had already moved the mark.
bool SwitchPartnerKind(QList<QRadioButton*>& buttons, int& kind, int to, RowSet& rows, const std::function<bool()>& saveFirst)
{
    const auto showKind = [&] {
        if (kind >= 1 && kind <= buttons.size())
            buttons[kind - 1]->setChecked(true);
    };
    // A kind the operator may not see is never chosen.
    if (to == kind || to < 1 || to > buttons.size() || !buttons[to - 1]->isEnabled() || !saveFirst()) {
        showKind();
        return false;
    }
    // What was not saved is dropped with the old kind's list.
    rows.CancelUpdates();
    kind = to;
    showKind();
    return true;
}

QString ChosenDepartment(const QComboBox* box)
{
    // No box, or a box with nothing selected, gives "%", which PartnerCondition reads as no
    // department filter.
    const QVariant v = box ? box->currentData() : QVariant();
    return v.isValid() ? v.toString() : QStringLiteral("%");
}

}  // namespace masterdata

using namespace masterdata;

TFormZL_WLDW::TFormZL_WLDW(QWidget* owner, TFormDM& dm)
    : TCodeTableForm(owner, dm, PartnerDescription(), partnerLook(dm)),
      depts_(dm.MainConnection),
      pageDepts_(dm.MainConnection),
      employees_(dm.MainConnection)
{
    // Fills member_ before the hooks get its address; each new kind 3 row then takes its terms
    // from here without another query.
    GetDefaultMemberLevel(dm.MainConnection, member_);

    CodeTableHooks& h = table().hooks();
    InstallPartnerHooks(h, dm, this,
                        {[this] { return kind_; }, [this] { return FilterDept(); },
                         [this] { return this->dm().GetServerNow().date(); }, &member_});
    // Each row's WLYE is brought in line with the four balances just before it is saved, so edits
    // to them need no recalculation while typing.
    h.beforeSaveRow = RecomputePartnerBalance;
    h.nodeCondition = [this](const QString& node) { return MedicineNodeCondition(this->dm().MainConnection.dialect(), node); };

    // Kinds, in the toolbar's row.
    const PartnerKindButtons buttons = MakePartnerKindButtons(this, dm, RB, [this](int k) { RB1Click(k); });
    QHBoxLayout* kinds = buttons.layout;
    // Set before start(), because the list's condition and the tree both depend on kind_.
    kind_ = FirstPartnerKind(buttons.seeSuppliers, buttons.seeMembers);
    RB[kind_ - 1]->setChecked(true);

    tbImport = new QPushButton(QStringLiteral("导入[&I]"), this);
    tbJP = new QPushButton(QStringLiteral("简拼[&J]"), this);
    toolbar()->insertWidget(1, tbImport);
    toolbar()->insertWidget(4, tbJP);
    toolbar()->insertLayout(toolbar()->count() - 1, kinds);
    for (QPushButton* b : {tbImport, tbJP})
        b->setAutoDefault(false);
    connect(tbImport, &QPushButton::clicked, this, &TFormZL_WLDW::Import);
    connect(tbJP, &QPushButton::clicked, this, &TFormZL_WLDW::RegenerateInitials);

    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    LoadDepartmentLookup(dm, depts_, false, true, QStringLiteral("ALL"));
    for (int r = 0; r < depts_.count(); ++r)
        DBLookupComboboxEh_BM->addItem(depts_.value(r, QStringLiteral("MC")).toString(), depts_.value(r, QStringLiteral("BM")));
    filterBar()->insertWidget(0, new QLabel(QStringLiteral("部门："), this));
    filterBar()->insertWidget(1, DBLookupComboboxEh_BM);
    // Connected after the box is filled: the first item added to an empty box becomes current and
    // signals, which would refresh the list before start().
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] { RefreshList(); });
    FillPartnerSearchFields(ComboBox_FilterItems, 0);

    CheckBox1 = new QCheckBox(QStringLiteral("显示合计"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("显示更多属性"), this);
    // Without an ini file the totals are off and the detail pages are on, the same as the defaults
    // of the two reads.
    CheckBox1->setChecked(dm.IniDefault && dm.IniDefault->ReadBool(kSection, QStringLiteral("ShowSum"), false));
    CheckBox2->setChecked(!dm.IniDefault || dm.IniDefault->ReadBool(kSection, QStringLiteral("MoreProperty"), true));
    btInsuranceSync = new QPushButton(QStringLiteral("医保同步"), this);
    btInsuranceSync->setObjectName(QStringLiteral("btInsuranceSync"));
    btInsuranceSync->setAutoDefault(false);
    btInsuranceSync->setVisible(dm.Settings.InsuranceVendor == QStringLiteral("易联众"));
    connect(btInsuranceSync, &QPushButton::clicked, this, &TFormZL_WLDW::btInsuranceSyncClick);
    auto* options = new QHBoxLayout;
    options->addWidget(CheckBox1);
    options->addWidget(CheckBox2);
    options->addWidget(btInsuranceSync);
    options->addStretch();
    bottom()->addLayout(options);
    buildPages();
    // toggled reports changes only, so the state just read from the ini file is applied once by
    // hand.
    PC->setVisible(CheckBox2->isChecked());
    connect(CheckBox2, &QCheckBox::toggled, PC, &QWidget::setVisible);

    start();
    // The credit days are a whole number: other text is refused, not stored as 0.
    SetIntegerColumnsOnSetText(*DBGridEh1, this, {QStringLiteral("XYTS")});
    showKindPages();
}

// Builds the detail pages and registers each input in editors under its column name, which is how
// showRow finds the value to show. An input made here without an entry in editors would not follow
// the current row.
void TFormZL_WLDW::buildPages()
{
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    LoadDepartmentLookup(dm(), pageDepts_, false, true, QString());
    const auto field = [this](QFormLayout* form, const QString& label, const QString& column, QWidget* beside) {
        auto* e = new QLineEdit(form->parentWidget());
        e->setObjectName(QStringLiteral("ed_") + column);
        // The typed length is capped at the column's width; a width of 0 or less sets no limit.
        if (const int w = table().width(column); w > 0)
            e->setMaxLength(w);
        editors.insert(column, e);
        // textEdited fires for typing only, not for setText. The signals of the drop-downs and the
        // notes also fire when code sets them, and these rely on the showing_ test in pageEdited.
        connect(e, &QLineEdit::textEdited, this, [this, column](const QString& text) { pageEdited(column, text); });
        if (!beside) {
            form->addRow(label, e);
            return;
        }
        auto* line = new QHBoxLayout;
        line->addWidget(e, 1);
        line->addWidget(beside);
        form->addRow(label, line);
    };
    // A drop-down of codes (or of the texts themselves), written as the column's value.
    const auto list = [this](QFormLayout* form, const QString& label, const QString& key, const QString& column) {
        auto* box = new QComboBox(form->parentWidget());
        box->setObjectName(QStringLiteral("cb_") + key);
        editors.insert(key, box);
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, box, column] { pageEdited(column, box->currentData().toString()); });
        form->addRow(label, box);
        return box;
    };
    const auto departments = [this](QComboBox* box) {
        for (int r = 0; r < pageDepts_.count(); ++r)
            box->addItem(pageDepts_.value(r, QStringLiteral("MC")).toString(), pageDepts_.value(r, QStringLiteral("BM")));
    };
    auto* company = new QWidget(PC);
    auto* cf = new QFormLayout(company);
    for (const auto& [label, column] : QList<QPair<QString, QString>>{
             {"开户银行", "KHYH"}, {"银行帐号", "YHZH"}, {"税号", "NSBH"}, {"网址", "WEBSITE"}})
        field(cf, label, column, nullptr);
    departments(list(cf, QStringLiteral("所在部门"), QStringLiteral("LLBM"), QStringLiteral("LLBM")));
    list(cf, QStringLiteral("联络人"), QStringLiteral("LLR"), QStringLiteral("LLR"));
    field(cf, QStringLiteral("联 系 人"), QStringLiteral("LXR"), nullptr);
    btGetDWBH = new QPushButton(QStringLiteral("从<<码上放心>>平台中提取外码(企业ID)"), company);
    field(cf, QStringLiteral("外码"), QStringLiteral("DWBH"), btGetDWBH);
    btChoiceJyfw = new QPushButton(QStringLiteral("..."), company);
    btChoiceJyfw->setFixedWidth(32);
    field(cf, QStringLiteral("经营范围"), QStringLiteral("JYFW"), btChoiceJyfw);
    auto* person = new QWidget(PC);
    auto* pf = new QFormLayout(person);
    QComboBox* sex = list(pf, QStringLiteral("性    别"), QStringLiteral("XB"), QStringLiteral("XB"));
    for (const QString& s : {QStringLiteral("男"), QStringLiteral("女")})
        sex->addItem(s, s);
    for (const auto& [label, column] : QList<QPair<QString, QString>>{
             {"生    日", "SR"}, {"单位职业", "DWZY"}, {"身份证号", "SFZ"}})
        field(pf, label, column, nullptr);
    departments(list(pf, QStringLiteral("所在部门"), QStringLiteral("LLBM_P"), QStringLiteral("LLBM")));
    field(pf, QStringLiteral("既往病史"), QStringLiteral("JWBS"), nullptr);
    auto* upgrade = new QCheckBox(QStringLiteral("根据累计积分的多少自动升级"), person);
    auto* doubled = new QCheckBox(QStringLiteral("双倍积分"), person);
    upgrade->setObjectName(QStringLiteral("cb_SJ_FLAG"));
    doubled->setObjectName(QStringLiteral("cb_SB_FLAG"));
    for (const auto& [box, column] : {std::pair{upgrade, "SJ_FLAG"}, std::pair{doubled, "SB_FLAG"}}) {
        editors.insert(QLatin1String(column), box);
        // The flags are stored as the texts "T" and "F"; showRow checks the box for "T" alone, so
        // a null shows as unchecked.
        connect(box, &QCheckBox::clicked, this, [this, column = QString::fromLatin1(column)](bool on) {
            pageEdited(column, on ? QStringLiteral("T") : QStringLiteral("F"));
        });
    }
    memberOnly_ = {upgrade, doubled};
    pf->addRow(upgrade);
    pf->addRow(doubled);
    pf->addRow(new QLabel(QStringLiteral("阴历生日格式：年年月月日日,如19720710,720710或0710"), person));
    pf->addRow(new QLabel(QStringLiteral("阳历生日格式：年年-月月-日日,如1972-07-10,72-07-10或07-10"), person));
    auto* notes = new QPlainTextEdit(PC);
    notes->setObjectName(QStringLiteral("memo_BZ"));
    MemoEnterKeys(notes);
    editors.insert(QStringLiteral("BZ"), notes);
    connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] { pageEdited(QStringLiteral("BZ"), notes->toPlainText()); });
    auto* help = new QPlainTextEdit(PC);
    help->setReadOnly(true);
    help->setPlainText(QStringLiteral(
        "操作方法：\n"
        "1. 用导航条上的[+]增加、[-]删除往来单位，修改后点[保存]。\n"
        "2. 请先在[基础资料->单位类别]中设置好往来单位的类别。\n"
        "3. 新增的往来单位属于左侧所选的最下一级类别；类别选错时可在[类别]列中改正。\n"
        "4. 编码不能重复，只能由字母和数字组成，不能含有\"*\"、\"？\"、\"＃\"、\"[\"、\"]\"、\"'\"、\"！\"，"
        "最长15位，最好以类别编码开头。\n"
        "5. 简拼由名称自动生成。\n"
        "6. 单位类型：1.供货商  2.经销商  3.VIP会员  4.普通客户。"));
    companyPage_ = PC->addTab(company, QStringLiteral("企业详细信息"));
    personPage_ = PC->addTab(person, QStringLiteral("VIP会员详细信息"));
    PC->addTab(notes, QStringLiteral("备注信息"));
    PC->addTab(help, QStringLiteral("操作方法"));
    // showRow disables these pages when there is no current row. The help page is left out and
    // stays readable with an empty list.
    pages_ = {company, person, notes};
    for (QPushButton* b : {btGetDWBH, btChoiceJyfw})
        b->setAutoDefault(false);
    connect(btChoiceJyfw, &QPushButton::clicked, this, &TFormZL_WLDW::btChoiceJyfwClick);
    connect(btGetDWBH, &QPushButton::clicked, this, &TFormZL_WLDW::btGetDWBHClick);
    bottom()->addWidget(PC);
}

// The path by which the pages write to the row. Nothing is stored while showRow or loadLiaisons
// fills the inputs, nor when there is no current row. The text is fitted to the column first, and
// dataChanged covers the whole row because setting one column may alter others, as MC does with
// JP.
void TFormZL_WLDW::pageEdited(const QString& column, const QString& text)
{
    const int row = currentRow();
    if (showing_ || row < 0)
        return;
    table().setValue(row, column, table().fit(column, text));
    RowSetModel* m = DBGridEh1->model();
    Q_EMIT m->dataChanged(m->index(row, 0), m->index(row, m->columnCount() - 1));
    // The other page's department and the liaison list follow a new department.
    if (column == QLatin1String("LLBM"))
        showRow(row);
}

void TFormZL_WLDW::loadLiaisons(const QString& dept)
{
    // Clearing and refilling the box changes its index and signals; without showing_ the first
    // employee would be written to the row as its liaison. The former value is restored instead of
    // false, because showRow calls this while it is still filling inputs.
    const bool showing = std::exchange(showing_, true);
    liaisonDept_ = dept;
    LoadEmployeeLookup(dm(), employees_, dept, kind_ == 1 ? QStringLiteral("采购岗") : QStringLiteral("销售岗"), QString());
    auto* box = static_cast<QComboBox*>(editors.value(QStringLiteral("LLR")));
    box->clear();
    for (int r = 0; r < employees_.count(); ++r)
        box->addItem(employees_.value(r, QStringLiteral("MC")).toString(), employees_.value(r, QStringLiteral("BM")));
    showing_ = showing;
}

// Fills the inputs from the row, or empties them for a row of -1. It writes nothing back, as
// showing_ is set throughout. The liaison list is reloaded before the loop, so that the row's LLR
// can be found in it.
void TFormZL_WLDW::showRow(int row)
{
    showing_ = true;
    const RowSet& rows = table().rows();
    const auto value = [&](const QString& column) { return row >= 0 ? rows.value(row, column).toString() : QString(); };
    // A partner without a department leaves the list of the one before.
    if (const QString dept = value(QStringLiteral("LLBM")); !dept.isEmpty() && dept != liaisonDept_)
        loadLiaisons(dept);
    for (auto it = editors.begin(); it != editors.end(); ++it) {
        const QString text = value(it.key() == QLatin1String("LLBM_P") ? QStringLiteral("LLBM") : it.key());
        // The type of the input decides how the text is shown. For a drop-down an empty text, or a
        // code not in its list, gives index -1: the box goes blank and the row keeps its code.
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            e->setText(text);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(it.value()))
            m->setPlainText(text);
        else if (auto* c = qobject_cast<QCheckBox*>(it.value()))
            c->setChecked(text == QLatin1String("T"));
        else if (auto* b = qobject_cast<QComboBox*>(it.value()))
            b->setCurrentIndex(text.isEmpty() ? -1 : b->findData(text));
    }
    for (QWidget* page : pages_)
        page->setEnabled(row >= 0);
    showing_ = false;
}

void TFormZL_WLDW::btChoiceJyfwClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString text = ChooseScopeText(table().rows().value(row, QStringLiteral("JYFW")).toString());
    // An empty result leaves the stored scope as it was.
    if (text.isEmpty())
        return;
    // pageEdited updates the row and the grid but not the inputs, unless the column is the
    // department; showRow then brings the new text onto the page.
    pageEdited(QStringLiteral("JYFW"), text);
    showRow(row);
}

void TFormZL_WLDW::btGetDWBHClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString name = table().rows().value(row, QStringLiteral("MC")).toString();
    if (WarnIfEmpty(this, name, QStringLiteral("往来单位名称")))
        return;
    // An empty answer has been told by the service routine.
    const QString id = GetTraceEnterpriseId(this, name);
    if (id.isEmpty())
        return;
    pageEdited(QStringLiteral("DWBH"), id);
    showRow(row);
}

void TFormZL_WLDW::btInsuranceSyncClick()
{
    // Only suppliers go to the insurance centre; the other kinds do nothing.
    if (kind_ != 1)
        return;
    InsuranceModule* insurance = dm().Insurance();
    // insurance may be null, so it is tested before being asked about the supplier sync. The sync
    // gets the rows as they stand in the list, edits not yet saved included.
    if (insurance::RequireRunning(this, dm().Settings.InsuranceVendor, insurance,
                                  insurance && insurance->OffersSupplierSync(), QStringLiteral("医保同步")))
        insurance->SyncSuppliers(this, table().rows());
}

// Kinds 1 and 2 share the company page, 3 and 4 the person page, whose tab is renamed to suit:
// kind 4 shows "普通客户详细信息". The two point options appear for kind 3 alone.
void TFormZL_WLDW::showKindPages()
{
    const bool company = kind_ == 1 || kind_ == 2;
    const QString caption = PartnerKindCaption(kind_) + QStringLiteral("详细信息");
    PC->setTabVisible(companyPage_, company);
    PC->setTabVisible(personPage_, !company);
    PC->setTabText(company ? companyPage_ : personPage_, caption);
    for (QWidget* w : memberOnly_)
        w->setVisible(kind_ == 3);
    // The liaison list is of buyers for suppliers, of sellers for the others.
    liaisonDept_.clear();
}

QString TFormZL_WLDW::FilterDept() const { return ChosenDepartment(DBLookupComboboxEh_BM); }

void TFormZL_WLDW::RB1Click(int kind)
{
    if (!SwitchPartnerKind(RB, kind_, kind, table().rows(), [this] { return SaveFirst(); }))
        return;
    // Comes before BuildTree, so rows shown by the new tree meet pages and a liaison list that fit
    // the new kind.
    showKindPages();
    BuildTree();
}

int TFormZL_WLDW::AppendImportedRow()
{
    return AppendImportedPartner(table(), table().node(), kind_);
}

void TFormZL_WLDW::Import()
{
    RowSet& rows = table().rows();
    // Rows past the old count are taken as the imported ones. With 20 rows before and 3 imported,
    // rows 20 to 22 are marked and row 20 becomes current. Import itself makes no call to save
    // them.
    const int before = rows.count();
    {
        TFormImportData d(this, *DBGridEh1, QStringLiteral("WLDW"), dm());
        d.exec();
    }
    for (int r = before; r < rows.count(); ++r)
        MarkImportedPartner(table(), r, table().node(), kind_);
    DBGridEh1->model()->refresh();
    if (rows.count() > before)
        setCurrentRow(before);
}

bool TFormZL_WLDW::RegenerateInitials()
{
    // It writes the members' pending edits too, so it needs the right their save needs.
    if (IsMemberKind(kind_) && CheckOtherRight(dm(), this, QStringLiteral("HY_BJ")))
        return false;
    // Writes the whole list as it is, new rows without a category too: no save checks here; the
    // net balance follows the four as in a save.
    RowSet& rows = table().rows();
    // Only inserted and modified rows are recalculated; doing it for the others could turn rows
    // nobody edited into pending changes.
    for (int r = 0; r < rows.count(); ++r)
        if (rows.state(r) == RowSet::State::Inserted || rows.state(r) == RowSet::State::Modified)
            RecomputePartnerBalance(rows, r);
    const bool written = RegeneratePinyin(this, QStringLiteral("MC"), QStringLiteral("JP"), rows);
    DBGridEh1->model()->refresh();
    return written;
}

QString TFormZL_WLDW::listTitle() const { return windowTitle() + u'-' + PartnerKindCaption(kind_); }

void TFormZL_WLDW::fillTree()
{
    BuildPartnerCategoryTree(dm().MainConnection, tv, PartnerKindCaption(kind_) + QStringLiteral("类别"), kind_, 1);
}

// A command node opens the category window and is done. Otherwise subcategories are loaded for the
// current node only, and not for the root, which has no parent and no category code of its own.
bool TFormZL_WLDW::nodeClicked(QTreeWidgetItem* item)
{
    if (runCommandNode(item, QStringLiteral("TFormZL_DWLB"),
                       [this] { return WindowRegistry::Create(QStringLiteral("TFormZL_DWLB"), dm().MainForm); }))
        return true;
    if (tv->currentItem() == item && item->parent())
        LoadPartnerSubCategories(dm().MainConnection, true, tv, kind_, true, item->data(0, Qt::UserRole).toString());
    return true;
}

bool TFormZL_WLDW::mayAskToSave()
{
    // Without the right to edit members the user is not asked to save, since Save would refuse and
    // the question could not be answered with yes.
    return !IsMemberKind(kind_) || !CheckOtherRight(dm(), nullptr, QStringLiteral("HY_BJ"));
}

bool TFormZL_WLDW::Save()
{
    // Checked before the base class writes anything. RegenerateInitials repeats the check because
    // it writes the rows without passing through here.
    if (IsMemberKind(kind_) && CheckOtherRight(dm(), this, QStringLiteral("HY_BJ")))
        return false;
    return TCodeTableForm::Save();
}

SqlFilter TFormZL_WLDW::searchCondition()
{
    return BuildPartnerFilter(dm().MainConnection.dialect(), ComboBox_FilterItems->currentText(),
                              Edit_FilterContent->text(), {}, 0);
}

void TFormZL_WLDW::listOpened()
{
    // The checkbox is read each time a list opens; the totals cover the five balance columns in
    // kBalances.
    if (CheckBox1 && CheckBox1->isChecked())
        SetupGridFooter(*DBGridEh1, QStringLiteral("MC"), kBalances.join(u','));
    else
        DBGridEh1->setFooterVisible(false);
}

// The other half of the link with the pages: each move in the grid refills the inputs from the new
// row.
void TFormZL_WLDW::currentMoved(int row) { showRow(row); }

void TFormZL_WLDW::closeEvent(QCloseEvent* event)
{
    // The base class decides first and may refuse to close. The two options are written only once
    // the event is accepted, so a window that stays open leaves the ini file as it was.
    TCodeTableForm::closeEvent(event);
    if (event->isAccepted() && dm().IniDefault) {
        dm().IniDefault->WriteBool(kSection, QStringLiteral("ShowSum"), CheckBox1->isChecked());
        dm().IniDefault->WriteBool(kSection, QStringLiteral("MoreProperty"), CheckBox2->isChecked());
    }
}
