/*
 * Registers the text's fields and its setter by name, and reads the alignment string afresh on
 * each call.
 */
#include "platform/ui/Text.h"

#include "platform/core/Bind.h"

namespace ms {

void Text::Bind(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
     .Field("fontSize", &Text::fontSize)
     .Field("color", &Text::color)
     .Field("alignment", &Text::alignment)
     .Field("outline", &Text::outline)
     .Method("SetText", &Text::SetText);
}

TextAlignment Text::Alignment() const {
    // The match is case-sensitive, so "Center" reads as left.
    if (alignment == "center") return TextAlignment::Center;
    if (alignment == "right") return TextAlignment::Right;
    return TextAlignment::Left;
}

}  // namespace ms
