// The missed-items lists (漏盘药品明细表): what a stock-taking would miss. The first belongs to a
// warehouse's preparation list (stock of the warehouse whose medicine the saved list lacks, one row
// per medicine and stock-row location, KCSL summed), the second to a saved stock-taking document
// (stock rows of its stock department and warehouse whose medicine and production batch it has no
// line of). Both are modal and read only; the list stays empty until 汇总[&H].
#pragma once

#include <QDialog>
#include <memory>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class RowSet;
class RowSetModel;
class TFormDM;

namespace inventory {

// The filters both lists take: a category code ("%" or empty: all) and a location prefix (empty: all).
struct MissedItemsFilter {
    QString category = QStringLiteral("%");
    QString location;
};
// The first list's rows: BM, MC, GG, JXMC, SCCJ, JLDW, KCSL, HWBH.
void OpenMissedOfPreparationList(RowSet& rows, const QString& dept, const QString& warehouse,
                                 const MissedItemsFilter& filter);
// The second list's rows: the medicine's BM, MC, GG, JXMC, SCCJ, JLDW and the stock row whole.
void OpenMissedOfStockTaking(RowSet& rows, const QString& docNumber, const QString& stockDept,
                             const QString& warehouse, const MissedItemsFilter& filter);

class TMissedItemsForm : public QDialog {
    Q_OBJECT
public:
    ~TMissedItemsForm() override;

    QComboBox* cbLB;        // 药品类别：
    QLineEdit* Edit_HWBH;   // 货位编号：
    QPushButton* btSum;     // 汇总[&H]
    QPushButton* btExport;  // 导出[&O]
    QPushButton* btPrint;   // 打印[&P]
    QPushButton* btExit;    // 退出[&E]
    DataGrid* DBGridEh1;

    RowSet& rows() { return *rows_; }
    void btSumClick();
    void btExportClick();
    void btPrintClick();

protected:
    TMissedItemsForm(QWidget* owner, TFormDM& dm, const QString& objectName);
    virtual void read(const MissedItemsFilter& filter) = 0;
    // The columns shown, in order (field, title).
    virtual QList<std::pair<const char*, const char*>> layout() const = 0;
    void keyPressEvent(QKeyEvent* event) override;
    // The grid over the rows as they are, in the layout.
    void laidOut();

    TFormDM& dm_;
    std::unique_ptr<RowSet> rows_;

private:
    std::unique_ptr<RowSet> categories_;
    RowSetModel* model_;
    bool read_ = false;
};

class TFormKC_LPMX1 : public TMissedItemsForm {
    Q_OBJECT
public:
    static TFormKC_LPMX1* CreateFor(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& warehouseCode);

protected:
    void read(const MissedItemsFilter& filter) override;
    QList<std::pair<const char*, const char*>> layout() const override;

private:
    TFormKC_LPMX1(QWidget* owner, TFormDM& dm, const QString& dept, const QString& warehouse);
    QString dept_, warehouse_;
};

class TFormKC_LPMX2 : public TMissedItemsForm {
    Q_OBJECT
public:
    static TFormKC_LPMX2* CreateFor(QWidget* owner, TFormDM& dm, const QString& docNumber, const QString& stockDept,
                                    const QString& warehouseCode);

protected:
    void read(const MissedItemsFilter& filter) override;
    QList<std::pair<const char*, const char*>> layout() const override;

private:
    TFormKC_LPMX2(QWidget* owner, TFormDM& dm, const QString& number, const QString& stockDept, const QString& warehouse);
    QString number_, stockDept_, warehouse_;
};

}  // namespace inventory
