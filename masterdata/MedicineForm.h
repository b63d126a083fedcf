// The medicine window (BM_YP): an item window of the code-table frame over the medicine
// categories, with its rights, new-medicine defaults, the side data of YP_FB, the list's
// conditions (uncategorised nodes, marketing class, disabled medicines, hidden ones) and pages.
#pragma once

#include "CodeTableForm.h"

#include <QHash>
#include <QVariantMap>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

namespace masterdata {
// The medicines' description and hooks for a connection, GUI-free: what the window runs on.
CodeTableDescription MedicineDescription();
// A new medicine's values after the frame's: costing, shelf life and warning days of the last
// listed medicine (else "A", 360, 30), the flags.
void MedicineDefaults(RowSet& rows, int row, int lastRow);
// The list condition of a tree node: "??" no category (null or empty), "@@" the category "%",
// "%" every medicine, anything else the category code and those below it.
SqlFilter MedicineNodeCondition(const db::Dialect& d, const QString& node);
// In a save's transaction: the side rows (YP_FB) of the deleted medicines go; the side values
// typed for medicines that were new (by RowSet::rowSerial) are written under their saved codes.
void WriteMedicineSideRows(db::Connection& c, const RowSet& medicines, const QStringList& deletedCodes,
                           const QHash<quint64, QVariantMap>& newSideRows);
// The online consultation service's upload, 50 medicines a page from page 0 while pages remain
// by the total the service returns; pause runs between pages. The pages sent; a failed page ends it.
int UploadProductPages(const std::function<bool(int page, int pageSize, int& total)>& upload,
                       const std::function<void()>& pause);
// The medicine side tools a list opens for one of its medicines, in the order of the medicine
// window's "增强属性" buttons.
enum class SideToolKind { Prices, Locations, StockLimits, Bundle, Pictures, Barcodes };
// Opens the tool modally for the shown medicine 'row' of the list (its values as shown, saved or
// not); nothing for a row without code; a window this build lacks is named. The barcodes' main
// one after their save comes back in mainBarcode (empty when none was saved).
void OpenMedicineSideTool(TFormDM& dm, QWidget* owner, const RowSet& medicines, int row, SideToolKind tool,
                          QString* mainBarcode = nullptr);
}  // namespace masterdata

class TFormZL_YP : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_YP(QWidget* owner, TFormDM& dm);

    bool Save() override;
    // "简拼[&J]": every listed medicine's initials from name and common name, then the save with
    // its right and checks.
    bool RegenerateInitials();
    // "整行复制(&F)" / "整行粘贴(&N)": every value but the code, the row's own rules run as set.
    void CopyRow();
    void PasteRow();
    // "导入[&I]": TFormImportData (key "ZL_YP") appends to the list; pending until the save.
    void Import();
    // The "..." of a grid column: the look-up columns' pickers with an empty filter, the
    // wholesaler's item picker for SKBM (its choice entered as typed).
    void EllipsisClick(int row, const QString& field);
    // A package box left (0 small, 1 middle, 2 large).
    void PackageBoxLeft(int box);
    // The tools: the buttons of "增强属性" by index (0 prices … 6 insurance catalogue), the
    // toolbar's. A window of another part opens through WindowRegistry; its button stays disabled
    // while it is not registered.
    void RunSideTool(int index);
    void SyncProducts();
    // The insurance module's three-item catalogue entry of the current medicine (哈工大).
    void AddCatalogueItem();
    // A typed value of a field with a rule of its own; false: the plain setter takes it.
    bool EnterField(int row, const QString& column, const QVariant& value);

    QPushButton* tbImport;
    QPushButton* tbJP;
    QPushButton* tbSplit;
    QPushButton* tbAssemble;
    QPushButton* rbJC;
    QPushButton* tbSync;
    QPushButton* sbCopy;
    QPushButton* sbPaste;
    QPushButton* spGHS;
    QComboBox* ComboBox_YXFL;
    QCheckBox* CheckBox1;  // 显示更多属性
    QCheckBox* CheckBox2;  // 不显示停用药品
    QTabWidget* PC;

    // Property-page editors by column ("YP_FB.XZ" for the side row's).
    QHash<QString, QWidget*> editors;
    QPlainTextEdit* memoYT;
    QList<QRadioButton*> rbCosting;  // N, M, A
    QList<QPushButton*> sideButtons;  // "&1.药品售价设置" …
    QLineEdit* LabeledEdit_XBZ;
    QLineEdit* LabeledEdit_ZBZ;
    QLineEdit* LabeledEdit_DBZ;

protected:
    SqlFilter searchCondition() override;
    void listOpened() override;
    void layoutChanged() override;
    bool nodeClicked(QTreeWidgetItem* item) override;
    void currentMoved(int row) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPages();
    void showRow(int row);
    void editorChanged(const QString& column, const QVariant& value);
    // Writes the shown medicine's side row (a stored medicine), or keeps it for that medicine's
    // save (a new one). False after a message when the write failed.
    bool postSide();
    void openSide(int row);
    void wireTools();
    // The current medicine's code, or empty (after nothing) for a row without one.
    QString currentCode() const;
    void openTool(const QString& windowClass, const QStringList& args);
    // After the bundle dialog: the stored medicine's KB_FLAG into its row, as read.
    void followBundleFlag(int row, const QString& code);

    RowSet side_;                 // YP_FB of the medicine shown
    QString sideCode_;            // its code ("" when none is open)
    quint64 sideSerial_ = 0;      // the medicine row it belongs to
    bool sideOfNewRow_ = false;
    QHash<quint64, QVariantMap> unsavedSide_;  // side values of medicines not saved yet
    int shownRow_ = -1;
    bool loading_ = false;
    QVariantMap copied_;  // the row copy buffer
};
