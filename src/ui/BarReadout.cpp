/*
 * Formats a slider's value into the Text beside it. LateUpdate reduces the value, and for "ofMax"
 * the maximum, to whole numbers, compares them with the last pair shown and writes only on a
 * change. Clock and OfMax build the same formats as separate strings.
 */
#include "ui/BarReadout.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Bind.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace ms {
namespace {

// Whole seconds left, rounded up; NaN and anything at or below zero read as none.
long long SecondsLeft(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    const double up = std::ceil(static_cast<double>(seconds));
    // The cap also catches infinity, which would not fit the integer cast.
    return up > 1e9 ? 1000000000LL : static_cast<long long>(up);
}

long long Whole(float v) {
    if (!std::isfinite(v)) return 0;
    // The clamp keeps llround in range and the text short: two 13-digit negatives with " / " need
    // 31 characters, within Put's 48-byte buffer.
    return std::llround(std::fmax(std::fmin(static_cast<double>(v), 1e12), -1e12));
}

// Written into a buffer on the stack and assigned over the text's own storage, so an unchanged
// length reuses it.
void Put(std::string& out, const char* format, long long a, long long b = 0) {
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, format, a, b);
    out.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

void BarReadout::Bind(TypeBuilder<BarReadout>& t) {
    t.Field("slider", &BarReadout::slider).Field("format", &BarReadout::format);
}

std::string BarReadout::Clock(float seconds) {
    const long long left = SecondsLeft(seconds);
    std::string out;
    // 59.2 s rounds up to 60 and reads "1:00".
    Put(out, "%lld:%02lld", left / 60, left % 60);
    return out;
}

std::string BarReadout::OfMax(float value, float maximum) {
    std::string out;
    Put(out, "%lld / %lld", Whole(value), Whole(maximum));
    return out;
}

void BarReadout::LateUpdate() {
    Text* text = gameObject().GetComponent<Text>();
    if (!slider || !text) return;
    const bool clock = format == "clock";
    const bool ofMax = format == "ofMax";
    const long long value = clock ? SecondsLeft(slider->value()) : Whole(slider->value());
    const long long maximum = ofMax ? Whole(slider->maxValue()) : 0;
    // Outside "ofMax" the maximum is 0, which differs from the initial -1, so the first pass
    // writes. A text emptied elsewhere is filled again.
    if (value == shownValue_ && maximum == shownMax_ && !text->text.empty()) return;
    shownValue_ = value;
    shownMax_ = maximum;
    if (clock) Put(text->text, "%lld:%02lld", value / 60, value % 60);
    else if (ofMax) Put(text->text, "%lld / %lld", value, maximum);
    else Put(text->text, "%lld", value);
}

}  // namespace ms
