/*
 * Shows and edits which medicines each supplier delivers, stored in table GSP_JYPZ. A description
 * object names the table, the list columns, the filter and the factories for the two windows; the
 * registry creates both windows through it. In either window a medicine text goes through
 * FindVarietyDrugs and then chooseDrug, which settles on one row; the list takes the code and name
 * from it as filter, the record window copies its columns into the edited row. A "typed" property
 * on the edit boxes tells text entered by the user from text set by code, and only the former
 * starts a lookup when editing ends.
 */
#include "GSP_JYPZForm.h"

#include "GridDoubleClick.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "db/SearchIndex.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace gsp {

namespace {

const QString kHint = QStringLiteral("提示：");

// One match of a medicine text, picked from several when need be; -1 when none or cancelled
// (after the message for none).
int chooseDrug(TFormDM& dm, QWidget* owner, RowSet& matches)
{
    // Past this check the list has at least one row, which the fallback to row 0 at the end relies
    // on.
    if (matches.count() == 0) {
        MsgBox(owner, QStringLiteral("无符合条件的药品！"), kHint, mb::Ok | mb::IconWarning);
        return -1;
    }
    // The picker window has to be available only when there is something to choose between; a
    // single match goes on without it.
    if (matches.count() > 1 && !Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), owner))
        return -1;
    int row = 0;
    // A true result means that nothing was chosen, and the callers then keep what they had.
    if (PickFromDrugMatches(dm, matches, QString(), row))
        return -1;
    // A negative row left by the picker becomes the first match, because callers read any negative
    // result as "nothing chosen": -1 gives 0, 3 stays 3.
    return std::max(row, 0);
}

// The first code the medicine picker returns; empty when nothing was chosen.
QString pickOneDrug(QWidget* owner)
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP"), QStringLiteral("药品选择"), owner))
        return {};
    QStringList params{QString(), QStringLiteral("0")};
    // The list is passed in and out: after a successful pick its first entry is the chosen code.
    if (!PickDrug(params) || params.isEmpty())
        return {};
    return params.first();
}

}  // namespace

// Untyped text is a code that a picker returned and is compared with BM alone. Typed text may be a
// code, a barcode, or part of the JP or MC column, and of PZWH too if approvalNumber is set; that
// flag has no effect on untyped text. Example: "1001" untyped runs "BM=:bm" with bm = 1001 and
// nothing else.
void FindVarietyDrugs(db::Connection& c, const QString& text, bool typed, bool approvalNumber, RowSet& matches)
{
    QString sql = QStringLiteral("select * from BM_YP where BM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), text}};
    if (typed) {
        const db::Dialect& d = c.dialect();
        QList<db::Name> columns{db::Name("JP"), db::Name("MC")};
        if (approvalNumber)
            columns << db::Name("PZWH");
        // The condition is given the name bm, under which the text is already bound above; the
        // parameters it brings itself are appended, so that list must not be replaced.
        const db::SearchCondition contains = db::CodeOrColumnsContain(d, db::Name("BM_YP"), {db::Name("BM"), db::Name("TM")},
                                                                      QStringLiteral("bm"), columns, {}, QStringLiteral("jp"), text);
        sql = QStringLiteral("select * from BM_YP where ") + contains.sql;
        params.append(contains.params);
    }
    matches.Open(sql + QStringLiteral(" order by LB,BM"), params);
}

const RegisterDescription& SupplierVarietiesRegister()
{
    // Built once, on the first call, and kept until the program ends, so references and pointers
    // to it may be held, as the window factories below do.
    static const RegisterDescription d = [] {
        RegisterDescription r;
        r.code = QStringLiteral("JYPZ");
        r.caption = QStringLiteral("供货方品种管理");
        r.editCaption = QStringLiteral("供货方品种管理");
        r.table = "GSP_JYPZ";
        // Both department columns stay empty: the description ties the rows of this register to no
        // department.
        r.departmentColumn = {};
        r.departmentNameColumn = {};
        r.printShortName = QStringLiteral("JYPZ");
        r.columns = {
            {"DWBM", QStringLiteral("供应商编码"), 10}, {"DWMC", QStringLiteral("供应商名称"), 20},
            {"GHRY", QStringLiteral("业务员"), 8},      {"YPBM", QStringLiteral("药品编码"), 10},
            {"YPMC", QStringLiteral("药品名称"), 16},   {"TYMC", QStringLiteral("通用名称"), 16},
            {"YPGG", QStringLiteral("规格"), 10},       {"JXMC", QStringLiteral("剂型"), 6},
            {"CDMC", QStringLiteral("产地"), 10},       {"SCCJ", QStringLiteral("生产企业"), 16},
            {"CZY", QStringLiteral("维护人"), 8},       {"BZ", QStringLiteral("备注"), 14},
        };
        // Each filled box adds one exact comparison, joined by "and"; with both filled the result
        // is "DWBM=:f_dwbm and YPBM=:f_ypbm", with none it is empty and restricts nothing. The
        // codes are bound, not written into the SQL. Only the boxes count, not the names shown
        // beside them.
        r.listFilter = [](TRegisterListForm& list) {
            // The cast is unchecked, so this filter may only be used with a list created by
            // makeList below.
            auto& v = static_cast<TFormGSP_JYPZ_List&>(list);
            SqlFilter f;
            QStringList parts;
            if (const QString code = v.Edit_WLDW->text().trimmed(); !code.isEmpty()) {
                parts << QStringLiteral("DWBM=:f_dwbm");
                f.params.append({QStringLiteral("f_dwbm"), code});
            }
            if (const QString code = v.Edit_YPBM->text().trimmed(); !code.isEmpty()) {
                parts << QStringLiteral("YPBM=:f_ypbm");
                f.params.append({QStringLiteral("f_ypbm"), code});
            }
            f.sql = parts.join(QStringLiteral(" and "));
            return f;
        };
        r.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new TFormGSP_JYPZ_List(owner, dm); };
        r.makeDocumentEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> QDialog* {
            return new TFormGSP_JYPZ_Add(owner, dm, parent);
        };
        return r;
    }();
    return d;
}

TFormGSP_JYPZ_List::TFormGSP_JYPZ_List(QWidget* owner, TFormDM& dm) : TRegisterListForm(owner, dm, SupplierVarietiesRegister())
{
    tbTJ->hide();
    tbPrintFormat->hide();
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto button = [this](const char* name) {
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        // Without focus of its own, the button leaves the cursor in the edit box, so the click
        // itself does not end the editing there and start a lookup.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    Edit_WLDW = edit("Edit_WLDW");
    btWLDW = button("btWLDW");
    stWLDW = new QLabel(this);
    stWLDW->setMinimumWidth(140);
    Edit_YPBM = edit("Edit_YPBM");
    btYPBM = button("btYPBM");
    stYPMC = new QLabel(this);
    stYPMC->setMinimumWidth(140);
    addToPeriodBar(new QLabel(QStringLiteral("供应商："), this));
    for (QWidget* w : {static_cast<QWidget*>(Edit_WLDW), static_cast<QWidget*>(btWLDW), static_cast<QWidget*>(stWLDW)})
        addToPeriodBar(w);
    addToPeriodBar(new QLabel(QStringLiteral("品种："), this));
    for (QWidget* w : {static_cast<QWidget*>(Edit_YPBM), static_cast<QWidget*>(btYPBM), static_cast<QWidget*>(stYPMC)})
        addToPeriodBar(w);
    // textEdited comes only from the user's input, not from setText. A name is therefore cleared
    // as soon as its code is retyped, while codes filled in by a picker or lookup neither clear
    // the name nor mark the box as typed.
    for (auto [box, name] : {std::pair{Edit_WLDW, stWLDW}, std::pair{Edit_YPBM, stYPMC}})
        connect(box, &QLineEdit::textEdited, this, [box, name] {
            name->clear();
            box->setProperty("typed", true);
        });
    connect(Edit_WLDW, &QLineEdit::editingFinished, this, [this] {
        if (Edit_WLDW->property("typed").toBool()) {
            // Cleared before the lookup: a message or picker opened there takes the focus, which
            // can emit editingFinished again, and a flag still set would start a second lookup
            // inside the first.
            Edit_WLDW->setProperty("typed", false);
            Edit_WLDWExit(true);
        }
    });
    connect(Edit_YPBM, &QLineEdit::editingFinished, this, [this] {
        if (Edit_YPBM->property("typed").toBool()) {
            Edit_YPBM->setProperty("typed", false);
            Edit_YPBMExit(true);
        }
    });
    connect(btWLDW, &QPushButton::clicked, this, &TFormGSP_JYPZ_List::btWLDWClick);
    connect(btYPBM, &QPushButton::clicked, this, &TFormGSP_JYPZ_List::btYPBMClick);
    // Drops the connections the base class made for this button; otherwise a click would run its
    // print handler as well as printList.
    tbPrint->disconnect();
    connect(tbPrint, &QPushButton::clicked, this, &TFormGSP_JYPZ_List::printList);
    OnGridDoubleClick(*DBGridEh1, this, [this] { tbEditClick(); });
}

void TFormGSP_JYPZ_List::Edit_WLDWExit(bool typed)
{
    ListSupplierLookup(dm(), this, Edit_WLDW, stWLDW, typed, SupplierFilter::EnabledByCodePinyinOrPhone);
}

void TFormGSP_JYPZ_List::btWLDWClick()
{
    if (!Pickers::Require(QStringLiteral("TFormChoiceWldw"), QStringLiteral("往来单位选择"), this))
        return;
    QString code, name;
    // After a cancelled pick both the code and the name stay as they were.
    if (!PickPartner(code, name, QStringLiteral("GHS")))
        return;
    Edit_WLDW->setText(code);
    stWLDW->setText(name);
}

void TFormGSP_JYPZ_List::Edit_YPBMExit(bool typed)
{
    const QString text = Edit_YPBM->text().trimmed();
    if (text.isEmpty())
        return;
    RowSet matches(dm().MainConnection);
    // The approval number is not searched here, unlike in the record window.
    FindVarietyDrugs(dm().MainConnection, text, typed, false, matches);
    const int row = chooseDrug(dm(), this, matches);
    if (row < 0)
        return;
    Edit_YPBM->setText(matches.value(row, QStringLiteral("BM")).toString());
    stYPMC->setText(matches.value(row, QStringLiteral("MC")).toString());
}

void TFormGSP_JYPZ_List::btYPBMClick()
{
    const QString code = pickOneDrug(this);
    if (code.isEmpty())
        return;
    Edit_YPBM->setText(code);
    // The picker gives only a code; the untyped lookup finds its row by exact code and fills in
    // the name.
    Edit_YPBMExit(false);
}

void TFormGSP_JYPZ_List::printList() { PrintPlainList(*this, printOptions); }

TFormGSP_JYPZ_Add::TFormGSP_JYPZ_Add(QWidget* owner, TFormDM& dm, TRegisterListForm* list)
    : TSupplierRecordForm(owner, dm, "GSP_JYPZ", QStringLiteral("FormGSP_JYPZ_Add"), QStringLiteral("供货方品种管理"), list)
{
    // Starts below the rows the base class has already placed. The two rows laid out by hand
    // advance this counter after their second cell.
    int line = grid_->rowCount();
    grid_->addWidget(new QLabel(QStringLiteral("供方人员："), this), line, 0);
    DBComboBox_GFRY = new QComboBox(this);
    DBComboBox_GFRY->setObjectName(QStringLiteral("DBComboBox_GFRY"));
    DBComboBox_GFRY->setEditable(true);
    grid_->addWidget(DBComboBox_GFRY, line++, 1);
    // This signal also fires when code changes the text. The comparison with the record keeps the
    // display of a stored name from marking the record as changed.
    connect(DBComboBox_GFRY, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (record_.count() == 0 || DBComboBox_GFRY->signalsBlocked())
            return;
        if (record_.value(0, QStringLiteral("GHRY")).toString() != text) {
            record_.setValue(0, QStringLiteral("GHRY"), text);
            markChanged();
        }
    });
    grid_->addWidget(new QLabel(QStringLiteral("药品编码："), this), line, 0);
    DBEdit_BM = new QLineEdit(this);
    DBEdit_BM->setObjectName(QStringLiteral("DBEdit_BM"));
    btChoice = new QPushButton(QStringLiteral("..."), this);
    btChoice->setObjectName(QStringLiteral("btChoice"));
    // In a dialog, Return would otherwise press this button and open the picker instead of just
    // finishing the typed code.
    btChoice->setAutoDefault(false);
    btChoice->setFocusPolicy(Qt::NoFocus);
    auto* code = new QHBoxLayout;
    code->addWidget(DBEdit_BM, 1);
    code->addWidget(btChoice);
    grid_->addLayout(code, line++, 1);
    connect(DBEdit_BM, &QLineEdit::textEdited, this, [this] { DBEdit_BM->setProperty("typed", true); });
    connect(DBEdit_BM, &QLineEdit::editingFinished, this, [this] {
        if (!DBEdit_BM->property("typed").toBool())
            return;
        DBEdit_BM->setProperty("typed", false);
        YPBMSetText(DBEdit_BM->text().trimmed(), true);
    });
    connect(btChoice, &QPushButton::clicked, this, &TFormGSP_JYPZ_Add::btChoiceClick);
    DBEdit_MC = addEdit(QStringLiteral("药品名称："), "YPMC", "DBEdit_MC");
    addEdit(QStringLiteral("通用名称："), "TYMC", "DBEdit1");
    addEdit(QStringLiteral("药品规格："), "YPGG", "DBEdit2");
    addEdit(QStringLiteral("药品剂型："), "JXMC", "DBEdi3");
    addEdit(QStringLiteral("产    地："), "CDMC", "DBEdit4");
    addEdit(QStringLiteral("生产厂家："), "SCCJ", "DBEdit_QDLY");
    addEdit(QStringLiteral("备    注："), "BZ", "DBEdit9");
    addButtons();
}

// Offers the XM values that GSP_RYZZ holds for the record's supplier. The name already in the
// record is put back afterwards, even if it is not among them, so a change of supplier keeps the
// person entered before.
void TFormGSP_JYPZ_Add::FillSupplierStaff()
{
    // Refilling the box changes its text; unblocked, that would write the passing texts into GHRY
    // and mark the record as changed.
    const QSignalBlocker quiet(DBComboBox_GFRY);
    const QString held = record_.count() > 0 ? record_.value(0, QStringLiteral("GHRY")).toString() : QString();
    FillDistinctValues(dm_.MainConnection, "GSP_RYZZ", "XM", DBComboBox_GFRY, false, "DWBM",
                       record_.count() > 0 ? record_.value(0, QStringLiteral("DWBM")) : QVariant(QString()));
    DBComboBox_GFRY->setEditText(held);
}

// The code box is not tied to a column as the addEdit fields are, so it is filled by hand here.
// Clearing "typed" keeps a leftover mark from starting a lookup on the newly loaded code.
void TFormGSP_JYPZ_Add::afterLoad()
{
    FillSupplierStaff();
    const QSignalBlocker quiet(DBEdit_BM);
    DBEdit_BM->setText(record_.value(0, QStringLiteral("YPBM")).toString());
    DBEdit_BM->setProperty("typed", false);
}

// The staff list is read by the record's DWBM, so the new supplier must already be in the record
// at this point.
void TFormGSP_JYPZ_Add::afterSupplier() { FillSupplierStaff(); }

// Takes a medicine into the record by typed text or picked code. An empty text starts no lookup
// and leaves the row's medicine in place; a failed or cancelled choice also restores the code in
// the box.
void TFormGSP_JYPZ_Add::YPBMSetText(const QString& text, bool typed)
{
    if (text.isEmpty() || record_.count() == 0)
        return;
    RowSet matches(dm_.MainConnection);
    FindVarietyDrugs(dm_.MainConnection, text, typed, true, matches);
    const int row = chooseDrug(dm_, this, matches);
    if (row < 0) {
        // The row keeps its medicine.
        DBEdit_BM->setText(record_.value(0, QStringLiteral("YPBM")).toString());
        return;
    }
    // Target column in the record first, source column in BM_YP second; the names differ for some,
    // such as YPGG from GG. The values are copied, so the record keeps them if the medicine's
    // master data changes later.
    const QPair<const char*, const char*> copy[] = {{"YPBM", "BM"}, {"YPMC", "MC"},     {"TYMC", "TYMC"}, {"YPGG", "GG"},
                                                    {"JXMC", "JXMC"}, {"CDMC", "CDMC"}, {"SCCJ", "SCCJ"}};
    for (const auto& [target, source] : copy)
        record_.setValue(0, QLatin1String(target), matches.value(row, QLatin1String(source)));
    markChanged();
    // Replaces what was typed, perhaps a barcode or part of a name, with the code of the medicine
    // found.
    DBEdit_BM->setText(record_.value(0, QStringLiteral("YPBM")).toString());
    showRow();
}

void TFormGSP_JYPZ_Add::btChoiceClick()
{
    const QString code = pickOneDrug(this);
    if (!code.isEmpty())
        YPBMSetText(code, false);
}

// Tests the values in the record, not the texts in the boxes, and stops at the first empty one.
// With a supplier but no medicine, the warning names 药品编码, the focus goes to DBEdit_BM and YPMC is
// not tested.
bool TFormGSP_JYPZ_Add::checks()
{
    const struct {
        const char* column;
        const char* label;
        QWidget* focus;
    } required[] = {{"DWBM", "供应商", DBEdit_DW}, {"YPBM", "药品编码", DBEdit_BM}, {"YPMC", "药品名称", DBEdit_MC}};
    for (const auto& r : required)
        if (WarnIfEmpty(this, record_.value(0, QLatin1String(r.column)).toString(), QString::fromUtf8(r.label))) {
            r.focus->setFocus();
            return false;
        }
    return true;
}

// Set at every save, so after an edit the record names the operator who saved last, not the one
// who created it.
void TFormGSP_JYPZ_Add::beforeSave() { record_.setValue(0, QStringLiteral("CZY"), dm_.OperatorName); }

void RegisterSupplierVarietyWindows()
{
    // The lambdas keep this pointer and run later, which is sound because the description is
    // static. FormDM is dereferenced only when a window is opened, so it must be set by then, not
    // at registration.
    const RegisterDescription* d = &SupplierVarietiesRegister();
    WindowRegistry::Register(d->listClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
        return d->makeList(owner, *FormDM);
    });
    WindowRegistry::Register(d->editClass(), [d](QWidget* owner, const QStringList&) -> QWidget* {
        // Opened by name, the record window has no list behind it, hence the null parent.
        return d->makeDocumentEdit(owner, *FormDM, nullptr);
    });
}

}  // namespace gsp
