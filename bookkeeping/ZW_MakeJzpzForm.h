// "编制记账凭证": the automatic voucher run over the ticked kinds up to a make date, and the undo
// of the last make date. The work is the GUI-free voucherrun/; this window holds the ticks (in
// memory only), the period check and the progress text.
#pragma once

#include "voucherrun/VoucherRun.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

class TFormZW_MakeJzpz : public QDialog {
    Q_OBJECT
public:
    explicit TFormZW_MakeJzpz(QWidget* parent = nullptr);

    void FormCreate();
    void ShowLastDate();
    void SetAllKinds(bool ticked);
    void btJGClick();
    void btFJGClick();
    QList<voucherrun::KindRow> kinds() const;

    QTableWidget* DBGrid1;
    QDateEdit* DateTimePicker1;  // 编制日期
    QDateEdit* DateTimePicker2;  // 上次编制日期
    QPushButton* BitBtn1;        // 全选
    QPushButton* BitBtn2;        // 全撤
    QPushButton* btJG;
    QPushButton* btFJG;
    QPushButton* btExit;
    QLabel* LabelProgress;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void progress(const QString& text);
    QList<voucherrun::KindRow> kinds_;
    QHash<QString, QString> roles_;
    voucherrun::Period period_;
};
