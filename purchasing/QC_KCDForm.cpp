#include "QC_KCDForm.h"

#include "OpeningStock.h"

#include "app/DMForm.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

namespace purchasing {

namespace {
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
}  // namespace

TFormQC_KCD::TFormQC_KCD(QWidget* owner, TFormDM& dm, bool asTab)
    : TGoodsDocumentForm(owner, dm, QStringLiteral("FormQC_KCD"), OpeningStockKind(), asTab),
      departments_(std::make_unique<RowSet>(dm.MainConnection))
{
    OpeningStockRules rules = MakeOpeningStockRules(dm.Settings);
    TFormDM* module = &dm;
    rules.insurance = [module] { return module->Insurance(); };
    UseOpeningStockRules(doc_->kind(), std::move(rules));
    doc_->kind().defaults = [this](GoodsDocument& d) {
        const QString dept = dm_.OperatorDept;
        d.setHeaderValue(QStringLiteral("BMBM"), dept);
        for (int r = 0; r < departments_->count(); ++r)
            if (text(departments_->value(r, QStringLiteral("BM"))) == dept)
                d.setHeaderValue(QStringLiteral("BMMC"), departments_->value(r, QStringLiteral("MC")));
        d.setHeaderValue(QStringLiteral("ZY"), QString());
        d.setHeaderValue(QStringLiteral("BZ"), QString());
    };
    // The opening stock is not printed.
    tbPrint->setVisible(false);

    setDefaultColumns({
        {"NB", "序号", true, false},
        {"YPBM", "药品编码", true, true},
        {"YPTM", "药品条码", true, false},
        {"YPMC", "药品名称", true, false},
        {"YPGG", "规格", true, false},
        {"JXMC", "剂型", true, false},
        {"CDMC", "产地", true, false},
        {"SCCJ", "生产厂家", true, false},
        {"PZWH", "批准文号", true, true},
        {"SCPH", "生产批号", true, true},
        {"RKPH", "入库批号", false, true},
        {"SCRQ", "生产日期", true, true},
        {"YXQZ", "有效期至", true, true},
        {"JLDW", "单位", true, false},
        {"SL", "数量", true, true},
        {"JS", "整件数", true, true},
        {"SS", "散装数", true, true},
        {"DJ", "单价", true, true},
        {"JE", "金额", true, true},
        {"JCSL", "借出数量", false, true},
        {"JRSL", "借入数量", false, true},
        {"CKBM", "仓库编码", false, true},
        {"CKMC", "仓库名称", false, false},
        {"HWBH", "货位编号", true, true},
    });
    sumColumns = {QStringLiteral("SL"), QStringLiteral("JE"),   QStringLiteral("JS"),
                  QStringLiteral("SS"), QStringLiteral("JCSL"), QStringLiteral("JRSL")};
    grid_->setToolTip(QStringLiteral("双击－显示药品图例（片） 、库存数量"));

    cbBM = new QComboBox;
    cbBM->setObjectName(QStringLiteral("cbBM"));
    Memo_BZ = new QPlainTextEdit;
    Memo_BZ->setObjectName(QStringLiteral("Memo_BZ"));
    Memo_BZ->setMaximumHeight(48);
    MemoEnterKeys(Memo_BZ);
    stZDR = new QLabel;
    stZDR->setObjectName(QStringLiteral("stZDR"));
    stSHR = new QLabel;
    stSHR->setObjectName(QStringLiteral("stSHR"));
    addHeaderField(1, 0, QStringLiteral("部    门："), cbBM);
    addHeaderField(2, 0, QStringLiteral("备注："), Memo_BZ, 0);
    addHeaderField(3, 0, QStringLiteral("制单人："), stZDR, 0);
    addHeaderField(3, 1, QStringLiteral("审核人："), stSHR, 0);
    connect(cbBM, &QComboBox::activated, this, [this] { cbBMChange(); });

    LoadDepartmentLookup(dm, *departments_, true, true, QString());
    for (int r = 0; r < departments_->count(); ++r)
        cbBM->addItem(text(departments_->value(r, QStringLiteral("BM"))) + QLatin1Char(' ') +
                          text(departments_->value(r, QStringLiteral("MZ"))),
                      text(departments_->value(r, QStringLiteral("BM"))));
    cbBM->setCurrentIndex(-1);
    start();
}

TFormQC_KCD::~TFormQC_KCD() = default;

void TFormQC_KCD::showHeader()
{
    cbBM->setCurrentIndex(cbBM->findData(text(doc_->headerValue(QStringLiteral("BMBM")))));
    Memo_BZ->setPlainText(text(doc_->headerValue(QStringLiteral("BZ"))));
    stZDR->setText(text(doc_->headerValue(QStringLiteral("ZDR"))));
    stSHR->setText(text(doc_->headerValue(QStringLiteral("SHR"))));
}

void TFormQC_KCD::documentLoaded(GoodsDocument::LoadResult result)
{
    TGoodsDocumentForm::documentLoaded(result);
    showHeader();
}

void TFormQC_KCD::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    // Only real changes: an unchanged approved document must not look edited.
    const QString note = Memo_BZ->toPlainText();
    if (note != text(doc_->headerValue(QStringLiteral("BZ"))))
        doc_->setHeaderValue(QStringLiteral("BZ"), note);
}

void TFormQC_KCD::refreshControls()
{
    TGoodsDocumentForm::refreshControls();
    if (doc_->isOpen())
        stSHR->setText(text(doc_->headerValue(QStringLiteral("SHR"))));
}

void TFormQC_KCD::cbBMChange()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString code = cbBM->currentData().toString();
    if (code == text(doc_->headerValue(QStringLiteral("BMBM"))))
        return;
    doc_->setHeaderValue(QStringLiteral("BMBM"), code);
    for (int r = 0; r < departments_->count(); ++r)
        if (text(departments_->value(r, QStringLiteral("BM"))) == code)
            doc_->setHeaderValue(QStringLiteral("BMMC"), departments_->value(r, QStringLiteral("MC")));
}

QString TFormQC_KCD::exportTitle() const { return dm_.Settings.DWMC + doc_->kind().caption; }

bool TFormQC_KCD::RunCommand(int command)
{
    // No hot key unapproves an opening stock.
    if (command == 502)
        return true;
    if (focusCommand(command, {{111, cbBM}, {352, Memo_BZ}}))
        return true;
    return TGoodsDocumentForm::RunCommand(command);
}

}  // namespace purchasing
