// The review panel of a goods document's review window: the current line's packaging, quality and
// conclusion ("合格" or "不合格"), the second signer, a sign button and an all-passed button, at the
// right of the lines. Its edits are ordinary line edits, stored by the document's next save (in
// the review window, the one before the approval).
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class TGoodsDocumentForm;

// What a kind reviews its lines with.
struct LineReviewColumns {
    QString heading;                        // "当前行药品复核情况："
    QString conclusion, conclusionLabel;    // FHJL, "复核结论："
    QString date;                           // FHRQ: dated by a changed conclusion
    QString signer, signerLabel;            // FHR2, "复核人二："
    QString post;                           // the signer's post, "复核岗"
    std::function<QString()> department;    // where the signer works: the stock department
};

class LineReviewPanel : public QWidget {
    Q_OBJECT
public:
    // Made hidden, beside the form's lines; the form shows it in its review mode.
    LineReviewPanel(TGoodsDocumentForm& form, LineReviewColumns columns);

    QComboBox* DBComboBox_BZQK;
    QComboBox* DBComboBox_ZLZK;
    QComboBox* conclusionBox;  // DBComboBox_FHJL or DBComboBox_YSJL
    QLineEdit* signerBox;      // read-only
    QPushButton* btSign;
    QPushButton* btAllPassed;

    // The current line's values into the boxes (while shown); the controls usable on an open
    // unapproved document.
    void refresh();
    // A value picked in a box: the line takes it; a changed conclusion dates the line.
    void verdictChosen(QComboBox* box, const QString& column);
    // The signature dialog for the post in the department; a signer's name onto the current line.
    void btSignClick();
    // Every line passed and dated, from the last up; the first line current afterwards.
    void btAllPassedClick();

private:
    bool editable() const;
    TGoodsDocumentForm& form_;
    const LineReviewColumns columns_;
};
