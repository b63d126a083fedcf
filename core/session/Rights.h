// The operator's rights: the rights texts of the login (QX_CD menus, QX_DJ documents, QX_BM
// departments, QX_QT other rights) read as lists of items, the checks the windows call before
// they act, and the department condition of queries as bound values.
#pragma once

#include "db/SqlText.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;
class TFormDM;

// The items of a rights text: comma-separated SQL string literals ('XSD1','O''K'), blanks around
// items allowed. Whatever cannot be read as such an item (no quotes, an unterminated quote, junk
// after the closing quote) is skipped.
QStringList ParseRights(const QString& text);
// The rights text of the keys, in their order: each key quoted (an apostrophe doubled), joined by
// "," with no blanks; empty keys and repeats are left out. ParseRights reads it back.
QString BuildRightsText(const QStringList& keys);
// True when item is one whole item of the text (exact, case-sensitive).
bool RightsContain(const QString& text, const QString& item);

// A condition to append to a query, with the values its placeholders take.
struct SqlFilter {
    QString sql;
    QList<QPair<QString, QVariant>> params;

    bool isEmpty() const { return sql.isEmpty(); }
    void bindTo(db::Query& query) const;
};

// True when the operator lacks the right on the document kind (the caller refuses the action);
// the user has then been told which right is missing. action: "See", "Add", "Delete", "Export",
// "Print", "OK", "Not OK". A kind is tested up to its first "_" (XSD_POS as XSD).
bool CheckBillRight(TFormDM& dm, const QString& billType, const QString& action);
// True when the operator lacks the other right key (a GG_QX.ZJF). With an owner the user is told,
// by the right's name from GG_QX; without one the test is silent and reads nothing.
bool CheckOtherRight(TFormDM& dm, QWidget* owner, const QString& key);
// The refusal CheckOtherRight shows for a missing other right, naming it by GG_QX.MC (a key
// without a row: nothing between the brackets).
QString OtherRightRefusal(db::Connection& connection, const QString& key);
// " <connector> <column> in (:dept_0, …, '%', 'ALL')" over the operator's departments; empty for
// the administrator; " <connector> <column>=''" (in practice no row) when the operator has no
// department that can be read. The connector comes from code; a query that appends two of these
// gives each its own prefix.
SqlFilter GetDepartmentFilterSql(const TFormDM& dm, const db::Name& column, const QString& connector,
                                 const QString& placeholderPrefix = QStringLiteral("dept"));
// True when the menu item (by its component name) may be used by the operator.
bool MenuItemPermitted(const TFormDM& dm, const QString& itemName);
// The same test for many items (the whole menu at once): the rights text read once.
class MenuPermissions {
public:
    explicit MenuPermissions(const TFormDM& dm);
    bool permitted(const QString& itemName) const;

private:
    bool all_ = false;
    QSet<QString> granted_;
};
// True when the operator lacks the menu item's right (the caller refuses what its window does);
// with an owner the user is told, naming the window by its caption.
bool CheckMenuRight(TFormDM& dm, QWidget* owner, const QString& itemName, const QString& caption);
