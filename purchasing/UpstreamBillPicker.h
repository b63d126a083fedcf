// The base of every picker of an upstream supplier's outbound bill (用友软件, 舵手软件, 时空软件,
// 码上放心): a date range with its period box, 汇总[&H] fetching the bills into an in-memory list
// shown by date, then number, whatever order they come in; 选中[&O], Ctrl+Enter or a double click
// choosing the current bill; 退出[&E] or Esc closing without one. Each fetch replaces the list;
// a fetch that brings nothing leaves it (or empties it, where the source says so). Nothing is
// fetched before 汇总 and nothing is written anywhere.
#pragma once

#include "db/RowSet.h"

#include <QDialog>
#include <QJsonArray>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class DataGrid;
class QComboBox;
class QDateEdit;
class QPushButton;
class RowSetModel;
class TFormDM;
namespace Pickers {
class Picker;
}

namespace purchasing {

class TUpstreamBillPicker : public QDialog {
    Q_OBJECT
public:
    void tbHZClick();
    void ComboBox_sdChange();
    // Chooses the current row when it has a number; otherwise nothing happens.
    void tbChoiceClick();
    void tbExitClick() { reject(); }

    // The chosen bill's number; empty until one is chosen.
    QString ChosenBillNo;

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QPushButton* tbHZ;
    QPushButton* tbChoice;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;
    RowSet& bills() { return rows_; }

protected:
    // A list column, filled from the answer's member of that name. The first two are the date and
    // the number the list is ordered by; the second is the chosen bill's number.
    struct Field {
        const char* name;
        const char* member;
        const char16_t* caption;
        int width;  // shown, in pixels
    };
    // What a fetch brought: the bills, or none (then 'refusal', when not empty, is shown).
    struct Fetched {
        std::optional<QJsonArray> bills;
        QString refusal;
    };
    TUpstreamBillPicker(QWidget* owner, TFormDM& dm, const QString& caption, const QString& objectName,
                        QList<Field> fields, bool emptiedByNothing = false);
    // The bills of the range; a transport failure (net::HttpError) is shown and keeps the list.
    virtual Fetched fetch() = 0;
    // The chosen row's results beyond its number.
    virtual void chosen(int row) { (void)row; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    TFormDM& dm_;

private:
    void fill(const QJsonArray& bills);

    QList<Field> fields_;
    bool emptiedByNothing_;
    RowSet rows_;
    RowSetModel* model_ = nullptr;
};

// The picker as the registry runs it: OK once a bill was chosen, its results read from the window.
std::unique_ptr<Pickers::Picker> RegistryBillPicker(std::unique_ptr<TUpstreamBillPicker> window,
                                                    std::function<QVariantMap(const TUpstreamBillPicker&)> results);

}  // namespace purchasing
