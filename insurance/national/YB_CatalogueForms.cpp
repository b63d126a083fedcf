#include "YB_CatalogueForms.h"

#include "YB_NationService.h"

#include "base/Prompter.h"
#include "docs/DataUtils.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The dictionary types in the platform's order, with the titles kept here (an empty title: the
// item shows its type alone).
struct Dictionary {
    const char* type;
    const char* title;
};
const Dictionary kDictionaries[] = {
    {"dcla_souc", "申报来源"},
    {"matn_type", "生育类别"},
    {"birctrl_type", "计划生育手术类别"},
    {"nwb_flag", "新生儿标志"},
    {"hosp_appr_flag", "医院审批标志"},
    {"hosp_prep_flag", "医疗机构制剂标志"},
    {"tcmdrug_used_way", "中药使用方式"},
    {"cvlserv_flag", "公务员标志"},
    {"dscg_way", "离院方式"},
    {"psn_type", "人员类别"},
    {"stmt_rslt", "对账结果"},
    {"fixmedins_type", "定点医药机构类型"},
    {"psn_cert_type", "人员证件类型"},
    {"gend", "性别"},
    {"naty", "民族"},
    {"lmt_used_flag", "限制使用标志"},
    {"prodplac_type", "产地类型"},
    {"bas_medn_flag", "基本药物标志"},
    {"hi_nego_drug_flag", "医保谈判药品标志"},
    {"chrgitm_lv", "收费项目等级"},
    {"agnter_rlts", "代办人关系"},
    {"ars_year_ipt_flag", ""},
    {"clr_type", "清算类别"},
    {"refd_setl_flag", "退费结算标志"},
    {"latechb_flag", ""},
    {"pre_pay_flag", ""},
    {"pay_loc", "支付地点类别"},
    {"med_type", "医疗类别"},
    {"cvlserv_lv", "公务员级别"},
    {"insutype", "险种类型"},
    {"vali_flag", "有效标志"},
    {"inhosp_stas", "在院状态"},
    {"cop_flag", ""},
    {"dscg_tkdrug_flag", "出院带药标志"},
    {"mdtrt_cert_type", "就诊凭证类型"},
    {"flxempe_flag", "灵活就业标志"},
    {"list_sp_item_flag", ""},
    {"dedc_hosp_lv", ""},
    {"clr_way", "清算方式"},
    {"matn_fee_flag", ""},
    {"lmtpric_hosp_lv", ""},
    {"med_chrgitm_type", "医疗收费项目类别"},
    {"drord_type", "医嘱类别"},
    {"pret_flag", ""},
    {"drt_reim_flag", ""},
    {"turnaround_hosp_lv", ""},
    {"fund_pay_type", "基金支付类型"},
    {"list_type", "目录类别"},
    {"biz_appy_type", "业务申请类型"},
    {"rx_flag", "处方药标志"},
    {"inv_chg_type", ""},
    {"hi_feesetl_type", ""},
    {"inout_diag_type", ""},
    {"diag_type", "诊断类别"},
    {"bank_type_code", ""},
    {"hosp_lv", "医院等级"},
    {"fix_onln_open_flag", ""},
    {"out_flag", ""},
    {"etip_flag", ""},
    {"chld_medc_flag", ""},
    {"maindiag_flag", "主诊断标志"},
    {"drug_dosform", "药品剂型"},
    {"tcmpat_flag", ""},
    {"prcunt_type", ""},
    {"pacmatl", ""},
    {"min_useunt", ""},
    {"sp_lmtpric_drug_flag", ""},
    {"sp_drug_flag", "特殊药品标志"},
    {"servitem_type", ""},
    {"prod_pacmatl", ""},
    {"case_flag", ""},
    {"highval_mcs_flag", ""},
    {"impt_matl_hmorgn_flag", ""},
    {"impt_itvt_clss_flag", ""},
    {"dspo_used_flag", ""},
    {"trt_chk_type", "待遇检查类型"},
    {"trt_enjymnt_flag", "待遇享受标志"},
    {"vola_amt_stas", ""},
    {"sev_deg", ""},
    {"vola_bhvr_type", ""},
    {"vola_item_type", ""},
    {"transaction_type", ""},
    {"fixmedins_refd_setl_flag", ""},
    {"nwb_adm_type", ""},
    {"trdn_flag", ""},
    {"psn_idet_type", ""},
    {"disa_lv", ""},
    {"nat_regn_code", ""},
    {"adm_way", "入院途径"},
    {"ipt_med_type", ""},
    {"trt_type", ""},
    {"hi_paymtd", ""},
    {"dept", "科别"},
    {"rgst_type_code", ""},
    {"rgst_way_code", ""},
    {"ordr_way_code", ""},
    {"aise_code", ""},
    {"disa_info_code", ""},
    {"symp_code", ""},
    {"rx_type_code", ""},
    {"rx_item_type_code", ""},
    {"tcmdrug_type_code", ""},
    {"medn_type_code", ""},
    {"drug_medc_way_code", ""},
    {"rgst_back", ""},
    {"fstdiag", ""},
    {"rgst_mdtrt", ""},
    {"maindise", ""},
    {"skintst_dicm", ""},
    {"main_medc", ""},
    {"urgt", ""},
    {"mrg_stas", ""},
    {"drug_dicm", ""},
    {"die_autp", ""},
    {"blotype_abo", "ABO血型"},
    {"blotype_rh", "Rh血型"},
    {"die_code", ""},
    {"medcas_qlt_code", ""},
    {"days_rinp_flag_31", ""},
    {"ipt_dise_crsp", ""},
    {"ipt_dise_inscp_code", ""},
    {"dscg_trt_rslt_code", ""},
    {"hbsag", ""},
    {"hcv-ab", ""},
    {"hiv-ab", ""},
    {"hosp_dise_fsttime", ""},
    {"hif_pay_code", ""},
    {"medfee_paymtd_code", ""},
    {"ipt_dise_type_code", ""},
    {"adm_dise_cond_code", ""},
    {"adm_cond_code", ""},
    {"high_dise_evid", ""},
    {"bkup_deg_code", ""},
    {"oprn_oprt_lv_code", ""},
    {"sinc_heal_lv_code", ""},
    {"anst_mtd_code", ""},
    {"oprn_oper_part_code", ""},
    {"anst_lv_code", ""},
    {"oprn_patn_type _code", ""},
    {"main_oprn", ""},
    {"canc_oprn", ""},
    {"back_icu", ""},
    {"drord_item_type", ""},
    {"use_vent", ""},
    {"exam_test_type", ""},
    {"exam_rslt_poit", ""},
    {"exam_rslt_abn", ""},
    {"rpt_type_code", ""},
    {"reta_rslt_code", ""},
    {"exam_test", ""},
    {"bfpn_inhosp_infect", ""},
    {"back_oprn", ""},
    {"selv", ""},
    {"prev_abtl_medn", ""},
    {"oprn_asps", ""},
    {"oprn_asps_ifet", ""},
    {"oprn_merg", ""},
    {"oprn_conc", ""},
    {"out_std_oprn_time", ""},
    {"bld_natu_code", ""},
    {"bld_cat_code", ""},
    {"bld_defs_type_code", ""},
    {"stte_rele", ""},
    {"infect", ""},
    {"mtl_stas_norm", ""},
    {"smok", ""},
    {"drnk", ""},
    {"agre_corp_dset", ""},
    {"matn_stas", ""},
    {"drord_dr_profttl", ""},
    {"med_use_flag", ""},
    {"matn_used_flag", ""},
    {"lmt_cpnd_type", ""},
    {"matn_trt_dclaer_type", ""},
    {"medins_psn_type", ""},
    {"hi_dr_flag", ""},
    {"hosp_agre_refl_flag", ""},
    {"rute", ""},
    {"adm_cond_type", ""},
    {"hi_setl_lv", ""},
    {"hilist_lmtprc_type", ""},
    {"selfpay_prop_psn_type", "自付比例人员类别"},
    {"selfpay_prop_type", "自付比例类型"},
    {"onln_pay_cnfm_flag", ""},
    {"opter_type", "经办人类别"},
    {"mid_setl_flag", ""},
    {"refl_type", ""},
    {"oprn_oprt_type", ""},
    {"patn_cert_type", "患者证件类型"},
    {"prfs", ""},
    {"patn_rlts", ""},
    {"hi_type", ""},
    {"sp_psn_type", ""},
    {"psn_setlway", ""},
    {"unif_purc_drug", ""},
    {"used_frqu", ""},
    {"hlcon", ""},
    {"rx_cotn_flag", ""},
    {"sp_dise_flag", ""},
    {"acct_used_flag", ""},
    {"rx_chk_stas_codg", ""},
    {"delv_stas_codg", ""},
    {"delver_geo_type", ""},
    {"maf_psn_flag", ""},
    {"hilist_lmtpric_type", "医保目录限价类型"},
    {"cum_type_code", "累计类别代码"},
};

QPushButton* button(QWidget* parent, QHBoxLayout* bar, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

}  // namespace

namespace nation {

const QStringList& CatalogueDownloadItems()
{
    static const QStringList items{
        QStringLiteral("【1301】西药中成药目录"),       QStringLiteral("【1302】中药饮片目录"),
        QStringLiteral("【1303】医疗机构制剂目录"),     QStringLiteral("【1305】医疗服务项目目录"),
        QStringLiteral("【1306】医用耗材目录"),         QStringLiteral("【1307】疾病与诊断目录"),
        QStringLiteral("【1308】手术操作目录下载"),     QStringLiteral("【1309】门诊慢特病种目录"),
        QStringLiteral("【1310】按病种付费病种目录下载。"), QStringLiteral("【1311】日间手术治疗病种目录下载。"),
        QStringLiteral("【1313】肿瘤形态学目录下载。"), QStringLiteral("【1314】中医疾病目录下载"),
        QStringLiteral("【1315】中医证候目录下载"),
    };
    return items;
}

const QStringList& CatalogueQueryItems()
{
    static const QStringList items{
        QStringLiteral("【1304】民族药品目录信息"),         QStringLiteral("【1312】医保目录信息"),
        QStringLiteral("【1316】医疗目录与医保目录匹配信息"), QStringLiteral("【1317】医药机构目录匹配信息"),
        QStringLiteral("【1318】医保目录限价信息"),         QStringLiteral("【1319】医保目录先自付比例信息"),
    };
    return items;
}

const QStringList& DictionaryItems()
{
    static const QStringList items = [] {
        QStringList list;
        for (const Dictionary& d : kDictionaries)
            list << QStringLiteral("【") + QString::fromUtf8(d.type) + QStringLiteral("】") + QString::fromUtf8(d.title);
        return list;
    }();
    return items;
}

QJsonObject CatalogueQueryInput(const RowSet& params, const QString& pageNumber, const QString& centreCode)
{
    QJsonObject input;
    for (int r = 0; r < params.count(); ++r) {
        const QString value = params.value(r, QStringLiteral("value")).toString();
        if (!value.isEmpty())
            input.insert(params.value(r, QStringLiteral("key")).toString(), value);
    }
    input.insert(QStringLiteral("updt_time"), QStringLiteral("2020-01-01"));
    input.insert(QStringLiteral("page_size"), QStringLiteral("500"));
    input.insert(QStringLiteral("page_num"), pageNumber.isEmpty() ? QStringLiteral("1") : pageNumber);
    if (!input.contains(QStringLiteral("begndate")))
        input.insert(QStringLiteral("begndate"), QStringLiteral("2020-01-01"));
    if (!input.contains(QStringLiteral("insu_admdvs")))
        input.insert(QStringLiteral("insu_admdvs"), centreCode);
    return input;
}

}  // namespace nation

// ---- the shared part ----

TFormYB_CatalogueBase::TFormYB_CatalogueBase(QWidget* owner, TFormDM& dm, const QString& caption,
                                             const QStringList& items)
    : QDialog(owner), dm_(dm)
{
    setWindowTitle(caption);
    setModal(true);
    resize(1000, 600);
    auto* layout = new QHBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(items);
    ListBox1->setFixedWidth(260);
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    layout->addWidget(ListBox1);
    right_ = new QVBoxLayout;
    layout->addLayout(right_, 1);
    BtnExport = new QPushButton(QStringLiteral("导出"), this);
    BtnExport->setObjectName(QStringLiteral("BtnExport"));
    BtnExport->setAutoDefault(false);
    connect(BtnExport, &QPushButton::clicked, this, &TFormYB_CatalogueBase::BtnExportClick);
}

TFormYB_CatalogueBase::~TFormYB_CatalogueBase() = default;

void TFormYB_CatalogueBase::addResultGrid(const char* name)
{
    grid_ = new DataGrid(this);
    grid_->setObjectName(QLatin1String(name));
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    right_->addWidget(grid_, 1);
    result_ = std::make_unique<nation::ReportResult>(grid_, dm_.MainConnection);
}

QString TFormYB_CatalogueBase::SelectedCode() const
{
    QString code;
    if (QListWidgetItem* item = ListBox1->currentItem())
        TYB_NationService::ExtractBracketed(item->text(), code);
    return code;
}

void TFormYB_CatalogueBase::CloseResult() { result_->Close(); }

void TFormYB_CatalogueBase::BtnExportClick()
{
    if (!result_->isOpen())
        return;
    ExcelExportOptions options;
    options.Title = ListBox1->currentItem() ? ListBox1->currentItem()->text() : windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*grid_->view());
    ExportDataSetToExcel(this, *result_->model(), options);
}

TYB_NationService* TFormYB_CatalogueBase::service() { return nation::RunningService(dm_, this, service_); }

void TFormYB_CatalogueBase::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

// ---- 目录下载 ----

TFormYB_Mlxz::TFormYB_Mlxz(QWidget* owner, TFormDM& dm)
    : TFormYB_CatalogueBase(owner, dm, QStringLiteral("目录下载"), nation::CatalogueDownloadItems())
{
    setObjectName(QStringLiteral("FormYB_Mlxz"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("文件名："), this));
    EdtFilePath = new QLineEdit(this);
    EdtFilePath->setObjectName(QStringLiteral("EdtFilePath"));
    EdtFilePath->setReadOnly(true);
    bar->addWidget(EdtFilePath, 1);
    bar->addWidget(new QLabel(QStringLiteral("版本号："), this));
    EdtVer = new QLineEdit(this);
    EdtVer->setObjectName(QStringLiteral("EdtVer"));
    bar->addWidget(EdtVer);
    BtnDownload = button(this, bar, QStringLiteral("下载"), "BtnDownload");
    bar->addWidget(BtnExport);
    right_->addLayout(bar);
    addResultGrid("DBGridEh1");
    DBGridEh1 = grid_;
    connect(BtnDownload, &QPushButton::clicked, this, &TFormYB_Mlxz::BtnDownloadClick);
}

void TFormYB_Mlxz::BtnDownloadClick()
{
    CloseResult();
    const QString code = SelectedCode();
    TYB_NationService* s = service();
    if (!s)
        return;
    QString path;
    s->DownloadCatalogue(this, code, EdtVer->text(), path);
    EdtFilePath->setText(path);
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        MsgBox(this, QStringLiteral("调用接口下载到本地的文件(") + path + QStringLiteral(")不存在"),
               QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    if (!result_->Open(dm_, code, this))
        return;
    try {
        LoadTextFileToDataSet(path, *result_->rows(), true);
    } catch (const std::exception& e) {
        MsgBox(this, QString::fromUtf8(e.what()), QStringLiteral("提示："), mb::IconWarning);
    }
    result_->rows()->MergeChangeLog();
    result_->Refresh();
}

// ---- 目录查询 ----

TFormYB_Mlcx::TFormYB_Mlcx(QWidget* owner, TFormDM& dm)
    : TFormYB_CatalogueBase(owner, dm, QStringLiteral("目录查询"), nation::CatalogueQueryItems())
{
    setObjectName(QStringLiteral("FormYB_Mlcx"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setFixedHeight(180);
    right_->addWidget(DBGridEh1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("页码："), this));
    Edit_page_num = new QLineEdit(QStringLiteral("1"), this);
    Edit_page_num->setObjectName(QStringLiteral("Edit_page_num"));
    bar->addWidget(Edit_page_num);
    BtnQuery = button(this, bar, QStringLiteral("查询"), "BtnQuery");
    bar->addWidget(BtnExport);
    bar->addStretch(1);
    right_->addLayout(bar);
    addResultGrid("DBGridEh2");
    DBGridEh2 = grid_;
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(BtnQuery, &QPushButton::clicked, this, &TFormYB_Mlcx::BtnQueryClick);
    ListBox1Click();
}

TFormYB_Mlcx::~TFormYB_Mlcx() = default;

void TFormYB_Mlcx::ListBox1Click()
{
    Edit_page_num->setText(QStringLiteral("1"));
    std::unique_ptr<RowSet> params =
        TReportParamService(dm_.MainConnection, QStringLiteral("nation")).GetParamDataSet(SelectedCode());
    auto model = std::make_unique<RowSetModel>(*params);
    DBGridEh1->setModel(model.get());
    std::swap(paramModel_, model);
    std::swap(params_, params);
    for (int i = 0; i < DBGridEh1->columns().size() && i < params_->columns().size(); ++i) {
        GridColumn& g = DBGridEh1->columns()[i];
        const RowSet::Column::Display& d = params_->columns()[i].display;
        g.title = d.caption.isEmpty() ? g.field : d.caption;
        g.width = qMax(d.width, 1) * 8;
        g.visible = d.visible;
        g.readOnly = g.field != QLatin1String("value");
    }
    DBGridEh1->applyColumns();
    CloseResult();
}

QJsonObject TFormYB_Mlcx::BuildParams()
{
    DBGridEh1->commitEdit();
    return nation::CatalogueQueryInput(*params_, Edit_page_num->text(), dm_.Settings.YB_CenterCode);
}

void TFormYB_Mlcx::BtnQueryClick()
{
    CloseResult();
    const QString code = SelectedCode();
    const QJsonObject input = BuildParams();
    TYB_NationService* s = service();
    if (!s)
        return;
    QJsonValue output;
    if (!s->QueryCatalogue(this, code, input, output))
        return;
    if (result_->Open(dm_, code, this)) {
        nation::FillReportRows(output.toObject().value(QStringLiteral("data")).toArray(), *result_->rows());
        result_->Refresh();
    }
    // The next 查询 fetches the following page.
    Edit_page_num->setText(QString::number(input.value(QStringLiteral("page_num")).toString().toInt() + 1));
}

// ---- 字典查询 ----

TFormYB_Zdcx::TFormYB_Zdcx(QWidget* owner, TFormDM& dm)
    : TFormYB_CatalogueBase(owner, dm, QStringLiteral("字典查询"), nation::DictionaryItems())
{
    setObjectName(QStringLiteral("FormYB_Zdcx"));
    auto* bar = new QHBoxLayout;
    BtnQuery = button(this, bar, QStringLiteral("查询"), "BtnQuery");
    bar->addWidget(BtnExport);
    bar->addStretch(1);
    right_->addLayout(bar);
    addResultGrid("DBGridEh3");
    DBGridEh3 = grid_;
    connect(BtnQuery, &QPushButton::clicked, this, &TFormYB_Zdcx::BtnQueryClick);
}

void TFormYB_Zdcx::BtnQueryClick()
{
    CloseResult();
    const QString type = SelectedCode();
    TYB_NationService* s = service();
    if (!s)
        return;
    QJsonArray list;
    if (!s->QueryDictionary(this, type, QString(), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                            QStringLiteral("1"), list))
        return;
    if (!result_->Open(dm_, QStringLiteral("dic"), this))
        return;
    RowSet& rows = *result_->rows();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        const int row = rows.Append();
        if (rows.columnIndex(QStringLiteral("value")) >= 0)
            rows.setValue(row, QStringLiteral("value"), o.value(QStringLiteral("value")).toVariant().toString());
        if (rows.columnIndex(QStringLiteral("label")) >= 0)
            rows.setValue(row, QStringLiteral("label"), o.value(QStringLiteral("label")).toVariant().toString());
    }
    rows.MergeChangeLog();
    result_->Refresh();
}

void RegisterCatalogueWindows()
{
    WindowRegistry::Register(QStringLiteral("TYB_Nation.ShowMlxz"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_Mlxz(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TYB_Nation.ShowMlcx"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_Mlcx(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TYB_Nation.ShowZdcx"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_Zdcx(owner, *FormDM);
    });
}
