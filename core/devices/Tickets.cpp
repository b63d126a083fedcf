/*
 * Prints a receipt from a layout file and the rows of a bill. PrintTicket opens a port or a
 * printer job as a TicketOutput, then sends the title, the data area once per detail row, and the
 * footer. Each layout line passes through FillTicketVariables, which gets values by name from
 * Values and fits them to their width with PadText. A bad width or a failed write throws
 * TicketError; the output is then closed, and lines already sent stay sent.
 */
#include "devices/Tickets.h"

#include "session/DMForm.h"
#include "db/DateTimeUtils.h"
#include "base/IniFile.h"
#include "db/RowSet.h"
#include "devices/TextPrint.h"
#include "docs/Rounding.h"
#include "print/BillPrintValues.h"
#include "ui/BLL_2.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QStringConverter>
#include <algorithm>
#include <functional>

namespace {

using Params = QList<QPair<QString, QVariant>>;

// What one name stands for: a text (left-aligned) or a number with its decimals (right-aligned).
struct TicketValue {
    // The flag only chooses the alignment in fitted(); text is already formatted when it arrives
    // here.
    TicketValue(QString t, bool n = false) : text(std::move(t)), number(n) {}
    QString text;
    bool number;
};

// Looks up variables for one header row and one detail row. It keeps references to the context and
// rows, so it must not outlive them; FillTicketVariables makes one for each layout line.
class Values {
public:
    Values(const TicketContext& c, const RowSet& header, int headerRow, const RowSet* detail, int detailRow)
        : c_(c), header_(header), headerRow_(headerRow), detail_(detail), detailRow_(detailRow)
    {
    }

    std::optional<TicketValue> value(const QString& name) const
    {
        using Fn = std::function<TicketValue(const Values&)>;
        // Built at the first lookup and shared by all later objects, which is why the stored
        // functions take the Values as an argument and hold no row of their own. Names are matched
        // with their case: "ypmc" is found, "YPMC" is not.
        static const QHash<QString, Fn> table = buildTable();
        const auto it = table.find(name);
        if (it == table.end())
            return std::nullopt;
        return (*it)(*this);
    }

private:
    // The table holds functions, not values, so a database query runs only when a layout names its
    // variable, and again for each detail row that prints it.
    static QHash<QString, std::function<TicketValue(const Values&)>> buildTable()
    {
        QHash<QString, std::function<TicketValue(const Values&)>> t;
        // The helpers hold t by reference and are used only inside this call. The stored functions
        // outlive it and capture by value; column is a bare pointer, so it must be a string
        // literal.
        const auto headText = [&t](const char* name, const char* column) {
            t.insert(QLatin1String(name), [column](const Values& v) { return TicketValue{PrintText(v.head(column))}; });
        };
        const auto lineText = [&t](const char* name, const char* column) {
            t.insert(QLatin1String(name), [column](const Values& v) { return TicketValue{PrintText(v.line(column))}; });
        };
        // Numbers: the decimals by kind (-1 quantity, -2 price, else as given).
        const auto number = [&t](const char* name, std::function<double(const Values&)> get, int decimals) {
            t.insert(QLatin1String(name), [get, decimals](const Values& v) {
                // With qtyDecimals 3, "sl" (given as -1) gets 3 places, while "je" (given as 2)
                // gets 2 whatever the settings say.
                const int places = decimals == -1 ? v.c_.qtyDecimals : decimals == -2 ? v.c_.priceDecimals : decimals;
                return TicketValue{FormatFloatText(12, places, false, get(v)), true};
            });
        };
        const auto headNumber = [&number](const char* name, const char* column) {
            // v.number is the static member that converts a QVariant, not the local helper number
            // that this line calls first.
            number(name, [column](const Values& v) { return v.number(v.head(column)); }, 2);
        };
        const auto lineNumber = [&number](const char* name, const char* column, int decimals) {
            number(name, [column](const Values& v) { return v.number(v.line(column)); }, decimals);
        };
        // Lookup results count as text, so they are left-aligned and not reformatted, even when
        // they hold a quantity as "kcsl" does.
        const auto lookup = [&t](const char* name, std::function<QString(const Values&)> get) {
            t.insert(QLatin1String(name), [get](const Values& v) { return TicketValue{get(v)}; });
        };

        headText("id", "ID");
        headText("rq", "RQ");
        t.insert(QStringLiteral("now"),
                 [](const Values&) { return TicketValue{QDateTime::currentDateTime().toString(fmt::LongDate)}; });
        t.insert(QStringLiteral("jqh"), [](const Values& v) { return TicketValue{v.c_.computerName}; });
        t.insert(QStringLiteral("czybm"), [](const Values& v) { return TicketValue{v.c_.operatorCode}; });
        t.insert(QStringLiteral("czymc"), [](const Values& v) { return TicketValue{v.c_.operatorName}; });
        headText("jbrbm", "JBRBM");
        headText("jbrmc", "JBRMC");
        headText("dwbm", "DWBM");
        headText("dwmc", "DWMC");
        headText("bmmc", "BMMC");
        headText("jsfs", "JSFSMC");
        headText("jbr", "JBR");
        headText("gbr", "GBR");

        lineText("ckmc", "CKMC");
        lineText("ypbm", "YPBM");
        lineText("ypmc", "YPMC");
        lineText("ypgg", "YPGG");
        // Name and specification are joined before fitting, so the width given in the layout
        // covers both together.
        t.insert(QStringLiteral("pmgg"),
                 [](const Values& v) { return TicketValue{PrintText(v.line("YPMC")) + PrintText(v.line("YPGG"))}; });
        lineText("jxmc", "JXMC");
        lineText("sccj", "SCCJ");
        lineText("scph", "SCPH");
        lineText("yxqz", "YXQZ");
        lineText("jldw", "JLDW");
        // The names with _jb serve the shift ticket: this one and "jsje_jb" read the detail rows,
        // the others the header.
        lineText("jsfs_jb", "MC");

        lineNumber("sl", "SL", -1);
        lineNumber("yj", "YJ", -2);
        lineNumber("dj", "DJ", -2);
        lineNumber("dj_lsj", "DJ_LSJ", -2);
        lineNumber("zk", "ZK", 2);
        lineNumber("se", "SE", 2);
        lineNumber("je", "JE", 2);
        lineNumber("hj", "HJ", 2);
        lineNumber("zke", "ZKJE", 2);
        lineNumber("jsje_jb", "YE", 2);

        // Header amounts, each shown with 2 decimals. Name and column often differ: "kdsl" reads
        // SL1 and "yjs_jb" reads YJS1, while "yjs" reads YJS.
        for (const auto& [name, column] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"zhj", "ZHJ"},     {"tje", "TJE"},     {"yjs", "YJS"},       {"xjs", "XJS"},
                 {"wjs", "WJS"},     {"zzk", "ZZK"},     {"yhe", "YHE"},       {"sk", "SK"},
                 {"zl", "ZL"},       {"bcjf", "BCJF"},   {"csje", "CSJE"},     {"kdsl", "SL1"},
                 {"tdsl", "SL2"},    {"czsl", "SL3"},    {"bbsk", "XJ1"},      {"bbtk", "XJ2"},
                 {"bbcz", "XJ3"},    {"qxje", "QXJE"},   {"yyje", "YYJE"},     {"bbye", "BBYE"},
                 {"yjs_jb", "YJS1"}, {"ejs_jb", "EJS1"}, {"wjs_jb", "WJS1"},   {"tje_jb", "TJE1"},
                 {"zzk_jb", "ZZK1"}})
            headNumber(name, column);
        // A missing column adds 0: with ZZK 3.5 and no TJE the result is 3.5.
        number("zk_add_tj", [](const Values& v) { return v.number(v.head("ZZK")) + v.number(v.head("TJE")); }, 2);

        lookup("ljjf", [](const Values& v) {
            return PrintLookups::Text(v.c_.connection, QStringLiteral("SELECT LJJF FROM BM_WLDW WHERE BM=:bm"),
                                      {{"bm", v.head("DWBM")}});
        });
        lookup("syjf", [](const Values& v) {
            return PrintLookups::Text(v.c_.connection, QStringLiteral("SELECT SYJF FROM BM_WLDW WHERE BM=:bm"),
                                      {{"bm", v.head("DWBM")}});
        });
        lookup("txm", [](const Values& v) {
            return PrintLookups::Text(v.c_.connection, QStringLiteral("SELECT TM FROM BM_YP WHERE BM=:bm"),
                                      {{"bm", v.line("YPBM")}});
        });
        lookup("dwlb", [](const Values& v) { return PrintLookups::PartnerCategoryName(v.c_.connection, v.head("DWBM")); });
        lookup("hyjb", [](const Values& v) { return PrintLookups::MemberLevelName(v.c_.connection, v.head("DWBM")); });
        lookup("hykh", [](const Values& v) { return PrintLookups::MemberCardNumber(v.c_.connection, v.head("DWBM")); });
        lookup("kcsl", [](const Values& v) {
            return PrintLookups::StockQuantity(v.c_.connection, v.head("BMBM"), v.line("CKBM"), v.line("YPBM"));
        });
        lookup("hwbh", [](const Values& v) { return v.shelfLocation(); });
        lookup("qz_all", [](const Values& v) { return PrintLookups::PartnerBalance(v.c_.connection, v.head("DWBM")); });
        lookup("qz_prior", [](const Values& v) {
            // The balance minus this bill's unsettled amount: 150 with WJS 50 gives 100. That is
            // the earlier debt only if the bill is already part of the balance.
            const double balance = v.number(PrintLookups::PartnerBalance(v.c_.connection, v.head("DWBM")));
            return FloatToGeneralText(balance - v.number(v.head("WJS")));
        });
        return t;
    }

    // A row out of range or an absent column gives an invalid QVariant instead of an error, so one
    // layout can serve bills with different columns.
    QVariant head(const char* column) const
    {
        const QString c = QLatin1String(column);
        if (headerRow_ < 0 || headerRow_ >= header_.count() || header_.columnIndex(c) < 0)
            return {};
        return header_.value(headerRow_, c);
    }
    QVariant line(const char* column) const
    {
        const QString c = QLatin1String(column);
        // The detail row is -1 when the bill has no lines; a title or footer that names a line
        // column then gets an invalid QVariant.
        if (!detail_ || detailRow_ < 0 || detailRow_ >= detail_->count() || detail_->columnIndex(c) < 0)
            return {};
        return detail_->value(detailRow_, c);
    }
    // Text that is no number, and an invalid value, count as 0.
    static double number(const QVariant& v)
    {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d : 0;
    }
    // The batch's place in stock, else the medicine's place in the warehouse, else its own.
    QString shelfLocation() const
    {
        // The three fields shared by the first two queries; the batch number is added for the
        // first one only.
        const Params key = {{"bmbm", head("BMBM")}, {"ckbm", line("CKBM")}, {"ypbm", line("YPBM")}};
        QString where = PrintLookups::Text(
            c_.connection,
            QStringLiteral("SELECT HWBH FROM KC_KCDTB WHERE BMBM=:bmbm AND CKBM=:ckbm AND YPBM=:ypbm AND SCPH=:scph"),
            key + Params{{"scph", line("SCPH")}});
        // An empty result moves on to the next source, whether no row was found or its field is
        // blank.
        if (where.isEmpty())
            where = PrintLookups::Text(
                c_.connection, QStringLiteral("SELECT HWBH FROM YP_HWBH WHERE BMBM=:bmbm AND CKBM=:ckbm AND YPBM=:ypbm"),
                key);
        if (where.isEmpty())
            where = PrintLookups::Text(c_.connection, QStringLiteral("SELECT HWBH FROM BM_YP WHERE BM=:bm"),
                                       {{"bm", line("YPBM")}});
        return where;
    }

    const TicketContext& c_;
    const RowSet& header_;
    int headerRow_;
    const RowSet* detail_;
    int detailRow_;
};

bool isBlankOrControl(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

// Cuts blanks and control characters at both ends only, so " ypmc,16 " becomes "ypmc,16".
QString trimmedName(const QString& s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && isBlankOrControl(s.at(from)))
        ++from;
    while (to > from && isBlankOrControl(s.at(to - 1)))
        --to;
    return s.mid(from, to - from);
}

// "16" and " 16" give 16. An empty text, "abc" or a number too large for int throws, which ends
// the whole ticket and not just this variable.
int widthOf(const QString& text)
{
    // Leading blanks are allowed; anything else that is no whole number stops the ticket.
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool ok = false;
    const int n = text.mid(i).toInt(&ok);
    if (!ok)
        throw TicketError(QStringLiteral("“") + text + QStringLiteral("”不是有效的整数"));
    return n;
}

// Numbers go to the right of their field so that their decimals line up from row to row.
QString fitted(const TicketValue& v, int width)
{
    return PadText(v.text, width, v.number ? QStringLiteral("R") : QStringLiteral("L"));
}

// Where a ticket's lines go: a port (bytes) or a printer's text job (lines only).
class TicketOutput {
public:
    // The caller sends control and line calls in printing order and then closes once, also after a
    // failure.
    virtual ~TicketOutput() = default;
    virtual void control(const QByteArray& bytes) = 0;
    virtual void line(const QString& text) = 0;
    virtual void close() = 0;
};

class PortOutput : public TicketOutput {
public:
    explicit PortOutput(std::unique_ptr<QIODevice> device) : device_(std::move(device)) {}
    void control(const QByteArray& bytes) override { write(bytes); }
    // The text leaves as GBK bytes, the encoding by which PadText counts widths, so padded columns
    // line up on paper.
    void line(const QString& text) override { write(gbk_.encode(text) + QByteArray("\r\n")); }
    void close() override { device_->close(); }

private:
    void write(const QByteArray& bytes)
    {
        // A partial write counts as a failure too. OpenPortForWriting opens the device unbuffered,
        // so the result is the device's own answer.
        if (device_->write(bytes) != bytes.size())
            throw TicketError(QStringLiteral("写入端口失败：") + device_->errorString());
    }
    std::unique_ptr<QIODevice> device_;
    QStringEncoder gbk_{"GBK"};
};

class PrinterOutput : public TicketOutput {
public:
    explicit PrinterOutput(std::unique_ptr<TextPrintJob> job) : job_(std::move(job)) {}
    void control(const QByteArray&) override {}  // control sequences mean nothing to a printer driver
    void line(const QString& text) override
    {
        if (!job_->writeLine(text))
            throw TicketError(QStringLiteral("打印机写入失败"));
    }
    void close() override { job_->end(); }

private:
    std::unique_ptr<TextPrintJob> job_;
};

}  // namespace

TicketContext TicketContextOf(TFormDM& dm)
{
    TicketContext c;
    // Points into dm, so the context must not outlive it.
    c.connection = &dm.MainConnection;
    c.operatorCode = dm.OperatorCode;
    c.operatorName = dm.OperatorName;
    c.computerName = dm.ComputerName;
    c.qtyDecimals = dm.Settings.QtyDecimals;
    c.priceDecimals = dm.Settings.PriceDecimals;
    // Only the first character is used: "[[" becomes "[". An empty setting keeps the context's
    // default.
    if (!dm.Settings.SeparatorL.isEmpty())
        c.separatorL = dm.Settings.SeparatorL.left(1);
    if (!dm.Settings.SeparatorR.isEmpty())
        c.separatorR = dm.Settings.SeparatorR.left(1);
    return c;
}

// Fits text to a width counted in GBK bytes. Width 0 returns it unchanged and a negative width
// returns nothing. "L" keeps the beginning and pads behind; every other align keeps the end and
// pads in front.
QString PadText(const QString& text, int width, const QString& align)
{
    if (width == 0)
        return text;
    if (width < 0)
        return QString();
    // Works on whole code points, so a character stored as a surrogate pair is never cut in half.
    const QList<uint> chars = text.toUcs4();
    // As many bytes as the port is sent: a character GBK lacks goes out as one "?", "€" as one
    // byte, and a mark it drops (right-to-left, zero width) as none.
    const auto bytes = [](uint c) {
        if (c < 0x80)
            return 1;
        QStringEncoder gbk("GBK");  // a fresh one: Qt keeps an encoder's error
        const QByteArray encoded = gbk.encode(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
        return int(encoded.size());
    };
    if (align == QLatin1String("L")) {
        QString out;
        int used = 0;
        for (const uint c : chars) {
            // Stops at the first character that does not fit. "药品" at width 3 takes "药" (2 bytes),
            // and "品" would make 4, so one blank fills the rest. used never exceeds width, which
            // keeps the padding count from going negative.
            if (used + bytes(c) > width)
                break;
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            used += bytes(c);
        }
        return out + QString(width - used, u' ');
    }
    QString out;
    int used = 0;
    // Collects from the end: "123.45" at width 8 gets two blanks in front, and at width 5 it keeps
    // "23.45".
    for (qsizetype i = chars.size() - 1; i >= 0; --i) {
        const uint c = chars[i];
        if (used + bytes(c) > width)
            break;
        out.prepend(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
        used += bytes(c);
    }
    return QString(width - used, u' ') + out;
}

QString FormatNumberText(const QString& text, int width, int decimals, bool zeroAsText)
{
    // Text that does not parse is formatted as 0.
    return FormatFloatText(width, decimals, zeroAsText, StrToFloatDefault(text, 0));
}

// Replaces each variable in one layout line. With "[" and "]" as separators and the name "药品",
// "品名:[ypmc,6]|" has l = 3 and r = 10. The value is padded to "药品" and two blanks (4 + 2 bytes),
// giving "品名:药品  |", and the search goes on at 3 + 4 = 7, the "|".
QString FillTicketVariables(const TicketContext& context, const RowSet& header, int headerRow, const RowSet* detail,
                            int detailRow, const QString& line)
{
    const Values values(context, header, headerRow, detail, detailRow);
    const QString& left = context.separatorL;
    const QString& right = context.separatorR;
    QString t = line;
    qsizetype from = 0;
    while (true) {
        const qsizetype l = t.indexOf(left, from);
        if (l < 0)
            break;
        const qsizetype r = t.indexOf(right, l + left.size());
        if (r < 0)
            break;  // no right separator: the rest stays as it is
        QString name = trimmedName(t.mid(l + left.size(), r - l - left.size()));
        // Without a comma the width stays 0, which PadText takes as the full text, neither cut nor
        // padded.
        int width = 0;
        if (const qsizetype comma = name.indexOf(u','); comma >= 0) {
            // Read before the name is looked up, so a bad width throws even for an unknown name.
            width = widthOf(name.mid(comma + 1));
            name = name.left(comma);
        }
        const auto value = values.value(name);
        // An unknown name is printed without its separators, and its width is ignored: "[abc,10]"
        // becomes "abc".
        const QString text = value ? fitted(*value, width) : name;
        t = t.left(l) + text + t.mid(r + right.size());
        // Searching goes on after the value: a separator inside a value is printed, not expanded.
        from = l + text.size();
    }
    return t;
}

// Returns false, after a message, when the port or printer cannot be opened, and true once the
// ticket was sent. Failures during printing leave as exceptions, so a caller has to handle both.
bool PrintTicket(QWidget* owner, const TicketContext& context, const DeviceSetup& setup, const RowSet& header,
                 int headerRow, const RowSet& detail, const IniFile& layout)
{
    const QString port = layout.ReadString(QStringLiteral("Public"), QStringLiteral("XPPort"), QStringLiteral("LPT1"));
    std::unique_ptr<TicketOutput> out;
    QString error;
    // This port name means a printer driver: the job goes to the printer named by XPPrinter. Any
    // other text is handed to OpenPortForWriting, which fills error itself.
    if (port == QStringLiteral("驱动")) {
        auto job = std::make_unique<TextPrintJob>();
        if (job->begin(layout.ReadString(QStringLiteral("Public"), QStringLiteral("XPPrinter"), QString()), true))
            out = std::make_unique<PrinterOutput>(std::move(job));
        else
            error = QStringLiteral("没有正确安装打印机驱动程序！");
    } else if (auto device = OpenPortForWriting(setup.ports, port, error)) {
        out = std::make_unique<PortOutput>(std::move(device));
    }
    // Both ways of failing meet here, before anything has been sent.
    if (!out) {
        MsgBox(owner, QStringLiteral("打印失败！原因：") + error, QStringLiteral("提示"), mb::Ok);
        return false;
    }

    const auto blankLines = [&](const QString& key) {
        const int n = layout.ReadInteger(QStringLiteral("Public"), key, 0);
        for (int i = 0; i <= n; ++i)
            out->line(QString());
    };
    // Prints one section's lines, T0 up to Count - 1 for the title; a missing section has Count 0
    // and prints nothing. The row given is the detail row that line variables read.
    const auto area = [&](const QString& section, QChar letter, int row) {
        const int count = layout.ReadInteger(section, QStringLiteral("Count"), 0);
        for (int i = 0; i < count; ++i)
            out->line(FillTicketVariables(context, header, headerRow, &detail, row,
                                          layout.ReadString(section, letter + QString::number(i), QString())));
    };
    // Title and footer read the first detail row, so "[ckmc]" in a title shows the warehouse of
    // the first line. With no details, -1 makes such variables empty.
    const int first = detail.count() > 0 ? 0 : -1;
    try {
        out->control(QByteArray("\x1C\x26", 2));  // Chinese character mode on
        blankLines(QStringLiteral("KH_BT"));
        area(QStringLiteral("Title"), u'T', first);
        // The data area may hold several lines: 2 layout lines and 3 detail rows print 6 lines.
        for (int row = 0; row < detail.count(); ++row)
            area(QStringLiteral("Data"), u'D', row);
        area(QStringLiteral("Footer"), u'F', first);
        blankLines(QStringLiteral("KH_BW"));
        if (layout.ReadBool(QStringLiteral("Public"), QStringLiteral("QZ_Auto"), false))
            out->control(QByteArray("\x1B\x69", 2));  // cut the paper
        out->control(QByteArray("\x1C\x2E", 2));      // Chinese character mode off
    } catch (...) {
        // The output is closed before the exception goes on unchanged, so the port or printer job
        // is not left open.
        out->close();
        throw;
    }
    out->close();
    return true;
}

bool PrintTicket(TFormDM& dm, QWidget* owner, const RowSet& header, int headerRow, const RowSet& detail,
                 const IniFile& layout)
{
    // Takes the settings from dm at each call, so a change to them takes effect on the next
    // ticket.
    return PrintTicket(owner, TicketContextOf(dm), DeviceSetupOf(dm), header, headerRow, detail, layout);
}
