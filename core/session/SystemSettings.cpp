/*
 * Fills the settings of a login from three sources in a fixed order: the workstation's INI file,
 * the account set's tables and the operator's rights. The INI part is driven by a table of
 * settings, each tied to a member of SystemSettings, while the database part reads one GG_XTBL row
 * and tolerates columns that older sets lack. Later steps build on earlier ones: the operator's
 * default customer replaces that of the set, and a clinic's department is exchanged for its parent
 * in the login context itself. ReloadOperatorSettings repeats only the operator's share.
 */
#include "session/SystemSettings.h"

#include "session/Rights.h"
#include "session/OperatorPasswords.h"
#include "base/Passwords.h"
#include "db/SqlText.h"

#include <algorithm>

namespace {

using S = SystemSettings;

// Merges several lambdas into one callable, so that std::visit picks the branch by the type of the
// member pointer.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The helpers from here to boolean keep the kind tag, the default and the member's type in
// agreement. loadIni chooses its branch by the member's type alone, so an entry built by hand must
// match them as well.
IniSetting text(const char* section, const char* key, QString S::*member, const QString& def = QString())
{
    return {QString::fromLatin1(section), QString::fromLatin1(key), IniSetting::Text, def, member};
}

IniSetting secret(const char* section, const char* key, QString S::*member)
{
    // A secret is a Text setting without a default; the flag makes loadIni read it through
    // ReadSecretKey.
    IniSetting s = text(section, key, member);
    s.secret = true;
    return s;
}

IniSetting integer(const char* section, const char* key, int S::*member, int def)
{
    return {QString::fromLatin1(section), QString::fromLatin1(key), IniSetting::Integer, def, member};
}

IniSetting boolean(const char* section, const char* key, bool S::*member, bool def)
{
    return {QString::fromLatin1(section), QString::fromLatin1(key), IniSetting::Boolean, def, member};
}

// GG_XTBL stores flags as "T"/"F"; a true flag or an integer 1 (also as text) count as well.
bool flagValue(const QVariant& v)
{
    // A NULL flag counts as off.
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // Numbers count only when exactly 1, so 2 or -1 is off.
        return v.toDouble() == 1;
    default:
        break;
    }
    const QString s = v.toString();
    if (s == u"1")
        return true;
    // The first letter decides, so "True" and "yes" count as on. "10" does not: only the exact
    // text "1" passed above.
    return !s.isEmpty() && QStringLiteral("TtYy").contains(s.front());
}

// The first GG_XTBL row, read into a record so that the writes below do not run under an open
// statement.
class XtblRow {
public:
    explicit XtblRow(const db::Record& r) : r_(r) {}

    bool has(const QString& column) const { return r_.indexOf(column) >= 0; }
    // A column the loader does not guard: its absence ends the load of the account set's part.
    QVariant value(const QString& column) const
    {
        // The lookup comes first so that a missing column becomes a DbError, which
        // LoadSystemSettings catches. Test has() before reading a column that may be absent.
        const int i = r_.indexOf(column);
        if (i < 0)
            throw db::DbError(QStringLiteral("no column %1 in GG_XTBL").arg(column));
        return r_.value(i);
    }
    QString text(const QString& column) const { return value(column).toString(); }
    int integer(const QString& column) const { return value(column).toInt(); }
    double real(const QString& column) const { return value(column).toDouble(); }
    bool flag(const QString& column) const { return flagValue(value(column)); }

private:
    db::Record r_;
};

void updateXtbl(db::Connection& c, const QVariant& id, const QList<QPair<db::Name, QVariant>>& values)
{
    // Column names are written in the connection's dialect and the values are bound: two columns
    // give "=:v0" and "=:v1" behind their names, then "where ID=:key". The list must not be empty,
    // or the statement would have nothing to set.
    QStringList sets;
    QList<QPair<QString, QVariant>> params;
    for (int i = 0; i < values.size(); ++i) {
        sets << values[i].first.sql(c.dialect()) + QStringLiteral("=:v%1").arg(i);
        params.append({QStringLiteral("v%1").arg(i), values[i].second});
    }
    params.append({QStringLiteral("key"), id});
    db::exec(c, QStringLiteral("update GG_XTBL set ") + sets.join(u',') + QStringLiteral(" where ID=:key"), params);
}

void loadIni(const IniFile* ini, S& out)
{
    // Without an INI file each setting takes its default, so a null ini is a valid input.
    for (const IniSetting& s : DefaultIniSettings()) {
        std::visit(Overloaded{
                       [&](QString S::*m) {
                           // The secret test must come before the plain read, or a sealed value
                           // would land in the settings as it is stored.
                           QString v = !ini       ? s.defaultValue.toString()
                                       : s.secret ? ReadSecretKey(*ini, s.section, s.key)
                                                  : ini->ReadString(s.section, s.key, s.defaultValue.toString());
                           // An empty separator is as good as none.
                           if (v.isEmpty() && (m == &S::SeparatorL || m == &S::SeparatorR))
                               v = s.defaultValue.toString();
                           // The INI text for "no customer display" is stored as empty, the same
                           // as a missing key.
                           if (m == &S::GXType && v == QStringLiteral("无顾显"))
                               v.clear();
                           out.*m = v;
                       },
                       [&](int S::*m) {
                           out.*m = ini ? ini->ReadInteger(s.section, s.key, s.defaultValue.toInt())
                                        : s.defaultValue.toInt();
                       },
                       [&](bool S::*m) {
                           out.*m = ini ? ini->ReadBool(s.section, s.key, s.defaultValue.toBool())
                                        : s.defaultValue.toBool();
                       },
                   },
                   s.member);
    }
}

// Returns false when the set has no GG_XTBL row.
bool loadAccountSetOptions(LoginContext& ctx)
{
    S& out = ctx.settings;
    db::Record record;
    {
        // The column list leaves out the password, which some logins may not read; selecting every
        // column would fail for them.
        db::Query q(ctx.connection, OperatorPasswords::SelectReadable(ctx.connection, QStringLiteral("GG_XTBL")));
        q.exec();
        if (!q.next())
            return false;
        // The record outlives the query, which ends with this block.
        record = q.record();
    }
    const XtblRow row(record);

    out.DWMC = row.text(QStringLiteral("DWMC"));
    out.DWJC = row.text(QStringLiteral("DWJC"));
    out.DZ = row.text(QStringLiteral("DZ"));
    out.DH = row.text(QStringLiteral("DH"));

    // A set without a version gets one from the session date: "Ver", the two-digit year, a dot,
    // then month and day as four digits. The write goes to the table only and not into the
    // settings.
    if (row.text(QStringLiteral("SoftVersion")).isEmpty())
        updateXtbl(ctx.connection, row.value(QStringLiteral("ID")),
                   {{db::Name("SoftVersion"), QStringLiteral("Ver") + ctx.sessionDate.toString(u"yy.MMdd")}});

    out.DEFAULT_GHS = row.text(QStringLiteral("DEFAULT_GHS"));
    out.DEFAULT_KH = row.text(QStringLiteral("DEFAULT_KH"));
    out.CF_NEED = row.flag(QStringLiteral("CF_NEED"));
    out.JG_NEED = row.flag(QStringLiteral("JG_NEED"));

    // Columns that older sets lack.
    if (row.has(QStringLiteral("PSZXBM"))) {
        // PSZXMC is read only along with PSZXBM; a set with the name column alone leaves both at
        // their defaults.
        out.PSZXBM = row.text(QStringLiteral("PSZXBM"));
        if (row.has(QStringLiteral("PSZXMC")))
            out.PSZXMC = row.text(QStringLiteral("PSZXMC"));
    }
    // The has() test must stand first: flag() throws on a missing column, and the rest of the load
    // would be lost.
    out.FH_NEED = row.has(QStringLiteral("FH_NEED")) && row.flag(QStringLiteral("FH_NEED"));

    out.TS_AUTO = row.flag(QStringLiteral("TS_AUTO"));
    out.JG_AUTO = row.flag(QStringLiteral("JG_AUTO"));
    out.GspCheck = row.flag(QStringLiteral("GspCheck"));
    out.QR_DBD = row.flag(QStringLiteral("QR_DBD"));
    out.ALLOW_FKC = row.flag(QStringLiteral("ALLOW_FKC"));
    out.LIMIT_GHS = row.flag(QStringLiteral("LIMIT_GHS"));
    out.Limit_YG = row.flag(QStringLiteral("Limit_YG"));
    out.Limit_GW = row.flag(QStringLiteral("Limit_GW"));

    out.Limit_XSD = row.has(QStringLiteral("Limit_XSD")) && row.flag(QStringLiteral("Limit_XSD"));
    out.Limit_JXQX = row.has(QStringLiteral("Limit_JXQX")) ? row.integer(QStringLiteral("Limit_JXQX")) : 0;
    out.profit_rate = row.has(QStringLiteral("profit_rate")) ? row.real(QStringLiteral("profit_rate")) : 0;

    const QString byPrice = QStringLiteral("DJ");
    out.JJ_GZFS = row.text(QStringLiteral("JJ_GZFS"));
    // An empty method falls back to "DJ", here and for SJ_GZFS below, so neither member is empty
    // after this step.
    if (out.JJ_GZFS.isEmpty())
        out.JJ_GZFS = byPrice;
    out.SJ_GZFS = row.text(QStringLiteral("SJ_GZFS"));
    if (out.SJ_GZFS.isEmpty())
        out.SJ_GZFS = byPrice;
    out.RT = row.real(QStringLiteral("RT"));
    out.DX = row.real(QStringLiteral("DX"));
    out.JF = row.real(QStringLiteral("JF"));
    if (out.JF == 0)
        out.JF = 1;  // the points rate divides amounts
    out.ForcePage = row.flag(QStringLiteral("ForcePage"));
    // The order of the pointers carries the mapping: index 0 takes PageSize1 and index 6 takes
    // PageSize7. All seven columns are required, as they are read without has().
    int S::*const pageSizes[] = {&S::PageSize1, &S::PageSize2, &S::PageSize3, &S::PageSize4,
                                 &S::PageSize5, &S::PageSize6, &S::PageSize7};
    for (int i = 0; i < 7; ++i)
        out.*pageSizes[i] = row.integer(QStringLiteral("PageSize%1").arg(i + 1));

    // An empty slogan counts as a banner never set up. All four columns are then written together,
    // so a font already chosen is replaced too.
    if (row.text(QStringLiteral("Adv_Word")).isEmpty())
        updateXtbl(ctx.connection, row.value(QStringLiteral("ID")),
                   {{db::Name("Adv_Word"), QStringLiteral("质量第一.信誉至上.用心服务.顾客满意!")},
                    {db::Name("Adv_FontName"), QStringLiteral("华文新魏")},
                    {db::Name("Adv_FontSize"), 18},
                    {db::Name("Adv_FontColor"), QStringLiteral("clGreen")}});

    // The books columns came late: load what the set has, in order.
    if (!row.has(QStringLiteral("QYBJ")))
        return true;
    out.QYBJ = row.flag(QStringLiteral("QYBJ"));
    int S::*const months[] = {&S::QYND, &S::QYYF, &S::DQYF};
    const char* const monthColumns[] = {"QYND", "QYYF", "DQYF"};
    for (int i = 0; i < 3; ++i) {
        const QString column = QString::fromLatin1(monthColumns[i]);
        // The first missing column ends the load: a set with QYND but no QYYF keeps the defaults
        // for QYYF, DQYF and DJQ_JF, even if it has the later columns.
        if (!row.has(column))
            return true;
        out.*months[i] = row.integer(column);
    }
    if (row.has(QStringLiteral("DJQ_JF")))
        out.DJQ_JF = row.flag(QStringLiteral("DJQ_JF"));
    return true;
}

void loadOperatorAndDepartments(LoginContext& ctx)
{
    S& out = ctx.settings;
    db::Connection& c = ctx.connection;

    const QString customer = db::scalar(c, QStringLiteral("select MRKH from BM_YG where BM=:bm"),
                                        {{QStringLiteral("bm"), ctx.operatorCode}})
                                 .toString();
    // The operator's own customer overrides the one already loaded from GG_XTBL, so this must run
    // after that load. An operator without one keeps the set's customer.
    if (!customer.isEmpty())
        out.DEFAULT_KH = customer;

    // With several head offices the lowest code wins; with none the setting becomes empty.
    out.HeadOfficeDept = db::scalar(c, QStringLiteral("select BM from BM_BM where LX=:lx order by BM") + c.dialect().limit(1),
                                    {{QStringLiteral("lx"), QStringLiteral("总部")}})
                             .toString();

    QString kind;
    QString parent;
    {
        db::Query q(c, QStringLiteral("select LX,FL from BM_BM where BM=:bm"));
        q.bind(QStringLiteral("bm"), ctx.operatorDept).exec();
        // An unknown department leaves kind empty: it is then neither a clinic nor a franchise,
        // and ctx.operatorDept stays as it was.
        if (q.next()) {
            kind = q.value(QStringLiteral("LX")).toString();
            parent = q.value(QStringLiteral("FL")).toString();
        }
    }
    // A clinic holds no stock of its own: its store stands for it.
    if (kind == QStringLiteral("科室")) {
        // The clinic's code is saved before it is overwritten. For clinic 0301 with FL 03,
        // OperatorClinicDept becomes 0301 and ctx.operatorDept becomes 03. The parent is followed
        // one level only.
        out.OperatorClinicDept = ctx.operatorDept;
        ctx.operatorDept = parent;
        // The kind is read again for the parent, because the franchise test below is about the
        // store and not the clinic.
        kind = db::scalar(c, QStringLiteral("select LX from BM_BM where BM=:bm"), {{QStringLiteral("bm"), parent}})
                   .toString();
    } else {
        // On a repeated call this removes the previous operator's clinic. It also means
        // ctx.operatorDept must hold the operator's own department again, since a parent left by
        // an earlier call no longer leads back to the clinic.
        out.OperatorClinicDept.clear();
    }
    out.IsFranchiseDept = kind == QStringLiteral("加盟");
}

void loadDecimals(LoginContext& ctx)
{
    S& out = ctx.settings;
    QList<QPair<QString, int>> groups;  // FW, XSW in XH order
    {
        db::Query q(ctx.connection, QStringLiteral("select FW,XSW from GG_TB_XS order by XH"));
        q.exec();
        while (q.next())
            groups.append({q.value(0).toString(), q.value(1).toInt()});
    }
    const auto places = [&](const QString& field) {
        // The commas on both sides make the match a whole name: SL is found in ",SL,DJ," but not
        // in ",KCSL,". FW must therefore begin and end with a comma for its outer names to be
        // found.
        const QString framed = u',' + field + u',';
        // The first group in XH order wins when a field stands in several; a field in none gets 0
        // decimals.
        for (const auto& [fields, xsw] : groups)
            if (fields.contains(framed, Qt::CaseInsensitive))
                return xsw;
        return 0;
    };
    out.QtyDecimals = places(QStringLiteral("SL"));
    out.PriceDecimals = places(QStringLiteral("DJ"));
    out.DiscountDecimals = places(QStringLiteral("ZK"));
    out.PointsDecimals = places(QStringLiteral("BCJF"));
}

void applyRightsFlags(LoginContext& ctx)
{
    // The login name decides here, compared exactly, including letter case.
    const bool admin = ctx.loginName == QStringLiteral("admin");
    const auto lacks = [&](const char* key) { return !admin && !HasOtherRight(ctx.otherRights, QString::fromLatin1(key)); };
    // These settings are restrictions, so a missing right turns them on: without SEE_CB in the
    // rights text, HideCost is true.
    ctx.settings.HideCost = lacks("SEE_CB");
    ctx.settings.LimitMembersToDepts = lacks("SEE_ALL_HY");
    ctx.settings.DenyChangeBillDate = lacks("ChangeBillRQ");
}

bool hasTable(db::Connection& c, const QString& name)
{
    // A table counts as present when the connection reports at least one column for it.
    return !c.columnsOf(name).isEmpty();
}

}  // namespace

const QList<IniSetting>& DefaultIniSettings()
{
    // Built once on first call and then shared by reference. A new INI setting needs an entry here
    // and a member in SystemSettings; loadIni picks it up without further code. Some members
    // differ in name from their key, such as AmountDecimals for JD.
    static const QList<IniSetting> settings = {
        text("Public", "AppId", &S::AppId),
        secret("Public", "AppKey", &S::AppKey),
        text("Public", "JSFS", &S::JSFS),
        integer("Public", "FS", &S::FS, 0),
        text("Public", "QXFS", &S::QXFS),
        text("Public", "QXBTL", &S::QXBTL, QStringLiteral("9600")),
        text("Public", "QXSTR", &S::QXSTR),
        text("Public", "GXType", &S::GXType),
        text("Public", "GXPort", &S::GXPort),
        text("Public", "CardType", &S::CardType),
        text("Public", "CardPort", &S::CardPort),
        integer("Public", "JD", &S::AmountDecimals, 2),
        text("Public", "SeparatorL", &S::SeparatorL, QStringLiteral("[")),
        text("Public", "SeparatorR", &S::SeparatorR, QStringLiteral("]")),
        boolean("Public", "Allow_Beep", &S::Allow_Beep, false),
        boolean("Public", "PH_Auto", &S::PH_Auto, false),
        boolean("Public", "RKPH_Auto", &S::RKPH_Auto, false),
        boolean("Public", "Msfx_Auto", &S::Msfx_Auto, false),
        text("Public", "EnterpriseId", &S::EnterpriseId),
        text("Public", "Alihealth_EntId", &S::Alihealth_EntId),
        text("YB", "InterfaceType", &S::InsuranceVendor, QStringLiteral("无")),
        text("YB", "TradeType", &S::YB_TradeType),
        text("YB", "UserId", &S::YB_UserId),
        text("YB", "UserName", &S::YB_UserName),
        text("YB", "UserType", &S::YB_UserType, QStringLiteral("0")),
        text("YB", "UserLevel", &S::YB_UserLevel, QStringLiteral("3")),
        secret("YB", "Password", &S::YB_Password),
        text("YB", "District", &S::YB_District),
        integer("YB", "NeuSoftWait", &S::YB_NeuSoftWait, 120000),
        integer("YB", "BridgeTimeout", &S::YB_BridgeTimeout, 120),
        text("YB", "PreId", &S::YB_PreId),
        text("YB", "AppId", &S::YB_AppId),
        text("YB", "YSBM", &S::YB_YSBM),
        text("YB", "YSMC", &S::YB_YSMC),
        text("YB", "DiseaseCode", &S::YB_DiseaseCode),
        text("YB", "DiseaseName", &S::YB_DiseaseName),
        secret("YB", "Secret", &S::YB_Secret),
        secret("YB", "ServiceKey", &S::YB_ServiceKey),
        secret("YB", "ServSign", &S::YB_ServSign),
        text("YB", "ServiceAddress", &S::YB_ServiceAddress),
        text("YB", "ECCodeAddress", &S::YB_ECCodeAddress),
        text("YB", "CardAddress", &S::YB_CardAddress),
        text("YB", "CenterCode", &S::YB_CenterCode),
        boolean("YB", "WriteLog", &S::YB_WriteLog, true),
        text("YB", "RxPlatform", &S::YB_RxPlatform),
        text("SMS", "msgCodeId", &S::SMS_msgCodeId),
        text("SMS", "msgFirst", &S::SMS_msgFirst, QStringLiteral("您在本店消费情况如下：")),
        text("SMS", "msgRemark", &S::SMS_msgRemark, QStringLiteral("欢迎您的再次光临！")),
        boolean("SMS", "msgCz", &S::SMS_msgCz, false),
        boolean("SMS", "msgXf", &S::SMS_msgXf, false),
    };
    return settings;
}

QString ReadSecretKey(const IniFile& ini, const QString& section, const QString& key, QString* stored)
{
    const QString v = ini.ReadString(section, key, QString());
    // The raw text is handed out before opening, so a caller can tell an empty key from a sealed
    // one that could not be opened, although both return an empty string.
    if (stored)
        *stored = v;
    // A sealed value this user's key cannot open is no key at all, not the sealed text.
    return SecretBox::IsSealed(v) ? SecretBox::Open(v).value_or(QString()) : v;
}

void WriteSecretKey(IniFile& ini, const QString& section, const QString& key, const QString& plain)
{
    // Clearing a key writes an empty value instead of a sealed empty text, so that it reads as
    // unset.
    ini.WriteString(section, key, plain.isEmpty() ? QString() : SecretBox::Seal(plain));
}

bool HasOtherRight(const QString& otherRights, const QString& key)
{
    return RightsContain(otherRights, key);
}

void LoadSystemSettings(LoginContext& ctx)
{
    // Nothing of a previous load may survive, whichever step this one stops at.
    ctx.settings = SystemSettings{};
    S& out = ctx.settings;

    loadIni(ctx.ini, out);
    out.ShowPostSuccessMessage = true;

    // Starts as true and keeps that value when loadAccountSetOptions throws, so the rights flags
    // are still applied to a set that could be read only in part. Only a set without a GG_XTBL row
    // makes it false.
    bool hasOptions = true;
    try {
        // One try covers all three steps, so a missing required column also skips the operator,
        // department and decimals loads. For example, without TS_AUTO the members read before it
        // stay loaded, and everything after it keeps its default.
        hasOptions = loadAccountSetOptions(ctx);
        if (hasOptions) {
            loadOperatorAndDepartments(ctx);
            loadDecimals(ctx);
        }
    } catch (const db::DbError&) {
        // An older or damaged set: keep what was loaded and go on with the rights.
    }

    if (hasOptions)
        applyRightsFlags(ctx);

    // This runs outside the try, so a DbError from here reaches the caller. The table is tested
    // first because counting a missing one would fail.
    if (hasTable(ctx.connection, QStringLiteral("XSD_ZB")))
        out.SalesNoteCount = db::scalar(ctx.connection, QStringLiteral("select count(*) from XSD_ZB")).toInt();
}

void ReloadOperatorSettings(LoginContext& ctx)
{
    // The set's default customer first: the previous operator's own must not stay.
    ctx.settings.DEFAULT_KH = db::scalar(ctx.connection, QStringLiteral("select DEFAULT_KH from GG_XTBL")).toString();
    loadOperatorAndDepartments(ctx);
    // Uses the login name and rights text now in ctx, so both must already belong to the new
    // operator.
    applyRightsFlags(ctx);
}
