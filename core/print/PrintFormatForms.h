// The windows of the print formats: the own-format dialog of one format (TFormPrintFormat_ALL),
// opened by every print button through OpenPrintFormatSetup, and the three global-format lists
// that the main menu opens (documents, business reports, GSP reports).
#pragma once

#include "ui/ChildForm.h"
#include "db/RowSet.h"
#include "print/PrintFormat.h"
#include "print/ReportEngine.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class DataGrid;
class TFormDM;

namespace PrintFormats {
// Opens the designer for a template file (by its extension: a report template, or for documents a
// ticket layout), with the caller's data to preview when there is one (null from the global lists).
// Set by the report layer; while unset the design buttons only check the file.
using DesignHook =
    std::function<void(QWidget* owner, Family family, const QString& fileName, const report::ReportData* data)>;
extern DesignHook DesignTemplate;
// Opens the ticket-layout editor for a layout file (any extension but ".frf" and ".rmf"). Set by
// the ticket routines; the report designer hands such files to it.
using LayoutEditorHook = std::function<void(QWidget* owner, const QString& fileName)>;
extern LayoutEditorHook EditTicketLayout;

// The lookup's context from the data module's login state and settings files.
Context ContextOf(TFormDM& dm);
}  // namespace PrintFormats

// What a print of a format uses: the looked-up file as a template; where the operator's choice
// gives no file, the shipped format of the kind (its laid file, else its template built in code);
// else the caller's built-in one. A file that cannot be read prints the built-in one after a
// message (published bytes are data).
struct ChosenFormat {
    PrintFormats::Lookup lookup;
    report::ReportTemplate report;
    bool fromFile = false;
    // The kind's shipped format stood in for a missing choice (lookup.fileName is its laid file, or
    // empty when the template built in code prints).
    bool shipped = false;
    // A document format whose file is a ticket layout: the caller prints it as one.
    bool ticketLayout = false;
    // A format to print with: a file, or the shipped template (a caller that has no layout of its
    // own prints nothing without one, and says so with TellNoPrintFormat).
    bool isSet() const { return !lookup.fileName.isEmpty() || shipped; }
    int rowsPerPage() const;  // the format's AllRows (0: the template's)
    int copies() const;       // the format's AllCopies, at least 1
};
// ticketLayouts false: a document file of any extension is read as a report template.
ChosenFormat ChoosePrintFormat(QWidget* owner, const PrintFormats::Context& context, PrintFormats::Family family,
                               const QString& shortName, const report::ReportTemplate& builtIn,
                               bool ticketLayouts = true);
// For a print that needs a format and has none: names the format (its full name, else name) and
// says where one is set.
void TellNoPrintFormat(QWidget* owner, const ChosenFormat& chosen, const QString& name);
void TellNoPrintFormat(QWidget* owner, const QString& formatName);
// The name a format goes by: the row's full name and attribute, else name.
QString PrintFormatName(const ChosenFormat& chosen, const QString& name);
// Looks the format up and previews it (its preview flag) or prints it with the caller's data.
// False when nothing was printed (cancelled, failed after a message, or a ticket layout).
bool PrintWithFormat(TFormDM& dm, PrintFormats::Family family, const QString& shortName,
                     const report::ReportTemplate& builtIn, const report::ReportData& data);

// Opens the own-format dialog of a print format (kind "DJ", "BB" or "GSP"), unless the operator
// prints with global formats (then says so). True when the dialog was shown; the caller looks the
// format up again afterwards. data: what the caller prints, for the designer's preview.
bool OpenPrintFormatSetup(TFormDM& dm, const QString& kind, const QString& shortName,
                          const report::ReportData* data = nullptr);

// Registers the three global-format windows with the window registry.
void RegisterPrintFormatWindows();

class TFormPrintFormat_ALL : public QDialog {
    Q_OBJECT
public:
    TFormPrintFormat_ALL(QWidget* owner, TFormDM& dm, const QString& kind, const QString& shortName,
                         const report::ReportData* data = nullptr);

    void btBrowseClick();
    void btDesignClick();

    QPushButton* btBrowse;
    QPushButton* btDesign;
    QPushButton* btExit;
    QLabel* Label1;
    QLineEdit* Edit_FileName;
    QCheckBox* CheckBox1;
    QLabel* lbCopies;
    QLineEdit* Edit_Copies;
    QLabel* lbRows;
    QLineEdit* Edit_Rows;
    QLabel* lbMessage;
    QLabel* lbRootPath;
    QPlainTextEdit* Memo1;

protected:
    // Closing stores what the dialog shows; there is no cancel.
    void done(int result) override;

private:
    void store();
    QString resolved() const;

    TFormDM& dm_;
    const report::ReportData* data_;
    PrintFormats::Family family_ = PrintFormats::Family::Bill;
    QString shortName_;
    QString fullName_;
    QString ownFolder_;
    bool inRows_ = false;
    bool inCopies_ = false;
    bool stored_ = false;
    RowSet row_;
};

// A global-format list: every row of the family's table in a grid; file names and preview flags
// are edited, the save publishes each row's file (bytes and server time) in one transaction.
class TFormPrintFormat_List : public TChildForm {
    Q_OBJECT
public:
    TFormPrintFormat_List(QWidget* owner, TFormDM& dm, PrintFormats::Family family);

    void tbSaveClick();
    void tbDesignClick();
    // The ellipsis of "打印格式文件" (F4 in that column): choose the row's file.
    void FileNameButtonClick();

    QPushButton* tbSave;
    QPushButton* tbDesign;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;
    RowSet& rows() { return rows_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int currentRow() const;
    QString resolved(int row) const;

    TFormDM& dm_;
    PrintFormats::Family family_;
    QString rootFolder_;
    RowSet rows_;
};

class TFormPrintFormat_DJ : public TFormPrintFormat_List {
    Q_OBJECT
public:
    explicit TFormPrintFormat_DJ(QWidget* owner);
};

class TFormPrintFormat_BB : public TFormPrintFormat_List {
    Q_OBJECT
public:
    explicit TFormPrintFormat_BB(QWidget* owner);
};

class TFormPrintFormat_GSP : public TFormPrintFormat_List {
    Q_OBJECT
public:
    explicit TFormPrintFormat_GSP(QWidget* owner);
};
