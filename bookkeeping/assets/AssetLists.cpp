/*
 * Builds the column layouts of the two asset grids and fills them from FA_Change and FA_Info.
 * ReadChanges and ReadAssets turn a filter struct into a select whose values travel as bound
 * parameters, and both hand the text to one reader that replaces the table's rows. The choice
 * functions supply the lists a filter is picked from with the all entry first, and the readers
 * recognise that entry and leave its condition out. FilterRows works afterwards on the rows in
 * memory and does not go back to the database.
 */
#include "AssetLists.h"

#include "db/Db.h"
#include "db/SqlText.h"

namespace assets {

namespace {

using Params = QList<QPair<QString, QVariant>>;

// Takes the width before the decimals, while MakeResultColumn wants the decimals first. Both are
// ints, so a mix-up of the two would still compile.
ResultColumn col(const QString& field, const QString& type, const QString& title, int width, int decimals = -1)
{
    return MakeResultColumn(field, type, title, decimals, width);
}

ResultColumn text(const QString& field, const QString& title, int width = 90)
{
    return col(field, QStringLiteral("varchar"), title, width);
}

// Two decimals for more than money: periods, work amounts and the residual rate use it too.
ResultColumn amount(const QString& field, const QString& title, int width = 85)
{
    return col(field, QStringLiteral("numeric"), title, width, 2);
}

// The column keeps the type datetime; only the display is cut down to the day.
ResultColumn date(const QString& field, const QString& title)
{
    ResultColumn c = col(field, QStringLiteral("datetime"), title, 80);
    c.displayFormat = QStringLiteral("yyyy-MM-dd");
    return c;
}

// The three account pairs after the change, or of the asset.
QList<ResultColumn> accounts(const QString& top)
{
    // The prefix goes in front of each title: "变动后|" gives "变动后|固定资产科目编码", an empty one leaves the
    // plain title. The field names do not change with it, so both lists use the same six.
    return {text(QStringLiteral("FaSubCode"), top + QStringLiteral("固定资产科目编码")),
            text(QStringLiteral("FaSubName"), top + QStringLiteral("固定资产科目名称"), 120),
            text(QStringLiteral("AccDepSubCode"), top + QStringLiteral("累计折旧科目编码")),
            text(QStringLiteral("AccDepSubName"), top + QStringLiteral("累计折旧科目名称"), 120),
            text(QStringLiteral("DepExpSubCode"), top + QStringLiteral("折旧费用科目编码")),
            text(QStringLiteral("DepExpSubName"), top + QStringLiteral("折旧费用科目名称"), 120)};
}

// The statement runs before the old rows are dropped, so an exec that throws leaves the table as
// it was.
void read(db::Connection& c, const QString& sql, const Params& params, ResultTable& into)
{
    db::Query q(c, sql);
    for (const auto& p : params)
        q.bind(p.first, p.second);
    q.exec();
    // The filter was set for the previous rows and must not carry over to the new ones.
    into.rows().ClearFilter();
    into.Clear();
    into.AppendRows(q);
}

}  // namespace

QList<ResultColumn> ChangeListColumns()
{
    // Titles that belong together share the text before the bar, as "原值|借方" and "原值|贷方" do.
    const QString after = QStringLiteral("变动后|");
    QList<ResultColumn> c{date(QStringLiteral("ChangeDate"), QStringLiteral("变动日期")),
                          text(QStringLiteral("ChangeType"), QStringLiteral("变动方式"), 60),
                          text(QStringLiteral("VoucherWord"), QStringLiteral("记账凭证字"), 60),
                          text(QStringLiteral("VoucherNumber"), QStringLiteral("记账凭证号"), 120),
                          text(QStringLiteral("FaCode"), QStringLiteral("资产编号")),
                          text(QStringLiteral("FaName"), QStringLiteral("资产名称"), 120),
                          text(QStringLiteral("Specs"), QStringLiteral("型号规格")),
                          text(QStringLiteral("Factory"), QStringLiteral("生产厂家"), 120),
                          text(QStringLiteral("Remark"), QStringLiteral("备注"), 120),
                          amount(QStringLiteral("OrgValueDedit"), QStringLiteral("原值|借方")),
                          amount(QStringLiteral("OrgValueCredit"), QStringLiteral("原值|贷方")),
                          amount(QStringLiteral("AccDepDedit"), QStringLiteral("累计折旧|借方")),
                          amount(QStringLiteral("AccDepCredit"), QStringLiteral("累计折旧|贷方")),
                          amount(QStringLiteral("LifeSpan"), QStringLiteral("预计使用期间或工作量")),
                          amount(QStringLiteral("NetValue"), QStringLiteral("预计净残值")),
                          text(QStringLiteral("DepMode"), after + QStringLiteral("折旧类型")),
                          text(QStringLiteral("UseState"), after + QStringLiteral("使用状态")),
                          text(QStringLiteral("UseDept"), after + QStringLiteral("使用部门")),
                          text(QStringLiteral("Locat"), after + QStringLiteral("存放位置"))};
    c << accounts(after);
    return c;
}

QList<ResultColumn> AssetListColumns()
{
    // PerRate goes past amount() straight to col() because it needs four decimals: a rate of
    // 0.0079 would show as 0.01 with two. ProductionDate is declared as text here, unlike
    // ChangeDate in the change list.
    QList<ResultColumn> c{text(QStringLiteral("InState"), QStringLiteral("在册状态"), 60),
                          text(QStringLiteral("TypeName"), QStringLiteral("资产类别")),
                          text(QStringLiteral("Code"), QStringLiteral("资产编号")),
                          text(QStringLiteral("Name"), QStringLiteral("资产名称"), 120),
                          text(QStringLiteral("Specs"), QStringLiteral("型号规格")),
                          text(QStringLiteral("Factory"), QStringLiteral("生产厂家"), 120),
                          text(QStringLiteral("ProductionDate"), QStringLiteral("生产日期"), 80),
                          text(QStringLiteral("Uses"), QStringLiteral("用途")),
                          text(QStringLiteral("Locat"), QStringLiteral("存放位置")),
                          text(QStringLiteral("UseState"), QStringLiteral("使用状态"), 70),
                          text(QStringLiteral("UseDept"), QStringLiteral("使用部门")),
                          text(QStringLiteral("Remark"), QStringLiteral("备注"), 120),
                          text(QStringLiteral("AddMode"), QStringLiteral("增加方式"), 70),
                          text(QStringLiteral("DepMode"), QStringLiteral("折旧类型"), 90),
                          amount(QStringLiteral("OrgValue"), QStringLiteral("原值")),
                          amount(QStringLiteral("AccDepValue"), QStringLiteral("累计折旧")),
                          amount(QStringLiteral("RemainderValue"), QStringLiteral("净值")),
                          amount(QStringLiteral("NetRate"), QStringLiteral("净残值率")),
                          amount(QStringLiteral("NetValue"), QStringLiteral("净残值")),
                          amount(QStringLiteral("LifeSpan"), QStringLiteral("预计使用期间或工作量")),
                          text(QStringLiteral("WorkUnit"), QStringLiteral("工作量计量单位"), 70),
                          amount(QStringLiteral("LastDepPerid"), QStringLiteral("入账前已折旧期间或工作量")),
                          amount(QStringLiteral("LastDepValue"), QStringLiteral("入账前已计提折旧")),
                          amount(QStringLiteral("AccDepPerid"), QStringLiteral("累计折旧期间或工作量")),
                          col(QStringLiteral("PerRate"), QStringLiteral("numeric"),
                              QStringLiteral("每期或单位工作量折旧率"), 85, 4),
                          amount(QStringLiteral("PerValue"), QStringLiteral("每期或单位工作量折旧额"))};
    c << accounts(QString());
    return c;
}

// Built at the first call and kept, so the returned reference stays valid. The first entry has to
// be kAllText, the value ReadAssets takes as no condition.
const QStringList& UseStateChoices()
{
    static const QStringList s{kAllText, QStringLiteral("使用中"), QStringLiteral("未使用"), QStringLiteral("不需用"),
                               QStringLiteral("经营性租出")};
    return s;
}

void ReadChanges(db::Connection& c, const ChangeListFilter& f, ResultTable& into)
{
    // The range is half open so that times within the last day count: from 2024-03-01 to
    // 2024-03-31 reads from 03-01 00:00 up to, but not including, 04-01 00:00, and a change at
    // 15:30 on the 31st is in. The where that is present in any case lets the optional conditions
    // start with "and".
    QString sql = QStringLiteral("select * from FA_Change where ChangeDate>=:rq1 and ChangeDate<:rq2");
    Params params{{QStringLiteral("rq1"), f.from.startOfDay()}, {QStringLiteral("rq2"), f.to.addDays(1).startOfDay()}};
    // An empty category means the same as kAllCategories. The comparison below is a plain
    // equality, so the "%" must not reach it: it would be looked for as a code.
    if (!f.category.isEmpty() && f.category != kAllCategories) {
        sql += QStringLiteral(" and TypeCode=:lb");
        params.append({QStringLiteral("lb"), f.category});
    }
    if (f.withoutVoucher)
        sql += QStringLiteral(" and (VoucherNumber='' or VoucherNumber is null)");
    sql += QStringLiteral(" order by ChangeDate, FaCode");
    read(c, sql, params, into);
}

// Collects the conditions first, since each of them may be missing and the word where belongs in
// the text only when at least one is there.
void ReadAssets(db::Connection& c, const AssetListFilter& f, ResultTable& into)
{
    QStringList conditions;
    Params params;
    // Adds the condition and its parameter in one step, so that the text and the bindings cannot
    // drift apart. Column and parameter names are joined into the SQL and come from literals here;
    // the value is bound.
    const auto equal = [&](const QString& column, const QString& param, const QString& value) {
        conditions << column + QStringLiteral("=:") + param;
        params.append({param, value});
    };
    if (!f.category.isEmpty() && f.category != kAllCategories)
        equal(QStringLiteral("TypeCode"), QStringLiteral("lb"), f.category);
    // Only kAllText leaves the condition out here and for the department; unlike the category, an
    // empty text is not taken as all.
    if (f.useState != kAllText)
        equal(QStringLiteral("UseState"), QStringLiteral("zt"), f.useState);
    if (f.department != kAllText)
        equal(QStringLiteral("UseDept"), QStringLiteral("bm"), f.department);
    // Once the two flags differ, registered alone decides: registered false with retired true
    // gives InState='退役'.
    if (f.registered != f.retired)
        equal(QStringLiteral("InState"), QStringLiteral("zc"), f.registered ? QStringLiteral("在册") : QStringLiteral("退役"));
    QString sql = QStringLiteral("select * from FA_Info");
    // A category and a department together give " where TypeCode=:lb and UseDept=:bm".
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by Code");
    read(c, sql, params, into);
}

QList<QPair<QString, QString>> CategoryChoices(db::Connection& c)
{
    // Each pair is code and name. The first code is kAllCategories, so a chosen code can go into a
    // filter's category unchanged.
    QList<QPair<QString, QString>> out{{kAllCategories, kAllText}};
    // The flag narrows the choices only. Rows of a disabled category are still read when no
    // category is chosen.
    db::Query q(c, QStringLiteral("select BM, MC from FA_Type where QY_FLAG=:t order by BM"));
    q.bind(QStringLiteral("t"), QStringLiteral("T")).exec();
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QStringList DepartmentNames(db::Connection& c)
{
    QStringList out{kAllText};
    // Names are returned without their codes because ReadAssets compares UseDept with the name.
    db::Query q(c, QStringLiteral("select MC from BM_BM where QY_FLAG=:t and CC=0 order by BM"));
    q.bind(QStringLiteral("t"), QStringLiteral("T")).exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void FilterRows(ResultTable& table, const QStringList& columns, const QString& text)
{
    if (text.isEmpty()) {
        table.rows().ClearFilter();
        return;
    }
    // The lambda holds copies of the columns and the text, since it may be called after this
    // function has returned.
    table.rows().SetFilter(
        [columns, text](const RowSet& rows, int row) {
            // One matching column is enough. With no columns named, no row matches.
            for (const QString& c : columns)
                if (db::TextMatches(rows.value(row, c).toString(), text))
                    return true;
            return false;
        },
        false);
}

}  // namespace assets
