/*
 * Turns prescriptions that arrive from outside into local header and line rows, by two routes. For
 * a platform download, AppendDownloadedHeader and AppendDownloadedLines only fill row sets,
 * matching drugs through their insurance codes, and SaveHeaderAndLines then writes both in one
 * transaction. For an online order, SaveOnlinePrescription builds the rows from JSON and saves
 * them itself. Header and lines are tied by the same ID on both routes, and values go in by column
 * name, so a column the table lacks is passed over.
 */
#include "OutsidePrescriptions.h"

#include "PrescriptionLines.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"

#include <QDateTime>
#include <QJsonArray>

namespace clinic {

namespace {

// Null becomes an empty string, so callers can test isEmpty() for both a missing value and a blank
// one.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A value given as text or number, into a column that may refuse it (then left as it was).
void put(RowSet& rows, int row, const QString& column, const QVariant& value)
{
    const int c = rows.columnIndex(column);
    if (c >= 0)
        rows.TrySetValue(row, c, value);
}

// A date and time as the services send it; the text itself when it reads as none.
QVariant timeOf(const QString& value)
{
    // A format has to match the whole text, so the order runs from the fullest to the shortest:
    // "2024-05-01" fails the first three and is read by the last as midnight of that day.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime t = QDateTime::fromString(value.trimmed(), QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return value;
}

// The condition is put into the SQL as it stands, so it may hold only fixed text and parameter
// names; values go through params. If several medicines match, the lowest BM wins, which keeps the
// choice the same from call to call.
QString firstMedicine(db::Connection& c, const QString& where, const QList<QPair<QString, QVariant>>& params)
{
    db::Query q(c, QStringLiteral("select BM from ") + db::Name("BM_YP").sql(c.dialect()) + QStringLiteral(" where ") +
                       where + QStringLiteral(" order by BM"));
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    return q.next() ? text(q.value(0)) : QString();
}

}  // namespace

// Codes starting with X are cut to 14 characters and those starting with Z to 11; a shorter code
// stays whole, as does one with another first letter. The test is case-sensitive.
QString InsuranceCodePrefix(const QString& code)
{
    if (code.startsWith(u'X'))
        return code.left(14);
    if (code.startsWith(u'Z'))
        return code.left(11);
    return code;
}

// An exact match wins; only without one is the prefix tried. An empty result means no medicine,
// and an empty code is answered before the range is built, since high.back() needs at least one
// character.
QString MedicineOfInsuranceCode(db::Connection& c, const QString& code)
{
    if (code.isEmpty())
        return {};
    QString found = firstMedicine(c, QStringLiteral("YBBM=:code"), {{QStringLiteral("code"), code}});
    if (!found.isEmpty())
        return found;
    // The codes that begin with the prefix are one range in code-point order (up to the prefix with
    // its last character raised by one), which an index in that order serves; a code's own "%" and
    // "_" are plain characters in it.
    const QString low = InsuranceCodePrefix(code);
    // For "Z0123456789-45" low is "Z0123456789" and high is "Z012345678:", because ":" follows
    // "9". Every code beginning with low sorts from low up to, but not including, high.
    QString high = low;
    const char16_t last = high.back().unicode();
    // The highest code unit can't be raised by one, as it would wrap round to zero and leave the
    // range empty, so the bound is made longer instead.
    if (last == 0xFFFF)
        high.append(QChar(0xFFFF));
    else
        high.back() = QChar(char16_t(last + 1));
    // PostgreSQL compares text by the column's collation, which may not follow code points;
    // ucs_basic does, and the bounds above depend on it.
    const QString column = c.dialect().kind() == db::Kind::PostgreSQL ? QStringLiteral("YBBM COLLATE ucs_basic")
                                                                      : QStringLiteral("YBBM");
    return firstMedicine(c, column + QStringLiteral(" >= :low and ") + column + QStringLiteral(" < :high"),
                         {{QStringLiteral("low"), low}, {QStringLiteral("high"), high}});
}

// Any code other than "1" or "2" gives an empty text, so the sex is left blank and not guessed.
QString SexOfPlatformCode(const QString& gend)
{
    if (gend == QLatin1String("1"))
        return QStringLiteral("男");
    if (gend == QLatin1String("2"))
        return QStringLiteral("女");
    return {};
}

// min() returns one row even when nothing matches, with a null that text() turns into an empty
// string. If the number was stored more than once, the smallest ID is returned.
QString PrescriptionOfPlatformNumber(db::Connection& c, const QString& hiRxno)
{
    if (hiRxno.isEmpty())
        return {};
    return text(db::scalar(c,
                           QStringLiteral("select min(ID) from ") + db::Name("CFD_ZB").sql(c.dialect()) +
                               QStringLiteral(" where hi_rxno=:no"),
                           {{QStringLiteral("no"), hiRxno}}));
}

// Adds the row in memory only; nothing reaches the database until the row set is saved. The id
// must be the one given to AppendDownloadedLines.
void AppendDownloadedHeader(RowSet& header, const QString& id, const RxDownload& d, const LocalMaker& maker)
{
    const int r = header.Append();
    const RxOutpatientInfo& p = d.rxOtpinfo;
    const std::pair<const char*, QVariant> values[] = {
        {"ID", id},
        {"XM", p.patnName},
        {"XB", SexOfPlatformCode(p.gend)},
        {"NL", p.patnAge},
        {"JBBM", p.maindiagCode},
        {"ZDJG", p.maindiagName},
        {"SFZT", QStringLiteral("1")},
        {"ZDR", maker.operatorName},
        {"BMBM", maker.dept},
        {"BMMC", maker.deptName},
        {"RQ", timeOf(d.prscTime)},
        {"CFLX", d.rxTypeName},
        {"CFLY", d.fixmedinsName},
        {"CFYS", QStringLiteral("***")},
        {"KSMC", d.prscDeptName},
        {"YJ", QStringLiteral("F")},
        {"SH", QStringLiteral("F")},
        {"hi_rxno", d.hiRxno},
    };
    for (const auto& [column, value] : values)
        put(header, r, QLatin1String(column), value);
}

// Returns one message for each drug without a local medicine; an empty list means that all were
// matched. The matched lines are appended even when others fail, so look at the list before
// saving.
QStringList AppendDownloadedLines(db::Connection& c, RowSet& lines, const QString& id, const RxDownload& d)
{
    // The platform's optional members, by the line column they fill.
    static const std::pair<const char*, const char*> optional[] = {
        {"SCCJ", "drugProdname"}, {"JLDW", "drugTotlcntEmp"}, {"ZL", "drugTotlcnt"},   {"YL", "sinDoscnt"},
        {"DW", "sinDosunt"},      {"PCBM", "usedFrquCodg"},   {"PCMC", "usedFrquName"}, {"TS", "medcDays"},
        {"YF", "medcWayDscr"},    {"hosp_appr_flag", "hospApprFlag"},
    };
    QStringList unmatched;
    for (int i = 0; i < d.rxDetlList.size(); ++i) {
        const QVariantMap& e = d.rxDetlList[i];
        const QString code = text(e.value(QStringLiteral("medListCodg")));
        const QString medicine = MedicineOfInsuranceCode(c, code);
        // Decided before Append, so an unmatched drug leaves no half-filled line behind.
        if (medicine.isEmpty()) {
            unmatched << text(e.value(QStringLiteral("drugGenname"))) + QStringLiteral("(医保目录编码:") + code +
                             QStringLiteral(")没有做目录对照");
            continue;
        }
        const int r = lines.Append();
        put(lines, r, QStringLiteral("ID"), id);
        // Numbered by the place in the download, so a skipped drug leaves a gap: with the second
        // of three unmatched, the lines are 1 and 3.
        put(lines, r, QStringLiteral("NB"), i + 1);
        put(lines, r, QStringLiteral("XH"), i + 1);
        put(lines, r, QStringLiteral("YPBM"), medicine);
        put(lines, r, QStringLiteral("YPMC"), e.value(QStringLiteral("drugGenname")));
        put(lines, r, QStringLiteral("YPGG"), e.value(QStringLiteral("drugSpec")));
        put(lines, r, QStringLiteral("JXMC"), e.value(QStringLiteral("drugDosform")));
        for (const auto& [column, member] : optional) {
            const QString key = QLatin1String(member);
            // A member that is absent or null leaves the column as Append made it, so it isn't
            // overwritten with a blank.
            if (e.contains(key) && !e.value(key).isNull())
                put(lines, r, QLatin1String(column), e.value(key));
        }
    }
    return unmatched;
}

// An empty value still prints its caption, so the layout of the memo stays the same for every
// prescription.
QString MemoEntry(const QString& caption, const QString& value)
{
    return QStringLiteral("  ") + caption + QStringLiteral("：") + value + QStringLiteral("\n\n");
}

QString BasicInfoText(const RxDownload& d)
{
    return MemoEntry(QStringLiteral("医保处方编号"), d.hiRxno) + MemoEntry(QStringLiteral("处方追溯码"), d.rxTraceCode) +
           MemoEntry(QStringLiteral("定点医疗机构编号"), d.fixmedinsCode) +
           MemoEntry(QStringLiteral("定点医疗机构名称"), d.fixmedinsName) + MemoEntry(QStringLiteral("开方时间"), d.prscTime) +
           MemoEntry(QStringLiteral("开方科室名称"), d.prscDeptName) +
           MemoEntry(QStringLiteral("有效截止时间"), d.valiEndTime) + MemoEntry(QStringLiteral("处方类别"), d.rxTypeName) +
           MemoEntry(QStringLiteral("长期处方标志"), d.longRxFlag);
}

// Shows the values as received: the sex appears here as the platform's code, while the header row
// stores the text from SexOfPlatformCode.
QString DiagnosisInfoText(const RxDownload& d)
{
    const RxOutpatientInfo& p = d.rxOtpinfo;
    return MemoEntry(QStringLiteral("医疗类别"), p.medType) + MemoEntry(QStringLiteral("门诊住院标志"), p.otpIptFlag) +
           MemoEntry(QStringLiteral("患者姓名"), p.patnName) + MemoEntry(QStringLiteral("年龄"), p.patnAge) +
           MemoEntry(QStringLiteral("性别"), p.gend) + MemoEntry(QStringLiteral("主诊断"), p.maindiagName);
}

// Returns an empty string on success and the database's message on failure. The transaction is
// opened on the header's connection, so the lines must use the same one. A DbError skips the
// commit; other exceptions pass through to the caller.
QString SaveHeaderAndLines(RowSet& header, RowSet& lines)
{
    try {
        db::Transaction t(header.connection());
        RowSet::ApplyUpdatesTogether({&header, &lines});
        t.commit();
        return {};
    } catch (const db::DbError& e) {
        return e.message();
    }
}

// " 123 " becomes "lyt123". SaveOnlinePrescription doesn't add the prefix, so its number has to
// come through here first.
QString OnlineNumber(const QString& typed) { return QStringLiteral("lyt") + typed.trimmed(); }

QString SaveOnlinePrescription(db::Connection& c, const QString& number, const QJsonObject& data, RowSet& header,
                               const LocalMaker& maker)
{
    // Going through QVariant accepts a JSON number as well as a string; a missing key gives an
    // empty text.
    const auto t = [&data](const char* key) { return text(data.value(QLatin1String(key)).toVariant()); };
    const int h = header.Append();
    const std::pair<const char*, QVariant> values[] = {
        {"ID", number},
        {"XM", t("custName")},
        {"XB", t("custSex")},
        {"NL", t("age")},
        {"DH", t("custPhone")},
        {"ZDJG", t("syptmFlag")},
        {"CFYS", t("pharmName")},
        {"RQ", timeOf(t("startTime"))},
        {"JBBM", QStringLiteral("01")},
        {"CFLY", QStringLiteral("苓语堂")},
        {"SFZT", QStringLiteral("1")},
        {"ZDR", maker.operatorName},
        {"BMBM", maker.dept},
        {"BMMC", maker.deptName},
        {"YJ", QStringLiteral("F")},
        {"SH", QStringLiteral("F")},
    };
    for (const auto& [column, value] : values)
        put(header, h, QLatin1String(column), value);

    const db::Dialect& d = c.dialect();
    RowSet lines(c);
    // For a number not yet stored this finds no rows, but it gives the row set the columns that
    // put() looks up.
    lines.Open(QStringLiteral("select * from ") + db::Name("CFD_MX").sql(d) + QStringLiteral(" where ID=:id order by NB"),
               {{QStringLiteral("id"), number}}, db::Name("CFD_MX"));
    RowSet medicine(c);
    const QJsonArray drugs = data.value(QStringLiteral("drugs")).toArray();
    for (int i = 0; i < drugs.size(); ++i) {
        const QJsonObject drug = drugs[i].toObject();
        const auto dt = [&drug](const char* key) { return text(drug.value(QLatin1String(key)).toVariant()); };
        const QString code = dt("drugErpNo");
        const int r = lines.Append();
        put(lines, r, QStringLiteral("ID"), number);
        put(lines, r, QStringLiteral("NB"), i);
        put(lines, r, QStringLiteral("XH"), i);
        // The sender's drugErpNo is taken directly as the local medicine code, with no
        // insurance-code lookup.
        put(lines, r, QStringLiteral("YPBM"), code);
        put(lines, r, QStringLiteral("ZL"), dt("drugNum"));
        medicine.Open(QStringLiteral("select MC, GG, JXMC, CDMC, SCCJ, JLDW from ") + db::Name("BM_YP").sql(d) +
                          QStringLiteral(" where BM=:bm"),
                      {{QStringLiteral("bm"), code}});
        // A medicine found locally supplies all the descriptive columns, so the sender's wording
        // is ignored. Otherwise the line is still kept, with the sender's name, specification,
        // maker and unit, and JXMC and CDMC are not set.
        if (medicine.count() > 0) {
            for (const auto& [column, source] : {std::pair{"YPMC", "MC"}, std::pair{"YPGG", "GG"},
                                                 std::pair{"JXMC", "JXMC"}, std::pair{"CDMC", "CDMC"},
                                                 std::pair{"SCCJ", "SCCJ"}, std::pair{"JLDW", "JLDW"}})
                put(lines, r, QLatin1String(column), medicine.value(0, QLatin1String(source)));
        } else {
            put(lines, r, QStringLiteral("YPMC"), dt("drugName"));
            put(lines, r, QStringLiteral("YPGG"), dt("spec"));
            put(lines, r, QStringLiteral("SCCJ"), dt("drugCompany"));
            put(lines, r, QStringLiteral("JLDW"), dt("drugUnit"));
        }
    }
    const QString failure = SaveHeaderAndLines(header, lines);
    // The header row set belongs to the caller, so its pending row must be dropped here, or a
    // later save would try it again. The lines are local and vanish on return.
    if (!failure.isEmpty())
        header.CancelUpdates();
    return failure;
}

QStringList SplitPrescriptionQr(const QString& text) { return CommaTextItems(text, u'|'); }

}  // namespace clinic
