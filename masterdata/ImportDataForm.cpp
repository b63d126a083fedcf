/*
 * Copies rows of an Excel sheet into the rows behind the caller's grid, guided by an editable
 * mapping of fields to sheet titles. The constructor loads the mapping for its key or seeds one,
 * and OpenWorkbook reads the sheet, resets position_ and offers its titles as choices.
 * spImportClick turns the ticked mapping rows into a list parallel to the sheet's columns, which
 * AppendSheetRows follows cell by cell. An import needs a sheet opened before it, which sheetOpen_
 * records, and position_ keeps a repeated import of the same open sheet from appending its rows
 * twice.
 */
#include "ImportDataForm.h"

#include "session/DMForm.h"
#include "db/DateTimeUtils.h"
#include "db/RowSet.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"

#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("提示：");
// The sheet asked for when a workbook does not consist of exactly one sheet.
const QString kSheet = QStringLiteral("Sheet1");

// Renders a cell for the refusal message. Fifteen significant digits keep 12345678 as "12345678",
// where the default six would give "1.23457e+07", and hide binary noise such as
// 0.30000000000000004.
QString cellText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// A text date of another program's writing ("2025/12/1", "2025.12.1") goes into a date column as a date.
QVariant sheetValue(const RowSet& target, int column, const QVariant& cell)
{
    // Only text bound for a datetime column is parsed. Real dates, numbers and text for other
    // columns pass through untouched.
    if (cell.typeId() != QMetaType::QString || target.columns()[column].LX != QLatin1String("datetime"))
        return cell;
    // Text that does not parse as a date goes on unchanged, so TrySetValue decides whether the
    // column can hold it.
    const auto date = DateTimeUtils::ParseImportedDateText(cell.toString());
    return date ? QVariant(*date) : cell;
}

}  // namespace

namespace masterdata {

QString AppendSheetRows(RowSet& target, const XlsxTable& sheet, const QList<ImportField>& fields, int& position)
{
    // All names are resolved before the first Append, so an unknown field returns with the target
    // untouched.
    QList<int> columns;  // target column by sheet column, -1 for none
    for (const ImportField& f : fields) {
        // The placeholder keeps the list aligned with the sheet's columns: if the second of three
        // columns is mapped to target column 4, the list is -1, 4, -1.
        if (f.field.isEmpty()) {
            columns << -1;
            continue;
        }
        const int c = target.columnIndex(f.field);
        if (c < 0)
            return QStringLiteral("[%1]不是要导入数据的字段").arg(f.title.isEmpty() ? f.field : f.title);
        columns << c;
    }
    // Marks where a failed run is cut off again: with 10 rows present and a refusal in the third
    // sheet row, rows 10 to 12 are removed.
    const int first = target.count();
    for (int at = position; at < sheet.Rows.size(); ++at) {
        const QVariantList& cells = sheet.Rows[at];
        const int row = target.Append();
        // A sheet row may hold fewer cells than there are titles; the columns beyond its end stay
        // as Append left them.
        for (int i = 0; i < columns.size() && i < cells.size(); ++i) {
            if (columns[i] < 0 || target.TrySetValue(row, columns[i], sheetValue(target, columns[i], cells[i])))
                continue;
            // None of the sheet goes in: the mended sheet is then imported whole, without doubles.
            target.RemoveFrom(first);
            // The sheet's own row number: titles are row 1.
            return QStringLiteral("第%1行[%2]列的值“%3”不能存入[%4]")
                .arg(at + 2)
                .arg(sheet.Titles.value(i), cellText(cells[i]), fields[i].title.isEmpty() ? fields[i].field : fields[i].title);
        }
    }
    // Moves only after full success. A second call with the same sheet then starts at its end and
    // appends nothing, while a refused call can be repeated from the old position.
    position = int(sheet.Rows.size());
    return {};
}

}  // namespace masterdata

// The dialog keeps a reference to the caller's grid, so that grid has to live as long as the
// dialog.
TFormImportData::TFormImportData(QWidget* owner, DataGrid& target, const QString& key, TFormDM& dm)
    : QDialog(owner), dm_(dm), target_(target), key_(key), mapping_(std::make_unique<RowSet>(dm.MainConnection))
{
    setWindowTitle(QStringLiteral("导入外部数据"));
    resize(640, 480);

    auto* hint = new QLabel(QStringLiteral(
        "[数据源文件]必须是Excel文件，它的第1个工作表的表名是[Sheet1]；该工作表中第1行是表栏，第2行开始是数据，"
        "数据行中不能有空行。在点击[导入]前，务必先关闭[数据源文件]，否则不能成功导入。"));
    hint->setWordWrap(true);
    edFile = new QLineEdit;
    edFile->setReadOnly(true);
    spBrowse = new QPushButton(QStringLiteral("浏览..."));
    spImport = new QPushButton(QStringLiteral("导入[&I]"));
    spExit = new QPushButton(QStringLiteral("退出[&E]"));
    tbSave = new QPushButton(QStringLiteral("保存定义[&S]"));
    tbDelete = new QPushButton(QStringLiteral("清空定义[&D]"));
    BitBtn1 = new QPushButton(QStringLiteral("全选"));
    BitBtn2 = new QPushButton(QStringLiteral("全撤"));
    // Without this, Enter pressed in the dialog could click one of the buttons.
    for (QPushButton* b : {spBrowse, spImport, spExit, tbSave, tbDelete, BitBtn1, BitBtn2})
        b->setAutoDefault(false);

    mapping_->Open(QStringLiteral("SELECT * FROM GG_IMPORT WHERE BBName=:bbname ORDER BY XH"), {{QStringLiteral("bbname"), key_}},
                   db::Name("GG_IMPORT"));
    if (mapping_->count() == 0) {
        // A key without a saved mapping starts from the caller's visible columns, nothing ticked.
        int xh = 0;
        for (int column : VisibleColumns(*target_.view())) {
            const GridColumn& c = target_.columns().at(column);
            const int row = mapping_->Append();
            mapping_->setValue(row, QStringLiteral("BBName"), key_);
            // Numbering follows the visible columns from 1, and the query's ORDER BY XH brings
            // saved rows back in that order.
            mapping_->setValue(row, QStringLiteral("XH"), ++xh);
            mapping_->setValue(row, QStringLiteral("ZD"), c.field);
            mapping_->setValue(row, QStringLiteral("ZDMC"), c.title.left(50));
            mapping_->setValue(row, QStringLiteral("BL"), QString());
            mapping_->setValue(row, QStringLiteral("XZ"), QStringLiteral("F"));
        }
    }

    model_ = new RowSetModel(*mapping_, this);
    model_->setCheckColumn(mapping_->columnIndex(QStringLiteral("XZ")), true);
    grid_ = new DataGrid;
    grid_->setModel(model_);
    const struct {
        const char* field;
        const char* title;
        int width;
        bool readOnly;
    } shown[] = {{"XH", "序号", 50, true}, {"ZDMC", "导入项目", 160, true}, {"BL", "数据源文件表栏", 200, false}, {"XZ", "选择", 50, false}};
    // Everything is hidden first, so BBName and ZD stay out of sight, although the import still
    // reads ZD from the row set.
    for (GridColumn& c : grid_->columns())
        c.visible = false;
    for (const auto& s : shown) {
        GridColumn& c = grid_->columns()[grid_->columnOf(QString::fromLatin1(s.field))];
        c.title = QString::fromUtf8(s.title);
        c.width = s.width;
        c.visible = true;
        c.readOnly = s.readOnly;
    }
    grid_->applyColumns();
    // Choosing a sheet title adjusts the tick of the same row. That adjustment writes XZ through
    // the model too, but a signal for XZ fails the column test, so the two do not call each other
    // endlessly.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex&) {
        if (from.column() == mapping_->columnIndex(QStringLiteral("BL")))
            SQL_ZBBLChange(from.row());
    });

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("数据源文件(Excel)：")));
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(spBrowse);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {tbSave, tbDelete, BitBtn1, BitBtn2})
        tools->addWidget(b);
    tools->addStretch(1);
    tools->addWidget(spImport);
    tools->addWidget(spExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(fileRow);
    layout->addWidget(grid_, 1);
    layout->addLayout(tools);

    connect(spBrowse, &QPushButton::clicked, this, &TFormImportData::spBrowseClick);
    connect(spImport, &QPushButton::clicked, this, &TFormImportData::spImportClick);
    connect(spExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(tbSave, &QPushButton::clicked, this, &TFormImportData::tbSaveClick);
    connect(tbDelete, &QPushButton::clicked, this, &TFormImportData::tbDeleteClick);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Choice(true); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Choice(false); });
}

TFormImportData::~TFormImportData()
{
    // The grid's model is a child, so it would outlive the rows it shows (members end before the
    // dialog's base, whose end hides a shown dialog and asks the grid for its rows once more).
    delete model_;
}

void TFormImportData::warn(const QString& text)
{
    MsgBox(this, text, kCaption, mb::IconWarning);
}

// Accepting, rejecting and closing the window all come through here. The workbook is released and
// its rows dropped, so a dialog shown again needs a file opened before it can import.
void TFormImportData::done(int result)
{
    book_.Close();
    sheet_ = {};
    sheetOpen_ = false;
    QDialog::done(result);
}

void TFormImportData::Choice(bool state)
{
    // Rows without a sheet title are ticked as well; the import passes over them because their BL
    // is empty.
    const int xz = mapping_->columnIndex(QStringLiteral("XZ"));
    for (int row = mapping_->count() - 1; row >= 0; --row)
        mapping_->setValue(row, xz, state ? QStringLiteral("T") : QStringLiteral("F"));
    // The values were written past the model, so the view has to be told.
    model_->refresh();
}

// Keeps the tick in step with the title: picking one sets "T", picking the empty entry sets "F".
// The user can still change the tick afterwards.
void TFormImportData::SQL_ZBBLChange(int row)
{
    const bool mapped = !mapping_->value(row, QStringLiteral("BL")).toString().isEmpty();
    const QModelIndex xz = model_->index(row, mapping_->columnIndex(QStringLiteral("XZ")));
    model_->setData(xz, mapped ? QStringLiteral("T") : QStringLiteral("F"), Qt::EditRole);
}

void TFormImportData::spBrowseClick()
{
    QFileDialog dialog(this, QStringLiteral("选择数据源"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a missing file is told in our own words
    dialog.setNameFilter(QStringLiteral("Excel files (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    if (!edFile->text().isEmpty())
        dialog.setDirectory(QFileInfo(edFile->text()).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenWorkbook(dialog.selectedFiles().constFirst());
}

void TFormImportData::OpenWorkbook(const QString& path)
{
    edFile->setText(path);
    if (!QFileInfo::exists(path)) {
        warn(QStringLiteral("[数据源文件]不存在！"));
        return;
    }
    // The former sheet is dropped before the new one is tried, so a failed opening leaves nothing
    // to import by mistake.
    book_.Close();
    sheet_ = {};
    sheetOpen_ = false;
    position_ = 0;
    QString error;
    bool opened = false;
    bool read = false;
    {
        // The block ends the wait cursor before a message box can appear.
        WaitCursor wait;
        opened = book_.Open(path, error);
        // A workbook of one sheet leaves no doubt which sheet is meant.
        const QStringList names = book_.SheetNames();
        // ReadSheet is tried only on a workbook that opened; either failure leaves its reason in
        // error.
        read = opened && book_.ReadSheet(names.size() == 1 ? names.constFirst() : kSheet, sheet_, error);
    }
    // A failed opening also leaves read false, so this test catches an unreadable file from both
    // steps and has to stand before the two narrower ones.
    if (!read && book_.FileUnreadable()) {
        // Only then can closing the file elsewhere help.
        warn(QStringLiteral("打开数据源文件失败！\n\n失败原因：") + error + QStringLiteral("\n\n解决方法：请先关闭[") + path +
             QStringLiteral("]，然后再尝试导入!"));
        return;
    }
    if (!opened) {
        ShowErrorBox(this, error);
        return;
    }
    if (!read) {
        warn(QStringLiteral("打开数据源文件失败！\n\n失败原因：") + error);
        return;
    }
    if (sheet_.Titles.isEmpty()) {
        warn(QStringLiteral("[数据源文件]无数据！"));
        sheet_ = {};
        return;
    }
    sheetOpen_ = true;
    // The empty choice unmaps a field.
    QStringList titles{QString()};
    // Empty and repeated titles are offered once or not at all: A, empty, A, B gives the choices
    // empty, A, B. A repeated title means its first column, since the import looks it up with
    // indexOf.
    for (const QString& t : sheet_.Titles)
        if (!t.isEmpty() && !titles.contains(t))
            titles << t;
    grid_->columns()[grid_->columnOf(QStringLiteral("BL"))].pickList = titles;
    grid_->applyColumns();
}

void TFormImportData::spImportClick()
{
    if (!sheetOpen_) {
        warn(QStringLiteral("请先选择[数据源文件]！"));
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要导入数据吗?"), kCaption, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    if (mapping_->count() == 0)
        return;

    // One entry per sheet column; an entry left empty makes AppendSheetRows skip that column.
    QList<masterdata::ImportField> fields(sheet_.Titles.size());
    bool any = false;
    for (int row = 0; row < mapping_->count(); ++row) {
        const QString bl = mapping_->value(row, QStringLiteral("BL")).toString();
        if (mapping_->value(row, QStringLiteral("XZ")).toString() != QLatin1String("T") || bl.isEmpty())
            continue;
        // A saved mapping may name titles of a different workbook. The cursor goes to the
        // offending row, and nothing has been appended yet because the whole mapping is checked
        // first.
        const int column = int(sheet_.Titles.indexOf(bl));
        if (column < 0) {
            grid_->view()->setCurrentIndex(model_->index(row, mapping_->columnIndex(QStringLiteral("BL"))));
            warn(QStringLiteral("当前行的[数据源文件表栏]在[数据源文件]中不存在！"));
            return;
        }
        // Two rows naming one sheet column: the later one wins.
        fields[column] = {mapping_->value(row, QStringLiteral("ZD")).toString(), mapping_->value(row, QStringLiteral("ZDMC")).toString()};
        any = true;
    }
    if (!any) {
        warn(QStringLiteral("请先设置[数据源文件表栏]，然后再导入！"));
        return;
    }

    QString error;
    {
        WaitCursor wait;
        target_.setEnabled(false);
        error = masterdata::AppendSheetRows(target_.model()->rowSet(), sheet_, fields, position_);
        // Needed after a refusal too, since rows were appended and taken out behind the model's
        // back.
        target_.model()->refresh();
        target_.setEnabled(true);
    }
    if (!error.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("导入失败！"), error, kCaption, mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("导入成功！"), kCaption, mb::Ok);
}

void TFormImportData::tbSaveClick()
{
    grid_->commitEdit();  // an open editor writes its text first
    try {
        mapping_->ApplyUpdates();
    } catch (const db::DbError& e) {
        // the transaction is over: the guard rolled it back before the box
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kCaption, mb::IconWarning);
        return;
    }
    model_->refresh();
    MsgBox(this, QStringLiteral("保存成功！"), kCaption, mb::Ok);
}

// Goes from the last row down so that a removal does not shift rows still to be visited. The
// mapping table changes only with tbSaveClick.
void TFormImportData::tbDeleteClick()
{
    for (int row = mapping_->count() - 1; row >= 0; --row)
        mapping_->Remove(row);
    model_->refresh();
}
