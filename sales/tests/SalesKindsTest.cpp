#include "SalesKinds.h"
#include "XS_BHDForm.h"
#include "XS_DHDForm.h"
#include "XS_THDForm.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "report/MovementKind.h"
#include "ui/WindowRegistry.h"

namespace {

using namespace sales;

// What a declaration says that others hold apart: the opener's table and the ledger's kinds
// (core) cannot see the declarations, so they are compared here.
TEST(SalesKindsTest, DeclarationsAgreeWithTheBillOpenerAndTheLedger)
{
    ASSERT_EQ(SalesKinds().size(), 4);
    for (const DocumentKindDecl* k : SalesKinds()) {
        SCOPED_TRACE(k->K.toStdString());
        EXPECT_EQ(DocumentKinds::Find(k->K), k) << "registered under its code";
        QStringList keys{k->K, k->headerTable.text()};
        keys += k->movementKinds;
        for (const QString& key : keys) {
            const WindowRegistry::BillKind found = WindowRegistry::FindBillKind(key);
            EXPECT_EQ(found.entry, k->billEntry) << key.toStdString();
            EXPECT_EQ(found.className, k->windowClass) << key.toStdString();
        }
        for (const report::MovementKind& m : report::LedgerKinds())
            if (m.header.text() == k->headerTable.text()) {
                EXPECT_TRUE(k->movementKinds.contains(m.name())) << m.name().toStdString() << " is not declared";
            }
    }
}

class SalesLayoutTest : public testkit::DataModuleTest {};

// Every column a kind lays out is a column of its line table, and the grid keys the hot keys name
// stand where they say: the medicine code second, the note's batch eleventh and quantity
// fifteenth, the return's tenth and fourteenth.
TEST_P(SalesLayoutTest, TheLaidOutColumnsAreTheLineTables)
{
    std::vector<std::unique_ptr<TSalesDocumentForm>> windows;
    windows.push_back(std::make_unique<TFormXS_XSD>(nullptr, *dm, false));
    windows.push_back(std::make_unique<TFormXS_THD>(nullptr, *dm, false));
    windows.push_back(std::make_unique<TFormXS_DHD>(nullptr, *dm, false));
    windows.push_back(std::make_unique<TReplenishmentForm>(nullptr, *dm, QString()));
    for (auto& w : windows) {
        const DocumentKindDecl& k = w->declaration();
        SCOPED_TRACE(k.K.toStdString());
        for (const DocColumn& c : k.columns)
            EXPECT_GE(w->document().lines().columnIndex(QString::fromLatin1(c.field)), 0) << c.field;
        EXPECT_STREQ(k.columns[1].field, "YPBM");
    }
    EXPECT_STREQ(windows[0]->declaration().columns[10].field, "SCPH");
    EXPECT_STREQ(windows[0]->declaration().columns[14].field, "XS");
    EXPECT_STREQ(windows[1]->declaration().columns[9].field, "SCPH");
    EXPECT_STREQ(windows[1]->declaration().columns[13].field, "XS");
}

INSTANTIATE_BOTH_KINDS(SalesLayoutTest);

}  // namespace
