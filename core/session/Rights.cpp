/*
 * Decides what an operator may do by reading the rights texts of the login as lists of quoted
 * items and looking for exact matches. The Check functions return true for a refusal and false for
 * permission, and the administrator passes them before any text is read. ParseRights is the one
 * reader under the document, menu, department and other rights, so its strictness governs them
 * all. Department rights become a SQL condition with bound values instead of a yes or no.
 */
#include "session/Rights.h"

#include "base/Prompter.h"
#include "session/DMForm.h"
#include "db/Db.h"

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kTwoReturns = QStringLiteral("\r\r");

// The digit is appended to the document kind to form the item looked up: "Add" on XSD needs the
// item XSD2.
struct BillAction {
    const char* text;
    char digit;
    const char* rightName;
};
const BillAction kBillActions[] = {
    {"See", '1', "查看权"},    {"Add", '2', "新增权"},   {"Delete", '3', "删除权"},
    {"Export", '4', "导出权"}, {"Print", '5', "打印权"}, {"OK", '6', "审核权"},
    {"Not OK", '7', "反审权(取消审核权)"},
};

}  // namespace

QStringList ParseRights(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    // Skips a piece that is not a quoted item, up to the comma that ends it.
    const auto skipPiece = [&] {
        // Stops on the comma without consuming it; the main loop steps over it.
        while (pos < n && text[pos] != u',')
            ++pos;
    };
    while (pos < n) {
        if (text[pos].isSpace() || text[pos] == u',') {
            ++pos;
            continue;
        }
        if (text[pos] != u'\'') {
            skipPiece();
            continue;
        }
        QString item;
        bool closed = false;
        // A doubled apostrophe is one character of the item and a single one closes it: 'O''K'
        // yields O'K. The closing quote is consumed here, so pos then stands just behind it.
        for (++pos; pos < n; ++pos) {
            if (text[pos] != u'\'') {
                item += text[pos];
            } else if (pos + 1 < n && text[pos + 1] == u'\'') {
                item += u'\'';
                ++pos;
            } else {
                closed = true;
                ++pos;
                break;
            }
        }
        if (!closed)
            break;  // an unterminated quote runs to the end: nothing more to read
        while (pos < n && text[pos].isSpace())
            ++pos;
        // Blanks may follow the closing quote, but only a comma or the end completes the item: 'a'
        // , 'b' gives two items, 'a' 'b' gives none.
        if (pos == n || text[pos] == u',')
            items << item;
        else
            skipPiece();  // 'a'b is no item: better to grant nothing than to guess
    }
    return items;
}

QString BuildRightsText(const QStringList& keys)
{
    QStringList items;
    QStringList seen;
    for (const QString& key : keys) {
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen << key;
        // The key is copied because replace changes the string it is called on.
        items << u'\'' + QString(key).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    return items.join(u',');
}

bool RightsContain(const QString& text, const QString& item)
{
    // Comparing whole items keeps XSD1 from being found inside XSD12, as a plain substring search
    // would.
    return ParseRights(text).contains(item);
}

void SqlFilter::bindTo(db::Query& query) const
{
    for (const auto& p : params)
        query.bind(p.first, p.second);
}

bool CheckBillRight(TFormDM& dm, const QString& billType, const QString& action)
{
    // False means allowed throughout the Check functions; callers stop on true.
    if (dm.IsAdmin())
        return false;
    // The till's XSD_POS and XTD_POS are the rights of XSD and XTD.
    const QString kind = billType.section(u'_', 0, 0);
    QWidget* owner = dm.MainForm.data();

    const BillAction* found = nullptr;
    for (const BillAction& a : kBillActions)
        if (action == QLatin1String(a.text))
            found = &a;
    // An unknown action text is refused, so a misspelt action cannot open a document.
    if (!found) {
        MsgBox(owner, QStringLiteral("权限错误！"), kNotice, mb::Ok | mb::IconWarning);
        return true;
    }
    if (RightsContain(dm.BillRights, kind + QLatin1Char(found->digit)))
        return false;
    MsgBox(owner,
           QStringLiteral("对不起，您没有该单据的[") + QString::fromUtf8(found->rightName) + QStringLiteral("]！") +
               kTwoReturns + QStringLiteral("请在[系统维护->权限设置->单据]中设置！"),
           kNotice, mb::Ok | mb::IconWarning);
    return true;
}

bool CheckOtherRight(TFormDM& dm, QWidget* owner, const QString& key)
{
    if (dm.IsAdmin() || RightsContain(dm.OtherRights, key))
        return false;
    // Without an owner the refusal is silent, and GG_QX is not queried for the name.
    if (!owner)
        return true;
    MsgBox(owner, OtherRightRefusal(dm.MainConnection, key), kNotice, mb::Ok | mb::IconWarning);
    return true;
}

QString OtherRightRefusal(db::Connection& connection, const QString& key)
{
    const QString name =
        db::scalar(connection, QStringLiteral("select MC from GG_QX where ZJF=:zjf"), {{QStringLiteral(":zjf"), key}})
            .toString();
    return QStringLiteral("对不起，您没有[") + name + QStringLiteral("]！") + kTwoReturns +
           QStringLiteral("请在[系统维护->权限设置->其它]中设置！");
}

SqlFilter GetDepartmentFilterSql(const TFormDM& dm, const db::Name& column, const QString& connector,
                                 const QString& placeholderPrefix)
{
    SqlFilter filter;
    // An empty filter adds no condition, so the administrator's query covers every department.
    if (dm.IsAdmin())
        return filter;
    const QString head = u' ' + connector + u' ' + column.sql(dm.MainConnection.dialect());
    // Text that holds no readable code grants no department, as an empty text does.
    const QStringList codes = ParseRights(dm.DeptRights);
    if (codes.isEmpty()) {
        // An operator without departments also loses the rows marked '%' or 'ALL', because this
        // branch leaves those two values out.
        filter.sql = head + QStringLiteral("=''");
        return filter;
    }
    QStringList names;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        // Codes travel as bound values and only placeholder names enter the SQL. With connector
        // "and", prefix "dept" and codes 01 and 02, the condition ends in
        // (:dept_0,:dept_1,'%','ALL') and params holds two pairs.
        const QString name = u':' + placeholderPrefix + u'_' + QString::number(i);
        names << name;
        filter.params.append({name, codes[i]});
    }
    // "%" and "ALL" in a row's department mean every department (promotions and the like).
    filter.sql = head + QStringLiteral(" in (") + names.join(u',') + QStringLiteral(",'%','ALL')");
    return filter;
}

MenuPermissions::MenuPermissions(const TFormDM& dm) : all_(dm.IsAdmin())
{
    // The set is a snapshot taken at construction: a later change of dm.MenuRights needs a new
    // object. For the administrator it stays empty, since all_ already answers.
    if (!all_) {
        const QStringList items = ParseRights(dm.MenuRights);
        granted_ = QSet<QString>(items.begin(), items.end());
    }
}

bool MenuPermissions::permitted(const QString& itemName) const
{
    // The user switch is the way back for an operator the rights leave nothing to (after a
    // handover to one without rights): it never depends on them.
    return itemName == QLatin1String("XT_ReLogin") || all_ || granted_.contains(itemName);
}

bool MenuItemPermitted(const TFormDM& dm, const QString& itemName)
{
    // Parses the whole text for one answer; for many items keep one MenuPermissions instead.
    return MenuPermissions(dm).permitted(itemName);
}

bool CheckMenuRight(TFormDM& dm, QWidget* owner, const QString& itemName, const QString& caption)
{
    if (MenuItemPermitted(dm, itemName))
        return false;
    if (owner)
        MsgBox(owner,
               QStringLiteral("对不起，您没有[") + caption + QStringLiteral("]操作权限！") + kTwoReturns +
                   QStringLiteral("请在[系统维护->权限设置->菜单]中设置！"),
               kNotice, mb::Ok | mb::IconWarning);
    return true;
}
