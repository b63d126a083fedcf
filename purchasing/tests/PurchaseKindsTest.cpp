#include "CG_DHDForm.h"
#include "BuyerLogin.h"
#include "CG_RKDForm.h"
#include "CG_SHDForm.h"
#include "CG_YSDForm.h"
#include "PurchaseKinds.h"

#include "DataModuleTest.h"
#include "ui/WindowRegistry.h"
#include "db/Db.h"
#include "report/MovementKind.h"

#include <QLineEdit>
#include <functional>

namespace {

using namespace purchasing;

// What a declaration says that others hold apart: the opener's table (core) and the ledger's
// kinds (core) cannot see the declarations, so they are compared here.
TEST(PurchaseKindsTest, DeclarationsAgreeWithTheBillOpenerAndTheLedger)
{
    ASSERT_EQ(PurchaseKinds().size(), 7);
    for (const DocumentKindDecl* k : PurchaseKinds()) {
        SCOPED_TRACE(k->K.toStdString());
        EXPECT_EQ(DocumentKinds::Find(k->K), k) << "registered under its code";
        EXPECT_FALSE(k->columns.isEmpty());

        // Every key the opener is given for the kind finds its entry and window.
        QStringList keys{k->K, k->headerTable.text()};
        keys += k->movementKinds;
        for (const QString& key : keys) {
            const WindowRegistry::BillKind found = WindowRegistry::FindBillKind(key);
            EXPECT_EQ(found.entry, k->billEntry) << key.toStdString();
            EXPECT_EQ(found.className, k->windowClass) << key.toStdString();
        }

        // Each movement kind named is the ledger's, read from the kind's own tables, and the
        // ledger reads the kind's tables under no other name.
        for (const QString& name : k->movementKinds) {
            int rows = 0;
            for (const report::MovementKind& m : report::LedgerKinds()) {
                if (m.name() != name)
                    continue;
                ++rows;
                EXPECT_EQ(m.header.text(), k->headerTable.text()) << name.toStdString();
                if (!m.headerOnly()) {
                    EXPECT_EQ(m.lines.text(), k->linesTable.text()) << name.toStdString();
                }
            }
            EXPECT_GT(rows, 0) << name.toStdString() << " is no kind of the ledger";
        }
        for (const report::MovementKind& m : report::LedgerKinds())
            if (m.header.text() == k->headerTable.text()) {
                EXPECT_TRUE(k->movementKinds.contains(m.name())) << m.name().toStdString() << " is not declared";
            }
    }
}

// The purchase windows over a set with a department, its staff, a supplier and a medicine.
class PurchaseKindsWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsBuyer(*dm);
        dm->Settings.JSFS = "01";
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('PD1', '采购部', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '采购岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, JYFW, YUFYE, YINFYE, YINSYE) values "
                         "('G1', '甲供货商', 1, 'T', 'PD1', 'E0', '', 0, 0, 0)");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, JJ, RT, SY_FLAG, CB_FLAG) values ('Y1', '阿莫西林', 'T', 10, 0, 'F', 'M')");
    }

    // A stored, unapproved document of the kind: a complete header and one line of Y1.
    void store(const QString& kind, const QString& id)
    {
        const QString extra = kind == "DHD" ? ", JSFSBM, YJS" : "";
        const QString extraValues = kind == "DHD" ? ", '01', 0" : "";
        db::Query h(conn(), "insert into " + kind + "_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, ZDR, SH" + extra +
                                ") values (:id, '2024-05-06 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'E0', '张三', "
                                "'张三', 'F'" + extraValues + ")");
        h.bind("id", id).exec();
        const QString qualified = kind == "YSD" ? ", HGSL" : "";
        db::Query l(conn(), "insert into " + kind + "_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, JE, HJ, CB" + qualified +
                                ") values (:id, 1, 11, 'Y1', '阿莫西林', 2, 10, 20, 20, 'M'" + (kind == "YSD" ? ", 2" : "") +
                                ")");
        l.bind("id", id).exec();
    }

    // Counts the writes of the header while it is not approved: a save holds (and writes) it so,
    // the claim then turns SH to 'T'.
    void countHeaderWrites(const QString& table)
    {
        conn().execute("create table SAVE_PROBE (T varchar(10))");
        if (conn().kind() == db::Kind::SQLite) {
            conn().execute("create trigger " + table + "_PROBE after update on " + table +
                           " when new.SH='F' begin insert into SAVE_PROBE (T) values ('" + table + "'); end");
        } else {
            conn().execute("create function SAVE_PROBE_ROW() returns trigger language plpgsql as "
                           "$$ begin insert into SAVE_PROBE (T) values (TG_TABLE_NAME); return null; end $$");
            conn().execute("create trigger " + table + "_PROBE after update on " + table +
                           " for each row when (new.SH = 'F') execute function SAVE_PROBE_ROW()");
        }
    }
    int headerWrites()
    {
        const int n = db::scalar(conn(), "select count(*) from SAVE_PROBE").toInt();
        db::exec(conn(), "delete from SAVE_PROBE");
        return n;
    }
    QString sh(const QString& table, const QString& id)
    {
        return db::scalar(conn(), "select SH from " + table + " where ID=:id", {{"id", id}}).toString();
    }

    // A stored, approved stock-in whose one line is not kept in stock (its posting moves no stock).
    void storeApprovedStockIn(const QString& id)
    {
        db::Query h(conn(), "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, ZDR, SH, SHR, JSFSBM, PZH, XJS, "
                            "EJS, WJS, ZDZK, PJLX) values (:id, '2024-05-06 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', "
                            "'E0', '张三', 'T', '张三', '01', null, 0, 0, 0, 100, '1')");
        h.bind("id", id).exec();
        db::Query l(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, JE, HJ, CB) values "
                            "(:id, 1, 11, 'Y1', '阿莫西林', 2, 10, 20, 20, 'N')");
        l.bind("id", id).exec();
    }
};

}  // namespace

// Approving the order, the receipt and the acceptance saves the document once: the approval
// writes the unapproved header exactly as often as one save of the same unchanged document does.
TEST_P(PurchaseKindsWindowTest, ApprovalSavesTheDocumentOnce)
{
    struct Case {
        const char* kind;
        std::function<std::unique_ptr<TGoodsDocumentForm>()> window;
    };
    const Case cases[] = {
        {"DHD", [this] { return std::make_unique<TFormCG_DHD>(nullptr, *dm, false); }},
        {"SHD", [this] { return std::make_unique<TFormCG_SHD>(nullptr, *dm, false); }},
        {"YSD", [this] { return std::make_unique<TFormCG_YSD>(nullptr, *dm, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString kind = QString::fromLatin1(c.kind);
        const QString table = kind + "_ZB";
        store(kind, "A1");
        auto w = c.window();
        w->Edit_ID->setText("A1");
        w->Edit_IDExit();
        ASSERT_TRUE(w->document().isOpen());
        // The first save writes what the window derives (totals, summary); the document is then
        // as stored.
        prompter.clear();
        w->tbSaveClick();
        ASSERT_EQ(prompter.texts(), QStringList{"保存成功！"});
        countHeaderWrites(table);
        prompter.clear();
        w->tbSaveClick();
        ASSERT_EQ(prompter.texts(), QStringList{"保存成功！"});
        const int oneSave = headerWrites();
        ASSERT_GT(oneSave, 0) << "the probe sees a save";

        prompter.clear();
        w->btOKClick();
        EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
        EXPECT_EQ(sh(table, "A1"), "T");
        EXPECT_EQ(headerWrites(), oneSave) << "one save before the claim";
        w.reset();
        if (conn().kind() == db::Kind::SQLite)
            conn().execute("drop trigger " + table + "_PROBE");
        else
            conn().execute("drop trigger " + table + "_PROBE on " + table);
        conn().execute("drop table SAVE_PROBE");
        if (conn().kind() == db::Kind::PostgreSQL)
            conn().execute("drop function SAVE_PROBE_ROW()");
    }
}

// The stock-in's unapproval rule is one: the window's look before, the claim's condition and the
// refusal a lost claim earns judge the stored header alike, so every state gets the same answer
// whether the window sees it first or another workstation writes it after the window looked.
TEST_P(PurchaseKindsWindowTest, TheStockInsUnapprovalRuleIsOne)
{
    const QString booked = "该单已记帐，取消审核前，请先反记帐(编制)！";
    const QString settled = "该单已有其它相关结算记录，不能取消审核！";
    struct Case {
        const char* state;  // the stored header's booking and settlement
        QString refusal;    // empty: the unapproval goes through
    };
    const Case cases[] = {
        {"PZH=null, EJS=0, XJS=0", {}},
        {"PZH='', EJS=30, XJS=30", {}},
        {"PZH='记-1', EJS=0, XJS=0", booked},
        {"PZH=' ', EJS=0, XJS=0", booked},
        {"PZH=null, EJS=25, XJS=0", settled},
        {"PZH='记-1', EJS=25, XJS=0", booked},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const QStringList answer = c.refusal.isEmpty() ? QStringList{"取消审核成功！"} : QStringList{c.refusal};

        // The window finds the state stored.
        const QString first = QString("W%1").arg(++n);
        storeApprovedStockIn(first);
        db::exec(conn(), QString("update RKD_ZB set %1 where ID=:id").arg(c.state), {{"id", first}});
        TFormCG_RKD w(nullptr, *dm, false);
        w.Edit_ID->setText(first);
        w.Edit_IDExit();
        ASSERT_TRUE(w.document().approved());
        EXPECT_EQ(w.document().UnapprovalRefusal().text, c.refusal);
        prompter.clear();
        w.btNotOKClick();
        EXPECT_EQ(prompter.texts(), answer) << "the window";
        EXPECT_EQ(sh("RKD_ZB", first), c.refusal.isEmpty() ? "F" : "T");

        // Another workstation writes the state after the window looked: only the claim stands.
        const QString second = QString("W%1").arg(++n);
        storeApprovedStockIn(second);
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        ctx.stateChanged = nullptr;
        GoodsDocument d(ctx, StockInKind());
        d.Load(second);
        ASSERT_TRUE(d.UnapprovalRefusal().isEmpty());
        db::exec(conn(), QString("update RKD_ZB set %1 where ID=:id").arg(c.state), {{"id", second}});
        prompter.clear();
        const DocResult r = d.ChangeState(false, nullptr);
        EXPECT_EQ(prompter.texts(), answer) << "the claim";
        EXPECT_EQ(r.ok, c.refusal.isEmpty());
        EXPECT_EQ(r.stateChanged, !c.refusal.isEmpty()) << "the claim was lost";
        EXPECT_EQ(sh("RKD_ZB", second), c.refusal.isEmpty() ? "F" : "T");
    }
}

INSTANTIATE_BOTH_KINDS(PurchaseKindsWindowTest);
