// The numbered GSP documents (maintenance and inspection plans, stop-sale notices): a header and
// its lines, a number from the daily counter, an approval flag. This header holds the document's
// description and the GUI-free core its edit window (GspDocumentForm.h) stands on.
//
// What it promises: every value reaches SQL bound; a save writes header and lines in one
// transaction or nothing (a failed save keeps every entry); an approval or unapproval is a claim
// on the stored flag, so of two windows only one changes it and the other is told; while approved
// no line is added or removed.
#pragma once

#include "db/RowSet.h"
#include "db/SqlText.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class TFormDM;

namespace gsp {

class GspDocument;

// A line column of the edit window's grid; an editable one has a blue title and locks with the
// approval.
struct DocumentColumn {
    db::Name field;
    QString title;
    int width = 10;  // characters
    bool editable = false;
};

struct GspDocumentDescription {
    QString kind;         // the number counter's and the rights' kind: "YHJH"
    QString editCaption;  // before "－新增" / "－编辑"
    QString editName;     // the window's component name: "FormGSP_YHJH_Add"
    db::Name header;      // "GSP_YHJH_ZB"
    db::Name lines;       // "GSP_YHJH_MX"; empty: a header-only document
    QString printShortName;
    QString printTitle;  // the report's title; empty: the edit caption
    bool withClinics = false;  // the department box lists clinic sections too (the notices)
    // The header's free text beside department and date ("计划说明："); empty: none.
    db::Name explanationColumn;
    QString explanationLabel;
    QList<DocumentColumn> columns;
    // Stock entry: line column <- column of the stock row (K.*) or the medicine (Y.*), as the
    // select of DepartmentStockRows (RegisterFrame.h) names them.
    QList<QPair<db::Name, db::Name>> stockCopy;
    // Values every new header takes besides ID, BMBM, ZDR and SH.
    QList<QPair<db::Name, QVariant>> defaults;
    QString numberLabel = QStringLiteral("单号：");
    // Approve, unapprove and print ask for the kind's document rights first (the notices); the
    // plans need only their menu item.
    bool billRights = false;
    // The date box of an unapproved document is open only to an operator with ChangeBillRQ.
    bool dateNeedsRight = false;
    // The column a new header's operator name goes to; the department a new header starts with
    // (empty: the operator's).
    db::Name starterColumn = "ZDR";
    QString newDepartment;
    // The header's labels and the department box's extra row (LoadDepartmentLookup's mode).
    QString dateLabel = QStringLiteral("日期：");
    QString departmentLabel = QStringLiteral("部门：");
    QString departmentMode;
    // The approval right is asked after the silent save instead of before it (the transport note).
    bool rightAfterSave = false;
    // 打印 refuses a missing print format ("打印格式文件不存在！") instead of printing the default.
    bool formatRequired = false;
};

// Approved: SH begins with T, t, Y or y.
bool IsApprovedFlag(const QVariant& sh);

class GspDocument {
public:
    GspDocument(TFormDM& dm, const GspDocumentDescription& d);

    const GspDocumentDescription& description() const { return d_; }
    TFormDM& dm() const { return dm_; }

    // The number offered for a new document (drawn only by the first save).
    QString OfferNumber();
    // The document of the number: the stored one, or a new one (ID, the operator's department
    // and name, SH "F", one empty line). Unsaved changes of the one held before are dropped.
    // An empty number holds nothing.
    void Load(const QString& number);
    void Close();
    bool isOpen() const { return header_.count() > 0; }
    bool isNew() const { return isNew_; }
    QString number() const { return number_; }
    bool approved() const;
    RowSet& header() { return header_; }
    RowSet& lines() { return lines_; }
    QVariant value(const db::Name& column) const;
    void setValue(const db::Name& column, const QVariant& value);

    // A new last line (XH = lines + 1); -1 while approved or closed.
    int AppendLine();
    // False while approved (the line stays).
    bool RemoveLine(int row);
    // The department and its plain name; every line goes, since lines are the department's stock.
    void ChangeDepartment(const QString& code, const QString& name);
    // Unsaved changes in header or lines (never when approved).
    bool HasPendingUpdates() const;

    // The checks before a save: the department chosen (message "请先选择[部门]！"), then lines
    // present ("还没有填写药品明细呢！"). Empty: the save may go on.
    QString CheckHeader() const;
    QString CheckLines() const;
    // Writes header (RQ := date) and lines numbered 1, 2 … in one transaction; a new document's
    // counter moves inside it. Throws db::DbError (and its kinds) after the rollback: every entry
    // stays for another try.
    void Save(const QDate& date);

    // The claim of SH: F → T (approve) or T → F, with SHR the operator. Empty on success, else
    // "单据已被其他用户修改或删除。" when the stored document is not in the state this one shows
    // (nothing is written); throws db::DbError after the rollback.
    QString SetApproval(bool approve, const QString& operatorName);
    // The claim itself, as a statement of the caller's open transaction: SH of the stored header
    // of the number F → T (approve) or T → F, SHR the operator. False when no row changed.
    static bool ClaimStored(db::Connection& c, const db::Name& header, const QString& number, bool approve,
                            const QString& operatorName);
    // A header-only document (a notice) has no line table.
    bool hasLines() const { return !d_.lines.isEmpty(); }

    // ---- Stock entry ----
    // The department's enabled medicines a typed text names: exact barcode or code, or a pinyin or
    // approval number containing it; SL = the department's available stock. Hidden medicines
    // (BJ "*") only for an operator who sees all. By category, then code.
    void FindStockDrugs(const QString& text, bool seeAll, RowSet& matches) const;
    // The department's stock rows (quantity above zero) of a medicine, each copied into a line:
    // the current line when its YPBM is empty, else a new one. The number of lines filled; -1
    // while approved or closed.
    int AddYP(const QString& drugCode, int currentLine);
    // Stock rows read elsewhere (a generation's), each copied into a line as AddYP does.
    int AddStockRows(RowSet& stock, int currentLine);

private:
    int nextLineNumber() const;

    TFormDM& dm_;
    const GspDocumentDescription& d_;
    RowSet header_;
    RowSet lines_;
    QString number_;
    bool isNew_ = false;
};

}  // namespace gsp
