// The catalogue download, catalogue query and dictionary windows against the Ferrox stand-in on a
// set with the shipped report definitions: the lists and their first item, the download's version
// ("0" when empty), its file read by position and a missing file told, the query's parameters
// (empty values left out, the fixed members, the page that advances and restarts), and the
// dictionary's 1901 with an empty answer an empty grid.
#include "NationServiceFixture.h"
#include "YB_CatalogueForms.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// The fields of a request sit at input.data of the message. toObject() on a missing level gives an
// empty object, so a malformed request fails a comparison here instead of crashing the test.
QJsonObject dataOf(const testkit::NationRequest& r)
{
    return r.message.value(QStringLiteral("input")).toObject().value(QStringLiteral("data")).toObject();
}

class CatalogueWindows : public NationServiceTest {
protected:
    CatalogueWindows() : NationServiceTest(testkit::Contents::BaseData) {}
    // The window is made without a parent and receives the fixture's service as a raw pointer. The
    // service stays with the fixture; the returned window goes at the end of the test body, before
    // it.
    template <class Form>
    std::unique_ptr<Form> open()
    {
        auto w = std::make_unique<Form>(nullptr, *dm);
        w->setService(service.get());
        return w;
    }
    // Removed with the fixture, so a path answered to a window stays readable through the whole
    // test body.
    QTemporaryDir files;
};

}  // namespace

TEST_F(CatalogueWindows, TheListsCarryTheirCodesAndStartOnTheFirstItem)
{
    EXPECT_EQ(nation::CatalogueDownloadItems().size(), 13);
    EXPECT_EQ(nation::CatalogueQueryItems().size(), 6);
    // An ASSERT because first() and last() below need a list that is not empty.
    ASSERT_EQ(nation::DictionaryItems().size(), 206);
    EXPECT_EQ(nation::DictionaryItems().first(), QStringLiteral("【dcla_souc】申报来源"));
    EXPECT_EQ(nation::DictionaryItems().last(), QStringLiteral("【cum_type_code】累计类别代码"));
    EXPECT_TRUE(nation::DictionaryItems().contains(QStringLiteral("【gend】性别")));
    // The space before "_code" belongs to the entry, and no label follows the bracket. Tidying the
    // text in the list would break this match.
    EXPECT_TRUE(nation::DictionaryItems().contains(QStringLiteral("【oprn_patn_type _code】")));
    auto d = open<TFormYB_Mlxz>();
    EXPECT_EQ(d->ListBox1->currentRow(), 0);
    EXPECT_EQ(d->SelectedCode(), "1301");
    auto z = open<TFormYB_Zdcx>();
    // The code is what stands between the brackets: "【dcla_souc】申报来源" gives "dcla_souc".
    EXPECT_EQ(z->SelectedCode(), "dcla_souc");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

TEST_F(CatalogueWindows, TheDownloadAsksVersionZeroWhenEmptyAndShowsTheFileByPosition)
{
    const QString path = QDir(files.path()).filePath("plc.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Fields are split by tabs and there is no heading line. The newline after the second line
    // must not become a third row, which the count of 2 below checks.
    f.write(QStringLiteral("XA01\t阿莫西林胶囊\t0.25g\nXA02\t布洛芬片\t0.1g\n").toUtf8());
    // Closed before the window reads the same path, so that the buffered text is really on disk.
    f.close();
    // A download takes two answers: 1302 gives the file number and 9102 the name of the file, here
    // the path just written.
    peer.answer("1302", NationReply::output(QJsonObject{{"file_qury_no", "FQ1"}}));
    peer.answer("9102", NationReply::output(QJsonObject{{"filename", path}}));
    auto w = open<TFormYB_Mlxz>();
    // Row 0 is 1301, so row 1 sends 1302.
    w->ListBox1->setCurrentRow(1);
    w->BtnDownload->click();
    ASSERT_EQ(peer.requestsFor("1302").size(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(dataOf(peer.requestsFor("1302").first()).value("ver").toString(), "0");
    EXPECT_EQ(w->EdtFilePath->text(), path);
    ASSERT_NE(w->Result(), nullptr);
    ASSERT_EQ(w->Result()->count(), 2);
    // Values are read by index because the file names no columns: row 1, column 2 is the third
    // field of the second line, "0.1g".
    EXPECT_EQ(w->Result()->value(0, 0).toString(), "XA01");
    EXPECT_EQ(w->Result()->value(1, 1).toString(), QStringLiteral("布洛芬片"));
    EXPECT_EQ(w->Result()->value(1, 2).toString(), "0.1g");

    // A typed version goes as typed; a path whose file is not there is told and nothing shown.
    w->EdtVer->setText("20260101");
    // Just the 9102 answer changes. The one for 1302 stays in force from above, so the second
    // download gets as far as the file before it fails.
    peer.answer("9102", NationReply::output(QJsonObject{{"filename", path + "-gone"}}));
    prompter.clear();
    w->BtnDownload->click();
    EXPECT_EQ(dataOf(peer.requestsFor("1302").last()).value("ver").toString(), "20260101");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("调用接口下载到本地的文件(") + path +
                                            QStringLiteral("-gone)不存在")});
    // The two rows of the first download are gone too, so old rows are not taken for the version
    // just asked for.
    EXPECT_EQ(w->Result(), nullptr);
}

TEST_F(CatalogueWindows, TheQuerySendsFilledParametersAndFixedMembersAndPagesOn)
{
    settings().YB_CenterCode = QStringLiteral("420100");
    peer.answer("1312", NationReply::output(QJsonObject{
                            {"data", QJsonArray{QJsonObject{{"hilist_code", "H1"}, {"hilist_name", "N1"}, {"extra", "x"}}}}}));
    auto w = open<TFormYB_Mlcx>();
    w->ListBox1->setCurrentRow(1);  // 【1312】
    RowSet* params = w->DsParam();
    ASSERT_NE(params, nullptr);
    ASSERT_GT(params->count(), 2);
    // Rows are found by key, so the order of the parameters does not matter here. One value is
    // filled and one emptied; the others keep what the window opened with.
    for (int r = 0; r < params->count(); ++r)
        if (params->value(r, "key").toString() == "hilist_code")
            params->setValue(r, "value", "H1");
        else if (params->value(r, "key").toString() == "vali_flag")
            params->setValue(r, "value", "");
    w->BtnQuery->click();
    ASSERT_EQ(peer.requestsFor("1312").size(), 1) << prompter.texts().join("|").toStdString();
    const QJsonObject sent = dataOf(peer.requestsFor("1312").first());
    // The whole object is compared, so a surplus member fails as surely as a missing one. That is
    // how the emptied vali_flag is shown to be left out. Page size and number travel as strings.
    EXPECT_EQ(sent, (QJsonObject{{"hilist_code", "H1"},
                                 {"updt_time", "2020-01-01"},
                                 {"page_size", "500"},
                                 {"page_num", "1"},
                                 {"begndate", "2020-01-01"},
                                 {"insu_admdvs", "420100"}}));
    ASSERT_NE(w->Result(), nullptr);
    ASSERT_EQ(w->Result()->count(), 1);
    EXPECT_EQ(w->Result()->value(0, "hilist_name").toString(), "N1");
    // The answer's "extra" has no column in the window's list, so it is dropped rather than added
    // to the grid.
    EXPECT_EQ(w->Result()->columnIndex("extra"), -1);
    // The box moves on after an answer: page 1 was sent and 2 is shown, then 2 is sent and 3 is
    // shown.
    EXPECT_EQ(w->Edit_page_num->text(), "2");
    w->BtnQuery->click();
    EXPECT_EQ(dataOf(peer.requestsFor("1312").last()).value("page_num").toString(), "2");
    EXPECT_EQ(w->Edit_page_num->text(), "3");

    // Another item starts again at page 1 with its own parameters and drops the rows shown.
    w->ListBox1->setCurrentRow(2);
    EXPECT_EQ(w->Edit_page_num->text(), "1");
    EXPECT_EQ(w->Result(), nullptr);
    // A refused query keeps the page where it was.
    peer.answer("1316", NationReply::refused(QStringLiteral("参数错误")));
    prompter.clear();
    w->BtnQuery->click();
    // The platform's own reason follows the window's prefix in a single message.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("医疗目录查询失败，参数错误")});
    EXPECT_EQ(w->Edit_page_num->text(), "1");
}

TEST_F(CatalogueWindows, TheDictionaryAsksValidValuesAndAnEmptyOneShowsAnEmptyGrid)
{
    peer.answer("1901", NationReply::output(QJsonObject{
                            {"list", QJsonArray{QJsonObject{{"value", "1"}, {"label", QStringLiteral("男")}},
                                                QJsonObject{{"value", "2"}, {"label", QStringLiteral("女")}}}}}));
    auto w = open<TFormYB_Zdcx>();
    // The row is looked up by its text, so the test does not depend on where the entry stands
    // among the 206.
    w->ListBox1->setCurrentRow(nation::DictionaryItems().indexOf(QStringLiteral("【gend】性别")));
    w->BtnQuery->click();
    ASSERT_EQ(peer.requestsFor("1901").size(), 1) << prompter.texts().join("|").toStdString();
    const QJsonObject sent = dataOf(peer.requestsFor("1901").first());
    EXPECT_EQ(sent.value("type").toString(), "gend");
    // The test sets no such parameter; the window adds the flag itself.
    EXPECT_EQ(sent.value("vali_flag").toString(), "1");
    ASSERT_NE(w->Result(), nullptr);
    ASSERT_EQ(w->Result()->count(), 2);
    EXPECT_EQ(w->Result()->value(1, "label").toString(), QStringLiteral("女"));
    peer.answer("1901", NationReply::output(QJsonObject{{"list", QJsonArray{}}}));
    w->BtnQuery->click();
    // An empty answer is still an answer: the result exists with 0 rows, unlike the failed
    // download above, which leaves a null result.
    ASSERT_NE(w->Result(), nullptr);
    EXPECT_EQ(w->Result()->count(), 0);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}
