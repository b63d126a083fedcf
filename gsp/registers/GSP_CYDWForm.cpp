/*
 * Builds the descriptions of the carrier, driver and vehicle registers, together with the list and
 * edit windows that run on them. Each description is made once, on the first call of its function,
 * and the window constructors hand it to their base class, so a register's behaviour is changed in
 * its description rather than in a window. Drivers and vehicles are read through one shared query,
 * which asks the list window which carrier its box holds. The carrier register has a delete of its
 * own, since the other two tables point at its rows.
 */
#include "GSP_CYDWForm.h"

#include "db/Db.h"
#include "lists/Pickers.h"  // LoadCarrierLookup
#include "session/DMForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace gsp {

// A const at namespace scope is local to its file unless declared extern first, so the header that
// declares this one must stay included above.
const char* const kCarrierInUse = "该承运单位还有司机或车辆信息，不能删除！";

namespace {
// Stands for "no carrier chosen". It is compared for equality and never put into the SQL, so it
// works here as a marker and not as a LIKE pattern.
const QString kAll = QStringLiteral("%");

// What the three lists share: no period, department or conditions, and "编辑[&E]" (Alt+E finds it
// before 退出[&E]).
RegisterDescription carrierBase()
{
    RegisterDescription r;
    r.departmentColumn = {};
    r.departmentNameColumn = {};
    r.listValues = false;
    // Set in the shared base, so the three registers get it alike. A register that assigns its own
    // listExtras replaces this one whole and must then hide the button and set the caption itself.
    r.listExtras = [](TRegisterListForm& l) {
        l.tbTJ->hide();
        l.tbEdit->setText(QStringLiteral("编辑[&E]"));
    };
    r.operatorColumns = {"CZY"};
    return r;
}

// The carrier box of the driver and vehicle edit windows. It edits DWID, the carrier's ID, not the
// name the list shows. Unlike the list's box it does not ask the lookup for "ALL", because a
// member belongs to one carrier; both registers also check DWID as NotChosen.
EditControl carrierBox()
{
    EditControl c{QStringLiteral("承运单位："), "DWID", ControlKind::Lookup};
    c.lookup = [](TFormDM&, RowSet& rows) { LoadCarrierLookup(rows, QString()); };
    return c;
}

// Drivers or vehicles joined with their carrier (a member whose carrier is gone is not listed),
// of the carrier chosen in the box when one is.
void readMembers(TFormDM& dm, const RegisterListScope& scope, RowSet& rows, const QString& select,
                 const QString& alias)
{
    // The cast gives null when the scope has no list or its list is not a carrier member list; the
    // rows of every carrier are then read.
    const auto* list = qobject_cast<const TCarrierMemberList*>(scope.list);
    const QString key = list ? list->carrierKey() : kAll;
    QString sql = select;
    QList<QPair<QString, QVariant>> params;
    // The condition is appended with "and", so the select passed in must already have a where
    // clause and must call the carrier table C. With key "12" the driver query ends in "where
    // S.DWID=C.ID and C.ID=:carrier order by S.ID", with 12 bound; with "%" the middle condition
    // is absent and nothing is bound.
    if (key != kAll) {
        sql += QStringLiteral(" and C.ID=:carrier");
        // Bound as a number to match the ID column. Text that is not a number would become 0 here,
        // so the box must carry only IDs or "%".
        params.append({QStringLiteral("carrier"), key.toLongLong()});
    }
    rows.Open(sql + QStringLiteral(" order by ") + alias + QStringLiteral(".ID"), params);
    (void)dm;
}
}  // namespace

// The reference stays valid until the program ends, as the description is a function-local static;
// callers may keep it without owning it.
const RegisterDescription& CarrierRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r = carrierBase();
        r.code = QStringLiteral("CYDW");
        r.caption = QStringLiteral("承运单位管理");
        r.editCaption = QStringLiteral("承运单位");
        r.table = "GSP_CYDW";
        r.printShortName = QStringLiteral("CYDW");
        r.columns = {
            {"DWMC", QStringLiteral("单位名称"), 20},
            {"FZR", QStringLiteral("负责人"), 15},
            {"DH", QStringLiteral("电话"), 20},
            {"DZ", QStringLiteral("地址"), 20},
            {"YSJYXKZ", QStringLiteral("运输经营许可证"), 20},
            {"YSFWXYBH", QStringLiteral("运输服务协议编号"), 20},
            {"SWDJZ", QStringLiteral("税务登记证"), 20},
            {"YYZZ", QStringLiteral("营业执照"), 20},
            {"ZZJGDMZ", QStringLiteral("组织机构代码证"), 20},
            {"TSYPYSZZ", QStringLiteral("特殊药品运输资质"), 20},
            {"BZ", QStringLiteral("备注"), 20},
            {"CZY", QStringLiteral("操作员"), 10, false, true},
            {"SHR", QStringLiteral("审核人"), 10, false, true},
        };
        r.filterColumns = {"DWMC", "DZ", "DH", "FZR"};
        r.controls = {
            {QStringLiteral("单位名称："), "DWMC"},
            {QStringLiteral("负责人："), "FZR"},
            {QStringLiteral("地址："), "DZ"},
            {QStringLiteral("电话："), "DH"},
            {QStringLiteral("运输经营许可证："), "YSJYXKZ"},
            {QStringLiteral("运输服务协议编号："), "YSFWXYBH"},
            {QStringLiteral("税务登记证："), "SWDJZ"},
            {QStringLiteral("营业执照："), "YYZZ"},
            {QStringLiteral("组织机构代码证："), "ZZJGDMZ"},
            {QStringLiteral("特殊药品运输资质："), "TSYPYSZZ"},
            {QStringLiteral("备注："), "BZ"},
        };
        // Only the name is asked for by this description; the licence and certificate boxes may
        // stay empty.
        r.checks = {{"DWMC", QStringLiteral("单位名称"), CheckKind::Empty}};
        // A carrier its drivers or vehicles still name stays: deleted, they would be in no list.
        r.deleteRow = [](db::Connection& c, qint64 id, const QString&) {
            // One pair serves both statements below; the delete names :id three times, and all
            // three must receive this same value.
            const QList<QPair<QString, QVariant>> key{{QStringLiteral("id"), id}};
            // One statement checks and deletes, so a driver or vehicle added meanwhile keeps it.
            const int deleted = db::exec(c, QStringLiteral("delete from GSP_CYDW where ID=:id and not exists "
                                                           "(select 1 from GSP_SJXX where DWID=:id) and not exists "
                                                           "(select 1 from GSP_CLXX where DWID=:id)"),
                                         key);
            // Zero rows deleted has two causes, and the count tells them apart. Carrier 7 with one
            // driver: 0 deleted, 1 counted, so the refusal is thrown. Carrier 7 already deleted
            // elsewhere: 0 deleted, 0 counted, so the call ends quietly, the row being gone as
            // wanted.
            if (deleted == 0 &&
                db::scalar(c, QStringLiteral("select count(*) from GSP_CYDW where ID=:id"), key).toInt() > 0)
                throw DeleteRefused(QString::fromUtf8(kCarrierInUse));
        };
        // The constructors of both classes name CarrierRegister() themselves, so the pair given
        // here has to be the one built on this same description.
        UseWindowClasses<TFormGSP_CYDW_List, TFormGSP_CYDW_Add>(r);
        return r;
    }();
    return d;
}

const RegisterDescription& DriverRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r = carrierBase();
        r.code = QStringLiteral("SJXX");
        r.caption = QStringLiteral("司机信息管理");
        r.editCaption = QStringLiteral("司机信息");
        r.table = "GSP_SJXX";
        r.printShortName = QStringLiteral("SJXX");
        // DWMC is not typed in the edit window: it comes from the carrier's row through the join
        // in readList, while the edit window sets DWID.
        r.columns = {
            {"DWMC", QStringLiteral("承运单位"), 20},
            {"XM", QStringLiteral("司机姓名"), 15},
            {"XB", QStringLiteral("司机性别"), 15, true},
            {"SFZH", QStringLiteral("身份证号"), 20},
            {"JSZH", QStringLiteral("驾驶证号"), 20},
            {"JKZK", QStringLiteral("健康状况"), 20},
            {"PXQK", QStringLiteral("培训情况"), 20},
            {"BZ", QStringLiteral("备注"), 20},
            {"CZY", QStringLiteral("操作员"), 10, false, true},
            {"SHR", QStringLiteral("审核人"), 10, false, true},
        };
        // The carrier's name is left out of the filter columns; the carrier box of the list
        // narrows by carrier instead.
        r.filterColumns = {"XM", "XB", "SFZH", "JSZH"};
        EditControl sex{QStringLiteral("性    别："), "XB", ControlKind::Combo};
        sex.items = {QStringLiteral("男"), QStringLiteral("女")};
        r.controls = {
            carrierBox(),
            {QStringLiteral("司机姓名："), "XM"},
            sex,
            {QStringLiteral("身份证号："), "SFZH"},
            {QStringLiteral("驾驶证号："), "JSZH"},
            {QStringLiteral("健康状况："), "JKZK"},
            {QStringLiteral("培训情况："), "PXQK"},
            {QStringLiteral("备注："), "BZ"},
        };
        // The default is one of the two items of the combo above; keep them in step if the items
        // change.
        r.defaults = {{db::Name("XB"), QStringLiteral("男")}};
        r.checks = {{"DWID", QStringLiteral("承运单位"), CheckKind::NotChosen},
                    {"XM", QStringLiteral("司机姓名"), CheckKind::Empty}};
        // A query of its own is needed because the carrier's name lies in another table. S is both
        // the alias in the select and the one the order by uses, so the two arguments must agree.
        r.readList = [](TFormDM& dm, const RegisterListScope& scope, RowSet& rows) {
            readMembers(dm, scope, rows,
                        QStringLiteral("select C.DWMC,S.* from GSP_SJXX S,GSP_CYDW C where S.DWID=C.ID"),
                        QStringLiteral("S"));
        };
        UseWindowClasses<TFormGSP_SJXX_List, TFormGSP_SJXX_Add>(r);
        return r;
    }();
    return d;
}

const RegisterDescription& VehicleRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r = carrierBase();
        r.code = QStringLiteral("CLXX");
        r.caption = QStringLiteral("车辆信息管理");
        r.editCaption = QStringLiteral("车辆信息");
        r.table = "GSP_CLXX";
        r.printShortName = QStringLiteral("CLXX");
        r.columns = {
            {"DWMC", QStringLiteral("承运单位"), 20},
            {"CLMC", QStringLiteral("车辆名称"), 15},
            {"CPH", QStringLiteral("车牌号"), 15},
            {"CLLX", QStringLiteral("车辆类型"), 20},
            {"CLZK", QStringLiteral("车辆状况"), 20},
            {"BXQK", QStringLiteral("保险情况"), 20},
            {"BZ", QStringLiteral("备注"), 20},
            {"CZY", QStringLiteral("操作员"), 10, false, true},
            {"SHR", QStringLiteral("审核人"), 10, false, true},
        };
        r.filterColumns = {"CLMC", "CPH", "CLLX", "CLZK", "BXQK"};
        // 保险情况 is shown below 车况 but third in the tab order.
        r.controls = {
            carrierBox(),
            {QStringLiteral("车辆名称："), "CLMC"},
            {QStringLiteral("车牌号："), "CPH"},
            {QStringLiteral("保险情况："), "BXQK"},
            {QStringLiteral("车辆类型："), "CLLX"},
            {QStringLiteral("车况："), "CLZK"},
            {QStringLiteral("备注："), "BZ"},
        };
        // The carrier is checked as NotChosen because it is picked from a lookup; the typed name
        // and plate number are checked as Empty.
        r.checks = {{"DWID", QStringLiteral("承运单位"), CheckKind::NotChosen},
                    {"CLMC", QStringLiteral("车辆名称"), CheckKind::Empty},
                    {"CPH", QStringLiteral("车牌号"), CheckKind::Empty}};
        // The vehicle counterpart of the driver query, with L as the alias: all vehicles in order
        // of L.ID, or those of the chosen carrier.
        r.readList = [](TFormDM& dm, const RegisterListScope& scope, RowSet& rows) {
            readMembers(dm, scope, rows,
                        QStringLiteral("select C.DWMC,L.* from GSP_CLXX L,GSP_CYDW C where L.DWID=C.ID"),
                        QStringLiteral("L"));
        };
        UseWindowClasses<TFormGSP_CLXX_List, TFormGSP_CLXX_Add>(r);
        return r;
    }();
    return d;
}

TFormGSP_CYDW_List::TFormGSP_CYDW_List(QWidget* owner, TFormDM& dm) : TRegisterListForm(owner, dm, CarrierRegister()) {}

// The box is created only after the base constructor has run. Until then the object is not yet a
// TCarrierMemberList to qobject_cast, so a read started from the base constructor would take every
// carrier instead of touching the unset pointer.
TCarrierMemberList::TCarrierMemberList(QWidget* owner, TFormDM& dm, const RegisterDescription& d)
    : TRegisterListForm(owner, dm, d), carriers_(dm.MainConnection)
{
    DBLookupComboboxEh_DW = new QComboBox(this);
    DBLookupComboboxEh_DW->setObjectName(QStringLiteral("DBLookupComboboxEh_DW"));
    DBLookupComboboxEh_DW->setEditable(false);
    DBLookupComboboxEh_DW->setMinimumWidth(160);
    LoadCarrierLookup(carriers_, QStringLiteral("ALL"));
    // The key is stored as text, because the search for "%" below and carrierKey() both work on
    // strings. Without the conversion a numeric ID would be held as a number beside a textual "%".
    for (int r = 0; r < carriers_.count(); ++r)
        DBLookupComboboxEh_DW->addItem(carriers_.value(r, "MC").toString(), carriers_.value(r, "BM").toString());
    // Starts on the row for all carriers. If the lookup has no "%" row, findData gives -1 and
    // nothing is selected, which carrierKey() also reads as all.
    DBLookupComboboxEh_DW->setCurrentIndex(DBLookupComboboxEh_DW->findData(kAll));
    // Choosing a carrier queries nothing: the next 汇总 lists its rows.
    addToPeriodBar(new QLabel(QStringLiteral("承运单位："), this));
    addToPeriodBar(DBLookupComboboxEh_DW);
}

QString TCarrierMemberList::carrierKey() const
{
    // With no current item the data is an invalid variant and turns into an empty string, so
    // callers get "%" or a key, never an empty text.
    const QString key = DBLookupComboboxEh_DW->currentData().toString();
    return key.isEmpty() ? kAll : key;
}

// Adds only the choice of description; the box and carrierKey() come from the base class, as they
// do for the vehicle list.
TFormGSP_SJXX_List::TFormGSP_SJXX_List(QWidget* owner, TFormDM& dm) : TCarrierMemberList(owner, dm, DriverRegister()) {}

TFormGSP_CLXX_List::TFormGSP_CLXX_List(QWidget* owner, TFormDM& dm) : TCarrierMemberList(owner, dm, VehicleRegister()) {}

TFormGSP_CYDW_Add::TFormGSP_CYDW_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, CarrierRegister(), parent)
{
}

TFormGSP_SJXX_Add::TFormGSP_SJXX_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, DriverRegister(), parent)
{
}

TFormGSP_CLXX_Add::TFormGSP_CLXX_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, VehicleRegister(), parent)
{
}

}  // namespace gsp
