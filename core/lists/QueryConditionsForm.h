// The query conditions of a report: items offered by GG_CXXM, conditions kept as
// (item, operator, value) and rebuilt into SQL with bound parameters whenever they are used.
#pragma once

#include "session/Rights.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class RowSet;
class TFormDM;
namespace db {
class Connection;
}

// One row of GG_CXXM.
struct ConditionItem {
    QString set;      // BB
    int order = 0;    // XH
    QString caption;  // XM
    QString kind;     // LX: Lookup1..Lookup4, choice1, choice2, numeric, string, date
    QString table;    // Z1: the code table of Lookup2..Lookup4
    QString choices;  // Z2: the fixed choices of Lookup1
    QString column;   // ZD: a plain column name, with an optional alias
};

// One condition as the user sees it and as it is stored in GG_CXTJ: XM, FH, Z1 and, in Z2,
// the raw value that is bound (a code, a name, a number, a text, a date-time) - never SQL.
struct QueryCondition {
    QString item;   // XM
    QString op;     // FH: 属于 = < > 包含 >= <=
    QString shown;  // Z1
    QString value;  // Z2
    bool operator==(const QueryCondition&) const = default;
};

// The page of the dialog that fits an item kind; -1 for an unknown kind (the last page stays).
int ConditionPageOf(const QString& kind);

// The fixed choices "code-name;code-name;" (a last piece without ";" is not offered).
QList<QPair<QString, QString>> ParseConditionChoices(const QString& text);

// Digits and one point only (the number box's rule, also for pasted text).
bool IsConditionNumber(const QString& text);

// The items of a set in display order; an empty set code means "PUBLIC".
QList<ConditionItem> LoadConditionItems(db::Connection& c, const QString& setCode);

// Fills the lookup list (columns BM, MC) for a lookup item: the fixed choices or the rows of the
// item's code table (department rights applied to BM_BM and BM_YG; Lookup4 indented by level).
void LoadConditionLookup(TFormDM& dm, db::Connection& c, const ConditionItem& item, RowSet& list);

// Entered values of each page of the dialog.
struct ConditionInput {
    QString key, name;        // lookup: chosen key and shown name; partner/medicine: code and name
    QString numberOp = "=";   // "=", "<" or ">"
    QString number;
    QString text;
    QDate from, to;
};

// The conditions that adding the item's value makes: none for an empty (or, for a number,
// invalid) value; two for a date range.
QList<QueryCondition> MakeConditions(const ConditionItem& item, const ConditionInput& input);

// The conditions joined by " and " with their values bound (placeholders prefix1, prefix2 ...).
// "属于" is "starts with", "包含" "contains", both as db::MatchText (the value's "%" and "_" match
// themselves, A-Z in either case). A condition whose item is not offered, whose column is no
// column of the set's catalogue (db::Name::anyColumn), or whose value is invalid for its operator
// is left out.
SqlFilter BuildConditionFilter(db::Connection& c, const QList<ConditionItem>& items, const QList<QueryCondition>& conditions,
                               const QString& prefix = QStringLiteral("cx"));

// The saved conditions of an operator for a set, in order.
QList<QueryCondition> LoadSavedConditions(db::Connection& c, const QString& operatorCode, const QString& setCode);
// Replaces the saved conditions in one transaction (none are kept when keep is false); a failure
// is rolled back and reported only by the result.
bool SaveConditions(db::Connection& c, const QString& operatorCode, const QString& setCode,
                    const QList<QueryCondition>& conditions, bool keep);

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

// The conditions dialog "设置查询.检索.汇总条件". After OK the caller reads Condition and adds it
// (with its parameters) to its query.
class TFormCX_TJ : public QDialog {
    Q_OBJECT
public:
    TFormCX_TJ(TFormDM& dm, db::Connection& connection, QWidget* owner, const QString& setCode);
    ~TFormCX_TJ() override;

    SqlFilter Condition;

    // What the dialog holds now (for the window's own use and its tests).
    const QList<QueryCondition>& Conditions() const { return conditions_; }
    const QList<ConditionItem>& Items() const { return items_; }
    void SelectItem(int index);
    void AddCondition();
    void RemoveCondition();
    void ClearConditions();
    // Looks up the typed partner or medicine code (also by abbreviation etc. when the user left
    // the box) and lets the user choose among several matches.
    void FindPartner(bool byUser);
    void FindDrug(bool byUser);

public:
    void accept() override;

private:
    ConditionInput input() const;
    void showConditions();

    TFormDM& dm_;
    db::Connection& c_;
    QString set_;
    QList<ConditionItem> items_;
    QList<QueryCondition> conditions_;
    std::unique_ptr<RowSet> lookup_;
    int current_ = -1;

public:
    QListWidget* DBGridEh1 = nullptr;
    QStackedWidget* Pc = nullptr;
    QLabel* lbMSG = nullptr;
    QComboBox* DBLookupComboboxEh1 = nullptr;
    QLineEdit* Edit_DWBM = nullptr;
    QLabel* ST_DWMC = nullptr;
    QLineEdit* Edit_YPBM = nullptr;
    QLabel* ST_YPMC = nullptr;
    QRadioButton* numberOps[3] = {};
    QLineEdit* Edit_NUM = nullptr;
    QLineEdit* Edit_STR = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QTableWidget* DBGridEh2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
};
