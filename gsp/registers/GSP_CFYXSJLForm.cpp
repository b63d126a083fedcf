/*
 * Shows prescription drug sales as a read-only style record list, one sale joined with the
 * prescription it names, and narrows it by nine filters. The window collects the filter texts in
 * filters(), and the description's listFilter hook turns them into SQL through
 * PrescriptionFilter(). The staff boxes are refilled whenever the department changes, and a typed
 * or picked medicine is resolved to its code before it is useful as a filter. The query helpers
 * take a connection or dialect and no window, so they can be used apart from it.
 */
#include "GSP_CFYXSJLForm.h"
#include "RecordFields.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace gsp {

namespace {

using namespace fields;

// Stands for all departments. PrescriptionStaff() tests it by equality and never puts it into a
// query; any other text is taken as one department's code.
const QString kAll = QStringLiteral("%");

// Null for any other window, and also while the base constructor runs, when the filter boxes do
// not exist yet. Callers must handle null.
const TFormGSP_CFYXSJL_List* asPrescriptions(const TRegisterListForm& w)
{
    return qobject_cast<const TFormGSP_CFYXSJL_List*>(&w);
}

RecordDescription prescriptions()
{
    RecordDescription r;
    r.code = QStringLiteral("CFYXSJL");
    r.caption = QStringLiteral("处方药销售记录");
    r.printShortName = r.code;
    // The sale and the prescription it names: a sale without one, or naming none that exists, is
    // no row; one row per sale, however many lines it has.
    r.header = "XSD_ZB";
    r.lines = "CFD_ZB";
    // Z is the sale and C the prescription in the expressions below. PrescriptionFilter() spells
    // out both aliases too, so renaming one means changing it there as well.
    r.linesAlias = "C";
    r.headerKey = "ID_CFD";
    r.withMedicine = false;
    r.orderBy = QStringLiteral("Z.RQ,C.ID");
    r.conditionCode.clear();
    r.costColumns.clear();
    // The number is the prescription's, the one its filter compares.
    r.fields = {
        text("ID", "C.ID", "处方单号", 20, 1),
        date("RQ", "Z.RQ", "日期", 2),
        text("CFLY", "C.CFLY", "处方来源", 20, 3),
        text("XM", "C.XM", "患者姓名", 10, 4),
        text("XB", "C.XB", "性别", 4, 5, true),
        text("NL", "C.NL", "年龄", 4, 6, true),
        text("DZ", "C.DZ", "住址", 50, 7),
        text("DH", "C.DH", "电话", 20, 8),
        text("SFZH", "C.SFZH", "身份证号", 20, 9),
        text("hi_rxno", "C.hi_rxno", "门诊处方号", 20, 10),
        text("CFYS", "C.CFYS", "处方医师", 10, 11),
        text("NR", "Z.NR", "处方内容", 50, 12),
        decimal("YJS", "Z.YJS", "金额", 13),
        text("SFYS", "C.SFYS", "审方药师", 10, 14),
        text("TPRY", "C.TPRY", "调配人员", 10, 15),
        text("SHR", "Z.SHR", "核对人", 10, 16),
        text("BZ", "C.BZ", "备注", 50, 17),
    };
    // The boxes are read when the hook is called, so a filter changed after the last query takes
    // effect at the next one. A window that fails the cast is left unfiltered.
    r.listFilter = [](TRegisterListForm& w) {
        const TFormGSP_CFYXSJL_List* list = asPrescriptions(w);
        return list ? PrescriptionFilter(w.dm().MainConnection.dialect(), list->filters()) : SqlFilter{};
    };
    // Gives the report the three staff names as the boxes show them. An empty box still answers
    // with an empty text, while nullopt means that the name is not one handled here.
    r.reportValue = [](const TRegisterListForm& w, const QString& name) -> std::optional<QVariant> {
        const TFormGSP_CFYXSJL_List* list = asPrescriptions(w);
        if (!list)
            return std::nullopt;
        if (name == QStringLiteral("处方医师"))
            return QVariant(list->ComboBox_CFYS->currentText());
        if (name == QStringLiteral("审方药师"))
            return QVariant(list->ComboBox_SFYS->currentText());
        if (name == QStringLiteral("调配人员"))
            return QVariant(list->ComboBox_TPRY->currentText());
        return std::nullopt;
    };
    r.makeWindow = [](QWidget* owner, TFormDM& dm) -> TRecordViewForm* { return new TFormGSP_CFYXSJL_List(owner, dm); };
    return r;
}

}  // namespace

// Joins the filled filters with "and"; empty ones add neither condition nor parameter. With doctor
// "X" and number "12" the result is "C.CFYS=:cf_cfys and C.ID=:cf_id" with two parameters, and
// with nothing filled both sql and params stay empty.
SqlFilter PrescriptionFilter(const db::Dialect& d, const PrescriptionFilters& f)
{
    QStringList where;
    SqlFilter out;
    // Only fixed column and parameter names enter the SQL text; what the user typed is bound as a
    // value. Each call needs a parameter name of its own, since all conditions end up in one
    // statement.
    const auto equal = [&](const QString& value, db::Name column, const char* param) {
        if (value.isEmpty())
            return;
        where << column.sql(d) + QStringLiteral("=:") + QString::fromLatin1(param);
        out.params << qMakePair(QString::fromLatin1(param), QVariant(value));
    };
    const auto contains = [&](const QString& value, db::Name column, const char* param) {
        if (value.isEmpty())
            return;
        // Binds the parameter and value MatchText() returns, not the raw text, because the
        // condition it built belongs with them.
        const db::TextCondition m = db::MatchText(d, column, QString::fromLatin1(param), value);
        where << m.sql;
        out.params << qMakePair(m.param, QVariant(m.value));
    };
    equal(f.doctor, "C.CFYS", "cf_cfys");
    equal(f.pharmacist, "C.SFYS", "cf_sfys");
    equal(f.dispenser, "C.TPRY", "cf_tpry");
    equal(f.outpatient, "C.hi_rxno", "cf_rxno");
    // Asks whether the sale has such a line instead of joining the lines, so a sale with two lines
    // of the same medicine is still one row. The code must match in full.
    if (!f.drug.isEmpty()) {
        where << QStringLiteral("Z.ID in (select ID from XSD_MX where YPBM=:cf_yp)");
        out.params << qMakePair(QStringLiteral("cf_yp"), QVariant(f.drug));
    }
    equal(f.number, "C.ID", "cf_id");
    contains(f.name, "C.XM", "cf_xm");
    contains(f.address, "C.DZ", "cf_dz");
    contains(f.telephone, "C.DH", "cf_dh");
    out.sql = where.join(QStringLiteral(" and "));
    return out;
}

// Lists the staff whose GW matches the post, ordered by department and code. There is no distinct,
// so two employees with the same name appear twice.
QStringList PrescriptionStaff(db::Connection& c, const QString& post, const QString& department)
{
    const db::TextCondition m = db::MatchText(c.dialect(), "GW", QStringLiteral("gw"), post);
    QString sql = QStringLiteral("select MC from BM_YG where ") + m.sql;
    // The department alone, not those under it.
    const bool one = department != kAll;
    if (one)
        sql += QStringLiteral(" and BMBM=:bm");
    db::Query q(c, sql + QStringLiteral(" order by BMBM,BM"));
    // The bm parameter is bound under the same condition that put its placeholder into the text,
    // so the two must change together.
    q.bind(m.param, m.value);
    if (one)
        q.bind(QStringLiteral("bm"), department);
    q.exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Text from the picker is an exact code and matches BM alone. Typed text may be a code or part of
// JP, and can therefore give several rows. No match leaves a count of 0 for the caller to handle.
void FindPrescriptionDrugs(db::Connection& c, const QString& text, bool typed, RowSet& matches)
{
    QString sql = QStringLiteral("select * from BM_YP where BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), text}};
    if (typed) {
        const db::SearchCondition m = db::CodeOrColumnsContain(c.dialect(), db::Name("BM_YP"), {db::Name("BM")}, QStringLiteral("bm"),
                                                               {db::Name("JP")}, {}, QStringLiteral("jp"), text);
        sql = QStringLiteral("select * from BM_YP where ") + m.sql;
        // The bm entry stays in the list, as the typed condition is built with that name too; its
        // further parameters are added behind it.
        params.append(m.params);
    }
    matches.Open(sql + QStringLiteral(" order by LB,BM"), params);
}

const RecordDescription& PrescriptionRecord()
{
    static const RecordDescription r = prescriptions();
    return r;
}

// The base builds the bar, the grid and the department box first. The constructor then adds the
// filters, the footer and the connections, and fills the staff boxes last, when all the widgets
// they need exist.
TFormGSP_CFYXSJL_List::TFormGSP_CFYXSJL_List(QWidget* owner, TFormDM& dm)
    : TRecordViewForm(owner, dm, PrescriptionRecord())
{
    lbDepartment->setText(QStringLiteral("部    门："));
    // Both pointers name the same button. After the renaming, a search by object name finds it as
    // "tbBL" only.
    tbBL = tbSZBL;
    tbBL->setObjectName(QStringLiteral("tbBL"));

    // The filters, a row of their own under the period bar.
    auto* filters = new QGridLayout;
    filters->setObjectName(QStringLiteral("PanelFilters"));
    // Counts the filters placed so far, five to a row with two grid columns each. The telephone is
    // number 7: row 7 / 5 = 1, label in column 2 * 2 = 4 and edit in column 5.
    int at = 0;
    const auto place = [&](const char* label, QWidget* w, QWidget* beside = nullptr) {
        const int row = at / 5;
        const int column = (at % 5) * 2;
        filters->addWidget(new QLabel(QString::fromUtf8(label), this), row, column);
        if (beside) {
            auto* pair = new QHBoxLayout;
            pair->addWidget(w, 1);
            pair->addWidget(beside);
            filters->addLayout(pair, row, column + 1);
        } else {
            filters->addWidget(w, row, column + 1);
        }
        ++at;
    };
    const auto staffBox = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        // The names are offers: whatever text it holds is the filter.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(100);
        return box;
    };
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    ComboBox_CFYS = staffBox("ComboBox_CFYS");
    ComboBox_SFYS = staffBox("ComboBox_SFYS");
    ComboBox_TPRY = staffBox("ComboBox_TPRY");
    Edit_YPBM = edit("Edit_YPBM");
    btCode = new QPushButton(QStringLiteral("..."), this);
    btCode->setObjectName(QStringLiteral("btCode"));
    btCode->setAutoDefault(false);
    btCode->setFixedWidth(28);
    stYPMC = new QLabel(this);
    stYPMC->setObjectName(QStringLiteral("stYPMC"));
    stYPMC->setMinimumWidth(120);
    Edit_BillNo = edit("Edit_BillNo");
    Edit_CustomerName = edit("Edit_CustomerName");
    Edit_Addr = edit("Edit_Addr");
    Edit_Tele = edit("Edit_Tele");
    Edit_hi_rxno = edit("Edit_hi_rxno");
    place("处方医师：", ComboBox_CFYS);
    place("审方药师：", ComboBox_SFYS);
    place("调配人员：", ComboBox_TPRY);
    // The code edit and its button share one holder, because place() takes a single widget plus
    // one beside it. Zero margins keep the edit in line with its neighbours.
    auto* drug = new QWidget(this);
    auto* drugRow = new QHBoxLayout(drug);
    drugRow->setContentsMargins(0, 0, 0, 0);
    drugRow->addWidget(Edit_YPBM, 1);
    drugRow->addWidget(btCode);
    place("药品名称：", drug, stYPMC);
    place("处方单号：", Edit_BillNo);
    place("姓名：", Edit_CustomerName);
    place("地    址：", Edit_Addr);
    place("电    话：", Edit_Tele);
    place("门诊处方号：", Edit_hi_rxno);
    // Index 2 counts the items the base has put into the column, so a change of their order there
    // moves this row too.
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->insertLayout(2, filters);

    // The footer: "合计" under the date, the amounts' sum.
    for (GridColumn& g : DBGridEh1->columns()) {
        if (g.field.compare(QLatin1String("RQ"), Qt::CaseInsensitive) == 0)
            g.footer = QStringLiteral("合计");
        else if (g.field.compare(QLatin1String("YJS"), Qt::CaseInsensitive) == 0)
            g.footer = QStringLiteral("sum");
    }
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->applyColumns();

    // editingFinished comes on Enter and on leaving the field, but not from setText(), so the code
    // written back by LookupDrug() does not start another lookup.
    connect(Edit_YPBM, &QLineEdit::editingFinished, this, &TFormGSP_CFYXSJL_List::Edit_YPBMExit);
    connect(btCode, &QPushButton::clicked, this, &TFormGSP_CFYXSJL_List::btCodeClick);
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this,
            &TFormGSP_CFYXSJL_List::DBLookupComboboxEh_BMKeyValueChanged);
    // The box stands on 全部: every department's staff.
    DBLookupComboboxEh_BMKeyValueChanged();
}

// Rebuilds all three staff lists, which also drops any name typed or chosen before the department
// changed.
void TFormGSP_CFYXSJL_List::DBLookupComboboxEh_BMKeyValueChanged()
{
    // With no current entry there is no data to read, so the staff of all departments are offered.
    const QString department = DBLookupComboboxEh_BM->currentIndex() < 0 ? kAll : DBLookupComboboxEh_BM->currentData().toString();
    const std::pair<QComboBox*, const char*> lists[] = {
        {ComboBox_CFYS, "处方开据岗"}, {ComboBox_SFYS, "处方审核岗"}, {ComboBox_TPRY, "处方调配岗"}};
    for (const auto& [box, post] : lists) {
        box->clear();
        // Filling an empty combo box makes its first entry current. Left so, that name would act
        // as a filter, which is why the index and the text are reset afterwards.
        box->addItems(PrescriptionStaff(dm().MainConnection, QString::fromUtf8(post), department));
        // Offers only: nothing is chosen for the user.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

void TFormGSP_CFYXSJL_List::Edit_YPBMExit() { LookupDrug(Edit_YPBM->text(), true); }

// Replaces the text with the code of one medicine and shows its name beside it. If nothing matches
// or the choice is abandoned, the edit keeps what it held.
void TFormGSP_CFYXSJL_List::LookupDrug(const QString& text, bool typed)
{
    if (text.isEmpty())
        return;
    RowSet matches(dm().MainConnection);
    FindPrescriptionDrugs(dm().MainConnection, text, typed, matches);
    if (matches.count() == 0) {
        // The text stays, and 汇总 finds no sale of such a code.
        MsgBox(this, QStringLiteral("无符合条件的药品！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    // The choice window is needed only for several matches; a single one must not fail because
    // that window is unavailable.
    if (matches.count() > 1 && !Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), this))
        return;
    int row = 0;
    if (PickFromDrugMatches(dm(), matches, QString(), row))
        return;
    // A negative row falls back to the first match, which exists because a count of 0 has already
    // returned: -1 becomes 0.
    row = std::max(row, 0);
    Edit_YPBM->setText(matches.value(row, QStringLiteral("BM")).toString());
    stYPMC->setText(matches.value(row, QStringLiteral("MC")).toString());
}

void TFormGSP_CFYXSJL_List::btCodeClick()
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP"), QStringLiteral("药品选择"), this))
        return;
    // The list goes in with the call and comes back with the picked code in first place, hence the
    // check for an empty list as well as for a refusal.
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty())
        return;
    Edit_YPBM->setText(params.first());
    // Looks the picked code up exactly, so that "100" cannot also bring up "1001" and ask the user
    // to choose again.
    LookupDrug(params.first(), false);
}

// Takes the texts as shown, untrimmed. For the staff boxes that is the edit text, so a name not on
// the list filters as well.
PrescriptionFilters TFormGSP_CFYXSJL_List::filters() const
{
    PrescriptionFilters f;
    f.doctor = ComboBox_CFYS->currentText();
    f.pharmacist = ComboBox_SFYS->currentText();
    f.dispenser = ComboBox_TPRY->currentText();
    f.outpatient = Edit_hi_rxno->text();
    f.drug = Edit_YPBM->text();
    f.number = Edit_BillNo->text();
    f.name = Edit_CustomerName->text();
    f.address = Edit_Addr->text();
    f.telephone = Edit_Tele->text();
    return f;
}

}  // namespace gsp
