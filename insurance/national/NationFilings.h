// The chronic-disease filings (YB_MBBAXX) without a window: one filing loaded or begun, its save
// in one transaction, the marks a platform answer leaves written in short transactions of their
// own, the disease a typed text names, the list of a period and department and the delete.
#pragma once

#include "db/RowSet.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class TFormDM;

namespace nation {

// status: 0 saved, 1 submitted (2503 accepted), 2 cancelled (2504 accepted).
enum FilingStatus { FilingUnsubmitted = 0, FilingSubmitted = 1, FilingCancelled = 2 };
// "待提交", "已提交", "已取消"; any other value (null too) empty.
QString FilingStatusName(const QVariant& status);

// What a new filing starts with besides the operator's department and the institution's settings.
struct FilingPerson {
    QString psnNo;
    QString psnName;
    QString insutype;
};

// The four dates the editor's pickers hold.
struct FilingDates {
    QDate hospIde;
    QDate begin;
    QDate end;
    QDate added;
};

class ChronicFiling {
public:
    explicit ChronicFiling(TFormDM& dm);

    // The row of the id; none: a new row with that id, the operator's department, the person and
    // [YB] CenterCode, UserId and UserName as division and institution.
    void Load(const QString& id, const FilingPerson& person);
    bool isOpen() const { return row_.count() == 1; }
    bool isNew() const;
    QString id() const;
    int status() const;
    QVariant value(const QString& column) const;
    void setValue(const QString& column, const QVariant& value);
    bool hasPendingChanges() const { return row_.HasPendingUpdates(); }
    // The row by column name, as the platform's 2503 reads it.
    QVariantMap record() const;
    RowSet& rows() { return row_; }

    // status and the four dates into the row, then the row written in one transaction. Throws
    // db::DbError (rolled back, the entries kept for another try).
    void Save(int status, const FilingDates& dates);
    // After an accepted 2503 / 2504: the mark alone in a short transaction of its own, so that
    // nothing else of the row can keep it out. Throws db::DbError; the row then stays as stored.
    void MarkSubmitted(const QString& trtDclaDetlSn);
    void MarkCancelled(const QString& reason);

private:
    void mark(const QList<QPair<QString, QVariant>>& values);

    TFormDM& dm_;
    RowSet row_;
};

// The diseases of BM_JB whose code is the text or whose name or initials contain it: how many
// (0, 1, or 2 for two or more) and, for exactly one, its code and name.
struct DiseaseFound {
    int count = 0;
    QString code;
    QString name;
};
DiseaseFound FindDisease(db::Connection& c, const QString& text);

// The list: add_date within the whole days from..to, the department "%" (the operator's permitted
// departments) or a code and its sub-departments, by add_date and id.
void ReadFilingList(TFormDM& dm, const QDate& from, const QDate& to, const QString& dept, RowSet& rows);

// A submitted filing is the only record of a filing the platform holds: it is not deleted.
class FilingDeleteRefused : public db::DbError {
public:
    using db::DbError::DbError;
};
// Deletes the filing by its id in one transaction; a submitted one raises FilingDeleteRefused.
void DeleteFiling(db::Connection& c, const QString& id);
// "该慢特病备案已提交，请先取消备案再删除！"
QString FilingDeleteRefusal();

}  // namespace nation
