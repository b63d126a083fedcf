/*
 * Builds the data clearing dialog and runs its two deleting actions, the deletion itself being
 * done by the clearing functions. The constructor loads the clearable tables into List, whose rows
 * the class boxes tick in groups. tbStartClick passes the ticked names to clearing::ClearTables,
 * while BitBtn1Click deletes unused medicines without looking at the ticks. Both ask for the right
 * and a confirmation first, catch errors under a wait cursor, and report and log once the work is
 * over.
 */
#include "ZT_ClearForm.h"

#include "DataClearing.h"
#include "TableTickList.h"
#include "ZT_QYForm.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kBaseData = QStringLiteral("1");
constexpr int kLogWidth = 255;  // GG_LOG.CONTENT

}  // namespace

TFormZT_Clear::TFormZT_Clear(QWidget* parent, TFormDM& dm) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FormZT_Clear"));
    setWindowTitle(QStringLiteral("账套数据清理"));
    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("    该操作用于清理账套中现有数据，以便用户重建自己的账套。为确保数据安全，在清理前您应对现有账套进行备份，以防万一！！！"),
                        this);
    Label1->setWordWrap(true);
    top->addWidget(Label1);

    auto* middle = new QHBoxLayout;
    List = new TableTickList(dm_.MainConnection, this);
    middle->addWidget(List->grid, 1);
    auto* group = new QGroupBox(QStringLiteral("被清理数据类型"), this);
    auto* boxes = new QVBoxLayout(group);
    // The type strings are keys handed to List->tickClass, not positions: 帐务数据 is 4 and 资产数据 is 6,
    // with no box for 5, so they can't be derived from the loop index.
    const QList<QPair<QString, QString>> classes{{QStringLiteral("基础数据"), QStringLiteral("1")},
                                                 {QStringLiteral("业务数据"), QStringLiteral("2")},
                                                 {QStringLiteral("库存数据"), QStringLiteral("3")},
                                                 {QStringLiteral("帐务数据"), QStringLiteral("4")},
                                                 {QStringLiteral("资产数据"), QStringLiteral("6")},
                                                 {QStringLiteral("工资数据"), QStringLiteral("7")},
                                                 {QStringLiteral("期初数据"), QStringLiteral("8")}};
    for (const auto& [caption, type] : classes) {
        auto* box = new QCheckBox(caption, group);
        box->setProperty("IsType", type);
        boxes->addWidget(box);
        ClassBoxes << box;
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckBox1Click(box); });
    }
    boxes->addStretch();
    middle->addWidget(group);
    top->addLayout(middle, 1);

    BitBtn1 = new QPushButton(QStringLiteral("删除未启用且未在业务单据中使用的药品资料"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    top->addWidget(BitBtn1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    top->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    tbStart = new QPushButton(QStringLiteral("开始[&K]"), this);
    tbStart->setObjectName(QStringLiteral("tbStart"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so without this Enter
    // could start the clearing by accident.
    for (QPushButton* b : {tbStart, tbExit})
        b->setAutoDefault(false);
    BitBtn1->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(tbStart);
    buttons->addWidget(tbExit);
    top->addLayout(buttons);
    resize(640, 480);

    connect(tbStart, &QPushButton::clicked, this, [this] { tbStartClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(tbExit, &QPushButton::clicked, this, [this] { reject(); });

    // FormCreate: the list, every row unticked.
    QList<TickedTable> tables;
    // A failed read is reported from inside the constructor and the dialog still opens, with an
    // empty list, since rows are appended only after ClearableTables has returned.
    try {
        for (const clearing::ClearableTable& t : clearing::ClearableTables(dm_.MainConnection))
            tables.append({t.table, t.display, t.type});
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("打开失败！"), e.message(), kNotice, mb::IconWarning);
    }
    List->fill(tables);
    // One step per row. For an empty list qMax gives 1, because QProgressBar shows a range of 0 to
    // 0 as a busy animation.
    ProgressBar1->setRange(0, qMax(1, List->count()));
    ProgressBar1->setValue(0);
}

// This body runs before ~QDialog destroys the child widgets, so List goes while they still exist.
TFormZT_Clear::~TFormZT_Clear() { delete List; }

// The box already has its new state here, so isChecked() tells whether to tick or untick. The 基础数据
// warning only advises: the rows are ticked all the same.
void TFormZT_Clear::CheckBox1Click(QCheckBox* box)
{
    const QString type = box->property("IsType").toString();
    if (type == kBaseData && box->isChecked())
        MsgBox(this, QStringLiteral("建议非特殊情况不要选择[基础数据]项,否则会大大增加您建账的工作量！"), kNotice,
               mb::IconWarning);
    List->tickClass(type, box->isChecked());
}

void TFormZT_Clear::tbStartClick()
{
    // The books' state as stored now, before the right: an enabled set is refused to everyone.
    bool enabled = false;
    // A failed read ends the action. Going on with the initial false would treat a set of unknown
    // state as not enabled.
    try {
        enabled = Books::Read(dm_.MainConnection).enabled;
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("账套数据清理失败！"), e.message(), kNotice, mb::IconWarning);
        return;
    }
    if (enabled) {
        MsgBox(this, clearing::kBooksEnabled, kNotice, mb::IconWarning);
        return;
    }
    // A true result means stop, so the test must not be negated.
    if (CheckOtherRight(dm_, this, QStringLiteral("SJQL")))
        return;
    if (MsgBox(this, QStringLiteral("您确信要清理吗?"), kNotice, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    const QStringList tables = List->ticked();
    QString failure;
    {
        WaitCursor wait;
        ProgressBar1->setValue(0);
        try {
            // The bar stands at the list row of the table at work.
            clearing::ClearTables(dm_.MainConnection, tables, [this, &tables](int n) {
                // n counts from 1 over the ticked names, while the bar counts rows of the whole
                // list, unticked ones included. If the second ticked table stands at r = 4, n = 2
                // sets the bar to 5.
                const QString& table = tables[n - 1];
                for (int r = 0; r < List->count(); ++r)
                    if (List->table(r) == table)
                        ProgressBar1->setValue(r + 1);
            });
        } catch (const clearing::Refused& e) {
            failure = e.text();
        } catch (const db::DbError& e) {
            failure = e.message();
        }
        ProgressBar1->setValue(failure.isEmpty() ? ProgressBar1->maximum() : 0);
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("账套数据清理失败！"), failure, kNotice, mb::IconWarning);
        return;
    }
    // With nothing ticked no log row is written. The heading takes 7 of the 255 characters,
    // leaving 248 for the joined names; a longer list is cut, possibly inside a name.
    if (!tables.isEmpty())
        dm_.WriteSystemLog((QStringLiteral("账套数据清理：") + tables.join(u',')).left(kLogWidth));
    MsgBox(this, QStringLiteral("账套数据清理成功！"), kNotice, mb::Ok);
}

void TFormZT_Clear::BitBtn1Click()
{
    if (CheckOtherRight(dm_, this, QStringLiteral("SJQL")))
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除吗?"), kNotice, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    int deleted = 0;
    QString failure;
    {
        WaitCursor wait;
        try {
            deleted = clearing::DeleteUnusedMedicines(dm_.MainConnection);
        } catch (const db::DbError& e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), failure, kNotice, mb::IconWarning);
        return;
    }
    dm_.WriteSystemLog(QStringLiteral("删除未使用的停用药品：%1种").arg(deleted));
    MsgBox(this, QStringLiteral("删除成功！"), kNotice, mb::Ok);
}
