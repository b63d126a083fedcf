// The catalogue-matching window and its reads and writes on an account set of each kind: the
// bulk match and update agree on both kinds, a match that cannot be written is told and revokes
// nothing, the import skips codes already held, the cloud exchange goes page by page and stops
// when asked, and the vendor actions follow the configured vendor.
#include "NationCatalogue.h"
#include "NationFixture.h"
#include "YB_Nation.h"
#include "YB_YPXXForm.h"

#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SearchIndex.h"
#include "session/InsuranceModules.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace nationtest;

namespace {

QString field(const QString& query, const char* key)
{
    return QUrlQuery(query).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

// A module under a vendor's name that records the catalogue calls it gets.
class RecordingCatalogueModule : public InsuranceModule {
public:
    explicit RecordingCatalogueModule(QStringList& calls) : calls_(calls) {}
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
    bool OffersCatalogueExchange() const override { return true; }
    void UploadCatalogueMatches(QWidget*, const QString& drugCode) override { calls_ << "upload:" + drugCode; }
    void RevokeCatalogueMatch(QWidget*, const QString& drugCode, const QString& code) override
    {
        calls_ << "revoke:" + drugCode + ":" + code;
    }
    void DownloadCatalogue(QWidget*) override { calls_ << "download"; }
    void DownloadMatchApprovals(QWidget*) override { calls_ << "approvals"; }

private:
    QStringList& calls_;
};

// Medicines of two categories and a small catalogue; the cloud on .line1.test.
class CatalogueTest : public NationOnBothKinds {
protected:
    void prepare() override
    {
        NationOnBothKinds::prepare();
        dm->LoginName = QStringLiteral("zhangsan");
        dm->IniDefault->WriteString("Install", "CloudScheme", "http://");
        dm->IniDefault->WriteString("Install", "CloudDomain1", ".line1.test");
        db::Connection& c = dm->MainConnection;
        db::exec(c, "insert into BM_YPLB (BM, MC, FL, QY_FLAG) values ('01', '西药', '*', 'T'), ('02', '中药', '*', 'T')");
        db::exec(c, "insert into BM_YP (BM, MC, JP, LB, QY_FLAG, PZWH, BZGG, SCCJ, YBBM, JXMC, BJ) values "
                    "('A1', '阿莫西林胶囊', 'AMXLJN', '01', 'T', 'H1', '24', '联邦', null, '胶囊剂', ''), "
                    "('A2', '阿司匹林', 'ASPL', '01', 'T', 'H2', '100', '拜耳', 'OLD', '片剂', ''), "
                    "('A3', '布洛芬', 'BLF', '01', 'T', 'H1', '12', '中美', '', '片剂', '*'), "
                    "('B1', '板蓝根', 'BLG', '02', 'T', 'Z1', '20', '白云山', '', '颗粒剂', ''), "
                    "('B2', '停用药', 'TYY', '02', 'F', 'Z1', '20', '白云山', '', '', '')");
        db::exec(c, "insert into YB_YPXX (ID, YbCode, YbName, YbForm, YbPackage, YbFactory, YbUnit, YbApproval, "
                    "JYBLBJ, DLMC, is_upload) values "
                    "('2', 'C2', '阿莫西林胶囊乙', '胶囊剂', '24', '联邦制药', '盒', 'H1', '甲', '抗生素', 0), "
                    "('1', 'C1', '阿莫西林胶囊', '胶囊剂', '24', '联邦制药', '盒', 'H1', '甲', '抗生素', 0), "
                    "('3', 'C3', '布洛芬片', '片剂', '12', '中美史克', '盒', 'H1', '乙', '解热镇痛', 0), "
                    "('4', 'C4', '板蓝根颗粒', '颗粒剂', '20', '白云山', '袋', 'Z1', '丙', '中成药', 0)");
        db::exec(c, "insert into BM_JX (BM, MC) values ('J1', '胶囊剂'), ('J2', '片剂')");
    }
    void TearDown() override
    {
        InsuranceModules::Unregister(insurance::kNational);
        for (const char* v : {"东软(兵团)", "东软(赤峰)"})
            InsuranceModules::Unregister(QString::fromUtf8(v));
        NationOnBothKinds::TearDown();
    }
    QString stored(const char* bm, const char* column = "YBBM")
    {
        return db::scalar(dm->MainConnection, QStringLiteral("select %1 from BM_YP where BM=:bm").arg(QLatin1String(column)),
                          {{"bm", QString::fromLatin1(bm)}})
            .toString();
    }
    // The configured vendor, its module started (a recording one, or the national facade).
    void useVendor(const QString& vendor)
    {
        dm->Settings.InsuranceVendor = vendor;
        if (vendor == insurance::kNational) {
            province = std::make_shared<RecordingProvince>();
            InsuranceModules::Register(vendor, [this] { return std::make_unique<TYB_Nation>(*dm, province); });
        } else {
            InsuranceModules::Register(vendor, [this] { return std::make_unique<RecordingCatalogueModule>(calls); });
        }
        dm->StartInsuranceModule();
        if (TYB_Nation* n = NationInsurance(*dm))
            n->Service().Api->SignNo = QStringLiteral("S1");
    }
    std::unique_ptr<TFormYB_YPXX> window()
    {
        auto w = std::make_unique<TFormYB_YPXX>(nullptr, *dm);
        w->PauseMs = 0;
        return w;
    }
    static void chooseCategory(TFormYB_YPXX& w, int child)
    {
        QTreeWidgetItem* root = w.tv_lb->topLevelItem(0);
        w.tv_lb->setCurrentItem(child < 0 ? root : root->child(child));
    }
    static QStringList codes(const RowSet& rows, const char* column = "BM")
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, column).toString();
        return out;
    }
    static void waitForRun(TFormYB_YPXX& w)
    {
        for (int i = 0; i < 2000 && w.CloudRunning(); ++i)
            QTest::qWait(5);
    }
    std::shared_ptr<RecordingProvince> province;
    QStringList calls;
};

// The lists: a category's enabled medicines (the hidden one only with the right), the states,
// the in-memory filter; the catalogue's three filters with "%" and "_" as themselves.
TEST_P(CatalogueTest, ListsFollowCategoryStateAndFilters)
{
    auto w = window();
    EXPECT_EQ(w->medicines().count(), 0) << "empty until a category is chosen";
    EXPECT_EQ(w->catalogue().count(), 4);
    chooseCategory(*w, -1);
    EXPECT_EQ(codes(w->medicines()), (QStringList{"A1", "A2", "B1"})) << "A3 is hidden, B2 disabled";
    EXPECT_EQ(w->Edit_Count->text(), "3");
    chooseCategory(*w, 0);
    EXPECT_EQ(codes(w->medicines()), (QStringList{"A1", "A2"}));
    w->rbUnmatched->setChecked(true);
    EXPECT_EQ(codes(w->medicines()), (QStringList{"A1"})) << "a null code is unmatched";
    w->rbMatched->setChecked(true);
    EXPECT_EQ(codes(w->medicines()), (QStringList{"A2"}));
    w->rbAll->setChecked(true);
    w->Edit_FilterContent1->setText("aspl");
    EXPECT_EQ(codes(w->medicines()), (QStringList{"A2"})) << "initials contain the text";
    w->Edit_FilterContent1->setText("A1");
    EXPECT_EQ(codes(w->medicines()), (QStringList{"A1"}));
    w->Edit_FilterContent1->clear();

    w->Edit_Name->setText(QStringLiteral("阿莫西林"));
    EXPECT_EQ(w->catalogue().count(), 2);
    w->Edit_Factory->setText(QStringLiteral("中美"));
    EXPECT_EQ(w->catalogue().count(), 0);
    w->Edit_Name->clear();
    w->Edit_Factory->clear();
    w->Edit_Approval->setText("%");
    EXPECT_EQ(w->catalogue().count(), 0) << "a typed % is no wildcard";

    // The automatic filter copies the medicine's texts; its click empties name and maker only.
    w->CheckBox2->click();
    w->DBGridYD->view()->setCurrentIndex(w->DBGridYD->model()->index(1, 0));
    EXPECT_EQ(w->Edit_Name->text(), QStringLiteral("阿司匹林"));
    EXPECT_EQ(w->Edit_Approval->text(), "H2");
    w->CheckBox2->click();
    EXPECT_TRUE(w->Edit_Name->text().isEmpty());
    EXPECT_TRUE(w->Edit_Factory->text().isEmpty());
    EXPECT_EQ(w->Edit_Approval->text(), "H2");
}

// The catalogue filter on a set with its search index: texts of three characters and more find
// the same entries as the plain condition, also after entries are added, renamed and removed (the
// index kept current), and a typed quote or "%" is a character like any other.
TEST_P(CatalogueTest, CatalogueFilterFindsTheSameEntriesThroughTheSearchIndex)
{
    db::Connection& c = dm->MainConnection;
    ASSERT_TRUE(c.dialect().hasSearchTable(QStringLiteral("SEARCH_YB_YPXX"))) << "the set is made with the index";
    EXPECT_FALSE(db::SearchNarrowing(c.dialect(), db::Name("YB_YPXX"), {db::Name("YbName")}, {}, "p", QStringLiteral("西林胶"))
                     .sql.isEmpty())
        << "three characters are narrowed by the index";
    const auto found = [&](const QString& name, const QString& factory, const QString& approval) {
        RowSet rows(c);
        nation::OpenCatalogueEntries(rows, name, factory, approval);
        QStringList out = codes(rows, "YbCode");
        out.sort();
        return out;
    };
    struct Case {
        const char* name;
        const char* factory;
        const char* approval;
        QStringList codes;
    };
    const auto check = [&](const QList<Case>& cases, const char* when) {
        for (const Case& k : cases)
            EXPECT_EQ(found(QString::fromUtf8(k.name), QString::fromUtf8(k.factory), QString::fromUtf8(k.approval)), k.codes)
                << when << ": " << k.name << "|" << k.factory << "|" << k.approval;
    };
    check({{"西林胶", "", "", {"C1", "C2"}},
           {"阿莫西林胶囊乙", "", "", {"C2"}},
           {"", "联邦制药", "", {"C1", "C2"}},
           {"胶囊", "史克", "", {}},
           {"布洛芬", "中美史克", "H1", {"C3"}},
           {"西林\"胶", "", "", {}},
           {"西林%", "", "", {}}},
          "as made");
    db::exec(c, "insert into YB_YPXX (ID, YbCode, YbName, YbFactory, YbApproval, is_upload) values "
                "('5', 'C5', '阿莫西林\"胶%', '联邦制药', 'H5', 0)");
    db::exec(c, "update YB_YPXX set YbName='头孢克肟' where YbCode='C1'");
    db::exec(c, "delete from YB_YPXX where YbCode='C3'");
    check({{"西林胶", "", "", {"C2"}},
           {"头孢克肟", "", "", {"C1"}},
           {"西林\"胶", "", "", {"C5"}},
           {"西林\"胶%", "联邦制药", "H5", {"C5"}},
           {"布洛芬", "", "", {}}},
          "after changes");
}

// Batch match: only unmatched medicines, by approval number and package; of the two fitting
// entries the lowest ID on both kinds. Batch update takes the entry's texts, then the form codes.
TEST_P(CatalogueTest, BatchMatchAndUpdateAgreeOnBothKinds)
{
    db::exec(dm->MainConnection, "update BM_YP set BJ='' where BM='A3'");
    auto w = window();
    prompter.answerYes();
    w->btnBatchMatchClick();
    EXPECT_EQ(stored("A1"), "C1") << "ID 1 before ID 2";
    EXPECT_EQ(stored("A2"), "OLD") << "a matched medicine keeps its code";
    EXPECT_EQ(stored("A3"), "C3");
    EXPECT_EQ(stored("B1"), "C4");
    EXPECT_EQ(stored("B2"), "C4") << "the match does not ask for the enabled flag";

    // A double click asks the same question; No changes nothing.
    db::exec(dm->MainConnection, "update BM_YP set YBBM=null where BM='A1'");
    prompter.answerNo();
    w->DBGridYB->view()->doubleClicked(w->DBGridYB->model()->index(0, 0));
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要根据批准文号和包装规格进行批量对码吗?"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(stored("A1"), "");

    db::exec(dm->MainConnection, "update BM_YP set YBBM='C1' where BM='A1'");
    prompter.clear();
    prompter.answerYes();
    prompter.answerYes();
    w->btnBatchUpdateClick();
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(stored("A1", "MC"), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(stored("A1", "SCCJ"), QStringLiteral("联邦制药"));
    EXPECT_EQ(stored("A1", "JLDW"), QStringLiteral("盒"));
    EXPECT_EQ(stored("A1", "GG"), "24");
    EXPECT_EQ(stored("A1", "JYBLBJ"), QStringLiteral("甲"));
    EXPECT_EQ(stored("A1", "JXBM"), "J1");
    EXPECT_EQ(stored("A3", "JXBM"), "J2");
    EXPECT_EQ(stored("A2", "MC"), QStringLiteral("阿司匹林")) << "its code is in no entry";

    // The second question comes whatever the first answer was.
    prompter.clear();
    prompter.answerNo();
    prompter.answerNo();
    w->btnBatchUpdateClick();
    EXPECT_EQ(prompter.count(), 2);
}

// A match by hand writes the code; the unmatch clears it and then revokes the old code on the
// platform. A statement that fails is told, leaves the list as it was and revokes nothing.
TEST_P(CatalogueTest, UnmatchRevokesOnlyAfterTheLocalChange)
{
    useVendor(insurance::kNational);
    auto w = window();
    chooseCategory(*w, 0);
    w->Edit_Name->setText(QStringLiteral("布洛芬"));
    ASSERT_EQ(w->catalogue().count(), 1);
    w->btnMatchClick();
    EXPECT_EQ(stored("A1"), "C3");
    EXPECT_EQ(w->medicines().value(0, "YBBM").toString(), "C3");
    EXPECT_EQ(prompter.count(), 0) << "no question, no message";

    prompter.answerYes();
    w->DisMatchClick();
    EXPECT_EQ(stored("A1"), "");
    EXPECT_TRUE(w->medicines().value(0, "YBBM").isNull());
    ASSERT_EQ(peer.requestsFor("3302").size(), 1);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("撤销成功"));

    // The table is gone: the failure is told, the list keeps the code, nothing goes out.
    db::exec(dm->MainConnection, "update BM_YP set YBBM='C1' where BM='A2'");
    w->ReloadMedicines();
    w->DBGridYD->view()->setCurrentIndex(w->DBGridYD->model()->index(1, 0));
    db::exec(dm->MainConnection, "alter table BM_YP rename to BM_YP_AWAY");
    peer.clear();
    prompter.clear();
    prompter.answerYes();
    w->DisMatchClick();
    db::exec(dm->MainConnection, "alter table BM_YP_AWAY rename to BM_YP");
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("取消对码失败"))) << prompter.texts().last().toStdString();
    EXPECT_EQ(w->medicines().value(1, "YBBM").toString(), "C1");
    EXPECT_TRUE(peer.requestsFor("3302").isEmpty());

    // 撤销目录对照 keeps the local match.
    prompter.answerYes();
    w->PopupMenu1_CancelCheckClick();
    EXPECT_EQ(peer.requestsFor("3302").size(), 1);
    EXPECT_EQ(stored("A2"), "C1");
}

// The import: codes already held (any case, this run included) are skipped; a row the table
// refuses ends the run with its reason, the rows before it stay.
TEST_P(CatalogueTest, ImportSkipsHeldCodesAndKeepsRowsBeforeAFailure)
{
    db::Connection& c = dm->MainConnection;
    if (database().kind() == db::Kind::SQLite)
        db::exec(c, "create trigger yb_bad before insert on YB_YPXX when new.YbCode='BAD' "
                    "begin select raise(abort, 'bad row'); end");
    else {
        db::exec(c, "create function yb_bad() returns trigger as $$ begin if new.ybcode = 'BAD' then "
                    "raise exception 'bad row'; end if; return new; end $$ language plpgsql");
        db::exec(c, "create trigger yb_bad before insert on yb_ypxx for each row execute function yb_bad()");
    }
    auto w = window();
    testkit::PickerScript import("TFormImportData");
    import.act = [](Pickers::Request& r) {
        auto* grid = qobject_cast<DataGrid*>(r.args.value("Grid").value<QObject*>());
        ASSERT_NE(grid, nullptr);
        RowSet& rows = grid->model()->rowSet();
        for (const char* code : {"c1", "N1", "n1", "N2", "BAD", "N3"}) {
            const int row = rows.Append();
            rows.setValue(row, "YbCode", code);
            rows.setValue(row, "YbName", QStringLiteral("名") + code);
            rows.setValue(row, "FBZQY", QStringLiteral("分包"));
        }
    };
    w->btnImportClick();
    EXPECT_EQ(import.args.value("Key").toString(), "FormYB_YPXX");
    db::Query q(c, "select YbCode, is_upload, FBZQY, ID from YB_YPXX where YbCode like 'N%' order by YbCode");
    q.exec();
    QStringList added;
    while (q.next()) {
        added << q.value(0).toString();
        EXPECT_EQ(q.value(1).toInt(), 0);
        EXPECT_TRUE(q.value(2).toString().isEmpty()) << "FBZQY is not copied";
        EXPECT_EQ(q.value(3).toString().size(), 20);
    }
    EXPECT_EQ(added, (QStringList{"N1", "N2"}));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().first().contains("bad row")) << prompter.texts().first().toStdString();
    EXPECT_EQ(w->importRows().count(), 0);

    prompter.clear();
    prompter.answerYes();
    w->btnClearClick();
    EXPECT_EQ(db::scalar(c, "select count(*) from YB_YPXX").toInt(), 0);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("清空成功！"));
    EXPECT_EQ(w->catalogue().count(), 0);
}

// The export numbers the 甲/乙 pairs over all and per category and sums each category.
TEST_P(CatalogueTest, ExportNumbersPairsPerCategory)
{
    db::exec(dm->MainConnection, "update BM_YP set YBBM='C1' where BM='A1'");
    db::exec(dm->MainConnection, "update BM_YP set YBBM='C3' where BM in ('A2', 'A3')");
    db::exec(dm->MainConnection, "update BM_YP set YBBM='C4' where BM='B1'");
    db::exec(dm->MainConnection, "update BM_YP set TYMC='通用' where BM='A2'");
    RowSet pairs(dm->MainConnection);
    nation::OpenMatchExport(pairs);
    const QString lines = nation::NumberMatchExport(pairs);
    EXPECT_EQ(lines, QStringLiteral("抗生素：1个品种\r解热镇痛：2个品种\r")) << "丙 is left out";
    ASSERT_EQ(pairs.count(), 3);
    EXPECT_EQ(codes(pairs, "ZXH"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(codes(pairs, "FXH"), (QStringList{"1", "1", "2"}));
    EXPECT_EQ(codes(pairs, "TYMC"), (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("通用"), QStringLiteral("布洛芬")}));

    // Without pairs the window asks and shows nothing more.
    db::exec(dm->MainConnection, "update BM_YP set YBBM=null");
    auto w = window();
    prompter.answerYes();
    w->BtnExportCheckClick();
    EXPECT_EQ(prompter.count(), 1);
}

// The cloud download: the first page asks after the largest ID held, pages of 1000 merged by ID,
// the caption counts the pages; a stop after the first page ends without the message.
TEST_P(CatalogueTest, CloudDownloadGoesByPagesAndStopsWhenAsked)
{
    useVendor(insurance::kNational);
    testkit::FakeWebPeer cloud;
    cloud.route(".line1.test");
    QStringList asked;
    cloud.respond("/api/mi/GetPage", [](const testkit::RecordedRequest& r) {
        const int page = field(r.query, "page_index").toInt();
        const int from = (page - 1) * 1000;
        QJsonArray list;
        for (int i = from; i < std::min(from + 1000, 2500); ++i)
            list.append(QJsonObject{{"ID", QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0'))},
                                    {"YbCode", QStringLiteral("Y%1").arg(i)}, {"is_upload", "1"}, {"Unknown", "x"}});
        return testkit::ScriptedReply(200, QJsonDocument(QJsonObject{{"code", 200},
                                                                     {"data", QJsonObject{{"list", list}, {"total", 2500}}}})
                                               .toJson(QJsonDocument::Compact));
    });
    auto w = window();
    prompter.answerYes();
    w->btnDownloadDrugClick();
    EXPECT_FALSE(w->btnDownloadDrug->isEnabled());
    waitForRun(*w);
    const QList<testkit::RecordedRequest> pages = cloud.requests();
    ASSERT_EQ(pages.size(), 4);
    for (const auto& r : pages)
        EXPECT_EQ(field(r.query, "min_id"), "4") << "the largest ID before the run";
    EXPECT_EQ(field(pages[2].query, "page_size"), "1000");
    EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from YB_YPXX").toInt(), 2504);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("下载完成！"));
    EXPECT_TRUE(w->btnDownloadDrug->isEnabled());
    EXPECT_TRUE(w->btnCancel->isHidden());

    // Stopped after the first page: the merge by ID adds nothing twice, and no message.
    cloud.clear();
    prompter.clear();
    prompter.answerYes();
    w->PauseMs = 50;
    w->btnDownloadDrugClick();
    QTest::qWait(20);
    w->btnCancel->click();
    waitForRun(*w);
    EXPECT_EQ(cloud.requests().size(), 1);
    EXPECT_EQ(prompter.count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from YB_YPXX").toInt(), 2504);

    // A refusal is told as a failure, never followed by the completion message.
    cloud.respond("/api/mi/GetPage", [](const testkit::RecordedRequest&) {
        return testkit::ScriptedReply(200, R"({"code":500,"message":"token失效"})");
    });
    prompter.clear();
    prompter.answerYes();
    w->btnDownloadDrugClick();
    waitForRun(*w);
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.texts().last().contains(QStringLiteral("下载失败"))) << prompter.texts().last().toStdString();
    EXPECT_TRUE(prompter.texts().last().contains(QStringLiteral("token失效")));

    // A page the service fails with HTTP 500 is a failure with the transport's reason.
    cloud.respond("/api/mi/GetPage", [](const testkit::RecordedRequest&) { return testkit::ScriptedReply(500, "down"); });
    prompter.clear();
    prompter.answerYes();
    w->btnDownloadDrugClick();
    waitForRun(*w);
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("下载失败"))) << prompter.texts().last().toStdString();

    // Rows without a total are saved; the stop button keeps its caption.
    cloud.respond("/api/mi/GetPage", [](const testkit::RecordedRequest& r) {
        const QJsonArray list = field(r.query, "page_index") == "1" ? QJsonArray{QJsonObject{{"ID", "Z1"}, {"YbCode", "ZC"}}}
                                                                      : QJsonArray{};
        return testkit::ScriptedReply(200, QJsonDocument(QJsonObject{{"code", 200},
                                                                     {"data", QJsonObject{{"list", list}, {"total", 0}}}})
                                               .toJson(QJsonDocument::Compact));
    });
    prompter.clear();
    prompter.answerYes();
    w->PauseMs = 300;
    w->btnDownloadDrugClick();
    QTest::qWait(100);  // the first page is in, the pause under way
    EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from YB_YPXX where ID='Z1'").toInt(), 1);
    EXPECT_EQ(w->btnCancel->text(), QStringLiteral("停止"));
    waitForRun(*w);
    EXPECT_EQ(db::scalar(dm->MainConnection, "select YbCode from YB_YPXX where ID='Z1'").toString(), "ZC");
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("下载完成！"));
}

// The cloud upload: 50 rows a page, flagged only once accepted; a stopped run leaves the rest
// for the next, which sends them.
TEST_P(CatalogueTest, CloudUploadFlagsAcceptedPagesAndResumesAfterAStop)
{
    for (int i = 0; i < 116; ++i)
        db::exec(dm->MainConnection, "insert into YB_YPXX (ID, YbCode, is_upload) values (:id, :code, 0)",
                 {{"id", QStringLiteral("U%1").arg(i, 3, 10, QLatin1Char('0'))}, {"code", QStringLiteral("UC%1").arg(i)}});
    testkit::FakeWebPeer cloud;
    cloud.route(".line1.test");
    cloud.answerJson("/api/hi/Upload", R"({"code":200})");
    auto w = window();
    w->PauseMs = 50;
    w->btnUploadDrugClick();
    QTest::qWait(20);
    w->btnCancel->click();
    waitForRun(*w);
    ASSERT_EQ(cloud.requests().size(), 1) << prompter.texts().join("|").toStdString();
    const QJsonArray first = QJsonDocument::fromJson(cloud.requests().first().body).object().value("list").toArray();
    ASSERT_EQ(first.size(), 50);
    EXPECT_EQ(first.first().toObject().value("ID").toString(), "1") << "in ID order";
    EXPECT_EQ(first.first().toObject().value("is_upload").toString(), "0") << "every column as text";
    EXPECT_EQ(nation::CountNotUploaded(dm->MainConnection), 70);
    EXPECT_EQ(prompter.count(), 0);

    w->PauseMs = 0;
    w->btnUploadDrugClick();
    waitForRun(*w);
    EXPECT_EQ(cloud.requests().size(), 3);
    EXPECT_EQ(QJsonDocument::fromJson(cloud.requests()[1].body).object().value("list").toArray().first().toObject().value("ID").toString(),
              "U046");
    EXPECT_EQ(nation::CountNotUploaded(dm->MainConnection), 0);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("上传完成！")});

    // A refused page flags nothing.
    db::exec(dm->MainConnection, "update YB_YPXX set is_upload=0");
    cloud.answerJson("/api/hi/Upload", R"({"code":401,"message":"no"})");
    prompter.clear();
    w->btnUploadDrugClick();
    waitForRun(*w);
    EXPECT_EQ(nation::CountNotUploaded(dm->MainConnection), 120);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().first().contains(QStringLiteral("上传失败")));
}

// The vendor buttons by the configured vendor, and the calls each vendor's module gets.
TEST_P(CatalogueTest, VendorActionsFollowTheConfiguredVendor)
{
    const struct {
        QString vendor;
        bool exchanges;
        bool approvals;
    } cases[] = {{QStringLiteral("无"), false, false},
                 {QStringLiteral("银海"), false, false},
                 {insurance::kNational, true, false},
                 {QStringLiteral("东软(兵团)"), true, false},
                 {QStringLiteral("东软(赤峰)"), true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vendor.toStdString());
        dm->Settings.InsuranceVendor = c.vendor;
        auto w = window();
        EXPECT_EQ(w->btnUploadCheck->isEnabled(), c.exchanges);
        EXPECT_EQ(w->btnDownloadDrug->isEnabled(), c.exchanges);
        EXPECT_EQ(w->btnDownloadCheck->isEnabled(), c.approvals);
        EXPECT_TRUE(w->btnMatch->isEnabled() && w->btnImport->isEnabled() && w->btnUploadDrug->isEnabled());
    }

    // 赤峰 without its module running is told so.
    dm->Settings.InsuranceVendor = QStringLiteral("东软(赤峰)");
    {
        auto w = window();
        prompter.answerYes();
        w->btnUploadCheckClick();
        EXPECT_EQ(prompter.texts().last(), QStringLiteral("医保接口[东软(赤峰)]没有启动！"));
    }
    useVendor(QStringLiteral("东软(赤峰)"));
    auto w = window();
    chooseCategory(*w, 0);
    for (int i = 0; i < 4; ++i)
        prompter.answerYes();
    w->btnUploadCheckClick();
    w->PopupMenu1_UploadCheckClick();
    w->btnDownloadDrugClick();
    w->btnDownloadCheckClick();
    EXPECT_EQ(calls, (QStringList{"upload:", "upload:A1", "download", "approvals"}));
}

}  // namespace

INSTANTIATE_BOTH_KINDS(CatalogueTest);
