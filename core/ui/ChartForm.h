// The analysis chart of a report: one numeric column of the report's rows drawn as bars, a pie or
// a line, one point per row labelled by a category column; the user switches type and column.
#pragma once

#include <QDialog>
#include <QStringList>

class QAbstractItemModel;
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QSortFilterProxyModel;

QT_BEGIN_NAMESPACE
class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChartView;
class QLineSeries;
class QPieSeries;
class QValueAxis;
QT_END_NAMESPACE

// Columns are found by field name: the row set's column name for the grid's row-set model, else
// the horizontal header's Qt::UserRole when the model gives one, else its display text. A column is numeric when its first non-empty value is a
// floating-point number.
class TFormChart : public QDialog {
    Q_OBJECT
public:
    // The filter is the report's row condition, comparisons joined by "and" (such as
    // "BM<>'合计' and MC<>'合计'" or "Sort = 1"); only the chart sees it, the model is not changed.
    TFormChart(QWidget* owner, const QString& title, const QString& categoryField, const QString& valueField,
               const QString& filter, QAbstractItemModel* dataSet);
    ~TFormChart() override;

    // The field names of rg2's items, in their order.
    const QStringList& DataFields() const { return fields_; }
    int ChartType() const;      // rg1: 0 bars, 1 pie, 2 line
    int DataIndex() const;      // rg2's chosen item, -1 when none
    bool View3D() const;        // bars and pie are drawn with depth, the line flat
    bool AxesVisible() const;

    QGroupBox* rg1;
    QGroupBox* rg2;
    QPushButton* btExit;
    QChartView* DBChart1;
    QBarSeries* Series1;
    QPieSeries* Series2;
    QLineSeries* Series3;

public Q_SLOTS:
    void rg1Click();
    void rg2Click();

private:
    void Refresh();

    QString title_;
    QString categoryField_;
    QString valueField_;
    QAbstractItemModel* dataSet_;
    QSortFilterProxyModel* rows_;
    QStringList fields_;
    QButtonGroup* types_;
    QButtonGroup* values_;
    QBarSet* bars_;
    QBarCategoryAxis* axisX_;
    QValueAxis* axisY_;
};
