// 注册指纹信息 / 验证指纹信息 (TFormFingerprint, picker registry, the contract of RegisterFingerprint
// and VerifyFingerprint): mode "1" is shown and captures a template as it opens (Request::record
// "Template" receives it, empty when nothing was captured); mode "2" is not shown: Run() captures a
// live template and answers whether it matches Request::args "Template". The status lines go to
// Memo1; a line that ends the capture closes the window 2 seconds later.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QTimer;
class TFormDM;

class TFormFingerprint : public QDialog {
    Q_OBJECT
public:
    TFormFingerprint(QWidget* owner, TFormDM& dm, const QString& mode);
    ~TFormFingerprint() override;

    // Captures into Template (empty on any failure), telling each step in Memo1.
    void CaptureTemplate();
    // A live capture against the stored template: true when they match.
    bool Verify(const QString& storedTemplate);
    // The closing timer's tick.
    void Timer1Timer() { accept(); }

    QString Template;
    QPlainTextEdit* Memo1;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void status(const QString& line, bool closes);

    TFormDM& dm_;
    const QString mode_;
    int handle_ = -1;
    bool activated_ = false;
};

void RegisterFingerprintDialog();
