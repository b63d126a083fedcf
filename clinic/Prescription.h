// The prescription document (kind CFD): a header in CFD_ZB and its lines in CFD_MX on the goods
// document, without a posting. It is read-only while under review (SFZT "2", "3", "4"), and a save
// holds the review state as loaded, so a prescription submitted or reviewed meanwhile elsewhere is
// not overwritten. The window shows a Prescription; the rules here know no widget.
#pragma once

#include "DocumentKinds.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class TFormDM;

namespace clinic {

// The declaration of the kind "CFD" "处方单".
const DocumentKindDecl& PrescriptionKind();

// Why a prescription is saved; each asks for more header fields than the one before it, except
// printing, which needs only name and sex.
enum class PrescriptionSave { Button = 0, Review = 1, Print = 2, Platform = 3 };

// The ordinary edition writes prescriptions for patients; the veterinary one for animals: the
// owner and the animals in the header, one free-text usage per line, no total-quantity rule.
enum class PrescriptionEdition { Ordinary, Veterinary };

// The grid's line columns of an edition, in their order.
const QList<DocColumn>& PrescriptionLineColumns(PrescriptionEdition edition);

// The review states that make a prescription read-only.
bool LockedState(const QString& sfzt);

// The Default.ini key of the default prescription.
inline constexpr const char* kDefaultSection = "CFD";
inline constexpr const char* kDefaultKey = "DefaultID";

class Prescription {
public:
    using LoadResult = GoodsDocument::LoadResult;

    // The member fills the patient (the owner) of every new prescription this one loads.
    Prescription(TFormDM& dm, QWidget* owner, QString memberCode = {},
                 PrescriptionEdition edition = PrescriptionEdition::Ordinary);
    Prescription(const Prescription&) = delete;
    Prescription& operator=(const Prescription&) = delete;

    GoodsDocument& document() { return *doc_; }
    TFormDM& dm() { return dm_; }
    PrescriptionEdition edition() const { return edition_; }
    bool veterinary() const { return edition_ == PrescriptionEdition::Veterinary; }
    QString memberCode() const { return memberCode_; }

    // Loads the number (rights See, Add for a new one, SEE_ALL_DJ for another maker's). A new one:
    // ZDR, the operator's BMBM, SFZT "1", YJ/SH/YY "F", RQ the server's time, the member's patient,
    // source, type, doctor and dispenser of the default prescription when its row exists, one line.
    LoadResult Load(const QString& id);
    // Draws the next number of the operator's counter and loads it.
    LoadResult New();
    bool isOpen() const { return doc_->isOpen(); }
    bool locked() const { return doc_->locked(); }

    // The patient from a member (FillPatientFromMember); in the veterinary edition the owner alone
    // (FillOwnerFromMember).
    void FillFromMember(const QString& memberCode);

    // Saves: the required fields of the kind in order (the veterinary edition: name, species,
    // source, type, doctor and dispenser for every kind; its line check names "数量") ("请先填写[…]！", the field in focusField),
    // empty lines dropped, a line with ZL 0 stops it (focusRow), NB renumbered, header and lines in
    // one transaction with the number's counter. "保存成功！" only for the button; a failure is
    // rolled back ("保存失败！" with the reason) and the edits stay. A locked one: the button saves
    // nothing; the other kinds check and write as usual (the review saves before it acts).
    DocResult Save(PrescriptionSave kind, QWidget* owner);

    // The re-visit: a new, unsaved prescription takes JBBM, ZDJG and BZ of the member's latest
    // approved other prescription ("请先选择[会员]！" without member, focus XM;
    // "未找到该会员历史处方记录！" without one); a saved one gives way to a new number, which takes
    // the patient, source, type, doctor, dispenser and diagnosis of the shown one. Either way the
    // lines become the source's (in NB order, the recalculation off); nothing is saved. ok when
    // copied; focusRow 0 then.
    DocResult Revisit(QWidget* owner);

    // The default prescription: this one's number, or none.
    void MakeDefault();
    void ClearDefault();

private:
    void newDefaults(GoodsDocument& d);
    void copyLines(const QString& sourceId);

    TFormDM& dm_;
    QString memberCode_;
    const PrescriptionEdition edition_;
    PrescriptionSave saving_ = PrescriptionSave::Button;
    std::unique_ptr<GoodsDocument> doc_;
};

}  // namespace clinic
