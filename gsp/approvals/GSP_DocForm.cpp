/*
 * Keeps a library of documents in the table GSP_DOC and lets the user list, filter, add, delete
 * and open them. The free functions do the database and file work and report failure by throwing
 * db::DbError, which the window's handlers show in an error box. The window holds the list in
 * rows_, without the contents, and shows it through model_. Adding and deleting end in reload,
 * which reads the list again and places the cursor; opening writes the document to a local copy
 * and hands that to the desktop.
 */
#include "GSP_DocForm.h"

#include "GridDoubleClick.h"
#include "RegisterForms.h"  // ListToolButton, GridNavigator, ShowListColumns

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/MsgUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace gsp {

namespace {

const QString kHint = QStringLiteral("提示：");

}  // namespace

// Stores a file as a new document and returns its ID. The file is read completely before the
// transaction starts, so an unreadable file never touches the table and a slow disk does not hold
// the transaction open.
qint64 AddLibraryDocument(db::Connection& c, const QString& path, const QString& author, const QDateTime& time)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("文件[") + QDir::toNativeSeparators(path) + QStringLiteral("]不能读取：") + f.errorString());
    const QByteArray content = f.readAll();
    // readAll returns what it got even when reading breaks off, so without this test a shortened
    // file could be stored as if it were whole.
    if (f.error() != QFileDevice::NoError)
        throw db::DbError(QStringLiteral("文件[") + QDir::toNativeSeparators(path) + QStringLiteral("]不能读取：") + f.errorString());
    RowSet row(c);
    // Asks for ID 0 to get the table's columns without loading a stored document; the row to be
    // written comes from Append.
    row.Open(QStringLiteral("select * from GSP_DOC where ID=:id"), {{QStringLiteral("id"), 0}}, "GSP_DOC", {QStringLiteral("ID")});
    const int r = row.Append();
    // Only the file name is kept, so the folder on the uploader's machine is not stored.
    row.setValue(r, QStringLiteral("DocName"), QFileInfo(path).fileName());
    row.setValue(r, QStringLiteral("Author"), author);
    // Cuts the time to whole seconds, as the list shows it: 10:15:30.482 becomes 10:15:30.
    row.setValue(r, QStringLiteral("CreateTime"), QDateTime(time.date(), QTime(time.time().hour(), time.time().minute(),
                                                                                time.time().second())));
    row.setValue(r, QStringLiteral("Content"), content);
    db::Transaction t(c);
    row.ApplyUpdates();
    t.commit();
    // The ID is never set here, so it can only be read after ApplyUpdates has stored the row.
    return row.value(r, QStringLiteral("ID")).toLongLong();
}

// Reduces a stored name to a bare file name, so that the copy lands in the Document folder itself:
// "C:\docs\plan.doc" and "../plan.doc" both give "plan.doc".
QString LibraryCopyName(const QString& storedName)
{
    QString name = storedName;
    // Either separator: a name stored by another workstation may carry a Windows path.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    // The later of the two separators counts; with neither present the cut is -1 and the name
    // stays whole.
    if (cut >= 0)
        name = name.mid(cut + 1);
    // Trimmed before the test, so a name of blanks counts as empty. "." and ".." name folders, not
    // files, and get the substitute name too.
    name = name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("文档");
    return name;
}

// Writes the document to the Document folder under the program folder and returns the path. An
// empty result means that there is nothing to open; failures of the folder or the file are thrown.
QString WriteLibraryCopy(db::Connection& c, qint64 id, const QString& programFolder)
{
    RowSet doc(c);
    doc.Open(QStringLiteral("select DocName, Content from GSP_DOC where ID=:id"), {{QStringLiteral("id"), id}});
    // The document may have been deleted from another workstation since the list was read.
    if (doc.count() == 0)
        return {};
    const QByteArray content = doc.value(0, QStringLiteral("Content")).toByteArray();
    if (content.isEmpty())
        return {};
    QDir folder(programFolder);
    // mkpath also succeeds when the folder is already there, so only a real failure gets here.
    if (!folder.mkpath(QStringLiteral("Document")))
        throw db::DbError(QStringLiteral("文件夹[") + QDir::toNativeSeparators(folder.filePath(QStringLiteral("Document"))) +
                          QStringLiteral("]不能创建！"));
    // The copy is named after the document and not after its ID, so two documents of the same name
    // share one file and the one opened last replaces the other.
    const QString path = QDir(folder.filePath(QStringLiteral("Document")))
                             .filePath(LibraryCopyName(doc.value(0, QStringLiteral("DocName")).toString()));
    QFile::remove(path);
    // QSaveFile puts the file under its final name only on commit, so a write that breaks off
    // leaves no half-written copy to be opened.
    QSaveFile out(path);
    // The order matters: commit is reached only when the file opened and the full number of bytes
    // was accepted.
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        throw db::DbError(QStringLiteral("文件[") + QDir::toNativeSeparators(path) + QStringLiteral("]不能写入：") + out.errorString());
    // A copy to read, never a program to run.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    return path;
}

// Goes by the text after the last dot, in lower case: "Plan.PDF" is usual, "plan.pdf.exe" is
// judged as "exe" and is not. A name without a suffix is not usual either.
bool IsUsualDocumentType(const QString& fileName)
{
    static const QStringList usual = {
        QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("ppt"),
        QStringLiteral("pptx"), QStringLiteral("wps"),  QStringLiteral("et"),   QStringLiteral("dps"),  QStringLiteral("odt"),
        QStringLiteral("ods"),  QStringLiteral("odp"),  QStringLiteral("rtf"),  QStringLiteral("pdf"),  QStringLiteral("txt"),
        QStringLiteral("csv"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("bmp"),
        QStringLiteral("gif"),  QStringLiteral("tif"),  QStringLiteral("tiff"),
    };
    return usual.contains(QFileInfo(fileName).suffix().toLower());
}

// An ID that no longer exists deletes no row and is not an error.
void DeleteLibraryDocument(db::Connection& c, qint64 id)
{
    db::Transaction t(c);
    db::exec(c, QStringLiteral("delete from GSP_DOC where ID=:id"), {{QStringLiteral("id"), id}});
    t.commit();
}

TFormGSP_Doc::TFormGSP_Doc(QWidget* owner, TFormDM& dm)
    : TChildForm(owner, QStringLiteral("FormGSP_Doc"), QStringLiteral("GSP常用文档")), dm_(dm), rows_(dm.MainConnection)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("过滤："), this));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    bar->addWidget(Edit_FilterContent);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    bar->addWidget(GridNavigator(this, *DBGridEh1, QStringLiteral("DBNavigator1")));
    btAdd = ListToolButton(this, bar, QStringLiteral("添加[&A]"));
    btDelete = ListToolButton(this, bar, QStringLiteral("删除[&D]"));
    btBrowse = ListToolButton(this, bar, QStringLiteral("阅览[&B]"));
    btExit = ListToolButton(this, bar, QStringLiteral("退出[&E]"));
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btDelete->setObjectName(QStringLiteral("btDelete"));
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    btExit->setObjectName(QStringLiteral("btExit"));
    bar->addStretch();
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);

    // The first load runs before model_ exists, and reload then stops after reading the rows. The
    // model is made on the filled set, and the columns are laid out once the grid has its model.
    reload(0);
    model_ = std::make_unique<RowSetModel>(rows_);
    DBGridEh1->setModel(model_.get());
    ShowListColumns(*DBGridEh1, {{"DocName", QStringLiteral("文档名称"), 50},
                                 {"Author", QStringLiteral("作者"), 10, true},
                                 {"CreateTime", QStringLiteral("上传时间"), 19, true}});
    DBGridEh1->applyColumns();

    connect(btAdd, &QPushButton::clicked, this, &TFormGSP_Doc::btAddClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormGSP_Doc::btDeleteClick);
    connect(btBrowse, &QPushButton::clicked, this, &TFormGSP_Doc::btBrowseClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    // Connected after model_ is set, because the handler uses the model without a test.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TFormGSP_Doc::Edit_FilterContentChange);
    OnGridDoubleClick(*DBGridEh1, this, [this] { btBrowseClick(); });
    resize(900, 560);
}

TFormGSP_Doc::~TFormGSP_Doc() = default;

// Reads the list again and puts the cursor on the document with the ID given. An ID that is not
// found, such as 0, selects the last row.
void TFormGSP_Doc::reload(qint64 current)
{
    // The list without the contents: a document's bytes are read when it is opened.
    rows_.Open(QStringLiteral("select ID, DocName, Author, CreateTime from GSP_DOC order by ID"));
    // Set again after every Open, as the format belongs to the columns of the row set just read.
    if (const int i = rows_.columnIndex(QStringLiteral("CreateTime")); i >= 0) {
        RowSet::Column::Display shown = rows_.columns()[i].display;
        shown.format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
        rows_.SetDisplay(i, shown);
    }
    // True only during construction, when there is no model to refresh and no cursor to place yet.
    if (!model_)
        return;
    // The text in the filter box still applies to the new rows. It is put in force before the
    // search, so the row number found fits the list as shown.
    Edit_FilterContentChange();
    int row = -1;
    for (int r = 0; r < rows_.count(); ++r)
        if (rows_.value(r, QStringLiteral("ID")).toLongLong() == current)
            row = r;
    // With five rows and no match the cursor goes to index 4; with an empty list the value passed
    // is -1.
    ListSetCurrentRow(*DBGridEh1, row >= 0 ? row : rows_.count() - 1, rows_.count());
}

int TFormGSP_Doc::currentRow() const { return ListCurrentRow(*DBGridEh1, rows_.count()); }

void TFormGSP_Doc::Edit_FilterContentChange()
{
    const QString text = Edit_FilterContent->text();
    if (text.isEmpty())
        rows_.ClearFilter();
    else
        rows_.SetFilter([text](const RowSet& rows, int row) {
            // A row stays when either its name or its author matches. The text is captured by
            // value because the row set goes on using the filter after this method has returned.
            return db::TextMatches(rows.value(row, QStringLiteral("DocName")).toString(), text) ||
                   db::TextMatches(rows.value(row, QStringLiteral("Author")).toString(), text);
        });
    model_->refresh();
    DBGridEh1->applyColumns();
}

void TFormGSP_Doc::btAddClick()
{
    QString path;
    {
        // The block destroys the file dialog before the file is read and stored.
        QFileDialog dialog(this, QStringLiteral("选择文件"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("doc"));
        dialog.setNameFilter(QStringLiteral("所有文件(*.*)"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        path = dialog.selectedFiles().constFirst();
    }
    AddFile(path);
}

// Split from the button's handler, so a file can be added by its path without the dialog. On
// failure the list is left as it was.
void TFormGSP_Doc::AddFile(const QString& path)
{
    qint64 id = 0;
    try {
        id = AddLibraryDocument(dm_.MainConnection, path, dm_.OperatorName, QDateTime::currentDateTime());
    } catch (const db::DbError& e) {
        ShowErrorBox(this, e.message());
        return;
    }
    reload(id);
}

void TFormGSP_Doc::btDeleteClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Compared exactly, upper and lower case included, and before the question, so a user without
    // the right is not asked to confirm.
    if (dm_.LoginName != QLatin1String("admin")) {
        MsgBox(this, QStringLiteral("不好意思，您无权删除！\n若确需删除，请与系统管理员联系。"), kHint, mb::Ok);
        return;
    }
    // "No" is the default button, so pressing Enter by habit deletes nothing.
    if (MsgBox(this, QStringLiteral("您确信要删除当前行文件吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    try {
        DeleteLibraryDocument(dm_.MainConnection, rows_.value(row, QStringLiteral("ID")).toLongLong());
    } catch (const db::DbError& e) {
        ShowErrorBox(this, e.message());
        return;
    }
    // The next row's ID is taken from the old list, which still holds the deleted row, before
    // reload replaces it. Deleting index 1 of 5 moves to the document that was at index 2;
    // deleting the last row passes 0 and so selects the new last one.
    reload(row + 1 < rows_.count() ? rows_.value(row + 1, QStringLiteral("ID")).toLongLong() : 0);
}

void TFormGSP_Doc::btBrowseClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString name = rows_.value(row, QStringLiteral("DocName")).toString();
    // Judged by the cleaned name, the one the copy will get, so question and file agree: "plan.pdf
    // " with a trailing blank counts as a pdf.
    if (!IsUsualDocumentType(LibraryCopyName(name)) &&
        MsgBox(this, QStringLiteral("该文件不是常用文档类型，您确信要打开吗?"), kHint,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QString path;
    try {
        // The list holds no contents, so the bytes are fetched by ID at this point.
        path = WriteLibraryCopy(dm_.MainConnection, rows_.value(row, QStringLiteral("ID")).toLongLong(), dm_.ProgramFolder);
    } catch (const db::DbError& e) {
        ShowErrorBox(this, e.message());
        return;
    }
    // The document is gone or has no content; nothing is opened and no message is shown.
    if (path.isEmpty())
        return;
    // fromLocalFile treats the path as a file name, so a "#" or "%" in a document's name is not
    // read as part of a URL.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TFormGSP_Doc::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the list window; other keys keep the handling of TChildForm.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TChildForm::keyPressEvent(event);
}

}  // namespace gsp
