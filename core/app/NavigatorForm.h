// The navigator "导航窗口" in the main window's first page: the page set of the program folder
// ("Navigator", or "WholeSale" for a wholesaler) shown in two browser panes that play its frameset
// (the area menu on the left, an area's flow and reports on the right). Every "ShowForm" link runs
// the main-menu command of its code, so the menu rights govern these ways in too. Under the area
// menu sits the contact panel (SMS, the support contacts while online, web site, telephone).
#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class TFormDM;

// Makes the packed page set (the resource MyRes/Navigator, a ZIP archive) readable.
void NavigatorArchiveInit();

// One link code of the pages and the menu item whose command it runs.
struct NavigatorLink {
    int code;
    const char* item;
};
const QList<NavigatorLink>& NavigatorLinks();
// The item of a code; empty for a code the pages do not use.
QString NavigatorItemOf(int code);
// The code a link names: -1 when the URL holds no "ShowForm", else its last four characters as a
// number (0 when they are not one).
int NavigatorCodeOf(const QString& url);

// The entries of a contact list: commas separate them, and so do spaces outside double quotes;
// each is trimmed, empty ones dropped.
QStringList SplitContactList(const QString& list);
// Every entry once, in an order drawn from the generator.
QStringList ShuffleContacts(const QString& list, QRandomGenerator& random);

// A browser pane that loads only files inside its page set's folder and never navigates itself.
class TNavigatorPane : public QTextBrowser {
    Q_OBJECT
public:
    explicit TNavigatorPane(QWidget* parent);
    void setFolder(const QString& folder);
    // Shows the text of a page of the set (its pictures and style sheet from the folder).
    void showPage(const QString& html, const QString& name);
    QString pageName() const { return page_; }
    QVariant loadResource(int type, const QUrl& name) override;
    // The file of the set a link names, or empty when it lies outside the folder.
    QString fileOf(const QUrl& link) const;

private:
    QString folder_;
    QString page_;
};

class TFormNavigator : public QWidget {
    Q_OBJECT
public:
    TFormNavigator(QWidget* page, TFormDM& dm, std::function<void(const QString& item)> runCommand);

    // The top-level load of the set's index.htm (the creation's, and a reload): frames, the left
    // page with its selected area, and the contact panel built afresh.
    void LoadIndex();
    // A left entry (1 to 9): its page into the right pane and the highlight moved to it.
    void OpenArea(int entry);
    // A link of either pane, as a click on it.
    void FollowLink(const QUrl& link);

    QString SetFolder() const;   // the page set's folder
    int CurrentEntry() const { return entry_; }
    QString ContactPanel() const { return panel_; }

    TNavigatorPane* leftFrame;
    TNavigatorPane* mainFrame;

    // How the panel learns whether the computer is online (unknown counts as offline); tests
    // replace it. Unset: Qt's network information.
    static std::function<bool()> IsOnline;
    // A fixed seed for the contact order (tests); unset: the clock.
    static std::optional<quint32> RandomSeed;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Entry {
        int number;
        QString page;
    };
    QString buildPanel();
    void showLeft();
    bool loadRight(const QString& file);
    static QString readPage(const QString& file);

    TFormDM& dm_;
    std::function<void(const QString&)> runCommand_;
    QRandomGenerator random_;
    QString leftSource_;
    QList<Entry> entries_;
    int entry_ = 0;
    QString panel_;
};
