// The till return filled from the sale it returns (参考[&K]): the sale chosen in the reference
// picker (or, with 哈工大, found by the insurance receipt the vendor accepted for refund), its customer, department and salesperson into the header, every line with its batch,
// prices, cost and trace codes into the lines.
#include "XS_THD_POSForm.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/BLL_2.h"
#include "ui/MsgUtils.h"

#include <QComboBox>

namespace till {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kHint = QStringLiteral("提示：");

}  // namespace

QList<RefColumn> ReturnSourceColumns()
{
    // The till's layout of sale headers; a number and a date with their time need their full width.
    return {{"RQ", QStringLiteral("单据日期"), 20},      {"ID", QStringLiteral("单据编号"), 18},
            {"ZY", QStringLiteral("摘要"), 30},          {"BMMC", QStringLiteral("部门"), 12},
            {"DWMC", QStringLiteral("客户"), 16},        {"ZSL", QStringLiteral("总数量"), 10, 2},
            {"ZJE", QStringLiteral("总金额"), 10, 2},    {"ZSE", QStringLiteral("总税额"), 10, 2},
            {"ZHJ", QStringLiteral("总合计"), 10, 2},    {"TJE", QStringLiteral("调减额"), 10, 2},
            {"YJS", QStringLiteral("应结算"), 10, 2},    {"XJS", QStringLiteral("本次现付"), 10, 2},
            {"EJS", QStringLiteral("已结算"), 10, 2},    {"WJS", QStringLiteral("未结算"), 10, 2},
            {"ZZK", QStringLiteral("总折扣"), 10, 2},    {"JSFSMC", QStringLiteral("结算方式"), 10},
            {"JBRMC", QStringLiteral("营业员"), 8},      {"ZDR", QStringLiteral("制单人"), 8},
            {"SHR", QStringLiteral("审核人"), 8},        {"ZDZK", QStringLiteral("整单折扣"), 8},
            {"SKQZ", QStringLiteral("收款期至"), 10},    {"BZ", QStringLiteral("备注"), 30}};
}

// The stock department and the customer already in the header go into the request. An empty result
// makes tbCKClick stop before it changes the return.
QString TTillReturnFrame::pickedSale()
{
    RefPickRequest request;
    request.columns = ReturnSourceColumns();
    request.deptCode = StockDept;
    request.partnerCode = text(doc_->headerValue(QStringLiteral("DWBM")));
    request.source = RefSource::XSD;
    request.mode = RefPickMode::TodayOnly;
    return PickReferenceDocument(this, request).chosenId.trimmed();
}

QString TTillReturnFrame::saleOfReceipt()
{
    // The card first, then the vendor's check of the receipt; no transaction is open here.
    QString memberCard, cardNumber;
    // The configuration is tested first, so no card is asked for when insurance is not set up.
    // Each failed step in this function returns an empty id, which ends the fill.
    if (!dm_.CheckInsuranceConfigured(this) || !dm_.ReadInsuranceCard(this, memberCard, cardNumber, 0))
        return {};
    QString receipt;
    if (!InputQueryDialog(QStringLiteral("退费收据验证"), QStringLiteral("请输入收据号："), receipt, 2))
        return {};
    receipt = receipt.trimmed();
    InsuranceModule* module = dm_.Insurance();
    // RequireRunning has to come first: it is given the module before anything is called on it,
    // and CheckRefund is reached only when it agrees.
    if (!insurance::RequireRunning(this, dm_.Settings.InsuranceVendor, module) || !module->CheckRefund(this, receipt))
        return {};
    // Only a sale's settlement: a return's row carries a settlement number too.
    const QVariant sale =
        db::scalar(dm_.MainConnection, QStringLiteral("select DJID from YB_JSXX where DJLX=:k and SettlementNumber=:n"),
                   {{QStringLiteral("k"), QStringLiteral("XSD")}, {QStringLiteral("n"), receipt}});
    // No matching row and a DJID that is null or blank are treated alike.
    if (!sale.isValid() || text(sale).isEmpty()) {
        MsgBox(this, QStringLiteral("单号不存在！"), kHint, mb::IconWarning);
        return {};
    }
    return text(sale);
}

void TTillReturnFrame::tbCKClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return;
    }
    db::Connection& c = dm_.MainConnection;
    const QString sale = dm_.Settings.InsuranceVendor == QStringLiteral("哈工大") ? saleOfReceipt() : pickedSale();
    if (sale.isEmpty())
        return;
    // With this setting on, one earlier return that names the sale is enough to refuse, however
    // few of its lines that return took.
    if (dm_.Settings.Limit_XSD &&
        db::scalar(c, QStringLiteral("select count(*) from XTD_ZB where ID_XSD=:id"), {{QStringLiteral("id"), sale}}).toInt() > 0) {
        MsgBox(this, QStringLiteral("该销售单已退货，不能重复退货！"), kHint, mb::IconWarning);
        return;
    }
    RowSet header(c);
    header.Open(QStringLiteral("select DWBM, DWMC, BMBM, JBRBM from XSD_ZB where ID=:id"), {{QStringLiteral("id"), sale}});
    // Up to here nothing in the return has been changed, so a sale without a header row leaves it
    // as it was.
    if (header.count() == 0)
        return;
    const bool calc = doc_->calcEnabled;
    // The four header fields are written with calculation off, so it does not run on a half-copied
    // header. The earlier setting is back before the customer is loaded.
    doc_->calcEnabled = false;
    for (const char* column : {"DWBM", "DWMC", "BMBM", "JBRBM"})
        doc_->setHeaderValue(QString::fromLatin1(column), text(header.value(0, QString::fromLatin1(column))));
    doc_->calcEnabled = calc;
    SourceSaleID = sale;
    customerLoaded();
    // The header already holds the sale's values at this point, so it is shown before the message;
    // the lines have not been touched.
    if (!customer() || customer()->customer().isEmpty()) {
        showHeader();
        MsgBox(this, QStringLiteral("参考单据中的客户不存在！"), kHint, mb::IconWarning);
        return;
    }
    ShowWLDWYE();
    ApplyCustomerPricing();
    // Resolved in place from the sale's department to its stock department, so that it can be
    // compared with StockDept when the warehouses are chosen.
    QString saleStock = text(header.value(0, QStringLiteral("BMBM")));
    ResolveStockDepartment(dm_, saleStock);

    RowSet lines(c);
    // Joined with the medicine table for the storage condition and the positions. The join also
    // leaves out a sale line whose medicine is no longer in BM_YP.
    lines.Open(QStringLiteral("select M.*, Y.CCTJ, Y.HWBH as PositionNumbers from XSD_MX M, BM_YP Y where M.ID=:id and "
                              "M.YPBM=Y.BM order by M.XH"),
               {{QStringLiteral("id"), sale}});
    // Copied by name: a column the return's lines lack is skipped, and one the sale's lines lack
    // is written as an empty value.
    static const char* const texts[] = {"YPBM", "YPTM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "PZWH", "SCPH", "RKPH",
                                        "SCRQ", "YXQX", "YXQZ", "JLDW", "MJSL", "JFGZ", "XS",   "SL",   "JS",   "SS",
                                        "YJ",   "YJ_HS", "ZK",  "DJ",   "DJ_HS", "JE",  "RT",   "SE",   "HJ",   "CBJJ",
                                        "ZP",   "DZ",   "JF",   "CB",   "JG"};
    RowSet& target = doc_->lines();
    // The last side table is the one the trace codes are booked into.
    RowSet& codes = doc_->side(doc_->sideCount() - 1);
    FillingFromSale = true;
    doc_->calcEnabled = false;
    // Resets both flags on any way out, so an exception from a query or a booking cannot leave the
    // window in filling mode with calculation off.
    struct Restore {
        TTillReturnFrame& f;
        ~Restore()
        {
            f.FillingFromSale = false;
            f.document().calcEnabled = true;
        }
    } restore{*this};
    for (int s = 0; s < lines.count(); ++s) {
        auto value = [&](const char* column) {
            const int i = lines.columnIndex(QString::fromLatin1(column));
            return i < 0 ? QVariant() : lines.value(s, i);
        };
        // A blank current line is used before a new one is added. With one blank line in the
        // return, the first sale line fills it; that line is then current and no longer blank, so
        // the second is appended.
        int row = currentLine();
        if (row < 0 || row >= target.count() || !text(target.value(row, QStringLiteral("YPBM"))).isEmpty())
            row = doc_->AppendLine();
        // No further line could be added: the fill ends here and keeps the lines copied so far.
        if (row < 0)
            break;
        setCurrentLine(row);
        // The return's own line key stays: the sale's could meet a typed line's.
        for (const char* column : texts)
            if (target.columnIndex(QString::fromLatin1(column)) >= 0)
                target.setValue(row, QString::fromLatin1(column), value(column));
        // Keeps the quantity sold beside SL; the two start equal.
        target.setValue(row, QStringLiteral("XSSL"), value("SL"));
        // The warehouse is chosen in this order: the window's default; the sale line's own, if the
        // sale came from the same stock department; that department's default for the medicine's
        // storage condition. With no default and no stock department on either side, the sale
        // line's own is taken.
        QString code = DefaultWarehouse, name = DefaultWarehouseName;
        if (code.isEmpty() && saleStock == StockDept) {
            code = text(value("CKBM"));
            name = text(value("CKMC"));
        } else if (code.isEmpty() && !StockDept.isEmpty()) {
            GetDefaultWarehouse(dm_, code, name, StockDept, text(value("CCTJ")));
        }
        target.setValue(row, QStringLiteral("CKBM"), code);
        target.setValue(row, QStringLiteral("CKMC"), name);
        target.setValue(row, QStringLiteral("HWBH"), GetLineLocation(row, text(value("PositionNumbers")), 1));
        const QString uid = text(value("UID"));
        target.setValue(row, QStringLiteral("UID"), uid);
        // The UID ties a line to its trace codes, so a line without one has none to fetch.
        if (uid.isEmpty())
            continue;
        db::Query q(c, QStringLiteral("select CODE from JG_JGDTB where DJLX=:k and DJID=:id and UID=:uid order by NB"));
        // The document type is bound along with the id because JG_JGDTB is keyed by both; only the
        // codes booked under the sale are wanted.
        q.bind(QStringLiteral("k"), QStringLiteral("XSD")).bind(QStringLiteral("id"), sale).bind(QStringLiteral("uid"), uid).exec();
        QStringList saleCodes;
        // The codes are read to the end before the first is booked, so the booking does not run in
        // the middle of this result.
        while (q.next())
            saleCodes << text(q.value(0));
        for (const QString& traceCode : saleCodes)
            bookTraceCode(row, codes, traceCode, QStringLiteral("1"));
    }
    // Reset by hand although the guard would do it, because the guard acts only at the end of the
    // function and the refresh and CalcTotal below have to run with calculation on.
    FillingFromSale = false;
    doc_->calcEnabled = true;
    linesReset();
    setCurrentLine(0);
    showHeader();
    CalcTotal();
}

}  // namespace till
