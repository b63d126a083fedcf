/*
 * Builds the till's settings dialog, which edits options kept in the IniFile held by TFormDM. The
 * constructor fills the controls from dm_.Settings, and the five switches straight from the POS
 * section. Saving gathers the controls into one list of changes for the file and leaves
 * dm_.Settings alone; the drawer test does the reverse, changing dm_.Settings and not the file.
 * Both meet in done(), which reloads the settings when the window closes. The rows of BM_JSFS stay
 * open from construction until then, because the method label is looked up in them.
 */
#include "tillsetup/SetupPosCSForm.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "devices/CashDrawer.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPublic = QStringLiteral("Public");
const QString kNotice = QStringLiteral("提示：");

// Counts from 1 up to and including last, so ("LPT", 3) gives LPT1, LPT2 and LPT3. A last below 1
// gives an empty list.
QStringList numbered(const QString& kind, int last)
{
    QStringList out;
    for (int i = 1; i <= last; ++i)
        out << kind + QString::number(i);
    return out;
}

// A box that offers its choices and takes any typed text; it opens on the setting's text.
QComboBox* choiceBox(const char* name, const QStringList& items, const QString& text, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // Pressing Enter on a typed text must not add it to the list; it stays only as the edit text,
    // which is what gets saved.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    // Has to come after addItems: the first item added to an empty box becomes current and puts
    // its own text in the edit line. Setting the text last also keeps a stored value that is not
    // among the items.
    box->setEditText(text);
    return box;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter in another field could click one of
    // them. Turning this off leaves Enter free to move between the controls.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFormSetupPosCS::TFormSetupPosCS(QWidget* owner, TFormDM& dm) : QDialog(owner), SQL_BM_JSFS(dm.MainConnection), dm_(dm)
{
    setObjectName(QStringLiteral("FormSetupPosCS"));
    setWindowTitle(QStringLiteral("参数配置"));
    setModal(true);
    const SystemSettings& s = dm_.Settings;
    const IniFile* ini = dm_.IniDefault.get();
    // Reads one switch from the POS section. With no ini file open, the fallback stands in, so the
    // dialog can still be built.
    const auto pos = [ini](const char* key, bool fallback) {
        return ini ? ini->ReadBool(QStringLiteral("POS"), QString::fromLatin1(key), fallback) : fallback;
    };

    auto* outer = new QVBoxLayout(this);
    auto* own = new QGroupBox(QStringLiteral("个性配置"), this);
    auto* ownLayout = new QVBoxLayout(own);
    // The three arrays run in parallel: index 2 ties CheckBox3 to its caption and to the key DY.
    // BitBtn1Click repeats the same pairing of keys and boxes, so a change of order or key here
    // has to be made there too.
    QCheckBox** checks[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5};
    const char* captions[] = {"自动新增单号", "自动弹出钱箱", "自动打印小票", "相同药品自动累加", "营业员必选"};
    const char* keys[] = {"DH", "QX", "DY", "LJ", "BX"};
    for (int i = 0; i < 5; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(captions[i]), own);
        c->setObjectName(QStringLiteral("CheckBox") + QString::number(i + 1));
        // The fallback is true for index 0 only: where the file has no such keys, DH starts
        // checked and the other four unchecked.
        c->setChecked(pos(keys[i], i == 0));
        ownLayout->addWidget(c);
        *checks[i] = c;
    }
    outer->addWidget(own);

    auto* drawer = new QGroupBox(QStringLiteral("钱箱配置"), this);
    auto* drawerLayout = new QFormLayout(drawer);
    ComboBox_QX_FS = choiceBox("ComboBox_QX_FS",
                               numbered(QStringLiteral("LPT"), 3) + numbered(QStringLiteral("COM"), 6) + numbered(QStringLiteral("USB"), 3) +
                                   QStringList{QStringLiteral("指令"), QStringLiteral("驱动")},
                               s.QXFS, drawer);
    ComboBox_QX_BTL = choiceBox("ComboBox_QX_BTL", {"1800", "4800", "9600", "19200"}, s.QXBTL, drawer);
    // The whole entry, with its two-digit number and colon, is the value: it is stored under QXSTR
    // as it stands and handed to the drawer test in the same form.
    ComboBox_QX_KZF = choiceBox("ComboBox_QX_KZF",
                                {"01:chr(27)+'p'+chr(7)", "02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)", "03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)",
                                 "04:Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)", "05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)",
                                 "06:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)", "07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"},
                                s.QXSTR, drawer);
    BitBtn_Test = button("BitBtn_Test", QStringLiteral("测试钱箱"), drawer);
    drawerLayout->addRow(QStringLiteral("弹出方式(端口)："), ComboBox_QX_FS);
    drawerLayout->addRow(QStringLiteral("波特率："), ComboBox_QX_BTL);
    drawerLayout->addRow(QStringLiteral("控 制 符(指令)："), ComboBox_QX_KZF);
    drawerLayout->addRow(QString(), BitBtn_Test);
    outer->addWidget(drawer);

    auto* display = new QGroupBox(QStringLiteral("顾显配置"), this);
    auto* displayLayout = new QFormLayout(display);
    ComboBox_GX_XH = choiceBox("ComboBox_GX_XH", {"HK-VC110", "VT-LED8CV", "DIY PD-LED8", "LANPOS IC-851"}, s.GXType, display);
    ComboBox_GX_DK = choiceBox("ComboBox_GX_DK", numbered(QStringLiteral("COM"), 8), s.GXPort, display);
    displayLayout->addRow(QStringLiteral("型号："), ComboBox_GX_XH);
    displayLayout->addRow(QStringLiteral("端口："), ComboBox_GX_DK);
    outer->addWidget(display);

    auto* reader = new QGroupBox(QStringLiteral("磁卡.IC卡读写器配置"), this);
    auto* readerLayout = new QFormLayout(reader);
    ComboBox_Card_XH = choiceBox("ComboBox_Card_XH", {"HCE300", "YLE300", "YLE4442", "JBC2900", "DKQ-116D", "DKQ-A16D", "URF-R330", "SURE_7AS"},
                                 s.CardType, reader);
    ComboBox_Card_DK = choiceBox("ComboBox_Card_DK", numbered(QStringLiteral("COM"), 8) + QStringList{QStringLiteral("USB")}, s.CardPort, reader);
    readerLayout->addRow(QStringLiteral("型号："), ComboBox_Card_XH);
    readerLayout->addRow(QStringLiteral("端口："), ComboBox_Card_DK);
    outer->addWidget(reader);

    auto* rest = new QFormLayout;
    // Nothing lists input methods on this platform, and nothing reads the key: a text of its own.
    ComboBox_srf = choiceBox("ComboBox_srf", {}, QString(), this);
    rest->addRow(QStringLiteral("汉字输入法："), ComboBox_srf);
    DBLookupComboboxEh_JSFS = new QComboBox(this);
    DBLookupComboboxEh_JSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    DBLookupComboboxEh_JSFS->setMaxVisibleItems(12);
    st_jsfsmc = new QLabel(this);
    st_jsfsmc->setObjectName(QStringLiteral("st_jsfsmc"));
    auto* method = new QHBoxLayout;
    method->addWidget(DBLookupComboboxEh_JSFS);
    method->addWidget(st_jsfsmc, 1);
    rest->addRow(QStringLiteral("结算方式："), method);
    ComboBox_YB = choiceBox("ComboBox_YB",
                            {"无", "中软", "东软(重庆)", "东软(兵团)", "东软(赤峰)", "万达", "华倍", "浙大网新", "东软二维码", "易联众", "哈工大",
                             "中国医疗保障信息平台", ""},
                            s.InsuranceVendor, this);
    rest->addRow(QStringLiteral("医保接口类型："), ComboBox_YB);
    outer->addLayout(rest);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = button("BitBtn1", QStringLiteral("保存[&O]"), this);
    BitBtn2 = button("BitBtn2", QStringLiteral("退出[&E]"), this);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    outer->addLayout(buttons);

    // The enabled settlement methods, none first; the logged-in one chosen.
    DBLookupComboboxEh_JSFS->addItem(QString(), QString());
    try {
        SQL_BM_JSFS.Open(QStringLiteral("select * from BM_JSFS where QY_FLAG=:on order by BM"), {{QStringLiteral("on"), QStringLiteral("T")}});
    } catch (const db::DbError& e) {
        // The constructor carries on after the message, so the other settings can still be edited
        // when the table cannot be read.
        MsgBoxWithReason(this, QStringLiteral("打开失败！"), e.message(), kNotice, mb::IconWarning);
    }
    for (int r = 0; r < SQL_BM_JSFS.count(); ++r) {
        const QString bm = SQL_BM_JSFS.value(r, QStringLiteral("BM")).toString();
        // The visible text joins code and name, while the item data holds the bare code.
        // Selecting, looking up and saving all go by the data.
        DBLookupComboboxEh_JSFS->addItem(bm + QStringLiteral("  ") + SQL_BM_JSFS.value(r, QStringLiteral("MC")).toString().trimmed(), bm);
    }
    // findData gives -1 for a code that is not listed, for example one whose method is no longer
    // enabled; max turns that into 0, the blank entry.
    DBLookupComboboxEh_JSFS->setCurrentIndex(std::max(0, DBLookupComboboxEh_JSFS->findData(s.JSFS)));
    // The signal is connected only below, so filling the box does not fire it, and the first name
    // must be shown by hand.
    showMethodName();

    connect(DBLookupComboboxEh_JSFS, &QComboBox::currentIndexChanged, this, [this] { showMethodName(); });
    connect(BitBtn_Test, &QPushButton::clicked, this, [this] { BitBtn_TestClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    // Installed on the application, the filter sees a key before the focused child does, whichever
    // control that is. The destructor takes it off again.
    qApp->installEventFilter(this);
}

TFormSetupPosCS::~TFormSetupPosCS() { qApp->removeEventFilter(this); }

// Finds the name by comparing the chosen code with the open rows. The name starts empty, so a code
// that matches no row clears the label instead of leaving the previous name.
void TFormSetupPosCS::showMethodName()
{
    const QString code = DBLookupComboboxEh_JSFS->currentData().toString();
    QString name;
    for (int r = 0; r < SQL_BM_JSFS.count(); ++r)
        if (SQL_BM_JSFS.value(r, QStringLiteral("BM")).toString() == code)
            name = SQL_BM_JSFS.value(r, QStringLiteral("MC")).toString().trimmed();
    st_jsfsmc->setText(name);
}

void TFormSetupPosCS::BitBtn_TestClick()
{
    // In effect until the window closes, which reloads the saved ones.
    dm_.Settings.QXFS = ComboBox_QX_FS->currentText();
    dm_.Settings.QXSTR = ComboBox_QX_KZF->currentText();
    dm_.Settings.QXBTL = ComboBox_QX_BTL->currentText();
    OpenCashDrawer(dm_, this);
}

void TFormSetupPosCS::BitBtn1Click()
{
    IniFile* ini = dm_.IniDefault.get();
    if (!ini)
        return;
    // One replacement of the file: all the keys are written, or none.
    QList<IniFile::Change> changes;
    const auto put = [&changes](const QString& section, const char* key, const QString& value) {
        changes.append({section, QString::fromLatin1(key), value});
    };
    put(kPublic, "SRF", ComboBox_srf->currentText());
    const QList<QPair<const char*, QComboBox*>> texts = {
        {"QXFS", ComboBox_QX_FS},   {"QXBTL", ComboBox_QX_BTL},     {"QXSTR", ComboBox_QX_KZF},   {"GXType", ComboBox_GX_XH},
        {"GXPort", ComboBox_GX_DK}, {"CardType", ComboBox_Card_XH}, {"CardPort", ComboBox_Card_DK},
    };
    for (const auto& [key, box] : texts)
        put(kPublic, key, box->currentText());
    // Writes the code from the item data, not the visible text with the name in it.
    put(kPublic, "JSFS", DBLookupComboboxEh_JSFS->currentData().toString());
    put(QStringLiteral("YB"), "InterfaceType", ComboBox_YB->currentText());
    const QList<QPair<const char*, QCheckBox*>> switches = {
        {"DH", CheckBox1}, {"QX", CheckBox2}, {"DY", CheckBox3}, {"LJ", CheckBox4}, {"BX", CheckBox5},
    };
    // Written as 1 or 0, to be read back by ReadBool in the constructor.
    for (const auto& [key, box] : switches)
        put(QStringLiteral("POS"), key, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    try {
        ini->Apply(changes);
    } catch (const IniError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), QString::fromUtf8(e.what()), kNotice, mb::IconWarning);
        // After a failure, as after a success, the window stays open with its entries, so saving
        // can be tried again.
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kNotice, mb::Ok);
}

bool TFormSetupPosCS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter gets the key presses of the whole application. Message boxes and the drop-down
    // list of a combo box are windows of their own, so Escape there closes them and not this
    // dialog.
    if (!w || w->window() != this)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        reject();
        // The key is used up here; passed on, it would reach QDialog's own Escape handling as
        // well.
        return true;
    }
    // When EnterToNextControl returns false, the key goes on to the control as usual.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && EnterToNextControl(this, w, key->key(), 0))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Escape, the exit button and the title bar's close all arrive here through reject(). closed_
// makes the reload and the closing of the rows happen once, even if done() is called again. The
// reload comes before QDialog::done, so whoever opened the dialog goes on with the settings as
// stored: saved changes take effect, and values merely tried on the drawer are dropped.
void TFormSetupPosCS::done(int result)
{
    if (!closed_) {
        closed_ = true;
        dm_.LoadSystemSettings();
        SQL_BM_JSFS.Close();
    }
    QDialog::done(result);
}
