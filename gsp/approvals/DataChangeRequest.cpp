/*
 * Carries out an approver's decision on a stored change request and supplies the lists and lookups
 * behind it. DecideDataChange holds the transaction: it claims the request, reads back what was
 * asked, finds the target table by its word and hands over to applyChange. That step turns the
 * caption into a column through the catalogue GG_TB_MX, turns away protected columns and writes
 * the value to the target row. An exception on this path leaves before the commit, so the claim
 * and the change stand or fall together.
 */
#include "DataChangeRequest.h"

#include "db/RowSet.h"

namespace gsp {

namespace {

// Both texts must stay non-empty: DecideDataChange takes an empty YJ for a pending request, so an
// empty opinion would leave a decided request open to a second decision.
const QString kAgreed = QStringLiteral("同意");
const QString kRefused = QStringLiteral("不同意");

// A request changes what a person maintains, never what identifies or signs the row.
bool protectedColumn(db::Connection& c, const DataChangeTarget& t, const db::Name& column)
{
    // Compared in upper case, so the catalogue's spelling of a column makes no difference.
    const QString name = column.text().toUpper();
    if (name == t.key.text().toUpper() || name == QLatin1String("SHR") || name == QLatin1String("SHRQ"))
        return true;
    // Covers QZ1 to QZ3 and RQ1 to RQ3, the signers and dates of the three opinions.
    for (int i = 1; i <= 3; ++i)
        if (name == QStringLiteral("QZ%1").arg(i) || name == QStringLiteral("RQ%1").arg(i))
            return true;
    if (name.startsWith(QLatin1String("PIC")))
        return true;
    // Picture columns whose names do not begin with PIC are recognised by the type the catalogue
    // records for them.
    const QString type =
        db::scalar(c, QStringLiteral("select LX from GG_TB_MX where TableName=:t and MC=:mc"),
                   {{QStringLiteral("t"), t.table.text()}, {QStringLiteral("mc"), column.text()}})
            .toString();
    return type.compare(QLatin1String("image"), Qt::CaseInsensitive) == 0;
}

void applyChange(db::Connection& c, const DataChangeTarget& t, const QString& code, const QString& item,
                 const QString& content)
{
    // The request holds a caption, not a column name. A caption without a catalogue entry ends
    // here without a throw, so the caller goes on to commit the decision.
    const QString found = ResolveColumnName(c, t.table.text(), item);
    if (found.isEmpty())
        return;
    db::Name column;
    try {
        column = db::Name::column(c, t.table, found);
    } catch (const db::DbError&) {
        // A caption naming no column of the table is a caption the catalogue does not know.
        return;
    }
    // Thrown inside the caller's transaction, so the opinion already set on the request is undone
    // as well.
    if (protectedColumn(c, t, column))
        throw DataChangeRefused(QStringLiteral("该项目不能通过数据修改申请变更！"));
    // QYLX is kept as a number: "批发企业" becomes 2. A text outside the list gives 0 and is passed on
    // unchanged.
    QVariant value = content;
    if (t.table.text() == QLatin1String("GSP_FirstEnterprise") &&
        column.text().compare(QLatin1String("QYLX"), Qt::CaseInsensitive) == 0)
        if (const int n = EnterpriseTypeNumber(content); n > 0)
            value = n;
    // Through a row set, so a value the column cannot hold is refused alike on both kinds.
    RowSet target(c);
    // Table and key come from the fixed target list and only the code is bound. For "首营品种" the row
    // is looked up in GSP_FirstMedicine by YPBM.
    target.Open(QStringLiteral("select * from ") + t.table.sql(c.dialect()) + QStringLiteral(" where ") +
                    t.key.sql(c.dialect()) + QStringLiteral("=:code"),
                {{QStringLiteral("code"), code}}, t.table, {t.key.text()});
    for (int r = 0; r < target.count(); ++r)
        target.setValue(r, column.text(), value);
    target.ApplyUpdates();
}

}  // namespace

const QList<DataChangeTarget>& DataChangeTargets()
{
    // Built once and kept until the program ends, so the pointers DataChangeTargetOf returns into
    // it stay valid.
    static const QList<DataChangeTarget> targets = {
        {QStringLiteral("药品资料"), "BM_YP", "BM"},
        {QStringLiteral("首营品种"), "GSP_FirstMedicine", "YPBM"},
        {QStringLiteral("往来单位"), "BM_WLDW", "BM"},
        {QStringLiteral("首营企业"), "GSP_FirstEnterprise", "DWBM"},
    };
    return targets;
}

const DataChangeTarget* DataChangeTargetOf(const QString& word)
{
    for (const DataChangeTarget& t : DataChangeTargets())
        if (t.word == word)
            return &t;
    return nullptr;
}

const QList<DataChangeDocumentKind>& DataChangeDocumentKinds()
{
    static const QList<DataChangeDocumentKind> kinds = {
        {QStringLiteral("采购订货单"), "DHD_ZB"}, {QStringLiteral("采购收货单"), "SHD_ZB"},
        {QStringLiteral("采购验收单"), "YSD_ZB"}, {QStringLiteral("采购入库单"), "RKD_ZB"},
        {QStringLiteral("采购退货单"), "THD_ZB"}, {QStringLiteral("销售订货单"), "XDD_ZB"},
        {QStringLiteral("销售出库单"), "XSD_ZB"}, {QStringLiteral("销售退货单"), "XTD_ZB"},
    };
    return kinds;
}

QStringList DataChangeItemCaptions(db::Connection& c, const QString& table)
{
    QStringList captions;
    db::Query q(c, QStringLiteral("select SM from GG_TB_MX where TableName=:t and SM is not null and SM<>'' order by XH"));
    q.bind(QStringLiteral("t"), table).exec();
    while (q.next())
        if (const QString sm = q.value(0).toString(); !sm.isEmpty())
            captions << sm;
    return captions;
}

QString ResolveColumnName(db::Connection& c, const QString& table, const QString& caption)
{
    // Two columns may share a caption; the order by XH makes the choice between them repeatable.
    db::Query q(c, QStringLiteral("select MC from GG_TB_MX where TableName=:t and SM=:sm order by XH"));
    q.bind(QStringLiteral("t"), table).bind(QStringLiteral("sm"), caption).exec();
    QString column;
    if (q.next())
        column = q.value(0).toString();
    return column;
}

bool FindDataChangeDocument(db::Connection& c, const QString& kind, const QString& number, QString& id,
                            QString& dateText)
{
    for (const DataChangeDocumentKind& k : DataChangeDocumentKinds()) {
        if (k.name != kind)
            continue;
        // The table name is taken from the matched list entry and the number is bound, so no
        // request text becomes part of the SQL.
        db::Query q(c, QStringLiteral("select ID, RQ from ") + k.header.sql(c.dialect()) + QStringLiteral(" where ID=:id"));
        q.bind(QStringLiteral("id"), number).exec();
        if (!q.next())
            return false;
        // The two results are set only once a row is found; on a false return the caller's strings
        // are unchanged.
        id = q.value(0).toString();
        dateText = db::toDateTime(q.value(1)).date().toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    return false;
}

int EnterpriseTypeNumber(const QString& text)
{
    // The position is the stored number, so the order must not change. "医疗机构" has index 3 and
    // gives 4; an unknown text has index -1 and gives 0.
    const QStringList types{QStringLiteral("生产企业"), QStringLiteral("批发企业"), QStringLiteral("零售企业"),
                            QStringLiteral("医疗机构"), QStringLiteral("其他")};
    return int(types.indexOf(text)) + 1;
}

DataChangeDecision DecideDataChange(db::Connection& c, qint64 id, bool agree, const QString& approver,
                                    const QDateTime& at)
{
    db::Transaction t(c);
    // The claim: only a pending request takes a decision.
    const int claimed = db::exec(c,
                                 QStringLiteral("update GSP_SJXGJL set YJ=:yj, SHR=:shr, SHRQ=:shrq "
                                                "where ID=:id and (YJ is null or YJ='')"),
                                 {{QStringLiteral("yj"), agree ? kAgreed : kRefused},
                                  {QStringLiteral("shr"), approver},
                                  {QStringLiteral("shrq"), at},
                                  {QStringLiteral("id"), id}});
    // No row matched the pending condition, so there is nothing to commit and the target is not
    // looked at.
    if (claimed == 0)
        return DataChangeDecision::TakenByOther;
    if (agree) {
        QString kind, code, item, content;
        {
            // The block ends the query before applyChange runs its own statements on the same
            // connection.
            db::Query q(c, QStringLiteral("select LX, BM, XM, XNR from GSP_SJXGJL where ID=:id"));
            q.bind(QStringLiteral("id"), id).exec();
            if (q.next()) {
                kind = q.value(0).toString();
                code = q.value(1).toString();
                item = q.value(2).toString();
                content = q.value(3).toString();
            }
        }
        // "业务数据" has no target, so agreeing to such a request records the opinion and nothing
        // more.
        if (const DataChangeTarget* target = DataChangeTargetOf(kind))
            applyChange(c, *target, code, item, content);
    }
    t.commit();
    return DataChangeDecision::Decided;
}

}  // namespace gsp
