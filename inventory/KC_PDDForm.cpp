/*
 * Runs the stock-taking document. The chosen department resolves to a stock department, which
 * together with the warehouse sets whose stock is counted. Lines come from the preparation list,
 * from the book stock, or one by one through the medicine look-up and batch choice. A line holds
 * the book quantity ZMSL, the counted quantity SPSL and their difference SL, from which the amount
 * JE follows at price DJ. Code that writes several fields turns calcEnabled off meanwhile and
 * recalculates afterwards. An approved document can be viewed but not changed.
 */
#include "KC_PDDForm.h"
#include "FormHelpers.h"

#include "KC_PdzbbForm.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

namespace inventory {

namespace {

using namespace helpers;

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFormKC_PDD::TFormKC_PDD(QWidget* owner, TFormDM& dm, bool asTab)
    : TMoneyDocumentForm(owner, dm, QStringLiteral("FormKC_PDD"), StockTakingKind(), asTab),
      warehouses_(std::make_unique<RowSet>(dm.MainConnection)), categories_(std::make_unique<RowSet>(dm.MainConnection)),
      rules_(MakeStockTakingRules(dm.Settings))
{
    TFormDM* module = &dm;
    // Asks the data module at each call, so the rules do not hold on to a value read when the
    // window was built.
    rules_.insurance = [module] { return module->Insurance(); };
    chkYZ = new QCheckBox(QStringLiteral("[审核通过]时先验证[帐面数量]是否变化"), headerPanel);
    chkYZ->setObjectName(QStringLiteral("chkYZ"));
    chkYZ->setChecked(true);
    // The rule keeps the check box itself and not its state, so the tick counts as it stands when
    // the rule is asked.
    QCheckBox* verify = chkYZ;
    rules_.verifyBook = [verify] { return verify->isChecked(); };
    // Installed only after both callbacks are set, so the document's kind receives complete rules.
    UseStockTakingRules(doc_->kind(), rules_);
    doc_->kind().defaults = [this](GoodsDocument& d) {
        d.setHeaderValue(QStringLiteral("BMBM"), dm_.OperatorDept);
        d.setHeaderValue(QStringLiteral("JBRBM"), dm_.OperatorCode);
        d.setHeaderValue(QStringLiteral("ZY"), QString());
        d.setHeaderValue(QStringLiteral("BZ"), QString());
    };
    sumColumns = {QStringLiteral("SL"), QStringLiteral("JE")};
    // The inventory:: prefix is needed because the member of the same name hides the function
    // inside this class.
    GainLossPriceField = inventory::GainLossPriceField(dm.MainConnection);
    btJSLC->hide();

    cbCK = new QComboBox(headerPanel);
    cbCK->setObjectName(QStringLiteral("DBLookupComboboxEh_CK"));
    addHeaderField(2, 0, QStringLiteral("仓  库："), cbCK, 9);
    header()->addWidget(chkYZ, 2, 2, 1, 4);

    // The generators.
    auto* one = new QGroupBox(QStringLiteral("盘点方式一"), headerPanel);
    btPdzbb = button(one, "btPdzbb", "<1> 登记盘点准备表");
    btFromList = button(one, "btFromList", "<2> 根据盘点准备表生成盘点单明细");
    auto* oneLayout = new QHBoxLayout(one);
    oneLayout->addWidget(btPdzbb);
    oneLayout->addWidget(btFromList);
    auto* two = new QGroupBox(QStringLiteral("盘点方式二"), headerPanel);
    cbLB = new QComboBox(two);
    cbLB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    cbLB->setProperty("Tag", 9);
    Edit_HWBH = new QLineEdit(two);
    Edit_HWBH->setObjectName(QStringLiteral("Edit_HWBH"));
    Edit_HWBH->setMaxLength(15);
    chkFKC = new QCheckBox(QStringLiteral("含负库存药品"), two);
    chkFKC->setObjectName(QStringLiteral("chkFKC"));
    // The last choice is read back here; closeEvent stores it.
    chkFKC->setChecked(dm.IniDefault->ReadBool(QStringLiteral("PDD"), QStringLiteral("Show_FKC"), false));
    btFromStock = button(two, "btFromStock", "<2> 根据库存帐面数据生成盘点单明细");
    auto* twoLayout = new QHBoxLayout(two);
    twoLayout->addWidget(new QLabel(QStringLiteral("<1> 药品类别："), two));
    twoLayout->addWidget(cbLB, 1);
    twoLayout->addWidget(new QLabel(QStringLiteral("货位编号："), two));
    twoLayout->addWidget(Edit_HWBH);
    twoLayout->addWidget(chkFKC);
    twoLayout->addWidget(btFromStock);
    header()->addWidget(one, 3, 0, 1, 4);
    header()->addWidget(two, 3, 4, 1, 6);

    // The categories, indented by level, "%" for all first and chosen.
    categories_->Open(QStringLiteral("select BM, MC, CC from BM_YPLB where QY_FLAG=:qy order by BM"),
                      {{QStringLiteral("qy"), QStringLiteral("T")}});
    cbLB->addItem(QStringLiteral("% 全部"), QStringLiteral("%"));
    // Each level CC indents by four spaces, so a category with CC 2 starts after eight. The item's
    // data holds the bare code, which is what btFromStockClick passes on.
    for (int r = 0; r < categories_->count(); ++r)
        cbLB->addItem(QString(categories_->value(r, QStringLiteral("CC")).toInt() * 4, u' ') +
                          text(categories_->value(r, QStringLiteral("BM"))) + u' ' +
                          text(categories_->value(r, QStringLiteral("MC"))),
                      text(categories_->value(r, QStringLiteral("BM"))));
    cbLB->setCurrentIndex(0);

    // The line panel.
    btAll = button(this, "btAll", "全选");
    btNone = button(this, "btNone", "全撤");
    btZero = button(this, "btZero", "实盘数量置为零");
    btMissed = button(this, "btMissed", "漏盘药品[&L]");
    for (QPushButton* b : {btAll, btNone, btZero, btMissed})
        navigator->addWidget(b);

    connect(btPdzbb, &QPushButton::clicked, this, [this] { btPdzbbClick(); });
    connect(btFromList, &QPushButton::clicked, this, [this] { btFromListClick(); });
    connect(btFromStock, &QPushButton::clicked, this, [this] { btFromStockClick(); });
    connect(btAll, &QPushButton::clicked, this, [this] { Choice(true); });
    connect(btNone, &QPushButton::clicked, this, [this] { Choice(false); });
    connect(btZero, &QPushButton::clicked, this, [this] { btZeroClick(); });
    connect(btMissed, &QPushButton::clicked, this, [this] { btMissedClick(); });
    connect(cbCK, &QComboBox::activated, this, [this] { WarehouseChosen(); });
    // After the frame's own handler has taken the department.
    connect(cbBM, &QComboBox::activated, this, [this] { departmentChanged(); });
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
            PickMedicinesClick();
        else if (field.compare(QLatin1String("SCPH"), Qt::CaseInsensitive) == 0)
            PickBatchClick();
    });
    grid_->setToolTip(QStringLiteral("双击－显示药品图例（片） 、库存数量"));
    // Without a FLAG column in the lines there is nothing to tick, so no check column is set.
    const int flag = doc_->lines().columnIndex(QStringLiteral("FLAG"));
    if (flag >= 0)
        model_->setCheckColumn(flag, true);
    // Clinic sections keep no stock of their own.
    openDepartments(cbBM, *departments_, true);
    refreshControls();
}

// Defined here, where RowSet is a complete type, as the unique_ptr members need in order to delete
// it.
TFormKC_PDD::~TFormKC_PDD() = default;

QString TFormKC_PDD::stockDepartment() const { return StockDept; }

QString TFormKC_PDD::pictureDepartment() const { return StockDept; }

// Reloads the box for the current StockDept and then selects the document's warehouse. A warehouse
// not in the list gives index -1 and leaves the box blank. Setting the index from code does not
// emit activated, so WarehouseChosen does not run and no lines are cleared.
void TFormKC_PDD::fillWarehouses()
{
    LoadWarehouseLookup(*warehouses_, StockDept, QString());
    FillLookupBox(cbCK, *warehouses_, QStringLiteral("BM"), QStringLiteral("MC"));
    cbCK->setCurrentIndex(cbCK->findData(text(doc_->headerValue(QStringLiteral("CKBM")))));
}

// Runs both when the user picks a department and from documentLoaded. It always resolves StockDept
// anew and refills the warehouse box, but changes the document's warehouse only when it is
// unapproved, not being loaded, and either new or under another department than the one last
// shown.
void TFormKC_PDD::departmentChanged()
{
    if (!doc_->isOpen())
        return;
    const QString dept = text(doc_->headerValue(QStringLiteral("BMBM")));
    StockDept = dept;
    ResolveStockDepartment(dm_, StockDept);
    const QString before = text(doc_->headerValue(QStringLiteral("CKBM")));
    if (!doc_->approved() && (dept != shownDept_ || doc_->isNew()) && !loading_) {
        // The only warehouse of the stock department is the document's; else none yet.
        RowSet own(dm_.MainConnection);
        own.Open(QStringLiteral("select BM, MC from BM_CK where BMBM=:bm and QY_FLAG=:qy order by BM"),
                 {{QStringLiteral("bm"), StockDept}, {QStringLiteral("qy"), QStringLiteral("T")}});
        // One enabled warehouse is taken at once; with none, or with two or more, the code is
        // empty and the user must choose.
        const QString code = own.count() == 1 ? text(own.value(0, QStringLiteral("BM"))) : QString();
        // Lines are dropped only if the warehouse really changes, because their book quantities
        // belong to the earlier one. The totals are then redone over the empty list.
        if (code != before) {
            doc_->setHeaderValue(QStringLiteral("CKBM"), code);
            doc_->setHeaderValue(QStringLiteral("CKMC"), own.count() == 1 ? own.value(0, QStringLiteral("MC")) : QVariant());
            if (doc_->lines().count() > 0) {
                doc_->lines().RemoveFrom(0);
                doc_->Totals(this);
                linesReset();
            }
        }
    }
    shownDept_ = dept;
    fillWarehouses();
}

// The box index is used as a row number in warehouses_, so the box must keep that row order.
// Choosing the same warehouse again returns early and keeps the lines.
void TFormKC_PDD::WarehouseChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = cbCK->currentIndex();
    if (r < 0 || r >= warehouses_->count())
        return;
    const QString code = text(warehouses_->value(r, QStringLiteral("BM")));
    if (code == text(doc_->headerValue(QStringLiteral("CKBM"))))
        return;
    doc_->setHeaderValue(QStringLiteral("CKBM"), code);
    doc_->setHeaderValue(QStringLiteral("CKMC"), warehouses_->value(r, QStringLiteral("MC")));
    // Lines of another warehouse's stock are no lines of this one.
    if (doc_->lines().count() > 0) {
        doc_->lines().RemoveFrom(0);
        doc_->Totals(this);
        linesReset();
    }
}

void TFormKC_PDD::documentLoaded(GoodsDocument::LoadResult result)
{
    TMoneyDocumentForm::documentLoaded(result);
    if (doc_->isOpen()) {
        // Clearing shownDept_ makes the department count as changed, and loading_ then decides
        // what follows: a created document gets its default warehouse, while any other result
        // keeps the stored one and its lines. loading_ must be reset afterwards, or later choices
        // by the user would no longer set the warehouse.
        shownDept_.clear();
        loading_ = result != GoodsDocument::LoadResult::Created;
        departmentChanged();
        loading_ = false;
        if (doc_->lines().count() > 0)
            doc_->Totals(this);
    } else {
        // With no document open, no stock department may linger from the last one.
        StockDept.clear();
        cbCK->setCurrentIndex(-1);
    }
    refreshFooters();
}

void TFormKC_PDD::refreshControls()
{
    TMoneyDocumentForm::refreshControls();
    const bool editable = doc_->isOpen() && !doc_->approved();
    for (QWidget* w : std::initializer_list<QWidget*>{btPdzbb, btFromList, btFromStock, btAll, btNone, btZero})
        w->setEnabled(editable);
    // The missed-items list only reads, so it stays available for an approved document too.
    btMissed->setEnabled(doc_->isOpen());
    // Hidden again after the base's refresh, so the button stays away whatever that did to it.
    btJSLC->hide();
}

void TFormKC_PDD::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("CKBM"))
        cbCK->setFocus();
    else
        TMoneyDocumentForm::focusHeaderField(column);
}

// True when both are filled in. Otherwise it warns about the first one missing and puts the focus
// there.
bool TFormKC_PDD::requireDepartmentAndWarehouse()
{
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        cbBM->setFocus();
        return false;
    }
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("CKBM"))), QStringLiteral("仓库"))) {
        cbCK->setFocus();
        return false;
    }
    return true;
}

// True means stop: callers return when they get it. A closed or approved document stops silently,
// a missing department or warehouse with a warning. The header is written first so that the check
// sees what is on the screen.
bool TFormKC_PDD::CanGenerate()
{
    if (!doc_->isOpen() || doc_->approved())
        return true;
    writeHeader();
    return !requireDepartmentAndWarehouse();
}

// Built anew for each use, so a generator works with the department and warehouse as they are now.
StockTakingScope TFormKC_PDD::scope() const
{
    return MakeStockTakingScope(dm_, StockDept, text(doc_->headerValue(QStringLiteral("CKBM"))), GainLossPriceField);
}

// When gains and losses are priced at CBJJ, the stock row's own cost is the price and defaultPrice
// plays no part: a row cost of 3.2 gives 3.2. Any other price field is looked up for the
// department, with defaultPrice passed along.
double TFormKC_PDD::linePrice(const QString& drug, double defaultPrice, double rowCost) const
{
    if (GainLossPriceField == QLatin1String("CBJJ"))
        return rowCost;
    return GetDeptPrice(dm_, StockDept, drug, GainLossPriceField, defaultPrice);
}

QString TFormKC_PDD::lineShelfLocation(const QString& drug, const QString& batch, const QString& own) const
{
    return GetStockLocation(dm_, StockDept, text(doc_->headerValue(QStringLiteral("CKBM"))), drug, batch, own, 2);
}

// An empty document is generated without asking. Otherwise the existing lines are at stake, so No
// is the default button.
bool TFormKC_PDD::askRegenerate()
{
    return doc_->lines().count() == 0 ||
           MsgBox(this, QStringLiteral("您确信要重新生成该盘点单明细吗?"), kHint,
                  mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

void TFormKC_PDD::btPdzbbClick()
{
    if (CanGenerate())
        return;
    auto w = TFormKC_Pdzbb::CreateFor(this, dm_, StockDept, text(doc_->headerValue(QStringLiteral("BMMC"))),
                                      text(doc_->headerValue(QStringLiteral("CKBM"))),
                                      text(doc_->headerValue(QStringLiteral("CKMC"))));
    w->exec();
}

void TFormKC_PDD::btFromListClick()
{
    // The order matters: the user is asked about regenerating only once the document is known to
    // be editable and complete.
    if (CanGenerate() || !askRegenerate())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool differed = GenerateFromPreparationList(*doc_, scope(), this);
    // The wait cursor is taken off before the closing message, which needs an answer from the
    // user.
    QApplication::restoreOverrideCursor();
    linesReset();
    if (doc_->lines().count() > 0)
        setCurrentLine(0);
    refreshFooters();
    // A false result means no counted quantity differed from the books, so an empty list of lines
    // is explained to the user as success.
    if (!differed)
        MsgBox(this, QStringLiteral("盘点准备表中所有药品的实盘数量与帐面数量相同，恭喜你，盘点顺利完成！"), kHint, mb::Ok);
}

void TFormKC_PDD::btFromStockClick()
{
    if (CanGenerate() || !askRegenerate())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GenerateFromBookStock(*doc_, scope(), cbLB->currentData().toString(), Edit_HWBH->text(), chkFKC->isChecked());
    QApplication::restoreOverrideCursor();
    linesReset();
    if (doc_->lines().count() > 0)
        setCurrentLine(0);
    refreshFooters();
}

// Ticks or unticks every line. Recalculation is off during the loop, so the totals are worked out
// once at the end and not per line.
void TFormKC_PDD::Choice(bool select)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    RowSet& lines = doc_->lines();
    doc_->calcEnabled = false;
    for (int r = lines.count() - 1; r >= 0; --r)
        lines.setValue(r, QStringLiteral("FLAG"), select ? QStringLiteral("T") : QStringLiteral("F"));
    doc_->calcEnabled = true;
    doc_->Totals(this);
    linesReset();
}

void TFormKC_PDD::btZeroClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (MsgBox(this, QStringLiteral("您确信要将实盘数量全部置为零吗?"), kHint,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    RowSet& lines = doc_->lines();
    doc_->calcEnabled = false;
    for (int r = 0; r < lines.count(); ++r) {
        // Counting zero makes the whole book quantity a loss: ZMSL 12 at DJ 2.5 gives SPSL 0, SL
        // -12 and JE -30. A negative book quantity turns into a gain in the same way. Lines that
        // were unticked are ticked too.
        const double sl = -lines.value(r, QStringLiteral("ZMSL")).toDouble();
        lines.setValue(r, QStringLiteral("FLAG"), QStringLiteral("T"));
        lines.setValue(r, QStringLiteral("SPSL"), 0);
        lines.setValue(r, QStringLiteral("SL"), sl);
        lines.setValue(r, QStringLiteral("JE"),
                       RoundAmountChecked(this, QStringLiteral("盈亏金额"), sl * lines.value(r, QStringLiteral("DJ")).toDouble()));
    }
    doc_->calcEnabled = true;
    doc_->Totals(this);
    linesReset();
}

void TFormKC_PDD::btMissedClick()
{
    if (!doc_->isOpen())
        return;
    // The list is found by document number and compares with saved lines, so a document not yet
    // saved has nothing to compare.
    if (doc_->isNew()) {
        MsgBox(this, QStringLiteral("该先保存盘点单！"), kHint, mb::Ok);
        return;
    }
    if (!WindowRegistry::Require(QStringLiteral("TFormKC_LPMX2"), QStringLiteral("漏盘药品明细表"), this))
        return;
    // Number, stock department and warehouse go in the order in which TFormKC_LPMX2::CreateFor
    // declares them.
    WindowRegistry::RunModal(QStringLiteral("TFormKC_LPMX2"), this,
                             {doc_->currentId(), StockDept, text(doc_->headerValue(QStringLiteral("CKBM")))});
}

// Finds a medicine and fills a line from it and its stock in the chosen warehouse; true when a
// line was filled. The search and any choice among matches come before a line is appended, so a
// failed or cancelled look-up leaves no blank line behind.
bool TFormKC_PDD::lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell)
{
    const QString typed = code.trimmed();
    if (!doc_->isOpen() || doc_->approved() || typed.isEmpty() || !requireDepartmentAndWarehouse())
        return false;
    db::Connection& c = dm_.MainConnection;
    const QString warehouse = text(doc_->headerValue(QStringLiteral("CKBM")));
    // Exact takes the code alone; otherwise the bar code or code must match in full, while JP and
    // PZWH may contain the text anywhere.
    QString where = lookup == MedicineLookup::Exact
                        ? QStringLiteral("Y.BM=:t")
                        : QStringLiteral("(Y.TM=:t or Y.BM=:t or Y.JP like :p or Y.PZWH like :p)");
    RowSet found(c);
    // The left join keeps medicines without stock in this warehouse, with a null SL, since goods
    // missing from the books can still be counted. Only enabled medicines with CB_FLAG M or A
    // qualify.
    found.Open(QStringLiteral("select Y.*, S.SL from BM_YP Y left join (select YPBM, sum(KCSL) as SL from KC_KCDTB "
                              "where BMBM=:bm and CKBM=:ck group by YPBM) S on S.YPBM=Y.BM where ") +
                   where + QStringLiteral(" and Y.QY_FLAG=:y and Y.CB_FLAG in (:m, :a) order by Y.LB, Y.BM"),
               {{QStringLiteral("bm"), StockDept},
                {QStringLiteral("ck"), warehouse},
                {QStringLiteral("t"), typed},
                {QStringLiteral("p"), QStringLiteral("%") + typed + QStringLiteral("%")},
                {QStringLiteral("y"), QStringLiteral("T")},
                {QStringLiteral("m"), QStringLiteral("M")},
                {QStringLiteral("a"), QStringLiteral("A")}});
    int d = 0;
    if (found.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        if (fromCell)
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
        return false;
    }
    // A single match is taken without asking. With several, a true result or a negative index ends
    // the look-up.
    if (found.count() > 1 && (PickFromDrugMatches(dm_, found, GainLossPriceField, d) || d < 0))
        return false;
    RowSet& lines = doc_->lines();
    // A row outside the list, such as -1, asks for a new line.
    if (row < 0 || row >= lines.count()) {
        row = doc_->AppendLine();
        if (row < 0)
            return false;
        linesReset();
    }
    doc_->calcEnabled = false;
    const std::pair<const char*, const char*> copies[] = {
        {"YPBM", "BM"}, {"YPTM", "TM"},     {"YPMC", "MC"},     {"YPGG", "GG"},   {"JXMC", "JXMC"},
        {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"}, {"YXQX", "YXQX"}, {"JLDW", "JLDW"}, {"CB", "CB_FLAG"}};
    for (const auto& [to, from] : copies)
        lines.setValue(row, QString::fromLatin1(to), found.value(d, QString::fromLatin1(from)));
    lines.setValue(row, QStringLiteral("FLAG"), QStringLiteral("T"));
    const QString drug = text(found.value(d, QStringLiteral("BM")));
    const QString own = text(found.value(d, QStringLiteral("HWBH")));

    RowSet stock(c);
    stock.Open(QStringLiteral("select * from KC_KCDTB where BMBM=:bm and CKBM=:ck and YPBM=:yp and KCSL<>0"),
               {{QStringLiteral("bm"), StockDept}, {QStringLiteral("ck"), warehouse}, {QStringLiteral("yp"), drug}});
    filledLine_ = row;
    // Several stock rows mean the user must say which one was counted. Recalculation is turned on
    // again first, because FillLineFromBatch switches it itself, and the line is made current
    // because PickBatchClick works on the current line. If the choice is cancelled, the medicine
    // stays on the line.
    if (stock.count() > 1) {
        doc_->calcEnabled = true;
        lineUpdated(row);
        setCurrentLine(row, QStringLiteral("SCPH"));
        PickBatchClick();
        setCurrentLine(row, QStringLiteral("RKPH"));
        return true;
    }
    // The only stock row is taken as it is and the count starts at the book figure: KCSL 10 gives
    // ZMSL 10 and SPSL 10, with SL left empty until a difference is entered. A row without a
    // location of its own gets the one looked up for the medicine and batch.
    if (stock.count() == 1) {
        const QString place = text(stock.value(0, QStringLiteral("HWBH")));
        lines.setValue(row, QStringLiteral("HWBH"), place.isEmpty() ? lineShelfLocation(drug, text(stock.value(0, QStringLiteral("SCPH"))), own) : place);
        for (const char* column : {"SCPH", "RKPH", "SCRQ", "YXQZ", "KCJE"})
            lines.setValue(row, QString::fromLatin1(column), stock.value(0, QString::fromLatin1(column)));
        lines.setValue(row, QStringLiteral("ZMSL"), stock.value(0, QStringLiteral("KCSL")));
        lines.setValue(row, QStringLiteral("SPSL"), stock.value(0, QStringLiteral("KCSL")));
        lines.setValue(row, QStringLiteral("SL"), QVariant());
        lines.setValue(row, QStringLiteral("DJ"), linePrice(drug, 0, stock.value(0, QStringLiteral("CBJJ")).toDouble()));
    } else {
        // Without stock these fields are emptied, or values of a medicine entered earlier on this
        // line would remain.
        for (const char* column : {"HWBH", "SCPH", "RKPH", "SCRQ", "YXQZ", "ZMSL", "SPSL", "SL", "KCJE", "DJ"})
            lines.setValue(row, QString::fromLatin1(column), QVariant());
    }
    doc_->calcEnabled = true;
    // DJ was written while recalculation was off, so its effect on the line is worked out here,
    // before the totals that depend on it.
    doc_->LineFieldChanged(row, QStringLiteral("DJ"), this);
    doc_->Totals(this);
    lineUpdated(row);
    setCurrentLine(row, QStringLiteral("SPSL"));
    return true;
}

void TFormKC_PDD::PickMedicinesClick()
{
    if (!doc_->isOpen() || doc_->approved() || !requireDepartmentAndWarehouse())
        return;
    QStringList codes{QString(), QString()};
    if (!PickDrug(codes))
        return;
    bool first = true;
    // The first code goes on the current line and each later one on a new line; blank codes are
    // skipped without using up a line. For codes A, blank, B, A fills the current line and B an
    // appended one. If a line cannot be appended, the rest are left out and those already entered
    // stay.
    for (const QString& code : std::as_const(codes)) {
        if (code.trimmed().isEmpty())
            continue;
        if (!first) {
            const int row = doc_->AppendLine();
            if (row < 0)
                break;
            linesReset();
            setCurrentLine(row, QStringLiteral("YPBM"));
        }
        first = false;
        enterMedicineLine(code, PickedCode);
    }
    linesReset();
    refreshFooters();
}

void TFormKC_PDD::PickBatchClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0)
        return;
    const QString drug = text(doc_->lines().value(row, QStringLiteral("YPBM")));
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    BatchChoice choice;
    choice.CKBM = text(doc_->headerValue(QStringLiteral("CKBM")));
    choice.CKMC = text(doc_->headerValue(QStringLiteral("CKMC")));
    if (!PickBatch(choice, StockDept, drug, doc_->kind().K, QDateTime(DateRQ->date(), QTime(0, 0)), true))
        return;
    FillLineFromBatch(row, choice.SCPH, choice.RKPH);
}

// Fills the line from the stock row of the given batch, for both a picked and a typed batch. A
// batch with no stock row keeps its SCPH, while the other batch fields and the book quantity
// become null.
void TFormKC_PDD::FillLineFromBatch(int row, const QString& SCPH, const QString& RKPH)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    RowSet stock(dm_.MainConnection);
    QString sql = QStringLiteral("select * from KC_KCDTB where BMBM=:bm and CKBM=:ck and YPBM=:yp and SCPH=:ph");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), StockDept},
                                           {QStringLiteral("ck"), text(doc_->headerValue(QStringLiteral("CKBM")))},
                                           {QStringLiteral("yp"), drug},
                                           {QStringLiteral("ph"), SCPH}};
    // A typed batch comes without a receipt batch and is then sought by SCPH alone.
    if (!RKPH.isEmpty()) {
        sql += QStringLiteral(" and RKPH=:rk");
        params << qMakePair(QStringLiteral("rk"), QVariant(RKPH));
    }
    stock.Open(sql, params);
    const bool any = stock.count() > 0;
    doc_->calcEnabled = false;
    lines.setValue(row, QStringLiteral("SCPH"), SCPH);
    for (const char* column : {"RKPH", "SCRQ", "YXQZ", "HWBH", "KCJE"})
        lines.setValue(row, QString::fromLatin1(column), any ? stock.value(0, QString::fromLatin1(column)) : QVariant());
    const double owned = any ? stock.value(0, QStringLiteral("KCSL")).toDouble() : 0;
    lines.setValue(row, QStringLiteral("ZMSL"), any ? stock.value(0, QStringLiteral("KCSL")) : QVariant());
    // With no book quantity, a count of 5 already on the line becomes SL 5. With 8 on the books,
    // SPSL is set to 8 and SL emptied, so the user corrects the count from there.
    if (owned == 0) {
        // Nothing on the books: the whole count is a gain.
        lines.setValue(row, QStringLiteral("SL"), lines.value(row, QStringLiteral("SPSL")));
    } else {
        lines.setValue(row, QStringLiteral("SL"), QVariant());
        lines.setValue(row, QStringLiteral("SPSL"), owned);
    }
    doc_->calcEnabled = true;
    // The price goes in after the quantities, so the recalculation that follows works with the new
    // ones.
    lines.setValue(row, QStringLiteral("DJ"), linePrice(drug, 0, any ? stock.value(0, QStringLiteral("CBJJ")).toDouble() : 0));
    doc_->LineFieldChanged(row, QStringLiteral("DJ"), this);
    lineUpdated(row);
}

void TFormKC_PDD::typedBatch(int row, const QString& batch)
{
    RowSet& lines = doc_->lines();
    if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    // Only batch-costed lines have a batch, so on others the text is dropped.
    if (text(lines.value(row, QStringLiteral("CB"))) == QLatin1String("A"))
        FillLineFromBatch(row, batch, QString());
}

// False means the typed text itself is not to be stored, either because a look-up has filled the
// line or because the entry is refused. Empty medicine or batch text changes nothing.
bool TFormKC_PDD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    const QString typed = value.toString().trimmed();
    if (field == QLatin1String("YPBM")) {
        // The typed text names the medicine; it is never stored itself.
        if (!typed.isEmpty()) {
            setCurrentLine(row);
            enterMedicineLine(typed, TypedCode);
        }
        return false;
    }
    if (field == QLatin1String("SCPH")) {
        if (!typed.isEmpty())
            typedBatch(row, typed);
        return false;
    }
    // An expiry date may be typed only where the medicine has a shelf life: YXQX 24 allows it,
    // while 0 or null, which reads as 0, does not.
    if (field == QLatin1String("YXQZ"))
        return doc_->lines().value(row, QStringLiteral("YXQX")).toInt() > 0;
    return TMoneyDocumentForm::lineTextEntered(row, field, value);
}

void TFormKC_PDD::lineFieldChanged(int row, const QString& field)
{
    // Dates do not affect quantities or amounts, so they skip the line calculation. While
    // calcEnabled is off they are left as written, which keeps a stock row's own dates from being
    // replaced by derived ones.
    if (field == QLatin1String("SCRQ") || field == QLatin1String("YXQZ")) {
        if (doc_->calcEnabled)
            syncShelfLifeDates(row, field);
        return;
    }
    doc_->LineFieldChanged(row, field, this);
    lineUpdated(row);
}

void TFormKC_PDD::refreshFooters()
{
    const StockTakingTotals t = SelectedTotals(doc_->lines());
    const int sl = grid_->columnOf(QStringLiteral("SL"));
    const int je = grid_->columnOf(QStringLiteral("JE"));
    // A column the grid does not show has a negative index and gets no footer. Quantities use the
    // configured decimals, amounts two.
    if (sl >= 0)
        grid_->columns()[sl].footer = FormatFloatText(12, dm_.Settings.QtyDecimals, false, t.SL);
    if (je >= 0)
        grid_->columns()[je].footer = FormatFloatText(12, 2, false, t.JE);
    grid_->refreshFooter();
}

// Lets through only the commands listed here. The others end in the default case and report true,
// so the base never gets to handle them.
bool TFormKC_PDD::RunCommand(int command)
{
    const bool open = doc_->isOpen();
    const bool editable = open && !doc_->approved();
    switch (command) {
    case 101:
    case 421:
    case 701:
    case 702:
        return TMoneyDocumentForm::RunCommand(command);
    case 404:
        if (open && currentLine() >= 0)
            ShowDrugPicture(this, text(doc_->lines().value(currentLine(), QStringLiteral("YPBM"))), StockDept);
        return true;
    case 409:
        if (!open)
            return true;
        // An approved document is only searched. In an editable one the focus then moves to the
        // counted quantity, ready for typing.
        if (doc_->approved()) {
            SearchDrug(this, *grid_, 0);
        } else {
            SearchDrug(this, *grid_, 1);
            grid_->view()->setFocus();
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("SPSL"));
        }
        return true;
    case 502:
        return TMoneyDocumentForm::RunCommand(command);
    case 102:
    case 111:
    case 161:
    case 352:
    case 361:
    case 501:
    case 801:
        // These commands reach the base only while the document can be edited; otherwise they
        // count as handled and do nothing.
        if (!editable)
            return true;
        return TMoneyDocumentForm::RunCommand(command);
    case 402:
        if (editable) {
            // The cell is made current before the picker opens, because the first picked medicine
            // goes on the current line; without a current line, row 0 is tried.
            grid_->view()->setFocus();
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
            PickMedicinesClick();
        }
        return true;
    case 403:
        if (editable) {
            grid_->view()->setFocus();
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("SCPH"));
            PickBatchClick();
        }
        return true;
    default:
        // No other command on this window.
        return true;
    }
}

void TFormKC_PDD::closeEvent(QCloseEvent* event)
{
    // The base decides first whether the window may close. The check box is stored only if it
    // does, so a refused close writes nothing.
    TMoneyDocumentForm::closeEvent(event);
    if (event->isAccepted())
        dm_.IniDefault->WriteBool(QStringLiteral("PDD"), QStringLiteral("Show_FKC"), chkFKC->isChecked());
}

}  // namespace inventory
