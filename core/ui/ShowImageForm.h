#pragma once

#include <QByteArray>
#include <QDialog>
#include <QUrl>

class QTextBrowser;

// A picture (file path or address) shown centred at 70 % of the window width.
class TFormShowImage : public QDialog {
    Q_OBJECT
public:
    TFormShowImage(QWidget* parent, const QString& caption, const QString& imageSource);

    // The page shown; the source is escaped so that it stays one attribute value.
    static QString PageHtml(const QString& imageSource);
    // Where in-memory picture bytes live in the page: a resource of its document, never a file.
    static QUrl DataUrl();
    // Shows picture bytes (JPEG, PNG …) held in memory instead of the source.
    void SetImageData(const QByteArray& bytes);
    // The bytes shown by SetImageData (empty when the page shows a source).
    QByteArray ImageData() const;

    QTextBrowser* WebBrowser1;
};
