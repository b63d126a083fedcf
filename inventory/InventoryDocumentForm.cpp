/*
 * Runs the window of an inventory document whose lines are filled from the stock rows in KC_KCDTB.
 * Codes typed, scanned or picked all end in LookupDrug, which settles on one medicine, copies it
 * into a line and has fillBatchAndPrice complete it. A changed quantity or price passes through
 * lineFieldChanged to the line's amount and on to the header totals. StockDept, which
 * departmentChanged derives from the header's department, limits the stock queries together with
 * the warehouse, so it must be resolved before a lookup. The document's calcEnabled is the shared
 * switch that holds calculation back while a line is being filled.
 */
#include "InventoryDocumentForm.h"
#include "FormHelpers.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

namespace inventory {

namespace {

using namespace helpers;

// A date of a stock row or batch choice as a line keeps it (null when none).
QVariant dateValue(const QVariant& v)
{
    if (v.isNull())
        return QVariant();
    const QDateTime t = db::toDateTime(v);
    return t.isValid() ? QVariant(t) : QVariant();
}

}  // namespace

TInventoryDocumentForm::TInventoryDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName,
                                               const DocumentKindDecl& declaration, const InventoryPostingDecl& posting,
                                               InventoryUpload upload, bool asTab)
    : TGoodsDocumentForm(owner, dm, objectName, declaration, asTab),
      rules_(MakeInventoryRules(dm.Settings)),
      departments_(std::make_unique<RowSet>(dm.MainConnection)),
      warehouses_(std::make_unique<RowSet>(dm.MainConnection)),
      keepers_(std::make_unique<RowSet>(dm.MainConnection))
{
    // The insurance object is asked for when a rule needs it, not fetched now. The lambda keeps a
    // plain pointer, so the data module must outlive the document's kind.
    TFormDM* module = &dm;
    rules_.insurance = [module] { return module->Insurance(); };
    UseInventoryRules(doc_->kind(), posting, rules_, std::move(upload));
    // Set after UseInventoryRules, so these defaults and the totals below are the ones in force.
    // The matching names and the warehouse are not set here; documentLoaded fills them once the
    // lookup lists are there.
    doc_->kind().defaults = [this](GoodsDocument& d) {
        d.setHeaderValue(QStringLiteral("BMBM"), dm_.OperatorDept);
        d.setHeaderValue(QStringLiteral("JBRBM"), dm_.OperatorCode);
        d.setHeaderValue(QStringLiteral("ZY"), QString());
        d.setHeaderValue(QStringLiteral("BZ"), QString());
    };
    doc_->kind().totals = [this](GoodsDocument& d, int, QWidget* w) {
        // Added up afresh from the lines on each call, so nothing has to be corrected when a line
        // is changed or removed. Lines with SL 2 and 3 and JE 10.50 and 4.20 give ZSL 5 and ZJE
        // 14.70.
        double sl = 0, je = 0;
        const RowSet& lines = d.lines();
        for (int r = 0; r < lines.count(); ++r) {
            sl += lines.value(r, QStringLiteral("SL")).toDouble();
            je += lines.value(r, QStringLiteral("JE")).toDouble();
        }
        const double zsl = RoundAmountChecked(w, QStringLiteral("总数量"), sl);
        const double zje = RoundAmountChecked(w, QStringLiteral("总金额"), je);
        // Only real changes: an approved document opened must not look edited.
        if (d.headerValue(QStringLiteral("ZSL")).toDouble() != zsl || d.headerValue(QStringLiteral("ZSL")).isNull())
            d.setHeaderValue(QStringLiteral("ZSL"), zsl);
        if (d.headerValue(QStringLiteral("ZJE")).toDouble() != zje || d.headerValue(QStringLiteral("ZJE")).isNull())
            d.setHeaderValue(QStringLiteral("ZJE"), zje);
        refreshFooters();
    };
    sumColumns = {QStringLiteral("SL"), QStringLiteral("JE")};

    DBLookupComboboxEh_BM = lookupBox("DBLookupComboboxEh_BM");
    DBLookupComboboxEh_CK = lookupBox("DBLookupComboboxEh_CK");
    DBLookupComboboxEh_JBR = lookupBox("DBLookupComboboxEh_JBR");
    Edit_BMMC = readOnlyBox("Edit_BMMC");
    Edit_CKMC = readOnlyBox("Edit_CKMC");
    Edit_JBRMC = readOnlyBox("Edit_JBRMC");
    DBMemo_BZ = new QPlainTextEdit;
    DBMemo_BZ->setObjectName(QStringLiteral("DBMemo_BZ"));
    DBMemo_BZ->setMaximumHeight(48);
    DBMemo_BZ->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    MemoEnterKeys(DBMemo_BZ);
    DateRQ->setProperty("Tag", 9);
    addHeaderField(1, 0, QStringLiteral("部  门："), DBLookupComboboxEh_BM, 9);
    addHeaderField(1, 1, QString(), Edit_BMMC, 0);
    addHeaderField(1, 2, QStringLiteral("仓  库："), DBLookupComboboxEh_CK, 9);
    addHeaderField(1, 3, QString(), Edit_CKMC, 0);
    addHeaderField(2, 0, QStringLiteral("库管员："), DBLookupComboboxEh_JBR, 9);
    addHeaderField(2, 1, QString(), Edit_JBRMC, 0);
    addHeaderField(2, 2, QStringLiteral("备注："), DBMemo_BZ, 9);
    addShownHeaderField(3, 0, QStringLiteral("制 单 人："), QStringLiteral("ZDR"));
    addShownHeaderField(3, 1, QStringLiteral("审核人："), QStringLiteral("SHR"));
    btDYPZ = new QPushButton(QStringLiteral("调阅凭证(&L)"));
    btDYPZ->setObjectName(QStringLiteral("btDYPZ"));
    btDYPZ->setEnabled(false);
    header()->addWidget(btDYPZ, 3, 6);
    Edit_Codebar = new QLineEdit;
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    // Keeps its Enter (tag 8): a scanner's Enter enters the code instead of moving on.
    addHeaderField(4, 0, QStringLiteral("药品条码："), Edit_Codebar, 8);
    Edit_YPMC = lineNameBox(QStringLiteral("Edit_YPMC"));
    addHeaderField(4, 1, QString(), Edit_YPMC, 0);
    lineBar = navigator;

    // QComboBox sends activated for a choice by the user only, not for setCurrentIndex. showHeader
    // can therefore set the boxes without running these handlers and changing the document.
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this, [this] { DepartmentChosen(); });
    connect(DBLookupComboboxEh_CK, &QComboBox::activated, this, [this] { WarehouseChosen(); });
    connect(DBLookupComboboxEh_JBR, &QComboBox::activated, this, [this] { KeeperChosen(); });
    connect(btDYPZ, &QPushButton::clicked, this, [this] { btDYPZClick(); });
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] { Edit_CodebarKeyPress(); });
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
            PickMedicinesClick();
        else if (field.compare(QLatin1String("SCPH"), Qt::CaseInsensitive) == 0)
            PickBatchClick();
    });
    grid_->setToolTip(QStringLiteral("双击－显示药品图例（片） 、库存数量"));

    // Clinic sections too: they post into their parent department.
    LoadDepartmentLookup(dm, *departments_, false, true, QString());
    FillLookupBox(DBLookupComboboxEh_BM, *departments_, QStringLiteral("BM"), QStringLiteral("MZ"));
}

TInventoryDocumentForm::~TInventoryDocumentForm() = default;

QString TInventoryDocumentForm::warehouse() const { return text(doc_->headerValue(QStringLiteral("CKBM"))); }

QString TInventoryDocumentForm::stockDepartment() const { return StockDept; }

QString TInventoryDocumentForm::pictureDepartment() const { return StockDept; }

QString TInventoryDocumentForm::exportTitle() const { return dm_.Settings.DWMC + doc_->kind().caption; }

void TInventoryDocumentForm::showHeader()
{
    // A code that the list does not offer gives index -1 and leaves the box blank; the name box
    // beside it still shows the name stored in the header.
    const auto choose = [](QComboBox* box, const QString& code) { box->setCurrentIndex(box->findData(code)); };
    choose(DBLookupComboboxEh_BM, text(doc_->headerValue(QStringLiteral("BMBM"))));
    choose(DBLookupComboboxEh_CK, text(doc_->headerValue(QStringLiteral("CKBM"))));
    choose(DBLookupComboboxEh_JBR, text(doc_->headerValue(QStringLiteral("JBRBM"))));
    Edit_BMMC->setText(text(doc_->headerValue(QStringLiteral("BMMC"))));
    Edit_CKMC->setText(text(doc_->headerValue(QStringLiteral("CKMC"))));
    Edit_JBRMC->setText(text(doc_->headerValue(QStringLiteral("JBRMC"))));
    DBMemo_BZ->setPlainText(text(doc_->headerValue(QStringLiteral("BZ"))));
}

void TInventoryDocumentForm::documentLoaded(GoodsDocument::LoadResult result)
{
    TGoodsDocumentForm::documentLoaded(result);
    if (doc_->isOpen()) {
        // Has to come before the keeper's name is looked up, because this call loads keepers_ for
        // the document's department.
        departmentChanged(false);
        if (result == GoodsDocument::LoadResult::Created) {
            // The default keeper is the operator, whose name is known here only if the
            // department's list for the kind's posts includes him; if not, JBRMC is left as it is.
            const int k = rowOf(*keepers_, text(doc_->headerValue(QStringLiteral("JBRBM"))));
            if (k >= 0)
                doc_->setHeaderValue(QStringLiteral("JBRMC"), keepers_->value(k, QStringLiteral("MC")));
            setCurrentLine(0, QStringLiteral("YPBM"));
        }
    }
    showHeader();
}

// Resolves the stock department and reloads the warehouse and keeper lists for the header's
// department. That much happens on each load too; the header is written only for a department just
// chosen or for a new document.
void TInventoryDocumentForm::departmentChanged(bool chosen)
{
    const QString dept = text(doc_->headerValue(QStringLiteral("BMBM")));
    const int d = rowOf(*departments_, dept);
    // Emptied first, so that a document without a department does not go on using the stock of the
    // one shown before.
    StockDept.clear();
    if (d >= 0) {
        QVariantMap row{{QStringLiteral("BM"), departments_->value(d, QStringLiteral("BM"))},
                        {QStringLiteral("FL"), departments_->value(d, QStringLiteral("FL"))},
                        {QStringLiteral("LX"), departments_->value(d, QStringLiteral("LX"))}};
        ResolveStockDepartment(dm_, StockDept, &row);
    } else if (!dept.isEmpty()) {
        // An old document can name a department that the list no longer offers; its stock
        // department is then read by code.
        StockDept = StockDepartmentOf(dm_.MainConnection, dept);
    }
    LoadWarehouseLookup(*warehouses_, StockDept, QString());
    FillLookupBox(DBLookupComboboxEh_CK, *warehouses_, QStringLiteral("BM"), QStringLiteral("MC"));
    LoadEmployeeLookup(dm_, *keepers_, dept, doc_->kind().posts, QString());
    FillLookupBox(DBLookupComboboxEh_JBR, *keepers_, QStringLiteral("BM"), QStringLiteral("MC"));
    // A stored or approved document stops here with its lists loaded. Going on would replace the
    // stored warehouse just because the document was opened.
    if ((!chosen && !doc_->isNew()) || doc_->approved() || dept.isEmpty())
        return;
    if (d >= 0)
        doc_->setHeaderValue(QStringLiteral("BMMC"), text(departments_->value(d, QStringLiteral("MZ"))));
    // A sole warehouse is filled in at once. With none or several the field is emptied, since the
    // former warehouse may belong to another department, and requireDepartmentAndWarehouse then
    // asks for one.
    const bool one = warehouses_->count() == 1;
    doc_->setHeaderValue(QStringLiteral("CKBM"), one ? text(warehouses_->value(0, QStringLiteral("BM"))) : QString());
    doc_->setHeaderValue(QStringLiteral("CKMC"), one ? text(warehouses_->value(0, QStringLiteral("MC"))) : QString());
}

void TInventoryDocumentForm::DepartmentChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = DBLookupComboboxEh_BM->currentData().toString();
    // Choosing the same department again must do nothing, as the steps below clear the keeper and
    // reset the warehouse.
    if (code.isEmpty() || code == text(doc_->headerValue(QStringLiteral("BMBM"))))
        return;
    doc_->setHeaderValue(QStringLiteral("BMBM"), code);
    // Another department has other keepers.
    doc_->setHeaderValue(QStringLiteral("JBRBM"), QString());
    doc_->setHeaderValue(QStringLiteral("JBRMC"), QString());
    departmentChanged(true);
    showHeader();
}

// Sets both from outside the combo boxes. An empty or unchanged department leaves the warehouse
// alone, while the keeper is written in either case, so an empty code clears him.
void TInventoryDocumentForm::chooseDepartmentAndKeeper(const QString& dept, const QString& keeper)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (!dept.isEmpty() && dept != text(doc_->headerValue(QStringLiteral("BMBM")))) {
        doc_->setHeaderValue(QStringLiteral("BMBM"), dept);
        departmentChanged(true);
    }
    // A keeper of another post is kept too: the list only offers the post's.
    QString name;
    // Searched after departmentChanged, so that the list is the new department's. A keeper missing
    // from it gets his name from BM_YG.
    const int k = rowOf(*keepers_, keeper);
    if (k >= 0)
        name = text(keepers_->value(k, QStringLiteral("MC")));
    else if (!keeper.isEmpty())
        name = text(db::scalar(dm_.MainConnection, QStringLiteral("select MC from BM_YG where BM=:bm"),
                               {{QStringLiteral("bm"), keeper}}));
    doc_->setHeaderValue(QStringLiteral("JBRBM"), keeper);
    doc_->setHeaderValue(QStringLiteral("JBRMC"), name);
    showHeader();
}

void TInventoryDocumentForm::WarehouseChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // The code is looked up in the loaded list, so code and name come from one row; a choice that
    // is not found there leaves the header as it was.
    const int r = rowOf(*warehouses_, DBLookupComboboxEh_CK->currentData().toString());
    if (r < 0)
        return;
    doc_->setHeaderValue(QStringLiteral("CKBM"), text(warehouses_->value(r, QStringLiteral("BM"))));
    doc_->setHeaderValue(QStringLiteral("CKMC"), text(warehouses_->value(r, QStringLiteral("MC"))));
    Edit_CKMC->setText(text(doc_->headerValue(QStringLiteral("CKMC"))));
}

void TInventoryDocumentForm::KeeperChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const int r = rowOf(*keepers_, DBLookupComboboxEh_JBR->currentData().toString());
    if (r < 0)
        return;
    doc_->setHeaderValue(QStringLiteral("JBRBM"), text(keepers_->value(r, QStringLiteral("BM"))));
    doc_->setHeaderValue(QStringLiteral("JBRMC"), text(keepers_->value(r, QStringLiteral("MC"))));
    Edit_JBRMC->setText(text(doc_->headerValue(QStringLiteral("JBRMC"))));
}

void TInventoryDocumentForm::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    // Compared with the trimmed text because showHeader put the trimmed text into the memo. A note
    // stored with outer blanks would otherwise look edited without anyone having touched it.
    const QString note = DBMemo_BZ->toPlainText();
    if (note != text(doc_->headerValue(QStringLiteral("BZ"))))
        doc_->setHeaderValue(QStringLiteral("BZ"), note);
}

void TInventoryDocumentForm::refreshControls()
{
    TGoodsDocumentForm::refreshControls();
    // The voucher viewer opens once it is there.
    btDYPZ->setEnabled(doc_->isOpen() && doc_->approved() && Pickers::Has(QStringLiteral("TFormCX_JZPZ")));
}

void TInventoryDocumentForm::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("BMBM"))
        DBLookupComboboxEh_BM->setFocus();
    else if (column == QLatin1String("CKBM"))
        DBLookupComboboxEh_CK->setFocus();
    else if (column == QLatin1String("JBRBM"))
        DBLookupComboboxEh_JBR->setFocus();
}

void TInventoryDocumentForm::btDYPZClick() { showVoucher(); }

bool TInventoryDocumentForm::requireDepartmentAndWarehouse()
{
    // The department is asked for first because the list of warehouses depends on it. The focus
    // goes to the field that is missing.
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("BMBM"))), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    if (WarnIfEmpty(this, warehouse(), QStringLiteral("仓库"))) {
        DBLookupComboboxEh_CK->setFocus();
        return false;
    }
    return true;
}

double TInventoryDocumentForm::purchasePrice(const QString& drug) const
{
    return db::scalar(dm_.MainConnection, QStringLiteral("select JJ from BM_YP where BM=:bm"), {{QStringLiteral("bm"), drug}})
        .toDouble();
}

// Ends the filling of a line: callers switch calcEnabled off, set their other cells and set the
// price last. With calculation off lineFieldChanged would return early and the amount would stay
// old. SL 1 and a price of 12.5 give JE 12.50 here, and the totals follow.
void TInventoryDocumentForm::setPrice(int row, double price)
{
    doc_->calcEnabled = true;
    doc_->lines().setValue(row, QStringLiteral("DJ"), price);
    lineFieldChanged(row, QStringLiteral("DJ"));
}

void TInventoryDocumentForm::openStockDrugs(RowSet& drugs, const QString& code, int mode)
{
    db::Connection& c = dm_.MainConnection;
    QList<QPair<QString, QVariant>> params{{QStringLiteral("code"), code}, {QStringLiteral("qy"), QStringLiteral("T")},
                                           {QStringLiteral("bm"), StockDept}, {QStringLiteral("ck"), warehouse()}};
    QString match;
    // A code from the picker or an exact scan must equal BM. Other text is searched for in TM, BM,
    // JP and PZWH and can match several medicines.
    if (mode == PickedCode || mode == ScannedCode) {
        match = QStringLiteral("BM=:code");
    } else {
        const db::SearchCondition typed = db::CodeOrColumnsContain(c.dialect(), db::Name("BM_YP"), {db::Name("TM"), db::Name("BM")}, QStringLiteral("code"),
                                                                   {db::Name("JP"), db::Name("PZWH")}, {}, QStringLiteral("jp"), code);
        match = typed.sql;
        params.append(typed.params);
    }
    // Adds up the available quantity per medicine within the one department and warehouse. For
    // rows with KYSL 5 and -2 the sum is 3 when negative stock is allowed; otherwise the filter
    // below drops the second row and it is 5.
    QString stock = QStringLiteral("select YPBM, sum(KYSL) as SL from KC_KCDTB where BMBM=:bm and CKBM=:ck");
    const bool negative = rules_.allowNegative;
    if (!negative)
        stock += QStringLiteral(" and KYSL>0");
    // The left join keeps medicines that have no stock row, with SL null. They stay in the result
    // when negative stock is allowed; the condition added below removes them when it is not.
    QString sql = QStringLiteral("select Y.*, K.SL from (select * from BM_YP where (") + match +
                  QStringLiteral(") and QY_FLAG=:qy) Y left join (") + stock +
                  QStringLiteral(" group by YPBM) K on Y.BM=K.YPBM");
    // Without negative stock only what the warehouse holds can leave.
    if (!negative)
        sql += QStringLiteral(" where K.SL>0");
    drugs.Open(sql + QStringLiteral(" order by Y.LB, Y.BM"), params);
}

void TInventoryDocumentForm::fillStockBatch(int row, const RowSet& drugs, int d)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(drugs.value(d, QStringLiteral("BM")));
    RowSet batches(dm_.MainConnection);
    openBatches(batches, drug);
    // openBatches sorts undated rows first and then by expiry, so row 0 is the default batch. -1
    // stands for no row, which happens when the medicine has no available stock.
    int b = batches.count() > 0 ? 0 : -1;
    // With the setting on and a real choice of rows, AssignLineBatches may move b to another row.
    if (dm_.Settings.PH_Auto && batches.count() > 1)
        AssignLineBatches(this, batches, doc_->kind().K, true, QDateTime(DateRQ->date(), QTime(0, 0)), b);
    // Gives null when there is no batch row, so the cells below are cleared and do not keep values
    // of a medicine that was in the line before.
    const auto of = [&](const char* column) {
        return b >= 0 && b < batches.count() ? batches.value(b, QString::fromLatin1(column)) : QVariant();
    };
    lines.setValue(row, QStringLiteral("SCPH"), text(of("SCPH")));
    lines.setValue(row, QStringLiteral("RKPH"), text(of("RKPH")));
    lines.setValue(row, QStringLiteral("SCRQ"), dateValue(of("SCRQ")));
    lines.setValue(row, QStringLiteral("YXQZ"), dateValue(of("YXQZ")));
    // Only lines that keep a location get one.
    if (lines.columnIndex(QStringLiteral("HWBH")) >= 0) {
        QString location = text(of("HWBH"));
        // The batch row's own location comes first; GetStockLocation is asked only when that is
        // empty.
        if (location.isEmpty())
            location = GetStockLocation(dm_, StockDept, warehouse(), drug, text(of("SCPH")),
                                        text(drugs.value(d, QStringLiteral("HWBH"))), 2);
        lines.setValue(row, QStringLiteral("HWBH"), location);
    }
    // The quantity is set before the price, because setPrice multiplies the two.
    lines.setValue(row, QStringLiteral("SL"), 1);
    // The batch's cost price applies. Where negative stock is allowed there may be no batch row or
    // no cost, and the medicine's JJ is used for a price of 0.
    double price = of("CBJJ").toDouble();
    if (rules_.allowNegative && price == 0)
        price = drugs.value(d, QStringLiteral("JJ")).toDouble();
    setPrice(row, price);
}

void TInventoryDocumentForm::openBatches(RowSet& rows, const QString& drug, const QString& batch)
{
    db::Connection& c = dm_.MainConnection;
    QString sql = QStringLiteral("select * from KC_KCDTB where BMBM=:bm and CKBM=:ck and YPBM=:yp and KYSL>0");
    QList<QPair<QString, QVariant>> params{
        {QStringLiteral("bm"), StockDept}, {QStringLiteral("ck"), warehouse()}, {QStringLiteral("yp"), drug}};
    // A null batch means all batches; an empty string that is not null still filters on SCPH.
    if (!batch.isNull()) {
        sql += QStringLiteral(" and SCPH=:ph");
        params.append({QStringLiteral("ph"), batch});
    }
    // Rows without an expiry date first on both kinds (PostgreSQL puts nulls last), batches by their bytes.
    sql += QStringLiteral(" order by (YXQZ is not null), YXQZ, ") + c.dialect().bytewise(QStringLiteral("SCPH")) +
           QStringLiteral(", KCSL desc");
    rows.Open(sql, params);
}

void TInventoryDocumentForm::recalcTotals()
{
    if (doc_->calcEnabled)
        doc_->Totals(this);
}

// Fills one line with the medicine found for 'code'. The line is chosen only after the medicine,
// so a search without result or a cancelled pick returns false with the lines unchanged. True
// means that a line was filled.
bool TInventoryDocumentForm::LookupDrug(const QString& code, int mode)
{
    const QString typed = code.trimmed();
    if (!doc_->isOpen() || doc_->approved() || typed.isEmpty() || !requireDepartmentAndWarehouse())
        return false;
    RowSet drugs(dm_.MainConnection);
    openDrugs(drugs, typed, mode);
    int d = 0;
    if (drugs.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        // Only a code typed into the grid takes the cursor back to its cell; a scan or a pick did
        // not start there.
        if (mode == TypedCode)
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
        return false;
    }
    // A single match is taken at once as row 0. With several, a true result of the picker or a
    // negative row means that nothing was chosen.
    if (drugs.count() > 1 && (PickFromDrugMatches(dm_, drugs, QString(), d) || d < 0))
        return false;
    RowSet& lines = doc_->lines();
    int row = currentLine();
    if (row >= lines.count())
        row = -1;
    // A scan must not overwrite a line that already has a medicine, so it goes on to a new one. A
    // typed or picked code replaces the medicine of the current line.
    if (mode >= ScannedText && row >= 0 && !text(lines.value(row, QStringLiteral("YPBM"))).isEmpty())
        row = -1;
    if (row < 0) {
        row = doc_->AppendLine();
        if (row < 0)
            return false;
        linesReset();
    }
    // Stays off while the cells are copied, so that no amount is worked out from the new medicine
    // and the old price.
    doc_->calcEnabled = false;
    // CB receives CB_FLAG; PickBatchClick and typedBatch test it to see whether the line takes a
    // batch.
    const std::pair<const char*, const char*> copies[] = {
        {"YPBM", "BM"}, {"YPTM", "TM"},     {"YPMC", "MC"},     {"YPGG", "GG"},     {"JXMC", "JXMC"}, {"CDMC", "CDMC"},
        {"SCCJ", "SCCJ"}, {"PZWH", "PZWH"}, {"YXQX", "YXQX"}, {"JLDW", "JLDW"}, {"CB", "CB_FLAG"}};
    for (const auto& [to, from] : copies)
        // A kind's lines keep only some of them (the other documents have no PZWH).
        if (lines.columnIndex(QString::fromLatin1(to)) >= 0)
            lines.setValue(row, QString::fromLatin1(to), drugs.value(d, QString::fromLatin1(from)));
    fillBatchAndPrice(row, drugs, d);
    // Switched on here as well, so that calculation is not left off if fillBatchAndPrice did not
    // go through setPrice. recalcTotals does nothing while it is off.
    doc_->calcEnabled = true;
    recalcTotals();
    lineUpdated(row);
    setCurrentLine(row, QStringLiteral("SL"));
    return true;
}

void TInventoryDocumentForm::PickMedicinesClick()
{
    if (!doc_->isOpen() || doc_->approved() || !requireDepartmentAndWarehouse())
        return;
    QStringList codes;
    if (!pickMedicines(codes))
        return;
    bool first = true;
    for (const QString& code : codes) {
        if (code.trimmed().isEmpty())
            continue;
        // The first code goes into the current line and each further one into a line appended for
        // it, so three codes picked on an empty line fill that line and two new ones. Blank codes
        // are skipped before this and use up no line.
        if (!first) {
            const int row = doc_->AppendLine();
            if (row < 0)
                break;
            linesReset();
            // LookupDrug writes a picked code into the current line, so the new line must be made
            // current first or the code would replace the one before.
            setCurrentLine(row, QStringLiteral("YPBM"));
        }
        first = false;
        LookupDrug(code, PickedCode);
    }
    linesReset();
    refreshFooters();
}

void TInventoryDocumentForm::PickBatchClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    // Only lines with CB "A" have a batch to choose; for others the click does nothing.
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    BatchChoice choice;
    choice.CKBM = warehouse();
    choice.CKMC = text(doc_->headerValue(QStringLiteral("CKMC")));
    if (!PickBatch(choice, StockDept, drug, doc_->kind().K, QDateTime(DateRQ->date(), QTime(0, 0)), true))
        return;
    // Calculation stays off for the cells below and setPrice at the end switches it on again.
    // Nothing may return in between, or the document would be left without calculation.
    doc_->calcEnabled = false;
    lines.setValue(row, QStringLiteral("SCPH"), choice.SCPH);
    lines.setValue(row, QStringLiteral("RKPH"), choice.RKPH);
    lines.setValue(row, QStringLiteral("SCRQ"), dateValue(choice.SCRQ));
    lines.setValue(row, QStringLiteral("YXQZ"), dateValue(choice.YXQZ));
    // A choice without a location leaves the line's present one in place.
    if (!choice.HWBH.trimmed().isEmpty() && lines.columnIndex(QStringLiteral("HWBH")) >= 0)
        lines.setValue(row, QStringLiteral("HWBH"), choice.HWBH.trimmed());
    setPrice(row, choice.CBJJ);
    lineUpdated(row);
}

// Takes a typed or scanned batch into the line and fills the rest from its stock row. The search
// does not ask for available stock, so a batch that is used up is found as well, unlike in
// openBatches.
void TInventoryDocumentForm::typedBatch(int row, const QString& typed)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    // A scanned link carries the batch in it: the line keeps the batch, not the link.
    const QString code = ExtractCodeFromUrl(typed);
    RowSet found(dm_.MainConnection);
    found.Open(QStringLiteral("select * from KC_KCDTB where BMBM=:bm and CKBM=:ck and YPBM=:yp and SCPH=:ph"),
               {{QStringLiteral("bm"), StockDept},
                {QStringLiteral("ck"), warehouse()},
                {QStringLiteral("yp"), drug},
                {QStringLiteral("ph"), code}});
    // A batch without a stock row is accepted: the line keeps the typed text, RKPH is emptied and
    // the dates become null. Its price is 0, unless purchasePriceForZeroCost lets the medicine's
    // purchase price stand in.
    const bool has = found.count() > 0;
    const auto of = [&](const char* column) { return has ? found.value(0, QString::fromLatin1(column)) : QVariant(); };
    doc_->calcEnabled = false;
    lines.setValue(row, QStringLiteral("SCPH"), code);
    lines.setValue(row, QStringLiteral("RKPH"), has ? text(of("RKPH")) : QString());
    lines.setValue(row, QStringLiteral("SCRQ"), dateValue(of("SCRQ")));
    lines.setValue(row, QStringLiteral("YXQZ"), dateValue(of("YXQZ")));
    if (!text(of("HWBH")).isEmpty() && lines.columnIndex(QStringLiteral("HWBH")) >= 0)
        lines.setValue(row, QStringLiteral("HWBH"), text(of("HWBH")));
    double price = of("CBJJ").toDouble();
    if (price == 0 && purchasePriceForZeroCost())
        price = purchasePrice(drug);
    setPrice(row, price);
    lineUpdated(row);
}

void TInventoryDocumentForm::quantityEntered(int row, double quantity)
{
    // The cell is set first because lineFieldChanged reads the quantity back from the line to work
    // out the amount.
    doc_->lines().setValue(row, QStringLiteral("SL"), quantity);
    lineFieldChanged(row, QStringLiteral("SL"));
    lineUpdated(row);
}

void TInventoryDocumentForm::Edit_CodebarKeyPress()
{
    if (!doc_->isOpen())
        return;
    const QString typed = Edit_Codebar->text();
    // Emptied before the code is handled, so that the next scan starts in an empty box even if
    // this one fails.
    Edit_Codebar->clear();
    ScanHandlers scan;
    scan.steps.traceCode = false;
    // quantityEntered does not look at the document's state itself, so the approved document and
    // the missing line are ruled out here. LookupDrug makes its own checks.
    scan.quantity = [this](int row, const ScanEntry& e) {
        if (row >= 0 && !doc_->approved())
            quantityEntered(row, e.number);
    };
    const bool entered = enterScan(
        typed, [this](const QString& code) { LookupDrug(code, ScannedText); },
        [this](const QString& code, bool exact) { LookupDrug(code, exact ? ScannedCode : ScannedText); }, scan);
    // Enter with nothing to take moves on to the next field, as it does elsewhere in the header.
    if (!entered)
        focusNextChild();
}

// The result tells whether the typed value itself may be stored in the cell. Medicine and batch
// return false, because LookupDrug and typedBatch have already written the line, or have left it
// alone.
bool TInventoryDocumentForm::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    RowSet& lines = doc_->lines();
    const QString typed = value.toString().trimmed();
    if (field == QLatin1String("YPBM")) {
        // The typed text names the medicine the line is filled with; it is never stored itself.
        if (!typed.isEmpty()) {
            // LookupDrug fills the current line, so the edited row is made current first.
            setCurrentLine(row);
            LookupDrug(typed, TypedCode);
        }
        return false;
    }
    if (field == QLatin1String("SCPH")) {
        if (!typed.isEmpty())
            typedBatch(row, typed);
        return false;
    }
    // An expiry date is taken only where the line's YXQX is above 0.
    if (field == QLatin1String("YXQZ"))
        return lines.value(row, QStringLiteral("YXQX")).toInt() > 0;
    return TGoodsDocumentForm::lineTextEntered(row, field, value);
}

// Carries a changed cell on to what depends on it: one shelf-life date to the other, SL or DJ to
// JE and the totals, JE to the totals alone. An amount typed by hand therefore does not change the
// price.
void TInventoryDocumentForm::lineFieldChanged(int row, const QString& field)
{
    RowSet& lines = doc_->lines();
    if (field == QLatin1String("SCRQ") || field == QLatin1String("YXQZ")) {
        syncShelfLifeDates(row, field);
        return;
    }
    if (field == QLatin1String("SL") || field == QLatin1String("DJ")) {
        // While a line is being filled this leaves JE alone; the closing setPrice comes back here
        // with calculation on.
        if (!doc_->calcEnabled)
            return;
        // SL 3 at DJ 2.35 gives JE 7.05. It is written only when it differs or the cell is null,
        // so an unchanged line is not marked as edited.
        const double amount = RoundAmountChecked(
            this, QStringLiteral("金额"), lines.value(row, QStringLiteral("SL")).toDouble() * lines.value(row, QStringLiteral("DJ")).toDouble());
        if (lines.value(row, QStringLiteral("JE")).toDouble() != amount || lines.value(row, QStringLiteral("JE")).isNull())
            lines.setValue(row, QStringLiteral("JE"), amount);
        recalcTotals();
        return;
    }
    if (field == QLatin1String("JE"))
        recalcTotals();
}

// The commands handled here return true even when the document's state lets them do nothing, which
// keeps them from being passed on to the frame.
bool TInventoryDocumentForm::RunCommand(int command)
{
    const bool editable = doc_->isOpen() && !doc_->approved();
    switch (command) {
    case 502:
        // The frame's own runs only on an unapproved document, where the button is off.
        if (doc_->isOpen() && doc_->approved() && btNotOK->isEnabled()) {
            Operation op(this, QStringLiteral("取消审核失败！"));
            btNotOKClick();
        }
        return true;
    case 402:
        if (editable) {
            // The current line can be -1 when none is selected; the command then starts on the
            // first line.
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
            PickMedicinesClick();
        }
        return true;
    case 403:
        if (editable) {
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("SCPH"));
            PickBatchClick();
        }
        return true;
    default:
        break;
    }
    // Commands that only move the focus are tried after the switch and work on an approved
    // document too; what is left goes to the goods-document frame.
    if (focusCommand(command, {{111, DBLookupComboboxEh_BM}, {161, DBLookupComboboxEh_JBR}, {301, Edit_Codebar},
                               {352, DBMemo_BZ}}))
        return true;
    return TGoodsDocumentForm::RunCommand(command);
}

}  // namespace inventory
