// GSP常用文档: the pharmacy's quality documents (any file) kept inside the account set (GSP_DOC),
// so that every workstation can open them: added from a file, listed with name, author and time,
// opened through a copy written to "Document" under the program folder, deleted by the
// administrator only.
//
// What it promises: a document is stored only after its file was read whole; the copy is written
// under the stored name's base name (no folder part, never "." or ".."), inside "Document" and
// nowhere else, without execute permission; a type outside the usual document types is opened
// only after the user agreed.
#pragma once

#include "db/RowSet.h"
#include "ui/ChildForm.h"

#include <QDateTime>
#include <memory>

class DataGrid;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class TFormDM;

namespace gsp {

// Reads the file and stores it as a new document (its name without the folder, the author, the
// time); the new row's ID. Throws db::DbError when the file cannot be read (nothing stored) or the
// insert fails.
qint64 AddLibraryDocument(db::Connection& c, const QString& path, const QString& author, const QDateTime& time);
// The name a stored document's copy takes: its last path part; "." or ".." or nothing: "文档".
QString LibraryCopyName(const QString& storedName);
// Writes the document's copy into programFolder/Document (made when missing), replacing a copy of
// that name; its path, or empty when the document has no content. Throws db::DbError when the
// copy cannot be written.
QString WriteLibraryCopy(db::Connection& c, qint64 id, const QString& programFolder);
// Office, PDF, text and picture documents, which open without a question.
bool IsUsualDocumentType(const QString& fileName);
void DeleteLibraryDocument(db::Connection& c, qint64 id);

class TFormGSP_Doc : public TChildForm {
    Q_OBJECT
public:
    TFormGSP_Doc(QWidget* owner, TFormDM& dm);
    ~TFormGSP_Doc() override;

    void btAddClick();
    void btDeleteClick();
    void btBrowseClick();
    void Edit_FilterContentChange();
    // Adds the file as 添加 does after the dialog.
    void AddFile(const QString& path);

    RowSet& rows() { return rows_; }

    QLineEdit* Edit_FilterContent;
    QPushButton* btAdd;
    QPushButton* btDelete;
    QPushButton* btBrowse;
    QPushButton* btExit;
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reload(qint64 current);
    int currentRow() const;

    TFormDM& dm_;
    RowSet rows_;
    std::unique_ptr<RowSetModel> model_;
};

}  // namespace gsp
