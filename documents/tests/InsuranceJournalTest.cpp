#include "InsuranceJournal.h"

#include "TestDatabase.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

using documents::InsuranceJournal;

// The YB_JSXX set of sale S1 as a till holds it, and a second workstation's connection that sees
// only what was committed.
class InsuranceJournalTest : public testkit::BothKinds {
protected:
    InsuranceJournalTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        other = database().connect();
        records = std::make_unique<RowSet>(conn());
        reopen();
        person.PersonCode = "P1";
        person.PersonName = "张三";
        person.AreaCode = "500100";
    }
    void TearDown() override
    {
        records.reset();
        other.reset();
        BothKinds::TearDown();
    }
    void reopen()
    {
        records->Open("select * from YB_JSXX where DJLX=:k and DJID=:id", {{"k", "XSD"}, {"id", "S1"}},
                      db::Name("YB_JSXX"));
    }
    // The stored row of S1 as the other workstation reads it: "Status PersonCode TCZF GRZF".
    QString stored()
    {
        RowSet r(*other);
        r.Open("select * from YB_JSXX where DJLX='XSD' and DJID='S1'", {}, db::Name("YB_JSXX"));
        if (r.count() == 0)
            return "none";
        QStringList s;
        for (const char* f : {"Status", "PersonCode", "TCZF", "GRZF"})
            s << (r.value(0, f).isNull() ? QString("-") : r.value(0, f).toString());
        return QString::number(r.count()) + ": " + s.join(' ');
    }

    std::unique_ptr<db::Connection> other;
    std::unique_ptr<RowSet> records;
    InsuredPerson person;
};

// Pending before the call, the results after it, each committed at once; the document's save then
// updates that row (the set was read again) instead of inserting a second one.
TEST_P(InsuranceJournalTest, PendingThenCompletedRowIsTheOneTheDocumentSaves)
{
    InsuranceJournal journal(*records, "XSD", "S1");
    journal.Pending(1, "D01", person);
    EXPECT_EQ(stored(), "1: 0 P1 0 0");
    EXPECT_EQ(conn().transactionDepth(), 0);
    ASSERT_EQ(records->count(), 1);
    EXPECT_FALSE(records->HasPendingUpdates());
    EXPECT_EQ(records->value(0, "BMBM").toString(), "D01");
    EXPECT_EQ(records->value(0, "OS").toInt(), 1);
    EXPECT_EQ(records->value(0, "AreaCode").toString(), "500100");

    journal.Completed({{"TCZF", 30.0}, {"GRZF", 20.5}, {"VisitNumber", "V1"}, {"Status", "0"}});
    EXPECT_EQ(stored(), "1: 0 P1 30 20.5");
    EXPECT_EQ(records->value(0, "VisitNumber").toString(), "V1");
    EXPECT_FALSE(records->HasPendingUpdates());

    // The sale's save: header and record together, the record edited meanwhile.
    db::exec(conn(), "insert into XSD_ZB (ID, YJS, SH) values ('S1', 80, 'F')");
    RowSet header(conn());
    header.Open("select * from XSD_ZB where ID='S1'", {}, db::Name("XSD_ZB"));
    header.setValue(0, "SH", "T");
    records->setValue(0, "GRZHYE", 88.0);
    RowSet::ApplyUpdatesTogether({&header, records.get()});
    EXPECT_EQ(stored(), "1: 0 P1 30 20.5");
    EXPECT_EQ(db::scalar(*other, "select GRZHYE from YB_JSXX where DJID='S1'").toDouble(), 88.0);
}

// A refused call leaves the row as the journal found it: none, or the one stored before.
TEST_P(InsuranceJournalTest, ARefusedCallLeavesTheRowAsItWas)
{
    for (bool before : {false, true}) {
        SCOPED_TRACE(before);
        db::exec(conn(), "delete from YB_JSXX");
        if (before)
            db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, OS, PersonCode, Status, TCZF) "
                             "values ('XSD', 'S1', 1, 'P0', '2', 12)");
        reopen();
        InsuranceJournal journal(*records, "XSD", "S1");
        journal.Pending(1, "D01", person);
        EXPECT_EQ(stored(), "1: 0 P1 " + QString(before ? "12" : "0") + " 0");
        journal.Refused();
        EXPECT_EQ(stored(), before ? "1: 2 P0 12 0" : "none");
        EXPECT_EQ(records->count(), before ? 1 : 0);
        EXPECT_FALSE(records->HasPendingUpdates());
    }
}

// The till's save settles a pre-settled row: pending again without touching its person, then
// settled with the insurer's answer.
TEST_P(InsuranceJournalTest, ASavedRowIsPendingAgainBeforeItsFinalSettlement)
{
    db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, OS, PersonCode, Status, TCZF, GRZF) "
                     "values ('XSD', 'S1', 1, 'P0', '0', 12, 3)");
    reopen();
    InsuranceJournal journal(*records, "XSD", "S1");
    journal.Pending(1, "D01");
    EXPECT_EQ(stored(), "1: 0 P0 12 3");
    journal.Completed({{"Status", "1"}, {"SettlementNumber", "J1"}, {"GRZHYE", 40.0}});
    EXPECT_EQ(stored(), "1: 1 P0 12 3");
    EXPECT_EQ(records->value(0, "SettlementNumber").toString(), "J1");
}

TEST_P(InsuranceJournalTest, AnUndoneSettlementIsRecordedAndNoLongerUnreconciled)
{
    InsuranceJournal journal(*records, "XSD", "S1");
    journal.Pending(1, "D01", person);
    journal.Completed({{"TCZF", 30.0}});
    ASSERT_EQ(InsuranceJournal::Unreconciled(*other).size(), 1);
    journal.Reversed();
    EXPECT_EQ(stored(), "1: 2 P1 30 0");
    EXPECT_EQ(records->value(0, "Status").toString(), "2");
    EXPECT_TRUE(InsuranceJournal::Unreconciled(*other).isEmpty());
}

// Written inside a transaction the pending row would go with a rollback after the insurer was
// called: the journal refuses and writes nothing.
TEST_P(InsuranceJournalTest, RefusesToWriteInsideATransaction)
{
    InsuranceJournal journal(*records, "XSD", "S1");
    {
        db::Transaction t(conn());
        EXPECT_THROW(journal.Pending(1, "D01", person), std::logic_error);
        t.commit();
    }
    {
        db::Transaction t(*other);
        EXPECT_THROW(journal.Reversed(), std::logic_error);
    }
    EXPECT_EQ(stored(), "none");
}

TEST_P(InsuranceJournalTest, UnreconciledListsTheRowsWhoseDocumentIsNotStoredAndApproved)
{
    db::exec(conn(), "insert into XSD_ZB (ID, YJS, SH) values ('S2', 1, 'T'), ('S3', 1, 'F')");
    db::exec(conn(), "insert into XTD_ZB (ID, YJS, SH) values ('R1', 1, 'T'), ('S4', 1, 'T')");
    struct Row {
        const char* kind;
        const char* id;
        const char* status;  // null: none
    };
    const Row rows[] = {
        {"XSD", "S1", "0"},  // its sale was never stored: listed
        {"XSD", "S2", "0"},  // approved sale: not
        {"XSD", "S3", "0"},  // stored, not approved: listed
        {"XSD", "S5", "2"},  // undone: not
        {"XSD", "S6", nullptr},
        {"XSD", "S7", "1"},
        {"XTD", "R1", "0"},  // approved return: not
        {"XTD", "R2", "0"},
        {"XSD", "S4", "0"},  // a return of that number does not approve a sale
    };
    for (const Row& r : rows)
        db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, OS, Status) values (:k, :id, 1, :s)",
                 {{"k", r.kind}, {"id", r.id}, {"s", r.status ? QVariant(r.status) : QVariant(QMetaType::fromType<QString>())}});
    QStringList listed;
    for (const QVariantMap& m : InsuranceJournal::Unreconciled(*other))
        listed << m.value("DJLX").toString() + " " + m.value("DJID").toString();
    EXPECT_EQ(listed, (QStringList{"XSD S1", "XSD S3", "XSD S4", "XSD S6", "XSD S7", "XTD R2"}));
}

INSTANTIATE_BOTH_KINDS(InsuranceJournalTest);

}  // namespace
