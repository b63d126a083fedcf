// The trace codes of approved documents to the drug-traceability service of the cloud API: one
// bill per document that has codes, the document marked once the service took it. A document
// without codes stays unmarked, so it is offered again once its codes are scanned. Transfers are
// one document for two bills: DBD_ZB.yj_upload keeps one mark per direction ('1' out, '2' in,
// '3' both).
#include "YB_NationService.h"

#include "NationDeptFilter.h"
#include "YB_MedInsureApi.h"

#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "net/ApiService.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

#include <QJsonDocument>
#include <array>
#include <exception>

namespace {

// One row describes everything that differs between document kinds in the query and the marking. A
// billType of "1" sends the bill through UploadTraceInoutBill, another value through
// UploadTraceRetailBill.
struct TraceKind {
    const char* kind;
    const char* name;
    db::Name table;
    db::Name deptColumn;
    const char* billType;
    const char* pending;  // the documents whose bill of this kind has not gone yet
    int mark;             // 0: the whole document; 1 or 2: a transfer's direction
};

// The two transfer kinds share DBD_ZB but filter on different department columns and marks. A
// transfer marked '2' is still pending for DCD but no longer for DRD, and '3' is pending for
// neither. Each pending text keeps its own brackets, since it is joined to other conditions with
// "and".
const std::array<TraceKind, 6> kTraceKinds{{
    {"RKD", "采购入库单", db::Name("RKD_ZB"), db::Name("BMBM"), "1", "(yj_upload is null or yj_upload in ('','0'))", 0},
    {"THD", "采购退货单", db::Name("THD_ZB"), db::Name("BMBM"), "1", "(yj_upload is null or yj_upload in ('','0'))", 0},
    {"DCD", "调拨单-调出", db::Name("DBD_ZB"), db::Name("DCBMBM"), "1",
     "(yj_upload is null or yj_upload in ('','0','2'))", 1},
    {"DRD", "调拨单-调入", db::Name("DBD_ZB"), db::Name("DRBMBM"), "1",
     "(yj_upload is null or yj_upload in ('','0','1'))", 2},
    {"XSD", "销售出库单", db::Name("XSD_ZB"), db::Name("BMBM"), "2", "(yj_upload is null or yj_upload in ('','0'))", 0},
    {"XTD", "销售退货单", db::Name("XTD_ZB"), db::Name("BMBM"), "2", "(yj_upload is null or yj_upload in ('','0'))", 0},
}};

// The match is case-sensitive. The pointer refers to the static table, so it stays valid and must
// not be freed.
const TraceKind* traceKind(const QString& kind)
{
    for (const TraceKind& k : kTraceKinds)
        if (kind == QLatin1String(k.kind))
            return &k;
    return nullptr;
}

struct Document {
    QString ID, RQ, DWBM, DCBMBM, DRBMBM, SFZH, LXDH;
};

// The statement must name its parameter :bm. A null code comes back as an empty string, which the
// transfer branches test for.
QString externalCode(db::Connection& c, const QString& sql, const QString& code)
{
    return db::scalar(c, sql, {{QStringLiteral("bm"), code}}).toString();
}

}  // namespace

// Does nothing, without a message, when no enterprise id is set or when billKind is neither "all"
// nor a known kind. With "all" the kinds run in table order, and one that stops early does not
// keep the next from running.
void TYB_NationService::UploadTraceCodeBills(QWidget* owner, const QString& deptId, const QString& billKind,
                                             const QDate& dateFrom, const QDate& dateTo)
{
    if (dm_.Settings.Alihealth_EntId.isEmpty())
        return;
    for (const TraceKind& k : kTraceKinds)
        if (billKind == QLatin1String("all") || billKind == QLatin1String(k.kind))
            UploadTraceCodeBillsOfKind(owner, QLatin1String(k.kind), deptId, dateFrom, dateTo);
}

// Reads the pending documents of one kind, then builds, sends and marks them one at a time. Since
// each mark is written right after its own upload, a run that stops halfway leaves the earlier
// documents marked and the next run goes on with the rest.
void TYB_NationService::UploadTraceCodeBillsOfKind(QWidget* owner, const QString& kind, const QString& deptId,
                                                   const QDate& dateFrom, const QDate& dateTo)
{
    const TraceKind* k = traceKind(kind);
    if (!k) {
        ShowErrorBox(owner, QStringLiteral("未知的单据类型[") + kind + u']');
        return;
    }
    const QString kindName = QString::fromUtf8(k->name);
    db::Connection& c = dm_.MainConnection;
    const QString entId = dm_.Settings.Alihealth_EntId;
    int count = 0;
    try {
        // The list is read in full and the query closed by the inner block before the loop runs
        // its own lookups and updates on the same connection.
        QList<Document> documents;
        {
            // The range text stands alone after "between", so it must hold both bounds with their
            // "and". The department text follows the pending condition directly and must start
            // with its own "and".
            SqlFilter range = SqlDateRange(dateFrom, dateTo);
            const SqlFilter dept = nation::DepartmentCondition(dm_, k->deptColumn, deptId);
            db::Query q(c, QStringLiteral("select * from ") + k->table.sql(c.dialect()) +
                               QStringLiteral(" where SH='T' and RQ between ") + range.sql + QStringLiteral(" and ") +
                               QLatin1String(k->pending) + dept.sql + QStringLiteral(" order by ID"));
            range.bindTo(q);
            dept.bindTo(q);
            q.exec();
            while (q.next()) {
                Document d;
                d.ID = q.value(QStringLiteral("ID")).toString();
                d.RQ = db::toDateTime(q.value(QStringLiteral("RQ"))).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                // Each kind reads only the columns its table has.
                if (kind == QLatin1String("RKD") || kind == QLatin1String("THD"))
                    d.DWBM = q.value(QStringLiteral("DWBM")).toString();
                if (k->mark != 0) {
                    d.DCBMBM = q.value(QStringLiteral("DCBMBM")).toString();
                    d.DRBMBM = q.value(QStringLiteral("DRBMBM")).toString();
                }
                if (kind == QLatin1String("XSD")) {
                    d.SFZH = q.value(QStringLiteral("SFZH")).toString();
                    d.LXDH = q.value(QStringLiteral("LXDH")).toString();
                }
                documents.append(d);
            }
        }
        const QString partnerCode = QStringLiteral("select DWBH from BM_WLDW where BM=:bm");
        const QString deptCode = QStringLiteral("select DWBH from BM_BM where BM=:bm");
        for (const Document& d : documents) {
            QStringList codes;
            {
                // Codes are stored under the document kind as well as the ID, so the outgoing and
                // incoming bills of one transfer each look up their own codes.
                db::Query q(c, QStringLiteral("select CODE from JG_JGDTB where DJLX=:lx and DJID=:id order by NB"));
                q.bind(QStringLiteral("lx"), kind).bind(QStringLiteral("id"), d.ID).exec();
                while (q.next())
                    codes << q.value(0).toString();
            }
            if (codes.isEmpty())
                continue;
            // The kind in front of the ID keeps numbers apart across tables and directions:
            // transfer 15 goes out as DCD15 and comes in as DRD15. The bill_type sent is the kind,
            // not the billType of the table, which only picks the upload call.
            QJsonObject bill{{QStringLiteral("bill_no"), kind + d.ID},
                             {QStringLiteral("bill_date"), d.RQ},
                             {QStringLiteral("bill_type"), kind},
                             {QStringLiteral("trace_codes"), codes.join(u',')}};
            // The enterprise id stands for our own side: the receiver of a purchase, the sender of
            // a purchase return. Both stay empty for the retail kinds, which do not send them.
            QString from, to;
            if (kind == QLatin1String("RKD")) {
                from = externalCode(c, partnerCode, d.DWBM);
                to = entId;
            } else if (kind == QLatin1String("THD")) {
                from = entId;
                to = externalCode(c, partnerCode, d.DWBM);
            } else if (kind == QLatin1String("DCD")) {
                // For an outgoing transfer the sending department is our side, so a missing
                // external code falls back to the enterprise id. The receiver has no such
                // fallback, and an empty code there ends the run for this kind, not just for this
                // document.
                from = externalCode(c, deptCode, d.DCBMBM);
                if (from.isEmpty())
                    from = entId;
                to = externalCode(c, deptCode, d.DRBMBM);
                if (to.isEmpty()) {
                    ShowMessageInfo(owner, QStringLiteral("调出单中调入部门(编码:") + d.DRBMBM + QStringLiteral(")的外码为空"));
                    return;
                }
            } else if (kind == QLatin1String("DRD")) {
                // Mirror image of the outgoing case: here the sender must have an external code
                // and the receiver may fall back to the enterprise id.
                from = externalCode(c, deptCode, d.DCBMBM);
                if (from.isEmpty()) {
                    ShowMessageInfo(owner, QStringLiteral("调入单中调出部门(编码:") + d.DCBMBM + QStringLiteral(")的外码为空"));
                    return;
                }
                to = externalCode(c, deptCode, d.DRBMBM);
                if (to.isEmpty())
                    to = entId;
            }
            // Only a sale carries the person's number and telephone; a sales return goes with
            // neither these nor the two user ids.
            if (kind == QLatin1String("XSD")) {
                bill.insert(QStringLiteral("person_number"), d.SFZH);
                bill.insert(QStringLiteral("telephone"), d.LXDH);
            }
            if (kind != QLatin1String("XTD") && kind != QLatin1String("XSD")) {
                bill.insert(QStringLiteral("from_user_id"), from);
                bill.insert(QStringLiteral("to_user_id"), to);
            }
            const bool accepted = QLatin1String(k->billType) == QLatin1String("1") ? UploadTraceInoutBill(owner, bill)
                                                                                   : UploadTraceRetailBill(owner, bill);
            // A refused bill ends this kind without the closing message. The document stays
            // unmarked, so a later run over the same dates picks it up again.
            if (!accepted)
                return;
            // Counted before the marking, so the closing figure is the number of accepted bills,
            // including one whose mark could not be saved.
            ++count;
            // Has its own handler so that a database error while marking does not stop the
            // remaining documents; other exceptions still reach the outer one.
            try {
                // A transfer's new mark is worked out inside the update from the stored value, so
                // the other direction's mark is kept. With mark 2, a stored '1' becomes '3', a
                // null, '' or '0' becomes '2', and '2' or '3' stays as it is.
                if (k->mark == 0)
                    db::exec(c, QStringLiteral("update ") + k->table.sql(c.dialect()) +
                                    QStringLiteral(" set yj_upload='1' where ID=:id"),
                             {{QStringLiteral("id"), d.ID}});
                else
                    db::exec(c,
                             QStringLiteral("update DBD_ZB set yj_upload=case when yj_upload in ('1','2','3') and "
                                            "yj_upload<>:mark then '3' else :mark2 end where ID=:id"),
                             {{QStringLiteral("mark"), QString::number(k->mark)},
                              {QStringLiteral("mark2"), QString::number(k->mark)},
                              {QStringLiteral("id"), d.ID}});
            } catch (const db::DbError& e) {
                // The bill went; without its mark it goes again next time, and the log says why.
                dm_.WriteSystemLog(QStringLiteral("追溯码上传标记失败[") + kind + d.ID + QStringLiteral("]：") + e.message() +
                                   u' ' + QString::fromUtf8(QJsonDocument(bill).toJson(QJsonDocument::Compact)));
            }
        }
    } catch (const std::exception& e) {
        // Without an owner window the error ends this kind with no message box.
        if (owner)
            ShowErrorBox(owner, QStringLiteral("上传[") + kindName + QStringLiteral("]失败"), QString::fromUtf8(e.what()));
        return;
    }
    if (owner)
        ShowMessageInfo(owner, u'[' + kindName + QStringLiteral("]上传完成,共") + QString::number(count) +
                                   QStringLiteral("条记录"));
}

// Unattended run: the null owner holds back the failure and completion boxes of the trace upload.
// The stock data goes first, so an exception leaving that call would keep the trace codes from
// being sent.
void TYB_NationService::AutoUploadInvoicing(const QString& deptId, const QDate& dateFrom, const QDate& dateTo)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    MiUploadPssInfo(*Api, QStringLiteral("all"), QString(), deptId, dateFrom.toString(format), dateTo.toString(format));
    UploadTraceCodeBills(nullptr, deptId, QStringLiteral("all"), dateFrom, dateTo);
}
