// The account-set list (GG_ZT in zt.db): one row per account set. Every change is written at once.
#pragma once

#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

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

    // A time-out below 1 second counts as 15.
    int connectTimeout() const { return TimeOut < 1 ? 15 : TimeOut; }
};

class AccountSetList {
public:
    explicit AccountSetList(db::Connection& zt) : zt_(zt) {}

    void Load();
    int count() const { return int(rows_.size()); }
    const AccountSetRow& row(int i) const { return rows_[i]; }
    const QList<AccountSetRow>& rows() const { return rows_; }

    // A new last row with the defaults of a new account set, written at once; returns its index.
    int Append(const QDate& sessionDate);
    // Writes row i. When its Default becomes set, every row of another name loses its Default.
    void Update(int i, const AccountSetRow& changed);
    // Deletes row i and renumbers the rows after it.
    void Remove(int i);

    static AccountSetRow NewRow(int xh, const QDate& sessionDate);

private:
    db::Connection& zt_;
    QList<AccountSetRow> rows_;
};
