/*
 * Builds the tabbed options dialog from two sources: the single row of GG_XTBL (with the GG_TB_XS
 * and GG_KM grids) and the keys of the default ini file, whose controls come from one table. The
 * constructor creates the controls, opens the row sets, fills the choices, and then bindXtbl and
 * showIni load the values and remember what was shown. Saving runs in a fixed order: pending edits
 * are committed, checkEntries validates and seals secrets without writing, the row sets are
 * applied together, and then writeIni writes the file. A failure at one stage stops the later
 * ones. Of the GG_XTBL columns bound to a control, only those whose control changed are put back
 * into the row.
 */
#include "ZT_OptionForm.h"

#include "session/DMForm.h"
#include "session/OperatorPasswords.h"
#include "base/Passwords.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// Stays empty until something assigns it. The constructor enables the test button by its state at
// that moment, so it must be assigned before the window is built. BitBtn1Click tests it again
// before the call.
std::function<void(QWidget*, const QMap<QString, QString>&)> TFormZT_Option::TestCashDrawer;

namespace {

const QString kNotice = QStringLiteral("提示：");

// The values serve as indexes into the tabs and forms lists and as tab positions in PageControl1,
// so their order must match tabNames in the constructor. A new tab needs an entry at the same
// place in both.
enum Tab { tGeneral, tPos, tAccounts, tDecimals, tPaging, tGsp, tSms, tInsurance, tOther };

// Decides the widget built for a key and how its value travels. Choice stores the text itself and
// lets the user type another. Index stores the position as a number. Secret is a masked line edit
// whose value is sealed before it is written.
enum class Control { Edit, Choice, Index, Check, Spin, Secret };

// One row of the table behind the ini controls. Building, loading, checking and saving all walk
// the same rows, so a key added there takes part in each stage without further code, as long as
// its kind suits its control.
struct KeyUi {
    OptionKey key;
    Tab tab;
    QString label;
    Control control;
    QStringList choices;  // Choice: offered texts; Index: the texts of the values 0, 1, …
};

// Both ends are included: ports("COM", 1, 3) gives COM1, COM2, COM3. A start above the end gives
// an empty list.
QStringList ports(const char* prefix, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::fromLatin1(prefix) + QString::number(i);
    return out;
}

// The loader's default where it reads the key, else the window's own.
QVariant defaultOf(const char* section, const char* key, const QVariant& own)
{
    // Taking the default from the loader's list first keeps a missing key showing here the same
    // value that the loader would use for it.
    for (const IniSetting& s : DefaultIniSettings())
        if (s.section == QLatin1String(section) && s.key == QLatin1String(key))
            return s.defaultValue;
    return own;
}

// Built once, on the first call, and handed out by reference afterwards, so pointers to its rows
// stay valid. Row order is also the order of the controls on each tab.
const QList<KeyUi>& keyTable()
{
    static const QList<KeyUi> table = [] {
        QList<KeyUi> t;
        auto add = [&](const char* section, const char* key, IniSetting::Kind kind, const QVariant& own, Tab tab,
                       const char* label, Control control, const QStringList& choices = {}) {
            // The last member marks the key as secret and is derived from the control, so the two
            // cannot disagree.
            OptionKey k{QString::fromLatin1(section), QString::fromLatin1(key), kind, defaultOf(section, key, own),
                        control == Control::Secret};
            t.append({k, tab, QString::fromUtf8(label), control, choices});
        };
        using K = IniSetting;
        // Serves as the window's own default for most text keys: a null string, which shows as an
        // empty field.
        const QString none;
        // Public
        add("Public", "AppId", K::Text, none, tGeneral, "账号：", Control::Edit);
        add("Public", "AppKey", K::Text, none, tGeneral, "密钥：", Control::Secret);
        add("Public", "EnterpriseId", K::Text, none, tGeneral, "网店平台企业ID：", Control::Edit);
        add("Public", "Alihealth_EntId", K::Text, none, tGeneral, "码上放心企业ID：", Control::Edit);
        add("Public", "CodeBarStorage", K::Text, QStringLiteral("DB_Codebar.db"), tGeneral, "药品条码库文件：",
            Control::Edit);
        add("Public", "SRF", K::Text, none, tGeneral, "汉字输入法：", Control::Edit);
        add("Public", "JSFS", K::Text, none, tGeneral, "结算方式：", Control::Choice);
        add("Public", "QXFS", K::Text, none, tPos, "弹出方式(端口)：", Control::Choice,
            QStringList{"LPT1", "LPT2", "LPT3"} + ports("COM", 1, 6) + ports("USB", 1, 3) +
                QStringList{QStringLiteral("指令"), QStringLiteral("驱动")});
        add("Public", "QXBTL", K::Text, none, tPos, "波特率：", Control::Choice, {"1800", "4800", "9600", "19200"});
        add("Public", "QXSTR", K::Text, none, tPos, "控 制 符(指令)：", Control::Choice,
            {"01:chr(27)+'p'+chr(7)", "02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)", "03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)",
             "04:Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)", "05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)",
             "06:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)", "07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"});
        add("Public", "GXType", K::Text, none, tPos, "型号：", Control::Choice,
            {"HK-VC110", "VT-LED8CV", "DIY PD-LED8", "LANPOS IC-851"});
        add("Public", "GXPort", K::Text, none, tPos, "端口：", Control::Choice, ports("COM", 1, 8));
        add("Public", "CardType", K::Text, none, tPos, "型号：", Control::Choice,
            {"HCE300", "YLE300", "YLE4442", "JBC2900", "DKQ-116D", "DKQ-A16D", "URF-R330", "SURE_7AS"});
        add("Public", "CardPort", K::Text, none, tPos, "端口：", Control::Choice, ports("COM", 1, 8) + QStringList{"USB"});
        // An Index entry stores 0 for the first text, 1 for the second, and so on. Reordering the
        // texts or inserting one in the middle would change the meaning of values already stored.
        // Choice entries store the text, so rewording one of those changes what is saved.
        add("Public", "TC", K::Integer, 0, tGeneral, "员工提成计算方法：", Control::Index,
            {QStringLiteral("根据员工资料中设置的提成比率计算"), QStringLiteral("根据药品资料中设置的提成比率计算")});
        add("Public", "FS", K::Integer, 0, tGeneral, "药品图例(片)存放方式：", Control::Index,
            {QStringLiteral("数据库(二进制形式)"), QStringLiteral("硬  盘(文件形式)")});
        add("Public", "JD", K::Integer, 0, tGeneral, "销售额精度：", Control::Index,
            {QStringLiteral("元"), QStringLiteral("角"), QStringLiteral("分")});
        add("Public", "PH_Auto", K::Boolean, false, tGeneral, "自动弹出生产批号选择窗口", Control::Check);
        add("Public", "RKPH_Auto", K::Boolean, false, tGeneral, "使用入库批号功能", Control::Check);
        add("Public", "Msfx_Auto", K::Boolean, false, tGeneral, "允许销售时在[码上放心]平台查找生产批号信息", Control::Check);
        // POS
        add("POS", "DH", K::Boolean, true, tPos, "自动新增单号", Control::Check);
        add("POS", "QX", K::Boolean, false, tPos, "自动弹出钱箱", Control::Check);
        add("POS", "DY", K::Boolean, false, tPos, "自动打印小票", Control::Check);
        add("POS", "LJ", K::Boolean, false, tPos, "相同药品自动累加", Control::Check);
        add("POS", "BX", K::Boolean, false, tPos, "营业员必选", Control::Check);
        // GSP: the day fields are read as the start-up reminders read them (day 1)
        add("GSP", "GenerateDHD", K::Boolean, false, tGsp, "采购订货单", Control::Check);
        add("GSP", "GenerateSHD", K::Boolean, false, tGsp, "采购收货单", Control::Check);
        add("GSP", "GenerateYSD", K::Boolean, false, tGsp, "采购验收单", Control::Check);
        add("GSP", "GenerateDHD_Days", K::Integer, 0, tGsp, "生成采购订货单的日期提前", Control::Spin);
        add("GSP", "GenerateCFD_QT", K::Boolean, false, tGsp, "前台零售自动生成处方单", Control::Check);
        add("GSP", "GenerateCFD_HT", K::Boolean, false, tGsp, "后台零售自动生成处方单", Control::Check);
        add("GSP", "ExecuteRepairPlan", K::Boolean, false, tGsp, "每月", Control::Check);
        // The day fields are integers held in a line edit, not a spin box. The raw text is
        // therefore shown as stored and goes through the check in checkEntries, where a spin box
        // would have silently turned unreadable text into a number.
        add("GSP", "RepairPlan_Alert_Days", K::Integer, 1, tGsp, "养护计划制作日期", Control::Edit);
        add("GSP", "ExecuteRepair", K::Boolean, false, tGsp, "每月", Control::Check);
        add("GSP", "Repair_Alert_Days", K::Integer, 1, tGsp, "养护计划执行日期", Control::Edit);
        add("GSP", "RepairCommon", K::Boolean, false, tGsp, "每天提醒距上次养护日期>=30天的常规药品", Control::Check);
        add("GSP", "RepairImportant", K::Boolean, false, tGsp, "每天提醒距上次养护日期>=15天的重点养护药品", Control::Check);
        add("GSP", "ExecuteCheckPlan", K::Boolean, false, tGsp, "每月", Control::Check);
        add("GSP", "CheckPlan_Alert_Days", K::Integer, 1, tGsp, "陈列药品检查计划制作日期", Control::Edit);
        add("GSP", "ExecuteCheck", K::Boolean, false, tGsp, "每月", Control::Check);
        add("GSP", "Check_Alert_Days", K::Integer, 1, tGsp, "陈列药品检查计划执行日期", Control::Edit);
        // YB
        add("YB", "InterfaceType", K::Text, none, tInsurance, "接口类型：", Control::Choice,
            {QStringLiteral("无"), QStringLiteral("银海"), QStringLiteral("中软"), QStringLiteral("东软(重庆)"),
             QStringLiteral("东软(兵团)"), QStringLiteral("东软(赤峰)"), QStringLiteral("万达"), QStringLiteral("华倍"),
             QStringLiteral("浙大网新"), QStringLiteral("易联众"), QStringLiteral("哈工大"), QStringLiteral("二维码"),
             QStringLiteral("中国医疗保障信息平台")});
        add("YB", "UserId", K::Text, none, tInsurance, "机构编码：", Control::Edit);
        add("YB", "UserName", K::Text, none, tInsurance, "机构名称：", Control::Edit);
        add("YB", "UserType", K::Integer, 0, tInsurance, "机构类型：", Control::Index,
            {QStringLiteral("药店"), QStringLiteral("诊所")});
        add("YB", "UserLevel", K::Text, none, tInsurance, "机构等级：", Control::Edit);
        add("YB", "TradeType", K::Text, none, tInsurance, "业务类型：", Control::Edit);
        add("YB", "CenterCode", K::Text, none, tInsurance, "行政区划：", Control::Edit);
        add("YB", "District", K::Text, none, tInsurance, "所在地区：", Control::Edit);
        add("YB", "DiseaseCode", K::Text, none, tInsurance, "疾病编码：", Control::Edit);
        add("YB", "DiseaseName", K::Text, none, tInsurance, "疾病名称：", Control::Edit);
        add("YB", "YSBM", K::Text, none, tInsurance, "药师编码：", Control::Edit);
        add("YB", "YSMC", K::Text, none, tInsurance, "药师名称：", Control::Edit);
        add("YB", "PreId", K::Text, none, tInsurance, "默认处方单号：", Control::Edit);
        add("YB", "AppId", K::Text, none, tInsurance, "应用账号(AppId或AK)：", Control::Edit);
        add("YB", "Secret", K::Text, none, tInsurance, "应用秘钥(AppSecret或SK)：", Control::Secret);
        add("YB", "ServiceAddress", K::Text, none, tInsurance, "医保服务地址：", Control::Edit);
        add("YB", "ServiceKey", K::Text, none, tInsurance, "医保服务密钥：", Control::Secret);
        add("YB", "ECCodeAddress", K::Text, none, tInsurance, "电子凭证服务地址：", Control::Edit);
        add("YB", "CardAddress", K::Text, none, tInsurance, "读卡初始化地址：", Control::Edit);
        add("YB", "WriteLog", K::Boolean, true, tInsurance, "记录调试日志", Control::Check);
        add("YB", "RxPlatform", K::Text, none, tInsurance, "开方平台：", Control::Edit);
        // SMS
        add("SMS", "msgCodeId", K::Text, none, tSms, "微信账号(WID)：", Control::Edit);
        add("SMS", "msgFirst", K::Text, none, tSms, "模版消息抬头：", Control::Edit);
        add("SMS", "msgRemark", K::Text, none, tSms, "模版消息备注：", Control::Edit);
        add("SMS", "msgCz", K::Boolean, false, tSms, "充值完成后发送通知消息", Control::Check);
        add("SMS", "msgXf", K::Boolean, false, tSms, "消费完成后发送通知消息", Control::Check);
        return t;
    }();
    return table;
}

// The common lookup key for the control map, the box titles and the maps of secrets. The section
// has to be part of it, because AppId occurs under both Public and YB.
QString keyName(const QString& section, const QString& key) { return section + u'/' + key; }

// The box a key stands in, by what it configures (empty: on the tab itself).
QString boxOf(const OptionKey& k)
{
    static const QMap<QString, QString> boxes{
        {"Public/AppId", QStringLiteral("应用账户")},           {"Public/AppKey", QStringLiteral("应用账户")},
        {"Public/GXType", QStringLiteral("顾显配置")},          {"Public/GXPort", QStringLiteral("顾显配置")},
        {"Public/CardType", QStringLiteral("磁卡.IC卡读写器配置")}, {"Public/CardPort", QStringLiteral("磁卡.IC卡读写器配置")},
        {"POS/DH", QStringLiteral("个性配置")}, {"POS/QX", QStringLiteral("个性配置")}, {"POS/DY", QStringLiteral("个性配置")},
        {"POS/LJ", QStringLiteral("个性配置")}, {"POS/BX", QStringLiteral("个性配置")}};
    // A key without an entry gives an empty string. "Public/AppId" lands in a group box, while
    // "YB/AppId" stays directly on its tab.
    return boxes.value(keyName(k.section, k.key));
}

// The GSP day fields, checked in this order before anything is saved.
const char* const kDayFields[] = {"RepairPlan_Alert_Days", "Repair_Alert_Days", "CheckPlan_Alert_Days",
                                  "Check_Alert_Days"};

// Delphi's colour names, as GG_XTBL stores them.
const QList<QPair<QString, QColor>>& colourNames()
{
    static const QList<QPair<QString, QColor>> names{
        {"clBlack", QColor(0, 0, 0)},       {"clMaroon", QColor(128, 0, 0)},   {"clGreen", QColor(0, 128, 0)},
        {"clOlive", QColor(128, 128, 0)},   {"clNavy", QColor(0, 0, 128)},     {"clPurple", QColor(128, 0, 128)},
        {"clTeal", QColor(0, 128, 128)},    {"clGray", QColor(128, 128, 128)}, {"clSilver", QColor(192, 192, 192)},
        {"clRed", QColor(255, 0, 0)},       {"clLime", QColor(0, 255, 0)},     {"clYellow", QColor(255, 255, 0)},
        {"clBlue", QColor(0, 0, 255)},      {"clFuchsia", QColor(255, 0, 255)}, {"clAqua", QColor(0, 255, 255)},
        {"clWhite", QColor(255, 255, 255)}};
    return names;
}

// Puts a number inside the sentence that says what it is, where its row stood: the head (a
// check box switching what the number is for, or a text), the number, the rest of the sentence.
void numberInSentence(QFormLayout* form, QWidget* number, QCheckBox* head, const QString& headText, const QString& tail)
{
    // Takes a widget's row out of the form and returns its index. takeRow leaves the widgets
    // alive, so the number can be placed again, whereas the layout items and the old label are no
    // longer owned by the form and must be deleted here.
    const auto drop = [form](QWidget* w, bool withLabel) {
        int row = -1;
        QFormLayout::ItemRole role{};
        form->getWidgetPosition(w, &row, &role);
        const QFormLayout::TakeRowResult taken = form->takeRow(row);
        if (taken.labelItem && withLabel)
            delete taken.labelItem->widget();
        delete taken.labelItem;
        delete taken.fieldItem;
        return row;
    };
    // The number goes first and the head second. The index kept is then the head's position in the
    // form as it stands after the first removal, which is where the combined line belongs. With a
    // day field in row 6 and its check box in row 5, the line goes back in at row 5.
    int row = drop(number, true);
    auto* line = new QHBoxLayout;
    if (head) {
        row = drop(head, false);
        line->addWidget(head);
    }
    // Only line edits are narrowed, to about five digits. Spin boxes passed through here keep
    // their own width.
    if (qobject_cast<QLineEdit*>(number))
        number->setMaximumWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);  // a day
    line->addWidget(number);
    line->addWidget(new QLabel(tail, number->parentWidget()));
    line->addStretch();
    // With a check box as head, its own caption opens the sentence and headText is not used.
    // Otherwise headText becomes the row's label again, since the old one was deleted.
    if (head)
        form->insertRow(row, line);
    else
        form->insertRow(row, headText, line);
}

// Looks at the first character only. "T", "true", "Yes" and "1" are on; "F", "0", null and an
// empty string are off.
bool flagOn(const QVariant& v)
{
    const QString s = v.toString();
    return !s.isEmpty() && QStringLiteral("TtYy1").contains(s.front());
}

// A stored value that is not among the choices is appended and selected, so opening and saving the
// window does not lose it. An Index key holding 7 where only 0 and 1 are offered shows an extra
// entry "7". An empty value that is not offered leaves nothing selected.
void selectData(QComboBox* box, const QVariant& data, const QString& textIfMissing)
{
    int i = box->findData(data);
    if (i < 0 && !data.toString().isEmpty()) {
        box->addItem(textIfMissing, data);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

}  // namespace

// The ini keys of the table without their interface details, copied once on the first call and
// kept for the life of the program.
const QList<OptionKey>& OptionIniKeys()
{
    static const QList<OptionKey> keys = [] {
        QList<OptionKey> out;
        for (const KeyUi& k : keyTable())
            out << k.key;
        return out;
    }();
    return keys;
}

namespace Options {

// Empty or blank text is accepted and gives an invalid variant, which stands for null in the grid.
// " 3 " gives 3. "x" and "2.5" are refused as not whole numbers, and "5" as out of range. The
// message quotes the text as typed, before trimming.
Decimals CheckDecimals(const QString& text)
{
    const QString label = QStringLiteral("保留小数位位数");
    if (text.trimmed().isEmpty())
        return {true, QVariant(), {}};
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        return {false, {}, QStringLiteral("[%1]的值[%2]不是合法的整数！").arg(label, text)};
    if (n < -1 || n > 4)
        return {false, {}, QStringLiteral("[%1]的值[%2]超出允许范围[0 - 4]！").arg(label, text)};
    return {true, n, {}};
}

}  // namespace Options

// A GG_XTBL column shown in a control, with the value the control showed at opening: only what
// the user changed is written back.
struct TFormZT_Option::Bound {
    QString column;
    QWidget* control;
    // Read back from the control after loading, not taken from the database, and compared with the
    // control's value at saving. It is renewed after each successful save of the row sets.
    QVariant shown;
    // Tells btSaveClick how to convert a changed value. Flag becomes "T" or "F", and Number
    // becomes a double, or null when the text is blank. The other kinds are stored just as
    // controlValue returns them.
    enum Kind { Text, Number, Integer, Flag, Code } kind;
};

// FormDM must exist before this runs, because dm_ is bound to it at once. The order inside
// matters: controls first, then the row sets, then the lookup choices, then the stored values, and
// the signal connections mostly last, so that filling the window does not set off the handlers of
// user changes.
TFormZT_Option::TFormZT_Option(QWidget* parent) : QDialog(parent), dm_(*FormDM)
{
    setObjectName(QStringLiteral("FormZT_Option"));
    setWindowTitle(QStringLiteral("账套选项"));
    db::Connection& c = dm_.MainConnection;
    xtbl_ = std::make_unique<RowSet>(c);
    xs_ = std::make_unique<RowSet>(c);
    km_ = std::make_unique<RowSet>(c);
    jsfs_ = std::make_unique<RowSet>(c);
    gzfs_ = std::make_unique<RowSet>(c);
    depts_ = std::make_unique<RowSet>(c);

    auto* top = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    top->addWidget(PageControl1);
    // Same order as the Tab enumeration, which indexes the lists built from these names.
    const char* const tabNames[] = {"常规", "前台", "会计科目", "小数位", "分页", "GSP", "微信模版消息", "医保", "其它"};
    QList<QWidget*> tabs;
    QList<QFormLayout*> forms;
    for (const char* name : tabNames) {
        auto* tab = new QWidget;
        auto* box = new QVBoxLayout(tab);
        auto* form = new QFormLayout;
        box->addLayout(form);
        tabs << tab;
        forms << form;
        PageControl1->addTab(tab, QString::fromUtf8(name));
    }
    TabKM = tabs[tAccounts];
    TabGSP = tabs[tGsp];

    // GG_XTBL on the first tabs
    auto edit = [&](Tab tab, const char* column, const char* label, int width) {
        auto* e = new QLineEdit(tabs[tab]);
        e->setObjectName(QStringLiteral("DBEdit_") + QLatin1String(column));
        if (width > 0)
            e->setMaxLength(width);
        forms[tab]->addRow(QString::fromUtf8(label), e);
        // The helpers register each control under its column name. bindXtbl walks this map, so
        // registering is enough to have a column loaded, compared and saved.
        xtblControls_.insert(QString::fromLatin1(column), e);
        return e;
    };
    auto number = [&](Tab tab, const char* column, const char* label) {
        auto* e = new QDoubleSpinBox(tabs[tab]);
        e->setObjectName(QStringLiteral("DBEdit_") + QLatin1String(column));
        e->setDecimals(2);
        // The field shows two decimals, so a stored 1.234 appears as 1.23. The comparison value is
        // read from the field as well, so an untouched 1.234 is not overwritten by its rounded
        // form.
        e->setRange(-9999999999.99, 9999999999.99);
        forms[tab]->addRow(QString::fromUtf8(label), e);
        xtblControls_.insert(QString::fromLatin1(column), e);
        return e;
    };
    auto integer = [&](Tab tab, const char* column, const char* label) {
        auto* e = new QSpinBox(tabs[tab]);
        e->setObjectName(QStringLiteral("DBEdit_") + QLatin1String(column));
        // A null shows as 0 and a number above the range is displayed as 99999. Neither display is
        // written back unless the user changes the field.
        e->setRange(0, 99999);
        forms[tab]->addRow(QString::fromUtf8(label), e);
        xtblControls_.insert(QString::fromLatin1(column), e);
        return e;
    };
    auto combo = [&](Tab tab, const char* column, const char* label, bool editable) {
        auto* e = new QComboBox(tabs[tab]);
        e->setObjectName(QStringLiteral("DBCombo_") + QLatin1String(column));
        e->setEditable(editable);
        forms[tab]->addRow(QString::fromUtf8(label), e);
        xtblControls_.insert(QString::fromLatin1(column), e);
        return e;
    };
    auto flag = [&](Tab tab, const char* column, const char* label) {
        auto* e = new QCheckBox(QString::fromUtf8(label), tabs[tab]);
        e->setObjectName(QStringLiteral("DBCheckBox_") + QLatin1String(column));
        forms[tab]->addRow(e);
        xtblControls_.insert(QString::fromLatin1(column), e);
        return e;
    };
    edit(tGeneral, "DWMC", "全称：", 60);
    edit(tGeneral, "DWJC", "简称：", 30);
    edit(tGeneral, "DZ", "地址：", 60);
    edit(tGeneral, "DH", "电话：", 20);
    QComboBox* centre = combo(tGeneral, "PSZXBM", "配送中心：", false);
    // Builds a code field, a pick button and a name label in one row. The button and the label go
    // back through the reference parameters, so the window's members are set here. Only the code
    // field is registered as a column, since the name is looked up and not stored by this control.
    auto partnerRow = [&](const char* column, const char* label, QPushButton*& button, QLabel*& name) {
        auto* row = new QHBoxLayout;
        auto* e = new QLineEdit(tabs[tGeneral]);
        e->setObjectName(QStringLiteral("DBEdit_") + QLatin1String(column));
        e->setMaxLength(15);
        button = new QPushButton(QStringLiteral("..."), tabs[tGeneral]);
        name = new QLabel(tabs[tGeneral]);
        row->addWidget(e);
        row->addWidget(button);
        row->addWidget(name, 1);
        forms[tGeneral]->addRow(QString::fromUtf8(label), row);
        xtblControls_.insert(QString::fromLatin1(column), e);
        return e;
    };
    QLineEdit* ghs = partnerRow("DEFAULT_GHS", "默认供货商：", btGHS, LabelGHS);
    QLineEdit* kh = partnerRow("DEFAULT_KH", "默认客户：", btKH, LabelKH);
    number(tGeneral, "profit_rate", "每单最低利润率(%)：");
    // Editable, with an empty first entry, so a rate outside the list can be typed and the rate
    // can also be left blank, which is saved as null.
    QComboBox* rt = combo(tGeneral, "RT", "税率(%)：", true);
    rt->addItems({QString(), QStringLiteral("4"), QStringLiteral("17")});
    number(tGeneral, "JF", "会员每累计消费：");
    number(tGeneral, "DX", "会员每消耗积分：");
    QComboBox* jj = combo(tOther, "JJ_GZFS", "进价跟踪方式：", false);
    QComboBox* sj = combo(tOther, "SJ_GZFS", "售价跟踪方式：", false);
    QComboBox* pdd = combo(tOther, "DJ_PDD", "盘点单价取值于：", false);
    // The text is given as item data too. The box is not editable, so controlValue returns the
    // data, and an item without any would be saved as empty.
    for (const char* p : {"成本价", "批发价", "零售价", "会员价", "售价一", "售价二", "售价三", "售价四", "售价五"})
        pdd->addItem(QString::fromUtf8(p), QString::fromUtf8(p));
    integer(tOther, "Limit_JXQX", "距离有效期小于");
    flag(tOther, "GspCheck", "严格按照GSP标准流程操作");
    flag(tOther, "JG_NEED", "在业务单据中电子监管码必输");
    flag(tOther, "QR_DBD", "调拨单需走收货和验收流程");
    flag(tOther, "FH_NEED", "调拨单需走扫码复核流程");
    flag(tOther, "CF_NEED", "必须凭处方销售处方药");
    flag(tOther, "ALLOW_FKC", "允许负库存");
    flag(tOther, "TS_AUTO", "低于成本均价销售时提示");
    flag(tOther, "LIMIT_GHS", "通过供货商限制采购订货时商品的选择");
    flag(tOther, "JG_AUTO", "入库时根据进价跟踪方式自动生成售价");
    flag(tOther, "Limit_GW", "根据员工岗位限制其在业务单据中是否显示");
    flag(tOther, "Limit_YG", "根据员工部门限制其在业务单据中是否显示");
    flag(tOther, "Limit_XSD", "前台退货时必须参考销售出库单");
    flag(tPaging, "ForcePage", "强制分页");
    const char* const pageLabels[] = {"药品资料输入窗口：", "药品资料选择窗口：", "往来单位输入窗口：", "往来单位选择窗口：",
                                      "会员管理窗口：",     "会员卡清单窗口：",   "短信群发窗口："};
    // Runs over the columns PageSize1 to PageSize7, paired by position with pageLabels. The byte
    // array must live through the call, because integer receives a bare pointer into it.
    for (int i = 0; i < 7; ++i) {
        const QByteArray column = "PageSize" + QByteArray::number(i + 1);
        integer(tPaging, column.constData(), pageLabels[i]);
    }

    // Default.ini keys
    QMap<QString, QFormLayout*> boxes;
    for (const KeyUi& k : keyTable()) {
        QWidget* tab = tabs[k.tab];
        QFormLayout* form = forms[k.tab];
        // Keys sharing a box title share one group box. The first of them creates it at its own
        // place in the form, and later ones find the layout through the map. The reference into
        // the map lets the new layout be stored by plain assignment.
        if (const QString title = boxOf(k.key); !title.isEmpty()) {
            QFormLayout*& inner = boxes[title];
            if (!inner) {
                auto* box = new QGroupBox(title, tab);
                inner = new QFormLayout(box);
                form->addRow(box);
            }
            tab = inner->parentWidget();
            form = inner;
        }
        buildIniControl(k.key, tab, form);
    }
    // Each entry names the check box, its day field and the rest of the sentence. The separate
    // rows built from the table are merged, so this loop has to run after every ini control
    // exists.
    const char* const reminders[][3] = {
        {"ExecuteRepairPlan", "RepairPlan_Alert_Days", "号提醒制作养护计划"},
        {"ExecuteRepair", "Repair_Alert_Days", "号提醒进行药品养护(执行养护计划)"},
        {"ExecuteCheckPlan", "CheckPlan_Alert_Days", "号提醒制作陈列药品检查计划"},
        {"ExecuteCheck", "Check_Alert_Days", "号提醒进行陈列药品检查(执行陈列药品检查计划)"}};
    const QString gsp = QStringLiteral("GSP");
    for (const auto& r : reminders)
        numberInSentence(forms[tGsp], iniControl(gsp, QString::fromLatin1(r[1])),
                         qobject_cast<QCheckBox*>(iniControl(gsp, QString::fromLatin1(r[0]))), {}, QString::fromUtf8(r[2]));
    numberInSentence(forms[tGsp], iniControl(gsp, QStringLiteral("GenerateDHD_Days")), nullptr,
                     QStringLiteral("生成采购订货单的日期提前"), QStringLiteral("天"));
    numberInSentence(forms[tGeneral], xtblControl(QStringLiteral("JF")), nullptr, QStringLiteral("会员每累计消费："),
                     QStringLiteral("元,积1分"));
    numberInSentence(forms[tGeneral], xtblControl(QStringLiteral("DX")), nullptr, QStringLiteral("会员每消耗积分："),
                     QStringLiteral("分,兑现金1元"));
    numberInSentence(forms[tOther], xtblControl(QStringLiteral("Limit_JXQX")), nullptr, QStringLiteral("距离有效期小于"),
                     QStringLiteral("个月的药品不能调拨出库"));
    LabelJSFS = new QLabel(tabs[tGeneral]);
    forms[tGeneral]->addRow(QString(), LabelJSFS);
    auto* browse = new QPushButton(QStringLiteral("选择条码库文件..."), tabs[tGeneral]);
    forms[tGeneral]->addRow(QString(), browse);

    // Advertising of the customer display, drawn as it will show
    MemoAdv = new QPlainTextEdit(tabs[tPos]);
    MemoAdv->setObjectName(QStringLiteral("DBMemo_Adv_Word"));
    forms[tPos]->addRow(QStringLiteral("广告语："), MemoAdv);
    xtblControls_.insert(QStringLiteral("Adv_Word"), MemoAdv);
    ComboBox_FontName = new QFontComboBox(tabs[tPos]);
    ComboBox_FontName->setObjectName(QStringLiteral("ComboBox_FontName"));
    ComboBox_FontName->setEditable(true);
    forms[tPos]->addRow(QStringLiteral("字体："), ComboBox_FontName);
    xtblControls_.insert(QStringLiteral("Adv_FontName"), ComboBox_FontName);
    DBEdit_FontSize = new QSpinBox(tabs[tPos]);
    DBEdit_FontSize->setObjectName(QStringLiteral("DBEdit_Adv_FontSize"));
    DBEdit_FontSize->setRange(0, 200);
    forms[tPos]->addRow(QStringLiteral("字号："), DBEdit_FontSize);
    xtblControls_.insert(QStringLiteral("Adv_FontSize"), DBEdit_FontSize);
    ColorBox_FontColor = new QComboBox(tabs[tPos]);
    ColorBox_FontColor->setObjectName(QStringLiteral("ColorBox_FontColor"));
    for (const auto& [name, colour] : colourNames())
        ColorBox_FontColor->addItem(name, name);
    forms[tPos]->addRow(QStringLiteral("颜色："), ColorBox_FontColor);
    xtblControls_.insert(QStringLiteral("Adv_FontColor"), ColorBox_FontColor);
    BitBtn1 = new QPushButton(QStringLiteral("测试钱箱"), tabs[tPos]);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // The button is live only when a test function has been supplied.
    BitBtn1->setEnabled(bool(TestCashDrawer));
    forms[tPos]->addRow(QString(), BitBtn1);

    BtnGetUserDetail = new QPushButton(QStringLiteral("查询机构详情"), tabs[tInsurance]);
    BtnGetUserDetail->setObjectName(QStringLiteral("BtnGetUserDetail"));
    // Needs both an insurance module and one that offers the query. BtnGetUserDetailClick repeats
    // the test before using the module.
    BtnGetUserDetail->setEnabled(dm_.Insurance() && dm_.Insurance()->OffersInstitutionQuery());
    forms[tInsurance]->addRow(QString(), BtnGetUserDetail);

    // The two grids: only the decimal places and the roles' accounts change, no row comes or goes.
    auto grid = [&](Tab tab, RowSet& rows, RowSetModel*& model, const char* name) {
        model = new RowSetModel(rows, this);
        auto* g = new DataGrid(tabs[tab]);
        g->setObjectName(QString::fromLatin1(name));
        tabs[tab]->layout()->addWidget(g);
        return g;
    };

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    top->addLayout(buttons);

    // Opening
    // The lookup lists only fill choices: a set that lacks one still has its options edited.
    const QList<std::function<void()>> lookups{
        [this] { jsfs_->Open(QStringLiteral("select * from BM_JSFS where QY_FLAG=:qy order by BM"), {{"qy", QStringLiteral("T")}}); },
        [this] { gzfs_->Open(QStringLiteral("select * from GG_JGGZFS")); },
        [this] { LoadDepartmentLookup(dm_, *depts_, false, false, QString()); }};
    for (const auto& open : lookups) {
        // Each list has its own try block, so a failure in one does not keep the next from being
        // loaded. A value without a matching entry is still shown, because selectData adds it.
        try {
            open();
        } catch (const db::DbError&) {
        }
    }
    try {
        // The sets opened here name their table, and they are the three that btSaveClick hands
        // over to be updated. They share one try block, so the first failure skips the rest and is
        // reported once.
        xs_->Open(QStringLiteral("select * from GG_TB_XS order by XH"), {}, db::Name("GG_TB_XS"));
        km_->Open(QStringLiteral("select * from GG_KM order by ID"), {}, db::Name("GG_KM"));
        xtbl_->Open(OperatorPasswords::SelectReadable(dm_.MainConnection, QStringLiteral("GG_XTBL")), {}, db::Name("GG_XTBL"));
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("打开账套选项失败！"), e.message(), kNotice, mb::IconWarning);
    }
    // The grids are made after the sets have been opened, because the column settings below need
    // the fields of the queries.
    DBGridEh1 = grid(tDecimals, *xs_, xsModel_, "DBGridEh1");
    DBGridEh1->setModel(xsModel_);
    DBGridEh2 = grid(tAccounts, *km_, kmModel_, "DBGridEh2");
    DBGridEh2->setModel(kmModel_);
    auto* pickAccount = new QPushButton(QStringLiteral("选择科目..."), TabKM);
    pickAccount->setObjectName(QStringLiteral("btKMBM"));
    TabKM->layout()->addWidget(pickAccount);
    const QMap<QString, QString> titles{{"XM", QStringLiteral("项目")},
                                        {"XSW", QStringLiteral("保留小数位位数")},
                                        {"KMMC", QStringLiteral("科目名称")},
                                        {"KMBM", QStringLiteral("科目编码")}};
    for (DataGrid* g : {DBGridEh1, DBGridEh2})
        for (GridColumn& col : g->columns()) {
            const QString f = col.field.toUpper();
            // Columns without a title in the map are hidden, so further fields of the tables stay
            // in the row sets but out of sight. Field names are compared in upper case.
            col.visible = titles.contains(f);
            // Only the decimal places may be typed. The account code changes through the picker
            // instead.
            col.readOnly = f != QLatin1String("XSW");
            col.title = titles.value(f, col.title);
            col.width = 200;
        }
    DBGridEh1->applyColumns();
    DBGridEh2->applyColumns();
    const int xswColumn = xs_->columnIndex(QStringLiteral("XSW"));
    // Runs before the model stores a typed value, and false keeps the model from storing it. For
    // "3" the number is put into the row set and true is returned. For "9" the message appears and
    // the old value stays.
    xsModel_->beforeEdit = [this, xswColumn](int row, int column, const QVariant& value) {
        if (column != xswColumn)
            return false;
        const Options::Decimals d = Options::CheckDecimals(value.toString());
        if (!d.ok) {
            MsgBox(this, d.message, QStringLiteral("提示"), mb::Ok);
            return false;
        }
        xs_->setValue(row, column, d.value);
        return d.value.isValid();  // null is stored above, and the model leaves it so
    };
    // Refuses typing in the accounts grid altogether. DBGridEh2Columns1EditButtonClick writes to
    // the row set directly, so this does not affect it.
    kmModel_->beforeEdit = [](int, int, const QVariant&) { return false; };

    // Lookup lists
    for (int i = 0; i < gzfs_->count(); ++i)
        for (QComboBox* b : {jj, sj})
            b->addItem(gzfs_->value(i, QStringLiteral("SM")).toString(), gzfs_->value(i, QStringLiteral("ZD")).toString());
    // The empty entry lets the user choose no distribution centre, and gives an empty stored value
    // something to match.
    centre->addItem(QString(), QString());
    for (int i = 0; i < depts_->count(); ++i)
        centre->addItem(depts_->value(i, QStringLiteral("MC")).toString(), depts_->value(i, QStringLiteral("BM")).toString());
    auto* jsfs = qobject_cast<QComboBox*>(iniControl(QStringLiteral("Public"), QStringLiteral("JSFS")));
    // The table builds this key as an editable choice. It is switched here so that controlValue
    // returns the item's code and not the visible "code  name" text. This has to happen before
    // showIni, which treats editable and fixed boxes differently.
    jsfs->setEditable(false);
    jsfs->addItem(QString(), QString());
    for (int i = 0; i < jsfs_->count(); ++i) {
        const QString code = jsfs_->value(i, QStringLiteral("BM")).toString();
        jsfs->addItem(code + QStringLiteral("  ") + jsfs_->value(i, QStringLiteral("MC")).toString(), code);
    }

    // The choices must be complete by now. selectData would otherwise take a valid code for a
    // missing one and add it a second time, showing the bare code instead of its name.
    bindXtbl();
    showIni();
    redrawAdvert();

    connect(btSave, &QPushButton::clicked, this, &TFormZT_Option::btSaveClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btGHS, &QPushButton::clicked, this, &TFormZT_Option::btGHSClick);
    connect(btKH, &QPushButton::clicked, this, &TFormZT_Option::btKHClick);
    // editingFinished comes on Enter and on loss of focus, so it can fire when nothing was typed.
    // partnerTyped returns early in that case.
    connect(ghs, &QLineEdit::editingFinished, this, [this] { partnerTyped(true); });
    connect(kh, &QLineEdit::editingFinished, this, [this] { partnerTyped(false); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFormZT_Option::BitBtn1Click);
    connect(BtnGetUserDetail, &QPushButton::clicked, this, &TFormZT_Option::BtnGetUserDetailClick);
    connect(pickAccount, &QPushButton::clicked, this, &TFormZT_Option::DBGridEh2Columns1EditButtonClick);
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, &TFormZT_Option::DBGridEh2Columns1EditButtonClick);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择条码库文件"),
                                                          dm_.ProgramFolder + QStringLiteral("/data"),
                                                          QStringLiteral("SQLite files (*.db)"));
        // A cancelled file dialog returns an empty name and leaves the field alone. The chosen
        // path only fills the field; it reaches the ini file when the user saves.
        if (!file.isEmpty())
            qobject_cast<QLineEdit*>(iniControl(QStringLiteral("Public"), QStringLiteral("CodeBarStorage")))->setText(file);
    });
    connect(jsfs, &QComboBox::currentIndexChanged, this, [this, jsfs] {
        const QString code = jsfs->currentData().toString();
        QString name;
        for (int i = 0; i < jsfs_->count(); ++i)
            if (jsfs_->value(i, QStringLiteral("BM")).toString() == code)
                name = jsfs_->value(i, QStringLiteral("MC")).toString();
        LabelJSFS->setText(name);
    });
    // The stored choice was selected before the handler above was connected, so the signal is
    // raised by hand to fill the name label at opening.
    Q_EMIT jsfs->currentIndexChanged(jsfs->currentIndex());
    connect(ComboBox_FontName, &QComboBox::currentTextChanged, this, &TFormZT_Option::redrawAdvert);
    connect(DBEdit_FontSize, &QSpinBox::valueChanged, this, &TFormZT_Option::redrawAdvert);
    connect(ColorBox_FontColor, &QComboBox::currentIndexChanged, this, &TFormZT_Option::redrawAdvert);

    PageControl1->setCurrentIndex(0);
    // Hiding a tab affects only what is seen. Its controls still exist and are loaded, checked and
    // saved like the others.
    PageControl1->setTabVisible(tAccounts, dm_.Settings.QYBJ);
    PageControl1->setTabVisible(tGsp, dm_.LoginName.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0);
}

// The row sets are members and are destroyed before the base class deletes its child objects. Left
// to the parent, the models would outlive the rows they refer to, so they are detached from the
// views and deleted here. The Bound records are plain pointers owned by this window.
TFormZT_Option::~TFormZT_Option()
{
    qDeleteAll(bound_);
    // The grids' models go before the rows they show.
    DBGridEh1->view()->setModel(nullptr);
    DBGridEh2->view()->setModel(nullptr);
    delete xsModel_;
    delete kmModel_;
}

// Creates the control for one key, adds it to the given form and registers it. The key must come
// from keyTable(), because ui stays null for any other and is used without a test.
void TFormZT_Option::buildIniControl(const OptionKey& k, QWidget* tab, QFormLayout* form)
{
    const KeyUi* ui = nullptr;
    for (const KeyUi& u : keyTable())
        if (u.key.section == k.section && u.key.key == k.key)
            ui = &u;
    QWidget* w = nullptr;
    switch (ui->control) {
    case Control::Edit:
    case Control::Secret: {
        auto* e = new QLineEdit(tab);
        if (ui->control == Control::Secret)
            e->setEchoMode(QLineEdit::Password);
        w = e;
        form->addRow(ui->label, e);
        break;
    }
    case Control::Choice:
    case Control::Index: {
        auto* b = new QComboBox(tab);
        b->setEditable(ui->control == Control::Choice);
        // The item data is what a non-editable box reports as its value: the number i for Index,
        // the text itself for Choice. With Index, the second entry therefore yields 1.
        for (int i = 0; i < ui->choices.size(); ++i)
            b->addItem(ui->choices[i], ui->control == Control::Index ? QVariant(i) : QVariant(ui->choices[i]));
        w = b;
        form->addRow(ui->label, b);
        break;
    }
    case Control::Check: {
        auto* b = new QCheckBox(ui->label, tab);
        w = b;
        form->addRow(b);
        break;
    }
    case Control::Spin: {
        auto* s = new QSpinBox(tab);
        s->setRange(-9999, 9999);
        w = s;
        form->addRow(ui->label, s);
        break;
    }
    }
    w->setObjectName(QStringLiteral("Ini_") + k.section + u'_' + k.key);
    // Registered under "section/key", which is how the later steps find the control again. A key
    // built twice would replace its first control in the map.
    ini_.insert(keyName(k.section, k.key), w);
}

QWidget* TFormZT_Option::iniControl(const QString& section, const QString& key) const
{
    // Gives null for a key that has no control. The callers use the result directly, so the names
    // they pass must be present in the table.
    return ini_.value(keyName(section, key));
}

QWidget* TFormZT_Option::xtblControl(const QString& column) const { return xtblControls_.value(column); }

// Fills every ini control from the file, or from the key's default when no file is loaded. Nothing
// is written here.
void TFormZT_Option::showIni()
{
    const IniFile* ini = dm_.IniDefault.get();
    for (const KeyUi& u : keyTable()) {
        const OptionKey& k = u.key;
        QWidget* w = iniControl(k.section, k.key);
        if (u.control == Control::Secret) {
            QString stored;
            const QString plain = ini ? ReadSecretKey(*ini, k.section, k.key, &stored) : QString();
            // Both forms of a secret are kept: the text shown in the field and the text as stored
            // in the file. checkEntries needs the first to see whether the user changed it and the
            // second to see whether it is already sealed.
            secretsShown_.insert(keyName(k.section, k.key), plain);
            secretsStored_.insert(keyName(k.section, k.key), stored);
            qobject_cast<QLineEdit*>(w)->setText(plain);
            continue;
        }
        switch (k.kind) {
        case IniSetting::Boolean: {
            const bool on = ini ? ini->ReadBool(k.section, k.key, k.defaultValue.toBool()) : k.defaultValue.toBool();
            qobject_cast<QCheckBox*>(w)->setChecked(on);
            break;
        }
        case IniSetting::Integer: {
            const int v = ini ? ini->ReadInteger(k.section, k.key, k.defaultValue.toInt()) : k.defaultValue.toInt();
            // Integer keys may sit in a combo box, a spin box or a line edit. The line edit gets
            // the raw string, so unreadable text is shown as it stands in the file and can be
            // corrected.
            if (auto* b = qobject_cast<QComboBox*>(w))
                selectData(b, v, QString::number(v));
            else if (auto* s = qobject_cast<QSpinBox*>(w))
                s->setValue(v);
            else
                qobject_cast<QLineEdit*>(w)->setText(ini ? ini->ReadString(k.section, k.key, k.defaultValue.toString())
                                                         : k.defaultValue.toString());
            break;
        }
        case IniSetting::Text: {
            QString v = ini ? ini->ReadString(k.section, k.key, k.defaultValue.toString()) : k.defaultValue.toString();
            if (auto* b = qobject_cast<QComboBox*>(w)) {
                // An editable box takes a text that is not in its list. A fixed one must be
                // matched by item data, with the unknown value added.
                if (b->isEditable())
                    b->setCurrentText(v);
                else
                    selectData(b, v, v);
            } else {
                qobject_cast<QLineEdit*>(w)->setText(v);
            }
            break;
        }
        }
    }
}

// Loads the GG_XTBL row into the registered controls and makes a Bound record for each. Without a
// row there are no records and no link to the distribution centre, so the later code does not
// address row 0 of an empty set.
void TFormZT_Option::bindXtbl()
{
    if (xtbl_->count() == 0)
        return;
    for (auto it = xtblControls_.cbegin(); it != xtblControls_.cend(); ++it) {
        const QString& column = it.key();
        QWidget* w = it.value();
        // Such a control gets no Bound record either, so saving does not touch the absent column.
        if (xtbl_->columnIndex(column) < 0) {
            w->setEnabled(false);  // an older set without the column
            continue;
        }
        const QVariant v = xtbl_->value(0, column);
        auto* b = new Bound{column, w, {}, Bound::Text};
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(v.toString());
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->setPlainText(v.toString());
        } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
            d->setValue(v.toDouble());
            b->kind = Bound::Number;
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            s->setValue(v.toInt());
            b->kind = Bound::Integer;
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            c->setChecked(flagOn(v));
            b->kind = Bound::Flag;
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            // The rate box is editable but holds a number. Reading it as a double drops trailing
            // zeros, so 17.00 appears as "17" and matches the offered entry. Null stays an empty
            // text instead of turning into 0.
            if (column == QLatin1String("RT")) {
                box->setCurrentText(v.isNull() ? QString() : QString::number(v.toDouble()));
                b->kind = Bound::Number;
            } else if (box->isEditable()) {
                box->setCurrentText(v.toString());  // the font name
            } else {
                selectData(box, v.toString(), v.toString());  // a colour name kept as its name
                b->kind = Bound::Code;
            }
        }
        // Read back from the control because loading may have rounded, clipped or normalised the
        // value. Comparing with the database value would make such a field look edited.
        b->shown = controlValue(w);
        bound_ << b;
    }
    auto nameOf = [this](const QString& code) {
        if (code.isEmpty())
            return QString();
        return db::scalar(dm_.MainConnection, QStringLiteral("select MC from BM_WLDW where BM=:bm"), {{"bm", code}}).toString();
    };
    try {
        // These hold the last accepted codes. partnerTyped compares with them to notice typing and
        // falls back to them when a lookup fails.
        shownGHS_ = xtbl_->value(0, QStringLiteral("DEFAULT_GHS")).toString();
        shownKH_ = xtbl_->value(0, QStringLiteral("DEFAULT_KH")).toString();
        LabelGHS->setText(nameOf(shownGHS_));
        LabelKH->setText(nameOf(shownKH_));
    } catch (const db::DbError&) {
        // the names are only shown
    }
    auto* centre = qobject_cast<QComboBox*>(xtblControl(QStringLiteral("PSZXBM")));
    // Keeps the centre's plain name in step with the chosen code, or empties it when no department
    // matches. It is connected after the stored code was selected, so opening the window does not
    // alter the row. The change goes to the row set and reaches the database on saving.
    connect(centre, &QComboBox::currentIndexChanged, this, [this, centre] {
        const QString code = centre->currentData().toString();
        QString plain;
        for (int i = 0; i < depts_->count(); ++i)
            if (depts_->value(i, QStringLiteral("BM")).toString() == code)
                plain = depts_->value(i, QStringLiteral("MZ")).toString();
        xtbl_->setValue(0, QStringLiteral("PSZXMC"), plain);
    });
}

// The one place where a control's value is read, both for remembering what was shown and for
// saving, so the two are comparable. Fixed combo boxes report their item data and editable ones
// their visible text. An unknown kind of control gives an invalid value.
QVariant TFormZT_Option::controlValue(QWidget* w) const
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText();
    if (auto* d = qobject_cast<QDoubleSpinBox*>(w))
        return d->value();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked();
    if (auto* b = qobject_cast<QComboBox*>(w))
        return b->isEditable() ? QVariant(b->currentText()) : b->currentData();
    return {};
}

void TFormZT_Option::redrawAdvert()
{
    QFont f(ComboBox_FontName->currentText());
    // A size of 0 sets nothing, so the preview keeps the default size of a new font.
    if (DBEdit_FontSize->value() > 0)
        f.setPointSize(DBEdit_FontSize->value());
    MemoAdv->setFont(f);
    // Black remains when the stored colour name is not in the list, or when no colour is selected.
    QColor colour(Qt::black);
    for (const auto& [name, c] : colourNames())
        if (name == ColorBox_FontColor->currentData().toString())
            colour = c;
    QPalette p = MemoAdv->palette();
    p.setColor(QPalette::Text, colour);
    MemoAdv->setPalette(p);
}

// Turns typed text into a partner code, for the supplier or the customer. Text equal to the last
// accepted code ends it at once, which is why btSaveClick can call it for both fields without
// causing lookups. Blank text skips the search and clears the code and the name.
void TFormZT_Option::partnerTyped(bool supplier)
{
    auto* e = qobject_cast<QLineEdit*>(xtblControl(supplier ? QStringLiteral("DEFAULT_GHS") : QStringLiteral("DEFAULT_KH")));
    const QString& shown = supplier ? shownGHS_ : shownKH_;
    const QString typed = e->text().trimmed();
    if (typed == shown)
        return;
    QString code, name;
    if (!typed.isEmpty()) {
        try {
            FindPartnerByText(dm_, this, typed,
                              supplier ? QStringLiteral("无符合条件的供货商！") : QStringLiteral("无符合条件的客户！"), code, name);
        } catch (const db::DbError& err) {
            MsgBoxWithReason(this, QStringLiteral("查询失败！"), err.message(), kNotice, mb::IconWarning);
            // After a failed lookup the field goes back to the last accepted code, so it does not
            // hold text that was not looked up.
            e->setText(shown);
            return;
        }
    }
    setPartner(supplier, code, name);
}

// Updates the accepted code, the field and the name label together. If the accepted code were left
// out, the next loss of focus would take the new code for typed text and search again.
void TFormZT_Option::setPartner(bool supplier, const QString& code, const QString& name)
{
    (supplier ? shownGHS_ : shownKH_) = code;
    qobject_cast<QLineEdit*>(xtblControl(supplier ? QStringLiteral("DEFAULT_GHS") : QStringLiteral("DEFAULT_KH")))->setText(code);
    (supplier ? LabelGHS : LabelKH)->setText(name);
}

void TFormZT_Option::btGHSClick()
{
    QString code, name;
    // A cancelled choice leaves the field and its name as they were.
    if (PickPartner(code, name, QStringLiteral("GHS")))
        setPartner(true, code, name);
}

void TFormZT_Option::btKHClick()
{
    QString code, name;
    if (PickPartner(code, name, QStringLiteral("KH")))
        setPartner(false, code, name);
}

void TFormZT_Option::DBGridEh2Columns1EditButtonClick()
{
    const QModelIndex current = DBGridEh2->view()->currentIndex();
    // Uses the grid's current row, else the first one. The result is -1 when the grid is empty,
    // and nothing is asked.
    const int row = current.isValid() ? current.row() : (km_->count() > 0 ? 0 : -1);
    if (row < 0)
        return;
    QStringList ids;
    QString fullName, aux;
    if (!PickAccountFromList(QStringLiteral("1"), ids, fullName, aux) || ids.isEmpty())
        return;
    // The picker can return several codes, and the last one is taken. The value goes into the row
    // set behind the model's back, so the model has to be refreshed to show it. It is stored in
    // the database on saving.
    km_->setValue(row, QStringLiteral("KMBM"), ids.last());
    kmModel_->refresh();
}

void TFormZT_Option::BitBtn1Click()
{
    if (!TestCashDrawer) {
        MsgBox(this, QStringLiteral("本程序没有钱箱功能！"), kNotice, mb::IconWarning);
        return;
    }
    // The settings are taken from the controls, not from the file, so a port or command can be
    // tried before it is saved.
    QMap<QString, QString> keys;
    for (const char* key : {"QXFS", "QXSTR", "QXBTL"})
        keys.insert(QString::fromLatin1(key),
                    controlValue(iniControl(QStringLiteral("Public"), QString::fromLatin1(key))).toString());
    TestCashDrawer(this, keys);
}

void TFormZT_Option::BtnGetUserDetailClick()
{
    // Code and name are read as they stand in the fields, saved or not. If either is empty the
    // query is not made.
    const QString code = qobject_cast<QLineEdit*>(iniControl(QStringLiteral("YB"), QStringLiteral("UserId")))->text();
    const QString name = qobject_cast<QLineEdit*>(iniControl(QStringLiteral("YB"), QStringLiteral("UserName")))->text();
    if (code.isEmpty() || name.isEmpty()) {
        MsgBox(this, QStringLiteral("定点医疗机构编码和定点医疗机构名称不能同时为空"), QStringLiteral("提示"), mb::Ok);
        return;
    }
    InsuranceModule* module = dm_.Insurance();
    if (!module || !module->OffersInstitutionQuery())
        return;
    // A clinic asks as kind "1", a pharmacy as "2".
    const int type = controlValue(iniControl(QStringLiteral("YB"), QStringLiteral("UserType"))).toInt();
    // The stored type counts from 0, with 0 for a pharmacy and 1 for a clinic, while the query
    // expects other codes: 0 becomes "2" and 1 becomes "1".
    module->ShowInstitutionInfo(this, type == 1 ? QStringLiteral("1") : QStringLiteral("2"), code, name);
}

// Does whatever can be refused before anything is stored: the day fields, the tax rate, then the
// sealing of secrets. On the first refusal it returns false. The sealed texts go out through
// sealedKeys for writeIni, which holds just the secrets that need writing.
bool TFormZT_Option::checkEntries(QMap<QString, QString>& sealedKeys)
{
    for (const char* key : kDayFields) {
        auto* e = qobject_cast<QLineEdit*>(iniControl(QStringLiteral("GSP"), QString::fromLatin1(key)));
        QString label;
        for (const KeyUi& u : keyTable())
            if (u.key.section == QLatin1String("GSP") && u.key.key == QLatin1String(key))
                label = u.label;
        if (!IsValidIntText(this, e->text(), label)) {
            // The faulty field may be on another tab than the current one, so its tab is selected
            // before it gets the focus.
            PageControl1->setCurrentWidget(TabGSP);
            e->setFocus();
            return false;
        }
    }
    auto* rt = qobject_cast<QComboBox*>(xtblControl(QStringLiteral("RT")));
    double ignored = 0;
    // A blank rate is allowed and skips the number check, because it is saved as null. The parsed
    // number is thrown away, since saving converts the text itself.
    if (!rt->currentText().trimmed().isEmpty() && !TryTextToFloat(this, rt->currentText(), QStringLiteral("税率(%)"), ignored)) {
        PageControl1->setCurrentIndex(tGeneral);
        rt->setFocus();
        return false;
    }
    // Sealing may fail (no key file can be made): then nothing is written.
    for (const KeyUi& u : keyTable()) {
        if (u.control != Control::Secret)
            continue;
        const QString name = keyName(u.key.section, u.key.key);
        const QString typed = qobject_cast<QLineEdit*>(iniControl(u.key.section, u.key.key))->text();
        const QString stored = secretsStored_.value(name);
        // An untouched value stays as stored, unless it is still in the clear.
        if (typed == secretsShown_.value(name) && (stored.isEmpty() || SecretBox::IsSealed(stored)))
            continue;
        try {
            // A cleared secret is stored as an empty string, not as a sealed empty text. Its entry
            // in the map is still needed, because an absent one means that the stored value is
            // kept.
            sealedKeys.insert(name, typed.isEmpty() ? QString() : SecretBox::Seal(typed));
        } catch (const std::exception& e) {
            MsgBoxWithReason(this, QStringLiteral("保存失败！"), QString::fromUtf8(e.what()), kNotice, mb::IconWarning);
            return false;
        }
    }
    return true;
}

// Writes every key of the table, changed or not, so keys that were missing from the file get the
// values shown. Secrets are the exception and are written only when checkEntries put them in the
// map.
void TFormZT_Option::writeIni(const QMap<QString, QString>& sealedKeys)
{
    IniFile* ini = dm_.IniDefault.get();
    if (!ini)
        return;
    for (const KeyUi& u : keyTable()) {
        const OptionKey& k = u.key;
        const QString name = keyName(k.section, k.key);
        if (u.control == Control::Secret) {
            // Asks whether the entry exists, not whether it has text. An entry with an empty value
            // means that the user cleared the secret, and that must be written too.
            if (sealedKeys.contains(name))
                ini->WriteString(k.section, k.key, sealedKeys.value(name));
            continue;
        }
        QWidget* w = iniControl(k.section, k.key);
        const QVariant v = controlValue(w);
        switch (k.kind) {
        case IniSetting::Boolean: ini->WriteBool(k.section, k.key, v.toBool()); break;
        case IniSetting::Integer:
            // Text from a line edit is trimmed before conversion, so " 5 " is saved as 5.
            // checkEntries has already examined the day fields by this point.
            if (qobject_cast<QLineEdit*>(w))
                ini->WriteInteger(k.section, k.key, v.toString().trimmed().toInt());
            else
                ini->WriteInteger(k.section, k.key, v.toInt());
            break;
        case IniSetting::Text: ini->WriteString(k.section, k.key, v.toString()); break;
        }
    }
}

// Saves in stages, each returning on failure: pending input, checks and sealing, the database, the
// ini file. The database goes before the file so that a refused update leaves the file as it was.
void TFormZT_Option::btSaveClick()
{
    // A cell still being edited (saved by Alt+S from its editor) gives its text to the grid first.
    DBGridEh1->commitEdit();
    DBGridEh2->commitEdit();
    // A partner still being typed (saved by Alt+S from its field) is looked up, not stored as typed.
    partnerTyped(true);
    partnerTyped(false);
    QMap<QString, QString> sealed;
    if (!checkEntries(sealed))
        return;
    if (xtbl_->count() > 0) {
        for (const Bound* b : bound_) {
            const QVariant now = controlValue(b->control);
            // Comparing with the value at opening, or at the last save, leaves untouched columns
            // alone. This is what protects values the controls could only show rounded or clipped.
            if (now == b->shown)
                continue;
            QVariant stored = now;
            switch (b->kind) {
            // A check box yields true or false, but the column holds letters. flagOn reads both
            // letters back correctly.
            case Bound::Flag: stored = now.toBool() ? QStringLiteral("T") : QStringLiteral("F"); break;
            case Bound::Number:
                // Serves the spin boxes and the typed tax rate alike by going through text: 12.5
                // stays 12.5, "17" becomes 17.0, and a blank rate becomes null.
                stored = now.toString().trimmed().isEmpty() ? QVariant() : QVariant(now.toString().trimmed().toDouble());
                break;
            default: break;
            }
            xtbl_->setValue(0, b->column, stored);
        }
    }
    QString failure;
    try {
        // One call covers both grids and the options row, including the centre's name and account
        // codes set directly in the row sets.
        RowSet::ApplyUpdatesTogether({xs_.get(), km_.get(), xtbl_.get()});
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kNotice, mb::IconWarning);
        return;
    }
    // What the user saw is now what is stored.
    for (Bound* b : bound_)
        b->shown = controlValue(b->control);
    // The database changes are already stored at this point. If writing the file fails, the sealed
    // texts have not been recorded as stored, so the next save seals and writes them again.
    try {
        writeIni(sealed);
    } catch (const std::exception& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), QString::fromUtf8(e.what()), kNotice, mb::IconWarning);
        return;
    }
    // Brings the remembered secrets up to date, so that a second save without changes finds them
    // sealed and equal to the field and skips them. The shown text is obtained by opening the
    // sealed one, and is empty if it cannot be opened.
    for (auto it = sealed.cbegin(); it != sealed.cend(); ++it) {
        secretsStored_.insert(it.key(), it.value());
        secretsShown_.insert(it.key(), it.value().isEmpty() ? QString() : SecretBox::Open(it.value()).value_or(QString()));
    }
    MsgBox(this, QStringLiteral("保存成功！"), kNotice, mb::Ok);
}

void TFormZT_Option::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // When the helper has used the key, it must not go on to QDialog, which answers Enter by
    // pressing a default button and could start a save in the middle of data entry.
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}
