// Turns the per-language text files and the catalogue rules into the C++ of the text
// catalogue. Runs on the build host; it refuses a catalogue that breaks a rule, naming the
// language and the key, so that a missing or malformed translation never reaches a user.
//
//   catalogue_generator <rules.json> <out.h> <out.cpp> <lang>=<file.json>...

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace
{

using Json = nlohmann::ordered_json;

const std::vector<std::string> pluralForms = { "zero", "one", "other" };

struct Parameter {
    std::string name;
    std::string type; // "integer" or "text"
};

struct MessageRule {
    std::vector<Parameter> parameters;
    std::optional<std::string> plural; // the parameter that chooses the form
};

// One piece of a composed text: a literal, or the argument of that index.
struct Piece {
    std::string literal;
    int argument = -1;
};

struct Language {
    std::string code; // "de", "zh_TW"
    std::string className; // "AppLocalizationsDe"
    Json texts; // key -> text (or plural forms), complete after inheritance
};

std::vector<std::string> errors;

void fail(const std::string &language, const std::string &key, const std::string &problem)
{
    errors.push_back("language \"" + language + "\", key \"" + key + "\": " + problem);
}

Json readJson(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        std::exit(1);
    }
    // JSON lets a key appear twice and keeps the last; in a catalogue that would hide a text.
    std::vector<std::set<std::string>> keysPerObject;
    std::string duplicate;
    auto watch = [&](int, Json::parse_event_t event, Json &parsed) {
        if (event == Json::parse_event_t::object_start)
            keysPerObject.emplace_back();
        else if (event == Json::parse_event_t::object_end)
            keysPerObject.pop_back();
        else if (event == Json::parse_event_t::key && !keysPerObject.back().insert(parsed.get<std::string>()).second)
            duplicate = parsed.get<std::string>();
        return true;
    };
    try {
        Json value = Json::parse(in, watch);
        if (!duplicate.empty()) {
            std::cerr << path << ": key \"" << duplicate << "\" appears twice\n";
            std::exit(1);
        }
        return value;
    } catch (const std::exception &e) {
        std::cerr << path << ": " << e.what() << '\n';
        std::exit(1);
    }
}

std::string classNameOf(const std::string &code)
{
    std::string name = "AppLocalizations";
    bool upper = true;
    for (char c : code) {
        if (c == '_') {
            upper = true;
            continue;
        }
        name += upper ? char(std::toupper(static_cast<unsigned char>(c)))
                      : char(std::tolower(static_cast<unsigned char>(c)));
        upper = false;
    }
    return name;
}

// Splits a message text at its "{name}" placeholders. Any other brace is an error, so a
// translator's typo cannot turn into text that looks like a placeholder.
std::optional<std::vector<Piece>> splitMessage(
    const std::string &language, const std::string &key, const std::string &text, const MessageRule &rule)
{
    std::vector<Piece> pieces;
    std::string literal;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '}') {
            fail(language, key, "a \"}\" without its \"{\"");
            return std::nullopt;
        }
        if (text[i] != '{') {
            literal += text[i];
            continue;
        }
        const size_t end = text.find('}', i);
        if (end == std::string::npos) {
            fail(language, key, "a \"{\" without its \"}\"");
            return std::nullopt;
        }
        const std::string name = text.substr(i + 1, end - i - 1);
        int index = -1;
        for (size_t p = 0; p < rule.parameters.size(); ++p)
            if (rule.parameters[p].name == name)
                index = int(p);
        if (index < 0) {
            fail(language, key, "placeholder {" + name + "} is not a parameter of the message");
            return std::nullopt;
        }
        if (!literal.empty())
            pieces.push_back({ literal, -1 });
        literal.clear();
        pieces.push_back({ {}, index });
        i = end;
    }
    if (!literal.empty())
        pieces.push_back({ literal, -1 });
    return pieces;
}

std::set<std::string> placeholdersOf(const std::vector<Piece> &pieces, const MessageRule &rule)
{
    std::set<std::string> names;
    for (const Piece &piece : pieces)
        if (piece.argument >= 0)
            names.insert(rule.parameters[size_t(piece.argument)].name);
    return names;
}

std::string join(const std::set<std::string> &names)
{
    std::string out;
    for (const std::string &name : names)
        out += (out.empty() ? "{" : ", {") + name + "}";
    return out.empty() ? "none" : out;
}

// A C++ UTF-16 literal; every non-ASCII character is escaped so the generated source does
// not depend on the compiler's idea of the input encoding.
std::string literalOf(const std::string &utf8)
{
    std::string out = "u\"";
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t code = c;
        size_t length = 1;
        if (c >= 0xF0) {
            code = c & 0x07;
            length = 4;
        } else if (c >= 0xE0) {
            code = c & 0x0F;
            length = 3;
        } else if (c >= 0xC0) {
            code = c & 0x1F;
            length = 2;
        }
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        char buffer[16];
        if (code == '"' || code == '\\') {
            out += '\\';
            out += char(code);
        } else if (code == '\n') {
            out += "\\n";
        } else if (code >= 0x20 && code < 0x7F) {
            out += char(code);
        } else if (code <= 0xFFFF) {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(code));
            out += buffer;
        } else {
            std::snprintf(buffer, sizeof buffer, "\\U%08X", unsigned(code));
            out += buffer;
        }
    }
    return out + "\"";
}

bool isPlainText(const Json &value)
{
    return value.is_string();
}

bool isMemberName(const std::string &name)
{
    static const std::set<std::string> keywords = {
        "alignas",
        "alignof",
        "and",
        "and_eq",
        "asm",
        "auto",
        "bitand",
        "bitor",
        "bool",
        "break",
        "case",
        "catch",
        "char",
        "char8_t",
        "char16_t",
        "char32_t",
        "class",
        "compl",
        "concept",
        "const",
        "consteval",
        "constexpr",
        "constinit",
        "const_cast",
        "continue",
        "co_await",
        "co_return",
        "co_yield",
        "decltype",
        "default",
        "delete",
        "do",
        "double",
        "dynamic_cast",
        "else",
        "enum",
        "explicit",
        "export",
        "extern",
        "false",
        "float",
        "for",
        "friend",
        "goto",
        "if",
        "inline",
        "int",
        "long",
        "mutable",
        "namespace",
        "new",
        "noexcept",
        "not",
        "not_eq",
        "nullptr",
        "operator",
        "or",
        "or_eq",
        "private",
        "protected",
        "public",
        "register",
        "reinterpret_cast",
        "requires",
        "return",
        "short",
        "signed",
        "sizeof",
        "static",
        "static_assert",
        "static_cast",
        "struct",
        "switch",
        "template",
        "this",
        "thread_local",
        "throw",
        "true",
        "try",
        "typedef",
        "typeid",
        "typename",
        "union",
        "unsigned",
        "using",
        "virtual",
        "void",
        "volatile",
        "wchar_t",
        "while",
        "xor",
        "xor_eq",
        // Members of the catalogue class itself.
        "localeName",
        "text",
        "keyName",
    };
    if (name.empty() || !std::islower(static_cast<unsigned char>(name[0])) || keywords.count(name))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::cerr << "usage: catalogue_generator <rules.json> <out.h> <out.cpp> <lang>=<file.json>...\n";
        return 2;
    }
    const Json rules = readJson(argv[1]);
    const std::string headerPath = argv[2];
    const std::string sourcePath = argv[3];

    std::map<std::string, Json> files;
    std::vector<std::string> codes;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::cerr << arg << ": expected <lang>=<file.json>\n";
            return 2;
        }
        codes.push_back(arg.substr(0, eq));
        files[codes.back()] = readJson(arg.substr(eq + 1));
        if (!files[codes.back()].is_object()) {
            std::cerr << arg.substr(eq + 1) << ": not a JSON object\n";
            return 1;
        }
    }

    const std::string reference = rules.at("reference").get<std::string>();
    const std::string inheriting = rules.at("inheriting").at("language").get<std::string>();
    const std::string inheritFrom = rules.at("inheriting").at("from").get<std::string>();
    std::set<std::string> inheritedKeys;
    for (const Json &key : rules.at("inheriting").at("keys"))
        inheritedKeys.insert(key.get<std::string>());

    std::map<std::string, MessageRule> messageRules;
    for (const auto &[key, spec] : rules.at("messages").items()) {
        MessageRule rule;
        for (const auto &[name, type] : spec.at("parameters").items())
            rule.parameters.push_back({ name, type.get<std::string>() });
        if (spec.contains("plural"))
            rule.plural = spec.at("plural").get<std::string>();
        messageRules[key] = rule;
    }
    // language -> message key -> parameters that its text may leave out
    std::map<std::string, std::map<std::string, std::set<std::string>>> mayOmit;
    for (const auto &[key, byLanguage] : rules.at("mayOmit").items())
        for (const auto &[language, names] : byLanguage.items())
            for (const Json &name : names)
                mayOmit[language][key].insert(name.get<std::string>());

    if (!files.count(reference) || !files.count(inheriting) || !files.count(inheritFrom)) {
        std::cerr << "the reference, the inheriting and the inherited-from language must all be given\n";
        return 2;
    }
    const Json &referenceTexts = files[reference];
    for (const auto &[key, unused] : messageRules)
        if (!referenceTexts.contains(key))
            fail(reference, key, "the rules declare a message that the reference language lacks");
    // Keys become member functions and parameters become C++ parameters: each must be a lower
    // camel case name that is no C++ keyword ("delete" is why the key is deleteLabel).
    for (const auto &[key, unused] : referenceTexts.items())
        if (!isMemberName(key))
            fail(reference, key, "a key must be a lower camel case name and no C++ keyword");
    for (const auto &[key, rule] : messageRules)
        for (const Parameter &parameter : rule.parameters)
            if (!isMemberName(parameter.name) || (parameter.type != "integer" && parameter.type != "text"))
                fail(reference, key,
                    "parameter \"" + parameter.name + "\" needs a lower camel case name and the type integer or text");

    // Completeness: the key set is the reference language's; the inheriting language holds
    // exactly the keys it does not take over.
    std::vector<Language> languages;
    for (const std::string &code : codes) {
        const Json &file = files[code];
        Language language { code, classNameOf(code), Json::object() };
        for (const auto &[key, value] : file.items())
            if (!referenceTexts.contains(key))
                fail(code, key, "not a key of the reference language \"" + reference + "\"");
        for (const auto &[key, referenceValue] : referenceTexts.items()) {
            const bool inherited = code == inheriting && inheritedKeys.count(key);
            if (inherited) {
                if (file.contains(key))
                    fail(code, key, "must not be given: it is taken from \"" + inheritFrom + "\"");
                else if (files[inheritFrom].contains(key))
                    language.texts[key] = files[inheritFrom][key];
                continue;
            }
            if (!file.contains(key)) {
                fail(code, key, "missing");
                continue;
            }
            language.texts[key] = file[key];
        }
        languages.push_back(std::move(language));
    }
    for (const std::string &key : inheritedKeys)
        if (!referenceTexts.contains(key))
            fail(inheriting, key, "listed as taken over, but not a key of the reference language");

    // Shape, emptiness and placeholders.
    // pieces[language][key][form]
    std::map<std::string, std::map<std::string, std::map<std::string, std::vector<Piece>>>> pieces;
    for (const Language &language : languages) {
        for (const auto &[key, value] : language.texts.items()) {
            const auto ruleIt = messageRules.find(key);
            if (ruleIt == messageRules.end()) {
                if (!isPlainText(value))
                    fail(language.code, key, "must be a text");
                else if (value.get<std::string>().empty())
                    fail(language.code, key, "empty text");
                continue;
            }
            const MessageRule &rule = ruleIt->second;
            std::map<std::string, std::string> forms;
            if (rule.plural) {
                if (!value.is_object()) {
                    fail(language.code, key, "must be an object with the forms zero, one and other");
                    continue;
                }
                for (const auto &[form, text] : value.items())
                    if (std::find(pluralForms.begin(), pluralForms.end(), form) == pluralForms.end())
                        fail(language.code, key, "unknown plural form \"" + form + "\"");
                for (const std::string &form : pluralForms) {
                    if (!value.contains(form) || !value[form].is_string())
                        fail(language.code, key, "plural form \"" + form + "\" missing");
                    else
                        forms[form] = value[form].get<std::string>();
                }
            } else if (!value.is_string()) {
                fail(language.code, key, "must be a text");
                continue;
            } else {
                forms["other"] = value.get<std::string>();
            }
            std::set<std::string> declared;
            for (const Parameter &parameter : rule.parameters)
                declared.insert(parameter.name);
            for (const auto &[form, text] : forms) {
                if (text.empty()) {
                    fail(language.code, key, "empty text in form \"" + form + "\"");
                    continue;
                }
                auto split = splitMessage(language.code, key, text, rule);
                if (!split)
                    continue;
                std::set<std::string> expected = declared;
                for (const std::string &name : mayOmit[language.code][key])
                    expected.erase(name);
                // The zero and one forms state their count in words ("No files", "1 file").
                if (rule.plural && form != "other")
                    expected.erase(*rule.plural);
                std::set<std::string> used = placeholdersOf(*split, rule);
                std::set<std::string> required = expected;
                for (const std::string &name : used)
                    required.erase(name);
                if (!required.empty())
                    fail(language.code, key,
                        "form \"" + form + "\" lacks the placeholders " + join(required) + " (it has " + join(used)
                            + ")");
                pieces[language.code][key][form] = std::move(*split);
            }
        }
    }

    auto textOf = [&](const Language &language, const std::string &key) -> std::optional<std::string> {
        if (!language.texts.contains(key) || !language.texts[key].is_string())
            return std::nullopt;
        return language.texts[key].get<std::string>();
    };

    // The rules that individual texts must keep.
    for (const Json &entry : rules.at("sameInEveryLanguage")) {
        const std::string key = entry.get<std::string>();
        if (!referenceTexts.contains(key))
            continue;
        for (const Language &language : languages)
            if (language.texts.contains(key) && language.texts[key] != referenceTexts[key])
                fail(language.code, key, "must read " + referenceTexts[key].dump() + " in every language");
    }
    for (const Json &pair : rules.at("mustDiffer")) {
        const std::string a = pair.at(0).get<std::string>(), b = pair.at(1).get<std::string>();
        for (const Language &language : languages)
            if (textOf(language, a) && textOf(language, a) == textOf(language, b))
                fail(language.code, a, "must differ from \"" + b + "\"");
    }
    for (const auto &[key, fragments] : rules.at("mustContain").items())
        for (const Language &language : languages)
            if (auto text = textOf(language, key))
                for (const Json &fragment : fragments)
                    if (text->find(fragment.get<std::string>()) == std::string::npos)
                        fail(language.code, key, "must contain \"" + fragment.get<std::string>() + "\"");
    // Fixed starts and ends, per language or ("*") in every language: the marks of mandatory
    // fields and notes that the views show as part of the text.
    for (const bool atEnd : { false, true })
        for (const auto &[code, fixes] : rules.at(atEnd ? "mustEndWith" : "mustStartWith").items())
            for (const Language &language : languages) {
                if (code != "*" && language.code != code)
                    continue;
                for (const auto &[key, fix] : fixes.items()) {
                    const auto text = textOf(language, key);
                    const std::string part = fix.get<std::string>();
                    const bool kept = text && text->size() >= part.size()
                        && text->compare(atEnd ? text->size() - part.size() : 0, part.size(), part) == 0;
                    if (text && !kept)
                        fail(language.code, key,
                            std::string(atEnd ? "must end with" : "must start with") + " \"" + part + "\"");
                }
            }
    // A message that must read as another one does, argument for argument.
    for (const auto &[key, spec] : rules.at("sameAsMessage").items()) {
        const std::string other = spec.at("message").get<std::string>();
        for (const Json &code : spec.at("languages")) {
            const auto &mine = pieces[code.get<std::string>()][key]["other"];
            const auto &theirs = pieces[code.get<std::string>()][other]["other"];
            bool same = mine.size() == theirs.size();
            for (size_t i = 0; same && i < mine.size(); ++i)
                same = mine[i].literal == theirs[i].literal && mine[i].argument == theirs[i].argument;
            if (!same)
                fail(code.get<std::string>(), key, "must read as \"" + other + "\" does");
        }
    }

    if (!errors.empty()) {
        for (const std::string &error : errors)
            std::cerr << "text catalogue: " << error << '\n';
        std::cerr << "text catalogue: " << errors.size() << " error(s)\n";
        return 1;
    }

    // The key lists, in the reference language's order.
    std::vector<std::string> textKeys, messageKeys;
    for (const auto &[key, value] : referenceTexts.items())
        (messageRules.count(key) ? messageKeys : textKeys).push_back(key);

    auto signatureOf = [&](const std::string &key, bool withNames) {
        std::string out;
        for (const Parameter &parameter : messageRules[key].parameters) {
            if (!out.empty())
                out += ", ";
            out += parameter.type == "integer" ? "qint64" : "const QString &";
            if (withNames)
                out += (parameter.type == "integer" ? " " : "") + parameter.name;
        }
        return out;
    };

    std::ostringstream h;
    h << "// Generated by catalogue_generator from src/l10n/*.json. Do not edit.\n"
         "#pragma once\n\n"
         "#include \"l10n/catalogue_data.h\"\n\n"
         "#include <QLatin1StringView>\n#include <QString>\n\n"
         "// The keys of the plain texts, in the order of the reference catalogue.\n"
         "enum class TextKey : int {\n";
    for (const std::string &key : textKeys)
        h << "    " << key << ",\n";
    h << "};\ninline constexpr int textKeyCount = " << textKeys.size() << ";\n\n"
      << "enum class MessageKey : int {\n";
    for (const std::string &key : messageKeys)
        h << "    " << key << ",\n";
    h << "};\ninline constexpr int messageKeyCount = " << messageKeys.size() << ";\n\n"
      << "// The text catalogue of one interface language: one text per key and the keyed\n"
         "// messages. Immutable; the language classes below only pick the data.\n"
         "class AppLocalizations {\n"
         "public:\n"
         "    virtual ~AppLocalizations() = default;\n"
         "    AppLocalizations(const AppLocalizations &) = delete;\n"
         "    AppLocalizations &operator=(const AppLocalizations &) = delete;\n\n"
         "    // \"de\", \"en\", \"es\", \"fr\", \"ja\", \"ko\", \"zh\" or \"zh_TW\".\n"
         "    QString localeName() const { return m_localeName; }\n\n";
    for (const std::string &key : textKeys)
        h << "    QString " << key << "() const { return text(TextKey::" << key << "); }\n";
    h << "\n";
    for (const std::string &key : messageKeys) {
        // The reference text, so that a view's author sees what the arguments become.
        const Json &english = referenceTexts[key];
        std::string sample = english.is_object() ? english["zero"].get<std::string>() + " / "
                + english["one"].get<std::string>() + " / " + english["other"].get<std::string>()
                                                 : english.get<std::string>();
        for (char &c : sample)
            if (c == '\n')
                c = ' ';
        h << "    // " << sample << "\n"
          << "    QString " << key << "(" << signatureOf(key, true) << ") const;\n";
    }
    h << "\n    QString text(TextKey key) const { return m_data->texts[int(key)].toString(); }\n"
         "    // The key's name as the catalogue files spell it, for diagnostics and tests.\n"
         "    static QLatin1StringView keyName(TextKey key);\n\n"
         "protected:\n"
         "    AppLocalizations(QString localeName, const l10n::CatalogueData &data)\n"
         "        : m_localeName(std::move(localeName)), m_data(&data)\n"
         "    {\n"
         "    }\n\n"
         "private:\n"
         "    QString m_localeName;\n"
         "    const l10n::CatalogueData *m_data;\n"
         "};\n\n";
    for (const Language &language : languages) {
        const bool base = language.code == inheritFrom;
        const std::string parent = language.code == inheriting ? classNameOf(inheritFrom) : "AppLocalizations";
        h << "class " << language.className << (base ? "" : " final") << " : public " << parent << " {\n"
          << "public:\n    " << language.className << "();\n";
        if (base)
            h << "\nprotected:\n    using AppLocalizations::AppLocalizations;\n";
        h << "};\n\n";
    }

    std::ostringstream s;
    s << "// Generated by catalogue_generator from src/l10n/*.json. Do not edit.\n"
         "#include \"l10n/app_localizations.h\"\n\n"
         "using l10n::MessagePiece;\n\n"
         "namespace {\n\n";
    auto id = [](std::string code) {
        for (char &c : code)
            if (c == '_')
                c = 'X';
        return code;
    };
    for (const Language &language : languages) {
        const std::string lang = id(language.code);
        s << "// " << language.code << "\n"
          << "constexpr QStringView texts_" << lang << "[] = {\n";
        for (const std::string &key : textKeys)
            s << "    " << literalOf(language.texts[key].get<std::string>()) << ", // " << key << "\n";
        s << "};\n";
        for (const std::string &key : messageKeys)
            for (const auto &[form, list] : pieces[language.code][key]) {
                s << "constexpr MessagePiece " << lang << "_" << key << "_" << form << "[] = {";
                for (const Piece &piece : list) {
                    // Streamed piece by piece: GCC 12's -Wrestrict misreads "literal" + std::string at -O3.
                    if (piece.argument >= 0)
                        s << "{{}, " << piece.argument << "}, ";
                    else
                        s << "{" << literalOf(piece.literal) << ", -1}, ";
                }
                s << "};\n";
            }
        s << "constexpr l10n::MessageData messages_" << lang << "[] = {\n";
        for (const std::string &key : messageKeys) {
            s << "    {";
            for (const std::string &form : pluralForms) {
                if (pieces[language.code][key].count(form))
                    s << lang << "_" << key << "_" << form;
                else
                    s << "{}";
                s << ", ";
            }
            s << "}, // " << key << "\n";
        }
        s << "};\n"
          << "constexpr l10n::CatalogueData data_" << lang << "{texts_" << lang << ", messages_" << lang << "};\n\n";
    }
    s << "constexpr QLatin1StringView keyNames[] = {\n";
    for (const std::string &key : textKeys)
        s << "    QLatin1StringView(\"" << key << "\"),\n";
    s << "};\n\n} // namespace\n\n"
      << "QLatin1StringView AppLocalizations::keyName(TextKey key) { return keyNames[int(key)]; }\n\n";
    for (const std::string &key : messageKeys) {
        const MessageRule &rule = messageRules[key];
        s << "QString AppLocalizations::" << key << "(" << signatureOf(key, true) << ") const\n{\n"
          << "    const QString arguments[] = {";
        for (const Parameter &parameter : rule.parameters)
            s << (parameter.type == "integer" ? "QString::number(" + parameter.name + ")" : parameter.name) << ", ";
        s << "};\n    return l10n::compose(m_data->messages[int(MessageKey::" << key << ")], "
          << (rule.plural ? "std::optional<qint64>(" + *rule.plural + ")" : std::string("std::nullopt"))
          << ", arguments);\n}\n\n";
    }
    for (const Language &language : languages) {
        const std::string parent = language.code == inheriting ? classNameOf(inheritFrom) : "AppLocalizations";
        s << language.className << "::" << language.className << "() : " << parent << "(QStringLiteral(\""
          << language.code << "\"), data_" << id(language.code) << ")\n{\n}\n\n";
    }

    auto writeIfChanged = [](const std::string &path, const std::string &content) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == content)
            return true;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        return bool(out);
    };
    if (!writeIfChanged(headerPath, h.str()) || !writeIfChanged(sourcePath, s.str())) {
        std::cerr << "cannot write the generated catalogue\n";
        return 1;
    }
    return 0;
}
