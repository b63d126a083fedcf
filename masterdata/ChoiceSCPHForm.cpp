/*
 * Shows the batches of a drug in a read-only grid coloured by expiry and copies the chosen row
 * into the result fields. One constructor loads its own rows from the given codes, the other works
 * on a row set lent by the caller; from build() on, both are reached through rows_. The button, a
 * double click and the keys all end in Choose(), which closes the dialog only when BatchRefusal
 * has no objection and the row carries a batch number.
 */
#include "ChoiceSCPHForm.h"
#include "CodeTableForm.h"

#include "MedicinePicking.h"

#include "session/DMForm.h"
#include "docs/DocumentHelpers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace masterdata;

namespace {

// The rows and the legend both take their colours from here, so they cannot drift apart. None
// yields an invalid colour, which BatchModel reads as "leave the text as it is".
QColor warningColour(ExpiryWarning w)
{
    switch (w) {
    case ExpiryWarning::Expired: return Qt::red;
    case ExpiryWarning::Days60: return QColor(0, 255, 0);
    case ExpiryWarning::Days90: return QColor(0, 128, 0);
    case ExpiryWarning::Days180: return Qt::blue;
    case ExpiryWarning::None: break;
    }
    return {};
}

// Adds the expiry colour to the plain row model and makes it read-only. It keeps a reference to
// the rows, so they must outlive the model.
class BatchModel : public RowSetModel {
public:
    BatchModel(RowSet& rows, QDate docDate, QObject* parent) : RowSetModel(rows, parent), batches_(rows), date_(docDate) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Expiry is judged against the document's date, not today's. Without a warning the request
        // falls through to the base model.
        if (role == Qt::ForegroundRole && index.isValid())
            if (const QColor c = warningColour(BatchWarning(batches_, index.row(), date_)); c.isValid())
                return c;
        return RowSetModel::data(index, role);
    }
    // The editable flag is masked out whatever the row set allows, so a lent row set cannot be
    // changed from this grid.
    Qt::ItemFlags flags(const QModelIndex& index) const override { return RowSetModel::flags(index) & ~Qt::ItemIsEditable; }

private:
    const RowSet& batches_;
    QDate date_;
};

QString text(const QVariant& v, bool date)
{
    if (v.isNull())
        return {};
    // A date and time becomes its date alone, 2025-03-01 08:30 giving "2025-03-01". A value that
    // is no valid date is returned as plain text.
    if (date && v.toDateTime().isValid())
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

}  // namespace

// Members are initialised in the order of their declaration, so own_ has to be declared before
// rows_, which takes its pointer.
TFormChoiceSCPH::TFormChoiceSCPH(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& warehouseCode,
                                 const QString& drugCode, const QString& docKind, const QDateTime& docDate,
                                 bool showQuantity)
    : QDialog(owner), dm_(dm), own_(std::make_unique<RowSet>(dm.MainConnection)), rows_(own_.get()), drug_(drugCode),
      docKind_(docKind), docDate_(docDate.date())
{
    // The rows must be open before build(), which looks up their columns.
    OpenBatches(*rows_, deptCode, warehouseCode, drugCode);
    build(showQuantity);
}

// The caller keeps ownership of batches and must keep it alive while the dialog exists. drug_
// stays empty here, so Choose() takes the drug from the row. The wanted row is set after build(),
// which itself goes to row 0.
TFormChoiceSCPH::TFormChoiceSCPH(QWidget* owner, TFormDM& dm, RowSet& batches, int row, const QString& docKind,
                                 const QDateTime& docDate, bool showQuantity)
    : QDialog(owner), dm_(dm), rows_(&batches), docKind_(docKind), docDate_(docDate.date())
{
    build(showQuantity);
    setCurrentRow(row);
}

void TFormChoiceSCPH::build(bool showQuantity)
{
    setObjectName(QStringLiteral("FormChoiceSCPH"));
    setWindowTitle(QStringLiteral("<<生产批号>>选择"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setModel(new BatchModel(*rows_, docDate_, this));
    static const QList<QPair<QString, QString>> shown{{"CKMC", QStringLiteral("仓库")},     {"RKPH", QStringLiteral("入库批号")},
                                                      {"SCPH", QStringLiteral("生产批号")}, {"SCRQ", QStringLiteral("生产日期")},
                                                      {"YXQZ", QStringLiteral("有效期至")}, {"KYSL", QStringLiteral("数量")}};
    masterdata::ShowGridColumns(*DBGridEh1, shown, true);
    // The column is only hidden; Choose() still reads KYSL from the rows.
    if (const int quantity = DBGridEh1->columnOf(QStringLiteral("KYSL")); quantity >= 0 && !showQuantity)
        DBGridEh1->columns()[quantity].visible = false;
    for (const char* date : {"SCRQ", "YXQZ"})
        if (const int i = rows_->columnIndex(QLatin1String(date)); i >= 0) {
            // Works on a copy of the column's present display settings, so only the format changes
            // and the others are kept.
            RowSet::Column::Display d = rows_->columns()[i].display;
            d.format = QStringLiteral("yyyy/MM/dd");
            rows_->SetDisplay(i, d);
        }
    SetFieldDisplayFormats(dm_.MainConnection, *DBGridEh1);
    DBGridEh1->applyColumns();
    if (showQuantity)
        SetupGridFooter(*DBGridEh1, QStringLiteral("CKMC"), QStringLiteral("KYSL"));
    // The listed order, whatever order the rows hold their columns in; the sums move along.
    int place = 0;
    // place advances only for a column that is found: if RKPH were absent, SCPH would move to
    // position 1 and no gap would arise. moveSection expects visual positions, hence the
    // conversion from the logical index.
    for (const auto& s : shown)
        if (const int logical = DBGridEh1->columnOf(s.first); logical >= 0) {
            QHeaderView* header = DBGridEh1->view()->horizontalHeader();
            header->moveSection(header->visualIndex(logical), place);
            ++place;
        }

    auto* legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("近效期警示色："), this));
    for (const auto& [w, label] : {std::pair{ExpiryWarning::Days60, "< 60天"}, std::pair{ExpiryWarning::Days90, "< 90天"},
                                   std::pair{ExpiryWarning::Days180, "< 180天"}}) {
        auto* swatch = new QLabel(this);
        swatch->setFixedSize(16, 16);
        swatch->setStyleSheet(QStringLiteral("background:%1").arg(warningColour(w).name()));
        legend->addWidget(swatch);
        legend->addWidget(new QLabel(QString::fromUtf8(label), this));
    }
    legend->addStretch();
    auto* choose = new QPushButton(QStringLiteral("选中(&O)"), this);
    // Enter is handled by keyPressEvent and eventFilter, so the button must not take it as the
    // dialog's default.
    choose->setAutoDefault(false);
    legend->addWidget(choose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(legend);
    connect(choose, &QPushButton::clicked, this, &TFormChoiceSCPH::Choose);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &TFormChoiceSCPH::Choose);
    // The grid's view receives keys before the dialog does, so they are caught there by the
    // filter.
    DBGridEh1->view()->installEventFilter(this);
    setCurrentRow(0);
}

// Falls back to row 0 when the view has no current index, so the button works without a click in
// the grid. -1 means that there are no rows.
int TFormChoiceSCPH::currentRow() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 ? row : (rows_->count() > 0 ? 0 : -1);
}

void TFormChoiceSCPH::setCurrentRow(int row)
{
    // Must come before the clamp, whose upper bound would be -1 with no rows. With 5 rows, 12
    // becomes 4 and -3 becomes 0.
    if (rows_->count() == 0)
        return;
    const int column = std::max(0, DBGridEh1->columnOf(QStringLiteral("SCPH")));
    DBGridEh1->view()->setCurrentIndex(DBGridEh1->model()->index(std::clamp(row, 0, rows_->count() - 1), column));
}

void TFormChoiceSCPH::Choose()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const RowSet& r = *rows_;
    // A refusal is shown and the dialog stays open with its result fields untouched, so the user
    // can take another batch.
    const QString refusal = BatchRefusal(r, row, docKind_, docDate_);
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, QStringLiteral("提示："), mb::Ok | mb::IconWarning);
        return;
    }
    auto value = [&](const char* column, bool date = false) { return text(r.value(row, QLatin1String(column)), date); };
    SCPH = value("SCPH");
    RKPH = value("RKPH");
    SCRQ = value("SCRQ", true);
    YXQZ = value("YXQZ", true);
    CKBM = value("CKBM");
    CKMC = value("CKMC");
    HWBH = value("HWBH");
    DWBM = value("DWBM");
    DWMC = value("DWMC");
    KYSL = r.value(row, QStringLiteral("KYSL")).toDouble();
    CBJJ = r.value(row, QStringLiteral("CBJJ")).toDouble();
    // A row with neither batch number is not accepted. The fields above have been overwritten by
    // then, so callers should read them only after the dialog was accepted.
    if (SCPH.isEmpty() && RKPH.isEmpty())
        return;
    // A null CBJJ reads as 0 and takes this path too. With ALLOW_FKC on, the drug's JJ is used
    // instead, looked up by the code given to the constructor or else by the row's YPBM.
    if (dm_.Settings.ALLOW_FKC && CBJJ == 0) {
        const QString drug = drug_.isEmpty() ? value("YPBM") : drug_;
        CBJJ = GetDrugFieldValue(dm_, QStringLiteral("JJ"), drug);
    }
    accept();
}

// Serves key presses that reach the dialog itself, such as those the button ignores; the grid's
// own go through eventFilter. Both must list the same keys.
void TFormChoiceSCPH::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Choose();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormChoiceSCPH::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Plus || key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose();
            // Consumed even when Choose() kept the dialog open, so the view does not act on the
            // same key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
