/*
 * Copies whole tables to files and back in three formats: SQLite files, workbooks and dBASE files.
 * CheckTables comes first in both directions. Export writes each table to a temporary file and
 * renames them only when all are written; Import reads all files first and then inserts their rows
 * in one transaction. movedColumns decides for both ways which columns take part, and the writers
 * select that very list, so position i of a result row belongs to columns[i]. On the way in,
 * Import matches the titles in FileRows to columns and fit converts each value.
 */
#include "TableInOut.h"

#include "exchange/ExchangeFile.h"
#include "catalogue/IdentityCounter.h"
#include "db/SqlText.h"
#include "ui/XlsxReader.h"

#include <QDir>
#include <algorithm>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <cmath>
#include <shapefil.h>
#include <xlsxwriter.h>

namespace inout {

namespace {

// The value of GG_TB_ZB.IsType whose tables only an administrator may move.
const QString kSystemClass = QStringLiteral("9");
const QString kStaff = QStringLiteral("BM_YG");

// Password hashes stay in the set.
bool isHash(const QString& table, const QString& column)
{
    // Keys and values are in upper case, as both arguments are made for the comparison. A table
    // not listed here gives an empty string, which equals no real column name.
    static const QHash<QString, QString> hashes{{QStringLiteral("BM_YG"), QStringLiteral("MM")},
                                                {QStringLiteral("GG_XTBL"), QStringLiteral("ADMINPASSWORD")},
                                                {QStringLiteral("HY_CARD"), QStringLiteral("MM")}};
    return hashes.value(table.toUpper()) == column.toUpper();
}

// The catalogue's columns of a table that may move to or from a file.
QList<db::CatalogueColumn> movedColumns(db::Connection& c, const db::Name& table)
{
    // A column left out here is not exported, and on import it is ignored even when the file
    // carries it.
    QList<db::CatalogueColumn> out;
    for (const db::CatalogueColumn& col : c.catalogueColumns(table.text()))
        if (!isHash(table.text(), col.name) && db::Name::IsPlain(col.name))
            out << col;
    return out;
}

QString selectList(db::Connection& c, const db::Name& table, const QList<db::CatalogueColumn>& columns,
                   const db::Dialect& d)
{
    QStringList names;
    for (const db::CatalogueColumn& col : columns)
        names << db::Name::column(c, table, col.name).sql(d);
    return names.join(u',');
}

bool isNumber(const db::CatalogueColumn& col)
{
    return col.LX == QLatin1String("int") || col.LX == QLatin1String("numeric") || col.LX == QLatin1String("identity");
}

// A value read from a file made fit for its column, or a refusal naming the column.
QVariant fit(const db::CatalogueColumn& col, const QVariant& v)
{
    // Builds the error and leaves the throw to the caller. All three texts go into one arg call,
    // so a "%1" inside a value is not replaced.
    const auto refuse = [&](const QString& why) {
        return db::DbError(QStringLiteral("字段[%1]的值[%2]%3").arg(col.name, v.toString(), why));
    };
    // A null stays null for every type, before any other check.
    if (v.isNull())
        return {};
    if (col.LX == QLatin1String("varchar")) {
        // Numeric dBASE fields arrive as doubles. A whole one becomes plain digits, so the code
        // 10023 is stored as "10023" and a large one never in exponent form. Below 1e15 a double
        // still holds every whole number exactly.
        QString text;
        if (v.metaType().id() == QMetaType::Double && std::floor(v.toDouble()) == v.toDouble() &&
            std::abs(v.toDouble()) < 1e15)
            text = QString::number(qint64(v.toDouble()));
        else
            text = v.toString();
        // KD 0 means no limit. With KD 10 an eleventh character refuses the value; it is not cut.
        if (col.KD > 0 && text.size() > col.KD)
            throw refuse(QStringLiteral("超过%1个字符").arg(col.KD));
        return text;
    }
    // Has to follow the varchar branch: there an empty text is a value, while for a number or a
    // date it means null.
    if (v.metaType().id() == QMetaType::QString && v.toString().isEmpty())
        return {};
    if (col.LX == QLatin1String("int") || col.LX == QLatin1String("identity")) {
        bool ok = false;
        // Read as a double so that 12.0, as a number or as text, gives 12, while 12.5 is refused.
        const double d = v.toDouble(&ok);
        if (!ok || std::floor(d) != d)
            throw refuse(QStringLiteral("不是整数"));
        return qint64(d);
    }
    if (col.LX == QLatin1String("numeric")) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw refuse(QStringLiteral("不是数值"));
        return d;
    }
    if (col.LX == QLatin1String("datetime")) {
        // A date without a time becomes midnight of that day.
        if (v.metaType().id() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        const QDateTime at = db::toDateTime(v);
        if (!at.isValid())
            throw refuse(QStringLiteral("不是日期"));
        return at;
    }
    // Other types, such as image, pass unchanged.
    return v;
}

// What a reader hands to Import: names[i] titles position i of each row, and the values are still
// as the file gave them, before fit.
struct FileRows {
    QStringList names;
    QList<QVariantList> rows;
};

FileRows readDat(db::Connection& set, const db::Name& table, const QString& file)
{
    db::ConnectParams p;
    p.kind = db::Kind::SQLite;
    p.file = file;
    // The file is only a source here, so it is opened without the right to change it.
    p.readOnly = true;
    db::Connection f;
    f.open(p);
    FileRows out;
    QStringList shown;
    for (const QString& name : f.columnsOf(table.text())) {
        // Only columns of the set's catalogue go into the statement.
        try {
            // When the set does not know the column this throws before either list has grown. Both
            // therefore stay in step, and q.value(i) belongs to names[i].
            shown << db::Name::column(set, table, name).sql(f.dialect());
            out.names << name;
        } catch (const db::DbError&) {
        }
    }
    if (out.names.isEmpty())
        return out;
    db::Query q(f, QStringLiteral("select ") + shown.join(u',') + QStringLiteral(" from ") + table.sql(f.dialect()));
    q.exec();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < out.names.size(); ++i)
            row << q.value(i);
        out.rows << row;
    }
    f.close();
    return out;
}

FileRows readXlsx(const QString& file)
{
    XlsxWorkbook book;
    QString error;
    if (!book.Open(file, error))
        throw db::DbError(error);
    XlsxTable sheet;
    const QStringList names = book.SheetNames();
    // Only the first sheet is read, and its titles serve as column names. The error text can still
    // be empty when the workbook has no sheet, hence the message of its own.
    if (names.isEmpty() || !book.ReadSheet(names.first(), sheet, error))
        throw db::DbError(error.isEmpty() ? QStringLiteral("工作簿没有工作表") : error);
    return {sheet.Titles, sheet.Rows};
}

void writeDat(db::Connection& c, const db::Name& table, const QList<db::CatalogueColumn>& columns, const QString& file)
{
    QString error;
    // An empty statement means that the table cannot be put into an exchange file, with the reason
    // in error. This is settled before the file is opened.
    const QString create = exchange::ExchangeTableSql(c, table.text(), error);
    if (create.isEmpty())
        throw Refused(QStringLiteral("[%1]%2").arg(table.text(), error));
    db::ConnectParams p;
    p.kind = db::Kind::SQLite;
    p.file = file;
    db::Connection f;
    f.open(p);
    f.execute(create);
    {
        // One transaction for all rows spares SQLite a commit for each. The block ends the query
        // and the transaction before f is closed.
        db::Transaction t(f);
        db::Query q(c, QStringLiteral("select ") + selectList(c, table, columns, c.dialect()) + QStringLiteral(" from ") +
                           table.sql(c.dialect()));
        q.exec();
        exchange::CopyRows(q, f, table);
        t.commit();
    }
    f.close();
}

void writeXlsx(db::Connection& c, const db::Name& table, const QList<db::CatalogueColumn>& columns, const QString& file)
{
    // libxlsxwriter writes the file and frees the workbook in workbook_close, so from here on
    // every way out has to pass through it once.
    lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
    if (!book)
        throw db::DbError(QStringLiteral("不能创建文件[%1]").arg(file));
    lxw_worksheet* sheet = workbook_add_worksheet(book, "sheet1");
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm:ss");
    // rc keeps the first error and stops the loops below; it is thrown only after the workbook has
    // been closed.
    lxw_error rc = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (int i = 0; i < columns.size() && rc == LXW_NO_ERROR; ++i)
        rc = worksheet_write_string(sheet, 0, lxw_col_t(i), columns[i].name.toUtf8().constData(), nullptr);
    try {
        db::Query q(c, QStringLiteral("select ") + selectList(c, table, columns, c.dialect()) + QStringLiteral(" from ") +
                           table.sql(c.dialect()));
        q.exec();
        // Row 0 holds the titles. A sheet has 1048576 rows, so 1048575 records fit; writing a cell
        // beyond that sets rc and ends the loop.
        lxw_row_t row = 1;
        while (rc == LXW_NO_ERROR && q.next()) {
            for (int i = 0; i < columns.size() && rc == LXW_NO_ERROR; ++i) {
                const QVariant v = q.value(i);
                // A null leaves its cell unwritten, which keeps it apart from a 0.
                if (v.isNull())
                    continue;
                const db::CatalogueColumn& col = columns[i];
                if (col.LX == QLatin1String("datetime")) {
                    const QDateTime at = db::toDateTime(v);
                    lxw_datetime dt{at.date().year(), at.date().month(), at.date().day(),
                                    at.time().hour(), at.time().minute(), double(at.time().second())};
                    rc = worksheet_write_datetime(sheet, row, lxw_col_t(i), &dt, dateFormat);
                } else if (isNumber(col)) {
                    rc = worksheet_write_number(sheet, row, lxw_col_t(i), v.toDouble(), nullptr);
                } else {
                    const QString text = v.toString();
                    // The library takes a zero-terminated string and would store only the part
                    // before such a character.
                    if (text.contains(QChar(0)))
                        throw db::DbError(QStringLiteral("字段[%1]含有工作簿不能保存的空字符").arg(col.name));
                    rc = worksheet_write_string(sheet, row, lxw_col_t(i), text.toUtf8().constData(), nullptr);
                }
            }
            ++row;
        }
    } catch (...) {
        workbook_close(book);
        throw;
    }
    const lxw_error closed = workbook_close(book);
    // A write error is reported before one from closing, since it came first.
    if (rc != LXW_NO_ERROR || closed != LXW_NO_ERROR)
        throw db::DbError(QString::fromUtf8(lxw_strerror(rc != LXW_NO_ERROR ? rc : closed)));
}


// ---- dBASE files (shapelib), texts in GBK --------------------------------------------------

constexpr int kDbfNameLength = 10;
constexpr int kDbfTextWidth = 254;
constexpr int kDateTimeWidth = 19;  // "yyyy-MM-dd hh:mm:ss": a dBASE date would lose the time
const char* const kGbk = "GBK";

// KD 20 gives a width of 40 bytes. KD 200 would give 400 and is held at 254, the width that a
// column without a limit gets too.
int dbfTextWidth(const db::CatalogueColumn& col)
{
    // A character takes up to two bytes in GBK.
    return std::clamp(col.KD > 0 ? col.KD * 2 : kDbfTextWidth, 1, kDbfTextWidth);
}

// Why the table cannot become a dBASE file; empty when it can.
QString dbfProblem(const db::Name& table, const QList<db::CatalogueColumn>& columns)
{
    for (const db::CatalogueColumn& col : columns) {
        // A dBASE field name holds 10 characters, and a shortened one would no longer match its
        // column in Import.
        if (col.name.size() > kDbfNameLength)
            return QStringLiteral("[表]%1不能导出为DBF文件：字段名[%2]超过%3个字符").arg(table.text(), col.name).arg(kDbfNameLength);
        if (col.LX == QLatin1String("varchar") && col.KD > kDbfTextWidth)
            return QStringLiteral("[表]%1不能导出为DBF文件：字段[%2]宽度超过%3").arg(table.text(), col.name).arg(kDbfTextWidth);
        if (col.LX == QLatin1String("image"))
            return QStringLiteral("[表]%1不能导出为DBF文件：字段[%2]是图像").arg(table.text(), col.name);
    }
    return {};
}

// shapelib names the file itself: the path given ends in ".dbf".
void writeDbf(db::Connection& c, const db::Name& table, const QList<db::CatalogueColumn>& columns, const QString& file)
{
    DBFHandle h = DBFCreateEx(QFile::encodeName(file).constData(), "LDID/122");  // the GBK language driver
    if (!h)
        throw db::DbError(QStringLiteral("不能创建文件[%1]").arg(file));
    QStringEncoder gbk(kGbk);
    // A field that could not be added is only noted here. The throw waits for the try block, whose
    // catch closes h.
    bool ok = true;
    QList<int> widths;
    for (const db::CatalogueColumn& col : columns) {
        const QByteArray name = col.name.toLatin1();
        int field = -1;
        if (col.LX == QLatin1String("int") || col.LX == QLatin1String("identity")) {
            field = DBFAddField(h, name.constData(), FTDouble, 18, 0);
            widths << 18;
        } else if (col.LX == QLatin1String("numeric")) {
            // Two places beyond KD leave room for a sign and a decimal point: KD 10 with 2
            // decimals gives 12, just enough for -99999999.99. The width stays between 3 and 20.
            const int width = std::clamp(col.KD + 2, 3, 20);
            field = DBFAddField(h, name.constData(), FTDouble, width, std::max(0, col.XSW));
            widths << width;
        } else if (col.LX == QLatin1String("datetime")) {
            field = DBFAddField(h, name.constData(), FTString, kDateTimeWidth, 0);
            widths << kDateTimeWidth;
        } else {
            const int width = dbfTextWidth(col);
            field = DBFAddField(h, name.constData(), FTString, width, 0);
            widths << width;
        }
        ok = ok && field >= 0;
    }
    try {
        if (!ok)
            throw db::DbError(QStringLiteral("不能创建DBF字段"));
        db::Query q(c, QStringLiteral("select ") + selectList(c, table, columns, c.dialect()) + QStringLiteral(" from ") +
                           table.sql(c.dialect()));
        q.exec();
        int row = 0;
        while (q.next()) {
            for (int i = 0; i < columns.size(); ++i) {
                const db::CatalogueColumn& col = columns[i];
                const QVariant v = q.value(i);
                int written = 0;
                if (v.isNull()) {
                    // Marked as null in the file, which readDbf finds again with
                    // DBFIsAttributeNULL.
                    written = DBFWriteNULLAttribute(h, row, i);
                } else if (isNumber(col)) {
                    written = DBFWriteDoubleAttribute(h, row, i, v.toDouble());
                } else {
                    const QString text = col.LX == QLatin1String("datetime")
                                             ? db::toDateTime(v).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                             : v.toString();
                    // The length that counts is in bytes after encoding: 150 Chinese characters
                    // make 300 bytes and are refused at width 254, although a varchar of 200
                    // passes dbfProblem.
                    const QByteArray bytes = gbk.encode(text);
                    if (gbk.hasError() || bytes.contains('\0'))
                        throw db::DbError(QStringLiteral("字段[%1]的值[%2]不能用GBK保存").arg(col.name, text));
                    // shapelib would cut a longer value without a word.
                    if (bytes.size() > widths[i])
                        throw db::DbError(QStringLiteral("字段[%1]的值[%2]超过DBF字段宽度%3").arg(col.name, text).arg(widths[i]));
                    written = DBFWriteStringAttribute(h, row, i, bytes.constData());
                }
                if (!written)
                    throw db::DbError(QStringLiteral("字段[%1]的值不能写入DBF文件").arg(col.name));
            }
            ++row;
        }
    } catch (...) {
        DBFClose(h);
        throw;
    }
    DBFClose(h);
}

FileRows readDbf(const QString& file)
{
    DBFHandle h = DBFOpen(QFile::encodeName(file).constData(), "rb");
    if (!h)
        throw db::DbError(QStringLiteral("不能打开文件[%1]").arg(file));
    QStringDecoder gbk(kGbk);
    FileRows out;
    const int fields = DBFGetFieldCount(h);
    QList<DBFFieldType> types;
    for (int i = 0; i < fields; ++i) {
        // One byte more than the longest name, for the closing zero.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        types << DBFGetFieldInfo(h, i, name, &width, &decimals);
        out.names << QString::fromLatin1(name);
    }
    const int records = DBFGetRecordCount(h);
    for (int r = 0; r < records; ++r) {
        QVariantList row;
        for (int i = 0; i < fields; ++i) {
            // Asked first, because a null number would otherwise be read as 0.
            if (DBFIsAttributeNULL(h, r, i)) {
                row << QVariant();
            } else if (types[i] == FTDouble || types[i] == FTInteger) {
                // Whole numbers come as doubles too; fit turns them back into integers or, for a
                // varchar column, into digits.
                row << DBFReadDoubleAttribute(h, r, i);
            } else {
                // The pointer leads into a buffer of shapelib that a later read reuses, so the
                // text is converted at once.
                const char* text = DBFReadStringAttribute(h, r, i);
                row << (text ? QString(gbk.decode(QByteArray(text))) : QString());
            }
        }
        out.rows << row;
    }
    DBFClose(h);
    return out;
}

}  // namespace

QString Extension(Format format)
{
    switch (format) {
    case Format::Dbf:
        return QStringLiteral(".dbf");
    case Format::Xls:
        return QStringLiteral(".xlsx");
    case Format::Dat:
        break;
    }
    return QStringLiteral(".dat");
}

QString FileFor(const QString& folder, const QString& table, Format format)
{
    QString dir = QDir::fromNativeSeparators(folder);
    // The folder /data/out// and the table BM_YG give /data/out/BM_YG.dat. The size test stops a
    // lone "/" from being cut to nothing.
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir + u'/' + table + Extension(format);
}

void CheckTables(db::Connection& c, const QStringList& tables, bool administrator)
{
    for (const QString& table : tables) {
        // Resolved before the administrator test, so the names pass through db::Name::table for
        // everyone.
        const db::Name name = db::Name::table(c, table);
        if (administrator)
            continue;
        const QString type =
            db::scalar(c, QStringLiteral("select IsType from GG_TB_ZB where TableName=:t"), {{QStringLiteral("t"), name.text()}})
                .toString();
        // The staff table is named besides the class, so it is refused to others whatever its
        // IsType says.
        if (type == kSystemClass || name.text().compare(kStaff, Qt::CaseInsensitive) == 0)
            throw Refused(QStringLiteral("[%1]只有系统管理员(admin)才能导入导出！").arg(name.text()));
    }
}

void Export(db::Connection& c, const QStringList& tables, const QString& folder, Format format, bool administrator)
{
    CheckTables(c, tables, administrator);
    // A table dBASE cannot hold is refused before any file is touched.
    if (format == Format::Dbf)
        for (const QString& t : tables) {
            const db::Name table = db::Name::table(c, t);
            const QString problem = dbfProblem(table, movedColumns(c, table));
            if (!problem.isEmpty())
                throw Refused(problem);
        }
    // Eight random hex digits keep two exports into the same folder from sharing a temporary file.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    QList<QPair<QString, QString>> written;  // temporary, final
    const auto dropWritten = [&] {
        for (const auto& [temp, final] : written)
            QFile::remove(temp);
    };
    try {
        for (const QString& t : tables) {
            const db::Name table = db::Name::table(c, t);
            const QList<db::CatalogueColumn> columns = movedColumns(c, table);
            const QString final = FileFor(folder, table.text(), format);
            // BM_YG.dat is first written as BM_YG.dat.1a2b3c4d.part. For dBASE the four characters
            // ".dbf" are cut and put back at the end, giving BM_YG.1a2b3c4d.part.dbf, so that the
            // extension stays last.
            const QString temp = format == Format::Dbf
                                     ? final.chopped(4) + QStringLiteral(".") + tag + QStringLiteral(".part.dbf")
                                     : final + QStringLiteral(".") + tag + QStringLiteral(".part");
            // Noted before the writing starts, so that a half-written file is removed on failure
            // too.
            written.append({temp, final});
            try {
                if (format == Format::Dat)
                    writeDat(c, table, columns, temp);
                else if (format == Format::Xls)
                    writeXlsx(c, table, columns, temp);
                else
                    writeDbf(c, table, columns, temp);
            } catch (const db::DbError& e) {
                throw db::DbError(QStringLiteral("[%1]%2").arg(table.text(), e.message()));
            }
        }
    } catch (...) {
        dropWritten();
        throw;
    }
    for (const auto& [temp, final] : written) {
        // QFile::rename does not overwrite an existing file, so the earlier export has to go
        // first.
        QFile::remove(final);
        if (!QFile::rename(temp, final)) {
            // Files already renamed no longer exist under their temporary names, so this deletes
            // only those still waiting.
            dropWritten();
            throw db::DbError(QStringLiteral("不能写入文件[%1]").arg(final));
        }
    }
}

QStringList Import(db::Connection& c, const QStringList& tables, const QString& folder, Format format, bool replace,
                   bool administrator)
{
    CheckTables(c, tables, administrator);
    // Files are read before the transaction: no file work while it is open.
    struct Source {
        db::Name table;
        FileRows rows;
    };
    QList<Source> sources;
    for (const QString& t : tables) {
        const db::Name table = db::Name::table(c, t);
        const QString file = FileFor(folder, table.text(), format);
        // A table without a file is passed over: it is not emptied even with replace, and it is
        // absent from the returned list.
        if (!QFileInfo::exists(file))
            continue;
        try {
            sources.append({table, format == Format::Dat   ? readDat(c, table, file)
                                  : format == Format::Xls ? readXlsx(file)
                                                          : readDbf(file)});
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("[%1]%2").arg(table.text(), e.message()));
        }
    }
    QStringList read;
    // One transaction spans all tables: an error in the last one leaves without a commit, so the
    // earlier tables' inserts and deletes do not stay either.
    db::Transaction tx(c);
    for (const Source& s : sources) {
        try {
            const QList<db::CatalogueColumn> columns = movedColumns(c, s.table);
            // from, to, names and marks grow in step. File titles X, MC, BM with X unknown give
            // from = 1, 2 and marks :v0, :v1, so v0 takes position 1 of the file row and v1
            // position 2.
            QList<int> from;
            QList<db::CatalogueColumn> to;
            QStringList names, marks;
            for (int i = 0; i < s.rows.names.size(); ++i)
                for (const db::CatalogueColumn& col : columns)
                    if (col.name.compare(s.rows.names[i], Qt::CaseInsensitive) == 0) {
                        from << i;
                        to << col;
                        names << db::Name::column(c, s.table, col.name).sql(c.dialect());
                        marks << QStringLiteral(":v%1").arg(marks.size());
                        break;
                    }
            if (replace)
                db::exec(c, QStringLiteral("delete from ") + s.table.sql(c.dialect()));
            // Rows without a single known column are an error. A file without rows is not, and
            // with replace it leaves the table empty.
            if (!s.rows.rows.isEmpty() && names.isEmpty())
                throw db::DbError(QStringLiteral("文件中没有该表的字段"));
            if (!names.isEmpty()) {
                db::Query ins(c, QStringLiteral("insert into ") + s.table.sql(c.dialect()) + QStringLiteral(" (") +
                                     names.join(u',') + QStringLiteral(") values (") + marks.join(u',') + u')');
                for (const QVariantList& row : s.rows.rows) {
                    // A row shorter than the titles yields an invalid QVariant for the missing
                    // positions, which fit turns into null.
                    for (int k = 0; k < from.size(); ++k)
                        ins.bind(QStringLiteral("v%1").arg(k), fit(to[k], row.value(from[k])));
                    ins.exec();
                }
            }
            // Rows brought in with their own numbers: the next new row takes one after them.
            for (const db::CatalogueColumn& col : columns)
                if (col.LX == QLatin1String("identity"))
                    MoveIdentityCounterOn(c, s.table, db::Name::column(c, s.table, col.name));
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("[%1]%2").arg(s.table.text(), e.message()));
        }
        read << s.table.text();
    }
    tx.commit();
    return read;
}

}  // namespace inout
