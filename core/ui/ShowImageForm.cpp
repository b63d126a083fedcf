#include "ui/ShowImageForm.h"

#include <QTextBrowser>
#include <QVBoxLayout>

QString TFormShowImage::PageHtml(const QString& imageSource)
{
    return QStringLiteral("<html><body style=\"text-align:center\"><img src=\"") + imageSource.toHtmlEscaped() +
           QStringLiteral("\" style=\"vertical-align:middle;width:70%;height:auto\">") +
           QStringLiteral("</body></html>");
}

TFormShowImage::TFormShowImage(QWidget* parent, const QString& caption, const QString& imageSource)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormShowImage"));
    resize(550, 429);
    setWindowTitle(caption);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    WebBrowser1->setHtml(PageHtml(imageSource));
}
