/*
 * Shows one picture in a text browser by wrapping its source in a small HTML page. In-memory bytes
 * take the same path: the page names DataUrl as its source and the bytes are stored in the
 * document under that same URL, so both sides must keep using it.
 */
#include "ui/ShowImageForm.h"

#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

QString TFormShowImage::PageHtml(const QString& imageSource)
{
    // The escaping turns a double quote in the source into an entity, so it cannot end the src
    // attribute early.
    return QStringLiteral("<html><body style=\"text-align:center\"><img src=\"") + imageSource.toHtmlEscaped() +
           QStringLiteral("\" style=\"vertical-align:middle;width:70%;height:auto\">") +
           QStringLiteral("</body></html>");
}

QUrl TFormShowImage::DataUrl() { return QUrl(QStringLiteral("memory:picture")); }

TFormShowImage::TFormShowImage(QWidget* parent, const QString& caption, const QString& imageSource)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormShowImage"));
    resize(550, 429);
    setWindowTitle(caption);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // A click on a link must not make the browser replace the page.
    WebBrowser1->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    WebBrowser1->setHtml(PageHtml(imageSource));
}

void TFormShowImage::SetImageData(const QByteArray& bytes)
{
    // Setting a page may drop the document's resources: the page first, then its image, then
    // the layout again so the image is measured.
    WebBrowser1->setHtml(PageHtml(DataUrl().toString()));
    QTextDocument* page = WebBrowser1->document();
    page->addResource(QTextDocument::ImageResource, DataUrl(), bytes);
    page->markContentsDirty(0, page->characterCount());
}

QByteArray TFormShowImage::ImageData() const
{
    return WebBrowser1->document()->resource(QTextDocument::ImageResource, DataUrl()).toByteArray();
}
