/*
 * Collects the trace codes of one document line. TraceCodeEntry holds the rules: it picks or draws
 * the line's UID, narrows the shared row set to that UID, and checks each code before adding it.
 * TTraceCodeWindow shows those rows and passes scans, deletions and closing on to it, and
 * TFormInputJGBM1 adds pasted batches for incoming lines. Results reach the line in close(), which
 * also lifts the filter, so the row set shows other lines' codes again only after that.
 */
#include "InputJGBM1Form.h"

#include "CodeTableForm.h"

#include "session/DMForm.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace masterdata {

namespace {

const QString kHint = QStringLiteral("提示：");
const QString kUid = QStringLiteral("UID");
const QString kCode = QStringLiteral("CODE");
// JG_JGDTB.CODE's width: a longer code could never be saved.
constexpr int kMaxLength = 100;

// Dates lose their time of day, so date fields are held as plain "yyyy-MM-dd" text. A missing key
// gives an empty string.
QString text(const QVariantMap& m, const char* key)
{
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

}  // namespace

// Wraps the service call so that a standard exception becomes false, on which scan keeps the batch
// and dates the line already has.
TraceBatchLookup PlatformBatchLookup()
{
    return [](const QString& code, QString& batch, QString& made, QString& expires) {
        try {
            return GetTraceBatchInfo(nullptr, code, batch, made, expires);
        } catch (const std::exception&) {
            // No answer (time-out, refused, a server error): entry goes on without it.
            return false;
        }
    };
}

QString TraceCountText(int n) { return QStringLiteral("    共") + QString::number(n) + QStringLiteral("记录"); }

TraceCodeEntry::TraceCodeEntry(const TFormDM& dm, Direction direction, const QString& kind, const QVariantMap& header,
                               QVariantMap& line, RowSet& codes, const QStringList& usedUids, std::function<QTime()> clock)
    : dm_(dm), direction_(direction), kind_(kind), line_(line), codes_(codes)
{
    id_ = text(header, "ID");
    // Outgoing "DCD" documents take the department from DCBMBM, all other combinations from BMBM.
    dept_ = direction == Direction::Out && kind == QLatin1String("DCD") ? text(header, "DCBMBM") : text(header, "BMBM");
    const QVariant sh = header.value(QStringLiteral("SH"));
    // The flag may arrive as a boolean or as the text "T". Anything else, a missing value
    // included, counts as not approved.
    approved_ = sh.typeId() == QMetaType::Bool ? sh.toBool() : sh.toString() == QLatin1String("T");
    scph_ = text(line, "SCPH");
    scrq_ = text(line, "SCRQ");
    yxqz_ = text(line, "YXQZ");
    uid_ = text(line, "UID");
    // A line with a UID keeps it and so finds its earlier codes again. An approved document gets
    // none drawn, because nothing can be added to it.
    if (uid_.isEmpty() && !approved_) {
        QStringList used = usedUids;
        // This has to run before the filter below is set, which would hide the UIDs of other
        // lines.
        for (int r = 0; r < codes.count(); ++r)
            used << codes.value(r, kUid).toString();
        QTime at = clock ? clock() : QTime::currentTime();
        const auto draw = [&] {
            // An outgoing UID is the bare time: 09:05:07.120 gives "090507120", and if that is
            // taken the next try gives "090507121".
            return direction == Direction::In ? TraceLineUID(line.value(QStringLiteral("NB")).toInt(), at)
                                              : at.toString(QStringLiteral("hhmmsszzz"));
        };
        uid_ = draw();
        // Time-only UIDs repeat across days: one another line carries is drawn again.
        while (used.contains(uid_)) {
            at = at.addMSecs(1);
            uid_ = draw();
        }
    }
    if (direction == Direction::In) {
        rkph_ = text(line, "RKPH");
        // With the automatic setting on, an incoming line without a receipt batch uses its UID as
        // one.
        if (rkph_.isEmpty() && dm.Settings.RKPH_Auto)
            rkph_ = uid_;
    }
    // The filter captures its own copy, so it does not depend on uid_, which close() may clear.
    const QString uid = uid_;
    codes_.SetFilter([uid](const RowSet& r, int row) { return r.value(row, kUid).toString() == uid; }, false);
}

// Once closed the filter is gone and the row set's count would include other lines, so zero is
// reported instead.
int TraceCodeEntry::count() const { return closed_ ? 0 : codes_.count(); }

// Returns the refusal to show, or an empty string when the code was taken. On an approved document
// it does nothing and returns empty as well.
QString TraceCodeEntry::scan(const QString& code, const TraceBatchLookup& lookup)
{
    if (approved_)
        return {};
    if (code.size() < kMinLength)
        return QStringLiteral("追溯码必须大于或等于20位，请重输！");
    if (code.size() > kMaxLength)
        return QStringLiteral("追溯码不能超过%1位，请重输！").arg(kMaxLength);
    QString batch = scph_, made = scrq_, expires = yxqz_;
    if (direction_ == Direction::In && lookup && lookup(code, batch, made, expires)) {
        // The first batch known fixes the line: with scph_ empty an answer of "B1" is adopted,
        // after which "B1" passes and "B2" is refused. Returning here leaves the entry unchanged.
        if (!scph_.isEmpty() && batch != scph_)
            return QStringLiteral("该追溯码的[生产批号]与前面已输入追溯码的[生产批号]不同！");
    } else {
        // A lookup that failed may already have written some of its outputs, so all three go back
        // to the line's own values.
        batch = scph_;
        made = scrq_;
        expires = yxqz_;
    }
    // addCode copies scph_ into the new row, so the looked-up values have to be in place before
    // the call and are put back if the code is refused.
    const QString saved[3] = {scph_, scrq_, yxqz_};
    scph_ = batch;
    scrq_ = made;
    yxqz_ = expires;
    const QString refusal = addCode(code);
    if (!refusal.isEmpty()) {
        scph_ = saved[0];
        scrq_ = saved[1];
        yxqz_ = saved[2];
    }
    return refusal;
}

// Shared by scanning and pasting. The length limit is tested again because pasted lines do not
// pass through scan.
QString TraceCodeEntry::addCode(const QString& code)
{
    if (approved_ || code.isEmpty())
        return {};
    if (code.size() > kMaxLength)
        return QStringLiteral("追溯码不能超过%1位，请重输！").arg(kMaxLength);
    // The rows are filtered to this UID, so an incoming code is compared with the codes of its own
    // line.
    if (direction_ == Direction::In)
        for (int r = 0; r < codes_.count(); ++r)
            if (codes_.value(r, kCode).toString() == code)
                return QStringLiteral("追溯码[") + code + QStringLiteral("]已存在，请重输！");
    // The row takes the window's UID, receipt batch and production batch.
    QVariantMap values = line_;
    values.insert(kUid, uid_);
    values.insert(QStringLiteral("RKPH"), rkph_);
    values.insert(QStringLiteral("SCPH"), scph_);
    const int row = AddTraceCodeRow(dm_, values, codes_, kind_, id_, dept_, code,
                                    direction_ == Direction::In ? QStringLiteral("1") : QStringLiteral("2"));
    // An outgoing row carries a null receipt batch. The test on row keeps setValue away from an
    // index that does not exist.
    if (row >= 0 && direction_ == Direction::Out)
        codes_.setValue(row, QStringLiteral("RKPH"), QVariant());
    return {};
}

// Adds one code per line, skipping blank ones; trimming also removes a carriage return. It stops
// at the first refusal: codes before that line stay added, and memo keeps its whole text. No
// lookup takes place, so the rows get the batch the entry holds at that moment.
QString TraceCodeEntry::importLines(QString& memo)
{
    for (const QString& raw : memo.split(u'\n')) {
        const QString code = raw.trimmed();
        if (code.isEmpty())
            continue;
        const QString refusal = addCode(code);
        if (!refusal.isEmpty())
            return refusal;
    }
    memo.clear();
    return {};
}

void TraceCodeEntry::removeAt(int row)
{
    // The range test turns a call without a current row, which arrives as -1, into nothing.
    if (!approved_ && row >= 0 && row < codes_.count())
        codes_.Remove(row);
}

void TraceCodeEntry::removeAll()
{
    if (approved_)
        return;
    // Removal runs backwards so the remaining indexes stay valid, and the filter limits it to this
    // line's codes.
    for (int r = codes_.count() - 1; r >= 0; --r)
        codes_.Remove(r);
    // uid_ itself is kept, so codes scanned afterwards still match the filter, and close() writes
    // it back if there are some.
    line_.insert(kUid, QString());
}

// Reached from done() and again from the window's destructor; closed_ makes the second call
// harmless, and the destructor covers a window that never went through done().
void TraceCodeEntry::close()
{
    if (closed_)
        return;
    // Counted before the filter is lifted, otherwise the codes of other lines would be included.
    const int n = codes_.count();
    // A line left without codes gives up its UID.
    if (n == 0)
        uid_.clear();
    codes_.ClearFilter();
    closed_ = true;
    if (approved_)
        return;
    line_.insert(kUid, uid_);
    if (direction_ == Direction::In)
        line_.insert(QStringLiteral("RKPH"), rkph_);
    if (n == 0)
        return;
    // The number of codes becomes the line's quantity, in XS for incoming "XTD" and outgoing
    // "XSD", otherwise in SL. Twelve codes on an incoming "XTD" line set XS to 12 and leave SL
    // alone; with no codes neither is touched.
    const bool byPieces = direction_ == Direction::In ? kind_ == QLatin1String("XTD") : kind_ == QLatin1String("XSD");
    line_.insert(byPieces ? QStringLiteral("XS") : QStringLiteral("SL"), n);
    // Only incoming lines learn batch and dates from the codes; an outgoing line keeps those it
    // came with.
    if (direction_ == Direction::In) {
        line_.insert(QStringLiteral("SCPH"), scph_);
        line_.insert(QStringLiteral("SCRQ"), scrq_);
        line_.insert(QStringLiteral("YXQZ"), yxqz_);
    }
}

}  // namespace masterdata

using masterdata::TraceCodeEntry;

namespace {

// Strips the editable flag, so codes enter or leave the list through TraceCodeEntry and its
// checks, not by typing in the grid.
class CodesModel : public RowSetModel {
public:
    using RowSetModel::RowSetModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override { return RowSetModel::flags(index) & ~Qt::ItemIsEditable; }
};

}  // namespace

TTraceCodeWindow::TTraceCodeWindow(QWidget* owner, TFormDM& dm, TraceCodeEntry::Direction direction, const QString& kind,
                                   const QVariantMap& header, QVariantMap& line, RowSet& codes, const QStringList& usedUids)
    : QDialog(owner), entry_(dm, direction, kind, header, line, codes, usedUids)
{
    setWindowTitle(entry_.viewing() ? QStringLiteral("[追溯码]阅览窗口") : QStringLiteral("[追溯码]输入窗口"));
    DBGridEh1 = new DataGrid(this);
    // entry_ was built in the initialiser list and has already set the filter, so the model starts
    // with this line's codes alone.
    model_ = new CodesModel(codes, this);
    DBGridEh1->setModel(model_);
    masterdata::ShowGridColumns(
        *DBGridEh1, {{"CODE", QStringLiteral("追溯码")}, {"SJ", QStringLiteral("扫描时间")}, {"CZY", QStringLiteral("操作员")}}, true);
    DBGridEh1->applyColumns();
    lbCount = new QLabel(this);
    lbCount->setObjectName(QStringLiteral("lbCount"));

    Panel_Right = new QWidget(this);
    Panel_Right->setObjectName(QStringLiteral("Panel_Right"));
    auto* panel = new QVBoxLayout(Panel_Right);
    panel->addWidget(new QLabel(QStringLiteral("扫描输入(F1)"), Panel_Right));
    Edit_DrugCode = new QLineEdit(Panel_Right);
    Edit_DrugCode->setObjectName(QStringLiteral("Edit_DrugCode"));
    panel->addWidget(Edit_DrugCode);

    const struct {
        QPushButton** button;
        const char* name;
        const char* text;
        const char* hint;
    } nav[] = {{&nvFirst, "nvFirst", "|<", "首行"},
               {&nvPrior, "nvPrior", "<", "上行"},
               {&nvNext, "nvNext", ">", "下行"},
               {&nvLast, "nvLast", ">|", "尾行"},
               {&nvDelete, "nvDelete", "删除", "删除"}};
    for (const auto& n : nav) {
        *n.button = new QPushButton(QString::fromUtf8(n.text), this);
        (*n.button)->setObjectName(QString::fromLatin1(n.name));
        (*n.button)->setToolTip(QString::fromUtf8(n.hint));
    }
    btDeleteAll = new QPushButton(QStringLiteral("全部删除(&D)"), this);
    btOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    auto* top = new QHBoxLayout;
    // Enter ends an entry in Edit_DrugCode, and an auto-default button would be clicked by it.
    for (auto* b : {nvFirst, nvPrior, nvNext, nvLast, nvDelete, btDeleteAll, btOK}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    top->addStretch();
    auto* body = new QHBoxLayout;
    auto* list = new QVBoxLayout;
    list->addWidget(DBGridEh1, 1);
    list->addWidget(lbCount);
    body->addLayout(list, 1);
    body->addWidget(Panel_Right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    connect(Edit_DrugCode, &QLineEdit::returnPressed, this, &TTraceCodeWindow::ScanEntered);
    connect(nvFirst, &QPushButton::clicked, this, [this] { MoveTo(0); });
    connect(nvPrior, &QPushButton::clicked, this, [this] { MoveTo(currentRow() - 1); });
    connect(nvNext, &QPushButton::clicked, this, [this] { MoveTo(currentRow() + 1); });
    connect(nvLast, &QPushButton::clicked, this, [this] { MoveTo(model_->rowCount() - 1); });
    connect(nvDelete, &QPushButton::clicked, this, &TTraceCodeWindow::DeleteCurrent);
    connect(btDeleteAll, &QPushButton::clicked, this, &TTraceCodeWindow::btDeleteAllClick);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    // Viewing leaves just the list, the count and btOK.
    if (entry_.viewing()) {
        Panel_Right->hide();
        for (auto* b : {nvFirst, nvPrior, nvNext, nvLast, nvDelete, btDeleteAll})
            b->hide();
    }
    showCount();
}

TTraceCodeWindow::~TTraceCodeWindow() { entry_.close(); }

void TTraceCodeWindow::showCount()
{
    // The entry changes the row set directly, so the model is refreshed before the count is shown.
    model_->refresh();
    lbCount->setText(masterdata::TraceCountText(entry_.count()));
}

int TTraceCodeWindow::currentRow() const { return DBGridEh1->view()->currentIndex().row(); }

void TTraceCodeWindow::ScanEntered()
{
    const QString code = Edit_DrugCode->text().trimmed();
    if (code.isEmpty()) {
        focusNextChild();
        return;
    }
    const QString refusal = entry_.scan(code, lookup());
    // A refused code stays in the box, where it can be corrected; the box is cleared only after
    // success.
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    Edit_DrugCode->clear();
    showCount();
}

// Out-of-range targets are clamped: with 5 rows, 5 becomes 4 and -1 becomes 0. Stepping forward
// without a current row gives -1 + 1 = 0, the first row. The current column is kept, or CODE is
// chosen when there is none.
void TTraceCodeWindow::MoveTo(int row)
{
    const int n = model_->rowCount();
    if (n == 0)
        return;
    const int current = DBGridEh1->view()->currentIndex().column();
    const int column = current >= 0 ? current : std::max(0, model_->rowSet().columnIndex(QStringLiteral("CODE")));
    DBGridEh1->view()->setCurrentIndex(model_->index(std::clamp(row, 0, n - 1), column));
}

void TTraceCodeWindow::DeleteCurrent()
{
    entry_.removeAt(currentRow());
    showCount();
}

void TTraceCodeWindow::btDeleteAllClick()
{
    entry_.removeAll();
    showCount();
}

void TTraceCodeWindow::done(int result)
{
    // Runs for every result, so leaving with Esc writes the line just as btOK does, and before the
    // base class ends the dialog, so the line is ready when the caller goes on.
    entry_.close();
    model_->refresh();
    QDialog::done(result);
}

void TTraceCodeWindow::keyPressEvent(QKeyEvent* event)
{
    // While viewing, the input panel is hidden, so F1 has nothing to focus.
    if (event->key() == Qt::Key_F1 && !entry_.viewing()) {
        Edit_DrugCode->setFocus();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !Edit_DrugCode->hasFocus()) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

TFormInputJGBM1::TFormInputJGBM1(QWidget* owner, TFormDM& dm, const QVariantMap& header, QVariantMap& line, RowSet& codes,
                                 const QString& kind, const QString& business, const QStringList& usedUids)
    : TTraceCodeWindow(owner, dm, TraceCodeEntry::Direction::In, kind, header, line, codes, usedUids),
      Business(business),
      batchLookup(masterdata::PlatformBatchLookup())
{
    setObjectName(QStringLiteral("FormInputJGBM1"));
    // The cast relies on the base constructor having given Panel_Right a QVBoxLayout.
    auto* panel = static_cast<QVBoxLayout*>(Panel_Right->layout());
    panel->addWidget(new QLabel(QStringLiteral("批量输入(F2) "), Panel_Right));
    Memo_Code = new QPlainTextEdit(Panel_Right);
    Memo_Code->setObjectName(QStringLiteral("Memo_Code"));
    Memo_Code->setPlaceholderText(QStringLiteral("[Ctrl+Enter换行]"));
    panel->addWidget(Memo_Code, 1);
    BitBtn1 = new QPushButton(QStringLiteral("<<  导入(&I)"), Panel_Right);
    BitBtn1->setAutoDefault(false);
    panel->addWidget(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormInputJGBM1::BitBtn1Click);
}

void TFormInputJGBM1::BitBtn1Click()
{
    QString memo = Memo_Code->toPlainText();
    const QString refusal = entry_.importLines(memo);
    // Comes before the refusal box because codes ahead of the refused line have already been
    // added.
    showCount();
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    // After a full import memo is empty, so this clears the box; a refusal returns earlier and
    // leaves the pasted text standing.
    Memo_Code->setPlainText(memo);
}

void TFormInputJGBM1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 && !entry_.viewing()) {
        Memo_Code->setFocus();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Memo_Code->hasFocus())
        return;  // the memo takes its own lines
    TTraceCodeWindow::keyPressEvent(event);
}
