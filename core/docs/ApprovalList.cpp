/*
 * Holds the table of document kinds for the approval list and builds the query that fills it. A
 * caller picks a kind from ApprovalListKinds or by its code, then passes it to LoadApprovalList,
 * which takes the header table and department column from it. The column lists play no part in the
 * query, which selects every field; they carry titles and cost marks for whoever shows the rows.
 */
#include "docs/ApprovalList.h"

#include "db/RowSet.h"
#include "session/DMForm.h"
#include "session/Rights.h"

namespace {

QList<ApprovalListKind> makeKinds()
{
    // The purchase documents' amounts are costs; of the delivery note only its cost and margin.
    const QList<ApprovalListColumn> returnColumns = {
        {"RQ", "单据日期"},        {"ID", "单据编号"},        {"BMMC", "部门"},          {"DWMC", "供货商"},
        {"ZSL", "总数量"},         {"ZJE", "总金额", true},   {"ZSE", "总税额", true},   {"ZHJ", "总合计", true},
        {"TJE", "调减额", true},   {"YJS", "应结算", true},   {"XJS", "本次现付", true}, {"EJS", "已结算", true},
        {"WJS", "未结算", true},   {"ZZK", "总折扣", true},   {"JSFSMC", "结算方式"},    {"JBRMC", "退货人"},
        {"ZDR", "制单人"},         {"BZ", "备注"},
    };
    // Sales returns show the same fields in the same order as purchase returns, so a column added
    // to returnColumns appears in both. Here the amounts are not costs, so every mark is cleared,
    // and two titles change to suit a customer.
    QList<ApprovalListColumn> salesReturn = returnColumns;
    for (ApprovalListColumn& c : salesReturn) {
        c.cost = false;
        // field is a plain char pointer; without the QByteArray the comparison would be of
        // addresses, not text.
        if (QByteArray(c.field) == "DWMC")
            c.title = "客户";
        else if (QByteArray(c.field) == "JBRMC")
            c.title = "业务员";
    }
    // The values are positional: kind, table, department column, columns, then dateWithTime, which
    // only XSD sets.
    return {
        {QStringLiteral("DHD"), db::Name("DHD_ZB"), db::Name("BMBM"),
         {{"RQ", "单据日期"}, {"ID", "单据编号"}, {"BMMC", "部门"}, {"DWMC", "供货商"}, {"ZSL", "总数量"},
          {"ZJE", "总金额", true}, {"ZSE", "总税额", true}, {"ZHJ", "总合计", true}, {"YJS", "预付款", true},
          {"DHDD", "到货地点"}, {"LXR", "联系人"}, {"LXDH", "联系电话"}, {"HTH", "合同号"}, {"JBRMC", "采购人"},
          {"ZDR", "制单人"}, {"BZ", "备注"}}},
        {QStringLiteral("THD"), db::Name("THD_ZB"), db::Name("BMBM"), returnColumns},
        {QStringLiteral("XDD"), db::Name("XDD_ZB"), db::Name("BMBM"),
         {{"RQ", "单据日期"}, {"ID", "单据编号"}, {"BMMC", "部门"}, {"DWMC", "客户"}, {"ZSL", "总数量"},
          {"ZJE", "总金额"}, {"YJS", "预收款"}, {"JBRMC", "业务员"}, {"ZDR", "制单人"}, {"BZ", "备注"}}},
        {QStringLiteral("XSD"), db::Name("XSD_ZB"), db::Name("BMBM"),
         {{"RQ", "单据日期"}, {"ID", "单据编号"}, {"BMMC", "部门"}, {"DWMC", "客户"}, {"ZSL", "总数量"},
          {"ZJE", "总金额"}, {"ZSE", "总税额"}, {"ZHJ", "总合计"}, {"TJE", "调减额"}, {"YJS", "应结算"},
          {"XJS", "本次现付"}, {"EJS", "已结算"}, {"WJS", "未结算"}, {"ZZK", "总折扣"}, {"ZCB", "总成本", true},
          {"ZML", "总毛利", true}, {"JSFSMC", "结算方式"}, {"JBRMC", "业务员"}, {"ZDR", "制单人"}, {"SHR", "审核人"},
          {"PZH", "凭证号"}, {"BZ", "备注"}},
         true},
        {QStringLiteral("DBD"), db::Name("DBD_ZB"), db::Name("DCBMBM"),
         {{"ID", "单据编号"}, {"RQ", "单据日期"}, {"DCBMMC", "调出部门"}, {"DCCKMC", "调出仓库"}, {"DRBMMC", "调入部门"},
          {"DRCKMC", "调入仓库"}, {"ZSL", "总数量"}, {"ZJE", "总金额"}, {"JBRMC", "库管员"}, {"ZDR", "制单人"},
          {"SHR", "审核人"}, {"BZ", "备注"}}},
        {QStringLiteral("XTD"), db::Name("XTD_ZB"), db::Name("BMBM"), salesReturn},
    };
}

}  // namespace

const QList<ApprovalListKind>& ApprovalListKinds()
{
    // Built on the first call and kept until the program ends, so pointers handed out by
    // ApprovalListKindOf stay valid.
    static const QList<ApprovalListKind> kinds = makeKinds();
    return kinds;
}

const ApprovalListKind* ApprovalListKindOf(const QString& kind)
{
    for (const ApprovalListKind& k : ApprovalListKinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}

void LoadApprovalList(TFormDM& dm, RowSet& rows, const ApprovalListKind& kind, const QDate& from, const QDate& to,
                      const QString& department)
{
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    QString sql = QStringLiteral("select * from ") + kind.table.sql(d) + QStringLiteral(" where RQ between :rq1 and :rq2");
    // between includes both ends, so the last day needs its closing time; a bare midnight would
    // drop that day's later documents. Each piece of SQL added below brings its own parameters
    // along.
    QList<QPair<QString, QVariant>> params{{QStringLiteral("rq1"), from.startOfDay()},
                                           {QStringLiteral("rq2"), QDateTime(to, QTime(23, 59, 59))}};
    if (department.trimmed() == QLatin1String("%")) {
        // This filter text is asked for with its leading "and" and is appended as it stands, while
        // the code condition in the other branch needs the word put before it.
        const SqlFilter permitted = GetDepartmentFilterSql(dm, kind.departmentColumn, QStringLiteral("and"));
        sql += permitted.sql;
        params += permitted.params;
    } else {
        const db::TextCondition code = db::MatchCodePrefix(d, kind.departmentColumn, QStringLiteral("dept"), department.trimmed());
        sql += QStringLiteral(" and ") + code.sql;
        params.append({code.param, code.value});
    }
    // SH is "F" on a document not yet approved. ID settles the order of documents with the same
    // RQ.
    sql += QStringLiteral(" and SH=:sh order by RQ, ID");
    params.append({QStringLiteral("sh"), QStringLiteral("F")});
    rows.Open(sql, params, kind.table);
}
