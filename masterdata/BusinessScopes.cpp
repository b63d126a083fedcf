/*
 * Describes the flat table BM_JYFW, hosts its editor in a modal dialog and offers a tick picker
 * over the same table. ChooseScopeText does not build the picker itself: it asks the Pickers
 * registry for the name TFormChoiceJyfw, which RegisterBusinessScopePicker supplies. The scope
 * text goes in as argument "text" and comes back under the same key, read from the dialog's
 * ChosenText.
 */
#include "BusinessScopes.h"

#include "session/DMForm.h"
#include "lists/Pickers.h"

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
    // Held by value, so the dialog outlives its exec() and Result() can still read ChosenText from
    // it.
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
    // Accepting, rejecting and the window's close button all arrive here. A refused form->close()
    // keeps the dialog open; once it has agreed, closing_ stops a repeated call from asking again.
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
    // Cancelling gives an empty text, not current, so the caller has to keep its old value itself.
    if (!Pickers::Run(QStringLiteral("TFormChoiceJyfw"), request, &result))
        return {};
    return result.value(QStringLiteral("text")).toString();
}

TFormChoiceJyfw::TFormChoiceJyfw(QWidget* owner, TFormDM& dm, const QString& currentText)
    : TTickNamesPicker(owner, dm, QStringLiteral("FormChoiceJyfw"), QStringLiteral("<<经营范围>>选择"),
                       QStringLiteral("SELECT * FROM BM_JYFW ORDER BY BM"), masterdata::kCaption, currentText)
{
}
