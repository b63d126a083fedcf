#include "SplitDefinitionForm.h"
#include "FormHelpers.h"

#include "Split.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace inventory {

namespace {

using namespace helpers;

}  // namespace

std::unique_ptr<TFormYPSplit> TFormYPSplit::CreateFor(QWidget* owner, TFormDM& dm, const QString& YPBM)
{
    return std::make_unique<TFormYPSplit>(owner, dm, YPBM);
}

TFormYPSplit::TFormYPSplit(QWidget* owner, TFormDM& dm, const QString& YPBM)
    : QDialog(owner), dm_(dm), YPBM_(YPBM), rows_(std::make_unique<RowSet>(dm.MainConnection))
{
    setObjectName(QStringLiteral("FormYPSplit"));
    QString caption = QStringLiteral("药品拆零定义");
    {
        db::Query q(dm.MainConnection, QStringLiteral("select MC, JLDW from BM_YP where BM=:bm"));
        q.bind(QStringLiteral("bm"), YPBM).exec();
        if (q.next())
            caption += QStringLiteral(" － 品名：") + text(q.value(0)) + QStringLiteral(" 单位：") + text(q.value(1));
    }
    setWindowTitle(caption);
    rows_->Open(QStringLiteral("select * from YP_SPLIT where YPBM=:BM"), {{QStringLiteral("BM"), YPBM}},
                db::Name("YP_SPLIT"));
    model_ = new RowSetModel(*rows_, this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    struct Col {
        const char* field;
        const char* title;
        int width;
        bool editable;
    };
    const Col layout[] = {
        {"SPLIT_YPBM", "拆零药品|编码", 80, true}, {"YPMC", "拆零药品|名称", 138, false},
        {"YPGG", "规格", 60, false},               {"JXMC", "剂型", 60, false},
        {"CDMC", "产地", 60, false},               {"SCCJ", "生产厂家", 120, false},
        {"JLDW", "单位", 30, false},               {"SPLIT_NUM", "数量", 56, true},
        {"CBBL", "分摊成本比例(%)", 102, true},
    };
    // The grid's columns follow the set's; those not listed stay hidden.
    for (GridColumn& g : DBGridEh1->columns()) {
        g.visible = false;
        g.readOnly = true;
        for (const Col& c : layout) {
            if (g.field.compare(QLatin1String(c.field), Qt::CaseInsensitive) != 0)
                continue;
            g.title = QString::fromUtf8(c.title);
            g.width = c.width;
            g.readOnly = !c.editable;
            g.visible = true;
            if (c.editable)
                g.titleColor = Qt::blue;
            if (QLatin1String(c.field) == QLatin1String("SPLIT_YPBM"))
                g.ellipsis = true;
            if (QLatin1String(c.field) == QLatin1String("CBBL"))
                g.decimals = 2;
        }
    }
    DBGridEh1->applyColumns();
    const int codeColumn = rows_->columnIndex(QStringLiteral("SPLIT_YPBM"));
    // The typed text names the output; it is never stored itself.
    model_->beforeEdit = [this, codeColumn](int row, int column, const QVariant& value) {
        if (column != codeColumn)
            return true;
        SetOutputText(row, value.toString(), true);
        return false;
    };
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int, const QString&) { DBGridEh1Columns0EditButtonClick(); });

    auto* top = new QHBoxLayout;
    const auto moveTo = [this](const QString& which) {
        const int n = rows_->count();
        if (n == 0)
            return;
        int row = DBGridEh1->view()->currentIndex().row();
        if (which == QStringLiteral("首行"))
            row = 0;
        else if (which == QStringLiteral("尾行"))
            row = n - 1;
        else if (which == QStringLiteral("上行"))
            row = std::max(0, row - 1);
        else
            row = std::min(n - 1, row + 1);
        DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, DBGridEh1->view()->currentIndex().column())));
    };
    for (const char* h : {"首行", "上行", "下行", "尾行"}) {
        auto* b = new QToolButton(this);
        const QString which = QString::fromUtf8(h);
        b->setToolTip(which);
        b->setText(which.left(1));
        connect(b, &QToolButton::clicked, this, [moveTo, which] { moveTo(which); });
        top->addWidget(b);
    }
    navInsert = new QToolButton(this);
    navInsert->setObjectName(QStringLiteral("navInsert"));
    navInsert->setText(QStringLiteral("+"));
    navInsert->setToolTip(QStringLiteral("增加"));
    navDelete = new QToolButton(this);
    navDelete->setObjectName(QStringLiteral("navDelete"));
    navDelete->setText(QStringLiteral("-"));
    navDelete->setToolTip(QStringLiteral("删除"));
    connect(navInsert, &QToolButton::clicked, this, [this] {
        const int row = rows_->Append();
        model_->refresh();
        DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, rows_->columnIndex("SPLIT_YPBM"))));
    });
    // Deleting asks nothing: the save writes what stays.
    connect(navDelete, &QToolButton::clicked, this, [this] {
        const int row = DBGridEh1->view()->currentIndex().row();
        if (row >= 0 && row < rows_->count()) {
            rows_->Remove(row);
            model_->refresh();
        }
    });
    top->addWidget(navInsert);
    top->addWidget(navDelete);
    auto* hint = new QLabel(QStringLiteral("提示：当[分摊成本比例]为空或0时,系统自动取平均数补填"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    top->addWidget(hint);
    top->addStretch();
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    for (auto* b : {tbSave, tbExit}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    connect(tbSave, &QPushButton::clicked, this, &TFormYPSplit::tbSaveClick);
    connect(tbExit, &QPushButton::clicked, this, &TFormYPSplit::tbExitClick);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(top);
    layoutBox->addWidget(DBGridEh1, 1);
    resize(754, 366);
}

TFormYPSplit::~TFormYPSplit() = default;

void TFormYPSplit::SetOutputText(int row, const QString& typed, bool fromGrid)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || row < 0 || row >= rows_->count())
        return;
    RowSet found(dm_.MainConnection);
    found.Open(QStringLiteral("select * from BM_YP where (TM=:t or BM=:t or JP like :p or PZWH like :p)\n"
                              "and QY_FLAG=:y order by LB, BM"),
               {{QStringLiteral("t"), t},
                {QStringLiteral("p"), QStringLiteral("%") + t + QStringLiteral("%")},
                {QStringLiteral("y"), QStringLiteral("T")}});
    int d = 0;
    const auto back = [this, row, fromGrid] {
        if (fromGrid)
            DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, rows_->columnIndex("SPLIT_YPBM"))));
    };
    if (found.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        back();
        return;
    }
    if (found.count() > 1 && (PickFromDrugMatches(dm_, found, QString(), d) || d < 0)) {
        back();
        return;
    }
    const std::pair<const char*, const char*> copies[] = {{"SPLIT_YPBM", "BM"}, {"YPMC", "MC"},     {"YPGG", "GG"},
                                                          {"JXMC", "JXMC"},     {"CDMC", "CDMC"},   {"SCCJ", "SCCJ"},
                                                          {"JLDW", "JLDW"}};
    for (const auto& [to, from] : copies)
        rows_->setValue(row, QString::fromLatin1(to), found.value(d, QString::fromLatin1(from)));
    // The share typed before stays.
    rows_->setValue(row, QStringLiteral("SPLIT_NUM"), 1);
    model_->refresh();
}

void TFormYPSplit::DBGridEh1Columns0EditButtonClick()
{
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty() || params.first().trimmed().isEmpty())
        return;
    int row = DBGridEh1->view()->currentIndex().row();
    if (row < 0 || row >= rows_->count()) {
        row = rows_->Append();
        model_->refresh();
    }
    SetOutputText(row, params.first(), false);
}

bool TFormYPSplit::checkmx()
{
    DBGridEh1->commitEdit();
    QList<SplitShare> shares;
    for (int r = 0; r < rows_->count(); ++r)
        shares.append({text(rows_->value(r, QStringLiteral("SPLIT_YPBM"))),
                       rows_->value(r, QStringLiteral("SPLIT_NUM")).toDouble(),
                       rows_->value(r, QStringLiteral("CBBL")).toDouble()});
    const SplitShareCheck check = CompleteSplitShares(shares);
    // The rows walked before a missing item get the package code and their completed share.
    const int walked = check.missing.isEmpty() ? int(shares.size()) : check.row;
    for (int r = 0; r < walked; ++r) {
        if (text(rows_->value(r, QStringLiteral("YPBM"))) != YPBM_)
            rows_->setValue(r, QStringLiteral("YPBM"), YPBM_);
        const QVariant stored = rows_->value(r, QStringLiteral("CBBL"));
        if (stored.toDouble() != shares[r].share)
            rows_->setValue(r, QStringLiteral("CBBL"), shares[r].share);
    }
    model_->refresh();
    if (!check.missing.isEmpty())
        DBGridEh1->view()->setCurrentIndex(
            model_->index(check.row, std::max(0, DBGridEh1->view()->currentIndex().column())));
    const QString refusal = check.refusal();
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kHint, mb::IconWarning);
        return false;
    }
    if (rows_->count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
    return true;
}

void TFormYPSplit::tbSaveClick()
{
    if (!checkmx())
        return;
    QString failure;
    try {
        db::Transaction t(dm_.MainConnection);
        rows_->ApplyUpdates();
        t.commit();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kHint, mb::IconWarning);
        return;
    }
    model_->refresh();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

void TFormYPSplit::tbExitClick() { close(); }

void TFormYPSplit::closeEvent(QCloseEvent* event)
{
    // Only a row still being typed asks; rows posted in the grid go unsaved.
    QWidget* typing = focusWidget();
    if (typing && DBGridEh1->view()->viewport()->isAncestorOf(typing) &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        event->ignore();
        return;
    }
    event->accept();
}

void TFormYPSplit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        DBGridEh1Columns0EditButtonClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace inventory
