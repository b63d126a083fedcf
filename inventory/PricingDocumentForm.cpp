/*
 * Edits documents whose lines carry old and new sale prices instead of quantities, on top of the
 * goods document frame. The constructor gives the document kind its own defaults, line check and
 * totals, then builds the header and the generation panel. Medicines arrive singly through
 * LookupDrug and lookUpMedicine or by category through BitBtn1Click, and both routes end in
 * fillLine. Header choices are written to doc_ first, and showHeader copies them back to the
 * controls. StockDept and the employee list follow the header's department, so departmentChanged
 * has to run before either is used.
 */
#include "PricingDocumentForm.h"
#include "FormHelpers.h"

#include "InventoryPosting.h"
#include "PricingDocuments.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SearchIndex.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

namespace inventory {

namespace {

using namespace helpers;

// The generation's choices: the item, the column it writes and the label of its rounding.
struct Generated {
    const char* item;
    const char* column;
    const char* label;
};
// The order is shared with ComboBox_ZK, which is filled from this table and whose index
// BitBtn2Click uses to pick the entry: index 2 shows 会员价生成幅度 and writes HYJ. Entries moved here
// keep the two in step, but the constructor's preset index 1 would then select something other
// than 零售价.
const Generated kGenerated[] = {
    {"批发价生成幅度", "PFJ", "批发价"},     {"零售价生成幅度", "LSJ", "零售价"},
    {"会员价生成幅度", "HYJ", "会员价"},     {"售价一生成幅度", "P1", "参考售价一"},
    {"售价二生成幅度", "P2", "参考售价二"}, {"售价三生成幅度", "P3", "参考售价三"},
    {"售价四生成幅度", "P4", "参考售价四"}, {"售价五生成幅度", "P5", "参考售价五"},
};

}  // namespace

TPricingDocumentForm::TPricingDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName,
                                           const DocumentKindDecl& declaration, bool allDepartments, bool asTab)
    : TGoodsDocumentForm(owner, dm, objectName, declaration, asTab),
      departments_(std::make_unique<RowSet>(dm.MainConnection)),
      employees_(std::make_unique<RowSet>(dm.MainConnection)),
      categories_(std::make_unique<RowSet>(dm.MainConnection))
{
    // A new document starts with the operator's own department and code, an empty ZY and BZ, and
    // the session date at midnight. Only codes are set here; documentLoaded adds the matching
    // names BMMC and JBRMC once the lookups are there.
    doc_->kind().defaults = [this](GoodsDocument& d) {
        d.setHeaderValue(QStringLiteral("BMBM"), dm_.OperatorDept);
        d.setHeaderValue(QStringLiteral("JBRBM"), dm_.OperatorCode);
        d.setHeaderValue(QStringLiteral("ZY"), QString());
        d.setHeaderValue(QStringLiteral("BZ"), QString());
        d.setHeaderValue(QStringLiteral("RQ"), QDateTime(dm_.SessionDate, QTime(0, 0)));
    };
    // Only row 0 does any work: its medicine name goes to FillBillSummary, so a document of 40
    // lines builds the summary once per check. The returned message is the default one whatever
    // the row holds.
    doc_->kind().lineCheck = [](GoodsDocument& d, int row) {
        if (row == 0)
            FillBillSummary(d.context().connection, d.kind().K, d.header(), 0,
                            text(d.lines().value(0, QStringLiteral("YPMC"))));
        return PendingMessage{};
    };
    // No totals.
    doc_->kind().totals = [this](GoodsDocument&, int, QWidget*) { refreshFooters(); };
    sumColumns.clear();

    DBLookupComboboxEh_BM = lookupBox("DBLookupComboboxEh_BM");
    DBEdit1 = readOnlyBox("DBEdit1");
    DBLookupComboboxEh_JBR = lookupBox("DBLookupComboboxEh_JBR");
    DBEdit2 = readOnlyBox("DBEdit2");
    DBMemo_BZ = new QPlainTextEdit;
    DBMemo_BZ->setObjectName(QStringLiteral("DBMemo_BZ"));
    DBMemo_BZ->setMaximumHeight(48);
    DBMemo_BZ->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    MemoEnterKeys(DBMemo_BZ);
    DateRQ->setProperty("Tag", 9);
    // The kind supplies this label: pricingKind sets 调价人 for the adjustment and 经办人 for the
    // promotion.
    const QString employee = declaration.buyerLabel;
    addHeaderField(1, 0, allDepartments ? QStringLiteral("部    门：") : QStringLiteral("部  门："), DBLookupComboboxEh_BM, 9);
    addHeaderField(1, 1, QString(), DBEdit1, 0);
    addHeaderField(1, 2, employee + QStringLiteral("："), DBLookupComboboxEh_JBR, 9);
    addHeaderField(1, 3, QString(), DBEdit2, 0);
    addHeaderField(2, 0, QStringLiteral("备注："), DBMemo_BZ, 1);
    addShownHeaderField(3, 0, QStringLiteral("制单人："), QStringLiteral("ZDR"));
    addShownHeaderField(3, 1, QStringLiteral("审核人："), QStringLiteral("SHR"));
    Edit_Codebar = new QLineEdit;
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    // Keeps its Enter (tag 8): a scanner's Enter enters the code instead of moving on.
    addHeaderField(3, 2, QStringLiteral("药品条码："), Edit_Codebar, 8);
    DBEdit_YPMC = lineNameBox(QStringLiteral("DBEdit_YPMC"));
    addHeaderField(3, 3, QString(), DBEdit_YPMC, 0);

    // The generation panel.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("GenerationPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    DBLookupComboboxEh_LB = lookupBox("DBLookupComboboxEh_LB");
    DBLookupComboboxEh_LB->setProperty("Tag", 9);  // the frame's state switches it
    BitBtn1 = new QPushButton(QStringLiteral("提取[&T]"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    ComboBox_ZK = lookupBox("ComboBox_ZK");
    for (const Generated& g : kGenerated)
        ComboBox_ZK->addItem(QString::fromUtf8(g.item));
    ComboBox_ZK->setCurrentIndex(1);
    Edit_ZK = new QLineEdit;
    Edit_ZK->setObjectName(QStringLiteral("Edit_ZK"));
    BitBtn2 = new QPushButton(QStringLiteral("执行[&R]"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    row->addWidget(new QLabel(QStringLiteral("药品类别：")));
    row->addWidget(new QLabel(QStringLiteral("等于")));
    row->addWidget(DBLookupComboboxEh_LB, 2);
    row->addWidget(BitBtn1);
    row->addSpacing(12);
    row->addWidget(ComboBox_ZK);
    row->addWidget(Edit_ZK);
    row->addWidget(BitBtn2);
    row->addStretch(1);
    // Row 6 keeps clear of rows 4 and 5, because kindRow() offers the rows from 4 on to the kind's
    // own controls.
    header()->addWidget(panel, 6, 0, 1, 8);

    // activated fires on the user's choice alone, not on setCurrentIndex. So showHeader can set
    // both boxes without coming back through DepartmentChosen, which would empty the employee of a
    // document just loaded.
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this, [this] { DepartmentChosen(); });
    connect(DBLookupComboboxEh_JBR, &QComboBox::activated, this, [this] { EmployeeChosen(); });
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] { Edit_CodebarKeyPress(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
            PickMedicinesClick();
    });
    grid_->setToolTip(QStringLiteral("双击－显示药品图例（片） 、库存数量"));

    // Clinic sections too: their prices are their parent's.
    LoadDepartmentLookup(dm, *departments_, false, true, allDepartments ? QStringLiteral("ALL") : QString());
    FillLookupBox(DBLookupComboboxEh_BM, *departments_, QStringLiteral("BM"), QStringLiteral("MZ"));
    IndentTreeLookup(*categories_, QStringLiteral("select * from BM_YPLB where QY_FLAG='T' order by BM"), QStringLiteral("ALL"));
    FillLookupBox(DBLookupComboboxEh_LB, *categories_, QStringLiteral("BM"), QStringLiteral("MC"));
    // Preselects the row for the whole catalogue; BitBtn1Click adds no category condition for "%".
    DBLookupComboboxEh_LB->setCurrentIndex(DBLookupComboboxEh_LB->findData(QStringLiteral("%")));
}

TPricingDocumentForm::~TPricingDocumentForm() = default;

QString TPricingDocumentForm::stockDepartment() const { return StockDept; }

QString TPricingDocumentForm::pictureDepartment() const { return StockDept; }

QString TPricingDocumentForm::exportTitle() const { return dm_.Settings.DWMC + doc_->kind().caption; }

void TPricingDocumentForm::showHeader()
{
    // A code missing from the list makes findData return -1, which leaves the box blank. The name
    // boxes are filled from the header's own BMMC and JBRMC, so an old document still shows who
    // and where.
    const auto choose = [](QComboBox* box, const QString& code) { box->setCurrentIndex(box->findData(code)); };
    choose(DBLookupComboboxEh_BM, text(doc_->headerValue(QStringLiteral("BMBM"))));
    choose(DBLookupComboboxEh_JBR, text(doc_->headerValue(QStringLiteral("JBRBM"))));
    DBEdit1->setText(text(doc_->headerValue(QStringLiteral("BMMC"))));
    DBEdit2->setText(text(doc_->headerValue(QStringLiteral("JBRMC"))));
    DBMemo_BZ->setPlainText(text(doc_->headerValue(QStringLiteral("BZ"))));
}

void TPricingDocumentForm::documentLoaded(GoodsDocument::LoadResult result)
{
    TGoodsDocumentForm::documentLoaded(result);
    if (doc_->isOpen()) {
        // Must come before the JBRMC lookup below, which searches the employees_ rows this call
        // loads. Passing false marks a load rather than a choice, so an existing document keeps
        // the department name it was stored with.
        departmentChanged(false);
        if (result == GoodsDocument::LoadResult::Created) {
            // The operator gets a name here only when the employee list holds the code; otherwise
            // JBRMC is left as it was.
            const int e = rowOf(*employees_, text(doc_->headerValue(QStringLiteral("JBRBM"))));
            if (e >= 0)
                doc_->setHeaderValue(QStringLiteral("JBRMC"), employees_->value(e, QStringLiteral("MC")));
            setCurrentLine(0, QStringLiteral("YPBM"));
        }
    }
    showHeader();
}

void TPricingDocumentForm::departmentChanged(bool chosen)
{
    const QString dept = text(doc_->headerValue(QStringLiteral("BMBM")));
    const int d = rowOf(*departments_, dept);
    // Cleared first, so that an empty department does not keep the price list of the one before.
    // After that "%" stands for itself, a listed department is resolved from its lookup row, and a
    // code the lookup lacks is resolved through the database.
    StockDept.clear();
    if (dept == QLatin1String("%")) {
        StockDept = dept;
    } else if (d >= 0) {
        QVariantMap row{{QStringLiteral("BM"), departments_->value(d, QStringLiteral("BM"))},
                        {QStringLiteral("FL"), departments_->value(d, QStringLiteral("FL"))},
                        {QStringLiteral("LX"), departments_->value(d, QStringLiteral("LX"))}};
        ResolveStockDepartment(dm_, StockDept, &row);
    } else if (!dept.isEmpty()) {
        StockDept = StockDepartmentOf(dm_.MainConnection, dept);
    }
    LoadEmployeeLookup(dm_, *employees_, dept, doc_->kind().posts, QString());
    FillLookupBox(DBLookupComboboxEh_JBR, *employees_, QStringLiteral("BM"), QStringLiteral("MC"));
    // StockDept and the employee list are refreshed in every case, but the header's BMMC is
    // rewritten only for a new document or a fresh choice, never for an approved one.
    if ((!chosen && !doc_->isNew()) || doc_->approved() || dept.isEmpty())
        return;
    if (dept == QLatin1String("%"))
        doc_->setHeaderValue(QStringLiteral("BMMC"), QStringLiteral("全部"));
    else if (d >= 0)
        doc_->setHeaderValue(QStringLiteral("BMMC"), text(departments_->value(d, QStringLiteral("MZ"))));
}

void TPricingDocumentForm::DepartmentChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = DBLookupComboboxEh_BM->currentData().toString();
    // Choosing the same department again stops here; going on would empty the employee although
    // nothing changed.
    if (code.isEmpty() || code == text(doc_->headerValue(QStringLiteral("BMBM"))))
        return;
    doc_->setHeaderValue(QStringLiteral("BMBM"), code);
    // Another department has other price setters.
    doc_->setHeaderValue(QStringLiteral("JBRBM"), QString());
    doc_->setHeaderValue(QStringLiteral("JBRMC"), QString());
    // Follows the BMBM write above because it reads the department from the header, not from the
    // box.
    departmentChanged(true);
    showHeader();
}

void TPricingDocumentForm::EmployeeChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // Code and name are both taken from the same employees_ row, so the header cannot pair one
    // person's code with another's name. A choice that is not in the list changes nothing.
    const int r = rowOf(*employees_, DBLookupComboboxEh_JBR->currentData().toString());
    if (r < 0)
        return;
    doc_->setHeaderValue(QStringLiteral("JBRBM"), text(employees_->value(r, QStringLiteral("BM"))));
    doc_->setHeaderValue(QStringLiteral("JBRMC"), text(employees_->value(r, QStringLiteral("MC"))));
    DBEdit2->setText(text(doc_->headerValue(QStringLiteral("JBRMC"))));
}

void TPricingDocumentForm::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    // Nothing in this class copies the note to the header while it is typed, so it is picked up
    // here. The comparison avoids a header write when the text is unchanged.
    const QString note = DBMemo_BZ->toPlainText();
    if (note != text(doc_->headerValue(QStringLiteral("BZ"))))
        doc_->setHeaderValue(QStringLiteral("BZ"), note);
}

void TPricingDocumentForm::refreshControls()
{
    TGoodsDocumentForm::refreshControls();
    // The same condition guards the two button handlers themselves, so disabling the buttons shows
    // the state and the handlers still enforce it.
    const bool editable = doc_->isOpen() && !doc_->approved();
    BitBtn1->setEnabled(editable);
    BitBtn2->setEnabled(editable);
}

// Returns false without touching prices when StockDept's list has no row for the medicine, so a
// caller can keep the prices it already holds. The select names the columns in SalePriceKinds()
// order, and the two must stay in step because the values are read by position.
bool TPricingDocumentForm::departmentPrices(const QString& drug, QList<QVariant>& prices)
{
    db::Query q(dm_.MainConnection, QStringLiteral("select PFJ, LSJ, HYJ, P1, P2, P3, P4, P5 from YP_PRICE "
                                                   "where BMBM=:bm and YPBM=:yp"));
    q.bind(QStringLiteral("bm"), StockDept).bind(QStringLiteral("yp"), drug).exec();
    if (!q.next())
        return false;
    prices.clear();
    for (int i = 0; i < SalePriceKinds().size(); ++i)
        prices << q.value(i);
    return true;
}

// Takes the catalogue's prices as they are and ignores the medicine. An override has to return
// eight values in SalePriceKinds() order, since fillLine assigns them by index.
QList<QVariant> TPricingDocumentForm::startingPrices(const QString&, const QList<QVariant>& catalogue) { return catalogue; }

bool TPricingDocumentForm::LookupDrug(const QString& code, int mode) { return enterMedicineLine(code, mode); }

bool TPricingDocumentForm::lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool)
{
    if (!doc_->isOpen() || doc_->approved())
        return false;
    const QString typed = code.trimmed();
    db::Connection& c = dm_.MainConnection;
    // QY_FLAG is part of the search, so a disabled medicine counts as not found even when its
    // exact code is given. An exact lookup compares BM alone; the other modes search TM, BM, JP
    // and PZWH for the typed text.
    QList<QPair<QString, QVariant>> params{{QStringLiteral("code"), typed}, {QStringLiteral("qy"), QStringLiteral("T")}};
    QString match = QStringLiteral("BM=:code");
    if (lookup != MedicineLookup::Exact) {
        const db::SearchCondition contains = db::CodeOrColumnsContain(c.dialect(), db::Name("BM_YP"), {db::Name("TM"), db::Name("BM")}, QStringLiteral("code"),
                                                                      {db::Name("JP"), db::Name("PZWH")}, {}, QStringLiteral("jp"), typed);
        match = contains.sql;
        params.append(contains.params);
    }
    RowSet drugs(c);
    drugs.Open(QStringLiteral("select * from BM_YP where (") + match + QStringLiteral(") and QY_FLAG=:qy order by LB, BM"),
               params);
    int d = 0;
    if (drugs.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        return false;
    }
    if (drugs.count() > 1 && (PickFromDrugMatches(dm_, drugs, QString(), d) || d < 0))
        return false;
    RowSet& lines = doc_->lines();
    // A line is appended only once the medicine is settled, so a search that finds nothing or is
    // given up leaves no blank line behind. Any row outside the present lines asks for a new one,
    // and a negative result from AppendLine ends the entry.
    if (row < 0 || row >= lines.count()) {
        row = doc_->AppendLine();
        if (row < 0)
            return false;
        linesReset();
    }
    fillLine(row, drugs, d);
    filledLine_ = row;
    lineUpdated(row);
    return true;
}

void TPricingDocumentForm::fillLine(int row, const RowSet& drugs, int d)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(drugs.value(d, QStringLiteral("BM")));
    QList<QVariant> catalogue;
    for (const db::Name& k : SalePriceKinds())
        catalogue << drugs.value(d, k.text());
    const QList<QVariant> prices = startingPrices(drug, catalogue);
    const bool calc = doc_->calcEnabled;
    // The line calculation stays off while the cells are filled one after another, so it does not
    // run on a half-filled line. The former value is put back at the end instead of plain true,
    // because the caller may have switched it off already.
    doc_->calcEnabled = false;
    const std::pair<const char*, const char*> copies[] = {{"YPBM", "BM"},     {"YPTM", "TM"},     {"YPMC", "MC"},
                                                          {"YPGG", "GG"},     {"JXMC", "JXMC"},   {"CDMC", "CDMC"},
                                                          {"SCCJ", "SCCJ"},   {"JLDW", "JLDW"},   {"JJ", "JJ"}};
    for (const auto& [to, from] : copies)
        lines.setValue(row, QString::fromLatin1(to), drugs.value(d, QString::fromLatin1(from)));
    // Old and new start equal: a starting LSJ of 12.5 gives LSJ_OLD 12.5 and LSJ 12.5, so a price
    // nobody edits is posted unchanged. value(i) yields an empty value where an override returned
    // fewer than eight prices.
    for (int i = 0; i < SalePriceKinds().size(); ++i) {
        const QString k = SalePriceKinds()[i].text();
        lines.setValue(row, k + QStringLiteral("_OLD"), prices.value(i));
        lines.setValue(row, k, prices.value(i));
    }
    doc_->calcEnabled = calc;
}

void TPricingDocumentForm::PickMedicinesClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    QStringList codes;
    if (!PickDrug(codes) || codes.isEmpty())
        return;
    // The first code goes to the current line, which is usually the one whose button was clicked;
    // each later code gets a line of its own. Three picked codes therefore add two lines here.
    // Blank codes are skipped without using up the first turn.
    bool first = true;
    for (const QString& code : codes) {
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
        LookupDrug(code, PickedCode);
    }
    linesReset();
    refreshFooters();
}

void TPricingDocumentForm::Edit_CodebarKeyPress()
{
    if (!doc_->isOpen())
        return;
    const QString typed = Edit_Codebar->text().trimmed();
    // Emptied before the lookup, so the next scan starts in a clean box even when this code is not
    // found. An approved document is not tested here because lookUpMedicine refuses it.
    Edit_Codebar->clear();
    const auto [code, exact] = scannedMedicine(typed);
    LookupDrug(code, exact ? ScannedCode : ScannedText);
}

void TPricingDocumentForm::BitBtn1Click()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    if (MsgBox(this, QStringLiteral("您确信要提取选中类别中的全部药品吗?"), kHint,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    db::Connection& c = dm_.MainConnection;
    const QString category = DBLookupComboboxEh_LB->currentData().toString().trimmed();
    QString sql = QStringLiteral("select * from BM_YP where QY_FLAG=:qy and DZ_FLAG=:dz");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("qy"), QStringLiteral("T")}, {QStringLiteral("dz"), QStringLiteral("T")}};
    // An empty choice or "%" extracts from the whole catalogue. Otherwise LB is matched by prefix,
    // so category 01 also brings in medicines filed under 0102.
    if (!category.isEmpty() && category != QLatin1String("%")) {
        const db::TextCondition lb = db::MatchCodePrefix(c.dialect(), db::Name("LB"), QStringLiteral("lb"), category);
        sql += QStringLiteral(" and ") + lb.sql;
        params.append({lb.param, lb.value});
    }
    RowSet drugs(c);
    drugs.Open(sql + QStringLiteral(" order by LB, BM"), params);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RowSet& lines = doc_->lines();
    for (int d = 0; d < drugs.count(); ++d) {
        int row = currentLine();
        // An empty current line is used up before any is appended. With one blank line and three
        // medicines, the first fills row 0, which then has a YPBM, and the other two become rows 1
        // and 2. If the current line already holds a medicine, all three are appended.
        if (row < 0 || row >= lines.count() || !text(lines.value(row, QStringLiteral("YPBM"))).isEmpty())
            row = doc_->AppendLine();
        if (row < 0)
            break;
        setCurrentLine(row);
        fillLine(row, drugs, d);
    }
    QApplication::restoreOverrideCursor();
    // The grid is reset once after the loop, not for each medicine, since a category can bring in
    // many lines.
    linesReset();
    setCurrentLine(0);
    refreshFooters();
}

void TPricingDocumentForm::BitBtn2Click()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString item = ComboBox_ZK->currentText();
    const QString typed = Edit_ZK->text().trimmed();
    if (WarnIfEmpty(this, typed, item)) {
        ComboBox_ZK->setFocus();
        return;
    }
    double p = 0;
    if (!TryTextToFloat(this, typed, item, p)) {
        ComboBox_ZK->setFocus();
        return;
    }
    // With nothing selected currentIndex() is -1, which the clamp turns into entry 0, the 批发价 one,
    // instead of reading outside the table.
    const Generated& g = kGenerated[std::clamp(ComboBox_ZK->currentIndex(), 0, int(std::size(kGenerated)) - 1)];
    const QString column = QString::fromLatin1(g.column);
    const int decimals = dm_.Settings.PriceDecimals;
    RowSet& lines = doc_->lines();
    // The whole digits the price column holds.
    const int c = lines.columnIndex(column);
    // KD less XSW leaves the digits before the decimal point: with KD 12 and XSW 4 that is 8, and
    // prices from 100000000 up are refused below. A column that is missing or declares no KD falls
    // back to 15.
    const int digits = c >= 0 && lines.columns()[c].KD > 0 ? lines.columns()[c].KD - lines.columns()[c].XSW : 15;
    const QString label = QString::fromUtf8(g.label);
    for (int r = lines.count() - 1; r >= 0; --r) {
        // The percentage is a mark-up on JJ: JJ 20 with 15 gives 20 × 1.15 = 23, and with -10 it
        // gives 18. A line without JJ computes 0.
        const double value = lines.value(r, QStringLiteral("JJ")).toDouble() * (p / 100 + 1);
        const double price = RoundChecked(this, decimals, label, value);
        // A result too long for the column keeps the line's price (its message was shown).
        if (price == 0 && std::round(value * std::pow(10.0, decimals)) != 0)
            continue;
        if (std::abs(price) >= std::pow(10.0, digits)) {
            MsgBox(this, QStringLiteral("[%1]的值[%2]超出允许范围！").arg(label, FloatToGeneralText(price)),
                   QStringLiteral("提示"), mb::Ok);
            continue;
        }
        lines.setValue(r, column, price);
    }
    linesReset();
}

bool TPricingDocumentForm::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("YPBM")) {
        const QString typed = value.toString().trimmed();
        // The typed text names the medicine the line is filled with; it is never stored itself.
        if (!typed.isEmpty()) {
            setCurrentLine(row);
            // After a failed lookup the cursor returns to the code cell, so the user can correct
            // the code at once.
            if (!LookupDrug(typed, TypedCode))
                setCurrentLine(row, QStringLiteral("YPBM"));
        }
        return false;
    }
    return TGoodsDocumentForm::lineTextEntered(row, field, value);
}

// A change in any field of the line is passed on alike, whichever it was.
void TPricingDocumentForm::lineFieldChanged(int row, const QString&) { lineUpdated(row); }

void TPricingDocumentForm::focusHeaderField(const QString& column)
{
    // Takes the user to the control behind a header column; columns other than these two leave the
    // focus where it is.
    if (column == QLatin1String("BMBM"))
        DBLookupComboboxEh_BM->setFocus();
    else if (column == QLatin1String("JBRBM"))
        DBLookupComboboxEh_JBR->setFocus();
}

bool TPricingDocumentForm::RunCommand(int command)
{
    const bool editable = doc_->isOpen() && !doc_->approved();
    switch (command) {
    case 403:
        return true;  // no batches here
    case 402:
        if (editable) {
            // With no current line currentLine() can be negative, so the first line is taken;
            // PickMedicinesClick then fills from there.
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
            PickMedicinesClick();
        }
        return true;
    case 502:
        // The command obeys the button's enabled state, so the keyboard cannot withdraw an
        // approval that the button would not allow. It counts as handled even when nothing
        // happens, which keeps it from reaching the base class.
        if (doc_->isOpen() && doc_->approved() && btNotOK->isEnabled())
            btNotOKClick();
        return true;
    default:
        break;
    }
    if (focusCommand(command, {{111, DBLookupComboboxEh_BM}, {161, DBLookupComboboxEh_JBR}, {301, Edit_Codebar},
                               {352, DBMemo_BZ}}))
        return true;
    return TGoodsDocumentForm::RunCommand(command);
}

}  // namespace inventory
