// A modal dialog whose body is a code-table frame (the frame made with asTab false): the menu
// shows it with exec() and frees it; every way of closing goes through the frame's question about
// unsaved edits.
#pragma once

#include "CodeTableForm.h"

#include <QDialog>

#include <functional>

namespace masterdata {

class TCodeTableDialog : public QDialog {
    Q_OBJECT
public:
    // makeFrame builds the frame as a child of the dialog (the frame calls start() itself or the
    // dialog does, when startFrame).
    TCodeTableDialog(QWidget* owner, const QString& objectName, const QString& caption,
                     const std::function<TCodeTableForm*(QWidget* parent)>& makeFrame, bool startFrame = true);
    TCodeTableForm* form;

protected:
    void done(int result) override;

private:
    bool closing_ = false;
};

}  // namespace masterdata
