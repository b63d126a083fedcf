/*
 * Looks up a medicine and moves through the lines of another window's grid that carry its code.
 * Modes 1 and 2 also bind the found line to a quantity box, whose content is written back through
 * the grid's model. Control runs from the code box through EnterMedicine() to search() and bind().
 * A name in stMC marks the code as looked up, startOver_ makes the next search begin at the top,
 * and bound_ lets the quantity box be edited; a changed code resets them.
 */
#include "SearchYPForm.h"

#include "session/DMForm.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QScopeGuard>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kHint = QStringLiteral("提示：");
const QString kFromStart = QStringLiteral("从开始处搜索[&S]");
}  // namespace

TFormSearchYP::TFormSearchYP(QWidget* owner, TFormDM& dm, DataGrid& grid, int searchMode)
    : QDialog(owner), dm_(dm), grid_(grid), mode_(searchMode), matches_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormSearchYP"));
    setWindowTitle(mode_ == 2 ? QStringLiteral("扫码复核") : QStringLiteral("搜索药品"));
    // In any other mode the column name stays empty, the quantity controls are not created, and
    // the code below tests Edit_SL before using it.
    if (mode_ == 1)
        quantityColumn_ = QStringLiteral("SPSL");
    else if (mode_ == 2)
        quantityColumn_ = QStringLiteral("FHSL");

    lbYPBM = new QLabel(mode_ == 2 ? QStringLiteral("药品条码(F1)：") : QStringLiteral("药品名称(F1)："), this);
    Edit_YPBM = new QLineEdit(this);
    btEllipsis = new QPushButton(QStringLiteral("..."), this);
    btEllipsis->setFixedWidth(32);
    stMC = new QLabel(this);
    stMC->setMinimumWidth(200);
    btSearch = new QPushButton(kFromStart, this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    auto* form = new QGridLayout;
    form->addWidget(lbYPBM, 0, 0);
    form->addWidget(Edit_YPBM, 0, 1);
    form->addWidget(btEllipsis, 0, 2);
    form->addWidget(stMC, 0, 3);
    if (!quantityColumn_.isEmpty()) {
        lbSCPH = new QLabel(QStringLiteral("生产批号："), this);
        Edit_SCPH = new QLineEdit(this);
        Edit_SCPH->setReadOnly(true);
        lbSL = new QLabel(mode_ == 1 ? QStringLiteral("实盘数量(F2)：") : QStringLiteral("复核数量(F2)："), this);
        Edit_SL = new QLineEdit(this);
        // A count takes digits only: a stray letter must never be stored as 0.
        auto* numbers = new QDoubleValidator(0, 1e12, 4, Edit_SL);
        numbers->setNotation(QDoubleValidator::StandardNotation);
        numbers->setLocale(QLocale::c());
        Edit_SL->setValidator(numbers);
        form->addWidget(lbSCPH, 1, 0);
        form->addWidget(Edit_SCPH, 1, 1);
        form->addWidget(lbSL, 2, 0);
        form->addWidget(Edit_SL, 2, 1);
        Edit_SL->installEventFilter(this);
        bind(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (auto* b : {btSearch, btExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    btEllipsis->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // This also fires when the program sets the text, which matters for the order of steps in
    // EnterMedicine().
    connect(Edit_YPBM, &QLineEdit::textChanged, this, &TFormSearchYP::codeChanged);
    connect(btEllipsis, &QPushButton::clicked, this, &TFormSearchYP::btEllipsisClick);
    connect(btSearch, &QPushButton::clicked, this, &TFormSearchYP::btSearchClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // When the user moves to another line in the grid, the batch and quantity boxes follow it.
    if (grid_.view()->selectionModel())
        connect(grid_.view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showBound(); });
    Edit_YPBM->installEventFilter(this);
    Edit_YPBM->setFocus();
}

// This is the grid's own row set, not a copy: what is stored here changes the other window's
// lines.
RowSet& TFormSearchYP::lines() const { return grid_.model()->rowSet(); }

int TFormSearchYP::currentLine() const
{
    const int row = grid_.view()->currentIndex().row();
    return row >= 0 && row < lines().count() ? row : -1;
}

void TFormSearchYP::codeChanged()
{
    // An empty name is the sign that the code still has to be looked up, by Enter or on leaving
    // the box.
    stMC->clear();
    // A new code is bound to no line until it is found.
    if (Edit_SL)
        bind(false);
    startOver_ = true;
    btSearch->setText(kFromStart);
}

void TFormSearchYP::EnterMedicine(bool typed)
{
    const QString text = Edit_YPBM->text();
    if (text.isEmpty() || entering_)
        return;
    // The message and the match list opened below take the focus from the code box, which could
    // start a second lookup from eventFilter(). The guard lifts the flag on every way out.
    entering_ = true;
    const auto done = qScopeGuard([this] { entering_ = false; });
    QString sql = QStringLiteral("SELECT BM,MC,GG,JXMC,CDMC,SCCJ,JLDW,TM,JP,LB FROM BM_YP WHERE BM=:bm");
    QList<QPair<QString, QVariant>> params{{"bm", text}};
    // A picked code is matched exactly; typed text is searched in BM, TM and JP. The bm parameter
    // made above is kept for both queries.
    if (typed) {
        const db::SearchCondition jp = db::CodeOrColumnsContain(dm_.MainConnection.dialect(), db::Name("BM_YP"),
                                                                {db::Name("BM"), db::Name("TM")}, QStringLiteral("bm"),
                                                                {db::Name("JP")}, {}, QStringLiteral("jp"), text);
        sql = QStringLiteral("SELECT BM,MC,GG,JXMC,CDMC,SCCJ,JLDW,TM,JP,LB FROM BM_YP WHERE ") + jp.sql;
        params << jp.params;
    }
    matches_.Open(sql + QStringLiteral(" ORDER BY LB,BM"), params);
    if (matches_.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::Ok | mb::IconWarning);
        Edit_YPBM->clear();
        Edit_YPBM->setFocus();
        return;
    }
    int row = 0;
    // Leaving here keeps the typed text and the empty name, so Enter starts the lookup again.
    if (PickFromDrugMatches(dm_, matches_, QString(), row))
        return;
    const QString code = matches_.value(row, "BM").toString();
    const QString name = matches_.value(row, "MC").toString();
    // The code goes in before the name: setText() runs codeChanged(), which clears stMC. If
    // initials were typed and the code replaces them, a name set earlier would be lost.
    Edit_YPBM->setText(code);
    stMC->setText(name);
    if (quantityColumn_.isEmpty())
        return;
    // Needed although codeChanged() sets it too: when the typed text already was the code, no
    // change is signalled. The box is then bound only if a line was found.
    startOver_ = true;
    bind(search());
}

void TFormSearchYP::btEllipsisClick()
{
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty() || params.first().isEmpty())
        return;
    Edit_YPBM->setText(params.first());
    // The text comes from the picker, so it is looked up as an exact code.
    EnterMedicine(false);
}

void TFormSearchYP::btSearchClick()
{
    // A line that was already current causes no row change signal, so the boxes are refreshed
    // here.
    if (search() && bound_)
        showBound();
}

bool TFormSearchYP::search()
{
    const QString code = Edit_YPBM->text();
    if (code.isEmpty()) {
        MsgBox(this, QStringLiteral("请先选择药品！"), kHint, mb::Ok | mb::IconWarning);
        Edit_YPBM->setFocus();
        return false;
    }
    RowSet& rows = lines();
    const int column = rows.columnIndex(QStringLiteral("YPBM"));
    for (;;) {
        const bool fromStart = startOver_ || currentLine() < 0;
        int found = -1;
        // The view is left alone while the lines are walked; only the found line becomes current.
        for (int r = fromStart ? 0 : currentLine() + 1; column >= 0 && r < rows.count(); ++r)
            if (rows.value(r, column).toString() == code) {
                found = r;
                break;
            }
        if (found >= 0) {
            startOver_ = false;
            btSearch->setText(QStringLiteral("搜索下一处[&N]"));
            const QModelIndex at = grid_.view()->currentIndex();
            // The cursor keeps its column; without a current cell it goes to the code column. A
            // grid lacking YPBM never gets here, as the loop above does not run for column -1.
            grid_.view()->setCurrentIndex(grid_.model()->index(found, at.isValid() ? at.column() : std::max(0, column)));
            return true;
        }
        if (fromStart) {
            MsgBox(this, QStringLiteral("没有搜索到该药品！"), kHint, mb::Ok | mb::IconInformation);
            Edit_YPBM->clear();
            Edit_YPBM->setFocus();
            return false;
        }
        // EnterMedicine() sets startOver_ first, so this question comes only from the search
        // button. No is the default and leaves the current line as it is.
        if (MsgBox(this, QStringLiteral("已到结尾，没有搜索到该药品。是否从开始处搜索？"), QStringLiteral("提示"),
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
            return false;
        startOver_ = true;
    }
}

void TFormSearchYP::bind(bool on)
{
    // Needs Edit_SL to exist, which callers see to. A grid without the quantity column stays
    // unbound even when a line was found.
    bound_ = on && lines().columnIndex(quantityColumn_) >= 0;
    Edit_SL->setReadOnly(!bound_);
    // Disabling also makes keyPressEvent() pass over F2.
    Edit_SL->setEnabled(bound_);
    showBound();
}

void TFormSearchYP::showBound()
{
    if (!Edit_SL)
        return;
    const int row = boundRow();
    Edit_SCPH->setText(row >= 0 ? lines().value(row, "SCPH").toString() : QString());
    Edit_SL->setText(row >= 0 ? lines().value(row, quantityColumn_).toString() : QString());
}

void TFormSearchYP::storeQuantity()
{
    const int row = boundRow();
    if (row < 0)
        return;
    const int column = lines().columnIndex(quantityColumn_);
    const QString text = Edit_SL->text().trimmed();
    bool number = false;
    const double count = text.toDouble(&number);
    // Unfinished input such as a lone point is no number and leaves the stored count alone.
    if (!text.isEmpty() && !number)
        return;
    // An emptied box stores no value, which differs from a count of 0.
    const QVariant value = text.isEmpty() ? QVariant() : QVariant(count);
    // Enter stores the count and then moves the focus, which brings a second call from the
    // focus-out event; the comparison keeps that one from being another edit. Writing through the
    // model lets its own edit handling run.
    if (lines().value(row, column) != value)
        grid_.model()->setData(grid_.model()->index(row, column), value, Qt::EditRole);
}

bool TFormSearchYP::eventFilter(QObject* watched, QEvent* event)
{
    // Another window coming up (a message, the match list) is no leaving of the box.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == Edit_YPBM && stMC->text().isEmpty() && !entering_)
            EnterMedicine(true);
        else if (watched == Edit_SL)
            storeQuantity();
    }
    if (event->type() == QEvent::KeyPress && watched == Edit_SL) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // Scanning goes on with the next medicine, however the box is left by key.
            storeQuantity();
            Edit_YPBM->setFocus();
            Edit_YPBM->selectAll();
            // The key is consumed, or Tab would move the focus on from the code box.
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched == Edit_YPBM) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Once the name is there, Enter is not caught here and goes the usual way to
        // keyPressEvent().
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && stMC->text().isEmpty()) {
            EnterMedicine(true);
            // After a failed lookup, or in a mode without quantity, the focus stays where
            // EnterMedicine() left it.
            if (bound_)
                Edit_SL->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormSearchYP::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        Edit_YPBM->setFocus();
        return;
    }
    if (event->key() == Qt::Key_F2 && Edit_SL && Edit_SL->isEnabled()) {
        Edit_SL->setFocus();
        return;
    }
    // Reached only for keys the two boxes have not consumed in eventFilter().
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}
