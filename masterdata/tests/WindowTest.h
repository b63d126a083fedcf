// A data module on the test's account set, logged in as "admin", for tests that drive the
// code-table windows offscreen, and the tree clicks those tests make.
#pragma once

#include "CodeTableForm.h"
#include "ImportDataForm.h"
#include "ui/DataGrid.h"

#include "DataModuleTest.h"
#include "TreeNodes.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "Modal.h"

#include <functional>

namespace testkit {

class WindowTest : public DataModuleTest {
protected:
    // The shared strings of the workbook an export writes, its file dialog answered with a file
    // of a temporary folder.
    static QString exportedStrings(const std::function<void()>& exportIt)
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("list.xlsx");
        testkit::onNextModal([&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(file);
            static_cast<QDialog*>(dialog)->accept();
        });
        exportIt();
        QProcess unzip;
        unzip.start("unzip", {"-p", file, "xl/sharedStrings.xml"});
        EXPECT_TRUE(unzip.waitForFinished(10000));
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }
    // Runs start (a window's "导入"), which opens TFormImportData: the workbook is browsed, each
    // field mapped onto its sheet title, the rows imported (the question answered Yes), the
    // dialog closed. The number of import dialogs opened.
    int importSheet(const QString& book, const QList<QPair<QString, QString>>& titles, const std::function<void()>& start)
    {
        int opened = 0;
        testkit::onNextModal([&](QWidget* d) {
            auto* import = qobject_cast<TFormImportData*>(d);
            ASSERT_NE(import, nullptr);
            ++opened;
            testkit::onNextModal([&](QWidget* f) {
                auto* files = qobject_cast<QFileDialog*>(f);
                ASSERT_NE(files, nullptr);
                files->findChild<QLineEdit*>("fileNameEdit")->setText(book);
                static_cast<QDialog*>(files)->accept();
            });
            import->spBrowse->click();
            RowSet& m = import->mapping();
            for (int r = 0; r < m.count(); ++r)
                for (const auto& [field, title] : titles)
                    if (m.value(r, "ZD").toString().compare(field, Qt::CaseInsensitive) == 0) {
                        auto* model = import->mappingGrid()->model();
                        model->setData(model->index(r, m.columnIndex("BL")), title, Qt::EditRole);
                    }
            prompter.answerYes();
            import->spImport->click();
            import->reject();
        });
        start();
        return opened;
    }
    static QTreeWidgetItem* node(QTreeWidget* tree, const QString& code) { return testnodes::node(tree, code); }
    static QStringList codes(masterdata::TCodeTableForm& w)
    {
        QStringList out;
        for (int r = 0; r < w.table().rows().count(); ++r)
            out << w.table().rows().value(r, "BM").toString();
        return out;
    }
    // Selects and clicks the node, clicking first the ancestors (codes that begin it) the way
    // down: a node's children are loaded when it is clicked.
    static void select(masterdata::TCodeTableForm& w, const QString& code)
    {
        for (int n = 1; n < code.size() && !node(w.tv, code); ++n)
            if (QTreeWidgetItem* parent = node(w.tv, code.left(n))) {
                w.tv->setCurrentItem(parent);
                Q_EMIT w.tv->itemClicked(parent, 0);
            }
        QTreeWidgetItem* item = node(w.tv, code);
        ASSERT_NE(item, nullptr) << code.toStdString();
        w.tv->setCurrentItem(item);
        Q_EMIT w.tv->itemClicked(item, 0);
    }
};

}  // namespace testkit
