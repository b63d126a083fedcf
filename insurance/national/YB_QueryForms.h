// The ten platform query windows of the insurance menu's 医保服务查询 (5101 … 5302), each on the
// shared frame: its inputs, their required checks in order, its service query. Three of them
// cancel at the platform what the current row describes: a department (3403), an outpatient
// registration (2202) and a settlement (2103, or 2208 with the visit's 2202).
#pragma once

#include "YB_QueryFrame.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
struct SettlementOutcome;

class TFormYB_Ksxxcx : public TFormYB_PlatformQuery {
    Q_OBJECT
public:
    TFormYB_Ksxxcx(QWidget* owner, TFormDM& dm);
    void BtnCancelClick();
    QPushButton* BtnCancel;

protected:
    bool Query(TYB_NationService& service, QJsonValue& answer) override;
};

class TFormYB_Yzryxxcx : public TFormYB_PlatformQuery {
    Q_OBJECT
public:
    TFormYB_Yzryxxcx(QWidget* owner, TFormDM& dm);
    QComboBox* cbx_psn_type;
    QLineEdit *edt_certno, *edt_prac_psn_name, *edt_prac_psn_code;

protected:
    bool Query(TYB_NationService& service, QJsonValue& answer) override;
};

class TFormYB_Jzxxcx : public TFormYB_PlatformQuery {
    Q_OBJECT
public:
    TFormYB_Jzxxcx(QWidget* owner, TFormDM& dm);
    void BtnFallbackClick();
    QComboBox* DBLookupComboboxEh_YLLB;
    QLineEdit *edt_psn_no, *edt_mdtrt_id;
    QPushButton* BtnFallback;

protected:
    bool CheckInputs() override;
    bool Query(TYB_NationService& service, QJsonValue& answer) override;
};

class TFormYB_Zdxxcx : public TFormYB_PlatformQuery {
    Q_OBJECT
public:
    TFormYB_Zdxxcx(QWidget* owner, TFormDM& dm);
    QLineEdit *edt_psn_no, *edt_mdtrt_id;

protected:
    bool CheckInputs() override;
    bool Query(TYB_NationService& service, QJsonValue& answer) override;
};

class TFormYB_Jsxxcx : public TFormYB_PlatformQuery {
    Q_OBJECT
public:
    TFormYB_Jsxxcx(QWidget* owner, TFormDM& dm);
    // The settlement cancel moves money at the platform: no transaction is open, and the system
    // log names person, visit and settlement before the call and the outcome after it.
    void BtnFallbackClick();
    QLineEdit *edt_psn_no, *edt_mdtrt_id;
    QPushButton* BtnFallback;
    // Tests: the cancellation instead of the running facade's.
    using Canceller = std::function<bool(QWidget* owner, const QString& medType, const QString& psnNo,
                                         const QString& mdtrtId, const QString& setlId, const QString& regionCode,
                                         const QString& areaCode, SettlementOutcome& out)>;
    void setCanceller(Canceller canceller) { canceller_ = std::move(canceller); }

protected:
    bool CheckInputs() override;
    bool Query(TYB_NationService& service, QJsonValue& answer) override;

private:
    Canceller canceller_;
};

class TFormYB_Fymxcx : public TFormYB_PlatformQuery {
    Q_OBJECT
public:
    TFormYB_Fymxcx(QWidget* owner, TFormDM& dm);
    QLineEdit *edt_psn_no, *edt_mdtrt_id, *edt_setl_id;

protected:
    bool CheckInputs() override;
    bool Query(TYB_NationService& service, QJsonValue& answer) override;
};

class TFormYB_Yyxxcx : public TFormYB_PlatformQuery {
    Q_OBJECT
public:
    TFormYB_Yyxxcx(QWidget* owner, TFormDM& dm);
    QLineEdit* edt_psn_no;

protected:
    bool CheckInputs() override;
    bool Query(TYB_NationService& service, QJsonValue& answer) override;
};

class TFormYB_Ljxxcx : public TFormYB_PlatformQuery {
    Q_OBJECT
public:
    TFormYB_Ljxxcx(QWidget* owner, TFormDM& dm);
    QLineEdit *edt_psn_no, *edt_cum_ym;

protected:
    bool CheckInputs() override;
    bool Query(TYB_NationService& service, QJsonValue& answer) override;
};

class TFormYB_Mtbbacx : public TFormYB_PlatformQuery {
    Q_OBJECT
public:
    TFormYB_Mtbbacx(QWidget* owner, TFormDM& dm);
    QLineEdit* edt_psn_no;

protected:
    bool CheckInputs() override;
    bool Query(TYB_NationService& service, QJsonValue& answer) override;
};

class TFormYB_Ryddxxcx : public TFormYB_PlatformQuery {
    Q_OBJECT
public:
    TFormYB_Ryddxxcx(QWidget* owner, TFormDM& dm);
    QLineEdit* edt_psn_no;
    QComboBox* DBLookupComboboxEh_YWSQLX;

protected:
    bool CheckInputs() override;
    bool Query(TYB_NationService& service, QJsonValue& answer) override;
};

// Registers the ten windows under the menu's procedure names (TYB_Nation.ShowKsxxcx …).
void RegisterPlatformQueryWindows();
