// Data-change requests (GSP_SJXGJL): an operator asks for one item of a medicine, a first-time
// medicine approval, a partner, a first-time supplier approval or a business document to be
// corrected; an approver agrees or refuses. Agreeing a master-data request writes the new content
// into the named column of the target row; a business-data request is only recorded.
//
// What a decision promises: the request is claimed first (its opinion set only while it is still
// pending), so two approvers never both decide it; the claim and the target's change commit
// together or not at all, so a refused change leaves the request pending and the target as it
// was. The column comes only from the set's catalogue (a caption of the target table that names
// one of its columns), never from the request's text, and the target's key, its approval
// signatures and its pictures are not changed this way. Every value is bound.
#pragma once

#include "db/Db.h"
#include "db/SqlText.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace gsp {

// A master-data target kind: the word stored in LX, the table and its key compared with BM.
struct DataChangeTarget {
    QString word;
    db::Name table;
    db::Name key;
};
// "药品资料", "首营品种", "往来单位", "首营企业"; null for any other word ("业务数据").
const DataChangeTarget* DataChangeTargetOf(const QString& word);
const QList<DataChangeTarget>& DataChangeTargets();
inline const QString kBusinessData = QStringLiteral("业务数据");

// The document kinds a business-data request names (XM), with their header tables.
struct DataChangeDocumentKind {
    QString name;
    db::Name header;
};
const QList<DataChangeDocumentKind>& DataChangeDocumentKinds();

// The captions (GG_TB_MX.SM) of a table's columns in catalogue order, empty ones left out.
QStringList DataChangeItemCaptions(db::Connection& c, const QString& table);
// The column whose caption is exactly the text on the table (the first in catalogue order);
// empty when the catalogue has none.
QString ResolveColumnName(db::Connection& c, const QString& table, const QString& caption);
// The document of the kind with exactly that number: its ID and its date as "yyyy-MM-dd". False
// when the kind is unknown or has no such document.
bool FindDataChangeDocument(db::Connection& c, const QString& kind, const QString& number, QString& id,
                            QString& dateText);
// QYLX of a first-time supplier approval: the enterprise type's number ("生产企业" 1 … "其他" 5);
// 0 for any other text.
int EnterpriseTypeNumber(const QString& text);

// The agreed change names a column a request may not change (a key, a signature, a picture).
class DataChangeRefused : public db::DbError {
public:
    using db::DbError::DbError;
};

enum class DataChangeDecision {
    Decided,       // recorded (and, when agreed, the target written)
    TakenByOther,  // no longer pending: another approver decided it first; nothing written
};

// Agrees or refuses the request of the ID as approver at the moment given, in one transaction.
// Throws db::DbError (DataChangeRefused, a value the column cannot hold …) after the rollback:
// the request is pending and the target unchanged then.
DataChangeDecision DecideDataChange(db::Connection& c, qint64 id, bool agree, const QString& approver,
                                    const QDateTime& at);

}  // namespace gsp
