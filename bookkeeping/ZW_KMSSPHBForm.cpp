#include "ZW_KMSSPHBForm.h"

#include "books/Ledgers.h"
#include "base/DateHelpers.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

using namespace books;

namespace {
const QString kHint = QStringLiteral("提示：");
ResultColumn column(const QString& field, const QString& type, const QString& title, int decimals, int width,
                    bool shown = true)
{
    ResultColumn c;
    c.field = field;
    c.type = type;
    c.title = title;
    c.decimals = decimals;
    c.width = width;
    c.shown = shown;
    return c;
}
const QString kCaption = QStringLiteral("科目试算平衡表");
QVariant money(const std::optional<qint64>& cents)
{
    return cents ? QVariant(vouchers::FromCents(*cents)) : QVariant();
}
}  // namespace

TFormZW_KMSSPHB::TFormZW_KMSSPHB(QWidget* owner, TFormDM& dm, bool asTab)
    : TReportForm(owner, dm, QStringLiteral("FormZW_KMSSPHB"), kCaption, asTab)
{
    frame->run = [this] {
        Operation op(this, kOperationFailed);
        tbHZClick();
    };
    frame->exit = [this] { close(); };
    frame->printKey = QStringLiteral("ZW202");
    frame->exportTitle = kCaption;
    frame->grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    disconnect(frame->btPrint, nullptr, frame, nullptr);
    connect(frame->btPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    tbPrintFormat = new QPushButton(QStringLiteral("格式[&G]"));
    tbPrintFormat->setObjectName(QStringLiteral("tbPrintFormat"));
    frame->addButton(tbPrintFormat);
    connect(tbPrintFormat, &QPushButton::clicked, this, [this] { tbPrintFormatClick(); });

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker2 = new QDateEdit(this);
    for (QDateEdit* e : {DateTimePicker1, DateTimePicker2}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    const QDate today = dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate();
    DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
    DateTimePicker2->setDate(today);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DateHelpers::FillDatePresets(ComboBox_sd);
    connect(ComboBox_sd, &QComboBox::currentTextChanged, this, [this, today](const QString& preset) {
        DateHelpers::GetPresetDateRange(preset, today, DateTimePicker1, DateTimePicker2);
    });
    frame->addBox(QStringLiteral("日期范围："), DateTimePicker1);
    frame->addBox(QStringLiteral("至"), DateTimePicker2);
    frame->boxes->addWidget(ComboBox_sd);
    frame->boxes->addStretch();

    frame->table().AddColumns({
        column(QStringLiteral("KMBM"), QStringLiteral("varchar"), QStringLiteral("科目|编码"), -1, 80),
        column(QStringLiteral("KMMC"), QStringLiteral("varchar"), QStringLiteral("科目|名称"), -1, 160),
        column(QStringLiteral("FX"), QStringLiteral("varchar"), QStringLiteral("方向"), -1, 40, false),
        column(QStringLiteral("QCJFYE"), QStringLiteral("numeric"), QStringLiteral("期初余额|借方"), 2, 100),
        column(QStringLiteral("QCDFYE"), QStringLiteral("numeric"), QStringLiteral("期初余额|贷方"), 2, 100),
        column(QStringLiteral("BQJFJE"), QStringLiteral("numeric"), QStringLiteral("本期发生额|借方"), 2, 100),
        column(QStringLiteral("BQDFJE"), QStringLiteral("numeric"), QStringLiteral("本期发生额|贷方"), 2, 100),
        column(QStringLiteral("QMJFYE"), QStringLiteral("numeric"), QStringLiteral("期末余额|借方"), 2, 100),
        column(QStringLiteral("QMDFYE"), QStringLiteral("numeric"), QStringLiteral("期末余额|贷方"), 2, 100),
    });
    frame->showTable();
    frame->grid->setFooterVisible(false);
}

void TFormZW_KMSSPHB::tbHZClick()
{
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    if (SpansYears(from, to)) {
        MsgBox(this, CrossYearMessage(), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const QList<TrialRow> rows = TrialBalance(frame->dm().MainConnection, from, to);
    ResultTable& t = frame->table();
    t.Clear();
    for (const TrialRow& r : rows)
        t.AppendRow({{QStringLiteral("KMBM"), r.code},
                     {QStringLiteral("KMMC"), r.name},
                     {QStringLiteral("FX"), r.direction},
                     {QStringLiteral("QCJFYE"), money(r.openingDebit)},
                     {QStringLiteral("QCDFYE"), money(r.openingCredit)},
                     {QStringLiteral("BQJFJE"), money(r.movedDebit)},
                     {QStringLiteral("BQDFJE"), money(r.movedCredit)},
                     {QStringLiteral("QMJFYE"), money(r.closingDebit)},
                     {QStringLiteral("QMDFYE"), money(r.closingCredit)}});
    frame->showTable();
    frame->grid->setFooterVisible(false);
    const QString start = from.toString(QStringLiteral("yyyy-MM-dd")), end = to.toString(QStringLiteral("yyyy-MM-dd"));
    frame->printOptions.Title = kCaption;
    frame->printOptions.PageHeader = QStringLiteral("日期范围:") + start + QStringLiteral("至") + end;
    frame->printOptions.FooterText.clear();
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    frame->printVariables = [start, end](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("起始日期"))
            return start;
        if (r.name == QStringLiteral("截止日期"))
            return end;
        return std::nullopt;
    };
}

void TFormZW_KMSSPHB::tbPrintClick()
{
    if (frame->Print())
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void TFormZW_KMSSPHB::tbPrintFormatClick() { OpenPrintFormatSetup(frame->dm(), QStringLiteral("BB"), QStringLiteral("ZW202")); }
