/*
 * Supplies the data that turns two general windows into the first-time supplier approval: a sheet
 * for one partner and a list of the approvals on record. Each description is built once, on first
 * use, and then handed by reference to the base window's constructor, which does the rest. The
 * list leads to the sheet through its makeSheet factory, passing the partner's code, while an
 * empty code opens an empty sheet. Both sides use the kind SYQYSPB, in the list as its kind and in
 * the sheet as its first print, so a change to one has to be made in the other.
 */
#include "GSP_FirstEnterpriseForm.h"

namespace gsp {

const PartnerSheetDescription& FirstEnterpriseSheet()
{
    // A function-local static is built on the first call and lives until the program ends, so
    // windows may keep the reference they are given. Building it inside a lambda lets the finished
    // object be const.
    static const PartnerSheetDescription d = [] {
        PartnerSheetDescription s;
        s.sheet = &FirstEnterpriseApproval;
        s.objectName = QStringLiteral("FormGSP_FirstEnterPrise");
        s.caption = QStringLiteral("首营企业审批表");
        s.types = {QStringLiteral("生产企业"), QStringLiteral("批发企业"), QStringLiteral("零售企业"), QStringLiteral("医疗机构"),
                   QStringLiteral("其他")};
        // The flag tells two sources apart. The ZD columns carry false and belong to the approval
        // itself: the list below reads ZD11 as F.ZD11 from GSP_FirstEnterprise. The columns with
        // true are the partner's own, as W.DZ from BM_WLDW shows. A wrong flag would point the
        // edit at a column of the other table.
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
            {QStringLiteral("税    号："), true, QStringLiteral("NSBH")},
            {QStringLiteral("经营方式："), false, QStringLiteral("ZD6")},
            {QStringLiteral("依法经营情况："), false, QStringLiteral("ZD7")},
            {QStringLiteral("年销售额："), false, QStringLiteral("ZD8")},
            {QStringLiteral("质量认证情况："), false, QStringLiteral("ZD9")},
            {QStringLiteral("拟供产品："), false, QStringLiteral("ZD10")},
            {QStringLiteral("业务员姓名："), false, QStringLiteral("ZD11")},
            {QStringLiteral("业务员身份证："), false, QStringLiteral("ZD12")},
            {QStringLiteral("业务员上岗证："), false, QStringLiteral("ZD13")},
            {QStringLiteral("业务员电话："), false, QStringLiteral("ZD14")},
            {QStringLiteral("备    注："), false, QStringLiteral("ZD15")},
        };
        s.scopeLabel = QStringLiteral("生产/经营范围：");
        // The first string is the certificate's own key and not its position: 8 stands before 4,
        // and 0 after 5. When reordering the labels, move the whole pair, because renumbering
        // would attach a label to another key.
        s.certificates = {
            {QStringLiteral("1"), QStringLiteral("药品生产/经营许可证：")},
            {QStringLiteral("2"), QStringLiteral("GSP/GMP认证证书：")},
            {QStringLiteral("3"), QStringLiteral("工商营业执照：")},
            {QStringLiteral("6"), QStringLiteral("质量保证协议书：")},
            {QStringLiteral("7"), QStringLiteral("法人授权委托书：")},
            {QStringLiteral("8"), QStringLiteral("医疗器械生产/经营许可证：")},
            {QStringLiteral("4"), QStringLiteral("消毒产品生产企业卫生许可证：")},
            {QStringLiteral("5"), QStringLiteral("食品生产许可证：")},
            {QStringLiteral("0"), QStringLiteral("食品流通许可证：")},
            {QStringLiteral("10"), QStringLiteral("企业年度报告：")},
            {QStringLiteral("9"), QStringLiteral("蛋白同化制剂、肽类激素批发经营批准文件：")},
        };
        s.templates = true;
        s.opinionLabels = {QStringLiteral("采购员意见："), QStringLiteral("质管员意见："), QStringLiteral("质量负责人意见：")};
        s.prints = {
            {QStringLiteral("SYQYSPB"), QStringLiteral("首营企业审批表打印"), QStringLiteral("首营企业审批表格式")},
            {QStringLiteral("HGGHFSPB"), QStringLiteral("合格供货方审批表打印"), QStringLiteral("合格供货方审批表格式")},
        };
        s.pickerKind = QStringLiteral("GHS");
        return s;
    }();
    return d;
}

TFormGSP_FirstEnterPrise::TFormGSP_FirstEnterPrise(QWidget* owner, TFormDM& dm, const QString& code)
    : TPartnerApprovalForm(owner, dm, FirstEnterpriseSheet(), code)
{
}

const ApprovalListDescription& FirstEnterpriseList()
{
    static const ApprovalListDescription d = [] {
        ApprovalListDescription l;
        l.name = QStringLiteral("FormGSP_FirstEnterPrise_List");
        l.caption = QStringLiteral("首营企业审批记录");
        l.kind = QStringLiteral("SYQYSPB");
        l.key = QStringLiteral("DWBM");
        // The where clause works as an inner join, so an approval whose partner no longer exists
        // in BM_WLDW is not listed. The aliases DWBM and DWMC have to stay as they are, since the
        // key, the columns and the search lists below refer to the result by these names.
        l.select = QStringLiteral(
            "select W.BM as DWBM,W.MC as DWMC,W.DZ,W.DH,F.ZD11,W.JYFW,F.QZ1,F.QZ2,F.QZ3,F.QZ4,F.QZ5,W.JP,F.SHR "
            "from GSP_FirstEnterprise F,BM_WLDW W where F.DWBM=W.BM");
        // Names with a table prefix are meant for the SQL text, where an alias such as DWBM could
        // not be used in a condition. The search lists further down use the result names instead.
        l.categoryColumn = QStringLiteral("W.LB");
        l.approverColumn = QStringLiteral("F.SHR");
        l.orderBy = QStringLiteral("W.BM");
        l.columns = {
            {"DWBM", QStringLiteral("企业编码"), 12, false, true}, {"DWMC", QStringLiteral("企业名称"), 20},
            {"DZ", QStringLiteral("通讯地址"), 20},               {"DH", QStringLiteral("联系电话"), 12},
            {"ZD11", QStringLiteral("业务员"), 8},                {"QZ1", QStringLiteral("签字|采购员"), 8},
            {"QZ2", QStringLiteral("签字|质管员"), 8},            {"QZ3", QStringLiteral("签字|质量负责人"), 8},
            {"QZ4", QStringLiteral("QZ4"), 8, false, true},       {"QZ5", QStringLiteral("QZ5"), 8, false, true},
            {"JYFW", QStringLiteral("经营范围"), 8, false, true}, {"JP", QStringLiteral("简拼"), 8, false, true},
            {"SHR", QStringLiteral("审核人"), 8, false, true},
        };
        l.startsWith = {QStringLiteral("DWBM")};
        l.contains = {QStringLiteral("DWMC"), QStringLiteral("JP"), QStringLiteral("DZ"), QStringLiteral("DH"),
                      QStringLiteral("ZD11")};
        l.treeRoot = QStringLiteral("供货商类别");
        l.partnerKind = 1;
        l.departmentColumn = QStringLiteral("W.LLBM");
        // The new sheet gets owner as its Qt parent, which deletes it at the latest when the owner
        // goes.
        l.makeSheet = [](QWidget* owner, TFormDM& dm, const QString& code) -> QDialog* {
            return new TFormGSP_FirstEnterPrise(owner, dm, code);
        };
        return l;
    }();
    return d;
}

TFormGSP_FirstEnterPrise_List::TFormGSP_FirstEnterPrise_List(QWidget* owner, TFormDM& dm)
    : TApprovalListForm(owner, dm, FirstEnterpriseList())
{
}

}  // namespace gsp
