// The replenishment request "销售补货单" (kind BHD over BHD_ZB and BHD_MX): a modal dialog made by
// CreateFor(owner, number, sales order) around a sales-frame window without customer, sale type
// or settlement. With an order it asks for that order's department; with an order and no number it
// starts a new request. CurrentID is the number it last loaded, which callers read after the run.
#pragma once

#include "SalesFrame.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace sales {

class TReplenishmentForm : public TSalesDocumentForm {
    Q_OBJECT
public:
    TReplenishmentForm(QWidget* owner, TFormDM& dm, const QString& salesOrderId);
    ~TReplenishmentForm() override;

    QCheckBox* CheckBox_KCSL;  // stock quantities from the head store
    QCheckBox* CheckBox_CGJL;  // purchase history of the current medicine
    QPushButton* btGenerate = nullptr;  // the generator (TFormXS_BHDGenerate)
    const QString SalesOrderId;
    QString SalesOrderDept;
    // A new request of the order is filled from it once (FillReplenishmentFromOrder).
    bool FilledFromOrder = false;

    // Opens the generator for the stock department and appends its proposal when it closes with OK;
    // only on an open request not approved.
    void btGenerateClick();

protected:
    bool stockFromHeadOffice() const override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void readOptions() override;
    void writeOptions() override;
    void refreshControls() override;
};

class TFormXS_BHD : public TGoodsDocumentDialog {
    Q_OBJECT
    Q_PROPERTY(QString CurrentID READ currentId)
public:
    static TFormXS_BHD* CreateFor(QWidget* owner, TFormDM& dm, const QString& id, const QString& salesOrderId);
    ~TFormXS_BHD() override;
    TReplenishmentForm& form() { return *form_; }
    QString currentId() const;

private:
    TFormXS_BHD(QWidget* owner, TReplenishmentForm* form);
    TReplenishmentForm* form_;
};

}  // namespace sales
