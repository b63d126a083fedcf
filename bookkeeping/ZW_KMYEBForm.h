// "科目余额表": every enabled account with its year opening, the year's movement before the
// range, the balance at the range's start, the range's movement, the balance at its end and the
// year up to the end (books/Statements.h). The tree of classes and accounts and the level choice
// only filter the rows computed; export and print take the rows shown.
#pragma once

#include "report/ReportForm.h"

class QComboBox;
class QDateEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TFormZW_KMYEB : public TReportForm {
    Q_OBJECT
public:
    TFormZW_KMYEB(QWidget* owner, TFormDM& dm, bool asTab = true);

    void tv_kmClick(QTreeWidgetItem* node);
    void tv_kmChange(QTreeWidgetItem* node);
    void ComboBox1Change();
    void tbHZClick();
    void tbPrintClick();
    void tbPrintFormatClick();

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* ComboBox1;
    QTreeWidget* tv_km;
    QPushButton* tbPrintFormat;
    QString SelectedCode = QStringLiteral("%");

protected:
    void Run() override { tbHZClick(); }

private:
    bool building_ = false;
};
