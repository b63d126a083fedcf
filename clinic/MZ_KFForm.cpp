/*
 * Shows and edits one prescription in a modal dialog, approves it, prints it and uploads it, with
 * the data held by the ClinicPrescription in rx_. Plain header boxes write into the header row
 * through take() as they change, and showHeader() brings the row back into the boxes with showing_
 * raised, so that filling a box isn't taken for input. Typed patient, disease and advice codes are
 * looked up when their box is left or, at the latest, in gather(), which runs before saving,
 * printing and approving. A number, whether offered, typed or passed in, becomes the open document
 * through load(). SetButtonStates() must follow whatever opens the document or changes its
 * approval, because it locks and unlocks the form.
 */
#include "MZ_KFForm.h"

#include "AdvicePicker.h"
#include "ClinicForms.h"
#include "ClinicRevisit.h"
#include "PrescriptionHeader.h"

#include "base/Prompter.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "print/PrintFormatForms.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"

#include <QCloseEvent>
#include <algorithm>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace clinic {

using namespace forms;

namespace {

// Null and blank values both come out empty, so a header field that was not set shows as an empty
// box.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Five of these boxes share the dialog with the lines grid, so the height of each is capped.
QPlainTextEdit* memo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setProperty("Tag", 9);
    m->setMaximumHeight(48);
    MemoEnterKeys(m);
    return m;
}

// The line columns in their order: field, title, editable (a blue title).
const struct {
    // Looked up among the columns of the lines; a name not found there is skipped without an
    // error. The order of the entries is the order on screen.
    const char* field;
    const char* title;
    // Read again by SetButtonStates(), which locks these columns on approval and opens them when
    // it is taken back; the others stay read-only from the start.
    bool editable;
} kColumns[] = {
    {"NB", "序号", false},       {"YPBM", "药品编码", true},     {"YPMC", "药品名称", false}, {"YPGG", "规格", false},
    {"JXMC", "剂型", false},     {"CDMC", "产地", false},        {"SCCJ", "生产厂家", false}, {"JLDW", "单位", false},
    {"YL", "一次用量", true},    {"DW", "用量单位", true},       {"YF", "用法", true},        {"PCBM", "频次|编码", true},
    {"PCMC", "频次|名称", true}, {"TS", "天数", true},           {"JL", "计量", true},        {"ZL", "总量", true},
};

}  // namespace

// With both ids empty the constructor offers a new number. The caller owns the dialog returned by
// any of the three factories.
TFormMZ_KF* TFormMZ_KF::Create(QWidget* owner, TFormDM& dm) { return new TFormMZ_KF(owner, dm, QString(), QString()); }

TFormMZ_KF* TFormMZ_KF::CreateWithID(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormMZ_KF(owner, dm, id, QString());
}

// Leaves the prescription's own id empty, so a new one is started and then filled from the
// registration. An empty registration id gives the same result as Create().
TFormMZ_KF* TFormMZ_KF::CreateForRegistration(QWidget* owner, TFormDM& dm, const QString& registrationId)
{
    return new TFormMZ_KF(owner, dm, QString(), registrationId);
}

// Opening the document comes last, because load() fills the controls, refreshes model_ and sets
// the buttons, all of which must exist by then.
TFormMZ_KF::TFormMZ_KF(QWidget* owner, TFormDM& dm, const QString& id, const QString& registrationId)
    : QDialog(owner), dm_(dm), rx_(dm, this), registrationId_(registrationId.trimmed())
{
    setWindowTitle(QStringLiteral("处方单"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* top = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    top->addLayout(bar);
    btSave = Button(this, "btSave", QStringLiteral("保存[&S]"));
    btADD = Button(this, "btADD", QStringLiteral("新增[&N]"));
    btPrint = Button(this, "btPrint", QStringLiteral("打印[&P]"));
    btFormat = Button(this, "btFormat", QStringLiteral("格式[&F]"));
    btExit = Button(this, "btExit", QStringLiteral("退出[&E]"));
    for (QPushButton* b : {btSave, btADD, btPrint, btFormat, btExit})
        bar->addWidget(b);
    Edit_ID = LineEdit(this, "Edit_ID", 0, 16);
    DateTimePicker_RQ = new QDateTimeEdit(this);
    DateTimePicker_RQ->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    DateTimePicker_RQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    DateTimePicker_RQ->setProperty("Tag", 9);
    auto* idLabel = new QLabel(QStringLiteral("单号："), this);
    idLabel->setBuddy(Edit_ID);
    bar->addWidget(idLabel);
    bar->addWidget(Edit_ID);
    bar->addWidget(new QLabel(QStringLiteral("日期："), this));
    bar->addWidget(DateTimePicker_RQ);

    auto* cards = new QHBoxLayout;
    top->addLayout(cards);
    btReadHYK = Button(this, "btReadHYK", QStringLiteral("读会员卡"), 9);
    btReadYBK = Button(this, "btReadYBK", QStringLiteral("读医保卡"), 9);
    cards->addWidget(btReadHYK);
    cards->addWidget(btReadYBK);
    buildTemplateButtons(cards);
    cards->addStretch(1);

    auto* grid = new QGridLayout;
    top->addLayout(grid);
    DBEdit_BM = LineEdit(this, "DBEdit_BM", 9, 15);
    btChoiceWLDW = Button(this, "btChoiceWLDW", QStringLiteral("…"), 9);
    DBEdit_XM = LineEdit(this, "DBEdit_XM", 0, 20);
    DBComboBox_XB = ComboBox(this, "DBComboBox_XB", {QStringLiteral("男"), QStringLiteral("女")});
    DBComboBox_NL = ComboBox(this, "DBComboBox_NL", {QStringLiteral("小孩"), QStringLiteral("成人"), QStringLiteral("老人")});
    DBEdit_DH = LineEdit(this, "DBEdit_DH", 9, 20);
    DBEdit_DZ = LineEdit(this, "DBEdit_DZ", 9, 100);
    DBLookupComboboxEh_med_type = ComboBox(this, "DBLookupComboboxEh_med_type");
    DBMemo_ZS = memo(this, "DBMemo_ZS");
    DBMemo_XBS = memo(this, "DBMemo_XBS");
    DBMemo_JWS = memo(this, "DBMemo_JWS");
    DBMemo_TJ = memo(this, "DBMemo_TJ");
    DBEdit_JBBM = LineEdit(this, "DBEdit_JBBM", 9, 20);
    btChoiceJB = Button(this, "btChoiceJB", QStringLiteral("…"), 9);
    DBMemo_ZDJG = memo(this, "DBMemo_ZDJG");
    DBLookupComboboxEh_BM = ComboBox(this, "DBLookupComboboxEh_BM");
    DBEdit_BMMC = LineEdit(this, "DBEdit_BMMC", 0);
    DBLookupComboboxEh_KS = ComboBox(this, "DBLookupComboboxEh_KS");
    DBEdit_KSMC = LineEdit(this, "DBEdit_KSMC", 0);
    DBLookupComboboxEh_YS = ComboBox(this, "DBLookupComboboxEh_YS");
    DBEdit_YSMC = LineEdit(this, "DBEdit_YSMC", 0);
    DBComboBox_BZ = ComboBox(this, "DBComboBox_BZ");
    DBComboBox_BZ->setEditable(true);
    // These boxes show the names belonging to the codes chosen beside them; they take no input and
    // no focus, and showHeader() fills them from the header.
    for (QLineEdit* e : {DBEdit_BMMC, DBEdit_KSMC, DBEdit_YSMC}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    // Lays the caption at column c and up to three widgets after it. The right half starts at
    // column 4, so 住址 has its caption at 4 and its box at 5. The cell right of a lone memo stays
    // free for the button that addRecordAids() puts there.
    const auto row = [&](int r, int c, const QString& caption, QWidget* a, QWidget* b = nullptr, QWidget* d = nullptr) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(a);
        grid->addWidget(l, r, c);
        grid->addWidget(a, r, c + 1);
        if (b)
            grid->addWidget(b, r, c + 2);
        if (d)
            grid->addWidget(d, r, c + 3);
    };
    row(0, 0, QStringLiteral("姓名："), DBEdit_BM, btChoiceWLDW, DBEdit_XM);
    row(1, 0, QStringLiteral("性别："), DBComboBox_XB);
    row(1, 4, QStringLiteral("年龄："), DBComboBox_NL);
    row(2, 0, QStringLiteral("电话："), DBEdit_DH);
    row(2, 4, QStringLiteral("住址："), DBEdit_DZ);
    row(3, 0, QStringLiteral("医疗类别："), DBLookupComboboxEh_med_type);
    row(4, 0, QStringLiteral("主述："), DBMemo_ZS);
    row(4, 4, QStringLiteral("现病史："), DBMemo_XBS);
    row(5, 0, QStringLiteral("既往史："), DBMemo_JWS);
    row(5, 4, QStringLiteral("体检："), DBMemo_TJ);
    row(6, 0, QStringLiteral("诊断："), DBEdit_JBBM, btChoiceJB, DBMemo_ZDJG);
    row(7, 0, QStringLiteral("部门："), DBLookupComboboxEh_BM, DBEdit_BMMC);
    row(8, 0, QStringLiteral("科室："), DBLookupComboboxEh_KS, DBEdit_KSMC);
    row(9, 0, QStringLiteral("医生："), DBLookupComboboxEh_YS, DBEdit_YSMC);
    row(10, 0, QStringLiteral("备注："), DBComboBox_BZ);

    auto* nav = new QHBoxLayout;
    top->addLayout(nav);
    navFirst = Button(this, "navFirst", QStringLiteral("|<"));
    navPrior = Button(this, "navPrior", QStringLiteral("<"));
    navNext = Button(this, "navNext", QStringLiteral(">"));
    navLast = Button(this, "navLast", QStringLiteral(">|"));
    navInsert = Button(this, "navInsert", QStringLiteral("+"));
    navDelete = Button(this, "navDelete", QStringLiteral("-"));
    for (QPushButton* b : {navFirst, navPrior, navNext, navLast, navInsert, navDelete}) {
        // A click here doesn't take the focus from the grid, so no focus change ends an open cell
        // edit; navInsertClick() and navDeleteClick() commit it themselves.
        b->setFocusPolicy(Qt::NoFocus);
        nav->addWidget(b);
    }
    nav->addStretch(1);
    Edit_KCSL = LineEdit(this, "Edit_KCSL", 0);
    Edit_KCSL->setReadOnly(true);
    Edit_KCSL->setFocusPolicy(Qt::NoFocus);
    Edit_KCSL->setAlignment(Qt::AlignRight);
    nav->addWidget(Edit_KCSL);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    top->addWidget(DBGridEh1, 1);

    auto* advice = new QHBoxLayout;
    top->addLayout(advice);
    DBEdit_YZ = LineEdit(this, "DBEdit_YZ", 9, 255);
    auto* yzLabel = new QLabel(QStringLiteral("医嘱："), this);
    yzLabel->setBuddy(DBEdit_YZ);
    advice->addWidget(yzLabel);
    advice->addWidget(DBEdit_YZ, 1);
    btOK = Button(this, "btOK", QStringLiteral("审核通过(&T)"));
    btNotOK = Button(this, "btNotOK", QStringLiteral("取消审核(&Q)"));
    btNotOK->setEnabled(false);
    advice->addWidget(btOK);
    advice->addWidget(btNotOK);

    // Has to run after the memos and the advice box are in their layouts, since it finds the
    // places for its buttons from theirs.
    addRecordAids(bar, grid, advice);

    // Lists.
    FillLookup(DBLookupComboboxEh_BM, rx_.cascade().departments, QString());
    FillLookup(DBLookupComboboxEh_med_type, rx_.medicalTypes(), QString());

    // The grid over the lines.
    model_ = new RowSetModel(rx_.document().lines(), this);
    DBGridEh1->setModel(model_);
    {
        // Every column is first hidden and locked; those named in kColumns are then brought back
        // one by one, so a field added to the lines stays hidden until it is listed there.
        QList<GridColumn>& columns = DBGridEh1->columns();
        for (GridColumn& c : columns) {
            c.visible = false;
            c.readOnly = true;
        }
        QTableView* view = DBGridEh1->view();
        int place = 0;
        for (const auto& lc : kColumns) {
            const int i = DBGridEh1->columnOf(QString::fromLatin1(lc.field));
            if (i < 0)
                continue;
            GridColumn& c = columns[i];
            c.title = QString::fromUtf8(lc.title);
            c.visible = true;
            c.readOnly = !lc.editable;
            if (lc.editable)
                c.titleColor = Qt::blue;
            const QString f = c.field.toUpper();
            if (f == QLatin1String("YL") || f == QLatin1String("JL") || f == QLatin1String("ZL"))
                c.decimals = 4;
            if (f == QLatin1String("YPBM") || f == QLatin1String("DW") || f == QLatin1String("YF") || f == QLatin1String("PCBM"))
                c.ellipsis = true;
            // The list offers the usual codes for two, three and four times a day; a code typed
            // into the cell is resolved by CodeTyped().
            if (f == QLatin1String("PCBM")) {
                c.pickList = {QStringLiteral("bid"), QStringLiteral("tid"), QStringLiteral("qid")};
                c.pickTyped = true;
            }
            if (f == QLatin1String("TS"))
                c.upDown = true;
            // moveSection() works with places on screen, and each move shifts other columns, so
            // the present place is asked for every time. place counts just the columns found, so a
            // missing field leaves no gap. The model's own column numbers don't change.
            view->horizontalHeader()->moveSection(view->horizontalHeader()->visualIndex(i), place++);
        }
        DBGridEh1->applyColumns();
    }
    // Codes typed into the medicine and code cells are looked up instead of stored.
    model_->beforeEdit = [this](int row, int column, const QVariant& value) {
        // Returning false keeps the typed value out of the row, and true lets the model store it;
        // a locked document takes nothing.
        if (rx_.document().locked())
            return false;
        const QString field = rx_.document().lines().columns()[column].name.toUpper();
        const QString typed = value.toString().trimmed();
        if (field == QLatin1String("YPBM")) {
            if (typed.isEmpty())
                return false;
            int at = row;
            // After a hit the cursor goes on to the dose YL of the filled line; after a miss it
            // returns to the code cell of the row where the typing was done.
            if (rx_.lines().FillLineFromDrug(typed, TypedCode, at)) {
                model_->refresh();
                setCurrentLine(at, QStringLiteral("YL"));
            } else {
                stepBack(row);
            }
            return false;
        }
        if (field == QLatin1String("PCBM") || field == QLatin1String("DW") || field == QLatin1String("YF")) {
            // An emptied DW or YF cell is ignored, while an emptied PCBM is passed on, so the
            // frequency is the one code of the three that can be cleared by typing.
            if (typed.isEmpty() && field != QLatin1String("PCBM"))
                return false;
            rx_.CodeTyped(row, field, typed);
            model_->refresh();
            return false;
        }
        return true;
    };
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex&) {
        if (showing_ || !from.isValid() || from.column() >= rx_.document().lines().columns().size())
            return;
        const QString field = rx_.document().lines().columns()[from.column()].name.toUpper();
        showing_ = true;
        rx_.LineFieldChanged(from.row(), field);
        showing_ = false;
        const int zl = DBGridEh1->columnOf(QStringLiteral("ZL"));
        if (zl >= 0) {
            const QModelIndex at = model_->index(from.row(), zl);
            Q_EMIT model_->dataChanged(at, at);
        }
    });
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int row, const QString& field) {
        if (!rx_.isOpen() || rx_.document().locked())
            return;
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0) {
            // Picking from stock needs a department; without one the user is warned and sent to
            // the department box. A typed code doesn't go through this check.
            if (WarnIfEmpty(this, CodeOf(DBLookupComboboxEh_BM), QStringLiteral("部门"))) {
                DBLookupComboboxEh_BM->setFocus();
                return;
            }
            int at = row;
            if (rx_.lines().PickFromStock(at)) {
                model_->refresh();
                setCurrentLine(at, QStringLiteral("YL"));
            }
            return;
        }
        // A pick that returns false changes nothing, so the grid isn't refreshed.
        if (rx_.CodePicked(row, field))
            model_->refresh();
    });
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showStock(); });

    // Header controls into the header row as they change.
    connect(DBEdit_XM, &QLineEdit::textEdited, this, [this](const QString& t) { take("XM", t); });
    connect(DBEdit_DH, &QLineEdit::textEdited, this, [this](const QString& t) { take("DH", t); });
    connect(DBEdit_DZ, &QLineEdit::textEdited, this, [this](const QString& t) { take("DZ", t); });
    // textChanged and currentTextChanged also fire when showHeader() sets the boxes, and take()
    // must drop those calls by showing_. The line edits above use textEdited, which setText()
    // doesn't raise.
    const std::pair<QPlainTextEdit*, const char*> memos[] = {
        {DBMemo_ZS, "ZS"}, {DBMemo_XBS, "XBS"}, {DBMemo_JWS, "JWS"}, {DBMemo_TJ, "TJ"}, {DBMemo_ZDJG, "ZDJG"}};
    for (const auto& [m, column] : memos) {
        // Copied into plain variables because a lambda can't capture a structured binding before
        // C++20. c points to a string literal, so it stays valid after the loop.
        QPlainTextEdit* box = m;
        const char* c = column;
        connect(box, &QPlainTextEdit::textChanged, this, [this, box, c] { take(c, box->toPlainText()); });
    }
    connect(DBComboBox_XB, &QComboBox::currentTextChanged, this, [this](const QString& t) { take("XB", t); });
    connect(DBComboBox_NL, &QComboBox::currentTextChanged, this, [this](const QString& t) { take("NL", t); });
    connect(DBComboBox_BZ, &QComboBox::currentTextChanged, this, [this](const QString& t) { take("BZ", t); });
    connect(DBLookupComboboxEh_med_type, &QComboBox::currentIndexChanged, this,
            [this] { take("med_type", CodeOf(DBLookupComboboxEh_med_type)); });
    connect(DBEdit_BM, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the user just passes through the box; the modified flag
        // keeps an unchanged code from being looked up again.
        if (DBEdit_BM->isModified())
            patientTyped();
    });
    connect(DBEdit_JBBM, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_JBBM->isModified())
            diseaseTyped();
    });
    // Connects one of the three dependent boxes: department, section and doctor. step changes the
    // document first, then showHeader() refills the section and doctor lists to match. The guard
    // stops that refill from being taken for a new choice.
    const auto chosen = [this](QComboBox* box, auto step) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, step] {
            if (showing_ || !rx_.isOpen() || rx_.document().locked())
                return;
            step(CodeOf(box));
            showHeader();
            showStock();
        });
    };
    chosen(DBLookupComboboxEh_BM, [this](const QString& c) { rx_.DepartmentChosen(c); });
    chosen(DBLookupComboboxEh_KS, [this](const QString& c) { rx_.cascade().SectionChosen(c); });
    chosen(DBLookupComboboxEh_YS, [this](const QString& c) { rx_.cascade().DoctorChosen(c); });

    // The first changed character closes the document, so nothing can be saved under a number that
    // no longer matches the box. The new number is loaded when the box is left. Code that sets the
    // box itself blocks this signal.
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] {
        numberDirty_ = true;
        rx_.document().Close();
    });
    connect(Edit_ID, &QLineEdit::editingFinished, this, [this] { Edit_IDExit(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btADD, &QPushButton::clicked, this, [this] { btADDClick(); });
    connect(btPrint, &QPushButton::clicked, this, [this] { btPrintClick(); });
    connect(btFormat, &QPushButton::clicked, this, [this] { btFormatClick(); });
    connect(btExit, &QPushButton::clicked, this, [this] { reject(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btNotOK, &QPushButton::clicked, this, [this] { btNotOKClick(); });
    connect(btChoiceWLDW, &QPushButton::clicked, this, [this] { btChoiceWLDWClick(); });
    connect(btReadHYK, &QPushButton::clicked, this, [this] { btReadHYKClick(); });
    connect(btReadYBK, &QPushButton::clicked, this, [this] { btReadYBKClick(); });
    connect(btChoiceJB, &QPushButton::clicked, this, [this] { btChoiceJBClick(); });
    // setCurrentLine() ignores rows outside the list, so these four need few checks of their own:
    // with five lines, next on row 4 asks for 5 and nothing moves, and on an empty list no button
    // does anything.
    connect(navFirst, &QPushButton::clicked, this, [this] { setCurrentLine(0); });
    connect(navPrior, &QPushButton::clicked, this, [this] { setCurrentLine(std::max(0, currentLine() - 1)); });
    connect(navNext, &QPushButton::clicked, this, [this] { setCurrentLine(currentLine() + 1); });
    connect(navLast, &QPushButton::clicked, this, [this] { setCurrentLine(model_->rowCount() - 1); });
    connect(navInsert, &QPushButton::clicked, this, [this] { navInsertClick(); });
    connect(navDelete, &QPushButton::clicked, this, [this] { navDeleteClick(); });

    // A starting value that stays until a header with a valid RQ is shown, since showHeader()
    // leaves the box alone otherwise.
    DateTimePicker_RQ->setDateTime(QDateTime(dm_.SessionDate, QTime(0, 0)));
    if (id.trimmed().isEmpty()) {
        btADDClick();
        // btADDClick() may end without an open document, and then there is nothing to fill. The
        // header was already shown blank, so it has to be shown again.
        if (!registrationId_.isEmpty() && rx_.isOpen()) {
            rx_.TakeRegistration(registrationId_);
            showHeader();
        }
    } else {
        {
            // Without the block the change would set numberDirty_ and close the document.
            const QSignalBlocker hold(Edit_ID);
            Edit_ID->setText(id.trimmed());
        }
        load(id.trimmed());
    }
}

// The grid goes before the model it reads, and both go before rx_, which holds the lines under the
// model. Qt would delete them as children in the base destructor, after rx_ is gone.
TFormMZ_KF::~TFormMZ_KF()
{
    delete DBGridEh1;
    delete model_;
}

// Without a cursor in the grid the first line counts as current, if there is one; -1 means the
// document is closed or has no lines.
int TFormMZ_KF::currentLine() const
{
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    return at.isValid() ? at.row() : (rx_.isOpen() && model_->rowCount() > 0 ? 0 : -1);
}

// Does nothing for a row outside the list, so callers may pass -1 or one past the end. Without a
// field, or with one the grid doesn't have, the cursor keeps its column.
void TFormMZ_KF::setCurrentLine(int row, const QString& field)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    int column = field.isEmpty() ? -1 : DBGridEh1->columnOf(field);
    if (column < 0)
        column = std::max(0, DBGridEh1->view()->currentIndex().column());
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
    // Needed because a move within the same row sends no currentRowChanged, while the medicine on
    // that row may have changed.
    showStock();
}

// Also moves the keyboard focus into the grid, so a refused code can be typed again at once.
void TFormMZ_KF::stepBack(int row)
{
    setCurrentLine(row, QStringLiteral("YPBM"));
    DBGridEh1->view()->setFocus();
}

void TFormMZ_KF::Edit_IDExit()
{
    // Leaving the box with the number unchanged must not load again, as that would drop unsaved
    // input.
    if (!numberDirty_)
        return;
    load(Edit_ID->text().trimmed());
}

// Opens the prescription of the number, or closes the document when the number is empty. A refused
// number is cleared from the box, and a newly created prescription puts the cursor on the medicine
// code of its first line.
void TFormMZ_KF::load(const QString& id)
{
    // Cleared before loading: a message shown meanwhile would take the focus from Edit_ID, and the
    // resulting editingFinished would start a second load.
    numberDirty_ = false;
    ClinicPrescription::LoadResult result = ClinicPrescription::LoadResult::Nothing;
    if (id.isEmpty()) {
        rx_.document().Close();
    } else {
        result = rx_.Load(id);
        if (result == ClinicPrescription::LoadResult::Refused) {
            const QSignalBlocker hold(Edit_ID);
            Edit_ID->clear();
        }
    }
    // Refreshed for every result, including a refused or empty number, so nothing of the previous
    // prescription stays on screen.
    showHeader();
    showLines();
    SetButtonStates();
    if (result == ClinicPrescription::LoadResult::Created)
        setCurrentLine(0, QStringLiteral("YPBM"));
}

void TFormMZ_KF::showHeader()
{
    // The earlier value is put back at the end instead of false, so a call made while showing_ is
    // already raised doesn't let input through too early.
    const bool was = showing_;
    showing_ = true;
    GoodsDocument& d = rx_.document();
    const auto v = [&d](const char* c) { return text(d.headerValue(QString::fromLatin1(c))); };
    ClinicCascade& k = rx_.cascade();
    // Sections and doctors follow the department and are refilled each time; the department list
    // was filled once in the constructor.
    FillLookup(DBLookupComboboxEh_KS, k.sections, v("KSBM"));
    FillLookup(DBLookupComboboxEh_YS, k.doctors, v("YSBM"));
    ShowCode(DBLookupComboboxEh_BM, v("BMBM"));
    ShowCode(DBLookupComboboxEh_med_type, v("med_type"));
    {
        const QSignalBlocker a(DateTimePicker_RQ), b(DBComboBox_XB), c(DBComboBox_NL), e(DBComboBox_BZ);
        const QDateTime rq = d.headerValue(QStringLiteral("RQ")).toDateTime();
        if (rq.isValid())
            DateTimePicker_RQ->setDateTime(rq);
        ShowText(DBComboBox_XB, v("XB"));
        ShowText(DBComboBox_NL, v("NL"));
        ShowText(DBComboBox_BZ, v("BZ"));
    }
    const std::pair<QPlainTextEdit*, const char*> memos[] = {
        {DBMemo_ZS, "ZS"}, {DBMemo_XBS, "XBS"}, {DBMemo_JWS, "JWS"}, {DBMemo_TJ, "TJ"}, {DBMemo_ZDJG, "ZDJG"}};
    for (const auto& [m, column] : memos) {
        const QString value = v(column);
        // Setting equal text would still move the caret to the start and drop the undo history of
        // a memo being typed in.
        if (m->toPlainText() != value) {
            const QSignalBlocker hold(m);
            m->setPlainText(value);
        }
    }
    DBEdit_BM->setText(v("BM"));
    DBEdit_XM->setText(v("XM"));
    DBEdit_DH->setText(v("DH"));
    DBEdit_DZ->setText(v("DZ"));
    DBEdit_JBBM->setText(v("JBBM"));
    DBEdit_BMMC->setText(v("BMMC"));
    DBEdit_KSMC->setText(v("KSMC"));
    DBEdit_YSMC->setText(v("YSMC"));
    DBEdit_YZ->setText(v("YZ"));
    // A code just shown counts as untouched, so leaving its box or calling gather() doesn't look
    // it up.
    for (QLineEdit* e : {DBEdit_BM, DBEdit_JBBM, DBEdit_YZ})
        e->setModified(false);
    showing_ = was;
}

void TFormMZ_KF::showLines()
{
    const bool was = showing_;
    // Raised so that a dataChanged sent by the refresh isn't handled as an edited cell.
    showing_ = true;
    model_->refresh();
    showing_ = was;
    showStock();
}

void TFormMZ_KF::showStock()
{
    const int row = currentLine();
    const RowSet& lines = rx_.document().lines();
    // The code is empty when the document is closed, no line is current or the view's row lies
    // past the end of the lines; the stock text is then asked for an empty code.
    const QString code = rx_.isOpen() && row >= 0 && row < lines.count() ? text(lines.value(row, QStringLiteral("YPBM"))) : QString();
    Edit_KCSL->setText(rx_.lines().AvailableStockText(code));
}

// Sets what may be done from two facts, open and approved. A closed document counts as not
// approved: the boxes stay enabled, but saving, approving and the line buttons are off, and take()
// drops the input.
void TFormMZ_KF::SetButtonStates()
{
    const bool open = rx_.isOpen();
    const bool approved = open && rx_.approved();
    btOK->setEnabled(open && !approved);
    btSave->setEnabled(open && !approved);
    btNotOK->setEnabled(approved);
    SetControlsEnabled(this, !approved, 5);
    // Goes over the kColumns entries marked editable and leaves the other columns read-only, also
    // when the approval is taken back.
    for (GridColumn& c : DBGridEh1->columns())
        for (const auto& lc : kColumns)
            if (lc.editable && c.field.compare(QLatin1String(lc.field), Qt::CaseInsensitive) == 0)
                c.readOnly = approved;
    DBGridEh1->applyColumns();
    navInsert->setEnabled(open && !approved);
    navDelete->setEnabled(open && !approved);
    btUpload->setEnabled(approved);
    // Comes after SetControlsEnabled(), which could otherwise enable the date again. gather() then
    // sees the disabled box and leaves RQ as it is.
    if (!approved && dm_.Settings.DenyChangeBillDate)
        DateTimePicker_RQ->setEnabled(false);
}

// The one way in for plain header boxes. Input is dropped while the form is being filled, while no
// document is open and while the document is locked.
void TFormMZ_KF::take(const char* column, const QVariant& value)
{
    if (showing_ || !rx_.isOpen() || rx_.document().locked())
        return;
    rx_.document().setHeaderValue(QString::fromLatin1(column), value);
}

// Brings in what is still just in the controls. A button pressed by its shortcut can run while a
// code box or a grid cell has the focus, before editingFinished has looked the code up.
void TFormMZ_KF::gather()
{
    if (!rx_.isOpen())
        return;
    DBGridEh1->commitEdit();
    if (DBEdit_BM->isModified())
        patientTyped();
    if (DBEdit_JBBM->isModified())
        diseaseTyped();
    if (DBEdit_YZ->isModified())
        adviceTyped();
    // The date box has no handler of its own, so its value reaches the header here and not while
    // it is being changed.
    if (!rx_.document().locked() && DateTimePicker_RQ->isEnabled())
        rx_.document().setHeaderValue(QStringLiteral("RQ"), DateTimePicker_RQ->dateTime());
}

// A column not in this list, such as the empty name of a result without a field, leaves the focus
// where it is.
void TFormMZ_KF::focusField(const QString& column)
{
    const std::pair<const char*, QWidget*> places[] = {
        {"XM", DBEdit_XM},        {"XB", DBComboBox_XB},         {"DH", DBEdit_DH},           {"ZDJG", DBMemo_ZDJG},
        {"BMBM", DBLookupComboboxEh_BM}, {"KSBM", DBLookupComboboxEh_KS}, {"YSBM", DBLookupComboboxEh_YS}};
    for (const auto& [c, w] : places)
        if (column == QLatin1String(c))
            w->setFocus();
}

// Shows what the document made of the header and lines first, because refilling could move the
// cursor set afterwards. A row of -1 means that no line is meant; otherwise the cursor goes to its
// total ZL.
void TFormMZ_KF::afterResult(const DocResult& r)
{
    showHeader();
    showLines();
    focusField(r.focusField);
    if (r.focusRow >= 0)
        setCurrentLine(r.focusRow, QStringLiteral("ZL"));
}

// Returns true when the document was saved, and false when it was refused, is approved or isn't
// open.
bool TFormMZ_KF::btSaveClick()
{
    if (!rx_.isOpen() || rx_.approved())
        return false;
    gather();
    const DocResult r = rx_.Save(false, this);
    afterResult(r);
    return r.ok;
}

// The offered number goes through the same load() as a typed one. The signal is blocked so that
// filling the box isn't taken for a number typed by the user.
void TFormMZ_KF::btADDClick()
{
    const QString next = rx_.document().OfferNumber();
    {
        const QSignalBlocker hold(Edit_ID);
        Edit_ID->setText(next);
    }
    load(next);
}

// Saves first and prints nothing if that fails. Unlike btSaveClick() it also runs on an approved
// prescription.
void TFormMZ_KF::btPrintClick()
{
    if (!rx_.isOpen())
        return;
    gather();
    const DocResult r = rx_.Save(true, this);
    afterResult(r);
    if (r.ok)
        PrintHeader(this, dm_, rx_.document(), QStringLiteral("CFD"), QStringLiteral("处方单"), 0, true);
}

void TFormMZ_KF::btFormatClick() { OpenPrintFormatSetup(dm_, QStringLiteral("DJ"), QStringLiteral("CFD")); }

void TFormMZ_KF::btOKClick()
{
    if (!rx_.isOpen() || rx_.approved())
        return;
    gather();
    const DocResult r = rx_.Approve(this);
    afterResult(r);
    // Approval changes the form from editable to locked; afterResult() refreshes the data but not
    // the buttons.
    SetButtonStates();
}

void TFormMZ_KF::btNotOKClick()
{
    if (!rx_.isOpen() || !rx_.approved())
        return;
    // The document may refuse before anything is changed; its reason is shown and the approval
    // stays. Nothing is gathered here, since an approved prescription takes no input.
    const PendingMessage refusal = rx_.document().UnapprovalRefusal();
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal);
        return;
    }
    const DocResult r = rx_.Unapprove(this);
    afterResult(r);
    SetButtonStates();
}

// Typed code, partner picker, member card and insurance card all end here. The FillPatient()
// called is a free function that writes the patient into the document, not this method.
void TFormMZ_KF::fillPatient(const QString& code)
{
    FillPatient(rx_.document(), code);
    showHeader();
}

void TFormMZ_KF::patientTyped()
{
    // Cleared before the search, because a window opened by it takes the focus from the box, and
    // editingFinished would start the same search again.
    DBEdit_BM->setModified(false);
    if (showing_ || !rx_.isOpen() || rx_.document().locked())
        return;
    const QString typed = DBEdit_BM->text().trimmed();
    if (typed.isEmpty())
        return;
    QString code;
    bool found = false;
    // A result of true fills the header with the code. False with found false also fills it, from
    // whatever code holds, and puts the focus back in the box. False with found true leaves the
    // header alone and just returns the focus.
    if (FindPatient(dm_, this, typed, code, found) || !found) {
        fillPatient(code);
        if (!found)
            DBEdit_BM->setFocus();
    } else {
        DBEdit_BM->setFocus();
    }
}

// Unlike the patient code, an emptied box is passed on to DiseaseTyped() as well.
void TFormMZ_KF::diseaseTyped()
{
    DBEdit_JBBM->setModified(false);
    if (showing_ || !rx_.isOpen() || rx_.document().locked())
        return;
    DiseaseTyped(rx_.document(), DBEdit_JBBM->text());
    showHeader();
}

void TFormMZ_KF::btChoiceJBClick()
{
    if (!rx_.isOpen() || rx_.document().locked())
        return;
    if (ChooseDisease(rx_.document()))
        showHeader();
}

void TFormMZ_KF::btChoiceWLDWClick()
{
    if (!rx_.isOpen() || !Pickers::Require(QStringLiteral("TFormChoiceWldw"), QStringLiteral("往来单位"), this))
        return;
    QString code, name;
    if (PickPartner(code, name, QStringLiteral("KH")))
        fillPatient(code);
}

void TFormMZ_KF::btReadHYKClick()
{
    if (!rx_.isOpen() || !Pickers::Require(QStringLiteral("TFormInputCard"), QStringLiteral("会员卡"), this))
        return;
    QString member, card;
    if (InputMemberCard(member, card))
        fillPatient(member);
}

void TFormMZ_KF::btReadYBKClick()
{
    if (!rx_.isOpen() || !dm_.CheckInsuranceConfigured(this))
        return;
    QString member, card;
    if (dm_.ReadInsuranceCard(this, member, card, 1))
        fillPatient(member);
}

void TFormMZ_KF::navInsertClick()
{
    if (!rx_.isOpen())
        return;
    // The open cell is committed before the lines shift, so its value goes to the line it was
    // typed in.
    DBGridEh1->commitEdit();
    // Inserts below the current line: on row 0 the new line becomes row 1, and on an empty list -1
    // + 1 gives row 0.
    const int row = rx_.document().InsertLine(std::max(0, currentLine() + 1));
    if (row < 0)
        return;
    showLines();
    setCurrentLine(row, QStringLiteral("YPBM"));
}

void TFormMZ_KF::navDeleteClick()
{
    const int row = currentLine();
    if (!rx_.isOpen() || row < 0)
        return;
    DBGridEh1->commitEdit();
    if (!rx_.document().RemoveLine(row, this))
        return;
    showLines();
    // The cursor stays on the same row number or goes to the new last one: removing row 2 of three
    // lines leads to row 1. With no line left the value is -1, which setCurrentLine() ignores.
    setCurrentLine(std::min(row, model_->rowCount() - 1));
}

// True means the window may close. The open cell is committed first so that it counts as a pending
// change; an approved or unchanged prescription isn't asked about, and the preselected answer is
// No.
bool TFormMZ_KF::closeQuestion()
{
    DBGridEh1->commitEdit();
    if (!rx_.isOpen() || rx_.approved() || !rx_.document().HasPendingUpdates())
        return true;
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                  mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

// The exit button and the Escape key both come here, so both ask before unsaved input is lost.
void TFormMZ_KF::reject()
{
    if (closeQuestion())
        QDialog::reject();
}

void TFormMZ_KF::closeEvent(QCloseEvent* event)
{
    if (!closeQuestion()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormMZ_KF::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter is offered to the focus handling first; QDialog would otherwise use it to press its
    // default button.
    if (EnterToNextControl(this, focusWidget(), event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

// ---- Re-visit, phrases, advice and upload -------------------------------------------------------

void TFormMZ_KF::addRecordAids(QHBoxLayout* bar, QGridLayout* grid, QHBoxLayout* advice)
{
    btAgain = Button(this, "btAgain", QStringLiteral("复诊[&A]"));
    btUpload = Button(this, "btUpload", QStringLiteral("上传处方(&U)"));
    btUpload->setEnabled(false);
    // Each place is worked out from the neighbouring button, so a button inserted earlier in the
    // bar doesn't shift this one wrongly.
    bar->insertWidget(bar->indexOf(btADD) + 1, btAgain);
    bar->insertWidget(bar->indexOf(btFormat) + 1, btUpload);
    btnChoiceZS = Button(this, "btnChoiceZS", QStringLiteral("…"), 9);
    btnChoiceJWS = Button(this, "btnChoiceJWS", QStringLiteral("…"), 9);
    btnChoiceTJ = Button(this, "btnChoiceTJ", QStringLiteral("…"), 9);
    btnChoiceYZ = Button(this, "btnChoiceYZ", QStringLiteral("…"), 9);
    // Reads the memo's cell from the grid and puts the button into the next column: DBMemo_TJ
    // stands in row 5, column 5, so its button goes to column 6.
    const auto beside = [grid](QWidget* memo, QWidget* button) {
        const int at = grid->indexOf(memo);
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        grid->addWidget(button, row, column + 1);
    };
    beside(DBMemo_ZS, btnChoiceZS);
    beside(DBMemo_JWS, btnChoiceJWS);
    beside(DBMemo_TJ, btnChoiceTJ);
    advice->insertWidget(advice->indexOf(DBEdit_YZ) + 1, btnChoiceYZ);
    connect(btAgain, &QPushButton::clicked, this, [this] { btAgainClick(); });
    connect(btUpload, &QPushButton::clicked, this, [this] { btUploadClick(); });
    connect(btnChoiceZS, &QPushButton::clicked, this, [this] { btnChoiceZSClick(); });
    connect(btnChoiceJWS, &QPushButton::clicked, this, [this] { btnChoiceJWSClick(); });
    connect(btnChoiceTJ, &QPushButton::clicked, this, [this] { btnChoiceTJClick(); });
    connect(btnChoiceYZ, &QPushButton::clicked, this, [this] { btnChoiceYZClick(); });
    // A typed advice is looked up, never stored as typed.
    connect(DBEdit_YZ, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_YZ->isModified())
            adviceTyped();
    });
}

// Copies an earlier prescription into a new one. A new document is filled in place from the
// patient's history; from a stored one a new document is started and takes its copy. In both cases
// the form is refreshed at the end, with the cursor on the first line.
void TFormMZ_KF::btAgainClick()
{
    if (!rx_.isOpen())
        return;
    // A patient code typed just before has to be in the header when the history is searched.
    gather();
    GoodsDocument& d = rx_.document();
    if (d.isNew()) {
        switch (RevisitIntoNew(d)) {
        case RevisitStep::NeedsPatient:
            WarnIfNotChosen(this, QString(), QStringLiteral("会员"));
            DBEdit_BM->setFocus();
            return;
        case RevisitStep::NoHistory:
            MsgBox(this, QStringLiteral("未找到该会员历史处方记录！"), QStringLiteral("提示："), mb::Ok | mb::IconInformation);
            return;
        case RevisitStep::Copied:
            break;
        }
    } else {
        // The stored one stays as it is; a new prescription under a new number takes its copy.
        const QString source = d.currentId();
        // The stored number is read beforehand, because btADDClick() makes another document the
        // current one.
        btADDClick();
        if (!rx_.isOpen() || !rx_.document().isNew() || !RevisitFromStored(rx_.document(), source))
            return;
    }
    showHeader();
    showLines();
    setCurrentLine(0);
}

// Hands the memo's text to the picker as "Text" and takes the composed text back under the same
// key, where it replaces the whole field. A cancelled picker or an empty result leaves the field
// as it was.
void TFormMZ_KF::choosePhrase(const QString& picker, const QString& label, const char* column, QPlainTextEdit* memo)
{
    if (!rx_.isOpen() || rx_.document().locked() || !Pickers::Require(picker, label, this))
        return;
    Pickers::Request request;
    request.args.insert(QStringLiteral("Text"), memo->toPlainText());
    QVariantMap result;
    if (!Pickers::Run(picker, request, &result))
        return;
    const QString composed = result.value(QStringLiteral("Text")).toString();
    if (composed.isEmpty())
        return;
    rx_.document().setHeaderValue(QString::fromLatin1(column), composed);
    showHeader();
}

void TFormMZ_KF::btnChoiceZSClick()
{
    choosePhrase(QStringLiteral("TFormMZ_ChoiceZS"), QStringLiteral("主述"), "ZS", DBMemo_ZS);
}

void TFormMZ_KF::btnChoiceJWSClick()
{
    choosePhrase(QStringLiteral("TFormMZ_ChoiceJWS"), QStringLiteral("既往史"), "JWS", DBMemo_JWS);
}

void TFormMZ_KF::btnChoiceTJClick()
{
    choosePhrase(QStringLiteral("TFormMZ_ChoiceTJ"), QStringLiteral("体格检查"), "TJ", DBMemo_TJ);
}

// The header is shown again even for an empty advice, so the box returns to the stored text
// instead of keeping what was typed.
void TFormMZ_KF::takeAdvice(const QString& advice)
{
    if (!advice.isEmpty())
        rx_.document().setHeaderValue(QStringLiteral("YZ"), advice);
    showHeader();
}

void TFormMZ_KF::btnChoiceYZClick()
{
    if (!rx_.isOpen() || rx_.document().locked() ||
        !Pickers::Require(QStringLiteral("TFormMZ_ChoiceYZ"), QStringLiteral("医嘱"), this))
        return;
    Pickers::Request request;
    QVariantMap result;
    if (Pickers::Run(QStringLiteral("TFormMZ_ChoiceYZ"), request, &result))
        takeAdvice(result.value(QStringLiteral("ChosenAdvice")).toString());
}

// Takes a typed advice when exactly one entry matches. With none or several the box goes back to
// the stored text and the picker opens, so this can happen in the middle of gather(). An emptied
// box restores the stored advice rather than clearing it.
void TFormMZ_KF::adviceTyped()
{
    DBEdit_YZ->setModified(false);
    if (showing_ || !rx_.isOpen() || rx_.document().locked())
        return;
    const QString typed = DBEdit_YZ->text().trimmed();
    if (typed.isEmpty()) {
        showHeader();
        return;
    }
    const QStringList found = FindAdvice(dm_.MainConnection, typed);
    if (found.size() == 1) {
        takeAdvice(found.first());
        return;
    }
    // Restores the box before the picker opens, so cancelling leaves the stored advice on screen.
    showHeader();
    btnChoiceYZClick();
}

void TFormMZ_KF::btUploadClick()
{
    if (!rx_.isOpen() || !rx_.approved() || !dm_.CheckInsuranceConfigured(this))
        return;
    const QString vendor = dm_.Settings.InsuranceVendor;
    // Only the national platform uploads prescriptions; another interface does nothing.
    if (vendor != insurance::kNational)
        return;
    InsuranceModule* module = dm_.Insurance();
    // module may be null, so the offer is asked for behind module &&, and RequireRunning() has to
    // pass before the pointer is used below.
    if (!insurance::RequireRunning(this, vendor, module, module && module->OffersPrescriptionUpload(),
                                   QStringLiteral("UploadPrescription")))
        return;
    // The upload goes ahead after the person's data was shown with success, and it sends the
    // prescription's number rather than the contents of the form.
    if (!module->ShowPersonInfo(this))
        return;
    module->UploadPrescription(this, rx_.document().currentId());
}

}  // namespace clinic
