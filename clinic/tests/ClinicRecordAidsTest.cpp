// The medical record's aids: the phrase pickers through the registry's contract, the advice list
// and its picker, and the clinic prescription's re-visit, phrase and advice buttons, print and
// upload refusals.
#include "AdvicePicker.h"
#include "ClinicFixture.h"
#include "ClinicPhrases.h"
#include "ClinicRevisit.h"
#include "ClinicWindows.h"
#include "MZ_KFForm.h"

#include "FakeInsurance.h"
#include "FakePickers.h"
#include "Modal.h"
#include "PdfText.h"
#include "base/IniFile.h"
#include "db/RowSet.h"
#include "print/CurrentPrinter.h"
#include "print/ShippedFormats.h"
#include "print/TemplateStore.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace clinic;
using clinictest::ClinicTest;

// Runs the registered phrase picker with the start text, ticking the named boxes (and, for the
// examination, selecting the listed values) before 确定.
QString compose(const char* picker, const QString& start, const QStringList& ticks,
                const std::function<void(TFormMZ_ChoiceTJ&)>& lists = {})
{
    Pickers::Request request;
    request.args.insert("Text", start);
    QVariantMap result;
    bool shown = false;
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TPhrasePickerForm*>(m);
        ASSERT_NE(w, nullptr);
        shown = true;
        // Ticked in the reverse order: the window's order decides.
        for (auto it = ticks.rbegin(); it != ticks.rend(); ++it) {
            bool found = false;
            for (QCheckBox* box : w->CheckBoxes)
                if (box->text() == *it && !found) {
                    box->setChecked(true);
                    found = true;
                }
            EXPECT_TRUE(found) << it->toStdString();
        }
        if (lists)
            lists(*qobject_cast<TFormMZ_ChoiceTJ*>(m));
        w->BitBtn1->click();
    });
    EXPECT_TRUE(Pickers::Run(QString::fromLatin1(picker), request, &result));
    EXPECT_TRUE(shown);
    return result.value("Text").toString();
}

void pick(QListWidget* list, const QString& value)
{
    const QList<QListWidgetItem*> items = list->findItems(value, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << value.toStdString();
    items.first()->setSelected(true);
}

class PhrasePickers : public ::testing::Test {
protected:
    void SetUp() override { RegisterClinicPhrasePickers(); }
};

}  // namespace

// The phrase table: each picker returns the given text with the newly ticked pieces, in the
// window's order, once each (a plain substring test), without the final "，".
TEST_F(PhrasePickers, TheComposedTexts)
{
    const struct {
        const char* picker;
        const char* start;
        QStringList ticks;
        const char* result;
    } cases[] = {
        {"TFormMZ_ChoiceZS", "咳嗽", {"3天", "发热"}, "咳嗽，发热，3天"},
        {"TFormMZ_ChoiceZS", "咳嗽", {"咳嗽"}, "咳嗽"},
        {"TFormMZ_ChoiceZS", "", {}, ""},
        {"TFormMZ_ChoiceZS", "头痛", {}, "头痛"},
        {"TFormMZ_ChoiceJWS", "", {"青霉素", "头孢类"}, "青霉素过敏，头孢类过敏"},
        {"TFormMZ_ChoiceJWS", "", {"高血压"}, "既往有高血压"},
        {"TFormMZ_ChoiceJWS", "既往有高血压", {"高血压", "糖尿病"}, "既往有高血压，既往有糖尿病"},
        {"TFormMZ_ChoiceJWS", "偶尔吸烟", {"吸烟"}, "偶尔吸烟"},
        {"TFormMZ_ChoiceJWS", "", {"既往体健", "吸烟"}, "既往体健，吸烟"},
        {"TFormMZ_ChoiceTJ", "", {"神志清楚", "腹部柔软"}, "神志清楚，腹部柔软"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picker) + " " + c.start + " -> " + c.result);
        EXPECT_EQ(compose(c.picker, QString::fromUtf8(c.start), c.ticks), QString::fromUtf8(c.result));
    }
}

// The vital signs follow the findings: temperature, pulse, breathing, weight, height, and the
// blood pressure only with both values; of the weight lists the first selected one counts.
TEST_F(PhrasePickers, TheVitalSigns)
{
    const struct {
        const char* name;
        std::function<void(TFormMZ_ChoiceTJ&)> lists;
        const char* result;
    } cases[] = {
        {"systolic alone", [](TFormMZ_ChoiceTJ& w) { pick(w.ListBox_SBP, "120"); }, "神志清楚"},
        {"both pressures",
         [](TFormMZ_ChoiceTJ& w) {
             pick(w.ListBox_SBP, "120");
             pick(w.ListBox_DBP, "80");
         },
         "神志清楚，血压120/80mmHg"},
        {"child and adult weights",
         [](TFormMZ_ChoiceTJ& w) {
             pick(w.WeightLists[2], "80");
             pick(w.WeightLists[0], "50");
         },
         "神志清楚，体重50kg"},
        {"every page",
         [](TFormMZ_ChoiceTJ& w) {
             pick(w.ListBox_DBP, "70");
             pick(w.ListBox_SBP, "110");
             pick(w.HeightLists[1], "60");
             pick(w.WeightLists[1], "55");
             pick(w.ListBoxBreathe, "18");
             pick(w.ListBoxPulse, "75");
             pick(w.ListBoxTemperature, "37.5");
         },
         "神志清楚，体温37.5℃，脉博75bpm，呼吸18次/分，体重55kg，身高60cm，血压110/70mmHg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compose("TFormMZ_ChoiceTJ", QString(), {QStringLiteral("神志清楚")}, c.lists), QString::fromUtf8(c.result));
    }
}

// The windows hold the lists as laid out: 94, 55 and 17 boxes; the temperature from 36.0 to 41.9.
TEST_F(PhrasePickers, TheListsAsLaidOut)
{
    std::unique_ptr<TFormMZ_ChoiceZS> zs(TFormMZ_ChoiceZS::CreateFor(nullptr, QString()));
    std::unique_ptr<TFormMZ_ChoiceJWS> jws(TFormMZ_ChoiceJWS::CreateFor(nullptr, QString()));
    std::unique_ptr<TFormMZ_ChoiceTJ> tj(TFormMZ_ChoiceTJ::CreateFor(nullptr, QString()));
    EXPECT_EQ(zs->CheckBoxes.size(), 94);
    EXPECT_EQ(jws->CheckBoxes.size(), 55);
    EXPECT_EQ(tj->CheckBoxes.size(), 17);
    EXPECT_EQ(zs->windowTitle(), QStringLiteral("<<主述>>选择"));
    EXPECT_EQ(jws->windowTitle(), QStringLiteral("<<既往史>>选择"));
    EXPECT_EQ(tj->windowTitle(), QStringLiteral("<<体格检查项目>>选择"));
    EXPECT_EQ(tj->PageControl1->currentIndex(), 0);
    ASSERT_EQ(tj->ListBoxTemperature->count(), 60);
    EXPECT_EQ(tj->ListBoxTemperature->item(0)->text(), "36.0");
    EXPECT_EQ(tj->ListBoxTemperature->item(59)->text(), "41.9");
    EXPECT_EQ(tj->ListBoxPulse->item(tj->ListBoxPulse->count() - 1)->text(), "180");
    EXPECT_EQ(tj->ListBox_DBP->item(0)->text(), "52");
    // The personal phrase after the allergies is plain: "闭经，", not "闭经过敏，".
    EXPECT_EQ(HistoryPiece(PastHistoryPhrases().at(51)), QStringLiteral("闭经，"));
}

// Cancel and Escape give nothing back.
TEST_F(PhrasePickers, CancelGivesNothing)
{
    for (const bool escape : {false, true}) {
        Pickers::Request request;
        request.args.insert("Text", QStringLiteral("咳嗽"));
        testkit::onNextModal([&](QWidget* m) {
            auto* w = qobject_cast<TPhrasePickerForm*>(m);
            ASSERT_NE(w, nullptr);
            w->CheckBoxes.first()->setChecked(true);
            if (escape)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                w->BitBtn2->click();
        });
        QVariantMap result;
        EXPECT_FALSE(Pickers::Run("TFormMZ_ChoiceZS", request, &result));
        EXPECT_TRUE(result.isEmpty());
    }
}

namespace {

class ClinicRecordAidsTest : public ClinicTest {
protected:
    void prepare() override
    {
        ClinicTest::prepare();
        FormDM = dm.get();
        RegisterClinicWindows();
        db::exec(conn(), "insert into BM_YP (BM, MC, GG, JLDW, JP, LB, QY_FLAG) values "
                         "('Y1', '阿莫西林', '0.25g*24', '盒', 'AMXL', '01', 'T'), ('Y2', '布洛芬', '0.2g*20', '盒', 'BLF', '01', 'T')");
        db::exec(conn(), "insert into BM_YZ (BM, MC, JP, LX, QY_FLAG) values ('01', '多喝水', 'DHS', 1, 'T'), "
                         "('02', '注意休息', 'ZYXX', 1, 'F'), ('03', '忌辛辣', 'JXL', 2, 'T'), ('04', '100%复查', 'FC', 2, 'T')");
    }
    void TearDown() override
    {
        FormDM = nullptr;
        ClinicTest::TearDown();
    }
    QString h(TFormMZ_KF& w, const char* column) { return w.prescription().document().headerValue(column).toString().trimmed(); }
    // A stored prescription of the patient with its lines (code, total).
    void store(const QString& id, const QString& patient, const QString& sh, const QDateTime& rq, const QString& jbbm,
               const QString& zdjg, const QList<std::pair<QString, double>>& lines)
    {
        db::exec(conn(), "insert into CFD_ZB (ID, RQ, ZDR, BMBM, KSBM, YSBM, SH, SFZT, YY, BM, XM, XB, DH, JBBM, ZDJG, BZ, ZS) "
                         "values (:id, :rq, '张三', '02', '0201', 'D4', :sh, '4', 'F', :bm, '王芳', '女', '010-1', :jbbm, "
                         ":zdjg, :bz, '头痛')",
                 {{"id", id}, {"rq", rq}, {"sh", sh}, {"bm", patient}, {"jbbm", jbbm}, {"zdjg", zdjg}, {"bz", "备" + id}});
        int nb = 0;
        for (const auto& [code, total] : lines) {
            ++nb;
            db::exec(conn(), "insert into CFD_MX (ID, NB, XH, YPBM, YPMC, YL, PCBM, TS, JL, ZL) values "
                             "(:id, :nb, :xh, :code, :code, 1, '13', 3, 1, :zl)",
                     {{"id", id}, {"nb", nb}, {"xh", 10 - nb}, {"code", code}, {"zl", total}});
        }
    }
    QStringList lineCodes(TFormMZ_KF& w)
    {
        QStringList out;
        RowSet& l = w.prescription().document().lines();
        for (int r = 0; r < l.count(); ++r)
            out << l.value(r, "YPBM").toString().trimmed() + "=" + QString::number(l.value(r, "ZL").toDouble());
        return out;
    }
};

INSTANTIATE_BOTH_KINDS(ClinicRecordAidsTest);

}  // namespace

// The typed advice's lookup: code equal, or name or initials containing the text, bound and with
// "%" standing for itself.
TEST_P(ClinicRecordAidsTest, TheAdviceLookup)
{
    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {
        {"01", {QStringLiteral("多喝水")}},
        {"0", {QStringLiteral("100%复查")}},
        {"DHS", {QStringLiteral("多喝水")}},
        {"dh", {QStringLiteral("多喝水")}},
        {"X", {QStringLiteral("注意休息"), QStringLiteral("忌辛辣")}},
        {"%", {QStringLiteral("100%复查")}},
        {"_", {}},
        {"辛辣", {QStringLiteral("忌辛辣")}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(FindAdvice(conn(), QString::fromUtf8(c.typed)), c.found);
    }
}

// The advice picker: personal and shared lists, disabled rows too; a new row of the mode; the
// initials from the name; the save refused at the first incomplete row, then written; the filter.
TEST_P(ClinicRecordAidsTest, TheAdvicePicker)
{
    std::unique_ptr<TFormMZ_ChoiceYZ> w(TFormMZ_ChoiceYZ::Create(nullptr, *dm));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("<<医嘱>>选择窗口"));
    EXPECT_TRUE(w->RadioButton1->isChecked());
    ASSERT_EQ(w->rows().count(), 2) << "the personal list, the disabled row included";
    EXPECT_EQ(w->rows().value(1, "BM").toString().trimmed(), "02");
    w->RadioButton2->setChecked(true);
    ASSERT_EQ(w->rows().count(), 2);
    EXPECT_EQ(w->rows().value(0, "MC").toString().trimmed(), QStringLiteral("忌辛辣"));
    EXPECT_TRUE(w->tbSave->isEnabled()) << "both lists save";

    // A new row: shared, enabled; its initials follow the name typed into the grid.
    w->navInsertClick();
    const int r = w->rows().count() - 1;
    EXPECT_EQ(w->rows().value(r, "LX").toInt(), 2);
    EXPECT_EQ(w->rows().value(r, "QY_FLAG").toString(), "T");
    QAbstractItemModel* model = w->DBGridEh1->view()->model();
    ASSERT_TRUE(model->setData(model->index(r, w->DBGridEh1->columnOf("MC")), QStringLiteral("多休息"), Qt::EditRole));
    EXPECT_EQ(w->rows().value(r, "JP").toString(), "DXX");

    // Without code: refused, nothing written.
    prompter.clear();
    EXPECT_FALSE(w->tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("当前行的[编码]还没有填呢！")});
    EXPECT_EQ(stored("select count(*) from BM_YZ").toInt(), 4);
    ASSERT_TRUE(model->setData(model->index(r, w->DBGridEh1->columnOf("BM")), "05", Qt::EditRole));
    prompter.clear();
    EXPECT_TRUE(w->tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(storedText("select MC from BM_YZ where BM='05' and LX=2"), QStringLiteral("多休息"));

    // The filter: 编码 starts with, 名称 contains, 全部 either; an empty text shows every row.
    const struct {
        const char* item;
        const char* typed;
        int rows;
    } filters[] = {{"编码", "0", 3}, {"编码", "5", 0}, {"名称", "休息", 1}, {"全部", "JX", 1}, {"全部", "%", 1}, {"全部", "", 3}};
    for (const auto& f : filters) {
        SCOPED_TRACE(std::string(f.item) + " " + f.typed);
        w->ComboBox_FilterItems->setCurrentText(QString::fromUtf8(f.item));
        w->Edit_FilterContent->setText(QString::fromUtf8(f.typed));
        EXPECT_EQ(w->rows().count(), f.rows);
    }
    w->ComboBox_FilterItems->setCurrentIndex(0);
    EXPECT_TRUE(w->Edit_FilterContent->text().isEmpty()) << "changing the item empties the filter";
}

// Choosing: a row without code chooses nothing; the button, or "+" from the filter box, takes the
// current phrase. A pending edit is asked about on closing, and No keeps the window.
TEST_P(ClinicRecordAidsTest, ChoosingAnAdvice)
{
    {
        std::unique_ptr<TFormMZ_ChoiceYZ> w(TFormMZ_ChoiceYZ::Create(nullptr, *dm));
        w->navInsertClick();
        w->tbChoiceClick();
        EXPECT_TRUE(w->ChosenAdvice.isEmpty());
        EXPECT_NE(w->result(), QDialog::Accepted);
        prompter.clear();
        prompter.answerNo();
        w->reject();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
    }
    Pickers::Request request;
    QVariantMap result;
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormMZ_ChoiceYZ*>(m);
        ASSERT_NE(w, nullptr);
        w->Edit_FilterContent->setFocus();
        QTest::keyClicks(w->Edit_FilterContent, "XX");
        ASSERT_EQ(w->rows().count(), 1);
        QTest::keyClick(w->Edit_FilterContent, Qt::Key_Plus);
    });
    ASSERT_TRUE(Pickers::Run("TFormMZ_ChoiceYZ", request, &result));
    EXPECT_EQ(result.value("ChosenAdvice").toString(), QStringLiteral("注意休息"));
}

// A change of list with pending edits asks first; a save that fails keeps the list being left.
TEST_P(ClinicRecordAidsTest, ALeftListIsSavedOrKept)
{
    std::unique_ptr<TFormMZ_ChoiceYZ> w(TFormMZ_ChoiceYZ::Create(nullptr, *dm));
    w->navInsertClick();
    prompter.clear();
    prompter.answerYes();
    w->RadioButton2->setChecked(true);
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("当前行的[编码]还没有填呢！")}));
    EXPECT_TRUE(w->RadioButton1->isChecked());
    EXPECT_EQ(w->rows().count(), 3) << "the new row is still there";
    QAbstractItemModel* model = w->DBGridEh1->view()->model();
    model->setData(model->index(2, w->DBGridEh1->columnOf("BM")), "09", Qt::EditRole);
    model->setData(model->index(2, w->DBGridEh1->columnOf("MC")), QStringLiteral("复诊"), Qt::EditRole);
    prompter.clear();
    prompter.answerYes();
    w->RadioButton2->setChecked(true);
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("保存成功！")}));
    EXPECT_EQ(storedText("select LX from BM_YZ where BM='09'"), "1");
    EXPECT_EQ(w->rows().count(), 2);
}

// The re-visit of a new prescription copies the patient's latest approved one (by RQ; never an
// unapproved one): diagnosis, comment and lines with their stored totals.
TEST_P(ClinicRecordAidsTest, ReVisitOfANewPrescription)
{
    const QDateTime now = QDateTime::currentDateTime();
    store("C1", "K1", "T", now.addDays(-2), "J1", QStringLiteral("感冒"), {{"Y1", 5}});
    store("C2", "K1", "T", now.addDays(-1), "J2", QStringLiteral("咳嗽"), {{"Y2", 7}, {"Y1", 4}});
    store("C3", "K1", "F", now, "J3", QStringLiteral("发热"), {{"Y1", 1}});
    store("C4", "K2", "F", now, "J4", QStringLiteral("头痛"), {{"Y1", 1}});
    std::unique_ptr<TFormMZ_KF> w(TFormMZ_KF::Create(nullptr, *dm));
    ASSERT_TRUE(w->prescription().isOpen());

    prompter.clear();
    w->btAgain->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[会员]！")});

    FillPatient(w->prescription().document(), "K2");
    prompter.clear();
    w->btAgain->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("未找到该会员历史处方记录！")});
    EXPECT_TRUE(h(*w, "JBBM").isEmpty());

    FillPatient(w->prescription().document(), "K1");
    w->DBMemo_ZS->setPlainText(QStringLiteral("咽痛"));
    prompter.clear();
    w->btAgain->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(h(*w, "JBBM"), "J2");
    EXPECT_EQ(h(*w, "ZDJG"), QStringLiteral("咳嗽"));
    EXPECT_EQ(h(*w, "BZ"), QStringLiteral("备C2"));
    EXPECT_EQ(h(*w, "ZS"), QStringLiteral("咽痛")) << "the record's texts are not copied";
    EXPECT_EQ(lineCodes(*w), (QStringList{"Y2=7", "Y1=4"})) << "ordered by NB, totals as stored";
    EXPECT_EQ(w->DBEdit_JBBM->text(), "J2");
    EXPECT_EQ(stored("select count(*) from CFD_ZB").toInt(), 4) << "nothing written";
}

// The re-visit of a stored prescription shows a new one under a new number with the patient,
// diagnosis, comment and lines; the record texts empty, department and doctor the operator's.
TEST_P(ClinicRecordAidsTest, ReVisitOfAStoredPrescription)
{
    store("C2", "K1", "T", QDateTime::currentDateTime().addDays(-1), "J2", QStringLiteral("咳嗽"), {{"Y2", 7}, {"Y1", 4}});
    std::unique_ptr<TFormMZ_KF> w(TFormMZ_KF::CreateWithID(nullptr, *dm, "C2"));
    ASSERT_TRUE(w->prescription().approved());
    EXPECT_TRUE(w->btAgain->isEnabled()) << "stays enabled on an approved prescription";
    EXPECT_FALSE(w->btnChoiceZS->isEnabled());
    prompter.clear();
    w->btAgain->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    GoodsDocument& d = w->prescription().document();
    EXPECT_TRUE(d.isNew());
    EXPECT_NE(d.currentId(), "C2");
    EXPECT_EQ(w->Edit_ID->text(), d.currentId());
    for (const char* c : {"BM", "XM", "XB", "DH", "JBBM", "ZDJG"})
        EXPECT_EQ(h(*w, c), db::scalar(conn(), QString("select %1 from CFD_ZB where ID='C2'").arg(c)).toString().trimmed()) << c;
    EXPECT_TRUE(h(*w, "ZS").isEmpty());
    EXPECT_EQ(h(*w, "BMBM"), "01") << "the operator's department, not the source's";
    EXPECT_EQ(h(*w, "YSBM"), "D1");
    EXPECT_EQ(lineCodes(*w), (QStringList{"Y2=7", "Y1=4"}));
    EXPECT_TRUE(w->btnChoiceZS->isEnabled()) << "the new one is open for editing";
    EXPECT_EQ(stored("select count(*) from CFD_MX where ID='C2'").toInt(), 2);
    EXPECT_EQ(stored("select count(*) from CFD_ZB").toInt(), 1);
}

// The phrase buttons hand the field's text to their picker and take a non-empty result; the
// advice typed fills a single match, else opens the picker, and is never kept as typed.
TEST_P(ClinicRecordAidsTest, PhraseAndAdviceButtons)
{
    std::unique_ptr<TFormMZ_KF> w(TFormMZ_KF::Create(nullptr, *dm));
    ASSERT_TRUE(w->prescription().isOpen());
    const struct {
        QPushButton* button;
        const char* picker;
        QPlainTextEdit* memo;
        const char* column;
    } buttons[] = {{w->btnChoiceZS, "TFormMZ_ChoiceZS", w->DBMemo_ZS, "ZS"},
                   {w->btnChoiceJWS, "TFormMZ_ChoiceJWS", w->DBMemo_JWS, "JWS"},
                   {w->btnChoiceTJ, "TFormMZ_ChoiceTJ", w->DBMemo_TJ, "TJ"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.picker);
        b.memo->setPlainText(QStringLiteral("旧"));
        testkit::PickerScript script(QString::fromLatin1(b.picker));
        script.result = {{"Text", QString()}};
        b.button->click();
        EXPECT_EQ(script.args.value("Text").toString(), QStringLiteral("旧"));
        EXPECT_EQ(h(*w, b.column), QStringLiteral("旧")) << "an empty result keeps the text";
        script.result = {{"Text", QStringLiteral("旧，新")}};
        b.button->click();
        EXPECT_EQ(h(*w, b.column), QStringLiteral("旧，新"));
        EXPECT_EQ(b.memo->toPlainText(), QStringLiteral("旧，新"));
    }

    testkit::PickerScript advice("TFormMZ_ChoiceYZ");
    advice.result = {{"ChosenAdvice", QStringLiteral("忌辛辣")}};
    w->btnChoiceYZ->click();
    EXPECT_EQ(h(*w, "YZ"), QStringLiteral("忌辛辣"));
    const struct {
        const char* typed;
        bool ok;
        int runs;
        const char* advice;
    } typed[] = {{"01", true, 0, "多喝水"}, {"X", false, 1, "多喝水"}, {"X", true, 1, "忌辛辣"}, {"无此", false, 1, "忌辛辣"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.typed);
        advice.runs = 0;
        advice.ok = t.ok;
        w->DBEdit_YZ->setText(QString::fromUtf8(t.typed));
        w->DBEdit_YZ->setModified(true);
        Q_EMIT w->DBEdit_YZ->editingFinished();
        EXPECT_EQ(advice.runs, t.runs);
        EXPECT_EQ(h(*w, "YZ"), QString::fromUtf8(t.advice));
        EXPECT_EQ(w->DBEdit_YZ->text(), QString::fromUtf8(t.advice));
    }

    Pickers::Unregister("TFormMZ_ChoiceZS");
    prompter.clear();
    w->btnChoiceZS->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[主述]窗口尚未提供！")});
}

// 打印 saves silently first: an incomplete prescription prints nothing; a complete one is saved
// and printed through the "CFD" format.
TEST_P(ClinicRecordAidsTest, PrintingSavesFirst)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    const QString format = dir.filePath("CFD.frf");
    report::TemplateStore::SaveFile(format, PrintFormats::DefaultDocumentTemplate(QStringLiteral("处方单")));
    dm->IniPrintFormat->WriteString("CFD", "FileName", format);
    dm->IniPrintFormat->WriteBool("CFD", "Preview", false);
    // The operator's own format, printed without preview.
    db::exec(conn(), "update BM_YG set PrintFormatDJ='1' where BM='H1'");
    report::CurrentPrinter().outputFile = pdf;
    std::unique_ptr<TFormMZ_KF> w(TFormMZ_KF::Create(nullptr, *dm));
    ASSERT_TRUE(w->prescription().isOpen());
    dm->LoginName = "zs";
    prompter.clear();
    w->btPrintClick();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(stored("select count(*) from CFD_ZB").toInt(), 0);
    EXPECT_FALSE(prompter.texts().contains(QStringLiteral("打印完成！")));

    GoodsDocument& d = w->prescription().document();
    FillPatient(d, "K1");
    d.setHeaderValue("ZDJG", QStringLiteral("感冒"));
    d.lines().setValue(0, "YPBM", "Y1");
    d.lines().setValue(0, "YPMC", QStringLiteral("阿莫西林"));
    d.lines().setValue(0, "ZL", 2);
    prompter.clear();
    w->btPrintClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印完成！")});
    EXPECT_EQ(stored("select count(*) from CFD_ZB where ID=:id", d.currentId()).toInt(), 1);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = testkit::PdfPageTexts(pdf).join("\f");
    EXPECT_TRUE(text.contains(QStringLiteral("处方单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("阿莫西林"))) << text.toStdString();
    report::CurrentPrinter() = report::PrinterChoice();
}

// 上传处方 only for an approved prescription; a regional interface does nothing, a national one
// without its module is named.
TEST_P(ClinicRecordAidsTest, TheUploadsRefusals)
{
    store("C2", "K1", "T", QDateTime::currentDateTime(), "J2", QStringLiteral("咳嗽"), {{"Y1", 1}});
    testkit::FakeInsurance fake(QStringLiteral("测试医保"));
    dm->Settings.InsuranceVendor = QStringLiteral("测试医保");
    dm->StartInsuranceModule();
    {
        std::unique_ptr<TFormMZ_KF> w(TFormMZ_KF::Create(nullptr, *dm));
        EXPECT_FALSE(w->btUpload->isEnabled());
    }
    std::unique_ptr<TFormMZ_KF> w(TFormMZ_KF::CreateWithID(nullptr, *dm, "C2"));
    ASSERT_TRUE(w->btUpload->isEnabled());
    fake.script.calls.clear();
    prompter.clear();
    w->btUpload->click();
    EXPECT_TRUE(fake.script.calls.isEmpty()) << fake.script.calls.join('|').toStdString();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();

    dm->Settings.InsuranceVendor = QStringLiteral("中国医疗保障信息平台");
    dm->StartInsuranceModule();
    prompter.clear();
    w->btUpload->click();
    EXPECT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().value(0).contains(QStringLiteral("中国医疗保障信息平台"))) << prompter.texts().join('|').toStdString();
    dm->Settings.InsuranceVendor.clear();
    dm->StartInsuranceModule();
}
