/*
 * Builds the approval sheet for a medicine's first purchase and its list, and registers the
 * approval windows under their names. The sheet's constructor lays out the controls and binds each
 * to a column of the medicine or of the approval, then passes the code on as its last step. From
 * then on the base window drives it and calls back for what is particular to medicines: the search
 * query, the choice among several matches and the values for the print. The list is pure
 * description and opens the sheet through makeSheet.
 */
#include "GSP_FirstMedicineForm.h"
#include "GspQualityWindows.h"
#include "GSP_PartnerApprovalForm.h"
#include "GspApprovalWindows.h"
#include "GspPictures.h"
#include "GSP_NoticeForm.h"
#include "GSP_ConifgForm.h"
#include "GSP_ZDYHPZForm.h"
#include "GSP_PlanForms.h"
#include "GSP_StockRecordForm.h"

#include "db/Db.h"
#include "docs/DocumentHelpers.h"  // FillClassComboForEdit
#include "lists/ListPaging.h"      // ContainsTextFilter
#include "lists/Pickers.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gsp {

namespace {
const QString kKind = QStringLiteral("SYPZSPB");
}  // namespace

TFormGSP_FirstMedicine::TFormGSP_FirstMedicine(QWidget* owner, TFormDM& dm, const QString& code)
    : TApprovalSheetForm(owner, dm, FirstMedicineApproval())
{
    setObjectName(QStringLiteral("FormGSP_FirstMedicine"));
    setWindowTitle(QStringLiteral("首营品种审批表"));
    auto* layout = new QVBoxLayout(this);
    auto* basic = new QGroupBox(QStringLiteral("基本信息"), this);
    auto* grid = new QGridLayout(basic);
    layout->addWidget(basic);
    int at = 0;
    // Lays out two label and control pairs per grid row, counted by at. For at = 5 the row is 5 /
    // 2 = 2 and the pair takes columns 2 and 3; for at = 4 it takes columns 0 and 1 of the same
    // row. The order of the calls below is therefore the order on screen.
    auto place = [&](const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, basic), at / 2, (at % 2) * 2);
        grid->addWidget(w, at / 2, (at % 2) * 2 + 1);
        ++at;
    };
    // master chooses the record the column belongs to: true for the medicine's own columns, which
    // the list reads from BM_YP, false for those of the approval, such as the ZD columns.
    auto edit = [&](const QString& label, bool master, const QString& column) {
        place(label, bind(master, column, new QLineEdit(basic)));
    };
    place(QStringLiteral("药品编码："), codeBox(basic));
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
        // Editable, so a storage condition other than the four offered can be typed and kept.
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
    // The button takes the control's cell of a pair and leaves the label cell empty. It bypasses
    // place, so at has to be advanced by hand or the next field would land on the same cell.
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
        // A box that is not editable can show only entries of its own list, so the classes are
        // filled in before the code is passed to finishSetup.
        FillClassComboForEdit(dm, box, kind);
        place(label, bind(true, column, box));
    }
    edit(QStringLiteral("供货联系人："), false, "ZD4");
    edit(QStringLiteral("电    话："), false, "ZD5");
    edit(QStringLiteral("传    真："), false, "ZD6");
    edit(QStringLiteral("邮  箱："), false, "ZD7");
    edit(QStringLiteral("质量状况："), false, "ZD8");
    // The last pair was placed at at - 1, so row at / 2 + 1 is below every field. Here at is 31:
    // the last field sits in row 15 and the message in row 16, across all four columns.
    grid->addWidget(stMessage, at / 2 + 1, 0, 1, 4);

    QGridLayout* og = nullptr;
    // opinionGroup hands back its grid through og, which lets the remark be added to the same
    // group in row 4, with the edit spanning the five columns beside the label.
    QGroupBox* opinions = opinionGroup(
        {QStringLiteral("采购员意见："), QStringLiteral("质管员意见："), QStringLiteral("质量负责人意见：")},
        QStringLiteral("审  核  人："), &og);
    layout->addWidget(opinions);
    og->addWidget(new QLabel(QStringLiteral("备      注："), opinions), 4, 0);
    og->addWidget(bind(false, "ZD10", new QLineEdit(opinions)), 4, 1, 1, 5);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("打印报表"), this);
    BitBtn2 = new QPushButton(QStringLiteral("设计格式"), this);
    // In a dialog Qt makes push buttons auto-default, so Enter in an edit could press one of them.
    // Switching it off keeps Enter from starting a print.
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    addSheetButtons(buttons);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::BitBtn2Click);
    connect(btTS, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::btTSClick);
    connect(btCapture, &QPushButton::clicked, this, &TFormGSP_FirstMedicine::btCaptureClick);
    // Has to stay last: it receives the code to load, and by then every control is created, bound
    // and connected.
    finishSetup(code);
}

TFormGSP_FirstMedicine::~TFormGSP_FirstMedicine() = default;

// Builds the lookup for the code box. Without typed the text must equal the code, which gives one
// exact condition; with typed the barcode must be equal or the pinyin, name or approval number
// must contain the text. The conditions are joined by "or" alone and stand without brackets, so an
// "and" added later would need brackets round them. Values travel as parameters, and the filter
// brings its own along.
QString TFormGSP_FirstMedicine::codeQuery(const QString& text, bool typed, QList<QPair<QString, QVariant>>& params) const
{
    QString sql = QStringLiteral("select * from BM_YP where BM=:bm");
    params.append({QStringLiteral("bm"), text});
    if (typed) {
        const SqlFilter f =
            ContainsTextFilter(dm_.MainConnection.dialect(), {db::Name("JP"), db::Name("MC"), db::Name("PZWH")}, text);
        sql += QStringLiteral(" or TM=:tm or ") + f.sql;
        params.append({QStringLiteral("tm"), text});
        params += f.params;
    }
    return sql + QStringLiteral(" order by LB,BM");
}

// Returns true when row holds the user's choice. PickFromDrugMatches reports the opposite, true
// when nothing is to be taken, hence the negation. A picker that is not available counts as no
// choice.
bool TFormGSP_FirstMedicine::chooseMatch(RowSet& matches, int& row)
{
    if (!Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), this))
        return false;
    return !PickFromDrugMatches(dm_, matches, QString(), row);
}

void TFormGSP_FirstMedicine::btTSClick()
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP"), QStringLiteral("药品选择"), this))
        return;
    // The list works in both directions: it carries the picker's arguments in and the chosen code
    // out as its first entry.
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty())
        return;
    loadChosen(params.first());
}

void TFormGSP_FirstMedicine::btCaptureClick()
{
    // Pictures belong to an approval, so without an open sheet there is nothing to attach them to
    // and the click does nothing.
    if (!sheet_.isOpen())
        return;
    TFormGSP_OfficialPic pictures(this, dm_, sheet_.approval());
    pictures.exec();
}

// Answers the print's request for a variable, ignoring case. An empty value means the name is
// known but has nothing to show, as SHRQ before approval; nullopt means the name is not one of
// this sheet's own variables.
std::optional<QVariant> TFormGSP_FirstMedicine::PrintValue(const QString& name) const
{
    if (name.compare(QLatin1String("SHRQ"), Qt::CaseInsensitive) == 0)
        return QVariant(sheet_.approved() ? SheetDateText(sheet_.approvalValue("SHRQ")) : QString());
    // The print's RQ1 to RQ3 are names for the slots, not necessarily the columns read. "rq2"
    // matches slot 2, and the value comes from the date column of slots[1], because the slot array
    // counts from 0.
    for (int slot = 1; slot <= 3; ++slot) {
        const QString column = QStringLiteral("RQ%1").arg(slot);
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return QVariant(SheetDateText(sheet_.approvalValue(FirstMedicineApproval().slots[slot - 1].date)));
    }
    return std::nullopt;
}

void TFormGSP_FirstMedicine::BitBtn2Click() { OpenPrintFormatSetup(dm_, QStringLiteral("GSP"), FirstMedicineApproval().kind); }

// ---- The list ----

const ApprovalListDescription& FirstMedicineList()
{
    // Built once on the first call and kept until the program ends, so the list window may hold on
    // to the reference.
    static const ApprovalListDescription d = [] {
        ApprovalListDescription l;
        l.name = QStringLiteral("FormGSP_FirstMedicine_List");
        l.caption = QStringLiteral("首营品种审批记录");
        l.kind = kKind;
        l.key = QStringLiteral("YPBM");
        // An approval whose medicine is missing from BM_YP drops out through the join. The aliases
        // YPBM, YPMC and YPGG are the names that the key, the columns and the search lists below
        // rely on.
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
        // The category tree comes from BM_YPLB, and a chosen category is applied to Y.LB, named
        // above as the category column.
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
    // Only the list is registered here, as the sheet is opened from it through makeSheet. FormDM
    // is dereferenced when a window is made and not at registration, so it has to exist by the
    // time the first window opens.
    WindowRegistry::Register(QStringLiteral("TFormGSP_FirstMedicine_List"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_FirstMedicine_List(owner, *FormDM);
    });
    RegisterGspPictureWindows();
    RegisterPartnerApprovalWindows();
    RegisterNoticeWindows();
    RegisterGspConfigWindow();
    RegisterKeyVarietyWindows();
    RegisterPlanWindows();
    RegisterStockRecordWindows();
    RegisterGspQualityWindows();
}
