// 药品质量档案表: the drug quality file, at most one per medicine (GSP_ZLDA keyed by YPBM), shown
// with the medicine's master data (which the window also corrects in BM_YP) and the medicine's
// acceptance history (YSD_MX lines, whatever their document's state) with its review columns.
//
// What it promises: the master row, the file and the edited review columns are written in one
// transaction, each row by the columns changed and only while it is still as it was read (another
// user's change since makes the save fail, nothing written); of an acceptance line only 质量状况,
// 原因分析, 处理措施 and 备注 can change. Every code and text reaches SQL bound.
#pragma once

#include "ApprovalList.h"

#include "db/RowSet.h"

#include <QDialog>
#include <QHash>
#include <memory>

class DataGrid;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace gsp {

const ApprovalListDescription& QualityFileList();

// One medicine's file as the window holds it.
class QualityFile {
public:
    explicit QualityFile(TFormDM& dm);

    // The medicines a text names: code equal, and typed also barcode equal or pinyin, name or
    // approval number containing it; disabled ones too; by category and code.
    void FindDrugs(const QString& text, bool typed, RowSet& matches) const;
    // The medicine's master row, history and file; a missing file starts with its defaults.
    void Load(const QString& drugCode);
    void Close();
    bool isOpen() const { return master_.count() > 0; }
    bool fileIsNew() const;
    // The master row or the file changed or new (the history is not asked about).
    bool pending() const;

    RowSet& master() { return master_; }
    RowSet& file() { return file_; }
    RowSet& history() { return history_; }

    // The first missing required field (column and label), master data first; empty when none.
    QPair<QString, QString> MissingField() const;
    // Writes all three in one transaction (CZY the operator). Throws db::DbError (ConcurrentChange
    // among them) after the rollback, every entry kept.
    void Save(const QString& operatorName);
    // Deletes the file row only (master data and history stay).
    void Delete();

    static bool IsReviewColumn(const QString& column);

private:
    TFormDM& dm_;
    RowSet master_;
    RowSet file_;
    RowSet history_;
};

class TFormGSP_ZLDA_List : public TApprovalListForm {
    Q_OBJECT
public:
    TFormGSP_ZLDA_List(QWidget* owner, TFormDM& dm);
};

class TFormGSP_ZLDA_Add : public QDialog {
    Q_OBJECT
public:
    explicit TFormGSP_ZLDA_Add(QWidget* owner, TFormDM& dm);
    ~TFormGSP_ZLDA_Add() override;
    static TFormGSP_ZLDA_Add* CreateFor(QWidget* owner, TFormDM& dm, const QString& drugCode);

    // The code box left: typed (sender) or after the picker / CreateFor (exact code).
    void Edit_BMExit(bool typed);
    void btTSClick();
    void btSaveClick();
    void btDeleteClick();

    QualityFile& file() { return file_; }
    QWidget* box(const QString& column) const { return boxes_.value(column.toUpper()); }

    QLineEdit* Edit_BM;
    QPushButton* btTS;
    QComboBox* DBComboBox_CCTJ;
    DataGrid* DBGridEh1;
    QPushButton* btSave;
    QPushButton* btDelete;
    QPushButton* btExit;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRows();
    void clearBoxes();

    TFormDM& dm_;
    QualityFile file_;
    std::unique_ptr<RowSetModel> model_;
    QHash<QString, QWidget*> boxes_;              // by upper-case column
    QHash<QString, bool> inMaster_;              // column -> of BM_YP (else of the file)
    bool codeChanged_ = false;
    bool showing_ = false;
};

void RegisterQualityFileWindows();

}  // namespace gsp
