/*
 * Describes two registers as data, the pharmacists in GSP_YSXX and their duty records in
 * GSP_YSZGFWJL, and feeds each description to list and edit windows whose constructors only pass
 * it to the base class. Each description is a function-local static, built on the first call and
 * shared from then on. The registers meet in the duty edit window: its name box is filled from
 * GSP_YSXX, and a name typed or picked there makes LookupPharmacist copy that person's sex, age
 * and card number into the duty row. The defaults and the lookup depend on the item texts of the
 * boxes, so those texts have to stay in step.
 */
#include "GSP_YSXXForm.h"

#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace gsp {

namespace {
// Items of the XB box in both registers. LookupPharmacist selects by this text, so a stored sex
// that is not among the items leaves the box with no selection.
const QStringList kSexes = {QStringLiteral("男"), QStringLiteral("女")};

// The first pharmacist of the name (by ID) gives sex, age and ID-card number; an unknown name
// empties them.
void LookupPharmacist(TRegisterEditForm& w, const QString& name)
{
    // The name goes into the record before the query, so it is kept even when no pharmacist bears
    // it.
    RegisterRecord& record = w.record();
    record.setValue("XM", name);
    // These stay invalid when no row matches and are written all the same, so the sex, age and
    // card number of the name entered before cannot remain beside a new one.
    QVariant sex, age, card;
    // The match is exact, so while a name is being typed its unfinished forms usually find nothing
    // and blank the three values until the last character is in. Of two namesakes with IDs 3 and
    // 8, the row with ID 3 is read.
    db::Query q(record.dm().MainConnection, QStringLiteral("select XB, NL, SFZH from GSP_YSXX where XM=:xm order by ID"));
    q.bind(QStringLiteral("xm"), name).exec();
    if (q.next()) {
        sex = q.value(0);
        age = q.value(1);
        card = q.value(2);
    }
    record.setValue("XB", sex);
    record.setValue("NL", age);
    record.setValue("SFZH", card);
    // Only the three dependent controls are refreshed; the name box is left alone because the user
    // may still be typing in it.
    auto* box = qobject_cast<QComboBox*>(w.control(QStringLiteral("XB")));
    box->setCurrentIndex(sex.toString().isEmpty() ? -1 : box->findText(sex.toString()));
    w.edit(QStringLiteral("NL"))->setText(age.toString());
    w.edit(QStringLiteral("SFZH"))->setText(card.toString());
    w.markChanged();
}
}  // namespace

// The reference stays valid for the rest of the run, and every call after the first returns the
// same object.
const RegisterDescription& PharmacistRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("YSXX");
        r.caption = QStringLiteral("药师信息表");
        r.editCaption = QStringLiteral("药师信息");
        r.table = "GSP_YSXX";
        // No period: every pharmacist of the departments, whatever the certificate's validity.
        r.printShortName = QStringLiteral("YSXX");
        r.conditionCode = QStringLiteral("GSP_YSXX");
        r.listValues = false;
        // The list shows the department's name BMMC, while the edit control and the required check
        // work on its code BMBM.
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},     {"XM", QStringLiteral("姓名"), 15},
            {"XB", QStringLiteral("性别"), 15},       {"NL", QStringLiteral("年龄"), 15},
            {"SFZH", QStringLiteral("身份证号"), 15}, {"ZYZG", QStringLiteral("职业资格"), 15},
            {"ZSBH", QStringLiteral("证书编号"), 15}, {"YXQ", QStringLiteral("有效期"), 10, true},
            {"SFGP", QStringLiteral("是否挂牌"), 10, true}, {"CZY", QStringLiteral("操作员"), 10},
        };
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            {QStringLiteral("姓    名："), "XM"},
            EditControl{.label = QStringLiteral("性    别："), .column = "XB", .kind = ControlKind::Choice, .items = kSexes},
            {QStringLiteral("年    龄："), "NL"},
            {QStringLiteral("身份证号："), "SFZH"},
            {QStringLiteral("有 效 期："), "YXQ", ControlKind::Date},
            EditControl{.label = QStringLiteral("职业资格："),
                        .column = "ZYZG",
                        .kind = ControlKind::Combo,
                        .items = {QStringLiteral("执业药师"), QStringLiteral("临床执业、助理医师"),
                                  QStringLiteral("口腔执业药师"), QStringLiteral("中医师")}},
            {QStringLiteral("证书编号："), "ZSBH"},
            EditControl{.label = QStringLiteral("是否挂牌："),
                        .column = "SFGP",
                        .kind = ControlKind::Combo,
                        .items = {QStringLiteral("是"), QStringLiteral("否")}},
        };
        // Both defaults must be spelled exactly like an item of their box: 男 in kSexes and 是 in
        // the SFGP items below the certificate number.
        r.defaults = {{db::Name("XB"), QStringLiteral("男")}, {db::Name("SFGP"), QStringLiteral("是")}};
        // Age, validity and certificate number are not in this list, so a row may be saved without
        // them as far as these checks go.
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen, true},
                    {"XM", QStringLiteral("姓名"), CheckKind::Empty},
                    {"SFZH", QStringLiteral("身份证号"), CheckKind::Empty},
                    {"ZYZG", QStringLiteral("职业资格"), CheckKind::Empty}};
        r.operatorColumns = {"CZY"};
        // A certificate entered new runs a year from today; shown and printed, never reminded.
        r.afterLoad = [](TRegisterEditForm& w) {
            // An existing row keeps its stored date. For a new one 365 days are counted, not a
            // calendar year: 2023-03-01 gives 2024-02-29, because a leap day lies between. The day
            // comes from the session, not from the computer's clock.
            if (w.record().isNew())
                w.picker(QStringLiteral("YXQ"))->setDate(w.record().dm().SessionDate.addDays(365));
        };
        // The print has no period: only the department is answered.
        r.reportValue = [](const TRegisterListForm& l, const QString& name) -> std::optional<QVariant> {
            if (name == QStringLiteral("部门"))
                return QVariant(l.DBLookupComboboxEh_BM->currentText());
            // An empty optional says that this hook has no answer for the name, as opposed to
            // answering with an empty value.
            return std::nullopt;
        };
        // Only the types are passed. The constructors of these windows call PharmacistRegister()
        // themselves, so none may be created while this initializer is still running.
        UseWindowClasses<TFormGSP_YSXX_List, TFormGSP_YSXX_Add>(r);
        return r;
    }();
    return d;
}

const RegisterDescription& OnDutyRegister()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("YSZGFWJL");
        r.caption = QStringLiteral("药师在岗服务记录");
        r.editCaption = r.caption;
        r.table = "GSP_YSZGFWJL";
        // With a date column this list is bound to a period, which the pharmacist register does
        // without.
        r.dateColumn = "FWSJ";
        r.dateLabel = QStringLiteral("日期范围：");
        r.printShortName = QStringLiteral("YSZGFWJL");
        r.conditionCode = QStringLiteral("GSP_YSZGFWJL");
        r.columns = {
            {"BMMC", QStringLiteral("部门"), 15},     {"XM", QStringLiteral("姓名"), 15},
            {"XB", QStringLiteral("性别"), 15},       {"NL", QStringLiteral("年龄"), 15},
            {"SFZH", QStringLiteral("身份证号"), 15},
            RegisterColumn{.field = "FWSJ", .title = QStringLiteral("服务时间"), .width = 16, .format = QStringLiteral("yyyy-MM-dd hh:mm:ss")},
            {"FWLX", QStringLiteral("服务类型"), 12}, {"CZY", QStringLiteral("操作员"), 10},
        };
        r.controls = {
            {QStringLiteral("部    门："), "BMBM", ControlKind::Department},
            // Offers every pharmacist's name (the window fills it from the pharmacist register).
            {QStringLiteral("药师姓名："), "XM", ControlKind::Combo},
            EditControl{.label = QStringLiteral("性    别："), .column = "XB", .kind = ControlKind::Choice, .items = kSexes},
            {QStringLiteral("年    龄："), "NL"},
            {QStringLiteral("身份证号："), "SFZH"},
            {QStringLiteral("服务时间："), "FWSJ", ControlKind::DateTime},
            EditControl{.label = QStringLiteral("服务类型："),
                        .column = "FWLX",
                        .kind = ControlKind::Combo,
                        .items = {QStringLiteral("到岗"), QStringLiteral("离岗")}},
        };
        r.defaults = {{db::Name("FWLX"), QStringLiteral("到岗")}};
        // Sex, age and card number are not required, so a name that LookupPharmacist cannot find
        // still passes these checks.
        r.checks = {{"BMBM", QStringLiteral("部门"), CheckKind::NotChosen, true},
                    {"XM", QStringLiteral("药师姓名"), CheckKind::Empty},
                    {"FWLX", QStringLiteral("服务类型"), CheckKind::Empty}};
        r.operatorColumns = {"CZY"};
        r.editExtras = [](TRegisterEditForm& w) {
            auto* names = qobject_cast<QComboBox*>(w.control(QStringLiteral("XM")));
            // Emptied first, so that the box holds nothing but the names read from GSP_YSXX.
            names->clear();
            FillDistinctValues(w.record().dm().MainConnection, "GSP_YSXX", "XM", names);
            // A combo box selects its first entry when it is filled; without this a new row would
            // open with some pharmacist's name already showing.
            names->setCurrentIndex(-1);
            // Only what the user types or picks looks the pharmacist up, not a row being shown.
            QObject::connect(names->lineEdit(), &QLineEdit::textEdited, &w,
                             [&w](const QString& text) { LookupPharmacist(w, text); });
            // Picking from the drop-down does not raise textEdited, hence the second connection.
            // The window is the context object of both, so they end with it and the captured
            // reference cannot outlive it.
            QObject::connect(names, &QComboBox::textActivated, &w, [&w](const QString& text) { LookupPharmacist(w, text); });
        };
        UseWindowClasses<TFormGSP_YSZGFWJL_List, TFormGSP_YSZGFWJL_Add>(r);
        return r;
    }();
    return d;
}

TFormGSP_YSXX_List::TFormGSP_YSXX_List(QWidget* owner, TFormDM& dm) : TRegisterListForm(owner, dm, PharmacistRegister())
{
}

TFormGSP_YSXX_Add::TFormGSP_YSXX_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, PharmacistRegister(), parent)
{
}

TFormGSP_YSZGFWJL_List::TFormGSP_YSZGFWJL_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, OnDutyRegister())
{
}

TFormGSP_YSZGFWJL_Add::TFormGSP_YSZGFWJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : TRegisterEditForm(owner, dm, OnDutyRegister(), parent)
{
}

}  // namespace gsp
