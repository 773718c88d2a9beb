#pragma once
// A small reader of the three statements the API window composes: a Declare, a Const and a
// Type block, in the 32-bit form or the 64-bit (PtrSafe) one. It knows Basic's names, literals and
// parameter forms well enough to refuse what the language would refuse; it knows nothing of the
// catalogue, the DLLs or which structures exist (callers check those with what it returns).
#include <QString>
#include <QStringList>

namespace pendrel::catalogue::check {

enum class Form { Vb32, Vba64 };

struct Parameter {
    bool byVal = false;
    QString name;
    QString type; // "Long", "String", "Any", a structure name ...
};

struct Declare {
    bool isFunction = false;
    QString name;
    QString lib;
    QString entry; // the Alias, else the name
    QList<Parameter> parameters;
    QString resultType; // empty for a Sub
};

struct Member {
    QString name;
    QString type; // "Long", "String * 260", a structure name ...
};

struct TypeBlock {
    QString name;
    QList<Member> members;
};

// The structure a type names, or an empty string for Basic's own types.
QString structureOf(const QString& type, Form form);

bool isKeyword(const QString& word);

// Each parse takes the composed text (scope word first, as the window composes it, with its
// final CR LF) and returns false with the reason in *why when Basic would refuse it.
bool parseDeclare(const QString& text, Form form, Declare* out, QString* why);
bool parseConst(const QString& text, QString* name, QString* why);
bool parseType(const QString& text, Form form, TypeBlock* out, QString* why);

} // namespace pendrel::catalogue::check
