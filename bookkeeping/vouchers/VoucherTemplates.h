// Voucher templates (BM_PZMB headers, JZPZ_MB lines keyed BM+XH) without a window: what the
// template manager reads and writes, and what the entry window fills a voucher from. A save
// writes the templates and the current template's lines together, and a deleted template's
// lines go in that same transaction: leaving without a save keeps a template whole.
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

// In one transaction: the lines of the deleted templates (their codes as stored), the templates,
// then the lines. Throws the failure; every set then keeps its pending changes.
void SaveTemplates(RowSet& templates, RowSet& lines, const QStringList& deletedCodes);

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
