// The four open-item analyses of a partner (应收账款分析, 应付账款分析, 预收账款分析,
// 预付账款分析): modal dialogs built and filled by ShowData for the partner given, then shown by
// the caller, who frees them. 导出, 打印 (the plain table) and 退出; nothing else.
#pragma once

#include "OpenItemAnalysis.h"

#include "report/ReportForm.h"

class QLabel;
class QPushButton;

class TFormJS30x : public TReportDialog {
    Q_OBJECT
public:
    ResultTable& table() { return frame->table(); }

    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;
    QLabel* StatusBar1 = nullptr;  // the advances received only

protected:
    // Caption "…-" + the partner's name; the rows read at once (database errors reach the caller,
    // the window then not made).
    TFormJS30x(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
               settlement::PartnerBalance balance, const QString& partner, const QString& partnerName);
};

class TFormJS301 : public TFormJS30x {
    Q_OBJECT
public:
    static TFormJS301* ShowData(QWidget* owner, TFormDM& dm, const QString& code, const QString& name);

private:
    using TFormJS30x::TFormJS30x;
};

class TFormJS302 : public TFormJS30x {
    Q_OBJECT
public:
    static TFormJS302* ShowData(QWidget* owner, TFormDM& dm, const QString& code, const QString& name);

private:
    using TFormJS30x::TFormJS30x;
};

class TFormJS303 : public TFormJS30x {
    Q_OBJECT
public:
    static TFormJS303* ShowData(QWidget* owner, TFormDM& dm, const QString& code, const QString& name);

private:
    using TFormJS30x::TFormJS30x;
};

class TFormJS304 : public TFormJS30x {
    Q_OBJECT
public:
    static TFormJS304* ShowData(QWidget* owner, TFormDM& dm, const QString& code, const QString& name);

private:
    using TFormJS30x::TFormJS30x;
};
