// Prescriptions that come from outside, without a window: the national platform's downloaded
// e-prescription mapped onto a local CFD header and its lines (the local medicine found by its
// insurance catalogue code), the online consultation's prescription (苓语堂) stored under its
// own number, a platform's QR text, and the save of a header with its lines in one transaction.
#pragma once

#include "session/InsuranceModules.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

class RowSet;
namespace db {
class Connection;
}

namespace clinic {

// Who makes the local prescription: the operator and their department.
struct LocalMaker {
    QString operatorName;
    QString dept;
    QString deptName;
};

// The insurance catalogue code's prefix searched when no medicine has the code itself: the first
// 14 characters of a western-medicine code ("X…"), 11 of a Chinese-medicine one ("Z…"), else
// the whole code.
QString InsuranceCodePrefix(const QString& code);
// The local medicine (BM_YP.BM) of an insurance catalogue code: the lowest code whose YBBM is the
// code, else the lowest whose YBBM begins with its prefix; empty when none.
QString MedicineOfInsuranceCode(db::Connection& c, const QString& code);
// The platform's sex code as the header keeps it: "1" 男, "2" 女, anything else empty.
QString SexOfPlatformCode(const QString& gend);
// A local prescription already holding the platform's number (hi_rxno); empty when none.
QString PrescriptionOfPlatformNumber(db::Connection& c, const QString& hiRxno);

// Appends the header row of a download under the number; rq: the prescription time as read.
void AppendDownloadedHeader(RowSet& header, const QString& id, const RxDownload& d, const LocalMaker& maker);
// Appends one line per element whose medicine is found, NB and XH the element's position from 1;
// the elements without a match come back as the notices to show ("<name>(医保目录编码:<code>)没有做
// 目录对照").
QStringList AppendDownloadedLines(db::Connection& c, RowSet& lines, const QString& id, const RxDownload& d);
// The two memos' entries: "  " + caption + "：" + value, each followed by an empty line.
QString MemoEntry(const QString& caption, const QString& value);
QString BasicInfoText(const RxDownload& d);
QString DiagnosisInfoText(const RxDownload& d);

// Writes the header's, then the lines' pending changes in one transaction; the database's
// message on failure (nothing written), empty on success.
QString SaveHeaderAndLines(RowSet& header, RowSet& lines);

// The local number of a 苓语堂 prescription: "lyt" + the typed number without surrounding blanks.
QString OnlineNumber(const QString& typed);
// Stores the service's prescription (its "data" object) under the local number: the header
// appended to the opened header set, its lines read from drugs (NB and XH from 0; the master data
// of a known medicine code, else the service's name, strength, maker and unit), both written in one
// transaction. The database's message on failure (nothing stored), empty on success.
QString SaveOnlinePrescription(db::Connection& c, const QString& number, const QJsonObject& data, RowSet& header,
                               const LocalMaker& maker);

// A platform prescription's QR text split as comma text at "|" (a blank separates too, double
// quotes group): the parts.
QStringList SplitPrescriptionQr(const QString& text);

}  // namespace clinic
