// The reconciliation window's settlement-by-settlement comparison and the clearing applications on
// each kind, against the Ferrox stand-in: the procedure and groups each district asks about, the
// platform's result files, the matching of a small month of stored settlements against the
// centre's list (GBK file in 黑龙江, the province queries in 湖北) with its two repairs, the
// back-fill of a centre-only settlement, and the applications with their cancellations.
#include "InsuranceJournal.h"
#include "NationDetailLedger.h"
#include "NationServiceFixture.h"
#include "YB_CheckLedgerForm.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "Modal.h"
#include "ui/DataGrid.h"
#include "ui/ShowMessageForm.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// Days the three periods of a window() are set to. The stored days 5 to 12 and the centre's times
// all fall inside them, so a row is left out by department, place, flag or cash and not by its
// date, unless a test narrows the range.
const QDate kFrom(2026, 3, 1);
const QDate kTo(2026, 3, 31);

// One settlement as prepare() writes it to YB_JSXX. The kind, XSD or XTD, also sets the sign: OS
// becomes 1 for XSD and -1 for XTD. A field given as nullptr here must be the flag, since
// prepare() turns no other one into a database null.
struct Stored {
    const char* kind;
    const char* id;
    const char* dept;
    int day;
    // Amounts are positive for returns too, and the last three add up to hj: S1 is 60 + 30 + 10 =
    // 100. The centre's rows carry the sign instead, so R1 is stored as 40 with OS -1 and must
    // agree with the centre's -40.
    double hj, tczf, grzf, zfzf;
    const char* setl;
    const char* visit;
    const char* area;
    const char* payDept;
    const char* payType;
    // Goes to BS and, when null, stays null there. F1 is the one row with a flag, so excluding X
    // removes its group, while a flag that no row has removes nothing.
    const char* flag;
};

// An agreeing sale and return, a sale whose cash differs, a sale the centre lacks, a sale with a
// return stored under the sale's settlement id, a flagged foreign sale of its own institution,
// and another department's sale.
const Stored kStored[] = {
    {"XSD", "S1", "01", 5, 100, 60, 30, 10, "SETL-S1", "MD-S1", "420105", "420100", "41", nullptr},
    {"XTD", "R1", "01", 6, 40, 20, 20, 0, "SETL-R1", "MD-R1", "420105", "420100", "41", nullptr},
    {"XSD", "S2", "01", 7, 50, 30, 10, 10, "SETL-S2", "MD-S2", "420105", "420100", "41", nullptr},
    {"XSD", "S3", "01", 8, 20, 20, 0, 0, "SETL-S3", "MD-S3", "420105", "420100", "41", nullptr},
    {"XSD", "S4", "01", 9, 80, 40, 40, 0, "SETL-S4", "MD-S4", "420105", "420100", "41", nullptr},
    {"XTD", "R2", "01", 10, 80, 40, 40, 0, "SETL-S4", "MD-S4", "420105", "420100", "41", nullptr},
    {"XSD", "F1", "01", 11, 10, 10, 0, 0, "SETL-F1", "MD-F1", "110101", "110100", "41", "X"},
    {"XSD", "S5", "02", 12, 9, 9, 0, 0, "SETL-S5", "MD-S5", "420105", "420100", "11", nullptr},
};

// The same text must stand in the last row of kCentre, which no stored row matches. It is 20
// characters long because the back-fill test cuts its document id from the last 15 of them.
const QString kCentreOnly = QStringLiteral("H4201000000012345678");

// The centre's rows: setl_id, refund flag, visit, name, time, fee, fund, account, cash.
struct Centre {
    // The first row writes setl-s1 where SETL-S1 is stored. The expected result is 平, so the
    // matching must ignore case, and the list must keep the centre's spelling: tests look the row
    // up in lower case.
    const char* setl;
    const char* refund;
    const char* visit;
    const char* name;
    // The first row ends in 10:00:07 while the stored time is 10:00:00. These seven seconds don't
    // spoil the agreement; they are what the date repair has to write back.
    const char* time;
    // Negative for refunds. SETL-S2 has a cash of 12 against the stored 10, with the other three
    // amounts equal, so the cash alone decides that it does not agree.
    double fee, fund, acct, cash;
};
// SETL-S3 and SETL-F1 are absent on purpose, to come out as held by the pharmacy alone. SETL-R2
// has its own id here, while the stored return R2 bears SETL-S4: before the repair it looks like a
// centre-only row. Both sides of that return share the visit MD-S4.
const Centre kCentre[] = {
    {"setl-s1", "0", "MD-S1", "王小明", "2026-03-05 10:00:07", 100, 60, 30, 10},
    {"SETL-R1", "1", "MD-R1", "李四", "2026-03-06 10:00:00", -40, -20, -20, 0},
    {"SETL-S2", "0", "MD-S2", "张三丰", "2026-03-07 10:00:00", 50, 30, 10, 12},
    {"SETL-S4", "0", "MD-S4", "赵五", "2026-03-09 10:00:00", 80, 40, 40, 0},
    {"SETL-R2", "1", "MD-S4", "赵五", "2026-03-10 10:00:00", -80, -40, -40, 0},
    {"H4201000000012345678", "0", "MD-C1", "钱七", "2026-03-12 09:30:00", 30, 30, 0, 0},
};

// A missing level gives an empty object and no crash, so a request of the wrong shape shows up as
// an empty value in the comparison that follows.
QJsonObject dataOf(const testkit::NationRequest& r) { return r.message.value("input").toObject().value("data").toObject(); }

// 湖北 reaches the platform through its province server: one answer per transaction.
class ScriptedProvince : public RecordingProvince {
public:
    QJsonObject Call(nation::TransportKind transport, const QString& infno, const QJsonObject& message,
                     nation::Delivery& delivery) override
    {
        sent.append({transport, infno, message});
        delivery = nation::Delivery::Answered;
        return answers.value(infno, QJsonObject{{"code", "0"}, {"message", QStringLiteral("未设答复")}});
    }
    // A second call for the same transaction replaces the first. The answer is not used up by a
    // call: a run that asks for two groups gets the same rows twice.
    void answer(const QString& infno, const QJsonValue& output) { answers.insert(infno, QJsonObject{{"code", "1"}, {"output", output}}); }
    // Keeps the order of sending, so last() is the newest request. The list goes on growing over a
    // test until the test clears sent.
    QList<Sent> sentFor(const QString& infno) const
    {
        QList<Sent> found;
        for (const Sent& s : sent)
            if (s.infno == infno)
                found << s;
        return found;
    }
    // Kept apart from sent, so clearing the requests between two runs leaves the scripted answers
    // in force.
    QHash<QString, QJsonObject> answers;
};

QJsonObject dataOf(const Sent& s) { return s.message.value("input").toObject().value("data").toObject(); }
// For checks that a value stands somewhere in the message, where the test does not pin the field
// it is sent in.
QString textOf(const Sent& s) { return QString::fromUtf8(QJsonDocument(s.message).toJson(QJsonDocument::Compact)); }

class DetailLedger : public testkit::BothKinds {
protected:
    DetailLedger() : testkit::BothKinds(testkit::Contents::BaseData) {}
    // The service was built on *dm and goes first; the connection is closed before its module is
    // freed. The key file is a static setting that would outlive the fixture and point into a
    // deleted folder, so it is reset here. The test on dm covers a prepare() that stopped before
    // making it.
    void TearDown() override
    {
        service.reset();
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        SecretBox::SetKeyFile({});
        testkit::BothKinds::TearDown();
    }
    QTemporaryDir keys;
    // Declared before dm, so it is destroyed after it. The data module comes from this folder, and
    // downloaded() writes its files below it.
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
    testkit::FakeNationPeer peer;
    // Shared with the service, so that renewService() can replace the service while the scripted
    // answers and the recorded requests stay.
    std::shared_ptr<ScriptedProvince> province = std::make_shared<ScriptedProvince>();
    std::unique_ptr<TYB_NationService> service;

    // The key file is pointed into the temporary folder before anything else, and the connection
    // is opened before the first db::exec. Any test that needs another district or operator
    // changes dm afterwards, so the values here are the starting point for all of them.
    void prepare() override
    {
        SecretBox::SetKeyFile(QDir(keys.path()).filePath(QStringLiteral("secret.key")));
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->OperatorCode = QStringLiteral("0007");
        completeSettings(dm->Settings, peer.address());
        // An ordinary operator. The tests of the repairs and of the full application list switch
        // to admin, whose rights are wider.
        dm->LoginName = QStringLiteral("zhangsan");
        dm->OperatorName = QStringLiteral("张三");
        dm->OperatorDept = QStringLiteral("01");
        // Written as a quoted list ready for an SQL condition. Department 03 exists in BM_BM but
        // is left out here, so that a test can show its rows being withheld.
        dm->DeptRights = QStringLiteral("'01','0101','02'");
        dm->SessionDate = QDate(2026, 3, 31);
        db::Connection& c = dm->MainConnection;
        // Region 420100, insurance 310, medical type 41 and status 1 are the same for all rows.
        // The groups therefore differ by department, PayDept and PayType alone: 湖北, which groups
        // by region and medical type, sees a single group. The time is 10:00 sharp, which the date
        // repair relies on.
        for (const Stored& s : kStored)
            db::exec(c,
                     "insert into YB_JSXX (DJLX, DJID, OS, BMBM, RegionCode, AreaCode, PayDept, PayType, InsuranceType, "
                     "Status, SettlementDate, SettlementNumber, VisitNumber, PersonCode, PersonName, MedicalType, HJ, "
                     "TCZF, GRZF, ZFZF, BS) values (:k, :id, :os, :dept, '420100', :area, :paydept, :paytype, '310', "
                     "'1', :at, :setl, :visit, :psn, :name, '41', :hj, :tczf, :grzf, :zfzf, :bs)",
                     {{"k", s.kind}, {"id", s.id}, {"os", QString(s.kind) == "XSD" ? 1 : -1}, {"dept", s.dept},
                      {"area", s.area}, {"paydept", s.payDept}, {"paytype", s.payType},
                      {"at", QDateTime(QDate(2026, 3, s.day), QTime(10, 0))}, {"setl", s.setl}, {"visit", s.visit},
                      {"psn", QStringLiteral("P-") + s.id}, {"name", QStringLiteral("参保人") + s.id}, {"hj", s.hj},
                      {"tczf", s.tczf}, {"grzf", s.grzf}, {"zfzf", s.zfzf},
                      {"bs", s.flag ? QVariant(QString::fromLatin1(s.flag)) : QVariant()}});
        // The database starts with base data, so these tables are emptied to make the expected
        // names and counts depend on this fixture alone. With GG_LOG empty, log() returns just
        // what the test itself caused.
        for (const char* table : {"BM_XZQH", "BM_XZLX", "BM_QSJG", "GG_LOG", "YB_JSSQ"})
            db::exec(c, QStringLiteral("delete from ") + table);
        // Removes these four codes before they are inserted again, as the base data may hold them
        // already. Other departments are left alone.
        db::exec(c, "delete from BM_BM where BM in ('01', '0101', '02', '03')");
        // 0101 is a branch of 01 at the second level. The application list for 01 must include it.
        db::exec(c, "insert into BM_BM (BM, MC, CC, QY_FLAG) values ('01', :a, 1, 'T'), ('0101', :b, 2, 'T'), "
                    "('02', :c, 1, 'T'), ('03', :d, 1, 'T')",
                 {{"a", QStringLiteral("门店一")}, {"b", QStringLiteral("门店一分部")}, {"c", QStringLiteral("门店二")},
                  {"d", QStringLiteral("门店三")}});
        // Names for the local codes only. The totals of page 4 build 武汉市(420100) from the second
        // row; the foreign codes 110100 and 110101 get no name here.
        db::exec(c, "insert into BM_XZQH (id, sn, code, name, pid, is_use, is_local) values "
                    "('1', 1, '420105', :n, '0', 1, 1), ('2', 2, '420100', :m, '0', 1, 1)",
                 {{"n", QStringLiteral("武汉市江汉区")}, {"m", QStringLiteral("武汉市")}});
        db::exec(c, "insert into BM_XZLX (BM, MC, QY_FLAG) values ('310', :n, 'T')", {{"n", QStringLiteral("职工基本医疗保险")}});
        renewService();
    }
    // Call this after changing the district and before window(). It frees the former service, and
    // an open window still holds a plain pointer to that one. The signing number belongs to the
    // service's own Api object, so it has to be set again each time.
    void renewService()
    {
        service = std::make_unique<TYB_NationService>(*dm, province);
        service->Api->SignNo = QStringLiteral("S1");
    }
    // The window borrows the service without owning it. In the tests the window is a local
    // variable, so it is gone before TearDown() frees the service.
    std::unique_ptr<TFormYB_CheckLedger> window()
    {
        auto w = std::make_unique<TFormYB_CheckLedger>(nullptr, *dm);
        w->setService(service.get());
        // The three pages with a period start alike: March 2026 and department 01. The department
        // is found by its code and not by the shown name; tests pick % in the same way for all
        // departments.
        for (LedgerPeriod* p : {&w->dzzPeriod, &w->dmxzPeriod, &w->jssqPeriod}) {
            p->from->setDate(kFrom);
            p->to->setDate(kTo);
            p->department->setCurrentIndex(p->department->findData("01"));
        }
        return w;
    }
    // Puts a file where the program's downloads go and returns the path that a scripted 9102 or
    // 3262 then names. The bytes are written untouched, so the caller chooses the encoding: UTF-8
    // for the result file, GBK for the centre's list. The file is closed on return, before a
    // window reads it.
    QString downloaded(const QString& name, const QByteArray& bytes) const
    {
        QDir(folder.path()).mkpath("Ferrox/download");
        const QString path = QDir(folder.path()).filePath("Ferrox/download/" + name);
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a
        // string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QDir::toNativeSeparators(path);
    }
    // The centre's list as 黑龙江's file: 44 tab-separated values a line, GBK.
    QByteArray centreFile() const
    {
        QStringList lines;
        for (const Centre& c : kCentre) {
            // Starts with 44 empty strings, and the values are set by position. The unset ones
            // still produce their tabs, 43 in a line, so the later values keep their places.
            QStringList v(44);
            v[0] = c.setl;
            v[2] = c.visit;
            v[3] = QStringLiteral("P-") + c.visit;
            v[4] = QString::fromUtf8(c.name);
            v[7] = QStringLiteral("H42010500001");
            v[8] = QStringLiteral("测试大药房");
            v[9] = c.time;
            v[10] = QStringLiteral("41");
            v[12] = QStringLiteral("41");
            v[15] = QString::number(c.fee);
            // The fund amount goes in twice, here and at position 33, just as centreJson() gives
            // it both as fund_pay_sumamt and as hifp_pay.
            v[23] = QString::number(c.fund);
            v[33] = QString::number(c.fund);
            v[35] = QString::number(c.acct);
            v[36] = QString::number(c.cash);
            v[40] = c.refund;
            lines << v.join(u'\t');
        }
        QStringEncoder gbk("GBK");
        // The last line ends in a line break too. It must not become a row of its own: the test
        // compares the whole result map, and an extra row would add an empty settlement id.
        return gbk.encode(lines.join("\r\n") + "\r\n");
    }
    // The same rows as centreFile(), under the names the province's answer uses and with amounts
    // as numbers. Both districts can thus be held to the same results.
    QJsonArray centreJson() const
    {
        QJsonArray rows;
        for (const Centre& c : kCentre)
            rows.append(QJsonObject{{"setl_id", c.setl},
                                    {"refd_setl_flag", c.refund},
                                    {"mdtrt_id", c.visit},
                                    {"psn_name", QString::fromUtf8(c.name)},
                                    {"setl_time", c.time},
                                    {"fixmedins_code", "H42010500001"},
                                    {"clr_optins", "420100"},
                                    {"medfee_sumamt", c.fee},
                                    {"fund_pay_sumamt", c.fund},
                                    {"acct_pay", c.acct},
                                    {"cash_payamt", c.cash},
                                    {"hifp_pay", c.fund}});
        return rows;
    }
    // setl_id → stmt_rslt / bill_id of the list.
    QMap<QString, QString> results(const RowSet& list, const char* column = "stmt_rslt") const
    {
        // Keyed by settlement id, so the comparison does not depend on the order of the list, and
        // two rows with one id collapse into the later one. Tests that care about the number of
        // rows check count() as well.
        QMap<QString, QString> m;
        for (int r = 0; r < list.count(); ++r)
            m.insert(list.value(r, "setl_id").toString(), list.value(r, column).toString());
        return m;
    }
    // The first row with exactly this spelling, or -1. The case counts here, unlike in the
    // matching itself: setl-s1 is found, SETL-S1 is not.
    int rowOf(const RowSet& list, const QString& setl) const
    {
        for (int r = 0; r < list.count(); ++r)
            if (list.value(r, "setl_id").toString() == setl)
                return r;
        return -1;
    }
    // A stored settlement is found by its kind and id together. The column name cannot be bound as
    // a parameter and is put into the text, so pass constants only.
    QVariant stored(const char* column, const char* kind, const char* id)
    {
        return db::scalar(dm->MainConnection, QStringLiteral("select %1 from YB_JSXX where DJLX=:k and DJID=:id").arg(column),
                          {{"k", kind}, {"id", id}});
    }
    QStringList log()
    {
        RowSet rows(dm->MainConnection);
        rows.Open("select CONTENT from GG_LOG order by ID");
        QStringList texts;
        for (int r = 0; r < rows.count(); ++r)
            texts << rows.value(r, 0).toString();
        return texts;
    }
    // Both texts must stand in one entry, which ties an old value to its new one. Without a second
    // text the empty default is contained in any entry, so the first alone decides.
    bool logged(const QString& a, const QString& b = QString())
    {
        for (const QString& t : log())
            if (t.contains(a) && t.contains(b))
                return true;
        return false;
    }
    QStringList columnsOf(const RowSet& rows) const
    {
        QStringList names;
        for (const RowSet::Column& c : rows.columns())
            names << c.name;
        return names;
    }
};

// Works on the free functions without a window: first which procedure a district gets, then which
// groups each procedure finds among the stored rows under various filters.
TEST_P(DetailLedger, EachDistrictRunsItsProcedureOverItsGroups)
{
    struct Case {
        const char* district;
        nation::DetailProcedure procedure;
        bool matchesHere;
    };
    // An empty district and those without a procedure of their own fall to Group. Matching against
    // the stored rows belongs to the first two districts alone.
    const Case cases[] = {
        {"黑龙江", nation::DetailProcedure::CentreList, true},
        {"湖北", nation::DetailProcedure::Query, true},
        {"湖北武汉", nation::DetailProcedure::Group, false},  // the setting's text must occur in the list
        {"陕西", nation::DetailProcedure::GroupWithoutType, false},
        {"浙江", nation::DetailProcedure::Group, false},
        {"湖南", nation::DetailProcedure::Group, false},
        {"", nation::DetailProcedure::Group, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nation::DetailProcedureOf(QString::fromUtf8(c.district)), c.procedure) << c.district;
        EXPECT_EQ(nation::MatchesHere(QString::fromUtf8(c.district)), c.matchesHere) << c.district;
    }

    struct Groups {
        const char* what;
        nation::DetailProcedure procedure;
        // Runs on a filter already set to March and department 01, so a case states only what it
        // changes, and may also override those defaults.
        std::function<void(nation::DetailFilter&)> set;
        QStringList columns;
        QStringList rows;
    };
    // Without changes, department 01 gives two groups: F1 with PayDept 110100, and its six other
    // rows with 420100. The choice % adds S5 as department 02 with type 11. The flag O'K holds a
    // quote, so the query must pass it correctly; no row has it, and both groups stay.
    const QList<Groups> groups = {
        {"the platform's groups", nation::DetailProcedure::Group, [](nation::DetailFilter&) {},
         {"BMBM", "RegionCode", "PayDept", "PayType"}, {"01/420100/110100/41", "01/420100/420100/41"}},
        {"every permitted department", nation::DetailProcedure::Group,
         [](nation::DetailFilter& f) { f.department = QStringLiteral("%"); }, {"BMBM", "RegionCode", "PayDept", "PayType"},
         {"01/420100/110100/41", "01/420100/420100/41", "02/420100/420100/11"}},
        {"a group made only of flagged rows stays out", nation::DetailProcedure::Group,
         [](nation::DetailFilter& f) { f.excludedFlag = QStringLiteral("X"); },
         {"BMBM", "RegionCode", "PayDept", "PayType"}, {"01/420100/420100/41"}},
        {"another flag leaves every group", nation::DetailProcedure::Group,
         [](nation::DetailFilter& f) { f.excludedFlag = QStringLiteral("O'K"); },
         {"BMBM", "RegionCode", "PayDept", "PayType"}, {"01/420100/110100/41", "01/420100/420100/41"}},
        {"foreign only", nation::DetailProcedure::Group, [](nation::DetailFilter& f) { f.local = 2; },
         {"BMBM", "RegionCode", "PayDept", "PayType"}, {"01/420100/110100/41"}},
        {"local only", nation::DetailProcedure::Group, [](nation::DetailFilter& f) { f.local = 1; },
         {"BMBM", "RegionCode", "PayDept", "PayType"}, {"01/420100/420100/41"}},
        {"陕西 without the clearing type", nation::DetailProcedure::GroupWithoutType,
         [](nation::DetailFilter& f) { f.department = QStringLiteral("%"); }, {"BMBM", "RegionCode", "PayDept"},
         {"01/420100/110100", "01/420100/420100", "02/420100/420100"}},
        {"黑龙江 without the department", nation::DetailProcedure::CentreList,
         [](nation::DetailFilter& f) { f.department = QStringLiteral("%"); }, {"RegionCode", "PayDept", "PayType"},
         {"420100/110100/41", "420100/420100/11", "420100/420100/41"}},
        {"湖北 by division and medical type", nation::DetailProcedure::Query, [](nation::DetailFilter&) {},
         {"RegionCode", "MedicalType"}, {"420100/41"}},
        {"the cash-only condition", nation::DetailProcedure::Group,
         [](nation::DetailFilter& f) {
             // 8 March holds just S3, with 20 from the fund and nothing in cash, so its group
             // survives without the cash. After the update below sets fund and account to 0, the
             // same day gives no group: these two amounts decide it.
             f.includeCash = false;
             f.from = QDate(2026, 3, 8);
             f.to = QDate(2026, 3, 8);
         },
         {"BMBM", "RegionCode", "PayDept", "PayType"}, {"01/420100/420100/41"}},
    };
    for (const Groups& g : groups) {
        nation::DetailFilter f;
        f.from = kFrom;
        f.to = kTo;
        f.department = QStringLiteral("01");
        g.set(f);
        RowSet found(dm->MainConnection);
        nation::ReadDetailGroups(*dm, f, g.procedure, found);
        QStringList rows;
        // The rows are compared in the order found, so the expectation also fixes the sorting of
        // the groups.
        for (int r = 0; r < found.count(); ++r) {
            QStringList values;
            for (const QString& c : g.columns)
                values << found.value(r, c).toString();
            rows << values.join('/');
        }
        EXPECT_EQ(rows, g.rows) << g.what;
    }
    // A sale paid only in cash leaves the groups without the cash.
    db::exec(dm->MainConnection, "update YB_JSXX set TCZF=0, GRZF=0 where DJID='S3'");
    // A new filter for the same day and department as the last case above, so that the changed
    // amounts of S3 are the only difference.
    nation::DetailFilter f;
    f.from = f.to = QDate(2026, 3, 8);
    f.department = QStringLiteral("01");
    f.includeCash = false;
    RowSet none(dm->MainConnection);
    nation::ReadDetailGroups(*dm, f, nation::DetailProcedure::Group, none);
    EXPECT_EQ(none.count(), 0);
}

// Every district but 湖北 and 黑龙江: each group's result file is appended by position, an empty
// value keeping the later ones in place; the codes become texts (湖南 its own), the refund flag
// 是/否. A name without a file is told; no name says nothing more than the service did.
TEST_P(DetailLedger, TheResultFilesFillTheListAndAMissingFileIsTold)
{
    // Eleven values a line. Result 0 becomes 平, 1 and 101 become 中心多, and the unknown 7 stays as
    // it is. SETL-X lacks the visit, the refund flag and the remark; an empty flag reads as 否. The
    // remark of SETL-R1 contains a space, so lines may be split at tabs only.
    const QString file =
        downloaded("rslt.txt", QStringLiteral("P-S1\tMD-S1\tSETL-S1\tMSG1\t0\t0\t\t100\t60\t30\t0\r\n"
                                              "P-R1\tMD-R1\tSETL-R1\tMSG2\t1\t1\t备注 有空格\t-40\t-20\t-20\t0\r\n"
                                              "P-X\t\tSETL-X\tMSG3\t101\t\t\t5\t5\t0\t0\r\n"
                                              "P-Y\tMD-Y\tSETL-Y\tMSG4\t7\t0\t\t1\t1\t0\t0\r\n")
                                   .toUtf8());
    // Three answers lead to the file: the number of the uploaded list, the number of the result
    // file, and at last the full local path. A failure at the last step is what the end of this
    // test plays through.
    peer.answer("9101", NationReply::output(QJsonObject{{"file_qury_no", "FQ1"}}));
    peer.answer("3202", NationReply::output(QJsonObject{{"fileinfo", QJsonObject{{"file_qury_no", "FQ2"}, {"filename", "rslt.txt"}}}}));
    peer.answer("9102", NationReply::output(QJsonObject{{"filename", file}}));
    auto w = window();
    // As many columns as a line of the file has values, which filling by position depends on.
    EXPECT_EQ(w->CdsDmxzResult().columns().size(), 11);
    EXPECT_FALSE(w->BtnAdd->isEnabled());
    w->Edit_BS->setText("X");
    w->BtnDmxz->click();
    EXPECT_EQ(peer.requestsFor("3202").size(), 1);  // the flagged group stays out
    EXPECT_EQ(dataOf(peer.requestsFor("3202").value(0)).value("setl_optins").toString(), "420100");
    RowSet& list = w->CdsDmxzResult();
    ASSERT_EQ(list.count(), 4) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(results(list), (QMap<QString, QString>{{"SETL-S1", QStringLiteral("平")},
                                                     {"SETL-R1", QStringLiteral("中心多")},
                                                     {"SETL-X", QStringLiteral("中心多")},
                                                     {"SETL-Y", "7"}}));
    // By settlement id: R1, S1, X, Y.
    EXPECT_EQ(results(list, "refd_setl_flag").values(),
              (QStringList{QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("否"), QStringLiteral("否")}));
    const int x = rowOf(list, "SETL-X");
    // The visit is empty and yet the fee below is 5: the empty values before it were kept as
    // places and not dropped.
    EXPECT_TRUE(list.value(x, "mdtrt_id").toString().isEmpty());
    EXPECT_DOUBLE_EQ(list.value(x, "hicent_medfee_sumamt").toDouble(), 5);
    EXPECT_EQ(list.value(rowOf(list, "SETL-R1"), "remark").toString(), QStringLiteral("备注 有空格"));
    EXPECT_DOUBLE_EQ(list.value(rowOf(list, "SETL-R1"), "hicent_acct_pay").toDouble(), -20);
    // Rows not even are drawn bright green.
    const QAbstractItemModel* drawn = w->DBGridEh3->view()->model();
    EXPECT_EQ(drawn->index(rowOf(list, "SETL-R1"), 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));
    // An even row has no colour of its own at all, which leaves it to the grid's default.
    EXPECT_FALSE(drawn->index(rowOf(list, "SETL-S1"), 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();

    // 湖南's texts.
    dm->Settings.YB_District = QStringLiteral("湖南");
    // The window stays open and X stays typed. The district is looked up again at the click: the
    // same file now gives 不平 for result 1, while 101, which 湖南 does not translate, stays a number.
    w->BtnDmxz->click();
    EXPECT_EQ(results(w->CdsDmxzResult()).value("SETL-R1"), QStringLiteral("不平"));
    EXPECT_EQ(results(w->CdsDmxzResult()).value("SETL-X"), "101");

    // Both groups, and the file gone: each group names it, the list stays empty.
    dm->Settings.YB_District = QStringLiteral("浙江");
    // Without the flag F1's group is asked about too. That makes two groups, and hence the missing
    // file is told twice.
    w->Edit_BS->clear();
    QFile::remove(file);
    w->BtnDmxz->click();
    const QString missing = QStringLiteral("调用接口下载到本地的文件(") + file + QStringLiteral(")不存在");
    EXPECT_EQ(prompter.texts(), (QStringList{missing, missing}));
    EXPECT_EQ(w->CdsDmxzResult().count(), 0);

    // No name: only the service's own box.
    prompter.clear();
    // The answer now carries no file name. Two groups give two boxes from the service, and the
    // count of 2 shows that the window adds no message about a missing file.
    peer.answer("9102", NationReply::refused(QStringLiteral("文件不存在")));
    w->BtnDmxz->click();
    ASSERT_EQ(prompter.count(), 2);
    for (const QString& t : prompter.texts())
        EXPECT_TRUE(t.startsWith(QStringLiteral("文件下载失败"))) << t.toStdString();
}

// The columns are laid out when the window is built, so each district here needs a window of its
// own. Without msgid the result moves up to position 3, which matters because the file is read by
// position.
TEST_P(DetailLedger, ShanxiHasNoMessageIdColumn)
{
    dm->Settings.YB_District = QStringLiteral("山西");
    auto w = window();
    const QStringList shanxi = columnsOf(w->CdsDmxzResult());
    EXPECT_EQ(shanxi.size(), 10);
    EXPECT_FALSE(shanxi.contains("msgid"));
    EXPECT_EQ(shanxi.value(3), "stmt_rslt");
    // A region of 山西 is not 山西 exactly: its list keeps the column.
    dm->Settings.YB_District = QStringLiteral("山西太原");
    // The window is a temporary that lives until the end of this statement. columnsOf() returns
    // the names by value, so nothing refers to the freed list.
    EXPECT_TRUE(columnsOf(window()->CdsDmxzResult()).contains("msgid"));
    dm->Settings.YB_District = QStringLiteral("湖北");
    EXPECT_EQ(window()->CdsDmxzResult().columns().size(), 48);
}

// 黑龙江: the centre's GBK file against the stored month, then with both repairs as the
// administrator; the second run reads the repaired rows even.
TEST_P(DetailLedger, HeilongjiangMatchesTheCentresFileAndRepairsDatesAndRefundIds)
{
    dm->Settings.YB_District = QStringLiteral("黑龙江");
    dm->LoginName = QStringLiteral("admin");
    renewService();
    const QString file = downloaded("hlj.txt", centreFile());
    // In this district 3261 and 3262 fetch the centre's list: the first gives the object's key,
    // the second the local file. Under the fixture's own district the same numbers stand for a
    // clearing application and its cancellation.
    peer.answer("3261", NationReply::output(QJsonObject{{"ObjectKey", "hlj/detail.txt"}}));
    peer.answer("3262", NationReply::output(QJsonObject{{"filename", file}}));
    auto w = window();
    EXPECT_FALSE(w->CheckBox2->isHidden());
    EXPECT_TRUE(w->BtnAdd->isEnabled());
    w->dmxzLocal->setChecked(true);  // the local list: the foreign stored sale is still matched
    w->BtnDmxz->click();
    // One request, because the local groups of this procedure come down to a single one,
    // 420100/420100/41.
    ASSERT_EQ(peer.requestsFor("3261").size(), 1) << prompter.texts().join('|').toStdString();
    RowSet& list = w->CdsDmxzResult();
    // Six rows from the centre and two held by the pharmacy alone. S4 and its return R2 are stored
    // under one id, so the centre's SETL-S4 does not agree and its SETL-R2 finds no partner. S5
    // does not appear, as it belongs to department 02.
    const QMap<QString, QString> first{{"setl-s1", QStringLiteral("平")},       {"SETL-R1", QStringLiteral("平")},
                                       {"SETL-S2", QStringLiteral("不平")},     {"SETL-S4", QStringLiteral("不平")},
                                       {"SETL-R2", QStringLiteral("中心多")},   {kCentreOnly, QStringLiteral("中心多")},
                                       {"SETL-S3", QStringLiteral("医药机构多")}, {"SETL-F1", QStringLiteral("医药机构多")}};
    EXPECT_EQ(results(list), first);
    EXPECT_EQ(list.value(rowOf(list, "setl-s1"), "psn_name").toString(), QStringLiteral("王小明"));
    EXPECT_EQ(list.value(rowOf(list, "setl-s1"), "bill_id").toString(), "S1");
    EXPECT_EQ(list.value(rowOf(list, "SETL-S4"), "bill_id").toString(), "R2");  // the return matched last
    EXPECT_EQ(list.value(rowOf(list, "SETL-R2"), "refd_setl_flag").toString(), QStringLiteral("是"));
    // A row the centre lacks is filled from the stored settlement: its fee, its time written out
    // with seconds, and the refund flag of a sale.
    const int s3 = rowOf(list, "SETL-S3");
    EXPECT_DOUBLE_EQ(list.value(s3, "medfee_sumamt").toDouble(), 20);
    EXPECT_EQ(list.value(s3, "setl_time").toString(), "2026-03-08 10:00:00");
    EXPECT_EQ(list.value(s3, "refd_setl_flag").toString(), QStringLiteral("否"));
    // Nothing stored changed without the boxes.
    EXPECT_EQ(stored("SettlementDate", "XSD", "S1").toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    EXPECT_EQ(stored("SettlementNumber", "XTD", "R2").toString(), "SETL-S4");
    EXPECT_TRUE(log().isEmpty());

    // With both boxes ticked the run also writes to YB_JSXX. S1 takes the centre's time, and the
    // return R2 takes SETL-R2, while the sale S4 that shared its id must keep SETL-S4. Both
    // changes are logged with the old and the new value in one entry.
    w->CheckBox2->setChecked(true);
    w->CheckBox3->setChecked(true);
    w->BtnDmxz->click();
    EXPECT_EQ(stored("SettlementDate", "XSD", "S1").toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(10, 0, 7)));
    EXPECT_EQ(stored("SettlementNumber", "XTD", "R2").toString(), "SETL-R2");
    EXPECT_EQ(stored("SettlementNumber", "XSD", "S4").toString(), "SETL-S4");
    EXPECT_TRUE(logged("XSD S1:2026-03-05 10:00:00", "2026-03-05 10:00:07")) << log().join('\n').toStdString();
    EXPECT_TRUE(logged("XTD R2 SettlementNumber:SETL-S4", "SETL-R2")) << log().join('\n').toStdString();

    // Read again: the sale and its return agree now.
    w->CheckBox2->setChecked(false);
    // Both boxes are cleared, so the last run compares without writing and its results rest on
    // what is now stored.
    w->CheckBox3->setChecked(false);
    w->BtnDmxz->click();
    EXPECT_EQ(results(w->CdsDmxzResult()).value("SETL-S4"), QStringLiteral("平"));
    EXPECT_EQ(results(w->CdsDmxzResult()).value("SETL-R2"), QStringLiteral("平"));
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();

    // Not the administrator: the boxes are hidden and repair nothing even when ticked.
    dm->LoginName = QStringLiteral("zhangsan");
    auto other = window();
    EXPECT_TRUE(other->CheckBox2->isHidden());
}

// 湖北: 5262 and 5267 per group under "全部", only 5262 under "本地结算"; the answers are matched
// the same way.
TEST_P(DetailLedger, HubeiQueriesItsListsAndMatchesThem)
{
    dm->Settings.YB_District = QStringLiteral("湖北");
    renewService();
    province->answer("5262", QJsonObject{{"result", centreJson()}});
    province->answer("5267", QJsonObject{{"result", QJsonArray{}}});
    auto w = window();
    w->BtnDmxz->click();
    // All stored rows have region 420100 and medical type 41, so there is one group and each list
    // is asked for once.
    EXPECT_EQ(province->sentFor("5262").size(), 1);
    EXPECT_EQ(province->sentFor("5267").size(), 1);
    ASSERT_FALSE(province->sentFor("5262").isEmpty()) << prompter.texts().join('|').toStdString();
    const QJsonObject asked = dataOf(province->sentFor("5262").value(0));
    EXPECT_EQ(asked.value("med_type").toString(), "41");
    EXPECT_EQ(asked.value("q_begntime").toString(), "2026-03-01 00:00:00");
    RowSet& list = w->CdsDmxzResult();
    EXPECT_EQ(results(list).value("setl-s1"), QStringLiteral("平"));
    EXPECT_EQ(results(list).value("SETL-S2"), QStringLiteral("不平"));
    EXPECT_EQ(results(list).value(kCentreOnly), QStringLiteral("中心多"));
    EXPECT_EQ(results(list).value("SETL-S3"), QStringLiteral("医药机构多"));
    // The same eight rows as from the 黑龙江 file: six of the centre's and, besides, S3 and F1. The
    // empty answer to 5267 adds none.
    EXPECT_EQ(list.count(), 8);

    // Drops the requests of the run before, so that the counts below belong to one click each. The
    // answers remain.
    province->sent.clear();
    w->dmxzLocal->setChecked(true);
    w->BtnDmxz->click();
    EXPECT_EQ(province->sentFor("5262").size(), 1);
    EXPECT_TRUE(province->sentFor("5267").isEmpty());
    province->sent.clear();
    w->dmxzForeign->setChecked(true);
    w->BtnDmxz->click();
    EXPECT_TRUE(province->sentFor("5262").isEmpty());
    EXPECT_EQ(province->sentFor("5267").size(), 1);  // the foreign sale's group
}

TEST_P(DetailLedger, TheBackFillTakesOnlyACentreOnlyRowUnderAFreeKey)
{
    dm->Settings.YB_District = QStringLiteral("湖北");
    renewService();
    province->answer("5262", QJsonObject{{"result", centreJson()}});
    province->answer("5267", QJsonObject{{"result", QJsonArray{}}});
    auto w = window();
    w->BtnDmxz->click();
    RowSet& list = w->CdsDmxzResult();
    // The new row's document id is the last 15 characters of the settlement id:
    // H4201000000012345678 gives 000000012345678. Two settlements with the same ending would want
    // the same key, which is the clash tested below.
    const QString id = kCentreOnly.right(15);

    // "全部" departments and a row that is not the centre's alone are refused.
    w->dmxzPeriod.department->setCurrentIndex(w->dmxzPeriod.department->findData("%"));
    // Here the row is fit and the department is not; at the second click it is the other way
    // round. Each refusal thus has one possible cause.
    w->setCurrentDetail(rowOf(list, kCentreOnly));
    w->BtnAdd->click();
    w->dmxzPeriod.department->setCurrentIndex(w->dmxzPeriod.department->findData("01"));
    w->setCurrentDetail(rowOf(list, "setl-s1"));
    w->BtnAdd->click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("请选择具体的部门"), QStringLiteral("只能补登[中心多]的记录")}));
    prompter.clear();

    // Another settlement already holds the key: refused, nothing written.
    db::exec(dm->MainConnection,
             "insert into YB_JSXX (DJLX, DJID, OS, BMBM, Status, SettlementNumber, HJ) values ('XSD', :id, 1, '01', '1', "
             "'OTHER', 1)",
             {{"id", id}});
    // The row planted above has the kind and id that the back-fill would use. The box has to name
    // the settlement found there, and that row must still be OTHER afterwards.
    w->setCurrentDetail(rowOf(list, kCentreOnly));
    w->BtnAdd->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains("OTHER")) << prompter.texts()[0].toStdString();
    EXPECT_EQ(stored("SettlementNumber", "XSD", id.toUtf8().constData()).toString(), "OTHER");
    prompter.clear();

    // Frees the key. The list's current row has not moved since the refusal, so the next click
    // tries the same settlement again.
    db::exec(dm->MainConnection, "delete from YB_JSXX where SettlementNumber='OTHER'");
    w->BtnAdd->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("补登成功！")});
    // Kept in a variable because stored() takes a plain character pointer, which must stay valid
    // over all the checks that follow.
    const QByteArray key = id.toUtf8();
    EXPECT_EQ(stored("SettlementNumber", "XSD", key).toString(), kCentreOnly);
    EXPECT_EQ(stored("BMBM", "XSD", key).toString(), "01");
    // Differs from the 420100 of the prepared rows. 湖北 groups by region, so the next run has two
    // groups where the first had one.
    EXPECT_EQ(stored("RegionCode", "XSD", key).toString(), "420105");
    EXPECT_EQ(stored("PayDept", "XSD", key).toString(), "420100");
    EXPECT_EQ(stored("Status", "XSD", key).toString(), "1");
    EXPECT_EQ(stored("OS", "XSD", key).toInt(), 1);
    EXPECT_DOUBLE_EQ(stored("HJ", "XSD", key).toDouble(), 30);
    EXPECT_DOUBLE_EQ(stored("JBTC", "XSD", key).toDouble(), 30);
    EXPECT_EQ(stored("PersonName", "XSD", key).toString(), QStringLiteral("钱七"));
    EXPECT_EQ(stored("SettlementDate", "XSD", key).toDateTime(), QDateTime(QDate(2026, 3, 12), QTime(9, 30)));
    EXPECT_TRUE(logged(documents::BackFilledLogText("XSD", id, kCentreOnly))) << log().join('\n').toStdString();
    // The list row stays as it was; the stored row has no document and is no unreconciled sale.
    EXPECT_EQ(results(list).value(kCentreOnly), QStringLiteral("中心多"));
    QStringList unreconciled;
    // S1 is the control: it is listed as unreconciled, so the absence of the back-filled sale is
    // not due to an empty list.
    for (const QVariantMap& m : documents::InsuranceJournal::Unreconciled(dm->MainConnection))
        unreconciled << m.value("DJID").toString();
    EXPECT_FALSE(unreconciled.contains(id));
    EXPECT_TRUE(unreconciled.contains("S1"));

    // The next run matches it (its division is a group of its own now, whose answer the stand-in
    // repeats: the first row is the one matched).
    w->BtnDmxz->click();
    RowSet& again = w->CdsDmxzResult();
    EXPECT_EQ(again.value(rowOf(again, kCentreOnly), "stmt_rslt").toString(), QStringLiteral("平"));
    // One request from the first run and two from this one, for regions 420100 and 420105; the
    // requests were not cleared in between.
    EXPECT_EQ(province->sentFor("5262").size(), 3);
}

TEST_P(DetailLedger, MonthBoundsEndOnTheMonthsLastDay)
{
    struct Case {
        const char* year;
        const char* month;
        bool ok;
        const char* begin;
        const char* end;
    };
    // 2024 is a leap year and 2023 is not. A month of one digit is accepted and padded, so 5 gives
    // 2024-05-01. Month 13 and a year that is no number are refused.
    const Case cases[] = {
        {"2024", "12", true, "2024-12-01 00:00:00", "2024-12-31 23:59:59"},
        {"2024", "02", true, "2024-02-01 00:00:00", "2024-02-29 23:59:59"},
        {"2023", "02", true, "2023-02-01 00:00:00", "2023-02-28 23:59:59"},
        {"2024", "5", true, "2024-05-01 00:00:00", "2024-05-31 23:59:59"},
        {"2024", "13", false, "", ""},
        {"abcd", "01", false, "", ""},
    };
    for (const Case& c : cases) {
        QString begin, end;
        EXPECT_EQ(nation::MonthBounds(c.year, c.month, begin, end), c.ok) << c.year << c.month;
        // The two bounds mean something only after a true result, so they are not looked at after
        // a refusal.
        if (c.ok) {
            EXPECT_EQ(begin, c.begin);
            EXPECT_EQ(end, c.end);
        }
    }
}

// Page 2's new application and its cancellation: the checks in order, a refusal stores nothing,
// an accepted application is listed with the year and month as typed, and cancelled by its number.
TEST_P(DetailLedger, AClearingApplicationIsStoredListedAndCancelled)
{
    auto w = window();
    EXPECT_EQ(w->PageControl2->currentIndex(), 1);
    // Four clicks, each with the earlier gap mended and the next one open, so that each brings its
    // own box and none gets as far as the platform.
    w->dzzPeriod.department->setCurrentIndex(w->dzzPeriod.department->findData("%"));
    w->BtnApply1->click();
    w->dzzPeriod.department->setCurrentIndex(w->dzzPeriod.department->findData("01"));
    w->edt_clr_year->clear();
    w->BtnApply1->click();
    w->edt_clr_year->setText("2024");
    w->cmb_clr_month->setCurrentText("");
    w->BtnApply1->click();
    w->cmb_clr_month->setCurrentText("5");
    w->edt_clr_type->clear();
    w->BtnApply1->click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("请先选择[部门]!"), QStringLiteral("请先填写[清算年度]!"),
                                             QStringLiteral("请先填写[清算月份]!"), QStringLiteral("请先填写[清算类别]!")}));
    EXPECT_TRUE(peer.requestsFor("3261").isEmpty());
    prompter.clear();

    // Answered No: nothing sent.
    w->edt_clr_type->setText("41");
    // All fields are filled now, so the question appears; its No must stop the application before
    // anything is sent.
    prompter.answerNo();
    w->BtnApply1->click();
    EXPECT_TRUE(peer.requestsFor("3261").isEmpty());

    // Refused: the platform's message, nothing stored.
    prompter.clear();
    peer.answer("3261", NationReply::refused(QStringLiteral("本月已申请")));
    prompter.answerYes();
    w->BtnApply1->click();
    ASSERT_EQ(peer.requestsFor("3261").size(), 1);
    // Year and month are joined just as typed, 2024 and 5, without a zero in front. The stored row
    // must carry the same 20245.
    EXPECT_EQ(dataOf(peer.requestsFor("3261")[0]).value("clr_ym").toString(), "20245");
    EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from YB_JSSQ").toInt(), 0);
    EXPECT_FALSE(prompter.texts().contains(QStringLiteral("结算申请成功")));

    prompter.clear();
    peer.answer("3261", NationReply::output(QJsonObject{{"clr_appy_sn", "SN1"}}));
    prompter.answerYes();
    w->BtnApply1->click();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("结算申请成功"));
    // Read without another click: an accepted application is in the list at once.
    RowSet& apps = w->SQL_YB_JSSQ();
    ASSERT_EQ(apps.count(), 1);
    EXPECT_EQ(apps.value(0, "clr_ym").toString(), "20245");
    EXPECT_EQ(apps.value(0, "clr_appy_sn").toString(), "SN1");
    EXPECT_EQ(apps.value(0, "clr_type").toString(), "41");
    EXPECT_EQ(apps.value(0, "department_id").toString(), "01");
    EXPECT_EQ(apps.value(0, "begin_date").toString(), "2026-03-01");
    EXPECT_EQ(apps.value(0, "end_date").toString(), "2026-03-31");
    EXPECT_EQ(apps.value(0, "operator").toString(), QStringLiteral("张三"));
    EXPECT_EQ(apps.value(0, "status").toString(), "1");
    const QAbstractItemModel* shown = w->DBGridEh4->view()->model();
    const int statusColumn = w->DBGridEh4->columnOf("status_name");
    // A missing column would make the cell checks below look at an invalid index, so the test
    // stops here instead.
    ASSERT_GE(statusColumn, 0);
    EXPECT_EQ(shown->index(0, statusColumn).data().toString(), QStringLiteral("已申请"));

    // Cancelled by its number; a cancelled row asks nothing more.
    prompter.clear();
    peer.answer("3262", NationReply::output(QJsonObject{}));
    // The double-click works on the current row, so one has to be chosen first.
    w->setCurrentApplication(0);
    prompter.answerYes();
    w->DBGridEh4DblClick();
    ASSERT_EQ(peer.requestsFor("3262").size(), 1);
    EXPECT_EQ(dataOf(peer.requestsFor("3262")[0]).value("clr_appy_sn").toString(), "SN1");
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("撤销成功!"));
    EXPECT_EQ(w->SQL_YB_JSSQ().value(0, "status").toString(), "2");
    EXPECT_EQ(w->DBGridEh4->view()->model()->index(0, statusColumn).data().toString(), QStringLiteral("已撤销"));
    prompter.clear();
    // The status is 2 by now. No question comes up, and the number of requests stays at one.
    w->DBGridEh4DblClick();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(peer.requestsFor("3262").size(), 1);
}

TEST_P(DetailLedger, ShaanxiAppliesForTheMonthWithoutAClearingType)
{
    dm->Settings.YB_District = QStringLiteral("陕西");
    renewService();
    auto w = window();
    w->edt_clr_year->setText("2024");
    w->cmb_clr_month->setCurrentText("02");
    w->edt_clr_type->clear();
    // 陕西 uses its own pair, 2701_A and 2702_A. The event id from the first is stored in
    // clr_appy_sn, the column other districts use for their number, and goes back as
    // clr_appy_evt_id on cancelling. The empty clearing type is no obstacle here.
    peer.answer("2701_A", NationReply::output(QJsonObject{{"clr_appy_evt_id", "EVT1"}}));
    prompter.answerYes();
    w->BtnApply1->click();
    ASSERT_EQ(peer.requestsFor("2701_A").size(), 1) << prompter.texts().join('|').toStdString();
    const QJsonObject sent = dataOf(peer.requestsFor("2701_A")[0]);
    // The application's dates come from the typed month, February 2024 with its 29 days, and not
    // from the window's period in March 2026.
    EXPECT_EQ(sent.value("begndate").toString(), "2024-02-01 00:00:00");
    EXPECT_EQ(sent.value("enddate").toString(), "2024-02-29 23:59:59");
    ASSERT_EQ(w->SQL_YB_JSSQ().count(), 1);
    EXPECT_EQ(w->SQL_YB_JSSQ().value(0, "clr_appy_sn").toString(), "EVT1");
    EXPECT_EQ(w->SQL_YB_JSSQ().value(0, "clr_ym").toString(), "202402");

    peer.answer("2702_A", NationReply::output(QJsonObject{}));
    prompter.answerYes();
    w->setCurrentApplication(0);
    w->DBGridEh4DblClick();
    ASSERT_EQ(peer.requestsFor("2702_A").size(), 1);
    EXPECT_EQ(dataOf(peer.requestsFor("2702_A")[0]).value("clr_appy_evt_id").toString(), "EVT1");
    EXPECT_TRUE(peer.requestsFor("3262").isEmpty());
    EXPECT_EQ(db::scalar(dm->MainConnection, "select status from YB_JSSQ").toString(), "2");
}

TEST_P(DetailLedger, AnAcceptedApplicationWhoseWriteFailsIsToldWithItsNumber)
{
    // A trigger makes the insert into YB_JSSQ fail after the platform has accepted. PostgreSQL
    // needs a function for it; the other kind raises the error in the trigger itself. GG_LOG is
    // not touched, so the log entry can still be written.
    db::Connection& c = dm->MainConnection;
    if (c.kind() == db::Kind::PostgreSQL) {
        c.execute("create function refuse_jssq() returns trigger language plpgsql as $$ begin raise exception "
                  "'refused'; end $$");
        c.execute("create trigger refuse_jssq before insert on yb_jssq for each row execute function refuse_jssq()");
    } else {
        c.execute("create trigger refuse_jssq before insert on YB_JSSQ begin select raise(abort, 'refused'); end");
    }
    auto w = window();
    w->edt_clr_year->setText("2026");
    w->cmb_clr_month->setCurrentText("03");
    w->edt_clr_type->setText("41");
    peer.answer("3261", NationReply::output(QJsonObject{{"clr_appy_sn", "SN-KEEP"}}));
    prompter.answerYes();
    w->BtnApply1->click();
    ASSERT_FALSE(prompter.texts().isEmpty());
    // The application exists at the platform although no row could be stored, and cancelling needs
    // its number. So the number must reach both the operator's box and the log, and no success may
    // be told.
    EXPECT_TRUE(prompter.texts().last().contains("SN-KEEP")) << prompter.texts().last().toStdString();
    EXPECT_FALSE(prompter.texts().contains(QStringLiteral("结算申请成功")));
    EXPECT_TRUE(logged("SN-KEEP")) << log().join('\n').toStdString();
}

TEST_P(DetailLedger, TheApplicationListShowsTheDepartmentsAnOperatorMaySee)
{
    db::Connection& c = dm->MainConnection;
    // A4 belongs to the department that is not granted, A5 to none. The days count up from A1 to
    // A5, so newest first means A5 at the top.
    const char* rows[][2] = {{"A1", "01"}, {"A2", "0101"}, {"A3", "02"}, {"A4", "03"}, {"A5", nullptr}};
    int day = 1;
    for (const auto& r : rows)
        db::exec(c, "insert into YB_JSSQ (id, clr_ym, status, department_id, create_at) values (:id, '202603', '1', "
                    ":dept, :at)",
                 {{"id", r[0]}, {"dept", r[1] ? QVariant(QString(r[1])) : QVariant()},
                  {"at", QDateTime(QDate(2026, 3, day++), QTime(9, 0))}});
    const auto ids = [&](const QString& dept) {
        RowSet list(c);
        nation::ReadApplications(*dm, dept, list);
        QStringList found;
        for (int r = 0; r < list.count(); ++r)
            found << list.value(r, "id").toString();
        return found;
    };
    EXPECT_EQ(ids("%"), (QStringList{"A5", "A3", "A2", "A1"}));  // newest first, 03 not granted
    // 01 brings its branch 0101 along. A5, which has no department, is shown under any choice.
    EXPECT_EQ(ids("01"), (QStringList{"A5", "A2", "A1"}));
    // The quote must not break the query. No department matches it, which leaves the row without
    // one.
    EXPECT_EQ(ids("0'1"), QStringList{"A5"});
    // The administrator also sees department 03, which DeptRights leaves out.
    dm->LoginName = QStringLiteral("admin");
    EXPECT_EQ(ids("%"), (QStringList{"A5", "A4", "A3", "A2", "A1"}));
    EXPECT_EQ(nation::ApplicationStatusText("1"), QStringLiteral("已申请"));
    EXPECT_EQ(nation::ApplicationStatusText("2"), QStringLiteral("已撤销"));
    // At most 100.
    for (int i = 0; i < 101; ++i)
        db::exec(c, "insert into YB_JSSQ (id, status, create_at) values (:id, '1', :at)",
                 {{"id", QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'))}, {"at", QDateTime(QDate(2026, 4, 1), QTime(9, 0))}});
    // 5 rows from above and 101 new ones make 106, of which 100 are returned.
    EXPECT_EQ(ids("%").size(), 100);
}

// 湖北's page 4: the local and foreign totals, the two applications, the local cancellation that
// leaves the foreign application applied, the foreign cancellation and the foreign list.
TEST_P(DetailLedger, HubeiAppliesLocallyAndAbroadAndCancelsEachItsOwnWay)
{
    dm->Settings.YB_District = QStringLiteral("湖北");
    renewService();
    auto w = window();
    EXPECT_TRUE(w->BtnApply2->isEnabled());
    EXPECT_FALSE(w->BtnApply3->isEnabled());
    w->BtnJssqCx->click();
    RowSet& totals = w->CdsJssqResult();
    // One group and the total row below it.
    ASSERT_EQ(totals.count(), 2);
    // S1 100 − R1 40 + S2 50 + S3 20 + S4 80 − R2 80; six settlements.
    EXPECT_DOUBLE_EQ(totals.value(0, "medfee_sumamt").toDouble(), 130);
    // The fund with returns taken off: 60 - 20 + 30 + 20 + 40 - 40 = 90. The accounts come to 30 -
    // 20 + 10 + 0 + 40 - 40 = 20 in the same way, and the cash to 20, which together make the fee
    // of 130.
    EXPECT_DOUBLE_EQ(totals.value(0, "fund_pay_sumamt").toDouble(), 90);
    EXPECT_EQ(totals.value(0, "clr_cnt").toInt(), 6);
    EXPECT_EQ(totals.value(0, "mdtrtarea_admvs").toString(), QStringLiteral("武汉市(420100)"));
    EXPECT_EQ(totals.value(0, "insutype").toString(), QStringLiteral("职工基本医疗保险(310)"));
    EXPECT_EQ(totals.value(0, "clr_type").toString(), QStringLiteral("药店购药(41)"));
    EXPECT_EQ(totals.value(0, "is_local").toString(), QStringLiteral("是"));
    // Empty for local totals; the foreign row further down names 110100 here.
    EXPECT_TRUE(totals.value(0, "clr_optins").toString().isEmpty());
    EXPECT_EQ(totals.value(1, "mdtrtarea_admvs").toString(), nation::kLedgerTotalRow);
    EXPECT_TRUE(totals.value(1, "clr_cnt").isNull());
    // Without the cash the fee is fund plus account.
    w->CheckBox1->setChecked(false);
    w->BtnJssqCx->click();
    EXPECT_DOUBLE_EQ(w->CdsJssqResult().value(0, "medfee_sumamt").toDouble(), 90 + 20);
    // The cash is ticked again and the totals are read anew, so the application below starts from
    // the full figures.
    w->CheckBox1->setChecked(true);
    w->BtnJssqCx->click();

    province->answer("3202a", QJsonObject{});
    prompter.answerYes();
    w->BtnApply2->click();
    ASSERT_EQ(province->sentFor("3202a").size(), 1) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("申请成功！"));
    ASSERT_EQ(w->SQL_YB_JSSQ().count(), 1);
    EXPECT_EQ(w->SQL_YB_JSSQ().value(0, "is_local").toString(), QStringLiteral("是"));
    EXPECT_EQ(w->SQL_YB_JSSQ().value(0, "clr_ym").toString(), "202603");

    // Foreign: the buttons follow the choice; an answer too short for its month stores nothing.
    w->dzzForeign4->click();
    EXPECT_FALSE(w->BtnApply2->isEnabled());
    EXPECT_FALSE(w->BtnCancel2->isEnabled());
    EXPECT_TRUE(w->BtnApply3->isEnabled());
    w->BtnJssqCx->click();
    ASSERT_EQ(w->CdsJssqResult().count(), 2);
    EXPECT_EQ(w->CdsJssqResult().value(0, "clr_optins").toString(), "110100");
    EXPECT_EQ(w->CdsJssqResult().value(0, "is_local").toString(), QStringLiteral("否"));
    // The answer to 1608 is a text and not an object. These four characters are too short to hold
    // the month, so the request counts as sent but leaves the one local application as the only
    // row.
    province->answer("1608", QStringLiteral("0000"));
    prompter.answerYes();
    w->BtnApply3->click();
    EXPECT_EQ(province->sentFor("1608").size(), 1);
    EXPECT_EQ(db::scalar(dm->MainConnection, "select count(*) from YB_JSSQ").toInt(), 1);
    // The month follows after 32 characters. The zeros merely fill that space, so that 202603
    // starts at the right place.
    province->answer("1608", QString(32, u'0') + QStringLiteral("202603") + QStringLiteral("成功"));
    prompter.answerYes();
    w->BtnApply3->click();
    ASSERT_EQ(db::scalar(dm->MainConnection, "select count(*) from YB_JSSQ").toInt(), 2);
    const QString foreignId =
        db::scalar(dm->MainConnection, "select id from YB_JSSQ where is_local=:n", {{"n", QStringLiteral("否")}}).toString();
    EXPECT_FALSE(foreignId.isEmpty());
    // The stored key was already part of the request, so it is made before sending. The later
    // cancellation has to repeat it.
    EXPECT_TRUE(textOf(province->sentFor("1608").last()).contains(foreignId));

    // The local cancellation of the month leaves the foreign application applied.
    w->dzzLocal4->click();
    // The totals still show the foreign rows after the switch, so they are read again before the
    // local cancellation.
    w->BtnJssqCx->click();
    province->answer("3204a", QJsonObject{});
    prompter.answerYes();
    w->BtnCancel2->click();
    ASSERT_EQ(province->sentFor("3204a").size(), 1);
    // Reads a single status by the local flag, which is enough because there is one local and one
    // foreign application.
    const auto statusOf = [&](const QString& local) {
        return db::scalar(dm->MainConnection, "select status from YB_JSSQ where is_local=:l", {{"l", local}}).toString();
    };
    EXPECT_EQ(statusOf(QStringLiteral("是")), "2");
    EXPECT_EQ(statusOf(QStringLiteral("否")), "1");

    // A double-click cancels the foreign one by its key and month; the local row asks nothing.
    RowSet& apps = w->SQL_YB_JSSQ();
    int local = -1, foreign = -1;
    // Picks the variable by the row's flag and stores the row number in it. The order of the list
    // is thus not assumed, and a kind that is missing stays at -1.
    for (int r = 0; r < apps.count(); ++r)
        (apps.value(r, "is_local").toString() == QStringLiteral("是") ? local : foreign) = r;
    ASSERT_GE(local, 0);
    ASSERT_GE(foreign, 0);
    prompter.clear();
    w->DBGridEh6->view()->setCurrentIndex(w->DBGridEh6->view()->model()->index(local, 0));
    w->DBGridEh6DblClick();
    EXPECT_EQ(prompter.count(), 0);
    province->answer("1618", QJsonObject{});
    w->DBGridEh6->view()->setCurrentIndex(w->DBGridEh6->view()->model()->index(foreign, 0));
    prompter.answerYes();
    w->DBGridEh6DblClick();
    ASSERT_EQ(province->sentFor("1618").size(), 1);
    // The body is searched as text, for the stored key and for the month from the platform's
    // answer.
    const QString cancelBody = textOf(province->sentFor("1618")[0]);
    EXPECT_TRUE(cancelBody.contains(foreignId)) << cancelBody.toStdString();
    EXPECT_TRUE(cancelBody.contains("202603")) << cancelBody.toStdString();
    EXPECT_EQ(statusOf(QStringLiteral("否")), "2");
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("异地结算申请撤销成功!"));

    // The foreign settlements' ids, one a line.
    w->dzzForeign4->click();
    province->answer("5267", QJsonObject{{"result", QJsonArray{QJsonObject{{"setl_id", "A1"}}, QJsonObject{{"setl_id", "A2"}}}}});
    QString caption, text;
    // Set up before the click, because the click does not return until the modal box is closed.
    // The handler copies the title and the text first and then accepts the box.
    testkit::onNextModal([&](QWidget* d) {
        auto* m = qobject_cast<TFormShowMessage*>(d);
        ASSERT_NE(m, nullptr);
        caption = m->windowTitle();
        text = m->RichEdit1->toPlainText();
        m->accept();
    });
    w->BtnSettleInfo3->click();
    const QJsonObject asked = dataOf(province->sentFor("5267").value(0));
    EXPECT_EQ(asked.value("q_begntime").toString(), "2026-03-01 00:00:00");
    // The last day is asked for up to its last second, so settlements of 31 March are included.
    EXPECT_EQ(asked.value("q_endtime").toString(), "2026-03-31 23:59:59");
    EXPECT_EQ(asked.value("page_size").toInt(), 10000);
    EXPECT_FALSE(asked.contains("refd_setl_flag"));
    EXPECT_EQ(caption, QStringLiteral("医保平台异地结算信息"));
    EXPECT_TRUE(text.contains("A1")) << text.toStdString();
    EXPECT_TRUE(text.contains("A2")) << text.toStdString();
}

// Totals may be read for all departments at once, but an application belongs to one. The refusal
// comes before the question and before any request.
TEST_P(DetailLedger, HubeisForeignApplicationNeedsADepartment)
{
    dm->Settings.YB_District = QStringLiteral("湖北");
    renewService();
    auto w = window();
    w->dzzForeign4->click();
    w->jssqPeriod.department->setCurrentIndex(w->jssqPeriod.department->findData("%"));
    w->BtnJssqCx->click();
    w->BtnApply3->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[部门]!")});
    EXPECT_TRUE(province->sentFor("1608").isEmpty());
}

// Runs every TEST_P above once on each kind of database, so the SQL in this fixture has to be
// valid on both.
INSTANTIATE_BOTH_KINDS(DetailLedger);

}  // namespace
