/*
 * Holds one numbered document in two row sets, header and lines, and carries it from loading to
 * approval. Load fills both from the database or starts a new document in memory, and edits change
 * only those sets until Save writes them. Approval works on the stored row instead: SetApproval
 * updates it conditionally, then copies the result into the header held here. A document counts as
 * open while its header set has a row, which the editing methods test first; isNew_ decides
 * whether Save also moves the number counter.
 */
#include "GspDocument.h"
#include "RegisterFrame.h"  // the department's stock

#include "db/Db.h"
#include "docs/Numbering.h"
#include "session/DMForm.h"

namespace gsp {

namespace {
const QString kLost = QStringLiteral("单据已被其他用户修改或删除。");
// The flag's approved spellings, for the claims' conditions (bound, as every value).
const QList<QPair<QString, QVariant>> kApprovedFlags{{QStringLiteral("t1"), QStringLiteral("T")},
                                                     {QStringLiteral("t2"), QStringLiteral("t")},
                                                     {QStringLiteral("t3"), QStringLiteral("Y")},
                                                     {QStringLiteral("t4"), QStringLiteral("y")}};

// The connection is the one Save opens its transaction on, so a counter moved through this context
// commits or rolls back with the document.
NumberingContext numbering(TFormDM& dm)
{
    return NumberingContext{dm.MainConnection, dm.OperatorCode, dm.OperatorId, dm.MachineCode, dm.SessionDate};
}
}  // namespace

// Only the first character counts: "Yes" is approved, while "F", null and an empty string are not.
bool IsApprovedFlag(const QVariant& sh)
{
    const QString s = sh.toString();
    return !s.isEmpty() && QStringLiteral("TtYy").contains(s.at(0));
}

// The description is kept by reference and must outlive the document.
GspDocument::GspDocument(TFormDM& dm, const GspDocumentDescription& d)
    : dm_(dm), d_(d), header_(dm.MainConnection), lines_(dm.MainConnection)
{
}

QString GspDocument::OfferNumber()
{
    NumberingContext n = numbering(dm_);
    return Numbering::NextBillNumber(n, d_.kind);
}

void GspDocument::Close()
{
    header_.Close();
    lines_.Close();
    number_.clear();
    isNew_ = false;
}

void GspDocument::Load(const QString& number)
{
    Close();
    if (number.isEmpty())
        return;
    db::Connection& c = dm_.MainConnection;
    const QList<QPair<QString, QVariant>> id{{QStringLiteral("id"), number}};
    header_.Open(QStringLiteral("select * from ") + d_.header.sql(c.dialect()) + QStringLiteral(" where ID=:id"), id,
                 d_.header, {QStringLiteral("ID")});
    if (hasLines())
        lines_.Open(QStringLiteral("select * from ") + d_.lines.sql(c.dialect()) +
                        QStringLiteral(" where ID=:id order by XH"),
                    id, d_.lines, {QStringLiteral("ID"), QStringLiteral("XH")});
    number_ = number;
    // Decided before the new header row is appended, since afterwards the count no longer tells
    // the two cases apart.
    isNew_ = header_.count() == 0;
    if (!isNew_)
        return;
    const int r = header_.Append();
    header_.setValue(r, QStringLiteral("ID"), number);
    header_.setValue(r, QStringLiteral("BMBM"), d_.newDepartment.isEmpty() ? dm_.OperatorDept : d_.newDepartment);
    header_.setValue(r, d_.starterColumn.text(), dm_.OperatorName);
    header_.setValue(r, QStringLiteral("SH"), QStringLiteral("F"));
    // Runs after the fixed columns, so a default for one of them replaces it.
    for (const auto& [column, value] : d_.defaults)
        header_.setValue(r, column.text(), value);
    // Comes last because AppendLine needs the header row and number_, and refuses an approved
    // document.
    if (hasLines())
        AppendLine();
}

bool GspDocument::approved() const { return isOpen() && IsApprovedFlag(header_.value(0, QStringLiteral("SH"))); }

QVariant GspDocument::value(const db::Name& column) const
{
    return isOpen() ? header_.value(0, column.text()) : QVariant();
}

void GspDocument::setValue(const db::Name& column, const QVariant& value)
{
    if (isOpen())
        header_.setValue(0, column.text(), value);
}

int GspDocument::nextLineNumber() const { return lines_.count() + 1; }

int GspDocument::AppendLine()
{
    if (!isOpen() || approved() || !hasLines())
        return -1;
    const int xh = nextLineNumber();
    const int r = lines_.Append();
    lines_.setValue(r, QStringLiteral("ID"), number_);
    lines_.setValue(r, QStringLiteral("XH"), xh);
    return r;
}

bool GspDocument::RemoveLine(int row)
{
    if (!isOpen() || approved() || row < 0 || row >= lines_.count())
        return false;
    lines_.Remove(row);
    return true;
}

void GspDocument::ChangeDepartment(const QString& code, const QString& name)
{
    if (!isOpen() || code.isEmpty())
        return;
    setValue("BMBM", code);
    setValue("BMMC", name);
    if (lines_.count() > 0)
        lines_.RemoveFrom(0);
}

bool GspDocument::HasPendingUpdates() const
{
    return isOpen() && !approved() && (header_.HasPendingUpdates() || lines_.HasPendingUpdates());
}

QString GspDocument::CheckHeader() const
{
    return value("BMBM").toString().isEmpty() ? QStringLiteral("请先选择[部门]！") : QString();
}

QString GspDocument::CheckLines() const
{
    return lines_.count() == 0 ? QStringLiteral("还没有填写药品明细呢！") : QString();
}

// Line numbers are settled in memory before the transaction opens, so 2, 3, 3 become 1, 2, 3. If a
// write throws, the transaction ends uncommitted, while the row sets keep the renumbered entries.
void GspDocument::Save(const QDate& date)
{
    if (!isOpen())
        return;
    setValue("RQ", QDateTime(date, QTime(0, 0)));
    // Renumbered in grid order; a renumbering that swaps keys is the row set's to order.
    for (int r = 0; r < lines_.count(); ++r) {
        if (lines_.value(r, QStringLiteral("ID")).toString() != number_)
            lines_.setValue(r, QStringLiteral("ID"), number_);
        if (lines_.value(r, QStringLiteral("XH")).toInt() != r + 1)
            lines_.setValue(r, QStringLiteral("XH"), r + 1);
    }
    db::Transaction t(dm_.MainConnection);
    if (hasLines())
        RowSet::ApplyUpdatesTogether({&header_, &lines_});
    else
        header_.ApplyUpdates();
    if (isNew_) {
        NumberingContext n = numbering(dm_);
        Numbering::SaveBillNumber(n, d_.kind, number_);
    }
    t.commit();
    // Cleared only after the commit, so a retry after a failure still moves the counter.
    isNew_ = false;
}

// A document never saved has no stored row to claim and is refused without a query. The header in
// memory changes only after the commit, so a refused or failed claim leaves it as it was.
QString GspDocument::SetApproval(bool approve, const QString& operatorName)
{
    if (!isOpen() || isNew_)
        return kLost;
    db::Transaction t(dm_.MainConnection);
    if (!ClaimStored(dm_.MainConnection, d_.header, number_, approve, operatorName))
        return kLost;  // the guard rolls nothing back: nothing was written
    t.commit();
    header_.SetStoredValue(0, QStringLiteral("SH"), approve ? QStringLiteral("T") : QStringLiteral("F"));
    header_.SetStoredValue(0, QStringLiteral("SHR"), operatorName);
    return {};
}

bool GspDocument::ClaimStored(db::Connection& c, const db::Name& header, const QString& number, bool approve,
                              const QString& operatorName)
{
    QList<QPair<QString, QVariant>> params = kApprovedFlags;
    params << qMakePair(QStringLiteral("id"), QVariant(number))
           << qMakePair(QStringLiteral("sh"), QVariant(approve ? QStringLiteral("T") : QStringLiteral("F")))
           << qMakePair(QStringLiteral("shr"), QVariant(operatorName));
    const QString flags = QStringLiteral("(:t1,:t2,:t3,:t4)");
    // Null is named separately because "not in" is unknown for a null SH, and such a header could
    // otherwise not be approved.
    const QString held = approve ? QStringLiteral("(SH is null or SH not in ") + flags + u')'
                                 : QStringLiteral("SH in ") + flags;
    // State test and change are one statement: when two windows approve the same number, the first
    // updates 1 row, and the second finds "T", updates 0 and gets false.
    return db::exec(c,
                    QStringLiteral("update ") + header.sql(c.dialect()) +
                        QStringLiteral(" set SH=:sh, SHR=:shr where ID=:id and ") + held,
                    params) == 1;
}

void GspDocument::FindStockDrugs(const QString& text, bool seeAll, RowSet& matches) const
{
    FindDepartmentStockDrugs(dm_.MainConnection, value("BMBM").toString(), text, seeAll, matches);
}

int GspDocument::AddYP(const QString& drugCode, int currentLine)
{
    if (!isOpen() || approved())
        return -1;
    RowSet stock(dm_.MainConnection);
    DepartmentStockRows(dm_.MainConnection, value("BMBM").toString(), drugCode, stock);
    return AddStockRows(stock, currentLine);
}

int GspDocument::AddStockRows(RowSet& stock, int currentLine)
{
    if (!isOpen() || approved())
        return -1;
    int line = currentLine;
    for (int s = 0; s < stock.count(); ++s) {
        // Three stock rows with an empty current line fill that line and append two more; with a
        // filled one, three are appended. This relies on stockCopy setting YPBM, otherwise the
        // next row would land on the same line.
        if (line < 0 || line >= lines_.count() || !lines_.value(line, QStringLiteral("YPBM")).toString().isEmpty())
            line = AppendLine();
        for (const auto& [target, source] : d_.stockCopy)
            lines_.setValue(line, target.text(), stock.value(s, source.text()));
    }
    return stock.count();
}

}  // namespace gsp
