// The grid driven by keys and mouse as a user drives it: Tab through the frozen part and back,
// the discount's up-down button, calculated columns.
#include "CellInk.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Qt's warnings about editors while a test runs, e.g. one committed into a view it does not belong to.
struct QtWarnings {
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::record); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& seen()
    {
        static QStringList list;
        return list;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && text.contains(QLatin1String("editor")))
            seen() << text;
    }
    QtMessageHandler previous_;
};

// A shown grid of text columns A..F, each row's cells holding "<column><row>", the first
// 'frozen' columns frozen; narrow enough that the last columns scroll.
struct KeyGrid {
    KeyGrid(int rowCount, int frozen)
    {
        for (const char* name : {"A", "B", "C", "D", "E", "F"})
            rows.AddColumn(RowSet::Column{QString::fromLatin1(name), "varchar"});
        for (int r = 0; r < rowCount; ++r) {
            const int at = rows.Append();
            for (int c = 0; c < 6; ++c)
                rows.setValue(at, c, QString(QChar(u'A' + c)) + QString::number(r));
        }
        model = std::make_unique<RowSetModel>(rows);
        grid.setModel(model.get());
        for (GridColumn& c : grid.columns())
            c.width = 120;
        grid.applyColumns();
        grid.setFrozenColumns(frozen);
        grid.resize(520, 260);
        grid.show();
        grid.activateWindow();
    }
    QTableView* frozen() const { return grid.findChild<QTableView*>(QStringLiteral("GridFrozen")); }
    // The part whose viewport holds the open editor, nullptr when none is open.
    QTableView* editorPart() const
    {
        QWidget* focus = QApplication::focusWidget();
        auto* line = qobject_cast<QLineEdit*>(focus);
        if (!line)
            return nullptr;
        for (QTableView* part : {grid.view(), frozen()})
            if (line->parentWidget() == part->viewport())
                return part;
        return nullptr;
    }
    QString cell(int row, int column) const { return rows.value(row, column).toString(); }
    db::Connection none;
    RowSet rows{none};
    std::unique_ptr<RowSetModel> model;
    DataGrid grid;
};

void typeIntoFocus(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void pressIntoFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QCoreApplication::processEvents();
}

}  // namespace

// Typed into the last row's frozen cells and Tabbed on, the cursor crosses into the scrolling part
// of the same row, an editor of that part's own takes the next text, and Shift+Tab goes back into
// the frozen part; no other row changes and Qt never hears of an editor outside its view.
TEST(DataGridTab, CrossesTheFrozenEdgeWithinTheRowBothWays)
{
    QtWarnings warnings;
    KeyGrid g(3, 2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.grid));
    QTableView* frozen = g.frozen();
    ASSERT_NE(frozen, nullptr);
    const int last = 2;
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(g.model->index(last, 0)).center());
    typeIntoFocus("a");
    ASSERT_EQ(g.editorPart(), frozen);
    pressIntoFocus(Qt::Key_Tab);
    EXPECT_EQ(g.grid.view()->currentIndex(), g.model->index(last, 1));
    EXPECT_EQ(g.editorPart(), frozen);
    typeIntoFocus("b");
    pressIntoFocus(Qt::Key_Tab);
    EXPECT_EQ(g.grid.view()->currentIndex(), g.model->index(last, 2)) << "C of the same row, not a frozen cell elsewhere";
    EXPECT_EQ(g.editorPart(), g.grid.view()) << "the scrolling part edits its own cell";
    typeIntoFocus("200mg");
    pressIntoFocus(Qt::Key_Tab);
    EXPECT_EQ(g.grid.view()->currentIndex(), g.model->index(last, 3));
    pressIntoFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    pressIntoFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(g.grid.view()->currentIndex(), g.model->index(last, 1)) << "back across the edge";
    EXPECT_EQ(g.editorPart(), frozen);
    typeIntoFocus("x");
    pressIntoFocus(Qt::Key_Return);

    EXPECT_EQ(g.cell(last, 0), "a");
    EXPECT_EQ(g.cell(last, 1), "x");
    EXPECT_EQ(g.cell(last, 2), "200mg");
    for (int r = 0; r < last; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(g.cell(r, c), QString(QChar(u'A' + c)) + QString::number(r)) << "row " << r << " column " << c;
    int open = 0;
    for (QTableView* part : {g.grid.view(), frozen})
        for (const QLineEdit* editor : part->viewport()->findChildren<QLineEdit*>())
            open += editor->isVisible();
    EXPECT_EQ(open, 0);
    for (const QString& w : QtWarnings::seen())
        ADD_FAILURE() << w.toStdString();
}

// Without an editor the cursor goes the same way: Tab and Shift+Tab, the arrows, to the next
// row's first cell after a row's last, never past the last cell or before the first; a cell
// reached in the scrolling part is scrolled clear of the frozen part.
TEST(DataGridTab, TheCursorWalksTheShownColumnsInOrder)
{
    KeyGrid g(2, 2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.grid));
    g.grid.columns()[3].visible = false;  // D
    g.grid.applyColumns();
    QTableView* frozen = g.frozen();
    const auto at = [&] { return g.grid.view()->currentIndex(); };
    g.grid.view()->setCurrentIndex(g.model->index(0, 0));
    frozen->setFocus();
    struct Step {
        Qt::Key key;
        int row, column;
    };
    const Step steps[] = {{Qt::Key_Tab, 0, 1},     {Qt::Key_Right, 0, 2}, {Qt::Key_Left, 0, 1},
                          {Qt::Key_Tab, 0, 2},     {Qt::Key_Tab, 0, 4},   {Qt::Key_Tab, 0, 5},
                          {Qt::Key_Tab, 1, 0},     {Qt::Key_Backtab, 0, 5}, {Qt::Key_Tab, 1, 0},
                          {Qt::Key_End, 1, 5},     {Qt::Key_Tab, 1, 5},   {Qt::Key_Home, 1, 0},
                          {Qt::Key_Up, 0, 0},      {Qt::Key_Backtab, 0, 0}, {Qt::Key_Left, 0, 0}};
    for (const Step& s : steps) {
        const QModelIndex before = at();
        pressIntoFocus(s.key, s.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(at(), g.model->index(s.row, s.column)) << "after key " << std::hex << s.key;
        QTableView* part = s.column < 2 ? frozen : g.grid.view();
        // At either end the cell stays and Tab goes on to the next control, as in any view.
        if (at() != before)
            EXPECT_TRUE(part->hasFocus()) << "the part showing column " << s.column;
        else
            part->setFocus();
        if (s.column >= 2) {
            const QRect r = g.grid.view()->visualRect(at());
            EXPECT_GE(r.left(), frozen->width() - 1) << "column " << s.column << " clear of the frozen part";
        }
    }
}
// A number is edited as typed text beginning with the number as held: a cell shown with two
// places keeps its four when its editor is passed through by Tab, a typed number is taken as
// typed text (the window checks it), and no spin box of its own steps or rounds it.
TEST(DataGridNumbers, EditedAsTextKeepingEveryPlace)
{
    db::Connection none;
    RowSet rows(none);
    rows.AddColumn(RowSet::Column{"N", "numeric", 4, false});
    rows.AddColumn(RowSet::Column{"I", "int"});
    const int r = rows.Append();
    rows.setValue(r, "N", 1.2345);
    rows.setValue(r, "I", 365);
    rows.Append();
    RowSetModel model(rows);
    QList<QVariant> taken;
    model.beforeEdit = [&](int, int, const QVariant& v) {
        taken << v;
        return true;
    };
    DataGrid grid;
    grid.setModel(&model);
    grid.columns()[0].decimals = 2;
    grid.applyColumns();
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    EXPECT_EQ(grid.cellText(model.index(0, 0)), "1.23");

    grid.view()->setFocus();
    grid.view()->setCurrentIndex(model.index(0, 0));
    grid.view()->edit(model.index(0, 0));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "a text editor";
    EXPECT_EQ(editor->text(), "1.2345");
    pressIntoFocus(Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(rows.value(0, "N").toDouble(), 1.2345) << "passed through, not rounded to the places shown";
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "365");
    typeIntoFocus("12a");
    pressIntoFocus(Qt::Key_Return);
    ASSERT_FALSE(taken.isEmpty());
    EXPECT_EQ(taken.last(), QVariant(QStringLiteral("12a"))) << "the window sees the text as typed";

    grid.view()->setCurrentIndex(model.index(1, 0));
    typeIntoFocus("3.125");
    pressIntoFocus(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(rows.value(1, "N").toDouble(), 3.125);
    EXPECT_TRUE(grid.findChildren<QAbstractSpinBox*>().isEmpty());
}

// A column's own alignment places its cells' text, a number's or a text's; without one a number
// stands to the right and a text to the left.
TEST(DataGridAlignment, AColumnsOwnAlignmentPlacesItsText)
{
    db::Connection none;
    RowSet rows(none);
    rows.AddColumn(RowSet::Column{"I", "int"});
    rows.AddColumn(RowSet::Column{"T", "varchar"});
    rows.setValue(rows.Append(), "I", 7);
    rows.setValue(0, "T", "ab");
    RowSetModel model(rows);
    DataGrid grid;
    grid.setModel(&model);
    grid.resize(500, 200);
    grid.show();
    const struct {
        int column;
        Qt::Alignment alignment;
        const char* where;
    } cases[] = {{0, {}, "right"},
                 {0, Qt::AlignCenter, "centre"},
                 {1, {}, "left"},
                 {1, Qt::AlignRight | Qt::AlignVCenter, "right"},
                 {1, Qt::AlignCenter, "centre"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " " + c.where);
        for (GridColumn& g : grid.columns()) {
            g.width = 160;
            g.alignment = {};
        }
        grid.columns()[c.column].alignment = c.alignment;
        grid.applyColumns();
        grid.view()->viewport()->update();
        const QModelIndex at = model.index(0, c.column);
        const QRect cell = grid.view()->visualRect(at);
        const auto [left, right] = testkit::InkSpan(grid.view(), cell);
        ASSERT_LE(left, right) << "the text is drawn";
        const double middle = (left + right) / 2.0;
        if (std::string(c.where) == "centre")
            EXPECT_NEAR(middle, cell.center().x(), 4);
        else if (std::string(c.where) == "right")
            EXPECT_GT(middle, cell.center().x() + 30);
        else
            EXPECT_LT(middle, cell.center().x() - 30);
    }
}

namespace {

// A discount column ZK with its up-down button, shown as 100.00, beside a read-only copy.
struct DiscountGrid {
    DiscountGrid()
    {
        rows.AddColumn(RowSet::Column{"ZK", "numeric", 2, false});
        rows.AddColumn(RowSet::Column{"ZK2", "numeric", 2, false});
        for (int r = 0; r < 2; ++r) {
            const int at = rows.Append();
            rows.setValue(at, "ZK", 100.0);
            rows.setValue(at, "ZK2", 100.0);
        }
        model = std::make_unique<RowSetModel>(rows);
        model->beforeEdit = [this](int, int, const QVariant& v) {
            typed << v.toString();
            return true;
        };
        grid.setModel(model.get());
        for (GridColumn& c : grid.columns()) {
            c.decimals = 2;
            c.upDown = true;
            c.width = 90;
        }
        grid.columns()[1].readOnly = true;
        grid.applyColumns();
        grid.resize(400, 200);
        grid.show();
        grid.activateWindow();
    }
    void press(int row, bool up)
    {
        const QRect half = grid.upDownRect(model->index(row, 0), up);
        ASSERT_FALSE(half.isEmpty());
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, half.center());
        QCoreApplication::processEvents();
    }
    double zk(int row) const { return rows.value(row, "ZK").toDouble(); }
    db::Connection none;
    RowSet rows{none};
    std::unique_ptr<RowSetModel> model;
    QStringList typed;
    DataGrid grid;
};

}  // namespace

// The up-down button of a cell steps its number by one and makes the cell current, through the
// model's checks as a typed number when the window takes no steps itself; each press steps once
// (a double click twice), no editor opens, and a read-only column has no button.
TEST(DataGridUpDown, TheButtonStepsTheNumberAsTyped)
{
    DiscountGrid g;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.grid));
    g.press(1, true);
    EXPECT_DOUBLE_EQ(g.zk(1), 101);
    EXPECT_EQ(g.grid.view()->currentIndex(), g.model->index(1, 0));
    EXPECT_EQ(g.typed, QStringList{"101.00"});
    g.press(1, false);
    g.press(1, false);
    EXPECT_DOUBLE_EQ(g.zk(1), 99);
    // A double click as the window system gives it: press, release, double click, release.
    QWidget* viewport = g.grid.view()->viewport();
    const QPoint at = g.grid.upDownRect(g.model->index(0, 0), true).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &twice);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    EXPECT_DOUBLE_EQ(g.zk(0), 102);
    EXPECT_EQ(QApplication::focusWidget(), g.grid.view()) << "no editor opened";
    EXPECT_TRUE(g.grid.upDownRect(g.model->index(0, 1), true).isEmpty()) << "read-only";

    // Refused by the model's check, the cell keeps its number.
    g.model->beforeEdit = [](int, int, const QVariant&) { return false; };
    g.press(0, true);
    EXPECT_DOUBLE_EQ(g.zk(0), 102);
}

// A window that takes the steps itself gets row, field and direction and may refuse silently;
// in an open editor the buttons first take the typed text, then step it.
TEST(DataGridUpDown, AWindowStepsItselfAndAnEditorsTextIsTakenFirst)
{
    DiscountGrid g;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.grid));
    QStringList asked;
    g.grid.onUpDown = [&](int row, const QString& field, int step) {
        asked << QStringLiteral("%1 %2 %3").arg(row).arg(field).arg(step);
        if (row == 1)
            return false;  // a line that allows no discount
        g.rows.setValue(row, field, g.rows.value(row, field).toDouble() + step * 10);
        return true;
    };
    g.press(0, false);
    g.press(1, true);
    EXPECT_EQ(asked, (QStringList{"0 ZK -1", "1 ZK 1"}));
    EXPECT_DOUBLE_EQ(g.zk(0), 90);
    EXPECT_DOUBLE_EQ(g.zk(1), 100);
    EXPECT_TRUE(g.typed.isEmpty());

    g.grid.view()->setFocus();
    g.grid.view()->setCurrentIndex(g.model->index(0, 0));
    typeIntoFocus("85");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    auto* up = editor->findChild<QToolButton*>("UpButton");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(editor->findChild<QToolButton*>("DownButton"), nullptr);
    EXPECT_FALSE(up->geometry().isEmpty());
    QTest::mouseClick(up, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.typed, QStringList{"85"});
    EXPECT_DOUBLE_EQ(g.zk(0), 95) << "85 taken, then stepped";
}

// A calculated column comes after the set's own, shows what it is computed from whenever it is
// read (no row holds it), is never edited or sorted by its title, and sums in the footer.
TEST(DataGridCalculated, ShowsItsValueAsComputedAndIsNeverEdited)
{
    db::Connection none;
    RowSet rows(none);
    rows.AddColumn(RowSet::Column{"A", "varchar"});
    for (const char* a : {"b", "a"})
        rows.setValue(rows.Append(), "A", a);
    RowSetModel model(rows);
    DataGrid grid;
    grid.setModel(&model);
    double shared = 2.5;
    const int c = grid.addCalculatedColumn("P", QStringLiteral("药师"), [&](int row) { return QVariant(shared + row); });
    EXPECT_EQ(c, 1);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(rows.columns().size(), 1) << "no column added to the rows";
    EXPECT_EQ(grid.columnOf("P"), 1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("药师"));
    grid.columns()[1].footer = "sum";
    grid.columns()[1].decimals = 2;
    grid.applyColumns();
    grid.setFooterVisible(true);
    EXPECT_EQ(grid.cellText(model.index(1, 1)), "3.50");
    EXPECT_EQ(grid.footerText(1), "6.00");
    shared = 10;
    grid.refreshFooter();
    EXPECT_EQ(grid.cellText(model.index(0, 1)), "10.00") << "follows what it is computed from";
    EXPECT_EQ(grid.footerText(1), "21.00");

    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 1), 5.0, Qt::EditRole));
    QStyleOptionViewItem option;
    EXPECT_EQ(grid.view()->itemDelegate()->createEditor(grid.view()->viewport(), option, model.index(0, 1)), nullptr);
    grid.sortByColumn(1);
    EXPECT_EQ(grid.sortedColumn(), -1);
    EXPECT_EQ(rows.value(0, "A").toString(), "b");
    grid.sortByColumn(0);
    EXPECT_EQ(rows.value(0, "A").toString(), "a") << "the set's own columns still sort";
}

// A window's rows die with its members, before the grids its base deletes: the grid, hidden then,
// still asks its model, which must answer "nothing" rather than read the freed rows.
TEST(DataGridModel, ASetGoneBeforeItsGridReadsAsEmpty)
{
    db::Connection none;
    auto rows = std::make_unique<RowSet>(none);
    rows->AddColumn(RowSet::Column{QStringLiteral("A"), "varchar"});
    for (int r = 0; r < 3; ++r)
        rows->setValue(rows->Append(), 0, QStringLiteral("x"));
    RowSetModel model(*rows);
    DataGrid grid;
    grid.setModel(&model);
    grid.show();
    ASSERT_EQ(model.rowCount(), 3);
    rows.reset();
    EXPECT_TRUE(model.gone());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    grid.hide();
    QCoreApplication::processEvents();
}

// A column's own alignment places its cells' text; without one, numbers stand right and text left.
TEST(DataGridAlignment, AColumnsAlignmentOverridesTheDefaults)
{
    db::Connection none;
    RowSet rows{none};
    rows.AddColumn(RowSet::Column{QStringLiteral("MC"), "varchar"});
    rows.AddColumn(RowSet::Column{QStringLiteral("DW"), "varchar"});
    rows.AddColumn(RowSet::Column{QStringLiteral("SL"), "numeric"});
    rows.AddColumn(RowSet::Column{QStringLiteral("JE"), "numeric"});
    const int r = rows.Append();
    rows.setValue(r, 0, QStringLiteral("甲"));
    rows.setValue(r, 1, QStringLiteral("盒"));
    rows.setValue(r, 2, 2.5);
    rows.setValue(r, 3, 7.0);
    RowSetModel model(rows);
    DataGrid grid;
    grid.setModel(&model);
    grid.columns()[1].alignment = Qt::AlignHCenter;
    grid.columns()[3].alignment = Qt::AlignLeft | Qt::AlignTop;
    grid.applyColumns();
    const Qt::Alignment expected[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignVCenter,
                                      Qt::AlignRight | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignTop};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grid.cellAlignment(model.index(0, c)), expected[c]) << c;
}

namespace {
// A shown grid over text columns titled as given, one row of values.
struct TitledGrid {
    TitledGrid(const QStringList& titles, const QStringList& values = {})
    {
        for (int i = 0; i < titles.size(); ++i)
            rows.AddColumn(RowSet::Column{QStringLiteral("C%1").arg(i), "varchar"});
        const int at = rows.Append();
        for (int i = 0; i < values.size(); ++i)
            rows.setValue(at, i, values[i]);
        model = std::make_unique<RowSetModel>(rows);
        grid.setModel(model.get());
        for (int i = 0; i < titles.size(); ++i) {
            grid.columns()[i].title = titles[i];
            grid.columns()[i].width = 60;
        }
        grid.applyColumns();
        grid.resize(700, 200);
        grid.show();
    }
    // "text first-last top-bottom" of a column's cell at a level.
    std::string cell(int column, int level) const
    {
        const GridTitleCell c = grid.titleCell(column, level);
        return QStringLiteral("%1 %2-%3 %4-%5").arg(c.text).arg(c.first).arg(c.last).arg(c.top).arg(c.bottom).toStdString();
    }
    db::Connection none;
    RowSet rows{none};
    std::unique_ptr<RowSetModel> model;
    DataGrid grid;
};
}  // namespace

// Three-level titles: neighbours that begin alike share their group cells, a shorter title
// stretches its last level down, a hidden column neither breaks nor joins a group, and a column
// moved away leaves its group.
TEST(DataGridTitles, NeighboursShareTheLevelsTheirTitlesBeginWith)
{
    TitledGrid g({"日期", "上午|记录时间", "上午|库内|温度", "上午|库内|湿度", "上午|库外|温度", "下午|库内|温度"});
    EXPECT_EQ(g.grid.titleLevels(), 3);
    const struct {
        int column, level;
        const char* cell;
    } cases[] = {
        {0, 0, "日期 0-0 0-2"},     {0, 2, "日期 0-0 0-2"},     {1, 0, "上午 1-4 0-0"},
        {1, 1, "记录时间 1-1 1-2"}, {2, 1, "库内 2-3 1-1"},     {3, 2, "湿度 3-3 2-2"},
        {4, 1, "库外 4-4 1-1"},     {5, 0, "下午 5-5 0-0"},     {5, 1, "库内 5-5 1-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.cell(c.column, c.level), c.cell) << c.column << "/" << c.level;

    // The header grows to three lines of titles.
    TitledGrid flat({"A", "B"});
    EXPECT_EQ(flat.grid.titleLevels(), 1);
    EXPECT_GT(g.grid.view()->horizontalHeader()->sizeHint().height(),
              flat.grid.view()->horizontalHeader()->sizeHint().height() * 2);

    g.grid.columns()[3].visible = false;
    g.grid.applyColumns();
    EXPECT_EQ(g.cell(2, 1), "库内 2-2 1-1");
    EXPECT_EQ(g.cell(4, 0), "上午 1-4 0-0");
    // Only shown titles count their levels.
    for (int i : {2, 4, 5})
        g.grid.columns()[i].visible = false;
    g.grid.applyColumns();
    EXPECT_EQ(g.grid.titleLevels(), 2);
    EXPECT_EQ(g.cell(0, 1), "日期 0-0 0-1");
    for (GridColumn& c : g.grid.columns())
        c.visible = true;
    g.grid.applyColumns();
    g.grid.view()->horizontalHeader()->moveSection(2, 5);  // 上午|库内|温度 to the end, after 下午
    EXPECT_EQ(g.cell(1, 0), "上午 1-4 0-0");
    EXPECT_EQ(g.cell(3, 1), "库内 3-3 1-1");
    EXPECT_EQ(g.cell(2, 0), "上午 2-2 0-0");
    // Painted without complaint, in both parts.
    g.grid.setFrozenColumns(2);
    g.grid.view()->horizontalHeader()->viewport()->repaint();
}

// A tick column shows a box for its own checked and unchecked values: a click or the space bar
// stores the other value through the model (and its checks), never an editor; a read-only one
// stays as it is.
TEST(DataGridTick, AClickOrSpaceStoresTheColumnsOtherValue)
{
    TitledGrid g({"F1", "F2", "Text"}, {"T", "0", "x"});
    GridColumn& first = g.grid.columns()[0];
    first.tick = true;
    GridColumn& second = g.grid.columns()[1];
    second.tick = true;
    second.checkedValue = "1";
    second.uncheckedValue = "0";
    g.grid.applyColumns();
    QTableView* view = g.grid.view();
    const QModelIndex a = g.model->index(0, 0), b = g.model->index(0, 1);
    EXPECT_TRUE(g.grid.isTicked(a));
    EXPECT_FALSE(g.grid.isTicked(b));
    EXPECT_FALSE(g.grid.isTicked(g.model->index(0, 2)));
    EXPECT_EQ(g.grid.cellText(a), QString());

    auto click = [&](const QModelIndex& i) {
        const QPoint at = view->visualRect(i).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    click(a);
    EXPECT_EQ(g.rows.value(0, 0).toString(), "F");
    click(b);
    EXPECT_EQ(g.rows.value(0, 1).toString(), "1");
    view->setFocus();
    view->setCurrentIndex(b);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(g.rows.value(0, 1).toString(), "0");
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "no editor opens";
    // Typing a letter opens no editor either, and the value stays.
    QTest::keyClick(view, Qt::Key_X);
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(g.rows.value(0, 1).toString(), "0");

    // The model's check decides; a read-only column does not move.
    g.model->beforeEdit = [](int, int column, const QVariant&) { return column != 1; };
    EXPECT_FALSE(g.grid.setTicked(b, true));
    EXPECT_EQ(g.rows.value(0, 1).toString(), "0");
    first.readOnly = true;
    g.grid.applyColumns();
    click(a);
    EXPECT_EQ(g.rows.value(0, 0).toString(), "F");
    EXPECT_TRUE(g.grid.setTicked(a, true)) << "a window may still set it";
    EXPECT_EQ(g.rows.value(0, 0).toString(), "T");
}

// An editor opened on a cell and left as it was writes nothing, whatever its kind: the window
// hears of no edit (a recorder would be named, a row marked changed). A changed editor still
// writes, and so does one whose value the model changed while it was open.
TEST(DataGridEdit, AnEditorLeftAsOpenedWritesNothing)
{
    db::Connection none;
    RowSet rows(none);
    rows.AddColumn(RowSet::Column{"Empty", "varchar"});
    rows.AddColumn(RowSet::Column{"Text", "varchar"});
    rows.AddColumn(RowSet::Column{"N", "numeric", 4, false});
    rows.AddColumn(RowSet::Column{"D", "datetime"});
    rows.AddColumn(RowSet::Column{"Pick", "varchar"});
    rows.AddColumn(RowSet::Column{"Typed", "varchar"});
    const int r = rows.Append();
    rows.setValue(r, "Text", "x");
    rows.setValue(r, "N", 1.2345);
    rows.setValue(r, "D", QDateTime(QDate(2026, 6, 1), QTime(8, 30)));
    rows.setValue(r, "Pick", "B");
    rows.setValue(r, "Typed", "other");
    RowSetModel model(rows);
    QStringList written;
    model.beforeEdit = [&](int, int column, const QVariant&) {
        written << rows.columns()[column].name;
        return true;
    };
    DataGrid grid;
    grid.setModel(&model);
    grid.columns()[2].decimals = 2;
    grid.columns()[4].pickList = {"A", "B"};
    grid.columns()[5].pickList = {"A", "B"};
    grid.columns()[5].pickTyped = true;
    grid.applyColumns();
    grid.resize(700, 200);
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    QTableView* view = grid.view();
    view->setFocus();

    // Each way an editor closes: the grid's commit (a toolbar button), Enter, leaving the cell.
    const std::function<void()> closings[] = {
        [&] { grid.commitEdit(); },
        [&] { pressIntoFocus(Qt::Key_Return); },
        [&] { view->setFocus(); view->setCurrentIndex(model.index(0, 0)); QCoreApplication::processEvents(); },
    };
    for (int column = 0; column < rows.columns().size(); ++column)
        for (const auto& close : closings) {
            const QModelIndex at = model.index(0, column);
            view->setCurrentIndex(at);
            view->edit(at);
            QCoreApplication::processEvents();
            ASSERT_NE(QApplication::focusWidget(), view) << "an editor opened on " << column;
            close();
            EXPECT_TRUE(written.isEmpty()) << rows.columns()[column].name.toStdString() << " "
                                           << written.join(',').toStdString();
            written.clear();
        }
    EXPECT_DOUBLE_EQ(rows.value(0, "N").toDouble(), 1.2345);
    EXPECT_EQ(rows.value(0, "D").toDateTime(), QDateTime(QDate(2026, 6, 1), QTime(8, 30)));
    EXPECT_EQ(rows.value(0, "Typed").toString(), "other");

    // Typed into, the editor writes; set by the model while open, it writes what it then shows.
    view->setCurrentIndex(model.index(0, 1));
    view->edit(model.index(0, 1));
    typeIntoFocus("y");
    grid.commitEdit();
    EXPECT_EQ(written, QStringList{"Text"});
    EXPECT_EQ(rows.value(0, "Text").toString(), "y");
    written.clear();
    view->edit(model.index(0, 1));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    model.setData(model.index(0, 1), "z", Qt::EditRole);
    written.clear();
    EXPECT_EQ(editor->text(), "z");
    editor->setText("y");
    grid.commitEdit();
    EXPECT_EQ(written, QStringList{"Text"}) << "back to the value it was opened with, but not the cell's";
    EXPECT_EQ(rows.value(0, "Text").toString(), "y");
}
