/*
 * Runs one prescription on top of a GoodsDocument: it declares the document kind, supplies the
 * rules the document calls back for, and adds saving by purpose, re-visits and a default
 * prescription. The constructor copies the registered kind and hangs its own callbacks on the
 * copy, so New, Load and Save go to the document and come back here for defaults, header checks
 * and the review state. The purpose of a save reaches the header check through the member saving_,
 * which is set only while Save runs. A re-visit changes the open document and leaves writing it to
 * a later Save.
 */
#include "Prescription.h"

#include "PrescriptionHeader.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"

#include <QVariantMap>

namespace clinic {

namespace {

const QString kHint = QStringLiteral("提示：");

// Null, empty and blank-only values all come out as an empty string, so the required-field checks
// and the state comparison treat them alike.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The re-reader of the save and its hold: the stored SH and SFZT against those the prescription
// was loaded with. True after the message.
bool stateChangedSince(TFormDM& dm, QWidget* owner, const QString& id, const QString& sh, const QString& sfzt)
{
    // Read from the database at the moment of the check, because the header in memory cannot show
    // what another workstation has written since loading. A number without a row counts as
    // unchanged, which is what a prescription not yet stored gives.
    db::Query q(dm.MainConnection, QStringLiteral("select SH, SFZT from CFD_ZB where ID=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next())
        return false;
    // Both sides are trimmed through text(), so a padded column or a null against an empty string
    // does not count as a change.
    if (text(q.value(0)) == sh && text(q.value(1)) == sfzt)
        return false;
    MsgBox(owner ? owner : dm.MainForm.data(),
           QStringLiteral("当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！"), kHint,
           mb::IconWarning);
    return true;
}

// The labels are plain char literals holding UTF-8 Chinese, hence fromUtf8; fromLatin1 is kept for
// the column names, which are ASCII.
PendingMessage askFor(const char* label)
{
    return {QStringLiteral("请先填写[") + QString::fromUtf8(label) + QStringLiteral("]！"), kHint, mb::IconWarning};
}

// The veterinary header fields, the same for every save kind.
PendingMessage veterinaryFields(GoodsDocument& d, QString& focus)
{
    // Each pair is the column and the label shown to the user. The order is the order of asking:
    // the first empty field ends the search, and its column goes back in focus so that the caller
    // can place the cursor.
    static const char* const fields[][2] = {{"XM", "姓名"},     {"CB", "畜别"},     {"CFLY", "处方来源"},
                                            {"CFLX", "处方类型"}, {"CFYS", "处方医师"}, {"TPRY", "调配人员"}};
    for (const auto& f : fields) {
        const QString column = QString::fromLatin1(f[0]);
        if (text(d.headerValue(column)).isEmpty()) {
            focus = column;
            return askFor(f[1]);
        }
    }
    return {};
}

// The header fields a save kind needs, in the order they are asked for.
PendingMessage requiredFields(GoodsDocument& d, PrescriptionSave kind, QString& focus)
{
    // One row per field with the save kinds that demand it; always covers the button and printing
    // as well. With DH and CFLY both empty, a Platform save stops at DH, a Review save also stops
    // at DH and asks for CFLY only once DH is filled, and a Print save passes both.
    struct Field {
        const char* column;
        const char* label;
        bool review;    // kind 1
        bool platform;  // kind 3
        bool always;
    };
    static const Field fields[] = {
        {"XM", "姓名", true, true, true},         {"XB", "性别", true, true, true},
        {"DH", "联系电话", true, true, false},    {"CFLY", "处方来源", true, false, false},
        {"CFLX", "处方类型", true, false, false}, {"CFYS", "处方医师", true, false, false},
        {"TPRY", "调配人员", true, false, false}, {"ZDJG", "诊断结果", true, false, false},
    };
    for (const Field& f : fields) {
        const bool asked = f.always || (kind == PrescriptionSave::Review && f.review) ||
                           (kind == PrescriptionSave::Platform && f.platform);
        const QString column = QString::fromLatin1(f.column);
        if (asked && text(d.headerValue(column)).isEmpty()) {
            focus = column;
            return askFor(f.label);
        }
    }
    return {};
}

// An empty or zero quantity has not been filled in; any other stands as typed.
PendingMessage quantityCheck(GoodsDocument& d, int row, const char* label)
{
    // Text that is not a number converts to 0 and is therefore reported as not filled in, while a
    // negative quantity such as -2 passes.
    const QVariant zl = d.lines().value(row, QStringLiteral("ZL"));
    if (!zl.isNull() && zl.toDouble() != 0)
        return {};
    return {QStringLiteral("当前行的[") + QString::fromUtf8(label) + QStringLiteral("]还没有填写呢！"), kHint,
            mb::IconWarning};
}

// Builds the declaration shared by both editions; what differs for the veterinary one is replaced
// later on the copy made in the Prescription constructor. The callbacks here capture nothing, so
// the declaration can outlive every single prescription.
DocumentKindDecl prescription()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("CFD");
    k.caption = QStringLiteral("处方单");
    k.headerTable = db::Name("CFD_ZB");
    k.linesTable = db::Name("CFD_MX");
    k.quantityLabel = QStringLiteral("总量");
    k.quantityName = QStringLiteral("ZL");
    k.buyerLabel.clear();
    k.partnerLabel.clear();
    k.departmentLabel.clear();
    // The total is judged by the line check; a prescription may be stored without lines.
    k.positiveQuantity = false;
    k.linesRequired = false;
    k.recheckState = true;
    // Evaluated on the header value in memory, so the lock follows SFZT as soon as it is set
    // there, before anything is stored.
    k.locked = [](const GoodsDocument& d) { return LockedState(text(d.headerValue(QStringLiteral("SFZT")))); };
    k.heldColumns = {db::Name("SFZT")};
    k.lineCheck = [](GoodsDocument& d, int row) { return quantityCheck(d, row, "总量"); };
    // A prescription has no sums.
    k.totals = [](GoodsDocument&, int, QWidget*) {};
    k.windowClass = QStringLiteral("TFormXS_CF_Add");
    k.costColumns.clear();
    k.columns = {
        {"NB", "序号", true, false},        {"YPBM", "药品编码", true, true}, {"YPMC", "药品名称", true, false},
        {"YPGG", "规格", true, false},      {"JXMC", "剂型", true, false},    {"CDMC", "产地", true, false},
        {"SCCJ", "生产厂家", true, false},  {"JLDW", "单位", true, false},    {"YL", "一次用量", true, true},
        {"DW", "用量单位", true, true},     {"YF", "用法", true, true},       {"PL", "频次", true, true},
        {"TS", "天数", true, true},         {"JL", "计量", true, true},       {"ZL", "总量", true, true},
        {"trace_codes", "追溯码", true, false},
    };
    return k;
}

}  // namespace

const DocumentKindDecl& PrescriptionKind()
{
    // The function-local static registers the kind once, on first use; later calls return the same
    // registered declaration.
    static const DocumentKindDecl& k = DocumentKinds::Register(prescription());
    return k;
}

const QList<DocColumn>& PrescriptionLineColumns(PrescriptionEdition edition)
{
    // One free-text usage column (YFYL) stands in place of dose, unit, route, frequency and days,
    // and ZL carries the caption 数量 instead of 总量, matching the label in the veterinary line
    // check.
    static const QList<DocColumn> veterinary = {
        {"NB", "序号", true, false},       {"YPBM", "药品编码", true, true}, {"YPMC", "药品名称", true, false},
        {"YPGG", "规格", true, false},     {"JXMC", "剂型", true, false},    {"CDMC", "产地", true, false},
        {"SCCJ", "生产厂家", true, false}, {"JLDW", "单位", true, false},    {"ZL", "数量", true, true},
        {"YFYL", "用法用量", true, true},
    };
    // Both branches refer to static data, so the returned reference stays valid after the call.
    return edition == PrescriptionEdition::Veterinary ? veterinary : PrescriptionKind().columns;
}

bool LockedState(const QString& sfzt)
{
    // Exact comparison after trimming: "1", an empty state and any other value leave the
    // prescription editable.
    const QString s = sfzt.trimmed();
    return s == QLatin1String("2") || s == QLatin1String("3") || s == QLatin1String("4");
}

// The callbacks set below capture this, and the document that holds them is owned by this object.
// That is why the class cannot be copied: a copied callback would still point at the first object.
Prescription::Prescription(TFormDM& dm, QWidget* owner, QString memberCode, PrescriptionEdition edition)
    : dm_(dm), memberCode_(std::move(memberCode)), edition_(edition)
{
    DocumentContext ctx = MakeDocumentContext(dm, owner);
    // Compared with the state as loaded: the review sets SFZT and SH in this very header.
    ctx.stateChanged = [this](QWidget* w, const QVariantMap& header, const QString&) {
        // The loaded values are available only if the document asked about is the one open here;
        // otherwise the header handed in is the only state to compare with. The test for doc_
        // covers a call before the document has been created.
        const QString id = header.value(QStringLiteral("ID")).toString();
        if (!doc_ || !doc_->isOpen() || doc_->currentId() != id)
            return stateChangedSince(dm_, w, id, text(header.value(QStringLiteral("SH"))),
                                     text(header.value(QStringLiteral("SFZT"))));
        // originalValue gives the value before pending edits. Comparing the current value instead
        // would report a change whenever the review itself had just moved SFZT, say from "1" to
        // "2", with the row still at "1".
        RowSet& h = doc_->header();
        return stateChangedSince(dm_, w, id, text(h.originalValue(0, QStringLiteral("SH"))),
                                 text(h.originalValue(0, QStringLiteral("SFZT"))));
    };
    // A copy by value, so the callbacks bound to this object never enter the registered
    // declaration that other prescriptions start from.
    DocKind kind = PrescriptionKind();
    kind.defaults = [this](GoodsDocument& d) { newDefaults(d); };
    // saving_ is read when the check runs, not when the callback is made, so it sees the kind that
    // Save has just set.
    kind.headerCheck = [this](GoodsDocument& d, QString& focus) {
        return veterinary() ? veterinaryFields(d, focus) : requiredFields(d, saving_, focus);
    };
    if (veterinary()) {
        kind.quantityLabel = QStringLiteral("数量");
        kind.lineCheck = [](GoodsDocument& d, int row) { return quantityCheck(d, row, "数量"); };
    }
    doc_ = std::make_unique<GoodsDocument>(std::move(ctx), std::move(kind));
}

// Fills a new header in three steps: fixed values, the member's data, then source, type, doctor
// and dispenser from the default prescription. The last step may end early without affecting the
// first two.
void Prescription::newDefaults(GoodsDocument& d)
{
    d.setHeaderValue(QStringLiteral("BMBM"), dm_.OperatorDept);
    d.setHeaderValue(QStringLiteral("SFZT"), QStringLiteral("1"));
    d.setHeaderValue(QStringLiteral("YJ"), QStringLiteral("F"));
    d.setHeaderValue(QStringLiteral("YY"), QStringLiteral("F"));
    QDateTime now = dm_.GetServerNow();
    // Rebuilt from hour, minute and second to drop the milliseconds, so RQ holds whole seconds.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    d.setHeaderValue(QStringLiteral("RQ"), now);
    if (veterinary())
        FillOwnerFromMember(d, memberCode_);
    else
        FillPatientFromMember(d, memberCode_);
    // Only the number is kept in the ini file; the four values are read from its row each time, so
    // later changes to that prescription show up in new ones.
    const QString defaultId =
        dm_.IniDefault->ReadString(QString::fromLatin1(kDefaultSection), QString::fromLatin1(kDefaultKey), QString()).trimmed();
    if (defaultId.isEmpty())
        return;
    db::Query q(d.context().connection, QStringLiteral("select CFLY, CFLX, CFYS, TPRY from CFD_ZB where ID=:id"));
    q.bind(QStringLiteral("id"), defaultId).exec();
    // The default prescription may no longer exist; the four fields then stay as they are.
    if (!q.next())
        return;
    d.setHeaderValue(QStringLiteral("CFLY"), q.value(0));
    d.setHeaderValue(QStringLiteral("CFLX"), q.value(1));
    d.setHeaderValue(QStringLiteral("CFYS"), q.value(2));
    d.setHeaderValue(QStringLiteral("TPRY"), q.value(3));
}

void Prescription::FillFromMember(const QString& memberCode)
{
    if (veterinary())
        FillOwnerFromMember(*doc_, memberCode);
    else
        FillPatientFromMember(*doc_, memberCode);
}

Prescription::LoadResult Prescription::Load(const QString& id) { return doc_->Load(id); }

Prescription::LoadResult Prescription::New() { return doc_->New(); }

// The document knows only three modes, and both Print and Platform map to Mode::Print. What
// separates them is saving_, through which requiredFields also asks for the telephone number on a
// Platform save.
DocResult Prescription::Save(PrescriptionSave kind, QWidget* owner)
{
    using Mode = GoodsDocument::SaveMode;
    saving_ = kind;
    const Mode mode = kind == PrescriptionSave::Button ? Mode::Button
                      : kind == PrescriptionSave::Review ? Mode::Approve
                                                         : Mode::Print;
    const DocResult r = doc_->Save(mode, owner);
    // Back to the resting value, so a header check outside this method asks only for the fields of
    // a plain save.
    saving_ = PrescriptionSave::Button;
    return r;
}

// Replaces all lines of the open document with those of the stored source. The lines already shown
// are discarded first, including the blank one a new prescription starts with.
void Prescription::copyLines(const QString& sourceId)
{
    RowSet& lines = doc_->lines();
    lines.RemoveFrom(0);
    // The select list and the copying loop both use this array, so value i belongs to column i; a
    // column added here is both read and written.
    static const char* const columns[] = {"YPBM", "YPMC", "YPGG", "JXMC", "SCCJ", "CDMC", "JLDW",
                                          "YL",   "DW",   "YF",   "PL",   "TS",   "JL",   "ZL"};
    QString list;
    for (const char* c : columns)
        list += (list.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromLatin1(c);
    // NB and XH only set the order and are not copied, so the new lines do not take over the
    // source's numbering.
    db::Query q(doc_->context().connection, QStringLiteral("select ") + list + QStringLiteral(" from CFD_MX where ID=:id order by NB, XH"));
    q.bind(QStringLiteral("id"), sourceId).exec();
    // Copied as they are: the total-quantity rule does not run over them.
    const bool calc = doc_->calcEnabled;
    doc_->calcEnabled = false;
    while (q.next()) {
        // A negative row means that no line was added; copying stops there, and the recalculation
        // switch is still restored below.
        const int r = doc_->AppendLine();
        if (r < 0)
            break;
        for (int i = 0; i < int(std::size(columns)); ++i)
            lines.setValue(r, QString::fromLatin1(columns[i]), q.value(i));
    }
    // Restores the value found on entry rather than true, so a caller that had switched the
    // calculation off keeps it off.
    doc_->calcEnabled = calc;
}

// A new prescription is filled in place from the member's history; a stored one serves as the
// source itself and is replaced by a new number. Every early return leaves ok false, and copyLines
// runs only after the source is known.
DocResult Prescription::Revisit(QWidget* owner)
{
    DocResult r;
    if (!doc_->isOpen())
        return r;
    db::Connection& c = doc_->context().connection;
    QString source;
    if (doc_->isNew()) {
        const QString member = text(doc_->headerValue(QStringLiteral("BM")));
        if (WarnIfNotChosen(owner, member, QStringLiteral("会员"))) {
            r.focusField = QStringLiteral("XM");
            return r;
        }
        // Newest first, with the higher ID deciding between equal times. The own number is
        // excluded, and the row limit comes from the dialect because its wording differs between
        // databases.
        db::Query q(c, QStringLiteral("select ID, JBBM, ZDJG, BZ from CFD_ZB where BM=:bm and ID<>:id and SH=:sh "
                                      "order by RQ desc, ID desc") +
                           c.dialect().limit(1));
        q.bind(QStringLiteral("bm"), member).bind(QStringLiteral("id"), doc_->currentId()).bind(QStringLiteral("sh"), QStringLiteral("T")).exec();
        if (!q.next()) {
            MsgBox(owner, QStringLiteral("未找到该会员历史处方记录！"), kHint, mb::Ok);
            return r;
        }
        source = q.value(0).toString();
        doc_->setHeaderValue(QStringLiteral("JBBM"), q.value(1));
        doc_->setHeaderValue(QStringLiteral("ZDJG"), q.value(2));
        doc_->setHeaderValue(QStringLiteral("BZ"), q.value(3));
    } else {
        // Kept before New is called, since currentId then names the new prescription.
        source = doc_->currentId();
        static const char* const fields[] = {"BM",   "XM",   "XB",   "SR",   "NL",   "DZ",   "DH",  "SFZH",
                                             "CFLY", "CFLX", "CFYS", "TPRY", "JBBM", "ZDJG", "BZ"};
        QString list;
        for (const char* f : fields)
            list += (list.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromLatin1(f);
        // The values are held here because New replaces the shown header. The query has its own
        // block, so it is finished before New starts its work on the database.
        QVariantList values;
        {
            db::Query q(c, QStringLiteral("select ") + list + QStringLiteral(" from CFD_ZB where ID=:id"));
            q.bind(QStringLiteral("id"), source).exec();
            if (!q.next())
                return r;
            for (int i = 0; i < int(std::size(fields)); ++i)
                values << q.value(i);
        }
        // Anything but Created ends the re-visit before a field or line is copied.
        if (doc_->New() != LoadResult::Created)
            return r;
        // Written after New, so the copied patient and staff take precedence over the defaults
        // that newDefaults has just set.
        for (int i = 0; i < int(std::size(fields)); ++i)
            doc_->setHeaderValue(QString::fromLatin1(fields[i]), values[i]);
    }
    copyLines(source);
    r.ok = true;
    // A source without lines still succeeds; -1 then says that there is no row to focus.
    r.focusRow = doc_->lines().count() > 0 ? 0 : -1;
    return r;
}

void Prescription::MakeDefault()
{
    if (doc_->isOpen())
        dm_.IniDefault->WriteString(QString::fromLatin1(kDefaultSection), QString::fromLatin1(kDefaultKey), doc_->currentId());
}

void Prescription::ClearDefault()
{
    // The key is kept with an empty value; newDefaults finds it empty and returns before its
    // query.
    dm_.IniDefault->WriteString(QString::fromLatin1(kDefaultSection), QString::fromLatin1(kDefaultKey), QString());
}

}  // namespace clinic
