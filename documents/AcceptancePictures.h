// The inspection-report pictures of a medicine's batch: those of its latest purchase acceptance
// (YSD_ZB by date, approved or not, of any department) having a line of the medicine and batch,
// that line's row of YSD_TP (ID = the acceptance, SN = the line's XH). Read the same way wherever
// a batch's pictures are shown (the transfer receiving, the GSP transfer records).
//
// What it promises: several acceptances on the latest date give the one of the highest number,
// and of its lines of the batch the first by line number, so the same pictures come every time
// on either kind of database. Every value is bound; nothing is written.
#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

namespace db {
class Connection;
}

struct AcceptancePictures {
    QString id;        // the acceptance's number
    QString approved;  // its SH as stored
    int line = 0;      // the acceptance line's XH
    // PIC0 … PIC9 of the line's picture row, an empty byte array for an empty slot; ten empty
    // ones when the line has no picture row.
    QVariantList pictures;
};

// Empty when no acceptance has a line of the medicine and batch.
std::optional<AcceptancePictures> LatestAcceptancePictures(db::Connection& c, const QString& drug, const QString& batch);
