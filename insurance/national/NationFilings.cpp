#include "NationFilings.h"

#include "NationDeptFilter.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "session/DMForm.h"

#include <QTime>

namespace nation {

namespace {
const db::Name kTable("YB_MBBAXX");
}  // namespace

QString FilingStatusName(const QVariant& status)
{
    if (status.isNull())
        return {};
    bool ok = false;
    const int s = status.toInt(&ok);
    if (!ok)
        return {};
    switch (s) {
    case FilingUnsubmitted:
        return QStringLiteral("待提交");
    case FilingSubmitted:
        return QStringLiteral("已提交");
    case FilingCancelled:
        return QStringLiteral("已取消");
    default:
        return {};
    }
}

ChronicFiling::ChronicFiling(TFormDM& dm) : dm_(dm), row_(dm.MainConnection) {}

void ChronicFiling::Load(const QString& id, const FilingPerson& person)
{
    row_.Open(QStringLiteral("select * from YB_MBBAXX where id=:id"), {{QStringLiteral("id"), id}}, kTable);
    if (row_.count() > 0)
        return;
    const int r = row_.Append();
    row_.setValue(r, QStringLiteral("id"), id);
    row_.setValue(r, QStringLiteral("dept_code"), dm_.OperatorDept);
    row_.setValue(r, QStringLiteral("psn_no"), person.psnNo);
    row_.setValue(r, QStringLiteral("psn_name"), person.psnName);
    row_.setValue(r, QStringLiteral("insutype"), person.insutype);
    row_.setValue(r, QStringLiteral("insu_optins"), dm_.Settings.YB_CenterCode);
    row_.setValue(r, QStringLiteral("ide_fixmedins_no"), dm_.Settings.YB_UserId);
    row_.setValue(r, QStringLiteral("ide_fixmedins_name"), dm_.Settings.YB_UserName);
}

bool ChronicFiling::isNew() const { return isOpen() && row_.state(0) == RowSet::State::Inserted; }

QString ChronicFiling::id() const { return isOpen() ? row_.value(0, QStringLiteral("id")).toString() : QString(); }

int ChronicFiling::status() const { return isOpen() ? row_.value(0, QStringLiteral("status")).toInt() : 0; }

QVariant ChronicFiling::value(const QString& column) const
{
    return isOpen() ? row_.value(0, column) : QVariant();
}

void ChronicFiling::setValue(const QString& column, const QVariant& value)
{
    if (isOpen())
        row_.setValue(0, column, value);
}

QVariantMap ChronicFiling::record() const
{
    QVariantMap m;
    if (!isOpen())
        return m;
    for (const RowSet::Column& c : row_.columns())
        m.insert(c.name.toLower(), row_.value(0, c.name));
    return m;
}

void ChronicFiling::Save(int status, const FilingDates& dates)
{
    setValue(QStringLiteral("status"), status);
    setValue(QStringLiteral("hosp_ide_date"), dates.hospIde.startOfDay());
    setValue(QStringLiteral("begndate"), dates.begin.startOfDay());
    setValue(QStringLiteral("enddate"), dates.end.startOfDay());
    setValue(QStringLiteral("add_date"), dates.added.startOfDay());
    db::Transaction t(dm_.MainConnection);
    row_.ApplyUpdates();
    t.commit();
}

void ChronicFiling::mark(const QList<QPair<QString, QVariant>>& values)
{
    QString set;
    QList<QPair<QString, QVariant>> params{{QStringLiteral("id"), id()}};
    for (const auto& [column, value] : values) {
        set += (set.isEmpty() ? QString() : QStringLiteral(", ")) + column + QStringLiteral("=:") + column;
        params.append({column, value});
    }
    {
        db::Transaction t(dm_.MainConnection);
        if (db::exec(dm_.MainConnection, QStringLiteral("update YB_MBBAXX set ") + set + QStringLiteral(" where id=:id"),
                     params) != 1)
            throw db::DbError(QStringLiteral("备案记录[") + id() + QStringLiteral("]不存在"));
        t.commit();
    }
    // The stored row now holds them: nothing of the mark stays pending.
    for (const auto& [column, value] : values)
        row_.SetStoredValue(0, column, value);
}

void ChronicFiling::MarkSubmitted(const QString& trtDclaDetlSn)
{
    mark({{QStringLiteral("trt_dcla_detl_sn"), trtDclaDetlSn}, {QStringLiteral("status"), int(FilingSubmitted)}});
}

void ChronicFiling::MarkCancelled(const QString& reason)
{
    mark({{QStringLiteral("status"), int(FilingCancelled)}, {QStringLiteral("reason"), reason}});
}

DiseaseFound FindDisease(db::Connection& c, const QString& text)
{
    DiseaseFound found;
    const db::TextCondition mc = db::MatchText(c.dialect(), db::Name("MC"), QStringLiteral("mc"), text);
    const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), text);
    db::Query q(c, QStringLiteral("select BM, MC from BM_JB where BM=:bm or ") + mc.sql + QStringLiteral(" or ") + jp.sql +
                       QStringLiteral(" order by BM"));
    q.bind(QStringLiteral("bm"), text).bind(mc.param, mc.value).bind(jp.param, jp.value).exec();
    while (found.count < 2 && q.next()) {
        ++found.count;
        found.code = q.value(0).toString();
        found.name = q.value(1).toString();
    }
    if (found.count != 1) {
        found.code.clear();
        found.name.clear();
    }
    return found;
}

void ReadFilingList(TFormDM& dm, const QDate& from, const QDate& to, const QString& dept, RowSet& rows)
{
    const SqlFilter f = DepartmentCondition(dm, db::Name("dept_code"), dept);
    QList<QPair<QString, QVariant>> params{{QStringLiteral("rq1"), from.startOfDay()},
                                           {QStringLiteral("rq2"), QDateTime(to, QTime(23, 59, 59))}};
    params += f.params;
    rows.Open(QStringLiteral("select * from YB_MBBAXX where add_date between :rq1 and :rq2") + f.sql +
                  QStringLiteral(" order by add_date,id"),
              params, kTable);
}

QString FilingDeleteRefusal() { return QStringLiteral("该慢特病备案已提交，请先取消备案再删除！"); }

void DeleteFiling(db::Connection& c, const QString& id)
{
    db::Transaction t(c);
    const int deleted =
        db::exec(c, QStringLiteral("delete from YB_MBBAXX where id=:id and (status is null or status<>:submitted)"),
                 {{QStringLiteral("id"), id}, {QStringLiteral("submitted"), int(FilingSubmitted)}});
    if (deleted == 0 &&
        db::scalar(c, QStringLiteral("select count(*) from YB_MBBAXX where id=:id"), {{QStringLiteral("id"), id}}).toInt() > 0)
        throw FilingDeleteRefused(FilingDeleteRefusal());
    t.commit();
}

}  // namespace nation
