// The shift handover 交接班单: the outgoing cashier's open shift (documents, cash, takings per
// settlement method), the initial and remaining cash, the successor and the successor's password;
// the confirmation stores the handover and stamps the shift's documents, closing the window hands
// the session to the successor. The back office opens it with the place "后台", the front-desk
// program with "前台". The figures and the stamping are Handover's (no window).
#pragma once

#include "Handover.h"
#include "report/ResultTable.h"

#include <QDialog>
#include <memory>

class DataGrid;
class IniFile;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RowSetModel;

class TFormXS_JBD : public QDialog {
    Q_OBJECT
public:
    TFormXS_JBD(QWidget* owner, TFormDM& dm, const QString& place);
    ~TFormXS_JBD() override;
    static TFormXS_JBD* CreateFor(QWidget* owner, const QString& place);

    void DBLookupComboboxEh_GBRKeyValueChanged();
    void btJBClick();
    void btPrintClick();
    void btSCGDClick();
    void btJBJLClick();
    void btDJMXClick();
    void btYPMXClick();
    void btGSClick();
    void btTCClick();

    shift::Handover& handover() { return handover_; }
    ResultTable& overview() { return overview_; }
    const QString& place() const { return place_; }

    QPushButton* btJBJL;
    QPushButton* btDJMX;
    QPushButton* btYPMX;
    QPushButton* btSCGD;
    QPushButton* btGS;
    QPushButton* btTC;
    QLineEdit* Edit_ID;
    QLineEdit* DBEdit_RQ;
    QLineEdit* DBEdit_BZ;
    QLineEdit* DBEdit_CSJE;
    QLineEdit* DBEdit_YYJE;
    QLineEdit* DBEdit_QXJE;
    QLineEdit* DBEdit_LCXJ;
    QComboBox* DBLookupComboboxEh_GBR;
    QLineEdit* DBEdit_GBR;
    QLineEdit* Edit_Password;
    QPushButton* btJB;
    QPushButton* btPrint;
    QCheckBox* CheckBox1;
    QLabel* Label_Drawer;
    DataGrid* DBGridEh1;  // 开单情况
    DataGrid* DBGridEh2;  // 结算情况

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void LoadPrintFormat();
    void showFigures();
    void takeBoxes();
    QString successorCode() const;

    TFormDM& dm_;
    QString place_;
    shift::Handover handover_;
    RowSet employees_;
    ResultTable overview_;
    std::unique_ptr<RowSetModel> overviewModel_;
    std::unique_ptr<RowSetModel> linesModel_;
    // The print format: its file, preview flag, report and, for a ticket layout, the opened layout.
    QString printFile_;
    bool printSet_ = false;  // a format (or the shipped one) to print with
    QString printName_;
    bool printPreview_ = false;
    report::ReportTemplate report_;
    std::unique_ptr<IniFile> ticket_;
    int printRows_ = 0;
    int printCopies_ = 1;
    QString passwordHash_;  // of the password the successor typed
    bool closed_ = false;
};
