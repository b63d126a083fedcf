/*
 * Keeps the quality file of a medicine: QualityFile holds the data, TFormGSP_ZLDA_Add edits it and
 * an approval list finds the stored files. A code typed, picked or passed in goes through
 * Edit_BMExit, which looks up the medicine, has Load fill three row sets (medicine, file,
 * acceptance lines) and showRows put them on the screen. Edits go from the boxes straight into
 * those row sets and reach the database only with Save or Delete. codeChanged_ marks a code not
 * yet looked up; showing_ marks that the program, not the user, is setting the boxes.
 */
#include "GSP_ZLDAForm.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace gsp {

namespace {

const QString kHint = QStringLiteral("提示：");

// One box of the edit window. The master flag decides which row set the box reads and writes, so a
// wrong flag would look for the column in the wrong table.
struct Field {
    const char* column;
    const char* label;
    bool master;  // of BM_YP
};
// The master data first, then the file's fields, in the window's order.
const Field kFields[] = {
    {"MC", "药品名称：", true},      {"TYMC", "通用名称：", true},     {"GG", "规    格：", true},
    {"JXMC", "剂    型：", true},    {"YXQX", "有 效 期：", true},     {"PZWH", "批准文号：", true},
    {"SCCJ", "生产企业：", true},    {"CCTJ", "储存条件：", true},     {"GHSMC", "供货企业：", true},
    {"PZLB", "品种类别：", false},   {"ZLBZ", "质量标准：", false},    {"GMPZH", "GMP证书号：", false},
    {"GSPZH", "GSP证书号：", false}, {"XKZH", "药品生产(经营)许可证号：", false},
    {"XKZXQ", "许可期限：", false},  {"YYZZH", "营业执照号：", false}, {"SYQYSHBH", "首营企业审核表号：", false},
    {"SYQYSHRQ", "审核日期：", false}, {"SDKCRY", "实地考察人员：", false}, {"SYPZSPBH", "首营品种审批表号：", false},
    {"SYPZSPRQ", "审批日期：", false}, {"SPJHRY", "首批进货人员：", false}, {"SCQYDH", "生产企业联系电话：", false},
    {"SCQYCZ", "传    真：", false}, {"SCQYEMAIL", "E_mail：", false},  {"JDYYMD", "建档原因及目的：", false},
    {"GFQK", "药品包装、标签和说明书规范情况：", false},
};

// The required fields in the order they are checked.
const char* const kRequired[][2] = {{"MC", "药品名称"}, {"TYMC", "通用名称"}, {"GG", "规格"},     {"JXMC", "剂型"},
                                    {"PZWH", "批准文号"}, {"CCTJ", "储存条件"}, {"SCCJ", "生产企业"}, {"GMPZH", "GMP证书号"},
                                    {"GSPZH", "GSP证书号"}};

// Case is ignored because the keys of boxes_ are upper-cased. A column that is not in kFields
// counts as one of the file's own.
bool ofMaster(const QString& column)
{
    for (const Field& f : kFields)
        if (column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0)
            return f.master;
    return false;
}

}  // namespace

// ---- The file ---------------------------------------------------------------------------------

QualityFile::QualityFile(TFormDM& dm) : dm_(dm), master_(dm.MainConnection), file_(dm.MainConnection), history_(dm.MainConnection) {}

// With typed false the text must be a medicine's exact code; with typed true it may also be a part
// of one of the searched columns, so several rows can match. The rows go into the caller's
// matches, and finding none is not an error.
void QualityFile::FindDrugs(const QString& text, bool typed, RowSet& matches) const
{
    QString sql = QStringLiteral("select * from BM_YP where BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), text}};
    if (typed) {
        const db::Dialect& d = dm_.MainConnection.dialect();
        const db::SearchCondition contains =
            db::CodeOrColumnsContain(d, db::Name("BM_YP"), {db::Name("BM"), db::Name("TM")}, QStringLiteral("bm"),
                                     {db::Name("JP"), db::Name("MC"), db::Name("PZWH")}, {}, QStringLiteral("jp"), text);
        sql = QStringLiteral("select * from BM_YP where ") + contains.sql;
        // bm is already bound from the exact form, and the condition was given that same parameter
        // name; what it returns is added to the list, not put in its place.
        params.append(contains.params);
    }
    matches.Open(sql + QStringLiteral(" order by LB,BM"), params);
}

// Leaves the file with one row whenever the medicine exists: the stored one, or a new one filled
// with defaults that is not in the database until Save. For an unknown code the master and the
// file stay open but empty, and no row is made.
void QualityFile::Load(const QString& drugCode)
{
    const QList<QPair<QString, QVariant>> code{{QStringLiteral("bm"), drugCode}};
    // The three sets are opened with their table and key columns because Save writes them back. An
    // acceptance line needs ID and XH together as its key. The order by DHRQ puts the latest date
    // last, where showRows sets the cursor.
    history_.Open(QStringLiteral("select * from YSD_MX where YPBM=:bm order by DHRQ,ID,XH"), code, "YSD_MX",
                  {QStringLiteral("ID"), QStringLiteral("XH")});
    master_.Open(QStringLiteral("select * from BM_YP where BM=:bm"), code, "BM_YP", {QStringLiteral("BM")});
    file_.Open(QStringLiteral("select * from GSP_ZLDA where YPBM=:bm"), code, "GSP_ZLDA", {QStringLiteral("YPBM")});
    if (file_.count() > 0 || master_.count() == 0)
        return;
    const int r = file_.Append();
    file_.setValue(r, QStringLiteral("YPBM"), drugCode);
    // The category's name; its code when the category has no row.
    const QString category = master_.value(0, QStringLiteral("LB")).toString();
    const QVariant name =
        db::scalar(dm_.MainConnection, QStringLiteral("select MC from BM_YPLB where BM=:lb"), {{QStringLiteral("lb"), category}});
    file_.setValue(r, QStringLiteral("PZLB"), name.isNull() ? category : name.toString());
    RowSet approval(dm_.MainConnection);
    approval.Open(QStringLiteral("select ZD3, ZD9, ZD1 from GSP_FirstMedicine where YPBM=:bm"), code);
    if (approval.count() == 0)
        return;
    // Values of the first-purchase approval replace the defaults, but only where they are not
    // empty. With category code 0102 and no such row in BM_YPLB, PZLB starts as "0102"; a ZD3 of
    // "中成药" then replaces it, while an empty ZD3 leaves "0102" standing.
    const QPair<const char*, const char*> copy[] = {{"PZLB", "ZD3"}, {"ZLBZ", "ZD9"}, {"GMPZH", "ZD1"}};
    for (const auto& [target, source] : copy)
        if (const QString v = approval.value(0, QLatin1String(source)).toString(); !v.isEmpty())
            file_.setValue(r, QLatin1String(target), v);
}

void QualityFile::Close()
{
    master_.Close();
    file_.Close();
    history_.Close();
}

// True for the row that Load appended and nobody has saved yet; Delete depends on it to tell a row
// in memory from a stored one.
bool QualityFile::fileIsNew() const { return file_.count() > 0 && file_.state(0) == RowSet::State::Inserted; }

// Leaves history_ out, although Save writes it as well.
bool QualityFile::pending() const { return master_.HasPendingUpdates() || file_.HasPendingUpdates(); }

// Gives the column and the label of the first required field without a value, or a pair of empty
// strings when all are filled. Blanks count as no value, and so does a row set without a row. With
// the medicine's fields complete and GMPZH holding two spaces, the result is GMPZH and "GMP证书号".
QPair<QString, QString> QualityFile::MissingField() const
{
    for (const auto& r : kRequired) {
        const QString column = QLatin1String(r[0]);
        const RowSet& rows = ofMaster(column) ? master_ : file_;
        if (rows.count() == 0 || rows.value(0, column).toString().trimmed().isEmpty())
            return {column, QString::fromUtf8(r[1])};
    }
    return {};
}

// The grid's read-only flags in showRows and the model's beforeEdit both ask here, so the two
// cannot disagree about which cells may change.
bool QualityFile::IsReviewColumn(const QString& column)
{
    for (const char* c : {"ZLZK", "YYFX", "CLCS", "BZ"})
        if (column.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The operator is set before the updates are applied, so the name is stored with the row. A
// db::DbError passes through to btSaveClick, which reports it.
void QualityFile::Save(const QString& operatorName)
{
    if (file_.count() > 0)
        file_.setValue(0, QStringLiteral("CZY"), operatorName);
    RowSet::ApplyUpdatesTogether({&master_, &file_, &history_});
}

// Removes the file only; the medicine and its acceptance lines stay loaded. Without a row it does
// nothing.
void QualityFile::Delete()
{
    if (file_.count() == 0)
        return;
    // A row that was never stored has nothing to delete in the database, so taking it out of the
    // row set is enough.
    if (fileIsNew()) {
        file_.Remove(0);
        return;
    }
    // Read before the row is removed, since the reload after a failure needs the code.
    const QString drugCode = file_.value(0, QStringLiteral("YPBM")).toString();
    file_.Remove(0);
    try {
        // The transaction is local to the try block, so it is already destroyed when the handler
        // runs, and the reload there happens outside it. The error is then thrown on for the
        // window to report.
        db::Transaction t(dm_.MainConnection);
        file_.ApplyUpdates();
        t.commit();
    } catch (...) {
        // A delete the database refused is not left pending for the next save: the file is
        // shown again as it is stored.
        file_.Open(QStringLiteral("select * from GSP_ZLDA where YPBM=:bm"), {{QStringLiteral("bm"), drugCode}},
                   "GSP_ZLDA", {QStringLiteral("YPBM")});
        throw;
    }
}

// ---- The list ---------------------------------------------------------------------------------

const ApprovalListDescription& QualityFileList()
{
    // Built once, at the first call, and kept for the life of the program, so the returned
    // reference stays valid.
    static const ApprovalListDescription d = [] {
        ApprovalListDescription r;
        r.name = QStringLiteral("FormGSP_ZLDA_List");
        r.caption = QStringLiteral("药品质量档案表");
        r.key = QStringLiteral("YPBM");
        // The join lists a file only while its medicine exists in BM_YP. The columns are renamed
        // here, so the search lists below use the new names, while the category and the order
        // refer to the table alias Y.
        r.select = QStringLiteral("select Y.BM as YPBM,Y.MC as YPMC,Y.TYMC,Y.GG as YPGG,Y.JXMC,Y.CDMC,Y.SCCJ,Y.PZWH,Y.JLDW,Y.JP "
                                  "from GSP_ZLDA Z, BM_YP Y where Z.YPBM=Y.BM");
        r.categoryColumn = QStringLiteral("Y.LB");
        r.orderBy = QStringLiteral("Y.BM");
        r.columns = {
            {"YPBM", QStringLiteral("药品编码"), 10}, {"YPMC", QStringLiteral("药品名称"), 16},
            {"TYMC", QStringLiteral("通用名称"), 16}, {"YPGG", QStringLiteral("规格"), 10},
            {"JXMC", QStringLiteral("剂型"), 6},      {"CDMC", QStringLiteral("产地"), 10},
            {"SCCJ", QStringLiteral("生产厂家"), 16}, {"PZWH", QStringLiteral("批准文号"), 14},
            {"JLDW", QStringLiteral("单位"), 5},      {"JP", QStringLiteral("简拼"), 8, false, true},
        };
        r.startsWith = {QStringLiteral("YPBM")};
        r.contains = {QStringLiteral("YPMC"), QStringLiteral("TYMC"), QStringLiteral("YPGG"), QStringLiteral("JXMC"),
                      QStringLiteral("SCCJ"), QStringLiteral("PZWH"), QStringLiteral("JP")};
        r.tree = "BM_YPLB";
        r.treeRoot = QStringLiteral("药品类别");
        r.approvalStates = false;
        r.printOrientation = 1;
        // An empty code opens a blank window for a new entry; any other opens the window with that
        // medicine looked up.
        r.makeSheet = [](QWidget* owner, TFormDM& dm, const QString& code) -> QDialog* {
            return code.isEmpty() ? new TFormGSP_ZLDA_Add(owner, dm) : TFormGSP_ZLDA_Add::CreateFor(owner, dm, code);
        };
        return r;
    }();
    return d;
}

TFormGSP_ZLDA_List::TFormGSP_ZLDA_List(QWidget* owner, TFormDM& dm) : TApprovalListForm(owner, dm, QualityFileList()) {}

// ---- The edit window --------------------------------------------------------------------------

TFormGSP_ZLDA_Add::TFormGSP_ZLDA_Add(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm), file_(dm)
{
    setObjectName(QStringLiteral("FormGSP_ZLDA_Add"));
    setWindowTitle(QStringLiteral("药品质量档案表"));
    resize(980, 680);
    auto* layout = new QVBoxLayout(this);
    auto* code = new QHBoxLayout;
    code->addWidget(new QLabel(QStringLiteral("药品编码："), this));
    Edit_BM = new QLineEdit(this);
    Edit_BM->setObjectName(QStringLiteral("Edit_BM"));
    Edit_BM->setMaxLength(15);
    btTS = new QPushButton(QStringLiteral("..."), this);
    btTS->setObjectName(QStringLiteral("btTS"));
    // In a QDialog, Enter would press an auto-default button; here Enter is meant to lead to the
    // next control.
    btTS->setAutoDefault(false);
    // A click must not take the focus from Edit_BM, or editingFinished would start a lookup of
    // half-typed text before the picker opens.
    btTS->setFocusPolicy(Qt::NoFocus);
    code->addWidget(Edit_BM);
    code->addWidget(btTS);
    code->addStretch();
    layout->addLayout(code);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int i = 0;
    // Two fields share a grid row, each with a label and a box: the field with i = 3 gets row 1,
    // its label in column 2 and its box in column 3.
    for (const Field& f : kFields) {
        const QString column = QLatin1String(f.column);
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), this), i / 2, (i % 2) * 2);
        QWidget* w = nullptr;
        if (column == QLatin1String("CCTJ")) {
            DBComboBox_CCTJ = new QComboBox(this);
            DBComboBox_CCTJ->setEditable(true);
            DBComboBox_CCTJ->addItems({QStringLiteral("常温"), QStringLiteral("阴凉"), QStringLiteral("冷藏"), QStringLiteral("冷冻")});
            DBComboBox_CCTJ->setObjectName(QStringLiteral("DBComboBox_CCTJ"));
            // editTextChanged also fires when clearBoxes and showRows set the text. showing_ keeps
            // those changes out of the row set, and the comparison avoids setting a value that is
            // already there.
            connect(DBComboBox_CCTJ, &QComboBox::editTextChanged, this, [this](const QString& text) {
                if (!showing_ && file_.isOpen() && file_.master().value(0, QStringLiteral("CCTJ")).toString() != text)
                    file_.master().setValue(0, QStringLiteral("CCTJ"), text);
            });
            w = DBComboBox_CCTJ;
        } else {
            auto* e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("DBEdit_") + column);
            const bool master = f.master;
            connect(e, &QLineEdit::textEdited, this, [this, column, master](const QString& text) {
                if (showing_ || !file_.isOpen())
                    return;
                // The row set is asked for at each edit and may have no row, as the file has none
                // after a delete; the edit is then dropped.
                RowSet& rows = master ? file_.master() : file_.file();
                if (rows.count() > 0)
                    rows.setValue(0, column, text);
            });
            w = e;
        }
        boxes_.insert(column.toUpper(), w);
        grid->addWidget(w, i / 2, (i % 2) * 2 + 1);
        ++i;
    }

    layout->addWidget(new QLabel(QStringLiteral("进货质量评审情况："), this));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectItems);
    layout->addWidget(DBGridEh1, 1);
    // Built once on the history row set itself. Load reopens that same object, so a refresh is
    // enough to show another medicine's lines.
    model_ = std::make_unique<RowSetModel>(file_.history());
    // Of a posted acceptance line only its review can change.
    model_->beforeEdit = [this](int, int column, const QVariant&) {
        return QualityFile::IsReviewColumn(file_.history().columns().value(column).name);
    };

    auto* buttons = new QHBoxLayout;
    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    btDelete = new QPushButton(QStringLiteral("删除[&D]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    buttons->addStretch();
    for (QPushButton* b : {btSave, btDelete, btExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    btSave->setObjectName(QStringLiteral("btSave"));
    btDelete->setObjectName(QStringLiteral("btDelete"));
    btExit->setObjectName(QStringLiteral("btExit"));
    layout->addLayout(buttons);
    new WindowMnemonics(this);

    connect(Edit_BM, &QLineEdit::textEdited, this, [this] {
        // Another medicine: what was shown goes.
        file_.Close();
        clearBoxes();
        // textEdited comes from the user's typing and not from setText, so CreateFor and
        // btTSClick, which fill the box themselves, have to set this flag too.
        codeChanged_ = true;
    });
    connect(Edit_BM, &QLineEdit::editingFinished, this, [this] { Edit_BMExit(true); });
    connect(btTS, &QPushButton::clicked, this, &TFormGSP_ZLDA_Add::btTSClick);
    connect(btSave, &QPushButton::clicked, this, &TFormGSP_ZLDA_Add::btSaveClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormGSP_ZLDA_Add::btDeleteClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it uses the boxes, the model and the grid; the fields stay disabled until
    // showRows has a medicine to show.
    clearBoxes();
}

TFormGSP_ZLDA_Add::~TFormGSP_ZLDA_Add() = default;

// Looks the code up exactly and without messages. If no medicine has it, the window still comes
// back, with the code in its box and the fields disabled.
TFormGSP_ZLDA_Add* TFormGSP_ZLDA_Add::CreateFor(QWidget* owner, TFormDM& dm, const QString& drugCode)
{
    auto* w = new TFormGSP_ZLDA_Add(owner, dm);
    w->Edit_BM->setText(drugCode);
    w->codeChanged_ = true;
    w->Edit_BMExit(false);
    return w;
}

void TFormGSP_ZLDA_Add::clearBoxes()
{
    // Emptying the combo box emits editTextChanged; without the flag, the empty text could be
    // written to an open medicine as its storage condition.
    showing_ = true;
    for (QWidget* w : boxes_) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(QString());
        w->setEnabled(false);
    }
    showing_ = false;
    model_->refresh();
    DBGridEh1->setModel(model_.get());
}

// Copies the loaded rows into the boxes and sets up the history grid. It runs after each Load and
// after a delete, when the file has no row and its boxes turn empty.
void TFormGSP_ZLDA_Add::showRows()
{
    showing_ = true;
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        RowSet& rows = ofMaster(it.key()) ? file_.master() : file_.file();
        const QString value = rows.count() > 0 ? rows.value(0, it.key()).toString() : QString();
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            e->setText(value);
        else if (auto* c = qobject_cast<QComboBox*>(it.value()))
            c->setEditText(value);
        it.value()->setEnabled(true);
    }
    showing_ = false;
    DBGridEh1->setModel(model_.get());
    model_->refresh();
    const struct {
        const char* field;
        const char* title;
        bool shown;
    } columns[] = {{"XH", "序号", true},       {"DHRQ", "进货日期", true}, {"SCPH", "生产批号", true},
                   {"ZLZK", "质量状况", true}, {"YYFX", "原因分析", true}, {"CLCS", "处理措施", true},
                   {"BZ", "备注", true},       {"ID", "单据编号", false}};
    // The history is read with "select *", so each column is hidden first and only the listed ones
    // are turned on; a column new to the table stays hidden until it is added to the list above.
    for (GridColumn& g : DBGridEh1->columns()) {
        g.visible = false;
        g.tag = 1;
        g.readOnly = !QualityFile::IsReviewColumn(g.field);
        for (const auto& c : columns)
            if (g.field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0) {
                g.title = QString::fromUtf8(c.title);
                g.visible = c.shown;
                g.tag = c.shown ? 0 : 1;
            }
    }
    if (const int i = file_.history().columnIndex(QStringLiteral("DHRQ")); i >= 0) {
        RowSet::Column::Display shown = file_.history().columns()[i].display;
        shown.format = QStringLiteral("yyyy-MM-dd");
        file_.history().SetDisplay(i, shown);
    }
    DBGridEh1->applyColumns();
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    // place grows only when a column is moved, so the shown ones end up side by side in the order
    // of the list: XH at 0, DHRQ at 1, SCPH at 2 and so on. The visual index is read afresh each
    // time, since earlier moves shift the other columns.
    int place = 0;
    for (const auto& c : columns)
        if (const int logical = DBGridEh1->columnOf(QLatin1String(c.field)); logical >= 0 && c.shown)
            header->moveSection(header->visualIndex(logical), place++);
    // The cursor on the last line's quality state.
    const int last = file_.history().count() - 1;
    const int state = file_.history().columnIndex(QStringLiteral("ZLZK"));
    // An empty history gives last = -1, and the cursor is then left alone.
    if (last >= 0 && state >= 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(last, state));
}

// The one way from a code to a loaded file. typed is true for text from the keyboard, which is
// searched loosely and answered with a message when nothing fits; codes from the picker or from
// CreateFor are matched exactly and fail silently.
void TFormGSP_ZLDA_Add::Edit_BMExit(bool typed)
{
    if (!codeChanged_)
        return;
    // editingFinished comes on Enter and again when the focus leaves, for instance to a message
    // box. Clearing the flag before anything is shown makes the second call return at once.
    codeChanged_ = false;
    const QString text = Edit_BM->text().trimmed();
    if (text.isEmpty())
        return;
    RowSet matches(dm_.MainConnection);
    file_.FindDrugs(text, typed, matches);
    if (matches.count() == 0) {
        if (!typed)
            return;
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::Ok | mb::IconWarning);
        Edit_BM->clear();
        Edit_BM->setFocus();
        return;
    }
    // The choice window is needed only for several matches; a single one is taken without it.
    if (matches.count() > 1 && !Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), this))
        return;
    int row = 0;
    if (PickFromDrugMatches(dm_, matches, QString(), row))
        return;
    // row starts at 0, so a lone match is the first row, and a negative row is read as 0 as well.
    const QString code = matches.value(std::max(row, 0), QStringLiteral("BM")).toString();
    {
        // The box may hold part of a name; it now gets the code that was found, the same one Load
        // is called with.
        const QSignalBlocker quiet(Edit_BM);
        Edit_BM->setText(code);
    }
    file_.Load(code);
    showRows();
}

void TFormGSP_ZLDA_Add::btTSClick()
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP"), QStringLiteral("药品选择"), this))
        return;
    // PickDrug returns the chosen code as the first entry. Giving up the choice leaves the window
    // as it was, because nothing is closed before this point.
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty())
        return;
    {
        const QSignalBlocker quiet(Edit_BM);
        Edit_BM->setText(params.first());
    }
    file_.Close();
    codeChanged_ = true;
    Edit_BMExit(false);
}

void TFormGSP_ZLDA_Add::btSaveClick()
{
    if (Edit_BM->text().trimmed().isEmpty() || !file_.isOpen())
        return;
    // A cell still open in its editor has not reached the history yet; without this its text would
    // be missing from the save.
    DBGridEh1->commitEdit();
    const QPair<QString, QString> missing = file_.MissingField();
    if (!missing.first.isEmpty()) {
        WarnIfEmpty(this, QString(), missing.second);
        // The user is led to the field that stopped the save; a column without a box gets the
        // message alone.
        if (QWidget* w = box(missing.first))
            w->setFocus();
        return;
    }
    try {
        WaitCursor wait;
        file_.Save(dm_.OperatorName);
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
}

// The question's default button is the second, No, so a hasty Enter deletes nothing.
void TFormGSP_ZLDA_Add::btDeleteClick()
{
    if (!file_.isOpen() || file_.file().count() == 0)
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除该表吗?"), kHint, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    try {
        file_.Delete();
    } catch (const db::DbError& e) {
        // Delete has read the stored file again by now, so the boxes are refilled first and the
        // message appears over what the database holds.
        showRows();
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.message(), kHint, mb::IconWarning);
        return;
    }
    showRows();
    MsgBox(this, QStringLiteral("删除成功！"), kHint, mb::Ok);
}

// QDialog sends accept, reject and the closing of a visible window through done, so this one
// question covers the exit button, Escape and the title bar. Returning without the base call keeps
// the window open.
void TFormGSP_ZLDA_Add::done(int result)
{
    // Edits of the history alone are not asked about.
    if (file_.isOpen() && file_.pending() &&
        MsgBox(this, QStringLiteral("数据没有保存，您确信要退出吗"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QDialog::done(result);
}

void TFormGSP_ZLDA_Add::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Has to come before QDialog's own handling, which treats Enter as a press of the default
    // button.
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

// FormDM is read when a window is opened, not here, so it must be set by the first opening and not
// yet at registration. The string parameters are ignored: both windows open without a preset
// medicine.
void RegisterQualityFileWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormGSP_ZLDA_List"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_ZLDA_List(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormGSP_ZLDA_Add"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormGSP_ZLDA_Add(owner, *FormDM);
    });
}

}  // namespace gsp
