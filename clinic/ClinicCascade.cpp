/*
 * Keeps a document header's department, section, doctor and handler in step with what the user
 * chooses, and finds and fills in the patient. A choice runs downwards: DepartmentChosen reloads
 * the sections and hands the first to SectionChosen, which reloads the doctors and hands the first
 * to DoctorChosen. The dependent list is read before a row is taken from it, so the order of calls
 * inside these methods matters. ReloadLists refreshes the same lists but leaves the header alone.
 * FindPatient turns typed text into a partner code, the input FillPatient needs.
 */
#include "ClinicCascade.h"

#include "GoodsDocument.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"

namespace clinic {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

// Both sides are trimmed, so padded codes still match. An empty code gives -1 at once and can't
// match a row whose BM is blank; with duplicates the first row wins.
int FindCode(const RowSet& rows, const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return -1;
    for (int r = 0; r < rows.count(); ++r)
        if (text(rows.value(r, QStringLiteral("BM"))) == c)
            return r;
    return -1;
}

ClinicCascade::ClinicCascade(TFormDM& dm, GoodsDocument& doc, CascadeOptions options)
    : departments(dm.MainConnection), sections(dm.MainConnection), doctors(dm.MainConnection),
      handlers(dm.MainConnection), dm_(dm), doc_(doc), options_(options)
{
}

void ClinicCascade::LoadDepartments() { LoadDepartmentLookup(dm_, departments, true, true, QString()); }

// Handlers hang on the department, not on the section, so they are reloaded here and stay as they
// are when only the section changes.
void ClinicCascade::reloadSections(const QString& dept)
{
    LoadClinicDeptLookup(sections, dept, QString());
    if (options_.handlers)
        LoadEmployeeLookup(dm_, handlers, dept, QStringLiteral("销售岗,结算岗"), QString());
}

void ClinicCascade::reloadDoctors(const QString& section) { LoadEmployeeLookup(dm_, doctors, section, QString(), QString()); }

void ClinicCascade::ReloadLists()
{
    if (!doc_.isOpen())
        return;
    reloadSections(text(doc_.headerValue(QStringLiteral("BMBM"))));
    reloadDoctors(text(doc_.headerValue(QStringLiteral("KSBM"))));
}

// Expects departments to be loaded already, since BMMC is looked up there.
void ClinicCascade::DepartmentChosen(const QString& code)
{
    if (!doc_.isOpen())
        return;
    const QString c = code.trimmed();
    reloadSections(c);
    if (c.isEmpty())
        return;
    // Compared before BMBM is overwritten below; afterwards the codes would always be equal and
    // the old department's handler would stay. Choosing the same department again keeps the
    // handler.
    if (options_.handlers && text(doc_.headerValue(QStringLiteral("BMBM"))) != c) {
        doc_.setHeaderValue(QStringLiteral("JBRBM"), QVariant());
        doc_.setHeaderValue(QStringLiteral("JBRMC"), QVariant());
    }
    doc_.setHeaderValue(QStringLiteral("BMBM"), c);
    const int d = FindCode(departments, c);
    // The department's name is read from column MZ, while sections, doctors and handlers take
    // theirs from MC. A code absent from the list is still stored, with a null name.
    doc_.setHeaderValue(QStringLiteral("BMMC"), d >= 0 ? departments.value(d, QStringLiteral("MZ")) : QVariant());
    SectionChosen(sections.count() > 0 ? text(sections.value(0, QStringLiteral("BM"))) : QString());
}

void ClinicCascade::SectionChosen(const QString& code)
{
    if (!doc_.isOpen())
        return;
    const QString c = code.trimmed();
    reloadDoctors(c);
    if (c.isEmpty())
        return;
    doc_.setHeaderValue(QStringLiteral("KSBM"), c);
    const int s = FindCode(sections, c);
    doc_.setHeaderValue(QStringLiteral("KSMC"), s >= 0 ? sections.value(s, QStringLiteral("MC")) : QVariant());
    doc_.setHeaderValue(QStringLiteral("KSLB"), s >= 0 ? sections.value(s, QStringLiteral("LB")) : QVariant());
    // The first doctor overwrites YSBM, YSMC and YSNO, so the clearing below is needed only for an
    // empty list.
    if (doctors.count() > 0) {
        DoctorChosen(text(doctors.value(0, QStringLiteral("BM"))));
        return;
    }
    // A section without doctors leaves none, and no name of the one before.
    for (const char* c : {"YSBM", "YSMC", "YSNO"})
        doc_.setHeaderValue(QString::fromLatin1(c), QVariant());
    if (options_.prescriber)
        for (const char* c : {"CFYS", "SFYS"})
            doc_.setHeaderValue(QString::fromLatin1(c), QVariant());
}

// An empty code writes nothing, so it can't be used to clear the doctor; SectionChosen does that
// itself.
void ClinicCascade::DoctorChosen(const QString& code)
{
    const QString c = code.trimmed();
    if (!doc_.isOpen() || c.isEmpty())
        return;
    doc_.setHeaderValue(QStringLiteral("YSBM"), c);
    const int r = FindCode(doctors, c);
    const QVariant name = r >= 0 ? doctors.value(r, QStringLiteral("MC")) : QVariant();
    doc_.setHeaderValue(QStringLiteral("YSMC"), name);
    doc_.setHeaderValue(QStringLiteral("YSNO"), r >= 0 ? doctors.value(r, QStringLiteral("GJBM")) : QVariant());
    if (options_.prescriber) {
        doc_.setHeaderValue(QStringLiteral("CFYS"), name);
        doc_.setHeaderValue(QStringLiteral("SFYS"), name);
    }
}

// Unlike the other choices this one also stops at an approved document, leaving its handler
// unchanged.
void ClinicCascade::HandlerChosen(const QString& code)
{
    const QString c = code.trimmed();
    if (!doc_.isOpen() || c.isEmpty() || doc_.approved())
        return;
    doc_.setHeaderValue(QStringLiteral("JBRBM"), c);
    const int r = FindCode(handlers, c);
    doc_.setHeaderValue(QStringLiteral("JBRMC"), r >= 0 ? handlers.value(r, QStringLiteral("MC")) : QVariant());
}

void FillPatient(GoodsDocument& doc, const QString& partnerCode)
{
    if (!doc.isOpen())
        return;
    db::Query q(doc.context().connection, QStringLiteral("select BM, MC, XB, DZ, DH, SJ from BM_WLDW where BM=:bm"));
    q.bind(QStringLiteral("bm"), partnerCode.trimmed()).exec();
    const bool found = q.next();
    // With no row found every column reads as empty, so the fields below are still written and the
    // previous patient's values don't linger.
    const auto v = [&](int i) { return found ? text(q.value(i)) : QString(); };
    doc.setHeaderValue(QStringLiteral("BM"), v(0));
    doc.setHeaderValue(QStringLiteral("XM"), v(1));
    doc.setHeaderValue(QStringLiteral("XB"), v(2).isEmpty() ? QStringLiteral("男") : v(2));
    doc.setHeaderValue(QStringLiteral("NL"), QStringLiteral("成人"));
    doc.setHeaderValue(QStringLiteral("DZ"), v(3));
    doc.setHeaderValue(QStringLiteral("DH"), v(4) + QLatin1Char(' ') + v(5));
}

// The result and found together tell three cases apart: false with found false means empty text or
// no match, false with found true means no code came out of the matches, and true means code is
// filled.
bool FindPatient(TFormDM& dm, QWidget* owner, const QString& typed, QString& code, bool& found)
{
    code.clear();
    found = false;
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return false;
    db::Connection& c = dm.MainConnection;
    const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), t);
    QString sql = QStringLiteral("select * from BM_WLDW where (BM=:bm or ") + jp.sql + QLatin1Char(')');
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), t}, {jp.param, jp.value}};
    // The filter is appended after the closing bracket, so its "and" limits both the BM and the JP
    // alternative.
    if (dm.Settings.LimitMembersToDepts) {
        const SqlFilter f = GetDepartmentFilterSql(dm, db::Name("LLBM"), QStringLiteral("and"));
        sql += f.sql;
        params += f.params;
    }
    sql += QStringLiteral(" order by BM");
    RowSet matches(c);
    matches.Open(sql, params);
    if (matches.count() == 0) {
        MsgBox(owner, QStringLiteral("无符合条件的客户！"), QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    found = true;
    int row = 0;
    // A true return from the picker means nothing was chosen. The count is tested again because
    // matches is handed to the picker, and row 0 must exist before it is read below.
    if (PickFromPartnerMatches(dm, matches, row) || matches.count() == 0)
        return false;
    code = text(matches.value(row < 0 ? 0 : row, QStringLiteral("BM")));
    return !code.isEmpty();
}

}  // namespace clinic
