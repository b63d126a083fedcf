// Voucher templates (BM_PZMB headers, JZPZ_MB lines keyed BM+XH) without a window: what the
// template manager reads and writes, and what the entry window fills a voucher from. A save
// writes the templates and the current template's lines together; a deleted template's lines
// go, and a renamed one's follow its code, in that same transaction: leaving without a save
// keeps a template whole.
#pragma once

#include "VoucherRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class RowSet;

namespace vouchers {

// Every template, by code; the lines of one template, by XH.
void OpenTemplates(RowSet& templates);
void OpenTemplateLines(RowSet& lines, const QString& code);

// The save's line step: a line without an account goes; the others get XH 1..n in their order
// and the template's code.
void NumberTemplateLines(RowSet& lines, const QString& code);

// A template's stored lines are under its code as stored: what its lines are read by until a
// save moves them to a new code (empty for a template not yet stored).
QString StoredTemplateCode(const RowSet& templates, int row);

// In one transaction: the lines of the deleted templates (their codes as stored) go, the stored
// lines of every renamed template move to its new code, then the templates and the lines are
// written. 'lines' holds the lines of the template stored as linesOf: they move as that set is
// written. Throws the failure; every set then keeps its pending changes.
void SaveTemplates(RowSet& templates, RowSet& lines, const QString& linesOf, const QStringList& deletedCodes);

struct TemplateNode {
    QString code, name;
};
// The enabled templates, by code.
QList<TemplateNode> EnabledTemplates(db::Connection& c);

struct TemplateLine {
    QString km1, km2, km3, kmbm, kmqc;
    QVariant debit, credit;  // null stays null
};
struct VoucherTemplate {
    QString summary;
    QList<TemplateLine> lines;
};
VoucherTemplate ReadTemplate(db::Connection& c, const QString& code);

// The voucher's lines replaced by the template's, each with its summary; 'append' adds a line
// and gives its index.
void FillFromTemplate(RowSet& voucherLines, const VoucherTemplate& t, const std::function<int()>& append);

}  // namespace vouchers
