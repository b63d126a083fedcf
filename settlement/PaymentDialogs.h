// What the settlement dialogs over a document's lines share: the text of an amount in a footer,
// the key preview of a dialog, and a dialog run by name through the picker registry.
#pragma once

#include "lists/Pickers.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;

namespace settlement {

// An amount as a footer shows it: two places, a zero (or null) shown empty.
QString FooterAmountText(const QVariant& amount);

// The dialog sees every key of its own widgets before they do, for as long as it is started: an
// application event filter, as a child editor would otherwise take the key. The handler gets the
// key and the widget it was meant for, and swallows it by returning true.
class KeyPreview : public QObject {
public:
    using Handler = std::function<bool(QKeyEvent* key, QObject* receiver)>;
    KeyPreview(QWidget* dialog, Handler handler);
    ~KeyPreview() override;
    void start();
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> dialog_;
    Handler handler_;
    bool started_ = false;
};

// True when the object is the widget or lies inside it.
bool Within(QObject* object, const QWidget* ancestor);

// The grid's keys that add or remove a row (Insert, Ctrl+Delete) aimed at the grid's view: the
// dialogs swallow them while their rows are one per method.
bool AddsOrRemovesRow(const QKeyEvent* key, QObject* receiver, const QWidget* view);

// A modal dialog as a registered picker: true when it closed with OK.
template <class Dialog>
class ModalPicker : public Pickers::Picker {
public:
    explicit ModalPicker(std::unique_ptr<Dialog> dialog) : dialog_(std::move(dialog)) {}
    bool Run() override { return dialog_->exec() == QDialog::Accepted; }
    Dialog& dialog() { return *dialog_; }

private:
    std::unique_ptr<Dialog> dialog_;
};

// The till's payment dialogs on a screen wider than 1024 pixels grow by width / 1024 (else 1).
double TillScreenScale(int screenWidth);
// Scales the dialog as a whole: its size (never beyond the available area), every font and the
// grids' column widths.
void ScaleDialog(QDialog* dialog, double scale, const QSize& available);
// The two above on the dialog's screen.
void ScaleForTillScreen(QDialog* dialog);

// The owner a wrapper put among the request's arguments ("owner"), else the registry's.
QWidget* RequestOwner(const Pickers::Request& request, QWidget* fallback);

}  // namespace settlement
