// Test main: an offscreen GUI application, then GoogleTest.
#include "ui/ChildForm.h"
#include "app/MainSequence.h"
#include "Modal.h"
#include "base/DateHelpers.h"
#include "print/CurrentPrinter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform says this for every window shown; it is no finding of a test.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    previousHandler(type, context, message);
}

// As the programs' application: an exception escaping an event inside a child window stops at the
// window's boundary; any other reaches the test, which fails.
class TestApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (TChildForm::CatchEscapedException(receiver, event, std::current_exception()))
                return true;
            throw;
        }
    }
};

// A test that ended leaves no scripted answer behind for the next one.
class ModalScriptsEnd : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { testkit::cancelPendingModals(); }
};

// A print that a test did not point at a file of its own goes to a file, never to a printer of
// the machine.
class PrintsToAFile : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        report::PrinterChoice& current = report::CurrentPrinter();
        if (current.outputFile.isEmpty() && current.name.isEmpty())
            current.outputFile = folder_.filePath(QStringLiteral("unclaimed.pdf"));
    }
    QTemporaryDir folder_;
};

}  // namespace

int main(int argc, char** argv)
{
    previousHandler = qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    EnsureRuntimeFolder();  // as the programs do, so Qt starts without a warning
    TestApplication app(argc, argv);
    DateHelpers::InstallDateBoxTyping();  // as the programs do
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalScriptsEnd);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PrintsToAFile);
    return RUN_ALL_TESTS();
}
