/*
 * Opens selection windows that register themselves under a class name and turns their answers into
 * plain values for the caller. Inputs travel in a Request, as named arguments plus optional
 * pointers to the caller's row sets, code list or row number; Pickers::Run builds the window, runs
 * it and copies out its result map. The drug and partner searches query first and open a chooser
 * only when two or more rows match. The lookup loaders fill small row sets for boxes, with
 * indented names, a default row or a leading "%" row. They close with MergeChangeLog, so that
 * these additions are not left as pending changes to the tables.
 */
#include "lists/Pickers.h"

#include "ui/WindowRegistry.h"
#include <QComboBox>

#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "base/IniFile.h"
#include "session/Rights.h"
#include "db/RowSet.h"
#include "session/SystemSettings.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "lists/ListPaging.h"

#include <QApplication>
#include <QCoreApplication>
#include <stdexcept>

namespace Pickers {
namespace {
// The static lives inside the function, so it is built on the first call. Register can therefore
// run from another unit's static initialiser, whatever order the units are initialised in.
NamedRegistry<Factory>& registry()
{
    static NamedRegistry<Factory> r;
    return r;
}
}  // namespace

void Register(const QString& className, Factory factory) { registry().add(className, std::move(factory)); }
void Unregister(const QString& className) { registry().remove(className); }
bool Has(const QString& className) { return registry().has(className); }

// The comma expression runs SayMissing only when the class is not registered and then yields
// false, so one call both tests for the window and tells the user.
bool Require(const QString& className, const QString& name, QWidget* owner)
{
    return Has(className) || (WindowRegistry::SayMissing(owner, name), false);
}

// False covers three cases: no factory under that name, a factory that returned no picker, and a
// cancelled window. A caller that must tell them apart asks Has or Require first. result may be
// null and is written only on success, so after a cancel it still holds what the caller put there.
bool Run(const QString& className, Request& request, QVariantMap* result)
{
    const Factory* factory = registry().find(className);
    if (!factory)
        return false;
    bool ok = false;
    {
        // The inner block ends the picker's life before processEvents, so the window is already
        // destroyed when waiting events are handled. The result has to be copied inside the block
        // for the same reason. Without an application object no active window is asked for.
        std::unique_ptr<Picker> picker = (*factory)(qApp ? QApplication::activeWindow() : nullptr, request);
        if (!picker)
            return false;
        ok = picker->Run();
        if (ok && result)
            *result = picker->Result();
    }
    // Let the caller's window repaint before it goes on.
    QCoreApplication::processEvents();
    return ok;
}

}  // namespace Pickers

namespace {

// A key the picker did not set gives an empty string, the same as a key set to empty text.
QString text(const QVariantMap& m, const char* key) { return m.value(QLatin1String(key)).toString(); }

// The common shape of the code-and-name pickers.
bool pickCodeName(const QString& className, QVariantMap args, QString& code, QString& name)
{
    // code and name are assigned only after a successful run, so a cancelled pick leaves the
    // caller's former values in place.
    Pickers::Request request{std::move(args)};
    QVariantMap r;
    if (!Pickers::Run(className, request, &r))
        return false;
    code = text(r, "BM");
    name = text(r, "MC");
    return true;
}

}  // namespace

bool PickDrug(QStringList& params)
{
    // Tested before the list is touched: without the window params keeps its leading options. Past
    // this point they are removed even when the user cancels.
    if (!Pickers::Has(QStringLiteral("TFormChoiceYP")))
        return false;
    // The picker takes its options off the front of the list; what stays is the chosen codes.
    Pickers::Request request;
    request.args[QStringLiteral("Option1")] = params.value(0);
    // The second and third options are on for exactly "0"; another value or a missing entry means
    // off. For example {"A", "0", "1", "0101"} gives Option1 "A", Single true and Option2 false,
    // and leaves {"0101"} in the list.
    request.args[QStringLiteral("Single")] = params.size() > 1 && params[1] == QLatin1String("0");
    request.args[QStringLiteral("Option2")] = params.size() > 2 && params[2] == QLatin1String("0");
    // The minimum keeps the removal within a list that holds fewer than three entries.
    params.remove(0, std::min<qsizetype>(3, params.size()));
    request.codes = &params;
    return Pickers::Run(QStringLiteral("TFormChoiceYP"), request);
}

bool PickStockDrug(const StockDrugOptions& o, QStringList& codes)
{
    Pickers::Request request;
    request.args = {{"Dept", o.dept}, {"Warehouse", o.warehouse}, {"PriceColumn", o.priceColumn},
                    {"DocKind", o.docKind}, {"Single", o.single}};
    // The picker gets the caller's own list, so its changes reach codes directly and not through a
    // result map. Nothing here undoes them when false is returned.
    request.codes = &codes;
    return Pickers::Run(QStringLiteral("TFormChoiceYP_KC"), request);
}

bool PickPartner(QString& code, QString& name, const QString& kind)
{
    return pickCodeName(QStringLiteral("TFormChoiceWldw"), {{"Kind", kind}}, code, name);
}

bool PickManufacturer(QString& code, QString& name, const QString& searchText)
{
    return pickCodeName(QStringLiteral("TFormChoiceSCCJ"), {{"SearchText", searchText}}, code, name);
}

bool PickDepartment(QString& code, QString& name) { return pickCodeName(QStringLiteral("TFormChoiceBM"), {}, code, name); }

bool PickDepartmentClass(QString& code, QString& name)
{
    return pickCodeName(QStringLiteral("TFormChoiceKSLB"), {}, code, name);
}

bool PickWarehouse(QString& code, QString& name, const QString& deptCode)
{
    return pickCodeName(QStringLiteral("TFormChoiceCK"), {{"DeptCode", deptCode}}, code, name);
}

bool PickCode(QString& code, QString& name, const QString& caption, const QString& tableName, const QString& searchText)
{
    return pickCodeName(QStringLiteral("TFormChoiceCode"),
                        {{"Caption", caption}, {"TableName", tableName}, {"SearchText", searchText}}, code, name);
}

bool PickEmployee(QString& code, QString& name, const QString& caption, const QString& deptCode,
                  const QString& searchText)
{
    return pickCodeName(QStringLiteral("TFormChoiceYG"),
                        {{"Caption", caption}, {"DeptCode", deptCode}, {"SearchText", searchText}}, code, name);
}

bool PickDisease(QString& code, QString& name, const QString& searchText)
{
    return pickCodeName(QStringLiteral("TFormChoiceJB"), {{"SearchText", searchText}}, code, name);
}

bool PickAuxItem(QString& code, QString& name, const QString& kind, const QString& currentCode)
{
    return pickCodeName(QStringLiteral("TFormChoiceFzhs"), {{"Kind", kind}, {"CurrentCode", currentCode}}, code, name);
}

bool PickAccount(const QString& accountClass, const QString& searchText, QString& code, QString& fullName)
{
    Pickers::Request request{{{"AccountClass", accountClass}, {"SearchText", searchText}}};
    QVariantMap r;
    if (!Pickers::Run(QStringLiteral("TFormChoiceKM"), request, &r))
        return false;
    // The ID may hold several parts separated by commas, of which the last is taken: "1,102,10203"
    // gives "10203". Splitting an empty text still gives one empty element, so last() has
    // something to return.
    code = text(r, "ID").split(u',').last();
    fullName = text(r, "QC");
    return true;
}

// Uses the same window as PickAccount but hands back the whole ID path and the kind of auxiliary
// flag. The three outputs stay as they were when the pick is cancelled.
bool PickAccountFromList(const QString& accountClass, QStringList& idList, QString& fullName, QString& auxKind)
{
    Pickers::Request request{{{"AccountClass", accountClass}, {"SearchText", QString()}}};
    QVariantMap r;
    if (!Pickers::Run(QStringLiteral("TFormChoiceKM"), request, &r))
        return false;
    // An empty ID gives a list with one empty string, not an empty list.
    idList = text(r, "ID").split(u',');
    fullName = text(r, "QC");
    auxKind.clear();
    // The last flag set wins.
    // The chart stores the flags as "T"/"F" (the text "F" would read as true).
    for (const char* kind : {"DW", "BM", "YG"}) {
        // A flag missing from the result is an invalid variant, whose text is empty, so it counts
        // as not set. With FZ_DW and FZ_YG both set, auxKind ends as "YG", because the loop goes
        // through DW, BM, YG in that order.
        const QVariant flag = r.value(QStringLiteral("FZ_") + QLatin1String(kind));
        // A real bool is tested by its type first, because its text would be "true" and would not
        // match "T".
        if (flag.typeId() == QMetaType::Bool ? flag.toBool() : flag.toString().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
            auxKind = QLatin1String(kind);
    }
    return true;
}

// b is input and output at once: its CKBM goes to the window as the warehouse argument and is
// overwritten by the one of the chosen batch. On a cancel b is left entirely unchanged.
// ChooseLineBatch uses the same window but works on a row set and a row number.
bool PickBatch(BatchChoice& b, const QString& deptCode, const QString& drugCode, const QString& docKind,
               const QDateTime& docDate, bool showTotals)
{
    Pickers::Request request{{{"DeptCode", deptCode}, {"CKBM", b.CKBM}, {"DrugCode", drugCode},
                              {"DocKind", docKind}, {"DocDate", docDate}, {"ShowTotals", showTotals}}};
    QVariantMap r;
    if (!Pickers::Run(QStringLiteral("TFormChoiceSCPH"), request, &r))
        return false;
    b.KYSL = r.value("KYSL").toDouble();
    b.CBJJ = r.value("CBJJ").toDouble();
    b.SCPH = text(r, "SCPH");
    b.RKPH = text(r, "RKPH");
    b.SCRQ = text(r, "SCRQ");
    b.YXQZ = text(r, "YXQZ");
    b.CKBM = text(r, "CKBM");
    b.CKMC = text(r, "CKMC");
    b.HWBH = text(r, "HWBH");
    b.DWBM = text(r, "DWBM");
    b.DWMC = text(r, "DWMC");
    return true;
}

// The edition is read from the product title alone, so changing that title also changes which
// window PrescriptionWindowClass names.
bool VeterinaryEdition(const TFormDM& dm) { return dm.ProductTitle.contains(QStringLiteral("兽")); }

QString PrescriptionWindowClass(const TFormDM& dm)
{
    return VeterinaryEdition(dm) ? QStringLiteral("TFormXS_CF_Add_SY") : QStringLiteral("TFormXS_CF_Add");
}

bool ChoosePrescription(RowSet* incompatible, const QString& customerCode, PrescriptionChoice& choice)
{
    Pickers::Request request{{{"CustomerCode", customerCode}}};
    request.rows = incompatible;
    QVariantMap r;
    const bool chosen = Pickers::Run(QStringLiteral("TFormXS_CF_Choice"), request, &r);
    // The choice is reset after the run and before the outcome is tested, so a cancel leaves an
    // empty choice. This differs from the code-and-name picks, which keep the old values.
    choice = PrescriptionChoice();
    if (!chosen)
        return false;
    choice.ChosenID = text(r, "ChosenID");
    choice.ChosenBL = r.value(QStringLiteral("ChosenBL")).toDouble();
    choice.ChosenMemberCode = text(r, "ChosenMemberCode");
    choice.ChosenName = text(r, "ChosenName");
    choice.ChosenAddress = text(r, "ChosenAddress");
    choice.ChosenPhone = text(r, "ChosenPhone");
    choice.ChosenIdNumber = text(r, "ChosenIdNumber");
    choice.ChosenDoctor = text(r, "ChosenDoctor");
    choice.ChosenPharmacist = text(r, "ChosenPharmacist");
    choice.ChosenDiseaseCode = text(r, "ChosenDiseaseCode");
    choice.ChosenDiagnosis = text(r, "ChosenDiagnosis");
    choice.HiRxNo = text(r, "HiRxNo");
    choice.RxCheckBizSn = text(r, "RxCheckBizSn");
    return true;
}

// A cancelled pick returns a default result. A chosen document fills chosenId; copyMark is added
// only when the picker also set CopyMark and the request's mode is Unreferenced.
RefPickResult PickReferenceDocument(QWidget* owner, const RefPickRequest& request)
{
    Pickers::Request r;
    // The owner travels as an argument because Run gives the factory the active window as parent,
    // which need not be the same widget. It is stored as QObject*, so the receiver has to cast it
    // back to a widget.
    r.args = {{QStringLiteral("owner"), QVariant::fromValue<QObject*>(owner)},
              {QStringLiteral("Request"), QVariant::fromValue(request)}};
    QVariantMap chosen;
    RefPickResult result;
    if (!Pickers::Run(QStringLiteral("TFormCX_CKDJ"), r, &chosen))
        return result;
    result.chosenId = text(chosen, "ID");
    // The mark names the request's own source: a picker cannot point it at another table.
    if (!result.chosenId.isEmpty() && chosen.value(QStringLiteral("CopyMark")).toBool() &&
        request.mode == RefPickMode::Unreferenced)
        result.copyMark = RefCopyMark{request.source, result.chosenId};
    return result;
}

// An accepted window without a member code counts as nothing entered, so true guarantees a
// non-empty memberCode. Otherwise both outputs keep their values.
bool InputMemberCard(QString& memberCode, QString& cardNo)
{
    Pickers::Request request;
    QVariantMap r;
    if (!Pickers::Run(QStringLiteral("TFormInputCard"), request, &r) || text(r, "MemberCode").isEmpty())
        return false;
    memberCode = text(r, "MemberCode");
    cardNo = text(r, "CardNo");
    return true;
}

namespace {

// Sets caption and visibility of one column; a width of 0 keeps the present width, and a column
// the set does not have is passed over. The display is copied first so that its other settings
// survive.
void label(RowSet& rows, const QString& column, const QString& caption, int width)
{
    const int i = rows.columnIndex(column);
    if (i < 0)
        return;
    RowSet::Column::Display d = rows.columns()[i].display;
    d.caption = caption;
    if (width > 0)
        d.width = width;
    d.visible = true;
    rows.SetDisplay(i, d);
}

// Sets the visibility of every column anew, hiding those not listed (names compared without case).
// It has to run before label or other calls that change visibility, or it would undo them.
void showOnly(RowSet& rows, const QStringList& shown)
{
    for (int i = 0; i < int(rows.columns().size()); ++i) {
        RowSet::Column::Display d = rows.columns()[i].display;
        d.visible = shown.contains(rows.columns()[i].name, Qt::CaseInsensitive);
        rows.SetDisplay(i, d);
    }
}

}  // namespace

// Without typed only the exact code matches, which suits a code that was chosen and not keyed in.
// With typed the barcode TM must match exactly, while JP, MC and PZWH need only contain the text.
void FindCodeBoxDrugs(db::Connection& c, RowSet& matches, const QString& text, bool typed)
{
    QString sql = QStringLiteral("SELECT BM, MC, GG, JXMC, CDMC, SCCJ, JLDW, LB FROM BM_YP WHERE BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), text}};
    if (typed) {
        const SqlFilter f = ContainsTextFilter(c.dialect(), {db::Name("JP"), db::Name("MC"), db::Name("PZWH")}, text);
        // The alternatives stand without brackets because no AND condition follows them; a further
        // condition would need brackets around them all. The placeholders bm and tm do not clash
        // with the filter's flt_0, flt_1 and so on.
        sql += QStringLiteral(" OR TM=:tm OR ") + f.sql;
        params.append({QStringLiteral("tm"), text});
        params += f.params;
    }
    matches.Open(sql + QStringLiteral(" ORDER BY LB, BM"), params);
}

// True means the choice was cancelled and the set is closed; row is then not written. False means
// go on with row, which is -1 when nothing matched, so the caller must test it before reading. One
// match gives row 0 without a window.
bool PickFromDrugMatches(TFormDM& dm, RowSet& matches, const QString& priceColumns, int& row)
{
    if (matches.count() < 2) {
        row = matches.count() - 1;  // the one row, or none
        return false;
    }
    const int bm = matches.columnIndex(QStringLiteral("BM"));
    // Prepared once: a set whose code column still shows its own name.
    if (bm >= 0 && matches.columns()[bm].display.caption.isEmpty()) {
        static const struct {
            const char* column;
            const char16_t* caption;
            int width;
        } fields[] = {{"BM", u"药品编码", 10}, {"MC", u"药品名称", 30}, {"GG", u"规格", 10}, {"JXMC", u"剂型", 10},
                      {"CDMC", u"产地", 10},   {"SCCJ", u"生产厂家", 30}, {"JLDW", u"单位", 4}};
        QStringList names;
        for (const auto& f : fields)
            names << QLatin1String(f.column);
        // Hides every other column, such as LB, which the search selects for its order. The
        // captions are set afterwards; the caption of BM then marks the set as prepared.
        showOnly(matches, names);
        for (const auto& f : fields)
            label(matches, QLatin1String(f.column), QString::fromUtf16(f.caption), f.width);
    }
    // The beep is off unless the setting turns it on; a missing ini object also means no beep.
    if (dm.IniDefault && dm.IniDefault->ReadBool(QStringLiteral("Public"), QStringLiteral("Allow_Beep"), false))
        QApplication::beep();
    // Has to follow showOnly, which sets the visibility of every column anew. LSJ is added to the
    // caller's price columns, but with no price columns given nothing is changed, not even LSJ.
    // The last argument is true only for an operator who is not an administrator and lacks SEE_CB.
    if (!priceColumns.isEmpty())
        SetPriceFieldsVisible(matches, priceColumns + QStringLiteral(",LSJ"),
                              !HasOtherRight(dm.OtherRights, QStringLiteral("SEE_CB")) && !dm.IsAdmin());
    Pickers::Request request{{{"Caption", QStringLiteral("<<药品资料>>选择")}}};
    request.rows = &matches;
    QVariantMap r;
    // A missing window is treated like a cancel. picked has to be tested beside the row number,
    // because a cancelled run leaves r empty and Row then reads as 0, a valid row.
    const bool picked = Pickers::Has(QStringLiteral("TFormShowYP")) && Pickers::Run(QStringLiteral("TFormShowYP"), request, &r);
    const int chosen = r.value(QStringLiteral("Row"), 0).toInt();
    if (!picked || chosen < 0 || chosen >= matches.count()) {
        matches.Close();
        return true;
    }
    row = chosen;
    return false;
}

// Partners with DWLX 3 stay only with the right HY_SEE and those with DWLX 1 only with SEE_GHS;
// other kinds always stay, and an administrator keeps all rows.
void DropHiddenPartners(TFormDM& dm, RowSet& partners)
{
    const bool admin = dm.IsAdmin();
    const bool seeMembers = admin || HasOtherRight(dm.OtherRights, QStringLiteral("HY_SEE"));
    const bool seeSuppliers = admin || HasOtherRight(dm.OtherRights, QStringLiteral("SEE_GHS"));
    // Runs from the end because a removal moves the later rows up. Going forward, removing row 1
    // would bring the old row 2 to index 1 and the loop would step past it.
    for (int i = partners.count() - 1; i >= 0; --i) {
        const int kind = partners.value(i, QStringLiteral("DWLX")).toInt();
        if ((!seeMembers && kind == 3) || (!seeSuppliers && kind == 1))
            partners.Remove(i);
    }
    // Only this copy loses rows: nothing of it is ever written.
    partners.MergeChangeLog();
}

// True means cancelled. With fewer than two rows it returns at once without writing row, unlike
// PickFromDrugMatches, so the caller sets row beforehand and checks the count itself.
bool PickFromPartnerMatches(TFormDM& dm, RowSet& matches, int& row)
{
    if (matches.count() < 2)
        return false;
    // A missing chooser is named, and the choice counts as cancelled.
    if (!Pickers::Require(QStringLiteral("TFormShowWLDW"), QStringLiteral("往来单位选择"),
                          qApp ? QApplication::activeWindow() : nullptr))
        return true;
    DropHiddenPartners(dm, matches);
    showOnly(matches, {"BM", "MC", "DZ", "DH", "SJ"});
    label(matches, "BM", QStringLiteral("编码"), 0);
    label(matches, "MC", QStringLiteral("名称"), 30);
    label(matches, "DZ", QStringLiteral("地址"), 30);
    label(matches, "DH", QStringLiteral("电话"), 20);
    label(matches, "SJ", QStringLiteral("手机"), 20);
    Pickers::Request request{{{"Caption", QStringLiteral("<<往来单位>>选择")}}};
    request.rows = &matches;
    QVariantMap r;
    const bool cancelled = !Pickers::Run(QStringLiteral("TFormShowWLDW"), request, &r);
    // A cancelled run leaves r empty, so Row falls back to 0 and the first row is read again
    // below. FindPartnerByText builds on this when cancelTakesRow is set.
    const int current = r.value(QStringLiteral("Row"), 0).toInt();
    // The range test also covers a set that DropHiddenPartners has emptied, where row 0 does not
    // exist.
    const QString code = current >= 0 && current < matches.count() ? matches.value(current, "BM").toString() : QString();
    // Replaces the list of matches by the one partner with all its columns. That is why row is
    // then 0, whatever line was chosen; the count still has to be checked, as the query may find
    // nothing.
    matches.Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", code}});
    row = 0;
    return cancelled;
}

// Short form that returns just code and name. Only "none found" gives false: a cancelled choice
// also returns true. Both outputs are cleared first and filled only when a row is left, so the
// caller has to look at code as well.
bool FindPartnerByText(TFormDM& dm, QWidget* owner, const QString& text, const QString& notFound, QString& code,
                       QString& name, HiddenPartners hidden)
{
    code.clear();
    name.clear();
    PartnerLookup how;
    how.hidden = hidden;
    RowSet partner(dm.MainConnection);
    if (FindPartnerByText(dm, owner, text, notFound, how, partner) == PartnerFound::None)
        return false;
    if (partner.count() > 0) {
        code = partner.value(0, QStringLiteral("BM")).toString();
        name = partner.value(0, QStringLiteral("MC")).toString();
    }
    return true;
}

// Leaves the partner found in the caller's row set. None and Cancelled both close the set; None
// may show the notFound message, Cancelled says nothing.
PartnerFound FindPartnerByText(TFormDM& dm, QWidget* owner, const QString& text, const QString& notFound,
                               const PartnerLookup& how, RowSet& partner)
{
    QString sql = QStringLiteral("select * from BM_WLDW where (BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), text}};
    // Without typed, or without columns to search in, only the exact code counts.
    if (how.typed && !how.contains.isEmpty()) {
        const SqlFilter f = ContainsTextFilter(dm.MainConnection.dialect(), how.contains, text);
        sql += QStringLiteral(" or ") + f.sql;
        params += f.params;
    }
    // The bracket holds the alternatives together. AND binds tighter than OR, so without it the
    // QY_FLAG condition would apply only to the last alternative and a disabled partner would
    // still be found by its code.
    sql += u')';
    if (how.enabledOnly) {
        sql += QStringLiteral(" and QY_FLAG=:qy");
        params.append({QStringLiteral("qy"), QStringLiteral("T")});
    }
    partner.Open(sql, params);
    // Asked for: a partner the operator may not see is not found, also when it is the only match.
    if (how.hidden == HiddenPartners::Dropped)
        DropHiddenPartners(dm, partner);
    // Counted after the hidden partners are dropped, so a search that matched only those ends with
    // the same message as one that matched nothing.
    if (partner.count() == 0) {
        if (how.tellNone)
            MsgBox(owner, notFound, QStringLiteral("提示："), mb::IconWarning);
        partner.Close();
        return PartnerFound::None;
    }
    int row = 0;
    // With cancelTakesRow a cancelled chooser still counts as Found, using the first match that
    // PickFromPartnerMatches has read again. Without it the set is closed.
    if (PickFromPartnerMatches(dm, partner, row) && !how.cancelTakesRow) {
        partner.Close();
        return PartnerFound::Cancelled;
    }
    return PartnerFound::Found;
}

namespace {

const QString kAll = QStringLiteral("ALL");

// Puts CC times spacesPerLevel blanks before the name: level 2 with 4 blanks gives 8. It changes
// the rows, so MergeChangeLog has to follow, as finish does.
void indent(RowSet& rows, int spacesPerLevel)
{
    for (int i = 0; i < rows.count(); ++i) {
        const int level = rows.value(i, "CC").toInt();
        rows.setValue(i, "MC", QString(level * spacesPerLevel, u' ') + rows.value(i, "MC").toString());
    }
}

// The "%" row for "ALL" (or given names) ahead of the rows in their query's order; nothing stays pending.
void finish(RowSet& rows, const QString& mode, const QStringList& nameColumns = {"MC"})
{
    const bool all = mode.compare(kAll, Qt::CaseInsensitive) == 0;
    // "EMPTY" takes effect only when more than one name column is given. In the lookups here that
    // is the department list; elsewhere the word adds no row.
    const bool empty = mode.compare(QLatin1String("EMPTY"), Qt::CaseInsensitive) == 0 && nameColumns.size() > 1;
    if (all || empty) {
        const int r = rows.Insert(0);
        rows.setValue(r, "BM", QStringLiteral("%"));
        for (const QString& c : nameColumns)
            rows.setValue(r, c, all ? QStringLiteral("全部") : QString());
    }
    // Needed for every mode, since indent and defaultRow may have changed rows even when no "%"
    // row was added.
    rows.MergeChangeLog();
}

// Unlike label, leaves caption and visibility as they are.
void setWidth(RowSet& rows, const QString& column, int width)
{
    const int i = rows.columnIndex(column);
    if (i < 0)
        return;
    RowSet::Column::Display d = rows.columns()[i].display;
    d.width = width;
    rows.SetDisplay(i, d);
}

// Adds a row only when the query found none, and only to this set, not to the table. It has to run
// before finish, whose "%" row would make an empty result look filled.
void defaultRow(RowSet& rows, const QString& code, const QString& name)
{
    if (rows.count() > 0)
        return;
    const int r = rows.Append();
    rows.setValue(r, "BM", code);
    rows.setValue(r, "MC", name);
}

}  // namespace

void LoadEmployeeLookup(TFormDM& dm, RowSet& rows, const QString& deptCode, const QString& posts, const QString& mode)
{
    QString sql = QStringLiteral("select BM,MC,GJBM from BM_YG where QY_FLAG=:qy");
    QList<QPair<QString, QVariant>> params{{"qy", QStringLiteral("T")}};
    const db::Dialect& d = rows.connection().dialect();
    // An empty department or "%" means no restriction. The match is by the start of the code, so
    // department "01" also brings the employees of "0102".
    if (dm.Settings.Limit_YG && !deptCode.isEmpty() && deptCode != QLatin1String("%")) {
        const db::TextCondition m = db::MatchText(d, "BMBM", "dept", deptCode, db::TextMatch::StartsWith);
        sql += QStringLiteral(" and ") + m.sql;
        params.append({m.param, m.value});
    }
    // Empty parts are dropped, so "A,,B" makes two conditions and a text of commas alone makes
    // none.
    const QStringList list = posts.split(u',', Qt::SkipEmptyParts);
    if (dm.Settings.Limit_GW && !list.isEmpty()) {
        QStringList parts;
        for (qsizetype i = 0; i < list.size(); ++i) {
            // The parameters are bound by name, so every post needs its own: gw0, gw1 and so on.
            const db::TextCondition m = db::MatchText(d, "GW", QStringLiteral("gw%1").arg(i), list[i]);
            parts << m.sql;
            params.append({m.param, m.value});
        }
        // Bracketed so that the alternatives stay inside the AND conditions before them; otherwise
        // a matching post would let in disabled employees.
        sql += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + u')';
    }
    sql += QStringLiteral(" order by BMBM,BM");
    rows.Open(sql, params);
    finish(rows, mode);
}

// Besides loading the list this may set dm.OperatorDept: when it is still empty, the first
// department loaded becomes the operator's.
void LoadDepartmentLookup(TFormDM& dm, RowSet& rows, bool excludeClinicDepts, bool onlyPermitted, const QString& mode)
{
    // MC is selected a second time as MZ because indent puts blanks before MC; MZ keeps the plain
    // name.
    QString sql = QStringLiteral("select BM,MC,CC,FL,LX,XZ,MC as MZ,DBJ from BM_BM where QY_FLAG=:qy");
    QList<QPair<QString, QVariant>> params{{"qy", QStringLiteral("T")}};
    if (excludeClinicDepts) {
        // In SQL a comparison with NULL is not true, so a department without an LX value is left
        // out here too.
        sql += QStringLiteral(" and LX<>:clinic");
        params.append({"clinic", QStringLiteral("科室")});
    }
    if (onlyPermitted) {
        const SqlFilter f = GetDepartmentFilterSql(dm, "BM", QStringLiteral("and"));
        sql += f.sql;
        params += f.params;
    }
    sql += QStringLiteral(" order by BM");
    rows.Open(sql, params);
    // Has to come before finish, which may put the "%" row first; the operator's department would
    // then become "%".
    if (dm.OperatorDept.isEmpty() && rows.count() > 0)
        dm.OperatorDept = rows.value(0, "BM").toString();
    indent(rows, 4);
    setWidth(rows, "MC", 30);
    finish(rows, mode, {"MC", "MZ"});
}

void LoadClinicDeptLookup(RowSet& rows, const QString& parentDept, const QString& mode)
{
    rows.Open(QStringLiteral("select BM,MC,LB from BM_BM where FL=:fl and LX=:lx and QY_FLAG=:qy order by BM"),
              {{"fl", parentDept}, {"lx", QStringLiteral("科室")}, {"qy", QStringLiteral("T")}});
    // Offers one department when the parent has none: parent "03" gives "0301". The code is only
    // proposed in this set and need not exist in BM_BM.
    defaultRow(rows, parentDept + QStringLiteral("01"), QStringLiteral("默认科室"));
    setWidth(rows, "MC", 30);
    finish(rows, mode);
}

void LoadWarehouseLookup(RowSet& rows, const QString& deptCode, const QString& mode)
{
    rows.Open(QStringLiteral("select BM,MC from BM_CK where BMBM=:dept and QY_FLAG=:qy order by BM"),
              {{"dept", deptCode}, {"qy", QStringLiteral("T")}});
    // Same rule as for clinic departments: department "02" without a warehouse in use gets the
    // single row "0201", which is not stored in BM_CK.
    defaultRow(rows, deptCode + QStringLiteral("01"), QStringLiteral("默认仓库"));
    setWidth(rows, "MC", 30);
    finish(rows, mode);
}

// The query has to supply BM, MC and CC: CC gives the depth of the indent, and BM takes the "%" of
// the leading row. The text is run as it stands, with no bound values.
void IndentTreeLookup(RowSet& rows, const QString& sql, const QString& mode)
{
    rows.Open(sql);
    indent(rows, 4);
    finish(rows, mode);
}

// DH is selected as BM only to give the set a column of that name; the loop then overwrites it
// with the ID.
void LoadCarrierLookup(RowSet& rows, const QString& mode)
{
    // BM stands for the ID; the ID order stays (as text the IDs would sort 1, 10, 2).
    rows.Open(QStringLiteral("select ID,DH as BM,DWMC as MC from GSP_CYDW order by ID"));
    // The carrier is chosen by its ID.
    for (int i = 0; i < rows.count(); ++i)
        rows.setValue(i, "BM", rows.value(i, "ID").toString());
    setWidth(rows, "BM", 10);
    setWidth(rows, "MC", 30);
    finish(rows, mode);
}

// Loads the chart, then adds the opening figures of one year from the approved documents. Each
// line is matched to its account by ID, and an account the chart lacks is appended. Without a
// year, or with "0", the chart is returned without the working columns being added.
void LoadAccountOpeningBalances(RowSet& accounts, const QString& sql, const QString& mode, const QString& year)
{
    accounts.Open(sql);
    if (mode.compare(QLatin1String("fc"), Qt::CaseInsensitive) == 0)
        indent(accounts, 2);
    const QString y = year.trimmed();
    if (y.isEmpty() || y == QLatin1String("0")) {
        accounts.MergeChangeLog();
        return;
    }
    bool ok = false;
    const int yearNo = y.toInt(&ok);
    // Only plain years from 1 to 9999 pass. "abc" and also "00" are refused, as just an empty text
    // and a single "0" mean no year. The chart is already open when the exception is thrown.
    if (!ok || yearNo < 1 || yearNo > 9999)
        throw std::invalid_argument("the year of the opening balances is not a year: " + y.toStdString());

    // The chart has no figures of its own: the working columns exist only in this copy.
    for (const char* name : {"ID", "BM", "MC", "FX", "FL", "FZ_DW", "FZ_BM", "FZ_YG"})
        if (accounts.columnIndex(QLatin1String(name)) < 0)
            accounts.AddColumn({QLatin1String(name), QStringLiteral("varchar")});
    // Columns that the caller's query already selects are kept; only the missing ones are added.
    for (const char* name : {"NC_JF", "NC_DF", "LJ_JF", "LJ_DF", "NC", "YE"})
        if (accounts.columnIndex(QLatin1String(name)) < 0)
            accounts.AddColumn({QLatin1String(name), QStringLiteral("numeric"), 2});

    // Finds an account's row by its ID in upper case, so IDs that differ only in case meet. If the
    // chart lists an ID twice, the later row receives the figures.
    QHash<QString, int> byId;
    for (int i = 0; i < accounts.count(); ++i)
        byId.insert(accounts.value(i, "ID").toString().toUpper(), i);

    // The lines of the approved opening documents dated within the year.
    db::Query lines(accounts.connection(),
                    QStringLiteral("select M.* from QCKMD_ZB Z,QCKMD_MX M where Z.ID=M.ID and Z.RQ>=:from and Z.RQ<:to "
                                   "and Z.SH=:sh order by M.ID,M.KMID"));
    // The end is the first moment of the next year and is excluded. For 2024 this takes from
    // 2024-01-01 00:00 up to but not including 2025-01-01 00:00, so a document late on 31 December
    // still counts.
    lines.bind(QStringLiteral("from"), QDateTime(QDate(yearNo, 1, 1), QTime(0, 0)))
        .bind(QStringLiteral("to"), QDateTime(QDate(yearNo + 1, 1, 1), QTime(0, 0)))
        .bind(QStringLiteral("sh"), QStringLiteral("T"))
        .exec();
    // Inside this function the name hides the file's own text helper. It reads the current line of
    // the query, so it is usable only after next() has returned true.
    const auto text = [&](const char* name) { return lines.value(QLatin1String(name)).toString(); };
    const auto number = [&](const char* name) { return lines.value(QLatin1String(name)).toDouble(); };
    while (lines.next()) {
        if (text("FL") == QLatin1String("*"))
            continue;
        const QString id = text("KMID");
        int row = byId.value(id.toUpper(), -1);
        // An account missing from the chart is rebuilt from the copy of its data that the line
        // carries, so its figures are not lost.
        if (row < 0) {
            row = accounts.Append();
            accounts.setValue(row, "FX", text("FX"));
            accounts.setValue(row, "FL", text("FL"));
            accounts.setValue(row, "ID", id);
            accounts.setValue(row, "BM", text("KMBM"));
            accounts.setValue(row, "MC", text("KMMC"));
            // The line holds codes, not flags: a filled code means the account is kept by that
            // kind. The result is "T" or "F", the form in which the chart stores its flags.
            const auto flag = [&](const char* column) { return text(column).isEmpty() ? QStringLiteral("F") : QStringLiteral("T"); };
            accounts.setValue(row, "FZ_DW", flag("DWBM"));
            accounts.setValue(row, "FZ_BM", flag("BMBM"));
            accounts.setValue(row, "FZ_YG", flag("YGBM"));
            // Lets later lines of the same account add to this row; without it each of them would
            // append another row.
            byId.insert(id.toUpper(), row);
        }
        // The four columns add up over the lines: 100 and then 50 give 150. An empty cell counts
        // as 0.
        for (const char* name : {"NC_JF", "NC_DF", "LJ_JF", "LJ_DF"})
            accounts.setValue(row, QLatin1String(name), accounts.value(row, QLatin1String(name)).toDouble() + number(name));
        // The direction decides the sign. With NC_JF 300 and NC_DF 100 an account marked "借" opens
        // at 200, any other at -200.
        const bool debit = text("FX") == QStringLiteral("借");
        const double opening = debit ? number("NC_JF") - number("NC_DF") : number("NC_DF") - number("NC_JF");
        const double closing = debit ? number("YE_JF") - number("YE_DF") : number("YE_DF") - number("YE_JF");
        if (opening != 0)
            accounts.setValue(row, "NC", opening);
        if (closing != 0)
            accounts.setValue(row, "YE", closing);
    }
    // A working copy: nothing of it is ever written back to the chart.
    accounts.MergeChangeLog();
}

void LoadMemberLevelLookup(RowSet& rows, const QString& mode)
{
    rows.Open(QStringLiteral("select BM,MC from BM_HYJB order by BM"));
    finish(rows, mode);
}

// Meant for display, so it falls back to the code: an unknown code "0199", an empty name or a
// database error all return "0199". Only a null or invalid code gives an empty text.
QString GetNameByCode(db::Connection& c, const QString& table, const QVariant& code)
{
    if (code.isNull() || !code.isValid())
        return {};
    const QString text = code.toString();
    // Tested outside the try block, so a wrong table name is raised to the caller and not hidden
    // behind the code.
    if (!db::Name::IsPlain(table))
        throw std::invalid_argument("not a plain table name: " + table.toStdString());
    try {
        const db::Name t = db::Name::table(c, table);
        const QString name =
            db::scalar(c, "select MC from " + t.sql(c.dialect()) + " where BM=:bm", {{"bm", text}}).toString();
        return name.isEmpty() ? text : name;
    } catch (const db::DbError&) {
        return text;
    }
}

// Unlike GetNameByCode it catches no database error and does not fall back to the key. Table and
// column names go through db::Name, and only the key value is bound.
QString GetFieldValue(db::Connection& c, const QString& table, const QString& field, const QString& keyField,
                      const QVariant& keyValue)
{
    const db::Dialect& d = c.dialect();
    const db::Name t = db::Name::table(c, table);
    return db::scalar(c,
                      "select " + db::Name::column(c, t, field).sql(d) + " from " + t.sql(d) + " where " +
                          db::Name::column(c, t, keyField).sql(d) + "=:k",
                      {{"k", keyValue}})
        .toString();
}

QString GetAccountCodeByName(db::Connection& c, const QString& roleName)
{
    // The account whose name ends in the role's name.
    const db::TextCondition m = db::MatchText(c.dialect(), "KMMC", "p", roleName, db::TextMatch::EndsWith);
    // Several names may end in the same words; the order by ID makes the answer the same each
    // time.
    return db::scalar(c, "select KMBM from GG_KM where " + m.sql + " order by ID", {{m.param, m.value}}).toString();
}

bool AssignLineBatches(QWidget* owner, RowSet& batches, const QString& docKind, bool showTotals, const QDateTime& docDate,
                       int& row)
{
    ChooseLineBatch(owner, batches, docKind, showTotals, docDate, row);
    return false;
}

// The window gets the caller's own batches and row number by pointer, so its choice arrives in row
// and no result map is needed. Both must outlive the call, which holds because Run returns only
// after the picker is destroyed.
bool ChooseLineBatch(QWidget* owner, RowSet& batches, const QString& docKind, bool showTotals, const QDateTime& docDate,
                     int& row)
{
    Pickers::Request request;
    request.rows = &batches;
    request.row = &row;
    request.args = {{QStringLiteral("owner"), QVariant::fromValue<QObject*>(owner)}, {QStringLiteral("DocKind"), docKind},
                    {QStringLiteral("ShowTotals"), showTotals}, {QStringLiteral("DocDate"), docDate}};
    return Pickers::Run(QStringLiteral("TFormChoiceSCPH"), request);
}

// Returns nothing: the picker is given the grid itself to work on, and a cancel or a missing
// window goes unreported.
void SearchDrug(QWidget* owner, DataGrid& grid, int mode)
{
    Pickers::Request request;
    request.args = {{QStringLiteral("owner"), QVariant::fromValue<QObject*>(owner)}, {QStringLiteral("Mode"), mode},
                    {QStringLiteral("Grid"), QVariant::fromValue<QObject*>(&grid)}};
    Pickers::Run(QStringLiteral("TFormSearchYP"), request);
}

bool AssignSettlementAmounts(QWidget* owner, RowSet& header, RowSet& settlement, RowSet* insurance, RowSet& methods,
                             const QString& docKind, const QString& sourceId)
{
    Pickers::Request request;
    // The sets are known to the window by position, so the order is part of the agreement with it.
    // A null insurance keeps its place, and methods stays fourth.
    request.sets = {&header, &settlement, insurance, &methods};
    request.args = {{QStringLiteral("owner"), QVariant::fromValue<QObject*>(owner)}, {QStringLiteral("DocKind"), docKind},
                    {QStringLiteral("SourceID"), sourceId}};
    return Pickers::Run(QStringLiteral("TFormAssignJE1"), request);
}

bool TakeCheckoutPayment(QWidget* owner, RowSet& header, RowSet* lines, RowSet& settlement, RowSet* traceCodes,
                         RowSet* insurance, RowSet& methods, double remainingPoints)
{
    Pickers::Request request;
    // Not the same order as in AssignSettlementAmounts: lines comes second here, which moves
    // settlement to third place. Absent sets are passed as null and the list always has seven
    // places, the last one empty.
    request.sets = {&header, lines, &settlement, traceCodes, insurance, &methods, nullptr};
    request.args = {{QStringLiteral("owner"), QVariant::fromValue<QObject*>(owner)},
                    {QStringLiteral("RemainingPoints"), remainingPoints}};
    return Pickers::Run(QStringLiteral("TFormAssignJE2"), request);
}

// line is handed over by pointer, so the window can change it directly, while header goes as a
// copy and comes back unchanged. codes is likewise the caller's own set.
bool EnterTraceCodes(QWidget* owner, const QVariantMap& header, QVariantMap& line, RowSet& codes, const QString& docKind,
                     const QString& business, const QStringList& usedUids, const QString& split)
{
    Pickers::Request request;
    request.rows = &codes;
    request.record = &line;
    request.args = {{QStringLiteral("owner"), QVariant::fromValue<QObject*>(owner)}, {QStringLiteral("Header"), header},
                    {QStringLiteral("DocKind"), docKind}, {QStringLiteral("Business"), business},
                    {QStringLiteral("UsedUids"), usedUids}};
    // A split text selects the second window and is passed only to it; without one the first
    // window is used.
    if (!split.isEmpty()) {
        request.args.insert(QStringLiteral("Split"), split);
        return Pickers::Run(QStringLiteral("TFormInputJGBM2"), request);
    }
    return Pickers::Run(QStringLiteral("TFormInputJGBM1"), request);
}

void FillLookupBox(QComboBox* box, const RowSet& rows, const QString& codeField, const QString& nameField)
{
    box->clear();
    for (int r = 0; r < rows.count(); ++r) {
        const QString code = rows.value(r, codeField).toString().trimmed();
        const QString name = rows.value(r, nameField).toString();
        // A tree's indentation (IndentTreeLookup) stays in front, so the levels still show.
        qsizetype indent = 0;
        while (indent < name.size() && name.at(indent) == u' ')
            ++indent;
        // The blanks go before the code and the item's data is the trimmed code alone. Code "0102"
        // with the name "    East" shows as "    0102 East" and returns "0102".
        box->addItem(QString(indent, u' ') + code + QLatin1Char(' ') + name.trimmed(), code);
    }
    // Adding the first item to an empty box selects it, so the selection is cleared at the end and
    // the user has to choose.
    box->setCurrentIndex(-1);
}

void ImportSheetRows(QWidget* owner, DataGrid& grid, const QString& key)
{
    Pickers::Request request;
    request.args = {{QStringLiteral("owner"), QVariant::fromValue<QObject*>(owner)},
                    {QStringLiteral("Grid"), QVariant::fromValue<QObject*>(&grid)}, {QStringLiteral("Key"), key}};
    Pickers::Run(QStringLiteral("TFormImportData"), request);
}

// Without the pictures window the user hears which window is missing.
void ShowDrugPicture(QWidget* owner, const QString& drugCode, const QString& deptCode)
{
    // An empty code returns before Require is asked, so no message about a missing window appears
    // when there is no medicine to show.
    if (drugCode.isEmpty() || !Pickers::Require(QStringLiteral("TFormShowPicture"), QStringLiteral("药品图片(例)"), owner))
        return;
    Pickers::Request request;
    request.args = {{QStringLiteral("owner"), QVariant::fromValue<QObject*>(owner)}, {QStringLiteral("DrugCode"), drugCode},
                    {QStringLiteral("DeptCode"), deptCode}};
    Pickers::Run(QStringLiteral("TFormShowPicture"), request);
}

void FillDistinctValues(db::Connection& c, const db::Name& table, const db::Name& column, QComboBox* combo, bool withAll,
                        const db::Name& filterColumn, const QVariant& filterValue)
{
    combo->clear();
    if (withAll)
        combo->addItem(QStringLiteral("全部"));
    QString sql = QStringLiteral("SELECT DISTINCT ") + column.sql(c.dialect()) + QStringLiteral(" FROM ") + table.sql(c.dialect());
    // An empty filter column means the values of the whole table; filterValue is then ignored. The
    // same test guards the bind below, since the placeholder exists only with a filter.
    if (!filterColumn.isEmpty())
        sql += QStringLiteral(" WHERE ") + filterColumn.sql(c.dialect()) + QStringLiteral("=:filter");
    // Orders by the first selected column, so the quoted column name need not be repeated.
    db::Query q(c, sql + QStringLiteral(" ORDER BY 1"));
    if (!filterColumn.isEmpty())
        q.bind(QStringLiteral("filter"), filterValue);
    q.exec();
    // NULL and empty values are both left out, as both read as empty text. A table without values
    // leaves the box empty, or with just "全部" when withAll is set.
    while (q.next())
        if (!q.value(0).toString().isEmpty())
            combo->addItem(q.value(0).toString());
}
