// The checkout's insurance settlement dialog ("医保结算"): the cashier reads the insured person,
// chooses the insurance row, the medical type and (for chronic types) the disease, pre-settles,
// and confirms with F4, which is enabled only by a successful pre-settlement of the person shown.
// Made once per run and shown again for each sale: a showing starts empty but keeps the medical
// type, the certificate kind, the account flag and the insured area. The person read runs in the
// background unless [YB] TradeType holds "旧"; what it puts into the dialog is applied on the GUI
// thread, and F1 is ignored while it runs. Every platform call goes through the service.
#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QString>
#include <memory>

class DataGrid;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RowSet;
class TFormDM;
class TYB_NationService;

class TFormYB_NationSettlement : public QDialog {
    Q_OBJECT
public:
    // The dialog works for the service, which it does not own.
    TFormYB_NationSettlement(QWidget* owner, TFormDM& dm, TYB_NationService& service);
    ~TFormYB_NationSettlement() override;

    // Set by the facade ("PreSettlement") before each showing.
    QString Action;

    // Empties the person, the amounts and the lists and disables every action but F1 and F2.
    void ClearAll();
    void BtnGetPersionInfoClick();
    // The certificate kind of the radio buttons: 0 e-voucher, 1 ID card, 2 card, 3 face, else 9.
    int CardKind() const;
    // True while a background read runs.
    bool Reading() const { return reading_; }
    void cds_insuinfoAfterScroll();
    void DBLookupComboboxEh_med_typeKeyValueChanged();
    // The person's filed chronic diseases (5301) for a chronic medical type, the latest start date
    // per disease; afterRead empties the list first whatever the type.
    void LoadDiseases(bool afterRead);
    void BtnPreSettlementClick();
    bool PreSettle();
    void BtnTreatmentCheckClick();
    void BtnApproveClick();
    void BtnLimitClick();
    void BtnChangePassClick();
    void BtnActionClick();
    // The data module's close: the transport released, the lists closed, the medical type kept
    // in [YB] MedicalType.
    void SaveAndClose();

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;
    QLineEdit* edt_mdtrt_cert_no;
    QLabel* Label_XZQH;
    QComboBox* DBLookupComboboxEh_XZQH;
    QPushButton* BtnGetPersionInfo;
    QLineEdit* edt_psn_no;
    QComboBox* DBLookupComboboxEh_psn_cert_type;
    QLineEdit* edt_certno;
    QLineEdit* edt_psn_name;
    QLineEdit* edt_gend;
    QLineEdit* edt_naty;
    QLineEdit* edt_brdy;
    QLineEdit* edt_age;
    DataGrid* DBGridEh1;
    QLineEdit* edt_psn_type;
    QLineEdit* edt_psn_unit;
    QComboBox* DBLookupComboboxEh_med_type;
    QComboBox* DBLookupComboboxEh_disease;
    QRadioButton* rb_acct_used_flag0;
    QRadioButton* rb_acct_used_flag1;
    QRadioButton* rb_acct_used_flag2;
    DataGrid* DBGridEh2;
    QLineEdit* edt_medfee_sumamt;
    QLineEdit* edt_fulamt_ownpay_amt;
    QLineEdit* edt_overlmt_selfpay;
    QLineEdit* edt_preselfpay_amt;
    QLineEdit* edt_inscp_scp_amt;
    QLineEdit* edt_act_pay_dedc;
    QLineEdit* edt_fund_pay_sumamt;
    QLineEdit* edt_hifp_pay;
    QLineEdit* edt_pool_prop_selfpay;
    QLineEdit* edt_cvlserv_pay;
    QLineEdit* edt_hifes_pay;
    QLineEdit* edt_hifmi_pay;
    QLineEdit* edt_hifob_pay;
    QLineEdit* edt_maf_pay;
    QLineEdit* edt_oth_pay;
    QLineEdit* edt_psn_part_amt;
    QLineEdit* edt_acct_pay;
    QLineEdit* edt_psn_cash_pay;
    QLineEdit* edt_acct_mulaid_pay;
    QLineEdit* edt_balc;
    QLineEdit* edt_wlt_pay;
    QPushButton* BtnPreSettlement;
    QPushButton* BtnSettlement;
    QPushButton* BtnTreatmentCheck;
    QPushButton* BtnApprove;
    QPushButton* BtnLimit;
    QPushButton* BtnChangePass;
    QPushButton* BtnAction;
    std::unique_ptr<RowSet> cds_insuinfo;
    std::unique_ptr<RowSet> cds_setldetail;
    std::unique_ptr<RowSet> cds_disease;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct AmountEdit {
        QLineEdit* TFormYB_NationSettlement::*edit;
        const char* name;
        const char* caption;
        const char* key;  // the setlinfo key; empty: filled otherwise
    };
    static const AmountEdit kAmounts[];

    void InitInsuInfoFields();
    void InitSetlDetailFields();
    void InitDiseaseFields();
    // The service's answer on the GUI thread: the person shown, or false (nothing changed) when
    // a required key is missing, which is told.
    bool ShowPerson(int kind, const QJsonObject& output);
    // After the read: the diseases and the actions of a read person, or the empty dialog.
    void FinishRead(bool read, int kind, const QJsonObject& output);
    void clearAmounts();
    void fillDiseaseBox();
    void setActions(bool personRead);
    QString medType() const;
    bool handleKey(QKeyEvent* event);
    static void setKey(QComboBox* box, const QString& key);

    TFormDM& dm_;
    TYB_NationService& service_;
    bool reading_ = false;
    bool quietMedType_ = false;
};
