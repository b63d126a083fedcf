// The frame of the opening-balance windows: an unapproval reads the stored state again before it
// asks for the right, so a document unapproved elsewhere is shown as it is instead of refused.
#pragma once

#include "GoodsDocumentForm.h"

class TOpeningBalanceForm : public TGoodsDocumentForm {
public:
    using TGoodsDocumentForm::TGoodsDocumentForm;
    void btNotOKClick() override
    {
        if (!doc_->isOpen() || !doc_->approved())
            return;
        if (doc_->StateChanged(this)) {
            reload();
            return;
        }
        TGoodsDocumentForm::btNotOKClick();
    }
};
