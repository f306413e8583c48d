/*
 * Checks that image fill amounts and slider values stay in range whether they are set through
 * methods or written straight into the registered fields. Setters clamp at once; after a raw write
 * the getters clamp what they return, and the stored field is put right by the end of the frame.
 * The tests therefore compare the getter, the raw field and a stepped frame. The last test joins
 * the two parts, with a slider showing its value on an image or through an anchor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/TypeInfo.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "UiFixture.h"

namespace ms::uitest {
namespace {

// Gives a reference to the field's own storage, past any setter. The name must be registered and
// the field must be a float, because the cast from the untyped address is not checked.
float& RawField(Component& c, const char* name) {
    const FieldInfo* f = c.Type().FindField(name);
    EXPECT_NE(f, nullptr) << name;
    return *static_cast<float*>(f->In(&c));
}

TEST(ImageFill, SetterAndRawWritesStayWithinZeroToOne) {
    UiFixture fx;
    Image* image = fx.Make<Image>("Bar");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with everything, so a plain pair of range comparisons could let it
    // through; here it must become 0. Infinity clamps to 1 like any other large value.
    const struct { float in, out; } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {1.7f, 1.0f}, {nan, 0.0f},
                                               {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases) {
        image->SetFillAmount(c.in);
        EXPECT_EQ(image->fillAmount(), c.out) << c.in;
        EXPECT_EQ(RawField(*image, "fillAmount"), c.out) << c.in;

        // A script writes the registered field raw: the renderer's read clamps at once, and the
        // stored value is back in range by the end of the frame.
        RawField(*image, "fillAmount") = c.in;
        EXPECT_EQ(image->fillAmount(), c.out) << c.in;
        fx.Frames(1);
        EXPECT_EQ(RawField(*image, "fillAmount"), c.out) << c.in;
    }
}

TEST(ImageFill, HorizontalFillRectGrowsFromTheOriginEdge) {
    UiFixture fx;
    Image* image = fx.Make<Image>("Bar");
    image->SetFillAmount(0.25f);
    const UiRect full{100, 10, 400, 20};
    EXPECT_EQ(image->HorizontalFillRect(full), full);  // no fill method: all of it
    // A quarter of the width 400 is 100. From origin 0 the strip starts at x = 100; from origin 1
    // it ends at the right edge, 500, and so starts at 400.
    image->fillMethod = 1;
    EXPECT_EQ(image->HorizontalFillRect(full), (UiRect{100, 10, 100, 20}));
    image->fillOrigin = 1;
    EXPECT_EQ(image->HorizontalFillRect(full), (UiRect{400, 10, 100, 20}));
    image->fillMethod = 7;  // unknown reads as none
    EXPECT_EQ(image->fillMethodKind(), FillMethod::None);
}

TEST(ImageSprite, OverrideWinsAndDisablingHides) {
    UiFixture fx;
    Sprite a("a"), b("b");
    Image* image = fx.Make<Image>("Icon");
    EXPECT_EQ(image->ActiveSprite(), nullptr);
    image->sprite = &a;
    EXPECT_EQ(image->ActiveSprite(), &a);
    image->overrideSprite = &b;
    EXPECT_EQ(image->ActiveSprite(), &b);
    EXPECT_TRUE(image->IsVisible());
    image->SetEnabled(false);
    EXPECT_FALSE(image->IsVisible());
}

TEST(SliderRange, ValueStaysInRangeAsTheRangeChanges) {
    UiFixture fx;
    Slider* s = fx.Make<Slider>("Health");
    s->SetMaxValue(100);
    s->SetValue(80);
    EXPECT_EQ(s->value(), 80);
    s->SetValue(130);
    EXPECT_EQ(s->value(), 100);
    s->SetValue(-5);
    EXPECT_EQ(s->value(), 0);

    s->SetValue(80);
    s->SetMaxValue(50);  // shrinking the range pulls the value down
    EXPECT_EQ(s->value(), 50);
    // With minimum 60 and maximum 50 the allowed values run from 50 to 60, so the value of 50
    // stays where it is.
    s->SetMinValue(60);  // a backwards range counts from its smaller end
    EXPECT_EQ(s->value(), 50);
    s->SetMaxValue(200);
    s->SetMinValue(70);  // raising the minimum pushes the value up
    EXPECT_EQ(s->value(), 70);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.0f);

    s->SetWholeNumbers(true);
    s->SetValue(99.6f);
    EXPECT_EQ(s->value(), 100);
    // The range is now 70 to 200, so half way is 70 + 0.5 * 130 = 135. The 3.0 below is limited to
    // 1 and gives the maximum.
    s->SetNormalizedValue(0.5f);
    EXPECT_EQ(s->value(), 135);
    s->SetNormalizedValue(3.0f);
    EXPECT_EQ(s->value(), 200);
}

TEST(SliderRange, RawFieldWritesAreClampedByTheEndOfTheFrame) {
    UiFixture fx;
    Slider* s = fx.Make<Slider>("Health");
    RawField(*s, "maxValue") = 10;
    RawField(*s, "value") = 25;
    EXPECT_EQ(s->value(), 10);  // reads clamp at once
    fx.Frames(1);
    EXPECT_EQ(RawField(*s, "value"), 10);
    // Lowering just the maximum must also pull the stored value down, so the end-of-frame pass
    // checks the value against the range even when the value was not written.
    RawField(*s, "maxValue") = 4;
    fx.Frames(1);
    EXPECT_EQ(RawField(*s, "value"), 4);
    // A NaN limit would spoil every comparison with it, so it is replaced by 0, and the value of 4
    // survives.
    RawField(*s, "minValue") = std::nanf("");
    fx.Frames(1);
    EXPECT_EQ(s->minValue(), 0);
    EXPECT_EQ(s->value(), 4);
}

TEST(SliderRange, NormalizedValueByNameAndEmptyRange) {
    UiFixture fx;
    Slider* s = fx.Make<Slider>("Fuel");
    s->SetMinValue(10);
    s->SetMaxValue(20);
    ASSERT_TRUE(s->SetDynamic("normalizedValue", Arg{1}));  // an int is converted
    EXPECT_EQ(s->value(), 20);
    Arg out;
    ASSERT_TRUE(s->GetDynamic("normalizedValue", out));
    // std::get throws if the variant holds another type, so this also checks that the result comes
    // back as a float although an int was passed in.
    EXPECT_EQ(std::get<float>(out), 1.0f);
    EXPECT_FALSE(s->SetDynamic("normalizedValue", Arg{std::string("half")}));
    EXPECT_FALSE(s->GetDynamic("other", out));

    // Both ends are now 10. The normalized value would be 0 divided by 0, and it is defined as 0
    // instead.
    s->SetMaxValue(10);
    EXPECT_EQ(s->value(), 10);
    EXPECT_EQ(s->normalizedValue(), 0.0f);
}

TEST(SliderFill, ShowsTheValueOnAFilledImageOrByTheRightAnchor) {
    UiFixture fx;
    Slider* s = fx.Make<Slider>("Health");
    s->SetMaxValue(200);

    RectTransform* stretched = fx.Make<RectTransform>("Fill", &s->transform());
    s->fillRect = stretched;
    // 50 of 200 is 0.25. A fill object without an image is stretched by moving its right anchor to
    // that fraction, with the left anchor kept at 0.
    s->SetValue(50);
    EXPECT_EQ(stretched->anchorMin.x, 0.0f);
    EXPECT_EQ(stretched->anchorMax.x, 0.25f);

    RectTransform* filled = fx.Make<RectTransform>("FilledImage", &s->transform());
    Image* image = filled->gameObject().AddComponent<Image>();
    // The fill method is what makes the slider drive the image: 150 of 200 becomes a fill amount
    // of 0.75. Moving the anchor as well would shrink the bar twice.
    image->fillMethod = 1;
    s->fillRect = filled;
    RawField(*s, "value") = 150;  // a raw write shows once the frame ends
    fx.Frames(1);
    EXPECT_EQ(image->fillAmount(), 0.75f);
    EXPECT_EQ(filled->anchorMax.x, 0.5f);  // untouched: the image shows the value
}

}  // namespace
}  // namespace ms::uitest
