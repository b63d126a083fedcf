// The money that came in per settlement method, without a window: the approved sales (plus), their
// returns (minus, the refunds), member top-ups and receipts from customers (plus) of a period by
// their settlement lines' JSJE, per handler, maker, approver or department name; a column per
// method, the row total HJ, the totals row "合计", the rows in the order of HJ.
#pragma once

#include "report/ReportScope.h"
#include "report/ResultTable.h"

#include <QList>

class TFormDM;
namespace db {
class Connection;
}

namespace sales {

struct CollectionMethod {
    QString code, name;
};

// The methods that get their columns when the window opens: enabled, LX below 9, by code.
QList<CollectionMethod> CollectionMethods(db::Connection& c);

enum class CollectionGroup { Handler, Maker, Approver, Department };
// "经办人", "制单人", "审核人", "部门": the name column's title.
QString CollectionGroupTitle(CollectionGroup group);

// MC (titled by the grouping), HJ "合计", then "J" + code per method titled by its name.
QList<ResultColumn> CollectionColumns(const QList<CollectionMethod>& methods, CollectionGroup group);

struct CollectionsResult {
    // The methods of lines that have no column among those given (disabled since, or LX 9 and
    // above), by code, named from BM_JSFS (the code itself when it is not listed there).
    QList<CollectionMethod> extra;
    struct Row {
        QString name;
        QMap<QString, double> amounts;  // method code → net amount
    };
    QList<Row> rows;  // by name
};

CollectionsResult ReadCollections(TFormDM& dm, const report::ReportScope& scope, CollectionGroup group,
                                  const QList<CollectionMethod>& methods);
// The rows into out (made with CollectionColumns of the methods given and the result's extra
// ones): zero cells empty, HJ where not 0, the totals row, all in ascending HJ (empty first).
void WriteCollections(const CollectionsResult& result, ResultTable& out);

}  // namespace sales
