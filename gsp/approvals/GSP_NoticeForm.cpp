/*
 * Handles two mirrored notices, one that stops the sale of a medicine's batch and one that
 * releases it again, both driven by a NoticeDescription. Notice holds the data and rules: a
 * medicine is copied into the header, a stock row supplies batch, expiry, supplier and quantity,
 * and approval writes the ZT flag of the matching KC_KCDTB rows together with the header.
 * TFormGSP_Notice_Add is the edit window over a Notice and shares its GspDocument; the lists come
 * from NoticeListDescription. Stock is looked up under stockDept_, which has to be resolved again
 * whenever the header's department changes.
 */
#include "GSP_NoticeForm.h"

#include "GspDocumentForm.h"  // DocumentListDescription
#include "RegisterForms.h"    // TRegisterListForm

#include "StockPosting.h"  // LockStockRowsWhere

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "docs/DocumentHelpers.h"  // ResolveStockDepartment, MovePriorNext
#include "lists/ListPaging.h"      // ContainsTextFilter
#include "lists/Pickers.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/GridSetup.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");
// Given as the refusal both for a notice that was never saved and for one whose claim fails at
// approval.
const QString kLostNotice = QStringLiteral("单据已被其他用户修改或删除。");

// The settings both notices have in common. The header table is left to the caller, and the edit
// window's name is built from the code: TSTZ gives FormGSP_TSTZ_Add.
GspDocumentDescription noticeDocument(const QString& kind, const QString& caption, const QString& code)
{
    GspDocumentDescription p;
    p.kind = kind;
    p.editCaption = caption;
    p.editName = QStringLiteral("FormGSP_") + code + QStringLiteral("_Add");
    p.printShortName = kind;
    p.withClinics = true;
    p.defaults = {{db::Name("BZ"), QString()}};
    p.numberLabel = QStringLiteral("通知单号：");
    p.billRights = true;
    p.dateNeedsRight = true;
    return p;
}

// The day alone, without its time; a null or unreadable value gives an empty text.
QString dateText(const QVariant& v)
{
    const QDateTime t = db::toDateTime(v);
    return t.isValid() ? t.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
}  // namespace

// Offers batches whose ZT is 0 or null and sets ZT to 1 on approval. The object is a function
// static, so references and pointers to it stay valid while the lists and windows use it.
const NoticeDescription& StopSaleNotice()
{
    static const NoticeDescription d = [] {
        NoticeDescription n;
        n.document = noticeDocument(QStringLiteral("TSTZD"), QStringLiteral("药品停售通知单"), QStringLiteral("TSTZ"));
        n.document.header = "GSP_TSTZD";
        n.code = QStringLiteral("TSTZ");
        n.listCaption = QStringLiteral("药品停售通知");
        n.medicineLabel = QStringLiteral("停售药品");
        n.withReason = true;
        n.flagOnApproval = 1;
        n.offersStopped = false;
        return n;
    }();
    return d;
}

// The mirror of StopSaleNotice: it offers batches with ZT = 1 and sets them to 0 on approval. With
// withReason off there is no TSYY column in the list, no reason box in the window and no check for
// one.
const NoticeDescription& ReleaseNotice()
{
    static const NoticeDescription d = [] {
        NoticeDescription n;
        n.document =
            noticeDocument(QStringLiteral("JTTZD"), QStringLiteral("药品解除停售通知单"), QStringLiteral("JTTZ"));
        n.document.header = "GSP_JTTZD";
        n.code = QStringLiteral("JTTZ");
        n.listCaption = QStringLiteral("药品解除停售通知");
        n.medicineLabel = QStringLiteral("解停药品");
        n.withReason = false;
        n.flagOnApproval = 0;
        n.offersStopped = true;
        return n;
    }();
    return d;
}

// Starts from the general document list and replaces what differs. A notice has no line table,
// since its one medicine and batch stand in the header, so the medicine columns are read from the
// header table as well. The description n is kept by address and must outlive the result.
RegisterDescription NoticeListDescription(const NoticeDescription& n)
{
    RegisterDescription r = DocumentListDescription(n.document, n.code, n.listCaption);
    r.linesTable = {};
    r.numbered = true;
    r.dateLabel = QStringLiteral("通知日期：");
    r.printShortName = n.document.kind;
    r.deleteRightKind = n.document.kind;
    r.exportRightKind = n.document.kind;
    r.columns = {{"ID", QStringLiteral("通知单号"), 14},   {"RQ", QStringLiteral("通知日期"), 10, false, false, QStringLiteral("yyyy-MM-dd")},
                 {"BMMC", QStringLiteral("部门"), 10},     {"YPBM", QStringLiteral("药品编码"), 10},
                 {"YPMC", QStringLiteral("药品名称"), 14}, {"TYMC", QStringLiteral("通用名称"), 14},
                 {"YPGG", QStringLiteral("规格"), 10},     {"JXMC", QStringLiteral("剂型"), 6},
                 {"SCCJ", QStringLiteral("生产厂家"), 14}, {"PZWH", QStringLiteral("批准文号"), 14},
                 {"GHQY", QStringLiteral("供货企业"), 14}, {"SCPH", QStringLiteral("生产批号"), 10},
                 {"YXQZ", QStringLiteral("有效期"), 10, false, false, QStringLiteral("yyyy-MM-dd")},   {"JLDW", QStringLiteral("单位"), 5},
                 {"SL", QStringLiteral("数量"), 8}};
    if (n.withReason)
        r.columns.append({"TSYY", QStringLiteral("停售原因"), 16});
    r.columns.append({"ZDR", QStringLiteral("制单人"), 8});
    r.columns.append({"SHR", QStringLiteral("审核人"), 8});
    // Only notices whose medicine still exists are listed.
    const db::Name table = n.document.header;
    const QList<RegisterColumn> columns = r.columns;
    const QString conditionCode = r.conditionCode;
    // Table, columns and condition code are captured by value, because the function runs long
    // after this one has returned.
    r.readList = [table, columns, conditionCode](TFormDM& dm, const RegisterListScope& scope, RowSet& rows) {
        db::Connection& c = dm.MainConnection;
        const db::Dialect& dialect = c.dialect();
        QStringList select;
        // Columns are qualified with Z because BM_YP is joined in and has columns of the same
        // names, such as JXMC, SCCJ and PZWH. ID is passed over here and added once after the
        // loop.
        for (const RegisterColumn& col : columns)
            if (col.field.text() != QLatin1String("ID"))
                select << col.field.qualified("Z").sql(dialect);
        select << QStringLiteral("Z.ID");
        report::ReportScope rs;
        rs.from = scope.from;
        rs.to = scope.to;
        // No department chosen is handed on as the pattern % in place of a code.
        rs.department = scope.department.isEmpty() ? QStringLiteral("%") : scope.department;
        if (!scope.conditions.isEmpty())
            rs.extra = BuildConditionFilter(c, LoadConditionItems(c, conditionCode), scope.conditions);
        report::ScopeColumns sc;
        sc.date = "Z.RQ";
        sc.department = "Z.BMBM";
        const SqlFilter f = rs.condition(dm, dialect, sc);
        // The join already supplies a where clause, so the scope's filter can be added with "and".
        QString sql = QStringLiteral("select ") + select.join(u',') + QStringLiteral(" from ") + table.sql(dialect) +
                      QStringLiteral(" Z, BM_YP Y where Z.YPBM=Y.BM");
        if (!f.isEmpty())
            sql += QStringLiteral(" and ") + f.sql;
        rows.Open(sql + QStringLiteral(" order by Z.RQ, Z.ID"), f.params);
    };
    // The number is one of the grid's columns: the set before any query has it once.
    r.listColumns = [columns](RowSet& rows) {
        for (const RegisterColumn& col : columns) {
            RowSet::Column c;
            c.name = col.field.text();
            c.LX = QStringLiteral("varchar");
            // With no query behind it the set has to be told its types: the two dates and the
            // quantity get their own, the rest stay varchar.
            if (c.name == QLatin1String("RQ") || c.name == QLatin1String("YXQZ"))
                c.LX = QStringLiteral("datetime");
            if (c.name == QLatin1String("SL")) {
                c.LX = QStringLiteral("numeric");
                c.XSW = 2;
            }
            rows.AddColumn(c);
        }
    };
    r.listExtras = [](TRegisterListForm& list) {
        list.tbEdit->setText(QStringLiteral("编辑[&E]"));
        // The notices have no list print.
        list.tbPrint->hide();
        list.tbPrintFormat->hide();
    };
    const NoticeDescription* notice = &n;
    // Takes the pointer, not a copy of the description, so the edit window works with the very
    // object the list was described from.
    r.makeDocumentEdit = [notice](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> QDialog* {
        return new TFormGSP_Notice_Add(owner, dm, *notice, parent);
    };
    return r;
}

// ---- The notice -------------------------------------------------------------------------------

Notice::Notice(TFormDM& dm, const NoticeDescription& d)
    : dm_(dm), d_(d), own_(std::make_unique<GspDocument>(dm, d.document)), doc_(*own_)
{
}

// Works on a document that somebody else owns; own_ stays empty and the document must outlive this
// object. The edit window uses this form, so that its base class and the notice change the same
// header.
Notice::Notice(TFormDM& dm, const NoticeDescription& d, GspDocument& document) : dm_(dm), d_(d), doc_(document) {}

// A new notice starts with the current operator in JBRBM and JBRMC; a stored one keeps what it
// has. The stock department is resolved last, since it depends on the BMBM just loaded.
void Notice::Load(const QString& number)
{
    doc_.Load(number);
    if (doc_.isOpen() && doc_.isNew()) {
        doc_.setValue("JBRBM", dm_.OperatorCode);
        doc_.setValue("JBRMC", dm_.OperatorName);
    }
    ResolveStockDept();
}

// Starts from the header's BMBM and lets ResolveStockDepartment put the department that holds the
// stock in its place. The header itself is not changed, so BMBM and stockDept_ may differ; the
// stock queries and the approval go by stockDept_. With no department it stays empty.
void Notice::ResolveStockDept()
{
    stockDept_ = value("BMBM").toString();
    if (!stockDept_.isEmpty())
        ResolveStockDepartment(dm_, stockDept_);
}

void Notice::ChangeDepartment(const QString& code, const QString& name)
{
    if (!isOpen())
        return;
    // Code and name change together or not at all: an approved notice or an empty code leaves both
    // as they were, and the stock department is then resolved from the old code.
    if (!approved() && !code.isEmpty()) {
        setValue("BMBM", code);
        setValue("BMMC", name);
    }
    ResolveStockDept();
}

// Finds enabled medicines with their available quantity in the stock department. Without ALLOW_FKC
// only rows with KYSL above 0 count and the inner join drops medicines that have none: rows of 5
// and 0 give SL = 5. With it the left join keeps every medicine, rows of 5 and -2 give 3, and a
// medicine without stock rows has a null SL. The department condition sits inside the subquery
// because in the outer where it would undo the left join.
void Notice::FindMedicines(const QString& text, bool typed, RowSet& matches) const
{
    db::Connection& c = dm_.MainConnection;
    const bool allowNegative = dm_.Settings.ALLOW_FKC;
    QString sql = QStringLiteral("select Y.*, K.SL from BM_YP Y ") +
                  (allowNegative ? QStringLiteral("left join") : QStringLiteral("inner join")) +
                  QStringLiteral(" (select YPBM, sum(KYSL) as SL from KC_KCDTB where BMBM=:bm") +
                  (allowNegative ? QString() : QStringLiteral(" and KYSL>0")) +
                  QStringLiteral(" group by YPBM) K on Y.BM=K.YPBM where ");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), stockDept_}, {QStringLiteral("t"), text},
                                           {QStringLiteral("qy"), QStringLiteral("T")}};
    // Typed text may equal TM or the code, or be contained in JP or PZWH; text from a picker is a
    // code and has to match exactly.
    if (typed) {
        const SqlFilter contains = ContainsTextFilter(c.dialect(), {db::Name("JP"), db::Name("PZWH")}, text, "Y");
        // The brackets matter: "and" binds tighter than "or", so without them the QY_FLAG
        // condition would apply to the last alternative alone.
        sql += QStringLiteral("(Y.TM=:t or Y.BM=:t or ") + contains.sql + u')';
        params += contains.params;
    } else {
        sql += QStringLiteral("Y.BM=:t");
    }
    matches.Open(sql + QStringLiteral(" and Y.QY_FLAG=:qy order by Y.LB, Y.BM"), params);
}

// Copies the chosen medicine into the header and returns the batches that can be offered for it.
// An approved notice, a closed document or a row out of range changes nothing and gives an empty
// list.
QStringList Notice::TakeMedicine(const RowSet& matches, int row)
{
    if (!isOpen() || approved() || row < 0 || row >= matches.count())
        return {};
    // Target column in the notice, then source column in the medicine. CB matters beyond display:
    // the value A makes the batch compulsory and the batch box editable.
    const QPair<const char*, const char*> copy[] = {{"YPBM", "BM"},     {"YPMC", "MC"},     {"TYMC", "TYMC"},
                                                    {"YPGG", "GG"},     {"JXMC", "JXMC"},   {"SCCJ", "SCCJ"},
                                                    {"PZWH", "PZWH"},   {"JLDW", "JLDW"},   {"CB", "CB_FLAG"}};
    for (const auto& [target, source] : copy)
        doc_.header().setValue(0, QLatin1String(target), matches.value(row, QLatin1String(source)));
    // Comes after the copy, because the batches are looked up by the YPBM now in the header.
    return OfferedBatches();
}

// Fills the header from the first stock row that fits and returns the batch numbers of all fitting
// rows, leaving out empty ones. If the first row has no batch and KCSL 5 and the second has batch
// A1 and KCSL 3, the header gets an empty SCPH and SL 5, while the list holds only A1.
QStringList Notice::OfferedBatches()
{
    if (!isOpen())
        return {};
    // A stock row never flagged may hold null in ZT, which "ZT=0" would not match; it counts as
    // not stopped.
    const QString flag = d_.offersStopped ? QStringLiteral("ZT=:zt") : QStringLiteral("(ZT=:zt or ZT is null)");
    db::Query q(dm_.MainConnection, QStringLiteral("select SCPH, SCRQ, YXQZ, DWMC, KCSL from KC_KCDTB where "
                                                   "BMBM=:bm and YPBM=:yp and ") +
                                        flag + QStringLiteral(" order by CKBM, SCPH, RKPH"));
    q.bind(QStringLiteral("bm"), stockDept_)
        .bind(QStringLiteral("yp"), value("YPBM"))
        .bind(QStringLiteral("zt"), d_.offersStopped ? 1 : 0)
        .exec();
    QStringList batches;
    bool first = true;
    while (q.next()) {
        if (first) {
            setValue("SCPH", q.value(0));
            setValue("SCRQ", q.value(1));
            setValue("YXQZ", q.value(2));
            setValue("GHQY", q.value(3));
            // The KCSL of this one stock row to two decimals, not a total: 7.126 becomes 7.13.
            setValue("SL", RoundHalf(2, q.value(4).toDouble()));
            first = false;
        }
        if (!q.value(0).toString().isEmpty())
            batches << q.value(0).toString();
    }
    // No stock row fits: the five columns are cleared, or the batch of the medicine chosen before
    // would stay under the new one.
    if (first)
        for (const char* column : {"SCPH", "SCRQ", "YXQZ", "GHQY", "SL"})
            doc_.header().setValue(0, QLatin1String(column), QVariant());
    return batches;
}

// Takes the batch as given and fills the rest from its first stock row, in the order of CKBM and
// RKPH. A batch without a stock row is still taken; dates, supplier and quantity then become null
// instead of keeping the values of the previous batch.
void Notice::TakeBatch(const QString& batch)
{
    if (!isOpen() || approved())
        return;
    db::Query q(dm_.MainConnection, QStringLiteral("select SCRQ, YXQZ, DWMC, KCSL from KC_KCDTB where BMBM=:bm "
                                                   "and YPBM=:yp and SCPH=:ph order by CKBM, RKPH"));
    q.bind(QStringLiteral("bm"), stockDept_)
        .bind(QStringLiteral("yp"), value("YPBM"))
        .bind(QStringLiteral("ph"), batch)
        .exec();
    setValue("SCPH", batch);
    const bool found = q.next();
    setValue("SCRQ", found ? q.value(0) : QVariant());
    setValue("YXQZ", found ? q.value(1) : QVariant());
    setValue("GHQY", found ? q.value(2) : QVariant());
    setValue("SL", found ? QVariant(RoundHalf(2, q.value(3).toDouble())) : QVariant());
}

// Returns the first rule broken as a message and the column it concerns, which the window uses to
// place the focus; an empty refusal means the header is complete. A batch is demanded only where
// CB is A, and a reason only where the notice has one.
NoticeRefusal Notice::CheckHeader() const
{
    if (value("BMBM").toString().isEmpty())
        return {QStringLiteral("请先填写[部门]！"), QStringLiteral("BMBM")};
    if (value("YPBM").toString().isEmpty())
        return {QStringLiteral("请先填写[") + d_.medicineLabel + QStringLiteral("]！"), QStringLiteral("YPBM")};
    if (value("CB").toString() == QLatin1String("A") && value("SCPH").toString().isEmpty())
        return {QStringLiteral("还没有选择[生产批号]呢！"), QStringLiteral("SCPH")};
    if (d_.withReason && value("TSYY").toString().isEmpty())
        return {QStringLiteral("请先填写[停售原因]！"), QStringLiteral("TSYY")};
    return {};
}

void Notice::Save(const QDate& date) { doc_.Save(date); }

// Approves, or withdraws the approval when approve is false. Returns the text to show on refusal
// and an empty string on success. The notice has to be saved first, because the claim is made on
// its stored row.
QString Notice::ApproveNotice(bool approve)
{
    if (!isOpen() || doc_.isNew())
        return kLostNotice;
    db::Connection& c = dm_.MainConnection;
    // The stock rows are addressed by the resolved stock department, not by the header's BMBM.
    const NoticeTarget target{doc_.number(), stockDept_, value("YPBM").toString(), value("SCPH").toString()};
    const QString sh = approve ? QStringLiteral("T") : QStringLiteral("F");
    const QString approver = dm_.OperatorName;
    db::Transaction t(c);
    const QString lost = ApproveNoticeRows(c, d_, target, approve, approver);
    if (!lost.isEmpty())
        return lost;
    t.commit();
    // The header in memory follows only after the commit, so a refused or failed approval leaves
    // it as it was.
    doc_.header().SetStoredValue(0, QStringLiteral("SH"), sh);
    doc_.header().SetStoredValue(0, QStringLiteral("SHR"), approver);
    return {};
}

// Changes the stored notice and its stock rows in one transaction, with everything it needs passed
// in. A lost claim returns before the commit and before any stock row is touched.
QString ApproveNoticeRows(db::Connection& c, const NoticeDescription& d, const NoticeTarget& target, bool approve,
                          const QString& operatorName)
{
    db::Transaction t(c);
    // The claim first: of two workstations only one changes the notice, and the stock rows come
    // after the header, as every posting takes them.
    if (!GspDocument::ClaimStored(c, d.document.header, target.number, approve, operatorName))
        return kLostNotice;
    // An empty batch (a medicine not kept by batch) is matched as it is: SCPH is never null.
    const QString rows = QStringLiteral("BMBM=:bm and YPBM=:yp and SCPH=:ph");
    const QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), target.stockDept},
                                                 {QStringLiteral("yp"), target.medicine},
                                                 {QStringLiteral("ph"), target.batch}};
    // Every row held first, in the postings' order; then a plain write, which sees each row as
    // its last holder left it (a write holding the rows itself would miss one changed meanwhile).
    documents::LockStockRowsWhere(c, rows, params);
    // Withdrawing writes the opposite flag. A stop notice (1) sets 1 on approval and 1 - 1 = 0 on
    // withdrawal; a release notice (0) sets 0 on approval and 1 - 0 = 1 on withdrawal.
    const int flag = approve ? d.flagOnApproval : 1 - d.flagOnApproval;
    // A copy with the flag added: the lock above uses the same condition but has no :zt to bind.
    QList<QPair<QString, QVariant>> write = params;
    write.append({QStringLiteral("zt"), flag});
    db::exec(c, QStringLiteral("update KC_KCDTB set ZT=:zt where ") + rows, write);
    t.commit();
    return {};
}

// ---- The edit window --------------------------------------------------------------------------

namespace {
// Without focus the box is passed over by Tab and by mouse clicks; the parent owns it.
QLineEdit* readOnlyBox(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
}  // namespace

// Builds the header fields below those of the base class, connects them, and calls start() at the
// very end. The notice is given the base class's own document, so both work on one header.
TFormGSP_Notice_Add::TFormGSP_Notice_Add(QWidget* owner, TFormDM& dm, const NoticeDescription& d,
                                         TRegisterListForm* list)
    : TGspDocumentForm(owner, dm, d.document, list, Deferred{}), d_(d), notice_(dm, d, document())
{
    QGridLayout* g = headerGrid();
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    // Second names for widgets the base class has already made, not new ones.
    DateTimePicker_RQ = DateTimePicker1;
    DBEdit0 = Edit_BMMC;
    DBEdit_BM = new QLineEdit(this);
    DBEdit_BM->setMaxLength(20);
    btTS = new QPushButton(QStringLiteral("选择"), this);
    // Keeps Enter in the dialog from pressing this button.
    btTS->setAutoDefault(false);
    // A click must not take the focus from the medicine box: that would end its editing and start
    // a lookup of half-typed text before the picker opens.
    btTS->setFocusPolicy(Qt::NoFocus);
    DBEdit_YPMC = readOnlyBox(this);
    DBEdit_YPGG = readOnlyBox(this);
    DBEdit_JXMC = readOnlyBox(this);
    DBEdit_JLDW = readOnlyBox(this);
    DBEdit_SCCJ = readOnlyBox(this);
    DBEdit_YXQZ = readOnlyBox(this);
    DBEdit_SL = readOnlyBox(this);
    DBEdit_ZDR = readOnlyBox(this);
    DBEdit_SHR = readOnlyBox(this);
    DBComboBox_PH = new QComboBox(this);
    DBComboBox_PH->setEditable(true);
    // Typed text is not added to the list on Enter; the list holds only what showBatches puts
    // there.
    DBComboBox_PH->setInsertPolicy(QComboBox::NoInsert);
    DBComboBox_PH->lineEdit()->setMaxLength(20);
    // The reason box exists only for a notice with a reason; the code that follows tests the
    // pointer before using it.
    if (d.withReason) {
        DBComboBox_TSYY = new QComboBox(this);
        DBComboBox_TSYY->setEditable(true);
        DBComboBox_TSYY->setInsertPolicy(QComboBox::NoInsert);
        DBComboBox_TSYY->lineEdit()->setMaxLength(250);
    }
    DBEdit_BZ = new QLineEdit(this);
    DBEdit_BZ->setMaxLength(250);
    // Never shown: it carries the CB value, and its textChanged signal switches the batch box
    // between editable and locked.
    DBEdit_CB = new QLineEdit(this);
    DBEdit_CB->hide();

    int r = nextHeaderRow();
    g->addWidget(label(d.medicineLabel + QStringLiteral("：")), r, 0);
    auto* medicine = new QHBoxLayout;
    medicine->addWidget(DBEdit_BM);
    medicine->addWidget(btTS);
    g->addLayout(medicine, r, 1);
    g->addWidget(DBEdit_YPMC, r, 2, 1, 2);
    ++r;
    g->addWidget(label(QStringLiteral("规格：")), r, 0);
    g->addWidget(DBEdit_YPGG, r, 1);
    g->addWidget(label(QStringLiteral("剂型：")), r, 2);
    g->addWidget(DBEdit_JXMC, r, 3);
    ++r;
    g->addWidget(label(QStringLiteral("单位：")), r, 0);
    g->addWidget(DBEdit_JLDW, r, 1);
    g->addWidget(label(QStringLiteral("生产厂家：")), r, 2);
    g->addWidget(DBEdit_SCCJ, r, 3);
    ++r;
    g->addWidget(label(QStringLiteral("生产批号：")), r, 0);
    g->addWidget(DBComboBox_PH, r, 1);
    g->addWidget(label(QStringLiteral("有效期至：")), r, 2);
    g->addWidget(DBEdit_YXQZ, r, 3);
    ++r;
    g->addWidget(label(QStringLiteral("数量：")), r, 0);
    g->addWidget(DBEdit_SL, r, 1);
    ++r;
    if (DBComboBox_TSYY) {
        g->addWidget(label(QStringLiteral("停售原因：")), r, 0);
        g->addWidget(DBComboBox_TSYY, r, 1, 1, 3);
        ++r;
    }
    g->addWidget(label(QStringLiteral("备注：")), r, 0);
    g->addWidget(DBEdit_BZ, r, 1, 1, 3);
    ++r;
    g->addWidget(label(QStringLiteral("制单人：")), r, 0);
    g->addWidget(DBEdit_ZDR, r, 1);
    g->addWidget(label(QStringLiteral("审核人：")), r, 2);
    g->addWidget(DBEdit_SHR, r, 3);
    for (QWidget* w : {static_cast<QWidget*>(DBEdit_BM), static_cast<QWidget*>(DBComboBox_PH), static_cast<QWidget*>(btTS)})
        w->setProperty("Tag", 9);
    if (DBComboBox_TSYY)
        DBComboBox_TSYY->setProperty("Tag", 9);

    btPrior->setText(QStringLiteral("上    移(&U)"));
    btNext->setText(QStringLiteral("下    移(&D)"));
    btPrint->setText(QStringLiteral("打    印(&P)"));
    btFormat->setText(QStringLiteral("格    式(&F)"));
    btSave->setText(QStringLiteral("保    存(&S)"));
    btExit->setText(QStringLiteral("退    出(&E)"));
    const QList<QPushButton*> buttons{btOK, btNotOK, btPrior, btNext, btPrint, btFormat, btSave, btExit};
    arrangeButtons(buttons);
    // Tab goes down the header as it is laid out, then along the buttons.
    QList<QWidget*> chain{Edit_ID, DateTimePicker_RQ, DBLookupComboboxEh_BM, DBEdit_BM, DBComboBox_PH};
    if (DBComboBox_TSYY)
        chain << DBComboBox_TSYY;
    chain << DBEdit_BZ;
    for (QPushButton* b : buttons)
        chain << b;
    // Linked pair by pair from the front, since setTabOrder places the second widget right after
    // the first and each link builds on the one before.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    connect(btTS, &QPushButton::clicked, this, &TFormGSP_Notice_Add::btTSClick);
    // editingFinished also fires when the focus leaves the box, for instance to a message or
    // picker opened by the lookup itself. busy_ stops that second round, showing_ stops it while
    // the window fills its boxes, and an unchanged code is not looked up again.
    connect(DBEdit_BM, &QLineEdit::editingFinished, this, [this] {
        const QString text = DBEdit_BM->text().trimmed();
        if (showing_ || busy_ || !notice_.isOpen() || notice_.approved() || text.isEmpty() ||
            text == notice_.value("YPBM").toString())
            return;
        SQL_ZBYPBMSetText(text, true);
    });
    // Choosing from the list takes the batch even when its number equals the current one, so the
    // details are read afresh.
    connect(DBComboBox_PH, &QComboBox::activated, this, [this](int index) {
        if (!showing_ && !busy_)
            SQL_ZBSCPHSetText(DBComboBox_PH->itemText(index));
    });
    // For typed batches: merely leaving the box with the same number does not query the stock
    // again.
    connect(DBComboBox_PH->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString text = DBComboBox_PH->currentText();
        if (!showing_ && !busy_ && text != notice_.value("SCPH").toString())
            SQL_ZBSCPHSetText(text);
    });
    // editTextChanged also fires when showHeader sets the text, hence the showing_ test. The
    // remark box below uses textEdited, which only the user triggers, and needs none.
    if (DBComboBox_TSYY)
        connect(DBComboBox_TSYY, &QComboBox::editTextChanged, this, [this](const QString& text) {
            if (!showing_ && notice_.isOpen() && !notice_.approved())
                notice_.setValue("TSYY", text);
        });
    connect(DBEdit_BZ, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (notice_.isOpen() && !notice_.approved())
            notice_.setValue("BZ", text);
    });
    connect(DBEdit_CB, &QLineEdit::textChanged, this, &TFormGSP_Notice_Add::DBEdit_CBChange);
    if (DBComboBox_TSYY)
        FillDistinctValues(dm.MainConnection, d.document.header, "TSYY", DBComboBox_TSYY);
    // Last, once the widgets and notice_ that the overrides below rely on exist.
    start();
}

TFormGSP_Notice_Add::~TFormGSP_Notice_Add() = default;

// The batch list starts out empty for a loaded notice and is filled only when a medicine is
// chosen.
void TFormGSP_Notice_Add::loadDocument(const QString& number)
{
    notice_.Load(number);
    showBatches({});
}

// Puts the header into the boxes, with showing_ raised so that the change handlers do not write
// the texts back. It is also how a refused entry is undone, since it restores what the header
// still holds.
void TFormGSP_Notice_Add::showHeader()
{
    TGspDocumentForm::showHeader();
    showing_ = true;
    auto text = [this](const char* column) {
        return notice_.isOpen() ? notice_.document().header().value(0, QLatin1String(column)).toString() : QString();
    };
    DBEdit_BM->setText(text("YPBM"));
    DBEdit_YPMC->setText(text("YPMC"));
    DBEdit_YPGG->setText(text("YPGG"));
    DBEdit_JXMC->setText(text("JXMC"));
    DBEdit_JLDW->setText(text("JLDW"));
    DBEdit_SCCJ->setText(text("SCCJ"));
    DBEdit_YXQZ->setText(dateText(notice_.value("YXQZ")));
    const QVariant sl = notice_.value("SL");
    // A missing quantity shows as blank, not as 0.00.
    DBEdit_SL->setText(sl.isNull() || !sl.isValid() ? QString() : QString::number(sl.toDouble(), 'f', 2));
    DBEdit_ZDR->setText(text("ZDR"));
    DBEdit_SHR->setText(text("SHR"));
    DBComboBox_PH->setEditText(text("SCPH"));
    if (DBComboBox_TSYY)
        DBComboBox_TSYY->setEditText(text("TSYY"));
    DBEdit_BZ->setText(text("BZ"));
    DBEdit_CB->setText(text("CB"));
    showing_ = false;
    // Called directly as well, because textChanged stays silent when CB has the same text as
    // before.
    DBEdit_CBChange();
}

// Replaces the offered batches but keeps the text in the box: clear() empties it and the first
// item added would become current, so it is saved and put back. It lowers showing_ at the end and
// so must follow showHeader, not run inside it.
void TFormGSP_Notice_Add::showBatches(const QStringList& batches)
{
    showing_ = true;
    const QString shown = DBComboBox_PH->currentText();
    DBComboBox_PH->clear();
    DBComboBox_PH->addItems(batches);
    DBComboBox_PH->setEditText(shown);
    showing_ = false;
}

// Reads the hidden box, so the answer is right only after showHeader has filled it.
bool TFormGSP_Notice_Add::batchEditable() const { return DBEdit_CB->text() == QLatin1String("A"); }

// Locks the batch box unless CB is A: read-only, out of the Tab order and in the button colour, so
// that it looks locked too.
void TFormGSP_Notice_Add::DBEdit_CBChange()
{
    const bool editable = batchEditable();
    DBComboBox_PH->lineEdit()->setReadOnly(!editable);
    DBComboBox_PH->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    QPalette p = DBComboBox_PH->lineEdit()->palette();
    p.setColor(QPalette::Base, palette().color(editable ? QPalette::Base : QPalette::Button));
    DBComboBox_PH->lineEdit()->setPalette(p);
}

void TFormGSP_Notice_Add::focusColumn(const QString& column)
{
    QWidget* w = nullptr;
    if (column == QLatin1String("BMBM"))
        w = DBLookupComboboxEh_BM;
    else if (column == QLatin1String("YPBM"))
        w = DBEdit_BM;
    else if (column == QLatin1String("SCPH"))
        w = DBComboBox_PH;
    else if (column == QLatin1String("TSYY"))
        w = DBComboBox_TSYY;
    // An unknown column, or a reason box that this notice does not have, leaves the focus where it
    // is.
    if (w)
        w->setFocus();
}

void TFormGSP_Notice_Add::ApplyApprovalState()
{
    TGspDocumentForm::ApplyApprovalState();
    // Approval writes SHR into the header, so this box is refreshed along with the approval state.
    DBEdit_SHR->setText(notice_.value("SHR").toString());
}

void TFormGSP_Notice_Add::departmentChanged(const QString& code, const QString& name)
{
    // The medicine and batch entered stay; only the stock department follows.
    notice_.ChangeDepartment(code, name);
    // Shown from the header, not from the argument, because ChangeDepartment may have kept the old
    // department.
    DBEdit0->setText(notice_.value("BMMC").toString());
}

// Turns entered text into a medicine: checks the department, searches, lets the user pick among
// several matches, and takes the result. Each refusal on the way calls showHeader, which puts the
// former medicine back in the box.
void TFormGSP_Notice_Add::SQL_ZBYPBMSetText(const QString& text, bool typed)
{
    if (text.isEmpty() || !notice_.isOpen() || notice_.approved())
        return;
    busy_ = true;
    // Lowers busy_ on every way out, of which there are several.
    auto done = qScopeGuard([this] { busy_ = false; });
    // The department counts as missing when the lookup box has no current entry, even if the
    // header still holds a code.
    if (WarnIfEmpty(this, DBLookupComboboxEh_BM->currentIndex() < 0 ? QString() : notice_.value("BMBM").toString(),
                    QStringLiteral("部门"))) {
        showHeader();
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    RowSet matches(dm_.MainConnection);
    notice_.FindMedicines(text, typed, matches);
    if (matches.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::Ok | mb::IconWarning);
        showHeader();
        DBEdit_BM->setFocus();
        return;
    }
    // The selection window is needed only for more than one match; a single match goes through
    // without it.
    if (matches.count() > 1 && !Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), this)) {
        showHeader();
        return;
    }
    int row = 0;
    // True ends the entry without a choice, and the header stays as it was.
    if (PickFromDrugMatches(dm_, matches, QString(), row)) {
        showHeader();
        return;
    }
    const QStringList batches = notice_.TakeMedicine(matches, std::max(row, 0));
    // This order matters: showBatches keeps the text it finds, which by then has to be the new
    // batch.
    showHeader();
    showBatches(batches);
}

// Text that cannot be taken is replaced by the batch in the header; otherwise the batch is taken
// and its dates, supplier and quantity are shown.
void TFormGSP_Notice_Add::SQL_ZBSCPHSetText(const QString& text)
{
    if (!notice_.isOpen() || notice_.approved())
        return;
    // A medicine not kept by batch keeps the batch it was given.
    if (!batchEditable() || text.isEmpty()) {
        showHeader();
        return;
    }
    notice_.TakeBatch(text);
    showHeader();
}

void TFormGSP_Notice_Add::btTSClick()
{
    if (!notice_.isOpen() || notice_.approved() || busy_)
        return;
    if (WarnIfEmpty(this, DBLookupComboboxEh_BM->currentIndex() < 0 ? QString() : notice_.value("BMBM").toString(),
                    QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP"), QStringLiteral("药品选择"), this))
        return;
    // PickDrug answers through this list; its first entry is then looked up as an exact code,
    // hence typed = false.
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty())
        return;
    SQL_ZBYPBMSetText(params.first(), false);
}

// Brings reason and remark into the header if the boxes show something else; equal texts are not
// written again.
void TFormGSP_Notice_Add::takePendingEdits()
{
    if (!notice_.isOpen() || notice_.approved())
        return;
    if (DBComboBox_TSYY && DBComboBox_TSYY->currentText() != notice_.value("TSYY").toString())
        notice_.setValue("TSYY", DBComboBox_TSYY->currentText());
    if (DBEdit_BZ->text() != notice_.value("BZ").toString())
        notice_.setValue("BZ", DBEdit_BZ->text());
}

// Pending texts are taken over first, so that the reason checked is the one on screen. The window
// tests the department box itself and leaves the other rules to Notice::CheckHeader.
bool TFormGSP_Notice_Add::CheckHeader()
{
    takePendingEdits();
    // The box's text, as the user sees it: a stored department the lookup lacks shows none.
    if (DBLookupComboboxEh_BM->currentIndex() < 0) {
        MsgBox(this, QStringLiteral("请先填写[部门]！"), kHint, mb::Ok | mb::IconWarning);
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    const NoticeRefusal refusal = notice_.CheckHeader();
    if (refusal.isEmpty())
        return true;
    MsgBox(this, refusal.message, kHint, mb::Ok | mb::IconWarning);
    focusColumn(refusal.column);
    return false;
}

QString TFormGSP_Notice_Add::applyApproval(bool approve) { return notice_.ApproveNotice(approve); }

void RegisterNoticeWindows()
{
    // The lists stand on their descriptions for as long as the program runs.
    static const RegisterDescription stop = NoticeListDescription(StopSaleNotice());
    static const RegisterDescription release = NoticeListDescription(ReleaseNotice());
    // The lambda copies the pointer d, which refers to the statics above. FormDM is dereferenced
    // when a window is opened, not during registration.
    for (const RegisterDescription* d : {&stop, &release})
        WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
            return new TRegisterListForm(owner, *FormDM, *d);
        });
}

}  // namespace gsp
