/*
 * Runs the entry window for opening partner balances on top of the shared goods document frame.
 * The constructor sets the kind's rules, builds the controls, calls start(), then adjusts the grid
 * columns and loads the last number of the list. Text typed in a cell arrives through
 * lineTextEntered and a click on a cell's button through ellipsisClicked; both lead to the same
 * partner, department and employee methods. These write through writeLine and finish with
 * lineUpdated, while changes of an amount pass through lineFieldChanged to the footer total.
 */
#include "QC_WLDForm.h"

#include "OpeningPartnerBalances.h"

#include "OpeningNumbers.h"
#include "session/DMForm.h"
#include "db/Db.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QAction>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using namespace reports;

namespace {
// A null value becomes an empty string and outer blanks go, so a null and a blank column compare
// alike in the checks below.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
constexpr int kVkShift = 0x10;
constexpr int kVkTab = 0x09;
}  // namespace

TFormQC_WLD::TFormQC_WLD(QWidget* owner, TFormDM& dm, bool asTab)
    : TOpeningBalanceForm(owner, dm, QStringLiteral("FormQC_WLD"), OpeningPartnerKind(), asTab)
{
    // Without a valid session date the rules get today's date.
    UseOpeningPartnerRules(doc_->kind(), dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate());
    doc_->kind().defaults = [](GoodsDocument& d) {
        d.setHeaderValue(QStringLiteral("ZY"), QString());
        d.setHeaderValue(QStringLiteral("BZ"), QString());
    };
    tbPrint->setVisible(false);
    sumColumns = {QStringLiteral("WJS")};

    DBMemo_BZ = new QPlainTextEdit;
    DBMemo_BZ->setObjectName(QStringLiteral("DBMemo_BZ"));
    DBMemo_BZ->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    DBMemo_BZ->setMaximumHeight(48);
    MemoEnterKeys(DBMemo_BZ);
    // Tag 0: the note stays editable while the document is approved.
    addHeaderField(1, 0, QStringLiteral("备注："), DBMemo_BZ, 0);

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QGridLayout(bottom);
    Memo_Note = new QPlainTextEdit(bottom);
    Memo_Note->setObjectName(QStringLiteral("Memo_Note"));
    Memo_Note->setReadOnly(true);
    Memo_Note->setFocusPolicy(Qt::NoFocus);
    Memo_Note->setMaximumHeight(64);
    Memo_Note->setPlainText(
        QStringLiteral("当[款项类型]为[累计消费]时,[应结算金额]、[已结算金额]及[结算期至]没有意义,[未结算金额]表示[累计消费]。\n"
                       "当[款项类型]为[会员充值]时,[应结算金额]表示[累计充值]、[已结算金额]表示[累计消费],[未结算金额]表示[当前余额],[结算期至]没有意义。\n"
                       "当[款项类型]为[会员积分]时,[应结算金额]表示[累计积分]、[已结算金额]表示[兑现积分],[未结算金额]表示[剩余积分],[结算期至]没有意义。"));
    bottomLayout->addWidget(Memo_Note, 0, 0, 1, 4);
    Edit_ZDR = new QLineEdit(bottom);
    Edit_ZDR->setObjectName(QStringLiteral("Edit_ZDR"));
    Edit_SHR = new QLineEdit(bottom);
    Edit_SHR->setObjectName(QStringLiteral("Edit_SHR"));
    for (QLineEdit* e : {Edit_ZDR, Edit_SHR}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    bottomLayout->addWidget(new QLabel(QStringLiteral("制单人："), bottom), 1, 0);
    bottomLayout->addWidget(Edit_ZDR, 1, 1);
    bottomLayout->addWidget(new QLabel(QStringLiteral("审核人："), bottom), 1, 2);
    bottomLayout->addWidget(Edit_SHR, 1, 3);
    // The cast holds as long as the frame's own layout is a QVBoxLayout; another layout type there
    // would break it.
    static_cast<QVBoxLayout*>(layout())->addWidget(bottom);

    // Opens the picker that belongs to the cell, whatever the case of the field name. The employee
    // cell passes empty text with picker set, so its list opens unfiltered.
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (!doc_->isOpen() || doc_->approved())
            return;
        if (field.compare(QLatin1String("DWBM"), Qt::CaseInsensitive) == 0)
            PickPartnerClick();
        else if (field.compare(QLatin1String("BMBM"), Qt::CaseInsensitive) == 0)
            PickDepartmentClick();
        else if (field.compare(QLatin1String("JBRMC"), Qt::CaseInsensitive) == 0)
            EmployeeEntered(currentLine(), QString(), true);
    });

    // Created before start() because refreshControls uses this model through noteStoredNumber.
    numbers = new QStringListModel(this);
    numberList = AddNumberList(Edit_ID, numbers, [this] { Edit_IDExit(); });
    connect(tbSave, &QAction::triggered, this, [this] { noteStoredNumber(); });
    start();
    // The loop holds references, so it changes the grid's own column entries, and applyColumns()
    // after it puts them into effect. Field names are raised to upper case first because the
    // comparisons are exact.
    for (GridColumn& c : grid_->columns()) {
        const QString f = c.field.toUpper();
        if (f == QLatin1String("KXLX"))
            c.pickList = PartnerBalanceKinds();
        else if (f == QLatin1String("DWBM"))
            c.footer = QStringLiteral("合 计");
        else if (f == QLatin1String("YJS") || f == QLatin1String("EJS") || f == QLatin1String("WJS"))
            c.decimals = 2;
    }
    grid_->applyColumns();
    fillNumbers();
    // The latest document (by date, then number) is shown at once.
    if (!numbers->stringList().isEmpty())
        OpenNumber(numbers->stringList().constLast());
}

TFormQC_WLD::~TFormQC_WLD() = default;

void TFormQC_WLD::fillNumbers() { FillOpeningNumbers(dm_.MainConnection, QStringLiteral("QCWLD_ZB"), numbers); }

void TFormQC_WLD::noteStoredNumber() { NoteStoredNumber(*doc_, numbers); }

void TFormQC_WLD::documentLoaded(GoodsDocument::LoadResult result)
{
    TGoodsDocumentForm::documentLoaded(result);
    RowSet& lines = doc_->lines();
    const int due = lines.columnIndex(QStringLiteral("JSQZ"));
    if (due >= 0) {
        // A copy of the column's display settings is changed and set back, which keeps its other
        // settings.
        RowSet::Column::Display d = lines.columns()[due].display;
        d.format = QStringLiteral("yyyy/MM/dd");
        lines.SetDisplay(due, d);
    }
    DBMemo_BZ->setPlainText(text(doc_->headerValue(QStringLiteral("BZ"))));
    // A new document starts with the cursor in the partner cell of its first line.
    if (result == GoodsDocument::LoadResult::Created)
        setCurrentLine(0, QStringLiteral("DWBM"));
}

void TFormQC_WLD::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    // Only real changes: an unchanged approved document must not look edited.
    const QString note = DBMemo_BZ->toPlainText();
    // The stored text is trimmed here just as documentLoaded trims it for the box. A stored note
    // of "abc" with a trailing blank is shown as "abc" and compares equal, so leaving it alone
    // writes nothing.
    if (note != text(doc_->headerValue(QStringLiteral("BZ"))))
        doc_->setHeaderValue(QStringLiteral("BZ"), note);
}

void TFormQC_WLD::refreshControls()
{
    TGoodsDocumentForm::refreshControls();
    const bool open = doc_->isOpen();
    Edit_ZDR->setText(open ? text(doc_->headerValue(QStringLiteral("ZDR"))) : QString());
    Edit_SHR->setText(open ? text(doc_->headerValue(QStringLiteral("SHR"))) : QString());
    // An open document's note is not set again here: documentLoaded fills the box, and a refresh
    // in between would otherwise overwrite typing that writeHeader has not yet taken over.
    if (!open)
        DBMemo_BZ->clear();
    noteStoredNumber();
}

QString TFormQC_WLD::exportTitle() const { return dm_.Settings.DWMC + doc_->kind().caption; }

void TFormQC_WLD::refreshFooters()
{
    // The total comes from OpeningPartnerTotal over the document's lines and is put into the
    // column as ready text with two decimals. A negative index means the grid has no such column;
    // the footer is still redrawn.
    const int g = grid_->columnOf(QStringLiteral("WJS"));
    if (g >= 0)
        grid_->columns()[g].footer = FormatFloatText(12, 2, false, OpeningPartnerTotal(doc_->lines()));
    grid_->refreshFooter();
}

// Skips equal values, so entering the same partner or department again does not touch the row set.
void TFormQC_WLD::writeLine(int row, const QString& field, const QVariant& value)
{
    RowSet& lines = doc_->lines();
    if (lines.value(row, field) != value)
        lines.setValue(row, field, value);
}

// Fills a line from a partner. A picked code is looked up exactly, and if it has no row the line
// stays as it was. Typed text goes through FindPartnerByText, and if that finds nothing the
// partner, its name and the employee are cleared. Both successful routes then meet at the second
// query, which reads the partner's type and usual employee.
void TFormQC_WLD::PartnerEntered(int row, const QString& typed, bool picked)
{
    RowSet& lines = doc_->lines();
    if (row < 0 || row >= lines.count() || typed.trimmed().isEmpty() || doc_->approved())
        return;
    QString code, name;
    if (picked) {
        code = typed.trimmed();
        db::Query q(dm_.MainConnection, QStringLiteral("select MC from BM_WLDW where BM=:bm"));
        q.bind(QStringLiteral("bm"), code).exec();
        if (!q.next())
            return;
        name = text(q.value(0));
    } else if (!FindPartnerByText(dm_, this, typed.trimmed(), QStringLiteral("无符合条件的往来单位！"), code, name)) {
        SimulateKeys(kVkShift, kVkTab);
        writeLine(row, QStringLiteral("DWBM"), QVariant());
        writeLine(row, QStringLiteral("DWMC"), QVariant());
        writeLine(row, QStringLiteral("JBRMC"), QVariant());
        writeLine(row, QStringLiteral("KXLX"), QStringLiteral("应收账款"));
        // writeLine does not report a change, so the rules that hang on the kind of balance are
        // run by hand, here and in the successful branch.
        lineFieldChanged(row, QStringLiteral("KXLX"));
        lineUpdated(row);
        return;
    }
    db::Query q(dm_.MainConnection, QStringLiteral("select DWLX, LLR from BM_WLDW where BM=:bm"));
    q.bind(QStringLiteral("bm"), code).exec();
    const bool found = q.next();
    // A missing row or a null type counts as 0. Type 1 gives 应付账款, and 0, 2 or another value gives
    // 应收账款.
    const int type = found ? q.value(0).toInt() : 0;
    const QVariant employee = found ? q.value(1) : QVariant();
    writeLine(row, QStringLiteral("DWBM"), code);
    writeLine(row, QStringLiteral("DWMC"), name);
    writeLine(row, QStringLiteral("KXLX"), type == 1 ? QStringLiteral("应付账款") : QStringLiteral("应收账款"));
    lineFieldChanged(row, QStringLiteral("KXLX"));
    // LLR holds an employee code while the line keeps the name. With no code or no name found,
    // null is written, so the employee of the previous partner does not stay on the line.
    const QString handler = text(employee).isEmpty() ? QString() : GetNameByCode(dm_.MainConnection, QStringLiteral("BM_YG"), employee);
    writeLine(row, QStringLiteral("JBRMC"), handler.isEmpty() ? QVariant() : QVariant(handler));
    lineUpdated(row);
}

void TFormQC_WLD::PickPartnerClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0)
        return;
    QString code, name;
    // The code goes in as picked, which skips the text search and its no-match branch.
    if (PickPartner(code, name, QStringLiteral("GHS")))
        PartnerEntered(row, code, true);
}

// An exact code of an enabled department is taken at once; other text opens the picker. Cancelling
// the picker, or empty text, leaves the line unchanged.
void TFormQC_WLD::DepartmentEntered(int row, const QString& typed)
{
    if (row < 0 || row >= doc_->lines().count() || typed.trimmed().isEmpty())
        return;
    db::Query q(dm_.MainConnection, QStringLiteral("select BM, MC from BM_BM where BM=:bm and QY_FLAG=:qy"));
    q.bind(QStringLiteral("bm"), typed.trimmed()).bind(QStringLiteral("qy"), QStringLiteral("T")).exec();
    QString code, name;
    if (q.next()) {
        code = text(q.value(0));
        name = text(q.value(1));
    } else if (!PickDepartment(code, name)) {
        return;
    }
    writeLine(row, QStringLiteral("BMBM"), code);
    writeLine(row, QStringLiteral("BMMC"), name);
    lineUpdated(row);
}

void TFormQC_WLD::PickDepartmentClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0)
        return;
    QString code, name;
    if (!PickDepartment(code, name))
        return;
    writeLine(row, QStringLiteral("BMBM"), code);
    writeLine(row, QStringLiteral("BMMC"), name);
    lineUpdated(row);
}

// Needs a department on the line, since both the lookup and the picker are limited to it. That
// check comes before the test for empty text, so without a department even an empty entry warns
// and moves the cursor to the department cell.
void TFormQC_WLD::EmployeeEntered(int row, const QString& typed, bool picker)
{
    RowSet& lines = doc_->lines();
    if (!doc_->isOpen() || doc_->approved() || row < 0 || row >= lines.count())
        return;
    const QString dept = text(lines.value(row, QStringLiteral("BMBM")));
    if (WarnIfEmpty(this, dept, QStringLiteral("部门"))) {
        grid_->view()->setFocus();
        setCurrentLine(row, QStringLiteral("BMBM"));
        return;
    }
    QString code, name;
    if (!picker) {
        if (typed.trimmed().isEmpty())
            return;
        // The typed code must belong to an enabled employee of this department. Otherwise the
        // picker opens with the typed text, and in either case the line stores the name, not the
        // code.
        db::Query q(dm_.MainConnection,
                    QStringLiteral("select BM, MC from BM_YG where BMBM=:bm and BM=:yg and QY_FLAG=:qy"));
        q.bind(QStringLiteral("bm"), dept).bind(QStringLiteral("yg"), typed.trimmed()).bind(QStringLiteral("qy"), QStringLiteral("T")).exec();
        if (q.next())
            name = text(q.value(1));
        else if (!PickEmployee(code, name, QStringLiteral("员工"), dept, typed.trimmed()))
            return;
    } else if (!PickEmployee(code, name, QStringLiteral("员工"), dept, QString())) {
        return;
    }
    writeLine(row, QStringLiteral("JBRMC"), name);
    lineUpdated(row);
}

// The three lookup cells are written by their own methods, with the code or name found rather than
// the raw text. Hence the false, and the base handling is not reached for them.
bool TFormQC_WLD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    const QString typed = value.toString().trimmed();
    if (field == QLatin1String("DWBM")) {
        // The typed text names the partner the line is filled with; empty changes nothing.
        PartnerEntered(row, typed, false);
        return false;
    }
    if (field == QLatin1String("BMBM")) {
        DepartmentEntered(row, typed);
        return false;
    }
    if (field == QLatin1String("JBRMC")) {
        EmployeeEntered(row, typed, false);
        return false;
    }
    return TGoodsDocumentForm::lineTextEntered(row, field, value);
}

void TFormQC_WLD::lineFieldChanged(int row, const QString& field)
{
    // The base goes first, so the total is taken after whatever it changed on the line.
    TGoodsDocumentForm::lineFieldChanged(row, field);
    if (field == QLatin1String("WJS") || field == QLatin1String("YJS") || field == QLatin1String("EJS"))
        refreshFooters();
}

bool TFormQC_WLD::RunCommand(int command)
{
    if (focusCommand(command, {{352, DBMemo_BZ}}))
        return true;
    // Both commands go to the partner cell, and 401 also opens the picker on that line. With no
    // current line, currentLine() is below zero and max turns it into row 0. On a closed or
    // approved document they fall through to the base.
    if ((command == 361 || command == 401) && doc_->isOpen() && !doc_->approved()) {
        grid_->view()->setFocus();
        setCurrentLine(std::max(0, currentLine()), QStringLiteral("DWBM"));
        if (command == 401)
            PickPartnerClick();
        return true;
    }
    // No hot key of this window unapproves.
    if (command == 502 || command == 421 || command == 701 || command == 702)
        return true;
    return TGoodsDocumentForm::RunCommand(command);
}

