/*
 * Gives a line edit an event filter that takes Return and keypad Enter on key press and runs a
 * callback in their place; other events pass through untouched.
 */
#include "TillScanBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace till {

namespace {

class ScanBoxKeys : public QObject {
public:
    ScanBoxKeys(QObject* box, std::function<void()> entered) : QObject(box), entered_(std::move(entered)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        entered_();
        return true;
    }

private:
    std::function<void()> entered_;
};

}  // namespace

void TakeScanBoxEnter(QLineEdit* box, std::function<void()> entered)
{
    // The box is the filter's QObject parent, so the filter is freed with it.
    box->installEventFilter(new ScanBoxKeys(box, std::move(entered)));
}

}  // namespace till
