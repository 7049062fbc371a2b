// Every English text the launcher translates by key has its Spanish row. The texts are
// read from the sources: those written at a call that translates them, and those kept
// in tables and constants that reach `tr` later. A new way of handing a text to `tr`
// needs a rule here; the test says so when it meets one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/translate.h"

namespace ov {
namespace {

namespace fs = std::filesystem;

// A number counts as a Name, a Mark is a single punctuation character, and a character literal is
// a Mark holding just a quote.
struct Token {
    enum class Kind { Name, Text, Mark };
    Kind kind = Kind::Mark;
    std::string text;  // a Text's bytes: escapes decoded, adjacent literals joined
    // For joined literals this is the line of the first one, which is where a fault is reported.
    int line = 0;
};

// The leading byte tells the length, and each byte after it carries six bits. U+00E9 takes the
// second branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void append_utf8(std::string& out, std::uint32_t c) {
    const auto byte = [&](std::uint32_t b) { out += static_cast<char>(b); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | c >> 6);
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+2026 comes through here: 2 from the top four bits gives E2, the middle six bits are 0
        // and give 80, and the low six are 0x26 and give A6.
        byte(0xE0 | c >> 12);
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | c >> 18);
        byte(0x80 | (c >> 12 & 0x3F));
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

// Up to `most` digits in `base` from `i`, which moves past them.
std::uint32_t digits(std::string_view body, std::size_t& i, std::size_t most, int base) {
    std::uint32_t value = 0;
    for (std::size_t n = 0; n < most && i < body.size(); ++n, ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(body[i])));
        // A character that is no digit gets the value of the base itself, so the check below ends
        // the number there without using it up.
        const int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : base);
        if (d >= base) break;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    }
    return value;
}

// The bytes of a literal whose body, between its quotes, is `body`.
std::string unescape(std::string_view body) {
    std::string out;
    for (std::size_t i = 0; i < body.size();) {
        // A backslash at the very end has nothing to escape and is kept as it is, which also keeps
        // the next read inside the body.
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i++];
            continue;
        }
        const char e = body[i + 1];
        i += 2;
        switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'x': out += static_cast<char>(digits(body, i, body.size(), 16)); break;
            case 'u': append_utf8(out, digits(body, i, 4, 16)); break;
            case 'U': append_utf8(out, digits(body, i, 8, 16)); break;
            default:
                if (e >= '0' && e <= '7') {
                    // For an octal escape the character just passed is already the first digit, so
                    // go back to it. \101 then reads as 1 * 64 + 0 * 8 + 1 = 65, the letter A.
                    --i;
                    out += static_cast<char>(digits(body, i, 3, 8));
                } else {
                    out += e;  // \\ \" \' \?
                }
        }
    }
    return out;
}

// The cast matters: the bytes of UTF-8 text may be negative as char, and isalnum is undefined for
// such values.
bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The tokens of a C++ source, without comments and preprocessor lines.
std::vector<Token> tokens_of(std::string_view code) {
    std::vector<Token> tokens;
    int line = 1;
    // True until something other than a blank is met on the line, because a # starts a directive
    // only there.
    bool line_start = true;
    // Counts the line ends in a stretch that is about to be jumped over. Without this, later
    // tokens would be reported on lines too early.
    const auto newlines = [&](std::size_t from, std::size_t to) {
        line +=
            static_cast<int>(std::count(code.begin() + std::ptrdiff_t(from), code.begin() + std::ptrdiff_t(to), '\n'));
    };
    // Neighbouring literals become one Text, as the compiler joins them. Comments and line breaks
    // add no token, so a text split over several lines still gives one key to look up.
    const auto add = [&](Token::Kind kind, std::string text, int at) {
        if (kind == Token::Kind::Text && !tokens.empty() && tokens.back().kind == Token::Kind::Text)
            tokens.back().text += text;
        else
            tokens.push_back({kind, std::move(text), at});
    };
    std::size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        if (c == '\n') {
            ++line;
            line_start = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Reads the flag and clears it in one step. Blanks were skipped above without touching it,
        // so an indented directive is recognised too.
        const bool first_on_line = std::exchange(line_start, false);
        const std::string_view rest = code.substr(i);
        if (rest.starts_with("//") || (c == '#' && first_on_line)) {
            // A directive may go on past an escaped line end.
            std::size_t end = i;
            while (end < code.size() && code[end] != '\n') end += code[end] == '\\' ? 2 : 1;
            // Stepping over an escaped character moves by two and may land past the end of the
            // source. The line end itself is not taken, so the top of the loop counts it and sets
            // line_start again.
            end = std::min(end, code.size());
            newlines(i, end);
            i = end;
            continue;
        }
        if (rest.starts_with("/*")) {
            // For a comment that is never closed, find gives npos, and the smaller value, size -
            // 2, plus 2 ends exactly at the end of the source.
            const std::size_t end = std::min(code.find("*/", i + 2), code.size() - 2) + 2;
            newlines(i, end);
            i = end;
            continue;
        }
        // Has to come before the branch for words, since is_word accepts digits as well.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // Digit separators (1'000) are part of the number, not a character literal.
            std::size_t end = i;
            while (end < code.size() && (is_word(code[end]) || code[end] == '.' ||
                                         (code[end] == '\'' && end + 1 < code.size() && is_word(code[end + 1]))))
                ++end;
            add(Token::Kind::Name, std::string(code.substr(i, end - i)), line);
            i = end;
            continue;
        }
        // Stays empty unless a word such as R or u8 touches an opening quote; in that case the
        // code falls through to the literal branches with i on the quote.
        std::string_view prefix;
        if (is_word(c)) {
            std::size_t end = i;
            while (end < code.size() && is_word(code[end])) ++end;
            const std::string_view word = code.substr(i, end - i);
            const bool literal_prefix = end < code.size() && code[end] == '"' &&
                                        (word == "R" || word == "u8" || word == "u" || word == "U" || word == "L" ||
                                         word == "u8R" || word == "uR" || word == "UR" || word == "LR");
            if (!literal_prefix) {
                add(Token::Kind::Name, std::string(word), line);
                i = end;
                continue;
            }
            prefix = word;
            i = end;
        }
        if (code[i] == '"' && prefix.ends_with('R')) {
            const std::size_t open = code.find('(', i);
            // A raw literal ends at its own delimiter. For R"x( the text between quote and
            // parenthesis is x, so the end looked for is )x" and a plain )" inside the text does
            // not stop it. The bytes are taken without unescape.
            const std::string close = ")" + std::string(code.substr(i + 1, open - i - 1)) + "\"";
            const std::size_t end = code.find(close, open);
            add(Token::Kind::Text, std::string(code.substr(open + 1, end - open - 1)), line);
            // Comes after add, so the token keeps the line on which the literal starts while later
            // tokens count the lines inside it.
            newlines(i, end);
            i = end + close.size();
            continue;
        }
        if (code[i] == '"' || code[i] == '\'') {
            const char quote = code[i];
            std::size_t end = i + 1;
            while (end < code.size() && code[end] != quote) end += code[end] == '\\' ? 2 : 1;
            const std::string_view body = code.substr(i + 1, std::min(end, code.size()) - i - 1);
            // A character literal is reduced to a lone quote mark, so '(' does not upset the
            // bracket counting and '"' does not open a text.
            add(quote == '"' ? Token::Kind::Text : Token::Kind::Mark, quote == '"' ? unescape(body) : "'", line);
            i = end + 1;
            continue;
        }
        // Operators come out one character at a time: :: is two Marks, which scan relies on when
        // it recognises a qualified name.
        add(Token::Kind::Mark, std::string(1, c), line);
        ++i;
    }
    return tokens;
}

// Checking the kind keeps a Text that happens to be "(" from being taken for a bracket.
bool is_mark(const Token& t, char c) { return t.kind == Token::Kind::Mark && t.text.size() == 1 && t.text[0] == c; }
bool opens(const Token& t) { return is_mark(t, '(') || is_mark(t, '[') || is_mark(t, '{'); }
bool closes(const Token& t) { return is_mark(t, ')') || is_mark(t, ']') || is_mark(t, '}'); }

// The index of the bracket that closes the one at `open`, or the end.
std::size_t closing(const std::vector<Token>& tokens, std::size_t open) {
    // One depth serves all three kinds of bracket, which is enough because a source that compiles
    // nests them properly.
    int depth = 0;
    for (std::size_t i = open; i < tokens.size(); ++i) {
        if (opens(tokens[i])) ++depth;
        if (closes(tokens[i]) && --depth == 0) return i;
    }
    return tokens.size();
}

// Token indexes, with `end` one past the last token.
struct Range {
    std::size_t begin, end;
};

// The arguments of the call whose parenthesis is at `open`.
std::vector<Range> arguments(const std::vector<Token>& tokens, std::size_t open) {
    std::vector<Range> found;
    const std::size_t close = closing(tokens, open);
    std::size_t begin = open + 1;
    int depth = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        if (opens(tokens[i])) ++depth;
        if (closes(tokens[i])) --depth;
        // A comma inside nested brackets belongs to an inner call or list. For tr(es, f(a, b))
        // this gives two arguments, es and f(a, b).
        if (depth == 0 && is_mark(tokens[i], ',')) {
            found.push_back({begin, i});
            begin = i + 1;
        }
    }
    // The last argument has no comma after it. An empty pair of parentheses gives no argument at
    // all, rather than one empty range.
    if (close > open + 1) found.push_back({begin, close});
    return found;
}

// A call that translates its argument `arg` (from 0): a text, or a choice of texts.
// `file` empty: in any file.
struct Call {
    std::string_view file;
    std::string_view callee;
    std::size_t arg;
};
// A rule with a file is for a helper whose name could mean something else elsewhere. Each rule
// must find at least one text in the sources, or the last test reports it.
const Call kCalls[] = {
    {"", "t", 0},  // LauncherApp::t
    {"", "tr", 1},
    {"src/i18n/dates.cpp", "count_text", 1},
    {"src/engine/controls.cpp", "label", 0},                       // the more menu's entries
    {"src/engine/launcher_app.cpp", "keep_what_did_not_read", 5},  // a damaged file's toast
};

// Texts kept in a list or a table and translated where they are used: those in the
// braces right after the tokens `after`; `leading`: only the first text of each row.
struct Held {
    std::string_view file;
    // Matched token by token right before an opening brace: {"namespace", "cause"} fits `namespace
    // cause {`. Punctuation needs an entry for each character.
    std::vector<std::string_view> after;
    bool leading;
};
const Held kHeld[] = {
    {"src/jobs/causes.h", {"namespace", "cause"}, false},
    {"src/jobs/feed.h", {"namespace", "feed_cause"}, false},
    {"src/catalog/minisign.h", {"namespace", "minisign_error"}, false},
    {"src/views/table_view.cpp", {"kColumns"}, true},                                     // the column headings
    {"src/views/table_view.cpp", {"row_button", "(", "AppStatus", "status", ")"}, true},  // a row's button
    {"src/views/table_view.cpp", {"RowButton"}, true},
    {"src/i18n/translate.cpp", {"form", ":"}, false},  // system_text's forms
};

// Calls that translate a value, not a text written there or a named constant, with
// where the value's texts come from.
struct Passed {
    std::string_view file;
    // The tokens joined without spaces, so an argument such as failure.cause has to be listed
    // exactly that way.
    std::string_view argument;
};
// Checked in both directions: a call that passes a value not listed here is a fault, and so is an
// entry that no call matches any more.
const Passed kPassed[] = {
    {"src/engine/launcher_app.cpp", "key"},           // LauncherApp::t: its callers' texts
    {"src/engine/controls.cpp", "key"},               // label's
    {"src/i18n/dates.cpp", "key"},                    // count_text's
    {"src/engine/launcher_app.cpp", "damaged_text"},  // keep_what_did_not_read's
    {"src/jobs/causes.cpp", "failure.cause"},         // the causes' namespaces
    {"src/views/table_view.cpp", "column.label"},     // kColumns
    {"src/views/table_view.cpp", "look.label"},       // RowButton's
    {"src/i18n/translate.cpp", "form"},               // system_text's forms
    {"src/i18n/translate.cpp", "text"},               // the system's own error text: rows where known
};

struct Found {
    std::string file;
    int line = 0;
    std::string text;
};

// The texts of `std::string_view NAME = "..."` constants, by name.
using Constants = std::multimap<std::string, Found>;

// Looks for four tokens in a row: string_view, a name, = and a text. The same name may be defined
// in several files with different texts, and the multimap keeps them all.
void add_constants(std::string_view file, const std::vector<Token>& tokens, Constants& constants) {
    for (std::size_t i = 1; i + 2 < tokens.size(); ++i) {
        if (tokens[i - 1].text == "string_view" && tokens[i].kind == Token::Kind::Name && is_mark(tokens[i + 1], '=') &&
            tokens[i + 2].kind == Token::Kind::Text)
            constants.insert({tokens[i].text, {std::string(file), tokens[i + 2].line, tokens[i + 2].text}});
    }
}

struct Scan {
    std::vector<Found> texts;
    std::vector<Found> passed;  // the argument as written
    // One entry for each text found by a rule, spelled as rule_name spells it, which is how the
    // last test finds rules that no longer match.
    std::vector<std::string> rules_met;
};

bool applies(std::string_view rule_file, std::string_view file) { return rule_file.empty() || rule_file == file; }

std::string rule_name(const Call& call) { return std::string(call.file) + " " + std::string(call.callee) + "()"; }
std::string rule_name(const Held& held) {
    std::string name(held.file);
    for (std::string_view t : held.after) name += " " + std::string(t);
    return name;
}

// Tries every rule at every token. The constants must have been gathered from all files
// beforehand, since a call may use one that is defined later or in another file.
Scan scan(std::string_view file, const std::vector<Token>& tokens, const Constants& constants) {
    Scan out;
    const auto take = [&](Range range, const std::string& rule) {
        for (std::size_t i = range.begin; i < range.end; ++i) {
            if (tokens[i].kind != Token::Kind::Text) continue;
            out.texts.push_back({std::string(file), tokens[i].line, tokens[i].text});
            out.rules_met.push_back(rule);
        }
    };
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        for (const Call& call : kCalls) {
            if (!applies(call.file, file) || tokens[i].text != call.callee || !is_mark(tokens[i + 1], '(')) continue;
            const std::vector<Range> args = arguments(tokens, i + 1);
            // A function that shares the name but takes fewer arguments is not the one meant.
            if (call.arg >= args.size()) continue;
            const Range arg = args[call.arg];
            std::string written;
            bool text = false, declares = false, named = true;
            for (std::size_t k = arg.begin; k < arg.end; ++k) {
                // Sorts the argument in one pass: whether it holds a text, declares a parameter,
                // or is a plain name with or without ::.
                written += tokens[k].text;
                text = text || tokens[k].kind == Token::Kind::Text;
                named = named && (tokens[k].kind == Token::Kind::Name || is_mark(tokens[k], ':'));
                // Two names side by side declare a parameter: a declaration, not a call.
                declares = declares || (k > arg.begin && tokens[k].kind == Token::Kind::Name &&
                                        tokens[k - 1].kind == Token::Kind::Name);
            }
            if (declares) continue;
            // One text anywhere is enough, so x ? "A" : "B" gives both of its texts.
            if (text) {
                take(arg, rule_name(call));
                continue;
            }
            // The last token is the constant's own name: ov::kTitle is looked up as kTitle. An
            // argument with a dot, such as column.label, is not `named` and goes to `passed` even
            // if a constant is called label.
            const auto [from, to] = constants.equal_range(tokens[arg.end - 1].text);
            if (named && from != to) {
                // Every constant with that name is taken, from whichever file. These texts do not
                // go into rules_met, so a rule needs a text written at a call to count as met.
                for (auto c = from; c != to; ++c) out.texts.push_back(c->second);
            } else {
                out.passed.push_back({std::string(file), tokens[i].line, written});
            }
        }
        for (const Held& held : kHeld) {
            // The second condition makes sure that there is a token after the pattern to test for
            // the brace.
            if (!applies(held.file, file) || i + held.after.size() >= tokens.size()) continue;
            if (!std::equal(held.after.begin(), held.after.end(), tokens.begin() + std::ptrdiff_t(i),
                            [](std::string_view want, const Token& t) { return t.text == want; }))
                continue;
            const std::size_t open = i + held.after.size();
            if (!is_mark(tokens[open], '{')) continue;
            const Range body{open, closing(tokens, open)};
            if (!held.leading) {
                take(body, rule_name(held));
                continue;
            }
            // Starts at the outer brace, so a single row such as {"Open", x} gives its first text
            // as well. In a list of rows the outer brace is followed by another brace, which take
            // passes over because it is no Text.
            for (std::size_t k = body.begin; k + 1 < body.end; ++k)
                if (is_mark(tokens[k], '{')) take({k + 1, k + 2}, rule_name(held));
        }
    }
    return out;
}

std::string read_text(const fs::path& path) {
    // Binary mode leaves the bytes as they are; tokens_of skips the \r of Windows line ends
    // itself.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The texts `t` and `tr` see in `code`, and the arguments they get that are no text.
std::pair<std::vector<std::string>, std::vector<std::string>> seen_in(std::string_view code) {
    // Follows the order of the real test, constants first and then the scan. The made-up path
    // matches no rule bound to a file, so just the rules for t and tr apply.
    const std::vector<Token> tokens = tokens_of(code);
    Constants constants;
    add_constants("src/views/x.cpp", tokens, constants);
    const Scan s = scan("src/views/x.cpp", tokens, constants);
    std::vector<std::string> texts, passed;
    for (const Found& f : s.texts) texts.push_back(f.text + "@" + std::to_string(f.line));
    for (const Found& f : s.passed) passed.push_back(f.text);
    return {texts, passed};
}

TEST(TranslationKeys, TheScanReadsTextsAsTheCompilerDoes) {
    using V = std::vector<std::string>;
    const struct {
        std::string_view code;
        V texts;  // text@line
        V passed = {};
    } cases[] = {
        {R"(app.t("Open");)", {"Open@1"}},
        {R"(tr(spanish, "just now"); tr(es, x ? "A" : "B");)", {"just now@1", "A@1", "B@1"}},
        {"x;\napp.t(\"Windows will \"\n  \"remove it\");", {"Windows will remove it@2"}},
        {R"(t("A \u00B7 B \x41\101 \"q\" \\");)", {"A \u00B7 B AA \"q\" \\@1"}},
        {R"(t("Checking…");)", {"Checking\u2026@1"}},
        {"t(R\"x(raw \"(q)\"\n)x\"); t(\"next\");", {"raw \"(q)\"\n@1", "next@2"}},
        {"// t(\"said\")\n/* t(\"said\")\n */ t(\"after\");", {"after@3"}},
        {"#include \"t.h\"\n#define X \\\n  t(\"macro\")\nt(\"after\");", {"after@4"}},
        {R"(int n = 1'000'000; char q = '"'; char p = '('; t("after");)", {"after@1"}},
        {R"(ov::tr(es, ov::kTitle); constexpr std::string_view kTitle = "Title";)", {"Title@1"}},
        {"std::string_view t(std::string_view key) const;\nstd::string_view tr(bool s, std::string_view key);", {}},
        {R"(app.t(column.label); fill(app.t("{n} h"), {{"n", "1"}});)", {"{n} h@1"}, {"column.label"}},
    };
    // The last case shows the limits of an argument: "n" and "1" belong to the outer fill call, so
    // only "{n} h" is taken as a text.
    for (const auto& c : cases) {
        const auto [texts, passed] = seen_in(c.code);
        EXPECT_EQ(texts, c.texts) << c.code;
        EXPECT_EQ(passed, c.passed) << c.code;
    }
}

TEST(TranslationKeys, EveryTranslatedTextHasASpanishRow) {
    const fs::path root = SUITEOV_SOURCE_DIR;
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        const std::string ext = entry.path().extension().string();
        // The path is kept relative to the root and with forward slashes, since the rules compare
        // it as text on every platform.
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.push_back(fs::relative(entry.path(), root).generic_string());
    }
    // A directory is walked in no fixed order; sorting makes a failure list its faults in the same
    // order each time.
    std::sort(files.begin(), files.end());
    // Without sources there would be no text to check, so say plainly that the folder is wrong
    // before the rules complain.
    ASSERT_FALSE(files.empty()) << root;

    std::map<std::string, std::vector<Token>> tokens;
    Constants constants;
    // All files are read before the first one is scanned, because the scan needs the constants of
    // every file.
    for (const std::string& file : files) {
        tokens[file] = tokens_of(read_text(root / file));
        add_constants(file, tokens[file], constants);
    }
    Scan all;
    for (const std::string& file : files) {
        Scan s = scan(file, tokens[file], constants);
        std::move(s.texts.begin(), s.texts.end(), std::back_inserter(all.texts));
        std::move(s.passed.begin(), s.passed.end(), std::back_inserter(all.passed));
        std::move(s.rules_met.begin(), s.rules_met.end(), std::back_inserter(all.rules_met));
    }

    std::vector<std::string> faults;
    for (const Found& f : all.texts) {
        const std::string key = f.text;  // a buffer of its own: a found row is viewed in the table
        // Compares addresses, not words: a text without a row comes back as the same view. A row
        // whose Spanish is spelled like the English therefore still counts as a translation.
        if (tr(true, key).data() == key.data())
            faults.push_back(f.file + ":" + std::to_string(f.line) + ": \"" + f.text +
                             "\" has no Spanish row; add one to the table in src/i18n/translate.cpp");
    }
    for (const Found& f : all.passed) {
        const bool known = std::any_of(std::begin(kPassed), std::end(kPassed),
                                       [&](const Passed& p) { return p.file == f.file && p.argument == f.text; });
        if (!known)
            faults.push_back(f.file + ":" + std::to_string(f.line) + ": translates " + f.text +
                             ", not a text written there; add a rule to this test for where its texts come from and "
                             "list it in kPassed");
    }
    // The other direction: an entry left over after its call has gone could later excuse a new
    // call that happens to look the same.
    for (const Passed& p : kPassed) {
        if (std::none_of(all.passed.begin(), all.passed.end(),
                         [&](const Found& f) { return p.file == f.file && p.argument == f.text; }))
            faults.push_back(std::string(p.file) + ": no call translates " + std::string(p.argument) +
                             " any more; remove it from kPassed");
    }
    // A rule stops matching without any error when its function or table is renamed, and its texts
    // would then go unchecked. Reporting unmet rules makes that visible.
    const auto met = [&](const std::string& rule) {
        return std::find(all.rules_met.begin(), all.rules_met.end(), rule) != all.rules_met.end();
    };
    for (const Call& call : kCalls)
        if (!met(rule_name(call))) faults.push_back(rule_name(call) + " finds no text; update or remove its rule");
    for (const Held& held : kHeld)
        if (!met(rule_name(held))) faults.push_back(rule_name(held) + " finds no text; update or remove its rule");

    // A text two rules find is told once.
    std::string text;
    // Keeps the first of equal faults by searching the ones before it. A constant used in two
    // calls, for example, gives the same message twice.
    for (std::size_t i = 0; i < faults.size(); ++i)
        if (std::find(faults.begin(), faults.begin() + std::ptrdiff_t(i), faults[i]) ==
            faults.begin() + std::ptrdiff_t(i))
            text += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << text;
}

}  // namespace
}  // namespace ov
