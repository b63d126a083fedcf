/*
 * Shows a ticket layout file in a dialog and writes it back. The constructor builds the widgets
 * and calls ShowFile, which reads the file into them; tbSaveClick writes them through the same
 * ini_ object. An area is stored as a section with a Count and numbered lines, the form that
 * PrintTicket reads when it prints. RegisterTicketLayoutEditor hooks the dialog into the print
 * formats.
 */
#include "devices/SetupXPFormatForm.h"

#include "print/PrintFormatForms.h"
#include "ui/BLL_2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPublic = QStringLiteral("Public");

// The variable names are the keys of the table in Tickets.cpp, in the same lower case. A name
// changed on one side only is printed as its own name instead of a value, so keep both in step.
const QString kHelp = QStringLiteral(
    "小票打印格式说明：\n"
    "一、小票分为三个区：表头区（打印一次）、表体区（每条明细打印一次）、表尾区（打印一次）。\n"
    "二、普通小票打印机每行打印32个字符。\n"
    "三、变量写在[]中，逗号后为宽度，如[ypmc,16]；一个数字或字母占一个字符，一个汉字占两个字符，"
    "不足宽度的用空格补齐。\n"
    "四、USB口或网络上其它电脑的打印机，端口选“驱动”并安装其Windows驱动程序；本机LPT口的打印机只需选择端口。\n"
    "五、变量：\n"
    "id 单号  rq 日期  now 当前时间  jqh 机器号  czybm 操作员编码  czymc 操作员名称\n"
    "jbrbm 经办人编码  jbrmc 经办人  dwbm 客户编码  dwmc 客户名称  bmmc 部门名称  jsfs 结算方式\n"
    "ckmc 仓库  ypbm 药品编码  ypmc 品名  ypgg 规格  pmgg 品名规格  jxmc 剂型  sccj 生产厂家\n"
    "scph 批号  yxqz 有效期至  jldw 单位  sl 数量  yj 原价  dj 单价  dj_lsj 零售价  zk 折扣\n"
    "se 税额  je 金额  hj 价税合计  zke 折扣额  txm 条形码  kcsl 库存数量  hwbh 货位\n"
    "zhj 合计  tje 特价额  yjs 应结算  xjs 现结算  wjs 未结算  zzk 总折扣  yhe 优惠额\n"
    "zk_add_tj 折扣加特价  sk 收款  zl 找零  bcjf 本次积分  ljjf 累计积分  syjf 剩余积分\n"
    "dwlb 客户类别  hyjb 会员级别  hykh 会员卡号  qz_all 累计欠款  qz_prior 上次欠款\n"
    "交班：jbr 交班人  gbr 接班人  csje 初始金额  kdsl 开单数  tdsl 退单数  czsl 充值数\n"
    "bbsk 本班收款  bbtk 本班退款  bbcz 本班充值  qxje 钱箱金额  yyje 营业金额  bbye 本班余额\n"
    "yjs_jb 应结算  ejs_jb 已结算  wjs_jb 未结算  tje_jb 特价额  zzk_jb 总折扣  jsfs_jb 结算方式  jsje_jb 结算金额");

struct Area {
    QString section;
    QChar letter;
};
// Index a belongs to memo a in ShowFile and tbSaveClick, so the order must stay that of Memo1 to
// Memo3. Sections and letters are also spelled out in PrintTicket: the first title line is key T0
// of [Title].
const Area kAreas[] = {{QStringLiteral("Title"), u'T'}, {QStringLiteral("Data"), u'D'}, {QStringLiteral("Footer"), u'F'}};

QPlainTextEdit* memo(QWidget* parent, const QString& hint)
{
    auto* m = new QPlainTextEdit(parent);
    m->setToolTip(hint);
    m->setPlaceholderText(hint);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One line of the memo is one printed line; wrapping would make a long one look like two.
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    return m;
}

}  // namespace

TFormSetupXPFormat::TFormSetupXPFormat(QWidget* owner, const QString& fileName) : QDialog(owner), fileName_(fileName)
{
    setWindowTitle(QStringLiteral("小票打印格式设计") + QStringLiteral(" - ") + fileName);
    setFont(QFont(QStringLiteral("宋体"), 9));

    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit2 = new QLineEdit(this);
    CheckBox1 = new QCheckBox(QStringLiteral("自动切纸"), this);
    Label13 = new QLabel(QStringLiteral("打印机端口："), this);
    ComboBox1 = new QComboBox(this);
    // Editable, so that ports outside the list, such as USB1 or COM3, can be typed. PrintTicket
    // compares the "驱动" entry letter for letter.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("驱动")});
    ComboBox1->setCurrentText(QStringLiteral("LPT1"));
    Memo1 = memo(this, QStringLiteral("表头区"));
    Memo2 = memo(this, QStringLiteral("表体区"));
    Memo3 = memo(this, QStringLiteral("表尾区"));
    Memo4 = new QPlainTextEdit(this);
    Memo4->setReadOnly(true);
    Memo4->setPlainText(kHelp);

    auto* tools = new QHBoxLayout;
    tools->addWidget(tbSave);
    tools->addWidget(tbExit);
    tools->addStretch();
    auto* settings = new QHBoxLayout;
    settings->addWidget(new QLabel(QStringLiteral("表头空行："), this));
    settings->addWidget(LabeledEdit1);
    settings->addWidget(new QLabel(QStringLiteral("表尾空行："), this));
    settings->addWidget(LabeledEdit2);
    settings->addWidget(CheckBox1);
    settings->addWidget(Label13);
    settings->addWidget(ComboBox1);
    settings->addStretch();
    auto* memos = new QVBoxLayout;
    memos->addWidget(Memo1);
    memos->addWidget(Memo2);
    memos->addWidget(Memo3);
    auto* body = new QHBoxLayout;
    body->addLayout(memos, 1);
    body->addWidget(Memo4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(settings);
    layout->addLayout(body, 1);
    resize(900, 600);

    connect(tbSave, &QPushButton::clicked, this, &TFormSetupXPFormat::tbSaveClick);
    connect(tbExit, &QPushButton::clicked, this, &TFormSetupXPFormat::tbExitClick);
    // Comes last because it fills the widgets made above.
    ShowFile();
}

TFormSetupXPFormat::~TFormSetupXPFormat() = default;

void TFormSetupXPFormat::ShowFile()
{
    Memo1->clear();
    Memo2->clear();
    Memo3->clear();
    // A new object reads the file afresh, so calling ShowFile again replaces what was typed but
    // not saved.
    ini_ = std::make_unique<IniFile>(fileName_, IniFile::Encoding::Gbk);
    ComboBox1->setCurrentText(ini_->ReadString(kPublic, QStringLiteral("XPPort"), QStringLiteral("LPT1")));
    LabeledEdit1->setText(ini_->ReadString(kPublic, QStringLiteral("KH_BT"), QStringLiteral("0")));
    LabeledEdit2->setText(ini_->ReadString(kPublic, QStringLiteral("KH_BW"), QStringLiteral("0")));
    CheckBox1->setChecked(ini_->ReadBool(kPublic, QStringLiteral("QZ_Auto"), false));
    QPlainTextEdit* memos[] = {Memo1, Memo2, Memo3};
    for (int a = 0; a < 3; ++a) {
        QStringList lines;
        // Count alone decides how many lines are read: with Count 2, keys T0 and T1 are shown and
        // a T2 is ignored. A missing key inside the count becomes an empty line, which keeps the
        // later lines in place.
        const int count = ini_->ReadInteger(kAreas[a].section, QStringLiteral("Count"), 0);
        for (int i = 0; i < count; ++i)
            lines << ini_->ReadString(kAreas[a].section, kAreas[a].letter + QString::number(i), QString());
        memos[a]->setPlainText(lines.join(u'\n'));
    }
}

void TFormSetupXPFormat::tbSaveClick()
{
    try {
        // Only the keys shown here: the printer name and anything else of [Public] stay.
        ini_->WriteString(kPublic, QStringLiteral("XPPort"), ComboBox1->currentText());
        ini_->WriteString(kPublic, QStringLiteral("KH_BT"), LabeledEdit1->text());
        ini_->WriteString(kPublic, QStringLiteral("KH_BW"), LabeledEdit2->text());
        ini_->WriteBool(kPublic, QStringLiteral("QZ_Auto"), CheckBox1->isChecked());
        const QPlainTextEdit* memos[] = {Memo1, Memo2, Memo3};
        for (int a = 0; a < 3; ++a) {
            // Splitting gives an empty last element when the text ends in a line break, and one
            // such element is dropped. "A\nB\n" is saved with Count 2, "A\n\n" also with Count 2
            // (the blank line stays), and an empty memo with Count 0.
            QStringList lines = memos[a]->toPlainText().split(u'\n');
            if (!lines.isEmpty() && lines.back().isEmpty())
                lines.removeLast();
            // Erased first, or a shortened area would keep its old tail: going from five lines to
            // three would leave keys 3 and 4 behind.
            ini_->EraseSection(kAreas[a].section);
            ini_->WriteInteger(kAreas[a].section, QStringLiteral("Count"), int(lines.size()));
            for (int i = 0; i < lines.size(); ++i)
                ini_->WriteString(kAreas[a].section, kAreas[a].letter + QString::number(i), lines[i]);
        }
    } catch (const IniError& e) {
        MsgBox(this, QStringLiteral("保存失败！原因：") + QString::fromLocal8Bit(e.what()), QStringLiteral("提示："),
               mb::Ok | mb::IconWarning);
        // The dialog stays open with its text, so the user can save again.
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), QStringLiteral("提示："), mb::Ok);
}

// tbSaveClick is the one place that writes, so closing leaves later typing unsaved.
void TFormSetupXPFormat::tbExitClick() { close(); }

void RegisterTicketLayoutEditor()
{
    PrintFormats::EditTicketLayout = [](QWidget* owner, const QString& fileName) {
        // The editor lives on the stack: exec() returns when the dialog is closed, and the editor
        // is destroyed before its owner.
        TFormSetupXPFormat editor(owner, fileName);
        editor.exec();
    };
}
