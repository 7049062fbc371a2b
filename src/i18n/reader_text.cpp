/*
 * Rewrites an English reader message in Spanish by scanning it once from left to right. A leading
 * parser scope is handled first, because it needs a noun that fits the Spanish sentence. After
 * that, each position is tried against the phrase table, then the tails, then as the start of a
 * quoted name, and failing those one byte is copied. Text that no table knows therefore stays in
 * English inside the result instead of being lost. The last English character consumed is carried
 * along, since it decides whether the next position starts a word.
 */
#include "i18n/reader_text.h"

#include <array>
#include <utility>

namespace ov {
namespace {

using Phrase = std::pair<std::string_view, std::string_view>;

// What the TOML parser names in "Error while parsing <scope>: ...".
constexpr std::array<Phrase, 14> kScopes{{
    {"key-value pair", "un par clave-valor"},
    {"root table", "el archivo"},
    {"table header", "el encabezado de una tabla"},
    {"inline table", "una tabla en línea"},
    {"literal string", "un texto literal"},
    {"string", "un texto"},
    {"array", "una lista"},
    {"value", "un valor"},
    {"key", "una clave"},
    {"boolean", "un booleano"},
    {"date-time", "una fecha y hora"},
    {"date", "una fecha"},
    {"time", "una hora"},
    {"floating-point", "un número decimal"},
}};

// Tried in order at each position, so a phrase comes before any shorter one it starts with.
constexpr std::array<Phrase, 50> kPhrases{{
    // The parser's own messages.
    {"encountered end-of-file", "el archivo termina antes de tiempo"},
    {"expected value-terminator, saw ", "se esperaba el final del valor, pero hay "},
    {"expected value or closing ']', saw comma", "se esperaba un valor o el ']' de cierre, pero hay una coma"},
    {"expected value, saw ", "se esperaba un valor, pero hay "},
    {"expected comma or closing ']', saw ", "se esperaba una coma o el ']' de cierre, pero hay "},
    {"expected comma or closing '}', saw ", "se esperaba una coma o la '}' de cierre, pero hay "},
    {"expected key-value pair or closing '}', saw comma",
     "se esperaba un par clave-valor o la '}' de cierre, pero hay una coma"},
    {"expected key-value pair, saw closing '}' (dangling comma)",
     "se esperaba un par clave-valor, pero hay la '}' de cierre (sobra una coma)"},
    {"expected key or closing '}', saw ", "se esperaba una clave o la '}' de cierre, pero hay "},
    {"expected bare key starting character or string delimiter, saw ",
     "se esperaba el comienzo de una clave o unas comillas, pero hay "},
    {"expected keys, tables, whitespace or comments, saw ",
     "se esperaban claves, tablas, espacios o comentarios, pero hay "},
    {"expected a comment or whitespace, saw ", "se esperaba un comentario o un espacio, pero hay "},
    {"expected ']', saw ", "se esperaba ']', pero hay "},
    {"expected decimal digit, saw ", "se esperaba una cifra, pero hay "},
    {"cannot redefine existing table ", "no se puede definir otra vez la tabla "},
    {"cannot redefine existing ", "no se puede definir otra vez "},
    {"unexpected control character", "hay un carácter de control no permitido"},
    {"unescaped control characters other than TAB (U+0009) are explicitly prohibited",
     "no se admiten caracteres de control sin escapar, salvo el tabulador (U+0009)"},
    {"unknown escape sequence ", "secuencia de escape desconocida "},
    {"leading zeroes are prohibited", "un número no puede empezar por ceros"},
    // The catalog reader's checks before the parser.
    {"expected a value or the closing ']' of the array", "se esperaba un valor o el ']' que cierra la lista"},
    {"a Unicode line break is allowed only in strings and comments",
     "un salto de línea Unicode solo se admite en textos y comentarios"},
    {"a date followed by 'T' needs a time: HH:MM:SS", "una fecha seguida de 'T' necesita una hora: HH:MM:SS"},
    {"a date followed by a space needs a time: HH:MM:SS",
     "una fecha seguida de un espacio necesita una hora: HH:MM:SS"},
    {"'_' is allowed only between two digits of a number", "'_' solo se admite entre dos cifras de un número"},
    {"a table header must hold a key: a bare key or a quoted one",
     "el encabezado de una tabla debe tener una clave, con comillas o sin ellas"},
    {"tables and arrays are nested more than ", "las tablas y listas se anidan en más de "},
    {" levels deep", " niveles"},
    // The catalog reader's record checks.
    {"missing required key ", "falta la clave obligatoria "},
    {"key ", "la clave "},
    {" must be ", " debe ser "},
    {", not ", ", no "},
    {"three integers from 0 to 255", "tres enteros de 0 a 255"},
    {"64 hexadecimal digits", "64 cifras hexadecimales"},
    {"an array of strings", "una lista de textos"},
    {"an array of tables", "una lista de tablas"},
    {"an array", "una lista"},
    {"an integer", "un número entero"},
    {"a string", "un texto"},
    {"a float", "un número decimal"},
    {"a number", "un número"},
    {"a boolean", "un booleano"},
    {"a date-time", "una fecha y hora"},
    {"a date", "una fecha"},
    {"a time", "una hora"},
    {"a table", "una tabla"},
    {" values", " valores"},
    {"app ", "aplicación "},
    {", release ", ", versión "},
    {", feature ", ", función "},
}};

// Replaced at any position, after the phrases above: the tails every message may carry.
constexpr std::array<Phrase, 4> kTails{{
    {"(line ", "(línea "},
    {", column ", ", columna "},
    {", shot ", ", captura "},
    {"Error while parsing ", "Error al leer "},
}};

// Covers ASCII letters only. The bytes of an accented UTF-8 character count as non-letters, so a
// phrase may match right after one.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A phrase that begins with a letter matches only at the start of a word ("key " not in "monkey ").
bool starts_with_word(std::string_view text, std::string_view phrase, char before) {
    // The word test applies only to phrases that start with a letter. Those starting with a space,
    // comma, bracket or quote, such as ", not ", match directly after a word. Calling front()
    // needs a non-empty phrase, so no table may hold an empty English text.
    return text.starts_with(phrase) && !(is_letter(phrase.front()) && is_letter(before));
}

}  // namespace

std::string reader_text(bool spanish, std::string_view message) {
    if (!spanish) return std::string(message);
    std::string out;
    // A quarter more room than the English text, as a starting guess; the string still grows if
    // the translation is longer.
    out.reserve(message.size() + message.size() / 4);
    std::string_view rest = message;
    // The parser names its scope first: "Error while parsing <scope>: <what>".
    constexpr std::string_view kParsing = "Error while parsing ";
    if (rest.starts_with(kParsing)) {
        const std::string_view after = rest.substr(kParsing.size());
        for (const auto& [english, spanish_scope] : kScopes) {
            // The ": " must follow at once, so "date" does not match "date-time: " and "key" does
            // not match "key-value pair: ". The order of the scopes therefore does not affect the
            // result.
            if (after.starts_with(english) && after.substr(english.size()).starts_with(": ")) {
                out.append("Error al leer ").append(spanish_scope).append(": ");
                // Skips the scope and the two characters of ": ". For "Error while parsing string:
                // expected ..." the output so far is "Error al leer un texto: " and the scan goes
                // on at "expected". With an unknown scope `rest` is left whole, and the tails
                // table still translates the opening words.
                rest = after.substr(english.size() + 2);
                break;
            }
        }
    }
    // A space stands for the start of the text, so a phrase at the very beginning counts as
    // starting a word.
    char before = ' ';
    while (!rest.empty()) {
        // Generic because the two tables are arrays of different sizes. On a match it changes
        // `out`, `before` and `rest` together; without one it leaves them alone, so the next table
        // or branch sees the same position.
        const auto try_table = [&](const auto& table) {
            for (const auto& [english, translated] : table) {
                // The first match wins, even if a later row is longer. That is why "an array of
                // strings" has to stand above "an array".
                if (starts_with_word(rest, english, before)) {
                    out.append(translated);
                    // Taken from the English text, not the translation, because word starts are
                    // judged in the message being read.
                    before = english.back();
                    rest.remove_prefix(english.size());
                    return true;
                }
            }
            return false;
        };
        if (try_table(kPhrases) || try_table(kTails)) continue;
        // A quoted name (an app's id, a key, a character) is kept as it is written.
        if (rest.front() == '"' || rest.front() == '\'') {
            // The search starts at 1 to pass the opening quote and looks for the same kind, so a
            // double quote inside single quotes does not end the name.
            const std::size_t close = rest.find(rest.front(), 1);
            // Counts both quotes. Without a closing quote, the remainder of the message is copied
            // untranslated.
            const std::size_t length = close == std::string_view::npos ? rest.size() : close + 1;
            out.append(rest.substr(0, length));
            // The closing quote is not a letter, so a phrase may start right after the name.
            before = rest[length - 1];
            rest.remove_prefix(length);
            continue;
        }
        // One byte at a time is enough for UTF-8 too, since the bytes of a character are copied in
        // their order. Like the other branches this one shortens `rest`, so the loop ends.
        before = rest.front();
        out.push_back(before);
        rest.remove_prefix(1);
    }
    return out;
}

}  // namespace ov
