// MessageBoxW hands each box to the presenter in place.
#include <gtest/gtest.h>

#include <string>

#include "media_platform.h"
#include "message_box_presenter.h"
#include "recorded_boxes.h"

namespace {

using test_support::RecordedBoxes;

TEST(MessageBoxTest, PresenterGetsTextCaptionAndTypeAndGivesTheAnswer) {
    std::u16string seenText, seenCaption;
    UINT seenType = 0;
    MessageBoxPresenter replaced =
        SetMessageBoxPresenter([&](const std::u16string& text, const std::u16string& caption, UINT type) {
            seenText = text;
            seenCaption = caption;
            seenType = type;
            // Not IDOK, so the answer can be seen to come from the presenter and not from a fixed
            // result.
            return 7;
        });
    EXPECT_EQ(MessageBoxW(NULL, OLESTR("text \u00E9"), OLESTR("Error!"), MB_OK | MB_ICONERROR), 7);
    SetMessageBoxPresenter(replaced);
    EXPECT_EQ(seenText, u"text \u00E9");
    EXPECT_EQ(seenCaption, u"Error!");
    EXPECT_EQ(seenType, MB_OK | MB_ICONERROR);
}

// Null pointers are allowed for both the text and the caption; the presenter still gets strings,
// only empty ones.
TEST(MessageBoxTest, MissingTextsAreEmpty) {
    RecordedBoxes boxes;
    MessageBoxW(NULL, nullptr, nullptr, MB_OK);
    // An ASSERT, since the lines below index the first box.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, u"");
    EXPECT_EQ(boxes.Shown()[0].caption, u"");
}

TEST(MessageBoxTest, SettingAPresenterGivesBackTheOneItReplaced) {
    int firstCalls = 0;
    MessageBoxPresenter original = SetMessageBoxPresenter([&](const std::u16string&, const std::u16string&, UINT) {
        ++firstCalls;
        return IDOK;
    });
    MessageBoxPresenter first = SetMessageBoxPresenter([](const std::u16string&, const std::u16string&, UINT) {
        return IDOK;
    });
    // Calls the returned presenter directly: the counter rises only if it is the counting one set
    // first, not the one that took its place.
    first(u"", u"", MB_OK);
    EXPECT_EQ(firstCalls, 1);
    // A presenter is in place even before a test sets one.
    EXPECT_TRUE(static_cast<bool>(original));
    SetMessageBoxPresenter(original);
}

}  // namespace
