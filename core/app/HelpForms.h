// The small windows of the Help and Auxiliary menus: the operation guide for new users
// (TFormOperationGuide, also shown at start-up on request), the tips "日积月累" (TFormRjyl, a tab
// over GG_RJYL), the announcement editor "公告信息" (TFormMsg, GG_XTBL.MSG, which the tills show)
// and "关于本软件" (TFormAbout).
#pragma once

#include "db/RowSet.h"
#include "ui/ChildForm.h"

#include <QDialog>
#include <QList>

class DataGrid;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class RowSetModel;
class TFormDM;

class TFormOperationGuide : public QDialog {
    Q_OBJECT
public:
    TFormOperationGuide(QWidget* owner, TFormDM& dm);
    // A step's button: only that step's page shows, captioned after the button.
    void Button1Click(QPushButton* sender);

    QList<QPushButton*> Buttons;  // Button1 … Button10
    QTabWidget* Pc;
    QList<QPlainTextEdit*> Memos;
    QCheckBox* CheckBox1;
    QPushButton* btClose;

protected:
    void done(int result) override;

private:
    TFormDM& dm_;
};

class TFormRjyl : public TChildForm {
    Q_OBJECT
public:
    TFormRjyl(QWidget* owner, TFormDM& dm);

    // The navigator's buttons by hint: 首行 上行 下行 尾行 插入 删除 编辑 保存 恢愎 刷新.
    void Navigate(const QString& hint);
    // Writes the pending row in its own transaction; false (after the box) when it failed.
    bool Post();
    int currentRow() const;
    void setCurrentRow(int row);

    QList<QPushButton*> DBNavigator1;
    QPushButton* BitBtn1;
    DataGrid* DBGridEh1;
    QPlainTextEdit* DBMemo1;
    RowSet ADOQuery1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showAnswer();
    void reopen();
    // The model shown afresh (rows added or gone), the given row current, without posting.
    void reshow(int row);

    TFormDM& dm_;
    RowSetModel* model_ = nullptr;
    bool loading_ = false;  // the memo being filled from the row
    bool moving_ = false;   // the program moves the current row: nothing is posted
};

class TFormMsg : public QDialog {
    Q_OBJECT
public:
    TFormMsg(QWidget* owner, TFormDM& dm);
    // True when stored.
    bool tbSaveClick();
    void tbClearClick();

    QToolBar* ToolBar1;
    QAction *tbSave, *tbClear, *tbExit;
    QPlainTextEdit* DBMemo1;

private:
    TFormDM& dm_;
    QVariant rowId_;  // ID of the first GG_XTBL row; null when the table has none
};

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    TFormAbout(QWidget* owner, TFormDM& dm);
    void lbWebClick();

    QLabel *lbTitle, *lbVer, *lbCorp, *lbAddr, *lbTele, *lbWeb, *lbMessage;
    QPushButton* btOK;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The slogan of the About window for a product line.
QString AboutSlogan(int softType);

void RegisterHelpWindows();
