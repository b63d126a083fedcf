// The approval sheets of first-time business (medicines, suppliers, purchasers): one approval row
// per master row (a medicine, a partner), opinion slots signed in order by password, required
// fields, an approval flag SHR, and a save that writes the master row, the approval row and its
// pictures together. GUI-free: the sheet windows show what it decides.
//
// What it promises: every value is bound; a save is one transaction over every row it writes, or
// nothing (the rows keep their entries); approval and unapproval are claims on the stored SHR
// (empty → set, set → empty), so of two sheets only one changes it and the other writes nothing.
#pragma once

#include "SignatureOrder.h"

#include "db/RowSet.h"
#include "db/SqlText.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TFormDM;

namespace gsp {

class ApprovalSheet;

struct OpinionSlot {
    db::Name opinion, signer, date;  // YJn, QZn, RQn
    QString title;                   // "采购员": in the sign messages
    QString post;                    // "采购岗": the sign dialog's post
    QString opinionLabel;            // "采购员意见": the approval's empty check
    QString signerLabel;             // "采购员": the approval's not-signed check
};

enum class FieldCheck { Empty, Expiry, Chosen };

struct RequiredField {
    bool master = true;  // a column of the master row, else of the approval row
    db::Name column;
    QString label;
    FieldCheck check = FieldCheck::Empty;
};

struct ApprovalSheetDescription {
    QString kind;          // rights and print kind: "SYPZSPB"
    db::Name master;       // "BM_YP"
    db::Name masterKey;    // "BM"
    // The master's columns the sheet shows and writes, its key among them (empty: all). A save
    // compares only these with the stored row: a posting that moves a partner's balances
    // meanwhile does not refuse it.
    QList<db::Name> masterColumns;
    db::Name approval;     // "GSP_FirstMedicine"
    db::Name approvalKey;  // "YPBM"
    QList<OpinionSlot> slots;
    QString defaultOpinion;
    QList<db::Name> defaultOpinionColumns;  // a new row's opinions (shown or not)
    QList<RequiredField> required;
    // A new approval row's further defaults (the master row is loaded).
    std::function<void(ApprovalSheet&)> newRowDefaults;
    // Side rows the sheet loads with the master row (YP_FB), and writes inside the save's
    // transaction before the master row.
    std::function<void(ApprovalSheet&)> loadSides;
    std::function<void(ApprovalSheet&)> writeSides;
    // The master's picture row (GSP_FirstEnterprisePic, keyed by ID = the code): opened on demand,
    // written by the save with the approval row, deleted with it. Empty: the sheet has none.
    db::Name pictures;
    db::Name picturesKey;
};

enum class SaveMode { Save = 0, Approve = 1, Unapprove = 2, BeforePrint = 3 };

class ApprovalSheet {
public:
    ApprovalSheet(TFormDM& dm, const ApprovalSheetDescription& d);
    ~ApprovalSheet();

    const ApprovalSheetDescription& description() const { return d_; }
    TFormDM& dm() const { return dm_; }

    // The master row of the code and its approval row (a new one with the defaults when none is
    // stored). False when no master row has the code (nothing is held then).
    bool Load(const QString& code);
    void Close();
    bool isOpen() const { return master_.count() > 0 && approval_.count() > 0; }
    QString code() const { return code_; }
    bool approved() const;
    // The approval row is not stored yet.
    bool isNew() const;
    bool HasPendingUpdates() const;
    RowSet& master() { return master_; }
    RowSet& approval() { return approval_; }
    // The picture row of the code, opened (and appended when none is stored) on first use; it is
    // closed with the sheet. Only when the description has a picture table.
    RowSet& OpenPictures();
    bool picturesOpen() const { return pictures_.count() > 0; }
    RowSet& pictures() { return pictures_; }
    // A side row set kept with the sheet (made on first use, by name).
    RowSet& side(const QString& name);

    QVariant masterValue(const db::Name& c) const;
    QVariant approvalValue(const db::Name& c) const;
    void setMasterValue(const db::Name& c, const QVariant& v);
    void setApprovalValue(const db::Name& c, const QVariant& v);

    // The required fields in order through the shared checks (WarnIfEmpty, WarnIfBadExpiry with
    // the expiry test): true when all pass; else the first failure has been told and column names
    // its column (for the focus).
    bool CheckRequiredFields(QWidget* owner, QString* column = nullptr) const;

    // The signing order of the slots as the operator meets them (slot from 0).
    std::vector<SignatureSlot> signatureSlots() const;
    SignDecision DecideSign(int slot, const QString& operatorName) const;
    // A slot's button and opinion open to the operator (unsigned or signed by them), never when approved.
    bool SlotOpen(int slot, const QString& operatorName) const;
    // The signer's name and the date into the slot; a name longer than the signer column holds is
    // refused before anything is written (the refusal names the column and its width; empty: signed).
    QString Sign(int slot, const QString& signerName, const QDate& date);
    void Withdraw(int slot);

    // What the approval needs beyond the required fields: every opinion and signature in order
    // (WarnIfEmpty, WarnIfNotSigned); as CheckRequiredFields, column naming the slot's opinion.
    bool CheckApproval(QWidget* owner, QString* column = nullptr) const;
    // Writes the sides, the master row and the approval row in one transaction; Approve and
    // Unapprove claim SHR in it. Empty on success; "单据已被其他用户修改或删除。" when the claim or
    // the stored rows were changed by another meanwhile (nothing written); throws db::DbError
    // (and its kinds) after the rollback. The checks are the caller's.
    QString Save(SaveMode mode, const QString& operatorName, const QDate& date);
    // Deletes the stored approval row and the picture row in one transaction (master and sides
    // untouched); throws db::DbError after the rollback.
    void DeleteApproval();

private:
    TFormDM& dm_;
    const ApprovalSheetDescription& d_;
    RowSet master_;
    RowSet approval_;
    RowSet pictures_;
    std::vector<std::pair<QString, std::unique_ptr<RowSet>>> sides_;
    QString code_;
};

// ---- The first-time medicine approval ----

const ApprovalSheetDescription& FirstMedicineApproval();

// ---- The partners' approvals: first-time supplier, purchaser qualification ----

const ApprovalSheetDescription& FirstEnterpriseApproval();
const ApprovalSheetDescription& CustomerApproval();

}  // namespace gsp
