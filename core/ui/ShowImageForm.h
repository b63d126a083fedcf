#pragma once

#include <QDialog>

class QTextBrowser;

// A picture (file path or address) shown centred at 70 % of the window width.
class TFormShowImage : public QDialog {
    Q_OBJECT
public:
    TFormShowImage(QWidget* parent, const QString& caption, const QString& imageSource);

    // The page shown; the source is escaped so that it stays one attribute value.
    static QString PageHtml(const QString& imageSource);

    QTextBrowser* WebBrowser1;
};
