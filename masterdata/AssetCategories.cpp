/*
 * Describes the flat table FA_Type for the shared code table window and shows that window inside a
 * dialog. The description and look only supply settings; the editing itself is done by
 * TCodeTableForm.
 */
#include "AssetCategories.h"

namespace masterdata {

namespace {

const QString kCaption = QStringLiteral("固定资产分类");

CodeTableLook look()
{
    CodeTableLook l;
    l.asTab = false;
    return l;
}

}  // namespace

CodeTableDescription AssetCategoryDescription()
{
    CodeTableDescription d;
    d.kind = CodeTableKind::Flat;
    d.table = db::Name("FA_Type");
    d.caption = kCaption;
    d.componentName = QStringLiteral("FormFA_Type");
    d.firstSuffix = QStringLiteral("01");
    d.columns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("QY_FLAG")};
    d.required = {{QStringLiteral("BM"), QStringLiteral("编码")}};
    d.closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗");
    return d;
}

}  // namespace masterdata

// The dialog is handed a function that creates the form, which gives the form the parent the
// dialog passes in. The lambda holds dm by reference, so dm must still exist whenever it is
// called.
TFormFA_Type::TFormFA_Type(QWidget* owner, TFormDM& dm)
    : TCodeTableDialog(owner, QStringLiteral("FormFA_Type"), masterdata::kCaption, [&dm](QWidget* parent) {
          return new masterdata::TCodeTableForm(parent, dm, masterdata::AssetCategoryDescription(), masterdata::look());
      })
{
}
