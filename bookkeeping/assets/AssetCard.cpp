/*
 * Holds one fixed asset in three row sets (the asset, its change row, its equipment) and keeps
 * their figures consistent from load to save. load decides from the mode and the stored state
 * whether the card is an addition or a reduction, and editable, prepareSave and the attachment
 * rules all follow from that. Edits go through setValue, which recomputes the dependent figures in
 * memory. To save, prepareSave must come first, since it fills the change row, and write then
 * sends the three sets together. Deleting goes straight to the tables, except in mode Cut, where
 * only the reduction is undone.
 */
#include "AssetCard.h"

#include "docs/Rounding.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

const db::Name kInfo("FA_Info");
const db::Name kChange("FA_Change");
const db::Name kAttachment("FA_Attachment");

double r2(double v)
{
    return RoundChecked(nullptr, 2, QString(), v);
}

// Amounts are compared as whole cents so that floating-point noise cannot decide: 0.1 + 0.2 and
// 0.3 both give 30, and 0.004 counts as zero. Halves round away from zero.
qint64 cents(double v)
{
    return std::llround(v * 100);
}

QString text(const QVariant& v)
{
    return v.toString();
}

// An invalid date becomes an invalid QDateTime, not a midnight of some default day.
QDateTime dayOf(const QDate& d)
{
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

}  // namespace

QString ModeWord(CardMode mode)
{
    switch (mode) {
    case CardMode::Add:
        return QStringLiteral("增加");
    case CardMode::Cut:
        return QStringLiteral("减少");
    case CardMode::Edit:
        break;
    }
    return QStringLiteral("修改");
}

// Searches through ModeWord itself, so the words are spelled in one place only. An unknown word
// gives nullopt and not a default mode.
std::optional<CardMode> ModeFromWord(const QString& word)
{
    for (CardMode m : {CardMode::Add, CardMode::Cut, CardMode::Edit})
        if (ModeWord(m) == word)
            return m;
    return std::nullopt;
}

const QStringList& DescriptiveColumns()
{
    static const QStringList list = QStringLiteral("Name,Specs,Remark,ProductionDate,Locat,Uses,Unit,Factory,TypeCode,"
                                                   "UseState,UseDept")
                                        .split(u',');
    return list;
}

// These are the columns that editable refuses while financialLocked holds. A new column that feeds
// the depreciation figures belongs here, or it stays open on a depreciated asset.
const QStringList& FinancialColumns()
{
    static const QStringList list =
        QStringLiteral("FaSubCode,FaSubName,AccDepSubCode,AccDepSubName,DepExpSubCode,DepExpSubName,AddMode,InDate,"
                       "OrgValue,LastDepValue,LastDepPerid,DepMode,LifeSpan,NetValue,WorkUnit")
            .split(u',');
    return list;
}

// Compares with the exact method texts; any other text, "不计提折旧" included, gives nullopt.
// prepareSave dereferences the result without a test, which holds because it passes only the two
// constants handled here.
std::optional<MethodLabels> LabelsFor(const QString& depMode)
{
    if (depMode == kWorkLoad)
        return MethodLabels{true, QStringLiteral("从入账日期起预计使用工作量："), QStringLiteral("单位工作量折旧率："),
                            QStringLiteral("单位工作量折旧额："), QStringLiteral("入账前已提折旧工作量：")};
    if (depMode == kStraightLine)
        return MethodLabels{false, QStringLiteral("从入账日期起预计使用期间数："), QStringLiteral("每期折旧率："),
                            QStringLiteral("每期折旧额："), QStringLiteral("入账前已提折旧期间数：")};
    return std::nullopt;
}

const QList<AccountRole>& AccountRoles()
{
    static const QList<AccountRole> roles{
        {QStringLiteral("1"), QStringLiteral("固定资产"), QStringLiteral("FaSubCode"), QStringLiteral("FaSubName")},
        {QStringLiteral("1"), QStringLiteral("累计折旧"), QStringLiteral("AccDepSubCode"), QStringLiteral("AccDepSubName")},
        {QStringLiteral("5"), QStringLiteral("营业费用"), QStringLiteral("DepExpSubCode"), QStringLiteral("DepExpSubName")}};
    return roles;
}

AssetCard::AssetCard(db::Connection& c, CardMode mode) : c_(c), mode_(mode), info_(c), change_(c), attachments_(c) {}

// lastType_ and dates_ are kept on purpose of the flow: load reads lastType_ after calling this to
// prefill the next new asset, and carries the old cutDate over.
void AssetCard::clear()
{
    info_.Close();
    change_.Close();
    attachments_.Close();
    loaded_ = false;
    depreciated_ = false;
    kind_ = ChangeKind::None;
    code_.clear();
}

// Starts from a blank card, and each refusal blanks it again because info_ is open by then.
// loaded_ turns true only at the very end, so until then the accessors and rules that test it
// treat the card as empty.
QString AssetCard::load(const QString& code, const QDate& today)
{
    clear();
    if (code.isEmpty())
        return {};
    info_.Open(QStringLiteral("SELECT * FROM FA_Info WHERE Code=:Code"), {{QStringLiteral("Code"), code}}, kInfo);
    if (info_.count() == 0) {
        // Only mode Add may start an asset from an unknown code; Cut and Edit need a stored one.
        if (mode_ != CardMode::Add) {
            clear();
            return QStringLiteral("该[固定资产编号]不存在！");
        }
        const int r = info_.Append();
        info_.setValue(r, QStringLiteral("Code"), code);
        // Assets entered in a row often share a category, so the last one set through setValue is
        // filled in.
        if (!lastType_.isEmpty())
            info_.setValue(r, QStringLiteral("TypeCode"), lastType_);
        info_.setValue(r, QStringLiteral("AddMode"), QStringLiteral("购入"));
        info_.setValue(r, QStringLiteral("UseState"), QStringLiteral("使用中"));
        info_.setValue(r, QStringLiteral("InState"), kInRegister);
        info_.setValue(r, QStringLiteral("DepMode"), kStraightLine);
        dates_ = {today, today, dates_.cutDate};
    } else {
        const QString cutMode = text(info_.value(0, QStringLiteral("CutMode")));
        if (mode_ == CardMode::Add) {
            clear();
            return QStringLiteral("该[固定资产编号]已存在！");
        }
        if (mode_ == CardMode::Cut) {
            // A filled CutMode marks an asset as already reduced, so it cannot be reduced a second
            // time.
            if (!cutMode.isEmpty()) {
                clear();
                return QStringLiteral("该[固定资产编号]已退役！");
            }
            dates_.cutDate = today;
        } else if (text(info_.value(0, QStringLiteral("InState"))) == kInRegister) {
            kind_ = ChangeKind::Add;
        } else {
            kind_ = ChangeKind::Cut;
            dates_.cutDate = info_.value(0, QStringLiteral("CutDate")).toDate();
        }
        dates_.inDate = info_.value(0, QStringLiteral("InDate")).toDate();
        dates_.useDate = info_.value(0, QStringLiteral("UseDate")).toDate();
        // Uses the stored values and not the edited ones, so the lock cannot change while the user
        // types. With 1200.00 accumulated and 1000.00 before entry, 120000 > 100000 and the asset
        // counts as depreciated.
        depreciated_ = cents(info_.originalValue(0, QStringLiteral("AccDepValue")).toDouble()) >
                       cents(info_.originalValue(0, QStringLiteral("LastDepValue")).toDouble());
    }
    code_ = code;
    // openChange builds its query from code_ and kind_, so both must be set before this call.
    openChange();
    attachments_.Open(QStringLiteral("SELECT * FROM FA_Attachment WHERE FaCode=:Code ORDER BY SN"),
                      {{QStringLiteral("Code"), code}}, kAttachment);
    // Reset here because clear leaves it alone; the numbers of the previous asset must not carry
    // over.
    lastSn_ = 0;
    noteNumbers();
    loaded_ = true;
    return {};
}

void AssetCard::setDates(const CardDates& dates)
{
    if (loaded_)
        dates_ = dates;
}

// Finds the change row by the beginning of its ChangeType: "增加%" matches the "增加:购入" that
// prepareSave writes. If none exists a blank row is appended, which gives prepareSave a row 0 to
// fill.
void AssetCard::openChange()
{
    const QString word = (kind_ == ChangeKind::Add || (kind_ == ChangeKind::None && mode_ == CardMode::Add))
                             ? QStringLiteral("增加")
                             : QStringLiteral("减少");
    change_.Open(QStringLiteral("SELECT * FROM FA_Change WHERE FaCode=:code AND ChangeType LIKE :kind"),
                 {{QStringLiteral("code"), code_}, {QStringLiteral("kind"), word + u'%'}}, kChange);
    if (change_.count() == 0)
        change_.Append();
}

// On a loaded card exactly one of additionPart and reductionPart holds: mode Add or Cut decides
// alone, and mode Edit goes by the kind_ that load has set.
bool AssetCard::additionPart() const
{
    return loaded_ && (mode_ == CardMode::Add || kind_ == ChangeKind::Add);
}

bool AssetCard::reductionPart() const
{
    return loaded_ && (mode_ == CardMode::Cut || kind_ == ChangeKind::Cut);
}

bool AssetCard::depreciated() const
{
    return depreciated_;
}

bool AssetCard::financialLocked() const
{
    return mode_ == CardMode::Edit && kind_ == ChangeKind::Add && depreciated_;
}

// A reduction opens just its two own columns, while an addition opens everything except those two
// and, when locked, the financial ones. Column names are not checked for existence, so an unknown
// name passes on an unlocked addition.
bool AssetCard::editable(const QString& column) const
{
    if (!loaded_)
        return false;
    const bool reductionColumn = column == QLatin1String("CutMode") || column == QLatin1String("CutDate");
    if (reductionPart())
        return reductionColumn;
    if (reductionColumn)
        return false;
    return !(financialLocked() && FinancialColumns().contains(column));
}

// Gives a null QVariant on a blank card, so number() yields 0 there and no row is read from a
// closed set.
QVariant AssetCard::value(const QString& column) const
{
    return loaded_ ? info_.value(0, column) : QVariant();
}

double AssetCard::number(const QString& column) const
{
    return value(column).toDouble();
}

double AssetCard::netValueAtEntry() const
{
    return r2(number(QStringLiteral("OrgValue")) - number(QStringLiteral("AccDepValue")));
}

// The order of the steps matters: AccDepValue is set first, because netValueAtEntry subtracts it,
// and rateRule comes last, because it reads the resulting RemainderValue. With OrgValue 10000, a
// LastDepValue of 1000 gives AccDepValue 1000 and RemainderValue 9000.
bool AssetCard::setValue(const QString& column, const QVariant& value)
{
    if (!editable(column))
        return false;
    info_.setValue(0, column, value);
    // The accumulated figure may simply follow the pre-entry one here: once the asset was loaded
    // as depreciated, LastDepValue is locked and this line is not reached. The same holds for the
    // periods below.
    if (column == QLatin1String("LastDepValue"))
        info_.setValue(0, QStringLiteral("AccDepValue"), number(QStringLiteral("LastDepValue")));
    if (column == QLatin1String("LastDepPerid"))
        info_.setValue(0, QStringLiteral("AccDepPerid"), number(QStringLiteral("LastDepPerid")));
    if (column == QLatin1String("OrgValue") || column == QLatin1String("LastDepValue"))
        info_.setValue(0, QStringLiteral("RemainderValue"), netValueAtEntry());
    if (column == QLatin1String("OrgValue") || column == QLatin1String("LastDepValue") ||
        column == QLatin1String("LifeSpan") || column == QLatin1String("NetValue"))
        rateRule();
    // Remembered beyond clear, for the next asset started in mode Add.
    if (column == QLatin1String("TypeCode"))
        lastType_ = value.toString();
    return true;
}

// D := net value − residual value; over a positive life and a positive D the amount per period
// (or unit of work) and its rate of D, the rate from the two-decimal amount.
void AssetCard::rateRule()
{
    // RemainderValue holds the net value and NetValue the residual one. With 9000, 500 and a life
    // of 60, d is 8500, PerValue is 141.67 and PerRate is 141.67 / 8500 * 100, rounded to 1.67.
    const double life = number(QStringLiteral("LifeSpan"));
    const double d = r2(number(QStringLiteral("RemainderValue")) - number(QStringLiteral("NetValue")));
    if (cents(life) > 0 && cents(d) > 0) {
        const double per = r2(d / life);
        info_.setValue(0, QStringLiteral("PerValue"), per);
        info_.setValue(0, QStringLiteral("PerRate"), r2(per / d * 100));
    } else {
        // Without a usable life or amount both figures become null, so no rate of earlier input
        // remains.
        info_.setValue(0, QStringLiteral("PerValue"), QVariant());
        info_.setValue(0, QStringLiteral("PerRate"), QVariant());
    }
    const double org = number(QStringLiteral("OrgValue"));
    // Guards the division by OrgValue. A residual value of 500 on 10000 gives 5.00.
    if (cents(org) != 0)
        info_.setValue(0, QStringLiteral("NetRate"), r2(number(QStringLiteral("NetValue")) / org * 100));
}

// Testing the code column is enough for both writes: the code and name columns of each role in
// AccountRoles are all in FinancialColumns, so they lock together.
bool AssetCard::setAccount(const AccountRole& role, const QString& code, const QString& fullName)
{
    if (!editable(role.codeColumn))
        return false;
    info_.setValue(0, role.codeColumn, code);
    info_.setValue(0, role.nameColumn, fullName);
    return true;
}

// The maximum only rises within one loaded asset. After row 3 of 1, 2, 3 is removed the rows show
// 2 at most, but lastSn_ stays 3 and the next row gets 4.
void AssetCard::noteNumbers()
{
    for (int r = 0; r < attachments_.count(); ++r)
        lastSn_ = std::max(lastSn_, attachments_.value(r, QStringLiteral("SN")).toInt());
}

bool AssetCard::attachmentsEditable() const
{
    return loaded_ && !reductionPart();
}

int AssetCard::addAttachment()
{
    if (!attachmentsEditable())
        return -1;
    // Reads the rows again first, so that a higher SN entered by hand since the load is respected.
    noteNumbers();
    const int r = attachments_.Append();
    attachments_.setValue(r, QStringLiteral("SN"), ++lastSn_);
    attachments_.setValue(r, QStringLiteral("FaCode"), code_);
    return r;
}

// Values go into the row sets before the checks run, so a refused save leaves them there as
// unsaved edits. A later call overwrites them with the pickers' new dates.
std::optional<CardCheck> AssetCard::prepareSave(const CardDates& dates, const QString& typeName)
{
    if (!loaded_)
        return CardCheck{};
    dates_ = dates;
    // remove in mode Cut takes the change row out but leaves the card loaded, so a following save
    // may need a new one.
    if (change_.count() == 0)
        change_.Append();
    // Writes past setValue, and so without the editable test and the dependent figures. That is
    // needed for InState and for columns the user does not edit directly.
    auto set = [this](const QString& column, const QVariant& v) { info_.setValue(0, column, v); };
    auto empty = [this](const char* column) { return text(value(QString::fromLatin1(column))).isEmpty(); };
    auto zero = [this](const char* column) { return cents(number(QString::fromLatin1(column))) == 0; };
    auto copy = [this](const char* from, const char* to) {
        change_.setValue(0, QString::fromLatin1(to), value(QString::fromLatin1(from)));
    };
    if (additionPart()) {
        // A locked asset keeps its stored entry date whatever the picker shows, since InDate is
        // one of the financial columns.
        if (!financialLocked())
            set(QStringLiteral("InDate"), dayOf(dates.inDate));
        set(QStringLiteral("UseDate"), dayOf(dates.useDate));
        set(QStringLiteral("TypeName"), typeName);
        const QString depMode = text(value(QStringLiteral("DepMode")));
        // An asset that is not depreciated may leave the two depreciation accounts, the original
        // value and the life empty; the other five checks apply to every method.
        const bool depreciating = depMode != kNoDepreciation;
        const QString life = (depMode == kWorkLoad ? LabelsFor(kWorkLoad) : LabelsFor(kStraightLine))->life;
        const struct {
            bool failed;
            const QString& page;
            const char* focus;
            // All conditions are evaluated here, and the loop below reports the first that failed,
            // so the order of the entries is the order in which the user meets them. An empty
            // focus means that only the page is named. The page member is a reference, which works
            // because the page names are constants that outlive the array.
            QString message;
        } checks[] = {
            {empty("TypeCode"), kPageBasic, "TypeCode", QStringLiteral("还没有填写[资产类别]呢！")},
            {empty("AddMode"), kPageBasic, "AddMode", QStringLiteral("还没有填写[增加方式]呢！")},
            {empty("UseState"), kPageDepreciation, "UseState", QStringLiteral("还没有填写[使用情况]呢！")},
            {empty("UseDept"), kPageDepreciation, "UseDept", QStringLiteral("还没有填写[使用部门]呢！")},
            {empty("FaSubCode"), kPageBasic, "", QStringLiteral("还没有填写[固定资产科目]呢！")},
            {empty("AccDepSubCode") && depreciating, kPageBasic, "", QStringLiteral("还没有填写[固累计折旧科目]呢！")},
            {empty("DepExpSubCode") && depreciating, kPageBasic, "", QStringLiteral("还没有填写[折旧费用科目]呢！")},
            {zero("OrgValue") && depreciating, kPageDepreciation, "OrgValue", QStringLiteral("还没有填写[原值]呢！")},
            {zero("LifeSpan") && depreciating, kPageDepreciation, "LifeSpan",
             QStringLiteral("还没有填写[") + life.chopped(1) + QStringLiteral("]呢！")},
        };
        for (const auto& check : checks)
            if (check.failed)
                return CardCheck{check.page, QString::fromLatin1(check.focus), check.message};
        change_.setValue(0, QStringLiteral("ChangeDate"), value(QStringLiteral("InDate")));
        // openChange finds the row again by the part before the colon, so the prefix must stay the
        // same in both places.
        change_.setValue(0, QStringLiteral("ChangeType"), QStringLiteral("增加:") + text(value(QStringLiteral("AddMode"))));
        for (const char* column : {"UseState", "UseDept", "DepMode", "LifeSpan", "NetValue"})
            copy(column, column);
        // An addition fills the Dedit columns and takes only the depreciation from before entry.
        // The reduction below fills the Credit columns with the whole accumulated amount.
        copy("OrgValue", "OrgValueDedit");
        copy("LastDepValue", "AccDepDedit");
    }
    if (reductionPart()) {
        set(QStringLiteral("CutDate"), dayOf(dates.cutDate));
        set(QStringLiteral("InState"), kRetired);
        if (empty("CutMode"))
            return CardCheck{kPageBasic, QStringLiteral("CutMode"), QStringLiteral("还没有填写[减少方式]呢！")};
        change_.setValue(0, QStringLiteral("ChangeDate"), value(QStringLiteral("CutDate")));
        change_.setValue(0, QStringLiteral("ChangeType"), QStringLiteral("减少:") + text(value(QStringLiteral("CutMode"))));
        copy("OrgValue", "OrgValueCredit");
        copy("AccDepValue", "AccDepCredit");
    }
    // Common to both parts and placed after them, so that a TypeName set by an addition is the one
    // copied. A reduction ignores the typeName argument and copies the stored name.
    change_.setValue(0, QStringLiteral("FaCode"), code_);
    copy("Name", "FaName");
    for (const char* column : {"Specs", "Factory", "Unit", "TypeCode", "TypeName", "Locat", "Remark", "FaSubCode",
                               "FaSubName", "AccDepSubCode", "AccDepSubName", "DepExpSubCode", "DepExpSubName"})
        copy(column, column);
    return std::nullopt;
}

// Call it only after prepareSave returned nullopt; it checks nothing itself, and the change row is
// filled only there.
void AssetCard::write()
{
    RowSet::ApplyUpdatesTogether({&info_, &change_, &attachments_});
}

bool AssetCard::hasPendingUpdates() const
{
    return loaded_ && (info_.HasPendingUpdates() || change_.HasPendingUpdates() || attachments_.HasPendingUpdates());
}

QString AssetCard::deleteRefusal()
{
    if (!loaded_)
        return {};
    const QString voucher = QStringLiteral("该固定资产已生成记账凭证，不能删除！");
    // Taking back a reduction is blocked only by the voucher of that reduction. The number alone
    // is not enough: the voucher must still exist in JZPZ_ZB.
    if (mode_ == CardMode::Cut) {
        const QString number = change_.count() ? text(change_.value(0, QStringLiteral("VoucherNumber"))) : QString();
        if (!number.isEmpty() &&
            db::scalar(c_, QStringLiteral("SELECT COUNT(*) FROM JZPZ_ZB WHERE ID=:id"), {{QStringLiteral("id"), number}})
                    .toInt() > 0)
            return voucher;
        return {};
    }
    // Deleting the whole asset is blocked by an existing voucher of any of its change rows, so the
    // table is asked and not the one row held in change_.
    if (db::scalar(c_,
                   QStringLiteral("SELECT COUNT(*) FROM FA_Change c JOIN JZPZ_ZB z ON z.ID=c.VoucherNumber "
                                  "WHERE c.FaCode=:code"),
                   {{QStringLiteral("code"), code_}})
            .toInt() > 0)
        return voucher;
    if (cents(number(QStringLiteral("AccDepValue"))) > cents(number(QStringLiteral("LastDepValue"))))
        return QStringLiteral("该固定资产已计提折旧，不能删除！");
    return {};
}

QString AssetCard::deleteQuestion() const
{
    return mode_ == CardMode::Cut ? QStringLiteral("您确信要删除该固定资产的减少记录吗?")
                                  : QStringLiteral("您确信要删除该固定资产吗?");
}

// Does not ask deleteRefusal itself, so the caller must have done so before.
void AssetCard::remove()
{
    if (!loaded_)
        return;
    // The asset returns to the register and its reduction row goes, while the card stays loaded.
    // The attachments are left out of the update because a reduction cannot edit them.
    if (mode_ == CardMode::Cut) {
        info_.setValue(0, QStringLiteral("CutMode"), QVariant());
        info_.setValue(0, QStringLiteral("InState"), kInRegister);
        if (change_.count())
            change_.Remove(0);
        RowSet::ApplyUpdatesTogether({&info_, &change_});
        return;
    }
    {
        // The four deletes count together: an exception before commit leaves the tables as they
        // were, and clear is not reached, so the card keeps its contents too.
        db::Transaction t(c_);
        const QList<QPair<QString, QVariant>> code{{QStringLiteral("code"), code_}};
        db::exec(c_, QStringLiteral("DELETE FROM FA_Info WHERE Code=:code"), code);
        db::exec(c_, QStringLiteral("DELETE FROM FA_Change WHERE FaCode=:code"), code);
        // The equipment goes with its asset: a new asset of the same code starts without it.
        db::exec(c_, QStringLiteral("DELETE FROM FA_Attachment WHERE FaCode=:code"), code);
        // A month generated but not yet audited would otherwise keep depreciating a deleted asset.
        db::exec(c_, QStringLiteral("DELETE FROM FA_Depreciation WHERE FaCode=:code AND Audit<>'T'"), code);
        t.commit();
    }
    clear();
}

}  // namespace assets
