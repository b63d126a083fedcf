// The phrase pickers of the medical record: the chief complaint (主述), the past history (既往史)
// and the physical examination (体格检查) composed from fixed phrases. Each picker is given the
// field's text and gives back that text with the newly ticked phrases added, "，" between them.
//
// Registered in the picker registry as "TFormMZ_ChoiceZS", "TFormMZ_ChoiceJWS" and
// "TFormMZ_ChoiceTJ": args "Text" the current text in; Result() "Text" the composed text out
// (empty when nothing was given and nothing chosen; the caller then keeps its field).
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace clinic {

// ---- The composition rules (no widget) ----------------------------------------------------------

inline const QString kPhraseSeparator = QStringLiteral("，");

// The text being composed: the start text with its separator, each piece added with its own.
class PhraseText {
public:
    explicit PhraseText(const QString& start);
    // Adds the piece (which ends with the separator) unless it already occurs anywhere in the text:
    // a plain substring test, so "吸烟，" is found inside "偶尔吸烟，".
    void AddOnce(const QString& piece);
    // Adds the piece without the test (the vital-sign values).
    void Add(const QString& piece);
    // The text without its final separator, cut as one character.
    QString Result() const;

private:
    QString text_;
};

// The chief complaint's phrases in the window's order (94: symptoms, then durations).
const QStringList& ChiefComplaintPhrases();

// A past-history phrase and how it is added.
enum class HistoryKind { Plain, PastCondition, Allergy };
struct HistoryPhrase {
    QString phrase;
    HistoryKind kind = HistoryKind::Plain;
};
// The past history's 55 phrases in the window's order: plain, past conditions, allergies, personal.
const QList<HistoryPhrase>& PastHistoryPhrases();
// The piece a phrase adds: the phrase, "既往有" + phrase, or phrase + "过敏", each with "，".
QString HistoryPiece(const HistoryPhrase& p);

// The examination's findings (17), each added as phrase + "，".
const QStringList& ExaminationFindings();
// The vital-sign lists as the window fills them.
QStringList TemperatureValues();  // 36.0 … 41.9 by tenths, one decimal
QStringList PulseValues();        // 30 … 180 by 5
QStringList BreathingValues();    // 10 … 39
QStringList SystolicValues();     // 82 … 180 by 2
QStringList DiastolicValues();    // 52 … 110 by 2
// Each of the three weight and height lists (infant, youth, adult): 45–53, 54–71, 72–100.
QList<QStringList> BodyListValues();

// The values selected on the examination's pages (empty: none selected); weights and heights in
// the lists' order, the first one selected counting.
struct VitalSigns {
    QString temperature, pulse, breathing, systolic, diastolic;
    QStringList weights, heights;
};
// The vital-sign pieces in the order they are added: temperature, pulse, breathing, weight,
// height, blood pressure (only with both of its values).
QStringList VitalSignPieces(const VitalSigns& v);

// ---- The windows -------------------------------------------------------------------------------

// The frame the three share: the ticked phrases composed on 确定[&O]; 取消[&C] and Esc cancel; Enter
// moves to the next control.
class TPhrasePickerForm : public QDialog {
    Q_OBJECT
public:
    QString ResultText;
    QPushButton* BitBtn1;  // 确定[&O]
    QPushButton* BitBtn2;  // 取消[&C]
    // The check boxes in the order the window owns them.
    QList<QCheckBox*> CheckBoxes;
    void BitBtn1Click();

protected:
    TPhrasePickerForm(QWidget* owner, const QString& caption, const QString& text);
    // Adds the check box of a phrase with the piece it contributes.
    QCheckBox* addPhrase(QWidget* parent, const QString& caption, const QString& piece);
    // The buttons' row under the content.
    void finishLayout(QWidget* content);
    // What a subclass adds after the ticked phrases.
    virtual void addExtras(PhraseText&) {}
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString start_;
};

class TFormMZ_ChoiceZS : public TPhrasePickerForm {
    Q_OBJECT
public:
    static TFormMZ_ChoiceZS* CreateFor(QWidget* owner, const QString& text);

private:
    TFormMZ_ChoiceZS(QWidget* owner, const QString& text);
};

class TFormMZ_ChoiceJWS : public TPhrasePickerForm {
    Q_OBJECT
public:
    static TFormMZ_ChoiceJWS* CreateFor(QWidget* owner, const QString& text);

private:
    TFormMZ_ChoiceJWS(QWidget* owner, const QString& text);
};

class TFormMZ_ChoiceTJ : public TPhrasePickerForm {
    Q_OBJECT
public:
    static TFormMZ_ChoiceTJ* CreateFor(QWidget* owner, const QString& text);

    QTabWidget* PageControl1;
    QListWidget* ListBoxTemperature;
    QListWidget* ListBoxPulse;
    QListWidget* ListBoxBreathe;
    QListWidget* ListBox_SBP;
    QListWidget* ListBox_DBP;
    QList<QListWidget*> WeightLists;  // ListBox_Weight1 … 3
    QList<QListWidget*> HeightLists;  // ListBox_Height1 … 3

protected:
    void addExtras(PhraseText& text) override;

private:
    TFormMZ_ChoiceTJ(QWidget* owner, const QString& text);
};

// Registers the three phrase pickers and the advice picker.
void RegisterClinicPhrasePickers();

}  // namespace clinic
