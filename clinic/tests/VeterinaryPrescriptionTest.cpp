// The veterinary edition of the prescription window driven as a user drives it: which window the
// product title opens, the owner's and the animals' fields, the required fields, the lines with
// their usage text, the review without a national code, the print formats, the video chat and the
// rights; the picker's columns in that edition.
#include "PrescriptionReview.h"
#include "XS_CF_AddForm.h"
#include "XS_CF_Audit0Form.h"
#include "XS_CF_Audit1Form.h"
#include "XS_CF_ChoiceForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "PdfText.h"
#include "base/IniFile.h"
#include "base/Passwords.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "print/CurrentPrinter.h"
#include "print/TemplateStore.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

using namespace clinic;

const char* const kVeterinaryTitle = "康泰兽药店管理系统";

// The veterinary product; 张三 of store 01 (doctor 李医生 and dispenser 赵药师 by post); member M1
// with a full patient's data; medicine Y1 with 5 in stock and its usage text.
class VeterinaryPrescriptionTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->ProductTitle = kVeterinaryTitle;
        dm->OperatorName = "张三";
        dm->OperatorCode = "0101";
        dm->OperatorDept = "01";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        dm->Settings.QtyDecimals = 2;
        sql("insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T')");
        sql("insert into BM_YG (BM, MC, BMBM, GW, QY_FLAG) values ('0201', '李医生', '01', '处方开据岗', 'T'), "
            "('0202', '赵药师', '01', '处方调配岗', 'T')");
        sql("insert into BM_CF (BM, XH, MC) values ('LY', 1, '本院'), ('LX', 1, '普通')");
        sql("insert into BM_WLDW (BM, MC, DWLX, DZ, SR, DH, SJ, SFZ, XB) values "
            "('M1', '王芳', 3, '东街1号', '1990-03-04', '010-1', '139', '110101199003040021', '女')");
        sql("insert into BM_YP (BM, MC, JP, TM, GG, JXMC, JLDW, LB, QY_FLAG, CB_FLAG, YFYL, LSJ) values "
            "('Y1', '阿莫西林', 'AMXL', '6901', '0.25g*24', '胶囊剂', '盒', '01', 'T', 'M', '口服,tid,2,片', 10)");
        sql("insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL) values ('01', 'W1', 'Y1', 'B1', 'B1', 5, 5)");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    std::unique_ptr<TFormXS_CF_Add> open(const QString& id, const QString& member = {}, int mode = 0)
    {
        std::unique_ptr<TFormXS_CF_Add> w(
            TFormXS_CF_Add::CreateFor(nullptr, *dm, nullptr, member, id, mode, PrescriptionEdition::Veterinary));
        w->show();
        return w;
    }
    // A stored veterinary prescription of 张三 with one line.
    void store(const QString& id, const QString& sfzt)
    {
        sql("insert into CFD_ZB (ID, ZDR, SH, SFZT, XM, DH, CB, NL, BMBM, RQ, CFLY, CFLX, CFYS, TPRY) values "
            "(:id, '张三', 'F', :sfzt, '旧主', '555', '犬', '2岁', '01', '2024-05-01 10:00:00', '本院', '普通', '李医生', "
            "'赵药师')",
            {{"id", id}, {"sfzt", sfzt}});
        sql("insert into CFD_MX (ID, XH, NB, YPBM, YPMC, ZL, YFYL) values (:id, 11, 1, 'Y1', '阿莫西林', 2, '每次一片')",
            {{"id", id}});
    }
    static void type(TFormXS_CF_Add& w, int row, const char* field, const QVariant& value)
    {
        RowSetModel* m = w.grid().model();
        m->setData(m->index(row, w.grid().columnOf(QString::fromLatin1(field))), value, Qt::EditRole);
    }
    static QString line(TFormXS_CF_Add& w, int row, const char* field)
    {
        const QVariant v = w.prescription().document().lines().value(row, QString::fromLatin1(field));
        return v.isNull() ? QString() : v.toString();
    }
    // Types into a header control as the user does: an edit box replaced, a list's text set.
    static void enter(QWidget* control, const QString& text)
    {
        if (auto* e = qobject_cast<QLineEdit*>(control)) {
            // As typed: insert and del tell textEdited, as keys do.
            e->setFocus();
            e->selectAll();
            e->del();
            e->insert(text);
        } else if (auto* c = qobject_cast<QComboBox*>(control)) {
            c->setEditText(text);
        }
    }
    // Species, diagnosis, telephone, source and type; doctor and dispenser come with the department.
    static void fillHeader(TFormXS_CF_Add& w)
    {
        enter(w.Edit_CB, "犬");
        enter(w.Edit_ZDJG, "犬瘟热");
        enter(w.Edit_DH, "13900");
        enter(w.ComboBox_CFLY, "本院");
        enter(w.ComboBox_CFLX, "普通");
    }
    static QString labelOf(QWidget& window, QWidget* control)
    {
        for (QLabel* l : window.findChildren<QLabel*>())
            if (l->buddy() == control)
                return l->isVisible() ? l->text() : QStringLiteral("(hidden)");
        return {};
    }
    // The grid's shown columns in their order, as field:title, editable ones marked "*".
    static QStringList shownColumns(TFormXS_CF_Add& w)
    {
        QStringList out;
        QHeaderView* header = w.grid().view()->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (w.grid().view()->isColumnHidden(logical))
                continue;
            const GridColumn& c = w.grid().columns()[logical];
            out << c.field.toUpper() + u':' + c.title + (c.readOnly ? QString() : QStringLiteral("*"));
        }
        return out;
    }
    QString stored(const QString& sql, const QString& id)
    {
        const QVariant v = db::scalar(conn(), sql, {{"id", id}});
        return v.isNull() ? QStringLiteral("null") : v.toString();
    }
    int rows(const QString& id) { return db::scalar(conn(), "select count(*) from CFD_ZB where ID=:id", {{"id", id}}).toInt(); }
};

}  // namespace

// The product title decides the edition: the class name to open, the picker's columns, the window
// its 新增 opens and the window the registry opens by each name.
TEST_P(VeterinaryPrescriptionTest, TheProductTitleChoosesTheEdition)
{
    RegisterPrescriptionWindow();
    const struct {
        const char* title;
        bool veterinary;
        const char* windowClass;
    } cases[] = {
        {kVeterinaryTitle, true, "TFormXS_CF_Add_SY"},
        {"康泰药店管理系统", false, "TFormXS_CF_Add"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        dm->ProductTitle = QString::fromUtf8(c.title);
        EXPECT_EQ(VeterinaryEdition(*dm), c.veterinary);
        EXPECT_EQ(PrescriptionWindowClass(*dm), c.windowClass);

        std::unique_ptr<TFormXS_CF_Choice> picker(TFormXS_CF_Choice::CreateFor(nullptr, *dm, nullptr, "M1"));
        picker->show();
        QStringList shown;
        DataGrid& grid = *picker->DBGridEh1;
        for (const QString& field : QStringList{"XM", "XB", "NL", "DZ", "DH"}) {
            const int i = grid.columnOf(field);
            ASSERT_GE(i, 0) << field.toStdString();
            const bool visible = grid.columns()[i].visible && !grid.view()->isColumnHidden(i);
            shown << field + u':' + (visible ? grid.columns()[i].title : QStringLiteral("(hidden)"));
        }
        EXPECT_EQ(shown, c.veterinary ? QStringList({"XM:畜主姓名", "XB:(hidden)", "NL:(hidden)", "DZ:(hidden)", "DH:联系电话"})
                                      : QStringList({"XM:姓名", "XB:性别", "NL:年龄", "DZ:家庭住址", "DH:联系电话"}));

        // What opened: the edition and the customer's name.
        QString opened;
        const auto look = [&](QWidget* m) {
            auto* rx = qobject_cast<TFormXS_CF_Add*>(m);
            ASSERT_TRUE(rx);
            opened = QString(rx->veterinary() ? "veterinary " : "ordinary ") + rx->Edit_XM->text();
            prompter.answerYes();  // leave it unsaved
            rx->reject();
        };
        prompter.clear();
        testkit::onNextModal(look);
        picker->btAddClick();
        EXPECT_EQ(opened, QString(c.veterinary ? "veterinary " : "ordinary ") + "王芳");
        picker.reset();

        opened.clear();
        Pickers::Request request{{{"MemberCode", "M1"}, {"ID", ""}, {"Mode", 0}}};
        testkit::onNextModal(look);
        Pickers::Run(QString::fromLatin1(c.windowClass), request);
        EXPECT_EQ(opened, QString(c.veterinary ? "veterinary " : "ordinary ") + "王芳");
    }
    Pickers::Unregister("TFormXS_CF_Add");
    Pickers::Unregister("TFormXS_CF_Add_SY");
}

// A new veterinary prescription for a member: the owner's name alone, the animals' fields in the
// patient's places, the patient's controls gone, its grid; saved, the patient columns stay empty.
// The ordinary window keeps its own fields.
TEST_P(VeterinaryPrescriptionTest, TheWindowShowsTheOwnerAndTheAnimals)
{
    auto w = open(QString(), "M1");
    ASSERT_TRUE(w->prescription().isOpen());
    const QString id = w->CurrentID();
    EXPECT_LE(id.size(), 16);
    EXPECT_EQ(w->Edit_ID->maxLength(), 16);
    EXPECT_EQ(w->Edit_XM->text(), "王芳");
    EXPECT_EQ(w->Edit_DH->text(), "") << "only the name and code come from the member";
    EXPECT_TRUE(w->prescription().document().headerValue("XB").isNull());
    EXPECT_EQ(w->prescription().document().headerValue("SFZT").toString(), "1");

    const std::pair<QWidget*, const char*> labels[] = {
        {w->Edit_XM, "畜主姓名："},  {w->Edit_DH, "联系电话："},   {w->Edit_CB, "畜    别："},
        {w->Edit_NL, "畜    龄："},  {w->Edit_TZ, "体    重："},   {w->Edit_SL, "数    量："},
        {w->Edit_ZDJG, "诊断结果："}, {w->ComboBox_YYFW, "用药范围："}, {w->ComboBox_CFLY, "处方来源："},
        {w->Edit_KCSL, "存量："},
    };
    for (const auto& [control, text] : labels) {
        ASSERT_NE(control, nullptr) << text;
        EXPECT_TRUE(control->isVisible()) << text;
        EXPECT_EQ(labelOf(*w, control), QString::fromUtf8(text));
    }
    for (QWidget* gone : std::initializer_list<QWidget*>{w->ComboBox_XB, w->ComboBox_NL, w->Edit_SR, w->Edit_SFZH, w->Edit_DZ,
                                                         w->Edit_hi_rxno, w->Edit_JBBM, w->btChoiceJB, w->Memo_ZDJG,
                                                         w->Edit_GJBM, w->btAgain, w->Edit_Codebar, w->Label_Codebar})
        EXPECT_FALSE(gone->isVisible()) << gone->objectName().toStdString();
    EXPECT_EQ(labelOf(*w, w->Memo_ZDJG), "(hidden)");
    EXPECT_FALSE(w->ComboBox_YYFW->isEditable());
    QStringList scopes;
    for (int i = 0; i < w->ComboBox_YYFW->count(); ++i)
        scopes << w->ComboBox_YYFW->itemText(i);
    EXPECT_EQ(scopes, QStringList({"群体给药", "个体治疗"}));
    EXPECT_EQ(w->btVidio->text(), "[&3] 视频交流");
    EXPECT_EQ(shownColumns(*w), QStringList({"NB:序号", "YPBM:药品编码*", "YPMC:药品名称", "YPGG:规格", "JXMC:剂型",
                                             "CDMC:产地", "SCCJ:生产厂家", "JLDW:单位", "ZL:数量*", "YFYL:用法用量*"}));
    const GridColumn& zl = w->grid().columns()[w->grid().columnOf("ZL")];
    EXPECT_EQ(zl.decimals, 2);
    EXPECT_EQ(w->grid().columns()[w->grid().columnOf("YPBM")].footer, "合  计");

    // Enter moves on through the fields in their places.
    for (const auto& [from, to] : {std::pair<QWidget*, QWidget*>{w->Edit_SL, w->Edit_DH}, {w->Edit_DH, w->Edit_ZDJG},
                                   {w->Edit_CB, w->Edit_NL}}) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(w->focusWidget(), to) << from->objectName().toStdString();
    }

    fillHeader(*w);
    enter(w->Edit_NL, "2岁");
    enter(w->Edit_TZ, "30kg");
    enter(w->Edit_SL, "3");
    w->ComboBox_YYFW->setCurrentIndex(1);
    type(*w, 0, "YPBM", "Y1");
    prompter.clear();
    ASSERT_TRUE(w->btSave1Click()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    QStringList header;
    for (const char* c : {"BM", "XM", "CB", "NL", "TZ", "SL", "ZDJG", "YYFW", "DH", "XB", "DZ", "SR", "SFZH", "JBBM", "GJBM",
                          "hi_rxno", "image_files", "SFZT"})
        header << stored(QString("select %1 from CFD_ZB where ID=:id").arg(c), id);
    EXPECT_EQ(header.join('|'),
              "M1|王芳|犬|2岁|30kg|3|犬瘟热|个体治疗|13900|null|null|null|null|null|null|null|null|1");

    // The ordinary window as it was.
    std::unique_ptr<TFormXS_CF_Add> o(TFormXS_CF_Add::CreateFor(nullptr, *dm, nullptr, "M1", QString(), 0));
    o->show();
    EXPECT_FALSE(o->veterinary());
    EXPECT_EQ(o->Edit_CB, nullptr);
    EXPECT_TRUE(o->ComboBox_XB->isVisible());
    EXPECT_TRUE(o->Memo_ZDJG->isVisible());
    EXPECT_EQ(o->Edit_ID->maxLength(), 30);
    EXPECT_EQ(labelOf(*o, o->Edit_XM), "姓    名：");
    EXPECT_EQ(labelOf(*o, o->Edit_KCSL), "可用库存：");
    EXPECT_EQ(o->btVidio->text(), "[&3] 阅读医保卡");
    EXPECT_EQ(o->grid().columns()[o->grid().columnOf("ZL")].title, "总量");
    EXPECT_EQ(o->Edit_DZ->text(), "东街1号");
    o->hide();

    // A longer number handed in (an imported prescription's) opens whole.
    store("lyt20240501000000123", "1");
    EXPECT_EQ(open("lyt20240501000000123")->CurrentID(), "lyt20240501000000123");

    // Approved: read-only, the stock box stays.
    store("V4", "4");
    auto locked = open("V4");
    EXPECT_FALSE(locked->btSave1->isVisible());
    EXPECT_TRUE(locked->Edit_KCSL->isVisible());
    EXPECT_FALSE(locked->Edit_CB->isEnabled());
    EXPECT_EQ(locked->Edit_CB->text(), "犬");
}

// The fields every save asks for, in order, with the focus in the empty one; telephone and
// diagnosis are never required, and only the save button tells of its success.
TEST_P(VeterinaryPrescriptionTest, TheRequiredFieldsAreTheSameForEverySave)
{
    sql("update GG_PZ set Preview='F' where ShortName='CFD'");
    dm->IniDefault->WriteInteger("CFD", "SFLX", 0);
    enum { Save, Submit, Print };
    const struct {
        const char* empty;
        int how;
        const char* told;  // the last message
        bool saved;
    } cases[] = {
        {"XM", Save, "请先填写[姓名]！", false},       {"CB", Save, "请先填写[畜别]！", false},
        {"CFLY", Save, "请先填写[处方来源]！", false}, {"CFLX", Save, "请先填写[处方类型]！", false},
        {"CFYS", Save, "请先填写[处方医师]！", false}, {"TPRY", Save, "请先填写[调配人员]！", false},
        {"CB", Submit, "请先填写[畜别]！", false},     {"CFYS", Print, "请先填写[处方医师]！", false},
        {"DH", Save, "保存成功！", true},               {"ZDJG", Submit, "提交成功！", true},
        {"", Print, "打印完成！", true},
    };
    QTemporaryDir dir;
    const report::PrinterChoice before = report::CurrentPrinter();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 by %2").arg(c.empty).arg(c.how).toStdString());
        const QString pdf = dir.filePath(QString("rx%1.pdf").arg(++n));
        report::CurrentPrinter().outputFile = pdf;
        auto w = open(QString(), "M1");
        const QString id = w->CurrentID();
        fillHeader(*w);
        type(*w, 0, "YPBM", "Y1");
        const QMap<QString, QWidget*> controls{{"XM", w->Edit_XM},         {"CB", w->Edit_CB},
                                               {"CFLY", w->ComboBox_CFLY}, {"CFLX", w->ComboBox_CFLX},
                                               {"CFYS", w->ComboBox_CFYS}, {"TPRY", w->ComboBox_TPRY},
                                               {"DH", w->Edit_DH},         {"ZDJG", w->Edit_ZDJG}};
        QWidget* control = controls.value(c.empty);
        if (control)
            enter(control, QString());
        w->Edit_ID->setFocus();
        prompter.clear();
        if (c.how == Save) {
            w->btSave1Click();
        } else if (c.how == Submit) {
            prompter.answerYes();
            w->btSubmitClick();
            EXPECT_EQ(prompter.texts().value(0), "您确信要提交该处方吗?");
        } else {
            w->btPrintClick();
        }
        EXPECT_EQ(prompter.texts().value(prompter.count() - 1), QString::fromUtf8(c.told))
            << prompter.texts().join("|").toStdString();
        EXPECT_EQ(prompter.texts().contains("保存成功！"), c.how == Save && c.saved);
        EXPECT_EQ(rows(id), c.saved ? 1 : 0);
        EXPECT_EQ(QFile::exists(pdf), c.how == Print && c.saved);
        if (!c.saved) {
            EXPECT_TRUE(w->focusWidget() == control || control->isAncestorOf(w->focusWidget()));
        }
        w->hide();
    }
    report::CurrentPrinter() = before;
}

// Every code is looked up as a typed one and fills the current line with the medicine's usage
// text and quantity 1; a medicine already on another line stays a line of its own; a failed
// lookup steps one field back; a line without a code goes, one with quantity 0 stops the save.
TEST_P(VeterinaryPrescriptionTest, LinesTakeTheMedicineAndItsUsageText)
{
    testkit::PickerScript stock("TFormChoiceYP_KC");
    auto w = open(QString(), "M1");
    const QString id = w->CurrentID();
    fillHeader(*w);
    RowSet& lines = w->prescription().document().lines();
    const int nb = w->grid().columnOf("NB");

    prompter.clear();
    w->setCurrentLine(0, "YPBM");
    type(*w, 0, "YPBM", "nothing");
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.texts(), QStringList({"无符合条件的药品！"}));
    EXPECT_EQ(line(*w, 0, "YPBM"), "");
    EXPECT_EQ(w->grid().view()->currentIndex().column(), nb);

    type(*w, 0, "YPBM", "amxl");
    EXPECT_EQ(line(*w, 0, "YPBM"), "Y1");
    EXPECT_EQ(line(*w, 0, "YPGG"), "0.25g*24");
    EXPECT_EQ(line(*w, 0, "JLDW"), "盒");
    EXPECT_EQ(line(*w, 0, "YFYL"), "口服,tid,2,片") << "copied as it is";
    EXPECT_EQ(line(*w, 0, "YF"), "");
    EXPECT_EQ(line(*w, 0, "PL"), "");
    EXPECT_DOUBLE_EQ(lines.value(0, "ZL").toDouble(), 1);
    EXPECT_EQ(w->grid().view()->currentIndex().column(), w->grid().columnOf("ZL"));
    EXPECT_EQ(w->Edit_KCSL->text().trimmed(), "5.00");

    // The same medicine typed (by its barcode) on a new line.
    w->navInsertClick();
    const int second = w->currentLine();
    type(*w, second, "YPBM", "6901");
    ASSERT_EQ(lines.count(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(line(*w, r, "YPBM"), "Y1") << r;
        EXPECT_DOUBLE_EQ(lines.value(r, "ZL").toDouble(), 1) << r;
    }
    type(*w, second, "YFYL", "每次半片");

    // The in-stock picker's code is looked up as a typed one too (here by its initials); a code
    // that finds nothing steps back.
    stock.act = [](Pickers::Request& r) { *r.codes = {"amxl"}; };
    w->navInsertClick();
    const int third = w->currentLine();
    Q_EMIT w->grid().ellipsisClicked(third, "YPBM");
    EXPECT_EQ(line(*w, third, "YPBM"), "Y1");
    EXPECT_EQ(stock.args.value("Dept").toString(), "01");
    stock.act = [](Pickers::Request& r) { *r.codes = {"nothing"}; };
    w->navInsertClick();
    const int fourth = w->currentLine();
    prompter.clear();
    w->setCurrentLine(fourth, "YPBM");
    Q_EMIT w->grid().ellipsisClicked(fourth, "YPBM");
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.texts(), QStringList({"无符合条件的药品！"}));
    EXPECT_EQ(line(*w, fourth, "YPBM"), "");
    EXPECT_EQ(w->grid().view()->currentIndex().column(), nb);
    ASSERT_EQ(lines.count(), 4);

    // Lines move down as new ones go in before them: the picked one is the last with a code.
    int picked = -1;
    for (int r = 0; r < lines.count(); ++r)
        if (line(*w, r, "YPBM") == "Y1")
            picked = r;
    ASSERT_GE(picked, 0);
    type(*w, picked, "ZL", 0);
    prompter.clear();
    EXPECT_FALSE(w->btSave1Click());
    EXPECT_EQ(prompter.texts(), QStringList({"当前行的[数量]还没有填写呢！"}));
    EXPECT_EQ(rows(id), 0);
    // The empty line has gone already; the stopping line is the current one.
    EXPECT_EQ(lines.count(), 3);
    picked = w->currentLine();
    EXPECT_DOUBLE_EQ(lines.value(picked, "ZL").toDouble(), 0);
    type(*w, picked, "ZL", 2.5);
    prompter.clear();
    ASSERT_TRUE(w->btSave1Click()) << prompter.texts().join("|").toStdString();
    QStringList saved;
    db::Query q(conn(), "select NB, YPBM, ZL, YFYL from CFD_MX where ID=:id order by NB");
    q.bind("id", id).exec();
    while (q.next())
        saved << QString("%1 %2 %3 %4").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toDouble()).arg(q.value(3).toString());
    EXPECT_EQ(saved.size(), 3) << "the line without a code is gone";
    EXPECT_TRUE(saved.contains("2 Y1 1 每次半片") || saved.contains("1 Y1 1 每次半片")) << saved.join("|").toStdString();
    EXPECT_EQ(saved.filter("2.5").size(), 1) << saved.join("|").toStdString();
}

// A review from this window, on the spot or of a remote prescription, writes the state, the
// reviewer and the annotation but no national code, though the pharmacist has one.
TEST_P(VeterinaryPrescriptionTest, AReviewWritesNoNationalCode)
{
    sql("update BM_YG set SFZH='110101', GJBM='G1', GW='处方审核岗', MM='" + Passwords::Hash("pw") + "' where BM='0202'");
    // The operator reviews remote prescriptions; not one of the store's on-site reviewers.
    sql("insert into BM_YG (BM, MC, BMBM, GW, GJBM, MM, QY_FLAG) values ('0101', '张三', '02', '处方审核岗', 'G9', '" +
        Passwords::Hash("pw") + "', 'T')");
    dm->IniDefault->WriteInteger("CFD", "YZLX", 1);
    const struct {
        const char* id;
        const char* sfzt;
        int reviewMode;
        int mode;
        const char* reviewer;
    } cases[] = {{"VA", "1", 1, 0, "赵药师"}, {"VB", "3", 0, 1, "张三"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        dm->IniDefault->WriteInteger("CFD", "SFLX", c.reviewMode);
        store(c.id, c.sfzt);
        auto w = open(c.id, {}, c.mode);
        ASSERT_TRUE(w->btSubmit->isVisible());
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<TFormXS_CF_Audit1*>(m)) {
                seen = true;
                d->Edit_Password->setText("pw");
                d->btSure->click();
            } else if (auto* d0 = qobject_cast<TFormXS_CF_Audit0*>(m)) {
                seen = true;
                d0->Edit_Password->setText("pw");
                d0->btSure->click();
            }
            if (m && m->isVisible())
                static_cast<QDialog*>(m)->reject();
        });
        prompter.clear();
        w->btSubmit->click();
        EXPECT_TRUE(seen);
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
        QStringList row;
        for (const char* col : {"SFZT", "SH", "SFYS", "GJBM"})
            row << stored(QString("select %1 from CFD_ZB where ID=:id").arg(col), c.id);
        EXPECT_EQ(row.join('|'), QString("4|T|%1|null").arg(c.reviewer));
        EXPECT_FALSE(w->isVisible());
    }
}

// Leaving the national code out keeps what the row holds; the review still claims the state it
// was loaded with.
TEST_P(VeterinaryPrescriptionTest, AReviewWithoutNationalCodeStillClaimsTheState)
{
    store("VC", "3");
    sql("update CFD_ZB set GJBM='OLD' where ID='VC'");
    ReviewResult r{"4", "好", "赵药师", "G1"};
    r.writesNationalCode = false;
    const QDateTime now(QDate(2024, 5, 6), QTime(9, 0));
    EXPECT_FALSE(WriteReview(conn(), "VC", "2", r, now).ok) << "stored 3, loaded as 2";
    EXPECT_EQ(stored("select SFZT from CFD_ZB where ID=:id", "VC"), "3");
    EXPECT_TRUE(WriteReview(conn(), "VC", "3", r, now).ok);
    EXPECT_EQ(stored("select SFZT || '|' || SH || '|' || PZ || '|' || GJBM from CFD_ZB where ID=:id", "VC"), "4|T|好|OLD");
}

// The owner from the partner picker or a member card: code and name only; the telephone, the
// animals and the patient columns stay as they were.
TEST_P(VeterinaryPrescriptionTest, TheOwnerFromAMemberIsTheNameAlone)
{
    testkit::PickerScript partner("TFormChoiceWldw");
    partner.result = {{"BM", "M1"}, {"MC", "王芳"}};
    testkit::PickerScript card("TFormInputCard");
    card.result = {{"MemberCode", "M1"}, {"CardNo", "C1"}};
    for (const bool byCard : {false, true}) {
        const QString id = byCard ? "VK" : "VP";
        SCOPED_TRACE(id.toStdString());
        store(id, "1");
        auto w = open(id);
        byCard ? w->btReadHYKClick() : w->btChoiceWLDWClick();
        EXPECT_EQ(w->Edit_XM->text(), "王芳");
        EXPECT_EQ(w->Edit_DH->text(), "555");
        EXPECT_EQ(w->Edit_NL->text(), "2岁");
        prompter.clear();
        ASSERT_TRUE(w->btSave1Click()) << prompter.texts().join("|").toStdString();
        QStringList header;
        for (const char* c : {"BM", "XM", "DH", "NL", "CB", "XB", "DZ", "SR", "SFZH"})
            header << stored(QString("select %1 from CFD_ZB where ID=:id").arg(c), id);
        EXPECT_EQ(header.join('|'), "M1|王芳|555|2岁|犬|null|null|null|null");
    }
    EXPECT_EQ(partner.args.value("Kind").toString(), "KH");
}

// A FastReport or a ReportMachine format, whatever the case of its extension, prints the same way:
// the format's own layout with the prescription's values.
TEST_P(VeterinaryPrescriptionTest, BothFormatKindsPrint)
{
    store("VR", "4");
    report::ReportTemplate t;
    t.datasets = {"SQL_ZB", "SQL_MX"};
    report::Band title;
    title.kind = report::BandKind::Title;
    title.height = 10;
    report::ReportObject heading;
    heading.rect = QRectF(0, 0, 150, 8);
    heading.text = "兽医处方笺[SQL_ZB.\"CB\"]/[SQL_ZB.\"XM\"]";
    title.objects << heading;
    report::Band detail;
    detail.dataset = "SQL_MX";
    detail.height = 6;
    report::ReportObject medicine;
    medicine.rect = QRectF(0, 0, 150, 5);
    medicine.text = "[SQL_MX.\"YPMC\"]用法：[SQL_MX.\"YFYL\"]";
    detail.objects << medicine;
    t.bands << title << detail;
    QTemporaryDir dir;
    const report::PrinterChoice before = report::CurrentPrinter();
    int n = 0;
    for (const char* file : {"兽医处方.rmf", "兽医处方.FRF", "兽医处方.Rmf"}) {
        SCOPED_TRACE(file);
        ++n;
        sql("update GG_PZ set FileName=:f, FileData=:d, AddDate=:t, Preview='F' where ShortName='CFD'",
            {{"f", QString::fromUtf8(file)},
             {"d", report::TemplateStore::Pack(t)},
             {"t", QDateTime(QDate(2024, 5, n), QTime(8, 0))}});
        const QString pdf = dir.filePath(QString("vr%1.pdf").arg(n));
        report::CurrentPrinter().outputFile = pdf;
        auto w = open("VR");
        prompter.clear();
        w->btPrintClick();
        EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
        const QString page = testkit::PdfPageTexts(pdf).value(0);
        EXPECT_TRUE(page.contains("兽医处方笺犬/旧主")) << page.toStdString();
        EXPECT_TRUE(page.contains("阿莫西林用法：每次一片")) << page.toStdString();
    }
    report::CurrentPrinter() = before;
}

// "[&3] 视频交流": the stored program, else the default one under the program folder, else the
// dialog, whose choice is kept; a cancel ends. A started program runs on its own.
TEST_P(VeterinaryPrescriptionTest, TheVideoChatProgramIsAskedForOnceAndStarted)
{
    QTemporaryDir dir;
    // A program that leaves a mark beside itself.
    const auto program = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$#\" > \"$0.ran\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // The shell makes the mark before it writes it: wait for its line, not for the file.
    const auto ran = [](const QString& path) {
        for (int i = 0; i < 600 && QFileInfo(path + ".ran").size() == 0; ++i)
            QTest::qWait(50);
        QFile f(path + ".ran");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString("not run");
    };
    const QString chosen = dir.filePath("chat");
    program(chosen);
    auto w = open(QString());
    bool asked = false;
    const auto noDialog = [&asked] {
        testkit::onNextModal([&asked](QWidget* m) {
            asked = true;
            static_cast<QDialog*>(m)->reject();
        }, 300);
    };

    // Nothing there: the dialog, cancelled.
    QString title, folder;
    QStringList filters;
    testkit::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<QFileDialog*>(m);
        ASSERT_TRUE(d);
        title = d->windowTitle();
        folder = d->directory().absolutePath();
        filters = d->nameFilters();
        d->reject();
    });
    w->btVidioClick();
    EXPECT_EQ(title, "选择视频交流执行文件");
    EXPECT_EQ(filters, QStringList({QStringLiteral("视频交流(*)")}));
    EXPECT_EQ(folder, QDir(dm->ProgramFolder).absolutePath());
    EXPECT_EQ(dm->IniDefault->ReadString("CFD", "VideoExe", "(none)"), "(none)");

    // Chosen: kept and started without arguments.
    testkit::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<QFileDialog*>(m);
        ASSERT_TRUE(d);
        d->findChild<QLineEdit*>("fileNameEdit")->setText(chosen);
        static_cast<QDialog*>(d)->accept();
    });
    w->btVidioClick();
    EXPECT_EQ(dm->IniDefault->ReadString("CFD", "VideoExe", ""), chosen);
    EXPECT_EQ(ran(chosen), "0");

    // Stored: started at once, no dialog.
    QFile::remove(chosen + ".ran");
    noDialog();
    w->btVidioClick();
    EXPECT_EQ(ran(chosen), "0");
    QTest::qWait(350);
    EXPECT_FALSE(asked);

    // The default program under the program folder, when nothing is stored.
    dm->IniDefault->DeleteKey("CFD", "VideoExe");
    const QString palvio = QDir(dm->ProgramFolder).filePath("Palvio/palvio");
    program(palvio);
    noDialog();
    w->btVidioClick();
    EXPECT_EQ(ran(palvio), "0");
    QTest::qWait(350);
    EXPECT_FALSE(asked);
}

// The veterinary window asks for the same rights as the ordinary one: see, add, and another
// maker's prescriptions.
TEST_P(VeterinaryPrescriptionTest, TheRightsAreChecked)
{
    store("MINE", "1");
    sql("insert into CFD_ZB (ID, ZDR, SH, SFZT, XM, CB) values ('THEIRS', '李四', 'F', '1', '某', '猫')");
    dm->LoginName = "zs";
    const struct {
        const char* id;
        const char* bills;
        const char* others;
        bool opened;
    } cases[] = {
        {"MINE", "'CFD1'", "", true},       {"MINE", "'CFD2'", "", false},
        {"NEW1", "'CFD1','CFD2'", "", true}, {"NEW1", "'CFD1'", "", false},
        {"THEIRS", "'CFD1'", "'SEE_ALL_DJ'", true}, {"THEIRS", "'CFD1','CFD2'", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 with %2 %3").arg(c.id, c.bills, c.others).toStdString());
        dm->BillRights = c.bills;
        dm->OtherRights = c.others;
        prompter.clear();
        auto w = open(c.id);
        EXPECT_EQ(w->prescription().isOpen(), c.opened);
        EXPECT_EQ(w->Edit_ID->text(), c.opened ? QString(c.id) : QString());
        EXPECT_EQ(prompter.count() > 0, !c.opened) << prompter.texts().join("|").toStdString();
        prompter.answerYes();
        w->reject();
    }
}

INSTANTIATE_BOTH_KINDS(VeterinaryPrescriptionTest);
