/*
 * Loads the lines of one purchase stock-in, lets the operator tick them and saves the ticks. A
 * typed or picked number ends in Edit1Exit, which fills lines_; the grid's model is a view of that
 * same row set, so code that changes the rows calls model_->refresh() afterwards. tbChoiceClick
 * writes the ticks back and leaves the number in ChosenID for the caller.
 */
#include "CX_RKDForm.h"

#include "SupplierPickers.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

RefColumn ref(const char* field, const char16_t* title)
{
    RefColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf16(title);
    return c;
}

}  // namespace

TFormCX_RKD::TFormCX_RKD(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), lines_(std::make_unique<RowSet>(dm.MainConnection))
{
    setObjectName(QStringLiteral("FormCX_RKD"));
    setWindowTitle(QStringLiteral("从[采购入库单]中选取药品"));
    resize(960, 480);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Image1 = new QToolButton(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setText(QStringLiteral("…"));
    BitBtn1 = new QPushButton(QStringLiteral("全选"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("全撤"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    tbChoice = new QPushButton(QStringLiteral("确定[&O]"), this);
    tbChoice->setObjectName(QStringLiteral("tbChoice"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the number box
    // would then press one of them instead of leaving the box and loading the lines.
    for (QPushButton* b : {BitBtn1, BitBtn2, tbChoice, tbExit})
        b->setAutoDefault(false);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("采购入库单编号："), this));
    top->addWidget(Edit1);
    top->addWidget(Image1);
    top->addWidget(BitBtn1);
    top->addWidget(BitBtn2);
    top->addStretch();
    top->addWidget(tbChoice);
    top->addWidget(tbExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1);

    // textChanged also fires for setText, so a number set by Image1Click drops the old lines just
    // as typing does.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { Edit1Exit(); });
    connect(Image1, &QToolButton::clicked, this, [this] { Image1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(tbChoice, &QPushButton::clicked, this, [this] { tbChoiceClick(); });
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    // Must run before the model is set up: the FLAG lookup and the titles below need the columns
    // to exist.
    ReadStockInLines(*lines_, QString());  // the columns, no line
    model_ = new RowSetModel(*lines_, DBGridEh1);
    DBGridEh1->setModel(model_);
    model_->setCheckColumn(lines_->columnIndex(QStringLiteral("FLAG")), true);
    const struct {
        const char* field;
        const char16_t* title;
        int width;
    } shown[] = {{"XH", u"序号", 40},      {"FLAG", u"选择", 40},     {"YPBM", u"药品编码", 90}, {"TM", u"药品条码", 110},
                 {"YPMC", u"药品名称", 140}, {"YPGG", u"规格", 80},     {"JXMC", u"剂型", 60},     {"SCCJ", u"生产厂家", 140},
                 {"SCPH", u"生产批号", 90},  {"YXQZ", u"有效期至", 90}, {"JLDW", u"单位", 40},     {"SL", u"数量", 70}};
    for (const auto& s : shown) {
        const int i = DBGridEh1->columnOf(QLatin1String(s.field));
        // A field the read did not deliver is passed over, since -1 must not index columns().
        if (i < 0)
            continue;
        GridColumn& g = DBGridEh1->columns()[i];
        g.title = QString::fromUtf16(s.title);
        g.width = s.width;
        // Only the tick can be edited; the other titled columns are for reading.
        g.readOnly = g.field.compare(QLatin1String("FLAG"), Qt::CaseInsensitive) != 0;
    }
    DBGridEh1->applyColumns();
}

TFormCX_RKD::~TFormCX_RKD() = default;

void TFormCX_RKD::Edit1Change()
{
    // Another number: the lines shown are no longer its lines.
    lines_->RemoveFrom(0);
    // The rows were only taken off the screen, so their removal must not stay behind as a change
    // to the stock-in.
    lines_->MergeChangeLog();
    model_->refresh();
}

void TFormCX_RKD::Edit1Exit()
{
    const QString id = Edit1->text().trimmed();
    // Nothing to load, and Edit1Change has already emptied the grid when the text was removed.
    if (id.isEmpty())
        return;
    ReadStockInLines(*lines_, id);
    model_->refresh();
    if (lines_->count() > 0)
        DBGridEh1->view()->setCurrentIndex(DBGridEh1->view()->model()->index(0, 1));
}

void TFormCX_RKD::Image1Click()
{
    RefPickRequest r;
    r.source = RefSource::RKD;
    r.deptCode = dm_.OperatorDept;
    r.mode = RefPickMode::Label;
    r.columns = {ref("ID", u"单据编号"), ref("RQ", u"单据日期"), ref("BMMC", u"部门"),    ref("DWMC", u"供货商"),
                 ref("ZSL", u"总数量"),  ref("ZJE", u"总金额"),  ref("ZSE", u"总税额"),  ref("ZHJ", u"总合计"),
                 ref("JBRMC", u"入库人"), ref("ZDR", u"制单人"), ref("SHR", u"审核人"),  ref("BZ", u"备注")};
    const RefPickResult chosen = PickReferenceDocument(this, r);
    // An empty number means nothing was picked: the typed number, the lines and their ticks stay
    // as they are.
    if (chosen.chosenId.isEmpty())
        return;
    Edit1->setText(chosen.chosenId);
    // setText does not emit editingFinished, so the load has to be called by hand.
    Edit1Exit();
}

// Sets FLAG on each loaded line in memory only; the database changes when tbChoiceClick saves.
// With no lines the loop does not run.
void TFormCX_RKD::setAll(const QString& flag)
{
    for (int r = lines_->count() - 1; r >= 0; --r)
        lines_->setValue(r, QStringLiteral("FLAG"), flag);
    model_->refresh();
}

void TFormCX_RKD::BitBtn1Click() { setAll(QStringLiteral("T")); }

void TFormCX_RKD::BitBtn2Click() { setAll(QStringLiteral("F")); }

void TFormCX_RKD::tbChoiceClick()
{
    // A tick still open in the cell editor has to reach lines_ before the lines are saved.
    DBGridEh1->commitEdit();
    ChosenID = Edit1->text().trimmed();
    // With no number nothing is saved, yet the dialog is still accepted, so a caller has to expect
    // an empty ChosenID along with OK.
    if (!ChosenID.isEmpty()) {
        QString failure;
        try {
            SaveLabelTicks(dm_.MainConnection, ChosenID, *lines_);
        } catch (const db::DbError& e) {
            failure = e.message();
        }
        // Told after the rollback; the labels must not print from ticks that were not saved.
        if (!failure.isEmpty()) {
            MsgBox(this, QStringLiteral("确定失败：") + failure, QStringLiteral("错误"), mb::Ok | mb::IconError);
            // Cleared before the dialog closes, so that even a caller who ignores the dialog's
            // result finds no number to print from.
            ChosenID.clear();
            reject();
            return;
        }
    }
    accept();
}

void TFormCX_RKD::keyPressEvent(QKeyEvent* event)
{
    // A key used for moving on stops here. The others go to QDialog, where Escape closes the
    // picker as rejected.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}
