// The account-set list (GG_ZT in zt.db): one row per account set. A row is written once it has a
// name, and every change after that at once; a row without a name is never stored.
#pragma once

#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

struct AccountSetRow {
    int XH = 0;
    QString MC;
    QDateTime RQ;
    int DBType = 0;  // 0 file (SQLite), 1 server (PostgreSQL)
    QString DBName1;
    QString DBName2;
    QString ServerName;
    QString UserID;
    int TimeOut = 15;
    int LineNo = 1;
    int Default = 0;
    int ZTType = 0;  // 0 head office, 1 store
    QString Detail;

    bool Stored = true;  // false: a new row kept in memory until it gets a name

    // A time-out below 1 second counts as 15.
    int connectTimeout() const { return TimeOut < 1 ? 15 : TimeOut; }
    bool hasName() const { return !MC.trimmed().isEmpty(); }
};

class AccountSetList {
public:
    explicit AccountSetList(db::Connection& zt) : zt_(zt) {}

    void Load();
    int count() const { return int(rows_.size()); }
    const AccountSetRow& row(int i) const { return rows_[i]; }
    const QList<AccountSetRow>& rows() const { return rows_; }

    // A new last row with the defaults of a new account set, kept in memory until it is named;
    // returns its index. Its proposed file and database names are used by no other row, and no
    // file of that name is in the data folder of `programFolder` yet.
    int Append(const QDate& sessionDate, const QString& programFolder = QString());
    // Writes row i (a new row only once it has a name). When its Default becomes set, every row of
    // another name loses its Default. A stored row cannot lose its name: throws db::DbError.
    void Update(int i, const AccountSetRow& changed);
    // Deletes row i and renumbers the rows after it.
    void Remove(int i);
    // Drops the new rows that never got a name.
    void DiscardUnnamed();

    // The defaults of a new row; `taken` tells whether a proposed file or database name is in use.
    static AccountSetRow NewRow(int xh, const QDate& sessionDate,
                                const std::function<bool(const QString& file, const QString& database)>& taken = {});
    static QString MissingNameText() { return QStringLiteral("[账套名称]没有填写！"); }

private:
    db::Connection& zt_;
    QList<AccountSetRow> rows_;
};
