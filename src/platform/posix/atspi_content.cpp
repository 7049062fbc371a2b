// What a control holds: AT-SPI2's Text (an entry's, read only), Value (a progress bar's)
// and Table (the apps' table) interfaces.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/posix/atspi_events.h"
#include "platform/posix/atspi_handlers.h"

namespace ov::platform::atspi {
namespace {

// AtspiTextBoundaryType / AtspiTextGranularity: only single characters are told apart;
// every other unit of a one-line entry is its whole text.
constexpr std::uint32_t kBoundaryChar = 0;

// --- org.a11y.atspi.Text, read only ----------------------------------------------------

int get_character_count(const Objects&, const Object& o, sd_bus_message* reply) {
    // character_count(), characters() and character_at() have to count in the same unit, since
    // callers feed offsets from one into the others.
    return sd_bus_message_append(reply, "i", character_count(o.node->text));
}

// The caret sits at the end of what was typed while the entry has the keyboard.
int get_caret(const Objects&, const Object& o, sd_bus_message* reply) {
    const bool focused = o.node->states & access_state::kFocused;
    // Without the focus the caret is reported at 0. In a focused text of five characters it is 5,
    // one past the last.
    return sd_bus_message_append(reply, "i", focused ? character_count(o.node->text) : 0);
}

int get_text(const Objects&, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t start = 0, end = 0;
    if (const int r = sd_bus_message_read(m, "ii", &start, &end); r < 0) return r;
    // start and end go on as they came; what a negative or reversed range yields is settled in
    // characters().
    return sd_bus_reply_method_return(m, "s", characters(o.node->text, start, end).c_str());
}

int get_character_at(const Objects&, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t offset = 0;
    if (const int r = sd_bus_message_read(m, "i", &offset); r < 0) return r;
    return sd_bus_reply_method_return(m, "i", std::int32_t(character_at(o.node->text, offset)));
}

// The character or the whole line at, before or after an offset: (text, start, end).
template <int Shift>
int text_around(const Objects&, const Object& o, sd_bus_message* m, sd_bus_error*) {
    // Shift is -1 for the text before, 0 for the text at and 1 for the text after the offset. For
    // units other than the character, before and after give an empty text with the range 0 to 0.
    std::int32_t offset = 0;
    std::uint32_t unit = 0;
    if (const int r = sd_bus_message_read(m, "iu", &offset, &unit); r < 0) return r;
    const std::string& text = o.node->text;
    const int count = character_count(text);
    int start = 0, end = 0;
    if (unit == kBoundaryChar) {
        // The sum is made in 64 bits because the largest 32-bit offset plus 1 would overflow. The
        // clamp may give count itself: in a text of five, offset 2 with Shift 1 gives 3 to 4,
        // while offset 9 gives 5 to 5, an empty text at the end.
        start = int(std::clamp<std::int64_t>(std::int64_t(offset) + Shift, 0, count));
        end = std::min(start + 1, count);
    } else if (Shift == 0) {
        end = count;  // the one line; before and after it there is nothing
    }
    return sd_bus_reply_method_return(m, "sii", characters(text, start, end).c_str(), start, end);
}

int get_n_selections(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "i", std::int32_t(0));
}

int get_selection(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    // The index is not read: with no selections, any index gets the empty range 0 to 0.
    return sd_bus_reply_method_return(m, "ii", std::int32_t(0), std::int32_t(0));
}

int no_attributes(sd_bus_message* reply) {
    // An array opened and closed at once is an empty dictionary. It still has to be written,
    // because the reply's type calls for an a{ss} at this place.
    const int r = sd_bus_message_open_container(reply, 'a', "{ss}");
    return r < 0 ? r : sd_bus_message_close_container(reply);
}

int get_default_attributes(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    return reply_with(m, no_attributes);
}

// GetAttributes (offset) and GetAttributeRun (offset, include defaults): one plain run.
template <bool Run>
int get_text_attributes(const Objects&, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t offset = 0;
    int include = 0;
    // The two methods differ just in the extra boolean, which sd-bus writes into an int. Neither
    // argument changes the answer, as the whole text is one run.
    const int r = Run ? sd_bus_message_read(m, "ib", &offset, &include) : sd_bus_message_read(m, "i", &offset);
    if (r < 0) return r;
    return reply_with(m, [&](sd_bus_message* reply) {
        // The dictionary goes first and the range after it, in the order of "a{ss}ii". The run
        // reaches from 0 to the full count, so a client that steps from run to run is done after
        // one.
        const int a = no_attributes(reply);
        return a < 0 ? a : sd_bus_message_append(reply, "ii", 0, character_count(o.node->text));
    });
}

int get_attribute_value(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    std::int32_t offset = 0;
    const char* name = nullptr;
    if (const int r = sd_bus_message_read(m, "is", &offset, &name); r < 0) return r;
    // Whatever attribute is asked for gets an empty value, in keeping with the empty dictionaries
    // of the other attribute methods.
    return sd_bus_reply_method_return(m, "s", "");
}

// Characters are not placed one by one: each is given the entry's box.
int get_character_extents(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    // offset is read to get to coords behind it; the box is the same for all offsets.
    std::int32_t offset = 0;
    std::uint32_t coords = 0;
    if (const int r = sd_bus_message_read(m, "iu", &offset, &coords); r < 0) return r;
    const ScreenRect r = in_coords(s, o, coords);
    return sd_bus_reply_method_return(m, "iiii", r.x, r.y, r.width, r.height);
}

int get_range_extents(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t start = 0, end = 0;
    std::uint32_t coords = 0;
    if (const int r = sd_bus_message_read(m, "iiu", &start, &end, &coords); r < 0) return r;
    const ScreenRect r = in_coords(s, o, coords);
    return sd_bus_reply_method_return(m, "iiii", r.x, r.y, r.width, r.height);
}

int get_offset_at_point(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    std::int32_t x = 0, y = 0;
    std::uint32_t coords = 0;
    if (const int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0) return r;
    // The answer is -1, no character, whatever the point, because single characters have no
    // positions here.
    return sd_bus_reply_method_return(m, "i", std::int32_t(-1));
}

}  // namespace

// Several names share a handler: at, before and after are one template, and GetStringAtOffset is
// answered like GetTextAtOffset, which works because unit 0 is the character in both enumerations.
// The two properties are not marked constant, as they follow the text and the focus.
const sd_bus_vtable kTextTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("CharacterCount", "i", property<get_character_count>, 0, 0),
    SD_BUS_PROPERTY("CaretOffset", "i", property<get_caret>, 0, 0),
    SD_BUS_METHOD("GetText", "ii", "s", method<get_text>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetCharacterAtOffset", "i", "i", method<get_character_at>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetTextAtOffset", "iu", "sii", method<text_around<0>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetTextBeforeOffset", "iu", "sii", method<text_around<-1>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetTextAfterOffset", "iu", "sii", method<text_around<1>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetStringAtOffset", "iu", "sii", method<text_around<0>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetNSelections", "", "i", method<get_n_selections>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSelection", "i", "ii", method<get_selection>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetDefaultAttributes", "", "a{ss}", method<get_default_attributes>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetDefaultAttributeSet", "", "a{ss}", method<get_default_attributes>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetAttributes", "i", "a{ss}ii", method<get_text_attributes<false>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetAttributeRun", "ib", "a{ss}ii", method<get_text_attributes<true>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetAttributeValue", "is", "s", method<get_attribute_value>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetCharacterExtents", "iu", "iiii", method<get_character_extents>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetRangeExtents", "iiu", "iiii", method<get_range_extents>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetOffsetAtPoint", "iiu", "i", method<get_offset_at_point>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

namespace {

// --- org.a11y.atspi.Value: a progress bar in percent ---------------------------------------

template <int N>
int get_number(const Objects&, const Object&, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "d", double(N));
}
int get_no_text(const Objects&, const Object&, sd_bus_message* reply) { return sd_bus_message_append(reply, "s", ""); }
int get_current(const Objects&, const Object& o, sd_bus_message* reply) {
    // Clients read this against the fixed limits 0 and 100, so percent() must stay on that scale.
    return sd_bus_message_append(reply, "d", percent(*o.node));
}

}  // namespace

// These are properties without a setter, so a screen reader can read the bar but not move it. The
// limits and the step are marked constant; CurrentValue is not, as it follows the node.
const sd_bus_vtable kValueTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("MinimumValue", "d", property<get_number<0>>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MaximumValue", "d", property<get_number<100>>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinimumIncrement", "d", property<get_number<0>>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CurrentValue", "d", property<get_current>, 0, 0),
    SD_BUS_PROPERTY("Text", "s", property<get_no_text>, 0, 0),
    SD_BUS_VTABLE_END,
};

namespace {

// --- org.a11y.atspi.Table: column headers, then rows; a row is read whole --------------

struct Grid {
    // Both lists hold ids in the order of the table's children. A position in rows is the row
    // number that clients use, a position in headers the column number.
    std::vector<std::uint32_t> headers;
    std::vector<std::uint32_t> rows;
};

// The grid is built anew for each call from the current tree, so it cannot go stale when a new
// tree replaces the old. Ids that find() does not know and children in other roles are left out:
// for header, header, row, row, the third child is row 0.
Grid grid_of(const Objects& s, const Object& o) {
    Grid g;
    for (const std::uint32_t id : children_of(s.tree(), o.id))
        if (const AccessibleNode* node = find(s.tree(), id)) {
            if (node->role == AccessRole::ColumnHeader) g.headers.push_back(id);
            else if (node->role == AccessRole::Row)
                g.rows.push_back(id);
        }
    return g;
}

// At least 1, so that at_index() does not divide by zero in a table without headers and its rows
// can still be reached at column 0.
int columns(const Grid& g) { return std::max(1, int(g.headers.size())); }

int get_n_rows(const Objects& s, const Object& o, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "i", std::int32_t(grid_of(s, o).rows.size()));
}
int get_n_columns(const Objects& s, const Object& o, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "i", std::int32_t(grid_of(s, o).headers.size()));
}
int get_null(const Objects& s, const Object&, sd_bus_message* reply) { return s.append_null(reply); }
int get_zero(const Objects&, const Object&, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "i", std::int32_t(0));
}

int accessible_at(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t row = 0, column = 0;
    if (const int r = sd_bus_message_read(m, "ii", &row, &column); r < 0) return r;
    const Grid g = grid_of(s, o);
    // Signs are tested before the cast, because a negative number would turn into a huge unsigned
    // one.
    const bool in = row >= 0 && std::size_t(row) < g.rows.size() && column >= 0 && column < columns(g);
    return reply_with(m, [&](sd_bus_message* reply) {
        // The column is checked but does not matter for the result: all cells of a row lead to the
        // same row object.
        return in ? s.append_ref(reply, Kind::Node, g.rows[std::size_t(row)]) : s.append_null(reply);
    });
}

int index_at(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t row = 0, column = 0;
    if (const int r = sd_bus_message_read(m, "ii", &row, &column); r < 0) return r;
    const Grid g = grid_of(s, o);
    const bool in = row >= 0 && std::size_t(row) < g.rows.size() && column >= 0 && column < columns(g);
    // Cells are numbered row by row, headers not counted. With 3 columns, row 2 and column 1 give
    // 2 * 3 + 1 = 7; a place outside the table gives -1.
    return sd_bus_reply_method_return(m, "i", std::int32_t(in ? row * columns(g) + column : -1));
}

template <bool Row>
int at_index(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t index = 0;
    if (const int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
    // The reverse of index_at(): with 3 columns, index 7 is row 7 / 3 = 2 and column 7 % 3 = 1. A
    // negative index gives -1.
    const int n = columns(grid_of(s, o));
    return sd_bus_reply_method_return(m, "i", std::int32_t(index < 0 ? -1 : Row ? index / n : index % n));
}

// A column's description is its header's name; rows have none.
template <bool Row>
int description_of(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t index = 0;
    if (const int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
    const Grid g = grid_of(s, o);
    // header stays null for rows, for an index out of range and for an id that is not in the tree;
    // these all answer with an empty text.
    const AccessibleNode* header = !Row && index >= 0 && std::size_t(index) < g.headers.size()
                                       ? find(s.tree(), g.headers[std::size_t(index)])
                                       : nullptr;
    return sd_bus_reply_method_return(m, "s", header ? header->name.c_str() : "");
}

int extent_at(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    std::int32_t row = 0, column = 0;
    if (const int r = sd_bus_message_read(m, "ii", &row, &column); r < 0) return r;
    // A cell covers one row and one column, so both extents are 1 and the position does not
    // matter.
    return sd_bus_reply_method_return(m, "i", std::int32_t(1));
}

template <bool Row>
int header_of(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t index = 0;
    if (const int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
    const Grid g = grid_of(s, o);
    // There are no row headers, so with Row set this is false for any index and the null reference
    // goes out.
    const bool in = !Row && index >= 0 && std::size_t(index) < g.headers.size();
    return reply_with(m, [&](sd_bus_message* reply) {
        return in ? s.append_ref(reply, Kind::Node, g.headers[std::size_t(index)]) : s.append_null(reply);
    });
}

int none_selected(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    // The 0 is the number of array elements, which makes an empty list.
    return reply_with(m, [](sd_bus_message* reply) { return sd_bus_message_append(reply, "ai", 0); });
}

int not_selected(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "b", 0);
}

}  // namespace

// Methods that come in row and column pairs use one template, true for rows and false for columns;
// swapped flags would still compile. The counts are not marked constant, because a new tree can
// change them.
const sd_bus_vtable kTableTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("NRows", "i", property<get_n_rows>, 0, 0),
    SD_BUS_PROPERTY("NColumns", "i", property<get_n_columns>, 0, 0),
    SD_BUS_PROPERTY("Caption", "(so)", property<get_null>, 0, 0),
    SD_BUS_PROPERTY("Summary", "(so)", property<get_null>, 0, 0),
    SD_BUS_PROPERTY("NSelectedRows", "i", property<get_zero>, 0, 0),
    SD_BUS_PROPERTY("NSelectedColumns", "i", property<get_zero>, 0, 0),
    SD_BUS_METHOD("GetAccessibleAt", "ii", "(so)", method<accessible_at>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetIndexAt", "ii", "i", method<index_at>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetRowAtIndex", "i", "i", method<at_index<true>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetColumnAtIndex", "i", "i", method<at_index<false>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetRowDescription", "i", "s", method<description_of<true>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetColumnDescription", "i", "s", method<description_of<false>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetRowExtentAt", "ii", "i", method<extent_at>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetColumnExtentAt", "ii", "i", method<extent_at>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetRowHeader", "i", "(so)", method<header_of<true>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetColumnHeader", "i", "(so)", method<header_of<false>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSelectedRows", "", "ai", method<none_selected>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSelectedColumns", "", "ai", method<none_selected>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("IsRowSelected", "i", "b", method<not_selected>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("IsColumnSelected", "i", "b", method<not_selected>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("IsSelected", "ii", "b", method<not_selected>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace ov::platform::atspi
