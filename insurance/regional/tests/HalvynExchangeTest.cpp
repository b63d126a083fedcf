// The Halvyn exchange against its stand-in: the request as GBK without a line break, the word as
// the program's one argument, every way the answer can fail told with its own text, a program
// that hangs killed at the limit, and the cursor back after every run.
#include "HalvynExchange.h"
#include "HalvynStandIn.h"

#include "ScriptedPrompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using regional::HalvynExchange;
using Outcome = regional::HalvynExchange::Outcome;

namespace {

TEST(HalvynExchange, AMissingProgramIsNamedAndNothingIsWritten)
{
    testkit::ScriptedPrompter prompter;
    QTemporaryDir dir;
    // The folder exists, so the absent request file shows that the program was looked for before
    // writing, not that the write failed.
    QDir().mkpath(QDir(dir.path()).filePath("Army"));
    HalvynExchange x(dir.path(), "Army");
    // The text put in beforehand shows that the caller's answer is left alone when nothing was
    // sent.
    QString answer = "kept";
    EXPECT_EQ(x.Exchange(nullptr, "9100^", answer, 5), Outcome::NotSent);
    EXPECT_EQ(answer, "kept");
    EXPECT_EQ(prompter.texts(), QStringList{"[" + QDir(dir.path()).filePath("Army/Halvyn") + "]文件不存在！"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    EXPECT_FALSE(QFileInfo::exists(x.inputFile()));
    EXPECT_FALSE(QFileInfo::exists(x.outputFile()));
}

TEST(HalvynExchange, EachAnswerAsTheProgramLeftIt)
{
    struct Case {
        const char* name;
        QString mode;
        QString line;
        Outcome outcome;
        QString answer;  // after the call (it starts empty)
        QString told;    // "" none; "%out" stands for the answer file's path
    };
    const QString data = QStringLiteral("张三^0|1");
    // A retCode of 1 is the one readable answer that refuses, whether the code came as text or as
    // a number in the others. An answer that is absent or can't be read also counts as Refused,
    // but with a message of the program's own in place of the centre's.
    const Case cases[] = {
        {"success", "ok", halvyntest::StandIn::Line("0", "", data), Outcome::Answered, data, ""},
        {"any code but 1", "ok", halvyntest::StandIn::Line("2", "x", "D"), Outcome::Answered, "D", ""},
        {"a numeric code", "ok", R"({"retCode":0,"retData":"N"})", Outcome::Answered, "N", ""},
        {"success, empty data", "ok", halvyntest::StandIn::Line("0", "", ""), Outcome::Answered, "", ""},
        {"refused", "ok", halvyntest::StandIn::Line("1", "卡未插入", "D"), Outcome::Refused, "", "卡未插入"},
        {"no answer file", "none", "", Outcome::Refused, "", "调用医保接口失败，请安装.net Framework3.0或以上版本"},
        {"empty first line", "empty", halvyntest::StandIn::Line("0", "", "D"), Outcome::Refused, "",
         "调用医保接口失败，[%out]文件没有内容！"},
        {"not JSON", "ok", "<html>", Outcome::Refused, "", "调用医保接口失败，[%out]的内容无法识别！"},
        {"no retCode", "ok", R"({"retData":"D"})", Outcome::Refused, "", "调用医保接口失败，[%out]的内容无法识别！"},
        {"a JSON array", "ok", "[1]", Outcome::Refused, "", "调用医保接口失败，[%out]的内容无法识别！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::ScriptedPrompter prompter;
        QTemporaryDir dir;
        halvyntest::StandIn sim(dir.path(), "Army");
        sim.answer("", c.mode, c.line);
        HalvynExchange x(dir.path(), "Army");
        // The leftover is a well-formed success. If it were not removed before the run, the "none"
        // case would come back as Answered with "stale".
        QFile stale(x.outputFile());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(halvyntest::StandIn::Line("0", "", "stale").toUtf8());  // an old answer must not count
        stale.close();
        QString answer;
        EXPECT_EQ(x.Exchange(nullptr, "2100^甲药", answer, 10), c.outcome);
        // On a refusal the data is withheld: the "D" sent along with code 1 does not reach the
        // caller.
        EXPECT_EQ(answer, c.answer);
        QString told = c.told;
        // The path lies in the case's temporary folder, so it can't be written into the table.
        told.replace("%out", x.outputFile());
        EXPECT_EQ(prompter.texts(), told.isEmpty() ? QStringList() : QStringList{told});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is back";
        ASSERT_EQ(sim.runs().size(), 1);
        EXPECT_EQ(sim.runs().first(), "Army 600") << "the word alone, and the request file owner-only";
        EXPECT_EQ(sim.rawInput(1), regional::ToGbk("2100^甲药")) << "GBK, no line break";
    }
}

TEST(HalvynExchange, AHungProgramIsKilledAtTheLimitAndNotTold)
{
    testkit::ScriptedPrompter prompter;
    QTemporaryDir dir;
    halvyntest::StandIn sim(dir.path(), "HuaBei");
    sim.answer("", "hang");
    HalvynExchange x(dir.path(), "HuaBei");
    QString answer;
    QElapsedTimer t;
    t.start();
    // Lost is kept apart from Refused because the program was started and may have done its work
    // before it was killed. The last argument is true here, unlike in the calls above, for a
    // request that holds a key.
    EXPECT_EQ(x.Exchange(nullptr, R"({"secret":"k"})", answer, 1, true), Outcome::Lost);
    // The bound is far above the limit of 1, so a slow machine doesn't fail the test.
    EXPECT_LT(t.elapsed(), 20000) << "killed, not waited for";
    EXPECT_TRUE(answer.isEmpty());
    EXPECT_TRUE(prompter.texts().isEmpty()) << "the caller tells what a lost answer means";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(x.inputFile())) << "a request with the key does not stay on disk";
    // The exchange supplies the text but does not show it, which leaves the caller free to add to
    // it.
    EXPECT_EQ(HalvynExchange::TimeOutText(), "调用医保接口超时！");
}

}  // namespace
