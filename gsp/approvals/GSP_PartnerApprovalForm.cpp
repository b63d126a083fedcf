#include "GSP_PartnerApprovalForm.h"
#include "GSP_CustomerForm.h"
#include "GSP_FirstEnterpriseForm.h"
#include "GspPictures.h"

#include "db/Db.h"
#include "docs/DocumentHelpers.h"  // SetEditEnabled, ShowSignDialog
#include "lists/ListPaging.h"      // ContainsTextFilter
#include "lists/Pickers.h"
#include "print/PreviewForm.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "print/ReportEngine.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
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

QString dateText(const QVariant& v)
{
    const QDateTime d = db::toDateTime(v);
    return d.isValid() ? d.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

TPartnerApprovalForm::TPartnerApprovalForm(QWidget* owner, TFormDM& dm, const PartnerSheetDescription& d,
                                           const QString& code)
    : QDialog(owner), dm_(dm), d_(d), sheet_(dm, d.sheet())
{
    setObjectName(d.objectName);
    setWindowTitle(d.caption);
    auto* layout = new QVBoxLayout(this);
    auto* basic = new QGroupBox(this);
    auto* grid = new QGridLayout(basic);
    layout->addWidget(basic);
    int at = 0;
    auto place = [&](QGridLayout* g, QWidget* parent, const QString& label, QWidget* w) {
        g->addWidget(new QLabel(label, parent), at / 2, (at % 2) * 2);
        g->addWidget(w, at / 2, (at % 2) * 2 + 1);
        ++at;
    };
    Edit_BM = new QLineEdit(basic);
    Edit_BM->setObjectName(QStringLiteral("Edit_BM"));
    Edit_BM->setMaxLength(15);
    btTS = button(basic, QStringLiteral("btTS"), QStringLiteral("..."));
    btTS->setFocusPolicy(Qt::NoFocus);
    {
        auto* box = new QWidget(basic);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(Edit_BM);
        row->addWidget(btTS);
        place(grid, basic, QStringLiteral("企业编码："), box);
    }
    ComboBox_QYLX = new QComboBox(basic);
    ComboBox_QYLX->setObjectName(QStringLiteral("ComboBox_QYLX"));
    ComboBox_QYLX->setEditable(false);
    ComboBox_QYLX->addItems(d.types);
    place(grid, basic, QStringLiteral("企业类型："), ComboBox_QYLX);
    for (const PartnerField& f : d.fields)
        place(grid, basic, f.label, bind(f.master, f.column, new QLineEdit(basic)));
    {
        auto* box = new QWidget(basic);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(bind(true, QStringLiteral("JYFW"), new QLineEdit(box)));
        btChoiceJyfw = button(box, QStringLiteral("btChoiceJyfw"), QStringLiteral("..."));
        btChoiceJyfw->setFocusPolicy(Qt::NoFocus);
        row->addWidget(btChoiceJyfw);
        place(grid, basic, d.scopeLabel, box);
    }
    Edit_DJRQ = new QLineEdit(basic);
    Edit_DJRQ->setReadOnly(true);
    Edit_DJRQ->setFocusPolicy(Qt::NoFocus);
    place(grid, basic, QStringLiteral("建档日期："), Edit_DJRQ);
    for (const auto& [group, codeColumn, nameColumn] :
         {std::tuple{QStringLiteral("所属市辖区"), QStringLiteral("XQ1BM"), QStringLiteral("XQ1MC")},
          std::tuple{QStringLiteral("所属县辖区"), QStringLiteral("XQ2BM"), QStringLiteral("XQ2MC")}}) {
        auto* box = new QGroupBox(group, basic);
        auto* row = new QHBoxLayout(box);
        row->addWidget(new QLabel(QStringLiteral("编码："), box));
        row->addWidget(bind(false, codeColumn, new QLineEdit(box)));
        row->addWidget(new QLabel(QStringLiteral("名称："), box));
        row->addWidget(bind(false, nameColumn, new QLineEdit(box)));
        grid->addWidget(box, at / 2, (at % 2) * 2, 1, 2);
        ++at;
    }
    stMessage = new QLabel(QStringLiteral("未审核"), basic);
    stMessage->setObjectName(QStringLiteral("stMessage"));
    grid->addWidget(stMessage, at / 2 + 1, 0, 1, 4);

    auto* certificates =
        new QGroupBox(QStringLiteral("证件及效期(\"有效期限\"的填写格式是\"年年年年-月月-日日\")"), this);
    auto* cg = new QGridLayout(certificates);
    layout->addWidget(certificates);
    int line = 0;
    for (const CertificateRow& row : d.certificates) {
        cg->addWidget(new QLabel(row.label, certificates), line, 0);
        cg->addWidget(bind(false, QStringLiteral("ZH") + row.kind, new QLineEdit(certificates)), line, 1);
        cg->addWidget(new QLabel(QStringLiteral("有效期限："), certificates), line, 2);
        cg->addWidget(bind(false, QStringLiteral("XQ") + row.kind, new QLineEdit(certificates)), line, 3);
        QPushButton* b = button(certificates, QStringLiteral("btCapture") + row.kind, QStringLiteral("图片"));
        cg->addWidget(b, line, 4);
        pictureButtons_.insert(row.kind, b);
        connect(b, &QPushButton::clicked, this, [this, kind = row.kind] { OpenPictures(kind); });
        ++line;
    }

    auto* opinions = new QGroupBox(QStringLiteral("审批意见"), this);
    auto* og = new QGridLayout(opinions);
    layout->addWidget(opinions);
    for (int i = 0; i < 3; ++i) {
        og->addWidget(new QLabel(d.opinionLabels.value(i), opinions), i, 0);
        og->addWidget(bind(false, QStringLiteral("YJ%1").arg(i + 1), new QLineEdit(opinions)), i, 1);
        btQZ[i] = button(opinions, QStringLiteral("btQZ%1").arg(i + 1), QStringLiteral("签字"));
        btQZ[i]->setProperty("Tag", i + 1);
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
    og->addWidget(new QLabel(QStringLiteral("审 核 人："), opinions), 3, 0);
    og->addWidget(Edit_SHR, 3, 1);
    og->addWidget(new QLabel(QStringLiteral("审核日期："), opinions), 3, 4);
    og->addWidget(Edit_SHRQ, 3, 5);

    auto* buttons = new QHBoxLayout;
    for (int p = 0; p < d.prints.size(); ++p) {
        QPushButton* print = button(this, QStringLiteral("BitBtn%1").arg(2 * p + 1), d.prints[p].printCaption);
        QPushButton* design = button(this, QStringLiteral("BitBtn%1").arg(2 * p + 2), d.prints[p].designCaption);
        BitBtn << print << design;
        connect(print, &QPushButton::clicked, this, [this, p] { PrintSheet(p); });
        connect(design, &QPushButton::clicked, this, [this, p] { DesignSheet(p); });
        buttons->addWidget(print);
        buttons->addWidget(design);
        formats_.append(std::nullopt);
        if (d.formatsAtCreation)
            lookUpFormat(p);
    }
    if (d.templates) {
        for (const auto& [name, caption, kind] :
             {std::tuple{QStringLiteral("BitBtn5"), QStringLiteral("随货同行单模板"), QStringLiteral("80")},
              std::tuple{QStringLiteral("BitBtn6"), QStringLiteral("印章印模签模板"), QStringLiteral("90")}}) {
            QPushButton* b = button(this, name, caption);
            BitBtn << b;
            pictureButtons_.insert(kind, b);
            connect(b, &QPushButton::clicked, this, [this, kind] { OpenPictures(kind); });
            buttons->addWidget(b);
        }
    }
    btSave = button(this, QStringLiteral("btSave"), QStringLiteral("保存[&S]"));
    btDelete = button(this, QStringLiteral("btDelete"), QStringLiteral("删除[&D]"));
    btOK = button(this, QStringLiteral("btOK"), QStringLiteral("审核通过[&T]"));
    btNotOK = button(this, QStringLiteral("btNotOK"), QStringLiteral("取消审核[&Q]"));
    btExit = button(this, QStringLiteral("btExit"), QStringLiteral("退出[&E]"));
    for (QPushButton* b : {btSave, btDelete, btOK, btNotOK, btExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btSave, &QPushButton::clicked, this, &TPartnerApprovalForm::btSaveClick);
    connect(btDelete, &QPushButton::clicked, this, &TPartnerApprovalForm::btDeleteClick);
    connect(btOK, &QPushButton::clicked, this, &TPartnerApprovalForm::btOKClick);
    connect(btNotOK, &QPushButton::clicked, this, &TPartnerApprovalForm::btNotOKClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btTS, &QPushButton::clicked, this, &TPartnerApprovalForm::btTSClick);
    connect(btChoiceJyfw, &QPushButton::clicked, this, &TPartnerApprovalForm::btChoiceJyfwClick);
    connect(Edit_BM, &QLineEdit::textChanged, this, &TPartnerApprovalForm::Edit_BMChange);
    connect(Edit_BM, &QLineEdit::editingFinished, this, [this] { Edit_BMExit(true); });
    new WindowMnemonics(this);

    RefreshApprovalState();
    if (!code.isEmpty()) {
        Edit_BM->setText(code);  // flagged as typed: the exact code is looked up
        Edit_BMExit(false);
    }
}

TPartnerApprovalForm::~TPartnerApprovalForm() = default;

QWidget* TPartnerApprovalForm::bind(bool master, const QString& column, QWidget* w)
{
    w->setObjectName(QStringLiteral("Edit_") + column);
    controls_.insert(column.toUpper(), w);
    masterOf_.insert(w, master);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        connect(e, &QLineEdit::textEdited, this, [this, master, column](const QString& text) {
            if (showing_ || !sheet_.isOpen())
                return;
            RowSet& rows = master ? sheet_.master() : sheet_.approval();
            const int c = rows.columnIndex(column);
            if (c >= 0 && !rows.TrySetValue(0, c, text.isEmpty() ? QVariant() : QVariant(text)))
                showRow();
        });
    return w;
}

void TPartnerApprovalForm::showRow()
{
    showing_ = true;
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        const RowSet& rows = masterOf_.value(it.value()) ? sheet_.master() : sheet_.approval();
        const QVariant v = sheet_.isOpen() ? rows.value(0, it.key()) : QVariant();
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            e->setText(v.isNull() ? QString() : v.toString());
    }
    const ApprovalSheetDescription& s = d_.sheet();
    for (int i = 0; i < 3; ++i) {
        Edit_QZ[i]->setText(sheet_.approvalValue(s.slots[i].signer).toString());
        Edit_RQ[i]->setText(dateText(sheet_.approvalValue(s.slots[i].date)));
    }
    Edit_SHR->setText(sheet_.approvalValue("SHR").toString());
    Edit_SHRQ->setText(dateText(sheet_.approvalValue("SHRQ")));
    Edit_DJRQ->setText(dateText(sheet_.masterValue("DJRQ")));
    showing_ = false;
}

// The type list follows the row only when a partner is loaded; afterwards it is the user's
// choice until a save copies it back.
void TPartnerApprovalForm::showType()
{
    const int type = sheet_.isOpen() ? sheet_.approvalValue("QYLX").toInt() : 3;
    // An empty, non-numeric or unknown type shows the first.
    ComboBox_QYLX->setCurrentIndex(type >= 1 && type <= ComboBox_QYLX->count() ? type - 1 : 0);
}

void TPartnerApprovalForm::setCode(const QString& code)
{
    EditFlag = 2;
    Edit_BM->setText(code);
    EditFlag = 0;
}

int TPartnerApprovalForm::typePosition() const { return ComboBox_QYLX->currentIndex() + 1; }

void TPartnerApprovalForm::Edit_BMChange()
{
    if (EditFlag == 2)
        return;
    EditFlag = 1;
    sheet_.Close();
    showRow();
    RefreshApprovalState();
}

void TPartnerApprovalForm::Edit_BMExit(bool typed)
{
    if (EditFlag != 1)
        return;
    EditFlag = 0;
    const QString text = Edit_BM->text().trimmed();
    if (text.isEmpty())
        return;
    db::Connection& c = dm_.MainConnection;
    QString sql = QStringLiteral("select * from BM_WLDW where BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), text}};
    if (typed) {
        const SqlFilter f = ContainsTextFilter(c.dialect(), {db::Name("JP")}, text);
        sql += QStringLiteral(" or ") + f.sql;
        params += f.params;
    }
    RowSet matches(c);
    matches.Open(sql + QStringLiteral(" order by BM"), params);
    if (matches.count() == 0) {
        if (!typed)
            return;
        MsgBox(this, QStringLiteral("无符合条件的往来单位！"), kHint, mb::Ok | mb::IconWarning);
        setCode(QString());
        Edit_BM->setFocus();
        return;
    }
    int row = 0;
    if (matches.count() > 1) {
        if (!Pickers::Require(QStringLiteral("TFormShowWLDW"), QStringLiteral("往来单位选择"), this))
            return;
        if (PickFromPartnerMatches(dm_, matches, row) || matches.count() == 0)
            return;
    }
    const QString code = matches.value(std::max(row, 0), QStringLiteral("BM")).toString();
    setCode(code);
    ComboBox_QYLX->setCurrentIndex(2);
    sheet_.Load(code);
    showRow();
    showType();
    RefreshApprovalState();
}

void TPartnerApprovalForm::btTSClick()
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceWldw"), QStringLiteral("往来单位选择"), this))
        return;
    QString code, name;
    if (!PickPartner(code, name, d_.pickerKind) || code.isEmpty())
        return;
    Edit_BM->setText(code);
    EditFlag = 1;
    Edit_BMExit(false);
}

void TPartnerApprovalForm::btChoiceJyfwClick()
{
    if (!sheet_.isOpen() || !Pickers::Require(QStringLiteral("TFormChoiceJyfw"), QStringLiteral("经营范围选择"), this))
        return;
    Pickers::Request request;
    request.args.insert(QStringLiteral("text"), sheet_.masterValue("JYFW").toString());
    QVariantMap result;
    if (!Pickers::Run(QStringLiteral("TFormChoiceJyfw"), request, &result))
        return;
    const QString chosen = result.value(QStringLiteral("text")).toString();
    if (chosen.isEmpty())
        return;
    sheet_.setMasterValue("JYFW", chosen);
    showRow();
}

void TPartnerApprovalForm::OpenPictures(const QString& kind)
{
    if (!sheet_.isOpen())
        return;
    RowSet& pictures = sheet_.OpenPictures();
    TFormGSP_CertificatesPic window(this, dm_, sheet_.approval(), pictures, kind);
    window.exec();
}

void TPartnerApprovalForm::RefreshApprovalState()
{
    const bool open = sheet_.isOpen();
    const bool approved = sheet_.approved();
    btOK->setEnabled(!approved);
    btNotOK->setEnabled(approved);
    btDelete->setEnabled(!approved);
    for (QWidget* w : controls_)
        w->setEnabled(!approved);
    ComboBox_QYLX->setEnabled(!approved);
    btChoiceJyfw->setEnabled(!approved);
    stMessage->setText(approved ? QStringLiteral("已审核") : QStringLiteral("未审核"));
    for (int i = 0; i < 3; ++i) {
        const bool slotOpen = open && sheet_.SlotOpen(i, dm_.OperatorName);
        btQZ[i]->setEnabled(!approved && (slotOpen || !open));
        if (QWidget* e = control(QStringLiteral("YJ%1").arg(i + 1)))
            SetEditEnabled(e, !approved && (slotOpen || !open));
    }
}

bool TPartnerApprovalForm::CheckRequiredFields()
{
    QString column;
    if (sheet_.CheckRequiredFields(this, &column))
        return true;
    if (QWidget* w = column == QLatin1String("QYLX") ? ComboBox_QYLX : control(column))
        w->setFocus();
    return false;
}

void TPartnerApprovalForm::SignOpinion(int slot)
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
        if (ShowSignDialog(code, name, QString(), d_.sheet().slots[slot - 1].post, this))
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

bool TPartnerApprovalForm::SaveRecord(SaveMode mode)
{
    if (Edit_BM->text().trimmed().isEmpty()) {
        MsgBox(this, QStringLiteral("请先选择企业编码！"), kHint, mb::Ok | mb::IconInformation);
        return false;
    }
    if (!sheet_.isOpen())
        return false;
    if (mode == SaveMode::Save || mode == SaveMode::Approve)
        sheet_.setApprovalValue("QYLX", typePosition());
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

void TPartnerApprovalForm::btOKClick()
{
    if (CheckBillRight(dm_, d_.sheet().kind, QStringLiteral("OK")))
        return;
    if (SaveRecord(SaveMode::Approve))
        MsgBox(this, QStringLiteral("审核成功！"), kHint, mb::Ok);
}

void TPartnerApprovalForm::btNotOKClick()
{
    if (CheckBillRight(dm_, d_.sheet().kind, QStringLiteral("Not OK")))
        return;
    if (SaveRecord(SaveMode::Unapprove))
        MsgBox(this, QStringLiteral("取消审核成功！"), kHint, mb::Ok);
}

void TPartnerApprovalForm::btDeleteClick()
{
    if (!sheet_.isOpen() || sheet_.isNew())
        return;
    if (CheckBillRight(dm_, d_.sheet().kind, QStringLiteral("Delete")))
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
    // The partner stays; its sheet starts again from a new approval row.
    sheet_.Load(Edit_BM->text().trimmed());
    showRow();
    showType();
    RefreshApprovalState();
}

void TPartnerApprovalForm::lookUpFormat(int print)
{
    const PrintFormats::Lookup format =
        PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, d_.prints[print].format);
    formats_[print] = format.fileName;
}

void TPartnerApprovalForm::PrintSheet(int print)
{
    if (!SaveRecord(SaveMode::BeforePrint))
        return;
    const QString format = d_.prints[print].format;
    if (!d_.formatsAtCreation)
        lookUpFormat(print);
    if (formats_[print].value_or(QString()).isEmpty() || CheckBillRight(dm_, d_.sheet().kind, QStringLiteral("Print")))
        return;
    const ChosenFormat chosen =
        ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, format, report::ReportTemplate(), false);
    QHash<QString, report::Dataset> datasets;
    datasets.insert(QStringLiteral("SQL_ZB"), report::Dataset::FromRowSet(sheet_.approval()));
    const report::VariableCallback values = [this](const report::VariableRequest& r) { return PrintValue(r.name); };
    const bool preview = chosen.lookup.preview;
    if (report::ShowReport(this, chosen.report, datasets, values, preview, 1, chosen.rowsPerPage()) && !preview)
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void TPartnerApprovalForm::DesignSheet(int print)
{
    OpenPrintFormatSetup(dm_, QStringLiteral("GSP"), d_.prints[print].format);
    if (d_.formatsAtCreation)
        lookUpFormat(print);
}

std::optional<QVariant> TPartnerApprovalForm::PrintValue(const QString& name) const
{
    auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("SHZT"))
        return QVariant(stMessage->text());
    if (is("DJRQ"))
        return QVariant(dateText(sheet_.masterValue("DJRQ")));
    if (is("SHRQ"))
        return QVariant(dateText(sheet_.approvalValue("SHRQ")));
    if (is("QYLX"))
        return QVariant(ComboBox_QYLX->currentText());
    return std::nullopt;
}

void TPartnerApprovalForm::done(int result)
{
    if (sheet_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据没有保存，您确信要退出吗"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    sheet_.Close();
    QDialog::done(result);
}

void TPartnerApprovalForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

void RegisterPartnerApprovalWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormGSP_FirstEnterPrise_List"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_FirstEnterPrise_List(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormGSP_Customer_List"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_Customer_List(owner, *FormDM);
    });
}

}  // namespace gsp
