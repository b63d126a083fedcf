/*
 * Describes the document kinds that can be searched and turns a search request into a paged
 * statement with bound values. A table of kinds drives it: the compact column text of a kind
 * decides the grid layout, the footer sums and which filters Search may apply. Search also
 * attaches AddCalculated to the query, which turns stored flags and type numbers into readable
 * text on a page of results. For transfers, TransferRefusal belongs before Search, which adds no
 * department condition when both sides are left open. BatchDocuments then picks from the listed
 * rows those fit for a joint approval or its reversal.
 */
#include "DocumentFinder.h"

#include "session/DMForm.h"
#include "report/ReportScope.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace finder {

namespace {

// The request's mark for no restriction. It is compared as a whole value and is not used as a
// pattern in the SQL.
const QString kAll = QStringLiteral("%");

// The macros build column text by joining neighbouring string literals, so the commas matter:
// BEFORE_BZ is either empty or ends in a comma, as in "JQH,". TERM is a bare field name, whose
// title then comes from kTitles.
#define PURCHASE_COLUMNS(PARTNER, TERM, BEFORE_BZ)                                                             \
    "BMMC,DWMC=" PARTNER ",ZSL,ZJE,ZSE,ZHJ,TJE,YJS,XJS,EJS,WJS,ZZK,JSFSMC,JBRMC,ZDR,SHR,PZH,ZDZK," TERM           \
    ",PJLXMC,PJHM," BEFORE_BZ "BZ"
#define STOCK_COLUMNS "BMMC,CKMC,ZSL,ZJE,JBRMC,ZDR,SHR,PZH,BZ"
// BATCH follows the same rule: empty, or a list ending in a comma. The medicine's fields stand in
// the header here because these kinds have no line table.
#define SPLIT_COLUMNS(BATCH)                                                                                   \
    "BMMC,CKMC,YPBM=药品编码,YPMC=药品名称,YPGG=规格,JXMC=剂型,SCCJ=生产厂家(产地)," BATCH                       \
    "JLDW=单位,SL,JBRMC,ZDR,SHR,BZ"
#define LENDING_COLUMNS(TYPE) "LXMC=" TYPE ",BMMC,CKMC,DWMC=往来单位,ZSL,ZJE,JBRMC,ZDR,SHR,BZ"
#define PAYMENT_COLUMNS(AMOUNT, ADVANCE)                                                                       \
    "BMMC,DWMC=往来单位,ZJE=" AMOUNT ",TJE,EJS,WJS,JSFSMC,BJMC=" ADVANCE ",JBRMC,ZDR,SHR,PZH,BZ"
#define INCOME_COLUMNS "BMMC,DWMC=往来单位,ZJE,EJS,WJS,JSFSMC,JBRMC,ZDR,SHR,PZH,BZ"

// An entry holds the header table, the line table (empty if there is none), the column text and
// whether it is a money document, which takes no medicine filter. The column text is a
// comma-separated list of FIELD or FIELD=title, in display order, so a title cannot contain a
// comma. Pointers and references to these entries are handed out, so the list must stay constant
// for the life of the program.
const QList<FinderKind> kKinds = {
    {"RKD_ZB", "RKD_MX", PURCHASE_COLUMNS("供货商", "FKQZ", ""), false},
    {"XSD_ZB", "XSD_MX",
     "BMMC,DWMC=客户,SFZH=身份证号,ZSL,ZJE,ZSE,ZHJ,TJE,YJS,XJS,EJS,WJS,ZZK,ZCB,ZML,JSFSMC,JBRMC,ZDR,SHR,QDR=签单人,"
     "PZH,ZDZK,SKQZ,PJLXMC,PJHM,JQH,BZ",
     false},
    {"THD_ZB", "THD_MX", PURCHASE_COLUMNS("供货商", "SKQZ", ""), false},
    {"XTD_ZB", "XTD_MX", PURCHASE_COLUMNS("客户", "FKQZ", "JQH,"), false},
    {"CJD_ZB", "CJD_MX", "BMMC,DWMC=供货商,ZSL,ZJE,YJS,XJS,EJS,WJS,JSFSMC,JBRMC,ZDR,SHR,PZH,SKQZ,PJLXMC,PJHM,BZ",
     false},
    {"DHD_ZB", "DHD_MX",
     "ZZMC=整单终止,BMMC,DWMC=供货商,ZSL,ZJE,ZSE,ZHJ,YJS=预付款|应结算,EJS=预付款|已结算,WJS=预付款|未结算,"
     "JBRMC=采购人,DHDD=到货地点,LXR=联系人,LXDH=联系电话,HTH=合同号,ZDR,SHR,BZ",
     false},
    {"SHD_ZB", "SHD_MX",
     "BMMC,DWMC=供货商,YSDW=运输单位,YSGJ=运输工具,FHDD=发货地点,QYSJ=起运时间,DHSJ=到货时间,"
     "SHTX_JL=收货结论|随货同行,YSGJ_JL=收货结论|运输工具,DHYP_JL=收货结论|到货药品,ZSL,ZJE,ZSE,ZHJ,JBRMC=收货人,"
     "ZDR,SHR,BZ",
     false},
    {"YSD_ZB", "YSD_MX", "BMMC,DWMC=供货商,ZSL,ZJE,ZSE,ZHJ,JBRMC=验收人,ZDR,SHR,BZ", false},
    {"XDD_ZB", "XDD_MX",
     "BMMC,DWMC=客户,ZSL,ZJE,YJS=预收款|应结算,EJS=预收款|已结算,WJS=预收款|未结算,JBRMC,ZDR,SHR,BZ", false},
    {"BHD_ZB", "BHD_MX", "BMMC,ZSL,ZJE,JBRMC,ZDR,SHR,ID_XDD=销售订货单号,BZ", false},
    {"BSD_ZB", "BSD_MX", STOCK_COLUMNS, false},
    {"BYD_ZB", "BYD_MX", STOCK_COLUMNS, false},
    {"PDD_ZB", "PDD_MX", STOCK_COLUMNS, false},
    {"TZD_ZB", "TZD_MX", "BMMC,CKMC,ZJE,JBRMC,ZDR,SHR,PZH,BZ", false},
    {"CLD_ZB", {}, SPLIT_COLUMNS("SCPH=生产批号,YXQZ=有效期至,"), false},
    {"ASS_ZB", {}, SPLIT_COLUMNS(""), false},
    {"DBD_ZB", "DBD_MX",
     "QRMC=收货状态,YSMC=验收状态,DCBMMC=调出部门,DCCKMC=调出仓库,PSZXMC=配送中心,DRBMMC=调入部门,"
     "DRCKMC=调入仓库,ZSL,ZJE,ZCE=总调拨差额,JBRMC,ZDR,SHR,QRR=确认人,PZH,BZ",
     false},
    {"TJD_ZB", "TJD_MX", "BMMC,JBRMC,ZDR,SHR,BZ", false},
    {"CXD_ZB", "CXD_MX", "BMMC,SSSJ1=起始日期,SSSJ2=终止日期,JBRMC,ZDR,SHR,BZ", false},
    {"ORD_ZB", "ORD_MX", LENDING_COLUMNS("入库类型"), false},
    {"OCD_ZB", "OCD_MX", LENDING_COLUMNS("出库类型"), false},
    {"FKD_ZB", {}, PAYMENT_COLUMNS("实付金额", "预付款"), true},
    {"SKD_ZB", {}, PAYMENT_COLUMNS("实收金额", "预收款"), true},
    {"HXD_ZB", {}, "LXMC=核销类型,BMMC,DWMC=往来单位,ZJE,JBRMC,ZDR,SHR,PZH,BZ", true},
    {"SRD_ZB", {}, INCOME_COLUMNS, true},
    {"ZCD_ZB", {}, INCOME_COLUMNS, true},
    {"ZZD_ZB", {}, "ZC_KMQC=付款帐户,ZR_KMQC=收款帐户,JE=金额,ZPH=支票号,BMMC,JBRMC,ZDR,SHR,PZH,BZ", true},
    {"FSD_ZB", {}, "ZJE,JSFSMC,BMMC,JBRMC,ZDR,SHR,PZH,BZ", true},
    {"TXD_ZB", {}, "KMQC=摊销帐户,ZJE=金额,BMMC,JBRMC,ZDR,SHR,PZH,BZ", true},
    {"CZD_ZB", {}, "BMMC,DWMC=客户,JE=充值金额,ZS=赠送金额,HJ=合计,JSFSMC,JBRMC,ZDR,SHR,PZH,BZ", true},
    {"DFD_ZB", {}, "BMMC,DWMC=客户,DXJF=兑现积分,JBRMC,ZDR,SHR,BZ", true},
    {"JBD_ZB", {},
     "ID,SJ=交班时间,BMMC,JBR=交班人,GBR=接班人,SL1=销售出库单|数量,XJ1=销售出库单|收现金,SL2=销售退货单|数量,"
     "XJ2=销售退货单|退现金,SL3=会员充值单|数量,XJ3=会员充值单|充现金,CSJE=初始现金,YYJE=营业现金,QXJE=现金合计,"
     "BBYE=留存现金,BZ",
     true},
};

// Titles for fields whose entry gives none. A title in the column text wins: JBRMC is 经办人 by
// default but 采购人 for DHD_ZB.
const QHash<QString, QString> kTitles = {
    {"RQ", "单据日期"},   {"ID", "单据编号"},     {"SHMC", "单据状态"},   {"BMMC", "部门"},
    {"CKMC", "仓库"},     {"ZSL", "总数量"},      {"ZJE", "总金额"},      {"ZZK", "总折扣"},
    {"PJLXMC", "票据类型"}, {"FKQZ", "付款期至"}, {"ZSE", "总税额"},      {"ZHJ", "总合计"},
    {"TJE", "调减额"},    {"YJS", "应结算"},      {"XJS", "本次现付"},    {"EJS", "已结算"},
    {"WJS", "未结算"},    {"ZDZK", "整单折扣(%)"}, {"PJHM", "票据号码"},  {"SKQZ", "收款期至"},
    {"ZCB", "总成本"},    {"ZML", "总毛利"},      {"JSFSMC", "结算方式"}, {"JBRMC", "经办人"},
    {"ZDR", "制单人"},    {"SHR", "审核人"},      {"PZH", "凭证号"},      {"BZ", "备注"},
    {"JQH", "机器号"},    {"SL", "数量"},
};

// Amount columns shown with two places.
const QSet<QString> kAmounts = {"ZJE", "ZSE", "ZHJ", "TJE", "YJS", "XJS", "EJS", "WJS", "ZZK", "ZCB", "ZML",
                                "ZCE", "JE",  "ZS",  "HJ",  "XJ1", "XJ2", "XJ3", "CSJE", "YYJE", "QXJE", "BBYE"};
// Shown as numbers but, unlike the amounts, without a fixed count of decimals.
const QSet<QString> kQuantities = {"ZSL", "SL", "SL1", "SL2", "SL3", "DXJF"};
// The money columns of the purchase and stock kinds hidden under HideCost.
const QSet<QString> kCostTables = {"DHD_ZB", "SHD_ZB", "YSD_ZB", "RKD_ZB", "THD_ZB", "CJD_ZB",
                                   "BSD_ZB", "BYD_ZB", "DBD_ZB", "PDD_ZB", "BHD_ZB"};
// These fields count as cost only together with a table from kCostTables; ZJE of XSD_ZB, for
// instance, stays visible under hideCost.
const QSet<QString> kCostColumns = {"ZJE", "ZSE", "ZHJ", "TJE", "YJS", "XJS", "EJS", "WJS", "ZCE", "ZZK"};

struct Field {
    QString field, title;
};

// Parses the column text anew on each call. RQ, ID and SHMC are put in front for the kinds other
// than JBD_ZB, whose text brings its own ID.
QList<Field> fieldsOf(const FinderKind& kind)
{
    QList<Field> out;
    const QString table = kind.table.text();
    if (table != QLatin1String("JBD_ZB"))
        out << Field{"RQ", {}} << Field{"ID", {}} << Field{"SHMC", {}};
    for (const QString& item : QString::fromUtf8(kind.columns).split(u',')) {
        // Splits at the first equals sign: "DWMC=客户" gives the field DWMC and the title 客户, while
        // a plain "ZSL" gets an empty title that the loop below fills in.
        const qsizetype eq = item.indexOf(u'=');
        out << (eq < 0 ? Field{item, {}} : Field{item.left(eq), item.mid(eq + 1)});
    }
    // A field that has no entry in kTitles either falls back to its own name, so a column is not
    // left without a heading.
    for (Field& f : out)
        if (f.title.isEmpty())
            f.title = kTitles.value(f.field, f.field);
    return out;
}

// Looks at the first character alone: "T", "true" and "yes" count as true, while null, an empty
// text, "F" and "1" count as false.
bool truth(const QVariant& v)
{
    const QString s = v.toString();
    return !s.isEmpty() && QStringLiteral("TtYy").contains(s.at(0));
}

}  // namespace

const QList<FinderKind>& FinderKinds()
{
    return kKinds;
}

// Ignores case but not surrounding blanks, so callers trim first. The pointer leads into kKinds
// and stays valid; an unknown table gives nullptr.
const FinderKind* FindKind(const QString& table)
{
    for (const FinderKind& k : kKinds)
        if (k.table.text().compare(table, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// Matches the field name exactly, including case, against the listed columns and not against the
// database table. Search and FooterColumns rely on this, so removing a column from a kind's text
// also removes its filter or its sum.
bool HasColumn(const FinderKind& kind, const QString& field)
{
    for (const Field& f : fieldsOf(kind))
        if (f.field == field)
            return true;
    return false;
}

// Transfers have a sending and a receiving department in place of the single BMMC, so several
// steps treat them apart.
bool IsTransfer(const FinderKind& kind)
{
    return kind.table.text() == QLatin1String("DBD_ZB");
}

// For these kinds YPBM is a column of the header table, so the medicine filters test Z directly
// instead of looking through lines.
bool MedicineInHeader(const FinderKind& kind)
{
    const QString t = kind.table.text();
    return t == QLatin1String("CLD_ZB") || t == QLatin1String("ASS_ZB");
}

// BatchDocuments returns nothing for these kinds, whatever is listed.
bool SkippedByBatch(const FinderKind& kind)
{
    static const QSet<QString> skipped = {"ZZD_ZB", "CZD_ZB", "BHD_ZB", "JBD_ZB"};
    return skipped.contains(kind.table.text());
}

// Builds the grid layout from the column text. Hidden columns stay in the list with shown set to
// false instead of being dropped.
QList<ResultColumn> KindColumns(const FinderKind& kind, bool hideCost, bool seeTransferDifference)
{
    const QString table = kind.table.text();
    QList<ResultColumn> out;
    for (const Field& f : fieldsOf(kind)) {
        ResultColumn c;
        c.field = f.field;
        c.title = f.title;
        if (kAmounts.contains(f.field)) {
            c.type = QStringLiteral("numeric");
            c.decimals = 2;
        } else if (kQuantities.contains(f.field)) {
            c.type = QStringLiteral("numeric");
        }
        // For these three kinds the time of day is shown with the date.
        if (f.field == QLatin1String("RQ") &&
            (table == QLatin1String("RKD_ZB") || table == QLatin1String("XSD_ZB") || table == QLatin1String("XTD_ZB")))
            c.dateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
        // For a sale the cost side is just ZCB and ZML, while the purchase and stock kinds hide
        // their money columns. With hideCost set, XSD_ZB keeps ZJE and loses ZML, whereas RKD_ZB
        // loses ZJE.
        const bool cost = (table == QLatin1String("XSD_ZB") && (f.field == "ZCB" || f.field == "ZML")) ||
                          (kCostTables.contains(table) && kCostColumns.contains(f.field));
        c.shown = !(hideCost && cost);
        // The transfer difference has a right of its own, which alone decides.
        if (f.field == QLatin1String("ZCE"))
            c.shown = seeTransferDifference;
        out << c;
    }
    // The raw flag travels along unseen beside SHMC, the readable text that AddCalculated derives
    // from it.
    if (table != QLatin1String("JBD_ZB")) {
        ResultColumn sh;
        sh.field = QStringLiteral("SH");
        sh.shown = false;
        out << sh;
    }
    return out;
}

// Sums the fields of a fixed list that the kind really shows, in the order of that list: XDD_ZB
// yields ZSL, ZJE, YJS, EJS and WJS. The shift document has its own fixed set.
QList<db::Name> FooterColumns(const FinderKind& kind)
{
    static const db::Name summed[] = {"ZSL", "ZJE", "ZSE", "ZHJ", "TJE", "YJS", "XJS", "EJS", "WJS",
                                      "ZZK", "ZCB", "ZML", "ZS"};
    static const db::Name shift[] = {"XJ1", "XJ2", "XJ3", "YYJE"};
    QList<db::Name> out;
    if (kind.table.text() == QLatin1String("JBD_ZB")) {
        for (const db::Name& n : shift)
            out << n;
        return out;
    }
    for (const db::Name& n : summed)
        if (HasColumn(kind, n.text()))
            out << n;
    return out;
}

// Offers the kinds registered in GG_TB_ZB that are also known here, in the order of their ID. The
// statement drops null names and the loop drops blank ones.
QList<QPair<QString, QString>> ListedKinds(db::Connection& c)
{
    db::Query q(c, QStringLiteral("select TableName, BillName from GG_TB_ZB where BillName is not null order by ID"));
    q.exec();
    QList<QPair<QString, QString>> out;
    while (q.next()) {
        const QString table = q.value(0).toString().trimmed();
        if (q.value(1).toString().trimmed().isEmpty())
            continue;
        if (table.compare(QLatin1String("GHD_ZB"), Qt::CaseInsensitive) == 0 ||
            table.compare(QLatin1String("CFD_ZB"), Qt::CaseInsensitive) == 0)
            continue;
        // Returns the table name as spelled in kKinds, not as stored in the database, so later
        // exact comparisons of the name hold.
        if (const FinderKind* k = FindKind(table))
            out.append({k->table.text(), q.value(1).toString()});
    }
    return out;
}

// An empty result means the search may go ahead. Choosing either side is enough; with both at "%"
// the search is refused for a franchise and for an operator who is not allowed all departments.
QString TransferRefusal(const FinderKind& kind, const FinderRequest& request, bool franchise, bool allowedAll)
{
    if (IsTransfer(kind) && request.department == kAll && request.receiving == kAll && (franchise || !allowedAll))
        return QStringLiteral("请选择具体的调出部门或调入部门！");
    return {};
}

namespace {

// Adds the condition and its parameters together, so that placeholders and values cannot drift
// apart. An empty filter leaves the statement untouched.
void append(QString& sql, QList<QPair<QString, QVariant>>& params, const SqlFilter& f)
{
    if (f.isEmpty())
        return;
    sql += QStringLiteral(" and ") + f.sql;
    params += f.params;
}

// A chosen department and those below it, kept within the operator's permitted departments.
SqlFilter chosenDepartment(const TFormDM& dm, const db::Dialect& d, const db::Name& column, const QString& code,
                           const QString& prefix)
{
    // The scope turns the chosen code into a condition on the given column.
    report::ReportScope scope;
    scope.department = code;
    report::ScopeColumns columns;
    columns.department = column;
    SqlFilter f = scope.condition(dm, d, columns, prefix);
    // This filter brings its own leading "and", so it is joined on directly. The suffix "_p" keeps
    // its parameter names apart from those of the chosen department.
    const SqlFilter permitted = GetDepartmentFilterSql(dm, column, QStringLiteral("and"), prefix + QStringLiteral("_p"));
    f.sql += permitted.sql;
    f.params += permitted.params;
    return f;
}

}  // namespace

// Builds the statement step by step, each filter under its own parameter prefix, since one
// statement holds them all. The result still has to be run by the caller.
PagedQuery Search(const TFormDM& dm, const FinderKind& kind, const FinderRequest& request)
{
    const db::Dialect& d = dm.MainConnection.dialect();
    PagedQuery out;
    // The condition 1=1 lets each later filter start with " and ", whether or not another came
    // before it.
    QString sql = QStringLiteral("select Z.* from ") + kind.table.sql(d) + QStringLiteral(" Z where 1=1");
    // A reference into the result: what append adds here is already part of the returned query.
    auto& params = out.params;

    report::ReportScope period;
    period.from = request.from;
    period.to = request.to;
    report::ScopeColumns dated;
    dated.date = "Z.RQ";
    append(sql, params, period.condition(dm, d, dated, QStringLiteral("f")));

    // The sides are filtered independently: with both chosen a transfer must match both, with one
    // chosen the other side may be any department.
    if (IsTransfer(kind)) {
        if (request.department != kAll)
            append(sql, params, chosenDepartment(dm, d, "Z.DCBMBM", request.department, QStringLiteral("dc")));
        if (request.receiving != kAll)
            append(sql, params, chosenDepartment(dm, d, "Z.DRBMBM", request.receiving, QStringLiteral("dr")));
    } else if (HasColumn(kind, QStringLiteral("BMMC"))) {
        // Without a chosen department the operator's permitted ones still apply. The filter is
        // asked for without a leading word and trimmed, because append supplies the " and ".
        if (request.department == kAll) {
            append(sql, params, [&] {
                SqlFilter f = GetDepartmentFilterSql(dm, "Z.BMBM", QString(), QStringLiteral("bm"));
                f.sql = f.sql.trimmed();
                return f;
            }());
        } else {
            append(sql, params, chosenDepartment(dm, d, "Z.BMBM", request.department, QStringLiteral("bm")));
        }
    }

    if (!kind.money) {
        const QString medicine = request.medicine.trimmed();
        if (!medicine.isEmpty()) {
            // The line test uses exists, so a document with the medicine on three lines is still
            // listed once. A kind with neither a header medicine nor a line table gets no
            // condition.
            if (MedicineInHeader(kind))
                append(sql, params, {QStringLiteral("Z.YPBM = :ypbm"), {{QStringLiteral("ypbm"), medicine}}});
            else if (!kind.lines.isEmpty())
                append(sql, params,
                       {QStringLiteral("exists(select 1 from ") + kind.lines.sql(d) +
                            QStringLiteral(" M where M.YPBM = :ypbm and M.ID = Z.ID)"),
                        {{QStringLiteral("ypbm"), medicine}}});
        }
        // The category is matched as a code prefix, so subcategories count too. This test is
        // separate from the one for the medicine: with both given, one line may satisfy the
        // medicine and another the category.
        if (request.category != kAll && !request.category.isEmpty()) {
            const db::TextCondition lb = db::MatchCodePrefix(d, "Y.LB", QStringLiteral("lb"), request.category);
            if (MedicineInHeader(kind))
                append(sql, params,
                       {QStringLiteral("exists(select 1 from BM_YP Y where ") + lb.sql + QStringLiteral(" and Y.BM = Z.YPBM)"),
                        {{lb.param, lb.value}}});
            else if (!kind.lines.isEmpty())
                append(sql, params,
                       {QStringLiteral("exists(select 1 from ") + kind.lines.sql(d) +
                            QStringLiteral(" M, BM_YP Y where M.YPBM = Y.BM and ") + lb.sql +
                            QStringLiteral(" and M.ID = Z.ID)"),
                        {{lb.param, lb.value}}});
        }
    }
    // Applied just to kinds that show a partner; for the others a partner left in the request is
    // ignored.
    if (HasColumn(kind, QStringLiteral("DWMC")) && !request.partner.trimmed().isEmpty())
        append(sql, params, {QStringLiteral("Z.DWBM = :dwbm"), {{QStringLiteral("dwbm"), request.partner.trimmed()}}});
    // Approved asks for the stored "T" and the remaining state for "F"; State::All adds nothing.
    if (request.state != State::All)
        append(sql, params,
               {QStringLiteral("Z.SH = :sh"),
                {{QStringLiteral("sh"), request.state == State::Approved ? QStringLiteral("T") : QStringLiteral("F")}}});
    // The extra conditions go through ReportScope like the period does, with the prefix "tj" for
    // their parameters.
    if (!request.extra.isEmpty()) {
        report::ReportScope extra;
        extra.extra = request.extra;
        append(sql, params, extra.condition(dm, d, {}, QStringLiteral("tj")));
    }
    out.select = sql;
    out.keys = {"RQ", "ID"};
    out.totals = FooterColumns(kind);
    // The callback holds a reference to kind, so kind must outlive the query. Entries from
    // FinderKinds and FindKind do; a local copy would not.
    out.completePage = [&kind](ResultPage& page) { AddCalculated(kind, page); };
    return out;
}

// First notes which texts can be derived from the columns present, then writes them into the rows.
// A missing source column just leaves its text out. Running it twice on a page gives the same
// result, because a field that already exists is overwritten.
void AddCalculated(const FinderKind& kind, ResultPage& page)
{
    const QString table = kind.table.text();
    // Finds a column by name regardless of case, as databases differ in how they return names; -1
    // means it is absent.
    auto at = [&page](const char* field) {
        for (int i = 0; i < page.fields.size(); ++i)
            if (page.fields.at(i).compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // A target field and the function that computes its text from a row. The functions capture
    // source positions by value, which stay right because new fields are added at the end.
    struct Calc {
        const char* field;
        std::function<QString(const QVariantList&)> value;
    };
    QList<Calc> calcs;
    const int sh = at("SH");
    if (sh >= 0)
        calcs.append({"SHMC", [sh](const QVariantList& r) { return truth(r.at(sh)) ? QStringLiteral("已审核") : QStringLiteral("待审核"); }});
    static const QSet<QString> withReceipt = {"RKD_ZB", "XSD_ZB", "THD_ZB", "XTD_ZB", "CJD_ZB"};
    if (const int pj = at("PJLX"); pj >= 0 && withReceipt.contains(table))
        calcs.append({"PJLXMC", [pj](const QVariantList& r) {
                          // The stored number is the position in the list: "1" gives 普通发票. Blank,
                          // non-numeric or out-of-range values give an empty text.
                          static const QStringList names = {"收据", "普通发票", "增值税发票"};
                          bool ok = false;
                          const int v = r.at(pj).toString().trimmed().toInt(&ok);
                          return ok && v >= 0 && v < names.size() ? names.at(v) : QString();
                      }});
    if (const int zz = at("ZZ"); zz >= 0 && table == QLatin1String("DHD_ZB"))
        calcs.append({"ZZMC", [zz](const QVariantList& r) { return truth(r.at(zz)) ? QStringLiteral("是") : QStringLiteral("否"); }});
    if (IsTransfer(kind)) {
        if (const int qr = at("QR"); qr >= 0)
            calcs.append({"QRMC", [qr](const QVariantList& r) { return truth(r.at(qr)) ? QStringLiteral("已收货") : QStringLiteral("待收货"); }});
        if (const int ys = at("YS"); ys >= 0)
            calcs.append({"YSMC", [ys](const QVariantList& r) { return truth(r.at(ys)) ? QStringLiteral("已验收") : QStringLiteral("待验收"); }});
    }
    // The meaning of LX depends on the table, so it is read for the lending kinds and HXD_ZB
    // alone.
    if (const int lx = at("LX"); lx >= 0) {
        auto number = [lx](const QVariantList& r, bool& ok) { return r.at(lx).toString().trimmed().toInt(&ok); };
        if (table == QLatin1String("ORD_ZB") || table == QLatin1String("OCD_ZB")) {
            const bool in = table == QLatin1String("ORD_ZB");
            calcs.append({"LXMC", [number, in](const QVariantList& r) {
                              bool ok = false;
                              // toInt returns 0 for unreadable text as well, hence the test of ok
                              // after the call. In ORD_ZB "0" gives 借入; "1", and also a blank,
                              // gives 还回.
                              const bool first = number(r, ok) == 0 && ok;
                              return first ? QString(in ? "借入" : "借出") : QString(in ? "还回" : "归还");
                          }});
        } else if (table == QLatin1String("HXD_ZB")) {
            calcs.append({"LXMC", [number](const QVariantList& r) {
                              static const QStringList names = {"预收冲应收", "预付冲应付", "应收冲应付"};
                              bool ok = false;
                              const int v = number(r, ok);
                              return ok && v >= 0 && v < names.size() ? names.at(v) : QString();
                          }});
        }
    }
    if (const int bj = at("BJ"); bj >= 0 && (table == QLatin1String("FKD_ZB") || table == QLatin1String("SKD_ZB")))
        calcs.append({"BJMC", [bj](const QVariantList& r) { return truth(r.at(bj)) ? QStringLiteral("是") : QStringLiteral("否"); }});
    for (const Calc& c : calcs) {
        int index = at(c.field);
        if (index < 0) {
            page.fields << QString::fromLatin1(c.field);
            index = int(page.fields.size()) - 1;
        }
        for (QVariantList& row : page.rows) {
            // Pads the row with nulls up to the target position, since a newly added field has no
            // cell yet and writing past the end would fail.
            while (row.size() <= index)
                row << QVariant();
            row[index] = c.value(row);
        }
    }
}

// Keeps the order of the list and leaves out rows without a number. Approving picks pending
// documents and reversing picks approved ones, so rows already in the desired state drop out.
QStringList BatchDocuments(const FinderKind& kind, const QList<ListedDocument>& listed, bool approve)
{
    QStringList out;
    if (SkippedByBatch(kind))
        return out;
    // Only the two stored states: a row with any other flag is neither pending nor approved.
    const QString wanted = approve ? QStringLiteral("F") : QStringLiteral("T");
    // The comparison is exact, unlike in truth: a flag "t" or "Y" is displayed as approved, yet
    // the row is not picked here.
    for (const ListedDocument& d : listed)
        if (!d.id.isEmpty() && !d.sh.isNull() && d.sh.toString() == wanted)
            out << d.id;
    return out;
}

}  // namespace finder
