// Gives each test a message-box service of its own.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/window_driver.h"
#include "ui/message_box.h"

class BoxFixture : public testing::Test {
protected:
    static constexpr wchar_t kCaption[] = L"Box test";

    struct Question {
        HWND owner;
        std::wstring text;
        std::wstring caption;
        UINT type;
    };

    BoxFixture() { InitMessageBoxService(GetModuleHandleW(nullptr), nullptr, kCaption); }
    ~BoxFixture() override { InitMessageBoxService(before_.module, before_.mainWindow, before_.defaultCaption); }

    // From now on boxes are recorded in `asked_` instead of being shown.
    void AnswerWith(int answer) {
        answer_ = answer;
        // Captures nothing: the fixture comes back through `data`, which is the `this` registered
        // below.
        const auto record = [](void* data, HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
            auto& self = *static_cast<BoxFixture*>(data);
            // A missing caption gets a text of its own, since a std::wstring can't be built from
            // null.
            self.asked_.push_back({owner, text, caption ? caption : L"(none)", type});
            return self.answer_;
        };
        ASSERT_TRUE(SetMessageBoxHandler(record, this));
    }

    std::vector<Question> asked_;

private:
    // Initialized before the constructor's body runs, so it holds the state from before the
    // fixture's own InitMessageBoxService call, which the destructor then restores.
    const MessageBoxServiceState before_ = GetMessageBoxService();
    int answer_ = 0;
};
