#include "BusinessScopes.h"

#include "session/DMForm.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace masterdata {

namespace {

const QString kCaption = QStringLiteral("经营范围");

CodeTableLook scopeLook()
{
    CodeTableLook l;
    l.shownColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QY_FLAG")};
    l.asTab = false;
    return l;
}

class ScopePicker : public Pickers::Picker {
public:
    ScopePicker(QWidget* owner, const QString& text) : w_(owner, *FormDM, text) {}
    bool Run() override { return w_.exec() == QDialog::Accepted; }
    QVariantMap Result() const override { return {{QStringLiteral("text"), w_.ChosenText}}; }

private:
    TFormChoiceJyfw w_;
};

}  // namespace

CodeTableDescription BusinessScopeDescription()
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Flat;
    d.table = db::Name("BM_JYFW");
    d.caption = kCaption;
    d.componentName = QStringLiteral("FormZL_Jyfw");
    d.firstSuffix = QStringLiteral("01");
    d.defaults = {{QStringLiteral("LX"), 3}};
    d.required = {{QStringLiteral("BM"), QStringLiteral("编码")}};
    return d;
}

void TickScopes(RowSet& scopes, const QString& text)
{
    for (int row = scopes.count() - 1; row >= 0; --row) {
        const QString name = scopes.value(row, QStringLiteral("MC")).toString();
        scopes.setValue(row, QStringLiteral("XZ"),
                        !name.isEmpty() && text.contains(name) ? QStringLiteral("T") : QStringLiteral("F"));
    }
}

QString ChosenScopeText(const RowSet& scopes)
{
    QStringList names;
    for (int row = 0; row < scopes.count(); ++row)
        if (scopes.value(row, QStringLiteral("XZ")).toString() == QLatin1String("T"))
            names << scopes.value(row, QStringLiteral("MC")).toString();
    return names.join(QStringLiteral("、"));
}

void RegisterBusinessScopePicker()
{
    Pickers::Register(QStringLiteral("TFormChoiceJyfw"), [](QWidget* owner, Pickers::Request& request) {
        return std::make_unique<ScopePicker>(owner, request.args.value(QStringLiteral("text")).toString());
    });
}

}  // namespace masterdata

TFormZL_Jyfw::TFormZL_Jyfw(QWidget* owner, TFormDM& dm) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormZL_Jyfw"));
    setWindowTitle(masterdata::kCaption);
    form = new masterdata::TCodeTableForm(this, dm, masterdata::BusinessScopeDescription(), masterdata::scopeLook());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    form->start();
    resize(560, 420);
}

void TFormZL_Jyfw::done(int result)
{
    if (!closing_) {
        if (!form->close())
            return;
        closing_ = true;
    }
    QDialog::done(result);
}

QString masterdata::ChooseScopeText(const QString& current)
{
    Pickers::Request request;
    request.args.insert(QStringLiteral("text"), current);
    QVariantMap result;
    if (!Pickers::Run(QStringLiteral("TFormChoiceJyfw"), request, &result))
        return {};
    return result.value(QStringLiteral("text")).toString();
}

TFormChoiceJyfw::TFormChoiceJyfw(QWidget* owner, TFormDM& dm, const QString& currentText)
    : QDialog(owner), rows_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormChoiceJyfw"));
    setWindowTitle(QStringLiteral("<<经营范围>>选择"));
    // Stopped scopes are offered too; nothing here is written back.
    rows_.Open(QStringLiteral("SELECT * FROM BM_JYFW ORDER BY BM"));
    masterdata::TickScopes(rows_, currentText);
    model_ = new RowSetModel(rows_, this);
    if (const int xz = rows_.columnIndex(QStringLiteral("XZ")); xz >= 0)
        model_->setCheckColumn(xz, true);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setModel(model_);
    for (GridColumn& c : DBGridEh1->columns()) {
        const bool name = c.field.compare(QLatin1String("MC"), Qt::CaseInsensitive) == 0;
        const bool tick = c.field.compare(QLatin1String("XZ"), Qt::CaseInsensitive) == 0;
        c.visible = name || tick;
        c.readOnly = !tick;
        c.title = name ? masterdata::kCaption : QStringLiteral("选择");
        if (tick)
            c.titleColor = Qt::blue;
    }
    DBGridEh1->applyColumns();
    tbChoice = new QPushButton(QStringLiteral("确定[&O]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    for (auto* b : {tbChoice, tbExit})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(tbChoice);
    buttons->addWidget(tbExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    connect(tbChoice, &QPushButton::clicked, this, &TFormChoiceJyfw::tbChoiceClick);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TFormChoiceJyfw::tbChoiceClick);
    if (rows_.count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, std::max(0, rows_.columnIndex(QStringLiteral("MC")))));
    resize(360, 420);
}

void TFormChoiceJyfw::tbChoiceClick()
{
    ChosenText = masterdata::ChosenScopeText(rows_);
    if (!ChosenText.isEmpty())
        accept();
}
