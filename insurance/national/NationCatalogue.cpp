/*
 * Keeps the national insurance catalogue in YB_YPXX and ties the shop's medicines in BM_YP to it
 * through YBBM, which holds the matched catalogue code. The Open functions fill a RowSet the
 * caller owns, and the captioned column lists go with those rows, the import sheet and the export.
 * Matches are written singly or in a batch, after which catalogue fields can be copied over the
 * matched medicines. Entries come in from a sheet or as JSON and go out in pages, which the caller
 * flags once they are sent. No state is kept between calls and no transaction is opened here, so a
 * caller who wants several writes kept together has to open one.
 */
#include "NationCatalogue.h"

#include "catalogue/Catalogue.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SearchIndex.h"
#include "db/SqlText.h"
#include "docs/Numbering.h"

#include <QHash>
#include <QJsonValue>
#include <QSet>

namespace nation {

namespace {

using Params = QList<QPair<QString, QVariant>>;

QList<CaptionedColumn> captioned(std::initializer_list<std::pair<const char*, const char*>> list)
{
    QList<CaptionedColumn> out;
    for (const auto& [field, caption] : list)
        out.append({QString::fromLatin1(field), QString::fromUtf8(caption)});
    return out;
}

// The columns an import row brings into the catalogue (FBZQY is left out on purpose).
const QStringList& importedColumns()
{
    // These names go into the insert statement as they stand, so each must be a column of YB_YPXX.
    // The lower-case form of each serves as its parameter name.
    static const QStringList columns{
        "YbCode", "YbName", "YbForm", "YbFactory", "YbApproval", "YbType", "DLMC", "ZCMC", "SPMC", "ZCJX",
        "SJJX",   "BZCZ",   "ZCGG",   "SJGG",      "ZXBZSL",     "ZXZJDW", "ZXBZDW", "SCZT", "YPBWM", "JYBLBJ",
        "BH",     "BZ",     "YPBS",   "QSRQ",      "JZRQ",       "ZFBS",   "ZFBZ1",  "ZFBZ2", "SJLY", "XGZD"};
    return columns;
}

// The catalogue's column names as the database reports them.
QStringList catalogueColumns(db::Connection& c)
{
    // The condition 1=0 fetches no rows and still yields the columns, so the list follows the
    // table as it really is.
    RowSet shape(c);
    shape.Open(QStringLiteral("select * from YB_YPXX where 1=0"), {}, db::Name("YB_YPXX"));
    QStringList out;
    for (const RowSet::Column& col : shape.columns())
        out << col.name;
    return out;
}

QString text(const RowSet& rows, int row, const char* column)
{
    return rows.value(row, QString::fromLatin1(column)).toString();
}

}  // namespace

const QList<CaptionedColumn>& MedicineListColumns()
{
    // Built at the first call and kept for the life of the program, so callers may hold on to the
    // reference.
    static const QList<CaptionedColumn> list = captioned(
        {{"BM", "药品编码"}, {"MC", "药品名称"}, {"GG", "规格"}, {"JXMC", "剂型"}, {"SCCJ", "生产厂家"},
         {"PZWH", "批准文号"}, {"JLDW", "单位"}, {"JYBLBJ", "甲乙丙类标记"}, {"package_qty", "最小包装数量"},
         {"YBBM", "医保编码"}, {"PFJ", "批发价"}, {"LSJ", "零售价"}, {"HYJ", "会员价"}});
    return list;
}

const QList<CaptionedColumn>& CatalogueListColumns()
{
    static const QList<CaptionedColumn> list = captioned(
        {{"YbType", "目录类别"}, {"YbCode", "药品编码"}, {"YbName", "药品名称"}, {"SJJX", "实际剂型"},
         {"SJGG", "实际规格"}, {"YbFactory", "生产厂家"}, {"YbApproval", "批准文号"}, {"ZXBZSL", "最小包装数量"},
         {"ZXBZDW", "最小包装单位"}, {"JYBLBJ", "甲乙丙类标记"}, {"BZ", "备注"}});
    return list;
}

const QList<CaptionedColumn>& CatalogueImportColumns()
{
    // FBZQY has a caption here although ImportCatalogueRows does not store it.
    static const QList<CaptionedColumn> list = captioned(
        {{"DLMC", "大类名称"},         {"YbCode", "国家药品代码"},  {"ZCMC", "注册名称"},
         {"SPMC", "商品名称"},         {"ZCJX", "注册剂型"},        {"SJJX", "实际剂型"},
         {"ZCGG", "注册规格"},         {"SJGG", "实际规格"},        {"BZCZ", "包装材质"},
         {"ZXBZSL", "最小包装数量"},   {"ZXZJDW", "最小制剂单位"},  {"ZXBZDW", "最小包装单位"},
         {"YbFactory", "药品企业"},    {"YbApproval", "批准文号"},  {"FBZQY", "分包装企业"},
         {"SCZT", "市场状态"},         {"YPBWM", "药品本位码"},     {"JYBLBJ", "甲乙丙类标记"},
         {"BH", "编号"},               {"YbName", "药品名称"},      {"YbForm", "剂型"},
         {"BZ", "备注"},               {"YPBS", "协议期内谈判药品标识"}, {"QSRQ", "谈判药品协议有效期起始日期"},
         {"JZRQ", "谈判药品协议有效期截止日期"}, {"ZFBS", "限定支付范围药品自费标识"},
         {"ZFBZ1", "医保支付标准（最小制剂单位）"}, {"ZFBZ2", "医保支付标准（最小包装单位）"},
         {"SJLY", "数据来源"},         {"XGZD", "修改字段"}});
    return list;
}

const QList<CaptionedColumn>& MatchExportColumns()
{
    // ZXH and FXH get their values from NumberMatchExport, as does TYMC where it is empty. YPMC
    // has no caption because it serves just as the source for that.
    static const QList<CaptionedColumn> list = captioned(
        {{"ZXH", "总序号"},           {"DLMC", "药品类别"},        {"FXH", "分序号"},
         {"TYMC", "医院药品通用名"},  {"YPBM", "医院药品编码"},    {"YbCode", "国家药品代码"},
         {"ZCMC", "注册名称"},        {"SPMC", "商品名称"},        {"ZCJX", "注册剂型"},
         {"SJJX", "实际剂型"},        {"ZCGG", "注册规格"},        {"SJGG", "实际规格"},
         {"BZCZ", "包装材质"},        {"ZXBZSL", "最小包装数量"},  {"ZXZJDW", "最小制剂单位"},
         {"ZXBZDW", "最小包装单位"},  {"YbFactory", "药品企业"},   {"YbApproval", "批准文号"},
         {"FBZQY", "分包装企业"},     {"SCZT", "市场状态"},        {"YPBWM", "药品本位码"},
         {"JYBLBJ", "甲乙丙类标识"},  {"BH", "编号"},              {"YbName", "药品名称"},
         {"YbForm", "剂型"},          {"BZ", "备注"},              {"YPBS", "协议期内谈判药品标识"},
         {"QSRQ", "谈判药品协议有效期起始日期"}, {"JZRQ", "谈判药品协议有效期截止日期"},
         {"ZFBS", "限定支付范围药品自费标识"}, {"ZFBZ1", "医保支付标准（最小制剂单位）"},
         {"ZFBZ2", "医保支付标准（最小包装单位）"}, {"SJLY", "数据来源"}, {"XGZD", "修改字段"}});
    return list;
}

void OpenCategoryMedicines(RowSet& rows, const QString& category, MatchState state, bool inStockOnly,
                           bool lacksSeeAll)
{
    // The statement starts with a condition that always applies, so each further one can simply be
    // added with "and".
    QString sql = QStringLiteral("select * from BM_YP where QY_FLAG=:qy");
    Params params{{QStringLiteral("qy"), QStringLiteral("T")}};
    // A category of % means all. Any other is matched as the beginning of LB, so 01 also covers
    // 0102.
    if (category != QLatin1String("%")) {
        const db::TextCondition lb =
            db::MatchCodePrefix(rows.connection().dialect(), db::Name("LB"), QStringLiteral("lb"), category);
        sql += QStringLiteral(" and ") + lb.sql;
        params.append({lb.param, lb.value});
    }
    // The null test is needed because BJ<>'*' is not true for a null BJ, and unmarked medicines
    // would vanish from the list.
    if (lacksSeeAll)
        sql += QStringLiteral(" and (BJ is null or BJ<>'*')");
    // Null and empty both count as unmatched, so the two branches divide the medicines without
    // overlap. Any other state adds no condition.
    if (state == MatchState::Matched)
        sql += QStringLiteral(" and YBBM is not null and YBBM<>''");
    else if (state == MatchState::Unmatched)
        sql += QStringLiteral(" and (YBBM is null or YBBM='')");
    // With exists, a medicine that has several stock rows is still listed once, where a join would
    // repeat it.
    if (inStockOnly)
        sql += QStringLiteral(" and exists (select 1 from KC_KCDTB K where K.YPBM=BM_YP.BM and K.KCSL>0)");
    rows.Open(sql + QStringLiteral(" order by LB, BM"), params);
}

bool MedicineMatchesFilter(const RowSet& rows, int row, const QString& filter)
{
    // The code has to begin with the filter, while name and JP go by the default mode of
    // TextMatches.
    return db::TextMatches(text(rows, row, "BM"), filter, db::TextMatch::StartsWith) ||
           db::TextMatches(text(rows, row, "MC"), filter) || db::TextMatches(text(rows, row, "JP"), filter);
}

void OpenCatalogueEntries(RowSet& rows, const QString& name, const QString& factory, const QString& approval)
{
    const db::Dialect& d = rows.connection().dialect();
    QStringList where;
    Params params;
    // Adds the conditions for one search field. An empty value adds none, so with all three empty
    // the statement has no where clause. The narrowing condition gets a parameter of its own, such
    // as name_ss beside name, because both stand in the same statement.
    const auto add = [&](const db::Name& column, const char* param, const QString& value) {
        if (value.isEmpty())
            return;
        const db::TextCondition t = db::MatchText(d, column, QString::fromLatin1(param), value);
        where << t.sql;
        params.append({t.param, t.value});
        // The set's search index narrows the candidates; the plain condition still decides.
        const db::TextCondition n = db::SearchNarrowing(d, db::Name("YB_YPXX"), {column}, {},
                                                        QString::fromLatin1(param) + QStringLiteral("_ss"), value);
        if (!n.sql.isEmpty()) {
            where << n.sql;
            params.append({n.param, n.value});
        }
    };
    add(db::Name("YbName"), "name", name);
    add(db::Name("YbFactory"), "factory", factory);
    add(db::Name("YbApproval"), "approval", approval);
    QString sql = QStringLiteral("select * from YB_YPXX");
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // At most 50 entries come back however many match, so the row count is not the number of
    // matches.
    rows.Open(sql + QStringLiteral(" limit 50"), params);
}

void MatchMedicine(db::Connection& c, const QString& drugCode, const QString& code)
{
    // The code is written as given, without a look at the catalogue. A drugCode that BM_YP does
    // not hold changes nothing.
    db::exec(c, QStringLiteral("update BM_YP set YBBM=:code where BM=:bm"),
             {{QStringLiteral("code"), code}, {QStringLiteral("bm"), drugCode}});
}

void UnmatchMedicine(db::Connection& c, const QString& drugCode)
{
    // Null and '' both read as unmatched in the queries here, so the medicine is open to the batch
    // match again.
    db::exec(c, QStringLiteral("update BM_YP set YBBM=null where BM=:bm"), {{QStringLiteral("bm"), drugCode}});
}

// The entry of each key is the one with the lowest ID, so that both kinds pick the same.
int BatchMatchByApproval(db::Connection& c)
{
    // Approval number and package must both be equal, and a null on either side never matches. If
    // entries 5 and 9 share both, the code of 5 is taken. Medicines that already have a code are
    // left alone, so matches made by hand survive and a repeated run does not change them.
    return db::exec(c, QStringLiteral(
        "update BM_YP set YBBM=B.YbCode from (select YbApproval, YbPackage, YbCode, row_number() over "
        "(partition by YbApproval, YbPackage order by ID) as rn from YB_YPXX) B "
        "where B.rn=1 and BM_YP.PZWH=B.YbApproval and BM_YP.BZGG=B.YbPackage "
        "and (BM_YP.YBBM='' or BM_YP.YBBM is null)"));
}

int UpdateMedicinesFromCatalogue(db::Connection& c)
{
    // Each listed field is overwritten, even with a null from the catalogue. The row number leaves
    // one entry for each code, the one with the lowest ID, because an update joined to several
    // rows does not define which one wins. The last condition keeps medicines with an empty code
    // from meeting an entry whose code is empty.
    return db::exec(c, QStringLiteral(
        "update BM_YP set MC=B.YbName, JXMC=B.YbForm, GG=B.YbPackage, SCCJ=B.YbFactory, JLDW=B.YbUnit, "
        "JYBLBJ=B.JYBLBJ from (select YbCode, YbName, YbForm, YbPackage, YbFactory, YbUnit, JYBLBJ, row_number() "
        "over (partition by YbCode order by ID) as rn from YB_YPXX) B "
        "where B.rn=1 and BM_YP.YBBM=B.YbCode and BM_YP.YBBM<>''"));
}

int UpdateDosageFormCodes(db::Connection& c)
{
    // Dosage forms sharing a name give the lowest of their codes, and a name BM_JX does not hold
    // leaves JXBM as it was. The lookup goes by JXMC, which UpdateMedicinesFromCatalogue rewrites,
    // so it has to run after that to follow the new names.
    return db::exec(c, QStringLiteral("update BM_YP set JXBM=J.BM from (select MC, min(BM) as BM from BM_JX group by MC) J "
                                      "where BM_YP.JXMC=J.MC"));
}

int ImportCatalogueRows(db::Connection& c, const RowSet& sheet, QString& error)
{
    error.clear();
    // The codes already present, in upper case so that a1 and A1 count as the same. Reading them
    // once saves a query for each sheet row.
    QSet<QString> held;
    {
        db::Query q(c, QStringLiteral("select YbCode from YB_YPXX"));
        q.exec();
        while (q.next())
            held.insert(q.value(0).toString().toUpper());
    }
    QStringList columns, places;
    for (const QString& column : importedColumns()) {
        columns << column;
        places << u':' + column.toLower();
    }
    // The rows are written with is_upload 0, so NextUploadPage will offer them.
    const QString sql = QStringLiteral("insert into YB_YPXX (ID, is_upload, ") + columns.join(u',') +
                        QStringLiteral(") values (:id, 0, ") + places.join(u',') + u')';
    int added = 0;
    for (int row = 0; row < sheet.count(); ++row) {
        const QString code = sheet.value(row, QStringLiteral("YbCode")).toString();
        // This skips codes from the table and, since the set grows below, also a code repeated
        // further down the sheet: the first row wins and existing entries are not updated.
        if (held.contains(code.toUpper()))
            continue;
        Params params{{QStringLiteral("id"), Numbering::NewTimeKey(added + 1)}};
        for (const QString& column : importedColumns()) {
            // A column the sheet lacks is stored as null, just like an empty cell. The null is
            // given the string type because every value here is bound as text.
            const QVariant v = sheet.columnIndex(column) >= 0 ? sheet.value(row, column) : QVariant();
            params.append({column.toLower(), v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString())});
        }
        try {
            db::exec(c, sql, params);
        } catch (const db::DbError& e) {
            // The first row refused ends the import. Rows inserted before it are not undone here,
            // and the returned count covers just those; a filled error is how the caller learns
            // that the sheet was not finished.
            error = QString::fromUtf8(e.what());
            return added;
        }
        held.insert(code.toUpper());
        ++added;
    }
    return added;
}

// Only the catalogue is emptied; the codes in BM_YP.YBBM stay.
void ClearCatalogue(db::Connection& c) { db::exec(c, QStringLiteral("delete from YB_YPXX")); }

void OpenMatchExport(RowSet& rows)
{
    // The two zeros reserve the cells NumberMatchExport fills in, and that function relies on the
    // order by DLMC to find each category in one run. A medicine appears once for each entry that
    // carries its code.
    rows.Open(QStringLiteral("select 0 as ZXH, 0 as FXH, Y.MC as YPMC, Y.TYMC, Y.BM as YPBM, B.* from BM_YP Y "
                             "join YB_YPXX B on Y.YBBM=B.YbCode where B.JYBLBJ in (:a, :b) order by B.DLMC, Y.BM"),
              {{QStringLiteral("a"), QStringLiteral("甲")}, {QStringLiteral("b"), QStringLiteral("乙")}});
}

QString NumberMatchExport(RowSet& rows)
{
    // Numbers the rows and builds one summary line per category. Categories 西药, 西药, 中成药 give ZXH
    // 1, 2, 3 and FXH 1, 2, 1, and the text holds 西药：2个品种 and 中成药：1个品种, each ended by a carriage
    // return. Without rows the text is empty.
    QString lines;
    int total = 0;
    int inCategory = 0;
    QString category;
    // Writes the line of the category just finished. The count is still 0 at the first row, so
    // nothing is written before there is a category.
    const auto closeCategory = [&] {
        if (inCategory > 0)
            lines += category + QStringLiteral("：") + QString::number(inCategory) + QStringLiteral("个品种\r");
    };
    const int zxh = rows.columnIndex(QStringLiteral("ZXH"));
    const int fxh = rows.columnIndex(QStringLiteral("FXH"));
    const int tymc = rows.columnIndex(QStringLiteral("TYMC"));
    for (int row = 0; row < rows.count(); ++row) {
        const QString dlmc = text(rows, row, "DLMC");
        if (row == 0 || dlmc != category) {
            closeCategory();
            category = dlmc;
            inCategory = 0;
        }
        ++total;
        ++inCategory;
        rows.setValue(row, zxh, total);
        rows.setValue(row, fxh, inCategory);
        // An empty generic name is replaced by the medicine's own name, which the query brings
        // along as YPMC.
        if (text(rows, row, "TYMC").isEmpty())
            rows.TrySetValue(row, tymc, rows.value(row, QStringLiteral("YPMC")));
    }
    // No further row follows to close the last category, so it is closed here.
    closeCategory();
    return lines;
}

QString LargestCatalogueId(db::Connection& c)
{
    // On an empty table max() yields null, which is passed on as an empty string.
    const QVariant v = db::scalar(c, QStringLiteral("select max(ID) from YB_YPXX"));
    return v.isNull() ? QString() : v.toString();
}

int MergeCatalogueEntries(db::Connection& c, const QJsonArray& list)
{
    const QStringList columns = catalogueColumns(c);
    int written = 0;
    for (const QJsonValue& element : list) {
        const QJsonObject o = element.toObject();
        // Members by the column they name, whatever their case; the SQL names only the table's columns.
        QHash<QString, QJsonValue> members;
        // Keys are lowered so that YbCode and ybcode both find the column. An element that is no
        // object yields no members and is dropped below for want of an id.
        for (auto it = o.begin(); it != o.end(); ++it)
            members.insert(it.key().toLower(), it.value());
        // Going through a variant accepts the id as a JSON string or as a number.
        const QString id = members.value(QStringLiteral("id")).toVariant().toString();
        if (id.isEmpty())
            continue;
        QStringList names;
        Params params;
        for (const QString& column : columns) {
            // Members that name no column are ignored, and the id is left out because it is the
            // key and not a value to set. A column the element does not mention is not named
            // either, so an update leaves it as it is.
            const QString key = column.toLower();
            if (key == QLatin1String("id") || !members.contains(key))
                continue;
            const QJsonValue v = members.value(key);
            names << column;
            // An explicit null clears the column, unlike a missing member. The is_upload flag is
            // bound as a number and the rest as text.
            if (v.isNull() || v.isUndefined())
                params.append({key, QVariant()});
            else if (key == QLatin1String("is_upload"))
                params.append({key, v.toVariant().toString().toInt()});
            else
                params.append({key, v.toVariant().toString()});
        }
        params.append({QStringLiteral("id"), id});
        try {
            const bool exists = db::scalar(c, QStringLiteral("select count(*) from YB_YPXX where ID=:id"),
                                           {{QStringLiteral("id"), id}})
                                    .toInt() > 0;
            if (exists) {
                // An entry that is already there and brings nothing but its id needs no statement,
                // yet it counts as written.
                if (!names.isEmpty()) {
                    QStringList sets;
                    for (const QString& n : names)
                        sets << n + QStringLiteral("=:") + n.toLower();
                    db::exec(c, QStringLiteral("update YB_YPXX set ") + sets.join(u',') + QStringLiteral(" where ID=:id"),
                             params);
                }
            } else {
                QStringList places;
                for (const QString& n : names)
                    places << u':' + n.toLower();
                db::exec(c, QStringLiteral("insert into YB_YPXX (ID") + (names.isEmpty() ? QString() : u',' + names.join(u',')) +
                                QStringLiteral(") values (:id") + (places.isEmpty() ? QString() : u',' + places.join(u',')) +
                                u')',
                         params);
            }
            ++written;
        } catch (const db::DbError&) {
            // A row the table refuses is left out, as the exchange has always done.
        }
    }
    return written;
}

QJsonArray NextUploadPage(db::Connection& c, QStringList& ids)
{
    ids.clear();
    RowSet rows(c);
    // The page holds the first 50 entries still unflagged. Until FlagUploaded has marked them, the
    // next call returns the same page; an empty array means nothing is left.
    rows.Open(QStringLiteral("select * from YB_YPXX where is_upload=0 order by ID limit 50"), {}, db::Name("YB_YPXX"));
    // Members are named as the catalogue spells the columns, whatever case the database reports.
    QStringList names;
    for (const RowSet::Column& col : rows.columns()) {
        // A database may report YbCode as ybcode. The built-in catalogue gives the proper spelling
        // back, and a column it does not know keeps the reported name.
        const CatalogueColumn* known = Catalogue::builtIn().column(QStringLiteral("YB_YPXX"), col.name);
        names << (known ? known->MC : col.name);
    }
    QJsonArray page;
    for (int row = 0; row < rows.count(); ++row) {
        QJsonObject o;
        // Every value is sent as text, and a null becomes an empty string.
        for (int col = 0; col < rows.columns().size(); ++col)
            o.insert(names[col], rows.value(row, col).toString());
        page.append(o);
        // The ids are collected in the order of the page, ready to be handed to FlagUploaded.
        ids << rows.value(row, QStringLiteral("ID")).toString();
    }
    return page;
}

int CountNotUploaded(db::Connection& c)
{
    return db::scalar(c, QStringLiteral("select count(*) from YB_YPXX where is_upload=0")).toInt();
}

void FlagUploaded(db::Connection& c, const QStringList& ids)
{
    // Meant for the ids of a page that has been sent, since flagged entries are not offered again.
    // An empty list does nothing.
    for (const QString& id : ids)
        db::exec(c, QStringLiteral("update YB_YPXX set is_upload=1 where ID=:id"), {{QStringLiteral("id"), id}});
}

}  // namespace nation
