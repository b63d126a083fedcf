#include "ChoiceSkCodeForm.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace masterdata {

void FilterUpstreamItems(RowSet& rows, const QString& text)
{
    if (text.isEmpty()) {
        rows.ClearFilter();
        return;
    }
    rows.SetFilter([text](const RowSet& r, int row) {
        if (db::TextMatches(r.value(row, QStringLiteral("spbh")).toString(), text, db::TextMatch::StartsWith))
            return true;
        for (const char* column : {"spmch", "jixing", "shpgg"})
            if (db::TextMatches(r.value(row, QLatin1String(column)).toString(), text))
                return true;
        return false;
    });
}

}  // namespace masterdata

TFormChoiceSkCode::TFormChoiceSkCode(QWidget* owner, TFormDM& dm, const QString& initialText)
    : QDialog(owner), rows_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormChoiceSkCode"));
    setWindowTitle(QStringLiteral("<<时空软件药品信息>>选择窗口"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("过滤："), this));
    Edit_Filter = new QLineEdit(this);
    bar->addWidget(Edit_Filter, 1);
    auto* choose = new QPushButton(QStringLiteral("选中[&O]"), this);
    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    for (auto* b : {choose, exit}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    DBGridEh1 = new DataGrid(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);

    rows_.Open(QStringLiteral("SELECT * FROM SK_YPXX ORDER BY spbh"));
    model_ = new RowSetModel(rows_, this);
    DBGridEh1->setModel(model_);
    static const QList<QPair<QString, QString>> titles{
        {"spid", QStringLiteral("商品内码")},      {"spbh", QStringLiteral("商品编号")},  {"sptm", QStringLiteral("商品条码")},
        {"spmch", QStringLiteral("商品名称")},     {"jixing", QStringLiteral("剂型")},    {"shpgg", QStringLiteral("规格")},
        {"shpchd", QStringLiteral("产地")},        {"shengccj", QStringLiteral("生产厂家名称")}, {"bzgg", QStringLiteral("包装规格")},
        {"leibie", QStringLiteral("类别")},        {"ypbm", QStringLiteral("药店药品编码")}};
    for (GridColumn& c : DBGridEh1->columns()) {
        c.readOnly = true;
        for (const auto& [field, title] : titles)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                c.title = title;
    }
    DBGridEh1->applyColumns();

    connect(Edit_Filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        masterdata::FilterUpstreamItems(rows_, text);
        model_->refresh();
        if (rows_.count() > 0)
            DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
    });
    connect(choose, &QPushButton::clicked, this, &TFormChoiceSkCode::Choose);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &TFormChoiceSkCode::Choose);
    Edit_Filter->installEventFilter(this);
    Edit_Filter->setText(initialText.trimmed());
    if (rows_.count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
}

void TFormChoiceSkCode::Choose()
{
    if (rows_.count() == 0)
        return;
    const int row = std::max(0, DBGridEh1->view()->currentIndex().row());
    ChosenCode = rows_.value(row, QStringLiteral("spid")).toString();
    if (!ChosenCode.isEmpty())
        accept();
}

bool TFormChoiceSkCode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Filter && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            const int n = rows_.count();
            if (n > 0) {
                const int at = DBGridEh1->view()->currentIndex().row() + (key->key() == Qt::Key_Up ? -1 : 1);
                DBGridEh1->view()->setCurrentIndex(model_->index(std::clamp(at, 0, n - 1), 0));
            }
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
