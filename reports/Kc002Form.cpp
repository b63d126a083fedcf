/*
 * Lists the stock rows that are near their expiry or already past it, each with its medicine,
 * department and warehouse. The functions in reports turn a request into SQL with named parameters
 * and pick a row's colour from its expiry date. The form gathers its boxes and the chosen category
 * into that request in Run, refills the frame's table, then shows, colours and titles it. Printing
 * and exporting do nothing until one Run has succeeded, which computed_ records. The colouring
 * reads the table's own columns, so the query's fields, the column list and the colour code depend
 * on one another.
 */
#include "Kc002Form.h"

#include "StockReportFilters.h"
#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "docs/Rounding.h"  // IsIntegerText, FormatFloatText
#include "lists/Pickers.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

namespace reports {

namespace {
// Means no restriction for department, warehouse and category. It is compared by equality and
// never bound, so it never acts as a LIKE pattern.
const QString kAll = QStringLiteral("%");
// Beyond this many days a window has no upper bound (SQLite's dates end in 9999).
constexpr qint64 kLongestWindow = 1000000;

// The start of the server's today plus the days of an integer expression: the bare YXQZ is
// compared with it, so the expiry index serves the window. A date past the last one SQLite knows
// stays above every stored one.
QString dayStart(const db::Dialect& d, const QString& days = QString())
{
    // The days text is pasted into the SQL as it stands, so callers pass a placeholder or a fixed
    // subquery and keep the number itself in a bound parameter.
    if (d.kind() == db::Kind::PostgreSQL)
        return days.isEmpty() ? QStringLiteral("CAST(LOCALTIMESTAMP AS date)")
                              : QStringLiteral("(CAST(LOCALTIMESTAMP AS date) + CAST(") + days + QStringLiteral(" AS integer))");
    return days.isEmpty() ? QStringLiteral("date('now','localtime')")
                          : QStringLiteral("coalesce(date('now','localtime',printf('%+d days',") + days +
                                QStringLiteral(")),'9999')");
}
}  // namespace

// An absent result is not the same as 0: without a limit each medicine's own warning period
// applies, while a limit of 0 keeps only stock that expires today.
std::optional<int> TypedDayLimit(const QString& text)
{
    const QString t = text.trimmed();
    if (!IsIntegerText(t))
        return std::nullopt;
    return t.toInt();
}

// Collects the conditions in where and their values in f.params side by side, so a placeholder
// added to one needs its value in the other. Each branch uses its own parameter names because all
// of them end up in one statement.
SqlFilter ExpiryAlarmQuery(const TFormDM& rights, const db::Dialect& d, const ExpiryAlarmRequest& r)
{
    SqlFilter f;
    // Days from the server's today to the expiry: 0 on the day, below 0 once past.
    const QString days = QStringLiteral("(0 - ") + d.daysSince(QStringLiteral("K.YXQZ")) + u')';
    // Only stock on hand counts, and medicines whose YXQX is zero, negative or null are left out
    // altogether. ExpiryColour likewise gives no colour for a shelf life of 0 or less.
    QStringList where{QStringLiteral("K.KCSL > :kcsl"), QStringLiteral("Y.YXQX > :yxqx")};
    f.params = {{QStringLiteral("kcsl"), 0}, {QStringLiteral("yxqx"), 0}};
    // The null test is needed because BJ <> '*' is not true for a null BJ, which would drop the
    // unmarked medicines as well.
    if (r.hideMarked) {
        where << QStringLiteral("(Y.BJ is null or Y.BJ <> :bj)");
        f.params.append({QStringLiteral("bj"), QStringLiteral("*")});
    }
    // With all departments chosen, the operator's department filter takes the place of the single
    // code, and an empty filter adds no condition. A warehouse counts only within a chosen
    // department, so one sent along with all departments is ignored.
    if (r.department == kAll) {
        const SqlFilter permitted = GetDepartmentFilterSql(rights, "K.BMBM", QString(), QStringLiteral("dept"));
        if (!permitted.isEmpty()) {
            where << permitted.sql.trimmed();
            f.params += permitted.params;
        }
    } else {
        where << QStringLiteral("K.BMBM = :bm");
        f.params.append({QStringLiteral("bm"), r.department});
        if (r.warehouse != kAll) {
            where << QStringLiteral("K.CKBM = :ck");
            f.params.append({QStringLiteral("ck"), r.warehouse});
        }
    }
    // Both modes test the bare column and the computed day count. Stock that expires today has a
    // count of 0 and belongs to the near-expiry list; at -1 it moves to the expired list. The day
    // limit plays no part for expired stock.
    if (r.expired) {
        where << QStringLiteral("K.YXQZ < ") + dayStart(d) << days + QStringLiteral(" < :zero");
        f.params.append({QStringLiteral("zero"), 0});
    } else {
        where << QStringLiteral("K.YXQZ >= ") + dayStart(d) << days + QStringLiteral(" >= :zero");
        f.params.append({QStringLiteral("zero"), 0});
        // A typed limit replaces the warning period of every medicine. With 30, the window ends
        // before the start of day 31, so an expiry at any hour of day 30 is kept, and the day
        // count then tests <= 30. A negative limit contradicts the lower bound and finds nothing.
        if (r.dayLimit) {
            // Before the start of the day after the limit's.
            const qint64 end = qint64(*r.dayLimit) + 1;
            // The sum is made in 64 bits, so the largest int does not overflow. From a limit of
            // 1000000 on, the window is left out and the day count alone bounds the rows.
            if (end <= kLongestWindow) {
                where << QStringLiteral("K.YXQZ < ") + dayStart(d, QStringLiteral(":window"));
                f.params.append({QStringLiteral("window"), end});
            }
            where << days + QStringLiteral(" <= :limit");
            f.params.append({QStringLiteral("limit"), *r.dayLimit});
        } else {
            // The window of the longest warning period; each row then by its own.
            const QString longest = d.kind() == db::Kind::PostgreSQL ? QStringLiteral("LEAST") : QStringLiteral("min");
            where << QStringLiteral("K.YXQZ < ") +
                         dayStart(d, QStringLiteral("(select %1(COALESCE(max(JXQX), 0), :longest) + 1 from BM_YP)").arg(longest));
            // The cap is one less than the longest window because the subquery adds 1 after taking
            // the smaller value. If the longest JXQX is 90, the window ends before day 91; a
            // medicine with a JXQX of 30 is then cut at day 30 by its own condition, and one
            // without a JXQX shows only on the day it expires.
            f.params.append({QStringLiteral("longest"), kLongestWindow - 1});
            where << days + QStringLiteral(" <= COALESCE(Y.JXQX, 0)");
        }
    }
    if (!r.category.isEmpty() && r.category != kAll) {
        const db::TextCondition c = db::MatchCodePrefix(d, "Y.LB", QStringLiteral("lb"), r.category);
        where << c.sql;
        f.params.append({c.param, c.value});
    }
    // These fields stand in the same order as in expiryColumns, so change the two together. The
    // inner joins drop stock whose medicine or department code has no master row.
    f.sql = QStringLiteral("select Y.BM, Y.MC, Y.GG, Y.JXMC, Y.SCCJ, K.SCPH, K.SCRQ, K.YXQZ, Y.JLDW, K.KCSL, K.CBJJ, "
                           "K.KCJE, B.MC as BMMC, K.CKMC, Y.HWBH, Y.YXQX, K.BMBM, K.CKBM from KC_KCDTB K "
                           "join BM_YP Y on Y.BM = K.YPBM join BM_BM B on B.BM = K.BMBM where ") +
            where.join(QStringLiteral(" and ")) + QStringLiteral(" order by K.BMBM, K.CKBM, Y.LB, Y.BM");
    return f;
}

// Measures the distance from the session date in either direction, so 10 days past and 10 days
// ahead get the same colour. The bounds are exclusive and tested from the smallest up: 59 days
// gives lime, 60 gives green, 90 gives blue and 180 gives none. The legend built in the form's
// constructor repeats these bounds and colours.
std::optional<QColor> ExpiryColour(const QDate& expiry, const QDate& session, int shelfLife)
{
    if (shelfLife <= 0 || !expiry.isValid() || !session.isValid())
        return std::nullopt;
    const qint64 days = std::abs(session.daysTo(expiry));
    if (days < 60)
        return QColor(Qt::green);  // lime
    if (days < 90)
        return QColor(0, 128, 0);  // green
    if (days < 180)
        return QColor(Qt::blue);
    return std::nullopt;
}

}  // namespace reports

namespace {
// Must equal the constant of the same name in reports, since ExpiryAlarmQuery recognises "all" by
// comparing with it.
const QString kAll = QStringLiteral("%");
const QString kHint = QStringLiteral("提示：");
const QString kFormat = QStringLiteral("KC002");
const QString kCaption = QStringLiteral("药品近效期报警表");

// Describes the result columns under the query's field names; qtyDecimals sets the decimals of the
// quantity alone, while price and amount are fixed at 3 and 2.
QList<ResultColumn> expiryColumns(int qtyDecimals)
{
    const auto c = [](const char* field, const char16_t* title, const char* type = "varchar", int decimals = -1) {
        return MakeResultColumn(QString::fromLatin1(field), QString::fromLatin1(type), QString::fromUtf16(title), decimals);
    };
    ResultColumn scrq = c("SCRQ", u"生产日期");
    scrq.dateFormat = QStringLiteral("yyyy/MM/dd");
    scrq.shown = false;
    ResultColumn yxqz = c("YXQZ", u"有效期至");
    // colour() parses this column's text with the same yyyy/MM/dd pattern. With another format
    // here the date would no longer parse and the rows would lose their colours.
    yxqz.dateFormat = QStringLiteral("yyyy/MM/dd");
    ResultColumn bm = c("BM", u"药品编码");
    bm.footer = QStringLiteral("合  计");
    ResultColumn kcsl = c("KCSL", u"数量", "numeric", qtyDecimals);
    kcsl.footer = QStringLiteral("sum");
    ResultColumn cbjj = c("CBJJ", u"成本均价", "numeric", 3);
    cbjj.cost = true;
    ResultColumn kcje = c("KCJE", u"库存金额", "numeric", 2);
    kcje.cost = true;
    kcje.footer = QStringLiteral("sum");
    QList<ResultColumn> out{bm,   c("MC", u"药品名称"), c("GG", u"规格"), c("JXMC", u"剂型"), c("SCCJ", u"生产厂家"),
                            c("SCPH", u"生产批号"), scrq, yxqz, c("JLDW", u"单位"), kcsl, cbjj, kcje,
                            c("BMMC", u"部门"), c("CKMC", u"仓库"), c("HWBH", u"货位编号")};
    // Carried in the table without being shown; colour() reads YXQX from here, so the column has
    // to stay even though nobody sees it.
    for (const char* hidden : {"YXQX", "BMBM", "CKBM"}) {
        ResultColumn h = c(hidden, u"");
        h.shown = false;
        out << h;
    }
    return out;
}
}  // namespace

TFormKc002::TFormKc002(QWidget* owner, TFormDM& dm)
    : TReportForm(owner, dm, QStringLiteral("FormKc002"), kCaption), dm_(dm), departments_(dm.MainConnection),
      warehouses_(dm.MainConnection)
{
    tbHZ = frame->btRun;
    tbPrint = frame->btPrint;
    tbDC = frame->btExport;
    tbExit = frame->btExit;
    tbPrintFormat = reports::ReportButton(this, QStringLiteral("格式[&G]"), "tbPrintFormat");
    tbBL = reports::ReportButton(this, QStringLiteral("表栏[&B]"), "tbBL");
    for (QPushButton* b : {tbPrintFormat, tbBL})
        frame->addButton(b);
    DBGridEh1 = frame->grid;
    DBLookupComboboxEh_BM = reports::NamedCombo(this, "DBLookupComboboxEh_BM");
    DBLookupComboboxEh_CK = reports::NamedCombo(this, "DBLookupComboboxEh_CK");
    rb1 = new QRadioButton(QStringLiteral("近效期药品"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("已过期药品"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    rb1->setChecked(true);
    Edit_Day = new QLineEdit(this);
    Edit_Day->setObjectName(QStringLiteral("Edit_Day"));
    frame->addBox(QStringLiteral("部门："), DBLookupComboboxEh_BM);
    frame->addBox(QStringLiteral("仓库："), DBLookupComboboxEh_CK);
    // Both radio buttons go into the same layout and so share one parent, which makes them exclude
    // each other. Run can therefore ask rb2 alone and colour() rb1 alone.
    frame->boxes->addWidget(rb1);
    frame->boxes->addWidget(rb2);
    frame->addBox(QStringLiteral("指定[近效期]："), Edit_Day);
    // The legend of the row colours.
    frame->boxes->addWidget(new QLabel(QStringLiteral("近效期警示色："), this));
    const std::pair<const char16_t*, QColor> legend[] = {
        {u"< 60天", QColor(Qt::green)}, {u"< 90天", QColor(0, 128, 0)}, {u"< 180天", QColor(Qt::blue)}};
    for (const auto& [text, colour] : legend) {
        auto* l = new QLabel(QString::fromUtf16(text), this);
        l->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
        frame->boxes->addWidget(l);
    }
    frame->boxes->addStretch();
    // Choosing a category runs the report at once. An empty code becomes "%", so category_ takes
    // the same "all" value as the boxes.
    tv_lb = reports::AddCategoryTree(this, dm, [this](const QString& c) {
        category_ = c.isEmpty() ? kAll : c;
        Run();
    });

    frame->layoutKey = objectName();
    frame->table().AddColumns(expiryColumns(dm.Settings.QtyDecimals));
    frame->showTable();
    // The code and the name stay in sight while the grid scrolls sideways.
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    frame->printKey = kFormat;
    frame->printOptions.PaperSize = 8;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;
    frame->printVariables = [this](const report::VariableRequest& r) { return PrintValue(r.name); };
    ReportTitle = kCaption;

    LoadDepartmentLookup(dm, departments_, true, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    // Without a "%" entry findData gives -1 and the box stays unselected, which departmentChanged
    // and Run both read as all departments.
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(kAll));
    // Called by hand because the box's change signal is connected only further down; without it
    // the warehouse box would start unfilled.
    departmentChanged();

    // The frame's own handlers are taken off the print and export buttons first; otherwise a click
    // would also reach the frame directly and get round the computed_ test.
    QObject::disconnect(tbPrint, nullptr, frame, nullptr);
    connect(tbPrint, &QPushButton::clicked, this, &TFormKc002::tbPrintClick);
    QObject::disconnect(tbDC, nullptr, frame, nullptr);
    connect(tbDC, &QPushButton::clicked, this, [this] {
        if (computed_)
            frame->Export();
    });
    connect(tbPrintFormat, &QPushButton::clicked, this, &TFormKc002::tbPrintFormatClick);
    connect(tbBL, &QPushButton::clicked, this, &TFormKc002::tbBLClick);
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, &TFormKc002::departmentChanged);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The row's code is looked up by field name, so a double click works from whichever column
        // it lands on.
        const QString c = frame->table().value(index.row(), QStringLiteral("BM")).toString();
        if (!c.isEmpty())
            ShowDrugPicture(this, c, QString());
    });
}

void TFormKc002::departmentChanged()
{
    reports::LoadWarehouseBox(DBLookupComboboxEh_CK, warehouses_,
                              DBLookupComboboxEh_BM->currentIndex() < 0 ? kAll : DBLookupComboboxEh_BM->currentData().toString());
}

// Reads the boxes once into a request, so the title and the query rest on the same choices. The
// old rows are cleared before the query runs, so a failure leaves an empty table instead of rows
// under a title that does not belong to them.
void TFormKc002::Run()
{
    reports::ExpiryAlarmRequest r;
    r.department = DBLookupComboboxEh_BM->currentIndex() < 0 ? kAll : DBLookupComboboxEh_BM->currentData().toString();
    r.warehouse = r.department == kAll || DBLookupComboboxEh_CK->currentIndex() < 0
                      ? kAll
                      : DBLookupComboboxEh_CK->currentData().toString();
    r.category = category_;
    r.expired = rb2->isChecked();
    r.dayLimit = reports::TypedDayLimit(Edit_Day->text());
    r.hideMarked = CheckOtherRight(dm_, nullptr, QStringLiteral("SEE_ALL_YP"));
    ReportTitle = kCaption;
    // The title grows around the caption: department 甲 and warehouse 乙 in near-expiry mode give
    // 【甲】药品近效期报警表－乙－近效期药品. Parts that stand for "all" are left out.
    if (r.department != kAll)
        ReportTitle = QStringLiteral("【") + reports::NameOfCode(departments_, DBLookupComboboxEh_BM->currentData().toString()) + QStringLiteral("】") + ReportTitle;
    if (r.warehouse != kAll)
        ReportTitle += QStringLiteral("－") + reports::NameOfCode(warehouses_, DBLookupComboboxEh_CK->currentData().toString());
    ReportTitle += QStringLiteral("－") + (r.expired ? QStringLiteral("已过期药品") : QStringLiteral("近效期药品"));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    ResultTable& t = frame->table();
    t.Clear();
    QString failure;
    try {
        const SqlFilter f = reports::ExpiryAlarmQuery(dm_, dm_.MainConnection.dialect(), r);
        db::Query q(dm_.MainConnection, f.sql);
        f.bindTo(q);
        q.exec();
        t.AppendRows(q);
        // Set only after the rows have been read, so a first run that fails leaves printing and
        // exporting blocked.
        computed_ = true;
    } catch (const db::DbError& e) {
        // Kept until the wait cursor is restored, so that the message box does not open under it.
        failure = e.message();
    }
    frame->showTable();
    // Runs on every pass because the painter holds the mode of the run it was installed for.
    colour();
    frame->printOptions.Title = ReportTitle;
    frame->exportTitle = ReportTitle;
    frame->printOptions.FooterText =
        QStringLiteral("制表日期:") + DateHelpers::FormatDateDash(QDateTime(dm_.SessionDate, {}));
    // An empty result has no index to select, hence the test.
    if (t.count() > 0)
        DBGridEh1->view()->setCurrentIndex(frame->model()->index(0, 0));
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        ShowErrorBox(this, failure);
}

void TFormKc002::colour()
{
    RowSetModel* model = frame->model();
    if (!model)
        return;
    // Read as the grid paints, so a title sort keeps each row's colour.
    const bool near = rb1->isChecked();
    // The mode is captured by value: switching the radio buttons recolours nothing until the next
    // Run. The rows are read through the frame at paint time, and a row number beyond the present
    // count gets no colour.
    model->rowForeground = [this, near](int row) -> QVariant {
        const ResultTable& t = frame->table();
        if (!near || row < 0 || row >= t.count())
            return {};
        const QDate expiry = QDate::fromString(t.value(row, QStringLiteral("YXQZ")).toString(), QStringLiteral("yyyy/MM/dd"));
        const std::optional<QColor> c =
            reports::ExpiryColour(expiry, dm_.SessionDate, t.value(row, QStringLiteral("YXQX")).toInt());
        return c ? QVariant(*c) : QVariant();
    };
}

void TFormKc002::tbPrintClick()
{
    if (!computed_)
        return;
    // The completion message depends on the frame reporting success.
    if (frame->Print())
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void TFormKc002::tbPrintFormatClick() { OpenPrintFormatSetup(dm_, QStringLiteral("BB"), kFormat); }

void TFormKc002::tbBLClick() { OpenColumnStyleDialog(*DBGridEh1, objectName(), QString()); }

// Answers the print template's variables by name; an empty optional marks a name this report does
// not supply, as opposed to a known one with empty text.
std::optional<QVariant> TFormKc002::PrintValue(const QString& name) const
{
    if (name == u"部门")
        return reports::NameOfCode(departments_, DBLookupComboboxEh_BM->currentData().toString());
    if (name == u"仓库")
        return reports::NameOfCode(warehouses_, DBLookupComboboxEh_CK->currentData().toString());
    if (name == u"截止日期")
        return DateHelpers::FormatDateDash(QDateTime(dm_.SessionDate, {}));
    return std::nullopt;
}

void TFormKc002::keyPressEvent(QKeyEvent* event)
{
    // A key that has moved the focus is used up here; every other key goes on to the base form.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportForm::keyPressEvent(event);
}
