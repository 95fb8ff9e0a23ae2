// Words drawn into pictures (banners, button labels) are shrunk just enough to fit across
// the picture with their outline, in both languages' scripts.

#include <gtest/gtest.h>

#include <string>

#include "canvas.hpp"

namespace quibo::baker {
namespace {

struct FitCase {
    const char* text;
    double size;
    double width;
};

TEST(TextInPictures, ShrinksUntilTheOutlinedTextFitsAndNoFurther) {
    const Canvas canvas(16, 16);
    const FitCase cases[] = {
        {"+10s", 54, 216},                                  // fits as it is
        {"No moves left. Shuffling the blocks!", 64, 860},  // too wide in English
        {"움직일 수 있는 블록이 없어요. 블록을 섞을게요!", 64, 860},
        {"SCORE x2", 72, 324},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle style;
        style.font = "NanumSquareRound";
        style.size = c.size;
        style.outlineWidth = c.size * 0.2;
        const double asked = measureText(canvas.cr(), c.text, style).first + style.outlineWidth;
        ASSERT_GT(asked, 0.0) << "the font draws nothing";
        const TextStyle fitted = fitToWidth(canvas.cr(), c.text, style, c.width);
        const double covered = measureText(canvas.cr(), c.text, fitted).first + fitted.outlineWidth;
        EXPECT_LE(covered, c.width);
        if (asked <= c.width) {
            EXPECT_EQ(fitted.size, c.size);
        } else {
            EXPECT_GT(covered, c.width * 0.9) << "shrunk further than needed";
            EXPECT_NEAR(fitted.outlineWidth / fitted.size, 0.2, 1e-9);
        }
    }
}

}  // namespace
}  // namespace quibo::baker
