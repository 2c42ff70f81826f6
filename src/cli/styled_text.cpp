/*
 * Collects text as pieces tagged with a role and turns them into one terminal string. Adding text
 * joins it to the last piece when the roles agree. Rendering looks up the style of each piece's
 * role and surrounds the text with escape sequences, or joins the bare text when no styles are
 * given.
 */
#include "cli/styled_text.h"

namespace tovrin::cli {

namespace {

// The result points into `styles` and must not outlive it; null means the piece is written
// unstyled.
const TextStyle* style_for(TextRole role, const HelpStyles& styles) {
    switch (role) {
    case TextRole::Plain:
        return nullptr;
    case TextRole::Header:
        return &styles.header;
    case TextRole::Error:
        return &styles.error;
    case TextRole::Usage:
        return &styles.usage;
    case TextRole::Literal:
        return &styles.literal;
    case TextRole::Placeholder:
        return &styles.placeholder;
    case TextRole::Valid:
        return &styles.valid;
    case TextRole::Invalid:
        return &styles.invalid;
    case TextRole::Context:
        return &styles.context;
    case TextRole::ContextValue:
        return styles.context_value ? &*styles.context_value : &styles.context;
    }
    return nullptr;
}

// "\x1b[1;94m" for bold bright blue; empty for a style that changes nothing.
std::string start_sequence(const TextStyle& style) {
    std::string params;
    if (style.bold) {
        params = "1";
    }
    if (style.foreground) {
        // The separator is needed only after the bold code: colour 94 alone gives "94", with bold
        // "1;94".
        if (!params.empty()) {
            params += ';';
        }
        // The 8-bit code widens to int here, so 94 is written as two digits and not as a
        // character.
        params += std::to_string(*style.foreground);
    }
    return params.empty() ? std::string() : "\x1b[" + params + "m";
}

} // namespace

void StyledText::add(std::string_view text, TextRole role) {
    if (text.empty()) {
        return;
    }
    // Joining neighbours of one role means they share a single pair of escape sequences when
    // rendered.
    if (!pieces.empty() && pieces.back().role == role) {
        pieces.back().text.append(text);
        return;
    }
    pieces.push_back(StyledPiece{role, std::string(text)});
}

void StyledText::append(const StyledText& other) {
    // Going through add lets the first piece of `other` join the last one here.
    for (const StyledPiece& piece : other.pieces) {
        add(piece.text, piece.role);
    }
}

std::string StyledText::plain() const {
    std::string out;
    for (const StyledPiece& piece : pieces) {
        out += piece.text;
    }
    return out;
}

std::string render_styled(const StyledText& text, const HelpStyles* styles) {
    if (styles == nullptr) {
        return text.plain();
    }
    std::string out;
    for (const StyledPiece& piece : text.pieces) {
        const TextStyle* style = style_for(piece.role, *styles);
        const std::string start = style ? start_sequence(*style) : std::string();
        // With no start sequence the reset is left out too, so such a piece adds no escape bytes.
        if (start.empty()) {
            out += piece.text;
            continue;
        }
        out += start;
        out += piece.text;
        // The reset ends both bold and colour, so no style carries over into the next piece.
        out += "\x1b[0m";
    }
    return out;
}

} // namespace tovrin::cli
