#include "GSP_FirstMedicineForm.h"
#include "GSP_PartnerApprovalForm.h"
#include "GspApprovalWindows.h"
#include "GspPictures.h"
#include "GSP_NoticeForm.h"

#include "db/Db.h"
#include "docs/DocumentHelpers.h"  // FillClassComboForEdit, SetEditEnabled, ShowSignDialog
#include "lists/ListPaging.h"      // ContainsTextFilter
#include "lists/Pickers.h"
#include "print/PreviewForm.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "print/ReportEngine.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");
const QString kKind = QStringLiteral("SYPZSPB");

QString dateText(const QVariant& v)
{
    const QDateTime d = db::toDateTime(v);
    return d.isValid() ? d.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
}  // namespace

TFormGSP_FirstMedicine::TFormGSP_FirstMedicine(QWidget* owner, TFormDM& dm, const QString& code)
    : QDialog(owner), dm_(dm), sheet_(dm, FirstMedicineApproval())
{
    setObjectName(QStringLiteral("FormGSP_FirstMedicine"));
    setWindowTitle(QStringLiteral("首营品种审批表"));
    auto* layout = new QVBoxLayout(this);
    auto* basic = new QGroupBox(QStringLiteral("基本信息"), this);
    auto* grid = new QGridLayout(basic);
    layout->addWidget(basic);
    int at = 0;
    auto place = [&](const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, basic), at / 2, (at % 2) * 2);
        grid->addWidget(w, at / 2, (at % 2) * 2 + 1);
        ++at;
    };
    auto edit = [&](const QString& label, bool master, const QString& column) {
        place(label, bind(master, column, new QLineEdit(basic)));
    };
    Edit_BM = new QLineEdit(basic);
    Edit_BM->setMaxLength(15);
    btTS = new QPushButton(QStringLiteral("..."), basic);
    btTS->setAutoDefault(false);
    btTS->setFocusPolicy(Qt::NoFocus);
    {
        auto* box = new QWidget(basic);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(Edit_BM);
        row->addWidget(btTS);
        place(QStringLiteral("药品编码："), box);
    }
    edit(QStringLiteral("通用名称："), true, "TYMC");
    edit(QStringLiteral("药品名称："), true, "MC");
    edit(QStringLiteral("剂    型："), true, "JXMC");
    edit(QStringLiteral("规    格："), true, "GG");
    edit(QStringLiteral("装箱规格："), false, "ZD11");
    edit(QStringLiteral("产    地："), true, "CDMC");
    edit(QStringLiteral("生产企业："), true, "SCCJ");
    edit(QStringLiteral("有效期："), true, "YXQX");
    edit(QStringLiteral("批准文号："), true, "PZWH");
    edit(QStringLiteral("计量单位："), true, "JLDW");
    edit(QStringLiteral("上市许可持有人："), true, "SSXK");
    edit(QStringLiteral("品种类别："), false, "ZD3");
    {
        auto* box = new QComboBox(basic);
        box->setEditable(true);
        box->addItems({QStringLiteral("常温"), QStringLiteral("阴凉"), QStringLiteral("冷藏"), QStringLiteral("冷冻")});
        place(QStringLiteral("储存条件："), bind(true, "CCTJ", box));
    }
    edit(QStringLiteral("GMP证书号："), false, "ZD1");
    edit(QStringLiteral("质量标准："), false, "ZD9");
    edit(QStringLiteral("注册证号："), true, "ZCZH");
    {
        auto* box = new QComboBox(basic);
        box->setEditable(false);
        // The three kinds alone; an empty value shows a blank box.
        box->addItems({QStringLiteral("进口药品注册"), QStringLiteral("进口药品批件"), QStringLiteral("进口药品检验报告")});
        place(QStringLiteral("进口药品批文类型："), bind(false, "ZD15", box));
    }
    edit(QStringLiteral("批文效期："), true, "PWXQ");
    btCapture = new QPushButton(QStringLiteral("批文图片"), basic);
    btCapture->setAutoDefault(false);
    grid->addWidget(btCapture, at / 2, (at % 2) * 2 + 1);
    ++at;
    edit(QStringLiteral("适用症："), false, "ZD2");
    edit(QStringLiteral("出厂价："), true, "JJ");
    edit(QStringLiteral("零 售 价："), true, "LSJ");
    edit(QStringLiteral("批 发 价："), true, "PFJ");
    for (const auto& [label, column, kind] :
         {std::tuple{QStringLiteral("经营范围分类："), QStringLiteral("JYFL"), QStringLiteral("经营范围分类")},
          std::tuple{QStringLiteral("特殊药品分类："), QStringLiteral("TSFL"), QStringLiteral("特殊药品分类")}}) {
        auto* box = new QComboBox(basic);
        box->setEditable(false);
        FillClassComboForEdit(dm, box, kind);
        place(label, bind(true, column, box));
    }
    edit(QStringLiteral("供货联系人："), false, "ZD4");
    edit(QStringLiteral("电    话："), false, "ZD5");
    edit(QStringLiteral("传    真："), false, "ZD6");
    edit(QStringLiteral("邮  箱："), false, "ZD7");
    edit(QStringLiteral("质量状况："), false, "ZD8");
    stMessage = new QLabel(QStringLiteral("未审核"), basic);
    grid->addWidget(stMessage, at / 2 + 1, 0, 1, 4);

    auto* opinions = new QGroupBox(QStringLiteral("审批意见"), this);
    auto* og = new QGridLayout(opinions);
    layout->addWidget(opinions);
    const QStringList labels{QStringLiteral("采购员意见："), QStringLiteral("质管员意见："), QStringLiteral("质量负责人意见：")};
    for (int i = 0; i < 3; ++i) {
        og->addWidget(new QLabel(labels[i], opinions), i, 0);
        og->addWidget(bind(false, QStringLiteral("YJ%1").arg(i + 1), new QLineEdit(opinions)), i, 1);
        btQZ[i] = new QPushButton(QStringLiteral("签字"), opinions);
        btQZ[i]->setObjectName(QStringLiteral("btQZ%1").arg(i + 1));
        btQZ[i]->setProperty("Tag", i + 1);
        btQZ[i]->setAutoDefault(false);
        og->addWidget(btQZ[i], i, 2);
        Edit_QZ[i] = new QLineEdit(opinions);
        Edit_RQ[i] = new QLineEdit(opinions);
        for (QLineEdit* e : {Edit_QZ[i], Edit_RQ[i]}) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        og->addWidget(Edit_QZ[i], i, 3);
        og->addWidget(new QLabel(QStringLiteral("签字日期："), opinions), i, 4);
        og->addWidget(Edit_RQ[i], i, 5);
        connect(btQZ[i], &QPushButton::clicked, this, [this, i] { SignOpinion(i + 1); });
    }
    Edit_SHR = new QLineEdit(opinions);
    Edit_SHRQ = new QLineEdit(opinions);
    for (QLineEdit* e : {Edit_SHR, Edit_SHRQ}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    og->addWidget(new QLabel(QStringLiteral("审  核  人："), opinions), 3, 0);
    og->addWidget(Edit_SHR, 3, 1);
    og->addWidget(new QLabel(QStringLiteral("审核日期："), opinions), 3, 4);
    og->addWidget(Edit_SHRQ, 3, 5);
    og->addWidget(new QLabel(QStringLiteral("备      注："), opinions), 4, 0);
    og->addWidget(bind(false, "ZD10", new QLineEdit(opinions)), 4, 1, 1, 5);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("打印报表"), this);
    BitBtn2 = new QPushButton(QStringLiteral("设计格式"), this);
    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    btDelete = new QPushButton(QStringLiteral("删除[&D]"), this);
    btOK = new QPushButton(QStringLiteral("审核通过[&T]"), this);
    btNotOK = new QPushButton(QStringLiteral("取消审核[&Q]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    for (QPushButton* b : {BitBtn1, BitBtn2, btSave, btDelete, btOK, btNotOK, btExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::BitBtn2Click);
    connect(btSave, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::btSaveClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::btDeleteClick);
    connect(btOK, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::btOKClick);
    connect(btNotOK, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::btNotOKClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btTS, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::btTSClick);
    connect(btCapture, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::btCaptureClick);
    connect(Edit_BM, &QLineEdit::textChanged, this, &TFormGSP_FirstMedicine::Edit_BMChange);
    connect(Edit_BM, &QLineEdit::editingFinished, this, [this] { Edit_BMExit(true); });
    new WindowMnemonics(this);

    RefreshApprovalState();
    if (!code.isEmpty()) {
        Edit_BM->setText(code);  // flagged as typed: the exact code is looked up
        Edit_BMExit(false);
    }
}

TFormGSP_FirstMedicine::~TFormGSP_FirstMedicine() = default;

QWidget* TFormGSP_FirstMedicine::bind(bool master, const QString& column, QWidget* w)
{
    controls_.insert(column.toUpper(), w);
    masterOf_.insert(w, master);
    auto put = [this, master, column](const QString& text) {
        if (showing_ || !sheet_.isOpen())
            return;
        RowSet& rows = master ? sheet_.master() : sheet_.approval();
        const int c = rows.columnIndex(column);
        // A text the column cannot hold (a price that is no number) keeps the stored value.
        if (c >= 0 && !rows.TrySetValue(0, c, text.isEmpty() ? QVariant() : QVariant(text)))
            showRow();
    };
    if (auto* e = qobject_cast<QLineEdit*>(w))
        connect(e, &QLineEdit::textEdited, this, put);
    else if (auto* box = qobject_cast<QComboBox*>(w)) {
        if (box->isEditable())
            connect(box, &QComboBox::editTextChanged, this, put);
        else
            connect(box, &QComboBox::currentTextChanged, this, put);
    }
    return w;
}

void TFormGSP_FirstMedicine::showRow()
{
    showing_ = true;
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        const bool master = masterOf_.value(it.value());
        const RowSet& rows = master ? sheet_.master() : sheet_.approval();
        const QVariant v = sheet_.isOpen() ? rows.value(0, it.key()) : QVariant();
        const QString text = v.isNull() ? QString() : (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString());
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            e->setText(text);
        else if (auto* box = qobject_cast<QComboBox*>(it.value())) {
            if (box->isEditable())
                box->setEditText(text);
            else
                box->setCurrentIndex(box->findText(text));  // a value not listed shows blank, never another
        }
    }
    for (int i = 0; i < 3; ++i) {
        Edit_QZ[i]->setText(sheet_.approvalValue(db::Name::column(dm_.MainConnection, "GSP_FirstMedicine",
                                                                  QStringLiteral("QZ%1").arg(i + 1)))
                                .toString());
        Edit_RQ[i]->setText(dateText(
            sheet_.approvalValue(db::Name::column(dm_.MainConnection, "GSP_FirstMedicine", QStringLiteral("RQ%1").arg(i + 1)))));
    }
    Edit_SHR->setText(sheet_.approvalValue("SHR").toString());
    Edit_SHRQ->setText(dateText(sheet_.approvalValue("SHRQ")));
    showing_ = false;
}

void TFormGSP_FirstMedicine::setCode(const QString& code)
{
    EditFlag = 2;
    Edit_BM->setText(code);
    EditFlag = 0;
}

void TFormGSP_FirstMedicine::Edit_BMChange()
{
    if (EditFlag == 2)
        return;
    EditFlag = 1;
    sheet_.Close();
    showRow();
    RefreshApprovalState();
}

void TFormGSP_FirstMedicine::Edit_BMExit(bool typed)
{
    if (EditFlag != 1)
        return;
    EditFlag = 0;
    const QString text = Edit_BM->text().trimmed();
    if (text.isEmpty())
        return;
    db::Connection& c = dm_.MainConnection;
    QString sql = QStringLiteral("select * from BM_YP where BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), text}};
    if (typed) {
        const SqlFilter f = ContainsTextFilter(c.dialect(), {db::Name("JP"), db::Name("MC"), db::Name("PZWH")}, text);
        sql += QStringLiteral(" or TM=:tm or ") + f.sql;
        params.append({QStringLiteral("tm"), text});
        params += f.params;
    }
    RowSet matches(c);
    matches.Open(sql + QStringLiteral(" order by LB,BM"), params);
    if (matches.count() == 0) {
        if (!typed)
            return;
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::Ok | mb::IconWarning);
        setCode(QString());
        Edit_BM->setFocus();
        return;
    }
    int row = 0;
    if (matches.count() > 1) {
        if (!Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), this))
            return;
        if (PickFromDrugMatches(dm_, matches, QString(), row))
            return;
    }
    const QString code = matches.value(std::max(row, 0), QStringLiteral("BM")).toString();
    setCode(code);
    sheet_.Load(code);
    showRow();
    RefreshApprovalState();
}

void TFormGSP_FirstMedicine::btTSClick()
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP"), QStringLiteral("药品选择"), this))
        return;
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty())
        return;
    Edit_BM->setText(params.first());
    EditFlag = 1;
    Edit_BMExit(false);
}

void TFormGSP_FirstMedicine::RefreshApprovalState()
{
    const bool open = sheet_.isOpen();
    const bool approved = sheet_.approved();
    btOK->setEnabled(!approved);
    btNotOK->setEnabled(approved);
    btDelete->setEnabled(!approved);
    for (QWidget* w : controls_)
        w->setEnabled(!approved);
    stMessage->setText(approved ? QStringLiteral("已审核") : QStringLiteral("未审核"));
    for (int i = 0; i < 3; ++i) {
        const bool slotOpen = open && sheet_.SlotOpen(i, dm_.OperatorName);
        btQZ[i]->setEnabled(!approved && (slotOpen || !open));
        if (QWidget* e = control(QStringLiteral("YJ%1").arg(i + 1)))
            SetEditEnabled(e, !approved && (slotOpen || !open));
    }
}

bool TFormGSP_FirstMedicine::CheckRequiredFields()
{
    QString column;
    if (sheet_.CheckRequiredFields(this, &column))
        return true;
    if (QWidget* w = control(column))
        w->setFocus();
    return false;
}

void TFormGSP_FirstMedicine::SignOpinion(int slot)
{
    if (!sheet_.isOpen() || !CheckRequiredFields())
        return;
    const SignDecision decision = sheet_.DecideSign(slot - 1, dm_.OperatorName);
    switch (decision.step) {
    case SignStep::Refused:
        MsgBox(this, decision.message, kHint, mb::Ok | mb::IconWarning);
        return;
    case SignStep::Nothing:
        return;
    case SignStep::Withdraw:
        if (MsgBox(this, QStringLiteral("您已签过字了。您打算取消签字吗?"), kHint,
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes)
            sheet_.Withdraw(slot - 1);
        break;
    case SignStep::Sign: {
        QString code, name;
        if (ShowSignDialog(code, name, QString(), FirstMedicineApproval().slots[slot - 1].post, this))
            return;
        const QString refusal = sheet_.Sign(slot - 1, name, dm_.SessionDate);
        if (!refusal.isEmpty())
            MsgBox(this, refusal, kHint, mb::Ok | mb::IconWarning);
        break;
    }
    }
    showRow();
    RefreshApprovalState();
}

bool TFormGSP_FirstMedicine::SaveRecord(SaveMode mode)
{
    if (Edit_BM->text().trimmed().isEmpty() || !sheet_.isOpen())
        return false;
    if (mode == SaveMode::Approve) {
        QString column;
        if (!CheckRequiredFields())
            return false;
        if (!sheet_.CheckApproval(this, &column)) {
            if (QWidget* w = control(column))
                w->setFocus();
            return false;
        }
    }
    QString lost;
    try {
        lost = sheet_.Save(mode, dm_.OperatorName, dm_.SessionDate);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        RefreshApprovalState();
        return false;
    }
    if (!lost.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), lost, kHint, mb::IconWarning);
        RefreshApprovalState();
        return false;
    }
    showRow();
    RefreshApprovalState();
    if (mode == SaveMode::Save)
        MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

void TFormGSP_FirstMedicine::btOKClick()
{
    if (CheckBillRight(dm_, kKind, QStringLiteral("OK")))
        return;
    if (SaveRecord(SaveMode::Approve))
        MsgBox(this, QStringLiteral("审核成功！"), kHint, mb::Ok);
}

void TFormGSP_FirstMedicine::btNotOKClick()
{
    if (CheckBillRight(dm_, kKind, QStringLiteral("Not OK")))
        return;
    if (SaveRecord(SaveMode::Unapprove))
        MsgBox(this, QStringLiteral("取消审核成功！"), kHint, mb::Ok);
}

void TFormGSP_FirstMedicine::btDeleteClick()
{
    if (!sheet_.isOpen() || sheet_.isNew())
        return;
    if (CheckBillRight(dm_, kKind, QStringLiteral("Delete")))
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除该表吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    try {
        sheet_.DeleteApproval();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("删除成功！"), kHint, mb::Ok);
    // The medicine stays; its sheet starts again from a new approval row.
    sheet_.Load(Edit_BM->text().trimmed());
    showRow();
    RefreshApprovalState();
}

void TFormGSP_FirstMedicine::btCaptureClick()
{
    if (!sheet_.isOpen())
        return;
    TFormGSP_OfficialPic pictures(this, dm_, sheet_.approval());
    pictures.exec();
}

void TFormGSP_FirstMedicine::BitBtn1Click()
{
    if (!SaveRecord(SaveMode::BeforePrint))
        return;
    const PrintFormats::Lookup format = PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, kKind);
    if (format.fileName.isEmpty() || CheckBillRight(dm_, kKind, QStringLiteral("Print")))
        return;
    const ChosenFormat chosen =
        ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, kKind, report::ReportTemplate(), false);
    QHash<QString, report::Dataset> datasets;
    datasets.insert(QStringLiteral("SQL_ZB"), report::Dataset::FromRowSet(sheet_.approval()));
    const report::VariableCallback values = [this](const report::VariableRequest& r) { return PrintValue(r.name); };
    const bool preview = chosen.lookup.preview;
    if (report::ShowReport(this, chosen.report, datasets, values, preview, 1, chosen.rowsPerPage()) && !preview)
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

std::optional<QVariant> TFormGSP_FirstMedicine::PrintValue(const QString& name) const
{
    if (name.compare(QLatin1String("SHRQ"), Qt::CaseInsensitive) == 0)
        return QVariant(sheet_.approved() ? dateText(sheet_.approvalValue("SHRQ")) : QString());
    for (int slot = 1; slot <= 3; ++slot) {
        const QString column = QStringLiteral("RQ%1").arg(slot);
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return QVariant(dateText(sheet_.approvalValue(db::Name::column(dm_.MainConnection, "GSP_FirstMedicine", column))));
    }
    return std::nullopt;
}

void TFormGSP_FirstMedicine::BitBtn2Click() { OpenPrintFormatSetup(dm_, QStringLiteral("GSP"), kKind); }

void TFormGSP_FirstMedicine::done(int result)
{
    if (sheet_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据没有保存，您确信要退出吗"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QDialog::done(result);
}

void TFormGSP_FirstMedicine::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

// ---- The list ----

const ApprovalListDescription& FirstMedicineList()
{
    static const ApprovalListDescription d = [] {
        ApprovalListDescription l;
        l.name = QStringLiteral("FormGSP_FirstMedicine_List");
        l.caption = QStringLiteral("首营品种审批记录");
        l.kind = kKind;
        l.key = QStringLiteral("YPBM");
        l.select = QStringLiteral(
            "select Y.BM as YPBM,Y.MC as YPMC,Y.TYMC,Y.GG as YPGG,Y.JXMC,Y.CDMC,Y.SCCJ,Y.PZWH,Y.JLDW,F.QZ1,F.QZ2,"
            "F.QZ3,F.QZ4,F.QZ5,Y.JP,F.SHR from GSP_FirstMedicine F,BM_YP Y where F.YPBM=Y.BM");
        l.categoryColumn = QStringLiteral("Y.LB");
        l.orderBy = QStringLiteral("Y.BM");
        l.columns = {
            {"YPBM", QStringLiteral("药品编码"), 12, false, true}, {"YPMC", QStringLiteral("药品名称"), 16},
            {"TYMC", QStringLiteral("通用名称"), 14},             {"YPGG", QStringLiteral("规格"), 10},
            {"JXMC", QStringLiteral("剂型"), 8},                  {"CDMC", QStringLiteral("产地"), 10},
            {"SCCJ", QStringLiteral("生产厂家"), 14},             {"PZWH", QStringLiteral("批准文号"), 14},
            {"JLDW", QStringLiteral("单位"), 5},                  {"QZ1", QStringLiteral("签字|采购员"), 8},
            {"QZ2", QStringLiteral("签字|质管员"), 8},            {"QZ3", QStringLiteral("签字|质量负责人"), 8},
            {"QZ4", QStringLiteral("QZ4"), 8, false, true},       {"QZ5", QStringLiteral("QZ5"), 8, false, true},
            {"JP", QStringLiteral("简拼"), 8, false, true},       {"SHR", QStringLiteral("审核人"), 8, false, true},
        };
        l.startsWith = {QStringLiteral("YPBM")};
        l.contains = {QStringLiteral("YPMC"), QStringLiteral("TYMC"), QStringLiteral("YPGG"), QStringLiteral("JXMC"),
                      QStringLiteral("SCCJ"), QStringLiteral("PZWH"), QStringLiteral("JP")};
        l.tree = "BM_YPLB";
        l.treeRoot = QStringLiteral("药品类别");
        l.makeSheet = [](QWidget* owner, TFormDM& dm, const QString& code) -> QDialog* {
            return new TFormGSP_FirstMedicine(owner, dm, code);
        };
        return l;
    }();
    return d;
}

TFormGSP_FirstMedicine_List::TFormGSP_FirstMedicine_List(QWidget* owner, TFormDM& dm)
    : TApprovalListForm(owner, dm, FirstMedicineList())
{
}

}  // namespace gsp

void RegisterGspApprovalWindows()
{
    using namespace gsp;
    WindowRegistry::Register(QStringLiteral("TFormGSP_FirstMedicine_List"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_FirstMedicine_List(owner, *FormDM);
    });
    RegisterGspPictureWindows();
    RegisterPartnerApprovalWindows();
    RegisterNoticeWindows();
}
