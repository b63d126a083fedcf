/*
 * Shows and edits the store-wide discount settings in a modal dialog. The constructor builds the
 * widgets, fills an in-memory department list, then reads the stored settings into both. Saving
 * collects the widgets and ticks into a Storewide::Settings and hands it to Storewide::Write. The
 * department text as stored is kept beside the list, because each save merges the ticks into it
 * instead of rebuilding it from the visible rows. The ticks live in the XZ column of the row set,
 * which the grid model, the two tick buttons and the save share.
 */
#include "StorewideDiscountForm.h"
#include "FormHelpers.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/StorewideDiscount.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace inventory {

namespace {

using namespace helpers;

// A null stays an empty box, while a stored 0 shows as "0.00" and 8.5 as "8.50". QString::number
// writes a point in every locale, which is the only separator the validator accepts.
QString numberText(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

// An emptied box gives a null QVariant, not 0. The difference matters for the points multiplier,
// where the form's own label gives 0 the meaning of no points.
QVariant typedNumber(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.toDouble());
}

}  // namespace

TFormZpcx_All::TFormZpcx_All(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), departments_(std::make_unique<RowSet>(dm.MainConnection))
{
    setObjectName(QStringLiteral("FormZpcx_All"));
    setWindowTitle(QStringLiteral("全场打折方案"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The bound number columns take numbers only, as typed.
    auto* numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9]*\\.?[0-9]*$")), this);
    DBCheckBox1 = new QCheckBox(QStringLiteral("启用全场打折"), this);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBEdit_DZL = new QLineEdit(this);
    DBEdit_DZL->setObjectName(QStringLiteral("DBEdit_DZL"));
    DBEdit_DZL->setValidator(numbers);
    DBCheckBox2 = new QCheckBox(QStringLiteral("全场打折仅适用于会员"), this);
    DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));
    // The index runs from Monday at 0 to Sunday at 6. The same index is used with the array from
    // Storewide::WeekDaysOf and the one given to WeekDaysText, so the order of the names must not
    // change.
    const char* const dayNames[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int i = 0; i < 7; ++i) {
        weekDays[i] = new QCheckBox(QString::fromUtf8(dayNames[i]), this);
        weekDays[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
    }
    // This box has no number validator because it takes several days separated by commas, such as
    // "1,15".
    DBEdi1 = new QLineEdit(this);
    DBEdi1->setObjectName(QStringLiteral("DBEdi1"));
    DBEdit_JFBS = new QLineEdit(this);
    DBEdit_JFBS->setObjectName(QStringLiteral("DBEdit_JFBS"));
    DBEdit_JFBS->setValidator(numbers);

    // The list is loaded before the model and grid are made over it, so the column loop below
    // finds XZ and MC.
    LoadDepartmentLookup(dm, *departments_, true, true, QString());
    model_ = new RowSetModel(*departments_, this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    // Only the tick column XZ and the name MC are shown, and only XZ can be edited. BM stays
    // hidden but must remain in the row set, since loading and saving identify a department by it.
    for (GridColumn& c : DBGridEh1->columns()) {
        c.visible = c.field.compare(QLatin1String("XZ"), Qt::CaseInsensitive) == 0 ||
                    c.field.compare(QLatin1String("MC"), Qt::CaseInsensitive) == 0;
        c.readOnly = c.field.compare(QLatin1String("XZ"), Qt::CaseInsensitive) != 0;
        if (c.field.compare(QLatin1String("XZ"), Qt::CaseInsensitive) == 0) {
            c.title = QStringLiteral("选择");
            c.width = 40;
        } else {
            c.title = QStringLiteral("部门");
            c.width = 200;
        }
    }
    DBGridEh1->applyColumns();
    // The ticks are the window's own, never written back.
    if (const int xz = departments_->columnIndex(QStringLiteral("XZ")); xz >= 0)
        model_->setCheckColumn(xz, true);

    btSelectALL = new QPushButton(QStringLiteral("全选"), this);
    btSelectALL->setObjectName(QStringLiteral("btSelectALL"));
    btSelectALL->setProperty("Tag", 1);
    btUnSelect = new QPushButton(QStringLiteral("全撤"), this);
    btUnSelect->setObjectName(QStringLiteral("btUnSelect"));
    btUnSelect->setProperty("Tag", 2);
    btSave = new QPushButton(QStringLiteral("保存"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btExit = new QPushButton(QStringLiteral("退出"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in an input could
    // press one of them. Turning this off leaves Enter free to move between the controls.
    for (QPushButton* b : {btSelectALL, btUnSelect, btSave, btExit})
        b->setAutoDefault(false);
    connect(btSelectALL, &QPushButton::clicked, this, [this] { btSelectALLClick(1); });
    connect(btUnSelect, &QPushButton::clicked, this, [this] { btSelectALLClick(2); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QGridLayout;
    left->addWidget(DBCheckBox1, 0, 0, 1, 3);
    left->addWidget(new QLabel(QStringLiteral("全场打折率：")), 1, 0);
    left->addWidget(DBEdit_DZL, 1, 1);
    left->addWidget(new QLabel(QStringLiteral("%")), 1, 2);
    left->addWidget(DBCheckBox2, 2, 0, 1, 3);
    left->addWidget(new QLabel(QStringLiteral("适用每周的某一天：")), 3, 0, 1, 3);
    auto* week = new QGridLayout;
    // Four boxes go in a row: Monday to Thursday in the first, Friday to Sunday in the second.
    // Friday has i = 4, which gives row 1, column 0.
    for (int i = 0; i < 7; ++i)
        week->addWidget(weekDays[i], i / 4, i % 4);
    left->addLayout(week, 4, 0, 1, 3);
    left->addWidget(new QLabel(QStringLiteral("适用每月的某一天：")), 5, 0);
    left->addWidget(DBEdi1, 5, 1, 1, 2);
    left->addWidget(new QLabel(QStringLiteral("（请用逗号分隔每一天）")), 6, 1, 1, 2);
    left->addWidget(new QLabel(QStringLiteral("积分倍数：")), 7, 0);
    left->addWidget(DBEdit_JFBS, 7, 1);
    left->addWidget(new QLabel(QStringLiteral("%")), 7, 2);
    left->addWidget(new QLabel(QStringLiteral("（为＂0＂时表示不积分）")), 8, 1, 1, 2);
    left->setRowStretch(9, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("适用部门：")));
    right->addWidget(DBGridEh1, 1);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(btSelectALL);
    ticks->addWidget(btUnSelect);
    ticks->addStretch();
    right->addLayout(ticks);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // The settings are read last, when all widgets and the department rows exist to receive them.
    const Storewide::Settings s = Storewide::Read(dm.MainConnection);
    DBCheckBox1->setChecked(s.enabled);
    DBEdit_DZL->setText(numberText(s.rate));
    DBCheckBox2->setChecked(s.membersOnly);
    const std::array<bool, 7> days = Storewide::WeekDaysOf(s.weekDays);
    for (int i = 0; i < 7; ++i)
        weekDays[i]->setChecked(days[i]);
    DBEdi1->setText(s.monthDays);
    DBEdit_JFBS->setText(numberText(s.pointsMultiplier));
    // The text is kept exactly as stored, including codes that have no row in the list, for the
    // merge in btSaveClick.
    storedDepartments_ = s.departments;
    const QStringList chosen = Storewide::DepartmentCodes(s.departments);
    // Every row gets an explicit "T" or "F", overwriting whatever the lookup put in XZ. The save
    // counts only "T" as ticked.
    for (int r = departments_->count() - 1; r >= 0; --r)
        departments_->setValue(r, QStringLiteral("XZ"),
                               chosen.contains(text(departments_->value(r, QStringLiteral("BM")))) ? QStringLiteral("T")
                                                                                                    : QStringLiteral("F"));
    model_->refresh();
    setFixedSize(620, 420);
}

// Defined here because the header only forward-declares RowSet, and unique_ptr needs the complete
// type to delete it.
TFormZpcx_All::~TFormZpcx_All() = default;

// Changes only the rows in memory; nothing is stored until the save. An open cell edit is
// committed first so that it cannot land on top of the new ticks later.
void TFormZpcx_All::btSelectALLClick(int tag)
{
    DBGridEh1->commitEdit();
    for (int r = 0; r < departments_->count(); ++r)
        departments_->setValue(r, QStringLiteral("XZ"), tag == 1 ? QStringLiteral("T") : QStringLiteral("F"));
    model_->refresh();
}

void TFormZpcx_All::btSaveClick()
{
    DBGridEh1->commitEdit();
    // Both lists are needed: a code that is shown but not ticked is to be removed, while a stored
    // code that is not shown must survive. With 01 and 02 shown and only 02 ticked, 01 goes and a
    // stored 09 outside the list stays.
    QStringList shown, ticked;
    for (int r = 0; r < departments_->count(); ++r) {
        const QString code = text(departments_->value(r, QStringLiteral("BM")));
        shown << code;
        if (text(departments_->value(r, QStringLiteral("XZ"))) == QLatin1String("T"))
            ticked << code;
    }
    Storewide::Settings s;
    s.enabled = DBCheckBox1->isChecked();
    s.rate = typedNumber(DBEdit_DZL);
    s.membersOnly = DBCheckBox2->isChecked();
    std::array<bool, 7> days{};
    for (int i = 0; i < 7; ++i)
        days[i] = weekDays[i]->isChecked();
    s.weekDays = Storewide::WeekDaysText(days);
    s.monthDays = DBEdi1->text().trimmed();
    s.pointsMultiplier = typedNumber(DBEdit_JFBS);
    s.departments = Storewide::MergedDepartments(storedDepartments_, shown, ticked);
    // The reason is carried out of the handler, so the message box runs after the exception has
    // been dealt with. The dialog stays open with its inputs, and storedDepartments_ keeps the old
    // text for another try.
    QString failure;
    try {
        Storewide::Write(dm_.MainConnection, s);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kHint, mb::IconWarning);
        return;
    }
    // The dialog stays open after a save too, so the next merge must start from what has just been
    // written.
    storedDepartments_ = s.departments;
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

void TFormZpcx_All::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter on the number pad carries KeypadModifier, so that one is ignored; with Shift, Ctrl or
    // Alt the key goes on to QDialog. Escape is handled before this and closes without saving.
    if (!(event->modifiers() & ~Qt::KeypadModifier) && EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

}  // namespace inventory
