/*
 * Carries a scan payment to an external program and back through two XML files, and keeps a
 * journal of such payments in JS_SMZF. Pay holds the folder's lock from before the request is
 * written until the answer is read and both files are removed. It does not touch the journal: the
 * caller writes the pending row first, then runs Pay, then completes the row by its id. Rows that
 * may stand for taken money remain open until they are marked reconciled.
 */
#include "Paxlo.h"

#include "base/RunAndWait.h"
#include "db/Db.h"
#include "db/FixedPoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <stdexcept>

namespace settlement::paxlo {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The program's argument and both file names follow from the same method and form one contract
// with the program, so they change only together with it.
QString mode(Method m) { return m == Method::Alipay ? QStringLiteral("Ali") : QStringLiteral("Wx"); }
QString requestName(Method m) { return m == Method::Alipay ? QStringLiteral("AliPayIn.xml") : QStringLiteral("WxPayIn.xml"); }
QString answerName(Method m) { return m == Method::Alipay ? QStringLiteral("AliPayOut.xml") : QStringLiteral("WxPayOut.xml"); }

// Removed when the payment ends, on every path.
struct RemovedAtEnd {
    // May grow after construction: Pay starts with the request and adds the answer once no old one
    // is left.
    QStringList files;
    ~RemovedAtEnd()
    {
        for (const QString& f : files)
            QFile::remove(f);
    }
};

// Inside a transaction a later rollback would also erase the journal row, and with it the trace of
// money that may have moved.
void noTransaction(db::Connection& c)
{
    if (c.transactionDepth() > 0)
        throw std::logic_error("a scan payment is journaled outside any transaction");
}

// Columns are read by position, so every select passed here must give ID, DJID, FS, JE, ZT, SJ in
// this order.
QList<ScanRecord> records(db::Query& q)
{
    QList<ScanRecord> out;
    while (q.next()) {
        ScanRecord r;
        r.id = q.value(0).toString();
        r.saleId = q.value(1).toString().trimmed();
        r.method = q.value(2).toString().trimmed();
        r.amount = q.value(3).toDouble();
        r.state = q.value(4).toInt();
        r.time = q.value(5).toDateTime();
        out.append(r);
    }
    return out;
}

}  // namespace

QString MethodName(Method m) { return m == Method::Alipay ? QStringLiteral("支付宝支付") : QStringLiteral("微信支付"); }

// The C locale keeps the decimal point whatever the machine's language: 12.5 gives "12.5" and 25
// gives "25". The comparison with 0 turns a negative zero into a plain one, which would otherwise
// show a sign.
QString AmountText(double amount)
{
    // Fixed notation with the fewest digits that give the number back.
    QString t = QLocale::c().toString(amount == 0 ? 0.0 : amount, 'f', QLocale::FloatingPointShortest);
    return t;
}

// Both methods share one layout but differ in the root and the amount's element; subject,
// operator_id and store_id are written for Alipay only. The writer escapes markup characters in
// the values.
QByteArray RequestXml(Method m, const Request& r)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"));
    const bool ali = m == Method::Alipay;
    w.writeStartElement(ali ? QStringLiteral("AliPayIn") : QStringLiteral("WxPayIn"));
    w.writeTextElement(QStringLiteral("out_trade_no"), r.saleId);
    w.writeTextElement(QStringLiteral("auth_code"), r.authCode);
    w.writeTextElement(ali ? QStringLiteral("total_amount") : QStringLiteral("total_fee"), AmountText(r.amount));
    if (ali)
        w.writeTextElement(QStringLiteral("subject"), QStringLiteral("条码支付"));
    w.writeTextElement(QStringLiteral("body"), r.body);
    if (ali) {
        w.writeTextElement(QStringLiteral("operator_id"), r.operatorId);
        w.writeTextElement(QStringLiteral("store_id"), r.storeId);
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

Answer ReadAnswer(const QByteArray& xml)
{
    QXmlStreamReader in(xml);
    bool haveCode = false;
    QString code, message;
    // Only direct children of the root count, at depth 2; a retCode nested deeper is passed over.
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            ++depth;
            if (depth == 2 && in.name() == QLatin1String("retCode")) {
                code = in.readElementText();
                haveCode = true;
                // readElementText has already consumed the end tag, so the loop will not see it
                // and the depth is lowered here. Otherwise the next sibling would be taken for
                // depth 3 and missed.
                --depth;
            } else if (depth == 2 && in.name() == QLatin1String("retMessage")) {
                message = in.readElementText();
                --depth;
            }
        } else if (in.isEndElement()) {
            --depth;
        }
    }
    // The loop also ends on a parse error, so a document that breaks off after its retCode is
    // still Unknown. A message read before that is kept.
    if (in.hasError() || !haveCode)
        return {Outcome::Unknown, message};
    if (code == QLatin1String("1"))
        return {Outcome::Refused, message};
    return {Outcome::Paid, message};
}

QString FolderOf(const QString& programFolder) { return QDir(programFolder).filePath(QStringLiteral("Paxlo")); }
QString ProgramOf(const QString& programFolder) { return QDir(FolderOf(programFolder)).filePath(QStringLiteral("paxlo")); }

// Every status but Ran is returned before the program starts, so no payment was attempted under
// it. Once it has run, the status stays Ran and the answer alone tells the outcome.
Exchange Pay(const QString& folder, Method m, const Request& r,
             const std::function<int(const QString& program, const QStringList& args)>& run)
{
    Exchange e;
    const QDir dir(folder);
    QLockFile lock(dir.filePath(QStringLiteral("paxlo.lock")));
    // Does not wait: a second payment in the same folder is turned away at once. The lock is
    // released when Pay returns.
    if (!lock.tryLock(0)) {
        e.status = Exchange::Status::Busy;
        return e;
    }
    const QString request = dir.filePath(requestName(m));
    const QString answer = dir.filePath(answerName(m));
    // Declared after the lock and therefore destroyed before it: the files are gone before another
    // payment can enter the folder.
    RemovedAtEnd removed{{request}};
    {
        // Made new and owner-only before the payment code goes in.
        QFile::remove(request);
        QFile f(request);
        const QByteArray xml = RequestXml(m, r);
        // NewOnly fails if the file exists again after the removal. The flush brings a write error
        // out here, and the end of the block closes the file before the program reads it.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !f.setPermissions(kOwnerOnly) ||
            f.write(xml) != xml.size() || !f.flush()) {
            e.status = Exchange::Status::CannotWrite;
            e.text = request;
            return e;
        }
    }
    const QString program = dir.filePath(QStringLiteral("paxlo"));
    // Checked before the run, as a missing program would otherwise end as NoAnswer.
    if (!QFileInfo(program).isFile()) {
        e.status = Exchange::Status::ProgramMissing;
        e.text = program;
        return e;
    }
    // An old answer must go: read after the run it would pass for this payment's.
    if (QFileInfo::exists(answer) && !QFile::remove(answer)) {
        e.status = Exchange::Status::Leftover;
        e.text = answer;
        return e;
    }
    removed.files << answer;
    // The run's exit code is not used; only the answer file decides.
    const QStringList args{mode(m)};
    if (run)
        run(program, args);
    else
        RunAndWait(program, args, 0);
    QFile out(answer);
    if (!out.exists()) {
        e.answer = {Outcome::NoAnswer, QStringLiteral("支付失败,请安装.net Framework4.0及以上版本")};
        return e;
    }
    out.setPermissions(kOwnerOnly);
    // The file exists, so the program got as far as answering and money may have moved: Unknown,
    // not NoAnswer.
    if (!out.open(QIODevice::ReadOnly)) {
        e.answer = {Outcome::Unknown, QString()};
        return e;
    }
    e.answer = ReadAnswer(out.readAll());
    return e;
}

// The id is made here rather than by the database, so it can be returned for JournalComplete
// without reading the row back. The 0 in the statement is Pending.
QString JournalPending(db::Connection& c, const QString& saleId, Method m, double amount, const QString& machine,
                       const QString& operatorName)
{
    noTransaction(c);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    db::exec(c, "insert into JS_SMZF (ID, DJID, FS, JE, ZT, JQM, CZY, SJ) values (:id, :djid, :fs, :je, 0, :jqm, :czy, :sj)",
             {{"id", id}, {"djid", saleId}, {"fs", MethodName(m)}, {"je", RoundToScale(kAmountScale, amount)},
              {"jqm", machine}, {"czy", operatorName}, {"sj", QDateTime::currentDateTime()}});
    return id;
}

// Sets the state whatever it was before, unlike MarkReconciled, which changes open rows only.
void JournalComplete(db::Connection& c, const QString& id, JournalState state, const QString& message)
{
    noTransaction(c);
    db::exec(c, "update JS_SMZF set ZT=:zt, XX=:xx where ID=:id", {{"zt", int(state)}, {"xx", message.left(250)}, {"id", id}});
}

// States 0, 1 and 3 are Pending, Paid and Unknown; Refused and Reconciled rows are left out. The
// oldest scan comes first.
QList<ScanRecord> OpenScansOf(db::Connection& c, const QString& saleId)
{
    db::Query q(c, QStringLiteral("select ID, DJID, FS, JE, ZT, SJ from JS_SMZF where DJID=:djid and ZT in (0, 1, 3) order by SJ"));
    q.bind(QStringLiteral("djid"), saleId).exec();
    return records(q);
}

// The left join keeps scans whose sale has no row in XSD_ZB: X.ID is null there. A scan whose sale
// has SH "T" is not listed.
QList<ScanRecord> UnsettledScans(db::Connection& c, const QString& machine, const QString& exceptSale)
{
    db::Query q(c, QStringLiteral("select J.ID, J.DJID, J.FS, J.JE, J.ZT, J.SJ from JS_SMZF J left join XSD_ZB X on X.ID=J.DJID "
                                  "where J.JQM=:jqm and J.ZT in (0, 1, 3) and J.DJID<>:sale and (X.ID is null or X.SH<>:sh) "
                                  "order by J.SJ"));
    q.bind(QStringLiteral("jqm"), machine).bind(QStringLiteral("sale"), exceptSale).bind(QStringLiteral("sh"), QStringLiteral("T")).exec();
    return records(q);
}

// The state is tested again in the update, so a row completed as Refused since the list was read
// stays Refused. A second call changes nothing more.
void MarkReconciled(db::Connection& c, const QList<ScanRecord>& list)
{
    noTransaction(c);
    for (const ScanRecord& r : list)
        db::exec(c, "update JS_SMZF set ZT=:zt where ID=:id and ZT in (0, 1, 3)", {{"zt", int(Reconciled)}, {"id", r.id}});
}

}  // namespace settlement::paxlo
