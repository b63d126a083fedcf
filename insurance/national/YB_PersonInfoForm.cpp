/*
 * Reads an insured person through the service and shows the identity and the insurance rows in a
 * modeless-neutral dialog of plain fields and one grid. A read empties the old person first, calls
 * the service, then fills the fields and rows from its JSON answer. Whichever row is current in
 * the grid is written straight into the service as insurance type and insured area, so the service
 * and the grid must change together. The rows live in a RowSet that is replaced at each read, and
 * the grid has to be moved to the new one before the old one goes.
 */
#include "YB_PersonInfoForm.h"

#include "NationGrid.h"
#include "NationHttp.h"
#include "YB_NationService.h"

#include "db/RowSet.h"
#include "docs/DataUtils.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using nation::TextOf;

TFormYB_PersonInfo::TFormYB_PersonInfo(QWidget* owner, TFormDM& dm, TYB_NationService& service)
    : QDialog(owner), cds_insuinfo(std::make_unique<RowSet>(dm.MainConnection)), dm_(dm), service_(service)
{
    setObjectName(QStringLiteral("FormYB_PersonInfo"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("参保人信息"));
    auto* top = new QVBoxLayout(this);

    auto* kinds = new QHBoxLayout;
    top->addLayout(kinds);
    // The buttons share the dialog as parent, which makes Qt treat them as one exclusive group;
    // CardKind relies on no two being checked together.
    const auto radio = [this, kinds](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, this);
        r->setObjectName(QString::fromLatin1(name));
        kinds->addWidget(r);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("电子凭证"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("身份证"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("社保卡"));
    RadioButton4 = radio("RadioButton4", QStringLiteral("刷脸"));
    RadioButton5 = radio("RadioButton5", QStringLiteral("外籍"));
    // A kind is checked from the start, so a read without any choice goes out as kind 0.
    RadioButton1->setChecked(true);
    kinds->addStretch();

    auto* read = new QHBoxLayout;
    top->addLayout(read);
    edt_mdtrt_cert_no = new QLineEdit(this);
    edt_mdtrt_cert_no->setObjectName(QStringLiteral("edt_mdtrt_cert_no"));
    auto* certLabel = new QLabel(QStringLiteral("就诊凭证编号："), this);
    certLabel->setBuddy(edt_mdtrt_cert_no);
    DBLookupComboboxEh_XZQH = new QComboBox(this);
    DBLookupComboboxEh_XZQH->setObjectName(QStringLiteral("DBLookupComboboxEh_XZQH"));
    DBLookupComboboxEh_XZQH->setMinimumWidth(180);
    auto* placeLabel = new QLabel(QStringLiteral("参保地："), this);
    placeLabel->setBuddy(DBLookupComboboxEh_XZQH);
    BtnGetPersionInfo = new QPushButton(QStringLiteral("读卡(F1)"), this);
    BtnGetPersionInfo->setObjectName(QStringLiteral("BtnGetPersionInfo"));
    // Push buttons in a QDialog are auto-default, so Enter would click them. It is switched off
    // here and on the two lower buttons because Enter is offered to EnterToNextControl in
    // keyPressEvent.
    BtnGetPersionInfo->setAutoDefault(false);
    read->addWidget(certLabel);
    read->addWidget(edt_mdtrt_cert_no, 1);
    read->addWidget(placeLabel);
    read->addWidget(DBLookupComboboxEh_XZQH);
    read->addWidget(BtnGetPersionInfo);

    GroupBox1 = new QGroupBox(QStringLiteral("基本信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* base = new QGridLayout(GroupBox1);
    // Here col counts pairs of label and edit, not grid columns: the label goes to col * 2 and the
    // edit to col * 2 + 1. Pair 1 therefore takes grid columns 2 and 3, the cells the certificate
    // type box below is given by hand in row 0.
    const auto field = [this, base](const char* name, const QString& caption, int row, int col, bool readOnly) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        auto* l = new QLabel(caption, GroupBox1);
        l->setBuddy(e);
        base->addWidget(l, row, col * 2);
        base->addWidget(e, row, col * 2 + 1);
        return e;
    };
    edt_psn_no = field("edt_psn_no", QStringLiteral("人员编号："), 0, 0, true);
    DBLookupComboboxEh_psn_cert_type = new QComboBox(GroupBox1);
    DBLookupComboboxEh_psn_cert_type->setObjectName(QStringLiteral("DBLookupComboboxEh_psn_cert_type"));
    auto* typeLabel = new QLabel(QStringLiteral("证件类型："), GroupBox1);
    typeLabel->setBuddy(DBLookupComboboxEh_psn_cert_type);
    base->addWidget(typeLabel, 0, 2);
    base->addWidget(DBLookupComboboxEh_psn_cert_type, 0, 3);
    // The certificate number and the name stay editable because a read in 湖北 takes them as its
    // input; the other edits of this group only show what was read.
    edt_certno = field("edt_certno", QStringLiteral("证件号码："), 1, 0, false);
    edt_psn_name = field("edt_psn_name", QStringLiteral("姓名："), 1, 1, false);
    edt_gend = field("edt_gend", QStringLiteral("性别："), 2, 0, true);
    edt_naty = field("edt_naty", QStringLiteral("民族："), 2, 1, true);
    edt_brdy = field("edt_brdy", QStringLiteral("出生日期："), 3, 0, true);
    edt_age = field("edt_age", QStringLiteral("年龄："), 3, 1, true);
    top->addWidget(GroupBox1);

    top->addWidget(new QLabel(QStringLiteral("参保信息"), this));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMinimumSize(760, 160);
    top->addWidget(DBGridEh1, 1);
    // This edit and the next are hidden and in no layout: they carry the person type and the
    // employer of the current insurance row, set by cds_insuinfoAfterScroll.
    edt_psn_type = new QLineEdit(this);
    edt_psn_type->setObjectName(QStringLiteral("edt_psn_type"));
    edt_psn_type->setVisible(false);
    edt_psn_unit = new QLineEdit(this);
    edt_psn_unit->setObjectName(QStringLiteral("edt_psn_unit"));
    edt_psn_unit->setVisible(false);

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    BtnConfirm = new QPushButton(QStringLiteral("确定(&F2)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnConfirm->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("取消(&F3)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    connect(BtnGetPersionInfo, &QPushButton::clicked, this, &TFormYB_PersonInfo::BtnGetPersionInfoClick);
    // Nothing is copied on confirming: the service already holds the insurance of the current row,
    // written at each row change.
    connect(BtnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate: the insurance rows' fields, the certificate types, the insured places (安徽).
    DefineInsuranceFields();
    // The code is stored as item data beside the shown text, since setKey finds entries by that
    // data. The list has to be filled before the preset at the end of the constructor.
    try {
        db::Query q(dm_.MainConnection, QStringLiteral("select BM, MC from BM_ZJLX where QY_FLAG='T' order by BM"));
        q.exec();
        while (q.next())
            DBLookupComboboxEh_psn_cert_type->addItem(q.value(0).toString() + u' ' + q.value(1).toString(),
                                                      q.value(0).toString());
    } catch (const db::DbError&) {
        // No certificate types kept: the box stays empty.
    }
    // The empty entry comes first so that "no place" can be chosen. Outside 安徽 it stays the sole
    // entry of a disabled box, and a read then passes an empty place.
    DBLookupComboboxEh_XZQH->addItem(QString(), QString());
    const bool anhui = service_.District().Among(QStringLiteral("安徽"));
    DBLookupComboboxEh_XZQH->setEnabled(anhui);
    if (anhui) {
        try {
            RowSet places(dm_.MainConnection);
            TDataSetUtils::OpenDictList(places, QStringLiteral("BM_XZQH"), QString());
            for (int r = 0; r < places.count(); ++r) {
                const QString code = places.value(r, QStringLiteral("code")).toString();
                DBLookupComboboxEh_XZQH->addItem(code + u' ' + places.value(r, QStringLiteral("name")).toString(), code);
            }
        } catch (const db::DbError&) {
            // No divisions kept: only the empty place can be chosen.
        }
    }
    DBLookupComboboxEh_XZQH->setCurrentIndex(0);
    // If the table gave no entry with this code, the box shows no selection.
    setKey(DBLookupComboboxEh_psn_cert_type, QStringLiteral("01"));
    edt_mdtrt_cert_no->setFocus();
}

// Members are destroyed before the QWidget base deletes its children, so without this the grid
// would outlive cds_insuinfo. Deleting a child by hand also takes it off its parent's list, so it
// is not deleted twice.
TFormYB_PersonInfo::~TFormYB_PersonInfo()
{
    // The grid's model reads the rows: it goes first.
    delete DBGridEh1;
}

// Must run once for each new RowSet, as the constructor and clearPerson do: it gives the empty set
// its columns, puts it into the grid and listens for row changes. ShowPerson and
// cds_insuinfoAfterScroll address the columns by these names.
void TFormYB_PersonInfo::DefineInsuranceFields()
{
    RowSet& rows = *cds_insuinfo;
    const auto add = [&rows](const char* name, const QString& caption, const QString& type, int size, int width,
                             bool visible) {
        TDataSetUtils::AddField(rows, QString::fromLatin1(name), caption, type, size, width, visible);
    };
    // Hidden columns still matter: insutype, psn_type and emp_name are read back from the current
    // row by cds_insuinfoAfterScroll.
    add("insutype", {}, {}, 12, 12, false);
    add("insuname", QStringLiteral("险种类型"), {}, 255, 20, true);
    add("balc", QStringLiteral("余额"), QStringLiteral("decimal"), 0, 16, true);
    add("psn_type", {}, {}, 12, 12, false);
    add("psn_type_name", QStringLiteral("人员类别"), {}, 50, 12, true);
    add("cvlserv_flag", QStringLiteral("公务员标志"), {}, 12, 12, true);
    add("emp_name", QStringLiteral("单位名称"), {}, 255, 20, false);
    add("psn_insu_date", QStringLiteral("参保日期"), {}, 12, 12, true);
    add("paus_insu_date", QStringLiteral("暂停日期"), {}, 12, 12, true);
    add("psn_insu_stas", QStringLiteral("参保状态"), {}, 12, 12, true);
    add("insuplc_admdvs", QStringLiteral("参保地医保区划"), {}, 255, 16, true);
    nation::ShowReadOnly(*DBGridEh1, rows);
    // The connection belongs to the selection model the view has at this moment, not to the view.
    // Qt gives a view a new one when a model is set, so connecting must follow ShowReadOnly.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormYB_PersonInfo::cds_insuinfoAfterScroll);
}

// findData gives -1 for an unknown key, and index -1 clears the selection, so an unknown code
// shows a blank box rather than the previous person's entry.
void TFormYB_PersonInfo::setKey(QComboBox* box, const QString& key)
{
    box->setCurrentIndex(box->findData(key));
}

// The fifth button is not tested: it ends in the final 9, as would no checked button.
int TFormYB_PersonInfo::CardKind() const
{
    if (RadioButton1->isChecked())
        return 0;
    if (RadioButton2->isChecked())
        return 1;
    if (RadioButton3->isChecked())
        return 2;
    if (RadioButton4->isChecked())
        return 3;
    return 9;
}

// The read runs here, on the GUI thread, in every case: the readers show their messages and ask
// for passwords, and the transport's time-outs bound the wait.
void TFormYB_PersonInfo::BtnGetPersionInfoClick() { ReadPerson(); }

// The certificate number and the name are left alone here, because they may be the input of the
// read about to start; ReadPerson empties them where they are not.
void TFormYB_PersonInfo::clearPerson()
{
    for (QLineEdit* e : {edt_psn_no, edt_gend, edt_naty, edt_brdy, edt_age, edt_psn_type, edt_psn_unit})
        e->clear();
    // After the swap, fresh owns the old rows and keeps them alive until this method ends. The
    // grid still shows them until DefineInsuranceFields moves it to the new set, so resetting
    // cds_insuinfo directly would leave the grid on destroyed rows.
    auto fresh = std::make_unique<RowSet>(dm_.MainConnection);
    cds_insuinfo.swap(fresh);
    DefineInsuranceFields();
    // The service follows the empty grid: a failed read leaves no insurance of the person before.
    cds_insuinfoAfterScroll();
}

// Collects the input, empties the dialog, then asks the service. A failed read thus ends with an
// empty grid and with empty insurance values in the service.
void TFormYB_PersonInfo::ReadPerson()
{
    const int kind = CardKind();
    const bool hubei = service_.District().Is(QStringLiteral("湖北"));
    // In 湖北 a person is looked up by the typed certificate number and name, elsewhere by the
    // voucher number and the insured place. What a district does not use is passed empty.
    const QString certNo = hubei ? edt_certno->text() : edt_mdtrt_cert_no->text();
    const QString name = hubei ? edt_psn_name->text() : QString();
    const QString place = hubei ? QString() : DBLookupComboboxEh_XZQH->currentData().toString();
    clearPerson();
    // In 湖北 the typed values survive a failed read and can be corrected and tried again; elsewhere
    // they are results of the previous read and must go.
    if (!hubei) {
        edt_certno->clear();
        edt_psn_name->clear();
    }
    QJsonObject output;
    if (!service_.GetPersonInfo(this, kind, certNo, name, place, output))
        return;
    // Set after success alone, so a failed read does not change the kind held by the Api object.
    service_.Api->CardKind = kind;
    edt_mdtrt_cert_no->setText(service_.CertNo);
    ShowPerson(output);
}

// Expects clearPerson to have run: rows are appended to whatever the set holds, and keys missing
// from the answer leave their fields as they are.
void TFormYB_PersonInfo::ShowPerson(const QJsonObject& output)
{
    const QJsonObject base = output.value(QStringLiteral("baseinfo")).toObject();
    edt_psn_no->setText(TextOf(base.value(QStringLiteral("psn_no"))));
    edt_psn_name->setText(TextOf(base.value(QStringLiteral("psn_name"))));
    setKey(DBLookupComboboxEh_psn_cert_type, TextOf(base.value(QStringLiteral("psn_cert_type"))));
    edt_certno->setText(TextOf(base.value(QStringLiteral("certno"))));
    const QString gend = TextOf(base.value(QStringLiteral("gend")));
    // Any code other than 0, 1 and 2 is shown as not stated; a 9, for instance, falls through to
    // the last text.
    edt_gend->setText(gend == QLatin1String("0")   ? QStringLiteral("未知的性别")
                      : gend == QLatin1String("1") ? QStringLiteral("男")
                      : gend == QLatin1String("2") ? QStringLiteral("女")
                                                   : QStringLiteral("未说明性别"));
    if (base.contains(QStringLiteral("naty")))
        edt_naty->setText(GetNameByCode(dm_.MainConnection, QStringLiteral("BM_MZ"), TextOf(base.value(QStringLiteral("naty")))));
    if (base.contains(QStringLiteral("brdy")))
        edt_brdy->setText(TextOf(base.value(QStringLiteral("brdy"))));
    if (base.contains(QStringLiteral("age")))
        edt_age->setText(TextOf(base.value(QStringLiteral("age"))));

    RowSet& rows = *cds_insuinfo;
    // The grid takes no user input until its rows are complete and it is shown anew.
    DBGridEh1->setEnabled(false);
    // A missing or non-array insuinfo yields an empty array: no row is added, no row is selected,
    // and the last call below leaves the service's insurance values empty.
    for (const QJsonValue& v : output.value(QStringLiteral("insuinfo")).toArray()) {
        const QJsonObject e = v.toObject();
        const int row = rows.Append();
        const QString insutype = TextOf(e.value(QStringLiteral("insutype")));
        const QString psnType = TextOf(e.value(QStringLiteral("psn_type")));
        rows.setValue(row, QStringLiteral("insutype"), insutype);
        rows.setValue(row, QStringLiteral("insuname"), GetNameByCode(dm_.MainConnection, QStringLiteral("BM_XZLX"), insutype));
        // The balance may come as a JSON number or as text, so 12.5 and "12.5" both store 12.5.
        // Text that is no number gives 0.
        const QJsonValue balc = e.value(QStringLiteral("balc"));
        rows.setValue(row, QStringLiteral("balc"), balc.isDouble() ? balc.toDouble() : TextOf(balc).toDouble());
        rows.setValue(row, QStringLiteral("psn_type"), psnType);
        rows.setValue(row, QStringLiteral("psn_type_name"), GetNameByCode(dm_.MainConnection, QStringLiteral("BM_RYLB"), psnType));
        rows.setValue(row, QStringLiteral("cvlserv_flag"),
                      TextOf(e.value(QStringLiteral("cvlserv_flag"))) == QLatin1String("1") ? QStringLiteral("是")
                                                                                            : QStringLiteral("否"));
        // A key the answer lacks is not written, so its cell stays unset.
        for (const char* optional : {"emp_name", "psn_insu_date", "paus_insu_date", "psn_insu_stas"}) {
            const QString key = QString::fromLatin1(optional);
            if (e.contains(key))
                rows.setValue(row, key, TextOf(e.value(key)));
        }
        rows.setValue(row, QStringLiteral("insuplc_admdvs"), TextOf(e.value(QStringLiteral("insuplc_admdvs"))));
    }
    nation::ShowReadOnly(*DBGridEh1, rows);
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormYB_PersonInfo::cds_insuinfoAfterScroll);
    DBGridEh1->setEnabled(true);
    if (rows.count() > 0) {
        // Selecting the first row would fire currentRowChanged; with the signal blocked,
        // cds_insuinfoAfterScroll runs once, by the direct call below, which also covers an answer
        // without rows. Column 1 is insuname in the order the fields were defined, as column 0,
        // insutype, is hidden.
        const QSignalBlocker quiet(DBGridEh1->view()->selectionModel());
        DBGridEh1->view()->setCurrentIndex(DBGridEh1->model()->index(0, 1));
    }
    cds_insuinfoAfterScroll();
}

// Takes the row from the view instead of from signal arguments, so it also works when called
// directly after a clear or a fill. With three rows and index 1 current it publishes the second
// row; with no valid index, or one past the end, all four values become empty, which removes the
// previous person's insurance from the service.
void TFormYB_PersonInfo::cds_insuinfoAfterScroll()
{
    const RowSet& rows = *cds_insuinfo;
    const int row = DBGridEh1->view()->currentIndex().isValid() ? DBGridEh1->view()->currentIndex().row() : -1;
    const auto at = [&rows, row](const char* column) {
        return row < 0 || row >= rows.count() ? QString() : rows.value(row, QLatin1String(column)).toString();
    };
    edt_psn_type->setText(at("psn_type"));
    edt_psn_unit->setText(at("emp_name"));
    service_.Insutype = at("insutype");
    service_.Api->InsuplcAdmdvs = at("insuplc_admdvs");
}

void TFormYB_PersonInfo::keyPressEvent(QKeyEvent* event)
{
    // The keys go through click(), which does nothing on a disabled button, so key and mouse obey
    // the same state.
    switch (event->key()) {
    case Qt::Key_F1:
        BtnGetPersionInfo->click();
        return;
    case Qt::Key_F2:
        BtnConfirm->click();
        return;
    case Qt::Key_F3:
        BtnCancel->click();
        return;
    default:
        break;
    }
    // This has to come before the base class, whose own Enter handling looks for a default button.
    // Keys not consumed here, such as Escape, keep their usual dialog meaning.
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}
