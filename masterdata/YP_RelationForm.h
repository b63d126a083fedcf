// "药品关联属性设置": the medicines by category, paged and filtered, with one group of their
// attributes kept per window, by the mode it was opened in: the price-generation margins or the
// commissions edited on the current medicine and saved for the list in one transaction, or one
// side dialog (department prices, locations, stock limits, bundles, extra barcodes, pictures) of
// the current medicine. Unsaved margins or commissions go when the category, the page, the filter
// or the window changes.
#pragma once

#include "CodeTableForm.h"

#include <QHash>

class QTabWidget;

namespace masterdata {

class TFormYP_Relation : public TCodeTableForm {
    Q_OBJECT
public:
    // mode: the menu command's text ("价格生成幅度", "提成率(额)", "药品售价设置" …).
    TFormYP_Relation(QWidget* owner, TFormDM& dm, const QString& mode);
    ~TFormYP_Relation() override;

    const QString& mode() const { return mode_; }
    // The two modes that edit the list itself.
    bool editsList() const;
    // "保存[&S]" / "设置[&S]" and a double click on the grid.
    void btSetClick();

    QPushButton* btQuery;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsMargins = nullptr;      // "价格生成幅度(%)"
    QWidget* tsCommissions = nullptr;  // "提成率(额)"
    // The edit boxes of the current medicine by column (FD_PFJ … TCL_SL).
    QHash<QString, QLineEdit*> fieldEdits;

protected:
    SqlFilter searchCondition() override;
    void currentMoved(int row) override;
    bool mayAskToSave() override { return false; }
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPage(const QList<QPair<QString, QString>>& fields, bool commissions);
    // A box left: its number into the current medicine (refused text puts the value back).
    void takeField(const QString& column);

    QString mode_;
    QHash<QString, QString> fieldLabels_;  // the boxes' labels, named when a number is refused
    int shownRow_ = -1;
};

// The editor in the window registry ("TFormYP_Relation", the mode as its argument).
void RegisterAttributeEditor();

}  // namespace masterdata
