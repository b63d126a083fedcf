/*
 * Lets the user edit the rows that a table holds for one medicine, YPBM, in a grid set up from a
 * Layout. Typed codes and picked ones both end in enterMedicine(), which copies the medicine's
 * data into a row. Changes stay in rows_ until tbSaveClick() writes them, together with
 * saveMore(), in one transaction. The constructor builds the button row and grid; finish() must be
 * called afterwards to add the save and exit buttons and set the size.
 */
#include "MedicineDefinitionForm.h"
#include "FormHelpers.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace inventory {

using namespace helpers;

TMedicineDefinitionForm::TMedicineDefinitionForm(QWidget* owner, TFormDM& dm, const QString& YPBM, const Layout& layout)
    : QDialog(owner), dm_(dm), YPBM_(YPBM), rows_(std::make_unique<RowSet>(dm.MainConnection)),
      codeField_(QString::fromLatin1(layout.codeField)), numberField_(QString::fromLatin1(layout.numberField))
{
    setObjectName(QString::fromLatin1(layout.objectName));
    QString caption = QString::fromUtf8(layout.caption);
    {
        // The block ends the query before rows_ is opened on the same connection. If the medicine
        // is not found, the caption stays as the layout gives it.
        db::Query q(dm.MainConnection, QStringLiteral("select MC, JLDW from BM_YP where BM=:bm"));
        q.bind(QStringLiteral("bm"), YPBM).exec();
        if (q.next())
            caption += QStringLiteral(" － 品名：") + text(q.value(0)) + QStringLiteral(" 单位：") + text(q.value(1));
    }
    setWindowTitle(caption);
    // A table name cannot be a bound parameter, so it is put into the text from the layout in the
    // connection's dialect; the medicine's code is bound.
    rows_->Open(QStringLiteral("select * from ") + layout.table.sql(dm.MainConnection.dialect()) +
                    QStringLiteral(" where YPBM=:BM"),
                {{QStringLiteral("BM"), YPBM}}, layout.table);
    model_ = new RowSetModel(*rows_, this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    // The grid's columns follow the set's; those not listed stay hidden.
    for (GridColumn& g : DBGridEh1->columns()) {
        // Each column starts hidden and read-only, so a column of the table that the layout does
        // not name can be neither seen nor changed.
        g.visible = false;
        g.readOnly = true;
        for (const Column& c : layout.columns) {
            // Names are compared without regard to case, so the layout need not match the case in
            // which the database reports its columns.
            if (g.field.compare(QLatin1String(c.field), Qt::CaseInsensitive) != 0)
                continue;
            g.title = QString::fromUtf8(c.title);
            g.width = c.width;
            g.readOnly = !c.editable;
            g.visible = true;
            if (c.editable)
                g.titleColor = Qt::blue;
            if (QLatin1String(c.field) == codeField_)
                g.ellipsis = true;
            // A negative number of decimals in the layout means that the column's own setting is
            // kept.
            if (c.decimals >= 0)
                g.decimals = c.decimals;
        }
    }
    DBGridEh1->applyColumns();
    const int codeColumn = rows_->columnIndex(codeField_);
    // The typed text names the medicine; it is never stored itself.
    model_->beforeEdit = [this, codeColumn](int row, int column, const QVariant& value) {
        // Other columns return true and are stored normally. For the code column false stops the
        // model from storing the text, after enterMedicine() has filled the row.
        if (column != codeColumn)
            return true;
        enterMedicine(row, value.toString(), true);
        return false;
    };
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int, const QString&) { DBGridEh1Columns0EditButtonClick(); });

    top_ = new QHBoxLayout;
    const auto moveTo = [this](const QString& which) {
        const int n = rows_->count();
        if (n == 0)
            return;
        // The row is -1 when none is current. The limits below turn both a step up and a step down
        // from there into row 0, and keep steps at either end inside the list.
        int row = DBGridEh1->view()->currentIndex().row();
        if (which == QStringLiteral("首行"))
            row = 0;
        else if (which == QStringLiteral("尾行"))
            row = n - 1;
        else if (which == QStringLiteral("上行"))
            row = std::max(0, row - 1);
        else
            row = std::min(n - 1, row + 1);
        setCurrentRow(row, DBGridEh1->view()->currentIndex().column());
    };
    for (const char* h : {"首行", "上行", "下行", "尾行"}) {
        auto* b = new QToolButton(this);
        const QString which = QString::fromUtf8(h);
        b->setToolTip(which);
        b->setText(which.left(1));
        // The target name is captured by value, because the loop's variable is gone by the time
        // the button is clicked.
        connect(b, &QToolButton::clicked, this, [moveTo, which] { moveTo(which); });
        top_->addWidget(b);
    }
    navInsert = new QToolButton(this);
    navInsert->setObjectName(QStringLiteral("navInsert"));
    navInsert->setText(QStringLiteral("+"));
    navInsert->setToolTip(QStringLiteral("增加"));
    navDelete = new QToolButton(this);
    navDelete->setObjectName(QStringLiteral("navDelete"));
    navDelete->setText(QStringLiteral("-"));
    navDelete->setToolTip(QStringLiteral("删除"));
    connect(navInsert, &QToolButton::clicked, this, [this] {
        const int row = rows_->Append();
        // The model has to learn of the new row first; before that there is no valid index to make
        // current.
        model_->refresh();
        setCurrentRow(row, rows_->columnIndex(codeField_));
    });
    // Deleting asks nothing: the save writes what stays.
    connect(navDelete, &QToolButton::clicked, this, [this] {
        const int row = DBGridEh1->view()->currentIndex().row();
        if (row >= 0 && row < rows_->count()) {
            rows_->Remove(row);
            model_->refresh();
        }
    });
    top_->addWidget(navInsert);
    top_->addWidget(navDelete);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(top_);
    layoutBox->addWidget(DBGridEh1, 1);
}

// Defined here, where RowSet is a complete type, as the unique_ptr member requires.
TMedicineDefinitionForm::~TMedicineDefinitionForm() = default;

void TMedicineDefinitionForm::finish(const QSize& size)
{
    // The stretch pushes the two buttons to the right of whatever has been added to the row before
    // this call.
    top_->addStretch();
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    for (auto* b : {tbSave, tbExit}) {
        // Push buttons in a QDialog are auto-default, so without this Enter could trigger a save
        // or close the window.
        b->setAutoDefault(false);
        top_->addWidget(b);
    }
    connect(tbSave, &QPushButton::clicked, this, &TMedicineDefinitionForm::tbSaveClick);
    connect(tbExit, &QPushButton::clicked, this, &TMedicineDefinitionForm::tbExitClick);
    resize(size);
}

void TMedicineDefinitionForm::setCurrentRow(int row, int column)
{
    // A field that is not found has a negative column index; the first column is used then.
    DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, column)));
}

// Leaves the row untouched unless exactly one medicine is settled on. fromGrid says that the text
// was typed in the code cell, and the cell is then made current again after a failure.
void TMedicineDefinitionForm::enterMedicine(int row, const QString& typed, bool fromGrid)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || row < 0 || row >= rows_->count())
        return;
    RowSet found(dm_.MainConnection);
    found.Open(QStringLiteral("select * from BM_YP where (TM=:t or BM=:t or JP like :p or PZWH like :p)\n"
                              "and QY_FLAG=:y order by LB, BM"),
               {{QStringLiteral("t"), t},
                {QStringLiteral("p"), QStringLiteral("%") + t + QStringLiteral("%")},
                {QStringLiteral("y"), QStringLiteral("T")}});
    // A single match is taken as row 0 without asking; the choice is offered only for two or more.
    int d = 0;
    const auto back = [this, row, fromGrid] {
        if (fromGrid)
            setCurrentRow(row, rows_->columnIndex(codeField_));
    };
    if (found.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::IconWarning);
        back();
        return;
    }
    if (found.count() > 1 && (PickFromDrugMatches(dm_, found, QString(), d) || d < 0)) {
        back();
        return;
    }
    // The code cell receives the medicine's BM, whichever of code, barcode or search text was
    // typed, and the descriptive columns are overwritten with it.
    const std::pair<QString, const char*> copies[] = {{codeField_, "BM"},           {QStringLiteral("YPMC"), "MC"},
                                                      {QStringLiteral("YPGG"), "GG"}, {QStringLiteral("JXMC"), "JXMC"},
                                                      {QStringLiteral("CDMC"), "CDMC"}, {QStringLiteral("SCCJ"), "SCCJ"},
                                                      {QStringLiteral("JLDW"), "JLDW"}};
    for (const auto& [to, from] : copies)
        rows_->setValue(row, to, found.value(d, QString::fromLatin1(from)));
    // What else the row holds (the split's share) stays.
    rows_->setValue(row, numberField_, 1);
    model_->refresh();
}

void TMedicineDefinitionForm::DBGridEh1Columns0EditButtonClick()
{
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty() || params.first().trimmed().isEmpty())
        return;
    int row = DBGridEh1->view()->currentIndex().row();
    // With no current row the picked medicine gets a new one. It is appended only after the pick,
    // so a cancelled picker leaves no empty row.
    if (row < 0 || row >= rows_->count()) {
        row = rows_->Append();
        model_->refresh();
    }
    enterMedicine(row, params.first(), false);
}

void TMedicineDefinitionForm::tbSaveClick()
{
    if (!checkRows())
        return;
    // The reason is carried out of the try block so that the transaction object is gone before the
    // message box opens and waits for the user.
    QString failure;
    try {
        db::Transaction t(dm_.MainConnection);
        rows_->ApplyUpdates();
        // Runs inside the transaction: if it throws, commit() is not reached for the rows either.
        saveMore();
        t.commit();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kHint, mb::IconWarning);
        return;
    }
    // Called only after the commit, so it can rely on the data being stored.
    saved();
    model_->refresh();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

void TMedicineDefinitionForm::tbExitClick() { close(); }

void TMedicineDefinitionForm::closeEvent(QCloseEvent* event)
{
    // Only a row still being typed asks; rows posted in the grid (and the kind's boxes) go unsaved.
    QWidget* typing = focusWidget();
    // A cell's editor is a child of the grid's viewport, so focus below the viewport means that a
    // cell is being edited. The question is asked only then, and No is the default answer.
    if (typing && DBGridEh1->view()->viewport()->isAncestorOf(typing) &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        event->ignore();
        return;
    }
    event->accept();
}

void TMedicineDefinitionForm::keyPressEvent(QKeyEvent* event)
{
    // Ctrl with Enter opens the picker for the current row; Enter alone goes on to the dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        DBGridEh1Columns0EditButtonClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace inventory
