#include "SmsRecipients.h"

#include "members/MemberFilter.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QDateTime>
#include <QLocale>

namespace sms {

namespace {


void addPart(SqlFilter& f, const QString& sql, const QList<QPair<QString, QVariant>>& params = {})
{
    if (sql.isEmpty())
        return;
    if (!f.sql.isEmpty())
        f.sql += QStringLiteral(" and ");
    f.sql += sql;
    f.params += params;
}

void addCondition(SqlFilter& f, const db::TextCondition& t) { addPart(f, t.sql, {{t.param, t.value}}); }

db::Name column(const db::Name& name, bool cards) { return cards ? name.qualified(db::Name("B")) : name; }

struct ValueField {
    const char* caption;
    db::Name column;
    bool date;
};
const ValueField kValueFields[] = {
    {"累计消费", db::Name("LJXF"), false},          {"累计积分", db::Name("LJJF"), false},
    {"剩余积分", db::Name("SYJF"), false},          {"登记日期", db::Name("DJRQ"), true},
    {"最近一次消费日期", db::Name("ZJXFRQ"), true},
};

}  // namespace

QString GroupCaption(int kind)
{
    static const char* const captions[] = {"供货商", "经销商", "VIP会员", "普通客户", "会员级别", "会员生日提醒", "会员卡到期提醒"};
    return kind >= 1 && kind <= 7 ? QString::fromUtf8(captions[kind - 1]) : QString();
}

int GroupPartnerKind(int kind) { return kind >= 1 && kind <= 4 ? kind : 3; }

bool GroupAllowed(int kind, bool seeSuppliers, bool seeMembers)
{
    if (kind < 1 || kind > 7)
        return false;
    return kind == Suppliers ? seeSuppliers : seeMembers;
}

int BirthdayAheadDays(const QString& setting)
{
    bool ok = false;
    const int days = setting.trimmed().toInt(&ok);
    return ok ? days : 0;
}

SqlFilter GroupCondition(const db::Dialect& d, int kind, const QString& code, const QDate& today, int aheadDays)
{
    SqlFilter f;
    const bool cards = GroupListsCards(kind);
    const bool all = code.isEmpty() || code == QStringLiteral("*");
    const QString dwlx = column(db::Name("DWLX"), cards).sql(d);
    if (kind >= Suppliers && kind <= Customers) {
        addPart(f, dwlx + QStringLiteral("=:g_dwlx"), {{QStringLiteral("g_dwlx"), kind}});
    } else {
        addPart(f, dwlx + QStringLiteral("=:g_dwlx"), {{QStringLiteral("g_dwlx"), 3}});
    }
    if (kind == Levels) {
        if (!all)
            addPart(f, QStringLiteral("HYJB=:g_hyjb"), {{QStringLiteral("g_hyjb"), code}});
    } else if (!all) {
        addCondition(f, db::MatchCodePrefix(d, column(db::Name("LB"), cards), QStringLiteral("g_lb"), code));
    }
    if (kind == Birthdays) {
        const SqlFilter birthday = members::BirthdayFilter(d, today.addDays(aheadDays), db::Name("SR"), QStringLiteral("g_sr"));
        addPart(f, u'(' + birthday.sql + u')', birthday.params);
    } else if (kind == ExpiredCards) {
        // Cards whose last valid day is before today.
        addPart(f, QStringLiteral("C.YXQZ<:g_today"), {{QStringLiteral("g_today"), today.startOfDay()}});
    }
    return f;
}

QStringList ValueFieldCaptions()
{
    QStringList out;
    for (const ValueField& v : kValueFields)
        out << QString::fromUtf8(v.caption);
    out << kBoughtMedicine;
    return out;
}

SqlFilter ValueConditions(const db::Dialect& d, const QList<ValueRow>& rows, bool cards)
{
    static const char* const operators[] = {"=", ">", "<"};
    SqlFilter f;
    for (int i = 0; i < rows.size() && i < 3; ++i) {
        const ValueRow& row = rows[i];
        const QString value = row.value.trimmed();
        if (value.isEmpty())
            continue;
        const QString p = QStringLiteral("v%1").arg(i);
        if (row.field == kBoughtMedicine) {
            const db::TextCondition t = db::MatchText(d, db::Name("M.YPMC"), p, value);
            addPart(f,
                    column(db::Name("BM"), cards).sql(d) +
                        QStringLiteral(" in (select Z.DWBM from XSD_ZB Z,XSD_MX M where Z.ID=M.ID and ") + t.sql + u')',
                    {{t.param, t.value}});
            continue;
        }
        for (const ValueField& v : kValueFields) {
            if (row.field != QString::fromUtf8(v.caption))
                continue;
            const SqlFilter part = members::ValueFilter(
                d, {column(v.column, cards), QLatin1String(operators[i]), value,
                    v.date ? members::ValueKind::Date : members::ValueKind::Number}, p);
            addPart(f, part.sql, part.params);
            break;
        }
    }
    return f;
}

SqlFilter ListCondition(const SqlFilter& group, const SqlFilter& values, const SqlFilter& search, bool cards)
{
    SqlFilter f;
    addPart(f, group.sql, group.params);
    addPart(f, values.sql, values.params);
    addPart(f, (cards ? QStringLiteral("B.QY_FLAG") : QStringLiteral("QY_FLAG")) + QStringLiteral("=:l_qy"),
            {{QStringLiteral("l_qy"), QStringLiteral("T")}});
    if (!search.isEmpty())
        addPart(f, u'(' + search.sql + u')', search.params);
    return f;
}

QString CardListColumns()
{
    return QStringLiteral("C.CARD,B.BM,B.MC,B.DZ,B.DH,B.SJ,B.XB,B.SR,B.JWBS,B.DJRQ,C.FKRQ,C.YXQZ,B.ZJXFRQ");
}

void OpenCardPage(RowSet& rows, const SqlFilter& where, int pageSize, int pageNo, int& pageCount, int& recordCount)
{
    members::OpenCardPage(rows, CardListColumns(), where, pageSize, pageNo, pageCount, recordCount);
}

QString MobileOf(const QString& sj, const QString& dh)
{
    static const QStringList prefixes{"13", "14", "15", "16", "17", "18", "19"};
    const QStringList pieces = (sj + u' ' + dh).split(u' ', Qt::SkipEmptyParts);
    for (const QString& piece : pieces)
        if (prefixes.contains(piece.left(2)))
            return piece;
    return {};
}

QStringList CollectMobiles(const RowSet& rows, const QString& tickColumn)
{
    QStringList out;
    const int tick = rows.columnIndex(tickColumn);
    const int sj = rows.columnIndex(QStringLiteral("SJ"));
    const int dh = rows.columnIndex(QStringLiteral("DH"));
    if (tick < 0)
        return out;
    for (int i = 0; i < rows.count(); ++i) {
        if (rows.value(i, tick).toString() != QStringLiteral("T"))
            continue;
        const QString mobile = MobileOf(rows.value(i, sj).toString(), rows.value(i, dh).toString());
        if (!mobile.isEmpty())
            out << mobile;
    }
    return out;
}

void SavePhrase(db::Connection& c, const QString& category, const QString& text, const QString& author)
{
    // Through a row set, so a text its column cannot hold is refused alike on both kinds.
    RowSet row(c);
    row.Open(QStringLiteral("select * from SMS_ZB where 1=2"), {}, db::Name("SMS_ZB"));
    const int r = row.Append();
    row.setValue(r, QStringLiteral("LB"), category);
    row.setValue(r, QStringLiteral("NR"), text);
    row.setValue(r, QStringLiteral("ZZ"), author);
    row.ApplyUpdates();
}

bool AddPhraseCategory(db::Connection& c, const QString& name)
{
    // The name is the category's key: a second one would list the same phrases twice.
    if (db::scalar(c, QStringLiteral("select count(*) from SMS_LB where MC=:mc"), {{QStringLiteral("mc"), name}}).toInt() > 0)
        return false;
    RowSet row(c);
    row.Open(QStringLiteral("select * from SMS_LB where 1=2"), {}, db::Name("SMS_LB"));
    row.setValue(row.Append(), QStringLiteral("MC"), name);
    row.ApplyUpdates();
    return true;
}

void DeletePhraseCategory(db::Connection& c, const QString& name)
{
    db::Transaction t(c);
    db::exec(c, QStringLiteral("delete from SMS_ZB where LB=:lb"), {{QStringLiteral("lb"), name}});
    db::exec(c, QStringLiteral("delete from SMS_LB where MC=:mc"), {{QStringLiteral("mc"), name}});
    t.commit();
}

namespace {
QStringList companyFields(db::Connection& c)
{
    db::Query q(c, QStringLiteral("select DWJC, DZ, DH from GG_XTBL"));
    q.exec();
    if (!q.next())
        return {QString(), QString(), QString()};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}
}  // namespace

QString CompanyLine(db::Connection& c)
{
    const QStringList f = companyFields(c);
    return QStringLiteral("  ") + f[0] + QStringLiteral(" 地址：") + f[1] + QStringLiteral(" 电话：") + f[2] + QStringLiteral("。");
}

QString CompanyInsert(db::Connection& c, int which)
{
    const QStringList f = companyFields(c);
    switch (which) {
    case 0:
        return u' ' + f[0];
    case 1:
        return QStringLiteral(" 地址：") + f[1];
    default:
        return QStringLiteral(" 电话：") + f[2];
    }
}

}  // namespace sms
