/*
 * Drives the acceptance window TFormCG_YSD against a real test database, from the check of a
 * single line up to saving, approving, deleting and opening by number. The fixture stores a small
 * set of master data, and its helpers act on the window as a user would: open a number, type into
 * a cell, scan a text. Results are read from the document's row sets, from the panel's boxes and,
 * after a save or approval, from the tables themselves. The prompter records the messages, so many
 * tests end by checking that none came up; a test that provokes one clears it before going on.
 */
#include "Acceptance.h"
#include "BuyerLogin.h"
#include "CG_YSDForm.h"
#include "PurchasingWindows.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "ui/WindowRegistry.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace {

using purchasing::TFormCG_YSD;

// An acceptance window on a set with one department, an acceptor, two suppliers and three
// medicines: Y1 kept by batch ("A") with a shelf life, Y2 by medicine ("M"), Y3 without stock ("N").
class AcceptanceFormTest : public testkit::DataModuleTest {
protected:
    // The base step comes first because dm and the connection used below are its work. The
    // medicines differ on purpose: Y1 has 10 to a package (MJSL), 360 days of shelf life and a
    // gtin, Y2 has none of these, and Y3 is the one that may go without a quantity.
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsBuyer(*dm);
        dm->Settings.QtyDecimals = 0;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('PD1', '采购部', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '验收岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, QY_FLAG, LLBM, LLR, JYFW) values "
                         "('G1', '甲供货商', 'JGHS', 1, 'T', '', '', ''), ('G2', '乙供货商', 'YGHS', 1, 'T', '', '', '')");
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, gtin, QY_FLAG, JJ, GZJ, RT, SY_FLAG, LB, MJSL, YXQX, CB_FLAG, "
                         "PFJ, LSJ, HYJ, JYFL, PWXQ) values "
                         "('Y1', '阿莫西林', '690001', 'AMXL', '8123456', 'T', 10, 0, 0, 'F', '01', 10, 360, 'A', 12, 15, "
                         "14, '', ''), "
                         "('Y2', '阿司匹林', '690002', 'ASPL', '', 'T', 8, 0, 0, 'F', '01', 0, 0, 'M', 9, 11, 10, '', ''), "
                         "('Y3', '棉签', '690003', 'MQ', '', 'T', 2, 0, 0, 'F', '01', 0, 0, 'N', 0, 0, 0, '', '')");
        // A second barcode for Y2 outside BM_YP, so a scan of it has to be looked up in YP_YPDM.
        db::exec(conn(), "insert into YP_YPDM (YPTM, YPBM) values ('EXTRA-2', 'Y2')");
    }
    std::unique_ptr<TFormCG_YSD> window() { return std::make_unique<TFormCG_YSD>(nullptr, *dm, false); }
    void open(TFormCG_YSD& w, const QString& id)
    {
        // Leaving the number box is what loads: a stored number shows its acceptance, an unknown
        // one starts a new acceptance. Tests call this repeatedly on one window to begin again
        // from an empty document.
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    RowSet& lines(TFormCG_YSD& w) { return w.document().lines(); }
    QVariant line(TFormCG_YSD& w, int row, const char* field) { return w.document().lines().value(row, field); }
    QVariant head(TFormCG_YSD& w, const char* field) { return w.document().headerValue(field); }
    // Types into a line cell as the grid does.
    void type(TFormCG_YSD& w, int row, const char* field, const QString& text)
    {
        // Writing through the view's model runs the window's rules for typed fields; a value set
        // straight on the row set would go around them. The result of setData is ignored because
        // refused entries are tested too.
        auto* model = w.grid().view()->model();
        model->setData(model->index(row, w.document().lines().columnIndex(field)), text, Qt::EditRole);
    }
    void scan(TFormCG_YSD& w, const QString& text)
    {
        // Calls the box's entry step directly, without key events; the test that sends real keys
        // covers the way from the keyboard to this step.
        w.Edit_TM->setText(text);
        w.EntryBoxEnter();
    }
    // A stored acceptance of one line of Y2: quantity 5, HGSL 5, conclusion as given.
    void storeAcceptance(const QString& id, const char* sh, const char* conclusion = "合格")
    {
        // Stored by SQL, so no rule of the window has a say in it. The amounts agree with each
        // other: 5 at a price of 8 makes 40.
        db::Query h(conn(), "insert into YSD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, ZDR, SH) values (:id, "
                            "'2024-05-06 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'E0', '张三', '张三', :sh)");
        h.bind("id", id).bind("sh", sh).exec();
        db::Query l(conn(), "insert into YSD_MX (ID, XH, NB, YPBM, YPMC, CB, YXQX, SL, HGSL, DJ, JE, HJ, YSJL) values "
                            "(:id, 11, 1, 'Y2', '阿司匹林', 'M', 0, 5, 5, 8, 40, 40, :c)");
        l.bind("id", id).bind("c", conclusion).exec();
    }
};

// The line check alone: a table of lines and the message each gets.
TEST_P(AcceptanceFormTest, TheFiveRulesOfALineAndTheLaterFindingWins)
{
    RowSet rows(conn());
    // The set lends the checked function real YSD_MX columns. The rows appended below stay in
    // memory, since nothing here writes them back.
    rows.Open("select * from YSD_MX where ID=:ID", {{"ID", QString()}}, db::Name("YSD_MX"));
    const QDate date(2024, 5, 6);
    const QString missing = "当前行的[%1]还没有填写呢！";
    const struct {
        const char* what;
        const char* cb;
        int shelfLife;
        // Variants, so that a case can tell a quantity of 0 from none at all; both get the same
        // message, except on "N", where 0 passes.
        QVariant sl, hgsl;
        const char* batch;
        QDate expiry;
        QString message;
    } cases[] = {
        {"complete", "A", 360, 5, 5, "B1", date.addDays(100), ""},
        {"quantity 0", "M", 0, 0, 0, "", {}, missing.arg("数量")},
        {"no quantity at all", "M", 0, {}, {}, "", {}, missing.arg("数量")},
        {"quantity 0 on N", "N", 0, 0, 0, "", {}, ""},
        {"negative quantity", "M", 0, -2, -2, "", {}, ""},
        {"no batch on A", "A", 0, 1, 1, "", {}, missing.arg("生产批号")},
        {"no batch on M", "M", 0, 1, 1, "", {}, ""},
        {"no expiry with shelf life", "M", 30, 1, 1, "", {}, missing.arg("有效期至")},
        {"no expiry without shelf life", "M", 0, 1, 1, "", {}, ""},
        {"expiry on the date", "M", 30, 1, 1, "", date, ""},
        {"expiry a day before", "M", 30, 1, 1, "", date.addDays(-1), "当前行的药品已过期！！"},
        {"HGSL above SL", "M", 0, 5, 5.01, "", {}, "当前行的验收合格数量大于到货数量！！"},
        {"HGSL below SL", "M", 0, 5, 4, "", {}, ""},
        {"quantity and expiry missing", "M", 30, 0, 0, "", {}, missing.arg("有效期至")},
        {"batch missing, expired", "A", 30, 1, 1, "", date.addDays(-1), "当前行的药品已过期！！"},
        {"expired and HGSL above", "A", 30, 1, 2, "B1", date.addDays(-1), "当前行的验收合格数量大于到货数量！！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own row and is checked by that row's index, so the leftovers of
        // earlier cases cannot influence it.
        const int r = rows.Append();
        rows.setValue(r, "CB", c.cb);
        rows.setValue(r, "YXQX", c.shelfLife);
        rows.setValue(r, "SL", c.sl);
        rows.setValue(r, "HGSL", c.hgsl);
        rows.setValue(r, "SCPH", c.batch);
        // An invalid date becomes a null value, the state of an expiry never entered; a valid one
        // is stored as midnight of that day, so the case "expiry on the date" compares equal days
        // and passes.
        rows.setValue(r, "YXQZ", c.expiry.isValid() ? QVariant(QDateTime(c.expiry, QTime())) : QVariant());
        const PendingMessage m = purchasing::AcceptanceLineFinding(rows, r, date);
        EXPECT_EQ(m.text, c.message);
        // Caption and icon matter only when there is a finding; a line in order gives an empty
        // message.
        if (!m.isEmpty()) {
            EXPECT_EQ(m.caption, "提示：");
            EXPECT_EQ(m.flags, mb::IconWarning);
        }
    }
}

TEST_P(AcceptanceFormTest, NewAcceptanceSupplierFallbackAndLineDefaults)
{
    auto w = window();
    // No acceptance N1 is stored, so this starts a new one and fills header and first line from
    // the defaults.
    open(*w, "N1");
    ASSERT_TRUE(w->document().isNew());
    EXPECT_EQ(head(*w, "DWBM").toString(), "G1");
    EXPECT_EQ(head(*w, "JBRBM").toString(), "E0");
    EXPECT_EQ(w->Edit_ZDR->text(), "张三");
    // The new line carries the panel's values, and the panel shows them.
    EXPECT_EQ(line(*w, 0, "CY_WG").toString(), "合格");
    EXPECT_EQ(line(*w, 0, "CY_SMS").toString(), "有");
    EXPECT_EQ(line(*w, 0, "YSJL").toString(), "合格");
    // The sample quantity CY_SL and YSR2 have no default and must stay null, not 0 or empty text.
    EXPECT_TRUE(line(*w, 0, "CY_SL").isNull());
    EXPECT_TRUE(line(*w, 0, "YSR2").isNull());
    EXPECT_EQ(qobject_cast<QComboBox*>(w->checkBoxes.value("ZLZK"))->currentText(), "合格");
    EXPECT_EQ(qobject_cast<QComboBox*>(w->checkBoxes.value("CY_HGZ"))->count(), 2);

    // The default supplier names nobody: the first supplier; without suppliers a made one;
    // without a default none.
    dm->Settings.DEFAULT_GHS = "NONE";
    // The same window opens the next number, which shows that the default supplier is read again
    // for each new acceptance and not once per window.
    open(*w, "N2");
    EXPECT_EQ(head(*w, "DWBM").toString(), "G1");
    db::exec(conn(), "delete from BM_WLDW");
    open(*w, "N3");
    EXPECT_EQ(head(*w, "DWBM").toString(), "10001");
    EXPECT_EQ(head(*w, "DWMC").toString(), "我的供货商");
    // The made supplier is really stored in BM_WLDW, together with its initials, so later searches
    // can find it.
    EXPECT_EQ(db::scalar(conn(), "select JP from BM_WLDW where BM='10001'").toString(), "WDGHS");
    dm->Settings.DEFAULT_GHS.clear();
    // Supplier 10001 exists by now, so the empty header comes from the cleared default and not
    // from a lack of suppliers.
    open(*w, "N4");
    EXPECT_TRUE(head(*w, "DWBM").toString().isEmpty());
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

TEST_P(AcceptanceFormTest, HeaderBoxesCarryTheAcceptancesCaptions)
{
    // No number is opened: the captions have to be right as soon as the window is built.
    auto w = window();
    const std::pair<QWidget*, const char*> boxes[] = {{w->Edit_DWBM, "供货商："}, {w->cbBM, "部门："},
                                                      {w->cbYG, "验收人："},    {w->Edit_ZDR, "制单人："},
                                                      {w->Edit_SHR, "审核人："},  {w->Edit_BZ, "备注："}};
    for (const auto& [box, caption] : boxes) {
        // Comparing the whole list also catches a box with no label and one with two labels, not
        // just a wrong text.
        QStringList labels;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->buddy() == box)
                labels << l->text();
        EXPECT_EQ(labels, QStringList{QString::fromUtf8(caption)});
    }
}

TEST_P(AcceptanceFormTest, EntryModesTheFilledLineAndTheScanningBox)
{
    // Answers in place of the medicine picker: act fills in the choice and runs counts the
    // openings. It has to exist before the window asks for the picker.
    testkit::PickerScript drugs("TFormChoiceYP");
    auto w = window();
    open(*w, "N1");
    // Only the supplier is needed, not the department.
    w->document().setHeaderValue("BMBM", QVariant());
    // The first line of a new acceptance is empty, so the medicine goes into it. Quantity 1 at
    // Y1's JJ of 10 gives the amount 10.
    ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_YSD::PickedCode));
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 1);
    EXPECT_EQ(line(*w, 0, "SS").toDouble(), 1);
    EXPECT_EQ(line(*w, 0, "HGSL").toDouble(), 1) << "written with the recalculation off";
    EXPECT_EQ(line(*w, 0, "ZK").toDouble(), 100);
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 10);
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 10);
    EXPECT_EQ(line(*w, 0, "DHRQ").toDate(), QDate(2024, 5, 6)) << "the date box";
    EXPECT_EQ(line(*w, 0, "CB").toString(), "A");
    EXPECT_EQ(w->lbYPMC->text(), "阿莫西林");

    // Which line a mode fills: 1 and 2 the current one, 3 to 5 a new one past a filled current.
    struct Case {
        const char* text;
        int mode;
        int lines;
        const char* drug;
    };
    // The texts match the modes: a code, the barcode TM, the initials JP and a 20-digit trace
    // code, which begins with Y1's gtin 8123456 and so names Y1.
    const Case cases[] = {
        {"Y2", TFormCG_YSD::PickedCode, 1, "Y2"},
        {"690001", TFormCG_YSD::TypedCode, 1, "Y1"},
        {"ASPL", TFormCG_YSD::ScannedText, 2, "Y2"},
        {"Y2", TFormCG_YSD::ScannedCode, 2, "Y2"},
        {"81234560000000000001", TFormCG_YSD::TraceCode, 2, "Y1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(c.mode));
        open(*w, "C" + QString::number(++n));
        ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_YSD::PickedCode));
        w->setCurrentLine(0);
        EXPECT_TRUE(w->AddMedicineLine(c.text, c.mode));
        EXPECT_EQ(lines(*w).count(), c.lines);
        EXPECT_EQ(line(*w, lines(*w).count() - 1, "YPBM").toString(), c.drug);
    }

    // The scanning box: quantity and price of the current line, an extra barcode, any other text.
    open(*w, "N2");
    scan(*w, "EXTRA-2");
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y2");
    // A leading plus means the quantity and a plain number the price: 6 pieces at 7.5 give 45, for
    // the line and for the header's total.
    scan(*w, "+6");
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 6);
    EXPECT_EQ(line(*w, 0, "HGSL").toDouble(), 6);
    scan(*w, "7.5");
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 7.5);
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 45);
    EXPECT_EQ(head(*w, "ZJE").toDouble(), 45);
    // Text that is neither quantity nor price is looked up as a medicine; the initials MQ lead to
    // Y3 on a new line because the current one is filled.
    scan(*w, "MQ");
    ASSERT_EQ(lines(*w).count(), 2);
    EXPECT_EQ(line(*w, 1, "YPBM").toString(), "Y3");
    EXPECT_TRUE(w->Edit_TM->text().isEmpty());
    // Blanks are no entry: no line is added and, as the count of messages below shows, nothing is
    // said.
    scan(*w, "  ");
    EXPECT_EQ(lines(*w).count(), 2);

    // The picker: an empty option list; each chosen code, a new line between them.
    drugs.act = [](Pickers::Request& r) {
        // The window must hand the picker no codes chosen earlier, or they would be entered once
        // more.
        EXPECT_TRUE(r.codes->isEmpty());
        *r.codes = QStringList{"Y1", "Y2"};
    };
    open(*w, "N3");
    w->PickMedicinesClick();
    ASSERT_EQ(lines(*w).count(), 2);
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    EXPECT_EQ(line(*w, 1, "YPBM").toString(), "Y2");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();

    // A chosen code that enters nothing stops none of the others; its line takes the next one.
    drugs.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y1", "NOPE", "Y2"}; };
    open(*w, "N4");
    prompter.clear();
    w->PickMedicinesClick();
    // Two lines and not three: the line meant for NOPE stayed empty and Y2 filled it.
    ASSERT_EQ(lines(*w).count(), 2) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    EXPECT_EQ(line(*w, 1, "YPBM").toString(), "Y2");
}

TEST_P(AcceptanceFormTest, EnterInTheScanningBoxEntersItsTextInsteadOfMovingOn)
{
    auto w = window();
    open(*w, "N1");
    // Keys as the keyboard or a scanner sends them, through the window's Enter rule.
    QTest::keyClicks(w->Edit_TM, "EXTRA-2");
    // Return, and Enter further down, are different keys to Qt; a scanner may send either, so both
    // must enter the text and keep the window's rule of moving to the next field out of it.
    QTest::keyClick(w->Edit_TM, Qt::Key_Return);
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y2");
    // The emptied box is what lets the next scan start clean; otherwise "+4" would be added to the
    // old text.
    EXPECT_TRUE(w->Edit_TM->text().isEmpty());
    QTest::keyClicks(w->Edit_TM, "+4");
    QTest::keyClick(w->Edit_TM, Qt::Key_Enter);
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 4);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

TEST_P(AcceptanceFormTest, TraceCodesTakeThePlatformsBatch)
{
    testkit::FakeWebPeer peer;
    // Has to be set before the first trace code, since the window asks the platform while the code
    // is being entered.
    useFakeCloud(peer);
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"P1","produce_date":"2024-01-01","expiry_date":"2026-01-01"}})");
    auto w = window();
    open(*w, "N1");
    // A trace code typed into the medicine column: its first digits, 8123456, are Y1's gtin, and
    // the batch and dates come from the peer's answer.
    type(*w, 0, "YPBM", "81234560000000000001");
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "P1");
    EXPECT_EQ(line(*w, 0, "SCRQ").toDate(), QDate(2024, 1, 1));
    // The platform's own expiry stands. Worked out from the production date and 360 days of shelf
    // life it would be 2024-12-26.
    EXPECT_EQ(line(*w, 0, "YXQZ").toDate(), QDate(2026, 1, 1));
    // One request per code: entering the medicine and filling its batch must not ask twice.
    ASSERT_EQ(peer.requests().size(), 1);
    // From the scanning box: past the filled line, a new one with its batch.
    scan(*w, "81234560000000000002");
    ASSERT_EQ(lines(*w).count(), 2);
    EXPECT_EQ(line(*w, 1, "SCPH").toString(), "P1");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

TEST_P(AcceptanceFormTest, GspCheckRefusesHandEntryUntilASourceCopy)
{
    testkit::PickerScript drugs("TFormChoiceYP");
    drugs.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y2"}; };
    const QString refusal =
        "根据GSP要求，必须先采购才能验收！\r正确的操作方法是：点击[参考]，选择相应的[采购订货单]或[采购收货单]。";
    auto w = window();
    open(*w, "N1");
    // On after the supplier came in (its first-time approval is GSP's too).
    dm->Settings.GspCheck = true;
    // Each way of entering a medicine by hand has to pass the same check; a new way in belongs in
    // this table.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"grid", [&] { type(*w, 0, "YPBM", "Y2"); }},
        {"picker", [&] { w->PickMedicinesClick(); }},
        {"scanning box", [&] { scan(*w, "690002"); }},
        {"trace code", [&] { type(*w, 0, "YPBM", "81234560000000000001"); }},
    };
    for (const auto& [what, enter] : ways) {
        SCOPED_TRACE(what);
        prompter.clear();
        enter();
        // Comparing the whole list proves one message per attempt, not one from the entry and
        // another from a step after it.
        EXPECT_EQ(prompter.texts(), QStringList{refusal});
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_TRUE(line(*w, 0, "YPBM").toString().isEmpty());
    }
    EXPECT_EQ(drugs.runs, 0) << "refused before the picker opens";

    // A copy from an order or receipt lifts the rule until the number changes.
    w->LinesFromSource = true;
    prompter.clear();
    type(*w, 0, "YPBM", "Y2");
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y2");
    w->PickMedicinesClick();
    EXPECT_EQ(drugs.runs, 1);
    EXPECT_EQ(prompter.count(), 0);
    // Set once more, so that the false below can only come from opening another number. The check
    // is off while N2 opens, because filling in the supplier would bring up its own approval rule.
    w->LinesFromSource = true;
    dm->Settings.GspCheck = false;
    open(*w, "N2");
    dm->Settings.GspCheck = true;
    EXPECT_FALSE(w->LinesFromSource);
    EXPECT_FALSE(w->AddMedicineLine("Y2", TFormCG_YSD::PickedCode));
    EXPECT_EQ(prompter.texts(), QStringList{refusal});
}

TEST_P(AcceptanceFormTest, QualifiedQuantityFollowsTheReceivedOneAndTypedFieldRules)
{
    auto w = window();
    open(*w, "N1");
    ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_YSD::PickedCode));
    // At 10 pieces to a package, 25 pieces count as 2 packages, and the qualified quantity follows
    // to 25.
    type(*w, 0, "SL", "25");
    EXPECT_EQ(line(*w, 0, "HGSL").toDouble(), 25);
    EXPECT_EQ(line(*w, 0, "JS").toDouble(), 2);
    // Lowered in the panel, then the quantity changes again: all of it counts again.
    auto* hgsl = qobject_cast<QLineEdit*>(w->checkBoxes.value("HGSL"));
    ASSERT_NE(hgsl, nullptr);
    EXPECT_EQ(hgsl->text(), "25");
    hgsl->setText("20");
    // setText alone does not emit this signal in Qt, so the test emits it as leaving the box
    // would; the panel writes to the line then.
    Q_EMIT hgsl->editingFinished();
    EXPECT_EQ(line(*w, 0, "HGSL").toDouble(), 20);
    // 3 packages of 10 make 30 pieces. The lowered 20 is given up, because a new received quantity
    // counts as fully qualified however it was changed.
    type(*w, 0, "JS", "3");
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 30);
    EXPECT_EQ(line(*w, 0, "HGSL").toDouble(), 30) << "through the packages";
    hgsl->setText("20");
    Q_EMIT hgsl->editingFinished();
    w->document().calcEnabled = false;
    type(*w, 0, "SL", "12");
    EXPECT_EQ(line(*w, 0, "HGSL").toDouble(), 12) << "also with the recalculation off";
    // Still 30 at 10: with calcEnabled off the amount is not worked out again, though the quantity
    // is already 12.
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 300) << "the amounts wait for the guard";
    w->document().calcEnabled = true;
    hgsl->setText("abc");
    Q_EMIT hgsl->editingFinished();
    EXPECT_EQ(line(*w, 0, "HGSL").toDouble(), 12) << "a refused number keeps the value";
    EXPECT_EQ(prompter.count(), 1);
    prompter.clear();

    // A conclusion typed into the panel is kept as typed, cut to 10 characters.
    auto* conclusion = qobject_cast<QComboBox*>(w->checkBoxes.value("YSJL"));
    conclusion->setCurrentText("不合格");
    Q_EMIT conclusion->lineEdit()->editingFinished();
    EXPECT_EQ(line(*w, 0, "YSJL").toString(), "不合格");
    // Lifts the limit of the edit box itself, so that the cut is proved where the value is
    // written: the 12 characters typed below arrive as the first 10.
    conclusion->lineEdit()->setMaxLength(32767);
    conclusion->setCurrentText("退回供货商重新检验后再议");
    Q_EMIT conclusion->lineEdit()->editingFinished();
    EXPECT_EQ(line(*w, 0, "YSJL").toString(), "退回供货商重新检验后");

    // Batch only on "A", expiry only with a shelf life; the dates follow each other.
    type(*w, 0, "SCPH", "B1");
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "B1");
    type(*w, 0, "SCRQ", "2024-01-01");
    // 360 days after 2024-01-01 is 2024-12-26, as 2024 is a leap year.
    EXPECT_EQ(line(*w, 0, "YXQZ").toDate(), QDate(2024, 1, 1).addDays(360));
    ASSERT_TRUE(w->AddMedicineLine("Y2", TFormCG_YSD::ScannedCode));
    // Y2 is kept by medicine ("M"), so a typed batch is dropped and the field stays null, without
    // a message.
    type(*w, 1, "SCPH", "B2");
    EXPECT_TRUE(line(*w, 1, "SCPH").isNull());
    type(*w, 1, "YXQZ", "2026-01-01");
    EXPECT_TRUE(line(*w, 1, "YXQZ").isNull()) << "no shelf life, no expiry";
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

TEST_P(AcceptanceFormTest, SaveChecksApprovalSetsTheFlagOnlyAndFailuresReload)
{
    auto w = window();
    open(*w, "N1");
    ASSERT_TRUE(w->AddMedicineLine("Y1", TFormCG_YSD::PickedCode));
    // Y1 is kept by batch, and without one the save would stop at that rule before the expiry is
    // the matter.
    type(*w, 0, "SCPH", "B1");
    // One day before the acceptance's date, 2024-05-06, counts as expired; the same day, typed
    // after the refused save, passes. This checks the edge of the rule through the real save.
    type(*w, 0, "YXQZ", "2024-05-05");
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"当前行的药品已过期！！"});
    type(*w, 0, "YXQZ", "2024-05-06");
    auto* hgsl = qobject_cast<QLineEdit*>(w->checkBoxes.value("HGSL"));
    // 2 qualified out of 1 received: the save must stop here too, and setting it back to 1 clears
    // the way.
    hgsl->setText("2");
    Q_EMIT hgsl->editingFinished();
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"当前行的验收合格数量大于到货数量！！"});
    hgsl->setText("1");
    Q_EMIT hgsl->editingFinished();
    // A line of mode "N" may have no quantity; an empty line is dropped.
    ASSERT_TRUE(w->AddMedicineLine("Y3", TFormCG_YSD::ScannedCode));
    type(*w, 1, "SL", "0");
    // Adds a third, empty line. The save succeeds all the same and stores two rows, so the empty
    // line was neither refused nor written.
    w->navInsertClick();
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YSD_MX where ID='N1'").toInt(), 2);
    EXPECT_EQ(db::scalar(conn(), "select HGSL from YSD_MX where ID='N1' and NB=1").toDouble(), 1);

    // A "不合格" line approves; approval sets SH and SHR and nothing else.
    storeAcceptance("A1", "F", "不合格");
    // Opened from storage, so the approval works on saved lines and not on the document typed
    // above.
    open(*w, "A1");
    prompter.clear();
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(db::scalar(conn(), "select SH from YSD_ZB where ID='A1'").toString(), "T");
    EXPECT_EQ(db::scalar(conn(), "select SHR from YSD_ZB where ID='A1'").toString(), "张三");
    EXPECT_EQ(w->Edit_SHR->text(), "张三");
    // Approval locks the document: approving again and the panel are off, and taking the approval
    // back is what remains. Cancelling opens the panel again.
    EXPECT_FALSE(w->btOK->isEnabled());
    EXPECT_FALSE(w->checkBoxes.value("YSJL")->isEnabled());
    EXPECT_TRUE(w->btNotOK->isEnabled());
    prompter.clear();
    w->btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(db::scalar(conn(), "select SH from YSD_ZB where ID='A1'").toString(), "F");
    EXPECT_TRUE(w->checkBoxes.value("YSJL")->isEnabled());

    // Another workstation approved meanwhile: the claim finds nothing, the window shows the
    // stored state again.
    db::exec(conn(), "update YSD_ZB set SH='T', SHR='王五' where ID='A1'");
    prompter.clear();
    // The window still believes A1 is not approved, so only a check against the stored state can
    // refuse this click.
    w->btOKClick();
    // The wording is left open; what counts is that the user is told and the window no longer
    // shows the old state.
    EXPECT_TRUE(prompter.count() >= 1);
    EXPECT_TRUE(w->document().approved()) << "loaded again";
    EXPECT_EQ(w->Edit_SHR->text(), "王五");
    // The later approval must not put 张三 over the approver already stored.
    EXPECT_EQ(db::scalar(conn(), "select SHR from YSD_ZB where ID='A1'").toString(), "王五");
}

TEST_P(AcceptanceFormTest, DeletingTakesThePicturesFirstAndTheWindowOpensFromTheRegistry)
{
    storeAcceptance("D1", "F");
    // A picture of the line that storeAcceptance numbers 11, so that there is one to delete along
    // with the document.
    db::exec(conn(), "insert into YSD_TP (ID, SN) values ('D1', 11)");
    auto w = window();
    open(*w, "D1");
    // The answer is laid in before the click because deleting asks first.
    prompter.answerYes();
    w->tbDeleteClick();
    EXPECT_EQ(prompter.last().text, "删除成功！");
    // Header, lines and pictures must all be gone; a row left in one of them would belong to an
    // acceptance that no longer exists.
    for (const char* table : {"YSD_ZB", "YSD_MX", "YSD_TP"})
        EXPECT_EQ(db::scalar(conn(), QString("select count(*) from %1 where ID='D1'").arg(table)).toInt(), 0) << table;

    // The print's total is the acceptance's amount.
    EXPECT_EQ(w->document().kind().printTotal, "ZJE");
    // No document: no line to sign or show; the wholesaler's bill waits for its address and
    // picker, the rest is offered (a missing window is named when chosen).
    EXPECT_FALSE(w->btSign->isEnabled());
    EXPECT_FALSE(w->btPicture->isEnabled());
    EXPECT_TRUE(w->btJSBGD->isEnabled());
    EXPECT_TRUE(w->PopupMenu1_DHD->isEnabled());
    EXPECT_TRUE(w->PopupMenu1_SHD->isEnabled());
    EXPECT_FALSE(w->PopupMenu1_SK_CKD->isEnabled());
    EXPECT_TRUE(w->PopupMenu1_UP_CKD->isEnabled());
}

TEST_P(AcceptanceFormTest, PicturesShowTheStockOfTheStockDepartment)
{
    // A clinic section stands for its parent's stock.
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('PD3', '门诊科', 'PD1', 1, '科室', 'T', '')");
    // Ties G2 to the section PD3, so that choosing this supplier brings PD3 into the header as the
    // department.
    db::exec(conn(), "update BM_WLDW set LLBM='PD3' where BM='G2'");
    testkit::PickerScript pictures("TFormShowPicture");
    auto w = window();
    open(*w, "N1");
    w->Edit_DWBM->setText("G2");
    w->Edit_DWBMExit();
    ASSERT_EQ(head(*w, "BMBM").toString(), "PD3");
    ASSERT_TRUE(w->AddMedicineLine("Y2", TFormCG_YSD::PickedCode));
    // The double click is emitted as a signal, without a mouse event; it opens the picture window
    // for the medicine of that line.
    Q_EMIT w->grid().view()->doubleClicked(w->grid().view()->model()->index(0, 0));
    EXPECT_EQ(pictures.args.value("DrugCode").toString(), "Y2");
    // The header keeps PD3, but the stock shown is that of PD1, the parent named in PD3's FL.
    EXPECT_EQ(pictures.args.value("DeptCode").toString(), "PD1");
    // Emptied, so that the check after the command cannot pass on what the double click left
    // behind.
    pictures.args.clear();
    EXPECT_TRUE(w->RunCommand(404));
    EXPECT_EQ(pictures.args.value("DeptCode").toString(), "PD1");
    EXPECT_EQ(pictures.runs, 2);
}

TEST_P(AcceptanceFormTest, TheOpenerLoadsTheNumberAndApproves)
{
    QTabBar tabs;
    tabs.addTab("导航窗口");
    QStackedWidget area;
    // The registry's windows open inside the main window's tabs and area; these two local widgets
    // take their place for this test.
    dm->MainPageControl = &tabs;
    dm->ChildArea = &area;
    ASSERT_EQ(FormDM, dm.get());
    RegisterPurchasingWindows();
    EXPECT_TRUE(WindowRegistry::Has("TFormCG_YSD"));
    storeAcceptance("A1", "F");
    // Opening by number with this last argument both loads A1 and approves it; the single message
    // and the stored flag below prove both steps.
    WindowRegistry::OpenBillForm("YSD", "A1", 1);
    ASSERT_EQ(dm->ChildWindows().size(), 1);
    auto* w = qobject_cast<TFormCG_YSD*>(dm->ChildWindows().first());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->document().currentId(), "A1");
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(db::scalar(conn(), "select SH from YSD_ZB where ID='A1'").toString(), "T");
    // Deleted while the tabs and the area it was opened in still exist.
    delete w;
    for (const char* name : {"TFormCG_DHD", "TFormCG_RKD", "TFormCG_YSD"}) {
        // Registrations outlive a test, so they are taken back to keep them from tests that run
        // later in the same process.
        WindowRegistry::Unregister(name);
        WindowRegistry::UnregisterBillOpener(name);
    }
    // Both point to local widgets that end with this test; left set, dm would hold dangling
    // pointers while it is being torn down.
    dm->MainPageControl = nullptr;
    dm->ChildArea = nullptr;
}

}  // namespace

// GoogleTest runs a TEST_P body only through an instantiation: this line makes each test above run
// on both kinds of database.
INSTANTIATE_BOTH_KINDS(AcceptanceFormTest);
