/*
 * Lets an operator correct stock rows in a dialog and writes the corrections with their log in one
 * transaction. The free functions read the rows, keep derived values in step, build log texts and
 * save; the dialog drives them. A typed text goes from a line edit through FieldEntered into
 * rows_, RecalculateStockRow updates the dependent columns, and showRow copies the row back into
 * the fields. Edits and deletions wait in rows_ until BitBtn1Click hands them to SaveStockRows.
 * current_ names the row that fields, picker and deletion act on, and showing_ keeps a date set by
 * showRow from counting as input.
 */
#include "KC_KCTZForm.h"
#include "FormHelpers.h"

#include "StockPosting.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/HotKeys.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace inventory {

namespace {

using namespace helpers;

// The operator reads here the same formula that RecalculateStockRow computes for KYSL, so a change
// to one must be made in the other.
const QString kRule = QStringLiteral("可用数量=库存数量-预订数量-借出数量+借入数量");

// The editable number fields with their captions, and the derived one.
struct Field {
    const char* column;
    const char* label;
    // False makes the edit read-only and leaves it without an editingFinished handler.
    bool editable;
};
// The order is binding: entry i belongs to DBEdit(i+1), in the constructor and in editOf. Entry 1,
// KCSL, is therefore DBEdit2, and a new entry needs its edit at the same place in both arrays.
const Field kFields[] = {
    {"SCPH", "生产批号：", false}, {"KCSL", "库存数量：", true}, {"YDSL", "预订数量：", true},
    {"JCSL", "借出数量：", true},  {"JRSL", "借入数量：", true}, {"KYSL", "可用数量：", false},
    {"CBJJ", "成本均价：", true},  {"KCJE", "库存金额：", true}, {"HWBH", "货位编号：", true},
};

// The columns a change of which the log names, in this order.
const char* const kLogged[] = {"KCSL", "YDSL", "JCSL", "JRSL", "KYSL", "CBJJ", "KCJE", "HWBH", "YXQZ"};

// Tests null first, so that a missing number reads "-" in the log and not 0.
QString shown(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("-");
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    bool number = false;
    const double d = v.toDouble(&number);
    // The type is tested as well as the conversion: a location "007" held as text converts to a
    // number but must stay "007".
    return number && v.typeId() != QMetaType::QString ? FloatToGeneralText(d) : v.toString().trimmed();
}

// Compares in the order null, date, number, text. Null has to come first, since a null number
// could otherwise convert to 0 and pass for a stored 0.
bool differs(const QVariant& a, const QVariant& b)
{
    if (a.isNull() != b.isNull())
        return true;
    if (a.isNull())
        return false;
    // The time of day is left out: the picker stores midnight, so a stored 10:30 on the same day
    // is no change.
    if (a.typeId() == QMetaType::QDateTime || a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDateTime)
        return a.toDate() != b.toDate();
    bool na = false, nb = false;
    const double x = a.toDouble(&na), y = b.toDouble(&nb);
    if (na && nb && a.typeId() != QMetaType::QString)
        return x != y;
    // Trimmed on both sides, so a padded "A1 " equals "A1" and is not logged.
    return a.toString().trimmed() != b.toString().trimmed();
}

}  // namespace

void OpenStockRows(RowSet& rows, const StockRowKey& key)
{
    QString sql = QStringLiteral("select * from KC_KCDTB where BMBM=:bm and CKBM=:ck and YPBM=:yp");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), key.BMBM},
                                           {QStringLiteral("ck"), key.CKBM},
                                           {QStringLiteral("yp"), key.YPBM}};
    // Without a batch the condition is left out and the medicine's rows of different batches come
    // back together, which is when StockRowsMessage can have several to warn about.
    if (!key.SCPH.isEmpty()) {
        sql += QStringLiteral(" and SCPH=:ph");
        params.append({QStringLiteral("ph"), key.SCPH});
    }
    sql += QStringLiteral(" order by SCPH, RKPH");
    rows.Open(sql, params, db::Name("KC_KCDTB"));
}

// Works from the values already in the row, so the changed field must be stored before the call,
// as FieldEntered does. A null counts as 0. With KCSL 100, YDSL 20, JCSL 10 and JRSL 5, KYSL
// becomes 100-20-10+5=75; with CBJJ 2.5, KCJE becomes 250.
void RecalculateStockRow(RowSet& rows, int row, const QString& field, QWidget* owner)
{
    const auto v = [&](const char* c) { return rows.value(row, QString::fromLatin1(c)).toDouble(); };
    const QString f = field.toUpper();
    // KCSL feeds both results and so passes both tests below; the other three quantities reach
    // only the first, CBJJ only the second.
    const bool quantity = f == QLatin1String("KCSL");
    if (quantity || f == QLatin1String("YDSL") || f == QLatin1String("JCSL") || f == QLatin1String("JRSL"))
        rows.setValue(row, QStringLiteral("KYSL"), v("KCSL") - v("YDSL") - v("JCSL") + v("JRSL"));
    if (quantity || f == QLatin1String("CBJJ"))
        rows.setValue(row, QStringLiteral("KCJE"),
                      RoundAmountChecked(owner, QStringLiteral("库存金额"), v("KCSL") * v("CBJJ")));
}

// No row and one row both give the rule; the warning starts at two.
QString StockRowsMessage(int rowCount)
{
    if (rowCount > 1)
        return QStringLiteral("共") + QString::number(rowCount) +
               QStringLiteral("条记录,有异常,请点击“-”按钮删除多余记录!");
    return kRule;
}

// Compares with originalValue and not with the previous typing: a quantity taken from 10 to 15 and
// back to 10 leaves no entry. The empty result tells BitBtn1Click to write no line for the row.
QString StockRowChanges(const RowSet& rows, int row)
{
    QStringList out;
    for (const char* c : kLogged) {
        const QString column = QString::fromLatin1(c);
        const QVariant before = rows.originalValue(row, column), after = rows.value(row, column);
        if (differs(before, after))
            out << column + u' ' + shown(before) + QStringLiteral("→") + shown(after);
    }
    return out.join(QStringLiteral(", "));
}

// The row's key stands before the details, so the cut at 255 characters falls on the end of a long
// change list.
QString StockRowLogText(const RowSet& rows, int row, const QString& what)
{
    const auto t = [&](const char* c) { return text(rows.value(row, QString::fromLatin1(c))); };
    return (QStringLiteral("库存调整[") + t("BMBM") + QStringLiteral("][") + t("CKBM") + QStringLiteral("][") + t("YPBM") +
            QStringLiteral("][") + t("SCPH") + u'/' + t("RKPH") + QStringLiteral("]") + what)
        .left(255);
}

void SaveStockRows(TFormDM& dm, RowSet& rows, const StockRowKey& key, const QStringList& logLines)
{
    db::Connection& c = dm.MainConnection;
    // Begun before the locks, so that locks, log entries and row updates belong to one transaction
    // that counts only once commit() is reached.
    db::Transaction t(c);
    documents::RowLocks locks;
    // The batch is not passed on: the medicine's rows in the warehouse are held even when the
    // dialog edits a single batch.
    locks.addStockRowsOf(key.BMBM, key.CKBM, key.YPBM);
    locks.lock(c);
    // One server time serves the whole save, as the time of its log entries and as the base of
    // their ids.
    const QDateTime now = dm.GetServerNow();
    QString last;
    for (const QString& line : logLines) {
        // Entries of one save share the millisecond: each takes the next key.
        QString id = TFormDM::NewLogId(now);
        // If NewLogId gives 1000 three times, the first line keeps 1000, the second gets 1001, and
        // the third, finding 1000 <= 1001, gets 1002. The comparison is by text, which matches the
        // order of the numbers as long as the ids have the same length.
        if (!last.isEmpty() && id <= last)
            id = QString::number(last.toLongLong() + 1);
        last = id;
        db::exec(c,
                 QStringLiteral("insert into GG_LOG (ID, LOGIN_TIME, BM, MC, CONTENT, COMPUTER_NAME, COMPUTER_IP) "
                                "values (:id, :t, :bm, :mc, :content, :cn, :ip)"),
                 {{QStringLiteral("id"), id},
                  {QStringLiteral("t"), now},
                  {QStringLiteral("bm"), dm.OperatorCode},
                  {QStringLiteral("mc"), dm.OperatorName},
                  {QStringLiteral("content"), line},
                  {QStringLiteral("cn"), dm.ComputerName},
                  {QStringLiteral("ip"), dm.ComputerIP}});
    }
    // A failure here throws past commit(), so the entries inserted above do not outlive changes
    // that were not made.
    rows.ApplyUpdates();
    t.commit();
}

// The names go only into the caption; the codes and the batch form the key by which the rows are
// read. A true result of CheckOtherRight means refused. The dialog is returned without being
// shown.
TFormKC_KCTZ* TFormKC_KCTZ::CreateFor(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& deptName,
                                      const QString& warehouseCode, const QString& warehouseName, const QString& YPBM,
                                      const QString& drugName, const QString& batch)
{
    // The editor shows and writes costs: both rights are its own to check, whoever opens it.
    if (CheckOtherRight(dm, owner, QStringLiteral("KCTZ")))
        return nullptr;
    if (dm.Settings.HideCost) {
        // The result is not used: with HideCost set the dialog is refused either way.
        CheckOtherRight(dm, owner, QStringLiteral("SEE_CB"));
        return nullptr;
    }
    const QString caption = QStringLiteral("库存调整") + QStringLiteral("[部门:") + deptName + QStringLiteral("][仓库:") +
                            warehouseName + QStringLiteral("][品名:") + drugName + QStringLiteral("]");
    return new TFormKC_KCTZ(owner, dm, StockRowKey{deptCode, warehouseCode, YPBM, batch}, caption);
}

// Builds the widgets first and reads the rows last, because rowCheck fills fields, message and
// picker that must exist by then.
TFormKC_KCTZ::TFormKC_KCTZ(QWidget* owner, TFormDM& dm, const StockRowKey& key, const QString& caption)
    : QDialog(owner), dm_(dm), key_(key), rows_(std::make_unique<RowSet>(dm.MainConnection))
{
    setObjectName(QStringLiteral("FormKC_KCTZ"));
    setWindowTitle(caption);
    auto* grid = new QGridLayout;
    QLineEdit** edits[] = {&DBEdit1, &DBEdit2, &DBEdit3, &DBEdit4, &DBEdit5, &DBEdit6, &DBEdit7, &DBEdit8, &DBEdit9};
    for (int i = 0; i < int(std::size(kFields)); ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(i + 1));
        e->setReadOnly(!kFields[i].editable);
        *edits[i] = e;
        grid->addWidget(new QLabel(QString::fromUtf8(kFields[i].label), this), i, 0);
        grid->addWidget(e, i, 1);
        if (kFields[i].editable) {
            const QString column = QString::fromLatin1(kFields[i].column);
            connect(e, &QLineEdit::editingFinished, this, [this, e, column] {
                // isModified() is true after typing but not after setText, so leaving an untouched
                // field writes nothing. The flag is cleared before the text is taken, so a second
                // editingFinished for the same text, as when Return is followed by loss of focus,
                // finds nothing to do.
                if (!showing_ && e->isModified()) {
                    e->setModified(false);
                    FieldEntered(column, e->text());
                }
            });
        }
    }
    DBEdit9->setMaxLength(15);
    lbYXQZ = new QLabel(QStringLiteral("有效期至："), this);
    DateTimePicker_RQ = new QDateEdit(this);
    DateTimePicker_RQ->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    DateTimePicker_RQ->setCalendarPopup(true);
    DateTimePicker_RQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    grid->addWidget(lbYXQZ, int(std::size(kFields)), 0);
    grid->addWidget(DateTimePicker_RQ, int(std::size(kFields)), 1);
    // The picker writes into the row it shows, and only while it shows one with a shelf life.
    connect(DateTimePicker_RQ, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // showRow sets the picker's date itself; without the showing_ test, merely moving to a row
        // could change its YXQZ.
        if (showing_ || current_ < 0 || current_ >= rows_->count() ||
            rows_->value(current_, QStringLiteral("YXQX")).toInt() <= 0)
            return;
        rows_->setValue(current_, QStringLiteral("YXQZ"), QDateTime(d, QTime(0, 0)));
    });
    lbMessage = new QLabel(this);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));

    navigator = new QToolBar(this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    const auto nav = [this](const char* name, const QString& caption, std::function<void()> run) {
        QAction* a = navigator->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, std::move(run));
    };
    nav("navFirst", QStringLiteral("首条"), [this] { setCurrentRow(0); });
    nav("navPrior", QStringLiteral("上一条"), [this] { setCurrentRow(std::max(0, current_ - 1)); });
    // With no rows count() - 1 is -1, which setCurrentRow ignores; on the last row the limit
    // selects the same row again.
    nav("navNext", QStringLiteral("下一条"), [this] { setCurrentRow(std::min(rows_->count() - 1, current_ + 1)); });
    nav("navLast", QStringLiteral("末条"), [this] { setCurrentRow(rows_->count() - 1); });
    nav("navDelete", QStringLiteral("-"), [this] { navDeleteClick(); });

    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Push buttons in a QDialog are auto-default; left so, Return in a field could press one
    // instead of going to the next control.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("退出(&E)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(navigator);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lbMessage);
    layout->addLayout(buttons);

    // Alt and a caption's letter act on the dialog's buttons, as in every window.
    new WindowMnemonics(this);
    OpenStockRows(*rows_, key_);
    // -1 stands for no row: showRow then empties and disables the fields, and editing and deleting
    // return early.
    current_ = rows_->count() > 0 ? 0 : -1;
    rowCheck();
}

TFormKC_KCTZ::~TFormKC_KCTZ() = default;

// Null for a column that is not in kFields. showRow uses the result untested because it passes
// names taken from kFields.
QLineEdit* TFormKC_KCTZ::editOf(const QString& field) const
{
    QLineEdit* const edits[] = {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, DBEdit9};
    for (int i = 0; i < int(std::size(kFields)); ++i)
        if (field.compare(QLatin1String(kFields[i].column), Qt::CaseInsensitive) == 0)
            return edits[i];
    return nullptr;
}

// Copies from the row to the widgets. FieldEntered also relies on it to put the stored value back
// over a refused text.
void TFormKC_KCTZ::showRow()
{
    showing_ = true;
    const bool any = current_ >= 0 && current_ < rows_->count();
    for (const Field& f : kFields) {
        QLineEdit* e = editOf(QString::fromLatin1(f.column));
        const QVariant v = any ? rows_->value(current_, QString::fromLatin1(f.column)) : QVariant();
        const QString column = QString::fromLatin1(f.column);
        if (column == QLatin1String("SCPH") || column == QLatin1String("HWBH"))
            e->setText(text(v));
        else
            e->setText(v.isNull() ? QString() : FloatToGeneralText(v.toDouble()));
        e->setModified(false);
        e->setEnabled(any);
    }
    const bool expiry = any && rows_->value(current_, QStringLiteral("YXQX")).toInt() > 0;
    lbYXQZ->setVisible(expiry);
    DateTimePicker_RQ->setVisible(expiry);
    if (expiry) {
        const QDate d = rows_->value(current_, QStringLiteral("YXQZ")).toDate();
        // The session date is only displayed here: showing_ is still set, so YXQZ stays as it was
        // until the operator changes the picker.
        DateTimePicker_RQ->setDate(d.isValid() ? d : dm_.SessionDate);
    }
    showing_ = false;
}

void TFormKC_KCTZ::rowCheck()
{
    lbMessage->setText(StockRowsMessage(rows_->count()));
    showRow();
}

void TFormKC_KCTZ::setCurrentRow(int row)
{
    if (row < 0 || row >= rows_->count())
        return;
    // What is being typed belongs to the row it was typed on.
    if (QLineEdit* e = qobject_cast<QLineEdit*>(focusWidget()); e && e->isModified())
        Q_EMIT e->editingFinished();
    // Has to follow the signal above, since FieldEntered writes into the row that current_ names.
    current_ = row;
    showRow();
}

bool TFormKC_KCTZ::FieldEntered(const QString& field, const QString& typed)
{
    if (current_ < 0 || current_ >= rows_->count())
        return false;
    const QString column = field.toUpper();
    // A text column, stored without a numeric check. An empty text clears it, unlike the number
    // fields below, which keep their value.
    if (column == QLatin1String("HWBH")) {
        rows_->setValue(current_, column, typed.trimmed());
        return true;
    }
    const int at = rows_->columnIndex(column);
    const NumericFieldInfo info{column, at >= 0 ? rows_->columns().at(at).XSW : 2};
    const std::optional<QVariant> value = SetDecimalFieldText(this, info, typed.trimmed(), QString());
    // Three outcomes: no value means the text was refused, a null value means it was empty, and
    // anything else is stored. In the first two the row keeps its number and showRow displays it
    // again.
    if (!value) {
        showRow();
        return false;
    }
    // An empty text stores nothing.
    if (!value->isNull()) {
        rows_->setValue(current_, column, *value);
        RecalculateStockRow(*rows_, current_, column, this);
    }
    showRow();
    return true;
}

void TFormKC_KCTZ::navDeleteClick()
{
    if (current_ < 0 || current_ >= rows_->count())
        return;
    // Built before Remove, while the index still points at the row. It logs the original values: a
    // row read with KCSL 10, changed to 15 and then deleted is logged with 10.
    deletedLog_ << StockRowLogText(*rows_, current_,
                                   QStringLiteral("删除：KCSL ") + shown(rows_->originalValue(current_, QStringLiteral("KCSL"))) +
                                       QStringLiteral(", KCJE ") +
                                       shown(rows_->originalValue(current_, QStringLiteral("KCJE"))));
    rows_->Remove(current_);
    // Deleting the last of three rows takes current_ from 2 to 1; deleting the only row makes it
    // -1.
    current_ = std::min(current_, rows_->count() - 1);
    rowCheck();
}

void TFormKC_KCTZ::BitBtn1Click()
{
    // A save need not take the focus from the field being typed in, so its text is fetched here;
    // otherwise it would be missing from the log and from the saved row.
    if (QLineEdit* e = qobject_cast<QLineEdit*>(focusWidget()); e && e->isModified())
        Q_EMIT e->editingFinished();
    // A copy, so that after a failed save the change lines are built afresh and a second attempt
    // does not hold them twice.
    QStringList log = deletedLog_;
    for (int r = 0; r < rows_->count(); ++r) {
        const QString changes = StockRowChanges(*rows_, r);
        if (!changes.isEmpty())
            log << StockRowLogText(*rows_, r, QStringLiteral("：") + changes);
    }
    try {
        SaveStockRows(dm_, *rows_, key_, log);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    // Cleared only once the save has succeeded; until then another attempt must log the deletions
    // again.
    deletedLog_.clear();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

// Closes without saving; changes not yet saved are held only in rows_.
void TFormKC_KCTZ::BitBtn2Click() { reject(); }

void TFormKC_KCTZ::keyPressEvent(QKeyEvent* event)
{
    // When EnterToNextControl returns false the key goes on to QDialog, as other keys do, so
    // Escape still closes the dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

}  // namespace inventory
