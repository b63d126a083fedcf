/*
 * Runs the prescription dialog in its ordinary and veterinary editions: it builds the controls,
 * shows the one prescription held by rx_ and writes the user's edits back to it. CreateFor starts
 * a new prescription or loads one by number, after which showHeader, showLines, departmentChosen
 * and UpdateViewState bring the window in step. Edits travel the other way, header fields through
 * take and cells through model_, while showing_ keeps a display from being taken for an edit.
 * Saving, printing and on-site review finish the open cell, call rx_.Save and pass its result to
 * afterResult. The picker registry opens the window by name and returns the prescription's ID.
 */
#include "XS_CF_AddForm.h"

#include "PrescriptionHeader.h"
#include "PrescriptionPictures.h"
#include "PrescriptionReview.h"
#include "XS_CF_Audit0Form.h"
#include "XS_CF_Audit1Form.h"

#include "base/IniFile.h"
#include "db/RowSet.h"
#include "devices/IdentityCards.h"
#include "lists/Pickers.h"
#include "print/BillPrintValues.h"
#include "print/PreviewForm.h"
#include "print/PrintFormatForms.h"
#include "print/ShippedFormats.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/MsgUtils.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace clinic {

namespace {

const QString kNotice = QStringLiteral("提示：");
// The video-chat program of the veterinary edition, under the program folder.
const QString kVideoProgram = QStringLiteral("Palvio/palvio");

// The fields whose change runs the total-quantity rule.
bool recalculates(const QString& field)
{
    // Field names are compared exactly, so the caller passes them in upper case. ZL is not among
    // them: a total typed by hand stays until one of these four changes.
    return field == QLatin1String("YL") || field == QLatin1String("PL") || field == QLatin1String("TS") ||
           field == QLatin1String("JL");
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Tag 5 marks the controls that UpdateViewState switches through SetControlsEnabled. Edit_ID and
// the read-only boxes get 0 and stay out of that group. A maxLength of 0 keeps Qt's own limit.
QLineEdit* lineEdit(QWidget* parent, const char* name, int tag = 5, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setProperty("Tag", tag);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// A field's label; the buddy names the control it labels.
QLabel* label(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// The label of a control.
QLabel* labelOf(QWidget* parent, QWidget* control)
{
    // Finds a label by its buddy, so a control whose label was made without one gives null.
    // veterinaryLayout uses the result unchecked: what it passes here must have been labelled
    // through label or setBuddy.
    for (QLabel* l : parent->findChildren<QLabel*>())
        if (l->buddy() == control)
            return l;
    return nullptr;
}

QComboBox* comboBox(QWidget* parent, const char* name, bool editable, const QStringList& items = {})
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    c->setProperty("Tag", 5);
    c->addItems(items);
    return c;
}

// autoDefault is off so that Enter stays free for moving from field to field.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int tag = 0)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setProperty("Tag", tag);
    b->setAutoDefault(false);
    return b;
}

// A list's items replaced by words, the text shown kept.
void setItems(QComboBox* box, const QStringList& words)
{
    // Refilling changes the current text several times. Without the blocker, followBox would write
    // those passing texts into the header.
    const QSignalBlocker hold(box);
    const QString shown = box->currentText();
    box->clear();
    box->addItems(words);
    box->setCurrentIndex(-1);
    // Last, because setting the index also changes the edit text. A doctor missing from the new
    // department's list therefore stays shown. This works for editable boxes, which all callers
    // pass.
    box->setEditText(shown);
}

// An editable box shows any value: an age of "35" is not an item, so the index is -1 and the text
// "35". A fixed list can only show its own items and goes blank for others.
void showText(QComboBox* box, const QString& value)
{
    const int i = box->findText(value);
    if (box->isEditable()) {
        box->setCurrentIndex(i);
        box->setEditText(value);
    } else {
        box->setCurrentIndex(i);
    }
}

}  // namespace

// Returns the window filled but not shown. A blank id starts a new prescription, any other is
// loaded as if typed into the number box.
TFormXS_CF_Add* TFormXS_CF_Add::CreateFor(QWidget* owner, TFormDM& dm, const RowSet* incompatible,
                                          const QString& memberCode, const QString& id, int mode,
                                          PrescriptionEdition edition)
{
    auto* w = new TFormXS_CF_Add(owner, dm, incompatible, memberCode, mode, edition);
    const QString number = id.trimmed();
    if (number.isEmpty()) {
        w->rx_.New();
        w->Edit_ID->setText(w->rx_.document().currentId());
        // The box shows the document's own number, so leaving it must not start a load.
        w->numberDirty_ = false;
        w->showHeader();
        w->showLines();
        // Fills the doctor and dispenser lists and the stock department from the new header's
        // department, as load does for a stored prescription.
        w->departmentChosen();
        w->UpdateViewState();
        if (w->rx_.isOpen())
            w->setCurrentLine(0, QStringLiteral("YPBM"));
    } else {
        // The box's limit is for typing: a longer number handed in (an imported one) stays whole.
        if (number.size() > w->Edit_ID->maxLength())
            w->Edit_ID->setMaxLength(int(number.size()));
        w->Edit_ID->setText(number);
        // setText does not emit textEdited, so the flag is set by hand. Edit_IDExit would return
        // without loading otherwise.
        w->numberDirty_ = true;
        w->Edit_IDExit();
    }
    return w;
}

// The order matters: controls first, then buildAids and the veterinary changes that need them,
// then the word lists, the grid's model and last the signal connections. Filling the lists before
// connecting keeps their first items out of the header.
TFormXS_CF_Add::TFormXS_CF_Add(QWidget* owner, TFormDM& dm, const RowSet* incompatible, const QString& memberCode,
                               int mode, PrescriptionEdition edition)
    : QDialog(owner), dm_(dm), mode_(mode), rx_(dm, this, memberCode, edition)
{
    // Both settings are read once per window and fall back to 1 when the key is absent.
    reviewMode_ = dm_.IniDefault->ReadInteger(QStringLiteral("CFD"), QStringLiteral("SFLX"), 1);
    verifyMode_ = dm_.IniDefault->ReadInteger(QStringLiteral("CFD"), QStringLiteral("YZLX"), 1);
    setObjectName(veterinary() ? QStringLiteral("FormXS_CF_Add_SY") : QStringLiteral("FormXS_CF_Add"));
    setWindowTitle(QStringLiteral("处方单"));
    // The line rules work on the same document as the window. departmentChosen later puts the
    // stock department into this context.
    lines_ = std::make_unique<PrescriptionLines>(LineContext{dm_, rx_.document(), this, incompatible, {}});
    lines_->context().veterinary = veterinary();
    // A new prescription's number is drawn at its first save; the box shows the drawn one.
    rx_.document().numberDrawn = [this](const QString&, const QString& drawn) {
        const QSignalBlocker hold(Edit_ID);
        Edit_ID->setText(drawn);
        // The drawn number belongs to the prescription already open, so leaving the box must not
        // load it again.
        numberDirty_ = false;
    };

    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    top->addLayout(head);
    int r = 0;
    // Each field takes two grid columns, label and control. Column 0 with span 2 puts the label in
    // 0 and the control over 1 to 3, just short of the label of column 2 in 4.
    const auto field = [&](int row, int column, const QString& label, QWidget* control, int span = 1) {
        head->addWidget(clinic::label(this, label, control), row, column * 2);
        head->addWidget(control, row, column * 2 + 1, 1, span * 2 - 1);
    };

    // Tag 0 keeps the number box usable while everything else is switched off, so another
    // prescription can be called up from a closed or locked one.
    Edit_ID = lineEdit(this, "Edit_ID", 0, 30);
    DateRQ = new QDateTimeEdit(this);
    DateRQ->setObjectName(QStringLiteral("DateRQ"));
    DateRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    DateRQ->setCalendarPopup(true);
    DateRQ->setProperty("Tag", 5);
    DBLookupComboboxEh_BM = comboBox(this, "DBLookupComboboxEh_BM", false);
    Edit_BMMC = lineEdit(this, "Edit_BMMC", 0);
    Edit_BMMC->setReadOnly(true);
    field(r, 0, QStringLiteral("处方单号："), Edit_ID);
    field(r, 1, QStringLiteral("开方日期："), DateRQ);
    auto* dept = new QHBoxLayout;
    dept->addWidget(DBLookupComboboxEh_BM, 1);
    dept->addWidget(Edit_BMMC, 1);
    // This label has no buddy, so labelOf cannot find one for the department box.
    head->addWidget(new QLabel(QStringLiteral("部    门："), this), r, 4);
    head->addLayout(dept, r, 5);
    ++r;

    Edit_XM = lineEdit(this, "Edit_XM");
    btChoiceWLDW = button(this, "btChoiceWLDW", QStringLiteral("…"), 5);
    auto* name = new QHBoxLayout;
    name->addWidget(Edit_XM, 1);
    name->addWidget(btChoiceWLDW);
    head->addWidget(label(this, QStringLiteral("姓    名："), Edit_XM), r, 0);
    head->addLayout(name, r, 1);
    ComboBox_XB = comboBox(this, "ComboBox_XB", false, {QStringLiteral("男"), QStringLiteral("女")});
    field(r, 1, QStringLiteral("性    别："), ComboBox_XB);
    ComboBox_NL = comboBox(this, "ComboBox_NL", true, {QStringLiteral("小孩"), QStringLiteral("成人"), QStringLiteral("老人")});
    field(r, 2, QStringLiteral("年    龄："), ComboBox_NL);
    ++r;
    Edit_SR = lineEdit(this, "Edit_SR", 5, 10);
    field(r, 0, QStringLiteral("出生日期："), Edit_SR);
    Edit_SFZH = lineEdit(this, "Edit_SFZH", 5, 50);
    field(r, 1, QStringLiteral("身份证号："), Edit_SFZH);
    Edit_DH = lineEdit(this, "Edit_DH", 5, 50);
    field(r, 2, QStringLiteral("联系电话："), Edit_DH);
    ++r;
    Edit_DZ = lineEdit(this, "Edit_DZ", 5, 255);
    field(r, 0, QStringLiteral("家庭住址："), Edit_DZ, 2);
    Edit_hi_rxno = lineEdit(this, "Edit_hi_rxno", 5, 255);
    field(r, 2, QStringLiteral("门诊处方号："), Edit_hi_rxno);
    ++r;
    ComboBox_CFLY = comboBox(this, "ComboBox_CFLY", true);
    field(r, 0, QStringLiteral("处方来源："), ComboBox_CFLY);
    ComboBox_CFLX = comboBox(this, "ComboBox_CFLX", true);
    field(r, 1, QStringLiteral("处方类型："), ComboBox_CFLX);
    ComboBox_BL = comboBox(this, "ComboBox_BL", true,
                           {"0", "5", "10", "15", "20", "25", "30"});
    field(r, 2, QStringLiteral("上浮比例："), ComboBox_BL);
    ++r;
    ComboBox_CFYS = comboBox(this, "ComboBox_CFYS", true);
    field(r, 0, QStringLiteral("处方医师："), ComboBox_CFYS);
    ComboBox_TPRY = comboBox(this, "ComboBox_TPRY", true);
    field(r, 1, QStringLiteral("调配人员："), ComboBox_TPRY);
    // Filled by showHeader from SFYS alone; the reviewer's name is not typed here.
    Edit_SFYS = lineEdit(this, "Edit_SFYS", 0);
    Edit_SFYS->setReadOnly(true);
    field(r, 2, QStringLiteral("审方药师："), Edit_SFYS);
    ++r;
    Edit_JBBM = lineEdit(this, "Edit_JBBM");
    btChoiceJB = button(this, "btChoiceJB", QStringLiteral("…"), 5);
    Memo_ZDJG = new QPlainTextEdit(this);
    Memo_ZDJG->setObjectName(QStringLiteral("Memo_ZDJG"));
    Memo_ZDJG->setProperty("Tag", 5);
    Memo_ZDJG->setFixedHeight(48);
    MemoEnterKeys(Memo_ZDJG);
    auto* diagnosis = new QHBoxLayout;
    diagnosis->addWidget(Edit_JBBM);
    diagnosis->addWidget(btChoiceJB);
    diagnosis->addWidget(Memo_ZDJG, 3);
    head->addWidget(label(this, QStringLiteral("诊断结果："), Memo_ZDJG), r, 0);
    head->addLayout(diagnosis, r, 1, 1, 3);
    Edit_GJBM = lineEdit(this, "Edit_GJBM", 0);
    Edit_GJBM->setReadOnly(true);
    field(r, 2, QStringLiteral("国家编码："), Edit_GJBM);
    ++r;
    ComboBox_BZ = comboBox(this, "ComboBox_BZ", true);
    field(r, 0, QStringLiteral("备    注："), ComboBox_BZ, 2);
    CheckBox_YJ = new QCheckBox(QStringLiteral("永久处方"), this);
    CheckBox_YJ->setObjectName(QStringLiteral("CheckBox_YJ"));
    CheckBox_YJ->setProperty("Tag", 5);
    head->addWidget(CheckBox_YJ, r, 4);

    auto* cards = new QHBoxLayout;
    top->addLayout(cards);
    btReadSFZ = button(this, "btReadSFZ", QStringLiteral("[&1] 阅读身份证"), 5);
    btReadHYK = button(this, "btReadHYK", QStringLiteral("[&2] 阅读会员卡"), 5);
    btVidio = button(this, "btVidio", QStringLiteral("[&3] 阅读医保卡"), 5);
    for (QPushButton* b : {btReadSFZ, btReadHYK, btVidio})
        cards->addWidget(b);
    cards->addStretch(1);
    Label_Codebar = new QLabel(QStringLiteral("药品条码[F2]："), this);
    Edit_Codebar = lineEdit(this, "Edit_Codebar");
    Edit_KCSL = lineEdit(this, "Edit_KCSL", 0);
    Edit_KCSL->setReadOnly(true);
    Edit_KCSL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cards->addWidget(Label_Codebar);
    cards->addWidget(Edit_Codebar, 1);
    cards->addWidget(label(this, QStringLiteral("可用库存："), Edit_KCSL));
    cards->addWidget(Edit_KCSL);

    auto* nav = new QHBoxLayout;
    top->addLayout(nav);
    navFirst = button(this, "navFirst", QStringLiteral("|<"));
    navPrior = button(this, "navPrior", QStringLiteral("<"));
    navNext = button(this, "navNext", QStringLiteral(">"));
    navLast = button(this, "navLast", QStringLiteral(">|"));
    navInsert = button(this, "navInsert", QStringLiteral("+"));
    navDelete = button(this, "navDelete", QStringLiteral("-"));
    for (QPushButton* b : {navFirst, navPrior, navNext, navLast, navInsert, navDelete})
        nav->addWidget(b);
    nav->addStretch(1);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    top->addWidget(DBGridEh1, 1);
    // The veterinary edition knows no platform prescriptions and shows its pictures unstamped.
    Pictures = new PrescriptionPictures(
        dm_, rx_.document(), veterinary() ? PictureOptions{false, false} : PictureOptions{}, this);
    top->addWidget(Pictures);

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    btSave1 = button(this, "btSave1", QStringLiteral("保存[&S]"));
    btSubmit = button(this, "btSubmit", QStringLiteral("提交[&S]"));
    btDefault = button(this, "btDefault", QStringLiteral("设为默认"));
    btCancel = button(this, "btCancel", QStringLiteral("取消默认"));
    btFormat = button(this, "btFormat", QStringLiteral("打印格式"));
    btPrint = button(this, "btPrint", QStringLiteral("打印[&P]"));
    btAgain = button(this, "btAgain", QStringLiteral("复诊[&A]"));
    btExit = button(this, "btExit", QStringLiteral("退出[&E]"));
    for (QPushButton* b : {btSave1, btSubmit, btDefault, btCancel, btFormat, btPrint, btAgain, btExit})
        buttons->addWidget(b);
    // Needs the grid in top and btExit in buttons, since the aids are inserted before them.
    buildAids(top, buttons);
    buildMedicineList(top);
    // Swaps finished controls and looks up their labels, so it comes after all header fields and
    // the stock box are made.
    if (veterinary())
        veterinaryLayout(head);

    // Lists: departments the operator may see, clinic sections included; the vocabularies.
    {
        RowSet departments(dm_.MainConnection);
        LoadDepartmentLookup(dm_, departments, false, true, QString());
        // Each item carries its department code as data: showHeader searches for it there, and the
        // change handler reads it back for BMBM.
        FillLookupBox(DBLookupComboboxEh_BM, departments, QStringLiteral("BM"), QStringLiteral("MC"));
    }
    setItems(ComboBox_CFLY, PrescriptionWords(dm_.MainConnection, QStringLiteral("LY")));
    setItems(ComboBox_CFLX, PrescriptionWords(dm_.MainConnection, QStringLiteral("LX")));
    setItems(ComboBox_BZ, PrescriptionWords(dm_.MainConnection, QStringLiteral("BZ")));

    // The grid over the lines.
    model_ = new RowSetModel(rx_.document().lines(), this);
    DBGridEh1->setModel(model_);
    {
        QList<GridColumn>& columns = DBGridEh1->columns();
        // Everything starts hidden and read-only, so a field of the rows that the edition's column
        // list does not name cannot appear or be edited.
        for (GridColumn& c : columns) {
            c.visible = false;
            c.readOnly = true;
        }
        const QStringList dw = PrescriptionWords(dm_.MainConnection, QStringLiteral("DW"));
        const QStringList yf = PrescriptionWords(dm_.MainConnection, QStringLiteral("YF"));
        const QStringList pl = PrescriptionWords(dm_.MainConnection, QStringLiteral("PL"));
        QTableView* view = DBGridEh1->view();
        int place = 0;
        for (const DocColumn& lc : PrescriptionLineColumns(rx_.edition())) {
            // A listed column that the rows lack is skipped without using up a place.
            const int i = DBGridEh1->columnOf(QString::fromLatin1(lc.field));
            if (i < 0)
                continue;
            GridColumn& c = columns[i];
            c.title = QString::fromUtf8(lc.title);
            c.visible = lc.visible;
            c.readOnly = !lc.editable;
            if (lc.editable)
                c.titleColor = Qt::blue;
            // Doses and totals show the four places they are kept with.
            if (QStringList{QStringLiteral("YL"), QStringLiteral("JL"), QStringLiteral("ZL")}.contains(c.field.toUpper()))
                c.decimals = veterinary() ? 2 : 4;
            if (c.field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0) {
                c.ellipsis = true;
                c.footer = QStringLiteral("合  计");
            }
            if (c.field.compare(QLatin1String("DW"), Qt::CaseInsensitive) == 0)
                c.pickList = dw;
            if (c.field.compare(QLatin1String("YF"), Qt::CaseInsensitive) == 0)
                c.pickList = yf;
            if (c.field.compare(QLatin1String("PL"), Qt::CaseInsensitive) == 0)
                c.pickList = pl;
            // Moves only the visual place. The logical index stays i, so columnOf and the model's
            // columns still agree. The visual index is asked for each time because every move
            // shifts the columns between.
            view->horizontalHeader()->moveSection(view->horizontalHeader()->visualIndex(i), place++);
        }
        DBGridEh1->applyColumns();
    }
    // A code typed into the code cell is looked up; the fill writes the line itself.
    model_->beforeEdit = [this](int row, int column, const QVariant& value) {
        const QString field = rx_.document().lines().columns()[column].name;
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) != 0)
            return true;
        const QString typed = value.toString().trimmed();
        // A blank entry is refused, so clearing the cell does not clear the line's code.
        if (typed.isEmpty())
            return false;
        // Passed by reference: the fill may end on another line than the one typed in, and the
        // cursor follows it.
        int at = row;
        if (lines_->FillLineFromDrug(typed, TypedCode, at)) {
            model_->refresh();
            // On to the first thing to type: the dose, or the total in the veterinary edition.
            setCurrentLine(at, veterinary() ? QStringLiteral("ZL") : QStringLiteral("YL"));
            showStock();
        } else {
            stepBack(*DBGridEh1, row);
        }
        return false;
    };
    // Runs the rules after a cell edit. A display sets showing_ and is ignored, as is the signal
    // lineEdited sends for ZL. The name is raised to upper case for recalculates.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex&) {
        if (showing_ || !from.isValid())
            return;
        lineEdited(from.row(), rx_.document().lines().columns()[from.column()].name.toUpper());
    });
    connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int row, const QString& field) {
        if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) != 0 || !rx_.isOpen() || rx_.locked())
            return;
        // Picking from stock needs a department, so the picker does not open without one and the
        // focus goes to the box that lacks it.
        if (WarnIfEmpty(this, DBLookupComboboxEh_BM->currentData().toString(), QStringLiteral("部门"))) {
            DBLookupComboboxEh_BM->setFocus();
            return;
        }
        int at = row;
        bool failed = false;
        if (lines_->PickFromStock(at, &failed)) {
            model_->refresh();
            setCurrentLine(at, veterinary() ? QStringLiteral("ZL") : QStringLiteral("YL"));
        }
        // Only the veterinary edition steps back after a failed pick; the ordinary one leaves the
        // cursor on the code cell.
        if (failed && veterinary())
            stepBack(*DBGridEh1, at);
    });
    // Connected after setModel, because a Qt view gets a new selection model together with a new
    // model.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showStock(); });

    // Header controls into the header row as they change.
    const auto follow = [this](QLineEdit* e, const char* column) {
        // textEdited comes from typing alone, so the setText calls in showHeader do not write
        // back.
        connect(e, &QLineEdit::textEdited, this, [this, column](const QString& t) { take(column, t); });
    };
    follow(Edit_XM, "XM");
    follow(Edit_DZ, "DZ");
    follow(Edit_DH, "DH");
    follow(Edit_hi_rxno, "hi_rxno");
    const auto followBox = [this](QComboBox* box, const char* column) {
        // Unlike textEdited, this signal also comes from changes made in code, hence the test of
        // showing_.
        connect(box, &QComboBox::currentTextChanged, this, [this, column](const QString& t) {
            if (!showing_)
                take(column, t);
        });
    };
    followBox(ComboBox_XB, "XB");
    followBox(ComboBox_NL, "NL");
    followBox(ComboBox_CFLY, "CFLY");
    followBox(ComboBox_CFLX, "CFLX");
    followBox(ComboBox_CFYS, "CFYS");
    followBox(ComboBox_TPRY, "TPRY");
    followBox(ComboBox_BZ, "BZ");
    connect(ComboBox_BL, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (showing_)
            return;
        bool ok = false;
        // Text that is no number becomes null rather than 0: "15" stores 15.0, while "" or "abc"
        // stores null and shows as blank.
        const double v = t.trimmed().toDouble(&ok);
        take("BL", ok ? QVariant(v) : QVariant());
    });
    connect(CheckBox_YJ, &QCheckBox::toggled, this, [this](bool on) {
        // Stored as "T" or "F". showHeader ticks the box for "T" alone, so null shows unticked.
        if (!showing_)
            take("YJ", on ? QStringLiteral("T") : QStringLiteral("F"));
    });
    connect(Memo_ZDJG, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            take("ZDJG", Memo_ZDJG->toPlainText());
    });
    // Derived fields: the identity number, the birth date, the diagnosis code.
    connect(Edit_SFZH, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the focus merely passes through. isModified is true only
        // after typing, so an untouched number does not overwrite the fields derived from it.
        if (!rx_.isOpen() || rx_.locked() || !Edit_SFZH->isModified())
            return;
        // Cleared before the work, since Enter and the later loss of focus each send the signal
        // and the second must do nothing.
        Edit_SFZH->setModified(false);
        IdNumberTyped(rx_.document(), Edit_SFZH->text().trimmed());
        showHeader();
    });
    connect(Edit_SR, &QLineEdit::editingFinished, this, [this] {
        if (!rx_.isOpen() || rx_.locked() || !Edit_SR->isModified())
            return;
        Edit_SR->setModified(false);
        BirthDateTyped(rx_.document(), Edit_SR->text().trimmed());
        // The derivation writes to the header, not to the controls, so the whole header is shown
        // again.
        showHeader();
    });
    connect(Edit_JBBM, &QLineEdit::editingFinished, this, [this] {
        if (!rx_.isOpen() || rx_.locked() || !Edit_JBBM->isModified())
            return;
        Edit_JBBM->setModified(false);
        DiseaseTyped(rx_.document(), Edit_JBBM->text().trimmed());
        showHeader();
    });
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] {
        if (showing_ || !rx_.isOpen())
            return;
        // The code goes into the header first, because departmentChosen reads it from there.
        if (!rx_.locked())
            take("BMBM", DBLookupComboboxEh_BM->currentData().toString());
        departmentChosen();
    });

    // The first keystroke closes the prescription, so its data do not stand under a number that is
    // not theirs. The load waits until the box is left, not for each character.
    connect(Edit_ID, &QLineEdit::textEdited, this, [this] {
        numberDirty_ = true;
        rx_.document().Close();
        showing_ = true;
        model_->refresh();
        showing_ = false;
        UpdateViewState();
    });
    connect(Edit_ID, &QLineEdit::editingFinished, this, &TFormXS_CF_Add::Edit_IDExit);
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, &TFormXS_CF_Add::Edit_CodebarEnter);
    connect(btSave1, &QPushButton::clicked, this, [this] { btSave1Click(); });
    connect(btDefault, &QPushButton::clicked, this, &TFormXS_CF_Add::btDefaultClick);
    connect(btCancel, &QPushButton::clicked, this, &TFormXS_CF_Add::btCancelClick);
    connect(btFormat, &QPushButton::clicked, this, &TFormXS_CF_Add::btFormatClick);
    connect(btPrint, &QPushButton::clicked, this, &TFormXS_CF_Add::btPrintClick);
    connect(btAgain, &QPushButton::clicked, this, &TFormXS_CF_Add::btAgainClick);
    connect(btSubmit, &QPushButton::clicked, this, &TFormXS_CF_Add::btSubmitClick);
    // Goes to the window's own reject, which asks about unsaved data.
    connect(btExit, &QPushButton::clicked, this, &TFormXS_CF_Add::reject);
    connect(btChoiceWLDW, &QPushButton::clicked, this, &TFormXS_CF_Add::btChoiceWLDWClick);
    connect(btReadHYK, &QPushButton::clicked, this, &TFormXS_CF_Add::btReadHYKClick);
    connect(btVidio, &QPushButton::clicked, this, &TFormXS_CF_Add::btVidioClick);
    connect(btReadSFZ, &QPushButton::clicked, this, &TFormXS_CF_Add::btReadSFZClick);
    connect(btChoiceJB, &QPushButton::clicked, this, &TFormXS_CF_Add::btChoiceJBClick);
    connect(navFirst, &QPushButton::clicked, this, [this] { setCurrentLine(0); });
    connect(navPrior, &QPushButton::clicked, this, [this] { setCurrentLine(std::max(0, currentLine() - 1)); });
    // With no lines the target is -1, which setCurrentLine ignores; on the last line the cursor
    // stays.
    connect(navNext, &QPushButton::clicked, this, [this] {
        setCurrentLine(std::min(rx_.document().lines().count() - 1, currentLine() + 1));
    });
    connect(navLast, &QPushButton::clicked, this, [this] { setCurrentLine(rx_.document().lines().count() - 1); });
    connect(navInsert, &QPushButton::clicked, this, &TFormXS_CF_Add::navInsertClick);
    connect(navDelete, &QPushButton::clicked, this, &TFormXS_CF_Add::navDeleteClick);

    resize(1100, 720);
}

// Turns the finished ordinary window into the animal form. The patient's controls are hidden, not
// deleted, because showHeader goes on writing to them.
void TFormXS_CF_Add::veterinaryLayout(QGridLayout* head)
{
    Edit_ID->setMaxLength(16);
    labelOf(this, Edit_XM)->setText(QStringLiteral("畜主姓名："));
    Edit_CB = lineEdit(this, "Edit_CB", 5, 10);
    Edit_NL = lineEdit(this, "Edit_NL", 5, 10);
    Edit_TZ = lineEdit(this, "Edit_TZ", 5, 10);
    Edit_SL = lineEdit(this, "Edit_SL", 5, 10);
    Edit_ZDJG = lineEdit(this, "Edit_ZDJG", 5, 255);
    ComboBox_YYFW = comboBox(this, "ComboBox_YYFW", false, {QStringLiteral("群体给药"), QStringLiteral("个体治疗")});
    // Each takes the place of a patient's field.
    const struct {
        QWidget* patient;
        QWidget* animal;
        const char* caption;
    } places[] = {
        {ComboBox_XB, Edit_CB, "畜    别："},     {ComboBox_NL, Edit_NL, "畜    龄："},
        {Edit_SR, Edit_TZ, "体    重："},         {Edit_SFZH, Edit_SL, "数    量："},
        {Edit_DZ, Edit_ZDJG, "诊断结果："},       {Edit_hi_rxno, ComboBox_YYFW, "用药范围："},
    };
    for (const auto& p : places) {
        // Fetched before the buddy changes: afterwards labelOf finds this label by the animal's
        // control and no longer by the patient's.
        QLabel* caption = labelOf(this, p.patient);
        caption->setText(QString::fromUtf8(p.caption));
        caption->setBuddy(p.animal);
        // replaceWidget keeps the grid position and hands back the old layout item, which the
        // caller must delete. The patient's widget itself stays a child of the dialog.
        delete head->replaceWidget(p.patient, p.animal);
        setTabOrder(p.patient, p.animal);  // Enter and Tab reach it where the patient's field was
        p.patient->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Memo_ZDJG, Edit_GJBM}) {
        labelOf(this, w)->hide();
        w->hide();
    }
    // UpdateViewState shows and hides the barcode box too, so it tests the edition there;
    // otherwise it would bring the box back.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_JBBM, btChoiceJB, btAgain, Label_Codebar, Edit_Codebar})
        w->hide();
    // The same button serves another purpose here: btVidioClick branches on the edition.
    btVidio->setText(QStringLiteral("[&3] 视频交流"));
    labelOf(this, Edit_KCSL)->setText(QStringLiteral("存量："));

    const auto follow = [this](QLineEdit* e, const char* column) {
        connect(e, &QLineEdit::textEdited, this, [this, column](const QString& t) { take(column, t); });
    };
    follow(Edit_CB, "CB");
    follow(Edit_NL, "NL");
    follow(Edit_TZ, "TZ");
    follow(Edit_SL, "SL");
    // Writes the same column as Memo_ZDJG, which this edition hides.
    follow(Edit_ZDJG, "ZDJG");
    connect(ComboBox_YYFW, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!showing_)
            take("YYFW", t);
    });
}

TFormXS_CF_Add::~TFormXS_CF_Add()
{
    // The grid and its model read the prescription's lines, which go before the dialog's own
    // destructor hides its children: they go first.
    // Hiding moves the focus: a number box left then must not load into the half-destroyed window.
    Edit_ID->disconnect(this);
    // Each grid goes before the model it shows. Deleting a child also takes it off the dialog's
    // list, so it is not deleted a second time.
    delete DBGridEh1;
    delete model_;
    delete DBGridEh2;
    delete listModel_;
}

// Without a current cell the first line counts as current, and -1 is returned when there are no
// lines.
int TFormXS_CF_Add::currentLine()
{
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    return at.isValid() ? at.row() : (rx_.document().lines().count() > 0 ? 0 : -1);
}

// A row out of range is ignored, so callers may pass -1 for an empty grid. Without a field, or
// with one the grid lacks, the present column is kept; with no current cell its -1 becomes column
// 0.
void TFormXS_CF_Add::setCurrentLine(int row, const QString& field)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    int column = field.isEmpty() ? -1 : DBGridEh1->columnOf(field);
    if (column < 0)
        column = std::max(0, DBGridEh1->view()->currentIndex().column());
    DBGridEh1->view()->setCurrentIndex(model_->index(row, column));
    showStock();
}

void TFormXS_CF_Add::Edit_IDExit()
{
    if (!numberDirty_)
        return;
    // Cleared before the load: a message box opened by it takes the focus, and the box would
    // report itself finished again.
    numberDirty_ = false;
    load(Edit_ID->text().trimmed());
}

// Replaces the shown prescription. An empty number closes it and leaves an empty window.
void TFormXS_CF_Add::load(const QString& id)
{
    if (id.isEmpty()) {
        rx_.document().Close();
        showHeader();
        showLines();
        UpdateViewState();
        return;
    }
    const GoodsDocument::LoadResult result = rx_.Load(id);
    if (result == GoodsDocument::LoadResult::Refused) {
        // A refused number is removed from the box, so it does not stand over an empty window.
        const QSignalBlocker hold(Edit_ID);
        Edit_ID->clear();
    }
    showHeader();
    showLines();
    // The lists and the stock department follow the loaded header, so a prescription must be open.
    if (rx_.isOpen())
        departmentChosen();
    UpdateViewState();
    // A prescription newly created under this number starts in the medicine code cell.
    if (result == GoodsDocument::LoadResult::Created)
        setCurrentLine(0, QStringLiteral("YPBM"));
}

// The one way from the header controls into the header as they change. It does nothing during a
// display, without an open prescription or on a locked one, so handlers may call it freely.
void TFormXS_CF_Add::take(const char* column, const QVariant& value)
{
    if (showing_ || !rx_.isOpen() || rx_.locked())
        return;
    rx_.document().setHeaderValue(QString::fromLatin1(column), value);
}

// Shows the header row in all controls without writing anything back. showing_ is a plain flag and
// not a counter, so a caller that holds it finds it cleared afterwards.
void TFormXS_CF_Add::showHeader()
{
    showing_ = true;
    GoodsDocument& d = rx_.document();
    const auto v = [&d](const char* c) { return text(d.headerValue(QString::fromLatin1(c))); };
    // These would send change signals when set from code. The line edits are not held, since only
    // their textEdited is followed.
    const QList<QWidget*> held{DateRQ,     DBLookupComboboxEh_BM, ComboBox_XB,   ComboBox_NL, ComboBox_CFLY,
                               ComboBox_CFLX, ComboBox_CFYS,      ComboBox_TPRY, ComboBox_BZ, ComboBox_BL,
                               CheckBox_YJ, Memo_ZDJG};
    // Pointers, because a QSignalBlocker cannot be copied into the list. The signals come back
    // when the list goes at the end of the method.
    QList<std::shared_ptr<QSignalBlocker>> blocks;
    for (QWidget* w : held)
        blocks << std::make_shared<QSignalBlocker>(w);
    const QDateTime rq = d.headerValue(QStringLiteral("RQ")).toDateTime();
    // Without a stored date the present time is shown. It reaches the header only when a save or
    // print copies it from the box.
    DateRQ->setDateTime(rq.isValid() ? rq : QDateTime::currentDateTime());
    // An unknown code gives -1 and an empty box; the stored name still stands in Edit_BMMC.
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(v("BMBM")));
    Edit_BMMC->setText(v("BMMC"));
    Edit_XM->setText(v("XM"));
    showText(ComboBox_XB, v("XB"));
    showText(ComboBox_NL, v("NL"));
    Edit_SR->setText(v("SR"));
    Edit_SFZH->setText(v("SFZH"));
    Edit_DZ->setText(v("DZ"));
    Edit_DH->setText(v("DH"));
    showText(ComboBox_CFLY, v("CFLY"));
    showText(ComboBox_CFLX, v("CFLX"));
    showText(ComboBox_CFYS, v("CFYS"));
    showText(ComboBox_TPRY, v("TPRY"));
    Edit_SFYS->setText(v("SFYS"));
    Edit_GJBM->setText(v("GJBM"));
    Edit_JBBM->setText(v("JBBM"));
    Memo_ZDJG->setPlainText(v("ZDJG"));
    showText(ComboBox_BZ, v("BZ"));
    const QVariant bl = d.headerValue(QStringLiteral("BL"));
    // Shown without needless zeros: 15.0 gives "15" and 7.5 gives "7.5". Null stays blank, so it
    // can be told from a real 0.
    showText(ComboBox_BL, bl.isNull() ? QString() : QString::number(bl.toDouble()));
    CheckBox_YJ->setChecked(v("YJ") == QLatin1String("T"));
    Edit_hi_rxno->setText(v("hi_rxno"));
    if (veterinary()) {
        // This box exists in the veterinary edition alone, so it is held here and not in the list
        // above.
        const QSignalBlocker hold(ComboBox_YYFW);
        Edit_CB->setText(v("CB"));
        Edit_NL->setText(v("NL"));
        Edit_TZ->setText(v("TZ"));
        Edit_SL->setText(v("SL"));
        Edit_ZDJG->setText(v("ZDJG"));
        showText(ComboBox_YYFW, v("YYFW"));
    }
    // Marks the shown texts as untouched, so the editingFinished handlers wait for real typing.
    for (QLineEdit* e : {Edit_SR, Edit_SFZH, Edit_JBBM})
        e->setModified(false);
    showing_ = false;
    // The diagnosis code may have changed, and the templates offered depend on it.
    refreshTemplateList();
}

void TFormXS_CF_Add::showLines()
{
    // A refresh may report changed cells. The flag keeps them from running the total rule over
    // stored lines.
    showing_ = true;
    model_->refresh();
    showing_ = false;
    DBGridEh1->refreshFooter();
    showStock();
}

void TFormXS_CF_Add::departmentChosen()
{
    const QString code = rx_.document().headerValue(QStringLiteral("BMBM")).toString().trimmed();
    // None: the lists and the stock department stay as they were.
    if (const std::optional<DepartmentLists> lists = DepartmentChosen(dm_, rx_.document(), code)) {
        // The available stock is worked out from this context, so showStock comes after it.
        lines_->context().stockDept = lists->stockDept;
        setItems(ComboBox_CFYS, lists->doctors);
        setItems(ComboBox_TPRY, lists->dispensers);
    }
    // DepartmentChosen is handed the document itself, so the header is shown again after it.
    showHeader();
    showStock();
}

// Sets what can be seen and used from three states: closed, open and locked. It has to run after
// each load, closing or new prescription, as nothing here follows the document by itself.
void TFormXS_CF_Add::UpdateViewState()
{
    const bool open = rx_.isOpen();
    const bool locked = open && rx_.locked();
    btSave1->setVisible(!locked);
    // The veterinary edition has no barcode box and keeps the stock shown.
    for (QWidget* w : {static_cast<QWidget*>(Label_Codebar), static_cast<QWidget*>(Edit_Codebar)})
        w->setVisible(!locked && !veterinary());
    Edit_KCSL->setVisible(!locked || veterinary());
    // Reaches the controls with Tag 5. The steps after it refine the result, so they must stay
    // behind it.
    SetControlsEnabled(this, open && !locked, 5);
    SetEditableColumnsReadOnly(*DBGridEh1, locked || !open);
    // DateRQ carries Tag 5 as well, so its own right is applied after the general switch, which
    // would undo it.
    if (open && !locked)
        DateRQ->setEnabled(!CheckOtherRight(dm_, nullptr, QStringLiteral("ChangeBillRQ")));
    for (QPushButton* b : {navInsert, navDelete})
        b->setEnabled(open && !locked);
    // The button's caption and visibility depend on the review mode, how the window was opened and
    // the stored SFZT. A closed window passes an empty state and hides the button.
    const ReviewButton review =
        ReviewButtonFor(reviewMode_, mode_, open ? text(rx_.document().headerValue(QStringLiteral("SFZT"))) : QString());
    btSubmit->setText(review.caption);
    btSubmit->setVisible(open && review.visible);
    Pictures->RefreshPictureButtons();
    updateAids(open, locked);
}

// A lost outcome shows its message alone and loads the prescription again, so the window shows
// what is stored. Any other failure is told as a failed save and leaves the window as it is.
void TFormXS_CF_Add::reviewRefused(const ReviewOutcome& r)
{
    MsgBox(this, r.lost ? r.message : QStringLiteral("审方保存失败！\n") + r.message, kNotice, mb::IconWarning);
    if (r.lost)
        load(CurrentID());
}

void TFormXS_CF_Add::reviewRemote()
{
    // Opened from the queue: read-only, so written without a save; the operator is the reviewer.
    std::unique_ptr<TFormXS_CF_Audit0> dialog(TFormXS_CF_Audit0::CreateFor(this, dm_, verifyMode_));
    // Cancelling the dialog writes nothing and leaves this window open.
    if (dialog->exec() != QDialog::Accepted)
        return;
    ReviewResult review{dialog->ReviewResult, dialog->ReviewNote, dm_.OperatorName, dialog->ReviewerNationalCode};
    review.writesNationalCode = !veterinary();
    // Passes the SFZT this window has loaded, and the server's time rather than the workstation's.
    const ReviewOutcome r = WriteReview(dm_.MainConnection, CurrentID(),
                                        text(rx_.document().headerValue(QStringLiteral("SFZT"))), review, dm_.GetServerNow());
    if (!r.ok) {
        reviewRefused(r);
        return;
    }
    // Closes the window as accepted, which PrescriptionPicker::Run reports as true.
    QDialog::accept();
}

// Saves, asks for the reviewer's decision and writes it, in this order: the review is written by
// number, and a new prescription gets one only at its save.
void TFormXS_CF_Add::reviewOnSite()
{
    // A submitted or accepted prescription keeps its stored date, as the print does.
    if (!rx_.locked())
        rx_.document().setHeaderValue(QStringLiteral("RQ"), DateRQ->dateTime());
    const DocResult saved = rx_.Save(PrescriptionSave::Review, this);
    afterResult(saved);
    if (!saved.ok)
        return;
    GoodsDocument& d = rx_.document();
    std::unique_ptr<TFormXS_CF_Audit1> dialog(TFormXS_CF_Audit1::CreateFor(
        this, dm_, 0, text(d.headerValue(QStringLiteral("BMBM"))), text(d.headerValue(QStringLiteral("CFLX"))), verifyMode_));
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The reviewer comes from the dialog here, while reviewRemote takes the signed-in operator.
    ReviewResult review{dialog->ReviewResult, dialog->ReviewNote, dialog->ReviewerName, dialog->ReviewerNationalCode};
    review.writesNationalCode = !veterinary();
    const ReviewOutcome r =
        WriteReview(dm_.MainConnection, CurrentID(), text(d.headerValue(QStringLiteral("SFZT"))), review, dm_.GetServerNow());
    if (!r.ok) {
        reviewRefused(r);
        return;
    }
    QDialog::accept();
}

// Three ways lead from this button. Any review mode but the remote one reviews on the spot. In
// remote mode a non-zero mode_ means this window is the reviewer's, and mode_ 0 saves the
// prescription and submits it for review.
void TFormXS_CF_Add::btSubmitClick()
{
    if (!rx_.isOpen())
        return;
    DBGridEh1->commitEdit();
    if (reviewMode_ != kRemoteReview) {
        reviewOnSite();
        return;
    }
    if (mode_ != 0) {
        reviewRemote();
        return;
    }
    // The second button is the default, so Enter alone does not submit.
    if (MsgBox(this, QStringLiteral("您确信要提交该处方吗?"), kNotice, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    rx_.document().setHeaderValue(QStringLiteral("RQ"), DateRQ->dateTime());
    const DocResult saved = rx_.Save(PrescriptionSave::Review, this);
    afterResult(saved);
    if (!saved.ok)
        return;
    // Runs on the saved prescription, and CurrentID and SFZT are read after the save, which may
    // have set them.
    const ReviewOutcome r =
        SubmitPrescription(dm_.MainConnection, CurrentID(), text(rx_.document().headerValue(QStringLiteral("SFZT"))));
    if (!r.ok) {
        reviewRefused(r);
        return;
    }
    MsgBox(this, QStringLiteral("提交成功！"), kNotice, mb::Ok);
    QDialog::accept();
}

// Walks the visual order, as the columns were moved, and skips hidden ones: with the code at place
// 3 and place 2 hidden, the cursor goes to 1. With no visible column before the code it stays.
void TFormXS_CF_Add::stepBack(DataGrid& grid, int row)
{
    // Nothing found for a typed code: one field back, as Shift+Tab would.
    QTableView* view = grid.view();
    QHeaderView* header = view->horizontalHeader();
    const int code = grid.columnOf(QStringLiteral("YPBM"));
    for (int visual = header->visualIndex(code) - 1; visual >= 0; --visual) {
        const int logical = header->logicalIndex(visual);
        if (!view->isColumnHidden(logical)) {
            // Queued, because the call comes from inside the cell's edit. Moved at once, the
            // cursor could be moved again as the grid ends that edit. The row is tested when it
            // runs, since lines may have gone by then.
            QMetaObject::invokeMethod(this, [view, row, logical] {
                if (view->model() && row < view->model()->rowCount())
                    view->setCurrentIndex(view->model()->index(row, logical));
            }, Qt::QueuedConnection);
            return;
        }
    }
}

// Shows the stock of the current line's medicine, or blank without a line, an open prescription or
// a code.
void TFormXS_CF_Add::showStock()
{
    const int row = currentLine();
    const QString code = row >= 0 && rx_.isOpen() ? text(rx_.document().lines().value(row, QStringLiteral("YPBM"))) : QString();
    Edit_KCSL->setText(code.trimmed().isEmpty() ? QString() : lines_->AvailableStockText(code.trimmed()));
}

// Runs after a cell was changed by the user. The footer is refreshed for every field, so a total
// typed by hand counts as well.
void TFormXS_CF_Add::lineEdited(int row, const QString& field)
{
    if (recalculates(field)) {
        lines_->CalculateZL(row);
        showing_ = true;
        const QModelIndex zl = model_->index(row, DBGridEh1->columnOf(QStringLiteral("ZL")));
        // CalculateZL writes to the rows past the model, so the view is told by hand that the ZL
        // cell changed. showing_ keeps this signal from coming back here.
        Q_EMIT model_->dataChanged(zl, zl);
        showing_ = false;
    }
    DBGridEh1->refreshFooter();
}

void TFormXS_CF_Add::focusField(const QString& column)
{
    const QMap<QString, QWidget*> controls{
        {QStringLiteral("XM"), Edit_XM},          {QStringLiteral("XB"), ComboBox_XB},
        {QStringLiteral("DH"), Edit_DH},          {QStringLiteral("CFLY"), ComboBox_CFLY},
        {QStringLiteral("CFLX"), ComboBox_CFLX},  {QStringLiteral("CFYS"), ComboBox_CFYS},
        {QStringLiteral("TPRY"), ComboBox_TPRY},  {QStringLiteral("ZDJG"), Memo_ZDJG},
        {QStringLiteral("BMBM"), DBLookupComboboxEh_BM}, {QStringLiteral("CB"), Edit_CB}};
    // A column without a control here gives null, and the focus stays where it is.
    if (QWidget* w = controls.value(column.toUpper()))
        w->setFocus();
}

// Called after a save whether it succeeded or not, since either may have changed the document. The
// display comes first so that it cannot disturb the focus, and a row to correct is handled after a
// field.
void TFormXS_CF_Add::afterResult(const DocResult& r)
{
    showHeader();
    showLines();
    if (!r.focusField.isEmpty())
        focusField(r.focusField);
    if (r.focusRow >= 0)
        setCurrentLine(r.focusRow, QStringLiteral("ZL"));
}

// Returns whether the prescription was saved. A closed or locked one gives false without a
// message.
bool TFormXS_CF_Add::btSave1Click()
{
    if (!rx_.isOpen() || rx_.locked())
        return false;
    DBGridEh1->commitEdit();
    // The constructor connects no change signal of DateRQ, so the date gets into the header at
    // this point.
    rx_.document().setHeaderValue(QStringLiteral("RQ"), DateRQ->dateTime());
    const DocResult r = rx_.Save(PrescriptionSave::Button, this);
    afterResult(r);
    return r.ok;
}

void TFormXS_CF_Add::btDefaultClick()
{
    if (rx_.isOpen())
        rx_.MakeDefault();
}

void TFormXS_CF_Add::btCancelClick() { rx_.ClearDefault(); }

void TFormXS_CF_Add::btFormatClick() { OpenPrintFormatSetup(dm_, QStringLiteral("DJ"), QStringLiteral("CFD")); }

// Prints after a save, so the paper shows the stored prescription with its number. A failed save
// stops the print.
void TFormXS_CF_Add::btPrintClick()
{
    if (!rx_.isOpen())
        return;
    DBGridEh1->commitEdit();
    if (!rx_.locked())
        rx_.document().setHeaderValue(QStringLiteral("RQ"), DateRQ->dateTime());
    const DocResult r = rx_.Save(PrescriptionSave::Print, this);
    afterResult(r);
    if (!r.ok)
        return;
    GoodsDocument& d = rx_.document();
    const ChosenFormat chosen = ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Bill,
                                                  QStringLiteral("CFD"), PrintFormats::DefaultDocumentTemplate(QStringLiteral("处方单")));
    if (chosen.ticketLayout)
        return;
    const BillPrintValues values(BillPrintContextOf(dm_), d.header(), 0, &d.lines(), QStringLiteral("处方单"), 0);
    QHash<QString, report::Dataset> datasets;
    // The header goes in as SQL_ZB and the lines as SQL_MX, the names under which the report gets
    // its data.
    datasets.insert(QStringLiteral("SQL_ZB"), PrintDataset(d.header(), false, 0));
    datasets.insert(QStringLiteral("SQL_MX"), PrintDataset(d.lines(), false));
    const bool preview = chosen.lookup.preview;
    // The veterinary print gets no pictures.
    const auto callback = veterinary() ? values.Callback() : WithPictures(d, values.Callback());
    // The message follows a real print alone; closing a preview says nothing.
    if (report::ShowReport(this, chosen.report, datasets, callback, preview, chosen.copies(), chosen.rowsPerPage()) &&
        !preview)
        MsgBox(this, QStringLiteral("打印完成！"), kNotice, mb::Ok);
}

// Turns the window over to the revisit made by rx_.Revisit. The number box is set to its number
// with numberDirty_ cleared, so leaving the box does not load over it.
void TFormXS_CF_Add::btAgainClick()
{
    if (!rx_.isOpen() || veterinary())
        return;
    const DocResult r = rx_.Revisit(this);
    {
        const QSignalBlocker hold(Edit_ID);
        Edit_ID->setText(rx_.document().currentId());
    }
    numberDirty_ = false;
    afterResult(r);
    departmentChosen();
    UpdateViewState();
    if (!r.ok && r.focusField.isEmpty())
        return;
}

void TFormXS_CF_Add::btChoiceWLDWClick()
{
    if (!rx_.isOpen() || rx_.locked())
        return;
    QString code, name;
    if (!PickPartner(code, name, QStringLiteral("KH")))
        return;
    rx_.FillFromMember(code);
    showHeader();
}

void TFormXS_CF_Add::btReadHYKClick()
{
    if (!rx_.isOpen() || rx_.locked())
        return;
    QString member, card;
    if (!InputMemberCard(member, card))
        return;
    // Only the member's code is used; the card number is read but not kept.
    rx_.FillFromMember(member);
    showHeader();
}

// Reads the insurance card, or starts the video chat in the veterinary edition. The chat needs no
// open prescription, so that branch comes before the test.
void TFormXS_CF_Add::btVidioClick()
{
    if (veterinary()) {
        startVideoChat();
        return;
    }
    if (!rx_.isOpen() || rx_.locked())
        return;
    QString member, card;
    if (!dm_.ReadInsuranceCard(this, member, card, 1))
        return;
    FillPatientFromMember(rx_.document(), member);
    showHeader();
}

// Takes the program from [CFD] VideoExe, else from the program folder. If neither is a file the
// user picks one, and the choice is stored so the question does not return while that file exists.
void TFormXS_CF_Add::startVideoChat()
{
    const QString section = QStringLiteral("CFD");
    const QString key = QStringLiteral("VideoExe");
    QString program = dm_.IniDefault->ReadString(section, key, QDir(dm_.ProgramFolder).filePath(kVideoProgram)).trimmed();
    if (!QFileInfo(program).isFile()) {
        QFileDialog dialog(this, QStringLiteral("选择视频交流执行文件"), dm_.ProgramFolder);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Programs carry no extension here: the list shows the executable files.
        dialog.setNameFilter(QStringLiteral("视频交流(*)"));
        dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        program = dialog.selectedFiles().constFirst();
        dm_.IniDefault->WriteString(section, key, program);
    }
    // No shell and no arguments; not waited for, and a program that does not start is not told.
    QProcess::startDetached(program, {});
}

void TFormXS_CF_Add::btReadSFZClick()
{
    if (!rx_.isOpen() || rx_.locked())
        return;
    // The review station's own reader ([CFD] XH and DK), for this reading only: the workstation's
    // card reader settings stay as they are.
    const QString section = QStringLiteral("CFD");
    const QString model = dm_.IniDefault->ReadString(section, QStringLiteral("XH"), QString()).trimmed();
    const QString port = dm_.IniDefault->ReadString(section, QStringLiteral("DK"), QString()).trimmed();
    cardreaders::IdentityRecord card;
    // A failed reading is the reader's to tell; this window says nothing of it.
    if (!cardreaders::ReadIdentityCard(model, port, dm_.ProgramFolder, this, card))
        return;
    GoodsDocument& d = rx_.document();
    d.setHeaderValue(QStringLiteral("XM"), card.name.trimmed());
    // The veterinary edition takes the owner's name alone, as its window has no fields for the
    // rest.
    if (!veterinary()) {
        d.setHeaderValue(QStringLiteral("SFZH"), card.number);
        d.setHeaderValue(QStringLiteral("XB"), card.sex.trimmed());
        // The card's "yyyy.MM.dd" in the window's own form of a birth date.
        const QDate birth = QDate::fromString(card.birth.trimmed(), QStringLiteral("yyyy.MM.dd"));
        // "1985.03.07" becomes "1985-03-07". A text that is no date only loses its dots, so
        // "1985.13.07" becomes "19851307" and can be seen and corrected.
        d.setHeaderValue(QStringLiteral("SR"), birth.isValid() ? birth.toString(QStringLiteral("yyyy-MM-dd"))
                                                               : QString(card.birth).remove(u'.').trimmed());
        d.setHeaderValue(QStringLiteral("DZ"), card.address.trimmed());
    }
    showHeader();
}

void TFormXS_CF_Add::btChoiceJBClick()
{
    if (!rx_.isOpen() || rx_.locked())
        return;
    // ChooseDisease writes to the document itself, so the header is shown again when it reports a
    // choice.
    if (ChooseDisease(rx_.document()))
        showHeader();
}

void TFormXS_CF_Add::Edit_CodebarEnter()
{
    if (!rx_.isOpen() || rx_.locked() || veterinary())
        return;
    const QString typed = Edit_Codebar->text();
    int row = currentLine();
    // Without a match the typed text stays and the focus moves on. Otherwise row holds the line
    // that took the medicine, and the emptied box is ready for the next scan.
    if (!lines_->BarcodeEntered(typed, row)) {
        FocusNextControl(this, Edit_Codebar);
        return;
    }
    Edit_Codebar->clear();
    showLines();
    setCurrentLine(row);
}

void TFormXS_CF_Add::navInsertClick()
{
    if (!rx_.isOpen() || rx_.locked())
        return;
    // An empty grid gives -1 as the current line, which becomes 0 here.
    const int row = rx_.document().InsertLine(std::max(0, currentLine()));
    showLines();
    setCurrentLine(row, QStringLiteral("YPBM"));
}

void TFormXS_CF_Add::navDeleteClick()
{
    const int row = currentLine();
    if (!rx_.isOpen() || rx_.locked() || row < 0)
        return;
    rx_.document().RemoveLine(row, this);
    showLines();
    // The cursor stays on the same place or falls back to the new last line: of three lines,
    // removing row 2 leads to row 1 and removing row 0 stays on 0.
    setCurrentLine(std::min(row, rx_.document().lines().count() - 1));
}

// True when the window may close. The open cell is committed first, so a value still being typed
// counts as unsaved.
bool TFormXS_CF_Add::closeQuestion()
{
    DBGridEh1->commitEdit();
    if (!rx_.isOpen() || rx_.locked() || !rx_.document().HasPendingUpdates())
        return true;
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                  mb::YesNo | mb::IconQuestion | mb::DefaultButton2) == mb::IdYes;
}

// Guards the exit button and Escape. The review and submission methods call QDialog::accept
// instead, having written their data, so they do not ask.
void TFormXS_CF_Add::reject()
{
    if (closeQuestion())
        QDialog::reject();
}

void TFormXS_CF_Add::closeEvent(QCloseEvent* event)
{
    if (!closeQuestion()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormXS_CF_Add::keyPressEvent(QKeyEvent* event)
{
    // The key works only while its box is shown. On a locked prescription it falls through to the
    // handling below.
    if (event->key() == Qt::Key_F2 && Edit_Codebar->isVisible()) {
        Edit_Codebar->setFocus();
        return;
    }
    if (event->key() == Qt::Key_F1 && Edit_CFXX->isVisible()) {
        Edit_CFXX->setFocus();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QWidget* active = focusWidget();
    // QLineEdit passes Enter on to the dialog after sending returnPressed. Without this the focus
    // would also jump to the next control, away from the box that just handled it.
    if ((active == Edit_Codebar || active == Edit_CFXX) && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        return;  // the box's own Enter
    if (EnterToNextControl(this, active, event->key(), dm_.HotKeyCommand))
        return;
    QDialog::keyPressEvent(event);
}

bool TFormXS_CF_Add::eventFilter(QObject* watched, QEvent* event) { return QDialog::eventFilter(watched, event); }

namespace {

// Adapts the window to the picker registry: built with the request, run as a modal dialog, then
// asked for the ID.
class PrescriptionPicker : public Pickers::Picker {
public:
    // Missing arguments read as an empty string or 0, so a request without "ID" opens a new
    // prescription in mode 0. FormDM must exist by then.
    PrescriptionPicker(QWidget* owner, Pickers::Request& request, PrescriptionEdition edition)
        : window_(TFormXS_CF_Add::CreateFor(owner, *FormDM, request.rows, request.args.value(QStringLiteral("MemberCode")).toString(),
                                            request.args.value(QStringLiteral("ID")).toString(),
                                            request.args.value(QStringLiteral("Mode")).toInt(), edition))
    {
    }
    // True after a finished review or submission. Leaving by the exit button ends in reject, so it
    // gives false even if the prescription was saved before.
    bool Run() override { return window_->exec() == QDialog::Accepted; }
    QVariantMap Result() const override { return {{QStringLiteral("ID"), window_->CurrentID()}}; }

private:
    // The window also has owner as its Qt parent, so the picker must go before the owner does;
    // otherwise the window would be deleted twice.
    std::unique_ptr<TFormXS_CF_Add> window_;
};

}  // namespace

// Two names lead to the same class and differ in the edition passed on. Each request builds a
// window of its own.
void RegisterPrescriptionWindow()
{
    Pickers::Register(QStringLiteral("TFormXS_CF_Add"), [](QWidget* owner, Pickers::Request& request) {
        return std::unique_ptr<Pickers::Picker>(new PrescriptionPicker(owner, request, PrescriptionEdition::Ordinary));
    });
    Pickers::Register(QStringLiteral("TFormXS_CF_Add_SY"), [](QWidget* owner, Pickers::Request& request) {
        return std::unique_ptr<Pickers::Picker>(new PrescriptionPicker(owner, request, PrescriptionEdition::Veterinary));
    });
}

}  // namespace clinic
