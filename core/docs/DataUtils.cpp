/*
 * Fills and copies row sets, converts them from and to text files and JSON, and builds lazily
 * loaded category trees, on a database connection the caller owns. Table names from a caller pass
 * through db::Name before they join the SQL text, and values are bound. Text, JSON and copied rows
 * end in the same step: a row is appended and each value is offered to TrySetValue, so a refused
 * value costs one cell, not the row. BuildIdTree and LoadIdTreeChildren share LoadIdTreeLevel, and
 * the id each item carries lets FindIdTreeNode and LeaveIdTreeNode find a node again after a
 * reload.
 */
#include "docs/DataUtils.h"

#include "session/DMForm.h"
#include "db/DateTimeUtils.h"
#include "ui/MsgUtils.h"
#include "db/SqlText.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

using Params = TDataSetUtils::Params;

// Changes the width on a copy of the column's display settings and hands the copy back, so
// caption, format and visibility stay as they were. A column the set does not have is skipped
// silently.
void setWidth(RowSet& rs, const QString& column, int width)
{
    const int i = rs.columnIndex(column);
    if (i < 0)
        return;
    RowSet::Column::Display d = rs.columns()[i].display;
    d.width = width;
    rs.SetDisplay(i, d);
}

// The 255 is the length of the text a cell may hold; width concerns the display only, so a column
// 10 wide still takes 255 characters.
RowSet::Column textColumn(const QString& name, const QString& caption, int width, bool visible = true)
{
    RowSet::Column c;
    c.name = name;
    c.LX = QStringLiteral("varchar");
    c.KD = 255;
    c.display.caption = caption;
    c.display.width = width;
    c.display.visible = visible;
    return c;
}

QString numberText(double d)
{
    // Negative zero compares equal to 0, so this test catches it as well.
    if (d == 0)
        return QStringLiteral("0");  // no "-0"
    // The fewest digits that read back as the same double, and never an exponent: 2.50 gives "2.5"
    // and 1e6 gives "1000000".
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
}

// The text a JSON member stands for; nothing for null.
std::optional<QString> memberText(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return std::nullopt;
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // A JSON number held as an integer comes out as LongLong and keeps all its digits:
        // 9007199254740993 would turn into 9007199254740992 on the way through a double.
        const QVariant n = v.toVariant();
        if (n.typeId() == QMetaType::LongLong)
            return QString::number(n.toLongLong());
        return numberText(v.toDouble());
    }
    case QJsonValue::String: return v.toString();
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    // Reached only by a type value outside the cases above; it counts as no value, like null.
    return std::nullopt;
}

// The exact spelling is looked up first, so an object with both "BM" and "bm" gives the column BM
// its own member. Only then does the scan take the first key that differs in case alone. Undefined
// for no match makes memberText answer nothing, and the column is left untouched.
QJsonValue member(const QJsonObject& o, const QString& name)
{
    const auto exact = o.constFind(name);
    if (exact != o.constEnd())
        return *exact;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    return QJsonValue(QJsonValue::Undefined);
}

// Splits a line by the classic delimited-text rule with a tab delimiter: every character up to
// a blank separates (so runs of tabs and blanks are one break and give no empty parts), a
// part that starts with a double quote runs to the closing quote ("" inside is one quote, an
// unterminated quote takes the rest of the line); a NUL ends the line.
QStringList splitDelimited(QString line)
{
    // Done before any splitting, so a quoted part cannot reach past the NUL either.
    const qsizetype nul = line.indexOf(QChar(0));
    if (nul >= 0)
        line.truncate(nul);
    // Code 32 and below, which takes in tabs and other control characters; wider blanks such as
    // the ideographic space U+3000 belong to the text.
    auto blank = [](QChar ch) { return ch.unicode() <= u' '; };
    QStringList parts;
    const qsizetype n = line.size();
    qsizetype i = 0;
    // Without this skip a line that starts with blanks would give an empty first part and shift
    // its values one column to the right.
    while (i < n && blank(line[i]))
        ++i;
    // Each pass starts on a character that is not blank and uses up at least that one, so the loop
    // ends.
    while (i < n) {
        QString part;
        // A quote counts only at the start of a part: ab"c d" splits into ab"c and d". A bare pair
        // "" gives an empty part, which lets a line keep a column's place while leaving it empty.
        if (line[i] == u'"') {
            ++i;
            for (;;) {
                const qsizetype q = line.indexOf(u'"', i);
                if (q < 0) {
                    part += line.mid(i);
                    // Ends the outer loop too, since the unterminated part has taken the rest of
                    // the line.
                    i = n;
                    break;
                }
                part += line.mid(i, q - i);
                // For "a""b" c the first search stops at index 2 and finds another quote at 3, so
                // one quote is added and the scan goes on at 4. The quote at 5 is followed by a
                // blank and closes the part as a"b.
                if (q + 1 < n && line[q + 1] == u'"') {
                    part += u'"';
                    i = q + 2;
                    continue;
                }
                // The part ends at the closing quote even with no blank after it: "a"b gives the
                // two parts a and b.
                i = q + 1;
                break;
            }
        } else {
            const qsizetype start = i;
            while (i < n && !blank(line[i]))
                ++i;
            part = line.mid(start, i - start);
        }
        parts << part;
        while (i < n && blank(line[i]))
            ++i;
    }
    return parts;
}

// Sets the row's columns from the object's members of the same names.
void setFromObject(const QJsonObject& o, RowSet& rs, int row)
{
    // The columns lead, not the members: a member without a column is ignored, and a column whose
    // member is missing or null keeps the value it had.
    for (int i = 0; i < rs.columns().size(); ++i) {
        const std::optional<QString> text = memberText(member(o, rs.columns()[i].name));
        if (text)
            rs.TrySetValue(row, i, *text);
    }
}

// Constructing the item with its parent, or with the tree when there is none, appends it there and
// makes that the owner. The image numbers are only stored as data; no icon is set here.
void addTreeItem(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, const QString& id, int image,
                 int selectedImage)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, text);
    item->setToolTip(0, text);
    item->setData(0, IdTreeIdRole, id);
    item->setData(0, IdTreeImageRole, image);
    item->setData(0, IdTreeSelectedImageRole, selectedImage);
}

void expandAll(QTreeWidgetItem* item)
{
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        expandAll(item->child(i));
}

}  // namespace

// ---- DataSetUtils ----

std::unique_ptr<RowSet> TDataSetUtils::CreateQuery(db::Connection& c, const QString& sql, const Params& params,
                                                   const QString& table)
{
    auto rs = std::make_unique<RowSet>(c);
    // Without a statement the table argument is not used either, and the set comes back unopened.
    if (!sql.isEmpty())
        rs->Open(sql, params, table.isEmpty() ? db::Name() : db::Name::table(c, table));
    return rs;
}

std::unique_ptr<RowSet> TDataSetUtils::OpenById(db::Connection& c, const QString& table, const QVariant& id)
{
    // A table name cannot be a bound parameter, so it is resolved here first and only the resolved
    // spelling enters the text. The same name is handed to Open so that the set knows which table
    // it writes to.
    const db::Name name = db::Name::table(c, table);
    auto rs = std::make_unique<RowSet>(c);
    rs->Open(QStringLiteral("SELECT * FROM ") + name.sql(c.dialect()) + QStringLiteral(" WHERE ID=:id"),
             {{QStringLiteral("id"), id}}, name);
    return rs;
}

int TDataSetUtils::ExecSql(db::Connection& c, const QString& sql, const Params& params)
{
    return db::exec(c, sql, params);
}

int TDataSetUtils::TryExecSql(db::Connection& c, const QString& sql, QString& errorMsg, const Params& params)
{
    // The db layer has already marked an open transaction rollback-only when the statement
    // failed; catching the error here leaves that mark in place.
    try {
        return db::exec(c, sql, params);
    } catch (const db::DbError& e) {
        errorMsg = e.message();
    } catch (const std::exception& e) {
        errorMsg = QString::fromUtf8(e.what());
    }
    // Sets a failure apart from a statement that ran and changed no row, which gives 0;
    // ExecOnConnection tests for this with >= 0.
    return -1;
}

int TDataSetUtils::DeleteById(db::Connection& c, const QString& table, const QVariant& id)
{
    return ExecSql(c, QStringLiteral("DELETE FROM ") + CheckedTableName(c, table) + QStringLiteral(" WHERE id=:id"),
                   {{QStringLiteral("id"), id}});
}

void TDataSetUtils::OpenCodeList(RowSet& query, const QString& table, const QString& mode)
{
    db::Connection& c = query.connection();
    const db::Name name = db::Name::table(c, table);
    // Opened with its table so that both kinds spell and type the columns alike.
    query.Open(QStringLiteral("SELECT * FROM ") + name.sql(c.dialect()) +
                   QStringLiteral(" WHERE QY_FLAG=:flag ORDER BY BM"),
               {{QStringLiteral("flag"), QStringLiteral("T")}}, name);
    // Compared exactly, so "All" or "ALL" adds no row.
    if (mode == QLatin1String("all")) {
        const int r = query.Append();
        query.setValue(r, QStringLiteral("BM"), QStringLiteral("%"));
        query.setValue(r, QStringLiteral("MC"), QStringLiteral("全部"));
        query.Sort(QStringLiteral("BM"), Qt::AscendingOrder);
    }
    // The "全部" row is the list's own and must never be written into the table.
    query.MergeChangeLog();
    setWidth(query, QStringLiteral("BM"), 10);
    setWidth(query, QStringLiteral("MC"), 30);
}

void TDataSetUtils::OpenDictList(RowSet& query, const QString& table, const QString& mode)
{
    db::Connection& c = query.connection();
    const db::Name name = db::Name::table(c, table);
    query.Open(QStringLiteral("SELECT * FROM ") + name.sql(c.dialect()) +
                   QStringLiteral(" WHERE is_use=:use ORDER BY sn,code"),
               {{QStringLiteral("use"), 1}}, name);
    // A dictionary without a name or a layer column is listed with its names unindented.
    const int nameColumn = query.columnIndex(QStringLiteral("name"));
    const int layerColumn = query.columnIndex(QStringLiteral("layer"));
    if (nameColumn >= 0 && layerColumn >= 0)
        for (int r = 0; r < query.count(); ++r) {
            const int layer = query.value(r, layerColumn).toInt();
            // Layer 2 puts 8 blanks before the name. A null layer reads as 0 and adds none.
            if (layer > 0)
                query.setValue(r, nameColumn, QString(4 * layer, u' ') + query.value(r, nameColumn).toString());
        }
    if (mode == QLatin1String("all")) {
        const int r = query.Append();
        query.setValue(r, QStringLiteral("code"), QStringLiteral("%"));
        query.setValue(r, QStringLiteral("name"), QStringLiteral("全部"));
        // Replaces the sn order of the query by code order, so in this mode sn no longer decides
        // where a row stands.
        query.Sort(QStringLiteral("code"), Qt::AscendingOrder);
    }
    // The indents and the "全部" row are for showing only.
    query.MergeChangeLog();
    setWidth(query, QStringLiteral("code"), 10);
    setWidth(query, QStringLiteral("name"), 30);
}

// The type words are matched exactly, and an unknown one falls through to a text column instead of
// raising an error. Size matters for texts and, as a switch between two formats, for "datetime";
// the other types ignore it.
void TDataSetUtils::AddField(RowSet& dataSet, const QString& fieldName, const QString& caption, const QString& dataType,
                             int size, int displayWidth, bool visible)
{
    RowSet::Column c;
    c.name = fieldName;
    if (dataType == QLatin1String("int")) {
        c.LX = QStringLiteral("int");
    } else if (dataType == QLatin1String("decimal")) {
        c.LX = QStringLiteral("numeric");
        c.KD = 16;
        c.XSW = 4;
    } else if (dataType == QLatin1String("date")) {
        c.LX = QStringLiteral("datetime");
        c.display.format = fmt::ShortDate;
    } else if (dataType == QLatin1String("datetime")) {
        c.LX = QStringLiteral("datetime");
        c.display.format = size == 10 ? fmt::ShortDate : fmt::LongDate;
    } else {
        c.LX = QStringLiteral("varchar");
        // A negative size or width is taken as 0.
        c.KD = qMax(size, 0);
    }
    c.display.caption = caption;
    c.display.width = qMax(displayWidth, 0);
    c.display.visible = visible;
    dataSet.AddColumn(c);
}

QString FieldText(const RowSet& dataSet, int row, int column)
{
    const QVariant v = dataSet.value(row, column);
    if (v.isNull())
        return {};
    const RowSet::Column& c = dataSet.columns()[column];
    // Decided by the column's type, not the value's: a numeric that arrives as the text "12.5000"
    // would otherwise reach the default case and keep its zeros instead of giving "12.5".
    if (c.LX == QLatin1String("numeric"))
        return numberText(v.toDouble());  // PostgreSQL hands numerics over as texts
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(c.display.format.isEmpty() ? fmt::LongDate : c.display.format);
    case QMetaType::QDate: return v.toDate().toString(c.display.format.isEmpty() ? fmt::ShortDate : c.display.format);
    case QMetaType::Double:
    case QMetaType::Float: return numberText(v.toDouble());
    // A bool is written T or F here, while memberText turns a JSON bool into true or false.
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

void LoadTextFileToDataSet(const QString& fileName, RowSet& dataSet, bool isUtf8)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(fileName, f.errorString()).toStdString());
    QByteArray bytes = f.readAll();
    QString text;
    // The three mark bytes are cut off, or they would become an invisible first character of the
    // first value.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));  // a marked file is UTF-8 whatever the caller says
    } else if (isUtf8) {
        text = QString::fromUtf8(bytes);
    } else {
        // Whether the decoder knows GBK depends on how Qt was built; without it the system's own
        // 8-bit encoding is used, which gives the same text only where that encoding is
        // GBK-compatible.
        QStringDecoder gbk("GBK");
        text = gbk.isValid() ? QString(gbk.decode(bytes)) : QString::fromLocal8Bit(bytes);
    }
    if (text.isEmpty())
        return;
    // The two-character break comes first in the pattern, so a Windows line end counts once and
    // does not leave an empty line between two rows.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // Only one empty piece is dropped: "a\nb\n" gives two lines, while "a\n\n" gives "a" and one
    // empty line.
    if (lines.back().isEmpty())
        lines.removeLast();  // the break after the last line ends it; it starts no line
    const int columns = int(dataSet.columns().size());
    for (const QString& line : lines) {
        const QStringList parts = splitDelimited(line);
        // Appended even when the line has no parts, so a blank line inside the file becomes a row
        // with nothing set and the rows keep step with the lines.
        const int row = dataSet.Append();
        for (int i = 0; i < qMin(columns, int(parts.size())); ++i)
            dataSet.TrySetValue(row, i, parts[i]);
    }
}

void JsonArrayToDataSet(const QJsonValue& jsonArray, RowSet& dataSet)
{
    if (!jsonArray.isArray())
        return;
    // An element that is not an object converts to an empty one, so it still gets a row, with no
    // column set from it.
    for (const QJsonValue& element : jsonArray.toArray())
        setFromObject(element.toObject(), dataSet, dataSet.Append());
}

void JsonToCurrentRecord(const QJsonObject& json, RowSet& dataSet, int row)
{
    setFromObject(json, dataSet, row);
}

QJsonArray DataSetToJsonArray(const RowSet& dataSet)
{
    QJsonArray out;
    // A null cell is written as an empty string, not as a JSON null. Read back by
    // JsonArrayToDataSet, it is therefore offered to the column as an empty text and not skipped.
    for (int r = 0; r < dataSet.count(); ++r) {
        QJsonObject o;
        for (int i = 0; i < dataSet.columns().size(); ++i)
            o.insert(dataSet.columns()[i].name, FieldText(dataSet, r, i));
        out.append(o);
    }
    return out;
}

void CopyDataSetRows(const RowSet& source, RowSet& target)
{
    // The columns are matched by name once, before any row is copied; source columns the target
    // lacks drop out here.
    QList<QPair<int, int>> pairs;  // source column, target column
    for (int i = 0; i < source.columns().size(); ++i) {
        const int j = target.columnIndex(source.columns()[i].name);
        if (j >= 0)
            pairs << qMakePair(i, j);
    }
    const int n = source.count();  // fixed first: the target may be the source itself
    for (int r = 0; r < n; ++r) {
        const int t = target.Append();
        for (const auto& p : pairs)
            target.TrySetValue(t, p.second, source.value(r, p.first));
    }
}

// ---- CommonUtils ----

bool ExecOnConnection(TFormDM& dm, const QString& sql, int target, QString& errorMsg, const Params& params)
{
    db::Connection* c = target == 0 ? &dm.ZTConnection : target == 1 ? &dm.MainConnection : nullptr;
    if (!c) {
        errorMsg = QStringLiteral("no database connection has the number %1").arg(target);
        return false;
    }
    // A statement that changed no row still counts as success.
    return TDataSetUtils::TryExecSql(*c, sql, errorMsg, params) >= 0;
}

bool TCommonUtils::WindowExists(const QString& caption)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&](const QWidget* w) { return w->windowTitle() == caption; });
}

QString TCommonUtils::GetAppPath()
{
    return QCoreApplication::applicationDirPath() + u'/';
}

QString MakeWhereText(const QString& condition)
{
    // Trimmed first, so that an "and" behind leading blanks is found. " and pid=1" becomes " where
    // pid=1" and "and(x=1)" becomes " where (x=1)", while a lone "and" leaves nothing and gives an
    // empty text. Only one leading "and" goes; callers can thus start every condition they add
    // with " and ".
    QString s = condition.trimmed();
    // Only the word "and": a condition on a column such as "android_id" keeps its name.
    if (s.size() >= 3 && s.left(3).compare(QLatin1String("and"), Qt::CaseInsensitive) == 0 &&
        (s.size() == 3 || !(s[3].isLetterOrNumber() || s[3] == u'_')))
        s = s.mid(3);
    if (s.trimmed().isEmpty())
        return {};
    return QStringLiteral(" where ") + s;
}

SqlFilter MakeWhereText(const SqlFilter& condition)
{
    return SqlFilter{MakeWhereText(condition.sql), condition.params};
}

QString CheckedTableName(db::Connection& c, const QString& table)
{
    return db::Name::table(c, table).sql(c.dialect());
}

QString CheckedColumnName(db::Connection& c, const QString& table, const QString& column)
{
    // The table is resolved before the column because the column is looked up within it.
    return db::Name::column(c, db::Name::table(c, table), column).sql(c.dialect());
}

bool RecordExists(db::Connection& c, const QString& table, const QString& field, const QVariant& value)
{
    // Both names are resolved before the statement is put together, so an unknown one throws
    // without the query being run.
    const QString t = CheckedTableName(c, table);
    const QString f = CheckedColumnName(c, table, field);
    // Selects the constant 1 and not the column itself, so the answer depends on whether a row was
    // found and not on what it holds. A null value matches no row, since = is never true for null
    // in SQL.
    return db::scalar(c, QStringLiteral("SELECT 1 FROM ") + t + QStringLiteral(" WHERE ") + f + QStringLiteral("=:v") +
                             c.dialect().limit(1),
                      {{QStringLiteral("v"), value}})
        .isValid();
}

bool HasChildRecords(db::Connection& c, const QString& table, const QVariant& id)
{
    return RecordExists(c, table, QStringLiteral("pid"), id);
}

// ---- DicService ----

std::unique_ptr<RowSet> TDicService::CreateDictDataSet(db::Connection& c)
{
    auto rs = std::make_unique<RowSet>(c);
    // The order is relied on: GetDictDataSet writes BM as column 0 and MC as column 1.
    rs->AddColumn(textColumn(QStringLiteral("BM"), QStringLiteral("编码"), 10));
    rs->AddColumn(textColumn(QStringLiteral("MC"), QStringLiteral("名称"), 20));
    return rs;
}

std::unique_ptr<RowSet> TDicService::GetDictDataSet(db::Connection& c, const QString& table, int mode)
{
    const QString t = CheckedTableName(c, table);
    auto rs = CreateDictDataSet(c);
    // Appended before the table's rows are read, so the extra row stands first without a sort,
    // unlike in OpenCodeList.
    if (mode >= 1) {
        const int r = rs->Append();
        rs->setValue(r, 0, mode == 1 ? QStringLiteral("%") : QString(""));
        rs->setValue(r, 1, mode == 1 ? QStringLiteral("全部") : QStringLiteral("请选择"));
    }
    db::Query q(c, QStringLiteral("SELECT BM,MC FROM ") + t + QStringLiteral(" WHERE QY_FLAG=:flag ORDER BY BM"));
    q.bind(QStringLiteral("flag"), QStringLiteral("T")).exec();
    while (q.next()) {
        const int r = rs->Append();
        rs->TrySetValue(r, 0, q.value(0));
        rs->TrySetValue(r, 1, q.value(1));
    }
    // Comes after the last row, so that none of the appended rows stays behind as a pending
    // change.
    rs->MergeChangeLog();
    return rs;
}

// ---- ReportColumnService, ReportParamService ----

QString TReportColumnService::MissingDefinitionText(const QString& reportCode)
{
    return QStringLiteral("[GG_ReportColumn]中缺少[") + reportCode + QStringLiteral("]的表结构定义信息,请导入");
}

std::unique_ptr<RowSet> TReportColumnService::GetColumnDataSet(const QString& reportCode, QWidget* owner) const
{
    struct Definition {
        QString name, caption, dataType;
        int width;
        bool visible;
    };
    // The definitions are gathered in a list and the query goes out of scope at the end of the
    // block, before the row set is made on the same connection.
    QList<Definition> definitions;
    {
        db::Query q(c_, QStringLiteral("SELECT column_name, column_caption, data_type, display_width, is_visible "
                                       "FROM GG_ReportColumn WHERE modules=:module AND report_code=:report_code "
                                       "AND is_use=:use ORDER BY sn"));
        q.bind(QStringLiteral("module"), moduleName_)
            .bind(QStringLiteral("report_code"), reportCode)
            .bind(QStringLiteral("use"), 1)
            .exec();
        while (q.next()) {
            QString name = q.value(0).toString().trimmed();
            if (name.isEmpty())
                name = QStringLiteral("c%1").arg(definitions.size() + 1);
            const int width = q.value(3).toInt();
            // A null width reads as 0 and so becomes 30 too; a column is hidden by is_visible, not
            // by its width.
            definitions << Definition{name, q.value(1).toString(), q.value(2).toString(), width == 0 ? 30 : width,
                                      q.value(4).toInt() == 1};
        }
    }
    auto rs = std::make_unique<RowSet>(c_);
    // The fixed size 255 limits the text columns, and because it is not 10 a "datetime" column
    // defined here is shown with its time.
    for (const Definition& d : definitions)
        TDataSetUtils::AddField(*rs, d.name, d.caption, d.dataType, 255, d.width, d.visible);
    // The set is returned after the message as well, so the caller gets a set without columns, not
    // a null pointer.
    if (definitions.isEmpty())
        ShowErrorBox(owner, MissingDefinitionText(reportCode));
    return rs;
}

std::unique_ptr<RowSet> TReportParamService::CreateParamDataSet() const
{
    auto rs = std::make_unique<RowSet>(c_);
    // The order key, label, value must match the select list in GetParamDataSet, which fills the
    // columns by position.
    rs->AddColumn(textColumn(QStringLiteral("key"), QString(), 10, false));
    rs->AddColumn(textColumn(QStringLiteral("label"), QStringLiteral("参数名"), 30));
    rs->AddColumn(textColumn(QStringLiteral("value"), QStringLiteral("参数值"), 30));
    return rs;
}

std::unique_ptr<RowSet> TReportParamService::GetParamDataSet(const QString& reportCode) const
{
    auto rs = CreateParamDataSet();
    db::Query q(c_, QStringLiteral("SELECT param_key, param_label, param_value FROM GG_ReportParam "
                                   "WHERE modules=:module AND report_code=:report_code AND is_use=:use ORDER BY sn"));
    q.bind(QStringLiteral("module"), moduleName_)
        .bind(QStringLiteral("report_code"), reportCode)
        .bind(QStringLiteral("use"), 1)
        .exec();
    while (q.next()) {
        const int r = rs->Append();
        for (int i = 0; i < 3; ++i)
            rs->TrySetValue(r, i, q.value(i));
    }
    rs->MergeChangeLog();
    return rs;
}

// ---- TreeUtils ----

void LoadIdTreeLevel(db::Connection& c, QTreeWidget* tree, QTreeWidgetItem* parentNode, const QString& parentId,
                     const QString& table, bool withAddNode, bool activeOnly, const SqlFilter& where)
{
    const QString t = CheckedTableName(c, table);
    // A copy, because the caller's filter is const and the routine adds its own conditions and
    // parameters to it.
    SqlFilter condition = where;
    // An empty parentId leaves out the pid test, so every row that matches the rest lands side by
    // side in this one level.
    if (!parentId.isEmpty()) {
        condition.sql += QStringLiteral(" and pid=:idtree_pid");
        condition.params << qMakePair(QStringLiteral("idtree_pid"), QVariant(parentId));
    }
    if (activeOnly) {
        condition.sql += QStringLiteral(" and is_use=:idtree_use");
        condition.params << qMakePair(QStringLiteral("idtree_use"), QVariant(1));
    }
    // Called once everything is added, so that it removes whichever "and" came first. With an
    // empty where, parent "5" and activeOnly, the text " and pid=:idtree_pid and
    // is_use=:idtree_use" becomes " where  pid=:idtree_pid and is_use=:idtree_use".
    const SqlFilter w = MakeWhereText(condition);
    struct Node {
        QString id, text;
    };
    // All rows are read before the first item is made, so a read that fails halfway adds nothing
    // to the tree.
    QList<Node> nodes;
    {
        db::Query q(c, QStringLiteral("select id,code,name from ") + t + u'\n' + w.sql +
                           QStringLiteral(" order by sn,code"));
        w.bindTo(q);
        q.exec();
        while (q.next())
            nodes << Node{q.value(0).toString(), q.value(1).toString() + u'.' + q.value(2).toString()};
    }
    for (const Node& n : nodes)
        addTreeItem(tree, parentNode, n.text, n.id, 3, 4);
    // Passes no parent, so the item goes to the end of the top level even when the rows went under
    // parentNode.
    if (withAddNode)
        addTreeItem(tree, nullptr, QStringLiteral("新增类别"), IdTreeAddNodeId, 0, 0);
}

void LoadIdTreeLevel(db::Connection& c, QTreeWidget* tree, QTreeWidgetItem* parentNode, const QString& parentId,
                     const QString& table, bool withAddNode, bool activeOnly, const QString& where)
{
    // The parameter list is empty, so a condition given as text cannot bring placeholders of its
    // own.
    LoadIdTreeLevel(c, tree, parentNode, parentId, table, withAddNode, activeOnly, SqlFilter{where, {}});
}

void BuildIdTree(db::Connection& c, QTreeWidget* tree, const QString& rootId, const QString& rootText,
                 const QString& childPid, const QString& table, bool withAddNode, bool activeOnly,
                 const SqlFilter& where)
{
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setRootIsDecorated(false);
    tree->setIndentation(19);
    tree->setHeaderHidden(true);
    // The tag tells the window's handlers that the tree is loading; a failed read must not leave
    // the tree frozen or marked.
    struct Loading {
        // The destructor undoes the marking on a normal return and on an exception alike.
        QTreeWidget* tree;
        explicit Loading(QTreeWidget* t) : tree(t)
        {
            tree->setProperty("Tag", 1);
            tree->setUpdatesEnabled(false);
        }
        ~Loading()
        {
            tree->setUpdatesEnabled(true);
            tree->setProperty("Tag", 0);
        }
    } loading(tree);
    // Clearing can change the current item and send signals, so it has to come after the tag is
    // set.
    tree->clear();
    // Added first because the next line takes the top-level item 0 as the root.
    addTreeItem(tree, nullptr, rootText, rootId, 0, 0);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    // Reads just one level; deeper ones come from LoadIdTreeChildren when it is called for a node.
    // An empty childPid puts all matching rows under the root, whatever their pid.
    LoadIdTreeLevel(c, tree, top, childPid, table, withAddNode, activeOnly, where);
    expandAll(top);
    // Done while the tag is still 1, so a handler that checks it can tell this selection from one
    // the user makes.
    tree->setCurrentItem(top);
}

void BuildIdTree(db::Connection& c, QTreeWidget* tree, const QString& rootId, const QString& rootText,
                 const QString& childPid, const QString& table, bool withAddNode, bool activeOnly,
                 const QString& where)
{
    BuildIdTree(c, tree, rootId, rootText, childPid, table, withAddNode, activeOnly, SqlFilter{where, {}});
}

void LoadIdTreeChildren(db::Connection& c, QTreeWidget* tree, const QString& parentId, const QString& table,
                        bool activeOnly, const SqlFilter& where)
{
    // The rows go under the tree's current item, whatever parentId says, so the caller must pass
    // the id that belongs to that item.
    QTreeWidgetItem* node = tree->currentItem();
    // Children already there mean the level was loaded, and reading it again would double them. A
    // node without child rows is queried anew on each call.
    if (!node || node->childCount() > 0)
        return;
    LoadIdTreeLevel(c, tree, node, parentId, table, false, activeOnly, where);
    node->setExpanded(true);
}

void LoadIdTreeChildren(db::Connection& c, QTreeWidget* tree, const QString& parentId, const QString& table,
                        bool activeOnly, const QString& where)
{
    LoadIdTreeChildren(c, tree, parentId, table, activeOnly, SqlFilter{where, {}});
}

QString IdTreeNodeId(const QTreeWidgetItem* item) { return item ? item->data(0, IdTreeIdRole).toString() : QString(); }

int IdTreeNodeDepth(const QTreeWidgetItem* item)
{
    int depth = 0;
    // A top-level item gives 0, as null does; the rows BuildIdTree puts under its root give 1.
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

QTreeWidgetItem* FindIdTreeNode(const QTreeWidget* tree, const QString& id)
{
    // Used as a queue: items are taken from the front and their children added at the back. If an
    // id occurs twice, the one nearer the top level is found. Levels not yet loaded are not
    // searched.
    QList<QTreeWidgetItem*> todo;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        todo << tree->topLevelItem(i);
    while (!todo.isEmpty()) {
        QTreeWidgetItem* item = todo.takeFirst();
        if (item->data(0, IdTreeIdRole).toString() == id)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            todo << item->child(i);
    }
    return nullptr;
}

QTreeWidgetItem* LeaveIdTreeNode(QWidget* owner, QTreeWidget* tree, QTreeWidgetItem* current, QTreeWidgetItem* previous,
                                 bool pending, const QString& savedNodeId, const std::function<bool()>& save,
                                 bool& switching)
{
    // The question is asked only when edits are pending. If the user declines, the move goes ahead
    // and save is not called.
    if (!pending || !ConfirmSaveUnsaved(owner))
        return current;
    // The id is copied before save runs, because save may rebuild part of the tree and delete the
    // item current points to.
    const QString chosen = current ? current->data(0, IdTreeIdRole).toString() : QString();
    if (!save()) {
        // setCurrentItem sends the tree's change signal again; the flag lets the window's handler
        // recognise this move and not start a second leave from inside the first.
        switching = true;
        tree->setCurrentItem(previous);
        switching = false;
        return nullptr;
    }
    // From here on current is looked up afresh, and the old pointer is no longer used. If neither
    // id is in the tree, the selection is cleared and null is returned.
    current = FindIdTreeNode(tree, chosen);
    if (!current)
        current = FindIdTreeNode(tree, savedNodeId);
    switching = true;
    tree->setCurrentItem(current);
    switching = false;
    return current;
}
