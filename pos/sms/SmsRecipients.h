// The rules of the bulk SMS window that need no widget: which partners or member cards a group of
// the tree lists, the value conditions that narrow it, the mobile number each ticked row gives, the
// card list's pages and the stored phrases. Every value of a condition is bound; a value that is
// no number (or no date) for its field adds nothing.
#pragma once

#include "session/Rights.h"  // SqlFilter

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class RowSet;
namespace db {
class Connection;
class Dialect;
}

namespace sms {

// ---- Groups ----------------------------------------------------------------------------------
// The seven groups of the tree, by their kind number 1..7: suppliers, distributors, members,
// ordinary customers (partners of that DWLX), member levels, members with a birthday on the
// look-ahead day, members whose card has expired.
enum GroupKind { Suppliers = 1, Distributors, Members, Customers, Levels, Birthdays, ExpiredCards };
QString GroupCaption(int kind);  // "供货商" …; empty outside 1..7
// The partner kind whose categories stand under the group (3 for the birthday and card groups).
int GroupPartnerKind(int kind);
// Suppliers need SEE_GHS, every other group HY_SEE.
bool GroupAllowed(int kind, bool seeSuppliers, bool seeMembers);
// The expired-card group lists cards (HY_CARD C joined to BM_WLDW B); the others partners.
inline bool GroupListsCards(int kind) { return kind == ExpiredCards; }
// [Public] Birthdy_Alert_Days: whole days; anything else 0.
int BirthdayAheadDays(const QString& setting);

// The group's condition; code is a category (kinds 1..4, 6, 7) or level (5) code, "*" for all.
// The card group's columns carry the aliases B and C. today is the business day.
SqlFilter GroupCondition(const db::Dialect& d, int kind, const QString& code, const QDate& today, int aheadDays);

// ---- Value conditions ------------------------------------------------------------------------
// The fields offered, in order: 累计消费, 累计积分, 剩余积分, 登记日期, 最近一次消费日期, 曾经购买过的药品.
QStringList ValueFieldCaptions();
inline const QString kBoughtMedicine = QStringLiteral("曾经购买过的药品");
// The three rows of the filter bar, in the order 等于, 大于, 小于.
struct ValueRow {
    QString field;  // a caption of ValueFieldCaptions()
    QString value;
};
// Each row with a value adds its test, ANDed: a number field compares with the value when it is a
// number, a date field with the day when it is a date ("等于" takes the whole day, whatever time
// the column holds), the bought medicine is a sold line whose name contains the text (the
// operator does not apply). Anything else adds nothing. cards: the columns carry the alias B.
SqlFilter ValueConditions(const db::Dialect& d, const QList<ValueRow>& rows, bool cards);

// The whole condition of a list: the group's, the value conditions, the enabled partners, the
// search (already built, may be empty).
SqlFilter ListCondition(const SqlFilter& group, const SqlFilter& values, const SqlFilter& search, bool cards);

// ---- The card list ---------------------------------------------------------------------------
// The columns the card group lists.
QString CardListColumns();
// One page of cards (C.CARD order; page n begins above the largest card number of the pages
// before it) with the counts as OpenPagedQuery gives them.
void OpenCardPage(RowSet& rows, const SqlFilter& where, int pageSize, int pageNo, int& pageCount, int& recordCount);

// ---- Numbers ---------------------------------------------------------------------------------
// SJ and DH joined by a space and split at spaces: the first piece beginning 13..19; empty when
// none does.
QString MobileOf(const QString& sj, const QString& dh);
// The number of every row whose tickColumn holds "T", in row order (a row without one adds
// nothing; a number may come twice).
QStringList CollectMobiles(const RowSet& rows, const QString& tickColumn);

// ---- Phrases ---------------------------------------------------------------------------------
inline const QString kOwnPhrases = QStringLiteral("自定义");
// A phrase written at once.
void SavePhrase(db::Connection& c, const QString& category, const QString& text, const QString& author);
// false, writing nothing, when a category of that name is there already.
bool AddPhraseCategory(db::Connection& c, const QString& name);
// The category and its phrases, in one transaction.
void DeletePhraseCategory(db::Connection& c, const QString& name);
// "  " + DWJC + " 地址：" + DZ + " 电话：" + DH + "。" of GG_XTBL (empty parts when it has no row).
QString CompanyLine(db::Connection& c);
// The pop-up menu's inserts: 0 " " + DWJC, 1 " 地址：" + DZ, 2 " 电话：" + DH.
QString CompanyInsert(db::Connection& c, int which);

}  // namespace sms
