// The clinic registration (kind GHD "挂号单"): a header in GHD_ZB and the fee's settlement in
// GHD_JS, no lines, posting nothing but its own approval. A registration keeps one settlement row
// (XH 1) with the chosen method's accounts and the fee as its amount; the prescription written for
// it sets its prescribed flag KF. The rules here know no widget.
#pragma once

#include "ClinicCascade.h"
#include "DocumentKinds.h"

#include <memory>

class QWidget;
class TFormDM;

namespace clinic {

// The declaration of the kind "GHD": header and settlement tables, its own counter, unapproval
// refused once a voucher is made of it.
const DocumentKindDecl& RegistrationKind();

class Registration {
public:
    using LoadResult = GoodsDocument::LoadResult;

    Registration(TFormDM& dm, QWidget* owner);
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    GoodsDocument& document() { return *doc_; }
    ClinicCascade& cascade() { return *cascade_; }
    // The settlement methods offered: enabled, kind 0 (cash) or 1 (deposit), by code.
    RowSet& methods() { return methods_; }
    RowSet& settlement() { return doc_->side(0); }

    // Loads the number (See; Add for a new one; SEE_ALL_DJ for another maker's). A new one: ZDR,
    // the operator's department and the first section and doctor, the operator as handler, the
    // default method with its settlement row, SH/KF "F", RQ the server's time. A stored one keeps
    // every stored value; the lists follow its codes.
    LoadResult Load(const QString& id);
    // The next number of the operator's counter, loaded as a new registration (drawn at its save).
    LoadResult New();
    bool isOpen() const { return doc_->isOpen(); }
    bool approved() const { return doc_->approved(); }

    // The settlement method chosen: JSFSMC and the one settlement row (XH 1) with the method's
    // accounts and JSJE the fee. Not on an approved registration, nor for an unknown method.
    void MethodChosen(const QString& code);
    // The fee changed: JE, and JSJE of the settlement row.
    void FeeChanged(const QVariant& fee);

    // The save's checks in their order (name on BM, sex, telephone, department, section, handler,
    // the method only for a fee above 0), then header and settlement in one transaction.
    DocResult Save(bool silent, QWidget* owner);
    // The state changes; the caller has checked the right.
    DocResult Approve(QWidget* owner);
    DocResult Unapprove(QWidget* owner);

private:
    TFormDM& dm_;
    std::unique_ptr<GoodsDocument> doc_;
    std::unique_ptr<ClinicCascade> cascade_;
    RowSet methods_;
};

}  // namespace clinic
