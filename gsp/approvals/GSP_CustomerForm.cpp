/*
 * Describes the purchaser approval sheet and its list as data and hands the descriptions to the
 * general windows. CustomerSheet feeds TPartnerApprovalForm and CustomerList feeds
 * TApprovalListForm; the two window classes here add no behaviour of their own. They meet in
 * makeSheet, through which the list creates a sheet for a partner code. Changing a label, a column
 * or the query is therefore done in the descriptions.
 */
#include "GSP_CustomerForm.h"

namespace gsp {

// The description is built by the lambda on the first call and lives until the program ends, so
// the reference may be kept by the windows that use it.
const PartnerSheetDescription& CustomerSheet()
{
    static const PartnerSheetDescription d = [] {
        // In the field list below, true marks a column of the partner row and false one of the
        // approval row: LXR and DH are true, ZD11 is false. The wrong flag would name a column in
        // the wrong table. The ZD numbers do not follow the display order, and ZD5 and ZD14 have
        // no entry in the list.
        PartnerSheetDescription s;
        s.sheet = &CustomerApproval;
        s.objectName = QStringLiteral("FormGSP_Customer");
        s.caption = QStringLiteral("购货方资质审批表");
        s.types = {QStringLiteral("生产企业"), QStringLiteral("批发企业"), QStringLiteral("零售连锁"), QStringLiteral("零售"),
                   QStringLiteral("医疗机构"), QStringLiteral("个人诊所"), QStringLiteral("军队医疗机构"), QStringLiteral("其他")};
        // The salesman is the partner's own contact (LXR, DH); the tax number is the approval's ZD11.
        s.fields = {
            {QStringLiteral("企业名称："), true, QStringLiteral("MC")},
            {QStringLiteral("地址："), true, QStringLiteral("DZ")},
            {QStringLiteral("邮编："), false, QStringLiteral("ZD1")},
            {QStringLiteral("法人代表："), false, QStringLiteral("ZD2")},
            {QStringLiteral("质量负责人："), false, QStringLiteral("ZD3")},
            {QStringLiteral("质量负责人电话："), false, QStringLiteral("ZD4")},
            {QStringLiteral("传真："), true, QStringLiteral("CZ")},
            {QStringLiteral("邮箱："), true, QStringLiteral("EMAIL")},
            {QStringLiteral("网站："), true, QStringLiteral("WEBSITE")},
            {QStringLiteral("开户银行："), true, QStringLiteral("KHYH")},
            {QStringLiteral("帐户："), true, QStringLiteral("YHZH")},
            {QStringLiteral("税    号："), false, QStringLiteral("ZD11")},
            {QStringLiteral("经营方式："), false, QStringLiteral("ZD6")},
            {QStringLiteral("依法经营情况："), false, QStringLiteral("ZD7")},
            {QStringLiteral("年销售额："), false, QStringLiteral("ZD8")},
            {QStringLiteral("质量认证情况："), false, QStringLiteral("ZD9")},
            {QStringLiteral("拟购产品："), false, QStringLiteral("ZD10")},
            {QStringLiteral("业务员姓名："), true, QStringLiteral("LXR")},
            {QStringLiteral("业务员身份证："), false, QStringLiteral("ZD12")},
            {QStringLiteral("业务员上岗证："), false, QStringLiteral("ZD13")},
            {QStringLiteral("业务员电话："), true, QStringLiteral("DH")},
            {QStringLiteral("备    注："), false, QStringLiteral("ZD15")},
        };
        s.scopeLabel = QStringLiteral("经营范围：");
        // The first text identifies the certificate and is not its position: the list runs 1, 2,
        // 3, 6, 7, 8, 0, 9. When moving an entry, keep its identifier with its label.
        s.certificates = {
            {QStringLiteral("1"), QStringLiteral("药品生产/经营许可证：")},
            {QStringLiteral("2"), QStringLiteral("GSP/GMP认证证书：")},
            {QStringLiteral("3"), QStringLiteral("工商营业执照：")},
            {QStringLiteral("6"), QStringLiteral("质量保证协议书：")},
            {QStringLiteral("7"), QStringLiteral("法人授权委托书：")},
            {QStringLiteral("8"), QStringLiteral("医疗器械生产/经营许可证：")},
            {QStringLiteral("0"), QStringLiteral("食品流通许可证：")},
            {QStringLiteral("9"), QStringLiteral("蛋白同化制剂、肽类激素批发经营批准文件：")},
        };
        // The order is that of the opinion slots 1 to 3. The list below titles QZ1, QZ2 and QZ3
        // with the same three roles, so change both together.
        s.opinionLabels = {QStringLiteral("销售员意见："), QStringLiteral("质管员意见："), QStringLiteral("质量负责人意见：")};
        // The same code GHFZZSPB serves as the kind of the list below.
        s.prints = {{QStringLiteral("GHFZZSPB"), QStringLiteral("打印报表"), QStringLiteral("设计格式")}};
        s.formatsAtCreation = true;
        s.pickerKind = QStringLiteral("KH");
        return s;
    }();
    return d;
}

TFormGSP_Customer::TFormGSP_Customer(QWidget* owner, TFormDM& dm, const QString& code)
    : TPartnerApprovalForm(owner, dm, CustomerSheet(), code)
{
}

// Built once on first use, like the sheet's description.
const ApprovalListDescription& CustomerList()
{
    static const ApprovalListDescription d = [] {
        ApprovalListDescription l;
        l.name = QStringLiteral("FormGSP_Customer_List");
        l.caption = QStringLiteral("购货方资质审批记录");
        l.kind = QStringLiteral("GHFZZSPB");
        // The alias the select gives to W.BM, not a column name of BM_WLDW.
        l.key = QStringLiteral("DWBM");
        // The join keeps only partners that have a row in GSP_Customer; a partner without an
        // approval sheet is not listed. The text already ends in a where clause, so a further
        // condition has to be joined with "and", and the ordering is kept apart in orderBy.
        l.select = QStringLiteral(
            "select W.BM as DWBM,W.MC as DWMC,W.DZ,W.DH,W.LXR,W.JYFW,C.QZ1,C.QZ2,C.QZ3,C.QZ4,C.QZ5,W.JP,C.SHR "
            "from GSP_Customer C,BM_WLDW W where C.DWBM=W.BM");
        // Written with the table letter because LB is not among the selected columns; it can be
        // used in a condition but not read from the result.
        l.categoryColumn = QStringLiteral("W.LB");
        l.approverColumn = QStringLiteral("C.SHR");
        l.orderBy = QStringLiteral("W.BM");
        // The names must match columns or aliases of the select above, hence DWBM and DWMC instead
        // of BM and MC. A new column has to be added in both places.
        l.columns = {
            {"DWBM", QStringLiteral("企业编码"), 12, false, true}, {"DWMC", QStringLiteral("企业名称"), 20},
            {"DZ", QStringLiteral("通讯地址"), 20},               {"DH", QStringLiteral("联系电话"), 12},
            {"LXR", QStringLiteral("联系人"), 8},                 {"QZ1", QStringLiteral("签字|销售员"), 8},
            {"QZ2", QStringLiteral("签字|质管员"), 8},            {"QZ3", QStringLiteral("签字|质量负责人"), 8},
            {"QZ4", QStringLiteral("QZ4"), 8, false, true},       {"QZ5", QStringLiteral("QZ5"), 8, false, true},
            {"JYFW", QStringLiteral("经营范围"), 8, false, true}, {"JP", QStringLiteral("简拼"), 8, false, true},
            {"SHR", QStringLiteral("审核人"), 8, false, true},
        };
        // The search columns also go by result names, so the code is DWBM here while orderBy uses
        // W.BM.
        l.startsWith = {QStringLiteral("DWBM")};
        l.contains = {QStringLiteral("DWMC"), QStringLiteral("JP"), QStringLiteral("DZ"), QStringLiteral("DH"),
                      QStringLiteral("LXR")};
        l.treeRoot = QStringLiteral("经销商类别");
        l.partnerKind = 2;
        // Captures nothing and gets all it needs as arguments. The code is a partner's BM, the
        // value the list shows as DWBM; the new sheet has the given owner as its Qt parent.
        l.makeSheet = [](QWidget* owner, TFormDM& dm, const QString& code) -> QDialog* {
            return new TFormGSP_Customer(owner, dm, code);
        };
        return l;
    }();
    return d;
}

TFormGSP_Customer_List::TFormGSP_Customer_List(QWidget* owner, TFormDM& dm) : TApprovalListForm(owner, dm, CustomerList())
{
}

}  // namespace gsp
