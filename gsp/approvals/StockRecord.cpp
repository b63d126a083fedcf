/*
 * Fills the rows of a stock-based quality record and saves them, with a description supplying the
 * table, columns and default findings so that both kinds of record share the code. LoadRecord
 * comes first, since it opens the row set that the rest works on. AddYP, Generate and FillFromPlan
 * then each read stock into a temporary row set and pass it row by row through fill. Save puts the
 * common heading values on each row, stamps the stock where the description asks for it, and
 * writes the rows in the same transaction.
 */
#include "StockRecord.h"
#include "RegisterFrame.h"  // FindDepartmentStockDrugs

#include "StockPosting.h"  // the stock rows' locker
#include "db/Db.h"
#include "session/DMForm.h"

#include <set>
#include <tuple>

namespace gsp {

namespace {
using N = db::Name;
// Record column <- column of the stock row as ReadConditionStock (or the plan's select) names it.
const QList<QPair<N, N>> kCopy{{N("YPBM"), N("YPBM")}, {N("YPMC"), N("MC")},    {N("TYMC"), N("TYMC")},
                               {N("YPGG"), N("GG")},   {N("JXMC"), N("JXMC")},  {N("CDMC"), N("CDMC")},
                               {N("SCCJ"), N("SCCJ")}, {N("PZWH"), N("PZWH")},  {N("GHQY"), N("DWMC")},
                               {N("SCPH"), N("SCPH")}, {N("SCRQ"), N("SCRQ")},  {N("RKRQ"), N("RKRQ")},
                               {N("YXQZ"), N("YXQZ")}, {N("JLDW"), N("JLDW")},  {N("KCSL"), N("KCSL")}};

StockRecordDescription maintenanceRecord()
{
    StockRecordDescription d;
    d.code = QStringLiteral("YHJL");
    d.caption = QStringLiteral("药品养护记录");
    d.dateLabel = QStringLiteral("养护日期：");
    d.table = "GSP_YHJL";
    d.operatorColumn = "YHR";
    d.stampsMaintenance = true;
    d.dueRules = true;
    d.findings = {{N("YH_WG"), QStringLiteral("合格")},   {N("YH_BZ"), QStringLiteral("合格")},
                  {N("YH_ZL"), QStringLiteral("无异常")}, {N("YH_HJ"), QStringLiteral("清洁")},
                  {N("YH_CS"), QStringLiteral("无")},     {N("YH_CL"), QStringLiteral("继续销售")}};
    // Copied before the extra finding is appended, so YH_HL is preset by FillFromPlan but not by
    // AddStockRows, which uses findings.
    d.planFindings = d.findings;
    d.planFindings.append({N("YH_HL"), QStringLiteral("是")});
    d.pickLists = {
        {N("YH_WG"), {QStringLiteral("合格"), QStringLiteral("不合格")}},
        {N("YH_BZ"), {QStringLiteral("合格"), QStringLiteral("不合格")}},
        {N("YH_ZL"), {QStringLiteral("异常"), QStringLiteral("无异常")}},
        {N("YH_HJ"), {QStringLiteral("清洁"), QStringLiteral("不清洁")}},
        {N("YH_CS"),
         QStringLiteral("无,日晒,烘干,摊凉,吸潮,晾,晒,筛,干,捡,倒垛,密封防潮").split(u',')},
        {N("YH_CL"), {QStringLiteral("继续销售"), QStringLiteral("撤柜")}},
        {N("YH_HL"), {QStringLiteral("是"), QStringLiteral("否")}},
    };
    d.columns = {{N("YPBM"), QStringLiteral("药品编码"), true, 12}, {N("YPMC"), QStringLiteral("药品名称"), false, 16},
                 {N("SCPH"), QStringLiteral("生产批号"), false},    {N("SCRQ"), QStringLiteral("生产日期"), true},
                 {N("YXQZ"), QStringLiteral("有效期至"), false},    {N("JLDW"), QStringLiteral("单位"), false, 5},
                 {N("KCSL"), QStringLiteral("数量"), true, 8},       {N("YH_WG"), QStringLiteral("外观"), true, 6},
                 {N("YH_BZ"), QStringLiteral("包装"), true, 6},      {N("YH_ZL"), QStringLiteral("质量"), true, 6},
                 {N("YH_HJ"), QStringLiteral("环境卫生"), true, 8},  {N("YH_CS"), QStringLiteral("养护措施"), true, 8},
                 {N("YH_CL"), QStringLiteral("处理措施"), true, 8},  {N("YH_HL"), QStringLiteral("是否合理贮存"), true, 8},
                 {N("YH_GS"), QStringLiteral("改善措施"), true},     {N("YPGG"), QStringLiteral("规格"), false},
                 {N("JXMC"), QStringLiteral("剂型"), false, 6},      {N("CDMC"), QStringLiteral("产地"), true},
                 {N("SCCJ"), QStringLiteral("生产厂家"), false, 14}, {N("PZWH"), QStringLiteral("批准文号"), true, 14},
                 {N("GHQY"), QStringLiteral("供货企业"), false, 14}, {N("BZ"), QStringLiteral("备注"), true, 16}};
    d.planSource = RefSource::GSP_YHJH;
    d.planName = QStringLiteral("药品养护计划单");
    d.planLines = "GSP_YHJH_MX";
    // Makes FillFromPlan select CDMC from the medicine. Without it the stock set has no such
    // column and fill passes over it.
    d.planOrigin = true;
    d.printShortName = QStringLiteral("YPYHJL");
    d.settingsSection = QStringLiteral("YHJL");
    return d;
}

StockRecordDescription inspectionRecord()
{
    StockRecordDescription d;
    d.code = QStringLiteral("JCJL");
    d.caption = QStringLiteral("陈列药品检查记录");
    d.dateLabel = QStringLiteral("检查日期：");
    d.table = "GSP_JCJL";
    d.operatorColumn = "JCR";
    // Used for rows taken from stock: such a row starts with HJWS set to 清洁, while FillFromPlan
    // uses the shorter list below and does not touch HJWS.
    d.findings = {{N("WGBZ"), QStringLiteral("无异常")}, {N("QTZK"), QStringLiteral("无异常")},
                  {N("HJWS"), QStringLiteral("清洁")},   {N("CLFF"), QStringLiteral("无")},
                  {N("CLJG"), QStringLiteral("合格")}};
    // Rows from a plan leave the hygiene to the inspector.
    d.planFindings = {{N("WGBZ"), QStringLiteral("无异常")}, {N("QTZK"), QStringLiteral("无异常")},
                      {N("CLFF"), QStringLiteral("无")},     {N("CLJG"), QStringLiteral("合格")}};
    d.pickLists = {
        {N("WGBZ"), {QStringLiteral("无异常"), QStringLiteral("有异常")}},
        {N("QTZK"), {QStringLiteral("无异常"), QStringLiteral("有异常")}},
        {N("HJWS"), {QStringLiteral("清洁"), QStringLiteral("不清洁")}},
        {N("CLFF"), QStringLiteral("无,日晒,烘干,摊凉,吸潮,晾,晒,筛,干,捡,倒垛").split(u',')},
        {N("CLJG"), {QStringLiteral("合格"), QStringLiteral("不合格"), QStringLiteral("不确定")}},
    };
    d.columns = {{N("YPBM"), QStringLiteral("药品编码"), true, 12}, {N("YPMC"), QStringLiteral("药品名称"), false, 16},
                 {N("SCPH"), QStringLiteral("生产批号"), false},    {N("YXQZ"), QStringLiteral("有效期至"), false},
                 {N("JLDW"), QStringLiteral("单位"), false, 5},      {N("KCSL"), QStringLiteral("数量"), true, 8},
                 {N("WGBZ"), QStringLiteral("外观包装"), true, 8},   {N("QTZK"), QStringLiteral("质量状况"), true, 8},
                 {N("HJWS"), QStringLiteral("环境卫生"), true, 8},   {N("CLFF"), QStringLiteral("养护措施"), true, 8},
                 {N("CLJG"), QStringLiteral("处理措施"), true, 8},   {N("YPGG"), QStringLiteral("规格"), false},
                 {N("JXMC"), QStringLiteral("剂型"), false, 6},      {N("SCCJ"), QStringLiteral("生产厂家"), false, 14},
                 {N("PZWH"), QStringLiteral("批准文号"), true, 14},  {N("GHQY"), QStringLiteral("供货企业"), false, 14},
                 {N("BZ"), QStringLiteral("备注"), true, 16}};
    d.planSource = RefSource::GSP_JCJH;
    d.planName = QStringLiteral("陈列药品检查计划单");
    d.planLines = "GSP_JCJH_MX";
    d.printShortName = QStringLiteral("YPJCJL");
    d.settingsSection = QStringLiteral("JCJL");
    return d;
}
}  // namespace

// The description is built at the first call and lives until the program ends, so a caller may
// keep the reference.
const StockRecordDescription& MaintenanceRecord()
{
    static const StockRecordDescription d = maintenanceRecord();
    return d;
}

const StockRecordDescription& InspectionRecord()
{
    static const StockRecordDescription d = inspectionRecord();
    return d;
}

StockRecord::StockRecord(TFormDM& dm, const StockRecordDescription& d) : dm_(dm), d_(d), rows_(dm.MainConnection) {}

// Opens the record's rows by ID. When there are none it starts a new record with one blank row,
// which the first stock row added can take over.
void StockRecord::LoadRecord(qint64 id)
{
    db::Connection& c = dm_.MainConnection;
    rows_.Open(QStringLiteral("select * from ") + d_.table.sql(c.dialect()) + QStringLiteral(" where ID=:id"),
               {{QStringLiteral("id"), id}}, d_.table, {QStringLiteral("ID")});
    if (rows_.count() > 0) {
        // An existing record keeps the department of its first row, whichever department the
        // operator belongs to.
        department_ = rows_.value(0, QStringLiteral("BMBM")).toString();
        return;
    }
    department_ = dm_.OperatorDept;
    const int r = rows_.Append();
    rows_.setValue(r, QStringLiteral("BMBM"), dm_.OperatorDept);
    // Only the maintenance record has the YH_HL column among its columns, hence the condition.
    if (d_.stampsMaintenance)
        rows_.setValue(r, QStringLiteral("YH_HL"), QStringLiteral("是"));
}

// Copies stock row s into a record row and returns that row's index. The caller passes the index
// back in for the next stock row, where the filled YPBM forces a new row.
int StockRecord::fill(RowSet& stock, int s, int currentRow, const QList<QPair<db::Name, QString>>& findings)
{
    int row = currentRow;
    // The current row is reused only if it exists and has no medicine yet, so an entered line is
    // not overwritten. With one blank row 0 and three stock rows, the first fills row 0 and the
    // others are appended as rows 1 and 2.
    if (row < 0 || row >= rows_.count() || !rows_.value(row, QStringLiteral("YPBM")).toString().isEmpty())
        row = rows_.Append();
    for (const auto& [target, source] : kCopy) {
        // The two records and the two stock queries do not share all columns; one that is missing
        // on either side is skipped, and the cell keeps what it had.
        if (rows_.columnIndex(target.text()) < 0 || stock.columnIndex(source.text()) < 0)
            continue;
        rows_.setValue(row, target.text(), stock.value(s, source.text()));
    }
    // Set after the copy, so a finding would win over a copied value in the same column.
    for (const auto& [column, value] : findings)
        rows_.setValue(row, column.text(), value);
    return row;
}

// Returns the number of stock rows added; 0 means that nothing matched and the record is
// unchanged.
int StockRecord::AddStockRows(RowSet& stock, int currentRow)
{
    int row = currentRow;
    for (int s = 0; s < stock.count(); ++s)
        row = fill(stock, s, row, d_.findings);
    return stock.count();
}

// Adds the department's stock rows of one medicine. The conditions are left at their defaults
// except for hidden medicines, which are kept out unless seeAll is set.
int StockRecord::AddYP(const QString& department, const QString& drugCode, bool seeAll, int currentRow)
{
    maintenance::StockConditions k;
    k.withoutHidden = !seeAll;
    RowSet stock(dm_.MainConnection);
    maintenance::ReadConditionStock(dm_.MainConnection, department, k, stock, drugCode);
    return AddStockRows(stock, currentRow);
}

// The conditions are taken by value, so the change below stays local. It can only narrow them:
// with seeAll false hidden medicines are left out, and with seeAll true a caller's own wish to
// leave them out still holds.
int StockRecord::Generate(const QString& department, maintenance::StockConditions conditions, bool seeAll)
{
    // Hidden medicines come only for an operator who sees them, as medicine by medicine.
    conditions.withoutHidden = conditions.withoutHidden || !seeAll;
    RowSet stock(dm_.MainConnection);
    maintenance::ReadConditionStock(dm_.MainConnection, department, conditions, stock);
    // Starts at the last row, so a blank line at the end is filled first. With no rows the index
    // is -1 and fill appends.
    return AddStockRows(stock, rows_.count() - 1);
}

int StockRecord::FillFromPlan(const QString& department, const QString& planNumber)
{
    db::Connection& c = dm_.MainConnection;
    // The medicine's columns from the plan line (the origin from the medicine), the batch's
    // supplier, dates and quantity from the stock row as it is now.
    RowSet stock(c);
    // Plan lines meet stock by medicine and batch within the department, so the rows need not
    // match the plan's lines one to one. If the first of two lines has its batch in two warehouses
    // and the second has no stock row left, two rows come out, both for the first line. Stock rows
    // with a quantity of 0 are not filtered out.
    stock.Open(QStringLiteral("select M.YPBM, M.YPMC as MC, M.TYMC, M.YPGG as GG, M.JXMC, ") +
                   (d_.planOrigin ? QStringLiteral("Y.CDMC, ") : QString()) +
                   QStringLiteral("M.SCCJ, M.PZWH, K.DWMC, K.SCPH, K.SCRQ, K.RKRQ, K.YXQZ, M.JLDW, K.KCSL from ") +
                   d_.planLines.sql(c.dialect()) +
                   QStringLiteral(" M, KC_KCDTB K, BM_YP Y where M.ID=:id and K.BMBM=:dept and M.YPBM=K.YPBM "
                                  "and M.YPBM=Y.BM and M.SCPH=K.SCPH order by M.XH, K.CKBM, K.RKPH"),
               {{QStringLiteral("id"), planNumber}, {QStringLiteral("dept"), department}});
    int row = rows_.count() - 1;
    for (int s = 0; s < stock.count(); ++s)
        row = fill(stock, s, row, d_.planFindings);
    // Counts the stock rows found, not the plan's lines, so 0 can also mean that none of the
    // planned batches is in stock.
    return stock.count();
}

// Writes the maintenance date to the stock rows of the record's batches. It reads the rows held in
// memory, so it does not depend on the record having been written, but it must run inside Save's
// transaction for the locks to last until the commit.
void StockRecord::stampMaintenance(const QString& department, const QDateTime& when)
{
    db::Connection& c = dm_.MainConnection;
    // Each (medicine, batch) once; every warehouse and receipt batch of it is stamped.
    std::set<std::pair<QString, QString>> batches;
    for (int r = 0; r < rows_.count(); ++r)
        batches.insert({rows_.value(r, QStringLiteral("YPBM")).toString(), rows_.value(r, QStringLiteral("SCPH")).toString()});
    // Without a batch the condition below would contain an empty pair of brackets, which is not
    // valid SQL.
    if (batches.empty())
        return;
    // All of them held at once, so the locker takes them in its one order whatever the rows' order.
    QStringList any;
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), department}};
    int i = 0;
    for (const auto& [medicine, batch] : batches) {
        // Each pair gets its own numbered parameters: the first gives (YPBM=:y0 and SCPH=:p0), the
        // second uses y1 and p1. Both %1 marks in the text are replaced by the one arg call.
        any << QStringLiteral("(YPBM=:y%1 and SCPH=:p%1)").arg(i);
        params << qMakePair(QStringLiteral("y%1").arg(i), QVariant(medicine))
               << qMakePair(QStringLiteral("p%1").arg(i), QVariant(batch));
        ++i;
    }
    // The brackets around the joined pairs matter, because "and" binds tighter than "or": without
    // them the department would limit only the first pair, and rows of other departments would be
    // locked too.
    documents::LockStockRowsWhere(c, QStringLiteral("BMBM=:bm and (") + any.join(QStringLiteral(" or ")) + u')', params);
    // Only the date is written: a quantity another posting changed meanwhile stays its own.
    for (const auto& [medicine, batch] : batches)
        db::exec(c, QStringLiteral("update KC_KCDTB set YHRQ=:d where BMBM=:bm and YPBM=:yp and SCPH=:ph"),
                 {{QStringLiteral("d"), when},
                  {QStringLiteral("bm"), department},
                  {QStringLiteral("yp"), medicine},
                  {QStringLiteral("ph"), batch}});
}

// Date, department and operator are written over whatever each row held, including rows loaded
// from an existing record, so all rows of a record agree on them.
void StockRecord::Save(const QDate& date, const QString& department, const QString& departmentName,
                       const QString& operatorName)
{
    // The date is kept at midnight, and the same value goes into the record's RQ and the stock's
    // YHRQ.
    const QDateTime when(date, QTime(0, 0));
    db::Transaction t(dm_.MainConnection);
    for (int r = rows_.count() - 1; r >= 0; --r) {
        rows_.setValue(r, QStringLiteral("RQ"), when);
        rows_.setValue(r, QStringLiteral("BMBM"), department);
        rows_.setValue(r, QStringLiteral("BMMC"), departmentName);
        // The operator's column differs by record: YHR for maintenance, JCR for inspection.
        rows_.setValue(r, d_.operatorColumn.text(), operatorName);
    }
    if (d_.stampsMaintenance)
        stampMaintenance(department, when);
    // Comes after the heading values are set, since it writes the rows as they stand now. The
    // commit is reached only when both the stamping and this call have returned without an
    // exception.
    rows_.ApplyUpdates();
    t.commit();
}

}  // namespace gsp
