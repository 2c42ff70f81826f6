// Text for the terminal built from pieces that each carry a role (heading,
// literal, placeholder, ...). The same text renders plain or with the colours
// of a HelpStyles, so the colour decision can wait until the stream is known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin::cli {

// One text style: an optional foreground colour, given as its select-graphic-
// rendition code (30-37, 90-97), and the bold effect.
struct TextStyle {
    std::optional<std::uint8_t> foreground;
    bool bold = false;
};

// The styles applied to help, usage and error output.
struct HelpStyles {
    TextStyle header;                       // section headings of help
    TextStyle error;                        // the "error:" label
    TextStyle usage;                        // the "Usage:" heading
    TextStyle literal;                      // names to be typed as shown
    TextStyle placeholder;                  // value names, "[OPTIONS]"
    TextStyle valid;                        // the suggestion in a tip
    TextStyle invalid;                      // the offending argument or value
    TextStyle context;                      // bracketed additions such as defaults
    std::optional<TextStyle> context_value; // unset: `context` serves
};

enum class TextRole : std::uint8_t {
    Plain,
    Header,
    Error,
    Usage,
    Literal,
    Placeholder,
    Valid,
    Invalid,
    Context,
    ContextValue,
};

struct StyledPiece {
    TextRole role = TextRole::Plain;
    std::string text;
};

struct StyledText {
    std::vector<StyledPiece> pieces;

    void add(std::string_view text, TextRole role = TextRole::Plain);
    void append(const StyledText& other);
    // The text without any styling.
    std::string plain() const;
};

// The text with escape sequences for every styled piece, or plain when
// styles is null.
std::string render_styled(const StyledText& text, const HelpStyles* styles);

} // namespace tovrin::cli
