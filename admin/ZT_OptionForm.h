// The account set's and this workstation's options in one window: the set's GG_XTBL row, its
// decimal places (GG_TB_XS) and account roles (GG_KM), and the option keys of Default.ini. The
// settings loader reads them at the next login. A save checks every entry before it writes
// anything; the three tables are written in one transaction, and Default.ini only after it
// committed, so a failed save leaves the set and the file as they were.
#pragma once

#include "session/SystemSettings.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class DataGrid;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class RowSet;
class RowSetModel;
class TFormDM;

// One Default.ini key of the window, with the type it is written as and the value a missing key reads as.
struct OptionKey {
    QString section;
    QString key;
    IniSetting::Kind kind;
    QVariant defaultValue;  // the settings loader's default where the loader reads the key
    bool secret = false;    // written sealed, shown masked
};
// Every key of the sections Public, POS, GSP, YB and SMS that the window writes, in order.
const QList<OptionKey>& OptionIniKeys();

namespace Options {
// The entry for a decimal place (GG_TB_XS.XSW): empty is null, a whole number -1 to 4 is kept;
// otherwise the message and no value.
struct Decimals {
    bool ok = false;
    QVariant value;
    QString message;
};
Decimals CheckDecimals(const QString& text);
}  // namespace Options

class TFormZT_Option : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Option(QWidget* parent = nullptr);
    ~TFormZT_Option() override;

    // Opens the cash drawer with the window's drawer values (QXFS, QXSTR, QXBTL), saved or not.
    // The till's drawer routine is installed here; while none is, the button is disabled.
    static std::function<void(QWidget* owner, const QMap<QString, QString>& posKeys)> TestCashDrawer;

    void btSaveClick();
    void btGHSClick();
    void btKHClick();
    void BitBtn1Click();                       // 测试钱箱
    void BtnGetUserDetailClick();              // 查询机构详情
    void DBGridEh2Columns1EditButtonClick();   // the account of the current role

    // The control of a Default.ini key (a QLineEdit, QComboBox, QCheckBox or QSpinBox).
    QWidget* iniControl(const QString& section, const QString& key) const;
    // The control of a GG_XTBL column.
    QWidget* xtblControl(const QString& column) const;

    QTabWidget* PageControl1;
    QWidget* TabKM;
    QWidget* TabGSP;
    DataGrid* DBGridEh1;  // GG_TB_XS
    DataGrid* DBGridEh2;  // GG_KM
    QLabel* LabelGHS;
    QLabel* LabelKH;
    QLabel* LabelJSFS;
    QPlainTextEdit* MemoAdv;
    QComboBox* ComboBox_FontName;
    QSpinBox* DBEdit_FontSize;
    QComboBox* ColorBox_FontColor;
    QPushButton* btSave;
    QPushButton* btExit;
    QPushButton* btGHS;
    QPushButton* btKH;
    QPushButton* BitBtn1;
    QPushButton* BtnGetUserDetail;

    RowSet& xtbl() { return *xtbl_; }
    RowSet& decimals() { return *xs_; }
    RowSet& roles() { return *km_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Bound;
    void buildIniControl(const OptionKey& k, QWidget* tab, QFormLayout* form);
    void showIni();
    void bindXtbl();
    void partnerTyped(bool supplier);
    void setPartner(bool supplier, const QString& code, const QString& name);
    void redrawAdvert();
    bool checkEntries(QMap<QString, QString>& sealedKeys);
    void writeIni(const QMap<QString, QString>& sealedKeys);
    QVariant controlValue(QWidget* w) const;

    TFormDM& dm_;
    std::unique_ptr<RowSet> xtbl_, xs_, km_, jsfs_, gzfs_, depts_;
    RowSetModel* xsModel_ = nullptr;
    RowSetModel* kmModel_ = nullptr;
    QMap<QString, QWidget*> ini_;   // "Section/Key"
    QMap<QString, QWidget*> xtblControls_;
    QList<Bound*> bound_;
    QMap<QString, QString> secretsShown_;   // "Section/Key" -> the clear value shown at opening
    QMap<QString, QString> secretsStored_;  // "Section/Key" -> the text in the file at opening
    QString shownGHS_, shownKH_;
};
