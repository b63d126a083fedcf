/*
 * Applies the entry rules of single medicine fields to one row of a code table. MedicineFieldRules
 * keeps only references, so it can be made for one edit and dropped again. Its methods write
 * mostly through set(), which cuts texts to the column and passes over columns the list lacks; a
 * name from the platform goes through the table's own setter instead, because that also builds the
 * initials. The look-up columns share one table of rules, kLookUps, read both when text is typed
 * and when the ellipsis is clicked.
 */
#include "MedicineFields.h"

#include "ChoiceYPForm.h"
#include "MedicinePicking.h"

#include "session/DMForm.h"
#include "base/IniFile.h"
#include "lists/ListPaging.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "docs/Rounding.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <cmath>

namespace masterdata {

namespace {

struct LookUpColumn {
    const char* column;
    const char* table;
    const char16_t* caption;  // null: the manufacturer picker
    bool emptyClears;         // an empty text empties the name (else it is ignored)
    bool noneKeepsText;       // no match keeps the typed text (else the picker opens)
};
// Typing an unknown text shows the difference between the rows: CDMC and SCCJ keep it as it
// stands, while JXBM and JLDW open the picker. Emptying JLDW leaves the old unit in place;
// emptying one of the others clears the name.
const LookUpColumn kLookUps[] = {{"JXBM", "BM_JX", u"剂型", true, false},
                                 {"CDMC", "BM_CD", u"产地", true, true},
                                 {"SCCJ", "BM_SCCJ", nullptr, true, true},
                                 {"JLDW", "BM_JLDW", u"计量单位", false, false}};

// Null means that the column has no look-up, which the callers use to leave the field to someone
// else. The pointer leads into the constant table and stays valid.
const LookUpColumn* lookUpOf(const QString& column)
{
    for (const LookUpColumn& l : kLookUps)
        if (column.compare(QLatin1String(l.column), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

}  // namespace

// The result has three entries whatever the text holds, so callers may index it without a test.
// "1234567,,7654321" gives a small and a large box with an empty one between; a fourth part is
// dropped.
QStringList PackageBoxes(const QString& gtin)
{
    const QStringList parts = gtin.split(u',');
    return {parts.value(0), parts.value(1), parts.value(2)};
}

// Empty boxes keep their commas, because the position tells the package size: "12345678901" in the
// first box alone gives "1234567,,".
QString JoinPackageCodes(const QStringList& boxes)
{
    const QString joined = boxes.value(0).left(7) + u',' + boxes.value(1).left(7) + u',' + boxes.value(2).left(7);
    return joined == QLatin1String(",,") ? QString() : joined;
}

// Retail 30 and cost 20 give 33.333...; the second factor of 100 makes it 3333.33, adding 0.5 and
// taking the floor gives 3333, and the division returns 33.33. The added 1e-9 lifts a half that
// binary arithmetic left slightly too small.
QVariant MarginRate(const QVariant& retail, const QVariant& cost)
{
    const double lsj = retail.toDouble();
    const double jj = cost.toDouble();
    if (retail.isNull() || cost.isNull() || lsj <= 0 || jj <= 0)
        return {};
    // Halves up, also for negative rates (-12.345 gives -12.34).
    return std::floor((lsj - jj) / lsj * 100 * 100 + 0.5 + 1e-9) / 100;
}

void SetIntegerColumnsOnSetText(DataGrid& grid, QWidget* owner, const QStringList& columns)
{
    RowSetModel* model = grid.model();
    DataGrid* g = &grid;
    // The capture copies the old hook before the assignment replaces it, so checks added one after
    // another form a chain. Capturing the model's hook by reference would make this one call
    // itself.
    model->beforeEdit = [g, owner, columns, previous = model->beforeEdit](int row, int column, const QVariant& value) {
        if (previous && !previous(row, column, value))
            return false;
        // Returning true lets the edit go on. Values that are not text, and columns outside the
        // list, pass without a check.
        if (value.typeId() != QMetaType::QString ||
            !columns.contains(g->model()->rowSet().columns()[column].name, Qt::CaseInsensitive))
            return true;
        NumericFieldInfo info;
        info.displayLabel = QString(g->columns()[column].title).replace(u'|', QString());
        // Only the verdict is used here; the number found by the check is thrown away and the
        // model stores the edit itself.
        return SetIntegerFieldText(owner, info, value.toString(), QString()).has_value();
    };
}

// Null values are kept as well, so pasting the result also empties fields that were empty in the
// source row.
QVariantMap RowValuesButCode(const RowSet& rows, int row)
{
    QVariantMap out;
    for (const RowSet::Column& c : rows.columns())
        if (c.name.compare(QLatin1String("BM"), Qt::CaseInsensitive) != 0)
            out.insert(c.name, rows.value(row, c.name));
    return out;
}

// This writes to the row set directly, so nothing is derived from the value. A column the list
// lacks is ignored, which lets lists with fewer columns share these rules. A null value is not
// text and goes in as null.
void MedicineFieldRules::set(int row, const QString& column, const QVariant& value)
{
    RowSet& rows = table_.rows();
    if (rows.columnIndex(column) < 0)
        return;
    rows.setValue(row, column, value.typeId() == QMetaType::QString ? QVariant(table_.fit(column, value.toString())) : value);
}

void MedicineFieldRules::EnterBarcode(int row, const QString& column, const QString& text)
{
    RowSet& rows = table_.rows();
    if (!text.isEmpty()) {
        // The check gets a copy of the row with upper-case keys, and its findings are read back
        // from that copy. The row itself stays untouched until the check has returned.
        QMap<QString, QVariant> values;
        for (const RowSet::Column& col : rows.columns())
            values.insert(col.name.toUpper(), rows.value(row, col.name));
        const QString library = BarcodeLibraryPath(
            dm_.ProgramFolder,
            dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("Public"), QStringLiteral("CodeBarStorage"), QString())
                           : QString());
        const bool barcode = column.compare(QLatin1String("TM"), Qt::CaseInsensitive) == 0;
        const bool found = barcode ? CheckBarcodeInLibrary(dm_.MainConnection, values, db::Name("BM_YP"), text, library)
                                   : CheckApprovalNoInLibrary(dm_.MainConnection, values, db::Name("BM_YP"), text, library);
        // Only empty fields of the row are filled, so nothing entered earlier is lost. The typed
        // column may be filled here too, but the last line of the method writes the typed text
        // over it.
        if (found)
            for (const RowSet::Column& col : rows.columns())
                if (rows.value(row, col.name).toString().isEmpty() && !values.value(col.name.toUpper()).toString().isEmpty())
                    set(row, col.name, values.value(col.name.toUpper()).toString());
    }
    // The typed value is stored whatever the checks said.
    set(row, column, text);
}

// True means that the platform answered, even if no field was filled. An empty code returns at
// once without a request, which EnterGtin relies on when the field is cleared.
bool MedicineFieldRules::FillFromPlatform(int row, const QString& code)
{
    TraceDrugInfo info;
    if (code.isEmpty())
        return false;
    try {
        if (!GetTraceDrugInfo(owner_, code, info))
            return false;
    } catch (const std::exception&) {
        // No answer (time-out, refused, a server error): the entry goes on without it.
        return false;
    }
    const QPair<const char*, QString> answered[] = {{"MC", info.name},       {"TYMC", info.genericName}, {"GG", info.spec},
                                                    {"JXMC", info.form},     {"SCCJ", info.producer},
                                                    {"PZWH", info.approvalNo}, {"JLDW", info.unit}};
    RowSet& rows = table_.rows();
    for (const auto& [col, v] : answered) {
        const QString column = QLatin1String(col);
        // A field is passed over when the list lacks it, when the row already has a value, or when
        // the answer has none.
        if (rows.columnIndex(column) < 0 || !rows.value(row, column).toString().isEmpty() || v.isEmpty())
            continue;
        // The name's setter builds the initials; the other fields are plain values.
        if (column == QLatin1String("MC"))
            table_.setValue(row, column, table_.fit(column, v));
        else
            set(row, column, v);
    }
    return true;
}

void MedicineFieldRules::EnterGtin(int row, const QString& text)
{
    set(row, QStringLiteral("gtin"), TraceCodeToStore(text));
    // A text with a comma is already a joined set of boxes, so it is no single code to ask about,
    // and JG_FLAG stays as it was.
    if (text.contains(u','))
        return;
    set(row, QStringLiteral("JG_FLAG"), text.isEmpty() ? QStringLiteral("F") : QStringLiteral("T"));
    FillFromPlatform(row, text);
}

// leftText is the text of the box before it was cut. Scanning "12345678901" into the small box
// stores "1234567,," and asks the platform with all 11 characters; leaving a box that holds just 7
// asks nothing.
void MedicineFieldRules::ApplyPackageCodes(int row, const QStringList& boxes, const QString& leftText)
{
    const QString joined = JoinPackageCodes(boxes);
    if (joined.isEmpty()) {
        set(row, QStringLiteral("JG_FLAG"), QStringLiteral("F"));
        set(row, QStringLiteral("gtin"), QVariant());
        return;
    }
    set(row, QStringLiteral("JG_FLAG"), QStringLiteral("T"));
    // A whole traceability code was scanned: the platform may know the medicine.
    if (leftText.size() > 7)
        FillFromPlatform(row, leftText);
    set(row, QStringLiteral("gtin"), joined);
}

// True means that the column was dealt with, not that a value was found: a cancelled picker also
// returns true and leaves the row as it was. The caller must not store the typed text itself in
// that case.
bool MedicineFieldRules::LookUp(int row, const QString& column, const QString& text)
{
    db::Connection& c = dm_.MainConnection;
    if (column.compare(QLatin1String("GHSBM"), Qt::CaseInsensitive) == 0) {
        // An emptied supplier code changes nothing, so the supplier already in the row stays.
        if (text.isEmpty())
            return true;
        // Every partner kind; the first is the lowest code, the same on both kinds.
        const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), text);
        db::Query q(c, QStringLiteral("SELECT BM, MC FROM BM_WLDW WHERE BM=:bm OR ") + jp.sql + QStringLiteral(" ORDER BY BM") +
                           c.dialect().limit(1));
        q.bind(QStringLiteral("bm"), text).bind(jp.param, jp.value).exec();
        if (q.next()) {
            set(row, QStringLiteral("GHSBM"), q.value(0).toString());
            set(row, QStringLiteral("GHSMC"), q.value(1).toString());
        } else {
            // Code and name are emptied together, so the row cannot show the name of one supplier
            // beside the code of another.
            MsgBox(owner_, QStringLiteral("无符合条件的供货商！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
            set(row, QStringLiteral("GHSBM"), QVariant());
            set(row, QStringLiteral("GHSMC"), QVariant());
        }
        return true;
    }
    const LookUpColumn* l = lookUpOf(column);
    if (!l)
        return false;
    const bool form = QLatin1String(l->column) == QLatin1String("JXBM");
    // JXBM is the one look-up column that stores a code, with its name kept in JXMC. For the
    // others the column itself holds the name, and the code found is not stored.
    const QString nameColumn = form ? QStringLiteral("JXMC") : QLatin1String(l->column);
    if (text.isEmpty()) {
        if (l->emptyClears)
            set(row, nameColumn, QVariant());
        return true;
    }
    // A single match is taken without asking. Several matches, or none where free text is not
    // allowed, go on to the picker with the typed text as its filter.
    const auto matches = LookUpCodes(c, db::Name::table(c, QLatin1String(l->table)), text);
    if (matches.size() == 1) {
        if (form)
            set(row, QStringLiteral("JXBM"), matches.first().first);
        set(row, nameColumn, matches.first().second);
        return true;
    }
    if (matches.isEmpty() && l->noneKeepsText) {
        set(row, nameColumn, text);
        return true;
    }
    QString code, name;
    const bool chosen = l->caption ? PickCode(code, name, QString::fromUtf16(l->caption), QLatin1String(l->table), text)
                                   : PickManufacturer(code, name, text);
    if (chosen) {
        if (form)
            set(row, QStringLiteral("JXBM"), code);
        set(row, nameColumn, name);
    }
    return true;
}

// Unlike LookUp, this goes straight to the picker and reads nothing from the row. Cancelling, or a
// column without a look-up, changes nothing.
void MedicineFieldRules::PickLookUp(int row, const QString& column)
{
    const LookUpColumn* l = lookUpOf(column);
    if (!l || row < 0)
        return;
    const bool form = QLatin1String(l->column) == QLatin1String("JXBM");
    QString code, name;
    const bool chosen = l->caption ? PickCode(code, name, QString::fromUtf16(l->caption), QLatin1String(l->table), QString())
                                   : PickManufacturer(code, name, QString());
    if (!chosen)
        return;
    if (form)
        set(row, QStringLiteral("JXBM"), code);
    set(row, form ? QStringLiteral("JXMC") : QLatin1String(l->column), name);
}

}  // namespace masterdata
