/*
 * Turns a sale's header and lines into page texts and shows the picture fetched for each page in a
 * grid of labels. BuildPages makes the texts without touching the window; the constructor checks
 * settings and line count, calls it, and passes the pages through LoadPage before the dialog is
 * shown. A failed check sets refused_, which makes Run return false without opening, while a
 * failed page disables OK. The picker registered at the end supplies the two row sets and takes
 * the settings from FormDM, so FormDM must exist by the time the window is asked for.
 */
#include "YB_QrcodeForm.h"

#include "RegionalText.h"

#include "base/Prompter.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"

#include <QFrame>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral("提示");
// Five lines on each of six pages give the limit of 30 that the constructor checks as a literal;
// kPages must also equal the length of Image in the header. Change all of them together.
constexpr int kPageLines = 5;
constexpr int kPages = 6;

}  // namespace

// The region is matched by substring and the first match wins. A sale without lines in a supported
// region returns no pages but still sets layout, so callers must test layout, not the page list,
// to recognise an unsupported region.
QStringList TFormYB_Qrcode::BuildPages(const RowSet& header, const RowSet& lines, const Settings& s, QString& isZip,
                                       QString& layout)
{
    isZip.clear();
    layout.clear();
    const QString& d = s.district;
    if (d.contains(QStringLiteral("云南")))
        layout = QStringLiteral("云南");
    else if (d.contains(QStringLiteral("四川1")))
        layout = QStringLiteral("四川1");
    else if (d.contains(QStringLiteral("四川2")))
        layout = QStringLiteral("四川2");
    else
        return {};
    const QString id = DataRow{header, 0}.text(QStringLiteral("ID"));
    // An ID shorter than ten characters is taken whole.
    const QString code = id.right(10);
    const QString total = DataRow{header, 0}.text(QStringLiteral("ZJE"));
    // Each value as the sale's plain text of it.
    const auto v = [&lines](int row, const char* column) { return DataRow{lines, row}.text(QLatin1String(column)); };
    QStringList pages;
    // Twelve lines start pages at 0, 5 and 10; last is then cut to 12, so the third page holds two
    // lines.
    for (int first = 0; first < lines.count(); first += kPageLines) {
        const int last = std::min(first + kPageLines, lines.count());
        QString page;
        if (layout == QStringLiteral("四川2")) {
            isZip = QStringLiteral("1");
            QStringList joined;
            // Twelve values with bars between them and none at the end. The empty one holds its
            // place, since the position is all that identifies a value.
            for (int r = first; r < last; ++r)
                joined << QStringList{v(r, "SCPH"), QStringLiteral("0"), v(r, "YBBM"), v(r, "YPMC"), v(r, "YPTM"),
                                      QStringLiteral("否"), v(r, "DJ"), v(r, "SL"), v(r, "JE"), QString(),
                                      v(r, "SCRQ"), QStringLiteral("1")}
                              .join(QLatin1Char('|'));
            page = joined.join(QStringLiteral("@$"));
        } else {
            const bool yunnan = layout == QStringLiteral("云南");
            // The total is that of the whole sale and repeats on each page, while the count added
            // outside 云南 is that of this page: with two lines the head reads
            // "02^user^code^total^2^".
            QStringList head{QStringLiteral("02"), s.userId, code, total};
            if (!yunnan)
                head << QString::number(last - first);
            for (const QString& item : head)
                page += item + QLatin1Char('^');
            for (int r = first; r < last; ++r) {
                QStringList fields;
                if (yunnan)
                    fields << v(r, "NB");
                // Here each value is followed by a bar, the last one included, and each line by
                // "$"; the later "^" closes the list. The empty value before SCPH keeps its place.
                fields << v(r, "YBBM") << v(r, "YPBM") << code << v(r, "SL") << v(r, "DJ") << v(r, "JE") << v(r, "YPTM")
                       << QString() << v(r, "SCPH");
                for (const QString& f : fields)
                    page += f + QLatin1Char('|');
                page += QLatin1Char('$');
            }
            page += QLatin1Char('^');
            if (!yunnan)
                page += s.operatorCode + QLatin1Char('^');
        }
        pages << page;
    }
    return pages;
}

TFormYB_Qrcode::TFormYB_Qrcode(QWidget* owner, const RowSet& header, const RowSet& lines, const Settings& settings)
    : QDialog(owner), settings_(settings)
{
    setObjectName(QStringLiteral("FormYB_Qrcode"));
    setWindowTitle(QStringLiteral("医保支付二维码"));
    setFixedSize(593, 438);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kPages; ++i) {
        Image[i] = new QLabel(this);
        Image[i]->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        Image[i]->setFixedSize(180, 180);
        Image[i]->setAlignment(Qt::AlignCenter);
        Image[i]->setScaledContents(true);
        grid->addWidget(Image[i], i / 3, i % 3);
    }
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(40);
    auto* bevel = new QFrame(panel);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    btOK = new QPushButton(QStringLiteral("确定(F1或+)"), panel);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(QStringLiteral("取消(ESC)"), panel);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // Without this, Enter could press a button through QDialog's default-button handling.
    btOK->setAutoDefault(false);
    btCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 0, 4, 0);
    panelLayout->addWidget(bevel);
    panelLayout->addLayout(buttons);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(panel);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The message box opens while the constructor is still running. Each use must be followed by a
    // return, or pages would be fetched for a window that Run will not show.
    const auto refuse = [this](const QString& message) {
        MsgBox(this, message, kHint, mb::IconWarning);
        refused_ = true;
    };
    if (settings_.userId.trimmed().isEmpty()) {
        refuse(QStringLiteral("请先在[账套选项-医保]中输入[机构编号]"));
        return;
    }
    if (settings_.district.trimmed().isEmpty()) {
        refuse(QStringLiteral("请先在[账套选项-医保]中输入[所在地区]"));
        return;
    }
    if (lines.count() > 30) {
        refuse(QStringLiteral("一次不能销售30个以上的药品！"));
        return;
    }
    QString isZip, layout;
    const QStringList pages = BuildPages(header, lines, settings_, isZip, layout);
    // Tested after BuildPages because only an empty layout means that the region is unknown.
    if (layout.isEmpty()) {
        refuse(QStringLiteral("不支持的地区[") + settings_.district + QStringLiteral("]！"));
        return;
    }
    QStringList failed;
    QString firstFailure;
    // The bound on kPages keeps the index inside Image.
    for (int p = 0; p < pages.size() && p < kPages; ++p) {
        QString failure;
        if (!LoadPage(p, pages[p], isZip, failure)) {
            // Pages are told counting from 1. All failed pages are listed, but only the first
            // failure's text is kept.
            failed << QString::number(p + 1);
            if (firstFailure.isEmpty())
                firstFailure = failure;
        }
    }
    if (!failed.isEmpty()) {
        // The customer cannot pay what is not shown.
        btOK->setEnabled(false);
        MsgBox(this,
               QStringLiteral("第%1页医保支付二维码获取失败：").arg(failed.join(QStringLiteral("、"))) + firstFailure,
               kHint, mb::IconWarning);
    }
}

// Puts the picture into the label of the same index. failure is set only when the result is false,
// and an HttpError ends here, so one bad page does not stop the others from loading.
bool TFormYB_Qrcode::LoadPage(int page, const QString& body, const QString& isZip, QString& failure)
{
    if (body.isEmpty())
        return true;
    try {
        net::HttpRequest request;
        request.method = "POST";
        request.url = CloudBaseUrl(QStringLiteral("api")) + QStringLiteral("/api/erp/GetQrcode?district=") +
                      net::UrlEncodeUtf8(settings_.district) + QStringLiteral("&user_id=") + settings_.userId +
                      QStringLiteral("&is_zip=") + isZip;
        request.body = body.toUtf8();
        const net::HttpReply reply = net::Send(request);
        QImage picture;
        // A reply that arrives but does not decode as a picture, such as an error text, counts as
        // a failed page.
        if (!picture.loadFromData(reply.body, "JPEG")) {
            failure = QStringLiteral("返回的不是图片");
            return false;
        }
        Image[page]->setPixmap(QPixmap::fromImage(picture));
        return true;
    } catch (const net::HttpError& e) {
        failure = e.message();
        return false;
    }
}

bool TFormYB_Qrcode::Run()
{
    if (refused_)
        return false;
    return exec() == QDialog::Accepted;
}

void TFormYB_Qrcode::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Plus is matched by its text, so it works from the main keys and the number pad alike. The
    // key is consumed even while OK is disabled.
    if (event->key() == Qt::Key_F1 || event->text() == QLatin1String("+")) {
        if (btOK->isEnabled())
            btOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// Owns the window and hands its result on, so the dialog lives as long as the picker.
class QrcodePicker : public Pickers::Picker {
public:
    explicit QrcodePicker(std::unique_ptr<TFormYB_Qrcode> w) : w_(std::move(w)) {}
    bool Run() override { return w_->Run(); }

private:
    std::unique_ptr<TFormYB_Qrcode> w_;
};

}  // namespace

void RegisterQrcodeWindow()
{
    Pickers::Register(QStringLiteral("TFormYB_Qrcode"),
                      [](QWidget* owner, Pickers::Request& r) -> std::unique_ptr<Pickers::Picker> {
                          // The first set is the header and the second the lines; both are
                          // dereferenced below, as is FormDM. Settings is filled by position, so
                          // its field order matters here.
                          if (r.sets.size() < 2 || !r.sets[0] || !r.sets[1] || !FormDM)
                              return nullptr;
                          TFormYB_Qrcode::Settings s{FormDM->Settings.YB_UserId, FormDM->Settings.YB_District,
                                                     FormDM->OperatorCode};
                          return std::make_unique<QrcodePicker>(
                              std::make_unique<TFormYB_Qrcode>(owner, *r.sets[0], *r.sets[1], s));
                      });
}
