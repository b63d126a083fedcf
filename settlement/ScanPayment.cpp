/*
 * Takes a scanned payment for the checkout's sale and puts the money on the settlement line of its
 * method. Pay makes its checks, asks for the code, journals a pending row, runs Paxlo and
 * completes that row from the outcome; the line is filled only when the outcome is Paid.
 * RestorePaid and NameUnsettled work from the journal without running Paxlo: the first puts
 * journaled money back on an empty line, the second asks the cashier about this workstation's
 * other open scans. None of the three does anything on a read-only checkout or without a
 * connection.
 */
#include "ScanPayment.h"

#include "base/Prompter.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "ui/InputQueryText.h"
#include "ui/WaitCursor.h"

#include <QDir>
#include <QFileInfo>

namespace settlement {

namespace {

const QString kHint = QStringLiteral("提示：");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The lines are joined without a trailing break, so the questions that quote the list add their
// own before the next sentence.
QString listed(const QList<paxlo::ScanRecord>& records)
{
    QStringList lines;
    for (const paxlo::ScanRecord& r : records)
        lines << r.saleId + QStringLiteral("  ") + r.method + QStringLiteral("  ") + FormatFloatText(12, 2, false, r.amount);
    return lines.join(u'\n');
}

}  // namespace

ScanPayment::ScanPayment(QWidget* owner, CheckoutPayment& payment, ScanContext context)
    : owner_(owner), payment_(payment), context_(std::move(context))
{
}

void ScanPayment::warn(const QString& t) const { MsgBox(owner_, t, kHint, mb::IconWarning); }

bool ScanPayment::Pay(paxlo::Method method)
{
    if (payment_.readOnly() || !context_.connection)
        return false;
    const QString name = paxlo::MethodName(method);
    // The line is looked up before Paxlo runs, because a Paid answer needs a row to put the money
    // on.
    const int row = payment_.rowOfKind(method == paxlo::Method::Alipay ? method_kind::Alipay : method_kind::WeChat);
    if (row < 0) {
        warn(QStringLiteral("没有找到与[") + name + QStringLiteral("]相对应的结算方式！"));
        return false;
    }
    // This sees money on this method's line only. A scan by the other method, or one that never
    // reached its line, is caught by the journal question below.
    if (payment_.lines().value(row, QStringLiteral("SK")).toDouble() > 0) {
        warn(QStringLiteral("已支付成功，不能重复支付！"));
        return false;
    }
    const QString folder = paxlo::FolderOf(context_.programFolder);
    if (!QFileInfo(folder).isDir()) {
        warn(QStringLiteral("请先配置[") + name + QStringLiteral("]的相关参数！"));
        return false;
    }
    RowSet& header = payment_.header();
    const QString saleId = text(header.value(0, QStringLiteral("ID")));
    // A scan of this sale may have taken money already: the cashier checks before paying again.
    if (const QList<paxlo::ScanRecord> open = paxlo::OpenScansOf(*context_.connection, saleId); !open.isEmpty()) {
        // No is the default button, and any answer but Yes leaves before a code is asked or a
        // journal row written.
        if (MsgBox(owner_,
                   QStringLiteral("当前单据已有扫码支付尚未完成或结果不明：\n") + listed(open) +
                       QStringLiteral("\n请先到支付平台核实，确实要再次支付吗？"),
                   kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
            return false;
    }
    QString code;
    const bool typed = context_.askCode ? context_.askCode(name, code)
                                        : InputQueryText(name, QStringLiteral("请输入付款码："), false, code);
    if (!typed)
        return false;

    paxlo::Request request;
    request.saleId = saleId;
    request.authCode = code.trimmed();
    // The same request.amount is sent, journaled and, once paid, put on the line, so the three
    // cannot differ.
    request.amount = header.value(0, QStringLiteral("WJS")).toDouble();
    request.body = text(header.value(0, QStringLiteral("ZY")));
    request.operatorId = context_.operatorCode;
    request.storeId = text(header.value(0, QStringLiteral("BMBM")));
    // Written before the run, so that a run cut short still leaves a trace of the sale, method and
    // amount.
    const QString journal = paxlo::JournalPending(*context_.connection, saleId, method, request.amount, context_.machine,
                                                  context_.operatorName);
    paxlo::Exchange e;
    {
        // The block ends the wait cursor before any message box opens.
        WaitCursor wait;
        e = paxlo::Pay(folder, method, request);
    }
    using S = paxlo::Exchange::Status;
    using O = paxlo::Outcome;
    if (e.status != S::Ran) {
        // Paxlo did not run: nothing was taken.
        QString message;
        // For the file cases e.text holds the path to show; Busy names the method instead.
        switch (e.status) {
        case S::ProgramMissing:
            message = u'[' + QDir::toNativeSeparators(e.text) + QStringLiteral("]文件不存在！");
            break;
        case S::Busy:
            message = QStringLiteral("[") + name + QStringLiteral("]正在为其他收款台支付，请稍后再试！");
            break;
        case S::Leftover:
            message = u'[' + QDir::toNativeSeparators(e.text) + QStringLiteral("]文件无法删除，不能继续支付！");
            break;
        default:
            message = u'[' + QDir::toNativeSeparators(e.text) + QStringLiteral("]文件无法写入，不能继续支付！");
            break;
        }
        // Nothing was charged, so the row is closed as Refused, with the same message the cashier
        // sees.
        paxlo::JournalComplete(*context_.connection, journal, paxlo::Refused, message);
        warn(message);
        return false;
    }
    switch (e.answer.outcome) {
    case O::Paid:
        // The journal is completed before the line is filled: if the line is lost afterwards,
        // RestorePaid still finds a Paid record to put back.
        paxlo::JournalComplete(*context_.connection, journal, paxlo::Paid, e.answer.message);
        payment_.PayOnRow(row, request.amount);
        warn(QStringLiteral("[") + name + QStringLiteral("]成功！"));
        return true;
    case O::Refused:
        paxlo::JournalComplete(*context_.connection, journal, paxlo::Refused, e.answer.message);
        warn(e.answer.message);
        return false;
    case O::NoAnswer:
        // Paxlo ended without a word: whether it charged is not known.
        paxlo::JournalComplete(*context_.connection, journal, paxlo::Unknown, e.answer.message);
        warn(e.answer.message);
        return false;
    case O::Unknown:
        // The line stays empty here. RestorePaid counts Paid records only, so an Unknown one is
        // never turned into money on a line without the cashier.
        paxlo::JournalComplete(*context_.connection, journal, paxlo::Unknown, e.answer.message);
        warn(QStringLiteral("[") + name + QStringLiteral("]的结果不明，请到支付平台核实该笔交易！"));
        return false;
    }
    return false;
}

// Sums the sale's Paid records by method and puts each sum on that method's line. Two Alipay
// records of 30 and 20 put 50 on the Alipay line.
void ScanPayment::RestorePaid()
{
    if (!context_.connection || payment_.readOnly())
        return;
    const QString saleId = text(payment_.header().value(0, QStringLiteral("ID")));
    for (const paxlo::Method m : {paxlo::Method::Alipay, paxlo::Method::WeChat}) {
        double paid = 0;
        for (const paxlo::ScanRecord& r : paxlo::OpenScansOf(*context_.connection, saleId))
            if (r.state == paxlo::Paid && r.method == paxlo::MethodName(m))
                paid += r.amount;
        const int row = payment_.rowOfKind(m == paxlo::Method::Alipay ? method_kind::Alipay : method_kind::WeChat);
        // A line that already shows an amount is left alone, so calling this again does not add
        // the same money twice.
        if (paid > 0 && row >= 0 && payment_.lines().value(row, QStringLiteral("SK")).toDouble() == 0)
            payment_.PayOnRow(row, paid);
    }
}

void ScanPayment::NameUnsettled()
{
    if (!context_.connection || payment_.readOnly())
        return;
    const QString saleId = text(payment_.header().value(0, QStringLiteral("ID")));
    const QList<paxlo::ScanRecord> open = paxlo::UnsettledScans(*context_.connection, context_.machine, saleId);
    if (open.isEmpty())
        return;
    // Yes marks exactly the records listed in the question; any other answer leaves them as they
    // are.
    if (MsgBox(owner_,
               QStringLiteral("本机以下单据的扫码支付尚未落单：\n") + listed(open) +
                   QStringLiteral("\n请到支付平台核实并处理。已核实完毕吗？"),
               kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes)
        paxlo::MarkReconciled(*context_.connection, open);
}

}  // namespace settlement
