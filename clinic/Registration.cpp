/*
 * Runs a clinic registration on top of GoodsDocument: a header in GHD_ZB with payment rows in
 * GHD_JS and no goods lines. The kind declared here carries the table names, checks and switches,
 * and the constructor adds the defaults and the handling of lost claims. Load or New opens a
 * registration, MethodChosen and FeeChanged keep header and payment row in step, and Save, Approve
 * and Unapprove hand over to the document. The document's callbacks hold this object's address, so
 * it must stay in place while they can run.
 */
#include "Registration.h"

#include "SettlementLines.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"

#include <QDateTime>

namespace clinic {

namespace {

const QString kHint = QStringLiteral("提示：");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

PendingMessage askFor(const QString& label)
{
    return {QStringLiteral("请先填写[") + label + QStringLiteral("]！"), kHint, mb::IconWarning};
}

// Reports the first gap only, in the order of the table, and names the field to put the cursor in.
// An empty result means the header may be saved.
PendingMessage registrationCheck(GoodsDocument& d, QString& focus)
{
    struct Field {
        const char* column;
        const char* label;
        const char* focus;
    };
    // The column tested and the field focused can differ: an empty BM sends the cursor to XM.
    static const Field fields[] = {{"BM", "姓名", "XM"},     {"XB", "性别", "XB"},     {"DH", "电话", "DH"},
                                   {"BMBM", "部门", "BMBM"}, {"KSBM", "科室", "KSBM"}, {"JBRBM", "经办人", "JBRBM"}};
    for (const Field& f : fields) {
        if (text(d.headerValue(QString::fromLatin1(f.column))).isEmpty()) {
            focus = QString::fromLatin1(f.focus);
            return askFor(QString::fromUtf8(f.label));
        }
    }
    // A payment method is required only for a fee above zero. A null JE reads as 0, so a free
    // registration passes without one.
    if (d.headerValue(QStringLiteral("JE")).toDouble() > 0 && text(d.headerValue(QStringLiteral("JSFSBM"))).isEmpty()) {
        focus = QStringLiteral("JSFSBM");
        return askFor(QStringLiteral("结算方式"));
    }
    return {};
}

DocumentKindDecl registration()
{
    DocumentKindDecl k;
    k.K = QStringLiteral("GHD");
    k.caption = QStringLiteral("挂号单");
    k.headerTable = db::Name("GHD_ZB");
    k.sides = {DocSideTable{db::Name("GHD_JS"), db::Name("XH")}};
    k.buyerLabel.clear();
    k.partnerLabel.clear();
    k.departmentLabel.clear();
    // A registration has only its header and payment rows, so the document must accept zero lines;
    // the cleared labels and column names likewise switch off parts that belong to goods.
    k.linesRequired = false;
    k.positiveQuantity = false;
    k.printTotal = QStringLiteral("JE");
    k.subtotalColumn.clear();
    k.costColumns.clear();
    k.unapprovalRules = {NotBookedRule()};
    k.headerCheck = registrationCheck;
    // A registration has no sums beyond its fee.
    k.totals = [](GoodsDocument&, int, QWidget*) {};
    k.billEntry = QStringLiteral("GHD_ZB,挂号单");
    k.windowClass = QStringLiteral("TFormMZ_GH");
    return k;
}

}  // namespace

const DocumentKindDecl& RegistrationKind()
{
    // The static makes registration happen once, on the first call; later calls return the same
    // declaration.
    static const DocumentKindDecl& k = DocumentKinds::Register(registration());
    return k;
}

Registration::Registration(TFormDM& dm, QWidget* owner) : dm_(dm), methods_(dm.MainConnection)
{
    DocumentContext ctx = MakeDocumentContext(dm, owner);
    // A lost claim: the stored state against the one loaded.
    ctx.stateChanged = [this](QWidget* w, const QVariantMap& header, const QString&) {
        // Returning false means the stored SH still equals the loaded one, so this is not a change
        // by someone else. If "F" was loaded and "T" is stored, or no SH is found because the row
        // is gone, the user is told and the result is true.
        const QString id = header.value(QStringLiteral("ID")).toString();
        const QVariant sh = db::scalar(dm_.MainConnection, QStringLiteral("select SH from GHD_ZB where ID=:id"),
                                       {{QStringLiteral("id"), id}});
        if (!sh.isNull() && text(sh) == text(header.value(QStringLiteral("SH"))))
            return false;
        MsgBoxWithReason(w, QStringLiteral("操作失败！"), QStringLiteral("单据已被其他用户修改或删除。"), kHint, mb::IconWarning);
        return true;
    };
    // Approving a registration tells nothing: the buttons show it.
    ctx.showPostMessages = [] { return false; };
    // A copy, so the defaults that capture this object stay out of the shared declaration.
    DocKind kind = RegistrationKind();
    kind.defaults = [this](GoodsDocument& d) {
        d.setHeaderValue(QStringLiteral("SH"), QStringLiteral("F"));
        d.setHeaderValue(QStringLiteral("KF"), QStringLiteral("F"));
        d.setHeaderValue(QStringLiteral("ZY"), QString());
        d.setHeaderValue(QStringLiteral("BZ"), QString());
        QDateTime now = dm_.GetServerNow();
        // Cuts the milliseconds: 10:15:30.437 becomes 10:15:30.
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        d.setHeaderValue(QStringLiteral("RQ"), now);
    };
    // The cascade is given the document by reference, so the document has to be built first.
    doc_ = std::make_unique<GoodsDocument>(std::move(ctx), std::move(kind));
    cascade_ = std::make_unique<ClinicCascade>(dm, *doc_, CascadeOptions{true, false});
    cascade_->LoadDepartments();
    methods_.Open(QStringLiteral("select * from BM_JSFS where QY_FLAG=:qy and (LX=0 or LX=1) order by BM"),
                  {{QStringLiteral("qy"), QStringLiteral("T")}});
}

Registration::LoadResult Registration::Load(const QString& id)
{
    const LoadResult r = doc_->Load(id);
    // Only a new registration takes the operator's department, code and the default payment
    // method. A stored one keeps its values and just has its lists read again.
    if (r == LoadResult::Created) {
        cascade_->DepartmentChosen(dm_.OperatorDept);
        doc_->setHeaderValue(QStringLiteral("JBRBM"), dm_.OperatorCode);
        cascade_->HandlerChosen(dm_.OperatorCode);
        MethodChosen(dm_.Settings.JSFS);
    } else if (r == LoadResult::Loaded) {
        cascade_->ReloadLists();
    }
    return r;
}

// Relies on Load answering Created for a number that is not stored yet, which also fills in the
// operator's values.
Registration::LoadResult Registration::New() { return Load(doc_->OfferNumber()); }

// Does nothing on an approved or closed registration, or for a blank or unlisted code, so a
// default method missing from the list leaves the header as it was. The payment row is filled with
// the current JE.
void Registration::MethodChosen(const QString& code)
{
    const QString c = code.trimmed();
    if (!doc_->isOpen() || doc_->approved() || c.isEmpty())
        return;
    const int m = FindCode(methods_, c);
    if (m < 0)
        return;
    doc_->setHeaderValue(QStringLiteral("JSFSBM"), c);
    doc_->setHeaderValue(QStringLiteral("JSFSMC"), methods_.value(m, QStringLiteral("MC")));
    documents::FillSettlementLines(settlement(), methods_, m, doc_->currentId(), QString(),
                                   doc_->headerValue(QStringLiteral("JE")));
}

void Registration::FeeChanged(const QVariant& fee)
{
    if (!doc_->isOpen())
        return;
    // A null or blank fee counts as 0, which also lifts the need for a payment method in
    // registrationCheck.
    const QVariant je = fee.isNull() || fee.toString().trimmed().isEmpty() ? QVariant(0.0)
                                                                            : QVariant(RoundChecked(nullptr, 2, QString(), fee.toDouble()));
    doc_->setHeaderValue(QStringLiteral("JE"), je);
    // The payment row repeats the fee and must follow it. Without a row yet, MethodChosen takes
    // the amount from JE later.
    if (settlement().count() > 0)
        settlement().setValue(0, QStringLiteral("JSJE"), je);
}

DocResult Registration::Save(bool silent, QWidget* owner)
{
    return doc_->Save(silent ? GoodsDocument::SaveMode::Print : GoodsDocument::SaveMode::Button, owner);
}

DocResult Registration::Approve(QWidget* owner) { return doc_->Approve(owner); }

DocResult Registration::Unapprove(QWidget* owner)
{
    if (!doc_->isOpen() || !doc_->approved())
        return {};
    // Taken back without a save: the edits of the approved header (its name, its note) are set
    // aside while the state changes, and come back pending for the user's own save.
    RowSet& h = doc_->header();
    // Collected before CancelUpdates, which puts the loaded values back. If BZ was changed from
    // "a" to "b", "b" is kept here, the state changes on a header holding "a", and "b" is then set
    // again as an unsaved edit.
    QList<QPair<QString, QVariant>> edits;
    if (h.count() > 0 && h.state(0) == RowSet::State::Modified)
        for (const RowSet::Column& c : h.columns())
            if (h.value(0, c.name) != h.originalValue(0, c.name))
                edits.append({c.name, h.value(0, c.name)});
    h.CancelUpdates();
    for (int i = 0; i < doc_->sideCount(); ++i)
        doc_->side(i).CancelUpdates();
    const DocResult r = doc_->Unapprove(owner);
    // Runs whatever the result was, so a refused withdrawal does not cost the user the header
    // edits.
    for (const auto& [column, value] : edits)
        doc_->setHeaderValue(column, value);
    return r;
}

}  // namespace clinic
