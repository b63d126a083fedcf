#include "Prescription.h"
#include "PrescriptionHeader.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"

#include <optional>

namespace {

using namespace clinic;

class PrescriptionHeaderTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "0101";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
    }
    // A new prescription whose session day is 'today'.
    std::unique_ptr<Prescription> fresh(const QDate& today = QDate(2024, 5, 6))
    {
        dm->SessionDate = today;
        auto rx = std::make_unique<Prescription>(*dm, nullptr);
        EXPECT_EQ(rx->Load("N1"), GoodsDocument::LoadResult::Created);
        return rx;
    }
    QString header(Prescription& rx, const char* column) { return rx.document().headerValue(column).toString(); }
};

}  // namespace

// What an identity number or a typed birth date leaves in SR, NL and XB, over a header that
// already holds a birth date, an age and a sex.
TEST_P(PrescriptionHeaderTest, IdentityNumberAndBirthDateDeriveTheirFields)
{
    struct Case {
        const char* name;
        bool idNumber;  // else a typed birth date
        const char* typed;
        QDate today;
        const char* sr;
        const char* nl;
        const char* xb;
    };
    const QDate day(2024, 5, 6);
    const Case cases[] = {
        {"the last day of a year, even 17th", true, "110101199912310020", day, "1999-12-31", "24", "女"},
        {"odd 17th", true, "110101199912310010", day, "1999-12-31", "24", "男"},
        {"birthday tomorrow", true, "110101200005070020", day, "2000-05-07", "23", "女"},
        {"16 characters: no sex", true, "1101011999123100", day, "1999-12-31", "24", ""},
        {"a letter as 17th", true, "1101011999123100X1", day, "1999-12-31", "24", ""},
        {"no valid date: kept", true, "110101199902300010", day, "1970-01-01", "54", "男"},
        {"letters in the date: kept", true, "1101011999A2310020", day, "1970-01-01", "54", "女"},
        {"born after today: no age", true, "110101202501010020", day, "2025-01-01", "54", "女"},
        {"empty: nothing", true, "", day, "1970-01-01", "54", "男"},
        {"leap day typed", false, "2000-02-29", QDate(2024, 2, 28), "2000-02-29", "23", "男"},
        {"leap day typed, the day after", false, "2000-02-29", QDate(2024, 2, 29), "2000-02-29", "24", "男"},
        {"not a date keeps NL", false, "2000-02-30", day, "2000-02-30", "54", "男"},
        {"another format keeps NL", false, "2000/02/01", day, "2000/02/01", "54", "男"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rx = fresh(c.today);
        GoodsDocument& d = rx->document();
        d.setHeaderValue("SFZH", "kept");
        d.setHeaderValue("SR", "1970-01-01");
        d.setHeaderValue("NL", "54");
        d.setHeaderValue("XB", "男");
        if (c.idNumber)
            IdNumberTyped(d, c.typed);
        else
            BirthDateTyped(d, c.typed);
        EXPECT_EQ(header(*rx, "SR"), c.sr);
        EXPECT_EQ(header(*rx, "NL"), c.nl);
        EXPECT_EQ(header(*rx, "XB"), c.xb);
        if (c.idNumber) {
            EXPECT_EQ(header(*rx, "SFZH"), *c.typed ? QString(c.typed) : QString("kept"));
        }
    }
}

// A member fills the patient; a member without sex leaves "男", and no member only resets sex and age.
TEST_P(PrescriptionHeaderTest, AMemberFillsThePatient)
{
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, DZ, SR, DH, SJ, SFZ, XB) values "
                     "('M1', '王芳', 4, '东街1号', '1990-03-04', '010-1', '139', '110101199003040021', '女'), "
                     "('M2', '李雷', 4, '', '', '', '138', '', '')");
    auto rx = fresh();
    GoodsDocument& d = rx->document();
    d.setHeaderValue("NL", "30");
    d.setHeaderValue("XB", "女");
    FillPatientFromMember(d, "M1");
    EXPECT_EQ(header(*rx, "BM"), "M1");
    EXPECT_EQ(header(*rx, "XM"), "王芳");
    EXPECT_EQ(header(*rx, "DZ"), "东街1号");
    EXPECT_EQ(header(*rx, "SR"), "1990-03-04");
    EXPECT_EQ(header(*rx, "DH"), "010-1 139");
    EXPECT_EQ(header(*rx, "SFZH"), "110101199003040021");
    EXPECT_EQ(header(*rx, "XB"), "女");
    EXPECT_EQ(header(*rx, "NL"), "");

    FillPatientFromMember(d, "M2");
    EXPECT_EQ(header(*rx, "XM"), "李雷");
    EXPECT_EQ(header(*rx, "DH"), " 138");
    EXPECT_EQ(header(*rx, "XB"), "男");

    d.setHeaderValue("XB", "女");
    d.setHeaderValue("NL", "30");
    FillPatientFromMember(d, "NOBODY");
    EXPECT_EQ(header(*rx, "XM"), "李雷") << "an unknown member changes only sex and age";
    EXPECT_EQ(header(*rx, "XB"), "男");
    EXPECT_EQ(header(*rx, "NL"), "");
}

// The department's doctors and dispensers: the word list first, then its employees by post in
// code order; a single name is taken, a locked prescription keeps its names and department name.
TEST_P(PrescriptionHeaderTest, ADepartmentBringsItsDoctorsAndDispensers)
{
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, LX) values ('01', '一店', '*', '自营'), "
                     "('0101', '一店诊室', '01', '科室')");
    db::exec(conn(), "insert into BM_CF (BM, XH, MC) values ('CF', 2, '王医生'), ('CF', 1, '李医生'), "
                     "('LY', 1, '本院'), ('TP', 1, '外聘')");
    db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, GW) values ('E2', '赵', '0101', '处方开据岗,处方调配岗'), "
                     "('E1', '钱', '0101', '处方开据岗'), ('E3', '孙', '0101', '收银岗'), ('E4', '周', '01', '处方调配岗')");
    struct Case {
        const char* dept;
        const char* sfzt;
        QString stock;
        QStringList doctors;
        QStringList dispensers;
        const char* bmmc;
        const char* tpry;
    };
    const Case cases[] = {
        {"0101", "1", "01", {"李医生", "王医生", "钱", "赵"}, {"外聘", "赵"}, "一店诊室", "old"},
        {"01", "1", "01", {"李医生", "王医生"}, {"外聘", "周"}, "一店", "old"},
        {"", "1", "", {}, {}, "old", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dept);
        auto rx = fresh();
        GoodsDocument& d = rx->document();
        d.setHeaderValue("BMMC", "old");
        d.setHeaderValue("TPRY", "old");
        const DepartmentLists l = DepartmentChosen(*dm, d, c.dept).value_or(DepartmentLists{});
        EXPECT_EQ(DepartmentChosen(*dm, d, c.dept).has_value(), !QString(c.dept).isEmpty()) << "an empty one changes nothing";
        EXPECT_EQ(l.stockDept, c.stock);
        EXPECT_EQ(l.doctors, c.doctors);
        EXPECT_EQ(l.dispensers, c.dispensers);
        EXPECT_EQ(header(*rx, "BMMC"), c.bmmc);
        EXPECT_EQ(header(*rx, "TPRY"), c.tpry);
    }

    // Without the word list's dispenser, one employee is left: taken, but not on a locked one.
    db::exec(conn(), "delete from BM_CF where BM='TP'");
    for (const char* sfzt : {"1", "2"}) {
        SCOPED_TRACE(sfzt);
        auto rx = fresh();
        GoodsDocument& d = rx->document();
        d.setHeaderValue("SFZT", sfzt);
        d.setHeaderValue("BMMC", "old");
        d.setHeaderValue("TPRY", "old");
        EXPECT_EQ(DepartmentChosen(*dm, d, "0101")->dispensers, QStringList({"赵"}));
        EXPECT_EQ(header(*rx, "TPRY"), QString(sfzt) == "1" ? "赵" : "old");
        EXPECT_EQ(header(*rx, "BMMC"), QString(sfzt) == "1" ? "一店诊室" : "old");
    }
    EXPECT_EQ(PrescriptionWords(conn(), "CF"), QStringList({"李医生", "王医生"}));
    EXPECT_EQ(PrescriptionWords(conn(), "LY"), QStringList({"本院"}));
}

// A typed disease code: one match fills code and diagnosis, anything else asks the picker with the
// text; the text is bound, so its own wildcards match only themselves.
TEST_P(PrescriptionHeaderTest, ATypedDiseaseCodeFindsOneOrAsksThePicker)
{
    db::exec(conn(), "insert into BM_JB (BM, MC, JP) values ('J01', '感冒', 'GM'), ('J02', '流行性感冒', 'LXXGM'), "
                     "('K01', '胃炎', 'WY')");
    testkit::PickerScript picker("TFormChoiceJB");
    picker.result = {{"BM", "J02"}, {"MC", "流行性感冒"}};
    struct Case {
        const char* typed;
        bool pickerOk;
        int pickerRuns;
        const char* jbbm;
        const char* zdjg;
    };
    const Case cases[] = {
        {"K01", true, 0, "K01", "胃炎"},
        {"胃", true, 0, "K01", "胃炎"},
        {"wy", true, 0, "K01", "胃炎"},
        {"感冒", true, 1, "J02", "流行性感冒"},
        {"gm", false, 1, "", ""},
        {"%", true, 1, "J02", "流行性感冒"},
        {"", true, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto rx = fresh();
        picker.runs = 0;
        picker.args.clear();
        picker.ok = c.pickerOk;
        EXPECT_EQ(DiseaseTyped(rx->document(), c.typed), QString(c.jbbm) != "");
        EXPECT_EQ(picker.runs, c.pickerRuns);
        if (c.pickerRuns) {
            EXPECT_EQ(picker.args.value("SearchText").toString(), c.typed);
        }
        EXPECT_EQ(header(*rx, "JBBM"), c.jbbm);
        EXPECT_EQ(header(*rx, "ZDJG"), c.zdjg);
    }

    auto rx = fresh();
    picker.ok = true;
    picker.runs = 0;
    ASSERT_TRUE(ChooseDisease(rx->document()));
    EXPECT_EQ(picker.args.value("SearchText").toString(), "");
    EXPECT_EQ(header(*rx, "JBBM"), "J02");
}

INSTANTIATE_BOTH_KINDS(PrescriptionHeaderTest);
