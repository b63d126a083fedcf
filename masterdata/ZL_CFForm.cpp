/*
 * Edits two separate things in one dialog: the word lists of BM_CF, one at a time in the grid, and
 * the workstation's prescription settings kept in an ini file. The free functions open a list,
 * number a new word and fill in its initials, while the form shows their rows through a model over
 * rows_ that is refreshed after each reload, insertion or removal. PrescriptionStation carries the
 * settings between the ini file and the controls. Saving stores the settings first and then the
 * rows, and closing asks before unsaved rows are dropped.
 */
#include "ZL_CFForm.h"

#include "CodeTableForm.h"
#include "RowSetDialog.h"

#include "base/IniFile.h"
#include "lists/Pinyin.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace masterdata {

namespace {

const QString kCaption = QStringLiteral("选项配置");
const QString kHint = QStringLiteral("提示：");
const QString kPublic = QStringLiteral("Public");
const QString kCFD = QStringLiteral("CFD");

}  // namespace

const QList<WordList>& PrescriptionWordLists()
{
    // The position in this list is also the id of the list's radio button, through which ListCode
    // finds the code. The code is the BM value of the stored words, so changing one would cut its
    // list off from them.
    static const QList<WordList> lists{
        {QStringLiteral("处方来源"), QStringLiteral("LY")}, {QStringLiteral("处方类型"), QStringLiteral("LX")},
        {QStringLiteral("处方医师"), QStringLiteral("CF")}, {QStringLiteral("调配人员"), QStringLiteral("TP")},
        {QStringLiteral("用量单位"), QStringLiteral("DW")}, {QStringLiteral("用    法"), QStringLiteral("YF")},
        {QStringLiteral("频    率"), QStringLiteral("PL")}, {QStringLiteral("备    注"), QStringLiteral("BZ")}};
    return lists;
}

PrescriptionStation PrescriptionStation::Load(const IniFile& ini)
{
    PrescriptionStation s;
    s.captureDevice = ini.ReadString(kPublic, QStringLiteral("CaptureDevice"), QString());
    s.fingerprint = ini.ReadString(kPublic, QStringLiteral("Fingerprint"), QString());
    s.interval = ini.ReadString(kCFD, QStringLiteral("JGSJ"), QString());
    s.sound = ini.ReadString(kCFD, QStringLiteral("Sound"), QString());
    s.readerModel = ini.ReadString(kCFD, QStringLiteral("XH"), QString());
    s.readerPort = ini.ReadString(kCFD, QStringLiteral("DK"), QString());
    // The modes are stored as radio button ids. Without an entry both are 1, which selects "现场审方"
    // and "密码验证".
    s.reviewMode = ini.ReadInteger(kCFD, QStringLiteral("SFLX"), 1);
    s.verifyMode = ini.ReadInteger(kCFD, QStringLiteral("YZLX"), 1);
    return s;
}

void PrescriptionStation::Save(IniFile& ini) const
{
    // Sections and keys must match those in Load, or a setting saved here would not be found at
    // the next start.
    ini.Apply({{kPublic, QStringLiteral("CaptureDevice"), captureDevice},
               {kPublic, QStringLiteral("Fingerprint"), fingerprint},
               {kCFD, QStringLiteral("JGSJ"), interval},
               {kCFD, QStringLiteral("Sound"), sound},
               {kCFD, QStringLiteral("XH"), readerModel},
               {kCFD, QStringLiteral("DK"), readerPort},
               {kCFD, QStringLiteral("SFLX"), QString::number(reviewMode)},
               {kCFD, QStringLiteral("YZLX"), QString::number(verifyMode)}});
}

void OpenWordList(RowSet& words, const QString& code)
{
    // In the order of XH a word numbered by AddWord, whose number is above all others, is still
    // the last one after a reload.
    words.Open(QStringLiteral("select * from BM_CF where BM=:bm order by XH"), {{QStringLiteral("bm"), code}},
               db::Name("BM_CF"));
}

int AddWord(RowSet& words, const QString& code)
{
    // The count plus one, unless a row shown already holds that number (a gap left by a
    // deletion): the list's key would refuse the save.
    int xh = words.count() + 1;
    // Numbers 1, 2, 5 give a count plus one of 4; the row with 5 raises it to 6. One pass is
    // enough whatever the order of the rows, because xh only grows and ends above every number it
    // has met.
    for (int r = 0; r < words.count(); ++r)
        if (words.value(r, QStringLiteral("XH")).toInt() >= xh)
            xh = words.value(r, QStringLiteral("XH")).toInt() + 1;
    const int row = words.Append();
    // OpenWordList selects by BM, so the row needs its list's code to be found again.
    words.setValue(row, QStringLiteral("BM"), code);
    words.setValue(row, QStringLiteral("XH"), xh);
    return row;
}

// Sets MC and JP together, so that the initials follow each change of the word. Words should be
// changed through here and not by setting MC alone.
void SetWord(RowSet& words, int row, const QString& text)
{
    words.setValue(row, QStringLiteral("MC"), text);
    QString initials = PinyinInitials(text, &words.connection());
    const int jp = words.columnIndex(QStringLiteral("JP"));
    // Initials longer than the column are cut to its width: with a KD of 10, twelve letters keep
    // the first ten. A KD of 0 or less is taken as no limit.
    if (jp >= 0 && words.columns()[jp].KD > 0)
        initials = initials.left(words.columns()[jp].KD);
    words.setValue(row, QStringLiteral("JP"), initials);
}

}  // namespace masterdata

using namespace masterdata;

namespace {

QComboBox* editableBox(QWidget* parent, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    // The items are only suggestions. Being editable, the box can show any stored text, whereas
    // setCurrentText on a fixed list ignores a text that is not among its items.
    box->setEditable(true);
    box->addItems(items);
    return box;
}

// Returns the button group, whose ids are the positions in items, and hands the visible box back
// through placed. The caller must add that layout to its own, or the box is not laid out.
QButtonGroup* radioGroup(QWidget* parent, const QString& title, const QStringList& items, QLayout*& placed)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(box);
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    auto* holder = new QVBoxLayout;
    holder->addWidget(box);
    placed = holder;
    return group;
}

}  // namespace

TFormZL_CF::TFormZL_CF(QWidget* owner, TFormDM& dm) : QDialog(owner), dm_(dm), rows_(dm.MainConnection)
{
    setObjectName(QStringLiteral("FormZL_CF"));
    setWindowTitle(kCaption);

    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbDC = new QPushButton(QStringLiteral("导出[&O]"), this);
    tbPrint = new QPushButton(QStringLiteral("打印[&P]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    nvFirst = new QPushButton(QStringLiteral("首行"), this);
    nvPrior = new QPushButton(QStringLiteral("上行"), this);
    nvNext = new QPushButton(QStringLiteral("下行"), this);
    nvLast = new QPushButton(QStringLiteral("尾行"), this);
    nvInsert = new QPushButton(QStringLiteral("增加"), this);
    nvDelete = new QPushButton(QStringLiteral("删除"), this);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {tbSave, tbDC, tbPrint, tbExit})
        bar->addWidget(b);
    bar->addStretch();
    for (QPushButton* b : {nvFirst, nvPrior, nvNext, nvLast, nvInsert, nvDelete})
        bar->addWidget(b);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a box or cell
    // could then press one. This reaches the buttons made so far; btBrowse comes later and is set
    // on its own.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    auto* lists = new QGroupBox(QStringLiteral("  资料类型  "), this);
    auto* listLayout = new QVBoxLayout(lists);
    RadioGroup1 = new QButtonGroup(this);
    for (int i = 0; i < PrescriptionWordLists().size(); ++i) {
        auto* b = new QRadioButton(PrescriptionWordLists()[i].caption, lists);
        RadioGroup1->addButton(b, i);
        listLayout->addWidget(b);
    }
    listLayout->addStretch();

    // Opened before the model and the grid are made, because the loop below sets up the grid's
    // columns from those of the query.
    OpenWordList(rows_, PrescriptionWordLists().first().code);
    model_ = new RowSetModel(rows_, this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    for (GridColumn& c : DBGridEh1->columns()) {
        const bool xh = c.field.compare(QLatin1String("XH"), Qt::CaseInsensitive) == 0;
        const bool mc = c.field.compare(QLatin1String("MC"), Qt::CaseInsensitive) == 0;
        c.visible = xh || mc;
        c.title = xh ? QStringLiteral("序号") : QStringLiteral("名称");
        if (mc)
            c.width = 200;
    }
    DBGridEh1->applyColumns();
    // A typed word rewrites its initials.
    model_->beforeEdit = [this](int row, int column, const QVariant& value) {
        // Edits of other columns are left to the model. For MC, SetWord has already stored the
        // word with its initials, so false keeps the model from storing it as well.
        if (rows_.columns()[column].name.compare(QLatin1String("MC"), Qt::CaseInsensitive) != 0)
            return true;
        SetWord(rows_, row, value.toString());
        return false;
    };

    auto* devices = new QGroupBox(this);
    auto* form = new QFormLayout(devices);
    QStringList cameras{QStringLiteral("普通摄像头")};
    for (int i = 1; i <= 5; ++i)
        cameras << QStringLiteral("远程审方专用高拍仪(%1)").arg(i);
    cbCaptureDevice = editableBox(devices, cameras);
    cbFingerprint = editableBox(devices, {QStringLiteral("设备(1)"), QStringLiteral("设备(2)")});
    form->addRow(QStringLiteral("处方拍照设备："), cbCaptureDevice);
    form->addRow(QStringLiteral("指纹识别设备："), cbFingerprint);
    auto* reminder = new QGroupBox(QStringLiteral("来方提醒功能配置"), devices);
    auto* reminderForm = new QFormLayout(reminder);
    Edit_JGSJ = new QLineEdit(reminder);
    Edit_Sound = new QLineEdit(reminder);
    btBrowse = new QPushButton(QStringLiteral("浏览..."), reminder);
    btBrowse->setAutoDefault(false);
    auto* sound = new QHBoxLayout;
    sound->addWidget(Edit_Sound, 1);
    sound->addWidget(btBrowse);
    reminderForm->addRow(QStringLiteral("间隔时间(秒)："), Edit_JGSJ);
    reminderForm->addRow(QStringLiteral("提示音："), sound);
    form->addRow(reminder);
    auto* reader = new QGroupBox(QStringLiteral("身份证阅读设备"), devices);
    auto* readerForm = new QFormLayout(reader);
    cbXH = editableBox(reader, {QStringLiteral("DKQ-116D"), QStringLiteral("DKQ-A16D"), QString()});
    QStringList ports;
    for (int i = 1; i <= 8; ++i)
        ports << QStringLiteral("COM%1").arg(i);
    ports << QStringLiteral("USB");
    cbDK = editableBox(reader, ports);
    readerForm->addRow(QStringLiteral("型  号："), cbXH);
    readerForm->addRow(QStringLiteral("端  口："), cbDK);
    form->addRow(reader);
    QLayout* placed = nullptr;
    RadioGroup_SFLX = radioGroup(devices, QStringLiteral("审方模式"), {QStringLiteral("远程审方"), QStringLiteral("现场审方")}, placed);
    // Added at once, since the next radioGroup call overwrites placed.
    form->addRow(placed);
    RadioGroup_YZLX = radioGroup(devices, QStringLiteral("验证模式"), {QStringLiteral("指纹验证"), QStringLiteral("密码验证")}, placed);
    form->addRow(placed);

    auto* body = new QHBoxLayout;
    body->addWidget(lists);
    body->addWidget(DBGridEh1, 1);
    body->addWidget(devices);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    // idClicked comes from the operator's click and not from setChecked, so checking a button in
    // code, as ListChosen itself does, loads nothing again.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TFormZL_CF::ListChosen);
    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbDC, &QPushButton::clicked, this, &TFormZL_CF::tbDCClick);
    connect(tbPrint, &QPushButton::clicked, this, &TFormZL_CF::tbPrintClick);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btBrowse, &QPushButton::clicked, this, &TFormZL_CF::btBrowseClick);
    connect(nvFirst, &QPushButton::clicked, this, [this] { setCurrentRow(0); });
    connect(nvPrior, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() - 1); });
    connect(nvNext, &QPushButton::clicked, this, [this] { setCurrentRow(currentRow() + 1); });
    connect(nvLast, &QPushButton::clicked, this, [this] { setCurrentRow(rows_.count() - 1); });
    connect(nvInsert, &QPushButton::clicked, this, &TFormZL_CF::AddRow);
    connect(nvDelete, &QPushButton::clicked, this, &TFormZL_CF::DeleteRow);

    showSettings();
    // Marks the list already opened above; no reload follows.
    RadioGroup1->button(0)->setChecked(true);
    resize(900, 520);
}

void TFormZL_CF::showSettings()
{
    // Without an ini file the struct's own defaults are shown, and tbSaveClick stores no settings.
    const PrescriptionStation s = dm_.IniDefault ? PrescriptionStation::Load(*dm_.IniDefault) : PrescriptionStation{};
    cbCaptureDevice->setCurrentText(s.captureDevice);
    cbFingerprint->setCurrentText(s.fingerprint);
    Edit_JGSJ->setText(s.interval);
    Edit_Sound->setText(s.sound);
    cbXH->setCurrentText(s.readerModel);
    cbDK->setCurrentText(s.readerPort);
    // button() gives null for an id outside the group, so a stored mode of 5 leaves no button
    // checked, and settings() then reads -1.
    if (QAbstractButton* b = RadioGroup_SFLX->button(s.reviewMode))
        b->setChecked(true);
    if (QAbstractButton* b = RadioGroup_YZLX->button(s.verifyMode))
        b->setChecked(true);
}

PrescriptionStation TFormZL_CF::settings() const
{
    PrescriptionStation s;
    s.captureDevice = cbCaptureDevice->currentText();
    s.fingerprint = cbFingerprint->currentText();
    s.interval = Edit_JGSJ->text();
    s.sound = Edit_Sound->text();
    s.readerModel = cbXH->currentText();
    s.readerPort = cbDK->currentText();
    s.reviewMode = RadioGroup_SFLX->checkedId();
    s.verifyMode = RadioGroup_YZLX->checkedId();
    return s;
}

QString TFormZL_CF::ListCode() const
{
    // checkedId() is -1 while no button is checked; the first list stands in, the same one the
    // constructor opens.
    const int index = std::max(0, RadioGroup1->checkedId());
    return PrescriptionWordLists().value(index).code;
}

void TFormZL_CF::ListChosen(int index)
{
    // A click has already checked the button, but a call from code has not. This must come before
    // OpenWordList, because ListCode reads the checked button and not index.
    if (QAbstractButton* b = RadioGroup1->button(index))
        b->setChecked(true);
    OpenWordList(rows_, ListCode());
    model_->refresh();
}

int TFormZL_CF::currentRow() const
{
    const int row = DBGridEh1->view()->currentIndex().row();
    // With no current cell the first row counts as current, so -1 means an empty list.
    return row >= 0 ? row : (rows_.count() > 0 ? 0 : -1);
}

void TFormZL_CF::setCurrentRow(int row)
{
    // Rows out of range are ignored, so the navigator's buttons need no checks of their own: "上行"
    // on row 0 asks for -1 and "下行" on the last row for the count, and both stay where they are.
    if (row < 0 || row >= rows_.count())
        return;
    DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, rows_.columnIndex(QStringLiteral("MC")))));
}

void TFormZL_CF::AddRow()
{
    const int row = AddWord(rows_, ListCode());
    // The model has to know the new row before setCurrentRow can make a valid index for it.
    model_->refresh();
    setCurrentRow(row);
}

void TFormZL_CF::DeleteRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    rows_.Remove(row);
    model_->refresh();
    // The row that moves up into the gap becomes current, or the new last one. Deleting row 4 of
    // five gives min(4, 3) = 3; deleting the only row gives -1, which setCurrentRow ignores.
    setCurrentRow(std::min(row, rows_.count() - 1));
}

bool TFormZL_CF::tbSaveClick()
{
    // A word still being typed is in the cell's editor and not in rows_; it has to be taken over
    // before the check and the save.
    DBGridEh1->commitEdit();
    // The settings are the workstation's: stored whatever the list then says.
    if (dm_.IniDefault)
        settings().Save(*dm_.IniDefault);
    // The first row without a name stops the save before any row of the list is written. AddRow
    // leaves MC empty, so a line added and never filled in is caught here.
    for (int row = 0; row < rows_.count(); ++row)
        if (rows_.value(row, QStringLiteral("MC")).toString().isEmpty()) {
            setCurrentRow(row);
            MsgBox(this, QStringLiteral("当前行[名称]还没有填呢！"), kHint, mb::IconWarning);
            return false;
        }
    // The outcome comes back in r. When the rows are not saved, the reason is shown and the dialog
    // stays open with them.
    const CodeTable::SaveResult r = SaveRows(dm_.MainConnection, [this] { rows_.ApplyUpdates(); });
    if (!r.saved) {
        MsgBoxWithReason(this, r.message, r.reason, kHint, mb::IconWarning);
        return false;
    }
    model_->refresh();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

void TFormZL_CF::tbDCClick()
{
    ExportGridToExcel(this, *DBGridEh1, PrescriptionWordLists().value(std::max(0, RadioGroup1->checkedId())).caption);
}

void TFormZL_CF::tbPrintClick()
{
    TablePrintOptions options;
    options.Title = windowTitle();
    PrintPreviewDataSet(this, options, *DBGridEh1);
}

void TFormZL_CF::btBrowseClick()
{
    QFileDialog dialog(this, QStringLiteral("选择提示音"), QDir(dm_.ProgramFolder).filePath(QStringLiteral("Sound")));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("声音文件 (*.wav)"));
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    // Cancelling keeps the sound chosen before.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Stored as an absolute path, so it does not depend on the program's working folder.
    Edit_Sound->setText(QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath());
}

// QDialog brings accept, reject, Esc and the window's close button all through done, so the
// question is asked on each way out.
void TFormZL_CF::done(int result)
{
    // Without this, a word still in the cell's editor would not count as pending and would be lost
    // unasked.
    DBGridEh1->commitEdit();
    if (rows_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据没有保存，您确信要退出吗"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // Only reached when the dialog really closes: the return above leaves it open with its rows
    // intact, and "No" is the default answer.
    rows_.Close();
    QDialog::done(result);
}
