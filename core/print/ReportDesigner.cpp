/*
 * Lets the user edit a print template on screen: a canvas draws its bands and objects in
 * millimetres, and a dialog around it offers tools, a field list and property pages. Canvas and
 * dialog work on one shared model, which holds both the template and the current selection. Mouse
 * and key input on the canvas goes straight into the model and is announced by signals, on which
 * the dialog reloads its editors. An edit in a property page goes the other way: the selected part
 * is copied, changed, put back into the model, and then canvas and editors are refreshed. While
 * editors are being filled, a loading flag stops their own signals from counting as edits. The
 * template file is written by Save alone, and preview works from the model in memory.
 */
#include "print/ReportDesigner.h"
#include "print/PreviewForm.h"
#include "print/PrintFormatForms.h"
#include "print/TemplateStore.h"
#include "ui/BLL_2.h"
#include "base/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace report {

namespace {

const QString kCaption = QStringLiteral("提示：");

// Mouse moves snap to half millimetres; arrow keys step one.
double snap(double mm) { return std::round(mm * 2) / 2; }
constexpr double kKeyStep = 1;

// These names are stored in the template as they stand. A template with another name, or one that
// differs in case, is shown under the custom entry by showSelection.
const QStringList kPapers = {QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"),
                             QStringLiteral("Letter")};
// Never stored as a paper name: pageEdited turns this entry into an empty name plus an explicit
// size, and showSelection turns an empty name back into this entry.
const QString kCustomPaper = QStringLiteral("自定义");

// The text the canvas shows for an object. Nothing is evaluated here, so a field reference appears
// as written; a barcode puts its type in front, as in "EAN13: " and the text. An image without
// embedded data shows its text, so the user can tell where the picture comes from.
QString objectCaption(const ReportObject& o)
{
    switch (o.kind) {
    case ObjectKind::Text: return o.text;
    case ObjectKind::Line: return {};
    case ObjectKind::Box: return {};
    case ObjectKind::Image: return o.image.isEmpty() ? QStringLiteral("图片 ") + o.text : QStringLiteral("图片");
    case ObjectKind::Barcode: return o.barcode + QStringLiteral(": ") + o.text;
    }
    return {};
}

// With keyboard tracking off, valueChanged comes when an entry is finished. Otherwise typing 125
// would write 1, 12 and 125 to the model, and each write reloads the very box being typed in.
QDoubleSpinBox* mmBox(QWidget* parent, double max = 2000)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false);
    return box;
}

}  // namespace

// ---- canvas

DesignCanvas::DesignCanvas(DesignerModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("DesignCanvas"));
    // Without a focus policy that accepts clicks and Tab, the arrow and Delete keys would not
    // reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Move events must also arrive with no button held, because mouseMoveEvent picks the resize
    // cursors while hovering.
    setMouseTracking(true);
    setAutoFillBackground(true);
    relayout();
}

// The model's areas and hit tests are in millimetres from the canvas's top left corner, so mouse
// positions pass through here before they reach it.
QPointF DesignCanvas::toMm(const QPointF& px) const { return px / PixelsPerMm; }
QPointF DesignCanvas::toPx(const QPointF& mm) const { return mm * PixelsPerMm; }

// Rounds up and adds one pixel, so that a line on the far edge still falls inside the widget. At a
// scale of 4 pixels per mm, for example, 100.1 mm gives 400.4, then 401, then 402 pixels.
QSize DesignCanvas::sizeHint() const
{
    return QSize(int(std::ceil(model_.width() * PixelsPerMm)) + 1, int(std::ceil(model_.height() * PixelsPerMm)) + 1);
}

// Needed after a change that can alter the total width or height, such as a band's height. The
// fixed size is what the surrounding scroll area follows; update() covers the case where the size
// stays the same and Qt would not repaint.
void DesignCanvas::relayout()
{
    setFixedSize(sizeHint());
    update();
}

// The painter is scaled so that the model's millimetres can be used directly as coordinates. Text
// is the exception: for it the scale is undone and the rectangle multiplied instead, which lands
// in the same place but leaves the font size in real pixels.
void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe8, 0xe8, 0xe8));
    p.scale(PixelsPerMm, PixelsPerMm);
    const auto& bands = model_.report().bands;
    for (int i = 0; i < bands.size(); ++i) {
        const Band& b = bands[i];
        const QRectF caption = model_.captionArea(i);
        const QRectF area = model_.bandArea(i);
        // The caption is highlighted when the band itself is selected; with an object selected,
        // object() is 0 or more and the object gets its own mark below.
        p.fillRect(caption, i == model_.band() && model_.object() < 0 ? QColor(0xb8, 0xd0, 0xf0) : QColor(0xd0, 0xd0, 0xd0));
        QString title = BandCaption(b.kind);
        if (!b.dataset.isEmpty())
            title += QStringLiteral(" (") + b.dataset + QLatin1Char(')');
        if (!b.groupBy.isEmpty())
            title += QStringLiteral(" [") + b.groupBy + QLatin1Char(']');
        QFont captionFont = font();
        captionFont.setPointSizeF(7);
        p.save();
        p.scale(1 / PixelsPerMm, 1 / PixelsPerMm);
        p.setFont(captionFont);
        p.drawText(QRectF(caption.topLeft() * PixelsPerMm, caption.size() * PixelsPerMm).adjusted(4, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
        p.restore();
        p.fillRect(area, Qt::white);
        // A pen of width 0 is cosmetic in Qt: it stays one pixel wide whatever the painter's
        // scale.
        p.setPen(QPen(Qt::gray, 0, Qt::DotLine));
        p.drawLine(area.bottomLeft(), area.bottomRight());

        for (int o = 0; o < b.objects.size(); ++o) {
            const ReportObject& obj = b.objects[o];
            // Object positions count from their band's top left corner. An object at (10, 2) in a
            // band whose area starts at (0, 35) is drawn at (10, 37), so moving a band takes its
            // objects along.
            const QRectF r = obj.rect.translated(area.topLeft());
            p.setPen(QPen(Qt::black, std::max(obj.lineWidth, 0.1)));
            // A line is the diagonal of its rectangle, from top left to bottom right: height 0
            // makes it horizontal, width 0 vertical.
            if (obj.kind == ObjectKind::Line) {
                p.drawLine(r.topLeft(), r.bottomRight());
            } else if (obj.kind == ObjectKind::Box) {
                if (obj.fill.isValid())
                    p.fillRect(r, obj.fill);
                p.drawRect(r);
            } else {
                if (obj.fill.isValid())
                    p.fillRect(r, obj.fill);
                // The canvas draws the whole rectangle for a partial frame too; which sides are
                // set is not visible here.
                if (obj.frame)
                    p.drawRect(r);
                // The faint dotted outline shows where an object lies even when it has no frame,
                // no fill or no text.
                p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 0, Qt::DotLine));
                p.drawRect(r);
                p.save();
                p.scale(1 / PixelsPerMm, 1 / PixelsPerMm);
                // The template's size in points replaces the resolved font's size: 12 pt is 12 *
                // 25.4 / 72 = 4.23 mm, then times the scale. The minimum of 1 matters because Qt
                // refuses a pixel size of 0.
                QFont f = ResolveFont(obj.font);
                // Points to millimetres at the canvas scale.
                f.setPixelSize(std::max(1, int(std::lround(obj.font.size * 25.4 / 72 * PixelsPerMm))));
                p.setFont(f);
                p.setPen(Qt::black);
                int flags = int(obj.alignment);
                if (obj.wrap)
                    flags |= Qt::TextWordWrap;
                p.drawText(QRectF(r.topLeft() * PixelsPerMm, r.size() * PixelsPerMm), flags, objectCaption(obj));
                p.restore();
            }
            // The selection mark lies 0.3 mm outside the object so that it does not cover the
            // object's own border. The square is centred on the bottom right corner, the one
            // corner from which a drag resizes.
            if (i == model_.band() && o == model_.object()) {
                p.setPen(QPen(QColor(0, 0x60, 0xd0), 0.3));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r.adjusted(-0.3, -0.3, 0.3, 0.3));
                const double handle = 1.5;
                p.fillRect(QRectF(r.bottomRight() - QPointF(handle / 2, handle / 2), QSizeF(handle, handle)),
                           QColor(0, 0x60, 0xd0));
            }
        }
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    // Focus is taken before the hit test and the selection change. An unfinished text in a
    // property page ends its editing now and is written to the object still selected; after
    // select() it would land on the new one.
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF mm = toMm(event->position());
    // The tolerance is 4 screen pixels turned into millimetres, so handles and band edges are
    // equally easy to grab at any scale.
    const auto hit = model_.hitTest(mm, 4 / PixelsPerMm);
    dragStart_ = mm;
    drag_ = Drag::None;
    // The order of the cases decides what a press means where areas overlap: the handle of the
    // current object wins over a band edge, and that over an object. A resize makes no select()
    // call, since the handle belongs to the object already selected.
    if (hit.resizeHandle) {
        drag_ = Drag::Resize;
    } else if (hit.bandEdge) {
        model_.select(hit.band);
        drag_ = Drag::BandEdge;
        dragBand_ = hit.band;
        startHeight_ = model_.report().bands[hit.band].height;
    } else if (hit.object >= 0) {
        model_.select(hit.band, hit.object);
        drag_ = Drag::Move;
    } else {
        model_.select(hit.band);
    }
    // Read after the selection has changed, so a move starts from the rectangle of the object just
    // pressed. With no object selected startRect_ keeps an old value, which the band drag does not
    // use.
    if (const ReportObject* o = model_.selectedObject())
        startRect_ = o->rect;
    update();
    Q_EMIT selectionChanged();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF mm = toMm(event->position());
    if (drag_ == Drag::None) {
        const auto hit = model_.hitTest(mm, 4 / PixelsPerMm);
        setCursor(hit.resizeHandle ? Qt::SizeFDiagCursor : hit.bandEdge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    // The distance is measured from the press point and applied to the starting geometry, not to
    // the last step, so rounding does not add up. It is the distance that snaps, not the position:
    // a pull of 0.7 mm becomes 0.5, and an object at 10.2 goes to 10.7, keeping its offset from
    // the grid.
    const double dx = snap(mm.x() - dragStart_.x()), dy = snap(mm.y() - dragStart_.y());
    switch (drag_) {
    case Drag::Move: model_.setObjectRect(model_.band(), model_.object(), startRect_.translated(dx, dy)); break;
    case Drag::Resize: model_.setObjectRect(model_.band(), model_.object(), startRect_.adjusted(0, 0, dx, dy)); break;
    case Drag::BandEdge:
        // Only this drag changes the canvas's height, so it needs relayout(); the other two just
        // repaint.
        model_.setBandHeight(dragBand_, startHeight_ + dy);
        relayout();
        break;
    case Drag::None: break;
    }
    update();
    // Sent for each move during a drag, which keeps the position boxes in the property page in
    // step with the mouse.
    Q_EMIT changed();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    drag_ = Drag::None;
}

// Arrow keys move the selected object by 1 mm, or change its size while Shift is held: Shift+Right
// passes (1, 0) to resizeSelected. Other keys go to the base class, which leaves them unhandled,
// so that Escape, for one, travels up to the dialog.
void DesignCanvas::keyPressEvent(QKeyEvent* event)
{
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -kKeyStep; break;
    case Qt::Key_Right: dx = kKeyStep; break;
    case Qt::Key_Up: dy = -kKeyStep; break;
    case Qt::Key_Down: dy = kKeyStep; break;
    case Qt::Key_Delete:
        if (model_.deleteSelected()) {
            update();
            Q_EMIT selectionChanged();
            Q_EMIT changed();
        }
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    // With just a band or the page selected the arrow keys change nothing and send no signal.
    if (!model_.selectedObject())
        return;
    if (event->modifiers() & Qt::ShiftModifier)
        model_.resizeSelected(dx, dy);
    else
        model_.moveSelected(dx, dy);
    update();
    Q_EMIT changed();
}

// ---- window

TFormReportDesigner::TFormReportDesigner(const QString& fileName, ReportTemplate t, ReportData data, QWidget* parent)
    : QDialog(parent), fileName_(fileName), model_(std::move(t)), data_(std::move(data))
{
    setObjectName(QStringLiteral("FormReportDesigner"));
    resize(1100, 720);

    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    btPreview = new QPushButton(QStringLiteral("预览[&V]"), this);
    btPage = new QPushButton(QStringLiteral("页面设置"), this);
    btAddBand = new QPushButton(QStringLiteral("新增栏"), this);
    btDeleteBand = new QPushButton(QStringLiteral("删除栏"), this);
    btText = new QPushButton(QStringLiteral("文本"), this);
    btLine = new QPushButton(QStringLiteral("直线"), this);
    btBox = new QPushButton(QStringLiteral("方框"), this);
    btImage = new QPushButton(QStringLiteral("图片"), this);
    btBarcode = new QPushButton(QStringLiteral("条码"), this);
    btDelete = new QPushButton(QStringLiteral("删除对象"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    auto* bandMenu = new QMenu(btAddBand);
    // The lambda copies kind, since the loop variable is gone by the time a menu entry is chosen.
    for (BandKind kind : BandKindsInOrder())
        bandMenu->addAction(BandCaption(kind), this, [this, kind] { addBand(kind); });
    btAddBand->setMenu(bandMenu);

    auto* tools = new QHBoxLayout;
    for (auto* b : {btSave, btPreview, btPage, btAddBand, btDeleteBand, btText, btLine, btBox, btImage, btBarcode,
                    btDelete, btExit}) {
        // Buttons in a QDialog are auto-default, so without this Enter in a property editor could
        // press one of them. With NoFocus, a click on a tool leaves the keyboard where it was, for
        // instance on the canvas.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(b);
    }
    tools->addStretch();

    canvas = new DesignCanvas(model_, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(canvas);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    fieldList = new QTreeWidget(this);
    fieldList->setObjectName(QStringLiteral("FieldList"));
    fieldList->setHeaderLabel(QStringLiteral("字段（双击插入）"));
    // Built once, from the template as opened and the data supplied with it; later changes to a
    // band's dataset do not alter the tree.
    for (const FieldGroup& g : FieldList(model_.report(), data_.datasets)) {
        auto* top = new QTreeWidgetItem(fieldList, {g.heading});
        for (const QString& ref : g.references) {
            auto* item = new QTreeWidgetItem(top, {ref});
            // Headings carry no such data, and the double-click handler uses that to ignore them.
            item->setData(0, Qt::UserRole, ref);
        }
    }
    fieldList->expandAll();

    // Property pages.
    properties = new QStackedWidget(this);
    // The order in which the three pages are added fixes their index: 0 page, 1 band, 2 object.
    // showSelection switches by these numbers.
    auto* pagePage = new QWidget(properties);
    auto* pageForm = new QFormLayout(pagePage);
    cbPaper = new QComboBox(pagePage);
    cbPaper->addItems(kPapers);
    cbPaper->addItem(kCustomPaper);
    sePaperWidth = mmBox(pagePage);
    sePaperHeight = mmBox(pagePage);
    chLandscape = new QCheckBox(QStringLiteral("横向"), pagePage);
    pageForm->addRow(QStringLiteral("纸张："), cbPaper);
    pageForm->addRow(QStringLiteral("宽度："), sePaperWidth);
    pageForm->addRow(QStringLiteral("高度："), sePaperHeight);
    pageForm->addRow(QString(), chLandscape);
    const QStringList marginNames = {QStringLiteral("左边距："), QStringLiteral("上边距："), QStringLiteral("右边距："),
                                     QStringLiteral("下边距：")};
    // The order left, top, right, bottom is that of QMarginsF's constructor; pageEdited and
    // showSelection rely on it by index.
    for (int i = 0; i < 4; ++i) {
        seMargins[i] = mmBox(pagePage, 200);
        pageForm->addRow(marginNames[i], seMargins[i]);
    }
    properties->addWidget(pagePage);

    auto* bandPage = new QWidget(properties);
    auto* bandForm = new QFormLayout(bandPage);
    edBandKind = new QLineEdit(bandPage);
    edBandKind->setReadOnly(true);
    seBandHeight = mmBox(bandPage);
    cbDataset = new QComboBox(bandPage);
    cbDataset->setEditable(true);
    // The list offers the template's own names first, then the supplied ones not already present
    // in any case. It is editable, so a dataset that is neither can still be typed.
    QStringList datasetNames = model_.report().datasets;
    for (auto it = data_.datasets.begin(); it != data_.datasets.end(); ++it)
        if (!datasetNames.contains(it.key(), Qt::CaseInsensitive))
            datasetNames << it.key();
    cbDataset->addItems(datasetNames);
    seRowsPerPage = new QSpinBox(bandPage);
    seRowsPerPage->setRange(0, 1000);
    // Qt shows the special text instead of the minimum value, so 0 rows per page reads as no
    // limit. The column width below works the same way, with 0 for an equal share.
    seRowsPerPage->setSpecialValueText(QStringLiteral("不限"));
    seColumns = new QSpinBox(bandPage);
    seColumns->setRange(1, 100);
    seColumnWidth = mmBox(bandPage);
    seColumnWidth->setSpecialValueText(QStringLiteral("平分"));
    edGroupBy = new QLineEdit(bandPage);
    chStretch = new QCheckBox(QStringLiteral("自动伸展"), bandPage);
    chNewPage = new QCheckBox(QStringLiteral("新页开始"), bandPage);
    bandForm->addRow(QStringLiteral("栏："), edBandKind);
    bandForm->addRow(QStringLiteral("高度："), seBandHeight);
    bandForm->addRow(QStringLiteral("数据集："), cbDataset);
    bandForm->addRow(QStringLiteral("每页行数："), seRowsPerPage);
    bandForm->addRow(QStringLiteral("每行列数："), seColumns);
    bandForm->addRow(QStringLiteral("列宽："), seColumnWidth);
    bandForm->addRow(QStringLiteral("分组字段："), edGroupBy);
    bandForm->addRow(QString(), chStretch);
    bandForm->addRow(QString(), chNewPage);
    properties->addWidget(bandPage);

    auto* objectPage = new QWidget(properties);
    auto* objectForm = new QFormLayout(objectPage);
    edText = new QLineEdit(objectPage);
    objectForm->addRow(QStringLiteral("内容："), edText);
    const QStringList rectNames = {QStringLiteral("左："), QStringLiteral("上："), QStringLiteral("宽："),
                                   QStringLiteral("高：")};
    for (int i = 0; i < 4; ++i) {
        seRect[i] = mmBox(objectPage);
        objectForm->addRow(rectNames[i], seRect[i]);
    }
    cbFont = new QComboBox(objectPage);
    cbFont->setEditable(true);
    cbFont->addItems({QStringLiteral("宋体"), QStringLiteral("黑体")});
    seFontSize = new QDoubleSpinBox(objectPage);
    seFontSize->setRange(4, 72);
    seFontSize->setDecimals(1);
    seFontSize->setKeyboardTracking(false);
    chBold = new QCheckBox(QStringLiteral("粗体"), objectPage);
    cbAlign = new QComboBox(objectPage);
    // The positions 0, 1, 2 are what showSelection sets and what objectEdited uses as an index
    // into its alignment array; reorder all three together.
    cbAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    chWrap = new QCheckBox(QStringLiteral("自动换行"), objectPage);
    chFrame = new QCheckBox(QStringLiteral("边框"), objectPage);
    seDecimals = new QSpinBox(objectPage);
    // The minimum is -1, shown as its special text, so that 0 stays free to mean a number without
    // decimals.
    seDecimals->setRange(-1, 8);
    seDecimals->setSpecialValueText(QStringLiteral("原样"));
    chZeroBlank = new QCheckBox(QStringLiteral("零值不打印"), objectPage);
    cbBarcode = new QComboBox(objectPage);
    // The chosen text itself is stored as the object's barcode type, so rewording an entry changes
    // what is written to templates.
    cbBarcode->addItems({QStringLiteral("EAN13"), QStringLiteral("Code128"), QStringLiteral("QR")});
    objectForm->addRow(QStringLiteral("字体："), cbFont);
    objectForm->addRow(QStringLiteral("字号："), seFontSize);
    objectForm->addRow(QString(), chBold);
    objectForm->addRow(QStringLiteral("对齐："), cbAlign);
    objectForm->addRow(QString(), chWrap);
    objectForm->addRow(QString(), chFrame);
    objectForm->addRow(QStringLiteral("小数位："), seDecimals);
    objectForm->addRow(QString(), chZeroBlank);
    objectForm->addRow(QStringLiteral("条码类型："), cbBarcode);
    properties->addWidget(objectPage);

    auto* side = new QSplitter(Qt::Vertical, this);
    side->addWidget(properties);
    side->addWidget(fieldList);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(scroll);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    split->setSizes({780, 300});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(split, 1);

    connect(btSave, &QPushButton::clicked, this, &TFormReportDesigner::Save);
    connect(btPreview, &QPushButton::clicked, this, &TFormReportDesigner::Preview);
    // Selecting band -1 leaves neither band nor object selected, and showSelection then falls
    // through to the page settings. The canvas does not notice a selection made from outside,
    // hence the explicit update().
    connect(btPage, &QPushButton::clicked, this, [this] {
        model_.select(-1);
        canvas->update();
        showSelection();
    });
    connect(btDeleteBand, &QPushButton::clicked, this, [this] {
        if (model_.band() < 0)
            return;
        model_.deleteBand(model_.band());
        changed();
        showSelection();
    });
    connect(btText, &QPushButton::clicked, this, [this] { addObject(ObjectKind::Text); });
    connect(btLine, &QPushButton::clicked, this, [this] { addObject(ObjectKind::Line); });
    connect(btBox, &QPushButton::clicked, this, [this] { addObject(ObjectKind::Box); });
    connect(btImage, &QPushButton::clicked, this, [this] { addObject(ObjectKind::Image); });
    connect(btBarcode, &QPushButton::clicked, this, [this] { addObject(ObjectKind::Barcode); });
    connect(btDelete, &QPushButton::clicked, this, &TFormReportDesigner::deleteSelection);
    connect(btExit, &QPushButton::clicked, this, &TFormReportDesigner::reject);
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &TFormReportDesigner::Save);
    connect(fieldList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString ref = item->data(0, Qt::UserRole).toString();
        if (!ref.isEmpty())
            insertField(ref);
    });
    connect(canvas, &DesignCanvas::selectionChanged, this, &TFormReportDesigner::showSelection);
    // The canvas has already repainted itself when it sends this signal, so the dialog's own
    // changed(), which would lay the canvas out again, is not called.
    connect(canvas, &DesignCanvas::changed, this, [this] {
        showSelection();
        updateCaption();
    });

    // Editors write back as soon as a value is taken.
    connect(cbPaper, &QComboBox::currentTextChanged, this, &TFormReportDesigner::pageEdited);
    for (auto* box : {sePaperWidth, sePaperHeight, seMargins[0], seMargins[1], seMargins[2], seMargins[3]})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TFormReportDesigner::pageEdited);
    connect(chLandscape, &QCheckBox::toggled, this, &TFormReportDesigner::pageEdited);

    connect(seBandHeight, &QDoubleSpinBox::valueChanged, this, &TFormReportDesigner::bandEdited);
    connect(seColumnWidth, &QDoubleSpinBox::valueChanged, this, &TFormReportDesigner::bandEdited);
    connect(cbDataset, &QComboBox::currentTextChanged, this, &TFormReportDesigner::bandEdited);
    for (auto* box : {seRowsPerPage, seColumns})
        connect(box, &QSpinBox::valueChanged, this, &TFormReportDesigner::bandEdited);
    // Taken when Enter is pressed or the focus leaves. The handler reloads the field through
    // showSelection, which would disturb the cursor if it ran on each keystroke. The object's text
    // works likewise.
    connect(edGroupBy, &QLineEdit::editingFinished, this, &TFormReportDesigner::bandEdited);
    for (auto* check : {chStretch, chNewPage})
        connect(check, &QCheckBox::toggled, this, &TFormReportDesigner::bandEdited);

    connect(edText, &QLineEdit::editingFinished, this, &TFormReportDesigner::objectEdited);
    for (auto* box : {seRect[0], seRect[1], seRect[2], seRect[3], seFontSize})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TFormReportDesigner::objectEdited);
    connect(cbFont, &QComboBox::currentTextChanged, this, &TFormReportDesigner::objectEdited);
    connect(cbAlign, &QComboBox::currentIndexChanged, this, &TFormReportDesigner::objectEdited);
    connect(cbBarcode, &QComboBox::currentIndexChanged, this, &TFormReportDesigner::objectEdited);
    connect(seDecimals, &QSpinBox::valueChanged, this, &TFormReportDesigner::objectEdited);
    for (auto* check : {chBold, chWrap, chFrame, chZeroBlank})
        connect(check, &QCheckBox::toggled, this, &TFormReportDesigner::objectEdited);

    // The editors are already connected at this point; the loading_ flag keeps this first fill
    // from being written back as an edit.
    showSelection();
    updateCaption();
    canvas->setFocus();
}

void TFormReportDesigner::updateCaption()
{
    setWindowTitle(QStringLiteral("打印格式设计 - ") + QFileInfo(fileName_).fileName() +
                   (model_.modified() ? QStringLiteral(" *") : QString()));
}

// For edits made through the dialog. The callers follow it with showSelection(), because it
// refreshes the canvas and the title but not the editors.
void TFormReportDesigner::changed()
{
    canvas->relayout();
    updateCaption();
}

// Loads the page that fits the selection: the object if there is one, else the band, else the
// page. While loading_ is set the edit handlers return at once; without it the first setValue
// would call objectEdited while the other boxes still held the previous object's values.
void TFormReportDesigner::showSelection()
{
    loading_ = true;
    const ReportTemplate& t = model_.report();
    if (const ReportObject* o = model_.selectedObject()) {
        properties->setCurrentIndex(2);
        edText->setText(o->text);
        const double values[4] = {o->rect.x(), o->rect.y(), o->rect.width(), o->rect.height()};
        for (int i = 0; i < 4; ++i)
            seRect[i]->setValue(values[i]);
        cbFont->setCurrentText(o->font.family);
        seFontSize->setValue(o->font.size);
        chBold->setChecked(o->font.bold);
        // Only the horizontal part has an editor. Whatever is neither centred nor right, such as
        // justified text, shows as left.
        cbAlign->setCurrentIndex(o->alignment & Qt::AlignHCenter ? 1 : o->alignment & Qt::AlignRight ? 2 : 0);
        chWrap->setChecked(o->wrap);
        chFrame->setChecked(o->frame == FrameAll);
        seDecimals->setValue(o->decimals);
        chZeroBlank->setChecked(o->zeroBlank);
        cbBarcode->setCurrentText(o->barcode);
        cbBarcode->setEnabled(o->kind == ObjectKind::Barcode);
        // Editors that do not apply are disabled but still filled, because objectEdited reads them
        // for each kind of object and would otherwise copy another object's settings.
        const bool text = o->kind == ObjectKind::Text;
        for (QWidget* w : {static_cast<QWidget*>(cbFont), static_cast<QWidget*>(seFontSize),
                           static_cast<QWidget*>(chBold), static_cast<QWidget*>(cbAlign),
                           static_cast<QWidget*>(chWrap), static_cast<QWidget*>(seDecimals),
                           static_cast<QWidget*>(chZeroBlank)})
            w->setEnabled(text);
    } else if (const Band* b = model_.selectedBand()) {
        properties->setCurrentIndex(1);
        edBandKind->setText(BandCaption(b->kind));
        seBandHeight->setValue(b->height);
        cbDataset->setCurrentText(b->dataset);
        seRowsPerPage->setValue(b->rowsPerPage);
        seColumns->setValue(b->columns);
        seColumnWidth->setValue(b->columnWidth);
        edGroupBy->setText(b->groupBy);
        chStretch->setChecked(b->stretch);
        chNewPage->setChecked(b->startNewPage);
        const bool master = b->kind == BandKind::MasterData;
        for (QWidget* w : {static_cast<QWidget*>(cbDataset), static_cast<QWidget*>(seRowsPerPage),
                           static_cast<QWidget*>(seColumns), static_cast<QWidget*>(seColumnWidth)})
            w->setEnabled(master);
        edGroupBy->setEnabled(b->kind == BandKind::GroupHeader);
    } else {
        properties->setCurrentIndex(0);
        const Page& page = t.page;
        cbPaper->setCurrentText(page.paper.isEmpty() || !kPapers.contains(page.paper) ? kCustomPaper : page.paper);
        // A custom page shows its stored size; a named paper shows the size looked up by name, and
        // its boxes stay locked below.
        QSizeF size = page.paper.isEmpty() ? page.size : PaperSize(page.paper);
        sePaperWidth->setValue(size.width());
        sePaperHeight->setValue(size.height());
        const bool custom = cbPaper->currentText() == kCustomPaper;
        sePaperWidth->setEnabled(custom);
        sePaperHeight->setEnabled(custom);
        chLandscape->setChecked(page.landscape);
        const double margins[4] = {page.margins.left(), page.margins.top(), page.margins.right(), page.margins.bottom()};
        for (int i = 0; i < 4; ++i)
            seMargins[i]->setValue(margins[i]);
    }
    btDelete->setEnabled(model_.selectedObject() != nullptr);
    btDeleteBand->setEnabled(model_.selectedBand() != nullptr);
    for (auto* b : {btText, btLine, btBox, btImage, btBarcode})
        b->setEnabled(model_.selectedBand() != nullptr);
    // Must be reached on every path: an early return above would leave the flag set, and the
    // property pages would silently stop taking edits.
    loading_ = false;
}

void TFormReportDesigner::pageEdited()
{
    if (loading_)
        return;
    Page page = model_.report().page;
    const QString paper = cbPaper->currentText();
    // With A4 set, choosing the custom entry first copies A4's size and clears the name. The next
    // edit, say a width of 100, finds the name empty and takes both boxes. For a named paper
    // page.size is left alone.
    if (paper == kCustomPaper) {
        if (!page.paper.isEmpty()) {
            // Switching to a custom size starts from the named paper's.
            page.size = PaperSize(page.paper);
            page.paper.clear();
        } else {
            page.size = QSizeF(sePaperWidth->value(), sePaperHeight->value());
        }
    } else {
        page.paper = paper;
    }
    page.landscape = chLandscape->isChecked();
    page.margins = QMarginsF(seMargins[0]->value(), seMargins[1]->value(), seMargins[2]->value(), seMargins[3]->value());
    model_.setPage(page);
    changed();
    showSelection();
}

void TFormReportDesigner::bandEdited()
{
    if (loading_ || !model_.selectedBand())
        return;
    // Works on a copy and hands all settings over in one call, so the model never holds half of an
    // edit.
    Band b = *model_.selectedBand();
    b.height = seBandHeight->value();
    b.dataset = cbDataset->currentText().trimmed();
    b.rowsPerPage = seRowsPerPage->value();
    b.columns = seColumns->value();
    b.columnWidth = seColumnWidth->value();
    b.groupBy = edGroupBy->text().trimmed();
    b.stretch = chStretch->isChecked();
    b.startNewPage = chNewPage->isChecked();
    // A dataset belongs to a master data band here; for other kinds the name is dropped, whatever
    // the disabled box shows.
    if (b.kind != BandKind::MasterData)
        b.dataset.clear();
    model_.setBandSettings(model_.band(), b);
    changed();
    showSelection();
}

void TFormReportDesigner::objectEdited()
{
    const ReportObject* current = model_.selectedObject();
    if (loading_ || !current)
        return;
    // Starting from a copy keeps what has no editor: fill, line width, embedded image and vertical
    // alignment.
    ReportObject o = *current;
    o.text = edText->text();
    o.rect = QRectF(seRect[0]->value(), seRect[1]->value(), seRect[2]->value(), seRect[3]->value());
    o.font.family = cbFont->currentText().trimmed();
    o.font.size = seFontSize->value();
    o.font.bold = chBold->isChecked();
    const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // Replaces the horizontal part and keeps the vertical one: AlignVCenter with AlignRight and
    // index 1 becomes AlignVCenter with AlignHCenter. A combo without a current entry gives -1,
    // which max() turns into left.
    o.alignment = (o.alignment & Qt::AlignVertical_Mask) | horizontal[std::max(0, cbAlign->currentIndex())];
    o.wrap = chWrap->isChecked();
    // The check stands for a full frame; a partial one is kept while it is not touched.
    if (chFrame->isChecked() != (current->frame == FrameAll))
        o.frame = chFrame->isChecked() ? FrameAll : FrameNone;
    o.decimals = seDecimals->value();
    o.zeroBlank = chZeroBlank->isChecked();
    // For other kinds the box may still show the type of an object selected earlier, so it must
    // not be copied.
    if (o.kind == ObjectKind::Barcode)
        o.barcode = cbBarcode->currentText();
    model_.setSelectedObject(o);
    changed();
    showSelection();
}

void TFormReportDesigner::addBand(BandKind kind)
{
    // A negative result means the model did not add the band, which the user is told as the kind
    // being there already.
    if (model_.addBand(kind) < 0) {
        MsgBox(this, QStringLiteral("报表中已有[") + BandCaption(kind) + QStringLiteral("]栏！"), kCaption,
               mb::Ok | mb::IconWarning);
        return;
    }
    changed();
    showSelection();
}

// The new object starts in the band's top left corner. Giving the canvas the focus lets the arrow
// keys work at once.
void TFormReportDesigner::addObject(ObjectKind kind)
{
    if (model_.band() < 0)
        return;
    model_.addObject(model_.band(), kind, QPointF(0, 0));
    changed();
    showSelection();
    canvas->setFocus();
}

// The field goes into the selected band, or else into the first master data band: with such bands
// at 1 and 3 and nothing selected, the loop stops at 1. If there is none either, the user is asked
// to choose.
void TFormReportDesigner::insertField(const QString& reference)
{
    int band = model_.band();
    if (band < 0) {
        const auto& bands = model_.report().bands;
        for (int i = 0; i < bands.size() && band < 0; ++i)
            if (bands[i].kind == BandKind::MasterData)
                band = i;
    }
    if (band < 0) {
        MsgBox(this, QStringLiteral("请先选择要插入字段的栏！"), kCaption, mb::Ok | mb::IconWarning);
        return;
    }
    model_.addObject(band, ObjectKind::Text, QPointF(0, 0), reference);
    changed();
    showSelection();
    canvas->setFocus();
}

void TFormReportDesigner::deleteSelection()
{
    if (model_.deleteSelected()) {
        changed();
        showSelection();
    }
}

// False when the file could not be written. The modified mark is cleared only after a successful
// write, so after a failure the star stays and reject() keeps the window open.
bool TFormReportDesigner::Save()
{
    try {
        TemplateStore::SaveFile(fileName_, model_.report());
    } catch (const TemplateError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kCaption, mb::IconWarning);
        return false;
    }
    model_.setModified(false);
    updateCaption();
    return true;
}

bool TFormReportDesigner::Preview()
{
    // Preview fills gaps in its own copy, so the supplied data stays as it was. Each dataset named
    // by the template or a band but not supplied is added empty, which lets a layout be previewed
    // without real data.
    QHash<QString, Dataset> datasets = data_.datasets;
    // Looks through the keys one by one because QHash finds exact matches only: with "detail"
    // supplied, "Detail" counts as present. It searches the growing copy, so a name needed twice
    // is added once.
    const auto supplied = [&](const QString& name) {
        for (auto it = datasets.begin(); it != datasets.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QStringList needed = model_.report().datasets;
    for (const Band& b : model_.report().bands)
        if (!b.dataset.isEmpty())
            needed << b.dataset;
    for (const QString& name : needed)
        if (!supplied(name))
            datasets.insert(name, Dataset{});
    return ShowReport(this, model_.report(), datasets, data_.variables);
}

// The exit button, Escape and the window's close button all end here. Cancel keeps the window
// open, and so does Yes when saving fails; No closes and drops the changes.
void TFormReportDesigner::reject()
{
    if (model_.modified()) {
        const int answer = MsgBox(this, QStringLiteral("打印格式已修改，是否保存？"), kCaption,
                                  mb::YesNoCancel | mb::IconQuestion);
        if (answer == mb::IdCancel)
            return;
        if (answer == mb::IdYes && !Save())
            return;
    }
    QDialog::reject();
}

// Runs the designer modally and returns when it is closed. The data may be null: the designer then
// gets an empty set, and the fields and dataset names come from the template alone. A file that
// cannot be loaded is reported and no window opens.
void DesignReport(QWidget* owner, const QString& fileName, const ReportData* data)
{
    ReportTemplate t;
    try {
        t = TemplateStore::LoadFile(fileName);
    } catch (const TemplateError& e) {
        MsgBoxWithReason(owner, QStringLiteral("打印格式文件(") + fileName + QStringLiteral(")无法打开！"), e.text(),
                         kCaption, mb::IconWarning);
        return;
    }
    TFormReportDesigner designer(fileName, std::move(t), data ? *data : ReportData{}, owner);
    designer.exec();
}

// Installs the designer as a hook in PrintFormats, so it has to run before that hook is used. The
// family argument is ignored; the file name alone decides what is opened.
void RegisterReportDesigner()
{
    PrintFormats::DesignTemplate = [](QWidget* owner, PrintFormats::Family, const QString& fileName,
                                      const ReportData* data) { DesignReport(owner, fileName, data); };
}

}  // namespace report
