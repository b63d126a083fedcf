// 医保支付二维码: the sale shown to the customer's insurance app as up to six QR codes, one per
// page of at most five lines, each fetched from the cloud service ("/api/erp/GetQrcode") in the
// region's layout while the window is made. OK books the sale's amount due as paid by insurance;
// the window closes itself as Cancel when the sale cannot be shown (settings missing, more than 30
// lines, a region without a layout), and OK stays disabled while a page's picture is missing.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class RowSet;

class TFormYB_Qrcode : public QDialog {
public:
    struct Settings {
        QString userId;    // [YB] UserId
        QString district;  // [YB] District
        QString operatorCode;
    };
    TFormYB_Qrcode(QWidget* owner, const RowSet& header, const RowSet& lines, const Settings& settings);

    // The window as the caller shows it: false without showing when the sale cannot be shown.
    bool Run();
    bool refused() const { return refused_; }

    // The page texts of a layout and its is_zip value; empty when the region has none.
    static QStringList BuildPages(const RowSet& header, const RowSet& lines, const Settings& settings, QString& isZip,
                                  QString& layout);

    QLabel* Image[6];
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool LoadPage(int page, const QString& text, const QString& isZip, QString& failure);

    Settings settings_;
    bool refused_ = false;
};

// Registers the window in the picker registry under its class name: sets header and lines.
void RegisterQrcodeWindow();
