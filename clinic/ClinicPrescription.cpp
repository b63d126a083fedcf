/*
 * Drives one clinic prescription from opening to approval by joining a document, a
 * department/section/doctor cascade and a set of line rules. The constructor builds the document
 * first with clinic hooks for defaults, header checks and state conflicts, then hands it by
 * reference to the cascade and the lines, so all three work on the same header and rows. Load
 * fills a new prescription through the cascade but only refreshes the lists for a stored one. Cell
 * edits write the row and then run the total rule. Approval and unapproval share one path that
 * saves if needed, claims the row in a transaction and finally reloads the document.
 */
#include "ClinicPrescription.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"

#include <QDateTime>

namespace clinic {

namespace {

const QString kHint = QStringLiteral("提示：");

// Null and blank both become an empty string, so state comparisons and emptiness tests treat a
// null column, "" and "  " alike.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

PendingMessage askFor(const char* label)
{
    return {QStringLiteral("请先填写[") + QString::fromUtf8(label) + QStringLiteral("]！"), kHint, mb::IconWarning};
}

const QString kChangedByAnother = QStringLiteral("单据已被其他用户修改或删除。");
const QString kDispensed = QStringLiteral("该处方已发药，不能取消审核！");

// Hooked in as the document's header check. The array order decides which gap is reported: with XB
// and DH both blank, the message names 性别 and focus becomes "XB". focus is left untouched when
// every field is filled.
PendingMessage clinicFields(GoodsDocument& d, QString& focus)
{
    static const char* const fields[][2] = {{"XM", "姓名"},   {"XB", "性别"},   {"DH", "电话"},   {"ZDJG", "诊断结果"},
                                            {"BMBM", "部门"}, {"KSBM", "科室"}, {"YSBM", "医生"}};
    for (const auto& f : fields) {
        const QString column = QString::fromLatin1(f[0]);
        if (text(d.headerValue(column)).isEmpty()) {
            focus = column;
            return askFor(f[1]);
        }
    }
    return {};
}

// The code tables behind the line cells.
struct CodeCell {
    // With a nameField the cell keeps the code and the other column the name; with a null
    // nameField the cell itself keeps the name, and the code is not stored in the line.
    const char* field;
    const char* table;
    const char* caption;
    const char* nameField;  // the line's column for the name (the frequency's PCMC), or null
};
const CodeCell kCells[] = {{"PCBM", "BM_PC", "频次", "PCMC"}, {"DW", "BM_JLDW", "计量单位", nullptr}, {"YF", "BM_YF", "用法", nullptr}};

// Null for a column without a code table, which both callers take as a refusal. The comparison
// ignores case, so "pcbm" finds the PCBM entry.
const CodeCell* cellOf(const QString& field)
{
    for (const CodeCell& c : kCells)
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

}  // namespace

int ClinicTimesPerDay(const QString& code)
{
    const QString c = code.trimmed();
    if (c == QLatin1String("11"))
        return 1;
    if (c == QLatin1String("12"))
        return 2;
    if (c == QLatin1String("13"))
        return 3;
    if (c == QLatin1String("14"))
        return 4;
    return 0;
}

// The hooks capture this, so they are valid only while the object stays where it is; copying is
// deleted in the class for that reason too.
ClinicPrescription::ClinicPrescription(TFormDM& dm, QWidget* owner) : dm_(dm), types_(dm.MainConnection)
{
    DocumentContext ctx = MakeDocumentContext(dm, owner);
    // The save holds SH and SFZT as loaded: another user's change meanwhile stops it.
    ctx.stateChanged = [this](QWidget* w, const QVariantMap& header, const QString&) {
        const QString id = header.value(QStringLiteral("ID")).toString();
        db::Query q(dm_.MainConnection, QStringLiteral("select SH, SFZT from CFD_ZB where ID=:id"));
        q.bind(QStringLiteral("id"), id).exec();
        // No row under this number means nothing is stored yet to conflict with, as for a new
        // prescription on its first save.
        if (!q.next())
            return false;
        // When the open document has this number, both SH and SFZT are compared with their
        // originally loaded values, not with edits made since. Otherwise only the SH in the passed
        // header is available to compare.
        const bool same = doc_ && doc_->isOpen() && doc_->currentId() == id
                              ? text(q.value(0)) == text(doc_->header().originalValue(0, QStringLiteral("SH"))) &&
                                    text(q.value(1)) == text(doc_->header().originalValue(0, QStringLiteral("SFZT")))
                              : text(q.value(0)) == text(header.value(QStringLiteral("SH")));
        if (same)
            return false;
        MsgBoxWithReason(w, QStringLiteral("保存失败！"), kChangedByAnother, kHint, mb::IconWarning);
        return true;
    };
    // The buttons show the new state; nothing is announced.
    ctx.showPostMessages = [] { return false; };
    DocKind kind = PrescriptionKind();
    kind.defaults = [this](GoodsDocument& d) { newDefaults(d); };
    kind.headerCheck = clinicFields;
    // The null test is needed because in SQL a null YY compared with <> is not true; without it a
    // prescription with null YY would count as dispensed. The claim in changeState repeats the
    // same condition.
    kind.unapprovalRules = {{QStringLiteral("(YY is null or YY<>:dispensed)"), kDispensed, {}, {{QStringLiteral("dispensed"), QStringLiteral("T")}}}};
    // Both arguments are moved from, so every hook must be set before this line. The cascade and
    // the lines below take *doc_, so the document has to exist first.
    doc_ = std::make_unique<GoodsDocument>(std::move(ctx), std::move(kind));
    cascade_ = std::make_unique<ClinicCascade>(dm, *doc_, CascadeOptions{false, true});
    cascade_->LoadDepartments();
    LineContext lc{dm, *doc_, owner, nullptr, QString()};
    lc.clinic = true;
    lc.frequencyField = QStringLiteral("PCBM");
    lc.timesPerDay = ClinicTimesPerDay;
    lines_ = std::make_unique<PrescriptionLines>(std::move(lc));
    types_.Open(QStringLiteral("select BM, MC from BM_YLLB where QY_FLAG=:qy order by BM"), {{QStringLiteral("qy"), QStringLiteral("T")}});
}

void ClinicPrescription::newDefaults(GoodsDocument& d)
{
    d.setHeaderValue(QStringLiteral("SFZT"), QStringLiteral("1"));
    d.setHeaderValue(QStringLiteral("med_type"), QStringLiteral("11"));
    d.setHeaderValue(QStringLiteral("YY"), QStringLiteral("F"));
    d.setHeaderValue(QStringLiteral("YJ"), QStringLiteral("F"));
    QDateTime now = dm_.GetServerNow();
    // Rebuilding the time from hour, minute and second drops the milliseconds: 10:15:30.456 is
    // written as 10:15:30.000.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    d.setHeaderValue(QStringLiteral("RQ"), now);
}

ClinicPrescription::LoadResult ClinicPrescription::Load(const QString& id)
{
    const LoadResult r = doc_->Load(id);
    if (r == LoadResult::Created) {
        // Goes through this class's own DepartmentChosen, so the lines' stock department is set
        // along with the header. The operator's section and doctor follow, replacing what the
        // department choice selected; with no own section that choice stands.
        DepartmentChosen(dm_.OperatorDept);
        const QString own = dm_.Settings.OperatorClinicDept.trimmed();
        if (!own.isEmpty()) {
            cascade_->SectionChosen(own);
            cascade_->DoctorChosen(dm_.OperatorCode);
        }
    } else if (r == LoadResult::Loaded) {
        // A stored prescription must not pass through DepartmentChosen, which could replace its
        // section and doctor. The lists are reloaded instead, and the stock department is read
        // straight from the header.
        cascade_->ReloadLists();
        lines_->context().stockDept = text(doc_->headerValue(QStringLiteral("BMBM")));
    }
    return r;
}

ClinicPrescription::LoadResult ClinicPrescription::New() { return Load(doc_->OfferNumber()); }

bool ClinicPrescription::TakeRegistration(const QString& registrationId)
{
    const QString id = registrationId.trimmed();
    // Only an open, still new document may take a registration; a stored prescription is refused
    // before any query.
    if (id.isEmpty() || !doc_->isOpen() || !doc_->isNew())
        return false;
    db::Query q(doc_->context().connection,
                QStringLiteral("select BM, XM, XB, NL, DH, DZ, BMBM, KSBM, YSBM from GHD_ZB where ID=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next())
        return false;
    static const char* const copied[] = {"BM", "XM", "XB", "NL", "DH", "DZ"};
    // The index ties each column to its place in the select, so both lists must keep the same
    // order. Positions 6 to 8 are left out because department, section and doctor go through the
    // cascade.
    for (int i = 0; i < 6; ++i)
        doc_->setHeaderValue(QString::fromLatin1(copied[i]), q.value(i));
    const QString dept = text(q.value(6)), section = text(q.value(7)), doctor = text(q.value(8));
    // Runs from the top down, since choosing a department or section can reset the levels beneath
    // it; in another order the registration's doctor could be lost.
    DepartmentChosen(dept);
    cascade_->SectionChosen(section);
    cascade_->DoctorChosen(doctor);
    // This link is what changeState later reads back from the stored row to find the registration
    // whose KF it sets.
    doc_->setHeaderValue(QStringLiteral("ID_GHD"), id);
    return true;
}

void ClinicPrescription::DepartmentChosen(const QString& code)
{
    cascade_->DepartmentChosen(code);
    // Read back from the header rather than taken from code, so the lines follow the value the
    // cascade actually left there.
    lines_->context().stockDept = text(doc_->headerValue(QStringLiteral("BMBM")));
}

void ClinicPrescription::LineFieldChanged(int row, const QString& field)
{
    static const QStringList recalculated{QStringLiteral("YL"), QStringLiteral("PCBM"), QStringLiteral("PCMC"),
                                          QStringLiteral("TS"), QStringLiteral("JL")};
    // The name is upper-cased first, so "yl" counts as YL. A change to DW or YF leaves the total
    // alone.
    if (recalculated.contains(field.toUpper()))
        lines_->CalculateZL(row);
}

bool ClinicPrescription::CodeTyped(int row, const QString& field, const QString& typed)
{
    const CodeCell* cell = cellOf(field);
    RowSet& lines = doc_->lines();
    if (!cell || row < 0 || row >= lines.count() || doc_->locked())
        return false;
    const QString t = typed.trimmed();
    if (t.isEmpty()) {
        // Only the frequency has a separate name column to clear; for DW and YF an emptied cell
        // needs nothing more.
        if (cell->nameField)
            lines.setValue(row, QString::fromLatin1(cell->nameField), QVariant());
        return false;
    }
    db::Connection& c = doc_->context().connection;
    const db::Name table = db::Name::table(c, QString::fromLatin1(cell->table));
    const db::TextCondition mc = db::MatchText(c.dialect(), db::Name("MC"), QStringLiteral("mc"), t);
    const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), t);
    RowSet found(c);
    // BM has to equal the typed text, while MC and JP use the dialect's text match. Each condition
    // brings its own parameter name and value, which are bound beside it.
    found.Open(QStringLiteral("select BM, MC from ") + table.sql(c.dialect()) + QStringLiteral(" where BM=:bm or ") + mc.sql +
                   QStringLiteral(" or ") + jp.sql + QStringLiteral(" order by BM"),
               {{QStringLiteral("bm"), t}, {mc.param, mc.value}, {jp.param, jp.value}});
    QString code, name;
    // Only a single row is taken without asking. None or several open the picker, even if one of
    // several has exactly the typed code. Cancelling there leaves the line unchanged.
    if (found.count() == 1) {
        code = text(found.value(0, QStringLiteral("BM")));
        name = text(found.value(0, QStringLiteral("MC")));
    } else if (!PickCode(code, name, QString::fromUtf8(cell->caption), QString::fromLatin1(cell->table), t)) {
        return false;
    }
    if (cell->nameField) {
        lines.setValue(row, QString::fromLatin1(cell->field), code);
        lines.setValue(row, QString::fromLatin1(cell->nameField), name);
    } else {
        lines.setValue(row, QString::fromLatin1(cell->field), name);
    }
    // The values were set directly on the rows, so the total rule is started here; it acts for
    // PCBM, whose new code changes the times per day.
    LineFieldChanged(row, QString::fromLatin1(cell->field));
    return true;
}

bool ClinicPrescription::CodePicked(int row, const QString& field)
{
    const CodeCell* cell = cellOf(field);
    RowSet& lines = doc_->lines();
    if (!cell || row < 0 || row >= lines.count() || doc_->locked())
        return false;
    QString code, name;
    // The empty last argument opens the whole table, where CodeTyped passes the typed text as a
    // filter.
    if (!PickCode(code, name, QString::fromUtf8(cell->caption), QString::fromLatin1(cell->table), QString()))
        return false;
    if (cell->nameField) {
        lines.setValue(row, QString::fromLatin1(cell->field), code);
        lines.setValue(row, QString::fromLatin1(cell->nameField), name);
    } else {
        lines.setValue(row, QString::fromLatin1(cell->field), name);
    }
    LineFieldChanged(row, QString::fromLatin1(cell->field));
    return true;
}

DocResult ClinicPrescription::Save(bool silent, QWidget* owner)
{
    return doc_->Save(silent ? GoodsDocument::SaveMode::Print : GoodsDocument::SaveMode::Button, owner);
}

DocResult ClinicPrescription::changeState(bool approve, QWidget* owner)
{
    DocResult r;
    // Already in the wanted state: nothing is saved, written or announced.
    if (!doc_->isOpen() || doc_->approved() == approve)
        return r;
    // An approval saves first (silently, with its checks); an unapproval writes nothing else.
    if (approve) {
        // A failed save returns its own result before the transaction starts, so SH and KF stay as
        // they were.
        const DocResult saved = doc_->Save(GoodsDocument::SaveMode::Approve, owner);
        if (!saved.ok)
            return saved;
    }
    const QString id = doc_->currentId();
    const QString operation = approve ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
    db::Connection& c = doc_->context().connection;
    bool lost = false;
    QString error;
    try {
        db::Transaction t(c);
        // The claim comes first: of two workstations only one changes the row; a dispensed
        // prescription is never taken back, since its sale stands on it.
        db::Query claim(c, QStringLiteral("update CFD_ZB set SH=:to, SFZT=:sfzt where ID=:id and SH=:from") +
                               (approve ? QString() : QStringLiteral(" and (YY is null or YY<>:yy)")));
        // Approving turns SH from "F" to "T". If two workstations approve together, the second
        // finds "T", matches no row and gets 0 from rowsAffected, which makes it lost.
        claim.bind(QStringLiteral("to"), approve ? QStringLiteral("T") : QStringLiteral("F"))
            .bind(QStringLiteral("sfzt"), approve ? QStringLiteral("4") : QStringLiteral("1"))
            .bind(QStringLiteral("id"), id)
            .bind(QStringLiteral("from"), approve ? QStringLiteral("F") : QStringLiteral("T"));
        // The :yy placeholder is in the statement only for an unapproval, so it is bound only
        // then.
        if (!approve)
            claim.bind(QStringLiteral("yy"), QStringLiteral("T"));
        claim.exec();
        lost = claim.rowsAffected() != 1;
        if (!lost) {
            // The registration the stored prescription was written for, however it was opened.
            const QString registration =
                text(db::scalar(c, QStringLiteral("select ID_GHD from CFD_ZB where ID=:id"), {{QStringLiteral("id"), id}}));
            if (!registration.isEmpty()) {
                db::Query flag(c, QStringLiteral("update GHD_ZB set KF=:kf where ID=:id"));
                flag.bind(QStringLiteral("kf"), approve ? QStringLiteral("T") : QStringLiteral("F"))
                    .bind(QStringLiteral("id"), registration)
                    .exec();
            }
            // Reached only with the claim won, so SH and KF change together or not at all; a lost
            // claim leaves the block without a commit.
            t.commit();
        }
    } catch (const db::DbError& e) {
        // The text is kept and shown after the block, so no transaction stays open while a message
        // box waits for the user.
        error = QString::fromUtf8(e.what());
    }
    if (lost) {
        // A missed claim does not say why, so YY is read again: "T" gives the dispensed message,
        // anything else the one about another user's change.
        const bool dispensed =
            !approve && text(db::scalar(c, QStringLiteral("select YY from CFD_ZB where ID=:id"), {{QStringLiteral("id"), id}})) ==
                            QLatin1String("T");
        if (dispensed)
            MsgBox(owner, kDispensed, kHint, mb::IconWarning);
        else
            MsgBoxWithReason(owner, operation + QStringLiteral("失败！"), kChangedByAnother, kHint, mb::IconWarning);
        r.stateChanged = true;
    } else if (!error.isEmpty()) {
        MsgBoxWithReason(owner, operation + QStringLiteral("失败！"), error, kHint, mb::IconWarning);
        r.failed = true;
    } else {
        r.ok = true;
    }
    // The stored state, whatever happened.
    Load(id);
    return r;
}

DocResult ClinicPrescription::Approve(QWidget* owner) { return changeState(true, owner); }

DocResult ClinicPrescription::Unapprove(QWidget* owner) { return changeState(false, owner); }

}  // namespace clinic
