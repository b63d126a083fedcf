// The member-card window "会员卡号输入": a card read with the workstation's reader when the window
// shows, or typed (or swiped on a keyboard reader) into the card box, is checked against HY_CARD
// (MemberCards::CheckCard) and identifies its member (BM_WLDW). Only a card that passed hands a
// member code and card number back. From here the member's card is topped up, points redeemed, a
// card issued (windows of the registry, each with the member code), and the card's password
// changed or cleared (kept as a hash).
#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormDM;

class TFormInputCard : public QDialog {
    Q_OBJECT
public:
    TFormInputCard(QWidget* owner, TFormDM& dm);

    // The results: empty until a card passed and its member was loaded.
    QString MemberCode() const { return memberCode_; }
    QString CardNo() const { return cardNo_; }

    void btReadClick();
    // Leaving the card box: the card test, when the box changed since the last one and is not empty.
    void Edit_CardExit();
    void btFillClick();
    void btExchangeClick();
    void btSendClick();
    void btChangePassClick();
    void btClearPassClick();

    QLineEdit* Edit_Card;
    QLineEdit *Edit_Code, *Edit_Name;
    QLineEdit *Edit_CZ, *Edit_XF, *Edit_YE, *Edit_LJJF, *Edit_DXJF, *Edit_SYJF;
    QGroupBox* GroupBox_Pass;
    QLineEdit *LabeledEdit_Old, *LabeledEdit_New, *LabeledEdit_Veryfy;
    QPushButton *btOK, *btExit, *btRead, *btFill, *btExchange, *btSend, *btChangePass, *btClearPass;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void keepCardNumber();
    void cardEdited();
    bool loadMember();
    void openForMember(const QString& className, const QString& caption, const QString& right, bool reload);

    TFormDM& dm_;
    bool shown_ = false;
    bool changed_ = false;  // the card box changed since the last card test
    bool setting_ = false;  // the window itself puts a text into the card box
    QString password_;      // MM of the last card that passed, as stored
    QString passedCard_;    // that card's number
    QString memberCode_, cardNo_;
};

// Registers TFormInputCard with the picker registry (the member-card input of every window).
void RegisterInputCardPicker();
