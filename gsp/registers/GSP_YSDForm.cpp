/*
 * Describes the transport note and its list, and implements the dialog that edits one note. The
 * constructor lays the note's fields into the base form's header grid and wires them to the
 * document; start() then runs the form. Typed text goes into the document at once, while the dates
 * and times of dispatch and receipt stay in their pickers until ValidateNote() copies them.
 * Choosing a carrier refills the driver and plate lists, and a unit code goes through a partner
 * lookup before it is stored. The showing_ flag marks values being filled in by code, so that they
 * aren't taken for the operator's edits.
 */
#include "GSP_YSDForm.h"

#include "db/Db.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");
// Stands for "no particular one" in two places: a note without a receiving department, and a list
// not narrowed to one carrier.
const QString kNone = QStringLiteral("%");

// The quotes in the display format keep the year, month and day characters literal, so they aren't
// read as format letters.
QDateEdit* dayPicker(QWidget* parent, const QDate& date)
{
    auto* p = new QDateEdit(parent);
    p->setCalendarPopup(true);
    p->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    p->setDate(date);
    p->setProperty("Tag", 9);
    return p;
}

// Starts at midnight, so a new note whose time is left alone is stored with 00:00.
QTimeEdit* timePicker(QWidget* parent)
{
    auto* t = new QTimeEdit(parent);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    t->setTime(QTime(0, 0));
    t->setProperty("Tag", 9);
    return t;
}

// Turns "12" into 12, and gives null for an empty text, a lone "-" or a number too large for int.
// Clearing a field therefore stores null and not 0.
QVariant intOrNull(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? QVariant(v) : QVariant();
}

// The way back from intOrNull(): null shows as an empty field, while a stored 0 still shows as
// "0".
QString numberText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); }
}  // namespace

const GspDocumentDescription& TransportNoteDocument()
{
    static const GspDocumentDescription d = [] {
        GspDocumentDescription r;
        r.kind = QStringLiteral("YPYSD");
        r.editCaption = QStringLiteral("药品运输单");
        r.editName = QStringLiteral("FormGSP_YSD_Add");
        r.header = "GSP_YSD";
        r.printShortName = QStringLiteral("YPYSD");
        r.withClinics = true;
        r.numberLabel = QStringLiteral("运输单号：");
        r.dateLabel = QStringLiteral("日    期：");
        r.departmentLabel = QStringLiteral("收货部门：");
        // "%" is a note without a receiving department, shown with an empty name.
        r.departmentMode = QStringLiteral("EMPTY");
        // ValidateNote() compares the department with this same value to decide whether a unit and
        // an address are needed instead.
        r.newDepartment = kNone;
        r.starterColumn = "CZY";
        r.defaults = {{db::Name("BZ"), QString()}};
        r.billRights = true;
        r.rightAfterSave = true;
        r.formatRequired = true;
        return r;
    }();
    return d;
}

// The list's description names the note's own table and its line table; the dialog is described
// separately by TransportNoteDocument(), and both must stay on the same GSP_YSD.
const RegisterDescription& TransportNoteList()
{
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("YSD");
        r.caption = QStringLiteral("药品运输记录");
        r.editCaption = QStringLiteral("药品运输单");
        r.table = "GSP_YSD";
        r.linesTable = "GSP_YSZT";  // its rows go with the note
        r.dateColumn = "RQ";
        r.dateLabel = QStringLiteral("开单日期：");
        r.dayBounds = false;
        r.printShortName = QStringLiteral("YPYSJL");
        r.listValues = false;
        const QString moment = QStringLiteral("yyyy-MM-dd hh:mm");
        r.columns = {
            {"ID", QStringLiteral("运输单号"), 16},
            {"RQ", QStringLiteral("开单日期"), 16, false, false, QStringLiteral("yyyy/MM/dd")},
            {"YPJS", QStringLiteral("药品件数"), 15, true},
            {"YSFS", QStringLiteral("运输方式"), 15},
            {"FHRQ", QStringLiteral("发货时间"), 16, true, false, moment},
            {"FHDZ", QStringLiteral("发货地址"), 20},
            {"BMMC", QStringLiteral("收货部门"), 15},
            {"SHDW", QStringLiteral("收货单位"), 20},
            {"SHDZ", QStringLiteral("收货地址"), 20},
            {"SHRQ", QStringLiteral("收货时间"), 16, true, false, moment},
            {"JBR", QStringLiteral("委托经办人"), 15},
            {"CYDW", QStringLiteral("承运单位"), 20},
            {"CPH", QStringLiteral("车牌号"), 15},
            {"JSY", QStringLiteral("驾驶员"), 10},
            {"CZY", QStringLiteral("操作员"), 10},
            {"SHR", QStringLiteral("审核人"), 10},
            {"BZ", QStringLiteral("备注"), 20},
        };
        r.listExtras = [](TRegisterListForm& l) {
            l.tbTJ->hide();
            l.tbEdit->setText(QStringLiteral("编辑[&E]"));
            l.lbDepartment->setText(QStringLiteral("收货部门："));
        };
        // Adds a condition only when one carrier is selected: key "12" gives DWID=:ysd_dwid with
        // 12 bound as a number. A list that isn't a TCarrierMemberList, or one whose key is "%",
        // gets an empty filter and shows the notes of all carriers.
        r.listFilter = [](TRegisterListForm& l) {
            SqlFilter f;
            const auto* list = qobject_cast<const TCarrierMemberList*>(&l);
            const QString key = list ? list->carrierKey() : kNone;
            if (key != kNone) {
                f.sql = QStringLiteral("DWID=:ysd_dwid");
                f.params.append({QStringLiteral("ysd_dwid"), key.toLongLong()});
            }
            return f;
        };
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_YSD_List(owner, dm); };
        // A separate factory returning QDialog, since this editor derives from TGspDocumentForm
        // and not from TRegisterEditForm.
        r.makeDocumentEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> QDialog* {
            return new TFormGSP_YSD_Add(owner, dm, parent);
        };
        return r;
    }();
    return d;
}

TFormGSP_YSD_List::TFormGSP_YSD_List(QWidget* owner, TFormDM& dm) : TCarrierMemberList(owner, dm, TransportNoteList()) {}

// Deferred{} goes with the explicit start() at the end. The overrides that load and show a note
// write to the widgets created here, and a base class constructor can't reach overrides of this
// class anyway.
TFormGSP_YSD_Add::TFormGSP_YSD_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list)
    : TGspDocumentForm(owner, dm, TransportNoteDocument(), list, Deferred{}), carriers_(dm.MainConnection)
{
    QGridLayout* grid = headerGrid();
    // The receiving department stands in its own place below the dispatch.
    QWidget* departmentLabel = grid->itemAtPosition(1, 0)->widget();
    // removeWidget() takes the three out of the layout but doesn't delete them; they are added
    // again further down. This relies on the base form having its department label at row 1,
    // column 0, because itemAtPosition() returns null for an empty cell.
    for (QWidget* w : {departmentLabel, static_cast<QWidget*>(DBLookupComboboxEh_BM), static_cast<QWidget*>(Edit_BMMC)})
        grid->removeWidget(w);
    // Creates the edit, stores it in the member passed by reference and returns it, so it can be
    // placed in the same statement. It has to run before text() or integer(), which take the
    // finished pointer.
    auto line = [this](QLineEdit*& edit, int tag = 9) {
        edit = new QLineEdit(this);
        edit->setProperty("Tag", tag);
        return edit;
    };
    // textEdited fires for the operator's typing but not for setText(), so showHeader() can fill
    // these fields without writing back to the document. The column name is resolved once and
    // captured by value.
    auto text = [this](QLineEdit* edit, const char* column) {
        const db::Name name = db::Name::column(dm_.MainConnection, "GSP_YSD", QString::fromLatin1(column));
        connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& t) { document().setValue(name, t); });
    };
    auto integer = [this](QLineEdit* edit, const char* column) {
        edit->setValidator(new QIntValidator(edit));
        const db::Name name = db::Name::column(dm_.MainConnection, "GSP_YSD", QString::fromLatin1(column));
        connect(edit, &QLineEdit::textEdited, this,
                [this, name](const QString& t) { document().setValue(name, intOrNull(t)); });
    };
    // Without focus the field is also skipped by the Tab key; its content comes from the document.
    auto readOnly = [this](QLineEdit*& edit) {
        edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        return edit;
    };
    // Begins in the row the department has just left. The closures below share this counter, so
    // the order of the place() calls is the order on the form.
    int row = 1;
    auto place = [&](const QString& label, QWidget* w, int span = 3) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(w, row, 1, 1, span);
        ++row;
    };
    auto pair = [this](QWidget* a, QWidget* b) {
        auto* box = new QWidget(this);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a);
        h->addWidget(b);
        return box;
    };

    place(QStringLiteral("运输时限："), line(Edit_YSSX));
    integer(Edit_YSSX, "YSSX");
    place(QStringLiteral("运输方式："), line(Edit_YSFS));
    text(Edit_YSFS, "YSFS");
    DateTimePicker11 = dayPicker(this, dm.SessionDate);
    DateTimePicker12 = timePicker(this);
    place(QStringLiteral("发货时间："), pair(DateTimePicker11, DateTimePicker12));
    place(QStringLiteral("发货地址："), line(Edit_FHDZ));
    text(Edit_FHDZ, "FHDZ");
    // Placed by hand because it fills three cells, the combo in column 1 and the name across
    // columns 2 and 3; hence the manual step of the row counter.
    grid->addWidget(departmentLabel, row, 0);
    grid->addWidget(DBLookupComboboxEh_BM, row, 1);
    grid->addWidget(Edit_BMMC, row, 2, 1, 2);
    ++row;
    // Not wired with text() like its neighbours: a typed code reaches the document only after a
    // lookup, through the editingFinished handler below.
    line(DBEdit_DWBM);
    btChoiceWLDW = new QPushButton(QStringLiteral("..."), this);
    btChoiceWLDW->setAutoDefault(false);
    btChoiceWLDW->setFocusPolicy(Qt::NoFocus);
    btChoiceWLDW->setMaximumWidth(28);
    btChoiceWLDW->setProperty("Tag", 9);
    readOnly(Edit_SHDW);
    {
        auto* box = new QWidget(this);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(DBEdit_DWBM);
        h->addWidget(btChoiceWLDW);
        h->addWidget(Edit_SHDW, 1);
        place(QStringLiteral("收货单位："), box);
    }
    place(QStringLiteral("收货地址："), line(Edit_SHDZ));
    text(Edit_SHDZ, "SHDZ");
    DateTimePicker21 = dayPicker(this, dm.SessionDate);
    DateTimePicker22 = timePicker(this);
    place(QStringLiteral("拟定收货时间："), pair(DateTimePicker21, DateTimePicker22));
    DBLookupComboboxEh_DW = new QComboBox(this);
    DBLookupComboboxEh_DW->setEditable(false);
    DBLookupComboboxEh_DW->setMaxVisibleItems(20);
    DBLookupComboboxEh_DW->setProperty("Tag", 9);
    LoadCarrierLookup(carriers_, QString());
    // The key is stored as a string because showHeader() searches with findData() on a string; a
    // number here would have to be matched by a change there.
    for (int r = 0; r < carriers_.count(); ++r)
        DBLookupComboboxEh_DW->addItem(carriers_.value(r, "MC").toString(), carriers_.value(r, "BM").toString());
    // Adding the first item to an empty combo selects it, so the selection is taken back;
    // otherwise a new note would seem to have a carrier.
    DBLookupComboboxEh_DW->setCurrentIndex(-1);
    place(QStringLiteral("承运单位："), DBLookupComboboxEh_DW);
    place(QStringLiteral("委托经办人："), line(Edit_JBR));
    text(Edit_JBR, "JBR");
    for (QComboBox** box : {&DBComboBox_JSY, &DBComboBox_CPH}) {
        *box = new QComboBox(this);
        (*box)->setEditable(true);
        (*box)->setProperty("Tag", 9);
    }
    place(QStringLiteral("驾 驶 员："), DBComboBox_JSY);
    place(QStringLiteral("车 牌 号："), DBComboBox_CPH);
    // Unlike textEdited on a line edit, editTextChanged also fires when code sets the text, hence
    // the test of showing_. Both a typed name and one picked from the list arrive this way.
    for (auto [box, column] : {std::pair{DBComboBox_JSY, "JSY"}, std::pair{DBComboBox_CPH, "CPH"}}) {
        const db::Name name = db::Name::column(dm_.MainConnection, "GSP_YSD", QString::fromLatin1(column));
        connect(box, &QComboBox::editTextChanged, this, [this, name](const QString& t) {
            if (!showing_)
                document().setValue(name, t);
        });
    }
    place(QStringLiteral("药品件数："), line(Edit_YPJS));
    integer(Edit_YPJS, "YPJS");
    place(QStringLiteral("备    注："), line(Edit_BZ));
    text(Edit_BZ, "BZ");
    {
        auto* box = new QWidget(this);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(readOnly(Edit_CZY));
        h->addWidget(new QLabel(QStringLiteral("审 核 人："), this));
        h->addWidget(readOnly(Edit_SHR));
        place(QStringLiteral("操 作 员："), box);
    }

    btSave->setText(QStringLiteral("保    存(&S)"));
    btExit->setText(QStringLiteral("退    出(&E)"));
    btPrint->setText(QStringLiteral("打    印(&P)"));
    btFormat->setText(QStringLiteral("格    式(&F)"));
    btPrior->setText(QStringLiteral("上    移(&U)"));
    btNext->setText(QStringLiteral("下    移(&D)"));
    arrangeButtons({btSave, btExit, btPrint, btFormat, btPrior, btNext, btOK, btNotOK});
    // The tab order of the note: number, date, the fields in their order, then the buttons.
    QList<QWidget*> order{Edit_ID, DateTimePicker1, Edit_YSSX, Edit_YSFS, DateTimePicker11, DateTimePicker12,
                          Edit_FHDZ, DBLookupComboboxEh_BM, DBEdit_DWBM, Edit_SHDZ, DateTimePicker21,
                          DateTimePicker22, DBLookupComboboxEh_DW, Edit_JBR, DBComboBox_JSY, DBComboBox_CPH,
                          Edit_YPJS, Edit_BZ, btSave, btExit, btPrint, btFormat, btPrior, btNext, btOK, btNotOK};
    // setTabOrder() links two widgets at a time, so the chain is built pair by pair and a new
    // field must be put into the list at its place.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // editingFinished comes with Enter and with loss of focus, even if nothing was changed.
    // Comparing with the stored code limits the lookup to a real change; a cleared field counts as
    // one.
    connect(DBEdit_DWBM, &QLineEdit::editingFinished, this, [this] {
        if (!showing_ && document().isOpen() && DBEdit_DWBM->text() != document().value("DWBM").toString())
            SQL_ZBDWBMSetText(DBEdit_DWBM->text(), true);
    });
    connect(btChoiceWLDW, &QPushButton::clicked, this, &TFormGSP_YSD_Add::btChoiceWLDWClick);
    // activated is emitted for the operator's choice and not for setCurrentIndex(), so showing a
    // note doesn't overwrite its stored carrier.
    connect(DBLookupComboboxEh_DW, &QComboBox::activated, this, &TFormGSP_YSD_Add::DBLookupComboboxEh_DWKeyValueChanged);
    // Has to stay last: by now the fields, the carrier list and the connections exist.
    start();
}

// Loads the note and sets what showHeader() doesn't: the dispatch address proposed for a new note,
// and the four moment pickers of a stored one. A moment missing from a stored note leaves its
// pickers as they are.
void TFormGSP_YSD_Add::loadDocument(const QString& number)
{
    GspDocument& doc = document();
    doc.Load(number);
    if (doc.isOpen() && doc.isNew())
        doc.setValue("FHDZ", dm_.Settings.DZ);
    if (doc.isOpen() && !doc.isNew()) {
        const QDateTime sent = db::toDateTime(doc.value("FHRQ"));
        const QDateTime due = db::toDateTime(doc.value("SHRQ"));
        if (sent.isValid()) {
            DateTimePicker11->setDate(sent.date());
            DateTimePicker12->setTime(sent.time());
        }
        if (due.isValid()) {
            DateTimePicker21->setDate(due.date());
            DateTimePicker22->setTime(due.time());
        }
    }
}

// Fills the fields from the document. The flag goes up after the base class has shown its part and
// comes down at the end, so the combo handlers store nothing in between.
void TFormGSP_YSD_Add::showHeader()
{
    TGspDocumentForm::showHeader();
    GspDocument& doc = document();
    showing_ = true;
    Edit_YSSX->setText(numberText(doc.value("YSSX")));
    Edit_YSFS->setText(doc.value("YSFS").toString());
    Edit_FHDZ->setText(doc.value("FHDZ").toString());
    Edit_SHDZ->setText(doc.value("SHDZ").toString());
    Edit_JBR->setText(doc.value("JBR").toString());
    Edit_YPJS->setText(numberText(doc.value("YPJS")));
    Edit_BZ->setText(doc.value("BZ").toString());
    Edit_CZY->setText(doc.value("CZY").toString());
    Edit_SHR->setText(doc.value("SHR").toString());
    showUnit();
    // A carrier deleted since shows an empty box.
    const QVariant carrier = doc.value("DWID");
    // findData() returns -1 for an unknown key, which clears the selection just as a null carrier
    // does.
    DBLookupComboboxEh_DW->setCurrentIndex(carrier.isNull() ? -1 : DBLookupComboboxEh_DW->findData(carrier.toString()));
    const QString driver = doc.value("JSY").toString();
    const QString plate = doc.value("CPH").toString();
    // Must come before the two setEditText() calls: it puts back whatever text the boxes held,
    // which may belong to the note shown earlier. Without a selected carrier the empty id just
    // empties both lists.
    offerCarrierMembers(DBLookupComboboxEh_DW->currentIndex() >= 0 ? DBLookupComboboxEh_DW->currentData().toString()
                                                                    : QString());
    DBComboBox_JSY->setEditText(driver);
    DBComboBox_CPH->setEditText(plate);
    showing_ = false;
}

// Shows the unit's code, name and address after a lookup as well as from showHeader(). It restores
// the flag's former value, since setting it to false would end the protection halfway through
// showHeader().
void TFormGSP_YSD_Add::showUnit()
{
    const bool was = showing_;
    showing_ = true;
    DBEdit_DWBM->setText(document().value("DWBM").toString());
    Edit_SHDW->setText(document().value("SHDW").toString());
    Edit_SHDZ->setText(document().value("SHDZ").toString());
    showing_ = was;
}

void TFormGSP_YSD_Add::ApplyApprovalState()
{
    TGspDocumentForm::ApplyApprovalState();
    const bool approved = document().approved();
    // Set after the base class has applied its state, so that this condition decides: the date can
    // be changed only while the note is unapproved and the setting doesn't deny it.
    DateTimePicker1->setEnabled(!approved && !dm_.Settings.DenyChangeBillDate);
    Edit_SHR->setText(document().value("SHR").toString());
}

// Replaces the drivers and plates on offer with those of the given carrier and keeps the texts
// standing in the boxes, even if the new carrier has no such driver or plate. An empty id leaves
// both lists empty.
void TFormGSP_YSD_Add::offerCarrierMembers(const QString& carrierId)
{
    const QString driver = DBComboBox_JSY->currentText();
    const QString plate = DBComboBox_CPH->currentText();
    // clear() on an editable combo empties its text and would signal that, making the handlers
    // store an empty JSY and CPH. The blockers last until the function returns, so the texts are
    // back before signals flow again.
    const QSignalBlocker quietDriver(DBComboBox_JSY);
    const QSignalBlocker quietPlate(DBComboBox_CPH);
    DBComboBox_JSY->clear();
    DBComboBox_CPH->clear();
    if (!carrierId.isEmpty()) {
        const QList<QPair<QString, QVariant>> key{{QStringLiteral("id"), carrierId.toLongLong()}};
        for (auto [box, sql] : {std::pair{DBComboBox_JSY, "select XM from GSP_SJXX where DWID=:id order by ID"},
                                std::pair{DBComboBox_CPH, "select CPH from GSP_CLXX where DWID=:id order by ID"}}) {
            // Runs once per box with the same key; rows with an empty name or plate are left out
            // of the offer.
            db::Query q(dm_.MainConnection, QString::fromLatin1(sql));
            for (const auto& [name, value] : key)
                q.bind(name, value);
            q.exec();
            while (q.next())
                if (!q.value(0).toString().isEmpty())
                    box->addItem(q.value(0).toString());
        }
    }
    // No offer stands chosen: the first key down takes the first one.
    for (QComboBox* box : {DBComboBox_JSY, DBComboBox_CPH})
        box->setCurrentIndex(-1);
    // Comes after setCurrentIndex(-1), which clears the edit text of the box.
    DBComboBox_JSY->setEditText(driver);
    DBComboBox_CPH->setEditText(plate);
}

// Stores the carrier chosen by the operator and refreshes the members on offer. The lists are
// refreshed on an approved note too, though its DWID and CYDW stay unchanged.
void TFormGSP_YSD_Add::DBLookupComboboxEh_DWKeyValueChanged()
{
    GspDocument& doc = document();
    if (!doc.isOpen() || DBLookupComboboxEh_DW->currentIndex() < 0)
        return;
    const QString id = DBLookupComboboxEh_DW->currentData().toString();
    // An approved note keeps the carrier name it was approved with.
    if (!doc.approved() && !DBLookupComboboxEh_DW->currentText().isEmpty()) {
        doc.setValue("DWID", id.toLongLong());
        // The name is stored beside the key, so the note still has it when the carrier is no
        // longer found in the list.
        doc.setValue("CYDW", DBLookupComboboxEh_DW->currentText());
    }
    offerCarrierMembers(id);
}

// Finds the receiving unit for a text and stores its code, name and address together. With typed
// set, the text comes from the field: a failed search is reported and the focus returns there.
// Without it, the code comes from the picker and a miss passes silently.
void TFormGSP_YSD_Add::SQL_ZBDWBMSetText(const QString& text, bool typed)
{
    GspDocument& doc = document();
    if (!doc.isOpen())
        return;
    // An empty text removes the unit without a search. The address is left standing, since it may
    // have been typed for a department or by hand.
    if (text.isEmpty()) {
        doc.setValue("DWBM", QString());
        doc.setValue("SHDW", QString());
        showUnit();
        return;
    }
    PartnerLookup how;
    // Extra columns the lookup is given for matching, so the text needn't be a unit code.
    how.contains = {db::Name("JP"), db::Name("DH"), db::Name("SJ")};
    how.typed = typed;
    how.enabledOnly = true;
    how.cancelTakesRow = false;
    how.tellNone = typed;
    RowSet partner(dm_.MainConnection);
    const PartnerFound found =
        FindPartnerByText(dm_, this, text, QStringLiteral("无符合条件的[收货单位]！"), how, partner);
    // Showing the stored unit again also makes the field equal to DWBM, so the next
    // editingFinished doesn't start the same failed search over.
    if (found != PartnerFound::Found || partner.count() == 0) {
        // Nothing matched or the list was cancelled: the unit held stays.
        showUnit();
        if (typed)
            DBEdit_DWBM->setFocus();
        return;
    }
    doc.setValue("DWBM", partner.value(0, QStringLiteral("BM")));
    doc.setValue("SHDW", partner.value(0, QStringLiteral("MC")));
    // Replaces an address typed earlier, so a differing address has to be entered after the unit
    // is chosen.
    doc.setValue("SHDZ", partner.value(0, QStringLiteral("DZ")));
    showUnit();
}

void TFormGSP_YSD_Add::btChoiceWLDWClick()
{
    if (!document().isOpen())
        return;
    if (!Pickers::Require(QStringLiteral("TFormChoiceWldw"), QStringLiteral("往来单位选择"), this))
        return;
    QString code, name;
    // Only the code is used; the name and address come from the lookup, so picking and typing fill
    // the note the same way.
    if (PickPartner(code, name, QStringLiteral("KH")))
        SQL_ZBDWBMSetText(code, false);
}

// Needed because editingFinished doesn't fire while the field keeps the focus, as when an action
// is started by its shortcut key. An approved note is left alone.
void TFormGSP_YSD_Add::takePendingEdits()
{
    // A unit code typed and not yet looked up is looked up before anything reads the note.
    if (document().isOpen() && !document().approved() &&
        DBEdit_DWBM->text() != document().value("DWBM").toString())
        SQL_ZBDWBMSetText(DBEdit_DWBM->text(), true);
}

// Completes the note from the pickers and then checks the required fields, stopping at the first
// empty one. The document has already been changed when this returns false.
bool TFormGSP_YSD_Add::ValidateNote()
{
    GspDocument& doc = document();
    takePendingEdits();
    doc.setValue("RQ", QDateTime(DateTimePicker1->date(), QTime(0, 0)));
    // Cuts the time to whole minutes, as the picker shows it: 14:35:20 becomes 14:35:00.
    const auto moment = [](const QDateEdit* day, const QTimeEdit* time) {
        const QTime t = time->time();
        return QDateTime(day->date(), QTime(t.hour(), t.minute(), 0));
    };
    doc.setValue("FHRQ", moment(DateTimePicker11, DateTimePicker12));
    doc.setValue("SHRQ", moment(DateTimePicker21, DateTimePicker22));
    // Returns true when the value is missing, with the warning given and the focus moved to the
    // field to fill in; callers therefore treat true as failure.
    const auto empty = [this](QWidget* focus, const QString& value, const QString& label) {
        if (!WarnIfEmpty(this, value, label))
            return false;
        focus->setFocus();
        return true;
    };
    if (empty(Edit_FHDZ, Edit_FHDZ->text(), QStringLiteral("发货地址")))
        return false;
    const QString department = doc.value("BMBM").toString();
    // The goods need a destination: either a department, or a unit together with an address. With
    // "%" or no department both unit fields are checked; with a real department neither is.
    if (department.isEmpty() || department == kNone) {
        if (empty(DBEdit_DWBM, DBEdit_DWBM->text(), QStringLiteral("收货单位")) ||
            empty(Edit_SHDZ, Edit_SHDZ->text(), QStringLiteral("收货地址")))
            return false;
    }
    // The || stops at the first empty field, so the operator gets one warning at a time, in the
    // order carrier, driver, plate.
    return !(empty(DBLookupComboboxEh_DW, DBLookupComboboxEh_DW->currentText(), QStringLiteral("承运单位")) ||
             empty(DBComboBox_JSY, DBComboBox_JSY->currentText(), QStringLiteral("驾驶员")) ||
             empty(DBComboBox_CPH, DBComboBox_CPH->currentText(), QStringLiteral("车牌号")));
}

bool TFormGSP_YSD_Add::CheckHeader() { return ValidateNote(); }

}  // namespace gsp
