// The two read-only lists of the asset register, without window: the change rows of a period
// (optionally of one category, optionally only those without a voucher) and the assets by
// category, use state, department and register state. A typed filter narrows the rows read.
#pragma once

#include "report/ResultTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace assets {

const QString kAllCategories = QStringLiteral("%");
const QString kAllText = QStringLiteral("全部");

struct ChangeListFilter {
    QDate from, to;                    // both days whole
    QString category = kAllCategories; // FA_Type.BM
    bool withoutVoucher = false;       // "未记账": VoucherNumber empty or null
};

struct AssetListFilter {
    QString category = kAllCategories;
    QString useState = kAllText;
    QString department = kAllText;  // the typed or chosen name of UseDept
    bool registered = true;          // "在册"
    bool retired = false;            // "退役"; both or neither: no condition
};

QList<ResultColumn> ChangeListColumns();
QList<ResultColumn> AssetListColumns();
// "全部" first, then the use states of the card.
const QStringList& UseStateChoices();

// Ordered by ChangeDate, FaCode; the table's rows replaced and its filter cleared.
void ReadChanges(db::Connection& c, const ChangeListFilter& f, ResultTable& into);
// Ordered by Code.
void ReadAssets(db::Connection& c, const AssetListFilter& f, ResultTable& into);

// The enabled categories by code, "%" "全部" first; the enabled top-level departments' names.
QList<QPair<QString, QString>> CategoryChoices(db::Connection& c);
QStringList DepartmentNames(db::Connection& c);

// The rows whose named columns contain the text (every row for an empty text), in memory.
void FilterRows(ResultTable& table, const QStringList& columns, const QString& text);

}  // namespace assets
