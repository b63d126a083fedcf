/*
 * Compares the summed stock of the active medicines with a minimum or a maximum, lists those
 * outside it, and shows the batches behind the current row. Run turns the boxes into a request,
 * keeps the stock condition in DeptCondition and fills the upper grid through LevelAlarm.
 * currentRowChanged puts that stored condition into BatchDetailQuery, so the batches match the
 * listed sums even when the boxes have been changed since. filling_ silences the row handler while
 * the table is rebuilt, and computed_ holds back printing and export until a run has succeeded.
 */
#include "Kc003Form.h"

#include "StockReportFilters.h"
#include "base/DateHelpers.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reports {

namespace {
const QString kAll = QStringLiteral("%");
}

// The warehouse counts only together with a chosen department; under "%" it is ignored. Department
// 01 with warehouse 02 gives "K.BMBM = :lv_bm and K.CKBM = :lv_ck", department 01 alone just the
// first half. The text names the alias K, so a statement that takes it in must call KC_KCDTB by
// that name.
SqlFilter LevelDeptCondition(const TFormDM& rights, const LevelAlarmRequest& r)
{
    SqlFilter f;
    if (r.department == kAll) {
        f = GetDepartmentFilterSql(rights, "K.BMBM", QString(), QStringLiteral("dept"));
        // The statements that use this text put " and " in front of it themselves, so it has to be
        // a bare condition. Trimming turns a text of blanks alone into an empty one, which would
        // otherwise leave that " and " with nothing after it.
        f.sql = f.sql.trimmed();
        return f;
    }
    f.sql = QStringLiteral("K.BMBM = :lv_bm");
    f.params = {{QStringLiteral("lv_bm"), r.department}};
    if (r.warehouse != kAll) {
        f.sql += QStringLiteral(" and K.CKBM = :lv_ck");
        f.params.append({QStringLiteral("lv_ck"), r.warehouse});
    }
    return f;
}

// The database only sums the stock; the comparison is made here, because a department's limits are
// laid over the medicine's own after reading. With an own minimum of 10, a department minimum of
// 25 and a stock of 12.5, the medicine is listed as 12.5 short, though its own limit alone would
// not list it.
QList<LevelAlarmRow> LevelAlarm(db::Connection& c, const TFormDM& rights, const LevelAlarmRequest& r)
{
    const db::Dialect& d = c.dialect();
    // A chosen department's own limits, by code without regard to case.
    QHash<QString, std::pair<double, double>> limits;
    if (r.department != kAll) {
        db::Query q(c, QStringLiteral("select YPBM, MIN_KC, MAX_KC from YP_KCYJ where BMBM = :bm order by YPBM"));
        q.bind(QStringLiteral("bm"), r.department).exec();
        // The key is put in upper case here and again at the lookup, which makes the match
        // independent of case. Should two codes differ in case alone, the one read later replaces
        // the earlier.
        while (q.next())
            limits.insert(q.value(0).toString().toUpper(), {q.value(1).toDouble(), q.value(2).toDouble()});
    }
    const SqlFilter dept = LevelDeptCondition(rights, r);
    // f starts as a copy of dept for the sake of its parameters and gathers the further ones. Its
    // own text is not executed; the statement grows in sql, and f only binds the values, so a
    // condition added to sql needs its parameter added to f.
    SqlFilter f = dept;
    QString sql = QStringLiteral("select Y.BM, Y.MC, Y.GG, Y.JXMC, Y.SCCJ, Y.JLDW, Y.MIN_KC, Y.MAX_KC, "
                                 "(select SUM(K.KCSL) from KC_KCDTB K where K.YPBM = Y.BM") +
                  (dept.isEmpty() ? QString() : QStringLiteral(" and ") + dept.sql) +
                  QStringLiteral(") from BM_YP Y where Y.QY_FLAG = :qy and Y.MAX_KC > :zero");
    f.params.append({QStringLiteral("qy"), QStringLiteral("T")});
    f.params.append({QStringLiteral("zero"), 0});
    // An empty category and "%" both mean no restriction, so callers may pass either.
    if (!r.category.isEmpty() && r.category != kAll) {
        const db::TextCondition lb = db::MatchCodePrefix(d, "Y.LB", QStringLiteral("lb"), r.category);
        sql += QStringLiteral(" and ") + lb.sql;
        f.params.append({lb.param, lb.value});
    }
    if (!r.supplier.isEmpty()) {
        sql += QStringLiteral(" and Y.GHSBM = :ghs");
        f.params.append({QStringLiteral("ghs"), r.supplier});
    }
    sql += QStringLiteral(" order by Y.LB, Y.BM");
    db::Query q(c, sql);
    f.bindTo(q);
    q.exec();
    QList<LevelAlarmRow> out;
    while (q.next()) {
        LevelAlarmRow row;
        row.YPBM = q.value(0).toString();
        row.MINSL = q.value(6).toDouble();
        row.MAXSL = q.value(7).toDouble();
        // Rounding comes before the comparison so that a tiny remainder in the sum raises no
        // alarm: 10.00000001 against a maximum of 10 becomes 10 and is not an excess.
        row.KCSL = RoundShown(q.value(8).toDouble(), 4);
        if (const auto it = limits.constFind(row.YPBM.toUpper()); it != limits.constEnd()) {
            // The two limits are replaced independently. A department row with minimum 0 and
            // maximum 50 changes the maximum to 50 and leaves the medicine's own minimum in force.
            if (it->first > 0)
                row.MINSL = it->first;
            if (it->second > 0)
                row.MAXSL = it->second;
        }
        // Only the side asked for is tested, and a limit of 0 or less means there is none. Stock
        // equal to the limit is not an alarm; with a minimum of 10 and a stock of 7.5, CYSL
        // becomes 2.5.
        if (!r.upper && row.MINSL > 0 && row.MINSL > row.KCSL)
            row.CYSL = RoundShown(row.MINSL - row.KCSL, 4);
        else if (r.upper && row.MAXSL > 0 && row.KCSL > row.MAXSL)
            row.CYSL = RoundShown(row.KCSL - row.MAXSL, 4);
        // CYSL is still 0 when neither branch applied. The test also drops a difference that
        // rounds away, such as a minimum of 10.00001 against a stock of 10.
        if (row.CYSL <= 0)
            continue;
        row.YPMC = q.value(1).toString();
        row.YPGG = q.value(2).toString();
        row.JXMC = q.value(3).toString();
        row.SCCJ = q.value(4).toString();
        row.JLDW = q.value(5).toString();
        out << row;
    }
    return out;
}

// dept must be a condition over K, as LevelDeptCondition builds it. The copy brings its parameters
// along while its text is replaced by the whole statement; lv_yp is named apart from lv_bm and
// lv_ck so that the bindings do not collide. The left join keeps a batch whose DWBM matches no
// supplier, with the supplier columns null.
SqlFilter BatchDetailQuery(const QString& medicine, const SqlFilter& dept)
{
    SqlFilter f = dept;
    f.sql = QStringLiteral("select K.SCPH, K.SCRQ, K.YXQZ, K.KCSL, W.BM, W.MC, W.DZ, W.DH, W.SJ from KC_KCDTB K "
                           "left join BM_WLDW W on W.BM = K.DWBM where K.YPBM = :lv_yp") +
            (dept.isEmpty() ? QString() : QStringLiteral(" and ") + dept.sql) + QStringLiteral(" order by K.SCPH");
    f.params.append({QStringLiteral("lv_yp"), medicine});
    return f;
}

}  // namespace reports

namespace {
// The constant of the same name above lies in an unnamed namespace inside reports, so code outside
// reports does not find it by its plain name.
const QString kAll = QStringLiteral("%");

// Draws a column's cells centred through the grid's own delegate, which keeps their texts.
class CentredDelegate : public QStyledItemDelegate {
public:
    // The view becomes the parent and deletes this delegate; shared_ is borrowed. It is read once,
    // here, so a delegate set on the view afterwards is not picked up for these columns.
    explicit CentredDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), shared_(view->itemDelegate()) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option arrives const, so the alignment is changed in a copy and the shared delegate
        // paints from that.
        QStyleOptionViewItem centred(option);
        centred.displayAlignment = Qt::AlignCenter;
        shared_->paint(painter, centred, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return shared_->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate* shared_;
};

// The field names are the keys under which Run fills a row, and currentCode reads YPBM by name, so
// a renamed field has to change in all these places. The width of a text column is given in units
// of 8: the 30 of YPMC is passed on as 240.
QList<ResultColumn> levelColumns()
{
    const auto text = [](const char* f, const char16_t* t, int w) {
        return MakeResultColumn(QString::fromLatin1(f), QStringLiteral("varchar"), QString::fromUtf16(t), -1, w * 8);
    };
    const auto number = [](const char* f, const char16_t* t) {
        return MakeResultColumn(QString::fromLatin1(f), QStringLiteral("numeric"), QString::fromUtf16(t), 4, 80);
    };
    return {text("YPBM", u"药品编码", 10), text("YPMC", u"药品名称", 30), text("YPGG", u"规格", 15),
            text("JXMC", u"剂型", 15),     text("SCCJ", u"生产厂家", 30), text("JLDW", u"单位", 4),
            number("MAXSL", u"最高库存"),   number("MINSL", u"最低库存"),  number("KCSL", u"当前库存"),
            number("CYSL", u"差异数量")};
}
}  // namespace

TFormKc003::TFormKc003(QWidget* owner, TFormDM& dm)
    : TReportForm(owner, dm, QStringLiteral("FormKc003"), QStringLiteral("药品库存报警表")), SQL_MX(dm.MainConnection),
      dm_(dm), departments_(dm.MainConnection), warehouses_(dm.MainConnection)
{
    tbHZ = frame->btRun;
    tbPrint = frame->btPrint;
    tbDC = frame->btExport;
    tbExit = frame->btExit;
    DBGridEh1 = frame->grid;
    DBLookupComboboxEh_BM = reports::NamedCombo(this, "DBLookupComboboxEh_BM");
    DBLookupComboboxEh_CK = reports::NamedCombo(this, "DBLookupComboboxEh_CK");
    RB1 = new QRadioButton(QStringLiteral("下限报警"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(QStringLiteral("上限报警"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    RB1->setChecked(true);
    frame->addBox(QStringLiteral("部门："), DBLookupComboboxEh_BM);
    frame->addBox(QStringLiteral("仓库："), DBLookupComboboxEh_CK);
    supplier = reports::AddSupplierBox(this, dm);
    frame->boxes->addWidget(RB1);
    frame->boxes->addWidget(RB2);
    frame->boxes->addStretch();

    // The batches of the current row under the result.
    auto* lower = new QWidget(frame);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(new QLabel(QStringLiteral(" 当前行药品库存明细"), lower));
    DBGridEh2 = new DataGrid(lower);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->view()->setToolTip(QStringLiteral("双击－库存调整"));
    lowerLayout->addWidget(DBGridEh2);
    {
        const auto col = [](const char* f, const char16_t* t, const char* type = "varchar") {
            ResultColumn c = MakeResultColumn(QString::fromLatin1(f), QString::fromLatin1(type), QString::fromUtf16(t));
            if (qstrcmp(f, "SCRQ") == 0 || qstrcmp(f, "YXQZ") == 0)
                c.dateFormat = QStringLiteral("yyyy/MM/dd");
            return c;
        };
        SQL_MX.AddColumns({col("SCPH", u"生产批号"), col("SCRQ", u"生产日期"), col("YXQZ", u"有效期至"),
                           col("KCSL", u"库存数量", "numeric"), col("BM", u"供货商编码"), col("MC", u"供货商名称"),
                           col("DZ", u"地址"), col("DH", u"电话"), col("SJ", u"手机")});
        // The model works directly on the rows of SQL_MX, so the form has to keep both alive
        // together and call refresh after it changes the rows.
        detailModel_ = std::make_unique<RowSetModel>(SQL_MX.rows());
        DBGridEh2->setModel(detailModel_.get());
        SQL_MX.ApplyTo(*DBGridEh2, dm, QString());
        // Created after ApplyTo because the constructor keeps the delegate the view has at that
        // moment. One object serves both date columns; setting it for a column does not hand over
        // ownership, which stays with the view as its parent.
        auto* centred = new CentredDelegate(DBGridEh2->view());
        for (const char* f : {"SCRQ", "YXQZ"})
            DBGridEh2->view()->setItemDelegateForColumn(DBGridEh2->columnOf(QString::fromLatin1(f)), centred);
    }
    auto* split = new QSplitter(Qt::Vertical, frame);
    // replaceWidget returns the layout item that held the grid and leaves it to the caller. The
    // delete frees that item only; the grid itself lives on and moves into the splitter next.
    delete frame->layout()->replaceWidget(DBGridEh1, split);
    split->addWidget(DBGridEh1);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    // Choosing a category recomputes at once, while the other boxes take effect at the next run.
    // An empty code from the tree is stored as "%".
    tv_lb = reports::AddCategoryTree(this, dm, [this](const QString& c) {
        category_ = c.isEmpty() ? kAll : c;
        Run();
    });

    frame->table().AddColumns(levelColumns());
    frame->showTable();
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setToolTip(QStringLiteral("双击－显示商品图例(片) "));
    frame->printOptions.PaperSize = 9;
    frame->printOptions.Orientation = 1;
    frame->printOptions.TitleAlign = 0;
    frame->printOptions.HeaderAlign = 0;

    LoadDepartmentLookup(dm, departments_, true, true, QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    // The box is set before its signal is connected, so the warehouse box is loaded by the
    // explicit call that follows. If "%" is not in the list the index becomes -1, which
    // departmentChanged and Run both read as "%".
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(kAll));
    departmentChanged();
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, &TFormKc003::departmentChanged);

    const auto picture = [this] {
        const QString c = currentCode();
        if (!c.isEmpty())
            ShowDrugPicture(this, c, QString());
    };
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, picture);
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, picture);
    // Removes the button's connections to the frame. Without this the frame's own handler would
    // run beside the one below and print even before a result has been computed.
    QObject::disconnect(tbPrint, nullptr, frame, nullptr);
    connect(tbPrint, &QPushButton::clicked, this, [this] {
        if (computed_)
            frame->Print();
    });
    QObject::disconnect(tbDC, nullptr, frame, nullptr);
    connect(tbDC, &QPushButton::clicked, this, [this] {
        if (computed_)
            frame->Export();
    });
}

// Members are destroyed after this body has run, and child widgets later still, in the base class.
// Left to its parent, the batch grid would outlive detailModel_ and SQL_MX while still pointing at
// them.
TFormKc003::~TFormKc003()
{
    // The batch grid goes before its model and rows.
    delete DBGridEh2;
}

void TFormKc003::departmentChanged()
{
    reports::LoadWarehouseBox(DBLookupComboboxEh_CK, warehouses_,
                              DBLookupComboboxEh_BM->currentIndex() < 0 ? kAll : DBLookupComboboxEh_BM->currentData().toString());
}

// The view's row number is used directly as the table's, so both must stay in the same order.
// Without a current row, or with one beyond the end of the table, the result is empty, which the
// callers take as no medicine.
QString TFormKc003::currentCode() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    if (row < 0 || row >= frame->table().count())
        return {};
    return frame->table().value(row, QStringLiteral("YPBM")).toString();
}

void TFormKc003::Run()
{
    reports::LevelAlarmRequest r;
    r.department = DBLookupComboboxEh_BM->currentIndex() < 0 ? kAll : DBLookupComboboxEh_BM->currentData().toString();
    // The warehouse box is read only when a department is chosen, so that the request, the title
    // and the stock condition agree on whether a warehouse applies.
    r.warehouse = r.department == kAll || DBLookupComboboxEh_CK->currentIndex() < 0
                      ? kAll
                      : DBLookupComboboxEh_CK->currentData().toString();
    r.category = category_;
    r.supplier = supplier.code();
    r.upper = RB2->isChecked();
    ReportTitle = r.upper ? QStringLiteral("药品库存上限报警表") : QStringLiteral("药品库存下限报警表");
    if (r.department != kAll)
        ReportTitle = QStringLiteral("【") + reports::NameOfCode(departments_, DBLookupComboboxEh_BM->currentData().toString()) + QStringLiteral("】") + ReportTitle;
    if (r.warehouse != kAll)
        ReportTitle += u'(' + reports::NameOfCode(warehouses_, DBLookupComboboxEh_CK->currentData().toString()) + u')';
    // Kept for the batch list, which is read later, row by row. It comes from the same request
    // that LevelAlarm gets, so both use the same stock rows.
    DeptCondition = reports::LevelDeptCondition(dm_, r);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Clearing and refilling can move the current row; the flag stops currentRowChanged from
    // querying batches for a table that is only partly filled.
    filling_ = true;
    ResultTable& t = frame->table();
    t.Clear();
    QString failure;
    // LevelAlarm returns the complete list before the first row is appended, so a database error
    // leaves the table empty rather than cut short. The message is kept and shown only after the
    // wait cursor is gone.
    try {
        for (const reports::LevelAlarmRow& row : reports::LevelAlarm(dm_.MainConnection, dm_, r))
            t.AppendRow({{QStringLiteral("YPBM"), row.YPBM}, {QStringLiteral("YPMC"), row.YPMC},
                         {QStringLiteral("YPGG"), row.YPGG}, {QStringLiteral("JXMC"), row.JXMC},
                         {QStringLiteral("SCCJ"), row.SCCJ}, {QStringLiteral("JLDW"), row.JLDW},
                         {QStringLiteral("MAXSL"), row.MAXSL}, {QStringLiteral("MINSL"), row.MINSL},
                         {QStringLiteral("KCSL"), row.KCSL}, {QStringLiteral("CYSL"), row.CYSL}});
        computed_ = true;
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    frame->showTable();
    frame->printOptions.Title = ReportTitle;
    frame->exportTitle = ReportTitle;
    frame->printOptions.FooterText =
        QStringLiteral("制表日期:") + DateHelpers::FormatDateDash(QDateTime(dm_.SessionDate, {}));
    // Has to be lowered before the first row is made current and before the direct call below,
    // since currentRowChanged returns at once while it is set.
    filling_ = false;
    // The batch list follows the current row from here on.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormKc003::currentRowChanged, Qt::UniqueConnection);
    if (t.count() > 0)
        DBGridEh1->view()->setCurrentIndex(frame->model()->index(0, 0));
    // Called directly because an empty result makes no row current and so sends no signal; the
    // call then clears the batches left from the previous run.
    currentRowChanged();
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        ShowErrorBox(this, failure);
}

// The list is emptied before anything is read, so no medicine or a failed query leaves it blank
// instead of showing another medicine's batches.
void TFormKc003::currentRowChanged()
{
    if (filling_)
        return;
    const QString c = currentCode();
    SQL_MX.Clear();
    if (!c.isEmpty()) {
        try {
            const SqlFilter f = reports::BatchDetailQuery(c, DeptCondition);
            db::Query q(dm_.MainConnection, f.sql);
            f.bindTo(q);
            q.exec();
            SQL_MX.AppendRows(q);
        } catch (const db::DbError& e) {
            ShowErrorBox(this, e.message());
        }
    }
    // Runs on every path past the flag, errors included, because the rows were changed behind the
    // model's back and the grid would go on showing the old ones.
    detailModel_->refresh();
}

void TFormKc003::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TReportForm::keyPressEvent(event);
}
