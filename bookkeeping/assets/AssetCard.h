// The fixed-asset card without its window: one asset of FA_Info, its addition or reduction row of
// FA_Change and its attached equipment (FA_Attachment), held in row sets while the accountant
// edits them. The card keeps the rules between the asset's figures as values change, checks an
// addition or a reduction before it is written, and writes the asset, its change row and its
// equipment in one transaction, or nothing. Refusals come back as text for the window to show;
// nothing here shows a box. The monthly depreciation and the change voucher read the same tables.
#pragma once

#include "db/RowSet.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace assets {

// The card's mode, by the word the menu and the title use: "增加", "减少", "修改".
enum class CardMode { Add, Cut, Edit };
QString ModeWord(CardMode mode);
std::optional<CardMode> ModeFromWord(const QString& word);

// In mode "修改": an asset in the register is edited as its addition, a retired one as its reduction.
enum class ChangeKind { None, Add, Cut };

inline const QString kInRegister = QStringLiteral("在册");
inline const QString kRetired = QStringLiteral("退役");
inline const QString kNoDepreciation = QStringLiteral("不计提折旧");
inline const QString kStraightLine = QStringLiteral("平均年限法");
inline const QString kWorkLoad = QStringLiteral("工作量法");

// The pages of the card, named as the window shows them.
inline const QString kPageBasic = QStringLiteral("基本信息");
inline const QString kPageDepreciation = QStringLiteral("折旧信息");
inline const QString kPageAttachments = QStringLiteral("附属设备");

// The controls the modes switch together (the reduction date and way belong to neither).
const QStringList& DescriptiveColumns();
const QStringList& FinancialColumns();

// The captions of the depreciation labels for a method; none for "不计提折旧" (left as they are).
struct MethodLabels {
    bool workUnitShown = false;
    QString life;       // "从入账日期起预计使用期间数：" …
    QString rate;
    QString amount;
    QString preEntry;
};
std::optional<MethodLabels> LabelsFor(const QString& depMode);

// The three account buttons: the picker's class and initial text, and the columns they fill.
struct AccountRole {
    QString accountClass;
    QString searchText;
    QString codeColumn;
    QString nameColumn;
};
const QList<AccountRole>& AccountRoles();

// A check that failed: the page to show, the column whose control takes the focus (may be empty)
// and the message.
struct CardCheck {
    QString page;
    QString focus;
    QString message;
};

// The three date pickers of the card.
struct CardDates {
    QDate inDate;   // 入账日期
    QDate useDate;  // 开始使用日期
    QDate cutDate;  // 减少日期
};

class AssetCard {
public:
    AssetCard(db::Connection& c, CardMode mode);

    CardMode mode() const { return mode_; }
    ChangeKind changeKind() const { return kind_; }
    bool loaded() const { return loaded_; }
    const QString& code() const { return code_; }
    // The pickers: as the load set them, then as the accountant picked them.
    const CardDates& dates() const { return dates_; }
    void setDates(const CardDates& dates);

    // The card blank: the three sets closed, the change kind emptied (a typed code).
    void clear();
    // Loads the asset of the code, or starts a new one in mode "增加" (today in both pickers). A
    // refusal ("该[固定资产编号]不存在！" …) leaves the card blank and comes back as its text; an
    // empty code loads nothing.
    QString load(const QString& code, const QDate& today);

    // Whether a save writes the asset as an addition, as a reduction.
    bool additionPart() const;
    bool reductionPart() const;
    // Depreciated since entry: the accumulated depreciation above the pre-entry one, as stored.
    bool depreciated() const;
    // A depreciated asset edited in mode "修改" keeps its financial figures: the months that the
    // depreciation has added stay as they were audited.
    bool financialLocked() const;
    // Whether the column may be edited now (mode, change kind, lock).
    bool editable(const QString& column) const;

    RowSet& info() { return info_; }
    RowSet& change() { return change_; }
    RowSet& attachments() { return attachments_; }
    QVariant value(const QString& column) const;
    double number(const QString& column) const;
    // "入账净值": the original value less the accumulated depreciation.
    double netValueAtEntry() const;

    // An edit of the asset with the figures that follow it (net value, accumulated depreciation,
    // the rate rule); false, nothing changed, when the column is not editable now.
    bool setValue(const QString& column, const QVariant& value);
    // The chosen account of one of AccountRoles().
    bool setAccount(const AccountRole& role, const QString& code, const QString& fullName);
    // The category that the next new asset of this card starts with.
    const QString& lastTypeCode() const { return lastType_; }

    // A new attachment row, numbered after the highest number this card has seen (a removed row's
    // number stays taken until the save); -1 when none may be added.
    int addAttachment();
    bool attachmentsEditable() const;

    // Takes the pickers (kept as the card's dates) and the category's shown name into the asset,
    // runs the checks of an addition or the reduction and fills the change row. The first failed
    // check comes back (an empty message when no asset is loaded); nothing is written either way.
    std::optional<CardCheck> prepareSave(const CardDates& dates, const QString& typeName);
    // Writes the asset, then the change row, then the attachments in one transaction. db::DbError
    // (another user's change included) rolls it back and leaves every edit pending.
    void write();
    bool hasPendingUpdates() const;

    // Why the asset (or in mode "减少" its reduction) may not be deleted; empty when it may.
    QString deleteRefusal();
    QString deleteQuestion() const;
    // Deletes the asset with every change row and its equipment and blanks the card; in mode
    // "减少" takes the retirement back instead. One transaction; db::DbError leaves it all.
    void remove();

private:
    void rateRule();
    void openChange();
    // The highest attachment number among the rows shown, taken into lastSn_.
    void noteNumbers();

    db::Connection& c_;
    CardMode mode_;
    ChangeKind kind_ = ChangeKind::None;
    bool loaded_ = false;
    bool depreciated_ = false;
    QString code_;
    QString lastType_;
    CardDates dates_;
    int lastSn_ = 0;
    RowSet info_;
    RowSet change_;
    RowSet attachments_;
};

}  // namespace assets
