/*
 * Takes SQL from Memo1, runs it through analyser::Run and appends the returned lines to Memo2. The
 * run button, Enter in either box and Enter elsewhere in the form all meet in tbRunClick, which
 * checks for empty text, login and confirmation before it touches the database, then logs the run
 * and reports it. own_ is opened at the first run and kept for later ones. fileName_ remembers the
 * last file loaded or saved, and focusedBox_ the box that the delete button clears.
 */
#include "FxqForm.h"

#include "SqlAnalyser.h"

#include "base/Prompter.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kFailed = QStringLiteral("命令有误！");
constexpr int kLogWidth = 255;  // GG_LOG.CONTENT
// Serves twice: when the session has no ini object, and as the fallback handed to ReadInteger.
constexpr int kDefaultTimeout = 60;

// Auto-default is off so that Enter does not press a button in a dialog; the form gives that key
// its own meaning, a run.
QPushButton* button(QWidget* parent, QHBoxLayout* bar, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

}  // namespace

TFormFxq::TFormFxq(QWidget* owner, TFormDM& dm) : TChildForm(owner, QStringLiteral("FormFxq"), QStringLiteral("迷你分析器")), dm_(dm)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    tbOpen = button(this, bar, QStringLiteral("打开[&O]"), "tbOpen");
    tbSave = button(this, bar, QStringLiteral("保存[&S]"), "tbSave");
    tbRun = button(this, bar, QStringLiteral("执行[&R]"), "tbRun");
    tbDelete = button(this, bar, QStringLiteral("删除[&D]"), "tbDelete");
    tbExit = button(this, bar, QStringLiteral("退出[&E]"), "tbExit");
    bar->addStretch(1);
    layout->addLayout(bar);
    // The boxes enter the splitter through their parent argument, in order of creation: Memo1
    // above, Memo2 below.
    auto* split = new QSplitter(Qt::Vertical, this);
    Memo1 = new QPlainTextEdit(split);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2 = new QPlainTextEdit(split);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    Memo2->setFont(fixed);
    layout->addWidget(split, 1);
    // Gives the delete button a target before either box has had the focus.
    focusedBox_ = Memo1;
    // The filter sees keys before the boxes do; otherwise Enter in Memo1 would be consumed there
    // as a line break.
    for (QPlainTextEdit* box : {Memo1, Memo2})
        box->installEventFilter(this);

    connect(tbOpen, &QPushButton::clicked, this, &TFormFxq::tbOpenClick);
    connect(tbSave, &QPushButton::clicked, this, &TFormFxq::tbSaveClick);
    connect(tbRun, &QPushButton::clicked, this, &TFormFxq::tbRunClick);
    connect(tbDelete, &QPushButton::clicked, this, &TFormFxq::tbDeleteClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
}

TFormFxq::~TFormFxq() { own_.close(); }

// Enter and Escape are swallowed here whatever modifiers are held, so Shift+Enter runs the text
// too, and line breaks in Memo1 come from pasted text or a loaded file. Enter in Memo2 also runs
// what stands in Memo1. Focus changes are only noted and passed on.
bool TFormFxq::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == Memo1 || watched == Memo2))
        focusedBox_ = static_cast<QPlainTextEdit*>(watched);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            tbRunClick();
            return true;  // no line break
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

// Gets the keys that a focused child, such as a button, leaves unused; the boxes' own Enter and
// Escape end in eventFilter.
void TFormFxq::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tbRunClick();
        return;
    }
    TChildForm::keyPressEvent(event);
}

// Returns an empty string on cancel, which both callers take as "do nothing". The default suffix
// completes a bare name: "query" typed when saving comes back as "query.txt".
QString TFormFxq::askFile(const QString& title, bool save)
{
    QFileDialog dialog(this, title, dm_.ProgramFolder, QStringLiteral("文本文件 (*.txt)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool TFormFxq::LoadFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        MsgBoxWithReason(this, QStringLiteral("打开失败！"), f.errorString(), kNotice, mb::IconWarning);
        return false;
    }
    // Set only once the file is open, so a failed open keeps both the old name and the old text.
    fileName_ = fileName;
    Memo1->setPlainText(QString::fromUtf8(f.readAll()));
    return true;
}

bool TFormFxq::SaveFile(const QString& fileName)
{
    QSaveFile f(fileName);
    // The order matters: QSaveFile writes to a temporary file and commit() puts it in place, so
    // after a failed open or write an existing file keeps its content.
    if (!f.open(QIODevice::WriteOnly) || f.write(Memo1->toPlainText().toUtf8()) < 0 || !f.commit()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), f.errorString(), kNotice, mb::IconWarning);
        return false;
    }
    fileName_ = fileName;
    return true;
}

void TFormFxq::tbOpenClick()
{
    const QString name = askFile(QStringLiteral("打开"), false);
    if (!name.isEmpty())
        LoadFile(name);
}

// Asks for a name only while none is remembered; after a load or a first save it overwrites that
// file without asking.
void TFormFxq::tbSaveClick()
{
    QString name = fileName_;
    if (name.isEmpty())
        name = askFile(QStringLiteral("保存为"), true);
    if (!name.isEmpty())
        SaveFile(name);
}

// clear() works on the read-only Memo2 as well, since read-only blocks just the user's edits.
void TFormFxq::tbDeleteClick()
{
    // The box last focused (the button itself has the focus now).
    (focusedBox_ ? focusedBox_ : Memo1)->clear();
}

void TFormFxq::tbRunClick()
{
    const QString text = Memo1->toPlainText();
    if (text.trimmed().isEmpty())
        return;
    // The login is lowered first, so "Admin" and "ADMIN" pass as well.
    if (dm_.LoginName.toLower() != QLatin1String("admin")) {
        MsgBox(this, QStringLiteral("您不是[系统管理员]，不能执行此项操作！"), kNotice, mb::Ok);
        return;
    }
    // No is the preselected button, and any answer but Yes leaves before the connection is opened
    // or a log row is written.
    if (analyser::AsksFirst(text) &&
        MsgBox(this, QStringLiteral("您确信要执行吗?"), kNotice, mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    analyser::Outcome outcome;
    bool failed = false;
    {
        // Lives only in this block, so the wait cursor is gone before the message boxes below
        // appear.
        WaitCursor wait;
        try {
            // The session's own parameters: on a server set the operator's own login.
            // Opened again when the session moved to another set or login (a user switch).
            const db::ConnectParams& session = dm_.MainConnection.params();
            const db::ConnectParams& mine = own_.params();
            if (!own_.isOpen() || mine.kind != session.kind || mine.file != session.file || mine.host != session.host ||
                mine.port != session.port || mine.database != session.database || mine.user != session.user)
                own_.open(session);
            const int timeout = dm_.IniDefault ? dm_.IniDefault->ReadInteger(QStringLiteral("Install"),
                                                                             QStringLiteral("AnalyserTimeout"), kDefaultTimeout)
                                               : kDefaultTimeout;
            outcome = analyser::Run(own_, text, timeout);
        } catch (const db::DbError&) {
            // Only noted here, so that a failed run is still logged before its message is shown.
            failed = true;
        }
    }
    // simplified() folds line breaks and runs of blanks into single spaces. The prefix takes 6 of
    // the 255 characters, which leaves 249 for the SQL; the rest is cut.
    dm_.WriteSystemLog((QStringLiteral("迷你分析器：") + text.simplified()).left(kLogWidth));
    if (failed) {
        MsgBox(this, kFailed, kNotice, mb::Ok);
        return;
    }
    if (outcome.kind == analyser::TextKind::Statement) {
        MsgBox(this, QStringLiteral("操作成功(耗时%1秒)！").arg(outcome.seconds), kNotice, mb::Ok);
        return;
    }
    if (outcome.lines.isEmpty()) {
        MsgBox(this, QStringLiteral("无符合条件的数据！"), kNotice, mb::Ok);
        return;
    }
    // Results pile up in Memo2 until it is cleared; an empty line parts each new one from the text
    // before it, and none is added when the box is empty.
    if (!Memo2->toPlainText().isEmpty())
        Memo2->appendPlainText(QString());
    for (const QString& line : outcome.lines)
        Memo2->appendPlainText(line);
}
