/*
 * Registers the list and edit windows of ten quality books and gives their lists some shared
 * touches. One table of descriptions drives both the registration and the list of class names, so
 * a book added there reaches both. The health file book is listed without an edit class, as its
 * list opens another book's edit window.
 */
#include "QualityBooks.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gsp {

namespace {
QList<const RegisterDescription*> books()
{
    return {&ForeignMatterRegister(), &RulesInspectionRegister(), &ExpiredRecoveryRegister(),
            &AdverseReactionRegister(), &HealthCheckRegister(), &HealthFileRegister(),
            &TrainingPlanRegister(), &TrainingRecordRegister(), &PharmacistRegister(), &OnDutyRegister()};
}
// A list whose 新增 and 编辑 open another book's edit window has no edit class of its own.
bool ownEdit(const RegisterDescription& d) { return &d != &HealthFileRegister(); }
}  // namespace

void BookListShape(TRegisterListForm& l, bool editE, bool shortDates)
{
    if (editE)
        l.tbEdit->setText(QStringLiteral("编辑[&E]"));
    if (l.description().conditionCode.isEmpty()) {
        l.tbTJ->hide();
        l.tbTJ->setEnabled(false);
    }
    if (shortDates)
        for (QDateEdit* p : {l.DateTimePicker1, l.DateTimePicker2})
            p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

// Null when the list has no line edit of that name among its descendants.
QLineEdit* NameBox(const TRegisterListForm& l) { return l.findChild<QLineEdit*>(QStringLiteral("Edit1")); }

void RegisterQualityBookWindows()
{
    for (const RegisterDescription* d : books()) {
        // The lambda keeps only the description's pointer, so the description must outlive the
        // registry entry. FormDM is dereferenced when a window is made, not here, so it must be
        // set by then.
        WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
            return d->makeList(owner, *FormDM);
        });
        if (ownEdit(*d))
            WindowRegistry::Register(d->editClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
                return d->makeEdit(owner, *FormDM, nullptr);
            });
    }
}

QStringList QualityBookWindowClasses()
{
    QStringList out;
    for (const RegisterDescription* d : books()) {
        out << d->listClass();
        if (ownEdit(*d))
            out << d->editClass();
    }
    return out;
}

}  // namespace gsp
