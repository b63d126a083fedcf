// The platform's reference data: "目录下载" (TFormYB_Mlxz: a catalogue's file, shown by position),
// "目录查询" (TFormYB_Mlcx: the match, price-limit and self-pay tables page by page with the
// parameters of GG_ReportParam) and "字典查询" (TFormYB_Zdcx: a dictionary's values, 1901). Each
// lists its items "【code】title" on the left; the result grid is the report of the item's code
// (module "nation"; "dic" for every dictionary) on the shared query frame. Nothing is stored.
#pragma once

#include "YB_QueryFrame.h"

#include <QDialog>
#include <memory>

class DataGrid;
class QLineEdit;
class QListWidget;
class QPushButton;
class TFormDM;
class TYB_NationService;

namespace nation {
// The lists in their order (the dictionary's items: its type in brackets and the title where one
// is kept here).
const QStringList& CatalogueDownloadItems();
const QStringList& CatalogueQueryItems();
const QStringList& DictionaryItems();
// The catalogue query's input: the parameter rows with a value, then the fixed members
// (updt_time, page_size), the page and the defaults of begndate and insu_admdvs.
QJsonObject CatalogueQueryInput(const RowSet& params, const QString& pageNumber, const QString& centreCode);
}  // namespace nation

// What the three windows share: the item list, the result grid and its export.
class TFormYB_CatalogueBase : public QDialog {
    Q_OBJECT
public:
    TFormYB_CatalogueBase(QWidget* owner, TFormDM& dm, const QString& caption, const QStringList& items);
    ~TFormYB_CatalogueBase() override;

    void BtnExportClick();
    void CloseResult();
    // The code of the selected item.
    QString SelectedCode() const;
    RowSet* Result() const { return result_->rows(); }
    void setService(TYB_NationService* service) { service_ = service; }

    QListWidget* ListBox1;
    QPushButton* BtnExport;

protected:
    TYB_NationService* service();
    void keyPressEvent(class QKeyEvent* event) override;
    // The right side's layout (controls above the grid).
    class QVBoxLayout* right_;
    DataGrid* grid_ = nullptr;
    std::unique_ptr<nation::ReportResult> result_;
    TFormDM& dm_;
    // Called by the subclass once its controls are above: the result grid.
    void addResultGrid(const char* name);

private:
    TYB_NationService* service_ = nullptr;
};

class TFormYB_Mlxz : public TFormYB_CatalogueBase {
    Q_OBJECT
public:
    TFormYB_Mlxz(QWidget* owner, TFormDM& dm);
    void BtnDownloadClick();
    QLineEdit *EdtFilePath, *EdtVer;
    QPushButton* BtnDownload;
    DataGrid* DBGridEh1;
};

class TFormYB_Mlcx : public TFormYB_CatalogueBase {
    Q_OBJECT
public:
    TFormYB_Mlcx(QWidget* owner, TFormDM& dm);
    ~TFormYB_Mlcx() override;
    void ListBox1Click();
    void BtnQueryClick();
    QJsonObject BuildParams();
    RowSet* DsParam() const { return params_.get(); }
    DataGrid *DBGridEh1, *DBGridEh2;
    QLineEdit* Edit_page_num;
    QPushButton* BtnQuery;

private:
    std::unique_ptr<RowSet> params_;
    std::unique_ptr<RowSetModel> paramModel_;
};

class TFormYB_Zdcx : public TFormYB_CatalogueBase {
    Q_OBJECT
public:
    TFormYB_Zdcx(QWidget* owner, TFormDM& dm);
    void BtnQueryClick();
    QPushButton* BtnQuery;
    DataGrid* DBGridEh3;
};

// Registers the three under TYB_Nation.ShowMlxz, TYB_Nation.ShowMlcx and TYB_Nation.ShowZdcx.
void RegisterCatalogueWindows();
