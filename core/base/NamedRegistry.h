// Factories registered under a name by the subsystem that builds what they make.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

template <class Factory>
class NamedRegistry {
public:
    void add(const QString& name, Factory factory) { map_.insert(name, std::move(factory)); }
    void remove(const QString& name) { map_.remove(name); }
    bool has(const QString& name) const { return map_.contains(name); }
    // The names registered, sorted.
    QStringList names() const { return map_.keys(); }
    // The factory under exactly that name, or null.
    const Factory* find(const QString& name) const
    {
        const auto it = map_.constFind(name);
        return it == map_.constEnd() ? nullptr : &it.value();
    }

private:
    QMap<QString, Factory> map_;
};
