#include "XS113Form.h"

#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace sales {

namespace {

// A result column by its first five settings.
ResultColumn column(const QString& field, const QString& type, const QString& title, int decimals, int width)
{
    ResultColumn c;
    c.field = field;
    c.type = type;
    c.title = title;
    c.decimals = decimals;
    c.width = width;
    return c;
}

QLineEdit* display(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

}  // namespace

QList<ResultColumn> PriceHistoryColumns()
{
    const auto money = [](const char* field, const QString& title) {
        return column(QLatin1String(field), QStringLiteral("numeric"), title, 2, 80);
    };
    ResultColumn date = column(QStringLiteral("RQ"), QStringLiteral("varchar"), QStringLiteral("日期"), -1, 90);
    date.dateFormat = QStringLiteral("yyyy/MM/dd");
    return {date,
            column(QStringLiteral("ID"), QStringLiteral("varchar"), QStringLiteral("单号"), -1, 120),
            money("SL", QStringLiteral("数量")),
            money("DJ", QStringLiteral("单价")),
            money("JE", QStringLiteral("金额")),
            money("SE", QStringLiteral("税额")),
            money("HJ", QStringLiteral("价税合计")),
            column(QStringLiteral("JBRMC"), QStringLiteral("varchar"), QStringLiteral("经办人"), -1, 70),
            column(QStringLiteral("BZ"), QStringLiteral("varchar"), QStringLiteral("备注"), -1, 160)};
}

void ReadPriceHistory(db::Connection& c, ResultTable& out, const QString& customer, const QString& medicine)
{
    db::Query q(c, QStringLiteral("select Z.RQ,Z.ID,M.SL,M.DJ,M.JE,M.SE,M.HJ,Z.JBRMC,Z.BZ from XSD_ZB Z join XSD_MX M "
                                  "on Z.ID=M.ID where Z.DWBM=:dwbm and M.YPBM=:ypbm order by Z.RQ desc, ") +
                       c.dialect().bytewise(QStringLiteral("M.ID")) + QStringLiteral(" desc") + c.dialect().limit(10));
    q.bind(QStringLiteral("dwbm"), customer).bind(QStringLiteral("ypbm"), medicine).exec();
    out.AppendRows(q);
}

TFormXS113::TFormXS113(QWidget* owner, TFormDM& dm, const QString& customer, const QString& medicine)
    : TReportDialog(owner, dm, QStringLiteral("FormXS113"), QStringLiteral("药品售价分析")),
      dm_(dm), customer_(customer), matches_(dm.MainConnection)
{
    resize(820, 420);
    for (QPushButton* b : {frame->btRun, frame->btPrint, frame->btExport, frame->btExit})
        b->hide();
    DBGridEh1 = frame->grid;
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame->table().AddColumns(PriceHistoryColumns());

    Edit_YPBM = new QLineEdit(this);
    Edit_YPBM->setObjectName(QStringLiteral("Edit_YPBM"));
    btTS = new QPushButton(QStringLiteral("..."), this);
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setAutoDefault(false);
    Edit_YPMC = display(this, "Edit_YPMC");
    Edit_YPGG = display(this, "Edit_YPGG");
    Edit_JXMC = display(this, "Edit_JXMC");
    Edit_SCCJ = display(this, "Edit_SCCJ");
    Edit_CDMC = display(this, "Edit_CDMC");
    Edit_JLDW = display(this, "Edit_JLDW");
    frame->addBox(QStringLiteral("药品："), Edit_YPBM);
    frame->boxes->addWidget(btTS);
    frame->addBox(QStringLiteral("品名："), Edit_YPMC);
    frame->addBox(QStringLiteral("规格："), Edit_YPGG);
    frame->addBox(QStringLiteral("剂型："), Edit_JXMC);
    frame->addBox(QStringLiteral("厂家："), Edit_SCCJ);
    frame->addBox(QStringLiteral("产地："), Edit_CDMC);
    frame->addBox(QStringLiteral("单位："), Edit_JLDW);
    frame->showTable();

    connect(Edit_YPBM, &QLineEdit::textEdited, this, [this] {
        typed_ = true;
        clearDrug();
    });
    connect(Edit_YPBM, &QLineEdit::editingFinished, this, [this] {
        if (typed_)
            LoadDrug(true);
    });
    connect(btTS, &QPushButton::clicked, this, &TFormXS113::btTSClick);
    Edit_YPBM->setText(medicine);
    LoadDrug(false);
}

TFormXS113* TFormXS113::CreateFor(QWidget* owner, const QString& customer, const QString& medicine)
{
    return new TFormXS113(owner, *FormDM, customer, medicine);
}

void TFormXS113::clearDrug()
{
    for (QLineEdit* e : {Edit_YPMC, Edit_YPGG, Edit_JXMC, Edit_SCCJ, Edit_CDMC, Edit_JLDW})
        e->clear();
    frame->table().Clear();
    frame->showTable();
}

void TFormXS113::LoadDrug(bool byUser)
{
    typed_ = false;
    const QString text = Edit_YPBM->text();
    if (text.isEmpty())
        return;
    FindCodeBoxDrugs(dm_.MainConnection, matches_, text, byUser);
    if (matches_.count() == 0) {
        if (byUser)
            MsgBox(this, QStringLiteral("无符合条件的药品！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    int row = 0;
    if (PickFromDrugMatches(dm_, matches_, QString(), row) || row < 0)
        return;
    const QString code = matches_.value(row, QStringLiteral("BM")).toString();
    Edit_YPBM->setText(code);
    Edit_YPMC->setText(matches_.value(row, QStringLiteral("MC")).toString());
    Edit_YPGG->setText(matches_.value(row, QStringLiteral("GG")).toString());
    Edit_JXMC->setText(matches_.value(row, QStringLiteral("JXMC")).toString());
    Edit_SCCJ->setText(matches_.value(row, QStringLiteral("SCCJ")).toString());
    Edit_CDMC->setText(matches_.value(row, QStringLiteral("CDMC")).toString());
    Edit_JLDW->setText(matches_.value(row, QStringLiteral("JLDW")).toString());
    QCoreApplication::processEvents();
    frame->table().Clear();
    ReadPriceHistory(dm_.MainConnection, frame->table(), customer_, code);
    frame->showTable();
}

void TFormXS113::btTSClick()
{
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty())
        return;
    Edit_YPBM->setText(params.first());
    LoadDrug(false);
}

void TFormXS113::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportDialog::keyPressEvent(event);
}

}  // namespace sales
