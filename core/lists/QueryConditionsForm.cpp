/*
 * Turns what a user picks in a dialog into SQL conditions with bound values, and keeps those
 * conditions per operator and set for the next time. Items read from GG_CXXM decide which input
 * page is shown; MakeConditions turns the page's values into (item, operator, value) entries, and
 * BuildConditionFilter checks these against the items again before it writes SQL. The free
 * functions hold the rules and do not touch the dialog, which holds the item list, the condition
 * list and the current item. Conditions change in memory until OK, when accept() builds the filter
 * first and then replaces the stored rows.
 */
#include "lists/QueryConditionsForm.h"

#include "session/DMForm.h"
#include "ui/HotKeys.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "db/RowSet.h"
#include "db/Db.h"
#include "db/SqlText.h"

#include <QRegularExpression>
#include <optional>

namespace {
// Loading and saving both go through this mapping, so they meet on the same BB value. Applying it
// twice does no harm: "PUBLIC" maps to itself.
QString setOrPublic(const QString& setCode) { return setCode.isEmpty() ? QStringLiteral("PUBLIC") : setCode; }
}  // namespace

int ConditionPageOf(const QString& kind)
{
    // The size test comes before kind[6] is read, and it also rejects longer names such as
    // "Lookup12".
    if (kind.startsWith(QLatin1String("Lookup")) && kind.size() == 7 && kind[6] >= u'1' && kind[6] <= u'4')
        return 0;
    // The position plus one is the page, because page 0 serves the four lookups: "numeric" is at
    // index 2 and gives page 3. The order must match the order in which the dialog's constructor
    // adds its pages.
    static const QStringList pages = {"choice1", "choice2", "numeric", "string", "date"};
    const qsizetype i = pages.indexOf(kind);
    return i < 0 ? -1 : int(i) + 1;
}

QList<QPair<QString, QString>> ParseConditionChoices(const QString& text)
{
    QList<QPair<QString, QString>> out;
    qsizetype start = 0;
    // A piece counts once its ";" is found: "1-Yes;2-No;x" gives (1, Yes) and (2, No) and drops
    // "x".
    for (qsizetype end; (end = text.indexOf(u';', start)) >= 0; start = end + 1) {
        const QString piece = text.mid(start, end - start);
        // Just the first dash separates, so "A-B-C" becomes code "A" and name "B-C". A piece
        // without a dash is a code with an empty name.
        const qsizetype dash = piece.indexOf(u'-');
        if (dash < 0)
            out.append({piece, QString()});
        else
            out.append({piece.left(dash), piece.mid(dash + 1)});
    }
    return out;
}

bool IsConditionNumber(const QString& text)
{
    // Accepts "12", "12." and ".5"; rejects an empty text, a lone ".", "1.2.3" and anything with a
    // sign. One of the two branches must supply a digit, which is why the point alone fails.
    static const QRegularExpression number(QStringLiteral("^(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    return number.match(text).hasMatch();
}

QList<ConditionItem> LoadConditionItems(db::Connection& c, const QString& setCode)
{
    // The columns are read by position below and fill ConditionItem in its member order, so the
    // select list, the reads and the struct have to change together.
    db::Query q(c, QStringLiteral("select BB,XH,XM,LX,Z1,Z2,ZD from GG_CXXM where BB=:bb order by XH"));
    q.bind("bb", setOrPublic(setCode)).exec();
    QList<ConditionItem> items;
    while (q.next())
        items.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toString(), q.value(5).toString(), q.value(6).toString()});
    return items;
}

void LoadConditionLookup(TFormDM& dm, db::Connection& c, const ConditionItem& item, RowSet& list)
{
    // The caller reuses one list for successive lookup items: it is closed first, and a column is
    // added just when it is not there yet.
    list.Close();
    if (list.columnIndex("BM") < 0)
        list.AddColumn({QStringLiteral("BM"), QStringLiteral("varchar")});
    if (list.columnIndex("MC") < 0)
        list.AddColumn({QStringLiteral("MC"), QStringLiteral("varchar")});
    auto add = [&](const QString& code, const QString& name) {
        const int r = list.Append();
        list.setValue(r, "BM", code);
        list.setValue(r, "MC", name);
    };
    if (item.kind == QLatin1String("Lookup1")) {
        // A choice without a dash gets an empty MC here, so its line in the box has no text
        // although its code is set.
        for (const auto& [code, name] : ParseConditionChoices(item.choices))
            add(code, name);
    } else if (ConditionPageOf(item.kind) == 0 && db::Name::IsPlain(item.table)) {
        // A stored item names its code table: one of the set's catalogue.
        const db::Name lookup = db::Name::table(c, item.table);
        // The table name cannot be a bound value, so it is tested as a plain name and resolved
        // through db::Name before it enters the text. An item that fails the plain test leaves the
        // list empty.
        QString sql = "select * from " + lookup.sql(c.dialect()) + " where QY_FLAG=:qy";
        QList<QPair<QString, QVariant>> params{{"qy", QStringLiteral("T")}};
        const QString table = lookup.text().toUpper();
        if (table == QLatin1String("BM_BM") || table == QLatin1String("BM_YG")) {
            // BM_BM is filtered on its own code column BM, BM_YG on the column BMBM.
            const db::Name dept = table == QLatin1String("BM_BM") ? db::Name("BM") : db::Name("BMBM");
            // Asking for the filter with a leading "and" lets it be appended straight after the
            // QY_FLAG test.
            const SqlFilter f = GetDepartmentFilterSql(dm, dept, "and");
            sql += f.sql;
            params += f.params;
        }
        db::Query q(c, sql + QStringLiteral(" order by BM"));
        for (const auto& [name, value] : params)
            q.bind(name, value);
        q.exec();
        const bool tree = item.kind == QLatin1String("Lookup4");
        while (q.next()) {
            QString name = q.value("MC").toString();
            // Four spaces per CC step: a row with CC 2 is indented by eight. MakeConditions trims
            // them off again before the name is shown as a condition.
            if (tree)
                name = QString(4 * q.value("CC").toInt(), u' ') + name;
            add(q.value("BM").toString(), name);
        }
    }
    // An in-memory list: its rows are never written.
    list.MergeChangeLog();
}

QList<QueryCondition> MakeConditions(const ConditionItem& item, const ConditionInput& in)
{
    const QString x = item.caption;
    switch (ConditionPageOf(item.kind)) {
    case 0:
        // The combo box without a selection yields an empty key, so adding then makes no
        // condition.
        if (in.key.isEmpty())
            return {};
        // The operator "属于" later becomes a starts-with search, so picking code "01" also finds
        // rows holding "0102".
        if (item.kind == QLatin1String("Lookup4"))
            return {{x, QStringLiteral("属于"), in.name.trimmed(), in.key}};
        // Lookup3 binds the name instead of the code, for columns compared with the name. The
        // value keeps the name as it stands in the list; the trimmed copy is for display.
        if (item.kind == QLatin1String("Lookup3"))
            return {{x, QStringLiteral("="), in.name.trimmed(), in.name}};
        return {{x, QStringLiteral("="), in.name.trimmed(), in.key}};
    case 1:
    case 2:
        if (in.key.isEmpty())
            return {};
        return {{x, QStringLiteral("="), in.name, in.key}};
    case 3:
        // The operator is checked here as well as the number, since ConditionInput is a plain
        // struct that callers can fill with other text.
        if (!IsConditionNumber(in.number) || !QStringList{"=", "<", ">"}.contains(in.numberOp))
            return {};
        return {{x, in.numberOp, in.number, in.number}};
    case 4:
        if (in.text.isEmpty())
            return {};
        return {{x, QStringLiteral("包含"), in.text, in.text}};
    case 5: {
        if (!in.from.isValid() || !in.to.isValid())
            return {};
        // Whole days are covered by the added times: 2024-03-01 to 2024-03-31 becomes ">=
        // 2024-03-01 00:00:00" and "<= 2024-03-31 23:59:59". The two conditions are independent
        // entries, so one can be removed without the other.
        const QString from = in.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        const QString to = in.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
        return {{x, QStringLiteral(">="), from, from}, {x, QStringLiteral("<="), to, to}};
    }
    default:
        return {};
    }
}

SqlFilter BuildConditionFilter(db::Connection& c, const QList<ConditionItem>& items,
                               const QList<QueryCondition>& conditions, const QString& prefix)
{
    SqlFilter f;
    QStringList parts;
    for (const QueryCondition& cond : conditions) {
        // A condition refers to its item by caption. If two items share a caption, the first one
        // decides the column and the kind; if the caption is gone from the set, the condition is
        // skipped.
        const auto it = std::find_if(items.begin(), items.end(), [&](const ConditionItem& i) { return i.caption == cond.item; });
        if (it == items.end())
            continue;
        // The column is looked up inside its own try block, so one unknown column drops its
        // condition while the others still apply.
        std::optional<db::Name> column;
        try {
            column = db::Name::anyColumn(c, it->column);
        } catch (const db::DbError&) {
            continue;
        }
        // The number comes from the parts accepted so far, not from the loop position. With three
        // conditions of which the second is skipped, the names are cx1 and cx2, without a gap or a
        // repeat.
        const QString name = prefix + QString::number(parts.size() + 1);
        // "属于" (a code and those under it) and "包含" are text searches like every other: a "%" or
        // "_" in a stored value matches itself, and A-Z match in either case on both kinds.
        if (cond.op == QStringLiteral("属于") || cond.op == QStringLiteral("包含")) {
            // The parameter name and the value are taken from the result, because the search value
            // bound may differ from the stored text.
            const db::TextCondition m =
                db::MatchText(c.dialect(), *column, name, cond.value,
                              cond.op == QStringLiteral("属于") ? db::TextMatch::StartsWith : db::TextMatch::Contains);
            parts << m.sql;
            f.params.append({u':' + m.param, m.value});
            continue;
        }
        // The operator is pasted into the SQL as text, whereas the value is bound. Just these five
        // comparisons pass; a stored row with other text in FH is skipped.
        if (!QStringList{"=", "<", ">", ">=", "<="}.contains(cond.op))
            continue;
        const QString sqlOp = u' ' + cond.op + u' ';
        const int page = ConditionPageOf(it->kind);
        QVariant value = cond.value;
        if (page == 3) {
            // A stored number is checked again: the row may have been edited since.
            if (!IsConditionNumber(cond.value))
                continue;
            // Bound as a number so that the comparison is numeric: as texts, "10" would sort
            // before "9".
            value = cond.value.toDouble();
        } else if (page == 5) {
            // Parsing serves as a check alone. "2024-02-30 00:00:00" names no real day, so that
            // condition is left out.
            const QDateTime at = QDateTime::fromString(cond.value, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if (!at.isValid())
                continue;
            value = cond.value;  // stored and compared as "yyyy-mm-dd hh:nn:ss" on both kinds
        }
        parts << column->sql(c.dialect()) + sqlOp + u':' + name;
        f.params.append({u':' + name, value});
    }
    // With no usable condition the result is an empty text without parameters, so a caller has to
    // test for that before adding its own "and".
    f.sql = parts.join(QStringLiteral(" and "));
    return f;
}

QList<QueryCondition> LoadSavedConditions(db::Connection& c, const QString& operatorCode, const QString& setCode)
{
    // The order by XH restores the sequence that SaveConditions numbered.
    db::Query q(c, QStringLiteral("select XM,FH,Z1,Z2 from GG_CXTJ where CZYBM=:op and BB=:bb order by XH"));
    q.bind("op", operatorCode).bind("bb", setOrPublic(setCode)).exec();
    QList<QueryCondition> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

bool SaveConditions(db::Connection& c, const QString& operatorCode, const QString& setCode,
                    const QList<QueryCondition>& conditions, bool keep)
{
    const QString set = setOrPublic(setCode);
    try {
        // Deleting and inserting belong together: an error between them leaves the block before
        // commit(), and the earlier rows stay. With keep set and an empty list, the old rows are
        // still removed.
        db::Transaction t(c);
        db::exec(c, QStringLiteral("delete from GG_CXTJ where CZYBM=:op and BB=:bb"), {{"op", operatorCode}, {"bb", set}});
        if (keep) {
            // Numbering starts again at 1 on each save, as the old rows of this operator and set
            // are gone by then.
            int xh = 0;
            for (const QueryCondition& cond : conditions)
                db::exec(c,
                         QStringLiteral("insert into GG_CXTJ (CZYBM,BB,XH,XM,FH,Z1,Z2) values (:op,:bb,:xh,:xm,:fh,:z1,:z2)"),
                         {{"op", operatorCode}, {"bb", set}, {"xh", ++xh}, {"xm", cond.item}, {"fh", cond.op},
                          {"z1", cond.shown}, {"z2", cond.value}});
        }
        t.commit();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

#include "ui/BLL_2.h"
#include "base/DateHelpers.h"
#include "base/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TFormCX_TJ::TFormCX_TJ(TFormDM& dm, db::Connection& connection, QWidget* owner, const QString& setCode)
    : QDialog(owner), dm_(dm), c_(connection), set_(setOrPublic(setCode)), lookup_(std::make_unique<RowSet>(connection))
{
    setObjectName(QStringLiteral("FormCX_TJ"));
    new HotKeyFilter(this, {});  // Enter moves to the next control
    setWindowTitle(QStringLiteral("设置查询.检索.汇总条件"));
    auto* left = new QGroupBox(QStringLiteral("查询.检索.汇总条件"));
    auto* right = new QGroupBox(QStringLiteral("已定义查询.检索.汇总条件"));
    DBGridEh1 = new QListWidget;
    Pc = new QStackedWidget;
    lbMSG = new QLabel;

    // Adds one page holding the given widgets in a row. The calls below must follow the numbering
    // of ConditionPageOf: lookup, partner, medicine, number, text, date.
    auto page = [this](std::initializer_list<QWidget*> widgets) {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        for (QWidget* x : widgets)
            l->addWidget(x);
        Pc->addWidget(w);
    };
    DBLookupComboboxEh1 = new QComboBox;
    DBLookupComboboxEh1->setMaxVisibleItems(20);
    page({DBLookupComboboxEh1});
    Edit_DWBM = new QLineEdit;
    ST_DWMC = new QLabel;
    auto* btTS_DW = new QPushButton(QStringLiteral("..."));
    page({Edit_DWBM, btTS_DW, ST_DWMC});
    Edit_YPBM = new QLineEdit;
    ST_YPMC = new QLabel;
    auto* btTS_YP = new QPushButton(QStringLiteral("..."));
    page({Edit_YPBM, btTS_YP, ST_YPMC});
    // The captions double as data: input() returns the checked button's text as the operator, and
    // MakeConditions accepts exactly these three.
    numberOps[0] = new QRadioButton(QStringLiteral("="));
    numberOps[1] = new QRadioButton(QStringLiteral("<"));
    numberOps[2] = new QRadioButton(QStringLiteral(">"));
    numberOps[0]->setChecked(true);
    Edit_NUM = new QLineEdit;
    // Typing is limited to digits and the point; pasted text is checked again on adding.
    Edit_NUM->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Edit_NUM));
    page({numberOps[0], numberOps[1], numberOps[2], Edit_NUM});
    Edit_STR = new QLineEdit;
    page({Edit_STR});
    DateTimePicker1 = new QDateEdit(dm.SessionDate);
    DateTimePicker2 = new QDateEdit(dm.SessionDate);
    for (QDateEdit* box : {DateTimePicker1, DateTimePicker2})
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ComboBox1 = new QComboBox;
    // The presets are filled in before the combo box is connected further down, so filling it does
    // not move the two dates from the session date.
    DateHelpers::FillDatePresets(ComboBox1);
    page({new QLabel(QStringLiteral("起始日期：")), DateTimePicker1, new QLabel(QStringLiteral("终止日期：")),
          DateTimePicker2, ComboBox1});

    auto* add = new QPushButton(QStringLiteral("添加条件 >>"));
    auto* remove = new QPushButton(QStringLiteral("<< 删除条件"));
    auto* ll = new QVBoxLayout(left);
    ll->addWidget(DBGridEh1);
    ll->addWidget(lbMSG);
    ll->addWidget(Pc);
    ll->addWidget(add);
    ll->addWidget(remove);
    DBGridEh2 = new QTableWidget(0, 3);
    DBGridEh2->setHorizontalHeaderLabels({QStringLiteral("条件项目"), QStringLiteral("运算符"), QStringLiteral("条件值")});
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    (new QVBoxLayout(right))->addWidget(DBGridEh2);

    auto* clear = new QPushButton(QStringLiteral("清除(&E)"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"));
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"));
    CheckBox1 = new QCheckBox(QStringLiteral("自动保存查询条件"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(clear);
    bottom->addWidget(cancel);
    bottom->addWidget(ok);
    auto* top = new QHBoxLayout;
    top->addWidget(left);
    top->addWidget(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(bottom);

    connect(add, &QPushButton::clicked, this, &TFormCX_TJ::AddCondition);
    connect(remove, &QPushButton::clicked, this, &TFormCX_TJ::RemoveCondition);
    connect(clear, &QPushButton::clicked, this, &TFormCX_TJ::ClearConditions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(DBGridEh1, &QListWidget::currentRowChanged, this, &TFormCX_TJ::SelectItem);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& preset) {
        DateHelpers::GetPresetDateRange(preset, dm_.SessionDate, DateTimePicker1, DateTimePicker2);
    });
    connect(btTS_DW, &QPushButton::clicked, this, [this] {
        QString code, name;
        // The picker has returned a definite code, so FindPartner(false) looks for that code alone
        // and not for similar abbreviations.
        if (PickPartner(code, name, QStringLiteral("GHS"))) {
            Edit_DWBM->setText(code);
            ST_DWMC->setText(name);
            FindPartner(false);
        }
    });
    connect(btTS_YP, &QPushButton::clicked, this, [this] {
        QStringList params{QString(), QStringLiteral("0")};
        if (PickDrug(params) && !params.isEmpty()) {
            Edit_YPBM->setText(params.first());
            FindDrug(false);
        }
    });
    // editingFinished comes with Enter or when the box loses focus, so typed text is looked up
    // without a button. textEdited, used below, comes from typing and not from setText, so a name
    // filled in by a lookup is not wiped at once.
    connect(Edit_DWBM, &QLineEdit::editingFinished, this, [this] { FindPartner(true); });
    connect(Edit_YPBM, &QLineEdit::editingFinished, this, [this] { FindDrug(true); });
    // A changed code no longer has the name shown.
    connect(Edit_DWBM, &QLineEdit::textEdited, ST_DWMC, &QLabel::clear);
    connect(Edit_YPBM, &QLineEdit::textEdited, ST_YPMC, &QLabel::clear);

    // The parameter is tested and not set_, which already holds "PUBLIC" when the parameter is
    // empty.
    CheckBox1->setEnabled(!setCode.isEmpty());
    if (CheckBox1->isEnabled() && dm.IniDefault)
        CheckBox1->setChecked(dm.IniDefault->ReadBool(QStringLiteral("CX_TJ"), QStringLiteral("AutoSave"), false));

    // The items must be loaded before rows enter the list, since SelectItem uses the row number as
    // an index into items_.
    items_ = LoadConditionItems(c_, set_);
    conditions_ = LoadSavedConditions(c_, dm.OperatorCode, set_);
    for (const ConditionItem& i : items_)
        DBGridEh1->addItem(i.caption);
    showConditions();
    // Selecting the first row fires currentRowChanged, which runs SelectItem(0) and so sets
    // current_ and the page.
    if (!items_.isEmpty())
        DBGridEh1->setCurrentRow(0);
}

// Defined here because the header just declares RowSet, and destroying the unique_ptr needs the
// complete type.
TFormCX_TJ::~TFormCX_TJ() = default;

void TFormCX_TJ::SelectItem(int index)
{
    if (index < 0 || index >= items_.size())
        return;
    // Set before the kind is examined: for an unknown kind the old page stays, but AddCondition
    // then works on this item and MakeConditions returns nothing.
    current_ = index;
    // When called from code, moving the row fires the signal and enters this method a second time.
    // The inner call finds the row already right, which ends the recursion.
    if (DBGridEh1->currentRow() != index)
        DBGridEh1->setCurrentRow(index);
    const ConditionItem& item = items_[index];
    const int page = ConditionPageOf(item.kind);
    if (page < 0)
        return;  // an unknown kind leaves the last page shown
    if (page == 0) {
        LoadConditionLookup(dm_, c_, item, *lookup_);
        DBLookupComboboxEh1->clear();
        // The code travels as item data behind the shown name, and input() reads it back with
        // currentData().
        for (int r = 0; r < lookup_->count(); ++r)
            DBLookupComboboxEh1->addItem(lookup_->value(r, "MC").toString(), lookup_->value(r, "BM").toString());
        // A combo box selects its first entry when it is filled from empty. Undoing that forces a
        // deliberate choice; otherwise "add" would take the first code.
        DBLookupComboboxEh1->setCurrentIndex(-1);
    }
    Pc->setCurrentIndex(page);
    lbMSG->setText(item.caption + QStringLiteral("："));
}

ConditionInput TFormCX_TJ::input() const
{
    ConditionInput in;
    // Key and name mean different boxes depending on the page, so they are read by page. The
    // remaining values have boxes of their own and are read regardless; MakeConditions uses those
    // that fit the kind.
    switch (Pc->currentIndex()) {
    case 0:
        in.key = DBLookupComboboxEh1->currentData().toString();
        in.name = DBLookupComboboxEh1->currentText();
        break;
    case 1:
        in.key = Edit_DWBM->text();
        in.name = ST_DWMC->text();
        break;
    case 2:
        in.key = Edit_YPBM->text();
        in.name = ST_YPMC->text();
        break;
    default:
        break;
    }
    for (QRadioButton* b : numberOps)
        if (b->isChecked())
            in.numberOp = b->text();
    in.number = Edit_NUM->text();
    in.text = Edit_STR->text();
    in.from = DateTimePicker1->date();
    in.to = DateTimePicker2->date();
    return in;
}

void TFormCX_TJ::FindPartner(bool byUser)
{
    const QString text = Edit_DWBM->text();
    if (text.isEmpty())
        return;
    RowSet rows(c_);
    QString sql = QStringLiteral("select * from BM_WLDW where BM=:bm");
    QList<QPair<QString, QVariant>> params{{"bm", text}};
    // Text typed by the user may be an abbreviation, so rows whose JP contains it are found too.
    if (byUser) {
        const SqlFilter f = ContainsTextFilter(c_.dialect(), {"JP"}, text);
        sql += QStringLiteral(" or ") + f.sql;
        params += f.params;
    }
    rows.Open(sql, params);
    if (rows.count() == 0)
        MsgBox(this, QStringLiteral("无符合条件的往来单位！"), QStringLiteral("提示："), 0x30);
    int row = 0;
    PickFromPartnerMatches(dm_, rows, row);
    Edit_DWBM->setText(rows.count() > 0 ? rows.value(0, "BM").toString() : QString());
    ST_DWMC->setText(rows.count() > 0 ? rows.value(0, "MC").toString() : QString());
}

void TFormCX_TJ::FindDrug(bool byUser)
{
    const QString text = Edit_YPBM->text();
    if (text.isEmpty())
        return;
    RowSet rows(c_);
    QString sql = QStringLiteral("select * from BM_YP where BM=:bm");
    QList<QPair<QString, QVariant>> params{{"bm", text}};
    if (byUser) {
        const SqlFilter f = ContainsTextFilter(c_.dialect(), {"JP", "MC", "PZWH"}, text);
        // TM has to equal the typed text in full, while JP, MC and PZWH need just contain it.
        sql += QStringLiteral(" or TM=:tm or ") + f.sql;
        params.append({"tm", text});
        params += f.params;
    }
    rows.Open(sql, params);
    if (rows.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), QStringLiteral("提示："), 0x30);
        // Emptying the code keeps the failed text from being added, because MakeConditions makes
        // nothing of an empty key.
        Edit_YPBM->clear();
        ST_YPMC->clear();
        return;
    }
    int row = 0;
    // A true result ends the lookup with both fields untouched; otherwise row holds the match to
    // take over.
    if (PickFromDrugMatches(dm_, rows, QString(), row))
        return;
    Edit_YPBM->setText(rows.value(row, "BM").toString());
    ST_YPMC->setText(rows.value(row, "MC").toString());
}

void TFormCX_TJ::AddCondition()
{
    if (current_ < 0)
        return;
    // Appends none, one or two entries. Repeats are not merged, so adding the same value twice
    // gives two lines.
    conditions_ += MakeConditions(items_[current_], input());
    showConditions();
}

void TFormCX_TJ::RemoveCondition()
{
    // Table rows and conditions_ run in parallel, as showConditions() redraws the table after each
    // change, so the row is the index. It is -1 when no cell is current.
    const int row = DBGridEh2->currentRow();
    if (row < 0 || row >= conditions_.size())
        return;
    conditions_.removeAt(row);
    showConditions();
}

void TFormCX_TJ::ClearConditions()
{
    // Clears the list in memory; stored rows stay until OK is pressed, so cancelling keeps them.
    conditions_.clear();
    showConditions();
}

void TFormCX_TJ::showConditions()
{
    DBGridEh2->setRowCount(int(conditions_.size()));
    for (int r = 0; r < conditions_.size(); ++r) {
        // The table owns its cells, and setItem deletes the one it replaces, so redrawing needs no
        // clean-up.
        DBGridEh2->setItem(r, 0, new QTableWidgetItem(conditions_[r].item));
        DBGridEh2->setItem(r, 1, new QTableWidgetItem(conditions_[r].op));
        DBGridEh2->setItem(r, 2, new QTableWidgetItem(conditions_[r].shown));
    }
    // The last line becomes current after each redraw, so pressing remove repeatedly takes
    // conditions off from the end.
    if (!conditions_.isEmpty())
        DBGridEh2->setCurrentCell(int(conditions_.size()) - 1, 0);
}

void TFormCX_TJ::accept()
{
    // Built before the dialog closes, because the caller reads Condition afterwards. Conditions
    // skipped here stay in conditions_ and are still saved when the box is ticked.
    Condition = BuildConditionFilter(c_, items_, conditions_);
    // A failed save goes unreported: the condition still serves this query.
    SaveConditions(c_, dm_.OperatorCode, set_, conditions_, CheckBox1->isChecked());
    if (dm_.IniDefault)
        dm_.IniDefault->WriteBool(QStringLiteral("CX_TJ"), QStringLiteral("AutoSave"), CheckBox1->isChecked());
    QDialog::accept();
}
