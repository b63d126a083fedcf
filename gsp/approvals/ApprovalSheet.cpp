/*
 * Holds one medicine or partner together with its approval record, and carries the rules for
 * signing, checking and storing them. Load reads the master row by code, then any side rows, then
 * the approval row, adding one in memory if none is stored. Setters, Sign and Withdraw change only
 * the rows held; Save writes them in one transaction and, when asked, sets or clears the final
 * approval in SHR. What differs between the kinds of approval (tables, slots, required fields,
 * callbacks) comes from the descriptions built at the end, so the class itself names no particular
 * register.
 */
#include "ApprovalSheet.h"

#include "db/Db.h"
#include "lists/Pickers.h"  // GetNameByCode
#include "session/DMForm.h"
#include "ui/BLL_2.h"

namespace gsp {

namespace {
// Save returns this for a record that is closed or was changed elsewhere; an empty string from
// Save means success.
const QString kLost = QStringLiteral("单据已被其他用户修改或删除。");

// Makes a null read as empty whatever its type, where toString on a null number could give "0" and
// pass for a filled field.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
}  // namespace

ApprovalSheet::ApprovalSheet(TFormDM& dm, const ApprovalSheetDescription& d)
    : dm_(dm), d_(d), master_(dm.MainConnection), approval_(dm.MainConnection), pictures_(dm.MainConnection)
{
}

ApprovalSheet::~ApprovalSheet() = default;

// Creates the named row set on first use. Each is held by pointer, so a reference handed out
// earlier stays valid when another side is added.
RowSet& ApprovalSheet::side(const QString& name)
{
    for (auto& [n, rows] : sides_)
        if (n == name)
            return *rows;
    sides_.emplace_back(name, std::make_unique<RowSet>(dm_.MainConnection));
    return *sides_.back().second;
}

// The side row sets are closed but stay in sides_, so a later Load fills the same objects again.
void ApprovalSheet::Close()
{
    master_.Close();
    approval_.Close();
    pictures_.Close();
    for (auto& [n, rows] : sides_)
        rows->Close();
    code_.clear();
}

RowSet& ApprovalSheet::OpenPictures()
{
    // Rows already held are returned as they are; opening again would drop pictures changed but
    // not yet saved. With no picture table or no loaded code, the set returned is empty.
    if (pictures_.count() > 0 || d_.pictures.text().isEmpty() || code_.isEmpty())
        return pictures_;
    db::Connection& c = dm_.MainConnection;
    pictures_.Open(QStringLiteral("select * from ") + d_.pictures.sql(c.dialect()) + QStringLiteral(" where ") +
                       d_.picturesKey.sql(c.dialect()) + QStringLiteral("=:k"),
                   {{QStringLiteral("k"), code_}}, d_.pictures, {d_.picturesKey.text()});
    // Gives the caller a row to fill, with its key already set. From then on Save includes
    // pictures_, because it tests count() > 0.
    if (pictures_.count() == 0)
        pictures_.setValue(pictures_.Append(), d_.picturesKey.text(), code_);
    return pictures_;
}

// Returns false for an empty code or an unknown master record, and the sheet is then left closed
// with no code. A missing approval record is no failure: the sheet opens on a new row.
bool ApprovalSheet::Load(const QString& code)
{
    Close();
    if (code.isEmpty())
        return false;
    db::Connection& c = dm_.MainConnection;
    const QList<QPair<QString, QVariant>> key{{QStringLiteral("k"), code}};
    QStringList columns;
    for (const db::Name& column : d_.masterColumns)
        columns << column.sql(c.dialect());
    // An empty masterColumns selects the whole row. When columns are listed, masterValue can
    // deliver only those, so a new field on the sheet needs its column added there.
    master_.Open(QStringLiteral("select ") + (columns.isEmpty() ? QStringLiteral("*") : columns.join(QLatin1Char(','))) +
                     QStringLiteral(" from ") + d_.master.sql(c.dialect()) + QStringLiteral(" where ") +
                     d_.masterKey.sql(c.dialect()) + QStringLiteral("=:k"),
                 key, d_.master, {d_.masterKey.text()});
    if (master_.count() == 0) {
        master_.Close();
        return false;
    }
    // Set before loadSides, whose callback reads code(). The sides in turn come before the
    // approval row, because newRowDefaults may take values from them.
    code_ = code;
    if (d_.loadSides)
        d_.loadSides(*this);
    approval_.Open(QStringLiteral("select * from ") + d_.approval.sql(c.dialect()) + QStringLiteral(" where ") +
                       d_.approvalKey.sql(c.dialect()) + QStringLiteral("=:k"),
                   key, d_.approval, {d_.approvalKey.text()});
    // This row lives in memory until Save. The general opinion goes in first, so newRowDefaults
    // can still overwrite it.
    if (approval_.count() == 0) {
        const int r = approval_.Append();
        approval_.setValue(r, d_.approvalKey.text(), code);
        for (const db::Name& column : d_.defaultOpinionColumns)
            approval_.setValue(r, column.text(), d_.defaultOpinion);
        if (d_.newRowDefaults)
            d_.newRowDefaults(*this);
    }
    return true;
}

// Depends on SHR alone; the signatures in the slots do not make a sheet approved.
bool ApprovalSheet::approved() const { return isOpen() && !text(approvalValue("SHR")).isEmpty(); }

// True while the approval row has been appended but not stored. Save and DeleteApproval both use
// it to tell whether the database should hold a record.
bool ApprovalSheet::isNew() const { return approval_.count() > 0 && approval_.state(0) == RowSet::State::Inserted; }

bool ApprovalSheet::HasPendingUpdates() const
{
    return isOpen() && (master_.HasPendingUpdates() || approval_.HasPendingUpdates());
}

// With no row loaded this gives a null value, which the checks read as empty.
QVariant ApprovalSheet::masterValue(const db::Name& c) const
{
    return master_.count() > 0 ? master_.value(0, c.text()) : QVariant();
}

QVariant ApprovalSheet::approvalValue(const db::Name& c) const
{
    return approval_.count() > 0 ? approval_.value(0, c.text()) : QVariant();
}

// Without a row the value is dropped silently; the setter never appends one.
void ApprovalSheet::setMasterValue(const db::Name& c, const QVariant& v)
{
    if (master_.count() > 0)
        master_.setValue(0, c.text(), v);
}

void ApprovalSheet::setApprovalValue(const db::Name& c, const QVariant& v)
{
    if (approval_.count() > 0)
        approval_.setValue(0, c.text(), v);
}

// Stops at the first failing field, so the user gets one warning at a time in the order of
// d_.required. The field's column name goes to *column, if given, so the caller can find the
// control. A closed sheet fails with no warning and leaves *column untouched.
bool ApprovalSheet::CheckRequiredFields(QWidget* owner, QString* column) const
{
    if (!isOpen())
        return false;
    for (const RequiredField& f : d_.required) {
        const QString value = text(f.master ? masterValue(f.column) : approvalValue(f.column));
        bool failed = false;
        switch (f.check) {
        case FieldCheck::Expiry:
            failed = WarnIfBadExpiry(owner, value, f.label, 1);
            break;
        case FieldCheck::Chosen:
            // A list position: 0 or nothing is no choice.
            failed = WarnIfNotChosen(owner, value.toInt() > 0 ? value : QString(), f.label);
            break;
        case FieldCheck::Empty:
            failed = WarnIfEmpty(owner, value, f.label);
            break;
        }
        if (failed) {
            if (column)
                *column = f.column.text();
            return false;
        }
    }
    return true;
}

// Built anew from the current values on each call, in the order of d_.slots, so an index means the
// same slot in both lists.
std::vector<SignatureSlot> ApprovalSheet::signatureSlots() const
{
    std::vector<SignatureSlot> out;
    for (const OpinionSlot& s : d_.slots) {
        SignatureSlot slot;
        slot.title = s.title;
        slot.signer = text(approvalValue(s.signer));
        slot.opinionRequired = true;
        slot.opinion = text(approvalValue(s.opinion));
        slot.opinionMissing = QStringLiteral("请先填写[") + s.title + QStringLiteral("]意见！");
        out.push_back(slot);
    }
    return out;
}

// A closed or approved sheet gets the default decision without its slots being examined: once SHR
// is set, the signatures are settled until it is cleared.
SignDecision ApprovalSheet::DecideSign(int slot, const QString& operatorName) const
{
    if (!isOpen() || approved())
        return {};
    return DecideSignature(signatureSlots(), slot, operatorName);
}

bool ApprovalSheet::SlotOpen(int slot, const QString& operatorName) const
{
    const std::vector<SignatureSlot> slots = signatureSlots();
    // The range is tested before slots is indexed; the order of these conditions must stay.
    return isOpen() && !approved() && slot >= 0 && slot < int(slots.size()) &&
           SlotOpenTo(slots[size_t(slot)], operatorName);
}

// Puts the name and date into the row without saving and without asking whether this operator may
// sign; that is for DecideSign beforehand. Returns a message if the name is too long, otherwise an
// empty string, which is also the result for a slot out of range.
QString ApprovalSheet::Sign(int slot, const QString& signerName, const QDate& date)
{
    if (slot < 0 || slot >= d_.slots.size())
        return {};
    // Told now, not as a failed save later: the column's width is the catalogue's.
    const int c = approval_.columnIndex(d_.slots[slot].signer.text());
    if (c >= 0) {
        // A width of 0 means no known limit. With a width of 10, a name of 11 characters returns
        // the message and leaves both signer and date as they were.
        const RowSet::Column& column = approval_.columns()[c];
        if (column.KD > 0 && signerName.size() > column.KD)
            return QStringLiteral("[%1]的长度超出允许范围[最多%2个字符]！")
                .arg(column.SM.isEmpty() ? column.name : column.SM)
                .arg(column.KD);
    }
    setApprovalValue(d_.slots[slot].signer, signerName);
    setApprovalValue(d_.slots[slot].date, QDateTime(date, QTime(0, 0)));
    return {};
}

void ApprovalSheet::Withdraw(int slot)
{
    if (slot < 0 || slot >= d_.slots.size())
        return;
    // Typed nulls, not empty strings, so that the date column is cleared too. The opinion stays
    // for the next signer.
    setApprovalValue(d_.slots[slot].signer, QVariant(QMetaType::fromType<QString>()));
    setApprovalValue(d_.slots[slot].date, QVariant(QMetaType::fromType<QDateTime>()));
}

// Requires both opinion and signature in every slot and stops at the first gap. The || asks about
// the signature only when the opinion is there, so one message appears. *column names the opinion
// column in either case.
bool ApprovalSheet::CheckApproval(QWidget* owner, QString* column) const
{
    for (const OpinionSlot& s : d_.slots) {
        // Blanks are no opinion, as for signing (DecideSignature).
        if (WarnIfEmpty(owner, text(approvalValue(s.opinion)).trimmed(), s.opinionLabel) ||
            WarnIfNotSigned(owner, text(approvalValue(s.signer)), s.signerLabel)) {
            if (column)
                *column = s.opinion.text();
            return false;
        }
    }
    return true;
}

// Nothing counts until commit: the returns of kLost leave the transaction uncommitted, side rows
// included. The approval is a separate conditional update after the rows are written, so edits and
// approval are stored together or not at all.
QString ApprovalSheet::Save(SaveMode mode, const QString& operatorName, const QDate& date)
{
    if (!isOpen())
        return kLost;
    db::Connection& c = dm_.MainConnection;
    const QString table = d_.approval.sql(c.dialect());
    const QString key = d_.approvalKey.sql(c.dialect());
    // The approver as this sheet knows it, read before anything is written; withdrawing the
    // approval compares against it.
    const QString held = text(approvalValue("SHR"));
    db::Transaction t(c);
    // A new row has no earlier version to compare with, so a record stored since Load is looked
    // for by key.
    if (isNew() && db::scalar(c, QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + key +
                                     QStringLiteral("=:k"),
                              {{QStringLiteral("k"), code_}})
                           .toInt() > 0)
        return kLost;  // another sheet stored this approval meanwhile
    // Runs inside the transaction and before the other rows, so a callback must leave committing
    // to Save.
    if (d_.writeSides)
        d_.writeSides(*this);
    try {
        // The rows as shown, SHR as read: a row another changed meanwhile refuses the write.
        QList<RowSet*> rows{&master_, &approval_};
        if (pictures_.count() > 0)
            rows << &pictures_;
        RowSet::ApplyUpdatesTogether(rows);
    } catch (const ConcurrentChange&) {
        return kLost;
    }
    const QVariant day = QDateTime(date, QTime(0, 0));
    // The where clause decides who wins. If two users approve the same record, the second update
    // finds SHR filled, changes 0 rows and returns kLost. Withdrawing likewise works only while
    // SHR still holds the approver shown on this sheet.
    if (mode == SaveMode::Approve || mode == SaveMode::Unapprove) {
        const bool approve = mode == SaveMode::Approve;
        QList<QPair<QString, QVariant>> params{{QStringLiteral("k"), code_}};
        QString sql = QStringLiteral("update ") + table;
        if (approve) {
            sql += QStringLiteral(" set SHR=:shr, SHRQ=:rq where ") + key + QStringLiteral("=:k and (SHR is null or SHR='')");
            params << qMakePair(QStringLiteral("shr"), QVariant(operatorName)) << qMakePair(QStringLiteral("rq"), day);
        } else {
            sql += QStringLiteral(" set SHR=null, SHRQ=null where ") + key + QStringLiteral("=:k and SHR=:held");
            params << qMakePair(QStringLiteral("held"), QVariant(held));
        }
        if (db::exec(c, sql, params) != 1)
            return kLost;
        t.commit();
        // The update went past the row set, so the row in memory is brought into line by hand;
        // otherwise approved() would still answer from the old SHR. This waits for the commit so
        // that a failed save leaves the row unchanged.
        approval_.SetStoredValue(0, QStringLiteral("SHR"),
                                 approve ? QVariant(operatorName) : QVariant(QMetaType::fromType<QString>()));
        approval_.SetStoredValue(0, QStringLiteral("SHRQ"), approve ? day : QVariant(QMetaType::fromType<QDateTime>()));
        return {};
    }
    t.commit();
    return {};
}

// Removes the approval and its pictures in one transaction; the master and side rows stay. A new
// row has nothing stored, so the call does nothing. Afterwards approval_ is closed and approval
// values read as null until the next Load.
void ApprovalSheet::DeleteApproval()
{
    if (!isOpen() || isNew())
        return;
    db::Connection& c = dm_.MainConnection;
    db::Transaction t(c);
    db::exec(c,
             QStringLiteral("delete from ") + d_.approval.sql(c.dialect()) + QStringLiteral(" where ") +
                 d_.approvalKey.sql(c.dialect()) + QStringLiteral("=:k"),
             {{QStringLiteral("k"), code_}});
    if (!d_.pictures.text().isEmpty())
        db::exec(c,
                 QStringLiteral("delete from ") + d_.pictures.sql(c.dialect()) + QStringLiteral(" where ") +
                     d_.picturesKey.sql(c.dialect()) + QStringLiteral("=:k"),
                 {{QStringLiteral("k"), code_}});
    t.commit();
    approval_.Close();
    pictures_.Close();
}

// ---- The first-time medicine approval ----

const ApprovalSheetDescription& FirstMedicineApproval()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const ApprovalSheetDescription d = [] {
        ApprovalSheetDescription a;
        a.kind = QStringLiteral("SYPZSPB");
        a.master = "BM_YP";
        a.masterKey = "BM";
        a.approval = "GSP_FirstMedicine";
        a.approvalKey = "YPBM";
        // The position in this list is the slot number used by Sign, Withdraw and SlotOpen: 0 for
        // 采购员, 1 for 质管员, 2 for 负责人.
        a.slots = {
            {"YJ1", "QZ1", "RQ1", QStringLiteral("采购员"), QStringLiteral("采购岗"), QStringLiteral("采购员意见"),
             QStringLiteral("采购员")},
            {"YJ2", "QZ2", "RQ2", QStringLiteral("质管员"), QStringLiteral("质管岗"), QStringLiteral("质管员意见"),
             QStringLiteral("质管员")},
            {"YJ3", "QZ3", "RQ3", QStringLiteral("负责人"), QStringLiteral("负责人"), QStringLiteral("质量负责人意见"),
             QStringLiteral("质量负责人")},
        };
        a.defaultOpinion = QStringLiteral("经审核符合规定，可以列为合格经营品种");
        a.defaultOpinionColumns = {"YJ1", "YJ2", "YJ3", "YJ4", "YJ5"};
        // The leading flag chooses the row the column is read from: true for the master row, false
        // for the approval row. The order is the order of the warnings.
        a.required = {
            {true, "MC", QStringLiteral("药品名称")},
            {true, "GG", QStringLiteral("规格    ")},
            {true, "SCCJ", QStringLiteral("生产单位")},
            {true, "CCTJ", QStringLiteral("储存条件")},
            {true, "PZWH", QStringLiteral("批准文号")},
            {true, "ZCZH", QStringLiteral("注册证号")},
            {true, "PWXQ", QStringLiteral("批文效期"), FieldCheck::Expiry},
            {true, "JYFL", QStringLiteral("经营范围")},
            {false, "ZD1", QStringLiteral("GMP证书号")},
            {false, "ZD8", QStringLiteral("质量情况")},
            {false, "ZD9", QStringLiteral("质量标准")},
        };
        a.loadSides = [](ApprovalSheet& s) {
            RowSet& fb = s.side(QStringLiteral("YP_FB"));
            fb.Open(QStringLiteral("select * from YP_FB where YPBM=:k"), {{QStringLiteral("k"), s.code()}}, "YP_FB",
                    {QStringLiteral("YPBM")});
            // Guarantees row 0, which newRowDefaults and writeSides below read without checking.
            if (fb.count() == 0)
                fb.setValue(fb.Append(), QStringLiteral("YPBM"), s.code());
        };
        a.newRowDefaults = [](ApprovalSheet& s) {
            // Copies the indication from the side row, which works because Load has already run
            // loadSides.
            s.setApprovalValue("ZD2", s.side(QStringLiteral("YP_FB")).value(0, QStringLiteral("YT")));
            const QVariant category = s.masterValue("LB");
            const QString name = GetNameByCode(s.dm().MainConnection, QStringLiteral("BM_YPLB"), category);
            // Falls back to the category code when no name is found, so the field still shows
            // something.
            s.setApprovalValue("ZD3", name.isEmpty() ? category : QVariant(name));
        };
        // The indication goes back to the medicine's side row only when there is one.
        a.writeSides = [](ApprovalSheet& s) {
            const QString indication = text(s.approvalValue("ZD2"));
            if (indication.isEmpty())
                return;
            RowSet& fb = s.side(QStringLiteral("YP_FB"));
            // Set only when it differs, so an unchanged indication does not mark the row as
            // edited.
            if (fb.value(0, QStringLiteral("YT")).toString() != indication)
                fb.setValue(0, QStringLiteral("YT"), indication);
            fb.ApplyUpdates();
        };
        return a;
    }();
    return d;
}

// ---- The partners' approvals ----

namespace {

// Common part of the supplier and purchaser approvals, which share the master table, three slots
// and required fields. The callers supply the tables, the wording of the first slot, the default
// opinion and the extra master columns that only their own sheet needs.
ApprovalSheetDescription partnerApproval(const QString& kind, const db::Name& table, const db::Name& pictures,
                                         const QString& buyerTitle, const QString& buyerPost, const QString& opinion,
                                         const QList<db::Name>& ownColumns)
{
    ApprovalSheetDescription a;
    a.kind = kind;
    a.master = "BM_WLDW";
    a.masterKey = "BM";
    // The partner's running balances are the postings' and stay out of the sheet's row.
    a.masterColumns = QList<db::Name>{"BM", "MC", "DZ", "JYFW", "CZ", "EMAIL", "WEBSITE", "KHYH", "YHZH", "DJRQ"} + ownColumns;
    a.approval = table;
    a.approvalKey = "DWBM";
    a.slots = {
        {"YJ1", "QZ1", "RQ1", buyerTitle, buyerPost, buyerTitle + QStringLiteral("意见"), buyerTitle},
        {"YJ2", "QZ2", "RQ2", QStringLiteral("质管员"), QStringLiteral("质管岗"), QStringLiteral("质管员意见"),
         QStringLiteral("质管员")},
        {"YJ3", "QZ3", "RQ3", QStringLiteral("负责人"), QStringLiteral("负责人"), QStringLiteral("质量负责人意见"),
         QStringLiteral("质量负责人")},
    };
    a.defaultOpinion = opinion;
    a.defaultOpinionColumns = {"YJ1", "YJ2", "YJ3", "YJ4", "YJ5"};
    // QYLX is checked as a list position, so the 3 given to a new row below passes, while 0 is
    // refused.
    a.required = {
        {true, "MC", QStringLiteral("企业名称")},
        {true, "DZ", QStringLiteral("地址")},
        {true, "JYFW", QStringLiteral("经营范围")},
        {false, "QYLX", QStringLiteral("企业类型"), FieldCheck::Chosen},
        {false, "ZD7", QStringLiteral("依法经营情况")},
        {false, "ZD9", QStringLiteral("质量认证情况")},
        {false, "ZD10", QStringLiteral("拟供产品")},
        {false, "XQ1", QStringLiteral("药品经营许可证效期"), FieldCheck::Expiry},
        {false, "XQ3", QStringLiteral("工商营业执照效期"), FieldCheck::Expiry},
        {false, "XQ6", QStringLiteral("质量保证协议书效期"), FieldCheck::Expiry},
        {false, "XQ7", QStringLiteral("法人授权委托书效期"), FieldCheck::Expiry},
    };
    // Both lists offer their third type to a new row.
    a.newRowDefaults = [](ApprovalSheet& s) { s.setApprovalValue("QYLX", 3); };
    a.pictures = pictures;
    // ID holds the partner's code here, not a number of the picture: OpenPictures and
    // DeleteApproval compare it with code_.
    a.picturesKey = "ID";
    return a;
}

}  // namespace

// Suppliers: the first slot belongs to 采购员, and NSBH is read in addition to the common partner
// columns.
const ApprovalSheetDescription& FirstEnterpriseApproval()
{
    static const ApprovalSheetDescription d =
        partnerApproval(QStringLiteral("SYQYSPB"), "GSP_FirstEnterprise", "GSP_FirstEnterprisePic",
                        QStringLiteral("采购员"), QStringLiteral("采购岗"), QStringLiteral("经审核符合规定，可以列为合格供货方"),
                        {"NSBH"});
    return d;
}

// Purchasers: the first slot belongs to 销售员, and LXR and DH are the extra columns. It shares
// BM_WLDW with the supplier approval but has its own approval and picture tables, so a partner can
// hold both.
const ApprovalSheetDescription& CustomerApproval()
{
    static const ApprovalSheetDescription d =
        partnerApproval(QStringLiteral("GHFZZSPB"), "GSP_Customer", "GSP_CustomerPic", QStringLiteral("销售员"),
                        QStringLiteral("销售岗"), QStringLiteral("经审核符合规定，可以列为合格购货单位"),
                        {"LXR", "DH"});
    return d;
}

}  // namespace gsp
