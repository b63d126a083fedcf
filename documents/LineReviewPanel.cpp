/*
 * Lays out the controls for judging one goods line and keeps them in step with the form's current
 * line. Data comes in through refresh, which the grid's and the model's signals call, and goes out
 * through the three handlers, which write straight into the document's lines and then tell the
 * form with lineUpdated or linesReset. The panel holds no verdicts of its own, and each handler
 * checks editable() before writing.
 */
#include "LineReviewPanel.h"

#include "GoodsDocumentForm.h"

#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Trimming lets a padded value such as "合格 " match its box entry in findText and compare equal in
// verdictChosen.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kPassed = QStringLiteral("合格");

}  // namespace

LineReviewPanel::LineReviewPanel(TGoodsDocumentForm& form, LineReviewColumns columns)
    : QWidget(&form), form_(form), columns_(std::move(columns))
{
    setObjectName(QStringLiteral("Panel_FH"));
    auto* rows = new QFormLayout(this);
    rows->addRow(new QLabel(columns_.heading, this));
    const auto verdict = [this, rows](const QString& name, const QString& label, const QString& column) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->addItems({kPassed, QStringLiteral("不合格")});
        box->setCurrentIndex(-1);
        rows->addRow(label, box);
        // activated fires on a user's pick and not on setCurrentIndex, so refresh can fill the
        // boxes without writing back to the lines. The box and column are captured by value
        // because the slot outlives this lambda's call.
        connect(box, &QComboBox::activated, this, [this, box, column] { verdictChosen(box, column); });
        return box;
    };
    DBComboBox_BZQK = verdict(QStringLiteral("DBComboBox_BZQK"), QStringLiteral("包装情况："), QStringLiteral("BZQK"));
    DBComboBox_ZLZK = verdict(QStringLiteral("DBComboBox_ZLZK"), QStringLiteral("质量状况："), QStringLiteral("ZLZK"));
    conclusionBox = verdict(QStringLiteral("DBComboBox_") + columns_.conclusion, columns_.conclusionLabel, columns_.conclusion);
    signerBox = new QLineEdit(this);
    signerBox->setObjectName(QStringLiteral("DBEdit_") + columns_.signer);
    signerBox->setReadOnly(true);
    rows->addRow(columns_.signerLabel, signerBox);
    btSign = new QPushButton(QStringLiteral("签字"), this);
    btSign->setObjectName(QStringLiteral("btSign"));
    btAllPassed = new QPushButton(QStringLiteral("全部合格"), this);
    btAllPassed->setObjectName(QStringLiteral("btAllPassed"));
    rows->addRow(btSign);
    rows->addRow(btAllPassed);
    connect(btSign, &QPushButton::clicked, this, [this] { btSignClick(); });
    connect(btAllPassed, &QPushButton::clicked, this, [this] { btAllPassedClick(); });
    // Showing the panel does not by itself call refresh, so the boxes stay blank until a signal or
    // the form does.
    hide();

    // At the right of the lines.
    DataGrid* grid = form_.grid_;
    if (auto* column = qobject_cast<QBoxLayout*>(form_.layout())) {
        // The position is read before the grid is taken out, so the new row lands in the same slot
        // among the same neighbours.
        const int at = column->indexOf(grid);
        if (at >= 0) {
            column->removeWidget(grid);
            auto* beside = new QHBoxLayout;
            beside->addWidget(grid, 1);
            beside->addWidget(this);
            column->insertLayout(at, beside, 1);
        }
    }
    // setModel on a view replaces its selection model, so the grid must have its model before this
    // panel is made, and keep it.
    connect(grid->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { refresh(); });
    connect(form_.model_, &QAbstractItemModel::modelReset, this, [this] { refresh(); });
    connect(form_.model_, &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
}

bool LineReviewPanel::editable() const
{
    const GoodsDocument& doc = *form_.doc_;
    return doc.isOpen() && !doc.approved();
}

void LineReviewPanel::refresh()
{
    // Hidden outside the review window: nothing to show.
    if (isHidden())
        return;
    const int row = form_.currentLine();
    const RowSet& lines = form_.doc_->lines();
    const bool on = form_.doc_->isOpen() && row >= 0 && row < lines.count();
    const auto show = [&](QComboBox* box, const QString& column) {
        // A value other than the two verdicts gives -1 from findText, which leaves the box blank.
        box->setCurrentIndex(on ? box->findText(text(lines.value(row, column))) : -1);
    };
    show(DBComboBox_BZQK, QStringLiteral("BZQK"));
    show(DBComboBox_ZLZK, QStringLiteral("ZLZK"));
    show(conclusionBox, columns_.conclusion);
    signerBox->setText(on ? text(lines.value(row, columns_.signer)) : QString());
    for (QWidget* w : {static_cast<QWidget*>(DBComboBox_BZQK), static_cast<QWidget*>(DBComboBox_ZLZK),
                       static_cast<QWidget*>(conclusionBox), static_cast<QWidget*>(btSign),
                       static_cast<QWidget*>(btAllPassed)})
        w->setEnabled(editable());
}

void LineReviewPanel::verdictChosen(QComboBox* box, const QString& column)
{
    const int row = form_.currentLine();
    RowSet& lines = form_.doc_->lines();
    if (!editable() || row < 0 || row >= lines.count())
        return;
    // Picking 合格 again as the conclusion of a line already 合格 writes nothing, so its earlier date
    // stays; a change to 不合格 stamps the session date at midnight.
    if (text(lines.value(row, column)) != box->currentText()) {
        lines.setValue(row, column, box->currentText());
        if (column == columns_.conclusion)
            lines.setValue(row, columns_.date, QDateTime(form_.dm_.SessionDate, QTime(0, 0)));
    }
    form_.lineUpdated(row);
}

void LineReviewPanel::btSignClick()
{
    const int row = form_.currentLine();
    RowSet& lines = form_.doc_->lines();
    if (!editable() || row < 0 || row >= lines.count())
        return;
    QString code, name;
    // A result that tests true leaves the line's signer as it was; otherwise only name is stored,
    // not code. Calling an empty std::function throws, hence the test on department.
    if (ShowSignDialog(code, name, columns_.department ? columns_.department() : QString(), columns_.post, &form_))
        return;
    lines.setValue(row, columns_.signer, name);
    form_.lineUpdated(row);
}

void LineReviewPanel::btAllPassedClick()
{
    if (!editable())
        return;
    RowSet& lines = form_.doc_->lines();
    for (int r = lines.count() - 1; r >= 0; --r) {
        for (const QString& column : {QStringLiteral("BZQK"), QStringLiteral("ZLZK"), columns_.conclusion})
            lines.setValue(r, column, kPassed);
        // Unlike verdictChosen, this also dates lines that had already passed; the signer is left
        // alone.
        lines.setValue(r, columns_.date, QDateTime(form_.dm_.SessionDate, QTime(0, 0)));
    }
    form_.linesReset();
    if (lines.count() > 0)
        form_.setCurrentLine(0);
    refresh();
}
