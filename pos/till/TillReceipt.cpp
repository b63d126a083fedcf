/*
 * Loads the till sale's three print formats, picks one for a sale from its insurance record,
 * answers the variables the templates ask for, and prints. The formats are loaded first, because
 * Choose falls back to the plain sale for an insurance format that is not set. PrintWith then
 * prints from the ReceiptState it is given, either as a ticket or through the report engine, whose
 * callback leads into TillReceiptValues. It does not read the settlement data and totals that
 * Choose keeps, so the caller has to put them into that state. SendYH03Async stands apart and
 * sends its message from a worker thread.
 */
#include "TillReceipt.h"

#include "SalesPrint.h"
#include "TillRules.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "devices/Tickets.h"
#include "lists/Pickers.h"
#include "print/PreviewForm.h"
#include "ui/BLL_2.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "print/ShippedFormats.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace till {

namespace {

// Null and blank read alike as empty, and padding around a stored code does not spoil comparisons
// such as Status against "1".
QString trimmed(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kTitle = QStringLiteral("销售出库单");

// A member of a JSON object as text: numbers in their shortest form, anything else as its text.
QString memberText(const QVariantMap& object, const QString& key)
{
    if (!object.contains(key))
        return {};
    const QVariant v = object.value(key);
    if (v.isNull())
        return {};
    // Fifteen significant digits hide the binary remainder of a double and drop trailing zeros:
    // 12.50 prints "12.5".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// Takes a number sent as a JSON number or as text (" 12.5 " gives 12.5). A missing, null or
// unreadable member counts as 0, so the sums built on it still come out.
double memberNumber(const QVariantMap& object, const QString& key)
{
    const QVariant v = object.value(key);
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return v.typeId() == QMetaType::Double ? v.toDouble() : (ok ? d : 0);
}

// A table of the set's catalogue, or nullopt when the set lacks it.
std::optional<db::Name> catalogued(db::Connection& c, const QString& table)
{
    // The name lookup reports an unknown table by throwing. Turning that into nullopt lets a set
    // without the insurance tables print an empty value instead of breaking off the receipt.
    try {
        return db::Name::table(c, table);
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

}  // namespace

QString ReceiptShortName(int kind)
{
    switch (kind) {
    case PosReceipt:
        return QStringLiteral("XSD_POS");
    case MedReceipt:
        return QStringLiteral("XSD_MED");
    case DisReceipt:
        return QStringLiteral("XSD_DIS");
    default:
        return {};
    }
}

int ReceiptRows(const QVariant& allRows)
{
    const int n = allRows.toInt();
    return n > 0 ? n : 7;
}

int ReceiptCopies(const QVariant& allCopies)
{
    const int n = allCopies.toInt();
    return n > 0 ? n : 1;
}

int ChooseReceiptKind(const QVariantMap& record, bool medSet, bool disSet)
{
    if (record.isEmpty() || trimmed(record.value(QStringLiteral("Status"))) != QLatin1String("1"))
        return PosReceipt;
    // Type "41" never borrows the other insurance format: with XSD_MED unset and XSD_DIS set, such
    // a sale still prints with XSD_POS.
    if (trimmed(record.value(QStringLiteral("MedicalType"))) == QLatin1String("41"))
        return medSet ? MedReceipt : PosReceipt;
    return disSet ? DisReceipt : PosReceipt;
}

std::optional<QVariantMap> ParseSettlementData(const QString& json)
{
    if (json.trimmed().isEmpty())
        return std::nullopt;
    // Malformed text gives a null document, which is no object either, so bad JSON and a JSON
    // array both end as nullopt.
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object().toVariantMap();
}

// The header must not be null, since it is dereferenced here; it may be without rows, and YJS is
// then 0. bill_ is built from s_, so s_ has to stay declared before it in the class.
TillReceiptValues::TillReceiptValues(ReceiptState state)
    : s_(std::move(state)),
      bill_(s_.bill, *s_.header, 0, s_.lines, kTitle,
            s_.header->count() > 0 ? s_.header->value(0, QStringLiteral("YJS")).toDouble() : 0)
{
}

double TillReceiptValues::CurrentXJ(int line) const
{
    QList<double> amounts;
    for (int r = 0; s_.lines && r < s_.lines->count(); ++r)
        amounts << s_.lines->value(r, QStringLiteral("JE")).toDouble();
    return PageSubtotal(amounts, line, s_.rowsPerPage);
}

QString TillReceiptValues::record(const QString& column) const
{
    // The column is looked up first because a template may ask for one that the loaded record does
    // not carry; that prints empty, as does a sale without a record.
    const RowSet* r = s_.insurance;
    if (!r || r->count() == 0 || r->columnIndex(column) < 0)
        return {};
    return PrintText(r->value(0, column));
}

QString TillReceiptValues::traceCodes(const QString& uid, bool all) const
{
    // A line without a UID has no codes of its own.
    if (!all && uid.isEmpty())
        return {};
    QString text;
    const RowSet* codes = s_.traceCodes;
    // Each code ends with a carriage return, the last one too: two codes A and B give "A\rB\r".
    // With all set, the UID is not compared and the codes of the whole sale are joined in row
    // order.
    for (int r = 0; codes && r < codes->count(); ++r)
        if (all || trimmed(codes->value(r, QStringLiteral("UID"))) == uid)
            text += trimmed(codes->value(r, QStringLiteral("CODE"))) + u'\r';
    return text;
}

std::optional<QVariant> TillReceiptValues::insuranceValue(const QString& column, int line) const
{
    db::Connection* c = s_.bill.connection;
    if (column == QLatin1String("FL")) {
        // The insurance class of the line's medicine: its catalogue entry by the medicine's code.
        if (!c || !s_.lines || line < 0 || line >= s_.lines->count())
            return QString();
        const auto table = catalogued(*c, QStringLiteral("YB_YPXX"));
        if (!table)
            return QString();
        // The class takes two steps: the medicine's own code gives its YBBM, and YBBM is then the
        // YbCode looked for in YB_YPXX.
        const QString ybbm = trimmed(db::scalar(*c, QStringLiteral("select YBBM from BM_YP where BM=:bm"),
                                                {{QStringLiteral("bm"), s_.lines->value(line, QStringLiteral("YPBM"))}}));
        try {
            // Table and column names cannot be bound as parameters, so they go through db::Name
            // and the dialect, while the code itself is bound. A catalogue without one of these
            // columns throws and prints empty.
            const db::Dialect& d = c->dialect();
            const QString sql = QStringLiteral("select ") + db::Name::column(*c, *table, QStringLiteral("YbType")).sql(d) +
                                QStringLiteral(" from ") + table->sql(d) + QStringLiteral(" where ") +
                                db::Name::column(*c, *table, QStringLiteral("YbCode")).sql(d) + QStringLiteral("=:code");
            return PrintText(db::scalar(*c, sql, {{QStringLiteral("code"), ybbm}}));
        } catch (const db::DbError&) {
            return QString();
        }
    }
    if (column == QLatin1String("GRZHXFQYE")) {
        // The personal account before this sale.
        if (!s_.insurance || s_.insurance->count() == 0)
            return QString();
        // The record holds the balance after payment, so the payment is added back: 80.10 left and
        // 19.90 paid give 100. Rounding to two decimals removes the remainder of the double
        // addition.
        const double before = s_.insurance->value(0, QStringLiteral("GRZHYE")).toDouble() +
                              s_.insurance->value(0, QStringLiteral("GRZF")).toDouble();
        return PrintText(std::round(before * 100) / 100);
    }
    if (column == QLatin1String("PersonType")) {
        const QString code = record(column);
        if (!c || code.isEmpty() || !catalogued(*c, QStringLiteral("BM_RYLB")))
            return QString();
        try {
            return GetNameByCode(*c, QStringLiteral("BM_RYLB"), code);
        } catch (const db::DbError&) {
            return QString();
        }
    }
    // Any other column of the record, when the catalogue knows it as one of YB_JSXX.
    if (!c)
        return QString();
    // The column comes from the template's text. The name built here is not used; the lookup is
    // made for its exception, which keeps a column that is not one of YB_JSXX from printing.
    try {
        db::Name::column(*c, db::Name::table(*c, QStringLiteral("YB_JSXX")), column);
    } catch (const db::DbError&) {
        return QString();
    }
    return record(column);
}

// The order of the tests decides which source answers. An empty string is an answer and ends the
// search; only nullopt passes the name on.
std::optional<QVariant> TillReceiptValues::Value(const QString& name, int line, int pageFirstLine) const
{
    if (name == QLatin1String("AllRows"))
        return s_.rowsPerPage;
    if (name == QLatin1String("CurrentXJ")) {
        if (s_.bill.hideCost)
            return QString();
        // The page's first line is preferred because the subtotal belongs to the page, whichever
        // line is being printed when it is asked for.
        return CurrentXJ(pageFirstLine >= 0 ? pageFirstLine : line);
    }
    if (name == QLatin1String("TraceCode")) {
        if (!s_.lines || line < 0 || line >= s_.lines->count())
            return QString();
        return traceCodes(trimmed(s_.lines->value(line, QStringLiteral("UID"))), false);
    }
    if (name == QLatin1String("BDZ") || name == QLatin1String("KDZ") || name == QLatin1String("HYKH") ||
        name.startsWith(QLatin1String("SFXM")) || name.startsWith(QLatin1String("HJ#")) ||
        name.startsWith(QLatin1String("JSFS#"))) {
        // These names are answered by the sales print's own values, with the carriage return as
        // line break. A name they do not know falls through to the shared document values at the
        // end.
        sales::SalesPrintState p;
        p.connection = s_.bill.connection;
        p.kind = QStringLiteral("XSD");
        p.header = s_.header;
        p.lines = s_.lines;
        p.settlement = s_.settlement;
        p.insurance = s_.insurance;
        p.cardNumber = s_.cardNumber;
        p.hideCost = s_.bill.hideCost;
        p.lineBreak = QStringLiteral("\r");
        if (auto v = sales::SalesPrintValues(std::move(p)).Value(name, line))
            return v;
    }
    if (name.startsWith(QLatin1String("YB#")))
        return insuranceValue(name.mid(3), line);
    if (name.startsWith(QLatin1String("setlinfo#"))) {
        const QString key = name.mid(9);
        // Without settlement data, or without a setlinfo object in it, each of these variables
        // prints "0". When the object is there but lacks the member, the variable prints empty.
        const QVariant setlinfo = s_.settlementData ? s_.settlementData->value(QStringLiteral("setlinfo")) : QVariant();
        if (setlinfo.typeId() != QMetaType::QVariantMap)
            return QStringLiteral("0");
        const QVariantMap info = setlinfo.toMap();
        const bool type41 = record(QStringLiteral("MedicalType")).trimmed() == QLatin1String("41");
        // Computed from two members, not read: a total of 120.50 with 100.20 in scope prints
        // "20.3". It is tested before the plain lookup, so a member named out_amt would not be
        // used.
        if (key == QLatin1String("out_amt")) {
            const double out = memberNumber(info, QStringLiteral("medfee_sumamt")) -
                               memberNumber(info, QStringLiteral("inscp_scp_amt"));
            return QString::number(std::round(out * 100) / 100, 'g', 15);
        }
        // One member, hifp_pay, feeds two places on the receipt. For type "41" hifp_pay1 shows it
        // and hifp_pay2 is empty; for other types hifp_pay1 shows "0" and hifp_pay2 the amount.
        if (key == QLatin1String("hifp_pay1"))
            return type41 ? memberText(info, QStringLiteral("hifp_pay")) : QStringLiteral("0");
        if (key == QLatin1String("hifp_pay2"))
            return type41 ? QString() : memberText(info, QStringLiteral("hifp_pay"));
        return memberText(info, key);
    }
    if (name.startsWith(QLatin1String("accinfo#"))) {
        if (!s_.cumulative)
            return QStringLiteral("0");
        return memberText(*s_.cumulative, name.mid(8));
    }
    // Unlike TraceCode, this one needs no line and lists the codes of the whole sale.
    if (name == QLatin1String("TraceCodex"))
        return traceCodes(QString(), true);
    if (auto v = bill_.Value(name, line))
        return *v;
    return std::nullopt;
}

report::VariableCallback TillReceiptValues::Callback() const
{
    return [this](const report::VariableRequest& r) -> std::optional<QVariant> {
        // Outside a detail row the first line stands in, so a line variable in a page header still
        // has a value; -1 is left for a sale without lines.
        const int line = r.masterRow >= 0 ? r.masterRow : (s_.lines && s_.lines->count() > 0 ? 0 : -1);
        // Before the engine knows the page's lines, the page's first by the count.
        const int first = r.pageFirstRow >= 0 ? r.pageFirstRow : (r.page - 1) * s_.rowsPerPage;
        return Value(r.name, line, first);
    };
}

void TillReceipt::Load(QWidget* owner, int kind)
{
    ReceiptFormat& f = formats_.at(std::size_t(std::clamp(kind, 1, 3) - 1));
    // The slot is emptied before the lookup, so a reload that finds nothing leaves the format
    // unset instead of keeping the previous template.
    f = ReceiptFormat();
    const QString shortName = ReceiptShortName(kind);
    const ChosenFormat chosen =
        ChoosePrintFormat(owner, PrintFormats::ContextOf(dm_), PrintFormats::Family::Bill, shortName,
                          PrintFormats::DefaultDocumentTemplate(kTitle), true);
    // Set before the early return below, because PrintWith names the missing format in its
    // message.
    f.name = PrintFormatName(chosen, shortName);
    // An insurance format nobody chose leaves its sales to the plain one, which may be the shop's.
    if (!chosen.isSet() || (chosen.shipped && kind != PosReceipt))
        return;
    f.set = true;
    f.fileName = chosen.lookup.fileName;
    f.preview = chosen.lookup.preview;
    f.ticket = chosen.ticketLayout;
    f.report = chosen.report;
    if (f.ticket)
        f.layout = std::make_shared<IniFile>(f.fileName, IniFile::Encoding::Gbk);
    f.rows = ReceiptRows(chosen.lookup.row.allRows);
    f.copies = ReceiptCopies(chosen.lookup.row.allCopies);
}

void TillReceipt::LoadAll(QWidget* owner)
{
    for (int kind : {PosReceipt, MedReceipt, DisReceipt})
        Load(owner, kind);
}

int TillReceipt::Choose(QWidget* owner, const QVariantMap& insuranceRecord, InsuranceModule* module, bool national)
{
    // Cleared first so that one sale's insurance figures cannot appear on the next receipt. Both
    // stay empty for a plain sale, and also for an insurance sale that falls back to the plain
    // format.
    settlementData_.reset();
    cumulative_.reset();
    chosen_ = ChooseReceiptKind(insuranceRecord, format(MedReceipt).isSet(), format(DisReceipt).isSet());
    if (chosen_ != PosReceipt && national) {
        settlementData_ = ParseSettlementData(trimmed(insuranceRecord.value(QStringLiteral("SettlementData"))));
        QVariantMap totals;
        // The totals are kept only when the module reports success; otherwise the accinfo#
        // variables print "0".
        if (module && module->GetCumulativeInfo(owner, trimmed(insuranceRecord.value(QStringLiteral("PersonCode"))),
                                                PrintText(insuranceRecord.value(QStringLiteral("SettlementDate"))), totals))
            cumulative_ = totals;
    }
    return chosen_;
}

bool TillReceipt::PrintWith(QWidget* owner, int kind, const ReceiptState& state)
{
    const ReceiptFormat& f = format(kind);
    if (!state.header || !state.lines)
        return false;
    if (!f.isSet()) {
        TellNoPrintFormat(owner, f.name.isEmpty() ? ReceiptShortName(kind) : f.name);
        return false;
    }
    if (f.ticket) {
        bool printed = false;
        try {
            // Tickets are repeated here, one call a copy. One finished copy is enough for true,
            // even if a later copy fails or throws.
            for (int i = 0; i < f.copies; ++i) {
                if (!f.layout || !PrintTicket(dm_, owner, *state.header, 0, *state.lines, *f.layout))
                    break;  // the output could not be opened: told once
                printed = true;
            }
        } catch (const TicketError& e) {
            MsgBoxWithReason(owner, QStringLiteral("打印失败！"), e.text(), QStringLiteral("提示："), mb::IconWarning);
        }
        return printed;
    }
    // Works on a copy so that the kind and the rows per page are those of the format that prints,
    // whatever the caller's state says.
    ReceiptState s = state;
    s.chosen = kind;
    s.rowsPerPage = f.rows;
    // The callback made from this object points back to it, so it has to live until ShowReport
    // returns.
    const TillReceiptValues values(s);
    QHash<QString, report::Dataset> datasets;
    datasets.insert(QStringLiteral("SQL_ZB"), PrintDataset(*state.header, state.bill.hideCost, 0));
    datasets.insert(QStringLiteral("SQL_MX"), PrintDataset(*state.lines, state.bill.hideCost));
    bool printed = false;
    // Here the copies are left to the report engine, which also reports through the last argument
    // whether anything was printed.
    report::ShowReport(owner, f.report, datasets, values.Callback(), f.preview, f.copies, f.rows, &printed);
    return printed;
}

void SendYH03Async(TFormDM& dm, const QVariantMap& record)
{
    if (record.isEmpty())
        return;
    // The module and the six values are the worker's own: it touches nothing of the window.
    const std::shared_ptr<InsuranceModule> module = InsuranceModules::Create(dm.Settings.InsuranceVendor);
    if (!module)
        return;
    // The lambda holds the record by reference, which is fine only because it is used up before
    // this function returns; the worker gets the finished strings.
    const auto v = [&record](const char* column) { return trimmed(record.value(QString::fromLatin1(column))); };
    const QString region = v("RegionCode"), medical = v("MedicalType"), person = v("PersonCode"),
                  settlement = v("SettlementNumber"), visit = v("VisitNumber"), area = v("AreaCode");
    // Capturing the shared pointer by value keeps the module alive until the worker is done. It is
    // given no owner window, since widgets belong to the main thread.
    dm.RunAsync([module, region, area, visit, settlement, person, medical] {
        module->SendYH03(nullptr, region, area, visit, settlement, person, medical);
    },
                [](TAsyncFuncThread*, const QString&) {});
}

}  // namespace till
