/*
 * Lists voucher headers from JZPZ_ZB for a date range, a voucher word and an approval state, and
 * opens or prints what it lists. The constructor wires the frame's buttons to the handlers, and
 * tbHZClick builds the query and fills the table. It also sets listed_, which export, printing and
 * both opening handlers test, so nothing is opened or printed before a first run. The handlers
 * find their voucher through currentRow, and the print loop moves the selection as it goes.
 * Opening and printing go through the function members OpenBill and PrintVoucher, which can be
 * replaced after construction.
 */
#include "ZW_JzpzQueryForm.h"

#include "BookReportForm.h"

#include "base/DateHelpers.h"
#include "db/Db.h"
#include "print/BillPrintValues.h"
#include "print/PreviewForm.h"
#include "print/PrintFormatForms.h"
#include "print/ShippedFormats.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {
const QString kHint = QStringLiteral("提示：");
const QString kKind = QStringLiteral("JZPZ");
// Sets these four members and leaves the rest of ResultColumn at its defaults.
ResultColumn column(const QString& field, const QString& type, const QString& title, int width)
{
    ResultColumn c;
    c.field = field;
    c.type = type;
    c.title = title;
    c.width = width;
    return c;
}
// Null becomes an empty string and padding is cut, so a field of blanks counts as empty in
// DBGridEh1DblClick.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
}  // namespace

TFormZW_JzpzQuery::TFormZW_JzpzQuery(QWidget* owner, TFormDM& dm, bool asTab)
    : TReportForm(owner, dm, QStringLiteral("FormZW_JzpzQuery"), QStringLiteral("凭证查询"), asTab)
{
    OpenBill = [](const QString& key, const QString& id) { WindowRegistry::OpenBillForm(key, id, 0); };
    PrintVoucher = [this](const QString& id) { return printOne(id); };
    frame->run = [this] {
        Operation op(this, kOperationFailed);
        tbHZClick();
    };
    frame->exit = [this] { close(); };
    frame->exportTitle = QStringLiteral("记账凭证清单");
    frame->grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->grid->view()->setToolTip(QStringLiteral("双击 － 打开原始单据"));
    // The frame's own connections from this button are dropped first; otherwise one click would
    // run the frame's printing as well as tbPrintClick.
    disconnect(frame->btPrint, nullptr, frame, nullptr);
    connect(frame->btPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    disconnect(frame->btExport, nullptr, frame, nullptr);
    connect(frame->btExport, &QPushButton::clicked, this, [this] {
        // Export is ignored until a query has run. After that even an empty result is passed on.
        if (listed_)
            frame->Export();
    });
    tbPrintFormat = new QPushButton(QStringLiteral("格式[&G]"));
    tbPrintFormat->setObjectName(QStringLiteral("tbPrintFormat"));
    frame->addButton(tbPrintFormat);
    connect(tbPrintFormat, &QPushButton::clicked, this, [this] { tbPrintFormatClick(); });

    const DateRangeBoxes range = MakeDateRangeBoxes(this, dm, false);
    DateTimePicker1 = range.from;
    DateTimePicker2 = range.to;
    ComboBox_sd = range.presets;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The box is editable, so a word outside the list can be typed. The empty first entry means no
    // condition on the word.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QString(), QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付"), QStringLiteral("转")});
    RadioGroup1 = new QGroupBox(QStringLiteral("凭证状态"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // Radio buttons with the same parent exclude each other in Qt, so exactly one state is checked
    // once rbAll is set below.
    auto* states = new QHBoxLayout(RadioGroup1);
    rbAll = new QRadioButton(QStringLiteral("全部"), RadioGroup1);
    rbApproved = new QRadioButton(QStringLiteral("已审核"), RadioGroup1);
    rbOpen = new QRadioButton(QStringLiteral("未审核"), RadioGroup1);
    for (QRadioButton* b : {rbAll, rbApproved, rbOpen})
        states->addWidget(b);
    rbAll->setChecked(true);
    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
    frame->addBox(QStringLiteral("凭证字："), ComboBox1);
    frame->boxes->addWidget(RadioGroup1);
    frame->boxes->addStretch();

    // The fields have the same names and order as the select list in tbHZClick; change the two
    // together.
    QList<ResultColumn> columns{
        column(QStringLiteral("ID"), QStringLiteral("varchar"), QStringLiteral("凭证编号"), 130),
        column(QStringLiteral("RQ"), QStringLiteral("varchar"), QStringLiteral("编制日期"), 90),
        column(QStringLiteral("PZZ"), QStringLiteral("varchar"), QStringLiteral("凭证字"), 60),
        column(QStringLiteral("FJS"), QStringLiteral("int"), QStringLiteral("附件数量"), 60),
        column(QStringLiteral("ZDR"), QStringLiteral("varchar"), QStringLiteral("制单人"), 70),
        column(QStringLiteral("SHR"), QStringLiteral("varchar"), QStringLiteral("审核人"), 70),
        column(QStringLiteral("DJMC"), QStringLiteral("varchar"), QStringLiteral("原始单据|类型"), 110),
        column(QStringLiteral("DJID"), QStringLiteral("varchar"), QStringLiteral("原始单据|编号"), 120),
        column(QStringLiteral("SH"), QStringLiteral("varchar"), QStringLiteral("审核"), 40),
    };
    // RQ is addressed by its position, so a column inserted before it would take over the date
    // format.
    columns[1].dateFormat = QStringLiteral("yyyy/MM/dd");
    frame->table().AddColumns(columns);
    frame->showTable();
    frame->grid->setFooterVisible(false);
    frame->model()->setCheckColumn(frame->table().rows().columnIndex(QStringLiteral("SH")), true);
    // This is a reference into the grid's own column list, and applyColumns below brings the
    // changed settings into the view.
    GridColumn& id = frame->grid->columns()[frame->grid->columnOf(QStringLiteral("ID"))];
    id.ellipsis = true;
    id.ellipsisReadOnly = true;
    frame->grid->applyColumns();
    connect(frame->grid, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            DBGridEh1Columns0EditButtonClick();
    });
    connect(frame->grid->view(), &QAbstractItemView::doubleClicked, this, [this] { DBGridEh1DblClick(); });
}

// With no current cell the first row stands in, and an empty table gives -1. Callers therefore
// need to test just for a negative row.
int TFormZW_JzpzQuery::currentRow() const
{
    const QModelIndex i = frame->grid->view()->currentIndex();
    return i.isValid() ? i.row() : (frame->table().count() > 0 ? 0 : -1);
}

void TFormZW_JzpzQuery::setCurrentRow(int row)
{
    frame->grid->view()->setCurrentIndex(frame->model()->index(row, 0));
}

// Builds the select step by step: each optional condition is appended to the text together with
// its parameter, so text and bindings stay in step.
void TFormZW_JzpzQuery::tbHZClick()
{
    TFormDM& dm = frame->dm();
    // A true result means the right is missing, so the old list stays as it was. The other right
    // checks in this class read the same way.
    if (CheckBillRight(dm, kKind, QStringLiteral("See")))
        return;
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    QString sql = QStringLiteral("select ID, RQ, PZZ, FJS, ZDR, SHR, DJMC, DJID, SH from JZPZ_ZB where RQ>=:d1 and RQ<:d2");
    // The range is half open: d2 is midnight of the day after the last one. For 1 to 31 March it
    // reads RQ from 1 March 00:00 and before 1 April 00:00, so a voucher with a time of day on the
    // 31st is still found.
    QList<QPair<QString, QVariant>> params{{QStringLiteral("d1"), QDateTime(from, QTime(0, 0))},
                                           {QStringLiteral("d2"), QDateTime(to.addDays(1), QTime(0, 0))}};
    const QString word = ComboBox1->currentText().trimmed();
    if (!word.isEmpty()) {
        // The runs, assets and payroll store "记帐" for the word "记".
        sql += QStringLiteral(" and (PZZ=:pzz or PZZ=:pzz2)");
        // Both placeholders are bound whatever the word is. For "收" they hold the same value and
        // the second comparison adds nothing; for "记" the second one is "记帐".
        params.append({QStringLiteral("pzz"), word});
        params.append({QStringLiteral("pzz2"), word == QStringLiteral("记") ? QStringLiteral("记帐") : word});
    }
    // With rbAll checked there is no condition at all. A row whose SH is null matches neither "T"
    // nor "F" and so appears under "全部" alone.
    if (rbApproved->isChecked() || rbOpen->isChecked()) {
        sql += QStringLiteral(" and SH=:sh");
        params.append({QStringLiteral("sh"), rbApproved->isChecked() ? QStringLiteral("T") : QStringLiteral("F")});
    }
    // The voucher window opens another maker's voucher only with SEE_ALL_DJ.
    if (CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_DJ"))) {
        // Without the right the list is narrowed to vouchers whose maker is the current operator,
        // instead of being refused.
        sql += QStringLiteral(" and ZDR=:zdr");
        params.append({QStringLiteral("zdr"), dm.OperatorName});
    }
    sql += QStringLiteral(" order by RQ, ID");
    db::Query q(dm.MainConnection, sql);
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    ResultTable& t = frame->table();
    // The old rows go after the query has been executed, so an exception from it leaves the
    // previous list in place.
    t.Clear();
    t.AppendRows(q);
    // Set even when no row was found; the handlers then stop at the -1 from currentRow.
    listed_ = true;
    frame->showTable();
    if (t.count() > 0)
        setCurrentRow(0);
}

void TFormZW_JzpzQuery::DBGridEh1Columns0EditButtonClick()
{
    const int row = currentRow();
    if (!listed_ || row < 0)
        return;
    OpenBill(QStringLiteral("记账凭证"), text(frame->table().value(row, QStringLiteral("ID"))));
}

// DJMC serves as the key that chooses the window and DJID as the number within it. A voucher
// lacking either one opens nothing.
void TFormZW_JzpzQuery::DBGridEh1DblClick()
{
    const int row = currentRow();
    if (!listed_ || row < 0)
        return;
    const QString key = text(frame->table().value(row, QStringLiteral("DJMC")));
    const QString id = text(frame->table().value(row, QStringLiteral("DJID")));
    if (key.isEmpty() || id.isEmpty())
        return;
    OpenBill(key, id);
}

void TFormZW_JzpzQuery::setControlsEnabled(bool on)
{
    // The widgets are named one by one, so a control added to the form has to be added to this
    // list to be locked during printing. The list type is spelled out because the pointers have
    // different classes.
    for (QWidget* w : std::initializer_list<QWidget*>{frame->btRun, frame->btPrint, frame->btExport, frame->btExit,
                                                      tbPrintFormat, frame->grid, DateTimePicker1, DateTimePicker2,
                                                      ComboBox_sd, ComboBox1, RadioGroup1})
        w->setEnabled(on);
}

// Reads the voucher again from JZPZ_ZB and JZPZ_MX by its ID instead of using the listed row, so
// the print has the stored state and not that of the last query.
bool TFormZW_JzpzQuery::printOne(const QString& id)
{
    TFormDM& dm = frame->dm();
    const ChosenFormat chosen =
        ChoosePrintFormat(this, PrintFormats::ContextOf(dm), PrintFormats::Family::Bill, kKind,
                          PrintFormats::DefaultDocumentTemplate(QStringLiteral("记账凭证")), false);
    RowSet header(dm.MainConnection), lines(dm.MainConnection);
    header.Open(QStringLiteral("select * from JZPZ_ZB where ID=:ID"), {{QStringLiteral("ID"), id}});
    lines.Open(QStringLiteral("select * from JZPZ_MX where ID=:ID order by XH"), {{QStringLiteral("ID"), id}});
    // A voucher deleted since the list was made has no header row, and false tells the caller that
    // nothing was printed.
    if (header.count() == 0)
        return false;
    double debit = 0;
    // The JFJE values of the lines are added up as the document's amount: lines of 100.50 and 20
    // give 120.5. A null counts as 0, and a voucher without lines gets 0.
    for (int i = 0; i < lines.count(); ++i)
        debit += lines.value(i, QStringLiteral("JFJE")).toDouble();
    const BillPrintValues values(BillPrintContextOf(dm), header, 0, &lines, QStringLiteral("记账凭证"), debit);
    QHash<QString, report::Dataset> datasets;
    // The header dataset is limited to row 0, while the lines go in whole. Both get the same
    // hidesCost setting.
    datasets.insert(QStringLiteral("SQL_ZB"), PrintDataset(header, values.hidesCost(), 0));
    datasets.insert(QStringLiteral("SQL_MX"), PrintDataset(lines, values.hidesCost()));
    const int perPage = chosen.rowsPerPage();
    return report::ShowReport(this, chosen.report, datasets, values.Callback(), chosen.lookup.preview, chosen.copies(),
                              perPage);
}

// Walks from the current row to the last and asks before each voucher except the first. With five
// rows and row 2 current it prints rows 2, 3 and 4, asks twice and then reports completion.
void TFormZW_JzpzQuery::tbPrintClick()
{
    TFormDM& dm = frame->dm();
    // No document format of the vouchers: nothing to print with.
    if (!PrintFormats::LookUp(PrintFormats::ContextOf(dm), PrintFormats::Family::Bill, kKind).row.found)
        return;
    if (CheckBillRight(dm, kKind, QStringLiteral("Print")))
        return;
    if (!listed_)
        return;
    const int first = currentRow();
    if (first < 0)
        return;
    // The controls are locked so that a new query cannot replace the rows while the loop still
    // walks over them. Each return below this line has to unlock them again.
    setControlsEnabled(false);
    int handled = 0;
    for (int row = first; row < frame->table().count(); ++row) {
        ++handled;
        if (handled > 1 && MsgBox(this, QStringLiteral("继续打印下一张凭证吗?"), kHint, mb::YesNo | mb::IconQuestion) != mb::IdYes) {
            // A refusal leaves the selection on the voucher handled last, so a refusal at row 3
            // keeps row 2 current.
            setCurrentRow(row - 1);
            setControlsEnabled(true);
            return;
        }
        setCurrentRow(row);
        PrintVoucher(text(frame->table().value(row, QStringLiteral("ID"))));
    }
    // A single voucher ends without a message.
    if (handled > 1)
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
    setControlsEnabled(true);
}

void TFormZW_JzpzQuery::tbPrintFormatClick()
{
    // kKind is also the kind that printOne and tbPrintClick look formats up by, so a format set up
    // in this dialog is one they can find.
    OpenPrintFormatSetup(frame->dm(), QStringLiteral("DJ"), kKind);
}
