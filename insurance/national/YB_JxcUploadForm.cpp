/*
 * Runs a modal dialog of three pages that share one date range and one department: uploads and
 * deletion by batch, the upload status of bill lines, and the lines the platform rejected.
 * Handlers fetch the service first or through PrepareInterface, then take the 广州 route, call the
 * service directly or send a request through one of the Mi functions. Direct calls mostly report a
 * count and an error text, shown by ShowUploadResult, while the Mi functions answer with JSON that
 * must pass refused() before it is used. The two query pages copy that JSON into row sets which
 * the grids read through models, so each model is refreshed after its rows change.
 */
#include "YB_JxcUploadForm.h"

#include "NationRegional.h"
#include "YB_MedInsureApi.h"
#include "YB_NationService.h"
#include "YB_QueryFrame.h"

#include "base/DateHelpers.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "docs/DataUtils.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// What an upload returns, got while the busy cursor shows.
template <class Upload>
int underBusyCursor(Upload upload)
{
    // The cursor object lives only until the result is computed, so it is gone before the caller
    // opens a message box.
    WaitCursor busy;
    return upload();
}

// The department code sent when nothing is selected; the constructor also looks for the entry that
// carries it.
const QString kAll = QStringLiteral("%");
// Section and key under which done() stores the check box and the constructor reads it back; both
// must use the same names.
const QString kSection = QStringLiteral("JxcUpload");
const QString kAutoUpload = QStringLiteral("AutoUpload");
// Indexed by the button id of RadioGroup1, so the order must follow its captions: id 2, 销售出库单,
// gives "XSD".
const char* const kBillKinds[] = {"RKD", "THD", "XSD", "XTD"};
// The platform route's stock changes in order; a transfer ("DBD") goes as its two directions,
// each with its own mark.
const char* const kStockChangeKinds[] = {"DCD", "DRD", "BSD", "BYD", "PY", "PK"};

QPushButton* button(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog push buttons are auto-default, so Enter in a field could click one; here Enter
    // is meant to move the focus.
    b->setAutoDefault(false);
    return b;
}

// Builds a titled box of radio buttons whose ids are their positions in `items`. The handlers
// compare these ids with fixed numbers, so reordering the captions changes what is sent.
QButtonGroup* radioGroup(QWidget* parent, QVBoxLayout* into, const QString& title, const QStringList& items,
                         int checked, const char* name)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(box);
    // The box and the group share one object name; a search by name has to give the type as well.
    auto* group = new QButtonGroup(parent);
    group->setObjectName(QLatin1String(name));
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], box);
        row->addWidget(r);
        group->addButton(r, i);
        r->setChecked(i == checked);
    }
    into->addWidget(box);
    return group;
}

// The rows of a Dispatcher answer: its parsed output when that is an array, else its data.
QJsonValue answerRows(const QJsonObject& answer)
{
    const QJsonValue output = answer.value(QStringLiteral("output"));
    if (output.isArray())
        return output;
    // The rows may sit one level deeper, as in {"output": {"data": [...]}}.
    if (output.isObject() && output.toObject().value(QStringLiteral("data")).isArray())
        return output.toObject().value(QStringLiteral("data"));
    // With no "data" key this is an undefined value, not an empty array.
    return answer.value(QStringLiteral("data"));
}

// Makes a read-only grid and copies caption, width and visibility from the row set's fields.
// Columns are paired by position, so the fields must be defined before the model and the grid are
// made.
DataGrid* gridOn(QWidget* parent, const char* name, RowSetModel* model, const RowSet& rows)
{
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setModel(model);
    // Stops at the shorter of the two lists, so a difference in length cannot index past either
    // end.
    for (int i = 0; i < grid->columns().size() && i < rows.columns().size(); ++i) {
        GridColumn& g = grid->columns()[i];
        const RowSet::Column::Display& d = rows.columns()[i].display;
        g.title = d.caption;
        // The declared width is multiplied by 8: 20 becomes 160, and 0 is raised to 1 and becomes
        // 8.
        g.width = qMax(d.width, 1) * 8;
        g.visible = d.visible;
        g.readOnly = true;
    }
    grid->applyColumns();
    return grid;
}

}  // namespace

// Builds the pages from top to bottom, defines the fields of each row set before its model, and
// connects the signals last. The closing call to RadioGroup2Click brings the page 2 buttons in
// line with the preselected radio buttons.
TFormYB_JxcUpload::TFormYB_JxcUpload(QWidget* owner, TFormDM& dm)
    : QDialog(owner), dm_(dm), departments_(dm.MainConnection), uploadInfo_(dm.MainConnection),
      invalidInfo_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormYB_JxcUpload"));
    setWindowTitle(QStringLiteral("进销存上传"));
    setModal(true);
    resize(980, 620);
    auto* layout = new QVBoxLayout(this);

    // Header: period, presets, department ("%" preselected).
    auto* header = new QHBoxLayout;
    // The session's date is preferred to the computer's, which serves only when the session has no
    // valid one.
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    header->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    DateTimePicker1 = DateHelpers::NewDateBox(this, "DateTimePicker1", today);
    DateTimePicker2 = DateHelpers::NewDateBox(this, "DateTimePicker2", today);
    header->addWidget(DateTimePicker1);
    header->addWidget(new QLabel(QStringLiteral("至"), this));
    header->addWidget(DateTimePicker2);
    CmbJxcPeriod = new QComboBox(this);
    CmbJxcPeriod->setObjectName(QStringLiteral("CmbJxcPeriod"));
    DateHelpers::FillDatePresets(CmbJxcPeriod);
    header->addWidget(CmbJxcPeriod);
    header->addWidget(new QLabel(QStringLiteral("部门："), this));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    LoadDepartmentLookup(dm_, departments_, false, true, QStringLiteral("ALL"));
    // The caption is trimmed for display, but the code is kept exactly as loaded because it goes
    // into the requests.
    for (int r = 0; r < departments_.count(); ++r)
        DBLookupComboboxEh_BM->addItem(departments_.value(r, QStringLiteral("MC")).toString().trimmed(),
                                       departments_.value(r, QStringLiteral("BM")).toString());
    // findData gives -1 when there is no "%" entry, and qMax turns that into the first entry. With
    // an empty list nothing gets selected, and departmentCode() falls back to "%".
    DBLookupComboboxEh_BM->setCurrentIndex(qMax(0, DBLookupComboboxEh_BM->findData(kAll)));
    header->addWidget(DBLookupComboboxEh_BM);
    header->addStretch(1);
    layout->addLayout(header);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    // Page 1: the uploads.
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("数据上传"));
    auto* page1 = new QVBoxLayout(TabSheet1);
    auto* buttons = new QGridLayout;
    int at = 0;
    // Places the buttons in two columns in the order of the calls: the fifth has at = 4 and lands
    // in row 2, column 0. Inserting a call shifts the buttons after it.
    const auto upload = [&](const QString& caption, const char* name) {
        QPushButton* b = button(TabSheet1, caption, name);
        buttons->addWidget(b, at / 2, at % 2);
        ++at;
        return b;
    };
    BtnBeginStockUpload = upload(QStringLiteral("商品盘存上传"), "BtnBeginStockUpload");
    BtnChangeStockUpload = upload(QStringLiteral("商品库存变更上传"), "BtnChangeStockUpload");
    BtnPurchaseInUpload = upload(QStringLiteral("商品采购上传"), "BtnPurchaseInUpload");
    BtnPurchaseReturnUpload = upload(QStringLiteral("商品采购退货上传"), "BtnPurchaseReturnUpload");
    BtnSalesOutUpload = upload(QStringLiteral("商品销售上传"), "BtnSalesOutUpload");
    BtnSalesReturnUpload = upload(QStringLiteral("商品销售退货上传"), "BtnSalesReturnUpload");
    BtnCurrentStockUpload = upload(QStringLiteral("商品库存信息上传"), "BtnCurrentStockUpload");
    BtnSupplierUpload = upload(QStringLiteral("商品企业信息上传"), "BtnSupplierUpload");
    BtnFundUpload = upload(QStringLiteral("医疗保障基金结算清单信息上传"), "BtnFundUpload");
    BtnCashPayUpload = upload(QStringLiteral("自费病人费用明细信息上传"), "BtnCashPayUpload");
    BtnUploadAll = upload(QStringLiteral("上传全部进销存数据"), "BtnUploadAll");
    BtnBaseInfoUpload = upload(QStringLiteral("医疗机构基本信息上传"), "BtnBaseInfoUpload");
    BtnUploadRetail = upload(QStringLiteral("阿里健康《码上放心药品追溯平台》出入库单据上传"), "BtnUploadRetail");
    BtnUploadUDI = upload(QStringLiteral("上传医疗器械UDI追溯信息"), "BtnUploadUDI");
    page1->addLayout(buttons);
    auto* GroupBox1 = new QGroupBox(QStringLiteral("商品信息删除"), TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* del = new QHBoxLayout(GroupBox1);
    // The leading number of each caption is the type code that BtnDeleteClick sends.
    RadioButton1 = new QRadioButton(QStringLiteral("1-盘存信息"), GroupBox1);
    RadioButton2 = new QRadioButton(QStringLiteral("2-库存变更信息"), GroupBox1);
    RadioButton3 = new QRadioButton(QStringLiteral("3-采购信息"), GroupBox1);
    RadioButton4 = new QRadioButton(QStringLiteral("4-销售信息"), GroupBox1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    RadioButton1->setChecked(true);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        del->addWidget(r);
    del->addWidget(new QLabel(QStringLiteral("批次流水号："), GroupBox1));
    EdtBatchNo = new QLineEdit(GroupBox1);
    EdtBatchNo->setObjectName(QStringLiteral("EdtBatchNo"));
    del->addWidget(EdtBatchNo);
    BtnDelete = button(GroupBox1, QStringLiteral("删除"), "BtnDelete");
    del->addWidget(BtnDelete);
    page1->addWidget(GroupBox1);
    CheckBox1 = new QCheckBox(QStringLiteral("每小时自动上传一次"), TabSheet1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    page1->addWidget(CheckBox1);
    page1->addStretch(1);

    // Page 2: the local service's upload status.
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("查询数据上传状态"));
    auto* page2 = new QVBoxLayout(TabSheet2);
    auto* choices = new QHBoxLayout;
    auto* kinds = new QVBoxLayout;
    // Sales bills that are not yet uploaded are the starting choice, ids 2 and 1, which is the one
    // combination that enables 补传.
    RadioGroup1 = radioGroup(TabSheet2, kinds, QStringLiteral("单据类型"),
                             {QStringLiteral("采购入库单"), QStringLiteral("采购退货单"), QStringLiteral("销售出库单"),
                              QStringLiteral("销售退货单")},
                             2, "RadioGroup1");
    RadioGroup2 = radioGroup(TabSheet2, kinds, QStringLiteral("上传状态"),
                             {QStringLiteral("全部"), QStringLiteral("未上传"), QStringLiteral("已上传")}, 1, "RadioGroup2");
    choices->addLayout(kinds);
    auto* statusBar = new QHBoxLayout;
    statusBar->addWidget(new QLabel(QStringLiteral("单据编号："), TabSheet2));
    Edit_ID1 = new QLineEdit(TabSheet2);
    Edit_ID1->setObjectName(QStringLiteral("Edit_ID1"));
    statusBar->addWidget(Edit_ID1);
    BtnGetUploadedInfo = button(TabSheet2, QStringLiteral("查询"), "BtnGetUploadedInfo");
    BtnUpload = button(TabSheet2, QStringLiteral("上传"), "BtnUpload");
    BtnReUpload = button(TabSheet2, QStringLiteral("补传"), "BtnReUpload");
    BtnRemove = button(TabSheet2, QStringLiteral("删除上传"), "BtnRemove");
    BtnSwitch = button(TabSheet2, QStringLiteral("更正上传状态"), "BtnSwitch");
    for (QPushButton* b : {BtnGetUploadedInfo, BtnUpload, BtnReUpload, BtnRemove, BtnSwitch})
        statusBar->addWidget(b);
    statusBar->addStretch(1);
    choices->addLayout(statusBar, 1);
    page2->addLayout(choices);
    // Names and types are plain Latin text while captions are UTF-8, hence the different
    // conversions.
    const auto field = [](RowSet& rows, const char* name, const char* caption, const char* type, int size, int width,
                          bool visible = true) {
        TDataSetUtils::AddField(rows, QLatin1String(name), QString::fromUtf8(caption), QLatin1String(type), size, width,
                                visible);
    };
    // In the order the grid shows them; XH is kept for the correction only.
    field(uploadInfo_, "is_upload", "已上传", "int", 0, 10);
    field(uploadInfo_, "error", "失败原因", "string", 255, 20);
    field(uploadInfo_, "RQ", "单据日期", "datetime", 0, 20);
    field(uploadInfo_, "ID", "单据编号", "string", 255, 20);
    field(uploadInfo_, "YPBM", "药品编码", "string", 255, 20);
    field(uploadInfo_, "YPMC", "药品名称", "string", 255, 30);
    field(uploadInfo_, "SCPH", "生产批号", "string", 255, 20);
    field(uploadInfo_, "SL", "数量", "decimal", 0, 10);
    field(uploadInfo_, "DJ", "单价", "decimal", 0, 10);
    field(uploadInfo_, "HJ", "金额", "decimal", 0, 16);
    field(uploadInfo_, "XH", "序号", "int", 0, 10, false);
    // Made after the fields, since gridOn pairs the model's columns with them by position.
    uploadModel_ = std::make_unique<RowSetModel>(uploadInfo_);
    DBGridEh1 = gridOn(TabSheet2, "DBGridEh1", uploadModel_.get(), uploadInfo_);
    {
        // Column 0 is is_upload because that field is added first; moving the field means changing
        // this index. The tick is set for the value 1 and clear for 0.
        GridColumn& flag = DBGridEh1->columns()[0];
        flag.tick = true;
        flag.checkedValue = QStringLiteral("1");
        flag.uncheckedValue = QStringLiteral("0");
        DBGridEh1->applyColumns();
    }
    // The tick only shows the state; it is changed through BtnSwitchClick, not in the grid.
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page2->addWidget(DBGridEh1, 1);

    // Page 3: the platform's rejected lines.
    TabSheet3 = new QWidget(PageControl1);
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QStringLiteral("查询已上传异常数据"));
    auto* page3 = new QVBoxLayout(TabSheet3);
    auto* invalidBar = new QHBoxLayout;
    invalidBar->addWidget(new QLabel(QStringLiteral("单据编号："), TabSheet3));
    Edit_ID2 = new QLineEdit(TabSheet3);
    Edit_ID2->setObjectName(QStringLiteral("Edit_ID2"));
    invalidBar->addWidget(Edit_ID2);
    BtnGetInvalidInfo = button(TabSheet3, QStringLiteral("查询"), "BtnGetInvalidInfo");
    BtnExport = button(TabSheet3, QStringLiteral("导出"), "BtnExport");
    invalidBar->addWidget(BtnGetInvalidInfo);
    invalidBar->addWidget(BtnExport);
    invalidBar->addStretch(1);
    page3->addLayout(invalidBar);
    field(invalidInfo_, "RQ", "单据日期", "datetime", 0, 20);
    field(invalidInfo_, "ID", "单据编号", "string", 255, 20);
    field(invalidInfo_, "NB", "序号", "string", 255, 10);
    field(invalidInfo_, "YPBM", "药品编码", "string", 255, 20);
    field(invalidInfo_, "YPMC", "药品名称", "string", 255, 30);
    field(invalidInfo_, "SCPH", "生产批号", "string", 255, 20);
    // Loaded with the other fields but hidden from the grid.
    field(invalidInfo_, "SL", "数量", "decimal", 0, 10, false);
    field(invalidInfo_, "remark", "备注", "string", 500, 200);
    invalidModel_ = std::make_unique<RowSetModel>(invalidInfo_);
    DBGridEh2 = gridOn(TabSheet3, "DBGridEh2", invalidModel_.get(), invalidInfo_);
    DBGridEh2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page3->addWidget(DBGridEh2, 1);

    // Without an ini file the box starts unticked.
    CheckBox1->setChecked(dm_.IniDefault && dm_.IniDefault->ReadBool(kSection, kAutoUpload, false));

    // activated fires for the user's choice, not for changes made in code, and also when the same
    // entry is picked again, so a preset can be reapplied after the dates were edited. The session
    // date is read anew each time.
    connect(CmbJxcPeriod, &QComboBox::activated, this, [this] {
        const QDate session = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
        DateHelpers::GetPresetDateRange(CmbJxcPeriod->currentText(), session, DateTimePicker1, DateTimePicker2);
    });
    // Lets each button be tied to a handler without arguments; the signal's `checked` value is
    // dropped.
    const auto on = [this](QPushButton* b, void (TFormYB_JxcUpload::*handler)()) {
        connect(b, &QPushButton::clicked, this, handler);
    };
    on(BtnBeginStockUpload, &TFormYB_JxcUpload::BtnBeginStockUploadClick);
    on(BtnChangeStockUpload, &TFormYB_JxcUpload::BtnChangeStockUploadClick);
    on(BtnPurchaseInUpload, &TFormYB_JxcUpload::BtnPurchaseInUploadClick);
    on(BtnPurchaseReturnUpload, &TFormYB_JxcUpload::BtnPurchaseReturnUploadClick);
    on(BtnSalesOutUpload, &TFormYB_JxcUpload::BtnSalesOutUploadClick);
    on(BtnSalesReturnUpload, &TFormYB_JxcUpload::BtnSalesReturnUploadClick);
    on(BtnCurrentStockUpload, &TFormYB_JxcUpload::BtnCurrentStockUploadClick);
    on(BtnSupplierUpload, &TFormYB_JxcUpload::BtnSupplierUploadClick);
    on(BtnFundUpload, &TFormYB_JxcUpload::BtnFundUploadClick);
    on(BtnCashPayUpload, &TFormYB_JxcUpload::BtnCashPayUploadClick);
    on(BtnUploadAll, &TFormYB_JxcUpload::BtnUploadAllClick);
    on(BtnBaseInfoUpload, &TFormYB_JxcUpload::BtnBaseInfoUploadClick);
    on(BtnUploadRetail, &TFormYB_JxcUpload::BtnUploadRetailClick);
    on(BtnUploadUDI, &TFormYB_JxcUpload::BtnUploadUDIClick);
    on(BtnDelete, &TFormYB_JxcUpload::BtnDeleteClick);
    on(BtnGetUploadedInfo, &TFormYB_JxcUpload::BtnGetUploadedInfoClick);
    on(BtnUpload, &TFormYB_JxcUpload::BtnUploadClick);
    on(BtnReUpload, &TFormYB_JxcUpload::BtnReUploadClick);
    on(BtnRemove, &TFormYB_JxcUpload::BtnRemoveClick);
    on(BtnSwitch, &TFormYB_JxcUpload::BtnSwitchClick);
    on(BtnGetInvalidInfo, &TFormYB_JxcUpload::BtnGetInvalidInfoClick);
    on(BtnExport, &TFormYB_JxcUpload::BtnExportClick);
    // Both groups lead to the same handler because 补传 depends on the bill kind as well as on the
    // status.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RadioGroup2Click(); });
    connect(RadioGroup2, &QButtonGroup::idClicked, this, [this] { RadioGroup2Click(); });
    // idClicked comes only from user clicks, so the starting state has to be set by hand.
    RadioGroup2Click();
}

TFormYB_JxcUpload::~TFormYB_JxcUpload() = default;

// The result can be null and is tested by the handlers that call this first. Those that use it
// without a test do so after PrepareInterface has returned true, which needs a service.
TYB_NationService* TFormYB_JxcUpload::service() { return nation::RunningService(dm_, this, service_); }

// An exact comparison with the setting: "广州市" would not match and would take the platform route.
bool TFormYB_JxcUpload::isGuangzhou()
{
    return dm_.Settings.YB_District == QStringLiteral("广州");
}

// An index below 0 means that no department is selected.
QString TFormYB_JxcUpload::departmentCode() const
{
    return DBLookupComboboxEh_BM->currentIndex() < 0 ? kAll : DBLookupComboboxEh_BM->currentData().toString();
}

// Month and day are padded to two digits, so 5 March ends in "03-05". An invalid date gives an
// empty text.
QString TFormYB_JxcUpload::dayText(const QDate& date) const { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// Must succeed before a platform upload. The steps run in order and stop at the first failure:
// configuration, service, interface, sign-in. Callers simply return on false.
bool TFormYB_JxcUpload::PrepareInterface()
{
    if (!dm_.CheckInsuranceConfigured(this))
        return false;
    TYB_NationService* s = service();
    return s && s->Api->InitInterface(this, false) && s->Api->EnsureSignedIn(this);
}

// The error text decides: when it is set the count is ignored. Without an error a count of 12 is
// named in the message, while zero or a negative count gives the plain completion message.
void TFormYB_JxcUpload::ShowUploadResult(int count, const QString& error)
{
    if (!error.isEmpty())
        ShowErrorBox(this, QStringLiteral("上传失败"), error);
    else if (count > 0)
        ShowMessageInfo(this, QStringLiteral("上传完成,共上传 ") + QString::number(count) + QStringLiteral(" 条记录"));
    else
        ShowMessageInfo(this, QStringLiteral("上传完成"));
}

// With no button checked the id is -1, and the kind falls back to sales bills.
QString TFormYB_JxcUpload::SelectedBillKind() const
{
    const int id = RadioGroup1->checkedId();
    return id >= 0 && id < 4 ? QLatin1String(kBillKinds[id]) : QStringLiteral("XSD");
}

// Tells whether the answer is a refusal and, if so, shows its message, so callers add no error box
// of their own. Going through a variant makes the number 0 and the text "0" equal; other codes,
// and an answer without one, count as accepted.
bool TFormYB_JxcUpload::refused(const QJsonObject& answer)
{
    if (answer.value(QStringLiteral("code")).toVariant().toString() != QLatin1String("0"))
        return false;
    ShowErrorBox(this, answer.value(QStringLiteral("message")).toVariant().toString());
    return true;
}

// Asks for confirmation, sends one request and reports the outcome. Page 1 passes an empty bill
// number and page 2 the ID of the current row; department and dates go along in both cases.
// Signing in is left to the caller, and the page 1 handlers do it before they come here.
void TFormYB_JxcUpload::UploadBills(const QString& billMode, const QString& billNo)
{
    if (!AskYesNo(this, QStringLiteral("您确信要上传数据吗？")))
        return;
    TYB_NationService* s = service();
    if (!s)
        return;
    QJsonObject answer;
    {
        // The inner block ends the busy cursor before a message box can open.
        WaitCursor busy;
        answer = MiUploadPssInfo(*s->Api, billMode, billNo, departmentCode(), dayText(DateTimePicker1->date()),
                                 dayText(DateTimePicker2->date()));
    }
    if (!refused(answer))
        ShowUploadSucceeded(this);
}

// ---- Page 1 ----

void TFormYB_JxcUpload::BtnBeginStockUploadClick()
{
    TYB_NationService* s = service();
    if (!s)
        return;
    // 广州 has its own call, made without PrepareInterface; this dialog stays the parent and adds no
    // result message.
    if (isGuangzhou()) {
        s->UploadGuangzhouInventory(this, departmentCode(), DateTimePicker1->date(), DateTimePicker2->date());
        return;
    }
    if (!PrepareInterface())
        return;
    QString error;
    // The call fills `error` through the reference, so it must have returned before
    // ShowUploadResult reads it.
    const int count = underBusyCursor([&] {
        return s->UploadOpeningStock(departmentCode(), error, DateTimePicker1->date(), DateTimePicker2->date());
    });
    ShowUploadResult(count, error);
}

void TFormYB_JxcUpload::BtnChangeStockUploadClick()
{
    TYB_NationService* s = service();
    if (!s)
        return;
    // One call per index from 0 up to kGuangzhouStockChanges, followed by a single closing message
    // for them all.
    if (isGuangzhou()) {
        for (int i = 0; i < nation::kGuangzhouStockChanges; ++i)
            s->UploadGuangzhouStockChanges(this, i, departmentCode(), DateTimePicker1->date(), DateTimePicker2->date());
        ShowMessageInfo(this, QStringLiteral("上传完成"));
        return;
    }
    if (!PrepareInterface())
        return;
    int total = 0;
    QString error;
    // The kinds go one after another and the first error ends the run. If "BSD", the third, fails,
    // then "DCD" and "DRD" have already been sent, and the message shows the error without their
    // count.
    for (const char* kind : kStockChangeKinds) {
        error.clear();
        int count = 0;
        {
            WaitCursor busy;
            count = s->UploadStockChanges(departmentCode(), QLatin1String(kind), DateTimePicker1->date(),
                                          DateTimePicker2->date(), error);
        }
        if (!error.isEmpty()) {
            ShowUploadResult(0, error);
            return;
        }
        // A negative count adds nothing: 5, -1 and 3 give a total of 8.
        total += qMax(count, 0);
    }
    ShowUploadResult(total, error);
}

void TFormYB_JxcUpload::BtnPurchaseInUploadClick()
{
    // For 广州 the bill kind goes together with the title of the document, and the confirmation in
    // UploadBills is not asked.
    if (isGuangzhou()) {
        if (TYB_NationService* s = service())
            s->UploadGuangzhouReceipts(this, QStringLiteral("RKD"), QStringLiteral("商品采购入库单"), departmentCode(),
                                       DateTimePicker1->date(), DateTimePicker2->date());
        return;
    }
    if (PrepareInterface())
        UploadBills(QStringLiteral("RKD"), QString());
}

void TFormYB_JxcUpload::BtnPurchaseReturnUploadClick()
{
    if (isGuangzhou()) {
        if (TYB_NationService* s = service())
            s->UploadGuangzhouReceipts(this, QStringLiteral("THD"), QStringLiteral("商品采购退货单"), departmentCode(),
                                       DateTimePicker1->date(), DateTimePicker2->date());
        return;
    }
    // Elsewhere the same kind code becomes the mode of the general bill request.
    if (PrepareInterface())
        UploadBills(QStringLiteral("THD"), QString());
}

void TFormYB_JxcUpload::BtnSalesOutUploadClick()
{
    // Sales have no branch for 广州 here; each district goes through the sign-in and UploadBills.
    if (PrepareInterface())
        UploadBills(QStringLiteral("XSD"), QString());
}

void TFormYB_JxcUpload::BtnSalesReturnUploadClick()
{
    if (PrepareInterface())
        UploadBills(QStringLiteral("XTD"), QString());
}

void TFormYB_JxcUpload::BtnCurrentStockUploadClick()
{
    if (!PrepareInterface())
        return;
    // 湖北 sends its stock as a bill request with mode "Stock", which asks for confirmation and
    // carries the date range. Other districts use UploadStock, which takes only the department and
    // returns a count.
    if (dm_.Settings.YB_District == QStringLiteral("湖北")) {
        UploadBills(QStringLiteral("Stock"), QString());
        return;
    }
    QString error;
    const int count = underBusyCursor([&] { return service()->UploadStock(departmentCode(), error); });
    ShowUploadResult(count, error);
}

void TFormYB_JxcUpload::BtnSupplierUploadClick()
{
    if (!PrepareInterface())
        return;
    QString error;
    // Suppliers are chosen by department alone; the date range has no part in it.
    const int count = underBusyCursor([&] { return service()->UploadSuppliers(departmentCode(), error); });
    ShowUploadResult(count, error);
}

void TFormYB_JxcUpload::BtnFundUploadClick()
{
    if (!PrepareInterface())
        return;
    QString error;
    // The settlement lists go by date range; the chosen department is not passed.
    const int count = underBusyCursor([&] {
        return service()->UploadSettlementLists(this, error, DateTimePicker1->date(), DateTimePicker2->date());
    });
    ShowUploadResult(count, error);
}

void TFormYB_JxcUpload::BtnCashPayUploadClick()
{
    if (!PrepareInterface())
        return;
    QString error;
    const int count = underBusyCursor([&] {
        return service()->UploadCashFeeDetails(this, error, DateTimePicker1->date(), DateTimePicker2->date());
    });
    ShowUploadResult(count, error);
}

void TFormYB_JxcUpload::BtnUploadAllClick()
{
    // One request with mode "all". The other handlers are not called, so their branches for single
    // districts do not apply here.
    if (PrepareInterface())
        UploadBills(QStringLiteral("all"), QString());
}

void TFormYB_JxcUpload::BtnBaseInfoUploadClick()
{
    if (PrepareInterface())
        service()->Api->UploadInstitutionInfo(this);
}

void TFormYB_JxcUpload::BtnUploadRetailClick()
{
    // Trace code bills go without PrepareInterface, so no insurance sign-in is asked for at this
    // point.
    if (TYB_NationService* s = service())
        s->UploadTraceCodeBills(this, departmentCode(), QStringLiteral("all"), DateTimePicker1->date(),
                                DateTimePicker2->date());
}

void TFormYB_JxcUpload::BtnUploadUDIClick()
{
    // Follows the steps of UploadBills, but the request takes no mode or bill number.
    if (!AskYesNo(this, QStringLiteral("您确信要上传数据吗？")))
        return;
    TYB_NationService* s = service();
    if (!s)
        return;
    QJsonObject answer;
    {
        WaitCursor busy;
        answer = MiUdiUpload(*s->Api, departmentCode(), dayText(DateTimePicker1->date()), dayText(DateTimePicker2->date()));
    }
    if (!refused(answer))
        ShowUploadSucceeded(this);
}

void TFormYB_JxcUpload::BtnDeleteClick()
{
    const QString batchNo = EdtBatchNo->text();
    // Checked before the service is fetched, so an empty number costs no connection or sign-in.
    if (batchNo.isEmpty()) {
        MsgBox(this, QStringLiteral("请先填写[批次流水号]!"), QStringLiteral("提示："), mb::Ok);
        return;
    }
    // The four buttons share a parent and exclude each other, so the order of the tests does not
    // matter. "1" is what remains when none of the other three is checked.
    const QString type = RadioButton4->isChecked()   ? QStringLiteral("4")
                         : RadioButton3->isChecked() ? QStringLiteral("3")
                         : RadioButton2->isChecked() ? QStringLiteral("2")
                                                     : QStringLiteral("1");
    TYB_NationService* s = service();
    if (!s)
        return;
    // Decided before PrepareInterface, as in the uploads: the 广州 deletion does without it.
    if (isGuangzhou()) {
        s->DeleteGuangzhouUpload(this, batchNo, type);
        return;
    }
    if (!PrepareInterface())
        return;
    QString error;
    // The outcome is judged by the error text alone.
    s->DeleteInvoicingData(batchNo, type, error);
    if (!error.isEmpty())
        ShowErrorBox(this, QStringLiteral("删除失败"), error);
    else
        ShowMessageInfo(this, QStringLiteral("删除成功"));
}

// ---- Page 2 ----

void TFormYB_JxcUpload::RadioGroup2Click()
{
    // The ids are 0 for all, 1 for not uploaded and 2 for uploaded. Upload needs 1 and removal
    // needs 2; 补传 needs 1 and also bill kind 2, sales. Only the buttons change here; the grid
    // keeps its rows until the next query.
    const int status = RadioGroup2->checkedId();
    BtnUpload->setEnabled(status == 1);
    BtnRemove->setEnabled(status == 2);
    BtnReUpload->setEnabled(status == 1 && RadioGroup1->checkedId() == 2);
}

int TFormYB_JxcUpload::currentUploadRow() const
{
    // -1 means there are no rows. With rows but no valid current index the first row is used, so
    // callers need to test only for a negative result.
    if (uploadInfo_.count() == 0)
        return -1;
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 && row < uploadInfo_.count() ? row : 0;
}

void TFormYB_JxcUpload::setCurrentUploadRow(int row)
{
    // A row outside the list is ignored, so selecting row 0 after an empty answer does nothing.
    if (row >= 0 && row < uploadInfo_.count())
        DBGridEh1->view()->setCurrentIndex(uploadModel_->index(row, 0));
}

void TFormYB_JxcUpload::BtnGetUploadedInfoClick()
{
    // The old rows go first, so they do not stay on screen when the service is missing or the
    // query is refused. The model is refreshed because the rows change behind its back.
    uploadInfo_.RemoveFrom(0);
    uploadInfo_.MergeChangeLog();
    uploadModel_->refresh();
    TYB_NationService* s = service();
    if (!s)
        return;
    // Translates the radio position into the query's status: 全部 is "-1", 未上传 is "0" and 已上传 is
    // "1".
    static const char* const states[] = {"-1", "0", "1"};
    // No checked button gives -1, which is raised to 0 and so asks for all.
    const int status = qBound(0, RadioGroup2->checkedId(), 2);
    DBGridEh1->setEnabled(false);
    QJsonObject answer;
    {
        WaitCursor busy;
        answer = MiGetUploadedInfo(*s->Api, SelectedBillKind(), Edit_ID1->text(), departmentCode(),
                                   dayText(DateTimePicker1->date()), dayText(DateTimePicker2->date()),
                                   QLatin1String(states[status]));
    }
    // A refusal skips the loading but does not return, so that the grid is enabled again below.
    if (!refused(answer)) {
        JsonArrayToDataSet(answerRows(answer), uploadInfo_);
        uploadInfo_.MergeChangeLog();
        uploadModel_->refresh();
        setCurrentUploadRow(0);
    }
    DBGridEh1->setEnabled(true);
}

void TFormYB_JxcUpload::BtnUploadClick()
{
    const int row = currentUploadRow();
    // With no row, or a row without a bill number, the click does nothing. Going on with an empty
    // number would send the kind of request page 1 makes, for the whole date range.
    const QString id = row < 0 ? QString() : uploadInfo_.value(row, QStringLiteral("ID")).toString();
    if (!id.isEmpty())
        UploadBills(SelectedBillKind(), id);
}

void TFormYB_JxcUpload::BtnReUploadClick()
{
    const int row = currentUploadRow();
    const QString id = row < 0 ? QString() : uploadInfo_.value(row, QStringLiteral("ID")).toString();
    // Sends the bill number under the mode "XSD2RKD" instead of the selected kind.
    // RadioGroup2Click enables the button only for sales bills.
    if (!id.isEmpty())
        UploadBills(QStringLiteral("XSD2RKD"), id);
}

void TFormYB_JxcUpload::BtnRemoveClick()
{
    // Deletes by the conditions on the page, not by the current row: bill kind, bill number field,
    // department and dates. That is why the question speaks of all the data.
    if (!AskYesNo(this, QStringLiteral("您确信要删除指定条件下所有上传数据吗？")))
        return;
    TYB_NationService* s = service();
    if (!s)
        return;
    QJsonObject answer;
    {
        WaitCursor busy;
        answer = MiDeleteUploadedInfo(*s->Api, SelectedBillKind(), Edit_ID1->text(), departmentCode(),
                                      dayText(DateTimePicker1->date()), dayText(DateTimePicker2->date()));
    }
    if (!refused(answer))
        ShowMessageInfo(this, QStringLiteral("删除成功！"));
}

void TFormYB_JxcUpload::BtnSwitchClick()
{
    const int row = currentUploadRow();
    if (row < 0)
        return;
    TYB_NationService* s = service();
    if (!s)
        return;
    const QString id = uploadInfo_.value(row, QStringLiteral("ID")).toString();
    // A line is identified by its bill number together with XH, the hidden column.
    const int xh = uploadInfo_.value(row, QStringLiteral("XH")).toInt();
    // The new flag is the opposite of the loaded one: 1 becomes 0, and any other value becomes 1.
    const int flag = uploadInfo_.value(row, QStringLiteral("is_upload")).toInt() == 1 ? 0 : 1;
    QString error;
    // Only a failure is reported. On success the row in the grid keeps the flag it was loaded
    // with.
    if (!s->Api->FlagLineUploaded(SelectedBillKind(), id, xh, flag, &error))
        ShowErrorBox(this, QStringLiteral("更正上传状态失败"), error);
}

// ---- Page 3 ----

void TFormYB_JxcUpload::BtnGetInvalidInfoClick()
{
    // Cleared before the request for the same reason as on page 2.
    invalidInfo_.RemoveFrom(0);
    invalidInfo_.MergeChangeLog();
    invalidModel_->refresh();
    TYB_NationService* s = service();
    if (!s)
        return;
    QJsonObject answer;
    {
        WaitCursor busy;
        answer = MiGetInvalidInfo(*s->Api, Edit_ID2->text(), departmentCode(), dayText(DateTimePicker1->date()),
                                  dayText(DateTimePicker2->date()));
    }
    // Returning early is fine here because this grid was not disabled for the query.
    if (refused(answer))
        return;
    JsonArrayToDataSet(answerRows(answer), invalidInfo_);
    invalidInfo_.MergeChangeLog();
    invalidModel_->refresh();
}

void TFormYB_JxcUpload::BtnExportClick()
{
    ExcelExportOptions options;
    options.Title = QStringLiteral("查询数据上传状态");
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    // Columns and rows must come from the same grid: DBGridEh2 shows invalidModel_, which is
    // exported below.
    options.Columns = VisibleColumns(*DBGridEh2->view());
    ExportDataSetToExcel(this, *invalidModel_, options);
}

void TFormYB_JxcUpload::keyPressEvent(QKeyEvent* event)
{
    // Tried before the base class, because QDialog answers Enter by clicking the default button.
    // Keys it does not take, such as Escape, keep their usual effect.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

// accept(), reject() and closing the window all end here, so the check box is saved whichever way
// the dialog is left.
void TFormYB_JxcUpload::done(int result)
{
    if (dm_.IniDefault)
        dm_.IniDefault->WriteBool(kSection, kAutoUpload, CheckBox1->isChecked());
    QDialog::done(result);
}

void RegisterJxcUploadWindow()
{
    // The dialog is created each time the name is invoked, with the text arguments ignored. FormDM
    // is dereferenced at that moment, so registering may come before it is set.
    WindowRegistry::Register(QStringLiteral("TYB_Nation.ShowJxcUpload"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormYB_JxcUpload(owner, *FormDM);
    });
}
