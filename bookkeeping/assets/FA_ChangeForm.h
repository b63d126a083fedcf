// The fixed-asset card "固定资产" + mode word, a modal dialog over assets::AssetCard: three pages
// (基本信息, 折旧信息, 附属设备), the descriptive and the financial control groups that the modes
// switch together, the entry/reduction box, and 保存, 记账凭证, 删除, 退出 below.
#pragma once

#include "AssetCard.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class DataGrid;
class RowSetModel;
class TFormDM;
class WindowMnemonics;

class TFormFA_Change : public QDialog {
    Q_OBJECT
public:
    TFormFA_Change(QWidget* owner, TFormDM& dm, assets::CardMode mode);
    ~TFormFA_Change() override;
    // The card in the mode of the word; a non-empty code is loaded at once, as if typed. Null for
    // a word that is no mode.
    static TFormFA_Change* CreateFor(QWidget* owner, const QString& modeWord, const QString& code);

    assets::AssetCard& card() { return card_; }

    // Checks and writes the loaded asset, its change row and its attachments; "保存成功！" unless
    // silent. True when written.
    bool SaveFA(bool silent);
    // "记账凭证[&S]": the card saved silently, then its change voucher made or brought up to date
    // and shown.
    void btVoucherClick();
    void btDeleteClick();
    // "＋": the category window, then the enabled categories read again.
    void btEditTypeClick();
    void Edit_CodeExit();

    // The box, drop-down or picker that edits a column of the asset (null when none).
    QWidget* editorOf(const QString& column) const;
    QLineEdit* box(const QString& column) const;
    QComboBox* choice(const QString& column) const;

    QTabWidget* PageControl1;
    QTabWidget* pcInOut;  // "入账日期" / "减少日期"
    QLineEdit* Edit_Code;
    QComboBox* cbType;
    QPushButton* btEditType;
    QList<QPushButton*> btAccounts;  // in the order of assets::AccountRoles()
    QDateEdit* dtInDate;
    QDateEdit* dtUseDate;
    QDateEdit* dtCutDate;
    QLineEdit* edNetAtEntry;  // "入账净值", computed
    QLabel* lbLife;
    QLabel* lbRate;
    QLabel* lbAmount;
    QLabel* lbPreEntry;
    QLabel* lbWorkUnit;
    QList<QWidget*> reductionOnly;  // shown only in a reduction
    DataGrid* gridAttachments;
    QWidget* navigator;
    QPushButton* nvInsert;
    QPushButton* nvDelete;
    QPushButton* btSave;
    QPushButton* btVoucher;
    QPushButton* btDelete;
    QPushButton* btExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The voucher of the number in the single-voucher dialog, modal.
    virtual void openVoucher(const QString& number);

private:
    void buildBasicPage(QWidget* page);
    void buildDepreciationPage(QWidget* page);
    void buildAttachmentPage(QWidget* page);
    QLineEdit* addBox(const QString& column, bool number = false);
    QComboBox* addChoice(const QString& column, const QStringList& items, bool typed);
    void loadCategories();
    void loadDepartments();
    void showAttachments();
    void showAsset();
    void showLabels();
    void updateNavigator();
    void takeBox(const QString& column);
    void pickAccount(int role);
    void focusCode();

    TFormDM& dm_;
    assets::AssetCard card_;
    QHash<QString, QLineEdit*> boxes_;
    QHash<QString, QComboBox*> choices_;
    QSet<QString> numbers_;
    RowSetModel* attachmentModel_;
    WindowMnemonics* mnemonics_;
    bool codeChanged_ = false;
    bool showing_ = false;
};
