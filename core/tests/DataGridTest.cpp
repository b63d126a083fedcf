// The grid driven by keys and mouse as a user drives it: Tab through the frozen part and back,
// the discount's up-down button, calculated columns.
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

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
