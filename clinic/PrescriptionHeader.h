// The header fields of a prescription that follow from others: birth date, age and sex from the
// identity number, the age from a typed birth date, the patient from a member, the department's
// name, stock department, doctors and dispensers, the diagnosis from a typed code, and the word
// lists of BM_CF. The window calls these from its field handlers; none shows a widget of its own
// (the disease picker goes through its wrapper).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class GoodsDocument;
class TFormDM;
namespace db {
class Connection;
}

namespace clinic {

// Characters 7 to 14 (from 1) as year, month and day: the date when all are digits and form a
// valid date.
std::optional<QDate> BirthDateFromIdNumber(const QString& idNumber);
// Completed years on 'today'; none for a birth after it.
std::optional<int> AgeInYears(const QDate& birth, const QDate& today);
// The 17th character: an odd digit "男", an even one "女", anything else (or none) empty.
QString SexFromIdNumber(const QString& idNumber);

// An identity number typed (an empty text changes nothing): SFZH; SR ("yyyy-MM-dd") and NL (the
// completed years on the session's day) only when the number holds a valid date; XB its sex.
void IdNumberTyped(GoodsDocument& d, const QString& text);
// A birth date typed: SR; NL its completed years when the text is a "yyyy-MM-dd" date, else kept.
void BirthDateTyped(GoodsDocument& d, const QString& text);
// Age in whole years of 365.25 days from a birth date text ("yyyy-MM-dd" or "yyyy/MM/dd") to
// 'today'; none for a text that is no date.
std::optional<int> AgeInYearsOfDays(const QString& birthText, const QDate& today);
// The patient's header values from a partner (BM_WLDW) of the code: BM, XM, DZ, SR, DH (telephone,
// a blank, mobile), SFZH, and XB only when the partner has one. None when there is no such partner.
std::optional<QVariantMap> PatientOfPartner(db::Connection& c, const QString& code);
// XB "男" and NL empty; a member of the code (BM_WLDW) gives BM, XM, DZ, SR, DH (telephone, a
// blank, mobile), SFZH and, when the member has one, XB.
void FillPatientFromMember(GoodsDocument& d, const QString& memberCode);

// The owner of animals from a member: BM and XM of the member (BM_WLDW) of the code; nothing else
// is copied or reset.
void FillOwnerFromMember(GoodsDocument& d, const QString& memberCode);

// The names of the department's employees whose post GW holds the post, by code.
QStringList StaffByPost(db::Connection& c, const QString& dept, const QString& post);
// The words of a BM_CF list (LY, LX, BZ, DW, YF, PL, CF, TP) in their order.
QStringList PrescriptionWords(db::Connection& c, const QString& list);

// What a chosen department brings: the stock department and the lists of "处方医师" and "调配人员".
struct DepartmentLists {
    QString stockDept;
    QStringList doctors;
    QStringList dispensers;
};
// A department chosen for the prescription: BMMC (not on a locked one), the stock department of
// a clinic section, the doctors (list CF, then the department's employees whose post holds
// "处方开据岗", by code) and the dispensers (TP, "处方调配岗"). A list of
// exactly one name puts it into CFYS or TPRY, except on a locked prescription. No prescription,
// or an empty code on one that is not locked: nothing, and the window keeps what it had.
std::optional<DepartmentLists> DepartmentChosen(TFormDM& dm, GoodsDocument& d, const QString& deptCode);

// A disease code typed: the one disease whose BM is the text or whose MC or JP contains it sets
// JBBM and ZDJG; else the disease picker with the text. An empty text changes nothing. True when set.
bool DiseaseTyped(GoodsDocument& d, const QString& text);
// The disease picker without a filter; on OK JBBM and ZDJG. True when set.
bool ChooseDisease(GoodsDocument& d);

}  // namespace clinic
