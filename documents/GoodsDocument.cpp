/*
 * Holds one document of a given kind as editable row sets (header, lines, side tables) and carries
 * it from its number through edit, save, approval, unapproval and delete. Load or New fills the
 * sets, the line methods and Totals change them in memory, and Save checks them and writes them in
 * one transaction. A state change saves pending edits first, then claims the header row and runs
 * the kind's posting in the same transaction. Save, setState and Delete take the stored header by
 * a conditional statement and its row count, so what another workstation did meanwhile is noticed
 * there, not by the values held here. What differs between kinds comes from the hooks and table
 * names of kind_. Messages wait until the transaction has ended.
 */
#include "GoodsDocument.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "db/FixedPoint.h"
#include "docs/Balances.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "base/LogUtils.h"

#include <QSet>

#include <algorithm>
#include <tuple>

namespace {

const QString kHint = QStringLiteral("提示：");
// The reason of a failure when a row the operation claims was changed or deleted by another user.
const QString kChangedByAnother = QStringLiteral("单据已被其他用户修改或删除。");

// NULL, an empty string and blanks all come out as an empty string, so a padded "T  " still
// compares equal to "T" in approved().
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The fields whose change recomputes the line from prices, discount, tax or amounts.
bool isPriceField(const QString& f)
{
    // Names must be upper case; LineFieldChanged converts them before asking. SL, JS and SS are
    // left out on purpose of the lookup: they have branches of their own there, because they also
    // move the package quantities.
    static const QSet<QString> fields{"YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "RT", "JE", "SE", "HJ"};
    return fields.contains(f);
}

void warn(QWidget* owner, const QString& message) { MsgBox(owner, message, kHint, mb::IconWarning); }

}  // namespace

// The callbacks keep a pointer to dm and the owner, so both must outlive the context and the
// documents made from it. An invalid session date falls back to the workstation's current date,
// which then dates new documents and their numbers.
DocumentContext MakeDocumentContext(TFormDM& dm, QWidget* owner)
{
    // Filled by position, so the order must follow the struct's members; the four empty braces are
    // the callbacks assigned below.
    DocumentContext c{dm.MainConnection, dm.OperatorName, dm.OperatorCode, dm.OperatorId, dm.MachineCode,
                      dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate(),
                      LineSettingsFrom(dm.Settings), {}, {}, {}, {}};
    TFormDM* m = &dm;
    // This callback and the next answer true when the right is missing, so true means refuse.
    c.billRightMissing = [m](const QString& kind, const QString& action) { return CheckBillRight(*m, kind, action); };
    c.otherRightMissing = [m, owner](const QString& key) { return CheckOtherRight(*m, owner, key); };
    c.stateChanged = [m](QWidget* w, const QVariantMap& header, const QString& kind) {
        return BillStateChanged(*m, w, header, kind);
    };
    c.showPostMessages = [m] { return m->ShowPostMessages; };
    return c;
}

// The first text is the condition that must hold for an unapproval to go through, the second is
// told when it does not. The condition goes as it stands into the claim's where clause and into
// the query of storedRefusal, so it may name only what is valid in a statement on the header
// table.
UnapprovalRule NotBookedRule()
{
    return {QStringLiteral("(PZH is null or PZH='')"), QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！")};
}

UnapprovalRule NotSettledRule(const QString& holds)
{
    return {holds, QStringLiteral("该单已有其它相关结算记录，不能取消审核！")};
}

// The null test is needed because "not like" on NULL is not true and would refuse a document
// without ZY. The pattern travels as a parameter bound next to the claim's own to, op, id and
// from, and storedRefusal's id and sh, so a rule's parameter must not take one of those names.
UnapprovalRule NotCarriedOpeningRule()
{
    return {QStringLiteral("(ZY is null or ZY not like :carried_opening)"), QStringLiteral("该单是年初结转生成的期初单据，不能取消审核！"),
            QString(), {{QStringLiteral("carried_opening"), QStringLiteral("年初结转%")}}};
}

GoodsDocument::GoodsDocument(DocumentContext context, DocKind kind)
    : ctx_(std::move(context)), kind_(std::move(kind)), header_(std::make_unique<RowSet>(ctx_.connection)),
      lines_(std::make_unique<RowSet>(ctx_.connection))
{
    // sides_ and kind_.sides share their index; every loop over the side tables relies on it.
    for (int i = 0; i < kind_.sides.size(); ++i)
        sides_.push_back(std::make_unique<RowSet>(ctx_.connection));
    // On a fresh object the sets have no columns yet, so Close queries them here and a grid has
    // its columns before any document is loaded.
    Close();
}

// The set is recognised by its address, so it must be one of this document's own; the lines, or a
// side table without a kind value, answer with the document's kind.
QString GoodsDocument::sideKind(const RowSet& rows) const
{
    for (int i = 0; i < int(sides_.size()); ++i)
        if (sides_[i].get() == &rows && !kind_.sides[i].kindValue.isEmpty())
            return kind_.sides[i].kindValue;
    return kind_.K;
}

// Answers from the header in memory, not from the database. A change made elsewhere shows only
// after a new read, which is why each transaction tests SH again itself.
bool GoodsDocument::approved() const { return isOpen() && text(header_->value(0, QStringLiteral("SH"))) == QLatin1String("T"); }

// A kind's own lock test replaces the approval test, it does not add to it: such a kind must test
// approved() itself if approval is to lock the document.
bool GoodsDocument::locked() const { return kind_.locked ? isOpen() && kind_.locked(*this) : approved(); }

namespace {

// Which rows of a side table are the document's: by ID, or by kind and number.
QString sideCondition(const DocSideTable& s, const db::Dialect& d)
{
    // The parentheses keep an "or" inside the filter from reaching rows of other documents.
    const QString filter = s.filter.isEmpty() ? QString() : QStringLiteral(" and (") + s.filter + QLatin1Char(')');
    // The text expects the parameter ID in both forms and K only with a kind column; openSets and
    // Delete decide by the same test what they bind.
    if (s.kindColumn.isEmpty())
        return QStringLiteral(" where ID=:ID") + filter;
    return QStringLiteral(" where ") + s.kindColumn.sql(d) + QStringLiteral("=:K and ") + s.numberColumn.sql(d) +
           QStringLiteral("=:ID") + filter;
}

}  // namespace

// Replaces the lines and side tables by the stored rows of one number; the header is opened apart
// by the callers. Close passes an empty number to get the columns alone.
void GoodsDocument::openSets(const QString& id)
{
    const db::Dialect& d = ctx_.connection.dialect();
    // The order by line number matters beyond display: Check numbers the lines by their position
    // in this set.
    if (hasLines())
        lines_->Open(QStringLiteral("select * from ") + kind_.linesTable.sql(d) + QStringLiteral(" where ID=:ID") +
                         (kind_.linesFilter.isEmpty() ? QString() : QStringLiteral(" and (") + kind_.linesFilter + QLatin1Char(')')) +
                         QStringLiteral(" order by ") +
                         kind_.lineNumber.sql(d),
                     {{QStringLiteral("ID"), id}}, kind_.linesTable);
    for (int i = 0; i < kind_.sides.size(); ++i) {
        const DocSideTable& s = kind_.sides[i];
        QList<QPair<QString, QVariant>> params{{QStringLiteral("ID"), id}};
        // The same fallback as in sideKind: a side table without a kind value of its own is read
        // under the document's kind.
        if (!s.kindColumn.isEmpty())
            params.append({QStringLiteral("K"), s.kindValue.isEmpty() ? kind_.K : s.kindValue});
        sides_[i]->Open(QStringLiteral("select * from ") + s.table.sql(d) + sideCondition(s, d) +
                            (s.orderBy.isEmpty() ? QString() : QStringLiteral(" order by ") + s.orderBy.sql(d)),
                        params, s.table);
    }
}

// Leaves currentId_ standing; a caller that gives the document up, such as a refused Load or a
// Delete, clears it itself.
void GoodsDocument::Close()
{
    // The marks belong to the document being left; kept, they would be claimed by the save of the
    // next one.
    copyMarks_.clear();
    header_->Close();
    // The lines keep their columns (the grid's layout stands on them), with no rows.
    bool empty = !hasLines() || (!lines_->columns().isEmpty() && lines_->count() == 0 && !lines_->HasPendingUpdates());
    // No rows is not enough to skip the query: a set whose rows were all removed without a save
    // has a count of 0 and still holds pending changes, which must go.
    for (const auto& s : sides_)
        empty = empty && !s->columns().isEmpty() && s->count() == 0 && !s->HasPendingUpdates();
    if (!empty)
        openSets(QString());
    isNew_ = false;
    numberOffered_ = false;
}

// A number without a stored header is not an error: it starts a new document under that number
// (Created). A blank number gives Nothing, a missing right gives Refused, and both leave no
// document open.
GoodsDocument::LoadResult GoodsDocument::Load(const QString& id)
{
    Close();
    currentId_ = id.trimmed();
    if (currentId_.isEmpty())
        return LoadResult::Nothing;
    auto refuse = [this] {
        Close();
        currentId_.clear();
        return LoadResult::Refused;
    };
    // An unset callback counts as the right being held.
    if (ctx_.billRightMissing && ctx_.billRightMissing(kind_.K, QStringLiteral("See")))
        return refuse();
    const db::Dialect& d = ctx_.connection.dialect();
    header_->Open(QStringLiteral("select * from ") + kind_.headerTable.sql(d) + QStringLiteral(" where ID=:ID"),
                  {{QStringLiteral("ID"), currentId_}}, kind_.headerTable);
    // The second right depends on what was found: Add for a number not stored yet, SEE_ALL_DJ for
    // a document whose ZDR is another operator. An operator's own document needs only See.
    if (header_->count() == 0) {
        if (ctx_.billRightMissing && ctx_.billRightMissing(kind_.K, QStringLiteral("Add")))
            return refuse();
    } else if (text(header_->value(0, QStringLiteral("ZDR"))) != ctx_.operatorName && ctx_.otherRightMissing &&
               ctx_.otherRightMissing(QStringLiteral("SEE_ALL_DJ"))) {
        return refuse();
    }
    // Opened after the rights are settled, so a refused document's lines are not read.
    openSets(currentId_);
    if (header_->count() == 0) {
        isNew_ = true;
        // Only a number that OfferNumber gave is provisional and drawn anew at the save. With "A7"
        // offered, loading "A7" marks it as offered, while typing an unknown "A9" keeps "A9"
        // through the save.
        numberOffered_ = currentId_ == offered_;
        // Calculation is held off while the standard fields are set and then put back to what the
        // caller had, not simply to true. The kind's defaults run after that, so they see the
        // caller's setting and may overwrite the standard values.
        const bool calc = calcEnabled;
        calcEnabled = false;
        header_->Append();
        setHeaderValue(QStringLiteral("ID"), currentId_);
        setHeaderValue(QStringLiteral("ZDR"), ctx_.operatorName);
        setHeaderValue(QStringLiteral("SH"), QStringLiteral("F"));
        setHeaderValue(QStringLiteral("RQ"), QDateTime(ctx_.sessionDate, QTime(0, 0)));
        calcEnabled = calc;
        if (kind_.defaults)
            kind_.defaults(*this);
        // The document starts with one blank line to type into; if it stays blank, Check drops it
        // at the save.
        AppendLine();
        return LoadResult::Created;
    }
    isNew_ = false;
    return LoadResult::Loaded;
}

// The number is only remembered here, not secured: another document may take it before this one is
// saved, and DrawNumber settles that.
QString GoodsDocument::OfferNumber()
{
    NumberingContext n{ctx_.connection, ctx_.operatorCode, ctx_.operatorId, ctx_.machineCode, ctx_.sessionDate};
    offered_ = Numbering::NextBillNumber(n, kind_.counterKind());
    return offered_;
}

// Works through Load's comparison with offered_, which OfferNumber has just set, so the new
// document's number counts as provisional.
GoodsDocument::LoadResult GoodsDocument::New() { return Load(OfferNumber()); }

// True also when there is nothing to draw: a closed or stored document, a typed number, or one
// drawn by an earlier save. False only after a database error, which has then been told to the
// user.
bool GoodsDocument::DrawNumber(QWidget* owner)
{
    if (!isOpen() || !isNew_ || !numberOffered_)
        return true;
    QString drawn;
    try {
        NumberingContext n{ctx_.connection, ctx_.operatorCode, ctx_.operatorId, ctx_.machineCode, ctx_.sessionDate};
        drawn = Numbering::NewBillNumber(n, kind_.counterKind());
    } catch (const db::DbError& e) {
        MsgBoxWithReason(owner, QStringLiteral("保存失败！"), QString::fromUtf8(e.what()), kHint, mb::IconWarning);
        return false;
    }
    const QString offered = currentId_;
    // Cleared as soon as a number is drawn. If the checks or the write then fail, the document
    // keeps this number and the next save draws no second one.
    numberOffered_ = false;
    offered_.clear();
    // If "0005" was offered but another document took it, the draw may give "0006", and every row
    // already entered must follow before it is written.
    if (drawn != offered)
        renumber(drawn);
    // Called also when both numbers are equal, so a listener learns that the number is now final.
    if (numberDrawn)
        numberDrawn(offered, drawn);
    return true;
}

void GoodsDocument::renumber(const QString& id)
{
    // A new document's rows are all pending inserts: they take the number before they are written.
    currentId_ = id;
    setHeaderValue(QStringLiteral("ID"), id);
    // A set without the column is skipped, so tables that do not carry the number in it need no
    // special case.
    auto rekey = [&id](RowSet& rows, const QString& column) {
        if (rows.columnIndex(column) < 0)
            return;
        for (int r = 0; r < rows.count(); ++r)
            rows.setValue(r, column, id);
    };
    if (hasLines())
        rekey(*lines_, QStringLiteral("ID"));
    // Side tables that the document only reads keep their rows as they are; the written ones take
    // the number in their number column, or in ID when none is declared.
    for (int i = 0; i < int(sides_.size()); ++i)
        if (kind_.sides[i].written)
            rekey(*sides_[i], kind_.sides[i].numberColumn.isEmpty() ? QStringLiteral("ID") : kind_.sides[i].numberColumn.text());
}

void GoodsDocument::addCopyMark(const RefCopyMark& mark)
{
    // The duplicate test is essential: Save claims each mark by setting YY to "T", and a second
    // claim of the same source would change no row and stop the save as if another copy had taken
    // it.
    if (isOpen() && !mark.id.isEmpty() && !copyMarks_.contains(mark))
        copyMarks_.append(mark);
}

// The question before closing: side tables count only when the kind asks for them, unlike in
// HasPendingUpdates. Copy marks count as edits because they too are written by the save.
bool GoodsDocument::HasPendingEdits() const
{
    if (header_->HasPendingUpdates() || lines_->HasPendingUpdates() || !copyMarks_.isEmpty())
        return true;
    for (int i = 0; i < int(sides_.size()); ++i)
        if (kind_.sides[i].askedOnClose && sides_[i]->HasPendingUpdates())
            return true;
    return false;
}

// Counts every side table, as ChangeState and PrepareStateChange need to know of anything not yet
// stored.
bool GoodsDocument::HasPendingUpdates() const
{
    if (header_->HasPendingUpdates() || lines_->HasPendingUpdates() || !copyMarks_.isEmpty())
        return true;
    for (const auto& s : sides_)
        if (s->HasPendingUpdates())
            return true;
    return false;
}

QVariant GoodsDocument::headerValue(const QString& column) const
{
    return isOpen() ? header_->value(0, column) : QVariant();
}

// A column the header lacks is passed over silently, which lets shared code set fields that only
// some kinds have.
void GoodsDocument::setHeaderValue(const QString& column, const QVariant& value)
{
    if (isOpen() && header_->columnIndex(column) >= 0)
        header_->setValue(0, column, value);
}

// Keys are upper-case column names whatever case the database reports; a closed document gives an
// empty map.
QVariantMap GoodsDocument::headerRecord() const
{
    QVariantMap m;
    if (!isOpen())
        return m;
    for (int c = 0; c < header_->columns().size(); ++c)
        m.insert(header_->columns()[c].name.toUpper(), header_->value(0, c));
    return m;
}

// A line without a key is counted as 0, since a null value converts to 0.
QSet<int> GoodsDocument::usedLineKeys() const
{
    QSet<int> used;
    for (int r = 0; r < lines_->count(); ++r)
        used.insert(lines_->value(r, QStringLiteral("XH")).toInt());
    return used;
}

// Adds the key to used and leaves n where it ended, so repeated calls with the same two variables
// give distinct keys. If the key for count 5 is taken, the counts 6, 7 and so on are tried.
int GoodsDocument::newLineKey(QSet<int>& used, int& n)
{
    // The key is the time and the line count; a renumbered or sorted document can hold it already.
    int key = Numbering::NewIntegerKey(n);
    while (used.contains(key))
        key = Numbering::NewIntegerKey(++n);
    used.insert(key);
    return key;
}

int GoodsDocument::newLineKey() const
{
    QSet<int> used = usedLineKeys();
    int n = lines_->count() + 1;
    return newLineKey(used, n);
}

// Returns the index the row set gave the line, or -1 when the document is closed, locked or has no
// lines table.
int GoodsDocument::InsertLine(int row)
{
    if (!isOpen() || locked() || !hasLines())
        return -1;
    // Count and key are taken before the insert, while the set does not hold the new row yet. The
    // number is the next one whatever the position: a line inserted first among three gets 4, and
    // Check later numbers the four by position.
    const int nb = lines_->count() + 1;
    const int key = newLineKey();
    const int r = lines_->Insert(row);
    lines_->setValue(r, QStringLiteral("ID"), currentId_);
    // Lines numbered by XH itself get a fresh XH now and their number at the save.
    if (kind_.renumberLines && !(kind_.lineNumber == db::Name("XH")))
        lines_->setValue(r, kind_.lineNumber.text(), nb);
    if (lines_->columnIndex(QStringLiteral("XH")) >= 0)
        lines_->setValue(r, QStringLiteral("XH"), key);
    // The kind's defaults come last, when the line already has its document number and key to work
    // with.
    if (kind_.lineDefaults)
        kind_.lineDefaults(*this, r);
    return r;
}

// Completes lines that reached the set without InsertLine. A null XH marks a line not yet adopted,
// so a repeated call leaves finished lines alone.
void GoodsDocument::AdoptLines(int first, bool presets)
{
    if (!isOpen() || !hasLines())
        return;
    // The keys in use are gathered once: a sheet of many lines must not walk them per line.
    QSet<int> used = usedLineKeys();
    int n = lines_->count() + 1;
    for (int row = std::max(first, 0); row < lines_->count(); ++row) {
        if (!lines_->value(row, QStringLiteral("XH")).isNull())
            continue;
        lines_->setValue(row, QStringLiteral("ID"), currentId_);
        if (!(kind_.lineNumber == db::Name("XH")))
            lines_->setValue(row, kind_.lineNumber.text(), row + 1);
        // n does not advance by itself from line to line: the key just given is in used, so the
        // next line moves on to the following count only when its key would repeat.
        lines_->setValue(row, QStringLiteral("XH"), newLineKey(used, n));
        // The values the line came with are noted, the kind's defaults run, and then the noted
        // ones are put back, so defaults fill only the gaps. A line brought with SL 5 keeps 5 if
        // the default sets 1; the number and key set above are restored the same way.
        if (presets && kind_.lineDefaults) {
            QVariantList brought;
            for (int c = 0; c < int(lines_->columns().size()); ++c)
                brought.append(lines_->value(row, c));
            kind_.lineDefaults(*this, row);
            for (int c = 0; c < int(lines_->columns().size()); ++c) {
                const QVariant& v = brought.at(c);
                // Null and the empty string count as gaps, a 0 does not: a brought 0 wins over the
                // default.
                if (!v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()) &&
                    lines_->value(row, c) != v)
                    lines_->setValue(row, c, v);
            }
        }
    }
}

// The totals are computed after the removal, so they no longer contain the line.
bool GoodsDocument::RemoveLine(int row, QWidget* owner)
{
    if (!isOpen() || locked() || row < 0 || row >= lines_->count())
        return false;
    removeLineRows(row);
    Totals(owner);
    return true;
}

// Neither tests the lock nor updates the totals, because Check uses it too, to drop blank lines.
void GoodsDocument::removeLineRows(int row)
{
    // The key is taken before the line goes; a line without one owns no side rows.
    const QVariant key = lines_->columnIndex(QStringLiteral("XH")) >= 0 ? lines_->value(row, QStringLiteral("XH")) : QVariant();
    if (!key.isNull()) {
        for (int i = 0; i < kind_.sides.size(); ++i) {
            const DocSideTable& s = kind_.sides[i];
            RowSet& rows = *sides_[i];
            // Only written side tables tied to a line lose rows; one without a line key belongs to
            // the whole document.
            if (s.lineKey.isEmpty() || !s.written || rows.columnIndex(s.lineKey.text()) < 0)
                continue;
            // Runs from the end because each removal shifts the rows behind it.
            for (int r = rows.count() - 1; r >= 0; --r)
                if (!rows.value(r, s.lineKey.text()).isNull() && rows.value(r, s.lineKey.text()).toLongLong() == key.toLongLong())
                    rows.Remove(r);
        }
    }
    lines_->Remove(row);
}

void GoodsDocument::LineFieldChanged(int row, const QString& field, QWidget* owner)
{
    if (row < 0 || row >= lines_->count())
        return;
    // The kind's own calculation replaces everything below and is called even with calcEnabled
    // off; that flag holds back only the standard path.
    if (kind_.lineCalculation) {
        kind_.lineCalculation(*this, row, field.toUpper(), owner);
        return;
    }
    if (!calcEnabled)
        return;
    const QString f = field.toUpper();
    RowSetLineFields line(*lines_, row);
    if (isPriceField(f)) {
        CalcOrderLine(owner, f, line, calcEnabled, ctx_.lineSettings);
        Totals(owner);
    } else if (f == QLatin1String("SL")) {
        // quantityName is the field name under which the calculator treats a change of SL for this
        // kind; SL itself when none is declared.
        CalcOrderLine(owner, kind_.quantityName.isEmpty() ? QStringLiteral("SL") : kind_.quantityName, line, calcEnabled,
                      ctx_.lineSettings);
        // For a typed SL the amounts come first and the packages follow. For JS or SS the order is
        // reversed, since the new SL must exist before the amounts can be computed from it.
        SyncPackageQuantity(QStringLiteral("SL"), line, ctx_.lineSettings.QtyDecimals, packageBusy_);
        Totals(owner);
    } else if (f == QLatin1String("JS") || f == QLatin1String("SS")) {
        SyncPackageQuantity(f, line, ctx_.lineSettings.QtyDecimals, packageBusy_);
        // SL followed the packages: the amounts follow SL.
        CalcOrderLine(owner, kind_.quantityName.isEmpty() ? QStringLiteral("SL") : kind_.quantityName, line, calcEnabled,
                      ctx_.lineSettings);
        Totals(owner);
    }
}

// A kind's own totals replace the standard ones completely; editedLine matters only to them.
void GoodsDocument::Totals(QWidget* owner, int editedLine)
{
    if (!isOpen())
        return;
    if (kind_.totals) {
        kind_.totals(*this, editedLine, owner);
        return;
    }
    struct Sum {
        const char* line;
        const char* total;
        const char* label;
    };
    static const Sum sums[] = {{"SL", "ZSL", "总数量"}, {"JS", "ZJS", "总件数"}, {"SS", "ZSS", "总散数"},
                               {"JE", "ZJE", "总金额"}, {"SE", "ZSE", "总税额"}, {"HJ", "ZHJ", "总合计"}};
    for (const Sum& s : sums) {
        const QString column = QString::fromLatin1(s.line);
        const int c = lines_->columnIndex(column);
        if (c < 0)
            continue;
        // Exact in units of the line column's last place: no drift however many lines.
        FixedSum total(lines_->columns()[c].XSW);
        // Lines of 0.10 and 0.20 in a column of two decimals add up as 30 hundredths to 0.30,
        // where plain doubles would give 0.30000000000000004 and look like a changed total below.
        for (int r = 0; r < lines_->count(); ++r)
            total += lines_->value(r, c).toDouble();
        const double rounded = RoundAmountChecked(owner, QString::fromUtf8(s.label), total.value());
        const QString target = QString::fromLatin1(s.total);
        // Written only when it differs, so recomputing unchanged lines leaves no pending update
        // and the document does not ask to be saved.
        if (header_->columnIndex(target) >= 0 && header_->value(0, target).toDouble() != rounded)
            header_->setValue(0, target, rounded);
    }
}

// Does more than check: it drops lines whose key field is blank and renumbers the rest, so the
// sets are in their final form when it succeeds. It stops at the first failure and returns the
// field or row to focus.
DocResult GoodsDocument::Check(QWidget* owner)
{
    DocResult fail;
    if (!isOpen())
        return fail;
    struct Required {
        const char* column;
        QString label;
    };
    // An empty label switches the requirement off for a kind, as does a header without the column.
    const Required required[] = {{"DWBM", kind_.partnerLabel},
                                 {"BMBM", kind_.departmentLabel},
                                 {"JBRBM", kind_.buyerLabel}};
    for (const Required& r : required) {
        const QString column = QString::fromLatin1(r.column);
        if (!r.label.isEmpty() && header_->columnIndex(column) >= 0 && WarnIfEmpty(owner, text(headerValue(column)), r.label)) {
            fail.focusField = column;
            return fail;
        }
    }
    if (kind_.headerCheck) {
        QString focus;
        const PendingMessage m = kind_.headerCheck(*this, focus);
        if (!m.isEmpty()) {
            MsgBox(owner, m);
            fail.focusField = focus;
            return fail;
        }
    }
    // The index advances only at the end of the body. After a blank line at 1 is removed, the next
    // line stands at 1 and is checked there; an increment here would skip it.
    for (int r = 0; hasLines() && r < lines_->count();) {
        if (text(lines_->value(r, kind_.lineKey.text())).isEmpty()) {
            removeLineRows(r);
            continue;
        }
        if (kind_.positiveQuantity && lines_->value(r, QStringLiteral("SL")).toDouble() <= 0) {
            warn(owner, QStringLiteral("当前行的[") + kind_.quantityLabel + QStringLiteral("]还没有填写呢！"));
            fail.focusRow = r;
            return fail;
        }
        if (kind_.renumberLines && lines_->value(r, kind_.lineNumber.text()).toInt() != r + 1)
            lines_->setValue(r, kind_.lineNumber.text(), r + 1);
        // The asking check shows its own messages and takes the place of lineCheck, whose message
        // is shown here instead.
        if (kind_.askingLineCheck) {
            if (!kind_.askingLineCheck(*this, r, owner)) {
                fail.focusRow = r;
                return fail;
            }
        } else if (kind_.lineCheck) {
            const PendingMessage m = kind_.lineCheck(*this, r);
            if (!m.isEmpty()) {
                MsgBox(owner, m);
                fail.focusRow = r;
                return fail;
            }
        }
        ++r;
    }
    if (hasLines() && kind_.linesRequired && lines_->count() == 0) {
        warn(owner, kind_.noLinesMessage);
        return fail;
    }
    // Comes after the line loop so that it judges the lines as they will be written, without the
    // blank ones.
    if (kind_.closingCheck) {
        QString focus;
        const PendingMessage m = kind_.closingCheck(*this, focus);
        if (!m.isEmpty()) {
            MsgBox(owner, m);
            fail.focusField = focus;
            return fail;
        }
    }
    return DocResult{true, {}, -1, false};
}

// An early test that spares the user the remaining steps; a new document has no stored state to
// compare. It decides nothing for good, since the row can still change before the transaction
// holds it.
bool GoodsDocument::StateChanged(QWidget* owner)
{
    if (!kind_.recheckState || !isOpen() || isNew_ || !ctx_.stateChanged)
        return false;
    return ctx_.stateChanged(owner, headerRecord(), kind_.K);
}

// Draws the number, checks, sends out what the kind sends, then writes; a failure at any step
// leaves the edits in the sets for another try. A result that is not ok and carries no other mark
// means the save did not happen.
DocResult GoodsDocument::Save(SaveMode mode, QWidget* owner)
{
    // A kind's lock stops only the save button. The saves that belong to a state change or a print
    // pass, as does an approved document of a kind without its own lock test.
    if (!isOpen() || (kind_.locked && mode == SaveMode::Button && locked()))
        return {};
    if (StateChanged(owner)) {
        DocResult r;
        r.stateChanged = true;
        return r;
    }
    // The number is drawn before the checks and what the kind sends out read it.
    if (!DrawNumber(owner))
        return {};
    // Set only while the kind's header preparation and the checks run, so they can tell an
    // approval's save from the button's. It is reset before any result is returned.
    saveMode_ = mode;
    if (kind_.prepareHeader)
        kind_.prepareHeader(*this);
    const DocResult checked = Check(owner);
    saveMode_ = SaveMode::Button;
    if (!checked.ok)
        return checked;
    // Outside calls go before the transaction: none may run while it is open.
    if (kind_.beforeWrite && !kind_.beforeWrite(*this, mode, owner))
        return {};
    QString error;
    // Both flags end the try block without a commit, and the transaction's destructor rolls back.
    // The messages follow after the block, so no open dialog keeps rows locked.
    bool lost = false;
    bool sourceTaken = false;
    try {
        db::Transaction t(ctx_.connection);
        const db::Dialect& d = ctx_.connection.dialect();
        // A stored document is held first, in its approval state as loaded: a save that only
        // changes lines would otherwise land on a document another workstation approved (and
        // posted from the lines as they were) meanwhile. It also puts the header first in the
        // order every posting locks.
        if (!isNew_) {
            // Further columns that must still be as loaded. They are compared with the original
            // values, not the edited ones, and null equals the empty string on both sides.
            QString held;
            for (int i = 0; i < kind_.heldColumns.size(); ++i)
                held += QStringLiteral(" and coalesce(") + kind_.heldColumns[i].sql(d) +
                        QStringLiteral(",'')=coalesce(:held%1,'')").arg(i);
            // Setting SH to itself changes no data, but it locks the row until the transaction
            // ends and yields a row count. No row means the header is gone, its approval state
            // differs, or a held column changed.
            db::Query hold(ctx_.connection, QStringLiteral("update ") + kind_.headerTable.sql(d) +
                                                QStringLiteral(" set SH=SH where ID=:id and SH=:sh") + held);
            hold.bind(QStringLiteral("id"), currentId_)
                .bind(QStringLiteral("sh"), approved() ? QStringLiteral("T") : QStringLiteral("F"));
            for (int i = 0; i < kind_.heldColumns.size(); ++i)
                hold.bind(QStringLiteral("held") + QString::number(i),
                          text(header_->originalValue(0, kind_.heldColumns[i].text())));
            hold.exec();
            lost = hold.rowsAffected() != 1;
        }
        // The sources copied from count as copied only together with the copy, and only once:
        // each is claimed before anything is written (in one order, so two copies of the same
        // sources queue), and one that another copy claimed first stops the whole save.
        QList<RefCopyMark> marks = lost ? QList<RefCopyMark>() : copyMarks_;
        std::sort(marks.begin(), marks.end(), [](const RefCopyMark& a, const RefCopyMark& b) {
            return std::tie(a.source, a.id) < std::tie(b.source, b.id);
        });
        for (const RefCopyMark& m : marks) {
            // The test for null is needed because YY<>'T' is not true of a null YY. A source that
            // was deleted meanwhile changes no row either and stops the save like one already
            // copied.
            db::Query claim(ctx_.connection, QStringLiteral("update ") + RefSourceOf(m.source).table.sql(d) +
                                                 QStringLiteral(" set YY=:yy where ID=:id and (YY is null or YY<>:yy)"));
            claim.bind(QStringLiteral("yy"), QStringLiteral("T")).bind(QStringLiteral("id"), m.id).exec();
            if (claim.rowsAffected() != 1) {
                sourceTaken = true;
                break;
            }
        }
        if (!lost && !sourceTaken) {
            QList<RowSet*> sets{header_.get()};
            if (hasLines())
                sets << lines_.get();
            for (int i = 0; i < int(sides_.size()); ++i)
                if (kind_.sides[i].written)
                    sets << sides_[i].get();
            RowSet::ApplyUpdatesTogether(sets);
            // Recorded in the same transaction as the rows, so a save that is rolled back leaves
            // no number recorded for a document that does not exist.
            if (isNew_) {
                NumberingContext n{ctx_.connection, ctx_.operatorCode, ctx_.operatorId, ctx_.machineCode,
                                   ctx_.sessionDate};
                Numbering::SaveBillNumber(n, kind_.counterKind(), currentId_);
            }
            t.commit();
            // Dropped only after the commit; a save that failed still claims them on the next try.
            copyMarks_.clear();
        }
    } catch (const db::DbError& e) {
        error = QString::fromUtf8(e.what());
    }
    if (lost) {
        // Rolled back, the edits kept: the message names what changed.
        showStateChanged(headerRecord(), QStringLiteral("保存"), owner);
        DocResult r;
        r.stateChanged = true;
        return r;
    }
    if (sourceTaken) {
        // Rolled back, the edits and the marks kept; the document itself did not change, so the
        // window keeps what the user entered.
        MsgBoxWithReason(owner, QStringLiteral("保存失败！"), kChangedByAnother, kHint, mb::IconWarning);
        return {};
    }
    if (!error.isEmpty()) {
        MsgBoxWithReason(owner, QStringLiteral("保存失败！"), error, kHint, mb::IconWarning);
        return {};
    }
    // From here on a save holds the stored header first. After a failure the document stays new,
    // because it has no stored row to hold.
    isNew_ = false;
    // The saves of an approval or a print stay silent, since the operation they belong to goes on.
    if (mode == SaveMode::Button)
        MsgBox(owner, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return DocResult{true, {}, -1, false};
}

// The two halves can also be called one by one; ChangeState then relies on the first having
// written all edits.
DocResult GoodsDocument::stateChange(bool approve, QWidget* owner)
{
    const DocResult prepared = PrepareStateChange(approve, owner);
    return prepared.ok ? ChangeState(approve, owner) : prepared;
}

// A document that is closed or already in the wanted state gives a result that is not ok, without
// a message.
DocResult GoodsDocument::PrepareStateChange(bool approve, QWidget* owner)
{
    if (!isOpen() || approved() == approve)
        return {};
    // A save refused because another user changed the document tells so to the caller.
    if (approve)
        return Save(SaveMode::Approve, owner);
    // Edits of an approved document (its note) are written silently and without what an
    // approval's save sends out: the state change reads the header again afterwards.
    if (HasPendingUpdates())
        return Save(SaveMode::Print, owner);
    // Reached only with nothing to write: the saves above make this test themselves.
    if (StateChanged(owner)) {
        DocResult r;
        r.stateChanged = true;
        return r;
    }
    return DocResult{true, {}, -1, false};
}

// Refuses while edits are pending: the posting works on stored rows, and the re-read afterwards
// would replace what is still unsaved.
DocResult GoodsDocument::ChangeState(bool approve, QWidget* owner)
{
    if (!isOpen() || approved() == approve || HasPendingUpdates())
        return {};
    // Runs before the transaction opens because it may put questions to the user.
    if (approve && kind_.approvalCheck && !kind_.approvalCheck(*this, owner))
        return {};
    return setState(approve, owner);
}

// Added to the claim's where clause, the rules are tested by the statement that changes the row,
// which leaves no gap in which the document could be booked or settled.
QString GoodsDocument::unapprovalCondition() const
{
    QString condition;
    for (const UnapprovalRule& r : kind_.unapprovalRules)
        condition += QStringLiteral(" and (") + r.holds + QLatin1Char(')');
    return condition;
}

PendingMessage GoodsDocument::UnapprovalRefusal() { return storedRefusal(true); }

// Finds the first rule the stored header breaks. The answer is empty when all rules hold, when
// there are none, and also when no row matches, so an empty answer does not prove that the
// document is still there.
PendingMessage GoodsDocument::storedRefusal(bool approvedOnly)
{
    if (!isOpen() || kind_.unapprovalRules.isEmpty())
        return {};
    // One query answers all rules: a 1 or 0 for each, followed by a second column when the rule
    // names something in its refusal. With two rules of which the second has a name, the columns
    // are rule 1, rule 2, name of rule 2.
    QStringList columns;
    for (const UnapprovalRule& r : kind_.unapprovalRules) {
        columns << QStringLiteral("case when (") + r.holds + QStringLiteral(") then 1 else 0 end");
        if (!r.named.isEmpty())
            columns << QLatin1Char('(') + r.named + QLatin1Char(')');
    }
    db::Query q(ctx_.connection, QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                                     kind_.headerTable.sql(ctx_.connection.dialect()) + QStringLiteral(" where ID=:id") +
                                     (approvedOnly ? QStringLiteral(" and SH=:sh") : QString()));
    q.bind(QStringLiteral("id"), currentId_);
    // Not asked for from inside the posting's transaction, where the claim has already set SH to
    // "F" and the test would find no row.
    if (approvedOnly)
        q.bind(QStringLiteral("sh"), QStringLiteral("T"));
    // All rules share one statement, so their parameter names must differ from each other as well.
    for (const UnapprovalRule& r : kind_.unapprovalRules)
        for (const auto& [name, value] : r.params)
            q.bind(name, value);
    q.exec();
    if (!q.next())
        return {};
    int c = 0;
    for (const UnapprovalRule& r : kind_.unapprovalRules) {
        // A condition that comes out as NULL falls to the else branch and reads 0, so it counts as
        // broken, just as the claim's where clause would reject it.
        const bool holds = q.value(c++).toInt() == 1;
        // Read before the result is judged, because c must pass this column even when the rule
        // holds; otherwise the next rule would read it as its own answer.
        const QString named = r.named.isEmpty() ? QString() : text(q.value(c++));
        if (!holds)
            return PendingMessage{r.named.isEmpty() ? r.refusal : r.refusal.arg(named), kHint, mb::IconWarning};
    }
    return {};
}

// Claims the header, posts, commits, and only then reads the document again and reports.
// Afterwards stateChanged tells that the claim found no row, failed that an error undid
// everything, and rereadFailed that the change stands but the sets could not be refreshed.
DocResult GoodsDocument::setState(bool approve, QWidget* owner)
{
    const QString operation = approve ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
    // Taken before anything changes, so that a lost claim is explained against the state the user
    // was looking at.
    const QVariantMap before = headerRecord();
    bool lost = false;
    QString error;
    try {
        db::Transaction t(ctx_.connection);
        // The claim comes first: of two workstations only one changes the row.
        db::Query claim(ctx_.connection, QStringLiteral("update ") + kind_.headerTable.sql(ctx_.connection.dialect()) +
                                             QStringLiteral(" set SH=:to, SHR=:op where ID=:id and SH=:from") +
                                             (approve || kind_.unapprovalRulesInPosting ? QString() : unapprovalCondition()));
        // SHR takes the current operator in both directions, so after an unapproval it names who
        // cancelled.
        claim.bind(QStringLiteral("to"), approve ? QStringLiteral("T") : QStringLiteral("F"))
            .bind(QStringLiteral("op"), ctx_.operatorName)
            .bind(QStringLiteral("id"), currentId_)
            .bind(QStringLiteral("from"), approve ? QStringLiteral("F") : QStringLiteral("T"));
        if (!approve && !kind_.unapprovalRulesInPosting)
            for (const UnapprovalRule& r : kind_.unapprovalRules)
                for (const auto& [name, value] : r.params)
                    claim.bind(name, value);
        claim.exec();
        lost = claim.rowsAffected() != 1;
        if (!lost) {
            // For these kinds the claim carries no rules; they are tested here, with the row
            // already held, and a broken one is thrown so that the claim is undone with it.
            if (!approve && kind_.unapprovalRulesInPosting) {
                const PendingMessage refusal = storedRefusal(false);
                if (!refusal.isEmpty())
                    throw PostingError(refusal.text);
            }
            // A refusal inside the posting must be thrown: returning normally leads straight to
            // the commit. A kind without a posting changes only SH and SHR.
            if (kind_.posting)
                kind_.posting(*this, approve);
            t.commit();
        }
    } catch (const PostingError& e) {
        error = e.text();
    } catch (const db::DbError& e) {
        error = QString::fromUtf8(e.what());
    }
    // Both ways of failing arrive here with the transaction already rolled back. An exception of
    // the hook is only logged, so the user still hears the real reason below.
    if ((lost || !error.isEmpty()) && kind_.afterRollback) {
        try {
            kind_.afterRollback(*this, approve);
        } catch (const std::exception& e) {
            WriteDebugLog(operation + QStringLiteral("后处理失败"), QString::fromUtf8(e.what()));
        }
    }
    if (lost) {
        // The stored header now breaks a rule of the claim (booked, settled …), or it changed.
        const PendingMessage refusal = approve || kind_.unapprovalRulesInPosting ? PendingMessage{} : storedRefusal(true);
        // The query sees only a row that is still approved, so a broken rule is named only then;
        // if someone else unapproved or deleted the document, it is empty and the change itself is
        // told.
        if (!refusal.isEmpty())
            MsgBox(owner, refusal);
        else
            showStateChanged(before, operation, owner);
        DocResult r;
        r.stateChanged = true;
        return r;
    }
    if (!error.isEmpty()) {
        MsgBoxWithReason(owner, operation + QStringLiteral("失败！"), error, kHint, mb::IconWarning);
        DocResult r;
        r.failed = true;
        return r;
    }
    // The rows as stored now (the posting may have changed more than SH and SHR: a line's
    // receipt batch, the trace codes' state), so a later save of the note matches them. The
    // posting stands whatever this read meets: a session lost after the COMMIT is read again
    // once on a new one, and a read that still fails is told after the success.
    QString reread;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            header_->Open(QStringLiteral("select * from ") + kind_.headerTable.sql(ctx_.connection.dialect()) +
                              QStringLiteral(" where ID=:ID"),
                          {{QStringLiteral("ID"), currentId_}}, kind_.headerTable);
            openSets(currentId_);
            // Clears the error of a first attempt that the second made good. An error other than a
            // lost connection ends the loop at once, as repeating it would not help.
            reread.clear();
            break;
        } catch (const db::DbError& e) {
            reread = e.message();
            if (!e.connectionLost())
                break;
        }
    }
    if (kind_.afterCommit && !reread.isEmpty()) {
        // Its work stands on the rows as stored.
        WriteDebugLog(operation + QStringLiteral("后处理失败"), reread);
    } else if (kind_.afterCommit) {
        try {
            kind_.afterCommit(*this, approve);
        } catch (const std::exception& e) {
            // The posting stands; what failed after it is only recorded.
            WriteDebugLog(operation + QStringLiteral("后处理失败"), QString::fromUtf8(e.what()));
        }
    }
    // The success message is left out only when the kind allows that and the setting says so. The
    // warning about a failed re-read below is shown regardless.
    if (!kind_.postMessagesGated || !ctx_.showPostMessages || ctx_.showPostMessages()) {
        QString notice = operation + QStringLiteral("成功！");
        const QString note = kind_.successNote ? kind_.successNote(*this, approve) : QString();
        if (!note.isEmpty())
            notice += QLatin1Char('\n') + note;
        MsgBox(owner, notice, kHint, mb::Ok);
    }
    DocResult r{true, {}, -1, false};
    // The result stays ok, because the approval is committed: a caller must not repeat the
    // operation, only have the document opened again.
    if (!reread.isEmpty()) {
        MsgBoxWithReason(owner, operation + QStringLiteral("已完成，但重新读取单据失败，请重新输入单号打开该单据！"), reread, kHint, mb::IconWarning);
        r.rereadFailed = true;
    }
    return r;
}

// The callback returns true when it has found and told the change itself; the general message
// follows only otherwise, so the user sees one message and not two.
void GoodsDocument::showStateChanged(const QVariantMap& header, const QString& operation, QWidget* owner)
{
    if (ctx_.stateChanged && ctx_.stateChanged(owner, header, kind_.K))
        return;
    // Gone meanwhile (or no re-reader): the operation's failure names the cause.
    MsgBoxWithReason(owner, operation + QStringLiteral("失败！"), kChangedByAnother, kHint, mb::IconWarning);
}

DocResult GoodsDocument::Delete(QWidget* owner)
{
    if (!isOpen())
        return {};
    // Quick answer from the header in memory; the condition on SH in the delete below is what
    // decides.
    if (WarnIf(owner, approved(), QStringLiteral("该单已审核通过，不能删除！")))
        return {};
    QString error;
    QString kept;
    bool lost = false;
    try {
        db::Transaction t(ctx_.connection);
        const db::Dialect& d = ctx_.connection.dialect();
        // The header first, as every posting takes it first; it goes only while not approved, and
        // one approved meanwhile stays whole with its lines.
        db::Query q(ctx_.connection,
                    QStringLiteral("delete from ") + kind_.headerTable.sql(d) + QStringLiteral(" where ID=:id and SH=:sh"));
        q.bind(QStringLiteral("id"), currentId_).bind(QStringLiteral("sh"), QStringLiteral("F")).exec();
        // A new document has no stored header, so deleting no row is expected there and the rest
        // goes on.
        lost = q.rowsAffected() != 1 && !isNew_;
        // Read after the header is held, so a record written meanwhile is seen.
        for (const DocSideTable& s : kind_.sides) {
            // A side table with this text forbids the deletion as long as it holds records of the
            // document; the text is the message the user gets.
            if (lost || s.keepsDocument.isEmpty())
                continue;
            db::Query held(ctx_.connection, QStringLiteral("select count(*) from ") + s.table.sql(d) + sideCondition(s, d));
            held.bind(QStringLiteral("ID"), currentId_);
            if (!s.kindColumn.isEmpty())
                held.bind(QStringLiteral("K"), s.kindValue.isEmpty() ? kind_.K : s.kindValue);
            // The header's deletion has already run at this point; leaving without a commit brings
            // it back.
            if (held.exec().next() && held.value(0).toLongLong() > 0) {
                kept = s.keepsDocument;
                break;
            }
        }
        if (!lost && kept.isEmpty()) {
            // Side tables go in reverse of their declared order and before the lines.
            for (int i = int(kind_.sides.size()) - 1; i >= 0; --i) {
                const DocSideTable& s = kind_.sides[i];
                // A table that is only read stays untouched unless the kind says that its rows go
                // with the document.
                if (!s.written && !s.removedWithDocument)
                    continue;
                db::Query side(ctx_.connection, QStringLiteral("delete from ") + s.table.sql(d) + sideCondition(s, d));
                side.bind(QStringLiteral("ID"), currentId_);
                if (!s.kindColumn.isEmpty())
                    side.bind(QStringLiteral("K"), s.kindValue.isEmpty() ? kind_.K : s.kindValue);
                side.exec();
            }
            if (hasLines()) {
                db::Query lines(ctx_.connection,
                                QStringLiteral("delete from ") + kind_.linesTable.sql(d) + QStringLiteral(" where ID=:id"));
                lines.bind(QStringLiteral("id"), currentId_).exec();
            }
        }
        if (!lost && kept.isEmpty())
            t.commit();
    } catch (const db::DbError& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!kept.isEmpty()) {
        warn(owner, kept);
        return {};
    }
    if (lost) {
        showStateChanged(headerRecord(), QStringLiteral("删除"), owner);
        DocResult r;
        r.stateChanged = true;
        return r;
    }
    if (!error.isEmpty()) {
        MsgBoxWithReason(owner, QStringLiteral("删除失败！"), error, kHint, mb::IconWarning);
        return {};
    }
    // Clears the sets with their pending edits; the number is cleared separately, because Close
    // keeps it.
    Close();
    currentId_.clear();
    return DocResult{true, {}, -1, false};
}

// Lets the calculators read any kind's line as numbers. A missing column reads 0, text "T" or
// "yes" reads 1, "12.5" reads 12.5, and "F" or other text that is no number reads 0.
double RowSetLineFields::get(const QString& field) const
{
    const int c = rows_.columnIndex(field);
    if (c < 0)
        return 0.0;
    const QVariant v = rows_.value(row_, c);
    // A flag column (the gift flag ZP "T"/"F") reads 1 when set, as the calculators expect.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.startsWith(u'T', Qt::CaseInsensitive) || t.startsWith(u'Y', Qt::CaseInsensitive))
            return 1.0;
        return t.toDouble();
    }
    return v.toDouble();
}

// A missing column is ignored, so a calculator can write its full set of results to a table that
// holds only some of them.
void RowSetLineFields::set(const QString& field, double value)
{
    const int c = rows_.columnIndex(field);
    if (c >= 0)
        rows_.setValue(row_, c, value);
}

// Tells a missing column from one that holds 0, which get cannot.
bool RowSetLineFields::has(const QString& field) const { return rows_.columnIndex(field) >= 0; }
