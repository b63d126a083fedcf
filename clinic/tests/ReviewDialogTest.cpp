// The on-site review dialog driven as a pharmacist drives it.
#include "XS_CF_Audit1Form.h"

#include "DataModuleTest.h"
#include "base/Passwords.h"
#include "db/Db.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

namespace {

using namespace clinic;

// Department 01: 孙药师 reviews (password "pw"); the others each miss one thing. Department 02 has
// a single reviewer.
class ReviewDialogTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        const QString hash = Passwords::Hash("pw");
        const char* rows[][7] = {
            // BM, MC, BMBM, GW, ZC, SFZH, GJBM
            {"01", "孙药师", "01", "处方审核岗,处方调配岗", "药师", "110101", "G1"},
            {"02", "无证号", "01", "处方审核岗", "药师", "", "G2"},
            {"03", "无编码", "01", "处方审核岗", "药师", "110103", ""},
            {"04", "执业西", "01", "处方审核岗", "执业药师", "110104", "G4"},
            {"05", "执业中", "01", "处方审核岗", "执业中药师", "110105", "G5"},
            {"06", "调配员", "01", "处方调配岗", "药师", "110106", "G6"},
            {"07", "周药师", "02", "处方审核岗", "药师", "110107", "G7"},
        };
        for (const auto& r : rows)
            db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, GW, ZC, SFZH, GJBM, MM, QY_FLAG) "
                             "values (:bm, :mc, :bmbm, :gw, :zc, :sfzh, :gjbm, :mm, 'T')",
                     {{":bm", r[0]}, {":mc", r[1]}, {":bmbm", r[2]}, {":gw", r[3]}, {":zc", r[4]}, {":sfzh", r[5]},
                      {":gjbm", r[6]}, {":mm", hash}});
    }
    std::unique_ptr<TFormXS_CF_Audit1> open(const QString& dept, const QString& type, int verifyMode, int flag = 0)
    {
        std::unique_ptr<TFormXS_CF_Audit1> w(TFormXS_CF_Audit1::CreateFor(nullptr, *dm, flag, dept, type, verifyMode));
        w->show();
        return w;
    }
};

}  // namespace

TEST_P(ReviewDialogTest, ListsTheDepartmentsReviewersAndPreselectsASingleOne)
{
    auto w = open("01", "普通", 1);
    QStringList names;
    for (int i = 0; i < w->ComboBox_SFYS->count(); ++i)
        names << w->ComboBox_SFYS->itemText(i);
    EXPECT_EQ(names, QStringList({"孙药师", "无证号", "无编码", "执业西", "执业中"}));
    EXPECT_TRUE(w->ReviewerName.isEmpty());
    EXPECT_TRUE(w->Edit_Password->isVisible());
    EXPECT_FALSE(w->btGetToken->isVisible());

    auto single = open("02", "普通", 0, 1);
    EXPECT_EQ(single->ReviewerName, "周药师");
    EXPECT_EQ(single->Edit_GJBM->text(), "G7");
    EXPECT_FALSE(single->Edit_Password->isVisible()) << "fingerprint mode";
    EXPECT_TRUE(single->btGetToken->isVisible());
    EXPECT_TRUE(single->Edit_Password->text().isEmpty());
}

// OK's checks in their order; each refusal keeps the dialog open and writes no result.
TEST_P(ReviewDialogTest, OkRefusesWhatDoesNotHold)
{
    const struct {
        const char* dept;
        const char* name;
        const char* type;
        const char* password;
        int verifyMode, flag;
        const char* message;  // empty: accepted
    } cases[] = {
        {"01", "", "普通", "pw", 1, 0, "请先填写[审方药师]！"},
        {"01", "无人", "普通", "pw", 1, 0, "您在[基础资料->员工资料]中的[身份证号]为空，不能审方！"},
        {"01", "无证号", "普通", "pw", 1, 0, "您在[基础资料->员工资料]中的[身份证号]为空，不能审方！"},
        {"01", "无编码", "普通", "pw", 1, 0, "您在[基础资料->员工资料]中的[医保中心编码]为空，不能审方！"},
        {"01", "调配员", "普通", "pw", 1, 0, "您在[基础资料->员工资料]中的[岗位]不是[处方审核岗]，不能审方！"},
        {"01", "执业西", "中药饮片", "pw", 1, 0, "您在[基础资料->员工资料]中的[职称]是[执业药师]，不能审核中药处方！"},
        {"01", "执业西", "普通", "pw", 1, 0, ""},
        {"01", "执业中", "中药饮片", "pw", 1, 0, ""},
        {"01", "孙药师", "普通", "wrong", 1, 0, "密码错,请重新填写！"},
        {"01", "孙药师", "普通", "", 1, 0, "密码错,请重新填写！"},
        {"01", "孙药师", "普通", "pw", 1, 1, "请先扫码读取审方药师电子凭证！"},
        {"01", "孙药师", "普通", "pw", 0, 0, "请先在[基础资料-员工资料]中注册指纹信息！"},
        {"01", "孙药师", "普通", "pw", 1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.type + "/" + c.password);
        auto w = open(c.dept, c.type, c.verifyMode, c.flag);
        w->ComboBox_SFYS->setEditText(c.name);
        w->Edit_Password->setText(c.password);
        prompter.clear();
        w->btSure->click();
        if (*c.message) {
            EXPECT_EQ(prompter.texts(), QStringList{c.message});
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->ReviewResult.isEmpty());
        } else {
            EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
            EXPECT_EQ(w->result(), QDialog::Accepted);
            EXPECT_EQ(w->ReviewerName, QString(c.name));
            EXPECT_EQ(w->ReviewResult, "4");
        }
    }
}

TEST_P(ReviewDialogTest, AnEmptyNoteBecomesTheResult)
{
    for (const bool back : {false, true}) {
        auto w = open("01", "普通", 1);
        w->ComboBox_SFYS->setEditText("孙药师");
        w->Edit_Password->setText("pw");
        (back ? w->RadioButton2 : w->RadioButton1)->setChecked(true);
        w->btSure->click();
        EXPECT_EQ(w->ReviewResult, back ? "5" : "4");
        EXPECT_EQ(w->ReviewNote, back ? "退回" : "通过");
        EXPECT_EQ(w->ReviewerNationalCode, "G1");
        EXPECT_EQ(w->ReviewerIdNumber, "110101");
    }
    auto w = open("01", "普通", 1);
    w->ComboBox_SFYS->setEditText("孙药师");
    w->Edit_Password->setText("pw");
    w->Edit_PZ->setText("用量核对");
    w->btSure->click();
    EXPECT_EQ(w->ReviewNote, "用量核对");
}

INSTANTIATE_BOTH_KINDS(ReviewDialogTest);
