/*
 * Works the options window through its controls and checks what a save leaves in the database, in
 * Default.ini and in the settings the next login loads. The window is built without arguments and
 * takes its state from the data module and the program folder, so logins, flags and file keys have
 * to be set before it is constructed. Messages are collected by a scripted prompter and dialogs
 * are answered by picker scripts, so no test waits for a user. Results are read back past the
 * window, through a second connection, a newly opened ini file or a fresh load of the settings.
 */
#include "ZT_OptionForm.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "session/SystemSettings.h"
#include "base/Passwords.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "CellEditor.h"
#include "FakePickers.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using testkit::PickerScript;

namespace {

// A file that cannot be opened reads as empty. The tests that expect no write compare these bytes,
// so even a rewrite with equal values in another order would show.
QByteArray contentOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The line a control stands on, as the user reads it: the texts of labels and boxes, the
// control itself as "#", other controls by their object names.
QStringList lineOf(QWidget* control)
{
    QStringList out;
    // Looks through every form of the control's window. A control is found only when it was added
    // directly to a row's own layout; one that is itself the field has no such layout and gives an
    // empty list.
    for (QFormLayout* form : control->window()->findChildren<QFormLayout*>())
        for (int r = 0; r < form->rowCount(); ++r) {
            // A row holds its content either in the field column or across both columns, so the
            // second place is tried when the first is empty.
            QLayoutItem* item = form->itemAt(r, QFormLayout::FieldRole);
            if (!item)
                item = form->itemAt(r, QFormLayout::SpanningRole);
            QLayout* line = item ? item->layout() : nullptr;
            if (!line || line->indexOf(control) < 0)
                continue;
            // The row's label stands left of the layout, so its text comes first.
            if (QLayoutItem* label = form->itemAt(r, QFormLayout::LabelRole); label && label->widget())
                out << qobject_cast<QLabel*>(label->widget())->text();
            for (int i = 0; i < line->count(); ++i) {
                // Stretches and spacers are items without a widget.
                QWidget* w = line->itemAt(i)->widget();
                if (!w)
                    continue;
                // Tested before the types, so that a check box being looked for shows as "#" and
                // not by its text.
                if (w == control)
                    out << "#";
                else if (auto* l = qobject_cast<QLabel*>(w))
                    out << l->text();
                else if (auto* b = qobject_cast<QAbstractButton*>(w))
                    out << b->text();
                else
                    out << w->objectName();
            }
        }
    return out;
}

// A base-data set, partners to look up, an enabled settlement method, and the administrator
// logged in with the books enabled (every tab shown).
class OptionsWindow : public testkit::BothKinds {
protected:
    OptionsWindow() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        // Points the sealing at a key file in a temporary folder before anything seals or opens a
        // value, so the tests do not depend on a key of the machine.
        SecretBox::SetKeyFile(QDir(keys.path()).filePath("secret.key"));
        // G01 and G02 both have initials starting with DH, which gives the lookup test its case of
        // several matches.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX) values ('G01', :a, 'DHYY', 1), ('G02', :b, 'DHSW', 1), "
                         "('K01', :c, 'SMKH', 2)",
                 {{"a", QStringLiteral("东华医药")}, {"b", QStringLiteral("东华商贸")}, {"c", QStringLiteral("散客")}});
        // Method 2 is switched off (QY_FLAG 'F') and must not be offered by the window.
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('1', :a, 0, 'T'), ('2', :b, 1, 'F')",
                 {{"a", QStringLiteral("现金")}, {"b", QStringLiteral("存款")}});
        db::exec(conn(), "insert into BM_BM (BM, MC, CC, FL, LX, QY_FLAG) values ('01', :a, 0, '', :shop, 'T')",
                 {{"a", QStringLiteral("配送中心")}, {"shop", QStringLiteral("总部")}});
        db::exec(conn(), "update GG_XTBL set QYBJ='T', QYND=2024, QYYF=1, DQYF=1");
        dm = folder.makeDataModule();
        // The window works on this connection while the tests read through conn(), so a check sees
        // what was committed and not what is still pending.
        dm->MainConnection.open(database().params());
        dm->LoginName = "admin";
        // Set by hand, as in the table above, because no login runs here that would load it.
        dm->Settings.QYBJ = true;
    }
    // The connection is closed before the base class takes the database away, and dm may be empty
    // if the preparation stopped early. The key file is reset because it is set for the whole
    // process.
    void TearDown() override
    {
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        SecretBox::SetKeyFile({});
        BothKinds::TearDown();
    }
    // Runs the login's loader into a context of its own, with a newly opened ini file.
    // dm->Settings stays as it was, so the result shows what was saved and not what the window put
    // into memory.
    SystemSettings freshLoad()
    {
        IniFile ini(folder.file("Default.ini"));
        LoginContext ctx{dm->MainConnection, &ini, "0000", "admin", {}, {}, {}, {}};
        LoadSystemSettings(ctx);
        return ctx.settings;
    }
    // Opens the file anew on each call, so it sees the last save. The default "<missing>" tells an
    // absent key from an empty one.
    QString iniValue(const char* section, const char* key)
    {
        return IniFile(folder.file("Default.ini")).ReadString(section, key, "<missing>");
    }
    // The column name becomes part of the SQL text, so pass literals.
    QVariant xtbl(const char* column)
    {
        return db::scalar(conn(), QStringLiteral("select %1 from GG_XTBL").arg(QLatin1String(column)));
    }
    // Gives the first column as text, with "null" for a null so that it differs from an empty
    // string. The rows keep the query's order; callers that pick by index need an "order by".
    QStringList column(const char* sql)
    {
        QStringList out;
        db::Query q(conn(), sql);
        q.exec();
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("null") : q.value(0).toString());
        return out;
    }
    // T has to be the control's real type. An absent control or another type is recorded with its
    // key before the null pointer goes back to the caller, so the output names what was wrong.
    template <class T>
    T* ini(TFormZT_Option& w, const char* section, const char* key)
    {
        auto* c = qobject_cast<T*>(w.iniControl(section, key));
        EXPECT_NE(c, nullptr) << section << "/" << key;
        return c;
    }
    // The counterpart for controls bound to a column of GG_XTBL.
    template <class T>
    T* field(TFormZT_Option& w, const char* column)
    {
        auto* c = qobject_cast<T*>(w.xtblControl(column));
        EXPECT_NE(c, nullptr) << column;
        return c;
    }
    // Writes through the grid's model as a cell editor does, so the model's checks and messages
    // run. The column is found by name and does not depend on the grid's layout.
    bool setDecimals(TFormZT_Option& w, int row, const QString& text)
    {
        RowSetModel* m = w.DBGridEh1->model();
        return m->setData(m->index(row, w.decimals().columnIndex("XSW")), text, Qt::EditRole);
    }

    // Members are destroyed in reverse order, so the data module goes before the folder its ini
    // file is in.
    QTemporaryDir keys;
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

TEST_P(OptionsWindow, EveryTabIsSavedAndReadByTheNextLogin)
{
    PickerScript accounts("TFormChoiceKM");
    // The picker answers with a comma-separated path; the save keeps its last part, 100101, as the
    // check at the end shows.
    accounts.result = {{"ID", "1,1001,100101"}, {"QC", QStringLiteral("库存现金")}};
    {
        TFormZT_Option w;
        QStringList tabs;
        for (int i = 0; i < w.PageControl1->count(); ++i)
            tabs << w.PageControl1->tabText(i);
        EXPECT_EQ(tabs, QStringList({"常规", "前台", "会计科目", "小数位", "分页", "GSP", "微信模版消息", "医保", "其它"}));
        field<QLineEdit>(w, "DWMC")->setText(QStringLiteral("东华大药房"));
        field<QDoubleSpinBox>(w, "profit_rate")->setValue(12.5);
        field<QComboBox>(w, "RT")->setCurrentText("4");
        // Chosen by the stored code and checked by the text shown, which proves that both belong
        // to the same entry.
        auto* jj = field<QComboBox>(w, "JJ_GZFS");
        jj->setCurrentIndex(jj->findData("YJ_HS"));
        EXPECT_EQ(jj->currentText(), QStringLiteral("含税原价"));
        field<QCheckBox>(w, "Limit_YG")->setChecked(true);
        field<QCheckBox>(w, "ForcePage")->setChecked(true);
        field<QSpinBox>(w, "PageSize3")->setValue(40);
        field<QSpinBox>(w, "Limit_JXQX")->setValue(6);
        auto* centre = field<QComboBox>(w, "PSZXBM");
        centre->setCurrentIndex(centre->findData("01"));
        // Entry 1 has to come back from the loader as AmountDecimals 1.
        ini<QComboBox>(w, "Public", "JD")->setCurrentIndex(1);
        auto* jsfs = ini<QComboBox>(w, "Public", "JSFS");
        EXPECT_EQ(jsfs->count(), 2);  // none and the one enabled method
        jsfs->setCurrentIndex(jsfs->findData("1"));
        EXPECT_EQ(w.LabelJSFS->text(), QStringLiteral("现金"));
        ini<QCheckBox>(w, "Public", "PH_Auto")->setChecked(true);
        ini<QComboBox>(w, "Public", "QXFS")->setCurrentText("COM2");
        ini<QCheckBox>(w, "POS", "DH")->setChecked(false);
        ini<QCheckBox>(w, "GSP", "ExecuteRepair")->setChecked(true);
        ini<QLineEdit>(w, "GSP", "Repair_Alert_Days")->setText("9");
        ini<QLineEdit>(w, "YB", "UserId")->setText("H001");
        ini<QComboBox>(w, "YB", "UserType")->setCurrentIndex(1);
        ini<QCheckBox>(w, "YB", "WriteLog")->setChecked(false);
        ini<QCheckBox>(w, "SMS", "msgCz")->setChecked(true);
        // Row 0 is the one the loader reads as QtyDecimals, checked below as 3.
        EXPECT_TRUE(setDecimals(w, 0, "3"));
        // The edit button works on the grid's current row. With row 1 chosen, only the second
        // account may change, and the first is checked to be null still.
        w.DBGridEh2->view()->setCurrentIndex(w.DBGridEh2->model()->index(1, 0));
        w.DBGridEh2Columns1EditButtonClick();
        EXPECT_EQ(accounts.args.value("AccountClass").toString(), "1");
        w.btSaveClick();
        EXPECT_EQ(prompter.last().text, "保存成功！");
    }
    // The window is destroyed by now, so the values can come only from the table and the file.
    const SystemSettings s = freshLoad();
    EXPECT_EQ(s.DWMC, QStringLiteral("东华大药房"));
    EXPECT_DOUBLE_EQ(s.profit_rate, 12.5);
    EXPECT_DOUBLE_EQ(s.RT, 4);
    EXPECT_EQ(s.JJ_GZFS, "YJ_HS");
    // SJ_GZFS and, below, Limit_GW were not touched; they would show a value that went into a
    // neighbouring column.
    EXPECT_EQ(s.SJ_GZFS, "DJ");
    EXPECT_TRUE(s.Limit_YG);
    EXPECT_FALSE(s.Limit_GW);
    EXPECT_TRUE(s.ForcePage);
    EXPECT_EQ(s.PageSize3, 40);
    EXPECT_EQ(s.Limit_JXQX, 6);
    EXPECT_EQ(s.PSZXBM, "01");
    EXPECT_EQ(s.PSZXMC, QStringLiteral("配送中心"));  // the plain name, not the indented one
    EXPECT_EQ(s.AmountDecimals, 1);
    EXPECT_EQ(s.JSFS, "1");
    EXPECT_TRUE(s.PH_Auto);
    EXPECT_EQ(s.QXFS, "COM2");
    EXPECT_EQ(s.YB_UserId, "H001");
    EXPECT_EQ(s.YB_UserType, "1");
    EXPECT_FALSE(s.YB_WriteLog);
    EXPECT_TRUE(s.SMS_msgCz);
    EXPECT_EQ(s.QtyDecimals, 3);
    // Check boxes are stored as "0" and "1".
    EXPECT_EQ(iniValue("POS", "DH"), "0");
    EXPECT_EQ(iniValue("GSP", "ExecuteRepair"), "1");
    EXPECT_EQ(iniValue("GSP", "Repair_Alert_Days"), "9");
    EXPECT_EQ(iniValue("GSP", "Check_Alert_Days"), "1");  // as the start-up reminders read a missing key
    EXPECT_EQ(column("select KMBM from GG_KM order by ID").value(1), "100101");
    EXPECT_EQ(column("select KMBM from GG_KM order by ID").value(0), "null");
    // untouched columns keep what they held
    EXPECT_EQ(xtbl("Adv_FontColor").toString(), "clGreen");
    EXPECT_EQ(xtbl("DJ_PDD").toString(), QStringLiteral("成本价"));
}

TEST_P(OptionsWindow, MissingKeysShowTheLoadersDefaults)
{
    {
        // Each control has to show what the loader assumes for an absent key. Otherwise saving an
        // untouched window would turn a silent default into a different, written value.
        TFormZT_Option w;
        EXPECT_EQ(ini<QComboBox>(w, "Public", "JD")->currentText(), QStringLiteral("分"));
        EXPECT_TRUE(ini<QCheckBox>(w, "YB", "WriteLog")->isChecked());
        EXPECT_TRUE(ini<QCheckBox>(w, "POS", "DH")->isChecked());
        EXPECT_EQ(ini<QComboBox>(w, "Public", "QXBTL")->currentText(), "9600");
        EXPECT_EQ(ini<QComboBox>(w, "YB", "InterfaceType")->currentText(), QStringLiteral("无"));
        EXPECT_EQ(ini<QLineEdit>(w, "GSP", "Repair_Alert_Days")->text(), "1");
        EXPECT_EQ(w.ColorBox_FontColor->currentText(), "clGreen");
        w.btSaveClick();
    }
    // opening and saving changes neither the sale-amount precision nor the insurance log
    const SystemSettings s = freshLoad();
    EXPECT_EQ(s.AmountDecimals, 2);
    EXPECT_TRUE(s.YB_WriteLog);
    EXPECT_EQ(iniValue("Public", "JD"), "2");
    EXPECT_EQ(iniValue("YB", "WriteLog"), "1");
    // every key is written, in its type's form
    for (const OptionKey& k : OptionIniKeys()) {
        // The names are converted for iniValue, which takes char pointers; the temporary arrays
        // live until the call is over.
        const QString v = iniValue(k.section.toLatin1().constData(), k.key.toLatin1().constData());
        const std::string name = (k.section + "/" + k.key).toStdString();
        if (k.secret) {
            // An empty secret may be left out or written empty, so it is tested before the rules
            // for the plain types.
            EXPECT_TRUE(v == "<missing>" || v.isEmpty()) << name;  // nothing typed, nothing to seal
        } else if (k.kind == IniSetting::Boolean) {
            EXPECT_TRUE(v == "1" || v == "0") << name << " " << v.toStdString();
        } else if (k.kind == IniSetting::Integer) {
            bool ok = false;
            v.toInt(&ok);
            EXPECT_TRUE(ok) << name << " " << v.toStdString();
        } else {
            // Text may be empty, but the key has to be there.
            EXPECT_NE(v, "<missing>") << name;
        }
    }
}

TEST_P(OptionsWindow, DecimalPlacesTakeMinusOneToFourOrEmpty)
{
    TFormZT_Option w;
    struct Case {
        QString text;
        bool accepted;
        QString stored;  // after the save; "null" for none
        QString message;
    };
    const Case cases[] = {
        {"-1", true, "-1", ""},
        {"4", true, "4", ""},
        {"", true, "null", ""},
        {"5", false, "2", "[保留小数位位数]的值[5]超出允许范围[0 - 4]！"},
        {"x", false, "2", "[保留小数位位数]的值[x]不是合法的整数！"},
    };
    // Each case has a row of its own, 0 to 4, so one save covers them all. A refused text has to
    // leave that row's 2 in place.
    int row = 0;
    for (const Case& c : cases) {
        prompter.clear();
        setDecimals(w, row, c.text);
        // A refusal is told while typing, not at the save: the message has to be there right after
        // the cell was set.
        if (c.accepted) {
            EXPECT_EQ(prompter.count(), 0) << c.text.toStdString();
        } else {
            ASSERT_EQ(prompter.count(), 1) << c.text.toStdString();
            EXPECT_EQ(prompter.last().text, c.message);
            EXPECT_EQ(prompter.last().caption, "提示");
        }
        ++row;
    }
    const int rows = w.decimals().count();
    w.btSaveClick();
    // Read by XH, in the order of the grid's rows, so that index i is the row case i was typed
    // into.
    const QStringList stored = column("select XSW from GG_TB_XS order by XH");
    EXPECT_EQ(stored.size(), rows);  // no row added or removed
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stored.value(i), cases[i].stored) << cases[i].text.toStdString();
}

TEST_P(OptionsWindow, TabsFollowTheBooksAndTheLoginAndHiddenGspKeysAreKept)
{
    // A value other than the default 1, so that a key kept by the save can be told from one
    // written anew.
    IniFile(folder.file("Default.ini")).WriteString("GSP", "CheckPlan_Alert_Days", "12");
    struct Case {
        const char* login;
        bool books;
        bool accountsTab, gspTab;
    };
    // "ADMIN" shows that the case of the login does not matter. Switching the books off hides the
    // accounts tab alone, and a clerk loses the GSP tab alone.
    const Case cases[] = {{"admin", true, true, true}, {"ADMIN", false, false, true}, {"clerk", true, true, false}};
    for (const Case& c : cases) {
        dm->LoginName = c.login;
        dm->Settings.QYBJ = c.books;
        // Tabs are settled when the window is built, so each case sets the login and the flag
        // first and then makes a new window.
        TFormZT_Option w;
        EXPECT_EQ(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabKM)), c.accountsTab) << c.login;
        EXPECT_EQ(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabGSP)), c.gspTab) << c.login;
        EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    }
    // a clerk's save still writes the GSP keys it read
    TFormZT_Option w;
    // The last case left the clerk logged in, so this save runs with the GSP tab hidden. The key
    // in the file keeps its 12, and the absent one is written with its default 1.
    w.btSaveClick();
    EXPECT_EQ(iniValue("GSP", "CheckPlan_Alert_Days"), "12");
    EXPECT_EQ(iniValue("GSP", "RepairPlan_Alert_Days"), "1");
}

TEST_P(OptionsWindow, ABadDayFieldWritesNothing)
{
    // Gives the file some content, so that an unwanted write has something to change.
    IniFile(folder.file("Default.ini")).WriteString("Public", "JD", "1");
    const QByteArray before = contentOf(folder.file("Default.ini"));
    TFormZT_Option w;
    // Two valid changes go along with the bad day, one for the table and one for the file, to
    // prove that the fields are checked before either is written.
    field<QLineEdit>(w, "DWMC")->setText("changed");
    ini<QComboBox>(w, "Public", "JD")->setCurrentIndex(0);
    ini<QLineEdit>(w, "GSP", "CheckPlan_Alert_Days")->setText("x");
    w.btSaveClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "[陈列药品检查计划制作日期]不是合法的整数！");
    EXPECT_EQ(contentOf(folder.file("Default.ini")), before);
    EXPECT_NE(xtbl("DWMC").toString(), "changed");
    // The window turns to the tab of the refused field, although the first tab was open.
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabGSP);
}

TEST_P(OptionsWindow, AFailedWriteLeavesTheThreeTablesAndTheFile)
{
    PickerScript accounts("TFormChoiceKM");
    accounts.result = {{"ID", "1001"}, {"QC", QStringLiteral("现金")}};
    const QByteArray before = contentOf(folder.file("Default.ini"));
    TFormZT_Option w;
    // Decimals, an account, the options row and the file all have pending changes, so each of the
    // four places has something that must not land.
    setDecimals(w, 0, "4");
    // No row was chosen before, so the account goes to the first row, the one checked below.
    w.DBGridEh2Columns1EditButtonClick();
    field<QLineEdit>(w, "DWMC")->setText("mine");
    ini<QCheckBox>(w, "POS", "QX")->setChecked(true);
    // another workstation changes the options row meanwhile
    db::exec(conn(), "update GG_XTBL set DWJC='theirs'");
    // The window did not edit DWJC, yet the change made to it elsewhere has to fail the save: the
    // options row is no longer the one that was read.
    w.btSaveClick();
    // Only the start is compared; the reason behind it comes from the failed write and may differ
    // between databases.
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！原因：")) << prompter.last().text.toStdString();
    // The decimals and the account have to be undone together with the options row, and the file
    // must not change when the database refused.
    EXPECT_EQ(column("select XSW from GG_TB_XS order by XH").value(0), "2");
    EXPECT_EQ(column("select KMBM from GG_KM order by ID").value(0), "null");
    EXPECT_EQ(xtbl("DWJC").toString(), "theirs");
    EXPECT_NE(xtbl("DWMC").toString(), "mine");
    EXPECT_EQ(contentOf(folder.file("Default.ini")), before);
}

TEST_P(OptionsWindow, ProtectedKeysAreSealedAndPlainOnesSealedAtTheNextSave)
{
    // A secret standing in the file as plain text, to be read as it is and sealed by the next
    // save.
    IniFile(folder.file("Default.ini")).WriteString("YB", "Secret", "legacy-secret");
    {
        TFormZT_Option w;
        auto* appKey = ini<QLineEdit>(w, "Public", "AppKey");
        EXPECT_EQ(appKey->echoMode(), QLineEdit::Password);
        // The plain value is shown without being typed again, so the save has something to seal.
        EXPECT_EQ(ini<QLineEdit>(w, "YB", "Secret")->text(), "legacy-secret");
        EXPECT_EQ(ini<QLineEdit>(w, "YB", "ServiceKey")->echoMode(), QLineEdit::Password);
        appKey->setText("cloud-key");
        ini<QLineEdit>(w, "YB", "ServiceKey")->setText("service-key");
        w.btSaveClick();
        EXPECT_EQ(prompter.last().text, "保存成功！");
    }
    // The raw bytes are searched, so a plain value left under any key would be found.
    const QByteArray file = contentOf(folder.file("Default.ini"));
    for (const char* plain : {"cloud-key", "service-key", "legacy-secret"})
        EXPECT_FALSE(file.contains(plain)) << plain;
    for (const char* key : {"AppKey", "Secret", "ServiceKey"}) {
        // Compared as a QString, because two char pointers would be compared by address. AppKey
        // lies in section Public, the other two in YB.
        const QString stored = iniValue(QString::fromLatin1(key) == "AppKey" ? "Public" : "YB", key);
        EXPECT_TRUE(SecretBox::IsSealed(stored)) << key;
    }
    const SystemSettings s = freshLoad();
    EXPECT_EQ(s.AppKey, "cloud-key");
    EXPECT_EQ(s.YB_Secret, "legacy-secret");
    // The service key is read straight from the file, opened for this call with the same key file
    // that sealed it.
    IniFile reread(folder.file("Default.ini"));
    EXPECT_EQ(ReadSecretKey(reread, "YB", "ServiceKey"), "service-key");

    // a sealed key this user cannot open is shown empty and, untouched, kept as it was
    const QString sealedAppKey = iniValue("Public", "AppKey");
    // With another key file the stored value can no longer be opened, as for a different user.
    SecretBox::SetKeyFile(QDir(keys.path()).filePath("other.key"));
    {
        TFormZT_Option w;
        EXPECT_EQ(ini<QLineEdit>(w, "Public", "AppKey")->text(), "");
        w.btSaveClick();
    }
    // The sealed text itself is compared, so storing the empty box or sealing anew would both fail
    // here.
    EXPECT_EQ(iniValue("Public", "AppKey"), sealedAppKey);
}

TEST_P(OptionsWindow, DefaultPartnersAreLookedUpByCodeOrInitials)
{
    // One script answers the list shown for several matches, the other the full picker behind the
    // button.
    PickerScript several("TFormShowWLDW");
    PickerScript picker("TFormChoiceWldw");
    TFormZT_Option w;
    auto* ghs = field<QLineEdit>(w, "DEFAULT_GHS");
    // setText does not emit editingFinished, the signal that Enter or leaving the field gives, so
    // it is emitted by hand to start the lookup.
    auto type = [&](QLineEdit* e, const QString& text) {
        e->setText(text);
        Q_EMIT e->editingFinished();
    };
    // one partner by code
    type(ghs, "G02");
    EXPECT_EQ(ghs->text(), "G02");
    EXPECT_EQ(w.LabelGHS->text(), QStringLiteral("东华商贸"));
    EXPECT_EQ(prompter.count(), 0);
    // several by initials: the user picks the second
    several.ok = true;
    // Rows count from 0, so this is the second match, G02.
    several.result = {{"Row", 1}};
    // Lower case finds the initials DHYY and DHSW as well.
    type(ghs, "dh");
    EXPECT_EQ(several.runs, 1);
    EXPECT_EQ(ghs->text(), "G02");
    // several, cancelled: the list's current row stays chosen
    several.ok = false;
    // The field holds G02 from the step before, so getting G01 proves that the list's row is taken
    // and the old value is not put back.
    several.result = {{"Row", 0}};
    type(ghs, "DH");
    EXPECT_EQ(several.runs, 2);
    EXPECT_EQ(ghs->text(), "G01");
    EXPECT_EQ(w.LabelGHS->text(), QStringLiteral("东华医药"));
    // none
    type(ghs, "ZZZ");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "无符合条件的供货商！");
    // The mask leaves the icon bits of the message flags; the buttons are not part of the check.
    EXPECT_EQ(prompter.last().flags & 0xF0, mb::IconWarning);
    EXPECT_EQ(ghs->text(), "");
    EXPECT_EQ(w.LabelGHS->text(), "");
    // The same lookup for the other field, with its own word for the partner in the message.
    type(field<QLineEdit>(w, "DEFAULT_KH"), "nobody");
    EXPECT_EQ(prompter.last().text, "无符合条件的客户！");
    // empty clears without a message
    type(ghs, "G01");
    prompter.clear();
    type(ghs, "");
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(w.LabelGHS->text(), "");
    // the button
    picker.result = {{"BM", "K01"}, {"MC", QStringLiteral("散客")}};
    // Calls the button's handler directly; the picker is asked for kind KH and its code and name
    // go into the field and its label.
    w.btKHClick();
    EXPECT_EQ(picker.args.value("Kind").toString(), "KH");
    EXPECT_EQ(field<QLineEdit>(w, "DEFAULT_KH")->text(), "K01");
    EXPECT_EQ(w.LabelKH->text(), QStringLiteral("散客"));
    w.btSaveClick();
    // The cleared supplier is stored as an empty code, next to the picked customer.
    EXPECT_EQ(xtbl("DEFAULT_GHS").toString(), "");
    EXPECT_EQ(xtbl("DEFAULT_KH").toString(), "K01");
}

// Alt+S saves with the focus still in a partner field: what was typed there is looked up first,
// never stored as a code.
TEST_P(OptionsWindow, APartnerTypedJustBeforeTheSaveIsLookedUp)
{
    // In the first case both fields hold initials, and the codes they stand for are stored. In the
    // second XYZ finds nobody: it is told, the supplier is stored empty and the save still goes
    // on.
    const struct {
        QString supplier, customer;
        QString storedSupplier, storedCustomer;
        QStringList messages;
    } cases[] = {
        {"DHSW", "SMKH", "G02", "K01", {QStringLiteral("保存成功！")}},
        {"XYZ", "K01", "", "K01", {QStringLiteral("无符合条件的供货商！"), QStringLiteral("保存成功！")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.supplier.toStdString());
        prompter.clear();
        TFormZT_Option w;
        // The shortcut reaches the button only in an active window, so the test waits for it.
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto* ghs = field<QLineEdit>(w, "DEFAULT_GHS");
        // Filled by code, so no editingFinished comes from this field; the save itself has to look
        // the customer up.
        field<QLineEdit>(w, "DEFAULT_KH")->setText(c.customer);
        ghs->setFocus();
        ghs->setText(c.supplier);
        // Sent to the field itself, as from a user who did not leave it.
        QTest::keyClick(ghs, Qt::Key_S, Qt::AltModifier);
        // the button's click is animated
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.texts().contains(QStringLiteral("保存成功！")); }, 3000));
        // The whole list is compared, so a lookup running twice would show as a repeated warning.
        EXPECT_EQ(prompter.texts(), c.messages);
        EXPECT_EQ(xtbl("DEFAULT_GHS").toString(), c.storedSupplier);
        EXPECT_EQ(xtbl("DEFAULT_KH").toString(), c.storedCustomer);
        w.reject();
    }
}

// A number sits inside the sentence that says what it is: "每月" [15] "号提醒…".
TEST_P(OptionsWindow, NumbersStandInsideTheirSentences)
{
    TFormZT_Option w;
    // A number and its check box share one row, so the row is read from both sides: asked for the
    // number, it gives the box's text and "#"; asked for the box, it gives "#" and the number's
    // object name.
    const struct {
        QWidget* control;
        QStringList line;
    } cases[] = {
        {w.iniControl("GSP", "RepairPlan_Alert_Days"), {QStringLiteral("每月"), "#", QStringLiteral("号提醒制作养护计划")}},
        {w.iniControl("GSP", "ExecuteRepairPlan"), {"#", "Ini_GSP_RepairPlan_Alert_Days", QStringLiteral("号提醒制作养护计划")}},
        {w.iniControl("GSP", "Repair_Alert_Days"), {QStringLiteral("每月"), "#", QStringLiteral("号提醒进行药品养护(执行养护计划)")}},
        {w.iniControl("GSP", "ExecuteRepair"), {"#", "Ini_GSP_Repair_Alert_Days", QStringLiteral("号提醒进行药品养护(执行养护计划)")}},
        {w.iniControl("GSP", "CheckPlan_Alert_Days"), {QStringLiteral("每月"), "#", QStringLiteral("号提醒制作陈列药品检查计划")}},
        {w.iniControl("GSP", "ExecuteCheckPlan"), {"#", "Ini_GSP_CheckPlan_Alert_Days", QStringLiteral("号提醒制作陈列药品检查计划")}},
        {w.iniControl("GSP", "Check_Alert_Days"),
         {QStringLiteral("每月"), "#", QStringLiteral("号提醒进行陈列药品检查(执行陈列药品检查计划)")}},
        {w.iniControl("GSP", "ExecuteCheck"),
         {"#", "Ini_GSP_Check_Alert_Days", QStringLiteral("号提醒进行陈列药品检查(执行陈列药品检查计划)")}},
        {w.iniControl("GSP", "GenerateDHD_Days"), {QStringLiteral("生成采购订货单的日期提前"), "#", QStringLiteral("天")}},
        {w.xtblControl("Limit_JXQX"), {QStringLiteral("距离有效期小于"), "#", QStringLiteral("个月的药品不能调拨出库")}},
        {w.xtblControl("JF"), {QStringLiteral("会员每累计消费："), "#", QStringLiteral("元,积1分")}},
        {w.xtblControl("DX"), {QStringLiteral("会员每消耗积分："), "#", QStringLiteral("分,兑现金1元")}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.control, nullptr);
        EXPECT_EQ(lineOf(c.control), c.line) << c.control->objectName().toStdString();
    }
    // the day fields keep their names in what the save tells
    qobject_cast<QLineEdit*>(w.iniControl("GSP", "Repair_Alert_Days"))->setText("x");
    w.btSaveClick();
    // The message names the field by 养护计划执行日期, a name its sentence does not contain. Being the one
    // message, it also shows that the save stopped there.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[养护计划执行日期]不是合法的整数！")});
}

// The front desk's and the platform's keys stand in the boxes that name what they configure.
TEST_P(OptionsWindow, DeviceAndAccountKeysStandInTheirBoxes)
{
    TFormZT_Option w;
    const struct {
        const char* section;
        const char* key;
        QString box;
        QString label;  // of the row; a check box has its own text
    } cases[] = {
        {"Public", "AppId", QStringLiteral("应用账户"), QStringLiteral("账号：")},
        {"Public", "AppKey", QStringLiteral("应用账户"), QStringLiteral("密钥：")},
        {"Public", "GXType", QStringLiteral("顾显配置"), QStringLiteral("型号：")},
        {"Public", "GXPort", QStringLiteral("顾显配置"), QStringLiteral("端口：")},
        {"Public", "CardType", QStringLiteral("磁卡.IC卡读写器配置"), QStringLiteral("型号：")},
        {"Public", "CardPort", QStringLiteral("磁卡.IC卡读写器配置"), QStringLiteral("端口：")},
        {"POS", "DH", QStringLiteral("个性配置"), {}},
        {"POS", "QX", QStringLiteral("个性配置"), {}},
        {"POS", "DY", QStringLiteral("个性配置"), {}},
        {"POS", "LJ", QStringLiteral("个性配置"), {}},
        {"POS", "BX", QStringLiteral("个性配置"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        QWidget* control = w.iniControl(c.section, c.key);
        ASSERT_NE(control, nullptr);
        // The box has to be the direct parent; a control in a nested widget would fail here.
        auto* box = qobject_cast<QGroupBox*>(control->parentWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->title(), c.box);
        auto* form = qobject_cast<QFormLayout*>(box->layout());
        ASSERT_NE(form, nullptr);
        // A check box has no label in its row, so the pointer is null and the text compares as
        // empty.
        auto* label = qobject_cast<QLabel*>(form->labelForField(control));
        EXPECT_EQ(label ? label->text() : QString(), c.label);
    }
}

// Alt+S with a decimal place still in its cell's editor saves what was typed there.
TEST_P(OptionsWindow, ADecimalPlaceStillBeingTypedIsSavedByAltS)
{
    const QString before = column("select XSW from GG_TB_XS order by XH").value(0);
    // Chosen to differ from the stored value, so the last check cannot pass without a save.
    const QString typed = before == "3" ? "1" : "3";
    TFormZT_Option w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The cell can be edited only while its tab is the one shown.
    w.PageControl1->setCurrentWidget(w.DBGridEh1->parentWidget());
    QTableView* view = w.DBGridEh1->view();
    const QModelIndex cell = w.DBGridEh1->model()->index(0, w.decimals().columnIndex("XSW"));
    QWidget* editor = testkit::OpenCellEditor(view, cell);
    ASSERT_TRUE(editor);
    // The text is typed but not confirmed: the editor is still open when Alt+S arrives, so the
    // save has to take the value over first.
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_S, Qt::AltModifier);
    // the button's click is animated
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.texts().contains(QStringLiteral("保存成功！")); }, 3000));
    EXPECT_EQ(column("select XSW from GG_TB_XS order by XH").value(0), typed);
    w.reject();
}

TEST_P(OptionsWindow, TheAdvertIsDrawnAsItWillShowAndItsColourKeptByName)
{
    // Written by SQL before the window is built, so the first window has to find the name in its
    // own colour list.
    db::exec(conn(), "update GG_XTBL set Adv_FontColor='clMoneyGreen', Adv_FontSize=12");
    {
        TFormZT_Option w;
        EXPECT_EQ(w.ColorBox_FontColor->currentText(), "clMoneyGreen");
        w.btSaveClick();
    }
    // Opening and saving without a change must give back the same name, not a number or another
    // colour.
    EXPECT_EQ(xtbl("Adv_FontColor").toString(), "clMoneyGreen");
    {
        TFormZT_Option w;
        // The memo is drawn in the size read from the table before anything is changed.
        EXPECT_EQ(w.MemoAdv->font().pointSize(), 12);
        w.DBEdit_FontSize->setValue(24);
        w.ColorBox_FontColor->setCurrentIndex(w.ColorBox_FontColor->findData("clRed"));
        // Size and colour follow at once, before the save.
        EXPECT_EQ(w.MemoAdv->font().pointSize(), 24);
        EXPECT_EQ(w.MemoAdv->palette().color(QPalette::Text), QColor(255, 0, 0));
        w.btSaveClick();
    }
    EXPECT_EQ(xtbl("Adv_FontColor").toString(), "clRed");
    EXPECT_EQ(xtbl("Adv_FontSize").toInt(), 24);
}

INSTANTIATE_BOTH_KINDS(OptionsWindow);

namespace {

// The registry makes the module object itself, so calls is static to let the test read what the
// object received.
struct FakeNationalModule : InsuranceModule {
    static inline QStringList calls;
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
    bool OffersInstitutionQuery() const override { return true; }
    void ShowInstitutionInfo(QWidget*, const QString& kind, const QString& code, const QString& name) override
    {
        calls << kind + u'|' + code + u'|' + name;
    }
};

// Leaves OffersInstitutionQuery to the base class; the test expects the query button to stay off
// with it.
struct PlainModule : InsuranceModule {
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
};

}  // namespace

TEST(OptionsWindowDevices, DrawerTestAndInstitutionQueryUseTheUnsavedValues)
{
    // Device buttons do not depend on the kind of database, so one SQLite set is enough.
    testkit::TestDatabase db(db::Kind::SQLite, testkit::Contents::BaseData);
    testkit::ProgramFolder folder;
    auto dm = folder.makeDataModule();
    dm->MainConnection.open(db.params());
    testkit::ScriptedPrompter prompter;
    QTemporaryDir port;
    const QString portFile = QDir(port.path()).filePath("drawer");

    // without the till's drawer routine and without an insurance module: both buttons off
    {
        TFormZT_Option w;
        EXPECT_FALSE(w.BitBtn1->isEnabled());
        EXPECT_FALSE(w.BtnGetUserDetail->isEnabled());
    }
    // the drawer routine gets the three boxes' values, saved or not; here it writes to a file
    TFormZT_Option::TestCashDrawer = [&](QWidget*, const QMap<QString, QString>& keys) {
        // ASSERT leaves only this function, not the test; a file that was not written is then
        // noticed where its content is compared.
        QFile f(portFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((keys.value("QXFS") + u'|' + keys.value("QXSTR") + u'|' + keys.value("QXBTL")).toUtf8());
    };
    InsuranceModules::Register("plain", [] { return std::make_unique<PlainModule>(); });
    InsuranceModules::Register("national", [] { return std::make_unique<FakeNationalModule>(); });
    // The vendor is read when the module is started, so it has to be set first. The window looks
    // at the module when it is built, which is why each vendor gets a new window.
    dm->Settings.InsuranceVendor = "plain";
    dm->StartInsuranceModule();
    {
        TFormZT_Option w;
        EXPECT_FALSE(w.BtnGetUserDetail->isEnabled());  // a module without the query
        ASSERT_TRUE(w.BitBtn1->isEnabled());
        qobject_cast<QComboBox*>(w.iniControl("Public", "QXFS"))->setCurrentText("COM3");
        // Two boxes are changed and the baud rate is left alone, so the expected text ends in the
        // default 9600.
        qobject_cast<QComboBox*>(w.iniControl("Public", "QXSTR"))->setCurrentIndex(1);
        w.BitBtn1->click();
        EXPECT_EQ(contentOf(portFile), "COM3|02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)|9600");
    }
    EXPECT_EQ(dm->IniDefault->ReadString("Public", "QXFS", "none"), "none");  // nothing was saved

    dm->Settings.InsuranceVendor = "national";
    dm->StartInsuranceModule();
    {
        TFormZT_Option w;
        ASSERT_TRUE(w.BtnGetUserDetail->isEnabled());
        qobject_cast<QLineEdit*>(w.iniControl("YB", "UserId"))->setText("H123");
        // With the code filled in and the name empty, the message comes and the module is not
        // called.
        w.BtnGetUserDetail->click();
        EXPECT_EQ(prompter.last().text, "定点医疗机构编码和定点医疗机构名称不能同时为空");
        EXPECT_TRUE(FakeNationalModule::calls.isEmpty());
        qobject_cast<QLineEdit*>(w.iniControl("YB", "UserName"))->setText(QStringLiteral("东华药店"));
        w.BtnGetUserDetail->click();
        // The untouched type box was sent as kind 2; entry 1 is sent as kind 1.
        qobject_cast<QComboBox*>(w.iniControl("YB", "UserType"))->setCurrentIndex(1);
        w.BtnGetUserDetail->click();
    }
    EXPECT_EQ(FakeNationalModule::calls, QStringList({QStringLiteral("2|H123|东华药店"), QStringLiteral("1|H123|东华药店")}));
    // The routine and the registrations outlive this test, and the routine refers to its local
    // variables, so they are taken back before those are gone.
    TFormZT_Option::TestCashDrawer = nullptr;
    InsuranceModules::Unregister("plain");
    InsuranceModules::Unregister("national");
    dm->MainConnection.close();
}
