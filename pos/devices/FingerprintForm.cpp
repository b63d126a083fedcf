/*
 * Captures a fingerprint template in a dialog and offers the dialog to the picker registry. For
 * mode "1" the picker runs the window, whose first show event queues the capture; for mode "2" it
 * calls Verify, which captures without showing the window and compares. Both ways go through
 * CaptureTemplate, which leaves its result in Template and the device in handle_. That handle is
 * closed before the next capture or by the destructor.
 */
#include "FingerprintForm.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "devices/FingerprintModule.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

TFormFingerprint::TFormFingerprint(QWidget* owner, TFormDM& dm, const QString& mode)
    : QDialog(owner), dm_(dm), mode_(mode)
{
    setObjectName(QStringLiteral("FormFingerprint"));
    setWindowTitle(mode == QLatin1String("1") ? QStringLiteral("注册指纹信息") : QStringLiteral("验证指纹信息"));
    resize(360, 240);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    (new QVBoxLayout(this))->addWidget(Memo1);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TFormFingerprint::Timer1Timer);
}

TFormFingerprint::~TFormFingerprint()
{
    // A negative handle means that no device is open.
    if (handle_ < 0)
        return;
    if (const fingerprint::Module* module = fingerprint::Module::Shared(dm_.ProgramFolder))
        module->CloseDeviceEx(handle_);
}

void TFormFingerprint::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Enrolment captures once, as soon as the window is up.
    if (activated_ || mode_ != QLatin1String("1"))
        return;
    // Qt sends a show event again when a minimized window is restored; without this mark, that
    // would start a second capture.
    activated_ = true;
    // The delay of 0 queues the capture until showEvent has returned and the event loop runs.
    QTimer::singleShot(0, this, &TFormFingerprint::CaptureTemplate);
}

void TFormFingerprint::status(const QString& line, bool closes)
{
    Memo1->appendPlainText(line);
    Memo1->appendPlainText(QString());
    // Starting a running timer restarts it, so the 2 seconds count from the last closing line.
    if (closes)
        Timer1->start();
}

void TFormFingerprint::CaptureTemplate()
{
    Template.clear();
    if (handle_ >= 0) {
        if (const fingerprint::Module* module = fingerprint::Module::Shared(dm_.ProgramFolder))
            module->CloseDeviceEx(handle_);
        // Reset so that the destructor does not close the same handle again if the new capture
        // opens nothing.
        handle_ = -1;
    }
    fingerprint::CaptureSteps steps;
    steps.programFolder = dm_.ProgramFolder;
    steps.password = fingerprint::ModulePassword(
        dm_.IniDefault ? dm_.IniDefault->ReadString(QStringLiteral("Install"), QStringLiteral("FingerprintPassword"), {})
                       : QString());
    steps.imageFile = QDir(dm_.ProgramFolder).filePath(QStringLiteral("finger.bmp"));
    // Handling events between the waits lets Memo1 repaint its status lines while the capture
    // holds the GUI thread.
    steps.waiting = [] {
        QThread::msleep(1);
        QApplication::processEvents();
    };
    try {
        // The handle comes back through the pointer, so one set before an exception is still known
        // and gets closed later.
        Template = fingerprint::CaptureTemplate(steps, [this](const QString& l, bool c) { status(l, c); }, &handle_);
    } catch (const std::exception& e) {
        Template.clear();
        MsgBox(this, QString::fromLocal8Bit(e.what()), QStringLiteral("错误"), mb::IconError);
    }
}

bool TFormFingerprint::Verify(const QString& storedTemplate)
{
    CaptureTemplate();
    const fingerprint::Module* module = fingerprint::Module::Shared(dm_.ProgramFolder);
    return module && fingerprint::MatchTemplates(*module, Template, storedTemplate);
}

namespace {

// Holds the request by reference, so the request has to outlive the picker. The window is a
// member, so its device is closed when the picker goes. FormDM has to exist by then, as it is
// dereferenced here.
class FingerprintPicker : public Pickers::Picker {
public:
    FingerprintPicker(QWidget* owner, Pickers::Request& request)
        : request_(request), window_(owner, *FormDM, request.args.value(QStringLiteral("Mode")).toString())
    {
    }
    bool Run() override
    {
        if (request_.args.value(QStringLiteral("Mode")).toString() == QLatin1String("2"))
            return window_.Verify(request_.args.value(QStringLiteral("Template")).toString());
        window_.exec();
        // The record is optional. It receives an empty Template too, and the answer false then
        // says that nothing was captured.
        if (request_.record)
            request_.record->insert(QStringLiteral("Template"), window_.Template);
        return !window_.Template.isEmpty();
    }

private:
    Pickers::Request& request_;
    TFormFingerprint window_;
};

}  // namespace

void RegisterFingerprintDialog()
{
    Pickers::Register(QStringLiteral("TFormFingerprint"), [](QWidget* owner, Pickers::Request& request) {
        return std::make_unique<FingerprintPicker>(owner, request);
    });
}
