// The client of a 时空软件 wholesaler's web service: JSON over HTTP POST to the address of
// Default.ini [SK] ServerAddr + "/webService/" + the wire method ("GetAll", "GetPage",
// "GetString", "ExecSave"); each request is one JSON object whose "action" names the operation
// on the wholesaler's side. Blocking calls, on the transport's time-outs; transport failures
// raise net::HttpError unless an operation says otherwise. Never called inside a transaction
// (the transport refuses then).
//
// Matching: the wholesaler's item id "spid" is the medicine's BM_YP.SKBM; the pharmacy's customer
// number there is the first item of its department's BM_BM.DWBH. A condition ("limit") is text in
// the wholesaler's SQL: every value goes in checked and quoted by SkQuote, the peer's own protocol.
#pragma once

#include <QJsonObject>
#include <QString>

class IniFile;
class RowSet;
class TFormDM;
namespace db {
class Connection;
}

namespace BLL_3 {

// The normalised address (set by HasSkServerAddr; empty until then).
extern QString SkServerAddr;

// "http://" in front when there is no "://", ":9119" behind when there is no ":91" (both tested
// without regard to case); the letters keep their case. Empty stays empty.
QString NormaliseSkAddress(const QString& setting);
QString GetSkServerAddr(const IniFile& ini);
// Stores the normalised address; true when one is configured.
bool HasSkServerAddr(const IniFile& ini);

// A value between single quotes. Only letters, digits and "-" are sent: any other character is
// refused (net::HttpError naming the value) before anything goes out.
QString SkQuote(const QString& value);

// The wire methods.
QString CallSkService(const QString& method, const QString& jsonText);
QString CallSkGetAll(const QJsonObject& request);
// Rows is the answer's "rows" as JSON text; an unreadable answer leaves total and rows empty.
void CallSkGetPage(const QJsonObject& request, int& total, QString& rows);
QString CallSkGetString(const QJsonObject& request);
// The "GetString" answer as a number; 0 when the call or the conversion fails (failure: why).
double GetSkNumber(const QJsonObject& request, QString* failure = nullptr);
// True when the answer's "code" is 1; msg is the answer's "message", "网络不通" for an empty
// answer, or the reason the answer could not be read.
bool ExecSkSave(const QJsonObject& request, QString& msg);

// The operations.
QString GetSkTable(const QString& table, const QString& limit, const QString& listFields, const QString& orderFields);
void GetSkTablePage(const QString& table, const QString& limit, const QString& listFields, const QString& orderFields,
                    int startRecord, int maxRecords, int& total, QString& rows);
// The outbound bills to the department between two dates ("yyyy-mm-dd"): a JSON array of
// {djbh, rq}. A department without customer number is refused (net::HttpError) before sending.
QString GetSkBills(TFormDM& dm, const QString& dept, const QString& dateFrom, const QString& dateTo);
QString GetSkBillLines(const QString& billNo);
// The wholesaler's stock of the medicine: -1 without SKBM (nothing sent); 0 when the call or the
// conversion fails or the SKBM is refused by SkQuote (failure: why).
double GetSkStockQty(db::Connection& c, const QString& drugCode, QString* failure = nullptr);
// Sends the order (header row 0, every line whose medicine has an SKBM). False with msg: the
// wholesaler's refusal, the transport's failure or a department without customer number (then
// nothing is sent).
bool SaveSkOrder(TFormDM& dm, const RowSet& header, const RowSet& lines, QString& msg);

}  // namespace BLL_3
