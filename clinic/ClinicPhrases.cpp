/*
 * Lets the user tick stock phrases and pick measured values, and joins them to a text already
 * entered. The phrase lists and value ranges come first, then a shared dialog frame, then three
 * dialogs that fill it, and last their entry in the picker registry. Each dialog creates its boxes
 * through addPhrase, which stores the piece to insert on the box itself, and ends its constructor
 * with finishLayout. On OK the frame collects the ticked pieces, lets the dialog add its extras,
 * and leaves the joined text in ResultText for the registry's picker to return.
 */
#include "ClinicPhrases.h"

#include "AdvicePicker.h"

#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/HotKeys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

namespace clinic {

// ---- Rules -------------------------------------------------------------------------------------

PhraseText::PhraseText(const QString& start) : text_(start.isEmpty() ? QString() : start + kPhraseSeparator) {}

// Pieces carry their separator, and the constructor gives the starting text one too, so its last
// phrase can be recognised. Starting from 咳嗽 and ticking 咳嗽 again therefore adds nothing.
void PhraseText::AddOnce(const QString& piece)
{
    if (!text_.contains(piece))
        text_ += piece;
}

// Appends without looking for the piece in the text; the measured values go this way.
void PhraseText::Add(const QString& piece) { text_ += piece; }

QString PhraseText::Result() const
{
    QString out = text_;
    // Removes one separator at the end, the one left by the last piece. An empty text stays empty.
    if (out.endsWith(kPhraseSeparator))
        out.chop(kPhraseSeparator.size());
    return out;
}

// The order carries meaning: the dialog treats 偶尔 and everything after it as durations, so a new
// symptom belongs before it. Blanks divide the entries, so a phrase can't contain one. The list is
// built on the first call and shared afterwards.
const QStringList& ChiefComplaintPhrases()
{
    static const QStringList list = QStringLiteral(
        "咳嗽 干咳 咳痰 夜咳 咽干 咽痒 咽痛 咽部异物感 反复感冒 发热 喷嚏 流涕 鼻塞 头痛 头晕 耳鸣 多汗 少汗 盗汗 自汗 "
        "胃胀 胃痛 腹胀 腹痛 腹泄 恶心 呕吐 冒酸 喛气 纳差 吞咽困难 便秘 便溏 便血 里急后重 排便不爽 夜尿多 尿频 尿急 "
        "尿痛 尿不尽 胸闷 胸痛 心悸 气短 气喘 气促 呼吸困难 水肿 失眠 嗜睡 肩痛 肋痛 背痛 腰痛 颈椎痛 关节痛 关节僵强 "
        "四肢无力 四肢麻木 眼干 口干 口苦 牙痛 牙龈出血 口腔溃疡 皮疹 皮肤红斑 皮肤瘙痒 疖疔痈 闭经 痛经 崩漏 月经不调 "
        "白带量多 白带黄 白带异味 乳房肿块 阳痿 早泄 偶尔 1天 2天 3天 4天 5天 1周 2周 3周 1月 2月 3月 半年 1年")
                                        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}

// Phrases of one kind that stand together become one group in the dialog, so the order here sets
// both the groups and their sequence.
const QList<HistoryPhrase>& PastHistoryPhrases()
{
    static const QList<HistoryPhrase> list = [] {
        QList<HistoryPhrase> out;
        const auto add = [&out](const char* words, HistoryKind kind) {
            for (const QString& w : QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                out.append(HistoryPhrase{w, kind});
        };
        add("既往体健 未见明显异常 无药物过敏史 无慢性疾病 无传染病史 无遗传病史 未备孕 未怀孕", HistoryKind::Plain);
        add("高血压 心脏病 糖尿病 精神疾病 肝炎 肺结核 哮喘 甲亢", HistoryKind::PastCondition);
        add("青霉素 链霉素 卡那霉素 林可霉素 头孢类 磺胺类 酒精 碘伏 去痛片 扑热息痛 安痛定 安定 鲁米那 阿司匹林 "
            "普鲁卡因 花粉 霉菌 尘螨 毛发皮屑 牛奶 鸡蛋 大豆 小麦 花生 鱼虾 坚果",
            HistoryKind::Allergy);
        add("吸烟 偶尔吸烟 长期吸烟 不饮酒 偶尔饮酒 长期饮酒 未婚 已婚 未孕 闭经 有早产史 有流产史 有痛经史", HistoryKind::Plain);
        return out;
    }();
    return list;
}

// The label becomes part of the inserted text although the box shows the bare phrase: 高血压 gives
// 既往有高血压 and 青霉素 gives 青霉素过敏, each followed by the separator.
QString HistoryPiece(const HistoryPhrase& p)
{
    switch (p.kind) {
    case HistoryKind::PastCondition:
        return QStringLiteral("既往有") + p.phrase + kPhraseSeparator;
    case HistoryKind::Allergy:
        return p.phrase + QStringLiteral("过敏") + kPhraseSeparator;
    case HistoryKind::Plain:
        break;
    }
    return p.phrase + kPhraseSeparator;
}

const QStringList& ExaminationFindings()
{
    static const QStringList list = QStringLiteral(
        "神志清楚 精神反应尚可 未见皮疹 生命体征平稳 浅表淋巴结未扪及肿大 双肺呼吸音清晰 双肺叩诊呈清音 "
        "未闻及异常呼吸音及干湿啰音 心前区无异常搏动 心音有力心律齐 各瓣膜区未闻及明显杂音 未闻及心包摩擦音 腹部柔软 "
        "无腹肌紧张 全腹部无压痛 肠鸣音活跃 双肾区无叩痛")
                                        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}

namespace {

// The upper end is included only if the steps land on it, and an end below the start gives an
// empty list. The step must be positive, or the loop would not finish.
QStringList range(int from, int to, int step)
{
    QStringList out;
    for (int v = from; v <= to; v += step)
        out << QString::number(v);
    return out;
}

}  // namespace

// Counted in whole tenths: the list ends at 41.9, as adding 0.1 up to 42.0 does in floating point.
QStringList TemperatureValues()
{
    QStringList out;
    // Runs from 36.0 to 41.9, 60 entries. The fixed single decimal keeps whole degrees as "36.0"
    // rather than "36".
    for (int tenths = 360; tenths <= 419; ++tenths)
        out << QString::number(tenths / 10.0, 'f', 1);
    return out;
}

QStringList PulseValues() { return range(30, 180, 5); }
QStringList BreathingValues() { return range(10, 39, 1); }
QStringList SystolicValues() { return range(82, 180, 2); }
QStringList DiastolicValues() { return range(52, 110, 2); }
QList<QStringList> BodyListValues() { return {range(45, 53, 1), range(54, 71, 1), range(72, 100, 1)}; }

// Values left empty produce no piece, so the result may be an empty list. The order here is the
// order in the finished text.
QStringList VitalSignPieces(const VitalSigns& v)
{
    QStringList out;
    // Weight and height each come from several lists; the first one with a selection wins and the
    // others are ignored.
    const auto first = [](const QStringList& lists) {
        for (const QString& s : lists)
            if (!s.isEmpty())
                return s;
        return QString();
    };
    if (!v.temperature.isEmpty())
        out << QStringLiteral("体温") + v.temperature + QStringLiteral("℃") + kPhraseSeparator;
    if (!v.pulse.isEmpty())
        out << QStringLiteral("脉博") + v.pulse + QStringLiteral("bpm") + kPhraseSeparator;
    if (!v.breathing.isEmpty())
        out << QStringLiteral("呼吸") + v.breathing + QStringLiteral("次/分") + kPhraseSeparator;
    if (const QString w = first(v.weights); !w.isEmpty())
        out << QStringLiteral("体重") + w + QStringLiteral("kg") + kPhraseSeparator;
    if (const QString h = first(v.heights); !h.isEmpty())
        out << QStringLiteral("身高") + h + QStringLiteral("cm") + kPhraseSeparator;
    // A pressure needs both halves: 120 and 80 give 血压120/80mmHg, while one alone is left out.
    if (!v.systolic.isEmpty() && !v.diastolic.isEmpty())
        out << QStringLiteral("血压") + v.systolic + QLatin1Char('/') + v.diastolic + QStringLiteral("mmHg") +
                   kPhraseSeparator;
    return out;
}

// ---- The frame ---------------------------------------------------------------------------------

namespace {

// Name of the dynamic property that ties a check box to its piece; addPhrase writes it and
// BitBtn1Click reads it.
const char* const kPiece = "PhrasePiece";

// Check boxes laid out in rows of 'columns'.
QGridLayout* boxGrid(QWidget* parent) { return new QGridLayout(parent); }

// The cell follows from the number of widgets already placed: with 8 columns the tenth widget
// finds a count of 9 and goes to row 1, column 1. One grid must therefore keep to one column
// count, and that count can't be zero.
void place(QGridLayout* grid, QWidget* w, int columns)
{
    const int n = grid->count();
    grid->addWidget(w, n / columns, n % columns);
}

}  // namespace

// Creates the buttons but no layout, because the content is not known yet; the derived constructor
// supplies it through finishLayout.
TPhrasePickerForm::TPhrasePickerForm(QWidget* owner, const QString& caption, const QString& text)
    : QDialog(owner), start_(text)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消[&C]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
}

// The order of these calls is the order of the pieces in the result, whatever order the user ticks
// the boxes in.
QCheckBox* TPhrasePickerForm::addPhrase(QWidget* parent, const QString& caption, const QString& piece)
{
    auto* box = new QCheckBox(caption, parent);
    box->setProperty(kPiece, piece);
    CheckBoxes.append(box);
    return box;
}

// Installs the dialog's layout, so it is called once, with the content complete. The content gets
// all the spare height and the buttons sit at the right below it.
void TPhrasePickerForm::finishLayout(QWidget* content)
{
    auto* top = new QVBoxLayout(this);
    top->addWidget(content, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    top->addLayout(buttons);
}

// The starting text comes first, then the ticked pieces, then the extras. ResultText is set before
// accept, so it is ready when exec returns; cancelling leaves it untouched.
void TPhrasePickerForm::BitBtn1Click()
{
    PhraseText text(start_);
    for (QCheckBox* box : CheckBoxes)
        if (box->isChecked())
            text.AddOnce(box->property(kPiece).toString());
    addExtras(text);
    ResultText = text.Result();
    accept();
}

void TPhrasePickerForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter may move the focus instead of reaching the dialog; a true return means the key has
    // been used. Without a FormDM the hot key command is taken as 0.
    if (EnterToNextControl(this, focusWidget(), event->key(), FormDM ? FormDM->HotKeyCommand : 0))
        return;
    QDialog::keyPressEvent(event);
}

// ---- The three pickers -------------------------------------------------------------------------

TFormMZ_ChoiceZS* TFormMZ_ChoiceZS::CreateFor(QWidget* owner, const QString& text)
{
    return new TFormMZ_ChoiceZS(owner, text);
}

TFormMZ_ChoiceZS::TFormMZ_ChoiceZS(QWidget* owner, const QString& text)
    : TPhrasePickerForm(owner, QStringLiteral("<<主述>>选择"), text)
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    auto* symptoms = new QGroupBox(content);
    auto* durations = new QGroupBox(content);
    QGridLayout* s = boxGrid(symptoms);
    QGridLayout* d = boxGrid(durations);
    column->addWidget(symptoms);
    column->addWidget(durations);
    const QStringList& phrases = ChiefComplaintPhrases();
    for (int i = 0; i < phrases.size(); ++i) {
        // Splits the single list at 偶尔: earlier phrases go to the upper group in rows of 8, that
        // one and the later ones to the lower group in rows of 7.
        const bool duration = i >= phrases.indexOf(QStringLiteral("偶尔"));
        QWidget* parent = duration ? durations : symptoms;
        place(duration ? d : s, addPhrase(parent, phrases[i], phrases[i] + kPhraseSeparator), duration ? 7 : 8);
    }
    finishLayout(content);
}

TFormMZ_ChoiceJWS* TFormMZ_ChoiceJWS::CreateFor(QWidget* owner, const QString& text)
{
    return new TFormMZ_ChoiceJWS(owner, text);
}

TFormMZ_ChoiceJWS::TFormMZ_ChoiceJWS(QWidget* owner, const QString& text)
    : TPhrasePickerForm(owner, QStringLiteral("<<既往史>>选择"), text)
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    // The groups in the window's order: the plain phrases, then the labelled ones.
    const QList<HistoryPhrase>& phrases = PastHistoryPhrases();
    QGroupBox* group = nullptr;
    QGridLayout* grid = nullptr;
    HistoryKind kind = HistoryKind::Plain;
    // Counts the plain groups so that only a later one is titled: the first sees 0 and stays
    // without a title, the one after the allergies sees 1 and becomes 个人史.
    int plainGroups = 0;
    for (const HistoryPhrase& p : phrases) {
        // The test for a missing group is needed for the first phrase, whose kind equals the
        // starting value of kind and would otherwise open no group.
        if (!group || p.kind != kind) {
            kind = p.kind;
            QString title;
            if (kind == HistoryKind::PastCondition)
                title = QStringLiteral("  既往有  ");
            else if (kind == HistoryKind::Allergy)
                title = QStringLiteral("  过敏史  ");
            else if (plainGroups++ > 0)
                title = QStringLiteral("  个人史  ");
            group = new QGroupBox(title, content);
            grid = boxGrid(group);
            column->addWidget(group);
        }
        place(grid, addPhrase(group, p.phrase, HistoryPiece(p)), 7);
    }
    finishLayout(content);
}

TFormMZ_ChoiceTJ* TFormMZ_ChoiceTJ::CreateFor(QWidget* owner, const QString& text)
{
    return new TFormMZ_ChoiceTJ(owner, text);
}

namespace {

// No row is selected at the start, so a list the user never touches yields an empty value and no
// piece.
QListWidget* valueList(QWidget* parent, const char* name, const QStringList& values)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->addItems(values);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QString selected(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// A page of lists side by side, each under its caption.
QWidget* listPage(QWidget* parent, const QList<std::pair<QString, QListWidget*>>& lists)
{
    auto* page = new QWidget(parent);
    auto* row = new QHBoxLayout(page);
    for (const auto& [caption, list] : lists) {
        auto* column = new QVBoxLayout;
        if (!caption.isEmpty())
            column->addWidget(new QLabel(caption, page));
        // The lists were created as children of the dialog; moving them to the page makes them
        // show and hide with its tab.
        list->setParent(page);
        column->addWidget(list);
        row->addLayout(column);
    }
    return page;
}

}  // namespace

// The lists are kept in members because addExtras reads their selections later, while the findings
// on the first tab are ordinary check boxes handled by the frame.
TFormMZ_ChoiceTJ::TFormMZ_ChoiceTJ(QWidget* owner, const QString& text)
    : TPhrasePickerForm(owner, QStringLiteral("<<体格检查项目>>选择"), text)
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* signs = new QWidget(PageControl1);
    QGridLayout* grid = boxGrid(signs);
    for (const QString& p : ExaminationFindings())
        place(grid, addPhrase(signs, p, p + kPhraseSeparator), 3);
    PageControl1->addTab(signs, QStringLiteral("体征"));

    ListBoxTemperature = valueList(this, "ListBoxTemperature", TemperatureValues());
    ListBoxPulse = valueList(this, "ListBoxPulse", PulseValues());
    ListBoxBreathe = valueList(this, "ListBoxBreathe", BreathingValues());
    ListBox_SBP = valueList(this, "ListBox_SBP", SystolicValues());
    ListBox_DBP = valueList(this, "ListBox_DBP", DiastolicValues());
    const QList<QStringList> body = BodyListValues();
    const QStringList ages{QStringLiteral("婴儿童"), QStringLiteral("青少年"), QStringLiteral("成年人")};
    for (int i = 0; i < 3; ++i) {
        // The temporary Latin-1 name lives until the call ends, long enough for valueList to copy
        // it into the object name.
        WeightLists << valueList(this, QStringLiteral("ListBox_Weight%1").arg(i + 1).toLatin1().constData(), body[i]);
        HeightLists << valueList(this, QStringLiteral("ListBox_Height%1").arg(i + 1).toLatin1().constData(), body[i]);
    }
    PageControl1->addTab(listPage(PageControl1, {{QString(), ListBoxTemperature}}), QStringLiteral("体温(℃)"));
    PageControl1->addTab(listPage(PageControl1, {{QString(), ListBoxPulse}}), QStringLiteral("脉博(bpm)"));
    PageControl1->addTab(listPage(PageControl1, {{QString(), ListBoxBreathe}}), QStringLiteral("呼吸(次/分)"));
    PageControl1->addTab(listPage(PageControl1, {{QStringLiteral("收缩压"), ListBox_SBP}, {QStringLiteral("舒张压"), ListBox_DBP}}),
                         QStringLiteral("血压(mmHg)"));
    PageControl1->addTab(
        listPage(PageControl1, {{ages[0], WeightLists[0]}, {ages[1], WeightLists[1]}, {ages[2], WeightLists[2]}}),
        QStringLiteral("体重(kg)"));
    PageControl1->addTab(
        listPage(PageControl1, {{ages[0], HeightLists[0]}, {ages[1], HeightLists[1]}, {ages[2], HeightLists[2]}}),
        QStringLiteral("身高(cm)"));
    PageControl1->setCurrentIndex(0);
    finishLayout(PageControl1);
}

// Runs from BitBtn1Click after the ticked findings, so the measurements stand at the end of the
// text.
void TFormMZ_ChoiceTJ::addExtras(PhraseText& text)
{
    VitalSigns v;
    v.temperature = selected(ListBoxTemperature);
    v.pulse = selected(ListBoxPulse);
    v.breathing = selected(ListBoxBreathe);
    v.systolic = selected(ListBox_SBP);
    v.diastolic = selected(ListBox_DBP);
    // Appended in age order, empty entries included; if both the first and the third list have a
    // selection, the first one's value is used.
    for (const QListWidget* l : WeightLists)
        v.weights << selected(l);
    for (const QListWidget* l : HeightLists)
        v.heights << selected(l);
    for (const QString& piece : VitalSignPieces(v))
        text.Add(piece);
}

// ---- Registry ----------------------------------------------------------------------------------

namespace {

// Adapts a phrase dialog to the registry. Form must offer CreateFor and ResultText; the picker
// owns the window, so the text can still be read after the dialog has closed.
template <typename Form>
class PhrasePicker : public Pickers::Picker {
public:
    PhrasePicker(QWidget* owner, const Pickers::Request& request)
        : window_(Form::CreateFor(owner, request.args.value(QStringLiteral("Text")).toString()))
    {
    }
    // Blocks until the dialog closes and is true only for OK; Result has a new text only after
    // that.
    bool Run() override { return window_->exec() == QDialog::Accepted; }
    QVariantMap Result() const override { return {{QStringLiteral("Text"), window_->ResultText}}; }

private:
    std::unique_ptr<Form> window_;
};

template <typename Form>
void registerPhrase(const char* name)
{
    // Captures nothing: the dialog type is fixed by the template argument, and a new window is
    // made for each request with its text taken from the "Text" argument.
    Pickers::Register(QLatin1String(name), [](QWidget* owner, Pickers::Request& request) {
        return std::unique_ptr<Pickers::Picker>(new PhrasePicker<Form>(owner, request));
    });
}

}  // namespace

// Has to run before a picker is requested under one of these names. It registers the advice picker
// too, so a caller need not do that separately.
void RegisterClinicPhrasePickers()
{
    registerPhrase<TFormMZ_ChoiceZS>("TFormMZ_ChoiceZS");
    registerPhrase<TFormMZ_ChoiceJWS>("TFormMZ_ChoiceJWS");
    registerPhrase<TFormMZ_ChoiceTJ>("TFormMZ_ChoiceTJ");
    RegisterAdvicePicker();
}

}  // namespace clinic
