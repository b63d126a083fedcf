#include "GSP_NoticeForm.h"

#include "GspDocumentForm.h"  // DocumentListDescription
#include "RegisterForms.h"    // TRegisterListForm

#include "StockPosting.h"  // LockStockRowsWhere

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "docs/DocumentHelpers.h"  // ResolveStockDepartment, MovePriorNext
#include "lists/ListPaging.h"      // ContainsTextFilter
#include "lists/Pickers.h"
#include "print/BillPrintValues.h"
#include "print/PreviewForm.h"
#include "print/PrintFormatForms.h"
#include "print/ReportEngine.h"
#include "print/ShippedFormats.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");
const QString kLostNotice = QStringLiteral("单据已被其他用户修改或删除。");

GspDocumentDescription noticeDocument(const QString& kind, const QString& caption, const QString& code)
{
    GspDocumentDescription p;
    p.kind = kind;
    p.editCaption = caption;
    p.editName = QStringLiteral("FormGSP_") + code + QStringLiteral("_Add");
    p.printShortName = kind;
    p.withClinics = true;
    p.defaults = {{db::Name("BZ"), QString()}};
    return p;
}

QString dateText(const QVariant& v)
{
    const QDateTime t = db::toDateTime(v);
    return t.isValid() ? t.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
}  // namespace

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
    r.readList = [table, columns, conditionCode](TFormDM& dm, const RegisterListScope& scope, RowSet& rows) {
        db::Connection& c = dm.MainConnection;
        const db::Dialect& dialect = c.dialect();
        QStringList select;
        for (const RegisterColumn& col : columns)
            if (col.field.text() != QLatin1String("ID"))
                select << col.field.qualified("Z").sql(dialect);
        select << QStringLiteral("Z.ID");
        report::ReportScope rs;
        rs.from = scope.from;
        rs.to = scope.to;
        rs.department = scope.department.isEmpty() ? QStringLiteral("%") : scope.department;
        if (!scope.conditions.isEmpty())
            rs.extra = BuildConditionFilter(c, LoadConditionItems(c, conditionCode), scope.conditions);
        report::ScopeColumns sc;
        sc.date = "Z.RQ";
        sc.department = "Z.BMBM";
        const SqlFilter f = rs.condition(dm, dialect, sc);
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
    r.makeDocumentEdit = [notice](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> QDialog* {
        return new TFormGSP_Notice_Add(owner, dm, *notice, parent);
    };
    return r;
}

// ---- The notice -------------------------------------------------------------------------------

Notice::Notice(TFormDM& dm, const NoticeDescription& d) : dm_(dm), d_(d), doc_(dm, d.document) {}

void Notice::Load(const QString& number)
{
    doc_.Load(number);
    if (doc_.isOpen() && doc_.isNew()) {
        doc_.setValue("JBRBM", dm_.OperatorCode);
        doc_.setValue("JBRMC", dm_.OperatorName);
    }
    ResolveStockDept();
}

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
    if (!approved() && !code.isEmpty()) {
        setValue("BMBM", code);
        setValue("BMMC", name);
    }
    ResolveStockDept();
}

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
    if (typed) {
        const SqlFilter contains = ContainsTextFilter(c.dialect(), {db::Name("JP"), db::Name("PZWH")}, text, "Y");
        sql += QStringLiteral("(Y.TM=:t or Y.BM=:t or ") + contains.sql + u')';
        params += contains.params;
    } else {
        sql += QStringLiteral("Y.BM=:t");
    }
    matches.Open(sql + QStringLiteral(" and Y.QY_FLAG=:qy order by Y.LB, Y.BM"), params);
}

QStringList Notice::TakeMedicine(const RowSet& matches, int row)
{
    if (!isOpen() || approved() || row < 0 || row >= matches.count())
        return {};
    const QPair<const char*, const char*> copy[] = {{"YPBM", "BM"},     {"YPMC", "MC"},     {"TYMC", "TYMC"},
                                                    {"YPGG", "GG"},     {"JXMC", "JXMC"},   {"SCCJ", "SCCJ"},
                                                    {"PZWH", "PZWH"},   {"JLDW", "JLDW"},   {"CB", "CB_FLAG"}};
    for (const auto& [target, source] : copy)
        doc_.header().setValue(0, QLatin1String(target), matches.value(row, QLatin1String(source)));
    return OfferedBatches();
}

QStringList Notice::OfferedBatches()
{
    if (!isOpen())
        return {};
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
            setValue("SL", RoundHalf(2, q.value(4).toDouble()));
            first = false;
        }
        if (!q.value(0).toString().isEmpty())
            batches << q.value(0).toString();
    }
    if (first)
        for (const char* column : {"SCPH", "SCRQ", "YXQZ", "GHQY", "SL"})
            doc_.header().setValue(0, QLatin1String(column), QVariant());
    return batches;
}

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

QString Notice::ApproveNotice(bool approve)
{
    if (!isOpen() || doc_.isNew())
        return kLostNotice;
    db::Connection& c = dm_.MainConnection;
    const NoticeTarget target{doc_.number(), stockDept_, value("YPBM").toString(), value("SCPH").toString()};
    const QString sh = approve ? QStringLiteral("T") : QStringLiteral("F");
    const QString approver = dm_.OperatorName;
    db::Transaction t(c);
    const QString lost = ApproveNoticeRows(c, d_, target, approve, approver);
    if (!lost.isEmpty())
        return lost;
    t.commit();
    doc_.header().SetStoredValue(0, QStringLiteral("SH"), sh);
    doc_.header().SetStoredValue(0, QStringLiteral("SHR"), approver);
    return {};
}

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
    const int flag = approve ? d.flagOnApproval : 1 - d.flagOnApproval;
    QList<QPair<QString, QVariant>> write = params;
    write.append({QStringLiteral("zt"), flag});
    db::exec(c, QStringLiteral("update KC_KCDTB set ZT=:zt where ") + rows, write);
    t.commit();
    return {};
}

// ---- The edit window --------------------------------------------------------------------------

namespace {
QLineEdit* readOnlyBox(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
}  // namespace

TFormGSP_Notice_Add::TFormGSP_Notice_Add(QWidget* owner, TFormDM& dm, const NoticeDescription& d,
                                         TRegisterListForm* list)
    : QDialog(owner), dm_(dm), d_(d), list_(list), notice_(dm, d), departments_(dm.MainConnection)
{
    setObjectName(d.document.editName);
    setWindowTitle(d.document.editCaption + (list ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    auto* layout = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    layout->addLayout(g);
    auto label = [this](const QString& text) { return new QLabel(text, this); };

    Edit_ID = new QLineEdit(this);
    Edit_ID->setMaxLength(16);
    DateTimePicker_RQ = new QDateEdit(this);
    DateTimePicker_RQ->setCalendarPopup(true);
    DateTimePicker_RQ->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    DateTimePicker_RQ->setDate(dm.SessionDate);
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setEditable(false);
    DBEdit0 = readOnlyBox(this);
    DBEdit_BM = new QLineEdit(this);
    DBEdit_BM->setMaxLength(20);
    btTS = new QPushButton(QStringLiteral("选择"), this);
    btTS->setAutoDefault(false);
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
    DBComboBox_PH->setInsertPolicy(QComboBox::NoInsert);
    DBComboBox_PH->lineEdit()->setMaxLength(20);
    DBEdit_BZ = new QLineEdit(this);
    DBEdit_BZ->setMaxLength(250);
    DBEdit_CB = new QLineEdit(this);
    DBEdit_CB->hide();

    int r = 0;
    g->addWidget(label(QStringLiteral("通知单号：")), r, 0);
    g->addWidget(Edit_ID, r, 1);
    g->addWidget(label(QStringLiteral("日期：")), r, 2);
    g->addWidget(DateTimePicker_RQ, r, 3);
    ++r;
    g->addWidget(label(QStringLiteral("部门：")), r, 0);
    g->addWidget(DBLookupComboboxEh_BM, r, 1);
    g->addWidget(DBEdit0, r, 2, 1, 2);
    ++r;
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
    if (d.withReason) {
        DBComboBox_TSYY = new QComboBox(this);
        DBComboBox_TSYY->setEditable(true);
        DBComboBox_TSYY->setInsertPolicy(QComboBox::NoInsert);
        DBComboBox_TSYY->lineEdit()->setMaxLength(250);
        DBComboBox_TSYY->setProperty("Tag", 9);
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
    for (QWidget* w : {static_cast<QWidget*>(DBLookupComboboxEh_BM), static_cast<QWidget*>(DBEdit_BM),
                       static_cast<QWidget*>(DBComboBox_PH), static_cast<QWidget*>(DateTimePicker_RQ),
                       static_cast<QWidget*>(btTS)})
        w->setProperty("Tag", 9);

    auto* buttons = new QHBoxLayout;
    btOK = new QPushButton(QStringLiteral("审核通过(&T)"), this);
    btNotOK = new QPushButton(QStringLiteral("取消审核(&Q)"), this);
    btPrior = new QPushButton(QStringLiteral("上    移(&U)"), this);
    btNext = new QPushButton(QStringLiteral("下    移(&D)"), this);
    btPrint = new QPushButton(QStringLiteral("打    印(&P)"), this);
    btFormat = new QPushButton(QStringLiteral("格    式(&F)"), this);
    btSave = new QPushButton(QStringLiteral("保    存(&S)"), this);
    btExit = new QPushButton(QStringLiteral("退    出(&E)"), this);
    btNotOK->setEnabled(false);
    for (QPushButton* b : {btOK, btNotOK, btPrior, btNext, btPrint, btFormat, btSave, btExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &TFormGSP_Notice_Add::btOKClick);
    connect(btNotOK, &QPushButton::clicked, this, &TFormGSP_Notice_Add::btNotOKClick);
    connect(btSave, &QPushButton::clicked, this, &TFormGSP_Notice_Add::btSaveClick);
    connect(btPrint, &QPushButton::clicked, this, &TFormGSP_Notice_Add::btPrintClick);
    connect(btFormat, &QPushButton::clicked, this, &TFormGSP_Notice_Add::btFormatClick);
    connect(btPrior, &QPushButton::clicked, this, &TFormGSP_Notice_Add::btPriorClick);
    connect(btNext, &QPushButton::clicked, this, &TFormGSP_Notice_Add::btNextClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btTS, &QPushButton::clicked, this, &TFormGSP_Notice_Add::btTSClick);
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] {
        if (!showing_)
            Edit_IDChange();
    });
    connect(Edit_ID, &QLineEdit::editingFinished, this, &TFormGSP_Notice_Add::Edit_IDExit);
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this, [this] { DBLookupComboboxEh_BMKeyValueChanged(); });
    connect(DBEdit_BM, &QLineEdit::editingFinished, this, [this] {
        const QString text = DBEdit_BM->text().trimmed();
        if (showing_ || busy_ || !notice_.isOpen() || notice_.approved() || text.isEmpty() ||
            text == notice_.value("YPBM").toString())
            return;
        SQL_ZBYPBMSetText(text, true);
    });
    connect(DBComboBox_PH, &QComboBox::activated, this, [this](int index) {
        if (!showing_ && !busy_)
            SQL_ZBSCPHSetText(DBComboBox_PH->itemText(index));
    });
    connect(DBComboBox_PH->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString text = DBComboBox_PH->currentText();
        if (!showing_ && !busy_ && text != notice_.value("SCPH").toString())
            SQL_ZBSCPHSetText(text);
    });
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
    new WindowMnemonics(this);

    std::optional<RowCursor> rows;
    if (list_)
        rows = RowCursor{list_->currentRow(), list_->rows().count()};
    MovePriorNext(btPrior, btNext, rows, QString());
    LoadDepartmentLookup(dm, departments_, false, true, QString());
    FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
    if (DBComboBox_TSYY)
        FillDistinctValues(dm.MainConnection, d.document.header, "TSYY", DBComboBox_TSYY);

    const QString number = list_ ? list_->rows().value(list_->currentRow(), QStringLiteral("ID")).toString()
                                 : notice_.document().OfferNumber();
    showing_ = true;
    Edit_ID->setText(number);
    showing_ = false;
    numberChanged_ = true;
    Edit_IDExit();
}

TFormGSP_Notice_Add::~TFormGSP_Notice_Add() = default;

void TFormGSP_Notice_Add::Edit_IDChange()
{
    notice_.document().Close();
    numberChanged_ = true;
}

void TFormGSP_Notice_Add::Edit_IDExit()
{
    if (!numberChanged_)
        return;
    numberChanged_ = false;
    notice_.Load(Edit_ID->text().trimmed());
    if (!notice_.isOpen())
        return;
    if (notice_.document().isNew()) {
        const QString code = notice_.value("BMBM").toString();
        for (int r = 0; r < departments_.count(); ++r)
            if (departments_.value(r, "BM").toString() == code)
                notice_.setValue("BMMC", departments_.value(r, "MZ"));
    } else {
        DateTimePicker_RQ->setDate(db::toDateTime(notice_.value("RQ")).date());
    }
    showBatches({});
    showNotice();
    ApplyApprovalState();
}

void TFormGSP_Notice_Add::showNotice()
{
    showing_ = true;
    auto text = [this](const char* column) {
        return notice_.isOpen() ? notice_.document().header().value(0, QLatin1String(column)).toString() : QString();
    };
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(text("BMBM")));
    DBEdit0->setText(text("BMMC"));
    DBEdit_BM->setText(text("YPBM"));
    DBEdit_YPMC->setText(text("YPMC"));
    DBEdit_YPGG->setText(text("YPGG"));
    DBEdit_JXMC->setText(text("JXMC"));
    DBEdit_JLDW->setText(text("JLDW"));
    DBEdit_SCCJ->setText(text("SCCJ"));
    DBEdit_YXQZ->setText(dateText(notice_.value("YXQZ")));
    const QVariant sl = notice_.value("SL");
    DBEdit_SL->setText(sl.isNull() || !sl.isValid() ? QString() : QString::number(sl.toDouble(), 'f', 2));
    DBEdit_ZDR->setText(text("ZDR"));
    DBEdit_SHR->setText(text("SHR"));
    DBComboBox_PH->setEditText(text("SCPH"));
    if (DBComboBox_TSYY)
        DBComboBox_TSYY->setEditText(text("TSYY"));
    DBEdit_BZ->setText(text("BZ"));
    DBEdit_CB->setText(text("CB"));
    showing_ = false;
    DBEdit_CBChange();
}

void TFormGSP_Notice_Add::showBatches(const QStringList& batches)
{
    showing_ = true;
    const QString shown = DBComboBox_PH->currentText();
    DBComboBox_PH->clear();
    DBComboBox_PH->addItems(batches);
    DBComboBox_PH->setEditText(shown);
    showing_ = false;
}

bool TFormGSP_Notice_Add::batchEditable() const { return DBEdit_CB->text() == QLatin1String("A"); }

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
    if (w)
        w->setFocus();
}

void TFormGSP_Notice_Add::ApplyApprovalState()
{
    const bool approved = notice_.approved();
    btOK->setEnabled(!approved);
    btSave->setEnabled(!approved);
    btNotOK->setEnabled(approved);
    SetControlsEnabled(this, !approved, 5);
    if (!approved)
        DateTimePicker_RQ->setEnabled(!CheckOtherRight(dm_, nullptr, QStringLiteral("ChangeBillRQ")));
    DBEdit_SHR->setText(notice_.value("SHR").toString());
}

void TFormGSP_Notice_Add::DBLookupComboboxEh_BMKeyValueChanged()
{
    if (!notice_.isOpen() || DBLookupComboboxEh_BM->currentIndex() < 0)
        return;
    const QString code = DBLookupComboboxEh_BM->currentData().toString();
    QString name;
    for (int r = 0; r < departments_.count(); ++r)
        if (departments_.value(r, "BM").toString() == code)
            name = departments_.value(r, "MZ").toString();
    // The medicine and batch entered stay; only the stock department follows.
    notice_.ChangeDepartment(code, name);
    DBEdit0->setText(notice_.value("BMMC").toString());
}

void TFormGSP_Notice_Add::SQL_ZBYPBMSetText(const QString& text, bool typed)
{
    if (text.isEmpty() || !notice_.isOpen() || notice_.approved())
        return;
    busy_ = true;
    auto done = qScopeGuard([this] { busy_ = false; });
    if (WarnIfEmpty(this, DBLookupComboboxEh_BM->currentIndex() < 0 ? QString() : notice_.value("BMBM").toString(),
                    QStringLiteral("部门"))) {
        showNotice();
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    RowSet matches(dm_.MainConnection);
    notice_.FindMedicines(text, typed, matches);
    if (matches.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::Ok | mb::IconWarning);
        showNotice();
        DBEdit_BM->setFocus();
        return;
    }
    if (matches.count() > 1 && !Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), this)) {
        showNotice();
        return;
    }
    int row = 0;
    if (PickFromDrugMatches(dm_, matches, QString(), row)) {
        showNotice();
        return;
    }
    const QStringList batches = notice_.TakeMedicine(matches, std::max(row, 0));
    showNotice();
    showBatches(batches);
}

void TFormGSP_Notice_Add::SQL_ZBSCPHSetText(const QString& text)
{
    if (!notice_.isOpen() || notice_.approved())
        return;
    // A medicine not kept by batch keeps the batch it was given.
    if (!batchEditable() || text.isEmpty()) {
        showNotice();
        return;
    }
    notice_.TakeBatch(text);
    showNotice();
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
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty())
        return;
    SQL_ZBYPBMSetText(params.first(), false);
}

void TFormGSP_Notice_Add::takePendingEdits()
{
    if (!notice_.isOpen() || notice_.approved())
        return;
    if (DBComboBox_TSYY && DBComboBox_TSYY->currentText() != notice_.value("TSYY").toString())
        notice_.setValue("TSYY", DBComboBox_TSYY->currentText());
    if (DBEdit_BZ->text() != notice_.value("BZ").toString())
        notice_.setValue("BZ", DBEdit_BZ->text());
}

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

bool TFormGSP_Notice_Add::SaveDocument(bool silent)
{
    if (!notice_.isOpen() || !CheckHeader())
        return false;
    try {
        notice_.Save(DateTimePicker_RQ->date());
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return false;
    }
    if (!silent)
        MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

bool TFormGSP_Notice_Add::ApproveNotice(bool approve)
{
    if (!notice_.isOpen())
        return false;
    if (approve && !SaveDocument(true))
        return false;
    const QString word = approve ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
    QString lost;
    {
        WaitCursor wait;
        try {
            lost = notice_.ApproveNotice(approve);
        } catch (const db::DbError& e) {
            lost = e.message();
        }
    }
    // Told after the transaction has ended; the window keeps what it showed.
    if (!lost.isEmpty()) {
        MsgBoxWithReason(this, word + QStringLiteral("失败！"), lost, kHint, mb::IconWarning);
        return false;
    }
    ApplyApprovalState();
    MsgBox(this, word + QStringLiteral("成功！"), kHint, mb::Ok);
    return true;
}

void TFormGSP_Notice_Add::btOKClick()
{
    if (!notice_.isOpen() || CheckBillRight(dm_, d_.document.kind, QStringLiteral("OK")))
        return;
    ApproveNotice(true);
}

void TFormGSP_Notice_Add::btNotOKClick()
{
    if (!notice_.isOpen() || CheckBillRight(dm_, d_.document.kind, QStringLiteral("Not OK")))
        return;
    ApproveNotice(false);
}

void TFormGSP_Notice_Add::btPrintClick()
{
    if (!notice_.isOpen() || CheckBillRight(dm_, d_.document.kind, QStringLiteral("Print")) || !SaveDocument(true))
        return;
    const QString title = d_.document.editCaption;
    const ChosenFormat chosen =
        ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, d_.document.printShortName,
                          PrintFormats::DefaultDocumentTemplate(title), false);
    RowSet& header = notice_.document().header();
    const BillPrintValues values(BillPrintContextOf(dm_), header, 0, nullptr, title, 0);
    QHash<QString, report::Dataset> datasets;
    datasets.insert(QStringLiteral("SQL_ZB"), report::Dataset::FromRowSet(header));
    const bool preview = chosen.lookup.preview;
    if (report::ShowReport(this, chosen.report, datasets, values.Callback(), preview, chosen.copies(),
                           chosen.rowsPerPage()) &&
        !preview)
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void TFormGSP_Notice_Add::btFormatClick()
{
    OpenPrintFormatSetup(dm_, QStringLiteral("GSP"), d_.document.printShortName);
}

void TFormGSP_Notice_Add::step(const QString& direction)
{
    if (!list_)
        return;
    const int row = MovePriorNext(btPrior, btNext, RowCursor{list_->currentRow(), list_->rows().count()}, direction);
    if (row < 0)
        return;
    list_->setCurrentRow(row);
    showing_ = true;
    Edit_ID->setText(list_->rows().value(row, QStringLiteral("ID")).toString());
    showing_ = false;
    numberChanged_ = true;
    Edit_IDExit();
}

void TFormGSP_Notice_Add::btPriorClick() { step(QStringLiteral("P")); }

void TFormGSP_Notice_Add::btNextClick() { step(QStringLiteral("N")); }

void TFormGSP_Notice_Add::done(int result)
{
    if (notice_.isOpen() && !notice_.approved()) {
        takePendingEdits();
        if (notice_.document().HasPendingUpdates() &&
            MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
            return;
    }
    QDialog::done(result);
}

void TFormGSP_Notice_Add::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

void RegisterNoticeWindows()
{
    // The lists stand on their descriptions for as long as the program runs.
    static const RegisterDescription stop = NoticeListDescription(StopSaleNotice());
    static const RegisterDescription release = NoticeListDescription(ReleaseNotice());
    for (const RegisterDescription* d : {&stop, &release})
        WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
            return new TRegisterListForm(owner, *FormDM, *d);
        });
}

}  // namespace gsp
