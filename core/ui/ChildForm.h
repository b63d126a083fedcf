// A function window of the main window: it fills the child area, has a tab of its own while it
// lives, and frees itself (and its tab) when it closes.
#pragma once

#include <QWidget>

class TChildForm : public QWidget {
    Q_OBJECT
public:
    // The object name is the window's component name (its tab is "ts_" + that name).
    // asTab false: the window is a part of a dialog instead (no tab, not freed when it closes).
    TChildForm(QWidget* owner, const QString& objectName, const QString& caption, bool asTab = true);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool asTab_;
};
