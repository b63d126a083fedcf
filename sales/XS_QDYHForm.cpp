/*
 * Lets a manager change prices and discounts on an unapproved delivery note and sign for them.
 * ManagerSignOff holds the note's header and lines in two row sets, recomputes lines after an
 * edit, adds up totals and saves everything in one transaction; the dialog shows those lines in a
 * grid and passes edits on to it. Edits stay in memory until signing, which checks the signer's
 * right and then claims the note in the database. Two flags guard against recomputation setting
 * itself off: calcEnabled in the core and inEdit_ in the window.
 */
#include "XS_QDYHForm.h"

#include "GoodsDocument.h"
#include "SalesDiscounts.h"

#include "base/Prompter.h"
#include "db/FixedPoint.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace sales {

ManagerSignOff::ManagerSignOff(db::Connection& connection, LineSettings settings)
    : c_(connection), settings_(std::move(settings)), header_(connection), lines_(connection)
{
}

// An unknown number leaves both row sets empty; signOff, the discount and the navigation each test
// for that.
void ManagerSignOff::open(const QString& noteId)
{
    const QList<QPair<QString, QVariant>> id{{QStringLiteral("ID"), noteId}};
    header_.Open(QStringLiteral("select * from XSD_ZB where ID=:ID"), id, db::Name("XSD_ZB"));
    lines_.Open(QStringLiteral("select * from XSD_MX where ID=:ID order by XH"), id, db::Name("XSD_MX"));
}

// These are the fields whose change makes a line be recomputed. The comparison ignores case, since
// the name comes from the row set's columns as the database spells them.
bool ManagerSignOff::IsPriceField(const QString& field)
{
    static const QStringList fields{"YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "JE", "RT", "SE", "HJ"};
    return fields.contains(field.toUpper());
}

bool ManagerSignOff::lineFieldChanged(int row, const QString& field, QWidget* owner)
{
    // While calcEnabled is off, a change is taken as part of a running calculation and is left
    // alone. The false result also tells the window that its footer need not be added up again.
    if (!calcEnabled || row < 0 || row >= lines_.count() || !IsPriceField(field))
        return false;
    RowSetLineFields fields(lines_, row);
    CalcSaleLine(owner, field.toUpper(), fields, calcEnabled, 0, settings_);
    return calcEnabled;
}

bool ManagerSignOff::documentDiscountChanged(double discount, QWidget* owner)
{
    if (lines_.count() == 0)
        return false;
    // Spreading writes into every line; with the flag off, those writes do not start the
    // single-line calculation for each field. It must be on again afterwards, or later edits in
    // the grid would no longer be recomputed.
    calcEnabled = false;
    SpreadDiscountOverLines(lines_, discount, settings_, owner);
    calcEnabled = true;
    return true;
}

ManagerSignOff::Totals ManagerSignOff::totals() const
{
    // Quantities are summed with at least 2 and at most 8 decimals: a setting of 0 gives 2, 3
    // stays 3, and 12 becomes 8. Fixed-point sums keep binary rounding errors from piling up over
    // many lines.
    FixedSum sl(std::clamp(std::max(0, settings_.QtyDecimals), 2, 8)), je(kAmountScale), se(kAmountScale),
        hj(kAmountScale);
    for (int r = 0; r < lines_.count(); ++r) {
        sl.add(lines_.value(r, QStringLiteral("SL")).toDouble());
        je.add(lines_.value(r, QStringLiteral("JE")).toDouble());
        se.add(lines_.value(r, QStringLiteral("SE")).toDouble());
        hj.add(lines_.value(r, QStringLiteral("HJ")).toDouble());
    }
    return {sl.value(), je.value(), se.value(), hj.value()};
}

// An empty result means that the person may sign; otherwise it is the text to show. The right is
// read from the database at the moment of signing.
QString ManagerSignOff::signerRefusal(const QString& signerCode) const
{
    const QString rights =
        db::scalar(c_, QStringLiteral("select QX_QT from BM_YG where BM=:bm"), {{QStringLiteral("bm"), signerCode}})
            .toString();
    if (RightsContain(rights, QStringLiteral("SJTZ")))
        return {};
    return OtherRightRefusal(c_, QStringLiteral("SJTZ"));
}

ManagerSignOff::Result ManagerSignOff::signOff(const QString& signerName)
{
    Result result;
    // Without exactly one header row the result comes back with neither saved nor stateChanged
    // set, and with no reason.
    if (header_.count() != 1)
        return result;
    // Kept for the failure path, which has to put the row set back to the signer the database
    // still has.
    const QVariant signedBefore = header_.originalValue(0, QStringLiteral("QDR"));
    bool claimed = false;
    try {
        db::Transaction t(c_);
        // The claim: only a note still unapproved takes the signer, and the edits with it.
        const int n = db::exec(c_, QStringLiteral("update XSD_ZB set QDR=:q where ID=:id and SH=:sh"),
                               {{QStringLiteral("q"), signerName},
                                {QStringLiteral("id"), header_.value(0, QStringLiteral("ID"))},
                                {QStringLiteral("sh"), QStringLiteral("F")}});
        // No row matched, so the note was approved or deleted since it was opened. Nothing has
        // been changed at this point, and the line edits are not written.
        if (n != 1) {
            result.stateChanged = true;
            return result;
        }
        // The update above has already written the signer, so the row set takes it as a stored
        // value and not as a pending edit. Without this its picture of the row would differ from
        // the database when the edits are applied next.
        header_.SetStoredValue(0, QStringLiteral("QDR"), signerName);
        claimed = true;
        // Header and lines go out together inside the same transaction as the claim, so a failing
        // line also undoes the signature.
        RowSet::ApplyUpdatesTogether({&header_, &lines_});
        t.commit();
    } catch (const db::DbError& e) {
        // A failed transaction leaves the old signer in the database, and the row set must say the
        // same for another attempt. If the claim itself threw, the stored value was never touched.
        if (claimed)
            header_.SetStoredValue(0, QStringLiteral("QDR"), signedBefore);
        result.reason = e.message();
        return result;
    }
    result.saved = true;
    return result;
}

}  // namespace sales

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

struct Shown {
    const char* field;
    const char* title;
    bool readOnly;
    bool visible;
};
// The sequence here is the sequence on the screen. Entries marked as not visible still get their
// title and place, which sets them apart from columns that are not listed at all.
const Shown kColumns[] = {
    {"NB", "序号", true, true},          {"YPBM", "药品编码", true, true},   {"YPMC", "药品名称", true, true},
    {"YPGG", "规格", true, true},        {"JXMC", "剂型", true, true},       {"SCCJ", "生产厂家", true, true},
    {"JLDW", "单位", true, true},        {"XS", "数量", true, true},         {"YJ", "原价", false, true},
    {"YJ_HS", "含税原价", false, false}, {"ZK", "折扣(%)", false, true},     {"DJ", "单价", false, true},
    {"DJ_HS", "含税单价", false, false}, {"JE", "金额", false, true},        {"RT", "税率(%)", true, false},
    {"SE", "税额", true, false},         {"HJ", "价税合计", false, true},
};

}  // namespace

TFormXS_QDYH::TFormXS_QDYH(QWidget* owner, TFormDM& dm, const QString& noteId, const QString& deptCode)
    : QDialog(owner), dm_(dm), core_(dm.MainConnection, LineSettingsFrom(dm.Settings)), dept_(deptCode)
{
    setObjectName(QStringLiteral("FormXS_QDYH"));
    setWindowTitle(QStringLiteral("店长签单优惠 ( F1 -> 签单    F2 -> 整单折扣 )"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    btSign = button(this, "btSign", QStringLiteral("签单[&Q]"));
    tbBL = button(this, "tbBL", QStringLiteral("表栏[&B]"));
    btExit = button(this, "btExit", QStringLiteral("退出[&E]"));
    nvFirst = button(this, "nvFirst", QStringLiteral("|<"));
    nvPrior = button(this, "nvPrior", QStringLiteral("<"));
    nvNext = button(this, "nvNext", QStringLiteral(">"));
    nvLast = button(this, "nvLast", QStringLiteral(">|"));
    Edit_ZDZK = new QLineEdit(this);
    Edit_ZDZK->setObjectName(QStringLiteral("Edit_ZDZK"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {btSign, tbBL, btExit})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("整单折扣："), this));
    bar->addWidget(Edit_ZDZK);
    for (QPushButton* b : {nvFirst, nvPrior, nvNext, nvLast})
        bar->addWidget(b);

    // The lines are loaded before the model is made, because the grid's columns come from them.
    core_.open(noteId);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    model_ = new RowSetModel(core_.lines(), this);
    DBGridEh1->setModel(model_);
    SetFieldDisplayFormats(dm_.MainConnection, *DBGridEh1);
    QList<GridColumn>& columns = DBGridEh1->columns();
    // First each column is hidden and locked, then the listed ones are opened again below. A
    // column added to the table later therefore does not show up or become editable by itself.
    for (GridColumn& c : columns) {
        c.visible = false;
        c.readOnly = true;
        c.tag = 1;
    }
    QHeaderView* titles = DBGridEh1->view()->horizontalHeader();
    int place = 0;
    for (const Shown& s : kColumns) {
        const int i = DBGridEh1->columnOf(QString::fromLatin1(s.field));
        if (i < 0)
            continue;
        GridColumn& c = columns[i];
        c.title = QString::fromUtf8(s.title);
        c.readOnly = s.readOnly;
        c.visible = s.visible;
        c.tag = 0;
        c.upDown = c.field.compare(QLatin1String("ZK"), Qt::CaseInsensitive) == 0;
        // The place advances just for columns that were found, so a missing one leaves no gap:
        // without NB, YPBM takes place 0. Moving sections changes the display order but not the
        // column indexes used elsewhere.
        titles->moveSection(titles->visualIndex(i), place++);
    }
    const int label = DBGridEh1->columnOf(QStringLiteral("YPBM"));
    if (label >= 0)
        columns[label].footer = QStringLiteral("合  计");
    SetupGridColumns(dm_, *DBGridEh1, objectName(), QString());
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->applyColumns();
    SetBcdFieldsOnSetText(*DBGridEh1, this);

    auto* box = new QVBoxLayout(this);
    box->addLayout(bar);
    box->addWidget(DBGridEh1, 1);
    resize(900, 480);

    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // A single-cell change is a user's edit. The recomputation changes other fields of the
        // same row, so the whole row is announced for repainting; inEdit_ keeps that signal, and
        // any raised by the calculation, from coming back in here.
        if (inEdit_ || from != to)
            return;
        const QString field = core_.lines().columns().value(from.column()).name;
        inEdit_ = true;
        const bool recomputed = core_.lineFieldChanged(from.row(), field, this);
        Q_EMIT model_->dataChanged(model_->index(from.row(), 0), model_->index(from.row(), model_->columnCount() - 1));
        inEdit_ = false;
        if (recomputed)
            CalcTotal();
    });
    connect(Edit_ZDZK, &QLineEdit::editingFinished, this, &TFormXS_QDYH::ZDZKChange);
    connect(btSign, &QPushButton::clicked, this, &TFormXS_QDYH::btSignClick);
    connect(tbBL, &QPushButton::clicked, this, [this] { OpenColumnStyleDialog(*DBGridEh1, objectName(), QString()); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(nvFirst, &QPushButton::clicked, this, [this] { moveTo(0); });
    connect(nvPrior, &QPushButton::clicked, this, [this] { moveTo(currentRow() - 1); });
    connect(nvNext, &QPushButton::clicked, this, [this] { moveTo(currentRow() + 1); });
    connect(nvLast, &QPushButton::clicked, this, [this] { moveTo(core_.lines().count() - 1); });

    // Shortcuts, so that the grid (whose F2 opens a cell) and its cell editors pass them on.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &TFormXS_QDYH::btSignClick);
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, [this] {
        // A cell still being edited is committed first, so its value is in the lines before a new
        // document discount is spread over them.
        DBGridEh1->commitEdit();
        Edit_ZDZK->setFocus();
        Edit_ZDZK->selectAll();
    });

    showDiscount();
    moveTo(0);
    CalcTotal();
}

TFormXS_QDYH::~TFormXS_QDYH()
{
    // The grid reads the lines through its model: both go while the lines still live.
    delete DBGridEh1;
    delete model_;
}

// Without a current cell the first line counts as current; -1 is returned for a note without
// lines.
int TFormXS_QDYH::currentRow() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 ? row : (core_.lines().count() > 0 ? 0 : -1);
}

void TFormXS_QDYH::moveTo(int row)
{
    const int n = core_.lines().count();
    if (n == 0)
        return;
    // The navigation buttons rely on this clamp: with 5 lines, "next" on row 4 asks for 5 and
    // stays on 4, and "prior" on row 0 asks for -1 and stays on 0.
    row = std::clamp(row, 0, n - 1);
    int column = DBGridEh1->view()->currentIndex().column();
    if (column < 0)
        column = std::max(0, DBGridEh1->columnOf(QStringLiteral("ZK")));
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
}

void TFormXS_QDYH::showDiscount()
{
    const QVariant zdzk = core_.header().count() ? core_.header().value(0, QStringLiteral("ZDZK")) : QVariant();
    // Number formatting drops trailing zeros, so a stored 95.50 appears as 95.5. ZDZKChange
    // compares against the same form.
    Edit_ZDZK->setText(zdzk.isNull() ? QString() : QString::number(zdzk.toDouble()));
}

void TFormXS_QDYH::ZDZKChange()
{
    RowSet& header = core_.header();
    if (header.count() != 1)
        return;
    const int c = header.columnIndex(QStringLiteral("ZDZK"));
    if (c < 0)
        return;
    const QString typed = Edit_ZDZK->text().trimmed();
    const QVariant before = header.value(0, c);
    // editingFinished also comes when the box merely loses the focus. Without this comparison,
    // tabbing through it would spread the old discount again and overwrite prices edited by hand
    // in the lines.
    if (typed == (before.isNull() ? QString() : QString::number(before.toDouble())))
        return;
    const std::optional<QVariant> value =
        SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("整单折扣"), header.columns()[c].XSW}, typed, QString());
    // A refused text is replaced by the discount still held in the header.
    if (!value) {
        showDiscount();
        return;
    }
    header.setValue(0, c, *value);
    // The row is remembered before the refresh, which may drop the current cell, and is selected
    // again afterwards.
    const int row = currentRow();
    if (core_.documentDiscountChanged(value->toDouble(), this)) {
        model_->refresh();
        moveTo(row);
        CalcTotal();
    }
}

void TFormXS_QDYH::CalcTotal()
{
    const sales::ManagerSignOff::Totals t = core_.totals();
    const struct {
        const char* field;
        // The quantity total is added up from SL but stands under XS, the quantity column this
        // grid shows.
        double sum;
        int decimals;
    } footers[] = {{"XS", t.SL, dm_.Settings.QtyDecimals}, {"JE", t.JE, 2}, {"SE", t.SE, 2}, {"HJ", t.HJ, 2}};
    for (const auto& f : footers) {
        const int g = DBGridEh1->columnOf(QString::fromLatin1(f.field));
        if (g >= 0)
            DBGridEh1->columns()[g].footer = FormatFloatText(12, f.decimals, false, f.sum);
    }
    DBGridEh1->refreshFooter();
}

void TFormXS_QDYH::btSignClick()
{
    // Takes over a cell still open in its editor; otherwise the last price typed before F1 would
    // be missing from what is saved.
    DBGridEh1->commitEdit();
    // Without the signature dialog nobody can sign: said so, not refused in silence.
    if (!WindowRegistry::Require(QStringLiteral("TFormSign"), QStringLiteral("密码签字"), this))
        return;
    if (ShowSignDialog(signerCode_, signerName_, dept_, QStringLiteral("负责人"), this))
        return;
    const QString refusal = core_.signerRefusal(signerCode_);
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    const sales::ManagerSignOff::Result r = core_.signOff(signerName_);
    if (r.stateChanged) {
        // The header is passed on as a map with upper-case field names, taken from the values
        // loaded here.
        QVariantMap header;
        for (int c = 0; c < core_.header().columns().size(); ++c)
            header.insert(core_.header().columns()[c].name.toUpper(), core_.header().value(0, c));
        // Approved meanwhile names the state; deleted meanwhile names the loss.
        if (!BillStateChanged(dm_, this, header, QStringLiteral("XSD")))
            MsgBoxWithReason(this, QStringLiteral("保存失败！"), QStringLiteral("单据已被其他用户修改或删除。"),
                             QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    if (!r.saved) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), r.reason, QStringLiteral("提示："), mb::IconWarning);
        return;
    }
    // The window closes with acceptance after a successful save alone. After a refusal or a
    // failure it stays open with the edits still in the row sets, so signing can be tried again.
    accept();
}

void TFormXS_QDYH::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}
