#include "TableInOut.h"

#include "exchange/ExchangeFile.h"
#include "catalogue/IdentityCounter.h"
#include "db/SqlText.h"
#include "ui/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <cmath>
#include <xlsxwriter.h>

namespace inout {

namespace {

const QString kSystemClass = QStringLiteral("9");
const QString kStaff = QStringLiteral("BM_YG");

// Password hashes stay in the set.
bool isHash(const QString& table, const QString& column)
{
    static const QHash<QString, QString> hashes{{QStringLiteral("BM_YG"), QStringLiteral("MM")},
                                                {QStringLiteral("GG_XTBL"), QStringLiteral("ADMINPASSWORD")},
                                                {QStringLiteral("HY_CARD"), QStringLiteral("MM")}};
    return hashes.value(table.toUpper()) == column.toUpper();
}

// The catalogue's columns of a table that may move to or from a file.
QList<db::CatalogueColumn> movedColumns(db::Connection& c, const db::Name& table)
{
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
    const auto refuse = [&](const QString& why) {
        return db::DbError(QStringLiteral("字段[%1]的值[%2]%3").arg(col.name, v.toString(), why));
    };
    if (v.isNull())
        return {};
    if (col.LX == QLatin1String("varchar")) {
        QString text;
        if (v.metaType().id() == QMetaType::Double && std::floor(v.toDouble()) == v.toDouble() &&
            std::abs(v.toDouble()) < 1e15)
            text = QString::number(qint64(v.toDouble()));
        else
            text = v.toString();
        if (col.KD > 0 && text.size() > col.KD)
            throw refuse(QStringLiteral("超过%1个字符").arg(col.KD));
        return text;
    }
    if (v.metaType().id() == QMetaType::QString && v.toString().isEmpty())
        return {};
    if (col.LX == QLatin1String("int") || col.LX == QLatin1String("identity")) {
        bool ok = false;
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
        if (v.metaType().id() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        const QDateTime at = db::toDateTime(v);
        if (!at.isValid())
            throw refuse(QStringLiteral("不是日期"));
        return at;
    }
    return v;
}

struct FileRows {
    QStringList names;
    QList<QVariantList> rows;
};

FileRows readDat(db::Connection& set, const db::Name& table, const QString& file)
{
    db::ConnectParams p;
    p.kind = db::Kind::SQLite;
    p.file = file;
    p.readOnly = true;
    db::Connection f;
    f.open(p);
    FileRows out;
    QStringList shown;
    for (const QString& name : f.columnsOf(table.text())) {
        // Only columns of the set's catalogue go into the statement.
        try {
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
    if (names.isEmpty() || !book.ReadSheet(names.first(), sheet, error))
        throw db::DbError(error.isEmpty() ? QStringLiteral("工作簿没有工作表") : error);
    return {sheet.Titles, sheet.Rows};
}

void writeDat(db::Connection& c, const db::Name& table, const QList<db::CatalogueColumn>& columns, const QString& file)
{
    QString error;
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
    lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
    if (!book)
        throw db::DbError(QStringLiteral("不能创建文件[%1]").arg(file));
    lxw_worksheet* sheet = workbook_add_worksheet(book, "sheet1");
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm:ss");
    lxw_error rc = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (int i = 0; i < columns.size() && rc == LXW_NO_ERROR; ++i)
        rc = worksheet_write_string(sheet, 0, lxw_col_t(i), columns[i].name.toUtf8().constData(), nullptr);
    try {
        db::Query q(c, QStringLiteral("select ") + selectList(c, table, columns, c.dialect()) + QStringLiteral(" from ") +
                           table.sql(c.dialect()));
        q.exec();
        lxw_row_t row = 1;
        while (rc == LXW_NO_ERROR && q.next()) {
            for (int i = 0; i < columns.size() && rc == LXW_NO_ERROR; ++i) {
                const QVariant v = q.value(i);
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
    if (rc != LXW_NO_ERROR || closed != LXW_NO_ERROR)
        throw db::DbError(QString::fromUtf8(lxw_strerror(rc != LXW_NO_ERROR ? rc : closed)));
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
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir + u'/' + table + Extension(format);
}

void CheckTables(db::Connection& c, const QStringList& tables, bool administrator)
{
    for (const QString& table : tables) {
        const db::Name name = db::Name::table(c, table);
        if (administrator)
            continue;
        const QString type =
            db::scalar(c, QStringLiteral("select IsType from GG_TB_ZB where TableName=:t"), {{QStringLiteral("t"), name.text()}})
                .toString();
        if (type == kSystemClass || name.text().compare(kStaff, Qt::CaseInsensitive) == 0)
            throw Refused(QStringLiteral("[%1]只有系统管理员(admin)才能导入导出！").arg(name.text()));
    }
}

void Export(db::Connection& c, const QStringList& tables, const QString& folder, Format format, bool administrator)
{
    if (format == Format::Dbf)
        throw Refused(QStringLiteral("DBF文件的导入导出尚未提供！"));
    CheckTables(c, tables, administrator);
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
            const QString temp = final + QStringLiteral(".") + tag + QStringLiteral(".part");
            written.append({temp, final});
            try {
                if (format == Format::Dat)
                    writeDat(c, table, columns, temp);
                else
                    writeXlsx(c, table, columns, temp);
            } catch (const db::DbError& e) {
                throw db::DbError(QStringLiteral("[%1]%2").arg(table.text(), e.message()));
            }
        }
    } catch (...) {
        dropWritten();
        throw;
    }
    for (const auto& [temp, final] : written) {
        QFile::remove(final);
        if (!QFile::rename(temp, final)) {
            dropWritten();
            throw db::DbError(QStringLiteral("不能写入文件[%1]").arg(final));
        }
    }
}

QStringList Import(db::Connection& c, const QStringList& tables, const QString& folder, Format format, bool replace,
                   bool administrator)
{
    if (format == Format::Dbf)
        throw Refused(QStringLiteral("DBF文件的导入导出尚未提供！"));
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
        if (!QFileInfo::exists(file))
            continue;
        try {
            sources.append({table, format == Format::Dat ? readDat(c, table, file) : readXlsx(file)});
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("[%1]%2").arg(table.text(), e.message()));
        }
    }
    QStringList read;
    db::Transaction tx(c);
    for (const Source& s : sources) {
        try {
            const QList<db::CatalogueColumn> columns = movedColumns(c, s.table);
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
            if (!s.rows.rows.isEmpty() && names.isEmpty())
                throw db::DbError(QStringLiteral("文件中没有该表的字段"));
            if (!names.isEmpty()) {
                db::Query ins(c, QStringLiteral("insert into ") + s.table.sql(c.dialect()) + QStringLiteral(" (") +
                                     names.join(u',') + QStringLiteral(") values (") + marks.join(u',') + u')');
                for (const QVariantList& row : s.rows.rows) {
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
