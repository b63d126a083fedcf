// The card issue dialog "发放会员卡": creates or edits a member (BM_WLDW) together with the
// member's cards (HY_CARD). A member without cards is offered one numbered like the member code;
// a card number belongs to one member only (a row whose member is gone is removed when its number
// is taken again). The cards and then the member are written in one transaction.
#pragma once

#include "db/RowSet.h"

#include <QDialog>
#include <QString>
#include <memory>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFormDM;

// JWBS after ticking (add) or unticking a history box with that caption.
QString WithHistory(const QString& jwbs, const QString& caption);
QString WithoutHistory(const QString& jwbs, const QString& caption);

class TFormHY_Card_Sale : public QDialog {
    Q_OBJECT
public:
    TFormHY_Card_Sale(QWidget* owner, TFormDM& dm, const QString& memberCode);
    ~TFormHY_Card_Sale() override;
    static TFormHY_Card_Sale* CreateForMember(QWidget* owner, TFormDM& dm, const QString& memberCode);

    // Shows the member of that code; a code nobody has starts a new member.
    void ShowMember(const QString& code);
    void LBChange();    // the category box chose a category
    void HYJBChange();  // the level box chose a level
    void AppendCard();  // a new card row with today's issue and the validity days
    // A number typed into a card row. False when refused (the row keeps its number).
    bool SetCardNumber(int row, const QString& number);
    // A new valid-until date of a card row: the days from its issue become the validity days.
    void SetValidUntil(int row, const QDate& date);
    void HistoryClick(int box);
    // True when the save FAILED (or was stopped by a check).
    bool Save(bool silent);
    void btReadClick();
    void btWriteClick();
    void btFillClick();
    void btPrintClick();
    void btFormatClick();

    bool isNewMember() const { return isNew_; }
    int validDays() const { return validDays_; }
    int currentCardRow() const;
    RowSet& Member() { return member_; }
    RowSet& Cards() { return cards_; }

    QLineEdit *Edit_BM, *Edit_MC, *Edit_DZ, *Edit_DH, *Edit_SJ, *Edit_SYZK, *Edit_SR, *Edit_DWZY, *Edit_JWBS, *Edit_BZ;
    QToolButton* btPickBM;
    QComboBox *Combo_HYJB, *Combo_SYJG, *Combo_LB, *Combo_XB;
    QCheckBox* Check_SJ_FLAG;
    QCheckBox* History[7];
    DataGrid* GridCards;
    QToolButton *btAddCard, *btDeleteCard, *btPriorCard, *btNextCard;
    QPushButton *btSave, *btRead, *btWrite, *btFill, *btPrint, *btFormat, *btExit;

    void reject() override;  // the close question
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void showFields();
    void setField(const QString& column, const QVariant& value);
    void enableMemberFields(bool on);
    void openCards(const QString& code);
    bool takeCardNumber(const QString& number);  // refused, or taken (an orphan row removed)
    void keepValidity(int row, const QDate& date);
    void loadFormat();
    bool mayLeave();
    QString memberText(const QString& column) const;

    TFormDM& dm_;
    RowSet member_, cards_;
    std::unique_ptr<RowSetModel> cardModel_;
    QString code_;
    bool isNew_ = false;
    bool canEdit_ = false;
    bool showing_ = false;
    QString defaultLevel_;
    int validDays_ = 365;
    QString category_;
    QString formatFile_;
    bool preview_ = false;
};

// Registers the dialog under its class name; arguments: an unused first one, the member code.
void RegisterCardSaleWindow();
