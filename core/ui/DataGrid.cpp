#include "ui/DataGrid.h"

#include "db/DateTimeUtils.h"
#include "db/RowSet.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The "..." at a cell's right edge, never wider than half the cell.
QRect ButtonRect(const QRect& cell)
{
    const int width = std::min(18, cell.width() / 2);
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

// The up or the down half of a cell's up-down button.
QRect UpDownHalf(const QRect& cell, bool up)
{
    const QRect r = ButtonRect(cell);
    const int half = r.height() / 2;
    return up ? QRect(r.left(), r.top(), r.width(), half) : QRect(r.left(), r.top() + half, r.width(), r.height() - half);
}

void DrawUpDown(QPainter* painter, const QStyleOptionViewItem& option)
{
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    for (const bool up : {true, false}) {
        QStyleOptionButton b;
        b.rect = UpDownHalf(option.rect, up);
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        b.palette = option.palette;
        style->drawControl(QStyle::CE_PushButton, &b, painter, option.widget);
        QStyleOption arrow;
        arrow.rect = b.rect.adjusted(2, 1, -2, -1);
        arrow.state = QStyle::State_Enabled;
        arrow.palette = option.palette;
        style->drawPrimitive(up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, painter,
                             option.widget);
    }
}

// A number as its editor starts: as held, not as shown with the column's places, so that
// leaving the editor unchanged changes nothing.
QString NumberText(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}
}  // namespace

// Shows numbers with their column's places, refuses edits of read-only columns and draws the
// "..." of ellipsis columns beside the text (a real button inside an open editor).
class DataGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        return QStyledItemDelegate::displayText(value, locale);
    }
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() < grid_->columns_.size()) {
            option->text = grid_->cellText(index);
            option->displayAlignment = grid_->cellAlignment(index, option->displayAlignment);
        }
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (grid_->isTick(index.column())) {
            // The cell as any other, without text, and its tick box in the middle.
            QStyleOptionViewItem cell(option);
            initStyleOption(&cell, index);
            cell.text.clear();
            QStyle* style = option.widget ? option.widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
            QStyleOptionButton box;
            box.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
            box.rect.moveCenter(option.rect.center());
            box.state = QStyle::State_Enabled | (grid_->isTicked(index) ? QStyle::State_On : QStyle::State_Off);
            box.palette = option.palette;
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
            return;
        }
        const bool upDown = grid_->hasUpDown(index.column());
        if (!grid_->hasEllipsis(index.column()) && !upDown) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect button = ButtonRect(option.rect);
        QStyleOptionViewItem text(option);
        text.rect.setRight(button.left() - 1);
        QStyledItemDelegate::paint(painter, text, index);
        if (upDown) {
            DrawUpDown(painter, option);
            return;
        }
        QStyleOptionButton b;
        b.rect = button;
        b.text = QStringLiteral("...");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        b.palette = option.palette;
        b.fontMetrics = option.fontMetrics;
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &b, painter, option.widget);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        if (auto* button = editor->findChild<QToolButton*>(QStringLiteral("EllipsisButton"), Qt::FindDirectChildrenOnly)) {
            const QRect r = ButtonRect(editor->rect());
            button->setGeometry(r);
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->setTextMargins(0, 0, r.width(), 0);
        }
        auto* up = editor->findChild<QToolButton*>(QStringLiteral("UpButton"), Qt::FindDirectChildrenOnly);
        auto* down = editor->findChild<QToolButton*>(QStringLiteral("DownButton"), Qt::FindDirectChildrenOnly);
        if (up && down) {
            up->setGeometry(UpDownHalf(editor->rect(), true));
            down->setGeometry(UpDownHalf(editor->rect(), false));
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->setTextMargins(0, 0, ButtonRect(editor->rect()).width(), 0);
        }
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = makeEditor(parent, option, index);
        open_ = editor;
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.column() < grid_->columns_.size() &&
                                                              grid_->columns_[index.column()].maxLength > 0)
            line->setMaxLength(grid_->columns_[index.column()].maxLength);
        if (editor && grid_->hasEllipsis(index.column())) {
            // The button lives in the editor: clicking it keeps the focus there, so the typed
            // text is not taken on the way.
            auto* button = new QToolButton(editor);
            button->setObjectName(QStringLiteral("EllipsisButton"));
            button->setText(QStringLiteral("..."));
            button->setFocusPolicy(Qt::NoFocus);
            button->setCursor(Qt::ArrowCursor);
            DataGrid* grid = grid_;
            auto* self = const_cast<Delegate*>(this);
            const QPersistentModelIndex at(index);
            connect(button, &QToolButton::clicked, grid, [grid, self, editor, at] {
                Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::NoHint);
                grid->clickEllipsis(at);
            });
        }
        if (qobject_cast<QLineEdit*>(editor) && !grid_->hasEllipsis(index.column()) && grid_->hasUpDown(index.column())) {
            // As on a cell without an editor: the typed text is taken first, then the number steps.
            DataGrid* grid = grid_;
            const QPersistentModelIndex at(index);
            for (const bool up : {true, false}) {
                auto* button = new QToolButton(editor);
                button->setObjectName(up ? QStringLiteral("UpButton") : QStringLiteral("DownButton"));
                button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
                button->setFocusPolicy(Qt::NoFocus);
                button->setCursor(Qt::ArrowCursor);
                connect(button, &QToolButton::clicked, grid, [grid, at, up] {
                    grid->commitEdit();
                    grid->stepCell(at, up ? 1 : -1);
                });
            }
        }
        return editor;
    }
    // A tick column is set by a click or the space bar, never typed into.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (!grid_->isTick(index.column()))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        bool toggle = false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
            break;
        }
        case QEvent::MouseButtonDblClick:
            return true;  // the two clicks around it have done their work
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            toggle = key == Qt::Key_Space || key == Qt::Key_Select;
            break;
        }
        default:
            return false;
        }
        if (toggle && !grid_->columns_[index.column()].readOnly)
            grid_->setTicked(index, !grid_->isTicked(index));
        return toggle;
    }
    QWidget* makeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        if (index.column() >= grid_->columns_.size())
            return QStyledItemDelegate::createEditor(parent, option, index);
        const GridColumn& c = grid_->columns_[index.column()];
        if (c.readOnly || c.tick)
            return nullptr;
        if (grid_->isDateColumn(index.column()) && c.pickList.isEmpty())
            return new QLineEdit(parent);  // typed in the program's form, not in the machine's sections
        // A number is typed as text and checked as such by the window, never a spin box of two
        // places that would round what it was given.
        if (grid_->isNumber(index) && c.pickList.isEmpty())
            return new QLineEdit(parent);
        if (!c.pickList.isEmpty()) {
            auto* box = new QComboBox(parent);
            box->setEditable(c.pickTyped);
            for (int i = 0; i < c.pickList.size(); ++i) {
                const QString name = c.pickNames.value(i);
                box->addItem(name.isEmpty() ? c.pickList[i] : c.pickList[i] + u' ' + name, c.pickList[i]);
            }
            return box;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        fillEditor(editor, index);
        // What the editor began with: closing it so is no edit (see setModelData).
        editor->setProperty(kStartValue, editorValue(editor));
    }
    void fillEditor(QWidget* editor, const QModelIndex& index) const
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const QString value = index.data(Qt::EditRole).toString();
            box->setCurrentIndex(box->findData(value));
            if (box->isEditable() && box->currentIndex() < 0)
                box->setEditText(value);
            return;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && grid_->isDateColumn(index.column())) {
            line->setText(grid_->cellText(index));
            return;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && grid_->isNumber(index)) {
            line->setText(NumberText(index.data(Qt::EditRole)));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // An editor left as it was opened writes nothing: the row stays unchanged and no window
        // hears of an entry (a recorder named, a total computed) that nobody made.
        const QVariant start = editor->property(kStartValue);
        if (start.isValid() && editorValue(editor) == start)
            return;
        try {
            if (auto* box = qobject_cast<QComboBox*>(editor)) {
                if (box->isEditable()) {
                    // A typed text that is one of the offers' captions takes that offer.
                    const QString typed = box->currentText().trimmed();
                    const int at = box->findText(typed);
                    model->setData(index, at >= 0 ? box->itemData(at) : QVariant(typed), Qt::EditRole);
                } else if (box->currentIndex() >= 0) {
                    model->setData(index, box->currentData(), Qt::EditRole);
                }
                return;
            }
            if (auto* line = qobject_cast<QLineEdit*>(editor); line && grid_->isDateColumn(index.column())) {
                setDate(line->text().trimmed(), model, index);
                return;
            }
            QStyledItemDelegate::setModelData(editor, model, index);
        } catch (...) {
            // Qt's view is in the middle of its commit and does not unwind (it would take no edit
            // again): the error goes on from the grid once the commit is over.
            QMetaObject::invokeMethod(
                grid_, [error = std::current_exception()] { std::rethrow_exception(error); }, Qt::QueuedConnection);
        }
    }

    // The editor still open: its text into the cell, then closed.
    void commitOpenEditor()
    {
        // A closed editor is hidden until it is deleted.
        QWidget* editor = open_;
        if (!editor || editor->isHidden())
            return;
        open_.clear();
        Q_EMIT commitData(editor);
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

private:
    static constexpr const char* kStartValue = "gridStartValue";
    // The editor's value as the user changes it: a fixed-choice box's choice, else its text.
    static QVariant editorValue(QWidget* editor)
    {
        if (auto* box = qobject_cast<QComboBox*>(editor); box && !box->isEditable())
            return box->currentIndex();
        const QMetaProperty user = editor->metaObject()->userProperty();
        return user.isValid() ? user.read(editor) : QVariant();
    }
    mutable QPointer<QWidget> open_;  // the last editor made
    // Empty clears the date; "20260601" is read as "2026-06-01"; a text that is no date keeps the cell.
    static void setDate(QString text, QAbstractItemModel* model, const QModelIndex& index)
    {
        static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
        if (text.isEmpty()) {
            model->setData(index, QVariant(), Qt::EditRole);
            return;
        }
        text.replace(compact, QStringLiteral("\\1-\\2-\\3"));
        if (const auto date = DateTimeUtils::ParseDateTimeText(text))
            model->setData(index, *date, Qt::EditRole);
    }

    DataGrid* grid_;
};

// Column titles of several levels ("Top|Group|Sub"): each level of a title is a cell, shared with
// the shown neighbours whose titles begin with the same levels; a title with fewer levels than the
// grid stretches its last one down. Each section paints its part of a shared cell, clipped to
// itself, so the cell reads as one across its columns.
class DataGrid::Titles : public QHeaderView {
public:
    Titles(DataGrid* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid)
    {
        // As the table view's own header.
        setSectionsClickable(true);
        setHighlightSections(true);
        // A shared cell spans its neighbours: a resize repaints them too.
        connect(this, &QHeaderView::sectionResized, this, [this] { viewport()->update(); });
    }
    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        const int levels = grid_->titleLevels();
        if (levels > 1)
            size.setHeight(std::max(size.height(), levels * (fontMetrics().height() + 8)));
        return size;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        const int levels = grid_->titleLevels();
        if (levels <= 1 || logical >= grid_->columns_.size()) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        const int line = rect.height() / levels;
        for (int level = 0; level < levels;) {
            const GridTitleCell cell = grid_->titleCell(logical, level);
            if (cell.first < 0)
                break;
            // Across the cell's columns as this header shows them (the frozen part shows a few).
            const int left = isSectionHidden(cell.first) ? rect.left() : sectionViewportPosition(cell.first);
            const int right = isSectionHidden(cell.last) ? rect.right() + 1
                                                          : sectionViewportPosition(cell.last) + sectionSize(cell.last);
            const int top = rect.top() + cell.top * line;
            const int bottom = cell.bottom == levels - 1 ? rect.bottom() + 1 : rect.top() + (cell.bottom + 1) * line;
            const QRect whole(left, top, right - left, bottom - top);
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = whole;
            option.section = logical;
            option.text = cell.text;
            option.textAlignment = Qt::AlignCenter;
            option.position = QStyleOptionHeader::Middle;
            if (cell.bottom == levels - 1 && isSortIndicatorShown() && sortIndicatorSection() == logical)
                option.sortIndicator =
                    sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
            painter->save();
            painter->setClipRect(rect.intersected(whole));
            style()->drawControl(QStyle::CE_Header, &option, painter, this);
            painter->restore();
            level = cell.bottom + 1;
        }
    }

private:
    DataGrid* grid_;
};

// Either part of the grid. The cursor moves over the shown columns of both parts in the grid's
// order, and a cell is edited only by the part that shows it: Tab out of the last frozen column
// goes on in the same row, and no key opens an editor on a cell of the other part.
class DataGrid::Part : public QTableView {
public:
    Part(DataGrid* grid, QWidget* parent) : QTableView(parent), grid_(grid) {}

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex at = currentIndex();
        if (at.isValid() && grid_->model_) {
            const bool control = modifiers & Qt::ControlModifier;
            const int lastRow = grid_->model_->rowCount() - 1;
            switch (action) {
            case MoveNext:
                return grid_->cellBeside(at, 1, true);
            case MovePrevious:
                return grid_->cellBeside(at, -1, true);
            case MoveRight:
                return grid_->cellBeside(at, 1, false);
            case MoveLeft:
                return grid_->cellBeside(at, -1, false);
            case MoveHome:
                return grid_->rowEnd(control ? at.siblingAtRow(0) : at, false);
            case MoveEnd:
                return grid_->rowEnd(control ? at.siblingAtRow(lastRow) : at, true);
            default:
                break;
            }
        }
        return QTableView::moveCursor(action, modifiers);
    }
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (index.isValid() && grid_->model_) {
            auto* other = static_cast<Part*>(grid_->partOf(index.column()));
            if (other != this) {
                if (trigger != NoEditTriggers && trigger != CurrentChanged)
                    other->setFocus();
                return other->edit(index, trigger, event);
            }
        }
        return QTableView::edit(index, trigger, event);
    }
    void scrollTo(const QModelIndex& index, ScrollHint hint) override
    {
        if (this != grid_->view_ || !index.isValid()) {
            QTableView::scrollTo(index, hint);
            return;
        }
        // A frozen cell is always in sight: only the rows scroll for it.
        QScrollBar* across = horizontalScrollBar();
        const int kept = across->value();
        QTableView::scrollTo(index, hint);
        if (grid_->partOf(index.column()) != this)
            across->setValue(kept);
        else
            grid_->clearOfFrozen(index);
    }

private:
    DataGrid* grid_;
};

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new Part(this, this);
    view_->setObjectName(QStringLiteral("GridView"));
    view_->setHorizontalHeader(new Titles(this, view_));
    view_->setItemDelegate(new Delegate(this));
    view_->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(view_, 1);
    footerModel_ = new QStandardItemModel(this);
    footer_ = new QTableView(this);
    footer_->setObjectName(QStringLiteral("GridFooter"));
    // The sums are shown, never edited: Tab and a closing editor pass it by.
    footer_->setFocusPolicy(Qt::NoFocus);
    footer_->setModel(footerModel_);
    footer_->horizontalHeader()->hide();
    footer_->verticalHeader()->hide();
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer_->setFixedHeight(24);
    footer_->hide();
    layout->addWidget(footer_);
    // The frozen columns: a second view over the same model laid over the left edge. It is the
    // grid's child, not the view's: a key it used to open its editor would otherwise go on to the
    // view, which would open a second editor on the same cell and take the key again.
    frozenView_ = new Part(this, this);
    frozenView_->setObjectName(QStringLiteral("GridFrozen"));
    frozenView_->setHorizontalHeader(new Titles(this, frozenView_));
    frozenView_->setItemDelegate(new Delegate(this));
    frozenView_->verticalHeader()->hide();
    frozenView_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
    frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenView_->hide();
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (titleSorting_)
            sortByColumn(column);
    });
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int w) {
        footer_->setColumnWidth(i, w);
        if (frozen_ > 0 && !frozenView_->isColumnHidden(i)) {
            frozenView_->setColumnWidth(i, w);
            placeFrozen();
        }
    });
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    frozenView_->viewport()->installEventFilter(this);
    // The header grows with two-line titles once it is laid out.
    connect(view_->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] {
        if (frozen_ > 0)
            placeFrozen();
    });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(), &QScrollBar::setValue);
    // A column moved by its title (or by a window) takes its footer cell along.
    connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, footer_, [this](int, int from, int to) {
        footer_->horizontalHeader()->moveSection(from, to);
        // The frozen part too: its columns are the first shown in the new order.
        frozenView_->horizontalHeader()->moveSection(from, to);
        if (frozen_ > 0)
            setFrozenColumns(frozen_);
    });
    // The footer starts where the columns do: beside a header as wide as the row marker.
    footer_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->installEventFilter(this);
    // Rows as high and scrolled as far in both parts.
    connect(view_->verticalHeader(), &QHeaderView::sectionResized, frozenView_,
            [this](int row, int, int height) { frozenView_->setRowHeight(row, height); });
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozenView_->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozenView_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(), &QScrollBar::setValue);
}

void DataGrid::setModel(RowSetModel* model)
{
    model_ = model;
    view_->setModel(model);
    frozenView_->setModel(model);
    frozenView_->setSelectionModel(view_->selectionModel());
    // A frozen cell is edited in the frozen part, any other in the view: the keyboard follows the
    // current cell, so an editor never opens under the frozen part.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { followCurrent(current); });
    columns_.clear();
    for (const RowSet::Column& c : model->rowSet().columns()) {
        GridColumn g;
        g.field = c.name;
        g.title = c.name;
        columns_ << g;
    }
    for (int i = int(columns_.size()); i < model->columnCount(); ++i) {
        GridColumn g;
        g.field = g.title = model->calculatedName(i);
        g.readOnly = true;
        columns_ << g;
    }
    connect(model, &QAbstractItemModel::dataChanged, this, &DataGrid::refreshFooter);
    connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::refreshFooter);
    applyColumns();
}

int DataGrid::addCalculatedColumn(const QString& field, const QString& title, std::function<QVariant(int row)> value)
{
    if (!model_)
        return -1;
    const int column = model_->addCalculatedColumn(field, std::move(value));
    GridColumn g;
    g.field = field;
    g.title = title;
    g.readOnly = true;
    columns_ << g;
    applyColumns();
    return column;
}

bool DataGrid::isTick(int column) const { return column >= 0 && column < columns_.size() && columns_[column].tick; }

bool DataGrid::isTicked(const QModelIndex& index) const
{
    return index.isValid() && isTick(index.column()) &&
           index.data(Qt::EditRole).toString() == columns_[index.column()].checkedValue;
}

bool DataGrid::setTicked(const QModelIndex& index, bool ticked)
{
    if (!model_ || !index.isValid() || !isTick(index.column()))
        return false;
    const GridColumn& c = columns_[index.column()];
    return model_->setData(index, ticked ? c.checkedValue : c.uncheckedValue, Qt::EditRole);
}

bool DataGrid::shownColumn(int column) const
{
    return column >= 0 && column < columns_.size() && columns_[column].visible;
}

int DataGrid::titleLevels() const
{
    int levels = 1;
    for (int i = 0; i < columns_.size(); ++i)
        if (shownColumn(i))
            levels = std::max(levels, int(columns_[i].title.count(u'|')) + 1);
    return levels;
}

GridTitleCell DataGrid::titleCell(int column, int level) const
{
    GridTitleCell cell;
    if (column < 0 || column >= columns_.size())
        return cell;
    const QStringList parts = columns_[column].title.split(u'|');
    const int levels = titleLevels();
    const int own = std::clamp(level, 0, int(parts.size()) - 1);
    const bool leaf = own == parts.size() - 1;
    cell.text = parts[own];
    cell.top = own;
    cell.bottom = leaf ? std::max(levels - 1, own) : own;
    cell.first = cell.last = column;
    if (leaf)
        return cell;
    // A neighbour shares the group when its title has the same levels down to this one and goes on below.
    const QStringList prefix = parts.mid(0, own + 1);
    auto sameGroup = [&](int other) {
        const QStringList p = columns_[other].title.split(u'|');
        return p.size() > own + 1 && p.mid(0, own + 1) == prefix;
    };
    const QHeaderView* header = view_->horizontalHeader();
    const int at = header->visualIndex(column);
    for (int v = at - 1; v >= 0; --v) {
        const int other = header->logicalIndex(v);
        if (!shownColumn(other))
            continue;
        if (!sameGroup(other))
            break;
        cell.first = other;
    }
    for (int v = at + 1; v < header->count(); ++v) {
        const int other = header->logicalIndex(v);
        if (!shownColumn(other))
            continue;
        if (!sameGroup(other))
            break;
        cell.last = other;
    }
    return cell;
}

int DataGrid::columnOf(const QString& field) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataGrid::applyColumns()
{
    if (!model_)
        return;
    footerModel_->setColumnCount(int(columns_.size()));
    const QFontMetrics titleFont(view_->horizontalHeader()->font());
    for (int i = 0; i < columns_.size(); ++i) {
        const GridColumn& c = columns_[i];
        const QString title = QString(c.title).replace(u'|', u'\n');
        model_->setHeaderData(i, Qt::Horizontal, title, Qt::DisplayRole);
        view_->setColumnHidden(i, !c.visible);
        footer_->setColumnHidden(i, !c.visible);
        // A column left at the default width is as wide as its title (and the sort marker).
        int width = c.width;
        if (width == GridColumn{}.width)
            for (const QString& line : title.split(u'\n'))
                width = std::max(width, titleFont.horizontalAdvance(line) + 20);
        view_->setColumnWidth(i, width);
        footer_->setColumnWidth(i, width);
    }
    setFrozenColumns(frozen_);
    refreshFooter();
}

void DataGrid::setFrozenColumns(int count)
{
    frozen_ = std::max(0, count);
    if (frozen_ == 0 || !model_) {
        frozenView_->hide();
        return;
    }
    // The first so many columns shown (in the grid's order) are frozen; hidden ones do not count.
    int shown = 0;
    for (int v = 0; v < columns_.size(); ++v) {
        const int i = view_->horizontalHeader()->logicalIndex(v);
        if (i < 0 || i >= columns_.size())
            continue;
        const bool inFrozen = columns_[i].visible && shown < frozen_;
        if (inFrozen)
            ++shown;
        frozenView_->setColumnHidden(i, !inFrozen);
        if (inFrozen)
            frozenView_->setColumnWidth(i, view_->columnWidth(i) > 0 ? view_->columnWidth(i) : columns_[i].width);
    }
    placeFrozen();
    frozenView_->show();
}

bool DataGrid::isFrozen(int column) const
{
    return frozen_ > 0 && frozenView_->isVisibleTo(this) && column >= 0 && !frozenView_->isColumnHidden(column);
}

void DataGrid::followCurrent(const QModelIndex& current)
{
    if (!current.isValid())
        return;
    if (isFrozen(current.column()) && view_->hasFocus())
        frozenView_->setFocus();
    else if (!isFrozen(current.column()) && frozenView_->hasFocus())
        view_->setFocus();
}

void DataGrid::placeFrozen()
{
    int width = 0;
    for (int i = 0; i < columns_.size(); ++i)
        if (!frozenView_->isColumnHidden(i))
            width += frozenView_->columnWidth(i);
    // Its header as high as the grid's (two-line titles), so the rows line up.
    frozenView_->horizontalHeader()->setFixedHeight(view_->horizontalHeader()->height());
    frozenView_->setGeometry(view_->x() + view_->verticalHeader()->width() + view_->frameWidth(),
                             view_->y() + view_->frameWidth(), width,
                             view_->viewport()->height() + view_->horizontalHeader()->height());
    frozenView_->raise();
}

bool DataGrid::hasEllipsis(int column) const
{
    if (column < 0 || column >= columns_.size() || !columns_[column].ellipsis)
        return false;
    return !columns_[column].readOnly || columns_[column].ellipsisReadOnly;
}

bool DataGrid::hasUpDown(int column) const
{
    return column >= 0 && column < columns_.size() && columns_[column].upDown && !columns_[column].readOnly;
}

bool DataGrid::isNumber(const QModelIndex& index) const
{
    if (!model_ || !index.isValid())
        return false;
    const QList<RowSet::Column>& set = model_->rowSet().columns();
    if (index.column() < set.size() && (set[index.column()].LX == QLatin1String("numeric") || set[index.column()].LX == QLatin1String("int")))
        return true;
    switch (index.data(Qt::EditRole).typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

void DataGrid::stepCell(const QModelIndex& index, int direction)
{
    if (!index.isValid() || !hasUpDown(index.column()))
        return;
    view_->setCurrentIndex(index);
    const QString& field = columns_[index.column()].field;
    if (onUpDown) {
        onUpDown(index.row(), field, direction);
        return;
    }
    bool ok = true;
    const QString text = NumberText(index.data(Qt::EditRole));
    const double value = text.isEmpty() ? 0 : text.toDouble(&ok);
    if (!ok)
        return;
    const int places = columns_[index.column()].decimals;
    const double next = value + direction;
    // As typed: the window's checks and recalculation run as for a typed number.
    model_->setData(index, places >= 0 ? QString::number(next, 'f', places) : QString::number(next, 'g', 15),
                    Qt::EditRole);
}

QRect DataGrid::upDownRect(const QModelIndex& index, bool up) const
{
    if (!index.isValid() || !hasUpDown(index.column()) || hasEllipsis(index.column()))
        return {};
    return UpDownHalf(view_->visualRect(index), up);
}

QRect DataGrid::ellipsisRect(const QModelIndex& index) const
{
    if (!index.isValid() || !hasEllipsis(index.column()))
        return {};
    return ButtonRect(view_->visualRect(index));
}

bool DataGrid::pressEllipsis(QTableView* view, const QPoint& at)
{
    const QModelIndex index = view->indexAt(at);
    if (!index.isValid() || !hasEllipsis(index.column()) || !ButtonRect(view->visualRect(index)).contains(at))
        return false;
    pressed_ = index;
    return true;
}

void DataGrid::clickEllipsis(const QPersistentModelIndex& index)
{
    if (!index.isValid() || !hasEllipsis(index.column()))
        return;
    view_->setCurrentIndex(index);
    Q_EMIT ellipsisClicked(index.row(), columns_[index.column()].field);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && frozen_ > 0 && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeFrozen();
    if (watched == view_->verticalHeader() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        alignFooter();
    if (watched == view_ && event->type() == QEvent::FocusIn)
        followCurrent(view_->currentIndex());
    QTableView* view = watched == view_->viewport() ? view_ : watched == frozenView_->viewport() ? frozenView_ : nullptr;
    if (view && model_) {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            // The view never sees a press on the button: no editor opens, no double click runs.
            if (mouse->button() == Qt::LeftButton && pressEllipsis(view, at))
                return true;
            const QModelIndex index = view->indexAt(at);
            if (mouse->button() == Qt::LeftButton && index.isValid() && hasUpDown(index.column()) &&
                !hasEllipsis(index.column()) && ButtonRect(view->visualRect(index)).contains(at)) {
                // Each press (a double click is two) steps once.
                pressedUpDown_ = true;
                stepCell(index, UpDownHalf(view->visualRect(index), true).contains(at) ? 1 : -1);
                return true;
            }
        } else if (type == QEvent::MouseButtonRelease && pressedUpDown_) {
            pressedUpDown_ = false;
            return true;
        } else if (type == QEvent::MouseButtonRelease && pressed_.isValid()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = pressed_;
            pressed_ = QPersistentModelIndex();
            if (!ButtonRect(view->visualRect(index)).contains(mouse->position().toPoint()) || !hasEllipsis(index.column()))
                return true;
            clickEllipsis(index);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::commitEdit()
{
    for (QTableView* v : {view_, frozenView_})
        if (auto* d = dynamic_cast<Delegate*>(v->itemDelegate()))
            d->commitOpenEditor();
}

void DataGrid::moveToNextCell()
{
    const QModelIndex at = view_->currentIndex();
    if (!model_ || !at.isValid())
        return;
    const QModelIndex to = cellBeside(at, 1, true);
    if (to != at)
        view_->setCurrentIndex(to);
}

QModelIndex DataGrid::cellBeside(const QModelIndex& at, int step, bool wrapRows) const
{
    // In the order the columns are shown, which a moved column changes.
    const QHeaderView* header = view_->horizontalHeader();
    const int columns = model_->columnCount();
    int row = at.row();
    for (int place = header->visualIndex(at.column()) + step;; place += step) {
        if (place < 0 || place >= columns) {
            row += step;
            if (!wrapRows || row < 0 || row >= model_->rowCount())
                return at;
            place = step > 0 ? 0 : columns - 1;
        }
        const int column = header->logicalIndex(place);
        if (column >= 0 && !view_->isColumnHidden(column))
            return model_->index(row, column);
    }
}

QModelIndex DataGrid::rowEnd(const QModelIndex& at, bool last) const
{
    const QHeaderView* header = view_->horizontalHeader();
    const int columns = model_->columnCount();
    for (int i = 0; i < columns; ++i) {
        const int column = header->logicalIndex(last ? columns - 1 - i : i);
        if (column >= 0 && !view_->isColumnHidden(column))
            return model_->index(at.row(), column);
    }
    return at;
}

QTableView* DataGrid::partOf(int column) const
{
    return isFrozen(column) ? frozenView_ : view_;
}

void DataGrid::clearOfFrozen(const QModelIndex& index)
{
    if (!index.isValid() || frozen_ == 0 || !frozenView_->isVisibleTo(this) || isFrozen(index.column()))
        return;
    // The frozen part covers the left edge of the scrolling part's viewport.
    QScrollBar* across = view_->horizontalScrollBar();
    while (view_->visualRect(index).left() < frozenView_->width() && across->value() > across->minimum())
        across->setValue(across->value() - std::max(1, across->singleStep()));
}

bool DataGrid::isDateColumn(int column) const
{
    return model_ && column >= 0 && column < model_->rowSet().columns().size() &&
           model_->rowSet().columns()[column].LX == QLatin1String("datetime");
}

Qt::Alignment DataGrid::cellAlignment(const QModelIndex& index, Qt::Alignment otherwise) const
{
    if (index.column() >= 0 && index.column() < columns_.size()) {
        Qt::Alignment a = columns_[index.column()].alignment;
        if (a != Qt::Alignment()) {
            if (!(a & Qt::AlignVertical_Mask))
                a |= Qt::AlignVCenter;
            return a;
        }
    }
    const QVariant v = index.data(Qt::EditRole);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return Qt::AlignRight | Qt::AlignVCenter;
    return otherwise;
}

QString DataGrid::cellText(const QModelIndex& index) const
{
    if (isTick(index.column()))
        return {};
    // A tick box the model shows no text for stands alone, without the flag's letter beside it.
    if ((index.flags() & Qt::ItemIsUserCheckable) && !index.data(Qt::DisplayRole).isValid())
        return {};
    if (index.column() >= columns_.size())
        return index.data().toString();
    return formatted(index.column(), index.data(Qt::EditRole));
}

QString DataGrid::formatted(int column, const QVariant& value) const
{
    if (value.isNull())
        return {};
    const GridColumn& c = columns_[column];
    if ((value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int) && c.decimals >= 0)
        return QString::number(value.toDouble(), 'f', c.decimals);
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
        // The column's own format, else the date, with the time when it is not midnight.
        const QString format = model_ && column < model_->rowSet().columns().size()
                                   ? model_->rowSet().columns()[column].display.format
                                   : QString();
        const QDateTime at = value.toDateTime();
        if (!format.isEmpty())
            return at.toString(format);
        return at.toString(at.time() == QTime(0, 0) ? fmt::ShortDate : fmt::LongDate);
    }
    return value.toString();
}

void DataGrid::setFooterVisible(bool visible)
{
    footer_->setVisible(visible);
    refreshFooter();
}

void DataGrid::alignFooter()
{
    QHeaderView* marker = view_->verticalHeader();
    const int width = marker->isHidden() ? 0 : marker->width();
    QHeaderView* beside = footer_->verticalHeader();
    beside->setVisible(width > 0);
    beside->setFixedWidth(width);
}

QString DataGrid::footerText(int column) const
{
    const QStandardItem* item = footerModel_->item(0, column);
    return item ? item->text() : QString();
}

void DataGrid::refreshFooter()
{
    if (!model_)
        return;
    footerModel_->setRowCount(1);
    footerModel_->setVerticalHeaderItem(0, new QStandardItem(QString()));
    const RowSet& rs = model_->rowSet();
    for (int i = 0; i < columns_.size(); ++i) {
        QString text;
        if (columns_[i].footer == QLatin1String("sum")) {
            double sum = 0;
            const bool calculated = model_->isCalculated(i);
            for (int r = 0; r < rs.count(); ++r)
                sum += (calculated ? model_->index(r, i).data(Qt::EditRole) : rs.value(r, i)).toDouble();
            text = formatted(i, sum);
        } else {
            text = columns_[i].footer;
        }
        auto* item = new QStandardItem(text);
        item->setTextAlignment(columns_[i].footer == QLatin1String("sum") ? Qt::AlignRight | Qt::AlignVCenter
                                                                         : Qt::AlignLeft | Qt::AlignVCenter);
        footerModel_->setItem(0, i, item);
    }
    alignFooter();
}

void DataGrid::sortByColumn(int column)
{
    if (!model_ || column < 0 || column >= columns_.size() || model_->isCalculated(column))
        return;
    order_ = (sortColumn_ == column && order_ == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = column;
    model_->rowSet().Sort(columns_[column].field, order_);
    model_->refresh();
    view_->horizontalHeader()->setSortIndicatorShown(true);
    view_->horizontalHeader()->setSortIndicator(column, order_);
}

Qt::SortOrder DataGrid::sortOrder(int column) const
{
    return column == sortColumn_ ? order_ : Qt::AscendingOrder;
}
