/*
 * Decides which template a print uses, and lets the operator choose, design and store that
 * template. ChoosePrintFormat turns a lookup into a ChosenFormat, which PrintWithFormat hands to
 * the report layer. The single-format dialog stores its values on closing, in the settings file
 * for an ordinary login and in the table row for admin. The global lists edit their table through
 * one RowSet and write it on save. Dialog and lists share chooseFile and design, and publish a
 * template by attaching it to the row before the updates are applied. The registered list windows
 * dereference FormDM, so it must exist before one of them is opened.
 */
#include "print/PrintFormatForms.h"
#include "print/PreviewForm.h"
#include "print/ShippedFormats.h"
#include "print/TemplateStore.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"
#include "base/IniFile.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <algorithm>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace PrintFormats;

namespace PrintFormats {
// Both hooks start as empty std::function objects. Calling an empty one throws
// std::bad_function_call, so design() tests them first.
DesignHook DesignTemplate;
LayoutEditorHook EditTicketLayout;

// The settings file is passed as a raw pointer that the data module still owns, so a context must
// not be kept longer than that file. The pointer can be null.
Context ContextOf(TFormDM& dm)
{
    return Context{dm.MainConnection, dm.ProgramFolder, dm.LoginName, dm.OperatorCode, dm.IniPrintFormat.get()};
}
}  // namespace PrintFormats

namespace {

const QString kHint = QStringLiteral("提示：");
// Caption and pattern alternate between the bars. Documents also offer *.mvf, because design()
// sends their non-template files to the ticket-layout editor.
const QString kFilterBill =
    QStringLiteral("FastReport files (*.frf)|*.frf|ReportMachine files (*.rmf)|*.rmf|小票打印格式文件 (*.mvf)|*.mvf");
// For the business and GSP lists: no ticket layouts, since design() opens those for documents
// alone.
const QString kFilterReport = QStringLiteral("FastReport files (*.frf)|*.frf|ReportMachine files (*.rmf)|*.rmf");

// "Text (*.x)|*.x|…" as the Qt file dialog takes it.
QString qtFilter(const QString& filter)
{
    // Keeps the even parts and drops the bare patterns, because each caption already carries its
    // pattern in brackets, where Qt looks for it: "A (*.a)|*.a|B (*.b)|*.b" becomes "A (*.a);;B
    // (*.b)". The loop bound ignores a last caption that has no pattern after it.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i];
    return out.join(QStringLiteral(";;"));
}

// Returns an empty string on cancel; the callers take that as "leave the file name as it is".
QString chooseFile(QWidget* owner, const QString& fullName, const QString& folder, const QString& filter)
{
    QFileDialog dialog(owner, QStringLiteral("选择“") + fullName + QStringLiteral("”打印格式文件"), folder,
                       qtFilter(filter));
    // A name typed without an extension is taken as a .frf file.
    dialog.setDefaultSuffix(QStringLiteral("frf"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// Before designing: the file must be there. Then the report layer's designer, when it is set.
void design(QWidget* owner, Family family, const QString& fullName, const QString& path,
            const report::ReportData* data = nullptr)
{
    // isFile is false for a folder as well as for a missing file, so the hooks below receive the
    // path of an existing file.
    if (!QFileInfo(path).isFile()) {
        MsgBox(owner, fullName + QStringLiteral("格式文件(") + path + QStringLiteral(")不存在！"), kHint,
               mb::Ok | mb::IconWarning);
        return;
    }
    // Documents may print with a ticket layout: any file that is no report template.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix was lowered first, so "A.FRF" counts as a report template. A document's "a.mvf"
    // goes to the layout editor without the caller's data, and the return keeps it from the report
    // designer even when no editor is set.
    if (family == Family::Bill && suffix != QLatin1String("frf") && suffix != QLatin1String("rmf")) {
        if (EditTicketLayout)
            EditTicketLayout(owner, path);
        return;
    }
    // Business and GSP reports come here whatever their extension is.
    if (DesignTemplate)
        DesignTemplate(owner, family, path, data);
}

// Keeps "no value" apart from zero: null gives an empty text, 0 gives "0".
QString wholeNumberOrEmpty(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toInt()); }

// A text that is a whole number (empty: no value); false for anything else.
bool numberValue(const QString& text, QVariant& value)
{
    // An emptied box yields a null value with true, so saving clears the column. "12" yields 12.
    // "3x" yields false and leaves value untouched, and the caller then skips the column.
    if (text.isEmpty()) {
        value = QVariant();
        return true;
    }
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok)
        value = n;
    return ok;
}

const QString kMemo = QStringLiteral(
    "操作说明：\n"
    "1. 点击[浏览]按钮选择打印格式文件；点击[设计]按钮打开格式设计器修改所选的格式文件。\n"
    "2. 小票打印格式文件(*.mvf)用于没有驱动程序的小票打印机。\n"
    "3. 每页打印行数只对固定行数的打印格式有效。\n"
    "4. 设计器中：方向键移动所选对象，Shift+方向键改变其大小，Delete删除所选对象，Ctrl+S保存格式文件。");

}  // namespace

// Null or negative counts become 0, so -5 is passed on as 0.
int ChosenFormat::rowsPerPage() const { return std::max(0, lookup.row.allRows.toInt()); }
// Null, zero and negative counts print one copy.
int ChosenFormat::copies() const { return std::max(1, lookup.row.allCopies.toInt()); }

// The built-in template is put in place first, so each early return below hands back a report that
// can be printed; later steps replace it when they find something better. The order is the
// operator's choice, then the shipped format for documents, then the built-in one.
ChosenFormat ChoosePrintFormat(QWidget* owner, const Context& context, Family family, const QString& shortName,
                               const report::ReportTemplate& builtIn, bool ticketLayouts)
{
    ChosenFormat chosen;
    chosen.lookup = LookUp(context, family, shortName);
    chosen.report = builtIn;
    // A reference, not a copy: when the shipped file's path is assigned to lookup.fileName below,
    // the tests and the load after it see that path through this name.
    const QString& file = chosen.lookup.fileName;
    // The shipped format is looked for when a document has no chosen file. A short name without a
    // shipped format gives null and falls through to the built-in template.
    const ShippedFormat* shipped = family == Family::Bill && file.isEmpty() ? FindShippedFormat(shortName) : nullptr;
    if (shipped) {
        // Nothing chosen (a new set publishes nothing): the kind prints as it ships, previewed as
        // the operator's mode gives it (the row's flag for global formats).
        chosen.shipped = true;
        const QString laid = ShippedFileName(context.programFolder, *shipped);
        // Without the laid file the template built in code prints. fileName then stays empty, and
        // the shipped flag is what makes isSet() true.
        if (!QFileInfo(laid).isFile()) {
            chosen.report = DefaultDocumentTemplate(shipped->fullName);
            return chosen;
        }
        chosen.lookup.fileName = laid;
    }
    // Reached with an empty name when there is neither a choice nor a shipped format: the built-in
    // template is returned and isSet() is false.
    if (file.isEmpty())
        return chosen;
    const QString ext = Extension(file).toLower();
    // Extension() keeps the dot, unlike QFileInfo::suffix() in design(), so the comparison is with
    // ".frf". A layout such as "x.mvf" is returned unread: report still holds the built-in
    // template, and the caller has to look at ticketLayout.
    if (ticketLayouts && family == Family::Bill && ext != QLatin1String(".frf") && ext != QLatin1String(".rmf")) {
        chosen.ticketLayout = true;
        return chosen;
    }
    // LoadFile throws before the assignment takes place, so a bad file leaves the built-in
    // template in report and fromFile false. fileName is kept, so isSet() still says true after
    // the message.
    try {
        chosen.report = report::TemplateStore::LoadFile(file);
        chosen.fromFile = true;
    } catch (const report::TemplateError& e) {
        MsgBoxWithReason(owner, QStringLiteral("打印格式文件(") + file + QStringLiteral(")无法读取，按默认格式打印！"),
                         e.text(), kHint, mb::IconWarning);
    }
    return chosen;
}

QString PrintFormatName(const ChosenFormat& chosen, const QString& name)
{
    // A row that was found but has an empty full name also falls back to the caller's name.
    const PrintFormats::FormatRow& row = chosen.lookup.row;
    return row.found && !row.fullName.isEmpty() ? row.fullName + row.attribute : name;
}

void TellNoPrintFormat(QWidget* owner, const QString& formatName)
{
    MsgBox(owner, QStringLiteral("[") + formatName + QStringLiteral("]没有打印格式，请先设置打印格式！"), kHint,
           mb::Ok | mb::IconWarning);
}

void TellNoPrintFormat(QWidget* owner, const ChosenFormat& chosen, const QString& name)
{
    TellNoPrintFormat(owner, PrintFormatName(chosen, name));
}

bool PrintWithFormat(TFormDM& dm, Family family, const QString& shortName, const report::ReportTemplate& builtIn,
                     const report::ReportData& data)
{
    // ticketLayouts is left at its default of true, so a document with a ticket layout comes back
    // flagged and is refused here instead of being printed with the built-in template.
    const ChosenFormat chosen = ChoosePrintFormat(dm.MainForm, ContextOf(dm), family, shortName, builtIn);
    if (chosen.ticketLayout)
        return false;
    return report::ShowReport(dm.MainForm, chosen.report, data.datasets, data.variables, chosen.lookup.preview,
                              chosen.copies(), chosen.rowsPerPage());
}

bool OpenPrintFormatSetup(TFormDM& dm, const QString& kind, const QString& shortName, const report::ReportData* data)
{
    // An unknown kind ends here without a message.
    Family family;
    if (!FamilyOfKind(kind, family))
        return false;
    // Mode "2" stands for global formats, as the message tells the operator. Admin passes whatever
    // the mode is, because for admin the dialog edits the global row itself.
    if (!dm.IsAdmin() && OperatorMode(ContextOf(dm), family) == QLatin1String("2")) {
        MsgBox(dm.MainForm, QStringLiteral("您在[基础资料->员工资料->") + Info(family).messageName +
                                QStringLiteral("]中设置的是使用[全局打印格式]。\r\r您无权进行[打印格式设置(即自定义格式)]操作！"),
               QStringLiteral("提示"), mb::Ok);
        return false;
    }
    // exec() blocks until done() has run its store, so the caller can look the format up again as
    // soon as this returns. data has to stay valid for that time, as the dialog keeps just the
    // pointer.
    TFormPrintFormat_ALL dialog(dm.MainForm, dm, kind, shortName, data);
    dialog.exec();
    return true;
}

TFormPrintFormat_ALL::TFormPrintFormat_ALL(QWidget* owner, TFormDM& dm, const QString& kind, const QString& shortName,
                                           const report::ReportData* data)
    : QDialog(owner), dm_(dm), data_(data), shortName_(shortName), row_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormPrintFormat_ALL"));
    // OpenPrintFormatSetup has already checked the kind, so the result is not tested again.
    FamilyOfKind(kind, family_);
    setFixedSize(663, 358);

    btBrowse = new QPushButton(QStringLiteral("浏览[&B]"), this);
    btDesign = new QPushButton(QStringLiteral("设计[&D]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    Label1 = new QLabel(QStringLiteral("打印格式文件："), this);
    Edit_FileName = new QLineEdit(this);
    CheckBox1 = new QCheckBox(QStringLiteral("打印前先预览"), this);
    lbCopies = new QLabel(QStringLiteral("打印份数："), this);
    Edit_Copies = new QLineEdit(this);
    lbRows = new QLabel(QStringLiteral("每页打印行数："), this);
    Edit_Rows = new QLineEdit(this);
    lbMessage = new QLabel(QStringLiteral("系统默认的打印格式存放位置是："), this);
    lbRootPath = new QLabel(this);
    Memo1 = new QPlainTextEdit(kMemo, this);
    Memo1->setReadOnly(true);
    // In a QDialog push buttons are auto-default, so Enter in one of the edits would press a
    // button such as Browse.
    for (auto* b : {btBrowse, btDesign, btExit})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btBrowse);
    buttons->addWidget(btDesign);
    buttons->addWidget(btExit);
    buttons->addStretch();
    auto* file = new QHBoxLayout;
    file->addWidget(Label1);
    file->addWidget(Edit_FileName, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(CheckBox1);
    options->addWidget(lbCopies);
    options->addWidget(Edit_Copies);
    options->addWidget(lbRows);
    options->addWidget(Edit_Rows);
    options->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(file);
    layout->addLayout(options);
    layout->addWidget(lbMessage);
    layout->addWidget(lbRootPath);
    layout->addWidget(Memo1, 1);

    const FamilyInfo& info = Info(family_);
    // Opens the one row of this format. The short name is bound as :sn instead of being joined
    // into the text, and the table is named so that store() can write the row back.
    row_.Open(QStringLiteral("SELECT * FROM ") + info.table.sql(dm.MainConnection.dialect()) +
                  QStringLiteral(" WHERE ShortName=:sn"),
              {{QStringLiteral("sn"), shortName}}, info.table);
    const bool found = row_.count() > 0;
    // With no row every field reads as null, so the texts below come out empty and the preview box
    // unticked.
    const auto field = [&](const char* name) { return found ? row_.value(0, QString::fromLatin1(name)) : QVariant(); };

    QString rows, copies, attribute;
    if (family_ == Family::Bill) {
        // The two flags decide which boxes are visible and also which values store() writes.
        // Copies need the kind to be in both lists.
        inRows_ = InKindList(DialogRowsList, shortName);
        inCopies_ = inRows_ && InKindList(DialogCopiesList, shortName);
        if (inRows_) {
            rows = wholeNumberOrEmpty(field("AllRows"));
            // A missing copy count is shown as 1, so an admin who closes the dialog without
            // touching it stores 1.
            copies = wholeNumberOrEmpty(field("AllCopies"));
            if (copies.isEmpty())
                copies = QStringLiteral("1");
        }
        attribute = field("Attribute").toString();
    }
    lbRows->setVisible(inRows_);
    Edit_Rows->setVisible(inRows_);
    lbCopies->setVisible(inCopies_);
    Edit_Copies->setVisible(inCopies_);

    QString fileName = field("FileName").toString();
    bool preview = field("Preview").toString() == QLatin1String("T");
    fullName_ = field("FullName").toString();
    // Needs fullName_ from the line above. Browsing starts in this folder and resolved() looks
    // names up from it.
    ownFolder_ = OwnFolder(dm.ProgramFolder, family_) + fullName_ + QLatin1Char('/');
    lbRootPath->setText(ownFolder_);

    IniFile* ini = dm.IniPrintFormat.get();
    QString caption = QStringLiteral("<<") + fullName_ + attribute + QStringLiteral(">>打印格式设置");
    // store() makes the same test to pick its target, so the two must stay alike, or the dialog
    // would show one source and write to the other. For an ordinary login the table's file name
    // and preview flag serve as defaults: they show until the settings file has a value under this
    // short name.
    if (dm.LoginName.toLower() == QLatin1String("admin")) {
        caption += QStringLiteral(" ( 全局打印格式 )");
    } else {
        caption += QStringLiteral(" ( 自定义打印格式 )");
        if (ini) {
            fileName = ini->ReadString(shortName, QStringLiteral("FileName"), fileName);
            preview = ini->ReadBool(shortName, QStringLiteral("Preview"), preview);
        }
    }
    setWindowTitle(caption);
    Edit_FileName->setText(fileName);
    CheckBox1->setChecked(preview);
    Edit_Rows->setText(ini ? ini->ReadString(shortName, QStringLiteral("AllRows"), rows) : rows);
    Edit_Copies->setText(ini ? ini->ReadString(shortName, QStringLiteral("AllCopies"), copies) : copies);

    connect(btBrowse, &QPushButton::clicked, this, &TFormPrintFormat_ALL::btBrowseClick);
    connect(btDesign, &QPushButton::clicked, this, &TFormPrintFormat_ALL::btDesignClick);
    // Exit, Esc and the window's close button all end in reject(), which calls done(), so each of
    // them stores.
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFormPrintFormat_ALL::resolved() const
{
    // Works on the text now in the box, so a name that is typed but not yet stored is the one that
    // gets designed or published.
    return ResolveIn(ownFolder_, Edit_FileName->text(), dm_.ProgramFolder);
}

void TFormPrintFormat_ALL::btBrowseClick()
{
    // Changes the box alone; nothing is written until the dialog closes.
    const QString chosen = chooseFile(this, fullName_, ownFolder_, kFilterBill);
    if (!chosen.isEmpty())
        Edit_FileName->setText(StoredFileName(dm_.ProgramFolder, chosen));
}

void TFormPrintFormat_ALL::btDesignClick()
{
    if (Edit_FileName->text().isEmpty())
        return;
    design(this, family_, fullName_, resolved(), data_);
}

void TFormPrintFormat_ALL::done(int result)
{
    // The flag is set before store() runs, because store() can open a message box, and a second
    // done() during that box must not write again. The dialog closes even when storing failed,
    // after the message.
    if (!stored_) {
        stored_ = true;
        store();
    }
    QDialog::done(result);
}

void TFormPrintFormat_ALL::store()
{
    // An ordinary login writes to its settings file, in the section named by the short name, and
    // leaves the global row alone. Without a settings file the values are dropped silently.
    if (dm_.LoginName.toLower() != QLatin1String("admin")) {
        IniFile* ini = dm_.IniPrintFormat.get();
        if (!ini)
            return;
        // Rows and copies are written as typed; the table branch below converts them to numbers. A
        // write that throws skips the ones after it.
        try {
            ini->WriteString(shortName_, QStringLiteral("FileName"), Edit_FileName->text());
            ini->WriteBool(shortName_, QStringLiteral("Preview"), CheckBox1->isChecked());
            if (inRows_)
                ini->WriteString(shortName_, QStringLiteral("AllRows"), Edit_Rows->text());
            if (inCopies_)
                ini->WriteString(shortName_, QStringLiteral("AllCopies"), Edit_Copies->text());
        } catch (const IniError& e) {
            MsgBoxWithReason(this, QStringLiteral("保存失败！"), QString::fromStdString(e.what()), kHint,
                             mb::Ok | mb::IconWarning);
        }
        return;
    }
    // The dialog updates an existing row and does not create one.
    if (row_.count() == 0)
        return;
    row_.setValue(0, QStringLiteral("FileName"), Edit_FileName->text());
    // The table keeps the flag as the text "T" or "F", while the settings file takes a bool.
    row_.setValue(0, QStringLiteral("Preview"), CheckBox1->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    QVariant number;
    // When the text is no whole number the column keeps its old value and the rest is still saved.
    if (inRows_ && numberValue(Edit_Rows->text(), number))
        row_.setValue(0, QStringLiteral("AllRows"), number);
    if (inCopies_ && numberValue(Edit_Copies->text(), number))
        row_.setValue(0, QStringLiteral("AllCopies"), number);
    // The file is attached before ApplyUpdates, so what it puts into the row goes out in the same
    // update as the name. An empty name attaches nothing. A row whose ID is not above zero is not
    // written, and its edits are lost in Close().
    try {
        if (!Edit_FileName->text().isEmpty())
            AttachTemplateFile(row_, 0, resolved(), dm_.GetServerNow());
        if (row_.value(0, QStringLiteral("ID")).toInt() > 0)
            row_.ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::Ok | mb::IconWarning);
    }
    row_.Close();
}

namespace {

// Shows "单据名称" as FullName + Attribute, read-only.
class BillNameModel : public RowSetModel {
public:
    BillNameModel(RowSet& rows, QObject* parent) : RowSetModel(rows, parent) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        // rowSet() is not const while data() has to be; the cast serves reading alone.
        RowSet& rs = const_cast<BillNameModel*>(this)->rowSet();
        // Changes just what the grid shows. rows_ still returns the bare FullName, which the
        // folder names and the designer's title use, so FullName "A" with Attribute "B" shows "AB"
        // but is looked up under "A".
        if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole) &&
            index.column() == rs.columnIndex(QStringLiteral("FullName")))
            return rs.value(index.row(), QStringLiteral("FullName")).toString() +
                   rs.value(index.row(), QStringLiteral("Attribute")).toString();
        return RowSetModel::data(index, role);
    }
};

// What sets one family's list window apart: object name, caption and query. objectName points to a
// string literal, so copies of the struct stay valid.
struct ListSpec {
    const char* objectName;
    QString caption;
    QString select;
};

ListSpec specOf(Family family)
{
    // The document list leaves out kinds whose IsPrint is not 'T'. Gsp breaks out to the return
    // below the switch, so every path returns a value.
    switch (family) {
    case Family::Bill:
        return {"FormPrintFormat_DJ", QStringLiteral("单据打印格式设置 ( 全局打印格式 )"),
                QStringLiteral("select * from GG_PZ where IsPrint='T' order by ID")};
    case Family::Report:
        return {"FormPrintFormat_BB", QStringLiteral("业务报表打印格式设置 ( 全局打印格式 )"),
                QStringLiteral("select * from GG_BB order by ID")};
    case Family::Gsp: break;
    }
    return {"FormPrintFormat_GSP", QStringLiteral("GSP报表打印格式设置 ( 全局打印格式 )"),
            QStringLiteral("select * from GSP_BB order by ID")};
}

}  // namespace

TFormPrintFormat_List::TFormPrintFormat_List(QWidget* owner, TFormDM& dm, Family family)
    : TChildForm(owner, QString::fromLatin1(specOf(family).objectName), specOf(family).caption),
      dm_(dm),
      family_(family),
      rows_(dm.MainConnection)
{
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbDesign = new QPushButton(QStringLiteral("设计[&D]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    DBGridEh1 = new DataGrid(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(tbSave);
    bar->addWidget(tbDesign);
    bar->addWidget(tbExit);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);

    // Comes before the model and the grid set-up, because both take their columns from the opened
    // row set.
    rows_.Open(specOf(family).select, {}, Info(family).table);
    rootFolder_ = OwnFolder(dm.ProgramFolder, family);
    RowSetModel* model = family == Family::Bill ? new BillNameModel(rows_, this) : new RowSetModel(rows_, this);
    // Shows Preview as a tick box.
    model->setCheckColumn(rows_.columnIndex(QStringLiteral("Preview")), true);
    DBGridEh1->setModel(model);

    // The grid's columns are the table's, in its order: the listed ones are shown in the list's
    // order with their titles, every other one stays out of sight.
    QList<GridColumn>& columns = DBGridEh1->columns();
    // Hides and locks every column first; add() then releases the listed ones, so a new table
    // column stays hidden until it is named here.
    for (GridColumn& c : columns) {
        c.visible = false;
        c.readOnly = true;
    }
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    int place = 0;
    // A field that the table lacks is skipped before place is raised, so it leaves no gap in the
    // order.
    const auto add = [&](const QString& field, const QString& title, int width, bool readOnly) {
        const int i = DBGridEh1->columnOf(field);
        if (i < 0)
            return;
        GridColumn& c = columns[i];
        c.title = title;
        c.width = width;
        c.visible = true;
        c.readOnly = readOnly;
        if (!readOnly)
            c.titleColor = QColor(Qt::blue);
        c.ellipsis = field == QLatin1String("FileName");
        // moveSection takes visual positions while i is the logical one, and earlier moves shift
        // the rest. With ID, FileName, FullName, moving FullName to 0 leaves FileName at visual
        // position 2, from where it goes to 1.
        header->moveSection(header->visualIndex(i), place++);
    };
    if (family == Family::Bill) {
        add(QStringLiteral("FullName"), QStringLiteral("单据名称"), 250, true);
        add(QStringLiteral("FileName"), QStringLiteral("打印格式文件"), 500, false);
        add(QStringLiteral("AllCopies"), QStringLiteral("打印份数"), 64, false);
        add(QStringLiteral("AllRows"), QStringLiteral("每页行数"), 61, false);
    } else {
        add(QStringLiteral("FullName"), QStringLiteral("报表名称"), 207, true);
        add(QStringLiteral("FileName"), QStringLiteral("打印格式文件"), 500, false);
    }
    add(QStringLiteral("Preview"), QStringLiteral("预览"), 36, false);
    add(QStringLiteral("AddDate"), QStringLiteral("添加日期"), 150, true);
    DBGridEh1->applyColumns();
    // Lets eventFilter see F4 before the table does.
    DBGridEh1->view()->installEventFilter(this);

    connect(tbSave, &QPushButton::clicked, this, &TFormPrintFormat_List::tbSaveClick);
    connect(tbDesign, &QPushButton::clicked, this, &TFormPrintFormat_List::tbDesignClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { tbDesignClick(); });
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this] { FileNameButtonClick(); });
}

int TFormPrintFormat_List::currentRow() const
{
    // With no current cell the first row is used; -1 is returned for an empty list.
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 ? row : (rows_.count() > 0 ? 0 : -1);
}

QString TFormPrintFormat_List::resolved(int row) const
{
    // The row's folder is built from the stored FullName, without the attribute that the document
    // grid shows after it.
    return ResolveIn(rootFolder_ + rows_.value(row, QStringLiteral("FullName")).toString(),
                     rows_.value(row, QStringLiteral("FileName")).toString(), dm_.ProgramFolder);
}

bool TFormPrintFormat_List::eventFilter(QObject* watched, QEvent* event)
{
    // The index from rows_ can be compared with the view's column, because moving header sections
    // does not change logical columns. Returning true keeps the key from the table.
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4 &&
        DBGridEh1->view()->currentIndex().column() == rows_.columnIndex(QStringLiteral("FileName"))) {
        FileNameButtonClick();
        return true;
    }
    return TChildForm::eventFilter(watched, event);
}

void TFormPrintFormat_List::FileNameButtonClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString fullName = rows_.value(row, QStringLiteral("FullName")).toString();
    const QString chosen =
        chooseFile(this, fullName, rootFolder_ + fullName, family_ == Family::Bill ? kFilterBill : kFilterReport);
    if (chosen.isEmpty())
        return;
    // Goes into the row set alone. The file is attached and the row written when the list is
    // saved, and closing before that asks first.
    rows_.setValue(row, QStringLiteral("FileName"), StoredFileName(dm_.ProgramFolder, chosen));
    DBGridEh1->model()->refresh();
}

void TFormPrintFormat_List::tbDesignClick()
{
    const int row = currentRow();
    if (row < 0 || rows_.value(row, QStringLiteral("FileName")).toString().isEmpty())
        return;
    // Designs the file named in the row now, saved or not. No data is passed, so the designer gets
    // null.
    design(this, family_, rows_.value(row, QStringLiteral("FullName")).toString(), resolved(row));
}

void TFormPrintFormat_List::tbSaveClick()
{
    try {
        // Read once, so the files published by one save share one time.
        const QDateTime now = dm_.GetServerNow();
        for (int row = 0; row < rows_.count(); ++row) {
            // Rows without a file name have nothing to attach, but their other edits are still
            // written below.
            if (!rows_.value(row, QStringLiteral("FileName")).toString().isEmpty())
                AttachTemplateFile(rows_, row, resolved(row), now);
        }
        // Runs after the whole loop, so a database error while a file is being attached writes
        // none of the rows.
        rows_.ApplyUpdates();
    } catch (const db::DbError& e) {
        // Rows ahead of the failing one may already have changed, so the grid is refreshed here
        // too.
        DBGridEh1->model()->refresh();
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    DBGridEh1->model()->refresh();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

void TFormPrintFormat_List::closeEvent(QCloseEvent* event)
{
    // No is the default button. Ignoring the event keeps the window open with its edits, so the
    // rows are closed after this question.
    if (rows_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        event->ignore();
        return;
    }
    rows_.Close();
    TChildForm::closeEvent(event);
}

TFormPrintFormat_DJ::TFormPrintFormat_DJ(QWidget* owner) : TFormPrintFormat_List(owner, *FormDM, Family::Bill)
{
}

TFormPrintFormat_BB::TFormPrintFormat_BB(QWidget* owner) : TFormPrintFormat_List(owner, *FormDM, Family::Report)
{
}

TFormPrintFormat_GSP::TFormPrintFormat_GSP(QWidget* owner) : TFormPrintFormat_List(owner, *FormDM, Family::Gsp)
{
}

// The windows are made when they are opened, not here, so this can run before FormDM is set. The
// string arguments are not used.
void RegisterPrintFormatWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormPrintFormat_DJ"),
                             [](QWidget* owner, const QStringList&) { return new TFormPrintFormat_DJ(owner); });
    WindowRegistry::Register(QStringLiteral("TFormPrintFormat_BB"),
                             [](QWidget* owner, const QStringList&) { return new TFormPrintFormat_BB(owner); });
    WindowRegistry::Register(QStringLiteral("TFormPrintFormat_GSP"),
                             [](QWidget* owner, const QStringList&) { return new TFormPrintFormat_GSP(owner); });
}
