// The reconciliation window "对账" on each kind over a small month of stored settlements: the
// local list with its filters and totals row, the reversal (what it names, what it writes and
// logs, when it writes nothing), the clearing groups and their reconciliation against the Ferrox
// stand-in, and the repair from the platform's stored answers.
#include "NationCheckLedger.h"
#include "NationServiceFixture.h"
#include "YB_CheckLedgerForm.h"
#include "YB_Nation.h"

#include "session/InsuranceModules.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "Modal.h"
#include "ui/InputQueryForm.h"
#include "print/PreviewForm.h"
#include "print/ReportEngine.h"
#include "PdfText.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// The period given to the filters and windows. X7, settled one second into 1 April, lies just past
// its end.
const QDate kFrom(2026, 3, 1);
const QDate kTo(2026, 3, 31);

// One YB_JSXX row in short form. In the rows below hj equals tczf + grzf + zfzf, for example 60 +
// 30 + 10 = 100 for X1. Keep that when adding a row, since the sums expected in the tests are
// worked out from these parts.
struct Stored {
    const char* kind;
    const char* id;
    const char* dept;
    const char* status;
    // The day of March 2026. Anything above 31 stands for 1 April at 00:00:01, so X7's 1 + 40
    // falls outside the month.
    int day;
    double hj, tczf, grzf, zfzf;
    const char* name;
    // Stored as BusinessSequence, the message id by which a reversal names the transaction it
    // takes back.
    const char* sequence;
    // Stored as SettlementData. It is empty in these rows; the repair test writes answers into T1
    // and X1 itself.
    const char* data;
};

// A sale of 100 and its return (amounts stored positive, OS -1), a failed row that went out with
// a message id, a reversed row, a sale of a sub-department, a sale of another department, a
// sale paid only in cash, and one outside the month.
const Stored kStored[] = {
    {"XSD", "X1", "01", "1", 5, 100, 60, 30, 10, "王小明", "M1", ""},
    {"XTD", "T1", "01", "1", 6, 100, 60, 30, 10, "王小明", "M2", ""},
    {"XSD", "X2", "01", "0", 7, 40, 20, 20, 0, "李四", "M3", ""},
    {"XSD", "X3", "01", "2", 8, 30, 30, 0, 0, "赵五", "M4", ""},
    {"XSD", "X4", "0101", "1", 9, 25, 25, 0, 0, "O'Brien", "M5", ""},
    {"XSD", "X5", "02", "1", 10, 9, 9, 0, 0, "钱六", "M6", ""},
    {"XSD", "X6", "01", "1", 11, 12, 0, 0, 12, "孙七", "M7", ""},
    {"XSD", "X7", "01", "1", 1 + 40, 5, 5, 0, 0, "周八", "M8", ""},
};

// On a set with the base data, whose catalogue holds the insurance code tables the window lists.
class CheckLedger : public testkit::BothKinds {
protected:
    CheckLedger() : testkit::BothKinds(testkit::Contents::BaseData) {}
    // The connection is closed and the data module released before the base class tears down, so
    // nothing still holds the database then. The check on dm covers a set-up that stopped before
    // the module was made.
    void TearDown() override
    {
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        // The key file is set on the type, not on an object, so it would outlast this test and
        // point into a directory removed with the fixture.
        SecretBox::SetKeyFile({});
        testkit::BothKinds::TearDown();
    }
    QTemporaryDir keys;
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
    testkit::FakeNationPeer peer;

    void prepare() override
    {
        SecretBox::SetKeyFile(QDir(keys.path()).filePath(QStringLiteral("secret.key")));
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->OperatorCode = QStringLiteral("0007");
        completeSettings(dm->Settings, peer.address());
        dm->LoginName = QStringLiteral("zhangsan");
        dm->OperatorName = QStringLiteral("张三");
        dm->OperatorDept = QStringLiteral("01");
        // The codes carry their quotes inside the string. Choosing "%" as department lists these
        // three, which is how X5 of department 02 comes into view.
        dm->DeptRights = QStringLiteral("'01','0101','02'");
        dm->SessionDate = QDate(2026, 3, 31);
        // The user type decides which transaction a reversal names. Tests that need the other
        // value change it themselves.
        dm->Settings.YB_UserType = QStringLiteral("0");
        db::Connection& c = dm->MainConnection;
        for (const Stored& s : kStored) {
            const QDateTime at = s.day > 31 ? QDateTime(QDate(2026, 4, 1), QTime(0, 0, 1))
                                            : QDateTime(QDate(2026, 3, s.day), QTime(10, 0));
            // Values are bound, so the quote in O'Brien needs no escaping. Several columns derive
            // from the id: X1 gets SETL-X1 as settlement number and P-X1 as person code. OS is 1
            // for XSD and -1 for the return.
            db::exec(c,
                     "insert into YB_JSXX (DJLX, DJID, OS, BMBM, RegionCode, AreaCode, PayDept, PayType, InsuranceType, "
                     "Status, SettlementDate, SettlementNumber, BusinessSequence, PersonCode, PersonName, PersonNumber, "
                     "MedicalType, CertificateType, HJ, TCZF, GRZF, ZFZF, GJZF, QBZF, SettlementData) values (:k, :id, "
                     ":os, :dept, '420100', '420105', '420100', '41', '310', :st, :at, :setl, :seq, :psn, :name, :num, "
                     "'41', '02', :hj, :tczf, :grzf, :zfzf, 0, 0, :data)",
                     {{"k", s.kind}, {"id", s.id}, {"os", QString(s.kind) == "XSD" ? 1 : -1}, {"dept", s.dept},
                      {"st", s.status}, {"at", at}, {"setl", QStringLiteral("SETL-") + s.id}, {"seq", s.sequence},
                      {"psn", QStringLiteral("P-") + s.id}, {"name", QString::fromUtf8(s.name)},
                      {"num", QStringLiteral("4201051990") + s.id}, {"hj", s.hj}, {"tczf", s.tczf},
                      {"grzf", s.grzf}, {"zfzf", s.zfzf}, {"data", s.data}});
        }
        // Emptied of base data so that names come from the rows inserted below and the log starts
        // at zero. Several tests compare the exact number of log entries.
        for (const char* table : {"BM_XZQH", "BM_XZLX", "BM_QSJG", "GG_LOG"})
            db::exec(c, QStringLiteral("delete from ") + table);
        // Just the three codes used here are replaced; other departments of the base data stay.
        db::exec(c, "delete from BM_BM where BM in ('01', '0101', '02')");
        db::exec(c, "insert into BM_BM (BM, MC, CC, QY_FLAG) values ('01', :a, 1, 'T'), ('0101', :b, 2, 'T'), "
                    "('02', :c, 1, 'T')",
                 {{"a", QStringLiteral("门店一")}, {"b", QStringLiteral("门店一分部")}, {"c", QStringLiteral("门店二")}});
        // The stored rows all have area 420105, and this marks it as local. So the local filter
        // finds them and the foreign one finds none, until a test sets is_local to 0.
        db::exec(c, "insert into BM_XZQH (id, sn, code, name, pid, is_use, is_local) values "
                    "('1', 1, '420105', :n, '0', 1, 1)",
                 {{"n", QStringLiteral("武汉市江汉区")}});
        db::exec(c, "insert into BM_XZLX (BM, MC, QY_FLAG) values ('310', :n, 'T')", {{"n", QStringLiteral("职工基本医疗保险")}});
        db::exec(c, "insert into BM_QSJG (BM, MC, QY_FLAG) values ('420100', :n, 'T')", {{"n", QStringLiteral("武汉市医保中心")}});
    }
    // The totals row has no DJID, so its label stands in for it. One string list can then check
    // the rows, their order and that the totals come last.
    QStringList documents(const RowSet& list) const
    {
        QStringList ids;
        for (int r = 0; r < list.count(); ++r)
            ids << (list.value(r, "DJID").toString().isEmpty() ? list.value(r, "SettlementType").toString()
                                                               : list.value(r, "DJID").toString());
        return ids;
    }
    // Reads the table itself rather than the window's list, so it shows what was really written.
    QString status(const char* kind, const char* id)
    {
        return db::scalar(dm->MainConnection, "select Status from YB_JSXX where DJLX=:k and DJID=:id",
                          {{"k", kind}, {"id", id}})
            .toString();
    }
    // Oldest first: log()[0] is the first entry written and log().last() the newest.
    QStringList log()
    {
        RowSet rows(dm->MainConnection);
        rows.Open("select CONTENT from GG_LOG order by ID");
        QStringList texts;
        for (int r = 0; r < rows.count(); ++r)
            texts << rows.value(r, 0).toString();
        return texts;
    }
    // The window has two separate periods, one for the settlement list and one for the clearing
    // groups, and both are set. The tests click the query button of the list they need before they
    // look at rows.
    std::unique_ptr<TFormYB_CheckLedger> window()
    {
        auto w = std::make_unique<TFormYB_CheckLedger>(nullptr, *dm);
        w->jsmxPeriod.from->setDate(kFrom);
        w->jsmxPeriod.to->setDate(kTo);
        w->dzzPeriod.from->setDate(kFrom);
        w->dzzPeriod.to->setDate(kTo);
        return w;
    }
    // Gives -1 when the document is not listed. X2 and X3 appear only if the status filter lets
    // them in, so choose 全部 before asking for either.
    int rowOf(TFormYB_CheckLedger& w, const QString& id)
    {
        for (int r = 0; r < w.CdsJsmx().count(); ++r)
            if (w.CdsJsmx().value(r, "DJID").toString() == id)
                return r;
        return -1;
    }
};

TEST_P(CheckLedger, TheListFollowsEachFilterAndEndsInItsTotalsRow)
{
    // A case changes a single setting of the same starting filter, so its ids show what that
    // setting alone does.
    struct Case {
        const char* what;
        std::function<void(nation::LedgerFilter&)> set;
        QStringList ids;
    };
    const QString total = nation::kLedgerTotalRow;
    // X7 is expected in none of the cases, and X5 just under "%". "王小" finds nothing although 王小明
    // is stored, because names are compared whole.
    const QList<Case> cases = {
        {"start: settled rows of the department and its sub-departments", [](nation::LedgerFilter&) {},
         {"X1", "T1", "X4", "X6", total}},
        {"every status", [](nation::LedgerFilter& f) { f.settlementStatus = QStringLiteral("全部"); },
         {"X1", "T1", "X2", "X3", "X4", "X6", total}},
        {"failed", [](nation::LedgerFilter& f) { f.settlementStatus = QStringLiteral("失败"); }, {"X2", total}},
        {"reversed", [](nation::LedgerFilter& f) { f.settlementStatus = QStringLiteral("冲正"); }, {"X3", total}},
        {"returns", [](nation::LedgerFilter& f) { f.settlementType = QStringLiteral("结算撤销"); }, {"T1", total}},
        {"sub-department", [](nation::LedgerFilter& f) { f.department = QStringLiteral("0101"); }, {"X4", total}},
        {"permitted departments", [](nation::LedgerFilter& f) { f.department = QStringLiteral("%"); },
         {"X1", "T1", "X4", "X5", "X6", total}},
        {"a name with a quote, exactly", [](nation::LedgerFilter& f) { f.personName = QStringLiteral("O'Brien"); },
         {"X4", total}},
        {"a name that is not there", [](nation::LedgerFilter& f) { f.personName = QStringLiteral("王小"); }, {total}},
        {"document", [](nation::LedgerFilter& f) { f.documentId = QStringLiteral("T1"); }, {"T1", total}},
        {"settlement id", [](nation::LedgerFilter& f) { f.settlementNumber = QStringLiteral("SETL-X6"); },
         {"X6", total}},
        {"ID card", [](nation::LedgerFilter& f) { f.certificate = QStringLiteral("身份证"); },
         {"X1", "T1", "X4", "X6", total}},
        {"social-security card", [](nation::LedgerFilter& f) { f.certificate = QStringLiteral("社保卡"); }, {total}},
        {"local insured area", [](nation::LedgerFilter& f) { f.local = 1; }, {"X1", "T1", "X4", "X6", total}},
        {"foreign insured area", [](nation::LedgerFilter& f) { f.local = 2; }, {total}},
        {"clearing type", [](nation::LedgerFilter& f) { f.payType = QStringLiteral("11"); }, {total}},
    };
    for (const Case& c : cases) {
        // A new filter for each case, so that no setting carries over into the next.
        nation::LedgerFilter f;
        f.from = kFrom;
        f.to = kTo;
        f.department = QStringLiteral("01");
        c.set(f);
        RowSet list(dm->MainConnection);
        nation::SetupLedgerColumns(list);
        nation::ReadLedger(*dm, f, {}, list);
        EXPECT_EQ(documents(list), c.ids) << c.what;
    }
}

// The sign of a return depends on the filter: T1 reads -100 when both kinds are listed, so that
// the total nets out, and 100 when returns are listed alone.
TEST_P(CheckLedger, AReturnSubtractsOnlyUnderAllKindsAndZeroShowsEmpty)
{
    nation::LedgerFilter f;
    f.from = kFrom;
    f.to = kTo;
    f.department = QStringLiteral("01");
    f.documentId.clear();
    RowSet list(dm->MainConnection);
    nation::SetupLedgerColumns(list);
    RowSet divisions(dm->MainConnection);
    divisions.Open("select code, name from BM_XZQH");
    // Only the divisions are supplied. AreaName therefore shows a name while InsuranceType falls
    // back to its code, 310. The lookups hold a pointer, so the row set must outlive them.
    nation::LedgerLookups names;
    names.divisions = &divisions;
    nation::ReadLedger(*dm, f, names, list);
    // X1, T1, X4, X6 and the totals row, in that order; the row numbers below count on it.
    ASSERT_EQ(list.count(), 5);
    EXPECT_DOUBLE_EQ(list.value(0, "medfee_sumamt").toDouble(), 100);
    EXPECT_DOUBLE_EQ(list.value(1, "medfee_sumamt").toDouble(), -100);
    EXPECT_EQ(list.value(1, "SettlementType").toString(), QStringLiteral("结算撤销"));
    EXPECT_EQ(list.value(0, "AreaName").toString(), QStringLiteral("武汉市江汉区"));
    EXPECT_EQ(list.value(0, "PersonType").toString(), QString());
    EXPECT_EQ(list.value(0, "InsuranceType").toString(), QStringLiteral("310"));  // no list: the code
    // Zero amounts are empty cells, in rows and in the totals row.
    EXPECT_TRUE(list.value(0, "acct_mulaid_pay").isNull());
    const int total = list.count() - 1;
    EXPECT_EQ(list.value(total, "SettlementType").toString(), nation::kLedgerTotalRow);
    // 100 - 100 + 25 + 12 = 37: the sale and its return cancel out.
    EXPECT_DOUBLE_EQ(list.value(total, "medfee_sumamt").toDouble(), 25 + 12);
    EXPECT_TRUE(list.value(total, "acct_mulaid_pay").isNull());
    EXPECT_TRUE(list.value(total, "DJLX").toString().isEmpty());

    // The sale and its return alone sum to an empty cell; the return listed alone shows 100.
    f.documentId = QStringLiteral("X1");
    RowSet pair(dm->MainConnection);
    nation::SetupLedgerColumns(pair);
    nation::ReadLedger(*dm, f, {}, pair);
    f.documentId = QStringLiteral("T1");
    // Reading again into the same set appends. It now holds X1, a total, T1 and another total, so
    // the return is at row 2.
    nation::ReadLedger(*dm, f, {}, pair);
    EXPECT_DOUBLE_EQ(pair.value(0, "medfee_sumamt").toDouble(), 100);
    EXPECT_DOUBLE_EQ(pair.value(2, "medfee_sumamt").toDouble(), -100);
    // The same document with the type narrowed to returns: the amount loses its minus sign.
    f.settlementType = QStringLiteral("结算撤销");
    RowSet returns(dm->MainConnection);
    nation::SetupLedgerColumns(returns);
    nation::ReadLedger(*dm, f, {}, returns);
    EXPECT_DOUBLE_EQ(returns.value(0, "medfee_sumamt").toDouble(), 100);

    // Started afresh so that the document id and settlement type set above do not narrow the next
    // read.
    f = {};
    f.from = kFrom;
    f.to = kTo;
    f.department = QStringLiteral("01");
    f.payType = QStringLiteral("41");
    f.settlementNumber = QStringLiteral("SETL-X1");
    RowSet both(dm->MainConnection);
    nation::SetupLedgerColumns(both);
    // Sale and return now share a settlement number, so one filter finds both. The total is 100 -
    // 100 = 0 and must read as an empty cell.
    db::exec(dm->MainConnection, "update YB_JSXX set SettlementNumber='SETL-X1' where DJID='T1'");
    nation::ReadLedger(*dm, f, {}, both);
    ASSERT_EQ(both.count(), 3);
    EXPECT_TRUE(both.value(2, "medfee_sumamt").isNull()) << both.value(2, "medfee_sumamt").toString().toStdString();
}

TEST_P(CheckLedger, TheReversalNamesItsTransactionAndClaimsTheRowOnce)
{
    // The first argument is the document kind and the second the user type. A sale and a return
    // have different transactions under each type.
    EXPECT_EQ(nation::ReversedTrans("XSD", "0"), "2102");
    EXPECT_EQ(nation::ReversedTrans("XSD", "1"), "2207");
    EXPECT_EQ(nation::ReversedTrans("XTD", "0"), "2103");
    EXPECT_EQ(nation::ReversedTrans("XTD", "1"), "2208");

    auto w = window();
    // The failed X2 and the reversed X3 are needed further down and would be missing from the list
    // under the starting status.
    w->ComboBox_JSZT->setCurrentText(QStringLiteral("全部"));
    w->BtnJsmxCx->click();
    QStringList calls;
    bool accept = false;
    // Takes the place of the call to the platform. It captures by reference, so setting accept to
    // true later changes its answer without installing it again.
    w->setReverser([&](QWidget*, const QString& psn, const QString& msg, const QString& infno) {
        calls << psn + '/' + msg + '/' + infno;
        return accept;
    });

    // Refused: nothing written, the log names the attempt only.
    dm->Settings.YB_UserType = QStringLiteral("1");
    w->setCurrentRow(rowOf(*w, "T1"));
    w->BtnJsmxCz->click();
    // Person code, message id and transaction of T1: a return under user type 1 gives 2208.
    EXPECT_EQ(calls, QStringList{"P-T1/M2/2208"});
    EXPECT_EQ(status("XTD", "T1"), "1");
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log()[0].contains("M2")) << log()[0].toStdString();
    EXPECT_EQ(prompter.count(), 0);

    // Accepted: reversed once, logged before and after, told.
    accept = true;
    // The user type is read when the button is clicked, so the open window now names 2103 for the
    // same row.
    dm->Settings.YB_UserType = QStringLiteral("0");
    w->BtnJsmxCz->click();
    EXPECT_EQ(calls.last(), "P-T1/M2/2103");
    EXPECT_EQ(status("XTD", "T1"), "2");
    // One entry from the refused attempt and two from the accepted one, which is logged before the
    // call and after the write.
    EXPECT_EQ(log().size(), 3);
    EXPECT_TRUE(log().last().contains("reversed"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("冲正成功")});
    // Another user's reversal already claimed the row: nothing more is written.
    EXPECT_FALSE(nation::ClaimReversal(*dm, "XTD", "T1", "1"));

    // The totals row and a reversed row do nothing; a failed row with a message id reverses.
    const int before = calls.size();
    w->setCurrentRow(w->CdsJsmx().count() - 1);
    w->BtnJsmxCz->click();
    w->setCurrentRow(rowOf(*w, "X3"));
    w->BtnJsmxCz->click();
    EXPECT_EQ(calls.size(), before);
    w->setCurrentRow(rowOf(*w, "X2"));
    w->BtnJsmxCz->click();
    // X2 never settled (status "0") but has message id M3, so the platform may still have to take
    // it back.
    EXPECT_EQ(calls.last(), "P-X2/M3/2102");
    EXPECT_EQ(status("XSD", "X2"), "2");
}

// Without a stand-in the window's 冲正 goes through the running national module to the platform:
// one 2601 naming the row's message id and the transaction it took back.
TEST_P(CheckLedger, TheReversalReachesThePlatformThroughTheRunningModule)
{
    // The module has to be registered and chosen as vendor before it is started; the check below
    // confirms that a national module is really running.
    RegisterNationalInsurance();
    dm->Settings.InsuranceVendor = insurance::kNational;
    dm->StartInsuranceModule();
    ASSERT_NE(NationInsurance(*dm), nullptr);
    // An empty output is enough for the reversal to count as accepted.
    peer.answer("2601", testkit::NationReply::output(QJsonObject{}));
    auto w = window();
    w->ComboBox_JSZT->setCurrentText(QStringLiteral("全部"));
    w->BtnJsmxCx->click();
    dm->Settings.YB_UserType = QStringLiteral("0");
    w->setCurrentRow(rowOf(*w, "T1"));
    w->BtnJsmxCz->click();
    const auto reversals = peer.requestsFor("2601");
    ASSERT_EQ(reversals.size(), 1) << prompter.texts().join("|").toStdString();
    // omsgid and oinfno name the original message and its transaction, while the request itself
    // goes out as 2601.
    const QJsonObject data = reversals.first().message.value("input").toObject().value("data").toObject();
    EXPECT_EQ(data.value("omsgid").toString(), "M2");
    EXPECT_EQ(data.value("oinfno").toString(), "2103");
    EXPECT_EQ(data.value("psn_no").toString(), "P-T1");
    EXPECT_EQ(status("XTD", "T1"), "2");
    EXPECT_TRUE(prompter.texts().contains(QStringLiteral("冲正成功"))) << prompter.texts().join("|").toStdString();
    // The registration is kept by the class and not by this fixture, so it is taken back for the
    // tests that follow.
    InsuranceModules::Unregister(insurance::kNational);
}

TEST_P(CheckLedger, AReversalWhoseLocalWriteFailsIsToldAndLogged)
{
    // The trigger below uses raise(abort), which is SQLite's own syntax.
    if (GetParam() != db::Kind::SQLite)
        GTEST_SKIP() << "the write is refused by a SQLite trigger";
    // Created after the rows are stored, so it blocks the later status update and nothing in the
    // set-up. The platform then says yes while the local write fails.
    db::exec(dm->MainConnection, "create trigger yb_refuse before update on YB_JSXX begin "
                                 "select raise(abort, 'refused'); end");
    auto w = window();
    w->BtnJsmxCx->click();
    w->setReverser([](QWidget*, const QString&, const QString&, const QString&) { return true; });
    w->setCurrentRow(rowOf(*w, "X1"));
    w->BtnJsmxCz->click();
    // The two sides now disagree: the platform has reversed, the row still says settled. The
    // message and the second log entry are what tell an operator so.
    EXPECT_EQ(status("XSD", "X1"), "1");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains(QStringLiteral("医保平台已冲正"))) << prompter.texts()[0].toStdString();
    ASSERT_EQ(log().size(), 2);
    EXPECT_TRUE(log()[1].contains(QStringLiteral("平台已冲正"))) << log()[1].toStdString();
}

TEST_P(CheckLedger, TheEditorShowsTheStoredRowAndSavesItWithItsOldValuesLogged)
{
    dm->LoginName = QStringLiteral("admin");
    auto w = window();
    w->BtnJsmxCx->click();
    w->setCurrentRow(rowOf(*w, "X1"));
    // The editor works on the stored row behind the current list row, re-read whenever the row
    // changes.
    ASSERT_EQ(w->storedRow().count(), 1);
    EXPECT_EQ(w->edits[0]->text(), "420100");  // PayDept
    // Typed and not saved: dropped on a row change.
    w->edits[0]->setText("999");
    // Going away and back loads the row from the table again, which discards the typed 999.
    w->setCurrentRow(rowOf(*w, "T1"));
    w->setCurrentRow(rowOf(*w, "X1"));
    EXPECT_EQ(w->edits[0]->text(), "420100");
    w->edits[0]->setText("420199");
    w->BtnSave->click();
    EXPECT_EQ(db::scalar(dm->MainConnection, "select PayDept from YB_JSXX where DJID='X1'").toString(), "420199");
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("保存成功！"));
    ASSERT_FALSE(log().isEmpty());
    // The log keeps the value from before the save, 420100 and not 420199, so what was overwritten
    // can still be found.
    EXPECT_TRUE(log().last().contains("PayDept:420100")) << log().last().toStdString();
    // The totals row has no stored row.
    w->setCurrentRow(w->CdsJsmx().count() - 1);
    // With no stored row behind it the editor empties its fields, so values of the row shown
    // before cannot be mistaken for the total's.
    EXPECT_EQ(w->storedRow().count(), 0);
    EXPECT_TRUE(w->edits[0]->text().isEmpty());
}

// Groups are formed from settled rows of the department and its sub-departments. All the rows here
// share the same clearing codes, so one group and one totals row result.
TEST_P(CheckLedger, GroupsSumSalesLessReturnsAndTheCentreAnswersEach)
{
    nation::TotalsFilter f;
    f.from = kFrom;
    f.to = kTo;
    f.department = QStringLiteral("01");
    RowSet groups(dm->MainConnection);
    nation::SetupTotalsColumns(groups);
    nation::ReadTotals(*dm, f, {}, groups);
    // X1 100 − T1 100 + X4 25 + X6 12 (cash only), four rows.
    ASSERT_EQ(groups.count(), 2);
    EXPECT_DOUBLE_EQ(groups.value(0, "medfee_sumamt").toDouble(), 37);
    // A return lowers the amount but still adds to the count, so four rows give 4 and not 2.
    EXPECT_EQ(groups.value(0, "fixmedins_setl_cnt").toInt(), 4);
    // Two columns hold the clearing type: clr_type is the text for the reader, clr_type_ the bare
    // code.
    EXPECT_EQ(groups.value(0, "clr_type").toString(), QStringLiteral("药店购药(41)"));
    EXPECT_EQ(groups.value(0, "clr_type_").toString(), "41");
    EXPECT_EQ(groups.value(1, "mdtrtarea_admvs").toString(), nation::kLedgerTotalRow);

    // Without the cash: the cash-only sale drops out, the fee is fund + account.
    f.includeCash = false;
    RowSet noCash(dm->MainConnection);
    nation::SetupTotalsColumns(noCash);
    nation::ReadTotals(*dm, f, {}, noCash);
    EXPECT_EQ(noCash.value(0, "fixmedins_setl_cnt").toInt(), 3);
    // Fund plus account: X1 90 - T1 90 + X4 25 = 25. X6 has 0 of both and is left out, which
    // brings the count from 4 to 3.
    EXPECT_DOUBLE_EQ(noCash.value(0, "medfee_sumamt").toDouble(), 25);

    // Only the sale and its return: a zero total is an empty cell, count 2.
    f.department = QStringLiteral("01");
    // Status "2" takes X4 and X6 out of the groups. Cash is still excluded, so the remaining pair
    // is 90 - 90 = 0.
    db::exec(dm->MainConnection, "update YB_JSXX set Status='2' where DJID in ('X4','X6')");
    RowSet pair(dm->MainConnection);
    nation::SetupTotalsColumns(pair);
    nation::ReadTotals(*dm, f, {}, pair);
    EXPECT_TRUE(pair.value(0, "medfee_sumamt").isNull());
    EXPECT_EQ(pair.value(0, "fixmedins_setl_cnt").toInt(), 2);
}

TEST_P(CheckLedger, TheWindowReconcilesEachGroupAndAFailureReadsAbnormal)
{
    auto province = std::make_shared<RecordingProvince>();
    // Declared before the window so that it is destroyed after it; the window is handed a plain
    // pointer to it.
    TYB_NationService service(*dm, province);
    service.Api->SignNo = QStringLiteral("S1");
    auto w = window();
    w->setService(&service);
    // Found by department code, because the box shows names.
    w->dzzPeriod.department->setCurrentIndex(w->dzzPeriod.department->findData("01"));
    w->BtnDzzCx->click();
    ASSERT_EQ(w->CdsDzzResult().count(), 2);
    // The current group proposes the new application's year, month and bare clearing type.
    EXPECT_EQ(w->edt_clr_year->text(), "2026");
    EXPECT_EQ(w->cmb_clr_month->currentText(), "03");
    EXPECT_EQ(w->edt_clr_type->text(), "41");
    // Row 1 is the totals row, which has no clearing type to propose. Going back to row 0 selects
    // the real group again.
    w->setCurrentGroup(1);
    EXPECT_TRUE(w->edt_clr_type->text().isEmpty());
    w->setCurrentGroup(0);
    peer.answer("3201", NationReply::refused(QStringLiteral("对账期间未结束")));
    // The totals row sends nothing: one group, so one request.
    w->BtnDzzHd->click();
    ASSERT_EQ(peer.requestsFor("3201").size(), 1);
    const QJsonObject data = peer.requestsFor("3201")[0].message.value("input").toObject().value("data").toObject();
    EXPECT_EQ(data.value("clr_type").toString(), "41");
    // A refusal is written into the group's own row, as result and reason.
    EXPECT_EQ(w->CdsDzzResult().value(0, "stmt_rslt").toString(), QStringLiteral("异常"));
    EXPECT_EQ(w->CdsDzzResult().value(0, "stmt_rslt_dscr").toString(), QStringLiteral("对账期间未结束"));
    // Nothing stored changes.
    EXPECT_EQ(status("XSD", "X1"), "1");

    // 黑龙江 with foreign settlements chosen sends 3260.
    dm->Settings.YB_District = QStringLiteral("黑龙江");
    w->dzzForeign2->setChecked(true);
    w->BtnDzzCx->click();
    // Area 420105 becomes foreign, so the stored settlements now fit the foreign choice made
    // above. The second query is needed because the groups were read before this change.
    db::exec(dm->MainConnection, "update BM_XZQH set is_local=0");
    w->BtnDzzCx->click();
    ASSERT_EQ(w->CdsDzzResult().count(), 2);
    w->BtnDzzHd->click();
    // District and foreign choice are both set, so the same button now sends 3260 in place of
    // 3201.
    EXPECT_EQ(peer.requestsFor("3260").size(), 1);
}

TEST_P(CheckLedger, TheRepairTakesTheStoredAnswerAndKeepsAnIncompleteRow)
{
    // The answer to a return carries negative amounts: medfee_sumamt -50 and acct_pay -20. The
    // repair stores them as HJ 50 and GRZF 20, in line with the positive amounts of the other
    // rows, while FHZC keeps its -50.
    const QJsonObject full{{"setlinfo", QJsonObject{{"clr_optins", "420188"}, {"clr_type", "41"},
                                                    {"inscp_scp_amt", -50}, {"hifp_pay", -30}, {"cvlserv_pay", 0},
                                                    {"hifes_pay", 0}, {"hifmi_pay", 0}, {"hifob_pay", 0},
                                                    {"maf_pay", 0}, {"oth_pay", 0}, {"fund_pay_sumamt", -30},
                                                    {"acct_pay", -20}, {"psn_cash_pay", 0}, {"cash_payamt", 0},
                                                    {"medfee_sumamt", -50}, {"setl_id", "S-NEW"}}}};
    // A JSON object is copied by value, so the inner object is taken out, changed and put back.
    // The full answer stays whole for T1.
    QJsonObject partial = full;
    QJsonObject setl = partial.value("setlinfo").toObject();
    setl.remove("acct_pay");
    partial.insert("setlinfo", setl);
    db::exec(dm->MainConnection, "update YB_JSXX set SettlementData=:d where DJID='T1'",
             {{"d", QString::fromUtf8(QJsonDocument(full).toJson(QJsonDocument::Compact))}});
    db::exec(dm->MainConnection, "update YB_JSXX set SettlementData=:d where DJID='X1'",
             {{"d", QString::fromUtf8(QJsonDocument(partial).toJson(QJsonDocument::Compact))}});
    // Period and department, then the three codes the window asks for. The first of these becomes
    // the rows' RegionCode.
    nation::RepairInput in{kFrom, kTo, QStringLiteral("01"), QStringLiteral("420105"), QStringLiteral("420105"),
                           QStringLiteral("41")};
    const nation::RepairResult result = nation::RepairSettlements(*dm, in);
    // X1 is reported by kind and id because acct_pay is missing. X4 and X6 have no stored answer
    // at all and are not reported.
    EXPECT_EQ(result.incomplete, QStringList{"XSD X1"});
    // A column name cannot be bound as a parameter, so it is put into the statement text; the id
    // is bound.
    const auto value = [&](const char* column, const char* id) {
        return db::scalar(dm->MainConnection, QStringLiteral("select %1 from YB_JSXX where DJID=:id").arg(column),
                          {{"id", id}});
    };
    EXPECT_DOUBLE_EQ(value("HJ", "T1").toDouble(), 50);
    EXPECT_DOUBLE_EQ(value("GRZF", "T1").toDouble(), 20);
    EXPECT_DOUBLE_EQ(value("FHZC", "T1").toDouble(), -50);
    EXPECT_EQ(value("SettlementNumber", "T1").toString(), "S-NEW");
    // Taken from clr_optins of the stored answer and not from the codes passed in.
    EXPECT_EQ(value("PayDept", "T1").toString(), "420188");
    EXPECT_EQ(value("RegionCode", "T1").toString(), "420105");
    // The incomplete answer leaves every amount as it was.
    EXPECT_DOUBLE_EQ(value("HJ", "X1").toDouble(), 100);
    EXPECT_DOUBLE_EQ(value("TCZF", "X1").toDouble(), 60);
    bool logged = false;
    // Looks for the amount T1 had before the repair, wherever in the log it stands.
    for (const QString& t : log())
        logged = logged || (t.contains("T1") && t.contains("HJ:100"));
    EXPECT_TRUE(logged) << log().join('\n').toStdString();
}

// The administrator's 修复 from the window: a single department is asked for first, then the
// three inputs with their proposals (the institution's division, the area just typed, "41").
TEST_P(CheckLedger, TheRepairAsksForItsThreeCodesWithTheirProposals)
{
    dm->LoginName = QStringLiteral("admin");
    auto province = std::make_shared<RecordingProvince>();
    TYB_NationService service(*dm, province);
    service.Api->SignNo = QStringLiteral("S1");
    auto w = window();
    w->setService(&service);
    // isHidden() rather than isVisible(): the window is not on screen, so isVisible() would be
    // false for any button.
    ASSERT_FALSE(w->BtnRestore->isHidden());
    // "%" stands for all permitted departments, which the repair turns down before it opens any
    // input.
    w->dzzPeriod.department->setCurrentIndex(w->dzzPeriod.department->findData("%"));
    w->BtnRestore->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请选择具体的部门")});
    prompter.clear();

    w->dzzPeriod.department->setCurrentIndex(w->dzzPeriod.department->findData("01"));
    QStringList proposed, prompts;
    // Held in a named std::function because the handler has to install itself again for the next
    // input, which a lambda stored with auto could not do.
    std::function<void(QWidget*)> answer = [&](QWidget* d) {
        auto* q = qobject_cast<TFormInputQuery*>(d);
        ASSERT_NE(q, nullptr);
        proposed << q->Edit1->text();
        prompts << q->Label1->text();
        // The first proposal is replaced so that the second input can be seen to propose what was
        // just typed, and not the division again.
        if (proposed.size() == 1)
            q->Edit1->setText(QStringLiteral("420199"));
        // Installed again before accept(), since accepting closes this input and lets the next one
        // open. The third input is the last, so nothing is left waiting after it.
        if (proposed.size() < 3)
            testkit::onNextModal(answer);
        q->accept();
    };
    testkit::onNextModal(answer);
    w->BtnRestore->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("恢复成功")});
    EXPECT_EQ(proposed, (QStringList{"420105", "420199", "41"}));
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_TRUE(prompts[0].endsWith(QStringLiteral("]定点医疗机构行政区划编码"))) << prompts[0].toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("恢复成功")});
    // X1 has no stored answer in this test, and yet its RegionCode takes the first code typed.
    EXPECT_EQ(db::scalar(dm->MainConnection, "select RegionCode from YB_JSXX where DJID='X1'").toString(), "420199");
    // Another department's row is left alone.
    EXPECT_EQ(db::scalar(dm->MainConnection, "select RegionCode from YB_JSXX where DJID='X5'").toString(), "420100");
}

// Without a "YB103" format the list prints as the plain table, previewed: the window's title,
// the period in the header and the day it was made in the footer, on A4.
TEST_P(CheckLedger, WithoutAFormatTheListPrintsAsThePlainTable)
{
    auto w = window();
    w->BtnJsmxCx->click();
    bool previewed = false;
    // Installed before the click, because the preview is modal and click() does not return until
    // it is closed. Rejecting it here closes it.
    testkit::onNextModal([&](QWidget* d) {
        previewed = qobject_cast<report::TFormReportPreview*>(d) != nullptr;
        qobject_cast<QDialog*>(d)->reject();
    });
    w->BtnJsmxDY->click();
    EXPECT_TRUE(previewed);
    // The period under the names by which a print format can ask for it.
    EXPECT_EQ(w->PrintValue(QStringLiteral("起始日期"))->toString(), "2026-03-01");
    EXPECT_EQ(w->PrintValue(QStringLiteral("截止日期"))->toString(), "2026-03-31");

    QTemporaryDir dir;
    // The preview cannot be read for its text, so the same columns, options and rows are rendered
    // once more into a PDF.
    const QList<TablePrintColumn> columns = TablePrintColumns(*w->DBGridEh1);
    report::ReportEngine engine(TablePrintTemplate(w->printOptions(), columns));
    engine.SetDataset("DATA", TablePrintDataset(*w->DBGridEh1->view()->model(), columns));
    const QString pdf = dir.filePath("ledger.pdf");
    engine.SavePdf(pdf);
    const QString text = testkit::PdfPageTexts(pdf).join("\n");
    EXPECT_TRUE(text.contains(QStringLiteral("对账"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("日期范围:2026-03-01至2026-03-31"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("制表日期：") + QDate::currentDate().toString("yyyy-MM-dd")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("王小明"))) << text.toStdString();
    // Rendered at 50 dots per inch; with -singlefile the picture is called page.png, without a
    // page number.
    testkit::RunTool("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, dir.filePath("page")});
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // 210 mm / 25.4 * 50 is about 413 pixels and 297 mm about 585. Comparing the shorter and the
    // longer side accepts A4 upright or on its side, and 2 pixels allow for rounding.
    EXPECT_NEAR(std::min(page.width(), page.height()), 210 / 25.4 * 50, 2);
    EXPECT_NEAR(std::max(page.width(), page.height()), 297 / 25.4 * 50, 2);
}

// A double-click opens the row's document; the totals row has none, and a kind without a
// registered window is named instead of nothing happening.
TEST_P(CheckLedger, ADoubleClickNamesADocumentKindWithoutItsWindow)
{
    auto w = window();
    w->BtnJsmxCx->click();
    w->setCurrentRow(w->CdsJsmx().count() - 1);
    w->DBGridEh1DblClick();
    // Checked before the next double-click, so the single message below can come from X1 alone.
    EXPECT_EQ(prompter.count(), 0);
    w->setCurrentRow(rowOf(*w, "X1"));
    w->DBGridEh1DblClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains("XSD")) << prompter.texts()[0].toStdString();
}

// Runs the tests above once for each database kind, which is what GetParam() returns in them.
INSTANTIATE_BOTH_KINDS(CheckLedger);

}  // namespace
