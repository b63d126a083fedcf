/*
 * Offers the classes of BM_TSFL for ticking, directly or through the picker registry.
 * RegisterSpecialClassPicker has to run before a caller asks the registry for this name;
 * SpecialClassPicker then carries the text into the dialog and the ticked names back.
 */
#include "ChoiceTsypForm.h"

#include "lists/Pickers.h"
#include "session/DMForm.h"

namespace {

class SpecialClassPicker : public Pickers::Picker {
public:
    SpecialClassPicker(QWidget* owner, const QString& text) : w_(owner, *FormDM, text) {}
    bool Run() override { return w_.exec() == QDialog::Accepted; }
    QVariantMap Result() const override { return {{QStringLiteral("text"), w_.ChosenText}}; }

private:
    // Held as a member, so Result can still read ChosenText after Run has returned.
    TFormChoiceTsyp w_;
};

}  // namespace

TFormChoiceTsyp::TFormChoiceTsyp(QWidget* owner, TFormDM& dm, const QString& currentText)
    : TTickNamesPicker(owner, dm, QStringLiteral("FormChoiceTsyp"), QStringLiteral("<<特殊药品分类>>选择"),
                       QStringLiteral("select * from BM_TSFL order by BM"), QStringLiteral("特殊药品分类"), currentText)
{
}

void masterdata::RegisterSpecialClassPicker()
{
    Pickers::Register(QStringLiteral("TFormChoiceTsyp"), [](QWidget* owner, Pickers::Request& request) {
        return std::make_unique<SpecialClassPicker>(owner, request.args.value(QStringLiteral("text")).toString());
    });
}
