/*
 * Runs one window for two lists of expiring certificates; the Kind given to the constructor picks
 * the caption, the settings key, one column title and the query. The summary button reads the
 * limits, runs the query and copies the results into rows_, a row set built in memory that the
 * grid shows through model_. Export and print do nothing until one such run has succeeded. The
 * number of days is read from the settings when the window opens and written back when it closes.
 */
#include "GSP_ZJGQTXForm.h"

#include "RegisterForms.h"  // ExportRegisterTable, ListToolButton, ShowListColumns

#include "base/IniFile.h"
#include "docs/CertificatesDue.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace gsp {

namespace {

const QString kPublic = QStringLiteral("Public");

// The constructor makes the row set's columns from this list and showColumns the grid's. tbHZClick
// fills the rows by the same names, so a column added here stays empty until it gets a pair there
// too. The kind changes the title of LXR, not the set of columns.
QList<RegisterColumn> columnsOf(TCertificateWarningForm::Kind kind)
{
    const bool partners = kind == TCertificateWarningForm::Kind::Partners;
    return {
        {"BM", QStringLiteral("编码"), 15},
        {"MC", QStringLiteral("名称"), 50},
        {"DZ", QStringLiteral("地址"), 100},
        {"DH", QStringLiteral("电话"), 50},
        {"LXR", partners ? QStringLiteral("联系人") : QStringLiteral("质量负责人"), 10},
        {"ZJLX", QStringLiteral("证件类型"), 50},
        {"ZJXQ", QStringLiteral("证件效期"), 10, true},
    };
}

}  // namespace

// The body calls showColumns and settingsKey, which read kind_ and not the parameter, so kind_ has
// to be set in the initialiser list.
TCertificateWarningForm::TCertificateWarningForm(QWidget* owner, TFormDM& dm, Kind kind)
    : TChildForm(owner,
                 kind == Kind::Partners ? QStringLiteral("FormGSP_ZJGQTX_QY") : QStringLiteral("FormGSP_ZJGQTX_BM"),
                 kind == Kind::Partners ? QStringLiteral("企业证件过期提预警") : QStringLiteral("部门证件过期提预警")),
      dm_(dm), kind_(kind), rows_(dm.MainConnection)
{
    const bool partners = kind == Kind::Partners;
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    tbHZ = ListToolButton(this, bar, QStringLiteral("汇总[&H]"));
    tbDC = ListToolButton(this, bar, QStringLiteral("导出[&O]"));
    tbPrint = ListToolButton(this, bar, QStringLiteral("打印[&P]"));
    tbBL = ListToolButton(this, bar, QStringLiteral("表栏[&B]"));
    tbExit = ListToolButton(this, bar, QStringLiteral("退出[&E]"));
    bar->addStretch();
    layout->addLayout(bar);
    auto* limits = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("限制离过期天数<="), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(80);
    // Both buttons have this window as parent, so Qt makes them exclusive; with rb1 checked at the
    // start, testing one of them is enough in tbHZClick.
    rb1 = new QRadioButton(partners ? QStringLiteral("证件未过期企业") : QStringLiteral("证件未过期部门"), this);
    rb2 = new QRadioButton(partners ? QStringLiteral("证件已过期企业") : QStringLiteral("证件已过期部门"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2->setObjectName(QStringLiteral("rb2"));
    rb1->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(Edit1), static_cast<QWidget*>(rb1),
                       static_cast<QWidget*>(rb2)})
        limits->addWidget(w);
    limits->addStretch();
    layout->addLayout(limits);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGridEh1, 1);

    // No query opens rows_, so its columns are made by hand before the model is put on it. They
    // are all text, the expiry date included, because the values copied in are strings.
    for (const RegisterColumn& c : columnsOf(kind)) {
        RowSet::Column column;
        column.name = c.field.text();
        column.LX = QStringLiteral("varchar");
        rows_.AddColumn(column);
    }
    model_ = std::make_unique<RowSetModel>(rows_);
    DBGridEh1->setModel(model_.get());
    showColumns();
    SetupGridColumns(dm, *DBGridEh1, objectName(), QString());
    // The text is shown as stored and becomes a number only in tbHZClick.
    Edit1->setText(dm.IniDefault ? dm.IniDefault->ReadString(kPublic, settingsKey(), QStringLiteral("30"))
                                 : QStringLiteral("30"));

    connect(tbHZ, &QPushButton::clicked, this, &TCertificateWarningForm::tbHZClick);
    connect(tbDC, &QPushButton::clicked, this, &TCertificateWarningForm::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TCertificateWarningForm::tbPrintClick);
    connect(tbBL, &QPushButton::clicked, this, &TCertificateWarningForm::tbBLClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    resize(1000, 600);
}

// Members are destroyed in reverse order of declaration, so model_ goes before the rows_ it was
// built on; the grid, a child widget, goes later with the base class.
TCertificateWarningForm::~TCertificateWarningForm() = default;

QString TCertificateWarningForm::settingsKey() const
{
    return kind_ == Kind::Partners ? QStringLiteral("Certificates_Alert_Days_QY") : QStringLiteral("Certificates_Alert_Days_BM");
}

void TCertificateWarningForm::showColumns()
{
    ShowListColumns(*DBGridEh1, columnsOf(kind_));
    DBGridEh1->applyColumns();
}

void TCertificateWarningForm::tbHZClick()
{
    WaitCursor wait;
    bool whole = false;
    // toInt refuses whatever is not a whole number: "30" gives 30, while an empty box, "abc" and
    // "12.5" all end as 0 days.
    AlertDays = Edit1->text().trimmed().toInt(&whole);
    if (!whole)
        AlertDays = 0;
    // The business date, as the reminder counts and the print's footer has it.
    QueryDate = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    // The title is fixed here and not at printing, so choosing the other radio button afterwards
    // does not relabel a list already made.
    ReportTitle = windowTitle() + u'(' + (rb1->isChecked() ? rb1->text() : rb2->text()) + u')';
    CertificateWindow w;
    w.today = QueryDate;
    w.days = AlertDays;
    w.limited = CheckBox1->isChecked();
    w.expired = rb2->isChecked();
    QList<DueCertificate> found;
    // The query ends before the old rows are touched, so a database error leaves the former list
    // on the screen and queried_ as it was.
    try {
        found = kind_ == Kind::Partners ? PartnerCertificatesDue(dm_.MainConnection, w)
                                        : DepartmentCertificatesDue(dm_.MainConnection, w);
    } catch (const db::DbError& e) {
        ShowErrorBox(this, e.message());
        return;
    }
    while (rows_.count() > 0)
        rows_.Remove(rows_.count() - 1);
    for (const DueCertificate& c : found) {
        const int r = rows_.Append();
        const QPair<const char*, const QString*> values[] = {{"BM", &c.BM},     {"MC", &c.MC},     {"DZ", &c.DZ},
                                                             {"DH", &c.DH},     {"LXR", &c.LXR},   {"ZJLX", &c.ZJLX},
                                                             {"ZJXQ", &c.ZJXQ}};
        for (const auto& [name, value] : values)
            rows_.setValue(r, QLatin1String(name), *value);
    }
    // The rows were appended by hand, so their change log is merged before they are shown: they
    // are a result to read, not edits to store.
    rows_.MergeChangeLog();
    // Stays true from here on, also for a run that found nothing, so export and print go ahead
    // with an empty list too.
    queried_ = true;
    model_->refresh();
    DBGridEh1->applyColumns();
    ListSetCurrentRow(*DBGridEh1, 0, rows_.count());
}

void TCertificateWarningForm::tbDCClick()
{
    if (!queried_)
        return;
    ExportRegisterTable(this, *DBGridEh1, *model_);
}

void TCertificateWarningForm::tbPrintClick()
{
    if (!queried_)
        return;
    // Reset first, so that no option of an earlier print carries over.
    printOptions_ = {};
    printOptions_.Title = ReportTitle;
    printOptions_.FooterText = QStringLiteral("制表日期:") + dm_.SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    printOptions_.PaperSize = 8;
    printOptions_.Orientation = 1;
    printOptions_.TitleAlign = 0;
    printOptions_.HeaderAlign = 0;
    PrintPreviewDataSet(this, printOptions_, *DBGridEh1);
}

void TCertificateWarningForm::tbBLClick() { OpenColumnStyleDialog(*DBGridEh1, objectName(), QString()); }

void TCertificateWarningForm::closeEvent(QCloseEvent* event)
{
    // The days as they stand, whatever they hold: the reminder reads them at the next login.
    if (dm_.IniDefault) {
        try {
            dm_.IniDefault->WriteString(kPublic, settingsKey(), Edit1->text());
        } catch (const IniError&) {
            // A read-only settings file costs the remembered days, not the window's close.
        }
    }
    TChildForm::closeEvent(event);
}

void TCertificateWarningForm::keyPressEvent(QKeyEvent* event)
{
    // Escape is accepted and ends here, so neither the base class nor a parent widget gets to act
    // on it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    TChildForm::keyPressEvent(event);
}

}  // namespace gsp
