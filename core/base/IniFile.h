// A settings file with the Windows INI rules: sections and keys match without regard to case,
// lines the program does not know are kept, every write goes to the file at once, and every read
// sees what another program wrote last. Text is UTF-8, or GBK for the files whose format is GBK
// (receipt-ticket layouts): the same rules, only the bytes on disk differ.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class IniError : public std::runtime_error {
public:
    explicit IniError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class IniFile {
public:
    enum class Encoding { Utf8, Gbk };
    explicit IniFile(const QString& fileName, Encoding encoding = Encoding::Utf8);

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Integers in decimal, or hexadecimal with "0x" or "$"; anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Booleans are integers: non-zero is true; a value that is not an integer gives the default.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    double ReadFloat(const QString& section, const QString& key, double def) const;

    // Each write reads the file afresh, changes one key and replaces the file, under a lock, so
    // that two programs writing different keys both keep their key. Throws IniError on failure.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);

    // Several keys written (a value) or deleted (none) in order by one such replacement: the
    // same file as the single writes one after another, for one lock and one write.
    struct Change {
        QString section, key;
        std::optional<QString> value;
    };
    void Apply(const QList<Change>& changes);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const;  // the keys, in file order
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

private:
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        QString name;   // section or key, as written
        QString value;  // keys: the value as written, untrimmed
        QString raw;
    };
    struct Content {
        QList<Line> lines;
        QString eol = QStringLiteral("\n");
    };

    Content load() const;
    Content parse(const QByteArray& bytes) const;
    QByteArray encode(const QString& text) const;
    void update(const std::function<bool(Content&)>& change);  // locked read-change-write
    static bool setValue(Content& c, const QString& section, const QString& key, const QString& value);
    static bool removeKey(Content& c, const QString& section, const QString& key);
    static int findSection(const Content& c, const QString& section);
    static int findKey(const Content& c, int sectionLine, const QString& key);
    const Line* findValue(const Content& c, const QString& section, const QString& key) const;

    QString fileName_;
    Encoding encoding_ = Encoding::Utf8;
};
