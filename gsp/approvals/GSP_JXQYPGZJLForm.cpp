/*
 * Keeps the register of medicines close to expiry: the description of its list, the record with
 * its database work, and the window that edits it. The window shows the record's rows through a
 * model and changes them in memory; the database is written only by Save, in one transaction. Rows
 * come from three sources: generated from the stock by category, typed as a code or batch, or
 * chosen in a picker. After changing rows in code the window refreshes the model before it moves
 * the cell. changed_ gathers the user's edits, so that closing can ask about unsaved work.
 */
#include "GSP_JXQYPGZJLForm.h"

#include "GridDoubleClick.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"
#include "docs/DocumentHelpers.h"  // MovePriorNext
#include "lists/Pickers.h"
#include "lists/QueryConditionsForm.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace gsp {

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kPushSale = QStringLiteral("催销");
// Stands for "no restriction". It is the data of the category box's first entry, which Generate
// recognises and skips, and the department handed to the report scope when none is chosen.
const QString kAll = QStringLiteral("%");

// Compares column names without regard to case, so the result does not depend on how the database
// spells them.
bool is(const QString& field, const char* name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

}  // namespace

const RegisterDescription& NearExpiryRegister()
{
    static const RegisterDescription d = [] {
        // Starts from the general period list and overrides what differs, so a setting not named
        // here keeps that list's value.
        RegisterDescription r = PeriodListDescription();
        r.code = QStringLiteral("JXQYPGZJL");
        r.caption = QStringLiteral("近效期药品跟踪记录");
        r.editCaption = QStringLiteral("近效期药品跟踪记录");
        r.table = "GSP_JXQYPGZJL";
        r.dateColumn = "RQ";
        r.dateLabel = QStringLiteral("登记日期：");
        // Save stores the registration date at midnight and readList sets the bounds itself, so no
        // end-of-day bound is needed.
        r.dayBounds = false;
        r.printShortName = QStringLiteral("JXQYPGZJL");
        r.orderBy = QStringLiteral("ID");
        r.columns = {
            {"RQ", QStringLiteral("登记日期"), 10, false, false, QStringLiteral("yyyy-MM-dd")},
            {"BMMC", QStringLiteral("部门"), 10},
            {"YPBM", QStringLiteral("药品编码"), 10},
            {"YPMC", QStringLiteral("药品名称"), 16},
            {"TYMC", QStringLiteral("通用名称"), 16},
            {"YPGG", QStringLiteral("规格"), 10},
            {"JXMC", QStringLiteral("剂型"), 6},
            {"SCCJ", QStringLiteral("生产厂家"), 16},
            {"PZWH", QStringLiteral("批准文号"), 14},
            {"GHQY", QStringLiteral("供货企业"), 16},
            {"SCPH", QStringLiteral("产品批号"), 10},
            {"YXQZ", QStringLiteral("有效期"), 10, false, false, QStringLiteral("yyyy-MM-dd")},
            {"JLDW", QStringLiteral("单位"), 5},
            {"SL", QStringLiteral("数量"), 8},
            {"CS", QStringLiteral("采取措施"), 8},
            {"CZY", QStringLiteral("操作员"), 8},
            {"BZ", QStringLiteral("备注"), 14},
        };
        // Joined with the medicine: a row whose medicine is gone is not listed (nor one without).
        const QList<RegisterColumn> columns = r.columns;
        // Copied out for the lambda to capture by value. r is local to this initializer, and a
        // reference to it would dangle by the time the list is read.
        const QString conditionCode = r.conditionCode;
        r.readList = [columns, conditionCode](TFormDM& dm, const RegisterListScope& scope, RowSet& rows) {
            db::Connection& c = dm.MainConnection;
            const db::Dialect& dialect = c.dialect();
            QStringList select;
            for (const RegisterColumn& col : columns)
                select << col.field.qualified("Z").sql(dialect);
            // The ID is not a shown column, but the edit window reads it from the list's current
            // row to know which record to load.
            select << QStringLiteral("Z.ID");
            report::ReportScope rs;
            // An empty department means all of them. The value goes through the report scope,
            // which puts the condition on Z.BMBM.
            rs.department = scope.department.isEmpty() ? kAll : scope.department;
            if (!scope.conditions.isEmpty())
                rs.extra = BuildConditionFilter(c, LoadConditionItems(c, conditionCode), scope.conditions);
            report::ScopeColumns sc;
            sc.department = "Z.BMBM";
            const SqlFilter f = rs.condition(dm, dialect, sc);
            // The registration date holds midnight: the bare dates bound the period.
            QList<QPair<QString, QVariant>> params{
                {QStringLiteral("rq1"), scope.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")},
                {QStringLiteral("rq2"), scope.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")}};
            QString sql = QStringLiteral("select ") + select.join(u',') +
                          QStringLiteral(" from GSP_JXQYPGZJL Z, BM_YP Y where Z.YPBM=Y.BM and Z.RQ between :rq1 and :rq2");
            // The filter is added only when it has text, because a trailing "and" with nothing
            // behind it would break the statement.
            if (!f.isEmpty()) {
                sql += QStringLiteral(" and ") + f.sql;
                params += f.params;
            }
            rows.Open(sql + QStringLiteral(" order by Z.ID"), params);
        };
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_JXQYPGZJL_List(owner, dm); };
        // parent decides the mode: with a list the window edits that list's current row, and with
        // null it starts a new record.
        r.makeDocumentEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> QDialog* {
            return new TFormGSP_JXQYPGZJL_Add(owner, dm, parent);
        };
        return r;
    }();
    return d;
}

// ---- The record -------------------------------------------------------------------------------

NearExpiryRecord::NearExpiryRecord(TFormDM& dm) : dm_(dm), rows_(dm.MainConnection) {}

// Opens the row with its table and key, which ApplyUpdates needs to write it back. When no row has
// that ID, as with 0, the record counts as new and receives one row holding just the department.
// new_ is taken before the append, since afterwards the count would be 1 in both cases. Callers
// may thus rely on row 0 being there.
void NearExpiryRecord::Load(qint64 id, const QString& department)
{
    rows_.Open(QStringLiteral("select * from GSP_JXQYPGZJL where ID=:id"), {{QStringLiteral("id"), id}}, "GSP_JXQYPGZJL",
               {QStringLiteral("ID")});
    new_ = rows_.count() == 0;
    if (new_)
        rows_.setValue(rows_.Append(), QStringLiteral("BMBM"), department);
}

// Fills the record with the department's stock batches that are near expiry and returns how many
// were found. current is the row to reuse if it has no medicine yet. Nothing is written to the
// database here. seeAll also lets in the medicines marked "*" in BJ.
int NearExpiryRecord::Generate(const QString& department, const QString& category, bool seeAll, int current)
{
    db::Connection& c = dm_.MainConnection;
    const db::Dialect& d = c.dialect();
    QList<QPair<QString, QVariant>> params{{QStringLiteral("dept"), department}};
    // Each stock line with a quantity left gives one candidate. The expiry condition added further
    // down works on days left, the negated days since expiry. A batch expiring in 10 days gives 0
    // - (-10) = 10 and is kept when the medicine's JXQX is at least 10; one that expired yesterday
    // gives 0 - 1 = -1 and falls out.
    QString sql = QStringLiteral(
        "select Y.BM,Y.MC,Y.TYMC,Y.GG,Y.JXMC,Y.SCCJ,Y.PZWH,Y.JLDW,K.DWMC,K.SCPH,K.YXQZ,K.KCSL from BM_YP Y, KC_KCDTB K "
        "where Y.BM=K.YPBM and K.BMBM=:dept and K.KCSL>0");
    // The category is matched as a code prefix, so a parent category also brings in the categories
    // whose codes begin with it.
    if (!category.isEmpty() && category != kAll) {
        const db::TextCondition lb = db::MatchCodePrefix(d, "Y.LB", QStringLiteral("lb"), category);
        sql += QStringLiteral(" and ") + lb.sql;
        params.append({lb.param, lb.value});
    }
    // Calendar days from the server's today to the expiry, both ends counted.
    sql += QStringLiteral(" and Y.YXQX>0 and (0 - ") + d.daysSince(QStringLiteral("K.YXQZ")) +
           QStringLiteral(") between 0 and Y.JXQX");
    // The test for null is needed because in SQL a comparison of null with "*" is not true, and
    // medicines without a mark would vanish.
    if (!seeAll) {
        sql += QStringLiteral(" and (Y.BJ is null or Y.BJ<>:hidden)");
        params.append({QStringLiteral("hidden"), QStringLiteral("*")});
    }
    RowSet found(c);
    found.Open(sql + QStringLiteral(" order by Y.LB,Y.BM,K.YXQZ,K.SCPH"), params);
    for (int i = 0; i < found.count(); ++i) {
        // Starts from the caller's row each time and leaves it once it is occupied. With a blank
        // row 0 and three batches found, the first fills row 0, and the second and third see its
        // YPBM set and append rows.
        int row = current;
        if (row < 0 || row >= rows_.count() || !rows_.value(row, QStringLiteral("YPBM")).toString().isEmpty())
            row = rows_.Append();
        // Pairs of target and source column. The names differ where the register has its own: the
        // supplier GHQY comes from DWMC and the quantity SL from KCSL.
        const QPair<const char*, const char*> copy[] = {{"YPBM", "BM"}, {"YPMC", "MC"},     {"TYMC", "TYMC"},
                                                        {"YPGG", "GG"}, {"JXMC", "JXMC"},   {"SCCJ", "SCCJ"},
                                                        {"PZWH", "PZWH"}, {"GHQY", "DWMC"}, {"SCPH", "SCPH"},
                                                        {"YXQZ", "YXQZ"}, {"JLDW", "JLDW"}, {"SL", "KCSL"}};
        for (const auto& [target, source] : copy)
            rows_.setValue(row, QLatin1String(target), found.value(i, QLatin1String(source)));
        rows_.setValue(row, QStringLiteral("CS"), kPushSale);
    }
    return found.count();
}

// Looks for medicines in use (QY_FLAG = T) by barcode, code or pinyin. The stock is summed per
// medicine in a subquery, so several batches do not repeat a medicine, and the left join keeps
// those the department has no stock of, with an empty SL.
void NearExpiryRecord::FindDrugs(const QString& department, const QString& text, RowSet& matches) const
{
    const db::SearchCondition jp =
        db::CodeOrColumnsContain(dm_.MainConnection.dialect(), db::Name("BM_YP"), {db::Name("TM"), db::Name("BM")}, QStringLiteral("text"), {db::Name("JP")},
                                 db::Name("Y"), QStringLiteral("jp"), text);
    // The search condition refers to :text by the name given to it above, and its value is bound
    // here; jp.params supplies the remaining values.
    matches.Open(QStringLiteral("select Y.*, K.SL from BM_YP Y left join (select YPBM, sum(KYSL) as SL from KC_KCDTB "
                                "where BMBM=:dept group by YPBM) K on Y.BM=K.YPBM where ") +
                     jp.sql + QStringLiteral(" and Y.QY_FLAG=:qy order by Y.LB,Y.BM"),
                 QList<QPair<QString, QVariant>>{{QStringLiteral("dept"), department},
                                                 {QStringLiteral("text"), text},
                                                 {QStringLiteral("qy"), QStringLiteral("T")}} +
                     jp.params);
}

// Copies the medicine's own fields and sets the default measure. Batch, expiry, quantity and
// supplier are left alone; they come from TakeTypedBatch or TakePickedBatch, which is why the
// window moves to the batch cell next.
void NearExpiryRecord::TakeDrug(int row, const RowSet& matches, int match)
{
    const QPair<const char*, const char*> copy[] = {{"YPBM", "BM"},     {"YPMC", "MC"},     {"TYMC", "TYMC"},
                                                    {"YPGG", "GG"},     {"JXMC", "JXMC"},   {"SCCJ", "SCCJ"},
                                                    {"PZWH", "PZWH"},   {"JLDW", "JLDW"}};
    for (const auto& [target, source] : copy)
        rows_.setValue(row, QLatin1String(target), matches.value(match, QLatin1String(source)));
    rows_.setValue(row, QStringLiteral("CS"), kPushSale);
}

// Looks the typed batch up in the department's stock of the row's medicine. The batch is kept as
// typed even when it is not in stock; expiry and supplier are then emptied and the quantity
// becomes 0, so no values of an earlier batch stay behind.
void NearExpiryRecord::TakeTypedBatch(int row, const QString& department, const QString& batch)
{
    RowSet stock(dm_.MainConnection);
    stock.Open(QStringLiteral("select YXQZ, KCSL, DWMC from KC_KCDTB where BMBM=:dept and YPBM=:yp and SCPH=:ph"),
               {{QStringLiteral("dept"), department},
                {QStringLiteral("yp"), rows_.value(row, QStringLiteral("YPBM"))},
                {QStringLiteral("ph"), batch}});
    rows_.setValue(row, QStringLiteral("SCPH"), batch);
    const bool held = stock.count() > 0;
    rows_.setValue(row, QStringLiteral("YXQZ"), held ? stock.value(0, QStringLiteral("YXQZ")) : QVariant());
    rows_.setValue(row, QStringLiteral("SL"), held ? stock.value(0, QStringLiteral("KCSL")) : QVariant(0));
    rows_.setValue(row, QStringLiteral("GHQY"), held ? stock.value(0, QStringLiteral("DWMC")) : QVariant());
}

// Takes over the values the batch picker has already read, without a query. An empty expiry is
// stored as null, because an empty string is not a valid date.
void NearExpiryRecord::TakePickedBatch(int row, const QString& batch, const QString& expiry, double available,
                                       const QString& supplier)
{
    rows_.setValue(row, QStringLiteral("SCPH"), batch);
    rows_.setValue(row, QStringLiteral("YXQZ"), expiry.isEmpty() ? QVariant() : QVariant(expiry));
    rows_.setValue(row, QStringLiteral("SL"), available);
    rows_.setValue(row, QStringLiteral("GHQY"), supplier);
}

// Drops blank new rows, stamps the rest with the header values and writes them together. The
// removal runs from the last row to the first, so that taking one out does not shift the rows
// still to be checked. Rows already stored are not dropped even when their medicine is empty. A
// database error is passed on to the caller.
void NearExpiryRecord::Save(const QDate& date, const QString& department, const QString& operatorName)
{
    // The department's name is stored beside its code, because the list shows BMMC straight from
    // the register and does not join the department table.
    const QString name =
        db::scalar(dm_.MainConnection, QStringLiteral("select MC from BM_BM where BM=:bm"), {{QStringLiteral("bm"), department}})
            .toString();
    // A row without a medicine could never be listed (the list joins the medicine) nor deleted.
    for (int r = rows_.count() - 1; r >= 0; --r)
        if (rows_.value(r, QStringLiteral("YPBM")).toString().trimmed().isEmpty() && rows_.state(r) == RowSet::State::Inserted)
            rows_.Remove(r);
    // Date, department and operator belong to the whole window, so each row takes the same values.
    // The time is set to midnight to fit the list, whose period ends at 00:00:00 of its last day;
    // a later time on that day would fall outside.
    for (int r = rows_.count() - 1; r >= 0; --r) {
        rows_.setValue(r, QStringLiteral("RQ"), QDateTime(date, QTime(0, 0)));
        rows_.setValue(r, QStringLiteral("BMBM"), department);
        rows_.setValue(r, QStringLiteral("BMMC"), name);
        rows_.setValue(r, QStringLiteral("CZY"), operatorName);
    }
    // If ApplyUpdates throws, commit is not reached and new_ keeps its value, so the record can be
    // saved again.
    db::Transaction t(dm_.MainConnection);
    rows_.ApplyUpdates();
    t.commit();
    new_ = false;
}

// ---- The windows ------------------------------------------------------------------------------

TFormGSP_JXQYPGZJL_List::TFormGSP_JXQYPGZJL_List(QWidget* owner, TFormDM& dm)
    : TRegisterListForm(owner, dm, NearExpiryRegister())
{
    OnGridDoubleClick(*DBGridEh1, this, [this] { tbEditClick(); });
}

// Builds the window and then loads its first record. parent is the list it was opened from and may
// be null; it sets the title, the record to load and whether the up and down buttons have anything
// to step through.
TFormGSP_JXQYPGZJL_Add::TFormGSP_JXQYPGZJL_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* parent)
    : QDialog(owner), dm_(dm), list_(parent), record_(dm), departments_(dm.MainConnection), categories_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormGSP_JXQYPGZJL_Add"));
    setWindowTitle(QStringLiteral("近效期药品跟踪记录") + (parent ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    resize(1000, 560);
    auto* layout = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;
    DBLookupComboBox_BM = new QComboBox(this);
    DBLookupComboBox_BM->setObjectName(QStringLiteral("DBLookupComboBox_BM"));
    DBLookupComboBox_BM->setEditable(false);
    DBLookupComboBox_BM->setMinimumWidth(160);
    DateTimePicker_RQ = new QDateEdit(this);
    DateTimePicker_RQ->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    DateTimePicker_RQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_RQ->setCalendarPopup(true);
    upper->addWidget(new QLabel(QStringLiteral("部门："), this));
    upper->addWidget(DBLookupComboBox_BM);
    upper->addWidget(new QLabel(QStringLiteral("登记日期："), this));
    upper->addWidget(DateTimePicker_RQ);
    upper->addStretch();
    layout->addLayout(upper);

    Panel_Limit = new QWidget(this);
    Panel_Limit->setObjectName(QStringLiteral("Panel_Limit"));
    auto* limit = new QHBoxLayout(Panel_Limit);
    limit->setContentsMargins(0, 0, 0, 0);
    DBLookupComboboxEh_LB = new QComboBox(Panel_Limit);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    DBLookupComboboxEh_LB->setEditable(false);
    DBLookupComboboxEh_LB->setMinimumWidth(160);
    btGetData = new QPushButton(QStringLiteral("根据条件自动生成跟踪记录(&T)"), Panel_Limit);
    btGetData->setObjectName(QStringLiteral("btGetData"));
    btGetData->setAutoDefault(false);
    limit->addWidget(new QLabel(QStringLiteral("药品类别："), Panel_Limit));
    limit->addWidget(DBLookupComboboxEh_LB);
    limit->addWidget(btGetData);
    limit->addStretch();
    layout->addWidget(Panel_Limit);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The two handlers add and delete rows in memory. A deleted row leaves the table only with the
    // next save.
    DBNavigator1 = GridNavigator(
        this, *DBGridEh1, QStringLiteral("DBNavigator1"),
        [this] {
            // Append returns the new row's index, and focusCell refreshes the model before going
            // there, as the view does not know the row until then.
            focusCell(record_.rows().Append(), QStringLiteral("YPBM"));
            changed_ = true;
        },
        [this] {
            const int row = currentRow();
            if (row < 0)
                return;
            record_.rows().Remove(row);
            changed_ = true;
            refresh();
        });
    layout->addWidget(DBNavigator1);
    layout->addWidget(DBGridEh1, 1);

    auto* buttons = new QHBoxLayout;
    btPrior = new QPushButton(QStringLiteral("上移(&U)"), this);
    btNext = new QPushButton(QStringLiteral("下移(&D)"), this);
    btSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    buttons->addStretch();
    // Without this, Enter in a field of the dialog could trigger one of these buttons.
    for (QPushButton* b : {btPrior, btNext, btSave, btExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    btPrior->setObjectName(QStringLiteral("btPrior"));
    btNext->setObjectName(QStringLiteral("btNext"));
    btSave->setObjectName(QStringLiteral("btSave"));
    btExit->setObjectName(QStringLiteral("btExit"));

    connect(btGetData, &QPushButton::clicked, this, &TFormGSP_JXQYPGZJL_Add::btGetDataClick);
    connect(btSave, &QPushButton::clicked, this, &TFormGSP_JXQYPGZJL_Add::btSaveClick);
    connect(btPrior, &QPushButton::clicked, this, &TFormGSP_JXQYPGZJL_Add::btPriorClick);
    connect(btNext, &QPushButton::clicked, this, &TFormGSP_JXQYPGZJL_Add::btNextClick);
    // reject ends in done, so the button asks about unsaved data just like the other ways of
    // closing.
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // activated is sent for a choice by the user and not for setCurrentIndex, so loading a record
    // does not mark it as changed.
    connect(DBLookupComboBox_BM, &QComboBox::activated, this, [this] { changed_ = true; });
    connect(DateTimePicker_RQ, &QDateEdit::userDateChanged, this, [this] { changed_ = true; });
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (is(field, "YPBM"))
            DBGridEh1Columns0EditButtonDown();
        else if (is(field, "SCPH"))
            DBGridEh1Columns6EditButtonClick();
    });
    new WindowMnemonics(this);

    model_ = std::make_unique<RowSetModel>(record_.rows());
    // Runs before a typed value is stored; returning false keeps it out of the row. Codes and
    // batches are search texts whose results fill several cells, so they go to EnterTypedDrug and
    // EnterTypedBatch. These may open dialogs and refresh the model, which must not happen while
    // the grid is still closing its editor, hence the zero timer that runs them afterwards. All
    // other columns are stored as typed.
    model_->beforeEdit = [this](int row, int column, const QVariant& value) {
        const QString field = record_.rows().columns().value(column).name;
        changed_ = true;
        if (is(field, "YPBM")) {
            // The typed text names a medicine; an empty one changes nothing.
            const QString text = value.toString().trimmed();
            if (!text.isEmpty())
                QTimer::singleShot(0, this, [this, row, text] { EnterTypedDrug(row, text); });
            return false;
        }
        // Unlike the medicine, an empty batch is passed on too, so the cell can be cleared
        // together with the values that depend on it.
        if (is(field, "SCPH")) {
            const QString text = value.toString().trimmed();
            QTimer::singleShot(0, this, [this, row, text] { EnterTypedBatch(row, text); });
            return false;
        }
        return true;
    };

    // The result is inverted: when CheckOtherRight returns true, Generate leaves out the medicines
    // marked "*".
    seeAll_ = !CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP"));
    LoadDepartmentLookup(dm, departments_, true, true, QString());
    FillLookupBox(DBLookupComboBox_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    categories_.Open(QStringLiteral("select BM, MC from BM_YPLB where QY_FLAG=:qy order by BM"),
                     {{QStringLiteral("qy"), QStringLiteral("T")}});
    // The first entry carries "%" as its data, so Generate applies no category condition until the
    // user picks one.
    DBLookupComboboxEh_LB->addItem(QStringLiteral("全部"), kAll);
    for (int r = 0; r < categories_.count(); ++r)
        DBLookupComboboxEh_LB->addItem(categories_.value(r, "MC").toString(), categories_.value(r, "BM"));

    // Stays empty without a list. The empty direction passed below asks for no move, so the call
    // serves to set the two buttons.
    std::optional<RowCursor> rows;
    if (list_)
        rows = RowCursor{list_->currentRow(), list_->rows().count()};
    MovePriorNext(btPrior, btNext, rows, QString());
    // Comes last because it needs the filled department box and the model. An ID of 0 matches no
    // row and yields a new record.
    LoadRecord(list_ ? list_->rows().value(list_->currentRow(), QStringLiteral("ID")).toLongLong() : 0);
}

TFormGSP_JXQYPGZJL_Add::~TFormGSP_JXQYPGZJL_Add() = default;

TFormGSP_JXQYPGZJL_Add* TFormGSP_JXQYPGZJL_Add::CreateFor(QWidget* owner, TRegisterListForm* parent)
{
    return new TFormGSP_JXQYPGZJL_Add(owner, *FormDM, parent);
}

QString TFormGSP_JXQYPGZJL_Add::department() const { return DBLookupComboBox_BM->currentData().toString(); }

// Returns true when a department is set. WarnIfNotChosen returns true when it had to warn, so its
// result is negated; the box then gets the focus.
bool TFormGSP_JXQYPGZJL_Add::departmentChosen()
{
    if (!WarnIfNotChosen(this, department(), QStringLiteral("部门")))
        return true;
    DBLookupComboBox_BM->setFocus();
    return false;
}

// Falls back to the first row when no cell is current, and gives -1 when there are no rows, which
// callers have to check.
int TFormGSP_JXQYPGZJL_Add::currentRow() const
{
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    return at.isValid() ? at.row() : (model_->rowCount() > 0 ? 0 : -1);
}

// Brings the view in line with the rows and restores the current cell, which a model refresh can
// lose. The row is limited to the last one left: after deleting row 4 of five, four rows remain
// and min(4, 3) selects row 3.
void TFormGSP_JXQYPGZJL_Add::refresh()
{
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    model_->refresh();
    DBGridEh1->applyColumns();
    if (at.isValid() && model_->rowCount() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(std::min(at.row(), model_->rowCount() - 1), at.column()));
}

// Refreshes first, so a row appended just before can be reached. If the row or column does not
// exist, the grid gets the focus and the cell stays where it was.
void TFormGSP_JXQYPGZJL_Add::focusCell(int row, const QString& field)
{
    refresh();
    const int column = record_.rows().columnIndex(field);
    if (row >= 0 && row < model_->rowCount() && column >= 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
    DBGridEh1->view()->setFocus();
}

// Shows one record, for the constructor as well as for stepping through the list. Reading row 0 is
// possible for a new record too, since Load gives it a row.
void TFormGSP_JXQYPGZJL_Add::LoadRecord(qint64 id)
{
    record_.Load(id, dm_.OperatorDept);
    RowSet& rows = record_.rows();
    const bool stored = !record_.isNew();
    const QString dept = rows.value(0, QStringLiteral("BMBM")).toString();
    // An unknown department gives index -1 and a blank box; departmentChosen then stops further
    // steps until one is picked.
    DBLookupComboBox_BM->setCurrentIndex(DBLookupComboBox_BM->findData(dept));
    {
        // setDate would otherwise report a change and mark the record as edited while it is only
        // being loaded.
        const QSignalBlocker quiet(DateTimePicker_RQ);
        const QDateTime rq = db::toDateTime(rows.value(0, QStringLiteral("RQ")));
        // A new record takes the server's date, so a wrong clock on a workstation does not matter.
        DateTimePicker_RQ->setDate(stored && rq.isValid() ? rq.date() : dm_.GetServerNow().date());
    }
    // Automatic generation is offered for new records alone.
    Panel_Limit->setVisible(!stored);
    DBGridEh1->setModel(model_.get());
    const int charWidth = QFontMetrics(DBGridEh1->font()).horizontalAdvance(u'0');
    // The order here is the order on screen. The read-only columns are filled from the chosen
    // medicine or batch, and the rest can be typed. Width counts characters: 10 at 7 pixels each
    // makes 10 * 7 + 8 = 78 pixels.
    const struct {
        const char* field;
        const char* title;
        int width;
        bool readOnly;
    } shown[] = {{"YPBM", "药品编码", 10, false}, {"YPMC", "药品名称", 16, true}, {"YPGG", "规格", 10, true},
                 {"JXMC", "剂型", 6, true},       {"SCCJ", "生产厂家", 14, true}, {"JLDW", "单位", 5, true},
                 {"SCPH", "生产批号", 10, false}, {"YXQZ", "有效期至", 10, false}, {"SL", "数量", 8, false},
                 {"CS", "采取措施", 8, false},    {"PZWH", "批准文号", 14, false}, {"GHQY", "供货企业", 14, true},
                 {"BZ", "备注", 14, false}};
    // Every column is first hidden and locked, then those in the table above are opened again. A
    // column new to the database table therefore stays out of sight until it is added there.
    for (GridColumn& g : DBGridEh1->columns()) {
        g.visible = false;
        g.tag = 1;
        g.readOnly = true;
        for (const auto& s : shown)
            if (is(g.field, s.field)) {
                g.visible = true;
                g.tag = 0;
                g.title = QString::fromUtf8(s.title);
                g.width = s.width * charWidth + 8;
                g.readOnly = s.readOnly;
                g.ellipsis = is(g.field, "YPBM") || is(g.field, "SCPH");
                if (is(g.field, "SL"))
                    g.decimals = 2;
            }
    }
    // The shown columns in the window's order.
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    // Moving a section shifts the others, so the visual index is looked up afresh for each column.
    // place advances only for columns that exist, which leaves no gap in the order.
    int place = 0;
    for (const auto& s : shown)
        if (const int logical = DBGridEh1->columnOf(QLatin1String(s.field)); logical >= 0)
            header->moveSection(header->visualIndex(logical), place++);
    for (const char* date : {"YXQZ", "RQ"})
        if (const int i = rows.columnIndex(QLatin1String(date)); i >= 0) {
            RowSet::Column::Display display = rows.columns()[i].display;
            display.format = QStringLiteral("yyyy-MM-dd");
            rows.SetDisplay(i, display);
        }
    DBGridEh1->applyColumns();
    // Cleared after the controls have been set, so a freshly loaded record starts as unchanged.
    changed_ = false;
    focusCell(0, QStringLiteral("YPBM"));
}

void TFormGSP_JXQYPGZJL_Add::btGetDataClick()
{
    // Ends an open cell editor first, so its text reaches the row before new rows are added.
    // Generation starts at the current row, which lets the blank row of a new record be used. If
    // nothing is found, the record stays as it is.
    DBGridEh1->commitEdit();
    if (!departmentChosen())
        return;
    int added = 0;
    {
        WaitCursor wait;
        added = record_.Generate(department(), DBLookupComboboxEh_LB->currentData().toString(), seeAll_, currentRow());
    }
    if (added > 0) {
        changed_ = true;
        focusCell(0, QStringLiteral("YPBM"));
    }
}

// Finds the medicine for a text and puts it into the row. typed tells whether the text was entered
// in the grid: if so, a failed search or a cancelled choice returns to the code cell. For codes
// from the stock picker the cell is left alone. Success leads on to the batch cell.
void TFormGSP_JXQYPGZJL_Add::EnterTypedDrug(int row, const QString& text, bool typed)
{
    if (!departmentChosen())
        return;
    RowSet matches(dm_.MainConnection);
    record_.FindDrugs(department(), text, matches);
    if (matches.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::Ok | mb::IconWarning);
        if (typed)
            focusCell(row, QStringLiteral("YPBM"));
        return;
    }
    // The picker window is needed only for a choice among several; a single match is taken without
    // it.
    if (matches.count() > 1 && !Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), this))
        return;
    int match = 0;
    // A true result means the user chose nothing, so the row stays untouched.
    if (PickFromDrugMatches(dm_, matches, QString(), match)) {
        if (typed)
            focusCell(row, QStringLiteral("YPBM"));
        return;
    }
    // The call comes through a timer, and the row may have gone in the meantime; the medicine then
    // gets a new row.
    if (row < 0 || row >= record_.rows().count())
        row = record_.rows().Append();
    record_.TakeDrug(row, matches, std::max(match, 0));
    changed_ = true;
    focusCell(row, QStringLiteral("SCPH"));
}

// Handles a typed batch after the editor has closed. A row that no longer exists is ignored,
// because a batch means nothing without its medicine; for the same reason a row without one gets a
// warning and no lookup.
void TFormGSP_JXQYPGZJL_Add::EnterTypedBatch(int row, const QString& batch)
{
    if (row < 0 || row >= record_.rows().count())
        return;
    if (WarnIfEmpty(this, record_.rows().value(row, QStringLiteral("YPBM")).toString(), QStringLiteral("药品编码"))) {
        focusCell(row, QStringLiteral("YPMC"));
        return;
    }
    record_.TakeTypedBatch(row, department(), batch);
    changed_ = true;
    focusCell(row, QStringLiteral("YXQZ"));
}

void TFormGSP_JXQYPGZJL_Add::DBGridEh1Columns0EditButtonDown()
{
    if (!departmentChosen())
        return;
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP_KC"), QStringLiteral("库存药品选择"), this))
        return;
    StockDrugOptions options;
    options.dept = department();
    QStringList codes;
    if (!PickStockDrug(options, codes))
        return;
    int row = currentRow();
    // The first code goes into the current row and each further one into a new row. With row 2
    // current and three codes chosen, row 2 takes the first and two rows are appended for the
    // others.
    for (int i = 0; i < codes.size(); ++i) {
        if (i > 0 || row < 0)
            row = record_.rows().Append();
        EnterTypedDrug(row, codes.at(i), false);
    }
}

void TFormGSP_JXQYPGZJL_Add::DBGridEh1Columns6EditButtonClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString drug = record_.rows().value(row, QStringLiteral("YPBM")).toString();
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        focusCell(row, QStringLiteral("YPMC"));
        return;
    }
    if (!Pickers::Require(QStringLiteral("TFormChoiceSCPH"), QStringLiteral("批号选择"), this))
        return;
    BatchChoice batch;
    // The batches offered depend on department and medicine, so both have to be known by now. The
    // date passed is the server's current day at midnight.
    if (!PickBatch(batch, department(), drug, QString(), QDateTime(dm_.GetServerNow().date(), QTime(0, 0)), false))
        return;
    // The quantity taken here is the batch's KYSL, while a typed batch takes KCSL from the stock
    // table, so the two ways can give different numbers.
    record_.TakePickedBatch(row, batch.SCPH, batch.YXQZ, batch.KYSL, batch.DWMC);
    changed_ = true;
    focusCell(row, QStringLiteral("SL"));
}

void TFormGSP_JXQYPGZJL_Add::btSaveClick()
{
    // A value still in the cell editor is not in the row yet, so it is committed before saving.
    DBGridEh1->commitEdit();
    if (!departmentChosen())
        return;
    try {
        WaitCursor wait;
        record_.Save(DateTimePicker_RQ->date(), department(), dm_.OperatorName);
    } catch (const db::DbError& e) {
        // The window stays open with its rows and changed_ untouched, so the user can correct the
        // data and save again.
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    changed_ = false;
    // Save may have removed blank rows and has stamped the others, so the grid has to be brought
    // up to date.
    refresh();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

// Moves the list's selection up or down and loads the record found there. A negative row means
// there is no record in that direction. The list's current row is set as well, since the next step
// starts from it.
void TFormGSP_JXQYPGZJL_Add::step(const QString& direction)
{
    if (!list_)
        return;
    const int row = MovePriorNext(btPrior, btNext, RowCursor{list_->currentRow(), list_->rows().count()}, direction);
    if (row < 0)
        return;
    list_->setCurrentRow(row);
    LoadRecord(list_->rows().value(row, QStringLiteral("ID")).toLongLong());
}

void TFormGSP_JXQYPGZJL_Add::btPriorClick() { step(QStringLiteral("P")); }

void TFormGSP_JXQYPGZJL_Add::btNextClick() { step(QStringLiteral("N")); }

// Closing by button, Escape or the window frame ends up here, which makes it the one place for the
// question. Returning without calling the base keeps the window open. "No" is the default button,
// so a quick Enter does not discard the data.
void TFormGSP_JXQYPGZJL_Add::done(int result)
{
    DBGridEh1->commitEdit();
    if ((changed_ || record_.rows().HasPendingUpdates()) &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QDialog::done(result);
}

void TFormGSP_JXQYPGZJL_Add::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter may move on to the next control; when the helper has used the key, the dialog must not
    // handle it a second time.
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

void RegisterNearExpiryWindows()
{
    // The pointer can be kept by both factories, because the description is a static that outlives
    // the windows.
    const RegisterDescription* d = &NearExpiryRegister();
    WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
        return d->makeList(owner, *FormDM);
    });
    // Opened by name there is no list behind the window, so null is passed and it starts with a
    // new record.
    WindowRegistry::Register(d->editClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
        return d->makeDocumentEdit(owner, *FormDM, nullptr);
    });
}

}  // namespace gsp
