/*
 * Ties a code box, a picker button and read-only boxes to one medicine look-up. Typing and the
 * picker both end in Load, which fills matches_, settles on one row and copies it into the boxes.
 * The flag typed_ links the two edit signals: typing sets it, Load clears it.
 */
#include "lists/DrugCodeBox.h"

#include "base/Prompter.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"

#include <QLineEdit>
#include <QPushButton>

DrugCodeBox::DrugCodeBox(QWidget* window, TFormDM& dm, const QList<QPair<QString, const char*>>& shown)
    : QObject(window), window_(window), dm_(dm), matches_(dm.MainConnection)
{
    code = new QLineEdit(window);
    code->setObjectName(QStringLiteral("Edit_YPBM"));
    picker = new QPushButton(QStringLiteral("..."), window);
    picker->setObjectName(QStringLiteral("btTS"));
    // Otherwise Enter in a dialog could press this button.
    picker->setAutoDefault(false);
    for (const auto& [column, name] : shown) {
        auto* e = new QLineEdit(window);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        boxes_.append({column, e});
    }
    // textEdited fires for keyboard edits but not for setText, so the codes written by Load and
    // Pick neither empty the boxes nor set typed_.
    connect(code, &QLineEdit::textEdited, this, [this] {
        typed_ = true;
        for (const auto& b : boxes_)
            b.second->clear();
        Q_EMIT cleared();
    });
    // This signal also comes when the focus merely passes through; without the flag that would
    // repeat the search.
    connect(code, &QLineEdit::editingFinished, this, [this] {
        if (typed_)
            Load(true);
    });
    connect(picker, &QPushButton::clicked, this, &DrugCodeBox::Pick);
}

QLineEdit* DrugCodeBox::box(const QString& column) const
{
    for (const auto& b : boxes_)
        if (b.first == column)
            return b.second;
    return nullptr;
}

void DrugCodeBox::Load(bool byUser)
{
    // Cleared before the search, so that a message or match list taking the focus cannot start a
    // second one through editingFinished.
    typed_ = false;
    const QString text = code->text();
    if (text.isEmpty())
        return;
    FindCodeBoxDrugs(dm_.MainConnection, matches_, text, byUser);
    if (matches_.count() == 0) {
        if (byUser)
            MsgBox(window_, QStringLiteral("无符合条件的药品！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    int row = 0;
    if (PickFromDrugMatches(dm_, matches_, QString(), row) || row < 0)
        return;
    // The medicine's own code replaces what was typed, such as a barcode or initials.
    const QString found = matches_.value(row, QStringLiteral("BM")).toString();
    code->setText(found);
    for (const auto& b : boxes_)
        b.second->setText(matches_.value(row, b.first).toString());
    Q_EMIT loaded(found);
}

void DrugCodeBox::Pick()
{
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty())
        return;
    code->setText(params.first());
    Load(false);
}
