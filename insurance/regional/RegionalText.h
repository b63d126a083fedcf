// Texts as the regional vendors exchange them: GBK bytes, and XML requests with one value per
// element, read back by element name.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace regional {

QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);

// The elements of one request in their order; a value is escaped, so "&" or "<" in a name stays
// one value.
class XmlRequest {
public:
    XmlRequest& add(const QString& name, const QString& value = QString());
    XmlRequest& add(const QString& name, double value);
    // A nested element (a dataset's rows), already written.
    XmlRequest& addRaw(const QString& name, const QString& innerXml);
    QString inner() const { return inner_; }
    // The declaration and the input element around the elements.
    QString document() const;

private:
    QString inner_;
};

// Numbers in their shortest decimal form.
QString ShortNumber(double value);

// An answer's root children by name, their text; children of the root's children listed in order.
struct XmlAnswer {
    bool valid = false;
    QMap<QString, QString> values;
    QList<QMap<QString, QString>> rows;  // each child of the root with its own children
    std::optional<QString> text(const QString& name) const;
    // The element as a number; empty when missing or not a number.
    std::optional<double> number(const QString& name) const;
};
XmlAnswer ParseAnswer(const QString& xml);

// A positional answer's fields: the text split at the separator alone (a blank or a quote stays in
// its field), exactly count of them, those the answer lacks empty.
QStringList Fields(const QString& text, const QString& separator, int count);

}  // namespace regional
