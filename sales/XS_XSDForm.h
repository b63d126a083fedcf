// The sales delivery note window "销售出库单" (kind XSD over XSD_ZB, XSD_MX, the settlement lines
// XSD_JS, its insurance settlement row and trace codes) on the sales frame, and its review window
// for the approval centre (CreateForCheck: a read-only view that closes unasked).
#pragma once

#include "SalesFrame.h"
#include "SalesPromotions.h"

#include <memory>

class QAction;
class QCheckBox;
class QMenu;
class QToolButton;

namespace sales {

class AutomaticPrescription;

class TFormXS_XSD : public TSalesDocumentForm {
    Q_OBJECT
public:
    TFormXS_XSD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormXS_XSD() override;
    static TFormXS_XSD* CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id);

    QCheckBox* CheckBox_FL;  // 分类打印
    QCheckBox* CheckBox_DJ;  // the customer's last price
    // The operator may not sell below the lowest price (the line checks read it).
    bool LowPriceRefused = false;
    // Approval of a retail note makes its prescription.
    bool AutoPrescription = false;
    // The checkout payment over the settlement lines (the several-methods kind).
    void btAssignJEClick() override;

    // 参考[&K]: lines from an approved sales order (its open quantities; the note keeps the order
    // in ID_DHD, emptied when nothing was chosen) or from an approved note (the link emptied).
    QMenu* PopupMenu1;
    QAction* PopupMenu1_DHD;  // 销售订货单(&D)
    QAction* PopupMenu1_XSD;  // 销售出库单(&C)
    void PopupMenu1_DHDClick(QAction* sender);
    // 补货[&H]: this workstation's last replenishment request ([XSD] ID_BHD), modally; the number it
    // ends on is kept for the next time.
    void tbBHClick();
    // 拆零[&C] (SalesFrameImport.cpp): the split window for the note's stock department and the
    // current line's medicine; an approved split becomes a line of the unit medicine with the
    // split's batch, the focus on the line's fourteenth column.
    QAction* tbCL = nullptr;
    void tbCLClick();
    // 处方[&I] (XS_XSDPrescription.cpp): an approved note shows its prescription; an open one is
    // filled from a prescription of the customer (the picker closed without one changes nothing).
    QToolButton* tbCF;
    void tbCFClick();

    // The rules are taken afresh at every approval (the session day, the settings).
    void btOKClick() override;
    void btNotOKClick() override;

    // The department's promotions (XS_XSDPromotions.cpp): its schemes in force, loaded with the
    // department, and the points multiple of a store-wide discount day (1: none; the whole-store
    // discount itself goes to the customer's price level).
    std::unique_ptr<RowSet> SQL_BM_ZPCX;
    double PointsMultiple = 1;
    // The line's gift promotion, the spend tiers into TJE, the line's bundle components; each
    // returns where the line stands afterwards and shows the lines it added or removed.
    int ApplyGiftPromotion(int row);
    void ApplyAmountPromotion();
    int AddBundle(int row);

protected:
    bool lastPriceChosen() const override;
    bool printsByClass() const override;
    void readOptions() override;
    void writeOptions() override;
    // The settlement fields.
    void settlementMethodChosen(bool chosen) override;
    void documentDiscountChanged() override;
    void amountEntered(const QString& column, const QString& typed) override;
    void totalChanged() override;
    void departmentFollowed(bool chosen) override;
    void removeGiftLines(const QVariantMap& removedLine) override;
    void CalcTotal(int editedLine = -1) override;
    void approvalChanged(bool approved) override;

private:
    TFormXS_XSD(QWidget* owner, TFormDM& dm, const QString& reviewId);
    void build();
    // The buyer's registration for an ephedrine-class prescription medicine: the buyer's name,
    // number and phone into the header; false when it was cancelled or the window is missing (told).
    bool registerPrescriptionBuyer(const QString& notice);
    // The posting with the window's state, the card check before it and what follows it.
    void useDeliveryRules();
    void usePromotions();
    PromotionContext promotionContext();
    // The grid after the promotions wrote: rebuilt when lines came or went, the line of the serial
    // current again.
    void showPromotedLines(int linesBefore, quint64 currentSerial);
    // Holds the default prescription once read, for the window's life.
    std::shared_ptr<AutomaticPrescription> prescriptions_;
};

}  // namespace sales
