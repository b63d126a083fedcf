// The 哈工大 vendor's module, which is also its card window "医保读卡": made hidden once after
// login and shown only while a card is read. Every transaction goes through JbHis's one function
// (HgdTransport.h): card "2001", registered diseases "2203", password change "0001"/"0051",
// pre-decomposition "2051" at checkout, refund verification "2201" and refund "2052" at a till
// return, three-item catalogue "0505"/"0503" from the medicine window.
//
// The certificate password lives only as long as the customer it was typed for: each reading
// starts with empty password edits, the kept Password serves the current sale's or return's
// "2051"/"2052" and is replaced at the next reading; it is never logged.
#pragma once

#include "HgdTransport.h"

#include "session/InsuranceModules.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TFormDM;

class TFormYB_Hgd : public QDialog, public InsuranceModule {
    Q_OBJECT
public:
    explicit TFormYB_Hgd(TFormDM& dm);
    ~TFormYB_Hgd() override;

    // Tests put a stand-in in the library's place; empty restores the library.
    static void SetLibraryFactory(hgd::LibraryFactory factory);

    // The window shown modally; true when a card was read and confirmed.
    bool ReadCard(QWidget* owner, QString& memberCard, QString& cardNumber, int mode) override;

    // "2051": the pre-decomposition. The answer's 医保流水号 is the visit number and, as the only
    // serial it has, the settlement number the return finds its sale by and refunds with.
    bool OffersCheckout() const override { return true; }
    bool SettlesAtCheckout() const override { return true; }
    bool SettleAtCheckout(QWidget* owner, const RowSet& header, const RowSet& lines, const RowSet* traceCodes,
                          InsuredPerson& person, CheckoutSettlement& result) override;
    // The abandoned sale refunded by its settlement number ("2052").
    bool CancelCheckout(QWidget* owner, const QVariantMap& record) override;
    // "2201" for the receipt number, its input shown first.
    bool CheckRefund(QWidget* owner, const QString& receiptNo) override;
    // "2052" for the return's settlement number; an empty one is refused.
    bool Refund(QWidget* owner, const QVariantMap& returnRecord, const QString& saleId, SettlementOutcome& out) override;

    // Every enabled medicine matched in YB_YPXX into the three-item catalogue, then "三项目录新增完毕!".
    bool OffersDrugCatalogue() const override { return true; }
    void DrugCatalogue(QWidget* owner, RowSet& medicines) override;
    bool OffersCatalogueItem() const override { return true; }
    void AddCatalogueItem(QWidget* owner, const QString& when, RowSet& medicines, int row) override;

    // The transport: empty on success, the answer then in answer(); otherwise the reason.
    QString CallInterface(const QString& transCode, const QString& input);
    const std::optional<hgd::Answer>& answer() const { return answer_; }

    // The "2051" input from the window's category and disease and the sale; empty after telling
    // the owner that a chronic or special visit lacks its disease.
    QString BuildPreSettleInput(QWidget* owner, const RowSet& header, const RowSet& lines, const InsuredPerson& person);
    // The code in front of the first "-" of the chosen category.
    QString GetMedicalCategory() const;

    const QString& password() const { return Password; }
    const QString& citizenId() const { return CitizenId; }

    QRadioButton* certificateKind(int index) const { return kinds_.value(index); }
    int certificateKindIndex() const;

    QLineEdit* EdtPassword;
    QComboBox* CmbYLLB;
    QComboBox* CmbJBMC;
    QPushButton* BtnReadCard;
    QPushButton* BtnConfirm;
    QPushButton* BtnCancel;
    QPlainTextEdit* Memo1;
    QGroupBox* RadioGroup1;
    QGroupBox* GroupBox1;
    QLineEdit* LabeledEdit_OLD;
    QLineEdit* LabeledEdit_NEW;
    QLineEdit* LabeledEdit_V;
    QPushButton* BtnChangePassword;

    void BtnReadCardClick();
    void CmbYLLBChange();
    void BtnChangePasswordClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool FormKeyDown(QKeyEvent* event);
    // Lists, memo and buttons back to their start; the edits stay.
    void ResetWindow();
    // Also the password edits: a new customer's reading.
    void ResetForNewReading();
    bool LoadInterface();
    // The message for a new or repeated password that is not six digits; empty when it is.
    QString CheckPasswordText(const QString& text) const;
    void WriteReadType(int value);
    // "2052" for a settlement number, told when refused.
    bool RefundBySettlement(QWidget* owner, const QString& settlementNumber);
    void addCatalogueEntry(QWidget* owner, const QString& when, const QString& code);

    TFormDM& dm_;
    std::unique_ptr<hgd::Library> library_;
    std::optional<hgd::Answer> answer_;
    QList<QRadioButton*> kinds_;
    QString Password;
    QString MedicalCategory;
    QString CitizenId;
};
