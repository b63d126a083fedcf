/*
 * Builds a dialog that runs the medicine check and shows its findings as text. The check runs
 * synchronously on the main connection of the data module passed in, so the click handler returns
 * only after the result message is dismissed. The text box is the only store of the report:
 * checking fills it, and printing sends whatever it holds then.
 */
#include "CheckErrorForm.h"

#include "MedicineCheck.h"

#include "base/Prompter.h"
#include "print/CurrentPrinter.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
const QString kNotice = QStringLiteral("提示：");
}  // namespace

TFormCheckError::TFormCheckError(QWidget* parent, TFormDM& dm) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FormCheckError"));
    setWindowTitle(QStringLiteral("药品信息检测"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Buttons in a QDialog are auto-default otherwise, and Enter would press one of them.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    tbCheck = button(QStringLiteral("检验[&J]"), "tbCheck");
    tbPrint = button(QStringLiteral("打印[&P]"), "tbPrint");
    tbExit = button(QStringLiteral("退出[&E]"), "tbExit");
    bar->addStretch(1);
    top->addLayout(bar);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setAcceptRichText(false);
    top->addWidget(RichEdit1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    top->addWidget(ProgressBar1);
    resize(640, 480);
    connect(tbCheck, &QPushButton::clicked, this, [this] { tbCheckClick(); });
    connect(tbPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    connect(tbExit, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormCheckError::tbCheckClick()
{
    // Cleared first, so a failed check leaves an empty report, not the previous one.
    RichEdit1->clear();
    QStringList lines;
    // Carries the error text out of the inner block, which destroys the WaitCursor before either
    // message box opens.
    QString failure;
    {
        WaitCursor wait;
        try {
            lines = medicinecheck::Check(dm_.MainConnection, [this](int done, int total) {
                // The range is set on each call because the total is known only from the callback:
                // 3 of 12 fills a quarter.
                ProgressBar1->setRange(0, total);
                ProgressBar1->setValue(done);
            });
        } catch (const db::DbError& e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("检测失败！"), failure, kNotice, mb::IconWarning);
        return;
    }
    RichEdit1->setPlainText(lines.join(u'\n'));
    MsgBox(this, QStringLiteral("检测完成！"), kNotice, mb::Ok);
}

void TFormCheckError::tbPrintClick()
{
    QPrinter printer;
    // The chosen printer's settings must be in place before the text is laid out and printed.
    report::CurrentPrinter().ApplyTo(printer);
    printer.setDocName(windowTitle());
    RichEdit1->print(&printer);
}
