/*
 * Checks the data grid and the helpers that set up its columns, footer, titles and editors. Rows
 * live in a RowSet, a RowSetModel exposes them, and the DataGrid shows them through a main view, a
 * footer view and, on request, a frozen view that must stay aligned. GridSetupTest works on a real
 * account set, once for each database kind, because layouts and captions come from there; the
 * other tests fill a RowSet by hand over a connection that is never opened. Changes to columns()
 * are followed by applyColumns(), and rows changed behind the model by refresh(). Much of the
 * layout and editing is finished in the event loop, hence the processEvents() calls before results
 * are read.
 */
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// A grid over text columns of the given names, with no database behind them.
struct TextGrid {
    explicit TextGrid(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            rows.AddColumn(RowSet::Column{QString::fromLatin1(name), "varchar"});
        model = std::make_unique<RowSetModel>(rows);
        grid.setModel(model.get());
    }
    // Shown with its first 'count' shown columns frozen: the frozen part's view.
    QTableView* showFrozen(int count)
    {
        // Titles, widths and hidden flags set by the test go to the views first, since the frozen
        // part is chosen from the columns shown. The result is null if no frozen view exists, so
        // callers assert on it.
        grid.applyColumns();
        grid.setFrozenColumns(count);
        grid.resize(600, 300);
        grid.show();
        QCoreApplication::processEvents();
        return grid.findChild<QTableView*>("GridFrozen");
    }
    // Each member uses the one before it: the rows take the connection, the model the rows, the
    // grid the model. Destruction runs backwards, so the grid goes first; keep this order.
    db::Connection none;
    RowSet rows{none};
    std::unique_ptr<RowSetModel> model;
    DataGrid grid;
};

// A full account set, a small stock list shown in a grid, and an operator.
class GridSetupTest : public testkit::BothKinds {
protected:
    GridSetupTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        // Two rows with known prices: the LSJ values 2.25 and 4.5 make the footer sum of 6.75
        // expected further down.
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JJ, LSJ) VALUES ('Y1', 'a', 1.5, 2.25), ('Y2', 'b', 3, 4.5)");
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->OperatorCode = "0101";
        dm->LoginName = "clerk";
    }
    // Takes things down from the user to the used: grid, model, rows, then the connection the rows
    // were read through, then the data module that holds it. The module can still be null if
    // prepare() failed early. The base class comes last, when the connection is closed.
    void TearDown() override
    {
        grid.reset();
        model.reset();
        rows.reset();
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        BothKinds::TearDown();
    }
    // Builds a new row set, model and grid on each call, so a reference from an earlier call is
    // dead after the next one. The new grid has no stored layout yet; a test that wants one calls
    // SetupGridColumns on it.
    DataGrid& show()
    {
        rows = std::make_unique<RowSet>(dm->MainConnection);
        rows->Open("SELECT BM, MC, JJ, LSJ FROM BM_YP ORDER BY BM", {}, "BM_YP");
        model = std::make_unique<RowSetModel>(*rows);
        grid = std::make_unique<DataGrid>();
        grid->setModel(model.get());
        grid->show();
        return *grid;
    }
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    std::unique_ptr<RowSet> rows;
    std::unique_ptr<RowSetModel> model;
    std::unique_ptr<DataGrid> grid;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

TEST_P(GridSetupTest, CostColumnsAndDecimalPlaces)
{
    DataGrid& g = show();
    // Has to be set before SetupGridColumns, which decides there which columns to hide.
    dm->Settings.HideCost = true;
    SetupGridColumns(*dm, g, "ZL_YP", "");
    EXPECT_FALSE(g.columns()[g.columnOf("JJ")].visible) << "the cost price without the cost right";
    EXPECT_TRUE(g.columns()[g.columnOf("LSJ")].visible);
    // The column record and the view are checked apart: the flag alone would not prove that the
    // column is hidden on screen.
    EXPECT_TRUE(g.view()->isColumnHidden(g.columnOf("JJ")));
    EXPECT_EQ(g.columns()[g.columnOf("LSJ")].decimals, DecimalPlaces(dm->MainConnection, "LSJ"));
    // A field name that is not known falls back to two decimals.
    EXPECT_EQ(DecimalPlaces(dm->MainConnection, "NOSUCH"), 2);
}

TEST_P(GridSetupTest, ALayoutSavedByOneOperatorAppliesToThatOperatorOnly)
{
    DataGrid& g = show();
    {
        // The dialog keeps to this block because it works on g, which the next show() destroys.
        TFormSetDisplayStyle dialog(nullptr, g, "ZL_YP", "");
        RowSet& rs = dialog.columnRows();
        ASSERT_EQ(rs.count(), 4);
        // The search goes by the key a row has in the database. The dialog shows four rows, but
        // none has been saved, so nothing is found.
        const int mc = rs.FindByOriginalKey({"0101", "ZL_YP", 1});
        EXPECT_EQ(mc, -1) << "new rows are not yet stored";
        // Dialog rows follow the grid's columns by position: row 1 is MC and row 3 is LSJ.
        rs.setValue(1, "DisplayName_New", QStringLiteral("名称"));
        rs.setValue(1, "DisplayWidth", 200);
        rs.setValue(3, "AllowDisplay", "F");
        dialog.tbSave->click();
        EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("对不起，您没有["))) << "the layout right is needed";
        // The right is granted while the dialog is open, and the next click succeeds, so the check
        // is made on each save and not once at opening.
        dm->OtherRights = "'SetupBL'";
        dialog.tbSave->click();
        EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
        dialog.tbExit->click();
    }
    EXPECT_EQ(g.columns()[1].title, QStringLiteral("名称")) << "closing shows the edited layout at once";
    EXPECT_FALSE(g.columns()[3].visible);

    // A new grid knows nothing of the edits made to the old one, so what it shows now must have
    // come from the database.
    DataGrid& again = show();
    SetupGridColumns(*dm, again, "ZL_YP", "");
    EXPECT_EQ(again.columns()[1].title, QStringLiteral("名称"));
    EXPECT_EQ(again.columns()[1].width, 200);
    EXPECT_FALSE(again.columns()[3].visible);

    dm->OperatorCode = "0102";  // another operator keeps the design layout
    DataGrid& other = show();
    SetupGridColumns(*dm, other, "ZL_YP", "");
    // The title saved by operator 0101 does not leak into this layout.
    EXPECT_EQ(other.columns()[1].title, QStringLiteral("药品名称")) << "the catalogue's caption, not the bare name";
    EXPECT_TRUE(other.columns()[3].visible);
}

TEST_P(GridSetupTest, TheLayoutDialogNamesColumnsByCaptionShowsTicksAloneAndFitsItsTitles)
{
    DataGrid& g = show();
    // Only this column gets a title of its own; the other three keep theirs unset, so the dialog
    // has to look their captions up.
    g.columns()[0].title = QStringLiteral("编码");  // a window's own title stays
    g.applyColumns();
    {
        TFormSetDisplayStyle dialog(nullptr, g, "ZL_YP", "");
        dialog.show();
        RowSet& rs = dialog.columnRows();
        ASSERT_EQ(rs.count(), 4);
        QStringList names;
        for (int r = 0; r < rs.count(); ++r)
            names << rs.value(r, "DisplayName_Old").toString();
        EXPECT_EQ(names, QStringList({QStringLiteral("编码"), QStringLiteral("药品名称"), QStringLiteral("进价"),
                                      QStringLiteral("零售价")}))
            << "columns without a title of their window take the catalogue's caption";

        DataGrid& grid = *dialog.DBGridEh1;
        // Columns are found by field name, so the test does not depend on the order in which the
        // dialog's query returns them.
        const int allow = rs.columnIndex("AllowDisplay");
        const QModelIndex tick = grid.model()->index(0, allow);
        EXPECT_EQ(tick.data(Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_EQ(grid.cellText(tick), QString()) << "the box alone, no \"T\" beside it";
        EXPECT_EQ(grid.cellText(grid.model()->index(1, rs.columnIndex("DisplayName_Old"))), QStringLiteral("药品名称"));

        // Every title is whole, and all columns are seen without scrolling sideways.
        const QFontMetrics fm(grid.view()->horizontalHeader()->font());
        int widths = 0;
        for (int c = 0; c < grid.columns().size(); ++c) {
            if (!grid.columns()[c].visible)
                continue;
            // A title with "|" is drawn on several lines, so each part has to fit by itself, with
            // 8 pixels to spare.
            for (const QString& line : grid.columns()[c].title.split(u'|'))
                EXPECT_GE(grid.view()->columnWidth(c), fm.horizontalAdvance(line) + 8) << line.toStdString();
            widths += grid.view()->columnWidth(c);
        }
        EXPECT_LE(widths, grid.view()->viewport()->width());
        EXPECT_EQ(grid.view()->horizontalScrollBar()->maximum(), 0);
        // Without this right the save would be refused and there would be no stored row to change
        // below.
        dm->OtherRights = "'SetupBL'";
        dialog.tbSave->click();
        dialog.tbExit->click();
    }
    // A layout stored with the bare names shows the captions.
    db::exec(conn(), "UPDATE GG_TB_GS SET DisplayName_Old=:n WHERE XH=1", {{"n", "MC"}});
    // A new dialog reads the stored layout again. Its row 1 now holds the bare name MC and must
    // still come out with the caption.
    TFormSetDisplayStyle dialog(nullptr, g, "ZL_YP", "");
    EXPECT_EQ(dialog.columnRows().value(1, "DisplayName_Old").toString(), QStringLiteral("药品名称"));
}

// Of four columns two are switched off, which leaves two shown. Freezing 2 asks for at least 3
// shown, so the dialog stays open; freezing 1 asks for 2, and it closes.
TEST_P(GridSetupTest, TooFewShownColumnsForTheFrozenOnesKeepTheDialogOpen)
{
    DataGrid& g = show();
    dm->LoginName = "admin";
    TFormSetDisplayStyle dialog(nullptr, g, "ZL_YP", "");
    dialog.show();
    RowSet& rs = dialog.columnRows();
    rs.setValue(2, "AllowDisplay", "F");
    rs.setValue(3, "AllowDisplay", "F");
    dialog.EditLS->setText("2");
    // setText() does not emit textEdited, which Qt sends only for a user's typing, so the test
    // emits it for the dialog to notice the new number.
    Q_EMIT dialog.EditLS->textEdited("2");
    dialog.tbExit->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompter.last().text, QStringLiteral("显示列不能少于3！"));
    dialog.EditLS->setText("1");
    Q_EMIT dialog.EditLS->textEdited("1");
    dialog.tbExit->click();
    EXPECT_FALSE(dialog.isVisible());
    // The frozen count reaches the grid on leaving the dialog, without a click on save.
    EXPECT_EQ(g.frozenColumns(), 1);
}

TEST_P(GridSetupTest, FooterSumsFollowEditsAndTitleClicksSort)
{
    DataGrid& g = show();
    // The first name is the column that gets the record count, the list after it the columns that
    // are summed.
    SetupGridFooter(g, "MC", "JJ,LSJ");
    EXPECT_EQ(g.footerText(g.columnOf("MC")), QStringLiteral("合计(记录:2)"));
    const int lsj = g.columnOf("LSJ");
    EXPECT_EQ(g.footerText(lsj).toDouble(), 6.75);
    // The edit goes through the model, and the sum follows without another setup call: 10 + 4.5 =
    // 14.5.
    model->setData(model->index(0, lsj), 10.0, Qt::EditRole);
    EXPECT_EQ(g.footerText(lsj).toDouble(), 14.5);

    const int jj = g.columnOf("JJ");
    // The first click sorts upwards, so 1.5 (Y1) leads; the second turns it round, so 3 (Y2)
    // leads; the third goes back to ascending and not to an unsorted state. The rows of the row
    // set itself change places, so a row number kept from before a sort may mean another record.
    g.sortByColumn(jj);
    EXPECT_EQ(rows->value(0, "BM").toString(), "Y1");
    g.sortByColumn(jj);
    EXPECT_EQ(rows->value(0, "BM").toString(), "Y2");
    EXPECT_EQ(g.sortOrder(jj), Qt::DescendingOrder);
    g.sortByColumn(jj);
    EXPECT_EQ(g.sortOrder(jj), Qt::AscendingOrder);

    // The list names the price columns to show: LSJ is in it, and JJ, which is not, gets hidden.
    SetPriceColumnsVisible(g, "LSJ", true);
    EXPECT_FALSE(g.columns()[jj].visible);
    SetColumnsReadOnly(g, "LSJ", true, QColor(0, 0, 255));
    EXPECT_TRUE(g.columns()[lsj].readOnly);
    // Undoes the lock that SetColumnsReadOnly has just put on LSJ.
    SetEditableColumnsReadOnly(g, false);
    EXPECT_FALSE(g.columns()[lsj].readOnly);
}

TEST_P(GridSetupTest, TypedNumbersAreCheckedAndPickListsOffered)
{
    DataGrid& g = show();
    // From here on text written to number columns is checked. "12a" makes setData return false and
    // leaves 2.25 in place, while "3.5" is taken.
    SetBcdFieldsOnSetText(g, g.view());
    const int lsj = g.columnOf("LSJ");
    EXPECT_FALSE(model->setData(model->index(0, lsj), QString("12a"), Qt::EditRole));
    EXPECT_EQ(prompter.count(), 1) << "a text that is no number is refused with a message";
    EXPECT_DOUBLE_EQ(rows->value(0, "LSJ").toDouble(), 2.25);
    EXPECT_TRUE(model->setData(model->index(0, lsj), QString("3.5"), Qt::EditRole));
    EXPECT_DOUBLE_EQ(rows->value(0, "LSJ").toDouble(), 3.5);

    const int mc = g.columnOf("MC");
    g.columns()[mc].pickList = QStringList{"x", "y"};
    g.applyColumns();
    QStyleOptionViewItem option;
    // The delegate is called directly, without putting the view into edit mode. The editor is a
    // child of the view, but the unique_ptr deletes it first, while the grid still exists.
    std::unique_ptr<QWidget> editor(g.view()->itemDelegate()->createEditor(g.view(), option, model->index(0, mc)));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    box->setCurrentIndex(1);
    g.view()->itemDelegate()->setModelData(box, model.get(), model->index(0, mc));
    EXPECT_EQ(rows->value(0, "MC").toString(), "y");

    // Named choices: the list shows code and name, the cell keeps the code.
    g.columns()[mc].pickList = QStringList{"0", "1"};
    // Codes and names are matched by position, so both lists must have the same length and order.
    g.columns()[mc].pickNames = QStringList{QStringLiteral("现金"), QStringLiteral("银行存款")};
    g.applyColumns();
    std::unique_ptr<QWidget> named(g.view()->itemDelegate()->createEditor(g.view(), option, model->index(0, mc)));
    box = qobject_cast<QComboBox*>(named.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->itemText(1), QStringLiteral("1 银行存款"));
    rows->setValue(0, "MC", "1");
    // The cell holds the code "1", and the box must find its entry by that code, although the
    // entry reads code, blank, name.
    g.view()->itemDelegate()->setEditorData(box, model->index(0, mc));
    EXPECT_EQ(box->currentIndex(), 1);
    box->setCurrentIndex(0);
    g.view()->itemDelegate()->setModelData(box, model.get(), model->index(0, mc));
    // Choosing the first entry stores "0", without the name shown beside it.
    EXPECT_EQ(rows->value(0, "MC").toString(), "0");
}

// Disables entry controls whose Tag is at least the given number. With 3, the box tagged exactly 3
// and the button tagged 5 go grey; the box without a Tag stays enabled, and so does the label, in
// spite of its 5.
TEST(GridSetupControls, ControlsEnabledByTag)
{
    QWidget form;
    auto* low = new QLineEdit(&form);
    auto* high = new QLineEdit(&form);
    auto* button = new QPushButton(&form);
    auto* label = new QLabel(&form);
    high->setProperty("Tag", 3);
    button->setProperty("Tag", 5);
    label->setProperty("Tag", 5);
    SetControlsEnabled(&form, false, 3);
    EXPECT_TRUE(low->isEnabled());
    EXPECT_FALSE(high->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(label->isEnabled()) << "only entry controls";
}

// The TEST_P cases above run only through this line, once for each database kind.
INSTANTIATE_BOTH_KINDS(GridSetupTest);

// Frozen columns are the first ones shown (a hidden one does not count), and their rows line up
// with the grid's under a two-line title.
TEST(DataGridFrozen, TheFirstShownColumnsAreFrozenUnderAHeaderAsHighAsTheGrids)
{
    TextGrid g({"A", "B", "C", "D"});
    DataGrid& grid = g.grid;
    g.rows.setValue(g.rows.Append(), "A", "x");
    // The row was added to the row set directly, so the model has to be told before the views can
    // show it.
    g.model->refresh();
    // Set before showFrozen(), whose applyColumns() passes it on to the views.
    grid.columns()[1].visible = false;
    grid.columns()[2].title = "Top|Sub";
    QTableView* frozen = g.showFrozen(2);
    ASSERT_NE(frozen, nullptr);
    QList<int> shown;
    for (int i = 0; i < 4; ++i)
        if (!frozen->isColumnHidden(i))
            shown << i;
    EXPECT_EQ(shown, (QList<int>{0, 2})) << "A and C: B is hidden";
    EXPECT_EQ(frozen->horizontalHeader()->height(), grid.view()->horizontalHeader()->height());
    // The frozen view spans the header and the visible rows. The viewport leaves out a horizontal
    // scroll bar, so the frozen part ends above one.
    EXPECT_EQ(frozen->height(), grid.view()->viewport()->height() + grid.view()->horizontalHeader()->height());
}

// After a column is moved, the frozen columns are the first ones shown in the new order, in that
// order.
TEST(DataGridFrozen, TheFrozenColumnsFollowAMovedColumn)
{
    TextGrid g({"A", "B", "C", "D"});
    DataGrid& grid = g.grid;
    g.rows.setValue(g.rows.Append(), "A", "x");
    g.model->refresh();
    QTableView* frozen = g.showFrozen(2);
    ASSERT_NE(frozen, nullptr);
    // Walks the header by visual position and turns each into a column number, so the list gives
    // the order on screen. Going by column number would hide a wrong order.
    const auto frozenInOrder = [frozen] {
        QList<int> out;
        for (int v = 0; v < 4; ++v) {
            const int i = frozen->horizontalHeader()->logicalIndex(v);
            if (!frozen->isColumnHidden(i))
                out << i;
        }
        return out;
    };
    EXPECT_EQ(frozenInOrder(), (QList<int>{0, 1}));
    grid.view()->horizontalHeader()->moveSection(3, 0);  // D first
    QCoreApplication::processEvents();
    EXPECT_EQ(frozenInOrder(), (QList<int>{3, 0})) << "D and A";
    // The frozen part is exactly as wide as D and A in the main view; otherwise it would cover
    // part of the next column or leave a gap.
    EXPECT_EQ(frozen->width(), grid.view()->columnWidth(3) + grid.view()->columnWidth(0));
}

TEST(DataGridTitles, AColumnAtTheDefaultWidthShowsItsWholeTitleAndASetWidthStays)
{
    TextGrid g({"A", "B", "C"});
    DataGrid& grid = g.grid;
    grid.columns()[0].title = QStringLiteral("上市许可持有人");
    // For a two-line title the longest line counts, here the second.
    grid.columns()[1].title = QStringLiteral("往来余额|应收账款合计金额");
    grid.columns()[2].title = QStringLiteral("上市许可持有人");
    // Any width other than the default is kept, even one too narrow for the title.
    grid.columns()[2].width = 40;  // the operator's own width
    grid.applyColumns();
    grid.show();
    const QFontMetrics fm(grid.view()->horizontalHeader()->font());
    EXPECT_GT(grid.view()->columnWidth(0), fm.horizontalAdvance(QStringLiteral("上市许可持有人")));
    EXPECT_GT(grid.view()->columnWidth(1), fm.horizontalAdvance(QStringLiteral("应收账款合计金额")));
    // The footer has to take over the widened column too, or its sums would drift away from their
    // columns.
    EXPECT_EQ(grid.footerView()->columnWidth(0), grid.view()->columnWidth(0));
    EXPECT_EQ(grid.view()->columnWidth(2), 40);
}

// The footer's cells stand under their columns, whatever width the row marker takes: none
// while the grid is empty, wider as the row numbers grow.
TEST(DataGridFooter, FooterCellsStandUnderTheirColumns)
{
    TextGrid g({"A", "B", "C"});
    RowSet& rows = g.rows;
    RowSetModel& model = *g.model;
    DataGrid& grid = g.grid;
    grid.columns()[1].footer = QStringLiteral("合  计");
    grid.applyColumns();
    grid.setFooterVisible(true);
    grid.resize(600, 400);
    grid.show();
    QCoreApplication::processEvents();
    // Each view measures from its own viewport, and the row marker moves that viewport sideways,
    // so both positions are mapped to the grid before they are compared.
    const auto leftOf = [&grid](QTableView* v, int column) {
        return v->viewport()->mapTo(&grid, QPoint(v->columnViewportPosition(column), 0)).x();
    };
    // No marker, then row numbers of one digit, then of three. The loop only adds the rows still
    // lacking, so the same grid grows from 0 to 3 to 120.
    for (int n : {0, 3, 120}) {
        SCOPED_TRACE(n);
        while (rows.count() < n)
            rows.setValue(rows.Append(), "A", QString::number(rows.count()));
        model.refresh();
        QCoreApplication::processEvents();
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(leftOf(grid.footerView(), c), leftOf(grid.view(), c)) << "column " << c;
    }
}

// A column moved to another place takes its footer cell along: each sum stays under its column.
TEST(DataGridFooter, FooterCellsFollowAMovedColumn)
{
    TextGrid g({"A", "B", "C", "D"});
    DataGrid& grid = g.grid;
    grid.columns()[0].footer = QStringLiteral("合计");
    grid.columns()[2].footer = QStringLiteral("sum");
    // Unequal widths make a footer cell in the wrong place visible: with equal ones the left edges
    // would agree even after a mix-up.
    grid.columns()[1].width = 40;
    grid.columns()[3].width = 150;
    grid.applyColumns();
    grid.setFooterVisible(true);
    grid.resize(600, 300);
    grid.show();
    const auto leftOf = [&grid](QTableView* v, int column) {
        return v->viewport()->mapTo(&grid, QPoint(v->columnViewportPosition(column), 0)).x();
    };
    QHeaderView* header = grid.view()->horizontalHeader();
    // These are positions on screen, not column numbers, and the moves add up: A B C D becomes C A
    // B D, then A B D C, then A D B C.
    const struct {
        int from, to;
    } moves[] = {{2, 0}, {0, 3}, {1, 2}};
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.from << " to " << m.to);
        header->moveSection(m.from, m.to);
        QCoreApplication::processEvents();
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(leftOf(grid.footerView(), c), leftOf(grid.view(), c)) << "column " << c;
            EXPECT_EQ(grid.footerView()->columnWidth(c), grid.view()->columnWidth(c)) << "column " << c;
        }
    }
}

// The "..." of an editable ellipsis column: a click makes the cell current and tells the window
// row and field; an editor open on the cell is closed without taking its text; a read-only
// column, or one without the flag, has no button and a click there is an ordinary click.
TEST(DataGridEllipsis, AClickOnTheButtonTellsRowAndFieldAndAReadOnlyColumnHasNone)
{
    db::Connection none;
    RowSet rows(none);
    for (const char* name : {"A", "B", "C"})
        rows.AddColumn(RowSet::Column{QString::fromLatin1(name), "varchar"});
    for (int i = 0; i < 3; ++i)
        rows.setValue(rows.Append(), "A", QString::number(i));
    RowSetModel model(rows);
    DataGrid grid;
    grid.setModel(&model);
    grid.columns()[0].ellipsis = true;
    grid.columns()[1].ellipsis = true;
    // Column B has the ellipsis flag but is read-only, and C has no flag; both must come out
    // without a button.
    grid.columns()[1].readOnly = true;
    grid.applyColumns();
    grid.resize(600, 300);
    grid.show();
    QCoreApplication::processEvents();
    QList<QPair<int, QString>> clicks;
    QObject::connect(&grid, &DataGrid::ellipsisClicked, [&clicks](int row, const QString& field) { clicks.append({row, field}); });

    // The rectangle is in viewport coordinates, so its centre can be clicked as it is.
    const QRect button = grid.ellipsisRect(model.index(2, 0));
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(clicks, (QList<QPair<int, QString>>{{2, "A"}}));
    EXPECT_EQ(grid.view()->currentIndex(), model.index(2, 0));

    // Left of the button the cell is an ordinary cell.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, grid.view()->visualRect(model.index(1, 0)).topLeft() + QPoint(2, 2));
    EXPECT_EQ(clicks.size(), 1);

    EXPECT_TRUE(grid.ellipsisRect(model.index(0, 1)).isEmpty()) << "read-only: no button";
    EXPECT_TRUE(grid.ellipsisRect(model.index(0, 2)).isEmpty()) << "no flag: no button";
    const QRect readOnly = grid.view()->visualRect(model.index(0, 1));
    // Three pixels inside the right edge, where a button would stand if the column had one.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, QPoint(readOnly.right() - 3, readOnly.center().y()));
    EXPECT_EQ(clicks.size(), 1);

    // With the cell's editor open the button is in the editor; the typed text is not taken.
    grid.view()->setCurrentIndex(model.index(0, 0));
    grid.view()->edit(model.index(0, 0));
    QCoreApplication::processEvents();
    auto* editor = grid.view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->setText("typed");
    auto* inEditor = editor->findChild<QToolButton*>("EllipsisButton");
    ASSERT_NE(inEditor, nullptr);
    // The button in the editor sits flush with the right edge, where the cell's own button was.
    EXPECT_EQ(inEditor->geometry().right(), editor->rect().right());
    QTest::mouseClick(inEditor, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks.last(), (QPair<int, QString>{0, "A"}));
    // The cell still holds "0": the click closed the editor and dropped "typed".
    EXPECT_EQ(rows.value(0, "A").toString(), "0");
    // Qt deletes a closed editor later, through a DeferredDelete event that processEvents() does
    // not deliver here. Sending it by hand makes the next check tell a closed editor from one
    // merely waiting to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid.view()->viewport()->findChild<QLineEdit*>(), nullptr) << "the editor was closed";

    // A read-only column may keep its button for a picker; the cell still opens no editor.
    grid.columns()[1].ellipsisReadOnly = true;
    grid.applyColumns();
    QCoreApplication::processEvents();
    const QRect picker = grid.ellipsisRect(model.index(1, 1));
    ASSERT_FALSE(picker.isEmpty());
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, picker.center());
    EXPECT_EQ(clicks.last(), (QPair<int, QString>{1, "B"}));
    EXPECT_EQ(clicks.size(), 3);
    // The flag brings back the button alone; the column is still read-only.
    EXPECT_EQ(grid.view()->viewport()->findChild<QLineEdit*>(), nullptr);
}

namespace {
// Types into whatever has the keyboard focus, as a real keyboard does.
void typeIntoFocus(const QString& text)
{
    // The focus is looked up again for each character, because the first key can open an editor
    // that takes the focus. Only Latin-1 text works, as toLatin1() turns other characters into 0.
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, c.toLatin1());
    }
}

// Return in a cell's editor; the editor commits from the event loop.
void pressReturn()
{
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}
}  // namespace

// A cell of the frozen part clicked and typed into opens one editor there and takes the keys once;
// the rows of both parts are as high, also scrolled and after a row is made higher.
TEST(DataGridFrozen, ACellThereTakesEachKeyOnceAndItsRowsAreLevelWithTheGrids)
{
    db::Connection none;
    RowSet rows(none);
    for (const char* name : {"A", "B", "C"})
        rows.AddColumn(RowSet::Column{QString::fromLatin1(name), "varchar"});
    // Forty rows do not fit into 300 pixels, so the grid can scroll.
    for (int i = 0; i < 40; ++i)
        rows.setValue(rows.Append(), "A", QString::number(i));
    RowSetModel model(rows);
    DataGrid grid;
    grid.setModel(&model);
    grid.setFrozenColumns(1);
    grid.resize(600, 300);
    grid.show();
    grid.activateWindow();
    // Without an active window there is no focus widget, and the typing helpers would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    auto* frozen = grid.findChild<QTableView*>("GridFrozen");
    ASSERT_NE(frozen, nullptr);

    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(model.index(1, 0)).center());
    // Typing replaces the old "1" in the cell. A key handled by both parts would show as a doubled
    // digit or as a second editor.
    typeIntoFocus("69");
    pressReturn();
    EXPECT_EQ(rows.value(1, "A").toString(), "69");
    EXPECT_EQ(grid.view()->viewport()->findChildren<QLineEdit*>().size(), 0) << "no second editor under the frozen part";

    // The scrolling part's editor stays its own.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, grid.view()->visualRect(model.index(2, 1)).center());
    typeIntoFocus("7");
    pressReturn();
    EXPECT_EQ(rows.value(2, "B").toString(), "7");
    EXPECT_EQ(frozen->viewport()->findChildren<QLineEdit*>().size(), 0);

    // The change is made in the main view only, so the frozen part has to take over the height and
    // the scroll position by itself.
    grid.view()->verticalHeader()->resizeSection(3, 40);
    grid.view()->verticalScrollBar()->setValue(5);
    QCoreApplication::processEvents();
    // The range includes row 3, now 40 high, so the rows below it would be out of line if the
    // frozen part had missed the change.
    for (int r = 0; r < 12; ++r) {
        EXPECT_EQ(frozen->rowHeight(r), grid.view()->rowHeight(r)) << "row " << r;
        EXPECT_EQ(frozen->rowViewportPosition(r), grid.view()->rowViewportPosition(r)) << "row " << r;
    }
    // Scrolled from the frozen part (the wheel or the keys there), the grid follows.
    frozen->verticalScrollBar()->setValue(9);
    EXPECT_EQ(grid.view()->verticalScrollBar()->value(), 9);
}


// Whatever the machine's locale, a date shows as "yyyy-MM-dd" (a time only when there is one) and
// is typed so, or as eight digits, into a plain text editor; an empty cell takes a date too.
TEST(DataGridDates, ShownAndTypedInTheProgramsFormUnderTheCLocale)
{
    const QLocale before;
    // A default-built QLocale is the current default, so "before" keeps it and the last line puts
    // it back for the tests that follow.
    QLocale::setDefault(QLocale::c());
    db::Connection none;
    RowSet rows(none);
    rows.AddColumn(RowSet::Column{"D", "datetime"});
    // A date at midnight, a date with a time, and an empty value. Midnight counts as having no
    // time, so the first shows the date alone.
    for (const QVariant& v : {QVariant(QDateTime(QDate(2026, 11, 26), QTime(0, 0))),
                              QVariant(QDateTime(QDate(2026, 11, 26), QTime(10, 11, 12))), QVariant()})
        rows.setValue(rows.Append(), "D", v);
    RowSetModel model(rows);
    DataGrid grid;
    grid.setModel(&model);
    grid.resize(600, 300);
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    EXPECT_EQ(grid.cellText(model.index(0, 0)), "2026-11-26");
    EXPECT_EQ(grid.cellText(model.index(1, 0)), "2026-11-26 10:11:12");
    EXPECT_EQ(grid.cellText(model.index(2, 0)), "");

    grid.view()->setCurrentIndex(model.index(1, 0));
    grid.view()->edit(model.index(1, 0));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "a text editor, not a sectioned one in the machine's form";
    EXPECT_EQ(editor->text(), "2026-11-26 10:11:12");
    // Escape leaves the editor without storing, so row 1 is not touched.
    QTest::keyClick(editor, Qt::Key_Escape);

    struct Case {
        int row;
        const char* typed;
        QDate date;
    };
    // The order matters: the last text has month 13 and day 41, so row 0 must keep 2026-06-02 from
    // the second case. Row 2 starts empty and shows that a date can be typed into an empty cell.
    for (const Case c : {Case{0, "20260601", QDate(2026, 6, 1)}, Case{0, "2026-06-02", QDate(2026, 6, 2)},
                         Case{2, "20260603", QDate(2026, 6, 3)}, Case{0, "20261341", QDate(2026, 6, 2)}}) {
        SCOPED_TRACE(c.typed);
        // Gives the focus back to the view, so the first typed key goes to the current cell and
        // opens its editor.
        grid.view()->setFocus();
        grid.view()->setCurrentIndex(model.index(c.row, 0));
        typeIntoFocus(c.typed);
        pressReturn();
        EXPECT_EQ(rows.value(c.row, "D").toDateTime(), QDateTime(c.date, QTime(0, 0))) << "no such day: kept";
    }
    EXPECT_EQ(grid.cellText(model.index(2, 0)), "2026-06-03");
    QLocale::setDefault(before);
}

// With C hidden the path is (0,A), (0,B), (1,A), (1,B).
TEST(DataGridEnter, TheNextCellSkipsHiddenColumnsAndWrapsToTheNextRowButNotPastTheLast)
{
    db::Connection none;
    RowSet rows(none);
    for (const char* name : {"A", "B", "C"})
        rows.AddColumn(RowSet::Column{QString::fromLatin1(name), "varchar"});
    for (int i = 0; i < 2; ++i)
        rows.setValue(rows.Append(), "A", QString::number(i));
    RowSetModel model(rows);
    DataGrid grid;
    grid.setModel(&model);
    grid.columns()[2].visible = false;
    grid.applyColumns();
    QTableView* view = grid.view();
    view->setCurrentIndex(model.index(0, 0));
    grid.moveToNextCell();
    EXPECT_EQ(view->currentIndex(), model.index(0, 1));
    grid.moveToNextCell();
    EXPECT_EQ(view->currentIndex(), model.index(1, 0)) << "from the last shown column on to the next row";
    // This step reaches the last shown cell of the last row, and the one after it has nowhere to
    // go.
    grid.moveToNextCell();
    grid.moveToNextCell();
    EXPECT_EQ(view->currentIndex(), model.index(1, 1)) << "the last cell stays";
}

// Enter in a cell's open editor stays in the grid: the text is taken and the next cell is current,
// never the window's next control (a header box the next typing would overwrite).
TEST(DataGridEnter, AnOpenEditorsEnterMovesToTheNextCellNotTheNextControl)
{
    db::Connection none;
    RowSet rows(none);
    for (const char* name : {"A", "B"})
        rows.AddColumn(RowSet::Column{QString::fromLatin1(name), "varchar"});
    rows.Append();
    RowSetModel model(rows);
    // Declared after the rows and the model, and owner of the grid, so the grid is gone before the
    // model it shows.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new DataGrid(&window);
    // Added after the grid, this box is where Enter would lead if the key left the grid.
    auto* header = new QLineEdit(&window);
    layout->addWidget(grid);
    layout->addWidget(header);
    grid->setModel(&model);
    grid->applyColumns();
    // The window's key filter takes part with an empty list of hot keys, so the test covers Enter
    // with filter and grid editor both in play.
    new HotKeyFilter(&window, {});
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableView* view = grid->view();
    view->setFocus();
    view->setCurrentIndex(model.index(0, 0));
    view->edit(model.index(0, 0));
    QWidget* editor = QApplication::focusWidget();
    // The keys below must go to an editor inside the grid; sent elsewhere, they would prove
    // nothing.
    ASSERT_TRUE(editor && view->isAncestorOf(editor));
    QTest::keyClicks(editor, "B1");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(rows.value(0, "A").toString(), "B1");
    EXPECT_EQ(view->currentIndex(), model.index(0, 1));
    EXPECT_FALSE(header->hasFocus()) << "the window's next control is not reached";
    // It is not enough that the box below has no focus: the focus must still be inside the grid,
    // so that typing can go on in the next cell.
    EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget()));
}
