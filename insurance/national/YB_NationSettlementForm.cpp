/*
 * Runs the modal dialog that reads an insured person, picks an insurance, medical type and
 * disease, and shows the figures of a trial settlement before the user confirms. A read fills the
 * person fields and the insurance grid. The current row of that grid decides the insurance type
 * and area held in the shared service object, and the medical type decides whether diseases are
 * loaded. Pre-settlement copies the choices into the same service object, calls it and spreads the
 * JSON answer over the amount fields and the fund grid. The order is read, pre-settle, confirm:
 * buttons stay disabled until the step before them has succeeded, and each new showing starts
 * empty.
 */
#include "YB_NationSettlementForm.h"

#include "NationGrid.h"
#include "NationHttp.h"
#include "YB_DyjcForm.h"
#include "YB_NationService.h"

#include "base/IniFile.h"
#include "db/RowSet.h"
#include "devices/Tickets.h"
#include "docs/DataUtils.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

using nation::TextOf;

// One row per amount field: the member to fill, its object name, its caption and its key in
// setlinfo. The constructor builds the edits from this table, clearAmounts empties them and
// PreSettle fills them, so a new amount needs a row here and a member. The order is the screen
// order, four to a line, so an inserted row shifts those after it. The last row has an empty key
// because its value comes from a setldetail line instead.
const TFormYB_NationSettlement::AmountEdit TFormYB_NationSettlement::kAmounts[] = {
    {&TFormYB_NationSettlement::edt_medfee_sumamt, "edt_medfee_sumamt", "医疗费总额：", "medfee_sumamt"},
    {&TFormYB_NationSettlement::edt_fulamt_ownpay_amt, "edt_fulamt_ownpay_amt", "全自费金额：", "fulamt_ownpay_amt"},
    {&TFormYB_NationSettlement::edt_overlmt_selfpay, "edt_overlmt_selfpay", "超限价自费费用：", "overlmt_selfpay"},
    {&TFormYB_NationSettlement::edt_preselfpay_amt, "edt_preselfpay_amt", "先行自付金额：", "preselfpay_amt"},
    {&TFormYB_NationSettlement::edt_inscp_scp_amt, "edt_inscp_scp_amt", "符合政策范围金额：", "inscp_scp_amt"},
    {&TFormYB_NationSettlement::edt_act_pay_dedc, "edt_act_pay_dedc", "实际支付起付线：", "act_pay_dedc"},
    {&TFormYB_NationSettlement::edt_fund_pay_sumamt, "edt_fund_pay_sumamt", "基金支付总额：", "fund_pay_sumamt"},
    {&TFormYB_NationSettlement::edt_hifp_pay, "edt_hifp_pay", "基本医疗保险支出及支付比例：", "hifp_pay"},
    {&TFormYB_NationSettlement::edt_pool_prop_selfpay, "edt_pool_prop_selfpay", "", "pool_prop_selfpay"},
    {&TFormYB_NationSettlement::edt_cvlserv_pay, "edt_cvlserv_pay", "公务员医疗补助：", "cvlserv_pay"},
    {&TFormYB_NationSettlement::edt_hifes_pay, "edt_hifes_pay", "企业补充医疗保险：", "hifes_pay"},
    {&TFormYB_NationSettlement::edt_hifmi_pay, "edt_hifmi_pay", "居民大病保险：", "hifmi_pay"},
    {&TFormYB_NationSettlement::edt_hifob_pay, "edt_hifob_pay", "职工大额医疗补助：", "hifob_pay"},
    {&TFormYB_NationSettlement::edt_maf_pay, "edt_maf_pay", "医疗救助：", "maf_pay"},
    {&TFormYB_NationSettlement::edt_oth_pay, "edt_oth_pay", "其他支出：", "oth_pay"},
    {&TFormYB_NationSettlement::edt_psn_part_amt, "edt_psn_part_amt", "个人负担总额：", "psn_part_amt"},
    {&TFormYB_NationSettlement::edt_acct_pay, "edt_acct_pay", "个人账户支付：", "acct_pay"},
    {&TFormYB_NationSettlement::edt_psn_cash_pay, "edt_psn_cash_pay", "个人现金支付：", "psn_cash_pay"},
    {&TFormYB_NationSettlement::edt_acct_mulaid_pay, "edt_acct_mulaid_pay", "个人账户共济支付：", "acct_mulaid_pay"},
    {&TFormYB_NationSettlement::edt_balc, "edt_balc", "个人账户余额：", "balc"},
    {&TFormYB_NationSettlement::edt_wlt_pay, "edt_wlt_pay", "医保钱包支付：", ""},
};

namespace {

// PreSettle compares each detail line's fund_pay_type with this text, and the amount of a matching
// line goes to edt_wlt_pay. The comparison is between texts, so the value must stay a string here.
const QString kWalletFund = QStringLiteral("9999981");

// Used for setlinfo amounts and for the wallet line alike, so that all amount fields show the same
// number format.
QString amountText(const QJsonValue& value) { return FormatNumberText(TextOf(value), 12, 2, false); }

}  // namespace

// The widgets come first, then the field definitions, then the code lists, then ClearAll.
// InitInsuInfoFields and InitSetlDetailFields bind row sets to DBGridEh1 and DBGridEh2, so both
// grids must exist by then, and ClearAll selects an entry that the code lists must already
// contain.
TFormYB_NationSettlement::TFormYB_NationSettlement(QWidget* owner, TFormDM& dm, TYB_NationService& service)
    : QDialog(owner),
      cds_insuinfo(std::make_unique<RowSet>(dm.MainConnection)),
      cds_setldetail(std::make_unique<RowSet>(dm.MainConnection)),
      cds_disease(std::make_unique<RowSet>(dm.MainConnection)),
      dm_(dm),
      service_(service)
{
    setObjectName(QStringLiteral("FormYB_NationSettlement"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("医保结算"));
    auto* top = new QVBoxLayout(this);

    auto* kinds = new QHBoxLayout;
    top->addLayout(kinds);
    // Also used for the account flags further down. Every radio button gets the dialog as its
    // parent, whichever row it is placed in.
    const auto radio = [this](QHBoxLayout* row, const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, this);
        r->setObjectName(QString::fromLatin1(name));
        row->addWidget(r);
        return r;
    };
    RadioButton1 = radio(kinds, "RadioButton1", QStringLiteral("电子凭证"));
    RadioButton2 = radio(kinds, "RadioButton2", QStringLiteral("身份证"));
    RadioButton3 = radio(kinds, "RadioButton3", QStringLiteral("社保卡"));
    RadioButton4 = radio(kinds, "RadioButton4", QStringLiteral("刷脸"));
    RadioButton5 = radio(kinds, "RadioButton5", QStringLiteral("外籍"));
    // Two choices on one form: each set is exclusive on its own.
    auto* kindGroup = new QButtonGroup(this);
    // Qt makes radio buttons with the same parent exclusive among themselves. Without a group for
    // each set, choosing an account flag would uncheck the credential kind.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5})
        kindGroup->addButton(r);
    RadioButton1->setChecked(true);
    kinds->addStretch();

    auto* read = new QHBoxLayout;
    top->addLayout(read);
    edt_mdtrt_cert_no = new QLineEdit(this);
    edt_mdtrt_cert_no->setObjectName(QStringLiteral("edt_mdtrt_cert_no"));
    auto* certLabel = new QLabel(QStringLiteral("就诊凭证编号："), this);
    certLabel->setBuddy(edt_mdtrt_cert_no);
    Label_XZQH = new QLabel(QStringLiteral("参保地："), this);
    Label_XZQH->setObjectName(QStringLiteral("Label_XZQH"));
    DBLookupComboboxEh_XZQH = new QComboBox(this);
    DBLookupComboboxEh_XZQH->setObjectName(QStringLiteral("DBLookupComboboxEh_XZQH"));
    DBLookupComboboxEh_XZQH->setMinimumWidth(180);
    Label_XZQH->setBuddy(DBLookupComboboxEh_XZQH);
    BtnGetPersionInfo = new QPushButton(QStringLiteral("读卡(F1)"), this);
    BtnGetPersionInfo->setObjectName(QStringLiteral("BtnGetPersionInfo"));
    read->addWidget(certLabel);
    read->addWidget(edt_mdtrt_cert_no);
    read->addWidget(Label_XZQH);
    read->addWidget(DBLookupComboboxEh_XZQH);
    read->addWidget(BtnGetPersionInfo);
    read->addStretch();

    auto* baseBox = new QGroupBox(QStringLiteral("基本信息"), this);
    auto* base = new QGridLayout(baseBox);
    // A logical column takes two grid columns, label then edit: column 2 puts the label in grid
    // column 4 and the edit in 5. The certificate type box is placed by hand in grid columns 2 and
    // 3, which is logical column 1, so no field call may use row 0, column 1.
    const auto field = [baseBox, base](const char* name, const QString& caption, int row, int col, bool readOnly) {
        auto* e = new QLineEdit(baseBox);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        auto* l = new QLabel(caption, baseBox);
        l->setBuddy(e);
        base->addWidget(l, row, col * 2);
        base->addWidget(e, row, col * 2 + 1);
        return e;
    };
    edt_psn_no = field("edt_psn_no", QStringLiteral("人员编号："), 0, 0, true);
    DBLookupComboboxEh_psn_cert_type = new QComboBox(baseBox);
    DBLookupComboboxEh_psn_cert_type->setObjectName(QStringLiteral("DBLookupComboboxEh_psn_cert_type"));
    auto* typeLabel = new QLabel(QStringLiteral("证件类型："), baseBox);
    typeLabel->setBuddy(DBLookupComboboxEh_psn_cert_type);
    base->addWidget(typeLabel, 0, 2);
    base->addWidget(DBLookupComboboxEh_psn_cert_type, 0, 3);
    edt_certno = field("edt_certno", QStringLiteral("证件号码："), 0, 2, false);
    edt_psn_name = field("edt_psn_name", QStringLiteral("姓名："), 0, 3, false);
    edt_gend = field("edt_gend", QStringLiteral("性别："), 1, 0, true);
    edt_naty = field("edt_naty", QStringLiteral("民族："), 1, 1, true);
    edt_brdy = field("edt_brdy", QStringLiteral("出生日期："), 1, 2, true);
    edt_age = field("edt_age", QStringLiteral("年龄："), 1, 3, true);
    top->addWidget(baseBox);

    top->addWidget(new QLabel(QStringLiteral("参保信息"), this));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMinimumSize(860, 110);
    top->addWidget(DBGridEh1);
    edt_psn_type = new QLineEdit(this);
    edt_psn_type->setObjectName(QStringLiteral("edt_psn_type"));
    // The two hidden edits hold the person type and the employer of the current insurance row.
    // cds_insuinfoAfterScroll rewrites them at each row change.
    edt_psn_type->setVisible(false);
    edt_psn_unit = new QLineEdit(this);
    edt_psn_unit->setObjectName(QStringLiteral("edt_psn_unit"));
    edt_psn_unit->setVisible(false);

    auto* choices = new QHBoxLayout;
    top->addLayout(choices);
    DBLookupComboboxEh_med_type = new QComboBox(this);
    DBLookupComboboxEh_med_type->setObjectName(QStringLiteral("DBLookupComboboxEh_med_type"));
    DBLookupComboboxEh_med_type->setMaxVisibleItems(12);
    DBLookupComboboxEh_med_type->setMinimumWidth(180);
    auto* medLabel = new QLabel(QStringLiteral("医疗类别："), this);
    medLabel->setBuddy(DBLookupComboboxEh_med_type);
    DBLookupComboboxEh_disease = new QComboBox(this);
    DBLookupComboboxEh_disease->setObjectName(QStringLiteral("DBLookupComboboxEh_disease"));
    DBLookupComboboxEh_disease->setMaxVisibleItems(12);
    DBLookupComboboxEh_disease->setMinimumWidth(260);
    auto* diseaseLabel = new QLabel(QStringLiteral("病种："), this);
    diseaseLabel->setBuddy(DBLookupComboboxEh_disease);
    choices->addWidget(medLabel);
    choices->addWidget(DBLookupComboboxEh_med_type);
    choices->addWidget(diseaseLabel);
    choices->addWidget(DBLookupComboboxEh_disease);
    choices->addWidget(new QLabel(QStringLiteral("个人账户使用标志："), this));
    auto* flags = new QHBoxLayout;
    choices->addLayout(flags);
    rb_acct_used_flag0 = radio(flags, "rb_acct_used_flag0", QStringLiteral("不使用"));
    rb_acct_used_flag1 = radio(flags, "rb_acct_used_flag1", QStringLiteral("使用"));
    rb_acct_used_flag2 = radio(flags, "rb_acct_used_flag2", QStringLiteral("共济"));
    auto* flagGroup = new QButtonGroup(this);
    for (QRadioButton* r : {rb_acct_used_flag0, rb_acct_used_flag1, rb_acct_used_flag2})
        flagGroup->addButton(r);
    // The same choice PreSettle falls back to: flag 1 is sent unless one of the other two buttons
    // is checked.
    rb_acct_used_flag1->setChecked(true);
    choices->addStretch();

    auto* preBox = new QGroupBox(QStringLiteral("预结算信息"), this);
    auto* pre = new QGridLayout(preBox);
    int index = 0;
    // Creates each edit and stores it through the member pointer, so the named members such as
    // edt_balc are not set before this loop has run. Index 5, for example, lands in row 1 with its
    // label in column 2 and its edit in column 3.
    for (const AmountEdit& a : kAmounts) {
        auto* e = new QLineEdit(preBox);
        e->setObjectName(QString::fromLatin1(a.name));
        e->setReadOnly(true);
        this->*(a.edit) = e;
        auto* l = new QLabel(QString::fromUtf8(a.caption), preBox);
        l->setBuddy(e);
        pre->addWidget(l, index / 4, (index % 4) * 2);
        pre->addWidget(e, index / 4, (index % 4) * 2 + 1);
        ++index;
    }
    QFont bold = edt_medfee_sumamt->font();
    bold.setBold(true);
    edt_medfee_sumamt->setFont(bold);
    edt_balc->setFont(bold);
    // Rounds up to the first free row. With 21 amounts, (21 + 3) / 4 is 6, just below rows 0 to 5,
    // so the fund grid moves down by itself when the table grows.
    const int gridRow = (index + 3) / 4;
    pre->addWidget(new QLabel(QStringLiteral("基金分项信息："), preBox), gridRow, 0, 1, 8);
    DBGridEh2 = new DataGrid(preBox);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setMinimumHeight(100);
    pre->addWidget(DBGridEh2, gridRow + 1, 0, 1, 8);
    top->addWidget(preBox);

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    const auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // click one. Here Enter is meant to move to the next control, so this is turned off, and
        // likewise for the read button below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    BtnPreSettlement = button("BtnPreSettlement", QStringLiteral("预结算(F3)"));
    BtnSettlement = button("BtnSettlement", QStringLiteral("正式结算(F4)"));
    BtnTreatmentCheck = button("BtnTreatmentCheck", QStringLiteral("待遇检查(F5)"));
    BtnApprove = button("BtnApprove", QStringLiteral("慢特病备案(F6)"));
    BtnLimit = button("BtnLimit", QStringLiteral("门特限额(F7)"));
    BtnChangePass = button("BtnChangePass", QStringLiteral("修改密码(F8)"));
    BtnAction = button("BtnAction", QStringLiteral("退出(&F2)"));
    BtnGetPersionInfo->setAutoDefault(false);

    connect(BtnGetPersionInfo, &QPushButton::clicked, this, &TFormYB_NationSettlement::BtnGetPersionInfoClick);
    connect(BtnPreSettlement, &QPushButton::clicked, this, &TFormYB_NationSettlement::BtnPreSettlementClick);
    // Confirming just ends the dialog with Accepted; no settlement call is made from this form.
    // What the service needs has been stored in it by PreSettle.
    connect(BtnSettlement, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnTreatmentCheck, &QPushButton::clicked, this, &TFormYB_NationSettlement::BtnTreatmentCheckClick);
    connect(BtnApprove, &QPushButton::clicked, this, &TFormYB_NationSettlement::BtnApproveClick);
    connect(BtnLimit, &QPushButton::clicked, this, &TFormYB_NationSettlement::BtnLimitClick);
    connect(BtnChangePass, &QPushButton::clicked, this, &TFormYB_NationSettlement::BtnChangePassClick);
    connect(BtnAction, &QPushButton::clicked, this, &TFormYB_NationSettlement::BtnActionClick);
    // Connected before the box is filled, so the first added item moves the index from -1 to 0 and
    // already fires the slot. LoadDiseases then stops without a query, because no person number
    // has been entered yet.
    connect(DBLookupComboboxEh_med_type, &QComboBox::currentIndexChanged, this,
            &TFormYB_NationSettlement::DBLookupComboboxEh_med_typeKeyValueChanged);

    // FormCreate, once per run.
    InitDiseaseFields();
    InitInsuInfoFields();
    InitSetlDetailFields();
    // Shows MC and keeps BM as the item data. setKey and medType work on that data, so the visible
    // names can change freely while the codes must match what the service expects.
    const auto list = [this](QComboBox* box, const QString& sql) {
        try {
            db::Query q(dm_.MainConnection, sql);
            q.exec();
            while (q.next())
                box->addItem(q.value(QStringLiteral("MC")).toString(), q.value(QStringLiteral("BM")).toString());
        } catch (const db::DbError&) {
            // A code table not kept: its box stays empty.
        }
    };
    list(DBLookupComboboxEh_med_type, QStringLiteral("select * from BM_YLLB where QY_FLAG='T' order by BM"));
    list(DBLookupComboboxEh_psn_cert_type, QStringLiteral("select * from BM_ZJLX where QY_FLAG='T' order by BM"));
    // Added in every district, so index 0 exists and stands for no area chosen.
    DBLookupComboboxEh_XZQH->addItem(QString(), QString());
    // The area choice is shown for this district group alone. BtnGetPersionInfoClick makes the
    // same test and passes an empty area elsewhere, so the two conditions must stay alike.
    const bool anhui = service_.District().Among(QStringLiteral("安徽"));
    Label_XZQH->setVisible(anhui);
    DBLookupComboboxEh_XZQH->setVisible(anhui);
    if (anhui) {
        try {
            RowSet places(dm_.MainConnection);
            TDataSetUtils::OpenDictList(places, QStringLiteral("BM_XZQH"), QString());
            for (int r = 0; r < places.count(); ++r)
                DBLookupComboboxEh_XZQH->addItem(places.value(r, QStringLiteral("name")).toString(),
                                                 places.value(r, QStringLiteral("code")).toString());
        } catch (const db::DbError&) {
            // No divisions kept: only the empty area can be chosen.
        }
    } else {
        edt_mdtrt_cert_no->setFixedWidth(250);
    }
    // Must follow the code lists: ClearAll selects certificate type 01, and setKey finds it only
    // in a box that is already filled.
    ClearAll();
    DBLookupComboboxEh_XZQH->setCurrentIndex(0);
    // The remembered medical type, without the disease reload of a change.
    quietMedType_ = true;
    // The remembered code, or 41 when there is no ini object or no stored value. A code that is no
    // longer in the list leaves the box without a selection, and PreSettle then asks for a medical
    // type.
    setKey(DBLookupComboboxEh_med_type,
           dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("YB"), QStringLiteral("MedicalType"),
                                                       QStringLiteral("41"))
                          : QStringLiteral("41"));
    quietMedType_ = false;
}

// Members are destroyed after this body, and child widgets later still, in the base class. Left to
// that order the grids would outlive the row sets their models read, hence the explicit deletes; a
// deleted child also leaves its parent's list, so it is not deleted twice.
TFormYB_NationSettlement::~TFormYB_NationSettlement()
{
    // Covers a dialog destroyed while still visible: by the time the base destructor hides it, the
    // hideEvent override of this class is no longer reached.
    if (qApp)
        qApp->removeEventFilter(this);
    // The grids' models read the rows: they go first.
    delete DBGridEh1;
    delete DBGridEh2;
}

// Defines the columns of an empty row set, so it is called once for each new set, right after the
// swap. begndate is kept because LoadDiseases compares it when one disease has several filings.
void TFormYB_NationSettlement::InitDiseaseFields()
{
    RowSet& rows = *cds_disease;
    TDataSetUtils::AddField(rows, QStringLiteral("BM"), QStringLiteral("编码"), {}, 255, 10, true);
    TDataSetUtils::AddField(rows, QStringLiteral("MC"), QStringLiteral("名称"), {}, 255, 20, true);
    TDataSetUtils::AddField(rows, QStringLiteral("begndate"), {}, {}, 255, 20, true);
}

// The column names equal the keys of the insuinfo entries, which lets ShowPerson copy optional
// values by key. insutype, psn_type and emp_name are not shown but must stay, since
// cds_insuinfoAfterScroll reads them from the current row.
void TFormYB_NationSettlement::InitInsuInfoFields()
{
    RowSet& rows = *cds_insuinfo;
    const auto add = [&rows](const char* name, const QString& caption, const QString& type, int size, int width,
                             bool visible) {
        TDataSetUtils::AddField(rows, QString::fromLatin1(name), caption, type, size, width, visible);
    };
    add("insutype", {}, {}, 12, 12, false);
    add("insuname", QStringLiteral("险种类型"), {}, 255, 20, true);
    add("balc", QStringLiteral("余额"), QStringLiteral("decimal"), 0, 16, true);
    add("psn_type", {}, {}, 12, 12, false);
    add("psn_type_name", QStringLiteral("人员类别"), {}, 50, 12, true);
    add("cvlserv_flag", QStringLiteral("公务员标志"), {}, 12, 12, true);
    add("emp_name", QStringLiteral("单位名称"), {}, 255, 20, false);
    add("psn_insu_date", QStringLiteral("参保日期"), {}, 12, 12, true);
    add("paus_insu_date", QStringLiteral("暂停日期"), {}, 12, 12, true);
    add("psn_insu_stas", QStringLiteral("参保状态"), {}, 12, 12, true);
    add("insuplc_admdvs", QStringLiteral("参保地医保区划"), {}, 255, 16, true);
    nation::ShowReadOnly(*DBGridEh1, rows);
    // The connection belongs to the selection model the view has at this moment. A QTableView gets
    // a new selection model whenever a model is set on it, so the connection is made after the
    // grid has been bound and again whenever it is rebound.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormYB_NationSettlement::cds_insuinfoAfterScroll);
}

// The names match the keys of the setldetail entries, and PreSettle copies them by key. A further
// column therefore needs its name in that loop as well.
void TFormYB_NationSettlement::InitSetlDetailFields()
{
    RowSet& rows = *cds_setldetail;
    TDataSetUtils::AddField(rows, QStringLiteral("fund_pay_type"), {}, {}, 18, 18, false);
    TDataSetUtils::AddField(rows, QStringLiteral("fund_pay_type_name"), QStringLiteral("基金支付类型"), {}, 255, 12, true);
    TDataSetUtils::AddField(rows, QStringLiteral("fund_payamt"), QStringLiteral("基金支付金额"), {}, 20, 20, true);
    TDataSetUtils::AddField(rows, QStringLiteral("inscp_scp_amt"), QStringLiteral("符合政策范围金额"), {}, 20, 20, true);
    TDataSetUtils::AddField(rows, QStringLiteral("crt_payb_lmt_amt"), QStringLiteral("本次可支付限额金额"), {}, 20, 20,
                            true);
    TDataSetUtils::AddField(rows, QStringLiteral("setl_proc_info"), QStringLiteral("结算过程信息"), {}, 255, 50, true);
    nation::ShowReadOnly(*DBGridEh2, rows);
}

// findData gives -1 for an unknown key, and setting index -1 clears the selection. An unknown code
// thus shows as no choice, not as the previous one.
void TFormYB_NationSettlement::setKey(QComboBox* box, const QString& key)
{
    box->setCurrentIndex(box->findData(key));
}

QString TFormYB_NationSettlement::medType() const { return DBLookupComboboxEh_med_type->currentData().toString(); }

// Gives the credential number that is passed to the service with a read: 0 to 3 for the first four
// buttons and 9 for the fifth. The 9 is also the fallthrough, so a sixth button needs its own test
// before the last line.
int TFormYB_NationSettlement::CardKind() const
{
    if (RadioButton1->isChecked())
        return 0;
    if (RadioButton2->isChecked())
        return 1;
    if (RadioButton3->isChecked())
        return 2;
    if (RadioButton4->isChecked())
        return 3;
    return 9;
}

// Drops the result of a pre-settlement and locks the settlement button with it, so amounts of one
// person cannot be confirmed for the next. ShowPerson calls it before looking at the new answer,
// ClearAll on every reset.
void TFormYB_NationSettlement::clearAmounts()
{
    for (const AmountEdit& a : kAmounts)
        (this->*(a.edit))->clear();
    // After the swap the local pointer owns the old set and frees it on return. By then
    // InitSetlDetailFields has bound the grid to the new set, so the grid is not left with freed
    // rows. The other swaps in this class rely on the same order.
    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    cds_setldetail.swap(fresh);
    InitSetlDetailFields();
    BtnSettlement->setEnabled(false);
}

// The settlement button is left out on purpose of the rules here: it depends on a pre-settlement
// and not on a read. Reading and leaving stay available in both states.
void TFormYB_NationSettlement::setActions(bool personRead)
{
    for (QPushButton* b : {BtnPreSettlement, BtnApprove, BtnTreatmentCheck, BtnLimit, BtnChangePass})
        b->setEnabled(personRead);
}

// Empties everything that belongs to a person. The medical type, the area, the credential kind and
// the account flag are left as they are, which SaveAndClose relies on when it stores the medical
// type afterwards.
void TFormYB_NationSettlement::ClearAll()
{
    edt_mdtrt_cert_no->clear();
    for (QLineEdit* e : {edt_psn_no, edt_certno, edt_psn_name, edt_gend, edt_naty, edt_brdy, edt_age})
        e->clear();
    setKey(DBLookupComboboxEh_psn_cert_type, QStringLiteral("01"));
    clearAmounts();
    auto insurance = std::make_unique<RowSet>(dm_.MainConnection);
    cds_insuinfo.swap(insurance);
    InitInsuInfoFields();
    auto diseases = std::make_unique<RowSet>(dm_.MainConnection);
    cds_disease.swap(diseases);
    InitDiseaseFields();
    fillDiseaseBox();
    setActions(false);
}

void TFormYB_NationSettlement::showEvent(QShowEvent* event)
{
    // A new showing is a new sale; a box over the dialog brings no show event.
    if (!event->spontaneous())
        ClearAll();
    setWindowTitle(QStringLiteral("医保结算"));
    // The filter is put on the application, so it sees events of all objects and eventFilter has
    // to sort out its own. Installing it again while it is already there does not make it run
    // twice.
    qApp->installEventFilter(this);
    QDialog::showEvent(event);
}

void TFormYB_NationSettlement::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

// The form sees its keys before its controls (a combo box would take F4 for its list).
bool TFormYB_NationSettlement::eventFilter(QObject* watched, QEvent* event)
{
    // Key events also pass through non-widget objects such as the native window, where the cast
    // gives null and nothing is done. The window() test leaves keys typed in a message box or a
    // child dialog to that window, since each of those is a window of its own.
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && handleKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key is used up, and the filter then stops it from reaching the control.
bool TFormYB_NationSettlement::handleKey(QKeyEvent* event)
{
    // Reports the key as used even when the button is disabled. Otherwise F4 before a
    // pre-settlement would go on to a focused combo box and open its list.
    const auto press = [](QPushButton* b) {
        if (b->isEnabled())
            b->click();
        return true;
    };
    switch (event->key()) {
    case Qt::Key_Escape:
        BtnActionClick();
        return true;
    case Qt::Key_F1: return press(BtnGetPersionInfo);
    case Qt::Key_F2: return press(BtnAction);
    case Qt::Key_F3: return press(BtnPreSettlement);
    case Qt::Key_F4: return press(BtnSettlement);
    case Qt::Key_F5: return press(BtnTreatmentCheck);
    case Qt::Key_F6: return press(BtnApprove);
    case Qt::Key_F7: return press(BtnLimit);
    case Qt::Key_F8: return press(BtnChangePass);
    default: break;
    }
    // Enter moves on, except in the grids.
    QWidget* focus = focusWidget();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focus &&
        (DBGridEh1->isAncestorOf(focus) || DBGridEh2->isAncestorOf(focus)))
        return false;
    // Keys other than those above end here too, so the helper's answer decides whether the focused
    // control still receives them.
    return EnterToNextControl(this, focus, event->key(), 0);
}

// ---- The person ----

void TFormYB_NationSettlement::BtnGetPersionInfoClick()
{
    // A second F1 while the platform answers the first would mix two persons.
    if (reading_)
        return;
    const int kind = CardKind();
    // The inputs are copied here because the worker must not touch widgets. The same holds for the
    // area and the credential kind.
    const QString certNo = edt_mdtrt_cert_no->text();
    const QString area = service_.District().Among(QStringLiteral("安徽"))
                             ? DBLookupComboboxEh_XZQH->currentData().toString()
                             : QString();
    // For this trade type the read runs directly on the GUI thread and is finished before the
    // click returns, so neither reading_ nor the password redirection is needed.
    if (dm_.Settings.YB_TradeType.contains(QStringLiteral("旧"))) {
        QJsonObject output;
        const bool read = service_.GetPersonInfo(this, kind, certNo, QString(), area, output);
        FinishRead(read, kind, output);
        return;
    }
    // The platform calls run on the worker; its boxes are shown by the GUI thread (MsgBox), and a
    // password it asks for too. The results are applied here when it ends.
    reading_ = true;
    BtnGetPersionInfo->setEnabled(false);
    // Shared by both lambdas: the worker writes it and the finishing one reads it after the worker
    // has ended, so it needs no lock. It also stays valid if the dialog is destroyed in between.
    auto result = std::make_shared<std::pair<bool, QJsonObject>>(false, QJsonObject());
    TYB_NationService* service = &service_;
    QWidget* owner = this;
    auto asked = service->Api->AskPassword;
    // While the worker runs, the password prompt is replaced by one that moves to the GUI thread
    // and waits there. The original is kept in asked and put back at the end; an unset prompt
    // stays unset.
    if (asked) {
        service->Api->AskPassword = [asked](const QString& caption, const QString& prompt, QString& value) {
            // A blocking queued call to the thread it is made from would deadlock, so a prompt
            // that already comes from the GUI thread is asked directly.
            if (QThread::currentThread() == qApp->thread())
                return asked(caption, prompt, value);
            // The lambda below may take its variables by reference because this thread waits until
            // it has run. That also means the GUI thread must keep its event loop running during a
            // read.
            bool given = false;
            QMetaObject::invokeMethod(
                qApp, [&] { given = asked(caption, prompt, value); }, Qt::BlockingQueuedConnection);
            return given;
        };
    }
    QPointer<TFormYB_NationSettlement> self(this);
    dm_.RunAsync(
        [service, owner, kind, certNo, area, result] {
            result->first = service->GetPersonInfo(owner, kind, certNo, QString(), area, result->second);
        },
        [self, service, asked, kind, result](TAsyncFuncThread*, const QString& error) {
            // Done before the check of self, so that the prompt is restored even when the dialog
            // has gone in the meantime.
            service->Api->AskPassword = asked;
            if (!self)
                return;
            // The lock is released before any message is shown, so the form can be read again
            // whatever the outcome.
            self->reading_ = false;
            self->BtnGetPersionInfo->setEnabled(true);
            if (!error.isEmpty())
                ShowErrorBox(self, QStringLiteral("读卡失败"), error);
            self->FinishRead(error.isEmpty() && result->first, kind, result->second);
        });
}

// Common end of the direct and the worker read. A failed read empties the form. Otherwise the
// person must be shown before the diseases are loaded, since LoadDiseases takes the person number
// from its field, and the actions are unlocked last.
void TFormYB_NationSettlement::FinishRead(bool read, int kind, const QJsonObject& output)
{
    if (!read) {
        ClearAll();
        return;
    }
    if (!ShowPerson(kind, output))
        return;
    LoadDiseases(true);
    setActions(true);
}

// Checks the whole answer before it writes any of it to the fields, then fills the person, the
// insurance grid and the service. Returns false when a required key is missing, which makes
// FinishRead stop before loading diseases or enabling actions.
bool TFormYB_NationSettlement::ShowPerson(int kind, const QJsonObject& output)
{
    clearAmounts();
    service_.Api->CardKind = kind;
    edt_mdtrt_cert_no->setText(service_.MdtrtCertNo);

    const QJsonObject base = output.value(QStringLiteral("baseinfo")).toObject();
    const QJsonArray insurances = output.value(QStringLiteral("insuinfo")).toArray();
    // Required keys first, so that a short answer changes nothing but what was emptied above.
    QString missing;
    for (const char* key : {"psn_no", "psn_name", "psn_cert_type", "certno", "gend"})
        if (missing.isEmpty() && !base.contains(QLatin1String(key)))
            missing = QStringLiteral("baseinfo.") + QLatin1String(key);
    for (const QJsonValue& v : insurances)
        for (const char* key : {"insutype", "balc", "psn_type", "cvlserv_flag", "insuplc_admdvs"})
            if (missing.isEmpty() && !v.toObject().contains(QLatin1String(key)))
                missing = QStringLiteral("insuinfo.") + QLatin1String(key);
    // toArray turns anything that is not an array into an empty one, so the loop above would find
    // nothing to object to. An array that is present but empty passes: the person is shown with no
    // insurance row, Insutype becomes empty and PreSettle stops at its first test.
    if (missing.isEmpty() && !output.value(QStringLiteral("insuinfo")).isArray())
        missing = QStringLiteral("insuinfo");
    if (!missing.isEmpty()) {
        ShowErrorBox(this, QStringLiteral("人员信息不完整"), QStringLiteral("缺少[") + missing + u']');
        return false;
    }

    edt_psn_no->setText(TextOf(base.value(QStringLiteral("psn_no"))));
    edt_psn_name->setText(TextOf(base.value(QStringLiteral("psn_name"))));
    setKey(DBLookupComboboxEh_psn_cert_type, TextOf(base.value(QStringLiteral("psn_cert_type"))));
    edt_certno->setText(TextOf(base.value(QStringLiteral("certno"))));
    const QString gend = TextOf(base.value(QStringLiteral("gend")));
    edt_gend->setText(gend == QLatin1String("0")   ? QStringLiteral("未知的性别")
                      : gend == QLatin1String("1") ? QStringLiteral("男")
                      : gend == QLatin1String("2") ? QStringLiteral("女")
                                                   : QStringLiteral("未说明性别"));
    // naty, brdy and age are optional in the answer. Their fields are set to empty text when the
    // key is absent, so nothing of an earlier person remains.
    edt_naty->setText(base.contains(QStringLiteral("naty"))
                          ? GetNameByCode(dm_.MainConnection, QStringLiteral("BM_MZ"), TextOf(base.value(QStringLiteral("naty"))))
                          : QString());
    edt_brdy->setText(base.contains(QStringLiteral("brdy")) ? TextOf(base.value(QStringLiteral("brdy"))) : QString());
    edt_age->setText(base.contains(QStringLiteral("age")) ? TextOf(base.value(QStringLiteral("age"))) : QString());
    service_.FillPatientDto(base);

    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    cds_insuinfo.swap(fresh);
    // Taken after the swap, because a reference from before would mean the old set, which is freed
    // on return. The columns are then defined before the first row is appended.
    RowSet& rows = *cds_insuinfo;
    InitInsuInfoFields();
    for (const QJsonValue& v : insurances) {
        const QJsonObject e = v.toObject();
        const int row = rows.Append();
        const QString insutype = TextOf(e.value(QStringLiteral("insutype")));
        const QString psnType = TextOf(e.value(QStringLiteral("psn_type")));
        rows.setValue(row, QStringLiteral("insutype"), insutype);
        rows.setValue(row, QStringLiteral("insuname"), GetNameByCode(dm_.MainConnection, QStringLiteral("BM_XZLX"), insutype));
        const QJsonValue balc = e.value(QStringLiteral("balc"));
        // The balance may come as a number or as text, and both end up as a double: 12.5 and
        // "12.50" give the same value. Text that is not a number gives 0.
        rows.setValue(row, QStringLiteral("balc"), balc.isDouble() ? balc.toDouble() : TextOf(balc).toDouble());
        rows.setValue(row, QStringLiteral("psn_type"), psnType);
        rows.setValue(row, QStringLiteral("psn_type_name"), GetNameByCode(dm_.MainConnection, QStringLiteral("BM_RYLB"), psnType));
        rows.setValue(row, QStringLiteral("cvlserv_flag"),
                      TextOf(e.value(QStringLiteral("cvlserv_flag"))) == QLatin1String("1") ? QStringLiteral("是")
                                                                                            : QStringLiteral("否"));
        for (const char* optional : {"emp_name", "psn_insu_date", "paus_insu_date", "psn_insu_stas"}) {
            const QString key = QString::fromLatin1(optional);
            if (e.contains(key))
                rows.setValue(row, key, TextOf(e.value(key)));
        }
        rows.setValue(row, QStringLiteral("insuplc_admdvs"), TextOf(e.value(QStringLiteral("insuplc_admdvs"))));
    }
    // The grid is bound again now that the rows are in, since InitInsuInfoFields bound it while
    // the set was still empty.
    nation::ShowReadOnly(*DBGridEh1, rows);
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormYB_NationSettlement::cds_insuinfoAfterScroll);
    if (rows.count() > 0) {
        // The first row becomes current without firing the row slot. That slot is called once
        // below instead, which also covers an answer without rows.
        const QSignalBlocker quiet(DBGridEh1->view()->selectionModel());
        DBGridEh1->view()->setCurrentIndex(DBGridEh1->model()->index(0, 1));
    }
    cds_insuinfoAfterScroll();
    return true;
}

// Carries the current insurance row into the hidden edits and the service. With no valid row each
// text is empty, so the service does not keep the insurance type of an earlier person. Later calls
// such as CheckTreatment use the values set here.
void TFormYB_NationSettlement::cds_insuinfoAfterScroll()
{
    const RowSet& rows = *cds_insuinfo;
    const QModelIndex current = DBGridEh1->view()->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    const auto at = [&rows, row](const char* column) {
        return row < 0 || row >= rows.count() ? QString() : rows.value(row, QLatin1String(column)).toString();
    };
    edt_psn_type->setText(at("psn_type"));
    edt_psn_unit->setText(at("emp_name"));
    service_.Insutype = at("insutype");
    service_.Api->InsuplcAdmdvs = at("insuplc_admdvs");
}

// ---- Diseases ----

void TFormYB_NationSettlement::DBLookupComboboxEh_med_typeKeyValueChanged()
{
    if (quietMedType_)
        return;
    LoadDiseases(false);
}

// Rebuilds the box from the row set and selects the first disease, or none for an empty set. It
// must be called after each change of cds_disease, because the box holds copies and does not
// follow the rows.
void TFormYB_NationSettlement::fillDiseaseBox()
{
    const RowSet& rows = *cds_disease;
    const QSignalBlocker quiet(DBLookupComboboxEh_disease);
    DBLookupComboboxEh_disease->clear();
    for (int r = 0; r < rows.count(); ++r)
        DBLookupComboboxEh_disease->addItem(rows.value(r, QStringLiteral("MC")).toString(),
                                            rows.value(r, QStringLiteral("BM")).toString());
    DBLookupComboboxEh_disease->setCurrentIndex(rows.count() > 0 ? 0 : -1);
}

// Fills the diseases from the chronic filings of the person shown. After a read the old list is
// dropped first, even if the medical type needs no disease, since it belongs to someone else.
// After a change of type the list is replaced only when the new type is chronic, and PreSettle
// ignores it for the other types.
void TFormYB_NationSettlement::LoadDiseases(bool afterRead)
{
    const auto empty = [this] {
        auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
        cds_disease.swap(fresh);
        InitDiseaseFields();
        fillDiseaseBox();
    };
    if (afterRead)
        empty();
    if (!service_.IsChronicMedType(medType()) || edt_psn_no->text().isEmpty())
        return;
    QJsonValue filings;
    if (!service_.QueryChronicFilings(this, edt_psn_no->text(), filings)) {
        empty();
        return;
    }
    // The old list is dropped only after the query has answered, so the reference below must be
    // taken after this call: it puts a new set in place.
    empty();
    RowSet& rows = *cds_disease;
    for (const QJsonValue& v : filings.toArray()) {
        const QJsonObject f = v.toObject();
        const QString code = TextOf(f.value(QStringLiteral("opsp_dise_code")));
        // The dates are compared as text, which gives the right order as long as they are written
        // year first with fixed width. With 2024-01-01 stored, a filing from 2023-05-01 is
        // skipped, while one from 2024-01-01 or later overwrites the row in its old place.
        const QString begin = TextOf(f.value(QStringLiteral("begndate")));
        int row = -1;
        for (int r = 0; r < rows.count() && row < 0; ++r)
            if (rows.value(r, QStringLiteral("BM")).toString() == code)
                row = r;
        // Per disease the filing that starts last; on equal dates the later one of the answer.
        if (row >= 0 && rows.value(row, QStringLiteral("begndate")).toString() > begin)
            continue;
        if (row < 0)
            row = rows.Append();
        rows.setValue(row, QStringLiteral("BM"), code);
        // The period is added to the name for display, as in NAME【2024-01-01至2025-12-31】.
        // PreSettle cuts the text at the opening bracket to get the plain name back, so the two
        // must use the same bracket.
        rows.setValue(row, QStringLiteral("MC"),
                      TextOf(f.value(QStringLiteral("opsp_dise_name"))) + QStringLiteral("【") + begin +
                          QStringLiteral("至") + TextOf(f.value(QStringLiteral("enddate"))) + QStringLiteral("】"));
        rows.setValue(row, QStringLiteral("begndate"), begin);
    }
    fillDiseaseBox();
}

// ---- Pre-settlement ----

void TFormYB_NationSettlement::BtnPreSettlementClick()
{
    if (!PreSettle())
        return;
    service_.RunRuleAnalysis(this, dm_.Settings.YB_UserType == QLatin1String("1") ? QStringLiteral("7")
                                                                                   : QStringLiteral("10"));
    BtnSettlement->setEnabled(true);
}

// Stores the user's choices in the service, asks for the trial settlement and shows the answer.
// Returns false without touching the amounts when a choice is missing or no usable answer came,
// and true once the result is displayed.
bool TFormYB_NationSettlement::PreSettle()
{
    if (service_.Insutype.isEmpty())
        return false;
    const QString type = medType();
    if (WarnIfEmpty(this, type, QStringLiteral("医疗类别")))
        return false;
    // The service calls below receive only the parent window and the output object, so the choices
    // travel in the fields of service_. They have to be set before the call.
    service_.MedType = type;
    if (service_.IsChronicMedType(type)) {
        const QString code = DBLookupComboboxEh_disease->currentIndex() >= 0
                                 ? DBLookupComboboxEh_disease->currentData().toString()
                                 : QString();
        if (WarnIfEmpty(this, code, QStringLiteral("病种")))
            return false;
        const QString shown = DBLookupComboboxEh_disease->currentText();
        // Undoes the display form built in LoadDiseases: the part before the bracket is the name,
        // and a text without a bracket is used whole.
        const qsizetype bracket = shown.indexOf(QStringLiteral("【"));
        service_.DiseaseCode = code;
        service_.DiseaseName = bracket < 0 ? shown : shown.left(bracket);
    } else {
        // A disease from an earlier chronic pre-settlement must not go along with a type that
        // takes none.
        service_.DiseaseCode.clear();
        service_.DiseaseName.clear();
    }
    service_.AcctUsedFlag = rb_acct_used_flag0->isChecked()   ? QStringLiteral("0")
                            : rb_acct_used_flag2->isChecked() ? QStringLiteral("2")
                                                              : QStringLiteral("1");
    QJsonObject output;
    // The medical type selects one of two service calls. Both fill the same kind of output, so
    // everything after this line is common to them.
    const bool answered = service_.IsPharmacyTrade(type) ? service_.PreSettle(this, output)
                                                          : service_.PreSettlePrescription(this, output);
    // An empty object counts as a failure too, even if the call reported success.
    if (!answered || output.isEmpty())
        return false;

    if (output.value(QStringLiteral("setlinfo")).isObject()) {
        const QJsonObject setlinfo = output.value(QStringLiteral("setlinfo")).toObject();
        for (const AmountEdit& a : kAmounts) {
            const QString key = QString::fromLatin1(a.key);
            // Skips the wallet entry, which has no key, and amounts the answer does not contain.
            if (!key.isEmpty() && setlinfo.contains(key))
                (this->*(a.edit))->setText(amountText(setlinfo.value(key)));
        }
        if (setlinfo.contains(QStringLiteral("clr_type")))
            service_.ClrType = TextOf(setlinfo.value(QStringLiteral("clr_type")));
        if (setlinfo.contains(QStringLiteral("clr_optins")))
            service_.ClrOptins = TextOf(setlinfo.value(QStringLiteral("clr_optins")));
        // An absent, empty or literal null clearing office is replaced by the area code of the
        // place of treatment. This comes before FillEncounterAmounts, so the service already has
        // its final value at that point.
        if (service_.ClrOptins.isEmpty() || service_.ClrOptins == QLatin1String("null"))
            service_.ClrOptins = service_.Api->MdtrtareaAdmvs;
        service_.FillEncounterAmounts(setlinfo);
    }

    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    cds_setldetail.swap(fresh);
    RowSet& lines = *cds_setldetail;
    InitSetlDetailFields();
    // A missing setldetail gives an empty array and therefore an empty grid. Values are copied as
    // text, and keys that are absent leave their cell unset.
    for (const QJsonValue& v : output.value(QStringLiteral("setldetail")).toArray()) {
        const QJsonObject d = v.toObject();
        const int row = lines.Append();
        for (const char* key : {"fund_pay_type", "fund_pay_type_name", "fund_payamt", "inscp_scp_amt",
                                "crt_payb_lmt_amt", "setl_proc_info"}) {
            const QString k = QString::fromLatin1(key);
            if (d.contains(k))
                lines.setValue(row, k, TextOf(d.value(k)));
        }
        // The wallet amount is taken from the line of this fund type. If several lines carry the
        // type, the last one stands.
        if (TextOf(d.value(QStringLiteral("fund_pay_type"))) == kWalletFund)
            edt_wlt_pay->setText(amountText(d.value(QStringLiteral("fund_payamt"))));
    }
    nation::ShowReadOnly(*DBGridEh2, lines);
    if (lines.count() > 0)
        DBGridEh2->view()->setCurrentIndex(DBGridEh2->model()->index(0, 1));

    // The displayed text is parsed back into a number. Empty text gives 0, so the message appears
    // only for a positive cash part.
    if (edt_psn_cash_pay->text().toDouble() > 0)
        ShowMessageInfo(this, QStringLiteral("个人现金支出") + edt_psn_cash_pay->text() + QStringLiteral("元！"),
                        QStringLiteral("提示信息"));
    return true;
}

// ---- The other actions ----

void TFormYB_NationSettlement::BtnTreatmentCheckClick()
{
    // Asks for the entitlements of the current insurance row under the chosen medical type, as of
    // today at midnight, for example 2024-03-05 00:00:00. The rows go to a separate dialog.
    const QString type = medType();
    if (WarnIfEmpty(this, type, QStringLiteral("医疗类别")))
        return;
    QJsonValue result;
    if (!service_.CheckTreatment(this, service_.Insutype, type,
                                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                     QStringLiteral(" 00:00:00"),
                                 result))
        return;
    QDialog* dialog = TYB_NationService::CreateDialog(QStringLiteral("TFormYB_Dyjc"), this);
    if (!dialog)
        return;
    // The answer may be the list itself or an object holding it under trtinfo. A dialog of another
    // class is still opened, but gets no rows.
    if (auto* entitlement = qobject_cast<TFormYB_Dyjc*>(dialog))
        entitlement->FillRows(result.isArray() ? result.toArray()
                                               : result.toObject().value(QStringLiteral("trtinfo")).toArray());
    dialog->exec();
    // The dialog is a child of this form and would otherwise stay until the form is destroyed, one
    // more for each press of the button.
    delete dialog;
}

void TFormYB_NationSettlement::BtnApproveClick()
{
    // A new filing of this person: the person and the insurance type.
    const QString className = QStringLiteral("TFormYB_MBBA_Add");
    // Stops here if the window class is not available, before any window is created.
    if (!WindowRegistry::Require(className, className, this))
        return;
    // The values are passed by position: person number, name, insurance type. The receiving window
    // has to read them in this order.
    QWidget* window = WindowRegistry::Create(
        className, this, {edt_psn_no->text(), edt_psn_name->text(), service_.Insutype});
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog) {
        // Whatever was created is released if it is not a QDialog, since only a dialog can be run
        // with exec. Deleting a null pointer does nothing, so a failed creation takes the same
        // path.
        delete window;
        WindowRegistry::SayMissing(this, className);
        return;
    }
    dialog->exec();
    delete dialog;
}

void TFormYB_NationSettlement::BtnLimitClick()
{
    // The limit belongs to one disease, so the code comes from the disease box and an empty box
    // ends in a warning. The medical type is not looked at here.
    const QString code = DBLookupComboboxEh_disease->currentIndex() >= 0
                             ? DBLookupComboboxEh_disease->currentData().toString()
                             : QString();
    if (WarnIfEmpty(this, code, QStringLiteral("病种")))
        return;
    QJsonValue result;
    if (!service_.QueryChronicBalance(this, service_.Insutype, code, edt_psn_no->text(), result))
        return;
    const QJsonObject limits = result.toObject();
    ShowMessageInfo(this,
                    QStringLiteral("病种总限额：") + TextOf(limits.value(QStringLiteral("diseLimit"))) +
                        QStringLiteral("  剩余限额：") + TextOf(limits.value(QStringLiteral("spLimit"))),
                    QStringLiteral("提示信息"));
}

void TFormYB_NationSettlement::BtnChangePassClick() { service_.ChangeCardPassword(this); }

void TFormYB_NationSettlement::BtnActionClick() { reject(); }

// Ends a sale: the transport is released, the person is cleared and the medical type is remembered
// for the next construction of the form. The window itself is not hidden here.
void TFormYB_NationSettlement::SaveAndClose()
{
    service_.ReleaseTransport();
    ClearAll();
    // Read after ClearAll, which leaves this box alone. An empty selection is not written, so the
    // previously stored type stays in place.
    const QString type = medType();
    if (!type.isEmpty() && dm_.IniDefault)
        dm_.IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("MedicalType"), type);
}
