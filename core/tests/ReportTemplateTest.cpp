/*
 * Checks that report templates survive being stored and that bad bytes are refused. One template
 * with every setting filled in goes through JSON, through the packed form and through a blob
 * column, and must compare equal afterwards. The packed form is a magic header, a four-byte
 * big-endian length and zlib data; Unpack takes that or plain JSON. Whatever it can't accept has
 * to end in a TemplateError with a text.
 */
#include "print/TemplateStore.h"
#include "TestDatabase.h"

#include <QJsonDocument>
#include <zlib.h>

using report::Band;
using report::BandKind;
using report::ObjectKind;
using report::ReportObject;
using report::ReportTemplate;
using report::TemplateError;
using report::TemplateStore;

namespace {

// A template that uses every kind of band and object and every setting that is stored.
ReportTemplate everything()
{
    // Values differ from one another where they can, such as margins 5, 6, 7, 8, so that two
    // settings swapped in storage break the equality. A setting newly added to the template
    // belongs here too, or its loss goes unnoticed.
    ReportTemplate t;
    t.page.paper = "A3";
    t.page.landscape = true;
    t.page.margins = QMarginsF(5, 6, 7, 8);
    t.datasets = {"SQL_ZB", "SQL_MX"};
    ReportObject text;
    text.rect = QRectF(1, 2, 30, 5);
    text.text = "品名：[SQL_MX.\"YPMC\"]";
    text.font = {"黑体", 12, true};
    text.alignment = Qt::AlignRight | Qt::AlignBottom;
    text.wrap = true;
    text.frame = report::FrameLeft | report::FrameBottom;
    text.lineWidth = 0.5;
    text.fill = QColor("#ffeecc");
    text.decimals = 2;
    text.dateFormat = "yyyy年MM月dd日";
    text.zeroBlank = true;
    ReportObject line;
    line.kind = ObjectKind::Line;
    // No height: a horizontal line. Storage must keep such a rectangle as it is.
    line.rect = QRectF(0, 0, 100, 0);
    ReportObject box;
    box.kind = ObjectKind::Box;
    box.rect = QRectF(0, 0, 50, 20);
    box.fill = QColor(Qt::gray);
    ReportObject image;
    image.kind = ObjectKind::Image;
    image.rect = QRectF(0, 0, 20, 20);
    // The explicit length carries the data past the embedded zero byte, where a plain C string
    // would end.
    image.image = QByteArray("\x89PNG\r\n\x1a\n\x00 any bytes", 18);
    ReportObject barcode;
    barcode.kind = ObjectKind::Barcode;
    barcode.rect = QRectF(0, 0, 40, 15);
    barcode.barcode = "EAN13";
    barcode.text = "[SQL_MX.\"TM\"]";
    for (auto kind : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::GroupHeader,
                      BandKind::MasterData, BandKind::GroupFooter, BandKind::PageFooter, BandKind::Summary})
    {
        Band b;
        b.kind = kind;
        b.height = 7;
        b.objects = {text, line, box, image, barcode};
        t.bands << b;
    }
    // The indexes follow the order of the kinds in the loop above: 3 is the group header, 4 the
    // master data, 5 the group footer. Reordering that list would put these settings on other
    // bands.
    t.bands[3].groupBy = "LB";
    t.bands[4].dataset = "SQL_MX";
    t.bands[4].rowsPerPage = 7;
    t.bands[4].columns = 3;
    t.bands[4].columnWidth = 62.5;
    t.bands[4].stretch = true;
    t.bands[5].startNewPage = true;
    return t;
}

QByteArray json(const char* text)
{
    return QByteArray(text);
}

}  // namespace

TEST(ReportTemplateTest, JsonAndPackedBytesGiveBackTheSameTemplate)
{
    const auto t = everything();
    EXPECT_EQ(ReportTemplate::fromJson(t.toJson()), t);
    const QByteArray packed = TemplateStore::Pack(t);
    EXPECT_TRUE(packed.startsWith(TemplateStore::Magic()));
    EXPECT_EQ(TemplateStore::Unpack(packed), t);

    // The packed form is real zlib data after the header and the length.
    const qsizetype head = TemplateStore::Magic().size() + 4;
    // One MiB must be enough for the unpacked text; if it were not, uncompress would return
    // Z_BUF_ERROR and the assertion would stop the test.
    QByteArray text(1 << 20, '\0');
    // Passed in as the room in the buffer, handed back as the number of bytes written.
    uLongf size = uLongf(text.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.constData() + head), uLong(packed.size() - head)), Z_OK);
    // Cut to the real length first, since the zero bytes left behind the text would make the JSON
    // parser fail.
    text.resize(qsizetype(size));
    EXPECT_EQ(QJsonDocument::fromJson(text).object()["version"].toInt(), ReportTemplate::CurrentVersion);

    // Plain JSON, as shipped templates are kept, is read too (with a byte-order mark as well).
    const QByteArray plain = QJsonDocument(t.toJson()).toJson();
    EXPECT_EQ(TemplateStore::Unpack(plain), t);
    EXPECT_EQ(TemplateStore::Unpack("\xEF\xBB\xBF" + plain), t);
}

TEST(ReportTemplateTest, PaperByNameCodeOrSize)
{
    // Wraps the page settings in the smallest template that loads, with a version and an empty
    // band list, and returns the resulting size in millimetres.
    auto page = [](const char* text) {
        return TemplateStore::Unpack(QByteArray(R"({"version":1,"bands":[],"page":)") + text + "}").page.sizeMm();
    };
    // Paper may be a number or a name in either case. Landscape swaps the sides, so 8 gives 420 ×
    // 297. An empty name takes the given width and height. An unknown number or name throws rather
    // than falling back to a default size.
    EXPECT_EQ(page(R"({"paper":9})"), QSizeF(210, 297));
    EXPECT_EQ(page(R"({"paper":8,"orientation":"landscape"})"), QSizeF(420, 297));
    EXPECT_EQ(page(R"({"paper":"a4"})"), QSizeF(210, 297));
    EXPECT_EQ(page(R"({"paper":"","width":80,"height":120})"), QSizeF(80, 120));
    EXPECT_THROW(page(R"({"paper":77})"), TemplateError);
    EXPECT_THROW(page(R"({"paper":"Napkin"})"), TemplateError);
}

TEST(ReportTemplateTest, ForeignDamagedOrOversizedBytesAreRefused)
{
    const QByteArray packed = TemplateStore::Pack(everything());
    QByteArray flipped = packed;
    // XOR with a non-zero mask is sure to change the byte. It lies in the middle, within the
    // compressed data, where decoding or zlib's closing checksum has to notice it.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);
    // Keeps the valid compressed data but claims 0x7fffffff, about 2 GiB, as its length. The claim
    // alone must be refused.
    QByteArray huge = TemplateStore::Magic() + QByteArray("\x7f\xff\xff\xff", 4) + packed.mid(TemplateStore::Magic().size() + 4);
    // A bomb: a little zlib data that unpacks to more than the limit, with its true length.
    const QByteArray zeros(TemplateStore::MaxTextSize + 1, ' ');
    // compressBound gives the largest size the result can have, so compress2 can't run out of
    // room; the buffer is cut to the real size afterwards.
    QByteArray bomb(compressBound(uLong(zeros.size())), '\0');
    uLongf bombSize = uLongf(bomb.size());
    compress2(reinterpret_cast<Bytef*>(bomb.data()), &bombSize, reinterpret_cast<const Bytef*>(zeros.constData()),
              uLong(zeros.size()), 9);
    bomb.resize(qsizetype(bombSize));
    QByteArray length(4, '\0');
    // The stored length is big-endian and correct here, so it is the limit that has to refuse this
    // case, not a mismatch between length and data.
    qToBigEndian(quint32(zeros.size()), length.data());

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"a FastReport file", QByteArray("FRF\x02\x00\x00 ReportPage1", 17)},
        {"only the header", TemplateStore::Magic()},
        {"cut short", packed.left(packed.size() - 10)},
        {"a flipped byte", flipped},
        {"a length beyond the limit", huge},
        {"a zlib bomb", TemplateStore::Magic() + length + bomb},
        {"broken JSON", json(R"({"version":1,"bands":[)")},
        {"a JSON array", json("[1,2]")},
        {"a newer version", json(R"({"version":99,"bands":[]})")},
        {"no version", json(R"({"bands":[]})")},
        {"no bands", json(R"({"version":1})")},
        {"an unknown band", json(R"({"version":1,"bands":[{"type":"script"}]})")},
        {"an unknown object", json(R"({"version":1,"bands":[{"type":"title","objects":[{"type":"ole"}]}]})")},
    };
    for (const auto& c : cases) {
        // An exception of another type isn't caught and fails the test, so zlib and JSON errors
        // have to arrive as TemplateError. An accepted case is recorded and the loop goes on.
        try {
            TemplateStore::Unpack(c.bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const TemplateError& e) {
            EXPECT_FALSE(e.text().isEmpty()) << c.what;
        }
    }
}

namespace {

class ReportTemplateBlobTest : public testkit::BothKinds {};

}  // namespace

TEST_P(ReportTemplateBlobTest, PackedTemplateRoundTripsThroughABlobColumn)
{
    // The two databases name their binary column type differently; the rest of the test is the
    // same for both.
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    conn().execute(QString("CREATE TABLE T_PZ (ID int NOT NULL PRIMARY KEY, FileData %1)").arg(pg ? "bytea" : "BLOB"));
    const auto t = everything();
    const QByteArray packed = TemplateStore::Pack(t);
    db::exec(conn(), "INSERT INTO T_PZ (ID, FileData) VALUES (1, :data)", {{"data", packed}});
    const QVariant back = db::scalar(conn(), "SELECT FileData FROM T_PZ WHERE ID = 1");
    // Comparing the bytes before unpacking tells a column that alters data from a fault in Unpack.
    EXPECT_EQ(back.toByteArray(), packed);
    EXPECT_EQ(TemplateStore::Unpack(back.toByteArray()), t);
}

INSTANTIATE_BOTH_KINDS(ReportTemplateBlobTest);
