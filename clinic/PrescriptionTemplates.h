// A doctor's prescription templates (CF_MBZB and its lines in CF_MBMX), without a window: the
// templates of a diagnosis and doctor, a template's lines, and the writes (overwrite, save as new,
// delete), each in one transaction. The doctor is the operator.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class RowSet;
namespace db {
class Connection;
}

namespace clinic {

struct TemplateEntry {
    QString id;
    QString name;
};

// The line columns a template keeps, in the order they are copied (ZL last: a template's total
// stays as kept, whatever the rule would make of the dose).
const QStringList& TemplateLineColumns();

// The doctor's templates of the diagnosis by name; none without a diagnosis.
QList<TemplateEntry> TemplatesOf(db::Connection& c, const QString& diseaseCode, const QString& doctor);
// A template's lines in their order, each by the line columns.
QList<QVariantMap> TemplateLines(db::Connection& c, const QString& id);
// The prescription's lines (those with a medicine code, in display order) become the template's
// lines XH 1, 2, 3 …; with a name the template's header is written as well (a new template).
// One transaction; the database's message on failure, nothing written.
QString SaveTemplateLines(db::Connection& c, const QString& id, const RowSet& lines, const QString* newName = nullptr,
                          const QString& diseaseCode = {}, const QString& doctor = {});
// The template and its lines, in one transaction; the database's message on failure.
QString DeleteTemplate(db::Connection& c, const QString& id);

}  // namespace clinic
