#pragma once

// Small pieces the inventory windows and postings share.

#include "db/RowSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QVariant>

namespace inventory::helpers {

inline const QString kHint = QStringLiteral("提示：");

inline QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A stored flag reads as set when it begins with T or Y, in either case.
inline bool flagSet(const QVariant& v)
{
    const QString t = text(v);
    return !t.isEmpty() && QStringLiteral("TtYy").contains(t.at(0));
}

inline QLineEdit* readOnlyBox(const char* name)
{
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    return box;
}

inline QComboBox* lookupBox(const char* name)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxVisibleItems(12);
    return box;
}

// The row of a code list whose BM is the code, -1 when none.
inline int rowOf(const RowSet& rows, const QString& code)
{
    for (int r = 0; r < rows.count(); ++r)
        if (text(rows.value(r, QStringLiteral("BM"))) == code)
            return r;
    return -1;
}

}  // namespace inventory::helpers
