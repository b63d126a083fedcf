// The two read-only lists of the asset register, tabs of the main window: "固定资产变动情况"
// (TFormFA_Changes, the change rows of a period) and "固定资产清单" (TFormFA_List, the assets).
// Both read nothing until 汇总, narrow the rows read by "过滤：" in memory, export and print only
// what was read, and open the asset card (增加, 减少, 修改 and a double click) without reading
// again afterwards. The grid's layout is the operator's (表栏).
#pragma once

#include "AssetLists.h"
#include "report/ReportForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

class TAssetListForm : public TReportForm {
    Q_OBJECT
public:
    void tbHZClick();
    void tbOutClick();
    void tbDYClick();
    // The card in the mode of the word, on the code given (none: empty), modal and freed.
    void OpenCard(const QString& modeWord, const QString& code);
    void tbEditClick();
    void FilterChange();
    // The asset code of the row under the cursor; empty before a read or without rows.
    QString currentCode() const;
    bool queried() const { return queried_; }

    QComboBox* ComboBox_Type;
    QLineEdit* Edit_Filter;
    QPushButton* tbAdd;
    QPushButton* tbCut;
    QPushButton* tbEdit;
    QPushButton* tbColumns;

protected:
    TAssetListForm(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                   const QList<ResultColumn>& columns, const QString& codeColumn, const QStringList& filterColumns);
    void Run() override { tbHZClick(); }
    void keyPressEvent(QKeyEvent* event) override;
    // Reads the rows of the window's conditions into the table.
    virtual void read() = 0;
    QString category() const;
    // After the window's own boxes: the filter and the end of the row.
    void finishBoxes();

    TFormDM& dm_;

private:
    QString caption_;
    QString codeColumn_;
    QStringList filterColumns_;
    bool queried_ = false;
};

class TFormFA_Changes : public TAssetListForm {
    Q_OBJECT
public:
    TFormFA_Changes(QWidget* owner, TFormDM& dm);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QCheckBox* CheckBox_WJZ;  // "未记账"

protected:
    void read() override;
};

class TFormFA_List : public TAssetListForm {
    Q_OBJECT
public:
    TFormFA_List(QWidget* owner, TFormDM& dm);

    QComboBox* ComboBox_UseState;
    QComboBox* ComboBox_Dept;  // also takes typed text
    QCheckBox* CheckBox_ZC;    // "在册"
    QCheckBox* CheckBox_TY;    // "退役"

protected:
    void read() override;
};
