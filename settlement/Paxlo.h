// The exchange with the payment program Paxlo, without a window: the request file, one run, the
// answer file, in the folder "Paxlo" of the program folder; and the journal of scan payments.
//
// Promises: the request (it holds the customer's payment code) and the answer are made owner-only
// and are gone when Exchange returns, whatever happened; the folder is locked for one payment, so
// tills sharing it never read each other's answer; only an answer written by this run is read (a
// leftover that cannot be removed stops the payment first). The journal never holds the payment
// code. No transaction may be open while Paxlo runs (the journal rows are committed on their own).
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace settlement::paxlo {

enum class Method { Alipay, WeChat };

// "支付宝支付" or "微信支付".
QString MethodName(Method m);

struct Request {
    QString saleId;     // out_trade_no
    QString authCode;   // auth_code
    double amount = 0;  // total_amount / total_fee
    QString body;       // the sale's summary
    QString operatorId;
    QString storeId;
};

// The amount as the request carries it: the shortest decimal text, never an exponent.
QString AmountText(double amount);
// The request document (XML 1.0, UTF-8, indented), its fields in the exchange's order.
QByteArray RequestXml(Method m, const Request& r);

enum class Outcome {
    Paid,      // retCode anything but "1"
    Refused,   // retCode "1"; message is Paxlo's reason
    Unknown,   // an unreadable answer, or one without retCode: not known whether money moved
    NoAnswer,  // Paxlo wrote nothing
};
struct Answer {
    Outcome outcome = Outcome::NoAnswer;
    QString message;
};
Answer ReadAnswer(const QByteArray& xml);

struct Exchange {
    enum class Status {
        Ran,             // Paxlo ran; answer tells how it ended
        ProgramMissing,  // text names the program's path
        Busy,            // another payment holds the folder
        Leftover,        // an old answer could not be removed; text names it
        CannotWrite,     // the request could not be written; text names it
    };
    Status status = Status::Ran;
    QString text;
    Answer answer;
};

QString FolderOf(const QString& programFolder);
QString ProgramOf(const QString& programFolder);

// One payment through Paxlo in the folder. run starts the program with its argument and waits
// (RunAndWait when empty).
Exchange Pay(const QString& folder, Method m, const Request& r,
             const std::function<int(const QString& program, const QStringList& args)>& run = {});

// ---- Journal ----------------------------------------------------------------------------------

enum JournalState { Pending = 0, Paid = 1, Refused = 2, Unknown = 3, Reconciled = 4 };

struct ScanRecord {
    QString id, saleId, method;
    double amount = 0;
    int state = Pending;
    QDateTime time;
};

// A pending scan, committed before Paxlo runs; its id. Throws std::logic_error inside a transaction.
QString JournalPending(db::Connection& c, const QString& saleId, Method m, double amount, const QString& machine,
                       const QString& operatorName);
void JournalComplete(db::Connection& c, const QString& id, JournalState state, const QString& message);
// The sale's scans that may have taken money: pending, paid or unknown.
QList<ScanRecord> OpenScansOf(db::Connection& c, const QString& saleId);
// This workstation's scans that may have taken money for sales not approved (none: a crash or an
// abandoned sale), but the sale given.
QList<ScanRecord> UnsettledScans(db::Connection& c, const QString& machine, const QString& exceptSale);
void MarkReconciled(db::Connection& c, const QList<ScanRecord>& records);

}  // namespace settlement::paxlo
