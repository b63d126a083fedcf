#include "ZW_ZCFZBForm.h"

#include "BookReportForm.h"

#include "books/Statements.h"
#include "db/Db.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

using namespace books;

namespace {
const QString kHint = QStringLiteral("提示：");
const QString kCaption = QStringLiteral("资产负债表");
const QString kWindow = QStringLiteral("FormZW_ZCFZB");
ResultColumn column(const QString& field, const QString& type, const QString& title, int decimals, int width,
                    bool shown = true)
{
    return TBookReportForm::column(field, type, title, decimals, width, shown);
}
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
QVariant blankZero(const QVariant& v) { return text(v) == QLatin1String("0") ? QVariant() : v; }
QVariant money(const std::optional<qint64>& cents) { return cents ? QVariant(vouchers::FromCents(*cents)) : QVariant(); }
}  // namespace

TFormZW_ZCFZB::TFormZW_ZCFZB(QWidget* owner, TFormDM& dm, bool asTab)
    : TReportForm(owner, dm, kWindow, kCaption, asTab)
{
    frame->run = [this] {
        Operation op(this, kOperationFailed);
        tbHZClick();
    };
    frame->exit = [this] { close(); };
    frame->printKey = QStringLiteral("ZW302");
    frame->layoutKey = kWindow;
    frame->exportTitle = kCaption;
    frame->grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    disconnect(frame->btPrint, nullptr, frame, nullptr);
    connect(frame->btPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    tbPrintFormat = new QPushButton(QStringLiteral("格式[&G]"));
    tbPrintFormat->setObjectName(QStringLiteral("tbPrintFormat"));
    tbDefine = new QPushButton(QStringLiteral("定义[&D]"));
    tbDefine->setObjectName(QStringLiteral("tbDefine"));
    tbSZBL = new QPushButton(QStringLiteral("表栏[&B]"));
    tbSZBL->setObjectName(QStringLiteral("tbSZBL"));
    frame->addButton(tbPrintFormat);
    frame->addButton(tbDefine);
    frame->addButton(tbSZBL);
    connect(tbPrintFormat, &QPushButton::clicked, this, [this] { tbPrintFormatClick(); });
    connect(tbDefine, &QPushButton::clicked, this, [this] { tbDefineClick(); });
    connect(tbSZBL, &QPushButton::clicked, this, [this] { tbSZBLClick(); });

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDate(dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate());
    frame->addBox(QStringLiteral("截止日期："), DateTimePicker1);
    frame->boxes->addStretch();

    QList<ResultColumn> columns;
    for (const QString& side : {QStringLiteral("1"), QStringLiteral("2")}) {
        columns.append(column(QStringLiteral("KMMC") + side, QStringLiteral("varchar"),
                              side == QLatin1String("1") ? QStringLiteral("资产") : QStringLiteral("负债及所有者权益"), -1, 200));
        columns.append(column(QStringLiteral("HC") + side, QStringLiteral("int"), QStringLiteral("行次"), -1, 40));
        columns.append(column(QStringLiteral("NC") + side, QStringLiteral("numeric"), QStringLiteral("年初数"), 2, 100));
        columns.append(column(QStringLiteral("JF") + side, QStringLiteral("numeric"), QStringLiteral("借方发生额"), 2, 100));
        columns.append(column(QStringLiteral("DF") + side, QStringLiteral("numeric"), QStringLiteral("贷方发生额"), 2, 100));
        columns.append(column(QStringLiteral("YE") + side, QStringLiteral("numeric"), QStringLiteral("期末数"), 2, 100));
    }
    for (const QString& side : {QStringLiteral("1"), QStringLiteral("2")}) {
        columns.append(column(QStringLiteral("KMBM") + side, QStringLiteral("varchar"), QStringLiteral("科目编码"), -1, 80, false));
        columns.append(column(QStringLiteral("GS") + side, QStringLiteral("varchar"), QStringLiteral("计算公式"), -1, 80, false));
        columns.append(column(QStringLiteral("FX") + side, QStringLiteral("varchar"), QStringLiteral("方向"), -1, 30, false));
    }
    frame->table().AddColumns(columns);
    PrepareDY();
    frame->showTable();
    frame->grid->setFooterVisible(false);
    // The movement columns start hidden; 表栏 shows them.
    for (const char* f : {"JF1", "DF1", "JF2", "DF2"}) {
        const int i = frame->grid->columnOf(QLatin1String(f));
        if (i >= 0)
            frame->grid->columns()[i].visible = false;
    }
    frame->grid->applyColumns();
}

void TFormZW_ZCFZB::PrepareDY()
{
    ResultTable& t = frame->table();
    t.Clear();
    db::Query q(frame->dm().MainConnection,
                QStringLiteral("select KMBM1, KMMC1, HC1, GS1, KMBM2, KMMC2, HC2, GS2 from GG_ZCFZB order by ID"));
    q.exec();
    const QStringList fields{QStringLiteral("KMBM1"), QStringLiteral("KMMC1"), QStringLiteral("HC1"), QStringLiteral("GS1"),
                             QStringLiteral("KMBM2"), QStringLiteral("KMMC2"), QStringLiteral("HC2"), QStringLiteral("GS2")};
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < fields.size(); ++i)
            row.insert(fields[i], blankZero(q.value(i)));
        t.AppendRow(row);
    }
}

void TFormZW_ZCFZB::tbHZClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const QDate cutOff = DateTimePicker1->date();
    PrepareDY();
    ResultTable& t = frame->table();
    QList<SheetRow> rows;
    for (int i = 0; i < t.count(); ++i) {
        SheetRow r;
        for (const auto& [side, s] : {std::pair{QStringLiteral("1"), &r.left}, std::pair{QStringLiteral("2"), &r.right}}) {
            s->accounts = text(t.value(i, QStringLiteral("KMBM") + side));
            s->caption = text(t.value(i, QStringLiteral("KMMC") + side));
            s->line = t.value(i, QStringLiteral("HC") + side).toInt();
            s->formula = text(t.value(i, QStringLiteral("GS") + side));
        }
        rows.append(r);
    }
    const std::optional<QString> refused = BalanceSheet(frame->dm().MainConnection, cutOff, rows);
    if (refused) {
        frame->showTable();
        QApplication::restoreOverrideCursor();
        MsgBox(this, *refused, kHint, mb::Ok | mb::IconWarning);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    for (int i = 0; i < rows.size(); ++i)
        for (const auto& [side, s] : {std::pair{QStringLiteral("1"), &rows[i].left}, std::pair{QStringLiteral("2"), &rows[i].right}}) {
            t.rows().setValue(i, QStringLiteral("FX") + side, s->direction.isEmpty() ? QVariant() : QVariant(s->direction));
            t.rows().setValue(i, QStringLiteral("NC") + side, money(s->opening));
            t.rows().setValue(i, QStringLiteral("JF") + side, money(s->debit));
            t.rows().setValue(i, QStringLiteral("DF") + side, money(s->credit));
            t.rows().setValue(i, QStringLiteral("YE") + side, money(s->closing));
        }
    frame->showTable();
    const QString date = cutOff.toString(QStringLiteral("yyyy-MM-dd"));
    const QString company = frame->dm().Settings.DWMC;
    frame->printOptions.Title = kCaption;
    frame->printOptions.PageHeader = QStringLiteral("截止日期：") + date;
    frame->printOptions.FooterText.clear();
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    frame->printVariables = [date, company](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == QStringLiteral("截止日期"))
            return date;
        if (r.name == QStringLiteral("编制单位"))
            return company;
        return std::nullopt;
    };
}

void TFormZW_ZCFZB::tbPrintClick()
{
    if (frame->Print())
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void TFormZW_ZCFZB::tbPrintFormatClick() { OpenPrintFormatSetup(frame->dm(), QStringLiteral("BB"), QStringLiteral("ZW302")); }

void TFormZW_ZCFZB::tbDefineClick()
{
    TFormZW_ZCFZB_DY dialog(window(), frame->dm());
    dialog.exec();
}

void TFormZW_ZCFZB::tbSZBLClick() { OpenColumnStyleDialog(*frame->grid, kWindow, QString()); }

TFormZW_ZCFZB_DY::TFormZW_ZCFZB_DY(QWidget* owner, TFormDM& dm)
    : TLayoutDefinition(owner, dm, QStringLiteral("FormZW_ZCFZB_DY"), QStringLiteral("资产负债表定义"), db::Name("GG_ZCFZB"),
                        {{QStringLiteral("KMBM1"), QStringLiteral("资产类|科目编码"), 120, true, {}},
                         {QStringLiteral("KMMC1"), QStringLiteral("资产类|科目名称"), 160, false, {}},
                         {QStringLiteral("HC1"), QStringLiteral("资产类|行次"), 50, false, {}},
                         {QStringLiteral("GS1"), QStringLiteral("资产类|计算公式"), 140, false, {}},
                         {QStringLiteral("KMBM2"), QStringLiteral("负债及所有者权益类|科目编码"), 120, true, {}},
                         {QStringLiteral("KMMC2"), QStringLiteral("负债及所有者权益类|科目名称"), 160, false, {}},
                         {QStringLiteral("HC2"), QStringLiteral("负债及所有者权益类|行次"), 50, false, {}},
                         {QStringLiteral("GS2"), QStringLiteral("负债及所有者权益类|计算公式"), 140, false, {}}})
{
}
