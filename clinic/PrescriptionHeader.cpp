/*
 * Fills a prescription header from what the user types or picks: an identity number, a birth date,
 * a member, a department or a disease. Small pure functions derive birth date, age and sex, and
 * the functions taking a GoodsDocument look up master data and write the results into the header,
 * doing nothing while no document is open. Failed lookups come back as an empty optional, an empty
 * list or false, so callers can tell them from a result.
 */
#include "PrescriptionHeader.h"

#include "GoodsDocument.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"

#include <QVariantMap>

namespace clinic {

namespace {

// Null and blank-only columns both become an empty string, so callers need a single emptiness
// test.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Accepts only ASCII 0 to 9, and an empty string is refused, so what passes can go to toInt or be
// used in digit arithmetic.
bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// Code and name are written together so that the header does not pair one disease's code with
// another's name.
void setDisease(GoodsDocument& d, const QString& code, const QString& name)
{
    d.setHeaderValue(QStringLiteral("JBBM"), code);
    d.setHeaderValue(QStringLiteral("ZDJG"), name);
}

}  // namespace

// Reads characters 7 to 14 as yyyyMMdd: "19900307" gives 7 March 1990, while "19900231" has eight
// digits but is no calendar day and gives nothing. A short number fails the size test, because mid
// returns only what is there.
std::optional<QDate> BirthDateFromIdNumber(const QString& idNumber)
{
    const QString part = idNumber.mid(6, 8);
    if (part.size() != 8 || !allDigits(part))
        return std::nullopt;
    const QDate date(part.left(4).toInt(), part.mid(4, 2).toInt(), part.mid(6, 2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Completed years by the calendar: born 2000-06-15, the age on 2024-06-14 is 24 - 1 = 23 and on
// the next day 24. A birth date after today ends below zero and gives no age.
std::optional<int> AgeInYears(const QDate& birth, const QDate& today)
{
    if (!birth.isValid() || !today.isValid())
        return std::nullopt;
    int years = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --years;
    if (years < 0)
        return std::nullopt;
    return years;
}

// The 17th character decides, odd for male and even for female. The 18th is not needed, so 17
// characters are enough; a shorter number or a non-digit there gives an empty string.
QString SexFromIdNumber(const QString& idNumber)
{
    if (idNumber.size() < 17 || !allDigits(idNumber.mid(16, 1)))
        return {};
    return (idNumber.at(16).unicode() - u'0') % 2 == 1 ? QStringLiteral("男") : QStringLiteral("女");
}

void IdNumberTyped(GoodsDocument& d, const QString& typed)
{
    if (!d.isOpen() || typed.trimmed().isEmpty())
        return;
    d.setHeaderValue(QStringLiteral("SFZH"), typed);
    // A number without a date leaves what the header has: an empty birth date would wipe a
    // typed one for a mistyped digit.
    if (const auto birth = BirthDateFromIdNumber(typed)) {
        d.setHeaderValue(QStringLiteral("SR"), birth->toString(QStringLiteral("yyyy-MM-dd")));
        // Measured against the document's session date, not the computer's clock.
        if (const auto age = AgeInYears(*birth, d.context().sessionDate))
            d.setHeaderValue(QStringLiteral("NL"), QString::number(*age));
    }
    d.setHeaderValue(QStringLiteral("XB"), SexFromIdNumber(typed));
}

void BirthDateTyped(GoodsDocument& d, const QString& typed)
{
    if (!d.isOpen())
        return;
    // The text is stored as typed, before it is parsed; only a complete yyyy-MM-dd date goes on to
    // change the age, so half-typed input leaves NL alone.
    d.setHeaderValue(QStringLiteral("SR"), typed);
    const QDate birth = QDate::fromString(typed.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (const auto age = AgeInYears(birth, d.context().sessionDate))
        d.setHeaderValue(QStringLiteral("NL"), QString::number(*age));
}

// Unlike AgeInYears this goes by the number of days, so the two can differ on a birthday: from
// 2000-03-01 to 2001-03-01 there are 365 days, 365 / 365.25 is below 1 and the result is 0, where
// AgeInYears gives 1.
std::optional<int> AgeInYearsOfDays(const QString& birthText, const QDate& today)
{
    const QString t = birthText.trimmed();
    QDate birth = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!birth.isValid())
        birth = QDate::fromString(t, QStringLiteral("yyyy/MM/dd"));
    if (!birth.isValid() || !today.isValid())
        return std::nullopt;
    // Days over 365.25, the fraction dropped (towards zero, as a truncation does).
    return int(double(birth.daysTo(today)) / 365.25);
}

// The map's keys are header columns, which lets the caller write it without a translation. DH
// joins both telephone columns with a blank; if both are empty only the blank remains, which the
// trimming required-field check still counts as not filled in.
std::optional<QVariantMap> PatientOfPartner(db::Connection& c, const QString& code)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    db::Query q(c, QStringLiteral("select BM, MC, DZ, SR, DH, SJ, SFZ, XB from BM_WLDW where BM=:bm"));
    q.bind(QStringLiteral("bm"), code).exec();
    if (!q.next())
        return std::nullopt;
    QVariantMap p{{QStringLiteral("BM"), text(q.value(0))},
                  {QStringLiteral("XM"), text(q.value(1))},
                  {QStringLiteral("DZ"), text(q.value(2))},
                  {QStringLiteral("SR"), text(q.value(3))},
                  {QStringLiteral("DH"), text(q.value(4)) + u' ' + text(q.value(5))},
                  {QStringLiteral("SFZH"), text(q.value(6))}};
    // Left out when the member has no sex recorded, so that the default set by
    // FillPatientFromMember stands.
    if (!text(q.value(7)).isEmpty())
        p.insert(QStringLiteral("XB"), text(q.value(7)));
    return p;
}

void FillPatientFromMember(GoodsDocument& d, const QString& memberCode)
{
    if (!d.isOpen())
        return;
    // Set before the lookup: a member's own sex overwrites the default below, and without a member
    // the default remains. Clearing NL keeps the previous patient's age from staying with the new
    // one.
    d.setHeaderValue(QStringLiteral("XB"), QStringLiteral("男"));
    d.setHeaderValue(QStringLiteral("NL"), QString());
    const std::optional<QVariantMap> patient = PatientOfPartner(d.context().connection, memberCode);
    if (!patient)
        return;
    for (auto it = patient->cbegin(); it != patient->cend(); ++it)
        d.setHeaderValue(it.key(), it.value());
}

QStringList StaffByPost(db::Connection& c, const QString& dept, const QString& post)
{
    // MatchText returns the condition together with its parameter name and value; the three belong
    // together, so the value bound below is the one it prepared, not post itself.
    const db::TextCondition gw = db::MatchText(c.dialect(), db::Name("GW"), QStringLiteral("post"), post);
    db::Query q(c, QStringLiteral("select MC from BM_YG where BMBM=:bm and ") + gw.sql + QStringLiteral(" order by BM"));
    q.bind(QStringLiteral("bm"), dept).bind(gw.param, gw.value).exec();
    QStringList names;
    while (q.next())
        names << text(q.value(0));
    return names;
}

// Takes over only the member's code and name. A blank or unknown code leaves the header as it was,
// unlike FillPatientFromMember, which resets sex and age first.
void FillOwnerFromMember(GoodsDocument& d, const QString& memberCode)
{
    if (!d.isOpen() || memberCode.trimmed().isEmpty())
        return;
    db::Query q(d.context().connection, QStringLiteral("select BM, MC from BM_WLDW where BM=:bm"));
    q.bind(QStringLiteral("bm"), memberCode).exec();
    if (!q.next())
        return;
    d.setHeaderValue(QStringLiteral("BM"), text(q.value(0)));
    d.setHeaderValue(QStringLiteral("XM"), text(q.value(1)));
}

// The list code selects one word list in BM_CF, and XH gives its order; an unknown code yields an
// empty list.
QStringList PrescriptionWords(db::Connection& c, const QString& list)
{
    db::Query q(c, QStringLiteral("select MC from BM_CF where BM=:bm order by XH"));
    q.bind(QStringLiteral("bm"), list).exec();
    QStringList words;
    while (q.next())
        words << text(q.value(0));
    return words;
}

// Returns the names to offer for a department and, if the prescription is editable, also writes
// the department name and any unambiguous staff. On a locked one it only reads, so the lists can
// still be shown.
std::optional<DepartmentLists> DepartmentChosen(TFormDM& dm, GoodsDocument& d, const QString& deptCode)
{
    DepartmentLists lists;
    if (!d.isOpen())
        return std::nullopt;
    const bool locked = d.locked();
    const QString code = deptCode.trimmed();
    db::Connection& c = d.context().connection;
    QVariantMap row;
    {
        db::Query q(c, QStringLiteral("select BM, MC, FL, LX from BM_BM where BM=:bm"));
        q.bind(QStringLiteral("bm"), code).exec();
        // row stays empty for an unknown code. The editable header then gets an empty department
        // name, and the stock department is resolved without a row.
        if (q.next())
            row = {{QStringLiteral("BM"), q.value(0)}, {QStringLiteral("MC"), q.value(1)},
                   {QStringLiteral("FL"), q.value(2)}, {QStringLiteral("LX"), q.value(3)}};
    }
    if (!locked) {
        if (code.isEmpty())
            return std::nullopt;
        d.setHeaderValue(QStringLiteral("BMMC"), text(row.value(QStringLiteral("MC"))));
    }
    lists.stockDept = code;
    ResolveStockDepartment(dm, lists.stockDept, row.isEmpty() ? nullptr : &row);
    // Fixed words come first, then the department's staff in code order. Duplicates are kept, so a
    // name found in both sources makes two entries and is not filled in automatically below.
    lists.doctors = PrescriptionWords(c, QStringLiteral("CF")) + StaffByPost(c, code, QStringLiteral("处方开据岗"));
    lists.dispensers = PrescriptionWords(c, QStringLiteral("TP")) + StaffByPost(c, code, QStringLiteral("处方调配岗"));
    // A read-only prescription keeps its names: the list only offers them.
    if (!locked && lists.doctors.size() == 1)
        d.setHeaderValue(QStringLiteral("CFYS"), lists.doctors.front());
    if (!locked && lists.dispensers.size() == 1)
        d.setHeaderValue(QStringLiteral("TPRY"), lists.dispensers.front());
    return lists;
}

// The text may be a code, a name or the JP column's text. Exactly one match is taken at once; none
// or several open the picker with the typed text. False means that the header was not touched.
bool DiseaseTyped(GoodsDocument& d, const QString& typed)
{
    const QString t = typed.trimmed();
    if (!d.isOpen() || t.isEmpty())
        return false;
    db::Connection& c = d.context().connection;
    const db::TextCondition mc = db::MatchText(c.dialect(), db::Name("MC"), QStringLiteral("mc"), t);
    const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), t);
    QString code;
    QString name;
    int found = 0;
    {
        db::Query q(c, QStringLiteral("select BM, MC from BM_JB where BM=:bm or ") + mc.sql + QStringLiteral(" or ") +
                           jp.sql + QStringLiteral(" order by BM"));
        q.bind(QStringLiteral("bm"), t).bind(mc.param, mc.value).bind(jp.param, jp.value).exec();
        // Two rows are enough to know that the text is ambiguous, so reading stops there. A typed
        // code that also matches another disease's name therefore leads to the picker too.
        while (found < 2 && q.next()) {
            ++found;
            code = text(q.value(0));
            name = text(q.value(1));
        }
    }
    if (found != 1 && !PickDisease(code, name, t))
        return false;
    setDisease(d, code, name);
    return true;
}

// Opens the picker without a search text; cancelling it leaves the disease in the header
// unchanged.
bool ChooseDisease(GoodsDocument& d)
{
    QString code;
    QString name;
    if (!d.isOpen() || !PickDisease(code, name, QString()))
        return false;
    setDisease(d, code, name);
    return true;
}

}  // namespace clinic
