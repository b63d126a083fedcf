// The sales order window "销售订货单" (kind XDD over XDD_ZB, XDD_MX and the advance receipt's
// settlement lines XDD_JS) on the sales frame, and its review window for the approval centre
// (CreateForCheck: read-only, saved silently when it closes).
#pragma once

#include "SalesFrame.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;

namespace sales {

class TFormXS_DHD : public TSalesDocumentForm {
    Q_OBJECT
public:
    TFormXS_DHD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormXS_DHD() override;
    static TFormXS_DHD* CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id);

    QCheckBox* CheckBox_XSJL;  // the customer's sales history of the current medicine
    // 生成补货单(&B), enabled while the order is approved: the request made for this order, or a
    // new one filled with what the department's stock does not cover; modally.
    QPushButton* btGenerate = nullptr;
    void btGenerateClick();
    // 参考[&K]: lines from an approved purchase order (priced for the order's customer) or copied
    // from an approved sales order as they stand.
    QMenu* PopupMenu1;
    QAction* PopupMenu1_DHD;  // 采购订货单(&C)
    QAction* PopupMenu1_XDD;  // 销售订货单(&D)
    void PopupMenu1_DHDClick();
    void PopupMenu1_XDDClick();

protected:
    void readOptions() override;
    void writeOptions() override;
    // The settlement fields: the single prepayment line.
    void settlementMethodChosen(bool chosen) override;
    void documentDiscountChanged() override;
    void amountEntered(const QString& column, const QString& typed) override;
    void refreshControls() override;

private:
    TFormXS_DHD(QWidget* owner, TFormDM& dm, const QString& reviewId);
    void build();
    // The reference item's start: nothing for an approved order, the department asked for, then
    // the picker; the chosen number or empty.
    QString pickedSource(RefSource source, const QString& partner);
};

}  // namespace sales
