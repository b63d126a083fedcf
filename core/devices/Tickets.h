// Receipt tickets (小票): a plain-text layout file (".mvf", INI text in GBK: [Public] XPPort,
// XPPrinter, KH_BT, KH_BW, QZ_Auto; [Title], [Data], [Footer] with Count and T0…, D0…, F0…) whose
// lines carry variables ("[ypmc,16]": a name, optionally a width in GBK bytes). PrintTicket sends
// the expanded lines to a port, in GBK with the printer's control sequences, or to a printer as a
// text job ("驱动").
#pragma once

#include "devices/CashDrawer.h"

#include <QString>
#include <stdexcept>

class IniFile;
class QWidget;
class RowSet;
class TFormDM;
namespace db {
class Connection;
}

// An error while a ticket is written (a width that is no whole number, a failing port write).
class TicketError : public std::runtime_error {
public:
    explicit TicketError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// What the variables need of the login.
struct TicketContext {
    db::Connection* connection = nullptr;
    QString operatorCode;
    QString operatorName;
    QString computerName;
    int qtyDecimals = 0;
    int priceDecimals = 2;
    QString separatorL = QStringLiteral("[");
    QString separatorR = QStringLiteral("]");
};
TicketContext TicketContextOf(TFormDM& dm);

// Fixed width in GBK bytes, each character counted as the port is sent it (one for a character
// GBK lacks, which goes out as "?"; none for a mark GBK drops, as U+202E). Width 0: the text unchanged; negative: empty. Align "L": the
// first width bytes of the text followed by blanks; otherwise the last width bytes of blanks
// followed by the text. A cut through a double-byte character drops it and puts a blank in its place.
QString PadText(const QString& text, int width, const QString& align);
// The text read as a number (0 when it is none) in FormatFloatText's form.
QString FormatNumberText(const QString& text, int width, int decimals, bool zeroAsText);

// The line with every variable replaced by its value, for the header row and the current line row
// (-1: none). A value is not expanded again; a left separator without a right one leaves the rest
// as it stands; a name the tables do not know prints bare. Throws TicketError, db::DbError.
QString FillTicketVariables(const TicketContext& context, const RowSet& header, int headerRow, const RowSet* detail,
                            int detailRow, const QString& line);

// Prints one ticket. When the output cannot be opened the user is told ("打印失败！原因：…") and
// false comes back; errors while the lines are written are thrown (the output is closed).
bool PrintTicket(QWidget* owner, const TicketContext& context, const DeviceSetup& setup, const RowSet& header,
                 int headerRow, const RowSet& detail, const IniFile& layout);
bool PrintTicket(TFormDM& dm, QWidget* owner, const RowSet& header, int headerRow, const RowSet& detail,
                 const IniFile& layout);
