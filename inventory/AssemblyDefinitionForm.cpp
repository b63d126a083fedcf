#include "AssemblyDefinitionForm.h"
#include "FormHelpers.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace inventory {

namespace {

using namespace helpers;

}  // namespace

QString MissingDefinitionItem(const QString& component, double number)
{
    if (component.trimmed().isEmpty())
        return QStringLiteral("药品编码");
    if (!(number > 0))
        return QStringLiteral("数量");
    return {};
}

std::unique_ptr<TFormYPAssemble> TFormYPAssemble::CreateFor(QWidget* owner, TFormDM& dm, const QString& YPBM)
{
    return std::make_unique<TFormYPAssemble>(owner, dm, YPBM);
}

TFormYPAssemble::TFormYPAssemble(QWidget* owner, TFormDM& dm, const QString& YPBM)
    : QDialog(owner), dm_(dm), YPBM_(YPBM), rows_(std::make_unique<RowSet>(dm.MainConnection))
{
    setObjectName(QStringLiteral("FormYPAssemble"));
    QString caption = QStringLiteral("药品组装定义");
    {
        db::Query q(dm.MainConnection, QStringLiteral("select BM, MC, JLDW, FY from BM_YP where BM=:bm"));
        q.bind(QStringLiteral("bm"), YPBM).exec();
        if (q.next()) {
            caption += QStringLiteral(" － 品名：") + text(q.value(1)) + QStringLiteral(" 单位：") + text(q.value(2));
            storedFee_ = q.value(3).toDouble();
        }
    }
    setWindowTitle(caption);
    rows_->Open(QStringLiteral("select * from YP_ASS where YPBM=:BM"), {{QStringLiteral("BM"), YPBM}},
                db::Name("YP_ASS"));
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
        {"ASS_YPBM", "组装药品|编码", 80, true}, {"YPMC", "组装药品|名称", 148, false},
        {"YPGG", "规格", 60, false},             {"JXMC", "剂型", 60, false},
        {"CDMC", "产地", 60, false},             {"SCCJ", "生产厂家", 120, false},
        {"JLDW", "单位", 30, false},             {"ASS_NUM", "数量", 57, true},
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
            if (QLatin1String(c.field) == QLatin1String("ASS_YPBM"))
                g.ellipsis = true;
            if (QLatin1String(c.field) == QLatin1String("ASS_NUM"))
                g.decimals = 2;
        }
    }
    DBGridEh1->applyColumns();
    const int codeColumn = rows_->columnIndex(QStringLiteral("ASS_YPBM"));
    // The typed text names the component; it is never stored itself.
    model_->beforeEdit = [this, codeColumn](int row, int column, const QVariant& value) {
        if (column != codeColumn)
            return true;
        SetComponentText(row, value.toString(), true);
        return false;
    };
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int, const QString&) { DBGridEh1Columns0EditButtonClick(); });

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
        DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, rows_->columnIndex("ASS_YPBM"))));
    });
    connect(navDelete, &QToolButton::clicked, this, [this] {
        const int row = DBGridEh1->view()->currentIndex().row();
        if (row >= 0 && row < rows_->count()) {
            rows_->Remove(row);
            model_->refresh();
        }
    });
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setText(QString::number(storedFee_, 'f', 2));
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    for (auto* b : {tbSave, tbExit})
        b->setAutoDefault(false);
    connect(tbSave, &QPushButton::clicked, this, &TFormYPAssemble::tbSaveClick);
    connect(tbExit, &QPushButton::clicked, this, &TFormYPAssemble::tbExitClick);

    auto* top = new QHBoxLayout;
    for (const char* h : {"首行", "上行", "下行", "尾行"}) {
        auto* b = new QToolButton(this);
        b->setToolTip(QString::fromUtf8(h));
        b->setText(QString::fromUtf8(h).left(1));
        const QString which = QString::fromUtf8(h);
        connect(b, &QToolButton::clicked, this, [this, which] {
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
        });
        top->addWidget(b);
    }
    top->addWidget(navInsert);
    top->addWidget(navDelete);
    top->addWidget(new QLabel(QStringLiteral("组装费用："), this));
    top->addWidget(DBEdit1);
    top->addStretch();
    top->addWidget(tbSave);
    top->addWidget(tbExit);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(top);
    layoutBox->addWidget(DBGridEh1, 1);
    resize(664, 366);
}

TFormYPAssemble::~TFormYPAssemble() = default;

void TFormYPAssemble::SetComponentText(int row, const QString& typed, bool fromGrid)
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
            DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, rows_->columnIndex("ASS_YPBM"))));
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
    const std::pair<const char*, const char*> copies[] = {{"ASS_YPBM", "BM"}, {"YPMC", "MC"},     {"YPGG", "GG"},
                                                          {"JXMC", "JXMC"},   {"CDMC", "CDMC"},   {"SCCJ", "SCCJ"},
                                                          {"JLDW", "JLDW"}};
    for (const auto& [to, from] : copies)
        rows_->setValue(row, QString::fromLatin1(to), found.value(d, QString::fromLatin1(from)));
    rows_->setValue(row, QStringLiteral("ASS_NUM"), 1);
    model_->refresh();
}

void TFormYPAssemble::DBGridEh1Columns0EditButtonClick()
{
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty() || params.first().trimmed().isEmpty())
        return;
    int row = DBGridEh1->view()->currentIndex().row();
    if (row < 0 || row >= rows_->count()) {
        row = rows_->Append();
        model_->refresh();
    }
    SetComponentText(row, params.first(), false);
}

bool TFormYPAssemble::CheckMX()
{
    DBGridEh1->commitEdit();
    QString missing;
    int at = -1;
    for (int r = 0; r < rows_->count() && missing.isEmpty(); ++r) {
        missing = MissingDefinitionItem(text(rows_->value(r, QStringLiteral("ASS_YPBM"))),
                                        rows_->value(r, QStringLiteral("ASS_NUM")).toDouble());
        if (!missing.isEmpty())
            at = r;
        else if (text(rows_->value(r, QStringLiteral("YPBM"))) != YPBM_)
            rows_->setValue(r, QStringLiteral("YPBM"), YPBM_);
    }
    if (!missing.isEmpty()) {
        DBGridEh1->view()->setCurrentIndex(model_->index(at, std::max(0, DBGridEh1->view()->currentIndex().column())));
        MsgBox(this, QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！"), kHint, mb::IconWarning);
        return false;
    }
    if (rows_->count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
    return true;
}

void TFormYPAssemble::tbSaveClick()
{
    if (!CheckMX())
        return;
    const QString typedFee = DBEdit1->text().trimmed();
    bool number = true;
    const double fee = typedFee.isEmpty() ? 0 : typedFee.toDouble(&number);
    QString failure;
    try {
        db::Transaction t(dm_.MainConnection);
        rows_->ApplyUpdates();
        if (number) {
            db::Query u(dm_.MainConnection, QStringLiteral("update BM_YP set FY=:fy where BM=:bm"));
            u.bind(QStringLiteral("fy"), typedFee.isEmpty() ? QVariant() : QVariant(fee))
                .bind(QStringLiteral("bm"), YPBM_)
                .exec();
        }
        t.commit();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kHint, mb::IconWarning);
        return;
    }
    storedFee_ = fee;
    model_->refresh();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

void TFormYPAssemble::tbExitClick() { close(); }

void TFormYPAssemble::closeEvent(QCloseEvent* event)
{
    // Only a row still being typed asks; posted rows and a changed fee go unsaved.
    QWidget* typing = focusWidget();
    if (typing && DBGridEh1->view()->viewport()->isAncestorOf(typing) &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        event->ignore();
        return;
    }
    event->accept();
}

void TFormYPAssemble::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        DBGridEh1Columns0EditButtonClick();
        return;
    }
    // Enter moves on outside the grid (the fee box) instead of closing the dialog.
    if (!(event->modifiers() & ~Qt::KeypadModifier) && EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

}  // namespace inventory
