// The invoicing uploads (进销存) of the service: which rows of the pharmacy's documents and stock
// go to the platform, and the count the invoicing window shows. The transaction methods send and
// flag the lines; a selection that cannot be read is a failure like the platform's refusal.
// Transfers are one document for two movements: DBD_MX.yb_upload keeps one mark per direction
// (1 out, 2 in, 3 both), so that the out upload never hides a line from the in upload.
#include "YB_NationService.h"

#include "NationDeptFilter.h"

#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "session/DMForm.h"

#include <array>

using nation::StockLine;
using nation::StockListRow;

namespace {

struct ChangeKind {
    const char* kind;
    const char* header;
    const char* lines;
    const char* docKind;  // the lines' kind for the trace codes and the flag
    const char* invChgType;
    db::Name deptColumn;
    const char* extra;     // the further line condition, or empty
    const char* quantity;  // the line quantity as it goes out, named SL
    const char* pending;   // the lines not yet uploaded in this direction
    int flag;
};

const std::array<ChangeKind, 6> kChangeKinds{{
    {"DCD", "DBD_ZB", "DBD_MX", "DBD", "101", db::Name("a.DCBMBM"), "", "b.SL",
     "(b.yb_upload is null or b.yb_upload in (0,2))", 1},
    {"DRD", "DBD_ZB", "DBD_MX", "DBD", "102", db::Name("a.DRBMBM"), "", "b.SL",
     "(b.yb_upload is null or b.yb_upload in (0,1))", 2},
    {"BSD", "BSD_ZB", "BSD_MX", "BSD", "104", db::Name("a.BMBM"), "", "b.SL",
     "(b.yb_upload is null or b.yb_upload=0)", 1},
    {"BYD", "BYD_ZB", "BYD_MX", "BYD", "103", db::Name("a.BMBM"), "", "b.SL",
     "(b.yb_upload is null or b.yb_upload=0)", 1},
    {"PY", "PDD_ZB", "PDD_MX", "PDD", "103", db::Name("a.BMBM"), " and b.SL>0", "b.SL",
     "(b.yb_upload is null or b.yb_upload=0)", 1},
    {"PK", "PDD_ZB", "PDD_MX", "PDD", "104", db::Name("a.BMBM"), " and b.SL<0", "-b.SL",
     "(b.yb_upload is null or b.yb_upload=0)", 1},
}};

QString text(const db::Query& q, const char* column) { return q.value(QString::fromLatin1(column)).toString(); }

StockLine readLine(const db::Query& q, bool opening)
{
    StockLine l;
    l.ID = text(q, "ID");
    l.RQ = db::toDateTime(q.value(QStringLiteral("RQ")));
    l.XH = q.value(QStringLiteral("XH")).toInt();
    l.YBBM = text(q, "YBBM");
    l.CL_FLAG = text(q, "CL_FLAG");
    l.YPBM = text(q, "YPBM");
    l.YPMC = text(q, "YPMC");
    l.YPLX = text(q, "YPLX");
    l.BZGG = text(q, "BZGG");
    l.SL = q.value(QStringLiteral("SL")).toDouble();
    l.SCPH = text(q, "SCPH");
    l.RKPH = text(q, "RKPH");
    l.SCRQ = db::toDateTime(q.value(QStringLiteral("SCRQ"))).date();
    l.YXQZ = db::toDateTime(q.value(QStringLiteral("YXQZ"))).date();
    l.DJ = q.value(QStringLiteral("DJ")).toDouble();
    if (opening) {
        l.UID = text(q, "UID");
        l.BMBM = text(q, "BMBM");
        l.BMMC = text(q, "BMMC");
        l.CKMC = text(q, "CKMC");
    } else {
        l.JBRMC = text(q, "JBRMC");
    }
    return l;
}

QList<StockLine> readLines(db::Connection& c, const QString& sql, const SqlFilter& filters, bool opening)
{
    db::Query q(c, sql);
    filters.bindTo(q);
    q.exec();
    QList<StockLine> lines;
    while (q.next())
        lines.append(readLine(q, opening));
    return lines;
}

// The two conditions every document selection shares: the period and the department.
SqlFilter periodAndDepartment(const TFormDM& dm, const db::Name& deptColumn, const QString& deptId,
                              const QDate& from, const QDate& to)
{
    SqlFilter f = SqlDateRange(from, to);
    f.sql = QStringLiteral(" and a.RQ between ") + f.sql;
    const SqlFilter dept = nation::DepartmentCondition(dm, deptColumn, deptId);
    f.sql += dept.sql;
    f.params += dept.params;
    return f;
}

}  // namespace

int TYB_NationService::UploadOpeningStock(const QString& deptId, QString& errorMsg, const QDate& dateFrom,
                                          const QDate& dateTo)
{
    QList<StockLine> lines;
    try {
        const SqlFilter f = periodAndDepartment(dm_, db::Name("a.BMBM"), deptId, dateFrom, dateTo);
        lines = readLines(dm_.MainConnection,
                          QStringLiteral("select a.ID, a.RQ, b.XH, b.UID, c.YBBM, c.CL_FLAG, b.YPBM, b.YPMC, c.YPLX, "
                                         "c.BZGG, b.SL, b.SCPH, b.RKPH, b.SCRQ, b.YXQZ, b.DJ, a.BMBM, a.BMMC, "
                                         "b.CKBM, b.CKMC from QCKCD_ZB a join QCKCD_MX b on a.ID=b.ID "
                                         "join BM_YP c on b.YPBM=c.BM where a.SH='T' "
                                         "and (b.yb_upload is null or b.yb_upload=0) "
                                         "and c.YBBM is not null and c.YBBM<>''") +
                              f.sql + QStringLiteral(" order by a.ID, b.XH"),
                          f, true);
    } catch (const db::DbError& e) {
        errorMsg = e.message();
        return -1;
    }
    if (lines.isEmpty())
        return 0;
    if (!Api->UploadInventoryCount(lines, nullptr, errorMsg))
        return -1;
    return int(lines.size());
}

int TYB_NationService::UploadStockChanges(const QString& deptId, const QString& kind, const QDate& dateFrom,
                                          const QDate& dateTo, QString& errorMsg)
{
    const ChangeKind* k = nullptr;
    for (const ChangeKind& candidate : kChangeKinds)
        if (kind == QLatin1String(candidate.kind))
            k = &candidate;
    if (!k) {
        errorMsg = QStringLiteral("未知的单据类型[") + kind + u']';
        return -1;
    }
    QList<StockLine> lines;
    try {
        const SqlFilter f = periodAndDepartment(dm_, k->deptColumn, deptId, dateFrom, dateTo);
        // The table names and conditions come from the table above, never from the caller.
        const QString sql = QStringLiteral("select a.ID, a.RQ, b.XH, c.YBBM, c.CL_FLAG, b.YPBM, b.YPMC, c.YPLX, c.BZGG, "
                                           "b.SCPH, b.RKPH, b.SCRQ, b.YXQZ, b.DJ, ") +
                            QLatin1String(k->quantity) + QStringLiteral(" as SL, a.JBRMC from ") +
                            QLatin1String(k->header) + QStringLiteral(" a join ") + QLatin1String(k->lines) +
                            QStringLiteral(" b on a.ID=b.ID join BM_YP c on b.YPBM=c.BM where a.SH='T' and ") +
                            QLatin1String(k->pending) +
                            QStringLiteral(" and c.YBBM is not null and c.YBBM<>''") + QLatin1String(k->extra) +
                            f.sql + QStringLiteral(" order by a.ID, b.XH");
        lines = readLines(dm_.MainConnection, sql, f, false);
    } catch (const db::DbError& e) {
        errorMsg = e.message();
        return -1;
    }
    if (lines.isEmpty())
        return 0;
    if (!Api->UploadStockChange(lines, QLatin1String(k->invChgType), QLatin1String(k->docKind), QStringLiteral("1"),
                                errorMsg, k->flag))
        return -1;
    return int(lines.size());
}

int TYB_NationService::UploadStock(const QString& deptId, QString& errorMsg)
{
    QList<StockListRow> rows;
    try {
        const SqlFilter dept = nation::DepartmentCondition(dm_, db::Name("a.BMBM"), deptId);
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select c.YBBM, c.BM as YPBM, c.MC as YPMC, c.LSJ, sum(a.KCSL) as KCSL "
                                   "from KC_KCDTB a join BM_YP c on a.YPBM=c.BM "
                                   "where c.YBBM is not null and c.YBBM<>'' and a.KCSL>0") +
                        dept.sql + QStringLiteral(" group by c.YBBM, c.BM, c.MC, c.LSJ order by c.BM"));
        dept.bindTo(q);
        q.exec();
        while (q.next()) {
            StockListRow r;
            r.YBBM = text(q, "YBBM");
            r.YPBM = text(q, "YPBM");
            r.YPMC = text(q, "YPMC");
            r.LSJ = q.value(QStringLiteral("LSJ")).toDouble();
            r.KCSL = q.value(QStringLiteral("KCSL")).toDouble();
            rows.append(r);
        }
    } catch (const db::DbError& e) {
        errorMsg = e.message();
        return -1;
    }
    if (rows.isEmpty())
        return 0;
    const nation::District district = District();
    if (district.Is(QStringLiteral("湖北"))) {
        QString ignored;
        Api->UploadDrugStockList(rows, ignored);
    } else if (district.Is(QStringLiteral("安徽"))) {
        QString ignored;
        int position = 0;
        while (position < rows.size()) {
            const int before = position;
            Api->SyncDrugListBatch(rows, position, ignored);
            if (position <= before)
                break;  // a call that takes nothing would repeat forever
        }
    } else if (!district.Is(QStringLiteral("山西"))) {
        for (const StockListRow& r : rows)
            if (!Api->UploadDrugStock(r, errorMsg))
                return -1;
    }
    return int(rows.size());
}

int TYB_NationService::UploadSuppliers(const QString& deptId, QString& errorMsg)
{
    QList<QPair<QString, QString>> suppliers;
    try {
        const SqlFilter dept = nation::DepartmentCondition(dm_, db::Name("LLBM"), deptId);
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select BM, MC from BM_WLDW where DWLX=1 and QY_FLAG='T'") + dept.sql +
                        QStringLiteral(" order by BM"));
        dept.bindTo(q);
        q.exec();
        while (q.next())
            suppliers.append({q.value(0).toString(), q.value(1).toString()});
    } catch (const db::DbError& e) {
        errorMsg = e.message();
        return -1;
    }
    for (const auto& [bm, mc] : suppliers) {
        if (!Api->UploadSupplierInfo(bm, mc, errorMsg))
            return -1;
        try {
            db::exec(dm_.MainConnection, QStringLiteral("update BM_WLDW set yb_upload=1 where BM=:bm"), {{"bm", bm}});
        } catch (const db::DbError& e) {
            // Suppliers go out on every run anyway; the log says why the mark is missing.
            dm_.WriteSystemLog(QStringLiteral("医保供应商上传标记失败[") + bm + QStringLiteral("]：") + e.message());
        }
    }
    return int(suppliers.size());
}

void TYB_NationService::DeleteInvoicingData(const QString& fixmedinsBchno, const QString& invDataType,
                                            QString& errorMsg)
{
    Api->DeleteInvoicingData(fixmedinsBchno, invDataType, errorMsg);
}
