/*
 * Two register descriptions over the table GSP_SJXGJL drive a list and an edit window for data
 * change requests, and a second list in which undecided requests are agreed or refused. In the
 * edit window a Targets child object adds five target groups; the checked one decides the row's LX
 * and which boxes show its BM, MC and XM. The descriptions' callbacks find that object by name, so
 * the editExtras hook has to run before the checks, afterLoad and the body of the edit window's
 * constructor. A save clears YJ, which brings the request into the approval list, where decide()
 * passes its ID to DecideDataChange and queries again.
 */
#include "GSP_SJXGJLForm.h"

#include "DataChangeRequest.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace gsp {

namespace {

const QString kHint = QStringLiteral("提示：");
// Compared with the stored YJ as well as shown: it hides the save button, blocks deletion and is
// bound by the list's filter, so a change of wording would miss the rows already stored.
const QString kAgreed = QStringLiteral("同意");

// The five target kinds in the order of their radio buttons.
struct KindGroup {
    const char* caption;
    // Stored in the row and matched again by restore(), so it has to stay the same for existing
    // rows to find their group.
    const char* word;      // LX
    const char* table;     // of the item captions; empty for business data
    const char* label;     // of the save's check on the code
    const char* notFound;
    // The last entry is empty for business data, which gets no choose button.
    const char* names[4];  // the code, name and item boxes and the choose button
};

// The index is also the radio button's id and the position in the lists of Targets. The code
// branches on it: 0 and 1 search drugs, 2 and 3 search partners, 4 searches documents. Reordering
// the groups means changing those tests too, and the group without a choose button has to stay
// last because chooses is indexed by the same number.
const KindGroup kGroups[5] = {
    {"基础数据 => 药品资料：", "药品资料", "BM_YP", "药品资料", "无符合条件的药品！",
     {"DBEdit_YPBM1", "DBEdit_YPMC1", "DBComboBox_YPXM1", "btChoiceYPZL1"}},
    {"基础数据 => 首营品种：", "首营品种", "GSP_FirstMedicine", "首营品种", "无符合条件的首营品种！",
     {"DBEdit_YPBM2", "DBEdit_YPMC2", "DBComboBox_YPXM2", "btChoiceYPZL2"}},
    {"基础数据 => 往来单位：", "往来单位", "BM_WLDW", "往来单位", "无符合条件的往来单位！",
     {"DBEdit_DWBM1", "DBEdit_DWMC1", "DBComboBox_DWXM1", "btChoiceWLDW1"}},
    {"基础数据 => 首营企业：", "首营企业", "GSP_FirstEnterprise", "首营企业", "无符合条件的首营企业！",
     {"DBEdit_DWBM2", "DBEdit_DWMC2", "DBComboBox_DWXM2", "btChoiceWLDW2"}},
    {"业务数据 => 单据类型：", "业务数据", "", "单据编号", "无符合条件的[单据编号]！",
     {"DBEdit_DJBH", "DBEdit_DJRQ", "DBComboBox_DJLX", ""}},
};

const QString kTargetsName = QStringLiteral("requestTargets");

// The request window's target groups and what they do; a child of the window, so that the frame's
// hooks, which run while the window is being made, reach it.
class Targets : public QObject {
public:
    // With the form as parent, the object is deleted together with the form and findChild can
    // reach it.
    explicit Targets(TRegisterEditForm& form) : QObject(&form), form_(form) { setObjectName(kTargetsName); }

    void build();
    // The checked group's boxes show the row's target; the others are empty and out of reach.
    void bind();
    // QButtonGroup reports -1 when nothing is checked; that counts as group 0, so the result can
    // always index kGroups and the widget lists.
    int checked() const { return group_->checkedId() < 0 ? 0 : group_->checkedId(); }
    void radioClicked(int kind);
    void restore();  // a stored request's kind, under the loading guard
    void lookup(const QString& text, bool typed);
    void codeEntered(int kind);
    void chooseDrug();
    void choosePartner();

    QButtonGroup* group_ = nullptr;
    QList<QRadioButton*> radios;
    QList<QLineEdit*> codes;
    QList<QLineEdit*> names;
    QList<QComboBox*> items;
    QList<QPushButton*> chooses;
    QCheckBox* history = nullptr;
    // Set while restore() moves the radio buttons, so that radioClicked, codeEntered and the item
    // text handler leave the row alone.
    bool loading = false;
    // Set while boxes are filled from the row, so that the change signals this causes are not
    // taken for the user's input and written back.
    bool showing = false;

private:
    RegisterRecord& record() { return form_.record(); }
    // Tells why a lookup failed, with the row's own code back in the box, and then puts the focus
    // on the given widget if there is one.
    void refused(int kind, const QString& message, QWidget* focus);

    TRegisterEditForm& form_;
};

// Targets has no Q_OBJECT macro, so it is looked up as a plain QObject by name and cast without a
// check: no other child may carry that name. The result is null until the editExtras hook has made
// the object.
Targets* targetsOf(const TRegisterEditForm& form) { return static_cast<Targets*>(form.findChild<QObject*>(kTargetsName)); }

// The frame's grid that holds the control itself, wherever the frame nests its grids.
QGridLayout* gridHolding(QLayout* layout, QWidget* w)
{
    // indexOf sees only the grid's direct items and gives -1 otherwise, hence the descent into
    // nested layouts below.
    if (auto* grid = qobject_cast<QGridLayout*>(layout); grid && grid->indexOf(w) >= 0)
        return grid;
    // An item that is a widget returns a null layout and is skipped, so layouts set on child
    // widgets are not searched.
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* child = layout->itemAt(i)->layout())
            if (QGridLayout* grid = gridHolding(child, w))
                return grid;
    return nullptr;
}

// Runs once per form: makes the group widgets, connects them to the row, then rearranges the
// frame's own controls around them. The row is written only in the handlers, not while building.
void Targets::build()
{
    auto* box = new QGroupBox(&form_);
    auto* grid = new QGridLayout(box);
    group_ = new QButtonGroup(this);
    TFormDM& dm = record().dm();
    for (int k = 0; k < 5; ++k) {
        const KindGroup& g = kGroups[k];
        auto* radio = new QRadioButton(QString::fromUtf8(g.caption), box);
        radio->setObjectName(QStringLiteral("RB%1").arg(k + 1));
        radio->setProperty("Tag", 9);
        group_->addButton(radio, k);
        auto* code = new QLineEdit(box);
        code->setObjectName(QLatin1String(g.names[0]));
        auto* name = new QLineEdit(box);
        name->setObjectName(QLatin1String(g.names[1]));
        // Filled from the row's MC, which a lookup writes; the user cannot type here or reach it
        // by keyboard.
        name->setReadOnly(true);
        name->setFocusPolicy(Qt::NoFocus);
        auto* item = new QComboBox(box);
        item->setObjectName(QLatin1String(g.names[2]));
        item->setMaxVisibleItems(20);
        // The first four kinds offer the table's item captions but accept free text as well; a
        // document type can only be picked from the list.
        if (k < 4) {
            item->setEditable(true);
            item->addItems(DataChangeItemCaptions(dm.MainConnection, QLatin1String(g.table)));
        } else {
            item->setEditable(false);
            for (const DataChangeDocumentKind& d : DataChangeDocumentKinds())
                item->addItem(d.name);
        }
        grid->addWidget(radio, k, 0);
        grid->addWidget(code, k, 1);
        grid->addWidget(name, k, 3);
        grid->addWidget(item, k, 4);
        radios << radio;
        codes << code;
        names << name;
        items << item;
        if (k < 4) {
            auto* choose = new QPushButton(QStringLiteral("..."), box);
            choose->setObjectName(QLatin1String(g.names[3]));
            // In a dialog an auto-default button can be pressed by Enter, which here would open a
            // picker while a code is being typed.
            choose->setAutoDefault(false);
            choose->setFocusPolicy(Qt::NoFocus);
            choose->setMaximumWidth(28);
            grid->addWidget(choose, k, 2);
            chooses << choose;
            connect(choose, &QPushButton::clicked, this, [this, k] { k < 2 ? chooseDrug() : choosePartner(); });
        }
        // clicked, unlike toggled, is not sent by setChecked and is sent again for a button
        // already checked; restore() and radioClicked() rely on both.
        connect(radio, &QRadioButton::clicked, this, [this, k] { radioClicked(k); });
        // editingFinished comes on Enter and again when the focus leaves; codeEntered() drops the
        // repeat by comparing with the row.
        connect(code, &QLineEdit::editingFinished, this, [this, k] { codeEntered(k); });
        if (k < 4)
            connect(item, &QComboBox::editTextChanged, this, [this, k](const QString& text) {
                // bind() and restore() also change this text, and boxes of unchecked groups are
                // emptied by bind(); none of that may overwrite XM.
                if (showing || loading || checked() != k)
                    return;
                record().setValue("XM", text);
                form_.markChanged();
            });
        else
            connect(item, &QComboBox::activated, this, [this, item] {
                // activated comes only from the user's choice, so the showing flag need not be
                // tested here.
                if (checked() != 4)
                    return;
                record().setValue("XM", item->currentText());
                form_.markChanged();
            });
    }
    grid->addWidget(new QLabel(QStringLiteral("(业务数据的审批执行仅保留记录，单据的修改需审批人手工处理。)"), box), 5, 0, 1, 5);
    radios.first()->setChecked(true);
    history = new QCheckBox(QStringLiteral("在基础数据审批通过的同时修改历史记录"), &form_);
    history->setObjectName(QStringLiteral("DBCheckBox1"));
    connect(history, &QCheckBox::toggled, this, [this](bool on) {
        // bind() ticks the box from the row, and toggled fires for that too.
        if (showing)
            return;
        record().setValue("BS", on ? QStringLiteral("T") : QStringLiteral("F"));
        form_.markChanged();
    });
    // Between the frame's entries and its buttons: department, applicant and date above the
    // target, the contents and the reason below it.
    auto* layout = static_cast<QVBoxLayout*>(form_.layout());
    // Position 1 counts on the frame's entries being the layout's first item.
    layout->insertWidget(1, box);
    layout->insertWidget(2, history);
    // The contents and the reason go below the targets: a grid of their own.
    auto* lower = new QGridLayout;
    int line = 0;
    for (const char* column : {"YNR", "XNR", "BGYY"}) {
        QWidget* w = form_.control(QLatin1String(column));
        QGridLayout* frameGrid = gridHolding(layout, w);
        Q_ASSERT(frameGrid);
        const int at = frameGrid->indexOf(w);
        int row = 0, col = 0, rs = 0, cs = 0;
        frameGrid->getItemPosition(at, &row, &col, &rs, &cs);
        // Counts on the frame placing each label in column 0 of its control's row.
        QWidget* label = frameGrid->itemAtPosition(row, 0)->widget();
        // removeWidget only takes the widget out of the layout; it keeps its parent and is placed
        // again below.
        frameGrid->removeWidget(label);
        frameGrid->removeWidget(w);
        lower->addWidget(label, line, 0);
        lower->addWidget(w, line, 1);
        ++line;
    }
    // Inserting at 2 pushes the history box from 2 to 3, so the order becomes entries (0), targets
    // (1), contents and reason (2), history box (3), then the rest of the frame.
    layout->insertLayout(2, lower);
    // The keys' order is the order seen.
    QList<QWidget*> order{form_.DBLookupComboboxEh_BM, form_.control(QStringLiteral("SQR")),
                          form_.control(QStringLiteral("RQ"))};
    // The name boxes and choose buttons are left out because they take no keyboard focus.
    for (int k = 0; k < 5; ++k)
        order << radios[k] << codes[k] << items[k];
    order << form_.control(QStringLiteral("YNR")) << form_.control(QStringLiteral("XNR"))
          << form_.control(QStringLiteral("BGYY")) << history << form_.btPrior << form_.btNext << form_.btSave
          << form_.btExit;
    // setTabOrder links one pair at a time, so the chain has to be built from front to back.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Copies from the row to the boxes, never the other way. It has to be called after each change of
// BM, MC, XM or of the checked group made in code, or the boxes show the old target.
void Targets::bind()
{
    showing = true;
    const int k = checked();
    for (int i = 0; i < 5; ++i) {
        const bool bound = i == k;
        codes[i]->setText(bound ? record().value("BM").toString() : QString());
        names[i]->setText(bound ? record().value("MC").toString() : QString());
        const QString item = bound ? record().value("XM").toString() : QString();
        // Free text is shown even when the list does not contain it. For the fixed document list,
        // findText gives -1 for an unknown or empty type, which leaves nothing selected.
        if (items[i]->isEditable())
            items[i]->setEditText(item);
        else
            items[i]->setCurrentIndex(items[i]->findText(item));
        codes[i]->setEnabled(bound);
        items[i]->setEnabled(bound);
        codes[i]->setFocusPolicy(bound ? Qt::StrongFocus : Qt::NoFocus);
        items[i]->setFocusPolicy(bound ? Qt::StrongFocus : Qt::NoFocus);
        // chooses holds four buttons for five groups.
        if (i < chooses.size())
            chooses[i]->setEnabled(bound);
    }
    history->setChecked(record().value("BS").toString() == QLatin1String("T"));
    showing = false;
}

void Targets::radioClicked(int kind)
{
    if (loading)
        return;
    // Any click, the checked button's too, starts the target again.
    RegisterRecord& r = record();
    // A code, name and item found under one kind mean nothing under another, so they are cleared
    // together with the change of LX.
    r.setValue("BM", QString());
    r.setValue("MC", QString());
    r.setValue("XM", QString());
    r.setValue("LX", QString::fromUtf8(kGroups[kind].word));
    form_.markChanged();
    bind();
}

// Checks the radio button that matches the stored LX and shows its target. For example, 往来单位
// matches index 2, so bind() fills DBEdit_DWBM1 and its neighbours and disables the other four
// groups.
void Targets::restore()
{
    const QString word = record().value("LX").toString();
    loading = true;
    for (int k = 0; k < 5; ++k)
        if (word == QString::fromUtf8(kGroups[k].word))
            radios[k]->setChecked(true);
    loading = false;
    // A kind the row does not name stays the one checked; the save writes that one.
    record().setValue("LX", QString::fromUtf8(kGroups[checked()].word));
    bind();
}

void Targets::refused(int kind, const QString& message, QWidget* focus)
{
    // The box shows the row's code again before the message takes the focus away.
    showing = true;
    // If the row holds A1 and ZZ was typed, the box returns to A1. The editingFinished sent when
    // the message takes the focus then finds equal texts in codeEntered(), and no second search or
    // message follows.
    codes[kind]->setText(record().value("BM").toString());
    showing = false;
    MsgBox(&form_, message, kHint, mb::Ok | mb::IconWarning);
    if (focus)
        focus->setFocus();
}

void Targets::codeEntered(int kind)
{
    if (showing || loading || checked() != kind)
        return;
    const QString text = codes[kind]->text();
    // After a successful lookup bind() has put the row's own BM in the box, so merely leaving it
    // does not search again.
    if (text == record().value("BM").toString())
        return;
    lookup(text, true);
}

// Turns a text into the checked kind's BM and MC. The row is written only at the end, after a
// match; an empty text, no match or a cancelled choice returns earlier and keeps the former
// target. 'typed' matters to the drug search alone.
void Targets::lookup(const QString& text, bool typed)
{
    if (text.isEmpty())
        return;
    const int k = checked();
    const KindGroup& g = kGroups[k];
    TFormDM& dm = record().dm();
    QString code, name;
    if (k < 2) {
        RowSet matches(dm.MainConnection);
        record().FindDrugs(text, typed, matches);
        if (matches.count() == 0) {
            refused(k, QString::fromUtf8(g.notFound), codes[k]);
            return;
        }
        // The match list is needed only when there is a choice to make; a single match does not
        // depend on that window being available.
        if (matches.count() > 1 && !Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), &form_))
            return;
        int row = 0;
        if (PickFromDrugMatches(dm, matches, QString(), row))
            return;
        // A negative index, meaning no row was set, falls back to the first match; matches is
        // known not to be empty here.
        row = std::max(row, 0);
        code = matches.value(row, "BM").toString();
        name = matches.value(row, "MC").toString();
    } else if (k < 4) {
        // Enabled partners by code, pinyin, telephone or mobile, also for the choose button's code.
        PartnerLookup how;
        how.contains = {db::Name("JP"), db::Name("DH"), db::Name("SJ")};
        how.typed = true;
        how.enabledOnly = true;
        // Cancelling the match list must leave the request's target as it was.
        how.cancelTakesRow = false;
        // The lookup stays silent on no match because refused() below shows this group's own
        // message.
        how.tellNone = false;
        RowSet partner(dm.MainConnection);
        const PartnerFound found = FindPartnerByText(dm, &form_, text, QString(), how, partner);
        if (found == PartnerFound::None) {
            refused(k, QString::fromUtf8(g.notFound), codes[k]);
            return;
        }
        if (found == PartnerFound::Cancelled || partner.count() == 0)
            return;
        code = partner.value(0, "BM").toString();
        name = partner.value(0, "MC").toString();
    } else {
        // For business data XM holds the document type, which decides where the number is
        // searched. So the type has to be chosen first, and the focus goes to its box when it is
        // empty.
        const QString kind = record().value("XM").toString();
        if (kind.isEmpty()) {
            refused(k, QStringLiteral("请先选择[单据类型]！"), items[k]);
            return;
        }
        if (!FindDataChangeDocument(dm.MainConnection, kind, text, code, name)) {
            refused(k, QString::fromUtf8(g.notFound), codes[k]);
            return;
        }
    }
    record().setValue("BM", code);
    record().setValue("MC", name);
    form_.markChanged();
    // Puts the found code in place of the typed text, such as a pinyin or telephone number.
    bind();
}

void Targets::chooseDrug()
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP"), QStringLiteral("药品选择"), &form_))
        return;
    QStringList params{QString(), QStringLiteral("0")};
    // The picker hands the chosen code back in the first entry. It goes through lookup() like a
    // typed one, so BM and MC are written in one place.
    if (PickDrug(params) && !params.isEmpty())
        lookup(params.first(), false);
}

void Targets::choosePartner()
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceWldw"), QStringLiteral("往来单位选择"), &form_))
        return;
    QString code, name;
    // The picker's name is not used: lookup() searches the code again and takes the name from
    // there. A partner that is not enabled is therefore refused even when picked.
    if (PickPartner(code, name, QStringLiteral("GHS")))
        lookup(code, false);
}

// Runs after a row is loaded. A new request starts with the operator as applicant and the first
// kind; a stored one gets its own kind back.
void afterLoad(TRegisterEditForm& form)
{
    Targets* t = targetsOf(form);
    RegisterRecord& record = form.record();
    TFormDM& dm = record.dm();
    if (record.isNew()) {
        record.setValue("SQR", dm.OperatorName);
        // setChecked sends no clicked signal, so LX has to be set separately on the next line.
        t->radios.first()->setChecked(true);
        record.setValue("LX", QString::fromUtf8(kGroups[0].word));
        form.btSave->show();
        form.showRow();
        t->bind();
    } else {
        t->restore();
        // An agreed request can be opened but not saved again; a pending or refused one can.
        form.btSave->setVisible(record.value("YJ").toString() != kAgreed);
    }
    // The date only for an operator who may change document dates.
    form.picker(QStringLiteral("RQ"))->setEnabled(!dm.Settings.DenyChangeBillDate);
}

// BM and MC hold a code and a name, or a document's number and date, depending on LX; hence the
// double captions.
QList<RegisterColumn> requestColumns()
{
    const QString day = QStringLiteral("yyyy/MM/dd");
    return {
        {"BMMC", QStringLiteral("部门"), 10},
        {"RQ", QStringLiteral("申请日期"), 10, false, false, day},
        {"LX", QStringLiteral("数据类型"), 8},
        {"BM", QStringLiteral("编码/单据编号"), 14},
        {"MC", QStringLiteral("名称/单据日期"), 16},
        {"XM", QStringLiteral("变更项目"), 12},
        {"YNR", QStringLiteral("原内容"), 16},
        {"XNR", QStringLiteral("新内容"), 16},
        {"BGYY", QStringLiteral("变更原因"), 16},
        {"BS", QStringLiteral("更新历史记录"), 6, true},
        {"SQR", QStringLiteral("申请人"), 8},
        {"SHR", QStringLiteral("审核人"), 8},
        {"SHRQ", QStringLiteral("审核日期"), 10, false, false, day},
        {"YJ", QStringLiteral("审核意见"), 8},
    };
}

// What both lists share: the table, the period, the department, the columns and the order.
RegisterDescription listBase()
{
    RegisterDescription r;
    r.table = "GSP_SJXGJL";
    r.dateColumn = "RQ";
    r.dateLabel = QStringLiteral("申请日期：");
    r.orderBy = QStringLiteral("RQ,ID");
    r.columns = requestColumns();
    return r;
}

// The list's own look: no conditions, no print; BS as a tick box.
void listLook(TRegisterListForm& list)
{
    for (QPushButton* b : {list.tbTJ, list.tbPrint, list.tbPrintFormat})
        b->hide();
    DataGrid& grid = *list.DBGridEh1;
    // columnOf gives a negative index when the column is absent. The changed setting reaches the
    // grid through applyColumns.
    if (const int bs = grid.columnOf(QStringLiteral("BS")); bs >= 0) {
        grid.columns()[bs].tick = true;
        grid.applyColumns();
    }
}

}  // namespace

// Built on the first call and kept for the life of the program, so windows and the registry may
// hold its address.
const RegisterDescription& DataChangeRequests()
{
    static const RegisterDescription d = [] {
        RegisterDescription r = listBase();
        r.code = QStringLiteral("SJXGJL");
        r.caption = QStringLiteral("数据修改记录");
        r.editCaption = QStringLiteral("数据修改申请");
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department, 9},
            {QStringLiteral("申 请 人："), "SQR", ControlKind::Text, 9},
            {QStringLiteral("申请日期："), "RQ", ControlKind::Date, 9},
            {QStringLiteral("原 内 容："), "YNR", ControlKind::Text, 9},
            {QStringLiteral("新 内 容："), "XNR", ControlKind::Text, 9},
            {QStringLiteral("变更原因："), "BGYY", ControlKind::Text, 9},
        };
        r.defaults = {{db::Name("BGYY"), QStringLiteral("前期录入错误")}, {db::Name("BS"), QStringLiteral("F")}};
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen}};
        // Adds a pair of checks for each kind, and 'when' lets only the checked kind's pair apply.
        // With 往来单位 checked (k = 2), an empty BM is reported under that label and the focus goes
        // to codes[2], while the other four pairs are passed over.
        for (int k = 0; k < 5; ++k) {
            auto only = [k](TRegisterEditForm& form) { return targetsOf(form)->checked() == k; };
            RequiredCheck code{"BM", QString::fromUtf8(kGroups[k].label), k < 4 ? CheckKind::NotChosen : CheckKind::Empty};
            code.when = only;
            code.focus = [k](TRegisterEditForm& form) -> QWidget* { return targetsOf(form)->codes[k]; };
            RequiredCheck item{"XM", k < 4 ? QStringLiteral("变更项目") : QStringLiteral("单据类型"), CheckKind::NotChosen};
            item.when = only;
            item.focus = [k](TRegisterEditForm& form) -> QWidget* { return targetsOf(form)->items[k]; };
            // A document's kind is asked for before its number.
            if (k < 4)
                r.checks << code << item;
            else
                r.checks << item << code;
        }
        r.checks << RequiredCheck{"YNR", QStringLiteral("原内容"), CheckKind::Empty}
                 << RequiredCheck{"XNR", QStringLiteral("新内容"), CheckKind::Empty}
                 << RequiredCheck{"BGYY", QStringLiteral("变更原因"), CheckKind::Empty};
        // Not a leak: the form is the parent of Targets and deletes it.
        r.editExtras = [](TRegisterEditForm& form) { (new Targets(form))->build(); };
        r.afterLoad = afterLoad;
        // Every save asks for a decision again, a refused request's too.
        r.beforeSave = [](RegisterRecord& record) { record.setValue("YJ", QVariant()); };
        r.listFilter = [](TRegisterListForm& list) {
            SqlFilter f;
            // The callback gets the base list class, so the buttons are found by the object names
            // the list's constructor gives them. A button not found counts as unchecked, and
            // without a choice of 同意 or 不同意 the filter stays empty and shows every opinion.
            const auto* agreed = list.findChild<QRadioButton*>(QStringLiteral("RB1"));
            const auto* refused = list.findChild<QRadioButton*>(QStringLiteral("RB2"));
            if ((agreed && agreed->isChecked()) || (refused && refused->isChecked())) {
                f.sql = QStringLiteral("YJ=:opinion");
                f.params.append({QStringLiteral("opinion"), agreed && agreed->isChecked() ? kAgreed : QStringLiteral("不同意")});
            }
            return f;
        };
        // An agreed request is the approver's record: only the administrator's login removes it.
        r.beforeDelete = [](TRegisterListForm& list, int row) {
            // The login is compared in lower case, so Admin and ADMIN pass as well. Requests that
            // are pending or refused are not held back here.
            if (list.rows().value(row, "YJ").toString() == kAgreed &&
                list.dm().LoginName.toLower() != QLatin1String("admin")) {
                MsgBox(&list, QStringLiteral("该记录已审核，不能删除！"), kHint, mb::Ok | mb::IconWarning);
                return false;
            }
            return true;
        };
        UseWindowClasses<TFormGSP_SJXGJL_List, TFormGSP_SJXGJL_Add>(r);
        return r;
    }();
    return d;
}

const RegisterDescription& DataChangeApprovals()
{
    static const RegisterDescription d = [] {
        RegisterDescription r = listBase();
        r.code = QStringLiteral("SJXGJL_Audit");
        r.caption = QStringLiteral("数据修改审批");
        r.listFilter = [](TRegisterListForm&) {
            SqlFilter f;
            // Undecided is stored either as null or as an empty text; both have to be listed.
            f.sql = QStringLiteral("(YJ is null or YJ='')");
            return f;
        };
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_SJXGJL_Audit(owner, dm); };
        return r;
    }();
    return d;
}

TFormGSP_SJXGJL_List::TFormGSP_SJXGJL_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, DataChangeRequests())
{
    listLook(*this);
    addToPeriodBar(new QLabel(QStringLiteral("审核意见："), this));
    RB1 = new QRadioButton(QStringLiteral("同意"), this);
    RB2 = new QRadioButton(QStringLiteral("不同意"), this);
    RB0 = new QRadioButton(QStringLiteral("全部"), this);
    const QPair<QRadioButton*, const char*> radios[] = {{RB1, "RB1"}, {RB2, "RB2"}, {RB0, "RB0"}};
    for (const auto& [radio, name] : radios) {
        radio->setObjectName(QLatin1String(name));
        addToPeriodBar(radio);
    }
    // 全部 at the start means the first query is not narrowed by opinion.
    RB0->setChecked(true);
}

TFormGSP_SJXGJL_Add::TFormGSP_SJXGJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, DataChangeRequests(), parent)
{
    // The base constructor has to have run the editExtras hook by now; the lists copied below hold
    // pointers to widgets the form owns.
    Targets* t = targetsOf(*this);
    radios = t->radios;
    codes = t->codes;
    names = t->names;
    items = t->items;
    chooses = t->chooses;
    DBCheckBox1 = t->history;
    DBEdit_SQR = edit(QStringLiteral("SQR"));
    DBEdit_YNR = edit(QStringLiteral("YNR"));
    DBEdit_XNR = edit(QStringLiteral("XNR"));
    DBEdit_BGYY = edit(QStringLiteral("BGYY"));
    const QPair<QWidget*, const char*> named[] = {{DBLookupComboboxEh_BM, "DBLookupComboboxEh_CK"},
                                                  {Edit_BMMC, "DBEdit_BMMC"},
                                                  {DBEdit_SQR, "DBEdit_SQR"},
                                                  {picker(QStringLiteral("RQ")), "DateTimePicker_RQ"},
                                                  {DBEdit_YNR, "DBEdit_YNR"},
                                                  {DBEdit_XNR, "DBEdit_XNR"},
                                                  {DBEdit_BGYY, "DBEdit_BGYY"}};
    for (const auto& [w, name] : named)
        w->setObjectName(QLatin1String(name));
}

// The same path as the code box and the choose buttons, always for the group now checked.
void TFormGSP_SJXGJL_Add::BMSetText(const QString& text, bool typed) { targetsOf(*this)->lookup(text, typed); }

int TFormGSP_SJXGJL_Add::checkedKind() const { return targetsOf(*this)->checked(); }

TFormGSP_SJXGJL_Audit::TFormGSP_SJXGJL_Audit(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, DataChangeApprovals())
{
    listLook(*this);
    for (QPushButton* b : {tbAdd, tbEdit})
        b->hide();
    BitBtn1 = new QPushButton(QStringLiteral("同意(&Y)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("不同意(&N)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        addToPeriodBar(b);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &TFormGSP_SJXGJL_Audit::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormGSP_SJXGJL_Audit::BitBtn2Click);
    // It opens on today's pending requests.
    tbHZClick();
}

void TFormGSP_SJXGJL_Audit::BitBtn1Click() { decide(true); }

void TFormGSP_SJXGJL_Audit::BitBtn2Click() { decide(false); }

// Asks, then lets DecideDataChange settle the current row. A refusal or a database error leaves
// the list as it is; any other result ends in a new query.
void TFormGSP_SJXGJL_Audit::decide(bool agree)
{
    if (!queried() || rows().count() == 0)
        return;
    // Taken before the question is shown, so the decision concerns the row that was current at the
    // click.
    CurrentId = rows().value(currentRow(), "ID").toString();
    const QString question =
        agree ? QStringLiteral("您确信已同意执行该数据修改申请吗?") : QStringLiteral("您确信不同意执行该数据修改申请吗?");
    // 否 is the default button, so a hasty Enter decides nothing.
    if (MsgBox(this, question, kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    TFormDM& dm = this->dm();
    // The decision is stamped with the server's time, not with the workstation's clock.
    const QDateTime at = dm.GetServerNow();
    DataChangeDecision result = DataChangeDecision::Decided;
    try {
        result = DecideDataChange(dm.MainConnection, CurrentId.toLongLong(), agree, dm.OperatorName, at);
    } catch (const DataChangeRefused& e) {
        MsgBox(this, e.message(), kHint, mb::Ok | mb::IconWarning);
        return;
    } catch (const db::DbError& e) {
        // Rolled back: the request is still pending, the list stays as it is.
        ShowErrorBox(this, e.message());
        return;
    }
    // Not a return: the list is queried again below, so a request decided at another workstation
    // drops out of it.
    if (result == DataChangeDecision::TakenByOther)
        MsgBox(this, QStringLiteral("该申请已被其他用户审批！"), kHint, mb::Ok | mb::IconWarning);
    tbHZClick();
}

void RegisterDataChangeWindows()
{
    // The lambdas copy this pointer and run later; it stays valid because the description is
    // static.
    const RegisterDescription* d = &DataChangeRequests();
    WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
        // FormDM is dereferenced when the window is opened, so it need not exist yet at
        // registration.
        return d->makeList(owner, *FormDM);
    });
    WindowRegistry::Register(d->editClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
        // Opened this way the edit window has no list behind it, hence the null parent list.
        return d->makeEdit(owner, *FormDM, nullptr);
    });
    WindowRegistry::Register(QStringLiteral("TFormGSP_SJXGJL_Audit"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_SJXGJL_Audit(owner, *FormDM);
    });
}

}  // namespace gsp
