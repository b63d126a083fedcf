/*
 * Reads .xlsx workbooks by unpacking their XML parts with minizip and parsing them with
 * QXmlStreamReader. Open checks the file's signature, follows the package relations to the
 * workbook part, and keeps the sheet list, the shared strings, the kind of each cell style and the
 * date system. ReadSheet needs those, so it works only after a successful Open; it opens the file
 * again by name, collects the filled cells of one sheet and turns row 1 into titles and the rest
 * into rows. No archive stays open between calls, so the file must still be in place when a sheet
 * is read.
 */
#include "ui/XlsxReader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTime>
#include <QXmlStreamReader>
#include <cmath>
#include <minizip/unzip.h>

namespace {

// More than any sheet a person imports; keeps a hostile archive from filling the memory.
constexpr qint64 kMaxPartSize = 256ll * 1024 * 1024;

// Owns the zip handle and closes it once, hence no copying. The handle has one current part at a
// time: both read and has move it, so parts are read one after another. Check isOpen before using
// either.
class Archive {
public:
    explicit Archive(const QString& fileName) : zip_(unzOpen64(QFile::encodeName(fileName).constData())) {}
    ~Archive()
    {
        if (zip_)
            unzClose(zip_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    bool isOpen() const { return zip_ != nullptr; }

    // The part's bytes; false when the archive has no such part or it cannot be inflated.
    // Part names are compared without case, as the package format wants.
    bool read(const QString& part, QByteArray& out, QString& error)
    {
        out.clear();
        // The 2 is minizip's choice of comparison without case.
        if (unzLocateFile(zip_, part.toUtf8().constData(), 2) != UNZ_OK) {
            error = QStringLiteral("工作簿中缺少%1").arg(part);
            return false;
        }
        unz_file_info64 info;
        // The declared size is tested before anything is inflated, so an oversized part is refused
        // early.
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            qint64(info.uncompressed_size) > kMaxPartSize || unzOpenCurrentFile(zip_) != UNZ_OK) {
            error = QStringLiteral("无法读取工作簿中的%1").arg(part);
            return false;
        }
        char buffer[65536];
        int n = 0;
        bool ok = true;
        // unzReadCurrentFile gives the number of bytes read, 0 at the end of the part and a
        // negative value on an error, which is tested after the loop.
        while ((n = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
            out.append(buffer, n);
            // The declared size need not match what really comes out, so the bytes are counted as
            // well. The test follows the append, so out can pass the limit by at most one buffer.
            if (out.size() > kMaxPartSize) {
                ok = false;
                break;
            }
        }
        const int closed = unzCloseCurrentFile(zip_);  // checks the part's CRC
        if (!ok || n < 0 || closed != UNZ_OK) {
            error = QStringLiteral("工作簿中的%1已损坏").arg(part);
            return false;
        }
        return true;
    }
    bool has(const QString& part) { return unzLocateFile(zip_, part.toUtf8().constData(), 2) == UNZ_OK; }

private:
    unzFile zip_;
};

struct Relation {
    QString type;    // the last segment of the relationship type ("worksheet", "sharedStrings" …)
    QString target;  // the part it points to, as a path inside the archive
};

// A relationship's target is relative to the folder of the part that holds it, or absolute ("/xl/...").
QString resolvePart(const QString& source, const QString& target)
{
    // From "xl/workbook.xml" the target "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml", while "/xl/styles.xml" just loses its slash. cleanPath below
    // resolves any ".." steps, because names in the archive hold none.
    if (target.startsWith(u'/'))
        return target.mid(1);
    const QString folder = source.left(source.lastIndexOf(u'/') + 1);  // "" for the package root
    return QDir::cleanPath(folder + target);
}

// The relations of a part, by id (none when it has no relations part).
QHash<QString, Relation> readRelations(Archive& zip, const QString& part)
{
    // "xl/workbook.xml" has its relations in "xl/_rels/workbook.xml.rels". For the package root
    // the part is empty, slash is -1 and the name comes out as "_rels/.rels".
    const int slash = int(part.lastIndexOf(u'/'));
    const QString relsPart = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    QHash<QString, Relation> relations;
    QByteArray xml;
    QString ignored;
    // A relations part that cannot be read counts as absent; the reason is dropped and the caller
    // works with an empty list.
    if (!zip.has(relsPart) || !zip.read(relsPart, xml, ignored))
        return relations;
    for (QXmlStreamReader x(xml); !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship") {
            const auto a = x.attributes();
            // An external target lies outside the archive and cannot be read as a part.
            if (a.value(QLatin1String("TargetMode")) == u"External")
                continue;
            const QString type = a.value(QLatin1String("Type")).toString();
            relations.insert(a.value(QLatin1String("Id")).toString(),
                             {type.mid(type.lastIndexOf(u'/') + 1), resolvePart(part, a.value(QLatin1String("Target")).toString())});
        }
    }
    return relations;
}

// The text of a shared or inline string item: its <t> elements, the phonetic runs left out.
QString readStringItem(QXmlStreamReader& x)
{
    // The reader stands on the item's start element, and its name is kept because the reader's own
    // name changes as it moves. The same loop thus serves shared and inline items, and on return
    // the reader stands on the item's end. Text split into formatted runs is joined: runs "ab" and
    // "cd" give "abcd".
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (x.name() == u"rPh")
                ++phonetic;
            else if (x.name() == u"t" && phonetic == 0)
                text += x.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (x.name() == u"rPh")
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

// Built-in number formats that show dates or times (the CJK ones among them).
int builtInKind(int id)
{
    // For example 14 gives 1, 22 gives 2 and 20 gives 3; an id not listed counts as a number.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58))
        return 1;  // date
    if (id == 22)
        return 2;  // date and time
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47))
        return 3;  // time
    return 0;
}

// 0 number, 1 date, 2 date and time, 3 time: what a custom format code shows, by its first section.
int customKind(const QString& code)
{
    // Collects, in lower case, the characters of the first section that are real format codes.
    // Quoted, escaped and padding characters are left out, otherwise a "d" or "s" in a unit text
    // would make a number look like a date or time.
    QString plain;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (quoted) {
            quoted = ch != u'"';
            continue;
        }
        if (ch == u'"') {
            quoted = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;  // the next character is shown as it is, or is padding
        } else if (ch == u'[') {
            const int close = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            // [h], [mm], [ss] count elapsed time; colours, conditions and locales show nothing
            if (!inside.isEmpty() && (inside.front() == u'h' || inside.front() == u'm' || inside.front() == u's') &&
                inside.count(inside.front()) == inside.size())
                plain += u'h';
            // A bracket that is never closed swallows the rest of the code, so there is nothing
            // more to scan.
            if (close < 0)
                break;
            i = close;
        } else if (ch == u';') {
            // Only the first section decides; those after ";" are not looked at.
            break;
        } else {
            plain += ch.toLower();
        }
    }
    if (plain.contains(QLatin1String("general")))
        return 0;
    const bool date = plain.contains(u'y') || plain.contains(u'd');
    const bool time = plain.contains(u'h') || plain.contains(u's') || plain.contains(QLatin1String("am/pm"));
    if (date && time)
        return 2;
    // The letter m means months or minutes, so it counts as a date only when no time code is
    // present: "mmm" gives 1, "h:mm" gives 3, and "yyyy-mm-dd hh:mm" has already returned 2.
    if (date || (plain.contains(u'm') && !time))
        return 1;
    return time ? 3 : 0;
}

// "B12" → column 1, row 12; false when it is no cell reference.
bool parseReference(QStringView ref, int& column, int& row)
{
    int i = 0;
    int c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // The letters are digits in base 26 running from 1 to 26: in "AB7", A gives 1 and B gives
        // 1 * 26 + 2 = 28, so the column is 27 counted from 0 and the row is 7.
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1)
        return false;
    // Both outputs are written only on success. ReadSheet relies on this, as it goes on counting
    // from the old column when a cell has no usable reference.
    column = c - 1;
    row = r;
    return true;
}

bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

}  // namespace

bool XlsxWorkbook::Open(const QString& fileName, QString& error)
{
    // The old workbook is dropped first and the members are filled only at the very end, so after
    // a failed Open the object is closed, not half loaded.
    Close();
    error.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法打开文件：") + file.errorString();
        // Set only when the file itself cannot be opened; a file of the wrong kind or with damaged
        // content leaves it false.
        fileUnreadable_ = true;
        return false;
    }
    const QByteArray head = file.read(8);
    file.close();
    // Tested ahead of the ZIP signature so that an old .xls file gets advice on how to convert it,
    // not just the message that it is no ZIP file.
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
        error = QStringLiteral("这是Excel 97-2003工作簿(.xls)，只能导入.xlsx工作簿，请先在Excel中另存为.xlsx");
        return false;
    }
    if (!head.startsWith("PK\x03\x04")) {
        error = QStringLiteral("这不是.xlsx工作簿（不是ZIP文件）");
        return false;
    }
    Archive zip(fileName);
    if (!zip.isOpen()) {
        error = QStringLiteral("这不是.xlsx工作簿（ZIP文件已损坏）");
        return false;
    }

    QString workbook;
    for (const Relation& r : readRelations(zip, QString()))
        if (r.type == QLatin1String("officeDocument"))
            workbook = r.target;
    // Falls back to the usual place when the package relations name no workbook.
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    QByteArray xml;
    if (!zip.read(workbook, xml, error)) {
        error = QStringLiteral("这不是.xlsx工作簿（") + error + u'）';
        return false;
    }
    const QHash<QString, Relation> relations = readRelations(zip, workbook);
    QList<Sheet> sheets;
    bool date1904 = false;
    QXmlStreamReader book(xml);
    while (!book.atEnd()) {
        QXmlStreamReader& x = book;
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = x.attributes();
        if (x.name() == u"workbookPr") {
            const auto v = a.value(QLatin1String("date1904"));
            date1904 = v == u"1" || v == u"true";
        } else if (x.name() == u"sheet") {
            // the relation id is r:id in the relationships namespace, whatever its prefix
            QString id;
            for (const QXmlStreamAttribute& attr : a)
                if (attr.name() == u"id")
                    id = attr.value().toString();
            const auto r = relations.constFind(id);
            // A sheet whose relation id is unknown has no part to read and is left out of the
            // list.
            if (r != relations.constEnd())
                sheets << Sheet{a.value(QLatin1String("name")).toString(), r->target};
        }
    }
    // A parse error also ends the loop above, so without this test a damaged directory would pass
    // as a shorter list of sheets.
    if (book.hasError()) {
        error = QStringLiteral("这不是.xlsx工作簿（工作簿目录无法解析：") + book.errorString() + u'）';
        return false;
    }

    QStringList strings;
    QList<CellKind> styles;
    // The relations come in no fixed order, which does no harm because the strings and the styles
    // do not depend on each other. A workbook without either part still opens, but one that names
    // a part which cannot be read fails.
    for (const Relation& r : relations) {
        if (r.type == QLatin1String("sharedStrings")) {
            if (!zip.read(r.target, xml, error))
                return false;
            for (QXmlStreamReader x(xml); !x.atEnd();)
                if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
                    strings << readStringItem(x);
        } else if (r.type == QLatin1String("styles")) {
            if (!zip.read(r.target, xml, error))
                return false;
            // Format id to kind for the workbook's own formats. The kinds are looked up as each xf
            // is met, so this relies on the number formats standing before cellXfs, as the file
            // format orders them.
            QHash<int, int> custom;
            // The xf elements also occur in other lists of the styles part. A cell's style number
            // counts only those in cellXfs, so taking in others would shift every index.
            bool inCellXfs = false;
            for (QXmlStreamReader x(xml); !x.atEnd();) {
                const auto token = x.readNext();
                if (token == QXmlStreamReader::EndElement && x.name() == u"cellXfs")
                    inCellXfs = false;
                if (token != QXmlStreamReader::StartElement)
                    continue;
                const auto a = x.attributes();
                if (x.name() == u"numFmt") {
                    custom.insert(a.value(QLatin1String("numFmtId")).toInt(), customKind(a.value(QLatin1String("formatCode")).toString()));
                } else if (x.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (x.name() == u"xf" && inCellXfs) {
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    // The workbook's own definition of an id wins over the built-in meaning.
                    const int kind = custom.contains(id) ? custom.value(id) : builtInKind(id);
                    // One item is added for every xf, plain numbers included, so that the position
                    // in the list stays equal to the style number.
                    styles << (kind == 1 ? CellKind::Date : kind == 2 ? CellKind::DateTime : kind == 3 ? CellKind::Time
                                                                                                      : CellKind::Number);
                }
            }
        }
    }
    file_ = fileName;
    sheets_ = sheets;
    strings_ = strings;
    styles_ = styles;
    date1904_ = date1904;
    return true;
}

void XlsxWorkbook::Close()
{
    fileUnreadable_ = false;
    file_.clear();
    sheets_.clear();
    strings_.clear();
    styles_.clear();
    date1904_ = false;
}

QStringList XlsxWorkbook::SheetNames() const
{
    QStringList names;
    for (const Sheet& s : sheets_)
        names << s.name;
    return names;
}

QVariant XlsxWorkbook::numberCell(double value, int style) const
{
    // A cell without a style passes -1, and that or an index past the list is treated as a plain
    // number.
    const CellKind kind = style >= 0 && style < styles_.size() ? styles_[style] : CellKind::Number;
    if (kind == CellKind::Number || value < 0 || !std::isfinite(value) || value >= 2958466)  // past 9999-12-31
        return value;
    qint64 days = qint64(std::floor(value));
    // The fraction of the day in milliseconds: 45000.5 gives days 45000 and ms 43200000, which is
    // 12:00.
    qint64 ms = std::llround((value - double(days)) * 86400000.0);
    // Rounding can reach a full day, which QTime cannot hold: 0.9999999999 rounds to 86400000 ms
    // and is carried over as day 1, 00:00.
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    // A time format on a value of one day or more keeps its days and ends up as a date with time:
    // 1.5 becomes 1900-01-01 12:00 in the 1900 system.
    if (kind == CellKind::Time && days == 0)
        return time;
    // Excel's 1900 system counts a 29 February 1900 that never was: serials before it start a day later.
    const QDate epoch = date1904_ ? QDate(1904, 1, 1) : days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    // In the 1900 system serial 59 gives 1900-02-28 and 61 gives 1900-03-01; serial 60, the day
    // that never was, falls on 1900-03-01 too.
    const QDate date = epoch.addDays(days);
    // A date format on a value with a time part yields a QDateTime below, so the time is not lost.
    if (kind == CellKind::Date && ms == 0)
        return date;
    return QDateTime(date, time);
}

bool XlsxWorkbook::ReadSheet(const QString& sheetName, XlsxTable& table, QString& error) const
{
    // Emptied first and filled only after the whole sheet has been parsed, so a failed read leaves
    // no partial table behind.
    table = {};
    error.clear();
    fileUnreadable_ = false;
    QString part;
    for (const Sheet& s : sheets_)
        if (s.name.compare(sheetName, Qt::CaseInsensitive) == 0)
            part = s.part;
    if (!IsOpen() || part.isEmpty()) {
        error = QStringLiteral("工作簿中没有名为[%1]的工作表").arg(sheetName);
        return false;
    }
    Archive zip(file_);
    QByteArray xml;
    if (!zip.isOpen()) {
        error = QStringLiteral("无法打开文件") + file_;
        fileUnreadable_ = true;
        return false;
    }
    if (!zip.read(part, xml, error))
        return false;

    // Sparse, since a sheet may leave out cells and whole rows. It is sorted by key, so the last
    // key of a row is its rightmost filled column.
    QMap<int, QMap<int, QVariant>> cells;  // row from 1 → column from 0 → value
    int row = 0;
    int column = -1;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"row") {
            const auto r = x.attributes().value(QLatin1String("r"));
            // A row without a number follows the one before it. The column goes back to -1 so that
            // the first cell without a reference lands in column 0.
            row = r.isEmpty() ? row + 1 : r.toInt();
            column = -1;
            continue;
        }
        if (x.name() != u"c")
            continue;
        const auto a = x.attributes();
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.value(QLatin1String("s")).isEmpty() ? -1 : a.value(QLatin1String("s")).toInt();
        int r = row;
        // After C5 a cell without a reference gets column 3, which is D, in row 5. The row goes
        // through r so that it changes only when the reference was valid.
        if (!parseReference(a.value(QLatin1String("r")), column, r))
            ++column;  // a cell without a reference follows the one before it
        else
            row = r;
        QString raw;
        bool hasRaw = false;
        QVariant value;
        // Reads up to the cell's own end and picks out the value and the inline string; other
        // children, such as the formula, are passed over.
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::EndElement && x.name() == u"c")
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == u"v") {
                raw = x.readElementText();
                hasRaw = true;
            } else if (x.name() == u"is") {
                value = readStringItem(x);
            }
        }
        if (type == QLatin1String("inlineStr")) {
            // the value came from <is>
        } else if (!hasRaw || raw.isEmpty()) {
            // A formula whose value was never calculated holds an empty <v> (or none): an empty cell.
            value = QVariant();
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = raw.toInt(&ok);
            // The value of such a cell is a position in the shared strings that Open loaded; one
            // outside the list fails the whole sheet, so no cell is silently lost.
            if (!ok || i < 0 || i >= strings_.size()) {
                error = QStringLiteral("工作表的单元格%1引用了不存在的字符串").arg(a.value(QLatin1String("r")).toString());
                return false;
            }
            value = strings_[i];
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            // Formula text and error values such as "#N/A" are both kept as their text.
            value = raw;
        } else if (type == QLatin1String("b")) {
            value = raw.trimmed() == QLatin1String("1") || raw.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (type == QLatin1String("d")) {
            const QDateTime dt = QDateTime::fromString(raw, Qt::ISODate);
            // Ten characters hold just a date, as in "2024-05-01"; anything longer is taken with
            // its time.
            value = raw.size() <= 10 ? QVariant(QDate::fromString(raw, Qt::ISODate)) : QVariant(dt);
        } else {
            bool ok = false;
            const double d = raw.toDouble(&ok);
            if (!ok) {
                error = QStringLiteral("工作表的单元格%1的数值“%2”无法识别").arg(a.value(QLatin1String("r")).toString(), raw);
                return false;
            }
            value = numberCell(d, style);
        }
        // Blank cells are not stored, so cells that carry only formatting do not widen the table
        // or lengthen it.
        if (!isEmptyValue(value) && row >= 1 && column >= 0)
            cells[row][column] = value;
    }
    // Tested after the loop because a parse error ends it just as the end of the sheet does.
    if (x.hasError()) {
        error = QStringLiteral("工作表无法解析：") + x.errorString();
        return false;
    }

    int width = 0;
    // Starts at 1 because row 1 holds the titles; an empty sheet then gives no titles and no rows.
    // Each stored row has at least one cell, so lastKey below is valid.
    int last = 1;
    for (auto r = cells.cbegin(); r != cells.cend(); ++r) {
        width = std::max(width, r.value().lastKey() + 1);
        last = std::max(last, r.key());
    }
    // A missing row 1 gives an empty map, and the titles are then empty strings, one for each
    // column.
    const QMap<int, QVariant> titles = cells.value(1);
    for (int c = 0; c < width; ++c)
        table.Titles << titles.value(c).toString();
    // Blank rows in between are kept as rows of null values, so sheet row r is always Rows[r - 2].
    // With only A1 and C4 filled, width is 3 and last is 4: three titles, three rows, and the
    // value of C4 at index 2 of Rows[2].
    for (int r = 2; r <= last; ++r) {
        QVariantList values(width);
        const QMap<int, QVariant> found = cells.value(r);
        for (auto c = found.cbegin(); c != found.cend(); ++c)
            values[c.key()] = c.value();
        table.Rows << values;
    }
    return true;
}
