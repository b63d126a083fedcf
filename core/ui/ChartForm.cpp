#include "ui/ChartForm.h"

#include "session/DMForm.h"
#include "db/RowSet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QStringList kTypeTexts = {QStringLiteral("柱状"), QStringLiteral("饼状"), QStringLiteral("曲线")};
// The cost columns an operator without the cost right does not see; a field is left out when its
// name occurs anywhere in this text.
const QString kCostFields = QStringLiteral("[XSCB][XSML][XSMLL]");

QString fieldName(const QAbstractItemModel& model, int column)
{
    // The grid's row-set model titles its columns for the user; its fields keep their names.
    // (rowSet() has no const form; it is only read here.)
    if (auto* rows = qobject_cast<RowSetModel*>(const_cast<QAbstractItemModel*>(&model)))
        if (column < rows->rowSet().columns().size())
            return rows->rowSet().columns()[column].name;
    const QString name = model.headerData(column, Qt::Horizontal, Qt::UserRole).toString();
    return name.isEmpty() ? model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : name;
}

int columnOf(const QAbstractItemModel& model, const QString& name)
{
    for (int c = 0; c < model.columnCount(); ++c)
        if (fieldName(model, c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant valueAt(const QAbstractItemModel& model, int row, int column)
{
    const QModelIndex index = model.index(row, column);
    const QVariant v = model.data(index, Qt::EditRole);
    return v.isValid() ? v : model.data(index, Qt::DisplayRole);
}

bool isFloatColumn(const QAbstractItemModel& model, int column)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        const QVariant v = valueAt(model, r, column);
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            continue;
        return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
    }
    return false;
}

// One comparison of the row condition: field, operator and a text or number to compare with.
struct Comparison {
    int column = -1;
    QString op;
    QVariant literal;  // QString or double
};

std::optional<QList<Comparison>> parseCondition(const QString& text, const QAbstractItemModel& model)
{
    QList<Comparison> result;
    int i = 0;
    const int n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    auto word = [&]() -> QString {
        skipBlanks();
        const int start = i;
        while (i < n && (text[i].isLetterOrNumber() || text[i] == u'_'))
            ++i;
        return text.mid(start, i - start);
    };
    for (;;) {
        skipBlanks();
        QString name;
        if (i < n && text[i] == u'[') {
            const int close = text.indexOf(u']', i);
            if (close < 0)
                return std::nullopt;
            name = text.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            name = word();
        }
        Comparison c;
        c.column = columnOf(model, name);
        if (name.isEmpty() || c.column < 0)
            return std::nullopt;
        skipBlanks();
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (text.mid(i).startsWith(QLatin1String(op))) {
                c.op = QLatin1String(op);
                i += int(c.op.size());
                break;
            }
        }
        if (c.op.isEmpty())
            return std::nullopt;
        skipBlanks();
        if (i < n && text[i] == u'\'') {
            QString literal;
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                if (text[i] == u'\'') {
                    if (i + 1 < n && text[i + 1] == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += text[i++];
            }
            c.literal = literal;
        } else {
            const int start = i;
            while (i < n && (text[i].isDigit() || text[i] == u'.' || text[i] == u'-' || text[i] == u'+'))
                ++i;
            bool ok = false;
            const double x = text.mid(start, i - start).toDouble(&ok);
            if (!ok)
                return std::nullopt;
            c.literal = x;
        }
        result << c;
        skipBlanks();
        if (i >= n)
            return result;
        if (word().compare(QLatin1String("and"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
    }
}

bool holds(int order, const QString& op)
{
    if (op == QLatin1String("="))
        return order == 0;
    if (op == QLatin1String("<>"))
        return order != 0;
    if (op == QLatin1String("<"))
        return order < 0;
    if (op == QLatin1String(">"))
        return order > 0;
    if (op == QLatin1String("<="))
        return order <= 0;
    return order >= 0;
}

// The rows the chart draws: the report's rows that meet its condition. An empty value compares
// as an empty text or as zero.
class ConditionRows : public QSortFilterProxyModel {
public:
    ConditionRows(QObject* parent, QList<Comparison> condition)
        : QSortFilterProxyModel(parent), condition_(std::move(condition))
    {
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QAbstractItemModel& m = *sourceModel();
        for (const Comparison& c : condition_) {
            const QVariant v = valueAt(m, row, c.column);
            int order = 0;
            if (c.literal.typeId() == QMetaType::Double) {
                const double x = v.toDouble();
                const double y = c.literal.toDouble();
                order = x < y ? -1 : (x > y ? 1 : 0);
            } else {
                order = v.toString().compare(c.literal.toString());
            }
            if (!holds(order, c.op))
                return false;
        }
        return true;
    }

private:
    QList<Comparison> condition_;
};

// "12.5", "33.33", "50": at most two decimals, as the chart's percentages show.
QString shortNumber(double x)
{
    QString s = QString::number(x, 'f', 2);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

// A category axis keeps one of equal labels only; invisible marks keep rows with equal names apart.
QStringList distinctLabels(const QStringList& labels)
{
    QStringList result;
    for (const QString& label : labels) {
        QString l = label;
        while (result.contains(l))
            l += QChar(0x200B);
        result << l;
    }
    return result;
}

}  // namespace

TFormChart::TFormChart(QWidget* owner, const QString& title, const QString& categoryField, const QString& valueField,
                       const QString& filter, QAbstractItemModel* dataSet)
    : QDialog(owner ? owner : (FormDM ? FormDM->MainForm.data() : nullptr)),  // centred on the main window
      title_(title),
      categoryField_(categoryField),
      valueField_(valueField),
      dataSet_(dataSet)
{
    setObjectName(QStringLiteral("FormChart"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(title + QStringLiteral("分析"));
    resize(707, 520);

    QList<Comparison> condition;
    if (dataSet_ && !filter.trimmed().isEmpty()) {
        if (auto parsed = parseCondition(filter, *dataSet_))
            condition = *parsed;
        else
            qWarning("TFormChart: row condition not understood, all rows drawn: %s", qPrintable(filter));
    }
    rows_ = new ConditionRows(this, condition);
    rows_->setSourceModel(dataSet_);

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setBackgroundPen(Qt::NoPen);
    QLinearGradient background(QPointF(0, 0), QPointF(0, 1));
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, Qt::yellow);
    background.setColorAt(1, QColor(0xE3, 0xE3, 0xE3));
    chart->setBackgroundBrush(background);
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(Qt::blue);

    Series1 = new QBarSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    bars_ = new QBarSet(QString());
    bars_->setColor(Qt::red);
    Series1->append(bars_);
    Series1->setLabelsVisible(true);
    Series1->setLabelsFormat(QStringLiteral("@value"));
    Series1->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    Series2 = new QPieSeries;
    Series2->setObjectName(QStringLiteral("Series2"));
    Series3 = new QLineSeries;
    Series3->setObjectName(QStringLiteral("Series3"));
    Series3->setColor(Qt::red);
    Series3->setPointsVisible(false);
    Series3->setPointLabelsVisible(true);
    Series3->setPointLabelsFormat(QStringLiteral("@yPoint"));
    chart->addSeries(Series1);
    chart->addSeries(Series2);
    chart->addSeries(Series3);
    axisX_ = new QBarCategoryAxis;
    axisY_ = new QValueAxis;
    chart->addAxis(axisX_, Qt::AlignBottom);
    chart->addAxis(axisY_, Qt::AlignLeft);
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(Series1), static_cast<QAbstractSeries*>(Series3)}) {
        s->attachAxis(axisX_);
        s->attachAxis(axisY_);
    }
    axisX_->setVisible(false);
    axisY_->setVisible(false);

    DBChart1 = new QChartView(chart, this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setFrameShape(QFrame::NoFrame);
    DBChart1->setRenderHint(QPainter::Antialiasing);

    auto* panel = new QWidget(this);
    panel->setFixedWidth(170);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);

    rg1 = new QGroupBox(QStringLiteral("图表类型"), panel);
    rg1->setObjectName(QStringLiteral("rg1"));
    types_ = new QButtonGroup(this);
    auto* typeLayout = new QGridLayout(rg1);
    for (int i = 0; i < kTypeTexts.size(); ++i) {
        auto* b = new QRadioButton(kTypeTexts[i], rg1);
        types_->addButton(b, i);
        typeLayout->addWidget(b, 0, i);  // three columns
    }
    types_->button(0)->setChecked(true);

    rg2 = new QGroupBox(QStringLiteral("数据类型"));
    rg2->setObjectName(QStringLiteral("rg2"));
    values_ = new QButtonGroup(this);
    auto* valueLayout = new QVBoxLayout(rg2);
    if (dataSet_) {
        const bool hideCost = FormDM && FormDM->Settings.HideCost;
        for (int c = 0; c < dataSet_->columnCount(); ++c) {
            if (!isFloatColumn(*dataSet_, c))
                continue;
            const QString name = fieldName(*dataSet_, c);
            if (hideCost && !name.isEmpty() && kCostFields.contains(name))
                continue;
            QString text = dataSet_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.isEmpty())
                text = name;
            const int bar = text.indexOf(u'|');
            if (bar >= 0)
                text.remove(bar, 1);  // a two-level title reads as one
            auto* b = new QRadioButton(text, rg2);
            values_->addButton(b, int(fields_.size()));
            valueLayout->addWidget(b);
            fields_ << name;
        }
    }
    valueLayout->addStretch();
    if (!fields_.isEmpty()) {
        const auto chosen = std::find_if(fields_.cbegin(), fields_.cend(), [&](const QString& f) {
            return f.compare(valueField, Qt::CaseInsensitive) == 0;
        });
        values_->button(chosen == fields_.cend() ? 0 : int(chosen - fields_.cbegin()))->setChecked(true);
    }
    auto* scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rg2);

    btExit = new QPushButton(QStringLiteral("退出[&E]"), panel);
    btExit->setObjectName(QStringLiteral("btExit"));
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    panelLayout->addWidget(rg1);
    panelLayout->addWidget(scroll, 1);
    panelLayout->addWidget(btExit);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBChart1, 1);
    layout->addWidget(panel);

    connect(types_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            rg1Click();
    });
    connect(values_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            rg2Click();
    });
    Refresh();
}

TFormChart::~TFormChart() = default;

int TFormChart::ChartType() const
{
    return types_->checkedId();
}

int TFormChart::DataIndex() const
{
    return values_->checkedId();
}

bool TFormChart::View3D() const
{
    return DBChart1->chart()->isDropShadowEnabled();
}

bool TFormChart::AxesVisible() const
{
    return axisX_->isVisible() && axisY_->isVisible();
}

void TFormChart::rg1Click()
{
    Refresh();
}

void TFormChart::rg2Click()
{
    Refresh();
}

void TFormChart::Refresh()
{
    if (!dataSet_)
        return;
    if (bars_->count() > 0)
        bars_->remove(0, bars_->count());
    Series2->clear();
    Series3->clear();
    axisX_->clear();

    const int type = std::max(ChartType(), 0);
    QChart* chart = DBChart1->chart();
    chart->setTitle(title_ + kTypeTexts[type] + QStringLiteral("图"));
    // Qt Charts draws flat; depth is shown by the shadow of the plot for bars and pie.
    chart->setDropShadowEnabled(type != 2);
    axisX_->setVisible(type != 1);
    axisY_->setVisible(type != 1);

    const int value = DataIndex() >= 0 ? columnOf(*dataSet_, fields_[DataIndex()]) : -1;
    if (value < 0)
        return;
    const int category = columnOf(*dataSet_, categoryField_);
    QStringList labels;
    QList<double> values;
    for (int r = 0; r < rows_->rowCount(); ++r) {
        labels << (category >= 0 ? rows_->index(r, category).data(Qt::DisplayRole).toString() : QString());
        const QModelIndex v = rows_->index(r, value);
        const QVariant x = v.data(Qt::EditRole);
        values << (x.isValid() ? x : v.data(Qt::DisplayRole)).toDouble();
    }

    switch (type) {
    case 0:
        bars_->append(values);
        break;
    case 1: {
        double total = 0;
        for (double x : values)
            total += std::abs(x);
        for (int i = 0; i < values.size(); ++i) {
            const double share = total > 0 ? std::abs(values[i]) / total * 100 : 0;
            QPieSlice* slice = Series2->append(labels[i], std::abs(values[i]));
            slice->setLabel(labels[i] + u' ' + shortNumber(share) + QStringLiteral(" %"));
            slice->setLabelVisible(true);
        }
        break;
    }
    default:
        for (int i = 0; i < values.size(); ++i)
            Series3->append(i, values[i]);
        break;
    }
    axisX_->setCategories(distinctLabels(labels));
    double low = 0;
    double high = 0;
    for (double x : values) {
        low = std::min(low, x);
        high = std::max(high, x);
    }
    if (high <= low)
        high = low + 1;
    axisY_->setRange(low, high + (high - low) * 0.1);  // room for the value labels
    axisY_->applyNiceNumbers();
}
