// The warehouse service window: the owner code at the warehouse and the two full synchronisations.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormWmsSync : public QDialog {
    Q_OBJECT
public:
    explicit TFormWmsSync(QWidget* parent = nullptr);

    // Asks the warehouse service for one synchronisation and tells the outcome; every failure,
    // the transport's too, is told here.
    void RunSync(const QString& action, const QString& query);
    void BtnErp2WmsClick();
    void BtnWms2ErpClick();
    void done(int result) override;

    QLabel* Label1;
    QLineEdit* edt_owner_id;
    QPushButton* BtnErp2Wms;
    QPushButton* BtnWms2Erp;

private:
    QString FOwnerIdAtOpen;
};
