#include "SalesWindows.h"
#include "XS113Form.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QTest>

namespace {

using namespace sales;

// A customer K1 who bought Y1 twelve times over eleven days (two notes on the last day, one of
// them unapproved), and sales that are not the history's: Y1 to K2, Y2 to K1.
class PriceHistoryTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        db::exec(conn(), "insert into BM_YP (BM, TM, MC, JP, GG, JXMC, SCCJ, CDMC, JLDW, PZWH, QY_FLAG, LB) values "
                         "('Y1', '6901', '阿莫西林', 'AMXL', '0.25g*24', '胶囊', '甲药厂', '广州', '盒', 'H100', 'T', '01'), "
                         "('Y2', '6902', '阿莫西林颗粒', 'AMXLKL', '0.125g', '颗粒', '乙药厂', '深圳', '袋', 'H200', 'T', '01'), "
                         "('Y3', '6903', '棉签', 'MQ', '', '', '', '', '包', '', 'T', '02')");
        for (int day = 1; day <= 11; ++day)
            sale(QStringLiteral("XS%1").arg(day, 3, 10, QChar('0')), "K1", day, "Y1", day);
        sale("XS011B", "K1", 11, "Y1", 99, "F");
        sale("XS900", "K2", 12, "Y1", 50);
        sale("XS901", "K1", 12, "Y2", 60);
    }
    void sale(const QString& id, const char* customer, int day, const char* medicine, double price, const char* approved = "T")
    {
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, BMBM, SH, JBRMC, BZ) values (:id, :rq, :dw, 'S1', :sh, '张三', :bz)",
                 {{"id", id}, {"rq", QDateTime(QDate(2026, 3, day), QTime(9, 30))}, {"dw", customer}, {"sh", approved},
                  {"bz", id}});
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, SL, DJ, JE, SE, HJ) values (:id, 1, 1, :yp, 2, :dj, :je, 0, :je)",
                 {{"id", id}, {"yp", medicine}, {"dj", price}, {"je", 2 * price}});
    }
    static QStringList numbers(const ResultTable& t)
    {
        QStringList ids;
        for (int r = 0; r < t.count(); ++r)
            ids << t.value(r, "ID").toString();
        return ids;
    }
    static QStringList panel(const TFormXS113& w)
    {
        return {w.Edit_YPBM->text(), w.Edit_YPMC->text(), w.Edit_YPGG->text(), w.Edit_JXMC->text(),
                w.Edit_SCCJ->text(), w.Edit_CDMC->text(), w.Edit_JLDW->text()};
    }
    // Types the text into the code box and leaves it, as the operator does.
    static void type(TFormXS113& w, const QString& text)
    {
        w.Edit_YPBM->setFocus();
        w.Edit_YPBM->selectAll();
        // Characters an input method hands over arrive as key events with their text.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, w.Edit_YPBM, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        Q_EMIT w.Edit_YPBM->editingFinished();
    }
};

}  // namespace

// The ten latest lines of the medicine to the customer, approved or not: newest day first, and
// within a day the higher number first; dates shown year/month/day.
TEST_P(PriceHistoryTest, TenLatestLinesNewestFirst)
{
    TFormXS113 w(nullptr, *dm, "K1", "Y1");
    const QStringList expected{"XS011B", "XS011", "XS010", "XS009", "XS008", "XS007", "XS006", "XS005", "XS004", "XS003"};
    EXPECT_EQ(numbers(w.history()), expected);
    EXPECT_EQ(w.history().value(0, "RQ").toString(), "2026/03/11");
    EXPECT_DOUBLE_EQ(w.history().value(0, "DJ").toDouble(), 99);
    EXPECT_EQ(w.history().value(0, "JBRMC").toString(), QStringLiteral("张三"));
    EXPECT_EQ(panel(w), (QStringList{"Y1", QStringLiteral("阿莫西林"), "0.25g*24", QStringLiteral("胶囊"),
                                     QStringLiteral("甲药厂"), QStringLiteral("广州"), QStringLiteral("盒")}));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

// The code box: typing clears panel and history; leaving it finds by code, barcode, initials,
// name or approval number, offers the match list for several, and tells when nothing matches.
// Opening without a medicine shows nothing and says nothing.
TEST_P(PriceHistoryTest, TheCodeBoxFindsTheMedicineAsTyped)
{
    testkit::PickerScript matches("TFormShowYP");
    matches.result = {{"Row", 1}};
    const struct {
        const char* typed;
        const char* found;  // empty: nothing loaded
        int listed;         // times the match list came up
        int rows;
        QString message;
    } cases[] = {
        {"6902", "Y2", 0, 1, {}},
        {"H100", "Y1", 0, 10, {}},
        {"amxlkl", "Y2", 0, 1, {}},
        {"阿莫", "Y2", 1, 1, {}},  // two by name: the list's second
        {"Y3", "Y3", 0, 0, {}},     // never sold to the customer
        {"无此药", "", 0, 0, QStringLiteral("无符合条件的药品！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TFormXS113 w(nullptr, *dm, "K1", "");
        EXPECT_TRUE(w.Edit_YPMC->text().isEmpty());
        EXPECT_EQ(w.history().count(), 0);
        prompter.clear();
        matches.runs = 0;
        type(w, c.typed);
        EXPECT_EQ(matches.runs, c.listed);
        EXPECT_EQ(prompter.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        if (*c.found) {
            EXPECT_EQ(w.Edit_YPBM->text(), QString(c.found));
        }
        EXPECT_EQ(w.Edit_YPMC->text().isEmpty(), !*c.found);
        EXPECT_EQ(w.history().count(), c.rows);
    }

    // A cancelled match list loads nothing; typing again empties what was shown.
    TFormXS113 w(nullptr, *dm, "K1", "Y1");
    ASSERT_EQ(w.history().count(), 10);
    matches.ok = false;
    type(w, QStringLiteral("阿莫"));
    EXPECT_EQ(w.history().count(), 0);
    EXPECT_TRUE(w.Edit_YPMC->text().isEmpty());
}

// The picker button loads the picked code without the typed look-up.
TEST_P(PriceHistoryTest, ThePickerLoadsThePickedMedicine)
{
    testkit::PickerScript picker("TFormChoiceYP");
    picker.act = [](Pickers::Request& r) {
        if (r.codes)
            *r.codes = QStringList{"Y2"};
    };
    TFormXS113 w(nullptr, *dm, "K1", "Y1");
    w.btTSClick();
    EXPECT_EQ(w.Edit_YPBM->text(), "Y2");
    EXPECT_EQ(numbers(w.history()), QStringList{"XS901"});
}

// The note's hot key 435 opens the registered window on the note's customer and the line's medicine.
TEST_P(PriceHistoryTest, TheNoteOpensItForItsCustomerAndLine)
{
    RegisterSalesWindows();
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 2, 'T', '', '')");
    TFormXS_XSD note(nullptr, *dm, false);
    note.Edit_ID->setText("XS100");
    note.Edit_IDExit();
    ASSERT_TRUE(note.document().isOpen());
    note.document().setHeaderValue("DWBM", "K1");
    if (note.document().lines().count() == 0)
        note.document().AppendLine();
    note.document().lines().setValue(0, "YPBM", "Y1");
    note.setCurrentLine(0);
    QStringList shown;
    QString customer;
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormXS113*>(m);
        ASSERT_NE(w, nullptr);
        customer = w->customer();
        shown = numbers(w->history());
        w->reject();
    });
    note.RunCommand(435);
    EXPECT_EQ(customer, "K1");
    EXPECT_EQ(shown.size(), 10);

    // A line without a medicine: the window opens with an empty history.
    note.document().lines().setValue(0, "YPBM", QString());
    bool opened = false;
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormXS113*>(m);
        ASSERT_NE(w, nullptr);
        opened = true;
        shown = numbers(w->history());
        w->reject();
    });
    note.RunCommand(435);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(shown.isEmpty());
}

INSTANTIATE_BOTH_KINDS(PriceHistoryTest);
