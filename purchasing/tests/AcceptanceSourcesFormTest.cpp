#include "AcceptanceSources.h"
#include "BuyerLogin.h"
#include "CG_YSDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/RefDocumentQuery.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTextEdit>

namespace {

using purchasing::TFormCG_YSD;

const QString kGspRefusal =
    "根据GSP要求，必须先采购才能验收！\r正确的操作方法是：点击[参考]，选择相应的[采购订货单]或[采购收货单]。";

// The acceptance's line sources, pictures and signature on a set with a purchasing department,
// an acceptor, two suppliers (G1 known to the trace platform as S-1), a medicine kept by batch
// with a package of 10 and a shelf life, one by moving average with a tracking price and a rate,
// and one without stock. Approved: order O1 (Y1 4 at 10, Y2 2 at 5) and receipts R1 to R3 (Y1 6
// in batch B7 at 9, rate 13).
class AcceptanceSourcesFormTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsBuyer(*dm);
        dm->Settings.QtyDecimals = 0;
        dm->Settings.RT = 13;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('PD1', '采购部', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '验收岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, QY_FLAG, LLBM, LLR, JYFW, DWBH) values "
                         "('G1', '甲供货商', 'JGHS', 1, 'T', '', '', '', 'S-1'), "
                         "('G2', '乙供货商', 'YGHS', 1, 'T', '', '', '', 'S-2')");
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, GG, PZWH, gtin, SKBM, QY_FLAG, JJ, GZJ, RT, SY_FLAG, LB, MJSL, "
                         "YXQX, CB_FLAG, PFJ, LSJ, HYJ, JYFL, PWXQ) values "
                         "('Y1', '阿莫西林', '690001', 'AMXL', '0.25g', 'H1', '8123456', 'SK1', 'T', 10, 0, 0, 'F', '01', "
                         "10, 360, 'A', 12, 15, 14, '', ''), "
                         "('Y2', '阿司匹林', '690002', 'ASPL', '', 'H2', '', 'SK2', 'T', 10, 8, 13, 'F', '01', 0, 0, 'M', "
                         "9, 11, 10, '', ''), "
                         "('Y3', '棉签', '690003', 'MQ', '', 'H3', '', '', 'T', 2, 0, 0, 'F', '01', 0, 0, 'N', 0, 0, 0, "
                         "'', '')");
        db::exec(conn(), "insert into DHD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, SH, YY) values ('O1', '2024-05-01 09:00:00', "
                         "'G1', '甲供货商', 'PD1', '采购部', 'T', 'F')");
        db::exec(conn(), "insert into DHD_MX (ID, XH, NB, YPBM, YPTM, YPMC, JLDW, MJSL, YXQX, SL, YDSL, WDSL, YJ, ZK, DJ, "
                         "DJ_HS, JE, RT, SE, HJ, CB, PFJ, LSJ, HYJ) values "
                         "('O1', 101, 1, 'Y1', '690001', '阿莫西林', '盒', 10, 360, 4, 1, 3, 10, 100, 10, 11.3, 40, 13, "
                         "5.2, 45.2, 'A', 1, 2, 3), "
                         "('O1', 102, 2, 'Y2', '690002', '阿司匹林', '盒', 0, 0, 2, 2, 0, 5, 100, 5, 5, 10, 0, 0, 10, 'M', "
                         "4, 5, 6)");
        for (const char* id : {"R1", "R2", "R3"}) {
            db::exec(conn(), "insert into SHD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, SH, YY) values (:id, '2024-05-03 00:00:00', "
                             "'G2', '乙供货商', 'PD1', '采购部', 'T', 'F')",
                     {{"id", QString::fromLatin1(id)}});
            db::exec(conn(), "insert into SHD_MX (ID, XH, NB, YPBM, YPMC, MJSL, YXQX, SCPH, SCRQ, YXQZ, SL, YJ, ZK, DJ, "
                             "DJ_HS, JE, RT, SE, HJ, CB, PFJ, LSJ, HYJ) values (:id, 201, 1, 'Y1', '阿莫西林', 10, 360, "
                             "'B7', '2024-01-01 00:00:00', '2025-12-31 00:00:00', 6, 9, 100, 9, 10.17, 54, 13, 7.02, "
                             "61.02, 'A', 7, 8, 9)",
                     {{"id", QString::fromLatin1(id)}});
        }
    }
    std::unique_ptr<TFormCG_YSD> window() { return std::make_unique<TFormCG_YSD>(nullptr, *dm, false); }
    void open(TFormCG_YSD& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    RowSet& lines(TFormCG_YSD& w) { return w.document().lines(); }
    QString line(TFormCG_YSD& w, int row, std::initializer_list<const char*> fields)
    {
        QStringList values;
        for (const char* f : fields) {
            const QVariant v = lines(w).value(row, f);
            values << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString().trimmed());
        }
        return values.join('/');
    }
    void type(TFormCG_YSD& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        model->setData(model->index(row, lines(w).columnIndex(field)), text, Qt::EditRole);
    }
    QVariant stored(const char* sql, const QString& id) { return db::scalar(conn(), sql, {{"id", id}}); }
};

// The heading and text of the next text dialog into 'shown'; the dialog closed.
void readNextTextDialog(QString& shown)
{
    testkit::onNextModal([&shown](QWidget* d) {
        for (QWidget* child : d->findChildren<QWidget*>())
            if (auto* edit = qobject_cast<QTextEdit*>(child))
                shown += edit->toPlainText();
            else if (auto* label = qobject_cast<QLabel*>(child))
                shown += label->text();
        static_cast<QDialog*>(d)->accept();
    });
}

// The import dialog's stand-in: the sheet's rows appended to the rows behind the grid.
struct SheetImport {
    testkit::PickerScript dialog{"TFormImportData"};
    QList<QVariantMap> sheet;
    SheetImport()
    {
        dialog.act = [this](Pickers::Request& r) {
            auto* grid = qobject_cast<DataGrid*>(r.args.value("Grid").value<QObject*>());
            ASSERT_NE(grid, nullptr);
            RowSet& rows = grid->model()->rowSet();
            for (const QVariantMap& values : sheet) {
                const int row = rows.Append();
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    rows.setValue(row, it.key(), it.value());
            }
            grid->model()->refresh();
        };
    }
};

// A registered stand-in of a dialog the window opens by class name: the arguments it was made
// with, and the script run while it is shown.
struct RegisteredDialog {
    QString name;
    QStringList args;
    int shown = 0;
    std::function<void(QDialog&)> act;
    explicit RegisteredDialog(QString className) : name(std::move(className))
    {
        WindowRegistry::Register(name, [this](QWidget* owner, const QStringList& a) -> QWidget* {
            args = a;
            auto* d = new QDialog(owner);
            // Each run scripts the dialog as it is shown.
            testkit::onNextModal([this](QWidget* w) {
                ++shown;
                auto& dialog = static_cast<QDialog&>(*w);
                if (act)
                    act(dialog);
                else
                    dialog.accept();
            });
            return d;
        });
    }
    ~RegisteredDialog() { WindowRegistry::Unregister(name); }
};

}  // namespace

// An order copied into an acceptance that has a line already: the copy follows it, the empty
// current line is taken first; every copied line counts all it received as qualified, arrived on
// the order's date, without batch, its tax rate as the line had it; the order's supplier comes
// without checks. The order is claimed only by the save that stores the copy, and cannot come
// twice before it.
TEST_P(AcceptanceSourcesFormTest, AnOrderAppendsAfterTheLinesAndTheSaveClaimsIt)
{
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "O1"}, {"CopyMark", true}};
    auto w = window();
    EXPECT_TRUE(w->PopupMenu1_DHD->isEnabled());
    EXPECT_TRUE(w->PopupMenu1_SHD->isEnabled());
    EXPECT_TRUE(w->tbImport->isEnabled());
    open(*w, "N1");
    w->document().setHeaderValue("DWBM", "G2");
    ASSERT_TRUE(w->AddMedicineLine("Y3", TFormCG_YSD::PickedCode));
    w->navInsertClick();
    ASSERT_EQ(lines(*w).count(), 2);
    w->setCurrentLine(1);
    lines(*w).setValue(1, "RT", 6);

    w->PopupMenu1_DHD->trigger();
    const RefPickRequest asked = picker.args.value("Request").value<RefPickRequest>();
    EXPECT_EQ(asked.source, RefSource::DHD);
    EXPECT_EQ(asked.mode, RefPickMode::Unreferenced);
    EXPECT_EQ(asked.partnerCode, "G2");
    EXPECT_EQ(asked.deptCode, "PD1");
    EXPECT_TRUE(w->LinesFromSource);
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), "G1");
    EXPECT_EQ(w->Edit_DWBM->text(), "G1");
    ASSERT_EQ(lines(*w).count(), 3) << "the empty line taken first";
    EXPECT_EQ(line(*w, 0, {"YPBM"}), "Y3");
    EXPECT_EQ(line(*w, 1, {"YPBM", "SL", "HGSL", "JS", "SS", "DJ", "DJ_HS", "JE", "HJ", "PFJ", "LSJ", "HYJ", "SCPH", "RT"}),
              "Y1/4/4/0/4/10/11.3/40/45.2/1/2/3//6");
    EXPECT_EQ(lines(*w).value(1, "DHRQ").toDate(), QDate(2024, 5, 1));
    EXPECT_EQ(line(*w, 2, {"YPBM", "SL", "HGSL", "JE"}), "Y2/2/2/10");
    EXPECT_TRUE(lines(*w).value(2, "RT").isNull()) << "an appended line has no rate of its own";
    for (int r = 1; r < 3; ++r) {
        EXPECT_EQ(line(*w, r, {"YSJL", "CY_SMS"}), "合格/有") << r;
        EXPECT_TRUE(w->document().calcEnabled);
    }
    EXPECT_EQ(w->document().headerValue("ZJE").toDouble(), 40 + 10 + 2);
    EXPECT_EQ(stored("select YY from DHD_ZB where ID=:id", "O1").toString(), "F") << "nothing claimed before the save";

    // The picker still offers the unclaimed order; choosing it again is refused, nothing doubled.
    prompter.clear();
    w->PopupMenu1_DHD->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"该单据已经参考过！"});
    ASSERT_EQ(lines(*w).count(), 3);
    EXPECT_EQ(line(*w, 1, {"SL", "HGSL"}), "4/4");
    EXPECT_EQ(w->document().headerValue("ZJE").toDouble(), 40 + 10 + 2);
    prompter.clear();

    // Y1 keeps its batch and expiry: the save stores all three and claims the order.
    lines(*w).setValue(1, "SCPH", "B1");
    lines(*w).setValue(1, "YXQZ", QDateTime(QDate(2026, 1, 1), QTime()));
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(stored("select YY from DHD_ZB where ID=:id", "O1").toString(), "T");
    EXPECT_EQ(stored("select count(*) from YSD_MX where ID=:id", "N1").toInt(), 3);
    EXPECT_EQ(stored("select HGSL from YSD_MX where ID=:id and YPBM='Y2'", "N1").toDouble(), 2);

    // Nothing chosen: nothing happens.
    picker.result.clear();
    open(*w, "N2");
    w->PopupMenu1_DHD->trigger();
    EXPECT_FALSE(w->LinesFromSource);
    EXPECT_EQ(lines(*w).count(), 1);

    // Without a department the four references ask for it first; the picker stays shut.
    const int runs = picker.runs;
    w->document().setHeaderValue("BMBM", QVariant());
    for (QAction* a : {w->PopupMenu1_DHD, w->PopupMenu1_SHD}) {
        prompter.clear();
        a->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"请先填写[部门]！"});
    }
    EXPECT_EQ(picker.runs, runs);
}

// A receipt brings batch, dates and tax rate; a copy abandoned marks nothing, and of two
// acceptances that copied the same receipt only the first save goes through.
TEST_P(AcceptanceSourcesFormTest, AReceiptBringsItsBatchAndOnlyOneSaveClaimsIt)
{
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "R1"}, {"CopyMark", true}};
    auto w = window();
    open(*w, "N1");
    w->PopupMenu1_SHD->trigger();
    EXPECT_EQ(picker.args.value("Request").value<RefPickRequest>().source, RefSource::SHD);
    ASSERT_EQ(lines(*w).count(), 1);
    EXPECT_EQ(line(*w, 0, {"YPBM", "SCPH", "SL", "HGSL", "RT", "DJ", "JE", "PFJ"}), "Y1/B7/6/6/13/9/54/7");
    EXPECT_EQ(lines(*w).value(0, "YXQZ").toDate(), QDate(2025, 12, 31));
    EXPECT_EQ(lines(*w).value(0, "SCRQ").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(lines(*w).value(0, "DHRQ").toDate(), QDate(2024, 5, 3));
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), "G2");

    // Abandoned: another number, the draft left unsaved.
    open(*w, "N2");
    EXPECT_EQ(stored("select YY from SHD_ZB where ID=:id", "R1").toString(), "F");

    // Two windows copy R2; the second save finds it taken and writes nothing.
    picker.result = {{"ID", "R2"}, {"CopyMark", true}};
    auto other = window();
    open(*w, "A1");
    open(*other, "A2");
    w->PopupMenu1_SHD->trigger();
    other->PopupMenu1_SHD->trigger();
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    prompter.clear();
    other->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存失败！原因：单据已被其他用户修改或删除。"});
    EXPECT_EQ(stored("select count(*) from YSD_ZB where ID=:id", "A2").toInt(), 0);
    EXPECT_EQ(stored("select count(*) from YSD_MX where ID=:id", "A2").toInt(), 0);
    EXPECT_EQ(other->document().lines().count(), 1) << "the copy stays on screen";
}

// Under GspCheck only a copy of an order or a receipt opens hand entry; an Excel import or an
// upstream bill does not, and another number closes it again.
TEST_P(AcceptanceSourcesFormTest, OnlyAnOrderOrAReceiptLiftsTheGspRule)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    dm->IniDefault->WriteString("SK", "ServerAddr", "sk.test");
    peer.answer("/webService/GetAll", {200, R"([{"spid":"SK2","shl":"1","dj":"2"}])"});
    peer.answerJson("/api/DrugTrace/GetUpoutDetail",
                    R"({"code":200,"data":[{"approvalNo":"H2","prodName":"阿司匹林","leastPkgAmount":1,)"
                    R"("codeInfoListDtoList":[]}]})");
    testkit::PickerScript references("TFormCX_CKDJ");
    testkit::PickerScript wholesaler("TFormCX_SK_CKD");
    wholesaler.result = {{"ID", "CK1"}};
    testkit::PickerScript trace("TFormCX_UperBill");
    trace.result = {{"BillNo", "U1"}, {"FromUserId", "S-9"}};
    SheetImport import;
    import.sheet = {{{"YPBM", "Y2"}, {"SL", 1}}};
    auto w = window();
    ASSERT_TRUE(w->PopupMenu1_SK_CKD->isEnabled());
    ASSERT_TRUE(w->PopupMenu1_UP_CKD->isEnabled());
    const struct {
        const char* source;
        std::function<void()> fill;
        bool lifted;
    } cases[] = {
        {"no copy", [] {}, false},
        {"order", [&] { references.result = {{"ID", "O1"}}; w->PopupMenu1_DHD->trigger(); }, true},
        {"receipt", [&] { references.result = {{"ID", "R1"}}; w->PopupMenu1_SHD->trigger(); }, true},
        {"Excel", [&] { w->tbImport->trigger(); }, false},
        {"wholesaler bill", [&] { w->PopupMenu1_SK_CKD->trigger(); }, false},
        {"trace bill", [&] { w->PopupMenu1_UP_CKD->trigger(); }, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        dm->Settings.GspCheck = false;
        open(*w, "G" + QString::number(++n));
        dm->Settings.GspCheck = true;
        c.fill();
        const int before = lines(*w).count();
        ASSERT_GE(before, 1);
        prompter.clear();
        EXPECT_EQ(w->AddMedicineLine("Y3", TFormCG_YSD::ScannedCode), c.lifted);
        EXPECT_EQ(prompter.texts(), c.lifted ? QStringList() : QStringList{kGspRefusal});
        EXPECT_EQ(w->LinesFromSource, c.lifted);
    }
    // After a copy, another number: refused again.
    open(*w, "G99");
    prompter.clear();
    EXPECT_FALSE(w->AddMedicineLine("Y3", TFormCG_YSD::ScannedCode));
    EXPECT_EQ(prompter.texts(), QStringList{kGspRefusal});
}

// The trace platform's bill: the second element's medicine is missing, so the third adds no line
// although found, and only the second is listed; an element without codes is matched by its
// approval number alone, and a code whose prefix holds "_" matches only itself. Each line
// arrives on the acceptance's date, its quantity split and qualified, priced at the tracking
// price (else JJ) with the medicine's rate (else the default). An unknown sender keeps the
// supplier; trace codes are not kept.
TEST_P(AcceptanceSourcesFormTest, ATraceBillStopsAtItsFirstMissingMedicineAndListsIt)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    testkit::PickerScript picker("TFormCX_UperBill");
    picker.result = {{"BillNo", "U1"}, {"FromUserId", "S-9"}};
    auto w = window();
    open(*w, "N1");
    w->document().setHeaderValue("DWBM", "G1");
    peer.answerJson("/api/DrugTrace/GetUpoutDetail",
                    R"({"code":200,"data":[)"
                    R"({"approvalNo":"H1","prodName":"阿莫西林","produceBatchNo":"T1","produceDate":"2024-01-01",)"
                    R"("validEndDate":"2026-06-30","leastPkgAmount":25,"codeInfoListDtoList":[{"code":"81234560000000000009"}]},)"
                    R"({"approvalNo":"H1","prodName":"仿冒品","codeInfoListDtoList":[{"code":"81_34560000000000001"}]},)"
                    R"({"approvalNo":"H2","prodName":"阿司匹林","leastPkgAmount":5,"codeInfoListDtoList":[]}]})");
    QString listed;
    readNextTextDialog(listed);
    w->PopupMenu1_UP_CKD->trigger();
    EXPECT_EQ(picker.args.value("SupplierId").toString(), "S-1");
    EXPECT_TRUE(peer.last().query.contains("from_user_id=S-9"));
    ASSERT_EQ(lines(*w).count(), 1);
    EXPECT_EQ(line(*w, 0, {"YPBM", "SCPH", "SL", "HGSL", "JS", "SS", "ZK", "RT", "DJ", "JE"}), "Y1/T1/25/25/2/5/100/13/10/250");
    EXPECT_EQ(lines(*w).value(0, "DHRQ").toDate(), QDate(2024, 5, 6));
    EXPECT_EQ(lines(*w).value(0, "YXQZ").toDate(), QDate(2026, 6, 30));
    EXPECT_TRUE(listed.contains("未在[药品资料]中找到以下追溯码对应的药品信息：")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("药品名称：仿冒品"));
    EXPECT_TRUE(listed.contains("批准文号：H1"));
    EXPECT_TRUE(listed.contains("追溯码前7位：81_3456"));
    EXPECT_FALSE(listed.contains("阿司匹林"));
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), "G1") << "an unknown sender";
    EXPECT_FALSE(w->LinesFromSource);

    // No codes: the approval number alone; the sender's partner becomes the supplier.
    picker.result = {{"BillNo", "U2"}, {"FromUserId", "S-2"}};
    peer.answerJson("/api/DrugTrace/GetUpoutDetail",
                    R"({"code":200,"data":[{"approvalNo":"H2","prodName":"阿司匹林","leastPkgAmount":5,)"
                    R"("codeInfoListDtoList":[]}]})");
    prompter.clear();
    w->PopupMenu1_UP_CKD->trigger();
    ASSERT_EQ(lines(*w).count(), 2);
    EXPECT_EQ(line(*w, 1, {"YPBM", "SL", "HGSL", "RT", "DJ", "JE"}), "Y2/5/5/13/8/40");
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), "G2");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();

    // The supplier's platform id cannot be read: told like any failed read, the picker stays
    // shut, the lines stay.
    db::exec(conn(), "drop table BM_WLDW");
    const int runs = picker.runs;
    prompter.clear();
    w->PopupMenu1_UP_CKD->trigger();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("读取参考单据失败！")) << prompter.last().text.toStdString();
    EXPECT_EQ(picker.runs, runs);
    EXPECT_EQ(lines(*w).count(), 2);
}

// The wholesaler's bill: lines matched by item code, qualified in full; an item matching no
// medicine is listed after the copy instead of vanishing. A service failing, and a bill whose
// second line cannot be read, leave the window usable: what came stays, the guard is on again.
TEST_P(AcceptanceSourcesFormTest, AWholesalerBillListsItsUnmatchedItemsAndAFailingPeerLeavesTheWindowUsable)
{
    testkit::FakeWebPeer peer;
    peer.route(QStringLiteral(".test"));
    dm->IniDefault->WriteString("SK", "ServerAddr", "sk.test");
    testkit::PickerScript picker("TFormCX_SK_CKD");
    picker.result = {{"ID", "CK1"}};
    auto w = window();
    open(*w, "N1");
    peer.answer("/webService/GetAll",
                {200, R"([{"spid":"SK1","pihao":"P7","baozhiqi":"2024-01-02","sxrq":"2026-01-01","shl":"4","dj":"9.5"},)"
                      R"({"spid":"SK9","shl":"1","dj":"1"}])"});
    QString listed;
    readNextTextDialog(listed);
    w->PopupMenu1_SK_CKD->trigger();
    EXPECT_EQ(picker.args.value("Dept").toString(), "PD1");
    ASSERT_EQ(lines(*w).count(), 1);
    EXPECT_EQ(line(*w, 0, {"YPBM", "SCPH", "SL", "HGSL", "ZK", "DJ", "JE", "PFJ"}), "Y1/P7/4/4/100/9.5/38/12");
    EXPECT_TRUE(listed.contains("未在[药品资料]中找到以下时空软件商品编码对应的药品信息：")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("药品编码：SK9"));

    // The service fails: told, nothing changes.
    peer.answer("/webService/GetAll", {500, "down"});
    prompter.clear();
    w->PopupMenu1_SK_CKD->trigger();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(lines(*w).count(), 1);

    // A date the line cannot take stops the copy after the first line of the bill.
    peer.answer("/webService/GetAll",
                {200, R"([{"spid":"SK2","shl":"2","dj":"3"},)"
                      R"({"spid":"SK1","pihao":"P8","baozhiqi":"kein Datum","sxrq":"2026-01-01","shl":"1","dj":"1"}])"});
    prompter.clear();
    w->PopupMenu1_SK_CKD->trigger();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("读取参考单据失败！")) << prompter.last().text.toStdString();
    EXPECT_TRUE(w->document().calcEnabled);
    EXPECT_TRUE(w->grid().view()->updatesEnabled());
    ASSERT_GE(lines(*w).count(), 2);
    EXPECT_EQ(line(*w, 1, {"YPBM", "SL", "HGSL", "JE"}), "Y2/2/2/6");
    // The window goes on: an edit recalculates.
    type(*w, 1, "SL", "3");
    EXPECT_EQ(line(*w, 1, {"SL", "HGSL", "JE"}), "3/3/9");
}

// An import completes each row with a code from its medicine: a row with only a code, one with
// packages only, one with its own price and amount; the rows get a new line's checks and count
// their quantity as qualified, while a line the import left alone keeps its lowered HGSL. A
// sheet of no rows changes nothing.
TEST_P(AcceptanceSourcesFormTest, AnImportCompletesItsRowsAndCountsThemQualified)
{
    SheetImport import;
    auto w = window();
    open(*w, "N1");
    ASSERT_TRUE(w->AddMedicineLine("Y3", TFormCG_YSD::PickedCode));
    lines(*w).setValue(0, "SL", 5);
    lines(*w).setValue(0, "HGSL", 3);
    w->tbImport->trigger();
    EXPECT_EQ(import.dialog.args.value("Key").toString(), "YSD");
    EXPECT_EQ(lines(*w).count(), 1);
    EXPECT_TRUE(w->document().calcEnabled);

    import.sheet = {{{"YPBM", "Y1"}, {"SL", 12}},
                    {{"YPBM", "Y1"}, {"SL", 0}, {"JS", 2}, {"SS", 3}},
                    {{"YPBM", "Y2"}, {"YPMC", "表里的名称"}, {"SL", 2}, {"DJ", 7}, {"JE", 14}, {"SE", 1}}};
    w->tbImport->trigger();
    ASSERT_EQ(lines(*w).count(), 4);
    EXPECT_EQ(line(*w, 0, {"SL", "HGSL"}), "5/3");
    EXPECT_EQ(line(*w, 1, {"YPMC", "YXQX", "MJSL", "CB", "SL", "HGSL", "JS", "SS", "ZK", "RT", "DJ", "JE"}),
              "阿莫西林/360/10/A/12/12/1/2/100/13/10/120");
    EXPECT_EQ(line(*w, 2, {"SL", "HGSL", "DJ", "JE"}), "23/23/10/230");
    EXPECT_EQ(line(*w, 3, {"YPMC", "SL", "HGSL", "DJ", "JE", "SE", "HJ"}), "表里的名称/2/2/7/14/1/15");
    for (int r = 1; r < 4; ++r)
        EXPECT_EQ(line(*w, r, {"ID", "CY_WG", "CY_HGZ", "YSJL"}), "N1/合格/有/合格") << r;
    EXPECT_FALSE(w->LinesFromSource);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

// Pictures per line by its key: two lines of one medicine keep their own; only changed pictures
// count, stored by the save; deleting the second of three removes only its row; acceptance B
// after A shows B's; an approved acceptance shows them for viewing only; pictures changed alone
// make the closing ask.
TEST_P(AcceptanceSourcesFormTest, EachLineKeepsItsOwnPicturesStoredWithTheAcceptance)
{
    RegisteredDialog pictures("TFormGSP_CheckPic");
    QVariantList handed;
    QVariantList next;
    pictures.act = [&](QDialog& d) {
        handed = d.property("Pictures").toList();
        if (!next.isEmpty())
            d.setProperty("Pictures", next);
        d.accept();
    };
    const auto slots = [](std::initializer_list<std::pair<int, const char*>> set) {
        QVariantList l;
        for (int i = 0; i < 10; ++i)
            l << QVariant(QByteArray());
        for (auto [slot, bytes] : set)
            l[slot] = QByteArray(bytes);
        return l;
    };
    auto w = window();
    open(*w, "N1");
    for (const char* code : {"Y1", "Y1", "Y2"}) {
        if (!line(*w, 0, {"YPBM"}).isEmpty())
            w->setCurrentLine(lines(*w).count() - 1);
        ASSERT_TRUE(w->AddMedicineLine(code, TFormCG_YSD::ScannedCode));
        lines(*w).setValue(lines(*w).count() - 1, "SCPH", "B1");
        lines(*w).setValue(lines(*w).count() - 1, "YXQZ", QDateTime(QDate(2026, 1, 1), QTime()));
    }
    ASSERT_EQ(lines(*w).count(), 3);
    const char* const pics[] = {"first", "second", "third"};
    for (int r = 0; r < 3; ++r) {
        w->setCurrentLine(r);
        next = slots({{0, pics[r]}, {9, "back"}});
        ASSERT_TRUE(w->btPicture->isEnabled());
        w->btPicture->click();
        EXPECT_EQ(pictures.args, QStringList{"F"});
    }
    // Looked at only: nothing more pending.
    next.clear();
    w->setCurrentLine(1);
    w->btPicture->click();
    ASSERT_EQ(handed.size(), 10);
    EXPECT_EQ(handed[0].toByteArray(), QByteArray("second")) << "its own, not the other Y1 line's";
    EXPECT_EQ(w->document().side(0).count(), 3);
    prompter.clear();
    w->tbSaveClick();
    ASSERT_EQ(prompter.texts(), QStringList{"保存成功！"});
    const auto storedPictures = [this](const QString& id) {
        QStringList out;
        db::Query q(conn(), "select P.PIC0, P.PIC9 from YSD_TP P inner join YSD_MX M on M.ID=P.ID and M.XH=P.SN "
                            "where P.ID=:id order by M.NB");
        q.bind("id", id).exec();
        while (q.next())
            out << QString::fromUtf8(q.value(0).toByteArray()) + "+" + QString::fromUtf8(q.value(1).toByteArray());
        return out;
    };
    EXPECT_EQ(storedPictures("N1"), QStringList({"first+back", "second+back", "third+back"}));

    // The second line goes, its pictures with it, at the save.
    w->setCurrentLine(1);
    w->navDeleteClick();
    EXPECT_EQ(stored("select count(*) from YSD_TP where ID=:id", "N1").toInt(), 3) << "not before the save";
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(storedPictures("N1"), QStringList({"first+back", "third+back"}));
    EXPECT_EQ(stored("select count(*) from YSD_TP where ID=:id", "N1").toInt(), 2);

    // Changed pictures alone: the closing asks, and No keeps the window and its pictures.
    w->setCurrentLine(0);
    next = slots({{0, "retaken"}});
    w->btPicture->click();
    prompter.clear();
    prompter.answerNo();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要退出吗？"});
    EXPECT_EQ(w->document().side(0).value(
                  purchasing::LinePicturesRow(w->document().side(0), lines(*w).value(0, "XH").toInt()), "PIC0").toByteArray(), QByteArray("retaken"));
    prompter.clear();
    w->tbSaveClick();

    // Acceptance B after A shows B's pictures.
    db::exec(conn(), "insert into YSD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, ZDR, SH) values ('B1', "
                     "'2024-05-06 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'E0', '张三', '张三', 'T')");
    db::exec(conn(), "insert into YSD_MX (ID, XH, NB, YPBM, YPMC, CB, YXQX, SL, HGSL) values ('B1', 7, 1, 'Y2', "
                     "'阿司匹林', 'M', 0, 5, 5)");
    db::exec(conn(), "insert into YSD_TP (ID, SN, PIC2) values ('B1', 7, :p)", {{"p", QByteArray("b-page")}});
    open(*w, "B1");
    // Approved: viewed only, whatever the dialog does; no signature.
    next = slots({{0, "changed"}});
    w->btPicture->click();
    EXPECT_EQ(pictures.args, QStringList{"T"});
    EXPECT_EQ(handed[2].toByteArray(), QByteArray("b-page"));
    EXPECT_TRUE(handed[0].toByteArray().isEmpty()) << "none of N1's";
    ASSERT_EQ(w->document().side(0).count(), 1);
    EXPECT_TRUE(w->document().side(0).value(0, "PIC0").isNull());
    EXPECT_FALSE(w->document().side(0).HasPendingUpdates());
    EXPECT_FALSE(w->btSign->isEnabled());
    EXPECT_TRUE(w->btPicture->isEnabled());
}

// The second acceptor signs the current line with his password: the stock department's
// acceptors are offered, his name goes into YSR2 (read-only in the panel) and the save stores
// it; a cancelled or refused signature leaves the signer as it was.
TEST_P(AcceptanceSourcesFormTest, TheSecondSignatureIsTheSignersNameAndACancelKeepsIt)
{
    RegisteredDialog sign("TFormSign");
    auto w = window();
    open(*w, "N1");
    ASSERT_TRUE(w->AddMedicineLine("Y2", TFormCG_YSD::ScannedCode));
    ASSERT_TRUE(w->btSign->isEnabled());
    sign.act = [](QDialog& d) {
        d.setProperty("SignerCode", "E0");
        d.setProperty("SignerName", QStringLiteral("张三"));
        d.accept();
    };
    w->btSign->click();
    EXPECT_EQ(sign.args, (QStringList{"PD1", QStringLiteral("验收岗")}));
    EXPECT_EQ(line(*w, 0, {"YSR2"}), "张三") << "the header's acceptor may sign too";
    auto* box = qobject_cast<QLineEdit*>(w->checkBoxes.value("YSR2"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "张三");
    EXPECT_TRUE(box->isReadOnly());

    // Cancelled, or given up after a refused password: unchanged.
    sign.act = [](QDialog& d) {
        d.setProperty("SignerName", QStringLiteral("李四"));
        d.reject();
    };
    w->btSign->click();
    EXPECT_EQ(sign.shown, 2);
    EXPECT_EQ(line(*w, 0, {"YSR2"}), "张三");

    prompter.clear();
    w->tbSaveClick();
    ASSERT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(stored("select YSR2 from YSD_MX where ID=:id", "N1").toString(), "张三");
}

// The rejection report's button and the trace bill's entry are there in every state: without
// their window the user is told which one is missing; with the report registered the button
// opens a new report, modal.
TEST_P(AcceptanceSourcesFormTest, TheRejectionReportOpensANewReport)
{
    auto w = window();
    EXPECT_TRUE(w->btJSBGD->isEnabled()) << "no document";
    EXPECT_TRUE(w->PopupMenu1_UP_CKD->isEnabled());
    open(*w, "N1");
    prompter.clear();
    w->btJSBGD->click();
    EXPECT_EQ(prompter.texts(), QStringList{"[药品拒收报告单]窗口尚未提供！"});
    prompter.clear();
    w->PopupMenu1_UP_CKD->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"[码上放心上游企业出库单]窗口尚未提供！"});

    RegisteredDialog report("TFormGSP_YPJSBGD_Add");
    prompter.clear();
    ASSERT_TRUE(w->btJSBGD->isEnabled());
    w->btJSBGD->click();
    EXPECT_EQ(report.shown, 1);
    EXPECT_TRUE(report.args.isEmpty());
    EXPECT_EQ(prompter.count(), 0);
}

INSTANTIATE_BOTH_KINDS(AcceptanceSourcesFormTest);
