/*
 * Fits a DataGrid's columns to the operator, the row set behind the grid and the layouts stored in
 * the database. The setup functions change the GridColumn entries in place and then call
 * applyColumns, so a change to those entries needs that call to finish it. SetupGridColumns reads
 * the stored layout, and TFormSetDisplayStyle edits the same GG_TB_GS and GG_TB_LS rows and puts
 * the result on the open grid when it closes. Both tie a stored row to a grid column by the
 * position held in XH, not by field name. The remaining helpers adjust one aspect each, such as
 * footers, edit checks, read-only columns or price visibility.
 */
#include "ui/GridSetup.h"

#include "ui/BLL_2.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "session/Rights.h"
#include "docs/Rounding.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The brackets delimit whole names: "[JJ]" is not found inside "[CBJJ]". Extra cost fields are
// appended to this text, so they have to come in the same bracketed form.
const QString kCostColumns = QStringLiteral("[JJ][GZJ][CBJJ][KCJE][XSCB][XSML][XSMLL]");
const QString kCostColumnsGuarded = QStringLiteral("[JJ][GZJ][CBJJ][KCJE][XSCB][XSML]");

namespace {

// The grid's column index is used directly as the row set's, so the set's own columns must stand
// first and in the same order in the grid.
bool numeric(const RowSet& rs, int column)
{
    // A calculated column comes after the set's own.
    return column < rs.columns().size() && rs.columns()[column].LX == QLatin1String("numeric");
}

// Only the first character counts: "T", "true" and "Yes" are true, while "F", "1" and an empty
// text are false.
bool isTrue(const QString& v)
{
    return !v.isEmpty() && QStringLiteral("TtYy").contains(v.front());
}

// The captions of the grid's table in the set's catalogue, by upper-case column name.
QHash<QString, QString> catalogueCaptions(db::Connection& c, const RowSet& rs)
{
    // Keys are stored in upper case because captionOf looks them up that way, which makes the
    // match independent of case. Rows without a caption are left out, so the lookup falls back to
    // the present title.
    QHash<QString, QString> captions;
    if (rs.table().isEmpty())
        return captions;
    db::Query q(c, QStringLiteral("SELECT MC, SM FROM GG_TB_MX WHERE TableName=:t"));
    q.bind(QStringLiteral("t"), rs.table().text()).exec();
    while (q.next())
        if (!q.value(1).toString().isEmpty())
            captions.insert(q.value(0).toString().toUpper(), q.value(1).toString());
    return captions;
}

// A column still titled by its bare name takes its caption: the row set's own, else the catalogue's.
QString captionOf(const GridColumn& col, const RowSet& rs, int column, const QHash<QString, QString>& captions)
{
    // A title that differs from the field name was given on purpose and is kept.
    if (col.title.compare(col.field, Qt::CaseInsensitive) != 0)
        return col.title;
    if (column < rs.columns().size() && !rs.columns()[column].display.caption.isEmpty())
        return rs.columns()[column].display.caption;
    return captions.value(col.field.toUpper(), col.title);
}

}  // namespace

// Returns the places from the first GG_TB_XS row, in XH order, whose FW list names the field, or 2
// when none does. Each call runs its own query.
int DecimalPlaces(db::Connection& c, const QString& field)
{
    db::Query q(c, QStringLiteral("SELECT FW, XSW FROM GG_TB_XS ORDER BY XH"));
    q.exec();
    // Framing the name in commas matches whole entries only: ",JJ," is found in ",SL,JJ," but not
    // in ",CBJJ,". For its first and last names to be found, the FW list must itself begin and end
    // with a comma.
    const QString framed = u',' + field + u',';
    while (q.next())
        if (q.value(0).toString().contains(framed, Qt::CaseInsensitive))
            return q.value(1).toInt();
    return 2;
}

void SetFieldDisplayFormats(db::Connection& c, DataGrid& grid)
{
    const RowSet& rs = grid.model()->rowSet();
    for (int i = 0; i < grid.columns().size(); ++i)
        if (numeric(rs, i))
            grid.columns()[i].decimals = DecimalPlaces(c, grid.columns()[i].field);
    grid.applyColumns();
}

// The order of the steps decides what wins: caption and decimals first, then the operator's stored
// layout, and the cost rule last.
void SetupGridColumns(TFormDM& dm, DataGrid& grid, const QString& key, const QString& extraCostFields)
{
    db::Connection& c = dm.MainConnection;
    const RowSet& rs = grid.model()->rowSet();
    const int n = int(grid.columns().size());
    const int ls = db::scalar(c, QStringLiteral("SELECT LS FROM GG_TB_LS WHERE CZYBM=:c AND BBName=:b"),
                              {{QStringLiteral("c"), dm.OperatorCode}, {QStringLiteral("b"), key}})
                       .toInt();
    // Freezing needs at least one column left to scroll: with 5 columns a stored 4 is applied and
    // a stored 5 is ignored.
    if (ls > 0 && n > ls)
        grid.setFrozenColumns(ls);
    // Keyed by XH, the zero-based grid position the layout dialog stores. Inserting or reordering
    // grid columns therefore moves existing layouts onto other columns.
    QMap<int, QVariantList> stored;
    if (!key.isEmpty()) {
        db::Query q(c, QStringLiteral("SELECT XH, DisplayWidth, AllowDisplay, DisplayName_New FROM GG_TB_GS "
                                      "WHERE CZYBM=:c AND BBName=:b ORDER BY XH"));
        q.bind(QStringLiteral("c"), dm.OperatorCode).bind(QStringLiteral("b"), key).exec();
        while (q.next())
            stored.insert(q.value(0).toInt(), {q.value(1), q.value(2), q.value(3)});
    }
    const QString costs = kCostColumns + extraCostFields;
    const QHash<QString, QString> captions = catalogueCaptions(c, rs);
    for (int i = 0; i < n; ++i) {
        GridColumn& col = grid.columns()[i];
        col.title = captionOf(col, rs, i, captions);
        if (numeric(rs, i))
            col.decimals = DecimalPlaces(c, col.field);
        bool visible = col.visible;
        // A stored row replaces width and visibility outright, but an empty custom name leaves the
        // caption found above. Columns without a stored row keep their own settings.
        if (stored.contains(i)) {
            const QVariantList& s = stored[i];
            col.width = s[0].toInt();
            visible = isTrue(s[1].toString());
            if (!s[2].toString().isEmpty())
                col.title = s[2].toString();
        }
        // This has to follow the stored layout, otherwise a saved "T" would show a cost column to
        // an operator with HideCost set.
        if (dm.Settings.HideCost && costs.contains(u'[' + col.field + u']', Qt::CaseInsensitive))
            visible = false;
        col.visible = visible;
        // The empty key is ruled out first because every string contains the empty one, which
        // would give these columns the ellipsis in grids without a key.
        if (!key.isEmpty() && QStringLiteral("RKD,THD,XSD_POS,XTD_POS,DBD,QCKCD").contains(key) &&
            (col.field.compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0 ||
             col.field.compare(QLatin1String("XS"), Qt::CaseInsensitive) == 0))
            col.ellipsis = true;
    }
    grid.applyColumns();
}

// Clears the footer of every column that is neither summed nor the label, so a repeated call
// leaves nothing behind from the one before. The record count is fixed text, 合计(记录:12) for 12
// rows, and needs another call once rows are added or removed.
void SetupGridFooter(DataGrid& grid, const QString& labelField, const QString& sumFields)
{
    const RowSet& rs = grid.model()->rowSet();
    for (int i = 0; i < grid.columns().size(); ++i) {
        GridColumn& col = grid.columns()[i];
        // Summing is tested before the label, so a numeric column named in both gets the sum. A
        // column in sumFields that is not numeric falls through to the label test.
        if (sumFields.contains(col.field, Qt::CaseInsensitive) && numeric(rs, i))
            col.footer = QStringLiteral("sum");
        else if (col.field.compare(labelField, Qt::CaseInsensitive) == 0)
            col.footer = QStringLiteral("合计(记录:%1)").arg(rs.count());  // the count of this moment
        else
            col.footer.clear();
    }
    grid.applyColumns();
    grid.setFooterVisible(true);
}

// Adds a check of typed text in numeric columns to whatever beforeEdit handler the model already
// has. The handler keeps pointers to the grid and to owner, so both must live as long as edits can
// reach the model.
void SetBcdFieldsOnSetText(DataGrid& grid, QWidget* owner)
{
    RowSetModel* model = grid.model();
    auto previous = model->beforeEdit;
    DataGrid* g = &grid;
    model->beforeEdit = [g, owner, previous](int row, int column, const QVariant& value) {
        // The earlier handler goes first and its refusal is final; replacing it without this call
        // would drop its rule.
        if (previous && !previous(row, column, value))
            return false;
        const RowSet& rs = g->model()->rowSet();
        // Only text needs parsing, so a value that already has another type passes. Calculated
        // columns leave here too, which keeps the index into rs.columns() below within range.
        if (!numeric(rs, column) || value.typeId() != QMetaType::QString)
            return true;
        NumericFieldInfo info;
        // Takes the bar out of a two-level title for use as a label: "栏名|默认" becomes "栏名默认".
        info.displayLabel = QString(g->columns()[column].title).replace(u'|', QString());
        info.size = rs.columns()[column].XSW;
        // Only success or failure is used; an empty result refuses the edit, and the converted
        // value is not passed on from here.
        return SetDecimalFieldText(owner, info, value.toString(), QString()).has_value();
    };
}

// The title colour is more than decoration: SetEditableColumnsReadOnly later finds its columns by
// pure blue. Passing another colour here takes the listed columns out of its reach.
void SetColumnsReadOnly(DataGrid& grid, const QString& fieldList, bool readOnly, const QColor& titleColor)
{
    for (GridColumn& col : grid.columns()) {
        if (!fieldList.contains(col.field, Qt::CaseInsensitive))
            continue;
        col.readOnly = readOnly;
        col.titleColor = titleColor;
        if (col.field.compare(QLatin1String("CKBM"), Qt::CaseInsensitive) == 0)
            col.ellipsis = true;
    }
    grid.applyColumns();
}

// Switches just the columns whose title is pure blue (0, 0, 255), so columns that were never
// marked editable stay as they are when editing is turned back on.
void SetEditableColumnsReadOnly(DataGrid& grid, bool readOnly)
{
    for (GridColumn& col : grid.columns())
        if (col.titleColor == QColor(0, 0, 255))
            col.readOnly = readOnly;
    grid.applyColumns();
}

void SetWarehouseColumnsVisible(DataGrid& grid, bool visible)
{
    for (GridColumn& col : grid.columns())
        if (QStringLiteral("CKBM,CKMC").contains(col.field, Qt::CaseInsensitive))
            col.visible = visible;
    grid.applyColumns();
}

// An empty allowedPrices means no restriction and leaves the price columns unchanged. With
// "PFJ,P1", PFJ and P1 are shown and LSJ is hidden. JJ ignores that list: hideCost hides it, and
// nothing here shows it again.
void SetPriceColumnsVisible(DataGrid& grid, const QString& allowedPrices, bool hideCost)
{
    for (GridColumn& col : grid.columns()) {
        // A column without a field name has to be skipped explicitly, since the search for an
        // empty text succeeds and would treat it as a price.
        if (col.field.isEmpty() || !QStringLiteral("PFJ,LSJ,HYJ,P1,P2,P3,P4,P5,JJ").contains(col.field, Qt::CaseInsensitive))
            continue;
        if (col.field.compare(QLatin1String("JJ"), Qt::CaseInsensitive) == 0) {
            if (hideCost)
                col.visible = false;
        } else if (!allowedPrices.isEmpty()) {
            col.visible = allowedPrices.contains(col.field, Qt::CaseInsensitive);
        }
    }
    grid.applyColumns();
}

// Applies the rules of SetPriceColumnsVisible to the row set's own display settings instead of a
// grid's columns. No grid is refreshed here.
void SetPriceFieldsVisible(RowSet& rows, const QString& allowedPrices, bool hideCost)
{
    for (int i = 0; i < rows.columns().size(); ++i) {
        const QString field = rows.columns()[i].name;
        if (!QStringLiteral("PFJ,LSJ,HYJ,P1,P2,P3,P4,P5,JJ").contains(field, Qt::CaseInsensitive))
            continue;
        // The settings are changed in a copy and take effect through SetDisplay below, which is
        // also called when nothing changed.
        RowSet::Column::Display d = rows.columns()[i].display;
        if (field.compare(QLatin1String("JJ"), Qt::CaseInsensitive) == 0) {
            if (hideCost)
                d.visible = false;
        } else if (!allowedPrices.isEmpty()) {
            d.visible = allowedPrices.contains(field, Qt::CaseInsensitive);
        }
        rows.SetDisplay(i, d);
    }
}

// Reaches children at every depth. A widget without a "Tag" property counts as 0, so minTag 1
// passes over it and minTag 0 includes it. Labels and plain containers are left alone.
void SetControlsEnabled(QWidget* form, bool enabled, int minTag)
{
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->property("Tag").toInt() < minTag)
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QDateTimeEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
            w->setEnabled(enabled);
    }
}

// Returns after the dialog has closed; by then the dialog has already put its result on the grid,
// so the caller has nothing to apply.
void OpenColumnStyleDialog(DataGrid& grid, const QString& layoutKey, const QString& extraCostFields)
{
    TFormSetDisplayStyle dialog(grid.window(), grid, layoutKey, extraCostFields);
    dialog.exec();
}

// ---- the layout dialog ----

TFormSetDisplayStyle::TFormSetDisplayStyle(QWidget* owner, DataGrid& grid, const QString& key, const QString& extra)
    : QDialog(owner), grid_(grid), key_(key), extra_(extra), gs_(FormDM->MainConnection), ls_(FormDM->MainConnection)
{
    setObjectName(QStringLiteral("FormSetDisplayStyle"));
    setWindowTitle(QStringLiteral("表栏设置"));
    resize(398, 416);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbDelete = new QPushButton(QStringLiteral("清空[&D]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    for (QPushButton* b : {tbSave, tbDelete, tbExit})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("锁定栏数："), this));
    EditLS = new QLineEdit(this);
    EditLS->setFixedWidth(50);
    bar->addWidget(EditLS);
    layout->addLayout(bar);
    DBGridEh1 = new DataGrid(this);
    layout->addWidget(DBGridEh1, 1);

    TFormDM& dm = *FormDM;
    const QList<QPair<QString, QVariant>> who = {{QStringLiteral("c"), dm.OperatorCode}, {QStringLiteral("b"), key_}};
    gs_.Open(QStringLiteral("SELECT * FROM GG_TB_GS WHERE CZYBM=:c AND BBName=:b ORDER BY XH"), who, "GG_TB_GS",
             {QStringLiteral("CZYBM"), QStringLiteral("BBName"), QStringLiteral("XH")});
    // Taken before any row is appended, because it chooses between building a first layout from
    // the grid and updating the stored one for the whole loop.
    const bool empty = gs_.count() == 0;
    const RowSet& shown = grid_.model()->rowSet();
    const QHash<QString, QString> captions = catalogueCaptions(dm.MainConnection, shown);
    // Pairs stored rows with grid columns by counting, as columns with tag 1 have no row. If
    // column 2 is tagged, the rows hold XH 0, 1 and 3, and the third row meets column 3.
    int next = 0;
    for (int i = 0; i < grid_.columns().size(); ++i) {
        const GridColumn& col = grid_.columns()[i];
        if (col.tag == 1)
            continue;
        // A hidden column reports width 0 in the view, so its configured width is used; otherwise
        // it would come back with no width when shown again.
        const int width = grid_.view()->columnWidth(i) > 0 ? grid_.view()->columnWidth(i) : col.width;
        if (empty) {
            const int r = gs_.Append();
            gs_.setValue(r, QStringLiteral("CZYBM"), dm.OperatorCode);
            gs_.setValue(r, QStringLiteral("BBName"), key_);
            gs_.setValue(r, QStringLiteral("XH"), i);
            gs_.setValue(r, QStringLiteral("DisplayName_Old"), captionOf(col, shown, i, captions));
            gs_.setValue(r, QStringLiteral("DisplayWidth"), width);
            gs_.setValue(r, QStringLiteral("AllowDisplay"), col.visible ? QStringLiteral("T") : QStringLiteral("F"));
        } else if (next < gs_.count()) {
            // Widths dragged in the grid show in the dialog.
            gs_.setValue(next, QStringLiteral("DisplayWidth"), width);
            // A layout stored with a bare column name shows the caption instead.
            const QString stored = gs_.value(next, QStringLiteral("DisplayName_Old")).toString();
            if (stored.compare(col.field, Qt::CaseInsensitive) == 0)
                gs_.setValue(next, QStringLiteral("DisplayName_Old"), captionOf(col, shown, i, captions));
            ++next;
        }
    }
    ls_.Open(QStringLiteral("SELECT * FROM GG_TB_LS WHERE CZYBM=:c AND BBName=:b"), who, "GG_TB_LS",
             {QStringLiteral("CZYBM"), QStringLiteral("BBName")});
    // Makes sure that row 0 exists, since the edit field below reads and writes it without
    // checking.
    if (ls_.count() == 0) {
        const int r = ls_.Append();
        ls_.setValue(r, QStringLiteral("CZYBM"), dm.OperatorCode);
        ls_.setValue(r, QStringLiteral("BBName"), key_);
        ls_.setValue(r, QStringLiteral("LS"), grid_.frozenColumns());
    }
    EditLS->setText(QString::number(ls_.value(0, QStringLiteral("LS")).toInt()));
    // textEdited follows typing only, so the setText above does not write back. Text that is not a
    // number is stored as 0.
    connect(EditLS, &QLineEdit::textEdited, this, [this](const QString& t) { ls_.setValue(0, QStringLiteral("LS"), t.toInt()); });

    model_ = new RowSetModel(gs_, this);
    DBGridEh1->setModel(model_);
    const int allow = gs_.columnIndex(QStringLiteral("AllowDisplay"));
    model_->setCheckColumn(allow, true);
    for (GridColumn& c : DBGridEh1->columns()) {
        const QString f = c.field.toUpper();
        // The key columns and anything else SELECT * brings stay in the set but out of sight.
        c.visible = f == QLatin1String("XH") || f == QLatin1String("DISPLAYNAME_OLD") || f == QLatin1String("DISPLAYNAME_NEW") ||
                    f == QLatin1String("DISPLAYWIDTH") || f == QLatin1String("ALLOWDISPLAY");
        c.readOnly = f == QLatin1String("XH") || f == QLatin1String("DISPLAYNAME_OLD");
        // Widths that show every title within the dialog, without scrolling sideways.
        static const QHash<QString, QPair<QString, int>> shape{
            {QStringLiteral("XH"), {QStringLiteral("序号"), 40}},
            {QStringLiteral("DISPLAYNAME_OLD"), {QStringLiteral("栏名|默认"), 110}},
            {QStringLiteral("DISPLAYNAME_NEW"), {QStringLiteral("栏名|自定义"), 100}},
            {QStringLiteral("DISPLAYWIDTH"), {QStringLiteral("栏宽"), 45}},
            {QStringLiteral("ALLOWDISPLAY"), {QStringLiteral("显示"), 40}}};
        if (const auto it = shape.constFind(f); it != shape.constEnd()) {
            c.title = it->first;
            c.width = it->second;
        }
        if (!c.readOnly && c.visible)
            c.titleColor = QColor(0, 0, 255);
    }
    DBGridEh1->view()->verticalHeader()->hide();  // 序号 numbers the rows already
    DBGridEh1->applyColumns();
    // Cost columns cannot be switched on by an operator without the cost right.
    model_->beforeEdit = [this, allow](int row, int column, const QVariant&) {
        if (column != allow || !FormDM->Settings.HideCost)
            return true;
        // XH leads back to the column of the grid being set up, whose field name decides. A stored
        // position beyond that grid gives an empty name.
        const int xh = gs_.value(row, QStringLiteral("XH")).toInt();
        const QString field = xh < grid_.columns().size() ? grid_.columns()[xh].field : QString();
        return !(kCostColumnsGuarded + extra_).contains(u'[' + field + u']', Qt::CaseInsensitive);
    };

    connect(tbSave, &QPushButton::clicked, this, &TFormSetDisplayStyle::tbSaveClick);
    connect(tbDelete, &QPushButton::clicked, this, &TFormSetDisplayStyle::tbDeleteClick);
    // reject ends in done(), so leaving by this button also applies the layout to the grid.
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Asks for the "SetupBL" right, where a true result of CheckOtherRight counts as refusal. Without
// a message the check gets a null parent and its success is not remembered; success with a message
// holds for the rest of the dialog, including the silent check in done().
bool TFormSetDisplayStyle::confirmRight(bool withMessage)
{
    if (rightConfirmed_)
        return true;
    if (CheckOtherRight(*FormDM, withMessage ? this : nullptr, QStringLiteral("SetupBL")))
        return false;
    if (withMessage)
        rightConfirmed_ = true;
    return true;
}

void TFormSetDisplayStyle::tbSaveClick()
{
    if (!confirmRight(true))
        return;
    try {
        // Layout rows and the frozen count go in one call, as they belong together. On an error
        // the dialog stays open with the entries still in both sets.
        RowSet::ApplyUpdatesTogether({&gs_, &ls_});
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), QStringLiteral("提示："), mb::Ok);
}

void TFormSetDisplayStyle::tbDeleteClick()
{
    if (!confirmRight(true))
        return;
    // Removing from the end keeps the remaining row numbers valid. The frozen count in ls_ is not
    // touched.
    while (gs_.count() > 0)
        gs_.Remove(gs_.count() - 1);
    // The rows were removed directly from gs_, so the model has to be told to show the change.
    model_->refresh();
}

// Applies the rows as they now stand in gs_, whether or not they were saved, and can refuse to
// close.
void TFormSetDisplayStyle::done(int result)
{
    int shown = 0;
    for (int r = 0; r < gs_.count(); ++r) {
        if (isTrue(gs_.value(r, QStringLiteral("AllowDisplay")).toString()))
            ++shown;
        const int xh = gs_.value(r, QStringLiteral("XH")).toInt();
        const QString title = gs_.value(r, QStringLiteral("DisplayName_New")).toString();
        if (!title.isEmpty() && xh < grid_.columns().size())
            grid_.columns()[xh].title = title;
    }
    const int ls = ls_.count() ? ls_.value(0, QStringLiteral("LS")).toInt() : 0;
    // At least one shown column must stay unfrozen: with 3 frozen and 3 shown, closing is refused
    // and the message asks for at least 4. After the layout has been cleared there are no rows to
    // count, so the test is skipped.
    if (gs_.count() > 0 && ls >= shown) {
        MsgBox(this, QStringLiteral("显示列不能少于%1！").arg(ls + 1), QStringLiteral("提示："), mb::IconWarning);
        // Returning without QDialog::done keeps the dialog open for correction.
        return;
    }
    grid_.setFrozenColumns(ls);
    // Without the right, widths and visibility stay as the grid has them, and no message appears.
    // The frozen count and custom titles do not depend on it.
    if (confirmRight(false)) {
        for (int r = 0; r < gs_.count(); ++r) {
            const int xh = gs_.value(r, QStringLiteral("XH")).toInt();
            // A stored layout may hold more columns than this grid has; such rows are passed over
            // to keep the index in range.
            if (xh >= grid_.columns().size())
                continue;
            grid_.columns()[xh].width = gs_.value(r, QStringLiteral("DisplayWidth")).toInt();
            grid_.columns()[xh].visible = isTrue(gs_.value(r, QStringLiteral("AllowDisplay")).toString());
        }
    }
    grid_.applyColumns();
    QDialog::done(result);
}
