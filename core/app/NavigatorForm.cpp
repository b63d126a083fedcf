/*
 * Shows a folder of HTML pages in two browser panes and turns their links into menu commands, page
 * changes or calls to the system browser. Loading the index reads the frameset, keeps the left
 * page's source and its entries, and builds the contact panel once; the left pane is then rendered
 * again from that source whenever the area changes. Clicks in both panes arrive at one handler,
 * which tests for a menu code, then a web address, then a file of the set. File access by link
 * goes through the pane's folder check, so the panes need their folder set before links are
 * resolved.
 */
#include "app/NavigatorForm.h"

#include "base/IniFile.h"
#include "session/DMForm.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QNetworkInformation>
#include <QRegularExpression>
#include <QTextDocument>

// Q_INIT_RESOURCE declares a function of the global namespace, so it has to be used in a function
// outside any namespace; that is why this small wrapper exists.
static void navigatorResourceInit()
{
    Q_INIT_RESOURCE(navigator);
}

void NavigatorArchiveInit()
{
    // The initialiser of a local static runs once, even with several threads calling, so repeated
    // calls cost nothing.
    static const bool once = [] {
        navigatorResourceInit();
        return true;
    }();
    (void)once;
}

const QList<NavigatorLink>& NavigatorLinks()
{
    // Codes are plain integers without the leading zeros of the links: "ShowForm0999" is looked up
    // as 999. The search takes the first match, so a code must stay unique here. Code 0 must stay
    // unused, as it stands for an unreadable link number.
    static const QList<NavigatorLink> links = {
        {100, "ZL_BM"}, {101, "ZL_CK"}, {102, "ZL_YG"}, {201, "ZL_DWLB"}, {202, "ZL_WLDW"}, {301, "ZL_YPLB"},
        {302, "ZL_YPZL"}, {401, "ZL_KM"}, {402, "ZL_JSFS"}, {901, "CX_FindDJ"}, {902, "KC_KCMX"}, {903, "KC_KCFX"},
        {999, "FZ_SendSMS"}, {1101, "CG_DHD"}, {1102, "SP_DHD"}, {1201, "CG_SHD"}, {1202, "CG_YSD"}, {1203, "CG_RKD"},
        {1301, "CG_THD"}, {1302, "SP_THD"}, {1801, "CG_DD_HZB"}, {1802, "CG_DD_MXB"}, {1803, "CG_KD_HZB"}, {1804, "CG_KD_MXB"},
        {1805, "CG_JJFX"}, {1806, "CX_LSZ_CG"}, {2101, "XS_DHD"}, {2102, "SP_XDD"}, {2201, "XS_XSD"}, {2202, "SP_XSD"},
        {2301, "XS_THD"}, {2302, "SP_XTD"}, {2801, "XS_DD_HZB"}, {2802, "XS_DD_MXB"}, {2803, "XS_KD_HZB"}, {2804, "XS_KD_MXB"},
        {2805, "XS_KD_RBB"}, {2806, "XS_SK_MXB"}, {2807, "XS_KLFXB"}, {2808, "XS_TC"}, {2809, "CX_LSZ_XS"}, {2810, "XS_BH_MXB"},
        {3101, "KC_DBD"}, {3102, "KC_BSD"}, {3103, "KC_BYD"}, {3201, "KC_TJD"}, {3202, "KC_CXD"}, {3203, "KC_PDD"},
        {3800, "KC_KCHZ"}, {3801, "KC_KCBJ"}, {3802, "KC_XQBJ"}, {3803, "KC_ZJBDB"}, {3804, "KC_TZ"}, {3805, "KC_DCHZB"},
        {3806, "KC_DCMXB"}, {3807, "KC_DRHZB"}, {3808, "KC_DRMXB"}, {3809, "KC_JCMXB"}, {3810, "KC_JRMXB"}, {4101, "JS_SKD"},
        {4102, "JS_FKD"}, {4103, "JS_HXD"}, {4801, "JS_SFKHZB"}, {4802, "JS_SFKMXB"}, {4803, "JS_SFKFXB"}, {4804, "JS_YSYFKMXB"},
        {4805, "JS_YSYFKFXB"}, {5101, "JS_SRD"}, {5102, "JS_ZCD"}, {5103, "JS_ZZD"}, {5201, "JS_FSD"}, {5202, "JS_TXD"},
        {6101, "ZW_MakeJzpz"}, {6102, "ZW_JZPZ"}, {6103, "ZW_JZ"}, {6801, "ZW_PZCX"}, {6802, "ZW_ZZ"}, {6803, "ZW_MXZ"},
        {6804, "ZW_KMYEB"}, {6805, "ZW_KMSSPHB"}, {6806, "ZW_LRB"}, {6807, "ZW_ZCFZBCX"}, {7101, "GSP_FirstEnterprise_List"}, {7102, "GSP_FirstMedicine_List"},
        {7105, "GSP_GHFRYZZ"}, {7106, "GSP_GHFPZGL"}, {7111, "GSP_Customer_List"}, {7112, "GSP_ZLDA_List"}, {7120, "GSP_LLYSZLYSJL"}, {7121, "GSP_YPCGJL"},
        {7122, "GSP_ZYCCGJL"}, {7123, "GSP_ZYYPCGJL"}, {7124, "GSP_GJYPTCJL"}, {7125, "GSP_GJYPYSJL"}, {7126, "GSP_GJZYCYSJL"}, {7127, "GSP_GJZYYPYSJL"},
        {7128, "GSP_DBYPYSJL"}, {7129, "GSP_LLYPDHJL"}, {7130, "GSP_DBYPPSJL"}, {7131, "GSP_YPXSJL"}, {7132, "GSP_XSTHJL"}, {7133, "GSP_CFYXSJL"},
        {7134, "GSP_YPCLXSJL"}, {7135, "GSP_YPCKFHJL"}, {7137, "GSP_JXQYPGZJL"}, {7141, "GSP_TSTZ"}, {7142, "GSP_JTTZ"}, {7143, "GSP_ZJGQTX_QY"},
        {7144, "GSP_ZJGQTX_BM"}, {7201, "GSP_ZDYHPZ"}, {7202, "GSP_YHJH"}, {7203, "GSP_YHJL"}, {7211, "GSP_JCJH"}, {7212, "GSP_JCJL"},
        {7221, "GSP_BFYPXHB"}, {7222, "GSP_BHGYPBSSPB"}, {7223, "GSP_BHGYPCLJL"}, {7231, "GSP_KJYWJCJL"}, {7232, "GSP_QHDJJL"}, {7233, "GSP_YPZHJL"},
        {7234, "GSP_YPZHJL2"}, {7235, "GSP_GQYPHSDJB"}, {7236, "GSP_YPJSBGD"}, {7241, "GSP_ZYYPZDFHJL"}, {7242, "GSP_ZYYPQDFHJL"}, {7251, "GSP_YPBLFYBG"},
        {7252, "GSP_HMHJLFFZJXSDJB"}, {7301, "GSP_YGJKDA"}, {7302, "GSP_YGJKJCHZB"}, {7303, "GSP_YGPXJHYLB"}, {7304, "GSP_YGPXJL"}, {7311, "GSP_YSXX"},
        {7312, "GSP_YSZGFWJL"}, {7321, "GSP_WSDJLB"}, {7322, "GSP_WSDCJB"}, {7331, "GSP_SBXX"}, {7332, "GSP_SBSYJL"}, {7333, "GSP_SBJXWHJL"},
        {7335, "GSP_JLQJ"}, {7336, "GSP_JLQJJDJL"}, {7341, "GSP_ZDJCKHJL"}, {7351, "GSP_SJXGJL_List"}, {7352, "GSP_SJXGJL_Audit"}, {7361, "GSP_YSD_List"},
        {8101, "FZ_XS"}, {8102, "FZ_JB"}, {8103, "FZ_TH"}, {8201, "FZ_HY"}, {8202, "FZ_GZ"}, {8203, "FA_List"},
        {8204, "FZ_PriceManager"}, {9101, "XT_Option"}, {9102, "XT_ChangeZT"}, {9103, "XT_UpdateDB"}, {9201, "XT_DJGS"}, {9202, "XT_InOut"},
        {9203, "XT_JK"}, {9301, "XT_QX"}, {9302, "XT_ChangePass"}, {9303, "XT_ReLogin"},
    };
    return links;
}

QString NavigatorItemOf(int code)
{
    for (const NavigatorLink& l : NavigatorLinks())
        if (l.code == code)
            return QString::fromLatin1(l.item);
    return {};
}

int NavigatorCodeOf(const QString& url)
{
    if (!url.contains(QLatin1String("ShowForm")))
        return -1;
    bool ok = false;
    // The four characters must all belong to the number: "ShowForm0999" gives 999, while
    // "ShowForm12" takes "rm12", fails to convert and gives 0. That 0 still marks the link as a
    // menu link, unlike -1.
    const int code = url.right(4).toInt(&ok);
    return ok ? code : 0;
}

// Walks the text once with a flag for being inside quotes. For 1|A, "2|B ""C""" the comma ends the
// first entry, the space after it ends an empty one that is dropped, and the quoted part keeps its
// space, giving 1|A and 2|B "C". Trimming also applies to quoted entries.
QStringList SplitContactList(const QString& list)
{
    QStringList out;
    QString current;
    bool quoted = false;
    auto flush = [&] {
        const QString entry = current.trimmed();
        if (!entry.isEmpty())
            out << entry;
        current.clear();
    };
    for (int i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (quoted) {
            if (c == u'"') {
                // Two quotes in a row inside a quoted part stand for one literal quote; the index
                // skips the second so that it does not close the part.
                if (i + 1 < list.size() && list[i + 1] == u'"') {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',' || c.unicode() <= u' ') {
            // The comparison takes in tabs, line breaks and other control characters besides the
            // space. Runs of separators are harmless because flush drops empty entries.
            flush();
        } else {
            current += c;
        }
    }
    // The last entry has no separator behind it and would be lost without this call; an unclosed
    // quote ends here too.
    flush();
    return out;
}

QStringList ShuffleContacts(const QString& list, QRandomGenerator& random)
{
    // For three entries the loop draws from 0 to 2 and then from 0 to 1. A list of one or none
    // draws nothing and leaves the generator where it was. The same seed and the same earlier
    // draws give the same order.
    QStringList entries = SplitContactList(list);
    // Fisher-Yates: every order equally likely, every entry once.
    for (qsizetype i = entries.size() - 1; i > 0; --i)
        entries.swapItemsAt(i, qsizetype(random.bounded(quint32(i + 1))));
    return entries;
}

// ---- the panes ----

TNavigatorPane::TNavigatorPane(QWidget* parent) : QTextBrowser(parent)
{
    // With link opening off, QTextBrowser still emits anchorClicked but does not navigate, which
    // leaves the decision to the window's FollowLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TNavigatorPane::setFolder(const QString& folder)
{
    // Stored absolute and cleaned, since fileOf compares it as a text prefix. The slash added to
    // the base URL matters: without it relative names would resolve against the parent folder.
    folder_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    document()->setBaseUrl(QUrl::fromLocalFile(folder_ + u'/'));
}

void TNavigatorPane::showPage(const QString& html, const QString& name)
{
    page_ = name;
    setHtml(html);
}

QString TNavigatorPane::fileOf(const QUrl& link) const
{
    if (folder_.isEmpty())
        return {};
    const QUrl base = QUrl::fromLocalFile(folder_ + u'/');
    // With the folder /p/Navigator, "images/a.gif" becomes /p/Navigator/images/a.gif and passes.
    // "../a.htm" is cleaned to /p/a.htm and fails the prefix test. The slash in that test also
    // keeps out a sibling such as /p/Navigator2. An empty link resolves to the folder itself and
    // yields an empty result. Whether the file exists is left to the caller.
    const QUrl url = link.isRelative() ? base.resolved(link) : link;
    if (!url.isLocalFile())
        return {};
    const QString file = QDir::cleanPath(url.toLocalFile());
    // Only what lies inside the set's folder: a link that climbs out of it loads nothing.
    if (!file.startsWith(folder_ + u'/'))
        return {};
    return file;
}

QVariant TNavigatorPane::loadResource(int type, const QUrl& name)
{
    // A refused or unreadable file gives an invalid value, with no fallback to QTextBrowser's own
    // search, which could look outside the folder.
    const QString file = fileOf(name);
    if (file.isEmpty())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // Style sheets and pages are handed over as text decoded from UTF-8; pictures must stay raw
    // bytes for the document to decode.
    if (type == QTextDocument::StyleSheetResource || type == QTextDocument::HtmlResource)
        return QString::fromUtf8(bytes);
    return bytes;
}

// ---- the window ----

std::function<bool()> TFormNavigator::IsOnline;
std::optional<quint32> TFormNavigator::RandomSeed;

namespace {

bool systemOnline()
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* info = QNetworkInformation::instance();
    // Only full reachability counts; a connection limited to the local network is treated as
    // offline, and so is a system for which no backend loads.
    return info && info->reachability() == QNetworkInformation::Reachability::Online;
}

// The panel's attributes are quoted with single quotes: those are escaped too.
QString escaped(const QString& text)
{
    // The apostrophe is replaced after toHtmlEscaped; in the other order the ampersand of "&#39;"
    // would itself be escaped.
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

}  // namespace

TFormNavigator::TFormNavigator(QWidget* page, TFormDM& dm, std::function<void(const QString& item)> runCommand)
    : QWidget(page), dm_(dm), runCommand_(std::move(runCommand))
{
    setObjectName(QStringLiteral("FormNavigator"));
    setWindowTitle(QStringLiteral("导航窗口"));
    setToolTip(QStringLiteral("导航窗"));
    // The test is for a seed being present, not for its value, so a fixed seed of 0 works too.
    // Later index loads continue the same random sequence.
    random_.seed(RandomSeed ? *RandomSeed : quint32(QDateTime::currentMSecsSinceEpoch()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    leftFrame = new TNavigatorPane(this);
    leftFrame->setObjectName(QStringLiteral("leftFrame"));
    leftFrame->setFixedWidth(158);
    mainFrame = new TNavigatorPane(this);
    mainFrame->setObjectName(QStringLiteral("mainFrame"));
    layout->addWidget(leftFrame);
    layout->addWidget(mainFrame, 1);
    for (TNavigatorPane* pane : {leftFrame, mainFrame})
        connect(pane, &QTextBrowser::anchorClicked, this, &TFormNavigator::FollowLink);
    // Comes last because loading uses both panes, the generator and the data module reference.
    LoadIndex();
}

QString TFormNavigator::SetFolder() const
{
    return QDir(dm_.ProgramFolder).filePath(dm_.WholesaleMode ? QStringLiteral("WholeSale") : QStringLiteral("Navigator"));
}

// A missing, unreadable or empty file all give an empty string, and LoadIndex treats them alike.
QString TFormNavigator::readPage(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void TFormNavigator::LoadIndex()
{
    const QString folder = SetFolder();
    const QString index = QDir(folder).filePath(QStringLiteral("index.htm"));
    leftFrame->setFolder(folder);
    mainFrame->setFolder(folder);
    // State of the previous load is cleared before the index is read, so a failed reload leaves no
    // entries that a link could still match.
    entries_.clear();
    entry_ = 0;
    leftSource_.clear();
    const QString frameset = readPage(index);
    if (frameset.isEmpty()) {
        leftFrame->hide();
        mainFrame->showPage(QStringLiteral("<html><body><h3>导航页面不存在！</h3><p>") + escaped(QDir::toNativeSeparators(index)) +
                                QStringLiteral("</p></body></html>"),
                            QString());
        return;
    }
    // The browser panes know no frames: the window reads the frameset's columns and frames.
    static const QRegularExpression cols(QStringLiteral("<frameset\\b[^>]*\\bcols\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    // The word boundary keeps this pattern from matching the frameset tag, where "frame" is
    // followed by another letter.
    static const QRegularExpression frame(QStringLiteral("<frame\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression src(QStringLiteral("\\bsrc\\s*=\\s*\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch c = cols.match(frameset);
    // Only the first column is used: "180,*" gives 180. A percentage or "*" does not convert,
    // gives 0 and falls back to 158.
    const int width = c.hasMatch() ? c.captured(1).section(u',', 0, 0).trimmed().toInt() : 0;
    leftFrame->setFixedWidth(width > 0 ? width : 158);
    QStringList sources;
    // A frame without src still adds an empty string, which keeps the positions: the first source
    // is the left page, the second the right one.
    for (auto it = frame.globalMatch(frameset); it.hasNext();)
        sources << src.match(it.next().captured(1)).captured(1);
    const QString leftFile = leftFrame->fileOf(QUrl(sources.value(0)));
    leftSource_ = sources.value(0).isEmpty() || leftFile.isEmpty() ? QString() : readPage(leftFile);
    leftFrame->setVisible(!leftSource_.isEmpty());

    // The left page's entries: menu1 … menu9 and the page each opens; the one styled as focused
    // is the area shown first.
    static const QRegularExpression entry(QStringLiteral("\\bid=\"menu(\\d+)\"[^>]*\\bclass=\"(menuCaption1(?:_focus)?)\".*?\\bhref=\"([^\"]*)\""),
                                          QRegularExpression::DotMatchesEverythingOption);
    int focused = 0;
    // The pattern expects id before class, both in double quotes, and takes the next href after
    // them. An element with id="menu3" and class="menuCaption1_focus", followed by href="a.htm",
    // becomes entry 3 with page a.htm and sets focused to 3. If several are styled as focused, the
    // first wins.
    for (auto it = entry.globalMatch(leftSource_); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        entries_ << Entry{m.captured(1).toInt(), m.captured(3)};
        if (m.captured(2).endsWith(QLatin1String("_focus")) && !focused)
            focused = m.captured(1).toInt();
    }
    entry_ = focused;
    // The panel is built once per index load and before showLeft inserts it, so changing areas
    // neither reshuffles the contacts nor asks for the online state again.
    panel_ = buildPanel();
    showLeft();
    const QString mainSource = sources.value(1);
    // A page named by the frameset goes before the focused entry's page; the highlight on the left
    // stays with the focused entry in both cases.
    if (!mainSource.isEmpty())
        loadRight(mainFrame->fileOf(QUrl(mainSource)));
    else if (focused)
        OpenArea(focused);
    else
        mainFrame->showPage(QString(), QString());
}

void TFormNavigator::showLeft()
{
    if (leftSource_.isEmpty())
        return;
    // Works on a copy, so leftSource_ keeps its original text and each rendering starts from the
    // same page.
    QString html = leftSource_;
    // The highlight follows the area shown (the page's own script did this).
    static const QRegularExpression cls(QStringLiteral("(\\bid=\"menu(\\d+)\"[^>]*\\bclass=\")menuCaption1(?:_focus)?(\")"));
    QString out;
    qsizetype at = 0;
    // Copies the text between matches unchanged and rewrites only the class name. With entry_ at
    // 2, menu1 loses the _focus ending and menu2 gains it; an entry_ of 0 normally highlights
    // nothing.
    for (auto it = cls.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(at, m.capturedStart() - at);
        out += m.captured(1) + (m.captured(2).toInt() == entry_ ? QStringLiteral("menuCaption1_focus") : QStringLiteral("menuCaption1")) +
               m.captured(3);
        at = m.capturedEnd();
    }
    out += QStringView(html).mid(at);
    // The contact panel goes into the element onlineWaitor; a page without it gets none.
    static const QRegularExpression waitor(QStringLiteral("(<(\\w+)\\b[^>]*\\bid=\"onlineWaitor\"[^>]*>)(.*?)(</\\2>)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // Group 2 holds the tag name, and the match ends at the first closing tag of that name. The
    // opening and closing tags are kept and the content between them gives way to the panel.
    // Joining the pieces by hand inserts the panel literally, with no backslash read as a group
    // reference.
    const QRegularExpressionMatch w = waitor.match(out);
    if (w.hasMatch())
        out = out.left(w.capturedEnd(1)) + panel_ + out.mid(w.capturedStart(4));
    leftFrame->showPage(out, QStringLiteral("left.htm"));
}

QString TFormNavigator::buildPanel()
{
    QString html = QStringLiteral("<table style=\"width:100%\"><tr><td class=\"TD_Help_List\"><a href=\"ShowForm0999\">&lt;&lt;短信群发&gt;&gt;</a></td></tr>");
    const bool online = IsOnline ? IsOnline() : systemOnline();
    const IniFile* ini = dm_.IniDefault.get();
    auto install = [ini](const char* key) {
        // Without a settings object each value reads as empty, which leaves out the support
        // section below.
        return ini ? ini->ReadString(QStringLiteral("Install"), QString::fromLatin1(key), QString()).trimmed() : QString();
    };
    const QString contacts = install(dm_.SoftType == 2 ? "SupportContacts2" : "SupportContacts");
    const QString chat = install("SupportChatHost");
    if (online && !contacts.isEmpty() && !chat.isEmpty()) {
        html += QStringLiteral("<tr><td class=\"TD_Help_Title\">&lt;&lt;在线客服&gt;&gt;</td></tr><tr><td class=\"TD_Help_List\">");
        const QStringList shuffled = ShuffleContacts(contacts, random_);
        // The cut to four comes after the shuffle, so a longer list can show different contacts at
        // each load.
        for (int i = 0; i < shuffled.size() && i < 4; ++i) {
            const QString& e = shuffled[i];
            const qsizetype bar = e.indexOf(u'|');
            const QString number = bar < 0 ? QString() : e.left(bar);
            // Of the text after the bar only the first character is shown: "12|AB" gives the
            // number 12 and the name A.
            const QString name = bar < 0 ? QString() : e.mid(bar + 1, 1);
            // The number is encoded twice for two readers: percent encoding for the URL's query,
            // then HTML escaping for the attribute that holds the URL.
            html += QStringLiteral("<div><a target=\"_blank\" href=\"http://") + escaped(chat) +
                    QStringLiteral("/msgrd?v=3&amp;uin=") + escaped(QString::fromLatin1(QUrl::toPercentEncoding(number))) +
                    QStringLiteral("&amp;site=qq&amp;menu=yes\"><img src=\"images/kefu.gif\" alt=\"") + escaped(number) +
                    QStringLiteral("\"/><span style=\"line-height:22px;\">(") + escaped(name) + QStringLiteral(")</span></a></div>");
        }
        html += QStringLiteral("</td></tr>");
    }
    html += QStringLiteral("<tr><td class=\"TD_Help_Title\">&lt;&lt;公司网站&gt;&gt;</td></tr><tr><td class=\"TD_Help_List\"><a target=\"_blank\" href=\"http://") +
            escaped(dm_.VendorWebsite) + QStringLiteral("\" >") + escaped(dm_.VendorWebsite) + QStringLiteral("</a></td></tr>");
    const qsizetype sep = dm_.VendorPhone.indexOf(QStringLiteral("、"));
    html += QStringLiteral("<tr><td class=\"TD_Help_Title\">&lt;&lt;联系电话&gt;&gt;</td></tr><tr><td class=\"TD_Help_List\">") +
            escaped(sep < 0 ? QString() : dm_.VendorPhone.left(sep)) + QStringLiteral("</td></tr></table>");
    // The swap covers the whole panel. Inserted texts are unaffected because escaped() has already
    // turned their quotes of both kinds into entities, so they cannot end an attribute afterwards.
    html.replace(u'"', u'\'');
    return html;
}

bool TFormNavigator::loadRight(const QString& file)
{
    // On false the right pane keeps the page it shows.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    mainFrame->showPage(readPage(file), QDir(SetFolder()).relativeFilePath(file));
    return true;
}

void TFormNavigator::OpenArea(int entry)
{
    for (const Entry& e : entries_) {
        if (e.number != entry)
            continue;
        // The entry is set before showLeft, which reads it to place the highlight. A number the
        // left page does not have changes nothing.
        entry_ = entry;
        showLeft();
        loadRight(mainFrame->fileOf(QUrl(e.page)));
        return;
    }
}

void TFormNavigator::FollowLink(const QUrl& link)
{
    const QString text = link.toString();
    // The code test has to come first: a relative link such as "ShowForm0999" would otherwise
    // resolve to a file name inside the folder.
    const int code = NavigatorCodeOf(text);
    if (code >= 0) {
        // A code runs its menu command, which applies the item's right; the pane stays.
        const QString item = NavigatorItemOf(code);
        // An unknown code, or 0, gives an empty item; the link is then used up without a command
        // and is not tried as a page.
        if (!item.isEmpty() && runCommand_)
            runCommand_(item);
        return;
    }
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        QDesktopServices::openUrl(link);
        return;
    }
    // The right pane resolves links of both panes, which works because LoadIndex gives them the
    // same folder.
    const QString file = mainFrame->fileOf(link);
    if (file.isEmpty())
        return;  // outside the set, or another scheme: nothing leaves the program
    const QString relative = QDir(SetFolder()).relativeFilePath(file);
    // A link to an area's own page, wherever it was clicked, acts like its left entry, so the
    // highlight moves along. Cleaning the entry's page makes "./a.htm" equal to the relative name
    // "a.htm".
    for (const Entry& e : entries_)
        if (QDir::cleanPath(e.page) == relative) {
            OpenArea(e.number);
            return;
        }
    if (relative == QLatin1String("index.htm"))
        LoadIndex();
    else
        loadRight(file);
}

void TFormNavigator::closeEvent(QCloseEvent* event)
{
    // Freed on close; the main window's first page stays for the next one.
    event->accept();
    // Deletion waits for the event loop, because this object is still in use while its close event
    // is being handled.
    deleteLater();
}
