/*
 * Shows member cards one page at a time, joined with the data of the member holding each card, in
 * a read-only grid. Typing a search, choosing another field, changing the page size and using the
 * pager buttons lead to LoadPage, which takes its condition from where(), refills rows_ and
 * refreshes the one model over it. Deleting takes a row out of rows_, and Save sends the change to
 * the database through ApplyUpdates. Export and print work from the grid as the operator has laid
 * it out. The page size is read from the ini settings on opening and written back in done().
 */
#include "HY_Card_ListForm.h"

#include "MemberFilter.h"
#include "devices/CardReader.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "lists/ListPaging.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("FormHY_Card_List");
// Prefix C marks the card's columns and B the member's; the department condition in where() relies
// on B as well. LoadPage matches its captions to these names without the prefix, so a field added
// here stays hidden until it gets a caption there.
const QString kSelect = QStringLiteral(
    "C.CARD,B.BM,B.MC,B.DZ,B.DH,B.SJ,B.CZ,B.XB,B.SR,B.JWBS,B.DWZY,B.ZJXFRQ,B.JP,C.FKRQ,C.YXQZ,C.STATE,C.CZY,C.BZ");

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog a push button is auto-default unless told otherwise, so Enter in the search or
    // page size box would click one of them, for instance Save.
    b->setAutoDefault(false);
    return b;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    return b;
}

}  // namespace

// The caller gets the dialog unshown; a non-null owner deletes it as its Qt parent.
TFormHY_Card_List* TFormHY_Card_List::CreateFor(QWidget* owner, TFormDM& dm, const SqlFilter& condition)
{
    return new TFormHY_Card_List(owner, dm, condition);
}

TFormHY_Card_List::TFormHY_Card_List(QWidget* owner, TFormDM& dm, SqlFilter condition)
    : QDialog(owner), dm_(dm), rows_(dm.MainConnection), condition_(std::move(condition))
{
    // The object name is also the key of the grid layout, for SetupGridColumns as for
    // OpenColumnStyleDialog, so it has to be set before the LoadPage that ends this constructor.
    setObjectName(QStringLiteral("FormHY_Card_List"));
    setWindowTitle(QStringLiteral("会员卡清单"));

    btSave = button(this, "btSave", QStringLiteral("保存[&S]"));
    btWrite = button(this, "btWrite", QStringLiteral("写卡[&W]"));
    btExport = button(this, "btExport", QStringLiteral("导出[&O]"));
    btPrint = button(this, "btPrint", QStringLiteral("打印[&P]"));
    btColumns = button(this, "btColumns", QStringLiteral("表栏[&B]"));
    btExit = button(this, "btExit", QStringLiteral("退出[&E]"));
    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {btSave, btWrite, btExport, btPrint, btColumns, btExit})
        toolbar->addWidget(b);
    toolbar->addStretch(1);

    Combo_Field = new QComboBox(this);
    Combo_Field->setObjectName(QStringLiteral("Combo_Field"));
    FillPartnerSearchFields(Combo_Field, 1);
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    btDelete = toolButton(this, "btDelete", QStringLiteral("-"));
    btFirst = toolButton(this, "btFirst", QStringLiteral("|<"));
    btPrior = toolButton(this, "btPrior", QStringLiteral("<"));
    btNext = toolButton(this, "btNext", QStringLiteral(">"));
    btLast = toolButton(this, "btLast", QStringLiteral(">|"));
    Label_Pager = new QLabel(this);
    Label_Pager->setObjectName(QStringLiteral("Label_Pager"));
    Edit_PageSize = new QLineEdit(this);
    Edit_PageSize->setObjectName(QStringLiteral("Edit_PageSize"));
    Edit_PageSize->setMaximumWidth(60);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("过滤："), this));
    bar->addWidget(Combo_Field);
    bar->addWidget(Edit_Filter, 1);
    bar->addWidget(btDelete);
    auto* pager = new QHBoxLayout;
    for (QToolButton* b : {btFirst, btPrior, btNext, btLast})
        pager->addWidget(b);
    pager->addWidget(Label_Pager, 1);
    pager->addWidget(new QLabel(QStringLiteral("每页显示行数："), this));
    pager->addWidget(Edit_PageSize);

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    auto* top = new QVBoxLayout(this);
    top->addLayout(toolbar);
    top->addLayout(bar);
    top->addWidget(Grid, 1);
    top->addLayout(pager);
    resize(900, 560);

    pageSize_ = dm_.IniDefault ? dm_.IniDefault->ReadInteger(kSection, QStringLiteral("PageSize"), 0) : 0;
    // With ForcePage and a cap of 50, a stored 0 or 80 becomes 50 while 30 stays 30. Without
    // ForcePage the stored number is used as it is.
    if (dm_.Settings.ForcePage && (pageSize_ == 0 || pageSize_ > dm_.Settings.PageSize6))
        pageSize_ = dm_.Settings.PageSize6;
    loading_ = true;
    Edit_PageSize->setText(QString::number(pageSize_));
    loading_ = false;

    // The signals are connected only after the combo and the page size box have been filled, so
    // filling them loads nothing and the list is read once, by the LoadPage below.
    connect(Edit_Filter, &QLineEdit::textChanged, this, [this] { SearchChanged(); });
    connect(Combo_Field, &QComboBox::currentIndexChanged, this, [this] {
        // clear() emits textChanged only when there was text to remove. An empty box therefore
        // needs the direct call, and a filled one reloads once through the handler above.
        if (Edit_Filter->text().isEmpty())
            SearchChanged();
        else
            Edit_Filter->clear();
    });
    connect(Edit_PageSize, &QLineEdit::textChanged, this, [this] { PageSizeChanged(); });
    connect(btFirst, &QToolButton::clicked, this, [this] { LoadPage(1); });
    connect(btPrior, &QToolButton::clicked, this, [this] { LoadPage(pageNo_ - 1); });
    connect(btNext, &QToolButton::clicked, this, [this] { LoadPage(pageNo_ + 1); });
    // With no pages this passes 0, which LoadPage raises to 1.
    connect(btLast, &QToolButton::clicked, this, [this] { LoadPage(pageCount_); });
    connect(btDelete, &QToolButton::clicked, this, [this] { DeleteCard(); });
    connect(btSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btWrite, &QPushButton::clicked, this, [this] { btWriteClick(); });
    connect(btExport, &QPushButton::clicked, this, [this] { btExportClick(); });
    connect(btPrint, &QPushButton::clicked, this, [this] { btPrintClick(); });
    connect(btColumns, &QPushButton::clicked, this, [this] { btColumnsClick(); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    LoadPage(1);
}

TFormHY_Card_List::~TFormHY_Card_List() = default;

// Each part brings its own leading " and " and its parameters are appended in the same order as
// its text, so values and placeholders stay in step. The brackets keep an "or" inside the search
// or the caller's condition from widening the other parts. With nothing to restrict, the result is
// empty.
SqlFilter TFormHY_Card_List::where() const
{
    SqlFilter f;
    if (!search_.isEmpty()) {
        f.sql += QStringLiteral(" and (") + search_.sql + u')';
        f.params += search_.params;
    }
    if (!condition_.isEmpty()) {
        f.sql += QStringLiteral(" and (") + condition_.sql + u')';
        f.params += condition_.params;
    }
    // A true result means the right is missing, as in DeleteCard: only then is the list narrowed
    // to the operator's departments.
    if (CheckOtherRight(dm_, nullptr, QStringLiteral("SEE_ALL_HY"))) {
        const SqlFilter dept = GetDepartmentFilterSql(dm_, db::Name("B.LLBM"), QStringLiteral("and"));
        f.sql += dept.sql;
        f.params += dept.params;
    }
    return f;
}

void TFormHY_Card_List::LoadPage(int pageNo)
{
    WaitCursor wait;
    pageNo_ = std::max(1, pageNo);
    // where() chains its parts with a leading " and ": the page reader takes the bare expression.
    SqlFilter f = where();
    // A search S and a condition C arrive as " and (S) and (C)". Trimming comes first, since the
    // leading space would defeat the prefix test; cutting the four characters of "and " then
    // leaves "(S) and (C)". An empty filter passes through unchanged.
    f.sql = f.sql.trimmed();
    if (f.sql.startsWith(QLatin1String("and ")))
        f.sql = f.sql.mid(4);
    members::OpenCardPage(rows_, kSelect, f, pageSize_, pageNo_, pageCount_, recordCount_);
    // The model is built on the first load, when rows_ already has its columns, and kept
    // afterwards. Later pages only refresh it, which leaves the column setup alone.
    if (!model_) {
        model_ = std::make_unique<RowSetModel>(rows_);
        Grid->setModel(model_.get());
        const struct {
            const char *field, *caption;
        } captions[] = {{"CARD", "会员卡号"}, {"BM", "会员编码"}, {"MC", "会员名称"}, {"DZ", "地址"}, {"DH", "电话"},
                        {"SJ", "手机"}, {"CZ", "传真"}, {"XB", "性别"}, {"SR", "生日"}, {"JWBS", "既往病史"},
                        {"DWZY", "单位职业"}, {"ZJXFRQ", "最近一次消费日期"}, {"FKRQ", "发卡日期"}, {"YXQZ", "有效期至"},
                        {"STATE", "状态"}, {"BZ", "备注"}};
        // Columns start hidden and read-only, and a caption makes one visible; JP and CZY are
        // selected but have none. These defaults must be applied before the operator's layout is
        // laid over them.
        for (GridColumn& col : Grid->columns()) {
            col.visible = false;
            col.readOnly = true;
            for (const auto& k : captions)
                if (col.field.compare(QLatin1String(k.field), Qt::CaseInsensitive) == 0) {
                    col.visible = true;
                    col.title = QString::fromUtf8(k.caption);
                }
        }
        Grid->applyColumns();
        // The operator's own layout of this window's grid.
        SetupGridColumns(dm_, *Grid, objectName(), QString());
        Grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        model_->refresh();
    }
    // Runs after the page has been read, because the label and buttons need the new page and
    // record counts.
    UpdatePager(btFirst, btPrior, btNext, btLast, Label_Pager, pageSize_, pageNo_, pageCount_, recordCount_);
}

// Runs on each keystroke. It returns to page 1 because the old page number belonged to a different
// result.
void TFormHY_Card_List::SearchChanged()
{
    search_ = BuildPartnerFilter(dm_.MainConnection.dialect(), Combo_Field->currentText(), Edit_Filter->text(), {}, 0);
    LoadPage(1);
}

void TFormHY_Card_List::PageSizeChanged()
{
    if (loading_)
        return;
    bool ok = false;
    const int size = Edit_PageSize->text().trimmed().toInt(&ok);
    // Empty text, letters, zero and negative numbers all give 0; "25" gives 25.
    pageSize_ = ok && size > 0 ? size : 0;
    LoadPage(1);
}

void TFormHY_Card_List::DeleteCard()
{
    const int row = Grid->view()->currentIndex().row();
    // The row is -1 when the grid has no current cell. It is tested first, so the right is checked
    // only when there is something to delete.
    if (row < 0 || row >= rows_.count() || CheckOtherRight(dm_, this, QStringLiteral("HY_Delete")))
        return;
    // Only the row set changes here; the deletion goes to the database with ApplyUpdates in Save.
    rows_.Remove(row);
    model_->refresh();
}

// Returns false after showing the database's reason, so a caller can tell a failed save from a
// completed one.
bool TFormHY_Card_List::Save()
{
    try {
        rows_.ApplyUpdates();
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    MsgBox(this, QStringLiteral("保存成功！"), QStringLiteral("提示："), mb::Ok);
    return true;
}

void TFormHY_Card_List::btWriteClick()
{
    const int row = Grid->view()->currentIndex().row();
    if (row < 0 || row >= rows_.count())
        return;
    cardreaders::CardHelper(cardreaders::ReaderSettings::Of(dm_), this)
        .WriteMemberCard(rows_.value(row, QStringLiteral("CARD")).toString(), rows_.value(row, QStringLiteral("BM")).toString());
}

void TFormHY_Card_List::btExportClick()
{
    ExcelExportOptions o;
    o.Title = windowTitle();
    o.TitleFontName = QStringLiteral("黑体");
    o.TitleFontSize = 18;
    QList<int> shown;
    // Visible grid columns are translated to row set positions by field name, so the export does
    // not depend on the grid and the query sharing one column order.
    for (int i = 0; i < Grid->columns().size(); ++i)
        if (Grid->columns().at(i).visible)
            shown << model_->rowSet().columnIndex(Grid->columns().at(i).field);
    o.Columns = shown;
    ExportDataSetToExcel(this, *model_, o);
}

void TFormHY_Card_List::btPrintClick()
{
    TablePrintOptions o;
    o.Title = windowTitle();
    o.FooterText = QStringLiteral("制表日期：") + dm_.SessionDate.toString(QStringLiteral("yyyy-MM-dd"));
    o.PaperSize = 8;
    PrintPreviewDataSet(this, o, *Grid);
}

void TFormHY_Card_List::btColumnsClick() { OpenColumnStyleDialog(*Grid, objectName(), QString()); }

// QDialog's accept and reject both end here, so the page size is kept whether the window is left
// by the exit button or by Esc.
void TFormHY_Card_List::done(int result)
{
    if (dm_.IniDefault)
        dm_.IniDefault->WriteInteger(kSection, QStringLiteral("PageSize"), pageSize_);
    QDialog::done(result);
}

void RegisterCardListWindow()
{
    // FormDM is dereferenced when the window is opened, not at registration, so it must be set by
    // then. The string arguments are ignored and the condition is empty, which leaves the search
    // and the department limit as the only filters.
    WindowRegistry::Register(QStringLiteral("TFormHY_Card_List"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return TFormHY_Card_List::CreateFor(owner, *FormDM, {});
    });
}
