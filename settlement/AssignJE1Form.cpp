/*
 * Runs a modal dialog in which a settlement total is spread over the rows of the caller's row set.
 * The window holds no amounts itself: typed text passes from the grid through the model's
 * beforeEdit hook into allocation_, and RowsChanged then redraws the grid and footers from the
 * shared sets. The first show opens the allocation and starts the key preview, and done closes it
 * once, whichever way the dialog ends. The function at the end registers the dialog with Pickers,
 * so that callers can open it by name with a list of sets.
 */
#include "AssignJE1Form.h"

#include "PaymentDialogs.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// 序号 is centred in its cell, as the grid draws it otherwise.
class CentredCells : public QStyledItemDelegate {
public:
    explicit CentredCells(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The base call has filled in the model's own text, so the grid's formatted text has to be
        // set after it.
        option->text = grid_->cellText(index);
        option->displayAlignment = Qt::AlignCenter;
    }

private:
    DataGrid* grid_;
};

}  // namespace

TFormAssignJE1::TFormAssignJE1(QWidget* owner, RowSet& header, RowSet& settlement, RowSet* insurance,
                               const RowSet& methods, const QString& docKind, const QString& sourceId,
                               settlement::AllocationSettings settings)
    : QDialog(owner), header_(header), settlement_(settlement),
      allocation_(this, header, settlement, insurance, methods, docKind, sourceId, std::move(settings))
{
    setObjectName(QStringLiteral("FormAssignJE1"));
    setWindowTitle(QStringLiteral("结算金额分配"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    model_ = new RowSetModel(settlement_, this);
    DBGridEh1->setModel(model_);
    DBGridEh1->setTitleSorting(false);
    const QColor blue(0, 0, 255);
    // Columns start hidden and read-only, and the four named below are then shown. A further field
    // in the caller's set therefore stays out of sight until it gets a branch here.
    for (GridColumn& c : DBGridEh1->columns()) {
        const QString f = c.field.toUpper();
        c.visible = false;
        c.readOnly = true;
        auto show = [&](const QString& title, int width, bool editable = false) {
            c.visible = true;
            c.title = title;
            c.width = width;
            c.readOnly = !editable;
            if (editable)
                c.titleColor = blue;
        };
        if (f == QLatin1String("XH")) {
            show(QStringLiteral("序号"), 40);
        } else if (f == QLatin1String("MC")) {
            show(QStringLiteral("结算方式"), 140);
            c.footer = QStringLiteral("合计");
        } else if (f == QLatin1String("JSJE")) {
            show(QStringLiteral("结算金额"), 110, true);
            c.decimals = 2;
        } else if (f == QLatin1String("PH")) {
            show(QStringLiteral("票据号码"), 180, true);
        }
    }
    DBGridEh1->applyColumns();
    // column() gives the field's position in the row set, which is used here as the view's column
    // number too. It is negative when the set has no such field.
    if (const int xh = column("XH"); xh >= 0)
        DBGridEh1->view()->setItemDelegateForColumn(xh, new CentredCells(DBGridEh1));
    DBGridEh1->setFooterVisible(true);
    // Amounts are typed as text and go through the allocation, which writes the row itself (or
    // refuses, and the cell keeps what it had).
    model_->beforeEdit = [this](int row, int col, const QVariant& value) {
        // Returning true lets the model store the value itself, as for PH. An amount returns false
        // even when it was accepted, because the allocation has already written it and the typed
        // text must not overwrite that.
        if (closed_ || allocation_.readOnly())
            return false;  // an editor still open at closing: its text goes with the rows
        if (col != column("JSJE"))
            return col == column("PH");
        // A null value leaves the text empty, so a cleared cell still reaches the allocation, as
        // an empty amount.
        QString text;
        if (value.typeId() == QMetaType::QString)
            text = value.toString().trimmed();
        else if (!value.isNull())
            text = FloatToGeneralText(value.toDouble());
        // The hook can't report back through commitEdit, so the refusal is left in refused_ for
        // enterInGrid and btOKClick to read.
        refused_ = !allocation_.SetAmountText(row, text);
        RowsChanged();
        return false;
    };

    FooterRemaining = new QLabel(this);
    FooterRemaining->setObjectName(QStringLiteral("FooterRemaining"));

    btOK = new QPushButton(QStringLiteral("确定(F1或+)"), this);
    btReset = new QPushButton(QStringLiteral("重置(F2)"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btReset->setObjectName(QStringLiteral("btReset"));
    btReset->hide();

    auto* Panel1 = new QHBoxLayout;
    Panel1->addStretch();
    Panel1->addWidget(btReset);
    Panel1->addWidget(btOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(FooterRemaining);
    layout->addLayout(Panel1);
    resize(560, 360);
    if (docKind == QLatin1String("XTD_POS"))
        settlement::ScaleForTillScreen(this);

    connect(btOK, &QPushButton::clicked, this, &TFormAssignJE1::btOKClick);
    connect(btReset, &QPushButton::clicked, this, &TFormAssignJE1::btResetClick);
    keys_ = new settlement::KeyPreview(this, [this](QKeyEvent* key, QObject* receiver) { return keyPreview(key, receiver); });
}

TFormAssignJE1::~TFormAssignJE1()
{
    // The model is a child widget's sibling under this dialog and is deleted by the base class,
    // after allocation_ is gone. Clearing the hook keeps a late edit from calling into destroyed
    // members.
    keys_->stop();
    model_->beforeEdit = {};
}

int TFormAssignJE1::column(const char* field) const { return settlement_.columnIndex(QLatin1String(field)); }

void TFormAssignJE1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog that is hidden and shown again gets another show event, but the allocation must be
    // opened only once.
    if (shown_)
        return;
    shown_ = true;
    FormShow();
    keys_->start();
}

void TFormAssignJE1::FormShow()
{
    allocation_.Open();
    RowsChanged();
    if (allocation_.readOnly()) {
        for (GridColumn& c : DBGridEh1->columns())
            c.readOnly = true;
        DBGridEh1->applyColumns();
        return;
    }
    // The button stays hidden in a read-only dialog, and keyPreview tests that to ignore F2 there.
    btReset->show();
    showCurrentRow();
    DBGridEh1->view()->setFocus();
}

void TFormAssignJE1::RowsChanged()
{
    // shownRows_ starts at -1, so the first call always refreshes in full. Later, with an
    // unchanged count of 3, only dataChanged is sent for rows 0 to 2, which leaves the current
    // cell alone; with 0 rows nothing is sent.
    if (model_->rowCount() != shownRows_) {
        shownRows_ = model_->rowCount();
        model_->refresh();
    } else if (shownRows_ > 0) {
        Q_EMIT model_->dataChanged(model_->index(0, 0), model_->index(shownRows_ - 1, model_->columnCount() - 1));
    }
    showFooters();
}

void TFormAssignJE1::showFooters()
{
    const int at = DBGridEh1->columnOf(QStringLiteral("JSJE"));
    // The total comes from the header's XJS and is not summed from the visible rows, so it is
    // right only after the allocation has updated the header.
    if (at >= 0)
        DBGridEh1->columns()[at].footer = settlement::FooterAmountText(header_.value(0, QStringLiteral("XJS")));
    DBGridEh1->refreshFooter();
    FooterRemaining->setText(QStringLiteral("余款：") +
                             settlement::FooterAmountText(header_.value(0, QStringLiteral("WJS"))));
}

void TFormAssignJE1::showCurrentRow()
{
    if (settlement_.count() == 0)
        return;
    QTableView* view = DBGridEh1->view();
    // Keeps the user's column when there is one and moves only the row.
    const int col = view->currentIndex().isValid() ? view->currentIndex().column() : column("JSJE");
    view->setCurrentIndex(model_->index(allocation_.currentRow(), col));
}

void TFormAssignJE1::enterInGrid()
{
    // Cleared first because commitEdit sets it only if an edit really reaches the hook; an old
    // refusal would otherwise block Enter.
    refused_ = false;
    DBGridEh1->commitEdit();
    if (refused_ || settlement_.count() == 0)
        return;
    QTableView* view = DBGridEh1->view();
    const QModelIndex at = view->currentIndex();
    // The user may have moved to another row with the mouse or arrows, so the allocation is told
    // before Enter acts on its current row. Afterwards the view follows the row the allocation
    // chose.
    if (at.isValid() && at.row() != allocation_.currentRow())
        allocation_.setCurrentRow(at.row());
    allocation_.Enter();
    view->setCurrentIndex(model_->index(allocation_.currentRow(), at.isValid() ? at.column() : column("JSJE")));
}

void TFormAssignJE1::btOKClick()
{
    // With nothing to edit, the result of Confirm is not consulted and the dialog closes.
    if (allocation_.readOnly()) {
        allocation_.Confirm();
        accept();
        return;
    }
    refused_ = false;
    DBGridEh1->commitEdit();
    if (refused_)
        return;
    const bool ok = allocation_.Confirm();
    // Done before the result is tested, so that changes made by Confirm show even when the dialog
    // stays open.
    RowsChanged();
    if (!ok) {
        DBGridEh1->view()->setFocus();
        return;
    }
    accept();
}

void TFormAssignJE1::btResetClick()
{
    if (allocation_.readOnly())
        return;
    // Commits an open editor before the reset, so its text can't land on the fresh rows
    // afterwards. A refusal doesn't matter here, since the reset follows anyway.
    DBGridEh1->commitEdit();
    allocation_.Reset();
    RowsChanged();
    showCurrentRow();
    DBGridEh1->view()->setFocus();
}

void TFormAssignJE1::done(int result)
{
    // QDialog brings accept, reject and the window's close button here. closed_ is set before
    // Close, so an editor that commits from then on is turned away by beforeEdit, and a second
    // call doesn't close the allocation again.
    keys_->stop();
    if (!closed_) {
        closed_ = true;
        allocation_.Close();
        RowsChanged();
    }
    QDialog::done(result);
}

bool TFormAssignJE1::keyPreview(QKeyEvent* key, QObject* receiver)
{
    switch (key->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1:
        btOKClick();
        return true;
    case Qt::Key_F2:
        if (!btReset->isHidden())
            btReset->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Outside the grid, Enter isn't consumed and keeps its usual effect, such as pressing the
        // focused button.
        if (!settlement::Within(receiver, DBGridEh1))
            break;
        enterInGrid();
        return true;
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        // One row per method while the dialog is open: none is added or removed.
        if (allocation_.rowsLocked() && settlement::AddsOrRemovesRow(key, receiver, DBGridEh1->view()))
            return true;
        break;
    default:
        break;
    }
    // Compared by text and not by key code, so the main keyboard and the keypad both work.
    if (key->text() == QLatin1String("+")) {
        btOKClick();
        return true;
    }
    return false;
}

namespace settlement {

void RegisterSettlementAllocation()
{
    Pickers::Register(QStringLiteral("TFormAssignJE1"), [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
        // A short list counts as missing sets: with two entries, set(3) is null and no picker is
        // made. Only set(2), the insurance rows, may be null.
        const auto set = [&r](int i) { return i < r.sets.size() ? r.sets[i] : nullptr; };
        if (!set(0) || !set(1) || !set(3))
            return nullptr;
        AllocationSettings settings;
        // Without a session object the settings keep their defaults.
        if (FormDM) {
            settings.defaultMethod = FormDM->Settings.JSFS;
            settings.vendor = FormDM->Settings.InsuranceVendor;
            settings.district = FormDM->Settings.YB_District;
        }
        return std::make_unique<ModalPicker<TFormAssignJE1>>(std::make_unique<TFormAssignJE1>(
            RequestOwner(r, owner), *set(0), *set(1), set(2), *set(3), r.args.value(QStringLiteral("DocKind")).toString(),
            r.args.value(QStringLiteral("SourceID")).toString(), settings));
    });
}

}  // namespace settlement
