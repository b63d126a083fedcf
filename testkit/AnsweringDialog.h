// A window a test registers in place of a modal dialog (the buyer's registration and the like):
// exec answers at once with the result the test gives, and the dialog carries the result
// properties its caller reads.
#pragma once

#include <QDialog>
#include <QVariantMap>

namespace testkit {

class AnsweringDialog : public QDialog {
public:
    AnsweringDialog(QWidget* owner, int answer, const QVariantMap& properties) : QDialog(owner), answer_(answer)
    {
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            setProperty(it.key().toLatin1().constData(), it.value());
    }
    int exec() override { return answer_; }

private:
    int answer_;
};

}  // namespace testkit
