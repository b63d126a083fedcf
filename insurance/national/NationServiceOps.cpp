// The platform operations the windows outside the sale call: the information queries, the
// catalogue download and query, the catalogue-match and department filings and 湖北's settlement
// notice. Each opens the interface and makes sure of the sign-in first; the transaction shows its
// own failure, the success texts are these operations'.
#include "YB_NationService.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/MsgUtils.h"

namespace {
// Title of the two catalogue result boxes; the department filings call ShowMessageInfo without a
// title.
const QString kNotice = QStringLiteral("提示：");
}  // namespace

// The order matters: && stops at the first false, so a failed InitInterface means no sign-in is
// tried and the operation answers false before its own message is sent. The operations below call
// this before their Api method, and a new one has to do the same.
bool TYB_NationService::Guard(QWidget* owner)
{
    return Api->InitInterface(owner, false) && Api->EnsureSignedIn(owner);
}

// The shape shared by the plain queries below. False stands alike for a failed interface, a failed
// sign-in or a failed query; in the first two cases the query is not reached and output stays as
// the caller passed it.
bool TYB_NationService::QueryDepartments(QWidget* owner, QJsonValue& output)
{
    return Guard(owner) && Api->QueryDepartments(owner, output);
}

bool TYB_NationService::QueryPractitioners(QWidget* owner, const QString& pracPsnType, const QString& certno,
                                           const QString& pracPsnName, const QString& pracPsnCode,
                                           QJsonValue& output)
{
    return Guard(owner) && Api->QueryPractitioners(owner, pracPsnType, certno, pracPsnName, pracPsnCode, output);
}

bool TYB_NationService::QueryVisits(QWidget* owner, const QString& psnNo, const QDate& beginDate,
                                    const QDate& endDate, const QString& medType, const QString& mdtrtId,
                                    QJsonValue& output)
{
    return Guard(owner) && Api->QueryVisits(owner, psnNo, beginDate, endDate, medType, mdtrtId, output);
}

bool TYB_NationService::QueryDiagnoses(QWidget* owner, const QString& psnNo, const QString& mdtrtId,
                                       QJsonValue& output)
{
    return Guard(owner) && Api->QueryDiagnoses(owner, psnNo, mdtrtId, output);
}

bool TYB_NationService::QuerySettlements(QWidget* owner, const QString& psnNo, const QString& mdtrtId,
                                         QJsonValue& output)
{
    return Guard(owner) && Api->QuerySettlements(owner, psnNo, mdtrtId, output);
}

bool TYB_NationService::QueryFeeDetails(QWidget* owner, const QString& psnNo, const QString& mdtrtId,
                                        const QString& setlId, QJsonValue& output)
{
    return Guard(owner) && Api->QueryFeeDetails(owner, psnNo, mdtrtId, setlId, output);
}

bool TYB_NationService::QueryChronicDrugRecords(QWidget* owner, const QString& psnNo, const QDate& beginDate,
                                                const QDate& endDate, QJsonValue& output)
{
    return Guard(owner) && Api->QueryChronicDrugRecords(owner, psnNo, beginDate, endDate, output);
}

bool TYB_NationService::QueryCumulative(QWidget* owner, const QString& psnNo, const QString& cumYm,
                                        QJsonValue& output)
{
    return Guard(owner) && Api->QueryCumulative(owner, psnNo, cumYm, output);
}

bool TYB_NationService::QueryChronicBalance(QWidget* owner, const QString& insutype, const QString& diseNo,
                                            const QString& psnNo, QJsonValue& output)
{
    return Guard(owner) && Api->QueryChronicBalance(owner, insutype, diseNo, psnNo, output);
}

// Unlike its neighbours this query builds its own message here, so the guard is a separate early
// return and the object is put together only for a signed-in session.
bool TYB_NationService::QueryRemoteSettlements(QWidget* owner, const QString& refdSetlFlag, const QString& qBegntime,
                                               const QString& qEndtime, const QString& medType, int pageNum,
                                               int pageSize, QJsonValue& output)
{
    if (!Guard(owner))
        return false;
    QJsonObject data;
    // An empty filter is left out of the message instead of being sent as an empty text. With
    // refdSetlFlag and medType both empty, page 1 and size 20, data holds four keys: q_begntime,
    // q_endtime, page_num 1 and page_size 20. The period and the paging go out on every call, the
    // paging as JSON numbers.
    if (!refdSetlFlag.isEmpty())
        data.insert(QStringLiteral("refd_setl_flag"), refdSetlFlag);
    data.insert(QStringLiteral("q_begntime"), qBegntime);
    data.insert(QStringLiteral("q_endtime"), qEndtime);
    if (!medType.isEmpty())
        data.insert(QStringLiteral("med_type"), medType);
    data.insert(QStringLiteral("page_num"), pageNum);
    data.insert(QStringLiteral("page_size"), pageSize);
    // The filters travel one level down, under data, as in the other messages that use that node.
    return Api->QueryRemoteSettlements(owner, QJsonObject{{QStringLiteral("data"), data}}, output);
}

bool TYB_NationService::QueryChronicFilings(QWidget* owner, const QString& psnNo, QJsonValue& output)
{
    // An empty psnNo means the person the service currently holds. PsnNo is read after Guard has
    // run, so it is the value at sending time.
    return Guard(owner) && Api->QueryChronicFilings(owner, psnNo.isEmpty() ? PsnNo : psnNo, output);
}

bool TYB_NationService::QueryDesignatedInstitutions(QWidget* owner, const QString& psnNo,
                                                    const QString& bizAppyType, QJsonValue& output)
{
    return Guard(owner) && Api->QueryDesignatedInstitutions(owner, psnNo, bizAppyType, output);
}

bool TYB_NationService::DownloadCatalogue(QWidget* owner, const QString& infno, const QString& ver,
                                          QString& localFile)
{
    return Guard(owner) && Api->DownloadCatalogue(owner, infno, ver, localFile);
}

bool TYB_NationService::QueryCatalogue(QWidget* owner, const QString& infno, const QJsonObject& input,
                                       QJsonValue& output)
{
    return Guard(owner) && Api->QueryCatalogue(owner, infno, input, output);
}

// Sends the matches one message per row. An empty drugCode takes every enabled medicine with an
// insurance code, a filled one narrows the set to that medicine.
void TYB_NationService::UploadCatalogueMatches(QWidget* owner, const QString& beginDate, const QString& endDate,
                                               const QString& drugCode)
{
    if (!Guard(owner))
        return;
    RowSet drugs(dm_.MainConnection);
    // The inner join drops a medicine whose YBBM has no row in YB_YPXX, and it brings YbType into
    // the row set that the Api method receives. A code with two rows in YB_YPXX would be sent
    // twice.
    QString sql = QStringLiteral(
        "select a.*, b.YbType from BM_YP a join YB_YPXX b on a.YBBM=b.YbCode "
        "where a.QY_FLAG='T' and a.YBBM is not null and a.YBBM<>''");
    QList<QPair<QString, QVariant>> params;
    if (!drugCode.isEmpty()) {
        // The code is bound as a parameter, not pasted into the text, so quotes in it cannot
        // change the statement. The ordering is added after this, since a where condition cannot
        // follow it.
        sql += QStringLiteral(" and a.BM=:bm");
        params.append({QStringLiteral("bm"), drugCode});
    }
    drugs.Open(sql + QStringLiteral(" order by a.BM"), params);
    for (int row = 0; row < drugs.count(); ++row) {
        // The first refusal ends the run. Rows before it have already been sent and are not taken
        // back here, and the closing count is not shown: if the third of five fails, two are filed
        // and two were not tried.
        if (!Api->UploadCatalogueMatch(owner, beginDate, endDate, drugs, row))
            return;
    }
    // Reached only when no row failed, so the row count equals the number sent. An empty result
    // also gets here and reports 0.
    ShowMessageInfo(owner, QStringLiteral("上传完成,共上传 ") + QString::number(drugs.count()) + QStringLiteral(" 条记录"),
                    kNotice);
}

void TYB_NationService::RevokeCatalogueMatch(QWidget* owner, const QString& drugCode, const QString& insuranceCode)
{
    if (!Guard(owner))
        return;
    // The revocation needs the catalogue type as well as the two codes, and the caller does not
    // have it, so it is looked up by the insurance code.
    db::Query q(dm_.MainConnection, QStringLiteral("select YbType from YB_YPXX where YbCode=:code"));
    q.bind(QStringLiteral("code"), insuranceCode).exec();
    // Without a catalogue row there is no type to send: the method ends with no message to the
    // platform and no box.
    if (!q.next())
        return;
    if (Api->RevokeCatalogueMatch(owner, drugCode, insuranceCode, q.value(0).toString()))
        ShowMessageInfo(owner, QStringLiteral("撤销成功"), kNotice);
}

bool TYB_NationService::UploadDepartment(QWidget* owner, const RowSet& department, int row)
{
    // Guard and upload share one condition: the success box and the true answer need both, and a
    // failed guard keeps the upload from running. Change and revocation below follow the same
    // pattern.
    if (!Guard(owner) || !Api->UploadDepartment(owner, department, row))
        return false;
    ShowMessageInfo(owner, QStringLiteral("上传成功"));
    return true;
}

bool TYB_NationService::ChangeDepartment(QWidget* owner, const RowSet& department, int row)
{
    if (!Guard(owner) || !Api->ChangeDepartment(owner, department, row))
        return false;
    ShowMessageInfo(owner, QStringLiteral("变更成功"));
    return true;
}

bool TYB_NationService::RevokeDepartment(QWidget* owner, const RowSet& department, int row)
{
    if (!Guard(owner) || !Api->RevokeDepartment(owner, department, row))
        return false;
    ShowMessageInfo(owner, QStringLiteral("变更撤销"));
    return true;
}

void TYB_NationService::SendYH03(QWidget* owner, const QString& regionCode, const QString& areaCode,
                                 const QString& mdtrtId, const QString& setlId, const QString& psnNo,
                                 const QString& medType)
{
    // The district is tested before Guard, so elsewhere the call costs nothing: no interface is
    // opened and no sign-in is made.
    if (!District().Is(QStringLiteral("湖北")) || !Guard(owner))
        return;
    // The answer is not passed on; the method returns nothing, so a caller cannot make a later
    // step depend on it.
    Api->SendYH03(owner, regionCode, areaCode, mdtrtId, setlId, psnNo, medType);
}
