/*
 * Takes a registration through creation, the choice of department, section and doctor, the checks,
 * saving, approval and taking the approval back, then compares header fields, prompted texts and
 * stored rows. The tests build their objects over the fixture's one dm, so a setting changed on it
 * reaches registrations created later in the same test. New or Load has to succeed before the
 * header is read or edited. Values in memory are read from the document, while stored() and
 * storedText() query the tables, which is how a pending edit is told from a saved one. The
 * prompter gathers texts across calls, so it is cleared just before the step whose messages are
 * compared.
 */
#include "ClinicFixture.h"
#include "Registration.h"

#include "session/DMForm.h"

namespace {

using namespace clinic;
using clinictest::ClinicTest;
using LoadResult = GoodsDocument::LoadResult;

class ClinicRegistrationTest : public ClinicTest {
protected:
    std::unique_ptr<Registration> registration() { return std::make_unique<Registration>(*dm, nullptr); }
    // Trimming lets padded codes compare equal, but it also turns a lone space into an empty
    // string. A test that has to see such a space reads headerValue itself, as the DH check in
    // ThePatientFromTypedText does.
    QString h(Registration& r, const char* column) { return r.document().headerValue(column).toString().trimmed(); }
    // Everything a save asks for, on a new registration.
    void complete(Registration& r)
    {
        // K1 supplies code, name, sex and phone; department, section, handler and method already
        // come from New. Call it before blanking a field, because it writes the patient's fields
        // again.
        FillPatient(r.document(), "K1");
    }
};

INSTANTIATE_BOTH_KINDS(ClinicRegistrationTest);

}  // namespace

// New, loaded, department changed: the cascade writes only what the user chose and never what a
// loaded registration stored.
TEST_P(ClinicRegistrationTest, TheCascadeOfDepartmentSectionAndDoctor)
{
    auto r = registration();
    ASSERT_EQ(r->New(), LoadResult::Created);
    // Reads the header afresh on each call and joins eleven fields, so an empty field shows as
    // nothing between two slashes. In "G4///11" the doctor's number is G4, JBRBM and JBRMC are
    // empty, and the method is 11.
    const auto state = [&] {
        return QStringList{h(*r, "BMBM"), h(*r, "BMMC"), h(*r, "KSBM"), h(*r, "KSMC"), h(*r, "KSLB"), h(*r, "YSBM"),
                           h(*r, "YSMC"), h(*r, "YSNO"), h(*r, "JBRBM"), h(*r, "JBRMC"), h(*r, "JSFSBM")}
            .join('/');
    };
    EXPECT_EQ(state(), QStringLiteral("01/一店/0101/内科/门诊/D1/李医生/G1/H1/张三/11")) << "a new one";
    EXPECT_EQ(h(*r, "SH"), "F");
    EXPECT_EQ(h(*r, "KF"), "F");
    // The row exists before any method is chosen by hand, because New applies the default method
    // 11. With the default cleared, as in the check of the fee below, the count is 0.
    ASSERT_EQ(r->settlement().count(), 1) << "the default method's row";

    // A section replaces its own three fields and the doctor's three (D1 becomes D3), and leaves
    // department, handler and method alone.
    r->cascade().SectionChosen("0102");
    EXPECT_EQ(state(), QStringLiteral("01/一店/0102/外科/急诊/D3/钱医生/G3/H1/张三/11")) << "a section chosen";
    // A department reaches further down: section and doctor are picked anew from its lists and the
    // handler is emptied. Only the method 11 outlives the change.
    r->cascade().DepartmentChosen("02");
    EXPECT_EQ(state(), QStringLiteral("02/二店/0201/儿科/门诊/D4/孙医生/G4///11")) << "the handler goes with the department";
    r->cascade().HandlerChosen("H2");
    EXPECT_EQ(h(*r, "JBRMC"), QStringLiteral("李四"));
    // H2, chosen just before, is dropped again. Section 0301 still gets a code and a name, but
    // KSLB, the doctor and the handler stay empty: six empty fields between the section's name and
    // 11.
    r->cascade().DepartmentChosen("03");
    EXPECT_EQ(state(), QStringLiteral("03/三店/0301/默认科室///////11")) << "a store without sections";

    // Stored values that the lists would choose otherwise survive the load.
    db::exec(conn(), "insert into GHD_ZB (ID, ZDR, SH, KF, BMBM, BMMC, KSBM, KSMC, KSLB, YSBM, YSMC, YSNO, JBRBM, JBRMC, JSFSBM) "
                     "values ('G1', '张三', 'F', 'F', '01', '旧名', '0102', '外科', '急诊', 'D9', '离职医生', 'G9', 'H2', '李四', '12')");
    auto loaded = registration();
    ASSERT_EQ(loaded->Load("G1"), LoadResult::Loaded);
    EXPECT_EQ(QStringList({h(*loaded, "BMMC"), h(*loaded, "KSBM"), h(*loaded, "YSBM"), h(*loaded, "JBRBM"), h(*loaded, "JSFSBM")}),
              QStringList({QStringLiteral("旧名"), "0102", "D9", "H2", "12"}));
    EXPECT_FALSE(loaded->document().HasPendingUpdates()) << "a load writes nothing";
    // The lists are filled for the stored department and section although the header stays
    // untouched, so the user can choose from them right after a load.
    EXPECT_EQ(loaded->cascade().sections.count(), 2);
    EXPECT_EQ(loaded->cascade().doctors.count(), 1) << "the stored section's doctors";
}

// The checks in their order, each naming its field; a fee needs a method, no fee none.
TEST_P(ClinicRegistrationTest, TheChecksInTheirOrder)
{
    // One field is blanked per case, so the message can name only that field. Focus usually goes
    // to the blanked column; a missing BM is the exception, reported as the name with the focus on
    // XM.
    const struct {
        const char* column;
        QVariant value;
        const char* message;
        const char* focus;
    } cases[] = {
        {"BM", QVariant(), "请先填写[姓名]！", "XM"},     {"XB", QString(), "请先填写[性别]！", "XB"},
        {"DH", QString(), "请先填写[电话]！", "DH"},      {"BMBM", QString(), "请先填写[部门]！", "BMBM"},
        {"KSBM", QString(), "请先填写[科室]！", "KSBM"},  {"JBRBM", QString(), "请先填写[经办人]！", "JBRBM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // A fresh registration per case keeps one case's blank out of the next.
        auto r = registration();
        ASSERT_EQ(r->New(), LoadResult::Created);
        complete(*r);
        r->document().setHeaderValue(c.column, c.value);
        prompter.clear();
        const DocResult saved = r->Save(false, nullptr);
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(saved.focusField, c.focus);
    }
    // Neither New nor a refused save leaves a header row behind.
    EXPECT_EQ(stored("select count(*) from GHD_ZB").toInt(), 0);

    // The fee: 0 needs no method, 10 does.
    dm->Settings.JSFS.clear();
    auto r = registration();
    ASSERT_EQ(r->New(), LoadResult::Created);
    complete(*r);
    EXPECT_EQ(r->settlement().count(), 0);
    // The same registration is refused at 10 and accepted at 0, so a refused save leaves it usable
    // and the demand for a method follows the current fee, not an earlier one.
    r->FeeChanged(10.0);
    prompter.clear();
    EXPECT_FALSE(r->Save(false, nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[结算方式]！")});
    r->FeeChanged(0.0);
    prompter.clear();
    EXPECT_TRUE(r->Save(false, nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(stored("select count(*) from GHD_JS").toInt(), 0);
}

// One settlement row with the last method's accounts and the fee, following the fee; a method
// chosen again on the stored registration still leaves one row.
TEST_P(ClinicRegistrationTest, OneSettlementRowFollowsTheMethodAndTheFee)
{
    auto r = registration();
    ASSERT_EQ(r->New(), LoadResult::Created);
    const QString id = r->document().currentId();
    complete(*r);
    r->FeeChanged(10.0);
    // Each choice rewrites the one row instead of adding another. 11 gives way to 12, and 19 is
    // ignored, so 12 with its name 银行 stays in force.
    r->MethodChosen("11");
    r->MethodChosen("12");
    r->MethodChosen("19");  // not offered: a multi-account method
    ASSERT_EQ(r->settlement().count(), 1);
    EXPECT_EQ(h(*r, "JSFSMC"), QStringLiteral("银行"));
    // The fee changes after the method was chosen, so the row's amount has to be carried along:
    // both JSJE in the row and JE in the header must store 15.5, not 10.
    r->FeeChanged(15.5);
    ASSERT_TRUE(r->Save(true, nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(storedText("select count(*) from GHD_JS where ID=:id", id), "1");
    EXPECT_EQ(storedText("select XH from GHD_JS where ID=:id", id), "1");
    EXPECT_EQ(storedText("select BM from GHD_JS where ID=:id", id), "12");
    EXPECT_EQ(storedText("select KMQC from GHD_JS where ID=:id", id), QStringLiteral("银行存款-工行"));
    EXPECT_EQ(storedText("select KM2BM from GHD_JS where ID=:id", id), "100201");
    EXPECT_EQ(storedText("select LX from GHD_JS where ID=:id", id), "1");
    EXPECT_DOUBLE_EQ(stored("select JSJE from GHD_JS where ID=:id", id).toDouble(), 15.5);
    EXPECT_DOUBLE_EQ(stored("select JE from GHD_ZB where ID=:id", id).toDouble(), 15.5);

    // A second object starts from the stored row of method 12. Choosing 11 has to replace that row
    // in the table; if it were inserted beside the old one, the count below would be 2.
    auto again = registration();
    ASSERT_EQ(again->Load(id), LoadResult::Loaded);
    again->MethodChosen("11");
    again->FeeChanged(8.0);
    ASSERT_TRUE(again->Save(true, nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(storedText("select count(*) from GHD_JS where ID=:id", id), "1");
    EXPECT_EQ(storedText("select BM from GHD_JS where ID=:id", id), "11");
    EXPECT_DOUBLE_EQ(stored("select JSJE from GHD_JS where ID=:id", id).toDouble(), 8);
}

// A registration closed unsaved leaves the daily counter; the saved one moves it on.
TEST_P(ClinicRegistrationTest, AnUnsavedRegistrationKeepsTheCounter)
{
    QString first;
    {
        // The inner block ends the first registration before the second New runs. Its number was
        // never saved, so the second one receives the same number.
        auto r = registration();
        ASSERT_EQ(r->New(), LoadResult::Created);
        first = r->document().currentId();
    }
    auto r = registration();
    ASSERT_EQ(r->New(), LoadResult::Created);
    EXPECT_EQ(r->document().currentId(), first);
    complete(*r);
    ASSERT_TRUE(r->Save(true, nullptr).ok);
    // Only the save in between makes the difference: this New gets another number. It writes no
    // header itself, so the table still holds one row.
    auto next = registration();
    ASSERT_EQ(next->New(), LoadResult::Created);
    EXPECT_NE(next->document().currentId(), first);
    EXPECT_EQ(stored("select count(*) from GHD_ZB").toInt(), 1);
}

// Approval claims the header and saves first; a booked one is not taken back.
TEST_P(ClinicRegistrationTest, ApprovalSavesFirstAndABookedOneStays)
{
    auto r = registration();
    ASSERT_EQ(r->New(), LoadResult::Created);
    const QString id = r->document().currentId();
    prompter.clear();
    // No patient has been filled in yet, so the approval stops at the save's first complaint and
    // stores neither header nor state.
    EXPECT_FALSE(r->Approve(nullptr).ok) << "the checks of the save";
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[姓名]！")});
    EXPECT_EQ(stored("select count(*) from GHD_ZB").toInt(), 0);
    complete(*r);
    prompter.clear();
    ASSERT_TRUE(r->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    // The save inside the approval is silent; the success message that a plain Save(false,
    // nullptr) gives does not appear.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(storedText("select SH from GHD_ZB where ID=:id", id), "T");
    EXPECT_EQ(storedText("select SHR from GHD_ZB where ID=:id", id), QStringLiteral("张三"));
    // No fee was entered, yet the default method's row is stored: the row depends on a method
    // being set, not on an amount.
    EXPECT_EQ(storedText("select count(*) from GHD_JS where ID=:id", id), "1");

    // A filled PZH is what makes the registration count as booked. It is loaded again afterwards,
    // because the object above still holds the header without it.
    db::exec(conn(), "update GHD_ZB set PZH='PZ1' where ID=:id", {{"id", id}});
    auto booked = registration();
    ASSERT_EQ(booked->Load(id), LoadResult::Loaded);
    EXPECT_EQ(booked->document().UnapprovalRefusal().text, QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    prompter.clear();
    EXPECT_FALSE(booked->Unapprove(nullptr).ok);
    EXPECT_EQ(storedText("select SH from GHD_ZB where ID=:id", id), "T");

    // Another workstation took it back first: the claim finds nothing to change.
    db::exec(conn(), "update GHD_ZB set PZH=null where ID=:id", {{"id", id}});
    auto shown = registration();
    ASSERT_EQ(shown->Load(id), LoadResult::Loaded);
    // Runs after the load, so the object still believes the registration approved while the table
    // says 'F'. Unapprove has to notice this from the row itself, fail and say something.
    db::exec(conn(), "update GHD_ZB set SH='F' where ID=:id", {{"id", id}});
    prompter.clear();
    EXPECT_FALSE(shown->Unapprove(nullptr).ok);
    EXPECT_FALSE(prompter.texts().isEmpty());
}

// The patient by typed code or initials, limited to the operator's departments without SEE_ALL_HY.
TEST_P(ClinicRegistrationTest, ThePatientFromTypedText)
{
    auto r = registration();
    ASSERT_EQ(r->New(), LoadResult::Created);
    QString code;
    bool found = false;
    // The lower-case text matches the initials of 王芳, and the code comes back through the
    // reference argument.
    EXPECT_TRUE(FindPatient(*dm, nullptr, "wf", code, found));
    EXPECT_EQ(code, "K1");
    FillPatient(r->document(), code);
    EXPECT_EQ(QStringList({h(*r, "BM"), h(*r, "XM"), h(*r, "XB"), h(*r, "NL"), h(*r, "DZ"), h(*r, "DH")}),
              QStringList({"K1", QStringLiteral("王芳"), QStringLiteral("女"), QStringLiteral("成人"), QStringLiteral("东街1号"),
                           "010-1 139"}));
    // K2 has no sex on record, and the fill supplies 男, so the check for an empty XB does not stop
    // the save.
    FillPatient(r->document(), "K2");
    EXPECT_EQ(h(*r, "XB"), QStringLiteral("男")) << "a partner without sex";

    // '%' is a character of the text, never a wildcard.
    prompter.clear();
    // As a wildcard it would match K1 and K2 alike; as plain text it matches nobody.
    EXPECT_FALSE(FindPatient(*dm, nullptr, "%", code, found));
    EXPECT_FALSE(found);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的客户！")});
    // The code left by the failed search clears the previous patient. DH joins two numbers with a
    // space, "010-1 139" for K1, so with both empty the lone space remains.
    FillPatient(r->document(), code);
    EXPECT_EQ(QStringList({h(*r, "BM"), h(*r, "XM"), h(*r, "DZ")}), QStringList({"", "", ""}));
    EXPECT_EQ(r->document().headerValue("DH").toString(), " ");

    // Members limited to the operator's departments: K2 of store 02 is not found by 01's clerk.
    dm->LoginName = "zs";
    // DeptRights is a list of quoted codes. WF is still found under the limit, so it narrows the
    // search and does not block it.
    dm->DeptRights = "'01'";
    dm->Settings.LimitMembersToDepts = true;
    prompter.clear();
    EXPECT_FALSE(FindPatient(*dm, nullptr, "WM", code, found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(FindPatient(*dm, nullptr, "WF", code, found));
}

// Taking an approval back writes only the state: the name and note edited on the approved
// registration are not saved by it, and stay pending for the user's own save.
TEST_P(ClinicRegistrationTest, UnapprovalDoesNotSaveThePendingEdits)
{
    auto r = registration();
    ASSERT_EQ(r->New(), LoadResult::Created);
    const QString id = r->document().currentId();
    complete(*r);
    r->document().setHeaderValue("BZ", QStringLiteral("初诊"));
    ASSERT_TRUE(r->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    // Approval has already stored 王芳 and 初诊, so from here on memory and table differ in exactly
    // these two fields.
    r->document().setHeaderValue("XM", QStringLiteral("王小芳"));
    r->document().setHeaderValue("BZ", QStringLiteral("复诊"));
    prompter.clear();
    ASSERT_TRUE(r->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(storedText("select SH from GHD_ZB where ID=:id", id), "F");
    EXPECT_EQ(storedText("select XM from GHD_ZB where ID=:id", id), QStringLiteral("王芳")) << "not saved by the unapproval";
    EXPECT_EQ(storedText("select BZ from GHD_ZB where ID=:id", id), QStringLiteral("初诊"));
    // The object's own state follows the table without a reload, which would have thrown the two
    // edits away.
    EXPECT_FALSE(r->approved());
    EXPECT_EQ(h(*r, "XM"), QStringLiteral("王小芳")) << "the edits are kept";
    EXPECT_EQ(h(*r, "BZ"), QStringLiteral("复诊"));
    EXPECT_TRUE(r->document().header().HasPendingUpdates());

    prompter.clear();
    // The later save updates the same row, carries both edits and still leaves one settlement row.
    ASSERT_TRUE(r->Save(true, nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(storedText("select XM from GHD_ZB where ID=:id", id), QStringLiteral("王小芳"));
    EXPECT_EQ(storedText("select BZ from GHD_ZB where ID=:id", id), QStringLiteral("复诊"));
    EXPECT_EQ(storedText("select count(*) from GHD_JS where ID=:id", id), "1");
}
