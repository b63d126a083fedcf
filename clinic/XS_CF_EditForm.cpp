/*
 * Shows one CFD_ZB row in a modal form and writes the edits back. The constructor builds the
 * controls, opens the row, fills the pick lists, shows the row and only then connects the change
 * signals, so the first fill is not taken for typing. After that the row is what counts: typing
 * reaches it through take, and saving checks and writes the row, not the controls. A save that
 * meets another user's change reads the row again, lays this window's edits over it and tries once
 * more. With no row loaded, typing, picking and saving do nothing.
 */
#include "XS_CF_EditForm.h"

#include "PrescriptionHeader.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kGone = QStringLiteral("单据已被其他用户修改或删除。");

// Shared by the first load and the reload after a conflict, so both bring the same columns of the
// same row.
const QString kRowSql = QStringLiteral("select * from CFD_ZB where ID=:id");

// Null and blanks both come out as an empty string, which is what the required-field check and the
// comparison in take rely on.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Editable, so a stored value that is not among the items can still be shown and kept. Qt selects
// the first item when an empty box is filled; index -1 takes that back and leaves the box blank.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items = {})
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

}  // namespace

TFormXS_CF_Edit* TFormXS_CF_Edit::CreateFor(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormXS_CF_Edit(owner, dm, id);
}

// The steps depend on their order: the row must be open before the staff lists can be read for its
// department, and showRow must follow the list filling, because adding items to an empty box
// selects the first one and showRow puts the row's own value back.
TFormXS_CF_Edit::TFormXS_CF_Edit(QWidget* owner, TFormDM& dm, const QString& id)
    : QDialog(owner), dm_(dm), row_(std::make_unique<RowSet>(dm.MainConnection)), id_(id)
{
    setObjectName(QStringLiteral("FormXS_CF_Edit"));
    setWindowTitle(QStringLiteral("处方标题信息编辑"));
    DBEdit_ID = edit(this, "DBEdit_ID");
    DBEdit_ID->setReadOnly(true);
    DBEdit_XM = edit(this, "DBEdit_XM");
    DBComboBox_XB = combo(this, "DBComboBox_XB", {QStringLiteral("男"), QStringLiteral("女")});
    DBComboBox_NL = combo(this, "DBComboBox_NL", {QStringLiteral("小孩"), QStringLiteral("成人"), QStringLiteral("老人")});
    DBEdit_SR = edit(this, "DBEdit_SR");
    DBEdit_DZ = edit(this, "DBEdit_DZ");
    DBEdit_DH = edit(this, "DBEdit_DH");
    DBEdit_SFZH = edit(this, "DBEdit_SFZH");
    DBComboBox_CFLY = combo(this, "DBComboBox_CFLY");
    DBComboBox_CFLX = combo(this, "DBComboBox_CFLX");
    DBComboBox_CFYS = combo(this, "DBComboBox_CFYS");
    DBComboBox_TPRY = combo(this, "DBComboBox_TPRY");
    DBComboBox_SFYS = combo(this, "DBComboBox_SFYS");
    btChoiceWLDW = new QPushButton(QStringLiteral("选择"), this);
    btChoiceWLDW->setObjectName(QStringLiteral("btChoiceWLDW"));
    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    // A dialog would otherwise let Enter press one of these buttons, while keyPressEvent uses
    // Enter to move between the controls.
    for (QPushButton* b : {btChoiceWLDW, btSave, btExit})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    const std::pair<const char*, QWidget*> fields[] = {
        {"处方单号：", DBEdit_ID},       {"姓    名：", DBEdit_XM},       {"性    别：", DBComboBox_XB},
        {"年    龄：", DBComboBox_NL},   {"出生日期：", DBEdit_SR},       {"家庭住址：", DBEdit_DZ},
        {"联系电话：", DBEdit_DH},       {"身份证号：", DBEdit_SFZH},     {"处方来源：", DBComboBox_CFLY},
        {"处方类型：", DBComboBox_CFLX}, {"处方医师：", DBComboBox_CFYS}, {"调配人员：", DBComboBox_TPRY},
        {"审方药师：", DBComboBox_SFYS}};
    int n = 0;
    // Two label and control pairs go on each grid row. The fourth field has n = 3, so it lands on
    // row 1 with its label in column 2 and its control in column 3.
    for (const auto& [label, control] : fields) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), n / 2, (n % 2) * 2);
        grid->addWidget(control, n / 2, (n % 2) * 2 + 1);
        ++n;
    }
    // Column 4 is the first one free of fields; row 0 puts the button beside the name.
    grid->addWidget(btChoiceWLDW, 0, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    db::Connection& c = dm_.MainConnection;
    DBComboBox_CFLY->addItems(PrescriptionWords(c, QStringLiteral("LY")));
    DBComboBox_CFLX->addItems(PrescriptionWords(c, QStringLiteral("LX")));
    row_->Open(kRowSql, {{QStringLiteral("id"), id}}, db::Name("CFD_ZB"));
    if (row_->count() > 0) {
        // The staff are the stock department's: a clinic section's are its store's.
        stockDept_ = text(row_->value(0, QStringLiteral("BMBM")));
        ResolveStockDepartment(dm_, stockDept_);
        // The two sources are joined without removing duplicates. A name found in both counts
        // twice, so the list then has two entries and is not filled in by the one-name rule below.
        const QStringList doctors = PrescriptionWords(c, QStringLiteral("CF")) + StaffByPost(c, stockDept_, QStringLiteral("处方开据岗"));
        const QStringList dispensers =
            PrescriptionWords(c, QStringLiteral("TP")) + StaffByPost(c, stockDept_, QStringLiteral("处方调配岗"));
        const QStringList pharmacists = StaffByPost(c, stockDept_, QStringLiteral("处方审核岗"));
        DBComboBox_CFYS->addItems(doctors);
        DBComboBox_TPRY->addItems(dispensers);
        DBComboBox_SFYS->addItems(pharmacists);
        // A list of one name is the name.
        const std::pair<const char*, const QStringList*> lists[] = {
            {"CFYS", &doctors}, {"TPRY", &dispensers}, {"SFYS", &pharmacists}};
        // This replaces whatever the row held in that column. It goes into the row before showRow,
        // so the box shows the name and a save includes it.
        for (const auto& [column, names] : lists)
            if (names->size() == 1)
                row_->setValue(0, QString::fromLatin1(column), names->front());
    }
    // Also needed without a row: it blanks the boxes whose first item was selected by the filling
    // above.
    showRow();

    const std::pair<QLineEdit*, const char*> edits[] = {
        {DBEdit_XM, "XM"}, {DBEdit_DZ, "DZ"}, {DBEdit_DH, "DH"}, {DBEdit_SFZH, "SFZH"}};
    // textEdited fires for typing only, not for setText. The column name is captured by value
    // because the loop variable is gone when the signal comes.
    for (const auto& [e, column] : edits)
        connect(e, &QLineEdit::textEdited, this, [this, column = column](const QString& v) { take(column, v); });
    // take has to run first, since SQL_ZBSRChange reads the birth date from the row and not from
    // the box.
    connect(DBEdit_SR, &QLineEdit::textEdited, this, [this](const QString& v) {
        take("SR", v);
        SQL_ZBSRChange();
    });
    const std::pair<QComboBox*, const char*> combos[] = {{DBComboBox_XB, "XB"},     {DBComboBox_NL, "NL"},
                                                         {DBComboBox_CFLY, "CFLY"}, {DBComboBox_CFLX, "CFLX"},
                                                         {DBComboBox_CFYS, "CFYS"}, {DBComboBox_TPRY, "TPRY"},
                                                         {DBComboBox_SFYS, "SFYS"}};
    // currentTextChanged reports both a picked item and typed text, but also text set by code,
    // which is why showRow and SQL_ZBSRChange block the box's signals.
    for (const auto& [box, column] : combos)
        connect(box, &QComboBox::currentTextChanged, this, [this, column = column](const QString& v) { take(column, v); });
    connect(btChoiceWLDW, &QPushButton::clicked, this, &TFormXS_CF_Edit::btChoiceWLDWClick);
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btExit, &QPushButton::clicked, this, &TFormXS_CF_Edit::reject);
    DBEdit_XM->setFocus();
}

// Defined here because the header only declares RowSet, and the unique_ptr needs the full type to
// delete it.
TFormXS_CF_Edit::~TFormXS_CF_Edit() = default;

// The only way from the row back to the controls as a whole: a setValue on the row does not move
// them, so code that changes several columns has to call this afterwards.
void TFormXS_CF_Edit::showRow()
{
    const bool has = row_->count() > 0;
    auto value = [&](const char* column) { return has ? text(row_->value(0, QLatin1String(column))) : QString(); };
    const std::pair<QLineEdit*, const char*> edits[] = {{DBEdit_ID, "ID"}, {DBEdit_XM, "XM"},   {DBEdit_SR, "SR"},
                                                        {DBEdit_DZ, "DZ"}, {DBEdit_DH, "DH"}, {DBEdit_SFZH, "SFZH"}};
    for (const auto& [e, column] : edits) {
        const QSignalBlocker block(e);
        e->setText(value(column));
    }
    const std::pair<QComboBox*, const char*> combos[] = {{DBComboBox_XB, "XB"},     {DBComboBox_NL, "NL"},
                                                         {DBComboBox_CFLY, "CFLY"}, {DBComboBox_CFLX, "CFLX"},
                                                         {DBComboBox_CFYS, "CFYS"}, {DBComboBox_TPRY, "TPRY"},
                                                         {DBComboBox_SFYS, "SFYS"}};
    for (const auto& [box, column] : combos) {
        const QSignalBlocker block(box);
        box->setEditText(value(column));
    }
}

// Both sides are compared trimmed. A stored "女 " and a typed "女" are equal, so the stored value
// stays as it is and no change arises from the blanks alone.
void TFormXS_CF_Edit::take(const char* column, const QString& value)
{
    if (row_->count() == 0)
        return;
    const QString name = QString::fromLatin1(column);
    // Moving the focus over a box writes nothing that was not changed.
    if (text(row_->value(0, name)) == value.trimmed())
        return;
    row_->setValue(0, name, value.trimmed());
}

// Runs on each keystroke in the birth date. When the date is empty or yields no age, as a
// half-typed one may, the age already in the row stays.
void TFormXS_CF_Edit::SQL_ZBSRChange()
{
    if (row_->count() == 0)
        return;
    const QString birth = text(row_->value(0, QStringLiteral("SR")));
    if (birth.isEmpty())
        return;
    // The age is counted to the session date, with this computer's date used only when the session
    // has none.
    const std::optional<int> age = AgeInYearsOfDays(birth, dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate());
    if (!age)
        return;
    row_->setValue(0, QStringLiteral("NL"), QString::number(*age));
    // The row already holds the age, so the box is updated silently instead of sending the same
    // value through take.
    const QSignalBlocker block(DBComboBox_NL);
    DBComboBox_NL->setEditText(QString::number(*age));
}

// A cancelled pick or a partner without patient data leaves the row untouched.
void TFormXS_CF_Edit::btChoiceWLDWClick()
{
    QString code, name;
    if (row_->count() == 0 || !PickPartner(code, name, QStringLiteral("KH")))
        return;
    const std::optional<QVariantMap> patient = PatientOfPartner(dm_.MainConnection, code);
    if (!patient)
        return;
    // The map's keys are used directly as column names of the row, so PatientOfPartner must
    // deliver names that CFD_ZB has.
    for (auto it = patient->cbegin(); it != patient->cend(); ++it)
        row_->setValue(0, it.key(), it.value());
    // Before showRow, so the age derived from the patient's birth date is in the row when the
    // controls are refreshed.
    SQL_ZBSRChange();
    showRow();
}

// Returns true only after the commit. The window stays open either way; closing it is left to the
// user.
bool TFormXS_CF_Edit::btSaveClick()
{
    if (row_->count() == 0)
        return false;
    const std::pair<const char*, QWidget*> required[] = {
        {"XM", DBEdit_XM},         {"XB", DBComboBox_XB},     {"DH", DBEdit_DH},         {"CFLY", DBComboBox_CFLY},
        {"CFLX", DBComboBox_CFLX}, {"CFYS", DBComboBox_CFYS}, {"TPRY", DBComboBox_TPRY}, {"SFYS", DBComboBox_SFYS}};
    // Matched to the required fields by position through n, so both lists must be changed together
    // and in the same order.
    static const char* const labels[] = {"姓名", "性别", "联系电话", "处方来源", "处方类型", "处方医师", "调配人员", "审方药师"};
    int n = 0;
    for (const auto& [column, control] : required) {
        // Stops at the first empty field and puts the focus there, so the user is told of one
        // field at a time.
        if (WarnIfEmpty(this, text(row_->value(0, QLatin1String(column))), QString::fromUtf8(labels[n++]))) {
            control->setFocus();
            return false;
        }
    }
    QString failure;
    // Two attempts at most. A conflict in the first reloads the row and goes round again; a
    // conflict in the second keeps its message and ends the loop. Other database errors are not
    // retried.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db::Transaction t(dm_.MainConnection);
            row_->ApplyUpdates();
            t.commit();
            // Clears the message left by a first attempt that met a conflict; otherwise the
            // successful second one would be reported as failed.
            failure.clear();
            break;
        } catch (const ConcurrentChange& e) {
            // Another user wrote the row since it was read (the queue's 接收, another edit): once
            // more over the row as it is now.
            failure = e.message();
            if (attempt == 0 && !reloadKeepingEdits()) {
                failure = kGone;
                break;
            }
        } catch (const db::DbError& e) {
            failure = e.message();
            break;
        }
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kNotice, mb::Ok | mb::IconWarning);
        return false;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kNotice, mb::Ok);
    return true;
}

// The edits are collected before Open, which replaces the row and its original values. If this
// window changed DH and another user changed DZ, the result has this window's DH and the other
// user's DZ.
bool TFormXS_CF_Edit::reloadKeepingEdits()
{
    QList<QPair<QString, QVariant>> edits;
    for (const RowSet::Column& c : row_->columns())
        if (row_->value(0, c.name) != row_->originalValue(0, c.name))
            edits.append({c.name, row_->value(0, c.name)});
    row_->Open(kRowSql, {{QStringLiteral("id"), id_}}, db::Name("CFD_ZB"));
    // The row set is now empty, so later saves return at once and the window closes without a
    // question.
    if (row_->count() == 0)
        return false;
    for (const auto& [column, value] : edits)
        row_->setValue(0, column, value);
    showRow();
    return true;
}

// The constructor cannot refuse to open, so a missing row is noticed here, before anything is
// shown.
int TFormXS_CF_Edit::exec()
{
    if (row_->count() == 0) {
        MsgBox(this, kGone, kNotice, mb::Ok | mb::IconWarning);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

bool TFormXS_CF_Edit::mayClose()
{
    if (closing_ || row_->count() == 0 || !row_->HasPendingUpdates())
        return true;
    // The second button is the default, so a hasty Enter keeps the window and its edits.
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                  mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

void TFormXS_CF_Edit::reject()
{
    if (!mayClose())
        return;
    // Set before the base call, so that if closing leads back into reject the question is not
    // asked a second time.
    closing_ = true;
    QDialog::reject();
}

void TFormXS_CF_Edit::keyPressEvent(QKeyEvent* event)
{
    // Escape goes to reject like the exit button, so pending edits are asked about here too.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

}  // namespace clinic
