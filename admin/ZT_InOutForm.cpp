/*
 * Builds the import and export dialog and runs the chosen transfer through inout::Import or
 * inout::Export. The constructor fills List from GG_TB_ZB and restores the last folder from the
 * ini file; done() writes it back on closing. tbStartClick checks the folder and then hands over
 * to ImportData or ExportData, which read the radio groups by index, ask for the right and a
 * confirmation, and turn exceptions into one failure text. A log row and the success message come
 * only after a transfer without failure.
 */
#include "ZT_InOutForm.h"

#include "TableInOut.h"
#include "TableTickList.h"
#include "base/IniFile.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kAsk = QStringLiteral("提示");
const QString kPublic = QStringLiteral("Public");
const QString kPathKey = QStringLiteral("InOutPath");
constexpr int kLogWidth = 255;

}  // namespace

TFormZT_InOut::TFormZT_InOut(QWidget* parent, TFormDM& dm) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FormZT_InOut"));
    setWindowTitle(QStringLiteral("数据导入导出"));
    auto* top = new QVBoxLayout(this);
    auto* middle = new QHBoxLayout;
    List = new TableTickList(dm_.MainConnection, this);
    middle->addWidget(List->grid, 1);
    auto* right = new QVBoxLayout;
    auto* classes = new QGroupBox(QStringLiteral("数据类型"), this);
    auto* classBox = new QVBoxLayout(classes);
    const QList<QPair<QString, QString>> types{{QStringLiteral("基础数据"), QStringLiteral("1")},
                                               {QStringLiteral("业务数据"), QStringLiteral("2")},
                                               {QStringLiteral("库存数据"), QStringLiteral("3")},
                                               {QStringLiteral("帐务数据"), QStringLiteral("4")},
                                               {QStringLiteral("资产数据"), QStringLiteral("6")},
                                               {QStringLiteral("工资数据"), QStringLiteral("7")},
                                               {QStringLiteral("期初数据"), QStringLiteral("8")},
                                               {QStringLiteral("系统数据"), QStringLiteral("9")}};
    for (const auto& [caption, type] : types) {
        auto* box = new QCheckBox(caption, classes);
        box->setProperty("IsType", type);
        classBox->addWidget(box);
        ClassBoxes << box;
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckBox1Click(box); });
    }
    right->addWidget(classes);
    // Builds one titled group and appends its buttons to the given list in caption order, which
    // chosen() later returns as an index. Radio buttons exclude each other only within one parent,
    // so a group box for each set keeps the two choices independent. The last caption starts
    // checked, so captions must not be empty.
    auto radios = [&](const QString& title, const QStringList& captions, QList<QRadioButton*>& into) {
        auto* group = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(group);
        for (const QString& c : captions) {
            auto* r = new QRadioButton(c, group);
            l->addWidget(r);
            into << r;
        }
        into.last()->setChecked(true);
        right->addWidget(group);
    };
    // The order is part of the logic: index 1 means replace in ImportData and index 2 means export
    // in tbStartClick. As the last one, export is the default, so a start without a choice changes
    // no table by import.
    radios(QStringLiteral("操作类型"), {QStringLiteral("导入(添加)"), QStringLiteral("导入(替换)"), QStringLiteral("导出")},
           Operations);
    // The index is cast straight to inout::Format, so these captions must stay in the order of
    // that enum's values.
    radios(QStringLiteral("文件类型"),
           {QStringLiteral("DBF 文件(dBASE)"), QStringLiteral("XLS 文件(Excel)"), QStringLiteral("Dat 文件(Parodox)")},
           FileTypes);
    right->addStretch();
    middle->addLayout(right);
    top->addLayout(middle, 1);

    auto* folder = new QHBoxLayout;
    folder->addWidget(new QLabel(QStringLiteral("文件存放位置："), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(255);
    folder->addWidget(Edit1, 1);
    Image1 = new QPushButton(QStringLiteral("..."), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAutoDefault(false);
    folder->addWidget(Image1);
    top->addLayout(folder);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    top->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    tbStart = new QPushButton(QStringLiteral("开始[&K]"), this);
    tbStart->setObjectName(QStringLiteral("tbStart"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    for (QPushButton* b : {tbStart, tbExit})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(tbStart);
    buttons->addWidget(tbExit);
    top->addLayout(buttons);
    resize(720, 520);

    // Used when there is no ini file or it has no stored path: a program folder of D:/app gives
    // D:/app/Backup. Edit1 cuts the text at its 255 characters.
    const QString defaultFolder = QDir(dm_.ProgramFolder).filePath(QStringLiteral("Backup"));
    Edit1->setText(dm_.IniDefault ? dm_.IniDefault->ReadString(kPublic, kPathKey, defaultFolder) : defaultFolder);

    connect(tbStart, &QPushButton::clicked, this, [this] { tbStartClick(); });
    connect(tbExit, &QPushButton::clicked, this, [this] { reject(); });
    connect(Image1, &QPushButton::clicked, this, [this] { Image1Click(); });

    QList<TickedTable> tables;
    try {
        // The columns are read by position below, so their order must match TickedTable: table,
        // display name, type. The rows keep the order of ID. If reading fails midway, the rows
        // already appended are still shown.
        db::Query q(dm_.MainConnection, QStringLiteral("select TableName, DisplayName, IsType from GG_TB_ZB order by ID"));
        q.exec();
        while (q.next())
            tables.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    } catch (const db::DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("打开失败！"), e.message(), kNotice, mb::IconWarning);
    }
    List->fill(tables);
}

// Runs before ~QDialog destroys the child widgets, so List goes while they still exist.
TFormZT_InOut::~TFormZT_InOut() { delete List; }

// Accepting, rejecting and closing the window all end in done(), so the folder is stored whichever
// way the dialog is left. The text is stored as typed, without the check made in tbStartClick.
void TFormZT_InOut::done(int result)
{
    if (dm_.IniDefault)
        dm_.IniDefault->WriteString(kPublic, kPathKey, Edit1->text());
    QDialog::done(result);
}

// Gives the index of the checked button. If none is checked it falls back to the last, the same
// one the constructor checks; an empty group would give -1.
int TFormZT_InOut::chosen(const QList<QRadioButton*>& group) const
{
    for (int i = 0; i < group.size(); ++i)
        if (group[i]->isChecked())
            return i;
    return int(group.size()) - 1;
}

void TFormZT_InOut::CheckBox1Click(QCheckBox* box) { List->tickClass(box->property("IsType").toString(), box->isChecked()); }

void TFormZT_InOut::Image1Click()
{
    // Browsing starts at the current folder, or at the program's own backup folder when the field
    // is empty. Cancelling leaves the field as it was.
    const QString start = Edit1->text().isEmpty() ? QDir(dm_.ProgramFolder).filePath(QStringLiteral("backup")) : Edit1->text();
    QFileDialog dialog(this, QStringLiteral("选择文件存放位置"), start);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Qt returns paths with forward slashes; on Windows D:/data is shown as D:\data.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Edit1->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void TFormZT_InOut::tbStartClick()
{
    // Both transfers read Edit1 again and don't check it themselves, so they rely on this test
    // having been made first.
    const QString folder = Edit1->text();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        MsgBox(this, QStringLiteral("文件存放位置[") + folder + QStringLiteral("]不存在。请重新设置！"), kNotice, mb::IconWarning);
        return;
    }
    if (chosen(Operations) == 2)
        ExportData();
    else
        ImportData();
}

void TFormZT_InOut::ImportData()
{
    if (CheckOtherRight(dm_, this, QStringLiteral("SJIN")))
        return;
    if (MsgBox(this, QStringLiteral("您确信要导入吗?"), kAsk, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    // Both choices are read after the confirmation, just before the work.
    const auto format = inout::Format(chosen(FileTypes));
    const bool replace = chosen(Operations) == 1;
    QStringList read;
    QString failure;
    {
        WaitCursor wait;
        try {
            read = inout::Import(dm_.MainConnection, List->ticked(), Edit1->text(), format, replace, dm_.IsAdmin());
        } catch (const inout::Refused& e) {
            failure = e.text();
        } catch (const db::DbError& e) {
            failure = e.message();
        }
    }
    ProgressBar1->setValue(0);
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("导入失败！"), failure, kNotice, mb::IconWarning);
        return;
    }
    // The log names the tables Import returned, not the ticked ones, and nothing is logged if it
    // returned none. The heading takes 9 of the 255 characters, leaving 246 for names.
    if (!read.isEmpty())
        dm_.WriteSystemLog(((replace ? QStringLiteral("数据导入(替换)：") : QStringLiteral("数据导入(添加)：")) + read.join(u',')).left(kLogWidth));
    MsgBox(this, QStringLiteral("导入成功！"), kNotice, mb::Ok);
}

void TFormZT_InOut::ExportData()
{
    // The format is checked before the right and the question, so a combination that can't be
    // exported is refused at once. A DBType other than 0 rules out XLS; DBF and Dat pass.
    const auto format = inout::Format(chosen(FileTypes));
    if (dm_.DBType != 0 && format == inout::Format::Xls) {
        MsgBox(this, QStringLiteral("使用SQLServer数据库时，不能导出XLS格式的文件！"), kNotice, mb::IconWarning);
        return;
    }
    if (CheckOtherRight(dm_, this, QStringLiteral("SJOUT")))
        return;
    if (MsgBox(this, QStringLiteral("您确信要导出吗?"), kAsk, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    const QStringList tables = List->ticked();
    QString failure;
    {
        WaitCursor wait;
        try {
            inout::Export(dm_.MainConnection, tables, Edit1->text(), format, dm_.IsAdmin());
        } catch (const inout::Refused& e) {
            failure = e.text();
        } catch (const db::DbError& e) {
            failure = e.message();
        }
    }
    ProgressBar1->setValue(0);
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("导出失败！"), failure, kNotice, mb::IconWarning);
        return;
    }
    // Unlike an import, this logs the ticked names, since Export's result is not used. They were
    // taken before the work, so the log and the call share one list.
    if (!tables.isEmpty())
        dm_.WriteSystemLog((QStringLiteral("数据导出：") + tables.join(u',')).left(kLogWidth));
    MsgBox(this, QStringLiteral("导出成功！"), kNotice, mb::Ok);
}
