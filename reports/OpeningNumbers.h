// The number list of the opening-balance windows: every stored document by date, then number,
// and a new one added once it is stored.
#pragma once

#include "GoodsDocument.h"
#include "db/Db.h"

#include <QAction>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QStyle>

#include <functional>

namespace reports {

// 'table' is the kind's header table, a constant of the caller.
inline void FillOpeningNumbers(db::Connection& c, const QString& table, QStringListModel* numbers)
{
    QStringList ids;
    db::Query q(c, QStringLiteral("select ID from ") + table + QStringLiteral(" order by RQ, ID"));
    q.exec();
    while (q.next())
        ids << q.value(0).toString();
    numbers->setStringList(ids);
}

// The number box's drop-down list of 'numbers'; a number chosen goes into the box and 'chosen' runs
// (the window's own load, which asks about a draft). Not the box's own completer: that would set
// the text and drop a draft without a question.
inline QCompleter* AddNumberList(QLineEdit* box, QStringListModel* numbers, const std::function<void()>& chosen)
{
    auto* completer = new QCompleter(numbers, box);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setWidget(box);
    QAction* dropDown = box->addAction(box->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    dropDown->setObjectName(QStringLiteral("tbNumbers"));
    dropDown->setToolTip(QStringLiteral("单号列表"));
    QObject::connect(dropDown, &QAction::triggered, box, [box, completer] {
        box->setFocus();
        completer->setCompletionPrefix(QString());
        completer->complete();
    });
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), box, [box, chosen](const QString& id) {
        box->selectAll();
        box->insert(id);
        chosen();
    });
    return completer;
}

inline void NoteStoredNumber(const GoodsDocument& doc, QStringListModel* numbers)
{
    if (!doc.isOpen() || doc.isNew() || doc.currentId().isEmpty())
        return;
    QStringList ids = numbers->stringList();
    if (!ids.contains(doc.currentId())) {
        ids << doc.currentId();
        numbers->setStringList(ids);
    }
}

}  // namespace reports
