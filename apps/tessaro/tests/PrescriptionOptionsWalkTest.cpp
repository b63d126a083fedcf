// The reader chosen in the prescription options is the one the prescription window reads the
// patient's identity card with: model and port set in the options and saved, then the card read
// in a new prescription.
#include "ZL_CFForm.h"

#include "XS_CF_AddForm.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "devices/IdentityCards.h"
#include "devices/VendorLibrary.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringEncoder>

namespace {

using clinic::TFormXS_CF_Add;

// Puts a simulated reader library and its card file under the program folder, saves a reader model
// and port through the options window, then has a new prescription window read the card. The
// options window is destroyed before the prescription window is made, so the choice has to travel
// through what was saved. The fixture's rows supply the department and the patient the
// prescription is opened for.
class PrescriptionOptionsWalkTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = QStringLiteral("张三");
        dm->OperatorCode = "0101";
        dm->OperatorDept = "01";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T')");
        // M1 is 王芳 while the card carries 李四, so the name checked at the end cannot come from this
        // row.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX) values ('M1', :mc, 3)", {{"mc", QStringLiteral("王芳")}});
    }
};

}  // namespace

TEST_P(PrescriptionOptionsWalkTest, TheSavedReaderReadsThePatientsCard)
{
    // The DKQ-116D's simulator below the program folder, holding a card.
    const QString library = QDir(dm->ProgramFolder).filePath(cardreaders::LibraryFile("DKQ-116D\\Syn_IDCardRead.dll"));
    // QFile::copy makes no folders, so the library's folder must exist first.
    QDir().mkpath(QFileInfo(library).path());
    ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("cardsim/DKQ-116D/libSyn_IDCardRead.so"),
                            library));
    QByteArray record(547, '\0');
    const QByteArray name = QStringEncoder("GBK").encode(QStringLiteral("李四"));
    record.replace(0, name.size(), name);
    // Both replacements keep the record at 547 bytes: the GBK name takes bytes 0 to 3, the number
    // bytes 148 to 165.
    record.replace(148, 18, "110108198507090035");
    {
        QFile card(library + ".card");
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write(record);
    }

    {
        TFormZL_CF options(nullptr, *dm);
        options.cbXH->setCurrentIndex(options.cbXH->findText("DKQ-116D"));
        options.cbDK->setCurrentIndex(options.cbDK->findText("COM3"));
        ASSERT_TRUE(options.tbSaveClick()) << prompter.texts().join("|").toStdString();
    }
    std::unique_ptr<TFormXS_CF_Add> w(TFormXS_CF_Add::CreateFor(nullptr, *dm, nullptr, "M1", QString(), 0));
    // Drops earlier messages, so the emptiness check covers the card reading alone.
    prompter.clear();
    w->btReadSFZClick();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->Edit_XM->text(), QStringLiteral("李四"));
    EXPECT_EQ(w->Edit_SFZH->text(), "110108198507090035");
    // The window goes before the reader libraries are freed.
    w.reset();
    cardreaders::FreeIdentityCardLibraries();
}

INSTANTIATE_BOTH_KINDS(PrescriptionOptionsWalkTest);
