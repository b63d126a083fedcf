// The record edit window with stock entry, on a test-only description over the destruction
// register's table: a typed text finds the department's enabled medicines (hidden ones only with
// SEE_ALL_YP), the record takes the first batch with stock, the stock picker gives the
// department, and a medicine without stock there is told.
#include "RegisterForms.h"
#include "RegisterKeys.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace gsp;
using registerkeys::shown;
using registerkeys::typeInto;

// Copies what PeriodListDescription() returns and overrides the parts the stock entry tests need.
// The static is built on the first call and lives until the program ends, so the reference stays
// valid for each form opened on it.
const RegisterDescription& StockRecord()
{
    static const RegisterDescription d = [] {
        RegisterDescription r = PeriodListDescription();
        r.code = QStringLiteral("KCJL");
        r.caption = QStringLiteral("库存记录");
        r.editCaption = QStringLiteral("库存记录");
        r.table = "GSP_BFYPXHB";
        r.dateColumn = "XHRQ";
        r.controls = {{QStringLiteral("部门："), "BMBM", ControlKind::Department},
                      {QStringLiteral("药品编码："), "YPBM", ControlKind::MedicineCode},
                      {QStringLiteral("药品名称："), "YPMC"},
                      {QStringLiteral("生产批号："), "SCPH"}};
        using N = db::Name;
        // Pairs the record's field with the source column: YPMC is filled from MC, the name column
        // of the medicine table, while YPBM and SCPH have the same name on both sides.
        r.stockCopy = {{N("YPBM"), N("YPBM")}, {N("YPMC"), N("MC")}, {N("SCPH"), N("SCPH")}};
        return r;
    }();
    return d;
}

class RecordStockEntryTest : public testkit::DataModuleTest {
protected:
    // The base prepare() runs first because the inserts need its connection and dm. The operator's
    // department 01 is where an untouched record looks for stock.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorDept = "01";
        dm->OperatorName = QStringLiteral("张三");
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('02', '二店', '*', 0, '自营', 'T')");
        // Y003 is disabled by QY_FLAG 'F' and Y004 is hidden by BJ '*'; otherwise both are set up
        // like the medicines that can be found.
        sql("insert into BM_YP (BM, MC, QY_FLAG, LB, TM, JP, PZWH, BJ) values "
            "('Y001', '阿莫西林胶囊', 'T', '01', '6901', 'AMXLJN', '国药准字H100', null), "
            "('Y002', '阿莫西林片', 'T', '01', '6903', 'AMXLP', '国药准字H200', null), "
            "('Y003', '停用药', 'F', '01', '6904', 'AMXTY', '国药准字H300', null), "
            "('Y004', '阿莫隐藏', 'T', '01', '6905', 'AMXYC', '国药准字H400', '*')");
        // B2 is inserted before B1 but expires later, in June against January 2027, so taking B1
        // proves the order by expiry and not by insertion. Y002 has stock in department 02 alone.
        // Y004 has a batch in 01, so that the right alone decides whether it is taken.
        sql("insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YXQZ) values "
            "('01', '01', 'Y001', 'B2', 'R2', 5, 5, '2027-06-01 00:00:00'), "
            "('01', '01', 'Y001', 'B1', 'R1', 3, 3, '2027-01-01 00:00:00'), "
            "('01', '01', 'Y004', 'H1', 'R4', 1, 1, '2027-01-01 00:00:00'), "
            "('02', '02', 'Y002', 'C1', 'S1', 4, 4, '2027-03-01 00:00:00')");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
};

TEST_P(RecordStockEntryTest, ATypedTextTakesTheDepartmentsFirstBatchWithStock)
{
    const struct {
        const char* name;
        const char* text;
        const char* otherRights;  // of a login other than admin
        const char* told;         // empty: the medicine is taken
        const char* code;
        const char* batch;
    } cases[] = {
        {"code: the batch expiring first", "Y001", "", "", "Y001", "B1"},
        {"barcode", "6901", "", "", "Y001", "B1"},
        {"another department's stock only", "6903", "", "该药品在库存中不存在！", "", ""},
        {"a disabled medicine is none", "6904", "", "无符合条件的药品！", "", ""},
        {"a hidden medicine is none", "6905", "", "无符合条件的药品！", "", ""},
        {"a hidden medicine for who sees all", "6905", "'SEE_ALL_YP'", "", "Y004", "H1"},
    };
    for (const auto& c : cases) {
        dm->LoginName = "clerk";
        // Both departments are allowed, so 6903 is refused because the record stands on 01, not
        // because the clerk may not see 02.
        dm->DeptRights = "'01','02'";
        dm->OtherRights = QString::fromLatin1(c.otherRights);
        // A new form for each case keeps a medicine taken in one case out of the record of the
        // next.
        TRegisterEditForm w(nullptr, *dm, StockRecord(), nullptr);
        shown(w);
        prompter.clear();
        typeInto(w.edit("YPBM"), QString::fromLatin1(c.text));
        // An empty told matches when no message was shown. The messages are Chinese and need
        // fromUtf8; the codes and batches are plain ASCII.
        EXPECT_EQ(prompter.texts().join("|"), QString::fromUtf8(c.told)) << c.name;
        EXPECT_EQ(w.record().value("YPBM").toString(), QString::fromLatin1(c.code)) << c.name;
        EXPECT_EQ(w.record().value("SCPH").toString(), QString::fromLatin1(c.batch)) << c.name;
        if (*c.code) {
            EXPECT_EQ(w.edit("SCPH")->text(), QString::fromLatin1(c.batch)) << c.name;
        }
        // The answer is set before the click, because a question asked on leaving a filled record
        // has to be answered while the click is still running.
        prompter.answerYes();
        w.btExit->click();
    }
}

TEST_P(RecordStockEntryTest, TheStockPickerIsAskedForTheRecordsDepartment)
{
    testkit::PickerScript picker("TFormChoiceYP_KC");
    // Plays the user's choice by writing Y002 into the list the request points to. The ASSERT
    // leaves this lambda, not the test.
    picker.act = [](Pickers::Request& r) {
        ASSERT_NE(r.codes, nullptr);
        *r.codes = QStringList{"Y002"};
    };
    TRegisterEditForm w(nullptr, *dm, StockRecord(), nullptr);
    shown(w);
    QComboBox* box = w.DBLookupComboboxEh_BM;
    box->setCurrentIndex(box->findData("02"));
    // The handler is called directly after the index is set, so the record follows the box to 02
    // before the picker is asked.
    w.DBLookupComboboxEh_BMKeyValueChanged();
    w.btChoice->click();
    EXPECT_EQ(picker.args.value("Dept").toString(), "02");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w.record().value("YPBM").toString(), "Y002");
    // C1 is stocked in 02 and nowhere else, so the batch too was looked up in the record's
    // department and not in the operator's 01.
    EXPECT_EQ(w.record().value("SCPH").toString(), "C1");

    // No department in the box: told, and no picker.
    box->setCurrentIndex(-1);
    w.btChoice->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[部门]！")});
    // Still 1 from the first click: the empty department stops the second one before the picker.
    EXPECT_EQ(picker.runs, 1);
    prompter.answerYes();
    w.btExit->click();
}

// TEST_P bodies run only through an instantiation; without this line neither test above would run.
INSTANTIATE_BOTH_KINDS(RecordStockEntryTest);

}  // namespace
