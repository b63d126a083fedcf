// The prescription window's aids: the doctor's templates of the diagnosis, the submission to the
// prescription platform of [YB] RxPlatform, and the platform prescription's QR text.
#include "XS_CF_AddForm.h"

#include "OutsidePrescriptions.h"
#include "PrescriptionTemplates.h"

#include "db/RowSet.h"
#include "docs/Numbering.h"
#include "session/DMForm.h"
#include "session/PrescriptionAssistant.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryText.h"
#include "ui/MsgUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace clinic {

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kXinglian = QStringLiteral("杏联");

// A null value reads as empty text, so callers can trim and compare it without a null test of
// their own.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// autoDefault is off because a QDialog otherwise lets Enter in an edit box press one of its
// buttons.
QPushButton* aidButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Places its widgets relative to DBGridEh1 in top and btExit in buttons, so both must already be
// in those layouts. An indexOf of -1 would put the template row at the very end instead of above
// the grid.
void TFormXS_CF_Add::buildAids(QVBoxLayout* top, QHBoxLayout* buttons)
{
    auto* row = new QHBoxLayout;
    Label_MB = new QLabel(QStringLiteral("处方模版："), this);
    DBLookupComboboxEh_MB = new QComboBox(this);
    DBLookupComboboxEh_MB->setObjectName(QStringLiteral("DBLookupComboboxEh_MB"));
    DBLookupComboboxEh_MB->setMinimumContentsLength(20);
    btSaveTemplate = aidButton(this, "btSaveTemplate", QStringLiteral("保存模版"));
    btSaveTemplateAs = aidButton(this, "btSaveTemplateAs", QStringLiteral("另存模版"));
    btDeleteTemplate = aidButton(this, "btDeleteTemplate", QStringLiteral("删除模版"));
    row->addWidget(Label_MB);
    row->addWidget(DBLookupComboboxEh_MB, 1);
    for (QPushButton* b : {btSaveTemplate, btSaveTemplateAs, btDeleteTemplate})
        row->addWidget(b);
    row->addSpacing(20);
    Label_CFXX = new QLabel(QStringLiteral("扫描二维码获取处方信息[F1]："), this);
    Edit_CFXX = new QLineEdit(this);
    Edit_CFXX->setObjectName(QStringLiteral("Edit_CFXX"));
    Label_CFXX->setBuddy(Edit_CFXX);
    row->addWidget(Label_CFXX);
    row->addWidget(Edit_CFXX, 2);
    top->insertLayout(top->indexOf(DBGridEh1), row);

    const QString platform = dm_.Settings.YB_RxPlatform;
    btSubmitPrescription = aidButton(this, "btSubmitPrescription",
                                     QStringLiteral("向[") + platform + QStringLiteral("]提交处方信息[&C]"));
    buttons->insertWidget(buttons->indexOf(btExit), btSubmitPrescription);

    // activated comes from the user's choice alone, not from setCurrentIndex. It also comes when
    // the same template is chosen again, which copies its lines afresh.
    connect(DBLookupComboboxEh_MB, &QComboBox::activated, this, &TFormXS_CF_Add::DBLookupComboboxEh_MBKeyValueChanged);
    connect(btSaveTemplate, &QPushButton::clicked, this, &TFormXS_CF_Add::btSaveTemplateClick);
    connect(btSaveTemplateAs, &QPushButton::clicked, this, &TFormXS_CF_Add::btSaveTemplateAsClick);
    connect(btDeleteTemplate, &QPushButton::clicked, this, &TFormXS_CF_Add::btDeleteTemplateClick);
    connect(btSubmitPrescription, &QPushButton::clicked, this, &TFormXS_CF_Add::btSubmitPrescriptionClick);
    connect(Edit_CFXX, &QLineEdit::returnPressed, this, &TFormXS_CF_Add::Edit_CFXXEnter);
}

// Locked hides the template and QR controls. Not open merely disables them. The platform button
// follows its own rule: it is there when a platform is configured and stays usable on a locked
// prescription, which btSubmitPrescriptionClick handles.
void TFormXS_CF_Add::updateAids(bool open, bool locked)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Label_MB, DBLookupComboboxEh_MB, btSaveTemplate, btSaveTemplateAs,
                                                      btDeleteTemplate, Label_CFXX, Edit_CFXX})
        w->setVisible(!locked);
    for (QWidget* w : std::initializer_list<QWidget*>{DBLookupComboboxEh_MB, btSaveTemplate, btSaveTemplateAs,
                                                      btDeleteTemplate, Edit_CFXX})
        w->setEnabled(open && !locked);
    btSubmitPrescription->setVisible(!dm_.Settings.YB_RxPlatform.isEmpty());
    btSubmitPrescription->setEnabled(open);
    refreshTemplateList();
}

// Reads the templates again only when the prescription or its diagnosis code changed. showHeader
// calls this after each display, and a reload every time would drop the user's choice in the box.
void TFormXS_CF_Add::refreshTemplateList()
{
    if (!DBLookupComboboxEh_MB)
        return;
    const bool listed = rx_.isOpen() && !rx_.locked();
    // Number and JBBM joined by a newline: "A1" with "J06" gives "A1\nJ06", and a changed patient
    // name leaves it the same. A closed or locked prescription gives an empty key, which cannot
    // equal an open one's because that holds the newline.
    const QString key =
        listed ? CurrentID() + u'\n' + text(rx_.document().headerValue(QStringLiteral("JBBM"))).trimmed() : QString();
    if (key == listedFor_)
        return;
    listedFor_ = key;
    LoadTemplateList();
}

// Reads the list without looking at listedFor_. Saving under a new name and deleting call it
// directly, since they change the templates but not the key.
void TFormXS_CF_Add::LoadTemplateList()
{
    const QSignalBlocker hold(DBLookupComboboxEh_MB);
    DBLookupComboboxEh_MB->clear();
    if (!rx_.isOpen() || rx_.locked())
        return;
    const QString disease = text(rx_.document().headerValue(QStringLiteral("JBBM"))).trimmed();
    for (const TemplateEntry& t : TemplatesOf(dm_.MainConnection, disease, dm_.OperatorCode))
        DBLookupComboboxEh_MB->addItem(t.name, t.id);
    // Qt makes the first item added to an empty box current. Resetting to -1 leaves nothing
    // chosen, so currentData is empty and the save and delete buttons ask for a template first.
    DBLookupComboboxEh_MB->setCurrentIndex(-1);
}

// Replaces all lines of the prescription with the chosen template's, then works out the totals and
// shows the grid once at the end.
void TFormXS_CF_Add::DBLookupComboboxEh_MBKeyValueChanged()
{
    const QString id = DBLookupComboboxEh_MB->currentData().toString();
    if (id.isEmpty() || !rx_.isOpen() || rx_.locked())
        return;
    GoodsDocument& d = rx_.document();
    RowSet& lines = d.lines();
    // An open cell edit is finished while its row still exists.
    DBGridEh1->commitEdit();
    // The grid's dataChanged handler returns at once while showing_ is set, so copied doses do not
    // start the ZL rule.
    showing_ = true;
    // From the last row up, because a removal shifts the rows after it: with three lines the order
    // is 2, 1, 0, and counting up would skip one.
    for (int r = lines.count() - 1; r >= 0; --r)
        d.RemoveLine(r, this);
    // Copied as kept: the total goes last, so no rule changes it, and no incompatibility warning.
    for (const QVariantMap& kept : TemplateLines(dm_.MainConnection, id)) {
        // A negative row means no line was added. The copy stops there and keeps the lines already
        // made.
        const int r = d.AppendLine();
        if (r < 0)
            break;
        for (const QString& column : TemplateLineColumns()) {
            const int c = lines.columnIndex(column);
            if (c >= 0)
                lines.TrySetValue(r, c, kept.value(column));
        }
    }
    // Cleared before showLines, which sets and clears the same flag itself.
    showing_ = false;
    d.Totals(this);
    showLines();
    setCurrentLine(0);
}

// Overwrites the chosen template's lines with the prescription's present ones. No name, diagnosis
// or operator is passed here, unlike in btSaveTemplateAsClick. An empty failure text means
// success.
void TFormXS_CF_Add::btSaveTemplateClick()
{
    const QString id = DBLookupComboboxEh_MB->currentData().toString();
    if (id.isEmpty()) {
        MsgBox(this, QStringLiteral("请选择模版！"), kNotice, mb::Ok);
        return;
    }
    DBGridEh1->commitEdit();
    const QString failure = SaveTemplateLines(dm_.MainConnection, id, rx_.document().lines());
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kNotice, mb::Ok);
}

void TFormXS_CF_Add::btSaveTemplateAsClick()
{
    if (!rx_.isOpen() || rx_.locked())
        return;
    // The list is read by diagnosis code and operator, so a new template needs both to be found
    // again.
    const QString disease = text(rx_.document().headerValue(QStringLiteral("JBBM"))).trimmed();
    if (disease.isEmpty()) {
        MsgBox(this, QStringLiteral("请先选择[诊断结果]！"), kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    QString name;
    if (!InputQueryText(QStringLiteral("另存模版"), QStringLiteral("请输入模版名称："), false, name))
        return;
    DBGridEh1->commitEdit();
    const QString id = Numbering::NewTimeKey(0);
    const QString failure =
        SaveTemplateLines(dm_.MainConnection, id, rx_.document().lines(), &name, disease, dm_.OperatorCode);
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    LoadTemplateList();
    {
        // The new template becomes the chosen one without copying its lines back, so a following
        // 保存模版 writes to it.
        const QSignalBlocker hold(DBLookupComboboxEh_MB);
        DBLookupComboboxEh_MB->setCurrentIndex(DBLookupComboboxEh_MB->findData(id));
    }
    MsgBox(this, QStringLiteral("保存成功！"), kNotice, mb::Ok);
}

void TFormXS_CF_Add::btDeleteTemplateClick()
{
    const QString id = DBLookupComboboxEh_MB->currentData().toString();
    if (id.isEmpty()) {
        MsgBox(this, QStringLiteral("请选择模版！"), kNotice, mb::Ok);
        return;
    }
    // The second button is the default, so a stray Enter does not delete.
    if (MsgBox(this, QStringLiteral("您确信要删除该模版吗?"), kNotice, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) !=
        mb::IdYes)
        return;
    const QString failure = DeleteTemplate(dm_.MainConnection, id);
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), failure, kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    // Reading the list again leaves nothing chosen. The prescription keeps the lines it took from
    // the deleted template.
    LoadTemplateList();
    MsgBox(this, QStringLiteral("删除成功！"), kNotice, mb::Ok);
}

// Saves, submits by number, then stores the platform's answer in the header. Any failure before
// the answer is accepted leaves hi_rxno and CFLY as they were.
void TFormXS_CF_Add::btSubmitPrescriptionClick()
{
    if (!rx_.isOpen())
        return;
    DBGridEh1->commitEdit();
    if (!rx_.locked())
        rx_.document().setHeaderValue(QStringLiteral("RQ"), DateRQ->dateTime());
    // The assistant is handed only the number, so the prescription has to be stored first.
    // CurrentID is read after the save because a new prescription gets its number there.
    const DocResult saved = rx_.Save(PrescriptionSave::Platform, this);
    afterResult(saved);
    if (!saved.ok || !dm_.CheckInsuranceConfigured(this))
        return;
    std::unique_ptr<PrescriptionAssistant> assistant = PrescriptionAssistants::Require(this);
    if (!assistant)
        return;
    const QString failed = QStringLiteral("提交处方失败");
    AssistantAnswer answer;
    // Both a false return and any code other than "0" count as a failure, with the answer's
    // message as the reason.
    if (!assistant->MiTrxSubmit(CurrentID(), answer) || answer.code != QLatin1String("0")) {
        ShowErrorBox(this, failed, answer.message);
        return;
    }
    const QString platform = dm_.Settings.YB_RxPlatform;
    QString number;
    // In this branch the answer carries a picture address and no number, so number stays empty and
    // hi_rxno is stored empty.
    if (platform == kXinglian) {
        // The customer scans the picture to have the prescription issued.
        ShowImageDialog(QStringLiteral("扫码开方"), answer.data.toMap().value(QStringLiteral("url")).toString());
    } else {
        // Here the answer itself is the number. A blank one counts as a failure although the code
        // was "0".
        number = answer.data.toString().trimmed();
        if (number.isEmpty()) {
            ShowErrorBox(this, failed, QStringLiteral("返回的处方单号为空"));
            return;
        }
        ShowMessageInfo(this, QStringLiteral("提交处方成功"));
    }
    // The header alone: the lines went with the save above.
    RowSet& header = rx_.document().header();
    // Set on the row directly: take would ignore both values on a locked prescription.
    header.setValue(0, QStringLiteral("hi_rxno"), number);
    header.setValue(0, QStringLiteral("CFLY"), platform);
    try {
        header.ApplyUpdates();
    } catch (const db::DbError& e) {
        ShowSaveFailed(this, e.message());
    }
    showHeader();
}

// Copies the parts of a scanned QR text into the header. take stores them and showHeader then
// shows them, as setting the boxes alone would not reach the header.
void TFormXS_CF_Add::Edit_CFXXEnter()
{
    if (!rx_.isOpen() || rx_.locked())
        return;
    const QStringList parts = SplitPrescriptionQr(Edit_CFXX->text());
    // The highest index read is 5, so six parts are the least. Part 0 is not used and further
    // parts are ignored. A refused text stays in the box.
    if (parts.size() < 6) {
        MsgBox(this, QStringLiteral("数据不正确！"), kNotice, mb::Ok | mb::IconWarning);
        return;
    }
    // Kept in the header for the next save.
    take("hi_rxno", parts[1]);
    take("CFLY", parts[2]);
    take("XM", parts[3]);
    take("NL", parts[4]);
    take("XB", parts[5]);
    showHeader();
    Edit_CFXX->clear();
}

}  // namespace clinic
