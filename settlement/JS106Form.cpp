/*
 * Shows one partner's account over a date range and opens the document behind a row. The partner
 * is typed and looked up, or handed over by OpenForPartner, which reuses an open window. Run wraps
 * the base class's run: summarise reads the account from the date boxes and the partner code, and
 * raises refused_ when the range crosses a year, which Run reports afterwards. The net balance of
 * the last accepted read is kept for printing.
 */
#include "JS106Form.h"

#include "PartnerAccount.h"

#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QColor>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

using namespace settlement;

TFormJS106::TFormJS106(QWidget* owner, TFormDM& dm)
    : TFilterReportForm(owner, dm, QStringLiteral("FormJS106"), QStringLiteral("应收应付账款分析表"),
                            {QStringLiteral("JS106"), FilterReportOptions::Period::Range, false})
{
    const PartnerEntry partner = addPartnerEntry([this] { Edit_WLDWExit(); });
    Edit_WLDW = partner.code;
    btWLDW = partner.pick;
    stWLDW = partner.name;

    table().AddColumns(PartnerAccountColumns());
    frame->printOptions.PaperSize = 8;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 1;
    frame->printVariables = [this](const report::VariableRequest& r) { return PrintValue(r.name); };
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－打开单据"));
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& at) { DBGridEh1DblClick(at.row()); });
    finishCreation();
    // Read as the grid paints: a row whose document is still open is red.
    frame->model()->rowForeground = [this](int row) -> QVariant {
        const ResultTable& t = table();
        // An empty value leaves the row in its normal colour, as does a row the table no longer
        // has.
        if (row < 0 || row >= t.count() || t.value(row, QStringLiteral("BDWJS")).toDouble() == 0)
            return {};
        return QColor(Qt::red);
    };
}

TFormJS106* TFormJS106::OpenForPartner(TFormDM& dm, const QString& code, const QString& name)
{
    // Guarded because the window may be destroyed while events are processed below; the later
    // check then returns null instead of using it.
    QPointer<TFormJS106> w;
    for (QWidget* child : dm.ChildWindows())
        if (auto* open = qobject_cast<TFormJS106*>(child))
            w = open;
    if (!w) {
        w = new TFormJS106(dm.MainForm, dm);
        // Only a new window gets the current month; a reused one keeps the dates the user has
        // chosen.
        DateHelpers::GetPresetDateRange(QStringLiteral("本月"), dm.SessionDate, w->DateTimePicker1, w->DateTimePicker2);
    }
    w->show();
    dm.ActivateChildTab(w);
    QApplication::processEvents();
    if (!w)
        return nullptr;
    // Code and name are already known, so both are set directly and no partner search runs.
    w->Edit_WLDW->setText(code);
    w->stWLDW->setText(name);
    w->tbHZClick();
    return w;
}

void TFormJS106::Edit_WLDWExit()
{
    const QString text = Edit_WLDW->text().trimmed();
    if (text.isEmpty())
        return;
    QString code, name;
    // Both strings start empty, so a search that sets neither clears the box and the name
    // together.
    FindPartnerByText(dm_, this, text, QStringLiteral("无符合条件的往来单位！"), code, name, HiddenPartners::Dropped);
    const QSignalBlocker quiet(Edit_WLDW);
    Edit_WLDW->setText(code.trimmed());
    stWLDW->setText(name.trimmed());
}

void TFormJS106::Run()
{
    // Cleared first, or a refusal from an earlier run would be reported again after a good one.
    refused_ = false;
    TFilterReportForm::Run();
    // Told once the table stands empty and the cursor is back.
    if (refused_)
        MsgBox(this, QStringLiteral("日期范围不能跨年度！"), QStringLiteral("提示："), mb::IconWarning);
}

void TFormJS106::summarise(const report::ReportScope&)
{
    PartnerAccountRequest request;
    request.from = DateTimePicker1->date();
    request.to = DateTimePicker2->date();
    // The account is read by the code in the box; the name beside it is only shown and printed.
    request.partner = Edit_WLDW->text().trimmed();
    request.today = QDate::currentDate();
    const PartnerAccountResult result = ReadPartnerAccount(dm_.MainConnection, table(), request);
    if (result.crossesYear) {
        refused_ = true;  // nothing read, the balance kept
        return;
    }
    // The period read, which starts before the one shown.
    FDateFrom = result.readFrom.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    FNetBalance = result.netBalance;
}

void TFormJS106::DBGridEh1DblClick(int row)
{
    const ResultTable& t = table();
    if (row < 0 || row >= t.count())
        return;
    const int sort = t.value(row, QStringLiteral("SORT")).toInt();
    // Opening, period and total rows, and rows with SORT 1, open nothing. The others are opened by
    // their kind LX and ID.
    if (sort == kAccountOpeningSort || sort == kAccountPeriodSort || sort == kAccountTotalSort || sort == 1)
        return;
    WindowRegistry::OpenBillForm(t.value(row, QStringLiteral("LX")).toString(), t.value(row, QStringLiteral("ID")).toString(),
                                 0);
}

std::optional<QVariant> TFormJS106::PrintValue(const QString& name) const
{
    // Taken from the date box, because FDateFrom holds the start of the period read, which may be
    // earlier than the one chosen.
    if (name == QStringLiteral("起始日期"))
        return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (name == QStringLiteral("截止日期"))
        return DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (name == QStringLiteral("往来余额"))
        return FNetBalance;
    if (name == QStringLiteral("往来单位"))
        return stWLDW->text();
    return std::nullopt;
}
