// The libraries compile in batches of sources (CMake's unity build): several .cpp files
// become one unit, so what one file keeps to itself is seen by the files after it in its
// batch. Where two files' helpers share a name, a call could pick the other file's overload
// without a word from the compiler, and which files share a batch changes as files are
// added. This test reads the sources and keeps every file-local name unique, using
// directives and macros inside their file, and every header guarded.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <optional>
#include <vector>

namespace
{

// A piece of source text with the 1-based line it starts on. tokenize() also uses it for a whole
// preprocessor line.
struct Token {
    QString text;
    int line = 0;
};

// A name found at namespace scope. clashes() reports a file-local one that another file has too; a
// name that is not file-local counts just as the other side of such a pair.
struct Declared {
    QString name;
    QString file;
    int line = 0;
    bool fileLocal = false;
};

// What scan() finds in one file, or scanTree() in many; the faults are finished messages that
// begin with the path.
struct Scanned {
    std::vector<Declared> names;
    QStringList faults;
};

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool isIdentifier(const QString &text)
{
    // The first character is enough, because tokenize() hands over whole identifiers or
    // punctuation.
    return !text.isEmpty() && isIdentifierStart(text.front());
}

// A macro's name: every letter upper case (Q_DECLARE_METATYPE, QT_BEGIN_NAMESPACE).
bool isMacroName(const QString &text)
{
    // Needs at least two characters, so a type called T is not taken for a macro.
    static const QRegularExpression macro(QStringLiteral("^[A-Z][A-Z0-9_]+$"));
    return macro.match(text).hasMatch();
}

// Splits a source into identifiers and punctuation ("::" is one token), leaving out comments,
// literals and preprocessor lines; the preprocessor lines go to `directives`.
std::vector<Token> tokenize(const QString &source, std::vector<Token> &directives)
{
    std::vector<Token> tokens;
    int line = 1;
    // Stays true over leading blanks, so an indented "#define" is still a directive, while a '#'
    // after other text is not.
    bool lineStart = true;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'#' && lineStart) {
            QString directive;
            // Continuation lines advance `line`, so the number of the first line is kept for the
            // message.
            const int at = line;
            while (i < n && source[i] != u'\n') {
                // A backslash before the line end joins the next line to the directive; otherwise
                // the rest of a macro's body would be read as declarations.
                if (source[i] == u'\\' && i + 1 < n && source[i + 1] == u'\n') {
                    ++line;
                    i += 2;
                    continue;
                }
                directive += source[i++];
            }
            directives.push_back({ directive.simplified(), at });
            continue;
        }
        lineStart = false;
        if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            // Stops on the line end and leaves it to the top of the loop, which counts it and sets
            // lineStart again.
            while (i < n && source[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(source[i] == u'*' && source[i + 1] == u'/')) {
                if (source[i] == u'\n')
                    ++line;
                ++i;
            }
            i += 2;
            continue;
        }
        // Has to come before the identifier rule, which would take the R as a name and leave the
        // quote to the ordinary string rule.
        if (c == u'R' && i + 1 < n && source[i + 1] == u'"') {
            const qsizetype open = source.indexOf(u'(', i + 2);
            // The closing mark repeats the delimiter between the quote and the parenthesis: R"x(
            // ends at )x", and R"( with no delimiter ends at )".
            const QString end = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const qsizetype close = source.indexOf(end, open);
            // A raw literal may span lines, so its line ends are added before jumping over it.
            line += int(source.mid(i, close + end.size() - i).count(u'\n'));
            i = close + end.size();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            ++i;
            while (i < n && source[i] != c) {
                // Skips the character after a backslash too, so an escaped quote does not end the
                // literal.
                if (source[i] == u'\\')
                    ++i;
                ++i;
            }
            ++i;
            continue;
        }
        // The prefix of a literal, such as the u in u'/', becomes an identifier of its own. In
        // "QChar kSlash = u'/'" it stands after the '=', where declaredName() has already stopped.
        if (isIdentifierStart(c)) {
            qsizetype j = i;
            while (j < n && isIdentifierPart(source[j]))
                ++j;
            tokens.push_back({ source.mid(i, j - i), line });
            i = j;
            continue;
        }
        if (c.isDigit()) {
            // Takes the digit separator with the number: the quote in 1'000 would otherwise open a
            // character literal and swallow the code after it.
            while (i < n && (source[i].isLetterOrNumber() || source[i] == u'.' || source[i] == u'\''))
                ++i;
            continue;
        }
        // Kept as one token, because declaredName() stops at a single ':' and must not stop inside
        // a qualified name.
        if (c == u':' && i + 1 < n && source[i + 1] == u':') {
            tokens.push_back({ QStringLiteral("::"), line });
            i += 2;
            continue;
        }
        tokens.push_back({ QString(c), line });
        ++i;
    }
    return tokens;
}

// Where a declaration at namespace scope starts after its attributes and template head.
size_t declarationStart(const std::vector<Token> &statement)
{
    // Loops because attributes and template heads can follow one another. For "template <typename
    // T> T pick(T a)" the five tokens of the head are skipped and the result is 5, the return
    // type. The result can reach the statement's size, so callers test it before indexing.
    size_t i = 0;
    while (i < statement.size()) {
        if (statement[i].text == u'[' && i + 1 < statement.size() && statement[i + 1].text == u'[') {
            while (i < statement.size() && statement[i].text != u']')
                ++i;
            i += 2;
        } else if (statement[i].text == u"template" && i + 1 < statement.size() && statement[i + 1].text == u'<') {
            // Counts nested brackets, so the head ends at the '>' that matches its first '<'.
            int depth = 0;
            for (++i; i < statement.size(); ++i) {
                if (statement[i].text == u'<')
                    ++depth;
                else if (statement[i].text == u'>' && --depth == 0)
                    break;
            }
            ++i;
        } else {
            break;
        }
    }
    return i;
}

bool isClassKey(const QString &text)
{
    return text == u"class" || text == u"struct" || text == u"union" || text == u"enum";
}

// Whether a declaration is a function's: its parameter list comes before any initializer.
bool declaresFunction(const std::vector<Token> &statement)
{
    // Parentheses inside template arguments do not count. In "std::function<void(int)> kCall =
    // ..." the first mark outside the brackets is the '=', so this is a variable although a '('
    // comes earlier.
    int angles = 0;
    for (size_t k = declarationStart(statement); k < statement.size(); ++k) {
        const QString &t = statement[k].text;
        if (t == u'<')
            ++angles;
        else if (t == u'>')
            --angles;
        else if (angles == 0 && (t == u'=' || isClassKey(t)))
            return false;
        else if (angles == 0 && t == u'(')
            return true;
    }
    return false;
}

// The name a declaration at namespace scope introduces, if it introduces one of its own: not
// an out-of-line definition (A::f), an operator or a macro's expansion.
std::optional<Token> declaredName(const std::vector<Token> &statement)
{
    const size_t i = declarationStart(statement);
    // An operator has no name that could clash, so the word anywhere in the statement means there
    // is nothing to record.
    for (size_t k = i; k < statement.size(); ++k)
        if (statement[k].text == u"operator")
            return std::nullopt;
    // A class key before any '(', '=' or '{' means the name follows it directly: "struct Row {"
    // gives Row, and "enum class Kind" gives Kind after the second keyword is skipped. A type
    // without a name gives nothing.
    for (size_t k = i; k < statement.size(); ++k) {
        const QString &t = statement[k].text;
        if (t == u'(' || t == u'=' || t == u'{')
            break;
        if (isClassKey(t)) {
            size_t m = k + 1;
            if (m < statement.size() && (statement[m].text == u"class" || statement[m].text == u"struct"))
                ++m;
            if (m < statement.size() && isIdentifier(statement[m].text))
                return statement[m];
            return std::nullopt;
        }
    }
    // Otherwise the name is the last identifier before the mark that ends the declarator: "const
    // int kSize = 1" gives kSize, "QString glyph(int kind)" gives glyph. Identifiers in template
    // arguments are picked up on the way too, but the name after the '>' replaces them.
    int angles = 0;
    std::optional<Token> last;
    bool qualified = false;
    for (size_t k = i; k < statement.size(); ++k) {
        const QString &t = statement[k].text;
        if (t == u'<') {
            ++angles;
        } else if (t == u'>') {
            --angles;
        } else if (angles == 0 && (t == u'(' || t == u'=' || t == u'{' || t == u'[' || t == u';' || t == u':')) {
            break;
        } else if (isIdentifier(t)) {
            last = statement[k];
            // True for the bar in "Foo::bar(", which defines a member declared elsewhere and so
            // introduces no name here.
            qualified = k > 0 && statement[k - 1].text == u"::";
        }
    }
    if (!last || qualified || isMacroName(last->text))
        return std::nullopt;
    return last;
}

bool isLiteralsNamespace(const QString &name)
{
    // The suffix match covers std::chrono_literals and, by ignoring case, names that end in
    // Literals. scan() lets a .cpp use such namespaces at namespace scope.
    return name.endsWith(QLatin1String("literals"), Qt::CaseInsensitive);
}

// Reads one file's declarations at namespace scope: file-local where they sit in an unnamed
// namespace or are static (a .cpp's using-declarations too, which the next files would see).
Scanned scan(const QString &path, const QString &source)
{
    Scanned result;
    // In a header, static names and using-declarations count as shared; names in an unnamed
    // namespace stay file-local there too.
    const bool header = path.endsWith(QLatin1String(".h"));
    std::vector<Token> directives;
    const std::vector<Token> tokens = tokenize(source, directives);

    // Each scope: whether it is a namespace (else a block), and whether it lies in an unnamed one.
    struct Scope {
        bool isNamespace;
        bool unnamed;
    };
    // The first entry is the file itself. popScope() never removes it, so scopes.back() is valid
    // throughout.
    std::vector<Scope> scopes { { true, false } };
    // A stray closing brace (a macro's, say) leaves the file's own scope in place.
    auto popScope = [&] {
        if (scopes.size() > 1)
            scopes.pop_back();
    };
    std::vector<Token> statement;
    // Records what the collected statement declares and empties it. It reads the innermost scope,
    // so it has to run before that scope is popped.
    auto finish = [&] {
        if (statement.empty())
            return;
        const bool unnamed = scopes.back().unnamed;
        const bool isStatic
            = statement.front().text == u"static" || (statement.size() > 1 && statement[1].text == u"static");
        if (statement.front().text == u"using") {
            if (statement.size() > 1 && statement[1].text == u"namespace") {
                QString target;
                // Joins the tokens again, so that std, "::" and chrono_literals become one name
                // for the check below.
                for (size_t k = 2; k < statement.size(); ++k)
                    target += statement[k].text;
                if (!header && !isLiteralsNamespace(target))
                    result.faults << QStringLiteral("%1:%2: \"using namespace %3\" at namespace scope reaches the "
                                                    "files after this one in its batch")
                                         .arg(path)
                                         .arg(statement.front().line)
                                         .arg(target);
            } else if (statement.size() > 2 && statement[2].text == u'=') {
                // An alias, "using Name = ...", introduces the name right after the keyword.
                result.names.push_back({ statement[1].text, path, statement[1].line, !header });
            } else if (!statement.empty()) {
                // A using-declaration introduces its last part: "using enginePaths::isBelow"
                // records isBelow.
                const Token &name = statement.back();
                if (isIdentifier(name.text))
                    result.names.push_back({ name.text, path, name.line, !header });
            }
        } else if (statement.front().text != u"namespace" && statement.front().text != u"friend") {
            if (const auto name = declaredName(statement))
                result.names.push_back({ name->text, path, name->line, unnamed || (isStatic && !header) });
        }
        statement.clear();
    };

    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        const bool atNamespaceScope = scopes.back().isNamespace;
        // Inside a block just the braces matter. The statement keeps its head, such as "QString
        // glyph ( int kind ) {", until the block closes and the head tells whether a ';' is still
        // to come.
        if (!atNamespaceScope) {
            if (token.text == u'{')
                scopes.push_back({ false, scopes.back().unnamed });
            else if (token.text == u'}')
                popScope();
            if (scopes.back().isNamespace) {
                // A block opened by a declaration at namespace scope has closed: a function's body
                // ends its declaration, a class's or an initializer's goes on to the ';'.
                if (declaresFunction(statement))
                    finish();
            }
            continue;
        }
        // Tested at the start of a statement, so "using namespace x" is not mistaken for an
        // opening. With no name before the '{' the namespace is unnamed, and namespaces nested in
        // it inherit that.
        if (statement.empty() && token.text == u"namespace") {
            size_t k = i + 1;
            QString name;
            while (k < tokens.size() && (isIdentifier(tokens[k].text) || tokens[k].text == u"::"))
                name += tokens[k++].text;
            if (k < tokens.size() && tokens[k].text == u'{') {
                scopes.push_back({ true, scopes.back().unnamed || name.isEmpty() });
                i = k;
                continue;
            }
        }
        if (statement.empty() && isMacroName(token.text)) {
            // A macro invocation at namespace scope, with or without a ';' after it.
            size_t k = i + 1;
            if (k < tokens.size() && tokens[k].text == u'(') {
                // Finds the ')' that matches the first '(', so that the arguments, as in
                // Q_DECLARE_METATYPE(Foo), do not look like a declaration.
                for (int depth = 0; k < tokens.size(); ++k) {
                    if (tokens[k].text == u'(')
                        ++depth;
                    else if (tokens[k].text == u')' && --depth == 0)
                        break;
                }
                if (k + 1 < tokens.size() && tokens[k + 1].text == u';')
                    ++k;
            }
            i = k;
            continue;
        }
        if (token.text == u'}') {
            finish();
            popScope();
        } else if (token.text == u';') {
            finish();
        } else if (token.text == u'{') {
            // The tokenizer drops string literals, so extern "C" { arrives as the lone word
            // extern. Its block counts as a namespace, which lets the declarations inside be read.
            if (statement.size() == 1 && statement.front().text == u"extern") {
                statement.clear();
                scopes.push_back({ true, scopes.back().unnamed });
            } else {
                // The brace joins the statement as the mark where declaredName() stops; the
                // contents of the block do not.
                statement.push_back(token);
                scopes.push_back({ false, scopes.back().unnamed });
            }
        } else {
            statement.push_back(token);
        }
    }

    // A .cpp's macro ends with it: one defined and left would change the files after it.
    static const QRegularExpression define(QStringLiteral("^#\\s*define\\s+(\\w+)"));
    static const QRegularExpression undef(QStringLiteral("^#\\s*undef\\s+(\\w+)"));
    static const QRegularExpression ifndef(QStringLiteral("^#\\s*ifndef\\s+(\\w+)"));
    // Macros defined and not yet undefined, with the line of the definition for the message.
    QHash<QString, int> open;
    QString guarded;
    bool pragmaOnce = false;
    for (const Token &directive : directives) {
        if (directive.text == u"#pragma once")
            pragmaOnce = true;
        if (const auto m = ifndef.match(directive.text); m.hasMatch()) {
            // Remembered for the very next directive, as any other one clears it at the end of the
            // loop. A #define is therefore exempt when it directly follows the #ifndef of the same
            // name.
            guarded = m.captured(1);
            continue;
        }
        if (const auto m = define.match(directive.text); m.hasMatch()) {
            // "#ifndef NOMINMAX / #define NOMINMAX": the same in every file that has it.
            if (m.captured(1) != guarded)
                open.insert(m.captured(1), directive.line);
        } else if (const auto m = undef.match(directive.text); m.hasMatch()) {
            open.remove(m.captured(1));
        }
        guarded.clear();
    }
    if (!header) {
        for (auto it = open.cbegin(); it != open.cend(); ++it)
            result.faults << QStringLiteral("%1:%2: the macro %3 stays defined after the file")
                                 .arg(path)
                                 .arg(it.value())
                                 .arg(it.key());
    } else if (!pragmaOnce) {
        result.faults << QStringLiteral("%1: a header without #pragma once").arg(path);
    }
    return result;
}

// Every file-local name that another file of the same sources also declares.
QStringList clashes(const std::vector<Declared> &names)
{
    // Holds pointers into `names`, which must stay unchanged while they are in use.
    QHash<QString, std::vector<const Declared *>> byName;
    for (const Declared &d : names)
        byName[d.name].push_back(&d);
    QStringList found;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        const auto &all = it.value();
        for (const Declared *local : all) {
            if (!local->fileLocal)
                continue;
            for (const Declared *other : all) {
                // Repeats within one file, such as overloads or a declaration and its definition,
                // are no clash. A local name is reported once, against the first other file found;
                // if it is local in two files, both get a message.
                if (other->file != local->file) {
                    found << QStringLiteral("%1:%2: %3 is also declared at %4:%5")
                                 .arg(local->file)
                                 .arg(local->line)
                                 .arg(local->name, other->file)
                                 .arg(other->line);
                    break;
                }
            }
        }
    }
    // The order of a QHash can differ between runs; sorting keeps the report stable.
    found.sort();
    return found;
}

Scanned scanTree(const QString &root, const QStringList &folders, const QStringList &leaveOut)
{
    Scanned all;
    for (const QString &folder : folders) {
        QDirIterator it(QDir(root).filePath(folder), { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(root).relativeFilePath(path);
            // A plain prefix test on the path relative to the root, so an entry can name one file
            // or a whole folder, and also matches any longer name that begins the same way.
            if (std::any_of(leaveOut.begin(), leaveOut.end(), [&](const QString &l) { return relative.startsWith(l); }))
                continue;
            QFile file(path);
            // An unreadable file becomes a fault, so it cannot drop out of the check unnoticed.
            if (!file.open(QIODevice::ReadOnly)) {
                all.faults << QStringLiteral("%1: cannot be read").arg(relative);
                continue;
            }
            Scanned one = scan(relative, QString::fromUtf8(file.readAll()));
            all.names.insert(all.names.end(), one.names.begin(), one.names.end());
            all.faults << one.faults;
        }
    }
    return all;
}

} // namespace

// scanner() tries the scan on small sources with known answers, and sources() then applies it to
// the real tree. Qt Test takes the rows of each from the slot with the same name and _data at the
// end.
class TestFileLocalNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scanner_data();
    void scanner();
    void sources_data();
    void sources();
};

void TestFileLocalNames::scanner_data()
{
    // The lists are compared whole, so a row must give its names in the order in which the source
    // declares them.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<QStringList>("shared");
    QTest::addColumn<int>("faults");
    QTest::newRow("unnamed namespace") << QStringLiteral(
        "namespace\n{\nconst int kSize = 1;\nQString glyph(int kind)\n{\n    return {};\n}\n"
        "struct Row\n{\n    int a;\n};\ntemplate <typename T> T pick(T a) { return a; }\n"
        "std::function<void(int)> kCall = [](int) {};\ntemplate <class T> struct Box;\n"
        "template <class T> T twice(T a)\n{\n    return a;\n}\nQChar kSlash = u'/';\n} // namespace\n")
                                       << QStringList { u"kSize"_qs, u"glyph"_qs, u"Row"_qs, u"pick"_qs, u"kCall"_qs,
                                              u"Box"_qs, u"twice"_qs, u"kSlash"_qs }
                                       << QStringList {} << 0;
    QTest::newRow("static and shared") << QStringLiteral(
        "static int count(const char *s) { return 0; }\nQString Foo::bar() const { return {}; }\n"
        "namespace util\n{\nint size(int a)\n{\n    return a;\n}\n} // namespace util\n"
        "bool operator==(const A &, const A &);\nQ_DECLARE_METATYPE(Foo)\nint later();\n")
                                       << QStringList { u"count"_qs } << QStringList { u"size"_qs, u"later"_qs } << 0;
    // Words inside strings, comments and raw literals must not turn up as names, and 1'000 must
    // not start a character literal.
    QTest::newRow("literals skipped") << QStringLiteral(
        "namespace\n{\nconst char *kText = \"namespace { int no; }\";\nconst int kBig = 1'000;\n"
        "// int commented;\n/* int hidden; */\nconst auto kRaw = R\"(int raw;)\";\n} // namespace\n")
                                      << QStringList { u"kText"_qs, u"kBig"_qs, u"kRaw"_qs } << QStringList {} << 0;
    // The two faults are HELPER, which is never undefined, and the directive for syncJobPages. The
    // literals namespace, the guarded NOMINMAX and the undefined DONE cause none.
    QTest::newRow("leaks") << QStringLiteral(
        "#define HELPER 1\nusing namespace syncJobPages;\nusing namespace std::chrono_literals;\n"
        "using enginePaths::isBelow;\n#ifndef NOMINMAX\n#define NOMINMAX\n#endif\n#define DONE\n#undef DONE\n")
                           << QStringList { u"isBelow"_qs } << QStringList {} << 2;
}

void TestFileLocalNames::scanner()
{
    QFETCH(QString, source);
    QFETCH(QStringList, local);
    QFETCH(QStringList, shared);
    QFETCH(int, faults);
    // The name ends in .cpp, so the rules for sources apply and not those for headers.
    const Scanned scanned = scan(QStringLiteral("a.cpp"), source);
    QStringList gotLocal, gotShared;
    for (const Declared &d : scanned.names)
        (d.fileLocal ? gotLocal : gotShared) << d.name;
    QCOMPARE(gotLocal, local);
    QCOMPARE(gotShared, shared);
    QCOMPARE(scanned.faults.size(), faults);

    // The same helper in a second file is a clash; a name the other file only shares is one too.
    std::vector<Declared> both = scanned.names;
    // The copies are marked as shared, so just the local names of a.cpp are reported, once each:
    // the eight of the first row give eight clashes.
    for (Declared d : scanned.names) {
        d.file = QStringLiteral("b.cpp");
        d.fileLocal = false;
        both.push_back(d);
    }
    QCOMPARE(clashes(both).size(), local.size());
}

void TestFileLocalNames::sources_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("leaveOut");
    // The core and the view libraries (the view sees the core's headers); the tests' support.
    QTest::newRow("libraries") << QStringList { u"src"_qs }
                               << QStringList { u"src/l10n/generator"_qs, u"src/main.cpp"_qs };
    QTest::newRow("test support") << QStringList { u"tests/support"_qs } << QStringList {};
}

void TestFileLocalNames::sources()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, leaveOut);
    // Resolves the ".." parts, so that the relative paths in scanTree() match the entries to leave
    // out.
    const QString root = QDir(QStringLiteral(TARNWICK_TEST_DATA_DIR "/../..")).canonicalPath();
    const Scanned scanned = scanTree(root, folders, leaveOut);
    // A wrong root or an empty folder would yield no problems and pass; the lower limit makes that
    // fail.
    QVERIFY(scanned.names.size() > 100);
    const QStringList problems = scanned.faults + clashes(scanned.names);
    if (!problems.isEmpty())
        QFAIL(qPrintable(problems.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestFileLocalNames)
#include "tst_file_local_names.moc"
