// The clinic's template libraries driven offscreen: the category windows (personal trees per
// operator, shared ones saved by the administrator only, the code rules, layers, deletions and the
// node change), the template pickers (what a mode lists, the lines, their totals, the save walk,
// the choice) and the clinic prescription's two template buttons.
#include "ClinicFixture.h"
#include "ClinicWindows.h"
#include "MZ_KFForm.h"
#include "TemplateCategories.h"
#include "TemplatePickers.h"

#include "FakePickers.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DataUtils.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTableView>
#include <QTreeWidget>

namespace {

using namespace clinic;
using clinictest::ClinicTest;

// The node whose text begins with the code and a dot, anywhere in the tree.
QTreeWidgetItem* nodeOf(QTreeWidget* tree, const QString& code)
{
    QList<QTreeWidgetItem*> todo;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        todo << tree->topLevelItem(i);
    while (!todo.isEmpty()) {
        QTreeWidgetItem* item = todo.takeFirst();
        if (item->text(0) == code || item->text(0).startsWith(code + u'.'))
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            todo << item->child(i);
    }
    return nullptr;
}

// Chosen as a user chooses it: made current, then clicked.
void choose(QTreeWidget* tree, QTreeWidgetItem* item)
{
    ASSERT_NE(item, nullptr);
    tree->setCurrentItem(item);
    Q_EMIT tree->itemClicked(item, 0);
}

// A value typed into a grid's cell, through the model as the cell's editor puts it.
void typeCell(DataGrid& grid, int row, const char* column, const QVariant& value)
{
    RowSetModel* m = grid.model();
    const int c = m->rowSet().columnIndex(QLatin1String(column));
    ASSERT_GE(c, 0) << column;
    m->setData(m->index(row, c), value, Qt::EditRole);
}

QStringList ids(RowSet& rows)
{
    QStringList out;
    for (int r = 0; r < rows.count(); ++r)
        out << rows.value(r, "id").toString().trimmed();
    out.sort();
    return out;
}

class TemplateLibraryTest : public ClinicTest {
protected:
    void prepare() override
    {
        ClinicTest::prepare();
        FormDM = dm.get();
        RegisterClinicWindows();
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, GG, JXMC, SCCJ, JLDW, LSJ, LB, QY_FLAG) values "
                         "('Y1', '阿莫西林', 'AMXL', '0.25g', '胶囊', '甲厂', '盒', 10, '01', 'T'), "
                         "('Y2', '布洛芬', 'BLF', '0.1g', '片', '乙厂', '盒', 8, '01', 'T'), "
                         "('Y3', '停用药', 'TYY', '', '', '', '盒', 1, '01', 'F')");
        db::exec(conn(), "insert into BM_PC (BM, MC, JP, QY_FLAG) values ('tid', '一日三次', 'YRSC', 'T'), "
                         "('13', '每日三次', 'MRSC', 'T')");
    }
    void TearDown() override
    {
        FormDM = nullptr;
        ClinicTest::TearDown();
    }
    int count(const char* sql) { return stored(QString::fromLatin1(sql)).toInt(); }
};

INSTANTIATE_BOTH_KINDS(TemplateLibraryTest);

}  // namespace

// The code rules of a category under a node: filled, not "0", and below a category beginning
// with the parent's code (its generated id is no code a user could type).
TEST(TemplateCategoryCodes, TheRulesOfACode)
{
    const struct {
        const char* parentId;
        const char* parentCode;
        const char* code;
        const char* message;
    } cases[] = {
        {"0", "", "", "当前行[编码]还没有填呢！"},
        {"0", "", "0", "当前行[编码]不能为[0]！"},
        {"0", "", "01", ""},
        {"20260101120000001", "01", " ", "当前行[编码]还没有填呢！"},
        {"20260101120000001", "01", "0101", ""},
        {"20260101120000001", "01", "0201", "当前行[编码]的前2位必须是[01]！"},
        {"20260101120000001", "01", "0", "当前行[编码]不能为[0]！"},
        {"20260101120000001", "01", "2026", "当前行[编码]的前2位必须是[01]！"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CategoryCodeMessage(c.parentId, c.parentCode, c.code), QString::fromUtf8(c.message)) << c.code;
}

// A personal tree: the top category saved with pid "0" and layer 0, its child with layer 1 and a
// code that begins with the parent's; a child's bad code stops the save before anything is
// written; a category with children is not deleted; another operator sees none of it.
TEST_P(TemplateLibraryTest, PersonalCategoriesAndTheirRules)
{
    auto w = std::make_unique<TTemplateCategoryForm>(nullptr, *dm, PrescriptionTemplateLibrary());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("处方模板类别"));
    ASSERT_EQ(w->tv_lb->topLevelItemCount(), 1) << "no command node in the category window";
    EXPECT_EQ(w->tv_lb->topLevelItem(0)->text(0), QStringLiteral("处方模板类别"));
    EXPECT_TRUE(w->RadioButton1->isChecked());
    w->nvInsert->click();
    typeCell(*w->DBGridEh1, 0, "code", "01");
    typeCell(*w->DBGridEh1, 0, "name", QStringLiteral("感冒"));
    prompter.clear();
    ASSERT_TRUE(w->tbSaveClick()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(storedText("select pid from CF_MBFL where code='01'"), "0");
    EXPECT_EQ(storedText("select layer from CF_MBFL where code='01'"), "0");
    EXPECT_EQ(storedText("select mode from CF_MBFL where code='01'"), "1");
    EXPECT_EQ(storedText("select employee_id from CF_MBFL where code='01'"), "H1");
    EXPECT_EQ(storedText("select is_use from CF_MBFL where code='01'"), "1");
    const QString parent = storedText("select id from CF_MBFL where code='01'");

    choose(w->tv_lb, nodeOf(w->tv_lb, "01"));
    EXPECT_EQ(w->CurrentPid(), parent);
    w->nvInsert->click();
    typeCell(*w->DBGridEh1, 0, "code", "0201");
    typeCell(*w->DBGridEh1, 0, "name", QStringLiteral("风寒"));
    prompter.clear();
    EXPECT_FALSE(w->tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("当前行[编码]的前2位必须是[01]！")});
    EXPECT_EQ(count("select count(*) from CF_MBFL"), 1) << "nothing written";
    typeCell(*w->DBGridEh1, 0, "code", "0101");
    prompter.clear();
    ASSERT_TRUE(w->tbSaveClick()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(storedText("select layer from CF_MBFL where code='0101'"), "1");
    EXPECT_EQ(storedText("select pid from CF_MBFL where code='0101'"), parent);
    EXPECT_NE(nodeOf(w->tv_lb, "0101"), nullptr) << "the node's children read again";

    // The parent still has a child: refused with the warning, nothing pending.
    choose(w->tv_lb, w->tv_lb->topLevelItem(0));
    ASSERT_EQ(w->table().rows().count(), 1);
    w->setCurrentRow(0);
    prompter.clear();
    w->nvDelete->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先删除该类别的下级类别！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("警告信息"));
    EXPECT_EQ(w->table().rows().count(), 1);
    EXPECT_FALSE(w->table().hasPendingUpdates());
    w->reject();

    // Another operator's tree and grid hold none of it.
    dm->OperatorCode = "H2";
    auto other = std::make_unique<TTemplateCategoryForm>(nullptr, *dm, PrescriptionTemplateLibrary());
    EXPECT_EQ(other->tv_lb->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(other->table().rows().count(), 0);
}

// Shared categories are shown to everybody and saved only by the administrator; a node change with
// pending edits asks, and No discards them; a disabled top-level category stands in the tree, but
// a disabled child is not among those a click reads.
TEST_P(TemplateLibraryTest, SharedCategoriesTheNodeChangeAndDisabledOnes)
{
    db::exec(conn(), "insert into BL_MBFL (id, code, name, pid, layer, mode, is_use) values "
                     "('S1', '01', '内科', '0', 0, 2, 1), ('S2', '02', '停用', '0', 0, 2, 0), "
                     "('S3', '0101', '呼吸', 'S1', 1, 2, 1), ('S4', '0102', '旧的', 'S1', 1, 2, 0)");
    dm->LoginName = "zs";
    auto w = std::make_unique<TTemplateCategoryForm>(nullptr, *dm, RecordTemplateLibrary());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("病历模板类别"));
    EXPECT_TRUE(w->tbSave->isEnabled()) << "personal";
    w->RadioButton2->click();
    EXPECT_FALSE(w->tbSave->isEnabled()) << "shared, not the administrator";
    EXPECT_NE(nodeOf(w->tv_lb, "02"), nullptr) << "disabled on the first level";
    choose(w->tv_lb, nodeOf(w->tv_lb, "01"));
    EXPECT_NE(nodeOf(w->tv_lb, "0101"), nullptr);
    EXPECT_EQ(nodeOf(w->tv_lb, "0102"), nullptr) << "a click reads enabled children only";
    EXPECT_EQ(w->table().rows().count(), 2) << "the grid lists both";
    w->reject();

    dm->LoginName = "admin";
    w = std::make_unique<TTemplateCategoryForm>(nullptr, *dm, RecordTemplateLibrary());
    w->RadioButton2->click();
    EXPECT_TRUE(w->tbSave->isEnabled());
    w->nvInsert->click();
    typeCell(*w->DBGridEh1, w->table().rows().count() - 1, "code", "03");
    prompter.clear();
    prompter.answerNo();
    choose(w->tv_lb, nodeOf(w->tv_lb, "01"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据没有保存，现在保存吗？")});
    EXPECT_FALSE(w->table().hasPendingUpdates());
    choose(w->tv_lb, w->tv_lb->topLevelItem(0));
    EXPECT_EQ(w->table().rows().count(), 2) << "the new row went with No";
    EXPECT_EQ(count("select count(*) from BL_MBFL where code='03'"), 0);

    // Yes saves first, as 保存 does; the new shared row has no owner.
    w->nvInsert->click();
    typeCell(*w->DBGridEh1, w->table().rows().count() - 1, "code", "03");
    prompter.clear();
    prompter.answerYes();
    choose(w->tv_lb, nodeOf(w->tv_lb, "01"));
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("保存成功！")}));
    EXPECT_EQ(storedText("select mode from BL_MBFL where code='03'"), "2");
    EXPECT_TRUE(storedText("select employee_id from BL_MBFL where code='03'").isEmpty());
    EXPECT_EQ(w->CurrentPid(), "S1");
}

// What a picker lists: under the root every template of the mode, those filed in other operators'
// personal categories and disabled ones too; below the root those of the category; the tree holds
// the operator's categories and the command node; an insert at the root is refused.
TEST_P(TemplateLibraryTest, APickerListsTheTemplatesOfTheMode)
{
    db::exec(conn(), "insert into CF_MBFL (id, code, name, employee_id, pid, layer, mode, is_use) values "
                     "('C1', '01', '感冒', 'H1', '0', 0, 1, 1), ('C2', '01', '别人的', 'H2', '0', 0, 1, 1), "
                     "('S1', '01', '公用', '', '0', 0, 2, 1)");
    db::exec(conn(), "insert into CF_MBXX (id, sn, name, mode, category_id, is_use) values "
                     "('T1', 1, '感冒方', 1, 'C1', 1), ('T2', 2, '别人的方', 1, 'C2', 1), "
                     "('T3', 3, '停用方', 1, 'C1', 0), ('T4', 4, '公用方', 2, 'S1', 1)");
    db::exec(conn(), "insert into CF_MBMX (ID, XH, pid, YPBM, YPMC, ZL) values "
                     "('L1', 1, 'T1', 'Y1', '阿莫西林', 2), ('L2', 2, 'T1', 'Y2', '布洛芬', 1), ('L3', 1, 'T4', 'Y2', '布洛芬', 5)");
    TFormMZ_ChoiceCFMB w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("<<处方模板>>选择"));
    QTreeWidgetItem* root = w.tv_lb->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("全部"));
    EXPECT_EQ(root->childCount(), 1) << "the operator's own category only";
    ASSERT_EQ(w.tv_lb->topLevelItemCount(), 2);
    EXPECT_EQ(w.tv_lb->topLevelItem(1)->text(0), QStringLiteral("新增类别"));
    EXPECT_EQ(ids(w.templates()), (QStringList{"T1", "T2", "T3"}));
    prompter.clear();
    w.nvInsert->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先在左侧窗口中选择具体的[处方类别]！")});
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示信息"));
    EXPECT_EQ(w.templates().count(), 3);

    choose(w.tv_lb, nodeOf(w.tv_lb, "01"));
    EXPECT_EQ(w.CurrentCategory, "C1");
    EXPECT_EQ(ids(w.templates()), (QStringList{"T1", "T3"}));
    w.setCurrentTemplate(0);
    EXPECT_EQ(w.templates().value(0, "id").toString(), "T1") << "by sn";
    EXPECT_EQ(w.lines().count(), 2) << "the lines follow the current template";
    w.setCurrentTemplate(1);
    EXPECT_EQ(w.lines().count(), 0);

    // A line's edit stays through a move to another template and back, and is saved with it.
    w.setCurrentTemplate(0);
    typeCell(*w.DBGridEh2, 0, "JL", 4);
    w.setCurrentTemplate(1);
    w.setCurrentTemplate(0);
    ASSERT_EQ(w.lines().count(), 2);
    EXPECT_DOUBLE_EQ(w.lines().value(0, "JL").toDouble(), 4);
    prompter.clear();
    ASSERT_TRUE(w.tbSaveClick()) << prompter.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(stored("select JL from CF_MBMX where ID='L1'").toDouble(), 4);

    // The name filter, and the shared mode.
    w.Edit_FilterContent->setText(QStringLiteral("感冒"));
    EXPECT_EQ(ids(w.templates()), QStringList{"T1"});
    dm->LoginName = "zs";
    w.RadioButton2->click();
    EXPECT_FALSE(w.tbSave->isEnabled()) << "shared templates are chosen, not saved, by others than the administrator";
    EXPECT_TRUE(w.Edit_FilterContent->text().isEmpty());
    EXPECT_EQ(ids(w.templates()), QStringList{"T4"});
    EXPECT_EQ(w.lines().count(), 1);
    w.tbChoice->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenTemplateId, "T4");
}

// The times a day of a template line and its total: the clinic's codes and the lower-case Latin
// ones count; an unknown frequency or a measure of 0 leaves the total as it is.
TEST(TemplateLineTotals, TheTotalsTable)
{
    const struct {
        QVariant yl;
        const char* frequency;
        QVariant ts, jl;
        std::optional<double> total;
    } cases[] = {
        {2, "tid", 3, 10, 2.0},           // 1.8 taken up to the next whole unit
        {2, "tid", 3, 6, 3.0},            // exactly 3
        {2, "TID", 3, 10, std::nullopt},  // capitals are no code of the rule
        {2, "tid", 3, 0, std::nullopt},   // no measure
        {2, "13", 3, 10, 2.0},            // the clinic's own code for three times a day
        {1, "qd", 7, 1, 7.0},
        {1, "14", 2, 4, 2.0},
        {QVariant(), "tid", 3, 10, std::nullopt},
        {2, "x9", 3, 10, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemplateLineTotal(c.yl, QString::fromLatin1(c.frequency), c.ts, c.jl), c.total) << c.frequency;
}

// A template written in the picker: the name, a medicine typed as initials (its data and 3 days),
// the frequency typed, the measure; the total follows; 保存 writes template and line, 选中 hands
// the id back. Several picked medicines fill the line and append one line each; a line without a
// medicine stops the save and writes nothing.
TEST_P(TemplateLibraryTest, ATemplateWithItsLines)
{
    db::exec(conn(), "insert into CF_MBFL (id, code, name, employee_id, pid, layer, mode, is_use) values "
                     "('C1', '01', '感冒', 'H1', '0', 0, 1, 1)");
    TFormMZ_ChoiceCFMB w(nullptr, *dm);
    choose(w.tv_lb, nodeOf(w.tv_lb, "01"));
    w.nvInsert->click();
    ASSERT_EQ(w.templates().count(), 1);
    typeCell(*w.DBGridEh1, 0, "name", QStringLiteral("感冒方"));
    ASSERT_EQ(w.nv2Insert->isEnabled(), true);
    w.nv2Insert->click();
    ASSERT_EQ(w.lines().count(), 1);
    EXPECT_EQ(w.lines().value(0, "XH").toInt(), 1);
    EXPECT_EQ(w.lines().value(0, "pid").toString(), w.templates().value(0, "id").toString());
    prompter.clear();
    typeCell(*w.DBGridEh2, 0, "YPBM", "amxl");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(w.lines().value(0, "YPBM").toString(), "Y1");
    EXPECT_EQ(w.lines().value(0, "YPMC").toString(), QStringLiteral("阿莫西林"));
    EXPECT_EQ(w.lines().value(0, "JLDW").toString(), QStringLiteral("盒"));
    EXPECT_EQ(w.lines().value(0, "TS").toInt(), 3);
    typeCell(*w.DBGridEh2, 0, "YL", 2);
    typeCell(*w.DBGridEh2, 0, "PCBM", "tid");
    EXPECT_EQ(w.lines().value(0, "PCMC").toString(), QStringLiteral("一日三次"));
    typeCell(*w.DBGridEh2, 0, "JL", 10);
    EXPECT_DOUBLE_EQ(w.lines().value(0, "ZL").toDouble(), 2);
    typeCell(*w.DBGridEh2, 0, "JL", 6);
    EXPECT_DOUBLE_EQ(w.lines().value(0, "ZL").toDouble(), 3);

    // A disabled medicine is none.
    w.nv2Insert->click();
    prompter.clear();
    typeCell(*w.DBGridEh2, 1, "YPBM", "TYY");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
    EXPECT_TRUE(w.lines().value(1, "YPBM").toString().isEmpty());

    // Saved with the codeless line: nothing written.
    prompter.clear();
    EXPECT_FALSE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("当前行[药品编码]还没有填呢！")});
    EXPECT_EQ(count("select count(*) from CF_MBXX"), 0);
    EXPECT_EQ(count("select count(*) from CF_MBMX"), 0);

    // "…" with two medicines: the empty line takes the first, a new line the second.
    testkit::PickerScript drugs("TFormChoiceYP");
    drugs.act = [](Pickers::Request& r) { *r.codes << "Y2" << "Y1"; };
    w.setCurrentLine(1);
    w.pickMedicines(1);
    ASSERT_EQ(w.lines().count(), 3);
    EXPECT_EQ(w.lines().value(1, "YPBM").toString(), "Y2");
    EXPECT_EQ(w.lines().value(2, "YPBM").toString(), "Y1");
    EXPECT_EQ(w.lines().value(2, "XH").toInt(), 3);

    prompter.clear();
    ASSERT_TRUE(w.tbSaveClick()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    const QString id = w.templates().value(0, "id").toString();
    EXPECT_EQ(storedText("select name from CF_MBXX where id=:id", id), QStringLiteral("感冒方"));
    EXPECT_EQ(storedText("select category_id from CF_MBXX where id=:id", id), "C1");
    EXPECT_EQ(storedText("select mode from CF_MBXX where id=:id", id), "1");
    EXPECT_EQ(stored("select count(*) from CF_MBMX where pid=:id", id).toInt(), 3);
    EXPECT_DOUBLE_EQ(stored("select ZL from CF_MBMX where pid=:id and XH=1", id).toDouble(), 3);

    // A nameless template stops the save.
    w.nvInsert->click();
    prompter.clear();
    EXPECT_FALSE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("当前行[名称]还没有填呢！")});
    EXPECT_EQ(count("select count(*) from CF_MBXX"), 1);
    w.SQL_ZBDelete();

    w.setCurrentTemplate(0);
    w.tbChoice->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenTemplateId, id);
}

// The record picker hands back the five texts of the chosen template, empty ones too; its column
// buttons run the phrase pickers with the cell's text (an empty answer keeps it), and a phrase
// picker that is not there is named.
TEST_P(TemplateLibraryTest, TheRecordPickerAndItsPhraseButtons)
{
    db::exec(conn(), "insert into BL_MBFL (id, code, name, employee_id, pid, layer, mode, is_use) values "
                     "('B1', '01', '呼吸', 'H1', '0', 0, 1, 1)");
    db::exec(conn(), "insert into BL_MBXX (id, sn, name, chief_complaint, present_illness, past_history, "
                     "physical_examination, diagnose, mode, category_id, is_use) values "
                     "('R1', 1, '感冒', '咳嗽', '三天', '无', '', '上感', 1, 'B1', 1)");
    TFormMZ_ChoiceBLMB w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("<<病历模板>>选择"));
    ASSERT_EQ(w.templates().count(), 1);
    w.setCurrentTemplate(0);

    testkit::PickerScript complaint("TFormMZ_ChoiceZS");
    complaint.result = {{"Text", QStringLiteral("咳嗽，发热")}};
    w.columnButton(0, "chief_complaint");
    EXPECT_EQ(complaint.args.value("Text").toString(), QStringLiteral("咳嗽"));
    EXPECT_EQ(w.templates().value(0, "chief_complaint").toString(), QStringLiteral("咳嗽，发热"));
    complaint.result = {{"Text", QString()}};
    w.columnButton(0, "chief_complaint");
    EXPECT_EQ(w.templates().value(0, "chief_complaint").toString(), QStringLiteral("咳嗽，发热")) << "empty keeps";
    // A phrase picker the build lacks is named, not silently skipped.
    Pickers::Unregister(QStringLiteral("TFormMZ_ChoiceJWS"));
    prompter.clear();
    w.columnButton(0, "past_history");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[既往史]窗口尚未提供！")});
    {
        testkit::PickerScript disease("TFormChoiceJB");
        disease.result = {{"BM", "J1"}, {"MC", QStringLiteral("急性上呼吸道感染")}};
        w.columnButton(0, "diagnose");
        EXPECT_EQ(disease.args.value("SearchText").toString(), QString()) << "no filter";
        EXPECT_EQ(w.templates().value(0, "diagnose").toString(), QStringLiteral("急性上呼吸道感染")) << "the name";
        disease.ok = false;
        w.columnButton(0, "diagnose");
        EXPECT_EQ(w.templates().value(0, "diagnose").toString(), QStringLiteral("急性上呼吸道感染"));
    }

    prompter.answerYes();  // the close question: the changed complaint is not saved
    w.tbChoice->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChiefComplaint, QStringLiteral("咳嗽，发热"));
    EXPECT_EQ(w.PresentIllness, QStringLiteral("三天"));
    EXPECT_EQ(w.PastHistory, QStringLiteral("无"));
    EXPECT_TRUE(w.PhysicalExamination.isEmpty());
    EXPECT_EQ(w.Diagnose, QStringLiteral("急性上呼吸道感染"));
}

// The prescription's buttons: 病历模板 writes all five texts (an empty one empties the field);
// 处方模板 replaces the lines by the template's, each total as the template keeps it, and a
// cancelled picker keeps the lines.
TEST_P(TemplateLibraryTest, ThePrescriptionsTemplateButtons)
{
    db::exec(conn(), "insert into CF_MBMX (ID, XH, pid, YPBM, YPMC, YL, PCBM, PCMC, TS, JL, ZL) values "
                     "('L2', 2, 'T1', 'Y2', '布洛芬', 1, 'tid', '一日三次', 3, 1, 7), "
                     "('L1', 1, 'T1', 'Y1', '阿莫西林', 2, 'tid', '一日三次', 3, 10, 5)");
    std::unique_ptr<TFormMZ_KF> w(TFormMZ_KF::Create(nullptr, *dm));
    ASSERT_TRUE(w->prescription().isOpen());
    GoodsDocument& d = w->prescription().document();
    d.setHeaderValue("TJ", QStringLiteral("旧的体检"));
    {
        testkit::PickerScript record("TFormMZ_ChoiceBLMB");
        record.result = {{"ChiefComplaint", QStringLiteral("咳嗽")},  {"PresentIllness", QStringLiteral("三天")},
                         {"PastHistory", QStringLiteral("无")},       {"PhysicalExamination", QString()},
                         {"Diagnose", QStringLiteral("上感")}};
        w->btnChoiceBLMB->click();
        EXPECT_EQ(record.runs, 1);
    }
    EXPECT_EQ(d.headerValue("ZS").toString(), QStringLiteral("咳嗽"));
    EXPECT_EQ(d.headerValue("XBS").toString(), QStringLiteral("三天"));
    EXPECT_EQ(d.headerValue("JWS").toString(), QStringLiteral("无"));
    EXPECT_TRUE(d.headerValue("TJ").toString().isEmpty());
    EXPECT_EQ(d.headerValue("ZDJG").toString(), QStringLiteral("上感"));
    EXPECT_TRUE(w->DBMemo_TJ->toPlainText().isEmpty());

    RowSet& lines = d.lines();
    int row = 0;
    ASSERT_TRUE(w->prescription().lines().FillLineFromDrug("BLF", TypedCode, row));
    d.AppendLine();
    ASSERT_EQ(lines.count(), 2);
    {
        testkit::PickerScript rx("TFormMZ_ChoiceCFMB");
        rx.ok = false;
        w->btnChoiceCFMB->click();
        EXPECT_EQ(lines.count(), 2) << "cancelled: the lines stay";
        rx.ok = true;
        rx.result = {{"ChosenTemplateId", "T1"}};
        w->btnChoiceCFMB->click();
    }
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.value(0, "YPBM").toString(), "Y1") << "in the template's order";
    EXPECT_EQ(lines.value(1, "YPBM").toString(), "Y2");
    EXPECT_DOUBLE_EQ(lines.value(0, "ZL").toDouble(), 5) << "the template's total, not the rule's";
    EXPECT_DOUBLE_EQ(lines.value(1, "ZL").toDouble(), 7);
    EXPECT_EQ(lines.value(0, "PCMC").toString(), QStringLiteral("一日三次"));
    EXPECT_EQ(w->currentLine(), 0);

    // Approved: both buttons are off.
    FillPatient(d, "K1");
    prompter.clear();
    w->btOK->click();
    ASSERT_TRUE(w->prescription().approved()) << prompter.texts().join('|').toStdString();
    EXPECT_FALSE(w->btnChoiceBLMB->isEnabled());
    EXPECT_FALSE(w->btnChoiceCFMB->isEnabled());
}

// The keys that choose: in the filter box Down moves the list and Enter chooses once a text is
// typed (without one it only moves on); "+" chooses wherever it is typed and is swallowed; a double
// click chooses only while "双击选中" is ticked.
TEST_P(TemplateLibraryTest, TheKeysThatChoose)
{
    db::exec(conn(), "insert into CF_MBXX (id, sn, name, mode, category_id, is_use) values "
                     "('T1', 1, '感冒方', 1, 'C1', 1), ('T2', 2, '咳嗽方', 1, 'C1', 1), ('T3', 3, '咳嗽二方', 1, 'C1', 1)");
    {
        TFormMZ_ChoiceCFMB w(nullptr, *dm);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        w.Edit_FilterContent->setFocus();
        QTest::keyClick(w.Edit_FilterContent, Qt::Key_Return);
        EXPECT_TRUE(w.isVisible()) << "no text: Enter does not choose";
        for (const QChar c : QStringLiteral("咳嗽"))
            QTest::sendKeyEvent(QTest::Click, w.Edit_FilterContent, Qt::Key_unknown, QString(c), Qt::NoModifier);
        ASSERT_EQ(w.templates().count(), 2);
        QTest::keyClick(w.Edit_FilterContent, Qt::Key_Down);
        EXPECT_EQ(w.currentTemplate(), 1);
        QTest::keyClick(w.Edit_FilterContent, Qt::Key_Return);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.ChosenTemplateId, "T3");
        EXPECT_EQ(w.Edit_FilterContent->text(), QStringLiteral("咳嗽"));
    }
    {
        TFormMZ_ChoiceCFMB w(nullptr, *dm);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.setCurrentTemplate(1);
        w.CheckBox1->setChecked(false);
        Q_EMIT w.DBGridEh1->view()->doubleClicked(w.DBGridEh1->view()->currentIndex());
        EXPECT_TRUE(w.isVisible()) << "not ticked";
        w.tv_lb->setFocus();
        QTest::keyClick(w.tv_lb, Qt::Key_Plus, Qt::NoModifier);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.ChosenTemplateId, "T2");
    }
}
